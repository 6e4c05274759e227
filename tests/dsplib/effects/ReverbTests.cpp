#include "dsplib/effects/Reverb.h"

#include "dsplib/effects/DattorroCore.h"

#include "EffectTestRig.h"
#include "dsplib/framework/Smoother.h"
#include "tests/support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

constexpr float kReverbRate = 44100.0f;

// Full wet, early reflections off, full stereo width, neutral filters.
Reverb MakeReverb(float decay, float damping = 0.0005f)
{
    Reverb reverb("Dattorro");
    reverb.SetParameterPlain(Reverb::kWet, 1.0f);
    reverb.SetParameterPlain(DattorroCore::kDecay, decay);
    reverb.SetParameterPlain(DattorroCore::kDamping, damping);
    reverb.SetParameterPlain(DattorroCore::kPredelay, 0.0f);
    return reverb;
}

// Reverberation time from the Schroeder backward-integrated energy decay
// curve: least-squares slope between -5 and -25 dB, extrapolated to 60 dB.
double Rt60(const std::vector<float>& ir, double rate)
{
    std::vector<double> edc(ir.size());
    double sum = 0.0;
    for (size_t i = ir.size(); i-- > 0;)
    {
        sum += static_cast<double>(ir[i]) * ir[i];
        edc[i] = sum;
    }
    const double total = edc[0];
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    size_t count = 0;
    for (size_t i = 0; i < edc.size(); ++i)
    {
        const double db = 10.0 * std::log10(edc[i] / total);
        if (db > -5.0 || db < -25.0)
            continue;
        const double t = static_cast<double>(i) / rate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

Stereo ImpulseResponse(Reverb& reverb, double seconds)
{
    reverb.SetSampleRate(kReverbRate);
    EffectRig rig(Reverb::kNumInputs, kReverbRate);
    const std::vector<float> in = Impulse(static_cast<size_t>(seconds * kReverbRate));
    return rig.Run(reverb, in, in);
}

// The tank loses a factor "Decay" per pass through one half, whose delays
// add up to about 0.363 s at size 1: RT60 = 3 x 0.363 / -log10(decay).
// The reverb's own records after construction, at both ends and the middle
// of the knob (exponential of order 6: lo + (hi - lo) (e^(6 v) - 1) / (e^6 - 1)).
TEST(ReverbParameters, OwnRecordsStartAndRangeAsTheTableSays)
{
    const auto exponential = [](double lo, double hi, double v)
    { return static_cast<float>(lo + (hi - lo) * std::expm1(6.0 * v) / std::expm1(6.0)); };
    const struct
    {
        uint32_t index;
        float initial, atZero, atHalf, atOne;
    } cases[] = {
        {Reverb::kLPBandWith, exponential(100.0, 20000.0, 0.9995), 100.0f, exponential(100.0, 20000.0, 0.5),
         20000.0f},
        {Reverb::kHPBandWith, exponential(30.0, 10000.0, 0.0005), 30.0f, exponential(30.0, 10000.0, 0.5),
         10000.0f},
        {Reverb::kWet, 0.5f, 0.0f, 0.5f, 1.0f},
        {Reverb::kEarlyON, 0.0f, 0.0f, 1.0f, 1.0f},
        {Reverb::kEarlySize, 1.0f, 0.0f, 0.5f, 1.0f},
        {Reverb::kEarlyMix, 0.0f, 0.0f, 0.5f, 1.0f},
        {Reverb::kInvertEarly, 0.0f, 0.0f, 1.0f, 1.0f},
        {Reverb::kOutputGain, 0.0f, -20.0f, 0.0f, 20.0f},
        {Reverb::kMSMix, 0.5f, 0.0f, 0.25f, 0.5f},
        {Reverb::kSmoothTimeDelayCont, 0.4f, 0.0f, 0.5f, 1.0f},
    };
    Reverb reverb("Reverb");
    for (const auto& c : cases)
    {
        ModuleParameter& record = reverb.GetOwnParameterRecord(c.index - Reverb::kMemberParameterCount);
        const auto tolerance = [](float expected) { return 1e-5f * (1.0f + std::fabs(expected)); };
        EXPECT_NEAR(record.GetPlainValue(), c.initial, tolerance(c.initial)) << c.index;
        reverb.SetParameter(c.index, 0.0f);
        EXPECT_NEAR(record.GetPlainValue(), c.atZero, tolerance(c.atZero)) << c.index;
        reverb.SetParameter(c.index, 0.5f);
        EXPECT_NEAR(record.GetPlainValue(), c.atHalf, tolerance(c.atHalf)) << c.index;
        reverb.SetParameter(c.index, 1.0f);
        EXPECT_NEAR(record.GetPlainValue(), c.atOne, tolerance(c.atOne)) << c.index;
    }
}

TEST(ReverbDecay, ReverberationTimeFollowsTheDecayParameter)
{
    const double halfLoop = (908 + 4217 + 2656 + 3163 + 672 + 4453 + 1800 + 3720) / 2.0 / 29761.0;
    double previous = 0.0;
    for (const float decay : {0.2f, 0.35f, 0.5f})
    {
        const double expected = 3.0 * halfLoop / -std::log10(decay);
        Reverb reverb = MakeReverb(decay);
        const Stereo ir = ImpulseResponse(reverb, expected * 1.2 + 0.5);
        const double measured = Rt60(ir.left, kReverbRate);
        EXPECT_NEAR(measured, expected, 0.15 * expected) << "decay " << decay;
        EXPECT_GT(measured, previous) << "decay " << decay;
        previous = measured;
    }
}

TEST(ReverbStereo, TailChannelsAreDecorrelated)
{
    Reverb reverb = MakeReverb(0.5f);
    const Stereo ir = ImpulseResponse(reverb, 2.0);
    double lr = 0, ll = 0, rr = 0;
    for (size_t i = static_cast<size_t>(0.05 * kReverbRate); i < ir.left.size(); ++i)
    {
        lr += static_cast<double>(ir.left[i]) * ir.right[i];
        ll += static_cast<double>(ir.left[i]) * ir.left[i];
        rr += static_cast<double>(ir.right[i]) * ir.right[i];
    }
    ASSERT_GT(ll, 0.0);
    EXPECT_LT(std::fabs(lr / std::sqrt(ll * rr)), 0.2);
}

TEST(ReverbStereo, ZeroWidthGivesIdenticalChannels)
{
    Reverb reverb = MakeReverb(0.5f);
    reverb.SetParameterPlain(Reverb::kMSMix, 0.0f);
    reverb.SetSampleRate(kReverbRate);
    EffectRig rig(Reverb::kNumInputs, kReverbRate);
    const std::vector<float> noise = Noise(static_cast<size_t>(kReverbRate), 0.5f);
    const Stereo out = rig.Run(reverb, noise, noise);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_FLOAT_EQ(out.left[i], out.right[i]) << i;
}

// Decay 1 without damping (or freeze) is a lossless tank: its energy may
// persist but must not grow. With every all-pass gain at its end as well the
// sections turn into undamped combs; the output must still stay finite.
TEST(ReverbStability, LosslessTankNeitherGrowsNorBreaksDown)
{
    struct Case
    {
        const char* what;
        float freeze;
        bool gainsAtEnds;
    };
    for (const Case c : {Case{"decay 1", 0.0f, false}, Case{"freeze", 1.0f, false},
                         Case{"all gains at their ends", 0.0f, true}})
    {
        Reverb reverb = MakeReverb(1.0f, 0.0f);
        if (c.gainsAtEnds)
            for (const uint32_t gain :
                 {DattorroCore::kId1, DattorroCore::kId2, DattorroCore::kDd1, DattorroCore::kDd2})
                reverb.SetParameterPlain(gain, 1.0f);
        reverb.SetSampleRate(kReverbRate);
        EffectRig rig(Reverb::kNumInputs, kReverbRate);
        std::vector<float> in = Noise(static_cast<size_t>(kReverbRate * 12), 0.5f);
        std::fill(in.begin() + static_cast<long>(kReverbRate / 2), in.end(), 0.0f);
        if (c.freeze > 0.0f)
        {
            rig.Run(reverb, std::vector<float>(in.begin(), in.begin() + static_cast<long>(kReverbRate / 2)));
            reverb.SetParameterPlain(DattorroCore::kFreeze, 1.0f);
            in.erase(in.begin(), in.begin() + static_cast<long>(kReverbRate / 2));
        }
        const Stereo out = rig.Run(reverb, in, in);
        ASSERT_TRUE(AllFinite(out.left)) << c.what;
        ASSERT_TRUE(AllFinite(out.right)) << c.what;
        auto energy = [&](double from, double to)
        {
            double e = 0.0;
            for (size_t i = static_cast<size_t>(from * kReverbRate);
                 i < static_cast<size_t>(to * kReverbRate); ++i)
                e += static_cast<double>(out.left[i]) * out.left[i];
            return e;
        };
        const double early = energy(2.0, 3.0);
        const double late = energy(10.0, 11.0);
        EXPECT_GT(early, 0.0) << c.what;
        if (c.gainsAtEnds)
            EXPECT_LT(PeakOf(out.left), 100.0f) << c.what;
        else
            EXPECT_LT(late, early * 1.5) << c.what;
    }
}

// A reset skips clearing lines no block has written since the last clear;
// after any of these sequences the reverb must answer silence exactly as
// one that never played.
TEST(ReverbLifecycle, EveryResetAfterAPlayedBlockStartsFromSilence)
{
    const struct
    {
        const char* name;
        std::vector<char> steps; // 'p' noise block, 'r' soft reset, 'f' full reset
    } cases[] = {
        {"played then reset", {'p', 'r'}},
        {"reset, played, full reset", {'r', 'p', 'f'}},
        {"two resets after one noise", {'p', 'r', 'r'}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reverb reverb = MakeReverb(0.9f);
        reverb.SetParameterPlain(DattorroCore::kPredelay, 0.1f);
        reverb.SetParameterPlain(Reverb::kEarlyMix, 0.5f);
        reverb.SetSampleRate(kReverbRate);
        EffectRig rig(Reverb::kNumInputs, kReverbRate);
        for (const char step : c.steps)
        {
            if (step == 'p')
                rig.Run(reverb, Noise(4410, 0.5f));
            else
                reverb.Reset(step == 'f');
        }
        Reverb fresh = MakeReverb(0.9f);
        fresh.SetParameterPlain(DattorroCore::kPredelay, 0.1f);
        fresh.SetParameterPlain(Reverb::kEarlyMix, 0.5f);
        fresh.SetSampleRate(kReverbRate);
        EffectRig freshRig(Reverb::kNumInputs, kReverbRate);
        const std::vector<float> silence(22050, 0.0f);
        const Stereo out = rig.Run(reverb, silence);
        const Stereo expected = freshRig.Run(fresh, silence);
        EXPECT_EQ(out.left, expected.left);
        EXPECT_EQ(out.right, expected.right);
    }
}

// Every effect slot holds each of its types, most of them never played: a
// reverb's lines (many short ones, sized for the largest room) must cost no
// resident memory until the reverb writes them, at whatever rate, including
// rates where a line alone would be small, and after a change of rate.
TEST(ReverbLifecycle, AReverbThatNeverPlayedHoldsNoResidentLines)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep their own pages";
#else
    const struct
    {
        std::vector<float> rates; // set in turn
        long linesBytes;          // about what each one's lines take at the last rate
    } cases[] = {
        {{48000.0f}, 180 * 1024},
        {{44100.0f}, 165 * 1024},
        {{32000.0f}, 120 * 1024},
        {{44100.0f, 48000.0f}, 180 * 1024},
    };
    constexpr int kCount = 24;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "last rate " << c.rates.back() << " of " << c.rates.size());
        std::vector<std::unique_ptr<Reverb>> held;
        const long before = Velkaro::Testing::ResidentBytes();
        ASSERT_GT(before, 0);
        for (int i = 0; i < kCount; ++i)
        {
            held.push_back(std::make_unique<Reverb>("Dattorro"));
            for (const float rate : c.rates)
                held.back()->SetSampleRate(rate);
            held.back()->Reset(true);
        }
        const long grown = Velkaro::Testing::ResidentBytes() - before;
        EXPECT_LT(grown, kCount * c.linesBytes / 4)
            << grown / 1024 << " KiB resident for " << kCount << " reverbs";
    }
#endif
}

