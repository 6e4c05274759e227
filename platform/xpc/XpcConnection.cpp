/*
 * Carries dictionaries between processes of one user over Unix sockets and matches replies to
 * requests by number. Resume binds or connects and starts a detached thread: ListenLoop turns
 * accepted sockets into peer connections, ReadLoop turns frames into events or replies. Senders
 * write from their own threads under mSendMutex, while handlers run on dispatch queues. A resumed
 * connection finishes in End, which closes the descriptor, answers the pending requests with the
 * invalid event and then delivers that event to the handler. The handler belongs in place before
 * Resume, since an event that finds none is dropped.
 */
#include "platform/xpc/XpcConnection.h"

#include "basictools/ThreadName.h"

#include "platform/xpc/LocalSocket.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Velkaro::Platform::Xpc
{
namespace
{

// Longest single wait before a loop looks at mCancelled again, so a listener notices a cancel
// within about this time.
constexpr int kXpcSliceMs = 50;
// A peer that takes nothing for this long is given up: a send never blocks a
// queue for good.
constexpr int kXpcSendLimitMs = 5000;
// These values go over the wire. ReadLoop refuses a kind above kReply, so kReply has to stay the
// highest.
constexpr uint8_t kPlainMessage = 0;
constexpr uint8_t kRequest = 1;
constexpr uint8_t kReply = 2;
// One byte for the kind and eight for the request id.
constexpr std::size_t kFrameHead = 1 + 8;

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

void PutU64(std::string& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

bool GetU32(const std::string& in, std::size_t& at, uint32_t& value)
{
    // The first test keeps the unsigned subtraction from wrapping, and subtracting instead of
    // adding keeps a large position from overflowing.
    if (at > in.size() || in.size() - at < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 4;
    return true;
}

bool GetBytes(const std::string& in, std::size_t& at, std::string& out)
{
    uint32_t size = 0;
    // A stated size of 5 with 3 bytes left fails here, before anything is copied.
    if (!GetU32(in, at, size) || in.size() - at < size)
        return false;
    out = in.substr(at, size);
    at += size;
    return true;
}

// Reads exactly size bytes, waiting in slices; false at the end of the
// stream, on an error or when the connection is cancelled.
bool ReadFull(int fd, char* out, std::size_t size, const std::atomic<bool>& cancelled)
{
    std::size_t got = 0;
    while (got < size)
    {
        if (cancelled.load())
            return false;
        const ssize_t read = ::read(fd, out + got, size - got);
        if (read > 0)
        {
            got += static_cast<std::size_t>(read);
            continue;
        }
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // The result does not matter: after a timeout, data or a hang-up alike, the loop
            // checks for a cancel and the next read tells what happened.
            WaitForDescriptor(fd, POLLIN, kXpcSliceMs);
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> Dictionary::GetString(const std::string& key) const
{
    const auto found = mValues.find(key);
    if (found == mValues.end() || found->second.mType != Type::String)
        return std::nullopt;
    return found->second.mBytes;
}

std::optional<std::string> Dictionary::GetData(const std::string& key) const
{
    const auto found = mValues.find(key);
    if (found == mValues.end() || found->second.mType != Type::Data)
        return std::nullopt;
    return found->second.mBytes;
}

std::optional<Dictionary> Dictionary::CreateReply() const
{
    // Id 0 marks a message that wants no reply, which is why mNextRequest starts at 1.
    if (mRequestId == 0)
        return std::nullopt;
    Dictionary reply;
    reply.mRemote = mRemote;
    reply.mReplyTo = mRequestId;
    return reply;
}

// The request ids are left out, as the frame head carries them. One string entry "a" = "hi" takes
// 16 bytes: 4 for the count, 1 for the type, 4 + 1 for the key and 4 + 2 for the value.
std::string Dictionary::Encode() const
{
    std::string out;
    PutU32(out, static_cast<uint32_t>(mValues.size()));
    for (const auto& [key, value] : mValues)
    {
        out.push_back(static_cast<char>(value.mType));
        PutU32(out, static_cast<uint32_t>(key.size()));
        out += key;
        PutU32(out, static_cast<uint32_t>(value.mBytes.size()));
        out += value.mBytes;
    }
    return out;
}

std::optional<Dictionary> Dictionary::Decode(const std::string& bytes, std::size_t offset)
{
    Dictionary result;
    std::size_t at = offset;
    uint32_t count = 0;
    if (!GetU32(bytes, at, count))
        return std::nullopt;
    // The count is never used to reserve memory: a huge one fails at the first entry the bytes do
    // not hold.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (at >= bytes.size())
            return std::nullopt;
        const auto type = static_cast<uint8_t>(bytes[at++]);
        if (type != static_cast<uint8_t>(Type::String) && type != static_cast<uint8_t>(Type::Data))
            return std::nullopt;
        std::string key;
        std::string value;
        if (!GetBytes(bytes, at, key) || !GetBytes(bytes, at, value))
            return std::nullopt;
        // When a key comes twice, the later entry wins.
        result.mValues[key] = {static_cast<Type>(type), value};
    }
    // Bytes left over after the last entry make the whole message invalid.
    if (at != bytes.size())
        return std::nullopt;
    return result;
}

std::string GetServiceSocketPath(const std::string& service)
{
    return GetLocalSocketPath("xpc." + service);
}

Connection::Connection(Role role, std::string service, std::shared_ptr<DispatchQueue> queue)
    : mRole(role), mService(std::move(service)), mQueue(std::move(queue))
{
}

Connection::~Connection()
{
    // Matters for a connection that never reached End, such as a peer dropped without Resume: its
    // accepted socket is closed here.
    const int fd = mFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    if (mLockFd >= 0)
        ::close(mLockFd);
}

std::shared_ptr<Connection> Connection::CreateListener(const std::string& service,
                                                       std::shared_ptr<DispatchQueue> queue)
{
    return std::shared_ptr<Connection>(new Connection(Role::Listener, service, std::move(queue)));
}

std::shared_ptr<Connection> Connection::CreateClient(const std::string& service,
                                                     std::shared_ptr<DispatchQueue> queue)
{
    // Only a client gets a queue of its own; a listener created with a null queue drops its events
    // in Deliver until SetTargetQueue supplies one.
    if (!queue)
        queue = std::make_shared<DispatchQueue>("connection." + service);
    return std::shared_ptr<Connection>(new Connection(Role::Client, service, std::move(queue)));
}

std::shared_ptr<Connection> Connection::CreatePeer(int fd, std::shared_ptr<DispatchQueue> queue)
{
    std::shared_ptr<Connection> peer(new Connection(Role::Peer, {}, std::move(queue)));
    peer->mFd = fd;
    return peer;
}

void Connection::SetEventHandler(EventHandler handler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHandler = std::move(handler);
}

// Null is ignored. Events already handed to the old queue still run there.
void Connection::SetTargetQueue(std::shared_ptr<DispatchQueue> queue)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (queue)
        mQueue = std::move(queue);
}

void Connection::Deliver(Event event)
{
    std::shared_ptr<DispatchQueue> queue;
    EventHandler handler;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Copied so that the handler runs without mMutex and may itself call methods that lock it,
        // such as SendMessageWithReply or SetEventHandler.
        queue = mQueue;
        handler = mHandler;
    }
    if (!queue || !handler)
        return;
    // Once cancelled, a connection's handler hears only its invalid event:
    // what was read before the cancel but not yet handled is dropped.
    queue->Async(
        [self = shared_from_this(), handler, event]
        {
            if (event.mKind != Event::Kind::ConnectionInvalid && self->mCancelled.load())
                return;
            handler(event);
        });
}

void Connection::Resume()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A second Resume does nothing, nor does one after a cancel has already ended the
        // connection.
        if (mResumed || mEnded)
            return;
        mResumed = true;
    }
    // Catches a Cancel that set its flag just before mResumed became true. That Cancel may have
    // seen either state, and mEnded makes sure End does its work once.
    if (mCancelled.load())
    {
        End();
        return;
    }
    if (mRole == Role::Listener)
    {
        mSocketPath = GetServiceSocketPath(mService);
        const int fd = mSocketPath.empty() ? -1 : CreateLocalStreamSocket();
        // Stored at once, so that End closes the socket on the failure paths below.
        if (fd >= 0)
            mFd = fd;
        // The lock comes before the bind because BindAndListen deletes the socket file, which
        // would cut off a listener still serving there.
        mLockFd = fd < 0 ? -1 : AcquireLockFile(mSocketPath + ".lock");
        if (mLockFd < 0 || !BindAndListen(fd, mSocketPath, 16))
        {
            // Files are removed only with the lock in hand; otherwise they are those of the
            // listener that holds it.
            if (mLockFd >= 0)
            {
                ::unlink(mSocketPath.c_str());
                ReleaseLockFile(mLockFd, mSocketPath + ".lock");
                mLockFd = -1;
            }
            End();
            return;
        }
        // The thread's own reference keeps the listener alive after its users drop theirs, so it
        // goes on serving until Cancel.
        std::thread(
            [self = shared_from_this()]
            {
                NameCurrentThread("Tavorin xpc lsn");
                self->ListenLoop();
            })
            .detach();
        return;
    }
    if (mRole == Role::Client)
    {
        const std::string path = GetServiceSocketPath(mService);
        // Connects on the caller's thread; a failure reaches the handler as the invalid event, not
        // as a result of Resume.
        const int fd = path.empty() ? -1 : ConnectLocalSocket(path);
        if (fd < 0)
        {
            End();
            return;
        }
        mFd = fd;
    }
    std::thread(
        [self = shared_from_this()]
        {
            NameCurrentThread("Tavorin xpc in");
            self->ReadLoop();
        })
        .detach();
}

void Connection::Cancel()
{
    if (mCancelled.exchange(true))
        return;
    bool resumed = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        resumed = mResumed;
    }
    // No thread was started that could call End, so it is done here.
    if (!resumed)
    {
        End();
        return;
    }
    // Wakes the reading thread, which then ends the connection.
    std::lock_guard<std::mutex> send(mSendMutex);
    // With mSendMutex held, End cannot close the number between this load and the shutdown.
    const int fd = mFd.load();
    // A listener's socket is left alone, as ListenLoop polls in slices and sees the flag by
    // itself.
    if (fd >= 0 && mRole != Role::Listener)
        ::shutdown(fd, SHUT_RDWR);
}

