/*
 * Renders each host block through up to three engine slots: slots 1 and 2 play into private
 * buffers, and slot 0 then takes those buffers as its inputs and writes the host's outputs.
 * Process takes the slots' flags without waiting, has the shared ProcessDataManager fill a record
 * per slot, runs the engines and gives the flags back. Slot 2 may run on a worker thread, handed
 * over through its context's mState: 0 is a job waiting, 2 a job the worker has claimed, 1 idle or
 * finished. SetProcessing and LockSlot start and stop that worker, and the control side must hold
 * a slot's flag while it changes the slot.
 */
#include "wrapperlib/src/VelkaroProcessor/PlugInsMixer.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "wrapperlib/src/VelkaroProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelkaroProcessor/PlugInsManager.h"
#include "wrapperlib/src/VelkaroProcessor/ProcessDataManager.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <iomanip>
#include <sstream>
#include <string>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Velkaro::WrapperLib
{

using Processor::VelkaroProcessData;

namespace
{

// On x86 the pause instruction tells the core that it is in a spin loop, which saves power and
// leaves more of the core to its sibling thread. Elsewhere the body is empty and the callers'
// loops simply spin.
void MixerCpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Both groups of fields get the same values, so an engine finds a usable rate and tempo whichever
// group it reads. PrepareSlot overwrites them for each block it prepares.
void MixerSetTransportDefaults(VelkaroProcessData& data) noexcept
{
    data.mLegacySampleRate = kDefaultSampleRate;
    data.mLegacyTempo = 120.0f;
    data.mSampleRate = kDefaultSampleRate;
    data.mTempo = 120.0f;
}

// The slot-2 worker asks for real-time scheduling; a refusal leaves it at
// normal priority.
void MixerRaiseWorkerPriority() noexcept
{
    // Both calls return -1 on failure, which the test below catches before the numbers enter the
    // priority formula.
    const int lowest = sched_get_priority_min(SCHED_RR);
    const int highest = sched_get_priority_max(SCHED_RR);
    if (lowest < 0 || highest < 0)
        return;
    sched_param parameters{};
    // Nine tenths of the way up the range. With priorities 1 to 99 this is 1 + 98 * 9 / 10 = 89;
    // multiplying before dividing matters, as 9 / 10 alone is 0 in integers.
    parameters.sched_priority = lowest + (highest - lowest) * 9 / 10;
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameters);
}

} // namespace

// The two references are kept, not copied, so both objects must outlive the mixer: its destructor
// still uses the slots' flags. The slot buffers get their full size here, so Process has only to
// clear them and allocates nothing for them.
PlugInsMixer::PlugInsMixer(ProcessDataManager& processData, PlugInsManager& slots)
    : mProcessData(processData), mSlots(slots)
{
    for (uint32_t slot = 0; slot < kProcessorSlotCount; ++slot)
    {
        // kChannelBufferFrames must be at least kMaxHostBlockFrames, because Process clears as
        // many frames as an accepted host block has.
        for (std::vector<float>& buffer : mSlotBuffers[slot])
            buffer.assign(kChannelBufferFrames, 0.0f);
        MixerSetTransportDefaults(mContexts[slot].mData);
        mStop[slot].store(0);
    }
    try
    {
        // The counter is optional. A failure is logged and kept inside the constructor, and the
        // other methods test mPerf before they use it or are called after such a test.
        mPerf = PerfLogger::AddCounter({"process", "slot0", "slot1", "slot2", "audio wait", "callback",
                                        "slot1 wait", "slot2 wait", "slot1 sleep", "slot2 sleep"});
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("process", CLog::Error,
                        "PlugInsMixer : performance counter not set up : ", error.what());
    }
}

// SetProcessing(false) stops the worker and gives back held flags only if processing was on. The
// loop therefore stops the workers of all slots again, which does no harm when none runs;
// destroying a std::thread that is still joinable would end the process.
PlugInsMixer::~PlugInsMixer()
{
    SetProcessing(false);
    for (uint32_t slot = 0; slot < kProcessorSlotCount; ++slot)
        StopSlotWorker(slot);
}

