// Building each slot's rows from its descriptors and re-applying the stored
// targets and the mapping file's defaults to them.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/Macros/SlotRefreshPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/Macros/MacroContentPanel.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/ItemList.h"
#include "wrapperlib/src/Params/ParameterIds.h"
#include "wrapperlib/src/VST3/ControllerIds.h"
#include "wrapperlib/src/VST3/ReservedParamNames.h"

namespace Velkaro::WrapperLib
{

namespace
{

// LoadCurrentSlot compares its origin argument with this value. On a match it redirects target and
// name writes to the same origin and rebuilds the base values from the rows' minimums.
constexpr int32_t kPresetRestoreOrigin = PresetLoadOrigin;
// Macro values, range limits and totals are written under this origin, while targets and macro
// names go out under mMappingWriteOrigin.
constexpr int32_t kCompanionOrigin = MacroOrigin;
// These two family names get their own branch in LoadCurrentSlot. They must match what
// StripTrailingDigits leaves of the mapping parameters' names, because that is how the keys of
// mFamilies are made.
constexpr const char* kHardwareFamily = "__HW_Mapped__";
constexpr const char* kDirectFamily = "__Mapped__";

} // namespace

// Rebuilds a slot's families from scratch in one pass over its internal descriptors. A mapping
// parameter opens a row; amounts, envelopes, bases, totals and limits are appended to parallel
// lists in descriptor order, so position k in each list belongs to row k. Returns false for a slot
// out of range, otherwise the result of the macro count check. The slot stays current afterwards,
// which RowsSlot and the lookups below depend on.
bool ParamMappingMgr::InitializeSlot(uint32_t slot, uint32_t instrumentId)
{
    if (slot >= kSlotCount)
        return false;
    mCurrentSlot = slot;
    SlotMappingState& state = mSlots[slot];
    state.mSlotIndex = slot;
    state.mFamilies.clear();
    // Only the main slot replaces a zero instrument with kThisInstrumentId. In any other slot zero
    // means that nothing is loaded, and the next test relies on it staying zero.
    state.mInstrumentId = (slot == 0 && instrumentId == 0) ? kThisInstrumentId : instrumentId;
    bool result = true;
    if (slot != 0 && instrumentId == 0)
    {
        // The families were just cleared, so publishing here lets the slot's former targets go
        // even though no new rows are built.
        PublishTargets();
        return true;
    }
    if (slot != 0)
    {
        result = CheckMacroCount(slot);
        // This comes before the descriptor loop, which looks up rows' sources and companions'
        // owners in mMappables.
        InitMappableParameters(slot);
    }
    if (mDescriptors == nullptr || !mDescriptors->IsSlotMapped(slot))
    {
        PublishTargets();
        return result;
    }
    // Points per envelope for each family, taken from the first envelope descriptor met and reused
    // for the family's later rows.
    std::map<std::string, std::size_t> envelopePoints;
    const std::size_t internals = mDescriptors->GetInternalParamCount(slot);
    for (uint32_t i = 0; i < internals; ++i)
    {
        const uint32_t id = ParameterIds::Make(slot, i, true);
        const ParamDescriptor& descriptor = mDescriptors->GetDescriptor(id);
        if (descriptor.mIsMappingParam)
        {
            // Stays at -1 for a name with no trailing number. No mappable covers such a row, since
            // first is never below 0 at the comparison, and its source remains kNoParam.
            int64_t row = -1;
            const std::string familyName = StripTrailingDigits(descriptor.mName, &row);
            MappedFamilyState& family = state.mFamilies[familyName];
            family.mMappingParams.push_back(id);
            int32_t source = kNoParam;
            // The first mappable that covers the row wins. The break leaves just the inner loop;
            // the test on source in the outer condition ends the search over the slots. All slots
            // are searched because a mappable held by one slot may drive the rows of another.
            for (uint32_t s = 0; s < kSlotCount && source == kNoParam; ++s)
                for (const auto& [mappableId, info] : mSlots[s].mMappables)
                {
                    const int32_t own = info.RowsSlot(mCurrentSlot);
                    // One-row mappables (proxies) drive their row as macros
                    // drive theirs: without it they could never resolve.
                    if (own != static_cast<int32_t>(slot) || info.mNbMapping < 1)
                        continue;
                    int64_t first = -1;
                    if (StripTrailingDigits(info.mMappingParam, &first) != familyName)
                        continue;
                    // A mapping parameter named without a number starts at row 0.
                    if (first < 0)
                        first = 0;
                    // With first = 4 and mNbMapping = 3 the mappable covers rows 4, 5 and 6: row 6
                    // gives 6 - 4 = 2, below 3, while row 7 gives 3 and is refused.
                    if (first <= row && row - first < info.mNbMapping)
                    {
                        source = static_cast<int32_t>(mappableId);
                        break;
                    }
                }
            // Pushed even when nothing was found, so that mSources keeps the same length and order
            // as mMappingParams.
            family.mSources.push_back(source);
            continue;
        }
        // A companion carries no family name of its own. It names its mappable, and the family is
        // reached through that mappable's mFamily; if either is missing the descriptor is left
        // out.
        const bool companion = descriptor.mIsMappingAmountParam || descriptor.mIsMappingAmountEnvParam ||
                               descriptor.mIsMappingBaseValueParam || descriptor.mIsMappingTotalValueParam ||
                               descriptor.mIsMappingMinValueParam || descriptor.mIsMappingMaxValueParam;
        if (!companion)
            continue;
        uint32_t mappable = 0;
        if (!FindMappableByName(descriptor.mMappableParamName, mappable, static_cast<int32_t>(slot)))
            continue;
        const MappableParamInfo* info = FindMappableInSlots(mappable);
        if (info == nullptr || info->mFamily == nullptr)
            continue;
        const std::string& familyName = info->mFamily->mName;
        MappedFamilyState& family = state.mFamilies[familyName];
        // The chain tests every companion kind except the envelope, so the final else is reached
        // by envelope parameters alone.
        if (descriptor.mIsMappingAmountParam)
            family.mAmounts.push_back(static_cast<int32_t>(id));
        else if (descriptor.mIsMappingBaseValueParam)
            family.mBaseValues.push_back(id);
        else if (descriptor.mIsMappingTotalValueParam)
            family.mTotalValues.push_back(id);
        else if (descriptor.mIsMappingMinValueParam)
            family.mMinValues.push_back(id);
        else if (descriptor.mIsMappingMaxValueParam)
            family.mMaxValues.push_back(id);
        else
        {
            // Point count, then P positions, then P values, row after row.
            auto points = envelopePoints.find(familyName);
            // The first envelope descriptor of a family is its point count parameter, and its item
            // count is taken as P for the whole family.
            if (points == envelopePoints.end())
                points = envelopePoints.emplace(familyName, descriptor.GetItemCount()).first;
            // One count, P positions and P values. With P = 4 a record is 9 ids long: once the
            // last envelope holds 1 + 4 + 4 ids, the next id opens a new envelope as its point
            // count. Descriptors out of this order would land in the wrong list.
            const std::size_t recordSize = 2 * points->second + 1;
            if (family.mEnvelopes.empty() ||
                1 + family.mEnvelopes.back().mX.size() + family.mEnvelopes.back().mY.size() >= recordSize)
            {
                family.mEnvelopes.emplace_back().mPointCount = static_cast<int32_t>(id);
            }
            else if (family.mEnvelopes.back().mX.size() < points->second)
                family.mEnvelopes.back().mX.push_back(id);
            else
                family.mEnvelopes.back().mY.push_back(id);
        }
    }
    for (auto& [name, family] : state.mFamilies)
    {
        // Compared before the padding below, which would give both lists the same length and hide
        // a mismatch.
        if (family.mAmounts.size() != family.mEnvelopes.size())
            ThrowCException("Inconsistency between macro amount and envelopes size",
                            ThrowSite{"InitializeSlot"});
        // Rows without companions get placeholders, so amounts and envelopes can be indexed by any
        // row: three rows with no amounts give three kNoParam. The base, total, minimum and
        // maximum lists are not padded, so check the row against their size before using them.
        family.mAmounts.resize(family.mMappingParams.size(), kNoParam);
        family.mEnvelopes.resize(family.mMappingParams.size());
    }
    PublishTargets();
    return result;
}

// Looks for a mappable by name among those whose rows lie in the given slot, whichever slot holds
// the mappable itself. RowsSlot is asked relative to mCurrentSlot, so the answer can depend on it.
// The first match wins, and id is left untouched when false is returned.
bool ParamMappingMgr::FindMappableByName(const std::string& name, uint32_t& id, int32_t slot) const
{
    for (const SlotMappingState& state : mSlots)
        for (const auto& [mappableId, info] : state.mMappables)
        {
            const int32_t own = info.RowsSlot(mCurrentSlot);
            if (own == slot && info.mName == name)
            {
                id = mappableId;
                return true;
            }
        }
    return false;
}

// Returns the target as stored, which for a family bound to a slot other than 0 is an index within
// that slot and not a full id. A missing manager, an unknown parameter or too little data all give
// kNoParam, so callers need no error path of their own.
int32_t ParamMappingMgr::ReadStoredTarget(uint32_t mappingParamId) const
{
    if (mParamManager == nullptr)
        return kNoParam;
    try
    {
        const ParamValue& value = mParamManager->GetParamInterface(mappingParamId).GetValue();
        // A float holds the target as a number and is converted; the data form holds the integer's
        // own bytes and is copied. Copying a float's bytes instead would yield an unrelated id.
        if (value.IsFloat())
            return static_cast<int32_t>(value.GetFloat());
        // Keeps the copy below from reading past the end of a short or empty value.
        if (value.GetSize() < 4)
            return kNoParam;
        int32_t target = kNoParam;
        std::memcpy(&target, value.GetData(), 4);
        return target;
    }
    catch (const std::exception&)
    {
        return kNoParam;
    }
}

// Stores the four bytes that ReadStoredTarget copies back, with no check and no conversion: the
// caller passes the value in its stored form, or kNoParam to clear the row. Each call marks the
// mapping as changed, even if the value is the same as before.
void ParamMappingMgr::WriteStoredTarget(uint32_t mappingParamId, int32_t value)
{
    if (mParamManager == nullptr)
        return;
    ParamValue data(&value, sizeof value);
    mParamManager->SetParamValue(static_cast<uint32_t>(mMappingWriteOrigin), mappingParamId, data);
    mMappingChanged = true;
}

// Takes a full id and stores it in the form the destination slot calls for. Slot 0 and kAnySlot
// keep the full id, as does kNoParam; other slots keep the index within the slot, which
// AbsoluteTarget turns back into a full id when the row is loaded. A refused target is logged and
// the row keeps its old value.
void ParamMappingMgr::SetDestinationTarget(uint32_t mappingParamId, int32_t slot, uint32_t targetId)
{
    int32_t written = static_cast<int32_t>(targetId);
    if (static_cast<int32_t>(targetId) != kNoParam && slot != MappingFamily::kAnySlot && slot != 0)
    {
        const uint32_t targetSlot = ParameterIds::GetSlot(targetId);
        if (targetSlot >= kSlotCount)
        {
            GetLogger().Log("internal", CLog::Error, "out of range slot id ", targetSlot);
            return;
        }
        // An id whose slot part is 0 is let through and reduced to its index. For slot 2, an id of
        // slot 1 is refused, while ids of slots 0 and 2 are accepted.
        if (targetSlot != 0 && static_cast<int32_t>(targetSlot) != slot)
        {
            GetLogger().Log("parameters", CLog::Error, "Can't set mapping: paramid ", targetId,
                            " doesn't belong to slot ", slot);
            return;
        }
        written = static_cast<int32_t>(ParameterIds::GetIdInSlot(targetId));
    }
    WriteStoredTarget(mappingParamId, written);
}

// Gives the index into a family's mPages. It reads mCurrentSlot, so that must be set first. The
// index is not checked against the number of pages, which is left to the caller, and an unknown
// kind throws.
uint32_t ParamMappingMgr::GetCurrentMappingPage(int32_t kind) const
{
    switch (kind)
    {
    case MappingFamily::kSinglePage:
        return 0;
    case MappingFamily::kPagePerInstrument:
        return mSlots[mCurrentSlot].mInstrumentId;
    case MappingFamily::kPagePerSlot:
        return mCurrentSlot;
    default:
        GetLogger().Log("parameters", CLog::Error, " [ ", "GetCurrentMappingPage", " ] ",
                        "unknown param mapping type", kind);
        throw std::out_of_range("unknown param mapping type" + std::to_string(kind));
    }
}

// Adds a target to the current slot's watched set; kNoParam is ignored. The lookup comes before
// the insertion so that an id with no parameter never enters the set. LoadCurrentSlot uses the
// exception to clear the row.
void ParamMappingMgr::WatchTarget(int32_t target)
{
    if (target == kNoParam || mParamManager == nullptr)
        return;
    // Throws std::out_of_range for a parameter that does not exist.
    mParamManager->GetParamInterface(static_cast<uint32_t>(target));
    mSlots[mCurrentSlot].mWatchedTargets.insert(static_cast<uint32_t>(target));
}

// Keeps one entry per parameter: a second call for the same target replaces the value, so the last
// writer wins.
void ParamMappingMgr::SetBaseValue(uint32_t target, float value)
{
    for (BaseValue& entry : mBaseValues)
        if (entry.paramId == target)
        {
            entry.value = value;
            return;
        }
    mBaseValues.push_back({target, value});
}

// Applies the mapping file's default to one macro row: first the target, then the macro's
// displayed name, then the row's range. On entry current is the row's full target id; it is
// replaced when the default resolves to a parameter, and the caller then watches it.
void ParamMappingMgr::ApplyMacroDefault(const MappingFamily& family, MappedFamilyState& state,
                                        std::size_t row, uint32_t slot, int32_t destinationSlot,
                                        int32_t& current)
{
    // The instrument of the slot: the current preset's, or its part's.
    uint32_t instrument = mSlots[slot].mInstrumentId;
    if (mPresetManager != nullptr)
    {
        const JuceVelkaroLib::PresetData& preset = mPresetManager->GetCurrentPreset();
        // A preset that names no instrument is the main slot's own.
        if (slot == 0)
            instrument = preset.mId.mInstrumentId != 0 ? preset.mId.mInstrumentId : instrument;
        else if (preset.mSlots.size() < slot)
        {
            // Part n of the preset sits at mSlots[n - 1], because slot 0 is the preset itself.
            // Slot 2 therefore needs two parts; with one part, 1 < 2 leads here and the defaults
            // are looked up for instrument 0.
            GetLogger().Log("preset", CLog::Info, "Cannot get instrument on slot ", slot, " - only ",
                            preset.mSlots.size(), " slots availables");
            instrument = 0;
        }
        else
            instrument = preset.mSlots[slot - 1].mInstrumentId;
    }
    const std::vector<MacroDefault>& defaults = mMacroDefaults[InstrumentIndex(instrument)];
    // The sign is tested before the cast, since a negative block index would turn into a huge
    // unsigned one. A null macro, like a row beyond its entries, gives an empty name below and so
    // clears the row.
    const MacroDefault* macro =
        family.mBlockIndex >= 0 && static_cast<std::size_t>(family.mBlockIndex) < defaults.size()
            ? &defaults[static_cast<std::size_t>(family.mBlockIndex)]
            : nullptr;
    const MappingEntry* entry =
        macro != nullptr && row < macro->mEntries.size() ? &macro->mEntries[row] : nullptr;
    const std::string name = entry != nullptr ? ResolveFamilyVariant(*entry, slot) : std::string();
    const uint32_t mappingParam = state.mMappingParams[row];
    SlotMappingState& slotState = mSlots[slot];
    if (name.empty())
    {
        WriteStoredTarget(mappingParam, kNoParam);
        // Limited to row 0 so that an empty later row does not reset a macro whose first row has a
        // destination.
        if (row == 0 && family.mBlockIndex >= 0 &&
            static_cast<std::size_t>(family.mBlockIndex) < slotState.mMacroIds.size() &&
            mParamManager != nullptr)
        {
            ParamValue zero(0.0f);
            mParamManager->SetParamValue(
                kCompanionOrigin, slotState.mMacroIds[static_cast<std::size_t>(family.mBlockIndex)], zero);
        }
    }
    else if (uint32_t local = 0;
             mDescriptors != nullptr && mDescriptors->FindParamIdByName(slot, name, local))
    {
        // The lookup by name gives an index within the slot, while the comparison below and the
        // caller need the full id.
        const uint32_t target = ParameterIds::FromIdInSlot(slot, local);
        // A target belongs to one macro row at a time.
        for (SlotMappingState& other : mSlots)
            for (uint32_t n = 1; n <= GetMacroCount(); ++n)
            {
                // Indexing adds an empty family where a slot has no macro of that name, and the
                // row loop then has nothing to do. LoadCurrentSlot is iterating over one of these
                // containers at the time, so mFamilies must be of a kind whose iterators and
                // references survive an insertion.
                MappedFamilyState& macroState = other.mFamilies[MappingFamily::MacroName(n)];
                for (std::size_t k = 0; k < macroState.mMappingParams.size(); ++k)
                {
                    // Compares addresses, as the same macro name exists in several slots and would
                    // not identify the row.
                    if (&macroState == &state && k == row)
                        continue;
                    const int32_t stored = ReadStoredTarget(macroState.mMappingParams[k]);
                    // Macro rows store an index within their slot, so the slot's offset is added
                    // before comparing. A stored 25 in slot 2 stands for 2 x kSlotStride + 25,
                    // which differs from a 25 stored in slot 1.
                    if (stored == kNoParam ||
                        stored + static_cast<int32_t>(other.mSlotIndex * ParameterIds::kSlotStride) !=
                            static_cast<int32_t>(target))
                        continue;
                    GetLogger().Log(
                        "macro", CLog::Error,
                        "Safety handling of parameters shared between multiple macros - should never "
                        "happen");
                    WriteStoredTarget(macroState.mMappingParams[k], kNoParam);
                }
            }
        SetDestinationTarget(mappingParam, destinationSlot, target);
        // Holds the full id even though the row may have stored only the index, because the range
        // code and WatchTarget work with full ids.
        current = static_cast<int32_t>(target);
    }
    else
        GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr: Can't find parameter '", name,
                        "' in slot ", slot);

