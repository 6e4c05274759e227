#pragma once

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ActionFactoryRegistry;
}

// The dispatch and wiring actions: relays, gates and converters of signals,
// layouts, value splitting, copying, linking and exclusion, voice groups and
// mouse forwarding, each under its GUI XML element name.
void RegisterDispatchActionFactories(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
