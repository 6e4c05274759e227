/*
 * Renders short synthetic samples through a sample player block by block and checks pitch, region
 * ends, looping, cross-fades, level, filtering and resistance to bad data. The usual path is a
 * generated record handed to slot 0, then parameters, then a voice start, then whole blocks whose
 * output is collected and measured for frequency, level or largest step. That order matters,
 * because a new record needs a start before it plays, and changes made during a note may glide or
 * wait for the loop seam. The fixture owns the record while the player works from a raw pointer to
 * it. Expected values are worked out separately from the player, from note formulas, frame counts
 * and smoothing curves, except for one test that compares stored hashes of the output.
 */
#include "engine/voices/Simpler.h"

#include "dsplib/framework/SampleData.h"
#include "tests/engine/voices/VoiceStageHarness.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::VoiceStageHarness;
using Player = Simpler<1u, false>;

constexpr float kRate = 48000.0f;
// One block is 1 ms at kRate and exactly one cycle of the 1 kHz tones used below, so block counts,
// milliseconds and cycles convert directly.
constexpr uint32_t kBlock = 48;
// Note 60 in NoteFrequency's scale. Most records are played with this as their root frequency, so
// a "Freq" of the same value reads them at their own pitch.
constexpr float kMiddleC = 261.62558f;
// Written after the last frame of every test record: a read past the
// sample's end shows up as an output far above any real sample value.
constexpr float kBeyondEnd = 1000.0f;
// The guard values sit inside the record's own buffer, so an overrun of up to this many frames
// reads 1000 and shows in the output instead of touching foreign memory.
constexpr size_t kPadding = 16;

// Equal temperament with note 69 at 440 Hz. The division by 12.0 keeps the fraction of an octave:
// note 60 gives 440 x 2^(-0.75), about 261.63 Hz.
double NoteFrequency(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Frequency and rate are in Hz and the phase is in radians. Each frame is computed from its own
// index in double precision, so no rounding error builds up along a long record, and a phase of
// pi/2 starts the tone on its peak.
std::vector<float> SineFrames(double frequency, double rate, size_t frames, double amplitude = 1.0,
                              double phase = 0.0)
{
    std::vector<float> x(frames);
    for (size_t n = 0; n < frames; ++n)
        x[n] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * n / rate + phase));
    return x;
}

// A mono record of the frames, followed in memory (not in its frame count)
// by the guard values.
std::unique_ptr<SampleData> MakeRecord(const std::vector<float>& frames, float rate)
{
    simd::AlignedFloatVector data(frames.begin(), frames.end());
    data.insert(data.end(), kPadding, kBeyondEnd);
    auto record = std::make_unique<SampleData>(std::move(data), SampleDescription{}, rate);
    // Set to the real length, which leaves the guard values outside the playable sample. It is
    // taken from the argument because the padded vector has already been moved away.
    record->mNumFrames = frames.size();
    return record;
}

// Strongest frequency between 1 Hz and `highest`, by a Hann-windowed DFT
// over `count` frames from `start`, refined by a parabola through the log
// magnitudes of the peak bin and its neighbours.
double PeakFrequency(const std::vector<float>& y, double rate, size_t start, size_t count, double highest)
{
    // Bins are rate / count wide. With 16384 frames at 48 kHz that is about 2.93 Hz, and a limit
    // of 4000 Hz gives bin 1365.
    const size_t lastBin = static_cast<size_t>(highest * count / rate);
    std::vector<double> windowed(count);
    // The window fades both ends of the excerpt to 0, so a tone that does not fit a whole number
    // of cycles leaks little into distant bins and leaves a smooth peak for the parabola.
    for (size_t n = 0; n < count; ++n)
        windowed[n] = y[start + n] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / count));
    // One bin above lastBin is computed as well, because the refinement reads the upper neighbour
    // even when the peak is lastBin itself.
    std::vector<double> magnitude(lastBin + 2, 0.0);
    for (size_t k = 1; k <= lastBin + 1; ++k)
    {
        // Goertzel recurrence for bin k.
        const double w = 2.0 * std::numbers::pi * k / count;
        const double coefficient = 2.0 * std::cos(w);
        double s1 = 0.0;
        double s2 = 0.0;
        for (size_t n = 0; n < count; ++n)
        {
            const double s = windowed[n] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // The expression is the squared magnitude and cannot be negative in exact arithmetic.
        // Rounding can push a nearly empty bin slightly below 0, and the square root would then
        // return NaN.
        magnitude[k] = std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2));
    }
    // The search starts at bin 2 so that the lower neighbour is at least bin 1. Bin 0 is not
    // computed and stays 0, and its logarithm would be minus infinity.
    size_t peak = 2;
    for (size_t k = 2; k <= lastBin; ++k)
        if (magnitude[k] > magnitude[peak])
            peak = k;
    const double a = std::log(magnitude[peak - 1]);
    const double b = std::log(magnitude[peak]);
    const double c = std::log(magnitude[peak + 1]);
    // Vertex of the parabola through the three points, in bins from the peak. Log magnitudes of 1,
    // 2 and 1.5 give 0.5 x (-0.5) / (-1.5), about +0.17, a shift towards the larger neighbour.
    // Equal neighbours give 0.
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double>(peak) + offset) * rate / count;
}

// The first difference compares frame `from` with the one before it. A `from` of 0 is raised to 1,
// since frame 0 has no predecessor. A click or a bad loop seam appears here as one large step.
double MaxStep(const std::vector<float>& y, size_t from)
{
    double step = 0.0;
    for (size_t n = std::max<size_t>(from, 1); n < y.size(); ++n)
        step = std::max(step, static_cast<double>(std::fabs(y[n] - y[n - 1])));
    return step;
}

