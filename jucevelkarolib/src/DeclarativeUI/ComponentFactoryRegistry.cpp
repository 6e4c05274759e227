#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"

#include "jucevelkarolib/src/DeclarativeUI/BuilderUtilityComponentFactories.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/dialogs/VelkaroDialog.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

ComponentFactoryRegistry::ComponentFactoryRegistry() : ElementFactoryRegistry<SmartComponent>("component") {}

ComponentFactoryRegistry& ComponentFactoryRegistry::Global()
{
    // Filled inside the initialisation, so no thread ever sees it half filled.
    static ComponentFactoryRegistry* const registry = [] {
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

void RegisterLibraryComponentFactories(ComponentFactoryRegistry& registry)
{
    RegisterCoreComponentFactories(registry);
    // Widget subsystems: one Register<Subsystem>ComponentFactories(registry)
    // line each, as they arrive.
    RegisterBuilderUtilityComponentFactories(registry);
    RegisterVelkaroDialogFactory(registry);
    RegisterMessagePopupFactory(registry);
    RegisterOkCancelDialogFactory(registry);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
