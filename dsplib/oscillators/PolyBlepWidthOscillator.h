#pragma once

#include "dsplib/oscillators/PolyBlepSyncWaveform.h"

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
template <typename Derived, typename Shape> class PolyBlepWidthOscillator : public PolyBlepSyncWaveform
{
public:
    // After the switches 0 to 3 of PolyBlepSyncWaveform.
    enum Parameter : uint32_t
    {
        kPulseWidth = 4,
        kPWMOn = 5,
        kFMOn = 6, // per-sample increments; off: the block's first increment throughout
        kParameterCount,
    };

    float GetWidth() const noexcept { return mShape.mWidth; }

protected:
    explicit PolyBlepWidthOscillator(const std::string& name);

    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

    Shape mShape;

private:
    static const std::vector<std::string>& ParameterNames();

    bool mPWM = false;
};

} // namespace Velkaro::dsp
