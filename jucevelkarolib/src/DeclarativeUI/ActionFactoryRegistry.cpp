#include "jucevelkarolib/src/DeclarativeUI/ActionFactoryRegistry.h"

#include "jucevelkarolib/src/actions/TabbedGroup.h"

#include "jucevelkarolib/src/DeclarativeUI/ISmartComponentListener.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

ActionFactoryRegistry::ActionFactoryRegistry() : ElementFactoryRegistry<ISmartComponentListener>("action") {}

ActionFactoryRegistry& ActionFactoryRegistry::Global()
{
    static ActionFactoryRegistry* const registry = [] {
        auto* table = new ActionFactoryRegistry();
        RegisterLibraryActionFactories(*table);
        return table;
    }();
    return *registry;
}

bool ActionFactoryRegistry::IsReservedName(const std::string& elementName)
{
    return elementName == "connect" || elementName == "multi_connect" || elementName == "actions";
}

void RegisterLibraryActionFactories(ActionFactoryRegistry& registry)
{
    // Action subsystems: one Register<Subsystem>ActionFactories(registry)
    // line each, as they arrive.
    RegisterTabbedGroupActionFactories(registry);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
