/*
 * Checks the generator against a separately written xorshift step, comparing raw states, their
 * scaling to floats, and seeding. Tests that need a chosen output run the step backwards to find
 * the state that precedes it. The clock-seed override is static and so shared by all generators,
 * which is why the fixture puts it back to 0 even when an ASSERT leaves a test early.
 */
#include "dsplib/framework/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace Velkaro::dsp
{
namespace
{

// Marsaglia's 13/17/5 step written independently in 64-bit arithmetic.
uint64_t ReferenceStep(uint64_t x)
{
    // The mask drops what a left shift pushes past bit 31; the right shift needs none, as x is
    // already below 2^32.
    x = (x ^ (x << 13)) & 0xFFFFFFFFull;
    x = x ^ (x >> 17);
    x = (x ^ (x << 5)) & 0xFFFFFFFFull;
    return x;
}

// Inverse of x ^= x << s (or >> s) on 32 bits.
uint32_t UndoLeft(uint32_t y, int s)
{
    uint32_t x = y;
    // The low s bits of y are already those of x, and each pass makes s more of them right. For s
    // = 5 there are 7 passes, giving 40 bits, enough for all 32.
    for (int i = 0; i < 32 / s + 1; ++i)
        x = y ^ (x << s);
    return x;
}
uint32_t UndoRight(uint32_t y, int s)
{
    uint32_t x = y;
    for (int i = 0; i < 32 / s + 1; ++i)
        x = y ^ (x >> s);
    return x;
}
uint32_t Predecessor(uint32_t state)
{
    // The shifts are undone last first: 5, then 17, then 13.
    return UndoLeft(UndoRight(UndoLeft(state, 5), 17), 13);
}

// Resets the clock-seed hook whatever a test does.
class RandomGeneratorTest : public ::testing::Test
{
protected:
    void TearDown() override { RandomGenerator::SetClockSeedOverride(0); }
};

TEST_F(RandomGeneratorTest, FollowsTheXorshiftSequence)
{
    const uint32_t seeds[] = {1u, 2463534242u, 0xFFFFFFFFu, 0x80000000u};
    for (uint32_t seed : seeds)
    {
        RandomGenerator generator(seed);
        uint64_t reference = seed;
        for (int i = 0; i < 1000; ++i)
        {
            reference = ReferenceStep(reference);
            ASSERT_EQ(generator.Next(), reference) << seed << " step " << i;
        }
    }
    // The first published value from seed 1.
    RandomGenerator fromOne(1);
    // By hand: 1 ^ (1 << 13) = 8193, the right shift adds nothing, and 8193 ^ (8193 << 5) =
    // 270369.
    EXPECT_EQ(fromOne.Next(), 270369u);
}

TEST_F(RandomGeneratorTest, UnipolarAndBipolarScaleTheNewState)
{
    RandomGenerator unipolar(12345);
    RandomGenerator bipolar(12345);
    uint64_t reference = 12345;
    for (int i = 0; i < 500; ++i)
    {
        reference = ReferenceStep(reference);
        const float asFloat = static_cast<float>(static_cast<uint32_t>(reference));
        const float u = unipolar.NextUnipolar();
        const float b = bipolar.NextBipolar();
        ASSERT_FLOAT_EQ(u, asFloat * 0x1p-32f);
        ASSERT_FLOAT_EQ(b, asFloat * 0x1p-31f - 1.0f);
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        ASSERT_GE(b, -1.0f);
        ASSERT_LE(b, 1.0f);
    }
}

TEST_F(RandomGeneratorTest, TheHighestStatesGiveExactlyOne)
{
    // Floats just below 2^32 lie 256 apart. 4294967168 is 2^32 - 128, halfway, and the tie rounds
    // up to 2^32, so it scales to exactly 1.
    const uint32_t states[] = {0xFFFFFFFFu, 4294967168u};
    for (uint32_t state : states)
    {
        const uint32_t before = Predecessor(state);
        ASSERT_EQ(ReferenceStep(before), state);
        RandomGenerator generator(before);
        EXPECT_EQ(generator.NextUnipolar(), 1.0f) << state;
        generator.SetSeed(before);
        EXPECT_EQ(generator.NextBipolar(), 1.0f) << state;
    }
    RandomGenerator below(Predecessor(4294967167u));
    EXPECT_LT(below.NextUnipolar(), 1.0f + 1e-7f);
}

TEST_F(RandomGeneratorTest, EqualSeedsGiveEqualSequences)
{
    RandomGenerator a(777);
    RandomGenerator b(1);
    b.SetSeed(777);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.NextBipolar(), b.NextBipolar());
}

TEST_F(RandomGeneratorTest, SeedZeroTakesTheClockSeed)
{
    RandomGenerator::SetClockSeedOverride(0xC0FFEEu);
    EXPECT_EQ(RandomGenerator::GetClockSeed(), 0xC0FFEEu);
    RandomGenerator seeded(0);
    // The state is the seed itself until the first Next.
    EXPECT_EQ(seeded.GetState(), 0xC0FFEEu);
    RandomGenerator twin(0xC0FFEEu);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(seeded.Next(), twin.Next());

    // Back on the clock: a live, non-zero state.
    RandomGenerator::SetClockSeedOverride(0);
    RandomGenerator live(0);
    EXPECT_NE(live.GetState(), 0u);
    EXPECT_NE(live.Next(), 0u);
}

} // namespace
} // namespace Velkaro::dsp
