#include "jucevelkarolib/src/widgets/keyboard/KeyboardFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/widgets/buttons/ConfirmationButton.h"
#include "jucevelkarolib/src/widgets/buttons/CopyIcon.h"
#include "jucevelkarolib/src/widgets/buttons/ModulableButton.h"
#include "jucevelkarolib/src/widgets/buttons/PartialSelector.h"
#include "jucevelkarolib/src/widgets/cables/StackableCableInput.h"
#include "jucevelkarolib/src/widgets/cables/StackableCableOutput.h"
#include "jucevelkarolib/src/widgets/deprecated/BrowsableVelocityEditor.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedParamEQ.h"
#include "jucevelkarolib/src/widgets/envelopes/MsegPresetBrowser.h"
#include "jucevelkarolib/src/widgets/info/LiveClock.h"
#include "jucevelkarolib/src/widgets/keyboard/EightPositionsKeyboard.h"
#include "jucevelkarolib/src/widgets/keyboard/Keyboard.h"
#include "jucevelkarolib/src/widgets/keyboard/KeyboardSelector.h"
#include "jucevelkarolib/src/widgets/keyboard/PianoRoll.h"
#include "jucevelkarolib/src/widgets/keyboard/SoftKeyboard.h"
#include "jucevelkarolib/src/widgets/overlays/BlurableComponent.h"
#include "jucevelkarolib/src/widgets/overlays/FileDropTarget.h"
#include "jucevelkarolib/src/widgets/overlays/Glower.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightContainer.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightMenu.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightOverlay.h"
#include "jucevelkarolib/src/widgets/overlays/Shadower.h"
#include "jucevelkarolib/src/widgets/scopes/FeedbackTracer.h"
#include "jucevelkarolib/src/widgets/scopes/Oscilloscope.h"
#include "jucevelkarolib/src/widgets/scopes/SyncedTimeRuler.h"
#include "jucevelkarolib/src/widgets/signals/VuMeterPeakDisplay.h"
#include "jucevelkarolib/src/widgets/sliders/OpenGLSlider.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterKeyboardScopeListComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("soft-keyboard", &SoftKeyboard::Create);
    registry.Add("keyboard", &Keyboard::Create);
    registry.Add("eight-positions-keyboard", &EightPositionsKeyboard::Create);
    registry.Add("blurable-component", &BlurableComponent::Create);
    registry.Add("confirmationbutton", &ConfirmationButton::Create);
    registry.Add("copyicon", &CopyIcon::Create);
    registry.Add("feedbacktracer", &FeedbackTracer::Create);
    registry.Add("filedroptarget", &FileDropTarget::Create);
    registry.Add("glower", &Glower::Create);
    registry.Add("highlight_overlay", &HighlightOverlay::Create);
    registry.Add("highlightcontainer", &HighlightContainer::Create);
    registry.Add("highlightmenu", &HighlightMenu::Create);
    registry.Add("keyboardselector", &KeyboardSelector::Create);
    registry.Add("liveclock", &LiveClock::Create);
    registry.Add("modbutton", &ModulableButton::Create);
    registry.Add("opengl_knob", &OpenGLSlider::Create);
    registry.Add("opengl_oscilloscope", &OpenGLOscilloscope::Create);
    registry.Add("oscilloscope", &Oscilloscope::Create);
    registry.Add("partialselector", &PartialSelector::Create);
    registry.Add("pianoroll", &PianoRoll::Create);
    registry.Add("msegpresetbrowser", &MsegPresetBrowser::Create);
    registry.Add("browsablevelocityeditor", &BrowsableVelocityEditor::Create);
    registry.Add(std::string(DeclarativeUI::UIBuilder::kLegacyElementPrefix) + "param-eq",
                 &DeprecatedParamEQ::Create);
    registry.Add("shadower", &Shadower::Create);
    registry.Add("stackable_cableinput", &StackableCableInput::Create);
    registry.Add("stackable_cableoutput", &StackableCableOutput::Create);
    registry.Add("syncedtimeruler", &SyncedTimeRuler::Create);
    registry.Add("vumeterpeak", &VuMeterPeakDisplay::Create);
}

} // namespace Velkaro::JuceVelkaroLib
