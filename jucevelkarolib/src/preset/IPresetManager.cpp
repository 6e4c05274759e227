/*
 * Stores preset files and their ".info" side files on disk and reads them back. A save turns the
 * preset into text, proves that the text parses back to an equal preset, writes it to a staged
 * temporary file, compares that file with the text and then renames it into place. A read fills a
 * local record, adjusts it by the file's location and its side file, and hands it over once every
 * step has succeeded. The functions are static and keep no state of their own; they share the
 * Resources singleton and the logger. Most failures are logged and returned as false, while folder
 * creation throws.
 */
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/FactoryContent.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
namespace fs = std::filesystem;

// True when the stream holds text and nothing more.
bool StreamHoldsExactly(std::istream& in, const std::string& text)
{
    // The buffer is one byte larger than the text, up to 65536 bytes, so a short file ends within
    // a single read and a surplus byte shows up. For text "abc" the buffer holds 4: a file "abcd"
    // delivers 4 bytes, more than the 3 expected, and is refused.
    std::string chunk(std::min<std::size_t>(text.size() + 1, 1 << 16), '\0');
    std::size_t offset = 0;
    while (in)
    {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        // The length test must come first: it keeps offset at or below text.size(), so the
        // subtraction cannot wrap and compare never starts past the end of the text. A last read
        // of 0 bytes passes both tests.
        if (got > text.size() - offset || text.compare(offset, got, chunk, 0, got) != 0)
            return false;
        offset += got;
    }
    // The loop also ends on a read error, which does not set eof, so both conditions are needed. A
    // file that is a mere prefix of the text reaches eof with offset too small.
    return in.eof() && offset == text.size();
}

constexpr char kPresetLogCategory[] = "preset";
constexpr char kPresetMakerFolderName[] = "Velkaro";
constexpr char kPresetFactoryEditFolderName[] = "FactoryEdit";
constexpr char kPresetInfoFileExtension[] = ".info";
// Two values read back are the same when they differ by less than this.
constexpr double kPresetValueTolerance = 0.00001;

// "PresetData:" line " [ " operation " ] ", the tag of the logging convention.
std::string PresetFileTag(int line, const char* operation)
{
    return std::string("PresetData:") + std::to_string(line) + " [ " + operation + " ] ";
}

// A path printed the way the file-system library quotes it.
std::string QuotedPresetPath(const std::string& path)
{
    // The ampersand is the escape character, so it is doubled itself: a"b&c becomes "a&"b&&c".
    std::string quoted = "\"";
    for (const char c : path)
    {
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + "\"";
}

void PresetLog(int level, const std::string& line)
{
    GetLogger().Log(kPresetLogCategory, level, line);
}

std::string PresetFloatText(float value)
{
    // Default stream formatting gives six significant digits, so two large values that differ can
    // print alike in the log: 12345.01 and 12345.02 both show as 12345.
    std::ostringstream out;
    out << value;
    return out.str();
}

// Looks at the entry itself and does not follow a symbolic link, so a dangling link counts as
// present. The error_code overload keeps a failed lookup from throwing.
bool PresetPathExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}
} // namespace

bool IPresetManager::AreReadBackEqual(const PresetData& read, const PresetData& written)
{
    if (!PresetDataId::IsEqual(read.mId, written.mId))
        return false;
    // Equal sizes are required before the paired walk below, which tests only r against its end; w
    // would otherwise run past its own.
    if (read.mParameterValues.size() != written.mParameterValues.size())
        return false;
    for (auto r = read.mParameterValues.begin(), w = written.mParameterValues.begin();
         r != read.mParameterValues.end(); ++r, ++w)
    {
        const float difference = std::fabs(r->second - w->second);
        // Written as a negated "less than" so that NaN counts as a difference: a NaN on either
        // side, or the same infinity on both, makes the difference NaN and the comparison false.
        // With ordinary numbers 0.5 and 0.500005 match, 0.5 and 0.50002 do not.
        if (r->first != w->first || !(static_cast<double>(difference) < kPresetValueTolerance))
        {
            PresetLog(CLog::Info, "Preset are different " + r->first + " : " + PresetFloatText(r->second) +
                                      " =/= " + w->first + " : " + PresetFloatText(w->second));
            return false;
        }
    }
    if (read.mStringValues != written.mStringValues)
        return false;
    const auto sameIds = [](const std::vector<PresetDataId>& a, const std::vector<PresetDataId>& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!PresetDataId::IsEqual(a[i], b[i]))
                return false;
        return true;
    };
    if (!sameIds(read.mSlots, written.mSlots))
        return false;
    if (read.mSlotPresetLists.size() != written.mSlotPresetLists.size())
        return false;
    // The outer sizes are equal here, and sameIds compares each inner list's length before its
    // entries, so no index goes out of range. Order matters: the same identities in another order
    // are a difference.
    for (std::size_t i = 0; i < read.mSlotPresetLists.size(); ++i)
        if (!sameIds(read.mSlotPresetLists[i], written.mSlotPresetLists[i]))
            return false;
    return true;
}

