#include "ipc/SocketClient.h"

#include "basictools/ThreadName.h"

#include "ipc/SocketFrame.h"
#include "platform/xpc/LocalSocket.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace Velkaro::IPC
{
namespace
{

using Clock = std::chrono::steady_clock;
constexpr int kClientSliceMs = 50;

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kClientSliceMs));
}

} // namespace

SocketClient::SocketClient(const std::string& name, const std::string& serviceName,
                           NotificationCallback callback, uint32_t timeoutMs, bool connectNow)
    : IMessageClient(name, serviceName), mTimeoutMs(timeoutMs), mCallback(std::move(callback))
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0)
    {
        mWakeRead = ends[0];
        mWakeWrite = ends[1];
    }
    mThread = std::thread(
        [this]
        {
            NameCurrentThread("Tavorin ipc");
            IoThread();
        });
    if (connectNow)
        Connect();
}

SocketClient::~SocketClient()
{
    mStop = true;
    Wake();
    if (mFuture.valid())
        mFuture.wait();
    if (mThread.joinable())
        mThread.join();
    CloseSocket();
    if (mWakeRead >= 0)
        ::close(mWakeRead);
    if (mWakeWrite >= 0)
        ::close(mWakeWrite);
}

void SocketClient::Wake()
{
    if (mWakeWrite >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(mWakeWrite, &byte, 1);
    }
}

void SocketClient::CloseSocket()
{
    if (mFd.load() < 0)
        return;
    // The I/O thread lets go of the socket at once when woken, so it is never
    // closed under a poll() that still watches it.
    mClosing = true;
    Wake();
    std::lock_guard<std::mutex> lock(mSocketMutex);
    const int fd = mFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    mClosing = false;
}

IPCErrorCode SocketClient::ConnectLocked()
{
    CloseSocket();
    IPCErrorCode failed(IPCErrorCode::ConnectionError);
    const std::string path = Platform::GetLocalSocketPath(mServiceName);
    if (path.empty())
    {
        failed.mMessage = "no private folder for the service \"" + mServiceName + "\" could be made";
        return failed;
    }
    // A path the address cannot hold names no socket: say so rather than
    // that nothing listens there.
    if (path.size() > Platform::GetMaxLocalSocketPathLength())
    {
        failed.mMessage = "the socket path \"" + path + "\" is " + std::to_string(path.size()) +
                          " characters long, longer than the " +
                          std::to_string(Platform::GetMaxLocalSocketPathLength()) +
                          " a socket's path may hold";
        return failed;
    }
    const int fd = Platform::ConnectLocalSocket(path);
    if (fd < 0)
    {
        failed.mMessage = "nothing of this user serves \"" + mServiceName + "\" at \"" + path + "\"";
        return failed;
    }
    mFd = fd;
    return kIPCNoError;
}

std::pair<IPCErrorCode, bool> SocketClient::Connect()
{
    std::lock_guard<std::mutex> lock(mConnectionMutex);
    const int fd = mFd.load();
    if (fd >= 0)
    {
        char byte = 0;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
            return {kIPCNoError, false};
    }
    return {ConnectLocked(), true};
}

IPCErrorCode SocketClient::Reconnect()
{
    std::lock_guard<std::mutex> lock(mConnectionMutex);
    return ConnectLocked();
}

IPCErrorCode SocketClient::Queue(const std::string& text, bool expectsReply, bool connectFirst)
{
    if (mFuture.valid())
        return IPCErrorCode(IPCErrorCode::Busy);
    if (connectFirst)
    {
        const IPCErrorCode connected = Connect().first;
        if (connected)
            return connected;
    }
    mPromise = std::promise<IPCErrorCode>();
    mFuture = mPromise.get_future();
    mRequestSource = mName;
    mRequestText = text;
    mRequestExpectsReply = expectsReply;
    mPending = true;
    Wake();
    return kIPCNoError;
}

IPCErrorCode SocketClient::Send(const std::string& text, bool connectFirst)
{
    const IPCErrorCode queued = Queue(text, false, connectFirst);
    if (queued)
        return queued;
    const IPCErrorCode result = mFuture.get();
    return result;
}

IPCErrorCode SocketClient::SendRequest(const std::string& text, bool connectFirst)
{
    return Queue(text, true, connectFirst);
}

IPCErrorCode SocketClient::WaitReply(std::string& reply)
{
    if (!mFuture.valid())
        return IPCErrorCode(IPCErrorCode::NoPendingRequest);
    const IPCErrorCode result = mFuture.get();
    reply = mReply;
    return result;
}

void SocketClient::Complete(const IPCErrorCode& result)
{
    mPromise.set_value(result);
}

IPCErrorCode SocketClient::SendFrame(const std::string& frame)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(mTimeoutMs);
    std::size_t sent = 0;
    while (sent < frame.size())
    {
        const ssize_t done = Platform::SendNoSignal(mFd.load(), frame.data() + sent, frame.size() - sent);
        if (done > 0)
        {
            sent += static_cast<std::size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (Clock::now() >= deadline)
            {
                CloseSocket();
                return IPCErrorCode(IPCErrorCode::Timeout);
            }
            Platform::WaitForDescriptor(mFd.load(), POLLOUT, RemainingMs(deadline));
            continue;
        }
        CloseSocket();
        return IPCErrorCode(IPCErrorCode::ConnectionError);
    }
    return kIPCNoError;
}

