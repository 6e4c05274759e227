// ctest-labels: tsan
// The browser's read workers: a worker left without a job closes its
// connection and the shared threads end, and the next job gets a thread and
// a read connection again; the workers of many browsers share a few threads,
// and one closes without waiting for another's job.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseReadWorker.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

namespace
{

using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::DatabaseReadThreads;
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

std::size_t ReadThreads()
{
    return DatabaseReadThreads::Instance().GetThreadCount();
}

// A job that waits until released, or until its worker cancels it.
struct SGate
{
    std::atomic<bool> mEntered{false};
    std::atomic<bool> mReleased{false};
    std::atomic<bool> mLeft{false};

    DatabaseReadWorker::Job Hold()
    {
        return [this](Database*, const std::atomic<bool>& cancelled)
        {
            mEntered.store(true);
            Velkaro::Testing::WaitUntil([&] { return mReleased.load() || cancelled.load(); });
            mLeft.store(true);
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
    EXPECT_FALSE(worker.HoldsConnection()) << "a connection before the first job";
    EXPECT_EQ(ReadThreads(), 0u) << "a thread before the first job";
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        worker.Submit(jobs.Count());
        ASSERT_TRUE(Velkaro::Testing::WaitUntil([&] { return jobs.mRan.load() == round; }));
        EXPECT_EQ(jobs.mAnswered.load(), round) << "the job had no read connection";
        EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return !worker.HoldsConnection(); }))
            << "a worker without work kept its connection";
        EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return ReadThreads() == 0; }))
            << "a worker without work kept a thread";
        EXPECT_FALSE(worker.IsBusy());
    }
    worker.Close();
    worker.Submit(jobs.Count());
    EXPECT_EQ(ReadThreads(), 0u) << "a closed worker started a thread";
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_EQ(jobs.mRan.load(), 2);
}

TEST(DatabaseReadWorker, ManyWorkersRunTheirJobsOnAFewSharedThreads)
{
    Velkaro::Testing::TempRoot root("tavorin-read-workers");
    const std::string path = (root.GetPath() / "rows.db").string();
    {
        Database created(path);
    }
    constexpr int kWorkers = 24;
    std::mutex seenMutex;
    std::set<std::thread::id> seen;
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    std::atomic<int> answered{0};
    std::vector<std::unique_ptr<DatabaseReadWorker>> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.push_back(std::make_unique<DatabaseReadWorker>(path));
    for (auto& worker : workers)
        worker->Submit(
            [&](Database* database, const std::atomic<bool>&)
            {
                const int now = running.fetch_add(1) + 1;
                int high = peak.load();
                while (now > high && !peak.compare_exchange_weak(high, now))
                {
                }
                {
                    std::lock_guard<std::mutex> lock(seenMutex);
                    seen.insert(std::this_thread::get_id());
                }
                if (database != nullptr && database->execute("SELECT 1;") == 0)
                    answered.fetch_add(1);
                running.fetch_sub(1);
            });
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&] {
            return std::none_of(workers.begin(), workers.end(),
                                [](auto& worker) { return worker->IsBusy(); });
        }));
    EXPECT_EQ(answered.load(), kWorkers) << "a job had no answering connection of its own";
    EXPECT_LE(peak.load(), static_cast<int>(DatabaseReadThreads::kThreadLimit)) << "jobs ran at once";
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        EXPECT_LE(seen.size(), DatabaseReadThreads::kThreadLimit) << "the jobs ran on threads of their own";
    }
    EXPECT_LE(ReadThreads(), DatabaseReadThreads::kThreadLimit);
    workers.clear();
    EXPECT_EQ(ReadThreads(), 0u) << "the threads outlived the last worker";
}

TEST(DatabaseReadWorker, AJobRunsAndAWorkerClosesWhileAnotherWorkersJobHolds)
{
    Velkaro::Testing::TempRoot root("tavorin-read-workers");
    const std::string path = (root.GetPath() / "rows.db").string();
    {
        Database created(path);
    }
    SGate first;
    SGate second;
    SJobs jobs;
    DatabaseReadWorker holding(path);
    DatabaseReadWorker other(path);
    DatabaseReadWorker waiting(path);
    holding.Submit(first.Hold());
    ASSERT_TRUE(Velkaro::Testing::WaitUntil([&] { return first.mEntered.load(); }));
    // The long job holds one thread: another worker's job runs beside it.
    other.Submit(second.Hold());
    ASSERT_TRUE(Velkaro::Testing::WaitUntil([&] { return second.mEntered.load(); }))
        << "one worker's long job held back another's";
    // Both threads are held: the third worker's job waits, and its close
    // neither waits for the others' jobs nor lets its job run after it.
    waiting.Submit(jobs.Count());
    waiting.Close();
    EXPECT_FALSE(first.mLeft.load()) << "the close waited for another worker's job";
    // The close of a worker whose job runs returns once the job sees it.
    other.Close();
    EXPECT_TRUE(second.mLeft.load());
    EXPECT_FALSE(first.mLeft.load()) << "the close waited for another worker's job";
    first.mReleased.store(true);
    ASSERT_TRUE(Velkaro::Testing::WaitUntil([&] { return !holding.IsBusy(); }));
    EXPECT_EQ(jobs.mRan.load(), 0) << "a job of a closed worker ran";
}

} // namespace
