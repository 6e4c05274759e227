#pragma once

#include "ipc/IMessageServer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace Velkaro::IPC
{

// One accepted connection of a SocketServer. Its state changes on the
// server's worker only, with the session table locked.
class SocketSession : public IMessageServer::Session, public std::enable_shared_from_this<SocketSession>
{
public:
    enum class State
    {
        Idle,
        ReadingLength,
        ReadingBody,
        Writing,
        Closed,
    };

    SocketSession(int64_t id, std::string serverName, MessageHandler handler);
    ~SocketSession() override;

    // Takes one pending connection; the session stays Closed when none came
    // or the peer is another user.
    void Accept(int listenFd);

    bool Reply(const std::string& text) override;
    bool IsRemote() override { return true; }
    std::string GetName() override;
    int64_t GetId() override { return mId; }

    State GetState() const { return mState; }
    int GetDescriptor() const { return mFd; }
    void ReadInput();
    // Sends what the socket takes; with blocking, waits (5 ms pauses) until
    // all is sent or the peer fails.
    void WriteOutput(bool blocking);
    void WriteFrame(bool notification, const std::string& text, bool blocking);
    void Close();

private:
    const int64_t mId;
    int mFd = -1;
    State mState = State::Closed;
    const std::string mServerName;
    mutable std::mutex mNameMutex;
    std::string mPeerName;
    MessageHandler mHandler;
    bool mExpectsReply = false;
    uint32_t mRemaining = 0;
    unsigned char mLength[4] = {};
    std::string mInput;
    std::string mOutput;
    std::size_t mOutputSent = 0;
};

// The service on a Unix-domain stream socket "Velkaro." + name in the private
// socket folder, guarded by a lock file beside it so that one process at a
// time serves a name. One worker thread accepts, reads, calls the handler
// and writes, waiting with poll() in slices of at most 50 ms.
class SocketServer : public IMessageServer
{
public:
    explicit SocketServer(const std::string& name);
    ~SocketServer() override;

    void RunServer(const MessageHandler& handler) override;
    bool IsRunning() const override;
    void Stop() override;
    void SendNotification(const std::shared_ptr<Session>& session, const std::string& text) override;
    bool HasPendingNotifications() override;
    bool IsListening() override { return mListenFd.load() >= 0; }
    uint32_t GetSessionCount() override;
    void PostMessage(const std::string& source, const std::string& text) override;

    // Empty when the socket folder is unusable: the server then never
    // listens.
    const std::string& GetSocketPath() const { return mSocketPath; }

private:
    struct Notification
    {
        std::weak_ptr<Session> mSession;
        std::string mText;
    };
    struct Posted
    {
        std::string mSource;
        std::string mText;
    };

    void Worker();
    void OpenSocket();
    void CloseSocket();
    void FlushNotifications(bool blocking);
    void DeliverPosted();
    void ServeOnce();

    std::atomic<int> mListenFd{-1};
    int mLockFd = -1;
    std::string mSocketPath;
    MessageHandler mHandler;
    std::mutex mSessionMutex;
    std::vector<std::shared_ptr<SocketSession>> mSessions;
    std::mutex mNotificationMutex;
    std::deque<Notification> mNotifications;
    std::mutex mPostedMutex;
    std::deque<Posted> mPosted;
    int64_t mSessionCounter = 0;
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mWorkerExists{false};
    std::future<void> mWorker;
};

} // namespace Velkaro::IPC
