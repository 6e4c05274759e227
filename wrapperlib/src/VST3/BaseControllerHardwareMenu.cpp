// The controller keyboard's buttons that validate and filter: the validate
// buttons (a long press likes or unlikes the current preset), the
// active-filter buttons with the small speech settings menu they open
// together, the filter snapshots of the keyboard's filter display, and the
// toggle emulation of buttons that send only presses.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/VST3/PresetManager.h"

#include "jucevelkarolib/src/ITextToSpeechManager.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace Velkaro::WrapperLib
{
namespace
{

constexpr const char* kSpeechMenuTitle = "BS Settings\nSpeech";
constexpr const char* kSpeechMenuOn = "BS Settings\nSpeech: On";
constexpr const char* kSpeechMenuOff = "BS Settings\nSpeech: Off";

// A press held longer than this likes or unlikes the current preset.
constexpr std::chrono::milliseconds kLikeHoldTime{1000};

// The emulated state of every button of the toggling models, by parameter
// id; shared by the instances of the process, message thread.
std::map<std::uint32_t, float>& EmulatedButtonStates()
{
    static std::map<std::uint32_t, float> states;
    return states;
}

} // namespace

float BaseController::EmulateToggleButton(std::uint32_t paramId, float value)
{
    if (mOutputMidiManager == nullptr || !mOutputMidiManager->EmulatesToggleButtons() ||
        GetHostKind() != HostKind::Bitwig)
        return value;
    auto& states = EmulatedButtonStates();
    const auto found = states.find(paramId);
    const float next = found == states.end() || found->second == 0.0f ? 1.0f : 0.0f;
    states[paramId] = next;
    return next;
}

void BaseController::ReactToValidateControl(bool filter, std::uint32_t id, float value)
{
    auto& browser = mPresetManager->GetPresetBrowserController();
    const float button = EmulateToggleButton(id, value);
    if (!filter)
        browser.mValidateHeld = value > 0.0f;
    OnValidateButton(button);
    // The open menu takes the validate buttons.
    if (mSpeechMenuOpen)
        return;
    if (!filter)
    {
        if (button >= 0.5f)
        {
            mPresetManager->IncrementUsageStatistic("HW", "Validate Preset");
            browser.ValidateHighlighted();
        }
        else if (browser.IsPlaylistModeActive())
            ShowHardwareDisplayText(FormatHardwareDisplayName(
                {browser.GetPlaylistEntrySection(), browser.GetPlaylistEntryLabel(true)}, false, false));
        else
            ShowHardwareDisplayText(browser.GetLoadedPresetDisplayText());
        return;
    }
    JuceVelkaroLib::HardwareDisplayName shown;
    if (button >= 0.5f)
    {
        mPresetManager->IncrementUsageStatistic("HW", "Validate Filter");
        shown = browser.ValidateHighlightedFilter(true);
        browser.GetBrowsingSummary(shown);
    }
    else
        shown = browser.GetHighlightedDisplayName();
    ShowHardwareDisplayText(FormatHardwareDisplayName(shown, false, true));
}

void BaseController::OnValidateButton(float value)
{
    const auto now = std::chrono::steady_clock::now();
    if (value > 0.5f)
    {
        mValidatePressTime = now;
        return;
    }
    // Only a release that follows a press is timed: a release alone (a
    // controller's first message, the other validate button) likes nothing.
    const bool longPress = mValidatePressTime && now - *mValidatePressTime > kLikeHoldTime;
    mValidatePressTime.reset();
    if (longPress && mPresetManager != nullptr &&
        !mPresetManager->GetPresetBrowserController().mFilterBrowsing)
    {
        const bool wasLiked = mPresetManager->IsCurrentPresetLiked();
        mPresetManager->SetCurrentPresetLiked(!wasLiked);
        mPresetManager->PostMessage(JuceVelkaroLib::IPresetManager::kPresetManagerChanged);
        SpeakOnHardware("Preset " + mPresetManager->GetCurrentPartOrPresetName() +
                        (wasLiked ? " unliked" : " liked"));
    }
    if (!mSpeechMenuOpen)
        return;
    if (mSpeechMenuArmed)
    {
        CloseSpeechMenu();
        return;
    }
    // The waiting menu starts editing and tells the present setting.
    mSpeechMenuArmed = true;
    const std::int32_t speech = mReservedParamIds[0][ReservedParamNames::kTextToSpeech];
    if (speech == -1)
        return;
    const char* text = ReadReservedValue(speech) > 0.0f ? kSpeechMenuOn : kSpeechMenuOff;
    ShowHardwareDisplayText(text);
    SpeakOnHardware(text);
}

void BaseController::OpenSpeechMenu()
{
    if (mReservedParamIds[0][ReservedParamNames::kTextToSpeech] == -1)
        return;
    if (mPresetManager != nullptr)
        mPresetManager->GetPresetBrowserController().mOpenSpeechMenuSignal();
    mSpeechMenuOpen = true;
    ShowHardwareDisplayText(kSpeechMenuTitle);
    if (mPresetManager == nullptr)
        return;
    // The menu's own texts are spoken without a browsing context.
    auto& browser = mPresetManager->GetPresetBrowserController();
    if (!browser.mSpokenPrefix.empty())
    {
        browser.mSpokenPrefix.clear();
        browser.mSpokenPrefixChanged = true;
    }
    SpeakOnHardware(kSpeechMenuTitle);
}

void BaseController::CloseSpeechMenu()
{
    if (mPresetManager != nullptr)
        mPresetManager->GetPresetBrowserController().mCloseSpeechMenuSignal();
    mSpeechMenuOpen = false;
    mSpeechMenuArmed = false;
}

void BaseController::StepSpeechSetting(std::int32_t step)
{
    const std::int32_t speech = mReservedParamIds[0][ReservedParamNames::kTextToSpeech];
    if (step == 0 || !mSpeechMenuArmed || speech == -1)
        return;
    if (step < 0)
    {
        // Said while speech is still on.
        SpeakOnHardware(kSpeechMenuOff);
        ParamValue off(0.0f);
        SetParamValue(InternalOrigin, static_cast<std::uint32_t>(speech), off);
        ShowHardwareDisplayText(kSpeechMenuOff);
        return;
    }
    ParamValue on(1.0f);
    SetParamValue(InternalOrigin, static_cast<std::uint32_t>(speech), on);
    ShowHardwareDisplayText(kSpeechMenuOn);
    SpeakOnHardware(kSpeechMenuOn);
}

void BaseController::ReactToActiveFilterControl(bool category, float value)
{
    const bool pressed = value >= 0.5f;
    (category ? mFilterCategoryHeld : mFilterPresetHeld) = pressed;
    auto& browser = mPresetManager->GetPresetBrowserController();
    if (mSpeechMenuOpen)
    {
        if (pressed)
            CloseSpeechMenu();
        return;
    }
    if (!pressed)
        return;
    if (category)
    {
        mPresetManager->IncrementUsageStatistic("HW", "Active Filter Category");
        const JuceVelkaroLib::HardwareDisplayName found = browser.ActivateFilterCategory();
        if (!found.name.empty())
            ShowHardwareDisplayText(FormatHardwareDisplayName(found, false, true));
    }
    else
    {
        mPresetManager->IncrementUsageStatistic("HW", "Active Filter Preset");
        const JuceVelkaroLib::HardwareDisplayName found = browser.ActivateFilterPreset();
        if (!found.name.empty() && !browser.IsPlaylistModeActive())
        {
            const std::string label = browser.GetDisplayLabel(found);
            const std::string first = label.size() > 14 ? label.substr(0, 16) : label + ":";
            const std::string title = found.title.size() > 14 ? found.title.substr(0, 15) : found.title;
            ShowHardwareDisplayText(first + "\n " + title);
        }
    }
    // Both buttons together open the speech menu; one alone leaves it
    // closed.
    if (category ? mFilterPresetHeld : mFilterCategoryHeld)
        OpenSpeechMenu();
    else
        mSpeechMenuOpen = mSpeechMenuArmed = false;
}

void BaseController::ReactToFilterSnapshot(float value)
{
    // Odd steps of the control are the snapshots' presses.
    const std::int32_t step = std::clamp(static_cast<std::int32_t>(value * 128.0f), 0, 127);
    if (step % 2 == 0)
        return;
    const std::int32_t snapshot = step / 2 + 1;
    mPresetManager->IncrementUsageStatistic("HW", "Snapshot_" + std::to_string(snapshot));
    const std::int32_t display =
        mReservedInternalParamIds[0][ReservedParamNames::kHardwareMyrvanMk2FilterDisplay];
    std::int32_t item = 0;
    if (display != -1)
    {
        const auto count = static_cast<std::int32_t>(
            mDescProxy.GetDescriptor(static_cast<std::uint32_t>(display)).GetItemCount());
        if (count > 0)
            item =
                std::clamp(static_cast<std::int32_t>(ReadReservedValue(display) * static_cast<float>(count)),
                           0, count - 1);
    }
    mPresetManager->GetPresetBrowserController().SelectHardwareFilter(item, snapshot);
}

} // namespace Velkaro::WrapperLib
