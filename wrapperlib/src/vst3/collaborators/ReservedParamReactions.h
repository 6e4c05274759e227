#pragma once

#include "wrapperlib/src/params/ReservedParamNames.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Velkaro
{
class NKSHostNotifier;
}

namespace Velkaro::WrapperLib
{

class ControllerEditorGui;
class ControllerHardwareBrowsing;
class ControllerKeyLights;
class HardwareControllerOutput;
class ControllerPreferences;
class HostRestartMarks;
class InstrumentParamDescProxy;
class ParamMappingMgr;
class ParamValue;
class PresetManager;
class SplitLearning;

// What a change of one of slot 0's reserved parameters sets off in the
// instance: the mapping manager's assign mode, a played key, the choice of
// hardware controller, the editor's size, anti-aliasing and frame rate, the
// keyboard's controls, the takeover and MPE modes, the multi-core switch,
// the latency mark, the browser's speech and start page, and last the key
// lights. A takeover's own change does nothing; while MIDI learn is on only
// the choice of hardware controller acts. Message thread.
class ReservedParamReactions
{
public:
    // The calls only the plug-in object can make.
    struct Calls
    {
        std::function<bool()> isMidiLearnOn;
        // The MIDI configurations' controller, and the configuration in use.
        std::function<void(const std::string& name)> setControllerName;
        std::function<void(const std::string& name)> setCurrentConfig;
        // A reserved parameter set through the object, for origin.
        std::function<void(std::uint32_t origin, std::uint32_t id, ParamValue& value)> setParamValue;
        // A standalone host is told kind and text.
        std::function<void(std::int32_t kind, const char* text)> tellStandaloneHost;
        // A reserved parameter's value, -1 for an absent one.
        std::function<float(std::int32_t id)> readReservedValue;
        // A reserved list parameter's selected item, -1 without a list.
        std::function<std::int32_t(std::int32_t id)> reservedItemIndex;
        // The takeover mode of every MIDI configuration (0 to 2).
        std::function<void(std::int32_t mode)> setTakeoverMode;
        // The host is told to read the flags' part of the instance again.
        std::function<void(std::int32_t flags)> restartHost;
    };

    // The objects it works on are the plug-in object's: slot 0's reserved
    // rows and descriptors, and the preset manager's owner.
    struct Parts
    {
        ReservedParamNames::ReservedRows reserved;
        const InstrumentParamDescProxy& descriptors;
        ParamMappingMgr& mappings;
        ControllerHardwareBrowsing& hardwareBrowsing;
        ControllerEditorGui& editorGui;
        ControllerPreferences& preferences;
        HostRestartMarks& restartMarks;
        ControllerKeyLights& keyLights;
        const std::unique_ptr<PresetManager>& presetManager;
        std::atomic<bool>& multiCoreEnabled;
        HardwareControllerOutput& hardwareOutput;
        SplitLearning& splitLearning;
        // Null under VST3; set before initialize by the VST2 adapter.
        NKSHostNotifier* const& nksNotifier;
    };

    ReservedParamReactions(Parts parts, Calls calls) : mParts(parts), mCalls(std::move(calls)) {}

    ReservedParamReactions(const ReservedParamReactions&) = delete;
    ReservedParamReactions& operator=(const ReservedParamReactions&) = delete;

    // The parameter id of slot 0 changed to value, set by origin.
    void React(std::uint32_t id, const ParamValue& value, std::int32_t origin);

private:
    // A change that neither learning nor the keyboard display took, id the
    // parameter the hardware browsing reads it as.
    void ReactToChange(std::uint32_t id, const ParamValue& value, std::int32_t origin,
                       bool isControllerParam);
    // The reserved row entry index holds id.
    bool IsReserved(std::size_t index, std::uint32_t id) const;
    // The editor's size, anti-aliasing and frame limit; false for another id.
    bool ReactToEditorSetting(std::uint32_t id, const ParamValue& value, std::int32_t origin);
    // The takeover and MPE modes, the multi-core switch, the latency mark
    // and the browser's settings.
    void ReactToSetting(std::uint32_t id, const ParamValue& value);
    // Speech and the start page of the browser, when there is one.
    void ReactToBrowserSetting(std::uint32_t id, const ParamValue& value);
    // The editor's size chosen: stored at once for a user's choice, shown
    // for the object's own.
    void ReactToGuiSize(std::uint32_t id, const ParamValue& value, std::int32_t origin);
    // A key of the keyboard display pressed (value > 0) or released: the NKS
    // host is told, and split learning hears it.
    void ReactToKeyboardNote(std::uint32_t note, float value);
    // The hardware controller parameter chose a controller: the MIDI
    // configurations, the keyboard's manager, the controller's name
    // parameter, a standalone host and the browser's filter mode follow.
    void ReactToControllerSelection(const ParamValue& value, std::int32_t origin);
    // The browser, when there is one, shows whether the controller browses
    // presets or filters.
    void ShowFilteringMode();

    Parts mParts;
    Calls mCalls;
};

} // namespace Velkaro::WrapperLib
