#pragma once

#include "zam/src/controller/DerivedValuesAction.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// The "zone_modulation_amounts" action: the cells of a zone's modulation
// matrix and its amplifier's window as the engine sets them before a block
// from the zone's settings: the voice amounts (the shared ones moved by the
// zone's offsets when it is linked, its own when not), the performance
// controls' routes and the velocity amounts. The engine tells them only
// after it ran a block; this shows them, and so saves them, as soon as one
// of those settings changes. A control routed to a voice amount adds its
// source's position as the engine last showed it (velocity and key, which
// only a playing voice has, add nothing); the engine's read-backs after
// audio stay as they come. Element: "zone", the zone's number (1..8).
class ZoneModulationAmounts : public DerivedValuesAction
{
public:
    static constexpr const char* kSource = "zam/src/controller/ZoneModulationAmounts";

    static ZoneModulationAmounts* Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                         WrapperLib::ParamNameToId nameToId,
                                         WrapperLib::IParamActionHost* controller,
                                         JuceVelkaroLib::DeclarativeUI::SShared& shared);
    void ParamChanged(std::uint32_t paramId, const WrapperLib::ParamValue& value,
                      std::int32_t origin) override;

    static constexpr std::size_t kAmountCount = 7;
    static constexpr std::size_t kControlCount = 5;
    static constexpr std::size_t kVelocityRowCount = 4;
    static constexpr std::uint32_t kEntryCount = 14 * 20;

private:
    struct Amount
    {
        std::uint32_t mShared = WrapperLib::kUnknownParamId;
        std::uint32_t mOffset = WrapperLib::kUnknownParamId;
        std::uint32_t mOwned = WrapperLib::kUnknownParamId;
    };
    struct Control
    {
        std::uint32_t mAmount = WrapperLib::kUnknownParamId;
        std::uint32_t mEnable = WrapperLib::kUnknownParamId;
        std::uint32_t mDestination = WrapperLib::kUnknownParamId;
        // The zone's position of the control's source; none for velocity and key.
        std::uint32_t mPosition = WrapperLib::kUnknownParamId;
    };

    explicit ZoneModulationAmounts(WrapperLib::IParamActionHost* controller) : DerivedValuesAction(controller)
    {
    }
    void Derive();
    float Plain(std::uint32_t id, float min, float max);

    std::uint32_t mLink = WrapperLib::kUnknownParamId;
    std::array<Amount, kAmountCount> mAmounts{};
    std::array<Control, kControlCount> mControls{};
    std::array<std::uint32_t, kVelocityRowCount> mVelocityRows{};
    // The parameters of the matrix cells the engine derives, by entry
    // (unknown for the others and where the zone shows none).
    std::vector<std::uint32_t> mCells;
    std::uint32_t mWindowUpper = WrapperLib::kUnknownParamId;
    std::uint32_t mWindowLower = WrapperLib::kUnknownParamId;
    std::vector<std::uint32_t> mInputs;
    // What the last derivation showed, by entry, and the window's edges; a
    // first derivation, or one after a shown value changed, shows them all.
    std::array<float, kEntryCount> mLast{};
    float mLastUpper = 0.0f;
    float mLastLower = 0.0f;
    bool mShowAll = true;
};

} // namespace Velkaro::Zam
