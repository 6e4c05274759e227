/*
 * Moves a current value towards a target once per tick: by a fixed step, by a one-pole filter, or
 * by that filter chasing a linear ramp. The step or coefficient is worked out when the settings
 * change, so the per-tick call finds it ready. Landing exactly on the target is what marks a
 * smoother as settled and lets a block be filled with a constant.
 */
#include "dsplib/framework/Smoother.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::dsp
{

Smoother::Smoother(double time) noexcept : mTime(std::max(time, kMinTime)) {}

Smoother::~Smoother() = default;

void Smoother::SetTarget(float target) noexcept
{
    mTarget = target;
}

void Smoother::Jump(float value) noexcept
{
    mTarget = value;
    mCurrent = value;
}

void Smoother::SetRamp(float from, float to) noexcept
{
    mCurrent = from;
    mTarget = to;
}

void Smoother::SetTime(double seconds) noexcept
{
    // NaN fails the comparison and becomes the minimum as well.
    mTime = seconds > kMinTime ? seconds : kMinTime;
    UpdateCoefficients();
}

void Smoother::FillBlock(float* out, uint32_t count) noexcept
{
    // Tested once per block: a block in which the target is reached still runs Next to its end.
    if (!IsSettled())
    {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Next();
        return;
    }
    const float value = static_cast<float>(mTarget);
    for (uint32_t i = 0; i < count; i += 4)
    {
        out[i] = value;
        out[i + 1] = value;
        out[i + 2] = value;
        out[i + 3] = value;
    }
}

SmootherSRL::SmootherSRL(double time, double range) noexcept : Smoother(time), mRange(range) {}

void SmootherSRL::SetSampleRate(uint32_t interval, double sampleRate) noexcept
{
    mInterval = interval;
    mSampleRate = sampleRate;
    UpdateCoefficients();
}

void SmootherSRL::SetRange(double range) noexcept
{
    mRange = range;
    UpdateCoefficients();
}

// Ticks of 48 samples, a range of 1 and 0.1 s at 48000 Hz give 48 / 4800 = 0.01, so 100 ticks
// cross the range.
void SmootherSRL::UpdateCoefficients() noexcept
{
    // The whole range is crossed in the set time.
    mStep = static_cast<double>(mInterval) * mRange / (mTime * mSampleRate);
}

float SmootherSRL::Next() noexcept
{
    if (mCurrent == mTarget)
        return static_cast<float>(mCurrent);
    // Within one step the target itself is taken, so the value cannot overshoot and swing around
    // it.
    const double distance = mTarget - mCurrent;
    double next;
    if (distance > mStep)
        next = mCurrent + mStep;
    else if (distance > -mStep)
        next = mTarget;
    else
        next = mCurrent - mStep;
    const float rounded = static_cast<float>(next);
    mCurrent = rounded;
    return rounded;
}

SmootherLPF::SmootherLPF(double time) noexcept : Smoother(time) {}

void SmootherLPF::SetSampleRate(uint32_t interval, double sampleRate) noexcept
{
    mInterval = interval;
    mSampleRate = sampleRate;
    UpdateCoefficients();
}

void SmootherLPF::UpdateCoefficients() noexcept
{
    // With 48-sample ticks, 0.1 s and 48000 Hz the exponent is 48 / -960 = -0.05, so each tick
    // covers about 4.9 % of the distance left.
    mCoefficient = 1.0 - std::exp(static_cast<double>(mInterval) / (mTime * -0.2 * mSampleRate));
}

double SmootherLPF::SnapThresholdFor(double target) noexcept
{
    // The floor matters for a target of 0, where the relative part is 0 and no step could be
    // smaller.
    return std::max(std::fabs(target) * 1e-12, 1e-20);
}

void SmootherLPF::SetTarget(float target) noexcept
{
    if (target == mTarget)
        return;
    mTarget = target;
    mSnapThreshold = SnapThresholdFor(target);
}

float SmootherLPF::Next() noexcept
{
    const double delta = (mTarget - mCurrent) * mCoefficient;
    if (std::fabs(delta) < mSnapThreshold)
        mCurrent = mTarget;
    else
        mCurrent += delta;
    return static_cast<float>(mCurrent);
}

SmootherInterpLPF::SmootherInterpLPF(double time) noexcept : SmootherLPF(time) {}

void SmootherInterpLPF::SetSampleRate(uint32_t interval, uint32_t rampSteps, double sampleRate) noexcept
{
    SmootherLPF::SetSampleRate(interval, sampleRate);
    // The increment divides by the step count.
    mRampSteps = std::max(rampSteps, 1u);
}

void SmootherInterpLPF::SetTarget(float target) noexcept
{
    if (target == mRampValue)
        return;
    // A new target during a ramp starts from the ramp value reached, so the ramp bends without a
    // jump.
    mTarget = target;
    mRampCounter = 0;
    mRampIncrement = (mTarget - mRampValue) / mRampSteps;
    mSnapThreshold = SnapThresholdFor(target);
}

void SmootherInterpLPF::Jump(float value) noexcept
{
    mTarget = value;
    mCurrent = value;
    mRampValue = value;
    // A counter of mRampSteps - 1 marks the ramp as finished.
    mRampCounter = mRampSteps - 1;
    mRampIncrement = 0.0;
}

void SmootherInterpLPF::SetRamp(float from, float to) noexcept
{
    mCurrent = from;
    mRampValue = from;
    if (from != to)
    {
        mTarget = to;
        mRampIncrement = (static_cast<double>(to) - from) / mRampSteps;
        mRampCounter = 0;
        mSnapThreshold = SnapThresholdFor(to);
    }
    else
    {
        mTarget = from;
        mRampIncrement = 0.0;
        mRampCounter = mRampSteps - 1;
    }
}

float SmootherInterpLPF::Next() noexcept
{
    // With 4 steps from 0 to 1 the ramp gives 0.25, 0.5 and 0.75, then the target itself, free of
    // summed rounding. A single step goes straight to the target.
    if (mRampCounter + 1 < mRampSteps)
    {
        mRampValue += mRampIncrement;
        ++mRampCounter;
    }
    else
    {
        mRampValue = mTarget;
    }
    const double delta = (mRampValue - mCurrent) * mCoefficient;
    if (std::fabs(delta) < mSnapThreshold)
        mCurrent = mRampValue;
    else
        mCurrent += delta;
    return static_cast<float>(mCurrent);
}

} // namespace Velkaro::dsp
