#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

// The elements of the keyboard family: the soft keyboard, the picture
// keyboard, the eight-positions keyboard, the keyboard selector, the
// key range selector and the piano roll.
void RegisterKeyboardComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
