#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"
#include "jucevelkarolib/src/presetbrowser/PresetInfoFields.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class PresetBrowserModel;

// The preset information panel's edits over the index: a preset's identity
// read back from its row, the check of an edit before anything is written,
// and the edit itself. A save is one transaction on the model's connection
// under the write lock given: the links and every row are written while each
// new file is staged whole beside its place, and the files are renamed over
// the old ones only after the commit, so a failure at any point leaves
// presets that still read and rows that still name them. The rows are
// written with the variation table given.
class PresetInfoEdits
{
public:
    // What only the browser controller knows: where it finds a preset's
    // file, which file is its current preset, and what it does when a save
    // rewrote that preset (playing: the preset that plays is that file too).
    struct Calls
    {
        std::function<std::string(const PresetDataId& id, bool matchFactory)> mPresetFilePath;
        std::function<std::string()> mCurrentPresetPath;
        std::function<void(const PresetDataId& id, const std::string& path, bool playing)>
            mCurrentPresetSaved;
    };

    PresetInfoEdits(PresetBrowserModel& model, IPresetManager* presetManager,
                    const InstrumentVariationMap& variations, std::mutex& writeMutex, Calls calls);
    ~PresetInfoEdits();
    PresetInfoEdits(const PresetInfoEdits&) = delete;
    PresetInfoEdits& operator=(const PresetInfoEdits&) = delete;

    // The identity of a row, filled from the database (the defaults when no
    // row has the key or path, or none passes condition).
    PresetDataId QueryPresetId(const std::string& condition,
                               const std::vector<Database::Value>& values) const;
    PresetDataId GetPresetIdByKey(uint32_t key) const;
    PresetDataId GetPresetIdByPath(const std::string& path) const;
    // The file stored for a Preset_Id key; empty when there is none.
    std::string GetPresetFilePathByKey(int64_t key) const;

    // The key of the named row, added when missing; 0 for an empty name (for
    // a subtype: an empty type name, or a type without a row).
    int64_t GetOrAddSoundDesignerKey(const std::string& name);
    int64_t GetOrAddTypeKey(const std::string& name);
    int64_t GetOrAddSubtypeKey(const std::string& subtype, const std::string& type);

    // Whether the edit may be applied to the shown presets; false with the
    // reason in message. Writes nothing.
    bool UpdatePresetsInfo(const PresetInfoFields& edit, const PresetInfoFields& shown,
                           std::string& message) const;

    // What one save of several presets came to.
    struct PresetsUpdate
    {
        // The presets whose file could not be rewritten: each keeps its old
        // file (and its row, unless the file failed only at the rename).
        std::vector<std::string> mFailedKeys;
        // A statement or the commit failed: everything was rolled back and
        // no file was replaced.
        bool mDatabaseFailed = false;
        bool Succeeded() const noexcept { return mFailedKeys.empty() && !mDatabaseFailed; }
    };
    // The edit over every key as one save: links (the caller's link writes,
    // may be empty; false when one of its statements failed) and every
    // preset's row go into one transaction. Each new file is staged whole
    // beside its place while the transaction is open; the files replace the
    // old ones only once it is committed, and each touched folder is synced
    // once after the last rename.
    PresetsUpdate UpdatePresets(const PresetInfoFields& edit, const std::vector<std::string>& keys,
                                bool writeComment, bool syncCharacteristics, bool syncTags,
                                const std::function<bool(Database&)>& links);

private:
    struct StagedPresetEdit;
    // One key's edit, run inside the save's transaction in three steps.
    // Prepare: the checks, the preset read and edited, its target chosen;
    // false (logged) when the preset cannot be rewritten. Stage (any thread,
    // nothing shared): the new file staged beside its target; false when it
    // cannot be written. Finish: the row's statement made.
    bool PreparePresetEdit(const PresetInfoFields& edit, const std::string& keyText, bool writeComment,
                           bool syncCharacteristics, bool syncTags, int64_t designerKey,
                           const std::set<std::string>& stagedTargets, StagedPresetEdit& staged);
    static bool StagePresetEditFile(StagedPresetEdit& staged);
    void FinishPresetEdit(const PresetInfoFields& edit, bool writeComment, StagedPresetEdit& staged);

    PresetBrowserModel& mModel;
    IPresetManager* mPresetManager;
    const InstrumentVariationMap& mVariations;
    std::mutex& mWriteMutex;
    Calls mCalls;
};

} // namespace Velkaro::JuceVelkaroLib
