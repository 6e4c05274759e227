#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::JuceVelkaroLib
{

// The cable count of a socket: an input holds one cable, an output up to
// its stack maximum. Callers ask CanTakeCable before TakeCable and release
// only what they took.
class IStackableCableIO
{
public:
    // The index of the new cable among the socket's cables.
    virtual int TakeCable() = 0;
    virtual void ReleaseCable() = 0;
    virtual bool CanTakeCable() const = 0;
    // The cables plugged into the socket now.
    virtual int GetCount() const = 0;
    virtual ~IStackableCableIO() = default;

    // Set by the cable routing; the socket is drawn only while shown.
    bool mShown = false;
    bool mHighlighted = false;
};

// The ring a stackable socket draws while shown, in its hue.
void PaintStackableSocket(juce::Graphics& g, const juce::Component& socket, float hue, bool highlighted);

} // namespace Velkaro::JuceVelkaroLib
