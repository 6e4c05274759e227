#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

// The elements of the sliders family, each an ordinary entry of the
// builder's table: the eight composed slider views, "knob", "fader", the
// double knob and fader, the hoverable knob and the OpenGL knob. The builder leaves a
// slider's children to the slider.
void RegisterSliderComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
