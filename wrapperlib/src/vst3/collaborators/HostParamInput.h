#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <functional>
#include <memory>
#include <utility>

namespace Velkaro::WrapperLib
{

class BlockProgramChanges;
class HostControllerInput;
class HostParamTable;
class HostProgramChanges;
class HostValueApplier;
class MidiCCHelpers;
class PresetManager;

// A value the host sets on the edit controller (setParamNormalized), on
// whatever thread it calls from: queued while a preset loads, or off the
// message thread; a MIDI controller's helper handed to the controller
// input; a program change loaded before the call returns, on the message
// thread's tick, or by the next block when that block hands the engine a
// prepared program; a plain value applied on the message thread. Values a
// host thread queues reach the parameters in the order the host set them.
class HostParamInput
{
public:
    // The calls only the plug-in object can make.
    struct Calls
    {
        // A preset load or a state restore is under way.
        std::function<bool()> busyLoading;
        // Ardour, whose own lock the load's word to it waits for.
        std::function<bool()> ardourHost;
        std::function<bool()> applyingState;
        // The user locked values of slot 0 against preset loads.
        std::function<bool()> lockedPresetValues;
        // On the message thread or under its lock.
        std::function<bool()> holdsMessageThread;
        // Runs fn where parameter work may run; false when it failed (logged).
        std::function<bool(const std::function<void()>&)> onMessageThread;
        // Wakes the engine-output tick (`now`: without waiting for the next).
        std::function<void(bool now)> wakeTick;
        // Wakes the program worker for a program change that waits.
        std::function<void()> wakeProgramWorker;
    };

    // The objects it works on are the plug-in object's.
    struct Parts
    {
        const HostParamTable& hostParams;
        const MidiCCHelpers& helpers;
        HostValueApplier& hostValues;
        HostControllerInput& controllers;
        HostProgramChanges& programs;
        BlockProgramChanges& blockPrograms;
        const std::unique_ptr<PresetManager>& presetManager;
    };

    HostParamInput(Parts parts, Calls calls) : mParts(parts), mCalls(std::move(calls)) {}

    HostParamInput(const HostParamInput&) = delete;
    HostParamInput& operator=(const HostParamInput&) = delete;

    // What setParamNormalized answers the host.
    Steinberg::tresult Set(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value);
    // A program change the host sent, on the message thread or under its
    // lock: the queued host values first, then the program loaded unless it
    // is the echo of one a block chose or the program already chosen.
    Steinberg::tresult SelectProgram(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value);

private:
    // A value set while a preset loads waits for the load's end; false when
    // it cannot wait (refused).
    bool QueueWhileLoading(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value);
    // A program change that passes the MIDI channel filter.
    Steinberg::tresult RouteProgramChange(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value);
    // The same, off the message thread.
    Steinberg::tresult DeferProgramChange(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value);
    Steinberg::tresult SetPlainValue(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value);

    Parts mParts;
    Calls mCalls;
};

} // namespace Velkaro::WrapperLib
