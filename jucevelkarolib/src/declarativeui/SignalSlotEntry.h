#pragma once

#include <string>

#include <boost/any.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// One registered signal or slot, and the record the look-ups fill in. For a
// signal, value holds a SignalOf<type>* that the entry does not own; for a
// slot, a SlotFunctionOf<type> that the entry owns.
struct SignalSlotEntry
{
    std::string name;
    FunctionType type = e_void_void;
    boost::any value;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
