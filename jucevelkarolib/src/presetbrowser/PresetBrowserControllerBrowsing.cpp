// The browser controller's walk over its result list for the controller
// keyboard: the highlighted entry, the timed selection, and the loads that
// validate, previous and next make. Message thread only; nothing here may
// throw into the host or into the toolkit's timer dispatch.

#include <algorithm>
#include <exception>

#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kBrowsingLogCategory = "preset";
// What a browse step is announced with.
constexpr const char* kBrowsingPresetsPrefix = "Browsing presets, ";
// A fraction summed past this either way makes a whole extra step.
constexpr float kWholeStepFraction = 0.55f;
constexpr int kFastSelectionMilliseconds = 10;
constexpr int kSelectionMilliseconds = 1000;

// The identity the index gives a preset file.
bool IsSameBrowsedPreset(const PresetDataId& a, const PresetDataId& b)
{
    return a.mName == b.mName && a.mInstrumentId == b.mInstrumentId && a.mPackName == b.mPackName &&
           a.mIsFactory == b.mIsFactory;
}

int32_t PositionOfBrowsedPreset(const std::vector<PresetDataId>& results,
                                const std::optional<PresetDataId>& id)
{
    if (!id)
        return -1;
    const auto found = std::find_if(results.begin(), results.end(),
                                    [&id](const PresetDataId& row) { return IsSameBrowsedPreset(row, *id); });
    return found == results.end() ? -1 : static_cast<int32_t>(found - results.begin());
}

HardwareDisplayName BrowsedPresetRecord(const PresetDataId& id)
{
    return {id.mPackName, id.mName};
}

} // namespace

int32_t PresetBrowserController::HighlightedPosition(const std::vector<PresetDataId>& results) const
{
    return PositionOfBrowsedPreset(results, mHighlightedPreset);
}

int32_t PresetBrowserController::CurrentPosition(const std::vector<PresetDataId>& results) const
{
    if (mCurrentPreset)
        return PositionOfBrowsedPreset(results, mCurrentPreset);
    // Nothing loaded through the browser yet: the preset manager's own.
    if (mPresetManager == nullptr)
        return -1;
    return PositionOfBrowsedPreset(results, mPresetManager->GetCurrentPreset().mId);
}

int32_t PresetBrowserController::TakeBrowseSteps(int32_t step, float fraction)
{
    // The whole step is taken off the remainder, not the remainder dropped:
    // a slow turn makes as many steps as a fast one of the same angle.
    mBrowseAccumulator += fraction;
    if (mBrowseAccumulator >= kWholeStepFraction)
    {
        mBrowseAccumulator -= 1.0f;
        return step + 1;
    }
    if (mBrowseAccumulator <= -kWholeStepFraction)
    {
        mBrowseAccumulator += 1.0f;
        return step - 1;
    }
    return step;
}

int32_t PresetBrowserController::StepWithinList(int32_t from, int32_t move, int32_t count)
{
    if (count <= 0)
        return -1;
    const int64_t to = (std::max<int64_t>(from, 0) + move) % count;
    return static_cast<int32_t>(to < 0 ? to + count : to);
}

bool PresetBrowserController::MoveHighlightedPreset(const std::vector<PresetDataId>& results, int32_t move)
{
    int32_t from = HighlightedPosition(results);
    if (from < 0)
        from = CurrentPosition(results);
    const int32_t to = StepWithinList(from, move, static_cast<int32_t>(results.size()));
    if (to < 0)
        return false;
    mHighlightedPreset = results[static_cast<std::size_t>(to)];
    return true;
}

HardwareDisplayName PresetBrowserController::BrowsePresets(int32_t step, float fraction)
{
    const int32_t move = TakeBrowseSteps(step, fraction);
    if (IsPlaylistModeActive() && HasPlaylistController())
    {
        StepPlaylistEntry(move);
        GetTextToSpeechManager().Speak(GetPlaylistEntryLabel(false));
        return {GetPlaylistEntrySection(), GetPlaylistEntryLabel(true)};
    }
    if (!MoveHighlightedPreset(GetResultIds(), move))
        return {};
    RevealHighlightedPreset();
    const HardwareDisplayName record = BrowsedPresetRecord(*mHighlightedPreset);
    Announce(kBrowsingPresetsPrefix, record.name);
    return record;
}

void PresetBrowserController::RevealHighlightedPreset()
{
    if (mBrowserWindow == nullptr || !mHighlightedPreset)
        return;
    // Only the row moves: the preset playing stays until the push loads.
    mHighlightShownRow = FindResultRow(*mHighlightedPreset, -1);
    mBrowserWindow->SetSelectedRow(mHighlightShownRow, true);
}

bool PresetBrowserController::IsHighlightShownAt(int32_t row) const
{
    if (!mHighlightedPreset || row < 0 || row != mHighlightShownRow)
        return false;
    // A load since (from the keyboard or elsewhere) puts the cursor on the
    // preset playing: the list selects that one as it always does.
    return !IsSameBrowsedPreset(*mHighlightedPreset, GetCurrentPresetId());
}

void PresetBrowserController::ShowHighlightAgain()
{
    if (!mHighlightedPreset || FindResultRow(*mHighlightedPreset, -1) < 0)
    {
        mHighlightShownRow = -1;
        return;
    }
    RevealHighlightedPreset();
}

HardwareDisplayName PresetBrowserController::GetHighlightedDisplayName() const
{
    if (mFilterBrowsing && mCurrentNode != nullptr)
        return GetTreeContext(nullptr);
    const std::vector<PresetDataId> results = GetResultIds();
    const int32_t position = HighlightedPosition(results);
    if (position < 0)
        return {};
    return BrowsedPresetRecord(results[static_cast<std::size_t>(position)]);
}

