// The preset manager's road to disk: saving a preset into its place (or its
// playlist entry's file) and into the browser's database, saving the present
// values under a chosen identity, and the temporary files of the "tmp"
// folder.
#include "jucevelkarolib/src/preset/IPresetManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

void PresetSaveLog(int level, int line, const char* tag, const char* operation, const std::string& message)
{
    GetLogger().Log("preset", level, tag, ":", line, " [ ", operation, " ] ", message);
}

bool HasPackAndName(const PresetDataId& id)
{
    return !id.mName.empty() && !id.mPackName.empty();
}

} // namespace

bool IPresetManager::SaveToFileFromFullPath(const PresetData& preset, unsigned slot, bool keepVersions,
                                            bool refreshFlag)
{
    PresetData copy = preset;
    copy.mId.mIsFactory = IsSoundDesignActive();
    if (slot != 0)
        copy.ConvertBrimselSlotToPluginSingle(slot);
    PresetData::DeriveVariationIndex(copy, InstrumentVariations());
    copy.RefreshPartInstruments();
    if (!keepVersions && mPresetParamWrapper)
        PresetData::RefreshVersions(*mPresetParamWrapper, copy);
    // A part slot's values name their samples by that slot's folders.
    if (mPresetParamWrapper && slot == 0)
        mPresetParamWrapper->MakeSamplesPortable(copy);

    std::string path;
    bool refused = false;
    if (copy.mId.mPlaylistPreset != 0)
    {
        copy.mId.mPlaylistPresetMappingInitialized = true;
        if (!mPresetBrowserController)
        {
            // The file of a playlist preset is known only to the browser's
            // playlists: without them there is nowhere to save it.
            PresetSaveLog(CLog::Error, __LINE__, "PresetData", "SaveToFileFromFullPath",
                          "no playlist to save the preset in : " + PresetDataId::ToString(copy.mId));
            refused = true;
        }
        else
        {
            path = mPresetBrowserController->GetCurrentPlaylistPresetPath();
            if (!HasPackAndName(copy.mId))
            {
                PresetSaveLog(CLog::Error, __LINE__, "PresetData", "SaveToFileFromFullPath",
                              "can not save a preset that has no pack nor preset name : " +
                                  PresetDataId::ToString(copy.mId));
                refused = true;
            }
            else if (path.empty())
            {
                PresetSaveLog(CLog::Error, __LINE__, "PresetData", "SaveToFileFromFullPath",
                              "the current playlist entry has no file : " + PresetDataId::ToString(copy.mId));
                refused = true;
            }
        }
    }
    else
    {
        const std::string root = mPresetsRootFolder + "/" + GetInstrumentName(copy.mId.mInstrumentId);
        if (!HasPackAndName(copy.mId))
        {
            PresetSaveLog(CLog::Error, __LINE__, "PresetData", "SaveToFile",
                          "can not save a preset that has no pack nor preset name : " +
                              PresetDataId::ToString(copy.mId));
            refused = true;
        }
        else
        {
            path = PresetDataId::GetFilePath(copy.mId, root);
        }
    }

    if (!refused && WritePresetFile(path, copy))
    {
        RecordSavedPreset(copy.mId, path, refreshFlag);
        return true;
    }
    PresetSaveLog(CLog::Error, __LINE__, "IPresetManager", "SavePresetFileAndUpdatePresetList",
                  "could not save to file " + PresetDataId::ToString(copy.mId));
    return false;
}

bool IPresetManager::SaveToFileAtPath(const PresetData& preset, const std::string& path, bool refreshFlag)
{
    PresetData copy = preset;
    PresetData::DeriveVariationIndex(copy, InstrumentVariations());
    copy.RefreshPartInstruments();
    if (mPresetParamWrapper)
        mPresetParamWrapper->MakeSamplesPortable(copy);
    if (path.empty() || !HasPackAndName(copy.mId) || copy.mId.mPlaylistPreset != 0)
    {
        PresetSaveLog(CLog::Error, __LINE__, "PresetData", "SaveToFileAtPath",
                      "can not save this preset in place : " + PresetDataId::ToString(copy.mId));
        mSkipRefresh = false;
        return false;
    }
    if (WritePresetFile(path, copy))
    {
        RecordSavedPreset(copy.mId, path, refreshFlag);
        return true;
    }
    PresetSaveLog(CLog::Error, __LINE__, "IPresetManager", "SaveToFileAtPath",
                  "could not save to file " + path);
    mSkipRefresh = false;
    return false;
}

