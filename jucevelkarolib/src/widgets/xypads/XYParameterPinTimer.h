#pragma once

#include <juce_events/juce_events.h>

namespace Velkaro::JuceVelkaroLib
{

class XYParameterPin;

// The clock of a pin's glide: each tick moves the pin one step towards its
// target. Owned by the pin; stops when destroyed.
class XYParameterPinTimer : public juce::Timer
{
public:
    explicit XYParameterPinTimer(XYParameterPin* pin) : mPin(pin) {}
    ~XYParameterPinTimer() override;

    XYParameterPinTimer(const XYParameterPinTimer&) = delete;
    XYParameterPinTimer& operator=(const XYParameterPinTimer&) = delete;

    void timerCallback() override;
    XYParameterPin* GetPin() const noexcept { return mPin; }

private:
    XYParameterPin* mPin;
};

} // namespace Velkaro::JuceVelkaroLib
