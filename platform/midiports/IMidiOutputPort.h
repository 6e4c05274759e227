#pragma once

#include <cstdint>
#include <vector>

namespace Velkaro::Platform
{

// An open MIDI output port. The port closes when the last holder lets go.
class IMidiOutputPort
{
public:
    virtual ~IMidiOutputPort() = default;
    // Sends the messages at once, together and in order.
    virtual void SendNow(const std::vector<std::vector<std::uint8_t>>& messages) = 0;
};

} // namespace Velkaro::Platform
