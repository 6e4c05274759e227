// The preset manager's road for bundles: export with the files the presets
// need, import with the carried files placed by the plug-in, and saving the
// imported presets as user presets.
#include "jucevelkarolib/src/Preset/IPresetManager.h"

#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/Preset/PresetBundle.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

bool IPresetManager::Export(const std::string& bundlePath, std::vector<PresetData>& presets)
{
    // Without a parameter wrapper the presets are exported exactly as they were passed in.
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

bool IPresetManager::Import(const std::string& bundlePath, std::vector<PresetData>& imported)
{
    std::vector<PresetData> read;
    const bool whole = PresetBundle::Import(
        bundlePath, read,
        [this](PresetData& preset, std::vector<FileToImport>& files)
        { PrepareImportedFiles(preset, files, false); },
        GetImportedFilesFolder());
    if (!whole)
        return false;
    // Only what this bundle brought is saved; the caller's earlier entries
    // are not touched.
    const bool saved = AddPresetsToDataBase(read);
    // Handed over even when some could not be saved: false here can mean "read but not all saved".
    // The names are those left by the numbering in AddPresetsToDataBase.
    for (PresetData& preset : read)
        imported.push_back(std::move(preset));
    return saved;
}

// Saves each preset under a free user name and edits the identities in place, so the caller sees
// the names really used. One failed save does not stop the rest; it only turns the answer to false
// and leaves that path out of savedPaths.
bool IPresetManager::AddPresetsToDataBase(std::vector<PresetData>& presets,
                                          std::vector<std::string>* savedPaths)
{
    namespace fs = std::filesystem;
    bool allSaved = true;
    for (PresetData& preset : presets)
    {
        // Cleared before the path is built, so that the path follows from a user identity.
        preset.mId.mIsFactory = false;
        const std::string root = mPresetsRootFolder + "/" + GetInstrumentName(preset.mId.mInstrumentId);
        // The number is stripped so that suffixes do not pile up: a taken "Pad_3" is tried as
        // "Pad_1", then "Pad_2", not as "Pad_3_1". A name whose path is free keeps its number.
        const std::string base = PresetBundle::StripNumberSuffix(preset.mId.mName);
        std::error_code error;
        std::string path = PresetDataId::GetFilePath(preset.mId, root);
        for (int n = 1; fs::exists(path, error) && n < 10000; ++n)
        {
            preset.mId.mName = base + "_" + std::to_string(n);
            path = PresetDataId::GetFilePath(preset.mId, root);
        }
        bool written = false;
        // WritePresetFile throws when the parent folders cannot be made; caught here, that counts
        // as one failed save.
        try
        {
            written = WritePresetFile(path, preset);
        }
        catch (const std::exception& failure)
        {
            GetLogger().Log("preset", CLog::Error, failure.what());
        }
        if (!written)
        {
            GetLogger().Log("preset", CLog::Error, "Import : could not save to file ",
                            PresetDataId::ToString(preset.mId));
            allSaved = false;
            continue;
        }
        if (savedPaths != nullptr)
            savedPaths->push_back(path);
    }
    // One update after the loop serves all presets, and it also runs after partial failure, since
    // others may have been saved.
    if (mPresetBrowserController && !presets.empty())
        mPresetBrowserController->UpdateSmartFilledControllers(true);
    return allSaved;
}

} // namespace Velkaro::JuceVelkaroLib
