#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

// The tooltip family's elements, "text_tooltip" (the bubble) and
// "messagemanager" (with its parameter and text tooltip managers), are built
// by the builder through its tooltip hooks, which this installs with the
// registration of components that carry a "tooltip" text. Shaped as a
// component-family registrar so the composition root lists it with them;
// the registry itself is not touched.
void RegisterTooltipComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