// Must not run while a block is processed, since it changes the rate Process divides by. The
// return value is 3 % of the rate, the frames of 30 ms: 48000 gives 1440. mReadoutPeriod keeps the
// same figure as a whole number.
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
    // Counting starts again, so the first readout after a rate change comes once a full new period
    // has passed.
    mReadoutCounter = 0;
    return rate * 0.03f;
}

// Starting needs the full slot count and an initialized slot 2; repeating a call with the same
// value changes nothing in the worker. Stopping joins the worker before any flag is given back,
// because WorkerLoop reads mLockHeld and mHandler of its context without a lock of its own.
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
            StopSlotWorker(2);
            for (uint32_t slot = 1; slot < kProcessorSlotCount; ++slot)
                if (mContexts[slot].mLockHeld)
                {
                    mContexts[slot].mLockHeld = false;
                    mSlots.GetSlotFlags(slot).ReleaseFromAudio();
                }
        }
        if (mContexts[0].mLockHeld)
        {
            mContexts[0].mLockHeld = false;
            mSlots.GetSlotFlags(0).ReleaseFromAudio();
        }
        // Process recomputes the time budgets when the frame count differs from the one in this
        // record. Zero makes the first non-empty block after a restart do so, which also picks up
        // a rate changed in between.
        mContexts[0].mData.mFrameCount = 0;
        StopCallbackInterval();
    }
    mProcessing = on;
}

// The load columns measure against the block's duration at the current rate.
void PlugInsMixer::SetBlockBudgets(uint32_t frames) noexcept
{
    // The duration of the block: 480 frames at 48000 give 10000 microseconds, passed on as
    // 10000000 nanoseconds. The caller has already checked that mPerf exists.
    const auto micros = static_cast<int64_t>(static_cast<double>(frames) * 1000000.0 / mSampleRate);
    for (const uint32_t column : {kPerfProcess, kPerfSlot0, kPerfSlot1, kPerfSlot2, kPerfAudioWait})
        mPerf->SetBudget(column, micros * 1000);
}

// The callback column measures from the start of one Process call to the start of the next, so it
// is stopped here by the following call. mCallbackStarted keeps a stop from being sent without its
// start, as in the first block after a pause.
void PlugInsMixer::StopCallbackInterval() noexcept
{
    if (mPerf && mCallbackStarted)
        mPerf->Stop(kPerfCallback);
    mCallbackStarted = false;
}

// Clearing mRunning makes the next playing or offline block look like a fresh start, so Process
// asks for the alignment again.
void PlugInsMixer::RestartStream() noexcept
{
    for (uint32_t slot = 0; slot < mSlots.GetSlotCount(); ++slot)
        if (PlugInHandler* handler = mSlots.GetHandler(slot))
            handler->ClearBuffers();
    mRunning = false;
    mAlignPending = false;
}

uint32_t PlugInsMixer::GetLatencySamples() const noexcept
{
    const PlugInHandler* handler = mSlots.GetHandler(0);
    return handler != nullptr && handler->IsInitialized() ? handler->GetLatency() : 0;
}

