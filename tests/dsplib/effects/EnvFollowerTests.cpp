/*
 * Puts EnvFollower through a block-based rig and compares its output with closed-form envelopes
 * and levels. Most tests follow one path: set parameters, call SetSampleRate, build a FollowerRig
 * at the same rate, then call Run with a whole input signal. The follower keeps its envelope
 * between Run calls, so a second run starts where the first one ended, and several tests rely on
 * that. The peak tests share MakePeakFollower, while the others start from the construction
 * values.
 */
#include "dsplib/effects/EnvFollower.h"

#include "EffectTestRig.h"
#include "platform/ipp/DenormalGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// The follower has one output: the rig's second output is removed.
struct FollowerRig
{
    // The rate given here is the rig's own. Each test also passes the same rate to the follower,
    // because the expected frame counts assume that the two agree.
    explicit FollowerRig(float rate) : rig(EnvFollower::kNumInputs, rate) { rig.RemoveRightOutput(); }
    std::vector<float> Run(EnvFollower& follower, const std::vector<float>& left,
                           const std::vector<float>& right = {})
    {
        return rig.Run(follower, left, right).left;
    }
    EffectRig rig;
};

// A window of 0 ms is at most one sample long, which selects the peak detector, and a gain of 1
// makes the output equal to the envelope itself. The sample rate is left to the caller.
EnvFollower MakePeakFollower(float attack, float release)
{
    EnvFollower follower("EnvFollower");
    follower.SetParameterPlain(EnvFollower::kAttack, attack);
    follower.SetParameterPlain(EnvFollower::kRelease, release);
    follower.SetParameterPlain(EnvFollower::kRMSWindowDurationMs, 0.0f);
    follower.SetParameterPlain(EnvFollower::kFixedLinearGain, 1.0f);
    return follower;
}

TEST(EnvFollowerParameters, NamesAndConstructionValues)
{
    EnvFollower follower("Env");
    ASSERT_EQ(follower.GetParameterCount(), EnvFollower::kParameterCount);
    const char* names[] = {"Attack", "Release", "RMSWindowDurationMs", "FixedLinearGain", "StereoInput"};
    for (uint32_t i = 0; i < EnvFollower::kParameterCount; ++i)
        EXPECT_EQ(follower.GetParameterName(i), std::string("Env_") + names[i]);
    EXPECT_FLOAT_EQ(follower.GetParamValue(EnvFollower::kAttack), 0.005f);
    EXPECT_FLOAT_EQ(follower.GetParamValue(EnvFollower::kRelease), 0.01f);
    EXPECT_FLOAT_EQ(follower.GetParamValue(EnvFollower::kRMSWindowDurationMs), 10.0f);
    EXPECT_FLOAT_EQ(follower.GetParamValue(EnvFollower::kFixedLinearGain), 1.4142135f);
}

TEST(EnvFollowerParameters, RangesFollowTheTable)
{
    const struct
    {
        // The three checks use normalised values, and the middle one proves a linear mapping:
        // kAttack at 0.5 gives 0.5 x (0.001 + 5) = 2.5005. The switch kStereoInput also reads back
        // 0.5, so its value is not rounded to a step.
        uint32_t index;
        float low, high;
    } cases[] = {
        {EnvFollower::kAttack, 0.001f, 5.0f},
        {EnvFollower::kRelease, 0.001f, 5.0f},
        {EnvFollower::kRMSWindowDurationMs, 0.0f, 100.0f},
        {EnvFollower::kFixedLinearGain, 0.0f, 100.0f},
        {EnvFollower::kStereoInput, 0.0f, 1.0f},
    };
    EnvFollower follower("Env");
    for (const auto& c : cases)
    {
        follower.SetParameter(c.index, 0.0f);
        EXPECT_FLOAT_EQ(follower.GetParamValue(c.index), c.low) << c.index;
        follower.SetParameter(c.index, 0.5f);
        EXPECT_FLOAT_EQ(follower.GetParamValue(c.index), 0.5f * (c.low + c.high)) << c.index;
        follower.SetParameter(c.index, 1.0f);
        EXPECT_FLOAT_EQ(follower.GetParamValue(c.index), c.high) << c.index;
    }
}

