#pragma once

#include "dsplib/framework/UnitModule.h"

#include <bitset>
#include <cstdint>
#include <string>

namespace Velkaro::Processor
{

// The twenty voice-level settings of the machine (filter, the two envelopes,
// LFO, zone effect mix, modulation amounts). Renders nothing; before each
// block it records in its change mask which parameters changed, so that a
// keyboard zone re-applies only those to its per-voice modules.
//
// Three instances per role: the synth's "GlobalParams", and in each zone its
// "Owned" values and its "Offsets" against "GlobalParams".
//
// Audio thread only; Process allocates nothing.
class VoiceParams : public dsp::UnitModule
{
public:
    // Local parameter indices, in list order.
    enum Index : uint32_t
    {
        kFilterFreq = 0,
        kFilterRes,
        kFilterEnvA,
        kFilterEnvD,
        kFilterEnvS,
        kFilterEnvR,
        kVCAEnvA,
        kVCAEnvD,
        kVCAEnvS,
        kVCAEnvR,
        kLFORate,
        kLFODelay,
        kFXDryWet,
        kLFOVCAAmt,
        kVelVCAAmt,
        kVibrato,
        kFilterEnvAmt,
        kKeyboardFilterAmt,
        kLFOFilterAmt,
        kVelFilterAmt,
    };

    static constexpr uint32_t kParameterCount = 20;

    using ChangeMask = std::bitset<kParameterCount>;

    explicit VoiceParams(std::string name);

    // Bit i: parameter i was set to a different value since the previous
    // block, or a full reset asked for every parameter to be re-applied.
    // Valid after this block's Process, until the next one.
    const ChangeMask& GetChangeMask() const noexcept { return mChangeMask; }

    float GetMaxSampleRate() const noexcept override { return 192000.0f; }

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override {}
    bool ProcessImpl(dsp::ProcessBlock&) noexcept override { return true; }
    bool Prepare(dsp::ProcessBlock& block) noexcept override;

private:
    ChangeMask mChangeMask;
};

} // namespace Velkaro::Processor
