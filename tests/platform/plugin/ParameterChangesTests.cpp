// The host-side change lists: points in offset order, their bounds, and the
// resident memory a list sized for every parameter of a large plug-in holds.
#include "platform/vst3/src/ParameterChanges.h"
#include "tests/support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Steinberg;

namespace
{

std::vector<std::pair<int32, double>> PointsOf(Vst::IParamValueQueue& queue)
{
    std::vector<std::pair<int32, double>> points;
    for (int32 i = 0; i < queue.getPointCount(); ++i)
    {
        int32 offset = -1;
        Vst::ParamValue value = -1.0;
        EXPECT_EQ(queue.getPoint(i, offset, value), kResultOk);
        points.emplace_back(offset, value);
    }
    return points;
}

} // namespace

TEST(ParameterChanges, KeepsEachQueuesPointsInOffsetOrderWithinItsCapacity)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32, double>> added;
        std::vector<std::pair<int32, double>> expected;
    };
    const Case cases[] = {
        {"in order", {{0, 0.1}, {10, 0.2}, {20, 0.3}}, {{0, 0.1}, {10, 0.2}, {20, 0.3}}},
        {"out of order", {{20, 0.3}, {0, 0.1}, {10, 0.2}}, {{0, 0.1}, {10, 0.2}, {20, 0.3}}},
        {"an offset again replaces its value", {{5, 0.1}, {5, 0.7}}, {{5, 0.7}}},
        // Capacity 4: the fifth point is refused, the four kept.
        {"full", {{0, 0.1}, {1, 0.2}, {2, 0.3}, {3, 0.4}, {4, 0.5}}, {{0, 0.1}, {1, 0.2}, {2, 0.3}, {3, 0.4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Velkaro::Vst3::ParameterChanges changes(3, 4);
        int32 index = -1;
        // A neighbour on each side, so that a queue writing into another's
        // points shows.
        changes.addParameterData(1, index)->addPoint(7, 0.9, index);
        Vst::IParamValueQueue* queue = changes.addParameterData(2, index);
        ASSERT_NE(queue, nullptr);
        changes.addParameterData(3, index)->addPoint(8, 0.8, index);
        for (const auto& [offset, value] : c.added)
            queue->addPoint(offset, value, index);
        EXPECT_EQ(PointsOf(*queue), c.expected);
        EXPECT_EQ(PointsOf(*changes.getParameterData(0)), (std::vector<std::pair<int32, double>>{{7, 0.9}}));
        EXPECT_EQ(PointsOf(*changes.getParameterData(2)), (std::vector<std::pair<int32, double>>{{8, 0.8}}));
    }
}

TEST(ParameterChanges, AnIdAgainFindsItsQueueAndAFullListRefusesANewOne)
{
    Velkaro::Vst3::ParameterChanges changes(2, 1);
    int32 index = -1;
    Vst::IParamValueQueue* first = changes.addParameterData(40, index);
    EXPECT_EQ(index, 0);
    EXPECT_NE(changes.addParameterData(41, index), nullptr);
    EXPECT_EQ(changes.addParameterData(40, index), first);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes.addParameterData(42, index), nullptr);
    EXPECT_EQ(changes.getParameterCount(), 2);
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_EQ(changes.addParameterData(42, index)->getPointCount(), 0);
}

// A host's list with room for 64 points of each of 16384 parameters is
// 16 MB of points; made, and filled with a point of every parameter, it
// must keep resident little more than its queues and that one row.
TEST(ParameterChanges, AListForEveryParameterKeepsResidentOnlyWhatItsBlocksFill)
{
    constexpr int kParameters = 16384;
    constexpr long kMegabyte = 1024L * 1024L;
    const long before = Velkaro::Testing::ResidentBytes();
    ASSERT_GE(before, 0);
    Velkaro::Vst3::ParameterChanges changes(kParameters, 64);
    int32 index = -1;
    for (int id = 0; id < kParameters; ++id)
        changes.addParameterData(static_cast<Vst::ParamID>(id), index)->addPoint(0, 0.5, index);
    const long added = Velkaro::Testing::ResidentBytes() - before;
    EXPECT_LT(added, 4 * kMegabyte) << "resident memory added: " << added / kMegabyte << " MB";
    EXPECT_EQ(changes.getParameterCount(), kParameters);
}
