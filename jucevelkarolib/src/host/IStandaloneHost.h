#pragma once

#include <cstdint>

namespace Velkaro::JuceVelkaroLib
{

// A standalone host application that runs the plug-in itself: it hears what
// the plug-in tells it (kind 1: the MIDI port of the current hardware
// controller; the text is zero-terminated or null).
class IStandaloneHost
{
public:
    virtual ~IStandaloneHost() = default;
    virtual void OnPluginNotification(int32_t kind, const char* text) = 0;
};

} // namespace Velkaro::JuceVelkaroLib
