/*
 * Adds the envelope, filter screen, keyboard and sample display widgets to the caller's component
 * registry, each under its element name. Most entries are made directly, while the local preset
 * browser's come from a helper that receives the same registry. One velocity curve editor exists
 * in two forms, told apart by a prefix on the element name.
 */
#include "jucevelkarolib/src/widgets/EnvelopeEditorFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/widgets/ADSREnvelope.h"
#include "jucevelkarolib/src/widgets/BasicMultiPointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/EightPositionsKeyboard.h"
#include "jucevelkarolib/src/widgets/Histogram.h"
#include "jucevelkarolib/src/widgets/HoverableSlider.h"
#include "jucevelkarolib/src/widgets/LocalPresetComboboxBrowser.h"
#include "jucevelkarolib/src/widgets/LoopableMultipointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/MultiBandEQ.h"
#include "jucevelkarolib/src/widgets/ParamLabel.h"
#include "jucevelkarolib/src/widgets/SampleLoader.h"
#include "jucevelkarolib/src/widgets/Spinner.h"
#include "jucevelkarolib/src/widgets/StepSequencer.h"
#include "jucevelkarolib/src/widgets/TimeRuler.h"
#include "jucevelkarolib/src/widgets/VelocityCurveEditor.h"
#include "jucevelkarolib/src/widgets/VocalFilterComponentXY.h"
#include "jucevelkarolib/src/widgets/VoiceModulator.h"
#include "jucevelkarolib/src/widgets/WaveformDisplay.h"
#include "jucevelkarolib/src/widgets/XYParameterPin.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedVelocityCurveEditor.h"
#include "jucevelkarolib/src/widgets/filterScreen/CombFilterScreen.h"
#include "jucevelkarolib/src/widgets/filterScreen/MultiModeBiquadScreen.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterEnvelopeEditorComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("adsrenvelope", &ADSREnvelope::Create);
    registry.Add("eight-positions-keyboard", &EightPositionsKeyboard::Create);
    registry.Add("velocitycurveeditor", &VelocityCurveEditor::Create);
    registry.Add("voicemodulator", &VoiceModulator::Create);
    registry.Add("sampleloader", &SampleLoader::Create);
    registry.Add("waveformdisplay", &WaveformDisplay::Create);
    registry.Add("param-label", &ParamLabel::Create);
    registry.Add("spinner", &Spinner::Create);
    // The element says knob where the class says slider, so searching the code for the class name
    // will not find the markup that uses it.
    registry.Add("hoverable_knob", &HoverableSlider::Create);
    registry.Add("timeruler", &TimeRuler::Create);
    registry.Add("histogram", &Histogram::Create);
    // Both multi-segment editors are separate classes with separate names; the loopable one is
    // chosen by its element name, not by an attribute read here.
    registry.Add("multisegment", &BasicMultiPointEnvelopEditor::Create);
    registry.Add("loopablemultisegment", &LoopableMultipointEnvelopEditor::Create);
    registry.Add("multibandeq", &MultiBandEQ::Create);
    registry.Add("vocalfilter", &VocalFilterComponentXY::Create);
    registry.Add("xyparameterpin", &XYParameterPin::Create);
    registry.Add("step-sequencer", &StepSequencer::Create);
    // The helper adds its own entries, so their element names do not appear in this list. Look
    // there before taking a new name for a preset browser element.
    RegisterLocalPresetBrowserComponentFactories(registry);
    registry.Add("filterscreen_comb", &CombFilterScreen::Create);
    registry.Add("filterscreen_multimode", &MultiModeBiquadScreen::Create);
    // The prefix keeps this entry apart from the plain "velocitycurveeditor" above, which creates
    // the current class. It is wrapped in a std::string because two character pointers cannot be
    // joined with a plus sign.
    registry.Add(std::string(DeclarativeUI::UIBuilder::kLegacyElementPrefix) + "velocitycurveeditor",
                 &DeprecatedVelocityCurveEditor::Create);
}

} // namespace Velkaro::JuceVelkaroLib
