/*
 * Packs presets into a zip bundle and unpacks them again, one entry per preset. An entry holds the
 * preset's text archive, followed by a second archive with its carried files if there are any.
 * Export builds the whole container in memory and writes it out once at the end. Import handles
 * each entry by itself: it parses the preset, lets the callback see it, writes the carried files
 * below the samples folder and then adds the preset to a working list. A throw within an entry
 * undoes that entry's file writes and lets the loop go on with the next.
 */
#include "jucevelkarolib/src/preset/PresetBundle.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "ziptool/src/ZipFile.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

// The line is a parameter because __LINE__ has to be expanded at the call; inside this function it
// would give the same number for every message.
void BundleLog(int line, const char* operation, const std::string& message)
{
    GetLogger().Log("preset", CLog::Error, "IPresetManager:", line, " [ ", operation, " ] ", message);
}

// Removes spaces but not tabs or line breaks. A text of spaces alone becomes empty, which Import
// relies on when it looks for nameless presets.
void TrimTrailingBlanks(std::string& text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

// What one entry's carried files changed on disk: a file written over keeps
// its former bytes here until the entry is whole.
class CarriedFileWrites
{
public:
    // Must run before the target is written, since it reads the bytes that RollBack puts back.
    void Record(const std::string& path)
    {
        Write write;
        write.mPath = path;
        std::error_code error;
        write.mExisted = fs::is_regular_file(path, error);
        if (write.mExisted)
        {
            std::ifstream in(path, std::ios::binary);
            write.mFormer = ReadStreamToString(in);
        }
        mWrites.push_back(std::move(write));
    }

    // Newest first, so a file carried twice gets its first bytes back.
    void RollBack()
    {
        // If a file holding A is carried as B and then as C, the records hold A and B; undoing
        // writes B first and A last. A failure on one file does not stop the others from being
        // undone.
        for (auto it = mWrites.rbegin(); it != mWrites.rend(); ++it)
        {
            std::error_code ignored;
            if (!it->mExisted)
                fs::remove(it->mPath, ignored);
            else if (const std::string failure = ReplaceFileContents(it->mPath, it->mFormer);
                     !failure.empty())
                BundleLog(__LINE__, "Import", "Couldn't restore file " + it->mPath + " (" + failure + ")");
        }
        mWrites.clear();
    }

private:
    struct Write
    {
        std::string mPath;
        // Decides how the write is undone: false removes the file, true restores mFormer.
        bool mExisted = false;
        std::string mFormer;
    };
    std::vector<Write> mWrites;
};

// Writes one carried file; false when it was refused or could not be
// written. A file without a parent folder is skipped without failing.
bool WriteCarriedFile(const FileToImport& file, const std::string& filesFolder, CarriedFileWrites& writes)
{
    // "kick.wav" has no parent and is skipped, "kit/kick.wav" goes on to the path checks.
    if (fs::path(file.mFilePath).parent_path().empty())
    {
        BundleLog(__LINE__, "Import",
                  "Additional file: " + file.mFilePath + " has an empty parent directory");
        return true;
    }
    // A path from the bundle never leaves the samples folder.
    const std::string target = PresetBundle::ResolveCarriedFilePath(file.mFilePath, filesFolder);
    if (target.empty())
    {
        BundleLog(__LINE__, "Import",
                  "Couldn't import additional file: " + file.mFilePath + " (outside the samples folder)");
        return false;
    }
    if (file.mFileContent.size() > PresetBundle::kMaxCarriedFileBytes)
    {
        BundleLog(__LINE__, "Import",
                  "Couldn't import additional file: " + file.mFilePath + " (larger than " +
                      std::to_string(PresetBundle::kMaxCarriedFileBytes) + " bytes)");
        return false;
    }
    std::error_code error;
    fs::create_directories(fs::path(target).parent_path(), error);
    if (error)
    {
        BundleLog(__LINE__, "Import",
                  "Couldn't import additional file: " + target + " (" + error.message() + ")");
        return false;
    }
    // Recorded after the checks, so refused files leave no record, and before the replacement, so
    // even a failed one is covered by a rollback.
    writes.Record(target);
    if (const std::string failure = ReplaceFileContents(target, file.mFileContent); !failure.empty())
    {
        BundleLog(__LINE__, "Import", "Couldn't import additional file: " + target + " (" + failure + ")");
        return false;
    }
    return true;
}

} // namespace

