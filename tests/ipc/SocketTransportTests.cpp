// ctest-labels: tsan
#include "IpcTestSupport.h"

#include "ipc/IPCClient.h"
#include "ipc/IPCServer.h"
#include "ipc/SocketFrame.h"
#include "ipc/SocketServer.h"
#include "platform/xpc/LocalSocket.h"
#include "support/TempRoot.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace Velkaro::IPC;
using Velkaro::Testing::PeerChunk;
using Velkaro::Testing::PeerPlan;
using Velkaro::Testing::RunPeer;
using Velkaro::Testing::TempRoot;
using Velkaro::Testing::WaitUntil;

// replyLine brings its own newline, or is empty to leave the line out: ("peer", "reply:1\n", "x")
// gives "source:peer\nreply:1\nmessage:x".
std::string ClientText(const std::string& source, const std::string& replyLine, const std::string& body)
{
    return "source:" + source + "\n" + replyLine + "message:" + body;
}

// The head before the body is 28 bytes, "source:peer\n" (12), "reply:1\n" (8) and "message:" (8);
// the case at the size cap subtracts it by measuring Request("").
std::string Request(const std::string& body)
{
    return ClientText("peer", "reply:1\n", body);
}

// Uses lstat, so a link is judged as itself and not by its target. The mask drops the file type
// bits, and a path that can't be read gives 0, which fails a comparison with 0600 or 0700.
mode_t ModeOf(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The texts a callback on another thread hands in, read under its lock.
class TextLog
{
public:
    void Add(const std::string& text)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mTexts.push_back(text);
    }
    // Takes the lock anew for each look, so the thread that adds texts can get in between. It is
    // satisfied by count or more, so callers compare Texts() afterwards to rule out extra entries.
    bool WaitForCount(size_t count) const
    {
        return WaitUntil(
            [&]
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                return mTexts.size() >= count;
            });
    }
    // Returns a copy, so the caller compares it without holding the lock.
    std::vector<std::string> Texts() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mTexts;
    }

private:
    // Mutable because the const readers lock it too.
    mutable std::mutex mMutex;
    std::vector<std::string> mTexts;
};

// A server on a fresh socket folder whose handler records what it gets and
// answers requests with "echo:" + the body (or the body's size when long).
class SocketServerTest : public ::testing::Test
{
protected:
    // mRoot is a member and so already stands when the path is asked for here; the path belongs to
    // this case's own root.
    void SetUp() override { mPath = Velkaro::Platform::GetLocalSocketPath(mName); }

    // The handler captures the fixture and runs on the server's side after RunServer has returned.
    // The servers are locals of the test bodies, so they end before the members the handler writes
    // to.
    void StartEcho(IPCServer& server)
    {
        server.RunServer(
            [this](const std::shared_ptr<IMessageServer::Session>& session, const std::string& body,
                   bool expectsReply)
            {
                {
                    // Held only for the recording and released before the reply, so writing a long
                    // answer doesn't block a test that polls Received().
                    std::lock_guard<std::mutex> lock(mMutex);
                    mReceived.push_back(body);
                    mSources.push_back(session->GetName());
                }
                // "big" is answered with 8 MiB without a look at expectsReply. Other bodies are
                // echoed below 100 bytes and answered by size from 100 up: "x" gives "echo:x",
                // 65508 bytes give "size:65508".
                if (body == "big")
                    session->Reply(std::string(8 * 1024 * 1024, 'b'));
                else if (expectsReply)
                    session->Reply(body.size() < 100 ? "echo:" + body
                                                     : "size:" + std::to_string(body.size()));
            });
    }

    // Copies under the lock, which makes it fit for polling from WaitUntil while the handler is
    // still adding.
    std::vector<std::string> Received()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }

    TempRoot mRoot{"ipc"};
    const std::string mName = "Test.console";
    std::string mPath;
    std::mutex mMutex;
    std::vector<std::string> mReceived;
    // Filled together with mReceived, so equal indexes belong to the same message. It has no
    // locking getter: a test that reads it takes mMutex itself.
    std::vector<std::string> mSources;
};

// One row of the frame table: what the peer sends, the exact text RunPeer must return, and the
// bodies the handler must have seen. An empty mHandled means that the frame was refused before it
// reached the handler.
struct FrameCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* mName;
    std::vector<PeerChunk> mChunks;
    bool mSplit;
    std::string mPeerOutput;
    std::vector<std::string> mHandled;
};

// Adds the parameter in a class of its own, so the plain SocketServerTest cases are not repeated
// for each row.
class SocketFrameTest : public SocketServerTest, public ::testing::WithParamInterface<FrameCase>
{
};

// Checks both ends of the exchange. The peer's output alone could not tell a frame that was
// dropped from one that was handled without a reply, so the bodies the handler recorded are
// compared as well.
TEST_P(SocketFrameTest, PeerSeesTheRepliesAndTheHandlerTheBodies)
{
    IPCServer server(mName, 1);
    StartEcho(server);
    // The peer is started only once the server listens; otherwise the case would race the bind of
    // the socket.
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    PeerPlan plan;
    plan.mChunks = GetParam().mChunks;
    plan.mSplit = GetParam().mSplit;
    EXPECT_EQ(RunPeer(mPath, plan), GetParam().mPeerOutput);
    EXPECT_EQ(Received(), GetParam().mHandled);
}

// The two outcomes without a reply: the connection stays open after a valid frame that asks for
// none, and is closed after a refused one. They differ only in the last digit, so the closing is
// what a refusal is known by.
const std::string kOpenNoReply = "connected 1\nclosed 0\n";
const std::string kClosedNoReply = "connected 1\nclosed 1\n";

