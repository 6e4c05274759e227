#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <exception>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>

namespace Velkaro::WrapperLib
{

static_assert(kProcessorSlotCount == 3, "the mixer runs a main slot and two part slots");

namespace
{
// Two of the engine's longest blocks (192 frames, at 192 kHz): its next
// block after a program has started and ended within them.
constexpr uint32_t kProgramReadoutFrames = 2 * 192;
} // namespace

PlugInsMixer::PlugInsMixer(ProcessDataManager& processData, PlugInsManager& slots)
    : mProcessData(processData),
      mSlots(slots), mRuns{{{0, processData, slots}, {1, processData, slots}, {2, processData, slots}}}
{
    try
    {
        mPerf = PerfLogger::AddCounter({"process", "slot0", "slot1", "slot2", "audio wait", "callback",
                                        "slot1 wait", "slot2 wait", "slot1 sleep", "slot2 sleep"});
        // Nothing reports a switched-off counter: the blocks time nothing.
        if (mPerf && !mPerf->IsEnabled())
            mPerf.reset();
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("process", CLog::Error,
                        "PlugInsMixer : performance counter not set up : ", error.what());
    }
    for (uint32_t slot = 0; slot < kProcessorSlotCount; ++slot)
        mRuns[slot].SetPerfCounter(mPerf.get(), PerfSlotColumn(slot));
}

PlugInsMixer::~PlugInsMixer()
{
    SetProcessing(false);
    for (SlotRun& run : mRuns)
        run.StopWorker();
}

float PlugInsMixer::SetUpProcessing(float requestedRate)
{
    const float rate = SanitizeSampleRate(requestedRate);
    CLog& log = GetLogger();
    {
        std::ostringstream text;
        text << std::fixed << std::setprecision(6) << rate;
        log.Log("init", CLog::Notice, "PlugInsMixer : set sample rate to ", text.str());
    }
    mSampleRate = rate;
    mSlots.GetSetup().mSampleRate = rate;
    bool ok = true;
    for (uint32_t slot = 0; slot < mSlots.GetSlotCount(); ++slot)
    {
        PlugInHandler* handler = mSlots.GetHandler(slot);
        if (handler == nullptr)
            continue;
        if (ok)
            ok = handler->SetUpProcessing(mSlots.GetSetup());
        if (!ok)
            log.Log("init", CLog::Error, "error when setting processor::setup on plug in handler ",
                    handler->GetName(), "PlugInsManager:", __LINE__, " [ SetUpProcessing ] ");
    }
    for (uint32_t slot = 0; slot < mSlots.GetSlotCount(); ++slot)
        if (PlugInHandler* handler = mSlots.GetHandler(slot))
            handler->ClearBuffers();
    if (mPerf)
        mPerf->SetColumnName(kPerfProcess, "process@" + std::to_string(static_cast<int64_t>(rate)));
    // The readout period is at least one frame, whatever the rate.
    mReadoutPeriod = std::max<uint32_t>(1, static_cast<uint32_t>(rate * 0.03f));
    mReadoutCounter = 0;
    return rate * 0.03f;
}

void PlugInsMixer::SetProcessing(bool on)
{
    const bool threeSlots = mSlots.GetSlotCount() == kProcessorSlotCount;
    if (threeSlots && on && !mProcessing)
    {
        PlugInHandler* handler = mSlots.GetHandler(2);
        if (handler != nullptr && handler->IsInitialized())
            StartSlotWorker(2);
    }
    if (!on && mProcessing)
    {
        if (threeSlots)
        {
            mRuns[2].StopWorker();
            mRuns[1].Release();
            mRuns[2].Release();
        }
        mRuns[0].Release();
        mRuns[0].ForgetFrameCount();
        StopCallbackInterval();
    }
    mProcessing = on;
}

// Slot 2 runs on its worker while the audio thread runs slot 1.
void PlugInsMixer::StartSlotWorker(uint32_t slot)
{
    mRuns[slot].StartWorker();
}

// The load columns measure against the block's duration at the current rate.
void PlugInsMixer::SetBlockBudgets(uint32_t frames) noexcept
{
    const auto micros = static_cast<int64_t>(static_cast<double>(frames) * 1000000.0 / mSampleRate);
    for (const uint32_t column : {kPerfProcess, kPerfSlot0, kPerfSlot1, kPerfSlot2, kPerfAudioWait})
        mPerf->SetBudget(column, micros * 1000);
}

void PlugInsMixer::StopCallbackInterval() noexcept
{
    if (mPerf && mCallbackStarted)
        mPerf->Stop(kPerfCallback);
    mCallbackStarted = false;
}

void PlugInsMixer::RestartStream() noexcept
{
    for (uint32_t slot = 0; slot < mSlots.GetSlotCount(); ++slot)
        if (PlugInHandler* handler = mSlots.GetHandler(slot))
            handler->ClearBuffers();
    mRunning = false;
    mAlignPending = false;
    mOffline = false;
    mOfflineStartPending = false;
    mOfflineRolling = false;
    mOfflineStoodWithNotes = false;
}

uint32_t PlugInsMixer::GetLatencySamples() const noexcept
{
    const PlugInHandler* handler = mSlots.GetHandler(0);
    return handler != nullptr && handler->IsInitialized() ? handler->GetLatency() : 0;
}

// A host block longer than the slots' buffers is rendered piece by piece,
// each piece a block of its own: the engines' blocks run on across the
// pieces as across host blocks, so the block sounds as the same frames in
// shorter host blocks do. A piece that cannot render is left silent.
bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& host, bool multiCore) noexcept
{
    if (host.numSamples < 0)
        return false;
    constexpr auto kPieceFrames = static_cast<int32_t>(kMaxHostBlockFrames);
    if (host.numSamples <= kPieceFrames)
        return ProcessBlock(host, multiCore);
    // Only the last piece ends the engine blocks that were asked to end.
    const bool end = std::exchange(mEndEngineBlocks, false);
    bool rendered = false;
    for (int32_t start = 0; start < host.numSamples; start += kPieceFrames)
    {
        const int32_t frames = std::min(kPieceFrames, host.numSamples - start);
        mPiece.Cut(host, start, frames);
        mEndEngineBlocks = end && start + frames >= host.numSamples;
        if (ProcessBlock(mPiece.Data(), multiCore))
            rendered = true;
        else
            mPiece.ClearOutputs();
    }
    mEndEngineBlocks = false;
    return rendered;
}

