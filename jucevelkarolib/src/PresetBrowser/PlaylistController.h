#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/PresetBrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class PresetBrowserController;

// One playlist: its place, its name and its entries' files.
struct PlaylistInfo
{
    int32_t mIndex = 0;
    std::string mName;
    std::string mNotes;
    std::vector<std::string> mFilePaths;
};

// One row of the flat entry list: a playlist's placeholder (its header) or
// one of its presets.
struct PlaylistPresetEntry
{
    bool mPlaceholder = false;
    int32_t mPlaylistIndex = 0;
    std::string mPlaylistName;
    int32_t mNumber = 0;
    std::string mFilePath;
    std::string mName;
};

// The current entry's record; all empty when none is current.
struct PlaylistCurrentPreset
{
    int32_t mIndex = -1;
    std::string mName;
    std::string mFilePath;
};

// The playlists of the browser's instrument: read from the preset database
// (its own connection on the browser's file), kept as playlists and as the
// flat entry list the views show, and their file in the playlist folder.
// Message thread only.
class PlaylistController
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnPlaylistEntryHighlighted(int32_t entry) = 0;
        virtual void OnPlaylistEntrySelected(int32_t entry) = 0;
    };

    static constexpr const char* kConcertFileName = "plugin.concert.xml";

    // Throws CException without a browser controller. The playlist folder is
    // made when missing, and the concert file in it (an empty list of
    // playlists) when missing; a folder or file that cannot be made is
    // logged and the playlists stay empty.
    PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser,
                       std::string playlistFolder, std::string concertFile, std::string instrument);
    virtual ~PlaylistController();
    PlaylistController(const PlaylistController&) = delete;
    PlaylistController& operator=(const PlaylistController&) = delete;

    Database& GetDatabase() { return *mDatabase; }
    const std::string& GetInstrument() const { return mInstrument; }
    const std::string& GetPlaylistFolder() const { return mPlaylistFolder; }
    const std::string& GetConcertFile() const { return mConcertFile; }
    const std::vector<PlaylistInfo>& GetPlaylists() const { return mPlaylists; }
    const std::vector<PlaylistPresetEntry>& GetEntries() const { return mEntries; }
    int32_t GetCurrentPlaylistIndex() const { return mCurrentPlaylist; }
    void SetCurrentPlaylistIndex(int32_t index) { mCurrentPlaylist = index; }
    int32_t GetSelectedEntry() const { return mSelectedEntry; }
    int32_t GetHighlightedEntry() const { return mHighlightedEntry; }

    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }

    // Makes entry the selected one and, unless highlightOnly, loads its
    // preset (placeholders are never loaded); -1 clears the highlight and
    // loads nothing. An index outside the list changes nothing.
    void SelectPreset(int32_t entry, bool highlightOnly, bool deferredSave);
    // A program change: loads the n-th preset (from 0) of the current
    // playlist and the ones after it, placeholders passed over; false when
    // there is no such preset or nothing could be loaded.
    bool SelectByProgramNumber(int32_t n);
    // The entry whose file is path; -1 when none.
    int32_t FindPresetIndex(const std::string& path) const;
    PlaylistCurrentPreset GetCurrentPresetInfo() const;
    // Reads the instrument's playlists and their entries from the database.
    void LoadFromDatabase();
    // Takes the playlist presets at paths out of their playlist (the later
    // entries move up), out of the database and, with their entry folder in
    // the playlist folder, off the disk; then reloads the playlists. Stops
    // at the first path without key, playlist or index (logged; false).
    bool RemovePresetFromPlaylists(const std::vector<std::string>& paths);

private:
    void RebuildEntries();

    IPresetManager* mPresetManager;
    PresetBrowserController* mBrowser;
    std::unique_ptr<Database> mDatabase;
    std::string mPlaylistFolder;
    std::string mConcertFile;
    std::string mInstrument;
    std::vector<PlaylistInfo> mPlaylists;
    std::vector<PlaylistPresetEntry> mEntries;
    int32_t mCurrentPlaylist = 0;
    int32_t mSelectedEntry = -1;
    int32_t mHighlightedEntry = -1;
    bool mSelecting = false;
    // Whether the last load SelectPreset asked for succeeded.
    bool mLastLoadSucceeded = false;
    std::set<IListener*> mListeners;
};

// The one-time import of the legacy playlist file into the database. Skipped
// (false) while an update pass is awaited, once the preference
// "LegacyPlaylistAlreadyLoaded" is set, and when there is no such file.
class ImportPlaylistLegacy
{
public:
    static constexpr const char* kDonePreference = "LegacyPlaylistAlreadyLoaded";
    static constexpr const char* kLegacyFileName = "plugin.playlist.xml";

    ImportPlaylistLegacy(PlaylistController& playlists, std::string legacyFile)
        : mPlaylists(playlists), mLegacyFile(std::move(legacyFile))
    {
    }
    bool Run(bool updateAwaited, bool alreadyLoaded);

private:
    PlaylistController& mPlaylists;
    std::string mLegacyFile;
};

} // namespace Velkaro::JuceVelkaroLib
