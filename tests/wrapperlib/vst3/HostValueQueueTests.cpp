#include <gtest/gtest.h>

#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/HostValueQueue.h"

#include "pluginterfaces/base/smartpointer.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace
{

using Velkaro::WrapperLib::HostValueQueue;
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

} // namespace
