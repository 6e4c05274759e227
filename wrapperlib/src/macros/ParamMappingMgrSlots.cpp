// Building each slot's rows from its descriptors and re-applying the stored
// targets and the mapping file's defaults to them.
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/macros/SlotRefreshPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamSelector.h"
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

// LoadCurrentSlot compares its origin with this one to tell a restore from an edit, and during a
// restore lends it to the writes of targets and names.
constexpr int32_t kPresetRestoreOrigin = PresetLoadOrigin;
// Marks the writes to the values that accompany a row, such as its total, envelope, range and
// amount, as opposed to the write of the target itself.
constexpr int32_t kCompanionOrigin = MacroOrigin;
// LoadFamilyRows keeps or resets the rows of these two families by rules of their own, apart from
// the macro rows.
constexpr const char* kHardwareFamily = "__HW_Mapped__";
constexpr const char* kDirectFamily = "__Mapped__";

} // namespace

// Rebuilds the slot's families by walking its internal parameters in index order, so the order of
// the descriptors decides the order of the rows. The slot becomes the current one and stays so
// afterwards. The result is that of CheckMacroCount, and a mismatch between amounts and envelopes
// throws.
bool ParamMappingMgr::InitializeSlot(uint32_t slot, uint32_t instrumentId)
{
    if (slot >= kSlotCount)
        return false;
    mCurrentSlot = slot;
    SlotMappingState& state = mSlots[slot];
    state.mSlotIndex = slot;
    state.mFamilies.clear();
    // Instrument 0 means two things: on the main slot it stands for kThisInstrumentId, on any
    // other slot it means that nothing is loaded, and the slot ends up without families.
    state.mInstrumentId = (slot == 0 && instrumentId == 0) ? kThisInstrumentId : instrumentId;
    bool result = true;
    if (slot != 0 && instrumentId == 0)
    {
        PublishTargets();
        return true;
    }
    // Must come before the scan below, which matches each row against the mappables to find its
    // source.
    if (slot != 0)
    {
        result = CheckMacroCount(slot);
        InitMappableParameters(slot);
    }
    if (mDescProxy == nullptr || !mDescProxy->IsSlotMapped(slot))
    {
        PublishTargets();
        return result;
    }
    std::map<std::string, std::size_t> envelopePoints;
    const std::size_t internals = mDescProxy->GetInternalParamCount(slot);
    for (uint32_t i = 0; i < internals; ++i)
    {
        const uint32_t id = ParameterIds::Make(slot, i, true);
        const ParamDescriptor& descriptor = mDescProxy->GetDescriptor(id);
        if (descriptor.mIsMappingParam)
        {
            int64_t row = -1;
            // Splits the name into the family's name and the row number. Row keeps its -1 if no
            // number is found, and such a row gets no source.
            const std::string familyName = StripTrailingDigits(descriptor.mName, &row);
            MappedFamilyState& family = state.mFamilies[familyName];
            family.mMappingParams.push_back(id);
            int32_t source = kNoParam;
            for (uint32_t s = 0; s < kSlotCount && source == kNoParam; ++s)
                for (const auto& [mappableId, info] : mSlots[s].mMappables)
                {
                    const int32_t own = info.RowsSlot(mCurrentSlot);
                    // One-row mappables (proxies) drive their row as macros
                    // drive theirs: without it they could never resolve.
                    if (own != static_cast<int32_t>(slot) || info.mNbMapping < 1)
                        continue;
                    // The mappable's mapping parameter names its first row, and mNbMapping tells
                    // how many rows it drives from there. With a first row of 4 and four lines it
                    // claims rows 4 to 7, so row 6 is its third line. A first row without a number
                    // counts as 0.
                    int64_t first = -1;
                    if (StripTrailingDigits(info.mMappingParam, &first) != familyName)
                        continue;
                    if (first < 0)
                        first = 0;
                    if (first <= row && row - first < info.mNbMapping)
                    {
                        source = static_cast<int32_t>(mappableId);
                        break;
                    }
                }
            // Pushed even when no source was found, so that mSources and mMappingParams keep the
            // same length and one index serves both.
            family.mSources.push_back(source);
            continue;
        }
        // These parameters carry no family name of their own. They reach their family through the
        // mappable they belong to, and one whose mappable or family is unknown is left out of the
        // state.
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
            // The first envelope parameter met for a family is taken as its point count parameter,
            // and its number of items as P. The P found there serves all later rows of that
            // family.
            if (points == envelopePoints.end())
                points = envelopePoints.emplace(familyName, descriptor.GetItemCount()).first;
            // With P = 3 a record takes 7 parameters: one count, three positions and three values.
            // The eighth parameter finds the last record full and opens the next one.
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
        // Compared before the resizing below, which would hide a difference by giving both lists
        // the same length.
        if (family.mAmounts.size() != family.mEnvelopes.size())
            ThrowCException("Inconsistency between macro amount and envelopes size",
                            ThrowSite{"InitializeSlot"});
        // Pads both lists to one entry per row, so a row without an amount reads kNoParam and a
        // row without an envelope finds one with no points.
        family.mAmounts.resize(family.mMappingParams.size(), kNoParam);
        family.mEnvelopes.resize(family.mMappingParams.size());
    }
    PublishTargets();
    return result;
}

// Slots are searched in order and the first match wins. RowsSlot depends on mCurrentSlot, so the
// same name can give another answer once the current slot has changed. If nothing matches, id is
// left as it was.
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

