/*
 * Renders the harmonic oscillator and compares the level of each partial with formulas worked out
 * again here in double precision. Neutral sets up an oscillator whose shaping stages change
 * nothing, a test then moves the parameters it is about, calls Start and renders. PowerSpectrum
 * and AmplitudeAt turn the samples into amplitudes, which are held against products of RollOff,
 * OddEven and TiltFactor. Further tests read targets, window values and phases straight from the
 * oscillator after a few blocks, where timing or state matters more than the spectrum.
 */
#include "OscillatorTestRig.h"

#include "dsplib/oscillators/HarmonicOsc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::ChannelRig;
using testing::PowerSpectrum;
using H = HarmonicOsc;

constexpr float kHarmonicOscRate = 48000.0f;
constexpr uint32_t kHarmonicOscFrames = 48;
constexpr size_t kFft = 9600;                     // 5 Hz bins
// 100 blocks, or 0.1 seconds, so that start-up ramps do not smear the spectrum.
constexpr size_t kSettle = 4800;                  // samples skipped before the analysis
// 250 Hz is bin 50, and at ratio 1 the partials lie 50 bins apart, so each can be read from a
// single bin without its neighbours leaking in.
constexpr float kBase = 250.0f;                   // Hz, a whole number of bins
// The 0 dB setting still carries a fixed -9 dB, a factor of about 0.355, which belongs in each
// expected amplitude.
const double kOutputGain = std::pow(10.0, -0.45); // "Volume" at 0 dB

// Middle of step `index` of a stepped record with `count` values.
float Step(int index, int count)
{
    // The middle keeps rounding from tipping the value into a neighbouring step: Step(3, 7) is
    // 0.5, and 0.5 x 7 = 3.5 truncates to 3.
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(count);
}

// An oscillator at kBase Hz with every shaping stage neutral: no tilt,
// balanced odd/even, no formants, no series gain, centred partials, 0 dB,
// up to 512 partials.
struct Neutral
{
    H osc;
    // Three outputs: 0 is left, 1 is right and 2 is the signal of the inner oscillator.
    ChannelRig rig{H::kInputCount, 3, kHarmonicOscFrames};

    // SetParameter takes a normalised value from 0 to 1, SetParameterPlain a value in the
    // parameter's own unit. Tests override these settings between construction and Start, so a new
    // default belongs here and not in Start.
    explicit Neutral(float partials)
    {
        osc.SetParameter(H::kKeyTrack, 1.0f);
        osc.SetParameterPlain(H::kFreq, kBase);
        osc.SetParameterPlain(H::kCoarse, 0.0f);
        osc.SetParameterPlain(H::kFine, 0.0f);
        osc.SetParameter(H::kVolume, 1.0f);
        osc.SetParameter(H::kTilt, 0.5f);
        osc.SetParameter(H::kOddEven, 0.5f);
        osc.SetParameter(H::kStereoOdd, 0.5f);
        osc.SetParameter(H::kStereoEven, 0.5f);
        osc.SetParameter(H::kParSeGain, 0.5f); // 0 dB: the partial-series window changes nothing
        osc.SetParameter(H::kLimit, 1.0f);
        osc.SetParameterPlain(H::kRatio, 1.0f);
        osc.SetParameterPlain(H::kHarmNb, partials);
    }

    void Start() { osc.SetSampleRate(kHarmonicOscRate); }

    // Left and right over the analysis window.
    std::vector<float> Render(uint32_t channel)
    {
        std::vector<float> out;
        // 14400 samples are exactly 300 blocks. The oscillator keeps its state, so a second call
        // renders on from where the first one stopped.
        while (out.size() < kSettle + kFft)
        {
            EXPECT_TRUE(osc.Process(rig.Block()));
            out.insert(out.end(), rig.Out(channel), rig.Out(channel) + kHarmonicOscFrames);
        }
        return std::vector<float>(out.begin() + kSettle, out.begin() + kSettle + kFft);
    }
    // Takes both channels from the same pass. Calling the other overload once per channel would
    // compare two different stretches of time, which matters when the stereo position moves.
    void Render(std::vector<float>& left, std::vector<float>& right)
    {
        left.clear();
        right.clear();
        while (left.size() < kSettle + kFft)
        {
            EXPECT_TRUE(osc.Process(rig.Block()));
            left.insert(left.end(), rig.Out(0), rig.Out(0) + kHarmonicOscFrames);
            right.insert(right.end(), rig.Out(1), rig.Out(1) + kHarmonicOscFrames);
        }
        left = std::vector<float>(left.begin() + kSettle, left.begin() + kSettle + kFft);
        right = std::vector<float>(right.begin() + kSettle, right.begin() + kSettle + kFft);
    }
};

