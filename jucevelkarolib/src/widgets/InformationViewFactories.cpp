/*
 * Makes the parameter text display available to the markup by adding its create function to the
 * registry as "paramtext".
 */
#include "jucevelkarolib/src/widgets/InformationViewFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/ParamTextDisplay.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterInformationViewComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("paramtext", &ParamTextDisplay::Create);
}

} // namespace Velkaro::JuceVelkaroLib
