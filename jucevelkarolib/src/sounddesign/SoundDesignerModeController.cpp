/*
 * Runs the sound-design tasks, which are pack validation, the YAML descriptor and the in-app
 * archive, on one worker thread at a time. RunTask takes mTaskState from idle to running,
 * RequestCancel may mark it, the worker ends it as finished, and AcknowledgeTask brings it back to
 * idle. A task lists its presets through OnMessageThread queries and reports by SetStatus and
 * AddProgress. Its results wait in pending members until AcknowledgeTask has joined the worker and
 * moves them to the visible ones. mStateMutex guards the status, pack, export folder and pending
 * presets; mMutex guards the pending findings.
 */
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"

#include <ctime>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/ThreadName.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetBundle.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"
#include "jucevelkarolib/src/sounddesign/rules/FileChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/PackValidation.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetFileHeader.h"
#include "jucevelkarolib/src/spelling/SpellChecker.h"
#include "ziptool/src/DeflatedArchive.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

// An id outside the table gives an empty slug instead of an index past its end. Used as a folder
// level, an empty slug adds no name, so such files land directly in the parent folder.
std::string SlugOf(uint32_t instrumentId)
{
    return instrumentId < InstrumentIds::kCount ? InstrumentTable()[instrumentId].mWebSlug : std::string();
}

// The run folder's name: local time of the start, "20210305_09h07".
std::string RunStamp()
{
    // localtime_r fills our own struct, where localtime would share a static buffer between
    // threads. The stamp goes down to minutes, so two exports begun in the same minute use the
    // same run folder.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof(text), "%d%02d%02d_%02dh%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

// create_directories also returns false when the folder is already there, so its result is not
// used. Success means no error and a real folder at the path, not a file of that name.
bool MakeFolders(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    return !error && fs::is_directory(folder, error);
}

// The list the failure status of an in-app export points to, in the run
// folder (and so in the archive).
void WriteConversionFailures(const fs::path& run, const std::vector<std::string>& failures)
{
    std::string list;
    for (const std::string& failure : failures)
        list += failure + "\n";
    SoundDesignText::WriteTextFile((run / "_CONVERSION_INVALID.txt").string(), list);
}

// Samples are found by position, not by identity: samplesOf[i] belongs to exportedPresets[i]. The
// pointer subtraction holds only while exportedPresets keeps its storage, so nothing may be added
// to it during the export.
bool BundleInAppPresets(const fs::path& bundle, std::vector<PresetData>& exportedPresets,
                        const std::vector<std::vector<FileToExport>>& samplesOf)
{
    return PresetBundle::Export(
        bundle.string(), exportedPresets,
        [&samplesOf, &exportedPresets](PresetData& preset, std::vector<FileToExport>& files)
        {
            // The bundle writer hands over the entries of exportedPresets itself,
            // their identities possibly already changed for the bundle.
            const auto index = static_cast<std::size_t>(&preset - exportedPresets.data());
            if (index < samplesOf.size())
                files.insert(files.end(), samplesOf[index].begin(), samplesOf[index].end());
        });
}

// A path that cannot be queried counts as missing, since the error_code form returns false instead
// of throwing.
bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// A file already at the target is kept and counts as success, so a sample used by several presets
// is copied once. copy_file returns false for a skipped file, which is why the error code decides.
bool CopyFile(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::skip_existing, error);
    return !error;
}

// Our designer and pack-name lists, from the resource folders; the built-in
// lists when they are not there.
SoundDesign::PresetNameLists NameLists()
{
    // The file found only serves to locate the folder; its parent folder is what the lists are
    // loaded from.
    std::string found;
    if (!CSingleton<Resources>::GetInstance()->FindFile("sounddesign/sound_designers.txt", found))
        return SoundDesign::PresetNameLists::BuiltIn();
    return SoundDesign::PresetNameLists::FromFolder(fs::path(found).parent_path().string());
}

} // namespace

SoundDesignerModeController::SoundDesignerModeController(IPresetManager& presetManager)
    : SoundDesignerModeController(presetManager, SpellChecker::CreateFromResources())
{
}

