/*
 * Checks that a reset leaves no trace of earlier audio by comparing two instances from the same
 * factory. One hears noise, is reset and then renders a second signal; the other renders that
 * signal straight away. Outputs and parameter values must match exactly, so an effect listed here
 * has to be deterministic, with any random source restarted by the reset. The two builder
 * functions and the inline lambdas choose the settings for each case.
 */
#include "dsplib/effects/BitCrusher.h"
#include "dsplib/effects/DelaySimple.h"
#include "dsplib/effects/MultiModeBiquad.h"
#include "dsplib/effects/MultiModeFilter.h"
#include "dsplib/effects/TubeScreamer808.h"

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// A reset forgets everything the effect heard: after it, the effect renders
// exactly what one set up afresh with the same settings renders.
struct ResetCase
{
    const char* what;
    // Called twice per test, so each call must return a separate instance with identical settings;
    // a difference between calls would look like a failed reset.
    std::function<std::unique_ptr<UnitModule>()> make;
};

void PrintTo(const ResetCase& c, std::ostream* os)
{
    *os << c.what;
}

class EffectReset : public ::testing::TestWithParam<ResetCase>
{
};

TEST_P(EffectReset, RendersLikeAFreshEffect)
{
    constexpr float kResetRate = 48000.0f;
    // Each signal has its own seed, so what the effect heard before the reset differs from what
    // follows, and left differs from right. Leftover history or crossed channels then change the
    // output.
    const std::vector<float> before = Noise(4800, 0.9f, 5);
    const std::vector<float> after = Noise(4800, 0.9f, 6);
    const std::vector<float> afterRight = Noise(4800, 0.9f, 7);

    std::unique_ptr<UnitModule> used = GetParam().make();
    used->SetSampleRate(kResetRate);
    // The rig fills channels 0 and 1 on every run, so an effect listed here must take at least two
    // inputs.
    EffectRig usedRig(used->GetMaxInputs(), kResetRate);
    usedRig.Run(*used, before, Noise(4800, 0.9f, 8));
    used->Reset(true);
    // Reusing the rig carries nothing over: each block overwrites both audio inputs and refills
    // both outputs with the marker before processing.
    const Stereo rendered = usedRig.Run(*used, after, afterRight);

    std::unique_ptr<UnitModule> fresh = GetParam().make();
    fresh->SetSampleRate(kResetRate);
    EffectRig freshRig(fresh->GetMaxInputs(), kResetRate);
    const Stereo expected = freshRig.Run(*fresh, after, afterRight);

    // Exact float equality, with no tolerance: both instances do the same arithmetic from the same
    // state. A NaN on both sides also fails, since NaN never equals itself.
    EXPECT_EQ(rendered.left, expected.left);
    EXPECT_EQ(rendered.right, expected.right);
    // Settings must survive the reset. A mismatch here names the parameter, which separates a
    // changed setting from leftover audio state.
    for (uint32_t i = 0; i < used->GetParameterCount(); ++i)
        EXPECT_EQ(used->GetParameter(i), fresh->GetParameter(i)) << used->GetParameterName(i);
}

// The cases differ only in mode and slope; both the cutoff and the comb frequency are set every
// time, whichever mode is chosen.
std::unique_ptr<UnitModule> MakeResetFilter(float mode, float slope)
{
    auto filter = std::make_unique<MultiModeFilter>();
    filter->SetParameterPlain(MultiModeFilter::kWet, 0.8f);
    filter->SetParameterPlain(MultiModeFilter::kMode, mode);
    filter->SetParameterPlain(MultiModeFilter::kSlope, slope);
    filter->SetParameterPlain(MultiModeFilter::kFreq, 900.0f);
    filter->SetParameterPlain(MultiModeFilter::kQ, 6.0f);
    filter->SetParameterPlain(MultiModeFilter::kCombFreq, 300.0f);
    return filter;
}

// Only the mode varies between the biquad cases; frequency, Q, gain and the stereo setting are
// shared.
std::unique_ptr<UnitModule> MakeResetBiquad(float mode)
{
    auto biquad = std::make_unique<MultiModeBiquad>("MultiModeBiquad");
    biquad->SetParameterPlain(MultiModeBiquad::kMode, mode);
    biquad->SetParameterPlain(MultiModeBiquad::kFreq, 700.0f);
    biquad->SetParameterPlain(MultiModeBiquad::kQ, 4.0f);
    biquad->SetParameterPlain(MultiModeBiquad::kGaindB, 9.0f);
    biquad->SetParameterPlain(MultiModeBiquad::kStereo, 1.0f);
    return biquad;
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectReset,
    ::testing::Values(ResetCase{"state-variable band-pass", [] { return MakeResetFilter(2.0f, 36.0f); }},
                      ResetCase{"feedback comb", [] { return MakeResetFilter(3.0f, 12.0f); }},
                      ResetCase{"feed-forward comb", [] { return MakeResetFilter(4.0f, 12.0f); }},
                      ResetCase{"biquad notch", [] { return MakeResetBiquad(12.0f); }},
                      ResetCase{"biquad bell", [] { return MakeResetBiquad(14.0f); }},
                      ResetCase{"biquad one-pole band", [] { return MakeResetBiquad(15.0f); }},
                      ResetCase{"bit crusher",
                                []
                                {
                                    auto crusher = std::make_unique<BitCrusher>();
                                    crusher->SetParameterPlain(BitCrusher::kWet, 0.9f);
                                    crusher->SetParameterPlain(BitCrusher::kBitdepth, 5.0f);
                                    crusher->SetParameterPlain(BitCrusher::kDownsample, 2.3f);
                                    // The move is required: the pointer to the base class takes
                                    // over ownership, and a unique_ptr cannot be copied from a
                                    // named variable.
                                    return std::unique_ptr<UnitModule>(std::move(crusher));
                                }},
                      ResetCase{"simple delay",
                                []
                                {
                                    auto delay = std::make_unique<DelaySimple>("DelaySimple", true);
                                    // At 48000 Hz, 0.01 s is 480 samples, a tenth of the
                                    // 4800-sample render, so audio left in the delay line would
                                    // come out well within the compared output.
                                    delay->SetParameterPlain(DelaySimple::kDelayTimeSec, 0.01f);
                                    return std::unique_ptr<UnitModule>(std::move(delay));
                                }},
                      ResetCase{"overdrive",
                                []
                                {
                                    auto pedal = std::make_unique<TubeScreamer808>();
                                    // These four values go through the normalised setter, not the
                                    // plain one used for the other effects.
                                    pedal->SetParameter(TubeScreamer808::kDryWet, 0.8f);
                                    pedal->SetParameter(TubeScreamer808::kDrive, 0.9f);
                                    pedal->SetParameter(TubeScreamer808::kTone, 0.3f);
                                    pedal->SetParameter(TubeScreamer808::kLevel, 0.7f);
                                    return std::unique_ptr<UnitModule>(std::move(pedal));
                                }}),
    [](const auto& info)
    {
        // Googletest accepts only letters, digits and underscores in a test name, so
        // "state-variable band-pass" becomes "state_variable_band_pass". Names must also be
        // unique: labels that differ only in punctuation would collide.
        std::string name = info.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
} // namespace Velkaro::dsp