struct EnvFollowerTimingCase
{
    // The seconds serve as both attack and release, and the product of the two fields is the set
    // time in frames.
    float rate;
    float seconds;
};

class EnvFollowerTiming : public ::testing::TestWithParam<EnvFollowerTimingCase>
{
};

// The set time holds five time constants: after a step to 1 the peak
// envelope is 1 - (1 - c)^n with c = 1 - e^(-5 / (T fs)), 1 - e^-5 at T;
// after a drop to 0 it is (1 - c)^n, until it snaps to 0 below 1e-6.
TEST_P(EnvFollowerTiming, AttackAndReleaseFollowFiveTimeConstants)
{
    const auto [rate, seconds] = GetParam();
    EnvFollower follower = MakePeakFollower(seconds, seconds);
    follower.SetSampleRate(rate);
    FollowerRig rig(rate);
    // The set time in frames, rounded up, plus one: 1 s at 22050 Hz gives 22051.
    const size_t span = static_cast<size_t>(std::ceil(seconds * rate)) + 1;
    // Whole blocks only, so the state after the run is that of the last frame.
    const size_t frames = rig.rig.Frames();
    // Rounds up to a multiple of the block length. With blocks of 64 frames, 100 becomes (100 +
    // 63) / 64 x 64 = 128.
    auto wholeBlocks = [frames](size_t n) { return (n + frames - 1) / frames * frames; };
    // Two spans are about ten time constants, which leaves the envelope only some e^-10, or 5e-5,
    // short of 1.
    const std::vector<float> rise = rig.Run(follower, std::vector<float>(wholeBlocks(2 * span), 1.0f));
    const double decay = std::exp(-5.0 / (static_cast<double>(seconds) * rate));
    // The first output frame already contains one smoothing step, so the value after n steps is at
    // index n - 1.
    for (const size_t n : {size_t{1}, span / 5, span / 2, span - 1})
        EXPECT_NEAR(rise[n - 1], 1.0 - std::pow(decay, static_cast<double>(n)), 1e-4) << n;
    const size_t atTime = static_cast<size_t>(std::lround(seconds * rate));
    EXPECT_NEAR(rise[atTime - 1], 1.0 - std::exp(-5.0), 2e-3);

    // The fall starts from the level that the rise really reached, so the expected curve is scaled
    // by it instead of by 1.
    const float start = rise.back();
    // Eight spans are about forty time constants. Falling from 1 to 1e-6 takes ln(1e6), about 13.8
    // of them, so the last frame must be past the snap to 0.
    const std::vector<float> fall = rig.Run(follower, std::vector<float>(wholeBlocks(8 * span), 0.0f));
    for (const size_t n : {size_t{1}, span / 5, span / 2, span})
        EXPECT_NEAR(fall[n - 1], start * std::pow(decay, static_cast<double>(n)), 1e-4) << n;
    EXPECT_EQ(fall.back(), 0.0f);
    // One frame multiplies the envelope by e^(-5 / (T fs)), about 0.90 in the coarsest case of 48
    // frames. There the last value above the floor comes after 132 frames, e^-13.75 or about
    // 1.07e-6, which is why the limit below can be as tight as 1.1e-6.
    float smallest = 1.0f;
    for (float v : fall)
    {
        ASSERT_TRUE(v == 0.0f || v >= 1e-6f);
        if (v > 0.0f)
            smallest = std::min(smallest, v);
    }
    // It decays down to the floor before it snaps.
    EXPECT_LT(smallest, 1.1e-6f);
}

// The set times run from 48 frames in the first case to 22050 in the last, so both coarse and very
// fine smoothing steps are covered.
INSTANTIATE_TEST_SUITE_P(Times, EnvFollowerTiming,
                         ::testing::Values(EnvFollowerTimingCase{48000.0f, 0.001f},
                                           EnvFollowerTimingCase{48000.0f, 0.05f},
                                           EnvFollowerTimingCase{44100.0f, 0.3f},
                                           EnvFollowerTimingCase{96000.0f, 0.02f},
                                           EnvFollowerTimingCase{22050.0f, 1.0f}));

