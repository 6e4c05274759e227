/*
 * Holds three tables of fixed parameter names and, for each table, a function telling how many
 * consecutive ids an entry covers. The index ties everything together: the enums in the header,
 * the id rows and the range functions all count positions in these tables.
 */
#include "wrapperlib/src/params/ReservedParamNames.h"

namespace Velkaro::WrapperLib::ReservedParamNames
{

// Order matters: moving an entry breaks the matching enum value and RangeOfReserved. The null
// keeps index 6 occupied so that "GUI Size" stays at 7. Dropping a line would still compile,
// shifting later names and leaving a null at the end.
const std::array<const char*, kReservedCount> kReserved = {
    "KeyboardNote1",
    "NoteColor1",
    "SlotActive1",
    "ControllerTabSelect1",
    "PresetLoading",
    "PresetMode",
    nullptr,
    "GUI Size",
    "Anti-aliasing",
    "FrameLimiter",
    "Mono",
    "MonoInput",
    "MonoOutput",
    "MapAssignModeOn",
    "MapControllerTab",
    "Macro Edited",
    "CurrentMapAssignTargetParamId",
    "MacroAssignedParamIdChanged",
    "FirstPlayableNote",
    "MIDITakeOverMode",
    "MultiCore",
    "TextToSpeech",
    "Split Mode",
    "Split Point",
    "Bass On/Off",
    "Grey Keys",
    "Lower Split",
    "Upper Split",
    "MIDI Mode",
    "Slot1_LowNote",
    "Slot1_HighNote",
    "Slot1_MidiChannel",
    "Slot1_Transpose",
    "Slot1_TransposeOctave",
    "Slot2_LowNote",
    "Slot2_HighNote",
    "Slot2_MidiChannel",
    "Slot2_Transpose",
    "Slot2_TransposeOctave",
    "StartPage",
    "MPE_Enabled",
    "MPE_GlobalChannel",
    "MPE_NoteChannelsNb",
    "MPE_SlideCC",
    "MPE_SlideMode",
    "LatencyUpdated",
    "Firmware Update",
};

const std::array<const char*, kReservedVstCount> kReservedVst = {
    "MPE_PitchBend_0",
    "MPE_Aftertouch_0",
    "MPE_Brightness_0",
    "VST_ProgramChange_0",
    "Select Preset Timeout",
    "Browse Preset",
    "Validate Preset",
    "Browse Filter",
    "Validate Filter",
    "Select Multi Filter",
    "Clear Filters",
    "Active Filter Preset",
    "Active Filter Category",
    "Browse Back",
    "SendValuesToMIDIController",
    "Previous Preset",
    "Next Preset",
    "Oct Minus",
    "Oct Plus",
    "Select MyrvanMk2 Filter",
    "MPE_GlobalBrightness",
};

// The null at index 10 holds its place in the same way, keeping "Hardware MyrvanMk2 Filter
// Display" at 12.
const std::array<const char*, kReservedInternalCount> kReservedInternal = {
    "__Mapped__0",
    "__HW_Mapped__0",
    "MIDI Assign",
    "CurrentParamIdSelectedForMidiCCAssignment",
    "ParamIdMidiAssignmentChanged",
    "MIDI Channel",
    "CPU",
    "MIDI Controller",
    "MidiControllerName",
    "Hardware Display",
    nullptr,
    "Hardware MyrvanMk2 Filter Mode",
    "Hardware MyrvanMk2 Filter Display",
    "GUI Visible",
    "PluginHostType",
    "PolyLimiter",
};

// The count fits InReservedRange: if entry 0 starts at id 500, ids 500 to 627 belong to it and 628
// does not. An index beyond the table also gives 1.
std::uint32_t RangeOfReserved(std::size_t index)
{
    switch (index)
    {
    case 0:
    case 1:
        return 128;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return 1;
    }
}

std::uint32_t RangeOfReservedVst(std::size_t index)
{
    // Indices 0 to 3 are the names ending in _0, each the first of 16 ids.
    return index < 4 ? 16 : 1;
}

std::uint32_t RangeOfReservedInternal(std::size_t index)
{
    // The two mapped entries at the front span 20 ids each.
    return index < 2 ? 20 : 1;
}

} // namespace Velkaro::WrapperLib::ReservedParamNames
