/*
 * Holds the dsp_fbiquad filter against a double-precision model of the same designs. MakeBiquad
 * sets up a filter, MeasuredMagnitude sends a sine through it and reads the steady gain, and
 * CookbookMagnitude computes the gain those settings should give; the parameterised test compares
 * the two over a list of frequencies. The other tests cover start values, unknown types, refused
 * sample rates, calculation at a passed rate and the stereo forms. A filter carries state from
 * call to call, so a measurement flushes it first and the stereo test uses a new filter for each
 * path.
 */
#include "dsplib/c/dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

// The tests own the filters they make and release them with free, so a unique_ptr with its default
// delete would not fit.
struct BiquadDeleter
{
    void operator()(dsp_fbiquad* biquad) const { std::free(biquad); }
};
using BiquadPtr = std::unique_ptr<dsp_fbiquad, BiquadDeleter>;

// Takes doubles so that one set of case values serves both the filter and the model; they are
// narrowed to float only here, on the way into the filter.
BiquadPtr MakeBiquad(int type, double rate, double frequency, double q, double gainDb)
{
    BiquadPtr biquad(dsp_fbiquad_make(type));
    dsp_fbiquad_setSampleRate(biquad.get(), static_cast<float>(rate));
    dsp_fbiquad_setParams(biquad.get(), static_cast<float>(frequency), static_cast<float>(q),
                          static_cast<float>(gainDb));
    return biquad;
}

// |H(e^jw)| of the audio-EQ cookbook designs, evaluated in double precision
// straight from the published analogue prototypes mapped by the bilinear
// transform (the reference the float filter is held against).
double CookbookMagnitude(int type, double rate, double f0, double q, double gainDb, double f)
{
    // Design frequency in radians per sample: f0 at a quarter of the rate gives pi/2, hence s = 1
    // and c = 0.
    const double w0 = 2.0 * std::numbers::pi * f0 / rate;
    const double s = std::sin(w0), c = std::cos(w0), alpha = s / (2.0 * q);
    // Dividing by 40 instead of 20 makes A the square root of the linear gain: 6 dB gives A of
    // about 1.41, and A * A is about 2.
    const double A = std::pow(10.0, gainDb / 40.0), sq = 2.0 * std::sqrt(A) * alpha;
    double b[3], a[3];
    // The numbers must agree with the DSP_FBIQUAD_ constants, because the test hands the same type
    // to the filter and to this model. Types not listed fall to the low-pass, as they do in the
    // filter.
    switch (type)
    {
    case 1:
        // The three b values add up to zero, so a constant signal is blocked.
        b[0] = (1 + c) / 2;
        b[1] = -(1 + c);
        b[2] = (1 + c) / 2;
        a[0] = 1 + alpha;
        a[1] = -2 * c;
        a[2] = 1 - alpha;
        break;
    case 2:
        // At f0 the ratio comes down to alpha / alpha, a peak gain of 1 whatever q is.
        b[0] = alpha;
        b[1] = 0;
        b[2] = -alpha;
        a[0] = 1 + alpha;
        a[1] = -2 * c;
        a[2] = 1 - alpha;
        break;
    case 3:
        // At f0 the ratio comes down to (alpha * A) / (alpha / A) = A * A, the full gain; far from
        // f0 it returns to 1.
        b[0] = 1 + alpha * A;
        b[1] = -2 * c;
        b[2] = 1 - alpha * A;
        a[0] = 1 + alpha / A;
        a[1] = -2 * c;
        a[2] = 1 - alpha / A;
        break;
    case 4:
        // Gain is A * A for a constant signal, 1 at half the rate and A at f0, the middle of the
        // slope in dB.
        b[0] = A * ((A + 1) - (A - 1) * c + sq);
        b[1] = 2 * A * ((A - 1) - (A + 1) * c);
        b[2] = A * ((A + 1) - (A - 1) * c - sq);
        a[0] = (A + 1) + (A - 1) * c + sq;
        a[1] = -2 * ((A - 1) + (A + 1) * c);
        a[2] = (A + 1) + (A - 1) * c - sq;
        break;
    case 5:
        // Mirror image of the low shelf: the sign of c is swapped, so the full gain lies at half
        // the rate and a constant signal passes at 1.
        b[0] = A * ((A + 1) + (A - 1) * c + sq);
        b[1] = -2 * A * ((A - 1) + (A + 1) * c);
        b[2] = A * ((A + 1) + (A - 1) * c - sq);
        a[0] = (A + 1) - (A - 1) * c + sq;
        a[1] = 2 * ((A - 1) - (A + 1) * c);
        a[2] = (A + 1) - (A - 1) * c - sq;
        break;
    case 6:
        // With alpha = s / (2q), s / 2 equals q * alpha, so the peak gain at f0 is q instead of 1.
        b[0] = s / 2;
        b[1] = 0;
        b[2] = -s / 2;
        a[0] = 1 + alpha;
        a[1] = -2 * c;
        a[2] = 1 - alpha;
        break;
    default:
        b[0] = (1 - c) / 2;
        b[1] = 1 - c;
        b[2] = (1 - c) / 2;
        a[0] = 1 + alpha;
        a[1] = -2 * c;
        a[2] = 1 - alpha;
        break;
    }
    // One sample of delay at frequency f. Putting it into both polynomials gives the response;
    // a[0] is not divided out, because the ratio below already accounts for it.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2));
}