std::string IPresetManager::GetPresetsFolder()
{
    Resources* resources = CSingleton<Resources>::GetInstance();
    return GetPresetsFolder(resources->GetProgramDataFolder(), resources->GetResourcesFolder());
}

std::string IPresetManager::GetPresetsFolder(const std::string& programDataFolder,
                                             const std::string& resourcesFolder)
{
    // With program data "/data" the first choice is "/data/Velkaro/Presets". If that is absent and
    // a resources folder is known, the choice becomes "/data/Velkaro/<instrument name>/preset".
    // The resources path serves only as this condition and is never part of the result.
    std::string folder = programDataFolder + "/" + kPresetMakerFolderName + "/Presets";
    // Without a resources folder the fallback would be "/preset" at the root
    // of the file system: the maker's folder is made instead. Beside the
    // resources folder is inside the installed bundle, which is never
    // written (and is shared by every user and every run): the fallback is
    // that place in the product's per-user root.
    if (!fs::exists(folder) && !resourcesFolder.empty())
        folder = programDataFolder + "/" + kPresetMakerFolderName + "/" +
                 GetInstrumentName(InstrumentIds::kThisProduct) + "/preset";
    if (!fs::exists(folder))
        CreateFolders(folder);
    GetLogger().Log("description", CLog::Info, "[CONF] Presets located on ", folder);
    return folder;
}

IPresetManager::SpecialModes IPresetManager::DetectSpecialModes()
{
    const std::string maker =
        CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/" + kPresetMakerFolderName;
    const std::string soundDesign = maker + "/sounddesignmode.txt";
    const bool validator = PresetPathExists(maker + "/validatormode.txt");
    SpecialModes modes;
    if (PresetPathExists(soundDesign))
    {
        // Only the first character counts. An empty or unreadable marker gives end-of-file from
        // get(), which is not '0', so the mode is active; a file starting with "0" leaves the mode
        // present but switched off.
        std::ifstream in(soundDesign);
        const int first = in.get();
        modes.mSoundDesignMode = true;
        modes.mSoundDesignActive = first != '0';
        // The sound-design marker takes precedence: with both marker files there,
        // mPresetValidatorMode stays false.
        return modes;
    }
    modes.mPresetValidatorMode = validator;
    return modes;
}

bool IPresetManager::WritePresetFile(const std::string& path, PresetData& preset)
{
    StagedFile staged;
    if (!StagePresetFile(path, preset, staged))
        return false;
    // Commit reports failure as a non-empty text and success as an empty one. Until it succeeds
    // the file at path is the old one, because staging wrote only to the temporary file.
    if (const std::string failure = staged.Commit(); !failure.empty())
    {
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "WritePresetFile") + "Failed to write data to " +
                                   QuotedPresetPath(path) + " with error : " + failure);
        return false;
    }
    // Make the rename itself durable; the new file is complete either way.
    SyncFolder(fs::path(staged.GetPath()).parent_path().string());
    return true;
}

