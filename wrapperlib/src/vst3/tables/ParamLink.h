#pragma once

#include <array>
#include <cstdint>

namespace Velkaro::WrapperLib
{

// The parameters of the host's MIDI controllers, in the order the plug-in
// object keeps its per-slot controller records.
inline constexpr std::array<const char*, 14> kVst3ControllerParamNames = {
    "VST3_PitchBend",          "VST3_AfterTouch",       "VST3_CtrlSustainOnOff", "VST3_CtrlSustenutoOnOff",
    "VST3_CtrlSoftPedalOnOff", "VST3_CtrlExpression",   "VST3_CtrlModWheel",     "VST3_CtrlBreath",
    "VST3_CtrlAllNotesOff",    "VST3_CtrlAllSoundsOff", "VST3_CtrlOmniModeOff",  "VST3_CtrlOmniModeOn",
    "VST3_CtrlPolyModeOnOff",  "VST3_CtrlPolyModeOn"};

// Where one of a part slot's instrument takes a host controller: the full id
// of its parameter, and whether it has one.
struct MidiControllerParam
{
    std::int32_t mParamId{-1};
    bool mAssigned{false};
};

// A link from a parameter of slot 0 (a host MIDI controller parameter, or
// the panic control) to the parameter of a part slot that receives the same
// value. The plug-in object keeps them in a multimap keyed by mSourceId and
// follows the enabled ones whenever the source changes.
struct ParamLink
{
    std::uint32_t mSourceId{0};
    // The part slot the link leads to (1 or 2).
    std::int32_t mSlot{0};
    // Position in kVst3ControllerParamNames (0 for panic links).
    std::int32_t mControllerIndex{0};
    // true: the target is the part's controller parameter of that name;
    // false: the part's "Panic" parameter.
    bool mFromControllerRecord{false};
    // The slot-0 switch ("SlotTransfer" n "_" name) that must not be 0.
    std::uint32_t mConditionId{0};
    bool mHasCondition{false};
    std::uint32_t mLinkedId{0};
    bool mEnabled{false};
};

} // namespace Velkaro::WrapperLib
