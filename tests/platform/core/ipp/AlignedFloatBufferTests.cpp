/*
 * Checks how a resizable, aligned float buffer treats its contents when its length changes, and
 * how copying into part of it behaves. Elements are reached through Data(i), which gives a pointer
 * to element i.
 */
#include "platform/ipp/AlignedFloatBuffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace Platform = Velkaro::Platform;

namespace
{

TEST(AlignedFloatBuffer, KeepsItsContentsOnlyWhileTheLengthStays)
{
    struct Case
    {
        const char* name;
        std::size_t first;
        std::size_t second;
        bool kept;
    };
    // Only an unchanged length keeps the data. Shrinking from 16 to 8 also gives zeros, so callers
    // cannot use Resize to trim a buffer.
    const Case cases[] = {
        {"same length keeps", 16, 16, true},
        {"longer is a cleared block", 16, 20, false},
        {"shorter is a cleared block", 16, 8, false},
    };
    for (const Case& c : cases)
    {
        Platform::AlignedFloatBuffer buffer;
        buffer.Resize(c.first);
        // The values start at 1, so a kept element can never look like a cleared one.
        for (std::size_t i = 0; i < c.first; ++i)
            *buffer.Data(i) = 1.0f + static_cast<float>(i);
        buffer.Resize(c.second);
        ASSERT_EQ(buffer.GetLength(), c.second) << c.name;
        EXPECT_TRUE(Platform::IsAligned(buffer.Data(0))) << c.name;
        for (std::size_t i = 0; i < c.second; ++i)
            ASSERT_EQ(*buffer.Data(i), c.kept ? 1.0f + static_cast<float>(i) : 0.0f)
                << c.name << " element " << i;
    }
}

TEST(AlignedFloatBuffer, EmptyHoldsNothingAndCopyFromLandsAtTheIndex)
{
    Platform::AlignedFloatBuffer buffer;
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.Data(0), nullptr);
    buffer.Resize(6);
    const std::vector<float> source{7.0f, 8.0f, 9.0f};
    // Three values written from index 2 fill elements 2 to 4; elements 0, 1 and 5 keep the zeros
    // from Resize.
    buffer.CopyFrom(source.data(), source.size(), 2);
    const std::vector<float> expected{0.0f, 0.0f, 7.0f, 8.0f, 9.0f, 0.0f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(*buffer.Data(i), expected[i]) << "element " << i;
    buffer.Resize(0);
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.Data(0), nullptr);
}

} // namespace
