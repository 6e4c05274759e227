#pragma once

#include "dsplib/framework/UnitModule.h"

#include <cstdint>

namespace Velkaro::dsp
{

// The phase accumulator behind the band-limited oscillators. Per sample it
// writes five channels (the phase bundle): phase in [0, 1), increment in
// cycles per sample, an event flag (1 where the phase wrapped or was reset),
// the samples to the next event and the samples since the last one. Events
// far away or unknown read as the largest float.
//
// Frequency modulation: input 3 adds a frequency offset in Hz per sample.
// Hard sync: a master publishes its own wraps on outputs 2 to 4; a slave reads
// a master's outputs 2 to 4 on its inputs 0 to 2, restarts at "HSPhase0" with
// sub-sample accuracy at each master event and merges those events into its
// own (or passes them on when it is no master itself), so generators chain.
//
// Audio thread only; allocation-free after construction.
class PolyBlepPhaseGen : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kOn = 0,        // >= 0.5: running
        kFrequency = 1, // Hz, linear 0.01..40000; a plain value set directly may be 0 or negative
        kPhase0 = 2,    // start phase after a reset or an on/off change (normalised value)
        kHSMaster = 3,  // >= 0.5: publish own events
        kHSSlave = 4,   // >= 0.5: follow the events on inputs 0..2
        kHSPhase0 = 5,  // phase a sync event restarts at
        kFMOn = 6,      // >= 0.5: input 3 carries a frequency offset in Hz
        kParameterCount,
    };

    enum Channel : uint32_t
    {
        kPhaseChannel = 0,
        kIncrementChannel = 1,
        kEventChannel = 2,
        kToNextEventChannel = 3,
        kSinceLastEventChannel = 4,
        kOutputCount = 5,
        // Inputs: a master's event, to-next and since-last channels, then FM.
        kSyncEventInput = 0,
        kSyncToNextInput = 1,
        kSyncSinceLastInput = 2,
        kFrequencyOffsetInput = 3,
        kInputCount = 4,
    };

    PolyBlepPhaseGen();
    ~PolyBlepPhaseGen() override;

    float GetPhase() const noexcept { return mPhase; }
    float GetIncrement() const noexcept { return mIncrement; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    float mSampleRate = 44100.0f;
    float mInvSampleRate = 1.0f / 44100.0f;
    float mFrequency = -1.0f;
    float mSyncPhase = -1.0f;
    float mIncrement = 0.0f;
    float mInvIncrement = 0.0f; // 1/|inc|; kept when the frequency is 0
    float mPhase = 0.0f;
    bool mOn = false;
    bool mMaster = false;
    bool mSlave = false;
    bool mFM = false;
};

} // namespace Velkaro::dsp
