/*
 * Checks a stereo voice filter on three levels: its control laws, its sound against an independent
 * linear model, and its vectorised kernels against scalar code. The single-filter tests set
 * parameters, push blocks through a VoiceStageHarness, then read the smoothed values and
 * coefficients or the output samples. The linear model works in double precision and supplies the
 * expected gains. The kernel tests bypass parameters and smoothing: they compute coefficients
 * directly and demand equal samples from two implementations given the same signal and memory. The
 * batch tests run twin sets of filters, one filtering at once and one deferring its work, and
 * compare the two after Flush.
 */
#include "engine/voices/ZamVCF.h"

#include "dsplib/framework/EngineBlockSize.h"
#include "tests/engine/voices/VoiceStageHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::ToDb;
using testing::ToneAmplitude;
using testing::VoiceStageHarness;

// These rates reach both branches of the oversampling rule. 44.1 and 48 kHz take the fixed factor
// 4, 88.2 and 96 kHz the fixed factor 2; the others derive theirs, which gives 8 at 22.05 kHz, 6
// at 32 kHz, 3 at 64 kHz and 1 at the two highest rates.
constexpr float kZamVCFHostRates[] = {22050.0f, 32000.0f, 44100.0f,  48000.0f, 64000.0f,
                                      88200.0f, 96000.0f, 176400.0f, 192000.0f};

// The filter's small-signal model, written from its published laws in double
// precision with exact powers: two sections, the delayed resonance loop, the
// input held for the steps of a frame and the steps averaged back. Below the
// saturators' knee (S(x) = x - 8 x^3 / 27 + ...) the filter is this linear
// system.
struct ReferenceFilter
{
    // The constructor fixes these values and the response methods just read them, so one object
    // can be asked about many frequencies.
    int os = 1;
    double rate = 48000.0;
    double v = 0.0;
    // Scales the resonance loop. It is zero at zero resonance, which leaves two sections in
    // series.
    double k = 0.0;
    double s1[5] = {}; // b0, b1, b2, a1, a2
    double s2[5] = {};

    ReferenceFilter(double cutoff, double resonance, double gainDb, double hostRate) : rate(hostRate)
    {
        // Four or two steps at the common rates, else enough for 176.4 kHz.
        const int whole = static_cast<int>(hostRate);
        // The truncated rate is compared, so 44100.5 Hz still counts as 44100 and gets 4 steps.
        // Elsewhere the factor is the smallest that reaches 176.4 kHz: 32000 Hz gives 5.5125,
        // rounded up to 6, hence steps at 192 kHz. The limit of 16 binds below 11025 Hz.
        os = (whole == 44100 || whole == 48000) ? 4
             : (whole == 88200 || whole == 96000)
                 ? 2
                 : std::min(16, static_cast<int>(std::ceil(176400.0 / hostRate)));
        const double g = std::pow(10.0, gainDb / 20.0);
        // The inverse gain undoes the sample gain, and the decibel term puts part of it back. At 0
        // dB this leaves 10^-0.615, about 0.2427. At -80 dB the inverse just reaches its limit of
        // 1e4 and v is about 3.51.
        v = std::min(1.0 / g, 1e4) * std::pow(10.0, 0.0355 * gainDb - 0.615);
        // The bracket shrinks as the cutoff rises, and its cap holds up to just under 1300 Hz.
        // With resonance 4 the capped value is 4 x 0.192 x 1.1495 = 0.8828; at 3000 Hz the bracket
        // is about 1.0458 and k about 0.8032.
        k = resonance * 0.192 *
            std::min(0.9 + 0.3685 * std::exp(7.897023e-5 * (260.0 - 4.0 * cutoff)), 1.1495);
        const double h = std::min(0.95 + 0.18333334 * std::exp(-3.5 * g), 1.1025);
        // Corners are expressed per step, so os must be known by now. For 1000 Hz at a 48 kHz host
        // rate and 0 dB, h is 0.9555 and beta 1.0293e-9, which puts the two corners at 0.03686 and
        // 0.05425 radians per step.
        const double beta = cutoff * 2.0682241e-7 * h / std::max(os * hostRate, 176400.0);
        Section(35805744.0 * beta, 0.7161149, s1);
        Section(52704624.0 * beta, 3.3333333, s2);
    }

    // Second-order low-pass, divided through by 1 + alpha so that the leading denominator
    // coefficient is 1 and need not be stored. The numerator sum equals the denominator sum, so
    // the gain at DC is exactly one; the DC figures used further down depend on this.
    static void Section(double omega, double damping, double* c)
    {
        // At a corner of zero the numerator would vanish and both poles would sit on the unit
        // circle at DC, leaving zero over zero. The floor keeps the section defined for very low
        // cutoffs.
        omega = std::max(omega, 1e-3);
        const double alpha = damping * 0.5 * std::sin(omega);
        const double d = 1.0 / (1.0 + alpha);
        c[1] = (1.0 - std::cos(omega)) * d;
        c[0] = c[2] = 0.5 * c[1];
        c[3] = -2.0 * std::cos(omega) * d;
        c[4] = (1.0 - alpha) * d;
    }

    // At the step rate, theta radians per step.
    std::complex<double> StepResponse(double theta) const
    {
        const std::complex<double> z = std::polar(1.0, -theta);
        // The first section enters with its b0 term scaled by -0.95 and its other two terms
        // unchanged. At DC, where b1 is 2 b0 and b2 is b0, that makes 2.05 b0 over 4 b0: a gain of
        // 0.5125 instead of 1.
        const std::complex<double> nb0 = -0.95 * s1[0];
        const std::complex<double> a1 = 1.0 + s1[3] * z + s1[4] * z * z;
        const std::complex<double> n1 = s1[1] * z + s1[2] * z * z;
        const std::complex<double> g2 =
            (s2[0] + s2[1] * z + s2[2] * z * z) / (1.0 + s2[3] * z + s2[4] * z * z);
        // The loop is solved in closed form here. The lone z in the denominator is its one-step
        // delay, and the loop signal mixes the second section's output with a fixed share taken
        // ahead of it. With k = 0 the denominator is plain a1, and the DC gain becomes 8.5 x
        // 0.5125 x v.
        return 8.5 * v * g2 * (nb0 + n1) / (a1 - 2.4 * k * nb0 * z * (2.43 * g2 - 1.05));
    }

    // At the host rate: hold, filter and average fold the step response's
    // images back with the Fejer weights |sum_m e^(-j theta m)|^2.
    double Magnitude(double frequency) const
    {
        const double omega = 2.0 * std::numbers::pi * frequency / rate;
        std::complex<double> total = 0.0;
        // One host frequency stands for os step frequencies, 2 pi / os apart. They land on the
        // same output tone, so they are added as complex numbers before the magnitude is taken. At
        // DC the hold sum is os for image 0 and zero for the others, so the result is simply the
        // step response at DC.
        for (int image = 0; image < os; ++image)
        {
            const double theta = (omega - 2.0 * std::numbers::pi * image) / os;
            std::complex<double> hold = 0.0;
            for (int m = 0; m < os; ++m)
                hold += std::polar(1.0, -theta * m);
            total += std::norm(hold) * StepResponse(theta);
        }
        return std::abs(total) / (os * os);
    }
};

