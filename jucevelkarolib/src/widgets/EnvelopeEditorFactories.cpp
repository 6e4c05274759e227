#include "jucevelkarolib/src/widgets/EnvelopeEditorFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/ADSREnvelope.h"
#include "jucevelkarolib/src/widgets/EightPositionsKeyboard.h"
#include "jucevelkarolib/src/widgets/VelocityCurveEditor.h"
#include "jucevelkarolib/src/widgets/VoiceModulator.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterEnvelopeEditorComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("adsrenvelope", &ADSREnvelope::Create);
    registry.Add("eight-positions-keyboard", &EightPositionsKeyboard::Create);
    registry.Add("velocitycurveeditor", &VelocityCurveEditor::Create);
    registry.Add("voicemodulator", &VoiceModulator::Create);
}

} // namespace Velkaro::JuceVelkaroLib
