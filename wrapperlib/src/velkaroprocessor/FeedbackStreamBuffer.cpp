/*
 * Carries floats from one producer to one consumer through a ring that can be swapped while both
 * threads run. Push, Pop and the two count queries pass through Enter, which raises a user flag
 * and refuses entry while a swap is under way or before a queue exists. SetSampleRate builds the
 * new ring first, takes the busy flag, waits for both user flags to fall and only then exchanges
 * the pointer. A successful Enter must therefore be paired with clearing the same flag, or the
 * next swap waits forever.
 */
#include "wrapperlib/src/velkaroprocessor/FeedbackStreamBuffer.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace Velkaro::WrapperLib
{

// The indices need at least one slot to wrap in. The array is sized from mCapacity, so that member
// must stay declared first.
FeedbackStreamBuffer::Queue::Queue(std::size_t capacity)
    : mCapacity(capacity < 1 ? 1 : capacity), mValues(new float[mCapacity]())
{
}

std::size_t FeedbackStreamBuffer::Queue::Push(const float* values, std::size_t count) noexcept
{
    const std::size_t write = mWrite.load(std::memory_order_relaxed);
    const std::size_t read = mRead.load(std::memory_order_acquire);
    // When the write index has wrapped it lies below the read index: with capacity 5, write 1 and
    // read 3, 3 slots are used and 5 - 1 - 3 = 1 is free.
    const std::size_t used = write >= read ? write - read : write + mCapacity - read;
    const std::size_t room = mCapacity - 1 - used;
    const std::size_t n = count < room ? count : room;
    std::size_t at = write;
    for (std::size_t i = 0; i < n; ++i)
    {
        mValues[at] = values[i];
        at = at + 1 == mCapacity ? 0 : at + 1;
    }
    // Released only after the values are stored, so a consumer that acquires this index also sees
    // them.
    mWrite.store(at, std::memory_order_release);
    return n;
}

std::size_t FeedbackStreamBuffer::Queue::Pop(float* out, std::size_t maxCount) noexcept
{
    const std::size_t read = mRead.load(std::memory_order_relaxed);
    const std::size_t write = mWrite.load(std::memory_order_acquire);
    const std::size_t ready = write >= read ? write - read : write + mCapacity - read;
    const std::size_t n = maxCount < ready ? maxCount : ready;
    std::size_t at = read;
    for (std::size_t i = 0; i < n; ++i)
    {
        out[i] = mValues[at];
        at = at + 1 == mCapacity ? 0 : at + 1;
    }
    // Released after the copy: from here on the producer may overwrite these slots.
    mRead.store(at, std::memory_order_release);
    return n;
}

std::size_t FeedbackStreamBuffer::Queue::ReadyCount() const noexcept
{
    const std::size_t read = mRead.load(std::memory_order_acquire);
    const std::size_t write = mWrite.load(std::memory_order_acquire);
    return write >= read ? write - read : write + mCapacity - read;
}

FeedbackStreamBuffer::FeedbackStreamBuffer() = default;
FeedbackStreamBuffer::~FeedbackStreamBuffer() = default;

bool FeedbackStreamBuffer::Enter(std::atomic<bool>& userFlag) const noexcept
{
    // Announce first, then look at the busy flag (both sequentially
    // consistent): a replacement that took the flag either sees this
    // announcement and waits, or this user sees its flag and backs out.
    userFlag.store(true, std::memory_order_seq_cst);
    // The busy flag is tested first because the pointer may be changing while it is set.
    if (mBusy.load(std::memory_order_seq_cst) || mQueue == nullptr)
    {
        userFlag.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

std::size_t FeedbackStreamBuffer::Push(const float* values, std::size_t count) noexcept
{
    if (values == nullptr || count == 0 || !Enter(mProducerInside))
        return 0;
    const std::size_t n = mQueue->Push(values, count);
    mProducerInside.store(false, std::memory_order_release);
    return n;
}

std::size_t FeedbackStreamBuffer::Pop(float* out, std::size_t maxCount) noexcept
{
    if (out == nullptr || maxCount == 0 || !Enter(mConsumerInside))
        return 0;
    const std::size_t n = mQueue->Pop(out, maxCount);
    mConsumerInside.store(false, std::memory_order_release);
    return n;
}

std::size_t FeedbackStreamBuffer::GetReadyCount() const noexcept
{
    auto& self = const_cast<FeedbackStreamBuffer&>(*this);
    if (!Enter(self.mConsumerInside))
        return 0;
    const std::size_t n = mQueue->ReadyCount();
    self.mConsumerInside.store(false, std::memory_order_release);
    return n;
}

std::size_t FeedbackStreamBuffer::GetMaxValues() const noexcept
{
    auto& self = const_cast<FeedbackStreamBuffer&>(*this);
    if (!Enter(self.mConsumerInside))
        return 0;
    const std::size_t n = mQueue->Capacity() - 1;
    self.mConsumerInside.store(false, std::memory_order_release);
    return n;
}

void FeedbackStreamBuffer::SetSampleRate(float sampleRate)
{
    const float stored = mSampleRate.load(std::memory_order_relaxed);
    if (sampleRate == stored || std::isnan(sampleRate) || std::isnan(stored))
        return;
    // A negative or absurd rate would make a negative or unbounded capacity;
    // it gets the smallest queue instead.
    const float scaled = sampleRate * kSecondsHeld;
    // 48000 gives 9601 slots. A capacity of 1 holds no values, as one slot stays free; zero and
    // infinite rates end there too.
    const std::size_t capacity = scaled >= 1.0f && scaled < 1.0e8f
                                     ? static_cast<std::size_t>(static_cast<std::int64_t>(scaled)) + 1
                                     : 1;
    // Allocated before the busy flag is taken, so a failed allocation leaves the old queue in
    // service.
    auto fresh = std::make_unique<Queue>(capacity);

    while (mBusy.exchange(true, std::memory_order_seq_cst))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (mProducerInside.load(std::memory_order_seq_cst) || mConsumerInside.load(std::memory_order_seq_cst))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mSampleRate.store(sampleRate, std::memory_order_relaxed);
    // Values still waiting in the old queue are dropped, not carried over.
    std::unique_ptr<Queue> old = std::move(mQueue);
    mQueue = std::move(fresh);
    mGeneration.fetch_add(1, std::memory_order_relaxed);
    mBusy.store(false, std::memory_order_seq_cst);
    // Freed after the flag is released, to keep the swap short; no user can still reach the old
    // queue.
    old.reset();
}

} // namespace Velkaro::WrapperLib
