/*
 * Binds five element names to the static Create functions that build them, so that a registry
 * filled here can turn those names into cable widgets. The manager is added with an explicit kNone
 * flag; the four jack kinds take whatever default Add declares.
 */
#include "jucevelkarolib/src/widgets/cables/CableFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/cables/CableInput.h"
#include "jucevelkarolib/src/widgets/cables/CableManager.h"
#include "jucevelkarolib/src/widgets/cables/CableOutput.h"
#include "jucevelkarolib/src/widgets/cables/StackableCableInput.h"
#include "jucevelkarolib/src/widgets/cables/StackableCableOutput.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterCableComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("cablemanager", &CableManager::Create, DeclarativeUI::ComponentFactoryRegistry::kNone);
    registry.Add("cableinput", &CableInput::Create);
    registry.Add("cableoutput", &CableOutput::Create);
    registry.Add("stackable_cableinput", &StackableCableInput::Create);
    registry.Add("stackable_cableoutput", &StackableCableOutput::Create);
}

} // namespace Velkaro::JuceVelkaroLib