// The spell checker may be null: ValidatePack then leaves the spelling hooks unset.
SoundDesignerModeController::SoundDesignerModeController(IPresetManager& presetManager,
                                                         std::unique_ptr<SpellChecker> spellChecker)
    : errorResults(presetManager.mPresetsRootFolder), warningResults(presetManager.mPresetsRootFolder),
      mPresetManager(presetManager), mSpellChecker(std::move(spellChecker)), mNameLists(NameLists())
{
    // These names come from the preset manager, not from the list files, so they are filled in
    // after NameLists has run.
    mNameLists.mFactoryBankNames = presetManager.GetFactoryBankNames();
    mValidationTask = [this] { ValidatePack(); };
}

// The worker uses this object, so it has to be joined before the members go. Destroying a joinable
// std::thread would also end the process.
SoundDesignerModeController::~SoundDesignerModeController()
{
    mAlive->store(false);
    StopTask();
}

void SoundDesignerModeController::NotifyPackChanged()
{
    for (ObserverSoundDesigner* observer : mObservers)
        observer->OnPackChanged();
}

// The tasks here do not call this from the worker; they only set status and progress. Observers
// are called on the thread that calls RunTask, AcknowledgeTask or AskFirst.
void SoundDesignerModeController::NotifyStateChanged()
{
    for (ObserverSoundDesigner* observer : mObservers)
        observer->OnStateChanged(mCurrentTab);
}

// Starts a task only from the idle state. While another runs, the request is refused with a
// notice. After a cancel request, in the finished state or with an empty task it is dropped
// silently, so a finished task must be acknowledged before the next can start.
void SoundDesignerModeController::RunTask(Task task)
{
    const int32_t state = mTaskState.load();
    if (state == kRunning)
    {
        SetStatus(kTaskRunningMessage, kStatusNotice);
        NotifyStateChanged();
        return;
    }
    if (state != kIdle || !task)
        return;
    // Assigning to a std::thread that is still joinable calls std::terminate.
    if (mWorker.joinable())
        mWorker.join();
    mProgress.store(0.0);
    // The worker waits for the state to say running before it starts, so
    // that its final "finished" can never be overwritten, and the state says
    // running only once the thread exists.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    try
    {
        mWorker = std::thread(
            [this, opened, task = std::move(task)]
            {
                NameCurrentThread("Tavorin design");
                opened.wait();
                // An exception leaving a thread's function would end the process. Caught here, it
                // becomes a status, and the finished state is still reached, so AcknowledgeTask
                // also takes over what a failed task had gathered until then.
                try
                {
                    task();
                }
                catch (const std::exception& error)
                {
                    LogError("gui", std::string("[SoundDesign] task failed: ") + error.what());
                    SetStatus(std::string("Task failed: ") + error.what(), kStatusFailure);
                }
                catch (...)
                {
                    LogError("gui", "[SoundDesign] task failed");
                    SetStatus("Task failed", kStatusFailure);
                }
                // Stored whatever the state was, so a cancelled task ends as finished too and is
                // acknowledged in the same way.
                mTaskState.store(kFinished);
            });
    }
    catch (const std::system_error& error)
    {
        // The state is still idle at this point, so nothing has to be undone and a later call can
        // try again.
        SetStatus(std::string("Can't start the task: ") + error.what(), kStatusFailure);
        NotifyStateChanged();
        return;
    }
    mTaskState.store(kRunning);
    gate->set_value();
    NotifyStateChanged();
}

// Takes over the results of a finished task and frees the controller for the next one. In any
// other state it changes nothing and returns false, so it can be called repeatedly while waiting.
bool SoundDesignerModeController::AcknowledgeTask()
{
    if (mTaskState.load() != kFinished)
        return false;
    // Storing the finished state is the worker's last statement, so this join waits only for the
    // thread to wind down.
    if (mWorker.joinable())
        mWorker.join();
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        // Unset when the task loaded no presets, and then the present list stays. A loaded but
        // empty list does replace it.
        if (mPendingPresets)
            mPresets = std::move(*mPendingPresets);
        mPendingPresets.reset();
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mPendingResults)
        {
            errorResults = std::move(mPendingResults->errors);
            warningResults = std::move(mPendingResults->warnings);
        }
        mPendingResults.reset();
    }
    // Set after the results are moved and before the observers are told, so an observer that calls
    // RunTask from OnStateChanged finds the controller idle.
    mTaskState.store(kIdle);
    NotifyStateChanged();
    return true;
}

