// What the controls of a controller keyboard do beside its keys: the browse
// encoders and the previous, next and back buttons, the tab buttons, the
// octave buttons of the parts, clearing the browser's filters, the validate
// buttons (a long press likes or unlikes the current preset), the
// active-filter buttons with the small speech settings menu they open
// together, the filter snapshots of the keyboard's filter display, the
// toggle emulation of buttons that send only presses, and the two-line
// texts its display shows.
#include "wrapperlib/src/vst3/collaborators/ControllerHardwareBrowsing.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/midi/OutputHWDisplay.h"
#include "wrapperlib/src/midi/OutputMidiManager.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ReservedParamNames.h"
#include "wrapperlib/src/vst3/collaborators/CenterText.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

#include <algorithm>
#include <array>
#include <chrono>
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

// The order matters: the index is the tab's offset from kControllerTabSelect1 and also picks the
// held flag in ReactToHardwareControl.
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

// Throws when no browser controller exists yet, so callers get a usable reference or let the error
// pass up; presets itself must be a live object.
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
    // Rows are gated unless named here, so a new reserved row is held back by the browser's
    // dialogs until it is added to this list.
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

// Both lines are cut before they are centred. The star goes in front of the name before the cut,
// so a modified name of 16 characters loses its last one: the line holds the star and the first
// 15. A bracketed title fills its line as 1 + 14 + 1 = 16, and a title without brackets is cut to
// 14 as well.
std::string
ControllerHardwareBrowsing::FormatHardwareDisplayName(const JuceVelkaroLib::HardwareDisplayName& record,
                                                      bool modified, bool bracketed)
{
    const std::string title = record.title.substr(0, kTitleWidth);
    const std::string first = bracketed
                                  ? "<" + CenterText(title, static_cast<std::int32_t>(kTitleWidth)) + ">"
                                  : CenterText(title, static_cast<std::int32_t>(kDisplayWidth));
    const std::string name = ((modified ? "*" : "") + record.name).substr(0, kDisplayWidth);
    return first + "\n" + CenterText(name, static_cast<std::int32_t>(kDisplayWidth));
}

void ControllerHardwareBrowsing::SetInternalValue(std::uint32_t id, float value)
{
    ParamValue changed(value);
    mParams.SetParamValue(InternalOrigin, id, changed);
}

