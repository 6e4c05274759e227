// Resolving mappable parameters to the parameters their rows point at.
#include "wrapperlib/src/macros/ParamMappingMgr.h"

#include <algorithm>
#include <stdexcept>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"

namespace Velkaro::WrapperLib
{

// The first slot that holds the id wins, even if a later one has it too; PublishTargets relies on
// this to skip repeats. The pointer refers into the slot's own map, so it must not be kept across
// changes to the mappables.
const MappableParamInfo* ParamMappingMgr::FindMappableInSlots(uint32_t paramId) const
{
    for (const SlotMappingState& state : mSlots)
    {
        const auto at = state.mMappables.find(paramId);
        if (at != state.mMappables.end())
            return &at->second;
    }
    return nullptr;
}

// Finds the row numbered line among those whose source is keyId and reads the target stored for
// it. Use target only when the result is true: a matching row without a target writes the
// converted kNoParam there and returns false, while the other failures leave it untouched.
bool ParamMappingMgr::ResolveMappingTarget(uint32_t keyId, const MappableParamInfo& entry, uint32_t line,
                                           uint32_t& target) const
{
    if (entry.mFamily == nullptr || line >= entry.mNbMapping)
        return false;
    // The rows need not lie in the current slot: the entry decides which slot holds them, and a
    // result outside the slot range means there are none to read.
    const int32_t slot = entry.RowsSlot(mCurrentSlot);
    if (slot < 0 || slot >= static_cast<int32_t>(kSlotCount))
        return false;
    const auto family = mSlots[static_cast<std::size_t>(slot)].mFamilies.find(entry.mFamily->mName);
    if (family == mSlots[static_cast<std::size_t>(slot)].mFamilies.end())
        return false;
    const MappedFamilyState& rows = family->second;
    uint32_t seen = 0;
    for (std::size_t k = 0; k < rows.mSources.size() && k < rows.mMappingParams.size(); ++k)
    {
        if (rows.mSources[k] != static_cast<int32_t>(keyId) || seen++ != line)
            continue;
        // A family that aims at the current slot means the slot its rows lie in, which then serves
        // to turn the stored target into an absolute id.
        const int32_t destination = entry.mFamily->mDestinationSlot == MappingFamily::kCurrentSlot
                                        ? slot
                                        : entry.mFamily->mDestinationSlot;
        const int32_t stored =
            MappingFamily::AbsoluteTarget(ReadStoredTarget(rows.mMappingParams[k]), destination);
        target = static_cast<uint32_t>(stored);
        return stored != kNoParam;
    }
    return false;
}

// Gives the target of a mappable with a single row, not a family. Entries with two or more rows
// are passed over, as one target could not stand for them; ResolveMappingLine handles those by row
// number.
bool ParamMappingMgr::FindMappingFamily(uint32_t paramId, uint32_t& mappedId) const
{
    if (mCurrentSlot >= kSlotCount)
        return false;
    for (const SlotMappingState& state : mSlots)
    {
        const auto at = state.mMappables.find(paramId);
        // The first entry that fits decides: if its row has no target, the later slots are not
        // tried.
        if (at != state.mMappables.end() && at->second.mNbMapping < 2)
            return ResolveMappingTarget(paramId, at->second, 0, mappedId);
    }
    return false;
}

bool ParamMappingMgr::ResolveMappingLine(uint32_t paramId, uint32_t& targetId, uint32_t mappingIndex) const
{
    if (mCurrentSlot >= kSlotCount)
        return false;
    const MappableParamInfo* entry = FindMappableInSlots(paramId);
    return entry != nullptr && ResolveMappingTarget(paramId, *entry, mappingIndex, targetId);
}

// Lists the rows of the current slot only, one record per row, including rows without a source or
// target. The last field is the position within a run of equal sources for hardware rows, and the
// row index for the other families.
std::vector<ParamMappingMgr::MappingRecord> ParamMappingMgr::GetAllMappingEntries() const
{
    std::vector<MappingRecord> records;
    if (mCurrentSlot >= kSlotCount)
        return records;
    for (const auto& [name, rows] : mSlots[mCurrentSlot].mFamilies)
    {
        if (name == "__Mapped__")
            continue;
        if (name == "__HW_Mapped__")
        {
            int32_t run = 0;
            for (std::size_t k = 0; k < rows.mSources.size(); ++k)
            {
                const int32_t source = rows.mSources[k];
                // Counts neighbouring rows with the same source: 7, 7, 9, 7 gives 0, 1, 0, 0. Rows
                // without a source do not form a run.
                run = k > 0 && source != kNoParam && rows.mSources[k - 1] == source ? run + 1 : 0;
                MappingRecord record{static_cast<uint32_t>(source), kNoParam, kNoParam, run};
                uint32_t target = 0;
                // Follows the mapping in two steps, from the hardware control to its mappable and
                // from there to that one's own target. Either step may fail, which leaves its
                // field at kNoParam.
                if (FindMappingFamily(static_cast<uint32_t>(source), target))
                {
                    record.target = static_cast<int32_t>(target);
                    uint32_t further = 0;
                    if (FindMappingFamily(target, further))
                        record.hardwareTarget = static_cast<int32_t>(further);
                }
                records.push_back(record);
            }
            continue;
        }
        for (std::size_t k = 0; k < rows.mMappingParams.size(); ++k)
        {
            // The source list may be shorter than the target list. The target goes out as stored,
            // without the conversion to an absolute id that ResolveMappingTarget makes.
            const int32_t source = k < rows.mSources.size() ? rows.mSources[k] : kNoParam;
            records.push_back({static_cast<uint32_t>(source), ReadStoredTarget(rows.mMappingParams[k]),
                               kNoParam, static_cast<int32_t>(k)});
        }
    }
    return records;
}

bool ParamMappingMgr::ResolveMappingByName(const std::string& mappableName, uint32_t& targetId,
                                           uint32_t mappingIndex) const
{
    uint32_t mappable = 0;
    if (mCurrentSlot >= kSlotCount || !FindMappableByName(mappableName, mappable, 0))
        return false;
    return ResolveMappingLine(mappable, targetId, mappingIndex);
}

// Answers from the table last handed over by PublishTargets, not from the slots, so a changed
// mapping shows up here only after the next publish.
bool ParamMappingMgr::FindMappingTarget(uint32_t paramId, uint32_t& targetId,
                                        uint32_t mappingIndex) const noexcept
{
    return mPublished.Find(paramId, mappingIndex, targetId);
}

// Builds a complete table in a local variable and hands it over in one step at the end. It first
// collects the resolved lines and their distinct targets, then for each target the contributing
// rows and the base value, so it has to run again after mappings or the values it copies change.
void ParamMappingMgr::PublishTargets()
{
    PublishedMappings::Table table;
    // Missing, unreadable and non-float parameters count as 0, so one bad id does not stop the
    // whole publish.
    const auto valueOf = [this](int32_t id) -> float
    {
        if (id == kNoParam || mParamManager == nullptr)
            return 0.0f;
        try
        {
            const ParamValue& value = mParamManager->GetParamInterface(static_cast<uint32_t>(id)).GetValue();
            return value.IsFloat() ? value.GetFloat() : 0.0f;
        }
        catch (const std::exception&)
        {
            return 0.0f;
        }
    };
    const auto describedAs = [this](uint32_t id) -> const ParamDescriptor*
    {
        const uint32_t slot = ParameterIds::GetSlot(id);
        if (mDescProxy == nullptr || slot >= kSlotCount || !mDescProxy->IsSlotMapped(slot))
            return nullptr;
        return &mDescProxy->GetDescriptor(id);
    };
    std::vector<uint32_t> targets;
    for (const SlotMappingState& state : mSlots)
        for (const auto& [id, entry] : state.mMappables)
        {
            // An id found in several slots is taken from the first one only, as in the lookups;
            // otherwise its lines would be listed twice.
            if (FindMappableInSlots(id) != &entry)
                continue;
            for (int64_t line = 0; line < entry.mNbMapping; ++line)
            {
                uint32_t target = 0;
                if (!ResolveMappingTarget(id, entry, static_cast<uint32_t>(line), target))
                    continue;
                table.lines.push_back({id, static_cast<uint32_t>(line), target});
                if (std::find(targets.begin(), targets.end(), target) == targets.end())
                    targets.push_back(target);
            }
        }
    for (const uint32_t target : targets)
    {
        const ParamDescriptor* descriptor = describedAs(target);
        const std::size_t firstRow = table.contributions.size();
        const bool switchTarget = descriptor != nullptr && descriptor->GetItemCount() == 2;
        for (const MappableAmount& row : GetAllMappablesAndAmountsForMapped(target))
        {
            // The amount is stretched from 0..1 to -1..1, so 0.5 means no effect and 0.75 gives
            // 0.5. A row without an amount parameter reads 0 and would look like -1, hence the
            // flag before it that tells the two apart.
            PublishedMappings::Contribution contribution{target,
                                                         row.mSource,
                                                         row.mAmount == kNoParam,
                                                         valueOf(row.mAmount) * 2.0f - 1.0f,
                                                         valueOf(row.mSource),
                                                         switchTarget,
                                                         0,
                                                         0};
            const std::size_t points = row.mEnvelope.CompletePoints();
            if (points > 0 && row.mEnvelope.mPointCount != kNoParam)
            {
                // Points 0..k are in use, k from the point-count value.
                const auto k =
                    static_cast<int64_t>(valueOf(row.mEnvelope.mPointCount) * static_cast<float>(points));
                // With 4 points, a value of 0.5 gives k = 2 and 3 used points; a value of 1 gives
                // k = 4, held at 3, so 4 points. The test for points above 0 keeps the upper bound
                // from wrapping.
                const std::size_t used = static_cast<std::size_t>(std::clamp<int64_t>(k, 0, points - 1)) + 1;
                // Counted in points, not floats: each point takes two entries, x then y, which is
                // why the reader below multiplies by 2.
                contribution.firstPoint = static_cast<uint32_t>(table.points.size() / 2);
                // A single point makes no curve and is published as a count of 0, which passes a
                // null envelope to Contribute below.
                contribution.pointCount = used > 1 ? static_cast<uint32_t>(used) : 0;
                for (std::size_t i = 0; i < used; ++i)
                {
                    table.points.push_back(valueOf(static_cast<int32_t>(row.mEnvelope.mX[i])));
                    table.points.push_back(valueOf(static_cast<int32_t>(row.mEnvelope.mY[i])));
                }
            }
            table.contributions.push_back(contribution);
        }
        // A target's value already holds what its rows add; without a
        // stored base value, its base is the value without them.
        float base = valueOf(static_cast<int32_t>(target));
        // Only the rows added for this target are subtracted: a value of 0.7 with one row
        // contributing 0.2 leaves a base of 0.5. Nothing is appended in this loop, so the pointer
        // into the points stays valid.
        for (std::size_t r = firstRow; r < table.contributions.size(); ++r)
        {
            const auto& row = table.contributions[r];
            base -= PublishedMappings::Contribute(
                row, row.pointCount > 0 ? table.points.data() + 2 * row.firstPoint : nullptr,
                row.sourceValue);
        }
        table.targets.push_back({target, base, descriptor != nullptr && descriptor->mMappable});
    }
    table.baseValues = mBaseValues;
    mPublished.Publish(std::move(table));
}

// True when the parameter leads to something that is not itself mappable. It must be a mappable of
// the slot its own id belongs to; without a target the answer depends on the tab and is true only
// on tab 0.
bool ParamMappingMgr::IsResolvedParamPlain(uint32_t paramId) const
{
    const uint32_t slot = ParameterIds::GetSlot(paramId);
    if (slot >= kSlotCount || mSlots[slot].mMappables.count(paramId) == 0)
        return false;
    uint32_t target = 0;
    if (!ResolveMappingLine(paramId, target, 0))
        return mCurrentTab == 0;
    const uint32_t targetSlot = ParameterIds::GetSlot(target);
    // The slot is checked before the descriptor is requested; a target in a slot without a mapped
    // description counts as plain.
    if (mDescProxy == nullptr || targetSlot >= kSlotCount || !mDescProxy->IsSlotMapped(targetSlot))
        return true;
    return !mDescProxy->GetDescriptor(target).mMappable;
}

bool ParamMappingMgr::IsResolvedParamStepped(uint32_t paramId) const
{
    uint32_t target = paramId;
    // Kept apart from target because a failed lookup may still have written kNoParam to its
    // output. The parameter itself is then judged, as it is for mappables with several rows.
    uint32_t mapped = 0;
    if (FindMappingFamily(paramId, mapped))
        target = mapped;
    const uint32_t slot = ParameterIds::GetSlot(target);
    if (mDescProxy == nullptr || slot >= kSlotCount || !mDescProxy->IsSlotMapped(slot))
        return false;
    return mDescProxy->GetDescriptor(target).GetItemCount() > 1;
}

// The reverse lookup: goes through the rows of every slot and family and returns one entry for
// each row that points at paramId, so a source with two such rows appears twice.
std::vector<MappableAmount> ParamMappingMgr::GetAllMappablesAndAmountsForMapped(uint32_t paramId) const
{
    std::vector<MappableAmount> out;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        for (const auto& [name, rows] : mSlots[slot].mFamilies)
        {
            const MappingFamily* family = FindFamily(name);
            if (family == nullptr)
            {
                GetLogger().Log("parameters", CLog::Debug, "ParamMappingMgr.cpp", ":", 3512, " [ ",
                                "GetAllMappablesAndAmountsForMapped", " ] ", "Can't find mapping family ",
                                name);
                continue;
            }
            for (std::size_t k = 0; k < rows.mMappingParams.size(); ++k)
            {
                const int32_t source = k < rows.mSources.size() ? rows.mSources[k] : kNoParam;
                if (family->mKind == MappingFamily::kPagePerSlot)
                {
                    // A per-part row counts only while its part is edited.
                    const auto main = mSlots[0].mMappables.find(static_cast<uint32_t>(source));
                    // The entry in slot 0 tells which slot a per-part row belongs to; a source
                    // unknown there cannot be placed, and its row is skipped.
                    if (main == mSlots[0].mMappables.end())
                        continue;
                    const int32_t own = main->second.RowsSlot(slot);
                    if (own != static_cast<int32_t>(mCurrentTab))
                        continue;
                }
                // Stored targets are converted with the slot being searched, not the current one,
                // so that rows of the other slots compare correctly with the absolute paramId.
                const int32_t destination = family->mDestinationSlot == MappingFamily::kCurrentSlot
                                                ? static_cast<int32_t>(slot)
                                                : family->mDestinationSlot;
                const int32_t target =
                    MappingFamily::AbsoluteTarget(ReadStoredTarget(rows.mMappingParams[k]), destination);
                if (target != static_cast<int32_t>(paramId))
                    continue;
                MappableAmount& amount = out.emplace_back();
                amount.mSource = source;
                amount.mBaseValue = MappedFamilyState::IdAt(rows.mBaseValues, k);
                amount.mTotalValue = MappedFamilyState::IdAt(rows.mTotalValues, k);
                amount.mMinValue = MappedFamilyState::IdAt(rows.mMinValues, k);
                amount.mMaxValue = MappedFamilyState::IdAt(rows.mMaxValues, k);
                // The lists run parallel by row but may be shorter than the targets; a row beyond
                // the end has no amount, and its envelope keeps the default.
                amount.mAmount = k < rows.mAmounts.size() ? rows.mAmounts[k] : kNoParam;
                if (k < rows.mEnvelopes.size())
                    amount.mEnvelope = rows.mEnvelopes[k];
            }
        }
    return out;
}

} // namespace Velkaro::WrapperLib
