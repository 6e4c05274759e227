#pragma once

#include <cstdint>

namespace Velkaro::JuceVelkaroLib
{

// A data parameter of two floats (start, end) that a highlight container
// shows, asks a default for and clears.
class Highlightable
{
public:
    virtual std::uint32_t GetRegionParamId() const = 0;
    virtual void ShowDefaultRegion() = 0;
    virtual void ClearRegion() = 0;

protected:
    Highlightable() = default;
    ~Highlightable() = default;
};

} // namespace Velkaro::JuceVelkaroLib
