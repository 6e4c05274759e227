// PresetInfoViewer's edits reaching the database: saving the edited record,
// its characteristics and tags, deleting presets and marking favourites.
#include "jucevelkarolib/src/presetbrowser/views/PresetInfoViewer.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"
#include "jucevelkarolib/src/presetbrowser/views/BrowserCombobox.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;

namespace
{

int64_t InfoViewerKeyNumber(const std::string& text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

bool InfoViewerContains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The pending change of name in a set's list: 1 selected, 0 unselected,
// -1 none.
int InfoViewerPendingState(const std::vector<std::pair<std::string, int>>& pending, const std::string& name)
{
    int state = -1;
    for (const auto& [pendingName, selected] : pending)
        if (pendingName == name)
            state = selected != 0 ? 1 : 0;
    return state;
}

// The playlist of a row of the playlists' flat list (that of the nearest
// header at or above it) and the row's place in that playlist (-1 for a
// header); both -1 for a row outside the list.
std::pair<int32_t, int32_t> PlaylistPositionOfRow(const PlaylistController& playlists, int32_t row)
{
    const std::vector<PlaylistRow>& entries = playlists.GetEntries();
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size())
        return {-1, -1};
    for (int32_t header = row; header >= 0; --header)
        if (entries[static_cast<std::size_t>(header)].mPlaceholder)
            return {entries[static_cast<std::size_t>(header)].mPlaylistIndex,
                    header == row ? -1 : row - header - 1};
    return {-1, -1};
}

// Links the edited presets: with one preset shown, linkShown(key) writes
// the view's names as they stand; with several, linkMerged(key, i) writes
// preset i's own names with the pending changes applied. Keys that are no
// index row are passed over; the first failed write ends the walk.
template <typename LinkShown, typename LinkMerged>
bool InfoViewerLinkEveryKey(const std::vector<std::string>& keys, LinkShown linkShown, LinkMerged linkMerged)
{
    if (keys.size() == 1)
    {
        if (const int64_t key = InfoViewerKeyNumber(keys.front()); key > 0)
            return linkShown(key);
        return true;
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const int64_t key = InfoViewerKeyNumber(keys[i]);
        if (key > 0 && !linkMerged(key, i))
            return false;
    }
    return true;
}

} // namespace

// ---- Saving.

