#include "ipc/XPCClient.h"

#include "ipc/XPCServer.h"

#include <chrono>
#include <thread>

namespace Velkaro::IPC
{

using Platform::Xpc::Connection;
using Platform::Xpc::Event;

XPCClient::XPCClient(const std::string& name, const std::string& serviceName, NotificationCallback callback,
                     int timeoutMs, bool privileged, bool connectNow)
    : IMessageClient(name, serviceName), mShared(std::make_shared<Shared>()),
      mTimeoutMs(timeoutMs < 0 ? 0u : static_cast<uint32_t>(timeoutMs)), mPrivileged(privileged)
{
    mShared->mCallback = std::move(callback);
    if (connectNow)
        Connect();
}

XPCClient::~XPCClient()
{
    Disconnect();
}

void XPCClient::Disconnect()
{
    if (!mConnection)
        return;
    if (mShared->mConnected.load())
    {
        mConnection->Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (mFuture.valid())
    {
        mFuture.wait();
        mFuture = {};
        mRequest.reset();
    }
    for (int i = 0; i < 10 && mShared->mConnected.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    mConnection.reset();
}

IPCErrorCode XPCClient::Reconnect()
{
    Disconnect();
    // Each connection has its own flag holder: a late invalid event of the
    // old one cannot lower the new one's flag.
    auto shared = std::make_shared<Shared>();
    shared->mCallback = mShared->mCallback;
    mShared = shared;
    mShared->mConnected = true;
    // Privileged services are the system's own on other platforms; here
    // every service lives in the user's socket folder.
    (void)mPrivileged;
    mConnection = Connection::CreateClient(std::string(kServicePrefix) + mServiceName, nullptr);
    std::weak_ptr<Connection> weak = mConnection;
    mConnection->SetEventHandler(
        [shared, weak](const Event& event)
        {
            switch (event.mKind)
            {
            case Event::Kind::Message:
                if (shared->mCallback)
                    if (const auto text = event.mMessage.GetData("message"))
                        shared->mCallback(*text);
                return;
            case Event::Kind::TerminationImminent:
                if (auto connection = weak.lock())
                    connection->Cancel();
                return;
            case Event::Kind::ConnectionInterrupted:
                return;
            default:
                shared->mConnected = false;
                return;
            }
        });
    mConnection->Resume();
    return kIPCNoError;
}

std::pair<IPCErrorCode, bool> XPCClient::Connect()
{
    if (mConnection && mShared->mConnected.load())
        return {kIPCNoError, false};
    return {Reconnect(), true};
}

Platform::Xpc::Dictionary XPCClient::MakeMessage(const std::string& text) const
{
    Platform::Xpc::Dictionary message;
    message.SetString("source", mName);
    message.SetData("message", text);
    return message;
}

IPCErrorCode XPCClient::Send(const std::string& text, bool connectFirst)
{
    if (mFuture.valid())
        return IPCErrorCode(IPCErrorCode::Busy);
    if (connectFirst)
        Connect();
    if (!mConnection)
        return IPCErrorCode(IPCErrorCode::ConnectionError);
    mConnection->SendMessage(MakeMessage(text));
    return kIPCNoError;
}

IPCErrorCode XPCClient::SendRequest(const std::string& text, bool connectFirst)
{
    if (mFuture.valid())
        return IPCErrorCode(IPCErrorCode::Busy);
    if (connectFirst)
        Connect();
    if (!mConnection)
        return IPCErrorCode(IPCErrorCode::ConnectionError);
    auto request = std::make_shared<Request>();
    mRequest = request;
    mFuture = request->mDone.get_future();
    mConnection->SendMessageWithReply(
        MakeMessage(text), nullptr,
        [request](const Event& event)
        {
            if (event.mKind == Event::Kind::Message)
            {
                if (const auto text = event.mMessage.GetData("message"))
                    request->mReply = *text;
                request->mDone.set_value(kIPCNoError);
            }
            else if (event.mKind == Event::Kind::ConnectionInvalid ||
                     event.mKind == Event::Kind::ConnectionInterrupted)
                request->mDone.set_value(IPCErrorCode(IPCErrorCode::ConnectionError));
            else
                request->mDone.set_value(IPCErrorCode(IPCErrorCode::OtherError));
        });
    return kIPCNoError;
}

IPCErrorCode XPCClient::WaitReply(std::string& reply)
{
    if (!mFuture.valid())
        return IPCErrorCode(IPCErrorCode::NoPendingRequest);
    if (mTimeoutMs != 0 &&
        mFuture.wait_for(std::chrono::milliseconds(mTimeoutMs)) != std::future_status::ready)
    {
        // The cancel answers the request with the invalid event.
        if (mConnection)
            mConnection->Cancel();
        const IPCErrorCode result = mFuture.get();
        mRequest.reset();
        return result;
    }
    const IPCErrorCode result = mFuture.get();
    reply = mRequest ? mRequest->mReply : std::string();
    mRequest.reset();
    return result;
}

} // namespace Velkaro::IPC
