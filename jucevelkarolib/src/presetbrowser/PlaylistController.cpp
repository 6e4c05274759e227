#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

namespace
{
// An empty list of playlists, written beside the target and renamed over it.
bool WriteEmptyConcertFile(const std::string& path)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n";
        if (!out.flush())
            return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error)
    {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

struct PlaylistTableRows
{
    std::vector<std::vector<std::string>> mRows;
};

int CollectPlaylistTableRows(void* context, int columns, char** values, char**)
{
    auto& rows = static_cast<PlaylistTableRows*>(context)->mRows;
    std::vector<std::string> row;
    for (int i = 0; i < columns; ++i)
        row.emplace_back(values[i] != nullptr ? values[i] : "");
    rows.push_back(std::move(row));
    return 0;
}
// The entries of the playlists, each row appended to its playlist's record
// as it comes: key, index, name, file.
struct PlaylistEntryRows
{
    const std::unordered_map<int64_t, size_t>& mByKey;
    std::vector<PlaylistInfo>& mPlaylists;
};

int CollectPlaylistEntryRows(void* context, int columns, char** values, char**)
{
    auto& rows = *static_cast<PlaylistEntryRows*>(context);
    if (columns < 4 || values[0] == nullptr || values[2] == nullptr || values[3] == nullptr ||
        *values[2] == '\0' || *values[3] == '\0')
        return 0;
    const auto owner = rows.mByKey.find(std::strtoll(values[0], nullptr, 10));
    if (owner == rows.mByKey.end())
        return 0;
    PlaylistInfo& info = rows.mPlaylists[owner->second];
    info.mFilePaths.emplace_back(values[3]);
    info.mEntries.push_back(
        {values[1] != nullptr ? static_cast<int32_t>(std::strtol(values[1], nullptr, 10)) : 0, values[2],
         values[3]});
    return 0;
}

// A flag set for the time of a call and cleared on every way out of it.
struct FlagMark
{
    bool& mFlag;
    explicit FlagMark(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagMark() { mFlag = false; }
    FlagMark(const FlagMark&) = delete;
    FlagMark& operator=(const FlagMark&) = delete;
};

} // namespace

PlaylistController::PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser,
                                       std::string playlistFolder, std::string concertFile,
                                       std::string instrument)
    : mPresetManager(presetManager), mBrowser(browser), mPlaylistFolder(std::move(playlistFolder)),
      mPlaylistXmlFilePath(std::move(concertFile)), mInstrument(std::move(instrument))
{
    if (mBrowser == nullptr)
        throw std::runtime_error(
            "Creating a PlaylistController without a PresetBrowserController is not allowed !");
    try
    {
        mDatabase = std::make_unique<Database>(mBrowser->GetModel().GetDatabasePath());
    }
    catch (const DatabaseError&)
    {
        // Logged by the database: the playlists stay empty.
        mDatabase = std::make_unique<Database>(std::string());
    }
    std::error_code error;
    if (!mPlaylistFolder.empty())
        fs::create_directories(mPlaylistFolder, error);
    if (error)
        LogError("gui", "PlaylistController: cannot make the playlist folder " + mPlaylistFolder + ": " +
                            error.message());
    // Every stored path is built from this folder: made canonical once, the
    // paths match those the browser's index stores for the same files.
    if (!error && !mPlaylistFolder.empty())
    {
        const fs::path canonical = fs::weakly_canonical(mPlaylistFolder, error);
        if (!error)
            mPlaylistFolder = canonical.string();
        error.clear();
    }
    uint64_t playlists = 0;
    mDatabase->execute("SELECT COUNT(*) FROM Playlists WHERE instrument_id = ?", {mInstrument}, CollectCount,
                       &playlists);
    if (!mPlaylistXmlFilePath.empty() && playlists == 0 && !fs::exists(mPlaylistXmlFilePath, error) &&
        !WriteEmptyConcertFile(mPlaylistXmlFilePath))
        LogError("gui", "PlaylistController: cannot write the playlist file " + mPlaylistXmlFilePath);
}