// Returns the target as stored, which for a family bound to a part is relative to that part's
// slot; callers that need a full id add the slot. A missing manager, a value that is too short and
// a parameter that does not exist all read as kNoParam.
int32_t ParamMappingMgr::ReadStoredTarget(uint32_t mappingParamId) const
{
    if (mParamManager == nullptr)
        return kNoParam;
    try
    {
        // A target may be held as a float or as raw bytes. For bytes the first four are copied
        // out, since the buffer need not be aligned for an integer.
        const ParamValue& value = mParamManager->GetParamInterface(mappingParamId).GetValue();
        if (value.IsFloat())
            return static_cast<int32_t>(value.GetFloat());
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

// Stores the number unchanged as four raw bytes, so the caller must already have made it relative
// where the family expects that. SetDestinationTarget does this step.
void ParamMappingMgr::WriteStoredTarget(uint32_t mappingParamId, int32_t value)
{
    if (mParamManager == nullptr)
        return;
    ParamValue data(&value, sizeof value);
    mParamManager->SetParamValue(static_cast<uint32_t>(mMappingWriteOrigin), mappingParamId, data);
    // Raised on every write, even one that stores the same value. UpdateMacrosFromParameters sets
    // the flag anew after its own writes.
    mMappingChanged = true;
}

// Takes a full id and stores it in the form the row's destination expects: unchanged for slot 0,
// for kAnySlot and for kNoParam, and as the index within the slot for a fixed part. LoadFamilyRows
// passes the same destination to AbsoluteTarget when it reads the value back.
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
        // An id whose slot reads as 0 is let through as one already relative. For slot 2, an id of
        // slot 2 or slot 0 is stored as its index, while an id of slot 1 is refused and the row
        // keeps its old target.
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

// Picks the page of a family's defaults from mCurrentSlot, not from an argument, so the current
// slot must be set before any rows are loaded. An unknown kind throws, and LoadFamilyRows lets
// that exception pass on to its caller.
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

// The lookup is made for its exception, which LoadFamilyRows catches to clear a row that leads to
// a missing parameter. Only a target that passed it is added to the watched ones.
void ParamMappingMgr::WatchTarget(int32_t target)
{
    if (target == kNoParam || mParamManager == nullptr)
        return;
    // Throws std::out_of_range for a parameter that does not exist.
    mParamManager->GetParamInterface(static_cast<uint32_t>(target));
    mSlots[mCurrentSlot].mWatchedTargets.insert(static_cast<uint32_t>(target));
}

// Keeps one entry per parameter by overwriting an existing value, so repeated restores do not make
// the list grow.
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

// Gives one macro row the default of the slot's instrument: it finds the entry, picks the variant
// that fits the present parameter values, frees the destination from other rows, stores it and
// sets the row's envelope and range. The caller gets the new full id through current, which keeps
// its value when no parameter is found.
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
            GetLogger().Log("preset", CLog::Info, "Cannot get instrument on slot ", slot, " - only ",
                            preset.mSlots.size(), " slots availables");
            instrument = 0;
        }
        else
            instrument = preset.mSlots[slot - 1].mInstrumentId;
    }
    const std::vector<MacroDefault>& defaults = mMacroDefaults[InstrumentIndex(instrument)];
    // A family outside the macro blocks has a negative block index. It gets no macro, hence no
    // entry and empty texts, and takes the branch for an empty name below.
    const MacroDefault* macro =
        family.mBlockIndex >= 0 && static_cast<std::size_t>(family.mBlockIndex) < defaults.size()
            ? &defaults[static_cast<std::size_t>(family.mBlockIndex)]
            : nullptr;
    const MappingEntry* entry =
        macro != nullptr && row < macro->mEntries.size() ? &macro->mEntries[row] : nullptr;
    MappingTexts texts;
    // The conditions are read from the current parameter values, so the parameters of a preset
    // must be in place before its macro defaults are applied.
    if (entry != nullptr)
        ResolveFamilyVariant(texts, *entry, slot);
    const std::string& name = texts.mName;
    const uint32_t mappingParam = state.mMappingParams[row];
    SlotMappingState& slotState = mSlots[slot];
    if (name.empty())
    {
        WriteStoredTarget(mappingParam, kNoParam);
        // Done on the first row only, so that clearing a macro sets its value to zero once and not
        // again for each row.
        if (row == 0 && family.mBlockIndex >= 0 &&
            static_cast<std::size_t>(family.mBlockIndex) < slotState.mMacroIds.size() &&
            mParamManager != nullptr)
        {
            ParamValue zero(0.0f);
            mParamManager->SetParamValue(
                kCompanionOrigin, slotState.mMacroIds[static_cast<std::size_t>(family.mBlockIndex)], zero);
        }
    }
    else if (uint32_t local = 0; mDescProxy != nullptr && mDescProxy->FindParamIdByName(slot, name, local))
    {
        const uint32_t target = ParameterIds::FromIdInSlot(slot, local);
        // A target belongs to one macro row at a time: any other row driving
        // it lets it go first.
        const std::string ownFamily =
            MappingFamily::MacroName(static_cast<std::size_t>(family.mBlockIndex + 1));
        for (SlotMappingState& other : mSlots)
            for (uint32_t n = 1; n <= GetMacroCount(); ++n)
            {
                const std::string macroName = MappingFamily::MacroName(n);
                // The subscript adds an empty family where a slot has none for this macro. Having
                // no rows, it contributes nothing to the loop below.
                MappedFamilyState& macroState = other.mFamilies[macroName];
                for (std::size_t k = 0; k < macroState.mMappingParams.size(); ++k)
                {
                    if (k == row && macroName == ownFamily)
                        continue;
                    const int32_t stored = ReadStoredTarget(macroState.mMappingParams[k]);
                    // Stored targets are relative to their slot, so the slot's offset is added
                    // before comparing with the full id. Without it, the same index in two
                    // different parts would pass for one destination.
                    if (stored == kNoParam ||
                        stored + static_cast<int32_t>(other.mSlotIndex * ParameterIds::kSlotStride) !=
                            static_cast<int32_t>(target))
                        continue;
                    GetLogger().Log(
                        "macro", CLog::Error,
                        "Safety handling of parameters shared between multiple macros - should never "
                        "happen");
                    // A row with a known source is released through SetMappedParameterModel, a row
                    // without one by clearing its stored target directly.
                    const int32_t source = k < macroState.mSources.size() ? macroState.mSources[k] : kNoParam;
                    if (source != kNoParam)
                        SetMappedParameterModel(static_cast<uint32_t>(source), kNoParam,
                                                static_cast<int32_t>(k));
                    else
                        WriteStoredTarget(macroState.mMappingParams[k], kNoParam);
                    // These records may have been made earlier in the same load. Left alone,
                    // ApplyReloadedRows would still push a value to the target that was just taken
                    // away.
                    for (RowRecord& record : mRowRecords)
                        if (record.mSource == source)
                            record.mTarget = kNoParam;
                }
            }
        SetDestinationTarget(mappingParam, destinationSlot, target);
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
        if (nameId != kNoParam)
        {
            ParamValue text(macro->mName.data(), macro->mName.size());
            // A display parameter, if the macro names one that exists, replaces the fixed name
            // with its present value. As that value may be a float and not text, it is written
            // only when it holds data.
            if (uint32_t shown = 0; !macro->mDisplayParamName.empty() && mDescProxy != nullptr &&
                                    mDescProxy->FindFullParamIdByName(slot, macro->mDisplayParamName, shown))
                text = mParamManager->GetParamInterface(shown).GetValue();
            if (text.IsData())
                mParamManager->SetParamValue(static_cast<uint32_t>(mMappingWriteOrigin),
                                             static_cast<uint32_t>(nameId), text);
        }
    }
    // What follows starts from the destination's present value, so a row that leads nowhere stops
    // here.
    if (current == kNoParam || mParamManager == nullptr)
        return;
    // A fresh destination starts from its present value: its total, its
    // envelope and its range.
    const float v = mParamManager->GetParamValue(static_cast<uint32_t>(current));
    // Formulas can refer to the destination's present value under this name: with v at 0.4, the
    // formula "_CUR_" gives 0.4.
    const ExpressionEvaluator::Constants named{{"_CUR_", static_cast<double>(v)}};
    const auto formula = [&](std::size_t which, float fallback)
    { return EvaluateFormula(texts.mFormulas[which], named, fallback); };
    const auto write = [this](int32_t id, float value) { WriteWithOrigin(kCompanionOrigin, id, value); };
    write(MappedFamilyState::IdAt(state.mTotalValues, row), v);
    // The code below writes points 0 and 1 without further checks, so it needs two points that
    // have both a position and a value.
    if (row < state.mEnvelopes.size() && state.mEnvelopes[row].CompletePoints() >= 2)
    {
        const EnvelopeParams& envelope = state.mEnvelopes[row];
        const std::size_t points = envelope.mX.size();
        const auto x = [&envelope](std::size_t i) { return static_cast<int32_t>(envelope.mX[i]); };
        const auto y = [&envelope](std::size_t i) { return static_cast<int32_t>(envelope.mY[i]); };
        // The count is stored as the number of segments over the number of points available. With
        // 16 points, a straight line writes 1/16, or 0.0625, and the four steps of a stepped
        // envelope write 4/16, or 0.25.
        write(envelope.mPointCount, 1.0f / static_cast<float>(points));
        write(x(0), 0.0f);
        write(y(0), formula(MappingEntry::kEnvYMin, 0.0f));
        write(x(1), 1.0f);
        write(y(1), formula(MappingEntry::kEnvYMax, 1.0f));
        // A middle point takes precedence over steps. It is fitted once both ends are written, so
        // the end values above must come first.
        if (!texts.mFormulas[MappingEntry::kEnvYMid].empty())
            FitEnvelopeThroughPoint(formula(MappingEntry::kEnvXMid, 0.5f),
                                    formula(MappingEntry::kEnvYMid, 0.5f), envelope);
        else if (!texts.mSteps.empty())
        {
            // n steps make n + 1 points, the last one repeated.
            std::vector<std::string> steps = texts.mSteps;
            steps.push_back(steps.back());
            const std::size_t n = texts.mSteps.size();
            for (std::size_t i = 0; i <= n && i < envelope.CompletePoints(); ++i)
            {
                write(x(i), static_cast<float>(i) / static_cast<float>(n));
                write(y(i), EvaluateFormula(steps[i], named, 0.0f));
            }
            write(envelope.mPointCount, static_cast<float>(n) / static_cast<float>(points));
        }
    }
    const float lo = formula(MappingEntry::kMin, 0.0f);
    const float hi = formula(MappingEntry::kMax, 1.0f);
    // Widens the range until it contains the present value, so that adopting the destination does
    // not cut its value off. With 0.2 to 0.8 and v = 0.9 it becomes 0.2 to 0.9. A reversed range,
    // 0.8 down to 0.2, becomes 0.9 down to 0.2. Equal bounds are handled as reversed.
    write(MappedFamilyState::IdAt(state.mMinValues, row), lo >= hi ? std::max(lo, v) : std::min(lo, v));
    write(MappedFamilyState::IdAt(state.mMaxValues, row), lo >= hi ? std::min(hi, v) : std::max(hi, v));
    // The knob goes where the destination keeps its value.
    FitMacroLineToTarget(family.mBlockIndex, static_cast<int32_t>(row));
}

