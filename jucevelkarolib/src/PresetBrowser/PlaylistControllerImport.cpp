// The import of a playlist bundle: its playlists join the instrument's, each
// entry a copy of the bundle's preset file. The bundle comes from outside:
// it is unpacked into a private scratch folder (made with mkdtemp, so no
// other import can share it) which goes on every way out, and no entry path
// may lead out of the bundle's folder.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/Preset/PresetData.h"
#include "jucevelkarolib/src/PresetBrowser/PlaylistController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "ziptool/src/DeflatedArchive.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

// Removes the scratch folder when the import ends, however it ends.
class PlaylistImportScratchFolder
{
public:
    // On failure mPath stays empty, which is how ImportPlaylist() learns that there is no folder.
    explicit PlaylistImportScratchFolder(const std::string& parent)
    {
        std::error_code error;
        fs::create_directories(parent, error);
        // mkdtemp writes the unique name over the six X characters, so the string must be writable
        // and holds the real path afterwards.
        std::string pattern = (fs::path(parent) / "tmp-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    // Uses the error code form of remove_all and merely logs a failure, since an exception must
    // not leave a destructor.
    ~PlaylistImportScratchFolder()
    {
        if (mPath.empty())
            return;
        std::error_code error;
        fs::remove_all(mPath, error);
        if (error)
            LogError("playlist", "ImportPlaylist: the scratch folder " + mPath +
                                     " could not be removed: " + error.message());
    }
    // A copy would remove the folder while the other object still uses it.
    PlaylistImportScratchFolder(const PlaylistImportScratchFolder&) = delete;
    PlaylistImportScratchFolder& operator=(const PlaylistImportScratchFolder&) = delete;
    const std::string& GetPath() const { return mPath; }

private:
    std::string mPath;
};

// within/relative when it stays inside within; empty otherwise.
std::string PlaylistImportPathInside(const fs::path& within, const std::string& relative)
{
    std::error_code error;
    const fs::path root = fs::weakly_canonical(within, error);
    if (error)
        return {};
    // relative_path() drops a leading slash; otherwise an absolute path would replace within when
    // joined. Links and ".." are resolved before the comparison, so "a/../../x" is judged by where
    // it really leads. Parts that do not exist yet are accepted here.
    const fs::path joined = fs::weakly_canonical(within / fs::path(relative).relative_path(), error);
    if (error || !PathIsWithin(root, joined, true))
        return {};
    return joined.string();
}

} // namespace

// A bundle that is missing, cannot be unpacked or has no readable playlist file ends the import
// before CreatePlaylist() is called. After that a bad playlist or preset is logged and skipped
// while the rest still joins, so false can also mean a partial import.
bool PlaylistController::ImportPlaylist(const std::string& bundlePath)
{
    std::error_code error;
    if (bundlePath.empty() || !fs::is_regular_file(bundlePath, error))
    {
        LogError("playlist", "ImportPlaylist: no bundle file at " + bundlePath);
        return false;
    }
    // Lives until the function returns, so the unpacked files are still there while presets are
    // read and added.
    const PlaylistImportScratchFolder scratch(mPlaylistFolder);
    if (scratch.GetPath().empty())
    {
        LogError("playlist", "ImportPlaylist: no scratch folder under " + mPlaylistFolder);
        return false;
    }
    const std::string unpacked = (fs::path(scratch.GetPath()) / "tmp").string();
    if (!DeflatedArchive::Extract(bundlePath, unpacked))
    {
        LogError("playlist", "ImportPlaylist: the bundle " + bundlePath + " could not be unpacked");
        return false;
    }
    // The content is looked for in a folder with the bundle file's full name: for "Live.bundle"
    // that is tmp/Live.bundle, so the two names have to match.
    const fs::path bundleFolder = fs::path(unpacked) / fs::path(bundlePath).filename();
    PrepareForImport(bundleFolder.string());
    std::vector<PlaylistInfo> playlists;
    if (!ParseFromFile((bundleFolder / "plugin.concert.xml").string(), playlists))
    {
        LogError("playlist", "ImportPlaylist: the bundle " + bundlePath + " holds no readable playlist file");
        return false;
    }

    bool complete = true;
    // Records the failure without leaving the loop; the callers go on with the next item.
    const auto fail = [&complete](const std::string& message)
    {
        LogError("internal", message);
        complete = false;
    };
    for (PlaylistInfo& playlist : playlists)
    {
        // One past the last index, so the new playlist goes behind the present ones. Read again on
        // each pass, as the list may have grown.
        const auto index = static_cast<int32_t>(mPlaylists.size());
        if (!CreatePlaylist(playlist.mName, index, true))
        {
            fail("Failed to create playlist " + playlist.mName + " while importing " + bundlePath);
            continue;
        }
        // Stable, so entries sharing an index keep their parsed order: 2, 0, 2 becomes 0, 2, 2
        // with the first 2 still ahead.
        std::stable_sort(playlist.mEntries.begin(), playlist.mEntries.end(),
                         [](const PlaylistCurrentPreset& a, const PlaylistCurrentPreset& b)
                         { return a.mIndex < b.mIndex; });
        std::vector<PresetData> kept;
        for (const PlaylistCurrentPreset& entry : playlist.mEntries)
        {
            const std::string path = PlaylistImportPathInside(bundleFolder / playlist.mName, entry.mFilePath);
            PresetData preset;
            // The empty path is tested first, so a refused entry is never read.
            if (path.empty() || !IPresetManager::ReadPresetFile(path, preset, false))
            {
                fail("Failed to import playlist " + playlist.mName + ": reading preset file " +
                     (bundleFolder / playlist.mName / entry.mFilePath).string() + " failed.");
                continue;
            }
            // Has to follow the reading, since the instrument is known only from the preset's own
            // data.
            if (mBrowser != nullptr && !mBrowser->IsAllowedInstrument(preset.mId.mInstrumentId))
            {
                fail("Failed to import playlist " + playlist.mName + ": preset " + preset.mId.mName +
                     " made with " + GetInstrumentName(preset.mId.mInstrumentId) +
                     " cannot be imported into " + "Tavorin");
                continue;
            }
            kept.push_back(std::move(preset));
        }
        // The presets are added in one call, in sorted order. A playlist whose entries were
        // refused altogether remains, without presets from this import.
        if (!kept.empty())
            AddPresetsToPlaylist(kept, index, -1);
    }
    // Runs after partial failures too, so the lists in memory show what was actually stored.
    LoadFromDatabase();
    return complete;
}

} // namespace Velkaro::JuceVelkaroLib
