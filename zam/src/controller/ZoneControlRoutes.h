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

// The "zone_control_routes" action: a zone's routes of the performance
// controls (velocity, keyboard, pressure, pitch wheel, mod wheel) as the
// engine sets them from the shared ones: each control's destination, its
// amount where the zone is enabled for the control (none where not) and the
// pitch wheel's range. The engine tells them only after it ran a block; this
// shows them, and so saves them, as soon as a shared one changes, and puts
// back at once a stale read-back or state value. Element: "zone", the zone's
// number (1..8).
class ZoneControlRoutes : public DerivedValuesAction
{
public:
    static constexpr const char* kSource = "zam/src/controller/ZoneControlRoutes";
    static constexpr std::size_t kControlCount = 5;

    static ZoneControlRoutes* Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                     WrapperLib::ParamNameToId nameToId,
                                     WrapperLib::IParamActionHost* controller,
                                     JuceVelkaroLib::DeclarativeUI::SShared& shared);
    void ParamChanged(std::uint32_t paramId, const WrapperLib::ParamValue& value,
                      std::int32_t origin) override;

private:
    struct Route
    {
        std::uint32_t mAmount = WrapperLib::kUnknownParamId;
        std::uint32_t mEnable = WrapperLib::kUnknownParamId;
        std::uint32_t mDestination = WrapperLib::kUnknownParamId;
        // The zone's records; a control may have no amount of its own.
        std::uint32_t mZoneAmount = WrapperLib::kUnknownParamId;
        std::uint32_t mZoneDestination = WrapperLib::kUnknownParamId;
    };

    explicit ZoneControlRoutes(WrapperLib::IParamActionHost* controller) : DerivedValuesAction(controller) {}
    void Derive();

    std::array<Route, kControlCount> mRoutes{};
    std::uint32_t mPitchWheelAmount = WrapperLib::kUnknownParamId;
    std::uint32_t mZonePitchWheelAmount = WrapperLib::kUnknownParamId;
};

} // namespace Velkaro::Zam
