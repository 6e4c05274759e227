#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/info/ParamTextDisplay.h"

namespace Velkaro::Zam
{

// "zam_sample_name": the name of the sample a zone plays, from its sample
// path: the file name without its folder and extension, or "No sample"
// while the zone has none.
class ZamSampleName final : public JuceVelkaroLib::ParamTextDisplay
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamSampleName";
    static constexpr const char* kNoSample = "No sample";

    using ParamTextDisplay::ParamTextDisplay;
    ~ZamSampleName() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    // The shown name of a sample path.
    static std::string NameOfPath(const std::string& path);

    void OnParameterChanged(std::uint32_t paramId) override;
};

} // namespace Velkaro::Zam
