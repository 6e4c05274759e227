#include <gtest/gtest.h>

#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/ShownValueReports.h"

#include "tests/wrapperlib/velkaroprocessor/HostingFixtures.h"

#include "pluginterfaces/base/smartpointer.h"

#include <malloc.h>

#include <cstdint>
#include <map>
#include <vector>

namespace
{

using Velkaro::WrapperLib::ShownValueReports;
using Velkaro::WrapperLib::VstParam;
using Velkaro::WrapperLib::Testing::HostParameterChanges;

// An instrument's worth of host parameters, every seventh id without one.
class ShownValueReportsTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t kIds = 15000;

    void SetUp() override
    {
        for (std::uint32_t id = 0; id < kIds; ++id)
        {
            if (id % 7 == 3)
            {
                mById.push_back(nullptr);
                continue;
            }
            mOwned.push_back(Steinberg::owned(new VstParam(id, false, "P", "", 1, 0.0f, {}, 0, {})));
            mOwned.back()->PublishHostValue(static_cast<double>(id % 1000) / 1000.0);
            mById.push_back(mOwned.back().get());
        }
        mReports.Size();
    }

    // What one block reports: each id's points.
    std::map<std::uint32_t, std::vector<std::pair<Steinberg::int32, double>>> Block()
    {
        HostParameterChanges out;
        mReports.ReportTo(&out);
        std::map<std::uint32_t, std::vector<std::pair<Steinberg::int32, double>>> reported;
        for (const auto& queue : out.mQueues)
        {
            auto& points = reported[queue.mId];
            points.insert(points.end(), queue.mPoints.begin(), queue.mPoints.end());
        }
        return reported;
    }

    std::vector<Steinberg::IPtr<VstParam>> mOwned;
    std::vector<VstParam*> mById;
    ShownValueReports mReports{mById};
};

// Every parameter moved in one go (a program's read-backs) waits once
// however often it moved, and the next block reports each at its first frame
// with the value it publishes then; ids without a parameter never reach the
// host, and nothing is reported twice.
TEST_F(ShownValueReportsTest, EveryParameterNotedAtOnceIsReportedOnceInTheNextBlock)
{
    for (int round = 0; round < 3; ++round)
        for (std::uint32_t id = 0; id < kIds + 5; ++id)
            mReports.Note(id);
    mById[11]->PublishHostValue(0.875);
    const auto reported = Block();
    ASSERT_EQ(reported.size(), mOwned.size());
    for (const auto& [id, points] : reported)
    {
        ASSERT_LT(id, kIds);
        ASSERT_NE(mById[id], nullptr) << id;
        ASSERT_EQ(points.size(), 1u) << id;
        EXPECT_EQ(points[0].first, 0);
        EXPECT_DOUBLE_EQ(points[0].second, mById[id]->GetPublishedNormalized()) << id;
    }
    EXPECT_DOUBLE_EQ(reported.at(11)[0].second, 0.875);
    EXPECT_TRUE(Block().empty());
}

// A block without an output list leaves the noted ids waiting; one noted
// after its block is reported by the next, one noted again waits again.
TEST_F(ShownValueReportsTest, NotedIdsWaitForABlockWithAListAndComeAgainWhenNotedAgain)
{
    mReports.Note(5);
    mReports.Note(9000);
    mReports.ReportTo(nullptr);
    auto reported = Block();
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported.count(5), 1u);
    EXPECT_EQ(reported.count(9000), 1u);
    mReports.Note(5);
    reported = Block();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.count(5), 1u);
    EXPECT_TRUE(Block().empty());
}

// The room every parameter may wait in is a mark per parameter, not a
// queue node (a cache line) each: fifteen thousand parameters keep it well
// under 64 KB.
TEST(ShownValueReportsRoom, RoomForEveryParameterIsSmall)
{
    std::vector<VstParam*> byId(15000, nullptr);
    ShownValueReports reports(byId);
    const std::size_t before = mallinfo2().uordblks;
    reports.Size();
    const std::size_t held = mallinfo2().uordblks - before;
    EXPECT_LT(held, 64u * 1024u) << "bytes held for 15000 parameters: " << held;
}

} // namespace
