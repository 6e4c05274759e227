#pragma once

// Opening an engine library and obtaining its factories.

#include "engine/processor/ProcessorFactoryInterface.h"

#include <string>

class DynamicLibrary;

namespace Velkaro::WrapperLib
{

// The factories one engine library hands out. The engine library creates
// them; whoever keeps the pair destroys them through their virtual
// destructor (the processor factory first).
struct ProcessorFactories
{
    Processor::IProcessorFactory* preProcessorFactory = nullptr;
    Processor::IProcessorFactory* processorFactory = nullptr;
};

// Opens `path` into `library` (closing what it held) and creates the
// factories; both are null on any failure, with a log line that says why.
// A library that gave its factories stays loaded for the rest of the process,
// whatever becomes of `library`: what the engine shares across its instances
// outlives the last instance's close.
ProcessorFactories LoadProcessorFactories(DynamicLibrary& library, const std::string& path);

// Destroys both factories of the pair and clears it.
void DestroyProcessorFactories(ProcessorFactories& factories) noexcept;

} // namespace Velkaro::WrapperLib
