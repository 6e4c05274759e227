#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

// The elements of the core controls: buttons, parameter-bound buttons,
// combo boxes and text boxes.
void RegisterCoreControlComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
