#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velkaro::IPC
{

// A server offering a named service to the processes of this user. The
// handler runs on the transport's own thread or queue, one call at a time;
// operations report nothing and drop what cannot be delivered.
class IMessageServer
{
public:
    // One peer as the handler sees it, always held through a shared pointer.
    class Session
    {
    public:
        virtual ~Session() = default;
        // true when the reply was sent or its sending has started; a request
        // is answered at most once.
        virtual bool Reply(const std::string& text) = 0;
        virtual bool IsRemote() = 0;
        // The source of the peer's latest message.
        virtual std::string GetName() = 0;
        // Unique within one run of the server.
        virtual int64_t GetId() = 0;
    };

    // The session a posted message reaches the handler with: nobody to
    // answer.
    class DummySession : public Session
    {
    public:
        explicit DummySession(std::string source) : mSource(std::move(source)) {}
        bool Reply(const std::string&) override { return false; }
        bool IsRemote() override { return false; }
        std::string GetName() override { return mSource; }
        int64_t GetId() override { return -1; }

    private:
        std::string mSource;
    };

    using MessageHandler = std::function<void(const std::shared_ptr<Session>& session,
                                              const std::string& message, bool expectsReply)>;

    explicit IMessageServer(std::string name) : mName(std::move(name)) {}
    virtual ~IMessageServer() = default;
    IMessageServer(const IMessageServer&) = delete;
    IMessageServer& operator=(const IMessageServer&) = delete;

    // Does nothing while running (the handler stays); otherwise starts a new
    // run and returns once the worker has first tried to open the service.
    virtual void RunServer(const MessageHandler& handler) = 0;
    virtual bool IsRunning() const = 0;
    // Ends the run and waits for the worker; harmless when not running.
    virtual void Stop() = 0;
    virtual void SendNotification(const std::shared_ptr<Session>& session, const std::string& text) = 0;
    virtual bool HasPendingNotifications() = 0;
    virtual bool IsListening() = 0;
    virtual uint32_t GetSessionCount() = 0;
    // The handler receives text from a DummySession of source, no reply.
    virtual void PostMessage(const std::string& source, const std::string& text) = 0;

    const std::string& GetName() const { return mName; }

protected:
    std::string mName;
};

using MessageHandler = IMessageServer::MessageHandler;

} // namespace Velkaro::IPC
