#pragma once

#include <cstdint>

namespace Velkaro::WrapperLib
{

// Who made a parameter change. Every change carries one of these, or the id
// a registered listener got from AddParamListener (kFirstListenerId and up),
// so that a listener can recognise and ignore its own edits.
enum ControllerId : std::uint32_t
{
    HostOrigin = 0,
    HostStateOrigin = 1,
    InternalOrigin = 2,
    ProcessorOrigin = 3,
    PresetLoadOrigin = 4,
    MidiControllerOrigin = 5,
    MidiTakeoverOrigin = 6,
    MacroOrigin = 8,
    MacroTargetOrigin = 9,
    kFirstListenerId = 10,
};

} // namespace Velkaro::WrapperLib
