#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/effects/ScaleQuantizer.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"
#include "dsplib/oscillators/PolyBlepPhaseGen.h"
#include "dsplib/oscillators/PolyBlepPostFilter.h"
#include "dsplib/oscillators/PolyBlepSaw.h"
#include "dsplib/oscillators/PolyBlepSine.h"
#include "dsplib/oscillators/PolyBlepSquare.h"
#include "dsplib/oscillators/PolyBlepTriangle.h"

#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// A self-contained band-limited oscillator meant to sit one to three octaves
// below a played note: a PolyBlepPhaseGen drives one of four waveform modules
// (chosen by "Waveform"), the result passes the treble-restoring post filter
// (not for the sine) and a smoothed output gain.
//
// Pitch: a key-tracked ("KeyTrack" on: "Freq") or fixed middle-C base, times
// "MasterTuneFactor", times 2^((coarse + fine) / 12), clamped to 0.01..40000
// Hz. The coarse modulation (input 0) can be snapped to "Scale" (a 12-bit
// mask of allowed semitones) with "Quantize". The width of the square and the
// triangle is slew-limited; with input 2 connected it follows that input per
// sample. Inputs: 0 coarse, 1 fine, 2 width, 3 volume modulation (each read
// through its parameter's normalised value). Output 0: the signal.
//
// Audio thread only. The scratch block is sized with the sample rate; a block
// longer than the engine block is refused.
class SubOsc : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kFreq = 0,             // Hz, linear 0.01..40000: the base with "KeyTrack" on
        kCoarse = 1,           // semitones, -36..-12 in whole steps
        kQuantize = 2,         // normalised > 0.5: snap the coarse modulation to "Scale"
        kScale = 3,            // 12-bit mask 0..4095
        kFine = 4,             // semitones, linear -1..1
        kWaveform = 5,         // 0 sine, 1 triangle, 2 falling saw, 3 rising saw, 4 square
        kPW = 6,               // width of square and triangle, linear 0.5..0.975
        kMasterTuneFactor = 7, // frequency multiplier, linear 0..2
        kKeyTrack = 8,         // normalised > 0.5: base = "Freq", else 261.62558 Hz
        kVolume = 9,           // dB, linear -70..12
        kParameterCount,
    };

    enum Waveform : int32_t
    {
        kSine = 0,
        kTriangle = 1,
        kFallingSaw = 2,
        kRisingSaw = 3,
        kSquare = 4,
        kLastWaveform = kSquare,
    };

    explicit SubOsc(const std::string& name);
    ~SubOsc() override;

    // The frequency handed to the phase generator by the last Prepare, Hz.
    float GetFrequency() noexcept { return mPhaseGen.GetParamValue(PolyBlepPhaseGen::kFrequency); }
    // The width the square and the triangle got from the per-block smoother.
    float GetSmoothedWidth() const noexcept { return mSmoothedWidth; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    float* Buffer(uint32_t index) noexcept { return mScratch.data() + index * mBlockSize; }
    float GainFromVolume(const ProcessBlock& block) noexcept;

    simd::AlignedFloatVector mScratch; // eight buffers of one engine block, b0..b7
    uint32_t mBlockSize = 0;

    PolyBlepPhaseGen mPhaseGen;
    PolyBlepSine mSine;
    PolyBlepTriangle mTriangle;
    PolyBlepSaw mSaw;
    PolyBlepSquare mSquare;
    PolyBlepPostFilter mPostFilter;

    float mBaseFrequency = 20.0f;
    float mTuneFactor = 1.0f;
    int32_t mWaveform = kSine;
    bool mQuantize = false;
    ScaleQuantizer mScale;
    float mSmoothedWidth = 0.5f;
    bool mWidthModulated = false;

    SmootherSRL mBlockWidth;  // one step per block
    SmootherSRL mSampleWidth; // one step per sample, while the width is modulated
    SmootherInterpLPF mGain;
};

} // namespace Velkaro::dsp
