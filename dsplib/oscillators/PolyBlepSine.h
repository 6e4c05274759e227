#pragma once

#include "dsplib/framework/UnitModule.h"

#include <cstdint>

namespace Velkaro::dsp
{

// Sine, sin(2 pi phase), from the phase bundle of a PolyBlepPhaseGen on
// inputs 0 to 4. It has no discontinuity of its own; as a hard-sync slave
// ("HSSlave" with "AAOn") the step and the break in slope of each reset are
// corrected, unclipped.
//
// Unlike the other waveform modules the sine reads its increment per sample
// with "FMOn" off and takes the block's first one with it on.
//
// Audio thread only; allocation-free.
class PolyBlepSine : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kOn = 0,
        kHSSlave = 1,
        kHSPhase0 = 2,
        kAAOn = 3,
        kFMOn = 4,
        kParameterCount,
    };

    PolyBlepSine();
    ~PolyBlepSine() override;

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    void ClearLastJump() noexcept
    {
        mLastJump = 0.0f;
        mLastSlope = 0.0f;
    }

    float mPhase0 = -1.0f;
    float mSinPhase0 = 0.0f;
    float mCosPhase0 = 1.0f;
    // Half the value difference and half the per-phase slope difference
    // (scaled by 2 pi), before the reset minus after it.
    float mComingJump = 0.0f;
    float mComingSlope = 0.0f;
    float mLastJump = 0.0f;
    float mLastSlope = 0.0f;
    bool mOn = false;
    bool mSlave = false;
    bool mAA = false;
    bool mSync = false;
    bool mFM = false;
};

} // namespace Velkaro::dsp
