#include "wrapperlib/src/velkaroprocessor/MissedHostValues.h"

#include "tests/support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Velkaro::WrapperLib
{
namespace
{

using Steinberg::Vst::ParamID;
// The host's value type, under a name of its own: the plug-in has a
// ParamValue too.
using HostValue = Steinberg::Vst::ParamValue;

struct Kept
{
    ParamID id;
    HostValue value;
};

// What the holder gives back: every queue read while all of them are held,
// so that no two share one point.
std::vector<Kept> ReadAll(MissedHostValues& values)
{
    std::vector<Steinberg::Vst::IParamValueQueue*> queues;
    for (Steinberg::int32 i = 0; i < values.getParameterCount(); ++i)
        queues.push_back(values.getParameterData(i));
    std::vector<Kept> read;
    for (Steinberg::Vst::IParamValueQueue* queue : queues)
    {
        Steinberg::int32 offset = -1;
        HostValue value = -1.0;
        EXPECT_EQ(queue->getPointCount(), 1);
        EXPECT_EQ(queue->getPoint(0, offset, value), Steinberg::kResultOk);
        EXPECT_EQ(offset, 0);
        read.push_back({queue->getParameterId(), value});
    }
    return read;
}

// The values kept come back in the order they came; past the capacity only
// a parameter kept before takes a newer value; a clear and a second round
// read the second round's values from the points the first one made.
TEST(MissedHostValues, GivesBackTheKeptValuesInOrderWithinItsCapacity)
{
    constexpr std::size_t kCapacity = MissedHostValues::kCapacity;
    std::vector<Kept> full;
    for (std::size_t i = 0; i < kCapacity; ++i)
        full.push_back({static_cast<ParamID>(1000 + i), static_cast<HostValue>(i) / kCapacity});
    std::vector<Kept> fullThenMore = full;
    fullThenMore.push_back({999999, 0.5}); // a new parameter: not kept
    fullThenMore.push_back({1007, 0.875}); // kept before: takes the value
    std::vector<Kept> fullThenMoreRead = full;
    fullThenMoreRead[7].value = 0.875;
    const struct
    {
        const char* name;
        std::vector<Kept> first;
        std::vector<Kept> second; // after a clear; none: no clear
        std::vector<Kept> expected;
    } cases[] = {
        {"nothing kept", {}, {}, {}},
        {"a few, one parameter twice",
         {{3, 0.25}, {9, 1.0}, {3, 0.75}},
         {},
         {{3, 0.25}, {9, 1.0}, {3, 0.75}}},
        {"full, then a new and a kept parameter", fullThenMore, {}, fullThenMoreRead},
        {"cleared and kept again", {{1, 0.1}, {2, 0.2}, {3, 0.3}}, {{5, 0.5}}, {{5, 0.5}}},
        {"cleared after being full", full, {{8, 0.8}, {9, 0.9}}, {{8, 0.8}, {9, 0.9}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto values = std::make_unique<MissedHostValues>();
        EXPECT_TRUE(values->IsEmpty());
        for (const Kept& kept : c.first)
            values->Add(kept.id, kept.value);
        if (!c.second.empty())
        {
            values->Clear();
            EXPECT_TRUE(values->IsEmpty());
            for (const Kept& kept : c.second)
                values->Add(kept.id, kept.value);
        }
        const std::vector<Kept> read = ReadAll(*values);
        ASSERT_EQ(read.size(), c.expected.size());
        for (std::size_t i = 0; i < read.size(); ++i)
        {
            ASSERT_EQ(read[i].id, c.expected[i].id) << "queue " << i;
            ASSERT_EQ(read[i].value, c.expected[i].value) << "queue " << i;
        }
        EXPECT_EQ(values->getParameterData(-1), nullptr);
        EXPECT_EQ(values->getParameterData(static_cast<Steinberg::int32>(read.size())), nullptr);
    }
}

// Every slot holds one, and most never sit a block out: one that has kept a
// value or none must cost no resident memory for the rest of its capacity.
TEST(MissedHostValues, OneThatHasKeptAFewValuesHoldsOnlyTheirPages)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep their own pages";
#else
    constexpr int kCount = 32;
    constexpr long kPointsBytes = 48 * 1024; // about what one's capacity takes
    std::vector<std::unique_ptr<MissedHostValues>> held;
    const long before = Velkaro::Testing::ResidentBytes();
    ASSERT_GT(before, 0);
    for (int i = 0; i < kCount; ++i)
    {
        held.push_back(std::make_unique<MissedHostValues>());
        held.back()->Add(static_cast<ParamID>(i), 0.5);
    }
    const long grown = Velkaro::Testing::ResidentBytes() - before;
    EXPECT_LT(grown, kCount * kPointsBytes / 4) << grown / 1024 << " KiB resident for " << kCount;
#endif
}

} // namespace
} // namespace Velkaro::WrapperLib