bool PresetInfoViewer::SaveChanges()
{
    if (mController == nullptr || mController->GetPresetBrowser() == nullptr || mInfo.mKeys.empty())
        return false;
    PresetBrowserController& controller = RequireController();
    const int selected = SelectedRowCount();
    TextBox* typeBox = SelectorBox(mTypeSelector);
    TextBox* packBox = SelectorBox(mPackSelector);
    for (TextBox* box : {mNameEditor, typeBox, packBox, mSoundDesignerEditor, mCommentsEditor})
        if (box != nullptr && (box->IsEditing() || box->GetEditor().hasKeyboardFocus(true)))
        {
            box->CommitText();
            box->SetEditMode(false);
        }
    const PresetInfoLookup lookup = MakeLookup();
    const std::string packText = packBox != nullptr ? TrimPresetInfoText(packBox->GetText()) : std::string();
    lookup.CommitTypedName(packText, 0, "Packs", "");
    std::string typeValue = GetSelectedType();
    const std::string subtypeText = typeBox != nullptr ? typeBox->GetText() : std::string();
    if (typeValue.empty() && !subtypeText.empty())
        if (const std::optional<std::string> type = GetTypeOfSubtype(subtypeText))
        {
            typeValue = *type;
            SetSelectorTypes(*type, *type);
        }
    lookup.CommitTypedName(subtypeText, 0, "Types", typeValue);
    if (BrowserCombobox* combobox = TypeCombobox())
        combobox->LockText();

    PresetSelectionInfo edit;
    std::string name = mNameEditor != nullptr ? mNameEditor->GetText() : std::string();
    if (!name.empty() && name.back() == '*')
        name.pop_back();
    name = TrimPresetInfoText(name);
    if (mNameEditor != nullptr)
        mNameEditor->SetText(name);
    edit.mName = name;
    edit.mComment = mCommentsEditor != nullptr ? mCommentsEditor->GetText() : std::string();
    edit.mType = typeValue;
    edit.mTypeKey = controller.GetTypeKeyId(typeValue);
    edit.mSubtype = subtypeText;
    edit.mSubtypeKey = lookup.GetSubtypeKeyId(edit.mSubtype, edit.mType);
    if (edit.mSubtypeKey.empty())
    {
        edit.mSubtype.clear();
        edit.mSubtypeKey = lookup.GetSubtypeKeyId("", edit.mType);
    }
    if (selected >= 2 && edit.mSubtypeKey.empty())
    {
        edit.mType.clear();
        edit.mTypeKey.clear();
    }
    edit.mPack = packText;
    if (packBox != nullptr)
        packBox->SetText(packText);
    edit.mPackKey = lookup.GetPackKeyId(packText, mPresetManager->IsSoundDesignMode());
    edit.mFavorite = mFavoriteButton != nullptr && mFavoriteButton->GetToggleState() ? "1" : "0";
    edit.mSoundDesigner = mSoundDesignerEditor != nullptr ? mSoundDesignerEditor->GetText() : std::string();
    edit.mInstrumentId = mInfo.mInstrumentId;
    edit.mDiffering = EditDifferingFields(edit, mInfo);

    std::string message;
    if (!controller.UpdatePresetsInfo(edit, mInfo, message))
    {
        ShowPopup("Operation canceled", message);
        Display(mInfo);
        return false;
    }
    // The stored record is rebuilt by the refresh the results update
    // causes: work on a copy so that nothing below reads a half-new one.
    const PresetSelectionInfo shown = mInfo;
    // Presets re-filed out of the pack the packs column shows would vanish
    // from the results.
    if (edit.mPack != PresetInfoFields::kMultipleSelection && edit.mPack != shown.mPack &&
        controller.GetPacksController().IsSelected(shown.mPack))
        controller.ResetFilters(false);
    bool pendingCharacteristics = false;
    for (const auto& [type, set] : mCharacteristicSets)
        pendingCharacteristics = pendingCharacteristics || !set->GetPendingNames().empty();
    const bool characteristicsSaved =
        !(selected >= 2 && !pendingCharacteristics) && mCharacteristicsView != nullptr;
    const bool tagsSaved = mTagsSet != nullptr && mTagsView != nullptr &&
                           !(selected >= 2 && mTagsView->GetPendingNames().empty());
    bool failed = false;
    // A preset played from a playlist is renamed inside its playlist: the
    // browser's rows do not hold it.
    const PresetDataId& playing = mPresetManager->GetCurrentPreset().mId;
    if (selected < 2 && playing.mPlaylistPreset != 0 && edit.mName != playing.mName &&
        controller.HasPlaylistController())
    {
        PlaylistController& playlists = controller.GetPlaylistController();
        const auto [playlistIndex, entryIndex] =
            PlaylistPositionOfRow(playlists, playlists.GetSelectedEntry());
        if (playlists.GetSelectedEntry() != -1 &&
            !playlists.RenamePreset(playlistIndex, entryIndex, edit.mName))
            failed = true;
    }
    // The links and every preset's row are one transaction: a save over
    // hundreds of presets commits once, and a failing statement leaves none
    // of them half-saved.
    const PresetBrowserController::PresetsUpdate update = controller.UpdatePresets(
        edit, shown.mKeys, shown.mKeys.size() == 1 || !edit.mComment.empty(), characteristicsSaved, tagsSaved,
        [&](Database& database) {
            return (!characteristicsSaved || SaveCharacteristics(database)) &&
                   (!tagsSaved || SaveTags(database));
        });
    if (!update.Succeeded())
        failed = true;
    if (characteristicsSaved)
    {
        ShowCharacteristics(true);
        ShowCharacteristicSets();
    }
    if (tagsSaved)
    {
        ShowTags(true);
        ShowTagsSet();
    }
    if (controller.HasPlaylistController())
        controller.GetPlaylistController().SaveToFile();
    // One refresh of the vocabulary and of the columns (part of it) once
    // everything is written: each refresh reads every column anew, which
    // over a large index costs as much as the save's database work.
    controller.RefreshFilters(true);
    if (edit.mDiffering.count(PresetInfoFields::kName) != 0)
        controller.UpdateResults(true, selected < 2);
    else
    {
        mPresetManager->mInfoEdit = true;
        controller.UpdateResults(true, true);
        mPresetManager->mInfoEdit = false;
        for (IPresetManager::IListener* listener :
             std::set<IPresetManager::IListener*>(mPresetManager->GetListeners()))
            if (mPresetManager->GetListeners().count(listener) != 0)
                listener->CurrentPresetChanged();
    }
    // A playlist preset has no result row to follow the edit: the GUI
    // learns of it as a selection of the whole instrument.
    if (mPresetManager->GetCurrentPreset().mId.mPlaylistPreset != 0)
        mPresetManager->NotifyCurrentPresetSelected(0);
    GiveFocusToResultList();
    if (failed)
    {
        // A preset the controller could not rewrite keeps its file and row;
        // the user learns of it instead of seeing a silent success.
        ShowPopup("Operation canceled", "Some presets could not be updated.");
        return false;
    }
    return true;
}

