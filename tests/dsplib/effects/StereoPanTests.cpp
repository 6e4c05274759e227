#include "dsplib/effects/StereoPan.h"

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

constexpr float kStereoPanRate = 48000.0f;

// The LFO stands still (rate 0 Hz) at a start phase of 90 degrees: the left
// output holds +1, the right one (180 degrees on) -1.
void HoldLfoAtPeak(StereoPan& pan)
{
    pan.SetParameterPlain(StereoPan::kLfoOffset + LFO::kPhaseInit, 90.0f);
}

TEST(StereoPanParameters, FlatLayoutAndNames)
{
    StereoPan pan;
    ASSERT_EQ(pan.GetParameterCount(), 32u);
    EXPECT_EQ(pan.GetParameterName(StereoPan::kLfoOffset + LFO::kWaveform), "StereoPan_LFO_Waveform");
    EXPECT_EQ(pan.GetParameterName(StereoPan::kSplitterOffset + MultibandSplitter::kLowOnOff),
              "StereoPan_MultibandSplitter_LowOnOff");
    const char* own[] = {"Amount", "LoMono", "LoMonoCutoff", "PanMode", "Invert"};
    for (uint32_t i = 0; i < StereoPan::kOwnParameterCount; ++i)
        EXPECT_EQ(pan.GetParameterName(27 + i), std::string("StereoPan_") + own[i]);
    EXPECT_FLOAT_EQ(pan.GetOwnParameterRecord(StereoPan::kLoMonoCutoff).GetPlainValue(), 150.0f);
    EXPECT_FLOAT_EQ(pan.GetParameter(StereoPan::kSplitterOffset + MultibandSplitter::kLowOnOff), 1.0f);
    EXPECT_FLOAT_EQ(pan.GetParameter(StereoPan::kSplitterOffset + MultibandSplitter::kHighOnOff), 0.0f);
    EXPECT_FLOAT_EQ(pan.GetParameter(StereoPan::kLfoOffset + LFO::kStereoSpread), 0.5f);
}

struct LawCase
{
    const char* name;
    float panMode; // plain
    float amount;
    bool invert;
    double left;
    double right;
};

class StereoPanLaw : public ::testing::TestWithParam<LawCase>
{
};

// Settled gains for LFO values +1 (left) and -1 (right):
// linear 1 + s A L; sine sin((1 + s A L) pi/4) / sin((1 + A) pi/4).
TEST_P(StereoPanLaw, SettledGainsFollowThePanLaw)
{
    const LawCase& c = GetParam();
    StereoPan pan;
    HoldLfoAtPeak(pan);
    pan.SetParameterPlain(StereoPan::kOwnOffset + StereoPan::kPanMode, c.panMode);
    pan.SetParameterPlain(StereoPan::kOwnOffset + StereoPan::kAmount, c.amount);
    pan.SetParameter(StereoPan::kOwnOffset + StereoPan::kInvert, c.invert ? 1.0f : 0.0f);
    pan.SetSampleRate(kStereoPanRate);
    EffectRig rig(StereoPan::kNumInputs, kStereoPanRate);
    const Stereo out = rig.Run(pan, std::vector<float>(48000, 1.0f), std::vector<float>(48000, 1.0f));
    EXPECT_NEAR(out.left.back(), c.left, 1e-4) << c.name;
    EXPECT_NEAR(out.right.back(), c.right, 1e-4) << c.name;
}

const double kSineHalf = std::sin(0.5 * std::numbers::pi / 4.0) / std::sin(1.5 * std::numbers::pi / 4.0);

