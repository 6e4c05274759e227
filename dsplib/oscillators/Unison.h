#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

// Voice-stacking controller for an oscillator that renders several copies of
// itself. It makes no sound: once per block it decides how many copies sound
// (GetActiveVoiceCount), each copy's pitch ratio (a symmetric detune spread,
// a chord, or a fixed seven-voice spread), each copy's start phase, and per
// sample and copy a left and a right gain that fade copies in and out,
// spread them across the stereo field and keep the summed power of
// uncorrelated copies equal to one copy's.
//
// Inputs (modulation channels, read once per block, counted only when their
// marker is non-zero): 0 "Voices", 1 "Detune", 2 "Stereo", 3 "Chord",
// 4 "Mix". No outputs: the owner reads the results after Process.
//
// Audio thread only. The gain rows are sized with the sample rate; the block
// path allocates nothing. Blocks longer than the engine block are cut to it.
class Unison : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kMode = 0,   // discrete 0 detune spread, 1 chord, 2 seven-voice spread
        kVoices = 1, // voice value 1..N, fractional values fade the top voice
        kDetune = 2, // detune amount, plain = normalised
        kStereo = 3, // stereo width 0..1 (normalised value)
        kChord = 4,  // discrete chord index 0..11
        kMix = 5,    // level balance of the seven-voice mode, 0..1
        kOn = 6,     // > 0.5: unison on
        kParameterCount,
    };

    enum Mode : int32_t
    {
        kDetuneSpread = 0,
        kChordMode = 1,
        kSevenVoiceSpread = 2,
    };

    // The largest voice count the spread and phase tables describe.
    static constexpr uint32_t kMaxVoices = 8;
    static constexpr uint32_t kSevenVoices = 7;
    static constexpr uint32_t kChordCount = 12;

    // maxVoices must lie in 1..kMaxVoices (CException otherwise): the
    // spread-position table has no rows beyond it.
    explicit Unison(uint32_t maxVoices);
    ~Unison() override;

    uint32_t GetMaxVoiceCount() const noexcept { return mMaxVoices; }

    // Voices 0..A-1 sound in the last block.
    uint32_t GetActiveVoiceCount() const noexcept { return mActiveVoices; }
    // How many voices became active in the last block: the last ones,
    // A - new .. A - 1.
    uint32_t GetNewVoiceCount() const noexcept { return mNewVoices; }
    // N entries each.
    const float* GetPitchRatios() const noexcept { return mPitchRatios.data(); }
    const float* GetStartPhases() const noexcept { return mStartPhases.data(); }
    // N rows of block-length gains; valid until the next sample-rate change.
    const float* const* GetLeftGains() const noexcept { return mLeftRows.data(); }
    const float* const* GetRightGains() const noexcept { return mRightRows.data(); }
    // The per-sample stereo width of the last block.
    const float* GetWidths() const noexcept { return mStorage.data(); }
    bool IsStereo() const noexcept { return mStereo; }
    // Frames of one gain row: the engine block size; 0 until the rate is set.
    uint32_t GetBlockLength() const noexcept { return mBlockLength; }

    // Replaces the clock seed of the random start phases.
    void SetRandomSeed(uint32_t seed) noexcept { mRandom.SetSeed(seed != 0 ? seed : 1u); }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    void ComputeStartPhases(int32_t mode, bool on) noexcept;
    float VoiceValue(const ProcessBlock& block) noexcept;
    void ApplyVoiceValue(float voiceValue, bool jump) noexcept;
    void ComputePitchRatios(const ProcessBlock& block, float newestAmplitude) noexcept;
    void ComputeGains(uint32_t frames) noexcept;

    uint32_t mMaxVoices;
    int32_t mMode = kDetuneSpread;
    bool mOn = true;
    float mLastVoiceValue = 0.0f;
    uint32_t mActiveVoices = 1;
    uint32_t mNewVoices = 0;
    uint32_t mPreviousActiveVoices = 1;
    bool mStereo = false;
    uint32_t mBlockLength = 0;

    std::vector<float> mPitchRatios;
    std::vector<float> mStartPhases;
    std::vector<SmootherSRL> mAmplitudes;
    std::vector<SmootherSRL> mPositions;
    SmootherInterpLPF mWidth;
    RandomGenerator mRandom;

    // Width row (L values), N left rows, N right rows.
    simd::AlignedFloatVector mStorage;
    std::vector<float*> mLeftRows;
    std::vector<float*> mRightRows;
};

} // namespace Velkaro::dsp
