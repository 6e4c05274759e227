// ctest-labels: tsan
#include "IpcTestSupport.h"

#include "ipc/IPCClient.h"
#include "ipc/IPCServer.h"
#include "ipc/XPCServer.h"
#include "platform/xpc/XpcConnection.h"
#include "support/TempRoot.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/stat.h>

namespace
{

using namespace Velkaro::IPC;
using Velkaro::Platform::Xpc::Connection;
using Velkaro::Platform::Xpc::Dictionary;
using Velkaro::Platform::Xpc::DispatchQueue;
using Velkaro::Platform::Xpc::Event;
using Velkaro::Testing::PeerPlan;
using Velkaro::Testing::RunPeer;
using Velkaro::Testing::TempRoot;
using Velkaro::Testing::WaitUntil;

// Applies the same prefix as CountingClient, so the path checked on disk belongs to the service
// that the raw connections reach.
std::string ServicePath(const std::string& name)
{
    return Velkaro::Platform::Xpc::GetServiceSocketPath(std::string(kServicePrefix) + name);
}

// The echo handler writes into this fixture and the test bodies read from it, so both go through
// mMutex. The handler captures the fixture itself. Each test declares its server as a local of the
// test body, so the server is gone before these members are.
class XpcServerTest : public ::testing::Test
{
protected:
    // A fatal assertion here leaves only this helper, not the test that called it. If the socket
    // never appears, the test is marked failed but its body still runs on.
    void StartEcho(IPCServer& server)
    {
        server.RunServer(
            [this](const std::shared_ptr<IMessageServer::Session>& session, const std::string& body,
                   bool expectsReply)
            {
                {
                    // Recording comes before the reply, so a client that holds its answer can
                    // count on its text being in Received(). The inner block releases the mutex
                    // before Reply, and no test thread waits for it while the reply is sent.
                    std::lock_guard<std::mutex> lock(mMutex);
                    mReceived.push_back(body);
                    mIds.push_back(session->GetId());
                    mLastSession = session;
                }
                // This text is recorded but never answered, even when a reply is expected, which
                // lets a test drive a request into its time-out.
                if (body == "silent")
                    return;
                if (expectsReply)
                    session->Reply("echo:" + body);
            });
        // The socket file is the sign that a client created next has something to connect to, so
        // no test has to guess a delay.
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ServicePath(mName)); }));
    }

    // Returns a copy made under the lock, so WaitUntil can poll it while the handler is still
    // appending.
    std::vector<std::string> Received()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }

    // A running client connection to the test's service that counts the
    // invalid events it hears.
    std::shared_ptr<Connection> CountingClient(const std::shared_ptr<DispatchQueue>& queue,
                                               std::atomic<int>& invalid) const
    {
        // The handler keeps a reference to the caller's counter, so the counter must live as long
        // as the handler is set. It is installed before Resume so that no early event is missed.
        auto connection = Connection::CreateClient(std::string(kServicePrefix) + mName, queue);
        connection->SetEventHandler(
            [&invalid](const Event& event)
            {
                if (event.mKind == Event::Kind::ConnectionInvalid)
                    ++invalid;
            });
        connection->Resume();
        return connection;
    }

    TempRoot mRoot{"xpc"};
    // Held without the prefix: IPCServer and IPCClient take it bare, while ServicePath and
    // CountingClient add the prefix themselves.
    const std::string mName = "Test.xpc";
    std::mutex mMutex;
    std::vector<std::string> mReceived;
    std::vector<int64_t> mIds;
    // Holding the pointer keeps the session object alive after the handler returns, so a test can
    // try a late Reply on it.
    std::shared_ptr<IMessageServer::Session> mLastSession;
};

// For a request, mResult is what WaitReply must return; for a plain message it is what Send must
// return. mReply is the final content of the caller's string, which is "untouched" where nothing
// may write to it.
struct XpcCase
{
    const char* mName;
    std::string mText;
    bool mRequest;
    IPCErrorCode mResult;
    std::string mReply;
};