// An empty vector gives 0. A NaN fails the comparison inside std::max and is passed over, so the
// tests that feed bad data also call AllFinite.
double MaxAbs(const std::vector<float>& y)
{
    double peak = 0.0;
    for (float v : y)
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

bool AllFinite(const std::vector<float>& y)
{
    return std::all_of(y.begin(), y.end(), [](float v) { return std::isfinite(v); });
}

// One player at 48 kHz and a block runner; the five modulation inputs stay
// unconnected.
class SimplerTest : public ::testing::Test
{
protected:
    SimplerTest() : mHarness(Player::kNumInputs, Player::kNumOutputs, kBlock)
    {
        mPlayer.SetSampleRate(kRate);
    }

    // The fixture keeps the record alive while the player reads it. Loading during a note ends
    // that note, so Start has to follow before anything is rendered.
    void Load(const std::vector<float>& frames, float rate = kRate)
    {
        mRecord = MakeRecord(frames, rate);
        mPlayer.SetSlotData(0, mRecord.get());
    }

    // Sets a parameter of slot 0 in its own unit (dB, semitones, Hz or a 0/1 switch), not as a
    // normalized value. SlotParameterIndex turns the offset within the slot into the player's
    // overall index.
    void SetSlot(uint32_t offset, float plain)
    {
        mPlayer.SetPlainParameter(Player::SlotParameterIndex(0, offset), plain);
    }
    void Set(uint32_t index, float plain) { mPlayer.SetPlainParameter(index, plain); }

    // The zone's voice start.
    void Start() { mPlayer.Reset(false); }

    // frames (a multiple of the block) through the player; left and right
    // appended.
    void Render(size_t frames, std::vector<float>& left, std::vector<float>* right = nullptr)
    {
        // Whole blocks are run until the count is reached, so a request for 50 frames would append
        // 96. Callers pass multiples of the block to keep their frame arithmetic exact.
        for (size_t done = 0; done < frames; done += kBlock)
        {
            mHarness.Run(mPlayer, kBlock);
            // The block is copied out at once because the next run writes to the same harness
            // buffers. Appending lets a caller change a parameter between two calls and still get
            // one continuous signal.
            left.insert(left.end(), mHarness.Output(0), mHarness.Output(0) + kBlock);
            if (right != nullptr)
                right->insert(right->end(), mHarness.Output(1), mHarness.Output(1) + kBlock);
        }
    }

    std::vector<float> Render(size_t frames)
    {
        std::vector<float> left;
        Render(frames, left);
        return left;
    }

    // The player outlives each case of a table-driven test, and so do its parameter values. Such
    // tests therefore set what their cases vary, or restore it, before every start.
    Player mPlayer{"Simpler"};
    VoiceStageHarness mHarness;
    std::unique_ptr<SampleData> mRecord;
};

// The pitch must follow the note, both transpositions and the record's own rate together. Note 69
// with coarse -5 and transpose +3 must sound at 440 x 2^(-2/12), about 392 Hz.
TEST_F(SimplerTest, PlaysTheNoteFrequencyFromTheRootNote)
{
    struct Case
    {
        int note;
        float coarse;
        float transpose;
        float sampleRate;
    };
    const Case cases[] = {
        {60, 0.0f, 0.0f, kRate},  {69, 0.0f, 0.0f, kRate},    {48, 0.0f, 0.0f, kRate},
        {81, 0.0f, 0.0f, kRate},  {60, 7.0f, 0.0f, kRate},    {72, 0.0f, -12.0f, kRate},
        {69, -5.0f, 3.0f, kRate}, {69, 0.0f, 0.0f, 44100.0f}, {57, 0.0f, 0.0f, 27778.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "note " << c.note << " coarse " << c.coarse << " transpose "
                                          << c.transpose << " sample rate " << c.sampleRate);
        // Three seconds are enough for the fastest case: note 81 reads the record about 3.36 times
        // as fast, and 18432 output frames last 0.384 s, so about 1.3 s of it is used.
        Load(SineFrames(kMiddleC, c.sampleRate, static_cast<size_t>(3.0f * c.sampleRate), 0.5), c.sampleRate);
        Set(Player::kKeyTrack, 1.0f);
        Set(Player::kFreq, static_cast<float>(NoteFrequency(c.note)));
        Set(Player::kCoarse, c.coarse);
        SetSlot(Player::kSlotTranspose, c.transpose);
        Start();
        // 2048 frames for the filters to settle plus the 16384 that are analysed, which is 384
        // whole blocks.
        const std::vector<float> y = Render(18432);
        const double expected = NoteFrequency(c.note) * std::pow(2.0, (c.coarse + c.transpose) / 12.0);
        const double measured = PeakFrequency(y, kRate, 2048, 16384, 4000.0);
        // The tolerance of 0.2 % is about 3.5 cents, far less than the 6 % of a semitone, so a
        // wrong note or an ignored rate cannot pass.
        EXPECT_NEAR(measured, expected, expected * 2e-3);
    }
}

TEST_F(SimplerTest, ReadIncrementIsTheRatioOfFrequenciesAndRatesWithinItsLimits)
{
    struct Case
    {
        bool keyTrack;
        float freq;
        float root;
        float sampleRate;
        float expected;
    };
    // The increment is freq / root x sample rate / engine rate. 523.25 / 261.63 gives 2, and a 24
    // kHz record at 48 kHz gives 0.5. The last two ratios, 4 million and its inverse, must stop at
    // 256 and 1/256.
    const Case cases[] = {
        {false, 1000.0f, kMiddleC, kRate, 1.0f}, // without key tracking "Freq" is not read
        {true, 523.25116f, kMiddleC, kRate, 2.0f}, {true, kMiddleC, kMiddleC, 24000.0f, 0.5f},
        {true, 40000.0f, 0.01f, kRate, 256.0f},    {true, 0.01f, 40000.0f, kRate, 1.0f / 256.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "freq " << c.freq << " root " << c.root);
        Load(SineFrames(1000.0, c.sampleRate, 4800), c.sampleRate);
        Set(Player::kKeyTrack, c.keyTrack ? 1.0f : 0.0f);
        Set(Player::kFreq, c.freq);
        SetSlot(Player::kSlotRootNote, c.root);
        Start();
        // The increment is read after a block has been processed. At 256 frames per step the
        // record of 4800 frames runs out within this block, and the value must still be readable.
        Render(kBlock);
        EXPECT_NEAR(mPlayer.GetIncrement(0), c.expected, c.expected * 1e-5f);
    }
    // The exact case: no offsets, root at middle C and equal rates.
    Set(Player::kKeyTrack, 0.0f);
    // The last case left the root at 40000 Hz. It has to return to middle C for the ratio to be 1.
    SetSlot(Player::kSlotRootNote, kMiddleC);
    Load(SineFrames(1000.0, kRate, 4800));
    Start();
    Render(kBlock);
    // Compared exactly, because even a tiny error would add up over a long note and move the play
    // position off whole frames, which the frame counts of the later tests rely on.
    EXPECT_EQ(mPlayer.GetIncrement(0), 1.0f);
}

TEST_F(SimplerTest, OneShotEndsAtTheRegionEndWithAFadeAndStaysSilent)
{
    constexpr size_t kFrames = 4800;
    struct Case
    {
        // A fraction of the region counted from where playback begins, so in reverse it is
        // measured back from the region's end. Start 0 covers the whole region in both directions.
        float start;
        bool reverse;
        size_t framesToEnd; // frames read before the end is found
    };
    // The region is 0 .. frames - 2 (trims are taken over frames - 2).
    const Case cases[] = {
        {0.0f, false, kFrames - 2}, {1.0f, false, 1}, // starts on the region's end
        {0.0f, true, kFrames - 2},  {1.0f, true, 1},  {0.5f, false, (kFrames - 2) / 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " reverse " << c.reverse);
        Load(SineFrames(1000.0, kRate, kFrames, 0.5));
        Set(Player::kStart, c.start);
        SetSlot(Player::kSlotReverse, c.reverse ? 1.0f : 0.0f);
        Start();
        // The limit of 1000 blocks stops the loop if a voice fails to end. The count checked below
        // then reports the failure.
        size_t blocks = 0;
        std::vector<float> y;
        do
        {
            Render(kBlock, y);
            ++blocks;
        } while (!mPlayer.IsEnded() && blocks < 1000);
        // The end is found inside a block, so the count is rounded up. 4798 frames take 100
        // blocks, 2399 take 50, and a start on the end itself still takes one.
        EXPECT_EQ(blocks, (c.framesToEnd + kBlock - 1) / kBlock);
        // The last 10 ms before the end are faded towards 0; nothing after it
        // but the filters' decay.
        if (c.framesToEnd > 1000)
        {
            const double body = MaxAbs(std::vector<float>(y.begin() + 100, y.begin() + 1000));
            // These 96 frames are the last 2 ms of a 10 ms fade, where the gain falls from 96 /
            // 480 = 0.2 to 0. A limit of a quarter of the body level leaves a little room for the
            // filters.
            const double tail =
                MaxAbs(std::vector<float>(y.begin() + c.framesToEnd - 96, y.begin() + c.framesToEnd));
            EXPECT_GT(body, 0.4);
            EXPECT_LT(tail, 0.25 * body);
        }
        // The ended voice is run for another 960 frames to show that it neither starts again nor
        // clears its ended state.
        std::vector<float> after;
        Render(20 * kBlock, after);
        EXPECT_LT(MaxAbs(after), 1e-3);
        EXPECT_TRUE(mPlayer.IsEnded());
    }
}

TEST_F(SimplerTest, EndFadeRampsTheLastTenMillisecondsToSilence)
{
    // A 1 kHz sine read at one frame per frame: 10 ms before the region's
    // end its level starts falling linearly, halfway down at 5 ms. Levels are
    // measured over whole cycles centred on the frame.
    constexpr size_t kFrames = 4800;
    constexpr size_t kRegion = kFrames - 2;
    const size_t fade = static_cast<size_t>(kRate * 0.01f);
    // Without key tracking and with the root at middle C the increment is exactly 1, so output
    // frame n corresponds to record frame n and the fade can be located by index.
    Set(Player::kKeyTrack, 0.0f);
    SetSlot(Player::kSlotRootNote, kMiddleC);
    Load(SineFrames(1000.0, kRate, kFrames, 0.5));
    Start();
    std::vector<float> y;
    Render(kFrames, y);
    // The window of 48 frames is one full cycle of the tone, so the result does not depend on
    // phase. The centre must be at least 24 frames from either end of the output.
    const auto rms = [&y](size_t centre)
    {
        double sum = 0.0;
        for (size_t i = centre - 24; i < centre + 24; ++i)
            sum += static_cast<double>(y[i]) * y[i];
        return std::sqrt(sum / 48.0);
    };
    const double body = rms(kRegion / 2);
    ASSERT_GT(body, 0.1);
    // This window ends 24 frames before the fade begins and must still have full level. The next
    // two are centred 240 and 120 frames before the end, where a linear fade over 480 frames
    // stands at 0.5 and 0.25.
    EXPECT_NEAR(rms(kRegion - fade - 48) / body, 1.0, 0.01);
    EXPECT_NEAR(rms(kRegion - fade / 2) / body, 0.5, 0.01);
    EXPECT_NEAR(rms(kRegion - fade / 4) / body, 0.25, 0.01);
}

TEST_F(SimplerTest, RepeatOncePlaysTheRegionASecondTimeAsTheLoopTypeSays)
{
    constexpr size_t kFrames = 4800;
    constexpr size_t kRegion = kFrames - 2;
    struct Case
    {
        float loopType;
        bool secondPassBackward;
    };
    const Case cases[] = {{0.0f, false}, {1.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "loop type " << c.loopType);
        Load(SineFrames(1000.0, kRate, kFrames, 0.5));
        SetSlot(Player::kSlotRepeatOnce, 1.0f);
        SetSlot(Player::kSlotLoopType, c.loopType);
        Start();
        size_t blocks = 0;
        std::vector<double> positions;
        std::vector<float> y;
        do
        {
            Render(kBlock, y);
            // Entry i is the position after i + 1 blocks, which is why the expected value below
            // uses probe + 1.
            positions.push_back(mPlayer.GetPosition(0));
            ++blocks;
        } while (!mPlayer.IsEnded() && blocks < 1000);
        // Both passes have the full region length and the turn costs no extra frame: 2 x 4798 =
        // 9596 frames, or 200 blocks after rounding up.
        EXPECT_EQ(blocks, (2 * kRegion + kBlock - 1) / kBlock);
        // Well into the second pass: forward from the start again, or
        // backward from the end.
        const size_t probe = (kRegion + kRegion / 2) / kBlock;
        if (c.secondPassBackward)
        {
            // With loop type 1 the second pass runs back from the end, so positions fall and the
            // increment itself turns negative.
            EXPECT_LT(positions[probe + 1], positions[probe]);
            EXPECT_LT(mPlayer.GetIncrement(0), 0.0f);
        }
        else
        {
            EXPECT_GT(positions[probe + 1], positions[probe]);
            // The probe is block 149. After 150 blocks, 7200 frames have been read, and 7200 -
            // 4798 puts the second pass at frame 2402.
            EXPECT_NEAR(positions[probe], static_cast<double>((probe + 1) * kBlock - kRegion), 1.0);
        }
        // The second pass sounds as loud as the first.
        EXPECT_GT(MaxAbs(std::vector<float>(y.begin() + kRegion + 500, y.begin() + kRegion + 1500)), 0.4);
        SetSlot(Player::kSlotRepeatOnce, 0.0f);
        SetSlot(Player::kSlotLoopType, 0.0f);
    }
}

// A sample whose loop 12000..24000 holds 250.5 cycles: without a crossfade
// the seam jumps from the peak to the trough.
class SimplerLoopTest : public SimplerTest
{
protected:
    // The odd count makes the loop fractions land on whole frames: 0.25 x 48000 = 12000 and 0.5 x
    // 48000 = 24000.
    static constexpr size_t kFrames = 48001; // loop points are taken over 48000
    static constexpr double kTone = 1002.0;

    // The loop is fully described before the voice starts, so it holds from the first frame. A
    // test that changes a start-time setting such as kStart afterwards has to call Start again.
    void SetUpLoop(float crossFade, float loopType, bool reverse)
    {
        // The phase of pi/2 puts the tone's extremes on the loop points. Frame 12000 comes after
        // 250.5 cycles, in the trough at -0.8, and frame 24000 after 501 cycles, on the peak at
        // +0.8.
        Load(SineFrames(kTone, kRate, kFrames, 0.8, std::numbers::pi / 2.0));
        SetSlot(Player::kSlotLoopOn, 1.0f);
        SetSlot(Player::kSlotLoopStart, 0.25f);
        SetSlot(Player::kSlotLoopStop, 0.5f);
        SetSlot(Player::kSlotCrossFade, crossFade);
        SetSlot(Player::kSlotLoopType, loopType);
        SetSlot(Player::kSlotReverse, reverse ? 1.0f : 0.0f);
        Start();
    }
};

TEST_F(SimplerLoopTest, CrossFadedSeamsMoveNoFurtherPerFrameThanTheToneItself)
{
    // Largest step of the tone itself: 2 pi f / rate x amplitude.
    const double toneStep = 2.0 * std::numbers::pi * kTone / kRate * 0.8;
    struct Case
    {
        float crossFade;
        float loopType;
        bool reverse;
    };
    const Case cases[] = {
        {0.3f, 0.0f, false},  {0.3f, 0.0f, true},
        {0.3f, 1.0f, false},  {1.0f, 0.0f, false}, // clamped to the loop length and the room before it
        {0.05f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "crossfade " << c.crossFade << " type " << c.loopType << " reverse " << c.reverse);
        SetUpLoop(c.crossFade, c.loopType, c.reverse);
        const std::vector<float> y = Render(96000);
        EXPECT_EQ(mPlayer.GetLoopStart(), 12000u);
        EXPECT_EQ(mPlayer.GetLoopEnd(), 24000u);
        EXPECT_TRUE(mPlayer.IsLooping());
        // Past the filters' settling; several seams lie in the range.
        EXPECT_LT(MaxStep(y, 480), 2.0 * toneStep);
        // Two signals in phase under equal-power weights can add up to about 1.41 times their
        // level, here 0.8 x 1.41 = 1.13, so the limit sits a little above that.
        EXPECT_LT(MaxAbs(y), 1.3);
        // A loop that had faded out or stopped would also pass the step test, so the last 100 ms
        // must still carry the tone.
        EXPECT_GT(MaxAbs(std::vector<float>(y.end() - 4800, y.end())), 0.5);
    }
}

TEST_F(SimplerLoopTest, SeamWithoutCrossFadeJumps)
{
    // The fixture's loop really is discontinuous: the test above would see it.
    SetUpLoop(0.0f, 0.0f, false);
    const std::vector<float> y = Render(48000);
    // The loop wraps at frame 24000 from +0.8 to -0.8. A limit of 1.0 leaves room for the filters
    // to soften that step of 1.6, yet is far above what the cross-faded test accepts.
    EXPECT_GT(MaxStep(y, 480), 1.0);
}

TEST_F(SimplerLoopTest, CrossFadeWeightsFollowTheEqualPowerCurve)
{
    constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
    struct Case
    {
        float angle;
        float expected;
    };
    // The cubic meets sin at 0 and pi/2 and folds beyond them.
    const Case cases[] = {
        {0.0f, 0.0f},
        {kHalfPi, 1.0f},
        {-kHalfPi, -1.0f},
        {std::numbers::pi_v<float>, 0.0f},  // folded above pi/2
        {-std::numbers::pi_v<float>, 0.0f}, // folded below -pi/2
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Player::CrossFadeCurve(c.angle), c.expected, 1e-5f) << "angle " << c.angle;
    // Between them it stays within 0.025 of sin, and the two weights' squares
    // sum to within 6 % of 1 along the fade (equal power).
    for (float t = 0.0f; t <= 1.0f; t += 0.0625f)
    {
        // The weights of the two sides of a fade at the same moment: one rises with t while the
        // other runs through the same curve from the far end.
        const float a = Player::CrossFadeCurve(t * kHalfPi);
        const float b = Player::CrossFadeCurve((1.0f - t) * kHalfPi);
        EXPECT_NEAR(a, std::sin(t * kHalfPi), 0.025f) << "t " << t;
        // The accepted range for the sum of squares is 0.94 to 1.00, so the combined power may dip
        // slightly in the middle of the fade but must not rise above that of a single signal.
        EXPECT_NEAR(a * a + b * b, 0.97f, 0.03f) << "t " << t;
        // The fold is a mirror image about pi/2: an overshoot by some angle gives the same weight
        // as falling short by that angle.
        EXPECT_NEAR(Player::CrossFadeCurve(std::numbers::pi_v<float> - t * kHalfPi), a, 1e-5f) << "t " << t;
    }
}

// The looped read takes a plain path for the frames well inside the loop and
// the full one near its seams; together they must give the bits the full
// path alone gave. The hashes were taken from the full path alone, over
// every loop type and direction, with and without a cross-fade, at speeds
// from 1/8 to 64 frames per step (the fastest overshoots the fade).
TEST_F(SimplerLoopTest, LoopedReadKeepsItsBitsThroughSeamsAndCrossFades)
{
    struct Case
    {
        float crossFade;
        float loopType;
        bool reverse;
        float transpose;
        // Tied to exact float results. A change that merely reorders arithmetic in the looped read
        // can alter it without being audible.
        uint64_t hash;
    };
    const Case cases[] = {
        {0.0f, 0.0f, false, 0.0f, 0x66bfa2dababda7a1ull},
        {0.3f, 0.0f, false, 0.0f, 0x729d27eb1c61ea5cull},
        {0.3f, 0.0f, true, 0.0f, 0xe0393c05fb84ac03ull},
        {0.0f, 1.0f, true, 0.0f, 0x39bf469fd8668a6full},
        {0.3f, 1.0f, false, 0.0f, 0x8915eac29341e388ull},
        {0.3f, 1.0f, true, 7.0f, 0x018dedc034d9a97bull},
        {0.05f, 0.0f, false, -36.0f, 0x89f311ea36567ff8ull},
        {0.3f, 1.0f, false, 36.0f, 0xbb738100b4c376b1ull},
        {1.0f, 0.0f, true, 72.0f, 0xf7788ef21190ee5dull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "crossfade " << c.crossFade << " type " << c.loopType
                                          << " reverse " << c.reverse << " transpose " << c.transpose);
        // Set before SetUpLoop, which starts the voice. The read speed is 2^(transpose / 12), so
        // -36 semitones give 1/8 and 72 give 64 frames per step.
        SetSlot(Player::kSlotTranspose, c.transpose);
        SetUpLoop(c.crossFade, c.loopType, c.reverse);
        const std::vector<float> y = Render(48000);
        uint64_t hash = 14695981039346656037ull; // FNV-1a over the output's bits
        for (float v : y)
        {
            uint32_t bits = 0;
            // Copying the raw bits makes the comparison stricter than a float one: 0 and -0
            // compare equal as floats but hash differently.
            std::memcpy(&bits, &v, sizeof bits);
            // The bytes are taken from lowest to highest by shifting, so the hash does not depend
            // on the machine's byte order. The product is meant to wrap modulo 2^64.
            for (int b = 0; b < 4; ++b)
                hash = (hash ^ ((bits >> (8 * b)) & 0xffu)) * 1099511628211ull;
        }
        // A mismatch prints the hash that was actually produced, in the form used by the table
        // above.
        EXPECT_EQ(hash, c.hash) << std::hex << "0x" << hash;
    }
}

TEST_F(SimplerLoopTest, LoopPointChangesWaitForTheSeam)
{
    SetUpLoop(0.0f, 0.0f, false);
    Set(Player::kStart, 0.3f); // inside the loop, 9600 frames before its end
    // SetUpLoop has already started the voice from the earlier start value, so a second start is
    // needed for 0.3 to apply.
    Start();
    Render(kBlock);
    SetSlot(Player::kSlotLoopStart, 0.1f);
    // 101 blocks have now run, 4848 frames, which is short of the seam 9600 frames ahead, so the
    // old loop start must still be in force.
    Render(100 * kBlock);
    EXPECT_EQ(mPlayer.GetLoopStart(), 12000u);
    // In total 221 blocks, or 10608 frames, have passed the seam. The new start, 0.1 x 48000 =
    // 4800, must have been taken over there.
    Render(120 * kBlock);
    EXPECT_EQ(mPlayer.GetLoopStart(), 4800u);
}

// The loop switch moved during a note (a release writing the zone's
// loop-in-release setting): switched off, a forward loop stops at once and a
// back-and-forth loop at its next refresh; switched on, looping starts again
// only while the play position has not passed the loop (12000..24000).
TEST_F(SimplerLoopTest, LoopSwitchDuringANoteStartsOrStopsTheLoopAsThePositionAllows)
{
    struct Case
    {
        const char* name;
        bool loopOn;    // at the voice start
        float loopType; // 0 forward, 1 back and forth
        bool reverse;
        // A forward start of 0.3 lies near frame 14400 and 0.6 near 28800, past the loop's end at
        // 24000. In reverse the fraction counts from the end, so 0.3 lies near 33600, still above
        // the loop start, and 0.8 near 9600, already below it.
        float start;
        bool loopingAfterOneBlock;
        bool loopingAfterTheSeam;
    };
    const Case cases[] = {
        {"forward loop switched off", true, 0.0f, false, 0.3f, false, false},
        {"back and forth switched off", true, 1.0f, false, 0.3f, true, false},
        {"switched on before the loop end", false, 0.0f, false, 0.3f, true, true},
        {"switched on past the loop end", false, 0.0f, false, 0.6f, false, false},
        {"reverse, switched on above the loop start", false, 0.0f, true, 0.3f, true, true},
        {"reverse, switched on below the loop start", false, 0.0f, true, 0.8f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUpLoop(0.0f, c.loopType, c.reverse);
        SetSlot(Player::kSlotLoopOn, c.loopOn ? 1.0f : 0.0f);
        Set(Player::kStart, c.start);
        Start();
        // One block runs before the switch is moved, so that the change reaches a sounding voice
        // instead of being read at its start.
        Render(kBlock);
        ASSERT_EQ(mPlayer.IsLooping(), c.loopOn);
        SetSlot(Player::kSlotLoopOn, c.loopOn ? 0.0f : 1.0f);
        Render(kBlock);
        EXPECT_EQ(mPlayer.IsLooping(), c.loopingAfterOneBlock);
        // Every start lies within 24000 frames of the seam ahead.
        Render(600 * kBlock);
        // 600 blocks are 28800 frames, more than the longest way to a seam, so a change that was
        // waiting for one has taken effect by now.
        EXPECT_EQ(mPlayer.IsLooping(), c.loopingAfterTheSeam);
    }
}

TEST_F(SimplerTest, LoopPointsKeepAMillisecondAndStayInsideTheRegion)
{
    constexpr size_t kFrames = 48000; // 1 ms = 48 frames
    struct Case
    {
        float trimStart;
        float loopStart;
        float loopStop;
        uint32_t expectedStart;
        uint32_t expectedEnd;
    };
    // Loop points are fractions of frames - 1, cut down to whole frames: 0.25 x 47999 = 11999.75
    // gives 11999. The stop is settled first and the start then keeps 48 frames before it, so a
    // loop of 0.8..0.2 ends at 9599 and starts at 9551.
    const Case cases[] = {
        {0.0f, 0.25f, 0.5f, 11999, 23999},     {0.0f, 0.0f, 0.0005f, 0, 48}, // a stop below 1 ms ends at 1 ms
        {0.0f, 0.5f, 0.5f, 23999 - 48, 23999}, // a zero-length loop gets 1 ms before its end
        {0.0f, 0.8f, 0.2f, 9599 - 48, 9599},   // a start beyond the stop likewise
        {0.5f, 0.0f, 0.1f, 23999, 23999 + 48}, // a loop before the region moves into it
        {1.0f, 0.0f, 1.0f, 48000 - 48, 48000}, // a region in the last millisecond
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "trim " << c.trimStart << " loop " << c.loopStart << ".." << c.loopStop);
        Load(SineFrames(1000.0, kRate, kFrames, 0.5));
        SetSlot(Player::kSlotTrimStart, c.trimStart);
        SetSlot(Player::kSlotLoopOn, 1.0f);
        SetSlot(Player::kSlotLoopStart, c.loopStart);
        SetSlot(Player::kSlotLoopStop, c.loopStop);
        Start();
        // The loop points are read after one block has been processed with the new settings.
        Render(kBlock);
        EXPECT_EQ(mPlayer.GetMinLength(), 48u);
        EXPECT_EQ(mPlayer.GetLoopStart(), c.expectedStart);
        EXPECT_EQ(mPlayer.GetLoopEnd(), c.expectedEnd);
    }
}

TEST_F(SimplerTest, NeverReadsPastTheSampleWhateverTheRegionLoopAndPitch)
{
    struct Case
    {
        const char* what;
        size_t frames;
        bool loopOn;
        float loopType;
        bool reverse;
        float trimStart;
        float trimStop;
        float loopStart;
        float loopStop;
        float crossFade;
        bool fastest; // read increment 256
        bool repeatOnce;
    };
    const Case cases[] = {
        {"loop start beyond its stop", 48000, true, 0.0f, false, 0.0f, 1.0f, 0.8f, 0.2f, 1.0f, false, false},
        {"zero-length loop", 48000, true, 1.0f, false, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f, true, false},
        {"loop stop below a millisecond", 48000, true, 0.0f, true, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, true, false},
        {"sample shorter than a millisecond", 5, true, 0.0f, false, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, true,
         false},
        {"two frames looped", 2, true, 1.0f, false, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, true, false},
        {"two frames once", 2, false, 0.0f, true, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, false, true},
        {"region in the last millisecond", 48000, true, 0.0f, false, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, true,
         false},
        {"last millisecond back and forth", 48000, true, 1.0f, true, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, true,
         false},
        {"short one-shot bounced", 100, false, 1.0f, true, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, true, true},
        {"loop before the region", 48000, true, 0.0f, false, 0.5f, 1.0f, 0.0f, 0.1f, 1.0f, false, false},
        {"one-millisecond bounce at full speed", 48000, true, 1.0f, false, 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, true,
         false},
        {"trims crossed", 48000, false, 0.0f, false, 0.9f, 0.1f, 0.0f, 1.0f, 0.0f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Load(SineFrames(1000.0, kRate, c.frames, 0.5));
        SetSlot(Player::kSlotLoopOn, c.loopOn ? 1.0f : 0.0f);
        SetSlot(Player::kSlotLoopType, c.loopType);
        SetSlot(Player::kSlotReverse, c.reverse ? 1.0f : 0.0f);
        SetSlot(Player::kSlotTrimStart, c.trimStart);
        SetSlot(Player::kSlotTrimStop, c.trimStop);
        SetSlot(Player::kSlotLoopStart, c.loopStart);
        SetSlot(Player::kSlotLoopStop, c.loopStop);
        SetSlot(Player::kSlotCrossFade, c.crossFade);
        SetSlot(Player::kSlotRepeatOnce, c.repeatOnce ? 1.0f : 0.0f);
        Set(Player::kKeyTrack, 1.0f);
        // 40000 / 261.63 is about 153, and 36 semitones multiply it by 8 to about 1223, well
        // beyond the limit, so the increment rests at 256.
        Set(Player::kFreq, c.fastest ? 40000.0f : kMiddleC);
        SetSlot(Player::kSlotTranspose, c.fastest ? 36.0f : 0.0f);
        Start();
        std::vector<float> y;
        for (int block = 0; block < 400; ++block)
        {
            Render(kBlock, y);
            // With no slot selected there is no position or loop to check. The output of such a
            // block is still collected and tested at the end.
            if (mPlayer.GetSelectedSlot() < 0)
                continue;
            const double frames = static_cast<double>(c.frames);
            ASSERT_GE(mPlayer.GetPosition(0), 0.0) << "block " << block;
            ASSERT_LE(mPlayer.GetPosition(0), frames) << "block " << block;
            ASSERT_LE(mPlayer.GetTrimEnd(), c.frames);
            // The order trim start <= loop start < loop end <= trim end must hold after every
            // block. The strict comparison in the middle means that even equal loop settings leave
            // a loop of some length.
            ASSERT_LE(mPlayer.GetTrimStart(), mPlayer.GetLoopStart());
            ASSERT_LT(mPlayer.GetLoopStart(), mPlayer.GetLoopEnd());
            ASSERT_LE(mPlayer.GetLoopEnd(), mPlayer.GetTrimEnd());
            // The fade may be as long as the loop but no longer, even when the parameter asks for
            // the maximum.
            ASSERT_LE(mPlayer.GetCrossFade(),
                      static_cast<float>(mPlayer.GetLoopEnd() - mPlayer.GetLoopStart()));
        }
        // The tone has an amplitude of 0.5 and a guard value is 1000. Even a guard mixed in at 1 %
        // would add 10, so the limit of 4 catches partial reads by the interpolation too.
        EXPECT_TRUE(AllFinite(y));
        EXPECT_LT(MaxAbs(y), 4.0); // the guard values behind the sample never show
    }
}

TEST_F(SimplerTest, RecordsWithoutPlayableFramesAreNeverPlayed)
{
    struct Case
    {
        const char* what;
        int32_t channels;
        uint64_t claimedFrames;
        size_t storedFrames;
        float rate;
    };
    const Case cases[] = {
        {"no frames", 1, 0, 0, kRate},
        {"one frame", 1, 1, 1, kRate},
        {"no channels", 0, 100, 100, kRate},
        {"frames claimed but not stored", 1, 100, 0, kRate},
        {"stereo without a right channel", 2, 100, 100, kRate},
        {"no rate", 1, 100, 100, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Filled in by hand instead of through MakeRecord, so that the frame count, channel count,
        // rate and stored data can contradict each other.
        SampleData record;
        record.mNumChannels = c.channels;
        record.mNumFrames = c.claimedFrames;
        record.mSampleRate = c.rate;
        record.mChannels[0].assign(c.storedFrames, 0.5f);
        mPlayer.SetSlotData(0, &record);
        Start();
        // A marker value that silence cannot produce. It tells a player that leaves its buffers
        // alone from one that writes zeros.
        for (uint32_t ch = 0; ch < 2; ++ch)
            std::fill(mHarness.Output(ch), mHarness.Output(ch) + kBlock, 7.0f);
        EXPECT_TRUE(mHarness.Run(mPlayer, kBlock));
        EXPECT_EQ(mPlayer.GetSelectedSlot(), -1);
        EXPECT_TRUE(mPlayer.IsEnded());
        for (uint32_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ(mHarness.Output(ch)[kBlock - 1], 7.0f) << "outputs are left untouched";
        // The record ends with this iteration, so the player has to let go of its pointer first.
        mPlayer.SetSlotData(0, nullptr);
    }
}

TEST_F(SimplerTest, GainAndPanFollowTheBalanceLaw)
{
    struct Case
    {
        float pan;
        float gainDb;
        double left; // relative to the centred voice at 0 dB
        double right;
        float isStereo;
    };
    // The sides follow 2 x (1 - pan) and 2 x pan, times 10^(dB / 20). Pan 0.75 at +20 dB gives 2 x
    // 0.25 x 10 = 5 on the left and 2 x 0.75 x 10 = 15 on the right. For this mono record the
    // stereo flag is 0 only while the pan is centred.
    const Case cases[] = {
        {0.5f, 0.0f, 1.0, 1.0, 0.0f},
        {0.25f, 0.0f, 1.5, 0.5, 1.0f},
        {0.0f, 0.0f, 2.0, 0.0, 1.0f},
        {1.0f, 0.0f, 0.0, 2.0, 1.0f},
        {0.5f, 6.0f, 1.9952623, 1.9952623, 0.0f},
        {0.5f, -20.0f, 0.1, 0.1, 0.0f},
        {0.75f, 20.0f, 5.0, 15.0, 1.0f},
    };
    constexpr double kTone = 1000.0;
    Load(SineFrames(kTone, kRate, 48000, 0.25));
    Start();
    std::vector<float> referenceLeft;
    std::vector<float> referenceRight;
    Render(4800, referenceLeft, &referenceRight);
    // The measurement skips 960 frames and covers 2400, which is 50 whole cycles of the tone.
    const double reference = testing::ToneAmplitude(referenceLeft, kTone, kRate, 960, 2400);
    ASSERT_NEAR(reference, 0.25, 0.01);
    // A mono sample comes out identical on both sides before panning.
    EXPECT_EQ(referenceLeft, referenceRight);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "pan " << c.pan << " gain " << c.gainDb);
        SetSlot(Player::kSlotPan, c.pan);
        SetSlot(Player::kSlotGain, c.gainDb);
        // Gain and pan must be at their targets from the start. If they glided here with their 0.1
        // s, the value measured from 20 ms on would still be far off.
        Start();
        std::vector<float> left;
        std::vector<float> right;
        Render(4800, left, &right);
        // The allowance has a fixed part and a part that grows with the expected ratio, so it also
        // works where a side must be silent.
        EXPECT_NEAR(testing::ToneAmplitude(left, kTone, kRate, 960, 2400) / reference, c.left,
                    1e-3 * (1 + c.left));
        EXPECT_NEAR(testing::ToneAmplitude(right, kTone, kRate, 960, 2400) / reference, c.right,
                    1e-3 * (1 + c.right));
        EXPECT_EQ(mPlayer.GetParameter(Player::kIsStereo), c.isStereo);
    }
}

TEST_F(SimplerTest, GainChangesGlideInsteadOfJumping)
{
    Load(SineFrames(1000.0, kRate, 48000, 0.25));
    Start();
    Render(960);
    SetSlot(Player::kSlotGain, 20.0f);
    const std::vector<float> y = Render(9600);
    // Two cycles right after the change still sound near the old level; the
    // new one (ten times) is reached after the smoother's 0.1 s.
    EXPECT_LT(testing::ToneAmplitude(y, 1000.0, kRate, 0, 96), 0.5);
    EXPECT_NEAR(testing::ToneAmplitude(y, 1000.0, kRate, 7200, 2400), 2.5, 0.05);
}

// The output stage's smoothers step once per frame, each with its own time:
// after a change the output over the unchanged voice's output is the
// smoothed factor, target + (start - target) e^(-5 (j + 1) / (time x rate))
// at frame j.
TEST_F(SimplerTest, GainPanAndVolumeGlideWithTheirOwnTimes)
{
    struct Case
    {
        const char* what;
        uint32_t index;
        float plain;
        // Time in which a change is all but complete: e^(-5) leaves 0.7 % of the distance. Gain
        // and pan take 4800 frames, the main volume 480.
        double time;   // s
        double start;  // smoothed value before the change
        double target; // and after it
        bool panned;   // the left side's factor is 2 (1 - pan)
    };
    const Case cases[] = {
        {"slot gain", Player::SlotParameterIndex(0, Player::kSlotGain), 20.0f, 0.1, 1.0, 10.0, false},
        {"slot pan", Player::SlotParameterIndex(0, Player::kSlotPan), 1.0f, 0.1, 0.5, 1.0, true},
        {"main volume", Player::kMainVolume, 6.0f, 0.01, 1.0, std::pow(10.0, 6.0 / 20.0), false},
    };
    constexpr size_t kBefore = 960;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Load(SineFrames(1000.0, kRate, 48000, 0.25));
        // The previous case left one of these three changed, and the reference run needs all of
        // them neutral.
        SetSlot(Player::kSlotGain, 0.0f);
        SetSlot(Player::kSlotPan, 0.5f);
        Set(Player::kMainVolume, 0.0f);
        Start();
        const std::vector<float> reference = Render(kBefore + 9600);
        // Both runs start on the same frame of the same record, so they differ only by the
        // smoothed factor and can be divided frame by frame. This works because the factor is
        // applied after the filters, whose memory would otherwise smear it.
        Start();
        std::vector<float> y = Render(kBefore);
        Set(c.index, c.plain);
        Render(9600, y);
        for (size_t n = kBefore; n < y.size(); ++n)
        {
            // Close to the tone's zero crossings the division would magnify rounding errors, so
            // those frames are left out.
            if (std::fabs(reference[n]) < 0.05f)
                continue;
            const double j = static_cast<double>(n - kBefore);
            // The first frame after the change has already moved by one step, hence j + 1. For the
            // slot gain it is 10 - 9 x e^(-5 / 4800), about 1.009.
            const double value =
                c.target + (c.start - c.target) * std::exp(-5.0 * (j + 1.0) / (c.time * kRate));
            const double factor = c.panned ? 2.0 * (1.0 - value) : value;
            ASSERT_NEAR(y[n] / reference[n], factor, 2e-3 * (1.0 + factor)) << "frame " << j;
        }
    }
}

// The filter value f sets the low-pass to min(20000 x 2^(10 f), 20000) Hz and
// the high-pass to max(20 x 2^(10 f), 20) Hz; a change glides by one step of
// the 4 ms smoother per block.
TEST_F(SimplerTest, FilterValueSweepsTheCutoffsAndGlidesPerBlock)
{
    // First coefficient of a second-order state-variable filter with a damping of about the square
    // root of 2. It falls steadily as the cutoff rises towards half the rate, so comparing it is
    // the same as comparing cutoffs.
    const auto a1 = [](double cutoff)
    {
        const double g = std::tan(std::numbers::pi * cutoff / kRate);
        return 1.0 / (1.0 + g * (g + 1.4142071));
    };
    struct Case
    {
        float filter;
        double low;
        double high;
    };
    // One value drives both filters, each in its own half. At -0.5 the low-pass is at 20000 / 2^5
    // = 625 Hz and the high-pass rests at 20 Hz; at 0.5 the high-pass is at 20 x 2^5 = 640 Hz and
    // the low-pass is fully open.
    const Case cases[] = {{0.0f, 20000.0, 20.0},
                          {-0.5f, 625.0, 20.0},
                          {0.5f, 20000.0, 640.0},
                          {-1.0f, 19.53125, 20.0},
                          {1.0f, 20000.0, 20480.0}};
    Load(SineFrames(1000.0, kRate, 48000, 0.25));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "filter " << c.filter);
        Set(Player::kFilter, c.filter);
        Start();
        // A single block is enough to reach the target, since a voice start takes the filter value
        // over without gliding.
        Render(kBlock);
        EXPECT_NEAR(mPlayer.GetLowPass().a1, a1(c.low), 1e-5 * a1(c.low));
        EXPECT_NEAR(mPlayer.GetHighPass().a1, a1(c.high), 1e-5 * a1(c.high));
    }

    Set(Player::kFilter, 0.0f);
    Start();
    Render(kBlock);
    Set(Player::kFilter, -0.5f);
    constexpr int kBlocks = 20;
    Render(kBlocks * kBlock);
    // The time constant is counted in frames, 0.004 x 48000 = 192, but only one step is made per
    // block. 20 steps leave e^(-100 / 192), about 0.59 of the distance, so f is near -0.20 and the
    // low-pass near 4.9 kHz instead of 625 Hz.
    const double f = -0.5 * (1.0 - std::exp(-5.0 * kBlocks / (0.004 * kRate)));
    const double low = 20000.0 * std::exp2(10.0 * f);
    EXPECT_NEAR(mPlayer.GetLowPass().a1, a1(low), 1e-4 * a1(low));
}

