/*
 * Lists the preset banks for a browser column and carries out the deletion and renaming of a bank
 * across three places: the preset files, the bank's side files and the database rows. Both edits
 * first refuse names that are protected, unlisted or unusable as one path component, then work
 * through the owning browser controller and its database. Deletion goes on past a failure and
 * gathers the messages, while a rename either goes through or moves its folders back. Once rows or
 * files may have changed, the columns are updated before the results.
 */
#include "jucevelkarolib/src/presetbrowser/PacksController.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "basictools/Log.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;
constexpr const char* kLogCategory = "preset";

// The comparison is exact, so "Bass" and "bass" count as two names.
bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Removes path when it is a file or an empty folder; a folder that still
// holds files is an error, reported in errors.
void RemoveIfEmpty(const fs::path& path, std::string& errors)
{
    std::error_code error;
    // A missing path is no error: callers pass folder paths that may never have existed.
    if (!fs::exists(path, error))
        return;
    // fs::remove deletes a single file or an empty folder and reports an error for a folder with
    // content, so files that belong to no listed preset survive.
    fs::remove(path, error);
    if (error)
        errors +=
            (errors.empty() ? "" : "\n") + ("Could not remove " + path.string() + ": " + error.message());
}

// Row callback that appends the first two columns to the vector of pairs in context. A row with a
// null key or path is skipped and so keeps its stored value; returning 0 lets the query go on.
int CollectKeyAndPath(void* context, int count, char** values, char**)
{
    if (count >= 2 && values[0] != nullptr && values[1] != nullptr)
        static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(values[0],
                                                                                              values[1]);
    return 0;
}

} // namespace

std::string PacksController::BuildItemsQuery(const std::string& joins, const std::string& conditions,
                                             const std::string& alias, const std::string& extraSelect) const
{
    // The joins must supply the table alias p, and alias must name a table with a factory column.
    // The first sort term is 1 for "Factory" and 0 for the rest, so a factory bank "Zeta" and a
    // user bank "alpha" come out as Factory, Zeta, alpha.
    return "SELECT DISTINCT p.name AS packname " + extraSelect + " FROM Preset_Id pi " + joins + conditions +
           " ORDER BY packname == 'Factory' DESC, LOWER(" + alias + ".factory) DESC, LOWER(p.name) ASC";
}

void PacksController::Refresh()
{
    RefreshBoundView(mView, mItems, false);
    if (mSecondView != nullptr)
        mSecondView->SetItems({}, false, true);
}

