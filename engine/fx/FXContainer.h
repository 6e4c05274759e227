#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/fx/FXVariant.h"

#include <array>
#include <cstdint>

namespace Velkaro::engine
{

// The engine's global effect chain: the zones' sum through the three slots
// "FX1", "FX2" and "FX3", one after the other (serial) or side by side with
// their outputs averaged (parallel), or untouched while "FX_Enable" is off.
//
// Inputs (8): 0 and 1 the zones' sum; 2, 3, 4 the first modulation signal
// of FX1, FX2, FX3; 5, 6, 7 their second signal. Outputs: the engine's left
// and right. Flat indices: FX1 0..223, FX2 224..447, FX3 448..671,
// "FX_Routing" 672 (0 serial, 1 parallel), "FX_Enable" 673. The name is
// empty, so the slots' names ("FX1_...") pass through unprefixed.
//
// Audio thread only. The scratch pairs are sized in SetSampleRateImpl; the
// block path allocates and locks nothing.
class FXContainer : public dsp::ModuleContainer<FXVariant, FXVariant, FXVariant>
{
public:
    enum Own : uint32_t
    {
        kRouting = 0,
        kEnable,
        kOwnCount,
    };
    enum Routing : int32_t
    {
        kSerial = 0,
        kParallel = 1,
    };
    static constexpr uint32_t kNumSlots = 3;
    static constexpr uint32_t kParameterCount = kMemberParameterCount + kOwnCount;
    static constexpr uint32_t kNumInputs = 8;
    static constexpr uint32_t kNumOutputs = 2;
    static constexpr uint32_t kFirstSignalInput = 2;
    static constexpr uint32_t kSecondSignalInput = 5;
    static constexpr float kParallelGain = 0.33333334f;
    static_assert(kParameterCount == 674, "the global chain's index space");

    static constexpr uint32_t OwnIndex(Own own) noexcept { return kMemberParameterCount + own; }
    // Flat index of local `local` of slot k (0..2).
    static constexpr uint32_t SlotIndex(uint32_t slot, uint32_t local) noexcept
    {
        return kMemberOffsets[slot < kNumSlots ? slot : 0] + local;
    }

    FXContainer();
    ~FXContainer() override;

    FXContainer(const FXContainer&) = delete;
    FXContainer& operator=(const FXContainer&) = delete;

    FXVariant& GetSlot(uint32_t slot) noexcept;
    // The plain value of a slot's or the chain's own parameter, from its
    // record; an index without one leaves out as it is.
    void GetPlainValueByIndex(uint32_t index, float& out) noexcept;
    // The routing the next block uses (refreshed before each block).
    int32_t GetRouting() const noexcept { return mRouting; }
    uint32_t GetBlockLength() const noexcept { return mBlockLength; }
    // True when the last block ran an effect type in any slot; false when
    // every slot rested or stayed bypassed, or the chain was off.
    bool RanAnEffectLastBlock() const noexcept { return mRanEffect; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool) noexcept override {}
    bool Prepare(dsp::ProcessBlock& block) noexcept override;
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override;

private:
    using SlotInputs = std::array<float*, FXVariant::kNumInputs>;

    bool RunSlot(uint32_t slot, const dsp::ProcessBlock& block, float* left, float* right,
                 float** outputs) noexcept;
    void NoteEffectsRun() noexcept;
    float* Scratch(uint32_t buffer) noexcept
    {
        return mScratch.data() + static_cast<std::size_t>(buffer) * mBlockLength;
    }

    // Eight buffers of one engine block; pairs (0, 1), (2, 3), (4, 5) hold
    // the slots' outputs, 16-byte aligned because B is a multiple of 4.
    simd::AlignedFloatVector mScratch;
    uint32_t mBlockLength = 0;
    int32_t mRouting = kSerial;
    bool mRanEffect = true;
    std::array<SlotInputs, kNumSlots> mSlotInputs{};
};

} // namespace Velkaro::engine