// Turns one encoder movement into -1, 0 or 1, whatever its speed. On a controller with a slow
// browse encoder each movement adds a fifth of a step, so five in one direction are needed: 0.2,
// 0.4, 0.6, 0.8, then 1.0 returns 1 and the count starts again from 0.
std::int32_t ControllerHardwareBrowsing::GetEncoderSteps(std::int32_t delta)
{
    OutputMidiManager* const output = mOutput.get();
    const std::int32_t step = std::clamp(delta, -1, 1);
    if (output == nullptr || !output->HasSlowBrowseEncoder())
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

// Gives the direction of a turn as -1, 0 or 1. A generic controller is read by comparing with the
// value last seen for the same id; the others send a distance from 64, which needs the parameter
// put back to the centre after each turn.
std::int32_t ControllerHardwareBrowsing::DecodeRelativeEncoder(std::uint32_t paramId, float value)
{
    OutputMidiManager* const output = mOutput.get();
    const bool generic = output != nullptr && output->GetCurrentControllerName() == kGenericController;
    if (generic)
    {
        // An absolute control: its direction of travel is the step.
        auto& values = GenericEncoderValues();
        // The first value has nothing to be compared with, so it is stored and moves nothing.
        const auto [entry, added] = values.try_emplace(paramId, value);
        if (added)
            return 0;
        const float last = entry->second;
        entry->second = value;
        if (last > value)
            return -1;
        if (last < value)
            return 1;
        // A repeated value shows no direction, so the half of the range decides: at the upper stop
        // a repeated 1.0 goes on stepping up, at the lower one a repeated 0.0 goes on stepping
        // down.
        return value > 0.5f ? 1 : -1;
    }
    // The centre is also what this method writes back, so that value coming round again counts as
    // no turn.
    if (value == kEncoderCentre || value == 0.0f)
        return 0;
    // The encoder's parameter goes back to rest for the next turn.
    SetInternalValue(paramId, kEncoderCentre);
    // value is this method's own copy, so putting the parameter back has not changed it. 67 of 127
    // gives 67 - 64 = 3, which GetEncoderSteps limits to one step.
    return GetEncoderSteps(static_cast<std::int32_t>(std::lround(value * 127.0f)) - 64);
}

// On a controller with fixed browsing ids the browser's mode decides what a control does: while
// filters are browsed the preset id is read as the filter id, otherwise the filter id is read as
// the preset id. An id that already fits the mode, or belongs to neither pair, comes back
// unchanged.
std::uint32_t ControllerHardwareBrowsing::EffectiveBrowsingId(std::uint32_t id) const
{
    PresetManager* const presets = mPresets.get();
    OutputMidiManager* const output = mOutput.get();
    if (output == nullptr || !output->HasFixBrowsingParams())
        return id;
    const bool filterBrowsing = presets != nullptr && presets->HasPresetBrowserController() &&
                                presets->GetPresetBrowserController().mFilterBrowsing;
    // (preset row, filter row): the pair of ids exchanged.
    const std::pair<std::size_t, std::size_t> pairs[] = {
        {ReservedParamNames::kBrowsePreset, ReservedParamNames::kBrowseFilter},
        {ReservedParamNames::kValidatePreset, ReservedParamNames::kValidateFilter}};
    for (const auto& [presetRow, filterRow] : pairs)
    {
        const std::int32_t preset = mReserved.mVstIds.at(presetRow);
        const std::int32_t filter = mReserved.mVstIds.at(filterRow);
        if (preset == -1 || filter == -1)
            continue;
        if (filterBrowsing && id == static_cast<std::uint32_t>(preset))
            return static_cast<std::uint32_t>(filter);
        if (!filterBrowsing && id == static_cast<std::uint32_t>(filter))
            return static_cast<std::uint32_t>(preset);
    }
    return id;
}

void ControllerHardwareBrowsing::ShowBrowserSelection()
{
    PresetManager* const presets = mPresets.get();
    auto& browser = RequireBrowser(*presets);
    // Bracketed unless a playlist plays outside filter browsing.
    const bool bracketed = !browser.IsPlaylistModeActive() || browser.mFilterBrowsing;
    const JuceVelkaroLib::HardwareDisplayName shown = browser.GetHighlightedDisplayName();
    if (shown.name.empty())
        return;
    browser.GetBrowsingSummary(shown);
    mDisplay.SendDisplayText(FormatHardwareDisplayName(shown, false, bracketed));
}

// Needs a preset manager, which it dereferences without a test: ReactToHardwareControl has already
// returned for a null one and for a browser with a dialog open. kStop is given only for a released
// previous or next button.
ControllerHardwareBrowsing::HardwareReaction
ControllerHardwareBrowsing::ReactToBrowsingControl(std::uint32_t row, std::uint32_t id, float value)
{
    PresetManager* const presets = mPresets.get();
    OutputMidiManager* const output = mOutput.get();
    using namespace ReservedParamNames;
    auto& browser = RequireBrowser(*presets);
    switch (row)
    {
    case kSelectPresetTimeout:
        if (value != kEncoderCentre && value != 0.0f)
        {
            // Any distance from the centre counts as one step here, and the slow-encoder count of
            // GetEncoderSteps is not used.
            const std::int32_t step =
                std::clamp(static_cast<std::int32_t>(std::lround(value * 127.0f)) - 64, -1, 1);
            browser.SelectPresetWithTimeout(step, false);
            SetInternalValue(id, kEncoderCentre);
        }
        return HardwareReaction::kHandled;
    case kBrowsePreset:
    case kBrowseFilter:
    {
        // Decoded before the menu is looked at, so that the encoder goes back to rest, or its last
        // value is stored, even when the turn is then ignored.
        const std::int32_t step = DecodeRelativeEncoder(id, value);
        if (mSpeechMenuOpen)
        {
            // The open menu takes the turns; while it waits they do nothing.
            if (mSpeechMenuArmed)
                StepSpeechSetting(step);
            return HardwareReaction::kHandled;
        }
        // No step, no statistic: with a slow encoder, four movements in five of a steady turn end
        // here.
        if (step == 0)
            return HardwareReaction::kHandled;
        const bool browsingPresets = row == kBrowsePreset;
        presets->IncrementUsageStatistic("HW", browsingPresets ? "Browse Preset" : "Browse Filter");
        if (!browsingPresets)
        {
            mDisplay.SendDisplayText(FormatHardwareDisplayName(browser.StepFilter(step, 0.0f), false, true));
            return HardwareReaction::kHandled;
        }
        const JuceVelkaroLib::HardwareDisplayName found = browser.BrowsePresets(step, 0.0f);
        if (found.title.empty() || found.name.empty())
            return HardwareReaction::kHandled;
        if (browser.IsPlaylistModeActive())
        {
            mDisplay.SendDisplayText(FormatHardwareDisplayName(found, false, false));
            return HardwareReaction::kHandled;
        }
        mDisplay.SendDisplayText(browser.GetBrowseDisplayText(found, found.name));
        static constexpr const char* kPresetPrefix = "Browsing presets, ";
        // The flag is raised only when the prefix differs, so a run of turns does not raise it
        // again. OpenSpeechMenu clears the prefix, and the next preset found outside playlist mode
        // sets it anew.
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
            SetInternalValue(id, 0.0f);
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
            const JuceVelkaroLib::HardwareDisplayName found = browser.NavigateBack(value);
            if (!found.name.empty())
                mDisplay.SendDisplayText(FormatHardwareDisplayName(found, false, true));
        }
        return HardwareReaction::kHandled;
    case kPreviousPreset:
    case kNextPreset:
        break;
    default:
        return HardwareReaction::kNotHandled;
    }
    // The held flag is written before the release returns below; otherwise it would stay set after
    // the button is let go.
    const bool previous = row == kPreviousPreset;
    (previous ? browser.mPreviousHeld : browser.mNextHeld) = value > 0.0f;
    if (value == 0.0f)
        return HardwareReaction::kStop;
    presets->IncrementUsageStatistic("HW", previous ? "Previous" : "Next");
    const bool selectsFilteringMode = output != nullptr && output->CanSelectFilteringMode();
    if (selectsFilteringMode && browser.mFilterBrowsing)
        if (BaseParameter* param = mFindParameter(id))
        {
            // A button that switches the filtering mode on this controller
            // springs back at once.
            ParamValue zero(0.0f);
            // Done on the parameter itself and not through SetInternalValue, so both the store and
            // the notification have to be made here.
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

// Looks the id up among the reserved rows and sends it one of three ways: browsing rows go to
// ReactToBrowsingControl unless a dialog shows, tab ids set the held flags, and the ungated rows
// are handled at the end. An id that fits none of these gives kNotHandled.
ControllerHardwareBrowsing::HardwareReaction
ControllerHardwareBrowsing::ReactToHardwareControl(std::uint32_t id, float value)
{
    PresetManager* const presets = mPresets.get();
    OutputMidiManager* const output = mOutput.get();
    using namespace ReservedParamNames;
    std::optional<std::size_t> vstRow;
    for (std::size_t row = 0; row < kReservedVstCount && !vstRow; ++row)
    {
        // -1 has to be ruled out before the cast, which would turn it into 4294967295 and let it
        // match an id of that value.
        const std::int32_t entry = mReserved.mVstIds.at(row);
        if (entry != -1 && id == static_cast<std::uint32_t>(entry))
            vstRow = row;
    }
    if (vstRow && IsGatedBrowsingRow(*vstRow))
    {
        // This range relies on the order of the row constants: a row that ReactToBrowsingControl
        // is to handle must lie between these two.
        if (*vstRow < kSelectPresetTimeout || *vstRow > kSelectMyrvanMk2Filter)
            return HardwareReaction::kNotHandled;
        if (presets == nullptr)
            return HardwareReaction::kHandled;
        // While a dialog of the browser shows, the keyboard does not browse
        // behind it.
        if (RequireBrowser(*presets).IsPopupShowing())
            return HardwareReaction::kNotHandled;
        return ReactToBrowsingControl(static_cast<std::uint32_t>(*vstRow), id, value);
    }
    const std::int32_t firstTab = mReserved.mIds.at(kControllerTabSelect1);
    // The three tab ids must follow one another: firstTab + 2 gives tab 2, which stands for "Part
    // 2" and mPart2TabHeld.
    if (ReservedParamNames::InReservedRange(id, firstTab, static_cast<std::uint32_t>(kTabLabels.size())))
    {
        const std::size_t tab = id - static_cast<std::uint32_t>(firstTab);
        if (presets == nullptr)
            return HardwareReaction::kHandled;
        auto& browser = RequireBrowser(*presets);
        if (value > 0.0f)
        {
            presets->IncrementUsageStatistic("HW", kTabLabels[tab]);
            SpeakOnHardware(std::string("Select ") + kTabLabels[tab]);
        }
        // Same order as kTabLabels. A release clears the flag, while the statistic and the voice
        // above are for the press alone.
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
        if (presets != nullptr)
            presets->IncrementUsageStatistic("HW", up ? "Oct Plus" : "Oct Minus");
        // Both parts move when both slot buttons are held; with neither held the press changes no
        // octave.
        for (std::int32_t part = 1; part <= 2; ++part)
            if (mMacros.IsSlotButtonHeld(static_cast<std::uint32_t>(part)))
                ShiftPartOctave(part, up ? 1 : -1);
        return HardwareReaction::kHandled;
    }
    case kSendValuesToMidiController:
        // The controller's controls and lights take the present values;
        // the change then goes on like any other.
        if (value >= 0.5f && output)
            output->SendCurrentValues();
        return HardwareReaction::kNotHandled;
    case kClearFilters:
        if (value >= 0.5f && presets != nullptr)
        {
            presets->IncrementUsageStatistic("HW", "Clear Filter");
            RequireBrowser(*presets).ResetFilters(true);
        }
        return HardwareReaction::kHandled;
    default:
        return HardwareReaction::kNotHandled;
    }
}

void ControllerHardwareBrowsing::SpeakOnHardware(const std::string& text)
{
    PresetManager* const presets = mPresets.get();
    // Without a browser there is no voice: the text is only not spoken.
    if (presets != nullptr && presets->HasPresetBrowserController())
        presets->GetPresetBrowserController().GetTextToSpeechManager().Speak(text);
}

// Moves the part's octave by delta items of the parameter's list, then shows and speaks the item
// reached. At either end the value stays where it is, but the text is still given.
void ControllerHardwareBrowsing::ShiftPartOctave(std::int32_t part, std::int32_t delta)
{
    // The octave button was part of a tab gesture: releasing the tab must not
    // switch the edited part.
    mMacros.SetSlotTransferDone(true);
    const std::int32_t id = mReserved.mIds.at(part == 1 ? ReservedParamNames::kSlot1TransposeOctave
                                                        : ReservedParamNames::kSlot2TransposeOctave);
    if (id == -1)
        return;
    const auto& items = mDescriptors.GetDescriptor(static_cast<std::uint32_t>(id)).GetItemNames();
    const auto count = static_cast<std::int32_t>(items.size());
    // With no items the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (count == 0)
        return;
    const std::int32_t current = std::max(mReservedItemIndex(id), 0);
    const std::int32_t item = std::clamp(current + delta, 0, count - 1);
    // The value is the item's place between 0 and 1: one up from item 2 of 5 gives item 3, and 3 /
    // 4 = 0.75. A single item is set to 0, which avoids dividing by 0.
    SetInternalValue(static_cast<std::uint32_t>(id),
                     count > 1 ? static_cast<float>(item) / static_cast<float>(count - 1) : 0.0f);
    const std::string& shown = items[static_cast<std::size_t>(item)];
    mDisplay.SendDisplayText("Part " + std::to_string(part) + " Oct:\n" + shown);
    SpeakOnHardware("Octave Part " + std::to_string(part) + " " + shown);
}

// While emulating, the value received is ignored: each call flips the state kept for the id, and
// an id not seen before counts as off, so three messages in a row give 1, 0, 1.
float ControllerHardwareBrowsing::EmulateToggleButton(std::uint32_t paramId, float value)
{
    OutputMidiManager* const output = mOutput.get();
    if (output == nullptr || !output->EmulatesToggleButtons() || mHostKind() != HostKind::Bitwig)
        return value;
    auto& states = EmulatedButtonStates();
    const auto found = states.find(paramId);
    const float next = found == states.end() || found->second == 0.0f ? 1.0f : 0.0f;
    states[paramId] = next;
    return next;
}

void ControllerHardwareBrowsing::ReactToValidateControl(bool filter, std::uint32_t id, float value)
{
    PresetManager* const presets = mPresets.get();
    auto& browser = presets->GetPresetBrowserController();
    // Called once for each message, as every call may flip the state; the result is then shared
    // with OnValidateButton.
    const float button = EmulateToggleButton(id, value);
    if (!filter)
        browser.mValidateHeld = value > 0.0f;
    // Has to run before the menu test below. A release that closes the menu leaves mSpeechMenuOpen
    // false, so the code goes on and puts the preset or filter text back on the display; a release
    // that arms the menu returns there.
    OnValidateButton(button);
    // The open menu takes the validate buttons.
    if (mSpeechMenuOpen)
        return;
    if (!filter)
    {
        if (button >= 0.5f)
        {
            presets->IncrementUsageStatistic("HW", "Validate Preset");
            browser.ValidateHighlighted();
        }
        else if (browser.IsPlaylistModeActive())
            mDisplay.SendDisplayText(FormatHardwareDisplayName(
                {browser.GetPlaylistEntrySection(), browser.GetPlaylistEntryLabel(true)}, false, false));
        else
            mDisplay.SendDisplayText(browser.GetLoadedPresetDisplayText());
        return;
    }
    JuceVelkaroLib::HardwareDisplayName shown;
    if (button >= 0.5f)
    {
        presets->IncrementUsageStatistic("HW", "Validate Filter");
        shown = browser.ActivateFilter(true);
        browser.GetBrowsingSummary(shown);
    }
    else
        shown = browser.GetHighlightedDisplayName();
    mDisplay.SendDisplayText(FormatHardwareDisplayName(shown, false, true));
}

// Times the hold and, on release, moves the speech menu on: the first release after opening arms
// it, the next one closes it. Both validate buttons share the one press time.
void ControllerHardwareBrowsing::OnValidateButton(float value)
{
    PresetManager* const presets = mPresets.get();
    // The delivery time is used when one is set, so that the hold is measured between deliveries
    // and not between calls of this method.
    const auto now = mDeliveredAt.value_or(std::chrono::steady_clock::now());
    if (value > 0.5f)
    {
        mValidatePressTime = now;
        return;
    }
    // Only a release that follows a press is timed: a release alone (a
    // controller's first message, the other validate button) likes nothing.
    const bool longPress = mValidatePressTime && now - *mValidatePressTime > kLikeHoldTime;
    // Cleared on every release, so that a press is timed only once. A hold of exactly 1000 ms is
    // not yet a long press.
    mValidatePressTime.reset();
    if (longPress && presets != nullptr && !presets->GetPresetBrowserController().mFilterBrowsing)
    {
        // Read before it is changed, because the new state, the favourite mark and the spoken word
        // are all derived from it.
        const bool wasLiked = presets->IsCurrentPresetLiked();
        presets->SetCurrentPresetLiked(!wasLiked);
        // The like is the library's mark, as the browser's star sets it:
        // the list shows it, now and in an editor opened later, and the next
        // load of the preset, here or in another instance, is liked too.
        presets->GetPresetBrowserController().SetCurrentPresetFavorite(!wasLiked);
        presets->PostMessage(JuceVelkaroLib::IPresetManager::kPresetManagerChanged);
        SpeakOnHardware("Preset " + presets->GetCurrentPartOrPresetName() +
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
    const std::int32_t speech = mReserved.mIds.at(ReservedParamNames::kTextToSpeech);
    if (speech == -1)
        return;
    const char* text = mReservedValue(speech) > 0.0f ? kSpeechMenuOn : kSpeechMenuOff;
    mDisplay.SendDisplayText(text);
    SpeakOnHardware(text);
}

// Opens the menu in its waiting state: mSpeechMenuArmed is not set here, so turns are ignored
// until a validate release arms it. Without a text-to-speech parameter there is nothing to set,
// and the menu stays shut.
void ControllerHardwareBrowsing::OpenSpeechMenu()
{
    PresetManager* const presets = mPresets.get();
    if (mReserved.mIds.at(ReservedParamNames::kTextToSpeech) == -1)
        return;
    if (presets != nullptr)
        presets->GetPresetBrowserController().mOpenSpeechMenuSignal();
    mSpeechMenuOpen = true;
    mDisplay.SendDisplayText(kSpeechMenuTitle);
    if (presets == nullptr)
        return;
    // The menu's own texts are spoken without a browsing context.
    auto& browser = presets->GetPresetBrowserController();
    if (!browser.mSpokenPrefix.empty())
    {
        browser.mSpokenPrefix.clear();
        browser.mSpokenPrefixChanged = true;
    }
    SpeakOnHardware(kSpeechMenuTitle);
}

void ControllerHardwareBrowsing::CloseSpeechMenu()
{
    PresetManager* const presets = mPresets.get();
    if (presets != nullptr)
        presets->GetPresetBrowserController().mCloseSpeechMenuSignal();
    // Both flags go together, as an armed flag left behind would let the next menu start already
    // editing.
    mSpeechMenuOpen = false;
    mSpeechMenuArmed = false;
}

// The direction alone picks the setting: below 0 switches speech off, above 0 switches it on.
// Another turn the same way writes and announces the same setting again.
void ControllerHardwareBrowsing::StepSpeechSetting(std::int32_t step)
{
    const std::int32_t speech = mReserved.mIds.at(ReservedParamNames::kTextToSpeech);
    if (step == 0 || !mSpeechMenuArmed || speech == -1)
        return;
    if (step < 0)
    {
        // Said while speech is still on.
        SpeakOnHardware(kSpeechMenuOff);
        SetInternalValue(static_cast<std::uint32_t>(speech), 0.0f);
        mDisplay.SendDisplayText(kSpeechMenuOff);
        return;
    }
    // Set before the text is spoken, the reverse of switching off, so that speech is on when it is
    // said.
    SetInternalValue(static_cast<std::uint32_t>(speech), 1.0f);
    mDisplay.SendDisplayText(kSpeechMenuOn);
    SpeakOnHardware(kSpeechMenuOn);
}

void ControllerHardwareBrowsing::ReactToActiveFilterControl(bool category, float value)
{
    PresetManager* const presets = mPresets.get();
    // The held flags are brought up to date before the menu is considered, so a button released
    // while the menu is open is not taken as held afterwards.
    const bool pressed = value >= 0.5f;
    (category ? mFilterCategoryHeld : mFilterPresetHeld) = pressed;
    auto& browser = presets->GetPresetBrowserController();
    // A press closes the open menu and does nothing else; its usual filter action is left out.
    if (mSpeechMenuOpen)
    {
        if (pressed)
            CloseSpeechMenu();
        return;
    }
    if (!pressed)
        return;
    // Runs even when the other button is held: the second press of the pair performs its own
    // action first and opens the menu afterwards.
    if (category)
    {
        presets->IncrementUsageStatistic("HW", "Active Filter Category");
        const JuceVelkaroLib::HardwareDisplayName found = browser.ActivateFilterCategory();
        if (!found.name.empty())
            mDisplay.SendDisplayText(FormatHardwareDisplayName(found, false, true));
    }
    else
    {
        presets->IncrementUsageStatistic("HW", "Active Filter Preset");
        const JuceVelkaroLib::HardwareDisplayName found = browser.ResetNavigation();
        if (!found.name.empty() && !browser.IsPlaylistModeActive())
        {
            const std::string label = browser.GetDisplayLabel(found);
            // A label of up to 14 characters gets a colon, at most 15 in all; a longer one is cut
            // to 16 without it. The title is cut to 15 because the leading space takes the first
            // place of its line.
            const std::string first = label.size() > 14 ? label.substr(0, 16) : label + ":";
            const std::string title = found.title.size() > 14 ? found.title.substr(0, 15) : found.title;
            mDisplay.SendDisplayText(first + "\n " + title);
        }
    }
    // Both buttons together open the speech menu; one alone leaves it
    // closed.
    if (category ? mFilterPresetHeld : mFilterCategoryHeld)
        OpenSpeechMenu();
    else
        mSpeechMenuOpen = mSpeechMenuArmed = false;
}

// A 7-bit value n scaled as n / 127 becomes n plus a small fraction when multiplied by 128, so
// truncating gives n back. 1.0 would give 128, which the clamp brings down to 127.
void ControllerHardwareBrowsing::ReactToFilterSnapshot(float value)
{
    PresetManager* const presets = mPresets.get();
    // Odd steps of the control are the snapshots' presses.
    const std::int32_t step = std::clamp(static_cast<std::int32_t>(value * 128.0f), 0, 127);
    if (step % 2 == 0)
        return;
    // Snapshots count from 1: step 1 gives 1, step 5 gives 5 / 2 + 1 = 3 and step 127 gives 64.
    const std::int32_t snapshot = step / 2 + 1;
    presets->IncrementUsageStatistic("HW", "Snapshot_" + std::to_string(snapshot));
    const std::int32_t display =
        mReserved.mInternalIds.at(ReservedParamNames::kHardwareMyrvanMk2FilterDisplay);
    std::int32_t item = 0;
    if (display != -1)
    {
        const auto count = static_cast<std::int32_t>(
            mDescriptors.GetDescriptor(static_cast<std::uint32_t>(display)).GetItemCount());
        // The value's share of the count picks the item: with 4 items 0.5 gives item 2, and 1.0
        // gives 4, which the clamp brings back to 3. Without items, item 0 stands.
        if (count > 0)
            item = std::clamp(static_cast<std::int32_t>(mReservedValue(display) * static_cast<float>(count)),
                              0, count - 1);
    }
    presets->GetPresetBrowserController().SelectHardwareFilter(item, snapshot);
}

} // namespace Velkaro::WrapperLib
