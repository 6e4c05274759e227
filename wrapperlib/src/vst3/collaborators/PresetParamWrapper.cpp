/*
 * Moves parameter values between presets and the live controller, and carries values saved by
 * older instrument versions over to today's lists and ranges. A select method first sets one flag
 * mask, which the id listing and the pruning of a preset then share; loading, storing and
 * converting a single id don't consult it, so the caller picks the ids. On a load, conversion
 * rewrites the preset's stored number in place and so has to run once, before the value is
 * applied. Numbers and bytes lie in two separate maps, chosen by the type of the descriptor's
 * default.
 */
#include "wrapperlib/src/vst3/collaborators/PresetParamWrapper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/src/actions/SamplesManager.h"
#include "wrapperlib/src/params/FrameworkConstants.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/BaseController.h"

namespace Velkaro::WrapperLib
{

PresetParamWrapper::PresetParamWrapper(JuceVelkaroLib::IPresetManager& manager, BaseController& controller)
    : mManager(manager), mController(controller)
{
}

void PresetParamWrapper::SelectStateParameters()
{
    mFlagMask = ParamDescriptor::kSavedInState;
}

// Load, save and file reading share one flag, so the ids listed for a save are also those listed
// for a load.
void PresetParamWrapper::SelectPresetParametersForLoad()
{
    mFlagMask = ParamDescriptor::kSavedInPreset;
}

void PresetParamWrapper::SelectPresetParametersForSave()
{
    mFlagMask = ParamDescriptor::kSavedInPreset;
}

void PresetParamWrapper::SelectPresetParametersFromFile()
{
    mFlagMask = ParamDescriptor::kSavedInPreset;
}

void PresetParamWrapper::SelectForStorage()
{
    mFlagMask = ParamDescriptor::kSavedInPrefFile;
}

void PresetParamWrapper::SelectMidiAssignableParameters()
{
    mFlagMask = ParamDescriptor::kMidiAssignable;
}

void PresetParamWrapper::ClearSelection()
{
    mFlagMask = 0;
}

bool PresetParamWrapper::IsSelected(const ParamDescriptor& descriptor) const
{
    // A mask of 0 asks for no flag and must not match everything, hence the separate test. The
    // name is the key in the preset, so an unnamed descriptor can't take part.
    return mFlagMask != 0 && !descriptor.mName.empty() && descriptor.HasAllFlags(mFlagMask);
}

std::string PresetParamWrapper::GetKey(uint32_t id) const
{
    std::string scratch;
    return KeyOf(id, scratch);
}

// The result refers either to the descriptor's own name or to scratch, so scratch must outlive it.
// Slot 2 with the name Cutoff gives _Slot2_Cutoff.
const std::string& PresetParamWrapper::KeyOf(uint32_t id, std::string& scratch) const
{
    scratch.clear();
    uint32_t slot = 0;
    if (!mController.GetDescriptorProxy().GetSlotIdFromParamId(id, slot))
        return scratch;
    const ParamDescriptor& descriptor = mController.GetDescriptorProxy().GetDescriptor(id);
    if (slot == 0)
        return descriptor.mName;
    scratch = GetSlotParamName(slot, descriptor.mName);
    return scratch;
}

void PresetParamWrapper::RemoveUnselectedParameters(JuceVelkaroLib::PresetData& preset, int slot)
{
    // Parameters outside the selection are not part of what is captured.
    auto& proxy = mController.GetDescriptorProxy();
    const uint32_t s = static_cast<uint32_t>(slot < 0 ? 0 : slot);
    // With no selection the preset is left as it is, not emptied.
    if (mFlagMask == 0 || !proxy.IsSlotMapped(s))
        return;
    const auto& tables = proxy.GetInstrumentParamDesc(s);
    for (const auto* list : {&tables.GetInternalDescriptors(), &tables.GetVstDescriptors()})
        for (const ParamDescriptor& descriptor : *list)
            if (!descriptor.mName.empty() && !IsSelected(descriptor))
            {
                // A part's entries carry its prefix: a bare name is the
                // main slot's parameter, left alone.
                const std::string key = s == 0 ? descriptor.mName : GetSlotParamName(s, descriptor.mName);
                if (descriptor.mDefaultValue.IsFloat())
                    preset.mParameterValues.erase(key);
                else
                    preset.mStringValues.erase(key);
            }
}

// The version kept in the preset is not updated, so a second call on the same data would convert
// the number again. Byte parameters, and those without a version list or an entry in the preset,
// are left alone.
void PresetParamWrapper::ConvertVersionedValue(JuceVelkaroLib::PresetData& preset, uint32_t id)
{
    const ParamDescriptor& descriptor = mController.GetDescriptorProxy().GetDescriptor(id);
    if (!descriptor.mDefaultValue.IsFloat() || descriptor.mVersionedItemLists.empty())
        return;
    const std::string key = GetKey(id);
    auto found = preset.mParameterValues.find(key);
    if (key.empty() || found == preset.mParameterValues.end())
        return;
    uint32_t slot = 0;
    mController.GetDescriptorProxy().GetSlotIdFromParamId(id, slot);
    // Slot n's identity is at mSlots[n - 1], so slot 2 needs at least two entries. With fewer, and
    // for slot 0, the preset's own identity gives the version.
    const JuceVelkaroLib::PresetDataId& identity =
        slot >= 1 && preset.mSlots.size() >= slot ? preset.mSlots[slot - 1] : preset.mId;
    // A preset without a version counts as 0.0.0, so only entries for 0.0.0 apply to it.
    const std::string version = identity.mInstrumentVersion.empty() ? "0.0.0" : identity.mInstrumentVersion;
    if (descriptor.mResetOnLoad)
        found->second = descriptor.mResetValue;
    if (!descriptor.mIsList)
    {
        ConvertVersionedMapping(preset, descriptor, version, found->second);
        return;
    }
    // The stored index named an item of the list the preset's version had;
    // the item keeps its name in the list of today.
    std::string oldName;
    // Each applicable entry overwrites the name, so the last one not newer than the preset wins,
    // which relies on entries ordered from oldest to newest. With entries 1.0.0, 1.2.0 and 2.0.0,
    // a 1.5.0 preset takes its name from the 1.2.0 list.
    for (const VersionedItemList& entry : descriptor.mVersionedItemLists)
    {
        if (IsVersionLower(version, entry.mMajor, entry.mMinor, entry.mPatch) || entry.mItemList == nullptr ||
            entry.mItemList->mItemNames.empty())
            continue;
        const auto& names = entry.mItemList->mItemNames;
        // With 4 names, 0.5 gives index 2, and 1.0 gives 4, which the clamp brings back to the
        // last index, 3.
        long index = static_cast<long>(found->second * static_cast<float>(names.size()));
        index = std::clamp<long>(index, 0, static_cast<long>(names.size()) - 1);
        oldName = names[static_cast<std::size_t>(index)];
    }
    const auto* newest = descriptor.mVersionedItemLists.back().mItemList;
    const std::size_t count = descriptor.GetItemCount();
    bool matched = false;
    if (newest != nullptr && !oldName.empty())
        for (std::size_t k = 0; k < newest->mItemNames.size(); ++k)
            if (newest->mItemNames[k] == oldName)
            {
                // Item 2 of 5 is stored as 2 / 4 = 0.5; a single item leaves nothing to divide by
                // and gets 0. The search goes on after a match, so the last of several equal names
                // counts.
                found->second = count > 1 ? static_cast<float>(k) / static_cast<float>(count - 1) : 0.0f;
                matched = true;
            }
    if (matched)
        return;
    GetLogger().Log("preset", CLog::Error, "This preset [", preset.mId.mName, "] Had value [", oldName,
                    "] for parameter [", descriptor.mName, "] which does not exist anymore.");
    // Also reached when no entry applied and oldName is still empty.
    found->second = descriptor.mDefaultValue.GetFloat();
}

// With linear ranges, 0.5 stored under 0 to 100 means 50, and under today's 0 to 200 it becomes 50
// / 200 = 0.25. The way back mirrors the way in: inversion is undone before Map and put back after
// Unmap.
void PresetParamWrapper::ConvertVersionedMapping(const JuceVelkaroLib::PresetData& preset,
                                                 const ParamDescriptor& descriptor,
                                                 const std::string& version, float& stored)
{
    // The knob position the preset stored meant a plain value under the
    // mapping of its version; today's mapping gives that plain value its
    // own position.
    bool applied = false;
    float plain = 0.0f;
    for (const VersionedItemList& entry : descriptor.mVersionedItemLists)
    {
        if (IsVersionLower(version, entry.mMajor, entry.mMinor, entry.mPatch))
            continue;
        const MappingTools::ParamMapping& mapping = entry.mMapping;
        float v = mapping.mInverted ? 1.0f - stored : stored;
        v = MappingTools::ParamMapping::ClampUnit(v);
        // A mapping with its own range already returns the plain value; otherwise the result is a
        // share from 0 to 1 that still has to be spread between mMin and mMax.
        const bool ownRange = mapping.mMapping != nullptr && mapping.mMapping->HasOwnRange();
        const float shaped = mapping.mMapping != nullptr ? mapping.mMapping->Map(v) : v;
        plain = ownRange ? shaped : mapping.mMin + (mapping.mMax - mapping.mMin) * shaped;
        applied = true;
    }
    if (!applied)
    {
        GetLogger().Log("preset", CLog::Error, "Preset [", preset.mId.mName, "] was saved with version '",
                        version, "', which is not found in versionned descriptor for param ",
                        descriptor.mName);
        return;
    }
    const MappingTools::ParamMapping& newest = descriptor.mVersionedItemLists.back().mMapping;
    const float a = newest.mMin;
    const float b = newest.mMax;
    // std::clamp needs its bounds in order, and mMin may be the greater one. A plain value outside
    // today's range ends at the nearer limit: 150 under 0 to 100 becomes 100.
    const float x = std::clamp(plain, std::min(a, b), std::max(a, b));
    const bool ownRange = newest.mMapping != nullptr && newest.mMapping->HasOwnRange();
    // Equal limits would divide by zero, so the position is then 0.
    const float w = ownRange ? x : (b == a ? 0.0f : (x - a) / (b - a));
    float n = newest.mMapping != nullptr ? newest.mMapping->Unmap(w) : w;
    if (newest.mInverted)
        n = 1.0f - n;
    stored = MappingTools::ParamMapping::ClampUnit(n);
}

bool PresetParamWrapper::ConvertPresetForSlot(JuceVelkaroLib::PresetData& preset, int slot)
{
    // The sign is tested before the cast, since -1 would become 4294967295.
    return slot >= 0 && mController.ConvertPresetData(preset, static_cast<uint32_t>(slot));
}

// A parameter the preset doesn't hold is set too, to its default or reset value, so it doesn't
// keep what the previous preset gave it.
void PresetParamWrapper::ApplyParameterFromPreset(JuceVelkaroLib::PresetData& preset, uint32_t id)
{
    std::optional<ParamValue> value = PresetValueOf(preset, id);
    if (!value)
        return;
    const ParamDescriptor& descriptor = mController.GetDescriptorProxy().GetDescriptor(id);
    mController.SetParamFromPreset(id, std::move(*value), descriptor.mOptimizeLoad != 0);
}

std::optional<ParamValue> PresetParamWrapper::PresetValueOf(const JuceVelkaroLib::PresetData& preset,
                                                            uint32_t id) const
{
    // Not copied: a program is made of every value of a preset, and a
    // first start makes every factory program.
    std::string scratch;
    const std::string& key = KeyOf(id, scratch);
    if (key.empty())
        return std::nullopt;
    const ParamDescriptor& descriptor = mController.GetDescriptorProxy().GetDescriptor(id);
    if (descriptor.mDefaultValue.IsFloat())
    {
        const auto found = preset.mParameterValues.find(key);
        float value = descriptor.mDefaultValue.GetFloat();
        if (descriptor.mResetOnLoad)
            value = descriptor.mResetValue;
        else if (found != preset.mParameterValues.end())
            value = found->second;
        return ParamValue(value);
    }
    const std::size_t expected = descriptor.mDefaultValue.GetSize();
    const auto found = preset.mStringValues.find(key);
    std::string bytes;
    if (found == preset.mStringValues.end())
        bytes.assign(reinterpret_cast<const char*>(descriptor.mDefaultValue.GetData()), expected);
    else if (found->second.empty() && !descriptor.mVariableSize)
        bytes.assign(expected, '\0'); // an emptied value: zeros of the expected size
    else
        bytes = found->second;
    // Fixed-size data leaves here with exactly the default's size: with 4 bytes expected, 3 get a
    // zero added and 6 are cut to 4. The message comes before the resize so that it shows the size
    // received.
    if (bytes.size() != expected && !descriptor.mVariableSize)
    {
        const bool tooBig = bytes.size() > expected;
        GetLogger().Log("preset", tooBig ? CLog::Error : CLog::Warning,
                        tooBig ? "Data size too big for parameter " : "Unexpected data size for parameter ",
                        key, " in preset: ", preset.mId.mName, ", in bank: ", preset.mId.mPackName,
                        ", expected:", expected, ", received: ", bytes.size());
        bytes.resize(expected, '\0');
    }
    return ParamValue(bytes.data(), bytes.size());
}

// Erasing matters as much as writing: the preset may already hold an older entry, which would
// otherwise be loaded again. PresetValueOf answers a missing entry with the current default, so
// changing a default changes what such presets load.
void PresetParamWrapper::StoreParameterInPreset(JuceVelkaroLib::PresetData& preset, uint32_t id)
{
    const std::string key = GetKey(id);
    if (key.empty())
        return;
    const ParamDescriptor& descriptor = mController.GetDescriptorProxy().GetDescriptor(id);
    BaseParameter* parameter = mController.GetParameterById(id);
    if (parameter == nullptr)
        return;
    const ParamValue& value = parameter->GetValue();
    // A value a macro sets belongs in the preset only once the user has
    // changed a macro's mapping.
    const bool macroEdited =
        !descriptor.mSavedInPresetIfUserChangeMacro || mController.GetParamMappingMgr().IsMacroChanged();
    if (!descriptor.mDefaultValue.IsFloat())
    {
        const std::string bytes(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
        const std::string defaults(reinterpret_cast<const char*>(descriptor.mDefaultValue.GetData()),
                                   descriptor.mDefaultValue.GetSize());
        if ((descriptor.mOptimizeSave && bytes == defaults) || !macroEdited)
            preset.mStringValues.erase(key);
        else
            preset.mStringValues[key] = bytes;
        return;
    }
    const float number = ParameterIds::IsInternal(id) ? (value.IsFloat() ? value.GetFloat() : 0.0f)
                                                      : mController.GetParamValue(id);
    // Under mOptimizeSave a value equal to its default of 0.5 leaves no entry, while 0.6 is
    // stored. A parameter reset on load needs none, because PresetValueOf ignores its stored
    // number.
    if ((descriptor.mOptimizeSave && number == descriptor.mDefaultValue.GetFloat()) ||
        descriptor.mResetOnLoad || !macroEdited)
        preset.mParameterValues.erase(key);
    else
        preset.mParameterValues[key] = number;
}

// Works through both id lists of slot 0's samples manager, whatever the selection is. Entries are
// looked up with find, so a parameter missing from the preset doesn't gain one.
void PresetParamWrapper::MakeSamplesPortable(JuceVelkaroLib::PresetData& preset)
{
    SamplesManager* samples = mController.GetSlotActions(0).mSamplesManager.get();
    if (samples == nullptr)
        return;
    const auto convert = [&](uint32_t id)
    {
        const std::string key = GetKey(id);
        const auto found = preset.mStringValues.find(key);
        if (!key.empty() && found != preset.mStringValues.end())
            samples->MakePortablePresetValue(id, found->second);
    };
    for (const uint32_t id : samples->GetSampleParamIds())
        convert(id);
    for (const uint32_t id : samples->GetProcessorParamIds())
        convert(id);
}

std::string PresetParamWrapper::GetParamDisplayName(uint32_t id) const
{
    return mController.GetDescriptorProxy().GetDescriptor(id).mDisplayName;
}

std::string PresetParamWrapper::GetParamName(uint32_t id) const
{
    return mController.GetDescriptorProxy().GetDescriptor(id).mName;
}

// Slot 0 or a negative slot means slots 0 to 2 together; a positive slot means that one alone.
std::vector<uint32_t> PresetParamWrapper::GetSelectedParameterIds(int slot) const
{
    std::vector<uint32_t> ids;
    if (mFlagMask == 0)
        return ids;
    auto& proxy = mController.GetDescriptorProxy();
    std::vector<uint32_t> slots;
    if (slot > 0)
        slots.push_back(static_cast<uint32_t>(slot));
    else
        slots = {0, 1, 2};
    for (const uint32_t s : slots)
    {
        if (s >= BaseController::kSlotCount || !proxy.IsSlotMapped(s))
            continue;
        const auto& tables = proxy.GetInstrumentParamDesc(s);
        const auto& internals = tables.GetInternalDescriptors();
        // The table position is part of the id: entry 5 of slot 1 gets kSlotStride + 5, here with
        // kInternalBit set. Unselected descriptors still count, so reordering a table changes the
        // ids.
        for (uint32_t i = 0; i < internals.size(); ++i)
            if (IsSelected(internals[i]))
                ids.push_back(ParameterIds::kInternalBit | (s * ParameterIds::kSlotStride + i));
        const auto& visibles = tables.GetVstDescriptors();
        for (uint32_t i = 0; i < visibles.size(); ++i)
            if (IsSelected(visibles[i]))
                ids.push_back(s * ParameterIds::kSlotStride + i);
    }
    return ids;
}

// An id of 0 or less, unless it is this instrument's own, and an id without tables both give an
// empty string.
std::string PresetParamWrapper::GetInstrumentVersion(int instrumentId)
{
    if (instrumentId == BaseController::kThisInstrumentId)
        return BaseController::PluginVersion;
    if (instrumentId <= 0)
        return std::string();
    auto* tables = CSingleton<InstrumentParamDescArray>::GetInstance()->FindInstrument(
        static_cast<std::size_t>(instrumentId));
    return tables != nullptr ? tables->GetInstrumentVersionGenerated() : std::string();
}

} // namespace Velkaro::WrapperLib