struct LevelCase
{
    const char* name;
    float windowMs;
    bool sine;
    double expected;
    // Scales the input and also the tolerance, so the quiet case with 1e-5 is held to 2e-8 instead
    // of passing on any small value.
    float amplitude = 1.0f;
};

class EnvFollowerLevels : public ::testing::TestWithParam<LevelCase>
{
};

// With the default gain sqrt(2): a constant 1 settles at sqrt(2) in either
// detector; a full-scale sine settles at 1 through the RMS window (its RMS is
// 1/sqrt(2)), and its peak envelope swings around sqrt(2) x 2/pi.
TEST_P(EnvFollowerLevels, SettledLevelMatchesTheDetector)
{
    const LevelCase& c = GetParam();
    EnvFollower follower("EnvFollower");
    follower.SetParameterPlain(EnvFollower::kRMSWindowDurationMs, c.windowMs);
    // Attack and release must be equal here. With different times the peak envelope would lean
    // towards the crests or the troughs of the rectified sine, and its mean would no longer be
    // 2/pi times the gain.
    follower.SetParameterPlain(EnvFollower::kAttack, 0.05f);
    follower.SetParameterPlain(EnvFollower::kRelease, 0.05f);
    follower.SetSampleRate(48000.0f);
    FollowerRig rig(48000.0f);
    const std::vector<float> in =
        c.sine ? Sine(1000.0, 48000.0, c.amplitude, 48000) : std::vector<float>(48000, c.amplitude);
    const std::vector<float> out = rig.Run(follower, in);
    // The first half second, ten set times of 50 ms, is left out as settling. The mean over the
    // rest evens out the ripple of the peak envelope.
    double mean = 0.0;
    for (size_t i = 24000; i < out.size(); ++i)
        mean += out[i];
    mean /= static_cast<double>(out.size() - 24000);
    EXPECT_NEAR(mean, c.expected, 2e-3 * c.amplitude) << c.name;
    // The RMS detector needs a window of more than one whole sample: 10 ms at 48 kHz is 480
    // samples, but 0.03 ms is 1.44, cut to 1, and so stays with the peak detector.
    EXPECT_EQ(follower.IsRms(), std::trunc(c.windowMs * 48.0f) > 1.0f) << c.name;
}

