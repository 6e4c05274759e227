// ctest-labels: tsan
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "dsplib/framework/Command.h"
#include "dsplib/framework/CommandQueue.h"
#include "dsplib/framework/ResourceManager.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/WaitUntil.h"

namespace
{

using Velkaro::engine::Command;
using Velkaro::engine::CommandQueue;
using Velkaro::engine::ResourceManager;

// Target object for the queued commands. The order of seen is the order of execution, and held
// keeps a shared argument alive after its command is gone. It has no lock, so commands on one
// recorder must run on one thread at a time.
struct Recorder
{
    std::vector<int> seen;
    void Note(int value) { seen.push_back(value); }
    void Hold(int value, std::shared_ptr<int> data)
    {
        seen.push_back(value);
        held = data;
    }
    virtual void Virtual(int value) { seen.push_back(value); }
    virtual ~Recorder() = default;
    std::shared_ptr<int> held;
};

// Stores the negated value, so a test can tell from the sign which override ran.
struct Overriding : Recorder
{
    void Virtual(int value) override { seen.push_back(-value); }
};

using NoteCommand = Command<Recorder, int>;
using HoldCommand = Command<Recorder, int, std::shared_ptr<int>>;

// Fills the queue to its capacity of ten, checks that an eleventh push is refused, then frees one
// slot and pushes again. The value 10 shows up once in the result, so the refused push left
// nothing behind.
TEST(CommandQueue, HoldsTenCommandsAndRunsThemOldestFirst)
{
    CommandQueue<64, 10> queue;
    Recorder recorder;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(queue.Push(NoteCommand(&recorder, &Recorder::Note, i)));
    EXPECT_FALSE(queue.Push(NoteCommand(&recorder, &Recorder::Note, 10)));
    EXPECT_EQ(queue.Size(), 10u);
    // Runs command 0 and frees its slot; the ten that ExecuteAll counts below are therefore 1 to
    // 10.
    EXPECT_TRUE(queue.RunOne());
    EXPECT_TRUE(queue.Push(NoteCommand(&recorder, &Recorder::Note, 10)));
    EXPECT_EQ(queue.ExecuteAll(), 10u);
    EXPECT_EQ(recorder.seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(queue.IsEmpty());
}

// A capacity of one makes the second push fail. The test relies on a refused push not moving from
// its argument, so that a caller can retry with the same command object.
TEST(CommandQueue, FailedPushLeavesTheCommandToTheCaller)
{
    CommandQueue<64, 1> queue;
    Recorder recorder;
    auto data = std::make_shared<int>(5);
    ASSERT_TRUE(queue.Push(NoteCommand(&recorder, &Recorder::Note, 1)));
    HoldCommand retry(&recorder, &Recorder::Hold, 2, data);
    EXPECT_FALSE(queue.Push(std::move(retry)));
    EXPECT_EQ(data.use_count(), 2); // still in the caller's command
    queue.ExecuteAll();
    // Uses retry again after an earlier std::move, which works because the refused push left its
    // contents in place.
    EXPECT_TRUE(queue.Push(std::move(retry)));
    queue.ExecuteAll();
    EXPECT_EQ(recorder.held, data);
}

// Follows the reference count through a command's life: two while it waits (the local and the
// queued copy), still two after it ran because the recorder took one, and one when the recorder
// lets go.
TEST(CommandQueue, SharedArgumentIsReleasedWhenTheCommandIsDestroyed)
{
    CommandQueue<64, 10> queue;
    Recorder recorder;
    auto data = std::make_shared<int>(1);
    ASSERT_TRUE(queue.Push(HoldCommand(&recorder, &Recorder::Hold, 7, data)));
    EXPECT_EQ(data.use_count(), 2);
    queue.ExecuteAll();
    EXPECT_EQ(data.use_count(), 2); // the recorder keeps its copy, the command's is gone
    recorder.held.reset();
    EXPECT_EQ(data.use_count(), 1);
}

TEST(CommandQueue, ClearDestroysWaitingCommandsWithoutRunningThem)
{
    Recorder recorder;
    auto data = std::make_shared<int>(1);
    {
        CommandQueue<64, 10> queue;
        ASSERT_TRUE(queue.Push(HoldCommand(&recorder, &Recorder::Hold, 1, data)));
        ASSERT_TRUE(queue.Push(HoldCommand(&recorder, &Recorder::Hold, 2, data)));
        // The local reference plus one in each of the two waiting commands.
        EXPECT_EQ(data.use_count(), 3);
    } // destruction clears
    EXPECT_EQ(data.use_count(), 1);
    EXPECT_TRUE(recorder.seen.empty());
}

// The command is built with a pointer to the base class's member function. Calling a virtual
// function through such a pointer still picks the override, so 3 arrives as -3.
TEST(CommandQueue, VirtualTargetDispatchesAtTheCall)
{
    CommandQueue<64, 10> queue;
    Overriding target;
    ASSERT_TRUE(queue.Push(NoteCommand(&target, &Recorder::Virtual, 3)));
    queue.ExecuteAll();
    EXPECT_EQ(target.seen, (std::vector<int>{-3}));
}

// Pushes 20000 numbered commands through ten slots, so both the full and the empty state are
// likely to come up often. The loops yield rather than block, as a push reports a full queue and
// ExecuteAll returns 0 for an empty one.
TEST(CommandQueue, OneProducerOneConsumerKeepOrderWithoutLoss)
{
    CommandQueue<64, 10> queue;
    Recorder recorder;
    constexpr int kCount = 20000;
    std::thread producer(
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                while (!queue.Push(NoteCommand(&recorder, &Recorder::Note, i)))
                    std::this_thread::yield();
        });
    // Commands run inside ExecuteAll on this thread, so the producer does not touch seen and its
    // size can be read here without a lock.
    while (recorder.seen.size() < static_cast<std::size_t>(kCount))
        if (queue.ExecuteAll() == 0)
            std::this_thread::yield();
    producer.join();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(recorder.seen[static_cast<std::size_t>(i)], i);
}

// A command target that blocks its thread until open is set. entered tells the test that the
// command has started, and runs counts the calls that got past the gate.
struct Gate
{
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    std::atomic<int> runs{0};
    void Wait(int)
    {
        entered = true;
        while (!open)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++runs;
    }
};

// The list keeps a reference of its own to each record. A record whose other owners are gone is
// dropped by the worker, while one that is still used elsewhere stays listed.
TEST(ResourceManager, WorkerFreesRecordsOnlyTheListHolds)
{
    ResourceManager<64, 10> resources;
    auto kept = std::make_shared<int>(1);
    auto dropped = std::make_shared<int>(2);
    // A weak pointer sees the record's end without keeping it alive, which a second shared pointer
    // would do.
    std::weak_ptr<int> watch = dropped;
    resources.AddResource(kept);
    resources.AddResource(dropped);
    dropped.reset();
    EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return watch.expired(); }));
    EXPECT_EQ(resources.GetResourceCount(), 1u);
    // One reference is the local's and the other the list's.
    EXPECT_EQ(kept.use_count(), 2);
}