class XpcRequestTest : public XpcServerTest, public ::testing::WithParamInterface<XpcCase>
{
};

TEST_P(XpcRequestTest, ClientGetsTheResultAndTheHandlerTheText)
{
    IPCServer server(mName, 0);
    StartEcho(server);
    IPCClient client("client", mName, 0, {}, 500, false, true);
    const XpcCase& c = GetParam();
    // A preset value rather than an empty one shows whether a call that yields no reply still
    // wrote to the string.
    std::string reply = "untouched";
    if (c.mRequest)
    {
        ASSERT_EQ(client.SendRequest(c.mText, false), kIPCNoError);
        EXPECT_EQ(client.WaitReply(reply), c.mResult);
    }
    else
    {
        EXPECT_EQ(client.Send(c.mText, false), c.mResult);
        // A plain message leaves no request open, so waiting must report that at once as its own
        // error and not as a connection error.
        EXPECT_EQ(client.WaitReply(reply), IPCErrorCode(IPCErrorCode::NoPendingRequest));
    }
    EXPECT_EQ(reply, c.mReply);
    // Send can return before the handler has run, so the count is polled first and the exact text
    // compared afterwards.
    EXPECT_TRUE(WaitUntil([&] { return Received().size() == 1; }));
    EXPECT_EQ(Received(), std::vector<std::string>{c.mText});
}

// The string starts with a zero byte and runs to 255, so any step that treated the text as a C
// string would lose everything. The counter is an int because a char could not reach 256 and the
// loop would not end.
std::string EveryByte()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

// The last argument turns mName into the test's suffix, as in
// Messages/XpcRequestTest.ClientGetsTheResultAndTheHandlerTheText/RequestGetsItsReply. GoogleTest
// needs these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Messages, XpcRequestTest,
                         ::testing::Values(XpcCase{"RequestGetsItsReply", "x", true, kIPCNoError, "echo:x"},
                                           XpcCase{"EveryByteValueRoundTrips", EveryByte(), true, kIPCNoError,
                                                   "echo:" + EveryByte()},
                                           XpcCase{"EmptyTextRoundTrips", "", true, kIPCNoError, "echo:"},
                                           XpcCase{"PlainMessageAsksNoReply", "x", false, kIPCNoError,
                                                   "untouched"},
                                           // The handler answers nothing: the time-out cancels the
                                           // connection and the cancel ends the request.
                                           XpcCase{"UnansweredRequestEndsAtTheTimeout", "silent", true,
                                                   IPCErrorCode(IPCErrorCode::ConnectionError), "untouched"}),
                         [](const ::testing::TestParamInfo<XpcCase>& info)
                         { return std::string(info.param.mName); });

TEST_F(XpcServerTest, ReplyAfterTheHandlerReturnedSendsNothing)
{
    IPCServer server(mName, 0);
    StartEcho(server);
    IPCClient client("client", mName, 0, {}, 2000, false, true);
    std::string reply;
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    ASSERT_EQ(client.WaitReply(reply), kIPCNoError);
    {
        // The lock sits in its own block because the handler of the next request needs the same
        // mutex. Held to the end of the test, it would stop that handler before it recorded
        // anything.
        std::lock_guard<std::mutex> lock(mMutex);
        EXPECT_FALSE(mLastSession->Reply("late"));
        // One message gives one recorded id, and the first session of a fresh server is numbered
        // 0.
        EXPECT_EQ(mIds, std::vector<int64_t>{0});
        EXPECT_EQ(mLastSession->GetName(), "client");
    }
    // A request the handler left unanswered cannot be answered afterwards:
    // the client's wait runs out.
    IPCClient waiting("waiting", mName, 0, {}, 300, false, true);
    ASSERT_EQ(waiting.SendRequest("silent", false), kIPCNoError);
    EXPECT_EQ(waiting.WaitReply(reply), IPCErrorCode(IPCErrorCode::ConnectionError));
    std::lock_guard<std::mutex> lock(mMutex);
    EXPECT_EQ(mLastSession->GetName(), "waiting");
    EXPECT_FALSE(mLastSession->Reply("late"));
}