// The last argument turns the name field into the test name, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Detectors, EnvFollowerLevels,
                         ::testing::Values(LevelCase{"RmsConstant", 10.0f, false, 1.4142135},
                                           LevelCase{"RmsSine", 10.0f, true, 1.0},
                                           LevelCase{"PeakConstant", 0.0f, false, 1.4142135},
                                           LevelCase{"PeakSine", 0.0f, true, 1.4142135 * 2.0 / 3.14159265},
                                           LevelCase{"OneSampleWindowIsPeak", 0.03f, false, 1.4142135},
                                           // Far below full scale, above the floor of the envelope.
                                           LevelCase{"PeakQuietConstant", 0.0f, false, 1.4142135e-5, 1e-5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stereo detection averages the two magnitudes; without a right input it
// falls back to the left one instead of reading a missing buffer.
TEST(EnvFollowerInputs, StereoAveragesAndFallsBackWithoutRightInput)
{
    EnvFollower follower = MakePeakFollower(0.001f, 0.001f);
    follower.SetParameter(EnvFollower::kStereoInput, 1.0f);
    follower.SetSampleRate(48000.0f);
    FollowerRig rig(48000.0f);
    // The expected level is (0.8 + 0.2) / 2 = 0.5. Averaging the signed samples would give 0.3, so
    // the negative right input tells the two apart.
    const std::vector<float> stereo =
        rig.Run(follower, std::vector<float>(4800, 0.8f), std::vector<float>(4800, -0.2f));
    EXPECT_NEAR(stereo.back(), 0.5f, 1e-5f);
    // Stereo detection stays switched on. Treating the absent input as silence would give 0.4, not
    // 0.8.
    rig.rig.RemoveRightInput();
    const std::vector<float> fallback = rig.Run(follower, std::vector<float>(4800, 0.8f));
    EXPECT_NEAR(fallback.back(), 0.8f, 1e-5f);
}

// Changing the window restarts the detector: envelope and window cleared.
TEST(EnvFollowerInputs, WindowChangeClearsEnvelope)
{
    EnvFollower follower("EnvFollower");
    follower.SetSampleRate(48000.0f);
    FollowerRig rig(48000.0f);
    rig.Run(follower, std::vector<float>(4800, 1.0f));
    // A constant 1 can only exceed 1 if the default gain of sqrt(2) is already part of the
    // envelope.
    EXPECT_GT(follower.GetEnvelope(), 1.0f);
    follower.SetParameterPlain(EnvFollower::kRMSWindowDurationMs, 20.0f);
    // With silence at the input, anything but 0 in the first frame would be left over from the old
    // envelope. The new window of 20 ms is 960 samples at 48 kHz.
    const std::vector<float> out = rig.Run(follower, std::vector<float>(48, 0.0f));
    EXPECT_EQ(out.front(), 0.0f);
    EXPECT_EQ(follower.GetWindowLength(), 960u);
}

// Plain values outside the ranges (set directly) are held to them: a 0 or
// negative time, a window longer than the line, NaN anywhere.
TEST(EnvFollowerInputs, ParametersAtAndBeyondRangeEndsStayFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float attack, release, windowMs, gain;
    };
    // The first two rows sit on the ends of the ranges, and the others go past them or hold NaN.
    // Each row gets a new follower, so no state from one can reach the next.
    const Case cases[] = {{0.001f, 0.001f, 0.0f, 0.0f},
                          {5.0f, 5.0f, 100.0f, 100.0f},
                          {0.0f, -1.0f, 1000.0f, 1e30f},
                          {nan, nan, nan, nan},
                          {-5.0f, 1e9f, -10.0f, -3.0f}};
    for (const Case& c : cases)
    {
        EnvFollower follower("EnvFollower");
        follower.SetParameterPlain(EnvFollower::kAttack, c.attack);
        follower.SetParameterPlain(EnvFollower::kRelease, c.release);
        follower.SetParameterPlain(EnvFollower::kRMSWindowDurationMs, c.windowMs);
        follower.SetParameterPlain(EnvFollower::kFixedLinearGain, c.gain);
        follower.SetSampleRate(44100.0f);
        FollowerRig rig(44100.0f);
        const std::vector<float> out = rig.Run(follower, Noise(44100, 1.0f));
        EXPECT_TRUE(AllFinite(out)) << c.attack << " " << c.windowMs;
        // The longest window is 100 ms, or 4410 samples at this rate. The row asking for 1000 ms
        // would otherwise need 44100.
        EXPECT_LE(follower.GetWindowLength(), 4410u);
        for (float v : out)
            ASSERT_LE(v, 100.0f * 1.0001f);
    }
}

TEST(EnvFollowerInputs, BitIdenticalWithAndWithoutDenormalFlushing)
{
    auto render = [](bool flush)
    {
        EnvFollower follower("EnvFollower");
        follower.SetSampleRate(44100.0f);
        FollowerRig rig(44100.0f);
        std::vector<float> x = Noise(4410, 0.5f);
        // The silence after the noise lasts 0.9 s, about 450 time constants of the default
        // release. A plain exponential decay would pass through the subnormal range long before
        // the end.
        x.resize(44100, 0.0f);
        if (flush)
        {
            // The guard lives until the end of this scope, so the whole run happens under it and
            // the other render is not affected.
            Platform::DenormalGuard guard;
            return rig.Run(follower, x);
        }
        return rig.Run(follower, x);
    };
    const std::vector<float> plain = render(false);
    const std::vector<float> flushed = render(true);
    // Comparing bytes also tells 0 from -0, which a comparison of float values would not.
    // Subnormals are counted in the plain run, since flushing could hide them.
    EXPECT_EQ(std::memcmp(plain.data(), flushed.data(), plain.size() * sizeof(float)), 0);
    EXPECT_EQ(CountSubnormal(plain), 0u);
}

} // namespace
} // namespace Velkaro::dsp
