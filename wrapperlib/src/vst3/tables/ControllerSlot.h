#pragma once

#include "wrapperlib/src/params/InternalParam.h"
#include "wrapperlib/src/params/VstParam.h"

#include "pluginterfaces/base/smartpointer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// The plug-in object's record of one processor slot: 0 the instrument, 1 and
// 2 the parts of a multi preset.
struct ControllerSlot
{
    std::int32_t mInstrumentId{0};
    std::string mInstrumentName;
    std::vector<std::unique_ptr<InternalParam>> mInternalParameters;
    // Host-visible objects of slots 1 and 2 (slot 0's live in the SDK
    // container, where the host sees them).
    std::vector<Steinberg::IPtr<VstParam>> mVstParameters;
    // Set by slot events from any thread, cleared by the refresh on the
    // message thread. A refresh for a preset load covers only what presets
    // carry, so an event for anything else stays pending beside it until a
    // refresh of its own: two events the message thread has not reached yet
    // share one flag, and the first refresh must not swallow the second's.
    std::atomic<bool> mStateChanged{false};
    std::atomic<bool> mStateChangedBeyondPresets{false};
    bool mBuildingGui{false};
    // The instrument whose GUI is built into the main GUI's slot view (part
    // slots only); empty when none is.
    std::string mGuiInstrumentName;
    // Settle counter of a slot load, counted in processed frames: 0 idle,
    // 1 counting, 2 elapsed. Written by the audio thread.
    std::atomic<std::int32_t> mSwitchWaitState{0};
    std::atomic<std::int32_t> mSwitchWaitSamples{0};
};

} // namespace Velkaro::WrapperLib
