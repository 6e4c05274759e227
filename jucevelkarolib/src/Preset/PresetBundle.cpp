/*
 * Packs presets with the files they need into one ZIP and unpacks them again. Export lets a
 * callback name the files, appends their contents to the preset's text archive and adds the result
 * as an entry. Import runs the other way in two phases: it parses and checks all entries in
 * memory, then writes the carried files, and hands over the presets last. No state is kept between
 * calls, and faults are logged here, so callers mostly see just true or false.
 */
#include "jucevelkarolib/src/Preset/PresetBundle.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/Preset/PresetArchive.h"
#include "ziptool/src/ZipFile.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

void BundleLog(const char* operation, const std::string& message)
{
    GetLogger().Log("preset", CLog::Error, "PresetBundle [ ", operation, " ] ", message);
}

void TrimTrailingBlanks(std::string& text)
{
    // The test for empty must come first, as back() on an empty string is undefined.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

// The parsed form of one entry, held until every entry has been read.
struct ImportedBundleEntry
{
    PresetData mPreset;
    std::vector<FileToImport> mFiles;
};

} // namespace

// Empty parts are dropped together with their slash, so an instrument id outside the table gives
// "User/<pack>/<name>". Pack and name are sanitised first: a name "a/b" becomes "a_b" and cannot
// add a level.
std::string PresetBundle::GetEntryName(const PresetDataId& id)
{
    std::string name;
    const auto& table = InstrumentTable();
    const auto add = [&name](const std::string& part)
    {
        if (part.empty())
            return;
        if (!name.empty())
            name += '/';
        name += part;
    };
    add(id.mInstrumentId < table.size() ? table[id.mInstrumentId].mName : std::string());
    add("User");
    add(IPresetManager::SanitisePathComponent(id.mPackName));
    add(IPresetManager::SanitisePathComponent(id.mName));
    return name;
}

std::string PresetBundle::StripNumberSuffix(const std::string& text)
{
    // Only the last suffix goes: "Pad_2_7" gives "Pad_2". Text without "_", such as "808", is
    // returned whole, and so is "Pad_", whose tail is empty.
    const auto cut = text.rfind('_');
    const std::string tail = cut == std::string::npos ? text : text.substr(cut + 1);
    if (tail.empty() || tail[0] < '0' || tail[0] > '9')
        return text;
    return cut == std::string::npos ? text : text.substr(0, cut);
}

std::string PresetBundle::ResolveCarriedFilePath(const std::string& path, const std::string& filesFolder)
{
    // A std::string can hold a NUL, but system file calls stop at it, so the path checked here
    // would differ from the path opened.
    if (path.empty() || filesFolder.empty() || path.find('\0') != std::string::npos)
        return std::string();
    const fs::path folder = fs::path(filesFolder).lexically_normal();
    if (!folder.is_absolute())
        return std::string();
    fs::path given(path);
    // Tested before normalising, which would fold the ".." away: "a/../b" is refused although it
    // would end as "b".
    for (const auto& part : given)
        if (part == "..")
            return std::string();
    // Compared by path component, not by text. With the folder "/s", "kick/a.wav" becomes
    // "/s/kick/a.wav" and is relative "kick/a.wav", so it passes; "/s2/a.wav" is relative
    // "../s2/a.wav" and is refused.
    const fs::path target = (given.is_absolute() ? given : folder / given).lexically_normal();
    // The target must be a file strictly below the folder.
    const fs::path relative = target.lexically_relative(folder);
    // Empty means there is no common root, "." is the folder itself, and a target without a file
    // name ends in a slash.
    if (relative.empty() || relative == "." || *relative.begin() == ".." || !target.has_filename())
        return std::string();
    return target.string();
}

// Changes the caller's presets in place. A preset or file that has to be left out does not make
// the answer false; only a failure to write the bundle does, so callers who care must look at
// omissions.
bool PresetBundle::Export(const std::string& bundlePath, std::vector<PresetData>& presets,
                          const ExportCallback& callback, std::vector<std::string>* omissions)
{
    const auto omit = [omissions](const std::string& message)
    {
        BundleLog("Export", message);
        if (omissions != nullptr)
            omissions->push_back(message);
    };
    std::error_code error;
    if (fs::exists(bundlePath, error))
        GetLogger().Log("preset", CLog::Notice,
                        "This file is already existing, it is replaced: ", bundlePath);
    ZipFile zip;
    for (PresetData& preset : presets)
    {
        if (preset.mId.mInstrumentId == InstrumentIds::kPresetPlayer2 && preset.mId.mMode == 0)
            preset.ConvertBrimselSlotToPluginSingle(1);
        // A bundled preset travels as a user preset. Its factory origin is recorded before the
        // flag is cleared; a preset that was not factory keeps the origin it already had.
        if (preset.mId.mIsFactory)
        {
            preset.mId.mOriginalPackName = preset.mId.mPackName;
            preset.mId.mOriginalPresetName = preset.mId.mName;
            preset.mId.mIsFactory = false;
        }
        const std::string entryName = GetEntryName(preset.mId);
        std::vector<FileToExport> wanted;
        // Called before the preset is serialised, so whatever the callback changes in it reaches
        // the archive.
        if (callback)
            callback(preset, wanted);
        std::ostringstream stream;
        WritePresetDataToStream(stream, preset);
        std::vector<FileToImport> carried;
        for (const FileToExport& file : wanted)
        {
            std::ifstream in(file.mSourcePath, std::ios::binary);
            if (!in)
            {
                omit("Couldn't find file to export: " + file.mSourcePath);
                continue;
            }
            try
            {
                FileToImport record;
                // The record carries the bundle path, not the source path, so the importing side
                // resolves the former.
                record.mFilePath = file.mBundlePath;
                record.mFileContent = ReadStreamToString(in);
                carried.push_back(std::move(record));
            }
            catch (const std::exception&)
            {
                omit("Failed to read file for export: " + file.mSourcePath);
            }
        }
        // Without files no second archive is written at all; Import tells the two cases apart by
        // the bytes left after the first.
        if (!carried.empty())
            WriteFilesToImportToStream(stream, carried);
        if (!stream)
        {
            omit("Failed to write preset for export: " + PresetDataId::ToString(preset.mId));
            continue;
        }
        std::istringstream content(stream.str());
        // Two presets can share an entry name: "a/b" and "a_b" in one pack both end as "a_b". The
        // first stays and the second is reported as left out.
        if (!zip.AddFile(entryName, content))
            omit("Preset left out, its entry is already in the bundle: " + entryName);
    }
    if (!zip.WriteFile(bundlePath))
    {
        omit("Couldn't write the bundle: " + bundlePath);
        return false;
    }
    return true;
}

