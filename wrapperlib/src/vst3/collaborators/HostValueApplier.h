#pragma once

#include "wrapperlib/src/velkaroprocessor/HostValueHistory.h"
#include "wrapperlib/src/vst3/collaborators/HostValueQueue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{
class MidiConfigManager;
}

namespace Velkaro::WrapperLib
{

class HostControllerInput;
class HostProgramChanges;
class IParamManager;
class MidiCCHelpers;
class PresetManager;
class VstParam;

// What a host value does on the message thread: it unassigns the controller
// its parameter was learned on, sets the parameter (a late copy of a value
// the host's blocks moved past gives way to the newest they took), and slot
// 0's "All Notes Off" and "All Sounds Off" fire and rest at 0 again at once.
// Values set from a thread that does not hold the message thread wait in
// its queue; the blocks' program changes are served before them.
class HostValueApplier
{
public:
    // The calls only the plug-in object can make.
    struct Calls
    {
        // Runs fn where parameter work may run; false when it failed (logged).
        std::function<bool(const std::function<void()>&)> onMessageThread;
        // A preset is loading or a state is being applied: the blocks'
        // program changes wait for the next tick.
        std::function<bool()> busy;
        // Hands a host value straight to the engine (a host value otherwise
        // reaches it through the host's blocks only).
        std::function<void(std::uint32_t, double)> toEngine;
        // A pulse the host set reads its rest again: the host, which shows
        // what it set, is told.
        std::function<void(std::uint32_t)> rested;
    };

    // configs tells which controller a parameter was learned on; params sets
    // the values; hostParams are slot 0's host parameters by id; the others
    // are the object's own.
    HostValueApplier(JuceVelkaroLib::MidiConfigManager& configs, IParamManager& params,
                     const std::vector<VstParam*>& hostParams, MidiCCHelpers& helpers,
                     HostProgramChanges& programs, HostControllerInput& controllers,
                     const std::unique_ptr<PresetManager>& presets, Calls calls)
        : mConfigs(configs), mParams(params), mHostParams(hostParams), mHelpers(helpers), mPrograms(programs),
          mControllers(controllers), mPresets(presets), mCalls(std::move(calls))
    {
    }

    // Room for the ids of count host parameters, nothing queued.
    void Resize(std::size_t count) { mQueue.Resize(count); }
    // The ids of "All Notes Off" and "All Sounds Off" (-1: none).
    void SetPulseIds(std::int64_t notesOff, std::int64_t soundsOff) { mPulseIds = {notesOff, soundsOff}; }
    // Any thread: publishes value on param and queues it for the message
    // thread.
    void Queue(VstParam& param, std::uint32_t id, double value) { mQueue.Queue(param, id, value); }
    // Any thread: the mark of the values queued so far.
    std::uint64_t QueueStamp() const noexcept { return mQueue.Stamp(); }

    // Message thread: what a host value does. After a program load
    // (`loaded`) the value also goes to the engine itself: the host's blocks
    // brought it before the load replaced it there.
    void Apply(std::uint32_t id, double value, bool loaded = false);
    // The process-data timer applies the waiting values (and a waiting
    // program change), and so does every host call that reads or replaces
    // the parameters (state, a later host value) first.
    void ApplyQueued();
    // Forgets the queued values unapplied (the instance is going away).
    void DropQueued();

    // The process calls took value for id (any thread, no allocation).
    void NoteTaken(std::uint32_t id, float value) noexcept { mHistory.Note(id, value); }
    // Message thread: the value to apply for a host value told to the
    // controller side (a late copy gives way to the newest the process
    // calls took).
    double TakeHostCopy(std::uint32_t id, double value) noexcept;

private:
    // Message thread: the blocks' program changes, the last one chosen
    // loaded. Nothing while busy (the next tick serves them). Whether a
    // program loaded.
    bool ServeBlockProgramChanges();
    // A host value kept for a program change, set again after its load.
    void ReapplyKept(std::uint32_t id, double value);
    bool IsPulse(std::uint32_t id) const noexcept;
    VstParam* FindHostParam(std::uint32_t id) const noexcept
    {
        return id < mHostParams.size() ? mHostParams[id] : nullptr;
    }

    JuceVelkaroLib::MidiConfigManager& mConfigs;
    IParamManager& mParams;
    const std::vector<VstParam*>& mHostParams;
    MidiCCHelpers& mHelpers;
    HostProgramChanges& mPrograms;
    HostControllerInput& mControllers;
    const std::unique_ptr<PresetManager>& mPresets;
    Calls mCalls;
    HostValueQueue mQueue;
    // The host values the process calls took, for the host's later copies
    // of them on the controller side.
    HostValueHistory mHistory;
    std::array<std::int64_t, 2> mPulseIds{-1, -1};
};

} // namespace Velkaro::WrapperLib