// The first twelve rows are accepted, the last nine close the connection with nothing handled. An
// empty length {} lets the peer use the text's own; a set one lies about it. The cap is inclusive:
// 64 * 1024 is 65536, the head takes 28, so 65508 'y' fill it and come back as "size:65508", while
// a length of 65537 is refused. The lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Frames, SocketFrameTest,
    ::testing::Values(
        FrameCase{"RequestGetsOneReply",
                  {{Request("x"), {}}},
                  false,
                  "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n",
                  {"x"}},
        FrameCase{"NoReplyLineAsksNoReply", {{ClientText("peer", "", "x"), {}}}, false, kOpenNoReply, {"x"}},
        FrameCase{
            "ReplyZeroAsksNoReply", {{ClientText("peer", "reply:0\n", "x"), {}}}, false, kOpenNoReply, {"x"}},
        FrameCase{"NotifKeyFromAClientIsAMessage",
                  {{"source:peer\nreply:1\nnotif:x", {}}},
                  false,
                  "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n",
                  {"x"}},
        FrameCase{"InnerEmptyLineSurvivesFinalNewlineGoes",
                  {{Request("a\n\nb\n"), {}}},
                  false,
                  "connected 1\nreply Test.console message \"echo:a\\n\\nb\"\nclosed 0\n",
                  {"a\n\nb"}},
        FrameCase{"LeadingNewlinesAreLost",
                  {{Request("\n\nx"), {}}},
                  false,
                  "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n",
                  {"x"}},
        FrameCase{"CarriageReturnsStay",
                  {{Request("a\r\nb"), {}}},
                  false,
                  "connected 1\nreply Test.console message \"echo:a\\r\\nb\"\nclosed 0\n",
                  {"a\r\nb"}},
        FrameCase{"FrameSentByteByByteIsHandledOnce",
                  {{Request("x"), {}}},
                  true,
                  "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n",
                  {"x"}},
        FrameCase{
            "FramesArrivingTogetherAreAllHandled",
            {{Request("1"), {}}, {Request("2"), {}}, {Request("3"), {}}},
            false,
            "connected 1\nreply Test.console message \"echo:1\"\nreply Test.console message \"echo:2\"\n"
            "reply Test.console message \"echo:3\"\nclosed 0\n",
            {"1", "2", "3"}},
        FrameCase{"FrameAtTheServersCapIsRead",
                  {{Request(std::string(64 * 1024 - Request("").size(), 'y')), {}}},
                  false,
                  "connected 1\nreply Test.console message \"size:" +
                      std::to_string(64 * 1024 - Request("").size()) + "\"\nclosed 0\n",
                  {std::string(64 * 1024 - Request("").size(), 'y')}},
        FrameCase{"SeventhCharacterMayBeAnyCharacter",
                  {{"source=peer\nreply:1\nmessage:x", {}}},
                  false,
                  "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n",
                  {"x"}},
        FrameCase{"EmptySourceNameIsAccepted",
                  {{"source:\nreply:1\nmessage:x", {}}},
                  false,
                  "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n",
                  {"x"}},
        FrameCase{"FirstLineOfAnotherKeyCloses", {{"origin:peer\nmessage:x", {}}}, false, kClosedNoReply, {}},
        FrameCase{"FirstLineNotSourceCloses", {{"sourc\nmessage:x", {}}}, false, kClosedNoReply, {}},
        FrameCase{"ShortSourceLineCloses", {{"source\nmessage:x", {}}}, false, kClosedNoReply, {}},
        FrameCase{"ReplyValueOtherThanZeroOrOneCloses",
                  {{ClientText("peer", "reply:2\n", "x"), {}}},
                  false,
                  kClosedNoReply,
                  {}},
        FrameCase{"UnknownKeyCloses", {{"source:peer\nbody:x", {}}}, false, kClosedNoReply, {}},
        FrameCase{"EmptyFrameCloses", {{"", {}}}, false, kClosedNoReply, {}},
        FrameCase{"NegativeLengthClosesUnread", {{Request("x"), -1}}, false, kClosedNoReply, {}},
        FrameCase{"LengthOverTheCapClosesUnread", {{Request("x"), 64 * 1024 + 1}}, false, kClosedNoReply, {}},
        FrameCase{"HugeLengthClosesUnread", {{"", 0x7fffffff}}, false, kClosedNoReply, {}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.mName); });

// ModeOf gives 0 for a missing path, so these comparisons also prove that the socket and its lock
// file exist. The file name is the service name behind a fixed prefix, here
// "Velkaro.Test.console"; the lock adds ".lock" to the whole path.
TEST_F(SocketServerTest, SocketLockAndFolderArePrivate)
{
    IPCServer server(mName, 1);
    StartEcho(server);
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    EXPECT_EQ(ModeOf(mPath), 0600u);
    EXPECT_EQ(ModeOf(mPath + ".lock"), 0600u);
    EXPECT_EQ(ModeOf(std::filesystem::path(mPath).parent_path().string()), 0700u);
    EXPECT_EQ(std::filesystem::path(mPath).filename().string(), "Velkaro." + mName);
}

// A client tells by the lock file which process serves the socket beside
// it; a lock no server holds names none.
TEST_F(SocketServerTest, LockFileNamesTheServingProcess)
{
    // Held by pointer so that the case can end the server at a chosen point and look at what it
    // leaves.
    auto server = std::make_unique<IPCServer>(mName, 1);
    StartEcho(*server);
    ASSERT_TRUE(WaitUntil([&] { return server->IsListening(); }));
    // Server and test share one process here, so the holder is the test's own pid.
    EXPECT_EQ(Velkaro::Platform::ReadLockHolder(mPath + ".lock"), static_cast<long>(::getpid()));
    server.reset();
    EXPECT_EQ(Velkaro::Platform::ReadLockHolder(mPath + ".lock"), -1);
    EXPECT_FALSE(std::filesystem::exists(mPath)) << "the socket goes with its server";
}

// Two servers on one name share the lock: the later one runs without listening until the earlier
// one ends. The handlers answer differently, so the reply text tells which of them served the
// peer.
TEST_F(SocketServerTest, SecondServerWaitsForTheLockThenTakesOver)
{
    auto first = std::make_unique<IPCServer>(mName, 1);
    StartEcho(*first);
    ASSERT_TRUE(WaitUntil([&] { return first->IsListening(); }));
    IPCServer second(mName, 1);
    second.RunServer([](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool)
                     { session->Reply("second"); });
    // Watched all along, not once: a server that tried the lock again and
    // again must never look like it listens while it waits.
    int seenListening = 0;
    // A fixed window of 250 ms, polled without a pause, since the case has to show that something
    // does not happen.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (std::chrono::steady_clock::now() < until)
        seenListening += second.IsListening() ? 1 : 0;
    EXPECT_TRUE(second.IsRunning());
    EXPECT_EQ(seenListening, 0);
    PeerPlan plan;
    plan.mChunks = {{Request("x"), {}}};
    // Asked while the second server is waiting: its attempts must not have disturbed the first
    // one's socket.
    EXPECT_EQ(RunPeer(mPath, plan), "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n");
    // Ending the first server frees the lock. The second takes over on its own, with no further
    // call to RunServer.
    first.reset();
    ASSERT_TRUE(WaitUntil([&] { return second.IsListening(); }));
    EXPECT_EQ(RunPeer(mPath, plan), "connected 1\nreply Test.console message \"second\"\nclosed 0\n");
}

