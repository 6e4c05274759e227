#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "wrapperlib/interfaces/IFeedbackStream.h"

namespace Velkaro::WrapperLib
{

// The values of one engine feedback stream on their way from the audio
// thread (one producer) to the editor's views on the message thread (one
// consumer): a bounded lock-free queue that holds 200 ms at the current
// sample rate.
//
// The queue is replaced when the rate changes. A replacement never happens
// under a running Push or Pop: both announce themselves in their own flag and
// back out, empty-handed, while a replacement holds the busy flag, and the
// replacement waits for an announced user to leave before it frees the old
// queue. Push and Pop never block, allocate or lock.
class FeedbackStreamBuffer : public IFeedbackStream
{
public:
    // Values held per second of audio; the queue keeps one slot free.
    static constexpr float kSecondsHeld = 0.2f;

    FeedbackStreamBuffer();
    ~FeedbackStreamBuffer() override;

    FeedbackStreamBuffer(const FeedbackStreamBuffer&) = delete;
    FeedbackStreamBuffer& operator=(const FeedbackStreamBuffer&) = delete;

    // Sizes the queue for a rate: capacity int(rate x 0.2) + 1 (one value is
    // always left free, so 48000 holds 9600 values). The same rate, or a NaN,
    // changes nothing. Not on the audio thread: it allocates, and it waits
    // (1 ms sleeps) for another replacement or a running Push or Pop.
    void SetSampleRate(float sampleRate);
    float GetSampleRate() const noexcept override { return mSampleRate.load(std::memory_order_relaxed); }

    // Audio thread: appends as many of the values as there is room for and
    // drops the rest; answers how many were appended (0 before the first
    // sizing and while the queue is being replaced).
    std::size_t Push(const float* values, std::size_t count) noexcept;
    // Message thread: takes up to maxCount values, oldest first.
    std::size_t Pop(float* out, std::size_t maxCount) noexcept override;
    // Values waiting; a snapshot from either side.
    std::size_t GetReadyCount() const noexcept override;
    // Most values the queue can hold (capacity - 1); 0 before the first sizing.
    std::size_t GetMaxValues() const noexcept;
    // How many queues were made; a test can see that a rate change made one.
    std::uint32_t GetQueueGeneration() const noexcept { return mGeneration.load(std::memory_order_relaxed); }

private:
    // Single-producer single-consumer ring of floats; equal indices mean empty.
    class Queue
    {
    public:
        explicit Queue(std::size_t capacity);
        std::size_t Push(const float* values, std::size_t count) noexcept;
        std::size_t Pop(float* out, std::size_t maxCount) noexcept;
        std::size_t ReadyCount() const noexcept;
        std::size_t Capacity() const noexcept { return mCapacity; }

    private:
        static constexpr std::size_t kCacheLine = 64;
        alignas(kCacheLine) std::atomic<std::size_t> mWrite{0};
        alignas(kCacheLine) std::atomic<std::size_t> mRead{0};
        alignas(kCacheLine) std::size_t mCapacity;
        std::unique_ptr<float[]> mValues;
    };

    // A user's announcement that it is inside the queue; false when a
    // replacement holds the busy flag (and then it is not inside).
    bool Enter(std::atomic<bool>& userFlag) const noexcept;

    std::atomic<bool> mBusy{false};
    std::atomic<bool> mProducerInside{false};
    std::atomic<bool> mConsumerInside{false};
    std::unique_ptr<Queue> mQueue;
    std::atomic<float> mSampleRate{-1.0f};
    std::atomic<std::uint32_t> mGeneration{0};
};

} // namespace Velkaro::WrapperLib
