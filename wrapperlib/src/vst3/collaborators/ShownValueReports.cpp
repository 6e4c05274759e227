#include "wrapperlib/src/vst3/collaborators/ShownValueReports.h"

#include "wrapperlib/src/params/VstParam.h"

#include <algorithm>

namespace Velkaro::WrapperLib
{

void ShownValueReports::Size()
{
    if (mWaiting != nullptr && mCount == mHostParams.size())
        return;
    mCount = mHostParams.size();
    // A fixed-size queue indexes its nodes in 16 bits.
    mWaiting = std::make_unique<Queue>(std::min<std::size_t>(mCount + 1, kMostWaiting));
    mQueued = std::make_unique<std::atomic<bool>[]>(mCount);
    for (std::size_t id = 0; id < mCount; ++id)
        mQueued[id].store(false, std::memory_order_relaxed);
}

void ShownValueReports::Note(std::uint32_t id) noexcept
{
    if (mWaiting == nullptr || id >= mCount || mHostParams[id] == nullptr)
        return;
    // The value is published before the mark: the block that takes the id
    // reads it or a later one.
    if (!mQueued[id].exchange(true, std::memory_order_acq_rel))
        if (!mWaiting->bounded_push(id))
            mQueued[id].store(false, std::memory_order_release);
}

void ShownValueReports::ReportTo(Steinberg::Vst::IParameterChanges* out) noexcept
{
    if (out == nullptr || mWaiting == nullptr)
        return;
    std::uint32_t id = 0;
    while (mWaiting->pop(id))
    {
        // Cleared before the read: a move after it is noted again.
        mQueued[id].exchange(false, std::memory_order_acq_rel);
        const VstParam* param = id < mHostParams.size() ? mHostParams[id] : nullptr;
        if (param == nullptr)
            continue;
        Steinberg::int32 queueIndex = 0;
        Steinberg::Vst::IParamValueQueue* queue = out->addParameterData(id, queueIndex);
        if (queue == nullptr)
            continue;
        Steinberg::int32 pointIndex = 0;
        queue->addPoint(0, param->GetPublishedNormalized(), pointIndex);
    }
}

} // namespace Velkaro::WrapperLib
