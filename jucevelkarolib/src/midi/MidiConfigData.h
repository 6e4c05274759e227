#pragma once

// One named MIDI configuration: which plug-in parameter each controller
// (controller number + 130 x channel, 2080 keys), RPN and NRPN number
// drives, with its range, relative flag and takeover mode, and the edits
// that keep one assignment per parameter.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// How an incoming controller value reaches its parameter (stored as int32):
// at once, after the controller caught the parameter, scaled towards the
// end stops, as a 7-bit relative step, as a knob, or by the plug-in's
// setting.
enum class TakeoverMode : int32_t
{
    none = 0,
    hook = 1,
    scale = 2,
    legacy_relative = 3,
    knob = 4,
    global = 5,
};

constexpr int32_t ModeValue(TakeoverMode mode) noexcept
{
    return static_cast<int32_t>(mode);
}

// One controller assignment.
struct CCAssignment
{
    int32_t mParamId = -1; // -1: not assigned
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    bool mRelative = false;
    // A TakeoverMode; only controller configurations use their own, and a
    // new entry (or one read without a mode) jumps at once.
    int32_t mTakeoverMode = ModeValue(TakeoverMode::none);
    // Assignments that come with a configuration cannot be removed by
    // un-learning.
    bool mFromConfiguration = false;
};

// A registered or non-registered parameter number assigned to a plug-in
// parameter, with its range in 14-bit steps.
struct RPNAssignment
{
    int32_t mParamId = -1;
    uint16_t mMinimum = 0;
    uint16_t mMaximum = 16383;
    bool mSendByAction = false;
};

// The shape of the controller assignment table: 130 controllers on each of
// the 16 channels (128 control changes, then channel aftertouch and pitch
// bend), keyed by controller + 130 x channel.
struct MidiAssignmentConfig
{
    static constexpr uint32_t kNbControllersPerChannel = 130;
    static constexpr uint32_t kNbChannels = 16;
    static constexpr uint32_t kNbAssignableControllers = kNbControllersPerChannel * kNbChannels;

    static bool IsValidKey(int32_t controller, int32_t channel) noexcept
    {
        return controller >= 0 && controller < static_cast<int32_t>(kNbControllersPerChannel) &&
               channel >= 0 && channel < static_cast<int32_t>(kNbChannels);
    }
    static uint32_t Key(int32_t controller, int32_t channel) noexcept
    {
        return static_cast<uint32_t>(controller) + kNbControllersPerChannel * static_cast<uint32_t>(channel);
    }
};

// One named MIDI configuration: its assignment tables. A parameter holds at
// most one assignment (CC, RPN or NRPN); a key taken for a parameter is not
// freed from the parameter that held it, callers unassign that one first.
struct MidiConfigData
{
    static constexpr uint32_t kRpnNumbers = 16384;
    static constexpr std::size_t kMaxNameLength = 127;

    // The parameter takes the controller on the channel, absolute over the
    // full range; whatever it held before (another controller, an RPN or an
    // NRPN) is freed first. An entry that stays keeps its takeover mode. A
    // pair outside the table changes nothing.
    void AssignCC(int32_t controller, int32_t channel, int32_t paramId);
    // The range of an assigned controller, kept in MIDI steps (0..127,
    // rounded half away from zero); nothing for an unassigned one.
    void SetCCRange(int32_t controller, int32_t channel, float minimum, float maximum);
    // The controller loses its assignment, range, relative flag and mode.
    void UnassignCC(int32_t controller, int32_t channel);
    // The RPN (or NRPN) number on the channel loses its assignment.
    void UnassignRPN(uint32_t number, int32_t channel, bool nrpn);
    // Frees whatever the parameter holds, in any of the tables.
    void UnassignParam(int32_t paramId);
    // A 0..1 range value as the MIDI step it is kept as, read back.
    static float RangeStep(float value) noexcept;

    std::string mName;
    // The plug-in's takeover setting, kept on the working copy (for the
    // audio side's one read) and carried over when another one is chosen.
    int32_t mGlobalTakeoverMode = 0;
    bool mModified = false;
    std::vector<CCAssignment> mCCAssignments =
        std::vector<CCAssignment>(MidiAssignmentConfig::kNbAssignableControllers);
    // Keyed by channel x 16384 + number.
    std::map<uint32_t, RPNAssignment> mRPNAssignments;
    std::map<uint32_t, RPNAssignment> mNRPNAssignments;
};

} // namespace Velkaro::JuceVelkaroLib
