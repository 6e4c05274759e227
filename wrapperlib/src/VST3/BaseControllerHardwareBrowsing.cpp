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

// Rows of the 21-entry host-visible table.
constexpr std::size_t kBrowsePresetRow = 5;
constexpr std::size_t kValidatePresetRow = 6;
constexpr std::size_t kBrowseFilterRow = 7;
constexpr std::size_t kValidateFilterRow = 8;
constexpr std::size_t kClearFiltersRow = 10;
constexpr std::size_t kBrowseBackRow = 13;
constexpr std::size_t kSendValuesRow = 14;
constexpr std::size_t kPreviousPresetRow = 15;
constexpr std::size_t kNextPresetRow = 16;
constexpr std::size_t kOctMinusRow = 17;
constexpr std::size_t kOctPlusRow = 18;
// Rows of the 47-entry internal table.
constexpr std::size_t kSlot1TransposeOctaveRow = 33;
constexpr std::size_t kSlot2TransposeOctaveRow = 38;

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
    return std::clamp(static_cast<std::int32_t>(std::lround(value * 127.0f)) - 64, -1, 1);
}

std::uint32_t BaseController::EffectiveBrowsingId(std::uint32_t id) const
{
    if (mOutputMidiManager == nullptr || !mOutputMidiManager->HasFixBrowsingParams())
        return id;
    const auto& vst = mReservedVstParamIds[0];
    const bool filterBrowsing = mPresetManager != nullptr && mPresetManager->HasPresetBrowserController() &&
                                mPresetManager->GetPresetBrowserController().mFilterBrowsing;
    // (preset row, filter row): the pair of ids exchanged.
    const std::pair<std::size_t, std::size_t> pairs[] = {{kBrowsePresetRow, kBrowseFilterRow},
                                                         {kValidatePresetRow, kValidateFilterRow}};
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

bool BaseController::ReactToBrowsingControl(std::uint32_t id, float value)
{
    const auto isVst = [&](std::size_t row)
    {
        const std::int32_t entry = mReservedVstParamIds[0][row];
        return entry != -1 && id == static_cast<std::uint32_t>(entry);
    };
    const bool browsePreset = isVst(kBrowsePresetRow);
    const bool browseFilter = isVst(kBrowseFilterRow);
    const bool previous = isVst(kPreviousPresetRow);
    const bool next = isVst(kNextPresetRow);
    const bool back = isVst(kBrowseBackRow);
    if (!browsePreset && !browseFilter && !previous && !next && !back)
        return false;
    if (mPresetManager == nullptr)
        return true;
    auto& browser = RequireBrowser(*mPresetManager);
    if (browsePreset || browseFilter)
    {
        const std::int32_t step = DecodeRelativeEncoder(id, value);
        if (step == 0)
            return true;
        mPresetManager->IncrementUsageStatistic("HW", browsePreset ? "Browse Preset" : "Browse Filter");
        if (browseFilter)
        {
            ShowHardwareDisplayText(
                FormatHardwareDisplayName(browser.BrowseFilters(step, value), false, true));
            return true;
        }
        const JuceVelkaroLib::HardwareDisplayName found = browser.BrowsePresets(step, value);
        if (found.title.empty() || found.name.empty())
            return true;
        if (browser.IsPlaylistModeActive())
        {
            ShowHardwareDisplayText(FormatHardwareDisplayName({found.name, found.title}, false, false));
            return true;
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
        return true;
    }
    if (back)
    {
        if (value >= 0.5f)
        {
            const JuceVelkaroLib::HardwareDisplayName found = browser.BrowseBack(value);
            if (!found.name.empty())
                ShowHardwareDisplayText(FormatHardwareDisplayName(found, false, true));
        }
        return true;
    }
    (previous ? browser.mPreviousHeld : browser.mNextHeld) = value > 0.0f;
    if (value == 0.0f)
        return true;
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
    // The browser's highlighted entry, bracketed unless a playlist plays.
    const JuceVelkaroLib::HardwareDisplayName shown = browser.GetHighlightedDisplayName();
    if (!shown.name.empty())
        ShowHardwareDisplayText(FormatHardwareDisplayName(
            shown, false, !browser.IsPlaylistModeActive() || browser.mFilterBrowsing));
    return true;
}

bool BaseController::ReactToHardwareControl(std::uint32_t id, float value)
{
    if (ReactToBrowsingControl(id, value))
        return true;
    const auto isVst = [&](std::size_t row)
    {
        const std::int32_t entry = mReservedVstParamIds[0][row];
        return entry != -1 && id == static_cast<std::uint32_t>(entry);
    };
    const std::int32_t firstTab = mReservedParamIds[0][ReservedParamNames::kControllerTabSelect1];
    if (firstTab != -1 && id >= static_cast<std::uint32_t>(firstTab) &&
        id - static_cast<std::uint32_t>(firstTab) < kTabLabels.size())
    {
        const std::size_t tab = id - static_cast<std::uint32_t>(firstTab);
        if (mPresetManager == nullptr)
            return true;
        if (value > 0.0f)
            mPresetManager->IncrementUsageStatistic("HW", kTabLabels[tab]);
        auto& browser = RequireBrowser(*mPresetManager);
        bool* held[] = {&browser.mLiveTabHeld, &browser.mPart1TabHeld, &browser.mPart2TabHeld};
        *held[tab] = value > 0.0f;
        return true;
    }
    if (isVst(kOctMinusRow) || isVst(kOctPlusRow))
    {
        if (value <= 0.0f)
            return true;
        const bool up = isVst(kOctPlusRow);
        if (mPresetManager != nullptr)
            mPresetManager->IncrementUsageStatistic("HW", up ? "Oct Plus" : "Oct Minus");
        for (std::int32_t part = 1; part <= 2; ++part)
            if (mParamMappingMgr.IsTabHeld(static_cast<std::uint32_t>(part)))
                ShiftPartOctave(part, up ? 1 : -1);
        return true;
    }
    if (isVst(kSendValuesRow))
    {
        // The controller's controls and lights take the present values;
        // the change then goes on like any other.
        if (value >= 0.5f && mOutputMidiManager)
            mOutputMidiManager->SendCurrentValues();
        return false;
    }
    if (isVst(kClearFiltersRow))
    {
        if (value >= 0.5f && mPresetManager != nullptr)
        {
            mPresetManager->IncrementUsageStatistic("HW", "Clear Filter");
            RequireBrowser(*mPresetManager).ClearAllFilters(true);
        }
        return true;
    }
    return false;
}

void BaseController::ShiftPartOctave(std::int32_t part, std::int32_t delta)
{
    // The octave button was part of a tab gesture: releasing the tab must not
    // switch the edited part.
    mParamMappingMgr.SetTabGestureConsumed(true);
    const std::int32_t id =
        mReservedParamIds[0][part == 1 ? kSlot1TransposeOctaveRow : kSlot2TransposeOctaveRow];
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
    ShowHardwareDisplayText("Part " + std::to_string(part) + " Oct:\n" +
                            items[static_cast<std::size_t>(item)]);
}

} // namespace Velkaro::WrapperLib
