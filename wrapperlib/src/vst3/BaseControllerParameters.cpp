// The parameter set of the plug-in object: creation from the descriptors,
// id resolution, reserved parameters, and the road of every value change.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"

#include "wrapperlib/src/params/ParameterDescription.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ParameterUndoableChange.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/collaborators/SlotParameterMaker.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Velkaro::WrapperLib
{

namespace
{

using namespace Steinberg;

// A slot's parameter objects made anew from its tables (none for a slot
// without them), the old ones let go first. Slot 0's host-visible ones go
// into the host table, once the values a host thread queued for the old
// ones are applied.
void RemakeSlotParameters(std::uint32_t slot, bool mapped, const InstrumentParamDescProxy& proxy,
                          ControllerSlot& record, HostParamTable& table, HostValueApplier& hostValues)
{
    SlotParameterMaker::ReleaseLastFirst(record.mInternalParameters);
    if (mapped)
        record.mInternalParameters = SlotParameterMaker::MakeInternals(
            slot, proxy.GetInstrumentParamDesc(slot).GetInternalDescriptors());
    if (slot == 0)
    {
        hostValues.ApplyQueued();
        table.Clear();
    }
    else
        SlotParameterMaker::ReleaseLastFirst(record.mVstParameters);
    // An unmapped slot stops here with both of its parameter sets empty, since the release steps
    // above ran without asking for tables. For slot 0 that means a cleared host table and a count
    // of 0 for the tables sized from it.
    if (!mapped)
        return;
    // GetInstrumentParamDesc is reached after the mapped check alone; this list also goes to Fill,
    // so the descriptors and the objects made from them stay in step, entry by entry.
    const auto& visibles = proxy.GetInstrumentParamDesc(slot).GetVstDescriptors();
    auto made = SlotParameterMaker::MakeVisibles(slot, visibles);
    if (slot == 0)
        table.Fill(visibles, std::move(made));
    else
        record.mVstParameters = std::move(made);
}

// What follows slot 0's new host parameters: the tables of the values
// waiting for them and of the values shown to the host take their count,
// and the MIDI CC helpers their first index.
void SizeHostValueTables(HostValueApplier& hostValues, ShownValueReports& shown, MidiCCHelpers& helpers,
                         const InstrumentParamDescProxy& proxy, std::size_t count, bool mapped)
{
    hostValues.Resize(count);
    shown.Size();
    // The order of the && matters: slot 0's description is asked for its helpers once the slot is
    // known to be mapped. Without a mapping or without helpers, kNoHelpers replaces the index left
    // from the previous instrument.
    helpers.Reset(mapped && proxy.GetInstrumentParamDesc(0).HasMIDICCHelpers()
                      ? proxy.GetInstrumentParamDesc(0).GetFirstMIDICCHelperVstIndex()
                      : MidiCCHelpers::kNoHelpers);
}

// Once slot 0's reserved rows are resolved: the program tags the blocks
// read, and the pulses a host value sets off.
void FollowSlot0Rows(HostProgramChanges& programs, HostValueApplier& hostValues,
                     const InstrumentParamDescProxy& proxy)
{
    programs.RefreshAudioTags();
    const auto pulseId = [&proxy](const char* name)
    {
        // An absent name becomes -1, which no real id can equal: ids are unsigned 32-bit and the
        // result is 64-bit. An id with its top bit set, such as 0x80000005, stays the positive
        // 2147483653 here, where a 32-bit signed value would turn negative.
        const std::optional<std::uint32_t> id = FindSlotParamId(proxy, 0, name);
        return id ? static_cast<std::int64_t>(*id) : std::int64_t{-1};
    };
    hostValues.SetPulseIds(pulseId("VST3_CtrlAllNotesOff"), pulseId("VST3_CtrlAllSoundsOff"));
}

} // namespace

// Rebuilds one slot from its descriptors, and the steps build on each other: the instrument is
// chosen first, objects are made from its tables, reserved rows are resolved against them, and the
// macro mappings come last. False means a slot number out of range or a mapping load that failed;
// in the second case the parameters themselves exist already and stay.
bool BaseController::CreateAndAddAllParameters(std::uint32_t slot, std::int32_t instrumentIndex)
{
    // Checked before anything is touched, because the number indexes mSlots further down.
    if (slot >= kSlotCount)
    {
        GetLogger().Log("internal", CLog::Error, "BaseController", ":", __LINE__, " [ ",
                        "CreateAndAddAllParameters", " ] ", "Bad slot id ", slot);
        return false;
    }
    mParamMappingMgr.ResetSlot(slot);
    // Slot 0 keeps the instrument it has, and instrumentIndex is not read for it. For a part slot
    // 0 means "no instrument" and is handed on as -1: (2, 0) unmaps slot 2 with -1, while (2, 5)
    // passes 5 through.
    if (slot != 0)
        mDescProxy.SetInstrumentIndexForSlot(slot, instrumentIndex == 0 ? -1 : instrumentIndex);

    // Read after the instrument index is set, as that call decides whether a part slot has tables.
    // Taken earlier, the answer would describe the slot's previous instrument.
    const bool mapped = mDescProxy.IsSlotMapped(slot);
    RemakeSlotParameters(slot, mapped, mDescProxy, mSlots[slot], mCollab->mHostParamTable,
                         mCollab->mHostValues);
    // The count comes from the host table, so this has to follow RemakeSlotParameters: before it,
    // the size would be that of the old set.
    if (slot == 0)
        SizeHostValueTables(mCollab->mHostValues, mCollab->mShownValueReports, mCollab->mMidiCCHelpers,
                            mDescProxy, mCollab->mHostParamTable.ById().size(), mapped);
    SlotParameterSteps::ResetPartMacroTargets(*this, slot);
    SlotParameterSteps::ResolveReservedRows(*this, slot);
    if (slot == 0)
        FollowSlot0Rows(mCollab->mProgramChanges, mCollab->mHostValues, mDescProxy);
    // Before the preset manager exists this reports success without loading, so parameters can be
    // created first and their macros set up by a later call.
    return SlotParameterSteps::LoadSlotMappings(*this, slot);
}

void BaseController::SlotParameterSteps::ResetPartMacroTargets(BaseController& self, std::uint32_t slot)
{
    // The main instrument's macro targets of a part ("Part1...", "Part2...")
    // aimed at the instrument the slot held: they start over at their
    // defaults, as a preset load would set them.
    if (!self.IsInitialized() || self.IsApplyingState() || !self.mDescProxy.IsSlotMapped(0))
        return;
    // The comparison below takes exactly five characters, "Part" and one digit. For slot 1 the
    // prefix is "Part1", which accepts a name such as "Part1Volume" and passes over "Part2Volume"
    // or a name shorter than five characters.
    const std::string prefix = "Part" + std::to_string(slot);
    const auto& visibles = self.mDescProxy.GetInstrumentParamDesc(0).GetVstDescriptors();
    for (std::uint32_t j = 0; j < visibles.size(); ++j)
    {
        const ParamDescriptor& descriptor = visibles[j];
        // A descriptor has to be mappable, assignable and hold exactly one mapping to count as a
        // macro target; other parameters that happen to start with the part's prefix keep their
        // values.
        if (!descriptor.mMappable || descriptor.mNbMapping != 1 || !descriptor.mMapAssignable ||
            descriptor.mName.compare(0, 5, prefix, 0, 5) != 0)
            continue;
        // The position in slot 0's visible descriptors is also the key into the host table, so j
        // serves for both. An entry without an object is skipped.
        if (VstParam* param = self.mCollab->mHostParamTable.Find(j))
            param->Update(descriptor.mDefaultValue, PresetLoadOrigin, BaseParameter::NotifyMode::kAlways);
    }
}

// Once the preset manager exists: reads the mapping file (the first time)
// and builds the slot's macro rows; false when the file fails (logged).
bool BaseController::SlotParameterSteps::LoadSlotMappings(BaseController& self, std::uint32_t slot)
{
    // No preset manager yet is not a failure: there is nothing to read the mappings with, and the
    // caller would otherwise report a slot that was in fact built.
    if (!self.mPresetManager)
        return true;
    const std::int32_t instrument = self.mSlots[slot].mInstrumentId;
    // The range is tested while the id is still signed. An empty slot's -1 cast straight to
    // unsigned would be 4294967295; here it becomes 0, as does an id at or above kInstrumentCount.
    const std::uint32_t id =
        instrument > 0 && instrument < static_cast<std::int32_t>(ParamMappingMgr::kInstrumentCount)
            ? static_cast<std::uint32_t>(instrument)
            : 0;
    // A malformed mapping file leaves the macros unmapped; it must not take
    // the instrument down with it.
    try
    {
        // The file is chosen by slot 0's instrument, whichever slot is being built. A plain false
        // from LoadConfig is returned at the end but still lets the two steps below run; an
        // exception skips whatever is left.
        const bool loaded = self.mParamMappingMgr.LoadConfig(
            self.mPresetManager.get(), static_cast<std::uint32_t>(self.mSlots[0].mInstrumentId),
            CSingleton<Resources>::GetInstance()->GetResourcesFolder());
        // An inconsistent macro description is logged by the manager; the
        // slot still plays.
        self.mParamMappingMgr.InitializeSlot(slot, slot == 0 ? 0 : id);
        self.mParamMappingMgr.SelectSlot(slot, slot == 0 ? 0 : id);
        return loaded;
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("parameters", CLog::Error, "Macro mappings of slot ", slot,
                        " not loaded: ", error.what());
        return false;
    }
}

void BaseController::SlotParameterSteps::ResolveReservedRows(BaseController& self, std::uint32_t slot)
{
    if (!self.mCollab->mReservedRows.Resolve(self.mDescProxy, slot))
        self.UpdateSlotParamLinks(slot);
}

// Slot 0's host-visible parameters live in the host table and not in its slot record, hence the
// two sources. A slot out of range counts as having no parameters.
std::size_t BaseController::GetParameterCountOfSlot(std::uint32_t slot, bool hostVisible) const
{
    if (slot >= kSlotCount)
        return 0;
    if (hostVisible)
        return slot == 0 ? mCollab->mHostParamTable.HostCount() : mSlots[slot].mVstParameters.size();
    return mSlots[slot].mInternalParameters.size();
}

// Same lookup as FindParameter, with an error logged on a miss. Use it where the id is expected to
// exist, and FindParameter where absence is ordinary, as in GetParamValue, or the log fills up.
BaseParameter* BaseController::GetParameterById(std::uint32_t id)
{
    if (BaseParameter* found = FindParameter(id))
        return found;
    // The mask drops the top bit to show the index part of the id: 0x80000005 is logged as 5. The
    // two sizes are those of slot 0, even when the id belongs to another slot.
    GetLogger().Log("internal", CLog::Error, "Error on read parameters ", "\n[LOG] ## ", "inParamId", " = ",
                    id, "\n[LOG] ## ", "InternalParamIds::GetParamIndex(inParamId)", " = ", id & 0x7fffffffu,
                    "\n[LOG] ## ", "mSlots[0].mInternalParameters.size()", " = ",
                    mSlots[0].mInternalParameters.size(), "\n[LOG] ## ", "parameters.getParameterCount()",
                    " = ", mCollab->mHostParamTable.HostCount());
    return nullptr;
}

// For callers that cannot go on without the parameter: a miss throws std::out_of_range instead of
// giving null. It leaves two log entries, the one from GetParameterById and the one here, which
// adds whether the id is internal.
BaseParameter& BaseController::GetParamInterface(std::uint32_t paramId)
{
    BaseParameter* param = GetParameterById(paramId);
    if (param == nullptr)
    {
        GetLogger().Log("internal", CLog::Error, "paraminterface is null \n[LOG] ## inParamId = ", paramId,
                        "\n[LOG] ## InternalParamIds::IsInternalParam(inParamId) = ",
                        ParameterIds::IsInternal(paramId) ? 1 : 0);
        throw std::out_of_range("ParamInterface " + std::to_string(paramId) + " not found");
    }
    return *param;
}

bool BaseController::GetReservedParamId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const
{
    return mCollab->mReservedRows.GetId(index, out, slot);
}

bool BaseController::GetReservedVstParamId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const
{
    return mCollab->mReservedRows.GetVstId(index, out, slot);
}

bool BaseController::GetReservedInternalParamId(std::uint32_t index, std::int32_t* out,
                                                std::uint32_t slot) const
{
    return mCollab->mReservedRows.GetInternalId(index, out, slot);
}

// An unresolved row gives null without a log entry, since not having a reserved parameter is a
// normal answer. A row that has an id but no object behind it is logged by GetParameterById.
BaseParameter* BaseController::GetReservedParamInterface(std::uint32_t index, std::uint32_t slot)
{
    std::int32_t id = -1;
    if (!GetReservedParamId(index, &id, slot))
        return nullptr;
    // The id travels as a signed number, so one with its top bit set arrives negative: 0x80000005
    // reads as -2147483643. The cast restores the same bits. For this reason the returned bool,
    // not the sign of the id, tells whether the row exists.
    return GetParameterById(static_cast<std::uint32_t>(id));
}

BaseParameter& BaseController::GetReservedInternalParamInterface(std::uint32_t index, std::uint32_t slot)
{
    std::int32_t id = -1;
    BaseParameter* param = GetReservedInternalParamId(index, &id, slot)
                               ? GetParameterById(static_cast<std::uint32_t>(id))
                               : nullptr;
    // The name table is read for the message alone, after a bounds check and a null check: an
    // entry may be null, and appending a null pointer to a std::string is undefined. Either case
    // prints "?".
    if (param == nullptr)
        throw std::out_of_range(std::string("ParamInterface for reserved internal ") +
                                (index < ReservedParamNames::kReservedInternalCount &&
                                         ReservedParamNames::kReservedInternal[index] != nullptr
                                     ? ReservedParamNames::kReservedInternal[index]
                                     : "?") +
                                " not found");
    return *param;
}

BaseParameter& BaseController::GetReservedVstParamInterface(std::uint32_t index, std::uint32_t slot)
{
    std::int32_t id = -1;
    BaseParameter* param =
        GetReservedVstParamId(index, &id, slot) ? GetParameterById(static_cast<std::uint32_t>(id)) : nullptr;
    // Reached both for a row that was not resolved and for an id without an object; the index is
    // checked against the table's size before its name goes into the message.
    if (param == nullptr)
        throw std::out_of_range(
            std::string("ParamInterface for reserved vst ") +
            (index < ReservedParamNames::kReservedVstCount ? ReservedParamNames::kReservedVst[index] : "?") +
            " not found");
    return *param;
}

bool BaseController::HasReservedInternalParam(std::uint32_t index, std::uint32_t slot) const
{
    std::int32_t id = -1;
    return GetReservedInternalParamId(index, &id, slot);
}

bool BaseController::HasReservedVstParam(std::uint32_t index, std::uint32_t slot) const
{
    std::int32_t id = -1;
    return GetReservedVstParamId(index, &id, slot);
}

// Busy covers more than a preset load: a slot whose GUI is being built counts too.
// TellHostEngineMovedValues relies on this to keep quiet during both.
bool BaseController::IsBusyLoading() const
{
    if (mLoadingPreset.load(std::memory_order_acquire))
        return true;
    for (const auto& slot : mSlots)
        if (slot.mBuildingGui)
            return true;
    return false;
}

void BaseController::SetSlotActive(std::uint32_t slotNumber, std::int32_t instrumentId)
{
    const std::int32_t first = mCollab->mReservedRows.Ids(0)[ReservedParamNames::kSlotActive1];
    // The range behind "SlotActive1" holds two parameters: part slots 1 and
    // 2. Slot numbers outside it write nothing.
    if (first == -1 || slotNumber < 1 ||
        slotNumber > ReservedParamNames::RangeOfReserved(ReservedParamNames::kSlotActive1))
        return;
    GetLogger().Log("audio_engine", CLog::Notice, "[Controller] set param SlotActive to ", instrumentId,
                    " on slot ", slotNumber);
    ParamValue value(instrumentId != 0 ? 1.0f : 0.0f);
    // With a first id of 40, slot 1 writes parameter 40 and slot 2 parameter 41. The value is a
    // plain on/off: any instrument id other than 0 gives 1, and 0 gives 0.
    SetParamValue(InternalOrigin, static_cast<std::uint32_t>(first) + slotNumber - 1, value);
}

// Adds or removes the controller as listener on slot 0's reserved parameters, with one walk for
// both directions so that they cover the same rows. The listeners sit on the parameter objects, so
// objects made anew start without them.
void BaseController::SlotParameterSteps::RegisterReservedListeners(BaseController& self, bool add)
{
    const auto visit = [&self, add](std::int32_t first, std::uint32_t range)
    {
        if (first == -1)
            return;
        for (std::uint32_t k = 0; k < range; ++k)
        {
            // A reserved row may stand for several parameters with consecutive ids: first 40 and
            // range 2 visits 40 and 41. The quiet lookup is used because an id in the range may
            // have no object.
            BaseParameter* param = self.FindParameter(static_cast<std::uint32_t>(first) + k);
            if (param == nullptr)
                continue;
            if (add)
                param->AddListener(&self);
            else if (param->HasListener(&self))
                param->RemoveListener(&self);
        }
    };
    for (std::size_t i = 0; i < ReservedParamNames::kReservedCount; ++i)
        visit(self.mCollab->mReservedRows.Ids(0)[i], ReservedParamNames::RangeOfReserved(i));
    for (std::size_t i = 0; i < ReservedParamNames::kReservedVstCount; ++i)
        visit(self.mCollab->mReservedRows.VstIds(0)[i], ReservedParamNames::RangeOfReservedVst(i));
    for (std::size_t i = 0; i < ReservedParamNames::kReservedInternalCount; ++i)
        visit(self.mCollab->mReservedRows.InternalIds(0)[i], ReservedParamNames::RangeOfReservedInternal(i));
}

// ---------------------------------------------------------------------------
// Values and edits

bool BaseController::SlotParameterSteps::ValidateValue(const ParamDescriptor& descriptor,
                                                       std::uint32_t paramId, ParamValue& value)
{
    // The default value fixes the kind of a parameter: a number offered to a data parameter, or
    // data to a numeric one, is refused and not converted.
    if (descriptor.mDefaultValue.IsFloat() != value.IsFloat())
        return false;
    // The default's size is the upper limit for data, unless the descriptor accepts any length.
    // With a 16-byte default, 16 bytes or fewer pass and 17 are refused.
    if (value.IsData())
        return HostingParamViews::AcceptsAnyDataLength(descriptor) ||
               value.GetSize() <= descriptor.mDefaultValue.GetSize();
    // The finite check has to come before the clamp: NaN compares false with both limits and would
    // slip through it unchanged. Infinities are refused here too, not clamped.
    const float number = value.GetFloat();
    if (!std::isfinite(number))
        return false;
    // A host-visible value is a normalised value: keep it inside 0..1 so
    // nothing downstream (host, engine, undo, presets) ever holds another.
    if (!ParameterIds::IsInternal(paramId) && (number < 0.0f || number > 1.0f))
        value.SetFloat(number < 0.0f ? 0.0f : 1.0f);
    return true;
}

bool BaseController::SetParamValue(std::uint32_t controllerId, std::uint32_t paramId, ParamValue& value)
{
    bool result = false;
    // Parameter objects are edited on the message thread only; a call from
    // another thread runs there under the message lock, so it is done (and
    // its result known) when the call returns.
    const bool ran =
        RunOnMessageThread([&] { result = mCollab->mValueWriter.Write(controllerId, paramId, value); });
    return ran && result;
}

// Pair each call with EndEdit for the same parameter and controller id: both decide by
// IsUndoTracked whether the undo history is involved, and a different controller id could open a
// group there without closing it.
void BaseController::BeginEdit(std::uint32_t controllerId, std::uint32_t paramId)
{
    // The host hears of every gesture; the undo history groups the edits
    // made inside one.
    beginEdit(paramId);
    if (IsUndoTracked(static_cast<std::int32_t>(controllerId), paramId))
        mUndoSystem.BeginEdit(paramId);
}

void BaseController::EndEdit(std::uint32_t controllerId, std::uint32_t paramId)
{
    endEdit(paramId);
    if (IsUndoTracked(static_cast<std::int32_t>(controllerId), paramId))
        mUndoSystem.EndEdit(paramId);
}

// An unknown id gives -1 without a log entry. That lies outside the 0..1 of host-visible values,
// but an internal parameter may hold -1 itself. In this case modified is not written, so the
// caller has to initialise it.
float BaseController::GetParamValue(std::uint32_t paramId, bool* modified)
{
    BaseParameter* param = FindParameter(paramId);
    if (param == nullptr)
        return -1.0f;
    if (modified != nullptr)
        *modified = param->HasChanged();
    // A host-visible value is read from its atomically published copy: the
    // processing side reads values here on the audio thread.
    if (auto* visible = dynamic_cast<VstParam*>(param))
        return static_cast<float>(visible->GetPublishedNormalized());
    // Other parameters have no published copy on this path; their value is read from the object
    // itself.
    return param->GetValue().GetFloat();
}

float BaseController::GetParamValue(std::uint32_t id, bool& changed)
{
    return GetParamValue(id, &changed);
}

void BaseController::GetParamData(std::uint32_t id, std::int32_t& size, const void*& data)
{
    bool changed = false;
    GetParamData(id, size, data, changed);
}

void BaseController::GetParamData(std::uint32_t id, std::int32_t& size, const void*& data, bool& changed)
{
    std::uint32_t bytes = 0;
    // The pointer version clears its outputs before the lookup, so an unknown id arrives here as
    // size 0, null data and changed false.
    GetParamData(id, &bytes, &data, &changed);
    size = static_cast<std::int32_t>(bytes);
}

bool BaseController::IsSlotDisplayActive(std::uint32_t slot)
{
    // The bound is tested first, so a slot number out of range answers false and does not index
    // past mGuiVisible.
    return slot < kSlotCount && mGuiVisible[slot].load(std::memory_order_acquire);
}

void BaseController::ApplyEngineOutputValue(const PlugInHandler& handler, std::uint32_t slot,
                                            const ReadoutRecord& record)
{
    mCollab->mEngineReadouts.ApplyValue(handler, slot, record);
}

// The process-data manager's tick, message thread: host values waiting,
// the factory programs, the engine's read-backs.
void BaseController::OnProcessDataTimer()
{
    // Host values go in before the engine's read-backs further down, so within one tick the
    // read-backs land on top of them.
    mCollab->mHostValues.ApplyQueued();
    // The tick comes again soon while programs are left to prepare.
    if (PresetSideSteps::PrepareFactoryPrograms(*this))
        WakeEngineOutputTick();
    // Lists walked at an earlier tick are not walked again: an engine at
    // rest reads nothing new back, and each idle instance would otherwise
    // look up thousands of values it already shows at every tick.
    if (mCollab->mProcessing.GetPlugInsManager() &&
        mCollab->mProcessing.GetPlugInsManager()->HasNewReadouts())
        mCollab->mEngineReadouts.Apply();
    // Asked at every tick and not just after Apply, because ApplyEngineOutputValue feeds the same
    // collaborator apart from this walk.
    if (mCollab->mEngineReadouts.TakeHostValuesMoved())
        SlotParameterSteps::TellHostEngineMovedValues(*this);
    mCollab->mHostTelling.TellStartUpProgram();
}

void BaseController::SlotParameterSteps::TellHostEngineMovedValues(BaseController& self)
{
    // During a load the host is left alone: OnPresetLoaded sends the same kParamValuesChanged when
    // the load is done, and a host re-reading earlier could pick up a half-applied set.
    if (self.componentHandler == nullptr || !self.IsInitialized() || self.IsApplyingState() ||
        self.IsBusyLoading())
        return;
    // Ardour holds the lock its restartComponent waits for while it sets a
    // state, which waits for this thread: it is not told from here.
    if (self.IsArdourHost())
        return;
    self.componentHandler->restartComponent(Steinberg::Vst::kParamValuesChanged);
}

float BaseController::GetParamValue(std::uint32_t paramId)
{
    bool modified = false;
    return GetParamValue(paramId, &modified);
}

// Each output is optional, and those given are cleared before the lookup, so an unknown id leaves
// an empty result and no stale pointer. The bytes are not copied here: use them before the
// parameter is written again or remade.
void BaseController::GetParamData(std::uint32_t paramId, std::uint32_t* size, const void** data,
                                  bool* modified)
{
    if (size != nullptr)
        *size = 0;
    if (data != nullptr)
        *data = nullptr;
    if (modified != nullptr)
        *modified = false;
    BaseParameter* param = FindParameter(paramId);
    if (param == nullptr)
        return;
    const ParamValue& value = param->GetValue();
    if (size != nullptr)
        *size = static_cast<std::uint32_t>(value.GetSize());
    if (data != nullptr)
        *data = value.GetData();
    if (modified != nullptr)
        *modified = param->HasChanged();
}

void BaseController::GetParamData(std::uint32_t paramId, std::uint32_t* size, const void** data)
{
    bool modified = false;
    GetParamData(paramId, size, data, &modified);
}

// The number returned is drawn even when the parameter does not exist, so it is no proof of
// registration. RemoveParamListener works with the listener pointer and does not take this number.
std::uint32_t BaseController::AddParamListener(std::uint32_t paramId, IParamListener* listener)
{
    if (BaseParameter* param = GetParameterById(paramId))
        param->AddListener(listener);
    return mCollab->mListenerIds.Take();
}

void BaseController::RemoveParamListener(std::uint32_t paramId, IParamListener* listener)
{
    BaseParameter* param = GetParameterById(paramId);
    if (param == nullptr)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", "param != nullptr", "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n[LOG] ## ", "inParamId", " = ",
                        paramId, "\n[LOG] ## ", "InternalParamIds::GetParamIndex(inParamId)", " = ",
                        paramId & 0x7fffffffu);
        return;
    }
    // Whether the listener was registered is not checked here; ChangeRegisteredController does
    // look at that result and logs it.
    param->RemoveListener(listener);
}

