/*
 * Connects element names to the Create functions that build the sample widgets, all in one call on
 * the registry it is given.
 */
#include "jucevelkarolib/src/widgets/samples/SampleWidgetFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/samples/DynaList.h"
#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"
#include "jucevelkarolib/src/widgets/samples/SampleLoader.h"
#include "jucevelkarolib/src/widgets/samples/SampleMarker.h"
#include "jucevelkarolib/src/widgets/samples/SampleViewer.h"
#include "jucevelkarolib/src/widgets/samples/SampleWaveformViewer.h"
#include "jucevelkarolib/src/widgets/samples/ZoomRuler.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterSampleWidgetComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The memory is added as a top-level element, the widgets as ordinary ones. A sampleviewer
    // element refers to a memory by index rather than containing it, so the memory needs an entry
    // of its own.
    registry.AddTopLevel("multi_sample_memory", &MultiSampleMemory::Create);
    registry.Add("samplemarker", &SampleMarker::Create);
    registry.Add("samplewaveformviewer", &SampleWaveformViewer::Create);
    registry.Add("sampleviewer", &SampleViewer::Create);
    registry.Add("zoomruler", &ZoomRuler::Create);
    registry.Add("dynalist", &DynaList::Create);
    registry.Add("sampleloader", &SampleLoader::Create);
}

} // namespace Velkaro::JuceVelkaroLib
