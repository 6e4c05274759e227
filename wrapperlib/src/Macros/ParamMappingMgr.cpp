#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include <algorithm>
#include <filesystem>

#include "basictools/Log.h"

namespace Velkaro::WrapperLib
{

namespace
{
constexpr const char* kMappingFileName = "mapping.pref.xml";
}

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
