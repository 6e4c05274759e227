#pragma once

// Runs the processor slots of one plug-in instance for the host: each host
// block becomes one engine run per active slot, slots 2 and 1 first (their
// outputs are slot 0's inputs) and slot 0 last; each slot's set-up, run and
// tear-down is its SlotRun's. It also measures its own
// processing time and publishes a CPU-load value, refreshes the engine
// readout every 30 ms of audio, can run slot 2 on a worker thread while the
// audio thread runs slot 1, and provides the per-slot lock by which other
// threads keep the audio thread away from a slot they change.

#include "basictools/perf/PerfLogger.h"
#include "engine/processor/ProcessorRecords.h"
#include "wrapperlib/src/velkaroprocessor/EngineProgram.h"
#include "wrapperlib/src/velkaroprocessor/HostBlockPiece.h"
#include "wrapperlib/src/velkaroprocessor/ProcessingLimits.h"
#include "wrapperlib/src/velkaroprocessor/SlotRun.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace Steinberg::Vst
{
struct ProcessData;
class IEventList;
class IParameterChanges;
} // namespace Steinberg::Vst

namespace Velkaro::WrapperLib
{

class PlugInsManager;
class ProcessDataManager;

class PlugInsMixer
{
public:
    PlugInsMixer(ProcessDataManager& processData, PlugInsManager& slots);
    ~PlugInsMixer();
    PlugInsMixer(const PlugInsMixer&) = delete;
    PlugInsMixer& operator=(const PlugInsMixer&) = delete;

    // Host set-up. A rate of 0, below 0 or above 192 kHz is replaced by
    // 44.1 kHz. Returns the readout period in frames (at least 1).
    float SetUpProcessing(float sampleRate);
    void SetProcessing(bool on);
    bool IsProcessing() const noexcept { return mProcessing; }
    // One host block with audio, of any length; false when nothing was
    // rendered (the caller then clears the outputs).
    bool Process(Steinberg::Vst::ProcessData& host, bool multiCore) noexcept;
    // The frames [start, start + frames) of a host block, rendered as a
    // block of their own (the rest of the host block is left as it is); a
    // part that does not render is left silent. With endEngineBlocks the
    // engines' blocks end with the part's last frame: what reaches them
    // before the next part (a program loaded at its frame) sounds from that
    // frame on, never before it.
    // Without leadIn the part's parameters take no value from the points
    // before it (HostBlockPiece::Cut).
    bool ProcessPart(Steinberg::Vst::ProcessData& host, int32_t start, int32_t frames, bool multiCore,
                     bool endEngineBlocks, bool leadIn = true) noexcept;
    // Audio thread, between two parts of a host block (ProcessPart): the
    // main slot's engine takes the whole of program, to sound from the next
    // part on. False, with nothing applied, while another thread holds the
    // slot or its engine is not ready.
    bool ApplyProgram(const EngineProgram& program) noexcept;
    // The host's stream starts with the next block (activation): every
    // slot's pending output is dropped and its engine blocks start with that
    // block, whatever was processed before.
    void RestartStream() noexcept;
    // Parameter changes of a host call without audio.
    void ProcessParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept;
    // Notes of a host call without audio: they sound at the first frame of
    // the next block.
    void CarryHostEvents(Steinberg::Vst::IEventList* events) noexcept;
    // Keeps the audio thread away from a slot (lock) and lets it back.
    void LockSlot(bool lock, uint32_t slot);
    void SetCpuLoadParameterId(uint32_t id) noexcept { mCpuLoadPacket.mId = id; }
    // The next block reads the engine's values back whatever its period
    // says. Only while no host block runs (the blocks of set-up).
    void ReadBackOnNextBlock() noexcept { mReadoutDue.fill(1); }
    float GetSampleRate() const noexcept { return mSampleRate; }
    uint32_t GetReadoutPeriod() const noexcept { return mReadoutPeriod; }
    float GetCpuLoad() const noexcept { return mLoad; }
    // The record a slot's last block was set up in, for inspection.
    const Processor::VelkaroProcessData& GetSlotData(uint32_t slot) const noexcept
    {
        return mRuns[slot < kProcessorSlotCount ? slot : 0].GetData();
    }
    // The latency the host is told: slot 0's engine block.
    uint32_t GetLatencySamples() const noexcept;
    // Blocks in which the audio thread took slot 2 back from a worker that
    // had not started it and ran it itself.
    uint64_t GetWorkerFallbackCount() const noexcept
    {
        return mWorkerFallbacks.load(std::memory_order_relaxed);
    }

private:
    // One host block of at most kMaxHostBlockFrames.
    bool ProcessBlock(Steinberg::Vst::ProcessData& host, bool multiCore) noexcept;
    // Process's steps, in their order.
    void StartMeasuring(const Steinberg::Vst::ProcessData& host) noexcept;
    void FollowTransport(const Steinberg::Vst::ProcessData& host) noexcept;
    void CountReadoutPeriod(uint32_t frames) noexcept;
    bool RunSlots(Steinberg::Vst::ProcessData& host, uint32_t frames, bool multiCore) noexcept;
    void TakePartSlots(uint32_t slotCount, const Steinberg::Vst::ProcessData& host) noexcept;
    void AlignSlotsWhenPending() noexcept;
    void SetUpMainSlot(Steinberg::Vst::ProcessData& host) noexcept;
    bool CanRunPartsInParallel(bool multiCore) const noexcept;
    void RunPartsInTurn(Steinberg::Vst::ProcessData& host) noexcept;
    void RunPartsInParallel(Steinberg::Vst::ProcessData& host, uint32_t frames) noexcept;
    bool RunMainSlot(Steinberg::Vst::ProcessData& host) noexcept;
    void RefreshDueReadouts() noexcept;
    void ReleaseSlots() noexcept;
    void FinishMeasuring(std::chrono::steady_clock::time_point started, uint32_t frames, bool timed) noexcept;