// Sinusoid amplitude at a frequency that falls on a bin, from the
// Blackman-Harris power spectrum (coherent gain 0.35875).
double AmplitudeAt(const std::vector<double>& power, double hz)
{
    // Rounds instead of truncating, so that a product just below a whole number still finds its
    // bin: 500 Hz gives bin 100.
    const size_t bin = static_cast<size_t>(std::lround(hz * kFft / kHarmonicOscRate));
    // A sinusoid of amplitude A spreads over a positive and a negative frequency, so its bin has
    // the magnitude A x 0.35875 x kFft / 2. This solves for A.
    return 2.0 * std::sqrt(power[bin]) / (0.35875 * kFft);
}

double RollOff(int k)
{
    // The cap acts on the fundamental alone: k = 0 would give 1.122 and is held at 1, while k = 1
    // gives 0.911. The expected amplitudes use the square, which is 0.831 for k = 1.
    return std::min(1.0, std::pow(10.0, 1.0 / 20.0) * std::pow(k + 1.0, -0.3));
}

// The balance curves for even and odd harmonic numbers at value e.
double EvenHarmonics(double e)
{
    // The constant is the value of the logistic at e = 0, so the curve starts at 0 there and
    // reaches 0.969 at e = 1. The odd curve is its mirror image, and both are 0.684 at e = 0.5, so
    // even the balanced setting is not a gain of 1.
    return 1.0 / (1.0 + std::exp(3.6 - 9.0 * e)) - 0.026597;
}
double OddHarmonics(double e)
{
    return 1.0 / (1.0 + std::exp(9.0 * e - 5.4)) - 0.026597;
}
// k counts from 0, so an odd k is an even harmonic number. The fundamental takes the larger of the
// two curves and therefore survives at both ends: at e = 0 it has 0.969 while the other even and
// odd curves split as usual.
double OddEven(int k, double e)
{
    if (k == 0)
        return std::max(EvenHarmonics(e), OddHarmonics(e));
    return k % 2 == 1 ? EvenHarmonics(e) : OddHarmonics(e);
}

// Tilt curve tables, read at position 10 x.
double TiltTable(const std::vector<double>& t, double x)
{
    const double p = 10.0 * x;
    // Holding the index at 9 keeps t[i + 1] inside the eleven entries. At x = 1 the weight becomes
    // 1 and the result is the last entry.
    const size_t i = std::min<size_t>(static_cast<size_t>(p), 9);
    return t[i] + (t[i + 1] - t[i]) * (p - i);
}
double TiltFactor(int k, double tau, double theta)
{
    const std::vector<double> positive = {0, 0.003, 0.006, 0.009, 0.012, 0.017, 0.025, 0.04, 0.067, 0.12, 1};
    const std::vector<double> negative = {0, 0.004, 0.008, 0.014, 0.022, 0.032, 0.045, 0.06, 0.1, 0.2, 1};
    const double s = tau > 0 ? -TiltTable(positive, tau) : TiltTable(negative, -tau);
    const double g = std::pow(10.0, s);
    const int kTheta = static_cast<int>(theta);
    // At tau = 0 this takes the first branch with g = 1. The exponent is then 0 and the factor 1,
    // so a neutral tilt needs no case of its own.
    const bool shaped = s <= 0 ? k < kTheta : k >= kTheta;
    if (!shaped)
        return 1.0;
    const double slope = s <= 0 ? 90.0 : 25.0;
    return std::min(1.0, std::pow(2.0, slope * (g - 1.0) * (std::log2(theta) - std::log2(k + 1.0))));
}

