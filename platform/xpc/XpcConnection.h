#pragma once

#include "platform/xpc/DispatchQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Velkaro::Platform::Xpc
{

class Connection;

// A message: keys to string or data values (data may hold any byte). A
// dictionary received with a reply wanted knows its connection and request,
// so that a reply made from it goes back to that request.
class Dictionary
{
public:
    enum class Type : uint8_t
    {
        String = 1,
        Data = 2,
    };

    void SetString(const std::string& key, const std::string& value) { mValues[key] = {Type::String, value}; }
    void SetData(const std::string& key, const std::string& bytes) { mValues[key] = {Type::Data, bytes}; }
    // Empty when the key is missing or holds the other type.
    std::optional<std::string> GetString(const std::string& key) const;
    std::optional<std::string> GetData(const std::string& key) const;

    // The reply to a received request; empty when the sender wanted none.
    std::optional<Dictionary> CreateReply() const;
    std::shared_ptr<Connection> GetRemoteConnection() const { return mRemote.lock(); }

    // Wire form: count, then type, key and value of each entry.
    std::string Encode() const;
    static std::optional<Dictionary> Decode(const std::string& bytes, std::size_t offset);

private:
    friend class Connection;
    struct Value
    {
        Type mType;
        std::string mBytes;
    };
    std::map<std::string, Value> mValues;
    std::weak_ptr<Connection> mRemote;
    uint64_t mRequestId = 0; // of a received request; 0: no reply wanted
    uint64_t mReplyTo = 0;   // of a reply: the request it answers
};

// What a connection's event handler receives.
struct Event
{
    enum class Kind
    {
        Message,
        NewConnection,     // listeners only: mPeer is the new peer
        ConnectionInvalid, // cancelled, refused or gone: the last event
        ConnectionInterrupted,
        TerminationImminent,
    };
    Kind mKind = Kind::Message;
    Dictionary mMessage;
    std::shared_ptr<Connection> mPeer;

    bool IsError() const { return mKind != Kind::Message && mKind != Kind::NewConnection; }
};

using EventHandler = std::function<void(const Event&)>;

// A message connection over a Unix-domain socket "Velkaro.xpc." + service in
// the private socket folder, with the socket transport's modes and peer
// checks. Every event, the invalid one after a cancel included, is delivered
// on the target queue; once cancelled, only the invalid event still comes,
// and after it nothing more. A connection does nothing until resumed.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    // A listener serves one service name at a time per user (a lock file
    // beside the socket); when another holds it, the listener becomes invalid.
    static std::shared_ptr<Connection> CreateListener(const std::string& service,
                                                      std::shared_ptr<DispatchQueue> queue);
    // No contact is made before Resume; a refused connection becomes invalid.
    static std::shared_ptr<Connection> CreateClient(const std::string& service,
                                                    std::shared_ptr<DispatchQueue> queue);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void SetEventHandler(EventHandler handler);
    void SetTargetQueue(std::shared_ptr<DispatchQueue> queue);
    void Resume();
    void Cancel();
    void SendMessage(const Dictionary& message);
    // The reply handler gets the reply, or ConnectionInvalid when the
    // connection ends first; on replyQueue, or the target queue when null.
    void SendMessageWithReply(const Dictionary& message, std::shared_ptr<DispatchQueue> replyQueue,
                              EventHandler replyHandler);

    // Longest frame each side reads: a service peer sends commands, a client
    // may receive long answers.
    static constexpr int32_t kServiceMaxFrame = 64 * 1024;
    static constexpr int32_t kClientMaxFrame = 16 * 1024 * 1024;

private:
    enum class Role
    {
        Listener,
        Client,
        Peer,
    };
    struct PendingReply
    {
        std::shared_ptr<DispatchQueue> mQueue;
        EventHandler mHandler;
    };

    Connection(Role role, std::string service, std::shared_ptr<DispatchQueue> queue);
    static std::shared_ptr<Connection> CreatePeer(int fd, std::shared_ptr<DispatchQueue> queue);
    void Deliver(Event event);
    void ReadLoop();
    void ListenLoop();
    void End();
    bool WriteFrame(uint8_t kind, uint64_t id, const Dictionary& message);

    const Role mRole;
    const std::string mService;
    std::mutex mMutex; // guards the fields below but the descriptors' use
    std::shared_ptr<DispatchQueue> mQueue;
    EventHandler mHandler;
    std::map<uint64_t, PendingReply> mPending;
    uint64_t mNextRequest = 1;
    bool mResumed = false;
    bool mEnded = false;
    std::atomic<bool> mCancelled{false};
    std::atomic<int> mFd{-1};
    int mLockFd = -1;
    std::string mSocketPath;
    std::mutex mSendMutex;
};

// The socket path of a service: what listeners bind and clients connect to.
std::string GetServiceSocketPath(const std::string& service);

} // namespace Velkaro::Platform::Xpc
