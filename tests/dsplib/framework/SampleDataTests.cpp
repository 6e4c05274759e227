/*
 * Checks what a sample record holds after each way of building it: empty, from one channel, or
 * from two. The channel vectors are moved in and the description is copied, and the frame count
 * comes from the vectors' lengths. Asking for a channel the record lacks gives a null pointer,
 * which is how callers can tell mono from stereo.
 */
#include "dsplib/framework/SampleData.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Velkaro::dsp
{
namespace
{

SampleDescription Description()
{
    SampleDescription description;
    // Gives neighbouring bytes different values (1, 8, 15, ...), so a shifted or partial copy
    // would show.
    for (std::size_t i = 0; i < description.mBytes.size(); ++i)
        description.mBytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return description;
}

TEST(SampleData, EmptyRecordHasNoChannels)
{
    const SampleData empty;
    EXPECT_EQ(empty.mNumChannels, 0);
    EXPECT_EQ(empty.mSampleRate, 44100.0f);
    EXPECT_EQ(empty.mNumFrames, 0u);
    EXPECT_EQ(empty.GetChannelData(0), nullptr);
    EXPECT_EQ(empty.GetChannelData(1), nullptr);
    for (uint8_t byte : empty.mInstrument.mBytes)
        ASSERT_EQ(byte, 0);
}

TEST(SampleData, MonoRecordTakesTheDataOverAndCopiesTheDescription)
{
    simd::AlignedFloatVector samples(37, 0.5f);
    // Taken before the move: finding the same address afterwards proves that the floats were not
    // copied.
    const float* original = samples.data();
    const SampleData mono(std::move(samples), Description(), 48000.0f);
    EXPECT_EQ(mono.mNumChannels, 1);
    EXPECT_EQ(mono.mNumFrames, 37u);
    EXPECT_EQ(mono.mSampleRate, 48000.0f);
    EXPECT_EQ(mono.GetChannelData(0), original);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mono.GetChannelData(0)) % 16, 0u);
    EXPECT_EQ(mono.GetChannelData(1), nullptr);
    EXPECT_EQ(mono.GetChannelData(2), nullptr);
    EXPECT_EQ(mono.mInstrument.mBytes, Description().mBytes);
}

TEST(SampleData, StereoRecordClaimsOnlyTheFramesBothChannelsHold)
{
    const SampleData stereo(simd::AlignedFloatVector(100, 1.0f), simd::AlignedFloatVector(100, -1.0f),
                            Description(), 22050.0f);
    EXPECT_EQ(stereo.mNumChannels, 2);
    EXPECT_EQ(stereo.mNumFrames, 100u);
    EXPECT_EQ(stereo.GetChannelData(1)[99], -1.0f);
    EXPECT_EQ(stereo.GetChannelData(2), nullptr);

    // With 100 and 60 frames the count is 60, so a loop over mNumFrames stays inside both
    // channels.
    const SampleData uneven(simd::AlignedFloatVector(100, 1.0f), simd::AlignedFloatVector(60, 1.0f),
                            Description(), 22050.0f);
    EXPECT_EQ(uneven.mNumFrames, 60u);
}

} // namespace
} // namespace Velkaro::dsp