TEST_F(SimplerTest, MainVolumeAtItsMinimumIsSilence)
{
    struct Case
    {
        float volumeDb;
        bool silent;
    };
    // The minimum is a true zero and not a gain of -12 dB, which would be about 0.25. Just above
    // it, -11.9 dB still passes 0.5 x 0.254, about 0.127.
    const Case cases[] = {{-12.0f, true}, {-11.9f, false}, {0.0f, false}};
    Load(SineFrames(1000.0, kRate, 48000, 0.5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volumeDb);
        Set(Player::kMainVolume, c.volumeDb);
        Start();
        const std::vector<float> y = Render(2400);
        if (c.silent)
            EXPECT_EQ(MaxAbs(y), 0.0);
        else
            EXPECT_GT(MaxAbs(y), 0.1);
    }
}

TEST_F(SimplerTest, RandomStartOffsetsFollowTheGenerator)
{
    constexpr size_t kFrames = 48000;
    Load(SineFrames(1000.0, kRate, kFrames, 0.5));
    const double region = static_cast<double>(kFrames - 2);

    Set(Player::kPhaseRetrigMode, 1.0f);
    constexpr uint32_t kSeed = 0x12345678u;
    // The test runs its own generator from the same seed, so the two agree only if the player
    // draws exactly one number per voice start.
    mPlayer.SetRandomSeed(kSeed);
    uint32_t reference = kSeed;
    for (int note = 0; note < 4; ++note)
    {
        Start();
        mHarness.Run(mPlayer, kBlock);
        // Dividing by 2^32 turns the draw into a fraction from 0 up to but not including 1, which
        // is then scaled to the region.
        const double start = region * (testing::XorShift32(reference) / 4294967296.0);
        // A start within the last block rests on the region's end.
        EXPECT_NEAR(mPlayer.GetPosition(0), std::min(start + kBlock, region), 1e-6) << "note " << note;
    }

    Set(Player::kPhaseRetrigMode, 0.0f);
    Set(Player::kStart, 0.25f);
    for (int note = 0; note < 2; ++note)
    {
        Start();
        mHarness.Run(mPlayer, kBlock);
        // In this mode every note starts at the same place: 47998 x 0.25 = 11999.5, which keeps
        // its half frame, plus the 48 frames of the block.
        EXPECT_NEAR(mPlayer.GetPosition(0), region * 0.25 + kBlock, 1e-3) << "note " << note;
    }
}