// Only a running task is marked. A plain store could turn finished into cancel requested, and
// AcknowledgeTask would then never see the task as done.
void SoundDesignerModeController::RequestCancel()
{
    int32_t running = kRunning;
    mTaskState.compare_exchange_strong(running, kCancelRequested);
}

// Blocks until the task has returned, which for a long step means until its next cancel check. The
// results stay pending, and AcknowledgeTask can still take them.
void SoundDesignerModeController::StopTask()
{
    RequestCancel();
    if (mWorker.joinable())
        mWorker.join();
}

// A failed exchange reloads the present value, so the retry adds the step to what is there now and
// no step from another thread is lost.
void SoundDesignerModeController::AddProgress(double step)
{
    double present = mProgress.load();
    while (!mProgress.compare_exchange_weak(present, present + step))
    {
    }
}

// Without a question handler onOk is not run: the action is refused with a status, not carried out
// unasked.
void SoundDesignerModeController::AskFirst(const std::string& title, const std::string& message,
                                           std::function<void()> onOk)
{
    if (!mQuestion)
    {
        SetStatus(kNoQuestionMessage, kStatusFailure);
        NotifyStateChanged();
        return;
    }
    mQuestion(title, message, std::move(onOk));
}

// Text and kind change under one lock. Observers are not told; a caller that wants them to know
// calls NotifyStateChanged afterwards, once the lock is released.
void SoundDesignerModeController::SetStatus(const std::string& message, int32_t kind)
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    mStatusMessage = message;
    mStatusKind = kind;
}

std::string SoundDesignerModeController::GetStatusMessage() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    // The copy is made while the lock is held, so the caller keeps a text that a later SetStatus
    // cannot change.
    return mStatusMessage;
}

int32_t SoundDesignerModeController::GetStatusKind() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mStatusKind;
}

// The name kResultListName selects the browser's result rows in place of a pack. The flag and the
// name change together, under one lock.
void SoundDesignerModeController::SetPack(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    mIsResultList = name == kResultListName;
    mCurrentPack = name;
}

std::string SoundDesignerModeController::GetCurrentPack() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mCurrentPack;
}

bool SoundDesignerModeController::IsResultList() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mIsResultList;
}

// Lists presets from one of two sources: the browser's result rows or a query for the current
// pack. An empty list can mean no pack, a query that gave no value or simply no presets, so
// callers that must tell a cancel apart check IsCancelRequested afterwards.
std::vector<SoundDesignerModeController::ListedPreset> SoundDesignerModeController::GetListedPresets()
{
    const std::string pack = GetCurrentPack();
    std::vector<ListedPreset> presets;
    if (IsResultList())
    {
        const auto paths = OnMessageThread<std::vector<std::string>>(
            [this]
            {
                if (!mPresetManager.HasPresetBrowserController())
                    throw std::runtime_error(kNoBrowserMessage);
                std::vector<std::string> files;
                for (const auto& row : mPresetManager.GetPresetBrowserController().GetResultRows())
                    files.push_back(row.mPath);
                return files;
            });
        if (!paths)
            return presets;
        // Only the row query runs on the message thread; the files are opened here, on the calling
        // thread. A row whose identity cannot be read is left out.
        for (const std::string& path : *paths)
        {
            PresetDataId id;
            if (IPresetManager::ReadPresetId(path, id))
                presets.push_back({std::move(id), path});
        }
        return presets;
    }
    if (pack.empty())
    {
        SetStatus("Please select a pack", kStatusFailure);
        return presets;
    }
    using PresetFile = PresetBrowserController::PresetFile;
    const auto files = OnMessageThread<std::vector<PresetFile>>(
        [this, pack]
        {
            if (!mPresetManager.HasPresetBrowserController())
                throw std::runtime_error(kNoBrowserMessage);
            return mPresetManager.GetPresetBrowserController().QueryPresetFilesOfPack(2, pack, 2, "",
                                                                                      mInstrumentKey);
        });
    if (!files)
        return presets;
    for (const PresetFile& file : *files)
        presets.push_back({file.mId, file.mPath});
    return presets;
}

// Drops the paths. The tasks that open the preset files use GetListedPresets instead, which keeps
// each path beside its identity.
std::vector<PresetDataId> SoundDesignerModeController::GetPresetsOfPack()
{
    std::vector<PresetDataId> ids;
    for (ListedPreset& listed : GetListedPresets())
        ids.push_back(std::move(listed.mId));
    return ids;
}

