// The tabbed-group elements. Kept apart from the groups because the sliding
// group blurs keyboard-family pages, which puts it above the plain groups.

#include "jucevelkarolib/src/actions/layout/TabbedGroupFactories.h"

#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroup.h"
#include "jucevelkarolib/src/actions/layout/SlidingTabbedGroupControlled.h"
#include "jucevelkarolib/src/actions/layout/TabbedGroup.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterTabbedGroupActionFactories(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("tabbed_group", &TabbedGroup::Create);
    registry.Add("resizable_tabbed_group", &ResizableTabbedGroup::Create);
    registry.Add("sliding_tabbed_group", &SlidingTabbedGroupControlled::Create);
    for (const char* name : {"tabbed_group", "resizable_tabbed_group", "sliding_tabbed_group"})
        registry.AddCompletion(name, &BuildTabbedGroupActions);
}

} // namespace Velkaro::JuceVelkaroLib