bool IPresetManager::StagePresetFile(const std::string& path, PresetData& preset, StagedFile& staged,
                                     bool sync)
{
    std::string text;
    try
    {
        // Takes the preset by non-const reference and may alter it, so the comparison below has to
        // run after this call and against the altered record, not a copy made earlier.
        text = WritePresetDataToString(preset);
        // What the reader makes of the text is checked before the disk is
        // touched: a preset that cannot come back never replaces a good file.
        PresetData inMemory;
        ReadPresetDataFromString(inMemory, text);
        if (!AreReadBackEqual(inMemory, preset))
        {
            PresetLog(CLog::Error, PresetFileTag(__LINE__, "WritePresetFile") +
                                       "error while writing preset " + PresetDataId::ToString(preset.mId));
            return false;
        }
    }
    catch (const std::exception& e)
    {
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "WritePresetFile") + "Failed to write data to " +
                                   QuotedPresetPath(path) + " with error : " + e.what());
        return false;
    }
    catch (...)
    {
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "WritePresetFile") + "Failed to write data to " +
                                   QuotedPresetPath(path));
        return false;
    }
    // Called outside the try block on purpose of control flow: an exception from making the parent
    // folders reaches the caller instead of being turned into false by the handlers above.
    return StagePresetText(path, text, preset.mId, staged, sync);
}

bool IPresetManager::StagePresetText(const std::string& path, const std::string& text, const PresetDataId& id,
                                     StagedFile& staged, bool sync)
{
    // An existing file is only noted in the log. Replacing it is the normal case of saving again,
    // and this function leaves it untouched.
    if (PresetPathExists(path))
        PresetLog(CLog::Info, PresetFileTag(__LINE__, "WritePresetFile") +
                                  "Writing preset to a file that already exists." + QuotedPresetPath(path));
    // The one failure that throws: folders that cannot be made.
    const std::string parent = GetParentFolder(path);
    if (!parent.empty() && !fs::exists(parent))
        CreateFolders(parent);
    if (const std::string failure = staged.Stage(path, text, sync); !failure.empty())
    {
        PresetLog(CLog::Error,
                  PresetFileTag(__LINE__, "WritePresetFile") +
                      "could not reopen preset for save for error checking permissions: " + path);
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "WritePresetFile") + "Failed to write data to " +
                                   QuotedPresetPath(path) + " with error : " + failure);
        return false;
    }
    // Announced once the file is open and written, never for a refused one.
    PresetLog(CLog::Notice, "save preset to file : " + path);

    try
    {
        // The staged file is what the rename will put at path. The text is
        // known to read back as the preset, so the file does when it holds
        // that text byte for byte: compared, not parsed again.
        std::ifstream in(staged.GetTemporaryPath(), std::ios::binary);
        if (!in.is_open())
            PresetLog(CLog::Error, PresetFileTag(__LINE__, "WritePresetFile") +
                                       "could not reopen preset after save for error checking: " + path);
        // A file that could not be reopened falls through to the same cleanup as one whose bytes
        // differ.
        if (in.is_open() && StreamHoldsExactly(in, text))
            return true;
        // Discarding before returning false leaves the caller no unverified file to commit; both
        // exception handlers below do the same.
        staged.Discard();
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "WritePresetFile") + "error while writing preset " +
                                   PresetDataId::ToString(id));
        return false;
    }
    catch (const std::exception& e)
    {
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "WritePresetFile") +
                                   "Failed to check for errors in file " + QuotedPresetPath(path) +
                                   " with error : " + e.what());
        staged.Discard();
        return false;
    }
    catch (...)
    {
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "WritePresetFile") +
                                   "Failed to check for errors in file " + QuotedPresetPath(path));
        staged.Discard();
        return false;
    }
}

bool IPresetManager::ReadPresetFile(const std::string& path, PresetData& out, bool checkAgainstFileSystem,
                                    bool migrate)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
    {
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "ReadPresetFile") +
                                   "Could not read preset. File not found: " + path);
        return false;
    }
    // The path goes along with the stream because the reader needs it for the name and pack, the
    // side file and the log messages.
    return ReadPresetFrom(in, path, out, checkAgainstFileSystem, migrate);
}

void IPresetManager::MigrateReadPreset(PresetData& preset)
{
    // Normalising and migrating come before the sample paths are resolved, so the resolver works
    // on the preset in its migrated form.
    preset.NormaliseAndMigrate();
    // Factory presets name their samples inside the resources; the engine
    // opens paths as given.
    FactoryContent::ResolveFactorySamplePaths(preset);
}

