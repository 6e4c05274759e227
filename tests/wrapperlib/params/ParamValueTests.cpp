/*
 * Pins the contract of a value that holds either a float or a run of bytes. Each test builds its
 * own values, writes through the constructors or the setters, and reads back kind, size and
 * contents. The byte tests lean on SeededBytes for predictable contents, with lengths on both
 * sides of the 16-byte inline limit so that both storage forms are exercised.
 */
#include <gtest/gtest.h>

#include "wrapperlib/interfaces/ParamValue.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{

using Velkaro::WrapperLib::ParamValue;

// Byte i is seed + i, cut to eight bits, so a shifted or truncated copy shows up in a comparison.
std::vector<unsigned char> SeededBytes(std::size_t count, unsigned char seed)
{
    std::vector<unsigned char> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i);
    return bytes;
}

TEST(ParamValue, NewValueIsTheFloatZero)
{
    ParamValue value;
    EXPECT_TRUE(value.IsFloat());
    EXPECT_EQ(value.GetSize(), 4u);
    EXPECT_EQ(value.GetFloat(), 0.0f);
}

// Sizes walked in order on one value: inline up to 16 bytes, a heap block of
// exactly the length, reused only while its capacity is at most twice the
// new length.
TEST(ParamValue, HeapBlockIsReusedOnlyWithinTwiceTheLength)
{
    struct Step
    {
        std::size_t length;
        bool onHeap;
        std::size_t capacity;
    };
    const Step steps[] = {
        {16, false, 0}, {17, true, 17}, {20, true, 20}, {12, false, 0},
        {40, true, 40}, {30, true, 40}, {19, true, 19}, {0, false, 0},
    };
    // One value lives through the whole walk, because each expected capacity depends on the block
    // left by the step before. At 30 the 40-byte block stays, as 40 is at most 60; at 19 it is
    // replaced, as 40 exceeds 38. Going inline at 12 drops the block, so its capacity reads 0.
    ParamValue value;
    for (const Step& step : steps)
    {
        // Seeding with the length gives each step different contents, so bytes left over from the
        // previous step cannot pass the comparison.
        const auto bytes = SeededBytes(step.length, static_cast<unsigned char>(step.length));
        EXPECT_EQ(value.SetData(bytes.data(), bytes.size()), step.onHeap) << step.length;
        EXPECT_EQ(value.GetKind(), step.onHeap ? ParamValue::kHeapData : ParamValue::kInlineData)
            << step.length;
        EXPECT_EQ(value.GetHeapCapacity(), step.capacity) << step.length;
        ASSERT_EQ(value.GetSize(), step.length);
        // An empty value may hand out no buffer at all: only compare bytes that exist.
        if (step.length > 0)
            EXPECT_EQ(std::memcmp(value.GetData(), bytes.data(), step.length), 0) << step.length;
    }
}

TEST(ParamValue, MissingSourceGivesZeroBytes)
{
    // Length 5 is stored inline and 33 on the heap; both have to be cleared when no source is
    // given.
    for (std::size_t length : {std::size_t{5}, std::size_t{33}})
    {
        ParamValue value;
        value.SetData(nullptr, length);
        const auto* bytes = static_cast<const unsigned char*>(value.GetData());
        for (std::size_t i = 0; i < length; ++i)
            EXPECT_EQ(bytes[i], 0) << length;
    }
}

TEST(ParamValue, CopiesAreIndependentAndMovesLeaveTheFloatZero)
{
    const auto bytes = SeededBytes(24, 3);
    ParamValue original(bytes.data(), bytes.size());
    ParamValue copy(original);
    // Overwriting the source shows that the copy owns its 24 bytes and does not share the heap
    // block.
    original.SetFloat(0.25f);
    ASSERT_TRUE(copy.IsData());
    EXPECT_EQ(std::memcmp(copy.GetData(), bytes.data(), bytes.size()), 0);

    ParamValue moved(std::move(copy));
    // Reading the moved-from value is intended: it has to be a usable float 0, not merely
    // destructible.
    EXPECT_TRUE(copy.IsFloat());
    EXPECT_EQ(copy.GetFloat(), 0.0f);
    EXPECT_EQ(moved.GetSize(), 24u);

    // Assigning a value to itself through its own bytes keeps the bytes.
    moved.SetData(moved.GetData(), moved.GetSize());
    EXPECT_EQ(std::memcmp(moved.GetData(), bytes.data(), bytes.size()), 0);
}

TEST(ParamValue, DataReadAsFloatYieldsZero)
{
    // Four bytes are exactly a float's size, and 1, 2, 3, 4 are not a zero bit pattern, so a
    // result of 0 proves that the kind is checked and the bytes are not reinterpreted.
    const auto bytes = SeededBytes(4, 1);
    ParamValue value(bytes.data(), bytes.size());
    EXPECT_EQ(value.GetFloat(), 0.0f);
}

TEST(ParamValue, CopyToWritesAtMostTheCapacity)
{
    const auto bytes = SeededBytes(10, 7);
    ParamValue value(bytes.data(), bytes.size());
    unsigned char buffer[6] = {};
    EXPECT_EQ(value.CopyTo(buffer, sizeof buffer), 6u);
    EXPECT_EQ(std::memcmp(buffer, bytes.data(), 6), 0);

    ParamValue number(0.75f);
    float out = 0.0f;
    EXPECT_EQ(number.CopyTo(&out, sizeof out), 4u);
    EXPECT_EQ(out, 0.75f);
    // Data is cut to fit, but a float is copied whole or not at all: two bytes of room give 0, not
    // 2.
    EXPECT_EQ(number.CopyTo(buffer, 2), 0u);
}

TEST(ParamValue, Equality)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto a = SeededBytes(5, 1);
    const auto b = SeededBytes(5, 2);
    struct Case
    {
        ParamValue left;
        ParamValue right;
        bool equal;
    };
    // Floats compare as numbers, so 0 equals -0 and NaN differs from itself, while data compares
    // by length and contents. The last row has the same four zero bytes on both sides and still
    // differs, because the kinds differ.
    const Case cases[] = {
        {ParamValue(0.5f), ParamValue(0.5f), true},
        {ParamValue(0.5f), ParamValue(0.25f), false},
        {ParamValue(0.0f), ParamValue(-0.0f), true},
        {ParamValue(nan), ParamValue(nan), false},
        {ParamValue(a.data(), 5), ParamValue(a.data(), 5), true},
        {ParamValue(a.data(), 5), ParamValue(b.data(), 5), false},
        {ParamValue(a.data(), 5), ParamValue(a.data(), 4), false},
        {ParamValue(0.0f), ParamValue(nullptr, 4), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << i;
        EXPECT_EQ(cases[i].left != cases[i].right, !cases[i].equal) << i;
    }
    EXPECT_TRUE(ParamValue(0.5f) == 0.5f);
    EXPECT_TRUE(ParamValue(a.data(), 4) != 0.0f);
}

} // namespace
