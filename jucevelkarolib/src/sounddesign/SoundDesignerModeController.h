#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"
#include "jucevelkarolib/src/spelling/SpellChecker.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
struct FileToExport;

// How the parameter filter compares a preset's stored value with the
// value asked for (exactly, as 32-bit floats).
enum class FilterOperator : int32_t
{
    Equal = 0,
    LessOrEqual = 1,
    GreaterOrEqual = 2,
    Less = 3,
    Greater = 4,
    NotEqual = 5,
};

// What the views of the sound-design tool hear from its controller. The
// controller never owns nor removes an observer: views live in the same
// window and register once, in their construction.
class ObserverSoundDesigner
{
public:
    // A new pack has been chosen.
    virtual void OnPackChanged() = 0;
    // The status or the task state has changed; currentTab is the index of
    // the page shown (0 Validation, 1 Featured, 2 Utilities, 3 Export).
    virtual void OnStateChanged(int32_t& currentTab) = 0;

protected:
    ~ObserverSoundDesigner() = default;
};

// The model of the sound-design tool and the runner of its one background
// task. The GUI message thread owns everything here; the worker thread of a
// task writes only the status (under its mutex), the progress, the task
// state and the task's own pending results, which the message thread takes
// in when it acknowledges the finished task (AcknowledgeTask). Whatever a
// task needs of the preset browser, the preferences or the instance it asks
// through OnMessageThread, which waits in slices of 50 ms so that a cancel or
// the closing of the window never waits for a query.
class SoundDesignerModeController
{
public:
    // Task states.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kCancelRequested = 1;
    static constexpr int32_t kRunning = 2;
    static constexpr int32_t kFinished = 3;
    // Status kinds.
    static constexpr int32_t kStatusFailure = 0;
    static constexpr int32_t kStatusSuccess = 1;
    static constexpr int32_t kStatusNotice = 2;
    // Tab indices.
    static constexpr int32_t kTabValidation = 0;
    static constexpr int32_t kTabFeatured = 1;
    static constexpr int32_t kTabUtilities = 2;
    static constexpr int32_t kTabExport = 3;

    static constexpr uint32_t kOwnInstrumentKey = 53;
    static constexpr const char* kResultListName = "Result List";
    static constexpr const char* kExportFolderPreference = "SoundDesign_export_folder_path";
    static constexpr const char* kNoBrowserMessage = "The preset Browser Controller hasn't been created yet";
    static constexpr const char* kTaskRunningMessage = "A task is running. Wait or cancel it";

    // The spell checker is made from the resource folders' dictionaries;
    // none when they are missing.
    explicit SoundDesignerModeController(IPresetManager& presetManager);
    // With a spell checker given by the caller (tests, other dictionaries).
    SoundDesignerModeController(IPresetManager& presetManager, std::unique_ptr<SpellChecker> spellChecker);
    // Cancels the task and waits for its thread.
    ~SoundDesignerModeController();
    SoundDesignerModeController(const SoundDesignerModeController&) = delete;
    SoundDesignerModeController& operator=(const SoundDesignerModeController&) = delete;

    // --- observers (message thread) ----------------------------------------
    void AddObserver(ObserverSoundDesigner* observer) { mObservers.push_back(observer); }
    void NotifyPackChanged();
    void NotifyStateChanged();

    // --- tasks ---------------------------------------------------------------
    using Task = std::function<void()>;
    // Starts task on the worker thread when idle; while one runs the request
    // is refused with kTaskRunningMessage; between its end and its
    // acknowledgement, or after a cancel request, it is dropped in silence.
    // An exception that leaves the task becomes a failure status.
    void RunTask(Task task);
    // The message thread's end of a finished task (the bottom bar's timer):
    // takes in its results, notifies every observer and returns to idle.
    // false, doing nothing, unless the task has finished.
    bool AcknowledgeTask();
    // Asks the running task to stop at its next check.
    void RequestCancel();
    // Stops the task and waits for its thread (closing the window).
    void StopTask();
    int32_t GetTaskState() const { return mTaskState.load(); }
    bool IsCancelRequested() const { return mTaskState.load() == kCancelRequested; }
    bool IsTaskActive() const { return mTaskState.load() != kIdle; }
    double GetProgress() const { return mProgress.load(); }
    void SetProgress(double progress) { mProgress.store(progress); }
    void AddProgress(double step);
    // The addresses the bottom bar's look and feel draws from.
    const std::atomic<double>& GetProgressValue() const { return mProgress; }
    const std::atomic<int32_t>& GetTaskStateValue() const { return mTaskState; }

    // Runs fn on the message thread: directly when called there or with
    // the message-manager lock held, otherwise posted and awaited. Empty
    // when a cancel was requested or the window closed before it ran; a
    // failure of fn posted to the message thread is thrown again here as a
    // std::runtime_error with its message.
    template <typename R> std::optional<R> OnMessageThread(std::function<R()> fn);

