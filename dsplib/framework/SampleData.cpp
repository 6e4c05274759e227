#include "dsplib/framework/SampleData.h"

#include <algorithm>
#include <utility>

namespace Velkaro::dsp
{

SampleData::SampleData(simd::AlignedFloatVector data, const SampleDescription& description, float sampleRate)
    : mNumChannels(1), mSampleRate(sampleRate), mNumFrames(data.size()), mInstrument(description)
{
    mChannels[0] = std::move(data);
}

SampleData::SampleData(simd::AlignedFloatVector left, simd::AlignedFloatVector right,
                       const SampleDescription& description, float sampleRate)
    : mNumChannels(2), mSampleRate(sampleRate), mInstrument(description)
{
    // Channels of different lengths would let a player read past the shorter
    // one: the record claims only the frames both channels hold.
    mNumFrames = std::min(left.size(), right.size());
    mChannels[0] = std::move(left);
    mChannels[1] = std::move(right);
}

SampleData::~SampleData() = default;

const float* SampleData::GetChannelData(uint32_t index) const noexcept
{
    if (index == 0 && mNumChannels != 0)
        return mChannels[0].data();
    if (index == 1 && mNumChannels == 2)
        return mChannels[1].data();
    return nullptr;
}

} // namespace Velkaro::dsp