TEST(HarmonicOscTest, PartialAmplitudesFollowRollOffTiltAndOddEven)
{
    struct Case
    {
        const char* name;
        float partials;
        float tiltNormalized; // tau = 2 n - 1
        float tiltOffset;
        float oddEvenNormalized;
    };
    const Case cases[] = {
        {"roll-off only", 8, 0.5f, 1, 0.5f},
        {"positive tilt weakens partials below the offset", 8, 0.75f, 4, 0.5f},
        {"negative tilt weakens partials above the offset", 10, 0.35f, 2, 0.5f},
        {"steepest negative tilt", 6, 0.0f, 3, 0.5f},
        {"even harmonics removed", 7, 0.5f, 1, 0.0f},
        {"odd harmonics removed", 7, 0.5f, 1, 1.0f},
        {"leaning odd", 9, 0.5f, 1, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Neutral n(c.partials);
        n.osc.SetParameter(H::kTilt, c.tiltNormalized);
        n.osc.SetParameterPlain(H::kTiltOffset, c.tiltOffset);
        n.osc.SetParameter(H::kOddEven, c.oddEvenNormalized);
        n.Start();
        const std::vector<double> power = PowerSpectrum(n.Render(0));
        const double tau = 2.0 * c.tiltNormalized - 1.0;
        // Runs two partials past the count, where the expected level is 0, so a partial too many
        // is caught as well.
        for (int k = 0; k < static_cast<int>(c.partials) + 2; ++k)
        {
            double expected = 0.0;
            if (k < static_cast<int>(c.partials))
                expected = kOutputGain * RollOff(k) * RollOff(k) * TiltFactor(k, tau, c.tiltOffset) *
                           OddEven(k, c.oddEvenNormalized);
            // The fixed part of the tolerance covers silent partials, where a relative one would
            // shrink to nothing. At an amplitude of 0.2 the two parts add up to 6e-4.
            EXPECT_NEAR(AmplitudeAt(power, kBase * (k + 1)), expected, 2e-4 + 2e-3 * expected)
                << "partial " << k;
        }
    }
}

// Every tenth of the tilt's range reads one entry of its table: both tables
// are pinned entry by entry.
TEST(HarmonicOscTest, TiltReadsEveryEntryOfBothTables)
{
    for (int j = 1; j < 10; ++j)
        for (const double sign : {1.0, -1.0})
        {
            const double tau = sign * 0.1 * j;
            // With either sign six of the eight partials are shaped, k = 0 to 5 for the positive
            // tilt and k = 2 to 7 for the negative one. The other two must stay unchanged.
            const float offset = sign > 0 ? 6.0f : 2.0f;
            SCOPED_TRACE(::testing::Message() << "tilt " << tau);
            Neutral n(8);
            // Inverse of tau = 2 n - 1. The table position 10 |tau| is then j itself, so the entry
            // is read without a share of its neighbour.
            n.osc.SetParameter(H::kTilt, static_cast<float>(0.5 * (tau + 1.0)));
            n.osc.SetParameterPlain(H::kTiltOffset, offset);
            n.Start();
            const std::vector<double> power = PowerSpectrum(n.Render(0));
            for (int k = 0; k < 8; ++k)
            {
                const double expected =
                    kOutputGain * RollOff(k) * RollOff(k) * TiltFactor(k, tau, offset) * OddEven(k, 0.5);
                EXPECT_NEAR(AmplitudeAt(power, kBase * (k + 1)), expected, 2e-4 + 2e-3 * expected)
                    << "partial " << k;
            }
        }
}

TEST(HarmonicOscTest, FormantDepthMixesTheTwoShapesAtTheirLogFrequencyPositions)
{
    struct Case
    {
        int shapeA;
        int shapeB;
        float mix; // normalised "FormAB"
    };
    const Case cases[] = {{3, 3, 0.0f}, {3, 8, 0.5f}, {4, 9, 1.0f}, {0, 5, 0.25f}};
    // A mix of 0 reads shape A alone and a mix of 1 shape B alone. The values between them prove
    // the blend.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shapeA * 100 + c.shapeB);
        Neutral n(40);
        n.osc.SetParameterPlain(H::kFormDepth, 1.0f);
        n.osc.SetParameterPlain(H::kFormSection, 0.0f);
        n.osc.SetParameter(H::kFormA, Step(c.shapeA, 12));
        n.osc.SetParameter(H::kFormB, Step(c.shapeB, 12));
        n.osc.SetParameter(H::kFormAB, c.mix);
        n.Start();
        const std::vector<double> power = PowerSpectrum(n.Render(0));
        const float* a = H::GetFormantShape(c.shapeA);
        const float* b = H::GetFormantShape(c.shapeB);
        for (int k = 0; k < 40; k += 3)
        {
            // Spreads harmonics 1 to 512 over positions 1024 to 2048 by their logarithm. k = 3 is
            // harmonic 4, two of nine octaves up, and lands at 1024 + 227.6 = 1251.6, between
            // entries 1251 and 1252.
            const double p = 1024.0 * std::log10(k + 1.0) / std::log10(512.0) + 1024.0;
            const size_t i = static_cast<size_t>(p);
            const double r = p - i;
            const double va = a[i] + (a[i + 1] - a[i]) * r;
            const double vb = b[i] + (b[i + 1] - b[i]) * r;
            // Position 1024 itself still lies below the envelope, where the
            // shapes count as 1 without a high-pass.
            const double shape = i <= 1024 ? 1.0 : std::clamp(c.mix * vb + (1 - c.mix) * va, 0.0, 1.0);
            const double expected = kOutputGain * RollOff(k) * RollOff(k) * OddEven(k, 0.5) * shape;
            EXPECT_NEAR(AmplitudeAt(power, kBase * (k + 1)), expected, 2e-4 + 3e-3 * expected)
                << "partial " << k;
        }
    }
}

