/*
 * Checks NoiseGenerator in two ways: by the statistics of long renders and by exact comparison of
 * short ones. For the statistics, RenderNoise produces a signal, PowerSpectrum averages its
 * spectrum and SlopeDbPerOctave fits a line through it. The exact tests rely on a fixed seed, so
 * that a generator can be matched sample by sample with RandomGenerator, with a model written out
 * in the test, or with a second generator that was set up differently.
 */
#include "GeneratorHarness.h"

#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/generators/NoiseGenerator.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::BlockHarness;

// A fixed seed makes renders repeatable and lets separate generators draw the same sequence, which
// the exact comparisons depend on.
constexpr uint32_t kSeed = 0x2545F491u;

// Renders `samples` samples of one noise type (and colour) after `warmUp`
// samples that let the integrators and the DC blocker settle.
std::vector<float> RenderNoise(float sampleRate, int type, size_t samples, float colour = 0.0f,
                               size_t warmUp = 0, uint32_t seed = kSeed)
{
    NoiseGenerator noise(seed);
    noise.SetParameterPlain(NoiseGenerator::kNoiseType, static_cast<float>(type));
    noise.SetParameter(NoiseGenerator::kNoiseColor, colour);
    noise.SetSampleRate(sampleRate);
    const uint32_t frames = GetEngineBlockSize(sampleRate);
    BlockHarness h(0, 1, frames);
    std::vector<float> out;
    // Rendering goes on in whole blocks and can overshoot by less than one block, which the extra
    // frames cover. For 1000 samples in blocks of 44, 23 blocks give 1012 samples and the last 12
    // are dropped.
    out.reserve(warmUp + samples + frames);
    while (out.size() < warmUp + samples)
    {
        EXPECT_TRUE(noise.Process(h.Block()));
        out.insert(out.end(), h.Output(0), h.Output(0) + frames);
    }
    return std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(warmUp),
                              out.begin() + static_cast<std::ptrdiff_t>(warmUp + samples));
}

// Welch power spectrum (Hann window, half overlap) by FFTW.
std::vector<double> PowerSpectrum(const std::vector<float>& x, int segment)
{
    std::vector<float> in(static_cast<size_t>(segment));
    std::vector<fftwf_complex> out(static_cast<size_t>(segment / 2 + 1));
    // The plan keeps the addresses of both arrays, so neither vector may be resized until the plan
    // is destroyed.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(segment, in.data(), out.data(), FFTW_ESTIMATE);
    std::vector<double> power(out.size(), 0.0);
    int count = 0;
    // The segments advance by half their length: 2^18 samples with a segment of 4096 give 127 of
    // them, enough averaging to steady the noisy estimate.
    for (size_t start = 0; start + static_cast<size_t>(segment) <= x.size();
         start += static_cast<size_t>(segment / 2))
    {
        for (int i = 0; i < segment; ++i)
        {
            // Dividing by segment rather than segment - 1 gives the periodic window, whose
            // half-overlapped copies add up to a constant.
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / segment);
            in[static_cast<size_t>(i)] = static_cast<float>(w * x[start + static_cast<size_t>(i)]);
        }
        fftwf_execute(plan);
        for (size_t k = 0; k < out.size(); ++k)
            power[k] +=
                static_cast<double>(out[k][0]) * out[k][0] + static_cast<double>(out[k][1]) * out[k][1];
        ++count;
    }
    fftwf_destroy_plan(plan);
    for (double& p : power)
        p /= count;
    return power;
}

// Least-squares slope of the spectrum in dB per octave between two
// frequencies.
double SlopeDbPerOctave(const std::vector<double>& power, double binHz, double lowHz, double highHz)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    // Bin 0 is left out because it has no logarithm.
    for (size_t k = 1; k < power.size(); ++k)
    {
        const double f = static_cast<double>(k) * binHz;
        if (f < lowHz || f > highHz)
            continue;
        const double x = std::log2(f);
        const double y = 10.0 * std::log10(power[k]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++n;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

TEST(NoiseGeneratorTest, SpectraHaveTheirSlopes)
{
    struct Case
    {
        int type;
        float colour;
        double lowHz;
        double highHz;
        double slope; // dB per octave
    };
    // Each range covers only the part of the spectrum where the slope is expected to be straight.
    // The last four rows reach the same slopes as brown, pink, white and rising through the colour
    // parameter alone.
    const Case cases[] = {
        {NoiseGenerator::kWhite, 0.0f, 100.0, 16000.0, 0.0},
        {NoiseGenerator::kPink, 0.0f, 100.0, 3000.0, -3.0},
        {NoiseGenerator::kBrown, 0.0f, 200.0, 4000.0, -6.0},
        {NoiseGenerator::kDarker, 0.0f, 200.0, 3000.0, -9.0},
        {NoiseGenerator::kRising, 0.0f, 100.0, 6000.0, 6.0},
        {NoiseGenerator::kColourMorph, 0.0f, 200.0, 4000.0, -6.0},
        {NoiseGenerator::kColourMorph, 0.25f, 100.0, 3000.0, -3.0},
        {NoiseGenerator::kColourMorph, 0.5f, 100.0, 16000.0, 0.0},
        {NoiseGenerator::kColourMorph, 1.0f, 100.0, 6000.0, 6.0},
    };
    constexpr float sampleRate = 48000.0f;
    constexpr int segment = 4096;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << ", colour " << c.colour);
        // One second of warm-up comes before the samples that are analysed, so the filters'
        // starting transient does not bend the low end of the spectrum.
        const std::vector<float> x = RenderNoise(sampleRate, c.type, 1u << 18, c.colour, 48000);
        const std::vector<double> power = PowerSpectrum(x, segment);
        EXPECT_NEAR(SlopeDbPerOctave(power, sampleRate / segment, c.lowHz, c.highHz), c.slope, 0.6);
        for (float v : x)
        {
            ASSERT_LE(std::fabs(v), 1.0f);
            ASSERT_TRUE(std::isfinite(v));
        }
    }
}