PlaylistController::~PlaylistController()
{
    // The clean-up thread of a rename must not outlive the controller that
    // started it (its log lines, the files of a folder being removed).
    WaitForRenameTask();
}

bool PlaylistController::CreateUntitledPlaylist()
{
    return CreatePlaylist("Untitled " + GetItemName(false), static_cast<int32_t>(mPlaylists.size()), true);
}

const PlaylistInfo& PlaylistController::GetPlaylist(int32_t index) const
{
    static const PlaylistInfo kEmpty;
    if (index >= 0 && index < static_cast<int32_t>(mPlaylists.size()))
        return mPlaylists[static_cast<size_t>(index)];
    GetLogger().Log("gui", CLog::Error, "PlaylistController", ":", __LINE__, " [ ", "GetPlaylist", " ] ",
                    "[PlaylistController] Error : GetPlaylist() called with argument ", index,
                    " when there is only ", mPlaylists.size(), " playlists.");
    return kEmpty;
}

bool PlaylistController::SelectPreset(int32_t entry, bool highlightOnly, bool skipAutosave)
{
    return SelectEntry(entry, highlightOnly, skipAutosave, false);
}

void PlaylistController::AddListener(IListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void PlaylistController::RemoveListener(IListener* listener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

template <typename Call> void PlaylistController::NotifyViews(Call call)
{
    const std::vector<IListener*> views = mListeners;
    for (IListener* view : views)
        if (std::find(mListeners.begin(), mListeners.end(), view) != mListeners.end())
            call(*view);
}

bool PlaylistController::SelectEntry(int32_t entry, bool highlightOnly, bool skipAutosave, bool reload)
{
    if (mSelecting || entry < -1 || entry >= static_cast<int32_t>(mRows.size()))
        return false;
    // Cleared on every way out: a throwing view or load must not leave
    // every later selection refused.
    const FlagMark mark(mSelecting);
    mLastLoadSucceeded = false;
    const PlaylistRow* chosen = entry >= 0 ? &mRows[static_cast<size_t>(entry)] : nullptr;
    // A header row is no entry to select: the selection stays, and nothing
    // is left that would need saving.
    const bool header = chosen != nullptr && chosen->mPlaceholder;
    const bool loads = chosen != nullptr && !header && !highlightOnly;
    const bool otherFile = loads && (reload || chosen->mFilePath != mPlayingFile);
    // The playing preset is saved before the selection leaves its row and
    // before a load replaces it (an entry only highlighted, then asked for,
    // leaves the playing one at the load).
    const bool leaves = !header && mCurrentRow != -1 && mCurrentRow != entry;
    const bool bypassed = IsPlaylistPresetAutosaveBypassed();
    if (!skipAutosave && (leaves || otherFile) && !bypassed)
        AutosaveCurrentPreset();
    // The playing entry's edits that the load below replaces unsaved.
    std::string droppedEntry;
    if (!skipAutosave && otherFile && bypassed && mPresetManager != nullptr && mPresetManager->IsModified() &&
        mPresetManager->GetCurrentPreset().mId.mPlaylistPreset != 0)
        if (const int32_t playing = FindPresetIndex(GetPlayingPresetPath());
            playing >= 0 && mPresetManager->PlaysOtherThanFile(mPlayingFile))
            droppedEntry = mRows[static_cast<size_t>(playing)].mName;
    if (entry == -1)
    {
        // Whatever plays next is no entry's until an entry is loaded again.
        mCurrentRow = -1;
        mPlayingFile.clear();
    }
    else if (!header)
    {
        mCurrentRow = entry;
        if (highlightOnly)
        {
            // With skipAutosave the selection follows a preset that plays
            // already (an undo step's preset); the current entry selected
            // again at its new row keeps whatever plays.
            if (skipAutosave && !mReselecting)
                mPlayingFile = chosen->mFilePath;
        }
        else if (otherFile)
        {
            if (mPresetManager != nullptr)
                mPresetManager->BeginUndoablePresetChange(0);
            mLastLoadSucceeded = mBrowser->LoadPresetFile(0, chosen->mFilePath, 0);
            // A refused load leaves the preset that played before playing,
            // and its file the one a save writes into.
            if (mLastLoadSucceeded)
                mPlayingFile = chosen->mFilePath;
            if (!mLastLoadSucceeded)
                droppedEntry.clear();
        }
        else
            mLastLoadSucceeded = true;
    }
    const int32_t current = mCurrentRow;
    if (current >= 0 && current < static_cast<int32_t>(mRows.size()))
        NotifyViews([current](IListener& view) { view.AutoScrollToIndex(current); });
    mHighlightedEntry = current;
    if (current != -1 && mPresetManager != nullptr)
        ShowSelectionOnHardware();
    NotifyViews([current](IListener& view) { view.OnCurrentRowChanged(current); });
    // Clearing the selection took the highlight with it: the views drop
    // theirs too.
    if (entry == -1)
        NotifyViews([](IListener& view) { view.OnHighlightChanged(-1); });
    if (entry != -1 && mPresetManager != nullptr)
        mPresetManager->SetBrowsingParameter(current);
    if (!droppedEntry.empty())
        NotifyViews([&droppedEntry](IListener& view) { view.OnEditsDropped(droppedEntry); });
    return true;
}

void PlaylistController::ShowSelectionOnHardware()
{
    // The browser controller that owns this one is never null (the
    // constructor refuses that), so the display never lacks it.
    const std::string label = mBrowser->GetPlaylistEntryLabel(true);
    const std::string playlist = mBrowser->GetPlaylistEntrySection();
    mPresetManager->ShowHardwareDisplayText(
        mPresetManager->FormatHardwareDisplayName(playlist, label, mPresetManager->IsModified(), false));
}

bool PlaylistController::SelectPresetByPath(const std::string& path, bool highlightOnly, bool skipAutosave)
{
    const int32_t entry = FindPresetIndex(path);
    if (path.empty() || entry < 0)
        return false;
    SelectPreset(entry, highlightOnly, skipAutosave);
    return true;
}

bool PlaylistController::SelectPresetByName(const std::string& name, bool highlightOnly, bool skipAutosave)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (!mRows[i].mPlaceholder && mRows[i].mName == name)
        {
            SelectPreset(static_cast<int32_t>(i), highlightOnly, skipAutosave);
            return true;
        }
    return false;
}

bool PlaylistController::IsPlaylistPresetAutosaveBypassed() const
{
    float value = 1.0f;
    if (mPresetManager == nullptr || !mPresetManager->GetFloatPreference(kAutosaveBypassPreference, value))
        return true;
    return value == 1.0f;
}

void PlaylistController::SetPlaylistPresetAutosaveBypassed(bool bypass)
{
    if (mPresetManager != nullptr)
        mPresetManager->SetFloatPreference(kAutosaveBypassPreference, false, bypass ? 1.0f : 0.0f);
}

void PlaylistController::AutosaveCurrentPreset()
{
    if (mBrowser == nullptr || mBrowser->GetToolbarBrowser() == nullptr || mPresetManager == nullptr ||
        !mPresetManager->IsModified())
        return;
    // Only the playing entry's own data goes into its file: none while no
    // listed entry plays, and none when what plays is no playlist preset
    // (a preset loaded from elsewhere).
    if (GetPlayingPresetPath().empty() || mPresetManager->GetCurrentPreset().mId.mPlaylistPreset == 0)
        return;
    // The preset manager saves a playlist preset into the playing entry's
    // own file.
    if (mPresetManager->SaveToFileFromFullPath(mPresetManager->GetCurrentPresetData(), 0, true, false))
        MarkProjectModified(true);
}

void PlaylistController::MarkProjectModified(bool modified)
{
    if (mBrowser != nullptr)
        mBrowser->GetProjectController().SetProjectModified(modified);
}

std::string PlaylistController::MakeUniqueName(const std::string& model)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device("/dev/urandom");
    std::mt19937 engine(device());
    std::uniform_int_distribution<int> digit(0, 15);
    std::string name = model;
    for (char& c : name)
        if (c == '%')
            c = kDigits[digit(engine)];
    return name;
}

