/*
 * Makes the four tutorial components known to the registry, each under its own kElementName and
 * with its static Create function, so the names are defined in one place, the component classes.
 */
#include "jucevelkarolib/src/Tutorials/TutorialFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/Tutorials/TutoFocusComponent.h"
#include "jucevelkarolib/src/Tutorials/TutoListComponent.h"
#include "jucevelkarolib/src/Tutorials/TutoTextDisplay.h"
#include "jucevelkarolib/src/Tutorials/TutoZoneSelection.h"

namespace Velkaro::JuceVelkaroLib
{

// The focus frame is the only one added without kChildrenNotWalked, so it gets the default
// treatment of its child elements.
void RegisterTutorialComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add(TutoFocusComponent::kElementName, &TutoFocusComponent::Create);
    // The list's and the display's children are their text styles, and the
    // zone overlay has none to build.
    registry.Add(TutoListComponent::kElementName, &TutoListComponent::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add(TutoTextDisplay::kElementName, &TutoTextDisplay::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add(TutoZoneSelection::kElementName, &TutoZoneSelection::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
}

} // namespace Velkaro::JuceVelkaroLib
