// The plug-in object's side of presets and preferences: its preset manager,
// values that a preset or the preference file gives to parameters, and
// where the per-slot preference stores (ControllerPreferences) lie in the
// user's configuration folder.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetChildParameters.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "wrapperlib/src/actions/SamplesManager.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ParameterUndoableChange.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/collaborators/ISysexBankReader.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/collaborators/PresetParamWrapper.h"

namespace Velkaro::WrapperLib
{

// The plug-in object's steps only this file takes.
struct BaseController::PresetProgramSteps
{
    // The factory preset at path as the engine of slot 0 takes it; null when
    // it cannot be made (a multi preset, a file that does not read).
    static std::shared_ptr<const EngineProgram> MakeEngineProgram(BaseController& self,
                                                                  const std::string& path);
};

// Sets a reserved internal parameter by name (nothing when the slot has
// none of that name).
void BaseController::SetReservedInternalValue(const std::string& name, std::uint32_t slot, float value)
{
    if (slot >= kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return;
    std::uint32_t id = 0;
    if (!mDescProxy.FindFullParamIdByName(slot, name, id))
        return;
    ParamValue number(value);
    SetParamValue(InternalOrigin, id, number);
}

// Asked of the preset manager's parameter wrapper once there is one.
std::vector<std::uint32_t> BaseController::GetMidiAssignableParamIds(std::int32_t part)
{
    if (mPresetManager && mPresetManager->GetPresetParamWrapper() != nullptr)
        return mPresetManager->GetMidiAssignableParamIds(part);
    return mCollab->mMidiMapping.GetMidiAssignableParamIds(part);
}

// Gives a parameter a value a preset holds: validated, stored, told to
// its listeners and queued for the engine. With optimize, an unchanged
// value is left alone.
bool BaseController::SetParamFromPreset(std::uint32_t id, ParamValue value, bool optimize)
{
    const std::uint32_t slot = ParameterIds::GetSlot(id);
    if (slot >= kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return false;
    const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(id);
    BaseParameter* param = GetParameterById(id);
    if (param == nullptr || !SlotParameterSteps::ValidateValue(descriptor, id, value))
        return false;
    if (optimize && ParameterUndoableChange::AreSameValues(param->GetValue(), value))
        return true;
    param->StoreValue(value);
    param->SetValue(value, PresetLoadOrigin);
    mParamLinks.NoteLinkCondition(id);
    param->NotifyListeners(value, PresetLoadOrigin);
    PushParamToProcessor(id, value);
    return true;
}

// After a load through the preset manager: the host re-reads values.
void BaseController::OnPresetLoaded(std::int32_t)
{
    // The engine took the load's values already (or holds its program): the
    // values it read back before them, those it derives among them, stand
    // neither over the loaded values nor in a state saved meanwhile.
    if (!IsApplyingState())
    {
        // A program the audio thread handed the engine itself was read back
        // in that block already: those read-backs stand over its values.
        if (mEngineHoldsLoad.load(std::memory_order_acquire) &&
            mEngineHoldsLoadThread.load(std::memory_order_acquire) == std::this_thread::get_id())
            mCollab->mEngineReadouts.ShowReadoutsAfterHeldProgram();
        else
            mCollab->mEngineReadouts.DropReadoutsBeforeState();
    }
    if (mPresetManager)
        mCollab->mState.SetCurrentPresetId(mPresetManager->GetCurrentPreset().mId);
    mCollab->mState.SetPresetModified(mPresetManager ? mPresetManager->IsModified() : false);
    if (componentHandler != nullptr && IsInitialized() && !IsApplyingState())
    {
        componentHandler->restartComponent(Steinberg::Vst::kParamValuesChanged);
        mCollab->mHostTelling.TellProgramLoaded();
    }
}

// The preset manager and the preference stores: made by initialize once
// the parameters exist, saved and released by terminate.
void BaseController::PresetSideSteps::CreatePresetSide(BaseController& self)
{
    self.mPresetSide.Open(std::make_unique<PresetManager>(&self), self,
                          self.mCollab->mState.GetCurrentPresetId(), kThisInstrumentId,
                          self.mHostApplicationName, PluginVersion);
    // The samples managers follow the preset manager's loads.
    for (SlotActions& actions : self.mCollab->mSlotActions)
        if (actions.mSamplesManager)
            actions.mSamplesManager->SetPresetManager(self.mPresetManager.get());
    // Preferences live in the user's own configuration folder.
    const std::string base = GetUserConfigFolder() + "Tavorin/";
    self.mCollab->mPreferences.PlaceFiles(base);
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
        self.mCollab->mPreferences.LoadSlotPreferences(slot);
}

// Installs a new preset browser controller in the preset manager (the
// previous one goes), initialises it and starts filling its database.
void BaseController::CreatePresetBrowserController(const std::string& databasePath,
                                                   std::vector<std::string> instrumentNames)
{
    std::unique_ptr<JuceVelkaroLib::PresetBrowserController> browser =
        mPresetManager->CreatePresetBrowserController(databasePath, std::move(instrumentNames));
    // The factory presets the product ships stay in its resources; the
    // presets folder holds the user's own. Both are known before the manager
    // takes the controller and starts its one update pass over them.
    const std::string shipped = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    if (!shipped.empty())
        browser->SetShippedPresetsFolder(shipped + "Presets");
    mPresetManager->SetPresetBrowserController(std::move(browser));
}

void BaseController::PresetSideSteps::ReleasePresetSide(BaseController& self)
{
    // The history's preset changes refer to the manager. A walk resumed on
    // the message thread may be running one of them: the clear waits for it.
    RunOnMessageThread([&self] { self.mUndoSystem.ClearHistory(); });
    for (SlotActions& actions : self.mCollab->mSlotActions)
        if (actions.mSamplesManager)
            actions.mSamplesManager->SetPresetManager(nullptr);
    // The browser's timers fire on the message thread and write preferences
    // there (a legacy playlist import records that it ran): the statistics
    // and preference files are written under the message lock, and the
    // manager is freed there, so no timer callback can still be changing
    // what is saved or reading what is freed.
    RunOnMessageThread(
        [&self]
        {
            self.mPresetSide.Close(self,
                                   [&self]
                                   {
                                       for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
                                           if (self.mDescProxy.IsSlotMapped(slot))
                                               self.mCollab->mPreferences.SavePreferences(slot);
                                   });
        });
}

// The reader of a system-exclusive bank file; null when the product
// reads no such banks (this framework reads none).
std::unique_ptr<ISysexBankReader> BaseController::CreateSysexBankReader(const std::string& /*path*/)
{
    return nullptr;
}

// A slot's preference-file parameters written and saved (ControllerPreferences).
bool BaseController::StoreParamInPreferences(std::uint32_t slot, std::int32_t id)
{
    return mCollab->mPreferences.StoreParamInPreferences(slot, id);
}

std::shared_ptr<const EngineProgram>
BaseController::PresetProgramSteps::MakeEngineProgram(BaseController& self, const std::string& path)
{
    return self.mCollab->mProgramMaker.Make(path);
}

// Message thread, at the engine-output tick: prepares the next factory
// programs for the audio thread and tells it what it needs to choose
// them. True when programs are left to prepare.
bool BaseController::PresetSideSteps::PrepareFactoryPrograms(BaseController& self)
{
    // Only an instance that plays needs them: one a host only scans reads
    // no program files (activation or the first block asks for them).
    if (!self.GetPresetManager() || !self.mCollab->mProcessing.GetProcessDataManager() ||
        !self.mCollab->mProcessing.GetPlugInsManager() || !self.IsInitialized() || self.IsApplyingState() ||
        !(self.IsProcessStarted() || self.mProgramsWanted.load(std::memory_order_acquire)))
        return false;
    self.mCollab->mProgramChanges.PublishAudioChoice(self.mCollab->mHostControllers.MidiChannelFilterIndex());
    PreparedPrograms& prepared = self.mCollab->mProgramChanges.Prepared();
    if (!prepared.IsListed())
    {
        std::vector<std::string> paths;
        for (const FactoryProgram& program : self.mCollab->mProgramChanges.GetPrograms())
            paths.push_back(program.mPath);
        prepared.List(paths, GetDyLibFullPath());
    }
    // All at once: the first program change may come soon after the start.
    // Another instance's programs are taken as they are.
    return prepared.MakeSome([&self](const std::string& path)
                             { return PresetProgramSteps::MakeEngineProgram(self, path); },
                             self.mCollab->mProgramChanges.GetPrograms().size());
}

} // namespace Velkaro::WrapperLib