// Pairs one filter with a harness that fits its host rate. googletest builds a new fixture for
// each test, but inside a test the same filter object lives through repeated Configure calls.
class ZamVCFTest : public ::testing::Test
{
protected:
    // Must run before mHarness is used, which is null until then. Rebuilding the harness makes its
    // block size follow the rate and drops the controls of an earlier case. Tests that check
    // values after a single block count on the smoothers starting at these settings, not gliding
    // from the previous case.
    void Configure(float rate, float cutoff, float resonance, float gainDb = 0.0f)
    {
        mFilter.SetSampleRate(rate);
        mFilter.SetPlainParameter(ZamVCF::kCutoff, cutoff);
        mFilter.SetPlainParameter(ZamVCF::kResonance, resonance);
        mFilter.SetPlainParameter(ZamVCF::kSampleGain, gainDb);
        mHarness = std::make_unique<VoiceStageHarness>(ZamVCF::kNumInputs, ZamVCF::kNumOutputs,
                                                       GetEngineBlockSize(rate));
    }

    // Gain of a small tone (linear range of the saturators), settled.
    double MeasureGain(float rate, double frequency)
    {
        // Half a second lets the onset ring out before the measurement starts; at high resonance
        // the decaying ringing would otherwise be counted as part of the tone.
        const auto settle = static_cast<size_t>(rate * 0.5);
        const auto window = static_cast<size_t>(rate * 0.1); // whole cycles for multiples of 10 Hz
        // At this level the cubic term of the saturator is about 3e-7 of the input, so output over
        // input is the linear gain that ReferenceFilter predicts.
        const double amplitude = 1e-3;
        const std::vector<float> x = testing::Sine(frequency, rate, amplitude, settle + window);
        std::vector<float> left;
        std::vector<float> right;
        // Both channels carry the same tone, and the left one alone is measured.
        mHarness->RunStereo(mFilter, x, x, left, right);
        return ToneAmplitude(left, frequency, rate, settle, window) / amplitude;
    }

    ZamVCF mFilter;
    std::unique_ptr<VoiceStageHarness> mHarness;
};

TEST(ZamVCFRates, PicksBlockSizeAndOversamplingFromTheHostRate)
{
    struct Case
    {
        float rate;
        uint32_t blockSize;
        uint32_t oversampling;
    };
    // The rates without a fixed factor step at 176.4 kHz or more.
    const Case cases[] = {{44100.0f, 44, 4},   {48000.0f, 48, 4},   {88200.0f, 88, 2},  {96000.0f, 96, 2},
                          {192000.0f, 192, 1}, {176400.0f, 176, 1}, {44100.5f, 44, 4},  {22050.0f, 24, 8},
                          {32000.0f, 32, 6},   {64000.0f, 64, 3},   {11025.0f, 12, 16}, {4000.0f, 4, 16},
                          {50000.0f, 48, 4},   {120000.0f, 120, 2}};
    // Some derived factors: 50 kHz needs 3.53 steps and gets 4, 120 kHz needs 1.47 and gets 2. 4
    // kHz would need 45, so the limit of 16 decides and leaves it stepping at 64 kHz.
    for (const Case& c : cases)
    {
        ZamVCF filter;
        filter.SetSampleRate(c.rate);
        EXPECT_EQ(filter.GetBlockSize(), c.blockSize) << c.rate;
        EXPECT_EQ(filter.GetOversampling(), c.oversampling) << c.rate;
    }
}

TEST_F(ZamVCFTest, ControlValuesAtOneKilohertzFollowTheModelsLaws)
{
    Configure(48000.0f, 1000.0f, 0.0f);
    // The coefficients are read after a block has run, so that they belong to the new settings.
    // One block is enough because the smoothers start at their targets.
    ASSERT_TRUE(mHarness->Run(mFilter, 48));
    const ZamVCF::Coefficients& k = mFilter.GetCoefficients();
    EXPECT_NEAR(k.omega1, 0.036855f, 2e-6f);
    EXPECT_NEAR(k.omega2, 0.054249f, 2e-6f);
    EXPECT_NEAR(k.inputGain, 0.24266f, 1e-5f);
    // Exact equality is intended: zero resonance must open the loop fully, not almost.
    EXPECT_EQ(k.feedback, 0.0f);
}

// The corners rise a little for quiet samples: h = min(0.95 + 0.18333334 x
// 2^(-5.0494328 g), 1.1025) times the cutoff's own law; from about -26 dB
// down the cap holds.
TEST_F(ZamVCFTest, QuietSamplesRaiseTheCornersUpToTheirCap)
{
    struct Case
    {
        float gainDb;
        double h;
    };
    // The first two cases sit on the cap. At -12 dB the linear gain is 0.2512, the power of two
    // 0.4151 and h about 1.0261, so this case tests the curve itself.
    const Case cases[] = {{-80.0f, 1.1025},
                          {-40.0f, 1.1025},
                          {-12.0f, 0.95 + 0.18333334 * std::exp2(-5.0494328 * std::pow(10.0, -0.6))}};
    for (const Case& c : cases)
    {
        Configure(48000.0f, 1000.0f, 0.0f, c.gainDb);
        ASSERT_TRUE(mHarness->Run(mFilter, 48));
        const ZamVCF::Coefficients& k = mFilter.GetCoefficients();
        // The divisor is the step rate, four steps per sample at 48 kHz. The exponent factor
        // 5.0494328 is 3.5 / ln 2, so this is the same law as the exp(-3.5 g) in ReferenceFilter.
        const double beta = 1000.0 * 2.0682241e-7 * c.h / (4.0 * 48000.0);
        EXPECT_NEAR(k.omega1, 35805744.0 * beta, 2e-6) << c.gainDb;
        EXPECT_NEAR(k.omega2, 52704624.0 * beta, 2e-6) << c.gainDb;
    }
}

