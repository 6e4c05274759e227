// What the state (ControllerState) asks of the plug-in object: the
// parameters a state sets, the engine's preset-loading marker, and the
// hardware controller a restored state names.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"

#include "wrapperlib/src/actions/SamplesManager.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>

namespace Velkaro::WrapperLib
{

using namespace Steinberg;

// A host's state applied to slot 0.
std::int32_t BaseController::StateSteps::StateApply(BaseController& self, JuceVelkaroLib::PresetData& preset,
                                                    bool applyModifiedFlag)
{
    self.mInHostSetState = true;
    const std::int32_t result = self.setStateFromPresetData(preset, applyModifiedFlag);
    self.mInHostSetState = false;
    return result;
}

// A state's value is given only to a slot-0 parameter saved in states or
// presets.
void BaseController::StateSteps::StateApplyValue(BaseController& self, std::uint32_t id, ParamValue value)
{
    if (ParameterIds::GetSlot(id) != 0)
        return;
    const ParamDescriptor& descriptor = self.mDescProxy.GetDescriptor(id);
    if (!descriptor.mSavedInState && !descriptor.mSavedInPreset)
        return;
    BaseParameter* param = self.GetParameterById(id);
    if (param == nullptr || !SlotParameterSteps::ValidateValue(descriptor, id, value))
        return;
    param->StoreValue(value);
    param->SetValue(value, PresetLoadOrigin);
    // A value the engine sets itself is shown as the state's instance
    // showed it until this engine reads its own back; the engine never
    // takes it from here.
    if (HostingParamViews::IsShownOnly(id, descriptor))
        return;
    self.mParamLinks.NoteLinkCondition(id);
    param->NotifyListeners(value, PresetLoadOrigin);
    // A single-component plug-in has no host round trip for values it
    // sets itself: the engine gets them from here, those the state changes.
    self.PushParamToProcessor(id, value, true);
}

// A hint that a state's value for id will be given soon.
void BaseController::StateSteps::StatePrefetchValue(const BaseController& self, std::uint32_t id) noexcept
{
    if (ParameterIds::GetSlot(id) != 0 || !self.mDescProxy.IsSlotMapped(0))
        return;
    const std::uint32_t index = ParameterIds::GetIndex(id);
    const bool internal = ParameterIds::IsInternal(id);
    if (index >= (internal ? self.mDescProxy.GetInternalParamCount(0) : self.mDescProxy.GetVstParamCount(0)))
        return;
    // A value's set reads the first lines of both objects; a prefetch past an
    // object's end is harmless.
    const auto ahead = [](const void* object, int lines)
    {
        for (int line = 0; line < lines; ++line)
            __builtin_prefetch(static_cast<const char*>(object) + 64 * line);
    };
    ahead(&self.mDescProxy.GetDescriptor(id), 4);
    const BaseParameter* param = nullptr;
    if (internal)
    {
        const auto& list = self.mSlots[0].mInternalParameters;
        param = index < list.size() ? list[index].get() : nullptr;
    }
    else
    {
        param = self.mCollab->mHostParamTable.Find(id);
    }
    if (param != nullptr)
        ahead(param, 3);
}

// The engine's preset-loading marker.
void BaseController::StateSteps::StatePulsePresetLoading(BaseController& self)
{
    // Raised and lowered in the engine's queue: the records an engine module
    // derives from others are derived again instead of standing as they were
    // saved. The id is an internal one (its top bit set): only -1 means none.
    // The engine's read-backs so far predate these values: they wait until
    // the engine has read back its own after them.
    self.mCollab->mEngineReadouts.DropReadoutsBeforeState();
    const std::int32_t loadingMarker = self.mCollab->mReservedRows.Ids(0)[ReservedParamNames::kPresetLoading];
    if (loadingMarker != -1)
        for (const float marker : {1.0f, 0.0f})
            self.PushParamToProcessor(static_cast<std::uint32_t>(loadingMarker), ParamValue(marker));
}

// The host re-reads every value.
void BaseController::StateSteps::StateRestartHost(BaseController& self)
{
    if (self.componentHandler == nullptr || !self.IsInitialized())
        return;
    // Ardour, loading a preset file, holds through setState the lock its
    // restartComponent waits for, from whichever thread it comes: told from
    // inside its own call, it never returns. It reads the values again
    // itself once the state is set; other hosts (a preset-file load of the
    // toolkit's hosts among them) learn the new values only from this call.
    if (self.mInHostSetState && self.IsArdourHost())
        return;
    self.componentHandler->restartComponent(Vst::kParamValuesChanged);
}

// After a host state was applied: the hardware controller it names
// becomes the current one again, and "MIDI Controller" shows it.
void BaseController::StateSteps::RestoreControllerFromState(BaseController& self)
{
    const std::int32_t nameId =
        self.mCollab->mReservedRows.InternalIds(0)[ReservedParamNames::kMidiControllerName];
    if (nameId == -1)
        return;
    std::uint32_t size = 0;
    const void* data = nullptr;
    self.GetParamData(static_cast<std::uint32_t>(nameId), &size, &data);
    std::string name = data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string();
    // The name fills its data parameter padded with zero bytes.
    name = name.substr(0, name.find('\0'));
    self.SetControllerName(name);
    self.mCollab->mHardwareOutput.SetCurrentControllerByName(name);
    GetLogger().Log("state", CLog::Notice, "Reset the midi controller config to ", name,
                    " for state except for standalone");
    const std::int32_t selection =
        self.mCollab->mReservedRows.InternalIds(0)[ReservedParamNames::kMidiController];
    if (selection == -1)
        return;
    const auto& items = self.mDescProxy.GetDescriptor(static_cast<std::uint32_t>(selection)).GetItemNames();
    const auto found = std::find(items.begin(), items.end(), name);
    if (found == items.end())
        return;
    const auto index = static_cast<float>(found - items.begin());
    ParamValue position(items.size() == 1 ? 0.0f : index / static_cast<float>(items.size() - 1));
    self.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(selection), position);
}

// The state lives in its collaborator (ControllerState). The whole state
// is the component's (IComponent::getState and setState); the edit
// controller's is empty, so a host does not keep every value twice.
Steinberg::tresult BaseController::setComponentSideState(Steinberg::IBStream* state)
{
    return mCollab->mState.setState(state);
}

Steinberg::tresult BaseController::getComponentSideState(Steinberg::IBStream* state)
{
    // A host that does not pump its loop saves on the loop's thread while
    // the program worker may be loading what its blocks chose: the state is
    // written once that load is done, never beside it.
    const Vst3::MessageThreadScope::BetweenTurns turn;
    return mCollab->mState.getState(state);
}

Steinberg::tresult BaseController::setControllerSideState(Steinberg::IBStream* state)
{
    return mCollab->mState.setControllerState(state);
}

Steinberg::tresult PLUGIN_API BaseController::setComponentState(Steinberg::IBStream* state)
{
    return mCollab->mState.setComponentState(state);
}

std::int32_t BaseController::setStateFromPresetData(JuceVelkaroLib::PresetData& preset,
                                                    bool applyModifiedFlag)
{
    return mCollab->mState.setStateFromPresetData(preset, applyModifiedFlag);
}

std::int32_t BaseController::readState(Steinberg::IBStream* state, JuceVelkaroLib::PresetData& out)
{
    return mCollab->mState.readState(state, out);
}

} // namespace Velkaro::WrapperLib