// bind fails on a path that already exists, so the server can only listen here if it removes the
// leftover file first.
TEST_F(SocketServerTest, StaleSocketFileIsReplaced)
{
    // A socket file left by a process that died: bound, never unlinked.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", mPath.c_str());
    // Binding creates the file, and closing the descriptor does not remove it, which leaves the
    // same trace as a process that died.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    ASSERT_TRUE(std::filesystem::exists(mPath));
    IPCServer server(mName, 1);
    StartEcho(server);
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    PeerPlan plan;
    plan.mChunks = {{Request("x"), {}}};
    EXPECT_EQ(RunPeer(mPath, plan), "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n");
}

// Covers both files a server makes. Removing the lock file must not hinder a later server, so a
// new one is started on the same path and asked for a reply.
TEST_F(SocketServerTest, CleanEndRemovesTheSocketAndItsLockFile)
{
    auto server = std::make_unique<IPCServer>(mName, 1);
    StartEcho(*server);
    ASSERT_TRUE(WaitUntil([&] { return server->IsListening(); }));
    server.reset();
    EXPECT_FALSE(std::filesystem::exists(mPath));
    EXPECT_FALSE(std::filesystem::exists(mPath + ".lock"));
    // The next server still serves on the path.
    IPCServer next(mName, 1);
    StartEcho(next);
    ASSERT_TRUE(WaitUntil([&] { return next.IsListening(); }));
    PeerPlan plan;
    plan.mChunks = {{Request("x"), {}}};
    EXPECT_EQ(RunPeer(mPath, plan), "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n");
}

// Only run by the case below, in a child process of its own, under the
// TAVORIN_ROOT it is given: serves until it is killed.
TEST(SocketServerChild, DISABLED_ServesUntilKilled)
{
    // The name has to match the fixture's mName: the parent looks for the lock and the socket at
    // the path it built from that name.
    IPCServer server("Test.console", 1);
    server.RunServer([](const std::shared_ptr<IMessageServer::Session>&, const std::string&, bool) {});
    // A condition that is never met keeps the server alive for as long as WaitUntil waits.
    static_cast<void>(WaitUntil([] { return false; }));
}

// Needs a real process, since a server destroyed within this one would clean up after itself. The
// test binary starts itself again with only the child case selected, waits until that serves,
// kills it, and then runs a new server over what is left.
TEST_F(SocketServerTest, SocketOfAKilledServerIsReplacedByTheNext)
{
    std::array<char, 4096> self{};
    // readlink writes no terminator. The array starts zeroed and one byte is held back, so the
    // path ends properly.
    ASSERT_GT(::readlink("/proc/self/exe", self.data(), self.size() - 1), 0);
    // Kept in named, writable strings because the argument array takes char* and must stay valid
    // until the spawn.
    std::string filter = "--gtest_filter=SocketServerChild.DISABLED_ServesUntilKilled";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* arguments[] = {self.data(), disabled.data(), filter.data(), nullptr};
    // The child serves under this case's TAVORIN_ROOT; a shard's settings
    // would leave its one case out. Killed, it leaves its scratch folder
    // behind: that is made in this case's root too, which goes with it.
    std::vector<std::string> environment{"TMPDIR=" + mRoot.GetPath().string()};
    // The TMPDIR entry is left out as well, since its replacement is already first in the list;
    // copying it would hand the child two.
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "GTEST_", 6) != 0 && std::strncmp(*entry, "TMPDIR=", 7) != 0)
            environment.emplace_back(*entry);
    std::vector<char*> childEnvironment;
    // Collected only once the vector is complete: another emplace_back could move the strings and
    // leave the earlier pointers dangling.
    for (std::string& entry : environment)
        childEnvironment.push_back(entry.data());
    // posix_spawn finds the end of the environment by this null pointer, as it does for the
    // arguments.
    childEnvironment.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.data(), nullptr, nullptr, arguments, childEnvironment.data()), 0);
    // Waits for the child's pid as lock holder, not just for the spawn: a child killed before it
    // served would leave no socket to replace. The result is kept and checked later, so that the
    // child is killed and reaped even when it never got this far.
    const bool served = WaitUntil(
        [&] { return Velkaro::Platform::ReadLockHolder(mPath + ".lock") == static_cast<long>(child); });
    // Killed outright: a SIGTERM would first have the child's crash report
    // attach gdb to it, which under the race checker on a loaded machine
    // can hold it stopped longer than this case may wait.
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(served);
    // Confirms that the signal ended the child. Had it exited by itself, its server would have
    // cleaned up and the case would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Its socket stays behind, with nobody listening on it.
    ASSERT_TRUE(std::filesystem::exists(mPath));
    // A socket file without a listener refuses connections, so the file alone is no sign of a
    // running server.
    EXPECT_LT(Velkaro::Platform::ConnectLocalSocket(mPath), 0);
    IPCServer server(mName, 1);
    StartEcho(server);
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    PeerPlan plan;
    plan.mChunks = {{Request("x"), {}}};
    EXPECT_EQ(RunPeer(mPath, plan), "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n");
}

// The link at the lock's path points to a file with known content. The server must neither take
// its lock through it nor change the target, and it goes on running without listening.
TEST_F(SocketServerTest, LockFileThatIsALinkIsNotFollowed)
{
    const std::string target = mRoot.File("elsewhere");
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, mPath + ".lock");
    IPCServer server(mName, 1);
    StartEcho(server);
    // A plain pause, since there is no event to wait for: the server has to be given time to do
    // the wrong thing.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(server.IsRunning());
    EXPECT_FALSE(server.IsListening());
    // Opening the target for writing through the link could have emptied it, so the content is
    // read back and compared.
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
}

// Swaps the real folder for a link to another directory. The path function then answers with an
// empty string, and the server creates nothing in the directory behind the link. mPath was built
// in SetUp, before the swap, so it still names the folder.
TEST_F(SocketServerTest, SocketFolderThatIsALinkIsRefused)
{
    const std::string folder = std::filesystem::path(mPath).parent_path().string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(mRoot.File("other"));
    std::filesystem::create_directory_symlink(mRoot.File("other"), folder);
    EXPECT_EQ(Velkaro::Platform::GetLocalSocketPath(mName), "");
    IPCServer server(mName, 1);
    StartEcho(server);
    // Looked at once, without a wait; the empty folder below adds that neither a lock file nor a
    // socket was made.
    EXPECT_FALSE(server.IsListening());
    EXPECT_TRUE(std::filesystem::is_empty(mRoot.File("other")));
}