// While the gain glides, the drive law takes the smoothed linear gain for its
// inverse but the decibel value as set, unsmoothed.
TEST_F(ZamVCFTest, DriveTakesTheSetDecibelsWhileTheGainGlides)
{
    struct Case
    {
        float fromDb;
        float toDb;
    };
    const Case cases[] = {{0.0f, -20.0f}, {-30.0f, 12.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.fromDb << " dB to " << c.toDb << " dB");
        // The first block settles the filter at the starting gain. The change after it is then
        // followed by a single block, which leaves the smoothed gain on its way.
        Configure(48000.0f, 1000.0f, 0.0f, c.fromDb);
        ASSERT_TRUE(mHarness->Run(mFilter, 48));
        mFilter.SetPlainParameter(ZamVCF::kSampleGain, c.toDb);
        ASSERT_TRUE(mHarness->Run(mFilter, 48));
        const double g = mFilter.GetSmoothedGain();
        // Guards the premise of the test. Once the gain has settled, the smoothed and the set
        // value agree and the check below could not tell which of them the drive law uses.
        ASSERT_GT(std::fabs(20.0 * std::log10(g) - c.toDb), 1.0) << "the gain should still be gliding";
        // The two inputs are mixed on purpose: g is the value in mid-glide, toDb the final target.
        // For the first case the decibel factor is already 10^(-0.71 - 0.615), about 0.0473, while
        // 1/g is still rising towards 10.
        const double expected = std::min(1.0 / g, 10000.0) * std::pow(10.0, 0.0355 * c.toDb - 0.615);
        EXPECT_NEAR(mFilter.GetCoefficients().inputGain, expected, expected * 1e-5);
    }
}

TEST_F(ZamVCFTest, FullResonanceGainIsCappedBelowThirteenHundredHertzAndFallsTowardsTheTop)
{
    struct Case
    {
        float cutoff;
        float feedback;
    };
    // The first three cutoffs share the capped value 4 x 0.192 x 1.1495. At 1300 Hz the law gives
    // about 1.1495 by itself, so that case marks the end of the flat part.
    const Case cases[] = {{65.0f, 0.8828f},    {1000.0f, 0.8828f},  {1300.0f, 0.8828f},
                          {3000.0f, 0.80318f}, {5000.0f, 0.75074f}, {20000.0f, 0.6917f}};
    for (const Case& c : cases)
    {
        Configure(48000.0f, c.cutoff, 4.0f);
        ASSERT_TRUE(mHarness->Run(mFilter, 48));
        EXPECT_NEAR(mFilter.GetCoefficients().feedback, c.feedback, 2e-4f) << c.cutoff;
    }
}

TEST_F(ZamVCFTest, FrequencyControlScalesTheCutoffByFiveOctavesPerUnitAndCapsIt)
{
    struct Case
    {
        float cutoff;
        float control;
        float expected;
    };
    // The factor is 2^(5 x control). A control of -1 divides by 32, so 20000 Hz becomes 625 Hz and
    // 65 Hz becomes 2.03125 Hz, well below the knob's own minimum. A control of 0.2 is one octave
    // up, and the first case would pass 20 kHz without the cap.
    const Case cases[] = {{20000.0f, 1.0f, 20000.0f},
                          {20000.0f, -1.0f, 625.0f},
                          {65.0f, -1.0f, 2.03125f},
                          {1000.0f, 0.2f, 2000.0f},
                          {1000.0f, 0.0f, 1000.0f}};
    for (const Case& c : cases)
    {
        Configure(48000.0f, c.cutoff, 0.0f);
        mHarness->SetControl(ZamVCF::kFrequencyInput, c.control, false); // read whatever its marker
        ASSERT_TRUE(mHarness->Run(mFilter, 48));
        // The tolerance is relative because the expected cutoffs run from about 2 Hz to 20 kHz.
        EXPECT_NEAR(mFilter.GetSmoothedCutoff(), c.expected, c.expected * 1e-5f)
            << c.cutoff << " " << c.control;
    }
}

TEST_F(ZamVCFTest, ModulationChannelsCountOnlyWhenConnected)
{
    Configure(48000.0f, 1000.0f, 1.0f);
    // The normalised position of 1000 Hz, about 0.247, is kept because modulation is added to this
    // value and not to the hertz.
    const float n = mFilter.GetParameter(ZamVCF::kCutoff);
    mHarness->SetControl(ZamVCF::kCutoffModInput, 0.1f, false);
    mHarness->SetControl(ZamVCF::kResonanceModInput, 0.2f, false);
    // Both channels hold non-zero offsets but are marked unconnected, so the filter has to ignore
    // their contents. The frequency input behaves differently and is read whatever its marker.
    ASSERT_TRUE(mHarness->Run(mFilter, 48));
    EXPECT_NEAR(mFilter.GetSmoothedCutoff(), 1000.0f, 0.05f);
    EXPECT_NEAR(mFilter.GetSmoothedResonance(), 1.0f, 1e-5f);

    // Connected: the offset moves the normalised value, through the knob curve.
    mHarness->SetControl(ZamVCF::kCutoffModInput, 0.1f, true);
    // The reset makes the smoother jump to the modulated target. Without it one block would cover
    // just part of the way and the curve could not be checked.
    mFilter.Reset(true);
    ASSERT_TRUE(mHarness->Run(mFilter, 48));
    // The knob curve runs from 65 Hz at 0 to 20 kHz at 1. Moving from about 0.247 to 0.347 raises
    // 1000 Hz to roughly 1660 Hz; an offset added after the curve would give a different result.
    const double expected = 65.0 + 19935.0 * std::expm1(3.35 * (n + 0.1)) / std::expm1(3.35);
    EXPECT_NEAR(mFilter.GetSmoothedCutoff(), expected, expected * 1e-4);

    // The same for the resonance, through its own curve: the value a record
    // set to the offset normalised value reads.
    ZamVCF reference;
    reference.SetParameter(ZamVCF::kResonance, mFilter.GetParameter(ZamVCF::kResonance) + 0.2f);
    mHarness->SetControl(ZamVCF::kResonanceModInput, 0.2f, true);
    mFilter.Reset(true);
    ASSERT_TRUE(mHarness->Run(mFilter, 48));
    EXPECT_NEAR(mFilter.GetSmoothedResonance(), reference.GetParamValue(ZamVCF::kResonance), 1e-4f);
    // Shows that the modulation really moved the value; the comparison above alone would also hold
    // if neither side reacted to the offset.
    EXPECT_GT(mFilter.GetSmoothedResonance(), 1.1f);
}

TEST_F(ZamVCFTest, SmoothersCloseTheModelsFractionPerBlockAndSnapAfterAReset)
{
    Configure(48000.0f, 1000.0f, 0.0f);
    ASSERT_TRUE(mHarness->Run(mFilter, 48));
    // No reset follows this change, so the next block must show the start of a glide.
    mFilter.SetPlainParameter(ZamVCF::kCutoff, 2000.0f);
    ASSERT_TRUE(mHarness->Run(mFilter, 48));
    // A time constant of OS ms at the step rate, one tick per block of 48.
    const double fraction = 1.0 - std::exp(-48.0 / (0.2 * 0.005 * 4.0 * 48000.0));
    EXPECT_NEAR(mFilter.GetSmoothedCutoff(), 1000.0 + 1000.0 * fraction, 0.01);

    mFilter.SetPlainParameter(ZamVCF::kCutoff, 5000.0f);
    // The reset has to come after the new cutoff and before the block, since the smoother then
    // takes the current target at once.
    mFilter.Reset(true);
    ASSERT_TRUE(mHarness->Run(mFilter, 48));
    EXPECT_FLOAT_EQ(mFilter.GetSmoothedCutoff(), 5000.0f);
}

