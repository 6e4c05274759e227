#include "zam/src/controller/gui/ZamSampleMarkers.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{

ZamSampleMarkers::~ZamSampleMarkers() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamSampleMarkers::Create(const Node* node, const std::string& name,
                         JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for sample markers " + name, {kSource});
    const ZamZoneBinding binding(*node, name, shared,
                                 {{"Simpler_Slot1_TrimStart", "Sample Start"},
                                  {"Simpler_Slot1_TrimStop", "Sample End"},
                                  {"Simpler_Slot1_LoopStart", "Loop Start"},
                                  {"Simpler_Slot1_LoopStop", "Loop End"},
                                  {"Loop", "Loop Active"},
                                  {"PlayheadPosition", "Feedback"}});
    const auto parameters = JuceVelkaroLib::DeclarativeUI::ParametersAttributes::ReadParameterAttributes(
        binding.GetNode(), name, shared);
    if (parameters.paramIds.empty())
        ThrowCException("Missing parameters for component '" + name + "' ", {kSource});
    auto markers = std::make_unique<ZamSampleMarkers>(name, shared.mGenerator, parameters.paramIds,
                                                      parameters.paramNames);
    markers->SetSpecificAttributes(&binding.GetNode(), shared);
    return markers;
}

} // namespace Velkaro::Zam