    if (macro != nullptr && family.mBlockIndex >= 0 &&
        static_cast<std::size_t>(family.mBlockIndex) < slotState.mMacroNameIds.size() &&
        mParamManager != nullptr)
    {
        const int32_t nameId = slotState.mMacroNameIds[static_cast<std::size_t>(family.mBlockIndex)];
        // Not every macro has a name parameter; kNoParam marks those without one.
        if (nameId != kNoParam)
        {
            // The name from the mapping file is the starting point. If the macro names a display
            // parameter that exists, that parameter's value takes its place.
            ParamValue text(macro->mName.data(), macro->mName.size());
            if (uint32_t shown = 0;
                !macro->mDisplayParamName.empty() && mDescriptors != nullptr &&
                mDescriptors->FindFullParamIdByName(slot, macro->mDisplayParamName, shown))
                text = mParamManager->GetParamInterface(shown).GetValue();
            // A display parameter may hold a float, which is no text; the macro then keeps the
            // name it had.
            if (text.IsData())
                mParamManager->SetParamValue(static_cast<uint32_t>(mMappingWriteOrigin),
                                             static_cast<uint32_t>(nameId), text);
        }
    }
    if (current != kNoParam && mParamManager != nullptr && row < state.mMinValues.size() &&
        row < state.mMaxValues.size())
    {
        // A fresh destination's range holds its present value.
        const float v = mParamManager->GetParamValue(static_cast<uint32_t>(current));
        // Lets a limit's formula refer to the destination's present value as _CUR_.
        const ExpressionEvaluator::Constants named{{"_CUR_", static_cast<double>(v)}};
        const float lo =
            entry != nullptr ? EvaluateFormula(entry->mFormulas[MappingEntry::kMin], named, 0.0f) : 0.0f;
        const float hi =
            entry != nullptr ? EvaluateFormula(entry->mFormulas[MappingEntry::kMax], named, 1.0f) : 1.0f;
        // A minimum at or above the maximum is taken as an inverted range and widened the other
        // way. For 0.2 to 0.6 with v = 0.8 the range becomes 0.2 to 0.8; for 0.9 down to 0.3 with
        // v = 0.1 it becomes 0.9 down to 0.1.
        ParamValue minimum(lo >= hi ? std::max(lo, v) : std::min(lo, v));
        ParamValue maximum(lo >= hi ? std::min(hi, v) : std::max(hi, v));
        mParamManager->SetParamValue(kCompanionOrigin, state.mMinValues[row], minimum);
        mParamManager->SetParamValue(kCompanionOrigin, state.mMaxValues[row], maximum);
        if (row < state.mTotalValues.size())
        {
            ParamValue total(v);
            mParamManager->SetParamValue(kCompanionOrigin, state.mTotalValues[row], total);
        }
    }
}

