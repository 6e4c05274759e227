#include "tests/support/ScratchLeftovers.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace Velkaro::Testing
{

namespace
{

std::set<std::string> EntriesOf(const std::filesystem::path& folder)
{
    std::set<std::string> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.insert(it->path().filename().string());
    return entries;
}

// Who made each entry: at each event of the run, the entries that appeared
// since the one before are put down to what ran in between.
struct Ledger
{
    std::filesystem::path mFolder;
    std::set<std::string> mKnown;
    std::map<std::string, std::string> mMakers;
    std::string mRunning = "the program before its cases";

    void Note(std::string next)
    {
        std::set<std::string> now = EntriesOf(mFolder);
        for (const std::string& entry : now)
            if (mKnown.count(entry) == 0)
                mMakers[entry] = mRunning;
        mKnown = std::move(now);
        mRunning = std::move(next);
    }
};

// Kept on the heap and never freed: the exit check reads it after the test
// framework's objects and the function statics are gone.
Ledger* gLedger = nullptr;

class ScratchLeftoverListener final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override
    {
        gLedger->Note(std::string(suite.name()) + " (its set-up)");
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        gLedger->Note(std::string(test.test_suite_name()) + "." + test.name());
    }

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        gLedger->Note(std::string(test.test_suite_name()) + " (between its cases or in its tear-down)");
    }

    void OnTestSuiteEnd(const ::testing::TestSuite&) override
    {
        gLedger->Note("the program outside its cases");
    }
};

void CheckWhatIsLeft()
{
    gLedger->Note({});
    const std::set<std::string> left = EntriesOf(gLedger->mFolder);
    if (left.empty())
        return;
    for (const std::string& entry : left)
    {
        const auto maker = gLedger->mMakers.find(entry);
        std::printf("[ LEFT     ] %s (made by %s)\n", entry.c_str(),
                    maker != gLedger->mMakers.end() ? maker->second.c_str() : "the program as it exited");
    }
    std::printf("[ LEFT     ] the program's cases left the entries above in its scratch folder\n");
    std::fflush(stdout);
    std::error_code ignored;
    std::filesystem::remove_all(gLedger->mFolder, ignored);
    ::_exit(1);
}

} // namespace

void UseWatchedProgramScratchFolder(const std::string& prefix)
{
    if (gLedger != nullptr)
        return;
    UseProgramScratchFolder(prefix);
    gLedger = new Ledger{};
    gLedger->mFolder = ::getenv("TMPDIR");
    // Registered after the folder's removal, so it runs just before it.
    std::atexit(CheckWhatIsLeft);
}

void WatchScratchLeftovers()
{
    if (gLedger == nullptr)
        return;
    // The framework's listener list owns it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchLeftoverListener());
}

} // namespace Velkaro::Testing