bool IPresetManager::ReadPresetText(const std::string& text, const std::string& path, PresetData& out)
{
    std::istringstream in(text);
    // Nothing is opened at path here, but a factory preset still has its side file looked up
    // through it, so path must be the place the text came from.
    return ReadPresetFrom(in, path, out, false, false);
}

bool IPresetManager::ReadPresetFrom(std::istream& in, const std::string& path, PresetData& out,
                                    bool checkAgainstFileSystem, bool migrate)
{
    try
    {
        // All work is done on a local record that is moved to out as the last step, so an
        // exception at any point leaves the caller's preset as it was.
        PresetData read;
        ReadPresetDataFromStream(read, in);
        if (checkAgainstFileSystem)
            CheckPresetDataAgainstFileSystem(path, read.mId);
        // Runs after the archive is read, so a favourite mark in the side file replaces the stored
        // one.
        if (read.mId.mIsFactory)
            ReadInfoFile(path, read.mId);
        // An index of -1 marks a variation that is not set; it is derived from the preset's own
        // data, and any other stored index is kept.
        if (read.mId.mVariationIndex == -1)
            PresetData::DeriveVariationIndex(read, InstrumentVariations());
        // Part instruments are rebuilt only when both are 0. If either one is set, the stored pair
        // is left as it is.
        if (InstrumentIds::IsMultiHost(read.mId.mInstrumentId) && read.mId.mInstrumentPart1 == 0 &&
            read.mId.mInstrumentPart2 == 0)
            read.RefreshPartInstruments();
        if (migrate)
            MigrateReadPreset(read);
        PresetLog(CLog::Info,
                  "+ preset " + read.mId.mName + " in bank " + read.mId.mPackName + " from file " + path);
        out = std::move(read);
        return true;
    }
    catch (const std::exception& e)
    {
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "ReadPresetFile") +
                                   "Invalid preset : could not read data " + path +
                                   " with error : " + e.what());
    }
    catch (...)
    {
        PresetLog(CLog::Error,
                  PresetFileTag(__LINE__, "ReadPresetFile") + "Invalid preset : could not read data " + path);
    }
    return false;
}

bool IPresetManager::ReadPresetId(const std::string& path, PresetDataId& out)
{
    try
    {
        std::ifstream in(path, std::ios::binary);
        PresetDataId read;
        // Fills just the identity, which spares a listing the parameter values. The steps after it
        // mirror ReadPresetFrom, except that the place on disk is always applied and the types are
        // always normalised.
        ReadPresetIdFromStream(read, in);
        CheckPresetDataAgainstFileSystem(path, read);
        if (read.mIsFactory)
            ReadInfoFile(path, read);
        read.NormalisePresetTypes();
        out = std::move(read);
        return true;
    }
    catch (const std::exception& e)
    {
        PresetLog(CLog::Error, PresetFileTag(__LINE__, "ReadPresetId") +
                                   "Invalid preset : could not read data " + path +
                                   " with error : " + e.what());
    }
    catch (...)
    {
        PresetLog(CLog::Error,
                  PresetFileTag(__LINE__, "ReadPresetId") + "Invalid preset : could not read data " + path);
    }
    return false;
}

void IPresetManager::CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& identity)
{
    // The file's place on disk wins over what it stores, so a preset renamed
    // or moved outside the program shows under its new name and pack. Only
    // the identity in memory changes: a read never rewrites the file.
    const std::string fileName = GetFileName(path);
    // For ".../User/MyPack/Lead" the name becomes "Lead" and the pack "MyPack", whatever the
    // archive says.
    const std::string folderName = GetFileName(GetParentFolder(path));
    if (identity.mName == fileName && identity.mPackName == folderName)
        return;
    identity.mName = fileName;
    identity.mPackName = folderName;
}

