#include "jucevelkarolib/src/Tutorials/TutorialFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/Tutorials/TutoFocusComponent.h"
#include "jucevelkarolib/src/Tutorials/TutoListComponent.h"
#include "jucevelkarolib/src/Tutorials/TutoTextDisplay.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterTutorialComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add(TutoFocusComponent::kElementName, &TutoFocusComponent::Create);
    registry.Add(TutoListComponent::kElementName, &TutoListComponent::Create);
    registry.Add(TutoTextDisplay::kElementName, &TutoTextDisplay::Create);
}

} // namespace Velkaro::JuceVelkaroLib
