/*
 * Keeps, for each slot, which parameters the destination rows point to, and moves that state
 * through resets, slot changes, macro naming and assign mode. Edits go to the live per-slot lists
 * and to the stored targets in the rows' mapping parameters, and methods that change base values,
 * watched targets or the current slot end with PublishTargets. The value queries near the end read
 * mPublished instead of those lists. Several steps depend on mCurrentSlot and mCurrentTab, so
 * macro generation switches both temporarily and puts them back. Panel and selectors are refreshed
 * only after the state they display has changed, except during a slot reset.
 */
#include "wrapperlib/src/macros/ParamMappingMgr.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamSelector.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::WrapperLib
{

namespace
{
constexpr int32_t kInternalOrigin = InternalOrigin;
constexpr int32_t kMacroNameOrigin = kInternalOrigin;
// Only the first four macros get generated names and mappings.
constexpr std::size_t kGeneratedMacroCount = 4;
// Indexed by zero-based macro number, in step with the hardware positions in
// FindPartHardwareTarget: macro 2 is "Time" and takes position 5.
constexpr std::array<const char*, kGeneratedMacroCount> kDefaultMacroNames = {"Brightness", "Timbre", "Time",
                                                                              "Movement"};
} // namespace

ParamMappingMgr::ParamMappingMgr(IParamManager* paramManager,
                                 JuceVelkaroLib::IMidiAssignmentManager* midiAssignmentManager,
                                 InstrumentParamDescProxy* descriptors)
    : mParamManager(paramManager), mMidiAssignment(midiAssignmentManager), mDescProxy(descriptors)
{
    // Each state must know its own index, because ResetSlot uses it to resolve rows whose family
    // targets the current slot.
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        mSlots[slot].mSlotIndex = slot;
    mBaseValues.reserve(100);
}

void ParamMappingMgr::ClearBaseValues(bool keep)
{
    // With keep set the call does nothing at all, not even publish.
    if (keep)
        return;
    mBaseValues.clear();
    PublishTargets();
}

// Forgets everything held for one slot and detaches the other slots' rows from it. The panel and
// selectors are used first, so they must still be alive or already unregistered when this runs.
void ParamMappingMgr::ResetSlot(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    mMappingEdit[slot].store(0, std::memory_order_relaxed);
    // A part's panel shows its macro's current parameters once more, and
    // the part's selectors go blank, before the part's parameters are made
    // again.
    if (slot != 0 && mMacroPanel != nullptr && mCurrentTab == slot)
        mMacroPanel->RebindDestinationRows();
    for (const auto& [mappableId, selectors] : mSelectors)
        if (ParameterIds::GetSlot(mappableId) == slot)
            for (ParamSelector* selector : selectors)
                if (selector != nullptr)
                    selector->ShowText(std::string());
    // A half-finished assignment may refer to a parameter of this slot, so the pending target and
    // the current target are dropped with it.
    if (slot == mCurrentSlot)
    {
        mMapAssignTarget = kNoParam;
        mCurrentTargetId = kNoParam;
    }
    // Removes every entry for the target, not just the first. The id is taken by value, so the
    // caller may erase its own copy afterwards.
    const auto forgetBaseValue = [this](uint32_t target)
    {
        mBaseValues.erase(std::remove_if(mBaseValues.begin(), mBaseValues.end(),
                                         [target](const BaseValue& entry)
                                         { return entry.paramId == target; }),
                          mBaseValues.end());
    };
    SlotMappingState& state = mSlots[slot];
    // Base values go before the watched set is cleared, since that set is the only list here of
    // which ones to drop.
    for (const uint32_t target : state.mWatchedTargets)
        forgetBaseValue(target);
    state.mWatchedTargets.clear();
    // Clearing the families before the loop below means this slot's own rows are no longer visited
    // there, so their stored targets are left as they are.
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
            // A row whose family is unknown is treated as "any slot", which makes its stored
            // number count as a full id. A family on the current slot resolves to the slot that
            // owns the row, not to mCurrentSlot.
            int32_t destination = family != nullptr ? family->mDestinationSlot : MappingFamily::kAnySlot;
            if (destination == MappingFamily::kCurrentSlot)
                destination = static_cast<int32_t>(other.mSlotIndex);
            for (const uint32_t mappingParam : rows.mMappingParams)
            {
                // Stored targets are relative to the destination slot: a stored 5 with destination
                // 2 becomes 5 + 2 * kSlotStride, and the slot is then read back from that full id.
                const int32_t target =
                    MappingFamily::AbsoluteTarget(ReadStoredTarget(mappingParam), destination);
                if (target == kNoParam)
                    continue;
                const uint32_t targetSlot = ParameterIds::GetSlot(static_cast<uint32_t>(target));
                if (targetSlot >= kSlotCount)
                    GetLogger().Log("internal", CLog::Error, "GetSlotIdFromParamId", " out of range slot id ",
                                    targetSlot);
                else if (targetSlot == slot)
                    WriteStoredTarget(mappingParam, kNoParam);
            }
        }
        for (auto at = other.mWatchedTargets.begin(); at != other.mWatchedTargets.end();)
            if (ParameterIds::GetSlot(*at) == slot)
            {
                // The id is read before the erase, which invalidates this iterator; erase returns
                // the next one, so the loop advances only in the other branch.
                forgetBaseValue(*at);
                at = other.mWatchedTargets.erase(at);
            }
            else
                ++at;
    }
    PublishTargets();
}

