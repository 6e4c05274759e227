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

// A parameter of the main instrument whose changes a part slot's parameter
// follows: a host controller's parameter (or its part-only variant) or the
// panic button, switched by an optional "SlotTransfer" parameter.
struct ParamLink
{
    std::uint32_t mSourceId{0};
    std::int32_t mSlot{0};
    std::int32_t mControllerIndex{0};
    bool mFromControllerRecord{false};
    std::uint32_t mConditionId{0};
    bool mHasCondition{false};
    std::uint32_t mLinkedId{0};
    bool mEnabled{false};
};

} // namespace Velkaro::WrapperLib