TEST(HarmonicOscTest, HighPassSilencesPartialsBelowTheFormantRange)
{
    Neutral n(12);
    n.osc.SetParameterPlain(H::kFormDepth, 1.0f);
    n.osc.SetParameterPlain(H::kFormSection, 1.0f); // every position below the envelope
    n.osc.SetParameter(H::kHiPassOn, 1.0f);
    n.Start();
    const std::vector<double> power = PowerSpectrum(n.Render(0));
    // The fundamental keeps its full level even with the high-pass on. RollOff(0) is 1, so it is
    // left out of the product.
    EXPECT_NEAR(AmplitudeAt(power, kBase), kOutputGain * OddEven(0, 0.5), 1e-3);
    for (int k = 1; k < 12; ++k)
        EXPECT_LT(AmplitudeAt(power, kBase * (k + 1)), 1e-4) << "partial " << k;
}

TEST(HarmonicOscTest, LimitCapsThePartialCount)
{
    struct Case
    {
        int limitIndex;
        uint32_t partials;
    };
    // Limit step i allows 8 x 2^i partials. The first three cut the 60 requested ones, while step
    // 6 allows 512 and the request itself decides. 60 partials end at 15 kHz, below the 16 kHz at
    // which they drop out.
    const Case cases[] = {{0, 8}, {1, 16}, {2, 32}, {6, 60}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.limitIndex);
        Neutral n(60);
        n.osc.SetParameter(H::kLimit, Step(c.limitIndex, 7));
        n.Start();
        const std::vector<double> power = PowerSpectrum(n.Render(0));
        EXPECT_EQ(n.osc.GetActivePartials(), c.partials);
        EXPECT_GT(AmplitudeAt(power, kBase * c.partials), 1e-3);
        if (c.partials < 60)
            EXPECT_LT(AmplitudeAt(power, kBase * (c.partials + 1)), 1e-5);
    }
}

TEST(HarmonicOscTest, PartialsAtOrAbove16kHzDropOut)
{
    Neutral n(512);
    n.osc.SetParameterPlain(H::kFreq, 1000.0f);
    n.Start();
    const std::vector<double> power = PowerSpectrum(n.Render(0));
    EXPECT_GT(AmplitudeAt(power, 15000.0), 1e-3);
    // The sample rate is a whole multiple of 1 kHz, so harmonics above 24 kHz would fold back onto
    // these same frequencies: harmonic 25 would land on 23 kHz. The loop catches that too.
    for (int h = 16; h <= 23; ++h)
        EXPECT_LT(AmplitudeAt(power, 1000.0 * h), 1e-5) << "harmonic " << h;
    // Nothing folds back between the harmonics either.
    double stray = 0.0;
    // Harmonics are 200 bins apart. The search leaves out 8 bins on each side of them, where the
    // window's main lobe spreads, and starts at bin 10 to stay clear of zero frequency.
    for (size_t bin = 10; bin < power.size(); ++bin)
        if (bin % 200 > 8 && bin % 200 < 192)
            stray = std::max(stray, 2.0 * std::sqrt(power[bin]) / (0.35875 * kFft));
    EXPECT_LT(stray, 1e-4);
}

