#include "dsplib/effects/Delay.h"

#include "EffectTestRig.h"
#include "dsplib/framework/Smoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

constexpr float kDelayNaN = std::numeric_limits<float>::quiet_NaN();

// Echo only, one repeat, filters at their widest.
void MakeEchoOnly(Delay& delay, float ms)
{
    delay.SetParameterPlain(Delay::kDelayTimeMs, ms);
    delay.SetParameterPlain(Delay::kWet, 1.0f);
    delay.SetParameterPlain(Delay::kFeedback, 0.0f);
    delay.SetParameterPlain(Delay::kHPFreq, 20.0f);
    delay.SetParameterPlain(Delay::kLPFreq, 20000.0f);
}

// A 1 kHz tone burst under a Hann window, 10 ms long.
std::vector<float> Burst(float rate, size_t total)
{
    const size_t length = static_cast<size_t>(0.01f * rate);
    std::vector<float> x(total, 0.0f);
    for (size_t i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / length);
        x[i] = static_cast<float>(0.5 * w * std::sin(2.0 * std::numbers::pi * 1000.0 * i / rate));
    }
    return x;
}

double Rms(const std::vector<float>& x, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t i = from; i < from + count && i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(DelayParameters, NamesAndRangesFollowTheTable)
{
    Delay delay("FX2_Delay");
    ASSERT_EQ(delay.GetParameterCount(), 13u);
    EXPECT_EQ(delay.GetParameterName(Delay::kDelayTimeMs), "FX2_Delay_DelayTimeMs");
    EXPECT_EQ(delay.GetParameterName(Delay::kVibratoMaxAmount), "FX2_Delay_VibratoMaxAmount");
    EXPECT_FLOAT_EQ(delay.GetParamValue(Delay::kDelayFineMs), 0.0f);
    EXPECT_NEAR(delay.GetParameter(Delay::kDelayFineMs), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(delay.GetParamValue(Delay::kVibratoMaxAmount), 100.0f);
    // Exponential, shape 3, over 2 .. 2000 ms.
    delay.SetParameter(Delay::kDelayTimeMs, 0.5f);
    EXPECT_NEAR(delay.GetParamValue(Delay::kDelayTimeMs),
                2.0 + 1998.0 * (std::exp(1.5) - 1.0) / (std::exp(3.0) - 1.0), 1e-2);
}

// Every record after construction, at both ends and at a probe inside
// (stepped: min + min(floor(v x k), max - min); exponential of shape a:
// lo + (hi - lo) (e^(a v) - 1) / (e^a - 1); bipolar polynomial of power 3
// about the middle).
TEST(DelayParameters, EveryRecordStartsRangesAndStepsAsTheTableSays)
{
    const auto exponential = [](double lo, double hi, double shape, double v)
    { return static_cast<float>(lo + (hi - lo) * std::expm1(shape * v) / std::expm1(shape)); };
    const struct
    {
        uint32_t index;
        float initial, probe, atZero, atProbe, atOne;
    } cases[] = {
        {Delay::kDelayTimeMs, 2.0f, 0.25f, 2.0f, exponential(2.0, 2000.0, 3.0, 0.25), 2000.0f},
        {Delay::kFeedback, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f},
        {Delay::kWet, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f},
        {Delay::kHPFreq, 20.0f, 0.5f, 20.0f, exponential(20.0, 10000.0, 6.0, 0.5), 10000.0f},
        {Delay::kLPFreq, 250.0f, 0.5f, 250.0f, exponential(250.0, 20000.0, 6.0, 0.5), 20000.0f},
        {Delay::kStereoWidth, 0.0f, 0.5f, 0.0f, 0.1f, 0.2f},
        {Delay::kStereoWidthPP, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f},
        {Delay::kStereoMode, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f},
        {Delay::kMidiSync, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f},
        {Delay::kRateSyncedType, 0.0f, 0.5f, 0.0f, 1.0f, 2.0f},
        {Delay::kDelayTimeSynced, 0.0f, 0.5f, 0.0f, 4.0f, 8.0f},
        {Delay::kDelayFineMs, 0.0f, 0.75f, -50.0f, 6.25f, 50.0f},
        {Delay::kVibratoMaxAmount, 100.0f, 0.5f, 0.0f, 50.0f, 100.0f},
    };
    Delay delay("Delay");
    for (const auto& c : cases)
    {
        const auto tolerance = [](float expected) { return 1e-5f * (1.0f + std::fabs(expected)); };
        EXPECT_NEAR(delay.GetParamValue(c.index), c.initial, tolerance(c.initial)) << c.index;
        delay.SetParameter(c.index, 0.0f);
        EXPECT_NEAR(delay.GetParamValue(c.index), c.atZero, tolerance(c.atZero)) << c.index;
        delay.SetParameter(c.index, c.probe);
        EXPECT_NEAR(delay.GetParamValue(c.index), c.atProbe, tolerance(c.atProbe)) << c.index;
        delay.SetParameter(c.index, 1.0f);
        EXPECT_NEAR(delay.GetParamValue(c.index), c.atOne, tolerance(c.atOne)) << c.index;
    }
}

TEST(DelayTime, FreeEchoArrivesAfterTheSetTime)
{
    const struct
    {
        float rate;
        float ms;
        float fineMs;
        float vibrato; // first sample of the vibrato input; 0: not connected
        size_t expected;
    } cases[] = {
        {48000.0f, 250.0f, 0.0f, 0.0f, 12000},    {44100.0f, 500.0f, 0.0f, 0.0f, 22050},
        {96000.0f, 2000.0f, 0.0f, 0.0f, 192000},  {48000.0f, 100.0f, 25.0f, 0.0f, 6000},
        {48000.0f, 2.0f, -50.0f, 0.0f, 96},       // held to 2 ms
        {48000.0f, 2000.0f, 50.0f, 1.0f, 103200}, // 2000 + 50 + 100 ms of vibrato
        {48000.0f, 1e7f, 0.0f, 0.0f, 192000},     // an unbounded plain value is held to 4 s
        {48000.0f, kDelayNaN, 0.0f, 0.0f, 96},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.ms << " ms + " << c.fineMs);
        Delay delay("Delay");
        MakeEchoOnly(delay, c.ms);
        delay.SetParameterPlain(Delay::kDelayFineMs, c.fineMs);
        delay.SetSampleRate(c.rate);
        EffectRig rig(Delay::kNumInputs, c.rate);
        if (c.vibrato != 0.0f)
            rig.Modulate(Delay::kVibratoInput, c.vibrato);
        // A reset leaves the fine offset and the vibrato out of the length;
        // the glide to them snaps onto the target within 1.5 s.
        rig.Run(delay, std::vector<float>(static_cast<size_t>(1.5f * c.rate), 0.0f));
        EXPECT_EQ(delay.GetEchoLength(), delay.GetEchoLengthTarget());
        const Stereo out = rig.Run(delay, Impulse(c.expected + 200), Impulse(c.expected + 200));
        EXPECT_EQ(Onset(out.left), c.expected);
        EXPECT_EQ(Onset(out.right), c.expected);
    }
}

TEST(DelayTime, SyncedEchoFollowsTheTempoAndStepsDownPastFourSeconds)
{
    const struct
    {
        float rate;
        float tempo;
        float index;
        float type;
        double seconds;
    } cases[] = {
        {44100.0f, 120.0f, 3.0f, 0.0f, 0.5},     // a quarter note
        {48000.0f, 90.0f, 2.0f, 0.0f, 1.0 / 3},  // an eighth
        {48000.0f, 120.0f, 8.0f, 0.0f, 4.0},     // 8 whole notes step down to 2
        {48000.0f, 120.0f, 8.0f, 1.0f, 8.0 / 3}, // triplets: 4 x 2/3 is too long, 2 x 2/3 is taken
        {48000.0f, 60.0f, 4.0f, 2.0f, 3.0},      // dotted half
        {48000.0f, 40.0f, 4.0f, 2.0f, 2.25},     // dotted half at 40 BPM steps down to the dotted quarter
        {48000.0f, 1.0f, 0.0f, 0.0f, 4.0},       // even 1/32 is too long: held to 4 s
        {48000.0f, 120.0f, 100.0f, 0.0f, 4.0},   // an index past the table is the last entry
        {48000.0f, 120.0f, -3.0f, 0.0f, 0.0625}, // and one below it the first
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.tempo << " BPM, entry " << c.index << ", type " << c.type);
        Delay delay("Delay");
        MakeEchoOnly(delay, 100.0f);
        delay.SetParameter(Delay::kMidiSync, 1.0f);
        delay.SetParameterPlain(Delay::kDelayTimeSynced, c.index);
        delay.SetParameterPlain(Delay::kRateSyncedType, c.type);
        delay.SetSampleRate(c.rate);
        EffectRig rig(Delay::kNumInputs, c.rate);
        rig.Block().mTempo = c.tempo;
        rig.Run(delay, std::vector<float>(rig.Frames(), 0.0f));
        delay.Reset(true);
        const double expected = c.seconds * c.rate;
        EXPECT_NEAR(delay.GetEchoLength(), expected, 1.0);
        const Stereo out = rig.Run(delay, Impulse(static_cast<size_t>(expected) + 200));
        EXPECT_NEAR(static_cast<double>(Onset(out.left)), expected, 1.0);
    }
}