IPCErrorCode SocketClient::ReadExactly(char* out, std::size_t size, Clock::time_point deadline, bool& nothing)
{
    std::size_t got = 0;
    while (got < size)
    {
        const ssize_t read = ::read(mFd.load(), out + got, size - got);
        if (read > 0)
        {
            got += static_cast<std::size_t>(read);
            continue;
        }
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (nothing && got == 0)
                return kIPCNoError;
            nothing = false;
            if (Clock::now() >= deadline)
            {
                CloseSocket();
                return IPCErrorCode(IPCErrorCode::Timeout);
            }
            Platform::WaitForDescriptor(mFd.load(), POLLIN, RemainingMs(deadline));
            continue;
        }
        CloseSocket();
        return IPCErrorCode(IPCErrorCode::ConnectionError);
    }
    nothing = false;
    return kIPCNoError;
}

IPCErrorCode SocketClient::ReceiveFrame(Received& kind, std::string& body)
{
    kind = Received::Nothing;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(mTimeoutMs);
    char lengthBytes[4];
    bool nothing = true;
    IPCErrorCode result = ReadExactly(lengthBytes, 4, deadline, nothing);
    if (result || nothing)
        return result;
    const int32_t length = Platform::GetFrameLength(reinterpret_cast<const unsigned char*>(lengthBytes));
    if (length == 0)
        return kIPCNoError;
    if (length < 0 || length > kClientMaxFrameLength)
    {
        CloseSocket();
        return IPCErrorCode(IPCErrorCode::MalformedMessage);
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    result = ReadExactly(text.data(), text.size(), deadline, nothing);
    if (result)
        return result;
    FrameHeader header;
    if (!ParseHeader(text, header))
        return IPCErrorCode(IPCErrorCode::MalformedMessage);
    kind = header.mNotification ? Received::Notification : Received::Reply;
    body = ReadBody(text, header.mBodyOffset);
    return kIPCNoError;
}

void SocketClient::CarryOutRequest()
{
    const bool expectsReply = mRequestExpectsReply;
    mReply.clear();
    IPCErrorCode result = SendFrame(MakeClientFrame(mRequestSource, expectsReply, mRequestText));
    if (result || !expectsReply)
    {
        Complete(result);
        return;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(mTimeoutMs);
    for (;;)
    {
        Received kind = Received::Nothing;
        std::string body;
        result = ReceiveFrame(kind, body);
        if (result)
        {
            Complete(result);
            return;
        }
        if (kind == Received::Reply)
        {
            mReply = body;
            Complete(kIPCNoError);
            return;
        }
        if (kind == Received::Notification)
        {
            if (mCallback)
                mCallback(body);
            continue;
        }
        if (Clock::now() >= deadline)
        {
            // The reply may still come and would be taken for the next
            // request's: the connection is given up instead.
            CloseSocket();
            Complete(IPCErrorCode(IPCErrorCode::Timeout));
            return;
        }
        Platform::WaitForDescriptor(mFd.load(), POLLIN, RemainingMs(deadline));
    }
}

void SocketClient::IoThread()
{
    while (!mStop.load())
    {
        if (mClosing.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        std::unique_lock<std::mutex> connection(mConnectionMutex);
        if (mFd.load() < 0)
        {
            // A request without a connection fails instead of waiting for one
            // that nobody will make.
            if (mPending.exchange(false))
                Complete(IPCErrorCode(IPCErrorCode::ConnectionError));
            connection.unlock();
            Platform::WaitForDescriptor(mWakeRead, POLLIN, 10);
            char drain[8];
            while (::read(mWakeRead, drain, sizeof(drain)) == static_cast<ssize_t>(sizeof(drain)))
            {
            }
            continue;
        }
        if (mPending.exchange(false))
            CarryOutRequest();
        for (;;)
        {
            if (mFd.load() < 0)
                break;
            Received kind = Received::Nothing;
            std::string body;
            const IPCErrorCode result = ReceiveFrame(kind, body);
            if (result || kind == Received::Nothing)
                break;
            if (kind == Received::Notification && mCallback)
                mCallback(body);
        }
        connection.unlock();
        if (mPending.load())
            continue;
        std::lock_guard<std::mutex> socket(mSocketMutex);
        pollfd waits[2] = {{mFd.load(), POLLIN, 0}, {mWakeRead, POLLIN, 0}};
        ::poll(waits, 2, kClientSliceMs);
        char drain[8];
        while (::read(mWakeRead, drain, sizeof(drain)) == static_cast<ssize_t>(sizeof(drain)))
        {
        }
    }
    if (mPending.exchange(false))
        Complete(IPCErrorCode(IPCErrorCode::Busy));
}

} // namespace Velkaro::IPC
