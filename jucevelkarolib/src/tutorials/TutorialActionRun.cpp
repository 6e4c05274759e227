// A running tutorial: starting it (with the modified-preset warning),
// showing its steps, what each step does and what ends it, the step timer,
// and closing it.

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/actions/layout/ITutorialFollower.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/tutorials/TutoFocusComponent.h"
#include "jucevelkarolib/src/tutorials/TutoListComponent.h"
#include "jucevelkarolib/src/tutorials/TutoTextDisplay.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::FunctionType;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SShared;

namespace
{

// Keeps one current step at a time: StartTutorial copies the steps into mRunningSteps, and
// ShowCurrentStep moves mCurrentStep and runs the step's actions. The mouse handlers report to
// OnStepConditionMet, which, like RequestStepChange, leads back to ShowCurrentStep at once or
// through the timer. Stepping past either end of the list leads to StopTutorial, which must find
// mCurrentStep and mRunningTutorialIndex still set, as it needs them to disconnect the step's
// signal and to name the history step. Undo is off from the start's preset load until the stop,
// while mSoundAtStart holds the sound to compare with.
constexpr const char* kWarningPopupName = "MessagePopup";
constexpr const char* kPresetLibraryButtonName = "Toolbar_Preset_Lib";
constexpr const char* kWarningMessage =
    "Launching tutorial will override your current preset. Make sure you have "
    "saved your modifications before continuing.";

// The names under which the pre-action signals are registered, by
// FunctionType code.
constexpr const char* kPreActionTypeNames[DeclarativeUI::kFunctionTypeCount] = {
    "void",           "int",    "int_int",       "int_float", "string", "string_string", "string_int",
    "string_int_int", "double", "double_double", "double_int"};

// Splits at every separator; empty pieces are kept.
std::vector<std::string> TutorialSplit(const std::string& text, char separator)
{
    // The loop ends on the piece after the last separator, so there is one piece more than there
    // are separators: "a||b" gives "a", "" and "b", and an empty text gives one empty piece, not
    // an empty list.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

// The argument of a slot call: a missing piece is an error the file must
// mend, never a read past the pieces.
const std::string& TutorialPiece(const std::vector<std::string>& pieces, std::size_t number,
                                 const std::string& slot)
{
    // The number counts from 1: for the text "5", asking for piece 2 finds 2 > 1 and throws. An
    // empty value still has one piece, so it passes here for number 1 and fails later, in the
    // conversion, if the slot wants a number.
    if (number > pieces.size())
        throw std::invalid_argument("Tutorial slot call " + slot + " needs " + std::to_string(number) +
                                    " values separated by |");
    return pieces[number - 1];
}

} // namespace

// Runs the body under GuardGuiCallback and closes the tutorial when that reports a failure. The
// closing is guarded as well because StopTutorial rethrows what failed on its way, and an
// exception leaving a noexcept function ends the program.
void TutorialAction::Guarded(const char* operation, const std::function<void()>& body) noexcept
{
    const std::string& name = GetListenerName();
    if (DeclarativeUI::GuardGuiCallback(operation, name, body))
        return;
    // A step that failed half way must not stay on screen as if it worked.
    if (IsRunning())
        DeclarativeUI::GuardGuiCallback(operation, name, [this] { StopTutorial(); });
}

// The pointer leads into mRunningSteps and is good only until that list changes. StopTutorial
// clears the list, and ShowCurrentStep can end in StopTutorial, so the step has to be fetched
// again after either call.
const TutorialStep* TutorialAction::GetCurrentStep() const noexcept
{
    return mCurrentStep ? &mRunningSteps[*mCurrentStep] : nullptr;
}

// ---- Starting ----------------------------------------------------------------

void TutorialAction::StartTutorialByName(const std::string& name)
{
    // A negative index counts as no match, so an unknown name starts nothing and raises no error.
    const int index = FindTutorialByName(name);
    if (index >= 0)
        ShouldOverrideCurrentPresetAndLoadTuto(index);
}

// Starts the tutorial directly when the preset has no unsaved changes; otherwise it only prepares
// and shows the popup and returns, and the start happens later in the Ok callback. Callers must
// not assume that a tutorial is running afterwards.
void TutorialAction::ShouldOverrideCurrentPresetAndLoadTuto(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mTutorials.size())
        return;
    // A start also clears the undo history: unsaved changes are asked about
    // whether or not the tutorial loads a preset.
    const bool modified = mPresetManager != nullptr && mPresetManager->IsModified();
    if (!modified)
    {
        StartTutorial(static_cast<std::size_t>(index));
        return;
    }
    auto* popup = dynamic_cast<MessagePopup*>(UIBuilderUtils::FindComponent(mShared, kWarningPopupName));
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kWarningPopupName + " not found");
    popup->Reset();
    popup->SetTitle("Warning");
    popup->mIgnoreOutsideClick = true;
    popup->SetMessage(kWarningMessage);
    // The popup outlives neither the builder nor this action, but a click
    // may come after a rebuild of the tutorial set: look everything up again.
    const std::string path = mTutorials[static_cast<std::size_t>(index)].mPath;
    // The callback captures the shared state, the action's name and the path, but not this or the
    // index, so that it holds nothing a rebuild could invalidate.
    SShared* shared = &mShared;
    const std::string actionName = GetListenerName();
    popup->SetButton(
        0, "Ok",
        [shared, actionName, path]
        {
            auto* self = dynamic_cast<TutorialAction*>(UIBuilderUtils::FindAction(*shared, actionName));
            if (self == nullptr)
                return true;
            if (auto* library =
                    dynamic_cast<Button*>(UIBuilderUtils::FindComponent(*shared, kPresetLibraryButtonName)))
                library->SetToggleState(false);
            // The path identifies the tutorial across a rebuild, where its index may have moved,
            // say from 4 to 2. If the path is gone, the popup just closes and nothing starts.
            const int found = self->FindTutorialByPath(path);
            if (found >= 0)
                self->Guarded("StartTutorial",
                              [self, found] { self->StartTutorial(static_cast<std::size_t>(found)); });
            return true;
        },
        true, true);
    popup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    // The number must stay that of the Cancel button set above; with 0, Escape would count as
    // consent to replace the preset.
    popup->SetEscapeButton(1);
    popup->Show("");
}

