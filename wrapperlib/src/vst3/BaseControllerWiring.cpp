// The plug-in object's construction: each collaborator made with the objects
// it works on and the calls only the object can make.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"

#include "wrapperlib/src/remote/RemoteController.h"
#include "wrapperlib/src/vst3/BaseControllerMessageListener.h"
#include "wrapperlib/src/vst3/collaborators/MessageThreadWait.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Library.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Velkaro::WrapperLib
{

// What each collaborator is handed. Its members are made in their order of
// declaration, so a collaborator may be handed a member not made yet: it
// keeps a reference and reaches it only later.
struct BaseController::Wiring
{
    // The lambda captures the object by reference and outlives this function, as do the others in
    // this struct that capture self or collab. They stay valid because the parameters refer to
    // objects that live on, so a copy of the object could not share them. This one needs no
    // Collaborators argument, since mParamLinks belongs to the plug-in object itself.
    static ControllerParamLinks MakeParamLinks(BaseController& self)
    {
        return ControllerParamLinks(self.mDescProxy,
                                    [&self](std::uint32_t id) { return self.FindParameter(id); });
    }

    // The lookup and the write go in as calls, so each use finds the parameters that exist at that
    // moment and not those of construction time. applyValue takes its value by copy: whatever
    // happens to it on the way through SetParamFromPreset leaves the caller's own value as it was.
    static ControllerPreferences MakePreferences(BaseController& self)
    {
        return ControllerPreferences(
            self.mDescProxy, self, self.mSlots,
            {.findParameter = [&self](std::uint32_t id) { return self.FindParameter(id); },
             .applyValue = [&self](std::uint32_t id, ParamValue value)
             { return self.SetParamFromPreset(id, value, false); }});
    }

    // Data runs in a circle here: BaseController::ApplyParamChange hands a change to the
    // recording, and the recorded call brings it back to the object through OnParamChangeRecorded.
    // The state collaborator is passed although mState stands after mUndoRecording in the
    // constructor's list, so the recording's constructor must not use it.
    static ControllerUndoRecording MakeUndoRecording(BaseController& self, Collaborators& collab)
    {
        return ControllerUndoRecording(
            self.mUndoSystem, self.mPresetManager, self, self.mDescProxy, self.mParamMappingMgr,
            collab.mState, kThisInstrumentId,
            {.isInitialized = [&self] { return self.IsInitialized(); },
             .isTerminating = [&self] { return self.IsTerminating(); },
             .isApplyingState = [&self] { return self.IsApplyingState(); },
             .findParameter = [&self](std::uint32_t id) { return self.GetParameterById(id); },
             .recorded = [&self](std::int32_t controllerId, std::uint32_t paramId, const ParamValue& value)
             { self.OnParamChangeRecorded(controllerId, paramId, value); }});
    }

    // The first braces hold the objects the reader works on, the second the steps it leaves to the
    // object. GetUserContentFolder is static and captures nothing; the other calls carry the slot,
    // so one reader serves whichever slot it is asked for.
    static ActionsFileReader MakeActionsReader(BaseController& self, Collaborators& collab)
    {
        return ActionsFileReader(
            {self.mActionHost, collab.mSlotActions, self.mSlots, collab.mSamplesPopup, self.mPresetManager,
             collab.mDescriptionFiles},
            {.nameToId = [&self](std::uint32_t slot) { return self.GetFunParamNameToId(slot); },
             .userContentFolder = [] { return ActionSteps::GetUserContentFolder(); },
             .createParamAction = [&self](std::uint32_t slot, const rapidxml::xml_node<char>& node,
                                          ActionsFileReader::Shared& shared, const ParamNameToId& nameToId)
             { return self.CreateParamAction(slot, node, shared, nameToId); },
             .buildNode = [&self](std::uint32_t slot, const void* node, ActionsFileReader::Shared& shared)
             { self.BuildActionsNode(slot, node, shared); }});
    }

    static HostProgramTelling MakeHostTelling(BaseController& self, Collaborators& collab)
    {
        // The component handler is fetched at each call because there is none yet at construction:
        // a VST3 host hands it over later, and the result can be null. currentPresetId spells out
        // its reference return type, since a deduced one would make a copy of the id at each call.
        return HostProgramTelling(
            collab.mProgramChanges,
            {.handler = [&self]() -> Steinberg::Vst::IComponentHandler* { return self.componentHandler; },
             .startUpMayBeTold =
                 [&self]
             {
                 // All of these must hold at once: an Ardour host, an initialized object,
                 // processing started, an unmodified preset, and neither a state being applied nor
                 // a load under way. Without a preset manager the inner test is false and its
                 // negation true, so a missing manager does not hold the telling back.
                 return self.IsArdourHost() && self.IsInitialized() && self.IsProcessStarted() &&
                        !(self.mPresetManager && self.mPresetManager->IsModified()) &&
                        !self.IsApplyingState() && !self.IsBusyLoading();
             },
             .currentPresetId = [&self]() -> const JuceVelkaroLib::PresetDataId&
             { return self.GetCurrentPresetId(); },
             .paramValue = [&self](std::uint32_t id) { return self.GetParamValue(id); },
             .wakeTick = [&self] { self.WakeEngineOutputTick(); }});
    }

    static HostProgramChanges MakeProgramChanges(BaseController& self, Collaborators& collab)
    {
        // Rows(0) and ById() are called right here, while the collaborators are still being built.
        // Passing a reference to a member not made yet is allowed, calling into one is not, so
        // mReservedRows and mHostParamTable have to be declared ahead of mProgramChanges.
        return HostProgramChanges(self.mDescProxy, collab.mReservedRows.Rows(0),
                                  collab.mHostParamTable.ById(), self.mPresetManager);
    }

    // The state works on slot 0: its record, its samples manager and the host table. Part slots
    // enter through mPartStates.Restores(). That call and mProgramChanges.PendingProgram() run
    // during construction, so both members must be declared before mState; moving either below it
    // would call into an object that does not exist yet.
    static ControllerState MakeState(BaseController& self, Collaborators& collab)
    {
        return ControllerState(self.mDescProxy, self.mSlots[0], collab.mHostParamTable.ById(),
                               collab.mSlotActions[0].mSamplesManager, self.mPresetManager,
                               self.mParamMappingMgr, self.mOutputHWDisplay, self.mApplyingState,
                               collab.mPartStates.Restores(), collab.mProgramChanges.PendingProgram(),
                               self.mHostApplicationName, MakeStateCalls(self, collab));
    }

    // What a state waits for before it is read or applied: the message
    // thread, the host values and program changes still queued, the engine's
    // read-backs.
    static ControllerState::Calls MakeStateWaits(BaseController& self, Collaborators& collab)
    {
        // Fills the part of Calls that concerns waiting; MakeStateCalls assigns the rest.
        // Designated initializers must keep the order in which Calls declares its members. A
        // thread that holds the message thread may not await posted messages, because they could
        // not be delivered while it waits. Engine read-backs count as pending only once processing
        // has started, as an idle engine would send none and the wait would have nothing to end
        // it.
        return {.onMessageThread = [](const std::function<void()>& fn) { return RunOnMessageThread(fn); },
                .applyQueuedHostValues =
                    [&self, &collab]
                {
                    // The program the host was told of is loaded first and the queued host values
                    // follow, so that those values land on top of the program. In the other order
                    // the program load would come last and could replace them.
                    ProgramChangeSteps::LoadToldProgram(self);
                    collab.mHostValues.ApplyQueued();
                },
                .dropProgramChanges =
                    [&collab]
                {
                    // Here waiting program changes are discarded, where applyQueuedHostValues
                    // carries them out. They can wait in two places, the block programs and the
                    // audio requests of mProgramChanges, and both are emptied; one left behind
                    // could still load a program over the state.
                    collab.mBlockPrograms.TakeToldBack();
                    collab.mProgramChanges.DropAudioRequests();
                },
                .mayAwaitMessageThread = [] { return !HoldsMessageThread(); },
                .postedMessagesPending = [&collab] { return collab.mPostedMessages.Pending(); },
                .awaitPostedMessages = [&collab]
                { AwaitMessageThread([&collab] { return !collab.mPostedMessages.Pending(); }); },
                .applyEngineReadouts = [&collab] { collab.mEngineReadouts.Apply(); },
                .engineReadoutsPending = [&self, &collab]
                { return self.IsProcessStarted() && collab.mEngineReadouts.AwaitsReadoutsAfterState(); },
                .awaitEngineReadouts = [&collab] { collab.mEngineReadouts.AwaitReadoutsAfterState(); }};
    }

    static ControllerState::Calls MakeStateCalls(BaseController& self, Collaborators& collab)
    {
        // Starts from the waits and adds the calls that act. A member added to Calls has to be
        // filled in one of these two functions; if it is a std::function left empty, calling it
        // throws std::bad_function_call.
        ControllerState::Calls calls = MakeStateWaits(self, collab);
        // StateApplyValue returns without effect for an id outside slot 0, for a parameter saved
        // in neither states nor presets, and for a value that fails ValidateValue. The value
        // travels by copy, so the check may adjust it without changing the preset being read.
        calls.applyValue = [&self](std::uint32_t id, ParamValue value)
        { StateSteps::StateApplyValue(self, id, value); };
        calls.prefetchValue = [&self](std::uint32_t id) { StateSteps::StatePrefetchValue(self, id); };
        // Besides raising and lowering the marker, this drops the engine's read-backs made before
        // the state. It therefore belongs with engineReadoutsPending and awaitEngineReadouts,
        // which concern the read-backs that come after the state's values.
        calls.pulsePresetLoading = [&self] { StateSteps::StatePulsePresetLoading(self); };
        // The program-change parameters read as a restored factory program
        // before the host is told to read the values again.
        calls.restored = [&self, &collab](const JuceVelkaroLib::PresetData& preset)
        {
            collab.mProgramChanges.ShowProgramOfRestoredPreset(preset.mId);
            self.OnStateRestoredForPresets(preset);
        };
        // StateRestartHost does nothing without a component handler or before initialization.
        // Under Ardour it also stays silent while mInHostSetState is raised, which happens in
        // StateApply, so this call and the apply call below depend on each other.
        calls.restartHost = [&self] { StateSteps::StateRestartHost(self); };
        calls.written = [&self](JuceVelkaroLib::PresetData& data) { self.OnGetState(data); };
        // A host kind that needs the same treatment as the AAX wrapper would be added to this
        // condition.
        calls.sentTwice = [&self] { return self.IsAAXWrapper(); };
        // The way leads out of ControllerState and back in: StateApply raises mInHostSetState,
        // then the object's setStateFromPresetData forwards to mState again. Calling the
        // collaborator's own function directly would skip the flag, and under Ardour the restart
        // would then wait for a lock its own caller holds.
        calls.apply = [&self](JuceVelkaroLib::PresetData& preset, bool applyModifiedFlag)
        { return StateSteps::StateApply(self, preset, applyModifiedFlag); };
        // The controller's name becomes a normalized list position: at index 2 of five items the
        // selection is set to 2 / 4 = 0.5, and a single item gives 0 to avoid dividing by zero. A
        // name missing from the list still becomes the current controller, but leaves the
        // selection as it was.
        calls.restoreController = [&self] { StateSteps::RestoreControllerFromState(self); };
        calls.hostKind = [&self] { return self.GetHostKind(); };
        return calls;
    }

    static ControllerEditorGui MakeEditorGui(BaseController& self)
    {
        return ControllerEditorGui([&self](JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& registry)
                                   { self.RegisterGuiElements(registry); },
                                   self);
    }

    static ControllerSlotGuis MakeSlotGuis(BaseController& self, Collaborators& collab)
    {
        // The callbacks are told apart by their position alone, so their order must match the
        // constructor's. The ViewCompOwner() and Builders() calls run now and need mEditorGui made
        // first. The build callback goes through BaseController::BuildGui, which forwards to
        // mSlotGuis again, so a part GUI is built by the same route whoever asks for it.
        return ControllerSlotGuis(
            self.mPresetManager, collab.mEditorGui.ViewCompOwner(), collab.mEditorGui.Builders(), self.mSlots,
            [&self](std::uint32_t slot, const std::string& instrumentName,
                    JuceVelkaroLib::DeclarativeUI::SmartComponent* hostComponent)
            { self.CreateUIBuilder(slot, instrumentName, hostComponent); },
            [&self](std::uint32_t slot) { return SlotGuiSteps::SlotGuiSamplesManager(self, slot); },
            [&self](std::uint32_t slot) { self.RefreshSlotParameters(slot, 2); },
            [&self](std::uint32_t slot, bool shown) { SlotGuiSteps::SlotGuiShown(self, slot, shown); },
            [&self](std::uint32_t slot, const std::string& instrumentName, bool check)
            { return self.BuildGui(slot, instrumentName, check); },
            [&self](std::uint32_t slot) { self.CloseSlotGui(slot); });
    }

    static ControllerHardwareBrowsing MakeHardwareBrowsing(BaseController& self, Collaborators& collab)
    {
        // Owner() is called during construction, so mHardwareOutput must be declared before this
        // member. The two reserved-value callbacks both take an id and differ in what they return:
        // Read gives the value, ItemIndex the list item it stands for.
        return ControllerHardwareBrowsing(
            collab.mHardwareOutput.Owner(), self.mPresetManager, self, self.mDescProxy, self.mParamMappingMgr,
            self.mOutputHWDisplay, collab.mReservedRows.Rows(0),
            [&self](std::uint32_t id) { return self.FindParameter(id); },
            [&collab](std::int32_t id) { return collab.mReservedValues.Read(id); },
            [&collab](std::int32_t id) { return collab.mReservedValues.ItemIndex(id); },
            [&self] { return self.GetHostKind(); });
    }

    static ControllerMidiMapping MakeMidiMapping(BaseController& self, Collaborators& collab)
    {
        // The object goes in twice because it fills two of the constructor's parameters. The last
        // callback makes the host ask for its MIDI controller assignments again after the mapping
        // changed; with no component handler set there is nobody to tell, and it does nothing.
        return ControllerMidiMapping(
            self, self, self.mDescProxy, self.mParamMappingMgr, collab.mReservedRows.Rows(0),
            [&self](std::uint32_t id) { return self.FindParameter(id); },
            [&self]
            {
                // The host reads the controller routing again.
                if (self.componentHandler != nullptr)
                    self.componentHandler->restartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
            });
    }

    static HostControllerInput MakeHostControllers(BaseController& self, Collaborators& collab)
    {
        // mHostControllers and mHostValues need each other: MakeHostValues is handed
        // mHostControllers, while this collaborator reaches mHostValues through lateCopyReplaced.
        // The lambda breaks the circle, since it touches mHostValues only when called, and by then
        // both exist.
        return HostControllerInput(
            self, self, self.mDescProxy, collab.mReservedRows.Rows(0), collab.mMidiCCHelpers,
            collab.mProgramChanges, self.mPresetManager, collab.mHardwareOutput.Owner(),
            collab.mHardwareBrowsing, collab.mEditorGui, self.mOutputHWDisplay,
            {.onMessageThread = [](const std::function<void()>& fn) { return RunOnMessageThread(fn); },
             .findHostParam = [&collab](std::uint32_t id) { return collab.mHostParamTable.Find(id); },
             .findParameter = [&self](std::uint32_t id) { return self.GetParameterById(id); },
             .reservedItemIndex = [&collab](std::int32_t id) { return collab.mReservedValues.ItemIndex(id); },
             .canLearn = [&self] { return self.CanLearnController(); },
             .lateCopyReplaced = [&collab](std::uint32_t id, double value)
             { return collab.mHostValues.TakeHostCopy(id, value); }});
    }

    static HostControllerRouting MakeHostControllerRouting(BaseController& self, Collaborators& collab)
    {
        return HostControllerRouting(
            self.mDescProxy, collab.mReservedRows.Rows(0), collab.mMidiCCHelpers,
            {.reservedIdByName = [&collab](const char* name)
             { return collab.mReservedValues.IdByName(name); },
             .readReservedValue = [&collab](std::int32_t id) { return collab.mReservedValues.Read(id); },
             .reservedItemIndex = [&collab](std::int32_t id) { return collab.mReservedValues.ItemIndex(id); },
             .isHostParameter = [&collab](std::uint32_t id)
             { return collab.mReservedValues.IsHostParameter(id); },
             .programChangeParam =
                 [&collab](std::int32_t channel)
             {
                 const std::int32_t first = collab.mProgramChanges.FirstProgramChangeParam();
                 std::int32_t found = -1;
                 // The tests run from left to right, so the sum is converted to an unsigned id
                 // only when both terms are non-negative. IsProgramChangeParam reports through
                 // found the channel the id belongs to. With first 100 and channel 3 the id 103 is
                 // checked and returned if found is 3; a different channel, or an id that is no
                 // program-change parameter, gives -1.
                 if (first < 0 || channel < 0 ||
                     !collab.mProgramChanges.IsProgramChangeParam(static_cast<std::uint32_t>(first + channel),
                                                                  found) ||
                     found != channel)
                     return -1;
                 return first + channel;
             }});
    }

    static ControllerKeyLights MakeKeyLights(BaseController& self, Collaborators& collab)
    {
        return ControllerKeyLights(
            self.mNKSHostNotifier, collab.mReservedRows.Rows(0),
            {.readReservedValue = [&collab](std::int32_t id) { return collab.mReservedValues.Read(id); },
             .reservedItemIndex = [&collab](std::int32_t id)
             { return collab.mReservedValues.ItemIndex(id); }});
    }

    static ReservedParamReactions MakeReservedReactions(BaseController& self, Collaborators& collab)
    {
        // React is entered from BaseController::ParamChanged, which catches and logs whatever
        // these calls throw, so a reaction that fails halfway leaves its earlier steps done.
        // setParamValue drops the result of SetParamValue: a reaction does not learn that a write
        // was refused.
        return ReservedParamReactions(
            {collab.mReservedRows.Rows(0), self.mDescProxy, self.mParamMappingMgr, collab.mHardwareBrowsing,
             collab.mEditorGui, collab.mPreferences, collab.mHostRestartMarks, collab.mKeyLights,
             self.mPresetManager, self.mMultiCoreEnabled, collab.mHardwareOutput, collab.mSplitLearning,
             self.mNKSHostNotifier},
            {.isMidiLearnOn = [&self] { return self.IsMidiLearnOn(); },
             .setControllerName = [&self](const std::string& name) { self.SetControllerName(name); },
             .setCurrentConfig = [&self](const std::string& name) { self.SetCurrentControllerConfig(name); },
             .setParamValue = [&self](std::uint32_t origin, std::uint32_t id, ParamValue& value)
             { self.SetParamValue(origin, id, value); },
             .tellStandaloneHost = [&self](std::int32_t kind, const char* text) { self.Notify(kind, text); },
             .readReservedValue = [&collab](std::int32_t id) { return collab.mReservedValues.Read(id); },
             .reservedItemIndex = [&collab](std::int32_t id) { return collab.mReservedValues.ItemIndex(id); },
             .setTakeoverMode = [&self](std::int32_t mode) { self.SetGlobalTakeoverMode(mode); },
             .restartHost =
                 [&self](std::int32_t flags)
             {
                 // The flags pass through unchanged, so the reaction decides what the host reads
                 // again. The handler is tested at each call because a parameter can change before
                 // the host has set one.
                 if (self.componentHandler != nullptr)
                     self.componentHandler->restartComponent(flags);
             }});
    }

    static PartEnginePreload MakePartPreload(BaseController& self, Collaborators& collab)
    {
        // The preload gets the slots and the preferences as objects, but changes a slot through
        // the object's own steps for its parameters, actions, GUI and voice limiter. A new step in
        // how the object fills or clears a slot has to be reachable through these calls too.
        return PartEnginePreload(
            {self.mSlots, collab.mPreferences, collab.mProcessing, self.mPresetManager, collab.mStreamBinding,
             collab.mControllerRecords, self.mParamLinks, self.mRemoteController, self.mHostApplicationName},
            {.setSlotActive = [&self](std::uint32_t slot, std::int32_t id) { self.SetSlotActive(slot, id); },
             .closeSlotGui = [&self](std::uint32_t slot) { self.CloseSlotGui(slot); },
             .destroyActions = [&self](std::uint32_t slot) { self.DestroyParamActions(slot); },
             .createParameters = [&self](std::uint32_t slot, std::int32_t instrument)
             { self.CreateAndAddAllParameters(slot, instrument); },
             .createActions = [&self](std::uint32_t slot, const std::string& name)
             { self.CreateAndAddAllParamActions(slot, name); },
             .selectVoiceLimiter = [&self](std::uint32_t slot, std::uint32_t instrument)
             { ActionSteps::SelectVoiceLimiterInstrument(self, slot, instrument); }});
    }

    static HostValueApplier MakeHostValues(BaseController& self, Collaborators& collab)
    {
        // busy joins loading and state application, so either one counts. toEngine narrows the
        // host's double to the float a ParamValue is made from; a value such as 0.1 reaches the
        // engine as the nearest float, and comparing it with the host's double for equality would
        // fail.
        return HostValueApplier(
            self, self, collab.mHostParamTable.ById(), collab.mMidiCCHelpers, collab.mProgramChanges,
            collab.mHostControllers, self.mPresetManager,
            {.onMessageThread = [](const std::function<void()>& fn) { return RunOnMessageThread(fn); },
             .busy = [&self] { return self.IsBusyLoading() || self.IsApplyingState(); },
             .toEngine = [&self](std::uint32_t id, double value)
             { self.PushParamToProcessor(id, ParamValue(static_cast<float>(value))); },
             .rested = [&collab](std::uint32_t id) { collab.mShownValueReports.Note(id); }});
    }

    static EditFollowUps MakeEditFollowUps(BaseController& self, Collaborators& collab)
    {
        // A follow-up's value goes through SetParamValue like any other write, with the origin the
        // follow-up gives, and not straight to the engine. The value is passed by non-const
        // reference, so after the call it may differ from what was handed in.
        return EditFollowUps(
            {self.mParamMappingMgr, self.mDescProxy, self.mParamLinks, collab.mHostingParams,
             collab.mSlotActions, self.mPresetManager},
            {.setValue = [&self](std::uint32_t origin, std::uint32_t id, ParamValue& value)
             { self.SetParamValue(origin, id, value); },
             .showDisplayText = [&self](const std::string& text) { self.ShowHardwareDisplayText(text); },
             .releaseKeyboardNote = [&self](std::uint32_t note)
             { self.SendKeyboardNote(note, false, false); }});
    }

    static EngineProgramMaker MakeProgramMaker(BaseController& self, Collaborators& collab)
    {
        // The check is the one that StateApplyValue and the value writer use, so a value put into
        // a prepared program meets the same rule as one set live. Changing ValidateValue changes
        // all three.
        return EngineProgramMaker(
            {self.mPresetManager, collab.mProcessing, self.mDescProxy,
             collab.mSlotActions[0].mSamplesManager},
            {.validate = [](const ParamDescriptor& descriptor, std::uint32_t id, ParamValue& value)
             { return SlotParameterSteps::ValidateValue(descriptor, id, value); }});
    }

    static ParamValueWriter MakeValueWriter(BaseController& self, Collaborators& collab)
    {
        return ParamValueWriter({self.mDescProxy, collab.mMidiCCHelpers, collab.mState, self.mPresetManager,
                                 self.mParamLinks, collab.mMappingReactions, collab.mHostValues,
                                 collab.mPreferences},
                                MakeValueWriterCalls(self, collab));
    }

    // What a write asks before it writes: the parameter, the value's check,
    // whether the object takes writes now.
    static ParamValueWriter::Calls MakeValueWriterChecks(BaseController& self)
    {
        // A write counts as busy during a load, while a state is applied, and as long as
        // mUneditedFollowUps is not zero. live covers the span between initialization and
        // termination. hasHost says only that a handler is set; whether the host accepts an edit
        // shows in the result of toHost.
        return {.findParameter = [&self](std::uint32_t id) { return self.GetParameterById(id); },
                .validate = [](const ParamDescriptor& descriptor, std::uint32_t id, ParamValue& value)
                { return SlotParameterSteps::ValidateValue(descriptor, id, value); },
                .busy = [&self]
                { return self.IsBusyLoading() || self.IsApplyingState() || self.mUneditedFollowUps != 0; },
                .live = [&self] { return self.IsInitialized() && !self.IsTerminating(); },
                .hasHost = [&self] { return self.componentHandler != nullptr; }};
    }

    static ParamValueWriter::Calls MakeValueWriterCalls(BaseController& self, Collaborators& collab)
    {
        ParamValueWriter::Calls calls = MakeValueWriterChecks(self);
        calls.recordChange = [&self](std::int32_t c, std::uint32_t p, const ParamValue& v)
        { self.ApplyParamChange(c, p, v, false); };
        calls.followLinks = [&collab](std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor,
                                      const ParamValue& v)
        { collab.mEditFollowUps.FollowTransfersAndLinks(c, p, descriptor, v); };
        calls.channelChanged = [&collab](std::uint32_t c, std::uint32_t p)
        { collab.mEditFollowUps.PulseAllSoundsOffOnChannelChange(c, p); };
        // The value is passed by non-const reference, so LimitVoices can lower it in place, and
        // the writer has to go on with the value as it stands after the call.
        calls.limitVoices = [&collab](std::uint32_t slot, std::uint32_t p, ParamValue& v)
        { return collab.mEditFollowUps.LimitVoices(slot, p, v); };
        // The id becomes signed here. An internal id has its top bit set and so turns negative:
        // 0x80000005 arrives as -2147483643. A receiver may therefore take only -1, not every
        // negative number, as meaning no parameter.
        calls.storeInPreferences = [&self](std::uint32_t slot, std::uint32_t p)
        { self.StoreParamInPreferences(slot, static_cast<std::int32_t>(p)); };
        calls.toEngine = [&self](std::uint32_t p, const ParamValue& v) { self.PushParamToProcessor(p, v); };
        // True only when the host took the edit. The edit controller's performEdit also reports
        // failure when no component handler is set, so a missing host and a refusing one look the
        // same here.
        calls.toHost = [&self](std::uint32_t p, float value)
        { return self.performEdit(p, value) == Steinberg::kResultOk; };
        calls.written = [&collab](std::uint32_t p)
        {
            // Find yields null for an id the host table does not hold, such as an internal one,
            // and nothing is noted then. A read-only parameter is one the host displays but does
            // not edit, so its new value is noted for the shown-value reports.
            if (const VstParam* shown = collab.mHostParamTable.Find(p);
                shown != nullptr && (shown->GetFlags() & Steinberg::Vst::ParameterInfo::kIsReadOnly) != 0)
                collab.mShownValueReports.Note(p);
        };
        return calls;
    }

    static HostParamInput MakeHostInput(BaseController& self, Collaborators& collab)
    {
        // Preset locks are asked for slot 0 only, the slot whose parameters the host table holds.
        // WakeProgramWorker may be called from any thread, so a program change can be handed on
        // without first reaching the message thread.
        return HostParamInput(
            {collab.mHostParamTable, collab.mMidiCCHelpers, collab.mHostValues, collab.mHostControllers,
             collab.mProgramChanges, collab.mBlockPrograms, self.mPresetManager},
            {.busyLoading = [&self] { return self.IsBusyLoading(); },
             .ardourHost = [&self] { return self.IsArdourHost(); },
             .applyingState = [&self] { return self.IsApplyingState(); },
             .lockedPresetValues = [&self] { return ActionSteps::HasLockedPresetValues(self, 0); },
             .holdsMessageThread = [] { return HoldsMessageThread(); },
             .onMessageThread = [](const std::function<void()>& fn) { return RunOnMessageThread(fn); },
             .wakeTick = [&self](bool now) { self.WakeEngineOutputTick(now); },
             .wakeProgramWorker = [&self] { ProgramChangeSteps::WakeProgramWorker(self); }});
    }
};

// While this constructor runs, the object's mCollab is not set yet, because make_unique has not
// returned. That is why the makers receive *this as collab, and why no collaborator's constructor
// may invoke a callback that goes through mCollab, as BuildGui or ApplyParamChange do. The members
// are made in the order the class declares them, whatever the order of this list.
BaseController::Collaborators::Collaborators(BaseController& self)
    : mSelf(self), mPreferences(Wiring::MakePreferences(self)),
      mUndoRecording(Wiring::MakeUndoRecording(self, *this)),
      mActionsReader(Wiring::MakeActionsReader(self, *this)),
      mProgramChanges(Wiring::MakeProgramChanges(self, *this)), mState(Wiring::MakeState(self, *this)),
      mHostTelling(Wiring::MakeHostTelling(self, *this)), mEditorGui(Wiring::MakeEditorGui(self)),
      mSlotGuis(Wiring::MakeSlotGuis(self, *this)),
      mHardwareBrowsing(Wiring::MakeHardwareBrowsing(self, *this)),
      mMidiMapping(Wiring::MakeMidiMapping(self, *this)),
      mHostControllers(Wiring::MakeHostControllers(self, *this)),
      mHostControllerRouting(Wiring::MakeHostControllerRouting(self, *this)),
      mKeyLights(Wiring::MakeKeyLights(self, *this)),
      mReservedReactions(Wiring::MakeReservedReactions(self, *this)),
      mPartPreload(Wiring::MakePartPreload(self, *this)),
      mProgramMaker(Wiring::MakeProgramMaker(self, *this)), mHostValues(Wiring::MakeHostValues(self, *this)),
      mEditFollowUps(Wiring::MakeEditFollowUps(self, *this)),
      mValueWriter(Wiring::MakeValueWriter(self, *this)), mHostInput(Wiring::MakeHostInput(self, *this))
{
}

// The collaborators are complete before the body runs. The recorder set below relies on that,
// since ApplyParamChange reaches the undo recording through mCollab.
BaseController::BaseController()
    : mParamLinks(Wiring::MakeParamLinks(*this)), mCollab(std::make_unique<Collaborators>(*this))
{
    for (auto& visible : mGuiVisible)
        visible.store(false);
    // Edits the mapping manager forwards through proxies enter the undo
    // history like any other.
    mParamMappingMgr.SetChangeRecorder([this](std::int32_t origin, std::uint32_t id, const ParamValue& value,
                                              bool force) { ApplyParamChange(origin, id, value, force); });
    GetLogger().Log("init", CLog::Debug, "In : ", "BaseController", ":", __LINE__, " [ ", "BaseController",
                    " ] ", static_cast<const void*>(this));
    std::string module = GetDyLibFullPath();
    // Keeps what follows the last slash: a path ending in /plugins/libDemo.so becomes libDemo.so
    // before StripLibPrefix sees it. A path without a slash is used whole.
    const auto slash = module.rfind('/');
    if (slash != std::string::npos)
        module = module.substr(slash + 1);
    // The class name in front of the call picks this class's version even if a derived class has
    // its own, whose members would not be constructed yet at this point.
    BaseController::SetXMLDescriptionFiles(StripLibPrefix(module));
}

} // namespace Velkaro::WrapperLib
