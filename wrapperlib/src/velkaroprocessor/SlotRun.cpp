#include "wrapperlib/src/velkaroprocessor/SlotRun.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/ThreadName.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Velkaro::WrapperLib
{

using Processor::VelkaroProcessData;

namespace
{

void SlotRunCpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// The worker asks for real-time scheduling; a refusal leaves it at normal
// priority.
void SlotRunRaiseWorkerPriority() noexcept
{
    const int lowest = sched_get_priority_min(SCHED_RR);
    const int highest = sched_get_priority_max(SCHED_RR);
    if (lowest < 0 || highest < 0)
        return;
    sched_param parameters{};
    parameters.sched_priority = lowest + (highest - lowest) * 9 / 10;
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameters);
}

// How far a host's musical position may lie from its sample position at
// the tempo it gives and still be the same instant, in quarters: hosts that
// keep their musical time in ticks (960 or 1920 a quarter) round it to one.
constexpr double kMusicalPositionRounding = 1.0 / 480.0;

} // namespace

SlotRun::SlotRun(uint32_t slot, ProcessDataManager& processData, PlugInsManager& slots)
    : mSlot(slot), mProcessData(processData), mSlots(slots),
      mOutputStorage(
          std::max<std::size_t>(2 * kChannelBufferFrames, zeroed_memory::kMappedBytes / sizeof(float)))
{
    mOutputBuffers[0] = mOutputStorage.data();
    mOutputBuffers[1] = mOutputStorage.data() + kChannelBufferFrames;
    mContext.mData.mLegacySampleRate = kDefaultSampleRate;
    mContext.mData.mLegacyTempo = 120.0f;
    mContext.mData.mSampleRate = kDefaultSampleRate;
    mContext.mData.mTempo = 120.0f;
}

SlotRun::~SlotRun()
{
    StopWorker();
}

bool SlotRun::Take() noexcept
{
    ProcessorSlotFlags& flags = mSlots.GetSlotFlags(mSlot);
    mHeldElsewhere = !flags.TryTakeForAudio();
    if (mHeldElsewhere)
        return false;
    FollowHandlerChanges(flags);
    if (mFound.mHandler == nullptr)
    {
        flags.ReleaseFromAudio();
        return false;
    }
    mContext.mHandler = mFound.mHandler;
    mContext.mProcessorId = mFound.mProcessorId;
    mContext.mLockHeld = true;
    return true;
}

// The slot's handler is looked up again only after a change of it: a held
// slot's handler cannot change, and every change moves the slot's count
// after it is made.
void SlotRun::FollowHandlerChanges(const ProcessorSlotFlags& flags) noexcept
{
    const uint32_t changes = flags.HandlerChanges();
    if (mFound.mValid && mFound.mChanges == changes)
        return;
    PlugInHandler* handler = mSlots.GetHandler(mSlot);
    mFound.mHandler = handler != nullptr && handler->IsInitialized() ? handler : nullptr;
    mFound.mProcessorId = mSlots.GetProcessorIdOfSlot(mSlot);
    mFound.mChanges = changes;
    mFound.mValid = true;
}

void SlotRun::Release() noexcept
{
    if (!mContext.mLockHeld)
        return;
    mContext.mLockHeld = false;
    mContext.mHandler = nullptr;
    mContext.mProcessorId = -1;
    mSlots.GetSlotFlags(mSlot).ReleaseFromAudio();
}

void SlotRun::AlignNextBlock() noexcept
{
    if (mContext.mLockHeld)
        mContext.mHandler->AlignNextBlock();
}

void SlotRun::EndEngineBlockWithThisBlock() noexcept
{
    if (mContext.mLockHeld)
        mContext.mHandler->EndBlockWithNextCall();
}

void SlotRun::RestartStream() noexcept
{
    if (mContext.mLockHeld)
        mContext.mHandler->ClearBuffers();
}

void SlotRun::ClearOutputs(uint32_t frames) noexcept
{
    for (float* buffer : mOutputBuffers)
        std::fill_n(buffer, frames, 0.0f);
}