void PresetInfoViewer::SavePreset(int value)
{
    if (value == 0 || mPresetManager == nullptr)
        return;
    if (!mEditMode)
    {
        mPresetManager->mSkipRefresh = false;
        mSaveSignal();
        return;
    }
    if (SaveChanges())
    {
        mPresetManager->mSkipRefresh = true;
        mSaveSignal();
        mPresetManager->mSkipRefresh = false;
    }
}

void PresetInfoViewer::SaveAndLoadNextPreset()
{
    SaveChanges();
    if (mController != nullptr)
        mController->SelectPresetWithTimeout(1, true);
}

// ---- Characteristics and tags.

void PresetInfoViewer::ShowCharacteristics(bool editable)
{
    if (mCharacteristicsView == nullptr)
        return;
    mCharacteristicsView->SetLastElement(editable);
    std::map<std::string, std::vector<std::string>> shown;
    MakeLookup().QueryCharacteristicsOfPresets(shown, -1);
    const std::vector<std::string> names = FlattenNameLists(shown);
    mCharacteristicsView->SetItems(names, IsCollecting(), true);
    mCharacteristicsView->SetSelectedNames(names, true);
}

void PresetInfoViewer::ShowCharacteristicSets()
{
    if (mController == nullptr)
        return;
    std::map<std::string, std::vector<std::string>> all;
    mController->GetCharacteristicsByType(all);
    std::map<std::string, std::vector<std::string>> shown;
    MakeLookup().QueryCharacteristicsOfPresets(shown, -1);
    const std::vector<std::string> selected = FlattenNameLists(shown);
    for (const auto& [type, set] : mCharacteristicSets)
    {
        const auto found = all.find(type);
        if (found == all.end())
            continue;
        std::vector<std::string> items = found->second;
        if (mEditableCharacteristics)
            items.emplace_back(Names::kAddItemName);
        set->SetItems(items, IsCollecting(), true);
        set->SetSelectedNames(selected, true);
    }
}

void PresetInfoViewer::ShowTags(bool editable)
{
    if (mTagsView == nullptr)
        return;
    mTagsView->SetLastElement(editable);
    std::vector<std::string> names;
    MakeLookup().QueryTagsOfPresets(names, -1);
    mTagsView->SetItems(names, IsCollecting(), true);
    mTagsView->SetSelectedNames(names, true);
}

void PresetInfoViewer::ShowTagsSet()
{
    if (mTagsSet == nullptr || mController == nullptr)
        return;
    std::vector<std::string> names;
    mController->GetModel().GetDatabase().execute("SELECT DISTINCT name FROM Tags", CollectTexts, &names);
    const auto lowered = [](const std::string& text)
    { return juce::String(text).toLowerCase().toStdString(); };
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b)
                     {
                         const bool aFirst = a == Names::kFirstTag;
                         const bool bFirst = b == Names::kFirstTag;
                         if (aFirst != bFirst)
                             return aFirst;
                         return lowered(a) < lowered(b);
                     });
    names.emplace_back(Names::kAddItemName);
    mTagsSet->SetItems(names, IsCollecting(), true);
    std::vector<std::string> selected;
    MakeLookup().QueryTagsOfPresets(selected, -1);
    mTagsSet->SetSelectedNames(selected, true);
}

void PresetInfoViewer::AddOrRemoveCharacteristicsView(const std::string& name, int state)
{
    if (mCharacteristicsView == nullptr)
        return;
    mCharacteristicsView->SetNameState(state > 0 ? 1 : 0, name, false, false);
    if (mCharacteristicSets.empty())
        return;
    std::vector<std::string> items;
    for (const auto& [type, set] : mCharacteristicSets)
    {
        const std::vector<std::string> names = set->GetSelectedNames();
        items.insert(items.end(), names.begin(), names.end());
    }
    mCharacteristicsView->SetItems(items, IsCollecting(), false);
    mCharacteristicsView->SetSelectedNames(items, false);
}