TEST(HarmonicOscTest, AFractionalPartialCountFadesTheTopPartial)
{
    Neutral n(4.5f);
    n.Start();
    const std::vector<double> power = PowerSpectrum(n.Render(0));
    EXPECT_EQ(n.osc.GetActivePartials(), 5u);
    // The fade is 2^f - 1 for the fractional part f of the count. It runs from 0 to 1, so a
    // partial enters without a jump, and 4.5 partials give the fifth one 0.414.
    EXPECT_NEAR(n.osc.GetTopPartialFade(), std::sqrt(2.0) - 1.0, 1e-4);
    const double full = kOutputGain * RollOff(4) * RollOff(4) * OddEven(4, 0.5);
    EXPECT_NEAR(AmplitudeAt(power, kBase * 5), full * (std::sqrt(2.0) - 1.0), 2e-4);
}

// The block smoothing coefficient is taken for the length of the block in
// which the partial limit changes, as when the smoothing time changes.
TEST(HarmonicOscTest, ALimitChangeRetakesTheBlockSmoothingForThatBlocksLength)
{
    Neutral n(1.0f);
    n.osc.SetParameter(H::kAmpSmoother, 1.0f); // 0.6 s
    n.Start();
    ASSERT_TRUE(n.osc.Process(n.rig.Block()));
    // The first block takes its targets at once instead of smoothing up from zero, as the
    // assertion below confirms. The later change can then be measured from a known start.
    const double before = n.osc.GetLeftTargets()[0];
    ASSERT_NEAR(before, OddEven(0, 0.5), 1e-5);

    n.osc.SetParameter(H::kOddEven, 0.0f);
    // The limit falls from 512 to 64 partials, which does not touch partial 0. It is there to make
    // the coefficient be taken again in the same block that carries the new odd/even target.
    n.osc.SetParameter(H::kLimit, Step(3, 7));
    n.rig.Block().mNumFrames = kHarmonicOscFrames / 2;
    ASSERT_TRUE(n.osc.Process(n.rig.Block()));
    const double frames = kHarmonicOscFrames / 2;
    // A block of 24 samples gives 2000 blocks a second, so beta = 1 - exp(-5 / 1200), about
    // 0.0042. A coefficient kept from the 48-sample block would be about 0.0083, far outside the
    // tolerance.
    const double beta = 1.0 - std::exp(-5.0 / ((kHarmonicOscRate / frames) * 0.6));
    const double moved = (n.osc.GetLeftTargets()[0] - before) / (OddEven(0, 0.0) - before);
    EXPECT_NEAR(moved, beta, 5e-5);
}

// The partial-series window covers its whole span, also the partials above
// the active count: the series FM of the fading ones there reads it.
TEST(HarmonicOscTest, PartialSeriesWindowSpansPartialsAboveTheActiveCount)
{
    Neutral n(1.0f);
    n.osc.SetParameterPlain(H::kPartialSelect, 5.0f); // centre 4
    n.osc.SetParameterPlain(H::kPartialWindow, 6.0f); // half width 3.5: partials 1 to 6
    n.Start();
    ASSERT_TRUE(n.osc.Process(n.rig.Block()));
    ASSERT_EQ(n.osc.GetActivePartials(), 1u);
    for (int k = 1; k < 7; ++k)
    {
        // x runs from 1 to 2 over the span 0.5 to 7.5, and its logarithm carries the sine through
        // one period, so the window is 0 at both edges. The peak falls at x = 1.414, about k =
        // 3.4, below the centre. At k = 4, x is 1.5 and w is about 0.93.
        const double x = (k - (4.0 - 3.5)) / 7.0 + 1.0;
        const double w = 0.5 + 0.5 * std::sin(2.0 * M_PI * std::log2(x) - M_PI / 2.0);
        EXPECT_NEAR(n.osc.GetWindow()[k], w, 1e-4) << "partial " << k;
    }
}

