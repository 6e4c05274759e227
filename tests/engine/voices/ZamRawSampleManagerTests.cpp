// ctest-labels: tsan
#include "engine/voices/ZamRawSampleManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::engine
{
namespace
{

using voices_test::RawFile;
using voices_test::ScopedTestRoot;
using voices_test::TonePayload;

// Collects the process logger's lines while it lives; the logger is made
// active for "audio_engine" from a configuration in the test root and left
// inactive again afterwards. Console echo is swallowed.
class LogLines : public CLog::Output
{
public:
    // Console output is redirected before the configuration loads, so what loading echoes lands in
    // mConsole, and this object becomes the logger's output last. The folder must already exist,
    // or the configuration file can't be created.
    explicit LogLines(const std::string& folder)
    {
        const std::string conf = folder + "/log.conf";
        // The stream is a temporary: it closes at the end of this statement, so the text is on
        // disk before LoadConfiguration opens the file.
        std::ofstream(conf) << "LogInRelease 1\naudio_engine debug\n";
        mSavedConsole = std::cout.rdbuf(mConsole.rdbuf());
        CLog* log = &GetLogger();
        log->LoadConfiguration(conf, false, true);
        log->SetOutput(this);
    }
    // Detaches this object from the logger first, because its lines and mutex die right after the
    // body. The console buffer goes back last, while mConsole still exists; std::cout must not
    // keep a pointer to a destroyed buffer.
    ~LogLines() override
    {
        CLog* log = &GetLogger();
        log->SetOutput(nullptr);
        log->LoadConfiguration(std::string(), false, false);
        std::cout.rdbuf(mSavedConsole);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The lock lets a line arrive from one thread while a test searches the collected lines on
    // another.
    void Print(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }

    // A line of "audio_engine" at the level (by name) holding every piece of
    // text.
    bool HasLine(const std::string& level, const std::vector<std::string>& pieces) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mLines)
        {
            // Level and pieces are plain substring searches over the whole line, so the order of
            // the pieces doesn't matter.
            if (line.find("audio_engine") == std::string::npos || line.find(level) == std::string::npos)
                continue;
            // Starts true, so an empty list of pieces accepts the first line that has the right
            // level.
            bool all = true;
            for (const std::string& piece : pieces)
                all = all && line.find(piece) != std::string::npos;
            if (all)
                return true;
        }
        return false;
    }
    bool HasError(const std::vector<std::string>& pieces) const { return HasLine("error", pieces); }

    // Counts lines of every level and source. A test compares the number before and after a step
    // to show that the step logged nothing.
    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines.size();
    }

private:
    // Mutable so that the const searches can lock it too.
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
    std::ostringstream mConsole;
    std::streambuf* mSavedConsole = nullptr;
};

// The condition may do work as well as test: LoadAndServe drives the manager from inside it, once
// per poll.
bool WaitFor(const std::function<bool()>& condition)
{
    return Velkaro::Testing::WaitUntil(condition);
}

class ZamRawSampleManagerTest : public ::testing::Test
{
protected:
    ZamRawSampleManagerTest() : mLog(mRoot.Path()), mManager(std::make_unique<ZamRawSampleManager>()) {}

    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = mRoot.File(name);
        voices_test::WriteBytes(path, bytes);
        return path;
    }

    // Asks for the path and serves the manager as the zone's blocks do until
    // it is idle; the record taken, or null when none arrived.
    const ZamRawSampleData* LoadAndServe(const std::string& path)
    {
        // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and
        // this method has to return one.
        EXPECT_TRUE(mManager->RequestLoad(path.data(), path.size()));
        const ZamRawSampleData* taken = nullptr;
        const bool idle = WaitFor(
            [&]
            {
                // Same order in each poll: drain the queue, take a record that has arrived, then
                // pass on a pending request. Idle needs all three conditions below, as a load
                // moves from request to running to queued; a record queued after the drain keeps
                // the queue non-empty and forces another poll.
                mManager->ProcessAudioCommands();
                const ZamRawSampleData* data = nullptr;
                if (mManager->TakeNewData(data))
                    taken = data;
                mManager->ServiceRequest();
                return mManager->GetRequestState() == 0 && !mManager->IsLoading() &&
                       mManager->GetResources().GetAudioQueueSize() == 0;
            });
        EXPECT_TRUE(idle);
        return taken;
    }

    // Declaration order matters. The log needs the root's path when it is built, and destruction
    // runs backwards: the manager goes first, while the log can still receive its lines, and the
    // root goes last.
    ScopedTestRoot mRoot;
    LogLines mLog;
    std::unique_ptr<ZamRawSampleManager> mManager;
};

