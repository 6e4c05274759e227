#pragma once

// The handlers of the processor slots, as the per-block code of one slot
// needs them: its own handler comes with the slot it holds, and only the
// values it sends on to another slot's engine (links, reversed links, macro
// targets) are made with that slot's handler, found here.

#include <cstdint>

namespace Velkaro::WrapperLib
{

class PlugInHandler;

class SlotHandlerLookup
{
public:
    // Null for a slot without a handler.
    virtual PlugInHandler* GetHandler(uint32_t slot) const noexcept = 0;

protected:
    ~SlotHandlerLookup() = default;
};

// What a held slot's block set-up and tear-down take of the slots.
struct HeldSlot
{
    uint32_t mSlot = 0;
    PlugInHandler* mHandler = nullptr;
    // The processor the slot runs; -1 for none.
    int32_t mProcessorId = -1;
    // The other slots' handlers; none when null.
    const SlotHandlerLookup* mOthers = nullptr;

    PlugInHandler* HandlerOf(uint32_t slot) const noexcept
    {
        if (slot == mSlot)
            return mHandler;
        return mOthers != nullptr ? mOthers->GetHandler(slot) : nullptr;
    }
};

} // namespace Velkaro::WrapperLib
