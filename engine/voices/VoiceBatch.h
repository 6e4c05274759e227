#pragma once

#include <cstdint>

namespace Velkaro::dsp
{

// Members one batch holds at most: a zone's voices, or (a batch the synth
// shares between its zones) those of eight zones.
inline constexpr uint32_t kVoiceBatchCapacity = 32;
inline constexpr uint32_t kZonesVoiceBatchCapacity = 8 * kVoiceBatchCapacity;

// Lets an owner that runs one stage per sounding voice in a row (the zone)
// have their signal work done together, several voices to a vector. An
// attached stage's Process does the block's own work as usual and leaves the
// rest to the batch (Defer); Flush runs every waiting block and detaches
// every stage. Between Attach and Flush the owner calls nothing on an
// attached stage but Process, reads none of its outputs and leaves the
// buffers of its blocks alone: a block runs at Flush, or when its stage
// defers its next block. Audio thread only; a batch holds fixed arrays and
// allocates nothing.
//
// Member keeps `Batch* mBatch` and `bool mDeferred`, befriends the batch and
// provides
//     static void KeepDeferred(Waiting&, uint32_t slot, Member&, const Block&...) noexcept;
//     static void RunDeferred(Waiting&, Member* const* members, const uint32_t* frames,
//                             uint32_t count) noexcept;
// Waiting holds what the waiting blocks need beside their stage and frame count.
template <class Member, class Waiting, uint32_t Capacity = kVoiceBatchCapacity> class VoiceBatch
{
public:
    static constexpr uint32_t kCapacity = Capacity;

    VoiceBatch() noexcept = default;
    ~VoiceBatch() { Flush(); }
    VoiceBatch(const VoiceBatch&) = delete;
    VoiceBatch& operator=(const VoiceBatch&) = delete;

    // Beyond kCapacity stages, or for a stage attached elsewhere, the stage
    // does all of its work inside its own Process.
    void Attach(Member& member) noexcept
    {
        if (member.mBatch != nullptr || mAttachedCount == kCapacity)
            return;
        member.mBatch = this;
        mAttached[mAttachedCount++] = &member;
    }

    void Flush() noexcept
    {
        RunDeferred();
        for (uint32_t i = 0; i < mAttachedCount; ++i)
            mAttached[i]->mBatch = nullptr;
        mAttachedCount = 0;
    }

private:
    friend Member;

    // False when the block cannot wait (the caller runs it at once).
    template <typename... Block> bool Defer(Member& member, uint32_t frames, const Block&... block) noexcept
    {
        // A second block of the same stage needs the first one's memory: the
        // waiting blocks run first.
        if (member.mDeferred)
            RunDeferred();
        if (mDeferredCount == kCapacity)
            return false;
        Member::KeepDeferred(mWaiting, mDeferredCount, member, block...);
        mDeferred[mDeferredCount] = &member;
        mFrames[mDeferredCount] = frames;
        ++mDeferredCount;
        member.mDeferred = true;
        return true;
    }

    void RunDeferred() noexcept
    {
        Member::RunDeferred(mWaiting, mDeferred, mFrames, mDeferredCount);
        for (uint32_t i = 0; i < mDeferredCount; ++i)
            mDeferred[i]->mDeferred = false;
        mDeferredCount = 0;
    }

    Member* mAttached[kCapacity] = {};
    uint32_t mAttachedCount = 0;
    Member* mDeferred[kCapacity] = {};
    uint32_t mFrames[kCapacity] = {};
    uint32_t mDeferredCount = 0;
    Waiting mWaiting;
};

} // namespace Velkaro::dsp
