#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

// The elements of the signal views: level meters with their clip light.
void RegisterSignalViewComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
