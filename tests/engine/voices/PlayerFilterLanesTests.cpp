#include "engine/voices/PlayerFilterLanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// Several voices' player filters, each with its own corners, memory and
// signal (a chord of sines and noise; NaN or inf frames where asked).
struct PlayerFilterVoices
{
    struct Voice
    {
        std::vector<float> data;
        float low[2] = {};  // s1, s2
        float high[2] = {}; // s1, s2
    };
    std::vector<Voice> voices;
    std::vector<PlayerFilterLanes::Job> jobs;

    PlayerFilterVoices(uint32_t count, uint32_t frames, float badValue, uint32_t badVoice)
    {
        voices.resize(count);
        uint32_t noise = 12345;
        for (uint32_t v = 0; v < count; ++v)
        {
            Voice& voice = voices[v];
            for (uint32_t i = 0; i < frames; ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                const float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
                voice.data.push_back(0.6f * std::sin(0.01f * static_cast<float>((v + 1) * i)) + 0.3f * n);
            }
            if (v == badVoice)
                voice.data[frames / 2] = badValue;
            voice.low[0] = 0.01f * static_cast<float>(v);
            voice.high[1] = -0.02f * static_cast<float>(v);
        }
        for (uint32_t v = 0; v < count; ++v)
        {
            // Corners as the player sets them: the low pass falls from 20 kHz,
            // the high pass rises from 20 Hz, per voice.
            const auto stage = [](float cutoff, float* s, bool low)
            {
                const float g = std::tan(std::numbers::pi_v<float> * cutoff / 48000.0f);
                PlayerFilterLanes::Stage st;
                st.a1 = 1.0f / (1.0f + g * (g + 1.4142071f));
                st.a2 = g * st.a1;
                st.a3 = g * st.a2;
                st.m0 = low ? 0.0f : 1.0f;
                st.m1 = low ? 0.0f : -1.4142071f;
                st.m2 = low ? 1.0f : -1.0f;
                st.s1 = &s[0];
                st.s2 = &s[1];
                return st;
            };
            Voice& voice = voices[v];
            jobs.push_back({stage(20000.0f / static_cast<float>(1 + v), voice.low, true),
                            stage(20.0f * static_cast<float>(1 + 3 * v), voice.high, false),
                            voice.data.data()});
        }
    }
};

uint32_t Bits(float x)
{
    return std::bit_cast<uint32_t>(x);
}

// Every lane of the wide pass equals the scalar pass bit for bit: partial
// and several vectors of voices, a long block, and a voice whose NaN or inf
// input leaves its memory at 0 without touching its neighbours.
TEST(PlayerFilterLanes, WidePassEqualsTheScalarTwinBitForBit)
{
    if (!lanes::HasWideVectors(lanes::WideVectors::k256))
        GTEST_SKIP() << "this processor has no AVX2";
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        uint32_t voices;
        uint32_t frames;
        float badValue;
        uint32_t badVoice; // beyond voices: none
    };
    const Case cases[] = {{1, 64, 0.0f, 99},  {7, 64, 0.0f, 99}, {8, 128, 0.0f, 99},   {9, 64, kNaN, 8},
                          {17, 36, kInf, 3},  {32, 96, kNaN, 0}, {32, 2000, 0.0f, 99}, {3, 4, -kInf, 1},
                          {26, 44, kInf, 12}, {41, 60, kNaN, 35}};
    // Each width the processor has.
    for (const lanes::WideVectors width : {lanes::WideVectors::k256, lanes::WideVectors::k512})
        for (const Case& c : cases)
        {
            if (!lanes::HasWideVectors(width))
                continue;
            SCOPED_TRACE(::testing::Message()
                         << (width == lanes::WideVectors::k512 ? "512" : "256") << "-bit pass, " << c.voices
                         << " voices, " << c.frames << " frames, bad voice " << c.badVoice);
            PlayerFilterVoices wide(c.voices, c.frames, c.badValue, c.badVoice);
            PlayerFilterVoices scalar(c.voices, c.frames, c.badValue, c.badVoice);
            // Two blocks: the second starts from the memory the first left.
            for (int block = 0; block < 2; ++block)
            {
                ASSERT_TRUE(PlayerFilterLanes::FilterWide(wide.jobs.data(), c.voices, c.frames, width));
                for (const PlayerFilterLanes::Job& job : scalar.jobs)
                    PlayerFilterLanes::FilterScalar(job, c.frames);
            }
            for (uint32_t v = 0; v < c.voices; ++v)
            {
                const auto& a = wide.voices[v];
                const auto& b = scalar.voices[v];
                for (uint32_t i = 0; i < c.frames; ++i)
                    ASSERT_EQ(Bits(a.data[i]), Bits(b.data[i])) << "voice " << v << ", frame " << i;
                for (int k = 0; k < 2; ++k)
                {
                    EXPECT_EQ(Bits(a.low[k]), Bits(b.low[k])) << "voice " << v;
                    EXPECT_EQ(Bits(a.high[k]), Bits(b.high[k])) << "voice " << v;
                    EXPECT_TRUE(std::isfinite(a.low[k]) && std::isfinite(a.high[k])) << "voice " << v;
                }
            }
            if (c.badVoice < c.voices && c.voices > 1)
            {
                const uint32_t neighbour = c.badVoice == 0 ? 1 : c.badVoice - 1;
                EXPECT_TRUE(std::isfinite(wide.voices[neighbour].data[c.frames - 1]));
            }
        }
}

} // namespace
} // namespace Velkaro::dsp
