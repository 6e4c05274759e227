#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/ITutorialRunner.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/tutorials/Tutorial.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class ITutorialFollower;
class TutoFocusComponent;
class TutoListComponent;
class TutoTextDisplay;
class ZoomableComponent;

namespace DeclarativeUI
{
struct SShared;
class SmartComponent;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

// "tuto_action": the engine of the guided tutorials of one GUI. It reads the
// tutorial files of its folder (one tutorial per file), finds the tutorial
// widgets once the GUI is built (focus frame, list, text display, title,
// text viewport), starts, shows and stops tutorials, reacts to what ends a
// step (mouse events of listened components, a parameter change, a signal,
// the Next button), offers the first-start invitation and keeps the
// host-dependent routing-help tutorial at hand.
//
// Its first bound parameter is the element's own (the host program, for the
// routing help); then every parameter a tutorial names, bound once at
// creation. The widgets, the animators, the preset manager and the build
// context are the GUI's and the plug-in's: the action only points at them.
//
// GUI message thread only. Whatever a notification, a slot, a popup button
// or the step timer runs is logged when it fails and never reaches the
// toolkit; a failed start leaves no tutorial half running.
class TutorialAction : public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::Slots,
                       public DeclarativeUI::Signals,
                       public DeclarativeUI::ITutorialRunner,
                       public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;
    // (name, path) of one tutorial file.
    using TutorialFile = std::pair<std::string, std::string>;
    using TutorialGroup = std::pair<std::string, std::vector<std::string>>;

    static constexpr const char* kSource = "jucevelkarolib/src/tutorials/TutorialAction";
    static constexpr const char* kElementName = "tuto_action";
    static constexpr const char* kDefaultFolder = "gui_xml/tutorials";
    // The per-user root below the program-data folder: edited tutorials,
    // their backups and step presets go there, never into the bundle.
    static constexpr const char* kUserRootFolder = "Velkaro/Tavorin/";
    static constexpr const char* kLaunchPreference = "StartTutoOnLaunch";
    static constexpr const char* kDefaultCategory = "Main Panel";
    // Widgets looked up by fixed names whatever the action's name.
    static constexpr const char* kListName = "Tuto_List";
    static constexpr const char* kTextViewportName = "Tuto Text Viewport";
    // The tutorial list's text box and its children.
    static constexpr const char* kTextBoxName = "tuto_TextBox";
    static constexpr const char* kNextButtonName = "tuto_TextBox_Next";
    static constexpr const char* kPreviousButtonName = "tuto_TextBox_Prev";
    static constexpr const char* kStepCounterName = "tuto_TextBox_Steps";
    static constexpr const char* kCloseButtonName = "tuto_TextBox_Close";
    static constexpr const char* kGoToNextSlot = "__Internal_GoToNext";
    static constexpr const char* kPreActionPrefix = "__Internal_PreAction";
    // A signal step with no waiting time moves on this much after the signal.
    static constexpr int kSignalStepDelayMs = 5;

    struct Settings
    {
        std::string mFolder;
        std::string mListTitle;
        std::vector<Tutorial> mTutorials;
        bool mAllStepsAreNext = true;
        bool mHasCategory = false;
    };

    TutorialAction(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::uint32_t>& paramIds, IPresetManager* presetManager,
                   DeclarativeUI::SShared& shared, Settings settings);
    ~TutorialAction() override;

