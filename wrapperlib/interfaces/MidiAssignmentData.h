#pragma once

#include <cstddef>
#include <cstdint>

namespace Velkaro::WrapperLib
{

// The data value of "ParamIdMidiAssignmentChanged": one published change of
// a MIDI controller assignment. A removal carries controller and channel -1
// and the full range.
struct MidiAssignmentData
{
    std::int32_t mParamId{-1};
    std::int32_t mController{-1};
    std::int32_t mChannel{-1};
    float mMinimum{0.0f};
    float mMaximum{1.0f};
    std::uint8_t mRelative{0};
    std::uint8_t mControllerConfiguration{0};
    std::uint8_t mReserved[2]{0, 0};
};
static_assert(sizeof(MidiAssignmentData) == 24);
static_assert(offsetof(MidiAssignmentData, mMinimum) == 12);
static_assert(offsetof(MidiAssignmentData, mRelative) == 20);
static_assert(offsetof(MidiAssignmentData, mControllerConfiguration) == 21);

} // namespace Velkaro::WrapperLib
