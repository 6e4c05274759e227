// The browser view's attachment, the result list's header (column content
// and sort clicks), its row clicks and favourite stars, stepping through the
// results from the toolbar, and the counts and paths the toolbar asks for.

#include <stdexcept>

#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kColumn2Preference = "Pref_presetbrowserresultlist_column2_type";

// The third header column's contents, as sort keys.
int32_t Column2SortKey(uint32_t content)
{
    constexpr int32_t kKeys[] = {PresetBrowserController::kSortBySoundDesigner,
                                 PresetBrowserController::kSortByPack,
                                 PresetBrowserController::kSortByInstrument};
    return content < 3 ? kKeys[content] : 0;
}

// Tells whether a sort key belongs to the third column, whichever of its three contents is shown,
// so that SetColumn2Type can exchange it.
bool IsColumn2Key(int32_t key)
{
    return key == PresetBrowserController::kSortBySoundDesigner ||
           key == PresetBrowserController::kSortByPack || key == PresetBrowserController::kSortByInstrument;
}

} // namespace

// A missing view throws before any member has changed. A view that is no IPresetBrowserView is
// accepted and leaves mBrowserWindow null, which is why its uses are checked.
void PresetBrowserController::SetPresetBrowser(DeclarativeUI::SmartComponent* view)
{
    if (view == nullptr)
        throw std::runtime_error("Failed to load preset browser");
    mPresetBrowserView = view;
    mBrowserWindow = dynamic_cast<IPresetBrowserView*>(view);
    mPlaylistView = view->FindChild("Playlist Filter", true, 0);
    mColumnViews->Bind(*view);
    RebuildFilterViews();
    BuildNavigationTree();
}

// Notes the new content of the third column and lets a sort by that column follow it: sorted by
// pack, a change to content 0 sorts by sound designer. The direction stays, and a sort by another
// column is left alone.
void PresetBrowserController::SetColumn2Type(int32_t column, uint32_t content, bool update)
{
    if (column != 2)
        return;
    if (mPresetManager != nullptr)
        mPresetManager->SetFloatPreference(kColumn2Preference, false, static_cast<float>(content));
    const int32_t code = Column2SortKey(content);
    if (IsColumn2Key(mResultOptions.mSortKey))
        mResultOptions.mSortKey = code;
    else if (IsColumn2Key(mResultOptions.mSecondSortKey))
        mResultOptions.mSecondSortKey = code;
    if (update)
        UpdateResults(true, true);
}

// Keeps the old sort as the second key when the click moves between the name and another column.
// From type ascending, a click on the name gives name, then type ascending. From one other column
// to the next, or on the same column again, the second key stays as it was.
void PresetBrowserController::SortByColumn(int32_t column, uint32_t content, bool ascending)
{
    ResultOptions& options = mResultOptions;
    const bool byName = options.mSortKey == kSortByName || options.mSortKey == kSortByFeatured;
    if (column == 0)
    {
        if (!byName)
        {
            options.mSecondSortKey = options.mSortKey;
            options.mSecondSortDescending = options.mSortDescending;
        }
        options.mSortKey = kSortByName;
    }
    else
    {
        const int32_t code = column == 1 ? kSortByType : column == 2 ? Column2SortKey(content) : 0;
        if (byName)
        {
            options.mSecondSortKey = options.mSortKey;
            options.mSecondSortDescending = options.mSortDescending;
        }
        options.mSortKey = code;
    }
    // Set last, since the old direction may just have been copied to the second key.
    options.mSortDescending = !ascending;
    // A column sort and the featured order exclude each other: the
    // header's switch goes off, and with it the featured order.
    if (mBrowserWindow != nullptr && mResultOptions.mFeaturedOrder && mBrowserWindow->HasResultListHeader())
        mBrowserWindow->SwitchFeaturedOrderOff();
    UpdateResults(true, true);
}

// Looks a preset up by pack and name and returns its row, or -1. In each of the two passes the
// hint is tried first, so that among equal rows the one already current wins; a hint outside the
// list is ignored.
int32_t PresetBrowserController::FindResultRow(const PresetDataId& id, int32_t hint) const
{
    // A factory and a user preset may share the bank and preset names: the
    // row of the same kind is the preset itself, one of the other kind only
    // a look-alike, taken when no row of its own kind is listed.
    for (const bool sameKind : {true, false})
    {
        const auto matches = [&](const PresetResultRow& row)
        {
            return row.mId.mPackName == id.mPackName && row.mId.mName == id.mName &&
                   (!sameKind || row.mId.mIsFactory == id.mIsFactory);
        };
        if (hint >= 0 && static_cast<std::size_t>(hint) < mResultRows.size() &&
            matches(mResultRows[static_cast<std::size_t>(hint)]))
            return hint;
        for (std::size_t i = 0; i < mResultRows.size(); ++i)
            if (matches(mResultRows[i]))
                return static_cast<int32_t>(i);
    }
    return -1;
}