// Translates a target that points at one of a part's macros by its former index. Anything else
// comes back unchanged, which the caller uses to see whether a write is needed.
int32_t ParamMappingMgr::RemapOldMacroTarget(int32_t current, bool remapSlot1, bool remapSlot2) const
{
    // Host-visible indexes 1180 to 1183 held a part's four macros.
    constexpr uint32_t kOldFirstMacro = 1180;
    constexpr uint32_t kOldMacroCount = 4;
    const uint32_t raw = static_cast<uint32_t>(current);
    if (current == kNoParam || (raw & ParameterIds::kInternalBit) != 0 || mDescProxy == nullptr)
        return current;
    const uint32_t part = ParameterIds::GetSlot(raw);
    const uint32_t index = ParameterIds::GetIdInSlot(raw);
    // Parts 1 and 2 are switched separately, because each may come from a different kind of stored
    // data. Slot 0 does not match either test.
    if (!((part == 1 && remapSlot1) || (part == 2 && remapSlot2)) || index < kOldFirstMacro ||
        index >= kOldFirstMacro + kOldMacroCount)
        return current;
    uint32_t first = 0;
    if (!mDescProxy->IsSlotMapped(part) || !mDescProxy->FindParamIdByName(part, "__Macro1", first))
        return current;
    // Keeps the macro's position: index 1182 becomes two past the place where __Macro1 is now.
    // This relies on the part's macros still having consecutive indexes.
    return static_cast<int32_t>(ParameterIds::FromIdInSlot(part, first + (index - kOldFirstMacro)));
}

