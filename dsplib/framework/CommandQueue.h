#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "dsplib/framework/Command.h"

namespace Velkaro::engine
{

// A fixed ring of command slots between one producer thread and one
// consumer thread, without locks and without allocation: Capacity commands
// of at most SlotSize bytes (one slot always stays free, so a full ring is
// told apart from an empty one).
//
// A command is move-constructed into its slot, then the write index is
// published (release); the consumer executes it in place and destroys it,
// then publishes the read index (release), so the producer reuses a slot
// only after the consumer is done with it.
template <std::size_t SlotSize, std::size_t Capacity> class CommandQueue
{
public:
    static constexpr std::size_t kSlotSize = SlotSize;
    static constexpr std::size_t kCapacity = Capacity;
    static constexpr std::size_t kSlotCount = Capacity + 1;

    CommandQueue() = default;
    ~CommandQueue() { Clear(); }

    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Producer thread. Moves command into the ring when there is room and
    // returns true; when the ring is full returns false and leaves command
    // untouched, so the caller may try again with it.
    template <typename C> bool Push(C&& command)
    {
        using Stored = std::decay_t<C>;
        static_assert(std::is_base_of_v<CommandBase, Stored>, "queued items are commands");
        static_assert(sizeof(Stored) <= SlotSize, "a command must fit its slot");
        static_assert(alignof(Stored) <= alignof(std::max_align_t), "slots are max_align_t aligned");

        const std::size_t write = mWrite.load(std::memory_order_relaxed);
        const std::size_t next = (write + 1) % kSlotCount;
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        mSlots[write].mCommand = ::new (static_cast<void*>(mSlots[write].mBytes)) Stored(std::move(command));
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    // Consumer thread: executes and destroys every waiting command, oldest
    // first; the number run. Execute must not throw on the audio thread; on
    // a worker thread the caller catches (see RunOne).
    std::size_t ExecuteAll()
    {
        std::size_t count = 0;
        while (RunOne())
            ++count;
        return count;
    }

    // Consumer thread: executes and destroys the oldest command; false when
    // none waits. The slot is released even when Execute throws.
    bool RunOne()
    {
        const std::size_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return false;
        struct Release
        {
            CommandQueue& queue;
            std::size_t read;
            ~Release()
            {
                queue.At(read)->~CommandBase();
                queue.mRead.store((read + 1) % kSlotCount, std::memory_order_release);
            }
        } release{*this, read};
        At(read)->Execute();
        return true;
    }

    // Consumer side, or when neither thread runs any more: destroys every
    // waiting command without executing it.
    void Clear() noexcept
    {
        std::size_t read = mRead.load(std::memory_order_relaxed);
        const std::size_t write = mWrite.load(std::memory_order_acquire);
        while (read != write)
        {
            At(read)->~CommandBase();
            read = (read + 1) % kSlotCount;
        }
        mRead.store(read, std::memory_order_release);
    }

    // Commands waiting; exact only on the consumer's or the producer's thread.
    std::size_t Size() const noexcept
    {
        const std::size_t read = mRead.load(std::memory_order_acquire);
        const std::size_t write = mWrite.load(std::memory_order_acquire);
        return (write + kSlotCount - read) % kSlotCount;
    }

    bool IsEmpty() const noexcept { return Size() == 0; }

private:
    struct Slot
    {
        alignas(std::max_align_t) unsigned char mBytes[SlotSize];
        CommandBase* mCommand = nullptr; // the object built in mBytes
    };

    CommandBase* At(std::size_t index) noexcept { return mSlots[index].mCommand; }

    // Each index on its own cache line: producer and consumer write one each.
    alignas(64) std::atomic<std::size_t> mWrite{0};
    alignas(64) std::atomic<std::size_t> mRead{0};
    alignas(64) Slot mSlots[kSlotCount];
};

} // namespace Velkaro::engine
