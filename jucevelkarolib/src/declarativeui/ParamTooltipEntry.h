#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Velkaro::JuceVelkaroLib
{

// What a bound widget hands the parameter tooltip for one parameter.
struct ParamTooltipEntry
{
    std::uint32_t paramId = 0;
    std::string title;
    std::string text;
    std::int32_t kind = 0;
    std::int32_t spare = 0;
    std::string value;
    std::string displayName;
};

// The tooltip kind every bound widget puts into its entries; set at start-up.
inline std::atomic<std::int32_t> DefaultTooltipKind{0};

} // namespace Velkaro::JuceVelkaroLib