bool PlugInsMixer::ProcessPart(Steinberg::Vst::ProcessData& host, int32_t start, int32_t frames,
                               bool multiCore, bool endEngineBlocks, bool leadIn) noexcept
{
    if (start < 0 || frames < 1 || start + frames > host.numSamples)
        return false;
    mPart.Cut(host, start, frames, leadIn);
    mEndEngineBlocks = endEngineBlocks;
    const bool rendered = Process(mPart.Data(), multiCore);
    mEndEngineBlocks = false;
    if (!rendered)
        mPart.ClearOutputs();
    return rendered;
}

bool PlugInsMixer::ProcessBlock(Steinberg::Vst::ProcessData& host, bool multiCore) noexcept
{
    // The clock is read only for a load someone will see.
    const bool timed = mLoadTimed || mPerf;
    const auto started = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    StartMeasuring(host);
    const uint32_t frames = static_cast<uint32_t>(host.numSamples);
    FollowTransport(host);
    CountReadoutPeriod(frames);
    for (uint32_t slot = 1; slot < mSlots.GetSlotCount(); ++slot)
        mRuns[slot].ClearOutputs(frames);
    const bool result = RunSlots(host, frames, multiCore);
    FinishMeasuring(started, frames, timed);
    return result;
}

void PlugInsMixer::StartMeasuring(const Steinberg::Vst::ProcessData& host) noexcept
{
    if (!mPerf)
        return;
    const auto hostFrames = static_cast<uint32_t>(std::max(0, host.numSamples));
    if (hostFrames != mRuns[0].GetData().mFrameCount)
        SetBlockBudgets(hostFrames);
    StopCallbackInterval();
    mPerf->Start(kPerfCallback);
    mCallbackStarted = true;
    mPerf->Start(kPerfProcess);
}

