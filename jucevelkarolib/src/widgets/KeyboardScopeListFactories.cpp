/*
 * Registers a mixed group of widgets, from glow and highlight effects to oscilloscopes, a piano
 * roll and cable sockets, in the registry passed in. Each entry ties an element name to a create
 * function, and nothing is constructed until such a function is called. All entries use the
 * default registration options. One older equaliser is kept under a prefixed name beside its
 * successor.
 */
#include "jucevelkarolib/src/widgets/KeyboardScopeListFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/widgets/BlurableComponent.h"
#include "jucevelkarolib/src/widgets/ConfirmationButton.h"
#include "jucevelkarolib/src/widgets/CopyIcon.h"
#include "jucevelkarolib/src/widgets/FeedbackTracer.h"
#include "jucevelkarolib/src/widgets/FileDropTarget.h"
#include "jucevelkarolib/src/widgets/Glower.h"
#include "jucevelkarolib/src/widgets/HighlightContainer.h"
#include "jucevelkarolib/src/widgets/HighlightMenu.h"
#include "jucevelkarolib/src/widgets/HighlightOverlay.h"
#include "jucevelkarolib/src/widgets/KeyboardSelector.h"
#include "jucevelkarolib/src/widgets/LiveClock.h"
#include "jucevelkarolib/src/widgets/ModulableButton.h"
#include "jucevelkarolib/src/widgets/MsegPresetBrowser.h"
#include "jucevelkarolib/src/widgets/OpenGLSlider.h"
#include "jucevelkarolib/src/widgets/Oscilloscope.h"
#include "jucevelkarolib/src/widgets/PartialSelector.h"
#include "jucevelkarolib/src/widgets/PianoRoll.h"
#include "jucevelkarolib/src/widgets/Shadower.h"
#include "jucevelkarolib/src/widgets/StackableCableInput.h"
#include "jucevelkarolib/src/widgets/StackableCableOutput.h"
#include "jucevelkarolib/src/widgets/SyncedTimeRuler.h"
#include "jucevelkarolib/src/widgets/VuMeterPeakDisplay.h"
#include "jucevelkarolib/src/widgets/deprecated/BrowsableVelocityEditor.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedParamEQ.h"

namespace Velkaro::JuceVelkaroLib
{

// Separators differ between entries: "blurable-component" has a hyphen, "highlight_overlay" an
// underscore and "highlightmenu" neither. Copy a name exactly when using it elsewhere.
void RegisterKeyboardScopeListComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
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
    // The element name is shorter than the class name, so look for "modbutton" in the markup when
    // changing ModulableButton.
    registry.Add("modbutton", &ModulableButton::Create);
    registry.Add("opengl_knob", &OpenGLSlider::Create);
    // The OpenGL and plain oscilloscopes are two classes with two element names, so the markup
    // decides which is built. The OpenGL one has no include under its own name; its declaration
    // arrives through another header, which matters when the include list is trimmed.
    registry.Add("opengl_oscilloscope", &OpenGLOscilloscope::Create);
    registry.Add("oscilloscope", &Oscilloscope::Create);
    registry.Add("partialselector", &PartialSelector::Create);
    registry.Add("pianoroll", &PianoRoll::Create);
    registry.Add("msegpresetbrowser", &MsegPresetBrowser::Create);
    registry.Add("browsablevelocityeditor", &BrowsableVelocityEditor::Create);
    // Plain "param-eq" is registered with the curve editor widgets and creates ParamEQ. The prefix
    // gives the deprecated class a name of its own, so both can be in one registry.
    registry.Add(std::string(DeclarativeUI::UIBuilder::kLegacyElementPrefix) + "param-eq",
                 &DeprecatedParamEQ::Create);
    registry.Add("shadower", &Shadower::Create);
    registry.Add("stackable_cableinput", &StackableCableInput::Create);
    registry.Add("stackable_cableoutput", &StackableCableOutput::Create);
    registry.Add("syncedtimeruler", &SyncedTimeRuler::Create);
    registry.Add("vumeterpeak", &VuMeterPeakDisplay::Create);
}

} // namespace Velkaro::JuceVelkaroLib
