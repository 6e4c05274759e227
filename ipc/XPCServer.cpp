#include "ipc/XPCServer.h"

#include "basictools/ThreadName.h"

#include <chrono>
#include <thread>

namespace Velkaro::IPC
{

using Platform::Xpc::Connection;
using Platform::Xpc::DispatchQueue;
using Platform::Xpc::Event;

XPCSession::XPCSession(int64_t id, std::string serverName, std::shared_ptr<Connection> connection,
                       MessageHandler handler)
    : mId(id), mServerName(std::move(serverName)), mHandler(std::move(handler)),
      mConnection(std::move(connection)), mInvalidFuture(mInvalid.get_future().share())
{
}

XPCSession::~XPCSession()
{
    Close();
    // The invalid event comes on the server's queue; a session released there
    // must not wait for it, and a bound keeps a stuck queue from hanging
    // shutdown.
    if (!mInvalidated.load())
        mInvalidFuture.wait_for(std::chrono::seconds(1));
}

void XPCSession::Start()
{
    std::weak_ptr<XPCSession> weak = weak_from_this();
    mConnection->SetEventHandler(
        [weak](const Event& event)
        {
            if (auto self = weak.lock())
                self->OnEvent(event);
        });
    mConnection->Resume();
}

std::string XPCSession::GetName()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPeerName;
}

void XPCSession::Close()
{
    if (!mClosed.exchange(true))
        mConnection->Cancel();
}

void XPCSession::OnEvent(const Event& event)
{
    switch (event.mKind)
    {
    case Event::Kind::ConnectionInvalid:
        mClosed = true;
        if (!mInvalidated.exchange(true))
            mInvalid.set_value();
        return;
    case Event::Kind::TerminationImminent:
        Close();
        return;
    case Event::Kind::Message:
        break;
    default:
        return;
    }
    const std::optional<std::string> source = event.mMessage.GetString("source");
    const std::optional<std::string> message = event.mMessage.GetData("message");
    bool expectsReply = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A peer that changes its name is not the peer this session serves.
        if (!source || !message || (!mPeerName.empty() && mPeerName != *source))
        {
            Close();
            return;
        }
        mPeerName = *source;
        mPendingReply = event.mMessage.CreateReply();
        expectsReply = mPendingReply.has_value();
    }
    if (mHandler)
        mHandler(shared_from_this(), *message, expectsReply);
    std::lock_guard<std::mutex> lock(mMutex);
    mPendingReply.reset();
}

bool XPCSession::Reply(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mPendingReply)
        return false;
    const std::shared_ptr<Connection> remote = mPendingReply->GetRemoteConnection();
    if (!remote)
        return false;
    mPendingReply->SetString("source", mServerName);
    mPendingReply->SetData("message", text);
    remote->SendMessage(*mPendingReply);
    mPendingReply.reset();
    return true;
}

void XPCSession::Notify(const std::string& text)
{
    Platform::Xpc::Dictionary message;
    message.SetString("source", mServerName);
    message.SetData("message", text);
    mConnection->SendMessage(message);
}

XPCServer::XPCServer(const std::string& name) : IMessageServer(name) {}

XPCServer::~XPCServer()
{
    if (mWorkerExists.load())
        Stop();
}

std::shared_ptr<DispatchQueue> XPCServer::GetQueue()
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    return mQueue;
}

void XPCServer::RunServer(const MessageHandler& handler)
{
    // A run that the system ended (its listener invalid) is wound up first.
    if (mWorkerExists.load() && mStop.load())
        Stop();
    if (IsRunning())
        return;
    mStarted = false;
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        mSessions.clear();
        mSessionCounter = 0;
    }
    mStop = false;
    mListenerInvalidated = false;
    mHandler = handler;
    mWorkerExists = true;
    mWorker = std::async(std::launch::async,
                         [this]
                         {
                             NameCurrentThread("Tavorin server");
                             Worker();
                         });
    while (!mStarted.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool XPCServer::IsRunning() const
{
    return mWorkerExists.load() && !mStop.load();
}

void XPCServer::Stop()
{
    mStop = true;
    if (mWorker.valid())
    {
        try
        {
            mWorker.get();
        }
        catch (...)
        {
        }
    }
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        mQueue.reset();
    }
    mWorkerExists = false;
    mStarted = false;
}