// When the host starts playing (or rendering offline), the engines' blocks
// are aligned with the next block and the controllers' takeover starts
// again.
void PlugInsMixer::FollowTransport(const Steinberg::Vst::ProcessData& host) noexcept
{
    const bool offline = host.processMode == Steinberg::Vst::kOffline;
    const bool playing = host.processContext != nullptr &&
                         (host.processContext->state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
    if ((offline || playing) && !mRunning)
        mAlignPending = true;
    mRunning = offline || playing;
    // An offline render starts as after an activation: what the slots held
    // from the blocks played before it (a partly gathered engine block, the
    // output still due) is no part of it, and the engines start their
    // offline run from their reset state. A host that reports offline
    // blocks with its transport standing before it rolls (for as many
    // blocks as its own set-up takes) starts the run again at the roll, as
    // long as the standing blocks brought no notes: modulation and
    // smoothers that ran on through them are no part of the render either.
    const bool rolling = offline && playing;
    if (offline && !mOffline)
    {
        mOfflineStartPending = true;
        mOfflineStoodWithNotes = false;
    }
    else if (rolling && !mOfflineRolling && !mOfflineStoodWithNotes)
        mOfflineStartPending = true;
    if (offline && !playing && host.inputEvents != nullptr && host.inputEvents->getEventCount() > 0)
        mOfflineStoodWithNotes = true;
    if (rolling)
        mOfflineStoodWithNotes = false;
    mOfflineRolling = rolling;
    mOffline = offline;

    if (const Steinberg::Vst::ProcessContext* transport = host.processContext)
    {
        const bool running = offline || (transport->state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
        if (running && !mTakeoverResetDone)
        {
            mProcessData.ResetTakeoverState();
            mTakeoverResetDone = true;
        }
        else if (!running)
        {
            mTakeoverResetDone = false;
        }
    }
}

// The engine's values are read back offline too: a host rendering offline
// reads the parameters as well, and would otherwise show (and write back)
// values the engine does not play. Reading changes no sound.
void PlugInsMixer::CountReadoutPeriod(uint32_t frames) noexcept
{
    if (mProgramReadoutFrames > 0)
    {
        mReadoutDue.fill(1);
        mProgramReadoutFrames -= std::min(frames, mProgramReadoutFrames);
    }
    mReadoutCounter += frames;
    if (mReadoutCounter > mReadoutPeriod)
    {
        mReadoutDue.fill(1);
        while (mReadoutCounter > mReadoutPeriod)
            mReadoutCounter -= mReadoutPeriod;
    }
}

// The main slot and the parts it can take run the block; nothing runs when
// the main slot is busy or not ready.
bool PlugInsMixer::RunSlots(Steinberg::Vst::ProcessData& host, uint32_t frames, bool multiCore) noexcept
{
    const uint32_t slotCount = mSlots.GetSlotCount();
    if (slotCount == 0)
        return false;
    if (!mRuns[0].Take())
    {
        // The host sends its values and notes once: the slots take them
        // next time, the notes at its first frame. A slot whose engine is
        // not ready plays no notes of the time before it was.
        for (uint32_t slot = 0; slot < slotCount; ++slot)
            mRuns[slot].KeepMissedValues(host.inputParameterChanges);
        if (mRuns[0].WasHeldElsewhere())
            mProcessData.CarryHostEvents(host.inputEvents);
        return false;
    }
    mSlots.NoteBlockStart();
    TakePartSlots(slotCount, host);
    AlignSlotsWhenPending();
    if (mEndEngineBlocks)
        for (SlotRun& run : mRuns)
            run.EndEngineBlockWithThisBlock();
    SetUpMainSlot(host);
    if (CanRunPartsInParallel(multiCore))
        RunPartsInParallel(host, frames);
    else
        RunPartsInTurn(host);
    const bool result = RunMainSlot(host);
    RefreshDueReadouts();
    ReleaseSlots();
    return result;
}

// A part another thread holds, or whose engine is not ready, sits the block
// out; one held elsewhere takes the block's notes (and those carried for it)
// with its next block.
void PlugInsMixer::TakePartSlots(uint32_t slotCount, const Steinberg::Vst::ProcessData& host) noexcept
{
    for (uint32_t slot = slotCount; slot-- > 1;)
        if (!mRuns[slot].Take())
        {
            mRuns[slot].KeepMissedValues(host.inputParameterChanges);
            if (mRuns[slot].WasHeldElsewhere())
                mProcessData.KeepMissedHostEvents(slot, host.inputEvents);
        }
}

void PlugInsMixer::AlignSlotsWhenPending() noexcept
{
    if (mOfflineStartPending)
    {
        mOfflineStartPending = false;
        for (SlotRun& run : mRuns)
            run.RestartStream();
    }
    if (!mAlignPending)
        return;
    mAlignPending = false;
    for (SlotRun& run : mRuns)
        run.AlignNextBlock();
}

void PlugInsMixer::SetUpMainSlot(Steinberg::Vst::ProcessData& host) noexcept
{
    mRuns[0].SetUp(host, mSampleRate);
    if (mSlots.GetSlotCount() == kProcessorSlotCount)
        mRuns[0].TakeInputsFrom(mRuns[1], mRuns[2]);
}

bool PlugInsMixer::CanRunPartsInParallel(bool multiCore) const noexcept
{
    return multiCore && mSlots.GetSlotCount() == kProcessorSlotCount && mRuns[1].IsHeld() &&
           mRuns[2].IsHeld() && mRuns[2].IsWorkerRunning();
}

void PlugInsMixer::RunSlot(SlotRun& run, Steinberg::Vst::ProcessData& host) noexcept
{
    run.SetUp(host, mSampleRate);
    run.Run();
    run.TearDown(host);
}

void PlugInsMixer::RunPartsInTurn(Steinberg::Vst::ProcessData& host) noexcept
{
    for (uint32_t slot = kProcessorSlotCount; slot-- > 1;)
        if (mRuns[slot].IsHeld())
            RunSlot(mRuns[slot], host);
}

// Slot 2 on its worker while this thread runs slot 1. The worker gets half
// a block's time; a worker that has not even started by then gives the job
// back and this thread runs slot 2 itself.
void PlugInsMixer::RunPartsInParallel(Steinberg::Vst::ProcessData& host, uint32_t frames) noexcept
{
    SlotRun& worker = mRuns[2];
    worker.SetUp(host, mSampleRate);
    worker.HandToWorker();
    RunSlot(mRuns[1], host);
    const auto budget =
        std::chrono::nanoseconds(std::max<int64_t>(200000, static_cast<int64_t>(5e8 * frames / mSampleRate)));
    if (mPerf)
        mPerf->Start(kPerfAudioWait);
    if (worker.AwaitWorker(budget))
        mWorkerFallbacks.fetch_add(1, std::memory_order_relaxed);
    if (mPerf)
        mPerf->Stop(kPerfAudioWait);
    worker.TearDown(host);
}

// Slot 0's answer is the block's: a refused block leaves the host outputs to
// be cleared by the caller.
bool PlugInsMixer::RunMainSlot(Steinberg::Vst::ProcessData& host) noexcept
{
    const bool result = mRuns[0].Run();
    mRuns[0].TearDown(host);
    // Every slot has taken the notes carried from blocks without audio.
    mProcessData.DropCarriedHostEvents();
    return result;
}

// Lists published for the message thread are work for its tick, which may
// be asleep after blocks that left it none.
void PlugInsMixer::RefreshDueReadouts() noexcept
{
    bool refreshed = false;
    for (uint32_t slot = 0; slot < kProcessorSlotCount; ++slot)
        if (mReadoutDue[slot] != 0 && mRuns[slot].IsHeld() && mSlots.RefreshSlotReadout(slot))
        {
            mReadoutDue[slot] = 0;
            refreshed = true;
        }
    if (refreshed && mSlots.HasNewReadouts())
        mProcessData.WakeTick();
}

void PlugInsMixer::ReleaseSlots() noexcept
{
    for (uint32_t slot = kProcessorSlotCount; slot-- > 0;)
        mRuns[slot].Release();
}

void PlugInsMixer::FinishMeasuring(std::chrono::steady_clock::time_point started, uint32_t frames,
                                   bool timed) noexcept
{
    if (mPerf)
        mPerf->Stop(kPerfProcess);
    const int64_t elapsed =
        timed
            ? std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                  .count()
            : 0;
    PublishLoad(elapsed, frames, timed);
}

void PlugInsMixer::PublishLoad(int64_t nanoseconds, uint32_t frames, bool timed) noexcept
{
    if (frames == 0)
        return;
    if (timed)
    {
        const float load = static_cast<float>(nanoseconds * 1e-9 * mSampleRate / frames);
        mLoad = 0.1f * load + 0.9f * mLoad;
    }
    mLoadFrames += static_cast<float>(frames);
    if (mLoadFrames >= mSampleRate * 0.5f)
    {
        mLoadFrames = 0.0f;
        mCpuLoadPacket.mValue = std::clamp(mLoad, 0.0f, 1.0f);
        // The load is shown only in the editor. Without one it is not sent:
        // it would wake the tick of an idle instance twice a second, or
        // fill the queue of one whose tick sleeps. Nor are the blocks of the
        // next half second timed: an editor shown meanwhile sees the load
        // from the half second after.
        const bool shown = mCpuLoadPacket.mId != kNoParamId && mSlots.IsSlotDisplayShown(0);
        if (shown && mLoadTimed && mProcessData.AddParameterPacketOnOutputQueue(0, mCpuLoadPacket))
            mProcessData.WakeTick();
        mLoadTimed = shown;
    }
}

void PlugInsMixer::CarryHostEvents(Steinberg::Vst::IEventList* events) noexcept
{
    mProcessData.CarryHostEvents(events);
}

void PlugInsMixer::ProcessParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept
{
    for (uint32_t slot = 0; slot < mSlots.GetSlotCount(); ++slot)
        mRuns[slot].ApplyParameterChanges(changes);
}

bool PlugInsMixer::ApplyProgram(const EngineProgram& program) noexcept
{
    SlotRun& main = mRuns[0];
    if (mSlots.GetSlotCount() == 0 || !main.Take())
        return false;
    PlugInHandler* handler = mSlots.GetHandler(0);
    if (handler == nullptr || !mProcessData.TakeQueuedValuesBeforeProgram(0, *handler))
    {
        main.Release();
        return false;
    }
    for (const Processor::ParamValueChange& value : program.mValues)
        handler->SetParameter(value.mId, value.mValue);
    // A data value the engine holds already is left out: the engine takes
    // each one as a new request (a zone's sample, even none, asked for
    // again and silent until it is served).
    static constexpr uint8_t kEmpty = 0;
    for (const EngineProgram::Data& data : program.mData)
    {
        const uint8_t* bytes = data.mBytes.empty() ? &kEmpty : data.mBytes.data();
        auto size = static_cast<uint32_t>(data.mBytes.size());
        if (!handler->HoldsData(data.mKey, bytes, size))
            handler->SetParameterData(data.mKey, bytes, size);
    }
    for (const Processor::ParamValueChange& value : program.mClosing)
        handler->SetParameter(value.mId, value.mValue);
    // A state restored before the message thread follows this program
    // compares its values with these, not with the program before.
    for (const EngineProgram::Held& held : program.mHeld)
        mProcessData.SetCachedParamValue(held.mId, held.mValue);
    // What the engine derives from the program (the arpeggiator's values
    // from its switches) is read back with the rest of this block: the
    // message thread that follows the program shows and saves those, never
    // the ones derived from the program before.
    mSlots.DropReadoutsBeforeProgram();
    mReadoutDue.fill(1);
    mProgramReadoutFrames = kProgramReadoutFrames;
    main.Release();
    return true;
}

void PlugInsMixer::LockSlot(bool lock, uint32_t slot)
{
    if (slot >= kProcessorSlotCount)
    {
        GetLogger().Log("process", CLog::Error, "invalid processor slot id");
        return;
    }
    ProcessorSlotFlags& flags = mSlots.GetSlotFlags(slot);
    if (lock)
    {
        flags.LockForControl();
        if (slot == 2 && mProcessing)
            mRuns[2].StopWorker();
        return;
    }
    if (slot == 2 && mProcessing)
    {
        if (mSlots.GetSlotCount() == kProcessorSlotCount)
        {
            PlugInHandler* handler = mSlots.GetHandler(2);
            if (handler != nullptr && handler->IsInitialized())
                StartSlotWorker(2);
        }
        else
            GetLogger().Log("process", CLog::Error, "invalid processor slot id");
    }
    flags.UnlockFromControl();
}

} // namespace Velkaro::WrapperLib
