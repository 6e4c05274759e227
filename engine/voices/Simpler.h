#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/framework/SampleData.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"
#include "dsplib/framework/WorkArea.h"
#include "engine/voices/PlayerFilterLanes.h"
#include "engine/voices/VoiceBatch.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

// The sample player of one voice: reads a sample held in memory at a
// pitch-dependent speed with linear interpolation, once (optionally a second
// time) or looped forward / back and forth with an equal-power crossfade at
// the seam, fades out at the end of its region, runs a one-knob low-pass /
// high-pass filter and applies the slot gain, the pan and the main volume
// with smoothing.
//
// NumSlots sample slots, each with its own parameters; the player plays the
// one that "SelectedSlot" names. With TimeStretch false (the only instance)
// the slot's time-stretch records exist but are not read.
//
// Channels: inputs 0..4 modulate "Coarse", "Fine", "Start", "MainVolume" and
// "Filter" (first sample per block, a normalised offset, counted only when
// connected); outputs 0/1 left/right.
//
// The player never reads outside [0, frames - 1] of a channel, whatever the
// region, loop, pitch or parameter values (NaN included): positions are kept
// inside the region by the loop folds and every read is clamped. A record
// without at least two frames, or with channel buffers shorter than its frame
// count claims, is not played.
//
// Audio thread only. Buffers are sized by the sample rate; Prepare and
// ProcessImpl are noexcept and allocate nothing. The sample record is
// borrowed: its owner keeps it alive and unchanged while a voice plays it.
template <uint32_t NumSlots, bool TimeStretch> class Simpler : public UnitModule
{
    static_assert(NumSlots >= 1, "at least one sample slot");

public:
    // Layout of the table: the player's own records, the slot records of
    // slot 0, 1, ... (kSlotParameterCount each), then the player's tail.
    enum Parameter : uint32_t
    {
        kStart = 0,
        kFreq = 1,
        kCoarse = 2,
        kFine = 3,
        kFirstSlotParameter = 4,
    };

    // Offsets of a slot's records from its first one.
    enum SlotParameter : uint32_t
    {
        kSlotTranspose = 0,
        kSlotFine = 1,
        kSlotRootNote = 2,
        kSlotTrimStart = 3,
        kSlotTrimStop = 4,
        kSlotLoopStart = 5,
        kSlotLoopStop = 6,
        kSlotLoopOn = 7,
        kSlotLoopType = 8,
        kSlotReverse = 9,
        kSlotRepeatOnce = 10,
        kSlotGain = 11,
        kSlotPan = 12,
        kSlotCrossFade = 13,
        kSlotTimeStretchOn = 14,
        kSlotTimeStretchFactor = 15,
        kSlotTimeStretchBars = 16,
        kSlotTimeStretchSync = 17,
        kSlotParameterCount = 18,
    };

    static constexpr uint32_t kSelectedSlot = kFirstSlotParameter + kSlotParameterCount * NumSlots;
    static constexpr uint32_t kIsStereo = kSelectedSlot + 1;
    static constexpr uint32_t kMainVolume = kSelectedSlot + 2;
    static constexpr uint32_t kKeyTrack = kSelectedSlot + 3;
    static constexpr uint32_t kPhaseRetrigMode = kSelectedSlot + 4;
    static constexpr uint32_t kResetOnNewSample = kSelectedSlot + 5; // read by the zone, not by the player
    static constexpr uint32_t kFilter = kSelectedSlot + 6;
    static constexpr uint32_t kParameterCount = kSelectedSlot + 7;

    enum Channel : uint32_t
    {
        kCoarseInput = 0,
        kFineInput = 1,
        kStartInput = 2,
        kMainVolumeInput = 3,
        kFilterInput = 4,
        kNumInputs = 5,
        kNumOutputs = 2,
    };

    // The bar lengths a slot's "TimeStretchBars" chooses from, 1/32 up to 8
    // bars: one table for the process, built on first use; each player keeps
    // its own copy. The record has one step per entry.
    using TimeStretchBarTable = std::array<float, 9>;
    static const TimeStretchBarTable& GetTimeStretchBarTable() noexcept;
    const TimeStretchBarTable& GetTimeStretchBars() const noexcept { return mTimeStretchBars; }
    // The entry the slot's "TimeStretchBars" names.
    float GetTimeStretchBarLength(uint32_t slot) noexcept;

    // Index of a slot's record.
    static constexpr uint32_t SlotParameterIndex(uint32_t slot, uint32_t offset) noexcept
    {
        return kFirstSlotParameter + kSlotParameterCount * slot + offset;
    }

    // One trapezoidal state-variable filter stage: coefficients, output
    // weights (input, band, low) and two integrators per channel.
    struct StateVariableFilter
    {
        float a1 = 0.0f;
        float a2 = 0.0f;
        float a3 = 0.0f;
        float m0 = 0.0f;
        float m1 = 0.0f;
        float m2 = 0.0f;
        std::array<float, 2> s1{};
        std::array<float, 2> s2{};
    };

    explicit Simpler(const std::string& name);
    ~Simpler() override;

    Simpler(const Simpler&) = delete;
    Simpler& operator=(const Simpler&) = delete;

    // Gain, pan and volume per frame are filled and read within one
    // FinishBlock: the voices of a zone share one area, lent by their cloner.
    void BorrowWork(WorkArea& lender) { mWork.Borrow(lender); }

    // The zone's hand-over of a slot's record (null empties the slot). A note
    // playing from the slot stops at once when its record is replaced: its
    // region was measured on the old record. The next voice start plays the
    // new one.
    void SetSlotData(uint32_t slot, const SampleData* data) noexcept;
    const SampleData* GetSlotData(uint32_t slot) const noexcept;

    // True when every channel of the note has reached its region's end (the
    // one-shot read ran out), or when nothing is selected: the voice is done.
    bool IsEnded() const noexcept;

    // The note's state, for the zone and for inspection.
    int32_t GetSelectedSlot() const noexcept { return mSelectedSlot; }
    uint32_t GetChannelCount() const noexcept { return mChannelCount; }
    double GetPosition(uint32_t channel) const noexcept { return mPosition[channel < 2 ? channel : 1]; }
    float GetIncrement(uint32_t channel) const noexcept { return mIncrement[channel < 2 ? channel : 1]; }
    bool IsLooping() const noexcept { return mLoopOn; }
    // The channel's current motion through the sample, loop seams included.
    bool IsPlayingForward(uint32_t channel) const noexcept
    {
        return IsMovingForward(channel < 2 ? channel : 1);
    }
    uint32_t GetTrimStart() const noexcept { return mTrimStart; }
    uint32_t GetTrimEnd() const noexcept { return mTrimEnd; }
    uint32_t GetLoopStart() const noexcept { return mLoopStart; }
    uint32_t GetLoopEnd() const noexcept { return mLoopEnd; }
    uint32_t GetMinLength() const noexcept { return mMinLength; }
    float GetCrossFade() const noexcept { return mCrossFade; }
    float GetEndFade() const noexcept { return mEndFade; }
    const StateVariableFilter& GetLowPass() const noexcept { return mLowPass; }
    const StateVariableFilter& GetHighPass() const noexcept { return mHighPass; }

    // Seeds the start-offset draw ("PhaseRetrigMode" 1); 0 keeps the state.
    void SetRandomSeed(uint32_t seed) noexcept
    {
        if (seed != 0)
            mRandom.SetSeed(seed);
    }

    // The equal-power half-cycle used by the loop crossfade: a cubic
    // approximation of sin(a), with a folded into -pi/2..pi/2 first.
    static float CrossFadeCurve(float angle) noexcept;

    // Lets an owner that runs many players in a row (the zone, one per
    // sounding voice) have their filters run together, several voices to a
    // vector (VoiceBatch over PlayerFilterLanes). An attached player's Process
    // reads its sample as usual and leaves the filter and the gain, pan and
    // volume stage to the batch.
    struct BatchWaiting
    {
        float* mLeft[kVoiceBatchCapacity] = {};
        float* mRight[kVoiceBatchCapacity] = {};
        PlayerFilterLanes::Job mJobs[2 * kVoiceBatchCapacity];
    };
    using Batch = VoiceBatch<Simpler, BatchWaiting>;

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    uint32_t Slot(uint32_t offset) const noexcept
    {
        return SlotParameterIndex(static_cast<uint32_t>(mSelectedSlot), offset);
    }

    // Frames playable from a record: 0 when it cannot be played at all.
    static uint32_t PlayableFrames(const SampleData* data) noexcept;

    void StartNote(const ProcessBlock& block) noexcept;
    void ComputeLoop() noexcept;
    void ComputeCrossFade() noexcept;
    void ComputeIncrements(const ProcessBlock& block) noexcept;
    void UpdateFilters(float value) noexcept;
    static void SetCoefficients(StateVariableFilter& filter, float cutoff, float invRate) noexcept;

    // Reads one channel between frames 0 and mFrames - 1, clamping p there.
    float Read(uint32_t channel, double position) const noexcept;

    void RenderOneShot(float* left, float* right, uint32_t frames) noexcept;
    void RenderLooped(float* left, float* right, uint32_t frames) noexcept;
    void RefreshLoop() noexcept;
    PlayerFilterLanes::Job FilterJob(float* data, uint32_t channel) noexcept;
    // After the filter: the stereo flag, the mono copy, gain, pan and volume.
    void FinishBlock(float* left, float* right, uint32_t frames) noexcept;
    // FinishBlock's frames while gain, pan and volume are all settled.
    void ApplyHeldLevels(float* l, float* r, uint32_t count) noexcept;

    // Sets the channel's motion after a seam so that it runs forward (true)
    // or backward.
    void SetMotion(uint32_t channel, bool forward) noexcept;
    bool IsMovingForward(uint32_t channel) const noexcept;

    StateVariableFilter mLowPass;
    StateVariableFilter mHighPass;

    float mEngineRate = 1.0f;
    float mInvEngineRate = 1.0f;
    uint32_t mBlockSize = 0;
    uint32_t mChannelCount = 1;

    std::array<const SampleData*, NumSlots> mSlotData{};
    const SampleData* mPlaying = nullptr; // the record the current note reads
    uint32_t mFrames = 0;                 // its playable frames (at least 2 while playing)
    float mDataRate = 0.0f;               // its rate in Hz
    int32_t mSelectedSlot = -1;

    std::array<bool, 2> mReverse{};
    std::array<float, 2> mIncrement{};
    std::array<int32_t, 2> mDirection{};

    bool mRepeatOnce = false;
    bool mKeyTrack = true;
    bool mLoopOn = false;
    bool mLoopStopPending = false;

    uint32_t mTrimStart = 0;
    uint32_t mTrimEnd = 0;
    uint32_t mStartBound = 0;
    uint32_t mEndBound = 0;
    uint32_t mLoopStart = 0;
    uint32_t mLoopEnd = 0;
    uint32_t mMinLength = 1;
    int32_t mLoopType = 0;

    float mCrossFade = 0.0f;
    float mEndFade = 0.0f;

    RandomGenerator mRandom;

    std::array<bool, 2> mEnded{};
    std::array<bool, 2> mLooped{};
    std::array<bool, 2> mRepeated{};
    std::array<double, 2> mPosition{};

    SmootherLPF mGainSmoother;
    SmootherLPF mPanSmoother;
    SmootherLPF mVolumeSmoother;
    SmootherLPF mFilterSmoother;

    WorkArea mWork; // 3 x block size: gain, pan, volume per frame

    float mMinVolumeGain = 0.0f;
    TimeStretchBarTable mTimeStretchBars;
    friend Batch;
    static void KeepDeferred(BatchWaiting& waiting, uint32_t slot, Simpler& player, float* const& left,
                             float* const& right) noexcept;
    // Runs of equal frame counts go together (in a zone, all of them).
    static void RunDeferred(BatchWaiting& waiting, Simpler* const* players, const uint32_t* frames,
                            uint32_t count) noexcept;

    Batch* mBatch = nullptr;
    bool mDeferred = false; // a block of this player waits in mBatch
};

extern template class Simpler<1u, false>;

} // namespace Velkaro::dsp