void SlotRun::SetUp(Steinberg::Vst::ProcessData& host, float sampleRate) noexcept
{
    TakeMissedValues();
    BindChannelLists();
    mContext.mData.mFrameCount = static_cast<uint32_t>(std::max(0, host.numSamples));
    SetTransport(host, sampleRate);
    mProcessData.SetUpVelkaroProcessData(host, mContext.mData, Held());
    // The engine cannot take more inputs than it declares.
    mContext.mData.mInputChannelCount =
        std::min(mContext.mData.mInputChannelCount, mContext.mHandler->GetInfo().mInputChannels);
    if (mSlot != 0)
        RenderIntoOwnOutputs();
}

// The record's channel lists are the run's own; the host's buses fill them.
void SlotRun::BindChannelLists() noexcept
{
    const Processor::ProcessorInfo& info = mContext.mHandler->GetInfo();
    mContext.mData.mOutputs = mOutputPointers.data();
    mContext.mData.mOutputChannelCount = 2;
    mContext.mData.mInputs = mInputPointers.data();
    mContext.mData.mInputChannelCount = info.mInputChannels;
    if (info.mVersion >= 4)
    {
        mContext.mData.mSideChainInputs = mSideChainPointers.data();
        mContext.mData.mSideChainInputChannelCount = std::min<uint32_t>(info.mAuxInputChannels, 2);
    }
    else
    {
        mContext.mData.mSideChainInputs = nullptr;
        mContext.mData.mSideChainInputChannelCount = 0;
    }
}

void SlotRun::SetTransport(const Steinberg::Vst::ProcessData& host, float sampleRate) noexcept
{
    float rate = sampleRate;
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
        const double quartersPerFrame = static_cast<double>(tempo) / (static_cast<double>(rate) * 60.0);
        const double fromSamples = static_cast<double>(transport->projectTimeSamples) * quartersPerFrame;
        // While it plays, the sample position is the exact one where the
        // musical position only rounds it: a synced step taken from the
        // rounded one would move by up to a tick (25 frames at 96 kHz). A
        // musical position further off tells of tempo changes earlier in
        // the song, which only it counts.
        double quarters = transport->projectTimeMusic;
        if (playing &&
            (!tempoValid || !musicValid || std::fabs(quarters - fromSamples) <= kMusicalPositionRounding))
            quarters = fromSamples;
        // A host that compensates the latency hands over the position this
        // block's output is heard at, and its notes a latency ahead of it:
        // the engine renders the frames of the notes, so its clock is the
        // one they are at.
        if (playing)
            quarters += static_cast<double>(mContext.mHandler->GetLatency()) * quartersPerFrame;
        position = static_cast<float>(quarters);
    }
    // Only a host rendering offline lets the engine wait for its loaders: a
    // prefetching host still plays what it fetched in real time.
    const int32_t offline = host.processMode == Steinberg::Vst::kOffline ? 1 : 0;
    mContext.mData.mOffline = offline;
    mContext.mData.mSampleRate = rate;
    mContext.mData.mTempo = tempo;
    mContext.mData.mPlaying = playing;
    mContext.mData.mSongPosition = mContext.mHandler->GetInfo().mVersion >= 3 ? position : 0.0f;
    mContext.mData.mLegacyOffline = offline;
    mContext.mData.mLegacySampleRate = rate;
    mContext.mData.mLegacyTempo = tempo;
    mContext.mData.mLegacyPlaying = playing;
}

void SlotRun::RenderIntoOwnOutputs() noexcept
{
    mOutputPointers[0] = mOutputBuffers[0];
    mOutputPointers[1] = mOutputBuffers[1];
    mContext.mData.mOutputChannelCount = 2;
}

void SlotRun::TakeInputsFrom(SlotRun& part1, SlotRun& part2) noexcept
{
    mInputPointers[0] = part1.mOutputBuffers[0];
    mInputPointers[1] = part1.mOutputBuffers[1];
    mInputPointers[2] = part2.mOutputBuffers[0];
    mInputPointers[3] = part2.mOutputBuffers[1];
    mContext.mData.mInputs = mInputPointers.data();
    mContext.mData.mInputChannelCount = std::min<uint32_t>(4, mContext.mHandler->GetInfo().mInputChannels);
}

bool SlotRun::Run() noexcept
{
    if (mPerf)
        mPerf->Start(mPerfColumn);
    const bool result = mContext.mHandler->Process(&mContext.mData);
    if (mPerf)
        mPerf->Stop(mPerfColumn);
    return result;
}

void SlotRun::TearDown(Steinberg::Vst::ProcessData& host) noexcept
{
    mProcessData.TearDownVelkaroProcessData(mSlot, mContext.mData, host, *mContext.mHandler);
}

