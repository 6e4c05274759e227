#pragma once

#include <array>
#include <cstdint>

namespace Velkaro::WrapperLib
{

// The special parameters of a processor slot, found by their fixed names in
// the slot's descriptors. An entry that the contents file does not declare
// stays -1; a null name is a role this product never fills.
namespace ReservedParamNames
{

inline constexpr std::size_t kReservedCount = 47;
inline constexpr std::size_t kReservedVstCount = 21;
inline constexpr std::size_t kReservedInternalCount = 16;

// One slot's ids of each table's entries (-1: none).
using ReservedIds = std::array<std::int32_t, kReservedCount>;
using ReservedVstIds = std::array<std::int32_t, kReservedVstCount>;
using ReservedInternalIds = std::array<std::int32_t, kReservedInternalCount>;
// One slot's three rows, as a collaborator of the plug-in object reads them.
struct ReservedRows
{
    const ReservedIds& mIds;
    const ReservedVstIds& mVstIds;
    const ReservedInternalIds& mInternalIds;
};

// Internal parameters, ReservedParamRows::Ids.
extern const std::array<const char*, kReservedCount> kReserved;
// Host-visible parameters, ReservedParamRows::VstIds.
extern const std::array<const char*, kReservedVstCount> kReservedVst;
// Internal parameters, ReservedParamRows::InternalIds.
extern const std::array<const char*, kReservedInternalCount> kReservedInternal;

// How many consecutive ids an entry stands for (1 for most).
std::uint32_t RangeOfReserved(std::size_t index);
std::uint32_t RangeOfReservedVst(std::size_t index);
std::uint32_t RangeOfReservedInternal(std::size_t index);

// Whether id is one of the count consecutive ids that start at an entry's
// first id; an entry of -1 holds none.
constexpr bool InReservedRange(std::uint32_t id, std::int32_t first, std::uint32_t count)
{
    return first != -1 && id >= static_cast<std::uint32_t>(first) &&
           id - static_cast<std::uint32_t>(first) < count;
}

// Indices used by name in the plug-in object.
enum Reserved : std::size_t
{
    kKeyboardNote1 = 0,
    kNoteColor1 = 1,
    kSlotActive1 = 2,
    kControllerTabSelect1 = 3,
    kPresetLoading = 4,
    kGuiSize = 7,
    kAntiAliasing = 8,
    kFrameLimiter = 9,
    kMapAssignModeOn = 13,
    kMapControllerTab = 14,
    kMacroEdited = 15,
    kCurrentMapAssignTargetParamId = 16,
    kMacroAssignedParamIdChanged = 17,
    kFirstPlayableNote = 18,
    kMidiTakeOverMode = 19,
    kMultiCore = 20,
    kTextToSpeech = 21,
    kSplitMode = 22,
    kSplitPoint = 23,
    kBassOnOff = 24,
    kGreyKeys = 25,
    kLowerSplit = 26,
    kUpperSplit = 27,
    kMidiMode = 28,
    kSlot1LowNote = 29,
    kSlot1HighNote = 30,
    kSlot1TransposeOctave = 33,
    kSlot2LowNote = 34,
    kSlot2HighNote = 35,
    kSlot2TransposeOctave = 38,
    kStartPage = 39,
    kMpeEnabled = 40,
    kLatencyUpdated = 45,
};
enum ReservedVst : std::size_t
{
    kVstProgramChange0 = 3,
    kSelectPresetTimeout = 4,
    kBrowsePreset = 5,
    kValidatePreset = 6,
    kBrowseFilter = 7,
    kValidateFilter = 8,
    kSelectMultiFilter = 9,
    kClearFilters = 10,
    kActiveFilterPreset = 11,
    kActiveFilterCategory = 12,
    kBrowseBack = 13,
    kSendValuesToMidiController = 14,
    kPreviousPreset = 15,
    kNextPreset = 16,
    kOctMinus = 17,
    kOctPlus = 18,
    kSelectMyrvanMk2Filter = 19,
};
enum ReservedInternal : std::size_t
{
    kMidiAssign = 2,
    kCurrentParamIdSelectedForMidiCCAssignment = 3,
    kParamIdMidiAssignmentChanged = 4,
    kMidiChannel = 5,
    kCpu = 6,
    kMidiController = 7,
    kMidiControllerName = 8,
    kHardwareDisplay = 9,
    kHardwareMyrvanMk2FilterDisplay = 12,
    kGuiVisible = 13,
    kPluginHostType = 14,
};

} // namespace ReservedParamNames
} // namespace Velkaro::WrapperLib
