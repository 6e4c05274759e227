// ctest-labels: tsan
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BasicToolsTestSupport.h"
#include "basictools/MultiThreadLoader.h"

namespace
{

using Velkaro::MultiThreadLoader;

// What a test loader's read does.
enum class ReadOutcome
{
    // Each value is one way for a read to end; the last two leave ReadContent by an exception
    // instead of a return value.
    Succeed,
    Fail,
    NotRead,
    ThrowStandard,
    ThrowOther,
};

// Loader whose read ends in the way chosen at construction and records what it was given. The
// counters belong to the object, while the remembered statuses are shared between loaders, so a
// test can tell which of several loaders did the reading.
class TestLoader : public MultiThreadLoader
{
public:
    explicit TestLoader(ReadOutcome outcome) : mOutcome(outcome) {}

    // Counts runs of ReadContent, not calls of Load: a Load answered from the status table leaves
    // it unchanged.
    int mReads = 0;
    std::string mSeenFile;
    std::string mSeenContext;

protected:
    int ReadContent(const std::string& context) override
    {
        // Counted before the switch, so that a read that throws is counted as well.
        ++mReads;
        mSeenFile = mFile;
        mSeenContext = context;
        switch (mOutcome)
        {
        case ReadOutcome::Succeed:
            return kRead;
        case ReadOutcome::Fail:
            return kFailed;
        case ReadOutcome::NotRead:
            return kNotRead;
        case ReadOutcome::ThrowStandard:
            throw std::runtime_error("unexpected end of data");
        case ReadOutcome::ThrowOther:
            // An int is not derived from std::exception, so only a catch-all handler stops it, and
            // there is no message to log.
            throw 42;
        }
        return kFailed;
    }

private:
    ReadOutcome mOutcome;
};

// The status table lives for the whole process: every test uses paths of its own.
std::string UniquePath(const std::string& stem)
{
    // One counter serves all stems, so asking twice for the same stem still gives two paths. It is
    // atomic, so callers on several threads would get different numbers too.
    static std::atomic<int> next{0};
    return "/loader-test/" + stem + "-" + std::to_string(next++) + ".xml";
}

// One row: how the first read ends and what the first and second Load of that path must then give.
// The statuses are written as plain numbers: 0 is not read, 1 is kRead, 2 is kFailed.
struct LoadCase
{
    const char* mName;
    ReadOutcome mOutcome;
    int mFirstStatus;
    int mSecondReads; // reads made by a second loader asking for the same path
    int mSecondStatus;
    const char* mLogSuffix; // text after the path in the error line; nullptr: no line
};

class MultiThreadLoaderOutcome : public ::testing::TestWithParam<LoadCase>
{
};

// Three loaders ask for one path in turn. The log is checked after all three, so an error line
// written again by a later Load would fail the test too.
TEST_P(MultiThreadLoaderOutcome, RemembersTheFirstOutcomeOfEachPath)
{
    const LoadCase& c = GetParam();
    basictools_test::TempRoot root;
    basictools_test::CoutCapture console;
    basictools_test::ScopedGlobalLog log(root, "LogInRelease 1\ndescription error\n");

    const std::string path = UniquePath(c.mName);
    TestLoader first(c.mOutcome);
    EXPECT_EQ(first.Load(path, "Some Host"), c.mFirstStatus);
    EXPECT_EQ(first.mReads, 1);
    EXPECT_EQ(first.mSeenFile, path);
    EXPECT_EQ(first.mSeenContext, "Some Host");

    // This loader would succeed if it were asked to read. A status of 2 can therefore only be the
    // remembered failure, and in the NotRead row the 1 comes from a real second read.
    TestLoader second(ReadOutcome::Succeed);
    const int secondStatus = second.Load(path, "Other Host");
    EXPECT_EQ(second.mReads, c.mSecondReads);
    EXPECT_EQ(secondStatus, c.mSecondStatus);

    // What the second load ended with is what is kept, also over a "not read".
    TestLoader third(ReadOutcome::Fail);
    EXPECT_EQ(third.Load(path, "Third Host"), c.mSecondStatus);
    // Needed beside the status: where 2 is expected, a read by this failing loader would give the
    // same number, and only the count shows that none was made.
    EXPECT_EQ(third.mReads, 0);

    const std::vector<std::string> lines = log.Output().Lines();
    if (c.mLogSuffix == nullptr)
    {
        EXPECT_TRUE(lines.empty()) << log.Output().All();
    }
    else
    {
        // Stops the test here unless there is exactly one line, because lines[0] is used below.
        ASSERT_EQ(lines.size(), 1u) << log.Output().All();
        EXPECT_NE(lines[0].find("| description"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("| error"), std::string::npos) << lines[0];
        // For ThrowsOther the suffix is empty, so the line has to end right after the path,
        // without " : ".
        const std::string expected = "[XML] Error on parse file " + path + c.mLogSuffix + "\n";
        EXPECT_EQ(lines[0].substr(lines[0].size() - expected.size()), expected) << lines[0];
    }
}

// mName becomes both the test name and the stem of the path, so it has to be unique and may hold
// only characters that GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Outcomes, MultiThreadLoaderOutcome,
                         ::testing::Values(LoadCase{"Succeeds", ReadOutcome::Succeed, 1, 0, 1, nullptr},
                                           LoadCase{"Fails", ReadOutcome::Fail, 2, 0, 2, nullptr},
                                           // "not read" is not remembered: the next Load reads again.
                                           LoadCase{"NotRead", ReadOutcome::NotRead, 0, 1, 1, nullptr},
                                           LoadCase{"ThrowsStandard", ReadOutcome::ThrowStandard, 2, 0, 2,
                                                    " : unexpected end of data"},
                                           LoadCase{"ThrowsOther", ReadOutcome::ThrowOther, 2, 0, 2, ""}),
                         [](const ::testing::TestParamInfo<LoadCase>& info)
                         { return std::string(info.param.mName); });

// One loader object may load several files; the status belongs to the path, not to the object.
TEST(MultiThreadLoader, DifferentPathsAreReadSeparately)
{
    TestLoader loader(ReadOutcome::Succeed);
    EXPECT_EQ(loader.Load(UniquePath("a"), ""), MultiThreadLoader::kRead);
    EXPECT_EQ(loader.Load(UniquePath("b"), ""), MultiThreadLoader::kRead);
    EXPECT_EQ(loader.mReads, 2);
}

TEST(MultiThreadLoader, OneFileUnderSeveralSpellingsIsReadOnce)
{
    // With a stem such as /loader-test/spelled-7.xml the loop asks for
    // /loader-test/./spelled-7.xml, /loader-test/../loader-test/spelled-7.xml and
    // /loader-test//spelled-7.xml. The test creates no file there, so the spellings have to match
    // without one.
    const std::string stem = UniquePath("spelled");
    const std::string folder = stem.substr(0, stem.find_last_of('/'));
    const std::string file = stem.substr(stem.find_last_of('/') + 1);
    TestLoader loader(ReadOutcome::Fail);
    EXPECT_EQ(loader.Load(stem, ""), MultiThreadLoader::kFailed);
    for (const std::string& spelling :
         {folder + "/./" + file, folder + "/../" + folder.substr(1) + "/" + file, folder + "//" + file})
        EXPECT_EQ(loader.Load(spelling, ""), MultiThreadLoader::kFailed) << spelling;
    EXPECT_EQ(loader.mReads, 1);
}

// Counts reads that overlap in time and holds each read a little so that
// concurrent callers really meet.
class SlowLoader : public MultiThreadLoader
{
public:
    // Static, because each thread makes its own loader and the counts have to cover all of them.
    static inline std::atomic<int> sReads{0};
    static inline std::atomic<int> sInside{0};
    static inline std::atomic<int> sMostInside{0};

protected:
    int ReadContent(const std::string&) override
    {
        const int inside = ++sInside;
        int most = sMostInside.load();
        // Raises the maximum without a lock. A failed exchange reloads most, so the loop ends once
        // this value is stored or another thread has stored one at least as large: with inside 2
        // and most reloaded as 3, nothing is written.
        while (inside > most && !sMostInside.compare_exchange_weak(most, inside))
        {
        }
        ++sReads;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --sInside;
        return kRead;
    }
};

TEST(MultiThreadLoader, ConcurrentLoadsReadEachFileOnceAndNeverOverlap)
{
    // Static values outlast a test run, so a repeated run in the same process has to start from
    // zero.
    SlowLoader::sReads = 0;
    SlowLoader::sInside = 0;
    SlowLoader::sMostInside = 0;
    const std::vector<std::string> paths = {UniquePath("shared-1"), UniquePath("shared-2"),
                                            UniquePath("shared-3")};

    // Twelve threads over three paths make four callers for each path: threads 0, 3, 6 and 9 share
    // the first.
    constexpr int kThreads = 12;
    std::atomic<bool> go{false};
    std::vector<int> statuses(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                // Holds every thread until all have been started; otherwise the early ones could
                // finish before the late ones exist.
                while (!go.load())
                    std::this_thread::yield();
                SlowLoader loader; // one loader object per thread, as plug-in instances have
                // Each thread writes only its own element and the vector is never resized, so no
                // lock is needed. The initial -1 is not a status, so a missing write would show.
                statuses[static_cast<std::size_t>(t)] =
                    loader.Load(paths[static_cast<std::size_t>(t) % paths.size()], "");
            });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(SlowLoader::sReads.load(), static_cast<int>(paths.size()));
    // The maximum is taken over all three paths, so reads of different files must not overlap
    // either.
    EXPECT_EQ(SlowLoader::sMostInside.load(), 1);
    for (int status : statuses)
        EXPECT_EQ(status, MultiThreadLoader::kRead);
}

// A read may load a further file through another loader on the same thread.
class NestingLoader : public MultiThreadLoader
{
public:
    explicit NestingLoader(std::string inner) : mInner(std::move(inner)) {}
    // Stays -1 if the read never runs, which no status equals.
    int mInnerStatus = -1;

protected:
    int ReadContent(const std::string& context) override
    {
        TestLoader inner(ReadOutcome::Succeed);
        // Runs while the outer Load is still in progress on this thread. If Load held a lock that
        // the same thread cannot take again, this call would never return.
        mInnerStatus = inner.Load(mInner, context);
        return kRead;
    }

private:
    std::string mInner;
};

// The inner and outer paths differ; a file that loads itself is not covered here.
TEST(MultiThreadLoader, ReadThatLoadsAnotherFileDoesNotDeadlock)
{
    NestingLoader outer(UniquePath("inner"));
    EXPECT_EQ(outer.Load(UniquePath("outer"), ""), MultiThreadLoader::kRead);
    EXPECT_EQ(outer.mInnerStatus, MultiThreadLoader::kRead);
}

} // namespace
