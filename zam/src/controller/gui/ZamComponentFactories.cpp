#include "zam/src/controller/gui/ZamComponentFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "zam/src/controller/gui/ZamElementNames.h"
#include "zam/src/controller/gui/ZamEnvelope.h"
#include "zam/src/controller/gui/ZamKeyboardSelector.h"
#include "zam/src/controller/gui/ZamKeyboardZonesBackground.h"
#include "zam/src/controller/gui/ZamKeyboardZonesContainer.h"
#include "zam/src/controller/gui/ZamMatrixAmount.h"
#include "zam/src/controller/gui/ZamMultiSampleMemory.h"
#include "zam/src/controller/gui/ZamRounder.h"
#include "zam/src/controller/gui/ZamSampleMarkers.h"
#include "zam/src/controller/gui/ZamSampleMemoryGauge.h"
#include "zam/src/controller/gui/ZamSampleName.h"
#include "zam/src/controller/gui/ZamVelocityViewer.h"
#include "zam/src/controller/gui/ZamVuMeter.h"
#include "zam/src/controller/gui/ZamZoneLed.h"

namespace Velkaro::Zam
{

namespace
{

// The playlists panel and its project widgets serve the main editor only:
// the project widgets would otherwise register a second time with the one
// project store the instance has, taking it from the main editor's.
constexpr const char* kPerformFile = "gui_xml/Tavorin_perform.xml";

} // namespace

void RegisterZamComponentFactories(JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry& registry)
{
    using Registry = JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry;
    namespace N = ZamElementNames;
    // The widgets' own names are none of the library's, which the registry
    // already holds: a clash would be refused with an error line.
    registry.Add(N::kVuMeter, &ZamVuMeter::Create);
    registry.Add(N::kRounder, &ZamRounder::Create);
    registry.Add(N::kSampleName, &ZamSampleName::Create);
    registry.Add(N::kZoneLed, &ZamZoneLed::Create);
    registry.Add(N::kSampleMarkers, &ZamSampleMarkers::Create);
    registry.Add(N::kKeyboardSelector, &ZamKeyboardSelector::Create);
    registry.Add(N::kVelocityViewer, &ZamVelocityViewer::Create);
    registry.Add(N::kKeyboardZonesContainer, &ZamKeyboardZonesContainer::Create);
    registry.Add(N::kKeyboardZonesBackground, &ZamKeyboardZonesBackground::Create);
    registry.Add(N::kEnvelope, &ZamEnvelope::Create);
    registry.Add(N::kSampleMemoryGauge, &ZamSampleMemoryGauge::Create);
    registry.Add(N::kMatrixAmount, &ZamMatrixAmount::Create);
    // Kept with the top-level objects either way, where the sample viewers
    // look memories up.
    registry.AddTopLevel(N::kMultiSampleMemory, &ZamMultiSampleMemory::Create);
    registry.AddSharedComponent(N::kMultiSampleMemory, &ZamMultiSampleMemory::Create);
    registry.AddIncludeOptions(kPerformFile, Registry::kSkippedOutsideMainEditor);
    registry.AddLegacyInstrument(kLegacyInstrumentName);
}

} // namespace Velkaro::Zam
