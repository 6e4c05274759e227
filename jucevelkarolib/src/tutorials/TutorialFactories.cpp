/*
 * Ties the element names of the tutorial widgets to their Create functions, so that a registry can
 * build them by name.
 */
#include "jucevelkarolib/src/tutorials/TutorialFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/tutorials/TutoFocusComponent.h"
#include "jucevelkarolib/src/tutorials/TutoListComponent.h"
#include "jucevelkarolib/src/tutorials/TutoTextDisplay.h"
#include "jucevelkarolib/src/tutorials/TutoZoneSelection.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterTutorialComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // Registered without kChildrenNotWalked, unlike the three below, so the registry's default
    // handling of children applies to it. A widget that reads its child elements itself needs the
    // flag, or they would be treated as components to build.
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
