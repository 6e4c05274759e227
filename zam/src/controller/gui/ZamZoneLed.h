#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/info/ParamTextDisplay.h"

namespace Velkaro::Zam
{

// "zam_zone_led": a zone tile's loaded mark, its image shown only while the
// zone has a sample (its sample path names a file).
class ZamZoneLed final : public JuceVelkaroLib::ParamTextDisplay
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamZoneLed";

    using ParamTextDisplay::ParamTextDisplay;
    ~ZamZoneLed() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    // Whether a sample path names a file.
    static bool PathHoldsSample(const std::string& path);

    void OnParameterChanged(std::uint32_t paramId) override;
};

} // namespace Velkaro::Zam
