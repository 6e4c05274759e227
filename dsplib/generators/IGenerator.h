#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/UnitModule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

// The phase engine behind every phase-driven generator: a free rate in Hz or
// a tempo-synced length in bars, three retrigger modes, host-transport
// following, keyboard tracking, swing, a start phase and control-rate
// operation. Each block it fills four per-step buffers (rate, phase in
// cycles, cycle-start trigger, cycle count) and hands them, with a copy of
// the block whose frame count is the number of steps, to the subclass's
// Render.
//
// Audio thread only. The buffers are sized when the sample rate is set; the
// block path never allocates.
class IGenerator : public UnitModule
{
public:
    // Local indices of the base parameters; subclasses append theirs from
    // kFirstExtraParameter on.
    enum Parameter : uint32_t
    {
        kMode = 0,             // discrete 0, 1, 2: one-shot, retriggered loop, free-running
        kMidiSync = 1,         // >= 0.5: the rate follows the host tempo
        kRateUnSynced = 2,     // free rate in Hz (owners set the mapping)
        kRateSynced = 3,       // index into the sync table
        kRateSyncedType = 4,   // discrete 0, 1, 2: straight, triplet, dotted
        kPhaseInit = 5,        // start phase in degrees, 0..360
        kKbTracking = 6,       // normalised > 0.5: keyboard tracking on
        kKbTrackingAmount = 7, // tracking amount in percent
        kKbTrackingFreq = 8,   // the played note's frequency in Hz, 1..40000
        kGateIn = 9,           // > 0.5 is a gate-on
        kControlRate = 10,     // >= 0.5: one step per block
        kSppHardFollow = 11,   // >= 0.5: synced retriggers while playing align to song position 0
        kSwing = 12,           // percent, 50 is even (owners set the mapping)
        kFirstExtraParameter = 13,
        kParameterCount = 13,
    };

    enum Mode : int32_t
    {
        kOneShot = 0,
        kRetriggeredLoop = 1,
        kFreeRunning = 2,
    };

    // How a free-running phase steps: on its fixed-point grid where a block
    // allows it (the default), or always with the reference double loop.
    // Both give the same bits; the reference exists to show that.
    enum class PhaseStepping : uint8_t
    {
        kFixedPoint,
        kReference,
    };
    void SetPhaseStepping(PhaseStepping stepping) noexcept { mPhaseStepping = stepping; }

    // Rate-modulation kinds of SetRateModulation.
    enum RateModulation : uint32_t
    {
        kRateModulationPerBlock = 0,
        kRateModulationPerSample = 1,
        kRateModulationNone = 2,
    };

    IGenerator(const std::string& name, uint32_t maxInputs, uint32_t maxOutputs,
               const std::vector<std::string>& extraNames);
    IGenerator(const std::string& name, uint32_t maxInputs, uint32_t maxOutputs,
               std::vector<ModuleParameter> extraRecords);
    ~IGenerator() override;

    // Where the rate modulation comes from: kind 0 once per block, 1 per
    // sample, 2 none; input is the block's input channel that carries it.
    void SetRateModulation(uint32_t kind, uint32_t input) noexcept;

    // Keyboard-tracking modulation, set by owners that feed the tracking
    // amount from an input channel. Without it the amount counts as 0.
    void SetKeyboardTrackingModulation(bool enabled, uint32_t input) noexcept;

    // Replaces the sync table (lengths in bars) and re-ranges "RateSynced" to
    // one value per entry, normalised and plain 0, marked changed. Call it
    // off the audio thread (it allocates). A table that is empty or holds a
    // length that is not a positive finite number is refused with an error
    // line and the current table stays: the phase engine divides by these
    // lengths and indexes the table with "RateSynced".
    void SetSyncTable(const std::vector<float>& table);
    const std::vector<float>& GetSyncTable() const noexcept { return mSyncTable; }

    // The buffers of the last block, valid for GetBlockSize() values.
    const float* GetPhaseBuffer() const noexcept { return mPhaseBuffer; }
    const float* GetTriggerBuffer() const noexcept { return mTriggerBuffer; }
    const float* GetRateBuffer() const noexcept { return mRateBuffer; }
    const float* GetCycleBuffer() const noexcept { return mCycleBuffer; }

    // Cycles per second of the last block's first step.
    float GetFrequency() const noexcept;
    bool IsSynced() const noexcept { return mSynced; }

