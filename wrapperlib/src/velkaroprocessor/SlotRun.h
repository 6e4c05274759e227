#pragma once

// One processor slot's part of a host block: the slot's record and channel
// lists, taking the slot for the block and giving it back, the record's
// set-up from the host block, the engine run (on the audio thread or on the
// slot's own worker thread) and the tear-down that hands the engine's
// output on. The mixer owns one per slot and walks them; nothing here
// allocates, locks or logs on the audio thread.

#include "basictools/ZeroedMemory.h"
#include "basictools/perf/PerfLogger.h"
#include "engine/processor/ProcessorRecords.h"
#include "wrapperlib/src/velkaroprocessor/MissedHostValues.h"
#include "wrapperlib/src/velkaroprocessor/ProcessingLimits.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorSlot.h"
#include "wrapperlib/src/velkaroprocessor/SlotHandlerLookup.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <semaphore>
#include <thread>
#include <vector>

namespace Steinberg::Vst
{
struct ProcessData;
class IParameterChanges;
} // namespace Steinberg::Vst

namespace Velkaro::WrapperLib
{

class PlugInHandler;
class PlugInsManager;
class ProcessDataManager;

class SlotRun
{
public:
    SlotRun(uint32_t slot, ProcessDataManager& processData, PlugInsManager& slots);
    ~SlotRun();
    SlotRun(const SlotRun&) = delete;
    SlotRun& operator=(const SlotRun&) = delete;

    // The column of `perf` the engine run is measured in is the slot's own
    // (`perfColumn`); null measures nothing.
    void SetPerfCounter(PerfLogger::Counter* perf, uint32_t perfColumn) noexcept
    {
        mPerf = perf;
        mPerfColumn = perfColumn;
    }

    // Audio thread. Takes the slot for this block when no other thread holds
    // it and its handler is ready; false (and the slot left free) otherwise.
    bool Take() noexcept;
    // The last Take found the slot held by another thread (rather than its
    // engine not ready): the block's notes are kept for the slot's next one.
    bool WasHeldElsewhere() const noexcept { return mHeldElsewhere; }
    // Gives the slot back, when it was taken.
    void Release() noexcept;
    bool IsHeld() const noexcept { return mContext.mLockHeld; }
    // The held slot's engine blocks start again with this host block.
    void AlignNextBlock() noexcept;
    // The held slot's engine blocks end with this host block's last frame.
    void EndEngineBlockWithThisBlock() noexcept;
    // The held slot's stream starts again with this host block: the output
    // still due and a partly gathered engine block are dropped.
    void RestartStream() noexcept;

    // Silences the slot's own outputs for the block's frames.
    void ClearOutputs(uint32_t frames) noexcept;
    // Fills the record from the host block: channels, transport, events and
    // parameter changes. The part slots (1 and 2) render into their own
    // outputs, which the main slot takes as inputs (TakeInputsFrom).
    void SetUp(Steinberg::Vst::ProcessData& host, float sampleRate) noexcept;
    // The main slot's inputs become the outputs of the two part slots.
    void TakeInputsFrom(SlotRun& part1, SlotRun& part2) noexcept;
    // The engine run of the set-up record; the handler's answer.
    bool Run() noexcept;
    // Hands the engine's output of the block on and releases what it used.
    void TearDown(Steinberg::Vst::ProcessData& host) noexcept;

    // Audio thread, host parameter changes of a call without audio: the slot
    // is taken, the changes reach its engine at once, and it is given back.
    void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept;
    // Audio thread: the slot sits this block out; the host's values of it
    // reach the engine first thing in the next block it runs.
    void KeepMissedValues(Steinberg::Vst::IParameterChanges* changes) noexcept { mMissed.Keep(changes); }

    // The slot's worker thread, which can run the engine while the audio
    // thread does other work. Started and stopped off the audio thread.
    void StartWorker();
    void StopWorker();
    bool IsWorkerRunning() const noexcept
    {
        return mContext.mWorkerRunning.load(std::memory_order_acquire) != 0;
    }
    // Audio thread: the worker runs the set-up record.
    void HandToWorker() noexcept;
    // Audio thread: waits until the worker has run the record. A worker that
    // has not started it within `budget` gives it back and it runs here, and
    // then the answer is true; a worker already inside the engine run is let
    // finish it.
    bool AwaitWorker(std::chrono::nanoseconds budget) noexcept;

    const Processor::VelkaroProcessData& GetData() const noexcept { return mContext.mData; }
    // The next block counts as one of a new length.
    void ForgetFrameCount() noexcept { mContext.mData.mFrameCount = 0; }

private:
    void SetTransport(const Steinberg::Vst::ProcessData& host, float sampleRate) noexcept;
    void BindChannelLists() noexcept;
    void RenderIntoOwnOutputs() noexcept;
    void WorkerLoop();
    HeldSlot Held() const noexcept;
    void FollowHandlerChanges(const ProcessorSlotFlags& flags) noexcept;
    // The held slot's engine takes the values kept from the blocks it sat
    // out, and then the record's lists from `changes` as a block without
    // audio brings them.
    void ApplyToEngine(Steinberg::Vst::IParameterChanges* changes, bool missed) noexcept;
    void TakeMissedValues() noexcept;

    // What the audio thread and the slot's worker share of the block.
    struct SlotContext
    {
        // 1 idle or done, 0 work pending, 2 the worker runs it.
        std::atomic<uint8_t> mState{1};
        std::atomic<uint8_t> mWorkerRunning{0};
        // Posted by the audio thread (no lock) for each block it hands over,
        // and once to stop; the worker sleeps on it until then.
        std::counting_semaphore<> mWake{0};
        bool mLockHeld = false;
        Processor::VelkaroProcessData mData{};
        PlugInHandler* mHandler = nullptr;
        // The processor the held slot runs.
        int32_t mProcessorId = -1;
    };

    const uint32_t mSlot;
    ProcessDataManager& mProcessData;
    PlugInsManager& mSlots;
    SlotContext mContext;
    // Both output channels of kChannelBufferFrames on fresh zeroed pages (at
    // least the mapping size): a slot that never plays keeps them off
    // resident memory, one that plays only the frames its blocks reach.
    ZeroedArray<float> mOutputStorage;
    std::array<float*, 2> mOutputBuffers{};
    std::array<float*, 2> mOutputPointers{};
    std::array<float*, 4> mInputPointers{};
    std::array<float*, 2> mSideChainPointers{};
    PerfLogger::Counter* mPerf = nullptr;
    uint32_t mPerfColumn = 0;
    std::atomic<uint8_t> mStop{0};
    std::thread mWorker;
    MissedHostValues mMissed;
    // The slot's ready handler (null for none) and processor as the last
    // look-up found them, at the slot's count of handler changes then.
    struct FoundHandler
    {
        PlugInHandler* mHandler = nullptr;
        int32_t mProcessorId = -1;
        uint32_t mChanges = 0;
        bool mValid = false;
    };
    FoundHandler mFound;
    bool mHeldElsewhere = false;
};

} // namespace Velkaro::WrapperLib
