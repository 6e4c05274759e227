/*
 * Turns sample bytes or float frames into sample records whose channels are filled by the codec's
 * decoder. Raw bytes take one step, a decode to the output rate; user frames take two, an encode
 * to bytes at the machine rate and a decode of those bytes. The converting constructors first
 * delegate to one that sets up an empty record, then size their buffers, run the codec held in the
 * record and set the frame count last. An early return therefore leaves a record of 0 frames,
 * which is how a caller sees failure.
 */
#include "engine/voices/ZamSampleData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace Velkaro::engine
{
namespace
{

// Output frames for a source of count frames at rate, plus a margin of 8
// for the resampler's rounding: the capacity handed to the decoder.
std::int32_t FramesAt(float targetRate, float seconds)
{
    // For example, 0.5 s at 44100 Hz gives 22050 + 8 = 22058 frames.
    const float frames = std::ceil(targetRate * seconds) + 8.0f;
    // The negated test also catches NaN and infinity. The int32 maximum rounds up to 2^31 as a
    // float, so the strict comparison keeps the cast below defined; callers take -1 as a reason to
    // stop.
    if (!(frames < static_cast<float>(std::numeric_limits<std::int32_t>::max())))
        return -1;
    return static_cast<std::int32_t>(frames);
}

} // namespace

ZamRawSampleData::ZamRawSampleData(const dsp::SampleDescription& description, std::int32_t channels)
{
    mNumChannels = channels;
    mSampleRate = MachineSampleCodec::kOutputRate;
    mNumFrames = 0;
    mInstrument = description;
}

ZamRawSampleData::ZamRawSampleData(std::uint32_t count, const std::uint8_t* bytes,
                                   const dsp::SampleDescription& description, float rate)
    : ZamRawSampleData(description, 1)
{
    // Written as !(rate > 0) so that a NaN rate is refused too. The count limit keeps the cast to
    // int32 for the decoder from turning negative.
    if (count == 0 || bytes == nullptr || !(rate > 0.0f) ||
        count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return;
    const std::int32_t capacity = FramesAt(MachineSampleCodec::kOutputRate, static_cast<float>(count) / rate);
    if (capacity <= 0)
        return;
    // The buffer keeps its full capacity after decoding, so mNumFrames, not the vector's size,
    // tells how many frames are valid.
    mChannels[0].assign(static_cast<std::size_t>(capacity), 0.0f);
    const std::int32_t decoded =
        mCodec.Decode(bytes, static_cast<std::int32_t>(count), mChannels[0].data(), capacity);
    mNumFrames = decoded > 0 ? static_cast<std::uint64_t>(decoded) : 0;
}

ZamRawSampleData::ZamRawSampleData(simd::AlignedFloatVector data, const dsp::SampleDescription& description,
                                   float rate)
    : dsp::SampleData(std::move(data), description, rate)
{
}

ZamRawSampleData::ZamRawSampleData(simd::AlignedFloatVector left, simd::AlignedFloatVector right,
                                   const dsp::SampleDescription& description, float rate)
    : dsp::SampleData(std::move(left), std::move(right), description, rate)
{
}

ZamRawSampleData::~ZamRawSampleData() = default;

// Works on bit patterns, not values: 0.0 and -0.0 compare equal but give different seeds.
std::uint32_t ZamRawSampleData::ContentSeed(const float* frames, std::size_t count) noexcept
{
    // FNV-1a over the frames' bits.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, frames + i, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            // Shifting takes the low byte first whatever the machine's byte order: 1.0f, bits
            // 0x3F800000, feeds 00, 00, 80, 3F.
            hash ^= (bits >> (8 * b)) & 0xFFu;
            hash *= 16777619u;
        }
    }
    return hash ^ kBaseDitherSeed;
}

