/*
 * Fills the component registry with the curve, screen, pedal and matrix widgets, pairing each
 * element name with the function that creates its component. Only function addresses are handed
 * over, so running this builds no widget. The registry is the caller's and is changed in place.
 */
#include "jucevelkarolib/src/widgets/CurveEditorFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/BasicCurveEditor.h"
#include "jucevelkarolib/src/widgets/CurveEditor.h"
#include "jucevelkarolib/src/widgets/CurveSmallView.h"
#include "jucevelkarolib/src/widgets/DistortionScreen.h"
#include "jucevelkarolib/src/widgets/EffectPedals.h"
#include "jucevelkarolib/src/widgets/EnvelopeEditor.h"
#include "jucevelkarolib/src/widgets/EnvelopeMixer.h"
#include "jucevelkarolib/src/widgets/GraduationComponent.h"
#include "jucevelkarolib/src/widgets/Joystick.h"
#include "jucevelkarolib/src/widgets/MatrixHighlight.h"
#include "jucevelkarolib/src/widgets/MatrixLine.h"
#include "jucevelkarolib/src/widgets/ModulationCurve.h"
#include "jucevelkarolib/src/widgets/ModuleManager.h"
#include "jucevelkarolib/src/widgets/NoteCurveEditor.h"
#include "jucevelkarolib/src/widgets/ParamEQ.h"
#include "jucevelkarolib/src/widgets/RangeSelector.h"
#include "jucevelkarolib/src/widgets/ReverbScreen.h"
#include "jucevelkarolib/src/widgets/StompCable.h"
#include "jucevelkarolib/src/widgets/Stomps.h"

namespace Velkaro::JuceVelkaroLib
{

// The names are the element spellings used in the markup and follow no single pattern:
// "curve-editor" has a hyphen while "basiccurveeditor" has none. A name therefore cannot be
// derived from its class, and changing one here affects the markup that uses it.
void RegisterCurveEditorComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("basiccurveeditor", &BasicCurveEditor::Create);
    registry.Add("curve-small-view", &CurveSmallView::Create);
    registry.Add("curve-editor", &CurveEditor::Create);
    registry.Add("notecurveeditor", &NoteCurveEditor::Create);
    registry.Add("modulation-curve", &ModulationCurve::Create);
    registry.Add("rangeselector", &RangeSelector::Create);
    registry.Add("joystick", &Joystick::Create);
    registry.Add("distortion-screen", &DistortionScreen::Create);
    registry.Add("reverb-screen", &ReverbScreen::Create);
    registry.Add("graduation", &GraduationComponent::Create);
    registry.Add("param-eq", &ParamEQ::Create);
    registry.Add("modulemanager", &ModuleManager::Create);
    registry.Add("envelopemixer", &EnvelopeMixer::Create);
    registry.Add("matrixhighlight", &MatrixHighlight::Create);
    registry.Add("matrixline", &MatrixLine::Create);
    registry.Add("effect-pedals", &EffectPedals::Create);
    registry.Add("stomps", &Stomps::Create);
    registry.Add("stomp-cable", &StompCable::Create);
    // The one entry here that passes a flag, marking its children as not walked; the entries above
    // leave that argument at its default. Keep the flag when moving or copying this line.
    registry.Add("envelopeeditor", &EnvelopeEditor::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
}

} // namespace Velkaro::JuceVelkaroLib
