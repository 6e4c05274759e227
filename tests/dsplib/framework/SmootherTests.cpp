/*
 * Checks three smoothers that carry a value to its target tick by tick: a constant-step one, a
 * one-pole low-pass, and a linear ramp feeding a low-pass. Each test sets the time and the sample
 * rate, gives a target, then compares successive Next results with a formula or a reference worked
 * out beside it. A tick may span several samples, so the step and the coefficient depend on
 * interval and rate together. Jump sets the value at once and leaves the smoother settled, while a
 * new target starts it moving again.
 */
#include "dsplib/framework/Smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// One timing: the sample rate in Hz, the samples per tick, and the smoothing time in seconds.
struct SmootherTimingCase
{
    double rate;
    uint32_t interval;
    double time;
};

const SmootherTimingCase kTimings[] = {
    {44100.0, 1, 0.01}, {48000.0, 1, 0.01}, {96000.0, 1, 0.05}, {22050.0, 4, 0.02}, {192000.0, 48, 0.1},
};

TEST(SmootherSRL, CrossesTheJumpInStepsOfIntervalTimesRangeOverTimeAndRate)
{
    for (const auto& c : kTimings)
    {
        SmootherSRL smoother(c.time, 1.0);
        smoother.SetSampleRate(c.interval, c.rate);
        // At 44100 Hz, interval 1 and 0.01 s the step is 1/441, about 0.00227.
        const double step = c.interval * 1.0 / (c.time * c.rate);
        ASSERT_DOUBLE_EQ(smoother.GetStep(), step);
        const double jump = 0.3713; // no whole number of steps at any rate here
        smoother.SetTarget(static_cast<float>(jump));
        // In that same case 0.3713 x 441 = 163.7, so 164 ticks: 163 full steps and a shorter last
        // one.
        const int ticks = static_cast<int>(std::ceil(static_cast<float>(jump) / step));
        double reference = 0.0;
        for (int k = 1; k < ticks; ++k)
        {
            // Rounded to float on every tick, so that the reference gathers the same rounding
            // error as a float value would; a sum kept in double would drift away from it.
            reference = static_cast<float>(reference + step);
            ASSERT_FLOAT_EQ(smoother.Next(), static_cast<float>(reference)) << c.rate << " tick " << k;
            ASSERT_FALSE(smoother.IsSettled());
        }
        // Exact equality: the last tick must land on the target and not step past it.
        EXPECT_EQ(smoother.Next(), static_cast<float>(jump)) << c.rate;
        EXPECT_TRUE(smoother.IsSettled());
        // The jump takes jump / range of the time.
        EXPECT_NEAR(ticks * c.interval / c.rate, jump * c.time, c.interval / c.rate) << c.rate;
    }
}

TEST(SmootherSRL, LandsOnASmallTargetOnTheFifthTick)
{
    SmootherSRL smoother(0.01, 1.0);
    smoother.SetSampleRate(1, 48000.0);
    EXPECT_DOUBLE_EQ(smoother.GetStep(), 1.0 / 480.0);
    smoother.SetTarget(0.01f);
    // 0.01 x 480 = 4.8 steps, so four ticks reach only 4/480 = 0.0083 and the fifth lands.
    for (int k = 0; k < 4; ++k)
        EXPECT_LT(smoother.Next(), 0.01f);
    EXPECT_EQ(smoother.Next(), 0.01f);
}

TEST(SmootherSRL, MovesDownByExactlyOneStepPerTick)
{
    SmootherSRL smoother(0.1, 2.0);
    smoother.SetSampleRate(1, 1000.0); // step 0.02
    smoother.Jump(1.0f);
    smoother.SetTarget(0.0f);
    float previous = 1.0f;
    for (int k = 0; k < 10; ++k)
    {
        const float value = smoother.Next();
        EXPECT_NEAR(previous - value, 0.02f, 1e-6f);
        previous = value;
    }
    // A new range recomputes the step without another SetSampleRate: 4 / (0.1 x 1000) = 0.04.
    smoother.SetRange(4.0);
    EXPECT_DOUBLE_EQ(smoother.GetStep(), 0.04);
}

TEST(SmootherLPF, FollowsTheOnePoleResponseAtEveryRate)
{
    for (const auto& c : kTimings)
    {
        SmootherLPF smoother(c.time);
        smoother.SetSampleRate(c.interval, c.rate);
        // Time constant 0.2 x time, in ticks of `interval` samples.
        const double tau = 0.2 * c.time * c.rate / c.interval;
        const double pole = std::exp(-1.0 / tau);
        ASSERT_NEAR(smoother.GetCoefficient(), 1.0 - pole, 1e-15);
        smoother.SetTarget(2.0f);
        const int ticksInTime = static_cast<int>(std::lround(c.time * c.rate / c.interval));
        float value = 0.0f;
        for (int k = 1; k <= ticksInTime; ++k)
        {
            value = smoother.Next();
            // Each tick leaves `pole` times the remaining distance, so pole^k of the jump is left
            // after k ticks.
            const double expected = 2.0 * (1.0 - std::pow(pole, k));
            ASSERT_NEAR(value, expected, 1e-6) << c.rate << " tick " << k;
        }
        // Five time constants: less than 0.7 % of the jump remains.
        EXPECT_LT(2.0 - value, 0.007 * 2.0) << c.rate;
        // e^-5 is about 0.0067, so the remainder must lie between both bounds; a wrong time
        // constant would miss one of them.
        EXPECT_GT(2.0 - value, 0.006 * 2.0) << c.rate;
    }
}

