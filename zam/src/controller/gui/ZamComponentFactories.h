#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::Zam
{

// The product's own GUI elements (ZamElementNames): its widgets, the
// top-level "zam_multi_sample_memory" (also accepted among the shared
// components) and the options of its included files. Adds nothing a second
// time, so it may run for every builder.
void RegisterZamComponentFactories(JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::Zam
