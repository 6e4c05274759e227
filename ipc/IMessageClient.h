#pragma once

#include "ipc/IPCErrorCode.h"

#include <functional>
#include <string>
#include <utility>

namespace Velkaro::IPC
{

// Receives the text of one notification, on the transport's thread.
using NotificationCallback = std::function<void(const std::string& text)>;

// A client of a named service. Failures come back as IPCErrorCode values,
// never as exceptions. Meant for one calling thread at a time; at most one
// request is outstanding, from SendRequest until WaitReply.
class IMessageClient
{
public:
    IMessageClient(std::string name, std::string serviceName)
        : mName(std::move(name)), mServiceName(std::move(serviceName))
    {
    }
    virtual ~IMessageClient() = default;
    IMessageClient(const IMessageClient&) = delete;
    IMessageClient& operator=(const IMessageClient&) = delete;

    virtual void SetName(const std::string& name) { mName = name; }
    virtual IPCErrorCode Send(const std::string& text, bool connectFirst) = 0;
    virtual IPCErrorCode SendRequest(const std::string& text, bool connectFirst) = 0;
    virtual IPCErrorCode WaitReply(std::string& reply) = 0;
    // The flag is true when a connection attempt was made.
    virtual std::pair<IPCErrorCode, bool> Connect() = 0;
    virtual IPCErrorCode Reconnect() = 0;

    const std::string& GetName() const { return mName; }
    const std::string& GetServiceName() const { return mServiceName; }

protected:
    std::string mName;
    std::string mServiceName;
};

} // namespace Velkaro::IPC
