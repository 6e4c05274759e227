#include "dsplib/framework/DelayLine.h"

#include "tests/support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

DelayLine LineWith(int32_t size, std::initializer_list<float> samples)
{
    DelayLine line;
    line.SetSize(size);
    for (float s : samples)
        line.Write(s);
    return line;
}

TEST(DelayLine, IntegerReadsCountBackFromTheNewestSample)
{
    const DelayLine line = LineWith(4, {1, 2, 3});
    const struct
    {
        int32_t delay;
        float value;
    } cases[] = {{1, 3}, {2, 2}, {3, 1}, {4, 0}, {0, 0}, {5, 3}, {-1, 1}, {-3, 3}, {400001, 3}, {-400003, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(line.ReadInt(c.delay), c.value) << c.delay;
}

TEST(DelayLine, WrapsAroundAndKeepsTheLastSizeSamples)
{
    DelayLine line;
    line.SetSize(5);
    std::deque<float> history;
    for (int n = 0; n < 23; ++n)
    {
        const float x = static_cast<float>(n * n) - 7.0f;
        line.Write(x);
        history.push_front(x);
        for (int32_t d = 1; d <= std::min<int32_t>(5, static_cast<int32_t>(history.size())); ++d)
            ASSERT_EQ(line.ReadInt(d), history[static_cast<std::size_t>(d - 1)]) << n << " " << d;
    }
    EXPECT_EQ(line.GetWritePosition(), 23 % 5);
}

TEST(DelayLine, LinearReadInterpolatesTowardsTheOlderSample)
{
    DelayLine line = LineWith(4, {1, 2, 3});
    EXPECT_FLOAT_EQ(line.Read(1, DelayLine::kLinear, 0.25f), 2.75f);
    EXPECT_FLOAT_EQ(line.Read(1, DelayLine::kLinear, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(line.Read(1, DelayLine::kLinear, 1.0f), 2.0f);
    // Reads wrap: delay 3 interpolates towards the untouched slot.
    EXPECT_FLOAT_EQ(line.Read(3, DelayLine::kLinear, 0.5f), 0.5f);
    // Unknown types ignore the fraction.
    EXPECT_FLOAT_EQ(line.Read(2, 0, 0.7f), 2.0f);
    EXPECT_FLOAT_EQ(line.Read(2, 9, 0.7f), 2.0f);
}

// The four-point polynomial reproduces any quadratic exactly; sample the
// quadratic at integer times and read between them.
TEST(DelayLine, PolynomialReadReproducesQuadraticsBetweenSamples)
{
    const auto q = [](double t) { return 0.5 * t * t - 3.0 * t + 2.0; };
    DelayLine line;
    line.SetSize(16);
    for (int t = 0; t < 12; ++t)
        line.Write(static_cast<float>(q(t)));
    // Delay d holds the sample of time 12 - d.
    for (int32_t d = 2; d <= 8; ++d)
        for (float f = 0.0f; f <= 1.0f; f += 0.125f)
        {
            const double t = 12.0 - d - f;
            EXPECT_NEAR(line.Read(d, DelayLine::kPolynomial, f), q(t), 1e-4) << d << " " << f;
        }
}

TEST(DelayLine, PolynomialReadHitsTheSamplesAtBothEnds)
{
    DelayLine line = LineWith(8, {0.3f, -1.0f, 2.5f, 4.0f, -0.5f, 1.25f});
    for (int32_t d = 2; d <= 4; ++d)
    {
        EXPECT_FLOAT_EQ(line.Read(d, DelayLine::kPolynomial, 0.0f), line.ReadInt(d));
        EXPECT_NEAR(line.Read(d, DelayLine::kPolynomial, 1.0f), line.ReadInt(d + 1), 1e-5f);
    }
}

TEST(DelayLine, AllpassReadFollowsTheFirstOrderRecurrence)
{
    DelayLine line;
    line.SetSize(8);
    std::vector<float> input = {0.5f, -0.25f, 1.0f, 0.0f, 0.75f, -1.0f, 0.125f, 0.3f, -0.6f, 0.9f};
    const float f = 0.3f;
    const double a = (1.0 - f) / (1.0 + f);
    double state = 0.0;
    std::vector<float> written;
    for (float x : input)
    {
        line.Write(x);
        written.push_back(x);
        const std::size_t n = written.size();
        const double y1 = written[n - 1];
        const double y2 = n >= 2 ? written[n - 2] : 0.0;
        state = y2 + a * (y1 - state);
        EXPECT_NEAR(line.Read(1, DelayLine::kAllpass, f), state, 1e-6) << n;
    }
}

TEST(DelayLine, AllpassReadAtTheEndsOfTheFraction)
{
    DelayLine line = LineWith(4, {1, 2, 3});
    EXPECT_FLOAT_EQ(line.Read(1, DelayLine::kAllpass, 1.0f), 2.0f); // passes y2
    // Fraction 0: y2 + y1 - previous output (2).
    EXPECT_FLOAT_EQ(line.Read(1, DelayLine::kAllpass, 0.0f), 2.0f + 3.0f - 2.0f);
    line.Clear();
    EXPECT_FLOAT_EQ(line.Read(1, DelayLine::kAllpass, 0.0f), 0.0f);
    EXPECT_EQ(line.ReadInt(3), 0.0f);
}

TEST(DelayLine, CopiesReadTheirOwnStorage)
{
    DelayLine original = LineWith(4, {1, 2, 3});
    DelayLine copy = original;
    original.Write(9);
    EXPECT_EQ(copy.ReadInt(1), 3.0f);
    EXPECT_EQ(original.ReadInt(1), 9.0f);
    DelayLine moved = std::move(copy);
    EXPECT_EQ(moved.ReadInt(2), 2.0f);
    moved.Write(5);
    EXPECT_EQ(moved.ReadInt(1), 5.0f);
}

// Lines sized in one block keep their own samples; copies and moves of
// them, a module's copy assignment (lines copied, block emptied) and a line
// resized on its own all read what they were given after the block goes.
TEST(DelayLineBlock, LinesOfOneBlockKeepTheirSamplesThroughCopiesAndTheBlocksEnd)
{
    DelayLine lines[3];
    DelayLine copy;
    DelayLine moved;
    DelayLine assigned = LineWith(2, {4});
    {
        DelayLineBlock block;
        DelayLine* pointers[] = {&lines[0], &lines[1], &lines[2]};
        const int32_t sizes[] = {3, 0, 17};
        block.SizeLines(pointers, sizes, 3);
        EXPECT_EQ(lines[0].GetSize(), 3);
        EXPECT_EQ(lines[1].GetSize(), 0);
        EXPECT_EQ(lines[2].GetSize(), 17);
        for (int n = 1; n <= 20; ++n)
        {
            lines[0].Write(static_cast<float>(n));
            lines[2].Write(static_cast<float>(-n));
        }
        EXPECT_EQ(lines[0].ReadInt(1), 20.0f);
        EXPECT_EQ(lines[0].ReadInt(3), 18.0f);
        EXPECT_EQ(lines[2].ReadInt(17), -4.0f);
        copy = lines[0];
        assigned = lines[2];
        DelayLine scratch = lines[2];
        moved = std::move(scratch);

        DelayLineBlock copiedBlock = block; // empty: the copies own their storage
        EXPECT_EQ(copiedBlock.GetBytes(), 0u);
        // Sized again: the old block goes, every line starts from silence.
        const int32_t again[] = {5, 2, 1};
        block.SizeLines(pointers, again, 3);
        EXPECT_EQ(lines[0].GetSize(), 5);
        for (int32_t d = 1; d <= 5; ++d)
            EXPECT_EQ(lines[0].ReadInt(d), 0.0f) << d;
        lines[1].SetSize(4); // its own storage again, beside the block
        lines[1].Write(7.0f);
        EXPECT_EQ(lines[1].ReadInt(1), 7.0f);
    }
    EXPECT_EQ(copy.ReadInt(1), 20.0f);
    EXPECT_EQ(assigned.GetSize(), 17);
    EXPECT_EQ(assigned.ReadInt(1), -20.0f);
    EXPECT_EQ(moved.ReadInt(17), -4.0f);
    EXPECT_EQ(lines[1].ReadInt(1), 7.0f);
}

// A clear zeroes only what was written since the last one: every sample
// must read 0 afterwards whether the writes stopped short of the end, went
// round the ring once or more, or reached the line through a copy or a move;
// the large size takes the mapped storage.
TEST(DelayLine, ClearLeavesEverySampleZeroHoweverFarTheWritesWent)
{
    const struct
    {
        int32_t size;
        int32_t writes;
        bool copied;
        bool moved;
    } cases[] = {
        {8, 0, false, false},         {8, 3, false, false},        {8, 8, false, false},
        {8, 11, false, false},        {8, 20, false, false},       {8, 11, true, false},
        {8, 5, false, true},          {8, 13, true, true},         {40000, 123, false, false},
        {40000, 40007, false, false}, {40000, 39999, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.size << " samples, " << c.writes << " writes, copied "
                                          << c.copied << ", moved " << c.moved);
        DelayLine line;
        line.SetSize(c.size);
        for (int32_t i = 0; i < c.writes; ++i)
            line.Write(static_cast<float>(i + 1));
        DelayLine copy = c.copied ? line : DelayLine();
        DelayLine& source = c.copied ? copy : line;
        DelayLine target = c.moved ? std::move(source) : DelayLine();
        DelayLine& cleared = c.moved ? target : source;
        cleared.Clear();
        EXPECT_EQ(cleared.GetWritePosition(), 0);
        for (int32_t d = 1; d <= c.size; ++d)
            ASSERT_EQ(cleared.ReadInt(d), 0.0f) << "delay " << d;
        // Written again after the clear, it goes round and clears again.
        for (int32_t i = 0; i < c.size + 2; ++i)
            cleared.Write(1.0f);
        cleared.Clear();
        for (int32_t d = 1; d <= c.size; ++d)
            ASSERT_EQ(cleared.ReadInt(d), 0.0f) << "second clear, delay " << d;
    }
}

// Writes of +0 over slots never stored are left out. Whatever runs of
// sound, silence and -0 a line is given, every read must give the bits a
// plain ring of the same size holds, and the slots past the last stored one
// must stay unstored (the large size takes the mapped storage, whose pages
// that keeps untouched).
TEST(DelayLine, SilencePastWhatWasStoredReadsAsAPlainRingAndStaysUnstored)
{
    struct Run
    {
        int32_t count;
        float value; // 0: silence; any other value goes up by one per sample
    };
    const struct
    {
        const char* name;
        int32_t size;
        std::vector<Run> runs;
        int32_t from;   // expected first stored slot at the end
        int32_t extent; // expected written extent at the end
    } cases[] = {
        {"only silence, round the ring twice", 8, {{17, 0.0f}}, 0, 0},
        {"sound, then silence round the ring", 8, {{3, 1.0f}, {20, 0.0f}}, 0, 3},
        {"silence, sound, silence", 8, {{2, 0.0f}, {3, 5.0f}, {2, 0.0f}}, 2, 5},
        {"sound after a lap of silence", 8, {{11, 0.0f}, {2, 4.0f}, {1, 0.0f}}, 3, 5},
        {"negative zeros are stored", 8, {{2, 0.0f}, {2, -0.0f}, {3, 0.0f}}, 2, 4},
        {"a full lap of sound", 8, {{9, 2.0f}, {30, 0.0f}}, 0, 8},
        {"sound across the wrap", 8, {{5, 0.0f}, {5, 1.0f}, {12, 0.0f}}, 0, 8},
        {"a later sound below the first", 8, {{5, 0.0f}, {2, 1.0f}, {3, 0.0f}, {1, 2.0f}, {6, 0.0f}}, 2, 7},
        {"mapped line, a short sound in long silence",
         40000,
         {{1000, 0.0f}, {64, 0.5f}, {90000, 0.0f}},
         1000,
         1064},
        {"mapped line, silence past a lap, then sound", 40000, {{45000, 0.0f}, {10, -3.0f}}, 5000, 5010},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DelayLine line;
        line.SetSize(c.size);
        std::vector<float> ring(static_cast<std::size_t>(c.size), 0.0f);
        std::size_t position = 0;
        for (const Run& run : c.runs)
        {
            for (int32_t i = 0; i < run.count; ++i)
            {
                const float x = run.value == 0.0f ? run.value : run.value + static_cast<float>(i);
                line.Write(x);
                ring[position] = x;
                position = (position + 1) % ring.size();
            }
            for (int32_t d = 1; d <= c.size; ++d)
            {
                const std::size_t slot = (position + ring.size() - static_cast<std::size_t>(d)) % ring.size();
                ASSERT_EQ(std::bit_cast<uint32_t>(line.ReadInt(d)), std::bit_cast<uint32_t>(ring[slot]))
                    << "delay " << d;
            }
        }
        EXPECT_EQ(line.GetWritePosition(), static_cast<int32_t>(position));
        EXPECT_EQ(line.GetStoredFrom(), c.from);
        EXPECT_EQ(line.GetWrittenExtent(), c.extent);
        // A clear forgets the extent: silence after it stores nothing.
        line.Clear();
        for (int32_t i = 0; i < c.size; ++i)
            line.Write(0.0f);
        EXPECT_EQ(line.GetWrittenExtent(), 0);
        for (int32_t d = 1; d <= c.size; ++d)
            ASSERT_EQ(std::bit_cast<uint32_t>(line.ReadInt(d)), 0u) << "after the clear, delay " << d;
    }
}

// A line that heard a short sound late after a long silence (a delay
// coming to rest, cleared on the audio thread) keeps the pages before the
// sound untouched through the clear, and through the silence that wraps
// round over them afterwards.
TEST(DelayLine, AClearAfterALateSoundLeavesThePagesBeforeItUntouched)
{
    constexpr int32_t kSize = 4 * 1024 * 1024; // 16 MiB of samples
    constexpr int32_t kSilence = kSize - 4096;
    DelayLine line;
    line.SetSize(kSize);
    const long before = Testing::ResidentBytes();
    ASSERT_GT(before, 0);
    for (int32_t i = 0; i < kSilence; ++i)
        line.Write(0.0f);
    for (int32_t i = 0; i < 64; ++i)
        line.Write(0.25f);
    // Round the ring in silence: the slots before the sound stay unstored.
    for (int32_t i = 0; i < kSize; ++i)
        line.Write(0.0f);
    EXPECT_EQ(line.GetStoredFrom(), kSilence);
    line.Clear();
    const long grown = Testing::ResidentBytes() - before;
    EXPECT_LT(grown, 1024L * 1024L) << "the line's pages before the sound were touched";
    for (int32_t d : {1, 64, kSize - kSilence, kSize / 2, kSize})
        ASSERT_EQ(std::bit_cast<uint32_t>(line.ReadInt(d)), 0u) << "delay " << d;
}

// Schroeder all-pass: y[n] = g x[n] + x[n-D] - g y[n-D].
std::vector<float> SchroederReference(const std::vector<float>& x, int delay, double g)
{
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double xd = n >= static_cast<std::size_t>(delay) ? x[n - delay] : 0.0;
        const double yd = n >= static_cast<std::size_t>(delay) ? y[n - delay] : 0.0;
        y[n] = g * x[n] + xd - g * yd;
    }
    return std::vector<float>(y.begin(), y.end());
}

TEST(AllpassDelay, ImpulseResponseOfTheShortestSection)
{
    AllpassDelay section;
    section.SetUp(4, 1, 0.5f);
    EXPECT_FLOAT_EQ(section.ProcessSample(1.0f), 0.5f);
    EXPECT_FLOAT_EQ(section.ProcessSample(0.0f), 0.75f);
    EXPECT_FLOAT_EQ(section.ProcessSample(0.0f), -0.375f);
}

TEST(AllpassDelay, MatchesTheSchroederDifferenceEquation)
{
    const struct
    {
        int32_t length;
        int32_t delay;
        float gain;
    } cases[] = {{8, 3, 0.7f}, {16, 7, -0.45f}, {5, 5, 0.6f}};
    std::vector<float> x;
    for (int n = 0; n < 64; ++n)
        x.push_back(std::sin(0.37f * n) + (n == 0 ? 1.0f : 0.0f));
    for (const auto& c : cases)
    {
        AllpassDelay section;
        section.SetUp(c.length, c.delay, c.gain);
        const std::vector<float> reference = SchroederReference(x, c.delay, c.gain);
        for (std::size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(section.ProcessSample(x[n]), reference[n], 1e-5f) << c.delay << " " << n;
    }
}

TEST(AllpassDelay, ModulatedSectionWithoutOffsetIsTheFixedOne)
{
    AllpassDelay fixed;
    AllpassDelay modulated;
    fixed.SetUp(16, 6, 0.5f);
    modulated.SetUp(16, 6, 0.5f);
    for (int n = 0; n < 40; ++n)
    {
        const float x = std::cos(0.21f * n);
        ASSERT_FLOAT_EQ(modulated.ProcessModulated(DelayLine::kLinear, x, 0.0f), fixed.ProcessSample(x)) << n;
    }
}

TEST(AllpassDelay, ModulatedTotalAtOrBelowZeroReadsTheNewestSample)
{
    const float offsets[] = {-6.0f, -50.5f, -1e30f, -INFINITY, NAN, 1e30f};
    for (float offset : offsets)
    {
        AllpassDelay section;
        section.SetUp(8, 6, 0.5f);
        section.ProcessSample(1.0f); // stores v = 1
        // h = newest stored v (1): v = 0 - 0.5, output 0.5 * -0.5 + 1.
        EXPECT_FLOAT_EQ(section.ProcessModulated(DelayLine::kLinear, 0.0f, offset), 0.75f) << offset;
    }
}

TEST(AllpassDelay, ModulatedFractionInterpolatesTheTap)
{
    AllpassDelay section;
    section.SetUp(8, 2, 0.0f); // gain 0: output is the tap itself
    section.ProcessSample(4.0f);
    section.ProcessSample(8.0f);
    // Delay 2 + 0.25: between 4 (delay 2) and 0 (delay 3).
    EXPECT_FLOAT_EQ(section.ProcessModulated(DelayLine::kLinear, 0.0f, 0.25f), 3.0f);
    // Offset -0.5: floor -1 gives delay 1 with fraction 0.5, between the
    // newest sample (0, just written) and the one before (8).
    EXPECT_FLOAT_EQ(section.ProcessModulated(DelayLine::kLinear, 0.0f, -0.5f), 4.0f);
    EXPECT_EQ(section.GetDelay(), 2);
    EXPECT_EQ(section.GetLength(), 8);
}

} // namespace
} // namespace Velkaro::dsp