// Reloads the rows of one slot in stages: blank the selectors, settle each row's target, restore
// the base values, then push values and texts out. Without macroFilter the slot argument is not
// used and mCurrentSlot decides, so the caller must set it first. With a filter, slot becomes the
// current one for the duration of the call.
void ParamMappingMgr::LoadCurrentSlot(int32_t origin, bool resetMappings, bool applyMacroDefaults,
                                      uint32_t slot, bool convertLegacyIds,
                                      std::optional<int32_t> macroFilter, bool remapOldMacroTargets,
                                      bool remapSlot1, bool remapSlot2)
{
    // Re-applying a restored preset or state is part of that restore: the
    // targets and names written meanwhile are no edit of the user's, and
    // leave the preset unmodified.
    struct WriteOriginRestore
    {
        int32_t& mOrigin;
        int32_t mSaved;
        // A destructor, so that the origin comes back on every way out, including the early return
        // below and an exception from the rows. Otherwise later edits would keep passing for part
        // of a restore.
        ~WriteOriginRestore() { mOrigin = mSaved; }
    } writeOrigin{mMappingWriteOrigin, mMappingWriteOrigin};
    if (origin == kPresetRestoreOrigin)
        mMappingWriteOrigin = kPresetRestoreOrigin;
    const uint32_t savedSlot = mCurrentSlot;
    if (macroFilter)
    {
        if (slot >= kSlotCount)
            return;
        mCurrentSlot = slot;
    }
    const uint32_t s = mCurrentSlot;
    SlotMappingState& state = mSlots[s];
    // The slot's selectors start blank: each row that still leads somewhere
    // writes its own text again below.
    for (const auto& [mappableId, info] : state.mMappables)
        ShowOnSelectors(mappableId, std::string());
    // LoadFamilyRows fills this list and ApplyReloadedRows works through it. Clearing it here
    // keeps rows of an earlier load from being applied again.
    mRowRecords.clear();
    const SlotLoadOptions options{resetMappings,        applyMacroDefaults, convertLegacyIds, macroFilter,
                                  remapOldMacroTargets, remapSlot1,         remapSlot2};
    for (auto& [familyName, family] : state.mFamilies)
        LoadFamilyRows(familyName, family, s, options);
    // Has to precede ApplyReloadedRows, which reads the base values to set the sources of targets
    // that are macros.
    if (origin == kPresetRestoreOrigin && mParamManager != nullptr)
        RestoreBaseValuesFromRows();
    ApplyReloadedRows(origin, s);
    ShowHardwareIndications(s);
    // The previous slot returns only after the rows were applied, but before the targets are
    // published.
    if (macroFilter)
        mCurrentSlot = savedSlot;
    PublishTargets();
}

// Changes the text alone. The defined state and the signals are left to RefreshSelectors, which
// runs later for the rows that were recorded.
void ParamMappingMgr::ShowOnSelectors(uint32_t mappableId, const std::string& text)
{
    const auto selectors = mSelectors.find(mappableId);
    if (selectors == mSelectors.end())
        return;
    // A copy: a repaint may add or remove selectors.
    const std::vector<ParamSelector*> list = selectors->second;
    for (ParamSelector* selector : list)
        selector->ShowText(text);
}

// Goes through all mapping entries, not just those of the slot; the slot only decides which
// instrument's list of bipolar names is used.
void ParamMappingMgr::ShowHardwareIndications(uint32_t slot)
{
    const uint32_t instrument = mSlots[slot].mInstrumentId;
    for (const MappingRecord& record : GetAllMappingEntries())
    {
        const auto selectors = mSelectors.find(record.source);
        if (selectors == mSelectors.end())
            continue;
        const std::vector<ParamSelector*> list = selectors->second;
        for (ParamSelector* selector : list)
        {
            // Cleared before the tests below, so an entry that fails one of them ends up showing
            // neither indication.
            selector->Emit(ParamSelector::kNbDiscretizationSteps, 0);
            selector->Emit(ParamSelector::kBipolar, 0);
        }
        // Only a control a MIDI controller moves, leading to a hardware
        // target, shows how that target behaves.
        int32_t controller = -1;
        int32_t channel = -1;
        if (mMidiAssignment == nullptr ||
            !mMidiAssignment->GetControllerForParam(record.source, controller, channel) ||
            record.hardwareTarget == kNoParam || instrument >= kInstrumentCount)
            continue;
        // An instrument beyond kInstrumentCount was turned away above, because its number indexes
        // mInstrumentData directly further down.
        const ParamDescriptor* hardware = FindDescriptor(record.hardwareTarget);
        if (hardware == nullptr)
            continue;
        const std::vector<std::string>& bipolar = mInstrumentData[instrument].mBipolarNames;
        const bool isBipolar = std::find(bipolar.begin(), bipolar.end(), hardware->mName) != bipolar.end();
        const bool twoState = hardware->mIsList && hardware->GetItemCount() == 2;
        for (ParamSelector* selector : list)
        {
            if (isBipolar)
                selector->Emit(ParamSelector::kBipolar, 1);
            if (twoState)
                selector->Emit(ParamSelector::kNbDiscretizationSteps, 2);
            if (selector->IsClickable())
            {
                selector->setInterceptsMouseClicks(true, true);
                selector->Emit(ParamSelector::kEnableClick, 1);
            }
        }
    }
}