// Joins instrument, "User", pack and preset name with slashes, as in "Synth/User/My Pack/Lead". An
// empty part disappears together with its slash, and an id past the table's last row counts as an
// empty instrument name.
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

// Cuts at the last underscore if a digit follows it: "Lead_3_4" gives "Lead_3". Just the first
// character after the underscore is tested, so "Lead_2nd" gives "Lead". "Lead_" and a text without
// an underscore come back unchanged.
std::string PresetBundle::StripNumberSuffix(const std::string& text)
{
    const auto cut = text.rfind('_');
    const std::string tail = cut == std::string::npos ? text : text.substr(cut + 1);
    if (tail.empty() || tail[0] < '0' || tail[0] > '9')
        return text;
    return cut == std::string::npos ? text : text.substr(0, cut);
}

// Returns the normalised absolute target, or an empty string for a refusal. With the folder
// /samples, "kit/kick.wav" gives /samples/kit/kick.wav, while "/other/kick.wav" is refused. The
// work is done on the path text alone, without asking the disk.
std::string PresetBundle::ResolveCarriedFilePath(const std::string& path, const std::string& filesFolder)
{
    if (path.empty() || filesFolder.empty() || path.find('\0') != std::string::npos)
        return std::string();
    const fs::path folder = fs::path(filesFolder).lexically_normal();
    if (!folder.is_absolute())
        return std::string();
    fs::path given(path);
    // Tested before normalising, which would fold "kit/../kick.wav" into a harmless-looking
    // "kick.wav" and hide the step up.
    for (const auto& part : given)
        if (part == "..")
            return std::string();
    const fs::path target = (given.is_absolute() ? given : folder / given).lexically_normal();
    // The target must be a file strictly below the folder.
    const fs::path relative = target.lexically_relative(folder);
    // The relative path is empty when the roots differ, "." for the folder itself and starts with
    // ".." for a target outside it. A path ending in a slash has no file name and is refused too.
    if (relative.empty() || relative == "." || *relative.begin() == ".." || !target.has_filename())
        return std::string();
    return target.string();
}

// Changes the caller's presets in place: slots are converted and factory marks removed. A preset
// or file that cannot be taken along is noted in omissions, if given, and the export goes on; the
// result is false just when the bundle itself cannot be written.
bool PresetBundle::Export(const std::string& bundlePath, std::vector<PresetData>& presets,
                          const ExportCallback& callback, std::vector<std::string>* omissions)
{
    const auto omit =
        [omissions](int line, const char* operation, const std::string& message, bool log = true)
    {
        if (log)
            BundleLog(line, operation, message);
        if (omissions != nullptr)
            omissions->push_back(message);
    };
    // The old bundle stays whole until the new one replaces it.
    std::error_code error;
    if (fs::exists(bundlePath, error))
        BundleLog(__LINE__, "Export",
                  "This file is already existing, delete it before exporting: " + bundlePath);
    ZipFile zip;
    for (PresetData& preset : presets)
    {
        // Comes before the entry name and the archive are made, so both describe the converted
        // preset.
        if (preset.mId.mInstrumentId == InstrumentIds::kPresetPlayer2 && preset.mId.mMode == 0)
            preset.ConvertBrimselSlotToPluginSingle(1);
        // The original names are saved here for factory presets; a user preset keeps whatever
        // original names it already has.
        if (preset.mId.mIsFactory)
        {
            preset.mId.mOriginalPackName = preset.mId.mPackName;
            preset.mId.mOriginalPresetName = preset.mId.mName;
            preset.mId.mIsFactory = false;
        }
        const std::string entryName = GetEntryName(preset.mId);
        std::vector<FileToExport> wanted;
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
                omit(__LINE__, "AddFilesToStream", "Couldn't find file to export: " + file.mSourcePath);
                continue;
            }
            // A read failure costs this one file; the preset and its other files are still
            // exported.
            try
            {
                FileToImport record;
                record.mFilePath = file.mBundlePath;
                record.mFileContent = ReadStreamToString(in);
                carried.push_back(std::move(record));
            }
            catch (const std::exception&)
            {
                omit(__LINE__, "AddFilesToStream", "Failed to read file for export: " + file.mSourcePath);
            }
        }
        // Without carried files no second archive is written, and Import takes the missing archive
        // as an empty file list.
        if (!carried.empty())
            WriteFilesToImportToStream(stream, carried);
        if (!stream)
        {
            omit(__LINE__, "Export",
                 "Failed to write preset for export: " + PresetDataId::ToString(preset.mId));
            continue;
        }
        // Two presets with the same instrument, pack and name share an entry name, so the later
        // one is left out.
        std::istringstream content(stream.str());
        // The container warns of the entry it already holds.
        if (!zip.AddFile(entryName, content))
            omit(__LINE__, "Export", "Preset left out, its entry is already in the bundle: " + entryName,
                 false);
    }
    if (!zip.WriteFile(bundlePath))
    {
        omit(__LINE__, "Export", "Couldn't write the bundle: " + bundlePath);
        return false;
    }
    return true;
}

