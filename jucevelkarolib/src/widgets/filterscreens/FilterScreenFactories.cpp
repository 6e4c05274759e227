/*
 * Ties each filter screen's element name to the static function that creates it, so a registry can
 * build the screens by name.
 */
#include "jucevelkarolib/src/widgets/filterscreens/FilterScreenFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/filterscreens/CombFilterScreen.h"
#include "jucevelkarolib/src/widgets/filterscreens/MultiModeBiquadScreen.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterFilterScreenComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The same name that Create passes on for its error text.
    registry.Add("filterscreen_comb", &CombFilterScreen::Create);
    registry.Add("filterscreen_multimode", &MultiModeBiquadScreen::Create);
}

} // namespace Velkaro::JuceVelkaroLib
