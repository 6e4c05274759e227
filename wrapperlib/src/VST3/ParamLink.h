#pragma once

#include <cstdint>

namespace Velkaro::WrapperLib
{

// A link from a parameter of slot 0 (a host MIDI controller parameter, or
// the panic control) to the parameter of a part slot that receives the same
// value. The plug-in object keeps them in a multimap keyed by mSourceId and
// follows the enabled ones whenever the source changes.
struct ParamLink
{
    std::uint32_t mSourceId{0};
    // The part slot the link leads to (1 or 2).
    std::int32_t mSlot{0};
    // Position in the list of host controller names (0 for panic links).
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
