/*
 * Drives IntegerResampler in fixed blocks and checks what comes out against figures worked out
 * independently. Down and Up push a whole signal through one object, whose filter history carries
 * on from block to block. FitSine then measures the level of a known frequency, and Magnitude
 * predicts that level from the object's own coefficients. Other tests inspect the coefficient
 * tables directly, or compare two instances sample by sample. Signals are several blocks long
 * where a settled level is measured, and only the end part is judged.
 */
#include "dsplib/oscillators/IntegerResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// Also the block size given to every constructor here. The high-rate side of a call holds kBlock
// times the factor, so 256 samples at factor 4.
constexpr uint32_t kBlock = 64; // low-rate frames per call

std::vector<float> Sine(size_t n, double cyclesPerSample, double amplitude = 1.0)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * cyclesPerSample * i));
    return x;
}

// Only whole blocks are processed: a shorter remainder would stay at the zeros the vector starts
// with, so callers pass lengths that are multiples of kBlock times the factor. The factor must not
// be zero because it divides the length.
std::vector<float> Down(IntegerResampler& r, const std::vector<float>& in)
{
    const uint32_t f = r.GetFactor();
    std::vector<float> out(in.size() / f);
    for (size_t j = 0; j + kBlock <= out.size(); j += kBlock)
        r.Downsample(in.data() + j * f, out.data() + j, kBlock);
    return out;
}

// Counterpart of Down, with the offsets scaled on the output side. An input tail shorter than
// kBlock would likewise leave zeros at the end.
std::vector<float> Up(IntegerResampler& r, const std::vector<float>& in)
{
    const uint32_t f = r.GetFactor();
    std::vector<float> out(in.size() * f);
    for (size_t j = 0; j + kBlock <= in.size(); j += kBlock)
        r.Upsample(in.data() + j, out.data() + j * f, kBlock);
    return out;
}

// Amplitude of the component at `cyclesPerSample` (least squares on sine and
// cosine) and the RMS of what is left, over x[from..].
struct Fit
{
    // Combines the sine and cosine parts, so the delay of a filter does not change it.
    double amplitude;
    double residual;
};
// Solves the two-by-two normal equations for a sine and a cosine weight. The tail need not hold
// whole periods, so the cross term sc is kept. `from` skips the settling of the filters and must
// be below x.size().
Fit FitSine(const std::vector<float>& x, double cyclesPerSample, size_t from)
{
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double s = std::sin(2.0 * std::numbers::pi * cyclesPerSample * i);
        const double c = std::cos(2.0 * std::numbers::pi * cyclesPerSample * i);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    // Becomes zero when sine and cosine are not independent over the range, as at frequency 0
    // where every sine is 0. The callers use 0.05 / F and 0.3.
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    double r = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double model = a * std::sin(2.0 * std::numbers::pi * cyclesPerSample * i) +
                             b * std::cos(2.0 * std::numbers::pi * cyclesPerSample * i);
        r += (x[i] - model) * (x[i] - model);
    }
    return {std::hypot(a, b), std::sqrt(r / static_cast<double>(x.size() - from))};
}

// |H(f)| of one direction's filter from the resampler's own coefficients
// (sections with the input gain, or the taps), f in cycles per high-rate
// sample: the analytic response the signal path must reproduce.
double Magnitude(const IntegerResampler& r, double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f); // z^-1
    std::complex<double> h = 0.0;
    // Relies on the numeric order of the kinds: those up to kZeroSections are read as second-order
    // sections, those above as taps.
    if (r.GetKind() <= IntegerResampler::kZeroSections)
    {
        h = r.GetInputGain();
        for (uint32_t k = 0; k < r.GetSectionCount(); ++k)
        {
            const auto& s = r.GetSection(k);
            // The outer numerator coefficients of a section are both 1, so the overall level sits
            // in the input gain alone.
            h *= (1.0 + static_cast<double>(s.mB1) * z1 + z1 * z1) /
                 (1.0 + static_cast<double>(s.mA1) * z1 + static_cast<double>(s.mA2) * z1 * z1);
        }
        return std::abs(h);
    }
    std::complex<double> zk = 1.0;
    for (uint32_t k = 0; k < r.GetTapCount(); ++k, zk *= z1)
        h += static_cast<double>(r.GetTaps()[k]) * zk;
    return std::abs(h);
}

struct KindFactor
{
    uint32_t kind;
    uint32_t factor;
};

std::string Label(const KindFactor& c)
{
    return "kind " + std::to_string(c.kind) + " F " + std::to_string(c.factor);
}

