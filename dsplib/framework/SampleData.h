#pragma once

#include "basictools/AlignedAllocator.h"

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// The sample file's instrument record as the sample loaders fill it
// (272 bytes, the sample-file library's instrument layout). Carried opaquely
// here: copied unchanged, never interpreted.
struct SampleDescription
{
    alignas(4) std::array<uint8_t, 272> mBytes{};
};

static_assert(sizeof(SampleDescription) == 272);

// One loaded sample: channels, rate, frames and per-channel float data with
// 16-byte aligned storage. Built by a loader, then only read (the players
// read it from the audio thread; it is never changed once handed over).
struct SampleData
{
    int32_t mNumChannels = 0; // 0 (empty), 1 or 2
    float mSampleRate = 44100.0f;
    uint64_t mNumFrames = 0;
    std::array<simd::AlignedFloatVector, 2> mChannels; // channel 1 empty for mono
    SampleDescription mInstrument;

    SampleData() = default;
    // Mono: takes the data over.
    SampleData(simd::AlignedFloatVector data, const SampleDescription& description, float sampleRate);
    // Stereo: takes both channels over; the frame count is the left one's.
    SampleData(simd::AlignedFloatVector left, simd::AlignedFloatVector right,
               const SampleDescription& description, float sampleRate);
    virtual ~SampleData();

    SampleData(const SampleData&) = default;
    SampleData& operator=(const SampleData&) = default;
    SampleData(SampleData&&) noexcept = default;
    SampleData& operator=(SampleData&&) noexcept = default;

    // Channel 0 when there is any channel, channel 1 of a stereo record;
    // null otherwise.
    const float* GetChannelData(uint32_t index) const noexcept;
};

} // namespace Velkaro::dsp