// Moves a listener from one parameter to another, old one first. An unknown old id ends the move
// before anything changes. A listener missing from the old parameter is logged and still added to
// the new one. With an unknown new id the listener has already left the old parameter and is
// registered on neither.
void BaseController::ChangeRegisteredController(IParamListener* listener, std::uint32_t oldParamId,
                                                std::uint32_t newParamId)
{
    BaseParameter* oldParam = GetParameterById(oldParamId);
    if (oldParam == nullptr)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", "oldparam != nullptr", "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n[LOG] ## ", "inOldParamId", " = ",
                        oldParamId, "\n[LOG] ## ", "InternalParamIds::GetParamIndex(inOldParamId)", " = ",
                        oldParamId & 0x7fffffffu);
        return;
    }
    if (!oldParam->RemoveListener(listener))
        GetLogger().Log("internal", CLog::Error, "ChangeRegisteredController: must be registered previously",
                        "assert fail  => ", "was_registered", "\n", "at file : ", "BaseController", ":",
                        __LINE__, "\n[LOG] ## ", "inOldParamId", " = ", oldParamId, "\n[LOG] ## ",
                        "inNewParamId", " = ", newParamId);
    BaseParameter* newParam = GetParameterById(newParamId);
    if (newParam == nullptr)
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", "newparam != nullptr", "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n[LOG] ## ", "inNewParamId", " = ",
                        newParamId);
        return;
    }
    newParam->AddListener(listener);
}