TEST(ReverbDryWet, DryOnlyPassesTheInputTimesTheOutputGain)
{
    for (const float gainDb : {0.0f, -6.0f, 12.0f})
    {
        Reverb reverb = MakeReverb(0.5f);
        reverb.SetParameterPlain(Reverb::kWet, 0.0f);
        reverb.SetParameterPlain(Reverb::kOutputGain, gainDb);
        reverb.SetSampleRate(kReverbRate);
        EffectRig rig(Reverb::kNumInputs, kReverbRate);
        const std::vector<float> in = Noise(rig.Frames() * 20, 0.5f);
        const Stereo out = rig.Run(reverb, in, in);
        const float g = std::pow(10.0f, 0.05f * gainDb);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out.left[i], in[i] * g, 1e-6f) << gainDb << " at " << i;
    }
}

TEST(ReverbEarly, EarlyReflectionsAloneAreTheTapPattern)
{
    // Early mix 1: the wet path is the early lines only; an impulse on the
    // left shows the left taps at 0.5 x gain x 0.26801017 (band-limiting
    // filters opened wide).
    Reverb reverb = MakeReverb(0.5f);
    reverb.SetParameterPlain(Reverb::kEarlyON, 1.0f);
    reverb.SetParameterPlain(Reverb::kEarlyMix, 1.0f);
    reverb.SetParameterPlain(Reverb::kEarlySize, 100.0f);
    reverb.SetParameter(Reverb::kLPBandWith, 1.0f);
    reverb.SetParameter(Reverb::kHPBandWith, 0.0f);
    reverb.SetSampleRate(kReverbRate);
    EXPECT_EQ(reverb.GetEarlyTapLength(0, 7), static_cast<int32_t>(2649.0f * (kReverbRate * 3.360102e-05f)));
    EffectRig rig(Reverb::kNumInputs, kReverbRate);
    const Stereo out = rig.Run(reverb, Impulse(8192), std::vector<float>(8192, 0.0f));
    const size_t tap = static_cast<size_t>(reverb.GetEarlyTapLength(0, 7));
    // The strongest echo near the longest tap carries its 0.1 gain.
    float peak = 0.0f;
    for (size_t i = tap - 2; i <= tap + 2; ++i)
        peak = std::max(peak, std::fabs(out.left[i]));
    const float expected = 0.5f * 0.1f * Reverb::kWetScale;
    EXPECT_GT(peak, 0.8f * expected);
    EXPECT_LT(peak, 1.05f * expected);
    // Nothing arrives after the longest tap once the high-pass has rung out.
    EXPECT_LT(PeakOf(out.left, tap + 2000), 1e-5f);
}

