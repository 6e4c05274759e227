#include "jucevelkarolib/src/DeclarativeUI/ActionFactoryRegistry.h"

#include "jucevelkarolib/src/DeclarativeUI/ISmartComponentListener.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

ActionFactoryRegistry::ActionFactoryRegistry() : ElementFactoryRegistry<ISmartComponentListener>("action") {}

ActionFactoryRegistry& ActionFactoryRegistry::Global()
{
    static ActionFactoryRegistry* const registry = []
    {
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

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
