#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Creates the signal a group component owns under `name` and registers it.
// The registry keeps the first entry of a name, so a signal it already
// points to must stay alive rather than be replaced.
template <FunctionType Type>
bool CreateGroupSignal(Signals& registry, std::unique_ptr<SignalOf<Type>>& owner, const std::string& name)
{
    if (owner)
        return true;
    owner = std::make_unique<SignalOf<Type>>();
    return registry.RegisterSignal(name, Type, owner.get());
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
