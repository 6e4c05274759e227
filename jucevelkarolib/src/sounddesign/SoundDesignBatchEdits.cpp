// The batch edits of the sound-design tool: the parameter filter and set,
// the name edits, the instrument, the macros and the effect copies over
// every preset of the chosen pack.

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "basictools/NumberText.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/sounddesign/PresetRewrite.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using SoundDesign::RewriteOutcome;

constexpr const char* kLoadError = "Error when loading preset";

// The comparison is exact, without tolerance, so Equal finds a stored value only if it is the same
// float. A NaN on either side matches NotEqual alone.
bool Compare(FilterOperator op, float stored, float value)
{
    switch (op)
    {
    case FilterOperator::Equal:
        return stored == value;
    case FilterOperator::LessOrEqual:
        return stored <= value;
    case FilterOperator::GreaterOrEqual:
        return stored >= value;
    case FilterOperator::Less:
        return stored < value;
    case FilterOperator::Greater:
        return stored > value;
    case FilterOperator::NotEqual:
        return stored != value;
    }
    return false;
}

// The running instance's preset; none without an instance to ask.
PresetData InstancePresetData(IPresetManager& manager)
{
    return manager.GetPresetParamWrapper() != nullptr ? manager.GetCurrentPresetData() : PresetData();
}

