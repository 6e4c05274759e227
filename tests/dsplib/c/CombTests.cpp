/*
 * Exercises the dsp_comb feedback comb: impulse response, block splitting, dry mix, work in place,
 * flush and the limits of its delay. MakeComb configures a filter through its setters, where rate
 * and frequency together decide the delay in samples. dsp_comb_process then moves through a ring
 * whose position, the counter, persists between calls. Tests read the delay and counter fields
 * directly, as a wrong position need not be audible in the output.
 */
#include "dsplib/c/dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// Combs are released with free, so the default delete of unique_ptr would not fit.
struct CombDeleter
{
    void operator()(dsp_comb* comb) const { std::free(comb); }
};
using CombPtr = std::unique_ptr<dsp_comb, CombDeleter>;

CombPtr MakeComb(float rate, float frequency, float feed, float wet)
{
    CombPtr comb(dsp_comb_make());
    dsp_comb_set_sampleRate(comb.get(), rate);
    dsp_comb_set_freq(comb.get(), frequency);
    dsp_comb_set_feed(comb.get(), feed);
    dsp_comb_set_wet(comb.get(), wet);
    return comb;
}

} // namespace

TEST(DspComb, StartsWithItsDocumentedValues)
{
    CombPtr comb(dsp_comb_make());
    EXPECT_FLOAT_EQ(comb->sampleRate, 44100.0f);
    EXPECT_FLOAT_EQ(comb->frequency, 1000.0f);
    EXPECT_FLOAT_EQ(comb->feed, -0.9f);
    EXPECT_FLOAT_EQ(comb->wet, 0.4f);
    // 44100 / 1000 is 44.1, cut to whole samples.
    EXPECT_EQ(comb->delay, 44);
    EXPECT_EQ(comb->counter, 0);
}

// y[0] = (1 - w) x, then the impulse returns every D samples scaled by
// w f^(k-1): the textbook feedback comb with a dry/wet mix.
TEST(DspComb, ImpulseResponseRepeatsEveryDelayWithFeedbackDecay)
{
    struct Case
    {
        float rate, frequency, feed, wet;
        int delay;
    };
    // The delay is rate / frequency: 44100 / 441 = 100, while 44100 / 5 = 8820 exceeds the ring
    // and is held at 8192.
    const Case cases[] = {
        {44100.0f, 1000.0f, -0.9f, 0.4f, 44}, {44100.0f, 441.0f, 0.5f, 1.0f, 100},
        {48000.0f, 1000.0f, 0.8f, 0.3f, 48},  {44100.0f, 5.0f, 0.0f, 1.0f, 8192}, // limited to the ring
        {44100.0f, 1.0f, 0.7f, 0.5f, 8192},
    };
    for (const auto& c : cases)
    {
        CombPtr comb = MakeComb(c.rate, c.frequency, c.feed, c.wet);
        ASSERT_EQ(comb->delay, c.delay) << c.frequency;
        // Long enough to contain the echoes at one, two and three delays, plus a few samples after
        // the last.
        const int length = 3 * c.delay + 5;
        std::vector<float> in(length, 0.0f), out(length, 0.0f);
        in[0] = 1.0f;
        dsp_comb_process(length, in.data(), out.data(), comb.get());
        for (int i = 0; i < length; ++i)
        {
            float expected = 0.0f;
            // For delay 48, feed 0.8 and wet 0.3 the echoes are 0.3 at sample 48, 0.24 at 96 and
            // 0.192 at 144. With feed 0, pow(0, 0) is 1, so the first echo remains and the later
            // ones vanish.
            if (i == 0)
                expected = 1.0f - c.wet;
            else if (i % c.delay == 0)
                expected = c.wet * std::pow(c.feed, static_cast<float>(i / c.delay - 1));
            EXPECT_NEAR(out[i], expected, 1e-6f) << "frequency " << c.frequency << " sample " << i;
        }
    }
}

TEST(DspComb, BlockSplitDoesNotChangeTheOutput)
{
    CombPtr whole = MakeComb(44100.0f, 700.0f, -0.8f, 0.6f);
    CombPtr split = MakeComb(44100.0f, 700.0f, -0.8f, 0.6f);
    std::vector<float> in(1000), a(1000), b(1000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.05f * static_cast<float>(i)) + (i == 0 ? 1.0f : 0.0f);
    dsp_comb_process(1000, in.data(), a.data(), whole.get());
    // The delay is 44100 / 700 = 63 samples, so the blocks are shorter than, equal to and longer
    // than one trip round the ring. They must add up to 1000.
    const int sizes[] = {1, 7, 63, 64, 200, 665};
    int at = 0;
    for (int n : sizes)
    {
        dsp_comb_process(n, in.data() + at, b.data() + at, split.get());
        at += n;
    }
    ASSERT_EQ(at, 1000);
    for (int i = 0; i < 1000; ++i)
        EXPECT_FLOAT_EQ(a[i], b[i]) << i;
}