// Collects the list in mPendingPresets and leaves mPresets alone until AcknowledgeTask. After a
// cancel the identities gathered so far are still handed over.
void SoundDesignerModeController::LoadPackPresets()
{
    const std::vector<PresetDataId> list = GetPresetsOfPack();
    std::vector<PresetDataId> loaded;
    for (const PresetDataId& id : list)
    {
        if (IsCancelRequested())
        {
            mProgress.store(1.0);
            SetStatus("Selection cancelled", kStatusNotice);
            break;
        }
        loaded.push_back(id);
        // The loop adds up to 0.75: with 30 presets each step is 0.025. An empty list never gets
        // here, so there is no division by zero.
        AddProgress(0.75 / static_cast<double>(list.size()));
    }
    std::lock_guard<std::mutex> lock(mStateMutex);
    mPendingPresets = std::move(loaded);
}

std::string SoundDesignerModeController::GetPresetFilePath(const PresetDataId& id)
{
    const auto path = OnMessageThread<std::string>(
        [this, id]
        {
            if (!mPresetManager.HasPresetBrowserController())
                throw std::runtime_error(kNoBrowserMessage);
            return mPresetManager.GetPresetBrowserController().GetPresetFilePath(id, true);
        });
    // An empty string stands for a query that gave no value.
    return path ? *path : std::string();
}

// Returns the preferred folder, or the desktop with a failure status when no preference is set. It
// returns an empty string when the query gave no value, which both exports treat as a cancel.
std::string SoundDesignerModeController::GetExportFolder()
{
    const auto folder = OnMessageThread<std::string>(
        [this]
        {
            std::string value;
            if (!mPresetManager.GetTextPreference(kExportFolderPreference, value))
                value.clear();
            return value;
        });
    if (!folder)
        return std::string();
    if (!folder->empty())
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        mExportFolder = *folder;
        return mExportFolder;
    }
    SetStatus("Can't set export path ! Desktop by default", kStatusFailure);
    std::string desktop;
    GetSpecialFolder(SpecialFolder::Desktop, desktop);
    // Locked only now because SetStatus above takes the same mutex, which is not recursive;
    // holding it earlier would deadlock.
    std::lock_guard<std::mutex> lock(mStateMutex);
    mExportFolder = desktop;
    return mExportFolder;
}

// Reads the findings already taken over by AcknowledgeTask, so those of a validation still under
// way do not appear. The lookup uses find because operator[] would add an empty group and is not
// available on a const map.
std::vector<std::string> SoundDesignerModeController::GetSpellFindingMessages() const
{
    std::vector<std::string> messages;
    const auto group = warningResults.results.find(SoundDesign::CheckCode::kCommentSpelling);
    if (group == warningResults.results.end())
        return messages;
    for (const SoundDesign::PresetCheckResult& result : group->second)
        messages.push_back(result.message);
    return messages;
}

// Puts two empty containers in place of any pending ones, with the same presets folder as the
// visible ones. The reference stays good for the whole task, since AcknowledgeTask resets the
// pending results only once the task has finished. The lock ends with this call, so later
// additions need mMutex again.
SoundDesignerModeController::PendingResults& SoundDesignerModeController::StartPendingResults()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPendingResults.emplace(
        PendingResults{SoundDesign::PresetCheckResultContainer(errorResults.GetPresetsFolder()),
                       SoundDesign::PresetCheckResultContainer(warningResults.GetPresetsFolder())});
    return *mPendingResults;
}

// --- the validation run -----------------------------------------------------------

