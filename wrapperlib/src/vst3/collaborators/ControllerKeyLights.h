#pragma once

#include "wrapperlib/src/params/ReservedParamNames.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace Velkaro
{
class NKSHostNotifier;
}

namespace Velkaro::WrapperLib
{

class ParamValue;

// The key lights of a controller keyboard under an NKS host: after a change
// of one of slot 0's reserved parameters that shape the keyboard (the first
// playable note, a note's own colour, the split point and mode, the bass
// switch and grey keys, the MIDI mode and its splits), the host is told the
// colour of each key it concerns: unplayable, the lower, upper or bass zone,
// or no zone. Nothing without a notifier. Message thread.
class ControllerKeyLights
{
public:
    // The calls only the plug-in object can make.
    struct Calls
    {
        // A reserved parameter's value, -1 for an absent one.
        std::function<float(std::int32_t id)> readReservedValue;
        // A reserved list parameter's selected item: 0 for a list without
        // items, -1 for an absent parameter.
        std::function<std::int32_t(std::int32_t id)> reservedItemIndex;
    };

    // notifier is the object's (null under VST3, set before initialize by
    // the VST2 adapter); reserved holds slot 0's reserved rows.
    ControllerKeyLights(NKSHostNotifier* const& notifier, ReservedParamNames::ReservedRows reserved,
                        Calls calls)
        : mNotifier(notifier), mReserved(reserved), mCalls(std::move(calls))
    {
    }

    ControllerKeyLights(const ControllerKeyLights&) = delete;
    ControllerKeyLights& operator=(const ControllerKeyLights&) = delete;

    // The parameter id changed to value; runs after every change, a data
    // value included (only a note's own colour reads the value, and a data
    // value counts as 0 there).
    void ShowKeyLights(std::uint32_t id, const ParamValue& value);

private:
    NKSHostNotifier* const& mNotifier;
    ReservedParamNames::ReservedRows mReserved;
    Calls mCalls;
};

} // namespace Velkaro::WrapperLib