// Magnitude of small tones against the reference model: at the cutoff, an
// octave below and above, with and without resonance, at oversampled and
// plain rates.
TEST_F(ZamVCFTest, SmallSignalResponseMatchesTheAnalyticModel)
{
    struct Case
    {
        float rate;
        float cutoff;
        float resonance;
    };
    const Case cases[] = {{48000.0f, 1000.0f, 0.0f},  {44100.0f, 500.0f, 0.0f},  {96000.0f, 3000.0f, 1.0f},
                          {192000.0f, 8000.0f, 2.0f}, {22050.0f, 2000.0f, 0.0f}, {48000.0f, 1000.0f, 3.0f},
                          {32000.0f, 12000.0f, 1.0f}};
    for (const Case& c : cases)
    {
        // Settings that do not depend on the tone are fixed here, so the model is built once per
        // case and queried for three frequencies.
        const ReferenceFilter reference(c.cutoff, c.resonance, 0.0, c.rate);
        for (const double ratio : {0.5, 1.0, 2.0})
        {
            // Rounding to 10 Hz keeps whole cycles in the 0.1 s window of MeasureGain. A
            // fractional cycle would leak into the measured amplitude and could exceed the 0.05 dB
            // tolerance.
            const double frequency = std::round(c.cutoff * ratio / 10.0) * 10.0;
            // Leaves out tones close to or above Nyquist. This applies to the octave above 12 kHz
            // at a 32 kHz host rate, where 24 kHz lies beyond the limit of 14.4 kHz.
            if (frequency >= 0.45 * c.rate)
                continue;
            Configure(c.rate, c.cutoff, c.resonance);
            const double measured = MeasureGain(c.rate, frequency);
            EXPECT_NEAR(ToDb(measured), ToDb(reference.Magnitude(frequency)), 0.05)
                << c.rate << " Hz, cutoff " << c.cutoff << ", resonance " << c.resonance << ", at "
                << frequency;
        }
    }
}

TEST_F(ZamVCFTest, ResonancePeakGrowsWithTheSettingAsTheModelPredicts)
{
    const float rate = 48000.0f;
    const float cutoff = 1000.0f;
    double previousPeak = 0.0;
    for (const float resonance : {1.0f, 2.0f, 3.0f, 4.0f})
    {
        const ReferenceFilter reference(cutoff, resonance, 0.0, rate);
        double peakFrequency = 10.0;
        // The peak is searched in the model, on the 10 Hz grid that MeasureGain needs, and the
        // filter is then measured at that one frequency. A full sweep of the real filter would
        // take far longer.
        for (double f = 10.0; f < 4000.0; f += 10.0)
            if (reference.Magnitude(f) > reference.Magnitude(peakFrequency))
                peakFrequency = f;
        Configure(rate, cutoff, resonance);
        const double peak = MeasureGain(rate, peakFrequency);
        EXPECT_NEAR(ToDb(peak), ToDb(reference.Magnitude(peakFrequency)), 0.1) << resonance;
        EXPECT_GT(peak, previousPeak) << resonance;
        // The peak sits just under the cutoff, not at DC.
        EXPECT_GT(peakFrequency, 0.8 * cutoff) << resonance;
        EXPECT_LT(peakFrequency, 1.0 * cutoff) << resonance;
        // After the loop this holds the peak at resonance 4, which the check below reads.
        previousPeak = peak;
    }
    // Full resonance rings strongly (about +27 dB) without oscillating.
    EXPECT_GT(ToDb(previousPeak), 25.0);
}

// At full resonance the feedback runs through the same nonlinearity, so an offset or a lopsided
// curve anywhere in the loop would grow into a visible difference between the channels.
TEST_F(ZamVCFTest, SaturationIsOddSymmetricForOppositeInputs)
{
    Configure(48000.0f, 800.0f, 4.0f, 24.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> amplitude(-8.0f, 8.0f);
    std::vector<float> x(48000);
    for (float& sample : x)
        sample = amplitude(random);
    std::vector<float> negated(x.size());
    std::transform(x.begin(), x.end(), negated.begin(), [](float s) { return -s; });
    std::vector<float> left;
    std::vector<float> right;
    // The two channels serve as the two signs, so one pass compares them with identical
    // coefficients and smoothing.
    mHarness->RunStereo(mFilter, x, negated, left, right);
    bool driven = false;
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The match must be exact. Flipping the input sign changes no rounding in a computation
        // that is odd at each step, so a tolerance would merely hide an asymmetry.
        ASSERT_EQ(left[i], -right[i]) << i;
        driven = driven || std::fabs(left[i]) > 1.0f;
    }
    // Makes sure the output was large at some point; near silence the symmetry would hold for a
    // linear filter as well.
    EXPECT_TRUE(driven);
}

// The filter stays finite and bounded at full resonance over the ends of
// cutoff, drive and frequency control, at every host rate, and rings out
// once the input stops instead of oscillating on its own.
TEST(ZamVCFStability, StaysFiniteAndBoundedAtFullResonanceAtEveryHostRate)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (const float rate : kZamVCFHostRates)
        for (const float cutoff : {65.0f, 1000.0f, 20000.0f})
            for (const float control : {-100.0f, -1.0f, 0.0f, 1.0f, 100.0f})
                for (const float gainDb : {-80.0f, 24.0f})
                {
                    ZamVCF filter;
                    filter.SetSampleRate(rate);
                    // SetParameter takes the normalised position, so 1.0 is full resonance here,
                    // while SetPlainParameter below takes hertz and decibels.
                    filter.SetParameter(ZamVCF::kResonance, 1.0f);
                    filter.SetPlainParameter(ZamVCF::kCutoff, cutoff);
                    filter.SetPlainParameter(ZamVCF::kSampleGain, gainDb);
                    VoiceStageHarness harness(ZamVCF::kNumInputs, ZamVCF::kNumOutputs,
                                              GetEngineBlockSize(rate));
                    harness.SetControl(ZamVCF::kFrequencyInput, control, true);
                    // A quarter of a second of noise, which the resize below follows with an
                    // equally long silence.
                    std::vector<float> x(static_cast<size_t>(rate * 0.25f));
                    for (float& s : x)
                        s = noise(random);
                    x.resize(x.size() * 2, 0.0f); // then silence: any ringing must die out or stay bounded
                    std::vector<float> left;
                    std::vector<float> right;
                    harness.RunStereo(filter, x, x, left, right);
                    const ZamVCF::Coefficients& k = filter.GetCoefficients();
                    ASSERT_LT(k.omega2, std::numbers::pi_v<float> / 2.0f);
                    // With a control of -100 the cutoff is scaled by 2^-500, practically zero, so
                    // this case relies on the floor for the corner.
                    ASSERT_GE(k.omega1, ZamVCF::kMinOmega);
                    float peak = 0.0f;
                    for (const float y : left)
                    {
                        ASSERT_TRUE(std::isfinite(y))
                            << rate << " " << cutoff << " " << control << " " << gainDb;
                        peak = std::max(peak, std::fabs(y));
                    }
                    EXPECT_LT(peak, 200.0f) << rate << " " << cutoff << " " << control << " " << gainDb;
                    // Above the lowest cutoffs the ringing has died 0.25 s after the input stopped.
                    if (cutoff * std::exp2(5.0f * std::min(control, 0.0f)) >= 1000.0f)
                    {
                        // The condition uses the cutoff after a downward control and ignores
                        // upward ones, so it errs on the side of skipping: 20 kHz with control -1
                        // is 625 Hz and is left out, although its peak is still checked. The limit
                        // means 80 dB below the peak.
                        EXPECT_LT(std::fabs(left.back()), 1e-4f * peak)
                            << rate << " " << cutoff << " " << control << " " << gainDb;
                    }
                }
}

