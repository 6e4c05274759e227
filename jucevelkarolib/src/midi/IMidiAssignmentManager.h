#pragma once

// What the GUI needs from the plug-in object for MIDI learn: the MIDI
// configurations themselves (the base) and the learn switch, the parameter
// selected for learning and the internal parameters that carry them.
// Message thread, except where the base says otherwise.

#include <cstdint>
#include <string>
#include <vector>

#include "jucevelkarolib/src/midi/MidiConfigManager.h"

namespace Velkaro::JuceVelkaroLib
{

class IMidiAssignmentManager : public MidiConfigManager
{
public:
    ~IMidiAssignmentManager() override = default;

    // Channel aftertouch and pitch bend sit after the 128 controllers.
    virtual bool IsAfterTouchController(std::int32_t controller) const = 0;
    virtual bool IsPitchBendController(std::int32_t controller) const = 0;
    // Whether the assignment table has this shape (16 channels of 130).
    virtual bool IsAssignmentLayoutSupported(std::int32_t channels,
                                             std::int32_t controllersPerChannel) const = 0;
    // The "MIDI Assign" switch.
    virtual bool IsMidiLearnOn() = 0;
    virtual void SetMidiLearnOn(bool on) = 0;
    // The parameter waiting for a controller; -1 for none. Setting it tells
    // every listener (OnLearnSelectionChanged).
    virtual std::int32_t GetMidiLearnParam() = 0;
    virtual void SetMidiLearnParam(std::int32_t paramId) = 0;
    // Ids of "MIDI Assign" and "ParamIdMidiAssignmentChanged"; -1 when the
    // plug-in has none.
    virtual std::int32_t GetMidiLearnOnParamId() = 0;
    virtual std::int32_t GetAssignmentDataParamId() = 0;
    // A parameter's name; empty for an unknown id.
    virtual std::string GetParamNameForId(std::uint32_t paramId) = 0;
    // The parameters a controller may be learned for: those of the loaded
    // instrument slots (part 0: every slot, in slot order; part n: slot n)
    // whose description makes them MIDI-assignable, in description order.
    // None by default.
    virtual std::vector<std::uint32_t> GetMidiAssignableParamIds(std::int32_t part)
    {
        (void)part;
        return {};
    }
};

} // namespace Velkaro::JuceVelkaroLib
