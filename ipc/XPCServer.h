#pragma once

#include "ipc/IMessageServer.h"
#include "platform/xpc/XpcConnection.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Velkaro::IPC
{

// The reverse-domain prefix of every message service name; server and client
// form the name the same way.
inline constexpr const char* kServicePrefix = "com.velkaro.";

// One peer connection of an XPCServer. Its events and the handler calls run
// on the server's serial queue.
class XPCSession : public IMessageServer::Session, public std::enable_shared_from_this<XPCSession>
{
public:
    XPCSession(int64_t id, std::string serverName, std::shared_ptr<Platform::Xpc::Connection> connection,
               MessageHandler handler);
    ~XPCSession() override;

    // Installs the event handler and resumes the connection.
    void Start();
    bool Reply(const std::string& text) override;
    bool IsRemote() override { return true; }
    std::string GetName() override;
    int64_t GetId() override { return mId; }
    // Cancels the connection unless already closed.
    void Close();
    bool IsClosed() const { return mClosed.load(); }
    // The connection's last event has come: nothing more will touch the
    // session from the queue.
    bool IsInvalidated() const { return mInvalidated.load(); }
    // Sends a dictionary outside a reply: a notification.
    void Notify(const std::string& text);

private:
    void OnEvent(const Platform::Xpc::Event& event);

    const int64_t mId;
    const std::string mServerName;
    std::mutex mMutex;
    std::string mPeerName;
    MessageHandler mHandler;
    std::shared_ptr<Platform::Xpc::Connection> mConnection;
    std::optional<Platform::Xpc::Dictionary> mPendingReply;
    std::atomic<bool> mClosed{false};
    std::atomic<bool> mInvalidated{false};
    std::promise<void> mInvalid;
    std::shared_future<void> mInvalidFuture;
};

// The message-connection transport: a listener on the service, every peer an
// XPCSession; all events and handler calls run on one serial queue
// "IPCServer_dispatch_queue".
class XPCServer : public IMessageServer
{
public:
    explicit XPCServer(const std::string& name);
    ~XPCServer() override;

    void RunServer(const MessageHandler& handler) override;
    bool IsRunning() const override;
    void Stop() override;
    void SendNotification(const std::shared_ptr<Session>& session, const std::string& text) override;
    bool HasPendingNotifications() override { return mNotificationsInFlight.load() != 0; }
    bool IsListening() override { return true; }
    uint32_t GetSessionCount() override;
    void PostMessage(const std::string& source, const std::string& text) override;

private:
    void Worker();
    void OnListenerEvent(const Platform::Xpc::Event& event);
    std::shared_ptr<Platform::Xpc::DispatchQueue> GetQueue();

    MessageHandler mHandler;
    std::mutex mSessionMutex;
    std::vector<std::shared_ptr<XPCSession>> mSessions;
    std::mutex mQueueMutex;
    std::shared_ptr<Platform::Xpc::DispatchQueue> mQueue;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mListenerInvalidated{false};
    std::future<void> mWorker;
    std::atomic<bool> mWorkerExists{false};
    std::atomic<int32_t> mNotificationsInFlight{0};
    std::atomic<bool> mStarted{false};
    int64_t mSessionCounter = 0;
};

} // namespace Velkaro::IPC
