/*
 * Ties the element name "sclist" to SCList::Create, so that the registry passed in can build the
 * plain list.
 */
#include "jucevelkarolib/src/widgets/lists/ListFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/lists/SCList.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterListComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("sclist", &SCList::Create);
}

} // namespace Velkaro::JuceVelkaroLib
