#pragma once

#include "dsplib/framework/UnitModule.h"
#include "dsplib/oscillators/PolyBlepShapes.h"

#include <cstdint>

namespace Velkaro::dsp
{

// Band-limited pulse: +1 below the width w, -1 from it, from the phase bundle
// of a PolyBlepPhaseGen on inputs 0 to 4; input 5 carries a per-sample width
// (its fractional part) when "PWMOn" is on. Both steps (wrap and width point)
// are corrected with the polynomial band-limited step; as a hard-sync slave
// ("HSSlave" with "AAOn") the resets and the steps on their far side are
// corrected too and the output is clipped to [-1, 1].
//
// Audio thread only; allocation-free.
class PolyBlepSquare : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kOn = 0,
        kHSSlave = 1,
        kHSPhase0 = 2,
        kAAOn = 3,
        kPulseWidth = 4,
        kPWMOn = 5,
        kFMOn = 6, // per-sample increments; off: the block's first increment throughout
        kParameterCount,
    };

    PolyBlepSquare();
    ~PolyBlepSquare() override;

    float GetWidth() const noexcept { return mShape.mWidth; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    polyblep::SquareShape mShape;
    float mPhase0 = -1.0f;
    polyblep::SyncMemory mMemory;
    bool mOn = false;
    bool mSlave = false;
    bool mAA = false;
    bool mPWM = false;
    bool mFM = false;
};

} // namespace Velkaro::dsp