// Closes the previous tutorial, then sets up the new one inside one try block, so that a failure
// at any point of the setup closes it again and still reaches the caller. An index past the list
// is ignored.
void TutorialAction::StartTutorial(std::size_t index)
{
    if (index >= mTutorials.size())
        return;
    // Outside the try block: if closing the previous tutorial fails, the exception goes straight
    // to the caller and the new one does not start.
    StopTutorial();
    try
    {
        mTutoLaunched(1);
        mTutoLaunchedVoid();
        SetFollowersRunning(true);
        // Set before the preset and the first step are tried, so that a start which fails there
        // still gets its close actions run by StopTutorial.
        mLastStartedTutorial = index;
        mRunningTutorialIndex = static_cast<std::int32_t>(index);
        const Tutorial& tutorial = mTutorials[index];
        // The running tutorial works on its own copy of the steps, so mCurrentStep stays a valid
        // index even if mTutorials changes meanwhile.
        mRunningSteps = tutorial.mSteps;
        if (FindHelpTutorial() == static_cast<int>(index))
            mTutoHelpLaunched();
        // Must come before undo is switched off below, or the load would be missing from the
        // history.
        LoadPreset(tutorial.mPreset);
        if (mMainPanel != nullptr && mFocusComponent != nullptr && mTutoList != nullptr &&
            mTitleComponent != nullptr)
        {
            mFocusComponent->setVisible(true);
            mFocusComponent->setWantsKeyboardFocus(true);
            mMainPanel->setVisible(true);
            mTitleComponent->SetText(GetDisplayName(tutorial.mName));
            mTitleComponent->repaint();
        }
        // The tour's preset load stays in the history, so that undo gives
        // back the sound from before the tour once it ends; what is done
        // while it runs is not recorded change by change, but becomes one
        // step when it stops.
        if (mPresetManager != nullptr)
            if (WrapperLib::IUndoSystem* undo = mPresetManager->GetUndoSystem())
                undo->SetEnabled(false);
        // Taken after the preset load, so that the load itself does not count as a change made
        // during the tutorial, and before the first step, whose settings do count.
        mSoundAtStart = SoundForTheHistory();
        ShowCurrentStep(1);
    }
    catch (...)
    {
        // No tutorial stays half started: close it, then report the failure.
        const std::exception_ptr failure = std::current_exception();
        // ShowCurrentStep may have closed the tutorial already, hence the test. The stop is
        // guarded so that a second error cannot replace the one saved above, which is the one
        // rethrown.
        if (IsRunning())
            DeclarativeUI::GuardGuiCallback("StartTutorial", GetListenerName(), [this] { StopTutorial(); });
        std::rethrow_exception(failure);
    }
}

