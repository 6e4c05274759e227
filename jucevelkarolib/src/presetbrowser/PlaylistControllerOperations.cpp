// The changes of the playlists and their entries: each one a single checked
// transaction on the controller's own connection, the disk brought in step
// around it so that a failure on either side leaves both as they were.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

// Turns requests that name playlists and entries by position into SQL changes and folder changes.
// FindPlaylistRow translates a position into a row key and name, and PlaylistFolderOf turns that
// name into a folder below mPlaylistFolder. A new entry passes through PlaceEntry, which picks its
// identity and path, then StageEntry or FinishEntries, which bring the file to disk, and last
// AddStagedEntries, which makes the rows; an EntryInsertion carries the target position and fill
// level from one entry to the next. Positions in idx are kept gapless by shifting the neighbours
// in the same transaction as the change. After a change the in-memory list is mostly rebuilt by
// LoadFromDatabase rather than edited in place.
constexpr const char* kEntriesCategory = "internal";
// A preset with this instrument id has slots with identities of their own, which PlaceEntry
// converts along with the outer one.
constexpr uint32_t kMultiPresetInstrument = 60;

// Receives a whole result set as text, so that a caller can check row and column counts before
// reading a value.
struct PlaylistOperationRows
{
    std::vector<std::vector<std::string>> mRows;
};

int CollectPlaylistOperationRows(void* context, int columns, char** values, char**)
{
    std::vector<std::string> row;
    // A NULL column becomes an empty string and is not skipped, so column numbers in the row still
    // match the SELECT list.
    for (int i = 0; i < columns; ++i)
        row.emplace_back(values[i] != nullptr ? values[i] : "");
    static_cast<PlaylistOperationRows*>(context)->mRows.push_back(std::move(row));
    return 0;
}