// A reset knows no tempo: the first block after it brings one, and the
// synced echo takes it and its note-value type at once, whatever tempo and
// type the delay heard before the reset. A length left from the old ones
// would glide to the new, a pitch sweep through the first echoes.
TEST(DelayTime, SyncedEchoAfterAResetTakesTheFirstBlocksTempoAtOnce)
{
    constexpr float kRate = 48000.0f;
    const struct
    {
        float tempoBefore;
        float typeBefore;
        float tempoAfter;
        float typeAfter;
        double seconds;
    } cases[] = {
        {120.0f, 0.0f, 60.0f, 0.0f, 1.0},   // a quarter at 60 BPM, heard at 120 before
        {60.0f, 0.0f, 120.0f, 0.0f, 0.5},   // and the other way
        {120.0f, 0.0f, 120.0f, 2.0f, 0.75}, // dotted, set while the delay did not run
        {120.0f, 0.0f, 120.0f, 0.0f, 0.5},  // nothing new: as the reset left it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.tempoBefore << " to " << c.tempoAfter << " BPM, type "
                                          << c.typeBefore << " to " << c.typeAfter);
        Delay delay("Delay");
        MakeEchoOnly(delay, 100.0f);
        delay.SetParameter(Delay::kMidiSync, 1.0f);
        delay.SetParameterPlain(Delay::kDelayTimeSynced, 3.0f);
        delay.SetParameterPlain(Delay::kRateSyncedType, c.typeBefore);
        delay.SetSampleRate(kRate);
        EffectRig rig(Delay::kNumInputs, kRate);
        rig.Block().mTempo = c.tempoBefore;
        rig.Run(delay, std::vector<float>(rig.Frames(), 0.0f));
        delay.SetParameterPlain(Delay::kRateSyncedType, c.typeAfter);
        delay.Reset(true);
        rig.Block().mTempo = c.tempoAfter;
        const double expected = c.seconds * kRate;
        rig.Run(delay, Impulse(rig.Frames()));
        EXPECT_DOUBLE_EQ(delay.GetEchoLength(), expected) << "after the first block";
        const Stereo out = rig.Run(delay, std::vector<float>(static_cast<size_t>(expected) + 200, 0.0f));
        EXPECT_NEAR(static_cast<double>(Onset(out.left) + rig.Frames()), expected, 1.0);
    }
}

