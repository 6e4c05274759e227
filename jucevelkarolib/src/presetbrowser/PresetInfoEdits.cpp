/*
 * Looks up presets in the index database, checks an edit of one or more presets, and saves it to
 * their files and rows together. UpdatePresetsInfo only judges an edit and words the refusal.
 * UpdatePresets does the work: each preset is prepared, its file staged and its row updated in one
 * transaction, and the staged files are renamed into place only after the commit. StagedPresetEdit
 * carries a preset through these steps. Database writes are serialised by mWriteMutex, which is
 * not recursive, so the methods that lock it must be entered without it.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/ParallelFor.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserModel.h"
#include "jucevelkarolib/src/presetbrowser/PresetInfoEdits.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kInfoEditCategory = "preset";

// An edit's failure, after the prefix that names the controller's operation
// and the line it comes from: "PresetBrowserController:<line> [ updatePreset ] ".
void LogUpdatePreset(const char* category, int line, const std::string& text)
{
    // Callers pass their own __LINE__, so the entry points to the check that failed and not to
    // this helper.
    GetLogger().Log(category, CLog::Error, "PresetBrowserController", ":", line, " [ ", "updatePreset", " ] ",
                    text);
}

// Zero stands for "no key" and is the answer for empty, signed, spaced or otherwise non-numeric
// text: "42" gives 42, "-1" and "4 2" give 0. The largest int64_t has 19 digits, so text of at
// most 18 digits always fits and std::stoll cannot throw.
int64_t KeyOf(const std::string& text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

// For column values, where null is possible. Negative or malformed text reads as 0, as KeyOf
// treats it, so the cast to unsigned never wraps a negative number.
uint64_t NumberOf(const char* text)
{
    if (text == nullptr)
        return 0;
    const std::string value(text);
    return KeyOf(value) > 0 ? static_cast<uint64_t>(KeyOf(value)) : 0;
}

// Building a std::string from a null pointer is undefined, so a null column becomes an empty text
// here.
std::string TextOf(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

uint64_t NowSeconds()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<uint64_t>(seconds.count());
}

// "<instrument name>/Factory|User/<pack>" below root.
fs::path PackFolder(const std::string& root, const PresetDataId& id)
{
    // A user preset of pack "Leads" under root "/db" gives "/db/<instrument name>/User/Leads". An
    // absolute component would replace everything before it in an fs::path, which is one reason
    // PreparePresetEdit validates the typed pack name first.
    return fs::path(root) / GetInstrumentName(id.mInstrumentId) / (id.mIsFactory ? "Factory" : "User") /
           id.mPackName;
}

} // namespace

// The preset manager may be null, and the methods below check for that before using it. The mutex
// belongs to the caller and must outlive this object.
PresetInfoEdits::PresetInfoEdits(PresetBrowserModel& model, IPresetManager* presetManager,
                                 const InstrumentVariationMap& variations, std::mutex& writeMutex,
                                 Calls calls)
    : mModel(model), mPresetManager(presetManager), mVariations(variations), mWriteMutex(writeMutex),
      mCalls(std::move(calls))
{
}

PresetInfoEdits::~PresetInfoEdits() = default;

// The condition is joined into the SQL text, so it must be fixed text from the code, with anything
// variable bound through values. One main query fills the plain fields, then separate queries add
// the variation index, characteristics, tags and metadata, which may have several rows per preset.
// Without a matching row the result is a default id with variation index 0.
PresetDataId PresetInfoEdits::QueryPresetId(const std::string& condition,
                                            const std::vector<Database::Value>& values) const
{
    struct Context
    {
        PresetDataId mId;
        std::string mKey;
        int64_t mVariationKey = -1;
    } context;
    // Left joins: a row whose type, designer or pack key is unset is still
    // the preset's.
    const std::string sql =
        "SELECT pi.key_id, pi.name, i.key_id, i.version, sd.name, t.name, p.name, pi.favorite, p.factory, "
        "pi.comment, pi.mode, pi.time_last_save, pi.instrument_variation_key_id, pi.hide_in_browser, st.name "
        "FROM Preset_Id pi LEFT JOIN Instruments i ON i.key_id = pi.instrument_key LEFT JOIN Types_V2 t ON "
        "t.key_id = pi.type_v2 LEFT JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 LEFT JOIN "
        "Sound_Designers sd ON sd.key_id = pi.sound_designer LEFT JOIN Packs p ON p.key_id = pi.pack WHERE " +
        condition;
    mModel.GetDatabase().execute(
        sql, values,
        [](void* ctx, int count, char** v, char**)
        {
            // The SELECT names 15 columns and the lines below read them by position, 0 to 14.
            // Adding or moving a column means changing both the indexes and this count.
            if (count < 15)
                return 0;
            auto& c = *static_cast<Context*>(ctx);
            c.mKey = TextOf(v[0]);
            c.mId.mName = TextOf(v[1]);
            c.mId.mInstrumentId = static_cast<uint32_t>(NumberOf(v[2]));
            c.mId.mInstrumentVersion = TextOf(v[3]);
            c.mId.mSoundDesigner = TextOf(v[4]);
            c.mId.mType = TextOf(v[5]);
            c.mId.mPackName = TextOf(v[6]);
            c.mId.mIsFavorite = TextOf(v[7]) == "1";
            c.mId.mIsFactory = TextOf(v[8]) == "1";
            c.mId.mComment = TextOf(v[9]);
            c.mId.mMode = static_cast<int32_t>(NumberOf(v[10]));
            c.mId.mTimeLastSave = NumberOf(v[11]);
            c.mVariationKey = static_cast<int64_t>(NumberOf(v[12]));
            c.mId.mPlaylistPreset = static_cast<int32_t>(NumberOf(v[13]));
            c.mId.mSubtype = TextOf(v[14]);
            return 0;
        },
        &context);
    PresetDataId& id = context.mId;
    // Stays 0 when the variation key has no row, which includes the case where no preset was found
    // and the key is still -1.
    uint64_t index = 0;
    mModel.GetDatabase().execute("SELECT variation_idx FROM Variations WHERE key_id = ?",
                                 {context.mVariationKey}, CollectCount, &index);
    id.mVariationIndex = static_cast<int32_t>(index);
    // Column 0 was kept as text, so an untouched empty text, meaning no row matched, turns into 0
    // and the link queries are skipped.
    const int64_t key = KeyOf(context.mKey);
    if (key == 0)
        return id;
    mModel.GetDatabase().execute(
        "SELECT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
        "c.type_key WHERE c.key_id IN (SELECT characteristic_key FROM Preset_Characteristics WHERE "
        "preset_key "
        "= ?)",
        {key}, CollectCharacteristicPairs, &id.mCharacteristics);
    mModel.GetDatabase().execute(
        "SELECT name FROM Tags WHERE key_id IN (SELECT tag_key FROM Preset_Tags WHERE preset_key = ?)", {key},
        CollectTexts, &id.mTags);
    id.mMetadata.clear();
    mModel.GetDatabase().execute(
        "SELECT name, value FROM Preset_Metadata WHERE preset_key = ?", {key},
        [](void* ctx, int count, char** v, char**)
        {
            // Both texts go straight into std::string, which must not be built from null, so a
            // pair with a missing name or value is left out.
            if (count == 2 && v[0] != nullptr && v[1] != nullptr)
                (*static_cast<std::map<std::string, std::string>*>(ctx))[v[0]] = v[1];
            return 0;
        },
        &id.mMetadata);
    return id;
}

PresetDataId PresetInfoEdits::GetPresetIdByKey(uint32_t key) const
{
    return QueryPresetId("pi.key_id = ?", {int64_t{key}});
}

PresetDataId PresetInfoEdits::GetPresetIdByPath(const std::string& path) const
{
    // Rows are matched by exact text, so the path is first brought to the canonical form in which
    // saves here store it. The same file reached through a linked folder then finds its row.
    return QueryPresetId("pi.file_path = ?", {GetCanonicalPath(path)});
}

std::string PresetInfoEdits::GetPresetFilePathByKey(int64_t key) const
{
    std::string path;
    mModel.GetDatabase().execute("SELECT file_path FROM Preset_Id WHERE key_id = ?", {key}, CollectSingleText,
                                 &path);
    return path;
}

// Takes mWriteMutex itself, so calling it with the lock held would deadlock. The insert does
// nothing for a stored name and the select then finds the row in both cases. An empty name, or a
// name that still has no row afterwards, gives 0.
int64_t PresetInfoEdits::GetOrAddSoundDesignerKey(const std::string& name)
{
    if (name.empty())
        return 0;
    Database& database = mModel.GetDatabase();
    uint64_t key = 0;
    std::lock_guard<std::mutex> writing(mWriteMutex);
    database.execute("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {name});
    database.execute("SELECT key_id FROM Sound_Designers WHERE name = ?", {name}, CollectCount, &key);
    return static_cast<int64_t>(key);
}

// Works as GetOrAddSoundDesignerKey does, with the same rule about the lock. The type must have
// its row before GetOrAddSubtypeKey can store a subtype under it.
int64_t PresetInfoEdits::GetOrAddTypeKey(const std::string& name)
{
    if (name.empty())
        return 0;
    Database& database = mModel.GetDatabase();
    uint64_t key = 0;
    std::lock_guard<std::mutex> writing(mWriteMutex);
    database.execute("INSERT OR IGNORE INTO Types_V2 (name) VALUES (?)", {name});
    database.execute("SELECT key_id FROM Types_V2 WHERE name = ?", {name}, CollectCount, &key);
    return static_cast<int64_t>(key);
}

// A subtype is identified by its name and its type's key together, so the same name under two
// types has two rows and two keys. The lock is taken only after the type was found, and must not
// be held by the caller.
int64_t PresetInfoEdits::GetOrAddSubtypeKey(const std::string& subtype, const std::string& type)
{
    if (type.empty())
        return 0;
    Database& database = mModel.GetDatabase();
    uint64_t typeKey = 0;
    database.execute("SELECT key_id FROM Types_V2 WHERE name = ?", {type}, CollectCount, &typeKey);
    // A subtype of a type without a row is not stored: it would hang under
    // no type.
    if (typeKey == 0)
        return 0;
    uint64_t key = 0;
    std::lock_guard<std::mutex> writing(mWriteMutex);
    database.execute("INSERT OR IGNORE INTO Subtypes_V2 (name, type_key) VALUES (?, ?)",
                     {subtype, static_cast<int64_t>(typeKey)});
    database.execute("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                     {subtype, static_cast<int64_t>(typeKey)}, CollectCount, &key);
    return static_cast<int64_t>(key);
}

// Compares what was typed (edit) with what was displayed (shown) and changes nothing. The first
// rule that refuses sets message and returns false; on success message is left as it was. The
// order matters: names are validated first, a move of several presets is settled on its own, and
// only then are clashes of the target tested.
bool PresetInfoEdits::UpdatePresetsInfo(const PresetInfoFields& edit, const PresetInfoFields& shown,
                                        std::string& message) const
{
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    PresetDataId target;
    target.mName = edit.mName;
    target.mPackName = edit.mPack;
    target.mInstrumentId = static_cast<uint32_t>(KeyOf(shown.mInstrumentId));
    target.mIsFactory = soundDesign;
    // An empty key list counts as a single preset, so the single-preset checks apply to it as
    // well.
    const std::size_t selected = std::max<std::size_t>(1, shown.mKeys.size());
    // Two different questions: whether a path can be found for the id, and whether the preset
    // manager sees a file for it. Without a preset manager both answer no, so only the name rules
    // can refuse an edit.
    const auto storedElsewhere = [this](const PresetDataId& id)
    { return mPresetManager != nullptr && !mCalls.mPresetFilePath(id, true).empty(); };
    const auto fileExists = [this](const PresetDataId& id)
    { return mPresetManager != nullptr && mPresetManager->PresetFileExists(id); };

    // Only a changed pack name is validated, so a preset whose present pack name breaks the rules
    // can still have its comment or type edited.
    if (selected <= 1 && edit.mPack != shown.mPack)
    {
        const NameValidity validity = ValidateItemName(edit.mPack);
        if (validity != NameValidity::Valid)
        {
            message = GetItemNameError("bank", validity);
            return false;
        }
        if (!target.mIsFactory && edit.mPack == "Factory")
        {
            message = "This bank name is not allowed.";
            return false;
        }
    }
    if (selected <= 1 && edit.mName != shown.mName)
    {
        const NameValidity validity = ValidateItemName(edit.mName);
        if (validity != NameValidity::Valid)
        {
            message = GetItemNameError("preset", validity);
            return false;
        }
    }
    // Each preset keeps its own name and is tested under the new pack, and one clash refuses the
    // whole move. A pack field still holding kMultipleSelection means the packs differ and none
    // was typed, so that edit is not a move and goes on to the checks below.
    if (selected >= 2 && edit.mPack != PresetInfoFields::kMultipleSelection && edit.mPack != shown.mPack)
    {
        bool conflict = false;
        for (const std::string& text : shown.mKeys)
        {
            const int64_t key = KeyOf(text);
            PresetDataId moved = GetPresetIdByPath(GetPresetFilePathByKey(key));
            moved.mPackName = edit.mPack;
            if (soundDesign)
                moved.mIsFactory = true;
            if (storedElsewhere(moved) || fileExists(moved))
                conflict = true;
        }
        if (conflict)
        {
            message = "You are trying to move a multiple selection, but one of the preset is already "
                      "existing.\nOperation not permitted.";
            return false;
        }
        return true;
    }
    // The shown preset keeping its own name and pack is no clash with
    // itself: its comment, type or designer may always change.
    if (selected <= 1 && edit.mName == shown.mName && edit.mPack == shown.mPack)
        return true;
    const PresetDataId current =
        mPresetManager != nullptr ? mPresetManager->GetCurrentPreset().mId : PresetDataId();
    const bool elsewhere = storedElsewhere(target);
    // Catches a file that exists although no stored path is found for it. It is let through when
    // the target pack is that of the loaded preset.
    if (selected <= 1 && fileExists(target) && !elsewhere && target.mPackName != current.mPackName)
    {
        message = "You are trying to update to an existing preset.\nOperation not permitted.";
        return false;
    }
    // Must come before the general clash test below, which would refuse most of the same cases
    // with a less specific message.
    if (soundDesign && !shown.mFactory && elsewhere)
    {
        message = "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET "
                  "and BANK name.\nOperation not permitted.";
        return false;
    }
    // A stored preset with the target's name and pack is a clash unless it is the loaded preset
    // itself.
    if (elsewhere && !(target.mName == current.mName && target.mPackName == current.mPackName))
    {
        message = "You are trying to update to an existing preset.\nOperation not permitted.";
        return false;
    }
    return true;
}

namespace
{
// Preset files a save stages at once.
constexpr std::size_t kParallelPresetWrites = 8;
} // namespace

// Filled in stages: PreparePresetEdit sets the paths, the flags, the id and mData;
// StagePresetEditFile uses up mData and sets mFile and mFileTime; FinishPresetEdit builds mSql and
// mValues from them. UpdatePresets then runs the statement and commits mFile.
struct PresetInfoEdits::StagedPresetEdit
{
    // The key as the caller gave it, so that mFailedKeys can return the same text even where it is
    // no valid number.
    std::string mKeyText;
    int64_t mKey = 0;
    std::string mOldPath;
    std::string mTarget;
    // The file gets a new path. The old file is then removed after the rename, or the row is
    // pointed back to it when the rename fails.
    bool mRelocated = false;
    bool mIsCurrent = false;
    bool mIsPlaying = false;
    PresetDataId mId;
    // The preset to write, held from its checks until its file is staged.
    PresetData mData;
    StagedFile mFile;
    // The staged file's time, which the rename keeps.
    uint64_t mFileTime = 0;
    int64_t mDesignerKey = 0;
    std::string mSql;
    std::vector<Database::Value> mValues;
    // The preset's tags as the index holds them once the save's links are
    // written, read for the whole selection at once; unset when the save
    // does not sync tags.
    const std::vector<std::string>* mIndexedTags = nullptr;
};

namespace
{

// Every given preset's tag names, read in a few statements instead of one
// per preset. A name appears once per preset as the per-preset lookup gives
// it; the caller orders them.
std::map<int64_t, std::vector<std::string>> ReadTagsByPreset(Database& database,
                                                             const std::vector<std::string>& keys)
{
    std::map<int64_t, std::vector<std::string>> tags;
    std::vector<Database::Value> batch;
    // Well below the number of parameters a statement may bind.
    constexpr std::size_t kBatch = 500;
    // The statement starts with one placeholder and adds one for each further key, so three keys
    // give "IN (?, ?, ?)". An empty batch must return early, since that first placeholder would
    // have no value.
    const auto flush = [&]
    {
        if (batch.empty())
            return;
        std::string sql = "SELECT DISTINCT pt.preset_key, t.name FROM Preset_Tags pt INNER JOIN Tags t ON "
                          "t.key_id = pt.tag_key WHERE pt.preset_key IN (?";
        for (std::size_t i = 1; i < batch.size(); ++i)
            sql += ", ?";
        sql += ")";
        database.execute(
            sql, batch,
            [](void* ctx, int count, char** v, char**)
            {
                if (count < 2 || v[0] == nullptr || v[1] == nullptr)
                    return 0;
                const int64_t key = KeyOf(v[0]);
                if (key > 0)
                    (*static_cast<std::map<int64_t, std::vector<std::string>>*>(ctx))[key].emplace_back(v[1]);
                return 0;
            },
            &tags);
        batch.clear();
    };
    for (const std::string& text : keys)
    {
        if (const int64_t key = KeyOf(text); key > 0)
            batch.emplace_back(key);
        // Full batches go out as they fill and the flush after the loop sends the rest: 1200 valid
        // keys run as 500, 500 and 200.
        if (batch.size() == kBatch)
            flush();
    }
    flush();
    return tags;
}

} // namespace

// A preset that cannot be prepared, staged or renamed is listed in mFailedKeys while the others go
// on. A failed statement, file sync or commit undoes the whole save and sets mDatabaseFailed. The
// caller must not hold mWriteMutex, and the links callback runs with it held, so it must not call
// anything that locks it.
PresetInfoEdits::PresetsUpdate PresetInfoEdits::UpdatePresets(const PresetInfoFields& edit,
                                                              const std::vector<std::string>& keys,
                                                              bool writeComment, bool syncCharacteristics,
                                                              bool syncTags,
                                                              const std::function<bool(Database&)>& links)
{
    PresetsUpdate result;
    Database& database = mModel.GetDatabase();
    // Taken before the write lock: it writes under that lock itself.
    const int64_t designerKey =
        !edit.mSoundDesigner.empty() ? GetOrAddSoundDesignerKey(edit.mSoundDesigner) : 0;
    std::vector<StagedPresetEdit> staged;
    staged.reserve(keys.size());
    {
        std::lock_guard<std::mutex> writing(mWriteMutex);
        // BEGIN IMMEDIATE claims SQLite's write lock at once, so a competing writer shows up here,
        // before any file is staged, and not at the first update.
        DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
        bool written = transaction.Begun();
        if (written && links)
            written = links(database);
        // Read after the links are written, inside the transaction: the
        // tags each preset's file is to keep.
        std::map<int64_t, std::vector<std::string>> indexedTags;
        if (written && syncTags)
            indexedTags = ReadTagsByPreset(database, keys);
        // A preset without tags has no entry in indexedTags. Pointing at this empty list tells "no
        // tags" apart from null, which would make PreparePresetEdit query the database again.
        const std::vector<std::string> noTags;
        // Canonical paths claimed by the presets prepared so far, across all windows. The claimed
        // files are only staged and not yet at their final paths, so the disk alone would not
        // reveal that two presets of this save want the same one.
        std::set<std::string> targets;
        // A few presets at a time: checked and read here in the selection's
        // order, their files staged side by side (the writes and syncs are
        // most of a save), their rows written here in order again. Only the
        // presets of one window are held at once.
        const std::size_t window = ParallelWorkers(kParallelPresetWrites);
        // With a window of 8, 20 keys are handled as 8, 8 and 4. A failed row update clears
        // written, and no further window starts.
        for (std::size_t first = 0; written && first < keys.size(); first += window)
        {
            const std::size_t count = std::min(window, keys.size() - first);
            std::vector<StagedPresetEdit> batch(count);
            std::vector<char> prepared(count, 0);
            // Chars and not vector<bool>: the workers write neighbouring elements at the same
            // time, and packed bits would share a byte and race.
            std::vector<char> stagedFile(count, 0);
            for (std::size_t j = 0; j < count; ++j)
            {
                const std::string& key = keys[first + j];
                if (syncTags)
                {
                    const auto found = indexedTags.find(KeyOf(key));
                    batch[j].mIndexedTags = found != indexedTags.end() ? &found->second : &noTags;
                }
                prepared[j] = PreparePresetEdit(edit, key, writeComment, syncCharacteristics, syncTags,
                                                designerKey, targets, batch[j]);
                // The read tags go with this window.
                batch[j].mIndexedTags = nullptr;
                if (prepared[j])
                    targets.insert(GetCanonicalPath(batch[j].mTarget));
            }
            // Only staging runs on the workers. Each one touches just its own elements of batch
            // and stagedFile, and all use of the database connection stays on the calling thread.
            ParallelFor(count, window,
                        [&](std::size_t j)
                        {
                            if (prepared[j])
                                stagedFile[j] = StagePresetEditFile(batch[j]);
                        });
            for (std::size_t j = 0; j < count; ++j)
            {
                if (!prepared[j])
                {
                    result.mFailedKeys.push_back(keys[first + j]);
                    continue;
                }
                if (!stagedFile[j])
                {
                    LogUpdatePreset(kInfoEditCategory, __LINE__,
                                    "The preset could not be written to " + batch[j].mTarget);
                    result.mFailedKeys.push_back(keys[first + j]);
                    continue;
                }
                // After a failed update the rest of the window is walked only to record file
                // failures, as the transaction is going to roll back anyway.
                if (!written)
                    continue;
                StagedPresetEdit& next = batch[j];
                FinishPresetEdit(edit, writeComment, next);
                written = database.execute(next.mSql, next.mValues) == 0;
                // The StagedFile moves along and lives in staged until the renames. The statement
                // has to run before this line, because next is empty of it afterwards.
                staged.push_back(std::move(next));
            }
        }
        // Every staged file is on the disk before a row names it: synced
        // all at once, the disk flushes them together.
        if (written)
        {
            std::vector<const StagedFile*> files;
            files.reserve(staged.size());
            for (const StagedPresetEdit& edited : staged)
                files.push_back(&edited.mFile);
            // Answers in the order of files, hence of staged, with an empty text for success. A
            // single file that cannot be flushed stops the commit, so no row comes to describe a
            // file that may not survive a crash.
            const std::vector<std::string> failures = SyncStagedFiles(files);
            for (std::size_t i = 0; i < failures.size(); ++i)
                if (!failures[i].empty())
                {
                    LogUpdatePreset(kInfoEditCategory, __LINE__,
                                    "The preset could not be flushed to " + staged[i].mTarget + ": " +
                                        failures[i]);
                    written = false;
                }
        }
        if (written)
            written = transaction.Commit() == 0;
        if (!written)
        {
            // The transaction rolls back as it goes; the staged files go with
            // the vector, so every preset keeps its file and its row.
            LogUpdatePreset(kInfoEditCategory, __LINE__,
                            "The edit was rolled back: " + database.GetLastErrorMessage());
            result.mDatabaseFailed = true;
            return result;
        }
    }

    // Both the transaction and the write lock have ended here. The renames need neither, and
    // mCurrentPresetSaved is called without the lock held.
    std::set<std::string> folders;
    for (StagedPresetEdit& edited : staged)
    {
        // Puts the staged file at its final path and returns an empty text on success. The rows
        // are already committed, so a failure affects this preset alone and can no longer be
        // rolled back.
        if (const std::string failure = edited.mFile.Commit(); !failure.empty())
        {
            LogUpdatePreset(kInfoEditCategory, __LINE__,
                            "The preset could not be written to " + edited.mTarget + ": " + failure);
            result.mFailedKeys.push_back(edited.mKeyText);
            // The row goes on naming the file that is still there.
            if (edited.mRelocated)
            {
                std::lock_guard<std::mutex> writing(mWriteMutex);
                database.execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?",
                                 {edited.mOldPath, edited.mKey});
            }
            continue;
        }
        // A set, so 40 presets saved into one pack folder cost a single folder sync at the end.
        folders.insert(fs::path(edited.mFile.GetPath()).parent_path().string());
        std::error_code error;
        if (edited.mRelocated)
        {
            // Runs only once the new file is in place, so the preset exists under at least one
            // path throughout. An old file that cannot be removed is logged but is no failed key,
            // since the edit itself succeeded.
            fs::remove(edited.mOldPath, error);
            if (error)
                LogUpdatePreset(kInfoEditCategory, __LINE__,
                                "The old file " + edited.mOldPath + " stays: " + error.message());
            // The info file beside the old preset goes too. The result is ignored, and a file that
            // was never there is not an error for fs::remove.
            fs::remove(IPresetManager::GetInfoFilePath(edited.mOldPath), error);
        }
        if (edited.mIsCurrent && edited.mId.mInstrumentId != 0)
        {
            mCalls.mCurrentPresetSaved(edited.mId, edited.mTarget, edited.mIsPlaying);
        }
    }
    // One sync per folder makes every rename in it durable.
    SyncFolders({folders.begin(), folders.end()});
    return result;
}

// Checks one preset, reads its file and applies the edit in memory, without writing to disk or
// database. False means it was logged and must not be staged. It runs inside the save's
// transaction on the same connection, so its queries see the links just written.
bool PresetInfoEdits::PreparePresetEdit(const PresetInfoFields& edit, const std::string& keyText,
                                        bool writeComment, bool syncCharacteristics, bool syncTags,
                                        int64_t designerKey, const std::set<std::string>& stagedTargets,
                                        StagedPresetEdit& staged)
{
    const int64_t key = KeyOf(keyText);
    Database& database = mModel.GetDatabase();
    std::vector<std::string> stored;
    if (key > 0)
        database.execute("SELECT file_path, sound_designer FROM Preset_Id WHERE key_id = ?", {key},
                         CollectTexts, &stored);
    // One row of two columns gives two texts. Any other number means there is no such preset,
    // which includes a malformed key, for which the query is not run.
    if (stored.size() != 2)
    {
        LogUpdatePreset(kInfoEditCategory, __LINE__, "Preset not found in DB. key_id=" + keyText);
        return false;
    }
    std::error_code error;
    if (!fs::is_regular_file(stored[0], error))
    {
        LogUpdatePreset(kInfoEditCategory, __LINE__, "Preset path not exiting. key_id=" + keyText);
        return false;
    }
    const std::string oldPath = GetCanonicalPath(stored[0]);
    // The typed names become path components: one that is not a valid name
    // could leave its folder.
    for (const auto& [text, kind] : {std::pair{edit.mName, "preset"}, std::pair{edit.mPack, "bank"}})
        if (!text.empty() && ValidateItemName(text) != NameValidity::Valid)
        {
            LogUpdatePreset(kInfoEditCategory, __LINE__, "" + GetItemNameError(kind, ValidateItemName(text)));
            return false;
        }

    PresetData data;
    if (!IPresetManager::ReadPresetFile(oldPath, data, true))
    {
        // This line keeps its own category: log filters and readers select it by that name.
        LogUpdatePreset("Preset", __LINE__, "Error Can't read preset File " + oldPath);
        return false;
    }
    // A reference into data: every change to id below is also a change to what StagePresetEditFile
    // writes.
    PresetDataId& id = data.mId;
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
        id.mIsFactory = true;
    // The browser's current row follows its file; the preset that plays is
    // the preset manager's current one, found as the browser finds its row.
    // The two may differ: keyboard browsing makes a row current unloaded,
    // and a save reselects the current row before the saved preset becomes
    // current.
    bool isCurrent = false;
    bool isPlaying = false;
    // An ordinary preset is recognised by its file on disk. One with mPlaylistPreset set is
    // compared by the path built from its id with an empty root, so no file is looked at.
    if (id.mPlaylistPreset == 0)
    {
        const auto isFile = [&](const std::string& path)
        { return !path.empty() && fs::exists(path, error) && GetCanonicalPath(path) == oldPath; };
        isCurrent = isFile(mCalls.mCurrentPresetPath());
        isPlaying = isCurrent;
        if (mPresetManager != nullptr)
        {
            const PresetDataId& current = mPresetManager->GetCurrentPreset().mId;
            isPlaying = current.mPlaylistPreset == 0 && isFile(mCalls.mPresetFilePath(current, true));
        }
        // The preset that plays counts as current even where the browser's row is another one, so
        // mCurrentPresetSaved is called for either, with isPlaying telling them apart.
        isCurrent = isCurrent || isPlaying;
    }
    else if (mPresetManager != nullptr)
    {
        const PresetDataId& current = mPresetManager->GetCurrentPreset().mId;
        isCurrent = current.mPlaylistPreset != 0 &&
                    PresetDataId::GetFilePath(current, "") == PresetDataId::GetFilePath(id, "");
        isPlaying = isCurrent;
    }

    // Empty edit fields mean "keep", so the pack read from the file is remembered to tell
    // afterwards whether it really changed.
    const std::string originalPack = id.mPackName;
    if (!edit.mName.empty())
        id.mName = edit.mName;
    if (!edit.mSoundDesigner.empty())
        id.mSoundDesigner = edit.mSoundDesigner;
    if (!edit.mType.empty())
        id.mType = edit.mType;
    if (!edit.mSubtype.empty())
        id.mSubtype = edit.mSubtype;
    // Read inside the save's transaction: the links just written.
    if (syncCharacteristics)
        id.mCharacteristics = GetPresetIdByKey(static_cast<uint32_t>(key)).mCharacteristics;
    if (syncTags)
    {
        // In the order a preset file keeps them: the index answers in its
        // own order, and a file whose tags would come back reordered fails
        // the check that it reads back as written.
        id.mTags = staged.mIndexedTags != nullptr ? *staged.mIndexedTags
                                                  : GetPresetIdByKey(static_cast<uint32_t>(key)).mTags;
        std::sort(id.mTags.begin(), id.mTags.end());
        id.mTags.erase(std::unique(id.mTags.begin(), id.mTags.end()), id.mTags.end());
    }
    id.mTimeLastSave = NowSeconds();
    // The flag decides and not whether the text is empty, so a comment can be cleared.
    if (writeComment)
        id.mComment = edit.mComment;
    if (!edit.mPack.empty() && edit.mPack != PresetInfoFields::kMultipleSelection)
        id.mPackName = edit.mPack;

    const fs::path oldFile(oldPath);
    // Only a changed pack sends the file to a folder built from the id; otherwise it stays where
    // it lies, even outside that layout. Renaming "Pad" to "Pad 2" keeps the folder but still
    // relocates the file. With name and pack unchanged the target is normally the old path and the
    // file is replaced in place.
    const bool moved = id.mPackName != originalPack;
    const fs::path folder = moved ? PackFolder(mModel.GetDatabaseFolder(), id) : oldFile.parent_path();
    std::string target = (folder / id.mName).string();
    const bool relocated = GetCanonicalPath(target) != oldPath;
    // Never over another preset (or anything else that lies there), nor
    // over one this save moves there first.
    if (relocated &&
        (fs::exists(fs::symlink_status(target, error)) || stagedTargets.count(GetCanonicalPath(target)) != 0))
    {
        LogUpdatePreset(kInfoEditCategory, __LINE__, "Not moved, " + target + " already exists");
        return false;
    }
    staged.mKeyText = keyText;
    staged.mKey = key;
    staged.mOldPath = oldPath;
    staged.mTarget = target;
    staged.mRelocated = relocated;
    staged.mIsCurrent = isCurrent;
    staged.mIsPlaying = isPlaying;
    staged.mId = id;
    // Without a typed designer the stored key is carried over, so the update writes the value the
    // row already has.
    staged.mDesignerKey = designerKey > 0 ? designerKey : KeyOf(stored[1]);
    // Has to follow the copy of id above, because id lives inside data and is moved away with it.
    staged.mData = std::move(data);
    return true;
}

// Runs on several threads at once, so it must stay within its own staged entry and keep away from
// the database and from members of this object.
bool PresetInfoEdits::StagePresetEditFile(StagedPresetEdit& staged)
{
    // Synced with the save's other files before the rows are committed.
    const bool done = IPresetManager::StagePresetFile(staged.mTarget, staged.mData, staged.mFile, false);
    // Frees the preset's contents as soon as they are staged, on failure too, so that a large
    // selection does not pile up in memory.
    staged.mData = PresetData();
    if (!done)
        return false;
    // The save time stands in when the staged file's own time cannot be read.
    staged.mFileTime = staged.mId.mTimeLastSave;
    std::error_code error;
    // The rename keeps the staged file's time.
    const auto written = fs::last_write_time(staged.mFile.GetTemporaryPath(), error);
    // file_clock may count from another epoch than the system clock, so to_sys converts first. The
    // seconds are then on the same scale as those of NowSeconds.
    if (!error)
        staged.mFileTime =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::file_clock::to_sys(written).time_since_epoch())
                                      .count());
    return true;
}

// Builds the row's UPDATE without running it. Must follow StagePresetEditFile, whose mFileTime
// becomes time_last_save, so that the row carries the time of the file it names.
void PresetInfoEdits::FinishPresetEdit(const PresetInfoFields& edit, bool writeComment,
                                       StagedPresetEdit& staged)
{
    // Before staging, a folder that could not be resolved left the path as it was built. It is
    // resolved again here because this text becomes file_path, which GetPresetIdByPath compares
    // exactly.
    staged.mTarget = GetCanonicalPath(staged.mTarget);
    const PresetDataId& id = staged.mId;
    const std::string& target = staged.mTarget;
    const int64_t designer = staged.mDesignerKey;
    const int64_t key = staged.mKey;
    Database& database = mModel.GetDatabase();
    // The write lock is held by the save: the writer is asked directly.
    PresetIndexWriter writer(database, mVariations);
    // With write false the variation keys are only looked up, and no variation row is added or
    // renamed by a save.
    const int64_t part1 =
        writer.ResolveVariationKey(id.mInstrumentPart1VariationIdx, id.mInstrumentPart1, false);
    const int64_t part2 =
        writer.ResolveVariationKey(id.mInstrumentPart2VariationIdx, id.mInstrumentPart2, false);

    // Only the given keys change their columns.
    std::string sql = "UPDATE Preset_Id SET time_last_save = ?, favorite = ?, file_path = ?";
    // Values must stay in the order of the placeholders in sql. The time is bound as text, and
    // favorite is set on each save, to 0 for anything but "1".
    std::vector<Database::Value> values{std::to_string(staged.mFileTime),
                                        int64_t{edit.mFavorite == "1" ? 1 : 0}, target};
    // Adds the column and its value together, which keeps both lists in step. With designer key 7
    // and pack key 3 the text gains ", sound_designer = ?, pack = ?" and values grows from 3 to 5.
    // A key of 0 leaves the column as it is. Column names are joined in unbound, so they must be
    // literals.
    const auto setIfGiven = [&](const char* column, int64_t value)
    {
        if (value <= 0)
            return;
        sql += std::string(", ") + column + " = ?";
        values.emplace_back(value);
    };
    setIfGiven("sound_designer", designer);
    setIfGiven("type_v2", KeyOf(edit.mTypeKey));
    setIfGiven("subtype_v2", KeyOf(edit.mSubtypeKey));
    setIfGiven("pack", KeyOf(edit.mPackKey));
    setIfGiven("instrument_variation_key_id", KeyOf(edit.mVariationKey));
    if (writeComment)
    {
        sql += ", comment = ?";
        values.emplace_back(edit.mComment);
    }
    if (!edit.mName.empty())
    {
        sql += ", name = ?";
        values.emplace_back(edit.mName);
    }
    sql +=
        ", mode = ?, instrument_key = ?, instrument_key_part1 = ?, instrument_key_part2 = ?, "
        "instrument_variation_part1_key_id = ?, instrument_variation_part2_key_id = ?, hide_in_browser = ? "
        "WHERE key_id = ?";
    // Eight values for the eight placeholders just added, in the same order. The preset's key
    // comes last, as it belongs to the WHERE clause.
    values.insert(values.end(), {int64_t{id.mMode}, int64_t{id.mInstrumentId}, int64_t{id.mInstrumentPart1},
                                 int64_t{id.mInstrumentPart2}, part1, part2,
                                 int64_t{id.mPlaylistPreset != 0 ? 1 : 0}, key});
    staged.mSql = std::move(sql);
    staged.mValues = std::move(values);
}

} // namespace Velkaro::JuceVelkaroLib
