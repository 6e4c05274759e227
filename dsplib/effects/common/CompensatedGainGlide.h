#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Velkaro::dsp
{

// An input gain that an effect undoes after its stage, and its inverse. A
// new target is reached from the gain in use, sample by sample at a constant
// rate in dB, over kSeconds: the stage's state holds the signal at the old
// gain, and undoing a new gain at once on that state would scale the old
// signal by the whole difference (a jump from +16 to -40 dB is a +56 dB
// burst). Both values land on their targets exactly.
class CompensatedGainGlide
{
public:
    static constexpr double kSeconds = 0.02;

    void SetSampleRate(float rate) noexcept
    {
        mSteps = static_cast<uint32_t>(std::max(1.0, std::round(kSeconds * static_cast<double>(rate))));
    }

    // Nothing plays at the old gain: both values take the target at once.
    void Jump(float gain) noexcept
    {
        mTarget = gain;
        mInverseTarget = 1.0f / gain;
        mGain = mTarget;
        mInverse = mInverseTarget;
        mLeft = 0;
    }

    void SetTarget(float gain) noexcept
    {
        if (gain == mTarget)
            return;
        mTarget = gain;
        mInverseTarget = 1.0f / gain;
        const double ratio = static_cast<double>(gain) / static_cast<double>(mGain);
        mStep = static_cast<float>(std::pow(ratio, 1.0 / mSteps));
        mInverseStep = 1.0f / mStep;
        mLeft = mSteps;
    }

    // One sample on.
    void Next() noexcept
    {
        if (mLeft == 0)
            return;
        if (--mLeft == 0)
        {
            mGain = mTarget;
            mInverse = mInverseTarget;
            return;
        }
        mGain *= mStep;
        mInverse *= mInverseStep;
    }

    float GetGain() const noexcept { return mGain; }
    float GetInverse() const noexcept { return mInverse; }
    bool IsGliding() const noexcept { return mLeft != 0; }

private:
    float mGain = 1.0f;
    float mInverse = 1.0f;
    float mTarget = 1.0f;
    float mInverseTarget = 1.0f;
    float mStep = 1.0f;
    float mInverseStep = 1.0f;
    uint32_t mSteps = 882;
    uint32_t mLeft = 0;
};

} // namespace Velkaro::dsp
