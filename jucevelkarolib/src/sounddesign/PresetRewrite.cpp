/*
 * Replaces a stored preset by a changed record as one operation that can be taken back.
 * RewritePresetFile checks the record's name and target first, keeps the old bytes and identity,
 * deletes the old file, saves the new one and puts the old one back when the save fails. ApplyFix
 * reads a finding's file, repairs it, sends it through that path, then brings the two finding
 * lists and the browser into line with the outcome. InPlacePath works out the target for callers
 * that have a record but no path. The manager's mSkipRefresh is shared state, changed just around
 * the save.
 */
#include "jucevelkarolib/src/sounddesign/PresetRewrite.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetFixes.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{

namespace fs = std::filesystem;

// weakly_canonical resolves the part of the path that exists and normalises the rest, so a target
// not yet written can be compared with a file on disk. If the file system reports an error, the
// path is normalised as text alone.
fs::path Canonical(const std::string& path)
{
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::path(path), error);
    return error ? fs::path(path).lexically_normal() : canonical;
}

// The error-code overload keeps a path that cannot be queried from throwing; it counts as absent.
bool Exists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

// An empty result means the file could not be read, which is different from an empty string, the
// content of an empty file.
std::optional<std::string> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Whether an entry of target's folder other than the file at keep has
// target's file name, ignoring ASCII case.
bool IsNameTaken(const fs::path& target, const fs::path& keep)
{
    std::error_code error;
    const fs::path folder = target.parent_path();
    if (!fs::is_directory(folder, error))
        return false;
    const std::string wanted = SoundDesignText::LowerAscii(target.filename().string());
    // A failed increment turns the iterator into the end iterator, so an error part way through
    // ends the search and the name counts as free.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (SoundDesignText::LowerAscii(it->path().filename().string()) != wanted)
            continue;
        // Renaming "lead" to "Lead" finds the old file itself under the wanted name. Comparing
        // full paths lets that through, while a second file called "LEAD" still blocks it. keep
        // must already be canonical.
        if (Canonical(it->path().string()) != keep)
            return true;
    }
    return false;
}

// fs::remove takes a directory only when it is empty, so a file that arrives after the check makes
// the removal fail and is not lost.
void RemoveFolderIfEmpty(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error) && fs::is_empty(folder, error) && !error)
        fs::remove(folder, error);
}

} // namespace

// Reads the layout backwards from the file: instrument, kind, pack, name. With the root at R,
// R/A/User/P/Old and a record named New of instrument B give R/B/User/P/New. A record without a
// known instrument name, or a file whose folders do not hang directly under the root, stays in its
// pack folder.
std::string InPlacePath(const IPresetManager& manager, const std::string& oldPath, const PresetData& record)
{
    const fs::path pack = fs::path(oldPath).parent_path();
    const fs::path kind = pack.parent_path();
    const fs::path instrument = kind.parent_path();
    const std::string wanted = GetInstrumentName(record.mId.mInstrumentId);
    if (!wanted.empty() && instrument.filename().string() != wanted &&
        Canonical(instrument.parent_path().string()) == Canonical(manager.mPresetsRootFolder))
        return (instrument.parent_path() / wanted / kind.filename() / pack.filename() / record.mId.mName)
            .string();
    return (pack / record.mId.mName).string();
}

