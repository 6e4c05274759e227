#pragma once

// The flags by which the audio thread, the slot-2 worker and controlling
// threads share one processor slot.
//
// busy: 0 free, 1 taken by the audio side for one block, 2 locked by a
// controlling thread. The audio side takes a free slot by compare-and-swap
// only while no controlling thread waits, and never waits itself; a
// controlling thread announces itself through `waiting` and retries with
// 1 ms sleeps (a block ends within milliseconds).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace Velkaro::WrapperLib
{

struct ProcessorSlotFlags
{
    static constexpr int32_t kFree = 0;
    static constexpr int32_t kAudio = 1;
    static constexpr int32_t kControl = 2;

    std::atomic<int32_t> mBusy{kFree};
    std::atomic<uint8_t> mWaiting{0};
    // Set when a processor was put into the slot, cleared by its binding.
    std::atomic<uint8_t> mNeedsBinding{0};
    // Engine readout lists of the slot: 0 free, 1 audio side, 2 message side.
    std::atomic<int32_t> mReadoutLock{kFree};
    // Moved on by every change of the slot's handler (one put in, the slot
    // emptied, the slots made anew), after the change: the audio side keeps
    // the handler it found until this moves.
    std::atomic<uint32_t> mHandlerChanges{0};

    bool TryTakeForAudio() noexcept
    {
        if (mWaiting.load(std::memory_order_acquire) != 0)
            return false;
        int32_t expected = kFree;
        return mBusy.compare_exchange_strong(expected, kAudio, std::memory_order_acq_rel);
    }

    void ReleaseFromAudio() noexcept { mBusy.store(kFree, std::memory_order_release); }

    void LockForControl() noexcept
    {
        mWaiting.store(1, std::memory_order_release);
        int32_t expected = kFree;
        while (!mBusy.compare_exchange_strong(expected, kControl, std::memory_order_acq_rel))
        {
            expected = kFree;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mWaiting.store(0, std::memory_order_release);
    }

    void UnlockFromControl() noexcept { mBusy.store(kFree, std::memory_order_release); }

    void NoteHandlerChange() noexcept { mHandlerChanges.fetch_add(1, std::memory_order_release); }
    uint32_t HandlerChanges() const noexcept { return mHandlerChanges.load(std::memory_order_acquire); }
};

} // namespace Velkaro::WrapperLib
