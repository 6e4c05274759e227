/*
 * Binds the seven overlay element tags to the static Create functions of their widget classes in
 * the registry it is given, and keeps no state of its own.
 */
#include "jucevelkarolib/src/widgets/overlays/OverlayFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/overlays/BlurableComponent.h"
#include "jucevelkarolib/src/widgets/overlays/FileDropTarget.h"
#include "jucevelkarolib/src/widgets/overlays/Glower.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightContainer.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightMenu.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightOverlay.h"
#include "jucevelkarolib/src/widgets/overlays/Shadower.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterOverlayComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The tags must match the spelling used in the layout: "highlight_overlay" has an underscore,
    // while "highlightcontainer" and "highlightmenu" have none.
    registry.Add("blurable-component", &BlurableComponent::Create);
    registry.Add("filedroptarget", &FileDropTarget::Create);
    registry.Add("glower", &Glower::Create);
    registry.Add("highlight_overlay", &HighlightOverlay::Create);
    registry.Add("highlightcontainer", &HighlightContainer::Create);
    registry.Add("highlightmenu", &HighlightMenu::Create);
    registry.Add("shadower", &Shadower::Create);
}

} // namespace Velkaro::JuceVelkaroLib