TEST(DelayTime, SyncedSecondsNeverDivideByABadTempo)
{
    const struct
    {
        int32_t index;
        float tempo;
        int32_t type;
        float seconds;
    } cases[] = {
        {3, 120.0f, 0, 0.5f},    {8, 120.0f, 0, 4.0f}, {8, 120.0f, 1, 8.0f / 3.0f},
        {4, 40.0f, 2, 2.25f},    {0, 1.0f, 0, 7.5f},   {0, 0.0f, 0, 4.0f},
        {5, kDelayNaN, 0, 4.0f}, {5, -60.0f, 0, 4.0f}, {5, std::numeric_limits<float>::infinity(), 0, 4.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Delay::SyncedSeconds(c.index, c.tempo, c.type), c.seconds, 1e-5f)
            << c.index << " at " << c.tempo;
}

TEST(DelayTime, TempoOfZeroOrNaNKeepsTheLastGoodTempo)
{
    Delay delay("Delay");
    MakeEchoOnly(delay, 100.0f);
    delay.SetParameter(Delay::kMidiSync, 1.0f);
    delay.SetParameterPlain(Delay::kDelayTimeSynced, 3.0f);
    delay.SetSampleRate(48000.0f);
    EffectRig rig(Delay::kNumInputs, 48000.0f);
    rig.Block().mTempo = 120.0f;
    rig.Run(delay, std::vector<float>(rig.Frames(), 0.0f));
    delay.Reset(true);
    for (float tempo : {0.0f, kDelayNaN, -1.0f, std::numeric_limits<float>::infinity()})
    {
        rig.Block().mTempo = tempo;
        const Stereo out = rig.Run(delay, Noise(960, 0.5f));
        EXPECT_FLOAT_EQ(delay.GetTempo(), 120.0f) << tempo;
        EXPECT_DOUBLE_EQ(delay.GetEchoLengthTarget(), 24000.0) << tempo;
        EXPECT_TRUE(AllFinite(out.left));
    }
}

TEST(DelayFeedback, EachRepeatIsTheLastScaledByFeedbackAndTheFilters)
{
    const struct
    {
        float feedback;
        float highPass;
        float lowPass;
    } cases[] = {
        {0.5f, 20.0f, 20000.0f}, {0.8f, 20.0f, 2000.0f}, {0.9f, 600.0f, 20000.0f}, {1.0f, 200.0f, 5000.0f}};
    constexpr float kDelayRate = 48000.0f;
    constexpr size_t kEcho = 4800; // 100 ms
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "feedback " << c.feedback << ", " << c.highPass << " .. " << c.lowPass);
        Delay delay("Delay");
        MakeEchoOnly(delay, 100.0f);
        delay.SetParameterPlain(Delay::kFeedback, c.feedback);
        delay.SetParameterPlain(Delay::kHPFreq, c.highPass);
        delay.SetParameterPlain(Delay::kLPFreq, c.lowPass);
        delay.SetSampleRate(kDelayRate);
        EffectRig rig(Delay::kNumInputs, kDelayRate);
        rig.RemoveRightInput();
        const std::vector<float> burst = Burst(kDelayRate, 5 * kEcho);
        const Stereo out = rig.Run(delay, burst);
        const double filters =
            Cookbook::HighPass(c.highPass, kDelayRate, 0.70711).Magnitude(1000.0, kDelayRate) *
            Cookbook::LowPass(c.lowPass, kDelayRate, 0.70711).Magnitude(1000.0, kDelayRate);
        const double source = Rms(burst, 0, 1000);
        std::vector<double> echoes;
        for (size_t n = 1; n <= 4; ++n)
            echoes.push_back(Rms(out.left, n * kEcho, 1000) / source);
        EXPECT_NEAR(echoes[0], filters, 0.01 * filters);
        for (size_t n = 1; n < echoes.size(); ++n)
            EXPECT_NEAR(echoes[n] / echoes[n - 1], c.feedback * filters, 0.01) << "repeat " << n;
    }
}

