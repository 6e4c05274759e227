#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/effects/convolution/ConvoEngineConfig.h"
#include "dsplib/effects/convolution/FDLConvolution.h"
#include "dsplib/framework/CommandQueue.h"
#include "dsplib/framework/UnitModule.h"
#include "platform/ipp/FirFilter.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace Velkaro::dsp
{

// Zero-latency convolution of one or two channels with a fixed stereo
// impulse, split non-uniformly (ConvoEngineConfig): the head is an FIR run
// directly on the audio thread; each later stage is a left/right pair of
// FDLConvolution fed one partition at a time. The audio thread collects each
// stage's input in pooled request slots; a full slot is computed by the
// stage's worker thread (or at once, on the audio thread) and its output is
// mixed back in at its exact stream position.
//
// Threads: construction, SetSampleRate and Terminate run off the audio
// thread (they allocate, plan FFTs and start or join the workers).
// Process and Reset are noexcept and never allocate, lock or wait: a reset
// with partitions still queued on a worker hands the stage's reset to that
// worker, in order, instead of stopping it; the slots of those partitions
// come back once the worker is through with them (their results are
// dropped), so a reset while a worker lags far behind can cost that stage
// input just as the lag itself does.
//
// A stage's FDLConvolution pair is used by one thread at a time: the worker
// while anything of that stage is queued on it, the audio thread otherwise.
// That keeps switching the use-workers flag safe mid-stream: the audio thread
// computes a stage itself only once its worker has finished every queued
// partition of it, and until then keeps handing that stage to the worker.
class ConvolutionEngine : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 0;
    static constexpr std::size_t kWorkerRingCapacity = 10;
    static constexpr std::size_t kWorkerSlotBytes = 64;
    // Realtime level asked for the workers (0..10 scale); a refusal is logged
    // once per process and the workers run at normal priority.
    static constexpr int kWorkerPriority = 6;

    // Copies what it needs of both impulses. A right impulse shorter than the
    // head is padded with zeros.
    ConvolutionEngine(std::span<const float> left, std::span<const float> right,
                      const ConvoEngineConfig& config);
    ~ConvolutionEngine() override;

    ConvolutionEngine(const ConvolutionEngine&) = delete;
    ConvolutionEngine& operator=(const ConvolutionEngine&) = delete;

    // Stops and destroys the workers. Processing afterwards computes every
    // stage on the calling thread.
    void Terminate() override;

    // Whether full partitions go to the workers (true, the default) or are
    // computed inside the process call. Set by the owner before a block.
    void SetUseWorkers(bool useWorkers) noexcept { mUseWorkers = useWorkers; }
    bool GetUseWorkers() const noexcept { return mUseWorkers; }

    // True while a partition or a reset is queued on a worker or being
    // computed there (partitions that wait for room in a full ring go out
    // with the next block). For owners that let the workers catch up; asked
    // on the thread that processes.
    bool HasWorkInFlight() const noexcept;
    // Notifies every worker that has queued work. The audio thread does this
    // at each block; an owner that waits on the workers between blocks calls
    // it while waiting.
    void WakeWorkers() noexcept;

    uint64_t GetHeadLength() const noexcept { return mHeadLength; }
    std::size_t GetStageCount() const noexcept { return mStages.size(); }
    std::size_t GetWorkerCount() const noexcept { return mWorkers.size(); }
    // Request slots that stage owns (known once a sample rate is set).
    std::size_t GetRequestCount(std::size_t stage) const noexcept;
    uint64_t GetBlockLength() const noexcept { return mBlockLength; }
    uint64_t GetEngineTime() const noexcept { return mTime; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    enum Status : uint32_t
    {
        kFree = 0,
        kFilling = 1,
        kFull = 2,      // waiting to be computed or queued
        kComputing = 3, // queued on a worker or being computed
        kDone = 4,
    };

    struct Stage;
    class FDLWorker;

    // One partition of one stage, both channels: N input samples per channel
    // in, N output samples per channel out. The status is the only field the
    // audio thread and a worker share; a worker publishes the output (and its
    // time) with the final exchange to kDone.
    struct FDLRequest
    {
        explicit FDLRequest(uint64_t size);
        FDLRequest(FDLRequest&& other) noexcept;

        void Compute(Stage& stage, uint64_t inputChannels, uint64_t outputChannels) noexcept;
        // The worker command: Compute, then counts the stage's worker work done.
        void ComputeOnWorker(Stage& stage, uint64_t inputChannels, uint64_t outputChannels) noexcept;
        void Release() noexcept;

        simd::AlignedFloatVector mBuffer;
        float* mChannel[2] = {nullptr, nullptr};
        int64_t mOutputTime = -1;
        int64_t mInputTime = -1;
        std::atomic<uint32_t> mStatus{kFree};
        uint64_t mFill = 0;
        uint64_t mSize = 0;
        // Audio thread only: queued before a reset; its result is dropped.
        bool mStale = false;
    };

    struct Stage
    {
        FDLConvolution mLeft;
        FDLConvolution mRight;
        uint64_t mPartitionSize = 0;
        uint64_t mPartitionCount = 0;
        uint64_t mOffset = 0;
        uint64_t mWorker = ConvoEngineConfig::kAudioThread;
        std::size_t mFirstRequest = 0; // this stage's slots in the pool
        std::size_t mRequestCount = 0;
        // Worker commands queued by the audio thread and finished by the
        // worker; the audio thread may use the FDL pair when they agree.
        uint64_t mQueued = 0;
        std::atomic<uint64_t> mFinished{0};
        bool mResetPending = false; // audio thread: the FDL pair still needs its reset

        void ResetOnWorker() noexcept;
        bool WorkerOwnsPair() const noexcept { return mQueued != mFinished.load(std::memory_order_acquire); }
    };

    // One background thread with an 11-slot ring (10 commands) fed by the
    // audio thread. The thread sleeps on a condition variable and computes
    // the ring's commands in order, holding its own mutex. The audio thread
    // never takes that mutex: it publishes into the ring, raises the work
    // flag and notifies. A notification can fall between the worker's check
    // and its wait; the audio thread therefore notifies again at every block
    // while the ring is not empty, so such a command waits at most one block.
    class FDLWorker
    {
    public:
        FDLWorker() = default;
        ~FDLWorker();

        FDLWorker(const FDLWorker&) = delete;
        FDLWorker& operator=(const FDLWorker&) = delete;

        // Stops a running thread first. Throws std::system_error when the
        // thread cannot be created.
        void StartWorker();
        // Lets the thread finish every queued command, then joins it; what a
        // push raced in after that is destroyed unexecuted.
        void Stop() noexcept;
        bool IsRunning() const noexcept { return mThread.joinable(); }

        // Audio thread: false when the ring is full (nothing queued).
        template <typename C> bool Push(C&& command) noexcept
        {
            const bool pushed = mRing.Push(std::forward<C>(command));
            Wake();
            return pushed;
        }
        void Wake() noexcept;
        bool HasQueued() const noexcept { return !mRing.IsEmpty(); }

    private:
        void Run() noexcept;

        engine::CommandQueue<kWorkerSlotBytes, kWorkerRingCapacity> mRing;
        std::atomic<bool> mStop{false};
        std::thread mThread;
        std::mutex mMutex;
        std::atomic<bool> mWork{false};
        std::condition_variable mCondition;
    };

    void StopWorkers() noexcept;
    void StartWorkers();
    FDLWorker* WorkerOf(const Stage& stage) noexcept;
    void FeedStage(Stage& stage, const float* in0, const float* in1, uint64_t frames, uint64_t inputChannels,
                   uint64_t outputChannels) noexcept;
    void ServicePending(Stage& stage, uint64_t inputChannels, uint64_t outputChannels) noexcept;
    bool Dispatch(Stage& stage, FDLRequest& request, uint64_t inputChannels,
                  uint64_t outputChannels) noexcept;
    void Mix(float* out0, float* out1, uint64_t frames, uint64_t outputChannels) noexcept;

    uint64_t mHeadLength = 0;
    Platform::FirFilter mHead[2];
    std::vector<std::unique_ptr<Stage>> mStages;
    uint64_t mBlockLength = 0;
    std::vector<FDLRequest> mRequests;
    uint64_t mTime = 0;
    std::vector<std::unique_ptr<FDLWorker>> mWorkers;
    bool mUseWorkers = true;
};

} // namespace Velkaro::dsp