void SoundDesignerModeController::ValidatePack()
{
    using namespace SoundDesign;
    const std::string pack = GetCurrentPack();
    SetStatus("Validating Pack " + pack, kStatusNotice);
    // Started before the presets are listed, so a cancelled run also has results, empty ones, and
    // these replace the earlier findings once acknowledged.
    PendingResults& pending = StartPendingResults();
    const auto cancelled = [this]
    {
        mProgress.store(1.0);
        SetStatus("Validation cancelled", kStatusNotice);
    };

    std::vector<PackValidationEntry> entries;
    for (ListedPreset& listed : GetListedPresets())
        entries.push_back({std::move(listed.mId), std::move(listed.mPath)});
    // A cancel during a query leaves the list short (or a path empty):
    // nothing of it is checked.
    if (IsCancelRequested())
    {
        cancelled();
        return;
    }

    // The hooks hold this and a plain pointer to the spell checker. Both outlive the run because
    // the destructor joins the worker before the members are destroyed.
    PackValidationHooks hooks;
    // The finding's copy takes its identity from the file's place, so that
    // a fix rewrites that file and no other of the stored identity.
    hooks.mRead = [](const std::string& path, PresetData& out)
    { return IPresetManager::ReadPresetFile(path, out, true, true); };
    hooks.mCancelRequested = [this] { return IsCancelRequested(); };
    hooks.mAdvance = [this](double share) { AddProgress(share); };
    hooks.mStatus = [this](const std::string& text, int kind) { SetStatus(text, kind); };
    if (const SpellChecker* checker = mSpellChecker.get())
    {
        hooks.mSpelling.mSpell = [checker](const std::string& word) { return checker->Spell(word); };
        hooks.mSpelling.mSuggest = [checker](const std::string& word) { return checker->Suggest(word); };
    }
    hooks.mInstrumentCheck =
        [this](PresetCheckResultContainer& errors, const PresetData& preset, int32_t index)
    { mPresetManager.CheckInstrumentPreset(errors, preset, index); };
    // The same mutex that StartPendingResults and AcknowledgeTask hold while they touch the
    // pending findings.
    hooks.mMutex = &mMutex;
    // For a result list the current pack is kResultListName, which is no pack the presets could be
    // compared with.
    hooks.mEachPresetsOwnPack = IsResultList();

    FileCheckTables tables = FileCheckTables::FromProcess(mNameLists);
    const PackValidationOutcome outcome =
        ValidatePresets(pending.errors, pending.warnings, entries, pack, tables, hooks);
    // The name lists are taken back from the tables, so the next run starts with them as this one
    // left them.
    mNameLists = std::move(tables.mNames);
    // Leaves the status alone, so a message set while listing, such as "Please select a pack", is
    // not overwritten.
    if (outcome.mVerdict == PackValidationOutcome::Verdict::kEmpty)
        return;
    mProgress.store(1.0);
    SetStatus(outcome.mStatus, outcome.mStatusKind);
}

// --- the pack descriptor --------------------------------------------------------

void SoundDesignerModeController::ExportPackToYamlFormat()
{
    using namespace SoundDesignText;
    SetStatus("Exporting to .Yaml", kStatusNotice);
    const std::vector<PresetDataId> presets = GetPresetsOfPack();
    const std::string pack = GetCurrentPack();
    const std::string folder = GetExportFolder();
    // GetExportFolder gives no folder when its query was not answered; nothing has been written
    // yet.
    if (folder.empty())
    {
        SetStatus("Export cancelled", kStatusNotice);
        return;
    }
    const std::string path = folder + "/" + PackFileComponent(pack) + "_info.yml";
    // Four loops below add one step per preset, each loop a quarter of the progress: with 50
    // presets a step is 0.005, and 200 steps make 1.0.
    const double step = presets.empty() ? 0.0 : 0.25 / static_cast<double>(presets.size());

    std::vector<std::string> designers;
    for (const PresetDataId& id : presets)
    {
        designers.push_back(id.mSoundDesigner);
        AddProgress(step);
    }
    std::string designerList;
    for (const std::string& designer : DistinctDesigners(designers))
        designerList += designer + " , ";

    std::string text = "---\n";
    // Indents each entry by two blanks; deeper levels carry their own blanks in the literal, so "
    // - " comes out four blanks in, below its key. Values are written as given, so free text such
    // as names must go through YamlQuoted first.
    const auto line = [&text](const std::string& literal, const std::string& value)
    { text += "  " + literal + value + "\n"; };
    line("product_id: ", "TBD");
    line("slug: ", "TBD");
    line("is_inapp: ", "true");
    line("name: ", YamlQuoted(pack));
    line("baseline: ", "TBD");
    line("intro_phrase: ", "TBD");
    line("sound_designer: ", YamlQuoted(designerList));
    line("preset_count: ", std::to_string(presets.size()));
    line("price: ", "500");
    line("title_color: ", "0xFFFF0000");
    line("bg_color: ", "0xFF0000FF");
    line("description: ", "TBD");
    text += "\n";
    line("previewable: ", "");
    for (int i = 0; i < 5; ++i)
        line("  - ", "");
    text += "\n";
    line("all_presets: ", "");
    for (const PresetDataId& id : presets)
    {
        line("  - ", YamlQuoted(id.mName));
        AddProgress(step);
    }
    text += "\n";
    line("sounds_distribution: ", "");
    // The map sorts by type, so the entries come out in the same order however the presets were
    // listed.
    std::map<std::string, int32_t> typeCounts;
    for (const PresetDataId& id : presets)
    {
        ++typeCounts[id.mType];
        AddProgress(step);
    }
    for (const auto& [type, count] : typeCounts)
    {
        line("  - type: ", YamlQuoted(LowerAscii(type)));
        line("    nb: ", std::to_string(count));
    }
    text += "\n";
    line("plugins_distribution: ", "");
    // Ordered by instrument id. An id outside the instrument table is still counted, under an
    // empty quoted slug.
    std::map<uint32_t, int32_t> instrumentCounts;
    for (const PresetDataId& id : presets)
    {
        ++instrumentCounts[id.mInstrumentId];
        AddProgress(step);
    }
    for (const auto& [instrument, count] : instrumentCounts)
    {
        line("  - slug: ", YamlQuoted(SlugOf(instrument)));
        line("    nb: ", std::to_string(count));
    }
    text += "\n";
    line("demo_songs: ", "");
    line("  - title:", "");
    line("    file:", "");

    // Set outright, since the rounded steps need not add up to exactly 1.0 and an empty pack adds
    // none.
    mProgress.store(1.0);
    if (!WriteTextFile(path, text))
    {
        SetStatus("Error when trying to open file", kStatusFailure);
        return;
    }
    SetStatus("Successfully exported " + pack + " to .YAML", kStatusSuccess);
}

