/*
 * Convolves a stream with a fixed stereo impulse: an FIR covers the start and partitioned stages
 * cover the rest. In a process call the head writes the outputs, ServicePending sends out work
 * held back by earlier blocks, FeedStage copies the input into slots and dispatches full ones, and
 * Mix adds finished slots to the outputs. A slot's status runs from free through filling, full and
 * computing to done, then back to free in Mix. The stages need a sample rate first, since setting
 * it builds the slot pool and starts the threads.
 */
#include "dsplib/effects/convolution/ConvolutionEngine.h"

#include "basictools/Log.h"
#include "basictools/ThreadName.h"
#include "dsplib/framework/Command.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "platform/ipp/ThreadPriority.h"
#include "platform/ipp/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace Velkaro::dsp
{
namespace
{

constexpr const char* kConvolutionEngineLogCategory = "audio_engine";

// Whether the refusal of real-time priority was reported already: every
// engine starts its workers at each sample-rate change, one line is enough.
std::atomic<bool> gPriorityRefusalReported{false};

} // namespace

// ---------------------------------------------------------------------------
// Request slots

ConvolutionEngine::FDLRequest::FDLRequest(uint64_t size) : mBuffer(2 * size, 0.0f), mSize(size)
{
    // Both channels share one allocation, left half then right half: with a size of 256 the right
    // channel starts at index 256. The move constructor copies these pointers, so it relies on the
    // moved buffer keeping its storage.
    mChannel[0] = mBuffer.data();
    mChannel[1] = mBuffer.data() + size;
}

// Only while the pool is built, before any other thread sees the slot.
ConvolutionEngine::FDLRequest::FDLRequest(FDLRequest&& other) noexcept
    : mBuffer(std::move(other.mBuffer)), mChannel{other.mChannel[0], other.mChannel[1]},
      mOutputTime(other.mOutputTime), mInputTime(other.mInputTime),
      mStatus(other.mStatus.load(std::memory_order_relaxed)), mFill(other.mFill), mSize(other.mSize),
      mStale(other.mStale)
{
}

// Works in place: each channel's input is fed to its convolver and then overwritten with the
// output. The input channel count is ignored because FeedStage has already filled the second half
// whenever there are two outputs. The exchange to kDone comes last, so a thread that sees kDone
// also sees the samples and the output time.
void ConvolutionEngine::FDLRequest::Compute(Stage& stage, uint64_t, uint64_t outputChannels) noexcept
{
    for (uint64_t c = 0; c < outputChannels && c < 2; ++c)
    {
        FDLConvolution& convolver = c == 0 ? stage.mLeft : stage.mRight;
        convolver.Process(mSize, mChannel[c]);
        mOutputTime = convolver.GetOutputTime();
        convolver.ReadOutput(mChannel[c], mSize);
    }
    mStatus.exchange(kDone, std::memory_order_acq_rel);
}

// The count goes up after Compute has finished with the FDL pair, since a matching count lets the
// audio thread use that pair itself. By then the slot may already have been mixed and reused, so
// nothing after Compute may touch it.
void ConvolutionEngine::FDLRequest::ComputeOnWorker(Stage& stage, uint64_t inputChannels,
                                                    uint64_t outputChannels) noexcept
{
    Compute(stage, inputChannels, outputChannels);
    stage.mFinished.fetch_add(1, std::memory_order_release);
}

void ConvolutionEngine::FDLRequest::Release() noexcept
{
    mFill = 0;
    mInputTime = -1;
    mOutputTime = -1;
    mStale = false;
    mStatus.exchange(kFree, std::memory_order_acq_rel);
}

// Counts as a queued command just as a partition does; without the increment the counts would not
// agree again and the pair would stay with the worker.
void ConvolutionEngine::Stage::ResetOnWorker() noexcept
{
    mLeft.Reset();
    mRight.Reset();
    mFinished.fetch_add(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Workers

ConvolutionEngine::FDLWorker::~FDLWorker()
{
    Stop();
}

void ConvolutionEngine::FDLWorker::StartWorker()
{
    // Assigning to a std::thread that is still joinable ends the program, so an earlier thread is
    // joined first. The flags are cleared before the new thread exists and can read them.
    Stop();
    mStop.store(false, std::memory_order_release);
    mWork.store(false, std::memory_order_release);
    mThread = std::thread(
        [this]
        {
            NameCurrentThread("Tavorin reverb");
            Run();
        });
}

void ConvolutionEngine::FDLWorker::Stop() noexcept
{
    if (!mThread.joinable())
        return;
    mStop.exchange(true, std::memory_order_acq_rel);
    {
        // Holding the mutex means the worker is either inside its wait or has not locked it yet.
        // In the first case the notification reaches it, in the second the predicate sees the
        // flags, so this wake-up cannot be lost. Taking the lock may block until the current batch
        // of commands is done.
        std::lock_guard<std::mutex> lock(mMutex);
        mWork.exchange(true, std::memory_order_acq_rel);
        mCondition.notify_one();
    }
    mThread.join();
    mRing.Clear();
}

void ConvolutionEngine::FDLWorker::Wake() noexcept
{
    mWork.exchange(true, std::memory_order_acq_rel);
    mCondition.notify_one();
}

void ConvolutionEngine::FDLWorker::Run() noexcept
{
    // The exchange runs only after a refusal and returns the old value, so the first refused
    // worker logs and later ones stay quiet.
    if (!Platform::TrySetRealtimePriority(kWorkerPriority) && !gPriorityRefusalReported.exchange(true))
    {
        try
        {
            LogNotice(kConvolutionEngineLogCategory,
                      "convolution workers run without real-time priority (refused by the system)");
        }
        catch (...)
        {
        }
    }
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
        mCondition.wait(lock,
                        [this]
                        {
                            return mWork.load(std::memory_order_acquire) ||
                                   mStop.load(std::memory_order_acquire) || !mRing.IsEmpty();
                        });
        // Cleared before draining: a command pushed while this pass runs
        // raises the flag again and is picked up by the next pass.
        mWork.exchange(false, std::memory_order_acq_rel);
        try
        {
            mRing.ExecuteAll();
        }
        catch (...)
        {
            // The commands are noexcept; nothing may leave this thread.
        }
        // A stop request with commands still in the ring goes round again: the predicate is true
        // at once and the rest is computed before the thread ends.
        if (mStop.load(std::memory_order_acquire) && mRing.IsEmpty())
            break;
    }
}

// ---------------------------------------------------------------------------
// Engine

ConvolutionEngine::ConvolutionEngine(std::span<const float> left, std::span<const float> right,
                                     const ConvoEngineConfig& config)
    : UnitModule("ConvolutionEngine", 2, 2, std::vector<std::string>{})
{
    // The head cannot be longer than the left impulse: a configured 128 with 100 samples gives
    // 100. The right channel uses the same length.
    mHeadLength = std::min<uint64_t>(config.mHeadLength, left.size());
    if (mHeadLength > 0)
    {
        mHead[0] = Platform::FirFilter(left.data(), mHeadLength);
        std::vector<float> rightTaps(mHeadLength, 0.0f);
        std::copy_n(right.begin(), std::min<std::size_t>(right.size(), mHeadLength), rightTaps.begin());
        mHead[1] = Platform::FirFilter(rightTaps.data(), mHeadLength);
    }

    std::set<uint64_t> workerIndices;
    for (const ConvoEngineConfig::Stage& stage : config.mStages)
        if (stage.mWorker != ConvoEngineConfig::kAudioThread)
            workerIndices.insert(stage.mWorker);

    uint64_t offset = mHeadLength;
    for (const ConvoEngineConfig::Stage& layout : config.mStages)
    {
        if (layout.mPartitionSize == 0 || layout.mPartitionCount == 0)
            continue;
        // Held by pointer because queued commands keep the stage's address and its atomic cannot
        // be moved.
        auto stage = std::make_unique<Stage>();
        // The offset is where the stage begins in the impulse. With a head of 128, a stage of 2
        // partitions of 128 covers samples 128 to 383 and the next stage starts at 384.
        stage->mLeft.Init(left.size(), left.data(), layout.mPartitionSize, layout.mPartitionCount, offset);
        stage->mRight.Init(right.size(), right.data(), layout.mPartitionSize, layout.mPartitionCount, offset);
        stage->mPartitionSize = layout.mPartitionSize;
        stage->mPartitionCount = layout.mPartitionCount;
        stage->mOffset = offset;
        // Indices must be exactly 0..W-1; one outside that range runs on the
        // audio thread rather than on a worker that does not exist.
        stage->mWorker =
            layout.mWorker < workerIndices.size() ? layout.mWorker : ConvoEngineConfig::kAudioThread;
        offset += layout.mPartitionSize * layout.mPartitionCount;
        mStages.push_back(std::move(stage));
    }

    mWorkers.resize(workerIndices.size());
    for (auto& worker : mWorkers)
        worker = std::make_unique<FDLWorker>();
}

ConvolutionEngine::~ConvolutionEngine()
{
    StopWorkers();
}

void ConvolutionEngine::Terminate()
{
    StopWorkers();
    mWorkers.clear();
    // Every queued partition was computed before the threads ended; anything
    // still marked as computing can no longer finish.
    for (FDLRequest& request : mRequests)
        if (request.mStatus.load(std::memory_order_acquire) == kComputing)
            request.Release();
    for (auto& stage : mStages)
    {
        // Equal counts give the FDL pair back to the calling thread; a command dropped by Stop
        // would otherwise leave them apart for good. A pending reset is kept and carried out by
        // the next ServicePending.
        stage->mQueued = 0;
        stage->mFinished.store(0, std::memory_order_release);
    }
}

void ConvolutionEngine::StopWorkers() noexcept
{
    for (auto& worker : mWorkers)
        worker->Stop();
}

void ConvolutionEngine::StartWorkers()
{
    for (auto& worker : mWorkers)
        worker->StartWorker();
}

std::size_t ConvolutionEngine::GetRequestCount(std::size_t stage) const noexcept
{
    return stage < mStages.size() ? mStages[stage]->mRequestCount : 0;
}

bool ConvolutionEngine::HasWorkInFlight() const noexcept
{
    for (const FDLRequest& request : mRequests)
    {
        const uint32_t status = request.mStatus.load(std::memory_order_acquire);
        if (status == kComputing)
            return true;
    }
    // The slots alone do not tell: a queued reset has no slot, and a worker marks a slot done
    // before it raises the finished count.
    for (const auto& stage : mStages)
        if (stage->WorkerOwnsPair())
            return true;
    return false;
}

void ConvolutionEngine::WakeWorkers() noexcept
{
    for (auto& worker : mWorkers)
        if (worker->IsRunning() && worker->HasQueued())
            worker->Wake();
}

void ConvolutionEngine::SetSampleRateImpl(float rate)
{
    mBlockLength = GetEngineBlockSize(rate);
    // Queued commands point into the slot pool, so the threads must have ended before it is
    // rebuilt.
    StopWorkers();

    // As many slots per stage as blocks can be in flight between a
    // partition's input and its output, at least 4.
    std::vector<std::size_t> counts;
    std::size_t total = 0;
    for (const auto& stage : mStages)
    {
        // For an offset of 1024, blocks of 512 and partitions of 256 the span is 6, which gives 12
        // slots; short spans are raised to 4.
        const float span =
            static_cast<float>(stage->mOffset + mBlockLength) / static_cast<float>(stage->mPartitionSize);
        const std::size_t count = std::max<std::size_t>(4, 2 * static_cast<std::size_t>(std::ceil(span)));
        counts.push_back(count);
        total += count;
    }
    mRequests.clear();
    mRequests.reserve(total);
    for (std::size_t s = 0; s < mStages.size(); ++s)
    {
        Stage& stage = *mStages[s];
        stage.mFirstRequest = mRequests.size();
        stage.mRequestCount = counts[s];
        for (std::size_t i = 0; i < counts[s]; ++i)
            mRequests.emplace_back(stage.mPartitionSize);
        stage.mQueued = 0;
        stage.mFinished.store(0, std::memory_order_release);
        stage.mResetPending = false;
    }
    StartWorkers();
}

void ConvolutionEngine::ResetImpl(bool) noexcept
{
    mTime = 0;
    for (FDLRequest& request : mRequests)
    {
        // If the worker finishes between this check and the mark, the slot is simply done and
        // stale, and Mix drops it all the same.
        if (request.mStatus.load(std::memory_order_acquire) == kComputing)
            request.mStale = true; // on a worker: its result is dropped when it arrives
        else
            request.Release();
    }
    mHead[0].Reset();
    mHead[1].Reset();
    for (auto& stage : mStages)
    {
        if (stage->WorkerOwnsPair())
        {
            stage->mResetPending = true;
        }
        else
        {
            stage->mLeft.Reset();
            stage->mRight.Reset();
            stage->mResetPending = false;
        }
    }
}

bool ConvolutionEngine::Prepare(ProcessBlock&) noexcept
{
    return true;
}

ConvolutionEngine::FDLWorker* ConvolutionEngine::WorkerOf(const Stage& stage) noexcept
{
    if (stage.mWorker >= mWorkers.size())
        return nullptr;
    FDLWorker* worker = mWorkers[stage.mWorker].get();
    return worker->IsRunning() ? worker : nullptr;
}

// Returns true when the partition was computed or queued. On false the slot stays full, and
// ServicePending offers it again at the next block.
bool ConvolutionEngine::Dispatch(Stage& stage, FDLRequest& request, uint64_t inputChannels,
                                 uint64_t outputChannels) noexcept
{
    FDLWorker* worker = WorkerOf(stage);
    const bool workerOwns = stage.WorkerOwnsPair();
    if (worker == nullptr || (!mUseWorkers && !workerOwns))
    {
        if (workerOwns)
            return false; // cannot happen without a worker; never race it
        request.mStatus.exchange(kComputing, std::memory_order_acq_rel);
        request.Compute(stage, inputChannels, outputChannels);
        return true;
    }
    // Marked before the push: the worker may finish it before Push returns.
    request.mStatus.exchange(kComputing, std::memory_order_acq_rel);
    engine::Command<FDLRequest, Stage&, uint64_t, uint64_t> command(&request, &FDLRequest::ComputeOnWorker,
                                                                    stage, inputChannels, outputChannels);
    if (!worker->Push(std::move(command)))
    {
        // A full ring: the partition waits as full and is queued again at
        // the next block, ahead of any later one of its stage.
        request.mStatus.exchange(kFull, std::memory_order_acq_rel);
        return false;
    }
    // The worker may already have raised mFinished past this count, but mQueued is compared on the
    // processing thread, so the brief mismatch goes unseen.
    ++stage.mQueued;
    return true;
}

void ConvolutionEngine::ServicePending(Stage& stage, uint64_t inputChannels, uint64_t outputChannels) noexcept
{
    // Until the reset is done or queued, no partition may go out: samples from after the reset
    // would meet the old history. Queued behind the worker's earlier commands, the reset keeps its
    // place in the order.
    if (stage.mResetPending)
    {
        if (!stage.WorkerOwnsPair())
        {
            stage.mLeft.Reset();
            stage.mRight.Reset();
            stage.mResetPending = false;
        }
        else if (FDLWorker* worker = WorkerOf(stage))
        {
            engine::Command<Stage> command(&stage, &Stage::ResetOnWorker);
            if (worker->Push(std::move(command)))
            {
                ++stage.mQueued;
                stage.mResetPending = false;
            }
        }
        if (stage.mResetPending)
            return;
    }
    // Full partitions that found the ring full go out first, oldest first:
    // the FDL pair must see its blocks in stream order.
    const std::size_t end = stage.mFirstRequest + stage.mRequestCount;
    // Each pass looks for the smallest input time again, since slots are reused and their index
    // says nothing about age. Dispatch takes the slot out of kFull, so the loop ends when none is
    // left or one is refused.
    for (;;)
    {
        FDLRequest* oldest = nullptr;
        for (std::size_t i = stage.mFirstRequest; i < end; ++i)
        {
            FDLRequest& request = mRequests[i];
            if (request.mStatus.load(std::memory_order_acquire) == kFull &&
                (oldest == nullptr || request.mInputTime < oldest->mInputTime))
                oldest = &request;
        }
        if (oldest == nullptr || !Dispatch(stage, *oldest, inputChannels, outputChannels))
            return;
    }
}

void ConvolutionEngine::FeedStage(Stage& stage, const float* in0, const float* in1, uint64_t frames,
                                  uint64_t inputChannels, uint64_t outputChannels) noexcept
{
    const std::size_t begin = stage.mFirstRequest;
    const std::size_t end = begin + stage.mRequestCount;
    const uint64_t size = stage.mPartitionSize;
    uint64_t position = 0;
    while (position < frames)
    {
        FDLRequest* request = nullptr;
        for (std::size_t i = begin; i < end && request == nullptr; ++i)
            if (mRequests[i].mStatus.load(std::memory_order_acquire) == kFilling)
                request = &mRequests[i];
        bool fresh = false;
        for (std::size_t i = begin; i < end && request == nullptr; ++i)
            if (mRequests[i].mStatus.load(std::memory_order_acquire) == kFree)
            {
                request = &mRequests[i];
                fresh = true;
            }
        if (request == nullptr)
            return; // no slot: the rest of this block is lost for this stage
        if (fresh)
        {
            request->mInputTime = static_cast<int64_t>(mTime + position);
            request->mFill = 0;
        }
        // Blocks and partitions need not match: 480 frames into partitions of 256 fill one slot
        // and put 224 in a second, which takes its last 32 from the next block.
        const uint64_t count = std::min(frames - position, size - request->mFill);
        Platform::CopyFloats(in0 + position, request->mChannel[0] + request->mFill, count);
        // Compute convolves the second half whenever there are two outputs, so mono input is
        // copied there too.
        if (inputChannels == 2)
            Platform::CopyFloats(in1 + position, request->mChannel[1] + request->mFill, count);
        else if (outputChannels == 2)
            Platform::CopyFloats(in0 + position, request->mChannel[1] + request->mFill, count);
        request->mFill += count;
        const bool full = request->mFill == size;
        request->mStatus.exchange(full ? kFull : kFilling, std::memory_order_acq_rel);
        if (full && !stage.mResetPending)
        {
            // Behind an older full partition it waits its turn.
            bool older = false;
            for (std::size_t i = begin; i < end && !older; ++i)
                older =
                    &mRequests[i] != request && mRequests[i].mStatus.load(std::memory_order_acquire) == kFull;
            if (!older)
                Dispatch(stage, *request, inputChannels, outputChannels);
        }
        position += count;
    }
}

void ConvolutionEngine::Mix(float* out0, float* out1, uint64_t frames, uint64_t outputChannels) noexcept
{
    const int64_t t = static_cast<int64_t>(mTime);
    const int64_t n = static_cast<int64_t>(frames);
    float* outputs[2] = {out0, out1};
    for (FDLRequest& request : mRequests)
    {
        if (request.mStatus.load(std::memory_order_acquire) != kDone)
            continue;
        if (request.mStale)
        {
            request.Release();
            continue;
        }
        // Places the output, which starts at o, against the block from t to t + n. With o = 1100,
        // a size of 512 and n = 256, the block at 1000 gets 156 samples from frame 100 on, the one
        // at 1256 gets 256 from sample 156 on, and the one at 1512 gets the last 100. A slot that
        // starts after the block gets a count of 0 and waits.
        const int64_t o = request.mOutputTime;
        const int64_t size = static_cast<int64_t>(request.mSize);
        int64_t from = 0; // first sample of the request's output to mix
        int64_t to = 0;   // first output frame it goes to
        int64_t count = 0;
        if (t <= o && o < t + n)
        {
            to = o - t;
            count = std::min(t + n - o, size);
        }
        else if (o <= t && t < o + size)
        {
            from = t - o; // a late result: its past part is lost
            count = std::min(o + size - t, n);
        }
        for (uint64_t c = 0; c < outputChannels && c < 2; ++c)
        {
            float* out = outputs[c] + to;
            const float* in = request.mChannel[c] + from;
            for (int64_t j = 0; j < count; ++j)
                out[j] += in[j];
        }
        // Also frees a slot whose whole output lies in the past.
        if (o + size <= t + n)
            request.Release();
    }
}

bool ConvolutionEngine::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint64_t frames = block.mNumFrames;
    float* in0 = block.mNumInputs > 0 && block.mInputs != nullptr ? block.mInputs[0] : nullptr;
    float* in1 = block.mNumInputs > 1 && block.mInputs != nullptr ? block.mInputs[1] : nullptr;
    float* out0 = block.mNumOutputs > 0 && block.mOutputs != nullptr ? block.mOutputs[0] : nullptr;
    float* out1 = block.mNumOutputs > 1 && block.mOutputs != nullptr ? block.mOutputs[1] : nullptr;
    if (out0 == nullptr || in0 == nullptr || frames == 0)
    {
        Platform::ZeroFloats(out0, out0 != nullptr ? frames : 0);
        Platform::ZeroFloats(out1, out1 != nullptr ? frames : 0);
        return true;
    }
    const uint64_t outputChannels = out1 != nullptr ? 2 : 1;
    // A second input needs a second output.
    const uint64_t inputChannels = in1 != nullptr && outputChannels == 2 ? 2 : 1;

    if (mHeadLength > 0)
    {
        // The stages read the inputs after the head has written the outputs, so input and output
        // must be separate buffers. Mix only adds, which is why the outputs are cleared when there
        // is no head.
        mHead[0].Process(in0, out0, frames);
        if (outputChannels == 2)
            mHead[1].Process(inputChannels == 2 ? in1 : in0, out1, frames);
    }
    else
    {
        Platform::ZeroFloats(out0, frames);
        Platform::ZeroFloats(out1, out1 != nullptr ? frames : 0);
    }

    // A wake-up that fell between a worker's check and its wait is repeated
    // here, so a queued partition waits at most one block.
    WakeWorkers();

    for (auto& stage : mStages)
    {
        ServicePending(*stage, inputChannels, outputChannels);
        FeedStage(*stage, in0, in1, frames, inputChannels, outputChannels);
    }
    // Runs after the stages so a partition computed on this thread can already sound in this
    // block. mTime moves on last because FeedStage and Mix both count from the block's start.
    Mix(out0, out1, frames, outputChannels);
    mTime += frames;
    return true;
}

} // namespace Velkaro::dsp
