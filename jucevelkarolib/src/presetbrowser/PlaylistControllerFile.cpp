// The concert file: the durable copy of the playlists, written after every
// change and read back into the database at start-up and with a project.
// What the file holds that cannot be taken over is never lost: the file is
// backed up before it is rewritten without it.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"
#include "jucevelkarolib/src/project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kConcertFileCategory = "gui";

std::string ConcertFileLogPrefix(int line, const char* operation)
{
    return std::string("PlaylistControllerFile:") + std::to_string(line) + " [ " + operation + " ] ";
}

// An entry path read from a file names a place inside its playlist's
// folder: relative, without "..", without a backslash (another system's
// separator) and without a NUL.
bool IsEntryPathInside(const std::string& path)
{
    if (path.empty() || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    const fs::path entry(path);
    if (entry.is_absolute() || entry.has_root_name() || entry.has_root_directory())
        return false;
    for (const fs::path& part : entry)
        if (part == "..")
            return false;
    return true;
}

// The written form of an entry's file: its path relative to the playlist's
// folder, the last four components of a stored absolute path.
std::string WrittenEntryPath(const std::string& path)
{
    // A plain absolute path (one leading separator, no empty component, no
    // trailing separator) is cut as text: every component is one stretch
    // between separators. The file is written after every change, with
    // thousands of entries.
    if (path.size() > 1 && path[0] == '/' && path[1] != '/' && path.back() != '/' &&
        path.find("//") == std::string::npos)
    {
        size_t cut = path.size();
        for (int separators = 0; separators < 4 && cut > 0; ++separators)
            cut = path.rfind('/', cut - 1);
        return path.substr(cut + 1);
    }
    const fs::path file(path);
    if (!file.has_root_directory())
        return path;
    std::vector<std::string> parts;
    for (const fs::path& part : file)
        parts.push_back(part.string());
    if (parts.size() <= 5) // "/" and four components at most
        return file.relative_path().string();
    fs::path written;
    for (size_t i = parts.size() - 4; i < parts.size(); ++i)
        written /= parts[i];
    return written.string();
}

} // namespace

bool PlaylistController::SaveToFile()
{
    if (!mInitializedFromFile && mPlaylists.empty())
    {
        LogError(kConcertFileCategory,
                 ConcertFileLogPrefix(__LINE__, "SaveToFile") +
                     " Cannot save playlist to file because playlist have not been initialized from file.");
        return false;
    }
    if (mPlaylistXmlFilePath.empty())
    {
        LogError(kConcertFileCategory,
                 ConcertFileLogPrefix(__LINE__, "SaveToFile") +
                     " Cannot save playlist to file because mPlaylistXmlFilePath is empty");
        return false;
    }
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        xml_tools::Node* root = xml_tools::CreateDocument(document);
        if (root == nullptr)
        {
            LogError(kConcertFileCategory, ConcertFileLogPrefix(__LINE__, "SaveToFile") +
                                               " Error on opening playlist XML document.");
            return false;
        }
        for (const PlaylistInfo& playlist : mPlaylists)
        {
            xml_tools::Node* element = xml_tools::CreateAttribute(document.get(), "playlist", root, "name",
                                                                  playlist.mName, "notes", playlist.mNotes);
            for (const PlaylistPresetEntry& entry : playlist.mEntries)
                if (!entry.mName.empty() && !entry.mFilePath.empty())
                    xml_tools::CreateAttribute(document.get(), "preset", element, "name", entry.mName, "path",
                                               WrittenEntryPath(entry.mFilePath));
        }
        // Written beside the file and renamed over it: a failed save leaves
        // the previous file whole.
        if (xml_tools::SaveFile(mPlaylistXmlFilePath, document))
        {
            mInitializedFromFile = true;
            return true;
        }
        LogError(kConcertFileCategory, ConcertFileLogPrefix(__LINE__, "SaveToFile") +
                                           " Failed to save playlist on file " + mPlaylistXmlFilePath);
    }
    catch (const std::exception& error)
    {
        LogError(kConcertFileCategory, ConcertFileLogPrefix(__LINE__, "SaveToFile") +
                                           "[XML] Error on write playlist file " + mPlaylistXmlFilePath +
                                           " : " + error.what());
    }
    catch (...)
    {
        LogError(kConcertFileCategory, ConcertFileLogPrefix(__LINE__, "SaveToFile") +
                                           "[XML] Error on write playlist file " + mPlaylistXmlFilePath);
    }
    return false;
}

