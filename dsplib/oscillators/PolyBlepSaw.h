#pragma once

#include "dsplib/oscillators/PolyBlepSyncWaveform.h"

#include <cstdint>

namespace Velkaro::dsp
{

// Band-limited rising saw, 2 phase - 1, from the phase bundle of a
// PolyBlepPhaseGen on inputs 0 to 4 (phase, increment, reset flag, samples to
// the next and since the last reset). The wrap is corrected with the
// polynomial band-limited step; as a hard-sync slave ("HSSlave" with "AAOn")
// the resets and the wraps on their far side are corrected too and the
// output is clipped to [-1, 1].
//
// Audio thread only; allocation-free.
class PolyBlepSaw : public PolyBlepSyncWaveform
{
public:
    // After the switches 0 to 3 of PolyBlepSyncWaveform.
    enum Parameter : uint32_t
    {
        kFMOn = 4, // per-sample increments; off: the block's first increment throughout
        kParameterCount,
    };

    PolyBlepSaw();
    ~PolyBlepSaw() override;

protected:
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
};

} // namespace Velkaro::dsp
