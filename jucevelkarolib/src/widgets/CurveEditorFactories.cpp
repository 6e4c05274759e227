#include "jucevelkarolib/src/widgets/CurveEditorFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/BasicCurveEditor.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterCurveEditorComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("basiccurveeditor", &BasicCurveEditor::Create);
}

} // namespace Velkaro::JuceVelkaroLib