// Settles the target of each row in a fixed order: read it, bring old ids up to date, keep or
// replace it as the options ask, check that it exists, and record it. Nothing is pushed to the
// targets' sources here; ApplyReloadedRows does that once all families are done.
void ParamMappingMgr::LoadFamilyRows(const std::string& familyName, MappedFamilyState& family, uint32_t s,
                                     const SlotLoadOptions& options)
{
    const MappingFamily* declared = FindFamily(familyName);
    if (declared == nullptr)
    {
        GetLogger().Log("parameters", CLog::Notice, "ParamMappingMgr", ":", __LINE__, " [ ",
                        "LoadCurrentSlot", " ] ", "Can't find mapping family ", familyName);
        return;
    }
    const int32_t destination = declared->mDestinationSlot == MappingFamily::kCurrentSlot
                                    ? static_cast<int32_t>(s)
                                    : declared->mDestinationSlot;
    const uint32_t page = GetCurrentMappingPage(declared->mKind);
    // A page outside the declared ones gives the family no defaults to compare with. The whole
    // family is then passed over, its stored targets are left alone, and none of its rows are
    // recorded.
    if (page >= declared->mPages.size())
    {
        std::string suffix;
        if (declared->mKind == MappingFamily::kPagePerSlot)
            suffix = " in slot " + std::to_string(page);
        else if (declared->mKind == MappingFamily::kPagePerInstrument)
            suffix = " in instrument " + JuceVelkaroLib::GetInstrumentRowName(page);
        GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr", ":", __LINE__, " [ ", "LoadCurrentSlot",
                        " ] ", "No mapping for param ", familyName, suffix);
        return;
    }
    const MappingPage& entries = declared->mPages[page];
    const std::optional<int32_t>& macroFilter = options.mMacroFilter;
    for (std::size_t k = 0; k < family.mMappingParams.size(); ++k)
    {
        const uint32_t mappingParam = family.mMappingParams[k];
        const int32_t source = k < family.mSources.size() ? family.mSources[k] : kNoParam;
        // The row's destination number within its source.
        int32_t index = 0;
        // Counts back over the neighbouring rows with the same source. For the sources A, A, A, B,
        // B the row at k = 2 gets index 2 and the row at k = 4 gets index 1. The rows of one
        // source must therefore be adjacent.
        for (std::size_t before = k;
             source != kNoParam && before > 0 && family.mSources[before - 1] == source; --before)
            ++index;
        // From here on current is a full id, whatever form is stored, and must go through
        // SetDestinationTarget to be written back.
        int32_t current = MappingFamily::AbsoluteTarget(ReadStoredTarget(mappingParam), destination);
        // Old ids are converted before the macro remapping, which takes the slot and index out of
        // the id and needs them in the present layout.
        if (options.mConvertLegacyIds && destination == 0 && current != kNoParam)
            current = ConvertLegacyTarget(mappingParam, current);
        if (options.mRemapOldMacroTargets && s == 0 && current != kNoParam)
        {
            const int32_t moved = RemapOldMacroTarget(current, options.mRemapSlot1, options.mRemapSlot2);
            if (moved != current)
            {
                current = moved;
                SetDestinationTarget(mappingParam, destination, static_cast<uint32_t>(current));
            }
        }
        // With a macro filter both flags are false. A fixed family then reaches the last branch,
        // which leaves it alone unless its block index is the one asked for.
        const bool hardware = !macroFilter && familyName == kHardwareFamily;
        const bool direct = !macroFilter && familyName == kDirectFamily;
        if (hardware || direct)
        {
            if (!options.mResetMappings)
                KeepFixedRowTarget(family, entries, mappingParam, destination, hardware, direct, current);
            else
            {
                if (direct && (!declared->mDefaultMapping || k >= entries.size()))
                {
                    // A row without a default leads nowhere.
                    if (source != kNoParam)
                        ShowOnSelectors(static_cast<uint32_t>(source), "-");
                    // The row is neither watched nor recorded, so ApplyReloadedRows passes over it
                    // and the dash stays on its selectors.
                    continue;
                }
                ResetFixedRowTarget(entries, k, mappingParam, s, destination, hardware, direct, current);
            }
        }
        else if (options.mApplyMacroDefaults || (macroFilter && *macroFilter == declared->mBlockIndex))
            ApplyMacroDefault(*declared, family, k, s, destination, current);
        try
        {
            WatchTarget(current);
        }
        catch (const std::exception&)
        {
            GetLogger().Log("common", CLog::Error, "Mapped Param Id not found ", current);
            // Clears the row so that the missing parameter is not looked up again at the next
            // load. The row is not recorded, and the remaining rows still load.
            WriteStoredTarget(mappingParam, kNoParam);
            continue;
        }
        mRowRecords.push_back(RowRecord{source, current, kNoParam, index});
    }
}