// Goes through the families of one slot, settles each row's target from the stored value or the
// file's default, and watches the result. Without macroFilter the slot argument is not used and
// mCurrentSlot decides, so callers set that first. With it, the given slot is current only for the
// duration of the call, and defaults are applied to the macro whose block index matches.
void ParamMappingMgr::LoadCurrentSlot(int32_t origin, bool resetMappings, bool applyMacroDefaults,
                                      uint32_t slot, bool convertLegacyIds,
                                      std::optional<int32_t> macroFilter, bool, bool, bool)
{
    // Re-applying a restored preset or state is part of that restore: the
    // targets and names written meanwhile are no edit of the user's, and
    // leave the preset unmodified.
    struct WriteOriginRestore
    {
        // A reference to the member itself, so the destructor puts the saved origin back on every
        // way out, including the early return below and an exception from GetCurrentMappingPage.
        int32_t& mOrigin;
        int32_t mSaved;
        ~WriteOriginRestore() { mOrigin = mSaved; }
    } writeOrigin{mMappingWriteOrigin, mMappingWriteOrigin};
    if (origin == kPresetRestoreOrigin)
        mMappingWriteOrigin = kPresetRestoreOrigin;
    const uint32_t savedSlot = mCurrentSlot;
    if (macroFilter)
    {
        if (slot >= kSlotCount)
            return;
        // Page selection and WatchTarget both read mCurrentSlot, so it has to change for the whole
        // loop and not just for the lookup of the slot's state.
        mCurrentSlot = slot;
    }
    const uint32_t s = mCurrentSlot;
    SlotMappingState& state = mSlots[s];
    for (auto& [familyName, family] : state.mFamilies)
    {
        const MappingFamily* declared = FindFamily(familyName);
        if (declared == nullptr)
        {
            GetLogger().Log("parameters", CLog::Notice, "ParamMappingMgr", ":", __LINE__, " [ ",
                            "LoadCurrentSlot", " ] ", "Can't find mapping family ", familyName);
            // A family that the mapping file does not declare is passed over, and its stored
            // targets stay as they are.
            continue;
        }
        // kCurrentSlot is a placeholder for the slot being loaded; other destinations are used as
        // declared.
        const int32_t destination = declared->mDestinationSlot == MappingFamily::kCurrentSlot
                                        ? static_cast<int32_t>(s)
                                        : declared->mDestinationSlot;
        const uint32_t page = GetCurrentMappingPage(declared->mKind);
        if (page >= declared->mPages.size())
        {
            std::string suffix;
            if (declared->mKind == MappingFamily::kPagePerSlot)
                suffix = " in slot " + std::to_string(page);
            else if (declared->mKind == MappingFamily::kPagePerInstrument)
                suffix = " in instrument " + JuceVelkaroLib::GetInstrumentRowName(page);
            GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr", ":", __LINE__, " [ ",
                            "LoadCurrentSlot", " ] ", "No mapping for param ", familyName, suffix);
            continue;
        }
        const MappingPage& entries = declared->mPages[page];
        for (std::size_t k = 0; k < family.mMappingParams.size(); ++k)
        {
            const uint32_t mappingParam = family.mMappingParams[k];
            // Turns the stored form into a full id. From here on current is a full id or kNoParam.
            int32_t current = MappingFamily::AbsoluteTarget(ReadStoredTarget(mappingParam), destination);
            // Only a destination of 0 is converted, because its rows store full ids; an index
            // within a slot has no slot part to convert.
            if (convertLegacyIds && destination == 0 && current != kNoParam)
            {
                // Index r of slot n was once stored as n x 60000 + r.
                const uint32_t raw = static_cast<uint32_t>(current);
                const uint32_t index = raw & ~ParameterIds::kInternalBit;
                // Each slot step grows from 60000 to 1000000. For 120025, the division gives 2,
                // and 2 x 940000 is added to make 2000025. An index below 60000 does not change.
                // The internal bit is taken off for the arithmetic and put back after. This must
                // not run twice: 1000025 would be read as slot 16 and moved again.
                const uint32_t converted =
                    (index + (index / 60000u) * 940000u) | (raw & ParameterIds::kInternalBit);
                if (converted != raw)
                {
                    WriteStoredTarget(mappingParam, static_cast<int32_t>(converted));
                    current = static_cast<int32_t>(converted);
                }
            }
            // With a macro filter both flags are false, so these two families are then handled by
            // the block index test like the rest.
            const bool hardware = !macroFilter && familyName == kHardwareFamily;
            const bool direct = !macroFilter && familyName == kDirectFamily;
            if (hardware || direct)
            {
                if (!resetMappings)
                {
                    // Without a reset, a hardware row has its target written again in the
                    // destination's stored form. A direct row needs no write and keeps what it
                    // holds.
                    if (hardware && current != kNoParam)
                        SetDestinationTarget(mappingParam, destination, static_cast<uint32_t>(current));
                }
                else
                {
                    // Only a family declared as the default mapping, and only rows the page has an
                    // entry for, are reset; other direct rows keep their stored target.
                    if (direct && (!declared->mDefaultMapping || k >= entries.size()))
                        continue;
                    // A direct row whose name is empty or unknown must not go on watching its
                    // former target. A hardware row keeps its own in that case.
                    if (direct)
                        current = kNoParam;
                    // Direct entries may have conditional variants, resolved against the present
                    // parameter values. Hardware entries use their name as written.
                    const std::string name =
                        k < entries.size() ? (direct ? ResolveFamilyVariant(entries[k], s) : entries[k].mName)
                                           : std::string();
                    uint32_t local = 0;
                    // A negative destination names no slot, so the name is looked up in slot 0.
                    const uint32_t lookupSlot = static_cast<uint32_t>(std::max(destination, 0));
                    if (!name.empty() && mDescriptors != nullptr &&
                        mDescriptors->FindParamIdByName(lookupSlot, name, local))
                    {
                        current = static_cast<int32_t>(ParameterIds::FromIdInSlot(lookupSlot, local));
                        SetDestinationTarget(mappingParam, destination, static_cast<uint32_t>(current));
                    }
                    else if (!name.empty())
                        GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr: Can't find parameter '",
                                        name, "' in slot ", s);
                    else if (direct)
                        WriteStoredTarget(mappingParam, kNoParam);
                }
            }
            else if (applyMacroDefaults || (macroFilter && *macroFilter == declared->mBlockIndex))
                ApplyMacroDefault(*declared, family, k, s, destination, current);
            try
            {
                // Runs after the row is settled, so the new target is watched and not the one it
                // replaced. A target whose parameter does not exist throws, and the row is cleared
                // below.
                WatchTarget(current);
            }
            catch (const std::exception&)
            {
                GetLogger().Log("common", CLog::Error, "Mapped Param Id not found ", current);
                WriteStoredTarget(mappingParam, kNoParam);
            }
        }
    }
    if (origin == kPresetRestoreOrigin && mParamManager != nullptr)
    {
        // A restored state's base values are the rows' minimums.
        for (const SlotMappingState& each : mSlots)
            for (std::size_t n = 1; n <= each.mMacroIds.size(); ++n)
            {
                // Macro names count from 1 while mMacroIds counts from 0, hence the loop from 1 up
                // to and including the size.
                const auto macro = each.mFamilies.find(MappingFamily::MacroName(n));
                if (macro == each.mFamilies.end())
                    continue;
                const MappedFamilyState& rows = macro->second;
                for (std::size_t k = 0; k < rows.mMappingParams.size() && k < rows.mMinValues.size(); ++k)
                {
                    int32_t target = ReadStoredTarget(rows.mMappingParams[k]);
                    if (target == kNoParam)
                        continue;
                    // Base values are keyed by full id, so the slot's offset is added to the
                    // stored index.
                    target += static_cast<int32_t>(each.mSlotIndex * ParameterIds::kSlotStride);
                    if (k < rows.mBaseValues.size())
                        SetBaseValue(static_cast<uint32_t>(target),
                                     mParamManager->GetParamValue(rows.mMinValues[k]));
                }
            }
    }
    // Put back before publishing and updating the selectors, so both run with the caller's slot
    // current.
    if (macroFilter)
        mCurrentSlot = savedSlot;
    PublishTargets();
    UpdateAllSelectors();
}