// Needs context.mHandler set and the slot's flag held. The order matters: the pointer arrays are
// bound first because ProcessDataManager writes the host's channel pointers through them, and the
// outputs of slots 1 and 2 and the inputs of slot 0 are redirected last, over what it wrote.
void PlugInsMixer::PrepareSlot(uint32_t slot, Steinberg::Vst::ProcessData& host) noexcept
{
    SlotContext& context = mContexts[slot];
    VelkaroProcessData& data = context.mData;
    PlugInHandler* handler = context.mHandler;
    const Processor::ProcessorInfo& info = handler->GetInfo();
    data.mOutputs = mOutputPointers[slot].data();
    data.mOutputChannelCount = 2;
    data.mInputs = mInputPointers[slot].data();
    // This count and the side-chain count below are also read by BindAudioBuses: no main input
    // together with a side chain makes it treat the host's first input bus as the side chain. It
    // then replaces both with what the host really delivers.
    data.mInputChannelCount = info.mInputChannels;
    if (info.mVersion >= 4)
    {
        data.mSideChainInputs = mSideChainPointers[slot].data();
        data.mSideChainInputChannelCount = std::min<uint32_t>(info.mAuxInputChannels, 2);
    }
    else
    {
        data.mSideChainInputs = nullptr;
        data.mSideChainInputChannelCount = 0;
    }
    data.mFrameCount = static_cast<uint32_t>(std::max(0, host.numSamples));

    // These values stay in force when the host sends no process context: the mixer's own rate, 120
    // beats per minute, stopped, position 0.
    float rate = mSampleRate;
    float tempo = 120.0f;
    uint8_t playing = 0;
    float position = 0.0f;
    if (const Steinberg::Vst::ProcessContext* transport = host.processContext)
    {
        using Steinberg::Vst::ProcessContext;
        rate = SanitizeSampleRate(static_cast<float>(transport->sampleRate));
        const bool tempoValid = (transport->state & ProcessContext::kTempoValid) != 0;
        const bool musicValid = (transport->state & ProcessContext::kProjectTimeMusicValid) != 0;
        tempo = tempoValid && transport->tempo > 0.0 ? static_cast<float>(transport->tempo) : 120.0f;
        playing = (transport->state & ProcessContext::kPlaying) != 0 ? 1 : 0;
        // Without a valid tempo or musical position the position in quarter notes is worked out
        // from the samples played: 96000 samples at 48000 and 120 beats per minute give 96000 *
        // 120 / (48000 * 60) = 4.
        if (playing && (!tempoValid || !musicValid))
            position = static_cast<float>(static_cast<double>(transport->projectTimeSamples) * tempo /
                                          (rate * 60.0));
        else
            position = static_cast<float>(transport->projectTimeMusic);
    }
    // Only a host rendering offline lets the engine wait for its loaders: a
    // prefetching host still plays what it fetched in real time.
    const int32_t offline = host.processMode == Steinberg::Vst::kOffline ? 1 : 0;
    data.mOffline = offline;
    data.mSampleRate = rate;
    data.mTempo = tempo;
    data.mPlaying = playing;
    data.mSongPosition = info.mVersion >= 3 ? position : 0.0f;
    data.mLegacyOffline = offline;
    data.mLegacySampleRate = rate;
    data.mLegacyTempo = tempo;
    data.mLegacyPlaying = playing;

    mProcessData.SetUpVelkaroProcessData(host, data, slot, mSlots);
    // The engine cannot take more inputs than it declares.
    data.mInputChannelCount = std::min(data.mInputChannelCount, info.mInputChannels);

    if (slot != 0)
    {
        mOutputPointers[slot][0] = mSlotBuffers[slot][0].data();
        mOutputPointers[slot][1] = mSlotBuffers[slot][1].data();
        // Set again because BindAudioBuses may have left 0 here when the host offers no outputs,
        // while the private buffers are there in any case.
        data.mOutputChannelCount = 2;
    }
    else if (mSlots.GetSlotCount() == kProcessorSlotCount)
    {
        // Slot 0's inputs 0 and 1 are slot 1's output and inputs 2 and 3 are slot 2's, replacing
        // the host's inputs. A slot that did not play this block leaves silence, since Process
        // cleared its buffer. An engine declaring two inputs receives slot 1 only.
        mInputPointers[0][0] = mSlotBuffers[1][0].data();
        mInputPointers[0][1] = mSlotBuffers[1][1].data();
        mInputPointers[0][2] = mSlotBuffers[2][0].data();
        mInputPointers[0][3] = mSlotBuffers[2][1].data();
        data.mInputs = mInputPointers[0].data();
        data.mInputChannelCount = std::min<uint32_t>(4, info.mInputChannels);
    }
}

