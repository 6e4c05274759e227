/*
 * Registers the MIDI-learn elements, pairing each class's kElement name with its static Create
 * function, which the registry keeps for building components later.
 */
#include "jucevelkarolib/src/MidiLearn/MidiLearnFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/MidiLearn/MidiAssignmentResultList.h"
#include "jucevelkarolib/src/MidiLearn/VelkaroToolbarMidiConfig.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterMidiComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // Outside the main editor the selector stands as a plain component.
    registry.Add(VelkaroToolbarMidiConfig::kElement, &VelkaroToolbarMidiConfig::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kPlaceholderOutsideMainEditor);
    // The list and its header are separate elements, and neither passes the placeholder option the
    // selector has.
    registry.Add(MidiAssignmentResultList::kElement, &MidiAssignmentResultList::Create);
    registry.Add(MidiAssignmentResultListHeader::kElement, &MidiAssignmentResultListHeader::Create);
}

} // namespace Velkaro::JuceVelkaroLib