// Payload bytes count as samples at 27778 Hz and come out at 48 kHz: 2778 bytes give 2778 x 48000
// / 27778, about 4800 frames. Reading the 500 trailing bytes too would add about 864 frames, far
// outside the tolerance of 10.
TEST_F(ZamRawSampleManagerTest, LoadsAValidFileAsOneChannelAtTheOutputRate)
{
    struct Case
    {
        const char* what;
        size_t payload;
        size_t trailing; // bytes after the payload, not read
    };
    const Case cases[] = {{"exact", 2778, 0}, {"with trailing bytes", 2778, 500}, {"one byte", 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The tone runs on through the trailing bytes, while the header written below states only
        // c.payload.
        std::vector<unsigned char> payload = TonePayload(c.payload + c.trailing);
        const std::string path = Write(std::string("tone-") + std::to_string(c.trailing) + "-" +
                                           std::to_string(c.payload) + ".joxwav",
                                       RawFile(static_cast<uint32_t>(c.payload), payload));
        // The count adds up over the manager's life, so each case compares with its own starting
        // value.
        const uint32_t failures = mManager->GetFailedLoadCount();
        const ZamRawSampleData* data = LoadAndServe(path);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->mNumChannels, 1);
        EXPECT_EQ(data->mSampleRate, 48000.0f);
        const double expectedFrames = c.payload * 48000.0 / 27778.0;
        EXPECT_NEAR(static_cast<double>(data->mNumFrames), expectedFrames, 10.0);
        EXPECT_EQ(mManager->GetFailedLoadCount(), failures);
        EXPECT_FALSE(mManager->IsLoading());
        // A single byte gives too few frames to expect a tone, so the peak is checked for the
        // longer payloads only.
        if (c.payload > 1000)
        {
            float peak = 0.0f;
            for (uint64_t i = 0; i < data->mNumFrames; ++i)
                peak = std::max(peak, std::fabs(data->mChannels[0][i]));
            EXPECT_GT(peak, 0.1f);
        }
    }
}