TEST(NoiseGeneratorTest, WhiteIsTheSeededBipolarSequence)
{
    const std::vector<float> x = RenderNoise(44100.0f, NoiseGenerator::kWhite, 1000);
    // White takes one draw per sample from the first sample on, so a reference with the same seed
    // stays in step with it.
    RandomGenerator reference(kSeed);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(x[i], std::clamp(reference.NextBipolar(), -1.0f, 1.0f)) << i;
    // Pink has no simple reference here; two separate renders only have to agree with each other.
    EXPECT_EQ(RenderNoise(44100.0f, NoiseGenerator::kPink, 500),
              RenderNoise(44100.0f, NoiseGenerator::kPink, 500));
}

// Brown integrates the white sequence, scaled by 0.029853828, through the
// 20 Hz DC blocker; darker does the same to the pink noise and scales the
// result by 0.2238721 (at 44100 Hz, where no rate correction applies).
TEST(NoiseGeneratorTest, BrownAndDarkerIntegrateWhiteAndPinkWithTheirGains)
{
    // Models a running sum followed by a first-order high-pass at 20 Hz. Without the high-pass the
    // sum of random values would wander without limit.
    const auto integrate = [](const std::vector<float>& x)
    {
        // Bilinear-transform coefficients at 44100 Hz: m is about 701.9, a about 0.99858 and b
        // about -0.99715.
        const double m = 44100.0 / (20.0 * std::numbers::pi);
        const double a = m / (m + 1.0);
        const double b = (1.0 - m) / (1.0 + m);
        double integrator = 0.0;
        double state = 0.0;
        std::vector<double> out(x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            integrator += x[i];
            const double u = a * integrator * 0.029853828;
            out[i] = state + u;
            // The state holds everything the next output needs from this sample, so that y[n] =
            // u[n] - u[n-1] - b * y[n-1]. A constant u therefore cancels and the output decays to
            // zero.
            state = -u - b * out[i];
        }
        return out;
    };
    constexpr size_t kSamples = 4410;
    // No warm-up here: the model starts with zero sum and zero state, and the rendered noise has
    // to start from the same point. Equal seeds make the white and pink renders match what the
    // brown and darker types integrate internally.
    const std::vector<double> brown = integrate(RenderNoise(44100.0f, NoiseGenerator::kWhite, kSamples));
    const std::vector<double> darker = integrate(RenderNoise(44100.0f, NoiseGenerator::kPink, kSamples));
    const std::vector<float> renderedBrown = RenderNoise(44100.0f, NoiseGenerator::kBrown, kSamples);
    const std::vector<float> renderedDarker = RenderNoise(44100.0f, NoiseGenerator::kDarker, kSamples);
    for (size_t i = 0; i < kSamples; ++i)
    {
        // The tolerance grows with the signal, since the model works in double precision and the
        // rendered samples are floats.
        ASSERT_NEAR(renderedBrown[i], brown[i], 1e-4 * (1.0 + std::fabs(brown[i]))) << i;
        ASSERT_NEAR(renderedDarker[i], 0.2238721 * darker[i], 1e-4 * (1.0 + std::fabs(darker[i]))) << i;
    }
}

TEST(NoiseGeneratorTest, ColourMorphLandsExactlyOnTheFixedTypes)
{
    struct Case
    {
        float colour;
        int type;
    };
    // These colours are exact in binary, so the morph sits precisely on each point, and even a
    // tiny share of a neighbouring noise would break the exact comparison.
    const Case cases[] = {
        {0.0f, NoiseGenerator::kBrown}, {0.25f, NoiseGenerator::kPink}, {0.5f, NoiseGenerator::kWhite}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "colour " << c.colour);
        EXPECT_EQ(RenderNoise(48000.0f, NoiseGenerator::kColourMorph, 4800, c.colour),
                  RenderNoise(48000.0f, c.type, 4800));
    }
}