// Runs on the audio thread only. The worker calls the engine alone and leaves the tear-down to the
// audio thread, because the tear-down writes to the host's event list and to the key table all
// slots share.
void PlugInsMixer::RunAndTearDown(uint32_t slot, Steinberg::Vst::ProcessData& host) noexcept
{
    SlotContext& context = mContexts[slot];
    if (mPerf)
        mPerf->Start(PerfSlotColumn(slot));
    context.mHandler->Process(&context.mData);
    if (mPerf)
        mPerf->Stop(PerfSlotColumn(slot));
    mProcessData.TearDownVelkaroProcessData(slot, context.mData, host, mSlots);
}

// The caller must have stored 0 in mState before this, or the worker's predicate sends it straight
// back to sleep.
void PlugInsMixer::Wake(uint32_t slot)
{
    mContexts[slot].mWake.notify_one();
}

// The result is slot 0's. False also stands for a refused block length, a slot 0 that the control
// side holds, and a slot 0 without an initialized handler; in those cases no engine has written
// the host's outputs.
bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& host, bool multiCore) noexcept
{
    const auto started = std::chrono::steady_clock::now();
    if (mPerf)
    {
        const auto hostFrames = static_cast<uint32_t>(std::max(0, host.numSamples));
        if (hostFrames != mContexts[0].mData.mFrameCount)
            SetBlockBudgets(hostFrames);
        StopCallbackInterval();
        mPerf->Start(kPerfCallback);
        mCallbackStarted = true;
        mPerf->Start(kPerfProcess);
    }
    if (host.numSamples < 0 || host.numSamples > static_cast<int32_t>(kMaxHostBlockFrames))
    {
        mProcessData.NoteLongHostBlock(host.numSamples);
        return false;
    }
    const uint32_t frames = static_cast<uint32_t>(host.numSamples);
    const bool offline = host.processMode == Steinberg::Vst::kOffline;
    const bool playing = host.processContext != nullptr &&
                         (host.processContext->state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
    // Set on the step from stopped to running and kept until a block gets slot 0, so a start that
    // falls while slot 0 is locked is still aligned later.
    if ((offline || playing) && !mRunning)
        mAlignPending = true;
    mRunning = offline || playing;

    if (const Steinberg::Vst::ProcessContext* transport = host.processContext)
    {
        const bool running = offline || (transport->state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
        // The takeover state is reset once per run; stopping arms the next reset. Blocks without a
        // process context leave the mark as it is.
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

    // The engine's values are read back offline too: a host rendering
    // offline reads the parameters as well, and would otherwise show
    // (and write back) values the engine does not play. Reading changes no
    // sound.
    mReadoutCounter += frames;
    // At a period of 1440 and blocks of 512 the counter reads 512, 1024, 1536: the third block
    // makes the readout due and 96 frames are carried over, so the average spacing stays right.
    // The loop copes with blocks longer than a period.
    if (mReadoutCounter > mReadoutPeriod)
    {
        mReadoutDue.fill(1);
        while (mReadoutCounter > mReadoutPeriod)
            mReadoutCounter -= mReadoutPeriod;
    }

    const uint32_t slotCount = mSlots.GetSlotCount();
    // Done before any slot is tried, because slot 0 reads these buffers even when the slot that
    // fills them is locked or empty.
    for (uint32_t slot = 1; slot < slotCount; ++slot)
        for (std::vector<float>& buffer : mSlotBuffers[slot])
            std::fill_n(buffer.begin(), frames, 0.0f);

    bool result = false;
    ProcessorSlotFlags& slot0 = mSlots.GetSlotFlags(0);
    if (slotCount > 0 && slot0.TryTakeForAudio())
    {
        mContexts[0].mLockHeld = true;
        PlugInHandler* handler0 = mSlots.GetHandler(0);
        if (handler0 != nullptr && handler0->IsInitialized())
        {
            mContexts[0].mHandler = handler0;
            std::array<bool, kProcessorSlotCount> joined{};
            for (uint32_t slot = slotCount; slot-- > 1;)
            {
                ProcessorSlotFlags& flags = mSlots.GetSlotFlags(slot);
                if (!flags.TryTakeForAudio())
                    continue;
                PlugInHandler* handler = mSlots.GetHandler(slot);
                if (handler != nullptr && handler->IsInitialized())
                {
                    mContexts[slot].mHandler = handler;
                    mContexts[slot].mLockHeld = true;
                    joined[slot] = true;
                }
                else
                {
                    // A slot that does not join is given back at once: ReleaseSlots goes by
                    // mLockHeld and would leave this flag taken.
                    flags.ReleaseFromAudio();
                }
            }
            if (mAlignPending)
            {
                mAlignPending = false;
                handler0->AlignNextBlock();
                for (uint32_t slot = 1; slot < slotCount; ++slot)
                    if (joined[slot])
                        mContexts[slot].mHandler->AlignNextBlock();
            }
            // Slot 0 runs last but is prepared first: values its links send to slots 1 and 2 go
            // into those slots' queues, which their own PrepareSlot empties, so they arrive in
            // this same block.
            PrepareSlot(0, host);

            const bool parallel = multiCore && slotCount == kProcessorSlotCount && joined[1] && joined[2] &&
                                  mContexts[2].mWorkerRunning.load(std::memory_order_acquire) != 0;
            if (!parallel)
            {
                for (uint32_t slot = slotCount; slot-- > 1;)
                    if (joined[slot])
                    {
                        PrepareSlot(slot, host);
                        RunAndTearDown(slot, host);
                    }
            }
            else
            {
                SlotContext& worker = mContexts[2];
                PrepareSlot(2, host);
                // The release order publishes the finished record to the worker. From here until
                // mState is 1 again the audio thread must leave slot 2's context data alone,
                // unless it wins the job back below.
                worker.mState.store(0, std::memory_order_release);
                Wake(2);
                PrepareSlot(1, host);
                RunAndTearDown(1, host);
                // The worker gets half a block's time; a worker that has not
                // even started by then gives the job back and the audio thread
                // runs slot 2 itself. A worker already inside the engine block
                // is let finish it.
                const auto budget = std::chrono::nanoseconds(
                    std::max<int64_t>(200000, static_cast<int64_t>(5e8 * frames / mSampleRate)));
                if (mPerf)
                    mPerf->Start(kPerfAudioWait);
                const auto waitStart = std::chrono::steady_clock::now();
                while (worker.mState.load(std::memory_order_acquire) != 1 &&
                       std::chrono::steady_clock::now() - waitStart < budget)
                    MixerCpuRelax();
                uint8_t pending = 0;
                // Succeeds only while the job is still unclaimed at 0. The worker claims with the
                // same kind of exchange, from 0 to 2, so exactly one of the two threads runs the
                // engine.
                if (worker.mState.compare_exchange_strong(pending, 1, std::memory_order_acq_rel))
                {
                    mWorkerFallbacks.fetch_add(1, std::memory_order_relaxed);
                    if (mPerf)
                        mPerf->Start(kPerfSlot2);
                    worker.mHandler->Process(&worker.mData);
                    if (mPerf)
                        mPerf->Stop(kPerfSlot2);
                }
                // No time limit here: once the worker is inside the engine, slot 0 cannot read
                // slot 2's buffer before it has finished.
                while (worker.mState.load(std::memory_order_acquire) != 1)
                    MixerCpuRelax();
                if (mPerf)
                    mPerf->Stop(kPerfAudioWait);
                mProcessData.TearDownVelkaroProcessData(2, worker.mData, host, mSlots);
            }
            // Slot 0's answer is the block's: a refused block leaves the host
            // outputs to be cleared by the caller.
            if (mPerf)
                mPerf->Start(kPerfSlot0);
            result = mContexts[0].mHandler->Process(&mContexts[0].mData);
            if (mPerf)
                mPerf->Stop(kPerfSlot0);
            mProcessData.TearDownVelkaroProcessData(0, mContexts[0].mData, host, mSlots);
            // Every slot has taken the notes carried from blocks without audio.
            mProcessData.DropCarriedHostEvents();

            // Must precede ReleaseSlots, as the readout needs the slot still held. The due mark is
            // cleared only on success, so a slot that was locked or refused is tried again in a
            // later block.
            for (uint32_t slot = 0; slot < slotCount; ++slot)
                if (mReadoutDue[slot] != 0 && mContexts[slot].mLockHeld && mSlots.RefreshSlotReadout(slot))
                    mReadoutDue[slot] = 0;
        }
        ReleaseSlots();
    }

    if (mPerf)
        mPerf->Stop(kPerfProcess);
    const int64_t elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
            .count();
    PublishLoad(elapsed, frames);
    return result;
}

// The handler pointer is dropped before the flag is given back: from then on the control side may
// take the slot and replace the handler.
void PlugInsMixer::ReleaseSlots() noexcept
{
    for (uint32_t slot = mSlots.GetSlotCount(); slot-- > 0;)
        if (mContexts[slot].mLockHeld)
        {
            mContexts[slot].mLockHeld = false;
            mContexts[slot].mHandler = nullptr;
            mSlots.GetSlotFlags(slot).ReleaseFromAudio();
        }
}

// The load is run time over block duration: 2 ms for 480 frames at 48000, a 10 ms block, is 0.2,
// which moves an average of 0 to 0.02. It is sent about twice per second of audio and clamped only
// for sending. An empty block is skipped, as it would divide by zero.
void PlugInsMixer::PublishLoad(int64_t nanoseconds, uint32_t frames) noexcept
{
    if (frames == 0)
        return;
    const float load = static_cast<float>(nanoseconds * 1e-9 * mSampleRate / frames);
    mLoad = 0.1f * load + 0.9f * mLoad;
    mLoadFrames += static_cast<float>(frames);
    if (mLoadFrames >= mSampleRate * 0.5f)
    {
        mLoadFrames = 0.0f;
        mCpuLoadPacket.mValue = std::clamp(mLoad, 0.0f, 1.0f);
        if (mCpuLoadPacket.mId != kNoParamId)
            mProcessData.AddParameterPacketOnOutputQueue(0, mCpuLoadPacket);
    }
}

void PlugInsMixer::CarryHostEvents(Steinberg::Vst::IEventList* events) noexcept
{
    mProcessData.CarryHostEvents(events);
}

// For calls that bring parameters without audio: values go straight to the engine, without their
// sample offsets. A slot held by the control side is passed over, not waited for.
void PlugInsMixer::ProcessParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept
{
    for (uint32_t slot = 0; slot < mSlots.GetSlotCount(); ++slot)
    {
        ProcessorSlotFlags& flags = mSlots.GetSlotFlags(slot);
        if (!flags.TryTakeForAudio())
            continue;
        PlugInHandler* handler = mSlots.GetHandler(slot);
        if (handler != nullptr && handler->IsInitialized())
        {
            VelkaroProcessData& data = mContexts[slot].mData;
            mProcessData.SetUpParams(changes, data, slot, mSlots);
            for (uint32_t i = 0; i < data.mParamChangeCount; ++i)
                handler->SetParameter(data.mParamChanges[i].mId, data.mParamChanges[i].mValue);
            for (uint32_t i = 0; i < data.mDataChangeCount; ++i)
            {
                uint32_t size = static_cast<uint32_t>(data.mDataChanges[i].mSize);
                handler->SetParameterData(data.mDataChanges[i].mId, data.mDataChanges[i].mData, size);
            }
            data.mParamChangeCount = 0;
            // Hands the payloads to the release queue, so that the timer frees their memory and
            // not this thread.
            mProcessData.ReleaseDataChanges(slot, data);
        }
        flags.ReleaseFromAudio();
    }
}

// Locking takes the flag first and then stops the worker; unlocking starts the worker first and
// then gives the flag back. Process therefore cannot take slot 2 while its worker is coming or
// going. The handler is looked up again on unlocking, since the slot may have been loaded or
// emptied meanwhile.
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
            StopSlotWorker(2);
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
        {
            GetLogger().Log("process", CLog::Error, "invalid processor slot id");
        }
    }
    flags.UnlockFromControl();
}

void PlugInsMixer::StartSlotWorker(uint32_t slot)
{
    if (mWorkers[slot].joinable())
        StopSlotWorker(slot);
    SlotContext& context = mContexts[slot];
    // Both stores must come before the thread exists: a stop flag left from the last run would end
    // the loop at once, and an mState of 0 would look like a job.
    mStop[slot].store(0, std::memory_order_release);
    context.mState.store(1, std::memory_order_release);
    try
    {
        mWorkers[slot] = std::thread([this, slot] { WorkerLoop(slot); });
    }
    catch (const std::system_error& error)
    {
        GetLogger().Log("process", CLog::Error, "slot worker not started: ", error.what());
        return;
    }
    // Until the worker runs, blocks keep running slot 2 on the audio thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (context.mWorkerRunning.load(std::memory_order_acquire) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

// May be called when no worker exists; then it only resets the two states.
void PlugInsMixer::StopSlotWorker(uint32_t slot)
{
    SlotContext& context = mContexts[slot];
    mStop[slot].store(1, std::memory_order_release);
    if (mWorkers[slot].joinable())
    {
        {
            // Taking and dropping the mutex waits out a worker that has tested its predicate but
            // is not asleep yet, so the notification that follows cannot fall into that gap.
            std::lock_guard<std::mutex> lock(context.mMutex);
        }
        context.mWake.notify_all();
        mWorkers[slot].join();
    }
    context.mWorkerRunning.store(0, std::memory_order_release);
    context.mState.store(1, std::memory_order_release);
}

void PlugInsMixer::WorkerLoop(uint32_t slot)
{
    MixerRaiseWorkerPriority();
    SlotContext& context = mContexts[slot];
    context.mWorkerRunning.store(1, std::memory_order_release);
    while (mStop[slot].load(std::memory_order_acquire) == 0)
    {
        {
            // The audio thread wakes without taking the mutex, so a wake-up
            // can slip past; the short timeout bounds what that costs.
            std::unique_lock<std::mutex> lock(context.mMutex);
            context.mWake.wait_for(lock, std::chrono::milliseconds(1),
                                   [&]
                                   {
                                       return mStop[slot].load(std::memory_order_acquire) != 0 ||
                                              context.mState.load(std::memory_order_acquire) == 0;
                                   });
        }
        if (mStop[slot].load(std::memory_order_acquire) != 0)
            break;
        uint8_t pending = 0;
        // Fails when the wait ended by its timeout with no job there, or when the audio thread has
        // taken the job back; either way the loop waits again.
        if (!context.mState.compare_exchange_strong(pending, 2, std::memory_order_acq_rel))
            continue;
        if (context.mLockHeld && context.mHandler != nullptr)
        {
            if (mPerf)
                mPerf->Start(PerfSlotColumn(slot));
            context.mHandler->Process(&context.mData);
            if (mPerf)
                mPerf->Stop(PerfSlotColumn(slot));
        }
        // Stored even if no engine ran, because the audio thread spins until it reads 1. The
        // release order makes the rendered buffers and the record visible to it.
        context.mState.store(1, std::memory_order_release);
    }
    context.mWorkerRunning.store(0, std::memory_order_release);
}

} // namespace Velkaro::WrapperLib