// What the early-reflection switches do to the output: "InvertEarly"
// reverses the gain pattern over the same tap lengths; with "EarlyON" off the
// early mix is ignored and the wet path is the tail alone.
TEST(ReverbEarly, InvertingChangesOnlyTheGainsAndOffIgnoresTheEarlyMix)
{
    struct Setting
    {
        float on;
        float mix;
        float invert;
    };
    auto render = [](Setting s, Reverb* keep = nullptr)
    {
        Reverb reverb = MakeReverb(0.5f);
        reverb.SetParameterPlain(Reverb::kEarlyON, s.on);
        reverb.SetParameterPlain(Reverb::kEarlyMix, s.mix);
        reverb.SetParameterPlain(Reverb::kInvertEarly, s.invert);
        reverb.SetParameterPlain(Reverb::kEarlySize, 100.0f);
        reverb.SetParameter(Reverb::kLPBandWith, 1.0f);
        reverb.SetParameter(Reverb::kHPBandWith, 0.0f);
        reverb.SetSampleRate(kReverbRate);
        EffectRig rig(Reverb::kNumInputs, kReverbRate);
        const Stereo out = rig.Run(reverb, Impulse(8192));
        if (keep != nullptr)
            for (uint32_t tap = 0; tap < Reverb::kNumTaps; ++tap)
                EXPECT_EQ(reverb.GetEarlyTapLength(0, tap), keep->GetEarlyTapLength(0, tap)) << tap;
        return out;
    };

    // Early reflections alone, as set and inverted: at every left tap the
    // echo's peak scales by the ratio of the two gains, to within what the
    // high-pass tails of the earlier echoes add.
    Reverb normal("Dattorro");
    normal.SetParameterPlain(Reverb::kEarlyON, 1.0f);
    normal.SetParameterPlain(Reverb::kEarlySize, 100.0f);
    normal.SetSampleRate(kReverbRate);
    const Stereo plain = render({1.0f, 1.0f, 0.0f});
    const Stereo inverted = render({1.0f, 1.0f, 1.0f}, &normal);
    const float gains[Reverb::kNumTaps] = {1.0f, 0.6f, 0.5f, 0.4f, 0.3f, 0.3f, 0.1f, 0.1f};
    for (uint32_t tap = 0; tap < Reverb::kNumTaps; ++tap)
    {
        const size_t at = static_cast<size_t>(normal.GetEarlyTapLength(0, tap));
        const float expectedRatio = gains[Reverb::kNumTaps - 1 - tap] / gains[tap];
        EXPECT_NEAR(inverted.left[at] / plain.left[at], expectedRatio, 1e-2f * expectedRatio)
            << "tap " << tap << " at " << at;
    }

    // Off: the early mix changes nothing, and nothing of the early lines
    // reaches the output (the same as on with no early mix).
    const Stereo offTail = render({0.0f, 0.0f, 0.0f});
    const Stereo offWithMix = render({0.0f, 1.0f, 1.0f});
    const Stereo onWithoutMix = render({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(offWithMix.left, offTail.left);
    EXPECT_EQ(offWithMix.right, offTail.right);
    EXPECT_EQ(onWithoutMix.left, offTail.left);
    EXPECT_GT(PeakOf(offTail.left, 4000), 0.0f) << "the tail runs";
}

// While early reflections are off, changes of their mix, size and gain
// pattern are not applied; switching them on applies what was set meanwhile,
// and switching them off again drops the early mix at once.
TEST(ReverbEarly, ChangesMadeWhileOffApplyWhenSwitchedOn)
{
    Reverb reverb("Dattorro");
    reverb.SetParameterPlain(Reverb::kEarlyMix, 0.0f);
    reverb.SetParameterPlain(Reverb::kEarlySize, 100.0f);
    reverb.SetParameterPlain(Reverb::kSmoothTimeDelayCont, 0.01f);
    reverb.SetSampleRate(kReverbRate);
    EffectRig rig(Reverb::kNumInputs, kReverbRate);
    rig.Run(reverb, Noise(rig.Frames(), 0.5f));

    reverb.SetParameterPlain(Reverb::kEarlyMix, 1.0f);
    reverb.SetParameterPlain(Reverb::kEarlySize, 50.0f);
    reverb.SetParameterPlain(Reverb::kInvertEarly, 1.0f);
    rig.Run(reverb, Noise(rig.Frames() * 10, 0.5f));
    EXPECT_EQ(reverb.GetEarlyMix(), 0.0f);
    EXPECT_EQ(reverb.GetEarlySizeFactor(), 1.0f);

    reverb.SetParameterPlain(Reverb::kEarlyON, 1.0f);
    rig.Run(reverb, Noise(static_cast<size_t>(kReverbRate * 0.5f), 0.5f));
    EXPECT_NEAR(reverb.GetEarlyMix(), 1.0f, 1e-4f);
    EXPECT_NEAR(reverb.GetEarlySizeFactor(), 0.5f, 1e-4f);
    EXPECT_EQ(reverb.GetEarlyTapGain(0), 0.1f) << "the reversed pattern";

    // Switched off, the early mix is 0 from the very next block: no fade.
    reverb.SetParameterPlain(Reverb::kEarlyON, 0.0f);
    rig.Run(reverb, Noise(rig.Frames(), 0.5f));
    EXPECT_EQ(reverb.GetEarlyMix(), 0.0f);
}

// A rate of 0 sets the reverb up as for the reference rate of its lengths.
TEST(ReverbRates, ZeroRateGivesTheReferenceRatesTapLengths)
{
    Reverb zero("Dattorro");
    zero.SetParameterPlain(Reverb::kEarlyON, 1.0f);
    zero.SetSampleRate(0.0f);
    Reverb reference("Dattorro");
    reference.SetParameterPlain(Reverb::kEarlyON, 1.0f);
    reference.SetSampleRate(DattorroCore::kReferenceRate);
    for (uint32_t line = 0; line < 2; ++line)
        for (uint32_t tap = 0; tap < Reverb::kNumTaps; ++tap)
            EXPECT_EQ(zero.GetEarlyTapLength(line, tap), reference.GetEarlyTapLength(line, tap))
                << line << " " << tap;
    EffectRig rig(Reverb::kNumInputs, DattorroCore::kReferenceRate);
    const Stereo out = rig.Run(zero, Noise(rig.Frames() * 200, 0.5f));
    EXPECT_TRUE(AllFinite(out.left));
    EXPECT_GT(PeakOf(out.left, rig.Frames() * 100), 0.0f);
}

TEST(ReverbInputs, MissingRightInputIsTreatedAsMono)
{
    Reverb reverb = MakeReverb(0.5f);
    reverb.SetSampleRate(kReverbRate);
    EffectRig rig(Reverb::kNumInputs, kReverbRate);
    rig.RemoveRightInput();
    const Stereo out = rig.Run(reverb, Noise(rig.Frames() * 50, 0.5f));
    ASSERT_TRUE(AllFinite(out.left));
    EXPECT_NE(out.right.back(), EffectRig::kStale);
    EXPECT_GT(PeakOf(out.right), 0.0f);
}

TEST(ReverbDenormals, TailIsBitIdenticalWithAndWithoutFlushing)
{
    auto render = [](bool flush)
    {
        Reverb reverb = MakeReverb(0.3f, 0.9f);
        reverb.SetParameterPlain(Reverb::kEarlyON, 1.0f);
        reverb.SetParameterPlain(Reverb::kEarlyMix, 0.5f);
        reverb.SetSampleRate(kReverbRate);
        EffectRig rig(Reverb::kNumInputs, kReverbRate);
        const std::vector<float> in = NoiseBurst(static_cast<size_t>(kReverbRate * 3), 2000, 1e-12f);
        return RunBothChannels(rig, reverb, in, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    EXPECT_TRUE(BitIdentical(runs.plain.right, runs.flushed.right));
    EXPECT_EQ(CountSubnormal(runs.plain.left), 0u);
}

// Around the plate tank (run here as a core of its own on the same mono
// sum): the input band filters, the early reflections with their taps, gains
// and size glide, the early/tail mix, the width, the equal-power dry/wet law
// and the output gain, with their glides, in double precision.
struct ReverbSettings
{
    float lowPass, highPass, wet, earlySize, earlyMix, outputDb, msMix;
    bool earlyOn, invert;
    // After the first half:
    float wetLater, earlySizeLater, earlyMixLater, outputDbLater, msMixLater;
};

class ReverbModel
{
public:
    ReverbModel(const ReverbSettings& s, float rate, uint32_t n)
        : mS(s), mFs(rate), mN(n), mRatio(rate * 3.360102e-05f), mWet(0.002),
          mCoreRig(DattorroCore::kNumInputs, rate)
    {
        mCore.SetParameterPlain(DattorroCore::kPredelay, 0.0f);
        mCore.SetSampleRate(rate);
        mWet.SetSampleRate(1, n, rate);
        mWet.Jump(s.wet);
        mWetTarget = s.wet;
        mEarlyMix = s.earlyMix;
        mEarlyMixTarget = s.earlyMix;
        mSize = s.earlySize * 0.01;
        mSizeTarget = mSize;
        mGainDb = s.outputDb;
        mGainTarget = s.outputDb;
        mMs = s.msMix;
        mMsTarget = s.msMix;
        mSizeFactor = static_cast<float>(mSize);
        Taps();
        const double lowGains[8] = {1.0, 0.6, 0.5, 0.4, 0.3, 0.3, 0.1, 0.1};
        for (int k = 0; k < 8; ++k)
            mGains[k] = s.invert ? lowGains[7 - k] : lowGains[k];
        const double g = std::tan(s.lowPass * std::numbers::pi / rate);
        mLpB0 = g / (1.0 + g);
        mLpA1 = (g - 1.0) / (g + 1.0);
        const double d = rate / (std::numbers::pi * s.highPass);
        mHpB0 = d / (d + 1.0);
        mHpA1 = (1.0 - d) / (1.0 + d);
    }

    void Later()
    {
        mWetTarget = mS.wetLater;
        mSizeTarget = mS.earlySizeLater * 0.01;
        mEarlyMixTarget = mS.earlyMixLater;
        mGainTarget = mS.outputDbLater;
        mMsTarget = mS.msMixLater;
    }

    void Block(const float* inL, const float* inR, double* outL, double* outR)
    {
        auto perBlock = [this](double time)
        { return 1.0 - std::exp(-static_cast<double>(mN) / (0.2 * time * mFs)); };
        mMs += (mMsTarget - mMs) * perBlock(0.05);
        mEarlyMix += (mEarlyMixTarget - mEarlyMix) * perBlock(0.002);
        mGainDb += (mGainTarget - mGainDb) * perBlock(0.002);
        const double h = mS.earlyOn ? mEarlyMix : 0.0;
        const double gain = std::pow(10.0, 0.05 * mGainDb);

        std::vector<float> wet(mN);
        mWet.SetTarget(static_cast<float>(mWetTarget));
        mWet.FillBlock(wet.data(), mN);
        std::vector<float> mono(mN);
        std::vector<double> early[2] = {std::vector<double>(mN, 0.0), std::vector<double>(mN, 0.0)};
        for (uint32_t i = 0; i < mN; ++i)
        {
            double y[2];
            const double x[2] = {inL[i], inR[i]};
            for (int c = 0; c < 2; ++c)
            {
                const double lp = mLpB0 * x[c] + mLp[c];
                mLp[c] = mLpB0 * x[c] - mLpA1 * lp;
                const double hp = mHpB0 * lp + mHp[c];
                mHp[c] = -mHpB0 * lp - mHpA1 * hp;
                y[c] = hp;
            }
            mono[i] = static_cast<float>((y[0] + y[1]) * 0.5);
            if (mS.earlyOn)
            {
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < 8; ++k)
                        early[c][i] += mGains[k] * At(mLines[c], mTaps[c][k]);
                mLines[0].push_back(0.5 * y[0] + 0.3 * y[1]);
                mLines[1].push_back(0.3 * y[0] + 0.5 * y[1]);
            }
        }
        if (mS.earlyOn)
        {
            const double k = 1.0 - std::exp(-1.0 / (0.2 * 0.4 * mFs));
            for (uint32_t i = 0; i < mN; ++i)
                mSize += (mSizeTarget - mSize) * k;
            if (static_cast<float>(mSize) != mSizeFactor)
            {
                mSizeFactor = static_cast<float>(mSize);
                Taps();
            }
        }
        const Stereo tail = mCoreRig.Run(mCore, mono);
        for (uint32_t i = 0; i < mN; ++i)
        {
            const double wl = h * early[0][i] + (1.0 - h) * tail.left[i];
            const double wr = h * early[1][i] + (1.0 - h) * tail.right[i];
            const double mid = (wl + wr) * (1.0 - mMs);
            const double side = (wl - wr) * mMs;
            const double a = wet[i] * 1.5707964;
            outL[i] = (inL[i] * std::cos(a) + (mid + side) * 0.26801017 * std::sin(a)) * gain;
            outR[i] = (inR[i] * std::cos(a) + (mid - side) * 0.26801017 * std::sin(a)) * gain;
        }
    }

private:
    static double At(const std::vector<double>& line, int length)
    {
        const long i = static_cast<long>(line.size()) - length;
        return i >= 0 ? line[static_cast<size_t>(i)] : 0.0;
    }

    void Taps()
    {
        const float left[7] = {592, 652, 1054, 1158, 1232, 2059, 2649};
        const float right[7] = {295, 327, 542, 562, 634, 1283, 2053};
        const float scale = mRatio * mSizeFactor;
        mTaps[0][0] = mTaps[1][0] = 1;
        for (int k = 0; k < 7; ++k)
        {
            mTaps[0][k + 1] = std::max(1, static_cast<int>(left[k] * scale));
            mTaps[1][k + 1] = std::max(1, static_cast<int>(right[k] * scale));
        }
    }

    ReverbSettings mS;
    double mFs;
    uint32_t mN;
    float mRatio;
    SmootherInterpLPF mWet;
    DattorroCore mCore;
    EffectRig mCoreRig;
    double mWetTarget, mEarlyMix, mEarlyMixTarget, mSize, mSizeTarget, mGainDb, mGainTarget, mMs, mMsTarget;
    float mSizeFactor;
    int mTaps[2][8];
    double mGains[8];
    double mLpB0, mLpA1, mHpB0, mHpA1;
    double mLp[2] = {0.0, 0.0}, mHp[2] = {0.0, 0.0};
    std::vector<double> mLines[2];
};

// Early reflections are on from a plain "EarlyON" of 0.5: with only them on
// the wet path, the first block already answers (the tail needs far longer);
// the reversed gains only above an "InvertEarly" of 0.5.
TEST(ReverbEarly, SwitchesAtOneHalf)
{
    const struct
    {
        float earlyOn, invert;
        bool answers;
        float firstGain;
    } cases[] = {{0.49f, 0.0f, false, 1.0f},
                 {0.5f, 0.0f, true, 1.0f},
                 {1.0f, 0.5f, true, 1.0f},
                 {1.0f, 0.51f, true, 0.1f}};
    for (const auto& c : cases)
    {
        Reverb reverb("Reverb");
        reverb.SetParameterPlain(Reverb::kWet, 1.0f);
        reverb.SetParameterPlain(Reverb::kEarlyMix, 1.0f);
        reverb.SetParameterPlain(Reverb::kEarlySize, 100.0f);
        reverb.SetParameterPlain(Reverb::kEarlyON, c.earlyOn);
        reverb.SetParameterPlain(Reverb::kInvertEarly, c.invert);
        reverb.SetSampleRate(kReverbRate);
        EffectRig rig(Reverb::kNumInputs, kReverbRate);
        const Stereo out = rig.Run(reverb, Impulse(rig.Frames()), Impulse(rig.Frames()));
        const float loudest = *std::max_element(out.left.begin(), out.left.end(),
                                                [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(std::fabs(loudest) > 1e-3f, c.answers) << c.earlyOn << " " << c.invert;
        EXPECT_FLOAT_EQ(reverb.GetEarlyTapGain(0), c.firstGain) << c.earlyOn << " " << c.invert;
    }
}

TEST(ReverbModel, OutputFollowsTheModelAroundTheTank)
{
    const ReverbSettings cases[] = {
        {8000.0f, 200.0f, 0.6f, 100.0f, 0.4f, 3.0f, 0.3f, true, false, 0.9f, 150.0f, 0.7f, -2.0f, 0.1f},
        {3000.0f, 60.0f, 1.0f, 80.0f, 0.8f, 0.0f, 0.5f, true, true, 0.3f, 60.0f, 0.2f, 6.0f, 0.5f},
        {15000.0f, 500.0f, 0.5f, 100.0f, 0.5f, -6.0f, 0.2f, false, false, 0.8f, 100.0f, 0.9f, -6.0f, 0.4f},
        // The early reflections at the largest size the lines hold.
        {8000.0f, 200.0f, 0.6f, 500.0f, 0.6f, 0.0f, 0.3f, true, false, 0.6f, 480.0f, 0.6f, 0.0f, 0.3f},
        // A size so small that every scaled tap truncates to 0 and is read at 1 sample.
        {8000.0f, 200.0f, 0.6f, 0.05f, 0.6f, 0.0f, 0.3f, true, false, 0.6f, 0.05f, 0.6f, 0.0f, 0.3f},
    };
    for (const ReverbSettings& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "low-pass " << c.lowPass << ", early " << c.earlyOn);
        Reverb reverb("Reverb");
        reverb.SetParameterPlain(DattorroCore::kPredelay, 0.0f);
        reverb.SetParameterPlain(Reverb::kLPBandWith, c.lowPass);
        reverb.SetParameterPlain(Reverb::kHPBandWith, c.highPass);
        reverb.SetParameterPlain(Reverb::kWet, c.wet);
        reverb.SetParameterPlain(Reverb::kEarlySize, c.earlySize);
        reverb.SetParameterPlain(Reverb::kEarlyMix, c.earlyMix);
        reverb.SetParameterPlain(Reverb::kOutputGain, c.outputDb);
        reverb.SetParameterPlain(Reverb::kMSMix, c.msMix);
        reverb.SetParameterPlain(Reverb::kEarlyON, c.earlyOn ? 1.0f : 0.0f);
        reverb.SetParameterPlain(Reverb::kInvertEarly, c.invert ? 1.0f : 0.0f);
        reverb.SetSampleRate(kReverbRate);
        EffectRig rig(Reverb::kNumInputs, kReverbRate);
        const uint32_t n = rig.Frames();
        const size_t blocks = 300;
        const std::vector<float> left = NoiseBurst(blocks * n, 3000, 0.5f);
        std::vector<float> right = Noise(blocks * n, 0.2f, 21);
        for (size_t i = 0; i < right.size(); ++i)
            right[i] = 0.5f * left[i] + (i < 3000 ? right[i] : 0.0f);
        ReverbModel model(c, kReverbRate, n);
        std::vector<double> expectedL(n), expectedR(n);
        double error = 0.0;
        double peak = 0.0;
        for (size_t b = 0; b < blocks; ++b)
        {
            if (b == blocks / 2)
            {
                reverb.SetParameterPlain(Reverb::kWet, c.wetLater);
                reverb.SetParameterPlain(Reverb::kEarlySize, c.earlySizeLater);
                reverb.SetParameterPlain(Reverb::kEarlyMix, c.earlyMixLater);
                reverb.SetParameterPlain(Reverb::kOutputGain, c.outputDbLater);
                reverb.SetParameterPlain(Reverb::kMSMix, c.msMixLater);
                model.Later();
            }
            const std::vector<float> inL(left.begin() + b * n, left.begin() + (b + 1) * n);
            const std::vector<float> inR(right.begin() + b * n, right.begin() + (b + 1) * n);
            const Stereo out = rig.Run(reverb, inL, inR);
            model.Block(inL.data(), inR.data(), expectedL.data(), expectedR.data());
            for (uint32_t j = 0; j < n; ++j)
            {
                error = std::max(
                    {error, std::fabs(out.left[j] - expectedL[j]), std::fabs(out.right[j] - expectedR[j])});
                peak = std::max({peak, std::fabs(expectedL[j]), std::fabs(expectedR[j])});
            }
        }
        EXPECT_GT(peak, 0.05);
        EXPECT_LT(error, 1e-4 * peak);
    }
}

// With every all-pass gain, the damping and the modulation at 0 each line
// is a plain delay of its length, so an impulse reaches each output tap once,
// with the tap's sign, at the sum of the lengths on its path; a read of a
// line after this frame's write at length L gives the value written L - 1
// frames ago. The cross-feed (Decay 0.5) brings the first half-level copies
// through the other half's second delay, read one sample short.
TEST(PlateCore, LengthsAtTheReferenceRateAreTheBaseValues)
{
    DattorroCore core;
    for (const uint32_t index :
         {DattorroCore::kId1, DattorroCore::kId2, DattorroCore::kDd1, DattorroCore::kDd2,
          DattorroCore::kDamping, DattorroCore::kExcursion, DattorroCore::kPredelay})
        core.SetParameterPlain(index, 0.0f);
    core.SetParameterPlain(DattorroCore::kDecay, 0.5f);
    core.SetSampleRate(DattorroCore::kReferenceRate);
    EXPECT_FLOAT_EQ(core.GetSizeValue(), 1.0f);

    // Arrival on the line each path writes: input diffusers 142 + 407 + 379 +
    // 277, then half A: modulated all-pass 908, delay 1 4217, all-pass 2656;
    // half B: 672, 4453, 1800.
    constexpr int32_t kDiffused = 142 + 407 + 379 + 277;
    constexpr int32_t kA1 = kDiffused + 908;
    constexpr int32_t kAap = kA1 + 4217;
    constexpr int32_t kA2 = kAap + 2656;
    constexpr int32_t kB1 = kDiffused + 672;
    constexpr int32_t kBap = kB1 + 4453;
    constexpr int32_t kB2 = kBap + 1800;
    // Half A delay 2 (3163) and half B delay 2 (3720) feed the other half.
    constexpr int32_t kCrossIntoA = kB2 + 3720 - 1;
    constexpr int32_t kCrossIntoB = kA2 + 3163 - 2;
    struct Arrival
    {
        int channel;
        int32_t frame;
        float value;
    };
    const Arrival arrivals[] = {
        {0, kA1 + 266 - 1, 1.0f},
        {0, kA1 + 2974 - 1, 1.0f},
        {0, kAap + 1913 - 1, -1.0f},
        {0, kA2 + 1996 - 1, 1.0f},
        {0, kB1 + 1990 - 1, -1.0f},
        {0, kBap + 187 - 1, -1.0f},
        {0, kB2 + 1066 - 1, -1.0f},
        {1, kB1 + 353 - 1, 1.0f},
        {1, kB1 + 3627 - 1, 1.0f},
        {1, kBap + 1228 - 1, -1.0f},
        {1, kB2 + 2673 - 1, 1.0f},
        {1, kA1 + 2111 - 1, -1.0f},
        {1, kAap + 335 - 1, -1.0f},
        {1, kA2 + 121 - 1, -1.0f},
        {0, kCrossIntoA + 908 + 266 - 1, 0.5f},
        {1, kCrossIntoB + 672 + 353 - 1, 0.5f},
    };
    // Up to the first frame a later copy could reach.
    const size_t frames = static_cast<size_t>(kCrossIntoB + 672 + 353 + 1);

    EffectRig rig(DattorroCore::kNumInputs, DattorroCore::kReferenceRate);
    const Stereo out = rig.Run(core, Impulse(frames));
    ASSERT_GE(out.left.size(), frames);
    std::vector<float> expected[2] = {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    for (const Arrival& a : arrivals)
        expected[a.channel][static_cast<size_t>(a.frame)] += a.value;
    const std::vector<float>* actual[2] = {&out.left, &out.right};
    for (int channel = 0; channel < 2; ++channel)
    {
        int32_t wrong = 0;
        for (size_t i = 0; i < frames; ++i)
            if ((*actual[channel])[i] != expected[channel][i] && ++wrong <= 5)
                ADD_FAILURE() << "channel " << channel << " frame " << i << ": " << (*actual[channel])[i]
                              << ", expected " << expected[channel][i];
        EXPECT_EQ(wrong, 0) << "frames that differ on channel " << channel;
    }
}

// The plate tank in double precision: base lengths at 29761 Hz scaled by
// size x rate / 29761, a pre-delay, the damping c = 1 - (1 - D) / ((1 - D) +
// D r) and the decay gliding one pole per sample. With the size settled,
// reads are whole samples and the two modulated all-passes read with linear
// interpolation at their length plus the modulator. While the size glides
// (one pole per frame, k = 1 - exp(-1 / (0.2 "SmoothTimeDelay" fs))) every
// read is linear at its whole part and fraction, and a modulated all-pass
// reads at its whole part plus the floor of fraction plus modulator. Frozen,
// the input is silence, the damping 0, the decay glides to 1 and each
// modulator holds its last value rounded to a whole sample. The pre-delay
// glides through the core's own smoother ("SmoothTimeDelay"), one value per
// frame; in a block at whose end it has not arrived it is read with linear
// interpolation, otherwise at its whole part.
class PlateModel
{
public:
    struct Settings
    {
        double rate, predelay, id1, id2, decay, dd1, dd2, damping, excursionMs, rateHz, detune;
        double size = 1.0;
        int interpolation = 1; // "InterpType": 1 linear, 0 none
    };

    explicit PlateModel(const Settings& s, float glideSeconds = 0.5f)
        : mS(s), mBlockSize(GetEngineBlockSize(static_cast<float>(s.rate))), mPredelay(glideSeconds)
    {
        const double r = s.rate / 29761.0;
        mCu = 1.0 - (1.0 - s.damping) / ((1.0 - s.damping) + s.damping * r);
        mIncrement1 = s.rateHz * 6.2831855 / s.rate;
        mIncrement2 = (1.0 - s.detune) * mIncrement1;
        mExcursion = s.excursionMs * 0.001 * s.rate;
        mDecayCoefficient = 1.0 - std::exp(-1.0 / (0.2 * 0.05 * s.rate));
        mDecay = s.decay;
        mDecayTarget = s.decay;
        mPredelay.SetSampleRate(1, static_cast<float>(s.rate));
        mPredelay.SetTime(glideSeconds);
        mPredelay.Jump(static_cast<float>(s.predelay) * static_cast<float>(s.rate));
        mPredelayRow.resize(mBlockSize);
        // The core holds its size as the float of its record.
        mSizeValue = static_cast<float>(s.size);
        mSizeTarget = mSizeValue;
        ApplySize(mSizeValue);
    }

    void SetDecay(double decay) { mDecayTarget = decay; }
    void SetSize(double target, float glideSeconds)
    {
        mSizeTarget = static_cast<float>(target);
        mGlide =
            1.0 - std::exp(-1.0 / (static_cast<double>(glideSeconds) * 0.2 * static_cast<float>(mS.rate)));
    }
    void SetFrozen(bool frozen) { mFrozen = frozen; }
    // At a block boundary.
    void SetPredelay(double seconds)
    {
        mPredelay.SetTarget(static_cast<float>(seconds) * static_cast<float>(mS.rate));
    }
    bool SizeArrived() const { return mSizeValue == mSizeTarget; }

    // One frame of input; answers the left and right outputs.
    std::pair<double, double> Frame(double x)
    {
        double modulation1, modulation2;
        if (mFrozen)
        {
            modulation1 = mLastModulation1 = std::nearbyint(mLastModulation1);
            modulation2 = mLastModulation2 = std::nearbyint(mLastModulation2);
            x = 0.0;
        }
        else
        {
            mPhase1 = std::fmod(mPhase1 + mIncrement1, 6.2831855);
            mPhase2 = std::fmod(mPhase2 + mIncrement2, 6.2831855);
            modulation1 = mLastModulation1 = static_cast<float>(std::sin(mPhase1) * mExcursion);
            modulation2 = mLastModulation2 = static_cast<float>(std::sin(mPhase2) * mExcursion);
        }
        mDecay += ((mFrozen ? 1.0 : mDecayTarget) - mDecay) * mDecayCoefficient;
        const double u = mDecay;
        const double cu = mFrozen ? 0.0 : mCu;

        if (mFrameInBlock == 0)
        {
            for (float& p : mPredelayRow)
                p = mPredelay.IsSettled() ? mPredelay.GetTarget() : mPredelay.Next();
            mPredelayMoving = !mPredelay.IsSettled();
        }
        const float p = mPredelayRow[mFrameInBlock];
        mFrameInBlock = (mFrameInBlock + 1) % mBlockSize;
        const int whole = static_cast<int>(p);
        double d = x;
        if (whole >= 1)
            d = Read(mLines[kPre], {whole, static_cast<double>(p - static_cast<float>(whole))},
                     mPredelayMoving, true);
        mLines[kPre].Write(x);

        const bool gliding = mSizeValue != mSizeTarget;
        if (gliding)
        {
            const double delta = (mSizeTarget - mSizeValue) * mGlide;
            mSizeValue = std::fabs(delta) < 1e-12 ? mSizeTarget : mSizeValue + delta;
            if (static_cast<float>(mSizeValue) != mAppliedSize)
                ApplySize(mSizeValue);
        }
        d = Allpass(0, d, mS.id1, gliding);
        d = Allpass(1, d, mS.id1, gliding);
        d = Allpass(2, d, mS.id2, gliding);
        d = Allpass(3, d, mS.id2, gliding);

        const double a = d + u * Read(mLines[kB2], Shorter(mTank[3]), gliding);
        const double apA = ModulatedAllpass(4, a, modulation1, gliding);
        const double tA = Read(mLines[kA1], mTank[0], gliding);
        mLines[kA1].Write(apA);
        mDampA = cu * mDampA + (1.0 - cu) * tA;
        mLines[kA2].Write(Allpass(5, mDampA, mS.dd2, gliding));

        const double bIn = d + u * Read(mLines[kA2], Shorter(mTank[1]), gliding);
        const double apB = ModulatedAllpass(6, bIn, modulation2, gliding);
        const double tB = Read(mLines[kB1], mTank[2], gliding);
        mLines[kB1].Write(apB);
        mDampB = cu * mDampB + (1.0 - cu) * tB;
        mLines[kB2].Write(Allpass(7, mDampB, mS.dd2, gliding));

        const Line& a1 = mLines[kA1];
        const Line& a2 = mLines[kA2];
        const Line& b1 = mLines[kB1];
        const Line& b2 = mLines[kB2];
        const Line& aap = mLines[5];
        const Line& bap = mLines[7];
        const Length* t = mTap;
        auto tap = [&](const Line& line, int i) { return Read(line, t[i], gliding); };
        const double left =
            tap(a1, 0) + tap(a1, 1) - tap(aap, 2) + tap(a2, 3) - tap(b1, 4) - tap(bap, 5) - tap(b2, 6);
        const double right =
            tap(b1, 7) + tap(b1, 8) - tap(bap, 9) + tap(b2, 10) - tap(a1, 11) - tap(aap, 12) - tap(a2, 13);
        return {left, right};
    }

private:
    // Length 1 is the value written last.
    struct Line
    {
        std::vector<double> values;
        void Write(double v) { values.push_back(v); }
        // A length below 1 reads the value written last.
        double At(int length) const
        {
            length = std::max(length, 1);
            const long i = static_cast<long>(values.size()) - length;
            return i >= 0 && i < static_cast<long>(values.size()) ? values[static_cast<size_t>(i)] : 0.0;
        }
    };
    struct Length
    {
        int whole = 1;
        double fraction = 0.0;
    };
    enum
    {
        kA1 = 8,
        kA2,
        kB1,
        kB2,
        kPre,
        kLineCount
    };

    static Length Shorter(Length length) { return {length.whole - 1, length.fraction}; }

    void ApplySize(double size)
    {
        const float b =
            static_cast<float>(size) * (static_cast<float>(mS.rate) / DattorroCore::kReferenceRate);
        auto split = [](float x)
        {
            const int whole = static_cast<int>(x);
            return Length{whole, static_cast<double>(x - static_cast<float>(whole))};
        };
        const float apBase[8] = {142, 407, 379, 277, 908, 2656, 672, 1800};
        for (int i = 0; i < 8; ++i)
            mAp[i] = split(std::max(1.0f, apBase[i] * b));
        const float tankBase[4] = {4217, 3163, 4453, 3720};
        for (int i = 0; i < 4; ++i)
            mTank[i] = split(std::max(0.0f, tankBase[i] * b));
        const float tapBase[14] = {266, 2974, 1913, 1996, 1990, 187, 1066,
                                   353, 3627, 1228, 2673, 2111, 335, 121};
        for (int i = 0; i < 14; ++i)
            mTap[i] = split(std::max(0.0f, tapBase[i] * b));
        mAppliedSize = static_cast<float>(size);
    }

    // Linear when fractional, unless "InterpType" says none; `linear`
    // overrides it.
    double Read(const Line& line, Length length, bool fractional, bool linear = false) const
    {
        if (length.whole < 1)
            return line.At(1);
        if (!fractional || (mS.interpolation == 0 && !linear))
            return line.At(length.whole);
        return (1.0 - length.fraction) * line.At(length.whole) + length.fraction * line.At(length.whole + 1);
    }

    double Allpass(int i, double x, double g, bool gliding)
    {
        const double e = Read(mLines[i], mAp[i], gliding);
        const double v = x - g * e;
        mLines[i].Write(v);
        return g * v + e;
    }

    double ModulatedAllpass(int i, double x, double modulation, bool gliding)
    {
        const double position = gliding ? mAp[i].fraction + modulation : modulation;
        const double whole = std::floor(position);
        const int length = mAp[i].whole + static_cast<int>(whole);
        const Length read{length, position - whole};
        double e;
        if (length < 1)
            e = mLines[i].At(1);
        else if (gliding)
            e = Read(mLines[i], read, true);
        else
            e = (1.0 - read.fraction) * mLines[i].At(length) + read.fraction * mLines[i].At(length + 1);
        const double g = -mS.dd1;
        const double v = x - g * e;
        mLines[i].Write(v);
        return g * v + e;
    }

    Settings mS;
    Length mAp[8];
    Length mTank[4];
    Length mTap[14];
    Line mLines[kLineCount];
    double mCu, mIncrement1, mIncrement2, mExcursion, mDecayCoefficient, mDecay, mDecayTarget;
    uint32_t mBlockSize;
    SmootherLPF mPredelay;
    std::vector<float> mPredelayRow;
    uint32_t mFrameInBlock = 0;
    bool mPredelayMoving = false;
    double mPhase1 = 0.0, mPhase2 = 1.0, mDampA = 0.0, mDampB = 0.0;
    double mLastModulation1 = 0.0, mLastModulation2 = 0.0;
    double mSizeValue, mSizeTarget, mGlide = 1.0;
    float mAppliedSize = -1.0f;
    bool mFrozen = false;
};

// Settled lengths at several rates, every gain, the damping, the modulation
// and a decay changed half-way: the tail follows the model sample by sample.
TEST(PlateCore, TailFollowsThePlateModel)
{
    const PlateModel::Settings cases[] = {
        {48000.0, 0.01, 0.75, 0.625, 0.6, 0.7, 0.5, 0.3, 0.8, 1.0, 0.1},
        {29761.0, 0.0, 0.5, 0.4, 0.8, 0.6, 0.3, 0.6, 0.5, 0.7, 0.3},
        {44100.0, 0.0003, 0.7, 0.6, 0.5, 0.5, 0.6, 0.05, 1.0, 0.25, 0.02},
        {29761.0, 1.5 / 29761.0, 0.6, 0.5, 0.7, 0.6, 0.5, 0.2, 0.1, 0.5, 0.1}, // one sample of pre-delay
        {29761.0, 0.0, 0.6, 0.5, 0.5, 0.6, 0.5, 0.2, 0.2, 1.0, 0.0,
         0.006}, // one-sample all-passes, reads at 0
    };
    for (const PlateModel::Settings& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "rate " << c.rate << ", pre-delay " << c.predelay << ", size " << c.size);
        DattorroCore core;
        core.SetParameterPlain(DattorroCore::kPredelay, static_cast<float>(c.predelay));
        core.SetParameterPlain(DattorroCore::kId1, static_cast<float>(c.id1));
        core.SetParameterPlain(DattorroCore::kId2, static_cast<float>(c.id2));
        core.SetParameterPlain(DattorroCore::kDecay, static_cast<float>(c.decay));
        core.SetParameterPlain(DattorroCore::kDd1, static_cast<float>(c.dd1));
        core.SetParameterPlain(DattorroCore::kDd2, static_cast<float>(c.dd2));
        core.SetParameterPlain(DattorroCore::kDamping, static_cast<float>(c.damping));
        core.SetParameterPlain(DattorroCore::kExcursion, static_cast<float>(c.excursionMs));
        core.SetParameterPlain(DattorroCore::kMKFosc, static_cast<float>(c.rateHz));
        core.SetParameterPlain(DattorroCore::kMDFosc, static_cast<float>(c.detune));
        core.SetParameterPlain(DattorroCore::kSize, static_cast<float>(c.size));
        const float rate = static_cast<float>(c.rate);
        core.SetSampleRate(rate);
        EffectRig rig(DattorroCore::kNumInputs, rate);
        const size_t half = rig.Frames() * static_cast<size_t>(c.rate / 4 / rig.Frames());
        std::vector<float> burst = Noise(half, 0.5f);
        std::fill(burst.begin() + 2000, burst.end(), 0.0f);
        const Stereo first = rig.Run(core, burst);
        core.SetParameterPlain(DattorroCore::kDecay, 0.9f);
        // Quiet noise goes on, so the tank never runs dry while the
        // modulators sweep.
        const std::vector<float> quiet = Noise(half, 0.05f, 9);
        const Stereo second = rig.Run(core, quiet);

        PlateModel model(c);
        double error = 0.0;
        double peak = 0.0;
        for (size_t i = 0; i < 2 * half; ++i)
        {
            if (i == half)
                model.SetDecay(0.9);
            const auto [left, right] = model.Frame(i < half ? burst[i] : quiet[i - half]);
            const float outLeft = i < half ? first.left[i] : second.left[i - half];
            const float outRight = i < half ? first.right[i] : second.right[i - half];
            error = std::max({error, std::fabs(outLeft - left), std::fabs(outRight - right)});
            peak = std::max({peak, std::fabs(left), std::fabs(right)});
        }
        EXPECT_GT(peak, 0.1);
        EXPECT_LT(error, 1e-4 * peak);
    }
}

// A size change half-way (gliding, then arriving within the second half) or
// a freeze half-way: the tail follows the model sample by sample through the
// fractional reads of the glide, the snap to whole lengths after it and the
// held whole-sample modulation of the frozen tank.
TEST(PlateCore, GlidingAndFrozenTailsFollowThePlateModel)
{
    const struct
    {
        PlateModel::Settings settings;
        double newSize;
        float glideSeconds;
        bool freeze;
        double newPredelay = -1.0; // seconds; below 0: unchanged
    } cases[] = {
        {{48000.0, 0.0, 0.7, 0.6, 0.7, 0.6, 0.5, 0.2, 0.8, 1.0, 0.1, 1.0}, 0.6, 0.05f, false},
        {{44100.0, 0.002, 0.6, 0.5, 0.6, 0.5, 0.4, 0.1, 0.6, 0.7, 0.3, 0.5}, 0.9, 0.02f, false},
        {{48000.0, 0.0, 0.7, 0.6, 0.7, 0.6, 0.5, 0.3, 0.95, 1.0, 0.2, 1.0}, 1.0, 0.5f, true},
        {{29761.0, 0.0, 0.6, 0.5, 0.8, 0.6, 0.5, 0.2, 1.0, 0.9, 0.1, 0.8}, 0.7, 0.03f, true},
        {{48000.0, 0.0, 0.7, 0.6, 0.7, 0.6, 0.5, 0.2, 0.8, 1.0, 0.1, 1.0, 0},
         0.7,
         0.05f,
         false}, // no interpolation
        // The pre-delay glides (read linearly, whatever "InterpType" says) and arrives.
        {{48000.0, 0.002, 0.7, 0.6, 0.7, 0.6, 0.5, 0.2, 0.8, 1.0, 0.1, 1.0, 0}, 1.0, 0.02f, false, 0.0105},
        {{44100.0, 0.01, 0.6, 0.5, 0.6, 0.5, 0.4, 0.1, 0.6, 0.7, 0.3, 1.0}, 1.0, 0.01f, false, 0.0002},
    };
    for (const auto& c : cases)
    {
        const PlateModel::Settings& s = c.settings;
        SCOPED_TRACE(::testing::Message()
                     << "rate " << s.rate << ", interpolation " << s.interpolation << ", size " << s.size
                     << " to " << c.newSize << ", freeze " << c.freeze);
        DattorroCore core;
        core.SetParameterPlain(DattorroCore::kPredelay, static_cast<float>(s.predelay));
        core.SetParameterPlain(DattorroCore::kId1, static_cast<float>(s.id1));
        core.SetParameterPlain(DattorroCore::kId2, static_cast<float>(s.id2));
        core.SetParameterPlain(DattorroCore::kDecay, static_cast<float>(s.decay));
        core.SetParameterPlain(DattorroCore::kDd1, static_cast<float>(s.dd1));
        core.SetParameterPlain(DattorroCore::kDd2, static_cast<float>(s.dd2));
        core.SetParameterPlain(DattorroCore::kDamping, static_cast<float>(s.damping));
        core.SetParameterPlain(DattorroCore::kExcursion, static_cast<float>(s.excursionMs));
        core.SetParameterPlain(DattorroCore::kMKFosc, static_cast<float>(s.rateHz));
        core.SetParameterPlain(DattorroCore::kMDFosc, static_cast<float>(s.detune));
        core.SetParameterPlain(DattorroCore::kSize, static_cast<float>(s.size));
        core.SetParameterPlain(DattorroCore::kSmoothTimeDelay, c.glideSeconds);
        core.SetParameterPlain(DattorroCore::kInterpType, static_cast<float>(s.interpolation));
        const float rate = static_cast<float>(s.rate);
        core.SetSampleRate(rate);
        EffectRig rig(DattorroCore::kNumInputs, rate);
        const size_t half = rig.Frames() * static_cast<size_t>(s.rate / 4 / rig.Frames());
        const std::vector<float> burst = Noise(half, 0.5f);
        const Stereo first = rig.Run(core, burst);
        core.SetParameterPlain(DattorroCore::kSize, static_cast<float>(c.newSize));
        core.SetParameterPlain(DattorroCore::kFreeze, c.freeze ? 1.0f : 0.0f);
        if (c.newPredelay >= 0.0)
            core.SetParameterPlain(DattorroCore::kPredelay, static_cast<float>(c.newPredelay));
        const std::vector<float> quiet = Noise(half, 0.05f, 9);
        const Stereo second = rig.Run(core, quiet);

        PlateModel model(s, c.glideSeconds);
        double error = 0.0;
        double peak = 0.0;
        for (size_t i = 0; i < 2 * half; ++i)
        {
            if (i == half)
            {
                model.SetSize(c.newSize, c.glideSeconds);
                model.SetFrozen(c.freeze);
                if (c.newPredelay >= 0.0)
                    model.SetPredelay(c.newPredelay);
            }
            const auto [left, right] = model.Frame(i < half ? burst[i] : quiet[i - half]);
            const float outLeft = i < half ? first.left[i] : second.left[i - half];
            const float outRight = i < half ? first.right[i] : second.right[i - half];
            error = std::max({error, std::fabs(outLeft - left), std::fabs(outRight - right)});
            peak = std::max({peak, std::fabs(left), std::fabs(right)});
        }
        ASSERT_TRUE(model.SizeArrived()) << "the case is to reach the settled reads";
        EXPECT_EQ(core.GetSizeValue(), static_cast<float>(c.newSize));
        EXPECT_GT(peak, 0.1);
        EXPECT_LT(error, 1e-4 * peak);
    }
}

// The size glides one pole per frame, k = 1 - exp(-1 / (0.2 "SmoothTimeDelay"
// fs)), towards "E_Size" plus a tenth of the offset input's first sample.
TEST(PlateCore, SizeGlidesPerFrameTowardsTheSizeAndItsOffset)
{
    const struct
    {
        float glideTime;
        float offset; // NaN: the offset input not connected
        double target;
    } cases[] = {
        {0.01f, std::nanf(""), 0.5}, {0.05f, std::nanf(""), 0.5}, {0.01f, 3.0f, 0.8}, {0.01f, -2.0f, 0.3}};
    for (const auto& c : cases)
    {
        DattorroCore core;
        core.SetParameterPlain(DattorroCore::kSmoothTimeDelay, c.glideTime);
        core.SetSampleRate(kReverbRate);
        EffectRig rig(DattorroCore::kNumInputs, kReverbRate);
        rig.Run(core, std::vector<float>(rig.Frames(), 0.0f));
        ASSERT_FLOAT_EQ(core.GetSizeValue(), 1.0f);
        core.SetParameterPlain(DattorroCore::kSize, 0.5f);
        if (!std::isnan(c.offset))
            rig.Modulate(DattorroCore::kSizeOffsetInput, c.offset);
        rig.Run(core, std::vector<float>(rig.Frames(), 0.0f));
        const double k = 1.0 - std::exp(-1.0 / (0.2 * c.glideTime * kReverbRate));
        const double expected = c.target + (1.0 - c.target) * std::pow(1.0 - k, rig.Frames());
        EXPECT_NEAR(core.GetSizeValue(), expected, 1e-6) << c.glideTime << " " << c.offset;
    }
}

// "Freeze" is on above a normalised 0.5.
// The values a core holds from construction, before any owner re-maps or
// sets them; "InterpType" has four positions from 0.
TEST(PlateCore, ConstructionValuesFollowTheTable)
{
    const struct
    {
        uint32_t index;
        float value;
    } cases[] = {
        {DattorroCore::kPredelay, 0.0001f}, {DattorroCore::kId1, 0.75f},
        {DattorroCore::kId2, 0.625f},       {DattorroCore::kDecay, 0.5f},
        {DattorroCore::kDd1, 0.7f},         {DattorroCore::kDd2, 0.5f},
        {DattorroCore::kDamping, 0.0005f},  {DattorroCore::kExcursion, 0.8f},
        {DattorroCore::kMKFosc, 1.0f},      {DattorroCore::kMDFosc, 0.02f},
        {DattorroCore::kSize, 1.0f},        {DattorroCore::kSmoothTimeDelay, 0.5f},
        {DattorroCore::kFreeze, 0.0f},      {DattorroCore::kInterpType, 1.0f},
    };
    DattorroCore core;
    ASSERT_EQ(core.GetParameterCount(), DattorroCore::kParameterCount);
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(core.GetParamValue(c.index), c.value) << c.index;
    core.SetParameter(DattorroCore::kInterpType, 1.0f);
    EXPECT_FLOAT_EQ(core.GetParamValue(DattorroCore::kInterpType), 3.0f);
    core.SetParameter(DattorroCore::kInterpType, 0.5f);
    EXPECT_FLOAT_EQ(core.GetParamValue(DattorroCore::kInterpType), 2.0f);
}

TEST(PlateCore, FreezeIsOnAboveOneHalf)
{
    for (const auto& [value, frozen] :
         {std::pair{0.5f, false}, std::pair{0.55f, true}, std::pair{1.0f, true}})
    {
        DattorroCore core;
        core.SetParameter(DattorroCore::kFreeze, value);
        core.SetSampleRate(kReverbRate);
        EffectRig rig(DattorroCore::kNumInputs, kReverbRate);
        rig.Run(core, std::vector<float>(rig.Frames(), 0.0f));
        EXPECT_EQ(core.IsFrozen(), frozen) << value;
    }
}

TEST(PlateCore, SteppedAndRangeBoundValuesAreHeldToTheirRecords)
{
    struct Case
    {
        float plain;
        int32_t interpolation;
    };
    // InterpType 3 reads as 0.
    for (const Case c : {Case{-5.0f, 0}, Case{2.0f, 2}, Case{3.0f, 0}, Case{99.0f, 0}, Case{1.7f, 1}})
    {
        DattorroCore core;
        core.SetParameterPlain(DattorroCore::kInterpType, c.plain);
        core.SetParameterPlain(DattorroCore::kSize, 50.0f); // beyond the lines' capacity
        core.SetSampleRate(kReverbRate);
        EffectRig rig(DattorroCore::kNumInputs, kReverbRate);
        const Stereo out = rig.Run(core, Noise(rig.Frames() * 100, 0.5f));
        EXPECT_EQ(core.GetInterpolation(), c.interpolation) << c.plain;
        EXPECT_FLOAT_EQ(core.GetSizeValue(), 1.0f);
        EXPECT_TRUE(AllFinite(out.left));
    }
}

// A size change glides towards its target and then lands on it exactly.
TEST(PlateCore, ASizeChangeGlidesAndArrives)
{
    DattorroCore core;
    core.SetParameterPlain(DattorroCore::kSmoothTimeDelay, 0.01f);
    core.SetSampleRate(kReverbRate);
    EffectRig rig(DattorroCore::kNumInputs, kReverbRate);
    rig.Run(core, Noise(rig.Frames(), 0.5f));
    ASSERT_FLOAT_EQ(core.GetSizeValue(), 1.0f);

    core.SetParameterPlain(DattorroCore::kSize, 0.5f);
    rig.Run(core, Noise(rig.Frames(), 0.5f));
    const float gliding = core.GetSizeValue();
    EXPECT_LT(gliding, 1.0f);
    EXPECT_GT(gliding, 0.5f) << "one block is far less than the glide time";
    const Stereo out = rig.Run(core, Noise(static_cast<size_t>(kReverbRate * 0.2f), 0.5f));
    EXPECT_EQ(core.GetSizeValue(), 0.5f) << "arrived within twenty glide times";
    EXPECT_TRUE(AllFinite(out.left));
}

// Frozen, with "Decay" arrived at 1: the tank neither takes new input nor
// loses energy, and its modulation sits still, so what comes out no longer
// depends on what goes in.
TEST(PlateCore, FrozenTankIgnoresNewInputAndKeepsItsEnergy)
{
    auto makeCore = []()
    {
        auto core = std::make_unique<DattorroCore>();
        core->SetParameterPlain(DattorroCore::kPredelay, 0.0f);
        core->SetParameterPlain(DattorroCore::kDecay, 0.6f);
        core->SetSampleRate(kReverbRate);
        return core;
    };
    std::unique_ptr<DattorroCore> quiet = makeCore();
    std::unique_ptr<DattorroCore> loud = makeCore();
    EffectRig quietRig(DattorroCore::kNumInputs, kReverbRate);
    EffectRig loudRig(DattorroCore::kNumInputs, kReverbRate);
    const std::vector<float> burst = Noise(static_cast<size_t>(kReverbRate / 4), 0.5f);
    quietRig.Run(*quiet, burst);
    loudRig.Run(*loud, burst);

    quiet->SetParameterPlain(DattorroCore::kFreeze, 1.0f);
    loud->SetParameterPlain(DattorroCore::kFreeze, 1.0f);
    // The decay glides to 1 with 0.05 s: after 2 s it has arrived.
    const size_t glide = static_cast<size_t>(2.0f * kReverbRate);
    quietRig.Run(*quiet, std::vector<float>(glide, 0.0f));
    loudRig.Run(*loud, Noise(glide, 0.9f, 777));
    EXPECT_EQ(loud->GetDampingCoefficient(), 0.0f);

    const size_t hold = static_cast<size_t>(4.0f * kReverbRate);
    const Stereo quietOut = quietRig.Run(*quiet, std::vector<float>(hold, 0.0f));
    const Stereo loudOut = loudRig.Run(*loud, Noise(hold, 0.9f, 999));
    EXPECT_EQ(loudOut.left, quietOut.left) << "new input reached the frozen tank";
    EXPECT_EQ(loudOut.right, quietOut.right);

    auto energy = [&](size_t from, size_t count)
    {
        double e = 0.0;
        for (size_t i = from; i < from + count; ++i)
            e += static_cast<double>(quietOut.left[i]) * quietOut.left[i];
        return e;
    };
    const size_t second = static_cast<size_t>(kReverbRate);
    const double first = energy(0, second);
    const double last = energy(hold - second, second);
    EXPECT_GT(first, 0.0);
    EXPECT_GT(last, 0.7 * first) << "the frozen tail decays";
}

} // namespace
} // namespace Velkaro::dsp
