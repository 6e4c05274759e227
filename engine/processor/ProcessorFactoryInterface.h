#pragma once

// The object the engine library's entry hands out: it names the library,
// tells the newest processor generation it makes, and makes processors. The
// plug-in reads the three texts straight from the object, so their offsets
// are binding like the rest of the boundary.

#include "basictools/Export.h"
#include "engine/processor/ProcessorInterface.h"

#include <cstddef>
#include <cstdint>

namespace Velkaro::Processor
{

inline constexpr std::size_t kFactoryTextSize = 256;

class TAVORIN_EXPORT IProcessorFactory
{
public:
    // Slot 0: the newest processor interface generation the factory creates.
    virtual uint32_t GetInterfaceVersion() = 0;
    // Slot 1: a new processor owned by the caller, or null. It is released
    // only through its virtual deleting destructor (delete through the
    // interface pointer), which hands the storage back to the allocator of
    // the library that made it.
    virtual IProcessor* CreateProcessor() = 0;
    // Slots 2 and 3; the caller destroys the factory through them.
    virtual ~IProcessorFactory() = default;

    // Zero-terminated texts; bytes after the terminator carry no meaning.
    char mVersionText[kFactoryTextSize] = {};     // offset 8
    char mVendorText[kFactoryTextSize] = {};      // offset 264
    char mProductNameText[kFactoryTextSize] = {}; // offset 520
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(IProcessorFactory, mVersionText) == 8);
static_assert(offsetof(IProcessorFactory, mVendorText) == 264);
static_assert(offsetof(IProcessorFactory, mProductNameText) == 520);
#pragma GCC diagnostic pop
static_assert(sizeof(IProcessorFactory) == 776);

// The engine library's entry, exported under the plain names below: every
// call returns a new factory owned by the caller, or null.
using ProcessorFactoryEntry = IProcessorFactory* (*)();
inline constexpr const char* kProcessorFactoryEntryName = "GetProcessorFactory";
inline constexpr const char* kPreProcessorFactoryEntryName = "GetPreProcessorFactory";

} // namespace Velkaro::Processor