TEST(DelayModes, StereoAndPingPongRouteTheRepeats)
{
    const struct
    {
        const char* name;
        float mode;     // plain
        float pingPong; // "StereoWidthPP"
        bool rightSource;
        bool rightInputPresent;
        double left[3];
        double right[3];
    } cases[] = {
        {"stereo, left source", 0.0f, 0.0f, false, true, {1.0, 0.5, 0.25}, {0.0, 0.0, 0.0}},
        {"stereo, both sources", 0.0f, 0.0f, true, true, {1.0, 0.5, 0.25}, {1.0, 0.5, 0.25}},
        {"stereo, mono input", 0.0f, 0.0f, false, false, {1.0, 0.5, 0.25}, {1.0, 0.5, 0.25}},
        {"ping-pong, full image", 1.0f, 1.0f, false, true, {0.5, 0.0, 0.25}, {0.0, 0.5, 0.0}},
        {"ping-pong, mono image", 1.0f, 0.0f, false, true, {0.25, 0.25, 0.125}, {0.25, 0.25, 0.125}},
        {"ping-pong, half image", 1.0f, 0.5f, false, true, {0.375, 0.125, 0.1875}, {0.125, 0.375, 0.0625}},
        {"ping-pong, mono input", 1.0f, 1.0f, false, false, {1.0, 0.0, 0.5}, {0.0, 1.0, 0.0}},
        {"ping-pong from an index past the range",
         7.0f,
         1.0f,
         false,
         true,
         {0.5, 0.0, 0.25},
         {0.0, 0.5, 0.0}},
    };
    constexpr float kDelayRate = 48000.0f;
    constexpr size_t kEcho = 4800;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Delay delay("Delay");
        MakeEchoOnly(delay, 100.0f);
        delay.SetParameterPlain(Delay::kFeedback, 0.5f);
        delay.SetParameterPlain(Delay::kStereoMode, c.mode);
        delay.SetParameterPlain(Delay::kStereoWidthPP, c.pingPong);
        delay.SetSampleRate(kDelayRate);
        EffectRig rig(Delay::kNumInputs, kDelayRate);
        if (!c.rightInputPresent)
            rig.RemoveRightInput();
        const std::vector<float> burst = Burst(kDelayRate, 4 * kEcho);
        const std::vector<float> silence(burst.size(), 0.0f);
        const Stereo out = rig.Run(delay, burst, c.rightSource ? burst : silence);
        const double source = Rms(burst, 0, 1000);
        for (size_t n = 0; n < 3; ++n)
        {
            EXPECT_NEAR(Rms(out.left, (n + 1) * kEcho, 1000) / source, c.left[n], 0.01)
                << "left repeat " << n;
            EXPECT_NEAR(Rms(out.right, (n + 1) * kEcho, 1000) / source, c.right[n], 0.01)
                << "right repeat " << n;
        }
        EXPECT_EQ(std::count(out.right.begin(), out.right.end(), EffectRig::kStale), 0);
    }
}

// The stepped switches read their plain value: ping-pong and tempo sync are
// on from 0.5 up, whatever an owner stores there.
TEST(DelayModes, PingPongAndSyncSwitchOnFromOneHalf)
{
    const struct
    {
        float plain;
        bool on;
    } cases[] = {{0.0f, false}, {0.49f, false}, {0.5f, true}, {1.0f, true}, {kDelayNaN, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.plain);
        Delay delay("Delay");
        delay.SetSampleRate(48000.0f);
        EffectRig rig(Delay::kNumInputs, 48000.0f);
        rig.Run(delay, std::vector<float>(rig.Frames(), 0.0f));
        delay.SetParameterPlain(Delay::kStereoMode, c.plain);
        delay.SetParameterPlain(Delay::kMidiSync, c.plain);
        rig.Run(delay, std::vector<float>(rig.Frames(), 0.0f));
        EXPECT_EQ(delay.IsStereo(), !c.on);
        EXPECT_EQ(delay.IsSynchronised(), c.on);
    }
}

