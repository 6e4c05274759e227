/*
 * Registers the sample widgets, along with a dynamic list and two window resizer buttons, under
 * their element names. One of them goes in through a separate call for top-level elements.
 */
#include "jucevelkarolib/src/widgets/SampleWidgetFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/DynaList.h"
#include "jucevelkarolib/src/widgets/MultiSampleMemory.h"
#include "jucevelkarolib/src/widgets/SampleMarker.h"
#include "jucevelkarolib/src/widgets/SampleViewer.h"
#include "jucevelkarolib/src/widgets/SampleWaveformViewer.h"
#include "jucevelkarolib/src/widgets/WindowResizerButton.h"
#include "jucevelkarolib/src/widgets/WindowResizerButtonControlled.h"
#include "jucevelkarolib/src/widgets/ZoomRuler.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterSampleWidgetComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The only entry added as top-level; using plain Add here would register it as an ordinary
    // element.
    registry.AddTopLevel("multi_sample_memory", &MultiSampleMemory::Create);
    registry.Add("samplemarker", &SampleMarker::Create);
    registry.Add("samplewaveformviewer", &SampleWaveformViewer::Create);
    registry.Add("sampleviewer", &SampleViewer::Create);
    registry.Add("zoomruler", &ZoomRuler::Create);
    registry.Add("dynalist", &DynaList::Create);
    registry.Add("windowresizerbutton", &WindowResizerButton::Create);
    // A separate class from the plain resizer button above, chosen by the longer element name.
    registry.Add("windowresizerbuttoncontrolled", &WindowResizerButtonControlled::Create);
}

} // namespace Velkaro::JuceVelkaroLib