// At the top of the range (20 kHz, the largest frequency factor) the stage
// corners stay well under Nyquist of the step rate at every host rate, and
// the filter still passes DC with the model's gain.
TEST(ZamVCFStability, CornersStayUnderNyquistAndTheFilterStillPassesDcAtTheTop)
{
    for (const float rate : kZamVCFHostRates)
    {
        ZamVCF filter;
        filter.SetSampleRate(rate);
        filter.SetPlainParameter(ZamVCF::kCutoff, 20000.0f);
        filter.SetPlainParameter(ZamVCF::kSampleGain, -80.0f); // the largest frequency factor h
        VoiceStageHarness harness(ZamVCF::kNumInputs, ZamVCF::kNumOutputs, GetEngineBlockSize(rate));
        // The cutoff is already at 20 kHz, so the control pushes against the cap instead of
        // raising the corners further.
        harness.SetControl(ZamVCF::kFrequencyInput, 1.0f, true);
        const std::vector<float> dc(static_cast<size_t>(rate * 0.2f), 1e-3f);
        std::vector<float> left;
        std::vector<float> right;
        harness.RunStereo(filter, dc, dc, left, right);
        const ZamVCF::Coefficients& k = filter.GetCoefficients();
        // The worst case is a step rate of exactly 176.4 kHz with h at 1.1025, where the corners
        // come to about 0.9257 and 1.3626. Nyquist lies at pi, so the bounds sit just above the
        // reachable values and leave plenty of room below it.
        EXPECT_LT(k.omega1, 0.93f) << rate;
        EXPECT_LT(k.omega2, 1.37f) << rate;
        EXPECT_GE(filter.GetOversampling() * rate, ZamVCF::kModelStepRate) << rate;
        // DC gain of the model at -80 dB drive: v x 1.025 / 2 x 8.5.
        const double v = 1e4 * std::pow(10.0, 0.0355 * -80.0 - 0.615);
        // Resonance is at its default of zero, so no loop term enters. v is about 3.51 and the
        // gain about 15.3, hence the 1e-3 input settles near 0.0153, and the tolerance is a
        // thousandth of that.
        EXPECT_NEAR(left.back() / 1e-3, v * 0.5125 * 8.5, v * 0.5125 * 8.5 * 1e-3) << rate;
    }
}

// Bad values come in through a parameter and through the control inputs together, because a NaN
// that reached the filter memory once would stay in the recursion for the rest of the signal.
TEST(ZamVCFRangeEnds, NeverOutputsNanOrInfinityForParameterAndControlExtremes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        uint32_t index;
        float plain;
    };
    const Case plains[] = {
        {ZamVCF::kCutoff, 0.0f},    {ZamVCF::kCutoff, -1e30f},      {ZamVCF::kCutoff, inf},
        {ZamVCF::kCutoff, nan},     {ZamVCF::kResonance, 1e30f},    {ZamVCF::kResonance, nan},
        {ZamVCF::kResonance, -inf}, {ZamVCF::kSampleGain, 1000.0f}, {ZamVCF::kSampleGain, -1000.0f},
        {ZamVCF::kSampleGain, nan}, {ZamVCF::kUpsamplingType, 9.0f}};
    const float controls[] = {nan, inf, -inf, 1e30f, -1e30f};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-2.0f, 2.0f);
    for (const float rate : {22050.0f, 48000.0f, 96000.0f, 192000.0f})
    {
        for (const Case& c : plains)
            for (const float control : controls)
            {
                ZamVCF filter;
                filter.SetSampleRate(rate);
                // Full resonance is set first so that the loop is at its strongest; the resonance
                // cases then replace it with their own value.
                filter.SetParameter(ZamVCF::kResonance, 1.0f);
                filter.SetPlainParameter(c.index, c.plain);
                VoiceStageHarness harness(ZamVCF::kNumInputs, ZamVCF::kNumOutputs, GetEngineBlockSize(rate));
                harness.SetControl(ZamVCF::kFrequencyInput, control, true);
                // Both modulation inputs are marked connected, since their values would otherwise
                // be ignored and the extremes would not reach the knob curves.
                harness.SetControl(ZamVCF::kCutoffModInput, control, true);
                harness.SetControl(ZamVCF::kResonanceModInput, control, true);
                std::vector<float> x(4096);
                for (float& s : x)
                    s = noise(random);
                std::vector<float> left;
                std::vector<float> right;
                harness.RunStereo(filter, x, x, left, right);
                for (size_t i = 0; i < left.size(); ++i)
                    ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]))
                        << rate << " parameter " << c.index << " = " << c.plain << ", control " << control;
            }
        // Every normalised corner of the four parameters.
        for (uint32_t corner = 0; corner < 16; ++corner)
        {
            ZamVCF filter;
            filter.SetSampleRate(rate);
            // Bit p of the corner number picks the end for parameter p. Corner 5, binary 0101,
            // puts parameters 0 and 2 at 1 and parameters 1 and 3 at 0.
            for (uint32_t p = 0; p < ZamVCF::kParameterCount; ++p)
                filter.SetParameter(p, (corner >> p) & 1u ? 1.0f : 0.0f);
            VoiceStageHarness harness(ZamVCF::kNumInputs, ZamVCF::kNumOutputs, GetEngineBlockSize(rate));
            std::vector<float> x(4096);
            for (float& s : x)
                s = noise(random);
            std::vector<float> left;
            std::vector<float> right;
            harness.RunStereo(filter, x, x, left, right);
            for (const float y : left)
                ASSERT_TRUE(std::isfinite(y)) << rate << " corner " << corner;
        }
    }
}

