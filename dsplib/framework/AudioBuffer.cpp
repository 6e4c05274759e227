/*
 * Lays out the channels in one aligned float block and keeps a table of pointers to each channel's
 * first sample. Resize builds the block and the table together, and the accessors then index that
 * table after checking the channel against mNumChannels.
 */
#include "dsplib/framework/AudioBuffer.h"

#include <algorithm>

namespace Velkaro::dsp
{

AudioBuffer::AudioBuffer(uint32_t numChannels, uint32_t numFrames)
{
    Resize(numChannels, numFrames);
}

void AudioBuffer::Resize(uint32_t numChannels, uint32_t numFrames)
{
    // Rounding up to a multiple of 4 keeps the stride a multiple of 4 floats. Two channels of 5
    // frames give 8 padded frames and a stride of 12: data starts at floats 4 and 16, markers sit
    // at 3 and 15.
    const uint32_t paddedFrames = (numFrames + 3u) & ~3u;
    const uint32_t stride = kHeaderFloats + paddedFrames;
    simd::AlignedFloatVector storage(static_cast<std::size_t>(stride) * numChannels, 0.0f);
    std::vector<float*> channels(numChannels, nullptr);
    for (uint32_t channel = 0; channel < numChannels; ++channel)
        channels[channel] = storage.data() + static_cast<std::size_t>(channel) * stride + kHeaderFloats;

    // Nothing changes until both allocations have succeeded.
    mStorage.swap(storage);
    mChannels.swap(channels);
    mNumChannels = numChannels;
    mNumFrames = numFrames;
    mStride = stride;
}

float* AudioBuffer::GetChannel(uint32_t channel) noexcept
{
    return channel < mNumChannels ? mChannels[channel] : nullptr;
}

const float* AudioBuffer::GetChannel(uint32_t channel) const noexcept
{
    return channel < mNumChannels ? mChannels[channel] : nullptr;
}

void AudioBuffer::SetConnected(uint32_t channel, bool connected) noexcept
{
    if (channel < mNumChannels)
        MarkConnected(mChannels[channel], connected);
}

bool AudioBuffer::IsConnected(uint32_t channel) const noexcept
{
    return channel < mNumChannels && IsMarkedConnected(mChannels[channel]);
}

void AudioBuffer::Clear() noexcept
{
    for (uint32_t channel = 0; channel < mNumChannels; ++channel)
        ClearChannel(channel);
}

void AudioBuffer::ClearChannel(uint32_t channel) noexcept
{
    // The count covers the padding too, yet stops before the next channel's header, so its marker
    // survives.
    if (channel < mNumChannels)
        std::fill_n(mChannels[channel], mStride - kHeaderFloats, 0.0f);
}

} // namespace Velkaro::dsp