// Text without a leading number, including the empty string made from NULL, gives 0. Callers that
// must tell this from a real 0 have to look at the text too, as FindPlaylistRow does.
int64_t PlaylistNumberOf(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Works on plain bytes without the locale, so the bytes of a multi-byte UTF-8 character pass
// through unchanged.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds A to Z only: "Live" equals "LIVE", while "É" and "é" count as different names.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// The longest start of text, at most bytes long, that ends on a whole UTF-8
// character: a cut inside a character would store a name no file system
// here accepts back.
std::string CutAtCharacter(const std::string& text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // Steps back while the first byte cut off is a continuation byte (10xxxxxx). For "aé", bytes
    // 61 C3 A9, and a limit of 2, the byte at 2 is A9, so end drops to 1; C3 starts a character,
    // the loop stops and "a" remains.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// "Live (2)" -> "Live": a number in brackets after a space, at position 2
// or later, ends a name made unique before.
std::string BaseOfNumberedName(const std::string& name)
{
    if (name.size() <= 4 || name.back() != ')')
        return name;
    // In "Live (2)" the bracket is at 5, the space at 4, and open + 2 = 7 is not beyond the last
    // index 7, so there is at least one digit. "Live ()" fails that last test and is returned
    // whole.
    const size_t open = name.rfind('(');
    if (open == std::string::npos || open < 2 || name[open - 1] != ' ' || open + 2 > name.size() - 1)
        return name;
    for (size_t i = open + 1; i + 1 < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return name;
    // Cuts before the space as well, so the suffix added later does not produce two spaces.
    return name.substr(0, open - 1);
}

// True when the identity was not a playlist copy's already.
bool MakePlaylistIdentity(PresetDataId& id, bool keepOriginal)
{
    // Taken before the fields are overwritten below; afterwards the old state could no longer be
    // told.
    const bool changed = id.mIsFactory || id.mPackName == "Factory" || id.mPlaylistPreset != 1 ||
                         id.mPlaylistPresetMappingInitialized;
    // The origin is recorded only while the preset still counts as a factory one. A copy of a copy
    // has mIsFactory false already and so keeps the origin recorded the first time.
    if (id.mIsFactory && keepOriginal)
    {
        id.mOriginalPackName = id.mPackName;
        id.mOriginalPresetName = id.mName;
    }
    id.mIsFactory = false;
    if (id.mPackName == "Factory")
        id.mPackName = "User";
    id.mPlaylistPreset = 1;
    id.mPlaylistPresetMappingInitialized = false;
    return changed;
}

// Collects, into the connection's temporary table, the presets selected by
// selectKeys, then deletes them and every row that names them. Used inside
// the caller's transaction; false at the first failing statement.
bool DeletePlaylistPresets(Database& database, const std::string& selectKeys,
                           const std::vector<Database::Value>& values)
{
    // The table outlives the call on this connection, so it is emptied before use: keys left from
    // an earlier run would otherwise be deleted too. Gathering the keys first also matters because
    // the selections read Preset_Playlists, which the loop below empties of these presets.
    if (database.execute("CREATE TEMP TABLE IF NOT EXISTS PlaylistDoomedPresets (key INTEGER PRIMARY KEY)") !=
            0 ||
        database.execute("DELETE FROM temp.PlaylistDoomedPresets") != 0 ||
        database.execute("INSERT OR IGNORE INTO temp.PlaylistDoomedPresets (key) " + selectKeys, values) != 0)
        return false;
    for (const char* table :
         {"Preset_Characteristics", "Preset_Tags", "Preset_Metadata", "Featured", "Preset_Playlists"})
        if (database.execute(std::string("DELETE FROM ") + table +
                             " WHERE preset_key IN (SELECT key FROM temp.PlaylistDoomedPresets)") != 0)
            return false;
    // The Preset_Id rows go last, after the rows that refer to them through preset_key.
    return database.execute(
               "DELETE FROM Preset_Id WHERE key_id IN (SELECT key FROM temp.PlaylistDoomedPresets)") == 0 &&
           database.execute("DELETE FROM temp.PlaylistDoomedPresets") == 0;
}

} // namespace

// Looks up by position within this controller's instrument; the outputs are meant for use only
// when it returns true. The position is valid only until the next shift of idx, while the key
// stays with the row.
bool PlaylistController::FindPlaylistRow(int32_t index, int64_t& key, std::string& name)
{
    PlaylistOperationRows rows;
    if (mDatabase->execute("SELECT key_id, name FROM Playlists WHERE idx = ? AND instrument_id = ?",
                           {int64_t{index}, mInstrument}, CollectPlaylistOperationRows, &rows) != 0 ||
        rows.mRows.empty() || rows.mRows.back().size() < 2)
        return false;
    key = PlaylistNumberOf(rows.mRows.back()[0]);
    name = rows.mRows.back()[1];
    // A key that parses to 0 is accepted only when the column really reads "0"; NULL or other text
    // that yields 0 counts as not found.
    return key != 0 || rows.mRows.back()[0] == "0";
}

// Returns an empty string when no playlist folder is set or the name is not a valid item name, so
// callers test for empty before they use the path on disk.
std::string PlaylistController::PlaylistFolderOf(const std::string& name) const
{
    if (mPlaylistFolder.empty() || ValidateItemName(name) != NameValidity::Valid)
        return {};
    return (fs::path(mPlaylistFolder) / name).string();
}

// Asks whether the name can serve as a folder below mPlaylistFolder. A real folder spelled exactly
// the same is acceptable and gets reused; a file, a symbolic link or a folder differing only in
// case makes the name unusable. Whether a playlist row holds the name is a separate question,
// asked in CreatePlaylist.
bool PlaylistController::IsUsablePlaylistName(const std::string& name) const
{
    if (ValidateItemName(name) != NameValidity::Valid || EqualIgnoringAsciiCase(name, kUnpackFolderName) ||
        EqualIgnoringAsciiCase(name, kRenameFolderName) || mPlaylistFolder.empty())
        return false;
    // The disk may ignore case: "live" beside a folder "Live" would be that
    // folder, and a name of a file there (the concert file, a backup) no
    // folder at all.
    std::error_code error;
    for (fs::directory_iterator it(mPlaylistFolder, error), end; !error && it != end; it.increment(error))
    {
        const std::string existing = it->path().filename().string();
        if (!EqualIgnoringAsciiCase(existing, name))
            continue;
        std::error_code status;
        if (existing != name || it->is_symlink(status) || !it->is_directory(status))
            return false;
    }
    // If the folder could not be read to its end, a clash may have gone unseen, so the name is
    // refused.
    return !error;
}

// Deletes a folder with all its content, but only after checking that it is a real directory below
// within. The result is false both for a refusal and for a failed removal; only the latter is
// logged here.
bool PlaylistController::RemoveStrictChild(const std::string& within, const std::string& folder) const
{
    std::error_code error;
    const fs::path path(folder);
    const std::string leaf = path.filename().string();
    // A path ending in a separator has an empty leaf and is refused, as are "." and "..", which
    // would name the parent or something above it.
    if (within.empty() || leaf.empty() || leaf == "." || leaf == ".." || fs::is_symlink(path, error) ||
        !fs::is_directory(path, error))
        return false;
    const fs::path root = fs::weakly_canonical(within, error);
    if (error)
        return false;
    // Only the parent is resolved, then the leaf is appended untouched. Resolving the whole path
    // would follow the leaf if it were a link and aim the removal at the link's target.
    const fs::path resolved = fs::weakly_canonical(path.parent_path(), error) / leaf;
    if (error || !PathIsWithin(root, resolved, true))
        return false;
    // A folder that holds the file at mPlaylistXmlFilePath is not removed, and if that path cannot
    // be resolved the removal is refused as well.
    if (!mPlaylistXmlFilePath.empty())
    {
        const fs::path live = fs::weakly_canonical(mPlaylistXmlFilePath, error);
        if (error || PathIsWithin(resolved, live, false))
            return false;
    }
    fs::remove_all(resolved, error);
    if (error)
        LogError(kEntriesCategory,
                 "The folder " + resolved.string() + " was not removed: " + error.message());
    return !error;
}

// --- playlists ------------------------------------------------------------------

bool PlaylistController::CreatePlaylist(const std::string& requested, int32_t index, bool makeUnique)
{
    if (ValidateItemName(requested) != NameValidity::Valid)
        return false;
    Database& database = *mDatabase;
    // BEGIN IMMEDIATE takes the write lock at once, so the count and the name check below still
    // hold when the row is inserted, even with other connections on the same database.
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    if (!transaction.Begun())
        return false;
    uint64_t count = 0;
    std::string counted;
    if (database.execute("SELECT COUNT(*) FROM Playlists WHERE instrument_id = ?", {mInstrument},
                         CollectSingleText, &counted) != 0 ||
        counted.empty())
        return false;
    count = static_cast<uint64_t>(PlaylistNumberOf(counted));
    // A maximum below 1 means there is no limit.
    if (GetMaxPlaylistCount() >= 1 && count >= static_cast<uint64_t>(GetMaxPlaylistCount()))
        return false;
    // With 3 playlists, index 1 inserts at 1 and moves the old 1 and 2 to 2 and 3; index -1, 3 or
    // 9 appends at 3.
    const int64_t at =
        (index >= 0 && static_cast<uint64_t>(index) < count) ? index : static_cast<int64_t>(count);

    // Answers true on a failed query too, so an unknown state never passes for a free name; failed
    // tells the two cases apart, which keeps the search below from trying 100000 more names
    // against a broken database.
    const auto taken = [&](const std::string& name, bool& failed)
    {
        std::string found;
        failed = database.execute("SELECT COUNT(*) FROM Playlists WHERE instrument_id = ? AND lower(name) = "
                                  "lower(?)",
                                  {mInstrument, name}, CollectSingleText, &found) != 0 ||
                 found.empty();
        return failed || found != "0";
    };
    std::string name = requested;
    if (makeUnique)
    {
        // Numbering restarts from the bare name: a request for "Live (2)" tries "Live", then "Live
        // (1)", then "Live (2)", and does not grow into "Live (2) (1)".
        const std::string base = BaseOfNumberedName(requested);
        bool found = false;
        for (int n = 0; n <= 100000 && !found; ++n)
        {
            const std::string suffix = n == 0 ? std::string() : " (" + std::to_string(n) + ")";
            // The base is shortened to make room for the suffix, so the name with its number still
            // fits into kMaxItemNameBytes.
            const std::string candidate = CutAtCharacter(base, kMaxItemNameBytes - suffix.size()) + suffix;
            bool failed = false;
            if (!taken(candidate, failed) && IsUsablePlaylistName(candidate))
            {
                name = candidate;
                found = true;
            }
            if (failed)
                return false;
        }
        if (!found)
            return false;
    }
    bool failed = false;
    // The one check of a name taken literally, when makeUnique is false. A name found by the loop
    // above passes through it again.
    if (taken(name, failed) || !IsUsablePlaylistName(name))
        return false;
    // Makes room before the insert; when appending, no row has to move.
    if (at < static_cast<int64_t>(count) &&
        database.execute("UPDATE Playlists SET idx = idx + 1 WHERE instrument_id = ? AND idx >= ?",
                         {mInstrument, at}) != 0)
        return false;
    if (database.execute("INSERT INTO Playlists (name, idx, instrument_id) VALUES (?, ?, ?)",
                         {name, at, mInstrument}) != 0)
        return false;

    // The folder before the commit: a playlist whose folder cannot be made
    // is not created at all.
    const fs::path folder = PlaylistFolderOf(name);
    std::error_code error;
    // Remembers whether the folder is new. A folder that was there before is adopted with its
    // content, and must not be taken away if the commit fails.
    const bool made = !fs::exists(folder, error);
    if (made)
    {
        fs::create_directories(folder, error);
        if (error)
        {
            LogError(kEntriesCategory,
                     "The playlist folder " + folder.string() + " cannot be made: " + error.message());
            return false;
        }
    }
    if (transaction.Commit() != 0)
    {
        // fs::remove deletes a directory only when it is empty, so content that arrived in the
        // meantime would stay.
        if (made)
            fs::remove(folder, error);
        return false;
    }
    LoadFromDatabase();
    return true;
}

// Each playlist has its own transaction, so one that fails is logged and skipped while the others
// still go. The caller's vector is left sorted and without duplicates.
void PlaylistController::DeletePlaylists(std::vector<int32_t>& indices)
{
    // Highest first, because each deletion moves the later playlists down by one. For {1, 3}, 3
    // goes first and 1 is still correct; the other way round, the old 3 would sit at 2 by the time
    // its turn came.
    std::sort(indices.begin(), indices.end(), [](int32_t a, int32_t b) { return a > b; });
    // A repeated index would find the playlist that has just moved into the gap and delete that
    // one too. std::unique needs the sorting done above, since it only drops neighbours.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    Database& database = *mDatabase;
    for (const int32_t index : indices)
    {
        int64_t key = 0;
        std::string name;
        if (!FindPlaylistRow(index, key, name))
            continue;
        DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
        // A preset some other playlist still lists keeps its row.
        const bool done =
            transaction.Begun() &&
            DeletePlaylistPresets(
                database,
                "SELECT preset_key FROM Preset_Playlists WHERE playlist_key = ? AND preset_key "
                "NOT IN (SELECT preset_key FROM Preset_Playlists WHERE playlist_key != ?)",
                {key, key}) &&
            database.execute("DELETE FROM Preset_Playlists WHERE playlist_key = ?", {key}) == 0 &&
            database.execute("DELETE FROM Playlists WHERE key_id = ?", {key}) == 0 &&
            database.execute("UPDATE Playlists SET idx = idx - 1 WHERE instrument_id = ? AND idx >= ?",
                             {mInstrument, int64_t{index}}) == 0 &&
            transaction.Commit() == 0;
        if (!done)
        {
            LogError(kEntriesCategory, "The playlist " + name + " could not be deleted from the database");
            continue;
        }
        // The disk follows only after the commit: a failed transaction keeps playlist and folder
        // together, and a failed removal leaves a folder without a row.
        const std::string folder = PlaylistFolderOf(name);
        std::error_code error;
        if (!folder.empty() && fs::exists(folder, error))
            RemoveStrictChild(mPlaylistFolder, folder);
    }
    LoadFromDatabase();
}

// Takes the positions from the list in memory, so the number of playlists deleted is the number
// last loaded.
bool PlaylistController::DeleteAllPlaylists()
{
    std::vector<int32_t> indices;
    for (size_t i = 0; i < mPlaylists.size(); ++i)
        indices.push_back(static_cast<int32_t>(i));
    DeletePlaylists(indices);
    return true;
}

// The list in memory is reloaded only when the update succeeded; an unknown position or a failed
// statement changes nothing.
void PlaylistController::SetPlaylistNotes(int32_t index, const std::string& notes)
{
    if (index < 0)
        return;
    int64_t key = 0;
    std::string name;
    if (!FindPlaylistRow(index, key, name))
        return;
    if (mDatabase->execute("UPDATE Playlists SET notes = ? WHERE key_id = ?", {notes, key}) == 0)
        LoadFromDatabase();
}

// Removes all playlists of this instrument from the database along with their presets, except
// presets whose path occurs in keep. Files on disk are not touched. The in-memory state is dropped
// first and stays empty even when the database part fails.
bool PlaylistController::CleanMissingPresets(const std::vector<PlaylistInfo>& keep)
{
    mRows.clear();
    mPlaylists.clear();
    mCurrentRow = -1;
    mHighlightedEntry = -1;
    mPlayingFile.clear();
    Database& database = *mDatabase;
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    // The kept paths go through a table of their own: bound one by one, any
    // number of them, and no text ever spliced into the statement.
    bool done =
        transaction.Begun() &&
        database.execute("CREATE TEMP TABLE IF NOT EXISTS PlaylistKeptPaths (path TEXT PRIMARY KEY)") == 0 &&
        database.execute("DELETE FROM temp.PlaylistKeptPaths") == 0;
    // The paths are built as text in the same form as file_path, because the comparison in SQL is
    // by exact string; lexically_normal removes parts such as "./" without looking at the disk.
    // Once done is false the remaining entries are passed over without a statement.
    for (const PlaylistInfo& playlist : keep)
        for (const PlaylistPresetEntry& entry : playlist.mEntries)
            done = done && database.execute("INSERT OR IGNORE INTO temp.PlaylistKeptPaths (path) VALUES (?)",
                                            {(fs::path(mPlaylistFolder) / playlist.mName / entry.mFilePath)
                                                 .lexically_normal()
                                                 .string()}) == 0;
    // The order matters: the selection joins Preset_Playlists with Playlists, so both must still
    // hold their rows when the presets are picked. Links of kept presets go afterwards, then the
    // playlists themselves.
    done =
        done &&
        DeletePlaylistPresets(
            database,
            "SELECT pp.preset_key FROM Preset_Playlists pp JOIN Playlists pl ON pl.key_id = "
            "pp.playlist_key JOIN Preset_Id pi ON pi.key_id = pp.preset_key WHERE "
            "pl.instrument_id = ? AND pi.file_path NOT IN (SELECT path FROM "
            "temp.PlaylistKeptPaths)",
            {mInstrument}) &&
        database.execute("DELETE FROM Preset_Playlists WHERE playlist_key IN (SELECT key_id FROM Playlists "
                         "WHERE instrument_id = ?)",
                         {mInstrument}) == 0 &&
        database.execute("DELETE FROM Playlists WHERE instrument_id = ?", {mInstrument}) == 0 &&
        database.execute("DELETE FROM temp.PlaylistKeptPaths") == 0 && transaction.Commit() == 0;
    if (!done)
        LogError(kEntriesCategory, "The playlists could not be cleared from the database");
    return done;
}

// --- entries --------------------------------------------------------------------

bool PlaylistController::FindEntryInsertion(int32_t playlistIndex, int32_t position, EntryInsertion& out)
{
    if (!FindPlaylistRow(playlistIndex, out.mKey, out.mName))
    {
        LogError(kEntriesCategory,
                 "Could not find playlist with index " + std::to_string(playlistIndex) + " in database.");
        return false;
    }
    out.mFolder = PlaylistFolderOf(out.mName);
    PlaylistOperationRows counts;
    if (out.mFolder.empty() ||
        mDatabase->execute(
            "SELECT COALESCE(MAX(idx) + 1, 0), COUNT(*) FROM Preset_Playlists WHERE playlist_key = ?",
            {out.mKey}, CollectPlaylistOperationRows, &counts) != 0 ||
        counts.mRows.size() != 1 || counts.mRows[0].size() != 2)
    {
        LogError(kEntriesCategory,
                 "Could not find playlist preset indexes for playlist " + out.mName + " in database.");
        return false;
    }
    const int64_t count = PlaylistNumberOf(counts.mRows[0][0]);
    // Takes the larger of next position and row count, so neither gaps nor duplicates understate
    // the fill level. Positions 0, 1, 4 give next 5 and count 3, held 5; positions 0, 0, 1 give
    // next 2 and count 3, held 3.
    out.mHeld = std::max(count, PlaylistNumberOf(counts.mRows[0][1]));
    // A position equal to count means append, as does a negative or too large one.
    out.mAt = (position >= 0 && position <= count) ? position : count;
    return true;
}

// Checks the whole batch in advance: with a maximum of 100 and 98 held, 2 more fit, while 3 are
// refused together.
bool PlaylistController::EntriesFit(const EntryInsertion& insertion, int64_t count) const
{
    if (insertion.mHeld + count <= GetMaxPresetsPerPlaylist())
        return true;
    LogError(kEntriesCategory,
             "Presets could not be inserted into playlist " + insertion.mName +
                 " because it would exceed the maximum number of presets inside a playlist");
    return false;
}

// The path for a single entry: placed, written and listed in one go. No folders are reserved, as
// there is no other entry in the batch that could claim one.
bool PlaylistController::AddPlaylistEntry(PresetData& preset, EntryInsertion& insertion)
{
    StagedEntry entry;
    PlaceEntry(preset, insertion, {}, entry);
    StageEntry(preset, entry);
    return AddStagedEntries({&entry}, insertion);
}

// Rewrites the identity in preset itself, so the caller passes a copy if the original matters.
// Nothing is created on disk here; entries of a batch that are placed but not yet written are
// known only through taken.
void PlaylistController::PlaceEntry(PresetData& preset, const EntryInsertion& insertion,
                                    const std::set<std::string>& taken, StagedEntry& out) const
{
    bool changed = MakePlaylistIdentity(preset.mId, true);
    if (preset.mId.mInstrumentId == kMultiPresetInstrument)
        for (PresetDataId& slot : preset.mSlots)
            changed = MakePlaylistIdentity(slot, false) || changed;
    // A text read as it lies is kept only for a copy whose identity stays.
    if (changed)
        out.mText.clear();
    std::error_code error;
    do
        out.mEntryFolder = (fs::path(insertion.mFolder) / MakeUniqueName(kEntryFolderModel)).string();
    while (taken.count(out.mEntryFolder) != 0 || fs::exists(out.mEntryFolder, error));
    // The path depends on the pack and name in the identity, so it can only be formed after the
    // conversion above.
    out.mPath = PresetDataId::GetFilePath(preset.mId, out.mEntryFolder);
    out.mId = preset.mId;
}

// Writes the stored text if there is one, otherwise the preset data. With finish the file is also
// committed to its final name here; without it the entry stays staged for FinishEntries to sync
// and commit with others. The outcome is left in mStaged, and exceptions derived from
// std::exception do not leave the method.
void PlaylistController::StageEntry(PresetData& preset, StagedEntry& entry, bool finish)
{
    try
    {
        entry.mStaged =
            !entry.mText.empty()
                ? IPresetManager::StagePresetText(entry.mPath, entry.mText, entry.mId, entry.mFile, finish)
                : IPresetManager::StagePresetFile(entry.mPath, preset, entry.mFile, finish);
    }
    catch (const std::exception& failure)
    {
        LogError(kEntriesCategory,
                 std::string("Preset ") + entry.mPath + " could not be written: " + failure.what());
        entry.mStaged = false;
    }
    if (!entry.mStaged || !finish)
        return;
    if (const std::string failure = entry.mFile.Commit(); !failure.empty())
    {
        LogError(kEntriesCategory, "Preset " + entry.mPath + " could not be written: " + failure);
        entry.mStaged = false;
    }
    else
        // The rename itself made durable; the new file is complete either way.
        SyncFolder(fs::path(entry.mFile.GetPath()).parent_path().string());
}

// Completes a batch staged with finish false: the contents of all files are synced together, then
// each is renamed, then the folders are synced. One failing entry is discarded and marked, and the
// rest go on.
void PlaylistController::FinishEntries(const std::vector<StagedEntry*>& entries)
{
    std::vector<const StagedFile*> files;
    for (const StagedEntry* entry : entries)
        files.push_back(entry->mStaged ? &entry->mFile : nullptr);
    const std::vector<std::string> failures = SyncStagedFiles(files);
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        StagedEntry& entry = *entries[i];
        if (!entry.mStaged)
            continue;
        std::string failure = failures[i];
        if (failure.empty())
            failure = entry.mFile.Commit();
        if (!failure.empty())
        {
            LogError(kEntriesCategory, "Preset " + entry.mPath + " could not be written: " + failure);
            entry.mFile.Discard();
            entry.mStaged = false;
            continue;
        }
        folders.push_back(fs::path(entry.mFile.GetPath()).parent_path().string());
    }
    // The renames made durable; the new files are complete either way.
    SyncFolders(folders);
}

// Expects entries whose files are already committed or marked as failed through mStaged. Returns
// true only if all of them ended up in the playlist; on success insertion points behind the last
// one added.
bool PlaylistController::AddStagedEntries(const std::vector<StagedEntry*>& entries, EntryInsertion& insertion)
{
    const std::string& folder = insertion.mFolder;
    bool complete = true;
    std::vector<StagedEntry*> written;
    for (StagedEntry* entry : entries)
    {
        if (entry->mStaged)
        {
            written.push_back(entry);
            continue;
        }
        LogError(kEntriesCategory, "Preset " + entry->mPath + " could not be written");
        entry->mFile.Discard();
        // The folder may exist already even though the file failed, so it is removed along with
        // the staged rest.
        RemoveStrictChild(folder, entry->mEntryFolder);
        complete = false;
    }
    if (written.empty())
        return complete;
    // One transaction for all, one savepoint each: an entry whose rows
    // cannot be made is rolled back alone.
    Database& database = *mDatabase;
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    // Kept for a failed commit: by then mAt and mHeld have been advanced for rows that do not
    // exist.
    const EntryInsertion before = insertion;
    std::vector<StagedEntry*> added;
    for (StagedEntry* entry : written)
    {
        const std::string& path = entry->mPath;
        // If the transaction did not begin, no savepoint is set, the key becomes -1, and each
        // entry takes the failure path that removes its folder.
        const bool saved = transaction.Begun() && database.execute("SAVEPOINT entry") == 0;
        const int64_t presetKey = saved ? PresetIndexWriter(database).AddOrUpdatePresetFromData(
                                              entry->mId, path, IPresetManager::GetCurrentTimeSeconds())
                                        : -1;
        const char* failure = nullptr;
        if (presetKey <= 0)
            failure = " was written but could not be added to database";
        else if (database.execute(
                     "UPDATE Preset_Playlists SET idx = idx + 1 WHERE playlist_key = ? AND idx >= ?",
                     {insertion.mKey, insertion.mAt}) != 0)
            failure = " was written but could not be added to playlist database (index shifting failed)";
        else if (database.execute(
                     "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
                     {presetKey, insertion.mKey, insertion.mAt}) != 0)
            failure = " was written but could not be added to playlist database";
        if (saved)
        {
            // ROLLBACK TO undoes the entry's changes but leaves the savepoint open, so RELEASE is
            // needed in both cases to close it before the next entry uses the same name.
            if (failure != nullptr)
                database.execute("ROLLBACK TO entry");
            database.execute("RELEASE entry");
        }
        if (failure != nullptr)
        {
            // Rolled back: the copy would be a file no entry lists.
            LogError(kEntriesCategory, "Preset " + path + failure);
            RemoveStrictChild(folder, entry->mEntryFolder);
            complete = false;
            continue;
        }
        // The next entry goes directly behind this one, which keeps the batch in its given order:
        // inserted at 2, three entries land at 2, 3 and 4. A failed entry does not advance the
        // position and leaves no gap.
        ++insertion.mAt;
        ++insertion.mHeld;
        added.push_back(entry);
    }
    // With no entry added there is nothing worth committing, and the failed ones have been cleaned
    // up already.
    if (!added.empty() && transaction.Commit() != 0)
    {
        insertion = before;
        for (StagedEntry* entry : added)
        {
            LogError(kEntriesCategory,
                     "Preset " + entry->mPath + " was written but could not be added to playlist database");
            RemoveStrictChild(folder, entry->mEntryFolder);
        }
        complete = false;
    }
    return complete;
}

// A negative playlistIndex means the last playlist in memory. The size limit is tested for all
// presets before the first is written; after that each preset has its own transaction, so one
// failure does not take the others with it.
void PlaylistController::AddPresetsToPlaylist(const std::vector<PresetData>& presets, int32_t playlistIndex,
                                              int32_t position)
{
    if (playlistIndex < 0)
        playlistIndex = static_cast<int32_t>(mPlaylists.size()) - 1;
    EntryInsertion insertion;
    if (!FindEntryInsertion(playlistIndex, position, insertion) ||
        !EntriesFit(insertion, static_cast<int64_t>(presets.size())))
        return;
    for (const PresetData& preset : presets)
    {
        // PlaceEntry rewrites the identity, and the caller's presets are const and must stay as
        // they were.
        PresetData copy = preset;
        AddPlaylistEntry(copy, insertion);
    }
    LoadFromDatabase();
}

// Reads all files first and adds them afterwards, so unreadable ones neither leave gaps nor count
// towards the size limit. The readable ones keep the order of paths.
void PlaylistController::DropInConcert(const std::vector<std::string>& paths, int32_t playlistIndex,
                                       int32_t position)
{
    std::vector<PresetData> presets;
    for (const std::string& path : paths)
    {
        PresetData preset;
        if (!IPresetManager::ReadPresetFile(path, preset, true, true))
        {
            LogError(kEntriesCategory, "Preset " + path + " could not be read");
            continue;
        }
        if (mPresetManager != nullptr)
            mPresetManager->IncrementUsageStatistic("Preset", "[DropInConcert] " +
                                                                  PresetDataId::ToShortString(preset.mId));
        presets.push_back(std::move(preset));
    }
    AddPresetsToPlaylist(presets, playlistIndex, position);
}

// Within one playlist only idx changes. Between playlists the entry's folder moves as well, in the
// order copy, commit, remove the source. An unknown playlist or entry makes the call return
// without a change.
void PlaylistController::MovePreset(int32_t fromPlaylist, int32_t fromIndex, int32_t toPlaylist,
                                    int32_t toIndex)
{
    int64_t sourceKey = 0;
    int64_t targetKey = 0;
    std::string sourceName;
    std::string targetName;
    if (!FindPlaylistRow(fromPlaylist, sourceKey, sourceName))
        return;
    const bool same = toPlaylist == fromPlaylist;
    if (same)
    {
        targetKey = sourceKey;
        targetName = sourceName;
    }
    else if (!FindPlaylistRow(toPlaylist, targetKey, targetName))
        return;
    Database& database = *mDatabase;
    PlaylistOperationRows counts;
    if (database.execute(
            "SELECT COALESCE(MAX(idx) + 1, 0), COUNT(*) FROM Preset_Playlists WHERE playlist_key = ?",
            {targetKey}, CollectPlaylistOperationRows, &counts) != 0 ||
        counts.mRows.size() != 1 || counts.mRows[0].size() != 2)
        return;
    // Within the same playlist the entry frees its own place, so the last valid target is one
    // lower: with 4 entries, toIndex 9 becomes 3. In another playlist with 4 entries it becomes 4,
    // which is behind the last.
    const int64_t n = PlaylistNumberOf(counts.mRows[0][0]) - (same ? 1 : 0);
    const int64_t held = PlaylistNumberOf(counts.mRows[0][1]);
    const int64_t to = (toIndex >= 0 && toIndex < n) ? toIndex : n;
    PlaylistOperationRows moved;
    if (database.execute("SELECT pp.key_id, pp.preset_key, pi.file_path FROM Preset_Playlists pp LEFT JOIN "
                         "Preset_Id pi ON pi.key_id = pp.preset_key WHERE pp.idx = ? AND pp.playlist_key = ?",
                         {int64_t{fromIndex}, sourceKey}, CollectPlaylistOperationRows, &moved) != 0 ||
        moved.mRows.empty() || moved.mRows.back().size() != 3)
        return;
    const int64_t entryKey = PlaylistNumberOf(moved.mRows.back()[0]);
    if (same)
    {
        if (to == fromIndex)
            return;
        DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
        if (!transaction.Begun())
            return;
        // Only the rows between the two places move. From 1 to 3, the rows at 2 and 3 go down to 1
        // and 2; from 3 to 1, the rows at 1 and 2 go up to 2 and 3. The moved row is then set by
        // its key, since its old position may be shared for a moment.
        const bool shifted =
            fromIndex < to
                ? database.execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE playlist_key = ? AND "
                                   "idx > ? AND idx <= ?",
                                   {sourceKey, int64_t{fromIndex}, to}) == 0
                : database.execute("UPDATE Preset_Playlists SET idx = idx + 1 WHERE playlist_key = ? AND "
                                   "idx >= ? AND idx < ?",
                                   {sourceKey, to, int64_t{fromIndex}}) == 0;
        if (shifted &&
            database.execute("UPDATE Preset_Playlists SET idx = ? WHERE key_id = ?", {to, entryKey}) == 0 &&
            transaction.Commit() == 0)
            LoadFromDatabase();
        return;
    }
    // Tests both the row count and the next position, so a playlist with gaps cannot grow beyond
    // the last allowed position.
    if (held >= GetMaxPresetsPerPlaylist() || n >= GetMaxPresetsPerPlaylist())
        return;
    const int64_t presetKey = PlaylistNumberOf(moved.mRows.back()[1]);
    const std::string path = moved.mRows.back()[2];
    const std::string sourceFolder = PlaylistFolderOf(sourceName);
    const std::string targetFolder = PlaylistFolderOf(targetName);
    if (path.empty() || sourceFolder.empty() || targetFolder.empty())
        return;
    // The entry's own folder: <playlist>/<random>/User/<pack>/<name>. Only a
    // file laid out so is moved; anything else would copy or remove a folder
    // that is no entry's.
    const fs::path own = fs::path(path).parent_path().parent_path().parent_path();
    const std::string ownPrefix = AppendSeparator(own.string());
    std::error_code error;
    if (own.parent_path() != fs::path(sourceFolder) || path.compare(0, ownPrefix.size(), ownPrefix) != 0 ||
        !fs::is_directory(own, error) || fs::is_symlink(own, error))
    {
        LogError(kEntriesCategory,
                 "Failed to copy preset in playlists: " + path + " is not an entry of " + sourceFolder);
        return;
    }
    fs::path target = fs::path(targetFolder) / own.filename();
    // The folder name is kept if it is free in the target, otherwise a new one is drawn until no
    // such path exists.
    while (fs::exists(target, error))
        target = fs::path(targetFolder) / MakeUniqueName(kEntryFolderModel);
    // Copied first: until the database has moved the entry, the source
    // stays whole, and a failed move leaves no second copy behind.
    fs::copy(own, target, fs::copy_options::recursive, error);
    if (error)
    {
        LogError(kEntriesCategory, "Failed to copy preset in playlists: " + own.string() +
                                       " cannot be copied to " + target.string() +
                                       " because :" + error.message());
        RemoveStrictChild(targetFolder, target.string());
        return;
    }
    // Only the part up to the entry's folder is replaced: /p/Live/ab/User/Pack/Lead becomes
    // /p/Set/ab/User/Pack/Lead.
    const std::string newPath = AppendSeparator(target.string()) + path.substr(ownPrefix.size());
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    // Closes the gap in the source, opens one in the target, then moves the link row into it and
    // points the preset at its new file. The target shift must come before the row is moved, or it
    // would shift the moved row too.
    const bool done =
        transaction.Begun() &&
        database.execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE playlist_key = ? AND idx > ?",
                         {sourceKey, int64_t{fromIndex}}) == 0 &&
        database.execute("UPDATE Preset_Playlists SET idx = idx + 1 WHERE playlist_key = ? AND idx >= ?",
                         {targetKey, to}) == 0 &&
        database.execute("UPDATE Preset_Playlists SET playlist_key = ?, idx = ? WHERE key_id = ?",
                         {targetKey, to, entryKey}) == 0 &&
        database.execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?", {newPath, presetKey}) == 0 &&
        transaction.Commit() == 0;
    if (!done)
    {
        LogError(kEntriesCategory, "The preset " + path + " could not be moved in the database");
        RemoveStrictChild(targetFolder, target.string());
        return;
    }
    // Done only after the commit, when file_path already names the copy. If the removal fails, the
    // old folder remains as a leftover while the entry works from its new place.
    RemoveStrictChild(sourceFolder, own.string());
    LoadFromDatabase();
}

} // namespace Velkaro::JuceVelkaroLib
