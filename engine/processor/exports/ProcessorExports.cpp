// The engine library's entry point. Besides it, the library exports only the
// dsp_ C functions and the type information of the processor interfaces.
#include "basictools/Export.h"
#include "engine/processor/ProcessorFactoryInterface.h"
#include "engine/processor/ZamProcessorFactory.h"

#include <typeinfo>

using namespace Velkaro::Processor;

extern "C" TAVORIN_EXPORT IProcessorFactory* GetProcessorFactory()
{
    // A new factory per call: no global state, the caller owns the object.
    return new ZamProcessorFactory();
}

namespace
{

// The plug-in casts processors between interface generations. Keeping the
// type information of every interface class referenced here puts it into the
// dynamic symbol table whatever the processor type in the library happens to
// reference, so the casts always have the engine's side to compare with.
[[gnu::used]] const std::type_info* const kInterfaceTypes[] = {
    &typeid(IProcessorFactory), &typeid(IProcessorHandler), &typeid(IProcessor),    &typeid(IProcessor_V2),
    &typeid(IProcessor_V3),     &typeid(IProcessor_V4),     &typeid(IProcessor_V5),
};

} // namespace