// A time-out of 0 waits for the reply however long it takes: the handler
// holds its answer until the client is waiting.
TEST_F(XpcServerTest, ZeroTimeoutWaitsForTheReply)
{
    IPCServer server(mName, 0);
    std::atomic<bool> waiting{false};
    server.RunServer(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string& body, bool)
        {
            // The handler is held here until the test raises the flag, so the answer cannot arrive
            // before then.
            EXPECT_TRUE(WaitUntil([&] { return waiting.load(); }));
            session->Reply("late:" + body);
        });
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ServicePath(mName)); }));
    IPCClient client("client", mName, 0, {}, 0, false, true);
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    std::string reply;
    // The flag must go up before WaitReply, which blocks this thread until the reply comes. In the
    // other order the client would wait for the handler and the handler for the flag, until
    // WaitUntil gave up.
    waiting = true;
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    EXPECT_EQ(reply, "late:x");
}

TEST_F(XpcServerTest, PeerThatChangesItsSourceIsCut)
{
    IPCServer server(mName, 0);
    StartEcho(server);
    auto queue = std::make_shared<DispatchQueue>("test");
    std::atomic<int> invalid{0};
    auto connection = CountingClient(queue, invalid);
    // The first message ties the peer to "one". The second names "two", which gets the peer cut,
    // and the third repeats "two" to show that a new name is not accepted on a second try. The
    // text equals the source, so Received() tells which messages got through.
    for (const char* source : {"one", "two", "two"})
    {
        Dictionary message;
        message.SetString("source", source);
        message.SetData("message", source);
        connection->SendMessage(message);
    }
    EXPECT_TRUE(WaitUntil([&] { return invalid.load() == 1; }));
    EXPECT_EQ(Received(), std::vector<std::string>{"one"});
    // The client hearing of the cut and the server dropping its session are separate steps, so the
    // count is polled as well.
    EXPECT_TRUE(WaitUntil([&] { return server.GetSessionCount() == 0; }));
}

// A message lacks its source or its text, or carries one as the other type:
// it is dropped and the peer cut, and what the peer sends after it is never
// handled.
TEST_F(XpcServerTest, AMessageWithoutItsSourceOrTextIsDroppedAndItsPeerCut)
{
    IPCServer server(mName, 0);
    StartEcho(server);
    struct Case
    {
        const char* mName;
        std::function<void(Dictionary&)> mFill;
    };
    const Case cases[] = {
        {"no source", [](Dictionary& message) { message.SetData("message", "bad"); }},
        {"no text", [](Dictionary& message) { message.SetString("source", "peer"); }},
        {"source as data",
         [](Dictionary& message)
         {
             message.SetData("source", "peer");
             message.SetData("message", "bad");
         }},
        {"text as a string",
         [](Dictionary& message)
         {
             message.SetString("source", "peer");
             message.SetString("message", "bad");
         }},
    };
    // All four rounds share one server and one queue, so cutting one peer must leave the service
    // able to take the next. Received() has to stay empty across all the rounds, not just within
    // one.
    auto queue = std::make_shared<DispatchQueue>("test");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::atomic<int> invalid{0};
        auto connection = CountingClient(queue, invalid);
        Dictionary bad;
        c.mFill(bad);
        connection->SendMessage(bad);
        // This message is well formed and would be recorded on a healthy connection. That "after"
        // never shows up proves the peer was cut and not merely that the bad message was skipped.
        Dictionary good;
        good.SetString("source", "peer");
        good.SetData("message", "after");
        connection->SendMessage(good);
        EXPECT_TRUE(WaitUntil([&] { return invalid.load() == 1; }));
        EXPECT_TRUE(WaitUntil([&] { return server.GetSessionCount() == 0; }));
        EXPECT_EQ(Received(), std::vector<std::string>{});
        // Released before the next round's counter goes.
        connection->SetEventHandler({});
    }
}