PresetDataId PresetBrowserController::GetSelectedPresetId() const
{
    // The index may be left over from rows replaced since, so it counts only if its row still has
    // the current path. Otherwise the id is looked up by that path, and without a path it is
    // empty.
    if (mCurrentIndex >= 0 && static_cast<std::size_t>(mCurrentIndex) < mResultRows.size() &&
        mResultRows[static_cast<std::size_t>(mCurrentIndex)].mPath == mCurrentPresetPath)
        return mResultRows[static_cast<std::size_t>(mCurrentIndex)].mId;
    return mCurrentPresetPath.empty() ? PresetDataId() : GetPresetIdByPath(mCurrentPresetPath);
}

// Marks a row as current without loading it. The index must lie within the rows; a row without
// path or instrument is refused and the current one stays.
bool PresetBrowserController::MakeResultRowCurrent(std::size_t index)
{
    const PresetResultRow& row = mResultRows[index];
    if (row.mPath.empty() || row.mId.mInstrumentId == 0)
        return false;
    mCurrentPresetPath = row.mPath;
    mCurrentIndex = static_cast<int32_t>(index);
    mPendingIndex = -1;
    return true;
}

// True means that a playlist entry is selected and the step was the playlist's, even if no entry
// was left in that direction. The callers then leave the results alone, so the end of a playlist
// does not run on into the list.
bool PresetBrowserController::StepPlaylist(bool forward)
{
    if (!mPlaylistController || mPlaylistController->GetSelectedEntry() == -1)
        return false;
    const std::vector<PlaylistRow>& entries = mPlaylistController->GetEntries();
    const auto count = static_cast<int32_t>(entries.size());
    for (int32_t entry = mPlaylistController->GetSelectedEntry() + (forward ? 1 : -1);
         entry >= 0 && entry < count; entry += forward ? 1 : -1)
    {
        // The playlists' headers are passed over (none is ever selected);
        // the first preset loads.
        if (entries[static_cast<std::size_t>(entry)].mPlaceholder)
            continue;
        mPlaylistController->SelectPreset(entry, false, false);
        break;
    }
    return true;
}

// Moves to the row after the current one and returns its index. It returns -1 if the playlist took
// the step, if the list is empty, or if the current row is the last; there is no wrap to the
// start.
int32_t PresetBrowserController::SelectNextResult()
{
    if (StepPlaylist(true))
        return -1;
    const PresetDataId current = GetSelectedPresetId();
    const int32_t found = current.mName.empty() ? -1 : FindResultRow(current, mCurrentIndex);
    // The current preset is not among the results, for example after a new filter: the step starts
    // again from the top.
    if (found == -1)
    {
        if (mResultRows.empty())
            return -1;
        for (std::size_t i = 0; i < mResultRows.size(); ++i)
            if (!mResultRows[i].mPath.empty())
            {
                MakeResultRowCurrent(i);
                break;
            }
        if (mBrowserWindow != nullptr)
            mBrowserWindow->SetSelectedRow(0, true);
        return 0;
    }
    if (static_cast<std::size_t>(found) + 1 >= mResultRows.size())
        return -1;
    for (std::size_t i = static_cast<std::size_t>(found) + 1; i < mResultRows.size(); ++i)
        if (!mResultRows[i].mPath.empty())
        {
            // A row without instrument ends the step where it is.
            MakeResultRowCurrent(i);
            break;
        }
    if (mBrowserWindow != nullptr)
        mBrowserWindow->SetSelectedRow(found + 1, true);
    return mCurrentIndex;
}

// Steps back like SelectNextResult, except that without a current preset it takes the first row
// before the playlist is asked, and that it does not move the view's selection.
int32_t PresetBrowserController::SelectPreviousResult()
{
    const PresetDataId current = GetSelectedPresetId();
    if (current.mName.empty() && !mResultRows.empty())
    {
        MakeResultRowCurrent(0);
        return 0;
    }
    if (StepPlaylist(false))
        return -1;
    const int32_t found = FindResultRow(current, mCurrentIndex);
    if (found == 0)
        return -1;
    if (found == -1)
    {
        if (mResultRows.empty())
            return -1;
        MakeResultRowCurrent(0);
        return 0;
    }
    // From row 4 it tries 3, then 2, passing over rows without a path. A row that has a path but
    // no instrument ends the search, and the unchanged current index is returned.
    for (int32_t i = found - 1; i >= 0; --i)
        if (!mResultRows[static_cast<std::size_t>(i)].mPath.empty())
            return MakeResultRowCurrent(static_cast<std::size_t>(i)) ? i : mCurrentIndex;
    return mCurrentIndex;
}