void ParamMappingMgr::SelectSlot(uint32_t slot, uint32_t instrumentId)
{
    if (slot >= kSlotCount)
        return;
    mCurrentSlot = slot;
    // Only the main slot replaces instrument id 0 with kThisInstrumentId; for example, slot 3 with
    // id 0 keeps 0.
    mCurrentInstrumentId = (slot == 0 && instrumentId == 0) ? kThisInstrumentId : instrumentId;
    // Rows of a mappable without a slot of its own follow the current slot.
    PublishTargets();
}

// Listeners are removed before the slots are emptied, so the reserved parameters no longer call
// back during the resets.
void ParamMappingMgr::Shutdown()
{
    RegisterReservedListeners(false);
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        ResetSlot(slot);
    mPresetManager = nullptr;
    mConfigLoaded = false;
    mReservedFound = false;
}

void ParamMappingMgr::SetMappingEdit(uint32_t slot, bool editing)
{
    // The release store pairs with the acquire load in IsMappingEdit: a thread that sees the flag
    // set also sees what was written before it.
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

void ParamMappingMgr::SetSlotButtonHeld(uint32_t slot, bool held)
{
    if (slot >= kSlotCount)
        return;
    mSlots[slot].mButtonHeld = held;
    // The combined flag latches: holding 1 and then 2 sets it, and letting either go does not
    // clear it here.
    if (mSlots[1].mButtonHeld && mSlots[2].mButtonHeld)
        mButtonsCombined = true;
}

bool ParamMappingMgr::IsSlotButtonHeld(uint32_t slot) const
{
    return slot < kSlotCount && mSlots[slot].mButtonHeld;
}

// Returns true when the id was already listed, false when it has just been added: a first call
// with 7 gives false, a second gives true and leaves the list unchanged.
bool ParamMappingMgr::AddUniqueId(int32_t paramId)
{
    if (std::find(mTransferIds.begin(), mTransferIds.end(), paramId) != mTransferIds.end())
        return true;
    mTransferIds.push_back(paramId);
    return false;
}

// Takes a zero-based index within the current tab. One row with a target is enough; an index past
// the tab's macros or a missing family counts as not mapped.
bool ParamMappingMgr::IsMacroMapped(uint32_t macroIndex) const
{
    if (mCurrentTab >= kSlotCount || macroIndex >= mSlots[mCurrentTab].mMacroIds.size())
        return false;
    // Families are named with the macro's decimal number ("Macro10_Mapped").
    const auto& families = mSlots[mCurrentTab].mFamilies;
    const auto family = families.find(MappingFamily::MacroName(std::size_t{macroIndex} + 1));
    if (family == families.end())
        return false;
    const std::vector<uint32_t>& rows = family->second.mMappingParams;
    return std::any_of(rows.begin(), rows.end(),
                       [this](uint32_t row) { return ReadStoredTarget(row) != kNoParam; });
}

// Mode 1 assigns part 1's hardware targets and writes the default names, mode 2 assigns part 2's
// targets, and mode 0 does both in that order. Returns false only when a single macro is requested
// beyond the main slot's macros; kNoMacro is accepted as nothing to do.
bool ParamMappingMgr::InitMacroNames(int32_t mode, uint32_t macroIndex, bool single)
{
    // Generation works on the main slot; the tab and slot the GUI had come
    // back on every path out.
    struct CurrentRestore
    {
        ParamMappingMgr& mManager;
        uint32_t mTab;
        uint32_t mSlot;
        ~CurrentRestore()
        {
            mManager.mCurrentTab = mTab;
            mManager.mCurrentSlot = mSlot;
        }
    } restore{*this, mCurrentTab, mCurrentSlot};
    mCurrentTab = 0;
    mCurrentSlot = 0;

    const std::size_t macroCount = mSlots[0].mMacroIds.size();
    std::size_t first = 0;
    std::size_t last = macroCount;
    if (single)
    {
        if (macroIndex == kNoMacro)
            return true;
        if (macroIndex >= macroCount)
        {
            GetLogger().Log("common", CLog::Error, "Trying to generate macro at ", macroIndex);
            return false;
        }
        first = macroIndex;
        last = static_cast<std::size_t>(macroIndex) + 1;
    }
    // The cap applies to a single macro too. With six macros, a full run covers 0 to 3, while a
    // single request for index 5 gives first 5 and last 4, so the loop is skipped and the result
    // is still true.
    last = std::min(last, kGeneratedMacroCount);
    for (std::size_t i = first; i < last; ++i)
    {
        const std::string familyName = MappingFamily::MacroName(i + 1);
        // A macro without a generated family has no rows to assign to, so it is passed over before
        // the selection changes.
        if (mSlots[0].mFamilies.count(familyName) == 0)
            continue;
        SelectEditedMacro(static_cast<int32_t>(i));
        if (mode == 0 || mode == 1)
        {
            AssignParamToEditedMacro(FindPartHardwareTarget(1, i));
            WriteMacroName(i, kDefaultMacroNames[i]);
        }
        if (mode == 0 || mode == 2)
            AssignParamToEditedMacro(FindPartHardwareTarget(2, i));
    }
    return true;
}

// Follows two mappings, from the hardware source to the control it drives and from that control to
// its target. Returns kNoParam if either link is missing.
int32_t ParamMappingMgr::FindPartHardwareTarget(uint32_t part, std::size_t macroIndex)
{
    // The part's hardware controls at these places drive what the main
    // macros take over.
    static constexpr std::array<std::size_t, kGeneratedMacroCount> kHardwarePositions = {1, 3, 5, 7};
    // The index is tested before it is used in the position table. Macro 2 reads position 5, so
    // the family needs at least six sources.
    const auto family = mSlots[part].mFamilies.find("__HW_Mapped__");
    if (family == mSlots[part].mFamilies.end() || macroIndex >= kHardwarePositions.size() ||
        kHardwarePositions[macroIndex] >= family->second.mSources.size())
        return kNoParam;
    const int32_t source = family->second.mSources[kHardwarePositions[macroIndex]];
    if (source == kNoParam)
        return kNoParam;
    // The family lookup is made with the part as current slot, so that is switched for both
    // lookups and then put back. The second lookup takes the first one's result, and && keeps that
    // order.
    const uint32_t savedSlot = mCurrentSlot;
    mCurrentSlot = part;
    uint32_t control = 0;
    uint32_t target = 0;
    const bool found =
        FindMappingFamily(static_cast<uint32_t>(source), control) && FindMappingFamily(control, target);
    mCurrentSlot = savedSlot;
    return found ? static_cast<int32_t>(target) : kNoParam;
}

void ParamMappingMgr::OnMacroNameParamChanged(uint32_t paramId)
{
    // While the editor is built the names are picked up afterwards.
    const uint32_t slot = ParameterIds::GetSlot(paramId);
    if (mGuiRebuild || mParamManager == nullptr || slot >= kSlotCount)
        return;
    SlotMappingState& state = mSlots[slot];
    // Name ids, names and macro ids are parallel lists, so the position found here selects the
    // same macro in all three. Their lengths may differ, hence the separate bound checks.
    const auto at =
        std::find(state.mMacroNameIds.begin(), state.mMacroNameIds.end(), static_cast<int32_t>(paramId));
    if (at == state.mMacroNameIds.end())
        return;
    const auto position = static_cast<std::size_t>(at - state.mMacroNameIds.begin());
    if (position >= state.mMacroNames.size())
        return;
    mMappingChanged = true;
    std::string name;
    try
    {
        const ParamValue& value = mParamManager->GetParamInterface(paramId).GetValue();
        if (!value.IsFloat() && value.GetSize() > 0)
        {
            const char* bytes = reinterpret_cast<const char*>(value.GetData());
            // The data need not end in a zero byte, as WriteMacroName stores only the characters,
            // so the scan is limited to the value's size. A float or empty value leaves the name
            // empty.
            name.assign(bytes, strnlen(bytes, value.GetSize()));
        }
    }
    catch (const std::exception&)
    {
        // If the parameter cannot be read, the previous name stays in place.
        return;
    }
    state.mMacroNames[position] = std::move(name);
    if (position >= state.mMacroIds.size())
        return;
    // What shows the macro's name follows it: its own selectors and those
    // of every mappable that drives it.
    const uint32_t macro = state.mMacroIds[position];
    RefreshSelectors(macro, kNoParam, kNoParam);
    RefreshParamTitle(static_cast<int32_t>(macro));
    for (const MappableAmount& line : GetAllMappablesAndAmountsForMapped(macro))
        if (line.mSource != kNoParam)
            RefreshSelectors(static_cast<uint32_t>(line.mSource), static_cast<int32_t>(macro), kNoParam);
    if (mMacroPanel != nullptr)
        mMacroPanel->RefreshCaption();
}

void ParamMappingMgr::ApplyModeToAllMappings(bool building)
{
    // Must be set before the names are taken: while it is true, OnMacroNameParamChanged returns at
    // once, so the loop below has effect only when building is false.
    mGuiRebuild = building;
    // The selectors show every line again, those of a GUI built meanwhile
    // too; the names are taken again once the GUI is built.
    UpdateAllSelectors();
    if (mCurrentTab >= kSlotCount)
        return;
    // Iterates over a copy, so the loop stays valid even if a refresh changes the slot's list.
    const std::vector<int32_t> names = mSlots[mCurrentTab].mMacroNameIds;
    for (const int32_t id : names)
        if (id != kNoParam)
            OnMacroNameParamChanged(static_cast<uint32_t>(id));
}

void ParamMappingMgr::WriteMacroName(std::size_t macroIndex, const std::string& name)
{
    if (mParamManager == nullptr || macroIndex >= mSlots[0].mMacroNameIds.size())
        return;
    const int32_t nameId = mSlots[0].mMacroNameIds[macroIndex];
    if (nameId == kNoParam)
        return;
    ParamValue data(name.data(), name.size());
    mParamManager->SetParamValue(kMacroNameOrigin, static_cast<uint32_t>(nameId), data);
}

// Switches the assign mode through its reserved parameter. Without a parameter manager or that
// parameter, the mode flag stays unchanged too. This is separate from the per-slot flags of
// SetMappingEdit.
void ParamMappingMgr::SetMappingEditParam(bool on)
{
    if (mParamManager == nullptr)
        return;
    BaseParameter* mode = FindReservedParam(ReservedParamNames::kMapAssignModeOn);
    if (mode == nullptr)
        return;
    ParamValue value(on ? 1.0f : 0.0f);
    mParamManager->SetParamValue(kInternalOrigin, mode->GetId(), value);
    mMapAssignMode = on;
    // Comes after the flag is updated, because the button displays the assign mode.
    if (mMacroPanel != nullptr)
        mMacroPanel->RepaintAddDestinationButton();
}

void ParamMappingMgr::CopyBaseValues(std::vector<BaseValue>& out) const noexcept
{
    mPublished.CopyBaseValues(out);
}

void ParamMappingMgr::ComputeMappedValues(uint32_t sourceId, float sourceValue,
                                          std::vector<MappedValue>& out) const noexcept
{
    // Earlier results are discarded, so an empty list means the source drives nothing; a vector
    // reused between calls keeps its capacity.
    out.clear();
    mPublished.ComputeMappedValues(sourceId, sourceValue, out);
}

// A target counts if any slot watches it, whichever slot the parameter itself belongs to.
bool ParamMappingMgr::IsWatchedTarget(uint32_t paramId) const
{
    for (const SlotMappingState& state : mSlots)
        if (state.mWatchedTargets.count(paramId) != 0)
            return true;
    return false;
}

void ParamMappingMgr::ResetForPresetLoad(int flag)
{
    // Only flag 0 takes the snapshot of the macro state; other values leave the earlier one
    // untouched.
    if (flag == 0)
        mSavedMacroState = mMacroState;
}

} // namespace Velkaro::WrapperLib
