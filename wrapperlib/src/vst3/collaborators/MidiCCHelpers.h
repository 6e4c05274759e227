#pragma once

#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

// Slot 0's MIDI CC helpers: the host parameters, one a controller and
// channel, through which a host hands the instrument its MIDI controllers,
// and for each the mark that its controller is assigned elsewhere. The host
// never sees the mark as a value. Message thread.
class MidiCCHelpers
{
public:
    // The first helper's id when the slot has none.
    static constexpr std::uint32_t kNoHelpers = 0xFFFFFFFFu;

    // The helpers start at first (kNoHelpers: none), every mark cleared.
    void Reset(std::uint32_t first);
    std::uint32_t GetFirst() const { return mFirst; }
    // The helper of a MIDI controller, or -1 without helpers or for numbers
    // out of range.
    std::int64_t GetMidiCCHelperId(std::int32_t controller, std::int32_t channel) const;
    bool IsHelper(std::uint32_t id) const;
    // A helper whose controller was taken over by an assigned parameter
    // reads as unassigned; false for an id that is not a helper.
    bool IsMidiCCHelperUnassigned(std::uint32_t helperId) const;
    // Nothing for an id that is not a helper.
    void SetUnassigned(std::uint32_t helperId, bool unassigned);

private:
    std::uint32_t mFirst{kNoHelpers};
    // Index = helper id - first helper.
    std::vector<bool> mUnassigned;
};

} // namespace Velkaro::WrapperLib
