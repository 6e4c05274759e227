#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Velkaro::WrapperLib
{

class BaseParameter;
class ControllerParamLinks;
class ControllerPreferences;
class ControllerState;
class HostValueApplier;
class InstrumentParamDescProxy;
class MappingReactions;
class MidiCCHelpers;
class ParamDescriptor;
class ParamValue;
class PresetManager;

// What setting a parameter's value does on the message thread: the value is
// validated, marks the preset modified when it is an edit of the sound,
// enters the undo history, is stored and told to the listeners, the links
// and mappings follow it, and, from inside the instrument, it goes out to the
// host (slot 0's host parameters) or to the engine. A MIDI CC helper's
// unassigned mark is state, never a value; a takeover's value not picked up
// yet is only shown. Message thread.
class ParamValueWriter
{
public:
    // The calls only the plug-in object can make.
    struct Calls
    {
        std::function<BaseParameter*(std::uint32_t id)> findParameter;
        // false for a value the parameter refuses; a host-visible number is
        // kept inside 0..1.
        std::function<bool(const ParamDescriptor& descriptor, std::uint32_t id, ParamValue& value)> validate;
        // A preset load or a state restore runs, or an unedited follow-up.
        std::function<bool()> busy;
        // The object is initialised and not terminating.
        std::function<bool()> live;
        // The host gave the object a component handler.
        std::function<bool()> hasHost;
        // The change enters the undo history.
        std::function<void(std::int32_t c, std::uint32_t p, const ParamValue& v)> recordChange;
        // What an edit sets off beyond its own value: transfers and links,
        // the notes stopped when a MIDI channel changes.
        std::function<void(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor,
                           const ParamValue& v)>
            followLinks;
        std::function<void(std::uint32_t c, std::uint32_t p)> channelChanged;
        // true (and v replaced) when the slot's voice limiter holds p down.
        std::function<bool(std::uint32_t slot, std::uint32_t p, ParamValue& v)> limitVoices;
        std::function<void(std::uint32_t slot, std::uint32_t p)> storeInPreferences;
        std::function<void(std::uint32_t p, const ParamValue& v)> toEngine;
        // The host is told of the edit; false when it refuses it.
        std::function<bool(std::uint32_t p, float value)> toHost;
        // A value of the host's list was written here: one the host cannot
        // set (a read-only value that mirrors another, or the engine) is
        // reported to it with the next block.
        std::function<void(std::uint32_t p)> written;
    };

    // The objects it works on are the plug-in object's.
    struct Parts
    {
        const InstrumentParamDescProxy& descriptors;
        MidiCCHelpers& helpers;
        ControllerState& state;
        const std::unique_ptr<PresetManager>& presetManager;
        ControllerParamLinks& paramLinks;
        MappingReactions& mappingReactions;
        HostValueApplier& hostValues;
        const ControllerPreferences& preferences;
    };

    ParamValueWriter(Parts parts, Calls calls) : mParts(parts), mCalls(std::move(calls)) {}

    ParamValueWriter(const ParamValueWriter&) = delete;
    ParamValueWriter& operator=(const ParamValueWriter&) = delete;

    // Sets parameter p to v for origin c; v then holds the value the
    // parameter took. False for a refused value, a parameter without an
    // object and a takeover's value only shown.
    bool Write(std::uint32_t c, std::uint32_t p, ParamValue& v);

private:
    // True when v is a MIDI CC helper's "unassigned" mark, kept as the
    // helper's state.
    bool TakeUnassignedMark(std::uint32_t slot, std::uint32_t p, const ParamValue& v);
    // A takeover's value not picked up yet, only shown; false.
    bool ShowTakeoverValue(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor,
                           BaseParameter& param, const ParamValue& v);
    // The value enters the undo history, the parameter stores it and its
    // listeners hear it; v then holds the value the parameter took.
    void Store(std::uint32_t c, std::uint32_t p, BaseParameter& param, ParamValue& v);
    // An edit of the sound outside a load, a restore or an editor build marks
    // the preset modified.
    void MarkModified(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor,
                      BaseParameter& param, const ParamValue& v);
    // The stored value told to the host or the engine.
    void SendOut(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor, ParamValue& v);
    // A value of slot 0's host parameters goes to the host as an edit (to
    // the engine when there is no host).
    void SendToHost(std::uint32_t p, const ParamDescriptor& descriptor, const ParamValue& v);

    Parts mParts;
    Calls mCalls;
};

} // namespace Velkaro::WrapperLib