void BaseController::SetParamName(std::uint32_t paramId, const std::string& name)
{
    BaseParameter* param = GetParameterById(paramId);
    // An unchanged name leaves here, which spares the host a restartComponent call that would make
    // it read all titles again.
    if (param == nullptr || param->GetName() == name)
        return;
    param->SetName(name);
    // Internal parameters are unknown to the host, so their renaming is not announced, nor is one
    // made before initialisation is complete.
    if (!ParameterIds::IsInternal(paramId) && componentHandler != nullptr && IsInitialized())
        componentHandler->restartComponent(Vst::kParamTitlesChanged);
}

// An unknown id throws from GetParamInterface, so the result is true whenever the call returns.
// The parameter object alone gets the new default; the descriptor's default, which ValidateValue
// compares with, is not changed here.
bool BaseController::SetParamDefaultValue(std::uint32_t paramId, float value)
{
    BaseParameter& param = GetParamInterface(paramId);
    param.SetDefaultValue(value);
    return true;
}

void BaseController::SetParamMapping(std::uint32_t paramId, const MappingTools::ParamMapping& mapping)
{
    if (auto* param = dynamic_cast<VstParam*>(GetParameterById(paramId)))
        param->SetMapping(mapping);
    // Written to the descriptor as well, and also when no such object was found:
    // RemakeSlotParameters builds new objects from the descriptors, which would otherwise bring
    // the old mapping back. The cast above passes over internal parameters.
    mDescProxy.SetDescriptorMapping(paramId, mapping);
}