TEST(DelayModes, StereoWidthMakesTheRightEchoLonger)
{
    const struct
    {
        float width;
        size_t right;
    } cases[] = {{0.0f, 4800}, {0.1f, 5280}, {0.2f, 5760}, {5.0f, 5760}, {kDelayNaN, 4800}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        Delay delay("Delay");
        MakeEchoOnly(delay, 100.0f);
        delay.SetParameterPlain(Delay::kStereoWidth, c.width);
        delay.SetSampleRate(48000.0f);
        EffectRig rig(Delay::kNumInputs, 48000.0f);
        const Stereo out = rig.Run(delay, Impulse(6000), Impulse(6000));
        EXPECT_EQ(Onset(out.left), 4800u);
        EXPECT_EQ(Onset(out.right), c.right);
    }
}

// An echo of 100.5 samples: read whole, the impulse comes back at frame 100;
// read through the four-point polynomial, its first point already reaches
// frame 99. The lines are read whole while nothing moves; an active time or
// vibrato input, or in stereo mode an active width input, switches to the
// interpolated reads (each modulation here is 0, so the length stays).
TEST(DelayReads, WholeSamplesUnlessAnInputMovesTheLength)
{
    constexpr uint32_t kNone = Delay::kNumInputs;
    const struct
    {
        const char* name;
        uint32_t input;
        float mode; // "StereoMode", plain
        size_t onset;
    } cases[] = {
        {"nothing moves", kNone, 0.0f, 100},
        {"time input", Delay::kTimeInput, 0.0f, 99},
        {"vibrato input", Delay::kVibratoInput, 0.0f, 99},
        {"width input, stereo", Delay::kWidthInput, 0.0f, 99},
        {"width input, ping-pong", Delay::kWidthInput, 1.0f, 100},
        {"feedback input", Delay::kFeedbackInput, 0.0f, 100},
    };
    constexpr float kDelayRate = 48000.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Delay delay("Delay");
        MakeEchoOnly(delay, 100.5f / 48.0f);
        delay.SetParameterPlain(Delay::kStereoMode, c.mode);
        delay.SetSampleRate(kDelayRate);
        EffectRig rig(Delay::kNumInputs, kDelayRate);
        if (c.input != kNone)
            rig.Modulate(c.input, 0.0f);
        const Stereo out = rig.Run(delay, Impulse(400), Impulse(400));
        ASSERT_EQ(delay.GetEchoLength(), 100.5);
        EXPECT_EQ(Onset(out.left), c.onset);
    }
}

// The echo filters' cut-offs move by at most their range (9980 Hz for the
// high-pass, 19750 Hz for the low-pass) per 4 ms: at 48 kHz, blocks of 48
// frames, 2495 Hz and 4937.5 Hz per block. A reset puts them at once where
// their parameters are.
TEST(DelayFilters, CutoffsMoveAtMostTheirRangePerFourMilliseconds)
{
    const struct
    {
        uint32_t index;
        float from, to;
        float afterOne, afterTwo;
    } cases[] = {
        {Delay::kLPFreq, 250.0f, 20000.0f, 250.0f + 4937.5f, 250.0f + 2.0f * 4937.5f},
        {Delay::kLPFreq, 20000.0f, 250.0f, 20000.0f - 4937.5f, 20000.0f - 2.0f * 4937.5f},
        {Delay::kLPFreq, 1000.0f, 3000.0f, 3000.0f, 3000.0f},
        {Delay::kHPFreq, 20.0f, 10000.0f, 20.0f + 2495.0f, 20.0f + 2.0f * 2495.0f},
        {Delay::kHPFreq, 8000.0f, 100.0f, 8000.0f - 2495.0f, 8000.0f - 2.0f * 2495.0f},
    };
    constexpr float kDelayRate = 48000.0f;
    for (const auto& c : cases)
    {
        Delay delay("Delay");
        MakeEchoOnly(delay, 10.0f);
        delay.SetParameterPlain(c.index, c.from);
        delay.SetSampleRate(kDelayRate);
        EffectRig rig(Delay::kNumInputs, kDelayRate);
        auto cutoff = [&]
        { return c.index == Delay::kLPFreq ? delay.GetLowPassCutoff() : delay.GetHighPassCutoff(); };
        rig.Run(delay, Noise(rig.Frames(), 0.5f));
        ASSERT_FLOAT_EQ(cutoff(), c.from) << "a reset jumps";
        delay.SetParameterPlain(c.index, c.to);
        rig.Run(delay, Noise(rig.Frames(), 0.5f));
        EXPECT_NEAR(cutoff(), c.afterOne, 0.01f) << c.from << " to " << c.to;
        rig.Run(delay, Noise(rig.Frames(), 0.5f));
        EXPECT_NEAR(cutoff(), c.afterTwo, 0.01f) << c.from << " to " << c.to;
    }
}

