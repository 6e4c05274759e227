#include "zam/src/controller/gui/ZamComponentFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "zam/src/controller/gui/ZamMultiSampleMemory.h"

namespace Velkaro::Zam
{

void RegisterZamComponentFactories(JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry& registry)
{
    constexpr const char* kMemoryElement = "zam_multi_sample_memory";
    if (registry.FindTopLevel(kMemoryElement) == nullptr)
        registry.AddTopLevel(kMemoryElement, &ZamMultiSampleMemory::Create);
}

} // namespace Velkaro::Zam
