/*
 * Keeps the engine processors in the order they were added and finds them by linear scan, so the
 * earliest record wins when several match. The two lookups that return a reference log a miss and
 * hand back the shared default record, while Contains and FindMain report a miss silently.
 */
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::WrapperLib
{

// The Find methods and Add hand out references or pointers into the vector, which hold while it
// stays within the reserved 16 records; growing past the capacity would move them.
ProcessorDescriptors::ProcessorDescriptors()
{
    // A handful of processors per product; their records never move.
    mDescriptors.reserve(16);
}

ProcessorDescriptors::~ProcessorDescriptors() = default;

const ProcessorDescriptor& ProcessorDescriptors::FindByName(std::string_view name) const
{
    for (const ProcessorDescriptor& descriptor : mDescriptors)
        if (descriptor.mName == name)
            return descriptor;
    GetLogger().Log("description", CLog::Error, "ProcessorDescriptors: processor not found: ", name);
    return mDefault;
}

const ProcessorDescriptor& ProcessorDescriptors::FindByFullName(std::string_view name) const
{
    // Searches the whole stored path: "zam" finds "./libzamProcessor.so", and so would "lib",
    // which many paths may contain.
    for (const ProcessorDescriptor& descriptor : mDescriptors)
        if (descriptor.mType.find(name) != std::string::npos)
            return descriptor;
    GetLogger().Log("description", CLog::Error,
                    "The processor fullname has not been found in any libpath xml tags for ", name);
    return mDefault;
}

bool ProcessorDescriptors::Contains(std::string_view name) const noexcept
{
    for (const ProcessorDescriptor& descriptor : mDescriptors)
        if (descriptor.mName == name)
            return true;
    return false;
}

const ProcessorDescriptor* ProcessorDescriptors::FindMain() const noexcept
{
    for (const ProcessorDescriptor& descriptor : mDescriptors)
        if (descriptor.mIsMain)
            return &descriptor;
    return nullptr;
}

const ProcessorDescriptor& ProcessorDescriptors::Add(const std::string& type, const std::string& name,
                                                     bool isMain)
{
    ProcessorDescriptor descriptor;
    descriptor.mType = type;
    descriptor.mName = name;
    // Taken before the append, so the first record gets 0.
    descriptor.mIndex = static_cast<int32_t>(mDescriptors.size());
    descriptor.mIsMain = isMain;
    mDescriptors.push_back(std::move(descriptor));
    return mDescriptors.back();
}

} // namespace Velkaro::WrapperLib