// While a request is outstanding nothing else is sent; when its wait runs
// out the connection is cut, and the next Connect makes a new one.
TEST_F(XpcServerTest, ATimedOutRequestCutsTheConnectionAndNothingIsSentMeanwhile)
{
    IPCServer server(mName, 0);
    StartEcho(server);
    IPCClient client("client", mName, 0, {}, 300, false, true);
    std::string reply = "untouched";
    ASSERT_EQ(client.SendRequest("silent", false), kIPCNoError);
    // Both ways of sending must be refused while "silent" is unanswered. The refused text must not
    // be queued either, which the final check of Received() confirms.
    EXPECT_EQ(client.Send("meanwhile", false), IPCErrorCode(IPCErrorCode::Busy));
    EXPECT_EQ(client.SendRequest("meanwhile", false), IPCErrorCode(IPCErrorCode::Busy));
    EXPECT_EQ(client.WaitReply(reply), IPCErrorCode(IPCErrorCode::ConnectionError));
    EXPECT_EQ(reply, "untouched");
    // Connecting again is retried until the second part of the result is true, as the first
    // attempt after the cut need not succeed.
    EXPECT_TRUE(WaitUntil([&] { return client.Connect().second; }));
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    EXPECT_EQ(reply, "echo:x");
    EXPECT_EQ(Received(), (std::vector<std::string>{"silent", "x"}));
}

TEST_F(XpcServerTest, SocketIsPrivateAndFramesOverTheCapAreRefusedUnread)
{
    IPCServer server(mName, 0);
    StartEcho(server);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(ServicePath(mName).c_str(), &info), 0);
    // The mask strips the file type bits that st_mode also carries, leaving read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The lengths are one below zero, one just past the cap and a small 3, each paired with an
    // empty chunk. In each case the peer must see its connection accepted and then closed.
    for (int length : {-1, Connection::kServiceMaxFrame + 1, 3})
    {
        PeerPlan plan;
        plan.mChunks = {{"", length}};
        EXPECT_EQ(RunPeer(ServicePath(mName), plan), "connected 1\nclosed 1\n") << length;
    }
    EXPECT_TRUE(Received().empty());
}

TEST_F(XpcServerTest, CancelBringsExactlyOneInvalidEventAndFailsThePendingReply)
{
    IPCServer server(mName, 0);
    // This handler never replies, so the pending request can only be ended by Cancel.
    server.RunServer([](const std::shared_ptr<IMessageServer::Session>&, const std::string&, bool) {});
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ServicePath(mName)); }));
    auto queue = std::make_shared<DispatchQueue>("test");
    auto connection = Connection::CreateClient(std::string(kServicePrefix) + mName, queue);
    std::mutex mutex;
    std::vector<Event::Kind> events;
    std::vector<Event::Kind> replies;
    connection->SetEventHandler(
        [&](const Event& event)
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(event.mKind);
        });
    connection->Resume();
    Dictionary message;
    message.SetString("source", "c");
    message.SetData("message", "x");
    connection->SendMessageWithReply(message, nullptr,
                                     [&](const Event& event)
                                     {
                                         std::lock_guard<std::mutex> lock(mutex);
                                         replies.push_back(event.mKind);
                                     });
    connection->Cancel();
    // The second call must add no further event, so each vector still holds a single entry.
    connection->Cancel();
    // After the invalid event nothing more comes, sends included.
    connection->SendMessage(message);
    // The absence of an event cannot be polled for, so the test leaves time for a stray one to
    // show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // An empty block passes through the queue the handlers use, so the check follows work already
    // queued there. The mutex is taken only afterwards: held across Sync, it could block a handler
    // that Sync is waiting for.
    queue->Sync([] {});
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(events, std::vector<Event::Kind>{Event::Kind::ConnectionInvalid});
    EXPECT_EQ(replies, std::vector<Event::Kind>{Event::Kind::ConnectionInvalid});
}

