/*
 * Ties each curve element name to the Create function that builds its component, so that a
 * registry passed in by the caller can look them up.
 */
#include "jucevelkarolib/src/widgets/curves/CurveEditorFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/curves/BasicCurveEditor.h"
#include "jucevelkarolib/src/widgets/curves/CurveEditor.h"
#include "jucevelkarolib/src/widgets/curves/CurveSmallView.h"
#include "jucevelkarolib/src/widgets/curves/EnvelopeMixer.h"
#include "jucevelkarolib/src/widgets/curves/GraduationComponent.h"
#include "jucevelkarolib/src/widgets/curves/ModulationCurve.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterCurveEditorComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("basiccurveeditor", &BasicCurveEditor::Create);
    registry.Add("curve-small-view", &CurveSmallView::Create);
    registry.Add("curve-editor", &CurveEditor::Create);
    // The one entry that passes a third argument, kChildrenNotWalked; the other components rely on
    // the default of Add, so keep the flag when reordering or copying these lines.
    registry.Add("modulation-curve", &ModulationCurve::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
    registry.Add("graduation", &GraduationComponent::Create);
    registry.Add("envelopemixer", &EnvelopeMixer::Create);
}

} // namespace Velkaro::JuceVelkaroLib
