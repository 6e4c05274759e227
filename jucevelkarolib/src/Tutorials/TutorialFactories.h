#pragma once

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
} // namespace DeclarativeUI

// The tutorial widgets: "tuto_focus_component", "tuto-list" and
// "tuto_text_display". The action "tuto_action" registers beside its class
// (RegisterTutorialActionFactory in TutorialAction.h).
void RegisterTutorialComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
