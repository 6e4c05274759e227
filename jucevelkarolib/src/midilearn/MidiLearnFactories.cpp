/*
 * Ties three element names to the static Create functions that build them, so that the registry
 * can construct the MIDI-learn components by name.
 */
#include "jucevelkarolib/src/midilearn/MidiLearnFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/midilearn/MidiAssignmentResultList.h"
#include "jucevelkarolib/src/midilearn/VelkaroToolbarMidiConfig.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterMidiComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // Outside the main editor the selector stands as a plain component.
    registry.Add(VelkaroToolbarMidiConfig::kElement, &VelkaroToolbarMidiConfig::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kPlaceholderOutsideMainEditor);
    // These two pass no placeholder argument, so Add's default applies to them.
    registry.Add(MidiAssignmentResultList::kElement, &MidiAssignmentResultList::Create);
    registry.Add(MidiAssignmentResultListHeader::kElement, &MidiAssignmentResultListHeader::Create);
}

} // namespace Velkaro::JuceVelkaroLib
