// ctest-labels: tsan
// The browser's read worker: a worker left without a job ends its thread,
// and the next job gets a thread and a read connection again.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseReadWorker.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

namespace
{

using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::DatabaseReadWorker;

// Counts the jobs that ran with a connection that answers.
struct SJobs
{
    std::atomic<int> mAnswered{0};
    std::atomic<int> mRan{0};

    DatabaseReadWorker::Job Count()
    {
        return [this](Database* database, const std::atomic<bool>&)
        {
            if (database != nullptr && database->execute("SELECT 1;") == 0)
                mAnswered.fetch_add(1);
            mRan.fetch_add(1);
        };
    }
};

TEST(DatabaseReadWorker, EndsItsThreadWithoutWorkAndTheNextJobRunsOnAFreshOne)
{
    Velkaro::Testing::TempRoot root("tavorin-read-worker");
    const std::string path = (root.GetPath() / "rows.db").string();
    {
        Database created(path);
    }
    SJobs jobs;
    DatabaseReadWorker worker(path, std::chrono::milliseconds(20));
    EXPECT_FALSE(worker.HasThread()) << "no thread before the first job";
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        worker.Submit(jobs.Count());
        ASSERT_TRUE(Velkaro::Testing::WaitUntil([&] { return jobs.mRan.load() == round; }));
        EXPECT_EQ(jobs.mAnswered.load(), round) << "the job had no read connection";
        EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return !worker.HasThread(); }))
            << "a worker without work kept its thread";
        EXPECT_FALSE(worker.IsBusy());
    }
    worker.Close();
    worker.Submit(jobs.Count());
    EXPECT_FALSE(worker.HasThread()) << "a closed worker started a thread";
    EXPECT_EQ(jobs.mRan.load(), 2);
}

} // namespace
