#pragma once

#include <string>
#include <vector>

namespace Velkaro
{

// Replaces the file at path with contents so that path always holds either its
// old or its complete new contents: the new bytes go to a temporary file in the
// same folder, which is written fully, synced and closed without error before
// it is renamed over path. A symbolic link is written through to its target; an
// existing file keeps its permissions, a new one is private to the user (0600).
// Relative paths are refused. Returns an empty text on success, otherwise the reason of the failure, and
// then leaves the old file untouched and no temporary file behind.
std::string ReplaceFileContents(const std::string& path, const std::string& contents);

// The same replacement in two steps, for a batch of files that should only
// replace their old ones together and pay for one folder sync each: Stage
// writes, syncs and closes the temporary file beside path (the rules above
// apply), Commit renames it over path. The folder is not synced: the batch
// calls SyncFolder once per folder after its last rename. A staged file that
// is never committed is removed, so a failure at any point before Commit
// leaves the old file as it was.
class StagedFile
{
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Empty on success, otherwise the reason (nothing is then staged). With
    // sync false the temporary file is written and closed but not synced:
    // the batch syncs it (SyncStagedFiles) before it relies on it.
    std::string Stage(const std::string& path, const std::string& contents, bool sync = true);
    // Syncs the staged temporary file's contents; empty on success,
    // otherwise the reason.
    std::string Sync() const;
    // Empty on success, otherwise the reason; the temporary file is removed
    // either way.
    std::string Commit();
    void Discard() noexcept;

    bool IsStaged() const noexcept { return !mTemporaryPath.empty(); }
    // The file replaced (a symbolic link given to Stage resolved).
    const std::string& GetPath() const noexcept { return mPath; }
    const std::string& GetTemporaryPath() const noexcept { return mTemporaryPath; }

private:
    std::string mPath;
    std::string mTemporaryPath;
};

// Syncs the folder's entries (the renames made in it); a folder that cannot
// be opened is left alone, its files being complete either way.
void SyncFolder(const std::string& folder);

// Syncs every staged file that Stage left unsynced, many at once: the disk
// then flushes them together rather than one after the other. One text per
// file, empty where it was synced, else the reason (the file stays staged;
// the caller discards it).
std::vector<std::string> SyncStagedFiles(const std::vector<const StagedFile*>& files);
// SyncFolder for every folder, many at once.
void SyncFolders(const std::vector<std::string>& folders);

} // namespace Velkaro
