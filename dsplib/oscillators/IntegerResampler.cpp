#include "dsplib/oscillators/IntegerResampler.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace Velkaro::dsp
{

namespace
{

// Kind 0: (a1, a2) per section in processing order and the input gain g, the
// reciprocal of the cascade's gain at DC.
struct SectionTable
{
    uint32_t mFactor;
    uint32_t mCount;
    float mGain;
    float mCoefficients[4][2];
};

constexpr SectionTable kSectionTables[] = {
    {2, 2, 0.043332368f, {{-0.2672205f, 0.75615555f}, {-0.88430554f, 0.34995234f}}},
    {4,
     4,
     3.5036232e-06f,
     {{-1.4821823f, 0.95522732f},
      {-1.5325018f, 0.87365735f},
      {-1.6453247f, 0.80828094f},
      {-1.7362725f, 0.77037847f}}},
    {6,
     4,
     1.4537447e-07f,
     {{-1.751832f, 0.9684782f},
      {-1.7560645f, 0.911506f},
      {-1.7946229f, 0.86774713f},
      {-1.8284715f, 0.84358454f}}},
    {8,
     4,
     1.5117791e-08f,
     {{-1.8525579f, 0.97587496f},
      {-1.8437184f, 0.93223929f},
      {-1.8576161f, 0.89910561f},
      {-1.8725399f, 0.88108504f}}},
};

// Factors with tables for kinds 1 to 4, and the FIR tap counts.
struct FirSize
{
    uint32_t mFactor;
    uint32_t mTaps;
};
constexpr FirSize kFirSizes[] = {{2, 95}, {4, 207}, {6, 279}, {8, 391}, {16, 743}, {32, 1431}};

// Kind 1: order and stop-band attenuation of the inverse Chebyshev design.
constexpr uint32_t kZeroSectionOrder = 16;
constexpr double kZeroSectionStopBandDb = 90.0;

// Kind 2: cut-off as a fraction of the low rate's Nyquist frequency, and the
// Kaiser window's shape.
constexpr double kFirCutoff = 0.947;
constexpr double kKaiserBeta = 8.0;

double BesselI0(double x) noexcept
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 64; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

} // namespace

uint32_t IntegerResampler::TapCountFor(uint32_t factor) noexcept
{
    for (const FirSize& size : kFirSizes)
        if (size.mFactor == factor)
            return size.mTaps;
    return 0;
}

IntegerResampler::IntegerResampler(uint32_t factor, uint32_t kind, uint32_t maxBlockLength)
    : mFactor(factor), mKind(kind), mMaxBlockLength(maxBlockLength), mWork(std::max(factor, 1u), 0.0f)
{
    switch (kind)
    {
    case kSections:
        LoadSections();
        break;
    case kZeroSections:
        LoadZeroSections();
        break;
    case kFir:
    case kUnfiltered:
        LoadTaps();
        break;
    case kPolyphase:
        LoadTaps();
        // Factor 0 has no table (and the platform refuses it).
        if (mTapCount > 0)
        {
            mPolyUp = Platform::PolyphaseResampler(factor, Platform::PolyphaseResampler::Direction::Up,
                                                   mTaps.data(), mTapCount);
            mPolyDown = Platform::PolyphaseResampler(factor, Platform::PolyphaseResampler::Direction::Down,
                                                     mTaps.data(), mTapCount);
        }
        break;
    default:
        break;
    }
    Reset();
}

void IntegerResampler::LoadSections() noexcept
{
    for (const SectionTable& table : kSectionTables)
    {
        if (table.mFactor != mFactor)
            continue;
        mSectionCount = table.mCount;
        for (uint32_t i = 0; i < table.mCount; ++i)
            mSections[i] = {2.0f, table.mCoefficients[i][0], table.mCoefficients[i][1]};
        mGain = table.mGain;
        mUpGain = static_cast<float>(mFactor) * mGain;
        return;
    }
    // F = 16, 32 and every other factor: one silent section.
}

void IntegerResampler::LoadZeroSections() noexcept
{
    if (TapCountFor(mFactor) == 0)
        return;
    // Inverse Chebyshev low-pass: flat pass band, equiripple stop band from
    // the low rate's Nyquist frequency, zeros on the unit circle; designed
    // as an analogue prototype and taken over by the bilinear transform.
    using Complex = std::complex<double>;
    const double pi = std::numbers::pi;
    const uint32_t order = kZeroSectionOrder;
    const double stopEdge = std::tan(pi * 0.5 / static_cast<double>(mFactor)); // prewarped
    const double epsilon = 1.0 / std::sqrt(std::pow(10.0, kZeroSectionStopBandDb / 10.0) - 1.0);
    const double mu = std::asinh(1.0 / epsilon) / order;

    struct Designed
    {
        Section mSection;
        double mRadius;
        double mDcGain;
    };
    std::array<Designed, kMaxSections> designed{};
    for (uint32_t k = 0; k < order / 2; ++k)
    {
        const double theta = pi * (2.0 * k + 1.0) / (2.0 * order);
        const Complex chebyshevPole(-std::sinh(mu) * std::sin(theta), std::cosh(mu) * std::cos(theta));
        const Complex pole = stopEdge / chebyshevPole;
        const double zero = stopEdge / std::cos(theta);
        const Complex z = (1.0 + pole) / (1.0 - pole);
        const double b1 = -2.0 * (1.0 - zero * zero) / (1.0 + zero * zero);
        const double a1 = -2.0 * z.real();
        const double a2 = std::norm(z);
        designed[k] = {{static_cast<float>(b1), static_cast<float>(a1), static_cast<float>(a2)},
                       std::abs(z),
                       (2.0 + b1) / (1.0 + a1 + a2)};
    }
    // Gentle sections first, the sharpest last, so the early stages do not
    // carry the resonant peaks of the later ones.
    std::sort(designed.begin(), designed.end(),
              [](const Designed& a, const Designed& b) { return a.mRadius < b.mRadius; });
    double dcGain = 1.0;
    for (uint32_t k = 0; k < order / 2; ++k)
    {
        mSections[k] = designed[k].mSection;
        dcGain *= designed[k].mDcGain;
    }
    mSectionCount = order / 2;
    mGain = static_cast<float>(1.0 / dcGain);
    mUpGain = static_cast<float>(mFactor) * mGain;
}

void IntegerResampler::LoadTaps() noexcept
{
    mTapCount = TapCountFor(mFactor);
    if (mTapCount == 0)
        return;
    const double pi = std::numbers::pi;
    const double cutoff = kFirCutoff * 0.5 / static_cast<double>(mFactor); // cycles per sample
    const int32_t half = static_cast<int32_t>(mTapCount / 2);
    const double windowNorm = BesselI0(kKaiserBeta);
    double sum = 0.0;
    std::array<double, kMaxTaps> taps{};
    for (int32_t n = -half; n <= half; ++n)
    {
        const double x = static_cast<double>(n);
        const double sinc = n == 0 ? 2.0 * cutoff : std::sin(2.0 * pi * cutoff * x) / (pi * x);
        const double r = x / static_cast<double>(half);
        const double window = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / windowNorm;
        taps[static_cast<size_t>(n + half)] = sinc * window;
        sum += sinc * window;
    }
    // Exactly unity at DC: a constant passes both directions unchanged.
    for (uint32_t k = 0; k < mTapCount; ++k)
        mTaps[k] = static_cast<float>(taps[k] / sum);
    mGain = 1.0f;
    mUpGain = static_cast<float>(mFactor);
}

bool IntegerResampler::IsSilent() const noexcept
{
    switch (mKind)
    {
    case kSections:
    case kZeroSections:
        return mGain == 0.0f;
    case kFir:
    case kPolyphase:
    case kUnfiltered:
        return mTapCount == 0;
    default:
        return true;
    }
}

void IntegerResampler::Reset() noexcept
{
    mUpSections.fill({});
    mDownSections.fill({});
    mUpLine.mLine.fill(0.0f);
    mUpLine.mPosition = 0;
    mDownLine.mLine.fill(0.0f);
    mDownLine.mPosition = 0;
}

float IntegerResampler::FilterSections(float x, std::array<SectionState, kMaxSections>& state) const noexcept
{
    // Transposed direct form II, section after section.
    for (uint32_t k = 0; k < mSectionCount; ++k)
    {
        const Section& c = mSections[k];
        SectionState& s = state[k];
        const float y = s.mS1 + x;
        s.mS1 = c.mB1 * x + s.mS2 - c.mA1 * y;
        s.mS2 = x - c.mA2 * y;
        x = y;
    }
    return x;
}

float IntegerResampler::FilterFir(float x, FirLine& line) const noexcept
{
    line.mPosition = line.mPosition + 1 < kMaxTaps ? line.mPosition + 1 : 0;
    line.mLine[line.mPosition] = x;
    float y = 0.0f;
    uint32_t index = line.mPosition;
    for (uint32_t k = 0; k < mTapCount; ++k)
    {
        y += mTaps[k] * line.mLine[index];
        index = index > 0 ? index - 1 : kMaxTaps - 1;
    }
    return y;
}

void IntegerResampler::Upsample(const float* input, float* output, uint32_t n) noexcept
{
    const uint32_t factor = mFactor;
    const uint32_t total = n * factor;
    if (IsSilent())
    {
        std::fill_n(output, total, 0.0f);
        return;
    }
    if (mKind == kPolyphase)
    {
        mPolyUp.Process(input, output, n);
        return;
    }
    std::fill_n(output, total, 0.0f);
    for (uint32_t i = 0; i < n; ++i)
        output[i * factor] = mUpGain * input[i];
    switch (mKind)
    {
    case kSections:
    case kZeroSections:
        for (uint32_t i = 0; i < total; ++i)
            output[i] = FilterSections(output[i], mUpSections);
        break;
    case kFir:
        for (uint32_t i = 0; i < total; ++i)
            output[i] = FilterFir(output[i], mUpLine);
        break;
    default:
        break; // kind 4: zeros inserted and scaled, no filter
    }
}

void IntegerResampler::Downsample(const float* input, float* output, uint32_t n) noexcept
{
    const uint32_t factor = mFactor;
    // Kind 4 has no downward filter; silence rather than whatever the
    // output buffer held.
    if (IsSilent() || mKind == kUnfiltered)
    {
        std::fill_n(output, n, 0.0f);
        return;
    }
    if (mKind == kPolyphase)
    {
        mPolyDown.Process(input, output, n);
        return;
    }
    float* work = mWork.data();
    for (uint32_t j = 0; j < n; ++j)
    {
        // Every input passes the filter, so its state follows the full-rate
        // signal; the group's first filtered value is kept. The group is read
        // before output[j] is written, which allows output == input.
        const float* group = input + static_cast<size_t>(j) * factor;
        if (mKind == kFir)
            for (uint32_t m = 0; m < factor; ++m)
                work[m] = FilterFir(group[m], mDownLine);
        else
            for (uint32_t m = 0; m < factor; ++m)
                work[m] = FilterSections(mGain * group[m], mDownSections);
        output[j] = work[0];
    }
}

} // namespace Velkaro::dsp