TEST(NoiseGeneratorTest, ColourInputOffsetsTheColour)
{
    NoiseGenerator noise(kSeed);
    noise.SetParameterPlain(NoiseGenerator::kNoiseType, 5.0f);
    noise.SetParameter(NoiseGenerator::kNoiseColor, 0.25f);
    noise.SetSampleRate(48000.0f);
    BlockHarness h(1, 1, 48);
    // The input is added to the parameter: 0.25 alone would be pink, while 0.25 + 0.25 gives the
    // white sequence that the reference can predict.
    h.Modulate(0, 0.25f); // 0.5: white
    ASSERT_TRUE(noise.Process(h.Block()));
    RandomGenerator reference(kSeed);
    for (uint32_t i = 0; i < 48; ++i)
        EXPECT_EQ(h.Output(0)[i], reference.NextBipolar()) << i;
}

TEST(NoiseGeneratorTest, TypeChangeStartsTheFiltersFromSilence)
{
    // Both advance the random state by the same amount, one through the
    // brown filters and one as plain white; after the switch to pink both
    // filters start from silence, so the outputs agree.
    constexpr float sampleRate = 48000.0f;
    NoiseGenerator a(kSeed);
    NoiseGenerator b(kSeed);
    a.SetParameterPlain(NoiseGenerator::kNoiseType, 3.0f);
    b.SetParameterPlain(NoiseGenerator::kNoiseType, 1.0f);
    a.SetSampleRate(sampleRate);
    b.SetSampleRate(sampleRate);
    BlockHarness ha(0, 1, 48);
    BlockHarness hb(0, 1, 48);
    for (int i = 0; i < 20; ++i)
    {
        a.Process(ha.Block());
        b.Process(hb.Block());
    }
    // Sums left over from the brown filters would make a differ from b in the first samples after
    // the switch.
    a.SetParameterPlain(NoiseGenerator::kNoiseType, 2.0f);
    b.SetParameterPlain(NoiseGenerator::kNoiseType, 2.0f);
    for (int i = 0; i < 5; ++i)
    {
        a.Process(ha.Block());
        b.Process(hb.Block());
        for (uint32_t k = 0; k < 48; ++k)
            ASSERT_EQ(ha.Output(0)[k], hb.Output(0)[k]) << "block " << i << " sample " << k;
    }
}

TEST(NoiseGeneratorTest, CoefficientsFollowTheSampleRate)
{
    struct Case
    {
        float sampleRate;
        double risingGain;
        uint32_t pinkStages;
    };
    // The rising gain has three regimes: constant up to 44100 Hz, an exponent linear in the rate
    // at 46000 Hz, and one logarithmic in the rate from 48000 Hz. The linear one joins the
    // constant without a step, as 44100 / 60000 = 0.735. At 46000 Hz the factor is 10^0.0317, a
    // gain of about 0.4536.
    const Case cases[] = {
        {44100.0f, 0.4216965, 7},
        {48000.0f, 0.4216965 * std::pow(10.0, 0.325 * std::log2(48000.0 / 44100.0) + 0.065), 7},
        {46000.0f, 0.4216965 * std::pow(10.0, 46000.0 / 60000.0 - 0.735), 7},
        {22050.0f, 0.4216965, 6},
        {192000.0f, 0.4216965 * std::pow(10.0, 0.325 * std::log2(192000.0 / 44100.0) + 0.065), 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.sampleRate << " Hz");
        NoiseGenerator noise(kSeed);
        noise.SetSampleRate(c.sampleRate);
        EXPECT_NEAR(noise.GetRisingGain(), c.risingGain, 1e-6);
        EXPECT_EQ(noise.GetPinkStageCount(), c.pinkStages);
        // The pink level rises 3.5 dB per octave of rate up to 88200 Hz and
        // 1 dB per octave above; the weights fall 6 dB per stage.
        const double fs = c.sampleRate;
        // Both branches give 3.5 dB at 88200 Hz, so the level is continuous there.
        const double levelDb = fs <= 88200.0 ? 3.5 * std::log2(fs / 44100.0) : std::log2(fs / 88200.0) + 3.5;
        double weights = 0.0;
        for (uint32_t k = 0; k < c.pinkStages; ++k)
            weights += std::pow(10.0, -0.3 * k);
        // Dividing by the sum of the weights keeps the level independent of the number of stages.
        // At 44100 Hz the level is 0 dB and seven weights add up to about 1.989, which gives a
        // gain of about 7.10.
        const double pinkGain = std::pow(10.0, levelDb / 20.0) * 14.125375 / weights;
        EXPECT_NEAR(noise.GetPinkGain(), pinkGain, pinkGain * 1e-5);
    }
}

