#include "jucevelkarolib/src/MidiLearn/MidiLearnFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/MidiLearn/MidiAssignmentResultList.h"
#include "jucevelkarolib/src/MidiLearn/VelkaroToolbarMidiConfig.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterMidiComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add(VelkaroToolbarMidiConfig::kElement, &VelkaroToolbarMidiConfig::Create);
    registry.Add(MidiAssignmentResultList::kElement, &MidiAssignmentResultList::Create);
    registry.Add(MidiAssignmentResultListHeader::kElement, &MidiAssignmentResultListHeader::Create);
}

} // namespace Velkaro::JuceVelkaroLib