// Pairs that must produce a real output. One without a table would give silence and fail the level
// checks; such pairs belong to FactorsAndKindsWithoutTablesAreSilent.
const KindFactor kFiltered[] = {{0, 2}, {0, 4}, {0, 8}, {1, 2},  {1, 4}, {1, 8}, {1, 16}, {1, 32},
                                {2, 2}, {2, 4}, {2, 8}, {2, 32}, {3, 2}, {3, 4}, {3, 16}};

TEST(IntegerResampler, DownThenUpReturnsALowFrequencySine)
{
    for (const KindFactor& c : kFiltered)
    {
        IntegerResampler r(c.factor, c.kind, kBlock);
        // A tenth of the low rate's Nyquist frequency.
        const double f = 0.05 / c.factor;
        // 24 blocks hold 76.8 periods whatever the factor, since the length grows with F as the
        // frequency shrinks. The fit uses the second half, 38.4 periods.
        const std::vector<float> x = Sine(kBlock * c.factor * 24, f);
        const std::vector<float> y = Up(r, Down(r, x));
        const Fit fit = FitSine(y, f, y.size() / 2);
        // Through the filter twice; kind 0's tables carry pass-band ripple.
        const double expected = Magnitude(r, f) * Magnitude(r, f);
        EXPECT_NEAR(fit.amplitude, expected, 0.005 * expected) << Label(c);
        if (c.kind != IntegerResampler::kSections)
        {
            EXPECT_NEAR(fit.amplitude, 1.0, 0.02) << Label(c);
        }
        // Images left around multiples of the low rate do not show in the fitted amplitude; they
        // land in the residual, as would a jump at a block boundary.
        EXPECT_LT(fit.residual, 0.01 * expected) << Label(c);
    }
}

TEST(IntegerResampler, ConstantSettlesAtItsOwnLevelBothWays)
{
    for (const KindFactor& c : kFiltered)
    {
        IntegerResampler r(c.factor, c.kind, kBlock);
        const std::vector<float> ones(kBlock * c.factor * 16, 1.0f);
        const std::vector<float> down = Down(r, ones);
        EXPECT_NEAR(down.back(), 1.0f, 2e-3f) << Label(c);
        std::vector<float> lowOnes(kBlock * 16, 1.0f);
        // Checking the last F samples covers every position within a group, so a ripple that
        // repeats with period F cannot hide behind one good sample.
        const std::vector<float> up = Up(r, lowOnes);
        // Inserted zeros lose nothing: every output sample settles at 1.
        for (size_t i = up.size() - c.factor; i < up.size(); ++i)
            EXPECT_NEAR(up[i], 1.0f, 2e-3f) << Label(c) << " at " << i;
    }
}

TEST(IntegerResampler, DownsamplingRejectsWhatWouldAlias)
{
    // A tone between the low rate's Nyquist frequency and the high rate's
    // would fold back into the band.
    struct Case
    {
        KindFactor c;
        double rejectionDb;
    };
    const Case cases[] = {{{0, 2}, 30}, {{0, 4}, 40}, {{1, 2}, 70}, {{1, 8}, 70},
                          {{2, 2}, 60}, {{2, 8}, 60}, {{3, 4}, 60}};
    for (const Case& k : cases)
    {
        IntegerResampler r(k.c.factor, k.c.kind, kBlock);
        // For factor 2 this is 0.35 cycles per high-rate sample. Keeping every second sample makes
        // it 0.7 per low-rate sample, which is indistinguishable from 0.3.
        const double f = 0.7 / k.c.factor; // 1.4 x the low rate's Nyquist
        const std::vector<float> x = Sine(kBlock * k.c.factor * 96, f);
        const std::vector<float> y = Down(r, x);
        const double aliasFrequency = 1.0 - 0.7; // cycles per low-rate sample, folded
        const Fit fit = FitSine(y, aliasFrequency, y.size() / 2);
        // The input has amplitude 1, so the fitted level in decibels is the rejection itself: 70
        // dB means less than about 0.00032. The small addend keeps the logarithm finite if the
        // amplitude is exactly zero.
        EXPECT_LT(20.0 * std::log10(fit.amplitude + 1e-12), -k.rejectionDb) << Label(k.c);
    }
}

