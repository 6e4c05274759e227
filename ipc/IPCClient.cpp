#include "ipc/IPCClient.h"

#include "ipc/SocketClient.h"
#include "ipc/XPCClient.h"

namespace Velkaro::IPC
{

IPCClient::IPCClient(const std::string& name, const std::string& serviceName, int transport,
                     NotificationCallback callback, int timeoutMs, bool privileged, bool connectNow)
    : IMessageClient(name, serviceName)
{
    if (transport == 0)
        mTransport = std::make_unique<XPCClient>(name, serviceName, std::move(callback), timeoutMs,
                                                 privileged, connectNow);
    else if (transport == 1)
        mTransport = std::make_unique<SocketClient>(name, serviceName, std::move(callback),
                                                    static_cast<uint32_t>(timeoutMs), connectNow);
    if (connectNow)
        Connect();
}

IPCClient::IPCClient(const std::string& name, const std::string& serviceName,
                     const NotificationCallback& callback, int timeoutMs, bool privileged, bool connectNow)
    : IPCClient(name, serviceName, 0, callback, timeoutMs, privileged, connectNow)
{
}

IPCClient::~IPCClient() = default;

// The preamble of both sends: no transport answers ConnectionError, and a
// send asked to connect first answers the connection's failure instead of
// sending.
IPCErrorCode IPCClient::ConnectForSend(bool connectFirst)
{
    if (!mTransport)
        return IPCErrorCode(IPCErrorCode::ConnectionError);
    return connectFirst ? Connect().first : kIPCNoError;
}

IPCErrorCode IPCClient::Send(const std::string& text, bool connectFirst)
{
    if (const IPCErrorCode failed = ConnectForSend(connectFirst))
        return failed;
    return mTransport->Send(text, false);
}

IPCErrorCode IPCClient::SendRequest(const std::string& text, bool connectFirst)
{
    if (const IPCErrorCode failed = ConnectForSend(connectFirst))
        return failed;
    return mTransport->SendRequest(text, false);
}

IPCErrorCode IPCClient::WaitReply(std::string& reply)
{
    return mTransport ? mTransport->WaitReply(reply) : IPCErrorCode(IPCErrorCode::ConnectionError);
}

std::pair<IPCErrorCode, bool> IPCClient::Connect()
{
    if (!mTransport)
        return {IPCErrorCode(IPCErrorCode::ConnectionError), false};
    return mTransport->Connect();
}

IPCErrorCode IPCClient::Reconnect()
{
    return mTransport ? mTransport->Reconnect() : IPCErrorCode(IPCErrorCode::ConnectionError);
}

} // namespace Velkaro::IPC
