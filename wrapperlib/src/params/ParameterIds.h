#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velkaro::WrapperLib
{

// A parameter id, as the whole plug-in uses it towards the host, the GUI,
// presets, undo and the engine bindings: bit 31 marks an internal parameter
// (never shown to the host); bits 0..30 hold slot * 1000000 + the index in the
// slot's host-visible or internal list.
namespace ParameterIds
{
inline constexpr uint32_t kInternalBit = 0x80000000u;
inline constexpr uint32_t kSlotStride = 1000000u;
inline constexpr uint32_t kSlotCount = 3;
// The MIDI CC helpers: 130 controllers per channel for 16 channels.
inline constexpr uint32_t kMidiControllersPerChannel = 130;
inline constexpr uint32_t kMidiChannelCount = 16;
inline constexpr uint32_t kMidiCCHelperCount = kMidiControllersPerChannel * kMidiChannelCount;
inline constexpr const char* kSlotNamePrefix = "_Slot";

constexpr bool IsInternal(uint32_t id) noexcept
{
    return (id & kInternalBit) != 0;
}
constexpr uint32_t GetSlot(uint32_t id) noexcept
{
    return (id & ~kInternalBit) / kSlotStride;
}
// The position in the slot's list (bit 31 cleared).
constexpr uint32_t GetIndex(uint32_t id) noexcept
{
    return (id & ~kInternalBit) % kSlotStride;
}
// The id the slot's own tables expect: the index, bit 31 kept.
constexpr uint32_t GetIdInSlot(uint32_t id) noexcept
{
    return id - GetSlot(id) * kSlotStride;
}
// slot * 1000000 + index, bit 31 set for an internal parameter.
constexpr uint32_t Make(uint32_t slot, uint32_t index, bool internal) noexcept
{
    return (slot * kSlotStride + (index & ~kInternalBit)) | (internal ? kInternalBit : 0u);
}
// A slot's id from an id inside the slot's tables (bit 31 kept).
constexpr uint32_t FromIdInSlot(uint32_t slot, uint32_t idInSlot) noexcept
{
    return Make(slot, idInSlot & ~kInternalBit, IsInternal(idInSlot));
}
} // namespace ParameterIds

// The name that is unique across slots: the name itself for slot 0, else
// "_Slot" + slot + "_" + name.
std::string GetSlotParamName(uint32_t slot, std::string_view name);

// Per-slot value tables of the processing side: one record per slot, one
// float per host-visible and per internal parameter.
struct SlotParamValues
{
    std::vector<float> mVstValues;
    std::vector<float> mInternalValues;
};
using SlotParamValueTable = std::vector<SlotParamValues>;

// Unchecked: callers pass ids of existing parameters only.
inline float GetSlotParamValue(uint32_t id, const SlotParamValueTable& table) noexcept
{
    const SlotParamValues& slot = table[ParameterIds::GetSlot(id)];
    return ParameterIds::IsInternal(id) ? slot.mInternalValues[ParameterIds::GetIndex(id)]
                                        : slot.mVstValues[ParameterIds::GetIndex(id)];
}
inline void SetSlotParamValue(uint32_t id, SlotParamValueTable& table, float value) noexcept
{
    SlotParamValues& slot = table[ParameterIds::GetSlot(id)];
    (ParameterIds::IsInternal(id) ? slot.mInternalValues : slot.mVstValues)[ParameterIds::GetIndex(id)] =
        value;
}

} // namespace Velkaro::WrapperLib