    void RunSlot(SlotRun& run, Steinberg::Vst::ProcessData& host) noexcept;
    void StartSlotWorker(uint32_t slot);
    void PublishLoad(int64_t nanoseconds, uint32_t frames, bool timed) noexcept;
    void SetBlockBudgets(uint32_t frames) noexcept;
    void StopCallbackInterval() noexcept;

    // Columns of the performance counter, in its order.
    enum PerfColumn : uint32_t
    {
        kPerfProcess,
        kPerfSlot0,
        kPerfSlot1,
        kPerfSlot2,
        kPerfAudioWait,
        kPerfCallback,
        kPerfSlot1Wait,
        kPerfSlot2Wait,
        kPerfSlot1Sleep,
        kPerfSlot2Sleep,
        kPerfColumnCount
    };
    static uint32_t PerfSlotColumn(uint32_t slot) noexcept { return kPerfSlot0 + slot; }

    ProcessDataManager& mProcessData;
    PlugInsManager& mSlots;
    // Slot 0 is the main slot; slots 1 and 2 are its parts, whose outputs
    // are its inputs. Slot 2 can run on its own worker thread.
    std::array<SlotRun, kProcessorSlotCount> mRuns;
    // The piece of a longer host block being rendered.
    HostBlockPiece mPiece;
    // The part of a host block ProcessPart renders, and whether the engine
    // blocks end with the block being rendered.
    HostBlockPiece mPart;
    bool mEndEngineBlocks = false;
    float mLoad = 0.0f;
    float mLoadFrames = 0.0f;
    // The blocks are timed for the load: in the half second after one that
    // found the load shown (and in the first).
    bool mLoadTimed = true;
    float mSampleRate = kDefaultSampleRate;
    Processor::ParamValueChange mCpuLoadPacket{kNoParamId, 0, 0.0f};
    uint32_t mReadoutPeriod = 1320;
    // Frames still to play after a program the audio thread handed the
    // engine, each block of which reads the engine back: the engine takes
    // the program's values at its own next block, which may start only
    // blocks of the host later, and derives its own from them there.
    uint32_t mProgramReadoutFrames = 0;
    uint32_t mReadoutCounter = 0;
    std::array<uint8_t, kProcessorSlotCount> mReadoutDue{};
    bool mProcessing = false;
    bool mTakeoverResetDone = false;
    // The host plays (or renders offline); when that starts, the engines'
    // block grids start again there, so a note placed at the same frame
    // after the start always sounds at the same frame.
    bool mRunning = false;
    bool mAlignPending = false;
    // The host renders offline; a block that starts an offline run restarts
    // the slots' streams. So does the block where the transport starts
    // rolling after offline blocks that stood and brought no notes: how many
    // of those a host runs first is its own timing.
    bool mOffline = false;
    bool mOfflineStartPending = false;
    bool mOfflineRolling = false;
    bool mOfflineStoodWithNotes = false;
    std::atomic<uint64_t> mWorkerFallbacks{0};
    // Null only when the performance logger could not be set up; measuring
    // is then skipped.
    std::unique_ptr<PerfLogger::Counter> mPerf;
    // The "callback" column holds a start of the previous process call.
    bool mCallbackStarted = false;
};

} // namespace Velkaro::WrapperLib