TEST_F(SimplerTest, BadValuesNeverReachTheOutput)
{
    struct Case
    {
        const char* what;
        uint32_t index;
        float value;
        // Selects the setter: true passes the value as a normalized one, false in the parameter's
        // own unit. The two have separate conversions through which a NaN or an outlier could
        // slip.
        bool normalized;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"frequency NaN", Player::kFreq, nan, false},
        {"root note 0", Player::SlotParameterIndex(0, Player::kSlotRootNote), 0.0f, false},
        {"root note NaN", Player::SlotParameterIndex(0, Player::kSlotRootNote), nan, false},
        {"gain infinite", Player::SlotParameterIndex(0, Player::kSlotGain), inf, false},
        {"gain NaN", Player::SlotParameterIndex(0, Player::kSlotGain), nan, false},
        {"pan NaN", Player::SlotParameterIndex(0, Player::kSlotPan), nan, false},
        {"filter NaN", Player::kFilter, nan, false},
        {"filter far out", Player::kFilter, 50.0f, false},
        {"volume NaN", Player::kMainVolume, nan, false},
        {"volume huge", Player::kMainVolume, 1.0e9f, false},
        {"crossfade NaN", Player::SlotParameterIndex(0, Player::kSlotCrossFade), nan, false},
        {"loop start NaN", Player::SlotParameterIndex(0, Player::kSlotLoopStart), nan, true},
        {"trim stop far out", Player::SlotParameterIndex(0, Player::kSlotTrimStop), 9.0f, true},
        {"start NaN", Player::kStart, nan, true},
        {"fine NaN", Player::kFine, nan, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh player for each case, so that no bad value or filter state carries over into the
        // next.
        Player player("Simpler");
        player.SetSampleRate(kRate);
        auto record = MakeRecord(SineFrames(1000.0, kRate, 48000, 0.5), kRate);
        player.SetSlotData(0, record.get());
        // Looping, cross-fade and key tracking are switched on so that the player really uses the
        // parameters being spoilt. "Freq", for one, is not read without key tracking.
        player.SetPlainParameter(Player::SlotParameterIndex(0, Player::kSlotLoopOn), 1.0f);
        player.SetPlainParameter(Player::SlotParameterIndex(0, Player::kSlotCrossFade), 0.2f);
        player.SetPlainParameter(Player::kKeyTrack, 1.0f);
        if (c.normalized)
            player.SetParameter(c.index, c.value);
        else
            player.SetPlainParameter(c.index, c.value);
        player.Reset(false);
        std::vector<float> y;
        for (int block = 0; block < 200; ++block)
        {
            mHarness.Run(player, kBlock);
            y.insert(y.end(), mHarness.Output(0), mHarness.Output(0) + kBlock);
            y.insert(y.end(), mHarness.Output(1), mHarness.Output(1) + kBlock);
        }
        EXPECT_TRUE(AllFinite(y));
        // A wide limit on purpose: a huge but finite setting may legitimately end up loud at its
        // maximum, and only a runaway value should fail.
        EXPECT_LT(MaxAbs(y), 100.0);
    }
}

