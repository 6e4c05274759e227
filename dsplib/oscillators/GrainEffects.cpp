/*
 * Holds the parts of the grain effects that set up, clear and flush filter state, plus the bit
 * crusher's sample processing. Resonator builds on StateVariableFilter, with a low-pass and a
 * high-pass as pre-filters and a bank of band-passes, and passes clearing and flushing on to each.
 * Setters replace unusable arguments, NaN included, with usable ones, so the sample loops need not
 * check them. Flushing zeroes only values that have decayed to almost nothing, while clearing
 * forgets everything.
 */
#include "dsplib/oscillators/GrainEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Velkaro::dsp
{

namespace
{

// The tangent in SetCoefficients goes to infinity at half the sample rate, so the cutoff stops
// just short of it.
constexpr float kMaxCutoffRatio = 0.49f;
// Below this a filter state is inaudible and only a step away from the
// subnormal range once its input goes silent.
constexpr float kFlushLevel = 1e-15f;
// Up to this size, adding 1 to a float phase still changes it; from 2^24 on the phase would stand
// still and never pass the period.
constexpr float kMaxPeriod = 1048576.0f;

inline void Flush(float& value) noexcept
{
    if (std::fabs(value) < kFlushLevel)
        value = 0.0f;
}

} // namespace

// The damping is 1/Q. A cutoff that is negative or NaN becomes 0, which gives g = 0 and leaves mA1
// = 1 with mA2 and mA3 at 0.
void StateVariableFilter::SetCoefficients(float cutoff, float damping, float sampleRate) noexcept
{
    const float rate = sampleRate > 0.0f ? sampleRate : 44100.0f;
    float fc = cutoff;
    if (!(fc > 0.0f))
        fc = 0.0f;
    fc = std::min(fc, kMaxCutoffRatio * rate);
    const float k = std::isfinite(damping) && damping >= 0.0f ? damping : 1.0f;
    const float g = std::tan(std::numbers::pi_v<float> * fc / rate);
    mA1 = 1.0f / (1.0f + g * (g + k));
    mA2 = g * mA1;
    mA3 = g * mA2;
}

void StateVariableFilter::RunBlock(float* data, uint32_t frames, uint32_t channel) noexcept
{
    for (uint32_t i = 0; i < frames; ++i)
        data[i] = Run(data[i], channel);
}

void StateVariableFilter::ClearState() noexcept
{
    mS1.fill(0.0f);
    mS2.fill(0.0f);
}

void StateVariableFilter::FlushState() noexcept
{
    for (uint32_t c = 0; c < 2; ++c)
    {
        Flush(mS1[c]);
        Flush(mS2[c]);
    }
}

void BitCrusherState::Clear() noexcept
{
    mDc.fill(0.0f);
    mPhase = 0.0f;
    mHeld.fill(0.0f);
    mSlope.fill(0.0f);
    mNewHold = false;
}

void BitCrusherState::SetPeriod(float period) noexcept
{
    float p = period;
    if (!(p >= 1.0f))
        p = 1.0f;
    if (p > kMaxPeriod)
        p = kMaxPeriod;
    mPeriod = p;
    // Kept in step with mPeriod, because the ramp in Process only arrives at its target if both
    // describe the same length.
    mInversePeriod = 1.0f / p;
}

// The left channel runs the shared clock and the right one follows it through mNewHold, so left
// must be processed first for both to take new values on the same sample.
void BitCrusherState::Process(const BitCrusherSettings& settings, float& left, float* right) noexcept
{
    auto crush = [&](float x, uint32_t c, bool decide) -> float
    {
        // DC blocker.
        const float y = settings.mDcA * x + mDc[c];
        mDc[c] = -(settings.mDcB * y + settings.mDcA * x);
        // Sample and ramp.
        if (decide)
        {
            mPhase += 1.0f;
            if (mPhase > mPeriod)
            {
                // The period may have become much shorter since the last sample, so one
                // subtraction might not be enough. With a period of 4 after Clear, new targets are
                // taken at samples 5, 9, 13 and so on.
                while (mPhase > mPeriod)
                    mPhase -= mPeriod;
                // Spreads the distance to the new input over one period, so the held value ramps
                // to it instead of stepping.
                mSlope[c] = (y - mHeld[c]) * mInversePeriod;
                mNewHold = true;
            }
        }
        else if (mNewHold)
        {
            mSlope[c] = (y - mHeld[c]) * mInversePeriod;
            mNewHold = false;
        }
        mHeld[c] = std::clamp(mHeld[c] + mSlope[c], -1.0f, 1.0f);
        // Quantiser with gate.
        const float magnitude = std::fabs(mHeld[c]);
        // The negated test also sends a NaN magnitude to 0.
        if (!(magnitude >= settings.mGate))
            return 0.0f;
        // With mScale 4, mDoubleStep 0.25 and mStep 0.125, a magnitude of 0.6 gives 0.25 * 2 +
        // 0.125 = 0.625. Full scale would give 1.125, hence the limit below.
        float out = settings.mDoubleStep * std::trunc(settings.mScale * magnitude) + settings.mStep;
        out = std::min(out, 1.0f);
        return mHeld[c] < 0.0f ? -out : out;
    };
    left = crush(left, 0, true);
    if (right != nullptr)
        *right = crush(*right, 1, false);
}

void BitCrusherState::FlushState() noexcept
{
    for (uint32_t c = 0; c < 2; ++c)
    {
        Flush(mDc[c]);
        Flush(mHeld[c]);
        Flush(mSlope[c]);
    }
}

void Resonator::Resize(uint32_t blockSize)
{
    mActive.assign(blockSize, 0);
}

void Resonator::TuneResonator(float q, float frequency, float sampleRate, float multiplier,
                              float exponent) noexcept
{
    const float safeQ = std::isfinite(q) && q >= 1.0f ? q : 1.0f;
    const float k = 1.0f / safeQ;
    const float base = frequency * multiplier;
    for (uint32_t j = 0; j < kBands; ++j)
    {
        // The exponent stretches or squeezes the band spacing: 1 uses the ratios as they are, 0
        // puts all bands on the base frequency, and 0.5 turns a ratio of 4 into 2.
        float centre = base * std::pow(kRatios[j], exponent);
        if (!(centre > 0.0f))
            centre = 0.0f;
        centre = std::min(centre, kMaxBandFrequency);
        mBands[j].SetCoefficients(centre, k, sampleRate);
        mBands[j].SetBandPassMix();
    }
}

void Resonator::SetPreFilters(float lowCutoff, float highCutoff, float sampleRate) noexcept
{
    // As a damping of 1/Q this means a Q of about 1.41. The high-pass mix needs the same value as
    // its coefficients, since it subtracts the damped band signal from the input.
    constexpr float kPreDamping = 0.7072136f;
    mLowPass.SetCoefficients(lowCutoff, kPreDamping, sampleRate);
    mLowPass.SetLowPassMix();
    mHighPass.SetCoefficients(highCutoff, kPreDamping, sampleRate);
    mHighPass.SetHighPassMix(kPreDamping);
}

void Resonator::ClearState() noexcept
{
    mLowPass.ClearState();
    mHighPass.ClearState();
    for (StateVariableFilter& band : mBands)
        band.ClearState();
    std::fill(mActive.begin(), mActive.end(), 0);
}

void Resonator::FlushState() noexcept
{
    mLowPass.FlushState();
    mHighPass.FlushState();
    for (StateVariableFilter& band : mBands)
        band.FlushState();
}

} // namespace Velkaro::dsp
