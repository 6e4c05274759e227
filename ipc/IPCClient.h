#pragma once

#include "ipc/IMessageClient.h"

#include <memory>

namespace Velkaro::IPC
{

// The client a user of the library makes: transport 0 is the message
// connections, 1 the socket. With another number every operation answers
// ConnectionError.
class IPCClient : public IMessageClient
{
public:
    IPCClient(const std::string& name, const std::string& serviceName, int transport,
              NotificationCallback callback, int timeoutMs, bool privileged, bool connectNow);
    IPCClient(const std::string& name, const std::string& serviceName, const NotificationCallback& callback,
              int timeoutMs, bool privileged, bool connectNow);
    ~IPCClient() override;

    // Only the facade's copy: the transport keeps the name it was made with.
    void SetName(const std::string& name) override { mName = name; }
    IPCErrorCode Send(const std::string& text, bool connectFirst) override;
    IPCErrorCode SendRequest(const std::string& text, bool connectFirst) override;
    IPCErrorCode WaitReply(std::string& reply) override;
    std::pair<IPCErrorCode, bool> Connect() override;
    IPCErrorCode Reconnect() override;

private:
    IPCErrorCode ConnectForSend(bool connectFirst);

    std::unique_ptr<IMessageClient> mTransport;
};

} // namespace Velkaro::IPC