TEST(NoiseGeneratorTest, BrownHasNoDcOffset)
{
    const std::vector<float> x = RenderNoise(48000.0f, NoiseGenerator::kBrown, 1u << 19, 0.0f, 48000);
    double mean = 0.0, energy = 0.0;
    for (float v : x)
    {
        mean += v;
        energy += static_cast<double>(v) * v;
    }
    mean /= static_cast<double>(x.size());
    const double rms = std::sqrt(energy / static_cast<double>(x.size()));
    // The limit is relative to the signal's own level, because the mean of a finite stretch of
    // low-frequency noise is never quite zero. About 11 seconds are averaged to keep it small.
    EXPECT_LT(std::fabs(mean), 0.1 * rms);
}

// At sample rates whose Nyquist frequency lies at or below the 20 kHz
// corner of the rising noise's low-pass, the section must stay stable.
TEST(NoiseGeneratorTest, EveryTypeStaysBoundedAtEverySampleRate)
{
    // 8000 and 32000 Hz put the Nyquist frequency below the corner and 40000 Hz puts it exactly
    // there.
    for (float sampleRate : {8000.0f, 22050.0f, 32000.0f, 40000.0f, 44100.0f, 96000.0f, 192000.0f})
        for (int type = 0; type <= 5; ++type)
        {
            SCOPED_TRACE(::testing::Message() << sampleRate << " Hz, type " << type);
            // The colour only affects type 5, where 0.8 mixes between white and rising noise.
            const std::vector<float> x = RenderNoise(sampleRate, type, static_cast<size_t>(sampleRate), 0.8f);
            double energy = 0.0;
            for (float v : x)
            {
                ASSERT_TRUE(std::isfinite(v));
                energy += static_cast<double>(v) * v;
            }
            const double rms = std::sqrt(energy / static_cast<double>(x.size()));
            // Samples are clamped to -1..1, so a filter that diverged could still deliver finite
            // values. It would then sit at the limits and show up as an RMS near 1.
            EXPECT_LT(rms, 0.9) << "pinned to the clamp";
            EXPECT_GT(rms, 1e-4) << "silent";
        }
}

TEST(NoiseGeneratorTest, TypeOutsideItsRangeIsClamped)
{
    EXPECT_EQ(RenderNoise(48000.0f, 40, 480, 0.7f),
              RenderNoise(48000.0f, NoiseGenerator::kColourMorph, 480, 0.7f));
    EXPECT_EQ(RenderNoise(48000.0f, -6, 480), RenderNoise(48000.0f, NoiseGenerator::kRising, 480));
    // A NaN type selects type 0, the rising noise. The NaN colour is set as well to show that it
    // does not reach the output of a type that ignores colour.
    NoiseGenerator nan(kSeed);
    nan.SetParameterPlain(NoiseGenerator::kNoiseType, std::numeric_limits<float>::quiet_NaN());
    nan.SetParameter(NoiseGenerator::kNoiseColor, std::numeric_limits<float>::quiet_NaN());
    nan.SetSampleRate(48000.0f);
    BlockHarness h(0, 1, 48);
    ASSERT_TRUE(nan.Process(h.Block()));
    const std::vector<float> rising = RenderNoise(48000.0f, NoiseGenerator::kRising, 48);
    for (uint32_t i = 0; i < 48; ++i)
        EXPECT_EQ(h.Output(0)[i], rising[i]) << i;
}

TEST(NoiseGeneratorTest, RendersBlocksLongerThanItsWorkBufferInPieces)
{
    NoiseGenerator whole(kSeed);
    NoiseGenerator pieces(kSeed);
    for (NoiseGenerator* n : {&whole, &pieces})
    {
        n->SetParameterPlain(NoiseGenerator::kNoiseType, 5.0f);
        // A colour between brown and pink keeps filter state in use, so the comparison fails if
        // any of it is lost or reset where the long block is divided.
        n->SetParameter(NoiseGenerator::kNoiseColor, 0.1f);
        n->SetSampleRate(48000.0f);
    }
    // Two engine blocks in one call. Unlike ModOsc, this generator accepts a block longer than one
    // millisecond.
    BlockHarness big(0, 1, 96);
    BlockHarness small(0, 1, 48);
    ASSERT_TRUE(whole.Process(big.Block()));
    for (int half = 0; half < 2; ++half)
    {
        ASSERT_TRUE(pieces.Process(small.Block()));
        for (uint32_t i = 0; i < 48; ++i)
            ASSERT_EQ(big.Output(0)[48 * half + i], small.Output(0)[i]) << half << " " << i;
    }
}

} // namespace
} // namespace Velkaro::dsp
