// What the controls of a controller keyboard do beside its keys: the browse
// encoders and the previous, next and back buttons, the tab buttons, the
// octave buttons of the parts, clearing the browser's filters, and the
// two-line texts its display shows.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/VST3/CenterText.h"
#include "wrapperlib/src/VST3/PresetManager.h"

#include "wrapperlib/src/Params/BaseParameter.h"

#include "jucevelkarolib/src/ITextToSpeechManager.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Velkaro::WrapperLib
{
namespace
{

// The display's two lines are 16 characters wide; a bracketed title keeps
// two of them for its brackets.
constexpr std::size_t kDisplayWidth = 16;
constexpr std::size_t kTitleWidth = 14;

constexpr std::array<const char*, 3> kTabLabels = {"Live", "Part 1", "Part 2"};

// A relative encoder rests at 64 of 127.
constexpr float kEncoderCentre = 64.0f / 127.0f;
constexpr const char* kGenericController = "Generic MIDI Controller";

// The last value of every absolute control a generic controller moves, by
// parameter id; shared by the instances of the process, message thread.
std::map<std::uint32_t, float>& GenericEncoderValues()
{
    static std::map<std::uint32_t, float> values;
    return values;
}

JuceVelkaroLib::PresetBrowserController& RequireBrowser(PresetManager& presets)
{
    if (!presets.HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return presets.GetPresetBrowserController();
}

// The controls that do nothing while one of the browser's dialogs shows.
bool IsGatedBrowsingRow(std::size_t row)
{
    using namespace ReservedParamNames;
    switch (row)
    {
    case kOctMinus:
    case kOctPlus:
    case kClearFilters:
    case kSendValuesToMidiController:
        return false;
    default:
        return true;
    }
}

} // namespace

std::string BaseController::FormatHardwareDisplayName(const JuceVelkaroLib::HardwareDisplayName& record,
                                                      bool modified, bool bracketed)
{
    const std::string title = record.title.substr(0, kTitleWidth);
    const std::string first = bracketed
                                  ? "<" + CenterText(title, static_cast<std::int32_t>(kTitleWidth)) + ">"
                                  : CenterText(title, static_cast<std::int32_t>(kDisplayWidth));
    const std::string name = ((modified ? "*" : "") + record.name).substr(0, kDisplayWidth);
    return first + "\n" + CenterText(name, static_cast<std::int32_t>(kDisplayWidth));
}

std::int32_t BaseController::GetEncoderSteps(std::int32_t delta)
{
    const std::int32_t step = std::clamp(delta, -1, 1);
    if (mOutputMidiManager == nullptr || !mOutputMidiManager->HasSlowBrowseEncoder())
        return step;
    // A turn back the other way starts the count again.
    if ((delta < 0 && mEncoderAccumulator > 0.0f) || (delta > 0 && mEncoderAccumulator < 0.0f))
        mEncoderAccumulator = 0.0f;
    mEncoderAccumulator += 0.2f * static_cast<float>(step);
    if (mEncoderAccumulator >= 1.0f || mEncoderAccumulator <= -1.0f)
    {
        const auto made = static_cast<std::int32_t>(std::lround(mEncoderAccumulator));
        mEncoderAccumulator = 0.0f;
        return made;
    }
    return 0;
}

std::int32_t BaseController::DecodeRelativeEncoder(std::uint32_t paramId, float value)
{
    const bool generic =
        mOutputMidiManager != nullptr && mOutputMidiManager->GetCurrentControllerName() == kGenericController;
    if (generic)
    {
        // An absolute control: its direction of travel is the step.
        auto& values = GenericEncoderValues();
        const auto [entry, added] = values.try_emplace(paramId, value);
        if (added)
            return 0;
        const float last = entry->second;
        entry->second = value;
        if (last > value)
            return -1;
        if (last < value)
            return 1;
        return value > 0.5f ? 1 : -1;
    }
    if (value == kEncoderCentre || value == 0.0f)
        return 0;
    // The encoder's parameter goes back to rest for the next turn.
    ParamValue centre(kEncoderCentre);
    SetParamValue(InternalOrigin, paramId, centre);
    return GetEncoderSteps(static_cast<std::int32_t>(std::lround(value * 127.0f)) - 64);
}

std::uint32_t BaseController::EffectiveBrowsingId(std::uint32_t id) const
{
    if (mOutputMidiManager == nullptr || !mOutputMidiManager->HasFixBrowsingParams())
        return id;
    const auto& vst = mReservedVstParamIds[0];
    const bool filterBrowsing = mPresetManager != nullptr && mPresetManager->HasPresetBrowserController() &&
                                mPresetManager->GetPresetBrowserController().mFilterBrowsing;
    // (preset row, filter row): the pair of ids exchanged.
    const std::pair<std::size_t, std::size_t> pairs[] = {
        {ReservedParamNames::kBrowsePreset, ReservedParamNames::kBrowseFilter},
        {ReservedParamNames::kValidatePreset, ReservedParamNames::kValidateFilter}};
    for (const auto& [presetRow, filterRow] : pairs)
    {
        const std::int32_t preset = vst[presetRow];
        const std::int32_t filter = vst[filterRow];
        if (preset == -1 || filter == -1)
            continue;
        if (filterBrowsing && id == static_cast<std::uint32_t>(preset))
            return static_cast<std::uint32_t>(filter);
        if (!filterBrowsing && id == static_cast<std::uint32_t>(filter))
            return static_cast<std::uint32_t>(preset);
    }
    return id;
}

void BaseController::ShowBrowserSelection()
{
    auto& browser = RequireBrowser(*mPresetManager);
    // Bracketed unless a playlist plays outside filter browsing.
    const bool bracketed = !browser.IsPlaylistModeActive() || browser.mFilterBrowsing;
    const JuceVelkaroLib::HardwareDisplayName shown = browser.GetHighlightedDisplayName();
    if (shown.name.empty())
        return;
    browser.GetBrowsingSummary(shown);
    ShowHardwareDisplayText(FormatHardwareDisplayName(shown, false, bracketed));
}

BaseController::HardwareReaction BaseController::ReactToBrowsingControl(std::uint32_t row, std::uint32_t id,
                                                                        float value)
{
    using namespace ReservedParamNames;
    auto& browser = RequireBrowser(*mPresetManager);
    switch (row)
    {
    case kSelectPresetTimeout:
        if (value != kEncoderCentre && value != 0.0f)
        {
            const std::int32_t step =
                std::clamp(static_cast<std::int32_t>(std::lround(value * 127.0f)) - 64, -1, 1);
            browser.SelectPresetWithTimeout(step, false);
            ParamValue centre(kEncoderCentre);
            SetParamValue(InternalOrigin, id, centre);
        }
        return HardwareReaction::kHandled;
    case kBrowsePreset:
    case kBrowseFilter:
    {
        const std::int32_t step = DecodeRelativeEncoder(id, value);
        if (mSpeechMenuOpen)
        {
            // The open menu takes the turns; while it waits they do nothing.
            if (mSpeechMenuArmed)
                StepSpeechSetting(step);
            return HardwareReaction::kHandled;
        }
        if (step == 0)
            return HardwareReaction::kHandled;
        const bool presets = row == kBrowsePreset;
        mPresetManager->IncrementUsageStatistic("HW", presets ? "Browse Preset" : "Browse Filter");
        if (!presets)
        {
            ShowHardwareDisplayText(
                FormatHardwareDisplayName(browser.BrowseFilters(step, 0.0f), false, true));
            return HardwareReaction::kHandled;
        }
        const JuceVelkaroLib::HardwareDisplayName found = browser.BrowsePresets(step, 0.0f);
        if (found.title.empty() || found.name.empty())
            return HardwareReaction::kHandled;
        if (browser.IsPlaylistModeActive())
        {
            ShowHardwareDisplayText(FormatHardwareDisplayName(found, false, false));
            return HardwareReaction::kHandled;
        }
        ShowHardwareDisplayText(browser.GetBrowseDisplayText(found, found.name));
        static constexpr const char* kPresetPrefix = "Browsing presets, ";
        if (browser.mSpokenPrefix != kPresetPrefix)
        {
            browser.mSpokenPrefix = kPresetPrefix;
            browser.mSpokenPrefixChanged = true;
        }
        auto& speech = browser.GetTextToSpeechManager();
        speech.SetPrefix(browser.mSpokenPrefix);
        speech.Speak(found.name);
        return HardwareReaction::kHandled;
    }
    case kValidatePreset:
    case kValidateFilter:
        ReactToValidateControl(row == kValidateFilter, id, value);
        return HardwareReaction::kHandled;
    case kSelectMultiFilter:
        // A switch the browser refuses springs back.
        if (!browser.SelectMultiFilter(value >= 0.5f, value) && value >= 0.5f)
        {
            ParamValue zero(0.0f);
            SetParamValue(InternalOrigin, id, zero);
        }
        return HardwareReaction::kHandled;
    case kSelectMyrvanMk2Filter:
        ReactToFilterSnapshot(value);
        return HardwareReaction::kHandled;
    case kActiveFilterPreset:
    case kActiveFilterCategory:
        ReactToActiveFilterControl(row == kActiveFilterCategory, value);
        return HardwareReaction::kHandled;
    case kBrowseBack:
        if (value >= 0.5f)
        {
            const JuceVelkaroLib::HardwareDisplayName found = browser.BrowseBack(value);
            if (!found.name.empty())
                ShowHardwareDisplayText(FormatHardwareDisplayName(found, false, true));
        }
        return HardwareReaction::kHandled;
    case kPreviousPreset:
    case kNextPreset:
        break;
    default:
        return HardwareReaction::kNotHandled;
    }
    const bool previous = row == kPreviousPreset;
    (previous ? browser.mPreviousHeld : browser.mNextHeld) = value > 0.0f;
    if (value == 0.0f)
        return HardwareReaction::kStop;
    mPresetManager->IncrementUsageStatistic("HW", previous ? "Previous" : "Next");
    const bool selectsFilteringMode =
        mOutputMidiManager != nullptr && mOutputMidiManager->CanSelectFilteringMode();
    if (selectsFilteringMode && browser.mFilterBrowsing)
        if (BaseParameter* param = FindParameter(id))
        {
            // A button that switches the filtering mode on this controller
            // springs back at once.
            ParamValue zero(0.0f);
            param->StoreValue(zero);
            param->NotifyListeners(zero, InternalOrigin);
        }
    if (previous)
        browser.SelectPreviousPreset(!selectsFilteringMode);
    else
        browser.SelectNextPreset(!selectsFilteringMode);
    ShowBrowserSelection();
    return HardwareReaction::kHandled;
}

BaseController::HardwareReaction BaseController::ReactToHardwareControl(std::uint32_t id, float value)
{
    using namespace ReservedParamNames;
    std::optional<std::size_t> vstRow;
    for (std::size_t row = 0; row < kReservedVstCount && !vstRow; ++row)
    {
        const std::int32_t entry = mReservedVstParamIds[0][row];
        if (entry != -1 && id == static_cast<std::uint32_t>(entry))
            vstRow = row;
    }
    if (vstRow && IsGatedBrowsingRow(*vstRow))
    {
        if (*vstRow < kSelectPresetTimeout || *vstRow > kSelectMyrvanMk2Filter)
            return HardwareReaction::kNotHandled;
        if (mPresetManager == nullptr)
            return HardwareReaction::kHandled;
        // While a dialog of the browser shows, the keyboard does not browse
        // behind it.
        if (RequireBrowser(*mPresetManager).IsPopupShowing())
            return HardwareReaction::kNotHandled;
        return ReactToBrowsingControl(static_cast<std::uint32_t>(*vstRow), id, value);
    }
    const std::int32_t firstTab = mReservedParamIds[0][kControllerTabSelect1];
    if (firstTab != -1 && id >= static_cast<std::uint32_t>(firstTab) &&
        id - static_cast<std::uint32_t>(firstTab) < kTabLabels.size())
    {
        const std::size_t tab = id - static_cast<std::uint32_t>(firstTab);
        if (mPresetManager == nullptr)
            return HardwareReaction::kHandled;
        auto& browser = RequireBrowser(*mPresetManager);
        if (value > 0.0f)
        {
            mPresetManager->IncrementUsageStatistic("HW", kTabLabels[tab]);
            SpeakOnHardware(std::string("Select ") + kTabLabels[tab]);
        }
        bool* held[] = {&browser.mLiveTabHeld, &browser.mPart1TabHeld, &browser.mPart2TabHeld};
        *held[tab] = value > 0.0f;
        return HardwareReaction::kHandled;
    }
    if (!vstRow)
        return HardwareReaction::kNotHandled;
    switch (*vstRow)
    {
    case kOctMinus:
    case kOctPlus:
    {
        if (value <= 0.0f)
            return HardwareReaction::kHandled;
        const bool up = *vstRow == kOctPlus;
        if (mPresetManager != nullptr)
            mPresetManager->IncrementUsageStatistic("HW", up ? "Oct Plus" : "Oct Minus");
        for (std::int32_t part = 1; part <= 2; ++part)
            if (mParamMappingMgr.IsTabHeld(static_cast<std::uint32_t>(part)))
                ShiftPartOctave(part, up ? 1 : -1);
        return HardwareReaction::kHandled;
    }
    case kSendValuesToMidiController:
        // The controller's controls and lights take the present values;
        // the change then goes on like any other.
        if (value >= 0.5f && mOutputMidiManager)
            mOutputMidiManager->SendCurrentValues();
        return HardwareReaction::kNotHandled;
    case kClearFilters:
        if (value >= 0.5f && mPresetManager != nullptr)
        {
            mPresetManager->IncrementUsageStatistic("HW", "Clear Filter");
            RequireBrowser(*mPresetManager).ClearAllFilters(true);
        }
        return HardwareReaction::kHandled;
    default:
        return HardwareReaction::kNotHandled;
    }
}

void BaseController::SpeakOnHardware(const std::string& text)
{
    // Without a browser there is no voice: the text is only not spoken.
    if (mPresetManager != nullptr && mPresetManager->HasPresetBrowserController())
        mPresetManager->GetPresetBrowserController().GetTextToSpeechManager().Speak(text);
}

void BaseController::ShiftPartOctave(std::int32_t part, std::int32_t delta)
{
    // The octave button was part of a tab gesture: releasing the tab must not
    // switch the edited part.
    mParamMappingMgr.SetTabGestureConsumed(true);
    const std::int32_t id = mReservedParamIds[0][part == 1 ? ReservedParamNames::kSlot1TransposeOctave
                                                           : ReservedParamNames::kSlot2TransposeOctave];
    if (id == -1)
        return;
    const auto& items = mDescProxy.GetDescriptor(static_cast<std::uint32_t>(id)).GetItemNames();
    const auto count = static_cast<std::int32_t>(items.size());
    if (count == 0)
        return;
    const std::int32_t current = std::max(ReservedItemIndex(id), 0);
    const std::int32_t item = std::clamp(current + delta, 0, count - 1);
    ParamValue value(count > 1 ? static_cast<float>(item) / static_cast<float>(count - 1) : 0.0f);
    SetParamValue(InternalOrigin, static_cast<std::uint32_t>(id), value);
    const std::string& shown = items[static_cast<std::size_t>(item)];
    ShowHardwareDisplayText("Part " + std::to_string(part) + " Oct:\n" + shown);
    SpeakOnHardware("Octave Part " + std::to_string(part) + " " + shown);
}

} // namespace Velkaro::WrapperLib
