#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/AudioBuffer.h"
#include "engine/voices/ModulationsBase.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// The matrix kind with one value per source and per destination and block.
// The owner writes a source's value into GetSourceRow(s)[0] and marks it with
// MarkSourcesChanged; each processed block leaves destination d's value in
// GetDestination(d)[0], with the row's marker float (index -1) at
// kModulatedMarker while the destination is modulated and 0 otherwise, so the
// row can be handed to a module's modulation input as it is.
//
// AudioRate is false for this kind: its rows never carry a block of samples.
template <uint32_t S, uint32_t D, bool AudioRate> class MonoModulations : public ModulationsBase<S, D>
{
    static_assert(!AudioRate, "the mono kind holds one value per block");
    using Base = ModulationsBase<S, D>;

public:
    // Rows are sized by the first SetSampleRate, which the owner calls.
    MonoModulations(std::string name, uint64_t changedSources = 0, uint64_t alwaysChangingSources = 0)
        : Base(std::move(name), changedSources, alwaysChangingSources)
    {
    }
    ~MonoModulations() override = default;

    // Null before the first SetSampleRate and for an index out of range.
    float* GetSourceRow(uint32_t source) noexcept { return source < S ? mSourceRows[source] : nullptr; }
    const float* GetDestination(uint32_t destination) const noexcept
    {
        return destination < D ? mDestinationBuffer.GetChannel(destination) : nullptr;
    }
    float GetDestinationValue(uint32_t destination) const noexcept
    {
        const float* row = GetDestination(destination);
        return row != nullptr ? row[0] : 0.0f;
    }
    bool IsDestinationModulated(uint32_t destination) const noexcept override
    {
        const float* row = GetDestination(destination);
        return row != nullptr && row[-1] != 0.0f;
    }
    uint32_t GetBlockSize() const noexcept { return mBlockSize; }

protected:
    // One value per row whatever the rate. The rows are sized once; later
    // rate changes keep the source values the owner wrote (a controller that
    // does not move would otherwise read 0 until it does).
    void SetSampleRateImpl(float) override
    {
        if (mSourceBuffer.empty())
        {
            simd::AlignedFloatVector sources(S, 0.0f);
            AudioBuffer destinations(D + 1, mBlockSize);
            mSourceBuffer.swap(sources);
            mDestinationBuffer = std::move(destinations);
            for (uint32_t s = 0; s < S; ++s)
                mSourceRows[s] = mSourceBuffer.data() + s;
        }
        UpdateMarkers(Base::kAllDestinations);
        ComputeDestinations(Base::kAllDestinations, mBlockSize);
    }

    void ComputeDestinations(uint64_t destinations, uint32_t) noexcept override
    {
        if (mSourceBuffer.empty())
            return;
        ForEachBit(destinations & Base::kAllDestinations,
                   [&](uint32_t d) {
                       mDestinationBuffer.GetChannel(d)[0] =
                           FiniteOrZero(this->SumFirstValues(d, mSourceRows.data(), 0, S));
                   });
    }

    void UpdateMarkers(uint64_t destinations) noexcept override
    {
        if (mSourceBuffer.empty())
            return;
        ForEachBit(destinations & Base::kAllDestinations,
                   [&](uint32_t d) { mDestinationBuffer.GetChannel(d)[-1] = this->MarkerOf(d); });
    }

private:
    simd::AlignedFloatVector mSourceBuffer;
    AudioBuffer mDestinationBuffer; // D + 1 rows; the last one is never written
    std::array<float*, S> mSourceRows{};
    uint32_t mBlockSize = 1;
};

extern template class MonoModulations<5, 6, false>;

} // namespace Velkaro::dsp