bool PlaylistController::ParseFromFile(const std::string& path, std::vector<PlaylistInfo>& playlists)
{
    playlists.clear();
    std::error_code error;
    if (path.empty() || !fs::exists(path, error))
    {
        LogInfo(kConcertFileCategory,
                ConcertFileLogPrefix(__LINE__, "ParseFromFile") + " File not found : " + path);
        return false;
    }
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        xml_tools::Node* root = xml_tools::LoadRootNode(path, document, text, false);
        if (root == nullptr)
        {
            LogError(kConcertFileCategory, ConcertFileLogPrefix(__LINE__, "ParseFromFile") +
                                               " Error on opening playlist XML file : " + path);
            // A file that is there but holds no playlists the reader knows
            // is kept aside before any later save replaces it.
            BackupFile(path);
            return false;
        }
        int32_t playlistIndex = 0;
        for (xml_tools::Node* node = root->first_node("playlist"); node != nullptr;
             node = node->next_sibling("playlist"))
        {
            if (!xml_tools::IsElement(*node))
                continue;
            const xml_tools::Attribute* name = node->first_attribute("name");
            UIBuilderUtils::CheckRequiredAttribute(name, __FILE__, __LINE__, "name", "");
            const xml_tools::Attribute* notes = node->first_attribute("notes");
            PlaylistInfo info;
            info.mIndex = playlistIndex++;
            info.mName = xml_tools::ValueOf(*name);
            if (notes != nullptr)
                info.mNotes = xml_tools::ValueOf(*notes);
            int32_t entryIndex = 0;
            for (xml_tools::Node* item = node->first_node("preset"); item != nullptr;
                 item = item->next_sibling("preset"))
            {
                if (!xml_tools::IsElement(*item))
                    continue;
                const xml_tools::Attribute* file = item->first_attribute("path");
                UIBuilderUtils::CheckRequiredAttribute(file, __FILE__, __LINE__, "path", "");
                const xml_tools::Attribute* entryName = item->first_attribute("name");
                PlaylistPresetEntry entry;
                entry.mIndex = entryIndex++;
                entry.mFilePath = xml_tools::ValueOf(*file);
                if (entryName != nullptr)
                    entry.mName = xml_tools::ValueOf(*entryName);
                else
                {
                    const size_t slash = entry.mFilePath.find_last_of('/');
                    entry.mName =
                        slash == std::string::npos ? entry.mFilePath : entry.mFilePath.substr(slash + 1);
                }
                info.mFilePaths.push_back(entry.mFilePath);
                info.mEntries.push_back(std::move(entry));
            }
            playlists.push_back(std::move(info));
        }
        return true;
    }
    catch (const std::exception& failure)
    {
        LogError(kConcertFileCategory, ConcertFileLogPrefix(__LINE__, "ParseFromFile") +
                                           "[XML] Error on parse playlist file " + path + " : " +
                                           failure.what());
    }
    catch (...)
    {
        LogError(kConcertFileCategory, ConcertFileLogPrefix(__LINE__, "ParseFromFile") +
                                           "[XML] Error on parse playlist file " + path);
    }
    // Whatever made it unreadable, the file is kept aside: the next save
    // would otherwise replace the user's only copy.
    BackupFile(path);
    return false;
}

std::string PlaylistController::BackupFile(const std::string& path)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y_%m_%d-%Hh%M_%S", &local);
    std::string backup = path + ".bck_" + stamp;
    std::error_code error;
    // Two backups within one second must not share a name: the earlier one
    // may be the only copy of what the user had.
    for (int n = 1; fs::exists(backup, error) && n < 1000; ++n)
        backup = path + ".bck_" + stamp + "_" + std::to_string(n);
    try
    {
        fs::copy_file(path, backup, fs::copy_options::none);
        return backup;
    }
    catch (const std::exception& failure)
    {
        LogError(kConcertFileCategory, ConcertFileLogPrefix(__LINE__, "BackupFile") +
                                           "[XML] Error on backup playlist file " + path + " to " + backup +
                                           " : " + failure.what());
    }
    catch (...)
    {
        LogError(kConcertFileCategory, ConcertFileLogPrefix(__LINE__, "BackupFile") +
                                           "[XML] Error on write playlist file " + path + " to " + backup);
    }
    return {};
}

