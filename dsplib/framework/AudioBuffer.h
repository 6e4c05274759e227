#pragma once

#include "basictools/AlignedAllocator.h"

#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

// The one allocator of channel buffers on the audio path: modules, zones and
// the synth hold their work, output and modulation buffers in it.
//
// Layout per channel: a 16-byte header whose last float is the channel's
// connected marker, then the frames, padded to a multiple of 4. Every
// channel's first sample therefore sits on a 16-byte boundary with its marker
// at index -1, which is what IsInputConnected and the modulation reads of
// ModuleParameter look at: a non-zero marker means the channel carries a
// signal.
//
// Resize allocates and belongs in constructors or SetSampleRateImpl; every
// other operation is noexcept and allocation-free for the audio thread.
// Owned by value; not thread-safe.
class AudioBuffer
{
public:
    AudioBuffer() = default;
    AudioBuffer(uint32_t numChannels, uint32_t numFrames);

    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;
    AudioBuffer(AudioBuffer&&) noexcept = default;
    AudioBuffer& operator=(AudioBuffer&&) noexcept = default;

    // Reallocates for the given shape: all samples 0, all markers 0 (not
    // connected). Previous channel pointers become invalid.
    void Resize(uint32_t numChannels, uint32_t numFrames);

    uint32_t GetNumChannels() const noexcept { return mNumChannels; }
    uint32_t GetNumFrames() const noexcept { return mNumFrames; }

    // Channel data, 16-byte aligned; null for a channel beyond the count.
    float* GetChannel(uint32_t channel) noexcept;
    const float* GetChannel(uint32_t channel) const noexcept;

    // The table of all channel pointers, for ProcessBlock's buffer fields;
    // null when there are no channels.
    float** GetChannels() noexcept { return mChannels.empty() ? nullptr : mChannels.data(); }

    // Marker of one channel; channels beyond the count are ignored / read
    // as not connected.
    void SetConnected(uint32_t channel, bool connected) noexcept;
    bool IsConnected(uint32_t channel) const noexcept;

    // Zeroes the samples (markers unchanged).
    void Clear() noexcept;
    void ClearChannel(uint32_t channel) noexcept;

    // Marker access on any buffer laid out as above (one float before data).
    static bool IsMarkedConnected(const float* data) noexcept { return data != nullptr && data[-1] != 0.0f; }
    static void MarkConnected(float* data, bool connected) noexcept { data[-1] = connected ? 1.0f : 0.0f; }

    // Floats reserved in front of each channel's data: the header whose last
    // float is the marker.
    static constexpr uint32_t kHeaderFloats = 4;

private:
    simd::AlignedFloatVector mStorage;
    std::vector<float*> mChannels;
    uint32_t mNumChannels = 0;
    uint32_t mNumFrames = 0;
    uint32_t mStride = 0; // floats from one channel's data to the next
};

} // namespace Velkaro::dsp
