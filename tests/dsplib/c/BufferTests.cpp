/*
 * Checks the dsp_ buffer helpers on small arrays with hand-computed results, and the mapping of a
 * 0 to 1 value onto a range. Counts are frames, so stereo helpers touch two samples per count.
 * Several arrays hold more elements than the count covers, to show that writing stops there.
 */
#include "dsplib/c/dsp.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DspBuffers, DeinterleaveSumsTheChannels)
{
    const float stereo[] = {0.25f, 0.5f, -1.0f, 0.5f, 2.0f, 2.0f};
    float mono[3] = {};
    // Channels are added, not averaged: 0.25 + 0.5 gives 0.75.
    dsp_bufdeinterleave(3, stereo, mono);
    EXPECT_FLOAT_EQ(mono[0], 0.75f);
    EXPECT_FLOAT_EQ(mono[1], -0.5f);
    EXPECT_FLOAT_EQ(mono[2], 4.0f);
}

TEST(DspBuffers, RampMultipliesFramesAndStoresTheEndGain)
{
    float stereo[] = {1, 2, 1, 2, 1, 2, 1, 2, 7, 7};
    float gain = 1.0f;
    // Both samples of a frame share one gain, which then moves by the step: 1, 0.75, 0.5, 0.25.
    // The 0 reached after the last frame is stored for the next block.
    dsp_rampmul2(4, &gain, stereo, -0.25f);
    const float expected[] = {1, 2, 0.75f, 1.5f, 0.5f, 1, 0.25f, 0.5f, 7, 7};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(stereo[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(gain, 0.0f);
}

TEST(DspBuffers, MixAddAndScaleFollowTheirFormulas)
{
    const float a[] = {1, 2, 3};
    const float b[] = {-1, 0.5f, 4};
    float out[3];
    // The first factor belongs to a, the second to b: 0.5 * 1 + 2 * -1 = -1.5.
    dsp_bufmix(3, a, b, out, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(out[0], -1.5f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 9.5f);

    float stereo[] = {1, 1, 2, 2, 9, 9};
    dsp_bufaddAndInterleave(a, stereo, 2);
    const float expectedStereo[] = {2, 2, 4, 4, 9, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(stereo[i], expectedStereo[i]) << i;

    float dst[] = {1, 1, 1};
    dsp_bufaddbuf(3, a, dst);
    EXPECT_FLOAT_EQ(dst[2], 4.0f);
    dsp_bufscale(2, dst, -2.0f);
    EXPECT_FLOAT_EQ(dst[0], -4.0f);
    EXPECT_FLOAT_EQ(dst[1], -6.0f);
    EXPECT_FLOAT_EQ(dst[2], 4.0f);
}

TEST(DspBuffers, NormalValueMapsLinearlyOntoTheRange)
{
    struct Case
    {
        float x, min, max, expected;
    };
    // The last row has min above max: 10 + 0.25 * (0 - 10) = 7.5, so a reversed range works too.
    const Case cases[] = {{0, 20, 20000, 20}, {1, 20, 20000, 20000}, {0.5f, -1, 3, 1}, {0.25f, 10, 0, 7.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(dsp_map_normalToLinear(c.x, c.min, c.max), c.expected);
}

TEST(DspBuffers, NonPositiveCountsTouchNothing)
{
    std::vector<float> buffer(8, 3.0f);
    const std::vector<float> original = buffer;
    float gain = 1.0f;
    for (int count : {0, -1, -1000})
    {
        dsp_bufdeinterleave(count, buffer.data(), buffer.data());
        dsp_rampmul2(count, &gain, buffer.data(), 0.5f);
        dsp_bufmix(count, buffer.data(), buffer.data(), buffer.data(), 2, 2);
        dsp_bufaddAndInterleave(buffer.data(), buffer.data(), count);
        dsp_bufaddbuf(count, buffer.data(), buffer.data());
        dsp_bufscale(count, buffer.data(), 0.0f);
    }
    EXPECT_EQ(buffer, original);
    EXPECT_FLOAT_EQ(gain, 1.0f);
}
