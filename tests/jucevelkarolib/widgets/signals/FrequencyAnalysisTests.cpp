/*
 * Checks the spectrum analysis without a display. Settings go into a SpectrumAnalysis,
 * PrepareAnalysis turns them into a transform size, hop, smoothing, band edges and grid for one
 * sample rate and column count, and ProcessStreams pulls queued samples and updates the levels.
 * Tests that need sound attach a QueuedFeedbackStream, prepare, push sines or zeros, process, and
 * only then read levels. The remaining tests stop after the preparation and compare its tables
 * with values computed from the same settings.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/signals/FrequencyAnalysis.h"
#include "tests/jucevelkarolib/widgets/QueuedFeedbackStream.h"

namespace
{

using Velkaro::JuceVelkaroLib::SpectrumAnalysis;

// The other settings keep their defaults, so a result that differs from the default case comes
// from the window size or from what the test sets itself.
SpectrumAnalysis::Settings WithWindow(std::uint64_t n)
{
    SpectrumAnalysis::Settings s;
    s.windowSize = n;
    return s;
}

TEST(SpectrumAnalysisTest, FastLogarithmStaysClose)
{
    // The factor 1.37 is no power of two, so the mantissa differs from step to step and the curve
    // is sampled between the octaves too, at about 59 points. An error of 0.006 octave is about
    // 0.04 dB when the result is used for amplitudes.
    for (float x = 0.001f; x < 100000.0f; x *= 1.37f)
        EXPECT_NEAR(SpectrumAnalysis::FastLog2(x), std::log2(x), 0.006f) << x;
}

TEST(SpectrumAnalysisTest, WindowHopAndSmoothingFromTheSettings)
{
    // The smoothing column can be recomputed with an averaging time of 70 ms. The default hop of
    // 8192 at 48 kHz gives 5.86 frames per second, 2.2 / (0.07 x 5.86) = 5.36, and 1 - exp(-5.36)
    // = 0.9953. A 10 ms hop gives 100 frames per second and 1 - exp(-0.314) = 0.2697.
    struct Case
    {
        const char* name;
        SpectrumAnalysis::Settings settings;
        float rate;
        std::size_t n;
        std::size_t hop;
        // 1 - exp(-2.2 / (averaging time x frames per second)): the averaging
        // time is the 10 % to 90 % rise.
        float smoothing;
    };
    // The window is multiplied by the rate over 44100, rounded and at least 1. 96000 gives 2.18
    // and doubles 16384 to 32768, while 48000 (1.09) and 22050 (0.5) leave it as it is.
    SpectrumAnalysis::Settings follows;
    follows.windowFollowsSampleRate = true;
    // The hop is the window over the overlap factor, 16384 / 4 = 4096. More frames per second mean
    // less smoothing weight for each one.
    SpectrumAnalysis::Settings overlap4;
    overlap4.overlapFactor = 4.0f;
    // A hop time replaces the overlap factor: 10 ms at 48 kHz is 480 samples, which leaves 16384 -
    // 480 = 15904 samples shared by two frames.
    SpectrumAnalysis::Settings hop10;
    hop10.hopMs = 10.0f;
    // No window can be divided by a factor of 0, so the hop becomes the whole window and
    // consecutive frames share nothing.
    SpectrumAnalysis::Settings overlap0;
    overlap0.overlapFactor = 0.0f;
    // 0.001 ms is 0.048 samples at 48 kHz, so the hop is raised to 1. The smoothing still follows
    // the time asked for: a million frames per second give 2.2 / 70000 = 3.14e-5.
    SpectrumAnalysis::Settings tinyHop;
    tinyHop.hopMs = 0.001f;
    // A hop of no time is one sample, and so is the frame rate the
    // smoothing follows: the levels still rise.
    SpectrumAnalysis::Settings zeroHop;
    zeroHop.hopMs = 0.0f;
    // 1000 is not moved to the neighbouring 1024. The expected size is the default window, 16384.
    SpectrumAnalysis::Settings oddWindow = WithWindow(1000);
    SpectrumAnalysis::Settings noAverage;
    noAverage.timeAverageMs = 0.0f;
    const Case cases[] = {
        {"default", {}, 48000.0f, 16384, 8192, 0.99531697f},
        {"follows at 48 kHz", follows, 48000.0f, 16384, 8192, 0.99531697f},
        {"follows at 96 kHz", follows, 96000.0f, 32768, 16384, 0.99531697f},
        {"follows at 22.05 kHz", follows, 22050.0f, 16384, 8192, 0.99999151f},
        {"follows at 66.15 kHz: 1.5 times rounds to 2", follows, 66150.0f, 32768, 16384, 0.99958375f},
        {"overlap 4", overlap4, 48000.0f, 16384, 4096, 0.93156732f},
        {"hop 10 ms", hop10, 48000.0f, 16384, 480, 0.26968968f},
        {"overlap 0 keeps a whole hop", overlap0, 48000.0f, 16384, 16384, 0.99997807f},
        {"a hop under one sample is one sample", tinyHop, 48000.0f, 16384, 1, 3.1428079e-05f},
        {"a hop of 0 ms is one sample", zeroHop, 48000.0f, 16384, 1, 6.5454e-4f},
        {"a window that is no power of two", oddWindow, 48000.0f, 16384, 8192, 0.99531697f},
        {"no averaging time: no smoothing", noAverage, 48000.0f, 16384, 8192, 1.0f},
    };
    for (const Case& c : cases)
    {
        SpectrumAnalysis analysis(c.settings, 1);
        analysis.PrepareAnalysis(c.rate, 100);
        EXPECT_EQ(analysis.GetFftSize(), c.n) << c.name;
        EXPECT_EQ(analysis.GetHop(), c.hop) << c.name;
        EXPECT_EQ(analysis.GetOverlapSize(), c.n - c.hop) << c.name;
        // Single precision: 1 - exp(-x) of a small x keeps only a few digits.
        EXPECT_NEAR(analysis.GetSmoothing(), c.smoothing, std::max(c.smoothing * 1e-3f, 1e-7f)) << c.name;
    }
    // Without a rate there is no frame to fill, so processing has to report no new levels instead
    // of running on empty buffers.
    SpectrumAnalysis none({}, 1);
    none.PrepareAnalysis(0.0f, 100);
    EXPECT_EQ(none.GetFftSize(), 0u) << "no rate, nothing sized";
    EXPECT_FALSE(none.ProcessStreams());
}

TEST(SpectrumAnalysisTest, SineOnABinReadsZeroDecibelsAtAnyWindowSize)
{
    // Two sizes show that the level is normalised by the window length: the same full-scale sine
    // must read 0 dB with 1024 and with 4096 samples.
    for (const std::uint64_t n : {1024u, 4096u})
    {
        SpectrumAnalysis::Settings s = WithWindow(n);
        s.timeAverageMs = 0.0f; // every frame replaces the last
        s.logAxis = false;
        SpectrumAnalysis analysis(s, 1);
        WidgetTest::QueuedFeedbackStream stream(48000.0f);
        analysis.SetStream(0, &stream);
        analysis.PrepareAnalysis(48000.0f, 200);
        EXPECT_FLOAT_EQ(analysis.GetSmoothing(), 1.0f);
        // A whole multiple of the bin width puts the tone exactly on a bin, 64 for a window of
        // 1024 and 256 for 4096. Between two bins the peak would read lower and the 0.1 dB
        // tolerance would not hold.
        const float frequency = analysis.GetBinWidth() * static_cast<float>(n / 16);
        stream.PushSine(frequency, 1.0f, 2 * n);
        EXPECT_TRUE(analysis.ProcessStreams());
        EXPECT_TRUE(analysis.HasData(0));
        const auto& levels = analysis.GetLevels(0);
        const float loudest = *std::max_element(levels.begin(), levels.end());
        EXPECT_NEAR(loudest, 0.0f, 0.1f) << n;
        const auto at =
            static_cast<std::size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
        // 200 columns from 0 to 24 kHz lie 24000 / 199 = 120.6 Hz apart, so the loudest column may
        // be off by two columns, about 241 Hz.
        EXPECT_NEAR(analysis.GetCentres()[at], frequency, 2.0f * (24000.0f / 199.0f)) << n;
    }
}

TEST(SpectrumAnalysisTest, FramesAdvanceByHopAndSilenceDecaysToNothing)
{
    SpectrumAnalysis::Settings s = WithWindow(256);
    // Half of 256 makes the hop 128. The first frame needs 256 samples and each later one 128
    // more.
    s.overlapFactor = 2.0f;
    SpectrumAnalysis analysis(s, 2);
    WidgetTest::QueuedFeedbackStream stream(48000.0f);
    WidgetTest::QueuedFeedbackStream idle(48000.0f);
    analysis.SetStream(0, &stream);
    analysis.SetStream(1, &idle);
    analysis.SetEnabled(1, false);
    analysis.PrepareAnalysis(48000.0f, 64);
    // 650 samples hold the first frame, three further hops and 10 samples over. The 10 are taken
    // from the stream as well and kept for the next frame, which is why nothing is left waiting.
    stream.PushSine(3000.0f, 0.5f, 256 + 3 * 128 + 10);
    idle.PushSine(3000.0f, 0.5f, 1000);
    EXPECT_TRUE(analysis.ProcessStreams()) << "four frames in one call";
    EXPECT_EQ(stream.Waiting(), 0u);
    EXPECT_EQ(idle.Waiting(), 0u) << "a disabled stream is consumed";
    EXPECT_FALSE(analysis.HasData(1));
    EXPECT_TRUE(analysis.HasData(0));
    EXPECT_FALSE(analysis.ProcessStreams()) << "nothing new";

    const float before = *std::max_element(analysis.GetLevels(0).begin(), analysis.GetLevels(0).end());
    // Three more hops give three more frames. The first two still contain the end of the sine, 138
    // and 10 samples of it, and the third is all zeros, so the test asks only for a lower maximum
    // and not for an exact value.
    stream.PushZeros(128 * 3);
    analysis.ProcessStreams();
    const float after = *std::max_element(analysis.GetLevels(0).begin(), analysis.GetLevels(0).end());
    EXPECT_LT(after, before) << "silent frames decay by 1 - c";
    // The decay is exponential and reaches nothing only after many frames. 20000 hops are enough
    // for every column to drop out, which HasData reports as false.
    stream.PushZeros(128 * 20000);
    analysis.ProcessStreams();
    EXPECT_FALSE(analysis.HasData(0)) << "all levels down to nothing";
}

// A new rate or size carries on with the frame being collected: the display
// does not go blank for the length of a frame after every preparation.
TEST(SpectrumAnalysisTest, APreparationKeepsTheFrameAndTheLevelsOfTheSameColumns)
{
    SpectrumAnalysis::Settings s = WithWindow(256);
    // Without averaging a finished frame replaces the levels at once, so a single frame is enough
    // to have data.
    s.timeAverageMs = 0.0f;
    SpectrumAnalysis analysis(s, 1);
    WidgetTest::QueuedFeedbackStream stream(48000.0f);
    analysis.SetStream(0, &stream);
    analysis.PrepareAnalysis(48000.0f, 64);
    stream.PushSine(3000.0f, 0.5f, 256);
    ASSERT_TRUE(analysis.ProcessStreams());
    ASSERT_TRUE(analysis.HasData(0));
    // 128 samples of the first frame stay as overlap, so 100 more make 228 of 256 and no frame is
    // complete.
    stream.PushSine(3000.0f, 0.5f, 100);
    EXPECT_FALSE(analysis.ProcessStreams()) << "a part of the next frame";

    // The rate changes but the column count does not, so both the levels and the 228 collected
    // samples have to survive the preparation.
    analysis.PrepareAnalysis(44100.0f, 64);
    EXPECT_TRUE(analysis.HasData(0)) << "the same columns keep their levels";
    // 228 + 28 = 256 completes the frame. If the preparation had emptied the buffer, 28 samples
    // would not be enough and ProcessStreams would return false.
    stream.PushSine(3000.0f, 0.5f, 28);
    EXPECT_TRUE(analysis.ProcessStreams()) << "the frame collected before goes on";

    // 80 columns cannot show levels computed for 64, so the level array is resized and counts as
    // empty until the next frame.
    analysis.PrepareAnalysis(44100.0f, 80);
    EXPECT_FALSE(analysis.HasData(0)) << "new columns start from nothing";
    EXPECT_EQ(analysis.GetLevels(0).size(), 80u);
}

// Window sizes far beyond any display are cut to the largest transform, with
// or without following the rate, instead of overflowing or exhausting memory.
TEST(SpectrumAnalysisTest, AnAbsurdWindowIsCutToTheLargestTransform)
{
    for (const bool follows : {false, true})
    {
        // At 192 kHz the rate factor is 4, and 2^62 x 4 = 2^64 no longer fits in 64 bits. The size
        // therefore has to be limited before or during the multiplication, not after it.
        SpectrumAnalysis::Settings s = WithWindow(std::uint64_t{1} << 62);
        s.windowFollowsSampleRate = follows;
        SpectrumAnalysis analysis(s, 1);
        analysis.PrepareAnalysis(192000.0f, 100);
        EXPECT_EQ(analysis.GetFftSize(), std::size_t{1} << 20) << follows;
        EXPECT_GE(analysis.GetHop(), 1u);
        EXPECT_LE(analysis.GetHop(), analysis.GetFftSize());
    }
    // 2^19 is itself below the limit. Only the factor 4 takes it to 2^21, so this reaches the
    // limit through the rate alone.
    SpectrumAnalysis::Settings s = WithWindow(std::uint64_t{1} << 19);
    s.windowFollowsSampleRate = true;
    SpectrumAnalysis analysis(s, 1);
    analysis.PrepareAnalysis(192000.0f, 100);
    EXPECT_EQ(analysis.GetFftSize(), std::size_t{1} << 20) << "following the rate stops at the largest";
}

TEST(SpectrumAnalysisTest, LogAxisGridAndLabels)
{
    SpectrumAnalysis::Settings s;
    s.minFrequency = 20.0f;
    s.maxFrequency = 20000.0f;
    SpectrumAnalysis analysis(s, 1);
    analysis.PrepareAnalysis(48000.0f, 500);
    const auto& grid = analysis.GetGridLines();
    // Seven lines from 30 to 90, nine from 100 to 900, nine from 1000 to 9000, then 10000 and
    // 20000. The lowest frequency, 20, gets no line.
    ASSERT_EQ(grid.size(), 27u);
    // Positions back to frequencies through the axis mapping.
    auto frequencyAt = [](float x) { return 20.0f * std::pow(1000.0f, x / 499.0f); };
    EXPECT_NEAR(frequencyAt(grid.front().position), 30.0f, 0.5f);
    // The 8 and 9 lines of each decade are the shortened ones. Rounding to the nearest 10 Hz turns
    // the column positions back into readable frequencies.
    std::vector<int> shortened;
    for (const auto& line : grid)
        if (line.shortened)
            shortened.push_back(static_cast<int>(std::lround(frequencyAt(line.position) / 10.0f) * 10));
    ASSERT_EQ(shortened.size(), 6u);
    const int expected[] = {80, 90, 800, 900, 8000, 9000};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(shortened[i], expected[i], expected[i] * 0.03) << i; // the axis uses the fast logarithm
    const auto& labels = analysis.GetLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "100Hz");
    EXPECT_EQ(labels[1].text, "1kHz");
    EXPECT_EQ(labels[2].text, "10kHz");
    EXPECT_NEAR(frequencyAt(labels[1].position), 1000.0f, 10.0f);
}

TEST(SpectrumAnalysisTest, LinearAxisGridSkipsTheLabelledFrequencies)
{
    SpectrumAnalysis::Settings s;
    s.minFrequency = 20.0f;
    s.maxFrequency = 20000.0f;
    s.logAxis = false;
    SpectrumAnalysis analysis(s, 1);
    analysis.PrepareAnalysis(48000.0f, 500);
    const auto& grid = analysis.GetGridLines();
    // One line per kHz from 1 to 20 without the four labelled multiples of 5 leaves 16.
    ASSERT_EQ(grid.size(), 16u);
    std::vector<int> khz;
    // This axis is undone with the full width of 500 columns, unlike the 499 of the logarithmic
    // one. Rounding to whole kHz absorbs the small remainder.
    for (const auto& line : grid)
        khz.push_back(static_cast<int>(std::lround((20.0f + line.position * 19980.0f / 500.0f) / 1000.0f)));
    EXPECT_EQ(khz, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19}));
    const auto& labels = analysis.GetLabels();
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].text, "5kHz");
    EXPECT_EQ(labels[3].text, "20kHz");
}

// A linear axis from 1 Hz would start its first band below 0: the edges
// start at 0, then run evenly from half a step above the lowest frequency.
TEST(SpectrumAnalysisTest, ALinearAxisThatWouldStartBelowZeroStartsItsEdgesAtZero)
{
    SpectrumAnalysis::Settings s = WithWindow(1024);
    s.logAxis = false;
    s.minFrequency = 1.0f;
    s.maxFrequency = 1000.0f;
    SpectrumAnalysis analysis(s, 1);
    analysis.PrepareAnalysis(44100.0f, 11);
    const auto& edges = analysis.GetEdges();
    // There is one more edge than there are columns, because each band lies between two
    // neighbouring edges.
    ASSERT_EQ(edges.size(), 12u);
    EXPECT_FLOAT_EQ(edges[0], 0.0f);
    // Eleven centres from 1 to 1000 Hz are 99.9 Hz apart. The first edge would be 1 - 49.95 =
    // -48.95 and becomes 0, the second is 50.95 and the last 1049.95.
    const float step = 999.0f / 10.0f;
    for (std::size_t j = 1; j < edges.size(); ++j)
        EXPECT_NEAR(edges[j], 1.0f + step / 2.0f + step * static_cast<float>(j - 1), 1e-2f) << j;
}

TEST(SpectrumAnalysisTest, TopEdgeStopsBelowNyquistAndTiltIsPerOctave)
{
    SpectrumAnalysis::Settings s = WithWindow(1024);
    s.tiltDbPerOctave = 3.0f;
    s.logAxis = false;
    s.minFrequency = 500.0f;
    s.maxFrequency = 22050.0f;
    SpectrumAnalysis analysis(s, 1);
    analysis.PrepareAnalysis(44100.0f, 101);
    // The top is one bin width below Nyquist, rounded up to whole Hz: 22050 / 512 = 43.07 becomes
    // 44, which gives 22006. The 22050 asked for is cut to it, for the last edge and the last
    // centre alike.
    const float nyquistEff = 22050.0f - std::ceil(22050.0f / 512.0f);
    EXPECT_FLOAT_EQ(analysis.GetEdges().back(), nyquistEff);
    EXPECT_FLOAT_EQ(analysis.GetCentres().back(), nyquistEff);
    const auto& centres = analysis.GetCentres();
    const auto& gains = analysis.GetTiltGains();
    EXPECT_FLOAT_EQ(centres.front(), 500.0f);
    // The tilt pivots at 1 kHz. 500 Hz is one octave below, so 3 dB per octave gives -3 dB, as an
    // amplitude 10^(-3/20) = 0.708.
    EXPECT_NEAR(gains.front(), std::pow(10.0f, -0.15f), 1e-5f);
    for (std::size_t i = 0; i < centres.size(); ++i)
        EXPECT_NEAR(gains[i], std::pow(10.0f, 0.15f * std::log2(centres[i] / 1000.0f)), 1e-4f) << centres[i];
}

} // namespace
