#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

// The elements of the debug family: the log view ("logger_output").
void RegisterDebugComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
