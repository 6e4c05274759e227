#include "jucevelkarolib/src/widgets/envelopes/EnvelopeEditorFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/envelopes/ADSREnvelope.h"
#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/envelopes/EnvelopeEditor.h"
#include "jucevelkarolib/src/widgets/envelopes/HoverableSlider.h"
#include "jucevelkarolib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/envelopes/NoteCurveEditor.h"
#include "jucevelkarolib/src/widgets/envelopes/ParamLabel.h"
#include "jucevelkarolib/src/widgets/envelopes/SampleLoader.h"
#include "jucevelkarolib/src/widgets/envelopes/Spinner.h"
#include "jucevelkarolib/src/widgets/envelopes/VelocityCurveEditor.h"
#include "jucevelkarolib/src/widgets/envelopes/VoiceModulator.h"
#include "jucevelkarolib/src/widgets/envelopes/WaveformDisplay.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterEnvelopeEditorComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("adsrenvelope", &ADSREnvelope::Create);
    registry.Add("notecurveeditor", &NoteCurveEditor::Create);
    registry.Add("envelopeeditor", &EnvelopeEditor::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("velocitycurveeditor", &VelocityCurveEditor::Create);
    registry.Add("voicemodulator", &VoiceModulator::Create);
    registry.Add("sampleloader", &SampleLoader::Create);
    registry.Add("waveformdisplay", &WaveformDisplay::Create);
    registry.Add("param-label", &ParamLabel::Create);
    registry.Add("spinner", &Spinner::Create);
    registry.Add("hoverable_knob", &HoverableSlider::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("multisegment", &BasicMultiPointEnvelopEditor::Create);
    registry.Add("loopablemultisegment", &LoopableMultipointEnvelopEditor::Create);
}

} // namespace Velkaro::JuceVelkaroLib
