#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class ComponentFactoryRegistry;

// The builder's small widgets: "smartcomponentover",
// "smartcomponentmousegroup", "dropcomponentmousegroup" and "cpumeter".
void RegisterBuilderUtilityComponentFactories(ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
