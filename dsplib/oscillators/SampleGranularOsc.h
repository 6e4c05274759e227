#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/effects/ScaleQuantizer.h"
#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/generators/ModOsc.h"
#include "dsplib/oscillators/GrainEffects.h"
#include "dsplib/oscillators/GrainSlotPool.h"
#include "dsplib/oscillators/GranularPhaseHelper.h"
#include "dsplib/oscillators/GranularTables.h"
#include "dsplib/oscillators/Unison.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

// What a sample slot of the granular sample oscillator points to. Owned by
// the caller of SetSample, which keeps it alive and unchanged while it sits
// in a slot. The oscillator reads at most min(mNumFrames, data length)
// frames of each channel it uses, so a record whose count and vectors
// disagree is never read past its data.
struct SampleBuffer
{
    int32_t mNumChannels = 0; // 0 (empty), 1 or 2
    float mSampleRate = 44100.0f;
    uint32_t mNumFrames = 0;
    std::array<std::vector<float>, 2> mChannels; // channel 1 read only for stereo
};

// One grain of a voice pool. Positions and lengths are in source frames of
// the grain's sample, the step in signed source frames per output sample.
struct Grain
{
    float mFirstPosition = 0.0f;
    float mLastPosition = 0.0f;
    double mEnd = 0.0;
    double mEnvelopePosition = 0.0;
    double mReadPosition = 0.0;
    double mStep = 0.0;
    uint32_t mStartSample = 0;
    uint32_t mSlot = 0;
    float mLength = 0.0f;
    float mLeftGain = 0.0f;
    float mRightGain = 0.0f;
    float mRootFrequency = 1.0f;
    const float* mLeftData = nullptr;
    const float* mRightData = nullptr;
    // Highest read position: the sample's frames - 2, so the interpolation's
    // second frame is the last one.
    double mMaxPosition = 0.0;
    int32_t mEnvelopeShape = 0;
    float mEnvelopeB = 0.0f;
    float mEnvelopeA = 0.0f;
    uint32_t mResonator = 0;
    float mEnvelopeValue = 0.0f;
    bool mRelease = false;
    bool mReleaseDone = false;
    BitCrusherState mCrusher;
    uint16_t mTrackedEntry = GrainSlotPool::kNone;
    bool mTracked = false;
    bool mForward = true;
    bool mReverse = false;
    bool mMovingDown = false;
    bool mPending = false;
};

// Sample-playing oscillator for one voice: six sample slots chosen per note
// (or per grain) by one of six selection modes, played as a sampler (trimmed
// region, loop with crossfade, forward or alternating, reverse) or as a cloud
// of enveloped grains clocked by the phase helper, with randomised start,
// pitch, size, direction, pan and volume. Around the playback: up to eight
// unison voices, eight inner modulation oscillators (an oscillator layer, a
// ring modulator, a frequency modulator of the read positions), five tuned
// resonators, a bit crusher, a bipolar low-/high-pass filter and gain, pan
// and volume stages.
//
// Flat parameters: 0..6 the Unison member, 7..19 the phase helper, 20..179
// the own parameters (own index = flat - 20, see OwnParameter). Inputs 0..31
// are modulation channels (see Input); outputs 0 left, 1 right, 2 the first
// modulation oscillator.
//
// Audio thread only, SetSample included (between blocks). Storage is sized in
// the constructor and SetSampleRate; Prepare, Process and SetSample allocate
// nothing. Blocks longer than the engine block of the last sample rate are
// refused (the scratch buffers hold one engine block).
class SampleGranularOsc : public ModuleContainer<Unison, GranularPhaseHelper>
{
public:
    static constexpr uint32_t kSlotCount = 6;
    static constexpr uint32_t kOwnParameterCount = 160;
    static constexpr uint32_t kParameterCount = kMemberParameterCount + kOwnParameterCount;
    static constexpr uint32_t kMaxVoices = 8;
    static constexpr uint32_t kModOscCount = 8;
    static constexpr uint32_t kResonatorCount = 5;
    static constexpr uint32_t kInputCount = 32;
    static constexpr uint32_t kOutputCount = 3;