TEST_F(SimplerTest, NonFiniteSampleValuesAreSilencedAndTheVoiceRecovers)
{
    std::vector<float> frames = SineFrames(1000.0, kRate, 24000, 0.5);
    // A NaN or infinity that entered the recursive filters would stay in their state and spoil
    // every later frame.
    frames[2000] = std::numeric_limits<float>::quiet_NaN();
    frames[2001] = std::numeric_limits<float>::infinity();
    frames[2002] = -std::numeric_limits<float>::infinity();
    Load(frames);
    Start();
    const std::vector<float> y = Render(9600);
    EXPECT_TRUE(AllFinite(y));
    // The second half of the output lies well past the bad frames, so its normal level shows that
    // the voice has recovered and was not simply muted.
    EXPECT_GT(MaxAbs(std::vector<float>(y.begin() + 4800, y.end())), 0.4);
}

TEST_F(SimplerTest, StaysStableAtLowEngineRates)
{
    // At each of these rates the open low-pass cutoff of 20000 Hz lies above half the rate, where
    // tan(pi x cutoff / rate) no longer describes a usable filter.
    for (float rate : {8000.0f, 11025.0f, 22050.0f})
    {
        SCOPED_TRACE(::testing::Message() << "rate " << rate);
        Player player("Simpler");
        player.SetSampleRate(rate);
        auto record = MakeRecord(SineFrames(440.0, rate, 16000, 0.5), rate);
        player.SetSlotData(0, record.get());
        player.Reset(false);
        // Its own harness with blocks of 8 frames, so that steps made once per block come more
        // often than in the other tests.
        VoiceStageHarness harness(Player::kNumInputs, Player::kNumOutputs, 8);
        std::vector<float> y;
        for (int block = 0; block < 1000; ++block)
        {
            harness.Run(player, 8);
            y.insert(y.end(), harness.Output(0), harness.Output(0) + 8);
        }
        EXPECT_TRUE(AllFinite(y));
        EXPECT_LT(MaxAbs(y), 1.0);
        EXPECT_GT(MaxAbs(y), 0.3);
    }
}

