#pragma once

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
} // namespace DeclarativeUI

// The tutorial widgets: "tuto_focus_component", "tuto-list",
// "tuto_text_display" and "tuto_zones_selection". The action "tuto_action" registers beside its class
// (RegisterTutorialActionFactory in TutorialAction.h).
void RegisterTutorialComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