INSTANTIATE_TEST_SUITE_P(Laws, StereoPanLaw,
                         ::testing::Values(LawCase{"LinearNoAmount", 0.0f, 0.0f, false, 1.0, 1.0},
                                           LawCase{"LinearFull", 0.0f, 1.0f, false, 2.0, 0.0},
                                           LawCase{"LinearHalf", 0.0f, 0.5f, false, 1.5, 0.5},
                                           LawCase{"LinearInverted", 0.0f, 1.0f, true, 0.0, 2.0},
                                           LawCase{"SineNoAmount", 1.0f, 0.0f, false, 1.0, 1.0},
                                           LawCase{"SineFull", 1.0f, 1.0f, false, 1.0, 0.0},
                                           LawCase{"SineHalf", 1.0f, 0.5f, false, 1.0, kSineHalf},
                                           LawCase{"SineInverted", 1.0f, 1.0f, true, 0.0, 1.0},
                                           // Plain values beyond the two laws are held to them.
                                           LawCase{"ModeAboveRangeIsSine", 5.0f, 1.0f, false, 1.0, 0.0},
                                           LawCase{"ModeBelowRangeIsLinear", -3.0f, 1.0f, false, 2.0, 0.0},
                                           LawCase{"ModeNaNIsLinear", std::numeric_limits<float>::quiet_NaN(),
                                                   1.0f, false, 2.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A moving sine LFO at full amount, linear law: the left gain swings between
// 0 and 2 and the right one the other way, their sum staying 2.
TEST(StereoPanMovement, LinearGainsSwingInOppositePhase)
{
    StereoPan pan;
    pan.SetParameterPlain(StereoPan::kLfoOffset + LFO::kRateUnSynced, 2.0f);
    pan.SetParameterPlain(StereoPan::kOwnOffset + StereoPan::kAmount, 1.0f);
    pan.SetSampleRate(kStereoPanRate);
    EffectRig rig(StereoPan::kNumInputs, kStereoPanRate);
    const Stereo out = rig.Run(pan, std::vector<float>(96000, 1.0f), std::vector<float>(96000, 1.0f));
    float lo = 10.0f, hi = -10.0f;
    for (size_t i = 24000; i < out.left.size(); ++i)
    {
        lo = std::min(lo, out.left[i]);
        hi = std::max(hi, out.left[i]);
        ASSERT_NEAR(out.left[i] + out.right[i], 2.0f, 1e-3f) << i;
    }
    EXPECT_LT(lo, 0.05f);
    EXPECT_GT(hi, 1.95f);
}

// The "Amount" modulation input adds to the normalised amount.
TEST(StereoPanMovement, AmountModulationInputDeepensThePan)
{
    StereoPan pan;
    HoldLfoAtPeak(pan);
    pan.SetSampleRate(kStereoPanRate);
    EffectRig rig(StereoPan::kNumInputs, kStereoPanRate);
    rig.Modulate(StereoPan::kAmountInput, 1.0f);
    const Stereo out = rig.Run(pan, std::vector<float>(48000, 1.0f), std::vector<float>(48000, 1.0f));
    EXPECT_NEAR(out.left.back(), 2.0f, 1e-4f);
    EXPECT_NEAR(out.right.back(), 0.0f, 1e-4f);
}

struct BandCase
{
    double frequency;
    double expectedLeft; // amplitude in the left output
    double expectedRight;
    double tolerance;
};

class StereoPanLoMono : public ::testing::TestWithParam<BandCase>
{
};

// LoMono at 150 Hz, panned hard left (linear law): a 50 Hz tone stays
// (nearly) equal in both channels, the mono sum of the low bands; a 1 kHz
// tone is panned (left x 2, right silent).
TEST_P(StereoPanLoMono, BassStaysCentredWhileTheRestIsPanned)
{
    const BandCase& c = GetParam();
    StereoPan pan;
    HoldLfoAtPeak(pan);
    pan.SetParameterPlain(StereoPan::kOwnOffset + StereoPan::kAmount, 1.0f);
    pan.SetParameter(StereoPan::kOwnOffset + StereoPan::kLoMono, 1.0f);
    pan.SetSampleRate(kStereoPanRate);
    EffectRig rig(StereoPan::kNumInputs, kStereoPanRate);
    const std::vector<float> tone = Sine(c.frequency, kStereoPanRate, 0.5, 96000);
    const Stereo out = rig.Run(pan, tone, tone);
    EXPECT_NEAR(pan.GetCutoffInUse(), 150.0f, 1e-3f);
    EXPECT_NEAR(ToneAmplitude(out.left, 48000, c.frequency, kStereoPanRate), c.expectedLeft, c.tolerance)
        << c.frequency;
    EXPECT_NEAR(ToneAmplitude(out.right, 48000, c.frequency, kStereoPanRate), c.expectedRight, c.tolerance)
        << c.frequency;
}

INSTANTIATE_TEST_SUITE_P(Bands, StereoPanLoMono,
                         ::testing::Values(BandCase{50.0, 0.5, 0.5, 0.03}, BandCase{30.0, 0.5, 0.5, 0.01},
                                           BandCase{1000.0, 1.0, 0.0, 0.01},
                                           BandCase{3000.0, 1.0, 0.0, 0.005}));

// A new "LoMonoCutoff" glides through a 50 ms smoother ticked once per block:
// 1 - exp(-100 n / fs) of the way per block.
TEST(StereoPanLoMono, CrossoverGlidesOncePerBlock)
{
    StereoPan pan;
    pan.SetSampleRate(kStereoPanRate);
    EffectRig rig(StereoPan::kNumInputs, kStereoPanRate);
    rig.Run(pan, std::vector<float>(rig.Frames(), 0.0f));
    ASSERT_NEAR(pan.GetCutoffInUse(), 150.0f, 1e-3f);
    pan.SetParameterPlain(StereoPan::kOwnOffset + StereoPan::kLoMonoCutoff, 200.0f);
    const double share = 1.0 - std::exp(-100.0 * rig.Frames() / kStereoPanRate);
    double expected = 150.0;
    for (int block = 1; block <= 3; ++block)
    {
        rig.Run(pan, std::vector<float>(rig.Frames(), 0.0f));
        expected += share * (200.0 - expected);
        EXPECT_NEAR(pan.GetCutoffInUse(), expected, 1e-3) << "block " << block;
    }
}

// The panned signal is read from the block being processed: after the owner
// hands over other input buffers (here another rig), the output follows
// them, not the buffers of the block in which "LoMono" last changed.
TEST(StereoPanRouting, SourcesFollowTheCurrentBlockBuffers)
{
    StereoPan pan;
    pan.SetSampleRate(kStereoPanRate);
    EffectRig first(StereoPan::kNumInputs, kStereoPanRate);
    first.Run(pan, std::vector<float>(480, 0.25f), std::vector<float>(480, 0.25f));
    EffectRig second(StereoPan::kNumInputs, kStereoPanRate);
    const Stereo out = second.Run(pan, std::vector<float>(480, -0.5f), std::vector<float>(480, 0.75f));
    EXPECT_FLOAT_EQ(out.left.back(), -0.5f);
    EXPECT_FLOAT_EQ(out.right.back(), 0.75f);

    // Switching "LoMono" on re-routes through the splitter at the next
    // block: a constant is all bass, so both sides carry its mono sum.
    pan.SetParameter(StereoPan::kOwnOffset + StereoPan::kLoMono, 1.0f);
    const Stereo split = second.Run(pan, std::vector<float>(48000, -0.5f), std::vector<float>(48000, 0.75f));
    EXPECT_NEAR(split.left.back(), 0.125f, 1e-3f);
    EXPECT_NEAR(split.right.back(), 0.125f, 1e-3f);
}

// Without a right input the left signal is panned into both channels.
TEST(StereoPanRouting, MissingRightInputPansTheLeftSignal)
{
    StereoPan pan;
    HoldLfoAtPeak(pan);
    pan.SetParameterPlain(StereoPan::kOwnOffset + StereoPan::kAmount, 0.5f);
    pan.SetSampleRate(kStereoPanRate);
    EffectRig rig(StereoPan::kNumInputs, kStereoPanRate);
    rig.RemoveRightInput();
    const Stereo out = rig.Run(pan, std::vector<float>(48000, 1.0f));
    EXPECT_NEAR(out.left.back(), 1.5f, 1e-4f);
    EXPECT_NEAR(out.right.back(), 0.5f, 1e-4f);
}

class StereoPanRangeEnds : public ::testing::TestWithParam<float>
{
};

// Own parameters at their range ends and far outside them, with LoMono, at
// every host rate: finite output.
TEST_P(StereoPanRangeEnds, OutputsStayFinite)
{
    const float rate = GetParam();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, 1.0f, -10.0f, 1e9f, nan};
    for (const float v : values)
    {
        StereoPan pan;
        for (uint32_t p = 0; p < StereoPan::kOwnParameterCount; ++p)
            pan.SetParameterPlain(StereoPan::kOwnOffset + p, v);
        pan.SetParameter(StereoPan::kOwnOffset + StereoPan::kLoMono, 1.0f);
        pan.SetParameterPlain(StereoPan::kLfoOffset + LFO::kRateUnSynced, 5.0f);
        pan.SetSampleRate(rate);
        EffectRig rig(StereoPan::kNumInputs, rate);
        const std::vector<float> x = Noise(static_cast<size_t>(rate / 5), 1.0f);
        const Stereo out = rig.Run(pan, x, x);
        ASSERT_TRUE(AllFinite(out.left) && AllFinite(out.right)) << rate << " " << v;
        EXPECT_LT(PeakOf(out.left), 5.0f);
        EXPECT_GE(pan.GetCutoffInUse(), 50.0f);
        EXPECT_LE(pan.GetCutoffInUse(), 200.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(HostRates, StereoPanRangeEnds,
                         ::testing::Values(22050.0f, 32000.0f, 44100.0f, 48000.0f, 64000.0f, 88200.0f,
                                           96000.0f, 176400.0f, 192000.0f));

} // namespace
} // namespace Velkaro::dsp
