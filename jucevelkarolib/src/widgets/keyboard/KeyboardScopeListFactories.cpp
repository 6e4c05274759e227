/*
 * Registers a second, mixed group of widgets, among them overlays, scopes, selectors and two
 * deprecated editors, each as an element name paired with a static Create function. It holds no
 * state of its own: the registry passed in receives the pairs, and a widget is built only when its
 * Create function is called later.
 */
#include "jucevelkarolib/src/widgets/keyboard/KeyboardScopeListFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/widgets/deprecated/BrowsableVelocityEditor.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedParamEQ.h"
#include "jucevelkarolib/src/widgets/keyboard/BlurableComponent.h"
#include "jucevelkarolib/src/widgets/keyboard/ConfirmationButton.h"
#include "jucevelkarolib/src/widgets/keyboard/CopyIcon.h"
#include "jucevelkarolib/src/widgets/keyboard/FeedbackTracer.h"
#include "jucevelkarolib/src/widgets/keyboard/FileDropTarget.h"
#include "jucevelkarolib/src/widgets/keyboard/Glower.h"
#include "jucevelkarolib/src/widgets/keyboard/HighlightContainer.h"
#include "jucevelkarolib/src/widgets/keyboard/HighlightMenu.h"
#include "jucevelkarolib/src/widgets/keyboard/HighlightOverlay.h"
#include "jucevelkarolib/src/widgets/keyboard/KeyboardSelector.h"
#include "jucevelkarolib/src/widgets/keyboard/LiveClock.h"
#include "jucevelkarolib/src/widgets/keyboard/ModulableButton.h"
#include "jucevelkarolib/src/widgets/keyboard/MsegPresetBrowser.h"
#include "jucevelkarolib/src/widgets/keyboard/OpenGLSlider.h"
#include "jucevelkarolib/src/widgets/keyboard/Oscilloscope.h"
#include "jucevelkarolib/src/widgets/keyboard/PartialSelector.h"
#include "jucevelkarolib/src/widgets/keyboard/PianoRoll.h"
#include "jucevelkarolib/src/widgets/keyboard/Shadower.h"
#include "jucevelkarolib/src/widgets/keyboard/StackableCableInput.h"
#include "jucevelkarolib/src/widgets/keyboard/StackableCableOutput.h"
#include "jucevelkarolib/src/widgets/keyboard/SyncedTimeRuler.h"
#include "jucevelkarolib/src/widgets/keyboard/VuMeterPeakDisplay.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterKeyboardScopeListComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The names follow no single spelling rule: some use hyphens, some underscores and some
    // neither, and modbutton stands for ModulableButton. They cannot be derived from the class
    // names, so copy them exactly when writing or searching for an element.
    registry.Add("blurable-component", &BlurableComponent::Create);
    registry.Add("confirmationbutton", &ConfirmationButton::Create);
    registry.Add("copyicon", &CopyIcon::Create);
    registry.Add("feedbacktracer", &FeedbackTracer::Create);
    registry.Add("filedroptarget", &FileDropTarget::Create);
    registry.Add("glower", &Glower::Create);
    registry.Add("highlight_overlay", &HighlightOverlay::Create);
    registry.Add("highlightcontainer", &HighlightContainer::Create);
    registry.Add("highlightmenu", &HighlightMenu::Create);
    // KeyboardSelector and PianoRoll are also added by RegisterKeyboardComponentFactories under
    // the same names, so a rename has to be made in both places.
    registry.Add("keyboardselector", &KeyboardSelector::Create);
    registry.Add("liveclock", &LiveClock::Create);
    registry.Add("modbutton", &ModulableButton::Create);
    registry.Add("opengl_knob", &OpenGLSlider::Create);
    // A separate class from the plain Oscilloscope registered next, so the two element names are
    // not interchangeable.
    registry.Add("opengl_oscilloscope", &OpenGLOscilloscope::Create);
    registry.Add("oscilloscope", &Oscilloscope::Create);
    registry.Add("partialselector", &PartialSelector::Create);
    registry.Add("pianoroll", &PianoRoll::Create);
    registry.Add("msegpresetbrowser", &MsegPresetBrowser::Create);
    registry.Add("browsablevelocityeditor", &BrowsableVelocityEditor::Create);
    // The name is put together at run time from the builder's legacy prefix, so it follows a
    // change of that constant. The std::string around the prefix makes the + a string
    // concatenation.
    registry.Add(std::string(DeclarativeUI::UIBuilder::kLegacyElementPrefix) + "param-eq",
                 &DeprecatedParamEQ::Create);
    registry.Add("shadower", &Shadower::Create);
    registry.Add("stackable_cableinput", &StackableCableInput::Create);
    registry.Add("stackable_cableoutput", &StackableCableOutput::Create);
    registry.Add("syncedtimeruler", &SyncedTimeRuler::Create);
    registry.Add("vumeterpeak", &VuMeterPeakDisplay::Create);
}

} // namespace Velkaro::JuceVelkaroLib