// The held slot's handler and processor, and the other slots' handlers for
// the values its block sends on to them.
HeldSlot SlotRun::Held() const noexcept
{
    return HeldSlot{mSlot, mContext.mHandler, mContext.mProcessorId, &mSlots};
}

void SlotRun::ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept
{
    if (!Take())
    {
        mMissed.Keep(changes);
        return;
    }
    TakeMissedValues();
    ApplyToEngine(changes, false);
    Release();
}

void SlotRun::TakeMissedValues() noexcept
{
    if (!mContext.mLockHeld || mMissed.IsEmpty())
        return;
    ApplyToEngine(&mMissed, true);
    mMissed.Clear();
}

void SlotRun::ApplyToEngine(Steinberg::Vst::IParameterChanges* changes, bool missed) noexcept
{
    PlugInHandler* handler = mContext.mHandler;
    if (missed)
        mProcessData.SetUpMissedParams(changes, mContext.mData, Held());
    else
        mProcessData.SetUpParams(changes, mContext.mData, Held());
    for (uint32_t i = 0; i < mContext.mData.mParamChangeCount; ++i)
        handler->SetParameter(mContext.mData.mParamChanges[i].mId, mContext.mData.mParamChanges[i].mValue);
    for (uint32_t i = 0; i < mContext.mData.mDataChangeCount; ++i)
    {
        uint32_t size = static_cast<uint32_t>(mContext.mData.mDataChanges[i].mSize);
        handler->SetParameterData(mContext.mData.mDataChanges[i].mId, mContext.mData.mDataChanges[i].mData,
                                  size);
    }
    mContext.mData.mParamChangeCount = 0;
    mProcessData.ReleaseDataChanges(mSlot, mContext.mData);
}

void SlotRun::StartWorker()
{
    if (mWorker.joinable())
        StopWorker();
    mStop.store(0, std::memory_order_release);
    mContext.mState.store(1, std::memory_order_release);
    try
    {
        mWorker = std::thread(
            [this]
            {
                NameCurrentThread("Tavorin slot");
                WorkerLoop();
            });
    }
    catch (const std::system_error& error)
    {
        GetLogger().Log("process", CLog::Error, "slot worker not started: ", error.what());
        return;
    }
    // Until the worker runs, blocks keep running the slot on the audio thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (mContext.mWorkerRunning.load(std::memory_order_acquire) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

void SlotRun::StopWorker()
{
    mStop.store(1, std::memory_order_release);
    if (mWorker.joinable())
    {
        mContext.mWake.release();
        mWorker.join();
    }
    mContext.mWorkerRunning.store(0, std::memory_order_release);
    mContext.mState.store(1, std::memory_order_release);
}

void SlotRun::HandToWorker() noexcept
{
    mContext.mState.store(0, std::memory_order_release);
    mContext.mWake.release();
}

bool SlotRun::AwaitWorker(std::chrono::nanoseconds budget) noexcept
{
    const auto waitStart = std::chrono::steady_clock::now();
    while (mContext.mState.load(std::memory_order_acquire) != 1 &&
           std::chrono::steady_clock::now() - waitStart < budget)
        SlotRunCpuRelax();
    uint8_t pending = 0;
    const bool takenBack = mContext.mState.compare_exchange_strong(pending, 1, std::memory_order_acq_rel);
    if (takenBack)
        Run();
    while (mContext.mState.load(std::memory_order_acquire) != 1)
        SlotRunCpuRelax();
    return takenBack;
}

void SlotRun::WorkerLoop()
{
    SlotRunRaiseWorkerPriority();
    mContext.mWorkerRunning.store(1, std::memory_order_release);
    while (mStop.load(std::memory_order_acquire) == 0)
    {
        // Each post is a block handed over or the stop; a post left from a
        // block the audio thread took back finds no work and waits again.
        mContext.mWake.acquire();
        if (mStop.load(std::memory_order_acquire) != 0)
            break;
        uint8_t pending = 0;
        if (!mContext.mState.compare_exchange_strong(pending, 2, std::memory_order_acq_rel))
            continue;
        if (mContext.mLockHeld && mContext.mHandler != nullptr)
            Run();
        mContext.mState.store(1, std::memory_order_release);
    }
    mContext.mWorkerRunning.store(0, std::memory_order_release);
}

} // namespace Velkaro::WrapperLib
