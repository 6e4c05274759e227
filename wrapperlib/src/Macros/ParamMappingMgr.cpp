#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include <algorithm>
#include <filesystem>

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/ParameterIds.h"

#include "basictools/Log.h"

namespace Velkaro::WrapperLib
{

namespace
{
constexpr const char* kMappingFileName = "mapping.pref.xml";
// Rows of the reserved internal table of slot 0 that publish map assignment.
constexpr uint32_t kMapAssignModeOnRow = 13;
constexpr uint32_t kCurrentMapAssignTargetRow = 16;
constexpr int32_t kInternalOrigin = 2;
} // namespace

ParamMappingMgr::ParamMappingMgr(IParamManager* paramManager,
                                 JuceVelkaroLib::IMidiAssignmentManager* midiAssignmentManager,
                                 InstrumentParamDescProxy* descriptors)
    : mParamManager(paramManager), mMidiAssignmentManager(midiAssignmentManager), mDescriptors(descriptors)
{
}

void ParamMappingMgr::UpdateMacrosFromParameters(uint32_t slot)
{
    if (!mEnabled || mUpdateHold || slot >= kSlotCount)
        return;
    // No macro is defined before mapping families are read: nothing to
    // refresh.
}

void ParamMappingMgr::ResetSlot(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    mMappingEdit[slot].store(0, std::memory_order_relaxed);
    if (slot == mCurrentSlot)
    {
        mMappingSource = kNoParam;
        mCurrentTargetId = kNoParam;
    }
}

bool ParamMappingMgr::LoadConfig(JuceVelkaroLib::IPresetManager* presetManager, uint32_t instrumentId,
                                 const std::string& resourcesFolder)
{
    if (mConfigLoaded)
        return true;
    mPresetManager = presetManager;
    mCurrentInstrumentId = instrumentId;
    const std::filesystem::path path = std::filesystem::path(resourcesFolder) / kMappingFileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        LogInfo("macro", "No param mapping file : " + path.string());
    mConfigLoaded = true;
    return true;
}

void ParamMappingMgr::SelectSlot(uint32_t slot, uint32_t instrumentId)
{
    if (slot >= kSlotCount)
        return;
    mCurrentSlot = slot;
    mCurrentInstrumentId = (slot == 0 && instrumentId == 0) ? kThisInstrumentId : instrumentId;
}

void ParamMappingMgr::Shutdown()
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        ResetSlot(slot);
    mPresetManager = nullptr;
    mConfigLoaded = false;
}

void ParamMappingMgr::SetMappingEdit(uint32_t slot, bool editing)
{
    if (slot < kSlotCount)
        mMappingEdit[slot].store(editing ? 1 : 0, std::memory_order_release);
}

bool ParamMappingMgr::IsMappingEdit(uint32_t slot) const
{
    return slot < kSlotCount && mMappingEdit[slot].load(std::memory_order_acquire) != 0;
}

bool ParamMappingMgr::IsAnyMappingEdit() const
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (IsMappingEdit(slot))
            return true;
    return false;
}

void ParamMappingMgr::SetTabHeld(uint32_t tab, bool held)
{
    if (tab >= kSlotCount)
        return;
    mTabHeld[tab] = held;
    if (mTabHeld[1] && mTabHeld[2])
        mTabGestureConsumed = true;
}

bool ParamMappingMgr::IsTabHeld(uint32_t tab) const
{
    return tab < kSlotCount && mTabHeld[tab];
}

bool ParamMappingMgr::AddTransferredId(uint32_t paramId)
{
    if (std::find(mTransferredIds.begin(), mTransferredIds.end(), paramId) != mTransferredIds.end())
        return true;
    mTransferredIds.push_back(paramId);
    return false;
}

bool ParamMappingMgr::IsMacroMapped(uint32_t) const
{
    return false;
}

bool ParamMappingMgr::InitMacroNames(int32_t, uint32_t macroIndex, bool single)
{
    // The main slot's macros come from the mapping families; without them
    // there are none.
    constexpr uint32_t macroCount = 0;
    if (single && macroIndex != kNoMacro && macroIndex >= macroCount)
    {
        CSingleton<CLog>::GetInstance()->Log("common", CLog::Error, "Trying to generate macro at ",
                                             macroIndex);
        return false;
    }
    return true;
}

void ParamMappingMgr::LoadCurrentSlot(int32_t, bool, bool, uint32_t, bool, std::optional<int32_t>, bool, bool,
                                      bool)
{
    // What is re-applied are the slot's family states; without mapping
    // families a slot has none, and nothing changes.
}

bool ParamMappingMgr::FindMappingFamily(uint32_t, uint32_t&) const
{
    return false;
}

bool ParamMappingMgr::FindMappingTarget(uint32_t, uint32_t&, uint32_t) const
{
    return false;
}

bool ParamMappingMgr::IsResolvedParamPlain(uint32_t) const
{
    return true;
}

bool ParamMappingMgr::IsResolvedParamStepped(uint32_t paramId) const
{
    uint32_t target = paramId;
    uint32_t mapped = 0;
    if (FindMappingFamily(paramId, mapped))
        target = mapped;
    const uint32_t slot = ParameterIds::GetSlot(target);
    if (mDescriptors == nullptr || slot >= kSlotCount || !mDescriptors->IsSlotMapped(slot))
        return false;
    return mDescriptors->GetDescriptor(target).GetItemCount() > 1;
}

void ParamMappingMgr::ToggleMacroTarget(uint32_t paramId)
{
    if (mCurrentSlot != 0 && ParameterIds::GetSlot(paramId) == 0)
    {
        CSingleton<CLog>::GetInstance()->Log("macro", CLog::Warning,
                                             "Cannot assign main parameter on a macro of a part.");
        return;
    }
    // The macros and their targets come from the mapping families; until
    // they are read no macro exists to take the parameter.
    LogInfo("macro", "No macro to map parameter " + std::to_string(paramId) + " onto");
}

void ParamMappingMgr::LinkSourceToTarget(uint32_t, uint32_t targetId, bool)
{
    mCurrentTargetId = static_cast<int32_t>(targetId);
}

void ParamMappingMgr::SetMappingTargetParam(int32_t paramId)
{
    if (mParamManager == nullptr)
        return;
    BaseParameter* target = mParamManager->GetReservedParamInterface(kCurrentMapAssignTargetRow, 0);
    if (target == nullptr)
        return;
    ParamValue value(paramId == kNoParam ? -1.0f : static_cast<float>(paramId));
    mParamManager->SetParamValue(kInternalOrigin, target->GetId(), value);
}

void ParamMappingMgr::SetMappingEditParam(bool on)
{
    if (mParamManager == nullptr)
        return;
    BaseParameter* mode = mParamManager->GetReservedParamInterface(kMapAssignModeOnRow, 0);
    if (mode == nullptr)
        return;
    ParamValue value(on ? 1.0f : 0.0f);
    mParamManager->SetParamValue(kInternalOrigin, mode->GetId(), value);
}

void ParamMappingMgr::CopyBaseValues(std::vector<BaseValue>&) const {}

void ParamMappingMgr::ComputeMappedValues(uint32_t, float, std::vector<MappedValue>& out) const
{
    out.clear();
}

std::vector<std::pair<uint32_t, float>>
ParamMappingMgr::GetAllMappablesAndAmountsForMapped(uint32_t paramId) const
{
    LogInfo("macro", "Can't find mapping family " + std::to_string(paramId));
    return {};
}

void ParamMappingMgr::ResetForPresetLoad(int flag)
{
    if (flag == 0)
        mSavedMacroState = mMacroState;
}

} // namespace Velkaro::WrapperLib
