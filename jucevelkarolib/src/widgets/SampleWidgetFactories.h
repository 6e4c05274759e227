#pragma once

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// The sample widgets' elements: the top-level "multi_sample_memory",
// "samplewaveformviewer", "sampleviewer" and "zoomruler".
void RegisterSampleWidgetComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
