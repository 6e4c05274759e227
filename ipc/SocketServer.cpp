#include "ipc/SocketServer.h"

#include "basictools/ThreadName.h"

#include "ipc/SocketFrame.h"
#include "platform/xpc/LocalSocket.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace Velkaro::IPC
{
namespace
{

constexpr int kServerSliceMs = 50;
constexpr std::size_t kReadPiece = 1024;

} // namespace

SocketSession::SocketSession(int64_t id, std::string serverName, MessageHandler handler)
    : mId(id), mServerName(std::move(serverName)), mHandler(std::move(handler))
{
}

SocketSession::~SocketSession()
{
    Close();
}

void SocketSession::Accept(int listenFd)
{
    mFd = Platform::AcceptLocalPeer(listenFd);
    mState = mFd >= 0 ? State::Idle : State::Closed;
}

std::string SocketSession::GetName()
{
    std::lock_guard<std::mutex> lock(mNameMutex);
    return mPeerName;
}

void SocketSession::Close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mState = State::Closed;
    mOutput.clear();
    mOutputSent = 0;
}

bool SocketSession::Reply(const std::string& text)
{
    if (!mExpectsReply || mState == State::Closed)
        return false;
    mExpectsReply = false;
    WriteFrame(false, text, false);
    return true;
}

void SocketSession::WriteFrame(bool notification, const std::string& text, bool blocking)
{
    mOutput = MakeServerFrame(mServerName, notification, text);
    mOutputSent = 0;
    WriteOutput(blocking);
}

