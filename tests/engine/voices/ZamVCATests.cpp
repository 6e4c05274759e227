/*
 * Checks a stereo voice amplifier by running it on blocks of 48 frames and comparing the output
 * with gains worked out from the formulas. The fixture feeds signal and envelope of 1 at a fade of
 * 0 dB, so an output frame reads directly as the gain of its side. Most tests set parameters, call
 * Reset(true) so that smoothed values start on their targets, and then run a block. Without the
 * reset, gains and window control carry over from the block before, which the glide tests use. The
 * window and gain kernels are also called directly, without the harness.
 */
#include "engine/voices/ZamVCA.h"

#include "tests/engine/voices/VoiceStageHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace Velkaro::Processor
{
namespace
{

using testing::VoiceStageHarness;

constexpr float kRate = 48000.0f;
// 48 frames are 1 ms at kRate. The last test shows that a block of twice this length is refused.
constexpr uint32_t kBlock = 48;

// One amplifier at 48 kHz with unit signal and envelope unless a test
// writes others.
class ZamVCATest : public ::testing::Test
{
protected:
    ZamVCATest() : mHarness(ZamVCA::kNumInputs, ZamVCA::kNumOutputs, kBlock)
    {
        mVca.SetSampleRate(kRate);
        Fill(ZamVCA::kLeftInput, 1.0f);
        Fill(ZamVCA::kRightInput, 1.0f);
        Fill(ZamVCA::kEnvelopeInput, 1.0f);
        // The default fade is -34 dB, which would scale every output by about 0.02 and hide the
        // plain gains.
        mVca.SetPlainParameter(ZamVCA::kFade, 0.0f);
    }

    // Tests that run several blocks don't refill the signals, so they count on Run leaving its
    // input buffers unchanged.
    void Fill(uint32_t channel, float value)
    {
        for (uint32_t i = 0; i < kBlock; ++i)
            mHarness.Input(channel)[i] = value;
    }

    // Level is given in dB, pan in its normalised 0..1 range. The gain is 1 on both sides only for
    // 0 dB and pan 0.5: 2 x 1 x 0.5.
    void SetUnitGain(float ampDb, float pan)
    {
        mVca.SetPlainParameter(ZamVCA::kAmp, ampDb);
        mVca.SetParameter(ZamVCA::kPan, pan);
    }

    ZamVCA mVca{"VCA"};
    VoiceStageHarness mHarness;
};

// Only the side the pan moves away from gets quieter. At 0 dB and pan 0.25 the left stays at 2 x
// min(0.75, 0.5) = 1 while the right drops to 2 x 0.25 = 0.5.
TEST_F(ZamVCATest, BalanceLawGivesTwiceTheVoiceGainTimesTheSmallerSide)
{
    struct Case
    {
        float ampDb;
        float pan;
    };
    const Case cases[] = {{0.0f, 0.5f},   {0.0f, 0.0f},  {0.0f, 1.0f},  {0.0f, 0.25f}, {0.0f, 0.75f},
                          {-80.0f, 0.5f}, {12.0f, 0.5f}, {12.0f, 0.1f}, {-6.0f, 0.9f}};
    for (const Case& c : cases)
    {
        SetUnitGain(c.ampDb, c.pan);
        mVca.Reset(true); // snaps the gains onto their targets
        ASSERT_TRUE(mHarness.Run(mVca, kBlock));
        const double a = std::pow(10.0, c.ampDb / 20.0);
        const double left = 2.0 * a * std::min(1.0 - c.pan, 0.5);
        // The explicit double is needed because c.pan is a float and std::min can't deduce one
        // type from mixed arguments.
        const double right = 2.0 * a * std::min<double>(c.pan, 0.5);
        for (uint32_t i = 0; i < kBlock; i += 7)
        {
            // The tolerance scales with the voice gain; at -80 dB that gain is 1e-4, and a fixed
            // 1e-6 would accept errors of a hundredth of it.
            EXPECT_NEAR(mHarness.Output(0)[i], left, 1e-6 * a) << c.ampDb << " " << c.pan;
            EXPECT_NEAR(mHarness.Output(1)[i], right, 1e-6 * a) << c.ampDb << " " << c.pan;
        }
    }
}

TEST_F(ZamVCATest, DefaultsAreTheQuietEndsOfLevelAndFade)
{
    // A fresh amplifier, because the fixture has already changed the fade of its own. Both window
    // edges default to -10, and equal edges switch the window off.
    ZamVCA vca("VCA");
    EXPECT_FLOAT_EQ(vca.GetParamValue(ZamVCA::kAmp), -80.0f);
    EXPECT_FLOAT_EQ(vca.GetParamValue(ZamVCA::kFade), -34.0f);
    EXPECT_FLOAT_EQ(vca.GetParamValue(ZamVCA::kVCAMinMod), -10.0f);
    EXPECT_FLOAT_EQ(vca.GetParamValue(ZamVCA::kVCAMaxMod), -10.0f);
    // Listed in the order of the parameter indices; the prefix is the name given to the
    // constructor.
    const char* names[] = {"VCA_Amp", "VCA_Pan", "VCA_Fade", "VCA_VCAMinMod", "VCA_VCAMaxMod"};
    for (uint32_t i = 0; i < ZamVCA::kParameterCount; ++i)
        EXPECT_EQ(vca.GetParameterName(i), names[i]);
}

TEST_F(ZamVCATest, FadeAndEnvelopeScaleEveryFrame)
{
    // Level and pan give a gain of 1, leaving signal x envelope x fade. At frame 24 the left is
    // 0.5 x 0.5 x 0.01995, about 0.005.
    SetUnitGain(0.0f, 0.5f);
    mVca.SetPlainParameter(ZamVCA::kFade, -34.0f);
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        mHarness.Input(ZamVCA::kEnvelopeInput)[i] = static_cast<float>(i) / kBlock;
        // Different size and sign on each side, so swapped channels would fail.
        mHarness.Input(ZamVCA::kLeftInput)[i] = 0.5f;
        mHarness.Input(ZamVCA::kRightInput)[i] = -0.25f;
    }
    mVca.Reset(true);
    ASSERT_TRUE(mHarness.Run(mVca, kBlock));
    const double fade = std::pow(10.0, -34.0 / 20.0);
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        const double e = static_cast<double>(i) / kBlock;
        EXPECT_NEAR(mHarness.Output(0)[i], 0.5 * e * fade, 1e-7);
        EXPECT_NEAR(mHarness.Output(1)[i], -0.25 * e * fade, 1e-7);
    }
}

