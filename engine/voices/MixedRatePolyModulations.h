#pragma once

#include "engine/voices/PolyModulations.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// The per-voice matrix with two rates: the first NA sources and the first ND
// destinations are audio-rate (a value per sample), the others control-rate
// (one value per block, held in the row's first float: their voice rows hold
// that one value alone).
//
// An audio destination holds, across the whole block, the sum of its
// control-rate entries taken at the block start, plus its audio-rate entries
// sample by sample. A control destination gets only its first float: the sum
// over every source of that source's first value (an audio source counts with
// its first sample). Side-chain factors are taken once per block, from the
// side-chain source's first float.
//
// A change of block size keeps every control source's value and clears the
// audio sources and all destination rows; the base then re-marks and
// recomputes every active voice.
template <uint32_t S, uint32_t D, uint32_t V, uint32_t NA, uint32_t ND>
class MixedRatePolyModulations : public PolyModulations<S, D, V, true>
{
    static_assert(NA <= S && ND <= D, "audio-rate sources and destinations come first");
    using Poly = PolyModulations<S, D, V, true>;
    using Base = typename Poly::Base;

public:
    static constexpr uint32_t kNumAudioSources = NA;
    static constexpr uint32_t kNumAudioDestinations = ND;
    static constexpr uint64_t kAudioDestinations = (uint64_t{1} << ND) - 1;

    MixedRatePolyModulations(std::string name, uint64_t changedSources, uint64_t alwaysChangingSources,
                             uint64_t globalSources, uint64_t globalDestinations)
        : Poly(std::move(name), changedSources, alwaysChangingSources, globalSources, globalDestinations,
               Base::kAllSources & ~((uint64_t{1} << NA) - 1), Base::kAllDestinations & ~kAudioDestinations)
    {
    }
    ~MixedRatePolyModulations() override = default;

    // "AudioSrc1".. for the audio sources, then "ControlSrc1"..
    std::string GetSourceName(uint32_t source) const override
    {
        return source < NA ? "AudioSrc" + std::to_string(source + 1)
                           : "ControlSrc" + std::to_string(source + 1 - NA);
    }
    // "AudioDst1".. for the audio destinations, then "ControlDst1"..
    std::string GetDestinationName(uint32_t destination) const override
    {
        return destination < ND ? "AudioDst" + std::to_string(destination + 1)
                                : "ControlDst" + std::to_string(destination + 1 - ND);
    }

protected:
    void Allocate(uint32_t oldBlockSize, uint32_t newBlockSize) override
    {
        Relayout(oldBlockSize, newBlockSize);
    }

    // New rows for the new block size; each control source's value moves to
    // the start of its new row. All new buffers are built before any old one
    // is released, so a failed allocation leaves the matrix as it was.
    void Relayout(uint32_t oldBlockSize, uint32_t newBlockSize);

    void ComputeVoice(const float* const* sourceRows, float* const* destinationRows, uint64_t destinations,
                      uint32_t frames) noexcept override;
};

template <uint32_t S, uint32_t D, uint32_t V, uint32_t NA, uint32_t ND>
void MixedRatePolyModulations<S, D, V, NA, ND>::Relayout(uint32_t oldBlockSize, uint32_t newBlockSize)
{
    simd::AlignedFloatVector voiceSources(this->VoiceSourceOffset(V, 0, newBlockSize), 0.0f);
    simd::AlignedFloatVector globalSources(static_cast<std::size_t>(S) * newBlockSize, 0.0f);
    const bool keep = oldBlockSize != 0 && newBlockSize != 0 &&
                      this->mVoiceSourceBuffer.size() >= this->VoiceSourceOffset(V, 0, oldBlockSize) &&
                      this->mGlobalSourceBuffer.size() >= static_cast<std::size_t>(S) * oldBlockSize;
    if (keep)
        for (uint32_t s = NA; s < S; ++s)
        {
            for (uint32_t v = 0; v < V; ++v)
                voiceSources[this->VoiceSourceOffset(v, s, newBlockSize)] =
                    this->mVoiceSourceBuffer[this->VoiceSourceOffset(v, s, oldBlockSize)];
            globalSources[static_cast<std::size_t>(s) * newBlockSize] =
                this->mGlobalSourceBuffer[static_cast<std::size_t>(s) * oldBlockSize];
        }
    AudioBuffer globalDestinations(D + 1, newBlockSize);
    AudioBuffer voiceDestinations = this->MakeVoiceDestinations(newBlockSize);
    AudioBuffer voiceValueDestinations = this->MakeVoiceValueDestinations();

    this->mVoiceSourceBuffer.swap(voiceSources);
    this->mGlobalSourceBuffer.swap(globalSources);
    this->mGlobalDestinationBuffer = std::move(globalDestinations);
    this->mVoiceDestinationBuffer = std::move(voiceDestinations);
    this->mVoiceValueDestinationBuffer = std::move(voiceValueDestinations);
}

template <uint32_t S, uint32_t D, uint32_t V, uint32_t NA, uint32_t ND>
void MixedRatePolyModulations<S, D, V, NA, ND>::ComputeVoice(const float* const* sourceRows,
                                                             float* const* destinationRows,
                                                             uint64_t destinations, uint32_t frames) noexcept
{
    destinations &= Base::kAllDestinations;
    if (destinations == 0)
        return;
    // Whole groups of four samples; a block shorter than four leaves the
    // audio destinations unwritten.
    const uint32_t count = frames & ~3u;
    if (count != 0)
        ForEachBit(destinations & kAudioDestinations,
                   [&](uint32_t d)
                   {
                       float* row = destinationRows[d];
                       // Control-rate sources are held at their block value.
                       std::fill_n(row, count, this->SumFirstValues(d, sourceRows, NA, S));
                       this->AccumulateSources(row, d, sourceRows, 0, NA, count);
                       ZeroNonFinite(row, count);
                   });
    ForEachBit(destinations & ~kAudioDestinations, [&](uint32_t d)
               { destinationRows[d][0] = FiniteOrZero(this->SumFirstValues(d, sourceRows, 0, S)); });
}

extern template class MixedRatePolyModulations<14, 20, 32, 3, 4>;

} // namespace Velkaro::dsp