bool PacksController::IsPathComponent(const std::string& name)
{
    // Callers append the name to folder paths. An empty name would stand for the containing folder
    // itself, and ".." under "Shared" for the folder above it, which DeletePack would then remove
    // with all its content.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool PacksController::IsUserPack(const std::string& name) const
{
    return mOwner != nullptr && Contains(mOwner->GetPackNames(1), name);
}

PacksController::EditResult PacksController::DeletePack(const std::string& name)
{
    EditResult result;
    if (mOwner == nullptr || name == kFactoryPackName || !IsPathComponent(name))
        return result;
    // Any bank the column lists, factory or user: the menu offers the
    // deletion of both, and both are asked for before anything goes.
    if (!Contains(mOwner->GetPackNames(2), name))
        return result;

    const fs::path presets(mOwner->GetModel().GetDatabaseFolder());
    std::vector<std::string> instruments;
    std::string errors;
    for (const PresetDataId& id : mOwner->GetAllPresetsOfPack(name, 2))
    {
        // Presets of other instruments stay, and through the count further down they also keep the
        // bank's side files.
        if (id.mInstrumentId != InstrumentIds::kThisProduct)
            continue;
        // The instrument is noted before the file is looked up, so its bank folders are tried even
        // when a preset has no path or could not be deleted.
        const std::string instrument = GetInstrumentName(id.mInstrumentId);
        if (!Contains(instruments, instrument))
            instruments.push_back(instrument);
        const std::string path = mOwner->GetPresetFilePath(id, true);
        if (path.empty())
            continue;
        if (mOwner->DeletePresetAtPath(path))
            result.mChanged = true;
        else
            errors += (errors.empty() ? "" : "\n") + ("Could not delete the preset " + path);
    }
    // With an empty database folder the joined paths would be relative and point into the working
    // directory.
    if (!presets.empty())
        for (const std::string& instrument : instruments)
        {
            RemoveIfEmpty(presets / instrument / "Factory" / name, errors);
            RemoveIfEmpty(presets / instrument / "User" / name, errors);
        }

    // The bank's side files serve every instrument filed in it, whichever
    // bank of that name holds its presets: they go with its last preset.
    uint64_t left = 0;
    mOwner->GetModel().GetDatabase().execute("SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Packs p ON "
                                             "p.key_id = pi.pack WHERE p.name = ?",
                                             {name}, CollectCount, &left);
    if (left == 0 && !presets.empty())
    {
        std::error_code error;
        // The extension is appended to the name, not put in place of one: "Vol.1" gives
        // "Vol.1.json".
        const fs::path json = presets / (name + ".json");
        if (fs::exists(json, error))
        {
            fs::remove(json, error);
            if (error)
                errors += (errors.empty() ? "" : "\n") +
                          ("Could not remove " + json.string() + ": " + error.message());
            else
                result.mChanged = true;
        }
        // "Shared" lies beside the presets folder, not in it: for "/data/Presets" and bank "Old"
        // this is "/data/Shared/Old". It is removed with its content, unlike the preset folders
        // above.
        const fs::path shared = presets.parent_path() / "Shared" / name;
        if (fs::exists(shared, error))
        {
            fs::remove_all(shared, error);
            if (error)
                errors += (errors.empty() ? "" : "\n") +
                          ("Could not remove " + shared.string() + ": " + error.message());
            else
                result.mChanged = true;
        }
    }
    if (!errors.empty())
    {
        LogError(kLogCategory, "DeletePack " + name + ": " + errors);
        result.mError = "The bank " + name + " was not wholly deleted:\n" + errors;
    }
    // Runs after errors too, since some presets may be gone by then.
    mOwner->RefreshFilters(true);
    mOwner->UpdateSmartFilledControllers(true);
    mOwner->UpdateResults(true, true);
    return result;
}

PacksController::EditResult PacksController::RenamePack(const std::string& oldName,
                                                        const std::string& newName)
{
    EditResult result;
    if (mOwner == nullptr || oldName == kFactoryPackName || oldName == PresetPlayerName() + " Factory" ||
        !IsPathComponent(oldName) || !IsPathComponent(newName) || oldName == newName)
        return result;
    // Refused without a message, like the names above; from here on a refusal of the new name is
    // explained in mError.
    if (!IsUserPack(oldName))
        return result;
    const NameValidity validity = ValidateItemName(newName);
    if (validity != NameValidity::Valid)
    {
        result.mError = GetItemNameError("bank", validity);
        return result;
    }
    // A name in use by any bank, factory or user, is not free: two rows of
    // one name would merge the banks in every list.
    if (Contains(mOwner->GetPackNames(2), newName) || newName == kFactoryPackName)
    {
        result.mError = GetItemNameError("bank", NameValidity::AlreadyExists);
        return result;
    }

    Database& database = mOwner->GetModel().GetDatabase();
    uint64_t key = 0;
    // A factory bank may have the same name, so the factory = 0 condition picks the user's row.
    // The key stays 0 when there is none.
    database.execute("SELECT key_id FROM Packs WHERE name = ? AND factory = 0", {oldName}, CollectCount,
                     &key);
    if (key == 0)
        return result;

    // Without a presets folder nothing can move: the bank keeps its name,
    // rows and folders, and the columns are only reloaded.
    const fs::path presets(mOwner->GetModel().GetDatabaseFolder());
    if (presets.empty())
    {
        mOwner->UpdateSmartFilledControllers(true);
        mOwner->UpdateResults(true, true);
        return result;
    }

    // The folders first: when one cannot move, the ones moved go back and
    // nothing else changes.
    std::vector<std::string> instruments;
    for (const PresetDataId& id : mOwner->GetAllPresetsOfPack(oldName, 1))
    {
        const std::string instrument = GetInstrumentName(id.mInstrumentId);
        // Every instrument with presets in the bank counts here, not just this product's. An empty
        // instrument name would drop out of the path and lead to a "User" folder directly under
        // presets.
        if (!instrument.empty() && !Contains(instruments, instrument))
            instruments.push_back(instrument);
    }
    // One folder rename: the paths serve to undo it, the prefixes to rewrite the stored file
    // paths. The closing "/" of a prefix keeps "User/Bass" from matching files in "User/Bass 2".
    struct Move
    {
        fs::path mFrom, mTo;
        std::string mFromPrefix, mToPrefix;
    };
    std::vector<Move> moved;
    const auto moveBack = [&]
    {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        {
            std::error_code ignored;
            fs::rename(it->mTo, it->mFrom, ignored);
        }
    };
    for (const std::string& instrument : instruments)
    {
        const fs::path from = presets / instrument / "User" / oldName;
        const fs::path to = presets / instrument / "User" / newName;
        std::error_code error;
        if (!fs::is_directory(from, error))
            continue;
        // The canonical path has to be taken before the rename, as from no longer exists
        // afterwards.
        const fs::path canonicalFrom = fs::canonical(from, error);
        // An existing target is refused here because a rename can silently replace an empty folder
        // on POSIX systems.
        if (!error && fs::exists(to, error))
            error = std::make_error_code(std::errc::file_exists);
        if (!error)
            fs::rename(from, to, error);
        if (error)
        {
            moveBack();
            result.mError = "The bank " + oldName + " could not be renamed: " + from.string() + " -> " +
                            to.string() + ": " + error.message();
            LogError(kLogCategory, result.mError);
            return result;
        }
        moved.push_back(
            {from, to, canonicalFrom.string() + "/", (canonicalFrom.parent_path() / newName).string() + "/"});
    }

    bool written = false;
    {
        // The lock and the transaction end with this block, before folders are moved back or views
        // updated.
        std::lock_guard<std::mutex> writing(mOwner->mWriteMutex);
        // BEGIN IMMEDIATE takes SQLite's write lock at the start, so no other connection can
        // change the rows between the SELECT and the updates.
        DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
        std::vector<std::pair<std::string, std::string>> rows;
        int code = transaction.Begun() ? 0 : 1;
        if (code == 0)
            code = database.execute("SELECT key_id, file_path FROM Preset_Id WHERE pack = ?",
                                    {static_cast<int64_t>(key)}, CollectKeyAndPath, &rows);
        for (const auto& [rowKey, path] : rows)
        {
            if (code != 0)
                break;
            // With "Old" renamed to "New", "/p/Piano/User/Old/a" becomes "/p/Piano/User/New/a". A
            // path under none of the moved folders is left as it is.
            for (const Move& move : moved)
                if (path.compare(0, move.mFromPrefix.size(), move.mFromPrefix) == 0)
                {
                    code = database.execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?",
                                            {move.mToPrefix + path.substr(move.mFromPrefix.size()),
                                             std::strtoll(rowKey.c_str(), nullptr, 10)});
                    break;
                }
        }
        if (code == 0)
            code = database.execute("UPDATE Packs SET name = ? WHERE key_id = ?",
                                    {newName, static_cast<int64_t>(key)});
        // The commit is tried only when every statement returned 0; a failed commit counts as not
        // written.
        written = code == 0 && transaction.Commit() == 0;
    }
    if (!written)
    {
        // The rows still name the old folders, so the files must return there to be found.
        moveBack();
        result.mError =
            "The bank " + oldName + " could not be renamed: the preset database refused the change";
        LogError(kLogCategory, result.mError);
        return result;
    }
    result.mChanged = true;
    // A selected bank stays selected under its new name; this must precede the updates below,
    // which would otherwise run with the old name in the selection.
    mSelection.erase(oldName) != 0 ? (void)mSelection.insert(newName) : (void)0;
    mOwner->UpdateSmartFilledControllers(true);
    mOwner->UpdateResults(true, true);
    return result;
}

} // namespace Velkaro::JuceVelkaroLib
