#pragma once

#include <cstdint>

namespace Velkaro::JuceVelkaroLib
{

// What a standalone host tells the plug-in: kind 0 with the name of the MIDI
// input port the user chose, kind 1 when it wants the remote console.
class IStandaloneHostListener
{
public:
    virtual ~IStandaloneHostListener() = default;
    virtual void OnStandaloneHostMessage(int32_t kind, const char* text) = 0;
};

} // namespace Velkaro::JuceVelkaroLib
