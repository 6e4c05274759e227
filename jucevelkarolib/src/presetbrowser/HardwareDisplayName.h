#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib
{

// The two texts a browse step shows on a controller keyboard's display.
struct HardwareDisplayName
{
    std::string title;
    std::string name;

    bool operator==(const HardwareDisplayName&) const = default;
};

} // namespace Velkaro::JuceVelkaroLib