    enum OwnParameter : uint32_t
    {
        kStart = 0,
        kStop = 1,
        kFreq = 2,
        kCoarse = 3,
        kQuantize = 4,
        kScale = 5,
        kFine = 6,
        kFilter = 7,
        // Slot families: own index = base + slot (0..5).
        kSlotTranspose = 8,
        kSlotFine = 14,
        kSlotRootNote = 20,
        kSlotTrimStart = 26,
        kSlotTrimStop = 32,
        kSlotLoopStart = 38,
        kSlotLoopStop = 44,
        kSlotLoopOn = 50,
        kSlotLoopType = 56,
        kSlotReverse = 62,
        kSlotGain = 68,
        kSlotPan = 74,
        kSlotCrossFade = 80,
        kSampleMode = 86,
        kSinglePick = 87,
        kKeyMap = 88,
        kKVKeyMap = 89,
        kKVVeloMap = 90,
        kSamplePick = 91,
        kRoundRobinCounter = 92,
        kGranularOn = 93,
        kDensityType = 94,
        kRandomDensity = 95,
        kRandomDensityArrow = 96,
        kRandomStart = 97,
        kRandomStartArrow = 98,
        kRandomPitch = 99,
        kRandomPitchArrow = 100,
        kRandomDirection = 101,
        kSizeMode = 102,
        kGrainSizeAbsolute = 103,
        kGrainSizeSynced = 104,
        kGrainSizeRatio = 105,
        kRandomSize = 106,
        kRandomSizeArrow = 107,
        kRandomPan = 108,
        kPanMode = 109,
        kRandomVolume = 110,
        kEnvelope = 111,
        kEnvelopeParam = 112,
        kMasterTuneFactor = 113,
        kMidiNote = 114,
        kVelocity = 115,
        kMaxGrains = 116,
        kIsStereo = 117,
        kMainVolume = 118,
        kModOscVolume = 119,
        kModOscWf = 120,
        kModOscTuningMode = 121,
        kModOscCoarse = 122,
        kModOscFreq = 123,
        kModOscFine = 124,
        kFXOn = 125,
        kFXType = 126,
        kRingModAmount = 127,
        kResonatorDryWet = 128,
        kResonatorFcCoarse = 129,
        kResonatorQ = 130,
        kResonatorInharmonicity = 131,
        kBitCrushDecimate = 132,
        kBitCrushBitDepth = 133,
        kBitCrushPitchFollow = 134,
        kFMAmount = 135,
        kActivity = 136, // unnamed, written by the module: 1 while grains sound
        kWidth = 137,
        kKeyTrack = 138,
        kResetOnSampleChange = 139, // unnamed: plain 1 resets when the selected slot changes
    };

    enum Input : uint32_t
    {
        kInCoarse = 0,
        kInFine = 1,
        kInStart = 2,
        kInSamplePick = 3,
        kInFilter = 4,
        kInRandomStart = 5,
        kInRandomPitch = 6,
        kInRandomDirection = 7,
        kInDensity = 8,
        kInGrainSize = 9,
        kInRandomSize = 10,
        kInRandomDensity = 11,
        kInRandomVolume = 12,
        kInRandomPan = 13, // also "Width"
        kInEnvelopeParam = 14,
        kInUnison = 15, // 15..19, the Unison member's five inputs
        kInModOscSemitone = 20,
        kInModOscFine = 21,
        kInModOscVolume = 22,
        kInMainVolume = 23,
        kInRingMod = 24,
        kInDryWet = 25,
        kInResonatorFc = 26,
        kInResonatorQ = 27,
        kInInharmonicity = 28,
        kInDecimate = 29,
        kInBitDepth = 30,
        kInFMAmount = 31,
    };

    enum FxType : int32_t
    {
        kFxNone = 0,
        kFxUnison = 1,
        kFxResonator = 2,
        kFxBitCrusher = 3,
        kFxModulation = 4,
    };

    static constexpr uint32_t Flat(uint32_t own) noexcept { return kMemberParameterCount + own; }

    SampleGranularOsc();
    ~SampleGranularOsc() override;