// --- the in-app pack --------------------------------------------------------------

// What one in-app export gathers: its run folder, its findings, the
// presets left out and the presets exported with their sample files.
struct SoundDesignerModeController::InAppExport
{
    // The time-stamped folder of this run, inside the pack's "_InApp" folder.
    fs::path run;
    // Not owned: it points at the controller's pending results, and adding to them needs mMutex.
    PendingResults* pending = nullptr;
    // The relative paths of the presets left out, for the list in the run
    // folder.
    std::vector<std::string> failures;
    // One preset's share of the first half of the progress, zero for an empty list.
    double step = 0.0;
    // Grows together with samplesOf. A preset left out enters neither, so a position here can
    // differ from the one in the listing.
    std::vector<PresetData> exportedPresets;
    // The sample files of exportedPresets[i], asked for on the message thread.
    std::vector<std::vector<FileToExport>> samplesOf;
};

// Gathers presets and samples in a run folder, writes the bundle beside them and zips the result.
// The presets take half of the progress, the bundle a quarter and the zip the rest. A preset that
// cannot be read or saved again is noted and left out, while a folder, copy or sample error ends
// the export.
void SoundDesignerModeController::ExportPackToInAppFormat()
{
    SetStatus("Exporting to In App", kStatusNotice);
    // The findings of an earlier validation, of this pack or another, say
    // nothing about this export: it starts from none.
    PendingResults& pending = StartPendingResults();
    InAppExport work;
    work.pending = &pending;
    std::vector<std::string>& failures = work.failures;
    const auto cancelled = [this]
    {
        mProgress.store(1.0);
        SetStatus("Export cancelled", kStatusNotice);
    };

    const std::vector<ListedPreset> presets = GetListedPresets();
    const std::string packName = GetCurrentPack();
    // The changed name goes into paths, the original into messages: "A/B" is shown as it is but
    // exported as "A_B".
    const std::string pack = SoundDesignText::PackFileComponent(packName);
    const fs::path exportFolder = GetExportFolder();
    // Checked before any folder is made, so a cancel up to here leaves nothing on disk.
    if (IsCancelRequested() || exportFolder.empty())
    {
        cancelled();
        return;
    }
    const fs::path inApp = exportFolder / (pack + "_InApp");
    const fs::path run = inApp / RunStamp();
    work.run = run;
    if (!MakeFolders(run))
    {
        mProgress.store(1.0);
        SetStatus("Error ! Can't create the folder " + run.string(), kStatusFailure);
        return;
    }
    work.step = presets.empty() ? 0.0 : 0.5 / static_cast<double>(presets.size());

    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        const InAppStep outcome = ExportPresetToInApp(presets[i], i, work);
        if (outcome == InAppStep::kCancelled)
        {
            cancelled();
            return;
        }
        // The step has already set the progress and a status naming the folder or file, so neither
        // is touched here.
        if (outcome == InAppStep::kStopped)
            return;
    }

    const bool noFailure = failures.empty();
    if (!noFailure)
        WriteConversionFailures(run, failures);

    SetStatus("Exporting to brmx... (may take some time)", kStatusNotice);
    // A bundle that fails does not end the export: the folder is still zipped, and the final
    // status reports it.
    const bool bundled = BundleInAppPresets(run / (pack + ".brmx"), work.exportedPresets, work.samplesOf);
    AddProgress(0.25);
    if (IsCancelRequested())
    {
        cancelled();
        return;
    }

    SetStatus("Compressing to zip... (may take some time)", kStatusNotice);
    // Made from inApp rather than run, so folders of earlier runs still in it are packed too. The
    // archive lies beside that folder and so never packs itself.
    const fs::path archive = exportFolder / (pack + "_InApp.zip");
    const bool zipped = DeflatedArchive::WriteFolder(inApp.string(), archive.string());
    mProgress.store(1.0);
    // The order sets which message wins. A cancel comes first, even if the archive is already
    // written, and a failed bundle comes before presets left out, whose list is in the run folder
    // either way.
    if (IsCancelRequested())
        SetStatus("Export cancelled", kStatusNotice);
    else if (!zipped)
        SetStatus("Error ! Can't write " + archive.string(), kStatusFailure);
    else if (noFailure && bundled)
        SetStatus("Successfully exported " + packName + " to InApp", kStatusSuccess);
    else if (!bundled)
        SetStatus("Error " + packName + " the preset bundle could not be written", kStatusFailure);
    else
        SetStatus("Error " + packName + "Check _CONVERSION_INVALID.txt", kStatusFailure);
}

