#pragma once

#include "wrapperlib/src/params/ReservedParamNames.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;
class MidiCCHelpers;

// Which host parameter a host sends a MIDI controller to (the host's MIDI
// mapping question): a program change to its channel's program-change
// parameter; under MPE the member channels' own parameters, else a
// controller the instrument names (narrowed to the part whose channel it
// is), else the helper of its channel and number; nothing for a channel the
// "MIDI Channel" filter leaves out. Host threads; reads only.
class HostControllerRouting
{
public:
    // The calls only the plug-in object can make.
    struct Calls
    {
        // A reserved parameter's id by its name in the reserved table, -1
        // without one.
        std::function<std::int32_t(const char* name)> reservedIdByName;
        // A reserved parameter's value, -1 for an absent one.
        std::function<float(std::int32_t id)> readReservedValue;
        // A reserved list parameter's selected item, -1 without a list.
        std::function<std::int32_t(std::int32_t id)> reservedItemIndex;
        // The id is one of slot 0's host parameters.
        std::function<bool(std::uint32_t id)> isHostParameter;
        // The program-change parameter of a MIDI channel, -1 without one.
        std::function<std::int32_t(std::int32_t channel)> programChangeParam;
    };

    // descriptors, reserved and helpers are slot 0's descriptor table,
    // reserved rows and MIDI CC helpers.
    HostControllerRouting(const InstrumentParamDescProxy& descriptors,
                          ReservedParamNames::ReservedRows reserved, const MidiCCHelpers& helpers,
                          Calls calls)
        : mDescriptors(descriptors), mReserved(reserved), mHelpers(helpers), mCalls(std::move(calls))
    {
    }

    HostControllerRouting(const HostControllerRouting&) = delete;
    HostControllerRouting& operator=(const HostControllerRouting&) = delete;

    // kResultOk with id set, or kResultFalse (a failure is logged).
    Steinberg::tresult GetMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   Steinberg::Vst::ParamID& id) const;

private:
    const InstrumentParamDescProxy& mDescriptors;
    ReservedParamNames::ReservedRows mReserved;
    const MidiCCHelpers& mHelpers;
    Calls mCalls;
};

} // namespace Velkaro::WrapperLib
