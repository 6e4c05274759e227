#pragma once

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/UnitModule.h"
#include "dsplib/generators/NoiseGenerator.h"
#include "dsplib/oscillators/PolyBlepPhaseGen.h"
#include "dsplib/oscillators/PolyBlepSaw.h"
#include "dsplib/oscillators/PolyBlepSine.h"
#include "dsplib/oscillators/PolyBlepSquare.h"
#include "dsplib/oscillators/PolyBlepTriangle.h"

#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// A small multi-waveform oscillator: a band-limited phase generator feeding
// one of four waveform modules for five shapes (sine, triangle, falling and
// rising saw, square), or one of five noise types. Frequency in Hz plus semitone and fine
// offsets; the two offsets are modulated from inputs 0 and 1 (read once per
// block). Outputs: 0 the signal, 1 and 2 the phase generator's hard-sync
// signals (cycle-wrap flag and samples since the wrap) for oscillators that
// follow this one.
//
// Audio thread only; the scratch buffers are sized with the sample rate and
// a block longer than the engine block is refused.
class ModOsc : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kFreq = 0,           // Hz, linear 0.01..40000
        kSemitone = 1,       // semitones
        kFinetune = 2,       // semitones
        kPhase = 3,          // start phase, fraction of a cycle
        kWaveform = 4,       // discrete 0..9, see the table in the .cpp
        kHardSyncMaster = 5, // >= 0.5: publish hard-sync events
        kParameterCount,
    };

    static constexpr uint32_t kWaveformCount = 10;
    static constexpr uint32_t kFirstNoiseWaveform = 5;

    explicit ModOsc(const std::string& name);
    ~ModOsc() override;

    // The frequency handed to the phase generator at the last block, Hz.
    float GetRenderedFrequency() noexcept;

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    enum Scratch : uint32_t
    {
        kPhaseBuffer = 0,
        kIncrementBuffer,
        kWaveformBuffer,
        kSpareBuffer, // takes unused outputs and feeds the inputs nobody reads
        kScratchCount,
    };

    bool RenderWaveform(const ProcessBlock& block) noexcept;

    PolyBlepPhaseGen mPhaseGen;
    PolyBlepSine mSine;
    PolyBlepSquare mSquare;
    PolyBlepSaw mSaw;
    PolyBlepTriangle mTriangle;
    NoiseGenerator mNoise;

    float mBaseFrequency = 0.0f;
    int32_t mWaveform = 0;
    uint32_t mBlockSize = 0;
    AudioBuffer mScratch;
};

} // namespace Velkaro::dsp
