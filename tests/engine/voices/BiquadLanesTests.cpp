/*
 * Checks that the vectorised biquad pass gives the same bits as the scalar one. A BiquadChannels
 * object builds input signals, filter memories and jobs from a fixed noise seed, so two objects
 * made with equal arguments start out identical. The test runs one through FilterWide and its twin
 * through FilterScalar for two blocks, then compares the output samples and both filter memories.
 * The jobs hold raw pointers into the channels, which ties them to the object that built them.
 */
#include "engine/voices/BiquadLanes.h"

#include "engine/voices/ZamDACEQ.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// Channels of several voices through the DAC stage's shelf, each with its
// own memory and signal, in place or into a separate buffer.
struct BiquadChannels
{
    struct Channel
    {
        std::vector<float> in;
        std::vector<float> out;
        float z1 = 0.0f;
        float z2 = 0.0f;
    };
    std::vector<Channel> channels;
    // Points into channels and their sample buffers, so neither may be resized once the jobs
    // exist, and a copy of the object would still filter the original's data.
    std::vector<BiquadLanes::Job> jobs;

    BiquadChannels(uint32_t count, uint32_t frames, bool inPlace, float rate)
    {
        const ZamDACEQ::Coefficients k = ZamDACEQ::ComputeCoefficients(rate);
        channels.resize(count);
        uint32_t noise = 777;
        for (uint32_t c = 0; c < count; ++c)
        {
            Channel& ch = channels[c];
            for (uint32_t i = 0; i < frames; ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                // With the low 8 bits shifted out, a float holds the noise exactly; divided by
                // 2^24 and centred it lies between -0.5 and 0.5, so it adds at most about 0.1 to
                // the sine.
                ch.in.push_back(0.5f * std::sin(0.003f * static_cast<float>((c + 2) * i)) +
                                0.2f * (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f));
            }
            ch.out.assign(frames, 0.0f);
            ch.z1 = 0.001f * static_cast<float>(c);
            ch.z2 = -0.002f * static_cast<float>(c);
        }
        // A second loop, after the sample buffers are filled, because push_back may move a buffer
        // and leave an earlier pointer dangling.
        for (Channel& ch : channels)
            jobs.push_back({k.b0, k.b1, k.b2, k.a1, k.a2, &ch.z1, &ch.z2, ch.in.data(),
                            inPlace ? ch.in.data() : ch.out.data()});
    }
};

// Every lane of the wide pass equals the scalar pass bit for bit, over
// partial and several vectors of channels, in place and not, at two rates,
// across two blocks (the second starts from the memory the first left).
TEST(BiquadLanes, WidePassEqualsTheScalarTwinBitForBit)
{
    struct Case
    {
        uint32_t channels;
        uint32_t frames;
        bool inPlace;
        float rate;
    };
    // Eight floats fill a 256-bit vector and sixteen a 512-bit one: 5 channels leave a single
    // vector partly empty, 33 make four 8-lane vectors with one channel over, and 64 fill whole
    // vectors at both widths.
    const Case cases[] = {{1, 64, false, 48000.0f}, {5, 60, true, 44100.0f},   {8, 128, false, 96000.0f},
                          {16, 64, true, 48000.0f}, {33, 32, false, 48000.0f}, {64, 512, true, 44100.0f},
                          {20, 44, true, 44100.0f}};
    if (!lanes::HasWideVectors(lanes::WideVectors::k256))
        GTEST_SKIP() << "this processor has no AVX2";
    // Each width the processor has.
    for (const lanes::WideVectors width : {lanes::WideVectors::k256, lanes::WideVectors::k512})
        for (const Case& c : cases)
        {
            if (!lanes::HasWideVectors(width))
                continue;
            SCOPED_TRACE(::testing::Message()
                         << (width == lanes::WideVectors::k512 ? "512" : "256") << "-bit pass, " << c.channels
                         << " channels, " << c.frames << " frames, in place " << c.inPlace);
            BiquadChannels wide(c.channels, c.frames, c.inPlace, c.rate);
            BiquadChannels scalar(c.channels, c.frames, c.inPlace, c.rate);
            // In place, the second block filters what the first wrote; otherwise it reads the same
            // input again with the memory carried on.
            for (int block = 0; block < 2; ++block)
            {
                ASSERT_TRUE(BiquadLanes::FilterWide(wide.jobs.data(), c.channels, c.frames, width));
                for (const BiquadLanes::Job& job : scalar.jobs)
                    BiquadLanes::FilterScalar(job, c.frames);
            }
            for (uint32_t ch = 0; ch < c.channels; ++ch)
            {
                const auto& a = wide.channels[ch];
                const auto& b = scalar.channels[ch];
                const std::vector<float>& outA = c.inPlace ? a.in : a.out;
                const std::vector<float>& outB = c.inPlace ? b.in : b.out;
                for (uint32_t i = 0; i < c.frames; ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(outA[i]), std::bit_cast<uint32_t>(outB[i]))
                        << "channel " << ch << ", frame " << i;
                EXPECT_EQ(std::bit_cast<uint32_t>(a.z1), std::bit_cast<uint32_t>(b.z1)) << "channel " << ch;
                EXPECT_EQ(std::bit_cast<uint32_t>(a.z2), std::bit_cast<uint32_t>(b.z2)) << "channel " << ch;
            }
        }
}

} // namespace
} // namespace Velkaro::dsp
