#pragma once

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// The sample widgets' elements: the top-level "multi_sample_memory",
// "samplemarker", "samplewaveformviewer", "sampleviewer", "zoomruler",
// "dynalist", "sampleloader" and the window resizer buttons.
void RegisterSampleWidgetComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