// Brings the mappings in line with the current preset: picks the slots in use and the tab to show,
// loads each slot by its own refresh plan, then loads the shown slot again. The slot argument is
// only checked for range; the preset decides which slots are loaded. Nothing happens while the
// manager is disabled or updates are held.
void ParamMappingMgr::UpdateMacrosFromParameters(uint32_t slot)
{
    if (!mEnabled || mUpdateHold || slot >= kSlotCount)
        return;
    if (mPresetManager == nullptr)
    {
        // Without a preset there is no stored macro data to weigh: the main
        // slot keeps what its parameters hold.
        mCurrentSlot = mCurrentTab = 0;
        LoadCurrentSlot(kPresetRestoreOrigin, false, false, 0, false);
        return;
    }
    const JuceVelkaroLib::PresetData& preset = mPresetManager->GetCurrentPreset();
    const uint32_t instrument = preset.mId.mInstrumentId;
    // Only the two preset players have parts in slots 1 and 2. For any other instrument slot 0 is
    // the only one loaded and the tab is 0.
    const bool multi = instrument == JuceVelkaroLib::InstrumentIds::kPresetPlayer ||
                       instrument == JuceVelkaroLib::InstrumentIds::kPresetPlayer2;
    const int32_t layout = preset.mId.mMode;
    std::vector<uint32_t> slots{0};
    if (multi)
    {
        slots.push_back(1);
        // Layout 0 has a single part, so slots 0 and 1 are loaded and tab 1 is shown. Other
        // layouts load slots 0, 1 and 2. Layout 1 with both parts filled shows tab 0; the
        // remaining cases keep the present tab.
        if (layout != 0)
            slots.push_back(2);
        if (layout == 0)
            mCurrentTab = 1;
        else if (layout == 1 && preset.mId.mInstrumentPart1 != 0 && preset.mId.mInstrumentPart2 != 0)
            mCurrentTab = 0;
    }
    else
        mCurrentTab = 0;
    bool anyMacroData = false;
    for (const uint32_t j : slots)
    {
        // LoadCurrentSlot is called here without a macro filter and so works on mCurrentSlot, not
        // on the slot passed to it.
        mCurrentSlot = j;
        const SlotRefreshPlan plan = SlotRefreshPlan::For(preset, j);
        anyMacroData = anyMacroData || plan.mMacroData;
        LoadCurrentSlot(kPresetRestoreOrigin, plan.mResetMappings, plan.mApplyMacroDefaults, j,
                        plan.mConvertLegacyIds, std::nullopt, plan.RemapsOldMacroTargets(), plan.mRemapSlot1,
                        plan.mRemapSlot2);
    }
    // A host's state brings the tab the editor showed.
    BaseParameter* tab = FindReservedParam(ReservedParamNames::kMapControllerTab);
    // Comes after the choice made from the layout, so that the tab stored in a host's state
    // overrides it.
    if (tab != nullptr && preset.mId.mFromHostState)
        mCurrentTab = MappingTabOfValue(tab->GetValue());
    // The loop leaves the last loaded slot current, so the shown one is selected again. The second
    // load asks for no reset, no defaults and no id conversion: it publishes and watches for this
    // slot without altering what the plans have just set, and without converting ids twice.
    mCurrentSlot = mCurrentTab;
    if (slots.size() == 1)
        mCurrentSlot = mCurrentTab = 0;
    else
        LoadCurrentSlot(kPresetRestoreOrigin, false, false, 0, false);
    if (tab != nullptr && !mSlotSelectPending)
    {
        // Origin 8: the manager's own reaction to the tab ignores it.
        ParamValue shown(static_cast<float>(mCurrentTab) * 0.33333334f);
        mParamManager->SetParamValue(MacroOrigin, tab->GetId(), shown);
        if (JuceVelkaroLib::PresetBrowserController* browser = FindBrowserController())
            browser->OnMappingTabRestored(mCurrentTab);
    }
    // Set after all loading, because WriteStoredTarget raises the flag for every target written on
    // the way. What remains is whether any slot's plan had macro data.
    mMappingChanged = anyMacroData;
    if (mMacroPanel != nullptr)
        mMacroPanel->RefreshMacroRowsVisibility();
}