void Connection::End()
{
    std::map<uint64_t, PendingReply> pending;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mEnded)
            return;
        // Set under the mutex that SendMessageWithReply registers requests under: a request is
        // either in the map before the swap, and answered below, or sees mEnded and is answered
        // there. None is left without an answer.
        mEnded = true;
        pending.swap(mPending);
    }
    {
        // No send may still hold the number once it is closed and reused.
        std::lock_guard<std::mutex> send(mSendMutex);
        const int fd = mFd.exchange(-1);
        if (fd >= 0)
            ::close(fd);
    }
    Event invalid;
    invalid.mKind = Event::Kind::ConnectionInvalid;
    // Queued ahead of the connection's own invalid event, so on a shared queue the waiting
    // requests hear of the end first.
    for (auto& [id, reply] : pending)
        if (reply.mQueue && reply.mHandler)
            reply.mQueue->Async([handler = reply.mHandler, invalid] { handler(invalid); });
    Deliver(invalid);
}

void Connection::ListenLoop()
{
    while (!mCancelled.load())
    {
        const int listenFd = mFd.load();
        if (!WaitForDescriptor(listenFd, POLLIN, kXpcSliceMs))
            continue;
        const int peerFd = AcceptLocalPeer(listenFd);
        if (peerFd < 0)
            continue;
        std::shared_ptr<DispatchQueue> queue;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Read anew for each peer, so a SetTargetQueue call applies to the connections
            // accepted after it.
            queue = mQueue;
        }
        Event event;
        event.mKind = Event::Kind::NewConnection;
        // The peer is not resumed yet: the listener's handler has to keep it, set its event
        // handler and call Resume. If no one keeps it, its destructor closes the socket.
        event.mPeer = CreatePeer(peerFd, queue);
        Deliver(event);
    }
    ::unlink(mSocketPath.c_str());
    // The socket file went first, while the lock was still held; after the release a new listener
    // may have bound its own file at that path.
    if (mLockFd >= 0)
    {
        ReleaseLockFile(mLockFd, mSocketPath + ".lock");
        mLockFd = -1;
    }
    End();
}

