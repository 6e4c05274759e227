#pragma once

#include <atomic>
#include <cstdint>

namespace Velkaro::WrapperLib
{

// Which host blocks heard only part of a state. Blocks keep running while a
// state is applied, so note-offs and queued parameter changes are never held
// back; only their sound is withheld until the state is whole. A block that
// starts while a state is applied, or across one, may have taken only part
// of its values, and the engine's output runs its latency behind what it
// takes: the frames it rendered from part of a state are still due after.
// The message thread raises the count of restores; the audio thread only
// reads it, and alone keeps the frames due. No lock, no allocation.
class PartStateBlocks
{
public:
    // The states applied, odd while one is (raised at its start and end).
    std::atomic<std::uint32_t>& Restores() noexcept { return mRestores; }

    // Audio thread, before the block renders: the count it starts under.
    std::uint32_t BlockStarts() const noexcept { return mRestores.load(std::memory_order_acquire); }

    // Audio thread, once the block of `frames` has rendered: whether its
    // sound is withheld. `latency()` (the engine's, in frames) is asked only
    // of a block that took part of a state.
    template <class Latency>
    bool Withholds(std::uint32_t started, std::int32_t frames, Latency&& latency) noexcept
    {
        if ((started & 1u) != 0 || mRestores.load(std::memory_order_acquire) != started)
        {
            mFramesDue = static_cast<std::int32_t>(latency());
            return true;
        }
        if (mFramesDue <= 0)
            return false;
        mFramesDue -= frames;
        return true;
    }

private:
    std::atomic<std::uint32_t> mRestores{0};
    // Audio thread only.
    std::int32_t mFramesDue{0};
};

} // namespace Velkaro::WrapperLib