void SocketSession::WriteOutput(bool blocking)
{
    if (mFd < 0)
        return;
    mState = State::Writing;
    // A blocking write (the flush at shutdown) gives a peer that reads
    // nothing one second, not the whole shutdown.
    int pauses = 0;
    while (mOutputSent < mOutput.size())
    {
        const ssize_t sent =
            Platform::SendNoSignal(mFd, mOutput.data() + mOutputSent, mOutput.size() - mOutputSent);
        if (sent > 0)
        {
            mOutputSent += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (!blocking)
                return;
            if (++pauses > 200)
            {
                Close();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // The peer went away (EPIPE without the signal) or the socket failed.
        Close();
        return;
    }
    mOutput.clear();
    mOutputSent = 0;
    mState = State::Idle;
}

void SocketSession::ReadInput()
{
    for (;;)
    {
        if (mState == State::Idle)
        {
            mState = State::ReadingLength;
            mRemaining = 4;
            mInput.clear();
        }
        if (mState == State::ReadingLength)
        {
            while (mRemaining > 0)
            {
                const ssize_t got = ::read(mFd, mLength + (4 - mRemaining), mRemaining);
                if (got > 0)
                {
                    mRemaining -= static_cast<uint32_t>(got);
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                {
                    if (mRemaining == 4)
                        mState = State::Idle;
                    return;
                }
                Close();
                return;
            }
            const int32_t length = Platform::GetFrameLength(mLength);
            // Checked before a byte of text is read or stored: a peer cannot
            // make the plug-in hold more than one command line's worth.
            if (length < 0 || length > kServerMaxFrameLength)
            {
                Close();
                return;
            }
            mRemaining = static_cast<uint32_t>(length);
            mState = State::ReadingBody;
        }
        if (mState == State::ReadingBody)
        {
            char buffer[kReadPiece];
            while (mRemaining > 0)
            {
                const ssize_t got = ::read(mFd, buffer, std::min<std::size_t>(kReadPiece, mRemaining));
                if (got > 0)
                {
                    mInput.append(buffer, static_cast<std::size_t>(got));
                    mRemaining -= static_cast<uint32_t>(got);
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return;
                Close();
                return;
            }
            FrameHeader header;
            if (!ParseHeader(mInput, header))
            {
                Close();
                return;
            }
            {
                std::lock_guard<std::mutex> lock(mNameMutex);
                mPeerName = header.mSource;
            }
            mExpectsReply = header.mExpectsReply;
            // The next frame may already wait; the session reads on.
            mState = State::Idle;
            if (mHandler)
            {
                const std::string body = ReadBody(mInput, header.mBodyOffset);
                mInput.clear();
                mHandler(shared_from_this(), body, header.mExpectsReply);
            }
            // A request the handler left unanswered can no longer be.
            mExpectsReply = false;
            if (mState != State::Idle)
                return;
        }
        if (mState != State::Idle)
            return;
    }
}

SocketServer::SocketServer(const std::string& name) : IMessageServer(name) {}

SocketServer::~SocketServer()
{
    Stop();
}

void SocketServer::RunServer(const MessageHandler& handler)
{
    if (IsRunning())
        return;
    if (mWorkerExists.load())
        Stop();
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        mSessions.clear();
        mSessionCounter = 0;
    }
    mStopRequested = false;
    mStarted = false;
    mHandler = handler;
    mSocketPath = Platform::GetLocalSocketPath(mName);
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

bool SocketServer::IsRunning() const
{
    return mWorkerExists.load() && !mStopRequested.load();
}

void SocketServer::Stop()
{
    mStopRequested = true;
    if (mWorker.valid())
    {
        try
        {
            mWorker.get();
        }
        catch (...)
        {
            // The worker's own failure ends the run; Stop reports nothing.
        }
    }
    mWorkerExists = false;
    mStarted = false;
}

void SocketServer::SendNotification(const std::shared_ptr<Session>& session, const std::string& text)
{
    if (!IsRunning() || !session)
        return;
    std::lock_guard<std::mutex> lock(mNotificationMutex);
    mNotifications.push_back({session, text});
}

bool SocketServer::HasPendingNotifications()
{
    std::lock_guard<std::mutex> lock(mNotificationMutex);
    return !mNotifications.empty();
}

uint32_t SocketServer::GetSessionCount()
{
    std::lock_guard<std::mutex> lock(mSessionMutex);
    uint32_t count = 0;
    for (const auto& session : mSessions)
        if (session && session->GetState() != SocketSession::State::Closed)
            ++count;
    return count;
}

void SocketServer::PostMessage(const std::string& source, const std::string& text)
{
    if (!IsRunning())
        return;
    std::lock_guard<std::mutex> lock(mPostedMutex);
    mPosted.push_back({source, text});
}

void SocketServer::OpenSocket()
{
    if (mSocketPath.empty())
        return;
    const int fd = Platform::CreateLocalStreamSocket();
    if (fd < 0)
        return;
    // The server listens only once it holds the lock and its socket is bound:
    // one waiting for another server's lock is not listening yet.
    const int lock = Platform::AcquireLockFile(mSocketPath + ".lock");
    if (lock < 0)
    {
        ::close(fd);
        return;
    }
    mLockFd = lock;
    // A client of this service tells by the lock file which process it
    // reaches: a host whose own instance waits for the lock is not answered
    // by another's.
    Platform::RecordLockHolder(lock);
    if (!Platform::BindAndListen(fd, mSocketPath, 3))
    {
        ::close(fd);
        CloseSocket();
        return;
    }
    mListenFd = fd;
}

void SocketServer::CloseSocket()
{
    const int fd = mListenFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    if (mLockFd >= 0)
    {
        // Only the lock holder removes the socket file, and then its lock
        // file: a clean end leaves neither behind.
        ::unlink(mSocketPath.c_str());
        Platform::ReleaseLockFile(mLockFd, mSocketPath + ".lock");
        mLockFd = -1;
    }
}

void SocketServer::FlushNotifications(bool blocking)
{
    std::lock_guard<std::mutex> tableLock(mSessionMutex);
    std::lock_guard<std::mutex> lock(mNotificationMutex);
    for (auto entry = mNotifications.begin(); entry != mNotifications.end();)
    {
        const std::shared_ptr<Session> session = entry->mSession.lock();
        auto* socketSession = dynamic_cast<SocketSession*>(session.get());
        bool inTable = false;
        for (const auto& held : mSessions)
            inTable = inTable || held.get() == socketSession;
        if (socketSession == nullptr || !socketSession->IsRemote() || !inTable)
        {
            entry = mNotifications.erase(entry);
            continue;
        }
        const SocketSession::State state = socketSession->GetState();
        if (state == SocketSession::State::Idle)
        {
            socketSession->WriteFrame(true, entry->mText, blocking);
            entry = mNotifications.erase(entry);
        }
        else if (state == SocketSession::State::Closed)
            entry = mNotifications.erase(entry);
        else
            ++entry;
    }
}

void SocketServer::DeliverPosted()
{
    std::deque<Posted> posted;
    {
        std::lock_guard<std::mutex> lock(mPostedMutex);
        posted.swap(mPosted);
    }
    // Handled without the queue locked: a handler may post again.
    for (const Posted& message : posted)
        if (mHandler)
            mHandler(std::make_shared<DummySession>(message.mSource), message.mText, false);
}

void SocketServer::ServeOnce()
{
    const int listenFd = mListenFd.load();
    std::vector<pollfd> waits;
    std::vector<std::shared_ptr<SocketSession>> polled;
    waits.push_back({listenFd, POLLIN, 0});
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        for (const auto& session : mSessions)
        {
            if (!session || session->GetDescriptor() < 0 ||
                session->GetState() == SocketSession::State::Closed)
                continue;
            const short events = session->GetState() == SocketSession::State::Writing ? POLLOUT : POLLIN;
            waits.push_back({session->GetDescriptor(), events, 0});
            polled.push_back(session);
        }
    }
    // poll() has no FD_SETSIZE limit: a host with many open files still gets
    // its console.
    const int ready = ::poll(waits.data(), waits.size(), kServerSliceMs);
    if (ready <= 0)
        return;
    std::lock_guard<std::mutex> lock(mSessionMutex);
    if ((waits[0].revents & POLLIN) != 0)
    {
        auto session = std::make_shared<SocketSession>(++mSessionCounter, mName, mHandler);
        session->Accept(listenFd);
        bool placed = false;
        for (auto& entry : mSessions)
            if (!entry || entry->GetState() == SocketSession::State::Closed)
            {
                entry = session;
                placed = true;
                break;
            }
        if (!placed)
            mSessions.push_back(session);
    }
    for (std::size_t i = 0; i < polled.size(); ++i)
    {
        const short got = waits[i + 1].revents;
        SocketSession& session = *polled[i];
        if (got == 0 || session.GetState() == SocketSession::State::Closed)
            continue;
        if (session.GetState() == SocketSession::State::Writing)
        {
            if ((got & (POLLOUT | POLLERR | POLLHUP)) != 0)
                session.WriteOutput(false);
        }
        else
            session.ReadInput();
    }
}

void SocketServer::Worker()
{
    OpenSocket();
    mStarted = true;
    while (!mStopRequested.load())
    {
        if (!IsListening())
        {
            OpenSocket();
            if (!IsListening())
                std::this_thread::sleep_for(std::chrono::milliseconds(kServerSliceMs));
        }
        FlushNotifications(false);
        DeliverPosted();
        if (!IsListening())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(kServerSliceMs));
            continue;
        }
        ServeOnce();
    }
    FlushNotifications(true);
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        mSessions.clear();
    }
    CloseSocket();
}

} // namespace Velkaro::IPC