TEST(DspComb, DryMixPassesTheInputWhateverTheFeed)
{
    // With feed 5 the ring content grows about fivefold every 147 samples. Over 2000 samples it
    // stays finite, so a wet factor of 0 still cancels it; an infinity would turn the product into
    // NaN.
    for (float feed : {-0.99f, 0.0f, 0.9f, 5.0f})
    {
        CombPtr comb = MakeComb(44100.0f, 300.0f, feed, 0.0f);
        std::vector<float> in(2000), out(2000);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = std::cos(0.013f * static_cast<float>(i));
        dsp_comb_process(2000, in.data(), out.data(), comb.get());
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i], in[i]) << "feed " << feed << " sample " << i;
    }
}

TEST(DspComb, WorksInPlace)
{
    CombPtr a = MakeComb(44100.0f, 1000.0f, -0.9f, 0.4f);
    CombPtr b = MakeComb(44100.0f, 1000.0f, -0.9f, 0.4f);
    std::vector<float> in(500), out(500);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.3f * static_cast<float>(i));
    dsp_comb_process(500, in.data(), out.data(), a.get());
    // Output overwrites the input here, so each input sample must be read before its result is
    // stored.
    dsp_comb_process(500, in.data(), in.data(), b.get());
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_FLOAT_EQ(in[i], out[i]) << i;
}

TEST(DspComb, FlushClearsTheRingButKeepsDelayAndPosition)
{
    CombPtr comb = MakeComb(44100.0f, 1000.0f, 0.5f, 1.0f);
    // 30 samples are fewer than the delay of 44, so the ones are still waiting in the ring when it
    // is flushed. At wet 1 they would show up in the next 100 samples if they were kept.
    std::vector<float> in(30, 1.0f), out(30);
    dsp_comb_process(30, in.data(), out.data(), comb.get());
    const int counter = comb->counter;
    dsp_comb_flush(comb.get());
    EXPECT_EQ(comb->delay, 44);
    EXPECT_EQ(comb->counter, counter);
    std::vector<float> silence(100, 0.0f);
    // Filled with ones, so that output left unwritten cannot pass for silence.
    out.assign(100, 1.0f);
    dsp_comb_process(100, silence.data(), out.data(), comb.get());
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

// A delay below one sample would index the ring at -1: the delay is kept
// within 1..8192 for every frequency and rate.
TEST(DspComb, KeepsTheDelayInsideTheRingForHostileSettings)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float rate, frequency;
        int delay;
    };
    // Rate 0 with frequency 0 is NaN, and like a plain NaN or a negative quotient it ends at 1. A
    // frequency of 0 gives an infinite quotient, held at 8192, and 88200 gives 0.5, raised to 1.
    const Case cases[] = {
        {44100.0f, 0.0f, 8192},
        {44100.0f, -100.0f, 1},
        {44100.0f, nan, 1},
        {44100.0f, 1e9f, 1},
        {44100.0f, 88200.0f, 1},
        {0.0f, 1000.0f, 1},
        {0.0f, 0.0f, 1},
        {44100.0f, inf, 1},
        {inf, 1000.0f, 8192},
        {44100.0f, 1e-30f, 8192},
        {-44100.0f, 1000.0f, 1},
        {44100.0f, 44100.0f / 8193.0f, 8192},
        {44100.0f, 44100.0f / 8192.0f, 8192},
    };
    for (const auto& c : cases)
    {
        CombPtr comb = MakeComb(c.rate, c.frequency, 0.9f, 0.5f);
        EXPECT_EQ(comb->delay, c.delay) << "rate " << c.rate << " frequency " << c.frequency;
        // More than two trips round even the longest ring, so the counter wraps at least once for
        // each delay in the table.
        std::vector<float> buffer(20000, 0.25f);
        dsp_comb_process(static_cast<int>(buffer.size()), buffer.data(), buffer.data(), comb.get());
        EXPECT_GE(comb->counter, 0);
        EXPECT_LE(comb->counter, DSP_COMB_MAX_DELAY);
    }
}

TEST(DspComb, ShorterDelayLetsTheCounterRunDownSafely)
{
    CombPtr comb = MakeComb(44100.0f, 6.0f, 0.5f, 0.5f); // delay 7350
    std::vector<float> buffer(100, 1.0f);
    dsp_comb_process(100, buffer.data(), buffer.data(), comb.get());
    // The counter runs downwards: from its start at 0 it wraps to the delay, so after 100 samples
    // it is still high, far above the delay of 4 set next.
    EXPECT_GT(comb->counter, 7000);
    dsp_comb_set_freq(comb.get(), 10000.0f); // delay 4
    EXPECT_EQ(comb->delay, 4);
    // Enough samples to count down from above 7000 and continue with the short delay; afterwards
    // the counter must lie within the new range.
    std::vector<float> more(16000, 1.0f);
    dsp_comb_process(16000, more.data(), more.data(), comb.get());
    EXPECT_LE(comb->counter, 4);
    for (float v : more)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(DspComb, NegativeCountTouchesNothing)
{
    CombPtr comb(dsp_comb_make());
    float in[4] = {1, 2, 3, 4};
    float out[4] = {9, 9, 9, 9};
    dsp_comb_process(-3, in, out, comb.get());
    for (float v : out)
        EXPECT_EQ(v, 9.0f);
    // The position must not move either, or the next real block would start at the wrong place in
    // the ring.
    EXPECT_EQ(comb->counter, 0);
}
