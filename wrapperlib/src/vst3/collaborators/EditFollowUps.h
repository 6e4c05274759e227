#pragma once

#include "wrapperlib/src/actions/SlotActions.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Velkaro::WrapperLib
{

class ControllerParamLinks;
class HostingParamViews;
class InstrumentParamDescProxy;
class ParamDescriptor;
class ParamMappingMgr;
class ParamValue;
class PresetManager;

// What one parameter edit sets off beyond its own value: the part-slot
// links of the host controller parameters and the panic control (kept by
// ControllerParamLinks), the transfer switches of a held hardware tab, the
// all-sounds-off pulse of a MIDI channel change, and the value a slot's
// voice limiter holds a polyphony down to; the reactions of the macro
// mapping manager are MappingReactions'. Message thread.
class EditFollowUps
{
public:
    static constexpr std::uint32_t kSlotCount = 3;

    // The calls only the plug-in object can make.
    struct Calls
    {
        // Sets a parameter from an origin, as every edit does.
        std::function<void(std::uint32_t origin, std::uint32_t id, ParamValue& value)> setValue;
        std::function<void(const std::string& text)> showDisplayText;
        // Releases one key of the on-screen keyboard display.
        std::function<void(std::uint32_t note)> releaseKeyboardNote;
    };

    // The objects it works on are the plug-in object's.
    struct Parts
    {
        ParamMappingMgr& mappings;
        const InstrumentParamDescProxy& descriptors;
        const ControllerParamLinks& links;
        const HostingParamViews& hosting;
        const std::array<SlotActions, kSlotCount>& actions;
        const std::unique_ptr<PresetManager>& presetManager;
    };

    EditFollowUps(Parts parts, Calls calls) : mParts(parts), mCalls(std::move(calls)) {}

    EditFollowUps(const EditFollowUps&) = delete;
    EditFollowUps& operator=(const EditFollowUps&) = delete;

    // After edit c of p to v: a held part tab toggles that part's transfer
    // switch for p; otherwise p's linked parameters take v. Nothing while
    // the Live tab is held.
    void FollowTransfersAndLinks(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor,
                                 const ParamValue& v);
    // A listener's change of the MIDI channel ends the notes held on the
    // old one, and lets go of the keyboard display's keys.
    void PulseAllSoundsOffOnChannelChange(std::uint32_t c, std::uint32_t p);
    // true (and v replaced) when the slot's voice limiter holds p down.
    bool LimitVoices(std::uint32_t slot, std::uint32_t p, ParamValue& v) const;

private:
    // A held part tab's toggle, once per tab gesture (both parts' switches
    // when both tabs are held), shown on the display and spoken.
    void ToggleHeldPartTransfers(std::uint32_t p, const ParamDescriptor& descriptor, bool part1, bool part2);

    Parts mParts;
    Calls mCalls;
};

} // namespace Velkaro::WrapperLib