// Given a dropped list, entries that fail are named there and do not make the result false;
// without one they do. A refused carried file makes the result false either way, but its preset is
// still imported.
bool PresetBundle::Import(const std::string& bundlePath, std::vector<PresetData>& presets,
                          const ImportCallback& callback, const std::string& filesFolder,
                          std::vector<std::string>* dropped)
{
    std::error_code error;
    if (!fs::is_regular_file(bundlePath, error))
    {
        BundleLog(__LINE__, "Import", "can only import regular files : " + bundlePath);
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
        // A malformed container is reported here, not thrown at a toolbar
        // or console that would lose the message.
        BundleLog(__LINE__, "Import",
                  "Couldn't read the bundle " + bundlePath + " With error : " + failure.what());
        return false;
    }

    // What reads as no entry at all is no bundle (an empty or foreign file).
    if (zip.mData.empty())
    {
        BundleLog(__LINE__, "Import", "The bundle holds no preset: " + bundlePath);
        return false;
    }

    bool result = true;
    // Starts as a copy so that new presets follow the existing ones, and the caller's list stays
    // as it was until the loop has finished.
    std::vector<PresetData> working = presets;
    for (const auto& [name, content] : zip.mData)
    {
        // The carried files this entry wrote, so that an entry dropped part
        // way leaves the disk as it found it.
        CarriedFileWrites writes;
        try
        {
            PresetData preset;
            std::istringstream stream(content);
            ReadPresetDataFromStream(preset, stream);
            TrimTrailingBlanks(preset.mId.mPackName);
            TrimTrailingBlanks(preset.mId.mName);
            // Such an entry is passed over without a log line and without affecting the result.
            if (preset.mId.mPackName.empty() && preset.mId.mName.empty())
                continue;
            std::vector<FileToImport> files;
            // The position is where the preset archive ended. With 100 bytes of content, a
            // position of 60 leaves 40 to read as files, while 99 leaves one, too few for an
            // archive. A position of -1 also means no files.
            const auto position = stream.tellg();
            if (stream && position >= 0 && content.size() - static_cast<std::size_t>(position) >= 2)
            {
                try
                {
                    ReadFilesToImportFromStream(files, stream);
                }
                catch (const std::exception& failure)
                {
                    BundleLog(
                        __LINE__, "Import",
                        std::string("Failed to read additional files in imported archive. With error : ") +
                            failure.what());
                    // An entry that ends within its files is a damaged
                    // entry: a caller told of dropped entries has it
                    // dropped whole, not imported without its samples.
                    if (dropped != nullptr)
                        throw;
                    // The failed read left files empty, so the preset goes on without any.
                    result = false;
                }
            }
            // Runs before any carried file is written, so a callback that throws drops the entry
            // with nothing to undo on disk.
            if (callback)
                callback(preset, files);
            // The loop continues after a refusal, so one bad file does not hold back the rest.
            for (const FileToImport& file : files)
                if (!WriteCarriedFile(file, filesFolder, writes))
                    result = false;
            preset.mId.NormalisePresetTypes();
            // Added last, so an entry that throws earlier leaves no preset in the list.
            working.push_back(std::move(preset));
        }
        catch (const std::exception& failure)
        {
            writes.RollBack();
            BundleLog(__LINE__, "Import",
                      "Couldn't import file: " + name + " With error : " + failure.what());
            if (dropped != nullptr)
                dropped->push_back(name);
            else
                result = false;
        }
        catch (...)
        {
            // Handles thrown values not derived from std::exception, which offer no text for the
            // log.
            writes.RollBack();
            BundleLog(__LINE__, "Import", "Couldn't import file: " + name);
            if (dropped != nullptr)
                dropped->push_back(name);
            else
                result = false;
        }
    }
    // Reached even when some entries failed: the presets that were read are handed over although
    // the result may be false.
    presets = std::move(working);
    return result;
}

} // namespace Velkaro::JuceVelkaroLib
