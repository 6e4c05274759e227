#pragma once

// The plug-in object's private steps that more than one of its source files
// take, one struct per concern; only the object's own source files include
// this.
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

namespace Velkaro::WrapperLib
{

// What the state (ControllerState) asks of the object (BaseControllerState.cpp).
struct BaseController::StateSteps
{
    static std::int32_t StateApply(BaseController& self, JuceVelkaroLib::PresetData& preset,
                                   bool applyModifiedFlag);
    static void StateApplyValue(BaseController& self, std::uint32_t id, ParamValue value);
    static void StatePrefetchValue(const BaseController& self, std::uint32_t id) noexcept;
    static void StatePulsePresetLoading(BaseController& self);
    static void StateRestartHost(BaseController& self);
    static void RestoreControllerFromState(BaseController& self);
};

// The steps of a slot's parameters (BaseControllerParameters.cpp): making
// them, their macro rows, and the check of a value given to one.
struct BaseController::SlotParameterSteps
{
    // Slot 0's map-assignable parameters named "Part" + slot go back to their
    // defaults (origin: a preset load) when that slot's parameters are made.
    static void ResetPartMacroTargets(BaseController& self, std::uint32_t slot);
    static void ResolveReservedRows(BaseController& self, std::uint32_t slot);
    // The engine's read-backs moved values the host may write: the host reads
    // every value again (not while a preset or state is applied, which tells
    // it itself, nor under Ardour).
    static void TellHostEngineMovedValues(BaseController& self);
    static bool LoadSlotMappings(BaseController& self, std::uint32_t slot);
    static void RegisterReservedListeners(BaseController& self, bool add);
    static bool ValidateValue(const ParamDescriptor& descriptor, std::uint32_t paramId, ParamValue& value);
};

// The preset manager and preference stores, and the factory programs
// prepared for the engine (BaseControllerPresets.cpp).
struct BaseController::PresetSideSteps
{
    static void CreatePresetSide(BaseController& self);
    static void ReleasePresetSide(BaseController& self);
    static bool PrepareFactoryPrograms(BaseController& self);
};

// The program changes the host's blocks ask for (BaseControllerHostInput.cpp,
// BaseControllerProcessing.cpp).
struct BaseController::ProgramChangeSteps
{
    static std::uint64_t RequestBlockProgramChange(BaseController& self,
                                                   const BlockProgramChanges::Change& change,
                                                   bool applied = false) noexcept;
    static void AwaitProgramChange(BaseController& self, std::uint64_t request) noexcept;
    static bool ProgramChangeWaits(const BaseController& self) noexcept;
    static void LoadToldProgram(BaseController& self);
    // Wakes the worker for a program change that waits (any thread).
    static void WakeProgramWorker(BaseController& self) noexcept
    {
        ProgramLoadWorker::Instance().Wake(self.mCollab->mProgramWorker);
    }
};

// The delivery of the object's messages to the message thread and its
// listener there (BaseControllerMessages.cpp).
struct BaseController::MessageSteps
{
    static bool DeliverControllerMessage(BaseController& self, std::int32_t kind, std::int32_t value,
                                         std::int32_t slot, ParamValue paramValue);
    static void HandleSlotChanged(BaseController& self, std::int32_t reason, std::int32_t slot);
    // Refreshes the parameters of the slots whose state changed: slot 0 brings
    // the part slots that hold an instrument along.
    static void RefreshChangedSlots(BaseController& self, std::int32_t reason, std::uint32_t which);
    static bool LoadMonoStereoDefaultPreset(BaseController& self, float value);
    static void CreateMessageListener(BaseController& self);
    static void ReleaseMessageListener(BaseController& self);
};

// The processing objects made and released, and the engine primed
// (BaseControllerProcessing.cpp).
struct BaseController::ProcessingSteps
{
    static bool InitProcessing(BaseController& self);
    static void ReleaseProcessing(BaseController& self);
    static void PrimeEngine(BaseController& self, int blocks, Steinberg::int32 processMode);
};

// What the part GUIs (ControllerSlotGuis) ask of the object (BaseControllerSlotGui.cpp).
struct BaseController::SlotGuiSteps
{
    static JuceVelkaroLib::ISamplesManager* SlotGuiSamplesManager(BaseController& self, std::uint32_t slot);
    static void SlotGuiShown(BaseController& self, std::uint32_t slot, bool shown);
};

// A slot's actions: their preset locks, voice limits and the user's content
// folder (BaseControllerActions.cpp).
struct BaseController::ActionSteps
{
    static bool HasLockedPresetValues(BaseController& self, std::uint32_t slot);
    static void SelectVoiceLimiterInstrument(BaseController& self, std::uint32_t slot,
                                             std::uint32_t instrumentId);
    static std::string GetUserContentFolder();
};

} // namespace Velkaro::WrapperLib