// ---- Showing a step ------------------------------------------------------------

void TutorialAction::ShowCurrentStep(int forward)
{
    // Without these widgets no step can be shown, and the call returns before it touches the step
    // index or runs any action.
    if (mFocusComponent == nullptr || mMainPanel == nullptr || mTutoList == nullptr ||
        mTextViewport == nullptr)
        return;
    mTextViewport->SetViewPosition(0, 0);
    // Has to run while mCurrentStep still names the step being left, because the signal to
    // disconnect is read from it. Once the index has moved, the old signal would stay connected
    // and could advance a later step.
    DisconnectStepSignal();
    mFocusComponent->HideTopLevelComponents();
    ReleaseListenedComponents();
    if (mRunningSteps.empty())
    {
        StopTutorial();
        return;
    }
    mFocusComponent->SetFocusComponent(nullptr);

    // With no current step the first one is shown, whatever the direction. After that, 1 goes
    // forward and any other value goes back. Going back from step 0 wraps to a huge unsigned
    // number, which the size test below treats like running off the end, so both close the
    // tutorial.
    const std::uint64_t next = !mCurrentStep ? 0 : (forward == 1 ? mStepIndex + 1 : mStepIndex - 1);
    mStepIndex = next;
    if (next >= mRunningSteps.size())
    {
        StopTutorial();
        return;
    }
    mCurrentStep = static_cast<std::size_t>(next);
    // A copy: the step's actions may reach slots that change the action.
    const TutorialStep step = mRunningSteps[*mCurrentStep];
    const bool last = next + 1 == mRunningSteps.size();
    // With 3 steps, index 2 is the last because 2 + 1 == 3. Its button reads "Close", since the
    // next step forward gives index 3, which stops the tutorial.
    SetTextOf(kNextButtonName, last ? std::string("Close") : mTutoList->GetNextCaption());

    // Runs before the components are looked up, so that the focus and the listeners are resolved
    // against the interface as the actions leave it.
    RunStepActions(step);

    mFocusComponent->SetZones(step.mZones);

    if (!step.mFocus.empty())
    {
        // A missing focus component is an error that ends the tutorial through the caller's
        // failure handling, whereas unknown names in the listener and component lists further down
        // are skipped.
        SmartComponent* focused = UIBuilderUtils::FindComponent(mShared, step.mFocus);
        if (focused == nullptr)
            ThrowCException("Tutorials : Focused component " + step.mFocus + " does not exists.", {kSource});
        mFocusComponent->SetFocusComponent(focused);
        // Without explicit listeners, the focused component is the one whose mouse events can
        // complete the step. With a list, only the listed components are listened to.
        if (step.mListeners.empty())
            Listen(focused);
        if (step.mForceFocusVisible)
            focused->setVisible(true);
    }
    else if (!step.mListeners.empty() || !step.mComponents.empty())
    {
        std::vector<SmartComponent*> framed;
        // Listened components are framed along with the others. When one of the two lists is
        // empty, the joined text starts or ends with ';' and yields an empty piece; a piece for
        // which no component is found is left out.
        for (const std::string& piece : TutorialSplit(step.mListeners + ";" + step.mComponents, ';'))
            if (SmartComponent* component = UIBuilderUtils::FindComponent(mShared, piece))
                framed.push_back(component);
        mFocusComponent->SetFocusComponents(framed, step.mSplitZones);
    }

    // For the other conditions the button stays hidden until OnStepConditionMet shows it, so the
    // user cannot skip what the step asks for.
    SetVisibleOf(kNextButtonName, step.mCondition == TutorialCondition::kNext);
    // Not offered on the first step, where going back would wrap the index and close the tutorial.
    SetVisibleOf(kPreviousButtonName, mAllStepsAreNext && mStepIndex != 0);

    if (!step.mListeners.empty())
        for (const std::string& piece : TutorialSplit(step.mListeners, ';'))
            if (SmartComponent* component = UIBuilderUtils::FindComponent(mShared, piece))
                Listen(component);

    // The box is hidden while its text is replaced and ends up visible on every step that gets
    // this far, even if an action had hidden it.
    SmartComponent* textBox = UIBuilderUtils::FindComponent(mShared, kTextBoxName);
    if (textBox != nullptr)
        textBox->setVisible(false);
    if (mTextDisplay != nullptr)
    {
        mTextDisplay->SetContent(step.mTexts);
    }
    if (textBox != nullptr)
        textBox->setVisible(true);
    SetTextOf(kStepCounterName, std::to_string(mStepIndex + 1) + "/" + std::to_string(mRunningSteps.size()));
}

