// Slot 0's MIDI CC helper parameters and their unassigned marks.
#include "wrapperlib/src/vst3/collaborators/MidiCCHelpers.h"

#include "wrapperlib/src/params/ParameterIds.h"

namespace Velkaro::WrapperLib
{

void MidiCCHelpers::Reset(std::uint32_t first)
{
    mFirst = first;
    mUnassigned.assign(first == kNoHelpers ? 0 : ParameterIds::kMidiCCHelperCount, false);
}

std::int64_t MidiCCHelpers::GetMidiCCHelperId(std::int32_t controller, std::int32_t channel) const
{
    if (controller < 0 || controller >= static_cast<std::int32_t>(ParameterIds::kMidiControllersPerChannel) ||
        channel < 0 || channel >= static_cast<std::int32_t>(ParameterIds::kMidiChannelCount) ||
        mFirst == kNoHelpers)
        return -1;
    return static_cast<std::int64_t>(mFirst) + channel * ParameterIds::kMidiControllersPerChannel +
           controller;
}

bool MidiCCHelpers::IsHelper(std::uint32_t id) const
{
    const std::int64_t first = GetMidiCCHelperId(0, 0);
    return first >= 0 && id >= first && id < first + ParameterIds::kMidiCCHelperCount;
}

bool MidiCCHelpers::IsMidiCCHelperUnassigned(std::uint32_t helperId) const
{
    return IsHelper(helperId) && mUnassigned[helperId - mFirst];
}

void MidiCCHelpers::SetUnassigned(std::uint32_t helperId, bool unassigned)
{
    if (IsHelper(helperId))
        mUnassigned[helperId - mFirst] = unassigned;
}

} // namespace Velkaro::WrapperLib
