#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velkaro::Platform
{

// An open MIDI input port. It delivers nothing until started; once Stop
// returns it delivers nothing more. The port closes when the last holder
// lets go.
class IMidiInputPort
{
public:
    virtual ~IMidiInputPort() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual std::string GetName() const = 0;
};

// Where an input port delivers its messages, on the system's MIDI input
// thread (or the port's own).
class IMidiInputReceiver
{
public:
    virtual ~IMidiInputReceiver() = default;
    virtual void MidiReceived(const IMidiInputPort& port, const std::uint8_t* bytes, std::size_t size) = 0;
};

} // namespace Velkaro::Platform