std::string PlaylistController::AppendSeparator(const std::string& path)
{
    return path + "/";
}

bool PlaylistController::SelectByProgramNumber(int32_t n)
{
    if (n < 0 || mCurrentPlaylist >= static_cast<int32_t>(mPlaylists.size()))
        return false;
    if (mCurrentPlaylist == -1)
        mCurrentPlaylist = 0;
    if (mCurrentPlaylist < 0)
        return false;
    int32_t base = -1;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].mPlaceholder && mRows[i].mPlaylistIndex == mCurrentPlaylist)
        {
            base = static_cast<int32_t>(i);
            break;
        }
    // Without the playlist's own entry there is nothing to count from.
    if (base < 0)
        return false;
    int32_t left = n;
    for (size_t i = static_cast<size_t>(base) + 1; i < mRows.size(); ++i)
    {
        if (mRows[i].mPlaceholder)
            continue;
        if (left-- == 0)
        {
            // A program change loads its preset even when it is the current one.
            SelectEntry(static_cast<int32_t>(i), false, false, true);
            return mLastLoadSucceeded;
        }
    }
    return false;
}

int32_t PlaylistController::FindPresetIndex(const std::string& path) const
{
    for (size_t i = 0; i < mRows.size(); ++i)
        if (!mRows[i].mPlaceholder && mRows[i].mFilePath == path)
            return static_cast<int32_t>(i);
    return -1;
}

