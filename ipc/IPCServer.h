#pragma once

#include "ipc/IMessageServer.h"

#include <memory>

namespace Velkaro::IPC
{

// The server a user of the library makes: transport 0 is the message
// connections, 1 the socket. Another number makes a server that never runs.
class IPCServer : public IMessageServer
{
public:
    IPCServer(const std::string& name, int transport);
    ~IPCServer() override;

    void RunServer(const MessageHandler& handler) override;
    bool IsRunning() const override;
    void Stop() override;
    void SendNotification(const std::shared_ptr<Session>& session, const std::string& text) override;
    bool HasPendingNotifications() override;
    bool IsListening() override;
    uint32_t GetSessionCount() override;
    void PostMessage(const std::string& source, const std::string& text) override;

    IMessageServer* GetTransport() const { return mTransport.get(); }

private:
    std::unique_ptr<IMessageServer> mTransport;
};

} // namespace Velkaro::IPC
