/*
 * Ties three element names to the Create functions of their widgets in the registry passed in. The
 * functions are static, so plain pointers to them are enough and no widget exists until one is
 * called.
 */
#include "jucevelkarolib/src/widgets/bareditors/BarEditorFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/bareditors/CorvaneWaveDrawer.h"
#include "jucevelkarolib/src/widgets/bareditors/Histogram.h"
#include "jucevelkarolib/src/widgets/bareditors/StepSequencer.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterBarEditorComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("histogram", &Histogram::Create);
    registry.Add("step-sequencer", &StepSequencer::Create);
    registry.Add("corvane-wavedrawer", &CorvaneWaveDrawer::Create);
}

} // namespace Velkaro::JuceVelkaroLib
