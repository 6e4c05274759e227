#include "zam/src/controller/gui/ZamComponentFactories.h"

#include <map>

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"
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
    if (registry.FindTopLevel(ZamElementNames::kMultiSampleMemory) == nullptr)
        registry.AddTopLevel(ZamElementNames::kMultiSampleMemory, &ZamMultiSampleMemory::Create);
    if (registry.FindIncludeOptions(kPerformFile) == Registry::kIncludeReadEverywhere)
        registry.AddIncludeOptions(kPerformFile, Registry::kSkippedOutsideMainEditor);
}

ZamComponentFactory FindZamComponentFactory(const std::string& elementName)
{
    namespace N = ZamElementNames;
    static const std::map<std::string, ZamComponentFactory> factories = {
        {N::kVuMeter, &ZamVuMeter::Create},
        {N::kRounder, &ZamRounder::Create},
        {N::kSampleName, &ZamSampleName::Create},
        {N::kZoneLed, &ZamZoneLed::Create},
        {N::kSampleMarkers, &ZamSampleMarkers::Create},
        {N::kKeyboardSelector, &ZamKeyboardSelector::Create},
        {N::kVelocityViewer, &ZamVelocityViewer::Create},
        {N::kKeyboardZonesContainer, &ZamKeyboardZonesContainer::Create},
        {N::kKeyboardZonesBackground, &ZamKeyboardZonesBackground::Create},
        {N::kEnvelope, &ZamEnvelope::Create},
        {N::kSampleMemoryGauge, &ZamSampleMemoryGauge::Create},
        {N::kMatrixAmount, &ZamMatrixAmount::Create},
    };
    const auto found = factories.find(elementName);
    return found != factories.end() ? found->second : nullptr;
}

} // namespace Velkaro::Zam
