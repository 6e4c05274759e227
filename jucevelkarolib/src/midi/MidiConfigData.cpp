/*
 * Edits the assignment tables of one configuration in memory, without locking or telling anyone.
 * AssignCC first runs UnassignParam, which walks the controller table and both number maps and
 * hands the hits to UnassignCC or UnassignRPN, so a parameter ends up with one assignment. Range
 * values pass through RangeStep before they are stored.
 */
#include "jucevelkarolib/src/midi/MidiConfigData.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// What one MIDI step of a range reads back as; 127 steps read as 1.0.
constexpr float kRangeStepValue = 1.0f / 127.0f;

} // namespace

float MidiConfigData::RangeStep(float value) noexcept
{
    // NaN and infinities become 0, since the cast to long below has no defined result for them.
    if (!std::isfinite(value))
        value = 0.0f;
    const float steps = value * 127.0f;
    // The cast truncates, so the half is added first: 0.5 gives 63.5, then 64, and reads back as
    // 64/127, about 0.504.
    const auto step = static_cast<long>(steps < 0.0f ? steps - 0.5f : steps + 0.5f);
    return static_cast<float>(std::clamp(step, 0L, 127L)) * kRangeStepValue;
}

void MidiConfigData::UnassignParam(int32_t paramId)
{
    // Free entries hold -1, so a negative id would match them.
    if (paramId < 0)
        return;
    for (uint32_t key = 0; key < mCCAssignments.size(); ++key)
        if (mCCAssignments[key].mParamId == paramId)
            UnassignCC(static_cast<int32_t>(key % MidiAssignmentConfig::kNbControllersPerChannel),
                       static_cast<int32_t>(key / MidiAssignmentConfig::kNbControllersPerChannel));
    for (const bool nrpn : {false, true})
    {
        std::map<uint32_t, RPNAssignment>& table = nrpn ? mNRPNAssignments : mRPNAssignments;
        for (auto it = table.begin(); it != table.end();)
        {
            // Step on before the erase, which invalidates the iterator of the erased element.
            const auto held = it++;
            if (held->second.mParamId == paramId)
                UnassignRPN(held->first % kRpnNumbers, static_cast<int32_t>(held->first / kRpnNumbers), nrpn);
        }
    }
}

void MidiConfigData::AssignCC(int32_t controller, int32_t channel, int32_t paramId)
{
    if (!MidiAssignmentConfig::IsValidKey(controller, channel))
        return;
    // Must come before the entry is looked at: if the parameter already held this key, the entry
    // is free again and starts from defaults.
    UnassignParam(paramId);
    CCAssignment& entry = mCCAssignments[MidiAssignmentConfig::Key(controller, channel)];
    // A free entry is a new one, with a new one's mode.
    if (entry.mParamId < 0)
        entry = CCAssignment{};
    entry.mParamId = paramId;
    entry.mRelative = false;
    entry.mMinimum = 0.0f;
    entry.mMaximum = 1.0f;
}

void MidiConfigData::SetCCRange(int32_t controller, int32_t channel, float minimum, float maximum)
{
    if (!MidiAssignmentConfig::IsValidKey(controller, channel))
        return;
    CCAssignment& entry = mCCAssignments[MidiAssignmentConfig::Key(controller, channel)];
    if (entry.mParamId < 0)
        return;
    entry.mMinimum = RangeStep(minimum);
    entry.mMaximum = RangeStep(maximum);
}

void MidiConfigData::UnassignCC(int32_t controller, int32_t channel)
{
    if (MidiAssignmentConfig::IsValidKey(controller, channel))
        mCCAssignments[MidiAssignmentConfig::Key(controller, channel)] = CCAssignment{};
}

void MidiConfigData::UnassignRPN(uint32_t number, int32_t channel, bool nrpn)
{
    if (number >= kRpnNumbers || channel < 0 ||
        channel >= static_cast<int32_t>(MidiAssignmentConfig::kNbChannels))
        return;
    (nrpn ? mNRPNAssignments : mRPNAssignments).erase(static_cast<uint32_t>(channel) * kRpnNumbers + number);
}

} // namespace Velkaro::JuceVelkaroLib
