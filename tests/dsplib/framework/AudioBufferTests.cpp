/*
 * Checks the memory layout that lets a connection flag travel with a bare sample pointer: the
 * float just before a channel's first sample is its marker, zero while unconnected and non-zero
 * once connected. The first two tests pin alignment, spacing and padding, since a misplaced
 * channel would let sample writes change a marker. The others read flags through a ProcessBlock,
 * then cover indices past the channel count and the state after a resize.
 */
#include "dsplib/framework/AudioBuffer.h"

#include "dsplib/framework/ProcessBlock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Velkaro::dsp
{
namespace
{

TEST(AudioBuffer, EveryChannelStartsOn16BytesWithItsMarkerJustBefore)
{
    // Counts that are not multiples of four would misalign the next channel if channels were
    // packed tightly: 5 frames take 20 bytes.
    const uint32_t frameCounts[] = {1, 3, 4, 5, 44, 45, 192};
    for (uint32_t frames : frameCounts)
    {
        AudioBuffer buffer(5, frames);
        ASSERT_EQ(buffer.GetNumChannels(), 5u);
        ASSERT_EQ(buffer.GetNumFrames(), frames);
        for (uint32_t c = 0; c < 5; ++c)
        {
            float* data = buffer.GetChannel(c);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u) << frames << " " << c;
            EXPECT_EQ(buffer.GetChannels()[c], data);
            EXPECT_EQ(data[-1], 0.0f);
            EXPECT_FALSE(buffer.IsConnected(c));
            // Marked only after the zero check above, so a marker spilling over from channel c - 1
            // would show up there.
            buffer.SetConnected(c, true);
            EXPECT_NE(data[-1], 0.0f);
            EXPECT_TRUE(AudioBuffer::IsMarkedConnected(data));
            if (c > 0)
            {
                // Channels do not overlap: the previous one ends before this marker.
                EXPECT_GE(data - 1, buffer.GetChannel(c - 1) + frames);
            }
        }
    }
}

TEST(AudioBuffer, WritingAWholeChannelLeavesTheNextMarkerAlone)
{
    // Six frames pad to eight, so writes reach first[7]; the next 16-byte start whose marker lies
    // beyond that is first + 12.
    AudioBuffer buffer(2, 6);
    float* first = buffer.GetChannel(0);
    for (uint32_t i = 0; i < 8; ++i) // the padded length, as four-wide code writes it
        first[i] = 1.0f;
    EXPECT_FALSE(buffer.IsConnected(1));
    buffer.Clear();
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(first[i], 0.0f);
}

TEST(AudioBuffer, ConnectedChannelsAreSeenThroughTheBlock)
{
    AudioBuffer buffer(3, 8);
    buffer.SetConnected(1, true);
    ProcessBlock block;
    block.mInputs = buffer.GetChannels();
    block.mNumInputs = 3;
    EXPECT_FALSE(IsInputConnected(block, 0));
    EXPECT_TRUE(IsInputConnected(block, 1));
    EXPECT_FALSE(IsInputConnected(block, 2));
    EXPECT_FALSE(IsInputConnected(block, 3));
    // Channel 1 is still marked here, so only the input count can make the answer false.
    block.mNumInputs = 1;
    EXPECT_FALSE(IsInputConnected(block, 1));
    buffer.SetConnected(1, false);
    block.mNumInputs = 3;
    EXPECT_FALSE(IsInputConnected(block, 1));
    block.mInputs = nullptr;
    EXPECT_FALSE(IsInputConnected(block, 1));
}

TEST(AudioBuffer, ChannelsBeyondTheCountAreNull)
{
    AudioBuffer buffer(2, 4);
    EXPECT_EQ(buffer.GetChannel(2), nullptr);
    EXPECT_FALSE(buffer.IsConnected(2));
    buffer.SetConnected(7, true); // ignored
    buffer.ClearChannel(7);
    AudioBuffer empty;
    EXPECT_EQ(empty.GetChannels(), nullptr);
    EXPECT_EQ(empty.GetChannel(0), nullptr);
}

TEST(AudioBuffer, ResizeStartsOverSilentAndUnconnected)
{
    AudioBuffer buffer(1, 4);
    // Dirties both a sample and the marker, so anything carried through the resize is caught.
    buffer.GetChannel(0)[2] = 3.0f;
    buffer.SetConnected(0, true);
    buffer.Resize(2, 48);
    EXPECT_EQ(buffer.GetNumFrames(), 48u);
    EXPECT_EQ(buffer.GetChannel(0)[2], 0.0f);
    EXPECT_FALSE(buffer.IsConnected(0));
}

} // namespace
} // namespace Velkaro::dsp
