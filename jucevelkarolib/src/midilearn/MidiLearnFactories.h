#pragma once

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// The MIDI-learn elements: "toolbar_midiconfig", "midiassignmentresultlist"
// and "midiassignmentresultlistheader".
void RegisterMidiComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