// Steady-state gain of the filter for a sine at an integer frequency: one
// second is measured, so the correlation with sin and cos is exact.
double MeasuredMagnitude(dsp_fbiquad* biquad, double rate, double f)
{
    // Samples left out so that the start-up ringing can die away. At 800 Hz, q 4 and a rate of
    // 44100 the ringing shrinks by about 1.4 percent per sample, so nothing measurable is left
    // after 16384.
    const int settle = 16384;
    const int measure = static_cast<int>(rate);
    std::vector<float> buffer(settle + measure);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) / rate));
    // The caller measures many frequencies with one filter, so what the previous sine left behind
    // must be cleared first.
    dsp_fbiquad_flush(biquad);
    dsp_fbiquad_process_mono(static_cast<int>(buffer.size()), buffer.data(), buffer.data(), biquad);
    double re = 0.0, im = 0.0;
    for (int i = 0; i < measure; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * f * static_cast<double>(settle + i) / rate;
        re += buffer[settle + i] * std::sin(phase);
        im += buffer[settle + i] * std::cos(phase);
    }
    // A sine correlated with itself averages one half, so a gain g sums to g * measure / 2 and the
    // factor 2 undoes that. Taking hypot of both parts makes the filter's phase shift irrelevant.
    return 2.0 * std::hypot(re, im) / measure;
}

struct BiquadResponseCase
{
    const char* name;
    int type;
    double rate, f0, q, gainDb;
    double gainAtF0; // the design's published gain at its own frequency
};

class DspBiquadResponse : public ::testing::TestWithParam<BiquadResponseCase>
{
};

} // namespace

TEST_P(DspBiquadResponse, MatchesTheCookbookMagnitudeResponse)
{
    const auto& c = GetParam();
    BiquadPtr biquad = MakeBiquad(c.type, c.rate, c.f0, c.q, c.gainDb);

    EXPECT_NEAR(MeasuredMagnitude(biquad.get(), c.rate, c.f0), c.gainAtF0, 2e-3 * c.gainAtF0) << "at f0";

    for (double f : {30.0, 100.0, 250.0, 600.0, 1000.0, 1700.0, 3000.0, 5000.0, 8000.0, 12000.0, 17000.0})
    {
        // A sine at or above half the rate would alias to another frequency. The rates in the
        // table start at 44100, so at present all of the listed frequencies are measured.
        if (f >= c.rate / 2)
            continue;
        const double expected = CookbookMagnitude(c.type, c.rate, c.f0, c.q, c.gainDb, f);
        // The relative part alone would vanish in deep attenuation: for an expected 0.001 it
        // allows 2e-6, less than the fixed 2e-5 that leaves room for float rounding.
        EXPECT_NEAR(MeasuredMagnitude(biquad.get(), c.rate, f), expected, 2e-3 * expected + 2e-5)
            << f << " Hz";
    }
}