TEST(IntegerResampler, InPlaceDownsamplingMatchesSeparateBuffers)
{
    for (const KindFactor& c : kFiltered)
    {
        IntegerResampler a(c.factor, c.kind, kBlock);
        // A second instance is needed because each call advances the filter history; both must see
        // the same samples from the same starting state.
        IntegerResampler b(c.factor, c.kind, kBlock);
        std::vector<float> x = Sine(kBlock * c.factor * 4, 0.013);
        std::vector<float> separate(kBlock * 4);
        // Must finish before the in-place loop, which overwrites the start of each group in x.
        for (size_t j = 0; j < 4; ++j)
            a.Downsample(x.data() + j * kBlock * c.factor, separate.data() + j * kBlock, kBlock);
        for (size_t j = 0; j < 4; ++j)
        {
            float* group = x.data() + j * kBlock * c.factor;
            b.Downsample(group, group, kBlock);
            for (uint32_t i = 0; i < kBlock; ++i)
                ASSERT_EQ(group[i], separate[j * kBlock + i]) << Label(c);
        }
    }
}

TEST(IntegerResampler, FirDownsamplingKeepsTheFirstFilteredSampleOfEachGroup)
{
    // Reference: the direct convolution with the taps, sampled at j x F.
    for (const uint32_t factor : {2u, 4u})
    {
        IntegerResampler r(factor, IntegerResampler::kFir, kBlock);
        const std::vector<float> x = Sine(kBlock * factor, 0.11);
        std::vector<float> y(kBlock);
        r.Downsample(x.data(), y.data(), kBlock);
        for (uint32_t j = 0; j < kBlock; ++j)
        {
            double sum = 0.0;
            // The second bound treats everything before the first input as zero. With factor 4 and
            // 207 taps, output 1 uses taps 0 to 4, and output 52 is the first to use them all.
            for (uint32_t k = 0; k < r.GetTapCount() && k <= j * factor; ++k)
                sum += static_cast<double>(r.GetTaps()[k]) * x[j * factor - k];
            EXPECT_NEAR(y[j], sum, 1e-5) << factor << " at " << j;
        }
    }
}

TEST(IntegerResampler, FirTablesAreLinearPhaseLowPasses)
{
    struct Case
    {
        uint32_t factor;
        uint32_t taps;
    };
    for (const Case c :
         {Case{2, 95}, Case{4, 207}, Case{6, 279}, Case{8, 391}, Case{16, 743}, Case{32, 1431}})
    {
        IntegerResampler r(c.factor, IntegerResampler::kFir, kBlock);
        ASSERT_EQ(r.GetTapCount(), c.taps);
        const float* h = r.GetTaps();
        double sum = 0.0;
        for (uint32_t k = 0; k < c.taps; ++k)
        {
            sum += h[k];
            // Mirror symmetry is what makes the phase linear. The tap counts are odd, so one tap
            // is its own mirror: index 47 of 95.
            EXPECT_FLOAT_EQ(h[k], h[c.taps - 1 - k]);
        }
        EXPECT_NEAR(sum, 1.0, 1e-3);
        // Target and tolerance both shrink with the factor, which keeps the check equally strict:
        // 0.4735 within 0.005 at factor 2.
        EXPECT_NEAR(h[c.taps / 2], 0.947f / static_cast<float>(c.factor), 0.01f / c.factor) << c.factor;
    }
}

TEST(IntegerResampler, ZeroSectionsHaveTheirZerosOnTheUnitCircle)
{
    for (const uint32_t factor : {2u, 4u, 6u, 8u, 16u, 32u})
    {
        IntegerResampler r(factor, IntegerResampler::kZeroSections, kBlock);
        ASSERT_EQ(r.GetSectionCount(), 8u);
        double dc = 1.0;
        for (uint32_t k = 0; k < 8; ++k)
        {
            const auto& s = r.GetSection(k);
            // The numerator 1 + b1 z^-1 + z^-2 has roots whose product is 1. They lie on the unit
            // circle exactly when b1 is between -2 and 2; beyond that they split into a real pair,
            // one inside and one outside.
            EXPECT_GE(s.mB1, -2.0f);
            EXPECT_LE(s.mB1, 2.0f);
            EXPECT_LT(s.mA2, 1.0f); // poles inside: stable
            // The section's response at frequency zero, where z^-1 is 1: the numerator becomes 1 +
            // b1 + 1.
            dc *= (2.0 + s.mB1) / (1.0 + s.mA1 + s.mA2);
        }
        EXPECT_NEAR(dc * r.GetInputGain(), 1.0, 1e-4) << factor;
    }
}

TEST(IntegerResampler, SectionTablesPassDcForTheKnownFactors)
{
    for (const uint32_t factor : {2u, 4u, 6u, 8u})
    {
        IntegerResampler r(factor, IntegerResampler::kSections, kBlock);
        double dc = 1.0;
        for (uint32_t k = 0; k < r.GetSectionCount(); ++k)
        {
            const auto& s = r.GetSection(k);
            // Same zero-frequency product as for the zero sections, but over however many sections
            // the table reports.
            dc *= (2.0 + s.mB1) / (1.0 + s.mA1 + s.mA2);
        }
        EXPECT_NEAR(dc * r.GetInputGain(), 1.0, 1e-3) << factor;
    }
}