// The first command blocks the worker at the gate, so the second is still queued when Stop is
// called. Afterwards the first must have completed, and the second must have been destroyed
// without running, which releases its hold on data.
TEST(ResourceManager, StopFinishesTheRunningCommandAndDropsTheQueuedOnes)
{
    Gate gate;
    Recorder recorder;
    auto data = std::make_shared<int>(0);
    {
        ResourceManager<64, 10> resources;
        ASSERT_TRUE(resources.PushToWorker(Command<Gate, int>(&gate, &Gate::Wait, 0)));
        ASSERT_TRUE(resources.PushToWorker(HoldCommand(&recorder, &Recorder::Hold, 1, data)));
        // Stop drops queued commands, so the gate's command has to be running before Stop is
        // called, or it could be dropped as well and runs would stay 0.
        while (!gate.entered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The gate is opened from a second thread because this one may be held in Stop until the
        // running command returns.
        std::thread opener(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                gate.open = true;
            });
        resources.Stop();
        opener.join();
    }
    EXPECT_EQ(gate.runs, 1);
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(data.use_count(), 1);
}

struct Thrower
{
    void Fail(int) { throw std::runtime_error("boom"); }
};

// The throwing command is queued first. The gate is already open, so the second command returns at
// once, and its run shows that the worker went on after the exception.
TEST(ResourceManager, ThrowingCommandDoesNotEndTheWorker)
{
    Thrower thrower;
    Gate gate;
    gate.open = true;
    ResourceManager<64, 10> resources;
    ASSERT_TRUE(resources.PushToWorker(Command<Thrower, int>(&thrower, &Thrower::Fail, 0)));
    ASSERT_TRUE(resources.PushToWorker(Command<Gate, int>(&gate, &Gate::Wait, 0)));
    EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return gate.runs != 0; }));
    EXPECT_EQ(gate.runs, 1);
}

using Velkaro::Testing::ProcessThreads;

// The loaders of a process (24 in each instance) share a few workers
// rather than starting a thread each; the workers go with the last loader.
TEST(ResourceManager, ManyManagersShareAFewWorkerThreads)
{
    constexpr int kManagers = 48;
    const int before = ProcessThreads();
    ASSERT_GT(before, 0);
    {
        // The inner scope ends the managers before the thread count is checked again.
        std::vector<std::unique_ptr<ResourceManager<64, 10>>> managers;
        for (int i = 0; i < kManagers; ++i)
            managers.push_back(std::make_unique<ResourceManager<64, 10>>());
        EXPECT_LE(ProcessThreads() - before, 4) << "threads started for " << kManagers << " managers";
    }
    EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return ProcessThreads() == before; }))
        << "the workers outlive the last manager";
}

