/*
 * Drives the rotary-speaker C API with GoogleTest: parameters are set by number, interleaved
 * stereo blocks are processed in place, and the outcome is read from the samples or straight from
 * the public fields of the rotary and its rotors, filters and comb. Both rotors start out stopped,
 * so a test that needs them turning first sets parameter 3 to 0. Calls may be longer than
 * DSP_ROTARY_MAX_FRAMES, and several tests pass such lengths on purpose. Expected numbers are
 * worked out in the tests, so a changed default or time constant shows up as a failure here.
 */
#include "dsplib/c/dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{

// Lets unique_ptr release the C object through its own free function, also when a failed ASSERT
// leaves the test early.
struct RotaryDeleter
{
    void operator()(dsp_rotary* rotary) const { dsp_rotary_free(rotary); }
};
using RotaryPtr = std::unique_ptr<dsp_rotary, RotaryDeleter>;

// Used for rotors made on their own. The horn and drum pointers inside a rotary are only borrowed
// by the tests and are not wrapped in this.
struct RotorDeleter
{
    void operator()(dsp_rotarySpeaker* rotor) const { dsp_rotarySpeaker_free(rotor); }
};
using RotorPtr = std::unique_ptr<dsp_rotarySpeaker, RotorDeleter>;

RotaryPtr MakeRotary(float rate = 44100.0f)
{
    RotaryPtr rotary(dsp_rotary_make());
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_NE(rotary, nullptr);
    dsp_rotary_setSampleRate(rotary.get(), rate);
    return rotary;
}

// The fixed default seed gives the same samples on every run. A frame is a left and right pair, so
// 512 frames give 1024 floats, each within the amplitude.
std::vector<float> Noise(int frames, float amplitude, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> stereo(2 * static_cast<std::size_t>(frames));
    for (float& v : stereo)
        v = uniform(random);
    return stereo;
}

// Runs the buffer through the rotary in calls of the given length.
void ProcessInCalls(dsp_rotary* rotary, std::vector<float>& stereo, int callFrames)
{
    const int frames = static_cast<int>(stereo.size() / 2);
    for (int at = 0; at < frames; at += callFrames)
    {
        // The last call takes what is left: 132300 frames in calls of 8192 end with one of 1228.
        const int n = std::min(callFrames, frames - at);
        // Input and output are the same memory, so this also covers in-place processing. The
        // factor 2 turns a frame position into a float position.
        dsp_rotary_process(n, stereo.data() + 2 * at, stereo.data() + 2 * at, rotary);
    }
}

// The bounds count floats, not frames, so callers double their frame positions. An end past the
// buffer is cut to its size, and an empty range gives 0.
float Peak(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i)
        peak = std::max(peak, std::abs(v[i]));
    return peak;
}

} // namespace