void BaseController::SetParamUnit(std::uint32_t paramId, const std::string& unit)
{
    if (BaseParameter* param = GetParameterById(paramId))
        param->SetUnits(unit);
    // The unit is kept in two places for the same reason as the mapping, but any kind of parameter
    // takes one, so no cast is needed.
    mDescProxy.SetDescriptorUnit(paramId, unit);
}

bool BaseController::IsKnownParamName(const std::string& name) const
{
    std::uint32_t id = 0;
    return mDescProxy.GetParamIdFromFullName(name, id);
}

namespace
{

// Shared body of the named queries below. The flag test is a plain function pointer, so the
// lambdas given to it cannot capture anything. defaultValue may be null, and it is left untouched
// when the parameter holds data, so callers should preset it.
bool NamedFlag(const InstrumentParamDescProxy& proxy, const std::string& name, float* defaultValue,
               bool (*flag)(const ParamDescriptor&))
{
    std::uint32_t id = 0xFFFFFFFFu;
    // A failed lookup may have written to id, so it is set back to 0xFFFFFFFF. The answer for an
    // unknown name is then whatever the descriptor returned for that id says.
    if (!proxy.GetParamIdFromFullName(name, id))
        id = 0xFFFFFFFFu;
    const ParamDescriptor& descriptor = proxy.GetDescriptor(id);
    if (defaultValue != nullptr && descriptor.mDefaultValue.IsFloat())
        *defaultValue = descriptor.mDefaultValue.GetFloat();
    return flag(descriptor);
}

} // namespace

bool BaseController::IsSavedInStateParam(const std::string& name, float* defaultValue) const
{
    return NamedFlag(mDescProxy, name, defaultValue,
                     [](const ParamDescriptor& d) { return d.mSavedInState != 0; });
}

bool BaseController::IsSavedInPresetParam(const std::string& name, float* defaultValue) const
{
    return NamedFlag(mDescProxy, name, defaultValue,
                     [](const ParamDescriptor& d) { return d.mSavedInPreset != 0; });
}

bool BaseController::IsOptimizeSaveParam(const std::string& name, float* defaultValue) const
{
    return NamedFlag(mDescProxy, name, defaultValue,
                     [](const ParamDescriptor& d) { return d.mOptimizeSave != 0; });
}

bool BaseController::IsResetOnLoadParam(const std::string& name) const
{
    // Unlike its three siblings this query offers no default value, hence the null pointer.
    return NamedFlag(mDescProxy, name, nullptr, [](const ParamDescriptor& d) { return d.mResetOnLoad != 0; });
}

} // namespace Velkaro::WrapperLib
