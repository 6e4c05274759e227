// What the browser window and the controller do for each other: the
// window's rows refreshed with every result query, the search text, the
// library modes, the current result the window selects, and leaving the
// special browsing state. Message thread only.

#include <string>
#include <utility>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

// Returns the preset or entry name first and its pack or playlist name second. The pair is taken
// before the window call, so it holds the names as they were when browsing ended.
std::pair<std::string, std::string> PresetBrowserController::SwitchToFilterMode()
{
    const std::pair<std::string, std::string> shown = EndBrowsingAndNameCurrent();
    if (mBrowserWindow != nullptr)
        mBrowserWindow->CloseSidePanels();
    return shown;
}

std::pair<std::string, std::string> PresetBrowserController::RefreshCurrentSelection()
{
    const std::pair<std::string, std::string> shown = EndBrowsingAndNameCurrent();
    if (mBrowserWindow != nullptr)
        mBrowserWindow->FollowLoadedPreset();
    return shown;
}

// Clears the browsing state first, then picks the names: a selected playlist entry wins over the
// loaded preset, and -1 from GetSelectedEntry means no entry is selected. With neither a selected
// entry nor a preset manager, both strings stay empty.
std::pair<std::string, std::string> PresetBrowserController::EndBrowsingAndNameCurrent()
{
    mHighlightedPreset.reset();
    mBrowseAccumulator = 0.0f;
    std::pair<std::string, std::string> shown;
    if (mPlaylistController && mPlaylistController->GetSelectedEntry() != -1)
    {
        // The helper gives the playlist first, while the result wants the entry first, so the two
        // are swapped.
        const auto [playlist, entry] = GetPlaylistSelectionNames(*mPlaylistController);
        shown = {entry, playlist};
    }
    else if (mPresetManager != nullptr)
    {
        const PresetDataId& current = mPresetManager->GetCurrentPreset().mId;
        shown = {current.mName, current.mPackName};
    }
    return shown;
}

// Returns a copy, default-constructed when there is no preset manager, so callers need no null
// check.
PresetDataId PresetBrowserController::GetCurrentPresetId() const
{
    return mPresetManager != nullptr ? mPresetManager->GetCurrentPreset().mId : PresetDataId();
}

PresetDataId PresetBrowserController::GetLoadedPresetId() const
{
    return GetCurrentPresetId();
}

// Keeps the controller's own text and the query options in step; it starts no query itself.
void PresetBrowserController::SetSearchText(const std::string& text)
{
    mSearchText = text;
    mResultOptions.mSearchText = text;
}

// The early return keeps the header reset to the case where the user presets were on.
void PresetBrowserController::LeaveModes()
{
    mResultOptions.mFavoritesOnly = false;
    mResultOptions.mRecentlyOpenedOnly = false;
    if (!mResultOptions.mUserPresetsOnly)
        return;
    mResultOptions.mUserPresetsOnly = false;
    // The user presets showed their banks in the third column.
    if (mBrowserWindow != nullptr)
        mBrowserWindow->ResetResultListHeader(0);
}

// Preset, path and row describe one result and change together; setting the pending index to -1
// drops an earlier pending one.
void PresetBrowserController::SetCurrentResult(const PresetDataId& id, const std::string& path, int32_t row)
{
    mCurrentPreset = id;
    mCurrentPresetPath = path;
    mCurrentIndex = row;
    mPendingIndex = -1;
}

// The instrument id is an index into the table: with 40 entries, id 39 is the last valid one and
// 40 gives an empty string.
std::string PresetBrowserController::GetInstrumentBaseName(const PresetDataId& id)
{
    const std::vector<InstrumentInfo>& table = InstrumentTable();
    return id.mInstrumentId < table.size() ? table[id.mInstrumentId].mName : std::string();
}

} // namespace Velkaro::JuceVelkaroLib
