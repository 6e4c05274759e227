#include "ipc/IPCServer.h"

#include "ipc/SocketServer.h"
#include "ipc/XPCServer.h"

namespace Velkaro::IPC
{

IPCServer::IPCServer(const std::string& name, int transport) : IMessageServer(name)
{
    if (transport == 1)
        mTransport = std::make_unique<SocketServer>(name);
    else if (transport == 0)
        mTransport = std::make_unique<XPCServer>(name);
}

IPCServer::~IPCServer()
{
    if (mTransport)
        mTransport->Stop();
    mTransport.reset();
}

void IPCServer::RunServer(const MessageHandler& handler)
{
    if (mTransport)
        mTransport->RunServer(handler);
}

bool IPCServer::IsRunning() const
{
    return mTransport && mTransport->IsRunning();
}

void IPCServer::Stop()
{
    if (mTransport)
        mTransport->Stop();
}

void IPCServer::SendNotification(const std::shared_ptr<Session>& session, const std::string& text)
{
    if (mTransport)
        mTransport->SendNotification(session, text);
}

bool IPCServer::HasPendingNotifications()
{
    return mTransport && mTransport->HasPendingNotifications();
}

bool IPCServer::IsListening()
{
    return mTransport && mTransport->IsListening();
}

uint32_t IPCServer::GetSessionCount()
{
    return mTransport ? mTransport->GetSessionCount() : 0;
}

void IPCServer::PostMessage(const std::string& source, const std::string& text)
{
    if (mTransport)
        mTransport->PostMessage(source, text);
}

} // namespace Velkaro::IPC
