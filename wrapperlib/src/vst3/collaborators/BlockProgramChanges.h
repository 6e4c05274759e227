#pragma once

#include "wrapperlib/src/velkaroprocessor/MissedHostValues.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace Steinberg::Vst
{
class IParameterChanges;
struct ProcessData;
} // namespace Steinberg::Vst

namespace Velkaro::WrapperLib
{

class HostProgramChanges;

// What a host block's parameter changes carry for the host's program
// changes: the program change that plays, and the host values that must be
// set again over the program once it has loaded. Audio thread; no lock, no
// allocation.
class BlockProgramChanges
{
public:
    // The program change of a block's parameter changes: of several, the
    // one at the latest frame, which is the one that plays.
    struct Change
    {
        std::uint32_t mTag = 0;
        float mValue = -1.0f;
        std::int32_t mFrame = 0;
        // Told the controller before the block (HoldForNextBlock): the
        // mark of the host values queued before it.
        bool mHeld = false;
        std::uint64_t mStamp = 0;
        explicit operator bool() const noexcept { return mValue >= 0.0f; }
    };

    explicit BlockProgramChanges(HostProgramChanges& programs) : mPrograms(programs) {}

    BlockProgramChanges(const BlockProgramChanges&) = delete;
    BlockProgramChanges& operator=(const BlockProgramChanges&) = delete;

    // The thread that calls this renders this instance's real-time blocks:
    // a program change it sends the controller cannot wait for the message
    // thread. Kept per instance: a host thread that renders another
    // instance, or rendered this one before and now restores its controls,
    // is not taken for this one's audio thread until it renders it.
    void NoteRealTimeThread() noexcept;
    bool IsRealTimeThread() const noexcept;

    // Audio thread: the program change the block plays. One the host told
    // the controller before the block plays from its first frame, unless
    // the block carries its own; one that brings the program told is that
    // change, and what the host set after telling it comes after it.
    Change TakeForBlock(Steinberg::Vst::IParameterChanges* changes) noexcept;
    // Real time: the host values of a block from frame `from` on are kept
    // for the program change `request` asked for, to be set again after its
    // load.
    void KeepHostValuesAfterProgramChange(Steinberg::Vst::IParameterChanges* changes, std::int32_t from,
                                          std::uint64_t request) noexcept;
    // Real time: a block that comes while a program change waits for its
    // load keeps its host values for it.
    void KeepHostValuesWhileAProgramWaits(const Steinberg::Vst::ProcessData& data,
                                          const Change& change) noexcept;
    // Audio thread: a program change the host told the controller on this
    // instance's audio thread, to a program the blocks hand the engine
    // themselves (HostProgramChanges::PreparedFor): the next block plays it
    // from its first frame, as a change it carried there, unless it carries
    // one of its own. `stamp` marks the host values queued before it.
    void HoldForNextBlock(std::uint32_t tag, float value, std::uint64_t stamp) noexcept;
    // Audio thread: a block's program change that its block cannot hand
    // the engine, held for the next block as HoldForNextBlock does, with
    // the host values of the block from frame `from` on: they came after
    // the change, so the next block sets them again over the program
    // (CarriedHostValues), and the load that follows keeps them. Those
    // carried with the change held before stay, ahead of them.
    void HoldWithHostValuesFrom(const Change& change, std::uint64_t stamp,
                                Steinberg::Vst::IParameterChanges* changes, std::int32_t from) noexcept;
    // Message thread: the host's controller side chose a program the blocks
    // hand the engine themselves (HostProgramChanges::PreparedFor) while
    // the instance renders in real time: the next block plays it from its
    // first frame, as a change it carried there, while the controller loads
    // it without the engine. `stamp` marks the host values queued before
    // it.
    void TellFromController(std::uint32_t tag, float value, std::uint64_t stamp) noexcept;
    // Message thread: the told change no block has taken (the host stops
    // rendering), taken back for the message thread's own load; none when
    // a block has taken it.
    Change TakeToldBack() noexcept;
    // Whether the blocks render in real time: the last block did, and the
    // host has not deactivated the instance since.
    // Written only when the mode changes: the line the message thread reads
    // stays unwritten block after block.
    void NoteBlockMode(bool realTime) noexcept
    {
        if (mRendersRealTime.load(std::memory_order_relaxed) != realTime)
            mRendersRealTime.store(realTime, std::memory_order_release);
    }
    bool RendersRealTime() const noexcept { return mRendersRealTime.load(std::memory_order_acquire); }
    // Audio thread: the host values carried with the held change the block
    // plays (each its latest, at frame 0); empty when it carries none.
    Steinberg::Vst::IParameterChanges& CarriedHostValues() noexcept { return mCarried; }
    bool HasCarriedHostValues() const noexcept { return !mCarried.IsEmpty(); }
    // Audio thread: a block that plays no held change (its own replaces
    // it, or a state dropped it) leaves the carried values behind: the
    // engine took them in their own block.
    void ForgetCarriedHostValues() noexcept { mCarried.Clear(); }

private:
    static Change Find(const HostProgramChanges& programs,
                       Steinberg::Vst::IParameterChanges* changes) noexcept;
    // Audio thread: the held change, taken, else the one the controller
    // side told (none when none is held, or when a state has dropped the
    // program changes since it was held).
    Change TakeHeld() noexcept;

    // A token of the thread that last rendered a real-time block (the
    // address of a thread-local of its own), 0 before any.
    std::atomic<std::uintptr_t> mRealTimeThread{0};

    HostProgramChanges& mPrograms;
    // The change the controller side told, as tag << 32 | the value's bits
    // (kNoTold: none), with its stamp and the drop count it was told at.
    static constexpr std::uint64_t kNoTold = ~std::uint64_t{0};
    std::atomic<std::uint64_t> mTold{kNoTold};
    std::atomic<std::uint64_t> mToldStamp{0};
    std::atomic<std::uint64_t> mToldDrops{0};
    std::atomic<bool> mRendersRealTime{false};
    // Audio thread only.
    Change mHeldChange;
    std::uint64_t mHeldDrops = 0;
    MissedHostValues mCarried;
};

} // namespace Velkaro::WrapperLib
