#include "jucevelkarolib/src/MidiLearn/MidiLearnFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/MidiLearn/VelkaroToolbarMidiConfig.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterMidiComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add(VelkaroToolbarMidiConfig::kElement, &VelkaroToolbarMidiConfig::Create);
}

} // namespace Velkaro::JuceVelkaroLib
