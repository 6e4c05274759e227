#include <gtest/gtest.h>

#include <malloc.h>

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/HostValueQueue.h"

#include "tests/support/HostParamText.h"

#include "pluginterfaces/base/smartpointer.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Velkaro::WrapperLib::HostValueQueue;
using Velkaro::WrapperLib::ParamValue;
using Velkaro::WrapperLib::VstParam;
using Applied = std::vector<std::pair<std::uint32_t, double>>;

class HostValueQueueTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t kIds = 4;

    void SetUp() override
    {
        for (std::uint32_t id = 0; id < kIds; ++id)
            mParams.push_back(Steinberg::owned(new VstParam(id, false, "P", "", 1, 0.0f, {}, 0, {})));
        mQueue.Resize(kIds);
    }

    void Queue(std::uint32_t id, double value) { mQueue.Queue(*mParams[id], id, value); }

    Applied DrainAll()
    {
        Applied applied;
        mQueue.Drain([&](std::uint32_t id, double value) { applied.emplace_back(id, value); });
        return applied;
    }

    std::vector<Steinberg::IPtr<VstParam>> mParams;
    HostValueQueue mQueue;
};

// Each id is applied once, with the latest value it was given, in the order
// the ids first arrived; the value is published on the parameter at once.
TEST_F(HostValueQueueTest, EachIdIsAppliedOnceWithItsLatestValueInArrivalOrder)
{
    struct Case
    {
        const char* what;
        Applied queued;
        Applied applied;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one", {{2, 0.25}}, {{2, 0.25}}},
        {"two ids", {{3, 0.1}, {1, 0.2}}, {{3, 0.1}, {1, 0.2}}},
        {"an id again", {{3, 0.1}, {1, 0.2}, {3, 0.7}}, {{3, 0.7}, {1, 0.2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& [id, value] : c.queued)
        {
            Queue(id, value);
            EXPECT_DOUBLE_EQ(mParams[id]->GetPublishedNormalized(), value);
        }
        EXPECT_EQ(mQueue.HasPending(), !c.queued.empty());
        EXPECT_EQ(DrainAll(), c.applied);
        EXPECT_FALSE(mQueue.HasPending());
        EXPECT_TRUE(DrainAll().empty());
    }
}

// Applying a value may lead back to a drain and queue more: the inner drain
// applies nothing, and the outer one applies what arrived meanwhile.
TEST_F(HostValueQueueTest, ADrainFromInsideApplyLeavesTheNewValuesToTheOuterOne)
{
    Queue(0, 0.5);
    Applied applied;
    mQueue.Drain(
        [&](std::uint32_t id, double value)
        {
            applied.emplace_back(id, value);
            if (applied.size() == 1)
            {
                Queue(0, 0.75);
                Queue(1, 0.125);
                mQueue.Drain([&](std::uint32_t inner, double)
                             { ADD_FAILURE() << "inner drain applied " << inner; });
            }
        });
    EXPECT_EQ(applied, (Applied{{0, 0.5}, {0, 0.75}, {1, 0.125}}));
    EXPECT_FALSE(mQueue.HasPending());
}

// Dropped values are never applied, and an id dropped (or forgotten by a
// resize) can be queued again.
TEST_F(HostValueQueueTest, DroppedAndResizedAwayValuesAreForgottenAndCanComeAgain)
{
    for (const bool resize : {false, true})
    {
        SCOPED_TRACE(resize ? "resize" : "drop");
        Queue(2, 0.3);
        if (resize)
            mQueue.Resize(kIds);
        else
            mQueue.Drop();
        EXPECT_FALSE(mQueue.HasPending());
        EXPECT_TRUE(DrainAll().empty());
        Queue(2, 0.9);
        EXPECT_EQ(DrainAll(), (Applied{{2, 0.9}}));
    }
}

// The host may set a parameter again, from its own thread, while the
// message thread applies the value it drained just before: the apply's
// stores never publish over the newer value, so the host reads it (and its
// text) right after its call, and it is applied next. A value the apply
// stores in place of the one it was handed (a late copy giving way to the
// newest) still replaces it.
TEST_F(HostValueQueueTest, AnApplyNeverPublishesOverANewerValueTheHostSetMeanwhile)
{
    const std::vector<std::string> items{"-12 st", "-6 st", "0 st", "+3 st", "+12 st"};
    const auto item = [&](int index)
    { return static_cast<double>(index) / static_cast<double>(items.size() - 1); };
    mParams[0] = Steinberg::owned(new VstParam(0, true, "Transpose", "", 1, 0.5f, items, 0, {}));
    VstParam& param = *mParams[0];
    // What the message thread does with a host value on the parameter: the
    // value it already holds is published again; another is stored and set
    // as the host's own, as the controller's set path does.
    const auto applyOnParam = [&](double value)
    {
        if (param.getNormalized() == value)
        {
            param.setNormalized(value);
            return;
        }
        param.setNormalized(value);
        param.SetValue(ParamValue(static_cast<float>(value)), Velkaro::WrapperLib::HostOrigin);
    };
    struct Case
    {
        const char* what;
        int held;
        int queued;
        int stored;
        std::optional<int> newer;
    };
    const Case cases[] = {
        {"another value, a newer one meanwhile", 2, 0, 0, 3},
        {"the value it holds, a newer one meanwhile", 0, 0, 0, 3},
        {"a value stored in place of the one handed, a newer one meanwhile", 2, 1, 4, 3},
        {"another value", 2, 0, 0, std::nullopt},
        {"a value stored in place of the one handed", 2, 1, 4, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        param.setNormalized(item(c.held));
        Queue(0, item(c.queued));
        const int last = c.newer.value_or(c.stored);
        Applied applied;
        mQueue.Drain(
            [&](std::uint32_t id, double value)
            {
                applied.emplace_back(id, value);
                if (applied.size() > 1)
                {
                    applyOnParam(value);
                    return;
                }
                if (c.newer)
                    std::thread([&] { Queue(0, item(*c.newer)); }).join();
                applyOnParam(item(c.stored));
                EXPECT_EQ(param.GetPublishedNormalized(), item(last)) << "read right after the host's call";
                EXPECT_EQ(Velkaro::Testing::HostTextOf(param, param.GetPublishedNormalized()),
                          items[static_cast<std::size_t>(last)]);
            });
        Applied expected{{0, item(c.queued)}};
        if (c.newer)
            expected.emplace_back(0, item(*c.newer));
        EXPECT_EQ(applied, expected);
        EXPECT_EQ(param.GetPublishedNormalized(), item(last));
        EXPECT_EQ(param.getNormalized(), item(last));
    }
}

// The message thread may store a value on a parameter between the host's
// call and its apply (a macro's reload writing back the value the parameter
// holds, or an edit of its own): the host goes on reading what it set, and
// once applied the parameter reads what it stores. Values dropped unapplied
// leave it reading what it holds, and its own stores published again.
TEST_F(HostValueQueueTest, AStoreBeforeTheApplyNeitherHidesTheHostsValueNorOutlivesIt)
{
    struct Case
    {
        const char* what;
        double storedBefore;
        bool dropped;
        double reads;
    };
    const Case cases[] = {
        {"the value it holds stored again", 0.25, false, 0.75},
        {"another value stored", 0.5, false, 0.75},
        {"the value it holds stored again, then dropped", 0.25, true, 0.25},
        {"another value stored, then dropped", 0.5, true, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VstParam& param = *mParams[1];
        param.setNormalized(0.25);
        std::thread([&] { Queue(1, 0.75); }).join();
        param.setNormalized(c.storedBefore);
        EXPECT_EQ(param.GetPublishedNormalized(), 0.75) << "read right after the host's call";
        if (c.dropped)
            mQueue.Drop();
        else
            mQueue.Drain([&](std::uint32_t, double value) { param.setNormalized(value); });
        EXPECT_EQ(param.getNormalized(), c.reads);
        EXPECT_EQ(param.GetPublishedNormalized(), c.reads);
        param.setNormalized(0.125);
        EXPECT_EQ(param.GetPublishedNormalized(), 0.125) << "a later store of its own";
    }
}

// An apply that throws (the caller logs it) loses its own value only: the
// ids after it are applied by the next drain, later values still come, and
// every parameter publishes its own stores again.
TEST_F(HostValueQueueTest, AnApplyThatThrowsLeavesTheRestToTheNextDrain)
{
    const auto applyOnParam = [&](std::uint32_t id, double value) { mParams[id]->setNormalized(value); };
    Queue(0, 0.25);
    Queue(1, 0.5);
    Queue(2, 0.75);
    Applied applied;
    EXPECT_THROW(mQueue.Drain(
                     [&](std::uint32_t id, double value)
                     {
                         if (id == 1)
                             throw std::runtime_error("no such parameter");
                         applied.emplace_back(id, value);
                         applyOnParam(id, value);
                     }),
                 std::runtime_error);
    EXPECT_EQ(applied, (Applied{{0, 0.25}}));
    EXPECT_TRUE(mQueue.HasPending());
    Queue(3, 0.125);
    EXPECT_EQ(DrainAll(), (Applied{{2, 0.75}, {3, 0.125}}));
    Queue(1, 0.375);
    mQueue.Drain(applyOnParam);
    EXPECT_EQ(mParams[1]->GetPublishedNormalized(), 0.375);
    for (std::uint32_t id = 0; id < kIds; ++id)
    {
        mParams[id]->setNormalized(0.0625);
        EXPECT_EQ(mParams[id]->GetPublishedNormalized(), 0.0625) << "a later store on parameter " << id;
    }
}

// A host setting one parameter over and over from its own thread while the
// message thread drains: once the host is done and the last value applied,
// the parameter holds it and reads it, and its own stores are published.
TEST_F(HostValueQueueTest, ValuesQueuedWhileTheQueueDrainsEndReadingWhatTheParameterHolds)
{
    constexpr int kValues = 20000;
    VstParam& param = *mParams[0];
    std::atomic<bool> done{false};
    std::thread host(
        [&]
        {
            for (int k = 1; k <= kValues; ++k)
                Queue(0, static_cast<double>(k) / kValues);
            done.store(true, std::memory_order_release);
        });
    const auto applyOnParam = [&](std::uint32_t, double value) { param.setNormalized(value); };
    while (!done.load(std::memory_order_acquire))
        mQueue.Drain(applyOnParam);
    host.join();
    mQueue.Drain(applyOnParam);
    EXPECT_EQ(param.getNormalized(), 1.0);
    EXPECT_EQ(param.GetPublishedNormalized(), 1.0);
    param.setNormalized(0.5);
    EXPECT_EQ(param.GetPublishedNormalized(), 0.5) << "a later store of its own";
}

} // namespace

namespace
{

// The values queued before a mark go (a program change came after them);
// those queued after it, an id queued again after it included, wait for the
// next drain, in their order.
TEST_F(HostValueQueueTest, ADrainUpToAMarkLeavesTheLaterValuesQueued)
{
    Queue(0, 0.1);
    Queue(1, 0.2);
    const std::uint64_t mark = mQueue.Stamp();
    Queue(2, 0.3);
    Queue(0, 0.4);
    Applied before;
    mQueue.DrainUpTo(mark, [&](std::uint32_t id, double value) { before.emplace_back(id, value); });
    EXPECT_EQ(before, (Applied{{1, 0.2}}));
    EXPECT_TRUE(mQueue.HasPending());
    EXPECT_EQ(DrainAll(), (Applied{{0, 0.4}, {2, 0.3}}));
    EXPECT_FALSE(mQueue.HasPending());
    // A mark taken before anything was queued lets nothing go.
    const std::uint64_t none = mQueue.Stamp();
    Queue(3, 0.5);
    Applied early;
    mQueue.DrainUpTo(none, [&](std::uint32_t id, double value) { early.emplace_back(id, value); });
    EXPECT_TRUE(early.empty());
    EXPECT_EQ(DrainAll(), (Applied{{3, 0.5}}));
}

// Room for every parameter of an instrument is not written up front: the
// latest-value records of ids never queued take no heap, and ids queued far
// apart in that room are applied as any others.
TEST(HostValueQueueRoom, RoomForEveryIdTakesNoHeapUntilUsed)
{
    constexpr std::uint32_t kInstrumentIds = 15000;
    HostValueQueue queue;
    const auto heap = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    const std::size_t before = heap();
    queue.Resize(kInstrumentIds);
    const std::size_t held = heap() - before;
    // The two id lists keep room for every id (4 bytes each), nothing more.
    EXPECT_LE(held, 2u * 4u * kInstrumentIds + 4096u) << "heap bytes for " << kInstrumentIds << " ids";
    std::vector<Steinberg::IPtr<VstParam>> params;
    Applied applied;
    for (const std::uint32_t id : {0u, 7000u, kInstrumentIds - 1})
    {
        params.push_back(Steinberg::owned(new VstParam(id, false, "P", "", 1, 0.0f, {}, 0, {})));
        queue.Queue(*params.back(), id, 0.25);
    }
    queue.Drain([&](std::uint32_t id, double value) { applied.emplace_back(id, value); });
    EXPECT_EQ(applied, (Applied{{0, 0.25}, {7000, 0.25}, {kInstrumentIds - 1, 0.25}}));
}

} // namespace
