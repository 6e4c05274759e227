#pragma once

// What converting a plug-in value into an engine value (and back) needs of
// a parameter's descriptor: its engine key and, for a list parameter, the
// processor value of each item. Built on the stack from a descriptor; reads
// the descriptor through a function so no item list is copied on the audio
// thread.

#include <cstdint>

namespace Velkaro::WrapperLib
{

struct EngineParamRef
{
    uint32_t engineKey = 0xFFFFFFFFu;
    bool isList = false;
    uint32_t itemCount = 0;
    // The processor value of item `index`; called only for index < itemCount.
    int32_t (*processorValueAt)(const void* context, uint32_t index) = nullptr;
    const void* context = nullptr;

    int32_t ProcessorValueAt(uint32_t index) const noexcept
    {
        return processorValueAt != nullptr ? processorValueAt(context, index) : static_cast<int32_t>(index);
    }
};

} // namespace Velkaro::WrapperLib