void PresetInfoViewer::AddOrRemoveCharacteristicsSet(const std::string& name, int state)
{
    if (mCharacteristicSets.empty() || mCharacteristicsView == nullptr)
        return;
    const std::vector<std::string> selected = mCharacteristicsView->GetSelectedNames();
    for (const auto& [type, set] : mCharacteristicSets)
    {
        if (InfoViewerContains(set->GetItemNames(), name))
            set->SetNameState(state > 0 ? 1 : 0, name, false, false);
        set->SetSelectedNames(selected, false);
    }
}

void PresetInfoViewer::AddOrRemoveTagsView(const std::string& name, int state)
{
    if (mTagsView == nullptr)
        return;
    mTagsView->SetNameState(state > 0 ? 1 : 0, name, false, false);
    if (mTagsSet == nullptr)
        return;
    const std::vector<std::string> names = mTagsSet->GetSelectedNames();
    // The toggle just recorded stays pending: over several presets it is
    // the only trace of the change the save merges into each preset.
    mTagsView->SetItems(names, IsCollecting(), false);
    mTagsView->SetSelectedNames(names, false);
}

void PresetInfoViewer::AddOrRemoveTagsSet(const std::string& name, int state)
{
    if (mTagsSet == nullptr)
        return;
    mTagsSet->SetNameState(state > 0 ? 1 : 0, name, false, false);
    if (mTagsView != nullptr)
        mTagsSet->SetSelectedNames(mTagsView->GetSelectedNames(), false);
}

bool PresetInfoViewer::SaveCharacteristics(Database& database)
{
    if (mController == nullptr)
        return true;
    std::map<std::string, std::vector<std::pair<std::string, int>>> pending;
    std::map<std::string, std::vector<std::string>> byType;
    for (const auto& [type, set] : mCharacteristicSets)
    {
        pending[type] = set->GetPendingNames();
        std::vector<std::string> names = set->GetSelectedNames();
        names.erase(std::remove(names.begin(), names.end(), std::string(Names::kAddItemName)), names.end());
        byType[type] = names;
    }
    PresetIndexWriter writer(database);
    writer.InsertCharacteristics(byType);
    const PresetInfoLookup lookup = MakeLookup();
    return InfoViewerLinkEveryKey(
        mInfo.mKeys, [&](int64_t key) { return writer.LinkPresetToCharacteristics(key, byType); },
        [&](int64_t key, std::size_t i)
        {
            std::map<std::string, std::vector<std::string>> existing;
            lookup.QueryCharacteristicsOfPresets(existing, static_cast<int32_t>(i));
            std::map<std::string, std::vector<std::string>> merged;
            for (const auto& [type, names] : existing)
            {
                const auto changes = pending.find(type);
                for (const std::string& characteristic : names)
                    if (changes == pending.end() ||
                        InfoViewerPendingState(changes->second, characteristic) != 0)
                        merged[type].push_back(characteristic);
            }
            for (const auto& [type, changes] : pending)
            {
                std::vector<std::string>& names = merged[type];
                for (const auto& [characteristic, state] : changes)
                    if (state != 0 && !InfoViewerContains(names, characteristic))
                        names.push_back(characteristic);
            }
            return writer.LinkPresetToCharacteristics(key, merged);
        });
}

bool PresetInfoViewer::SaveTags(Database& database)
{
    if (mTagsView == nullptr || mTagsSet == nullptr || mController == nullptr)
        return true;
    std::vector<std::string> names = mTagsView->GetSelectedNames();
    names.erase(std::remove(names.begin(), names.end(), std::string(Names::kAddItemName)), names.end());
    PresetIndexWriter writer(database);
    const PresetInfoLookup lookup = MakeLookup();
    const std::vector<std::pair<std::string, int>> pending = mTagsView->GetPendingNames();
    // A typed tag gets its row before any preset links to it.
    std::vector<std::string> added = names;
    for (const auto& [tag, state] : pending)
        if (state != 0 && tag != Names::kAddItemName)
            added.push_back(tag);
    writer.InsertTagNames(added);
    return InfoViewerLinkEveryKey(
        mInfo.mKeys, [&](int64_t key) { return writer.LinkPresetToTags(key, names); },
        [&](int64_t key, std::size_t i)
        {
            std::vector<std::string> existing;
            lookup.QueryTagsOfPresets(existing, static_cast<int32_t>(i));
            std::set<std::string> merged;
            for (const std::string& tag : existing)
                if (InfoViewerPendingState(pending, tag) != 0)
                    merged.insert(tag);
            for (const auto& [tag, state] : pending)
                if (state != 0 && tag != Names::kAddItemName)
                    merged.insert(tag);
            return writer.LinkPresetToTags(key, std::vector<std::string>(merged.begin(), merged.end()));
        });
}