// ---- Closing ---------------------------------------------------------------------

void TutorialAction::StopTutorial()
{
    // The pending step timer belongs to the tutorial being closed.
    stopTimer();
    // Holds the first failure only. The steps that may throw are caught one by one, so that the
    // cleanup after them still runs, and the failure is rethrown at the very end.
    std::exception_ptr failure;
    // The close actions of the tutorial started last run at every stop, also
    // when nothing runs: they put back what that tutorial changed.
    if (mLastStartedTutorial && *mLastStartedTutorial < mTutorials.size())
    {
        try
        {
            // A copy, because the close actions can call slots, and those may change mTutorials
            // while the actions are being run.
            const TutorialStep closeActions = mTutorials[*mLastStartedTutorial].mCloseActions;
            RunStepActions(closeActions);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    }
    // Comes after the close actions, so that what they change while a tutorial runs is not
    // recorded singly, and before the recording below, which gives up when undo is disabled.
    if (mPresetManager != nullptr)
        if (WrapperLib::IUndoSystem* undo = mPresetManager->GetUndoSystem())
            undo->SetEnabled(true);
    try
    {
        // Needs mRunningTutorialIndex, which is reset further down. As the close actions have
        // already run, the recorded end sound includes what they put back.
        RecordWhatTheTutorialChanged();
    }
    catch (...)
    {
        if (!failure)
            failure = std::current_exception();
    }
    try
    {
        DisconnectStepSignal();
    }
    catch (...)
    {
        if (!failure)
            failure = std::current_exception();
    }
    // Receivers are told while mCurrentStep and mRunningTutorialIndex still describe the tutorial
    // being closed; both are reset only afterwards.
    mTutoLaunched(0);
    mTutoClosedVoid();
    SetFollowersRunning(false);
    mCurrentStep.reset();
    mRunningSteps.clear();
    if (mMainPanel != nullptr && mFocusComponent != nullptr)
    {
        mFocusComponent->setVisible(false);
        mMainPanel->setVisible(false);
        mFocusComponent->setWantsKeyboardFocus(false);
    }
    ReleaseListenedComponents();
    mRunningTutorialIndex = -1;
    mDragInProgress = false;
    mParamChangedDuringDrag = -1;
    // The tutorial is closed whatever failed on the way; the failure is
    // still the caller's to hear of.
    if (failure)
        std::rethrow_exception(failure);
}

// Gives no value when there is no preset manager, history or parameter wrapper.
// RecordWhatTheTutorialChanged takes that as nothing to record.
std::optional<PresetData> TutorialAction::SoundForTheHistory() const
{
    if (mPresetManager == nullptr || mPresetManager->GetUndoSystem() == nullptr ||
        mPresetManager->GetPresetParamWrapper() == nullptr)
        return std::nullopt;
    return mPresetManager->GetCurrentPresetData();
}

// Compares the sound kept at the start with the present one and, if they differ, adds one undo
// step that covers the whole tutorial.
void TutorialAction::RecordWhatTheTutorialChanged()
{
    // Taking the start sound out leaves mSoundAtStart empty, so a second stop, such as the one at
    // the beginning of the next StartTutorial, records nothing.
    std::optional<PresetData> start = std::exchange(mSoundAtStart, std::nullopt);
    if (!start || mRunningTutorialIndex < 0 ||
        static_cast<std::size_t>(mRunningTutorialIndex) >= mTutorials.size())
        return;
    WrapperLib::IUndoSystem* undo = mPresetManager->GetUndoSystem();
    std::optional<PresetData> end = SoundForTheHistory();
    if (undo == nullptr || !end || undo->IsApplying() || !undo->IsEnabled())
        return;
    // Only parameter and string values count. A knob moved and brought back to its old value
    // leaves no history step.
    if (end->mParameterValues == start->mParameterValues && end->mStringValues == start->mStringValues)
        return;
    // The step outlives the editor: it holds the preset manager, which
    // lives as long as the history, and its own copies of both sounds.
    IPresetManager* presets = mPresetManager;
    // Shared and const, so that copies of the callbacks use the same stored sound and none of them
    // can alter it.
    auto before = std::make_shared<const PresetData>(std::move(*start));
    auto after = std::make_shared<const PresetData>(std::move(*end));
    const std::string description =
        "Tutorial : " + GetDisplayName(mTutorials[static_cast<std::size_t>(mRunningTutorialIndex)].mName);
    undo->BeginTransaction(description, false);
    // The first callback redoes the change and the second undoes it. Each hands LoadSnapshot a
    // fresh copy, so the stored sounds stay the same however often the user goes back and forth.
    // Only the redo marks the preset as modified.
    undo->RecordSoundChange(
        [presets, after]
        {
            PresetData sound = *after;
            presets->LoadSnapshot(sound);
            presets->MarkPresetModified(0, 0, -1);
            return true;
        },
        [presets, before]
        {
            PresetData sound = *before;
            presets->LoadSnapshot(sound);
            return true;
        },
        description);
    undo->EndTransaction(false);
}

// ---- Step actions --------------------------------------------------------------

void TutorialAction::LoadPreset(const std::string& preset)
{
    // An empty name means that the step or tutorial keeps the current sound, so it is not an
    // error, not even without a preset browser.
    if (preset.empty())
        return;
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    (void)mPresetManager->GetPresetBrowserController().LoadPresetFile(0, preset, 1);
}

void TutorialAction::ApplyParamSetting(const TutorialParamSetting& setting)
{
    // A tutorial read by a reload may name a parameter bound since.
    if (!IsWritable(setting.mParamId))
        return;
    // An unmapped value is taken as already normalized. A mapped one is in the parameter's own
    // units and is converted first.
    float x = setting.mValue;
    if (setting.mMapped)
    {
        DeclarativeUI::IParameterController* controller = GetParameterController(setting.mParamId);
        if (controller->IsDiscrete())
        {
            const int count = controller->GetItemCount();
            // Spreads the items evenly over 0 to 1: with 5 items, item 3 becomes 3 / 4 = 0.75, and
            // 3.9 is cut to 3 and gives the same. A single item would divide by zero, so it is set
            // to 0 directly.
            x = count == 1 ? 0.0f : std::trunc(setting.mValue) / static_cast<float>(count - 1);
        }
        else
            x = controller->GetMapping().PlainToNormalized(setting.mValue);
    }
    // A value outside the knob's travel is never handed to a parameter.
    x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    SetParamValue(setting.mParamId, false, x);
}

// Calls a slot known only by name: one of this action's own pre-action signals with the same
// argument types is connected to it, emitted once with the arguments parsed from the text, and
// disconnected again.
void TutorialAction::CallSlot(const TutorialSlotCall& call)
{
    DeclarativeUI::Slots& slots = DeclarativeUI::UIBuilder::GetSlots(mShared, call.mDestination);
    std::string text = call.mValue;
    // One leading '|' is dropped, so "|3|0.5" and "3|0.5" both give the pieces "3" and "0.5".
    if (!text.empty() && text.front() == '|')
        text.erase(0, 1);
    const std::vector<std::string> pieces = TutorialSplit(text, '|');
    const FunctionType type = slots.CheckSlotRegistered(call.mSlot);
    // The type picks the name here and the entry of mPreActionSignals in emit, so the name table
    // has to keep the order of the FunctionType codes.
    const std::string signalName = std::string(kPreActionPrefix) + kPreActionTypeNames[type];
    DeclarativeUI::SignalConnector connector(this, &slots);
    const bool connected = connector.Connect(signalName, call.mSlot);
    const std::string& slot = call.mSlot;
    const auto emit = [&]<FunctionType Type>(auto&&... args)
    {
        // The entry is empty if that signal was not registered, and then nothing is sent.
        if (auto* signal = static_cast<DeclarativeUI::SignalOf<Type>*>(mPreActionSignals[Type].get()))
            (*signal)(args...);
    };
    // Arguments are made before the emission: a bad number throws with the
    // connection still to undo below.
    try
    {
        switch (type)
        {
        case DeclarativeUI::e_void_void:
            emit.template operator()<DeclarativeUI::e_void_void>();
            break;
        case DeclarativeUI::e_void_int:
            emit.template operator()<DeclarativeUI::e_void_int>(std::stoi(TutorialPiece(pieces, 1, slot)));
            break;
        case DeclarativeUI::e_void_int_int:
            emit.template operator()<DeclarativeUI::e_void_int_int>(
                std::stoi(TutorialPiece(pieces, 1, slot)), std::stoi(TutorialPiece(pieces, 2, slot)));
            break;
        case DeclarativeUI::e_void_int_float:
            emit.template operator()<DeclarativeUI::e_void_int_float>(
                std::stoi(TutorialPiece(pieces, 1, slot)),
                Velkaro::NumberText::StrictFloat(TutorialPiece(pieces, 2, slot)));
            break;
        case DeclarativeUI::e_void_string:
            // A slot with a single string gets the value untouched, including any '|' in it, while
            // the other types take their arguments from the pieces.
            emit.template operator()<DeclarativeUI::e_void_string>(call.mValue);
            break;
        case DeclarativeUI::e_void_string_string:
            emit.template operator()<DeclarativeUI::e_void_string_string>(TutorialPiece(pieces, 1, slot),
                                                                          TutorialPiece(pieces, 2, slot));
            break;
        case DeclarativeUI::e_void_string_int:
            emit.template operator()<DeclarativeUI::e_void_string_int>(
                TutorialPiece(pieces, 1, slot), std::stoi(TutorialPiece(pieces, 2, slot)));
            break;
        case DeclarativeUI::e_void_string_int_int:
            emit.template operator()<DeclarativeUI::e_void_string_int_int>(
                TutorialPiece(pieces, 1, slot), std::stoi(TutorialPiece(pieces, 2, slot)),
                std::stoi(TutorialPiece(pieces, 3, slot)));
            break;
        case DeclarativeUI::e_void_double:
            emit.template operator()<DeclarativeUI::e_void_double>(
                Velkaro::NumberText::StrictDouble(TutorialPiece(pieces, 1, slot)));
            break;
        case DeclarativeUI::e_void_double_double:
            emit.template operator()<DeclarativeUI::e_void_double_double>(
                Velkaro::NumberText::StrictDouble(TutorialPiece(pieces, 1, slot)),
                Velkaro::NumberText::StrictDouble(TutorialPiece(pieces, 2, slot)));
            break;
        case DeclarativeUI::e_void_double_int:
            emit.template operator()<DeclarativeUI::e_void_double_int>(
                Velkaro::NumberText::StrictDouble(TutorialPiece(pieces, 1, slot)),
                std::stoi(TutorialPiece(pieces, 2, slot)));
            break;
        }
    }
    catch (...)
    {
        // The signal is shared by all calls with the same argument types. If it stayed connected,
        // the next such call would reach this slot too.
        if (connected)
            connector.Disconnect(signalName, call.mSlot);
        throw;
    }
    if (connected)
        connector.Disconnect(signalName, call.mSlot);
}

// Serves both a step and a tutorial's close actions. The preset comes first because the parameter
// settings are meant to apply on top of it; loaded later, it would overwrite them.
void TutorialAction::RunStepActions(const TutorialStep& step)
{
    LoadPreset(step.mPreset);
    if (step.mCondition == TutorialCondition::kSignal)
    {
        DeclarativeUI::Signals& source = DeclarativeUI::UIBuilder::GetSignals(mShared, step.mSignalSource);
        if (!DeclarativeUI::SignalConnector(&source, this).Connect(step.mSignalName, kGoToNextSlot))
            ThrowCException("Tutorial signal " + step.mSignalName + " does not exist for the source " +
                                step.mSignalSource,
                            {kSource});
    }
    for (const TutorialParamSetting& setting : step.mParamSettings)
        ApplyParamSetting(setting);
    for (const TutorialSlotCall& call : step.mSlotCalls)
        CallSlot(call);
}

// The counterpart of the connection made in RunStepActions. It does nothing without a current step
// or when the step waits for something other than a signal.
void TutorialAction::DisconnectStepSignal()
{
    const TutorialStep* step = GetCurrentStep();
    if (step == nullptr || step->mCondition != TutorialCondition::kSignal)
        return;
    DeclarativeUI::Signals& source = DeclarativeUI::UIBuilder::GetSignals(mShared, step->mSignalSource);
    if (!DeclarativeUI::SignalConnector(&source, this).Disconnect(step->mSignalName, kGoToNextSlot))
        ThrowCException("Tutorial : error when disconnecting signal  " + step->mSignalName + " for source " +
                            step->mSignalSource,
                        {kSource});
}

// Creates a pre-action signal on request from its name. The part after the prefix must equal a
// table entry in full, so "int" does not match "int_int". A name with another prefix or an unknown
// type returns false.
bool TutorialAction::RegisterSignalImpl(const std::string& name)
{
    const std::string prefix = kPreActionPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string typeName = name.substr(prefix.size());
    for (int type = 0; type < DeclarativeUI::kFunctionTypeCount; ++type)
    {
        if (typeName != kPreActionTypeNames[type])
            continue;
        return DeclarativeUI::VisitFunctionType(type,
                                                [&]<FunctionType Type>()
                                                {
                                                    auto signal =
                                                        std::make_shared<DeclarativeUI::SignalOf<Type>>();
                                                    const bool registered =
                                                        RegisterSignal(name, Type, signal.get());
                                                    // The registration is given only a raw pointer; this
                                                    // entry owns the signal and keeps it alive for
                                                    // CallSlot.
                                                    mPreActionSignals[Type] = std::move(signal);
                                                    return registered;
                                                });
    }
    return false;
}

// ---- Step conditions -------------------------------------------------------------

void TutorialAction::StartStepTimer(int milliseconds)
{
    // A wait of 0 becomes 1 ms, so the step change still comes from the timer and not from within
    // the current call. Calling this again replaces the deadline and starts the wait over.
    const int interval = std::max(milliseconds, 1);
    mTimerDeadlineMs = AnimationClock::NowMs() + interval;
    startTimer(interval);
}

// Called when the user has done what the step asks. A step with mForceToNext moves on by itself,
// at once for a negative waiting time and through the timer otherwise; any other step just reveals
// the Next button.
void TutorialAction::OnStepConditionMet()
{
    const TutorialStep* step = GetCurrentStep();
    if (step == nullptr)
        return;
    if (step->mForceToNext)
    {
        mStepDirection = 1;
        if (step->mWaitingTime < 0)
            ShowCurrentStep(1);
        else
            StartStepTimer(step->mWaitingTime);
        return;
    }
    SetVisibleOf(kNextButtonName, true);
}

void TutorialAction::RequestStepChange(int direction)
{
    // Stored even when the step changes at once, since timerCallback reads it once the wait is
    // over.
    mStepDirection = direction;
    const TutorialStep* step = GetCurrentStep();
    if (step == nullptr)
        return;
    // A waiting time of 0 goes through the timer only for a step with mForceToNext. With 500, the
    // change comes half a second later in either case.
    if (step->mWaitingTime < 0 || (step->mWaitingTime == 0 && !step->mForceToNext))
        ShowCurrentStep(direction);
    else
        StartStepTimer(step->mWaitingTime);
}

void TutorialAction::timerCallback()
{
    Guarded("timerCallback",
            [this]
            {
                // The toolkit's timer may call early; the clock decides.
                const std::int64_t now = AnimationClock::NowMs();
                if (now < mTimerDeadlineMs)
                {
                    // Waits for the rest only: called at 480 ms of a 500 ms wait, it restarts the
                    // timer with 20 ms.
                    startTimer(static_cast<int>(mTimerDeadlineMs - now));
                    return;
                }
                // The timer would otherwise keep firing. It is stopped before the step is shown,
                // so that a timer started while showing it is not cancelled.
                stopTimer();
                ShowCurrentStep(mStepDirection);
            });
}

void TutorialAction::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("ComponentClicked",
            [&]
            {
                // The mouse conditions apply only to steps without a parameter, as the kNoParam
                // test shows, and a click on a component that is not on screen does not count.
                const TutorialStep* step = GetCurrentStep();
                if (step != nullptr && component != nullptr && component->isShowing() &&
                    step->mCondition == TutorialCondition::kMouseClick &&
                    step->mParamId == TutorialStep::kNoParam)
                    OnStepConditionMet();
            });
}