RewriteOutcome RewritePresetFile(IPresetManager& manager, const std::string& oldPath,
                                 const std::string& newPath, const PresetData& record, bool refreshBrowser)
{
    // Tested before anything is touched, since both the delete and the restore go through the
    // browser.
    if (!manager.HasPresetBrowserController())
        throw std::runtime_error(SoundDesignerModeController::kNoBrowserMessage);
    PresetBrowserController& browser = manager.GetPresetBrowserController();
    // A preset stored in a playlist's entry is saved into the playlist
    // entry the browser has current, which need not be its own.
    if (record.mId.mPlaylistPreset != 0)
        return RewriteOutcome::kFailed;
    // The name is the file's: one that is no plain file name would write
    // elsewhere than the folder the path gives.
    const std::string& name = record.mId.mName;
    if (newPath.empty() || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string::npos || fs::path(newPath).filename().string() != name)
        return RewriteOutcome::kFailed;
    // Taken while the old file still exists: its parent folder is needed again after the delete.
    const fs::path old = Canonical(oldPath);
    const bool existed = Exists(oldPath);
    const fs::path target = Canonical(newPath);
    // Writing over the very same path is no clash, so the folder is searched only when the target
    // differs.
    if (target != old && IsNameTaken(target, old))
        return RewriteOutcome::kNameTaken;

    std::optional<std::string> backup;
    PresetDataId oldId;
    if (existed)
    {
        // The bytes and the identity have to be read before the delete, as they are what a failed
        // save is undone with. If the identity cannot be read, the record's own stands in for it.
        backup = ReadBytes(oldPath);
        if (!backup || !IPresetManager::ReadPresetId(oldPath, oldId))
            oldId = record.mId;
        browser.DeletePresetAtPath(oldPath);
    }
    manager.mSkipRefresh = !refreshBrowser;
    bool saved = false;
    try
    {
        saved = manager.SaveToFileAtPath(record, newPath, true);
    }
    catch (...)
    {
        // An exception counts as a failed save, so the flag below is reset and the restore runs in
        // that case too.
        saved = false;
    }
    manager.mSkipRefresh = false;

    if (!saved)
    {
        // A file still lying at the old path is not overwritten. The database row is recorded only
        // after the bytes are written back.
        if (existed && backup && !Exists(oldPath))
        {
            if (SoundDesignText::WriteTextFile(oldPath, *backup))
                browser.RecordPresetFile(oldId, oldPath, 0, true);
        }
        return RewriteOutcome::kFailed;
    }
    // After a rename the new file lies in the same folder, which is then not empty and stays.
    if (existed && !Exists(oldPath))
        RemoveFolderIfEmpty(old.parent_path());
    return RewriteOutcome::kSaved;
}

bool ApplyFix(SoundDesignerModeController& controller, PresetCheckResult& result, bool report, bool fixPasses)
{
    IPresetManager& manager = controller.GetPresetManager();
    if (controller.IsTaskActive())
    {
        if (report)
        {
            controller.SetStatus(SoundDesignerModeController::kTaskRunningMessage,
                                 SoundDesignerModeController::kStatusNotice);
            controller.NotifyStateChanged();
        }
        return false;
    }
    if (!manager.HasPresetBrowserController())
        throw std::runtime_error(SoundDesignerModeController::kNoBrowserMessage);

    // The file is written as it stores the preset, changed by the fix
    // alone: the finding's copy was read for the checks, migrated, with its
    // factory samples named by this machine's paths to them.
    PresetCheckResult stored = result;
    // Stays kFailed when the file cannot be read, so that case is reported like a failed save.
    RewriteOutcome outcome = RewriteOutcome::kFailed;
    if (IPresetManager::ReadPresetFile(result.originalFilePath, stored.preset, true, false))
    {
        FixPresetCheckResult(stored);
        outcome = RewritePresetFile(manager, result.originalFilePath, result.filePath, stored.preset, false);
    }
    const bool saved = outcome == RewriteOutcome::kSaved;
    if (saved && fixPasses)
    {
        controller.warningResults.ResolveResult(result);
        controller.errorResults.ResolveResult(result);
    }
    else if (saved)
    {
        // Still at fault, but its file is the rewritten one now: every
        // finding of the preset follows it.
        for (PresetCheckResultContainer* container : {&controller.warningResults, &controller.errorResults})
            for (auto& [code, list] : container->results)
                for (PresetCheckResult& other : list)
                    if (other.presetIndex == result.presetIndex)
                    {
                        // One preset can have findings under several codes, in both lists. They
                        // are matched by presetIndex, and the next fix of any of them then reads
                        // the rewritten file.
                        other.preset = result.preset;
                        other.filePath = result.filePath;
                        other.originalFilePath = result.filePath;
                    }
    }

    // Done after a failure too, because the rewrite may have deleted and recorded rows again on
    // its way.
    PresetBrowserController& browser = manager.GetPresetBrowserController();
    browser.RefreshFilters(true);
    browser.UpdateSmartFilledControllers(false);
    browser.UpdateResults(true, true);

    if (report)
    {
        const std::string& name = result.preset.mId.mName;
        if (saved)
            controller.SetStatus("Fixed " + name, SoundDesignerModeController::kStatusSuccess);
        else if (outcome == RewriteOutcome::kNameTaken)
            controller.SetStatus("Error when trying to fix " + name + ": a preset of that name exists",
                                 SoundDesignerModeController::kStatusFailure);
        else
            controller.SetStatus("Error when trying to fix " + name,
                                 SoundDesignerModeController::kStatusFailure);
        controller.NotifyStateChanged();
    }
    return saved;
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