// A width change glides one pole per sample, c = 1 - exp(-5 / (0.2 fs)):
// after one block of n frames it has covered 1 - (1 - c)^n of the way.
TEST(DelayModes, StereoWidthGlidesPerSample)
{
    const struct
    {
        float from, to;
    } cases[] = {{0.0f, 0.2f}, {0.2f, 0.05f}, {0.1f, 0.1001f}};
    constexpr float kDelayRate = 48000.0f;
    for (const auto& c : cases)
    {
        Delay delay("Delay");
        MakeEchoOnly(delay, 10.0f);
        delay.SetParameterPlain(Delay::kStereoWidth, c.from);
        delay.SetSampleRate(kDelayRate);
        EffectRig rig(Delay::kNumInputs, kDelayRate);
        rig.Run(delay, Noise(rig.Frames(), 0.5f));
        ASSERT_EQ(delay.GetStereoWidth(), static_cast<double>(c.from));
        delay.SetParameterPlain(Delay::kStereoWidth, c.to);
        rig.Run(delay, Noise(rig.Frames(), 0.5f));
        const double stay = std::pow(std::exp(-5.0 / (0.2 * kDelayRate)), rig.Frames());
        const double expected = c.to + (static_cast<double>(c.from) - c.to) * stay;
        EXPECT_NEAR(delay.GetStereoWidth(), expected, 1e-6 * std::fabs(c.to - c.from))
            << c.from << " to " << c.to;
    }
}

// Ping-pong: each bounce passes the echo filters once. The right echo is the
// left one delayed, not filtered again, and it is what goes back into the
// left line: with a low-pass at the burst's frequency (gain F) the third
// echo, on the left, is feedback x F times the first.
TEST(DelayModes, PingPongBouncesPassTheFiltersOnce)
{
    constexpr float kDelayRate = 48000.0f;
    constexpr size_t kEcho = 4800;
    Delay delay("Delay");
    MakeEchoOnly(delay, 100.0f);
    delay.SetParameterPlain(Delay::kLPFreq, 1000.0f);
    delay.SetParameterPlain(Delay::kFeedback, 0.5f);
    delay.SetParameterPlain(Delay::kStereoMode, 1.0f);
    delay.SetParameterPlain(Delay::kStereoWidthPP, 1.0f);
    delay.SetSampleRate(kDelayRate);
    EffectRig rig(Delay::kNumInputs, kDelayRate);
    const std::vector<float> burst = Burst(kDelayRate, 4 * kEcho);
    const Stereo out = rig.Run(delay, burst, std::vector<float>(burst.size(), 0.0f));
    const double first = Rms(out.left, kEcho, 1000);
    const double second = Rms(out.right, 2 * kEcho, 1000);
    const double third = Rms(out.left, 3 * kEcho, 1000);
    const double filters = first / (0.5 * Rms(burst, 0, 1000)); // the mono send is half the input
    ASSERT_LT(filters, 0.8) << "the low-pass is to show";
    EXPECT_NEAR(second / first, 1.0, 0.01);
    EXPECT_NEAR(third / first, 0.5 * filters, 0.01);
}

TEST(DelayMix, WetLawGivesDryOnlyBothOrEchoOnly)
{
    const struct
    {
        float wet;
        float dry;
        float echo;
    } cases[] = {
        {0.0f, 1.0f, 0.0f}, {0.25f, 1.0f, 0.5f}, {0.5f, 1.0f, 1.0f}, {0.75f, 0.5f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wet);
        Delay delay("Delay");
        MakeEchoOnly(delay, 10.0f);
        delay.SetParameterPlain(Delay::kLPFreq, 20000.0f);
        delay.SetParameterPlain(Delay::kWet, c.wet);
        delay.SetSampleRate(48000.0f);
        EffectRig rig(Delay::kNumInputs, 48000.0f);
        rig.RemoveRightInput();
        const std::vector<float> burst = Burst(48000.0f, 2000);
        const Stereo out = rig.Run(delay, burst);
        // The 10 ms burst, then its echo 10 ms later.
        const double source = Rms(burst, 0, 480);
        EXPECT_NEAR(Rms(out.left, 0, 480) / source, c.dry, 1e-3);
        EXPECT_NEAR(Rms(out.left, 480, 480) / source, c.echo, 0.01);
    }
}

// The smoother runs on 2 x "Wet" (2 ms behind a ramp of one block) and the
// dry gain is clamp(2 - w, 0, 1): from "Wet" 1 to 0.5, before any echo of
// the input arrives, the output of a constant 1 is that dry gain frame by
// frame.
TEST(DelayMix, WetGlidesThroughATwoMillisecondSmoother)
{
    constexpr float kRate = 48000.0f;
    Delay delay("FX2_Delay");
    MakeEchoOnly(delay, 500.0f);
    delay.SetSampleRate(kRate);
    EffectRig rig(Delay::kNumInputs, kRate);
    rig.Run(delay, std::vector<float>(rig.Frames() * 4, 0.0f));
    delay.SetParameterPlain(Delay::kWet, 0.5f);
    const size_t frames = 480;
    const Stereo out = rig.Run(delay, std::vector<float>(frames, 1.0f), std::vector<float>(frames, 1.0f));

    SmootherInterpLPF reference(0.002);
    reference.SetSampleRate(1, rig.Frames(), kRate);
    reference.Jump(2.0f);
    std::vector<float> w(frames);
    for (size_t start = 0; start < frames; start += rig.Frames())
    {
        reference.SetTarget(1.0f);
        reference.FillBlock(w.data() + start, rig.Frames());
    }
    for (size_t i = 0; i < frames; i += 4)
        ASSERT_NEAR(out.left[i], std::clamp(2.0f - w[i], 0.0f, 1.0f), 1e-5) << i;
    EXPECT_GT(w[24], 1.2f); // still moving half-way through the first block
}

