#pragma once

#include "ipc/IMessageClient.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace Velkaro::IPC
{

// A client of a SocketServer. An I/O thread of its own does all socket
// reading and writing; requests are handed to it through one slot, a wake
// pipe and a promise.
class SocketClient : public IMessageClient
{
public:
    SocketClient(const std::string& name, const std::string& serviceName, NotificationCallback callback,
                 uint32_t timeoutMs, bool connectNow);
    ~SocketClient() override;

    IPCErrorCode Send(const std::string& text, bool connectFirst) override;
    IPCErrorCode SendRequest(const std::string& text, bool connectFirst) override;
    IPCErrorCode WaitReply(std::string& reply) override;
    std::pair<IPCErrorCode, bool> Connect() override;
    IPCErrorCode Reconnect() override;

private:
    enum class Received
    {
        Nothing,
        Reply,
        Notification,
    };

    IPCErrorCode Queue(const std::string& text, bool expectsReply, bool connectFirst);
    IPCErrorCode ConnectLocked();
    void CloseSocket();
    void Wake();
    void IoThread();
    void CarryOutRequest();
    void Complete(const IPCErrorCode& result);
    IPCErrorCode SendFrame(const std::string& frame);
    IPCErrorCode ReceiveFrame(Received& kind, std::string& body);
    IPCErrorCode ReadExactly(char* out, std::size_t size, std::chrono::steady_clock::time_point deadline,
                             bool& nothing);

    std::atomic<int> mFd{-1};
    int mWakeWrite = -1;
    int mWakeRead = -1;
    const uint32_t mTimeoutMs;
    NotificationCallback mCallback;
    std::string mRequestSource;
    std::string mRequestText;
    bool mRequestExpectsReply = false;
    std::atomic<bool> mPending{false};
    std::string mReply;
    std::atomic<bool> mStop{false};
    std::promise<IPCErrorCode> mPromise;
    std::future<IPCErrorCode> mFuture;
    std::mutex mConnectionMutex;
    std::mutex mSocketMutex;
    std::atomic<bool> mClosing{false};
    std::thread mThread;
};

} // namespace Velkaro::IPC