// The output must be exactly zero, not just small: a constant offset, added noise or leftover
// memory would be fed back by the loop and show up here.
TEST(ZamVCFRangeEnds, SilenceInGivesSilenceOutAtAnyResonance)
{
    for (const float resonance : {0.0f, 0.5f, 1.0f})
    {
        ZamVCF filter;
        filter.SetSampleRate(48000.0f);
        filter.SetParameter(ZamVCF::kResonance, resonance);
        VoiceStageHarness harness(ZamVCF::kNumInputs, ZamVCF::kNumOutputs, 48);
        const std::vector<float> silence(4800, 0.0f);
        std::vector<float> left;
        std::vector<float> right;
        harness.RunStereo(filter, silence, silence, left, right);
        for (const float y : left)
            ASSERT_EQ(y, 0.0f);
    }
}

TEST(ZamVCFRangeEnds, RefusesBlocksWithoutTheSignalChannelsAndWritesSilence)
{
    ZamVCF filter;
    filter.SetSampleRate(48000.0f);
    VoiceStageHarness harness(1, ZamVCF::kNumOutputs, 48);
    harness.Input(0)[0] = 1.0f;
    // The outputs are filled beforehand so that the zeros below prove a write. A filter that
    // returned early without touching them would leave the 5 in place.
    harness.Output(0)[0] = 5.0f;
    harness.Output(1)[0] = 5.0f;
    EXPECT_FALSE(harness.Run(filter, 48));
    EXPECT_EQ(harness.Output(0)[0], 0.0f);
    EXPECT_EQ(harness.Output(1)[0], 0.0f);

    // Four inputs (no frequency control): runs, the cutoff unscaled.
    VoiceStageHarness four(4, ZamVCF::kNumOutputs, 48);
    filter.SetPlainParameter(ZamVCF::kCutoff, 1000.0f);
    // The filter has been used by the refused block, so the reset makes the new cutoff count from
    // the first block on.
    filter.Reset(true);
    EXPECT_TRUE(four.Run(filter, 48));
    EXPECT_NEAR(filter.GetSmoothedCutoff(), 1000.0f, 0.05f);
}

// The stereo path and the scalar path share one coefficient set here, so a mismatch can come only
// from the filtering itself.
TEST(ZamVCFKernels, VectorPathMatchesItsScalarTwinBitForBit)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-3.0f, 3.0f);
    struct Case
    {
        float cutoff;
        float resonance;
        float gainDb;
        float stepRate;
        uint32_t oversampling;
    };
    const Case cases[] = {{1000.0f, 4.0f, 24.0f, 192000.0f, 4},
                          {65.0f, 0.0f, -80.0f, 176400.0f, 4},
                          {20000.0f, 2.0f, 0.0f, 192000.0f, 2},
                          {15000.0f, 4.0f, 6.0f, 176400.0f, 8},
                          {20000.0f, 4.0f, -80.0f, 64000.0f, 1}};
    for (const Case& c : cases)
    {
        const float gain = std::pow(10.0f, 0.05f * c.gainDb);
        // Linear gain and decibels are separate arguments, as the drive law takes its inverse from
        // the one and its power term from the other. Here they agree, as they do in a settled
        // filter.
        const ZamVCF::Coefficients k =
            ZamVCF::ComputeCoefficients(c.cutoff, c.resonance, gain, c.gainDb, c.stepRate);
        std::vector<float> left(500);
        std::vector<float> right(500);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = noise(random);
            right[i] = noise(random);
        }
        // Both pairs start from equal, fresh memory and are advanced by their own implementation,
        // so an error in the first half carries over into the second.
        ZamVCF::ChannelState vectorLeft;
        ZamVCF::ChannelState vectorRight;
        ZamVCF::ChannelState scalarLeft;
        ZamVCF::ChannelState scalarRight;
        std::vector<float> outLeft(500);
        std::vector<float> outRight(500);
        std::vector<float> twinLeft(500);
        std::vector<float> twinRight(500);
        // Two calls, so the state hand-over between blocks is compared too.
        for (const uint32_t offset : {0u, 250u})
        {
            ZamVCF::FilterStereo(k, vectorLeft, vectorRight, left.data() + offset, right.data() + offset,
                                 outLeft.data() + offset, outRight.data() + offset, 250, c.oversampling);
            ZamVCF::FilterChannelScalar(k, scalarLeft, left.data() + offset, twinLeft.data() + offset, 250,
                                        c.oversampling);
            ZamVCF::FilterChannelScalar(k, scalarRight, right.data() + offset, twinRight.data() + offset, 250,
                                        c.oversampling);
        }
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ(outLeft[i], twinLeft[i]) << c.cutoff << " at " << i;
            ASSERT_EQ(outRight[i], twinRight[i]) << c.cutoff << " at " << i;
        }
    }
}