// Managers that share the workers still run each one's commands in the
// order they were queued, never two of one manager at once, whatever their
// neighbours queue between them.
TEST(ResourceManager, EachManagersCommandsRunInOrderBesideTheOthers)
{
    constexpr int kManagers = 12;
    constexpr int kRounds = 30;
    constexpr int kPerRound = 5;
    // Counts how many commands are inside Note at once. seen is a plain vector, so its contents
    // are reliable as long as commands on the same object do not overlap.
    struct Checked
    {
        std::vector<int> seen;
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        void Note(int value)
        {
            // fetch_add returns the count before the add, so anything but 0 means another command
            // has not left yet.
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            seen.push_back(value);
            // Yielding while still counted as inside widens the window in which an overlap would
            // show.
            std::this_thread::yield();
            inside.fetch_sub(1);
        }
    };
    std::vector<std::unique_ptr<ResourceManager<64, 10>>> managers;
    std::vector<std::unique_ptr<Checked>> checked;
    std::vector<std::atomic<int>> done(kManagers);
    for (int m = 0; m < kManagers; ++m)
    {
        managers.push_back(std::make_unique<ResourceManager<64, 10>>());
        checked.push_back(std::make_unique<Checked>());
    }
    for (int round = 0; round < kRounds; ++round)
        for (int m = 0; m < kManagers; ++m)
            for (int k = 0; k < kPerRound; ++k)
            {
                // Numbers run on across rounds: round 2 with k = 3 gives 13. A manager's commands
                // therefore carry 0 to 149, and each value must equal its index in seen.
                const int value = round * kPerRound + k;
                while (!managers[static_cast<size_t>(m)]->PushToWorker(
                    Command<Checked, int>(checked[static_cast<size_t>(m)].get(), &Checked::Note, value)))
                    std::this_thread::yield();
            }
    for (int m = 0; m < kManagers; ++m)
    {
        Checked& c = *checked[static_cast<size_t>(m)];
        // An empty queue is not enough, since a command already taken off it may still be running;
        // hence the check of inside as well. The queue has to drain before Stop, which would drop
        // what is still waiting.
        ASSERT_TRUE(Velkaro::Testing::WaitUntil(
            [&] { return managers[static_cast<size_t>(m)]->GetWorkerQueueSize() == 0 && c.inside == 0; }));
        managers[static_cast<size_t>(m)]->Stop();
        ASSERT_EQ(c.seen.size(), static_cast<size_t>(kRounds * kPerRound)) << "manager " << m;
        for (size_t i = 0; i < c.seen.size(); ++i)
            ASSERT_EQ(c.seen[i], static_cast<int>(i)) << "manager " << m;
        EXPECT_FALSE(c.overlapped) << "manager " << m << " ran two commands at once";
    }
}

// A record the audio thread lets go of, by a hand-over that replaces it,
// is freed on a worker once the list alone holds it: the release wakes the
// worker, with nothing else queued.
TEST(ResourceManager, AReleaseOnTheAudioThreadFreesTheRecord)
{
    struct Holder
    {
        std::shared_ptr<int> held;
        void Take(std::shared_ptr<int> data) { held = std::move(data); }
    };
    ResourceManager<64, 10> resources;
    Holder holder;
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> watch = first;
    resources.AddResource(first);
    ASSERT_TRUE(resources.PushToAudio(Command<Holder, std::shared_ptr<int>>(&holder, &Holder::Take, first)));
    first.reset();
    // Runs the hand-over on this thread, which plays the audio thread's part. From here the first
    // record is held by the holder and the list.
    EXPECT_EQ(resources.ProcessAudioCommands(), 1u);
    auto second = std::make_shared<int>(2);
    resources.AddResource(second);
    ASSERT_TRUE(resources.PushToAudio(Command<Holder, std::shared_ptr<int>>(&holder, &Holder::Take, second)));
    second.reset();
    // Take overwrites the holder's pointer, leaving the list as the first record's last owner. No
    // worker command is pushed, so nothing but this release can prompt the freeing.
    EXPECT_EQ(resources.ProcessAudioCommands(), 1u);
    EXPECT_TRUE(Velkaro::Testing::WaitUntil([&] { return watch.expired(); }));
    EXPECT_EQ(*holder.held, 2);
    EXPECT_EQ(resources.GetResourceCount(), 1u);
}

} // namespace
