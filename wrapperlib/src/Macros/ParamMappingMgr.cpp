/*
 * Keeps the per-slot record of which parameters the mapping rows drive, together with the editor's
 * state while mappings are assigned. Families, macro ids and watched targets sit in mSlots, base
 * values in mBaseValues, and each row's target is reached through ReadStoredTarget and
 * WriteStoredTarget, so a reset has to bring all of these into line. ResetSlot and SelectSlot end
 * with PublishTargets, while CopyBaseValues and ComputeMappedValues answer from mPublished without
 * touching mSlots. Map-assign mode and target go out as values of reserved parameters, which are
 * looked up again on each call.
 */
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include <algorithm>
#include <cstdio>

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/ParameterIds.h"

#include "basictools/Log.h"

namespace Velkaro::WrapperLib
{

namespace
{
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
    // ResetSlot relies on this index to turn a family's kCurrentSlot destination into a real slot
    // number.
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        mSlots[slot].mSlotIndex = slot;
    // Room for the first 100 entries without reallocation; it is not a limit.
    mBaseValues.reserve(100);
}

void ParamMappingMgr::ResetSlot(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    mMappingEdit[slot].store(0, std::memory_order_relaxed);
    // The source and target being assigned belong to the current slot, so resetting another slot
    // leaves them alone.
    if (slot == mCurrentSlot)
    {
        mMappingSource = kNoParam;
        mCurrentTargetId = kNoParam;
    }
    const auto forgetBaseValue = [this](uint32_t target)
    {
        mBaseValues.erase(std::remove_if(mBaseValues.begin(), mBaseValues.end(),
                                         [target](const BaseValue& entry)
                                         { return entry.paramId == target; }),
                          mBaseValues.end());
    };
    SlotMappingState& state = mSlots[slot];
    // The watched set is the only list of which base values to drop, so this loop has to run
    // before the set is cleared.
    for (const uint32_t target : state.mWatchedTargets)
        forgetBaseValue(target);
    state.mWatchedTargets.clear();
    state.mFamilies.clear();
    state.mMacroIds.clear();
    state.mMacroNameIds.clear();
    state.mMacroNames.clear();
    // Rows of the other slots that point into this one lose their target:
    // its parameters are about to be rebuilt.
    for (SlotMappingState& other : mSlots)
    {
        for (auto& [name, rows] : other.mFamilies)
        {
            const MappingFamily* family = FindFamily(name);
            int32_t destination = family != nullptr ? family->mDestinationSlot : MappingFamily::kAnySlot;
            if (destination == MappingFamily::kCurrentSlot)
                destination = static_cast<int32_t>(other.mSlotIndex);
            for (const uint32_t mappingParam : rows.mMappingParams)
            {
                // A row without a target must be skipped before the slot offset is added: -1 plus
                // an offset would look like a real id.
                int32_t target = ReadStoredTarget(mappingParam);
                if (target == kNoParam)
                    continue;
                // Rows with a fixed or current destination store their target relative to that
                // slot, so the offset restores the full id. With kAnySlot, also used here when the
                // family is not found, the stored number is already the full id.
                if (destination != MappingFamily::kAnySlot)
                    target += destination * static_cast<int32_t>(ParameterIds::kSlotStride);
                if (ParameterIds::GetSlot(static_cast<uint32_t>(target)) == slot)
                    WriteStoredTarget(mappingParam, kNoParam);
            }
        }
        // erase invalidates the iterator, so the base value is dropped first, while the id can
        // still be read, and the walk goes on from the iterator that erase returns.
        for (auto at = other.mWatchedTargets.begin(); at != other.mWatchedTargets.end();)
            if (ParameterIds::GetSlot(*at) == slot)
            {
                forgetBaseValue(*at);
                at = other.mWatchedTargets.erase(at);
            }
            else
                ++at;
    }
    // Comes last so that it runs on the cleared rows and watched sets, not on a half-reset state.
    PublishTargets();
}

void ParamMappingMgr::SelectSlot(uint32_t slot, uint32_t instrumentId)
{
    if (slot >= kSlotCount)
        return;
    mCurrentSlot = slot;
    // Only slot 0 replaces instrument id 0, by kThisInstrumentId (53); slot 1 with id 0 keeps 0.
    mCurrentInstrumentId = (slot == 0 && instrumentId == 0) ? kThisInstrumentId : instrumentId;
    // Rows of a mappable without a slot of its own follow the current slot.
    PublishTargets();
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
    // The release store pairs with the acquire load in IsMappingEdit: a thread that sees the new
    // flag also sees what was written before it was set.
    if (slot < kSlotCount)
        mMappingEdit[slot].store(editing ? 1 : 0, std::memory_order_release);
}

bool ParamMappingMgr::IsMappingEdit(uint32_t slot) const
{
    return slot < kSlotCount && mMappingEdit[slot].load(std::memory_order_acquire) != 0;
}

bool ParamMappingMgr::IsAnyMappingEdit() const
{
    // The flags are loaded one after another, so the answer is not a snapshot of all slots at one
    // instant.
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
    // Tabs 1 and 2 held together mark the gesture as consumed. Letting go of them does not undo
    // the mark; that takes SetTabGestureConsumed(false).
    if (mTabHeld[1] && mTabHeld[2])
        mTabGestureConsumed = true;
}

bool ParamMappingMgr::IsTabHeld(uint32_t tab) const
{
    return tab < kSlotCount && mTabHeld[tab];
}

bool ParamMappingMgr::AddTransferredId(uint32_t paramId)
{
    // The search keeps the list free of duplicates and in order of first arrival.
    if (std::find(mTransferredIds.begin(), mTransferredIds.end(), paramId) != mTransferredIds.end())
        return true;
    mTransferredIds.push_back(paramId);
    return false;
}

bool ParamMappingMgr::IsMacroMapped(uint32_t macroIndex) const
{
    if (mCurrentSlot >= kSlotCount)
        return false;
    // A 32-bit number needs at most eight hex digits and a terminator, so 16 bytes are enough.
    char number[16];
    std::snprintf(number, sizeof number, "%X", macroIndex + 1);
    return mSlots[mCurrentSlot].mFamilies.count(std::string("Macro") + number + "_Mapped") != 0;
}

bool ParamMappingMgr::InitMacroNames(int32_t, uint32_t macroIndex, bool single)
{
    const std::size_t macroCount = mSlots[0].mMacroIds.size();
    // Only a single request for a real index is checked. With 8 macros in slot 0, index 7 passes
    // and 8 is refused; kNoMacro passes although it is larger than any count.
    if (single && macroIndex != kNoMacro && macroIndex >= macroCount)
    {
        CSingleton<CLog>::GetInstance()->Log("common", CLog::Error, "Trying to generate macro at ",
                                             macroIndex);
        return false;
    }
    return true;
}

void ParamMappingMgr::ToggleMacroTarget(uint32_t paramId)
{
    // The refusal works one way: with slot 0 current, parameters of the other slots get past this
    // test.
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
    // A float holds whole numbers exactly only up to 16777216, so ids published this way have to
    // stay within that range.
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

// Being noexcept, this ends the program if an exception gets out, for instance from growing the
// vector. The vector is not cleared here, unlike in ComputeMappedValues.
void ParamMappingMgr::CopyBaseValues(std::vector<BaseValue>& out) const noexcept
{
    mPublished.CopyBaseValues(out);
}

void ParamMappingMgr::ComputeMappedValues(uint32_t sourceId, float sourceValue,
                                          std::vector<MappedValue>& out) const noexcept
{
    out.clear();
    mPublished.ComputeMappedValues(sourceId, sourceValue, out);
}

bool ParamMappingMgr::IsWatchedTarget(uint32_t paramId) const
{
    // Every slot is searched because a row may point at a parameter of another slot, so the
    // parameter's own slot does not tell who watches it.
    for (const SlotMappingState& state : mSlots)
        if (state.mWatchedTargets.count(paramId) != 0)
            return true;
    return false;
}

void ParamMappingMgr::ResetForPresetLoad(int flag)
{
    if (flag == 0)
        mSavedMacroState = mMacroState;
}

} // namespace Velkaro::WrapperLib
