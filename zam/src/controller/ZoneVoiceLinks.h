#pragma once

#include "zam/src/controller/DerivedValuesAction.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}
namespace Velkaro::WrapperLib
{
class IParamActionHost;
}

namespace Velkaro::Zam
{

// The "zone_voice_links" action: a zone's voice settings (its filter, both
// envelopes, the LFO's rate and delay, its effect's mix) as the engine sets
// them from the shared "GlobalParams_" settings moved by the zone's
// "Offsets_" when the zone is linked, or from its "Owned_" ones when not.
// The engine tells them only after it ran a block; this shows them, and so
// saves them, as soon as an input changes, through the engine's own rule,
// and puts back at once a stale read-back or state value. Element: "prefix"
// is the zone's name prefix ("KeyboardZone1_").
class ZoneVoiceLinks : public DerivedValuesAction
{
public:
    static constexpr const char* kSource = "zam/src/controller/ZoneVoiceLinks";
    static constexpr std::size_t kSettingCount = 13;

    static ZoneVoiceLinks* Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                  WrapperLib::ParamNameToId nameToId,
                                  WrapperLib::IParamActionHost* controller,
                                  JuceVelkaroLib::DeclarativeUI::SShared& shared);
    void ParamChanged(std::uint32_t paramId, const WrapperLib::ParamValue& value,
                      std::int32_t origin) override;

private:
    struct Setting
    {
        std::uint32_t mShared = WrapperLib::kUnknownParamId;
        std::uint32_t mOffset = WrapperLib::kUnknownParamId;
        std::uint32_t mOwned = WrapperLib::kUnknownParamId;
        // The zone's record; the LFO's rate also drives its synced rate.
        std::array<std::uint32_t, 2> mTargets{WrapperLib::kUnknownParamId, WrapperLib::kUnknownParamId};
    };

    explicit ZoneVoiceLinks(WrapperLib::IParamActionHost* controller) : DerivedValuesAction(controller) {}
    float Normalized(std::uint32_t id) const;
    void Derive(const Setting& setting);

    std::uint32_t mLink = WrapperLib::kUnknownParamId;
    std::array<Setting, kSettingCount> mSettings{};
};

} // namespace Velkaro::Zam