// Moves an id from the old spacing of the slots to the present one and stores it when it changed.
// It suits families with destination 0, where the full id is what is stored.
int32_t ParamMappingMgr::ConvertLegacyTarget(uint32_t mappingParam, int32_t current)
{
    // Index r of slot n was once stored as n x 60000 + r.
    const uint32_t raw = static_cast<uint32_t>(current);
    const uint32_t rawIndex = raw & ~ParameterIds::kInternalBit;
    // 120005 lies in slot 2 of the old layout, so 2 x 940000 is added and it becomes 2000005. Ids
    // below 60000 stay as they are. An id already converted would be moved once more, so this must
    // run on old data only. The internal bit is set aside and put back.
    const uint32_t converted =
        (rawIndex + (rawIndex / 60000u) * 940000u) | (raw & ParameterIds::kInternalBit);
    if (converted != raw)
    {
        WriteStoredTarget(mappingParam, static_cast<int32_t>(converted));
        current = static_cast<int32_t>(converted);
    }
    return current;
}

void ParamMappingMgr::KeepFixedRowTarget(MappedFamilyState& family, const MappingPage& entries,
                                         uint32_t mappingParam, int32_t destination, bool hardware,
                                         bool direct, int32_t current)
{
    // Writes the same target again, which brings the stored value into the form the destination
    // expects.
    if (hardware && current != kNoParam)
        SetDestinationTarget(mappingParam, destination, static_cast<uint32_t>(current));
    if (direct && current != kNoParam)
    {
        // A target the user chose that is none of the defaults.
        const ParamDescriptor* chosen = FindDescriptor(current);
        // A target without a descriptor counts as a default. It is thus not recorded as the user's
        // choice, and its name is not read.
        const bool isDefault = chosen == nullptr || std::any_of(entries.begin(), entries.end(),
                                                                [chosen](const MappingEntry& e)
                                                                { return e.mName == chosen->mName; });
        if (!isDefault)
            family.mUserTargets.emplace(chosen->mName, chosen->mName);
    }
}

// Replaces a fixed row's target with the default of its page. A direct row starts from no target,
// so it reports kNoParam if its default cannot be resolved, whereas a hardware row keeps the
// target it had.
void ParamMappingMgr::ResetFixedRowTarget(const MappingPage& entries, std::size_t k, uint32_t mappingParam,
                                          uint32_t s, int32_t destination, bool hardware, bool direct,
                                          int32_t& current)
{
    if (direct)
        current = kNoParam;
    std::string name;
    // Direct rows choose among the entry's variants by the present parameter values. Hardware rows
    // take the entry's own name, which the keyboard layout may then replace.
    if (k < entries.size())
        name = direct ? ResolveFamilyVariant(entries[k], s) : entries[k].mName;
    if (hardware && k < entries.size() && !entries[k].mLayout.empty() && mParamManager != nullptr)
        name = KeyboardLayoutTarget(entries[k], name);
    uint32_t local = 0;
    // A negative destination is a marker and not a slot, so the name is looked up in the main
    // slot.
    const uint32_t lookupSlot = static_cast<uint32_t>(std::max(destination, 0));
    if (!name.empty() && mDescProxy != nullptr && mDescProxy->FindParamIdByName(lookupSlot, name, local))
    {
        current = static_cast<int32_t>(ParameterIds::FromIdInSlot(lookupSlot, local));
        SetDestinationTarget(mappingParam, destination, static_cast<uint32_t>(current));
    }
    else if (!name.empty())
        GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr: Can't find parameter '", name,
                        "' in slot ", s);
    else if (direct)
        WriteStoredTarget(mappingParam, kNoParam);
}

// Returns the given name when no pair fits the selected keyboard. It uses mParamManager without a
// check, so the caller has to make sure there is one, as ResetFixedRowTarget does.
std::string ParamMappingMgr::KeyboardLayoutTarget(const MappingEntry& entry, std::string name)
{
    // The connected controller keyboard picks its own destination; the last
    // matching pair wins.
    BaseParameter& keyboard = mParamManager->GetReservedInternalParamInterface(
        static_cast<uint32_t>(ReservedParamNames::kMidiController), 0);
    const std::vector<std::string>& items = keyboard.GetItems();
    const ParamValue& chosen = keyboard.GetValue();
    // A value that is not a float is read as 0. Without any items the selection is an empty
    // string, which also spares the index into an empty list.
    const std::string selected =
        items.empty() ? std::string()
                      : items[static_cast<std::size_t>(
                            ItemIndexOf(chosen.IsFloat() ? chosen.GetFloat() : 0.0f, items.size()))];
    for (const auto& [keyboardName, param] : entry.mLayout)
        if (keyboardName == selected)
            name = param;
    return name;
}

// Covers the macros of all slots, whichever slot is being loaded, and reads the targets back from
// the parameters and not from mRowRecords.
void ParamMappingMgr::RestoreBaseValuesFromRows()
{
    // A restored state's base values are the rows' minimums; an amount left
    // at a stock value is taken from the row's range.
    for (const SlotMappingState& each : mSlots)
        for (std::size_t n = 1; n <= each.mMacroIds.size(); ++n)
        {
            const auto macro = each.mFamilies.find(MappingFamily::MacroName(n));
            if (macro == each.mFamilies.end())
                continue;
            const MappedFamilyState& rows = macro->second;
            for (std::size_t k = 0; k < rows.mMappingParams.size(); ++k)
            {
                int32_t target = ReadStoredTarget(rows.mMappingParams[k]);
                if (target == kNoParam)
                    continue;
                // Base values are kept under full ids, so the slot's offset is added to the
                // relative target.
                if (each.mSlotIndex != 0)
                    target += static_cast<int32_t>(each.mSlotIndex * ParameterIds::kSlotStride);
                const int32_t minimum = MappedFamilyState::IdAt(rows.mMinValues, k);
                if (k < rows.mBaseValues.size())
                    SetBaseValue(static_cast<uint32_t>(target), ReadValue(minimum));
                const int32_t amount = k < rows.mAmounts.size() ? rows.mAmounts[k] : kNoParam;
                if (amount == kNoParam)
                    continue;
                const float stock = ReadValue(amount);
                // The amount maps the span from minimum to maximum, -1 to 1, onto 0 to 1, with 0.5
                // for no span at all. A range of 0.2 to 0.8 gives (0.8 + 1 - 0.2) x 0.5 = 0.8, and
                // the reversed range gives 0.2. Other amounts are kept as restored.
                if (stock == 0.5f || stock == 1.0f)
                    WriteWithOrigin(
                        kCompanionOrigin, amount,
                        (ReadValue(MappedFamilyState::IdAt(rows.mMaxValues, k)) + 1.0f - ReadValue(minimum)) *
                            0.5f);
            }
        }
}