TEST(DelayGlide, TimeChangeGlidesWithAFortyMillisecondTimeConstantAndResetJumps)
{
    constexpr float kDelayRate = 48000.0f;
    Delay delay("Delay");
    MakeEchoOnly(delay, 100.0f);
    delay.SetSampleRate(kDelayRate);
    EffectRig rig(Delay::kNumInputs, kDelayRate);
    const std::vector<float> silence(rig.Frames(), 0.0f);
    rig.Run(delay, silence);
    ASSERT_DOUBLE_EQ(delay.GetEchoLength(), 4800.0);
    delay.SetParameterPlain(Delay::kDelayTimeMs, 200.0f);
    const uint32_t blocks = 40; // 40 ms
    for (uint32_t b = 0; b < blocks; ++b)
        rig.Run(delay, silence);
    const double c = 1.0 - std::exp(-5.0 / (0.2 * kDelayRate));
    const double expected = 9600.0 - 4800.0 * std::pow(1.0 - c, blocks * rig.Frames());
    EXPECT_NEAR(delay.GetEchoLength(), expected, 1e-6 * expected);
    EXPECT_NEAR(delay.GetEchoLength(), 9600.0 - 4800.0 * std::exp(-1.0), 1.0);
    delay.Reset(true);
    EXPECT_DOUBLE_EQ(delay.GetEchoLength(), 9600.0);
}

TEST(DelayLifecycle, RateChangeResizesAndClearsTheLines)
{
    Delay delay("Delay");
    MakeEchoOnly(delay, 100.0f);
    delay.SetParameterPlain(Delay::kFeedback, 0.9f);
    delay.SetSampleRate(44100.0f);
    EXPECT_EQ(delay.GetLineSize(0), 176400 + 10);
    EXPECT_EQ(delay.GetLineSize(1), 211680 + 10);
    EffectRig rig(Delay::kNumInputs, 44100.0f);
    rig.Run(delay, Noise(4410, 0.5f));
    delay.SetSampleRate(96000.0f);
    EXPECT_EQ(delay.GetLineSize(0), 384000 + 10);
    EXPECT_EQ(delay.GetMaxLength(), 384000);
    EXPECT_EQ(delay.GetMinLength(), 192);
    EffectRig fast(Delay::kNumInputs, 96000.0f);
    const Stereo out = fast.Run(delay, std::vector<float>(96000, 0.0f));
    EXPECT_EQ(PeakOf(out.left), 0.0f);
}

