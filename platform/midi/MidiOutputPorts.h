#pragma once

#include "platform/midi/IMidiOutputPort.h"

#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Platform
{

// The system's MIDI output ports, through the GUI toolkit's MIDI classes
// (the ALSA sequencer on Linux). A machine without MIDI lists no port.
class MidiOutputPorts
{
public:
    virtual ~MidiOutputPorts() = default;
    // The present output ports' names, in the system's order.
    virtual std::vector<std::string> GetOutputNames() const;
    // Opens the port at that position of GetOutputNames; null when it cannot.
    virtual std::shared_ptr<IMidiOutputPort> Open(int index) const;
};

} // namespace Velkaro::Platform