ZamSampleData::ZamSampleData(const simd::AlignedFloatVector& data, const dsp::SampleDescription& description,
                             float sourceRate)
    : ZamRawSampleData(description, 1)
{
    if (data.empty() || !(sourceRate > 0.0f) ||
        data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return;
    const float seconds = static_cast<float>(data.size()) / sourceRate;
    const std::int32_t capacity = FramesAt(MachineSampleCodec::kOutputRate, seconds);
    const std::int32_t machineFrames = FramesAt(MachineSampleCodec::kMachineRate, seconds);
    if (capacity <= 0 || machineFrames <= 0)
        return;
    mNumFramesAtMachineRate = static_cast<std::uint32_t>(machineFrames);
    // Must come before Encode, or the bytes would be dithered from the fixed base seed instead of
    // the content.
    mCodec.SeedDither(ContentSeed(data.data(), data.size()));

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(machineFrames), 0);
    const std::int32_t encoded = mCodec.Encode(data.data(), static_cast<std::int32_t>(data.size()),
                                               bytes.data(), machineFrames, sourceRate);
    // Only a negative count stops here; 0 encoded bytes go on to the decoder.
    if (encoded < 0)
        return;
    mChannels[0].assign(static_cast<std::size_t>(capacity), 0.0f);
    const std::int32_t decoded = mCodec.Decode(bytes.data(), encoded, mChannels[0].data(), capacity);
    mNumFrames = decoded > 0 ? static_cast<std::uint64_t>(decoded) : 0;
}

ZamSampleData::ZamSampleData(const simd::AlignedFloatVector& left, const simd::AlignedFloatVector& right,
                             const dsp::SampleDescription& description, float sourceRate)
    : ZamRawSampleData(description, 2)
{
    // Channels of unequal length are converted over the frames both hold,
    // so the two decoded channels line up.
    const std::size_t length = std::min(left.size(), right.size());
    if (length == 0 || !(sourceRate > 0.0f) ||
        length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return;
    const float seconds = static_cast<float>(length) / sourceRate;
    const std::int32_t capacity = FramesAt(MachineSampleCodec::kOutputRate, seconds);
    const std::int32_t machineFrames = FramesAt(MachineSampleCodec::kMachineRate, seconds);
    if (capacity <= 0 || machineFrames <= 0)
        return;
    mNumFramesAtMachineRate = static_cast<std::uint32_t>(machineFrames);

    const auto count = static_cast<std::int32_t>(length);
    // The factor 31 makes the channel order count and keeps equal channels from cancelling to 0.
    // Seeds 1 and 2 give 1 ^ 62 = 63, swapped 2 ^ 31 = 29.
    mCodec.SeedDither(ContentSeed(left.data(), length) ^ (ContentSeed(right.data(), length) * 31u));
    std::vector<std::uint8_t> leftBytes(static_cast<std::size_t>(machineFrames), 0);
    std::vector<std::uint8_t> rightBytes(static_cast<std::size_t>(machineFrames), 0);
    // The dither generator runs on from the left channel into the right.
    const std::int32_t leftEncoded =
        mCodec.Encode(left.data(), count, leftBytes.data(), machineFrames, sourceRate);
    if (leftEncoded < 0)
        return;
    const std::int32_t rightEncoded =
        mCodec.Encode(right.data(), count, rightBytes.data(), machineFrames, sourceRate);
    if (rightEncoded < 0)
        return;

    mChannels[0].assign(static_cast<std::size_t>(capacity), 0.0f);
    const std::int32_t leftDecoded =
        mCodec.Decode(leftBytes.data(), leftEncoded, mChannels[0].data(), capacity);
    if (leftDecoded <= 0)
        return;
    // Sized by the left channel's decoded count, which is also the right decoder's capacity, so
    // the right channel is not asked for more frames than the left holds.
    mChannels[1].assign(static_cast<std::size_t>(leftDecoded), 0.0f);
    const std::int32_t rightDecoded =
        mCodec.Decode(rightBytes.data(), rightEncoded, mChannels[1].data(), leftDecoded);
    // The right count stands for both channels; if the right decode fails, the record counts as
    // empty although the left was filled.
    mNumFrames = rightDecoded > 0 ? static_cast<std::uint64_t>(rightDecoded) : 0;
}

ZamSampleData::~ZamSampleData() = default;

} // namespace Velkaro::engine