// A reset skips clearing lines nothing has written since the last clear;
// every sequence below must still leave no trace of the noise, however the
// written blocks and the resets interleave.
TEST(DelayLifecycle, EveryResetAfterAWrittenBlockStartsFromSilence)
{
    const struct
    {
        const char* name;
        std::vector<char> steps; // 'p' noise block, 'r' soft reset, 'f' full reset, 's' silent block
    } cases[] = {
        {"played then reset", {'p', 'r'}},
        {"played then full reset", {'p', 'f'}},
        {"reset twice, played between", {'r', 'p', 'r'}},
        {"reset, silence, reset after noise", {'r', 's', 'p', 's', 'f'}},
        {"two resets after one noise", {'p', 'r', 'r'}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Delay delay("Delay");
        MakeEchoOnly(delay, 100.0f);
        delay.SetParameterPlain(Delay::kFeedback, 0.9f);
        delay.SetSampleRate(48000.0f);
        EffectRig rig(Delay::kNumInputs, 48000.0f);
        for (const char step : c.steps)
        {
            if (step == 'p')
                rig.Run(delay, Noise(2400, 0.5f));
            else if (step == 's')
                rig.Run(delay, std::vector<float>(480, 0.0f));
            else
                delay.Reset(step == 'f');
        }
        const Stereo out = rig.Run(delay, std::vector<float>(48000, 0.0f));
        EXPECT_EQ(PeakOf(out.left), 0.0f);
        EXPECT_EQ(PeakOf(out.right), 0.0f);
    }
}

// Silence into the unwritten part of the lines stores nothing, however long
// it lasts; a burst after it must render the bits the same burst gives a
// delay fresh from its reset, and so must a burst after one that the lines
// stored and then went round in silence. A channel that only ever carries
// silence leaves its line unstored.
TEST(DelayLines, SilenceStoresNothingAndABurstAfterItRendersAsAfterAReset)
{
    constexpr float kRate = 48000.0f;
    const struct
    {
        const char* name;
        bool pingPong;
        float feedback;
        float silenceSeconds;
        bool burstBefore;
    } cases[] = {
        {"stereo, a second of silence", false, 0.0f, 1.0f, false},
        {"stereo with feedback, silence past a lap", false, 0.6f, 5.0f, false},
        {"ping-pong with feedback, silence past a lap", true, 0.6f, 5.0f, false},
        {"stereo, a burst stored, then silence past a lap", false, 0.0f, 5.0f, true},
    };
    const std::vector<float> burst = Burst(kRate, static_cast<size_t>(0.5f * kRate));
    const auto make = [](Delay& delay, const auto& c)
    {
        MakeEchoOnly(delay, 100.0f);
        delay.SetParameterPlain(Delay::kWet, 0.5f);
        delay.SetParameterPlain(Delay::kFeedback, c.feedback);
        delay.SetParameterPlain(Delay::kLPFreq, 5000.0f);
        delay.SetParameterPlain(Delay::kStereoMode, c.pingPong ? 1.0f : 0.0f);
        delay.SetSampleRate(kRate);
        delay.Reset(true);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Delay fresh("Delay");
        make(fresh, c);
        EffectRig freshRig(Delay::kNumInputs, kRate);
        const Stereo expected = freshRig.Run(fresh, burst);

        Delay delay("Delay");
        make(delay, c);
        EffectRig rig(Delay::kNumInputs, kRate);
        if (c.burstBefore)
            rig.Run(delay, burst);
        rig.Run(delay, std::vector<float>(static_cast<size_t>(c.silenceSeconds * kRate), 0.0f));
        if (!c.burstBefore)
        {
            EXPECT_EQ(delay.GetLineWrittenExtent(0), 0);
            EXPECT_EQ(delay.GetLineWrittenExtent(1), 0);
        }
        const Stereo out = rig.Run(delay, burst);
        EXPECT_TRUE(BitIdentical(out.left, expected.left));
        EXPECT_TRUE(BitIdentical(out.right, expected.right));
        EXPECT_GT(PeakOf(out.left), 0.01f);
        EXPECT_GT(delay.GetLineWrittenExtent(0), 0);
        EXPECT_LT(delay.GetLineWrittenExtent(0), delay.GetLineSize(0));
        if (!c.pingPong && c.feedback == 0.0f)
            EXPECT_EQ(delay.GetLineWrittenExtent(1), 0);
    }
}

TEST(DelayRanges, EveryParameterAtEitherEndGivesFiniteOutput)
{
    constexpr float kDelayRate = 44100.0f;
    for (uint32_t index = 0; index < Delay::kParameterCount; ++index)
        for (float end : {0.0f, 1.0f})
            for (float modulation : {0.0f, 1.0f, -1.0f})
            {
                SCOPED_TRACE(::testing::Message()
                             << "parameter " << index << " at " << end << ", modulation " << modulation);
                Delay delay("Delay");
                delay.SetParameterPlain(Delay::kFeedback, 1.0f);
                delay.SetParameterPlain(Delay::kWet, 0.5f);
                delay.SetParameterPlain(Delay::kDelayTimeMs, 20.0f);
                delay.SetParameter(index, end);
                delay.SetSampleRate(kDelayRate);
                EffectRig rig(Delay::kNumInputs, kDelayRate);
                if (modulation != 0.0f)
                    for (uint32_t input = Delay::kWetInput; input < Delay::kNumInputs; ++input)
                        rig.Modulate(input, modulation);
                const Stereo out = rig.Run(delay, Noise(8820, 1.0f), Noise(8820, 1.0f, 3));
                ASSERT_TRUE(AllFinite(out.left));
                ASSERT_TRUE(AllFinite(out.right));
                ASSERT_LT(PeakOf(out.left), 100.0f);
            }
}

TEST(DelayDenormals, OutputIsBitIdenticalWithAndWithoutFlushing)
{
    const auto render = [](bool flush)
    {
        Delay delay("Delay");
        MakeEchoOnly(delay, 30.0f);
        delay.SetParameterPlain(Delay::kWet, 0.5f);
        delay.SetParameterPlain(Delay::kFeedback, 0.9f);
        delay.SetParameterPlain(Delay::kLPFreq, 3000.0f);
        delay.SetParameterPlain(Delay::kHPFreq, 100.0f);
        delay.SetParameterPlain(Delay::kStereoMode, 1.0f);
        delay.SetParameterPlain(Delay::kStereoWidthPP, 0.7f);
        delay.SetSampleRate(48000.0f);
        EffectRig rig(Delay::kNumInputs, 48000.0f);
        const std::vector<float> input = NoiseBurst(static_cast<size_t>(6.0 * 48000), 480, 1.0f);
        return RunBothChannels(rig, delay, input, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    EXPECT_EQ(CountSubnormal(runs.plain.left) + CountSubnormal(runs.plain.right), 0u);
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    EXPECT_TRUE(BitIdentical(runs.plain.right, runs.flushed.right));
}

} // namespace
} // namespace Velkaro::dsp