// Second half of a load: it takes the recorded rows and brings values, selectors, titles and macro
// names in line with them. Rows without a source are skipped, since no control would show them.
void ParamMappingMgr::ApplyReloadedRows(int32_t origin, uint32_t slot)
{
    if (mParamManager == nullptr)
        return;
    // A source can own several rows. Collecting the sources refreshes each title once, after all
    // of its rows are done.
    std::set<uint32_t> refreshed;
    // Copied: the writes below may reload rows again.
    const std::vector<RowRecord> records = mRowRecords;
    for (const RowRecord& record : records)
    {
        if (record.mSource == kNoParam)
            continue;
        const uint32_t source = static_cast<uint32_t>(record.mSource);
        uint32_t mappingParam = 0;
        MappableAmount line;
        const bool found =
            GetMappingLineInfo(source, static_cast<uint32_t>(record.mIndex), mappingParam, line);
        // Asks the stored target and not the record, since the two can differ by now. A line that
        // leads nowhere has its companion values reset.
        if (found && line.mAmount != kNoParam && ReadStoredTarget(mappingParam) == kNoParam)
            ResetMappingLine(line);
        const int32_t t = record.mTarget;
        if (t != kNoParam)
        {
            const uint32_t target = static_cast<uint32_t>(t);
            const float a = ReadValue(t);
            const float b = BaseValueOf(target);
            const ParamDescriptor* descriptor = FindDescriptor(t);
            if (found && line.mMinValue != kNoParam && line.mMaxValue != kNoParam)
            {
                const float low = ReadValue(line.mMinValue);
                const float high = ReadValue(line.mMaxValue);
                // A range that leaves 0 to 1, such as 0 to 1.5, sends its minimum to the target.
                // For a range within the limits the base is worked out from the target's present
                // value.
                if (high > 1.0f || low < 0.0f || low > 1.0f || high < 0.0f)
                    SetMappedTargetValue(origin, target, ParamValue(low));
                else
                    SetBaseValueFromTotal(origin, target, ParamValue(a));
            }
            else if (descriptor != nullptr && descriptor->mNbMapping >= 2)
            {
                // The target is a macro itself: what drives it shows its base.
                WriteWithOrigin(kCompanionOrigin, record.mSource, b);
                for (const uint32_t mappable : GetMappablesResolvingTo(source))
                    WriteWithOrigin(kCompanionOrigin, static_cast<int32_t>(mappable), b);
                SetMacroValue(HostOrigin, target, ParamValue(a));
            }
            else
                SetBaseValueFromTotal(origin, target, ParamValue(a));
        }
        // Also called without a target. The name is then empty, and the selectors of that line
        // become undefined.
        RefreshSelectors(source, t, record.mIndex);
        refreshed.insert(source);
    }
    for (const uint32_t source : refreshed)
        RefreshParamTitle(static_cast<int32_t>(source));
    if (slot == 0)
        for (const int32_t nameId : mSlots[0].mMacroNameIds)
            if (nameId != kNoParam)
                OnMacroNameParamChanged(static_cast<uint32_t>(nameId));
    // Writes each hardware row's source again with the value it already has, so that the new
    // target receives it.
    const auto hardware = mSlots[slot].mFamilies.find(kHardwareFamily);
    if (hardware != mSlots[slot].mFamilies.end())
        for (const int32_t source : hardware->second.mSources)
            if (source != kNoParam)
                WriteWithOrigin(MacroTargetOrigin, source, ReadValue(source));
}

// Reloads the slots a preset uses, then settles which tab is shown. It does nothing until the
// manager is ready, nor while it is suspended, so a caller cannot assume that the rows are fresh
// afterwards.
void ParamMappingMgr::UpdateMacrosFromParameters(uint32_t slot)
{
    if (!mReady || mSuspended || slot >= kSlotCount)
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
    const bool multi = instrument == JuceVelkaroLib::InstrumentIds::kPresetPlayer ||
                       instrument == JuceVelkaroLib::InstrumentIds::kPresetPlayer2;
    const int32_t layout = preset.mId.mMode;
    // The main slot is always loaded. A preset player adds slot 1, and slot 2 as well unless its
    // layout is 0. Layout 0 shows tab 1, layout 1 with both parts filled shows tab 0, and other
    // cases keep the present tab.
    std::vector<uint32_t> slots{0};
    if (multi)
    {
        slots.push_back(1);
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
        // Set before each load, because LoadCurrentSlot without a macro filter works on
        // mCurrentSlot and not on its slot argument.
        mCurrentSlot = j;
        // Made anew for each slot, since one part may need its defaults or old ids converted while
        // another does not.
        const SlotRefreshPlan plan = SlotRefreshPlan::For(preset, j);
        anyMacroData = anyMacroData || plan.mMacroData;
        LoadCurrentSlot(kPresetRestoreOrigin, plan.mResetMappings, plan.mApplyMacroDefaults, j,
                        plan.mConvertLegacyIds, std::nullopt, plan.RemapsOldMacroTargets(), plan.mRemapSlot1,
                        plan.mRemapSlot2);
    }
    // A host's state brings the tab the editor showed.
    BaseParameter* tab = FindReservedParam(ReservedParamNames::kMapControllerTab);
    if (tab != nullptr && preset.mId.mFromHostState)
        mCurrentTab = MappingTabOfValue(tab->GetValue());
    // With several slots, the one shown is loaded a second time without resets or defaults. This
    // leaves mCurrentSlot and mRowRecords on the shown slot and not on the last one of the loop.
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
    // Set after all loads, because WriteStoredTarget raises the flag with every target it writes.
    // What counts in the end is whether the preset brought macro data for any of its slots.
    mMappingChanged = anyMacroData;
    if (mMacroPanel != nullptr)
        mMacroPanel->RefreshMacroRowsVisibility();
}