    // --- asking first (message thread) -------------------------------------------
    // How the tool asks before a step that moves or rewrites preset files:
    // it shows the title and the message with Ok and Cancel (Escape
    // cancels) and runs onOk only when the user answers Ok.
    using Question =
        std::function<void(const std::string& title, const std::string& message, std::function<void()> onOk)>;
    void SetQuestion(Question question) { mQuestion = std::move(question); }
    // Asks; without a way to ask, nothing is done and the status says so.
    void AskFirst(const std::string& title, const std::string& message, std::function<void()> onOk);
    static constexpr const char* kNoQuestionMessage =
        "Nothing to confirm the change with: no file was touched";

    // --- status (any thread) --------------------------------------------------
    void SetStatus(const std::string& message, int32_t kind);
    std::string GetStatusMessage() const;
    int32_t GetStatusKind() const;

    // --- the pack --------------------------------------------------------------
    // Message thread: the toolbar's choice; "Result List" is the browser's
    // current results.
    void SetPack(const std::string& name);
    std::string GetCurrentPack() const;
    bool IsResultList() const;
    // One preset the tool lists: its identity (its file's place applied)
    // and the file it stands for. Everything the tool does to a listed
    // preset it does to that file: two files may hold one identity.
    struct ListedPreset
    {
        PresetDataId mId;
        std::string mPath;
    };
    // The presets of the pack or of the result list, with their files.
    // std::runtime_error (kNoBrowserMessage) without a browser controller;
    // "Please select a pack" and an empty list without a pack. Any thread.
    std::vector<ListedPreset> GetListedPresets();
    // Their identities.
    std::vector<PresetDataId> GetPresetsOfPack();
    // Task: the presets of the pack, taken in as mPresets when acknowledged.
    void LoadPackPresets();
    std::vector<PresetDataId>& GetPresets() { return mPresets; }
    // The file of a preset as the browser knows it; empty when not found or
    // hidden. Any thread.
    std::string GetPresetFilePath(const PresetDataId& id);

    // The export folder (the preference, else the desktop). Any thread;
    // empty when a cancel stopped the question.
    std::string GetExportFolder();

    // --- validation (task) ----------------------------------------------------
    // Checks every preset of the pack or of the result list into the
    // task's own findings, which become errorResults and warningResults
    // when the task is acknowledged; ends with the verdict in the status.
    void ValidatePack();

    // --- exports (tasks) ------------------------------------------------------
    void ExportPackToYamlFormat();
    // The presets it cannot read become its findings (code 32), in place of
    // those of the last validation.
    void ExportPackToInAppFormat();
    // Messages of the comment spelling findings (code 33) in warningResults,
    // in order.
    std::vector<std::string> GetSpellFindingMessages() const;

    // --- batch edits of the pack's presets ---------------------------------------
    // Each walks the list of GetListedPresets, reads each file, changes the
    // record and writes it back in place of that file (one replacement
    // on the message thread: a failed save loses nothing). Tasks, except
    // ResetMacros and CheckSameInstrument, which run on the message thread.
    // Without a preset browser controller they stop with kNoBrowserMessage
    // (an exception the task runner turns into a failure status).
    //
    // Keeps the presets whose stored value compares true, writes them to
    // "<parameter>.csv" in the export folder and makes them the browser's
    // result list.
    void FilterPresetsByParameter(const std::string& parameter, FilterOperator op, float value);
    // Writes value (a number from 0 to 1, or a text for a text parameter)
    // into the parameter; op "New" adds a missing numeric parameter, "="
    // does not.
    void SetParameterOfPresets(const std::string& parameter, const std::string& value, const std::string& op);
    // Puts affix in front of (prefix) or after the names, or (add false)
    // removes its first occurrence wherever it is.
    void AffixPresetNames(const std::string& affix, bool prefix, bool add);
    // "AAA BBB" becomes "Aaa Bbb".
    void FormatPresetNames();
    // The instrument of the table row named instrumentName; refused, nothing
    // written, for a name no row has.
    void SetInstrumentIdOfPresets(const std::string& instrumentName);
    // Every preset not of the preset player becomes a multi of it, the
    // preset in part slot 1.
    void ConvertPresetsToMulti();
    // The "FXBus" parameters of the preset named baseName copied into every
    // other preset of the pack (preset-player presets only).
    void DuplicateEffectsFromBasePreset(const std::string& baseName);
    // Message thread: removes all macros (oneMacro false) or macro
    // macroIndex + 1 and rebuilds them through the instance, whose own
    // sound is given back afterwards.
    void ResetMacros(uint64_t macroIndex, bool oneMacro);
    // Message thread: whether every preset of the pack has one instrument
    // (mSingleInstrument; mSingleInstrumentIsBrimsel when that is the
    // preset player, cleared otherwise), said in the status.
    void CheckSameInstrument();
    // The name rewrite of FormatPresetNames: each upper-case run keeps its
    // first letter.
    static std::string FormatPresetName(const std::string& name);