PlaylistPresetEntry PlaylistController::GetCurrentPresetInfo() const
{
    const PlaylistPresetEntry none{0, {}, {}};
    if (mCurrentRow < 0 || mCurrentRow >= static_cast<int32_t>(mRows.size()))
        return none;
    const PlaylistRow& entry = mRows[static_cast<size_t>(mCurrentRow)];
    if (entry.mPlaceholder)
        return none;
    return {entry.mEntryIndex, entry.mName, entry.mFilePath};
}

std::string PlaylistController::GetPlayingPresetPath() const
{
    return !mPlayingFile.empty() && FindPresetIndex(mPlayingFile) >= 0 ? mPlayingFile : std::string();
}

void PlaylistController::LoadFromDatabase()
{
    if (mSelecting || mLoadingFromFile)
        return;
    const std::string current = GetCurrentPresetInfo().mFilePath;
    // The model is built aside and taken only when every query answered: a
    // query that fails (a busy or damaged database) would otherwise leave
    // playlists short of entries, and the concert file rewritten from them
    // would lose those playlists on disk too.
    PlaylistTableRows playlists;
    bool read = mDatabase->execute("SELECT key_id, name, idx, notes FROM Playlists WHERE instrument_id = ? "
                                   "ORDER BY idx, key_id",
                                   {mInstrument}, CollectPlaylistTableRows, &playlists) == 0;
    std::vector<PlaylistInfo> loaded;
    // Each playlist's place in loaded by its key: the entries of every
    // playlist come in one query (a query per playlist scans the entry
    // table once per playlist).
    std::unordered_map<int64_t, size_t> byKey;
    for (const auto& row : playlists.mRows)
    {
        if (!read)
            break;
        if (row.size() < 4)
            continue;
        PlaylistInfo info;
        info.mIndex = static_cast<int32_t>(std::strtol(row[2].c_str(), nullptr, 10));
        info.mName = row[1];
        info.mNotes = row[3];
        byKey.emplace(std::strtoll(row[0].c_str(), nullptr, 10), loaded.size());
        loaded.push_back(std::move(info));
    }
    if (read && !loaded.empty())
    {
        PlaylistEntryRows entries{byKey, loaded};
        read = mDatabase->execute(
                   "SELECT pp.playlist_key, pp.idx, pi.name, pi.file_path FROM Playlists pl JOIN "
                   "Preset_Playlists pp ON pp.playlist_key = pl.key_id JOIN Preset_Id pi ON pi.key_id = "
                   "pp.preset_key WHERE pl.instrument_id = ? ORDER BY pp.playlist_key, pp.idx, pp.key_id",
                   {mInstrument}, CollectPlaylistEntryRows, &entries) == 0;
    }
    if (!read)
    {
        LogError("gui", "The playlists could not be read from the database (" +
                            mDatabase->GetLastErrorMessage() +
                            "): the playlists shown and the playlist file are kept as they were");
        return;
    }
    std::vector<int32_t> changed;
    const bool kept = FindChangedPlaylists(loaded, changed);
    mPlaylists = std::move(loaded);
    RebuildEntries();
    // The selected entry follows its file to its new row; a file no longer
    // listed leaves nothing selected rather than some other entry. This
    // happens before the views are told, so that they mark the right row.
    int32_t reselect = -1;
    // A playing preset whose entry is gone is no entry's any more.
    if (!mPlayingFile.empty() && FindPresetIndex(mPlayingFile) < 0)
        mPlayingFile.clear();
    if (!current.empty())
    {
        reselect = FindPresetIndex(current);
        if (reselect >= 0)
            mCurrentRow = reselect;
        else
        {
            mCurrentRow = -1;
            mHighlightedEntry = -1;
        }
    }
    SaveToFile();
    if (kept)
        NotifyViews([&changed](IListener& view) { view.OnPlaylistsChanged(changed); });
    else
        NotifyReloaded();
    // Then it is selected again at that row, without being loaded (its
    // sound, edited or not, is the one playing): the highlight, the
    // keyboard's display (its playlist's name and its number may have
    // changed) and the browsing parameter follow it there.
    if (reselect >= 0)
        ReselectCurrent(reselect);
    MarkProjectModified(true);
}