void Connection::ReadLoop()
{
    // A peer takes frames up to 65536 bytes, a client up to 16777216.
    const int32_t limit = mRole == Role::Peer ? kServiceMaxFrame : kClientMaxFrame;
    // Can be kept for the whole loop: once this thread runs, Cancel merely shuts the socket down,
    // and the descriptor is closed by the End call after the loop.
    const int fd = mFd.load();
    while (!mCancelled.load())
    {
        char lengthBytes[4];
        if (!ReadFull(fd, lengthBytes, 4, mCancelled))
            break;
        // Counts the kind, the id and the dictionary, but not these four bytes themselves.
        const int32_t length = GetFrameLength(reinterpret_cast<const unsigned char*>(lengthBytes));
        // Refused before any of it is read or stored.
        if (length < static_cast<int32_t>(kFrameHead) || length > limit)
            break;
        std::string frame(static_cast<std::size_t>(length), '\0');
        if (!ReadFull(fd, frame.data(), frame.size(), mCancelled))
            break;
        const auto kind = static_cast<uint8_t>(frame[0]);
        uint64_t id = 0;
        for (int i = 0; i < 8; ++i)
            id |= static_cast<uint64_t>(static_cast<unsigned char>(frame[1 + i])) << (8 * i);
        std::optional<Dictionary> message = Dictionary::Decode(frame, kFrameHead);
        // A malformed message ends the connection instead of being skipped. Requests and replies
        // need an id other than 0; on a plain message the id is ignored.
        if (!message || kind > kReply || (kind != kPlainMessage && id == 0))
            break;
        if (kind == kReply)
        {
            PendingReply reply;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                const auto found = mPending.find(id);
                // A reply to an unknown or already answered request is dropped, and the connection
                // goes on.
                if (found == mPending.end())
                    continue;
                reply = std::move(found->second);
                mPending.erase(found);
            }
            Event event;
            event.mMessage = std::move(*message);
            // Unlike Deliver, this does not look at mCancelled when it runs: the request has left
            // mPending, so End would no longer answer it.
            reply.mQueue->Async([handler = reply.mHandler, event] { handler(event); });
            continue;
        }
        // A weak reference, so a message that a handler stores does not keep the connection alive.
        message->mRemote = weak_from_this();
        message->mRequestId = kind == kRequest ? id : 0;
        Event event;
        event.mMessage = std::move(*message);
        Deliver(std::move(event));
    }
    End();
}

