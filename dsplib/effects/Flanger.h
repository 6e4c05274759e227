#pragma once

#include "dsplib/effects/Chorus.h"
#include "dsplib/framework/ModuleContainer.h"

#include <cstdint>

namespace Velkaro::dsp
{

// Flanger: one Chorus re-ranged to short delays, its voice filters on, and
// two own parameters from which the chorus's delay and depth follow. The
// modulated delay sweeps from "MinDelay" to "MinDelay" + 2 x "DepthFlanger"
// (milliseconds, plain values of identity records), within the chorus's own
// limits. All processing is the chorus's.
//
// Flat indices: 0..15 the chorus, 16 "MinDelay", 17 "DepthFlanger". Inputs
// and outputs as the chorus's. Audio thread only; no allocation after
// construction but the chorus's sample-rate set-up.
class Flanger : public ModuleContainer<Chorus>
{
public:
    static constexpr uint32_t kMinDelay = kMemberParameterCount;
    static constexpr uint32_t kDepthFlanger = kMemberParameterCount + 1;
    static constexpr uint32_t kParameterCount = kMemberParameterCount + 2;

    Flanger();
    ~Flanger() override;

    Chorus& GetChorus() noexcept { return GetMember<0>(); }
    const Chorus& GetChorus() const noexcept { return GetMember<0>(); }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    // The chorus's "Depth" and "Delay" from the own records.
    void DeriveChorusDelays() noexcept;
};

} // namespace Velkaro::dsp