TEST_F(SimplerTest, ReplacingThePlayingRecordStopsTheNoteUntilTheNextStart)
{
    Load(SineFrames(1000.0, kRate, 48000, 0.5));
    Start();
    Render(kBlock);
    // Much shorter than the first record. A voice that kept its old bounds would soon run beyond
    // these 100 frames.
    auto other = MakeRecord(SineFrames(500.0, kRate, 100, 0.5), kRate);
    mPlayer.SetSlotData(0, other.get());
    EXPECT_TRUE(mPlayer.IsEnded());
    // The marker must survive the next run, which shows that the stopped voice writes nothing at
    // all, not even silence.
    std::fill(mHarness.Output(0), mHarness.Output(0) + kBlock, 7.0f);
    mHarness.Run(mPlayer, kBlock);
    EXPECT_EQ(mHarness.Output(0)[0], 7.0f);
    Start();
    const std::vector<float> y = Render(kBlock);
    EXPECT_EQ(mPlayer.GetSelectedSlot(), 0);
    // The region must come from the new record and not from the 48000 frames of the old one.
    EXPECT_LE(mPlayer.GetTrimEnd(), 100u);
    EXPECT_LT(MaxAbs(y), 4.0);
}

TEST_F(SimplerTest, ProcessingAllocatesNothing)
{
    Load(SineFrames(1000.0, kRate, 48000, 0.5));
    SetSlot(Player::kSlotLoopOn, 1.0f);
    SetSlot(Player::kSlotLoopStart, 0.1f);
    SetSlot(Player::kSlotLoopStop, 0.2f);
    SetSlot(Player::kSlotCrossFade, 0.5f);
    // Counting begins after the record has been built and the slot set, as these may allocate. The
    // loops below call the harness directly because Render grows a vector.
    Velkaro::Testing::ScopedAllocationCount count;
    for (int note = 0; note < 3; ++note)
    {
        Start();
        // 300 blocks are 14400 frames. The loop ends near frame 9600, so each note passes through
        // a cross-fade and a seam.
        for (int block = 0; block < 300; ++block)
        {
            // The gain changes in mid-note, by a different amount for each note, so the smoothers
            // are running while allocations are counted.
            if (block == 100)
                SetSlot(Player::kSlotGain, -6.0f + note);
            mHarness.Run(mPlayer, kBlock);
        }
    }
    // Also covers a voice that leaves its loop while playing.
    SetSlot(Player::kSlotLoopOn, 0.0f);
    for (int block = 0; block < 100; ++block)
        mHarness.Run(mPlayer, kBlock);
    EXPECT_EQ(count.GetCount(), 0u);
}