// The service name alone is as long as the whole path may be, so with the folder and prefix in
// front it can't fit into the address. Cutting it would bind a different name, one that another
// service could share.
TEST_F(SocketServerTest, PathTooLongForTheAddressIsRefusedNotCut)
{
    const std::string name(Velkaro::Platform::GetMaxLocalSocketPathLength(), 'n');
    IPCServer server(name, 1);
    server.RunServer([](const std::shared_ptr<IMessageServer::Session>&, const std::string&, bool) {});
    // Running and listening are separate states: a server that can't get its path still counts as
    // running.
    EXPECT_TRUE(server.IsRunning());
    EXPECT_FALSE(server.IsListening());
    // Nothing was bound under a cut name in the folder.
    const std::string folder = std::filesystem::path(mPath).parent_path().string();
    // Only sockets are looked for; files of another kind in the folder don't fail the case.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.status().type(), std::filesystem::file_type::socket) << entry.path();
}

// Only root can start the peer under a different uid, so the case is skipped for other users.
TEST_F(SocketServerTest, PeerOfAnotherUserIsClosedUnheard)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer under another uid";
    IPCServer server(mName, 1);
    StartEcho(server);
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    // The modes are what keeps others out; opened up here, the peer check
    // behind them must still refuse the stranger. Every level up to the
    // first that others may already pass through is opened: the test's own
    // folders, and the scratch folders of the program and of the run.
    for (std::filesystem::path level = std::filesystem::path(mPath).parent_path(); level.has_relative_path();
         level = level.parent_path())
    {
        // Stops at the first level that others may already pass, or that can't be read. The loop's
        // own condition ends it at the root directory, which has no relative part. Only the
        // execute bits are added, enough to pass through a folder without listing it.
        struct stat status = {};
        if (::stat(level.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) != 0)
            break;
        ::chmod(level.c_str(), (status.st_mode & 07777) | S_IXGRP | S_IXOTH);
    }
    ::chmod(mPath.c_str(), 0666);
    // The socket file was opened to 0666 as well, because connecting needs write permission on it.
    PeerPlan plan;
    plan.mChunks = {{Request("x"), {}}};
    plan.mUid = 65534;
    // "connected 1" shows that the file modes no longer held the peer back; "closed 1" with no
    // body handled shows that the server turned it away after that.
    EXPECT_EQ(RunPeer(mPath, plan), kClosedNoReply);
    EXPECT_TRUE(Received().empty());
}

// The 8 MiB answer is far larger than a socket buffer, so the server is still writing when the
// peer closes. Writing to a closed connection can raise SIGPIPE, whose default action ends the
// process; the server has to take it as an ordinary end of the session.
TEST_F(SocketServerTest, PeerGoneMidReplyLeavesTheServerServing)
{
    IPCServer server(mName, 1);
    StartEcho(server);
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    PeerPlan gone;
    gone.mChunks = {{Request("big"), {}}};
    gone.mCloseAfterSend = true;
    // Repeated so that a session left behind each time would show in the count below.
    for (int i = 0; i < 3; ++i)
        RunPeer(mPath, gone);
    // First the three requests must have been handled, then the sessions must go. Checked the
    // other way round, a count of 0 could just mean that no peer had been taken yet.
    ASSERT_TRUE(WaitUntil([&] { return Received().size() == 3; }));
    EXPECT_TRUE(WaitUntil([&] { return server.GetSessionCount() == 0; }));
    PeerPlan plan;
    plan.mChunks = {{Request("x"), {}}};
    EXPECT_EQ(RunPeer(mPath, plan), "connected 1\nreply Test.console message \"echo:x\"\nclosed 0\n");
}

// select can't watch descriptors numbered 1024 or higher. With 1100 held open, new ones get
// numbers above that, so both server and client have to wait for their sockets by other means.
TEST_F(SocketServerTest, ServesWhenDescriptorsPassTheSelectLimit)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 1300)
        GTEST_SKIP() << "the descriptor limit is below 1300";
    // Raises only the soft limit, and keeps it when it is higher already: 256 becomes 1300, 4096
    // stays.
    rlimit raised = limit;
    raised.rlim_cur = std::max<rlim_t>(limit.rlim_cur, 1300);
    ::setrlimit(RLIMIT_NOFILE, &raised);
    std::vector<int> held;
    for (int i = 0; i < 1100; ++i)
        held.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    {
        // The inner scope ends client and server before the held descriptors are closed and the
        // old limit is put back.
        IPCServer server(mName, 1);
        StartEcho(server);
        ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
        // The request below is sent without connecting first, so the client has to be connected by
        // its constructor already.
        IPCClient client("client", mName, 1, {}, 2000, false, true);
        EXPECT_EQ(client.SendRequest("x", false), kIPCNoError);
        std::string reply;
        EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
        EXPECT_EQ(reply, "echo:x");
    }
    for (int fd : held)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Runs the same server object twice with one client each. Numbering that carried over would give 1
// and 2; the expected list is 1 and 1. An id therefore identifies a session only within one run.
TEST_F(SocketServerTest, SessionIdsStartAtOneEachRun)
{
    IPCServer server(mName, 1);
    std::mutex mutex;
    std::vector<int64_t> ids;
    const MessageHandler handler =
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool expectsReply)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ids.push_back(session->GetId());
        }
        if (expectsReply)
            session->Reply("ok");
    };
    for (int run = 0; run < 2; ++run)
    {
        server.RunServer(handler);
        ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
        IPCClient client("c", mName, 1, {}, 2000, false, true);
        std::string reply;
        ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
        ASSERT_EQ(client.WaitReply(reply), kIPCNoError);
        // Stopping inside the loop is what makes the next RunServer a new run; called on a running
        // server, it would keep the earlier handler.
        server.Stop();
    }
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 1}));
}

