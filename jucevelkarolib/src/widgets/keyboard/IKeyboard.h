#pragma once

namespace Velkaro::JuceVelkaroLib
{

// The on-screen keyboards: velocity from where a key is clicked.
class IKeyboard
{
public:
    virtual ~IKeyboard() = default;
    // ratio = y / height (black keys of a keyboard that does not keep the
    // ratio: y / black height), clamped to 1/127 .. 1, times 127.
    virtual int ComputeVelocity(bool isBlack, bool keepRatio, int y, int height) = 0;
};

} // namespace Velkaro::JuceVelkaroLib
