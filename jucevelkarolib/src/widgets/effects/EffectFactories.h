#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

// The elements of the effects family: the distortion and reverb screens,
// the parametric and multi-band equalisers, the effect pedals, the stomps
// with their cable and the module manager.
void RegisterEffectComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