// A session whose peer has gone keeps its table entry only until the next
// connection takes it; a notification for it meanwhile is dropped, not kept.
TEST_F(SocketServerTest, AClosedSessionDropsItsNotificationsAndGivesItsEntryToTheNext)
{
    IPCServer server(mName, 1);
    std::mutex mutex;
    // Weak pointers, so that the case can watch a session's lifetime without prolonging it:
    // expired() turns true once the server's side has let go.
    std::vector<std::weak_ptr<IMessageServer::Session>> sessions;
    server.RunServer(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool expectsReply)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                sessions.push_back(session);
            }
            if (expectsReply)
                session->Reply("ok");
        });
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    PeerPlan plan;
    plan.mChunks = {{Request("x"), {}}};
    ASSERT_EQ(RunPeer(mPath, plan), "connected 1\nreply Test.console message \"ok\"\nclosed 0\n");
    // The count is 0 although the entry is still in the table, as the lock() below proves: closed
    // sessions are not counted.
    ASSERT_TRUE(WaitUntil([&] { return server.GetSessionCount() == 0; }));
    std::weak_ptr<IMessageServer::Session> first;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(sessions.size(), 1u);
        first = sessions.front();
    }
    // The strong pointer lives only for this if statement. Kept longer, it would hold the session
    // alive and the expired() check after the second connection would fail.
    if (const std::shared_ptr<IMessageServer::Session> closed = first.lock())
        server.SendNotification(closed, "late");
    else
        FAIL() << "the closed session left the table before the next connection";
    EXPECT_TRUE(WaitUntil([&] { return !server.HasPendingNotifications(); }));
    ASSERT_EQ(RunPeer(mPath, plan), "connected 1\nreply Test.console message \"ok\"\nclosed 0\n");
    // The second connection took the entry over, which released the first session. The second
    // one's peer has gone too, yet its session is still held, since no third connection has come.
    EXPECT_TRUE(first.expired());
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_FALSE(sessions.back().expired());
}

// A RunServer call on a running server changes nothing: the answer is "echo:x" from the first
// handler, not "replaced". A new handler needs a Stop before it.
TEST_F(SocketServerTest, SecondRunServerKeepsTheFirstHandler)
{
    IPCServer server(mName, 1);
    StartEcho(server);
    server.RunServer([](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool)
                     { session->Reply("replaced"); });
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    IPCClient client("c", mName, 1, {}, 2000, false, true);
    std::string reply;
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    EXPECT_EQ(reply, "echo:x");
}

// PostMessage takes the handler's path without a socket. The session it hands over carries the
// given name and the id -1, and its Reply returns false because there is no peer to send to.
TEST_F(SocketServerTest, PostedMessageReachesTheHandlerFromADummySession)
{
    IPCServer server(mName, 1);
    // Carries the handler's findings to the test's thread. A promise takes one value only, which
    // fits the single message posted here.
    std::promise<std::tuple<std::string, int64_t, bool, bool, std::string>> seen;
    server.RunServer(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string& text,
            bool expectsReply)
        {
            const bool replied = session->Reply("no one");
            // IsRemote and expectsReply share one field: false in the result means that both were
            // false.
            seen.set_value(
                {session->GetName(), session->GetId(), session->IsRemote() || expectsReply, replied, text});
        });
    server.PostMessage("local", "hello");
    auto future = seen.get_future();
    // Waits with a bound, so a message that never arrives fails the case instead of hanging it.
    ASSERT_EQ(future.wait_for(Velkaro::Testing::kWaitBound), std::future_status::ready);
    EXPECT_EQ(future.get(),
              std::make_tuple(std::string("local"), int64_t{-1}, false, false, std::string("hello")));
}

// Stop comes on a server that was never run, so it has to be harmless there. The notification must
// not be queued either, or HasPendingNotifications would stay true with nobody to flush it.
TEST_F(SocketServerTest, StoppedServerDropsPostsAndNotifications)
{
    IPCServer server(mName, 1);
    server.Stop();
    server.PostMessage("local", "x");
    server.SendNotification(std::make_shared<IMessageServer::DummySession>("d"), "x");
    EXPECT_FALSE(server.IsRunning());
    EXPECT_FALSE(server.HasPendingNotifications());
}

// A message posted while the server is stopped is dropped: the next run's
// handler gets only what was posted while it runs.
TEST_F(SocketServerTest, APostWhileStoppedNeverReachesALaterRun)
{
    IPCServer server(mName, 1);
    server.PostMessage("local", "while stopped");
    TextLog texts;
    server.RunServer([&](const std::shared_ptr<IMessageServer::Session>&, const std::string& text, bool)
                     { texts.Add(text); });
    server.PostMessage("local", "while running");
    ASSERT_TRUE(texts.WaitForCount(1));
    // Compares the texts and not just their number, since a count of one would not tell which
    // message got through.
    EXPECT_EQ(texts.Texts(), (std::vector<std::string>{"while running"}));
}

// A session the handler kept from an earlier run is in no table of this
// run: a notification for it is dropped, and nothing reaches its peer.
TEST_F(SocketServerTest, ANotificationForASessionOfAnEarlierRunIsDropped)
{
    IPCServer server(mName, 1);
    std::mutex mutex;
    // A strong pointer on purpose: the session has to outlive its run, so that it can be handed to
    // the next one.
    std::shared_ptr<IMessageServer::Session> kept;
    const MessageHandler handler =
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool expectsReply)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            kept = session;
        }
        if (expectsReply)
            session->Reply("ok");
    };
    server.RunServer(handler);
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    // A bare socket in place of an IPCClient lets the case look at the raw bytes, and stays open
    // across the restart to show whether something more is written.
    const int peer = Velkaro::Platform::ConnectLocalSocket(mPath);
    ASSERT_GE(peer, 0);
    const std::string request = MakeClientFrame("peer", true, "x");
    ASSERT_EQ(Velkaro::Platform::SendNoSignal(peer, request.data(), request.size()),
              static_cast<ssize_t>(request.size()));
    // The exact bytes the server should send, built by the frame function, which also tells the
    // loop below how much to wait for.
    const std::string answer = MakeServerFrame(mName, false, "ok");
    std::string got;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            char buffer[256];
            // MSG_DONTWAIT returns at once when nothing is there, leaving the waiting to
            // WaitUntil. A stream may deliver the frame in parts, so they are gathered until the
            // full length is reached.
            const ssize_t read = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (read > 0)
                got.append(buffer, static_cast<std::size_t>(read));
            return got.size() >= answer.size();
        }));
    // The whole text is compared, so bytes beyond the reply would fail too; from here on the
    // peer's buffer is known to be empty.
    ASSERT_EQ(got, answer);
    server.Stop();
    server.RunServer(handler);
    std::shared_ptr<IMessageServer::Session> earlier;
    {
        std::lock_guard<std::mutex> lock(mutex);
        earlier = kept;
    }
    ASSERT_NE(earlier, nullptr);
    server.SendNotification(earlier, "from an earlier run");
    // Once nothing is pending, the notification has been dealt with, and looking at the peer's
    // buffer means something.
    ASSERT_TRUE(WaitUntil([&] { return !server.HasPendingNotifications(); }));
    // What the flush wrote would already wait in the peer's buffer: there is
    // nothing (or the end of the stream).
    char buffer[256];
    EXPECT_LE(::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT), 0);
    ::close(peer);
}

