#pragma once

#include "dsplib/framework/UnitModule.h"
#include "dsplib/oscillators/PolyBlepShapes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

// What the piecewise band-limited waveforms (saw, pulse, triangle) share:
// the switches at parameters 0 to 3, "FMOn" at the index each waveform gives,
// and the hard-sync corrector's memory of the last reset, which turning the
// waveform or its slave role on or off forgets. The waveform's own parameters
// and its ProcessImpl stay with it.
//
// Audio thread only; allocation-free.
class PolyBlepSyncWaveform : public UnitModule
{
public:
    enum SwitchParameter : uint32_t
    {
        kOn = 0,
        kHSSlave = 1,
        kHSPhase0 = 2,
        kAAOn = 3,
    };

protected:
    PolyBlepSyncWaveform(const std::string& name, uint32_t maxInputs, const std::vector<std::string>& names);

    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    // Reads the switches whose parameters changed since the last block.
    void PrepareSwitches(uint32_t fmOnIndex) noexcept;

    float mPhase0 = -1.0f;
    polyblep::SyncMemory mMemory;
    bool mOn = false;
    bool mSlave = false;
    bool mAA = false;
    bool mFM = false;
};

} // namespace Velkaro::dsp
