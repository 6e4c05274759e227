// Moving targets on the message thread: a macro's new value, an edit of a
// proxy, an edit of a line's range, and the link rules of the instrument.
// Every write goes through the parameter manager; the plug-in object's
// parameter path calls these.
#include "wrapperlib/src/macros/ParamMappingMgr.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <stdexcept>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"

namespace Velkaro::WrapperLib
{

namespace
{

// A chain of macros and proxies driving each other is followed this far at
// most: one that loops back on itself must not recurse without end.
constexpr int kValueMaxDepth = 16;

} // namespace

// Counts the nesting of the value computations of one call chain; when the
// outermost one ends, the audio thread's copy is published again, with the
// base values and line parameters the chain wrote.
class ParamMappingMgr::ValueScope
{
public:
    // The depth is raised before the caller can ask TooDeep(), and the destructor lowers it on
    // every way out, so a call that gives up at the limit leaves the count balanced.
    explicit ValueScope(ParamMappingMgr& manager) : mManager(manager) { ++mManager.mValueDepth; }
    ~ValueScope()
    {
        // Nested scopes only count down. Publishing waits for the outermost one, so the targets
        // are handed over once, after all writes of the chain, and not in a half-updated state.
        if (--mManager.mValueDepth == 0)
            mManager.PublishTargets();
    }
    // A copied scope would lower the depth twice for one raise and publish too early, so copying
    // is ruled out.
    ValueScope(const ValueScope&) = delete;
    ValueScope& operator=(const ValueScope&) = delete;
    // The asking scope is itself counted: with the limit at 16, the sixteenth nested scope still
    // works and the seventeenth gives up.
    bool TooDeep() const { return mManager.mValueDepth > kValueMaxDepth; }

private:
    ParamMappingMgr& mManager;
};

// Maps an instrument id to an index that is valid for the per-instrument table. Negative ids and
// ids at or past kInstrumentCount share entry 0, so callers can index without a check of their
// own.
uint32_t ParamMappingMgr::InstrumentIndex(int64_t instrumentId)
{
    return instrumentId >= 0 && instrumentId < static_cast<int64_t>(kInstrumentCount)
               ? static_cast<uint32_t>(instrumentId)
               : 0;
}

// Returns null when there is no id, no descriptor proxy, no mapped slot or no such descriptor.
// Callers test for null instead of handling exceptions, and they don't own the object pointed to.
const ParamDescriptor* ParamMappingMgr::FindDescriptor(int32_t paramId) const
{
    if (paramId == kNoParam || mDescProxy == nullptr)
        return nullptr;
    // The slot is checked against the range first, then asked for its mapping, so IsSlotMapped
    // never sees an index past the last slot.
    const uint32_t slot = ParameterIds::GetSlot(static_cast<uint32_t>(paramId));
    if (slot >= kSlotCount || !mDescProxy->IsSlotMapped(slot))
        return nullptr;
    try
    {
        return &mDescProxy->GetDescriptor(static_cast<uint32_t>(paramId));
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

// The common way to write one parameter. An id of kNoParam is dropped silently, which lets callers
// pass the optional ids of a line without testing each of them.
void ParamMappingMgr::WriteWithOrigin(int32_t origin, int32_t paramId, float value)
{
    if (paramId == kNoParam || mParamManager == nullptr)
        return;
    ParamValue written(value);
    mParamManager->SetParamValue(static_cast<uint32_t>(origin), static_cast<uint32_t>(paramId), written);
}

// Switching the flag to 0 while a tab other than 0 is current also leaves mapping edit. Switching
// it on changes nothing but the flag.
void ParamMappingMgr::SetPartMappingEnabled(int32_t flag)
{
    mPartMappingEnabled = flag;
    if (flag == 0 && mCurrentTab != 0)
        SetMappingEditParam(false);
}

// Searches the mappables of the target's own slot only and resolves each of their lines. The
// result has one entry per matching line, so a mappable with two lines onto the same target is
// listed twice.
std::vector<uint32_t> ParamMappingMgr::GetMappablesResolvingTo(uint32_t targetId) const
{
    std::vector<uint32_t> found;
    const uint32_t slot = ParameterIds::GetSlot(targetId);
    if (slot >= kSlotCount)
    {
        InstrumentParamDescProxy::LogSlotOutOfRange(slot, kSlotCount);
        return found;
    }
    for (const auto& [id, entry] : mSlots[slot].mMappables)
        for (int64_t line = 0; line < entry.mNbMapping; ++line)
        {
            uint32_t target = 0;
            if (ResolveMappingLine(id, target, static_cast<uint32_t>(line)) && target == targetId)
                found.push_back(id);
        }
    return found;
}

// Brings the proxies of a target up to date: each source without an amount shows the base, and so
// do the mappables that point at that source, one level further out. The target itself receives
// the total last.
void ParamMappingMgr::MirrorBaseToProxies(const std::vector<MappableAmount>& lines, uint32_t targetId,
                                          float base, float total)
{
    for (const MappableAmount& line : lines)
    {
        // A line with an amount is a macro's line and is left to UpdateLineParams; without an
        // amount the source stands directly for the target.
        if (line.mSource == kNoParam || line.mAmount != kNoParam)
            continue;
        WriteWithOrigin(MacroOrigin, line.mSource, base);
        for (const uint32_t mappable : GetMappablesResolvingTo(static_cast<uint32_t>(line.mSource)))
        {
            WriteWithOrigin(MacroOrigin, static_cast<int32_t>(mappable), base);
            const uint32_t own = ParameterIds::GetSlot(mappable);
            if (mCurrentSlot >= kSlotCount || own >= kSlotCount)
                continue;
            const auto entry = mSlots[own].mMappables.find(mappable);
            if (entry == mSlots[own].mMappables.end() || entry->second.mFamily == nullptr)
                continue;
            // The family rows may live in another slot than the mappable, depending on the current
            // slot, and the result can be negative, hence the range check before it is used as an
            // index.
            const int32_t rowsSlot = entry->second.RowsSlot(mCurrentSlot);
            if (rowsSlot < 0 || rowsSlot >= static_cast<int32_t>(kSlotCount))
                continue;
            const auto& families = mSlots[static_cast<std::size_t>(rowsSlot)].mFamilies;
            const auto rows = families.find(entry->second.mFamily->mName);
            if (rows == families.end())
                continue;
            const auto& sources = rows->second.mSources;
            // mSources and mTotalValues run in parallel: the position of the mappable in the first
            // picks the total parameter in the second. A source found at position 2 writes the
            // total to entry 2.
            const auto first = std::find(sources.begin(), sources.end(), static_cast<int32_t>(mappable));
            if (first != sources.end())
                WriteWithOrigin(MacroOrigin,
                                MappedFamilyState::IdAt(rows->second.mTotalValues,
                                                        static_cast<std::size_t>(first - sources.begin())),
                                total);
        }
        RefreshSelectors(static_cast<uint32_t>(line.mSource), static_cast<int32_t>(targetId), 0);
    }
    // Outside the loop on purpose of the flow: a target without any line still gets its total.
    WriteWithOrigin(MacroOrigin, static_cast<int32_t>(targetId), total);
}

// Refreshes the parameters shown for each macro line. The start of the range is the base and its
// end follows from the amount, where 0.5 means no reach. With base 0.4 and amount 0.75 the end is
// 0.4 + 0.5 = 0.9; with amount 0.25 it is -0.1.
void ParamMappingMgr::UpdateLineParams(const std::vector<MappableAmount>& lines, uint32_t targetId,
                                       float base, float total)
{
    for (const MappableAmount& line : lines)
    {
        if (line.mSource == kNoParam || line.mAmount == kNoParam)
            continue;
        WriteWithOrigin(MacroOrigin, line.mBaseValue, base);
        WriteWithOrigin(MacroOrigin, line.mTotalValue, total);
        WriteWithOrigin(MacroOrigin, static_cast<int32_t>(targetId), total);
        WriteWithOrigin(MacroOrigin, line.mMinValue, base);
        // The range shows the line's reach: it is not limited to 0..1.
        WriteWithOrigin(MacroOrigin, line.mMaxValue, base + (2.0f * ReadValue(line.mAmount) - 1.0f));
    }
}

// Takes a new base, adds what the lines contribute and spreads the result to proxies, line
// parameters and the target. Passing the stored base back in recomputes the total alone, which is
// how macro moves and range edits use it.
void ParamMappingMgr::SetMappedTargetValue(int32_t mode, uint32_t targetId, const ParamValue& base)
{
    if (static_cast<int32_t>(targetId) == kNoParam)
        return;
    ValueScope depth(*this);
    if (depth.TooDeep())
        return;
    mMappingChanged = true;
    const std::vector<MappableAmount> lines = GetAllMappablesAndAmountsForMapped(targetId);
    float sum = 0.0f;
    for (const MappableAmount& line : lines)
        sum += GetMappingLineContribution(line, targetId);
    const float b = base.GetFloat();
    const float total = std::clamp(b + sum, 0.0f, 1.0f);
    // The base is stored as given while only the total is limited. With base 0.7 and lines adding
    // 0.5 the target shows 1.0, yet it returns to 0.7 once the lines contribute nothing.
    SetBaseValue(targetId, b);
    MirrorBaseToProxies(lines, targetId, b, total);
    UpdateLineParams(lines, targetId, b, total);
    if (mode == 0 || mode > 9)
        WriteWithOrigin(MacroTargetOrigin, static_cast<int32_t>(targetId), total);

    // A part's macro moves its own targets in turn.
    const uint32_t slot = ParameterIds::GetSlot(targetId);
    const ParamDescriptor* descriptor = FindDescriptor(static_cast<int32_t>(targetId));
    // Two or more mappings mark a macro here. Its lines are followed recursively, each next target
    // keeping its own base; ValueScope ends the recursion if the chain loops.
    if ((slot == 1 || slot == 2) && descriptor != nullptr && descriptor->mNbMapping >= 2)
        for (int32_t line = 0; line < descriptor->mNbMapping; ++line)
        {
            uint32_t next = 0;
            if (ResolveMappingLine(targetId, next, static_cast<uint32_t>(line)))
                SetMappedTargetValue(InternalOrigin, next, ParamValue(BaseValueOf(next)));
        }
}

// The reverse of SetMappedTargetValue: the total is given and the base is derived, so that base
// plus contributions yields that total again. The minimum and maximum of the lines are not
// touched.
void ParamMappingMgr::SetBaseValueFromTotal(int32_t origin, uint32_t destinationId, const ParamValue& total)
{
    if (static_cast<int32_t>(destinationId) == kNoParam)
        return;
    ValueScope depth(*this);
    if (depth.TooDeep())
        return;
    mMappingChanged = true;
    const std::vector<MappableAmount> lines = GetAllMappablesAndAmountsForMapped(destinationId);
    float sum = 0.0f;
    for (const MappableAmount& line : lines)
        sum += GetMappingLineContribution(line, destinationId);
    const float t = total.GetFloat();
    // The base keeps what the lines cannot reach; what the proxies show
    // stays within 0..1.
    const float raw = t - sum;
    // A total of 0.3 with lines adding 0.5 gives a raw base of -0.2. That value is stored, so the
    // sum still comes to 0.3, while the proxies are shown 0.
    const float clamped = std::max(std::min(raw, 1.0f), 0.0f);
    SetBaseValue(destinationId, raw);
    MirrorBaseToProxies(lines, destinationId, clamped, t);
    // The lines keep their range: only their base and total follow.
    for (const MappableAmount& line : lines)
        if (line.mSource != kNoParam && line.mAmount != kNoParam)
        {
            WriteWithOrigin(MacroOrigin, line.mBaseValue, raw);
            WriteWithOrigin(MacroOrigin, line.mTotalValue, t);
        }
    if (origin == 0 || origin > 9)
        for (const MappableAmount& line : lines)
            if (line.mSource != kNoParam && line.mAmount == kNoParam)
                WriteWithOrigin(MacroTargetOrigin, line.mSource, clamped);
    // Origins below kFirstListenerId are finished here; what follows is for edits that come from a
    // listener.
    if (origin < static_cast<int32_t>(kFirstListenerId) || mParamManager == nullptr)
        return;
    const ParamDescriptor* descriptor = FindDescriptor(static_cast<int32_t>(destinationId));
    for (const MappableAmount& line : lines)
    {
        // The internal bit is masked off first, so an internal id is compared by its plain part.
        // Sources below one slot stride are passed over, as are lines without source or amount.
        if (line.mSource == kNoParam || line.mAmount == kNoParam ||
            (static_cast<uint32_t>(line.mSource) & ~ParameterIds::kInternalBit) < ParameterIds::kSlotStride)
            continue;
        // A part's macro line onto a list starts again from a flat envelope.
        if (descriptor != nullptr && descriptor->mIsList && descriptor->GetItemCount() > 0 &&
            line.mEnvelope.CompletePoints() >= 2)
        {
            // The test for two complete points above makes both indices valid for mX and mY.
            for (std::size_t i = 0; i < 2; ++i)
            {
                WriteWithOrigin(MacroOrigin, static_cast<int32_t>(line.mEnvelope.mX[i]), 0.0f);
                WriteWithOrigin(MacroOrigin, static_cast<int32_t>(line.mEnvelope.mY[i]), 0.0f);
            }
            // The count is written as a fraction of the envelope's capacity: with 8 entries in mX
            // the value is 0.125.
            WriteWithOrigin(MacroOrigin, line.mEnvelope.mPointCount,
                            1.0f / static_cast<float>(line.mEnvelope.mX.size()));
        }
        ParamValue copy = total;
        mParamManager->SetParamValue(MacroTargetOrigin, destinationId, copy);
    }
}

// Moves a macro and then its targets. A parameter with exactly one mapping is a proxy and is
// refused here; SetProxyValue handles those.
void ParamMappingMgr::SetMacroValue(int32_t /*unused*/, uint32_t macroId, const ParamValue& value)
{
    const ParamDescriptor* descriptor = FindDescriptor(static_cast<int32_t>(macroId));
    if (descriptor == nullptr || descriptor->mNbMapping == 1)
        return;
    ValueScope depth(*this);
    if (depth.TooDeep())
        return;
    if (mParamManager != nullptr)
    {
        ParamValue written = value;
        // Must come before the loop: the new value is not passed on to the targets, so their line
        // contributions have to find it already in the parameter manager.
        mParamManager->SetParamValue(MacroOrigin, macroId, written);
    }
    for (int32_t line = 0; line < descriptor->mNbMapping && mCurrentSlot < kSlotCount; ++line)
    {
        uint32_t target = 0;
        // The target's base goes back in unchanged, so a macro move alters the total and never the
        // base itself.
        if (ResolveMappingLine(macroId, target, static_cast<uint32_t>(line)))
            SetMappedTargetValue(InternalOrigin, target, ParamValue(BaseValueOf(target)));
    }
}

// Passes an edit of a proxy on to what its first line points at. There are three cases: a plain
// parameter takes the value as its base, another proxy is followed by recursion, and a macro takes
// it as its base and then drives its own targets.
void ParamMappingMgr::SetProxyValue(int32_t origin, uint32_t proxyId, const ParamValue& value)
{
    ValueScope depth(*this);
    if (depth.TooDeep())
        return;
    // True when some other mappable points at this proxy. It is taken once before anything is
    // written, and the begin and end of the host gesture further down both depend on it.
    const bool driven = !GetMappablesResolvingTo(proxyId).empty();
    uint32_t target = 0;
    if (mCurrentSlot >= kSlotCount || FindMappableInSlots(proxyId) == nullptr ||
        !ResolveMappingLine(proxyId, target, 0))
        return;
    const ParamDescriptor* descriptor = FindDescriptor(static_cast<int32_t>(target));
    const float v = value.GetFloat();
    const bool userEdit = origin >= static_cast<int32_t>(kFirstListenerId);
    if (descriptor == nullptr || !descriptor->mMappable)
    {
        // A plain parameter takes the edit as its new base.
        if (!driven)
        {
            if (userEdit && mChangeRecorder)
                mChangeRecorder(origin, target, value, false);
            SetMappedTargetValue(origin == HostOrigin ? InternalOrigin : kFirstListenerId, target, value);
            ApplyLinkRules(InternalOrigin, target);
        }
        else
        {
            // A driven proxy keeps the value as its own base too, besides handing it to the
            // target.
            SetBaseValue(proxyId, v);
            SetMappedTargetValue(MacroOrigin, target, value);
            ApplyLinkRules(MacroOrigin, target);
        }
        return;
    }
    const bool macroTarget = descriptor->mNbMapping >= 2;
    if (!macroTarget)
    {
        if (userEdit && mChangeRecorder)
            mChangeRecorder(origin, target, value, false);
        // The nested call gets the same origin, so each link of a chain of proxies records the
        // change and informs the host for its own target.
        SetProxyValue(origin, target, value);
    }
    else
    {
        // The macro is what the edit moves: its old value is the one to
        // come back to (the proxy already holds the new one).
        if (userEdit && mChangeRecorder)
            mChangeRecorder(origin, target, value, true);
        SetBaseValue(target, v);
        SetMappedTargetValue(MacroOrigin, target, value);
        // The macro is read back because other lines may add to it: an edit to 0.6 with 0.2 from
        // elsewhere makes 0.8, and the macro's targets must follow 0.8.
        SetMacroValue(HostOrigin, target, ParamValue(ReadValue(static_cast<int32_t>(target))));
    }
    if (!userEdit && origin != MidiControllerOrigin)
        return;
    // The host hears the edit of what the proxy points at as one gesture.
    if (mParamManager == nullptr)
        return;
    if (!driven)
    {
        // Opened and closed under the same unchanged condition, with no return in between, so the
        // gesture stays paired.
        mParamManager->BeginEdit(kFirstListenerId, target);
        if (mPresetManager != nullptr)
            mPresetManager->SelectPresetInSlot(static_cast<int>(ParameterIds::GetSlot(target)),
                                               descriptor->mSingleId);
    }
    // For a macro the host is told the total just computed, not the edited value, since the two
    // differ when lines contribute.
    WriteWithOrigin(MacroTargetOrigin, static_cast<int32_t>(target),
                    macroTarget ? ReadValue(static_cast<int32_t>(target)) : v);
    if (!driven)
        mParamManager->EndEdit(kFirstListenerId, target);
}

// Reacts to an edit of a line's amount, amount envelope, minimum or maximum. It finds the target
// through the mappable's name and line index, brings amount and range into agreement, then
// recomputes the target.
void ParamMappingMgr::OnMappingLineParamChanged(int32_t mode, uint32_t changedId)
{
    // Held here so that the writes below and the nested recomputation are published together at
    // the end.
    ValueScope depth(*this);
    const ParamDescriptor* changed = FindDescriptor(static_cast<int32_t>(changedId));
    if (changed == nullptr)
    {
        if (ParameterIds::GetSlot(changedId) >= kSlotCount)
            InstrumentParamDescProxy::LogSlotOutOfRange(ParameterIds::GetSlot(changedId), kSlotCount);
        return;
    }
    const bool minEdit = changed->mIsMappingMinValueParam;
    const bool maxEdit = changed->mIsMappingMaxValueParam;
    if (!changed->mIsMappingAmountParam && !changed->mIsMappingAmountEnvParam && !minEdit && !maxEdit)
        return;
    const uint32_t slot = ParameterIds::GetSlot(changedId);
    uint32_t mappable = 0;
    if (!FindMappableByName(changed->mMappableParamName, mappable, static_cast<int32_t>(slot)) ||
        mCurrentSlot >= kSlotCount || changed->mMappingIndex < 0)
        return;
    uint32_t target = 0;
    if (!ResolveMappingLine(mappable, target, static_cast<uint32_t>(changed->mMappingIndex)))
        return;
    const bool twoStates = IsTwoStateTarget(static_cast<int32_t>(target));
    for (const MappableAmount& line : GetAllMappablesAndAmountsForMapped(target))
    {
        if (line.mMinValue == kNoParam || line.mMaxValue == kNoParam)
            return;
        if (twoStates)
        {
            // A two-state target has no partial range, so each edit puts it back to 0..1, which
            // gives an amount of 1.
            WriteWithOrigin(MacroOrigin, line.mMinValue, 0.0f);
            WriteWithOrigin(MacroOrigin, line.mMaxValue, 1.0f);
        }
        const float minimum = ReadValue(line.mMinValue);
        const float maximum = ReadValue(line.mMaxValue);
        // The inverse of the range formula in UpdateLineParams. A range of 0.2 to 0.6 gives 0.7,
        // equal ends give 0.5, and a range running from 1 down to 0 gives 0.
        const float amount = (maximum - minimum) * 0.5f + 0.5f;
        if (minEdit && static_cast<int32_t>(changedId) == line.mMinValue)
        {
            // The range's start is the target's base.
            WriteWithOrigin(MacroOrigin, line.mBaseValue, minimum);
            // The amount has to be written before the recomputation, which derives the maximum
            // from it. Moving the start from 0.2 to 0.4 with the end at 0.6 gives 0.6, and 0.4 +
            // 0.2 leaves the end at 0.6.
            WriteWithOrigin(MacroOrigin, line.mAmount, amount);
            SetMappedTargetValue(mode, target, ParamValue(minimum));
            return;
        }
        if (maxEdit && static_cast<int32_t>(changedId) == line.mMaxValue)
            WriteWithOrigin(MacroOrigin, line.mAmount, amount);
    }
    // Reached by edits of the maximum, the amount or its envelope: the base stays, and the total
    // and shown range follow the new reach.
    SetMappedTargetValue(mode, target, ParamValue(BaseValueOf(target)));
}

// Applies the current instrument's link rules whose trigger is the changed parameter. Modes 0, 1
// and 4 set off no rules.
void ParamMappingMgr::ApplyLinkRules(int32_t mode, uint32_t changedId)
{
    if (mode == 0 || mode == 1 || mode == 4 || mCurrentSlot >= kSlotCount || mDescProxy == nullptr ||
        !mDescProxy->IsSlotMapped(mCurrentSlot))
        return;
    const ParamMappingInstrumentData& data =
        mInstrumentData[InstrumentIndex(mSlots[mCurrentSlot].mInstrumentId)];
    // Names are looked up in the current slot. An empty name fails to resolve, so a rule may leave
    // its second side blank.
    const auto resolve = [this](const std::string& name, uint32_t& id)
    { return !name.empty() && mDescProxy->FindFullParamIdByName(mCurrentSlot, name, id); };
    // One side of a rule: the parameter takes its value when its condition
    // holds; the second side is only looked at once the first was written.
    const auto apply = [this, &resolve](const std::string& name, float ifValue, float linkedValue)
    {
        uint32_t id = 0;
        if (!resolve(name, id))
            return false;
        // An ifValue of -1 stands for no condition. Otherwise the comparison is exact: a rule
        // waiting for 1.0 does not fire at 0.99.
        if (ifValue != -1.0f && ReadValue(static_cast<int32_t>(id)) != ifValue)
            return false;
        WriteWithOrigin(InternalOrigin, static_cast<int32_t>(id), linkedValue);
        return true;
    };
    // Several rules may share a trigger. They run in stored order, so a later condition already
    // sees what an earlier rule wrote.
    for (const MappingLink& link : data.mLinks)
    {
        uint32_t trigger = 0;
        if (!resolve(link.mName, trigger) || trigger != changedId)
            continue;
        if (!apply(link.mLinkedParam, link.mLinkedIfValue, link.mLinkedValue))
            continue;
        apply(link.mLinkedParam2, link.mLinkedIfValue2, link.mLinkedValue2);
    }
}

void ParamMappingMgr::DumpMappingInfo(uint32_t paramId) const
{
    DumpMappingInfo(paramId, std::cout);
}

// Prints the parameter and follows its mapping at most two steps. Output stops early when nothing
// is mapped or the mapped parameter is not mappable itself.
void ParamMappingMgr::DumpMappingInfo(uint32_t paramId, std::ostream& out) const
{
    const ParamDescriptor* descriptor = FindDescriptor(static_cast<int32_t>(paramId));
    if (descriptor == nullptr)
        return;
    out << "ParamName: " << descriptor->mName << " mappable : " << (descriptor->mMappable ? 1 : 0)
        << std::endl;
    uint32_t mapped = 0;
    if (!FindMappingFamily(paramId, mapped))
        return;
    const ParamDescriptor* target = FindDescriptor(static_cast<int32_t>(mapped));
    if (target == nullptr)
        return;
    out << "Mapped: " << target->mName << std::endl;
    out << "Mapped - NbMapping: " << target->mNbMapping << std::endl;
    out << "Mapped - Mappable:" << (target->mMappable ? 1 : 0) << std::endl;
    if (!target->mMappable)
        return;
    uint32_t further = 0;
    // Null when there is no second step or its descriptor can't be found; both print as NONE.
    const ParamDescriptor* next =
        FindMappingFamily(mapped, further) ? FindDescriptor(static_cast<int32_t>(further)) : nullptr;
    out << "MappedMapped: " << (next != nullptr ? next->mName : std::string("NONE")) << std::endl;
}

} // namespace Velkaro::WrapperLib
