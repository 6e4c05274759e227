#pragma once

#include "dsplib/framework/UnitModule.h"
#include "dsplib/oscillators/PolyBlepShapes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

// The common body of the band-limited waveforms that have a movable width
// point (pulse, triangle): the same seven parameters, the same phase bundle of
// a PolyBlepPhaseGen on inputs 0 to 4 (input 5 carries a per-sample width when
// "PWMOn" is on), the same hard-sync path. Only the shape differs: Derived
// supplies
//   static void SetShapeWidth(Shape&, float width) noexcept;
//   static float BandLimited(const Shape&, float phase, float s, float invS) noexcept;
// The member functions are defined in PolyBlepWidthOscillatorImpl.h and
// instantiated by each waveform's own .cpp.
//
// Audio thread only; allocation-free.
template <typename Derived, typename Shape>
class PolyBlepWidthOscillator : public UnitModule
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

    float GetWidth() const noexcept { return mShape.mWidth; }

protected:
    explicit PolyBlepWidthOscillator(const std::string& name);

    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

    Shape mShape;

private:
    static const std::vector<std::string>& ParameterNames();

    float mPhase0 = -1.0f;
    polyblep::SyncMemory mMemory;
    bool mOn = false;
    bool mSlave = false;
    bool mAA = false;
    bool mPWM = false;
    bool mFM = false;
};

} // namespace Velkaro::dsp
