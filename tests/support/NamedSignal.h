#pragma once

// A component's signal looked up by its GUI XML name, for tests that connect
// to what a widget emits.

#include <string>

#include <boost/any.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"

namespace Velkaro::Testing
{

// The named signal of a registry, created on request as a connection would;
// null when the registry refuses the name or it has another type.
template <JuceVelkaroLib::DeclarativeUI::FunctionType Type>
JuceVelkaroLib::DeclarativeUI::SignalOf<Type>* NamedSignal(JuceVelkaroLib::DeclarativeUI::Signals& registry,
                                                           const std::string& name)
{
    JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
    if (!registry.GetSignal(name, entry) || entry.type != Type)
        return nullptr;
    return boost::any_cast<JuceVelkaroLib::DeclarativeUI::SignalOf<Type>*>(entry.value);
}

} // namespace Velkaro::Testing