TEST_F(XpcServerTest, SecondListenerOfTheSameServiceBecomesInvalid)
{
    IPCServer first(mName, 0);
    StartEcho(first);
    IPCServer second(mName, 0);
    second.RunServer([](const std::shared_ptr<IMessageServer::Session>&, const std::string&, bool) {});
    // The refusal shows up only after RunServer has returned, so the state is polled. StartEcho
    // has already waited for the first server's socket, which settles which of the two holds the
    // service.
    EXPECT_TRUE(WaitUntil([&] { return !second.IsRunning(); }));
    EXPECT_TRUE(first.IsRunning());
}

TEST_F(XpcServerTest, CleanEndRemovesTheSocketAndItsLockFile)
{
    const std::string path = ServicePath(mName);
    {
        IPCServer server(mName, 0);
        StartEcho(server);
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(path); }));
        ASSERT_TRUE(std::filesystem::exists(path + ".lock"));
    }
    // Both files go into one condition, so the order in which they are removed does not matter.
    EXPECT_TRUE(WaitUntil(
        [&] { return !std::filesystem::exists(path) && !std::filesystem::exists(path + ".lock"); }));
    // A new server under the same name shows that nothing left behind keeps the service occupied.
    IPCServer next(mName, 0);
    StartEcho(next);
    IPCClient client("client", mName, 0, {}, 2000, false, true);
    std::string reply;
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    EXPECT_EQ(reply, "echo:x");
}

TEST_F(XpcServerTest, NotificationReachesTheClientsCallback)
{
    IPCServer server(mName, 0);
    server.RunServer(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool expectsReply)
        {
            server.SendNotification(session, "note");
            if (expectsReply)
                session->Reply("r");
        });
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ServicePath(mName)); }));
    // Declared before the client, so it outlives the callback that refers to it. A promise takes
    // one value only, and a second set_value would throw; the single request below leads to a
    // single notification.
    std::promise<std::string> note;
    IPCClient client(
        "c", mName, 0, [&](const std::string& text) { note.set_value(text); }, 2000, false, true);
    std::string reply;
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    auto future = note.get_future();
    // The notification may be handled later than the reply, so it gets a bounded wait. Calling
    // get() directly would hang the test if the note never came.
    ASSERT_EQ(future.wait_for(Velkaro::Testing::kWaitBound), std::future_status::ready);
    EXPECT_EQ(future.get(), "note");
}

TEST_F(XpcServerTest, PostedMessageUsesADummySession)
{
    IPCServer server(mName, 0);
    std::promise<std::pair<int64_t, bool>> seen;
    server.RunServer(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool) {
            // Reply is called inside the handler, where a real session could still answer, so its
            // false result comes from the session having no client behind it.
            seen.set_value({session->GetId(), session->Reply("x")});
        });
    server.PostMessage("local", "hi");
    auto future = seen.get_future();
    ASSERT_EQ(future.wait_for(Velkaro::Testing::kWaitBound), std::future_status::ready);
    EXPECT_EQ(future.get(), std::make_pair(int64_t{-1}, false));
}

TEST(DictionaryTest, DecodeRefusesTruncatedAndTrailingBytes)
{
    Dictionary message;
    message.SetString("source", "a");
    message.SetData("message", EveryByte());
    const std::string encoded = message.Encode();
    ASSERT_TRUE(Dictionary::Decode(encoded, 0).has_value());
    EXPECT_EQ(Dictionary::Decode(encoded, 0)->GetData("message"), EveryByte());
    // The key exists but was stored as a string, so reading it as data gives nothing. The type is
    // part of the lookup, not just the name.
    EXPECT_FALSE(Dictionary::Decode(encoded, 0)->GetData("source").has_value());
    // The cuts are an empty input, one of three bytes and one that lacks just the last byte, so
    // even the smallest loss must be noticed.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, encoded.size() - 1})
        EXPECT_FALSE(Dictionary::Decode(encoded.substr(0, cut), 0).has_value()) << cut;
    // A complete message followed by one extra byte is refused too: decoding must use up the input
    // exactly.
    EXPECT_FALSE(Dictionary::Decode(encoded + "x", 0).has_value());
}

} // namespace