bool PresetBundle::Import(const std::string& bundlePath, std::vector<PresetData>& presets,
                          const ImportCallback& callback, const std::string& filesFolder)
{
    std::error_code error;
    if (!fs::is_regular_file(bundlePath, error))
    {
        BundleLog("Import", "can only import regular files : " + bundlePath);
        return false;
    }
    ZipFile zip;
    try
    {
        std::ifstream in(bundlePath, std::ios::binary);
        zip.Read(in);
    }
    catch (const std::exception& failure)
    {
        BundleLog("Import", "Couldn't read the bundle " + bundlePath + " With error : " + failure.what());
        return false;
    }
    if (zip.mData.empty())
    {
        BundleLog("Import", "The bundle holds no preset: " + bundlePath);
        return false;
    }

    std::vector<ImportedBundleEntry> entries;
    for (const auto& [name, content] : zip.mData)
    {
        try
        {
            ImportedBundleEntry entry;
            std::istringstream stream(content);
            ReadPresetDataFromStream(entry.mPreset, stream);
            // Trimmed before the test below, so that a name made of spaces counts as empty. An
            // entry with neither pack nor name is skipped without failing the import.
            TrimTrailingBlanks(entry.mPreset.mId.mPackName);
            TrimTrailingBlanks(entry.mPreset.mId.mName);
            if (entry.mPreset.mId.mPackName.empty() && entry.mPreset.mId.mName.empty())
                continue;
            entry.mPreset.mId.NormalisePresetTypes();
            const auto position = stream.tellg();
            // tellg() gives -1 on a failed stream, which must be ruled out before the cast makes
            // it a huge size. A single byte left over, such as a final line break, is not a second
            // archive.
            if (stream && position >= 0 && content.size() - static_cast<std::size_t>(position) >= 2)
                ReadFilesToImportFromStream(entry.mFiles, stream);
            // Runs before the paths are resolved, so a path the callback sets is checked like one
            // from the bundle.
            if (callback)
                callback(entry.mPreset, entry.mFiles);
            for (FileToImport& file : entry.mFiles)
            {
                const std::string target = ResolveCarriedFilePath(file.mFilePath, filesFolder);
                if (target.empty())
                {
                    BundleLog("Import",
                              "Refused additional file outside the samples folder: " + file.mFilePath);
                    return false;
                }
                // Exactly 268435456 bytes still pass. One refused file rejects the whole bundle,
                // while nothing has been written yet.
                if (file.mFileContent.size() > kMaxCarriedFileBytes)
                {
                    BundleLog("Import", "Refused oversized additional file: " + file.mFilePath);
                    return false;
                }
                // The write loop below uses this resolved path, so the place written is the place
                // that was checked.
                file.mFilePath = target;
            }
            entries.push_back(std::move(entry));
        }
        catch (const std::exception& failure)
        {
            BundleLog("Import", "Couldn't import file: " + name + " With error : " + failure.what());
            return false;
        }
        catch (...)
        {
            BundleLog("Import", "Couldn't import file: " + name);
            return false;
        }
    }

    // Every entry is whole: only now does anything reach the disk. Files
    // created here are removed again when a later one cannot be written.
    std::vector<std::string> created;
    const auto rollBack = [&created]
    {
        std::error_code ignored;
        for (const std::string& path : created)
            fs::remove(path, ignored);
    };
    for (const ImportedBundleEntry& entry : entries)
    {
        for (const FileToImport& file : entry.mFiles)
        {
            const fs::path target(file.mFilePath);
            std::error_code made;
            fs::create_directories(target.parent_path(), made);
            // Must be asked before the write, after which the file is there either way. Only files
            // new to the disk may be deleted by rollBack.
            const bool existed = fs::exists(target, made);
            const std::string failure = ReplaceFileContents(file.mFilePath, file.mFileContent);
            if (!failure.empty())
            {
                BundleLog("Import",
                          "Couldn't import additional file: " + file.mFilePath + " (" + failure + ")");
                rollBack();
                return false;
            }
            if (!existed)
                created.push_back(file.mFilePath);
        }
    }
    // Appended last, so that every earlier return leaves the caller's list unchanged.
    for (ImportedBundleEntry& entry : entries)
        presets.push_back(std::move(entry.mPreset));
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
