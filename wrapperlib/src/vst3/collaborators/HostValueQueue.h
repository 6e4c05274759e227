#pragma once

#include "basictools/ZeroedMemory.h"
#include "wrapperlib/src/params/VstParam.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

// Host values set from a thread that does not hold the message thread: each
// is published at once (getParamNormalized and the engine read it) and waits
// here, the latest per parameter, for the message thread, so the host's call
// never waits for the message lock. Any thread queues; the message thread
// drains and drops.
//
// The latest values are one record per id on zeroed pages: a host sets few
// parameters this way, so only the pages of ids it set are ever resident.
class HostValueQueue
{
public:
    // Room for ids 0 .. count - 1, nothing queued; the ids queued before are
    // forgotten.
    void Resize(std::size_t count);
    // Publishes value on param and keeps it as id's latest; id is queued
    // once however often it comes before the next drain. id must be below
    // the size given to Resize.
    void Queue(VstParam& param, std::uint32_t id, double value);
    bool HasPending() const { return mPending.load(std::memory_order_acquire); }
    // Any thread, the audio thread included (an atomic read): the mark of
    // the values queued so far, for DrainUpTo.
    std::uint64_t Stamp() const noexcept { return mStamps.load(std::memory_order_acquire); }
    // Message thread: applies, as Drain does, only the values queued up to
    // the mark `stamp` (those queued before a program change, which go
    // before its load); the later ones stay queued.
    template <typename Apply> void DrainUpTo(std::uint64_t stamp, Apply&& apply)
    {
        if (mDraining || !mPending.load(std::memory_order_acquire))
            return;
        mDraining = true;
        {
            const std::lock_guard<std::mutex> guard(mLock);
            std::swap(mIds, mDrain);
            mPending.store(false, std::memory_order_release);
        }
        std::size_t next = 0;
        std::size_t later = 0;
        try
        {
            for (next = 0; next < mDrain.size();)
            {
                const std::uint32_t id = mDrain[next++];
                Entry& entry = mEntries[id];
                if (Stamp(entry).load(std::memory_order_acquire) > stamp)
                {
                    mDrain[later++] = id;
                    continue;
                }
                Queued(entry).exchange(false, std::memory_order_acq_rel);
                const VstParam::QueuedApply applying(*Param(entry).load(std::memory_order_acquire));
                const double value = Value(entry).load(std::memory_order_acquire);
                apply(id, value);
                // A newer value queued while this one was taken comes
                // after the mark: it waits with the later ones.
                if (Stamp(entry).load(std::memory_order_acquire) > stamp &&
                    !Queued(entry).exchange(true, std::memory_order_acq_rel))
                    mDrain[later++] = id;
            }
        }
        catch (...)
        {
            std::copy(mDrain.begin() + static_cast<std::ptrdiff_t>(next), mDrain.end(),
                      mDrain.begin() + static_cast<std::ptrdiff_t>(later));
            mDrain.resize(later + (mDrain.size() - next));
            KeepUnapplied(0);
            mDraining = false;
            throw;
        }
        mDrain.resize(later);
        KeepUnapplied(0);
        mDraining = false;
    }
    // Message thread: hands apply(id, value) every queued id's latest value,
    // in the order the ids were first queued, until none is left (what is
    // queued meanwhile included). A drain reached from inside apply returns
    // at once: the outer one applies what arrives. What apply publishes on
    // the id's parameter never replaces a newer value queued while it runs
    // (VstParam::QueuedApply): that one is applied next. Until its value is
    // applied, what the message thread stores on a queued parameter is not
    // published over the host's value.
    // An apply that throws loses its own value; the ids not reached yet
    // wait for the next drain, and the exception goes on to the caller.
    template <typename Apply> void Drain(Apply&& apply)
    {
        if (mDraining)
            return;
        mDraining = true;
        std::size_t next = 0;
        try
        {
            while (mPending.load(std::memory_order_acquire))
            {
                {
                    const std::lock_guard<std::mutex> guard(mLock);
                    std::swap(mIds, mDrain);
                    mPending.store(false, std::memory_order_release);
                }
                for (next = 0; next < mDrain.size();)
                {
                    const std::uint32_t id = mDrain[next++];
                    Entry& entry = mEntries[id];
                    // Taken off with an exchange, as Queue puts it on: a
                    // value published before it is the one this apply
                    // covers, one published after it is queued again.
                    Queued(entry).exchange(false, std::memory_order_acq_rel);
                    const VstParam::QueuedApply applying(*Param(entry).load(std::memory_order_acquire));
                    const double value = Value(entry).load(std::memory_order_acquire);
                    apply(id, value);
                }
                mDrain.clear();
            }
        }
        catch (...)
        {
            KeepUnapplied(next);
            mDraining = false;
            throw;
        }
        mDraining = false;
    }
    // Message thread: forgets the queued values unapplied; their
    // parameters read what they hold again.
    void Drop();

private:
    // The drained ids from `from` on go back ahead of those queued since.
    void KeepUnapplied(std::size_t from);

    // Plain fields, read and written only through the atomic views below;
    // all zero bytes is the empty record.
    struct Entry
    {
        double mValue;
        // The parameter the value was published on.
        VstParam* mParam;
        // The mark of its latest value.
        std::uint64_t mStamp;
        bool mQueued;
    };
    static std::atomic_ref<double> Value(Entry& entry) noexcept { return std::atomic_ref(entry.mValue); }
    static std::atomic_ref<VstParam*> Param(Entry& entry) noexcept { return std::atomic_ref(entry.mParam); }
    static std::atomic_ref<std::uint64_t> Stamp(Entry& entry) noexcept
    {
        return std::atomic_ref(entry.mStamp);
    }
    static std::atomic_ref<bool> Queued(Entry& entry) noexcept { return std::atomic_ref(entry.mQueued); }

    std::atomic<std::uint64_t> mStamps{0};

    ZeroedArray<Entry> mEntries;
    std::mutex mLock;
    // Ids waiting, at most once each; both lists hold room for every id.
    std::vector<std::uint32_t> mIds;
    std::vector<std::uint32_t> mDrain;
    std::atomic<bool> mPending{false};
    // Message thread only.
    bool mDraining{false};
};

} // namespace Velkaro::WrapperLib