TEST_F(ZamVCATest, GainChangesGlideWithATwoMillisecondTimeConstant)
{
    SetUnitGain(0.0f, 0.5f);
    // This block has to end at a gain of 1, since the expected curve below starts there.
    ASSERT_TRUE(mHarness.Run(mVca, kBlock));
    mVca.SetPlainParameter(ZamVCA::kAmp, -80.0f);
    // No reset before this run: it would snap the gain onto the new target and leave no glide to
    // measure.
    ASSERT_TRUE(mHarness.Run(mVca, kBlock));
    const double target = 1e-4;
    const double decay = std::exp(-1.0 / (0.002 * kRate));
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        // The exponent is i + 1 because the gain takes its first step before frame 0. That frame
        // is about 0.990, and frame 47, half a time constant in, about 0.607.
        const double expected = target + (1.0 - target) * std::pow(decay, i + 1);
        EXPECT_NEAR(mHarness.Output(0)[i], expected, 1e-5) << i;
    }
}

TEST_F(ZamVCATest, PanModulationIsAddedOnlyWhenConnectedAndClamped)
{
    struct Case
    {
        float pan;
        float offset;
        bool connected;
        float effective;
    };
    const Case cases[] = {{0.5f, 0.25f, true, 0.75f},
                          {0.5f, 0.25f, false, 0.5f},
                          {0.5f, 2.0f, true, 1.0f},
                          {0.2f, -1.0f, true, 0.0f}};
    // The sum is clamped, not the offset: 0.5 + 2.0 gives 1, which silences the left, and 0.2 -
    // 1.0 gives 0, which silences the right.
    for (const Case& c : cases)
    {
        SetUnitGain(0.0f, c.pan);
        mHarness.SetControl(ZamVCA::kPanInput, c.offset, c.connected);
        // Snaps the gains, so frame 0 already shows this case's pan and not a glide from the
        // previous one.
        mVca.Reset(true);
        ASSERT_TRUE(mHarness.Run(mVca, kBlock));
        EXPECT_NEAR(mHarness.Output(0)[0], 2.0 * std::min(1.0f - c.effective, 0.5f), 1e-6);
        EXPECT_NEAR(mHarness.Output(1)[0], 2.0 * std::min(c.effective, 0.5f), 1e-6);
    }
}