// Takes one preset through reading, saving again if needed, converting, copying and collecting its
// samples. kNext also covers a preset that was left out: it is then noted in failures and in the
// pending findings. Each path to kNext adds exactly one step.
SoundDesignerModeController::InAppStep
SoundDesignerModeController::ExportPresetToInApp(const ListedPreset& listedPreset, std::size_t i,
                                                 InAppExport& work)
{
    PendingResults& pending = *work.pending;
    std::vector<std::string>& failures = work.failures;
    const double step = work.step;
    const fs::path& run = work.run;
    const PresetDataId& id = listedPreset.mId;
    if (IsCancelRequested())
        return InAppStep::kCancelled;
    const std::string& path = listedPreset.mPath;
    PresetData preset;
    if (path.empty() || !IPresetManager::ReadPresetFile(path, preset, true, true))
    {
        const std::string relative = PresetDataId::GetFilePath(id, "");
        failures.push_back(relative);
        // The finding carries the listed identity, so that its paths
        // name the file that was not read.
        PresetData listed;
        listed.mId = id;
        std::lock_guard<std::mutex> lock(mMutex);
        pending.errors.AddResult(SoundDesign::CheckCode::kUnreadable, relative, listed,
                                 static_cast<int32_t>(i));
        AddProgress(step);
        return InAppStep::kNext;
    }
    // A file of a newer preset format is saved again in ours, as the file
    // stores it: a pack delivered inside the product must open in it. The
    // copy read for the export is migrated, its factory samples named by
    // this machine's paths to them, which no other machine has. A preset
    // that cannot be saved again is left out of the export.
    std::optional<int32_t> version;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The check can add findings of its own, hence the lock. Without a version the file is not
        // saved again and the export goes on with it.
        version = SoundDesign::CheckPresetFileHeader(pending.errors, path, static_cast<int32_t>(i));
    }
    PresetData stored;
    // Only versions 8 and 9 are rewritten. A failed read skips the write, so the source is never
    // replaced by a partly read preset. The source file itself is rewritten, which is why this
    // comes before the copy below: the copy then has the new form.
    if (version && (*version == 8 || *version == 9) &&
        !(IPresetManager::ReadPresetFile(path, stored, true, false) &&
          IPresetManager::WritePresetFile(path, stored)))
    {
        const std::string failure = PresetDataId::GetFilePath(id, "") + " - write failed";
        failures.push_back(failure);
        std::lock_guard<std::mutex> lock(mMutex);
        pending.errors.AddResult(SoundDesign::CheckCode::kUnreadable, failure, preset,
                                 static_cast<int32_t>(i));
        AddProgress(step);
        return InAppStep::kNext;
    }
    // A single preset of the preset player travels as the instrument
    // preset it holds; the source file keeps the preset player's form.
    bool converted = false;
    if (preset.mId.mInstrumentId == InstrumentIds::kPresetPlayer2 && preset.mId.mMode == 0)
        converted = preset.ConvertBrimselSlotToPluginSingle(1);

    // Taken from the preset after the conversion, not from the listed identity, so a converted
    // preset goes to the folder of the instrument it now names.
    const fs::path presetFolder = run / "presets" / SlugOf(preset.mId.mInstrumentId);
    const fs::path copy = presetFolder / preset.mId.mName;
    if (!MakeFolders(presetFolder))
    {
        mProgress.store(1.0);
        SetStatus("Error ! Can't create the folder " + presetFolder.string(), kStatusFailure);
        return InAppStep::kStopped;
    }
    if (!Exists(copy))
    {
        // A converted preset has no file in its new form, so it is written; any other is copied
        // byte for byte. The writer gets its own copy, so nothing it changes there reaches the
        // preset kept for the bundle.
        PresetData written = preset;
        const bool copied =
            converted ? IPresetManager::WritePresetFile(copy.string(), written) : CopyFile(path, copy);
        if (!copied)
        {
            mProgress.store(1.0);
            SetStatus("Error ! Can't copy " + path, kStatusFailure);
            return InAppStep::kStopped;
        }
    }

    // The lambda owns its copy of the preset, so the message thread never shares the worker's
    // object, and changes AddFilesToExport makes to it are dropped.
    const auto samples = OnMessageThread<std::vector<FileToExport>>(
        [this, preset]() mutable
        {
            std::vector<FileToExport> files;
            mPresetManager.AddFilesToExport(preset, files, true);
            return files;
        });
    // No answer from the message thread is treated as a cancel.
    if (!samples)
        return InAppStep::kCancelled;
    if (!CopyInAppSamples(*samples, preset.mId.mInstrumentId, run))
        return InAppStep::kStopped;
    // Added only after the samples are copied, and always in pairs, because BundleInAppPresets
    // matches the two lists by position.
    work.samplesOf.push_back(*samples);
    work.exportedPresets.push_back(std::move(preset));
    AddProgress(step);
    return InAppStep::kNext;
}