void PlaylistController::ReselectCurrent(int32_t entry)
{
    const FlagMark mark(mReselecting);
    SelectEntry(entry, true, true, false);
}

bool PlaylistController::FindChangedPlaylists(const std::vector<PlaylistInfo>& loaded,
                                              std::vector<int32_t>& changed) const
{
    changed.clear();
    if (loaded.size() != mPlaylists.size())
        return false;
    for (size_t i = 0; i < loaded.size(); ++i)
        if (!(loaded[i] == mPlaylists[i]))
            changed.push_back(static_cast<int32_t>(i));
    return true;
}

void PlaylistController::NotifyReloaded()
{
    NotifyViews([](IListener& view) { view.OnPlaylistsReloaded(); });
}

void PlaylistController::RebuildEntries()
{
    mRows.clear();
    for (const PlaylistInfo& playlist : mPlaylists)
    {
        PlaylistRow header;
        header.mPlaceholder = true;
        header.mPlaylistIndex = playlist.mIndex;
        header.mPlaylistName = playlist.mName;
        mRows.push_back(header);
        int32_t number = 1;
        for (const PlaylistPresetEntry& item : playlist.mEntries)
        {
            PlaylistRow entry;
            entry.mPlaylistIndex = playlist.mIndex;
            entry.mNumber = number++;
            entry.mEntryIndex = item.mIndex;
            entry.mFilePath = item.mFilePath;
            entry.mName = item.mName;
            mRows.push_back(std::move(entry));
        }
    }
    if (mCurrentRow >= static_cast<int32_t>(mRows.size()))
        mCurrentRow = -1;
    if (mHighlightedEntry >= static_cast<int32_t>(mRows.size()))
        mHighlightedEntry = -1;
}