    // Puts a sample into slot 0..5, or empties the slot (null or a record
    // with 0 channels). The record stays the caller's. Grains still reading a
    // slot's previous record are dropped, so the caller may free it once the
    // call returns. A slot outside 0..5 is ignored.
    void SetSample(const SampleBuffer* sample, uint32_t slot) noexcept;
    uint32_t GetLoadedSlotCount() const noexcept { return mLoadedCount; }

    // Read-outs for owners and tests.
    int32_t GetSelectedSlot() const noexcept { return mSelectedSlot; }
    uint32_t GetBlockSize() const noexcept { return mBlockSize; }
    uint32_t GetGrainLimit() const noexcept { return mGrainLimit; }
    uint32_t GetLiveGrainCount(uint32_t voice) const noexcept;
    // The newest grain of a voice, null when the voice holds none.
    const Grain* GetNewestGrain(uint32_t voice) const noexcept
    {
        const VoicePool& pool = mPools[voice % kMaxVoices];
        return pool.mTail != GrainSlotPool::kNone ? &pool.mGrains[pool.mTail] : nullptr;
    }
    uint32_t GetReleasingGrainCount(uint32_t voice) const noexcept;
    int32_t GetKeyMapBound(uint32_t slot) const noexcept { return mKeyMapBounds[slot % kSlotCount]; }
    int32_t GetLowerRowBound(uint32_t slot) const noexcept { return mLowerRowBounds[slot % 3]; }
    int32_t GetUpperRowBound(uint32_t slot) const noexcept { return mUpperRowBounds[slot % 3]; }
    const BitCrusherSettings& GetBitCrusherSettings() const noexcept { return mCrusherSettings; }
    float GetLowPassCutoff() const noexcept { return mLowCutoff; }
    float GetHighPassCutoff() const noexcept { return mHighCutoff; }
    const StateVariableFilter& GetOutputLowPass() const noexcept { return mLowPass; }
    const StateVariableFilter& GetOutputHighPass() const noexcept { return mHighPass; }
    const Resonator& GetResonator(uint32_t r) const noexcept { return mResonators[r % kResonatorCount]; }
    // The sampler's decimation period of the block, in samples.
    float GetDecimationPeriod() const noexcept { return mCrusher.mPeriod; }
    float GetReleaseFadeStep() const noexcept { return mReleaseStep; }
    float GetAttackLength() const noexcept { return mAttackLength; }
    int32_t GetActivityHold() const noexcept { return mActivityHold; }
    int32_t GetTrackingInterval() const noexcept { return mTrackingInterval; }
    float GetPlaybackRate() const noexcept { return mRate; }
    uint32_t GetTrimStart() const noexcept { return mTrimStart; }
    uint32_t GetTrimStop() const noexcept { return mTrimStop; }