// Picks the parameter name an entry stands for under the present values. Conditions are tried in
// order: the first that holds gives its mParam, and one that fails but has an mElseParam gives
// that at once, so later conditions are not reached. If none decides, or a condition names an
// unknown parameter, the entry's own name is returned. The result may be empty, which callers
// treat as no target.
std::string ParamMappingMgr::ResolveFamilyVariant(const MappingEntry& entry, uint32_t slot) const
{
    std::string name = entry.mName;
    // Uses mDescriptors without a test, so it may be called only after the null check below.
    const auto stepOf = [&](uint32_t id, float value)
    { return ItemIndexOf(value, mDescriptors->GetDescriptor(id).GetItemCount()); };
    for (const MappingCondition& variant : entry.mConditions)
    {
        bool holds = true;
        // The literal 1 stands for a condition that always holds. No parameter is read and the
        // additional conditions are not looked at.
        if (variant.mIfParam != "1")
        {
            uint32_t id = 0;
            if (mDescriptors == nullptr || mParamManager == nullptr ||
                !mDescriptors->FindFullParamIdByName(slot, variant.mIfParam, id))
            {
                GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr: Can't find parameter '",
                                variant.mIfParam, "' in slot ", slot);
                return name;
            }
            const ParamValue& value = mParamManager->GetParamInterface(id).GetValue();
            const float v = value.IsFloat() ? value.GetFloat() : 0.0f;
            const int32_t step = stepOf(id, v);
            using C = MappingCondition;
            // Only the first criterion that is set counts, in this order, and a condition with
            // none set holds. Steps are compared as integers, values exactly. Both bounds are
            // inclusive despite their names: a value of 0.5 satisfies mGreaterThan = 0.5 as well
            // as mLessThan = 0.5.
            if (variant.mSampleActive)
                holds = value.IsData() && value.GetSize() > 0;
            else if (variant.mDiscreteValue != C::kNotSet)
                holds = step == static_cast<int32_t>(variant.mDiscreteValue);
            else if (variant.mNotDiscreteValue != C::kNotSet)
                holds = step != static_cast<int32_t>(variant.mNotDiscreteValue);
            else if (variant.mValue != C::kNotSet)
                holds = v == variant.mValue;
            else if (variant.mGreaterThan != C::kNotSet)
                holds = v >= variant.mGreaterThan;
            else if (variant.mLessThan != C::kNotSet)
                holds = v <= variant.mLessThan;
            // Tests an additional condition. The order of precedence differs from the one above:
            // bounds come first, then steps, then exact values.
            const auto further = [&](const std::string& param, float discrete, float notDiscrete, float equal,
                                     float notEqual, float atLeast, float atMost) -> bool
            {
                uint32_t other = 0;
                if (!mDescriptors->FindFullParamIdByName(slot, param, other))
                {
                    GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr: Can't find parameter '",
                                    param, "' in slot ", slot);
                    // The lambda can only answer true or false, so an unknown parameter is
                    // reported by an exception, which makes the whole resolution fall back to the
                    // entry's own name.
                    throw std::out_of_range(param);
                }
                const float w = mParamManager->GetParamValue(other);
                const int32_t wStep = stepOf(other, w);
                if (atLeast != C::kNotSet)
                    return w >= atLeast;
                if (atMost != C::kNotSet)
                    return w <= atMost;
                if (discrete != C::kNotSet)
                    return wStep == static_cast<int32_t>(discrete);
                if (notDiscrete != C::kNotSet)
                    return wStep != static_cast<int32_t>(notDiscrete);
                if (equal != C::kNotSet)
                    return w == equal;
                if (notEqual != C::kNotSet)
                    return w != notEqual;
                return true;
            };
            try
            {
                // The additional conditions can only narrow the first one. Once holds is false the
                // lambda is not called, so its parameter is neither looked up nor reported as
                // missing.
                if (!variant.mAndIfParam.empty())
                    holds =
                        holds && further(variant.mAndIfParam, variant.mAndDiscreteValue,
                                         variant.mAndNotDiscreteValue, variant.mAndValue,
                                         variant.mAndNotValue, variant.mAndGreaterThan, variant.mAndLessThan);
                // The second additional condition has no bounds, so both are passed as not set and
                // the step and value tests decide.
                if (!variant.mAnd2IfParam.empty())
                    holds = holds && further(variant.mAnd2IfParam, variant.mAnd2DiscreteValue,
                                             variant.mAnd2NotDiscreteValue, variant.mAnd2Value,
                                             variant.mAnd2NotValue, C::kNotSet, C::kNotSet);
            }
            catch (const std::out_of_range&)
            {
                return name;
            }
        }
        if (holds)
            return variant.mParam;
        if (!variant.mElseParam.empty())
            return variant.mElseParam;
    }
    return name;
}

// Evaluates a limit from the mapping file. An empty formula gives the fallback, but one that
// cannot be evaluated gives -1 and a log entry, so the two cases stay distinct for the caller.
float ParamMappingMgr::EvaluateFormula(const std::string& formula,
                                       const ExpressionEvaluator::Constants& named, float fallback) const
{
    if (formula.empty())
        return fallback;
    try
    {
        // With no constants to fill in, the text is read as a plain number. std::stof stops at the
        // first character that does not fit, so 0.5x reads as 0.5, while text that does not begin
        // with a number throws and ends up in the handler below.
        if (named.empty())
            return std::stof(formula);
        ExpressionEvaluator evaluator(formula);
        return static_cast<float>(evaluator.evaluate(named));
    }
    catch (const std::exception&)
    {
        GetLogger().Log("parameters", CLog::Error, "Invalid formula ", formula);
        return -1.0f;
    }
}

} // namespace Velkaro::WrapperLib
