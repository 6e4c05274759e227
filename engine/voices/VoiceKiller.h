#pragma once

#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"
#include "dsplib/framework/WorkArea.h"

#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// The last stage of a voice: silences it on request. "State" 0 passes the
// voice through untouched (the stage writes nothing, so it runs on buffers
// that already hold the voice's signal), 1 ramps both channels linearly to
// silence in 6 ms and then moves itself to 2, 2 writes silence. The zone
// sets 1 to cut a voice, reads 2 as "the voice may be freed", and sets 0
// when the voice is reused; a reset also returns to 0.
//
// Channels: inputs 0/1 the voice (when absent the outputs are faded in
// place), outputs 0/1.
//
// Audio thread only; the gain buffer is sized by the sample rate and the
// block path allocates nothing.
class VoiceKiller : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kState = 0,
        kParameterCount = 1,
    };

    enum State : uint32_t
    {
        kPassThrough = 0,
        kFading = 1,
        kSilent = 2,
    };

    enum Channel : uint32_t
    {
        kNumInputs = 2,
        kNumOutputs = 2,
    };

    static constexpr double kFadeSeconds = 0.006;

    explicit VoiceKiller(const std::string& name);
    ~VoiceKiller() override;

    // The ramp's gains are filled and read within one Process: the voices
    // of a zone share one area, lent by their cloner.
    void BorrowWork(WorkArea& lender) { mGain.Borrow(lender); }

    uint32_t GetState() noexcept { return static_cast<uint32_t>(GetParamValue(kState)); }
    const SmootherSRL& GetRamp() const noexcept { return mRamp; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    SmootherSRL mRamp;
    WorkArea mGain; // one engine block of ramp values, filled and read within a block
};

} // namespace Velkaro::dsp
