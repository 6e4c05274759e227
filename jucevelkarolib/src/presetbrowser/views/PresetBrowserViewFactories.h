#pragma once

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// Enters the preset browser's view elements into a dispatch table, each
// built in the main editor only (a plain component stands in elsewhere).
void RegisterPresetBrowserComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