bool Connection::WriteFrame(uint8_t kind, uint64_t id, const Dictionary& message)
{
    std::string payload;
    payload.push_back(static_cast<char>(kind));
    PutU64(payload, id);
    payload += message.Encode();
    // Four bytes are set aside for the length. An empty dictionary gives a payload of 1 + 8 + 4 =
    // 13 bytes and a frame of 17.
    std::string frame(4, '\0');
    PutFrameLength(static_cast<int32_t>(payload.size()), reinterpret_cast<unsigned char*>(frame.data()));
    frame += payload;

    std::lock_guard<std::mutex> lock(mSendMutex);
    // The mutex stays held for the whole frame, so that two senders cannot mix their bytes and End
    // cannot close the descriptor midway.
    const int fd = mFd.load();
    if (fd < 0)
        return false;
    std::size_t sent = 0;
    int waited = 0;
    while (sent < frame.size())
    {
        const ssize_t done = SendNoSignal(fd, frame.data() + sent, frame.size() - sent);
        if (done > 0)
        {
            sent += static_cast<std::size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        // Each round counts as 50 ms even when poll returns sooner, so one frame gets at most 100
        // waits.
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waited < kXpcSendLimitMs)
        {
            WaitForDescriptor(fd, POLLOUT, kXpcSliceMs);
            waited += kXpcSliceMs;
            continue;
        }
        ::shutdown(fd, SHUT_RDWR);
        // Part of the frame may be out already, and the other side would take the next frame's
        // start for the rest of it. The stream is therefore shut down, not reused.
        return false;
    }
    return true;
}

void Connection::SendMessage(const Dictionary& message)
{
    if (mRole == Role::Listener)
        return;
    // A reply made by CreateReply for request 7 goes out as kReply with id 7, any other message as
    // kPlainMessage with id 0. A client not yet resumed has no descriptor, so its message is
    // dropped.
    WriteFrame(message.mReplyTo != 0 ? kReply : kPlainMessage, message.mReplyTo, message);
}

void Connection::SendMessageWithReply(const Dictionary& message, std::shared_ptr<DispatchQueue> replyQueue,
                                      EventHandler replyHandler)
{
    uint64_t id = 0;
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!replyQueue)
            replyQueue = mQueue;
        // Before Resume there is no reading thread to receive a reply, so the request is answered
        // as invalid right away.
        ended = mEnded || mRole == Role::Listener || !mResumed;
        if (!ended)
        {
            id = mNextRequest++;
            // Registered before the write, because the reply can reach the reading thread before
            // WriteFrame returns.
            mPending[id] = {replyQueue, replyHandler};
        }
    }
    if (ended)
    {
        Event invalid;
        invalid.mKind = Event::Kind::ConnectionInvalid;
        // Queued even though the outcome is known, so the reply handler does not run inside this
        // call.
        if (replyQueue && replyHandler)
            replyQueue->Async([replyHandler, invalid] { replyHandler(invalid); });
        return;
    }
    // A failed write shuts the socket; the reading thread then ends the
    // connection and answers this request with the invalid event.
    WriteFrame(kRequest, id, message);
}

} // namespace Velkaro::Platform::Xpc
