#include "wrapperlib/src/vst3/collaborators/ShownValueReports.h"

#include "wrapperlib/src/params/VstParam.h"

#include <algorithm>
#include <bit>

namespace Velkaro::WrapperLib
{

void ShownValueReports::Size()
{
    if (mWaiting != nullptr && mCount == mHostParams.size())
        return;
    mCount = mHostParams.size();
    const std::size_t words = (mCount + kIdsPerWord - 1) / kIdsPerWord;
    mWaiting = std::make_unique<std::atomic<Word>[]>(std::max<std::size_t>(words, 1));
    for (std::size_t word = 0; word < words; ++word)
        mWaiting[word].store(0, std::memory_order_relaxed);
    mAnyWaiting.store(false, std::memory_order_release);
}

void ShownValueReports::Note(std::uint32_t id) noexcept
{
    if (mWaiting == nullptr || id >= mCount || mHostParams[id] == nullptr)
        return;
    // The value is published before the bit, the bit before the flag: the
    // block that takes the bit reads the value or a later one, and a bit
    // set after a block took its word is seen by the next block.
    const Word bit = Word{1} << (id % kIdsPerWord);
    if ((mWaiting[id / kIdsPerWord].fetch_or(bit, std::memory_order_acq_rel) & bit) == 0)
        mAnyWaiting.store(true, std::memory_order_release);
}

void ShownValueReports::ReportTo(Steinberg::Vst::IParameterChanges* out) noexcept
{
    if (out == nullptr || mWaiting == nullptr || !mAnyWaiting.load(std::memory_order_acquire))
        return;
    // An exchange, not a store: a flag set after this block looked stays
    // for the next, and one it takes makes that noter's bit visible here.
    if (!mAnyWaiting.exchange(false, std::memory_order_acq_rel))
        return;
    const std::size_t words = (mCount + kIdsPerWord - 1) / kIdsPerWord;
    for (std::size_t word = 0; word < words; ++word)
    {
        if (mWaiting[word].load(std::memory_order_relaxed) == 0)
            continue;
        // Taken before the reads: a move after it is noted again.
        Word waiting = mWaiting[word].exchange(0, std::memory_order_acq_rel);
        while (waiting != 0)
        {
            const auto id = static_cast<std::uint32_t>(word * kIdsPerWord +
                                                       static_cast<std::size_t>(std::countr_zero(waiting)));
            waiting &= waiting - 1;
            const VstParam* param = mHostParams[id];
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
}

} // namespace Velkaro::WrapperLib