void XPCServer::OnListenerEvent(const Event& event)
{
    switch (event.mKind)
    {
    case Event::Kind::NewConnection:
    {
        event.mPeer->SetTargetQueue(GetQueue());
        std::shared_ptr<XPCSession> session;
        {
            std::lock_guard<std::mutex> lock(mSessionMutex);
            session = std::make_shared<XPCSession>(mSessionCounter++, mName, event.mPeer, mHandler);
            mSessions.push_back(session);
        }
        session->Start();
        return;
    }
    case Event::Kind::TerminationImminent:
        mStop = true;
        return;
    case Event::Kind::ConnectionInterrupted:
        return;
    default:
        mStop = true;
        mListenerInvalidated = true;
        return;
    }
}

void XPCServer::Worker()
{
    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<Connection> listener;
    try
    {
        queue = std::make_shared<DispatchQueue>("IPCServer_dispatch_queue");
        {
            std::lock_guard<std::mutex> lock(mQueueMutex);
            mQueue = queue;
        }
        listener = Connection::CreateListener(std::string(kServicePrefix) + mName, queue);
        listener->SetEventHandler([this](const Event& event) { OnListenerEvent(event); });
        listener->Resume();
    }
    catch (...)
    {
        mStarted = true;
        throw;
    }
    mStarted = true;
    while (!mStop.load())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        queue->Async(
            [this]
            {
                std::lock_guard<std::mutex> lock(mSessionMutex);
                // Only sessions whose last event has come: their release
                // here cannot wait for an event this queue would deliver.
                std::erase_if(mSessions, [](const std::shared_ptr<XPCSession>& session)
                              { return session->IsClosed() && session->IsInvalidated(); });
            });
    }
    listener->Cancel();
    // Up to a second: the listener notices the cancel within its 50 ms accept
    // slice, removes its socket and lock file, and only then sends its last
    // event, whose handler still needs this server.
    for (int i = 0; i < 100 && !mListenerInvalidated.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    listener.reset();
    queue->Sync(
        [this]
        {
            std::lock_guard<std::mutex> lock(mSessionMutex);
            for (const auto& session : mSessions)
                session->Close();
        });
    std::vector<std::shared_ptr<XPCSession>> sessions;
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        sessions.swap(mSessions);
    }
    // Released off the queue: each waits for its connection's invalid event.
    sessions.clear();
    // Tasks still queued (the last sweeps) end before the run does.
    queue->Sync([] {});
}

void XPCServer::SendNotification(const std::shared_ptr<Session>& session, const std::string& text)
{
    const std::shared_ptr<DispatchQueue> queue = GetQueue();
    if (!queue || !session)
        return;
    ++mNotificationsInFlight;
    std::weak_ptr<Session> weak = session;
    queue->Async(
        [this, weak, text]
        {
            {
                std::lock_guard<std::mutex> lock(mSessionMutex);
                const std::shared_ptr<Session> held = weak.lock();
                auto* xpcSession = dynamic_cast<XPCSession*>(held.get());
                if (xpcSession != nullptr && xpcSession->IsRemote() && !xpcSession->IsClosed())
                    xpcSession->Notify(text);
            }
            --mNotificationsInFlight;
        });
}

uint32_t XPCServer::GetSessionCount()
{
    std::lock_guard<std::mutex> lock(mSessionMutex);
    uint32_t count = 0;
    for (const auto& session : mSessions)
        if (!session->IsClosed())
            ++count;
    return count;
}

void XPCServer::PostMessage(const std::string& source, const std::string& text)
{
    const std::shared_ptr<DispatchQueue> queue = GetQueue();
    if (!queue)
        return;
    queue->Async(
        [this, source, text]
        {
            if (mHandler)
                mHandler(std::make_shared<DummySession>(source), text, false);
        });
}

} // namespace Velkaro::IPC