// Voices of a multi-voice pass differ in every control value, so a lane
// that read another voice's coefficients or memory would show.
TEST(ZamVCFKernels, MultiVoicePassMatchesTheScalarTwinBitForBitInEveryLane)
{
    // Ways in which a voice's two channels may relate. They aim at a pass that detects equal
    // channels and steps them once: it must do so without changing the result and must not do so
    // when signal or memory differ.
    enum class MonoCase
    {
        Stereo,
        Same,
        OtherMemory,
        LastFrameDiffers,
    };
    const MonoCase kMonoCases[] = {MonoCase::Stereo, MonoCase::Same, MonoCase::OtherMemory, MonoCase::Same,
                                   MonoCase::LastFrameDiffers};
    struct Case
    {
        uint32_t voices;
        uint32_t oversampling;
        float stepRate;
    };
    // Counts below, at and above one pass, odd ones leaving a half-empty vector.
    const Case cases[] = {{1, 4, 192000.0f},  {2, 4, 176400.0f},  {3, 2, 192000.0f},  {5, 1, 192000.0f},
                          {8, 4, 192000.0f},  {9, 2, 176400.0f},  {17, 4, 176400.0f}, {7, 8, 176400.0f},
                          {16, 1, 64000.0f},  {13, 4, 192000.0f}, {31, 2, 176400.0f}, {32, 4, 192000.0f},
                          {23, 4, 192000.0f}, {27, 2, 176400.0f}, {45, 4, 176400.0f}};
    std::mt19937 random(11);
    // The 100 frames make twelve runs of eight and leave four single frames.
    std::uniform_real_distribution<float> noise(-3.0f, 3.0f);
    // Not a whole number of eight-frame runs: the frames after the last run
    // move one at a time.
    constexpr uint32_t kFrames = 100;
    // Every pass: the baseline one, and each wide one where the processor
    // has it (the dispatching FilterVoices takes one of them).
    enum class Path
    {
        Dispatched,
        Narrow,
        Wide256,
        Wide512,
    };
    using Width = ZamVCF::WideVectors;
    for (const Path path : {Path::Dispatched, Path::Narrow, Path::Wide256, Path::Wide512})
        for (const Case& c : cases)
        {
            // The width matters for the two wide paths alone; the dispatched and narrow calls
            // below do not take it.
            const Width width = path == Path::Wide512 ? Width::k512 : Width::k256;
            const bool wide = path == Path::Wide256 || path == Path::Wide512;
            // A wide pass needs instructions that the processor may lack, so it is skipped there
            // and not counted as a failure.
            if (wide && !ZamVCF::HasWidePath(width))
                continue;
            SCOPED_TRACE(path == Path::Wide512   ? "512-bit pass"
                         : path == Path::Wide256 ? "256-bit pass"
                         : path == Path::Narrow  ? "narrow pass"
                                                 : "dispatched pass");
            const uint32_t count = c.voices;
            std::vector<ZamVCF::Coefficients> k(count);
            for (uint32_t v = 0; v < count; ++v)
            {
                // The gains step through -80, -54, -28, -2 and 24 dB. Resonance and kMonoCases
                // repeat with the same period of five, so a voice with different memory, for
                // example, has resonance 2 and -28 dB in each round.
                const float gainDb = -80.0f + 104.0f * static_cast<float>(v % 5) / 4.0f;
                k[v] = ZamVCF::ComputeCoefficients(65.0f + 1900.0f * static_cast<float>(v),
                                                   static_cast<float>(v % 5), std::pow(10.0f, 0.05f * gainDb),
                                                   gainDb, c.stepRate);
            }
            // Channels are stored in pairs: 2 v is the left and 2 v + 1 the right channel of voice
            // v. Twice kFrames leaves room for the two passes.
            std::vector<std::vector<float>> in(2 * count, std::vector<float>(2 * kFrames));
            for (auto& channel : in)
                for (float& x : channel)
                    x = noise(random);
            std::vector<std::vector<float>> out(2 * count, std::vector<float>(2 * kFrames));
            std::vector<std::vector<float>> twin(2 * count, std::vector<float>(2 * kFrames));
            std::vector<ZamVCF::ChannelState> memory(2 * count);
            // Voices whose two channels are alike, or alike but in one
            // place: the same signal (a pass may step it once for both), the
            // same signal from different memory, and a signal that differs
            // in the last frame of each block only.
            for (uint32_t v = 0; v < count; ++v)
            {
                const MonoCase kind = kMonoCases[v % std::size(kMonoCases)];
                if (kind == MonoCase::Stereo)
                    continue;
                in[2 * v + 1] = in[2 * v];
                if (kind == MonoCase::OtherMemory)
                {
                    // The inputs are equal here but the recursions are not, so a pass that
                    // compared just the signals and copied left to right would give a wrong right
                    // channel.
                    memory[2 * v + 1].y1 = memory[2 * v + 1].p1 = 0.25f;
                    memory[2 * v + 1].q1 = -0.125f;
                    memory[2 * v + 1].x1 = 0.5f;
                }
                if (kind == MonoCase::LastFrameDiffers)
                {
                    // Frames 99 and 199 end the two blocks. They fall among the single frames
                    // after the runs of eight, so a comparison that stopped at the last whole run
                    // would miss them.
                    in[2 * v + 1][kFrames - 1] += 0.5f;
                    in[2 * v + 1][2 * kFrames - 1] -= 0.5f;
                }
            }
            // The copy has to be taken after the memory was altered above; otherwise the scalar
            // twin would start from different values in the OtherMemory voices.
            std::vector<ZamVCF::ChannelState> twinMemory = memory;
            // Two passes, so the memory handed over between blocks is compared too.
            for (const uint32_t offset : {0u, kFrames})
            {
                // A job holds bare pointers into k, memory, in and out, so those vectors must not
                // be resized while jobs are in use. The coefficients and memory stay the same for
                // both blocks; only the signal offset moves.
                std::vector<ZamVCF::VoiceJob> jobs(count);
                for (uint32_t v = 0; v < count; ++v)
                    jobs[v] = {&k[v],
                               &memory[2 * v],
                               &memory[2 * v + 1],
                               in[2 * v].data() + offset,
                               in[2 * v + 1].data() + offset,
                               out[2 * v].data() + offset,
                               out[2 * v + 1].data() + offset};
                if (wide)
                    ASSERT_TRUE(ZamVCF::FilterVoicesWide(jobs.data(), count, kFrames, c.oversampling, width));
                else if (path == Path::Narrow)
                    ZamVCF::FilterVoicesNarrow(jobs.data(), count, kFrames, c.oversampling);
                else
                    ZamVCF::FilterVoices(jobs.data(), count, kFrames, c.oversampling);
                // The twin handles one channel at a time, and ch / 2 maps both channels of a voice
                // to its coefficients.
                for (uint32_t ch = 0; ch < 2 * count; ++ch)
                    ZamVCF::FilterChannelScalar(k[ch / 2], twinMemory[ch], in[ch].data() + offset,
                                                twin[ch].data() + offset, kFrames, c.oversampling);
            }
            // Comparing bit patterns is stricter than comparing floats: it separates 0 from -0 and
            // would accept a NaN only if both sides had the same one.
            for (uint32_t ch = 0; ch < 2 * count; ++ch)
                for (uint32_t i = 0; i < 2 * kFrames; ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(out[ch][i]), std::bit_cast<uint32_t>(twin[ch][i]))
                        << count << " voices, channel " << ch << " at " << i << ": " << out[ch][i] << " / "
                        << twin[ch][i];
        }
}

// Filters attached to a batch against the same filters run one by one: the
// deferred blocks must come out as if each filter had filtered by itself,
// also past the batch's capacity and for a filter run twice before Flush.
class ZamVCFBatchTest : public ::testing::Test
{
protected:
    // Three more than fit into a batch, so that the overflow path is part of the test.
    static constexpr uint32_t kFilters = ZamVCF::Batch::kCapacity + 3;
    static constexpr float kRate = 44100.0f;
    static constexpr uint32_t kFrames = 44;

    // The harness owns the buffers that a filter reads and writes. For a deferred block they must
    // stay alive and unchanged until the batch has filtered it.
    struct Voice
    {
        ZamVCF filter;
        std::unique_ptr<VoiceStageHarness> harness;
    };

    void SetUp() override
    {
        std::mt19937 random(17);
        std::uniform_real_distribution<float> noise(-2.0f, 2.0f);
        // Both sets are built by the same loop, so filter v has equal settings and an equally
        // fresh state in each; the comparisons depend on that.
        for (auto* set : {&mAlone, &mBatched})
        {
            set->clear();
            for (uint32_t v = 0; v < kFilters; ++v)
            {
                auto voice = std::make_unique<Voice>();
                voice->filter.SetSampleRate(kRate);
                // Neighbours get different settings: the cutoff position rises with v and
                // resonance cycles through 0, 1/3, 2/3 and 1. A batch that mixed up its jobs would
                // therefore produce other samples.
                voice->filter.SetParameter(ZamVCF::kCutoff, static_cast<float>(v) / kFilters);
                voice->filter.SetParameter(ZamVCF::kResonance, static_cast<float>(v % 4) / 3.0f);
                voice->harness =
                    std::make_unique<VoiceStageHarness>(ZamVCF::kNumInputs, ZamVCF::kNumOutputs, kFrames);
                set->push_back(std::move(voice));
            }
        }
        // Two channels per filter and eight blocks in length; the tests read blocks 0 to 4.
        mSignal.assign(2 * kFilters, std::vector<float>(8 * kFrames));
        for (auto& channel : mSignal)
            for (float& x : channel)
                x = noise(random);
    }

