#pragma once

#include "engine/fx/BypassedModule.h"

namespace Velkaro::Processor
{

// The no-effect type of a keyboard zone's effect slot: the slot's shared
// no-effect module under the zone slot's own class name (3 inputs: left,
// right and the zone's modulation channel, which it ignores; 2 outputs).
class KeyboardZoneFXBypassedModule final : public engine::BypassedModule
{
public:
    KeyboardZoneFXBypassedModule() = default;
    ~KeyboardZoneFXBypassedModule() override = default;
};

} // namespace Velkaro::Processor
