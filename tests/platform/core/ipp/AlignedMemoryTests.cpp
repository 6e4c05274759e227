/*
 * Checks the aligned allocation helpers for alignment, zero-filling, empty requests and sizes too
 * large to represent. Blocks from the Allocate functions are raw pointers that must be handed to
 * FreeAligned, while the Make functions return owning pointers to zeroed memory.
 */
#include "platform/ipp/AlignedMemory.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>

namespace Platform = Velkaro::Platform;

namespace
{

TEST(AlignedMemory, EveryBlockStartsOn64Bytes)
{
    // Sixteen floats fill exactly 64 bytes, so 15, 16 and 17 test both sides of that boundary.
    for (std::size_t count : {1u, 3u, 15u, 16u, 17u, 1000u, 65537u})
    {
        float* floats = Platform::AllocateAlignedFloats(count);
        std::uint8_t* bytes = Platform::AllocateAlignedBytes(count);
        EXPECT_TRUE(Platform::IsAligned(floats)) << count << " floats";
        EXPECT_TRUE(Platform::IsAligned(bytes)) << count << " bytes";
        // The whole block is usable.
        floats[count - 1] = 1.0f;
        bytes[count - 1] = 1;
        Platform::FreeAligned(floats);
        Platform::FreeAligned(bytes);

        Platform::AlignedFloatPtr zeroedFloats = Platform::MakeAlignedFloats(count);
        Platform::AlignedBytePtr zeroedBytes = Platform::MakeAlignedBytes(count);
        EXPECT_TRUE(Platform::IsAligned(zeroedFloats.get()));
        EXPECT_TRUE(Platform::IsAligned(zeroedBytes.get()));
        for (std::size_t i = 0; i < count; ++i)
        {
            ASSERT_EQ(zeroedFloats[i], 0.0f) << "float " << i;
            ASSERT_EQ(zeroedBytes[i], 0) << "byte " << i;
        }
    }
}

TEST(AlignedMemory, ZeroCountGivesNullAndFreeingNullIsHarmless)
{
    EXPECT_EQ(Platform::AllocateAlignedFloats(0), nullptr);
    EXPECT_EQ(Platform::AllocateAlignedBytes(0), nullptr);
    EXPECT_EQ(Platform::MakeAlignedFloats(0), nullptr);
    Platform::FreeAligned(nullptr);
}

TEST(AlignedMemory, ImpossibleSizesThrowInsteadOfReturningATinyBlock)
{
    // With a 64-bit size_t and 4-byte floats this count is 2^62 + 1. Its byte size wraps round to
    // 4, which would pass as a small valid request if the multiplication were unchecked.
    const std::size_t wraps = std::numeric_limits<std::size_t>::max() / sizeof(float) + 2;
    EXPECT_THROW(Platform::AllocateAlignedFloats(wraps), std::bad_alloc);
    // Here no multiplication is involved, but rounding the size up to a multiple of 64 would wrap
    // to 0.
    EXPECT_THROW(Platform::AllocateAlignedBytes(std::numeric_limits<std::size_t>::max() - 16),
                 std::bad_alloc);
}

} // namespace
