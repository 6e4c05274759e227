#pragma once

#include "ipc/IMessageClient.h"
#include "platform/xpc/XpcConnection.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>

namespace Velkaro::IPC
{

// A client over one message connection to the service. Events and replies
// arrive on the connection's queue; what they touch is shared with the
// client so that a late event finds it still there.
class XPCClient : public IMessageClient
{
public:
    XPCClient(const std::string& name, const std::string& serviceName, NotificationCallback callback,
              int timeoutMs, bool privileged, bool connectNow);
    ~XPCClient() override;

    IPCErrorCode Send(const std::string& text, bool connectFirst) override;
    IPCErrorCode SendRequest(const std::string& text, bool connectFirst) override;
    IPCErrorCode WaitReply(std::string& reply) override;
    std::pair<IPCErrorCode, bool> Connect() override;
    IPCErrorCode Reconnect() override;

private:
    struct Shared
    {
        std::atomic<bool> mConnected{false};
        NotificationCallback mCallback;
    };
    struct Request
    {
        std::promise<IPCErrorCode> mDone;
        std::string mReply;
    };

    void Disconnect();
    Platform::Xpc::Dictionary MakeMessage(const std::string& text) const;

    std::shared_ptr<Platform::Xpc::Connection> mConnection;
    std::shared_ptr<Shared> mShared;
    std::shared_ptr<Request> mRequest;
    std::future<IPCErrorCode> mFuture;
    const uint32_t mTimeoutMs;
    const bool mPrivileged;
};

} // namespace Velkaro::IPC
