// The preset manager's road for bundles: export with the files the presets
// need, import with the carried files placed by the plug-in, and saving the
// imported presets as user presets.
#include "jucevelkarolib/src/preset/IPresetManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/preset/PresetBundle.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

bool IPresetManager::Export(const std::string& bundlePath, std::vector<PresetData>& presets)
{
    if (mPresetParamWrapper)
    {
        // Unsaved edits of the current preset travel with it.
        for (PresetData& preset : presets)
        {
            if (preset.mId.mPackName == mCurrentPreset.mId.mPackName &&
                preset.mId.mName == mCurrentPreset.mId.mName)
            {
                mPresetParamWrapper->SelectForPresetCapture();
                preset = GetPresetDataFromParamWrapper(*mPresetParamWrapper, *this, 0);
                break;
            }
        }
    }
    return PresetBundle::Export(bundlePath, presets,
                                [this](PresetData& preset, std::vector<FileToExport>& files)
                                { AddFilesToExport(preset, files, false); });
}

bool IPresetManager::Import(const std::string& bundlePath, std::vector<PresetData>& presets,
                            std::vector<std::string>* dropped, std::string* movedFrom)
{
    const bool whole = PresetBundle::Import(
        bundlePath, presets,
        [this](PresetData& preset, std::vector<FileToImport>& files)
        { PrepareImportedFiles(preset, files, false); },
        GetImportedFilesFolder(), dropped);
    const std::string bank = presets.empty() ? std::string() : presets.front().mId.mPackName;
    const bool saved = AddPresetsToDataBase(presets, true);
    if (movedFrom != nullptr)
        *movedFrom = !presets.empty() && presets.front().mId.mPackName != bank ? bank : std::string();
    // A preset that could not be saved is a failed import too.
    return whole && saved;
}

namespace
{

namespace fs = std::filesystem;

// Bounds the search for a free name: past it the preset is not saved rather
// than written over another.
constexpr int kMaxNameSuffix = 9999;

void ImportLog(int line, const std::string& message)
{
    GetLogger().Log("preset", CLog::Error, "IPresetManager:", line, " [ AddPresetsToDataBase ] ", message);
}

} // namespace

std::string IPresetManager::GetImportedPresetPath(const PresetDataId& id) const
{
    PresetDataId placed = id;
    placed.mIsFactory = IsSoundDesignActive();
    return PresetDataId::GetFilePath(placed, mPresetsRootFolder + "/" + GetInstrumentName(id.mInstrumentId));
}

bool IPresetManager::IsImportedPresetStored(const PresetDataId& id, bool matchFactory) const
{
    // The disk is asked as well: the index may not know every file yet, and
    // a stored file must never be written over by an import.
    std::error_code error;
    if (fs::exists(GetImportedPresetPath(id), error))
        return true;
    return mPresetBrowserController && !mPresetBrowserController->GetPresetFilePath(id, matchFactory).empty();
}

bool IPresetManager::AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersions)
{
    if (presets.empty())
        return true;
    std::error_code error;
    // Every imported preset goes into the pack of the first one, renamed
    // when a preset of the bundle is already stored.
    std::string pack = presets.front().mId.mPackName;
    const uint32_t instrument = presets.front().mId.mInstrumentId;
    const auto packTaken = [this, instrument, &error](const std::string& candidate)
    {
        PresetDataId probe;
        probe.mInstrumentId = instrument;
        probe.mPackName = candidate;
        probe.mName = "_";
        probe.mIsFactory = IsSoundDesignActive();
        const bool onDisk = fs::exists(fs::path(GetImportedPresetPath(probe)).parent_path(), error);
        return onDisk || (mPresetBrowserController && mPresetBrowserController->PackExists(candidate));
    };
    const bool collides =
        std::any_of(presets.begin(), presets.end(),
                    [this](const PresetData& preset) { return IsImportedPresetStored(preset.mId, false); });
    if (collides)
    {
        std::string candidate = PresetBundle::StripNumberSuffix(pack);
        for (int n = 1; packTaken(candidate) && n <= kMaxNameSuffix; ++n)
            candidate = pack + "_" + std::to_string(n);
        pack = candidate;
    }

    bool allSaved = true;
    for (PresetData& preset : presets)
    {
        preset.mId.mPackName = pack;
        preset.mId.mIsFactory = false;
        if (IsImportedPresetStored(preset.mId, true))
        {
            const std::string name = preset.mId.mName;
            PresetDataId probe = preset.mId;
            probe.mName = PresetBundle::StripNumberSuffix(name);
            // The name test covers every pack of the index.
            const auto nameTaken = [this, &probe]
            {
                return IsImportedPresetStored(probe, true) ||
                       (mPresetBrowserController && mPresetBrowserController->PresetNameExists(probe.mName));
            };
            int d = 1;
            for (; nameTaken() && d <= kMaxNameSuffix; ++d)
                probe.mName = name + "_" + std::to_string(d);
            if (nameTaken())
            {
                ImportLog(__LINE__, "Import : could not save to file " + PresetDataId::ToString(preset.mId) +
                                        " (no free name)");
                allSaved = false;
                continue;
            }
            preset.mId.mName = probe.mName;
        }
        bool saved = false;
        try
        {
            // One refresh of the browser follows the whole import.
            mSkipRefresh = true;
            saved = SaveToFileFromFullPath(preset, 0, keepVersions, false);
        }
        catch (const std::exception& failure)
        {
            ImportLog(__LINE__, failure.what());
        }
        mSkipRefresh = false;
        if (!saved)
        {
            ImportLog(__LINE__, "Import : could not save to file " + PresetDataId::ToString(preset.mId));
            allSaved = false;
        }
    }
    if (mPresetBrowserController)
        mPresetBrowserController->UpdateSmartFilledControllers(true);
    return allSaved;
}

} // namespace Velkaro::JuceVelkaroLib