// Counts without conditions, so hidden presets and those of excluded instruments are included. The
// count starts at 0, which stands if no row arrives.
uint64_t PresetBrowserController::CountAllPresets() const
{
    uint64_t count = 0;
    mModel->GetDatabase().execute("SELECT COUNT(key_id) FROM Preset_Id", CollectCount, &count);
    return count;
}

uint64_t PresetBrowserController::CountInstrumentPresets() const
{
    uint64_t count = 0;
    // The inner join leaves out presets whose pack is not in Packs.
    mModel->GetDatabase().execute(
        "SELECT COUNT(pi.key_id) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = "
        "pi.pack WHERE " +
            GetInstrumentCondition(mModel->GetInstrumentKeys(), true),
        CollectCount, &count);
    return count;
}

// Builds the path only and does not check that the file exists. The database's folder takes
// precedence over the general presets folder. An effect with a variation gets
// ".../Factory/<variation>/Default", anything else ".../Factory/Factory/Default".
std::string PresetBrowserController::GetDefaultPresetPath() const
{
    std::string root = IPresetManager::GetPresetsFolder();
    if (mPresetManager != nullptr && mPresetManager->HasPresetBrowserController())
        root = mPresetManager->GetPresetBrowserController().GetModel().GetDatabaseFolder();
    const std::string base = root + "/" + GetInstrumentName(InstrumentIds::kThisProduct) + "/Factory/";
    if (IsEffectProduct() && !mVariationName.empty())
        return base + mVariationName + "/Default";
    return base + "Factory/Default";
}

// A refresher that calls back into this method is stopped by the flag, so the refresh does not
// nest. The flag is also cleared when the refresher throws; left set, it would block later
// refreshes.
void PresetBrowserController::RefreshResultList(bool keepSelection)
{
    if (mRefreshingResultList)
        return;
    mRefreshingResultList = true;
    try
    {
        if (mResultListRefresher)
            mResultListRefresher(keepSelection);
    }
    catch (...)
    {
        mRefreshingResultList = false;
        throw;
    }
    mRefreshingResultList = false;
}

void PresetBrowserController::RefreshResultCount()
{
    if (mResultCountRefresher)
        mResultCountRefresher();
}

void PresetBrowserController::SetResultRows(std::vector<PresetResultRow> rows)
{
    mResultRows = std::move(rows);
    // Nothing may stay pending for rows that are gone. The current index is kept, and
    // GetSelectedPresetId checks it against the path.
    mPendingIndex = -1;
}

void PresetBrowserController::OnResultClicked(int32_t row)
{
    LoadResultRow(row);
    if (mPresetManager == nullptr)
        return;
    mPresetManager->IncrementUsageStatistic("Preset", "Clicked");
    // Read after the load, which sets mCurrentIndex. The statistics count the click whether or not
    // the preset loaded, so an id may be empty here.
    const PresetDataId current =
        mCurrentIndex >= 0 && static_cast<std::size_t>(mCurrentIndex) < mResultRows.size()
            ? mResultRows[static_cast<std::size_t>(mCurrentIndex)].mId
            : PresetDataId();
    mPresetManager->IncrementUsageStatistic("Preset", "[Clicked] " + PresetDataId::ToShortString(current));
}

void PresetBrowserController::OnResultFavoriteChanged(int32_t row, bool favorite)
{
    if (row < 0 || static_cast<std::size_t>(row) >= mResultRows.size())
        return;
    const PresetResultRow& result = mResultRows[static_cast<std::size_t>(row)];
    // The database comes first: if the change fails there, neither the playing preset nor the list
    // shows the new star.
    if (!SetFavorite({std::to_string(result.mKey)}, favorite))
        return;
    // The playing preset holds its own copy of the flag, which is brought in line before the
    // listeners are told.
    if (row == mCurrentIndex && mPresetManager != nullptr)
    {
        mPresetManager->GetCurrentPresetRef().mId.mIsFavorite = favorite;
        for (IPresetManager::IListener* listener : mPresetManager->GetListeners())
            listener->CurrentPresetChanged();
    }
    // A new query would shuffle a random list again under the user's hand, so the list stays. With
    // favourites only it is queried all the same, because a preset without its star no longer
    // belongs there.
    if (!mRandomOrder || mResultOptions.mFavoritesOnly)
        UpdateResults(true, true);
}

} // namespace Velkaro::JuceVelkaroLib