void IPresetManager::RecordSavedPreset(const PresetDataId& id, const std::string& path, bool refreshFlag)
{
    if (mPresetBrowserController)
    {
        mPresetBrowserController->RecordPresetFile(id, path, 0, true);
        if (!mSkipRefresh)
        {
            mPresetBrowserController->UpdateSmartFilledControllers(false);
            mPresetBrowserController->UpdateResults(true, refreshFlag);
        }
    }
    mSkipRefresh = false;
}

bool IPresetManager::SavePresetAs(const PresetData& target, unsigned slot, bool makeCurrent)
{
    RequirePresetParamWrapper();
    mPresetParamWrapper->SelectForPresetCapture();
    PresetData saved = GetPresetDataFromParamWrapper(*mPresetParamWrapper, *this, static_cast<int>(slot));
    if (mPresetBrowserController)
        mPresetBrowserController->BeforePresetSave(saved);
    saved.mId = target.mId;
    saved.mSlots = target.mSlots;
    saved.mSlotPresetLists = target.mSlotPresetLists;
    const bool ok = SaveToFileFromFullPath(saved, slot, false, makeCurrent);
    if (!makeCurrent || !ok)
        return ok;
    const PresetDataId& current = mCurrentPreset.mId;
    const bool changed = saved.mId.mName != current.mName || saved.mId.mPackName != current.mPackName ||
                         saved.mId.mInstrumentId != current.mInstrumentId;
    if (!changed)
    {
        LoadPresetOnSlot(saved, slot);
        // The file now holds what is heard: the history's earlier points
        // of an unmodified preset hold it no longer.
        if (WrapperLib::IUndoSystem* undo = GetUndoSystem())
            undo->MarkCleanPoint(true);
        return true;
    }
    // The switch to the new identity is one undoable change, closed on
    // every way out.
    struct UndoBracket
    {
        IPresetManager& mManager;
        bool mOpen = true;
        explicit UndoBracket(IPresetManager& manager) : mManager(manager)
        {
            mManager.BeginUndoablePresetChange(0);
        }
        void Close()
        {
            mOpen = false;
            mManager.EndUndoablePresetChange();
        }
        ~UndoBracket()
        {
            if (mOpen)
                mManager.ResetUndoSnapshot();
        }
    } bracket(*this);
    LoadPresetOnSlot(saved, slot);
    bracket.Close();
    // The save listed the new file while the preset it was saved from still
    // played: the browser's selection moves to the row that plays now, not
    // the look-alike it came from.
    if (mPresetBrowserController)
        static_cast<void>(mPresetBrowserController->RefreshCurrentSelection());
    return true;
}

void IPresetManager::MarkCurrentPresetSaved()
{
    if (WrapperLib::IUndoSystem* undo = GetUndoSystem())
        undo->MarkSavedPoint();
    if (!IsModified())
        return;
    SetModified(false);
    // The shown name drops its mark as after a restore.
    PostMessage(kCurrentPresetRestored);
}

std::string IPresetManager::GetTmpPresetPath(const PresetData& preset) const
{
    // The name comes from a preset: it stays one file inside "tmp".
    return GetDatabaseFolder() + "/tmp/" + SanitisePathComponent(preset.mId.mName);
}

bool IPresetManager::SaveCurrentPresetToTmp(std::string& path)
{
    RequirePresetParamWrapper();
    mPresetParamWrapper->SelectForPresetCapture();
    PresetData preset = GetPresetDataFromParamWrapper(*mPresetParamWrapper, *this, 0);
    path = GetTmpPresetPath(preset);
    return WritePresetFile(path, preset);
}

bool IPresetManager::SaveSlotPresetToTmp(std::string& path, unsigned slot)
{
    RequirePresetParamWrapper();
    mPresetParamWrapper->SelectForPresetCapture();
    PresetData preset = GetPresetDataFromParamWrapper(*mPresetParamWrapper, *this, static_cast<int>(slot));
    preset.ConvertBrimselSlotToPluginSingle(slot);
    path = GetTmpPresetPath(preset);
    return WritePresetFile(path, preset);
}

bool IPresetManager::SaveFileSlotToTmp(std::string& path, unsigned slot, const std::string& sourcePath)
{
    PresetData preset;
    if (!ReadPresetFile(sourcePath, preset, true, true))
        return false;
    preset.ConvertBrimselSlotToPluginSingle(slot);
    path = GetTmpPresetPath(preset);
    return WritePresetFile(path, preset);
}

} // namespace Velkaro::JuceVelkaroLib
