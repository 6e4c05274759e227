#include "wrapperlib/src/params/InstrumentParamDescArray.h"

#include <stdexcept>

namespace Velkaro::WrapperLib
{

InstrumentParamDescArray::InstrumentParamDescArray() = default;

InstrumentParamDescArray::~InstrumentParamDescArray()
{
    for (std::size_t i = mCount.load(); i > 0; --i)
        delete mInstruments[i - 1].exchange(nullptr);
}

void InstrumentParamDescArray::Resize(std::size_t count)
{
    if (count > kMaxInstruments)
        throw std::length_error("InstrumentParamDescArray: too many instruments");
    std::lock_guard<std::mutex> lock(mResizeMutex);
    for (std::size_t i = mCount.load(std::memory_order_relaxed); i < count; ++i)
    {
        mInstruments[i].store(new ParameterDescriptors(), std::memory_order_release);
        mCount.store(i + 1, std::memory_order_release);
    }
}

ParameterDescriptors& InstrumentParamDescArray::GetAt(std::size_t index)
{
    if (index >= GetCount())
        throw std::out_of_range("InstrumentParamDescArray::GetAt");
    return *mInstruments[index].load(std::memory_order_acquire);
}

const ParameterDescriptors& InstrumentParamDescArray::GetAt(std::size_t index) const
{
    return const_cast<InstrumentParamDescArray*>(this)->GetAt(index);
}

ParameterDescriptors* InstrumentParamDescArray::FindInstrument(std::size_t index) noexcept
{
    if (index == 0 || index >= GetCount())
        return nullptr;
    return mInstruments[index].load(std::memory_order_acquire);
}

} // namespace Velkaro::WrapperLib