// Each player holds its own copy of the shared bar table, the record has one
// step per entry, and the record's value picks the entry.
TEST(SimplerTimeStretchBars, RecordStepsPickTheEntriesOfThePlayersOwnTable)
{
    // The entries are powers of two and exactly representable, so they can be compared without a
    // tolerance.
    const Player::TimeStretchBarTable expected = {1.0f / 32, 1.0f / 16, 1.0f / 8, 1.0f / 4, 1.0f / 2,
                                                  1.0f,      2.0f,      4.0f,     8.0f};
    EXPECT_EQ(Player::GetTimeStretchBarTable(), expected);
    EXPECT_EQ(&Player::GetTimeStretchBarTable(), &Player::GetTimeStretchBarTable());

    Player player("Simpler");
    EXPECT_EQ(player.GetTimeStretchBars(), expected);
    // Different addresses with equal contents: the player reads its own copy, while the static
    // call above returns the same shared table each time.
    EXPECT_NE(&player.GetTimeStretchBars(), &Player::GetTimeStretchBarTable());

    const uint32_t bars = Player::SlotParameterIndex(0, Player::kSlotTimeStretchBars);
    EXPECT_EQ(player.GetParameterRecord(bars).GetStepCount(), static_cast<float>(expected.size()));
    EXPECT_EQ(player.GetTimeStretchBarLength(0), 1.0f / 16) << "default entry 1";

    const struct
    {
        float plain;
        float length;
    } cases[] = {{0.0f, 1.0f / 32}, {4.0f, 1.0f / 2}, {5.0f, 1.0f}, {8.0f, 8.0f}};
    // The plain value is the index of the entry: 4 picks 1/2, and 8 picks the last of the nine, 8
    // bars.
    for (const auto& c : cases)
    {
        player.SetParameterPlain(bars, c.plain);
        EXPECT_EQ(player.GetTimeStretchBarLength(0), c.length) << "plain " << c.plain;
    }
}

} // namespace
} // namespace Velkaro::dsp
