#pragma once

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// The sample browser's elements: "samplebrowser", "samplebanklist" and
// "samplelist".
void RegisterSampleBrowserComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