    // The factory of "tuto_action". Reading errors of the element's own
    // attributes and of any tutorial file throw: no action is made.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(const Node* node,
                                                                          const std::string& name,
                                                                          IPresetManager* presetManager,
                                                                          DeclarativeUI::SShared& shared);

    // ---- Tutorial files.

    // Every file below the folder, sub-folders included, whose path ends with
    // ".xml", named by its file name without the extension; nothing for an
    // empty text or a path that is no folder.
    static std::vector<TutorialFile> ListTutorialFiles(const std::string& folder);
    // Where the user's edited tutorials of a folder below the resources
    // folder live: the same place under the per-user root. Empty for a
    // folder elsewhere, or while the per-user root is unknown.
    static std::string GetUserTutorialFolder(const std::string& folder);
    // The user's copies first, then the folder's own files whose names the
    // user has no copy of: an edited tutorial replaces the shipped one. A
    // copy that does not parse or has no "rootnode" is logged and left out,
    // so the shipped file of its name is read.
    static std::vector<TutorialFile> ListTutorialFilesWithUserCopies(const std::string& folder);
    // Reads the files in (name, path) order and appends one tutorial per
    // file. A file that cannot be opened or has no "rootnode" is skipped. A
    // file that fails to parse (a plain error without text) or holds a bad
    // step is logged and ends the whole reading: the tutorials read before
    // it stay.
    static void GetTutosAndParams(std::vector<TutorialFile> files, std::vector<Tutorial>& tutorials,
                                  bool& allStepsAreNext, bool& hasCategory,
                                  std::vector<std::uint32_t>& paramIds, DeclarativeUI::SShared& shared);
    // Reads a "set" or "set_on_close" element into a step. Errors throw.
    static void ReadParameterSet(const Node& node, std::vector<std::uint32_t>& paramIds,
                                 DeclarativeUI::SShared& shared, TutorialStep& step);
    // 01_Intro shows as Intro: a leading numbered piece is dropped.
    static std::string GetDisplayName(const std::string& name);

    // ---- The tutorial set.

    // Reads the folder again; the parameters bound at creation stay. A
    // tutorial that names a parameter bound since is kept, its settings of
    // that parameter are skipped. A reading error throws: the tutorials read
    // before it stay and the list is not rebuilt.
    void ReloadTutorials(DeclarativeUI::SShared& shared);
    std::vector<TutorialGroup> GetTutorialGroups() const;
    std::vector<std::string> GetTutorialNames() const override;
    std::vector<TutorialFile> GetTutorialPathsAndNames() const;
    int FindTutorialByName(const std::string& name) const;
    int FindTutorialByPath(const std::string& path) const;
    // The first tutorial for an index out of range; null for an empty set.
    const Tutorial* GetTutorial(int index) const;
    std::size_t GetTutorialStepCount(std::size_t index) const override;
    const std::string& GetTutorialFolder() const noexcept { return mTutorialFolder; }
    // The build context the tutorials were read with, for ReloadTutorials.
    DeclarativeUI::SShared& GetShared() const noexcept { return mShared; }
    const std::string& GetHelpTutorialName() const noexcept { return mHelpTutorialName; }
    const std::string& GetListTitle() const noexcept { return mListTitle; }
    bool HasCategory() const noexcept { return mHasCategory; }
    bool AllStepsAreNext() const noexcept { return mAllStepsAreNext; }

    // ---- Running.

    // A tutorial chosen by the user: with the modified-preset warning.
    void StartTutorialByName(const std::string& name);
    // Starts at once unless the current preset has unsaved changes; then
    // only once the user has confirmed.
    void ShouldOverrideCurrentPresetAndLoadTuto(int index);
    // Closes what runs, then starts the tutorial and shows step 0. An index
    // out of range starts nothing. When the start fails the tutorial is
    // closed again before the error goes on.
    void StartTutorial(std::size_t index) override;
    // forward 1: the next step, anything else: the previous one; past either
    // end the tutorial closes.
    void ShowCurrentStep(int forward) override;
    // Harmless when nothing runs: the close actions of the tutorial started
    // last run at every stop, undo recording is switched on and the stop
    // signals go out all the same. What failed on the way is thrown once the
    // tutorial is closed.
    void StopTutorial() override;
    int GetRunningTutorialIndex() const noexcept { return mRunningTutorialIndex; }
    bool IsRunning() const noexcept { return mRunningTutorialIndex != -1; }
    const TutorialStep* GetCurrentStep() const noexcept;
    std::uint64_t GetStepIndex() const noexcept { return mStepIndex; }
    const std::set<DeclarativeUI::SmartComponent*>& GetListenedComponents() const noexcept
    {
        return mListenedComponents;
    }

    // ---- Step actions and conditions.

    void RunStepActions(const TutorialStep& step);
    void DisconnectStepSignal();
    void OnStepConditionMet();
    // The list's Next (1) and Previous (0) buttons.
    void RequestStepChange(int direction);
    // The one-shot step timer: it fires once the interval has passed on the
    // animation clock, however early the toolkit calls.
    void timerCallback() override;
    bool IsStepTimerRunning() const { return isTimerRunning(); }
    std::int64_t GetStepTimerDeadline() const noexcept { return mTimerDeadlineMs; }

    // Runs the body of a toolkit callback (a click of a tutorial widget, a
    // slot, the timer): a failure is logged, goes no further, and closes the
    // tutorial, so that no step stays half shown.
    void Guarded(const char* operation, const std::function<void()>& body) noexcept;

    // ---- Notifications.
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MousePressed(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    // Finds the widgets and shows the first-start invitation.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void OnParameterChanged(std::uint32_t paramId) override;

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    void FindWidgets();
    void ShowFirstStartInvitation();
    void UpdateHelpTutorialName();
    void StartStepTimer(int milliseconds);
    void SetFollowersRunning(bool running);
    void ReleaseListenedComponents();
    void Listen(DeclarativeUI::SmartComponent* component);
    void SetTextOf(const char* componentName, const std::string& text);
    void SetVisibleOf(const char* componentName, bool visible);
    void LoadPreset(const std::string& preset);
    void ApplyParamSetting(const TutorialParamSetting& setting);
    void CallSlot(const TutorialSlotCall& call);
    bool IsWritable(std::uint32_t paramId) const;
    int FindHelpTutorial() const;
    // The present sound, when the history can take a step that sets it.
    std::optional<PresetData> SoundForTheHistory() const;
    // What the running tutorial changed in its sound, itself and through
    // the musician, as one step of the history (none when nothing changed).
    void RecordWhatTheTutorialChanged();

    std::vector<Tutorial> mTutorials;
    std::string mListTitle;
    std::string mTutorialFolder;
    std::string mHelpTutorialName;
    bool mAllStepsAreNext = true;
    bool mHasCategory = false;
    std::optional<std::size_t> mLastStartedTutorial;
    std::int32_t mRunningTutorialIndex = -1;
    std::vector<TutorialStep> mRunningSteps;
    // Index into mRunningSteps of the step shown; none before the first
    // step and after every stop.
    std::optional<std::size_t> mCurrentStep;
    // Unsigned on purpose: going back from step 0 lands past every step
    // count, which closes the tutorial.
    std::uint64_t mStepIndex = 0;
    std::int32_t mStepDirection = 1;
    std::set<DeclarativeUI::SmartComponent*> mListenedComponents;
    TutoFocusComponent* mFocusComponent = nullptr;
    DeclarativeUI::SmartComponent* mMainPanel = nullptr;
    TutoListComponent* mTutoList = nullptr;
    TutoTextDisplay* mTextDisplay = nullptr;
    DeclarativeUI::SmartComponent* mTitleComponent = nullptr;
    ZoomableComponent* mTextViewport = nullptr;
    std::vector<ITutorialFollower*> mStepAnimators;
    IPresetManager* mPresetManager = nullptr;
    // The sound the running tutorial set out from, its preset loaded; none
    // while no tutorial runs, or without a history to record into.
    std::optional<PresetData> mSoundAtStart;
    DeclarativeUI::SShared& mShared;
    bool mDragInProgress = false;
    std::int64_t mParamChangedDuringDrag = -1;
    std::int64_t mTimerDeadlineMs = 0;
    // The signal of each FunctionType a slot call goes through, made on the
    // first call of that type.
    std::vector<std::shared_ptr<void>> mPreActionSignals;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mTutoLaunched;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mTutoLaunchedVoid;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mTutoHelpLaunched;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mTutoClosedVoid;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mLoadPreset;
};

void RegisterTutorialActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