// ---- Deletion and favourites.

void PresetInfoViewer::DeletePresets(int value)
{
    if (value == 0 || mController == nullptr || mController->GetPresetBrowser() == nullptr ||
        mMessagePopup == nullptr)
        return;
    if (mEditMode)
    {
        Display(mInfo);
        mEditMode = false;
        UpdateEditState();
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Presets");
    if (!IsSelectionEditable())
    {
        mMessagePopup->SetMessage("You are not allowed to delete the selected presets");
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true, true);
        mMessagePopup->setVisible(true);
        return;
    }
    // The presets asked about, fixed now: the selection may change while the
    // question is open, and the answer is about these presets only.
    std::vector<std::pair<int64_t, std::string>> presets;
    for (const std::string& text : mInfo.mKeys)
        if (const int64_t key = InfoViewerKeyNumber(text); key > 0)
            presets.emplace_back(key, mController->GetPresetFilePathByKey(key));
    // A shown preset without a row (an empty key) cannot be deleted: asking
    // about it would promise a deletion that never happens.
    const std::size_t count = presets.size();
    if (count == 0)
        return;
    mMessagePopup->SetMessage("Are you sure you want to delete " + std::to_string(count) +
                              (count == 1 ? " preset ?" : " presets ?"));
    SafePointer<PresetInfoViewer> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self, presets]
        {
            if (self == nullptr)
                return true;
            self->Guarded(Names::kDeletePreset, [&] { self->ConfirmDeletePresets(presets); });
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->setVisible(true);
}

bool PresetInfoViewer::ConfirmDeletePresets(const std::vector<std::pair<int64_t, std::string>>& presets)
{
    PresetBrowserController& controller = RequireController();
    // While a playlist row is current the answer is about the playlists
    // only: the entry's preset leaves them, its file stays, and no file of
    // the browser's selection is touched.
    if (controller.HasPlaylistController() && controller.GetPlaylistController().GetSelectedEntry() != -1)
    {
        PlaylistController& playlists = controller.GetPlaylistController();
        const PlaylistPresetEntry entry = playlists.GetCurrentPresetInfo();
        if (!entry.mFilePath.empty())
            playlists.RemovePresetFromPlaylists({entry.mFilePath});
        controller.RefreshFilters(true);
        return true;
    }
    const std::string loaded = controller.GetCurrentPresetPath();
    bool loadedWent = false;
    bool failed = false;
    for (const auto& [key, path] : presets)
    {
        const std::string stored = controller.GetPresetFilePathByKey(key);
        if (stored.empty())
            continue; // gone already: nothing of another preset is touched
        if (!controller.DeletePreset(key, stored))
        {
            failed = true;
            continue;
        }
        if (!loaded.empty() && GetCanonicalPath(stored) == GetCanonicalPath(loaded))
            loadedWent = true;
    }
    if (failed)
        ShowPopupLater("Delete Presets", "Some presets could not be deleted.");
    controller.RefreshFilters(true);
    controller.UpdateSmartFilledControllers(true);
    controller.UpdateResults(true, true);
    // Another preset replaces the loaded one only when that one is gone;
    // the load goes through the controller's own path.
    if (loadedWent && !controller.GetResultRows().empty())
        controller.LoadResultRow(0);
    return true;
}

void PresetInfoViewer::SetPresetFavorite(int value)
{
    if (mController == nullptr)
        return;
    const bool favorite = value > 0;
    mController->SetFavorite(mInfo.mKeys, favorite);
    if (SelectedRowCount() >= 2 || mPresetManager == nullptr)
        return;
    mPresetManager->SetCurrentPresetLiked(favorite);
    for (IPresetManager::IListener* listener :
         std::set<IPresetManager::IListener*>(mPresetManager->GetListeners()))
        if (mPresetManager->GetListeners().count(listener) != 0)
            listener->CurrentPresetChanged();
}

} // namespace Velkaro::JuceVelkaroLib