// A handler that answers every frame twice: only a frame that asks for a
// reply gets one, and only the first Reply sends it.
TEST_F(SocketServerTest, ARequestIsAnsweredOnceAndOnlyWhenItAsks)
{
    struct Case
    {
        const char* mName;
        // Put into the frame as it stands; empty leaves the line out.
        std::string mReplyLine;
        std::string mPeerOutput;
        // What the two Reply calls returned, in order: true only for the one that sent an answer.
        std::vector<bool> mReplied;
    };
    const Case cases[] = {
        {"reply wanted",
         "reply:1\n",
         "connected 1\nreply Test.console message \"first\"\nclosed 0\n",
         {true, false}},
        {"reply not wanted", "reply:0\n", kOpenNoReply, {false, false}},
        {"no reply line", "", kOpenNoReply, {false, false}},
    };
    IPCServer server(mName, 1);
    std::vector<bool> replied;
    server.RunServer(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool)
        {
            // Both calls are made whatever the frame asked for, so the refusal has to come from
            // the session and not from the handler.
            const bool first = session->Reply("first");
            const bool second = session->Reply("second");
            std::lock_guard<std::mutex> lock(mMutex);
            replied = {first, second};
        });
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        PeerPlan plan;
        plan.mChunks = {{ClientText("peer", c.mReplyLine, "x"), {}}};
        EXPECT_EQ(RunPeer(mPath, plan), c.mPeerOutput);
        std::lock_guard<std::mutex> lock(mMutex);
        EXPECT_EQ(replied, c.mReplied);
        // Emptied between rows, so a handler that was not called shows as an empty list and not as
        // the previous row's result.
        replied.clear();
    }
}

// A frame written into the middle of another would corrupt the stream for the client. The reply
// has to arrive whole and the notification after it, as a frame of its own.
TEST_F(SocketServerTest, NotificationWaitsForTheReplyBeingWritten)
{
    IPCServer server(mName, 1);
    const std::string big(8 * 1024 * 1024, 'b');
    server.RunServer(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool)
        {
            // Far more than the socket takes at once: the reply is still
            // being written when the next cycle flushes the notification.
            session->Reply(big);
            server.SendNotification(session, "n");
        });
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    TextLog notes;
    // Given 5000 instead of the usual 2000 as its wait, for the sake of the 8 MiB reply.
    IPCClient client(
        "c", mName, 1, [&](const std::string& text) { notes.Add(text); }, 5000, false, true);
    std::string reply;
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 8 MiB strings on a failure;
    // the size is enough to tell.
    EXPECT_TRUE(reply == big) << "a reply of " << reply.size() << " bytes";
    EXPECT_TRUE(notes.WaitForCount(1));
    EXPECT_EQ(notes.Texts(), (std::vector<std::string>{"n"}));
}

// Both notifications are queued before the reply is given, yet the request must still get "r" as
// its answer, and the callback must see n1 before n2.
TEST_F(SocketServerTest, NotificationsReachTheClientInOrder)
{
    IPCServer server(mName, 1);
    server.RunServer(
        [&](const std::shared_ptr<IMessageServer::Session>& session, const std::string&, bool expectsReply)
        {
            // Queued while the session is handling this frame: written after
            // the reply, never inside it.
            server.SendNotification(session, "n1");
            server.SendNotification(session, "n2");
            if (expectsReply)
                session->Reply("r");
        });
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    TextLog notes;
    IPCClient client(
        "c", mName, 1, [&](const std::string& text) { notes.Add(text); }, 2000, false, true);
    std::string reply;
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    EXPECT_EQ(reply, "r");
    // The callback may run later than WaitReply returns, so the notes are waited for before they
    // are compared.
    EXPECT_TRUE(notes.WaitForCount(2));
    EXPECT_EQ(notes.Texts(), (std::vector<std::string>{"n1", "n2"}));
}

// Equality looks at the code alone and ignores the message, which lets the other cases compare a
// result with a bare IPCErrorCode. Conversion to bool is true for an error, so "if (result)" means
// failure.
TEST(IPCErrorCodeTest, EqualByCodeTrueWhenAnError)
{
    IPCErrorCode first(IPCErrorCode::Timeout);
    IPCErrorCode second(IPCErrorCode::Timeout);
    second.mMessage = "different";
    EXPECT_EQ(first, second);
    EXPECT_FALSE(static_cast<bool>(kIPCNoError));
    EXPECT_TRUE(static_cast<bool>(first));
    EXPECT_NE(first, IPCErrorCode(IPCErrorCode::Busy));
}

// The numbers a caller may keep or show for each result.
TEST(IPCErrorCodeTest, EachResultHasItsNumber)
{
    // Written out as numbers, so that a code inserted in the middle of the enumeration, which
    // would shift the later ones, fails here.
    const std::pair<IPCErrorCode::Code, int32_t> codes[] = {
        {IPCErrorCode::NoError, 0},
        {IPCErrorCode::OtherError, 1},
        {IPCErrorCode::ConnectionError, 2},
        {IPCErrorCode::Timeout, 3},
        {IPCErrorCode::Busy, 4},
        {IPCErrorCode::NoPendingRequest, 5},
        {IPCErrorCode::MalformedMessage, 6},
    };
    for (const auto& [code, number] : codes)
        EXPECT_EQ(IPCErrorCode(code).mCode, number);
    EXPECT_EQ(kIPCNoError.mCode, 0);
    EXPECT_EQ(kIPCNoError.mMessage, "");
}

// Adds nothing to the fixture; it gives the client's cases a suite name of their own.
class SocketClientTest : public SocketServerTest
{
};

