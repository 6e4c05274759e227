#pragma once

#include "dsplib/framework/UnitModule.h"
#include "engine/voices/BiquadLanes.h"
#include "engine/voices/VoiceBatch.h"

#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// The tone of the emulated machine's digital-to-analogue output stage: one
// fixed high shelf (+2 dB, corner 600 Hz, quality 1.3) on a voice's left and
// right signal, between the sample player and the modelled filter. No
// parameters; the coefficients follow the sample rate alone.
//
// Channels: inputs 0/1 left/right, outputs 0/1 the equalised pair; a block
// may process in place. Until the first sample rate the coefficients are 0,
// so the stage is silent.
//
// Audio thread only, held once per voice; nothing allocates.
class ZamDACEQ : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 0;
    static constexpr uint32_t kNumInputs = 2;
    static constexpr uint32_t kNumOutputs = 2;

    // One transposed-direct-form-II section, normalised by a0.
    struct Coefficients
    {
        float b0 = 0.0f;
        float b1 = 0.0f;
        float b2 = 0.0f;
        float a1 = 0.0f;
        float a2 = 0.0f;
    };

    explicit ZamDACEQ(const std::string& name);
    ~ZamDACEQ() override;

    // The shelf at a sample rate in Hz (rate > 0), in single precision.
    static Coefficients ComputeCoefficients(float rate) noexcept;

    const Coefficients& GetCoefficients() const noexcept { return mCoefficients; }

    // Lets an owner that runs many stages in a row (the zone, one per
    // sounding voice) have them filtered together, several channels to a
    // vector (VoiceBatch over BiquadLanes). An attached stage's Process leaves
    // a block whose outputs are neither input nor each other to the batch.
    // A voice whose channels hold the same memory and input (a mono sample
    // in the middle) is filtered in one lane, its right channel copied.
    struct BatchWaiting
    {
        BiquadLanes::Job mJobs[kNumOutputs * kVoiceBatchCapacity];
    };
    using Batch = VoiceBatch<ZamDACEQ, BatchWaiting>;

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    struct ChannelState
    {
        float z1 = 0.0f;
        float z2 = 0.0f;
    };

    Coefficients mCoefficients;
    ChannelState mState[kNumOutputs];
    friend Batch;
    static void KeepDeferred(BatchWaiting& waiting, uint32_t slot, ZamDACEQ& stage,
                             const ProcessBlock& block) noexcept;
    // Runs of equal frame counts go together (in a zone, all of them).
    static void RunDeferred(BatchWaiting& waiting, ZamDACEQ* const* stages, const uint32_t* frames,
                            uint32_t count) noexcept;

    Batch* mBatch = nullptr;
    bool mDeferred = false; // a block of this stage waits in mBatch
};

} // namespace Velkaro::dsp