TEST_F(ZamRawSampleManagerTest, RefusesDamagedFilesWithALogLineAndKeepsTheSample)
{
    const std::string good = Write("good.joxwav", RawFile(2778, TonePayload(2778)));
    const ZamRawSampleData* current = LoadAndServe(good);
    // The later cases compare against this pointer to show that a refused file leaves the loaded
    // record in place.
    ASSERT_NE(current, nullptr);

    std::filesystem::create_directories(mRoot.File("folder.joxwav"));
    struct Case
    {
        const char* name;
        // False leaves the path unwritten: either nothing is there, or the directory created above
        // is.
        bool write;
        std::vector<unsigned char> bytes;
        std::string reason;
    };
    // The oversized cases hold only 100 payload bytes, so it is the length in the header that gets
    // them refused, not the file's size. That check has to win over the rule that a cut-off file
    // still plays.
    const Case cases[] = {
        {"missing.joxwav", false, {}, "not a regular file"},
        {"folder.joxwav", false, {}, "not a regular file"},
        {"empty.joxwav", true, {}, "the file is empty"},
        {"cut-header.joxwav", true, {1, 2, 3, 4, 10, 0, 0, 0, 9, 9}, "shorter than its 20-byte header"},
        {"zero.joxwav", true, RawFile(0, TonePayload(100)), "payload length of 0"},
        {"huge.joxwav", true, RawFile(0xFFFFFFFFu, TonePayload(100)), "above the limit"},
        {"over-limit.joxwav", true, RawFile(ZamRawSampleManager::kMaxPayloadBytes + 1, TonePayload(100)),
         "above the limit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = c.write ? Write(c.name, c.bytes) : mRoot.File(c.name);
        const uint32_t failures = mManager->GetFailedLoadCount();
        EXPECT_EQ(LoadAndServe(path), nullptr);
        EXPECT_EQ(mManager->GetFailedLoadCount(), failures + 1);
        // Each case has its own path, so a line logged for an earlier case can't satisfy this
        // search.
        EXPECT_TRUE(mLog.HasError({path, c.reason})) << "expected a log line with: " << c.reason;
        EXPECT_EQ(mManager->GetData().get(), current);
        EXPECT_FALSE(mManager->IsLoading());
    }
    // A good file still loads afterwards.
    EXPECT_NE(LoadAndServe(good), nullptr);
}

// A file cut off inside its payload plays what it holds; the rest of the
// header's length is silence, and a warning line says the file was cut short.
TEST_F(ZamRawSampleManagerTest, PlaysACutOffFileWithItsMissingPartSilentAndSaysSo)
{
    struct Case
    {
        const char* name;
        uint32_t length; // the header's payload length
        size_t held;     // payload bytes the file holds
    };
    // 5556 declared bytes make about 9600 frames, of which the 2778 held bytes fill the first
    // 4800. With no bytes held, the whole record is padding.
    const Case cases[] = {{"half.joxwav", 5556, 2778}, {"header-only.joxwav", 1000, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, RawFile(c.length, TonePayload(c.held)));
        const uint32_t failures = mManager->GetFailedLoadCount();
        const ZamRawSampleData* data = LoadAndServe(path);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(mManager->GetFailedLoadCount(), failures);
        EXPECT_NEAR(static_cast<double>(data->mNumFrames), c.length * 48000.0 / 27778.0, 10.0);
        EXPECT_TRUE(
            mLog.HasLine("warning", {path, "cut short", "but the file holds " + std::to_string(c.held)}));
        // A short file is a warning only: it must neither log an error nor raise the failure
        // count.
        EXPECT_FALSE(mLog.HasError({path}));

        // The part read keeps its tone; the padded part, once the decoder's
        // high-pass tail has died away (its last quarter), is silent.
        const auto readFrames = static_cast<uint64_t>(c.held * 48000.0 / 27778.0);
        float readPeak = 0.0f;
        for (uint64_t i = 0; i < readFrames; ++i)
            readPeak = std::max(readPeak, std::fabs(data->mChannels[0][i]));
        if (c.held > 0)
            EXPECT_GT(readPeak, 0.1f);
        float padPeak = 0.0f;
        // Starts where the last quarter of the padding begins: for the half file 9600 - 4800 / 4,
        // about frame 8400.
        for (uint64_t i = data->mNumFrames - (data->mNumFrames - readFrames) / 4; i < data->mNumFrames; ++i)
            padPeak = std::max(padPeak, std::fabs(data->mChannels[0][i]));
        EXPECT_LT(padPeak, 0.001f);
    }
}

TEST_F(ZamRawSampleManagerTest, LoadsNothingForSlotsOtherThanZero)
{
    const std::string path = Write("good.joxwav", RawFile(2778, TonePayload(2778)));
    const std::vector<char> bytes(path.begin(), path.end());
    const size_t lines = mLog.Count();
    // Calls Load directly with a valid path, so only the slot number can stop it. The refusal is
    // silent: no failure counted, no line logged.
    mManager->Load(1, bytes);
    EXPECT_EQ(mManager->GetResources().GetAudioQueueSize(), 0u);
    EXPECT_EQ(mManager->GetResources().GetResourceCount(), 0u);
    EXPECT_EQ(mManager->GetFailedLoadCount(), 0u);
    EXPECT_EQ(mLog.Count(), lines);
}

TEST_F(ZamRawSampleManagerTest, TearsDownSafelyWhileALoadIsQueuedOrRunning)
{
    const std::string path =
        Write("long.joxwav", RawFile(2u * 1024u * 1024u, TonePayload(2u * 1024u * 1024u)));
    // Different waits let the teardown meet the load at different stages; which stage depends on
    // the machine. The 2 MiB payload gives the load some length.
    for (int delayMs : {0, 5, 30})
    {
        SCOPED_TRACE(::testing::Message() << "teardown after " << delayMs << " ms");
        mManager = std::make_unique<ZamRawSampleManager>();
        ASSERT_TRUE(mManager->RequestLoad(path.data(), path.size()));
        // Turns the request into a load. IsLoading must hold straight after, or the teardown would
        // have nothing to meet.
        mManager->ServiceRequest();
        ASSERT_TRUE(mManager->IsLoading());
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // Only the destructor is timed. The 20 s limit is generous, there to tell a slow load from
        // a teardown that hangs.
        const auto before = std::chrono::steady_clock::now();
        mManager.reset();
        // A running load finishes first; nothing waits for an audio thread
        // that will never drain the hand-over.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    }
}

} // namespace
} // namespace Velkaro::engine
