// Pointing mapping lines at parameters: what the macro GUI and the plug-in
// object call to choose, publish and change the targets of macros and
// proxies, and the look-ups they need for it.
#include "wrapperlib/src/macros/ParamMappingMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/interfaces/IUndoSystem.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ItemList.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

namespace Velkaro::WrapperLib
{

namespace
{

// Passed as the origin of the writes that publish assignment state in reserved parameters, and of
// the slot load in ReloadMappingForCurrentSlot. Line, macro and target writes carry
// kAssignLineOrigin instead, so the two kinds can be told apart by origin.
constexpr int32_t kAssignPublishOrigin = InternalOrigin;
constexpr int32_t kAssignMacroSelectOrigin = kFirstListenerId;
// Writes to line parameters, macros and targets.
constexpr int32_t kAssignLineOrigin = MacroOrigin;
// Envelope positions closer than this count as the same.
constexpr float kAssignEpsilon = 1e-6f;
// A chain of proxies is followed this far at most: a chain that loops back
// on itself must not recurse without end.
constexpr int kAssignMaxProxyDepth = 16;

// Points 0..k of an envelope of n points are in use, k from its point-count
// value.
std::size_t AssignSegmentsInUse(float pointCountValue, std::size_t points)
{
    // An empty envelope has to leave here: the clamp below would otherwise get an upper bound of
    // -1 under a lower bound of 0, which std::clamp does not allow.
    if (points == 0)
        return 0;
    // The stored value is k divided by the number of points, and the product is cut to a whole
    // number. With 4 points, 0.25 gives k = 1 and 0.5 gives k = 2, while 1.0 gives 4 and is
    // clamped to 3. So k is the number of segments in use and also a valid index of the last point
    // in use.
    const auto k = static_cast<int64_t>(pointCountValue * static_cast<float>(points));
    return static_cast<std::size_t>(std::clamp<int64_t>(k, 0, static_cast<int64_t>(points) - 1));
}

} // namespace

// Publishes which parameter the assignment works on, or kNoParam for none. The member is set
// before the checks, so the manager's own record is right even when there is no parameter manager
// or the reserved parameter does not exist.
void ParamMappingMgr::SetCurrentMapAssignTarget(int32_t paramId)
{
    // The manager keeps what it published: the GUI asks it which parameter
    // map assignment works on.
    mCurrentTargetId = paramId;
    if (mParamManager == nullptr)
        return;
    BaseParameter* target = FindReservedParam(ReservedParamNames::kCurrentMapAssignTargetParamId);
    if (target == nullptr)
        return;
    // The id travels as a plain number in a float, not scaled to 0..1: id 300 goes out as 300.0.
    // No target goes out as -1.0.
    ParamValue value(paramId == kNoParam ? -1.0f : static_cast<float>(paramId));
    mParamManager->SetParamValue(kAssignPublishOrigin, target->GetId(), value);
}

// Publishes an id together with a flag in one data value, so whoever reads the parameter gets both
// from a single write. Does nothing when the manager or the reserved parameter is missing.
void ParamMappingMgr::SetMacroAssignedParamIdChanged(int32_t paramId, bool flag)
{
    if (mParamManager == nullptr)
        return;
    BaseParameter* changed = FindReservedParam(ReservedParamNames::kMacroAssignedParamIdChanged);
    if (changed == nullptr)
        return;
    // The id, then the flag byte and three zero bytes.
    uint8_t bytes[8] = {};
    // The id is copied in the machine's own byte order, so a reader in this process gets it back
    // with the same memcpy. The array starts zeroed, which keeps bytes 5 to 7 at zero.
    std::memcpy(bytes, &paramId, sizeof paramId);
    bytes[4] = flag ? 1 : 0;
    ParamValue data(bytes, sizeof bytes);
    mParamManager->SetParamValue(kAssignPublishOrigin, changed->GetId(), data);
}

// Starts an assignment from the mappable the user picked. It first decides which mappable will
// receive the next target and keeps it in mMapAssignTarget, then publishes and returns the target
// that mappable drives at the moment. The two ids differ: one is the source of a line, the other
// its end.
int32_t ParamMappingMgr::BeginAssign(uint32_t paramId)
{
    const bool none = static_cast<int32_t>(paramId) == kNoParam;
    const uint32_t slot = none ? 0 : ParameterIds::GetSlot(paramId);
    const MappableParamInfo* entry = nullptr;
    if (!none && slot < kSlotCount)
    {
        const auto found = mSlots[slot].mMappables.find(paramId);
        if (found != mSlots[slot].mMappables.end())
            entry = &found->second;
    }
    const ParamDescriptor* descriptor =
        entry != nullptr ? FindDescriptor(static_cast<int32_t>(paramId)) : nullptr;
    // Stays kNoParam, which ends any running assignment, for no id, a slot out of range, an id
    // that is not among its slot's mappables, a descriptor that is not mappable, and a
    // non-assignable mappable whose line count is not 1.
    int32_t chosen = kNoParam;
    if (descriptor != nullptr && descriptor->mMappable)
    {
        if (descriptor->mMapAssignable)
            chosen = static_cast<int32_t>(paramId);
        else if (entry->mNbMapping == 1)
        {
            // A proxy the user may not assign stands for what it drives; a
            // free one takes the first assignable mappable of the edited
            // part that drives nothing yet.
            uint32_t stored = 0;
            if (mCurrentSlot < kSlotCount && FindMappableInSlots(paramId) != nullptr &&
                FindMappingFamily(paramId, stored))
                chosen = static_cast<int32_t>(stored);
            else
            {
                // If no candidate passes the tests below, the mappable chosen by the previous call
                // stays the one under assignment.
                chosen = mMapAssignTarget;
                for (const auto& [candidateId, candidate] : mSlots[slot].mMappables)
                {
                    const ParamDescriptor* own = FindDescriptor(static_cast<int32_t>(candidateId));
                    uint32_t itsTarget = 0;
                    // A candidate must be mappable, open to assignment by the user, and mapped to
                    // the slot of the tab being edited. Candidates that already drive a target are
                    // passed over after this, so an existing mapping is not taken over.
                    if (own == nullptr || !own->mMappable || !own->mMapAssignable ||
                        candidate.mMappedSlot != static_cast<int32_t>(mCurrentTab))
                        continue;
                    if (mCurrentSlot < kSlotCount && FindMappableInSlots(candidateId) != nullptr &&
                        FindMappingFamily(candidateId, itsTarget))
                        continue;
                    chosen = static_cast<int32_t>(candidateId);
                    // Points the proxy at the candidate, so the next BeginAssign on the same proxy
                    // finds a stored target and takes the branch above. The loop is left right
                    // after the call and does not step through the map again.
                    SetMappedParameterModel(paramId, chosen, 0);
                    break;
                }
            }
        }
    }
    mMapAssignTarget = chosen;
    // What the GUI shows as the target of the assignment: the stored target
    // of a one-line mappable under assignment.
    int32_t published = kNoParam;
    uint32_t target = 0;
    // The line count tested is that of the picked mappable, not of the chosen one. A macro with
    // two or more lines has no single target to show, so kNoParam is published for it.
    if (chosen != kNoParam && entry != nullptr && entry->mNbMapping < 2 && mCurrentSlot < kSlotCount &&
        FindMappingFamily(static_cast<uint32_t>(chosen), target))
        published = static_cast<int32_t>(target);
    SetCurrentMapAssignTarget(published);
    return published;
}

// Finds the 1-based number of the macro behind a parameter. If the id is in its slot's macro list,
// its position gives the number: the third entry has index 2 and yields 3. Otherwise the id is
// replaced by the target it drives and the search repeats. On false, number is left untouched.
bool ParamMappingMgr::GetMacroNumber(uint32_t paramId, uint32_t& number) const
{
    for (int depth = 0; depth < kAssignMaxProxyDepth; ++depth)
    {
        const uint32_t slot = ParameterIds::GetSlot(paramId);
        if (slot < kSlotCount)
        {
            const std::vector<uint32_t>& macros = mSlots[slot].mMacroIds;
            const auto at = std::find(macros.begin(), macros.end(), paramId);
            if (at != macros.end())
            {
                number = static_cast<uint32_t>(at - macros.begin()) + 1;
                return true;
            }
        }
        else
            InstrumentParamDescProxy::LogSlotOutOfRange(slot, kSlotCount);
        uint32_t target = 0;
        if (!FindMappingFamily(paramId, target))
            return false;
        paramId = target;
    }
    return false;
}

// Works out the name to show for a parameter. A names rule wins over a display rule, and both win
// over the mapping. Without either, a macro takes its given name, and a proxy hands over to its
// target, which goes through the same steps in the next round. The prefix is appended to and not
// cleared, so callers pass it in empty.
void ParamMappingMgr::GetParamDisplayName(uint32_t paramId, std::string& name, std::string& prefix) const
{
    for (int depth = 0; depth < kAssignMaxProxyDepth; ++depth)
    {
        const uint32_t slot = ParameterIds::GetSlot(paramId);
        if (slot >= kSlotCount)
            InstrumentParamDescProxy::LogSlotOutOfRange(slot, kSlotCount);
        if (mDescProxy == nullptr || slot >= kSlotCount || !mDescProxy->IsSlotMapped(slot))
        {
            name.clear();
            return;
        }
        const ParamDescriptor& descriptor = mDescProxy->GetDescriptor(paramId);
        name = descriptor.mDisplayName;
        const ParamMappingInstrumentData& data = mInstrumentData[InstrumentIndex(mSlots[slot].mInstrumentId)];

        // A display item names the parameter, maybe only on one item of a
        // list parameter.
        const MappingDisplayItem* shown = nullptr;
        // The first rule that fits wins, so the order of mDisplays matters. A conditional rule
        // fits while the condition parameter, which must be a list, stands on the item
        // mConditionStep. If that parameter cannot be found or read, the rule is skipped and later
        // ones still get their chance.
        for (const MappingDisplayItem& rule : data.mDisplays)
        {
            if (rule.mParam != descriptor.mName)
                continue;
            if (!rule.mConditionParam.empty())
            {
                uint32_t condition = 0;
                if (!mDescProxy->FindFullParamIdByName(slot, rule.mConditionParam, condition))
                    continue;
                const ParamDescriptor& conditionDescriptor = mDescProxy->GetDescriptor(condition);
                if (!conditionDescriptor.mIsList || mParamManager == nullptr)
                    continue;
                const int32_t item =
                    ItemIndexOf(mParamManager->GetParamValue(condition), conditionDescriptor.GetItemCount());
                if (item != rule.mConditionStep)
                    continue;
            }
            shown = &rule;
            break;
        }
        // A names rule takes the text another parameter holds.
        for (const auto& [named, holder] : data.mNames)
        {
            uint32_t namedId = 0;
            // Rules hold names, so each one is turned into a full id in this slot before
            // comparing. A rule whose name does not exist in the slot is passed over.
            if (!mDescProxy->FindFullParamIdByName(slot, named, namedId) || namedId != paramId)
                continue;
            uint32_t holderId = 0;
            if (mDescProxy->FindFullParamIdByName(slot, holder, holderId))
            {
                // Without a parameter manager the text cannot be read, and the name stays the
                // descriptor's display name set above.
                if (mParamManager == nullptr)
                    return;
                try
                {
                    const ParamValue& value = mParamManager->GetParamInterface(holderId).GetValue();
                    if (value.IsData())
                    {
                        const char* bytes = reinterpret_cast<const char*>(value.GetData());
                        // The text may fill the whole data block without a terminating zero, so
                        // its length is bounded by the block's size.
                        name.assign(bytes, strnlen(bytes, value.GetSize()));
                    }
                    else
                        name.clear();
                }
                catch (const std::exception&)
                {
                    name.clear();
                }
                return;
            }
            // The rule names this parameter but its holder does not exist. The display rule found
            // earlier is dropped as well, so the name goes on from the descriptor and the mapping.
            shown = nullptr;
            break;
        }
        if (shown != nullptr)
        {
            name = shown->mDisplayName;
            return;
        }
        if (!descriptor.mMappable)
            return;
        const auto own = mSlots[slot].mMappables.find(paramId);
        if (own == mSlots[slot].mMappables.end())
            return;
        // A macro keeps a name of its own instead of its target's. The name is looked up by the
        // macro's position in the edited slot's list. A macro outside that list, or one with no
        // stored name, shows the descriptor's display name.
        if (own->second.mNbMapping >= 2)
        {
            if (mCurrentSlot >= kSlotCount)
                return;
            const SlotMappingState& current = mSlots[mCurrentSlot];
            const auto at = std::find(current.mMacroIds.begin(), current.mMacroIds.end(), paramId);
            const auto position = static_cast<std::size_t>(at - current.mMacroIds.begin());
            if (at != current.mMacroIds.end() && position < current.mMacroNames.size())
                name = current.mMacroNames[position];
            if (name.empty())
                name = descriptor.mDisplayName;
            return;
        }
        if (mCurrentSlot >= kSlotCount)
            return;
        const MappableParamInfo* entry = FindMappableInSlots(paramId);
        uint32_t target = 0;
        // A proxy that drives nothing has no name of its own to show, so the result is empty.
        if (entry == nullptr || !ResolveMappingTarget(paramId, *entry, 0, target))
        {
            name.clear();
            return;
        }
        const uint32_t targetSlot = ParameterIds::GetSlot(target);
        // Prefixes are added from the outside in, each chosen by the slot of the target just
        // reached. A chain that picks up "A " and then "B " before ending at Volume leaves the
        // prefix "A B " and the name Volume.
        if (entry->mFamily != nullptr && targetSlot < entry->mFamily->mSlotPrefixes.size())
            prefix += entry->mFamily->mSlotPrefixes[targetSlot];
        paramId = target;
    }
    // Reached after kAssignMaxProxyDepth rounds without an end, for instance when proxies point at
    // each other. No name is better founded than another then, so none is given.
    name.clear();
}

std::string ParamMappingMgr::GetParamDisplayText(int32_t paramId, bool withPrefix) const
{
    if (paramId == kNoParam)
        return std::string();
    std::string name;
    std::string prefix;
    GetParamDisplayName(static_cast<uint32_t>(paramId), name, prefix);
    if (!withPrefix)
        return name;
    // A prefix is not shown alone: without a name the text is empty, which lets RefreshParamTitle
    // fall back to the descriptor's name.
    return name.empty() ? std::string() : prefix + name;
}

// Sets the title the parameter manager holds for a parameter and for the proxies that show it.
// Titles of proxies come from their target, so a change at one end has to travel back through
// them. At most kAssignMaxProxyDepth parameters are renamed in one call, counted over all branches
// together.
void ParamMappingMgr::RefreshParamTitle(int32_t paramId)
{
    // Proxies of proxies, each once: a chain that loops ends.
    std::vector<int32_t> pending{paramId};
    std::vector<int32_t> done;
    while (!pending.empty() && done.size() < static_cast<std::size_t>(kAssignMaxProxyDepth))
    {
        const int32_t id = pending.back();
        pending.pop_back();
        if (id == kNoParam || mParamManager == nullptr ||
            std::find(done.begin(), done.end(), id) != done.end())
            continue;
        done.push_back(id);
        std::string title = GetParamDisplayText(id, true);
        const uint32_t slot = ParameterIds::GetSlot(static_cast<uint32_t>(id));
        if (title.empty() && mDescProxy != nullptr && slot < kSlotCount && mDescProxy->IsSlotMapped(slot))
            title = mDescProxy->GetDescriptor(static_cast<uint32_t>(id)).mDisplayName;
        mParamManager->SetParamName(static_cast<uint32_t>(id), title);
        // Lines without an amount belong to proxies, and their sources are queued for renaming.
        // Macro lines do have an amount and are left out, because a macro's title does not depend
        // on what it drives.
        for (const MappableAmount& line : GetAllMappablesAndAmountsForMapped(static_cast<uint32_t>(id)))
            if (line.mSource != kNoParam && line.mAmount == kNoParam)
                pending.push_back(line.mSource);
    }
}

// Tells whether the first line of a mappable leads to a parameter that has more than one mapping
// line itself, that is, a proxy that stands for a macro. A line without a target, or a target in
// an unmapped slot, gives false.
bool ParamMappingMgr::IsResolvedParamMacro(uint32_t paramId) const
{
    const uint32_t slot = ParameterIds::GetSlot(paramId);
    if (slot >= kSlotCount || mSlots[slot].mMappables.count(paramId) == 0)
        return false;
    uint32_t target = 0;
    if (!ResolveMappingLine(paramId, target, 0))
        return false;
    const uint32_t targetSlot = ParameterIds::GetSlot(target);
    if (mDescProxy == nullptr || targetSlot >= kSlotCount || !mDescProxy->IsSlotMapped(targetSlot))
        return false;
    return mDescProxy->GetDescriptor(target).mNbMapping > 1;
}

// Answers for the mappable under assignment, either because it has two or more lines itself or
// because it resolves to one that has. With no mappable under assignment the answer is true, and
// callers must reckon with that.
bool ParamMappingMgr::IsCurrentMappedParamMacro() const
{
    if (mMapAssignTarget == kNoParam)
        return true;
    const auto source = static_cast<uint32_t>(mMapAssignTarget);
    const uint32_t slot = ParameterIds::GetSlot(source);
    if (mDescProxy != nullptr && slot < kSlotCount && mDescProxy->IsSlotMapped(slot) &&
        mDescProxy->GetDescriptor(source).mNbMapping >= 2)
        return true;
    return IsResolvedParamMacro(source);
}

// Zero-based index of the macro chosen in the reserved list parameter, or -1 when it cannot be
// read. Family names count from 1, so callers add 1 before MacroName. A value that is not a float
// is read as 0.0.
int32_t ParamMappingMgr::GetEditedMacroIndex() const
{
    if (mParamManager == nullptr)
        return -1;
    BaseParameter* edited = FindReservedParam(ReservedParamNames::kMacroEdited);
    if (edited == nullptr)
        return -1;
    const ParamValue& value = edited->GetValue();
    return ItemIndexOf(value.IsFloat() ? value.GetFloat() : 0.0f, edited->GetItemCount());
}

std::optional<MappedFamilyState> ParamMappingMgr::GetEditedMacroState() const
{
    return GetEditedMacroState(mCurrentTab);
}

// Returns the edited macro's rows in the given slot as a copy, so a caller may go on using them
// while an assignment changes the slot's own lists. Macro index 0 looks for the family
// MacroName(1).
std::optional<MappedFamilyState> ParamMappingMgr::GetEditedMacroState(uint32_t slot) const
{
    if (slot >= kSlotCount)
        return std::nullopt;
    // Without "Macro Edited" no macro is edited.
    const int32_t macro = GetEditedMacroIndex();
    if (macro < 0)
        return std::nullopt;
    const auto& families = mSlots[slot].mFamilies;
    const auto family = families.find(MappingFamily::MacroName(static_cast<std::size_t>(macro) + 1));
    if (family == families.end())
        return std::nullopt;
    return family->second;
}

void ParamMappingMgr::SelectEditedMacro(int32_t macroIndex)
{
    if (mParamManager == nullptr)
        return;
    BaseParameter* edited = FindReservedParam(ReservedParamNames::kMacroEdited);
    if (edited == nullptr)
        return;
    const uint32_t items = edited->GetItemCount();
    // List values are spread evenly over 0..1: with 8 items, index 2 becomes 2/7, about 0.286. A
    // list of one item or none gets 0.0, which avoids dividing by zero. The index is not clamped
    // here, so it has to lie within the list.
    ParamValue value(items > 1 ? static_cast<float>(macroIndex) / static_cast<float>(items - 1) : 0.0f);
    mParamManager->SetParamValue(kAssignMacroSelectOrigin, edited->GetId(), value);
}

// Reads a line's stored target and turns it into a full id. The stored value is relative to a
// destination slot: the family's fixed one, or the slot passed in if the family follows the
// current slot or is unknown. So the slot must be the one whose rows hold the mapping parameter.
int32_t ParamMappingMgr::GetLineTarget(const std::string& familyName, uint32_t slot,
                                       uint32_t mappingParamId) const
{
    const MappingFamily* family = FindFamily(familyName);
    int32_t destination = family != nullptr ? family->mDestinationSlot : MappingFamily::kCurrentSlot;
    if (destination == MappingFamily::kCurrentSlot)
        destination = static_cast<int32_t>(slot);
    return MappingFamily::AbsoluteTarget(ReadStoredTarget(mappingParamId), destination);
}

// Reads a parameter as a float and gives 0.0 when there is no id, no manager or no such parameter.
// The envelope code counts on this: a missing point count reads as 0.0, which means no segments
// and a straight response.
float ParamMappingMgr::ReadValue(int32_t paramId) const
{
    if (paramId == kNoParam || mParamManager == nullptr)
        return 0.0f;
    try
    {
        return mParamManager->GetParamInterface(static_cast<uint32_t>(paramId)).GetValue().GetFloat();
    }
    catch (const std::exception&)
    {
    }
    return 0.0f;
}

// Writing to kNoParam does nothing, so callers can write the optional columns of a line without
// testing each id first.
void ParamMappingMgr::WriteValue(int32_t paramId, float value)
{
    if (paramId == kNoParam || mParamManager == nullptr)
        return;
    ParamValue written(value);
    mParamManager->SetParamValue(kAssignLineOrigin, static_cast<uint32_t>(paramId), written);
}

// The base is the value a target has without its macros. It is read from the parameter on the
// first request and remembered, because later the parameter also holds what macros add, and
// reading it again would count their share twice.
float ParamMappingMgr::BaseValueOf(uint32_t target)
{
    for (const BaseValue& entry : mBaseValues)
        if (entry.paramId == target)
            return entry.value;
    const float value = ReadValue(static_cast<int32_t>(target));
    mBaseValues.push_back({target, value});
    return value;
}

// True for list parameters with exactly two items. Such switches step between envelope values
// instead of sliding, and an unknown target counts as not being one.
bool ParamMappingMgr::IsTwoStateTarget(int32_t target) const
{
    if (target == kNoParam || mParamManager == nullptr)
        return false;
    try
    {
        const BaseParameter& param = mParamManager->GetParamInterface(static_cast<uint32_t>(target));
        return param.IsList() && param.GetItemCount() == 2;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Collects the parameter ids of one line of a mappable. The line number counts just the rows that
// belong to this mappable, not all rows of the family. On false nothing in the outputs may be
// relied on.
bool ParamMappingMgr::GetMappingLineInfo(uint32_t mappableId, uint32_t line, uint32_t& mappingParamId,
                                         MappableAmount& info) const
{
    const uint32_t slot = ParameterIds::GetSlot(mappableId);
    if (mCurrentSlot >= kSlotCount || slot >= kSlotCount)
        return false;
    const auto own = mSlots[slot].mMappables.find(mappableId);
    if (own == mSlots[slot].mMappables.end() || own->second.mFamily == nullptr ||
        static_cast<int64_t>(line) >= own->second.mNbMapping)
        return false;
    // The rows live in the slot the entry drives.
    const int32_t rowsSlot = own->second.RowsSlot(mCurrentSlot);
    if (rowsSlot >= static_cast<int32_t>(kSlotCount))
        return false;
    const auto& families = mSlots[static_cast<std::size_t>(rowsSlot)].mFamilies;
    const auto family = families.find(own->second.mFamily->mName);
    if (family == families.end())
        return false;
    const MappedFamilyState& rows = family->second;
    uint32_t seen = 0;
    for (std::size_t k = 0; k < rows.mSources.size() && k < rows.mMappingParams.size(); ++k)
    {
        if (rows.mSources[k] != static_cast<int32_t>(mappableId) || seen++ != line)
            continue;
        mappingParamId = rows.mMappingParams[k];
        info.mSource = static_cast<int32_t>(mappableId);
        // A row without an amount is a proxy line. The missing amount is the mark by which the
        // rest of the code tells proxies from macro lines, so the other columns are left as they
        // are.
        if (k >= rows.mAmounts.size() || rows.mAmounts[k] == kNoParam)
        {
            info.mAmount = kNoParam;
            return true;
        }
        info.mBaseValue = MappedFamilyState::IdAt(rows.mBaseValues, k);
        info.mTotalValue = MappedFamilyState::IdAt(rows.mTotalValues, k);
        info.mMinValue = MappedFamilyState::IdAt(rows.mMinValues, k);
        info.mMaxValue = MappedFamilyState::IdAt(rows.mMaxValues, k);
        info.mAmount = rows.mAmounts[k];
        info.mEnvelope = k < rows.mEnvelopes.size() ? rows.mEnvelopes[k] : EnvelopeParams{};
        return true;
    }
    return false;
}

// Puts a macro line back to a plain response: full positive amount, range 0..1 and an envelope
// with one straight segment from (0, 0) to (1, 1). Proxy lines have no such parameters and are
// left alone. The target's value is not touched; callers recompute it.
void ParamMappingMgr::ResetMappingLine(const MappableAmount& line)
{
    if (line.mAmount == kNoParam)
        return;
    WriteValue(line.mAmount, 1.0f);
    WriteValue(line.mBaseValue, 0.0f);
    WriteValue(line.mTotalValue, 0.0f);
    WriteValue(line.mMinValue, 0.0f);
    WriteValue(line.mMaxValue, 1.0f);
    const EnvelopeParams& envelope = line.mEnvelope;
    const std::size_t points = envelope.CompletePoints();
    for (std::size_t i = 0; i < points; ++i)
    {
        WriteValue(static_cast<int32_t>(envelope.mX[i]), i == 0 ? 0.0f : 1.0f);
        WriteValue(static_cast<int32_t>(envelope.mY[i]), i == 0 ? 0.0f : 1.0f);
    }
    // One segment in use is stored as 1 divided by the number of points, the form
    // AssignSegmentsInUse reads back. With 4 points this writes 0.25. The points after the second
    // already sit at (1, 1).
    if (points > 0)
        WriteValue(envelope.mPointCount, 1.0f / static_cast<float>(points));
}

// Gives what one line adds to its target at the source's position. Proxy lines add nothing. The
// envelope shapes the position first and the amount scales the result, so a negative amount turns
// the whole curve around.
float ParamMappingMgr::GetMappingLineContribution(const MappableAmount& line, uint32_t target) const
{
    if (line.mSource == kNoParam || line.mAmount == kNoParam)
        return 0.0f;
    // The amount is stored as 0..1 and stands for -1..1: 0.75 means 0.5, 0.5 means no effect and
    // 0.0 means fully inverted.
    const float amount = 2.0f * ReadValue(line.mAmount) - 1.0f;
    // A position of -1.0 means that none was given with the line, and the source parameter's
    // present value is read instead.
    const float e = line.mPosition == -1.0f ? ReadValue(line.mSource) : line.mPosition;
    const EnvelopeParams& envelope = line.mEnvelope;
    const std::size_t points = envelope.CompletePoints();
    const std::size_t k = AssignSegmentsInUse(ReadValue(envelope.mPointCount), points);
    if (points == 0 || k == 0)
        return e * amount;
    const bool switchTarget = IsTwoStateTarget(static_cast<int32_t>(target));
    const auto x = [&](std::size_t i) { return ReadValue(static_cast<int32_t>(envelope.mX[i])); };
    const auto y = [&](std::size_t i) { return ReadValue(static_cast<int32_t>(envelope.mY[i])); };
    float shaped = e == 1.0f ? 1.0f : e;
    for (std::size_t i = 0; i < k; ++i)
    {
        const float x0 = x(i);
        const float x1 = x(i + 1);
        // Two points at the same position form a vertical step with no width. Skipping it also
        // keeps the division below away from zero.
        if (x0 == x1)
            continue;
        // The start belongs to the segment and the end does not, so at a shared point the
        // following segment applies. A segment from (0.25, 0.2) to (0.75, 0.6) gives 0.25 * 0.4 /
        // 0.5 + 0.2 = 0.4 at position 0.5. A switch keeps the start value 0.2 over the whole
        // segment.
        if (x0 <= e && e < x1)
            shaped = switchTarget ? y(i) : (e - x0) * (y(i + 1) - y(i)) / (x1 - x0) + y(i);
        else if (e == 1.0f && x1 == 1.0f)
            // The end of the source's range takes the segment's end value.
            shaped = y(i + 1);
    }
    return shaped * amount;
}

// Sets a target to its base plus what all macro lines add, and brings the values shown on its
// lines up to date. Every change of a line ends here, apart from macros that drive switches alone.
void ParamMappingMgr::RecomputeMappedTarget(uint32_t target, float base)
{
    if (static_cast<int32_t>(target) == kNoParam)
        return;
    mMappingChanged = true;
    const std::vector<MappableAmount> lines = GetAllMappablesAndAmountsForMapped(target);
    float sum = 0.0f;
    for (const MappableAmount& line : lines)
        sum += GetMappingLineContribution(line, target);
    // The clamp comes after the sum, so lines may cancel each other out beyond the ends: a base of
    // 0.3 with 0.9 and -0.4 gives 0.8, whereas clamping after each line would give 0.6.
    const float total = std::clamp(base + sum, 0.0f, 1.0f);
    SetBaseValue(target, base);
    // Proxies show their target's base; the macro lines keep their shown
    // values and a range that starts at the base.
    for (const MappableAmount& line : lines)
        if (line.mSource != kNoParam && line.mAmount == kNoParam)
            WriteValue(line.mSource, base);
    WriteValue(static_cast<int32_t>(target), total);
    for (const MappableAmount& line : lines)
    {
        if (line.mSource == kNoParam || line.mAmount == kNoParam)
            continue;
        WriteValue(line.mBaseValue, base);
        WriteValue(line.mTotalValue, total);
        WriteValue(line.mMinValue, base);
        // The range shown runs from the base to the base plus the signed amount. With base 0.3 and
        // a stored amount of 0.75 it runs from 0.3 to 0.8; with a negative amount the maximum lies
        // below the minimum.
        WriteValue(line.mMaxValue, base + (2.0f * ReadValue(line.mAmount) - 1.0f));
    }
}

// Bends an envelope so that it gives value at position. Returns false, with nothing written, if it
// has fewer than two points or already passes through there, and true if points were moved. The
// caller uses the answer to decide on further changes.
bool ParamMappingMgr::FitEnvelopeThroughPoint(float position, float value, const EnvelopeParams& envelope)
{
    const std::size_t points = envelope.CompletePoints();
    if (points < 2)
        return false;
    const std::size_t k = AssignSegmentsInUse(ReadValue(envelope.mPointCount), points);
    const auto x = [&](std::size_t i) { return ReadValue(static_cast<int32_t>(envelope.mX[i])); };
    const auto y = [&](std::size_t i) { return ReadValue(static_cast<int32_t>(envelope.mY[i])); };
    for (std::size_t v = 0; v < k; ++v)
    {
        const float x0 = x(v);
        const float x1 = x(v + 1);
        const float y0 = y(v);
        const float y1 = y(v + 1);
        if (position < std::min(x0, x1) || position > std::max(x0, x1))
            continue;
        // A level segment is tested by its height alone, since the formula below would divide by
        // zero for it.
        if (y0 == y1)
        {
            if (std::fabs(y0 - value) <= kAssignEpsilon)
                return false;
            continue;
        }
        // Solves the segment for the position at which it reaches the value. For a segment from
        // (0, 0) to (1, 1) and a value of 0.25 this is 0.25, so a wanted position of 0.25 is
        // already met.
        const float through = x0 + (value - y0) * (x1 - x0) / (y1 - y0);
        if (std::fabs(through - position) <= kAssignEpsilon)
            return false;
    }
    const float x1 = x(1);
    // With a single segment, its end moves to the third point first, so the second is free to
    // become the bend and the curve keeps its end. A straight line from (0, 0) to (1, 1) bent
    // through (0.5, 0.8) becomes (0, 0), (0.5, 0.8), (1, 1), and the count for 4 points becomes
    // 0.5. The old end must be copied before the second point is overwritten.
    if (k == 1 && x1 != position && points >= 3)
    {
        WriteValue(static_cast<int32_t>(envelope.mX[2]), x1);
        WriteValue(static_cast<int32_t>(envelope.mY[2]), y(1));
        WriteValue(envelope.mPointCount, 2.0f / static_cast<float>(points));
    }
    WriteValue(static_cast<int32_t>(envelope.mX[1]), position);
    WriteValue(static_cast<int32_t>(envelope.mY[1]), value);
    return true;
}

// Adjusts a macro line so that its target keeps its present value after being assigned. Either the
// knob moves to a fitting position or the envelope is bent to fit the knob. The line is an index
// into the family's rows, and a macro index of -1 means the edited macro.
void ParamMappingMgr::FitMacroLineToTarget(int32_t macroIndex, int32_t line)
{
    if (macroIndex == -1)
        macroIndex = GetEditedMacroIndex();
    if (line < 0 || macroIndex < 0 || mCurrentSlot >= kSlotCount)
        return;
    const std::string familyName = MappingFamily::MacroName(static_cast<std::size_t>(macroIndex) + 1);
    const auto found = mSlots[mCurrentSlot].mFamilies.find(familyName);
    if (found == mSlots[mCurrentSlot].mFamilies.end())
        return;
    // A copy: the writes below reach the parameters, never the lists.
    const MappedFamilyState rows = found->second;
    const auto n = static_cast<std::size_t>(line);
    if (n >= rows.mMappingParams.size() || n >= rows.mSources.size())
        return;
    const auto targetOf = [&](std::size_t k)
    {
        return k < rows.mMappingParams.size()
                   ? GetLineTarget(familyName, mCurrentSlot, rows.mMappingParams[k])
                   : -1;
    };
    const int32_t target = targetOf(n);
    if (target == kNoParam)
        return;
    const int32_t amount = n < rows.mAmounts.size() ? rows.mAmounts[n] : kNoParam;
    const int32_t macro = rows.mSources[n];
    const std::size_t lineCount = rows.mTotalValues.size();

    // Switches get their own treatment only if every line that has a target drives one; a single
    // continuous target sends the whole macro the other way. Free lines do not count.
    bool allSwitches = true;
    for (std::size_t k = 0; k < lineCount; ++k)
    {
        const int32_t other = targetOf(k);
        if (other != kNoParam && !IsTwoStateTarget(other))
            allSwitches = false;
    }
    const auto pointOf = [&](const EnvelopeParams& envelope, std::size_t i, bool value)
    { return ReadValue(static_cast<int32_t>(value ? envelope.mY[i] : envelope.mX[i])); };

    if (allSwitches)
    {
        WriteValue(MappedFamilyState::IdAt(rows.mMinValues, n), 0.0f);
        WriteValue(MappedFamilyState::IdAt(rows.mMaxValues, n), 1.0f);
        WriteValue(amount, 1.0f);
        // The macro positions where every switch keeps its state: the
        // segments whose start holds the state, intersected line by line.
        std::vector<std::pair<float, float>> ranges{{0.0f, 1.0f}};
        for (std::size_t k = 0; k < lineCount && k < rows.mEnvelopes.size(); ++k)
        {
            const int32_t other = targetOf(k);
            if (!IsTwoStateTarget(other))
                continue;
            const EnvelopeParams& envelope = rows.mEnvelopes[k];
            const std::size_t points = envelope.CompletePoints();
            const std::size_t used = AssignSegmentsInUse(ReadValue(envelope.mPointCount), points);
            const float state = ReadValue(other);
            std::vector<std::pair<float, float>> holding;
            for (std::size_t v = 0; v < used; ++v)
                if (pointOf(envelope, v, true) == state)
                    holding.emplace_back(pointOf(envelope, v, false), pointOf(envelope, v + 1, false));
            std::vector<std::pair<float, float>> kept;
            for (const auto& a : ranges)
                for (const auto& b : holding)
                {
                    // Overlaps the ranges found so far with those of this line. If one line allows
                    // 0..0.5 and the next 0.25..1, then 0.25..0.5 remains. Ranges that merely
                    // touch are dropped, and a line without a matching segment leaves nothing.
                    const float lo = std::max(a.first, b.first);
                    const float hi = std::min(a.second, b.second);
                    if (lo < hi)
                        kept.emplace_back(lo, hi);
                }
            ranges = std::move(kept);
        }
        if (!ranges.empty())
        {
            // The start of the range is a correct place for the knob because a segment includes
            // its start, and a switch takes the value stored there.
            WriteValue(macro, ranges.front().first);
            return;
        }
        // No position keeps them all: at the knob's end each switch line
        // ends on its target's state.
        WriteValue(macro, 1.0f);
        for (std::size_t k = 0; k <= n && k < rows.mEnvelopes.size(); ++k)
        {
            const int32_t other = targetOf(k);
            if (!IsTwoStateTarget(other))
                continue;
            const EnvelopeParams& envelope = rows.mEnvelopes[k];
            const std::size_t points = envelope.CompletePoints();
            if (points == 0)
                continue;
            const std::size_t used = AssignSegmentsInUse(ReadValue(envelope.mPointCount), points);
            // The last point in use is the one that counts at knob position 1.0, so writing the
            // target's state there keeps the switch where it is. The index is valid because the
            // number of segments in use is at most the number of points minus one.
            WriteValue(static_cast<int32_t>(envelope.mY[used]), ReadValue(other));
        }
        return;
    }

    const float minimum = ReadValue(MappedFamilyState::IdAt(rows.mMinValues, n));
    const float maximum = ReadValue(MappedFamilyState::IdAt(rows.mMaxValues, n));
    const float total = ReadValue(MappedFamilyState::IdAt(rows.mTotalValues, n));
    // Turns the range back into a stored amount, the reverse of 2a - 1: a range from 0.2 to 0.8
    // gives 0.6 * 0.5 + 0.5 = 0.8.
    WriteValue(amount, (maximum - minimum) * 0.5f + 0.5f);
    // The share of the range at which the target stands, which is what the envelope has to give at
    // the knob. In a range from 0.2 to 0.8 a total of 0.5 gives 0.5. An empty range would divide
    // by zero and takes 1.0.
    const float p = maximum == minimum ? 1.0f : (total - minimum) / (maximum - minimum);
    const EnvelopeParams envelope = n < rows.mEnvelopes.size() ? rows.mEnvelopes[n] : EnvelopeParams{};
    const std::size_t points = envelope.CompletePoints();
    bool first = true;
    // The knob may move only while no earlier line has a target, because moving it would also
    // change the targets those lines drive.
    for (std::size_t k = 0; k < n; ++k)
        first = first && targetOf(k) == kNoParam;
    if (first)
    {
        // The knob moves to where the line's envelope gives the target's
        // value; without such a place it stays.
        const std::size_t used = AssignSegmentsInUse(ReadValue(envelope.mPointCount), points);
        std::optional<float> position;
        // Without segments the response is straight, so the knob position equals the wanted share.
        if (used == 0)
            position = p;
        for (std::size_t v = 0; v < used && !position; ++v)
        {
            const float x0 = pointOf(envelope, v, false);
            const float x1 = pointOf(envelope, v + 1, false);
            const float y0 = pointOf(envelope, v, true);
            const float y1 = pointOf(envelope, v + 1, true);
            // A level segment at the wanted height is met from its start on. This test also guards
            // the next one: a level segment at any other height fails the range check, so the
            // division there does not meet equal values.
            if (y0 == p && y1 == p)
                position = x0;
            else if (std::min(y0, y1) <= p && p <= std::max(y0, y1))
                position = (p - y0) * (x1 - x0) / (y1 - y0) + x0;
        }
        if (position)
            WriteValue(macro, *position);
    }
    else if (points >= 2)
    {
        // The knob stays: the envelope bends through its position.
        const float q = ReadValue(macro);
        const float y0 = pointOf(envelope, 0, true);
        const float y1 = pointOf(envelope, 1, true);
        // At the end of its travel the knob reads a segment's end value. The envelope therefore
        // shrinks to one segment that ends at (1, p).
        if (q == 1.0f)
        {
            WriteValue(envelope.mPointCount, 1.0f / static_cast<float>(points));
            WriteValue(static_cast<int32_t>(envelope.mY[1]), p);
            WriteValue(static_cast<int32_t>(envelope.mX[1]), 1.0f);
        }
        else if (FitEnvelopeThroughPoint(q, p, envelope) && y0 == y1)
        {
            WriteValue(static_cast<int32_t>(envelope.mY[0]), p);
            WriteValue(static_cast<int32_t>(envelope.mX[1]), std::max(q, 0.5f));
        }
    }
    // The minimum serves as the base. The line adds p times the range, which is total minus
    // minimum, so base plus line comes out at the value the target had before.
    RecomputeMappedTarget(static_cast<uint32_t>(target), minimum);
}

// Keeps a target on one macro line at a time by freeing the lines of macros in all slots that
// point at it, except the one whose mapping parameter is given. Freeing goes through
// SetMappedParameterModel without a target, which does not come back here, so the recursion ends.
void ParamMappingMgr::ReleaseTargetFromOtherMacros(uint32_t target, uint32_t keepMappingParamId)
{
    // Collected first: freeing a line rewrites the parameters being read.
    std::vector<std::pair<int32_t, int32_t>> freed;
    for (const SlotMappingState& state : mSlots)
        for (uint32_t n = 1; n <= GetMacroCount(); ++n)
        {
            const std::string name = MappingFamily::MacroName(n);
            const auto family = state.mFamilies.find(name);
            if (family == state.mFamilies.end())
                continue;
            const MappedFamilyState& rows = family->second;
            for (std::size_t k = 0; k < rows.mMappingParams.size() && k < rows.mSources.size(); ++k)
            {
                if (rows.mMappingParams[k] == keepMappingParamId ||
                    GetLineTarget(name, state.mSlotIndex, rows.mMappingParams[k]) !=
                        static_cast<int32_t>(target))
                    continue;
                const auto line =
                    std::count(rows.mSources.begin(), rows.mSources.begin() + static_cast<std::ptrdiff_t>(k),
                               rows.mSources[k]);
                freed.emplace_back(rows.mSources[k], static_cast<int32_t>(line));
            }
        }
    for (const auto& [source, line] : freed)
        if (source != kNoParam)
            SetMappedParameterModel(static_cast<uint32_t>(source), kNoParam, line);
}

// The central step for changing a line's target, used by the GUI paths, by name, by undo and for
// freeing lines. It stores the new target, records the change for undo, settles the old target,
// sets up the new one, and finally refreshes what is shown. A target of kNoParam frees the line.
void ParamMappingMgr::SetMappedParameterModel(uint32_t mappableId, int32_t targetId, int32_t line)
{
    const uint32_t slot = ParameterIds::GetSlot(mappableId);
    if (slot >= kSlotCount)
        return;
    const auto own = mSlots[slot].mMappables.find(mappableId);
    if (own == mSlots[slot].mMappables.end() || own->second.mFamily == nullptr)
        return;
    const int64_t lineCount = own->second.mNbMapping;
    const bool macroLine = lineCount >= 2;
    // A line of -1 stands for the single line of a proxy. For a mappable with several lines it
    // would be ambiguous, so nothing is done.
    if (line == -1)
    {
        if (macroLine)
            return;
        line = 0;
    }
    if (line < 0 || line >= lineCount)
        return;
    uint32_t mappingParam = 0;
    MappableAmount info;
    if (!GetMappingLineInfo(mappableId, static_cast<uint32_t>(line), mappingParam, info))
        return;
    if (targetId != kNoParam && mParamManager != nullptr)
    {
        try
        {
            // The result is not needed. The call throws for an id the manager does not know, and
            // this keeps such an id from being stored in the line.
            mParamManager->GetParamInterface(static_cast<uint32_t>(targetId));
        }
        catch (const std::exception&)
        {
            GetLogger().Log("parameters", CLog::Error, "Can't map ", mappableId, " onto unknown parameter ",
                            targetId);
            return;
        }
    }
    mMappingChanged = true;
    const int32_t rowsSlot = own->second.RowsSlot(mCurrentSlot);
    const MappingFamily& family = *own->second.mFamily;
    const int32_t destination =
        family.mDestinationSlot == MappingFamily::kCurrentSlot ? rowsSlot : family.mDestinationSlot;
    // The old target has to be read before the new one is stored, since both live in the same
    // mapping parameter. Undo and the settling of the old target depend on it.
    const int32_t old = GetLineTarget(family.mName, static_cast<uint32_t>(rowsSlot), mappingParam);

    SetDestinationTarget(mappingParam, destination, static_cast<uint32_t>(targetId));
    // A target outside the line's slot is refused (and logged): nothing
    // changed, so nothing is recorded or re-applied.
    if (GetLineTarget(family.mName, static_cast<uint32_t>(rowsSlot), mappingParam) != targetId)
        return;

    IUndoSystem* undo = mPresetManager != nullptr ? mPresetManager->GetUndoSystem() : nullptr;
    // Undo and redo run this method again through the functions recorded here. Testing IsApplying
    // keeps such a replay from recording itself as a new change.
    if (undo != nullptr && !undo->IsApplying() && old != targetId)
    {
        const std::string name = mDescProxy != nullptr && mDescProxy->IsSlotMapped(slot)
                                     ? mDescProxy->GetDescriptor(mappableId).mDisplayName
                                     : std::string();
        const std::string description =
            name + " : " + GetParamDisplayText(old, true) + " --> " + GetParamDisplayText(targetId, true);
        // The recorded function keeps ids and the line number instead of pointers to entries, so
        // everything is looked up afresh when it runs. It also holds this, so the manager must
        // outlive the undo records. BeginAssign then puts the assignment state back in line with
        // the mapping.
        const auto assign = [this, mappableId, line](int32_t target)
        {
            return [this, mappableId, target, line]
            {
                SetMappedParameterModel(mappableId, target, line);
                BeginAssign(mappableId);
                return true;
            };
        };
        undo->RecordFunctionChange(assign(targetId), assign(old), description);
    }

    if (old != kNoParam && old != targetId)
    {
        if (macroLine)
        {
            // The old target keeps its value as its base.
            const float kept = ReadValue(old);
            ResetMappingLine(info);
            RecomputeMappedTarget(static_cast<uint32_t>(old), kept);
        }
        else
            RecomputeMappedTarget(static_cast<uint32_t>(old), BaseValueOf(static_cast<uint32_t>(old)));
    }
    if (targetId != kNoParam)
    {
        try
        {
            // A failure to watch the target is not a reason to give up: the mapping is already
            // stored, and the steps below still have to bring values and display into line with
            // it.
            WatchTarget(targetId);
        }
        catch (const std::exception&)
        {
        }
        if (!macroLine)
            RecomputeMappedTarget(static_cast<uint32_t>(targetId),
                                  BaseValueOf(static_cast<uint32_t>(targetId)));
        else
        {
            // Other macros let go first. That turns the value they produced into the target's
            // base, and the target still has it when it is read for the total below.
            ReleaseTargetFromOtherMacros(static_cast<uint32_t>(targetId), mappingParam);
            ResetMappingLine(info);
            // The reset has just written 0.0 here, so the target's present value must follow it.
            // FitMacroLineToTarget takes the total as the value to keep: with a range of 0..1 and
            // a target at 0.4, the wanted share is 0.4.
            WriteValue(info.mTotalValue, ReadValue(targetId));
            WriteValue(info.mAmount, 1.0f);
            WriteValue(info.mBaseValue, 0.0f);
            WriteValue(info.mMinValue, 0.0f);
            WriteValue(info.mMaxValue, 1.0f);
            // With the base at zero the whole value now comes from the macro, which matches the
            // minimum of 0.0 that the fit hands on as base.
            SetBaseValue(static_cast<uint32_t>(targetId), 0.0f);
            // The macro's own lines, whichever macro is edited.
            const std::vector<uint32_t>& macros = mSlots[slot].mMacroIds;
            const auto at = std::find(macros.begin(), macros.end(), mappableId);
            if (at != macros.end())
                FitMacroLineToTarget(static_cast<int32_t>(at - macros.begin()), line);
        }
    }
    // The display is brought up to date last, when targets, values and bases are final, because
    // titles and selectors are built from the stored mapping.
    PublishTargets();
    RefreshParamTitle(static_cast<int32_t>(mappableId));
    RefreshSelectors(mappableId, targetId, line);
    // A proxy that shows this mappable shows its new target too.
    for (const MappableAmount& shown : GetAllMappablesAndAmountsForMapped(mappableId))
        if (shown.mSource != kNoParam && shown.mAmount == kNoParam)
        {
            RefreshSelectors(static_cast<uint32_t>(shown.mSource), static_cast<int32_t>(mappableId), line);
            break;
        }
    RefreshMacroPanel();
}

// Gives the mappable chosen by BeginAssign a new target on its first line and publishes that
// target. Without a chosen mappable no mapping changes, but the id is still published.
void ParamMappingMgr::AssignToCurrentMapped(int32_t paramId)
{
    if (mMapAssignTarget != kNoParam)
        SetMappedParameterModel(static_cast<uint32_t>(mMapAssignTarget), paramId, 0);
    SetCurrentMapAssignTarget(paramId);
}

// Rebuilds the edited slot's mapping state and loads it again. The slot is initialised before it
// is loaded, with the instrument it already has. The macro count is checked for slot 0 alone,
// ahead of both steps.
void ParamMappingMgr::ReloadMappingForCurrentSlot()
{
    const uint32_t slot = mCurrentSlot;
    if (slot >= kSlotCount)
        return;
    // The lines as the parameters hold them now; nothing is reset to the
    // mapping file's defaults.
    if (slot == 0)
        CheckMacroCount(slot);
    InitializeSlot(slot, mSlots[slot].mInstrumentId);
    LoadCurrentSlot(kAssignPublishOrigin, false, false, slot, false);
}

// Adds a parameter to the macro being edited, on the first line after the last used one. Refused
// are a parameter of slot 0 on another slot's tab, a parameter that is a source of the macro's own
// rows, and any parameter when the last line is taken.
void ParamMappingMgr::AssignParamToEditedMacro(int32_t paramId)
{
    if (paramId == kNoParam)
        return;
    const std::optional<MappedFamilyState> page = GetEditedMacroState();
    if (!page)
        return;
    if (ParameterIds::GetSlot(static_cast<uint32_t>(paramId)) == 0 && mCurrentTab != 0)
    {
        GetLogger().Log("macro", CLog::Warning, "Cannot assign main parameter on a macro of a part.");
        return;
    }
    const std::vector<uint32_t>& rows = page->mMappingParams;
    if (rows.empty() || page->mSources.empty())
        return;
    // A macro driving itself would feed its own value back: never a target.
    if (std::find(page->mSources.begin(), page->mSources.end(), paramId) != page->mSources.end())
        return;
    const std::string familyName =
        MappingFamily::MacroName(static_cast<std::size_t>(std::max(GetEditedMacroIndex(), 0)) + 1);
    std::vector<int32_t> targets;
    for (const uint32_t row : rows)
        targets.push_back(GetLineTarget(familyName, mCurrentTab, row));
    // A parameter this macro already drives is not added a second time. It is published as the
    // current target, so the panel can show the existing line.
    if (std::find(targets.begin(), targets.end(), paramId) != targets.end())
    {
        SetCurrentMapAssignTarget(paramId);
        RefreshMacroPanel();
        return;
    }
    // Lines fill up in order: a free line before a used one stays free.
    std::size_t receiving = targets.size();
    while (receiving > 0 && targets[receiving - 1] == kNoParam)
        --receiving;
    if (receiving == targets.size())
        return;
    // The first row's source stands for the macro of the whole page, and the row index found above
    // is used as its line number.
    const int32_t macro = page->mSources.front();
    mMapAssignTarget = macro;
    if (macro != kNoParam)
        SetMappedParameterModel(static_cast<uint32_t>(macro), paramId, static_cast<int32_t>(receiving));
    SetCurrentMapAssignTarget(paramId);
    // With a macro panel present, one assignment ends the edit mode: the published target is
    // cleared again before the panel refreshes. Without a panel, the new target stays published.
    if (mMacroPanel != nullptr)
    {
        SetMappingEditParam(false);
        SetCurrentMapAssignTarget(kNoParam);
        SetMacroAssignedParamIdChanged(kNoParam, false);
        RefreshMacroPanel();
    }
}

// Maps by name. The mappable is looked up from slot 0, the target in the slot the mappable's line
// drives. The result tells whether the target name was found, not whether the line accepted it.
bool ParamMappingMgr::AssignMappingByName(const std::string& mappableName, const std::string& targetName,
                                          int32_t line, int32_t depth)
{
    SetMappingEditParam(false);
    uint32_t mappable = 0;
    if (mDescProxy == nullptr || !mDescProxy->FindFullParamIdByName(0, mappableName, mappable))
        return false;
    const uint32_t slot = ParameterIds::GetSlot(mappable);
    if (slot >= kSlotCount)
        return false;
    const auto own = mSlots[slot].mMappables.find(mappable);
    if (own == mSlots[slot].mMappables.end())
        return false;
    int32_t targetSlot = own->second.RowsSlot(mCurrentSlot);
    // A family with a fixed destination slot decides where the target name is looked up. Otherwise
    // it is the slot that holds the mappable's rows.
    if (own->second.mFamily != nullptr &&
        own->second.mFamily->mDestinationSlot != MappingFamily::kCurrentSlot &&
        own->second.mFamily->mDestinationSlot != MappingFamily::kAnySlot)
        targetSlot = own->second.mFamily->mDestinationSlot;
    int32_t target = kNoParam;
    bool found = false;
    uint32_t local = 0;
    if (targetSlot >= 0 && targetSlot < static_cast<int32_t>(kSlotCount) &&
        mDescProxy->IsSlotMapped(static_cast<uint32_t>(targetSlot)) &&
        mDescProxy->FindParamIdByName(static_cast<uint32_t>(targetSlot), targetName, local))
    {
        found = true;
        target = static_cast<int32_t>(ParameterIds::FromIdInSlot(static_cast<uint32_t>(targetSlot), local));
        // Each step replaces a mappable by what it drives. With a depth of 1, the name of a proxy
        // selects the proxy's target instead of the proxy. The walk stops early at a parameter
        // that is not mappable, and a mappable that drives nothing ends it with no target.
        for (int32_t step = 0; step < depth && target != kNoParam; ++step)
        {
            const uint32_t at = static_cast<uint32_t>(target);
            const uint32_t atSlot = ParameterIds::GetSlot(at);
            if (atSlot >= kSlotCount || !mDescProxy->IsSlotMapped(atSlot) ||
                !mDescProxy->GetDescriptor(at).mMappable)
                break;
            uint32_t next = 0;
            target = FindMappingFamily(at, next) ? static_cast<int32_t>(next) : kNoParam;
        }
    }
    // Also runs when the name was not found or the walk ended without a target. The target is
    // kNoParam then, and the line is freed.
    SetMappedParameterModel(mappable, target, line);
    if (mPresetManager != nullptr)
        mPresetManager->SelectPresetInSlot(0, -1);
    return found;
}

} // namespace Velkaro::WrapperLib