// Copies the samples of one preset into a folder per owning instrument. The first missing or
// uncopied file sets the status and returns false, which ends the whole export.
bool SoundDesignerModeController::CopyInAppSamples(const std::vector<FileToExport>& samples,
                                                   uint32_t instrumentId, const fs::path& run)
{
    for (const FileToExport& sample : samples)
    {
        // The owner is read from the last part of the root folder without its extension:
        // "/x/Name.ext" is looked up as "Name". A result of 0 falls back to the preset's own
        // instrument.
        uint32_t owner = GetInstrumentIdFromName(fs::path(sample.mRootFolder).stem().string());
        if (owner == 0)
            owner = instrumentId;
        const fs::path sampleFolder = run / "samples" / SlugOf(owner);
        if (!Exists(sample.mSourcePath))
        {
            mProgress.store(1.0);
            SetStatus("Error ! The sample " + sample.mSourcePath + " doesn't exist", kStatusFailure);
            return false;
        }
        const std::string fileName = fs::path(sample.mSourcePath).filename().string();
        // These two are not copied, though they must exist like the others. They stay in the list
        // kept for the bundle writer.
        if (fileName == "Sine.wav" || fileName == "Square.wav")
            continue;
        // The folder is made only when there is a file to copy, so an instrument with nothing but
        // skipped samples gets none.
        if (!MakeFolders(sampleFolder) || !CopyFile(sample.mSourcePath, sampleFolder / fileName))
        {
            mProgress.store(1.0);
            SetStatus("Error ! Can't copy " + sample.mSourcePath, kStatusFailure);
            return false;
        }
    }
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