bool PresetBrowserController::LoadBrowsedPreset(const PresetDataId& id)
{
    if (mPresetManager == nullptr)
        return false;
    try
    {
        if (!mPresetManager->LoadPresetFromBrowser(id, 0))
            return false;
        mCurrentPreset = id;
        return true;
    }
    catch (const std::exception& error)
    {
        LogError(kBrowsingLogCategory, "Loading the browsed preset " + id.mName + " failed: " + error.what());
    }
    catch (...)
    {
        LogError(kBrowsingLogCategory, "Loading the browsed preset " + id.mName + " failed");
    }
    return false;
}

void PresetBrowserController::ValidateHighlighted()
{
    if (IsPlaylistModeActive() && HasPlaylistController())
    {
        LoadHighlightedPlaylistEntry();
        return;
    }
    const std::vector<PresetDataId> results = GetResultIds();
    const int32_t position = HighlightedPosition(results);
    if (position < 0)
        return;
    LoadBrowsedPreset(results[static_cast<std::size_t>(position)]);
}

std::pair<HardwareDisplayName, bool> PresetBrowserController::StepLoadedPreset(int32_t step, bool wrap)
{
    if (IsPlaylistModeActive() && HasPlaylistController())
        return StepPlaylistSelection(step);
    const std::vector<PresetDataId> results = GetResultIds();
    if (results.empty())
        return {HardwareDisplayName{}, false};
    const auto count = static_cast<int32_t>(results.size());
    const int32_t from = CurrentPosition(results);
    int32_t to = from < 0 ? (step > 0 ? 0 : count - 1) : from + step;
    if (to < 0 || to >= count)
    {
        if (!wrap)
        {
            mHighlightedPreset = results[static_cast<std::size_t>(from)];
            return {BrowsedPresetRecord(results[static_cast<std::size_t>(from)]), false};
        }
        to = (to % count + count) % count;
    }
    const PresetDataId target = results[static_cast<std::size_t>(to)];
    mHighlightedPreset = target;
    const bool loaded = LoadBrowsedPreset(target);
    return {BrowsedPresetRecord(target), loaded};
}

std::pair<HardwareDisplayName, bool> PresetBrowserController::SelectPreviousPreset(bool wrapInFilters)
{
    return StepLoadedPreset(-1, wrapInFilters);
}

std::pair<HardwareDisplayName, bool> PresetBrowserController::SelectNextPreset(bool wrapInFilters)
{
    return StepLoadedPreset(1, wrapInFilters);
}

void PresetBrowserController::ToggleSelectionTimer()
{
    stopTimer(kSelectionTimer);
    startTimer(kSelectionTimer, kFastSelectionMilliseconds);
}

void PresetBrowserController::SelectPresetWithTimeout(int32_t step, bool fast)
{
    mBrowseAccumulator = 0.0f;
    BrowsePresets(step, 0.0f);
    // Each step waits anew: the load follows the last step. A step while a
    // load is pending moves it later rather than cancelling it, so the
    // preset stepped to is always the one loaded.
    const std::lock_guard<std::recursive_mutex> timers(mTimerCallbackMutex);
    startTimer(kSelectionTimer, fast ? kFastSelectionMilliseconds : kSelectionMilliseconds);
}

bool PresetBrowserController::HandleKeyPress(const juce::KeyPress& key)
{
    const bool up = key.getKeyCode() == juce::KeyPress::upKey;
    if ((!up && key.getKeyCode() != juce::KeyPress::downKey) || !mPlaylistController)
        return false;
    const int32_t selected = mPlaylistController->GetSelectedEntry();
    const std::vector<PlaylistRow>& entries = mPlaylistController->GetEntries();
    if (selected < 0 || static_cast<std::size_t>(selected) >= entries.size())
        return false;
    // The arrows pass over the playlists' headers to the nearest preset
    // entry, into the next or the previous playlist too. Where none follows
    // the selection stays: a header made current would keep the loaded
    // entry's edits from being saved when the next entry loads.
    const int32_t direction = up ? -1 : 1;
    for (int32_t entry = selected + direction; entry >= 0 && static_cast<std::size_t>(entry) < entries.size();
         entry += direction)
        if (!entries[static_cast<std::size_t>(entry)].mPlaceholder)
        {
            mPlaylistController->SelectPreset(entry, false, false);
            break;
        }
    // While a playlist entry is current the arrows are the playlist's, also
    // at its ends.
    return true;
}

void PresetBrowserController::timerCallback(int timerId)
{
    const std::lock_guard<std::recursive_mutex> timers(mTimerCallbackMutex);
    if (mTimersStopped)
        return;
    if (timerId == kDatabaseTimer)
    {
        OnDatabaseTimer();
        return;
    }
    if (timerId == kLegacyImportTimer)
    {
        ImportPlaylistLegacy();
        return;
    }
    if (timerId != kSelectionTimer)
        return;
    stopTimer(kSelectionTimer);
    DeclarativeUI::GuardGuiCallback("timerCallback", nullptr, [this] { ValidateHighlighted(); });
}

void PresetBrowserController::SlotReloaded(int slot)
{
    if (mPresetManager == nullptr || slot < 0)
        return;
    const PresetData& current = mPresetManager->GetCurrentPreset();
    if (slot == 0)
        mCurrentPreset = current.mId;
    else if (static_cast<std::size_t>(slot) <= current.mSlots.size())
        mCurrentPreset = current.mSlots[static_cast<std::size_t>(slot) - 1];
    else
        return;
    mHighlightedPreset = mCurrentPreset;
}

} // namespace Velkaro::JuceVelkaroLib