TEST(SmootherLPF, SnapThresholdFollowsTheFirstOfEqualTargets)
{
    SmootherLPF smoother(0.1);
    smoother.SetSampleRate(1, 48000.0);
    smoother.SetTarget(5.0f);
    EXPECT_DOUBLE_EQ(smoother.GetSnapThreshold(), 5e-12);
    smoother.SetTarget(5.0f);
    EXPECT_DOUBLE_EQ(smoother.GetSnapThreshold(), 5e-12);
    // A target of zero still needs a threshold above zero, here 1e-20.
    smoother.SetTarget(0.0f);
    EXPECT_DOUBLE_EQ(smoother.GetSnapThreshold(), 1e-20);
}

TEST(SmootherLPF, SnapsOntoTheTargetOnceTheStepIsNegligible)
{
    SmootherLPF smoother(0.001);
    smoother.SetSampleRate(1, 48000.0);
    smoother.SetTarget(1.0f);
    int ticks = 0;
    // The cap turns a smoother that never settles into a failed test instead of an endless loop.
    while (!smoother.IsSettled() && ticks < 100000)
    {
        smoother.Next();
        ++ticks;
    }
    EXPECT_TRUE(smoother.IsSettled());
    EXPECT_EQ(smoother.GetCurrent(), 1.0f);
}

TEST(SmootherInterpLPF, RampsLinearlyBeforeTheLowPass)
{
    SmootherInterpLPF smoother(1e-9); // low-pass passes the ramp straight
    smoother.SetSampleRate(1, 4, 48000.0);
    smoother.SetTarget(1.0f);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float e : expected)
        EXPECT_FLOAT_EQ(smoother.Next(), e);
    EXPECT_TRUE(smoother.IsSettled());
}

TEST(SmootherInterpLPF, RampOfTheBlockLengthReachesTheTargetAfterOneBlockAtEveryRate)
{
    const struct
    {
        double rate;
        uint32_t steps;
    } cases[] = {{44100.0, 44}, {48000.0, 48}, {96000.0, 96}, {192000.0, 192}};
    for (const auto& c : cases)
    {
        SmootherInterpLPF smoother(1e-9);
        smoother.SetSampleRate(1, c.steps, c.rate);
        smoother.Jump(-1.0f);
        smoother.SetTarget(3.0f);
        // The last tick is left out here because it is held to the tighter check below. With 44
        // steps each tick adds 4/44, about 0.091.
        for (uint32_t k = 1; k < c.steps; ++k)
            ASSERT_NEAR(smoother.Next(), -1.0 + 4.0 * k / c.steps, 1e-5) << c.rate << " " << k;
        EXPECT_FLOAT_EQ(smoother.Next(), 3.0f) << c.rate;
    }
}

TEST(SmootherInterpLPF, JumpEndsTheRampAndSetRampStartsOne)
{
    SmootherInterpLPF smoother(1e-9);
    smoother.SetSampleRate(1, 8, 48000.0);
    smoother.SetTarget(1.0f);
    // One tick of eight is done; Jump must drop the other seven, or the next value would leave
    // 0.5.
    smoother.Next();
    smoother.Jump(0.5f);
    EXPECT_TRUE(smoother.IsSettled());
    EXPECT_FLOAT_EQ(smoother.Next(), 0.5f);

    // SetRamp names both ends, so the current value moves to 2 at once, then climbs by (4 - 2) / 8
    // = 0.25 per tick.
    smoother.SetRamp(2.0f, 4.0f);
    EXPECT_FLOAT_EQ(smoother.GetCurrent(), 2.0f);
    EXPECT_FLOAT_EQ(smoother.Next(), 2.25f);
    // Equal ends leave nothing to ramp, so the smoother is settled before any tick.
    smoother.SetRamp(1.0f, 1.0f);
    EXPECT_TRUE(smoother.IsSettled());
    EXPECT_FLOAT_EQ(smoother.Next(), 1.0f);
}

TEST(Smoother, FillBlockWritesTheTargetWhenSettledAndTicksOtherwise)
{
    SmootherLPF smoother(0.01);
    smoother.SetSampleRate(1, 44100.0);
    smoother.Jump(0.75f);
    EXPECT_TRUE(smoother.IsSettled());
    alignas(16) float block[44];
    smoother.FillBlock(block, 44);
    for (float v : block)
        EXPECT_EQ(v, 0.75f);

    // The twin starts from the same value and target but is ticked by hand; exact equality shows
    // that a block is the same as 44 single ticks.
    SmootherLPF twin(0.01);
    twin.SetSampleRate(1, 44100.0);
    smoother.SetTarget(0.0f);
    twin.Jump(0.75f);
    twin.SetTarget(0.0f);
    smoother.FillBlock(block, 44);
    for (float v : block)
        EXPECT_EQ(v, twin.Next());
}

TEST(Smoother, TimeNeverDropsBelowTheMinimum)
{
    SmootherSRL smoother(0.0, 1.0);
    EXPECT_DOUBLE_EQ(smoother.GetTime(), 1e-12);
    smoother.SetTime(-3.0);
    EXPECT_DOUBLE_EQ(smoother.GetTime(), 1e-12);
    // NaN compares false with everything, so the lower limit has to catch it as well as negative
    // times.
    smoother.SetTime(std::nan(""));
    EXPECT_DOUBLE_EQ(smoother.GetTime(), 1e-12);
    smoother.SetTime(0.5);
    EXPECT_DOUBLE_EQ(smoother.GetTime(), 0.5);
}

} // namespace
} // namespace Velkaro::dsp