void PlaylistController::InitFromFile()
{
    mInitializedFromFile = true;
    std::error_code error;
    if (mPlaylistXmlFilePath.empty() || !fs::exists(mPlaylistXmlFilePath, error))
    {
        LogError("preset", "[Playlist] Playlist XML File " + mPlaylistXmlFilePath +
                               " could not be found ! Presets might have been lost.");
        if (mBrowser != nullptr)
        {
            ProjectController& projects = mBrowser->GetProjectController();
            const std::string current = projects.GetCurrentProjectName();
            if (!current.empty() && projects.LoadProject(current, true, true, false))
                return;
        }
        LoadFromDatabase();
        return;
    }
    std::vector<PlaylistInfo> parsed;
    if (!ParseFromFile(mPlaylistXmlFilePath, parsed))
    {
        LogError("init", "Failed to parse playlist file.");
        return;
    }
    if (!CleanMissingPresets(parsed))
    {
        // The database still holds what it held: reading it back keeps the
        // model and the file in step with it.
        BackupFile(mPlaylistXmlFilePath);
        LoadFromDatabase();
        return;
    }
    // At start-up the playlists are read before the project store reads its
    // information file: the mark of the project left unsaved is the one
    // stored there, which the reload below must not overwrite.
    bool wasModified = true;
    if (mBrowser != nullptr)
    {
        const ProjectController& projects = mBrowser->GetProjectController();
        wasModified =
            projects.IsInitialized() ? projects.IsProjectModified() : projects.IsStoredProjectModified();
    }
    bool failed = false;
    {
        // Cleared on every way out: a throw must not leave every later
        // reload refused.
        struct Loading
        {
            bool& mFlag;
            explicit Loading(bool& flag) : mFlag(flag) { mFlag = true; }
            ~Loading() { mFlag = false; }
        } loading(mLoadingFromFile);
        std::stable_sort(parsed.begin(), parsed.end(),
                         [](const PlaylistInfo& a, const PlaylistInfo& b) { return a.mIndex < b.mIndex; });
        failed = LoadFromFileIntoDB(parsed);
    }
    if (failed)
        BackupFile(mPlaylistXmlFilePath);
    LoadFromDatabase();
    if (!wasModified)
        MarkProjectModified(false);
    if (mSinglePlaylistMode)
        while (mPlaylists.size() >= 2)
        {
            const size_t before = mPlaylists.size();
            while (!mPlaylists[1].mEntries.empty())
            {
                const size_t entries = mPlaylists[1].mEntries.size();
                MovePreset(1, mPlaylists[1].mEntries.front().mIndex, 0, -1);
                // A move that failed would otherwise be tried for ever.
                if (mPlaylists.size() < 2 || mPlaylists[1].mEntries.size() >= entries)
                    break;
            }
            // A playlist whose entries could not all move (the first one
            // full, an entry's folder unreadable) is kept: deleting it would
            // delete the entries left in it with it.
            if (mPlaylists.size() >= 2 && !mPlaylists[1].mEntries.empty())
            {
                LogError(kConcertFileCategory, "Single playlist mode: \"" + mPlaylists[1].mName +
                                                   "\" keeps entries that could not join the first playlist");
                break;
            }
            std::vector<int32_t> second{1};
            DeletePlaylists(second);
            if (mPlaylists.size() >= before)
                break;
        }
}

bool PlaylistController::LoadFromFileIntoDB(const std::vector<PlaylistInfo>& playlists)
{
    bool failed = false;
    int32_t position = 0;
    Database& database = *mDatabase;
    for (const PlaylistInfo& playlist : playlists)
    {
        if (!CreatePlaylist(playlist.mName, position, false))
        {
            LogError("preset", "[Playlist] Playlist " + playlist.mName + " could not be created.");
            failed = true;
            continue;
        }
        std::string key;
        if (database.execute("SELECT key_id FROM Playlists WHERE idx = ? AND instrument_id = ?",
                             {int64_t{position}, mInstrument}, CollectSingleText, &key) != 0 ||
            key.empty())
        {
            LogError("preset", "[Playlist] Playlist " + playlist.mName + " not found on database.");
            failed = true;
            continue;
        }
        SetPlaylistNotes(position, playlist.mNotes);
        ++position;
        const int64_t playlistKey = std::strtoll(key.c_str(), nullptr, 10);
        int64_t entryIndex = 0;
        for (const PlaylistPresetEntry& entry : playlist.mEntries)
        {
            if (entryIndex >= GetMaxPresetsPerPlaylist() || !IsEntryPathInside(entry.mFilePath))
            {
                LogError("internal", "Preset file " + entry.mFilePath + " of playlist " + playlist.mName +
                                         " lies outside its playlist or past its last entry.");
                failed = true;
                continue;
            }
            const std::string full =
                (fs::path(mPlaylistFolder) / playlist.mName / entry.mFilePath).lexically_normal().string();
            std::string presetKey;
            database.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {full}, CollectSingleText,
                             &presetKey);
            DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
            if (presetKey.empty())
            {
                std::error_code error;
                PresetData preset;
                if (!fs::is_regular_file(full, error) ||
                    !IPresetManager::ReadPresetFile(full, preset, true, true))
                {
                    LogError("internal", "Preset file " + full + " not found or couldn't be read.");
                    failed = true;
                    continue;
                }
                const int64_t added = transaction.Begun()
                                          ? PresetIndexWriter(database).AddOrUpdatePresetFromData(
                                                preset.mId, full, IPresetManager::GetCurrentTimeSeconds())
                                          : -1;
                if (added < 0)
                {
                    LogError("internal", "Adding Preset file " + full + " to db failed.");
                    failed = true;
                    continue;
                }
                presetKey = std::to_string(added);
            }
            if (!transaction.Begun() ||
                database.execute(
                    "INSERT OR REPLACE INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES "
                    "(?, ?, ?)",
                    {std::strtoll(presetKey.c_str(), nullptr, 10), playlistKey, entryIndex}) != 0 ||
                transaction.Commit() != 0)
            {
                LogError("internal",
                         "Preset file " + full + " could not be added to playlist " + playlist.mName);
                failed = true;
                continue;
            }
            ++entryIndex;
        }
    }
    return failed;
}

} // namespace Velkaro::JuceVelkaroLib
