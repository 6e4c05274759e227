#pragma once

#include "platform/midiports/IMidiOutputPort.h"

#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Platform
{

// ALSA reports its own errors on the terminal. From this call on (it is
// made before the sequencer is first opened, and once is enough) they go to
// the log instead, category "midi": each place in ALSA that reports one gets
// one line, so a machine without a sequencer logs its missing /dev/snd/seq
// once and prints nothing.
void InstallAlsaErrorHandler();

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