// One request at a time: between SendRequest and WaitReply, both ways of sending answer Busy, and
// WaitReply without a request answers NoPendingRequest. A refused call must not harm the request
// under way.
TEST_F(SocketClientTest, RequestSequenceRefusesMisuse)
{
    IPCServer server(mName, 1);
    StartEcho(server);
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    IPCClient client("c", mName, 1, {}, 2000, false, true);
    std::string reply = "untouched";
    EXPECT_EQ(client.WaitReply(reply), IPCErrorCode(IPCErrorCode::NoPendingRequest));
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    EXPECT_EQ(client.Send("y", false), IPCErrorCode(IPCErrorCode::Busy));
    EXPECT_EQ(client.SendRequest("y", false), IPCErrorCode(IPCErrorCode::Busy));
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    EXPECT_EQ(reply, "echo:x");
    EXPECT_EQ(client.Send("z", false), kIPCNoError);
    EXPECT_TRUE(WaitUntil([&] { return Received().size() == 2; }));
    // The refused "y" is absent: a busy client turns a message away and does not queue it for
    // later.
    EXPECT_EQ(Received(), (std::vector<std::string>{"x", "z"}));
}

// The handler takes the request and stays silent, so the client gives up after its 200 ms.
// Dropping the connection keeps a late reply from being taken for the answer to the next request.
TEST_F(SocketClientTest, MissingReplyIsATimeoutAndClosesTheConnection)
{
    IPCServer server(mName, 1);
    server.RunServer([](const std::shared_ptr<IMessageServer::Session>&, const std::string&, bool) {});
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    IPCClient client("c", mName, 1, {}, 200, false, true);
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    std::string reply;
    EXPECT_EQ(client.WaitReply(reply), IPCErrorCode(IPCErrorCode::Timeout));
    // Seen from the server: the session goes because the client closed its end.
    EXPECT_TRUE(WaitUntil([&] { return server.GetSessionCount() == 0; }));
    // The next connectFirst connects anew.
    const auto connected = client.Connect();
    EXPECT_EQ(connected.first, kIPCNoError);
    EXPECT_TRUE(connected.second);
}

// A request that gets no reply hands back no text, not the previous
// request's reply.
TEST_F(SocketClientTest, AnUnansweredRequestKeepsNoEarlierReply)
{
    IPCServer server(mName, 1);
    server.RunServer(
        [](const std::shared_ptr<IMessageServer::Session>& session, const std::string& text, bool)
        {
            if (text != "silent")
                session->Reply("echo:" + text);
        });
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    IPCClient client("c", mName, 1, {}, 200, false, true);
    // One string serves both requests on purpose: it still holds "echo:x" when the second wait
    // begins, so an output left untouched would be caught.
    std::string reply;
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    ASSERT_EQ(client.WaitReply(reply), kIPCNoError);
    ASSERT_EQ(reply, "echo:x");
    ASSERT_EQ(client.SendRequest("silent", false), kIPCNoError);
    // True stands for an error here; which one does not matter to this case.
    EXPECT_TRUE(client.WaitReply(reply));
    EXPECT_EQ(reply, "");
}

TEST_F(SocketClientTest, NoServiceIsAConnectionError)
{
    // Made with false as its last argument, so connecting is left to the calls below.
    IPCClient client("c", mName, 1, {}, 200, false, false);
    EXPECT_EQ(client.Connect().first, IPCErrorCode(IPCErrorCode::ConnectionError));
    EXPECT_EQ(client.Send("x", true), IPCErrorCode(IPCErrorCode::ConnectionError));
    EXPECT_EQ(client.SendRequest("x", true), IPCErrorCode(IPCErrorCode::ConnectionError));
    // Without a connection a queued request fails instead of waiting.
    EXPECT_EQ(client.Send("x", false), IPCErrorCode(IPCErrorCode::ConnectionError));
}

// A failed connection says why: nothing serving at the path, or a path
// longer than a socket's address holds (a deep user folder).
TEST_F(SocketClientTest, AFailedConnectionSaysWhy)
{
    // As long as the whole path limit, so that the full path is certain to exceed it.
    const std::string longName(Velkaro::Platform::GetMaxLocalSocketPathLength(), 'n');
    const struct
    {
        // Each row pairs a service name with a part of the message expected for it. The second
        // part leaves out the path's actual length, which depends on the folder.
        std::string mService;
        std::string mSays;
    } cases[] = {
        {mName, "nothing of this user serves \"" + mName + "\" at \"" + mPath + "\""},
        {longName, "characters long, longer than the " +
                       std::to_string(Velkaro::Platform::GetMaxLocalSocketPathLength()) +
                       " a socket's path may hold"},
    };
    for (const auto& row : cases)
    {
        // Cut to 20 characters, since the second name fills the whole length limit.
        SCOPED_TRACE(row.mService.substr(0, 20));
        IPCClient client("c", row.mService, 1, {}, 200, false, false);
        const IPCErrorCode failed = client.Connect().first;
        EXPECT_EQ(failed, IPCErrorCode(IPCErrorCode::ConnectionError));
        // Error codes compare equal whatever their message, so the text needs this check of its
        // own.
        EXPECT_NE(failed.mMessage.find(row.mSays), std::string::npos) << failed.mMessage;
    }
}

// A transport number the library does not know: every operation answers
// ConnectionError, whether or not it is asked to connect first.
TEST_F(SocketClientTest, UnknownTransportAnswersConnectionErrorEverywhere)
{
    // The other cases pass 1 as the transport; 7 is the unknown one. Building the client must not
    // fail, the error comes with each call.
    IPCClient client("c", mName, 7, {}, 200, false, true);
    const IPCErrorCode error(IPCErrorCode::ConnectionError);
    EXPECT_EQ(client.Connect().first, error);
    for (const bool connectFirst : {true, false})
    {
        EXPECT_EQ(client.Send("x", connectFirst), error) << connectFirst;
        EXPECT_EQ(client.SendRequest("x", connectFirst), error) << connectFirst;
    }
    std::string reply;
    // ConnectionError and not NoPendingRequest, although no request was made: the missing
    // transport is reported first.
    EXPECT_EQ(client.WaitReply(reply), error);
    EXPECT_EQ(client.Reconnect(), error);
}

// The client was connected when its server ended. The request still counts as sent and the loss
// shows only in WaitReply, so a caller has to check both results.
TEST_F(SocketClientTest, ServerGoneThenConnectFirstReconnects)
{
    auto server = std::make_unique<IPCServer>(mName, 1);
    StartEcho(*server);
    ASSERT_TRUE(WaitUntil([&] { return server->IsListening(); }));
    IPCClient client("c", mName, 1, {}, 2000, false, true);
    server.reset();
    std::string reply;
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    // Checks only that there is an error, without fixing which one.
    EXPECT_NE(client.WaitReply(reply), kIPCNoError);
    server = std::make_unique<IPCServer>(mName, 1);
    StartEcho(*server);
    ASSERT_TRUE(WaitUntil([&] { return server->IsListening(); }));
    // Connecting first replaces the dead connection with one to the new server, on the same client
    // object.
    ASSERT_EQ(client.SendRequest("y", true), kIPCNoError);
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    EXPECT_EQ(reply, "echo:y");
}