bool LegacyPlaylistImport::ReadLegacyFile(const std::string& path, std::vector<PlaylistInfo>& playlists)
{
    playlists.clear();
    auto document = std::make_unique<xml_tools::Document>();
    std::string text;
    xml_tools::Node* root = xml_tools::LoadRootNode(path, document, text, false);
    if (root == nullptr)
        return false;
    for (xml_tools::Node* node = root->first_node("playlist"); node != nullptr;
         node = node->next_sibling("playlist"))
    {
        const xml_tools::Attribute* index = node->first_attribute("idx");
        const xml_tools::Attribute* name = node->first_attribute("name");
        UIBuilderUtils::CheckRequiredAttribute(index, __FILE__, __LINE__, "idx", "");
        UIBuilderUtils::CheckRequiredAttribute(name, __FILE__, __LINE__, "name", "");
        PlaylistInfo info;
        info.mIndex = static_cast<int32_t>(std::strtol(xml_tools::ValueOf(*index).c_str(), nullptr, 10));
        info.mName = xml_tools::ValueOf(*name);
        for (xml_tools::Node* item = node->first_node("item"); item != nullptr;
             item = item->next_sibling("item"))
        {
            const xml_tools::Attribute* itemIndex = item->first_attribute("idx");
            const xml_tools::Attribute* file = item->first_attribute("path");
            UIBuilderUtils::CheckRequiredAttribute(itemIndex, __FILE__, __LINE__, "idx", "");
            UIBuilderUtils::CheckRequiredAttribute(file, __FILE__, __LINE__, "path", "");
            PlaylistPresetEntry entry;
            entry.mIndex =
                static_cast<int32_t>(std::strtol(xml_tools::ValueOf(*itemIndex).c_str(), nullptr, 10));
            entry.mFilePath = xml_tools::ValueOf(*file);
            info.mFilePaths.push_back(entry.mFilePath);
            info.mEntries.push_back(std::move(entry));
        }
        playlists.push_back(std::move(info));
    }
    return true;
}

bool LegacyPlaylistImport::Run(bool updateAwaited, bool alreadyLoaded)
{
    if (updateAwaited || alreadyLoaded)
        return false;
    std::error_code error;
    const bool own = !mLegacyFile.empty() && fs::is_regular_file(mLegacyFile, error);
    const std::string file = own ? mLegacyFile : mBundleFile;
    if (file.empty() || !fs::is_regular_file(file, error))
        return false;
    std::vector<PlaylistInfo> legacy;
    try
    {
        if (!ReadLegacyFile(file, legacy))
            throw std::runtime_error("Error on opening playlist XML file : " + file);
    }
    catch (const std::exception& failure)
    {
        LogError("gui", "[XML] Error on parse playlist file " + file + " : " + failure.what());
        return false;
    }
    catch (...)
    {
        LogError("gui", "[XML] Error on parse playlist file " + file);
        return false;
    }
    // The playlists about to be replaced survive in the backup.
    if (fs::exists(mPlaylists.GetConcertFile(), error))
        PlaylistController::BackupFile(mPlaylists.GetConcertFile());
    if (!mPlaylists.CleanMissingPresets({}))
        return false;
    if (mProjects != nullptr)
        mProjects->CreateNewProject(kProjectName, false, true);
    int32_t imported = 0;
    for (const PlaylistInfo& playlist : legacy)
    {
        const auto count = static_cast<int32_t>(mPlaylists.GetPlaylists().size());
        if (!mPlaylists.CreatePlaylist(playlist.mName, playlist.mIndex, true))
            continue;
        const int32_t at = (playlist.mIndex >= 0 && playlist.mIndex < count) ? playlist.mIndex : count;
        std::vector<std::string> paths;
        for (const PlaylistPresetEntry& entry : playlist.mEntries)
        {
            // Read, never written: still no path may climb out of the root.
            bool climbs = false;
            for (const fs::path& part : fs::path(entry.mFilePath))
                climbs = climbs || part == "..";
            if (!climbs)
                paths.push_back(mPresetRoot + entry.mFilePath);
        }
        mPlaylists.DropInConcert(paths, at, -1);
        ++imported;
    }
    mPlaylists.LoadFromDatabase();
    if (mProjects != nullptr && imported > 0)
        mProjects->SaveProject();
    if (own && !PlaylistController::BackupFile(mLegacyFile).empty())
        fs::remove(mLegacyFile, error);
    return imported > 0;
}

} // namespace Velkaro::JuceVelkaroLib