void TutorialAction::MousePressed(SmartComponent*, const juce::MouseEvent&)
{
    Guarded("MousePressed",
            [&]
            {
                const TutorialStep* step = GetCurrentStep();
                if (step != nullptr && step->mCondition == TutorialCondition::kMouseDown &&
                    step->mParamId == TutorialStep::kNoParam)
                    OnStepConditionMet();
            });
}

void TutorialAction::MouseReleased(SmartComponent*, const juce::MouseEvent&)
{
    Guarded("MouseReleased",
            [&]
            {
                const TutorialStep* step = GetCurrentStep();
                if (step != nullptr && step->mCondition == TutorialCondition::kMouseUp &&
                    step->mParamId == TutorialStep::kNoParam)
                    OnStepConditionMet();
                // Read again: the first test may have moved the tutorial on.
                step = GetCurrentStep();
                // kMouseDragged is decided on release, unlike kMouseDrag, which is met by the
                // first drag movement. A step for parameter 12 ends here only if
                // mParamChangedDuringDrag is 12 at that moment.
                if (mDragInProgress && step != nullptr &&
                    step->mCondition == TutorialCondition::kMouseDragged &&
                    // Read as signed: a step without a parameter (-1) ends on a
                    // drag during which no bound parameter changed.
                    static_cast<std::int32_t>(step->mParamId) == mParamChangedDuringDrag)
                    OnStepConditionMet();
            });
    // Reset outside the guarded body, so that a failure in it cannot carry this drag over to the
    // next release.
    mDragInProgress = false;
    mParamChangedDuringDrag = -1;
}

