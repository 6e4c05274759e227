#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"

#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

ComponentFactoryRegistry::ComponentFactoryRegistry() : ElementFactoryRegistry<SmartComponent>("component") {}

ComponentFactoryRegistry& ComponentFactoryRegistry::Global()
{
    // Filled inside the initialisation, so no thread ever sees it half filled.
    static ComponentFactoryRegistry* const registry = []
    {
        auto* table = new ComponentFactoryRegistry();
        RegisterLibraryComponentFactories(*table);
        return table;
    }();
    return *registry;
}

void RegisterCoreComponentFactories(ComponentFactoryRegistry& registry)
{
    for (const char* name : {"smartcomponent", "label", "tuto_title"})
        registry.Add(name, &SmartComponent::Create);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
