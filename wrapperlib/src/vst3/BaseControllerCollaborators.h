#pragma once

// The collaborators the plug-in object holds and only its own source files
// reach, in one owner so that its header names them by a forward
// declaration; only the object's own source files include this.
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/actions/SlotActions.h"
#include "wrapperlib/src/midi/MidiConfigAssignments.h"
#include "wrapperlib/src/midi/OutputMidiManager.h"
#include "wrapperlib/src/velkaroprocessor/ProgramLoadWorker.h"
#include "wrapperlib/src/vst3/collaborators/ActionsFileReader.h"
#include "wrapperlib/src/vst3/collaborators/BlockProgramChanges.h"
#include "wrapperlib/src/vst3/collaborators/ConsoleParamNames.h"
#include "wrapperlib/src/vst3/collaborators/ControllerDescriptionFiles.h"
#include "wrapperlib/src/vst3/collaborators/ControllerEditorGui.h"
#include "wrapperlib/src/vst3/collaborators/ControllerHardwareBrowsing.h"
#include "wrapperlib/src/vst3/collaborators/ControllerKeyLights.h"
#include "wrapperlib/src/vst3/collaborators/ControllerMidiMapping.h"
#include "wrapperlib/src/vst3/collaborators/ControllerPreferences.h"
#include "wrapperlib/src/vst3/collaborators/ControllerProcessingObjects.h"
#include "wrapperlib/src/vst3/collaborators/ControllerSlotGuis.h"
#include "wrapperlib/src/vst3/collaborators/ControllerState.h"
#include "wrapperlib/src/vst3/collaborators/ControllerUndoRecording.h"
#include "wrapperlib/src/vst3/collaborators/EditFollowUps.h"
#include "wrapperlib/src/vst3/collaborators/EditorSettlingLink.h"
#include "wrapperlib/src/vst3/collaborators/EngineProgramMaker.h"
#include "wrapperlib/src/vst3/collaborators/EngineReadouts.h"
#include "wrapperlib/src/vst3/collaborators/FeedbackStreamBinding.h"
#include "wrapperlib/src/vst3/collaborators/HardwareControllerOutput.h"
#include "wrapperlib/src/vst3/collaborators/HostControllerInput.h"
#include "wrapperlib/src/vst3/collaborators/HostControllerRouting.h"
#include "wrapperlib/src/vst3/collaborators/HostParamInput.h"
#include "wrapperlib/src/vst3/collaborators/HostParamTable.h"
#include "wrapperlib/src/vst3/collaborators/HostProgramChanges.h"
#include "wrapperlib/src/vst3/collaborators/HostProgramTelling.h"
#include "wrapperlib/src/vst3/collaborators/HostRestartMarks.h"
#include "wrapperlib/src/vst3/collaborators/HostValueApplier.h"
#include "wrapperlib/src/vst3/collaborators/HostingParamViews.h"
#include "wrapperlib/src/vst3/collaborators/ListenerIdSequence.h"
#include "wrapperlib/src/vst3/collaborators/MappingReactions.h"
#include "wrapperlib/src/vst3/collaborators/MidiCCHelpers.h"
#include "wrapperlib/src/vst3/collaborators/ParamValueWriter.h"
#include "wrapperlib/src/vst3/collaborators/PartControllerRecords.h"
#include "wrapperlib/src/vst3/collaborators/PartEnginePreload.h"
#include "wrapperlib/src/vst3/collaborators/PartStateBlocks.h"
#include "wrapperlib/src/vst3/collaborators/PostedMessages.h"
#include "wrapperlib/src/vst3/collaborators/PresetBundleSamples.h"
#include "wrapperlib/src/vst3/collaborators/ProcessDataOwnerLink.h"
#include "wrapperlib/src/vst3/collaborators/RemoteConsoleLink.h"
#include "wrapperlib/src/vst3/collaborators/ReservedParamReactions.h"
#include "wrapperlib/src/vst3/collaborators/ReservedParamRows.h"
#include "wrapperlib/src/vst3/collaborators/ReservedParamValues.h"
#include "wrapperlib/src/vst3/collaborators/SamplesMissingPopupLink.h"
#include "wrapperlib/src/vst3/collaborators/ShownValueReports.h"
#include "wrapperlib/src/vst3/collaborators/SplitLearning.h"
#include "wrapperlib/src/vst3/collaborators/StandaloneHostEntry.h"
#include "wrapperlib/src/vst3/collaborators/Vst2AdapterLink.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Velkaro::WrapperLib
{

// Made by the object's constructor after the members it is handed (the
// slots, the preset side, the mapping manager, the flags) and gone before
// them; only the console and the message listener, which reach the object
// through it, go first. Its members are made top to bottom and go bottom to
// top, so a member may be handed one declared below it: it keeps a
// reference and reaches it only later.
struct BaseController::Collaborators
{
    explicit Collaborators(BaseController& self);

    Collaborators(const Collaborators&) = delete;
    Collaborators& operator=(const Collaborators&) = delete;

    BaseController& mSelf;
    ControllerDescriptionFiles mDescriptionFiles;
    // Each slot's ids of its reserved parameters; slot 0's go to the collaborators below.
    ReservedParamRows mReservedRows;
    ReservedParamValues mReservedValues{
        {mSelf.mDescProxy, mReservedRows, mSelf.mActionHost, mHostParamTable}};
    // The states applied, and the blocks that heard only part of one.
    PartStateBlocks mPartStates;
    ListenerIdSequence mListenerIds;
    MidiConfigAssignments mMidiAssignments{mSelf};
    MappingReactions mMappingReactions{mSelf.mParamMappingMgr, mSelf};
    ControllerPreferences mPreferences;
    ControllerUndoRecording mUndoRecording;
    // Destroyed before the parameters of the slots they listen to.
    std::array<SlotActions, kSlotCount> mSlotActions;
    // The samples a preset bundle carries, after the slots' samples managers.
    PresetBundleSamples mBundleSamples{kThisInstrumentId, mSelf.mSlots, mSlotActions};
    ActionsFileReader mActionsReader;
    HostProgramChanges mProgramChanges;
    // The host's states, with the identity and modified mark of the preset in force.
    ControllerState mState;
    HostProgramTelling mHostTelling;
    Vst2AdapterLink mVst2Link{mSelf, mState};
    MidiCCHelpers mMidiCCHelpers;
    // Before the processing objects, which hand it engine values: it goes after them.
    HardwareControllerOutput mHardwareOutput{mSelf, mSelf.mDescProxy, mReservedRows, mProcessing};
    // What the consoles reach of the object: it outlives them.
    RemoteConsoleLink mConsoleLink{mSelf, mConsoleParams};
    StandaloneHostEntry mStandaloneEntry{mSelf};
    ControllerProcessingObjects mProcessing;
    ControllerEditorGui mEditorGui;
    ControllerSlotGuis mSlotGuis;
    SamplesMissingPopupLink mSamplesPopup{mSlotActions, mEditorGui};
    EditorSettlingLink mSettlingLink{mSelf};
    PartControllerRecords mControllerRecords{mSelf.mDescProxy};
    SplitLearning mSplitLearning{mSelf.mParamMappingMgr, mReservedRows, mSelf, mSelf.mOutputHWDisplay,
                                 mSelf.mPresetManager};
    HostRestartMarks mHostRestartMarks;
    ControllerHardwareBrowsing mHardwareBrowsing;
    ControllerMidiMapping mMidiMapping;
    HostControllerInput mHostControllers;
    HostControllerRouting mHostControllerRouting;
    ControllerKeyLights mKeyLights;
    ReservedParamReactions mReservedReactions;
    FeedbackStreamBinding mStreamBinding{mSelf.mDescProxy, mSelf, mProcessing};
    PartEnginePreload mPartPreload;
    ConsoleParamNames mConsoleParams{mSelf.mDescProxy};
    HostingParamViews mHostingParams{mSelf.mDescProxy, mReservedRows, mMidiCCHelpers, mSelf.mSlots};
    HostParamTable mHostParamTable;
    // Host parameters that moved without the host, reported to it by the next block.
    ShownValueReports mShownValueReports{mHostParamTable.ById()};
    EngineReadouts mEngineReadouts{mSelf.mDescProxy,       mSelf,       mHostingParams,
                                   mHostParamTable.ById(), mProcessing, mSelf.mLoadingPreset,
                                   mSelf.mGuiVisible};
    EngineProgramMaker mProgramMaker;
    BlockProgramChanges mBlockPrograms{mProgramChanges};
    PostedMessages mPostedMessages{&BaseController::HoldsMessageThread};
    HostValueApplier mHostValues;
    EditFollowUps mEditFollowUps;
    ProcessDataOwnerLink mProcessDataLink{{mSelf, mHostValues, mMidiAssignments, mSelf.mEngineOutputOpen}};
    ParamValueWriter mValueWriter;
    HostParamInput mHostInput;
    ProgramLoadWorker::Client mProgramWorker{[&self = mSelf] { return self.ServeProgramsWithoutLoop(); }};
};

} // namespace Velkaro::WrapperLib
