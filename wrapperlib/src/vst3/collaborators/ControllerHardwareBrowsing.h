#pragma once

#include "wrapperlib/src/params/HostKind.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

#include "jucevelkarolib/src/presetbrowser/HardwareDisplayName.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Velkaro::WrapperLib
{

class BaseParameter;
class IParamManager;
class InstrumentParamDescProxy;
class OutputHWDisplay;
class OutputMidiManager;
class ParamMappingMgr;
class PresetManager;

// What a controller keyboard does beside its keys: the browse encoders and
// the previous, next, back and validate buttons, the tab and octave buttons,
// the active-filter buttons with the small speech settings menu they open,
// the filter snapshots, and the two-line texts its display shows. It holds
// the keyboard's own gesture state and works on the parameters, presets,
// hardware output and display it is given. Message thread.
class ControllerHardwareBrowsing
{
public:
    // A control of the keyboard: not one (the change goes on), handled, or
    // handled with nothing more to do (not even the key lights).
    enum class HardwareReaction
    {
        kNotHandled,
        kHandled,
        kStop,
    };

    // output and presets are the owners of the hardware output and the
    // preset manager (empty before initialize and after terminate); params
    // sets values as internal changes; macros holds the tab gestures;
    // reserved holds slot 0's reserved rows. findParameter answers null,
    // silently, for an id without a parameter object; reservedValue and
    // reservedItemIndex read a reserved parameter (-1 without one, or
    // without a list); hostKind names the host behaviour is keyed on.
    ControllerHardwareBrowsing(const std::unique_ptr<OutputMidiManager>& output,
                               const std::unique_ptr<PresetManager>& presets, IParamManager& params,
                               const InstrumentParamDescProxy& descriptors, ParamMappingMgr& macros,
                               OutputHWDisplay& display, ReservedParamNames::ReservedRows reserved,
                               std::function<BaseParameter*(std::uint32_t)> findParameter,
                               std::function<float(std::int32_t)> reservedValue,
                               std::function<std::int32_t(std::int32_t)> reservedItemIndex,
                               std::function<HostKind()> hostKind)
        : mOutput(output), mPresets(presets), mParams(params), mDescriptors(descriptors), mMacros(macros),
          mDisplay(display), mReserved(reserved), mFindParameter(std::move(findParameter)),
          mReservedValue(std::move(reservedValue)), mReservedItemIndex(std::move(reservedItemIndex)),
          mHostKind(std::move(hostKind))
    {
    }

    ControllerHardwareBrowsing(const ControllerHardwareBrowsing&) = delete;
    ControllerHardwareBrowsing& operator=(const ControllerHardwareBrowsing&) = delete;

    // The two 16-character lines of the keyboard's display for a browse
    // result: the title centred (in brackets when bracketed), then the name
    // ("*" first when modified) centred.
    static std::string FormatHardwareDisplayName(const JuceVelkaroLib::HardwareDisplayName& record,
                                                 bool modified, bool bracketed);
    // Moves a part's octave (1 or 2) by delta items of its transpose list and
    // shows the new one on the display.
    void ShiftPartOctave(std::int32_t part, std::int32_t delta);
    // A validate button's press or release (v > 0.5 presses): a release
    // after a hold of more than a second outside filter browsing inverts
    // the current preset's liked mark; in the open speech menu a release
    // first shows the setting, then closes the menu.
    void OnValidateButton(float value);
    // When the host handed over the controller value now being applied
    // (none: the handling is its time). A button's hold is timed from the
    // host's delivery, however late the message thread comes to it.
    void SetDeliveryTime(std::optional<std::chrono::steady_clock::time_point> delivered)
    {
        mDeliveredAt = delivered;
    }
    // The keyboard's speech settings menu (only with "TextToSpeech").
    void OpenSpeechMenu();
    // In the menu's editing state a browse step switches speech off (< 0)
    // or on (> 0).
    void StepSpeechSetting(std::int32_t step);
    bool IsSpeechMenuOpen() const { return mSpeechMenuOpen; }
    // From construction until the menu first closes, and while it edits.
    bool IsSpeechMenuArmed() const { return mSpeechMenuArmed; }
    // A button's value as the keyboard means it: models that send only
    // presses under some hosts toggle between 1 and 0 on each message.
    float EmulateToggleButton(std::uint32_t paramId, float value);
    // A relative encoder's offset as a step of -1, 0 or +1; the slow models
    // need five steps one way to make one.
    std::int32_t GetEncoderSteps(std::int32_t delta);
    // A browse encoder's turn as -1, 0 or +1: a relative encoder's offset
    // from its rest (the parameter is set back to rest), or for the generic
    // controller the direction an absolute control moved.
    std::int32_t DecodeRelativeEncoder(std::uint32_t paramId, float value);
    // A controller with one encoder and one button for presets and filters
    // sends the preset ids or the filter ids for both: they act on whichever
    // the browser is browsing.
    std::uint32_t EffectiveBrowsingId(std::uint32_t id) const;
    // A change that came from the keyboard's controls (slot 0's ids).
    HardwareReaction ReactToHardwareControl(std::uint32_t id, float value);

private:
    HardwareReaction ReactToBrowsingControl(std::uint32_t row, std::uint32_t id, float value);
    void ReactToValidateControl(bool filter, std::uint32_t id, float value);
    void ReactToActiveFilterControl(bool category, float value);
    void ReactToFilterSnapshot(float value);
    // The highlighted entry after a previous or next step, announced and
    // shown.
    void ShowBrowserSelection();
    void CloseSpeechMenu();
    // Spoken through the browser; nothing without one.
    void SpeakOnHardware(const std::string& text);

    // Sets a parameter as the object's own (internal) change.
    void SetInternalValue(std::uint32_t id, float value);

    const std::unique_ptr<OutputMidiManager>& mOutput;
    const std::unique_ptr<PresetManager>& mPresets;
    IParamManager& mParams;
    const InstrumentParamDescProxy& mDescriptors;
    ParamMappingMgr& mMacros;
    OutputHWDisplay& mDisplay;
    ReservedParamNames::ReservedRows mReserved;
    std::function<BaseParameter*(std::uint32_t)> mFindParameter;
    std::function<float(std::int32_t)> mReservedValue;
    std::function<std::int32_t(std::int32_t)> mReservedItemIndex;
    std::function<HostKind()> mHostKind;
    // The last validate press not yet released, the active-filter buttons
    // held, and the speech settings menu (closed; its next opening starts
    // in editing).
    std::optional<std::chrono::steady_clock::time_point> mValidatePressTime;
    std::optional<std::chrono::steady_clock::time_point> mDeliveredAt;
    bool mFilterPresetHeld{false};
    bool mFilterCategoryHeld{false};
    bool mSpeechMenuOpen{false};
    bool mSpeechMenuArmed{true};
    // Steps of a slow browse encoder not yet made into one.
    float mEncoderAccumulator{0.0f};
};

} // namespace Velkaro::WrapperLib
