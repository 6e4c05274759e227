#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

// Installs the builder's tooltip hooks: the "text_tooltip" bubble, the
// "messagemanager" with its parameter and text tooltip managers, and the
// registration of components that carry a "tooltip" text. Shaped as a
// component-family registrar so the composition root lists it with them;
// the registry itself is not touched.
void RegisterTooltipBuilderHooks(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