// A new level of the inner oscillator ramps linearly over one engine block
// (48 samples), also when the host's blocks are shorter. The gain is read as
// the difference from a twin left at the floor, over the inner signal.
TEST(HarmonicOscTest, InnerGainRampSpansOneEngineBlockWhateverTheHostBlockLength)
{
    Neutral a(1.0f);
    Neutral b(1.0f);
    a.Start();
    b.Start();
    const uint32_t frames = kHarmonicOscFrames / 4;
    a.rig.Block().mNumFrames = frames;
    b.rig.Block().mNumFrames = frames;
    ASSERT_TRUE(a.osc.Process(a.rig.Block()));
    ASSERT_TRUE(b.osc.Process(b.rig.Block()));

    a.osc.SetParameter(H::kModOscVolume, 1.0f); // 0 dB
    const double floor = std::pow(10.0, -70.0 / 20.0);
    int checked = 0;
    for (uint32_t block = 0; block < 8; ++block)
    {
        ASSERT_TRUE(a.osc.Process(a.rig.Block()));
        ASSERT_TRUE(b.osc.Process(b.rig.Block()));
        for (uint32_t t = 0; t < frames; ++t)
        {
            const double m = a.rig.Out(2)[t];
            // The gain comes from a division by the inner signal, and near its zero crossings
            // rounding errors would swamp the quotient.
            if (std::fabs(m) < 0.1)
                continue;
            // Counts samples from the level change, starting at 1, and stops at 48. With blocks of
            // 12 samples the ramp has to carry on over four of them.
            const double tick = std::min<double>(block * frames + t + 1, kHarmonicOscFrames);
            const double expected = floor + (1.0 - floor) * tick / kHarmonicOscFrames;
            EXPECT_NEAR((a.rig.Out(0)[t] - b.rig.Out(0)[t]) / m, expected, 1e-4)
                << "sample " << block * frames + t;
            ++checked;
        }
    }
    // Makes sure that skipping small samples did not leave the loop with hardly anything to
    // compare.
    EXPECT_GT(checked, 40);
}

