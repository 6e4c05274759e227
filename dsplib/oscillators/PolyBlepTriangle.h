#pragma once

#include "dsplib/framework/UnitModule.h"
#include "dsplib/oscillators/PolyBlepShapes.h"

#include <cstdint>

namespace Velkaro::dsp
{

// Band-limited triangle with a movable peak: -1 at phase 0, +1 at the width w,
// -1 at phase 1, from the phase bundle of a PolyBlepPhaseGen on inputs 0 to
// 4; input 5 carries a per-sample width (its fractional part) when "PWMOn" is
// on. The two breaks in slope are corrected with the integrated band-limited
// step; as a hard-sync slave ("HSSlave" with "AAOn") the resets and the
// breaks on their far side are corrected too and the output is clipped to
// [-1, 1]. The width is held inside [0.001, 0.999]: the slopes divide by w
// and 1 - w.
//
// Audio thread only; allocation-free.
class PolyBlepTriangle : public UnitModule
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

    PolyBlepTriangle();
    ~PolyBlepTriangle() override;

    float GetWidth() const noexcept { return mShape.mWidth; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    polyblep::TriangleShape mShape;
    float mPhase0 = -1.0f;
    polyblep::SyncMemory mMemory;
    bool mOn = false;
    bool mSlave = false;
    bool mAA = false;
    bool mPWM = false;
    bool mFM = false;
};

} // namespace Velkaro::dsp
