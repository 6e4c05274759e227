#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::Zam
{

// The product's own GUI elements: the top-level "zam_multi_sample_memory".
// Adds nothing a second time, so it may run for every builder.
void RegisterZamComponentFactories(JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::Zam