    // Replaces the clock seed of the xorshift source (0 counts as 1).
    void SetRandomSeed(uint32_t seed) noexcept { mRandom = seed != 0 ? seed : 1u; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    // Scratch buffers, B floats each.
    enum Scratch : uint32_t
    {
        kScratchSlotGain = 0,
        kScratchSlotPan = 1,
        kScratchMainVolume = 2,
        kScratchOscVolume = 3,
        kScratchOsc = 4,      // 4..11 oscillator signals
        kScratchOscAux1 = 12, // 12..19
        kScratchOscAux2 = 20, // 20..27
        kScratchRingMod = 28,
        kScratchDryWet = 29,
        kScratchStretch = 30,
        kScratchResonatorIn = 31, // 31..40: resonator r left 31 + 2r, right 32 + 2r
        kScratchEnvelope = 41,
        kScratchGrainLeft = 42,
        kScratchGrainRight = 43,
        kScratchCount = 44,
    };

    struct VoiceChannel
    {
        double mPosition = 0.0;
        uint32_t mDirection = 0;
        bool mEnded = false;
        bool mWrapped = false;
    };

    struct VoicePool
    {
        GrainSlotPool mSlots;
        uint16_t mHead = GrainSlotPool::kNone;
        uint16_t mTail = GrainSlotPool::kNone;
        std::vector<uint16_t> mPrevious;
        std::vector<uint16_t> mNext;
        std::vector<Grain> mGrains;
        // Grains that ended in this block; never more than the pool holds.
        std::vector<uint16_t> mPending;
        uint32_t mPendingCount = 0;
    };

    // Envelope shape chosen at a trigger, copied into its grains.
    struct EnvelopeShape
    {
        int32_t mShape = 0;
        float mA = 0.0f;
        float mB = 0.0f;
    };

    // Parameter reads with every value brought into its record's range
    // (identity records into 0..1), NaN to the low end.
    float Plain(uint32_t own) noexcept;
    float Modulated(const ProcessBlock& block, uint32_t own, uint32_t input) noexcept;
    float Normalized(uint32_t own) noexcept;
    bool Changed(uint32_t own) const noexcept { return IsOwnParameterChanged(own); }
    int32_t Index(uint32_t own) noexcept; // plain value as an index into the record's values
    float RangeClamp(uint32_t own, float value) noexcept;
    float PitchOffset(const ProcessBlock& block, uint32_t own, uint32_t input) noexcept;

    void ConfigureParameters();
    void UpdateKeyMap() noexcept;
    // Prepare's steps, in the order it runs them.
    void StartNote(ProcessBlock& block) noexcept;
    void SelectEffect() noexcept;
    void FollowLoopSwitch() noexcept;
    void ApplyGrainLimit() noexcept;
    void ReadSwitches() noexcept;
    void ReadAmounts(const ProcessBlock& block) noexcept;
    void ReadBitCrusher(const ProcessBlock& block) noexcept;
    void FollowSlotGainAndPan() noexcept;
    void ReadModOscs() noexcept;
    void ReadTuningAndArrows() noexcept;
    void ReadGrainSize(const ProcessBlock& block) noexcept;
    void ReadDensityAndPan() noexcept;
    void UpdateKeyVelocityMap() noexcept;
    void SortedInsert(std::array<uint32_t, kSlotCount>& list, uint32_t& count, uint32_t slot) noexcept;
    void Remove(std::array<uint32_t, kSlotCount>& list, uint32_t& count, uint32_t slot) noexcept;
    void DropGrainsOfSlot(uint32_t slot) noexcept;

    // Frames of a slot's sample that may be read; 0 when the slot cannot play.
    uint32_t PlayableFrames(int32_t slot) const noexcept;
    void SelectSlot(const ProcessBlock& block) noexcept;
    void SetUpPlayback(const ProcessBlock& block) noexcept;
    void ComputeLoop(uint32_t frames) noexcept;
    void ComputeCrossFade() noexcept;
    void ComputePlaybackRate(float a, float b) noexcept;
    float BaseFrequency() noexcept;

    void ComputeOutputFilter() noexcept;
    void ComputeResonatorPreFilters() noexcept;
    // The decimation period of `state` from the block's modulated amount:
    // pitch-following periods shrink as the target frequency rises.
    void ComputeDecimation(bool pitchFollow, float targetFrequency, BitCrusherState& state) const noexcept;
    void RunUnison(ProcessBlock& block) noexcept;
    void RunModOscillators(ProcessBlock& block, float a, float b) noexcept;
    void RenderVolumeBuffers(const ProcessBlock& block, uint32_t frames) noexcept;

    void PlaySampler(ProcessBlock& block, float a, float b) noexcept;
    void PlayLooping(float** out, uint32_t frames) noexcept;
    void PlayOneShot(float** out, uint32_t frames) noexcept;
    void RefreshLoop() noexcept;
    void SamplerOutputStage(ProcessBlock& block, uint32_t frames) noexcept;

    void PlayGranular(ProcessBlock& block, float a, float b) noexcept;
    void EnforceGrainLimit() noexcept;
    bool IsGranularStereo(const ProcessBlock& block) noexcept;
    // What one trigger draws for its grains, the same for every voice: the
    // start, pitch, size and gains of the grain (of the left grain in pan
    // mode 1, with the right grain's own draw beside it).
    struct GrainDraw
    {
        float mPitchDraw = 0.0f;
        float mStartDraw = 0.0f;
        float mPitchRatio = 1.0f;
        float mSizeOffset = 0.0f;
        float mDurationMs = 0.0f;
        float mW = 0.0f;
        float mGain = 0.0f;
        float mPan = 0.0f;
        float mPanDraw = 0.0f;
        float mFirst = 0.0f;
        float mLeftGain = 0.0f;
        float mRightGain = 0.0f;
        float mStartRight = 0.0f;
        float mPitchRatioRight = 1.0f;
        float mSizeOffsetRight = 0.0f;
        EnvelopeShape mEnvelope;
    };

    // A trigger at frame n: counts it, picks the slot and its playback, draws
    // the grain and starts it in every voice with room. False when no slot
    // can play (no further trigger of this block starts grains).
    bool StartGrains(const ProcessBlock& block, uint32_t n, float a, float b) noexcept;
    // True when this trigger is the tracked one of its interval.
    bool CountGrainTrigger() noexcept;
    bool PrepareGrainSource(const ProcessBlock& block, float a, float b) noexcept;
    float PlaySpan() const noexcept;
    void DrawDensityOffset(const GranularPhaseHelper& helper) noexcept;
    float DrawPitch() noexcept;
    float PitchRatioOf(float pitchDraw) noexcept;
    float SizeOffsetOf(float sizeDraw, float durationMs) const noexcept;
    GrainDraw DrawGrain(const ProcessBlock& block, const GranularPhaseHelper& helper) noexcept;
    void DrawRightGrain(GrainDraw& draw) noexcept;
    void SetGrainGains(GrainDraw& draw) const noexcept;
    void SpawnGrains(uint32_t n, const GrainDraw& draw, bool tracked) noexcept;
    float GrainDurationMs(const GranularPhaseHelper& helper) const noexcept;
    EnvelopeShape ReadEnvelopeShape(const ProcessBlock& block) noexcept;
    bool FillGrain(uint32_t voice, uint32_t n, float position, float pitchRatio, float sizeOffset,
                   float durationMs, float w, float leftGain, float rightGain, bool tracked,
                   uint16_t& grainIndex) noexcept;
    void TuneGrainResonator(float pitchRatio) noexcept;
    void RenderVoice(uint32_t voice, float** destination, uint32_t frames) noexcept;
    void RenderGrain(uint32_t voice, uint16_t index, float** destination, uint32_t frames) noexcept;
    float Envelope(const Grain& grain) const noexcept;
    void FreePending(uint32_t voice) noexcept;
    void RunResonators(float** out, uint32_t frames) noexcept;
    void OutputStage(ProcessBlock& block, uint32_t frames) noexcept;

    float NextUnit() noexcept; // next xorshift state x 2^-32
    uint32_t NextParkMiller() noexcept;

    std::array<ModOsc, kModOscCount> mModOscs;

    // Sample slots.
    std::array<const SampleBuffer*, kSlotCount> mSlots{};
    std::array<uint32_t, kSlotCount> mLoaded{};
    uint32_t mLoadedCount = 0;
    std::array<uint32_t, kSlotCount> mLowerRow{};
    uint32_t mLowerRowCount = 0;
    std::array<uint32_t, kSlotCount> mUpperRow{};
    uint32_t mUpperRowCount = 0;

    // Key maps.
    std::array<int32_t, kSlotCount> mKeyMapBases{};
    std::array<int32_t, kSlotCount> mKeyMapBounds{};
    std::array<int32_t, 3> mKeyVelocityBases{};
    std::array<int32_t, 3> mLowerRowBounds{};
    std::array<int32_t, 3> mUpperRowBounds{};

    ScaleQuantizer mScale;

    // Selection and playback set-up.
    int32_t mSelectedSlot = -1;
    const SampleBuffer* mSelectedSample = nullptr;
    uint32_t mSelectedFrames = 0;
    uint32_t mRoundRobin = 0;
    bool mGranular = false;
    bool mReverse = false;
    bool mLooping = false;
    int32_t mLoopType = 0;
    bool mStopLoopingAtEnd = false;
    uint32_t mTrimStart = 0;
    uint32_t mTrimStop = 0;
    uint32_t mPlayStart = 0;
    uint32_t mPlayEnd = 0;
    uint32_t mLoopStart = 0;
    uint32_t mLoopEnd = 0;
    uint32_t mMinLength = 0;
    float mCrossFade = 0.0f;
    float mEndFade = 0.0f;
    float mRate = 1.0f;
    float mRateRatio = 1.0f;
    uint32_t mGrainStart = 0;
    float mTargetFrequency = 261.62558f;
    float mRootFrequency = 261.62558f;
    uint32_t mChannels = 0;

    std::array<std::array<VoiceChannel, 2>, kMaxVoices> mVoices{};

    // Grains.
    std::array<VoicePool, kMaxVoices> mPools;
    GrainSlotPool mTrackedPool;
    std::vector<uint16_t> mTrackedGrains;
    int32_t mTrackingInterval = 2205;
    int32_t mTrackingCounter = 0;

    // Grain scheduling.
    uint32_t mGrainLimit = 4;
    bool mFirstGrain = true;
    float mDensityOffset = 0.0f;
    float mRandomDensity = 0.0f;
    float mRandomStart = 0.0f;
    float mRandomPitch = 0.0f;
    float mRandomSize = 0.0f;
    float mRandomPan = 0.0f;
    float mWidth = 0.0f;
    float mRandomVolume = 0.0f;
    double mRandomDirection = 0.0;
    int32_t mDensityArrow = 0;
    int32_t mStartArrow = 0;
    int32_t mPitchArrow = 0;
    int32_t mSizeArrow = 0;
    int32_t mSizeMode = 0;
    float mAbsoluteSize = 1.0f;
    float mSyncedSize = 0.0f;
    float mSizeRatio = 1.0f;
    int32_t mPanMode = 0;
    float mAttackLength = 22.05f;
    float mReleaseStep = 0.0056689f;
    float mTempo = 120.0f;
    EnvelopeShape mShapeScratch;

    // Random sources.
    uint32_t mRandom = 1;
    uint32_t mParkMiller = 1;

    // Effects.
    bool mUnisonOn = false;
    bool mRingModOn = false;
    bool mResonatorOn = false;
    bool mBitCrusherOn = false;
    bool mFmOn = false;
    std::array<Resonator, kResonatorCount> mResonators;
    uint32_t mResonatorIndex = 0;
    float mResonatorTuning = 0.0f;
    float mResonatorQ = 0.7071099877357483f;
    BitCrusherSettings mCrusherSettings;
    BitCrusherState mCrusher;
    bool mPitchFollow = false;
    float mDecimate = 1.0f; // "BitCrushDecimate" with the block's modulation
    float mFmAmount = 0.0f;
    int32_t mTuningMode = 0;
    bool mKeyTrack = false;
    bool mQuantize = false;
    float mTuneFactor = 1.0f;

    // Unison results of the block.
    uint32_t mVoiceCount = 1;
    bool mUnisonStereo = false;
    std::array<float, kMaxVoices> mPitchRatios{};
    std::array<const float*, kMaxVoices> mLeftGains{};
    std::array<const float*, kMaxVoices> mRightGains{};

    // Output filter.
    StateVariableFilter mLowPass;
    StateVariableFilter mHighPass;
    float mLowCutoff = 20000.0f;
    float mHighCutoff = 20.0f;
    float mLastFilter = 0.0f;

    // Activity output.
    bool mActive = false;
    int32_t mActivityHold = 882;
    int32_t mActivityCounter = 0;

    float mMainVolumeFloor = 1.0f;
    float mOscVolumeFloor = 1.0f;

    SmootherLPF mFilterSmoother;
    SmootherInterpLPF mSlotGainSmoother;
    SmootherInterpLPF mSlotPanSmoother;
    SmootherInterpLPF mMainVolumeSmoother;
    SmootherInterpLPF mOscVolumeSmoother;
    SmootherInterpLPF mRingModSmoother;
    SmootherInterpLPF mDryWetSmoother;
    SmootherInterpLPF mStretchSmoother;

    float mSampleRate = 44100.0f;
    float mInverseSampleRate = 1.0f / 44100.0f;
    uint32_t mBlockSize = 0;
    simd::AlignedFloatVector mScratch;
    simd::AlignedFloatVector mVoiceGains; // 8 left then 8 right rows
    std::array<float*, kMaxVoices> mOwnLeftGains{};
    std::array<float*, kMaxVoices> mOwnRightGains{};
    simd::AlignedFloatVector mHelperInput; // marker at 3, the sample at 4
};

} // namespace Velkaro::dsp