    // --- the rest of the model --------------------------------------------------
    IPresetManager& GetPresetManager() const { return mPresetManager; }
    SpellChecker* GetSpellChecker() const { return mSpellChecker.get(); }
    int32_t mCurrentTab = 0;
    bool mSingleInstrument = false;
    bool mSingleInstrumentIsBrimsel = false;
    // The step the validate button runs: ValidatePack.
    Task mValidationTask;
    // The findings of the last validation run or in-app export, taken in
    // when its task is acknowledged: written on the message thread only
    // while no task runs, so views and tasks read them without a lock.
    SoundDesign::PresetCheckResultContainer errorResults;
    SoundDesign::PresetCheckResultContainer warningResults;

private:
    IPresetManager& mPresetManager;
    uint32_t mInstrumentKey = kOwnInstrumentKey;
    Question mQuestion;
    std::vector<ObserverSoundDesigner*> mObservers;
    std::vector<PresetDataId> mPresets;

    mutable std::mutex mStateMutex; // status, pack, pending results
    std::string mStatusMessage;
    int32_t mStatusKind = 0;
    std::string mCurrentPack;
    bool mIsResultList = false;
    std::optional<std::vector<PresetDataId>> mPendingPresets;

    // The findings a task makes, until it is acknowledged; none for a task
    // that makes no findings, which leaves the last ones shown.
    struct PendingResults
    {
        SoundDesign::PresetCheckResultContainer errors;
        SoundDesign::PresetCheckResultContainer warnings;
    };
    std::mutex mMutex; // pending findings: held around the checks of one preset
    std::optional<PendingResults> mPendingResults;
    // Empties the pending findings (the task's start); they stay where
    // they are until the acknowledgement.
    PendingResults& StartPendingResults();

    // The batch edits' steps: the record of a listed preset's file (false
    // when it is unknown or unreadable), and its rewrite where it lies
    // (InPlacePath) on the message thread (none when a cancel or the
    // closing stopped the wait).
    bool ReadListedPreset(const ListedPreset& listed, PresetData& record);
    std::optional<int32_t> RewriteOnMessageThread(const std::string& path, const PresetData& record);
    // Says what a rewrite that did not save means; true when it saved.
    bool ReportRewrite(int32_t outcome, const std::string& name);
    // Every preset of the pack read, its name changed by rename and written
    // back, with progress; an unreadable one is reported and skipped. None
    // when a cancel (or the closing) stopped it, else the number of presets
    // left as they were (unreadable, refused or not saved).
    std::optional<std::size_t> RenamePackPresets(const std::function<void(std::string&)>& rename);
    // The last status of a batch: done as a success when every preset was
    // written, else a failure saying how many were left as they were (the
    // status of each went by while the batch ran).
    void SetBatchStatus(const std::string& done, std::size_t notChanged);
    // After a batch: one refresh of the browser and the pack's list again.
    void FinishBatch();

    // The steps of the in-app export: one listed preset read, checked and
    // copied with its samples (kNext also when it was left out as a
    // finding; kStopped after a failure status), and a preset's sample files
    // copied (false after a failure status).
    struct InAppExport;
    enum class InAppStep
    {
        kNext,
        kCancelled,
        kStopped
    };
    InAppStep ExportPresetToInApp(const ListedPreset& listed, std::size_t index, InAppExport& work);
    bool CopyInAppSamples(const std::vector<FileToExport>& samples, uint32_t instrumentId,
                          const std::filesystem::path& run);

    std::thread mWorker;
    std::atomic<int32_t> mTaskState{0};
    std::atomic<double> mProgress{0.0};
    std::string mExportFolder;
    std::unique_ptr<SpellChecker> mSpellChecker;
    // The designer and pack names the validation accepts, with the product's
    // factory banks. Each run adds its pack to the version and library pack
    // lists, which keep it for the later runs. Only the task's thread uses it.
    SoundDesign::PresetNameLists mNameLists;
    // False once the controller is going: a posted call that runs later
    // does nothing.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
};

template <typename R> std::optional<R> SoundDesignerModeController::OnMessageThread(std::function<R()> fn)
{
    // A thread holding the message-manager lock stands for the message
    // thread, which the lock keeps waiting: posting would wait for ever.
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        return fn();
    struct Call
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<R> result;
        // A failure crosses as its message: the exception object itself
        // stays on the thread that threw it.
        std::optional<std::string> error;
    };
    auto call = std::make_shared<Call>();
    std::shared_ptr<std::atomic<bool>> alive = mAlive;
    const bool posted = juce::MessageManager::callAsync(
        [call, alive, fn = std::move(fn)]
        {
            std::optional<R> result;
            std::optional<std::string> error;
            if (alive->load())
            {
                try
                {
                    result = fn();
                }
                catch (const std::exception& failure)
                {
                    error = failure.what();
                }
                catch (...)
                {
                    error = "unknown error";
                }
            }
            std::lock_guard<std::mutex> lock(call->mutex);
            call->result = std::move(result);
            call->error = error;
            call->finished = true;
            call->done.notify_all();
        });
    if (!posted)
        return std::nullopt;
    std::unique_lock<std::mutex> lock(call->mutex);
    while (!call->finished)
    {
        call->done.wait_for(lock, std::chrono::milliseconds(50));
        if (!call->finished && (IsCancelRequested() || !mAlive->load()))
            return std::nullopt;
    }
    if (call->error)
        throw std::runtime_error(*call->error);
    return std::move(call->result);
}

} // namespace Velkaro::JuceVelkaroLib
