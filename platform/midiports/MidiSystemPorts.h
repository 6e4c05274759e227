#pragma once

#include "platform/midiports/IMidiInputPort.h"
#include "platform/midiports/MidiOutputPorts.h"

#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Platform
{

// The system's MIDI inputs beside its outputs, through the GUI toolkit's
// MIDI classes: what the controller detection opens and listens on. A
// machine without MIDI lists no port.
class MidiSystemPorts : public MidiOutputPorts
{
public:
    // The present input ports' names, in the system's order.
    virtual std::vector<std::string> GetInputNames() const;
    // Opens the input at that position of GetInputNames, delivering to the
    // receiver (which outlives the port) once started; null when it cannot.
    virtual std::shared_ptr<IMidiInputPort> OpenInput(int index, IMidiInputReceiver& receiver) const;
};

} // namespace Velkaro::Platform