// The last value is the gain at f0: q for low-pass, high-pass and the peak-gain-q band-pass, 1 for
// the other band-pass, and the full gain for peaking. Shelves are halfway up their slope there,
// hence the division by 40: a 9 dB shelf gives 4.5 dB.
INSTANTIATE_TEST_SUITE_P(
    EveryResponse, DspBiquadResponse,
    ::testing::Values(BiquadResponseCase{"LowPass", DSP_FBIQUAD_LOWPASS, 44100, 1000, 0.707, 0, 0.707},
                      BiquadResponseCase{"LowPassResonant", DSP_FBIQUAD_LOWPASS, 48000, 2500, 4.0, 0, 4.0},
                      BiquadResponseCase{"HighPass", DSP_FBIQUAD_HIGHPASS, 44100, 1000, 2.0, 0, 2.0},
                      BiquadResponseCase{"BandPassUnityPeak", DSP_FBIQUAD_BANDPASS, 44100, 2000, 1.5, 0, 1.0},
                      BiquadResponseCase{"PeakingBoost", DSP_FBIQUAD_PEAKING, 44100, 1000, 2.0, 6.0,
                                         std::pow(10.0, 6.0 / 20.0)},
                      BiquadResponseCase{"PeakingCut", DSP_FBIQUAD_PEAKING, 96000, 3000, 0.7, -12.0,
                                         std::pow(10.0, -12.0 / 20.0)},
                      BiquadResponseCase{"LowShelf", DSP_FBIQUAD_LOWSHELF, 44100, 300, 0.7, 9.0,
                                         std::pow(10.0, 9.0 / 40.0)},
                      BiquadResponseCase{"HighShelf", DSP_FBIQUAD_HIGHSHELF, 44100, 4000, 0.7, -6.0,
                                         std::pow(10.0, -6.0 / 40.0)},
                      BiquadResponseCase{"BandPassPeakGainQ", DSP_FBIQUAD_BANDPASS_Q, 44100, 800, 4.0, 0,
                                         4.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Coefficients are compared exactly, so an unknown type has to go through the same arithmetic as
// the low-pass. The values include a negative type and one near the lower limit of int.
TEST(DspBiquad, TypesOutsideTheTableAreTheLowPass)
{
    BiquadPtr reference = MakeBiquad(DSP_FBIQUAD_LOWPASS, 44100, 1234, 0.9, 3.0);
    for (int type : {7, -1, 100, -2147483647})
    {
        BiquadPtr other = MakeBiquad(type, 44100, 1234, 0.9, 3.0);
        EXPECT_EQ(other->b0, reference->b0) << type;
        EXPECT_EQ(other->b1, reference->b1) << type;
        EXPECT_EQ(other->b2, reference->b2) << type;
        EXPECT_EQ(other->a1, reference->a1) << type;
        EXPECT_EQ(other->a2, reference->a2) << type;
    }
}

TEST(DspBiquad, StartsAtItsDocumentedValuesForAllRates)
{
    // No setter is called, so the filter must be usable straight from make: the measurement below
    // finds a gain of 0.5, its initial q.
    BiquadPtr biquad(dsp_fbiquad_make(DSP_FBIQUAD_HIGHPASS));
    EXPECT_EQ(biquad->type, DSP_FBIQUAD_HIGHPASS);
    EXPECT_FLOAT_EQ(biquad->sampleRate, 44100.0f);
    EXPECT_FLOAT_EQ(biquad->frequency, 200.0f);
    EXPECT_FLOAT_EQ(biquad->q, 0.5f);
    EXPECT_FLOAT_EQ(biquad->gain, 0.0f);
    EXPECT_NEAR(MeasuredMagnitude(biquad.get(), 44100, 200), 0.5, 1e-3); // high-pass gain Q at f0
}

TEST(DspBiquad, RatesBelowOneAreIgnored)
{
    BiquadPtr biquad = MakeBiquad(DSP_FBIQUAD_PEAKING, 48000, 1000, 1.0, 6.0);
    const dsp_fbiquad before = *biquad;
    // NaN belongs in this list because each ordered comparison with it is false: a check written
    // as rate < 1 would let it through.
    for (float rate : {0.5f, 0.0f, -48000.0f, std::nanf("")})
    {
        dsp_fbiquad_setSampleRate(biquad.get(), rate);
        EXPECT_EQ(biquad->sampleRate, before.sampleRate) << rate;
        EXPECT_EQ(biquad->b0, before.b0) << rate;
        EXPECT_EQ(biquad->a2, before.a2) << rate;
    }
}

TEST(DspBiquad, CalculateUsesTheGivenRateWithoutStoringIt)
{
    BiquadPtr biquad = MakeBiquad(DSP_FBIQUAD_LOWPASS, 44100, 1000, 0.7, 0);
    BiquadPtr at96 = MakeBiquad(DSP_FBIQUAD_LOWPASS, 96000, 1000, 0.7, 0);
    dsp_fbiquad_calculate(biquad.get(), 96000.0f);
    // The field still says 44100 while the coefficients are now those of a filter set to 96000.
    EXPECT_FLOAT_EQ(biquad->sampleRate, 44100.0f);
    EXPECT_EQ(biquad->b0, at96->b0);
    EXPECT_EQ(biquad->a1, at96->a1);
}

// The stereo forms share the coefficients: each channel must behave as its
// own mono filter (dual) or as the mono filter of the halved sum (collapse),
// also when the output overwrites the input.
TEST(DspBiquad, StereoFormsMatchTheMonoFilterPerChannel)
{
    const int frames = 600;
    std::vector<float> stereo(2 * frames), left(frames), right(frames), half(frames);
    for (int i = 0; i < frames; ++i)
    {
        left[i] = std::sin(0.07f * static_cast<float>(i));
        // The right channel carries an impulse every 50 frames while the left one is a sine, so
        // mixed-up channels or shared state would show at once.
        right[i] = (i % 50 == 0) ? 1.0f : 0.0f;
        stereo[2 * i] = left[i];
        stereo[2 * i + 1] = right[i];
        half[i] = (left[i] + right[i]) * 0.5f;
    }
    for (bool inPlace : {false, true})
    {
        BiquadPtr dual = MakeBiquad(DSP_FBIQUAD_BANDPASS, 44100, 900, 3.0, 0);
        BiquadPtr collapse = MakeBiquad(DSP_FBIQUAD_BANDPASS, 44100, 900, 3.0, 0);
        BiquadPtr monoL = MakeBiquad(DSP_FBIQUAD_BANDPASS, 44100, 900, 3.0, 0);
        BiquadPtr monoR = MakeBiquad(DSP_FBIQUAD_BANDPASS, 44100, 900, 3.0, 0);
        BiquadPtr monoSum = MakeBiquad(DSP_FBIQUAD_BANDPASS, 44100, 900, 3.0, 0);
        std::vector<float> expectL(frames), expectR(frames), expectSum(frames);
        dsp_fbiquad_process_mono(frames, left.data(), expectL.data(), monoL.get());
        dsp_fbiquad_process_mono(frames, right.data(), expectR.data(), monoR.get());
        dsp_fbiquad_process_mono(frames, half.data(), expectSum.data(), monoSum.get());

        // collapseOut begins as the interleaved input for the in-place pass. The collapsed signal
        // is mono, so it fills only the first 600 of the 1200 samples.
        std::vector<float> dualOut(2 * frames), collapseOut = stereo;
        if (inPlace)
        {
            dualOut = stereo;
            dsp_fbiquad_process_stereo_dual(frames, dualOut.data(), dualOut.data(), dual.get());
        }
        else
        {
            dsp_fbiquad_process_stereo_dual(frames, stereo.data(), dualOut.data(), dual.get());
        }
        if (inPlace)
        {
            // Frame i is read from positions 2i and 2i + 1 and written to i, so a write never
            // reaches input that is still to be read, provided both channels are read before the
            // write.
            dsp_fbiquad_process_collapse(frames, collapseOut.data(), collapseOut.data(), collapse.get());
        }
        else
        {
            std::vector<float> separate(frames);
            dsp_fbiquad_process_collapse(frames, stereo.data(), separate.data(), collapse.get());
            std::copy(separate.begin(), separate.end(), collapseOut.begin());
        }
        for (int i = 0; i < frames; ++i)
        {
            // Exact equality is intended: the stereo forms must do the same arithmetic as the mono
            // filter, not merely come close.
            ASSERT_EQ(dualOut[2 * i], expectL[i]) << i;
            ASSERT_EQ(dualOut[2 * i + 1], expectR[i]) << i;
            ASSERT_EQ(collapseOut[i], expectSum[i]) << (inPlace ? "in place " : "") << i;
        }
    }
}