// The stream's default precision gives six significant digits: 0.12345678 is written as 0.123457.
std::string DefaultFloatText(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

bool SoundDesignerModeController::ReadListedPreset(const ListedPreset& listed, PresetData& record)
{
    // The identity is the file's place: a file copied or moved outside the
    // program keeps another preset's stored name and pack, which must not
    // send the rewrite to that other preset's file.
    return !listed.mPath.empty() && IPresetManager::ReadPresetFile(listed.mPath, record, true, false);
}

// Gives the RewriteOutcome as a number, or nothing when the wait was given up; callers then leave
// their batch at once. The rewrite does not refresh the browser, which FinishBatch does once for
// the whole batch.
std::optional<int32_t> SoundDesignerModeController::RewriteOnMessageThread(const std::string& path,
                                                                           const PresetData& record)
{
    // Copies: a wait given up on cancel leaves the posted call to run on
    // its own.
    return OnMessageThread<int32_t>(
        [this, path, record]
        {
            return static_cast<int32_t>(SoundDesign::RewritePresetFile(
                mPresetManager, path, SoundDesign::InPlacePath(mPresetManager, path, record), record, false));
        });
}

// A saved preset sets no status, leaving the text for success to the caller. The return value is
// what callers count by.
bool SoundDesignerModeController::ReportRewrite(int32_t outcome, const std::string& name)
{
    switch (static_cast<RewriteOutcome>(outcome))
    {
    case RewriteOutcome::kSaved:
        return true;
    case RewriteOutcome::kNameTaken:
        SetStatus("Preset " + name + " already exists", kStatusFailure);
        return false;
    case RewriteOutcome::kFailed:
        break;
    }
    SetStatus("Error when trying to save " + name, kStatusFailure);
    return false;
}

// One preset left as it was makes the whole batch a failure: "Affix Changed" with 2 becomes "Affix
// Changed (2 not changed)".
void SoundDesignerModeController::SetBatchStatus(const std::string& done, std::size_t notChanged)
{
    if (notChanged == 0)
        SetStatus(done, kStatusSuccess);
    else
        SetStatus(done + " (" + std::to_string(notChanged) + " not changed)", kStatusFailure);
}

// Called after the last rewrite of a batch and before its closing status. It first refreshes the
// browser on the message thread, then hands the pack's new list over through mPendingPresets.
void SoundDesignerModeController::FinishBatch()
{
    OnMessageThread<bool>(
        [this]
        {
            // Without a browser there is nothing to refresh; the batch is written by now, so this
            // is no error.
            if (!mPresetManager.HasPresetBrowserController())
                return false;
            PresetBrowserController& browser = mPresetManager.GetPresetBrowserController();
            browser.UpdateSmartFilledControllers(false);
            browser.UpdateResults(true, true);
            return true;
        });
    if (GetCurrentPack().empty() || IsCancelRequested())
        return;
    // The names may have changed: the pack's list as it is now.
    std::vector<PresetDataId> presets = GetPresetsOfPack();
    // Locked only for the hand-over: the list is asked for beforehand, so the mutex is not held
    // during that query.
    std::lock_guard<std::mutex> lock(mStateMutex);
    mPendingPresets = std::move(presets);
}

// --- the parameter filter and set -----------------------------------------------

void SoundDesignerModeController::FilterPresetsByParameter(const std::string& parameter, FilterOperator op,
                                                           float value)
{
    // The key searched for depends on mSingleInstrumentIsBrimsel, which CheckSameInstrument sets:
    // with it, "Cutoff" is looked up as "_Slot1_Cutoff".
    SetStatus("Filtering all the presets for the parameter " + parameter, kStatusNotice);
    // All presets of the preset player keep an instrument's values under
    // its first part's prefix.
    const std::string key = mSingleInstrumentIsBrimsel ? "_Slot1_" + parameter : parameter;
    struct Match
    {
        PresetDataId mId;
        std::string mPath;
        float mValue = 0.0f;
    };
    std::vector<Match> matches;
    for (const ListedPreset& listed : GetListedPresets())
    {
        const std::string& path = listed.mPath;
        // A fresh record for each file, so that a value of the preset before cannot be matched
        // when a file does not load.
        PresetData record;
        ReadListedPreset(listed, record);
        if (IsCancelRequested())
            return;
        // A preset without the key is no match for any operator, NotEqual included.
        const auto stored = record.mParameterValues.find(key);
        if (stored != record.mParameterValues.end() && Compare(op, stored->second, value))
            matches.push_back({listed.mId, path, stored->second});
    }
    if (IsCancelRequested())
        return;
    // Leaves before the export and the browser are reached, so the result list keeps the rows it
    // had.
    if (matches.empty())
    {
        SetStatus("No preset match", kStatusNotice);
        return;
    }

    // An empty export folder means no table is written; the matches go to the browser alone.
    const std::string folder = GetExportFolder();
    if (!folder.empty())
    {
        std::string csv = SoundDesignText::CsvRecord({"Preset", "Value"});
        for (const Match& match : matches)
            csv += SoundDesignText::CsvRecord({match.mPath, DefaultFloatText(match.mValue)});
        // A file the folder does not take is left out; the matches still show.
        SoundDesignText::WriteTextFile(folder + "/" + SoundDesignText::PackFileComponent(key) + ".csv", csv);
    }
    const std::string status = std::to_string(matches.size()) + " presets match. See the result list";
    // The matches and the text are captured by value, since a wait given up on cancel leaves this
    // call to run after the method has returned.
    OnMessageThread<bool>(
        [this, matches, status]
        {
            if (!mPresetManager.HasPresetBrowserController())
                throw std::runtime_error(kNoBrowserMessage);
            PresetBrowserController& browser = mPresetManager.GetPresetBrowserController();
            std::vector<PresetBrowserController::PresetResultRow> rows;
            for (const Match& match : matches)
            {
                PresetBrowserController::PresetResultRow row;
                row.mId = match.mId;
                // A match whose key lookup throws is still listed, with key 0, so one such file
                // does not cost the user the other results.
                try
                {
                    row.mKey = browser.RequirePresetKey(match.mPath);
                }
                catch (const std::exception&)
                {
                    row.mKey = 0;
                }
                row.mPath = match.mPath;
                row.mFeatured = true;
                row.mPlayerFactory = false;
                rows.push_back(std::move(row));
            }
            browser.SetResultRows(std::move(rows));
            SetStatus(status, kStatusSuccess);
            browser.RefreshResultList(false);
            browser.RefreshResultCount();
            return true;
        });
}

// The value's text decides which map is edited: "0.5" goes to the float parameters, "Saw" to the
// strings. The op "New" lets a missing float parameter be added; a string must already be there.
// The parameter name is used exactly as given, without a part prefix.
void SoundDesignerModeController::SetParameterOfPresets(const std::string& parameter,
                                                        const std::string& value, const std::string& op)
{
    SetStatus("Setting all the presets for the parameter " + parameter, kStatusNotice);
    const bool number = SoundDesignText::IsNumber(value);
    const float v = number ? Velkaro::NumberText::LeadingFloat(value) : 0.0f;
    const std::vector<ListedPreset> presets = GetListedPresets();
    if (IsCancelRequested())
        return;
    const std::string cannotSet = "Can't set the value : " + value + " to parameter: " + parameter;
    std::size_t changed = 0;
    for (const ListedPreset& listed : presets)
    {
        const std::string& path = listed.mPath;
        PresetData record;
        if (!ReadListedPreset(listed, record))
        {
            // A read that fails after a cancel is not reported as a load error.
            if (IsCancelRequested())
                return;
            SetStatus(kLoadError, kStatusFailure);
            continue;
        }
        if (number)
        {
            // Written as a negated range so that NaN is refused too. The same value is tested for
            // each preset, so one out of range writes no file and counts all of them as not
            // changed.
            if (!(v >= 0.0f && v <= 1.0f))
            {
                SetStatus("The value must be between 0 and 1", kStatusFailure);
                continue;
            }
            const auto stored = record.mParameterValues.find(parameter);
            if (stored != record.mParameterValues.end())
                stored->second = v;
            else if (op == "New")
                record.mParameterValues[parameter] = v;
            else
            {
                SetStatus(cannotSet, kStatusFailure);
                continue;
            }
        }
        else
        {
            const auto stored = record.mStringValues.find(parameter);
            if (stored == record.mStringValues.end())
            {
                SetStatus(cannotSet, kStatusFailure);
                continue;
            }
            stored->second = value;
        }
        // Without an outcome the batch was cancelled: neither the refresh nor the closing status
        // below follows.
        const auto outcome = RewriteOnMessageThread(path, record);
        if (!outcome)
            return;
        if (ReportRewrite(*outcome, record.mId.mName))
            ++changed;
    }
    FinishBatch();
    // The count says what was written: presets refused or not saved are
    // counted apart, and then the status stays a failure.
    const std::size_t refused = presets.size() - changed;
    std::string status = parameter + "  changed to " + value + " for " + std::to_string(changed) + " presets";
    if (refused != 0)
        status += " (" + std::to_string(refused) + " not changed)";
    SetStatus(status, refused == 0 ? kStatusSuccess : kStatusFailure);
}

// --- names and instrument ---------------------------------------------------------

std::optional<std::size_t>
SoundDesignerModeController::RenamePackPresets(const std::function<void(std::string&)>& rename)
{
    const std::vector<ListedPreset> presets = GetListedPresets();
    // A cancel while the list was asked for leaves it short: nothing of it.
    if (IsCancelRequested())
        return std::nullopt;
    // Returned at the end as the number of presets left as they were. A cancel returns no number
    // at all, by which callers know not to report the batch as done.
    std::size_t notChanged = 0;
    // Each preset handled adds an equal share, 0.25 for four of them, so a full run adds up to 1.
    // The test keeps an empty pack from dividing by zero.
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (const ListedPreset& listed : presets)
    {
        if (IsCancelRequested())
            return std::nullopt;
        const std::string& path = listed.mPath;
        PresetData record;
        if (!ReadListedPreset(listed, record))
        {
            if (IsCancelRequested())
                return std::nullopt;
            SetStatus(kLoadError, kStatusFailure);
            ++notChanged;
            AddProgress(step);
            continue;
        }
        // Changes the record's name alone. The rewrite derives the file name from it, so the file
        // is renamed within its folder; a name the callback leaves alone is still written again,
        // over its own file.
        rename(record.mId.mName);
        const auto outcome = RewriteOnMessageThread(path, record);
        if (!outcome)
            return std::nullopt;
        if (!ReportRewrite(*outcome, record.mId.mName))
            ++notChanged;
        AddProgress(step);
    }
    FinishBatch();
    return notChanged;
}

void SoundDesignerModeController::AffixPresetNames(const std::string& affix, bool prefix, bool add)
{
    SetStatus("Setting Affix", kStatusNotice);
    // The callback may capture by reference, because RenamePackPresets calls it on this thread and
    // is finished with it on return.
    const std::optional<std::size_t> done = RenamePackPresets(
        [&](std::string& name)
        {
            if (add)
                name = prefix ? affix + name : name + affix;
            else if (!affix.empty())
            {
                // The first occurrence is taken out wherever it stands, and later ones stay:
                // removing "Old " from "Old Bass Old Pad" leaves "Bass Old Pad".
                const std::size_t at = name.find(affix);
                if (at != std::string::npos)
                    name.erase(at, affix.size());
            }
        });
    if (done)
        SetBatchStatus("Affix Changed", *done);
}

// Keeps the first capital of each word and lowers the capitals after it. A space or underscore
// starts a new word, while small letters and digits do not: "FM_PAD2X" becomes "Fm_Pad2x" and
// "MyPAD" becomes "Mypad".
std::string SoundDesignerModeController::FormatPresetName(const std::string& name)
{
    std::string out = name;
    bool inUpperRun = false;
    for (char& c : out)
    {
        if (c == ' ' || c == '_')
            inUpperRun = false;
        else if (c >= 'A' && c <= 'Z')
        {
            // Adding 32 turns an ASCII capital into its small letter. Bytes outside A to Z are
            // left alone, so UTF-8 sequences in a name stay whole.
            if (inUpperRun)
                c = static_cast<char>(c + 32);
            inUpperRun = true;
        }
    }
    return out;
}

void SoundDesignerModeController::FormatPresetNames()
{
    SetStatus("Setting AAA -> Aaa", kStatusNotice);
    // A cancelled run gives no count, and then the closing status is left out.
    if (const auto done = RenamePackPresets([](std::string& name) { name = FormatPresetName(name); }))
        SetBatchStatus("Conversion Done", *done);
}

void SoundDesignerModeController::SetInstrumentIdOfPresets(const std::string& instrumentName)
{
    // A name no row has (the box's "Instrument" placeholder, an empty
    // text) would write instrument 0 into every preset.
    const uint32_t instrument = instrumentName.empty() ? 0 : GetInstrumentIdFromTableName(instrumentName);
    if (instrument == 0)
    {
        SetStatus("Please select an instrument", kStatusFailure);
        return;
    }
    // The range test guards the table access: an id past its end still runs the batch, with an
    // empty name in the status.
    const std::string rowName = instrument < InstrumentIds::kCount ? InstrumentTable()[instrument].mName : "";
    const std::string changed = "Instrument ID changed to " + rowName + " - Please reload the bank";
    bool any = false;
    std::size_t notChanged = 0;
    for (const ListedPreset& listed : GetListedPresets())
    {
        const std::string& path = listed.mPath;
        PresetData record;
        if (!ReadListedPreset(listed, record))
        {
            if (IsCancelRequested())
                return;
            SetStatus(kLoadError, kStatusFailure);
            ++notChanged;
            continue;
        }
        // The new id also moves the file: InPlacePath sends it to the new instrument's folder,
        // same kind and pack, when it lies under the presets folder.
        record.mId.mInstrumentId = instrument;
        const auto outcome = RewriteOnMessageThread(path, record);
        if (!outcome)
            return;
        if (ReportRewrite(*outcome, record.mId.mName))
            SetStatus(changed, kStatusSuccess);
        else
            ++notChanged;
        // Set once a rewrite was tried, whether or not it was saved. If no file could be read it
        // stays false, the browser is not refreshed and the load error remains as the status.
        any = true;
    }
    if (any)
        FinishBatch();
    // A later preset's success does not hide an earlier one left as it was.
    if (any && notChanged != 0)
        SetBatchStatus(changed, notChanged);
}

// --- part slots and effects ---------------------------------------------------------

void SoundDesignerModeController::ConvertPresetsToMulti()
{
    SetStatus("Converting to Multi", kStatusNotice);
    const std::vector<ListedPreset> presets = GetListedPresets();
    // A cancel while the list was asked for leaves it short: nothing of it.
    if (IsCancelRequested())
        return;
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    std::size_t notChanged = 0;
    for (const ListedPreset& listed : presets)
    {
        if (IsCancelRequested())
            return;
        const std::string& path = listed.mPath;
        PresetData record;
        // An unreadable preset ends the whole run here, unlike in the rename batches, which count
        // it and go on. Presets converted before it stay converted.
        if (!ReadListedPreset(listed, record))
        {
            if (!IsCancelRequested())
                SetStatus(std::string(kLoadError) + " " + listed.mId.mName, kStatusFailure);
            return;
        }
        // Already in the form wanted, so its file is not written again and it does not count as
        // unchanged.
        if (record.mId.mInstrumentId == InstrumentIds::kPresetPlayer2)
            continue;
        // Works on the record in memory, so a refusal here leaves the file as it was.
        if (!record.ConvertPresetToBrimselSlot(1, 1))
        {
            SetStatus("Error when trying to convert " + record.mId.mName, kStatusFailure);
            ++notChanged;
            continue;
        }
        const auto outcome = RewriteOnMessageThread(path, record);
        if (!outcome)
            return;
        if (!ReportRewrite(*outcome, record.mId.mName))
            ++notChanged;
        AddProgress(step);
    }
    FinishBatch();
    SetBatchStatus("Conversion Done", notChanged);
}

// Two passes over one list: the first finds the base preset by name, the second copies its effect
// values into the others. If several listed presets have the base's name, the last one that can be
// read is the source.
void SoundDesignerModeController::DuplicateEffectsFromBasePreset(const std::string& baseName)
{
    const std::vector<ListedPreset> presets = GetListedPresets();
    // A cancel while the list was asked for leaves it short: nothing of it.
    if (IsCancelRequested())
        return;
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    PresetData base;
    for (const ListedPreset& listed : presets)
    {
        if (listed.mId.mName != baseName)
            continue;
        PresetData record;
        if (ReadListedPreset(listed, record))
            base = std::move(record);
    }
    // base is still in its initial state when no listed preset had the name or none could be read.
    // Going on would copy nothing and yet rewrite every file.
    if (base.mId.mName.empty() || base.mId.mPackName.empty())
    {
        SetStatus("Base Preset " + baseName + " not initialized", kStatusFailure);
        return;
    }
    SetStatus("Duplicate FX from " + baseName, kStatusNotice);
    std::size_t notChanged = 0;
    for (const ListedPreset& listed : presets)
    {
        if (IsCancelRequested())
            return;
        if (listed.mId.mName == baseName)
            continue;
        const std::string& path = listed.mPath;
        PresetData record;
        if (!ReadListedPreset(listed, record))
        {
            if (!IsCancelRequested())
                SetStatus(std::string(kLoadError) + " " + listed.mId.mName, kStatusFailure);
            return;
        }
        // Refused before its values are touched: the copied keys are meant for presets of the
        // preset player.
        if (record.mId.mInstrumentId != InstrumentIds::kPresetPlayer2)
        {
            SetStatus("Preset " + listed.mId.mName + " must be an Brimsel preset", kStatusFailure);
            ++notChanged;
            continue;
        }
        // rfind from position 0 tests for a leading "FXBus". The base's values replace or add to
        // those of the preset; effect keys the base lacks keep their old value, and string values
        // are not copied.
        for (const auto& [name, value] : base.mParameterValues)
            if (name.rfind("FXBus", 0) == 0)
                record.mParameterValues[name] = value;
        const auto outcome = RewriteOnMessageThread(path, record);
        if (!outcome)
            return;
        if (!ReportRewrite(*outcome, record.mId.mName))
            ++notChanged;
        AddProgress(step);
    }
    FinishBatch();
    SetBatchStatus("Duplicate FX from " + baseName + ": OK", notChanged);
}

// --- message-thread edits ------------------------------------------------------------

void SoundDesignerModeController::ResetMacros(uint64_t macroIndex, bool oneMacro)
{
    // Checked before the instance is used, as the rewrites and the refresh at the end need the
    // browser. This method calls RewritePresetFile directly and so must itself run on the message
    // thread.
    if (!mPresetManager.HasPresetBrowserController())
        throw std::runtime_error(kNoBrowserMessage);
    SetStatus("Reseting Macros", kStatusNotice);
    const std::vector<ListedPreset> presets = GetListedPresets();
    // A cancel while the list was asked for leaves it short: nothing of it.
    if (IsCancelRequested())
        return;
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    std::size_t notChanged = 0;
    // The instance plays each rebuilt preset in turn; its own sound is
    // given back at the end, whatever happened.
    const PresetData instanceSound = InstancePresetData(mPresetManager);
    // Tells the guard below whether the instance's sound was replaced. A run that never plays a
    // preset leaves the instance alone.
    bool instanceUsed = false;
    // The destructor runs on each way out, the early return on a load error and exceptions
    // included. It holds references, so it sees the flag as set later in the loop; the sound and
    // the flag are declared before it and therefore outlive it.
    struct Restore
    {
        IPresetManager& mManager;
        const PresetData& mSound;
        bool& mUsed;
        ~Restore()
        {
            if (mUsed && mManager.GetPresetParamWrapper() != nullptr)
                mManager.ApplyPresetDataAsState(mSound);
        }
    } restore{mPresetManager, instanceSound, instanceUsed};

    for (const ListedPreset& listed : presets)
    {
        const std::string& path = listed.mPath;
        PresetData record;
        if (!ReadListedPreset(listed, record))
        {
            SetStatus(std::string(kLoadError) + " " + record.mId.mName, kStatusFailure);
            return;
        }
        // The file's own identity and part slots, which the rebuild through
        // the instance must not take from the preset the instance played.
        const PresetDataId storedId = record.mId;
        // Kept for a preset that is converted for the rebuild and cannot be converted back: its
        // own slots are then put back into the record.
        const std::vector<PresetDataId> storedSlots = record.mSlots;
        const auto storedSlotLists = record.mSlotPresetLists;
        bool converted = false;
        // Resetting one macro goes through the instance's part slots, so a preset of a single
        // instrument is put into slot 1 for the rebuild and taken out again before it is saved.
        if (oneMacro && record.mId.mInstrumentId != InstrumentIds::kPresetPlayer2)
            converted = record.ConvertPresetToBrimselSlot(1, 0);
        record.RemoveMacrosParameters(0, false, macroIndex, oneMacro);
        const bool twoPart = record.mId.IsDualMulti();
        // Slot 0 is cleared in each case. Slots 1 and 2 follow unless one macro of a two-part
        // preset is reset; there the parts keep their entries.
        if (!(twoPart && oneMacro))
        {
            record.RemoveMacrosParameters(1, false, macroIndex, oneMacro);
            record.RemoveMacrosParameters(2, false, macroIndex, oneMacro);
        }
        // Clearing all macros of a preset that is not two-part needs no rebuild: the record with
        // the entries removed is written as it is.
        if (oneMacro || twoPart)
        {
            // Set before the attempt, because a preset that fails to apply may already have
            // changed the instance's sound.
            instanceUsed = true;
            if (mPresetManager.GetPresetParamWrapper() == nullptr ||
                !mPresetManager.ApplyPresetDataAsState(record))
            {
                SetStatus(std::string(kLoadError) + " " + record.mId.mName, kStatusFailure);
                // Saved as converted it would leave its instrument's folder.
                if (converted)
                    record.ConvertBrimselSlotToPluginSingle(1);
            }
            else
            {
                const auto macro = static_cast<uint32_t>(macroIndex);
                if (twoPart)
                {
                    mPresetManager.UpdateMacroNames(1, macro, oneMacro);
                    mPresetManager.UpdateMacroNames(2, macro, oneMacro);
                }
                else
                    for (uint32_t slot = 0; slot <= 2; ++slot)
                        mPresetManager.ReloadMacrosOfSlot(slot, macro, oneMacro);
                // Read back after the macro updates, so that the values saved are those the
                // instance holds with the macros rebuilt.
                PresetData rebuilt = InstancePresetData(mPresetManager);
                // The rebuilt values replace the record's, so what was removed from the parts
                // above has to be removed from them again, or a full reset could write those
                // macros back.
                if (twoPart && !oneMacro)
                {
                    rebuilt.RemoveMacrosParameters(1, false, macroIndex, false);
                    rebuilt.RemoveMacrosParameters(2, false, macroIndex, false);
                }
                // Has to happen before the maps are moved out below, while rebuilt is still a
                // whole preset. back is false as well when nothing was converted, which is why the
                // test further down asks for both.
                const bool back = converted && rebuilt.ConvertBrimselSlotToPluginSingle(1);
                record.mParameterValues = std::move(rebuilt.mParameterValues);
                record.mStringValues = std::move(rebuilt.mStringValues);
                // The instance reports the identity of the preset it played
                // before (applying a preset as its state leaves it): the
                // file is saved as the preset it holds, where it lies.
                record.mId = storedId;
                if (converted && !back)
                {
                    record.mSlots = storedSlots;
                    record.mSlotPresetLists = storedSlotLists;
                }
                else
                {
                    record.mSlots = std::move(rebuilt.mSlots);
                    record.mSlotPresetLists = std::move(rebuilt.mSlotPresetLists);
                }
            }
        }
        // Reached after a failed rebuild too; the record is then saved with its macro entries
        // removed but without the instance's values.
        if (ReportRewrite(static_cast<int32_t>(SoundDesign::RewritePresetFile(
                              mPresetManager, path, SoundDesign::InPlacePath(mPresetManager, path, record),
                              record, false)),
                          record.mId.mName))
            AddProgress(step);
        else
            ++notChanged;
    }
    // The single refresh for the whole run, since the rewrites above were told not to refresh.
    PresetBrowserController& browser = mPresetManager.GetPresetBrowserController();
    browser.UpdateSmartFilledControllers(false);
    browser.UpdateResults(true, true);
    SetBatchStatus("Reset Macros Done", notChanged);
}

// Compares each listed preset with the first instrument found and stops at the first that differs:
// ids 5, 5, 7 end at the third. With no preset listed they count as sharing one.
// FilterPresetsByParameter relies on the flag set here, so this has to run again when the pack
// changes.
void SoundDesignerModeController::CheckSameInstrument()
{
    if (!mPresetManager.HasPresetBrowserController())
        throw std::runtime_error(kNoBrowserMessage);
    uint32_t first = 0;
    bool same = true;
    for (const ListedPreset& listed : GetListedPresets())
    {
        PresetData record;
        ReadListedPreset(listed, record);
        const uint32_t instrument = record.mId.mInstrumentId;
        // 0 stands for no instrument found so far, so the first other id becomes the one to
        // compare with.
        if (first == 0)
            first = instrument;
        if (instrument != first)
        {
            same = false;
            break;
        }
    }
    mSingleInstrument = same;
    // Both flags say what the presets listed now share: one left from an
    // earlier pack of the preset player would send the parameter filter to
    // part-slot keys these presets do not hold.
    mSingleInstrumentIsBrimsel = same && first == InstrumentIds::kPresetPlayer2;
    if (same)
        SetStatus("All presets shared the same instrument", kStatusSuccess);
    else
        SetStatus("All presets doesnt share the same instrument", kStatusFailure);
}

} // namespace Velkaro::JuceVelkaroLib