// Pan is an unclamped record: out-of-range or NaN positions must not give a
// side a negative gain or more than the voice gain.
TEST_F(ZamVCATest, PanOutsideItsRangeIsClampedToTheEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float pan : {-3.0f, 5.0f, nan, 1e30f})
    {
        mVca.SetPlainParameter(ZamVCA::kAmp, 0.0f);
        mVca.SetPlainParameter(ZamVCA::kPan, pan);
        mVca.Reset(true);
        ASSERT_TRUE(mHarness.Run(mVca, kBlock));
        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            // NaN fails both comparisons, so these bounds also catch an output that isn't a
            // number. The upper bound is the voice gain at 0 dB.
            EXPECT_GE(mHarness.Output(ch)[0], 0.0f) << pan;
            EXPECT_LE(mHarness.Output(ch)[0], 1.0f) << pan;
        }
    }
}

TEST_F(ZamVCATest, WindowMapsTheControlRangeOntoTheEnvelope)
{
    struct Case
    {
        float lo;
        float hi;
        float control;
        float factor;
    };
    // The factor is the control's place on the ramp, held to 0..1: from 0 to 4, a control of 1
    // gives 0.25. A ramp narrower than one unit is widened downwards, so 2 to 2.5 runs from 1.5 to
    // 2.5 and a control of 2 gives 0.5. Reversed edges keep the second value as the upper one: 5
    // and -5 run from -6 to -5.
    const Case cases[] = {
        {-10.0f, 10.0f, 0.0f, 0.5f},
        {-10.0f, 10.0f, 10.0f, 1.0f},
        {-10.0f, 10.0f, 15.0f, 1.0f},
        {-10.0f, 10.0f, -10.0f, 0.0f},
        {-10.0f, 10.0f, -20.0f, 0.0f},
        {0.0f, 4.0f, 1.0f, 0.25f},
        // Narrower than one unit: the ramp ends at the upper edge.
        {2.0f, 2.5f, 1.5f, 0.0f},
        {2.0f, 2.5f, 2.5f, 1.0f},
        {2.0f, 2.5f, 2.0f, 0.5f},
        {2.0f, 2.5f, 1.0f, 0.0f},
        // Equal edges switch the window off.
        {3.0f, 3.0f, -10.0f, 1.0f},
        // Edges the wrong way round: a one-unit ramp ending at the upper edge.
        {5.0f, -5.0f, -5.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SetUnitGain(0.0f, 0.5f);
        mVca.SetPlainParameter(ZamVCA::kVCAMinMod, c.lo);
        mVca.SetPlainParameter(ZamVCA::kVCAMaxMod, c.hi);
        mHarness.SetControl(ZamVCA::kWindowInput, c.control, true);
        mVca.Reset(true); // the window control snaps onto input 3
        ASSERT_TRUE(mHarness.Run(mVca, kBlock));
        EXPECT_NEAR(mHarness.Output(0)[kBlock - 1], c.factor, 1e-6)
            << c.lo << ".." << c.hi << " at " << c.control;
    }
}

TEST_F(ZamVCATest, WindowIgnoresAnUnconnectedControlAndStartsFromOneAfterAReset)
{
    SetUnitGain(0.0f, 0.5f);
    mVca.SetPlainParameter(ZamVCA::kVCAMinMod, -10.0f);
    mVca.SetPlainParameter(ZamVCA::kVCAMaxMod, 10.0f);
    // If this value were read in spite of being unconnected, the factor would be 0.
    mHarness.SetControl(ZamVCA::kWindowInput, -10.0f, false);
    mVca.Reset(true);
    ASSERT_TRUE(mHarness.Run(mVca, kBlock));
    // A control merely resting at 1 would give (1 + 10) / 20 = 0.55, so an output of 1 means the
    // window is left out altogether.
    EXPECT_NEAR(mHarness.Output(0)[0], 1.0f, 1e-6); // envelope unchanged

    // Connected now: the control glides from 1 towards 0 (1 ms), so the
    // first factor is near (1 + 10) / 20, not 0.5.
    mHarness.SetControl(ZamVCA::kWindowInput, 0.0f, true);
    // Run without a reset, which would snap the control onto its input. One step of the glide
    // leaves it at about 0.979, for a factor of about 0.549.
    ASSERT_TRUE(mHarness.Run(mVca, kBlock));
    const double control = std::exp(-1.0 / (0.001 * kRate));
    EXPECT_NEAR(mHarness.Output(0)[0], (control + 10.0) / 20.0, 1e-5);
    EXPECT_GT(mHarness.Output(0)[0], mHarness.Output(0)[kBlock - 1]);
}

// The velocity crossfade divides by the window width: whatever the edges
// (equal, a hair apart, reversed, NaN or infinite plain values), the width
// stays at least 1 and every factor finite.
TEST(ZamVCAWindow, CrossfadeNeverDividesByZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float edges[][2] = {{0.0f, 0.0f}, {0.0f, 1e-7f}, {1e-7f, 0.0f}, {10.0f, -10.0f}, {nan, 0.0f},
                              {0.0f, nan},  {-inf, inf},   {inf, -inf},   {1e30f, -1e30f}};
    const float controls[] = {-inf, -30.0f, 0.0f, 30.0f, inf};
    for (const auto& edge : edges)
    {
        const ZamVCA::Window window = ZamVCA::MakeWindow(edge[0], edge[1]);
        EXPECT_TRUE(std::isfinite(window.inverseWidth));
        // Above 0 rules out an infinite width, whose inverse would be 0; at most 1 means the width
        // is at least one unit.
        EXPECT_GT(window.inverseWidth, 0.0f);
        EXPECT_LE(window.inverseWidth, 1.0f);
        for (const float c : controls)
        {
            // Starting from 1, the envelope holds the bare window factor after the call.
            float envelope = 1.0f;
            ZamVCA::ApplyWindowScalar(&envelope, &c, window, 1);
            // Written as one positive condition so that NaN, which compares false, fails it.
            EXPECT_TRUE(envelope >= 0.0f && envelope <= 1.0f) << edge[0] << " " << edge[1] << " " << c;
        }
    }
}

TEST(ZamVCAKernels, VectorKernelsMatchTheirScalarTwinsBitForBit)
{
    std::mt19937 random(9);
    // Reaches past both edges of the window used below, -3 and 4.5, so the clamped ends are
    // compared as well as the ramp.
    std::uniform_real_distribution<float> value(-12.0f, 12.0f);
    // 50 is not a multiple of four, so a kernel that works in groups of four has two frames left
    // over to finish.
    for (const uint32_t frames : {4u, 48u, 50u, 192u})
    {
        std::vector<float> inLeft(frames), inRight(frames), gainLeft(frames), gainRight(frames),
            envelope(frames), control(frames);
        for (uint32_t i = 0; i < frames; ++i)
        {
            inLeft[i] = value(random);
            inRight[i] = value(random);
            gainLeft[i] = value(random);
            gainRight[i] = value(random);
            envelope[i] = value(random);
            control[i] = value(random);
        }
        const ZamVCA::Window window = ZamVCA::MakeWindow(-3.0f, 4.5f);
        // ApplyWindow changes the envelope in place, so each kernel needs its own copy.
        std::vector<float> windowed = envelope;
        std::vector<float> windowedTwin = envelope;
        ZamVCA::ApplyWindow(windowed.data(), control.data(), window, frames);
        ZamVCA::ApplyWindowScalar(windowedTwin.data(), control.data(), window, frames);
        EXPECT_EQ(windowed, windowedTwin) << frames;

        std::vector<float> outLeft(frames), outRight(frames), twinLeft(frames), twinRight(frames);
        ZamVCA::ApplyGains(outLeft.data(), outRight.data(), inLeft.data(), inRight.data(), gainLeft.data(),
                           gainRight.data(), envelope.data(), 0.3f, frames);
        // The comparison has no tolerance. Float products depend on the order of multiplication,
        // so both kernels must multiply in the same order.
        ZamVCA::ApplyGainsScalar(twinLeft.data(), twinRight.data(), inLeft.data(), inRight.data(),
                                 gainLeft.data(), gainRight.data(), envelope.data(), 0.3f, frames);
        EXPECT_EQ(outLeft, twinLeft) << frames;
        EXPECT_EQ(outRight, twinRight) << frames;

        // Held gains: the same bits as the buffers filled with them, in place too.
        const std::vector<float> heldLeft(frames, gainLeft[0]);
        const std::vector<float> heldRight(frames, gainRight[0]);
        ZamVCA::ApplyGains(outLeft.data(), outRight.data(), inLeft.data(), inRight.data(), heldLeft.data(),
                           heldRight.data(), envelope.data(), 0.3f, frames);
        // The twins start as copies of the input because the call below reads and writes the same
        // buffers.
        twinLeft = inLeft;
        twinRight = inRight;
        ZamVCA::ApplyHeldGains(twinLeft.data(), twinRight.data(), twinLeft.data(), twinRight.data(),
                               gainLeft[0], gainRight[0], envelope.data(), 0.3f, frames);
        EXPECT_EQ(outLeft, twinLeft) << frames;
        EXPECT_EQ(outRight, twinRight) << frames;
    }
}

TEST_F(ZamVCATest, NeverOutputsNanOrInfinityForParameterExtremes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both controls are connected so that the window and the pan modulation take part in every
    // corner.
    mHarness.SetControl(ZamVCA::kWindowInput, 3.0f, true);
    mHarness.SetControl(ZamVCA::kPanInput, 0.1f, true);
    // Every normalised corner of the five parameters.
    for (uint32_t corner = 0; corner < 32; ++corner)
    {
        // Bit p of the corner picks the low or high end of parameter p: corner 5 puts parameters 0
        // and 2 at 1 and the rest at 0. The 32 corners cover exactly five parameters, so a sixth
        // would need 64.
        for (uint32_t p = 0; p < ZamVCA::kParameterCount; ++p)
            mVca.SetParameter(p, (corner >> p) & 1u ? 1.0f : 0.0f);
        ASSERT_TRUE(mHarness.Run(mVca, kBlock));
        for (uint32_t i = 0; i < kBlock; ++i)
            ASSERT_TRUE(std::isfinite(mHarness.Output(0)[i]) && std::isfinite(mHarness.Output(1)[i]))
                << corner;
    }
    // Plain values beyond the records' ranges.
    for (const float plain : {nan, inf, -inf, 1e30f, -1e30f})
        for (uint32_t p = 0; p < ZamVCA::kParameterCount; ++p)
        {
            // Values stay set from one pass to the next, so after the last p all five parameters
            // hold the same extreme. There is no reset either, so a smoother that took in a NaN
            // would carry it into later blocks.
            mVca.SetPlainParameter(p, plain);
            ASSERT_TRUE(mHarness.Run(mVca, kBlock));
            for (uint32_t i = 0; i < kBlock; ++i)
                ASSERT_TRUE(std::isfinite(mHarness.Output(0)[i]) && std::isfinite(mHarness.Output(1)[i]))
                    << "parameter " << p << " = " << plain;
        }
    // A non-finite window control.
    for (const float control : {nan, inf, -inf})
    {
        mHarness.SetControl(ZamVCA::kWindowInput, control, true);
        mVca.SetPlainParameter(ZamVCA::kVCAMinMod, -10.0f);
        mVca.SetPlainParameter(ZamVCA::kVCAMaxMod, 10.0f);
        ASSERT_TRUE(mHarness.Run(mVca, kBlock));
        // The second block starts from the control state the first one left, which shows whether a
        // non-finite value was kept.
        ASSERT_TRUE(mHarness.Run(mVca, kBlock));
        EXPECT_TRUE(std::isfinite(mHarness.Output(0)[0])) << control;
    }
}

TEST_F(ZamVCATest, WritesSilenceWithoutAnEnvelopeChannel)
{
    SetUnitGain(0.0f, 0.5f);
    // Left and right only, so the envelope input doesn't exist.
    VoiceStageHarness twoInputs(2, 2, kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        twoInputs.Input(0)[i] = 1.0f;
        twoInputs.Input(1)[i] = 1.0f;
        // A value other than 0, so the zero found afterwards must have been written by the
        // amplifier, even though Run reports false.
        twoInputs.Output(0)[i] = 7.0f;
    }
    EXPECT_FALSE(twoInputs.Run(mVca, kBlock));
    EXPECT_EQ(twoInputs.Output(0)[0], 0.0f);

    // A block longer than the engine block would overrun the work buffers.
    VoiceStageHarness longBlock(ZamVCA::kNumInputs, 2, 2 * kBlock);
    EXPECT_FALSE(longBlock.Run(mVca, 2 * kBlock));
}

} // namespace
} // namespace Velkaro::Processor