TEST(IntegerResampler, FactorsAndKindsWithoutTablesAreSilent)
{
    const KindFactor cases[] = {{0, 3}, {0, 16}, {0, 32}, {1, 3}, {2, 5},
                                {3, 7}, {0, 0},  {2, 0},  {3, 0}, {9, 2}};
    for (const KindFactor& c : cases)
    {
        IntegerResampler r(c.factor, c.kind, kBlock);
        const uint32_t f = c.factor;
        // At factor 0 the buffers still get kBlock samples, so the pointers are valid and Upsample
        // has a full block to read.
        std::vector<float> in(kBlock * std::max(f, 1u), 1.0f);
        // Filled with 7 so that a call which writes nothing cannot pass as silence.
        std::vector<float> down(kBlock, 7.0f);
        r.Downsample(in.data(), down.data(), f == 0 ? 0 : kBlock);
        for (uint32_t i = 0; f != 0 && i < kBlock; ++i)
            EXPECT_EQ(down[i], 0.0f) << Label(c);
        std::vector<float> up(kBlock * std::max(f, 1u), 7.0f);
        r.Upsample(in.data(), up.data(), kBlock);
        for (size_t i = 0; i < static_cast<size_t>(kBlock) * f; ++i)
            EXPECT_EQ(up[i], 0.0f) << Label(c);
    }
}

TEST(IntegerResampler, UnfilteredKindInsertsScaledZerosAndDownsamplesToSilence)
{
    IntegerResampler r(4, IntegerResampler::kUnfiltered, kBlock);
    std::vector<float> in(kBlock, 0.5f);
    std::vector<float> up(kBlock * 4, 7.0f);
    r.Upsample(in.data(), up.data(), kBlock);
    // The factor multiplies the kept samples: 0.5 x 4 = 2, followed by three zeros, which
    // preserves the mean of 0.5.
    for (size_t i = 0; i < up.size(); ++i)
        EXPECT_EQ(up[i], i % 4 == 0 ? 2.0f : 0.0f) << i;
    std::vector<float> down(kBlock, 7.0f);
    r.Downsample(up.data(), down.data(), kBlock);
    for (const float v : down)
        EXPECT_EQ(v, 0.0f);
}

TEST(IntegerResampler, PolyphaseKindMatchesTheFirKind)
{
    for (const uint32_t factor : {2u, 4u, 8u})
    {
        IntegerResampler fir(factor, IntegerResampler::kFir, kBlock);
        IntegerResampler poly(factor, IntegerResampler::kPolyphase, kBlock);
        const std::vector<float> x = Sine(kBlock * factor * 8, 0.017);
        const std::vector<float> a = Down(fir, x);
        const std::vector<float> b = Down(poly, x);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-5f) << factor << " down " << i;
        // Both upsamplers get the same input `a`, so differences from the downsampling step cannot
        // add up here.
        const std::vector<float> ua = Up(fir, a);
        const std::vector<float> ub = Up(poly, a);
        for (size_t i = 0; i < ua.size(); ++i)
            ASSERT_NEAR(ua[i], ub[i], 1e-5f) << factor << " up " << i;
    }
}

TEST(IntegerResampler, ResetReturnsTheFiltersToSilence)
{
    for (const KindFactor& c : {KindFactor{0, 2}, KindFactor{1, 4}, KindFactor{2, 2}})
    {
        IntegerResampler r(c.factor, c.kind, kBlock);
        const std::vector<float> x = Sine(kBlock * c.factor * 4, 0.01);
        Down(r, x);
        // Leaves history in both directions, so Reset has to clear the two filters for the exact
        // zero checks below to hold.
        Up(r, Down(r, x));
        r.Reset();
        const std::vector<float> zeros(kBlock * c.factor, 0.0f);
        // Sized for the upsampled block; Downsample fills just the first kBlock samples, which is
        // why the first loop stops there.
        std::vector<float> out(kBlock * c.factor, 7.0f);
        r.Downsample(zeros.data(), out.data(), kBlock);
        for (uint32_t i = 0; i < kBlock; ++i)
            EXPECT_EQ(out[i], 0.0f) << Label(c);
        r.Upsample(zeros.data(), out.data(), kBlock);
        for (const float v : out)
            EXPECT_EQ(v, 0.0f) << Label(c);
    }
}

} // namespace
} // namespace Velkaro::dsp