TEST(HarmonicOscTest, RatioStretchesThePartialFrequencies)
{
    struct Case
    {
        float ratio;
        std::vector<double> peaks; // Hz
    };
    // Partial k lies at 250 x (1 + k x ratio) Hz. The ratio scales the spacing and leaves the
    // fundamental alone, and these peaks still fall on whole 5 Hz bins.
    const Case cases[] = {
        {1.0f, {250, 500, 750, 1000}}, {2.0f, {250, 750, 1250, 1750}}, {0.5f, {250, 375, 500, 625}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        Neutral n(4);
        n.osc.SetParameterPlain(H::kRatio, c.ratio);
        n.Start();
        const std::vector<double> power = PowerSpectrum(n.Render(0));
        for (size_t k = 0; k < c.peaks.size(); ++k)
        {
            const double expected = kOutputGain * RollOff(static_cast<int>(k)) *
                                    RollOff(static_cast<int>(k)) * OddEven(static_cast<int>(k), 0.5);
            EXPECT_NEAR(AmplitudeAt(power, c.peaks[k]), expected, 1e-3) << "partial " << k;
        }
    }
    // Ratio 0 stacks every partial on the fundamental.
    Neutral n(4);
    n.osc.SetParameterPlain(H::kRatio, 0.0f);
    n.Start();
    const std::vector<double> power = PowerSpectrum(n.Render(0));
    EXPECT_LT(AmplitudeAt(power, 500.0), 1e-5);
    // A lower bound is enough here, as the height of the sum depends on how the phases of the
    // stacked partials meet.
    EXPECT_GT(AmplitudeAt(power, 250.0), 1e-2);
}

TEST(HarmonicOscTest, OddEvenStereoPansOddAndEvenHarmonicsApart)
{
    Neutral n(4);
    n.osc.SetParameter(H::kStereoOdd, 0.0f);  // odd harmonic numbers above the fundamental: left
    n.osc.SetParameter(H::kStereoEven, 1.0f); // even harmonic numbers: right
    n.Start();
    std::vector<float> left;
    std::vector<float> right;
    n.Render(left, right);
    const std::vector<double> pl = PowerSpectrum(left);
    const std::vector<double> pr = PowerSpectrum(right);
    auto centred = [](int k) { return kOutputGain * RollOff(k) * RollOff(k) * OddEven(k, 0.5); };
    struct Expect
    {
        int k;
        double left;
        double right;
    };
    // Multiples of the centred level. A hard pan doubles one side and empties the other, so the
    // two add up to 2 as they do in the centre, and the fundamental stays centred under both
    // controls.
    const Expect expects[] = {{0, 1, 1}, {1, 0, 2}, {2, 2, 0}, {3, 0, 2}};
    for (const Expect& e : expects)
    {
        EXPECT_NEAR(AmplitudeAt(pl, kBase * (e.k + 1)), e.left * centred(e.k), 2e-4) << "partial " << e.k;
        EXPECT_NEAR(AmplitudeAt(pr, kBase * (e.k + 1)), e.right * centred(e.k), 2e-4) << "partial " << e.k;
    }
}

TEST(HarmonicOscTest, MovingStereoModesKeepTheSumOfBothSides)
{
    struct Case
    {
        int mode;
        uint32_t depth;
        uint32_t rateOrPeriods;
    };
    const Case cases[] = {{1, H::kStereoRndDepth, H::kStereoRndRate},
                          {2, H::kStereoPerDepth, H::kStereoPeriods}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Neutral n(6);
        n.osc.SetParameter(H::kSelStereo, c.mode / 2.0f);
        n.osc.SetParameter(c.depth, 1.0f);
        n.osc.SetParameter(c.rateOrPeriods, 0.5f);
        n.Start();
        std::vector<float> left;
        std::vector<float> right;
        n.Render(left, right);
        std::vector<float> sum(left.size());
        double difference = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            // The two gains of a partial add up to 2 wherever it is panned, so half the sum must
            // show the steady centred level while the position moves.
            sum[i] = 0.5f * (left[i] + right[i]);
            difference += std::fabs(left[i] - right[i]);
        }
        const std::vector<double> power = PowerSpectrum(sum);
        for (int k = 0; k < 6; ++k)
        {
            const double expected = kOutputGain * RollOff(k) * RollOff(k) * OddEven(k, 0.5);
            EXPECT_NEAR(AmplitudeAt(power, kBase * (k + 1)), expected, 1e-3) << "partial " << k;
        }
        // A mode that never moved a partial would pass the check of the sum, so the sides must
        // also differ.
        EXPECT_GT(difference / left.size(), 1e-3);
    }
}

TEST(HarmonicOscTest, ConstructionStateIsOneLowPartialAtTheFloorGain)
{
    H osc;
    osc.SetSampleRate(kHarmonicOscRate);
    ChannelRig rig{H::kInputCount, 3, kHarmonicOscFrames};
    ASSERT_TRUE(osc.Process(rig.Block()));
    EXPECT_EQ(osc.GetPartialLimit(), 8u);
    EXPECT_EQ(osc.GetActivePartials(), 1u);
    // 61 semitones below 261.63 Hz, about 7.72 Hz.
    EXPECT_NEAR(osc.GetFrequency(), 261.62558 * std::pow(2.0, -61.0 / 12.0), 1e-3);
    // The volume floor of -70 dB and the fixed -9 dB together, a factor of about 1.1e-4.
    EXPECT_NEAR(osc.GetOutputGain(), std::pow(10.0, -70.0 / 20.0 - 0.45), 1e-7);
}