std::string ParamMappingMgr::ResolveFamilyVariant(const MappingEntry& entry, uint32_t slot) const
{
    MappingTexts texts;
    ResolveFamilyVariant(texts, entry, slot);
    return texts.mName;
}

// Fills in the entry's own texts, then goes through its conditions in order until one decides. The
// first that holds wins, and one that fails but names an else parameter ends the search too. If
// none decides, or a condition names a parameter that cannot be found, the entry's own texts
// remain.
void ParamMappingMgr::ResolveFamilyVariant(MappingTexts& out, const MappingEntry& entry, uint32_t slot) const
{
    out.mName = entry.mName;
    out.mFormulas = entry.mFormulas;
    out.mSteps = entry.mSteps;
    // Replaces name, formulas and steps together. A variant without formulas therefore does not
    // inherit those of the entry.
    const auto choose = [&out](const std::string& name, const MappingCondition& variant)
    {
        out.mName = name;
        out.mFormulas = variant.mFormulas;
        out.mSteps = variant.mSteps;
    };
    const auto stepOf = [&](uint32_t id, float value)
    { return ItemIndexOf(value, mDescProxy->GetDescriptor(id).GetItemCount()); };
    for (const MappingCondition& variant : entry.mConditions)
    {
        bool holds = true;
        // The literal "1" in place of a parameter name makes the condition hold without reading
        // any value.
        if (variant.mIfParam != "1")
        {
            uint32_t id = 0;
            if (mDescProxy == nullptr || mParamManager == nullptr ||
                !mDescProxy->FindFullParamIdByName(slot, variant.mIfParam, id))
            {
                GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr: Can't find parameter '",
                                variant.mIfParam, "' in slot ", slot);
                return;
            }
            const ParamValue& value = mParamManager->GetParamInterface(id).GetValue();
            // The tests below exclude one another: the first criterion that is set decides, and
            // with none set the condition holds. The bounds are inclusive, so a lower bound of 0.5
            // holds at exactly 0.5.
            const float v = value.IsFloat() ? value.GetFloat() : 0.0f;
            const int32_t step = stepOf(id, v);
            using C = MappingCondition;
            // Any data at all is no sample: the data must read as a sample
            // record that names a file.
            if (variant.mSampleActive)
                holds = value.IsData() &&
                        !JuceVelkaroLib::ISamplesManager::AudioSample(value.GetData(), value.GetSize())
                             .GetPath()
                             .empty();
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
            // Judges one extra condition on another parameter. Here the bounds are asked before
            // the discrete and equal tests, so a bound that is set hides the others. A missing
            // parameter throws, to leave the whole search and not just this condition.
            const auto further = [&](const std::string& param, float discrete, float notDiscrete, float equal,
                                     float notEqual, float atLeast, float atMost) -> bool
            {
                uint32_t other = 0;
                if (!mDescProxy->FindFullParamIdByName(slot, param, other))
                {
                    GetLogger().Log("parameters", CLog::Error, "ParamMappingMgr: Can't find parameter '",
                                    param, "' in slot ", slot);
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
                // Each named condition parameter is looked up even when an
                // earlier condition failed: a missing one is reported.
                if (!variant.mAndIfParam.empty())
                {
                    const bool second =
                        further(variant.mAndIfParam, variant.mAndDiscreteValue, variant.mAndNotDiscreteValue,
                                variant.mAndValue, variant.mAndNotValue, variant.mAndGreaterThan,
                                variant.mAndLessThan);
                    holds = holds && second;
                }
                if (!variant.mAnd2IfParam.empty())
                {
                    // The third condition has no bounds of its own, so both are passed as not set.
                    const bool third = further(variant.mAnd2IfParam, variant.mAnd2DiscreteValue,
                                               variant.mAnd2NotDiscreteValue, variant.mAnd2Value,
                                               variant.mAnd2NotValue, C::kNotSet, C::kNotSet);
                    holds = holds && third;
                }
            }
            catch (const std::out_of_range&)
            {
                // The out texts have not been touched by a variant at this point, so the caller
                // gets the entry's own.
                return;
            }
        }
        if (holds)
        {
            choose(variant.mParam, variant);
            return;
        }
        // The else parameter comes with the formulas and steps of the same condition. Without one,
        // the next condition gets its turn.
        if (!variant.mElseParam.empty())
        {
            choose(variant.mElseParam, variant);
            return;
        }
    }
}

// The fallback covers only an empty formula. One that cannot be evaluated is logged and gives -1,
// so callers can receive a value outside 0 to 1.
float ParamMappingMgr::EvaluateFormula(const std::string& formula,
                                       const ExpressionEvaluator::Constants& named, float fallback) const
{
    if (formula.empty())
        return fallback;
    try
    {
        // Without constants the text has to be a plain number. An expression would be rejected
        // here and end in the handler below.
        if (named.empty())
            return Velkaro::NumberText::StrictFloat(formula);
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