void TutorialAction::MouseDragged(SmartComponent*, const juce::MouseEvent&)
{
    Guarded("MouseDragged",
            [&]
            {
                const TutorialStep* step = GetCurrentStep();
                if (step != nullptr && step->mCondition == TutorialCondition::kMouseDrag &&
                    step->mParamId == TutorialStep::kNoParam)
                    OnStepConditionMet();
            });
    mDragInProgress = true;
}

void TutorialAction::ComponentBeingDeleted(SmartComponent* component)
{
    // The component is dropped from the set without a RemoveListener call. Left in,
    // ReleaseListenedComponents would later call through a dangling pointer.
    mListenedComponents.erase(component);
}

// ---- Helpers -----------------------------------------------------------------------

void TutorialAction::SetFollowersRunning(bool running)
{
    for (ITutorialFollower* follower : mStepAnimators)
        follower->SetTutorialRunning(running);
}

void TutorialAction::ReleaseListenedComponents()
{
    // The set is emptied before the loop, so that a change to mListenedComponents during
    // RemoveListener cannot disturb the iteration. The clear is needed because a moved-from set is
    // not guaranteed to be empty.
    const std::set<SmartComponent*> listened = std::move(mListenedComponents);
    mListenedComponents.clear();
    for (SmartComponent* component : listened)
        component->RemoveListener(this);
}

void TutorialAction::Listen(SmartComponent* component)
{
    component->AddListener(this);
    // Remembered so that ReleaseListenedComponents can undo the registration when the step changes
    // or the tutorial stops.
    mListenedComponents.insert(component);
}

void TutorialAction::SetTextOf(const char* componentName, const std::string& text)
{
    // A layout without this component is accepted and the text is dropped; SetVisibleOf treats a
    // missing component the same way.
    if (SmartComponent* component = UIBuilderUtils::FindComponent(mShared, componentName))
        component->SetText(text);
}

void TutorialAction::SetVisibleOf(const char* componentName, bool visible)
{
    if (SmartComponent* component = UIBuilderUtils::FindComponent(mShared, componentName))
        component->setVisible(visible);
}

} // namespace Velkaro::JuceVelkaroLib