TEST(DspRotary, MakeSetsTheDocumentedParameterValues)
{
    RotaryPtr rotary(dsp_rotary_make());
    struct Case
    {
        int index;
        float value;
    };
    // Parameter 3 is the stop switch and starts at 1. Index -1 has no parameter and has to read as
    // 0.
    const Case cases[] = {{0, 0},     {1, 0},     {2, 0},    {3, 1},    {4, 0},     {5, 0.78f},
                          {6, 0.65f}, {7, 8.16f}, {8, 6.8f}, {9, 0.5f}, {10, 0.5f}, {11, 0.5f},
                          {12, 1},    {13, 0.6f}, {14, 0},   {20, 0},   {27, 0},    {28, 0},
                          {29, 0},    {30, 0},    {31, 0},   {-1, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(dsp_rotary_get(c.index, rotary.get()), c.value) << "parameter " << c.index;
    // Both knobs stand at 0.5, whose cube is 0.125: 0.2 x 0.125 + 0.005 = 0.03 for the horn and
    // 0.2 x 0.125 + 0.0016 = 0.0266 for the drum.
    EXPECT_NEAR(rotary->horn->acceleration, 0.03f, 1e-6f);
    EXPECT_NEAR(rotary->drum->acceleration, 0.0266f, 1e-6f);
    // The stop switch is on, so both targets are the crawl speed 0.05 and not the slow or fast
    // speeds held in parameters 5 to 8.
    EXPECT_FLOAT_EQ(rotary->horn->targetSpeed, 0.05f);
    EXPECT_FLOAT_EQ(rotary->drum->targetSpeed, 0.05f);
    EXPECT_EQ(rotary->fresh, 1);
    EXPECT_EQ(rotary->clickPending, 0);
    EXPECT_EQ(rotary->horn->crossover->type, DSP_FBIQUAD_HIGHPASS);
    EXPECT_EQ(rotary->drum->crossover->type, DSP_FBIQUAD_LOWPASS);
}

// The three points lie on 1 - 2 cos(2 pi i / size): -1 at the start, 1 at a quarter and 3 at the
// half. The quarter point has the widest tolerance because the curve is steepest there.
TEST(DspRotary, RotorWaveTableRunsFromMinusOneToThree)
{
    RotorPtr rotor(dsp_rotarySpeaker_make());
    const float* table = rotor->waveTable->table;
    EXPECT_NEAR(table[0], -1.0f, 1e-6f);
    EXPECT_NEAR(table[DSP_ROTOR_TABLE_SIZE / 2], 3.0f, 1e-5f);
    EXPECT_NEAR(table[DSP_ROTOR_TABLE_SIZE / 4], 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(rotor->speed, 0.05f);
    EXPECT_FLOAT_EQ(rotor->depth, 8.0f);
    EXPECT_FLOAT_EQ(rotor->crossover->frequency, 400.0f);
}

// The speed nears 0.05 from above: it may stand still between calls but not rise, and it has not
// landed after 120 calls of 512 frames, about 1.4 s at 44.1 kHz.
TEST(DspRotary, StoppedRotorsCrawlDownAndFadeOut)
{
    RotaryPtr rotary = MakeRotary();
    std::vector<float> silence(2 * 512, 0.0f);
    float lastHorn = rotary->horn->speed;
    for (int call = 0; call < 120; ++call)
    {
        dsp_rotary_process(512, silence.data(), silence.data(), rotary.get());
        EXPECT_LE(rotary->horn->speed, lastHorn);
        EXPECT_GT(rotary->horn->speed, 0.05f);
        lastHorn = rotary->horn->speed;
    }
    EXPECT_LT(rotary->horn->speed, 0.06f);
    EXPECT_LT(rotary->drum->speed, 0.06f);
    EXPECT_EQ(rotary->horn->levelTarget, 0.0f);
    EXPECT_EQ(rotary->drum->levelTarget, 0.0f);
}

TEST(DspRotary, RotorTargetsFollowStopFastAndDrumMode)
{
    struct Case
    {
        float stop, fast, drumMode, horn, drum;
    };
    // Stop overrides everything with 0.05. Otherwise the horn runs at 0.78 or 8.16, while the drum
    // depends on its mode: 0 keeps it at the crawl, 1 turns it only at fast, 2 lets it follow both
    // speeds.
    const Case cases[] = {
        {1, 0, 0, 0.05f, 0.05f}, {1, 1, 2, 0.05f, 0.05f}, {0, 0, 0, 0.78f, 0.05f}, {0, 1, 0, 8.16f, 0.05f},
        {0, 0, 1, 0.78f, 0.05f}, {0, 1, 1, 8.16f, 6.8f},  {0, 0, 2, 0.78f, 0.65f}, {0, 1, 2, 8.16f, 6.8f},
    };
    for (const auto& c : cases)
    {
        RotaryPtr rotary = MakeRotary();
        dsp_rotary_set(14, rotary.get(), c.drumMode);
        dsp_rotary_set(1, rotary.get(), c.fast);
        // Stop is set last, so releasing it has to pick up the mode and speed that were stored
        // while the rotors were still stopped.
        dsp_rotary_set(3, rotary.get(), c.stop);
        EXPECT_FLOAT_EQ(rotary->horn->targetSpeed, c.horn) << c.stop << c.fast << c.drumMode;
        EXPECT_FLOAT_EQ(rotary->drum->targetSpeed, c.drum) << c.stop << c.fast << c.drumMode;
        // A running rotary aims both levels at 0.6, the value of parameter 13, even when the
        // drum's mode leaves it crawling.
        if (c.stop == 0)
        {
            EXPECT_FLOAT_EQ(rotary->horn->levelTarget, 0.6f);
            EXPECT_FLOAT_EQ(rotary->drum->levelTarget, 0.6f);
        }
    }
}

TEST(DspRotary, AccelerationKnobsMapThroughTheCube)
{
    struct Case
    {
        int index;
        float knob, acceleration;
    };
    // The acceleration is 0.2 x knob^3 plus a floor, 0.005 for the horn (9) and 0.0016 for the
    // drum (10), so a knob at 0 still lets the speed change.
    const Case cases[] = {
        {9, 1, 0.205f}, {9, 0, 0.005f}, {10, 1, 0.2016f}, {10, 0, 0.0016f}, {9, 0.5f, 0.03f}};
    for (const auto& c : cases)
    {
        RotaryPtr rotary = MakeRotary();
        dsp_rotary_set(c.index, rotary.get(), c.knob);
        const dsp_rotarySpeaker* rotor = c.index == 9 ? rotary->horn : rotary->drum;
        EXPECT_NEAR(rotor->acceleration, c.acceleration, 1e-6f);
        // Reading the parameter back gives the knob position, not the acceleration derived from
        // it.
        EXPECT_FLOAT_EQ(dsp_rotary_get(c.index, rotary.get()), c.knob);
    }
}

// Every model row must land on the right filters: a column mix-up would go
// unnoticed by ear for a while but is a different cabinet.
TEST(DspRotary, ModelSwitchingLoadsTheCabinetIntoItsFilters)
{
    // Twelve different values, so two swapped columns cannot cancel out in the comparison.
    const float custom[12] = {900, 0.8f, 250, 1.2f, 1800, 2.0f, 4, 300, 1.5f, -5, 3000, 0.9f};
    struct Case
    {
        float model;
        int row;
        bool customCombSet;
        float comb1Hz;
    };
    // Row -1 stands for the custom values. Models below 0 and NaN fall back to row 0, and anything
    // above 3 acts as the custom model. Parameter 28 picks the custom model's comb: 883 Hz when
    // set, 1107 Hz when not.
    const Case cases[] = {
        {0, 0, false, 883},     {1, 1, false, 1107},
        {2, 2, false, 1107},    {3, -1, false, 1107},
        {3, -1, true, 883},     {7, -1, false, 1107},
        {-5, 0, false, 883},    {std::numeric_limits<float>::quiet_NaN(), 0, false, 883},
        {1e30f, -1, true, 883},
    };
    for (const auto& c : cases)
    {
        RotaryPtr rotary = MakeRotary(48000.0f);
        for (int i = 0; i < 12; ++i)
            dsp_rotary_set(15 + i, rotary.get(), custom[i]);
        dsp_rotary_set(28, rotary.get(), c.customCombSet ? 1.0f : 0.0f);
        // The model is chosen after the custom values are stored, so the switch itself has to load
        // them into the filters.
        dsp_rotary_set(4, rotary.get(), c.model);
        const float* v = c.row >= 0 ? dsp_rotary_type_co_freqs[c.row] : custom;
        const dsp_fbiquad* filters[5] = {rotary->horn->crossover, rotary->drum->crossover, rotary->eqA,
                                         rotary->eqB, rotary->toneLowPass};
        // Column order is frequency then Q for both crossovers, frequency, Q and gain for each of
        // the two EQs, then frequency and Q for the tone low-pass. Filters without a gain column
        // must hold gain 0.
        const float expected[5][3] = {
            {v[0], v[1], 0}, {v[2], v[3], 0}, {v[4], v[5], v[6]}, {v[7], v[8], v[9]}, {v[10], v[11], 0}};
        for (int f = 0; f < 5; ++f)
        {
            EXPECT_FLOAT_EQ(filters[f]->frequency, expected[f][0]) << "model " << c.model << " filter " << f;
            EXPECT_FLOAT_EQ(filters[f]->q, expected[f][1]) << "model " << c.model << " filter " << f;
            EXPECT_FLOAT_EQ(filters[f]->gain, expected[f][2]) << "model " << c.model << " filter " << f;
            EXPECT_FLOAT_EQ(filters[f]->sampleRate, 48000.0f);
        }
        EXPECT_FLOAT_EQ(rotary->comb1->frequency, c.comb1Hz) << "model " << c.model;
        // The delay is one period of the comb frequency in whole frames: 48000 / 883 = 54.4 gives
        // 54, and 48000 / 1107 = 43.4 gives 43.
        EXPECT_EQ(rotary->comb1->delay, static_cast<int>(std::lround(48000.0f / c.comb1Hz)));
        // This fails for NaN as well as for negatives, since any comparison with NaN is false.
        EXPECT_GE(dsp_rotary_get(4, rotary.get()), 0.0f);

        std::vector<float> block = Noise(512, 0.5f);
        dsp_rotary_process(512, block.data(), block.data(), rotary.get());
        for (float x : block)
            ASSERT_TRUE(std::isfinite(x)) << "model " << c.model;
    }
}

TEST(DspRotary, ModelTableHoldsTheThreeCabinets)
{
    // One spot check or more per row: the horn crossover's frequency, the first EQ's gain, and the
    // tone low-pass's frequency and Q.
    EXPECT_FLOAT_EQ(dsp_rotary_type_co_freqs[0][0], 700.0f);
    EXPECT_FLOAT_EQ(dsp_rotary_type_co_freqs[1][6], 5.0f);
    EXPECT_FLOAT_EQ(dsp_rotary_type_co_freqs[2][10], 6000.0f);
    EXPECT_FLOAT_EQ(dsp_rotary_type_co_freqs[2][11], 3.5f);
}

// The rotors' feedback, the tone chain and the combs are all stable: a loud
// input stays bounded and its tail dies away once the input stops.
TEST(DspRotary, OutputStaysBoundedAndDecaysAfterTheInputStops)
{
    struct Case
    {
        int model;
        float fast;
        float rate;
        int callFrames;
    };
    const Case cases[] = {{0, 1, 44100, 32}, {1, 0, 48000, 256}, {2, 1, 96000, 1000}, {0, 0, 44100, 8192}};
    for (const auto& c : cases)
    {
        RotaryPtr rotary = MakeRotary(c.rate);
        dsp_rotary_set(4, rotary.get(), static_cast<float>(c.model));
        dsp_rotary_set(3, rotary.get(), 0);
        dsp_rotary_set(14, rotary.get(), 2);
        dsp_rotary_set(1, rotary.get(), c.fast);
        const int second = static_cast<int>(c.rate);
        std::vector<float> signal = Noise(second, 1.0f);
        // One second of noise is followed by two seconds of zeros, which resize appends.
        signal.resize(2 * static_cast<std::size_t>(3 * second), 0.0f);
        ProcessInCalls(rotary.get(), signal, c.callFrames);
        for (float x : signal)
            ASSERT_TRUE(std::isfinite(x)) << "model " << c.model;
        // Floats 0 to 2 x second are the noisy first second. The decay check starts at frame 2 x
        // second, a full second after the noise ends.
        EXPECT_LT(Peak(signal, 0, 2 * second), 60.0f) << "model " << c.model;
        EXPECT_LT(Peak(signal, 2 * 2 * second), 1e-3f) << "model " << c.model;
    }
}

TEST(DspRotary, LongCallsMatchTheSameFramesInCallsOfTheWorkBufferSize)
{
    const int frames = 3 * DSP_ROTARY_MAX_FRAMES + 1000;
    RotaryPtr whole = MakeRotary();
    RotaryPtr pieces = MakeRotary();
    for (dsp_rotary* r : {whole.get(), pieces.get()})
    {
        dsp_rotary_set(3, r, 0);
        dsp_rotary_set(1, r, 1);
    }
    std::vector<float> a = Noise(frames, 0.5f);
    std::vector<float> b = a;
    dsp_rotary_process(frames, a.data(), a.data(), whole.get());
    ProcessInCalls(pieces.get(), b, DSP_ROTARY_MAX_FRAMES);
    // Exact equality, with no rounding allowed: one long call must advance all state just as three
    // full calls and a last one of 1000 frames do.
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << i;
}

// The balance gain ramps over 32 frames; in a longer call it must hold its
// target rather than keep stepping beyond it.
TEST(DspRotary, BalanceRampHoldsItsTargetInLongCalls)
{
    RotaryPtr rotary = MakeRotary();
    // Cabinet 0's row is copied into the custom slots, so model 3 runs with its filter values.
    for (int i = 0; i < 12; ++i)
        dsp_rotary_set(15 + i, rotary.get(), dsp_rotary_type_co_freqs[0][i]);
    dsp_rotary_set(30, rotary.get(), 1.0f); // horn level
    dsp_rotary_set(29, rotary.get(), 0.0f); // drum silent: out = horn gain x horn output
    dsp_rotary_set(4, rotary.get(), 3.0f);
    dsp_rotary_set(3, rotary.get(), 0.0f);
    const float b0 = rotary->balance;
    // The whole call must still be in the horn's output buffer when it is read below, and the
    // expected curve allows for a single balance step.
    const int frames = 4096;
    std::vector<float> stereo = Noise(frames, 0.5f);
    dsp_rotary_process(frames, stereo.data(), stereo.data(), rotary.get());
    const float b1 = rotary->balance;
    ASSERT_NE(b0, b1);
    const float* horn = rotary->horn->output;
    for (int n = 0; n < frames; ++n)
    {
        // Dividing by a sample near zero would blow rounding errors up past the tolerance.
        if (std::abs(horn[2 * n]) < 1e-3f)
            continue;
        const float gain = stereo[2 * n] / horn[2 * n];
        // The horn's gain is 1 - balance. Frame 0 has 1 - b0, frame 16 is half way, and from frame
        // 32 on it stays at 1 - b1.
        const float expected = n >= 32 ? 1.0f - b1 : (1.0f - b0) + static_cast<float>(n) * (b0 - b1) / 32.0f;
        ASSERT_NEAR(gain, expected, 1e-3f) << "frame " << n;
    }
}

TEST(DspRotary, SwitchingSpeedClicksOnlyAfterTheFirstBlock)
{
    struct Case
    {
        bool afterFirstBlock;
        float fastValue;
        bool clicks;
    };
    // Writing parameter 1 triggers the click, even with the value it already holds. Before any
    // block has been processed the same write stays silent.
    const Case cases[] = {{true, 1, true}, {true, 0, true}, {false, 1, false}};
    for (const auto& c : cases)
    {
        RotaryPtr rotary = MakeRotary();
        dsp_rotary_set(0, rotary.get(), 1);
        dsp_rotary_set(2, rotary.get(), 1);
        std::vector<float> silence(2 * 512, 0.0f);
        if (c.afterFirstBlock)
            dsp_rotary_process(512, silence.data(), silence.data(), rotary.get());
        dsp_rotary_set(1, rotary.get(), c.fastValue); // 0 is the value it already has
        std::vector<float> burst(2 * 4410, 0.0f);
        // The input is silence, so whatever comes out is the click. Ten calls of 441 frames cover
        // 100 ms.
        ProcessInCalls(rotary.get(), burst, 441);
        if (!c.clicks)
        {
            EXPECT_EQ(Peak(burst), 0.0f);
            continue;
        }
        const float early = Peak(burst, 0, 2 * 441);
        // Frame 3528 is 80 ms in. With a 6 ms time constant, e^(-80 / 6) is about 2e-6, far under
        // the allowed thousandth.
        const float late = Peak(burst, 2 * 3528);
        EXPECT_GT(early, 1e-4f);
        EXPECT_LT(late, early * 1e-3f) << "the 6 ms envelope has decayed after 80 ms";
        EXPECT_FLOAT_EQ(burst[0], burst[1]) << "the burst reaches both channels";
    }
}

TEST(DspRotary, HostileSettingsNeverReachOutsideTheBuffers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int index;
        float value;
        float rate;
    };
    // Most rows bend one parameter at a normal rate. The rows with index 1 use an ordinary value
    // and bend the sample rate instead.
    const Case cases[] = {
        {12, 50.0f, 44100},  {12, -3.0f, 44100}, {12, nan, 44100},  {7, 1e9f, 44100},  {7, -1e9f, 44100},
        {5, nan, 44100},     {7, inf, 44100},    {4, -5.0f, 44100}, {4, 1e30f, 44100}, {4, nan, 44100},
        {14, -1e20f, 44100}, {11, 40.0f, 44100}, {9, 1e6f, 44100},  {1, 1, 0},         {1, 1, -44100},
        {1, 1, 1e9f},        {1, 1, nan},        {1, 1, 0.5f},
    };
    for (const auto& c : cases)
    {
        RotaryPtr rotary = MakeRotary(c.rate);
        dsp_rotary_set(3, rotary.get(), 0);
        dsp_rotary_set(c.index, rotary.get(), c.value);
        // Longer than the work buffer, so the splitting of long calls runs under these settings
        // too.
        const int frames = DSP_ROTARY_MAX_FRAMES + 3000;
        std::vector<float> stereo = Noise(frames, 0.5f);
        stereo.push_back(123.0f); // canary after the last frame
        dsp_rotary_process(frames, stereo.data(), stereo.data(), rotary.get());
        EXPECT_EQ(stereo.back(), 123.0f) << "parameter " << c.index << " value " << c.value;
        EXPECT_GE(rotary->horn->writeIndex, 0);
        EXPECT_LT(rotary->horn->writeIndex, DSP_ROTOR_DELAY_SIZE);
        // Checked after every case: parameter 12 reads back within 0 to 1 whatever was written,
        // and NaN would fail both comparisons.
        EXPECT_GE(dsp_rotary_get(12, rotary.get()), 0.0f);
        EXPECT_LE(dsp_rotary_get(12, rotary.get()), 1.0f);
    }
}

// A negative count must leave the samples and the write position alone, both through the rotary
// and through a rotor on its own.
TEST(DspRotary, NegativeCountsProcessNothing)
{
    RotaryPtr rotary = MakeRotary();
    std::vector<float> stereo(16, 5.0f);
    dsp_rotary_process(-4, stereo.data(), stereo.data(), rotary.get());
    RotorPtr rotor(dsp_rotarySpeaker_make());
    dsp_rotarySpeaker_process(-100000, stereo.data(), stereo.data(), rotor.get());
    for (float v : stereo)
        EXPECT_EQ(v, 5.0f);
    EXPECT_EQ(rotor->writeIndex, 0);
}

TEST(DspRotary, RotorAloneHandlesLongCallsAndRunawayState)
{
    struct Case
    {
        float speed, spreadTarget, rate;
        int32_t writeIndex;
        float phase;
    };
    // These start values go straight into the struct, past any setter: speeds far too high or
    // negative, spread targets outside 0 to 1, and write positions and phases out of range.
    const Case cases[] = {
        {6.8f, 1.0f, 44100, 0, 0},
        {1e8f, 7.0f, 44100, 0, 0},
        {-5e4f, -2.0f, 44100, 6199, 44099.9f},
        {0.7f, 0.5f, 1e9f, -17, -3.0f},
        {0.7f, 0.5f, 0.0f, 99999, 1e30f},
    };
    for (const auto& c : cases)
    {
        RotorPtr rotor(dsp_rotarySpeaker_make());
        dsp_rotarySpeaker_setSampleRate(rotor.get(), c.rate);
        // Written after the sample rate, so these values are what the process call starts from.
        rotor->speed = c.speed;
        rotor->spreadTarget = c.spreadTarget;
        rotor->writeIndex = c.writeIndex;
        rotor->phase = c.phase;
        rotor->level = 0.7f;
        const int frames = 2 * DSP_ROTARY_MAX_FRAMES + 5;
        std::vector<float> in(frames + 1, 0.25f);
        // A rotor reads one float per frame and writes two. The extra float at the end is the
        // canary that a write past the last frame would hit.
        std::vector<float> out(2 * static_cast<std::size_t>(frames) + 1, 0.0f);
        out.back() = 321.0f;
        dsp_rotarySpeaker_process(frames, in.data(), out.data(), rotor.get());
        EXPECT_EQ(out.back(), 321.0f) << "speed " << c.speed;
        EXPECT_GE(rotor->writeIndex, 0);
        EXPECT_LT(rotor->writeIndex, DSP_ROTOR_DELAY_SIZE);
        // The spread stays within 0 to 1 even when its target is 7 or -2.
        EXPECT_GE(rotor->spread, 0.0f);
        EXPECT_LE(rotor->spread, 1.0f);
    }
}

TEST(DspRotary, SetSampleRateSetsTheSmoothingSteps)
{
    RotaryPtr rotary = MakeRotary(48000.0f);
    // The smoothers move once per 32 frames. At 48 kHz, 50 ms is 2400 frames, so the balance step
    // is 32 / 2400 = 0.0133; the spread takes 100 ms and gets half of that.
    EXPECT_FLOAT_EQ(rotary->balanceStep, 32.0f / (0.05f * 48000.0f));
    EXPECT_FLOAT_EQ(rotary->horn->spreadStep, 32.0f / (0.1f * 48000.0f));
    EXPECT_FLOAT_EQ(rotary->drum->spreadStep, 32.0f / (0.1f * 48000.0f));
    // The decay factor is stored negated: 6 ms is 288 frames, so it is -e^(-1 / 288), about
    // -0.9965.
    EXPECT_NEAR(rotary->clickDecay, -std::exp(-1.0f / (0.006f * 48000.0f)), 1e-6f);
    // The rotary has to hand its rate on to the comb and the EQ as well.
    EXPECT_EQ(rotary->comb1->sampleRate, 48000.0f);
    EXPECT_EQ(rotary->eqA->sampleRate, 48000.0f);
    // A rotor given its rate on its own takes the same spread step.
    RotorPtr rotor(dsp_rotarySpeaker_make());
    dsp_rotarySpeaker_setSampleRate(rotor.get(), 96000.0f);
    EXPECT_FLOAT_EQ(rotor->spreadStep, 32.0f / (0.1f * 96000.0f));
}
