// Host values waiting for the message thread.
#include "wrapperlib/src/vst3/collaborators/HostValueQueue.h"

namespace Velkaro::WrapperLib
{

void HostValueQueue::Resize(std::size_t count)
{
    const std::lock_guard<std::mutex> guard(mLock);
    mEntries = ZeroedArray<Entry>(count);
    mIds.clear();
    mIds.reserve(count);
    mDrain.clear();
    mDrain.reserve(count);
    mPending.store(false, std::memory_order_release);
}

void HostValueQueue::Queue(VstParam& param, std::uint32_t id, double value)
{
    Entry& entry = mEntries[id];
    Param(entry).store(&param, std::memory_order_release);
    Value(entry).store(value, std::memory_order_release);
    Stamp(entry).store(mStamps.fetch_add(1, std::memory_order_acq_rel) + 1, std::memory_order_release);
    param.PublishQueuedHostValue(value);
    if (Queued(entry).exchange(true, std::memory_order_acq_rel))
        return;
    const std::lock_guard<std::mutex> guard(mLock);
    mIds.push_back(id);
    mPending.store(true, std::memory_order_release);
}

void HostValueQueue::Drop()
{
    const std::lock_guard<std::mutex> guard(mLock);
    for (const std::uint32_t id : mIds)
    {
        Queued(mEntries[id]).exchange(false, std::memory_order_acq_rel);
        if (VstParam* param = Param(mEntries[id]).load(std::memory_order_acquire))
            param->ForgetQueuedHostValues();
    }
    mIds.clear();
    mPending.store(false, std::memory_order_release);
}

void HostValueQueue::KeepUnapplied(std::size_t from)
{
    const std::lock_guard<std::mutex> guard(mLock);
    // Each id is on one list at most, so both fit the room kept for them.
    if (from < mDrain.size())
        mIds.insert(mIds.begin(), mDrain.begin() + static_cast<std::ptrdiff_t>(from), mDrain.end());
    mDrain.clear();
    mPending.store(!mIds.empty(), std::memory_order_release);
}

} // namespace Velkaro::WrapperLib
