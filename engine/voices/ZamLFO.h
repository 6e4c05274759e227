#pragma once

#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/generators/IGenerator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

// The emulated machine's per-voice LFO: a triangle (-1..1, starting at 0 and
// rising) that begins after a per-note delay, with a per-note random
// variation of its free rate (up to +-80 %) and of its starting phase. A note
// is the stretch between two resets of the module; the first block after a
// reset draws the note's random values and arms the delay.
//
// The phase engine (rate, tempo sync, keyboard tracking, output clearing) is
// IGenerator's, in free-running mode so that a gate does not restart it, with
// the machine's own table of synced lengths.
//
// Channels: input 0 rate modulation (once per block, normalised offset), 1
// delay modulation (read when a note starts); output 0 the triangle, 0 while
// the delay runs.
//
// Audio thread only; nothing allocates after the sample rate is set.
class ZamLFO : public IGenerator
{
public:
    enum Parameter : uint32_t
    {
        kURateZAM = kFirstExtraParameter, // Hz before variation (owners may map it)
        kDelay,                           // seconds before the wave starts (owners may map it)
        kVariation,                       // 0..1, depth of the per-note variation (normalised value used)
        kParameterCount,
    };

    enum Channel : uint32_t
    {
        kRateInput = 0,
        kDelayInput = 1,
        kNumInputs = 2,
        kNumOutputs = 1,
    };

    // Free rate = URateZAM x (1 + kRateVariation x Variation x b), b in -1..1.
    static constexpr float kRateVariation = 0.8f;

    explicit ZamLFO(const std::string& name);
    ~ZamLFO() override;

    // Sets the random state; 0 takes the system clock's seed, as construction
    // does. Successive notes take successive draws from it.
    void SetSeed(uint32_t seed) noexcept;

    // The machine's synced cycle lengths in bars of four beats: 4 bars down
    // to a thirty-second note, 13 entries.
    static const std::vector<float>& ZamSyncTable();

    // The triangle at phase 0 <= phase < 1.
    static float Triangle(float phase) noexcept
    {
        if (phase < 0.25f)
            return 4.0f * phase;
        if (phase < 0.75f)
            return 2.0f - 4.0f * phase;
        return 4.0f * phase - 4.0f;
    }

    // Frames the delay still has to run; 0 or less once the wave runs.
    int32_t GetDelayCounter() const noexcept { return mDelayCounter; }

    // Whether anything reads the wave of the coming blocks (the owner's
    // routes from it). While not, a block whose phase can jump over its steps
    // leaves its output at 0 and writes no step; the phase, the delay and the
    // per-note draws carry on as if read. WriteSkippedOutput then writes the
    // wave that the last such block would have written into its output, for
    // a reader that starts with that output; it does nothing when the last
    // block wrote its wave, or when a new sample rate came since (the owner's
    // buffers of before may be gone).
    void SetOutputRead(bool read) noexcept { mOutputRead = read; }
    void WriteSkippedOutput() noexcept;

protected:
    void SetSampleRateImpl(float rate) override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool Render(ProcessBlock& block) noexcept override;
    bool AreStepBuffersRead() noexcept override { return mOutputRead; }

private:
    float GetClampedVariation() noexcept;

    RandomGenerator mRandom;
    float mOwnSampleRate = 1.0f;
    int32_t mDelayCounter = 0;
    uint32_t mBlockFrames = 0; // frames of the current block (Render may see one step)
    float mUnipolarDraw = 0.0f;
    float mBipolarDraw = 0.0f;
    bool mOutputRead = true;
    float* mSkippedOutput = nullptr; // the output the last block left unwritten
};

} // namespace Velkaro::dsp