    // The engine block size the buffers hold; 0 until the sample rate is set.
    uint32_t GetBlockSize() const noexcept { return mBlockSize; }

    // The default sync table, lengths in bars: 8, 4, 2, 1, 1/2, 1/4, 1/8, 1/16, 1/32.
    static const std::vector<float>& DefaultSyncTable();

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

    // Zeroes the phase and cycle buffers and places the phase one step before
    // its start at the next block; subclasses extend it (a new held value, a
    // fade restart) and call the base first.
    virtual void Retrigger() noexcept;

    // A retrigger that starts the phase at this frame of the next block
    // instead of at its first: the steps before it hold their phase and
    // start no cycle, so the first cycle starts at that very frame. A frame
    // past the block counts as its last. It acts only where the phase steps
    // every frame and restarts from the retrigger (not a free-running phase
    // that follows a playing host). The retriggers of one block restart
    // the phase once, at the latest of their frames (a plain Retrigger's is
    // the first).
    void RetriggerAt(uint32_t frame) noexcept;

    // The phase steps every frame whatever "ControlRate" says: for a
    // subclass whose output is the frame a cycle starts at, which one step
    // per block would move to the block's start.
    void SetStepsEveryFrame(bool everyFrame) noexcept { mStepsEveryFrame = everyFrame; }
    // A retrigger while the phase follows a playing host's position hard
    // starts its first cycle at its own frame when that frame lies less than
    // one engine block past a cycle's start, instead of waiting for the
    // next: a host that runs the plug-in ahead by its latency and one that
    // does not place a note pressed on a boundary that far apart.
    void SetStartsOnBoundaryJustPassed(bool on) noexcept { mStartsOnPassedBoundary = on; }

    // The subclass's output from the buffers; block.frame count is the number
    // of steps (1 under control rate).
    virtual bool Render(ProcessBlock& block) noexcept = 0;

    // Whether anything reads this block's phase, trigger and cycle buffers.
    // When not, a free-running phase on its grid jumps over the steps
    // without writing them, landing on the bits the steps would have left,
    // so that a later reader finds the phase it would have had.
    virtual bool AreStepBuffersRead() noexcept { return true; }

    // Whether the last block jumped over its steps (the buffers hold none of
    // them), and the phases those steps would have written: their number
    // (0 when the last block wrote its buffers), each into phases. For a
    // subclass that left its output unwritten while nobody read it and is
    // read again from the output of that block. The buffers stay as they are.
    // A new sample rate forgets the skipped block: its steps belong to the
    // block size and buffers of before.
    bool WereStepsSkipped() const noexcept { return mSkipped.steps > 0; }
    uint32_t ReplaySkippedPhases(float* phases) const noexcept;

    // Rate from the parameters: synced, type factor x table entry (bars);
    // free, the plain "RateUnSynced" (Hz).
    virtual void UpdateRate() noexcept;

    // Forgets the transport state, so that the next block counts as a change
    // of the host's playing flag.
    void ClearTransportState() noexcept { mLastPlaying = false; }

    bool IsControlRate() const noexcept { return mControlRate; }
    float GetSampleRate() const noexcept { return mSampleRate; }
    float GetTempo() const noexcept { return mTempo; }

private:
    void ConfigureBaseParameters();
    // The table entry for a (possibly modulated) "RateSynced" plain value,
    // clamped to the table: the value comes from the host or a modulation
    // input and must never index past the table.
    float SyncedLength(float plainIndex) const noexcept;

    // Where the last block's jumped-over steps started on the fixed-point
    // grid and how they stepped; steps 0 when it wrote its buffers.
    struct SkippedSteps
    {
        int64_t start = 0;
        int64_t increment = 0;
        int64_t whole = 0;
        int64_t offset = 0;
        bool hasFraction = false;
        uint32_t steps = 0;
    };

    // The own clock's additions that a block on the fixed-point grid left
    // to do: start plus step, additions times, one after the other.
    struct PendingClock
    {
        double start = 0.0;
        double step = 0.0;
        uint32_t additions = 0;
        bool armed = false;
    };
    // The own clock (mBeatPosition), its pending additions done first.
    double& Clock() noexcept;