// The name given at construction is the one sent as the frame's source. The server's view decides:
// the echo handler records session->GetName() in mSources.
TEST_F(SocketClientTest, SetNameOnTheFacadeLeavesTheSourceUnchanged)
{
    IPCServer server(mName, 1);
    StartEcho(server);
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    IPCClient client("original", mName, 1, {}, 2000, false, true);
    client.SetName("renamed");
    std::string reply;
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    ASSERT_EQ(client.WaitReply(reply), kIPCNoError);
    // mSources is read directly here, so the lock that Received() would take is taken by hand.
    std::lock_guard<std::mutex> lock(mMutex);
    EXPECT_EQ(mSources, (std::vector<std::string>{"original"}));
}

TEST_F(SocketClientTest, ServerFrameWithABadLengthIsRefusedUnread)
{
    // A fake service that answers with a negative length.
    const int listener = Velkaro::Platform::CreateLocalStreamSocket();
    ASSERT_TRUE(Velkaro::Platform::BindAndListen(listener, mPath, 1));
    IPCClient client("c", mName, 1, {}, 1000, false, true);
    int peer = -1;
    // The client connects while it is built, before a request is sent. Accepting is retried until
    // it yields a descriptor, which the assignment inside the condition keeps for later use.
    ASSERT_TRUE(WaitUntil([&] { return (peer = Velkaro::Platform::AcceptLocalPeer(listener)) >= 0; }));
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    // Answered as a server answers: once the request has arrived. Sent
    // before, the length would reach the client's idle reader, not the
    // request waiting for its reply.
    char request[256];
    ASSERT_TRUE(WaitUntil([&] { return ::recv(peer, request, sizeof request, MSG_DONTWAIT) > 0; }));
    // Four bytes of 0xff are -1 as a signed 32-bit number, in either byte order.
    const unsigned char negative[4] = {0xff, 0xff, 0xff, 0xff};
    ASSERT_EQ(Velkaro::Platform::SendNoSignal(peer, negative, 4), 4);
    std::string reply;
    // MalformedMessage and not Timeout: the length alone is enough to refuse the frame, without
    // waiting for a text.
    EXPECT_EQ(client.WaitReply(reply), IPCErrorCode(IPCErrorCode::MalformedMessage));
    ::close(peer);
    ::close(listener);
}

// A fake service that sends a notification, then the reply in pieces: the
// length in two halves, then the text in two, a pause between pieces. The
// client hands the notification on while it waits and puts the reply
// together.
TEST_F(SocketClientTest, AReplyInPiecesAfterANotificationIsWaitedFor)
{
    const int listener = Velkaro::Platform::CreateLocalStreamSocket();
    ASSERT_TRUE(Velkaro::Platform::BindAndListen(listener, mPath, 1));
    TextLog notes;
    IPCClient client(
        "c", mName, 1, [&](const std::string& text) { notes.Add(text); }, 5000, false, true);
    int peer = -1;
    ASSERT_TRUE(WaitUntil([&] { return (peer = Velkaro::Platform::AcceptLocalPeer(listener)) >= 0; }));
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    char request[256];
    ASSERT_TRUE(WaitUntil([&] { return ::recv(peer, request, sizeof request, MSG_DONTWAIT) > 0; }));
    // Builds a frame by hand: four length bytes, lowest first, then the text. Only the first byte
    // is set, which is right for texts of up to 255 bytes.
    const auto frame = [](const std::string& text)
    {
        std::string bytes(4, '\0');
        bytes[0] = static_cast<char>(text.size());
        return bytes + text;
    };
    const std::string reply = frame("source:svc\nmessage:the reply");
    // The reply's text is 28 bytes, its frame 32. It is cut into 2 and 2 bytes of length, then 10
    // ("source:svc") and the remaining 18, so the first text piece ends just before the newline.
    const std::string pieces[] = {frame("source:svc\nnotif:n"), reply.substr(0, 2), reply.substr(2, 2),
                                  reply.substr(4, 10), reply.substr(14)};
    for (const std::string& piece : pieces)
    {
        ASSERT_EQ(Velkaro::Platform::SendNoSignal(peer, piece.data(), piece.size()),
                  static_cast<ssize_t>(piece.size()));
        // The pause keeps the pieces apart; sent back to back, they could be read as one.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string text;
    EXPECT_EQ(client.WaitReply(text), kIPCNoError);
    EXPECT_EQ(text, "the reply");
    // Compared without a wait: the notification came ahead of the reply, so it must have been
    // handed on by the time WaitReply returns.
    EXPECT_EQ(notes.Texts(), (std::vector<std::string>{"n"}));
    ::close(peer);
    ::close(listener);
}

// The client passes over a frame of length 0 and reads on, whereas the server closes the
// connection on one.
TEST_F(SocketClientTest, EmptyServerFrameIsSkipped)
{
    // A fake service that sends a frame of length 0 before its reply.
    const int listener = Velkaro::Platform::CreateLocalStreamSocket();
    ASSERT_TRUE(Velkaro::Platform::BindAndListen(listener, mPath, 1));
    IPCClient client("c", mName, 1, {}, 1000, false, true);
    int peer = -1;
    ASSERT_TRUE(WaitUntil([&] { return (peer = Velkaro::Platform::AcceptLocalPeer(listener)) >= 0; }));
    ASSERT_EQ(client.SendRequest("x", false), kIPCNoError);
    char request[256];
    ASSERT_TRUE(WaitUntil([&] { return ::recv(peer, request, sizeof request, MSG_DONTWAIT) > 0; }));
    const std::string text = "source:svc\nmessage:r";
    // Four zero bytes are the whole empty frame. The next length follows, 20 in its lowest byte
    // and three zeros, then the 20 bytes of text: 28 bytes in a single send, so the reply is right
    // behind the empty frame.
    std::string frames(4, '\0');
    frames += static_cast<char>(text.size());
    frames += std::string(3, '\0') + text;
    ASSERT_EQ(Velkaro::Platform::SendNoSignal(peer, frames.data(), frames.size()),
              static_cast<ssize_t>(frames.size()));
    std::string reply;
    EXPECT_EQ(client.WaitReply(reply), kIPCNoError);
    EXPECT_EQ(reply, "r");
    ::close(peer);
    ::close(listener);
}

} // namespace
