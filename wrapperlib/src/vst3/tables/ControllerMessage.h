#pragma once

#include "wrapperlib/interfaces/ParamValue.h"

#include <juce_events/juce_events.h>

#include <cstdint>

namespace Velkaro::WrapperLib
{

// What a message asks the plug-in object to do on the message thread.
enum ControllerMessageType : std::int32_t
{
    eSetParamValue = 0,
    eStateLoaded = 1,
    eSlotChanged = 2,
    // The float value picks the pack of the default preset put into slot 0:
    // above 0.5 "Stereo", else "Mono".
    eLoadMonoStereoDefaultPreset = 3,
};

// One piece of work carried to the message thread. The message owns its
// value (bytes included), so nothing it refers to can be gone by the time
// it is handled.
class PostMessageToMessageQueue final : public juce::Message
{
public:
    PostMessageToMessageQueue(std::int32_t kind, std::int32_t value, std::int32_t slot, ParamValue paramValue,
                              bool posted = false)
        : mKind(kind), mValue(value), mSlot(slot), mParamValue(std::move(paramValue)), mPosted(posted)
    {
    }

    // The controller id of a parameter change, or the reason of a slot event.
    std::int32_t mKind;
    std::int32_t mValue;
    // The parameter id of a change, the processor slot of a slot event, else -1.
    std::int32_t mSlot;
    ParamValue mParamValue;
    // Posted to the message queue (counted until handled), not handed over
    // at once on the message thread.
    bool mPosted;
};

} // namespace Velkaro::WrapperLib
