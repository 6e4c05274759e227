#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class Signals;
class Slots;

// An action the builder wires from its element's "src"/"signal" and
// "dest"/"slot" attributes (the registry option kConverterWiring): the
// source's signal feeds the action's input, the action's output feeds the
// destination's slot. Each answers whether the connection was made.
class IConverterWiring
{
public:
    virtual ~IConverterWiring() = default;
    virtual bool ConnectSource(Signals& source, const std::string& signalName) = 0;
    virtual bool ConnectDestination(Slots& destination, const std::string& slotName) = 0;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
