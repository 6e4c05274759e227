/*
 * Connects six element names with the static Create functions of the envelope widgets, so that the
 * registry can build a widget from its name.
 */
#include "jucevelkarolib/src/widgets/envelopes/EnvelopeEditorFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/envelopes/ADSREnvelope.h"
#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/envelopes/EnvelopeEditor.h"
#include "jucevelkarolib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/envelopes/NoteCurveEditor.h"
#include "jucevelkarolib/src/widgets/envelopes/VelocityCurveEditor.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterEnvelopeEditorComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("adsrenvelope", &ADSREnvelope::Create);
    registry.Add("notecurveeditor", &NoteCurveEditor::Create);
    // This editor draws its handles in Paint and its Create reads the attributes of its own
    // element alone. It is the one entry here registered with kChildrenNotWalked.
    registry.Add("envelopeeditor", &EnvelopeEditor::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("velocitycurveeditor", &VelocityCurveEditor::Create);
    registry.Add("multisegment", &BasicMultiPointEnvelopEditor::Create);
    registry.Add("loopablemultisegment", &LoopableMultipointEnvelopEditor::Create);
}

} // namespace Velkaro::JuceVelkaroLib