TEST(HarmonicOscTest, StaysFiniteForAnyParameterValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Value
    {
        bool plain;
        float value;
    };
    const Value values[] = {{false, 0.0f}, {false, 1.0f}, {true, nan}, {true, 1e30f}, {true, -1e30f}};
    for (uint32_t parameter = 0; parameter < H::kParameterCount; ++parameter)
        for (const Value& v : values)
            for (const float modulation : {-1.0f, 1.0f})
            {
                // Each value gets a new oscillator, so a bad one cannot spoil the next case. The
                // inner oscillator and FM are turned up to let a non-finite value spread to the
                // outputs. The tested parameter is set after them, so it also wins when it is one
                // of the two.
                Neutral n(512);
                n.osc.SetParameter(H::kModOscVolume, 1.0f);
                n.osc.SetParameter(H::kFM, 1.0f);
                if (v.plain)
                    n.osc.SetParameterPlain(parameter, v.value);
                else
                    n.osc.SetParameter(parameter, v.value);
                n.Start();
                // Drives all inputs to the same end at once, which pushes the parameter values
                // further out than the settings alone.
                for (uint32_t input = 0; input < H::kInputCount; ++input)
                    n.rig.Modulate(input, modulation);
                for (int b = 0; b < 4; ++b)
                {
                    ASSERT_TRUE(n.osc.Process(n.rig.Block()));
                    for (uint32_t ch = 0; ch < 3; ++ch)
                        for (uint32_t i = 0; i < kHarmonicOscFrames; ++i)
                            ASSERT_TRUE(std::isfinite(n.rig.Out(ch)[i]))
                                << "parameter " << parameter << " value " << v.value << " channel " << ch;
                }
            }
}

TEST(HarmonicOscTest, RefusesBlocksLongerThanTheEngineBlock)
{
    H osc;
    osc.SetSampleRate(kHarmonicOscRate);
    ChannelRig rig{H::kInputCount, 3, 2 * kHarmonicOscFrames};
    EXPECT_FALSE(osc.Process(rig.Block()));
}

// A Shepard phase that wraps moves every phase of the window one partial:
// down the series when it wraps from the top, up when it wraps back. Blocks
// of no samples show the shift alone, without the phases' own advance.
TEST(HarmonicOscTest, AShepardWrapShiftsTheWindowsPhasesByOnePartial)
{
    struct Case
    {
        const char* name;
        float from;
        float to;
        int shift; // the partial each phase of the window is taken from, relative
    };
    const Case cases[] = {
        {"wrap from the top", 0.9f, 0.1f, -1},
        {"wrap back", 0.1f, 0.9f, +1},
        {"no wrap", 0.3f, 0.6f, 0},
    };
    // Centre 4, window 3: partials 1 ... 5 glide.
    constexpr uint32_t kLo = 1;
    constexpr uint32_t kHi = 5;
    for (const Case& c : cases)
    {
        Neutral n(8.0f);
        n.osc.SetParameter(H::kSelEffect, 1.0f); // the effect is trunc(2 x value): Shepard at 1
        n.osc.SetParameterPlain(H::kShepSelect, 4.0f);
        n.osc.SetParameterPlain(H::kShepWindow, 3.0f);
        n.osc.SetParameterPlain(H::kShepPhi, c.from);
        n.Start();
        // 3 blocks and 7 samples: no partial has come back to its start.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(n.osc.Process(n.rig.Block())) << c.name;
        // A reference to the rig's own block, so the lengths set here also hold for the later
        // Process calls that use it.
        ProcessBlock& empty = n.rig.Block();
        empty.mNumFrames = 7;
        ASSERT_TRUE(n.osc.Process(empty)) << c.name;
        empty.mNumFrames = 0;
        ASSERT_TRUE(n.osc.Process(empty)) << c.name;
        // The phases are copied out before the wrap, as the oscillator overwrites its own.
        std::vector<uint32_t> before;
        for (uint32_t k = 0; k < 12; ++k)
            before.push_back(n.osc.GetPhase(k));
        ASSERT_NE(before[kLo], before[kLo + 1]) << c.name << ": the phases must differ to show a shift";
        n.osc.SetParameterPlain(H::kShepPhi, c.to);
        ASSERT_TRUE(n.osc.Process(empty)) << c.name;
        for (uint32_t k = 0; k < 12; ++k)
        {
            const bool inWindow = k >= kLo && k <= kHi;
            // After a wrap from the top, partial 1 holds the old phase of 0 and partial 5 that of
            // 4. After a wrap back, partial 5 takes the phase of 6, from outside the window.
            // Partials outside the window keep their own.
            const uint32_t from = inWindow ? static_cast<uint32_t>(static_cast<int>(k) + c.shift) : k;
            EXPECT_EQ(n.osc.GetPhase(k), before[from]) << c.name << ", partial " << k;
        }
    }
}

} // namespace
} // namespace Velkaro::dsp