    // Copies a block of filter v's signal into the harness. It overwrites the earlier input, so a
    // harness with a deferred block must not be fed again before that block has been filtered.
    void Feed(Voice& voice, uint32_t v, uint32_t block)
    {
        for (uint32_t i = 0; i < kFrames; ++i)
        {
            voice.harness->Input(0)[i] = mSignal[2 * v][block * kFrames + i];
            voice.harness->Input(1)[i] = mSignal[2 * v + 1][block * kFrames + i];
        }
    }

    // A fatal assertion ends this helper but not the calling test, so a loop over filters reports
    // the first wrong sample of each and goes on.
    static void ExpectSameOutputs(Voice& alone, Voice& batched, uint32_t v, uint32_t block)
    {
        for (uint32_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < kFrames; ++i)
                ASSERT_EQ(batched.harness->Output(ch)[i], alone.harness->Output(ch)[i])
                    << "filter " << v << " block " << block << " channel " << ch << " at " << i;
    }

    std::vector<std::unique_ptr<Voice>> mAlone;
    std::vector<std::unique_ptr<Voice>> mBatched;
    std::vector<std::vector<float>> mSignal;
};

TEST_F(ZamVCFBatchTest, DeferredBlocksEqualThoseOfFiltersRunOneByOne)
{
    for (uint32_t block = 0; block < 4; ++block)
    {
        // The filters are attached again for each block because Flush detaches them.
        ZamVCF::Batch batch;
        for (auto& voice : mBatched)
            batch.Attach(voice->filter);
        for (uint32_t v = 0; v < kFilters; ++v)
        {
            Feed(*mAlone[v], v, block);
            ASSERT_TRUE(mAlone[v]->harness->Run(mAlone[v]->filter, kFrames));
            Feed(*mBatched[v], v, block);
            ASSERT_TRUE(mBatched[v]->harness->Run(mBatched[v]->filter, kFrames));
        }
        // Outputs of deferred blocks are complete only from here on, so the comparison must not
        // move above this call.
        batch.Flush();
        for (uint32_t v = 0; v < kFilters; ++v)
            ExpectSameOutputs(*mAlone[v], *mBatched[v], v, block);
    }
    // Flushed filters are detached: they filter inside Process again.
    for (uint32_t v = 0; v < kFilters; ++v)
    {
        // No batch is attached now, so the outputs can be compared straight after Run. Equal
        // samples also prove that the memory left by the batch is the same as after filtering
        // directly.
        Feed(*mAlone[v], v, 4);
        Feed(*mBatched[v], v, 4);
        mAlone[v]->harness->Run(mAlone[v]->filter, kFrames);
        mBatched[v]->harness->Run(mBatched[v]->filter, kFrames);
        ExpectSameOutputs(*mAlone[v], *mBatched[v], v, 4);
    }
}

TEST_F(ZamVCFBatchTest, ASecondBlockOfAnAttachedFilterContinuesFromTheFirst)
{
    // Filter 0 runs two blocks before Flush, each on its own buffers (the
    // batch reads a block's buffers when it filters it); the second must
    // start from the memory the first one left.
    std::vector<float> aloneOutputs[2];
    for (uint32_t block = 0; block < 2; ++block)
    {
        Feed(*mAlone[0], 0, block);
        mAlone[0]->harness->Run(mAlone[0]->filter, kFrames);
        // The harness reuses its output buffers, so the first block has to be copied before the
        // second overwrites it. Left comes first and right follows, kFrames later.
        for (uint32_t ch = 0; ch < 2; ++ch)
            aloneOutputs[block].insert(aloneOutputs[block].end(), mAlone[0]->harness->Output(ch),
                                       mAlone[0]->harness->Output(ch) + kFrames);
    }
    // Filter 1 runs a single block. It shows whether the extra block of filter 0 disturbs a
    // neighbour in the same batch.
    Feed(*mAlone[1], 1, 0);
    mAlone[1]->harness->Run(mAlone[1]->filter, kFrames);

    ZamVCF::Batch batch;
    batch.Attach(mBatched[0]->filter);
    batch.Attach(mBatched[1]->filter);
    // Used for its harness only: it lends filter 0 a second set of buffers, and its own filter
    // stays idle.
    Voice second;
    second.harness = std::make_unique<VoiceStageHarness>(ZamVCF::kNumInputs, ZamVCF::kNumOutputs, kFrames);
    Feed(*mBatched[0], 0, 0);
    Feed(second, 0, 1);
    Feed(*mBatched[1], 1, 0);
    mBatched[0]->harness->Run(mBatched[0]->filter, kFrames);
    mBatched[1]->harness->Run(mBatched[1]->filter, kFrames);
    // Runs filter 0 again while its first block may still be waiting. The call comes after filter
    // 1's, so the two blocks of filter 0 are not adjacent in the order of the calls.
    second.harness->Run(mBatched[0]->filter, kFrames);
    batch.Flush();

    // Output buffers in the order in which filter 0 ran, matching the index of aloneOutputs.
    Voice* const outputs[2] = {mBatched[0].get(), &second};
    for (uint32_t block = 0; block < 2; ++block)
        for (uint32_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < kFrames; ++i)
                ASSERT_EQ(outputs[block]->harness->Output(ch)[i], aloneOutputs[block][ch * kFrames + i])
                    << "block " << block << " channel " << ch << " at " << i;
    ExpectSameOutputs(*mAlone[1], *mBatched[1], 1, 0);
}

TEST(ZamVCFNames, NamesItsParametersUnderItsModuleName)
{
    ZamVCF filter;
    ASSERT_EQ(filter.GetParameterCount(), ZamVCF::kParameterCount);
    // The position in this list is the parameter index, so it pins the order as well as the
    // spelling of the names.
    const char* names[] = {"VCF_Cutoff", "VCF_Resonance", "VCF_UpsamplingType", "VCF_SampleGain"};
    for (uint32_t i = 0; i < ZamVCF::kParameterCount; ++i)
        EXPECT_EQ(filter.GetParameterName(i), names[i]);
    // Defaults: cutoff and resonance at their minimum, sample gain at 0 dB.
    EXPECT_FLOAT_EQ(filter.GetParamValue(ZamVCF::kCutoff), 65.0f);
    EXPECT_FLOAT_EQ(filter.GetParamValue(ZamVCF::kResonance), 0.0f);
    EXPECT_FLOAT_EQ(filter.GetParamValue(ZamVCF::kSampleGain), 0.0f);
    EXPECT_FLOAT_EQ(filter.GetParamValue(ZamVCF::kUpsamplingType), 0.0f);
}

} // namespace
} // namespace Velkaro::dsp