    // One block's timing, as the steps of ProcessImpl work it out in turn.
    struct BlockTiming
    {
        uint32_t frames = 0;
        uint32_t steps = 0; // one per frame, or one per block at control rate
        double samplesPerStep = 1.0;
        double beatsPerSample = 0.0;
        bool playing = false;
        bool playingChanged = false;
        double beatNow = 0.0;  // the beat the block's first step lands on
        double keyboard = 1.0; // the keyboard-tracking factor of the rate
        uint32_t held = 0;     // steps that hold still ahead of a retrigger inside the block
        bool startNow = false; // the retrigger's step starts a cycle although it crosses no boundary
    };
    // The steps of ProcessImpl, in the order it runs them.
    void ClearStepOutputs(ProcessBlock& block, const BlockTiming& timing) noexcept;
    void FollowTempo(float tempo) noexcept;
    void FollowTransport(bool playing, BlockTiming& timing) noexcept;
    void FillRateBuffer(ProcessBlock& block, uint32_t frames) noexcept;
    void FillRateBufferConstant(uint32_t frames, float rate) noexcept;
    // Follows the host's song position (a jump back moves the clock back)
    // and gives the block's beat.
    double FollowSongPosition(float songPosition, const BlockTiming& timing) noexcept;
    double KeyboardFactor(ProcessBlock& block) noexcept;
    // A pending retrigger places the phase one step before its start (at
    // the retrigger's frame, when it has one).
    void PlaceRetrigger(BlockTiming& timing) noexcept;
    // Steps a free-running phase on the exact fixed-point grid; false (and
    // nothing stepped) when the block must take the double loop instead.
    bool StepOnFixedPointGrid(ProcessBlock& block, const BlockTiming& timing) noexcept;
    void StepInDoubles(const BlockTiming& timing) noexcept;

    std::vector<float> mSyncTable;
    simd::AlignedFloatVector mWorkStorage; // 4 x block size floats, cut into the buffers below
    float* mRateBuffer = nullptr;
    float* mPhaseBuffer = nullptr;
    float* mTriggerBuffer = nullptr;
    float* mCycleBuffer = nullptr;
    bool mTriggersWritten = true; // the trigger buffer may hold a 1
    // The rate buffer's first mRateFillCount frames all hold mRateFill (its
    // bits): a rate that stays put need not be written again every block.
    uint32_t mRateFill = 0;
    uint32_t mRateFillCount = 0;
    uint32_t mBlockSize = 0;

    double mBeatPosition = 0.0; // beats; the own clock while the host is stopped
    double mSyncedPhase = 0.0;  // cycles
    double mFreePhase = 0.0;    // cycles
    double mSecondsPerSampleDiv60 = 0.0;
    double mBeatsPerSample = 0.0;
    double mStartPosition = 0.0; // beats: where the current synced cycle count starts
    float mLastSongPosition = 0.0f;
    int32_t mMode = kOneShot;
    float mSyncTypeFactor = 1.0f;
    float mSampleRate = 44100.0f;
    float mRate = 0.0f; // Hz free; bars x type factor synced
    float mLastRate = 0.0f;
    float mPhaseOffset = 0.0f; // cycles
    float mTempo = 1.0f;       // BPM
    float mCycleCount = -1.0f;
    int32_t mRateModulationMode = 0; // 0 none, 1 per sample, 2 per block
    uint32_t mRateModulationInput = 0;
    bool mKbModulationEnabled = false;
    bool mKbTracking = false;     // the keyboard-tracking switch, as Prepare last read it
    bool mKbTrackingRead = false; // Prepare has read the switch once
    uint32_t mKbModulationInput = 0;
    float mSwing = 0.5f; // fraction; 0.5 is even
    bool mSwingOn = false;
    bool mResetPending = true;
    bool mSynced = false;
    bool mOneShotDone = false;
    bool mLastPlaying = false;
    bool mControlRate = false;
    bool mStepsEveryFrame = false;
    uint32_t mRetriggerFrame = 0; // the frame of the next block a pending retrigger starts at
    bool mHardFollow = false;
    bool mStartsOnPassedBoundary = false;
    PhaseStepping mPhaseStepping = PhaseStepping::kFixedPoint;
    SkippedSteps mSkipped;
    PendingClock mPendingClock;
    // The keyboard factor's last inputs and result: the factor takes a
    // logarithm and a power, and its inputs rarely change between blocks.
    struct KeyboardCache
    {
        float amount = 0.0f;
        float frequency = 0.0f;
        bool synced = false;
        bool valid = false;
        double factor = 1.0;
    };
    KeyboardCache mKeyboardCache;
};

} // namespace Velkaro::dsp