// P/"FactoryEdit"/<instrument>/<kind>/<pack>/<name>".info" beside the
// presets folder P; for a presets folder inside the installed resources, the
// same place below the per-user root.
std::string IPresetManager::GetInfoFilePath(const std::string& presetPath)
{
    // Peels the path from the right: for "/P/Inst/Factory/Basics/Init" the pieces are Init,
    // Basics, Factory and Inst with base "/P", giving
    // "/P/FactoryEdit/Inst/Factory/Basics/Init.info". The preset must therefore lie four levels
    // below its presets folder.
    const std::string name = GetFileName(presetPath);
    const std::string packFolder = GetParentFolder(presetPath);
    const std::string kindFolder = GetParentFolder(packFolder);
    const std::string instrumentFolder = GetParentFolder(kindFolder);
    const std::string base = GetParentFolder(instrumentFolder);
    const fs::path beside = fs::path(base) / kPresetFactoryEditFolderName / GetFileName(instrumentFolder) /
                            GetFileName(kindFolder) / GetFileName(packFolder) /
                            (name + kPresetInfoFileExtension);
    // The factory presets the installation ships lie in its resources, which
    // are never written and are every user's: their side files (a user's
    // favourites) live at the same place below the per-user root.
    const Resources* resources = CSingleton<Resources>::PeekInstance();
    const std::string installed = resources != nullptr ? resources->GetResourcesFolder() : std::string();
    const std::string userRoot = GetUserDataRoot();
    if (installed.empty() || userRoot.empty())
        return beside.string();
    std::error_code error;
    // Both paths are resolved the same way so that symbolic links cannot make one look outside the
    // other. The weak form is needed because the side file, and often its folders, do not exist
    // yet.
    const fs::path root = fs::weakly_canonical(fs::path(installed), error);
    if (error)
        return beside.string();
    const fs::path resolved = fs::weakly_canonical(beside, error);
    if (error || !PathIsWithin(root, resolved, true))
        return beside.string();
    // With resources in "/app/Resources", a side file at
    // "/app/Resources/Presets/FactoryEdit/Tavorin/Factory/Basics/Init.info" moves to "<user
    // root>/Presets/FactoryEdit/Tavorin/Factory/Basics/Init.info". Reading and writing both go
    // through this function, so they agree on the place.
    return (fs::path(userRoot) / resolved.lexically_relative(root)).string();
}

void IPresetManager::ReadInfoFile(const std::string& presetPath, PresetDataId& identity)
{
    try
    {
        std::ifstream in(GetInfoFilePath(presetPath), std::ios::binary);
        // Having no side file is the ordinary case for a preset never marked; the identity then
        // keeps the favourite value it came with.
        if (!in.is_open())
            return;
        PresetDataFactoryModified record;
        ReadFactoryModifiedFromStream(record, in);
        identity.mIsFavorite = record.mFavorite;
    }
    catch (const std::exception&)
    {
        // An unreadable side file only loses the favourite mark.
    }
}

bool IPresetManager::WriteInfoFile(const std::string& presetPath, const PresetDataId& identity)
{
    try
    {
        const std::string infoPath = GetInfoFilePath(presetPath);
        // The folders must exist before the file is replaced. A failure here throws, and the
        // handler below turns it into false like any other failed write.
        CreateFolders(GetParentFolder(infoPath));
        PresetDataFactoryModified record;
        record.mFavorite = identity.mIsFavorite;
        std::ostringstream text;
        WriteFactoryModifiedToStream(text, record);
        return ReplaceFileContents(infoPath, text.str()).empty();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

std::string IPresetManager::SanitisePathComponent(const std::string& text)
{
    std::string safe = text;
    for (char& c : safe)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    // Checked on the whole text after the separators are gone: "../x" has already become ".._x"
    // and needs nothing more, while ".." alone becomes "_.." and an empty text "_".
    if (safe.empty() || safe == "." || safe == "..")
        safe.insert(safe.begin(), '_');
    return safe;
}

void IPresetManager::CreateFolders(const std::string& folder)
{
    fs::path partial;
    // Builds the path one component at a time, so "/a/b/" makes "/a" and then "/a/b"; the root and
    // the empty component after a trailing slash are skipped. Folders that already exist keep
    // their permissions.
    for (const fs::path& component : fs::path(folder))
    {
        partial /= component;
        if (component == "/" || component.empty())
            continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw fs::filesystem_error("cannot create the folder", partial,
                                       std::error_code(errno, std::generic_category()));
        // EEXIST is also what mkdir reports when a plain file has the name, so the type is checked
        // separately. A link to a folder passes, because is_directory follows it.
        if (!fs::is_directory(partial))
            throw fs::filesystem_error("not a folder", partial,
                                       std::make_error_code(std::errc::not_a_directory));
    }
}

} // namespace Velkaro::JuceVelkaroLib
