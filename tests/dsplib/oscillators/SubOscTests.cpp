#include "OscillatorTestRig.h"

#include "dsplib/oscillators/SubOsc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::ChannelRig;

constexpr float kSubOscRate = 48000.0f;
constexpr uint32_t kSubOscFrames = 48;
constexpr float kSubOscNaN = std::numeric_limits<float>::quiet_NaN();

// Normalised value of whole semitone c on the -36..-12 coarse range (the
// middle of its step).
float CoarseNormalized(int semitones)
{
    return (static_cast<float>(semitones + 36) + 0.5f) / 25.0f;
}

struct SubOscFixture : ::testing::Test
{
    SubOsc osc{"Sub"};
    ChannelRig rig{4, 1, kSubOscFrames};

    void SetUp() override
    {
        osc.SetSampleRate(kSubOscRate);
        osc.SetParameter(SubOsc::kVolume, 70.0f / 82.0f); // 0 dB
        osc.SetParameter(SubOsc::kCoarse, CoarseNormalized(-12));
        osc.SetParameter(SubOsc::kFine, 0.5f); // 0 semitones
    }

    void Waveform(int index) { osc.SetParameterPlain(SubOsc::kWaveform, static_cast<float>(index)); }
    void KeyTrack(float hz)
    {
        osc.SetParameter(SubOsc::kKeyTrack, 1.0f);
        osc.SetParameterPlain(SubOsc::kFreq, hz);
    }
    std::vector<float> Run(size_t samples) { return testing::Collect(osc, rig, samples); }
};

// Each record's range ends and the value it starts with ("Coarse" reads
// the bottom of its range until it is set: never a value outside it).
TEST(SubOscRecords, CarryTheirRangesAndStartingValues)
{
    struct Case
    {
        uint32_t index;
        float bottom; // the plain value at normalised 0
        float top;    // at normalised 1
        float start;  // plain, after construction
    };
    const Case cases[] = {
        {SubOsc::kFreq, 0.01f, 40000.0f, 0.01f}, {SubOsc::kCoarse, -36.0f, -12.0f, -36.0f},
        {SubOsc::kQuantize, 0.0f, 1.0f, 0.0f},   {SubOsc::kScale, 0.0f, 4095.0f, 4095.0f},
        {SubOsc::kFine, -1.0f, 1.0f, -1.0f},     {SubOsc::kWaveform, 0.0f, 4.0f, 0.0f},
        {SubOsc::kPW, 0.5f, 0.975f, 0.5f},       {SubOsc::kMasterTuneFactor, 0.0f, 2.0f, 1.0f},
        {SubOsc::kKeyTrack, 0.0f, 1.0f, 0.0f},   {SubOsc::kVolume, -70.0f, 12.0f, -70.0f},
    };
    SubOsc fresh("Sub");
    for (const Case& c : cases)
    {
        ModuleParameter& record = fresh.GetParameterRecord(c.index);
        EXPECT_FLOAT_EQ(record.NormalizedToPlain(0.0f), c.bottom) << c.index;
        EXPECT_FLOAT_EQ(record.NormalizedToPlain(1.0f), c.top) << c.index;
        EXPECT_FLOAT_EQ(record.GetPlainValue(), c.start) << c.index;
    }
    // One step per mask value: the step below the top is the mask 4094.
    EXPECT_FLOAT_EQ(fresh.GetParameterRecord(SubOsc::kScale).NormalizedToPlain(4094.5f / 4096.0f), 4094.0f);
}

TEST_F(SubOscFixture, FixedBaseIsMiddleCWhateverFreqSays)
{
    osc.SetParameterPlain(SubOsc::kFreq, 1000.0f);
    ASSERT_TRUE(osc.Process(rig.Block()));
    EXPECT_NEAR(osc.GetFrequency(), 130.81279f, 1e-3f);
}

TEST_F(SubOscFixture, CoarseDividesTheKeyTrackedFrequencyByOctaves)
{
    struct Case
    {
        int coarse;
        double expected;
    };
    for (const Case c : {Case{-12, 440.0}, Case{-24, 220.0}, Case{-36, 110.0},
                         Case{-19, 880.0 / std::pow(2.0, 19.0 / 12.0)}})
    {
        SubOsc sub("Sub");
        sub.SetSampleRate(kSubOscRate);
        sub.SetParameter(SubOsc::kVolume, 70.0f / 82.0f);
        sub.SetParameter(SubOsc::kFine, 0.5f);
        sub.SetParameter(SubOsc::kKeyTrack, 1.0f);
        sub.SetParameterPlain(SubOsc::kFreq, 880.0f);
        sub.SetParameter(SubOsc::kCoarse, CoarseNormalized(c.coarse));
        for (const int waveform : {0, 3, 4})
        {
            sub.SetParameterPlain(SubOsc::kWaveform, static_cast<float>(waveform));
            ChannelRig r(4, 1, kSubOscFrames);
            const std::vector<float> x = testing::Collect(sub, r, 65536);
            EXPECT_NEAR(testing::PeakFrequency(x, kSubOscRate), c.expected, 0.5)
                << c.coarse << " waveform " << waveform;
        }
    }
}

TEST_F(SubOscFixture, FrequencyIsClampedToTheGeneratorRange)
{
    struct Case
    {
        float freq;
        float tune;
        float fineNormalized;
        float expected;
    };
    const Case cases[] = {
        {40000.0f, 2.0f, 1.0f, 40000.0f}, // 40000 x 2 x 2^(-11/12)
        {440.0f, 0.0f, 0.5f, 0.01f},      // tune factor 0
        {0.01f, 1.0f, 0.0f, 0.01f},
    };
    for (const Case& c : cases)
    {
        KeyTrack(c.freq);
        osc.SetParameterPlain(SubOsc::kMasterTuneFactor, c.tune);
        osc.SetParameter(SubOsc::kFine, c.fineNormalized);
        ASSERT_TRUE(osc.Process(rig.Block()));
        EXPECT_FLOAT_EQ(osc.GetFrequency(), c.expected) << c.freq << " x " << c.tune;
    }
}

TEST_F(SubOscFixture, QuantizeSnapsOnlyTheCoarseModulationToTheScale)
{
    // Scale 145: root, major third, fifth. Coarse sits at -24.
    struct Case
    {
        int modulation; // semitones
        bool quantize;
        int expectedOffset; // from -24
    };
    const Case cases[] = {
        {2, true, 0},   // 2 lies between 0 and 4: the tie goes down
        {6, true, 7},   // one up to the fifth, two down to the third
        {-1, true, 0},  // 11 of the octave below maps to the next root
        {-6, true, -5}, // 6 below: the fifth of the octave below (7 - 12)
        {3, true, 4},   {3, false, 3},
    };
    KeyTrack(1000.0f);
    osc.SetParameterPlain(SubOsc::kScale, 145.0f);
    osc.SetParameter(SubOsc::kCoarse, CoarseNormalized(-24));
    for (const Case& c : cases)
    {
        osc.SetParameter(SubOsc::kQuantize, c.quantize ? 1.0f : 0.0f);
        rig.Modulate(0, static_cast<float>(c.modulation) / 25.0f);
        ASSERT_TRUE(osc.Process(rig.Block()));
        const double expected = 1000.0 * std::pow(2.0, (-24 + c.expectedOffset) / 12.0);
        EXPECT_NEAR(osc.GetFrequency(), expected, expected * 1e-5) << c.modulation << " q " << c.quantize;
    }
}

// "KeyTrack" and "Quantize" count as on only above half their range.
TEST_F(SubOscFixture, KeyTrackAndQuantizeCountOnlyAboveHalf)
{
    struct Case
    {
        float keyTrack;
        float quantize;
        double base;   // Hz
        int semitones; // from the base: coarse -24 and a modulation of 3
    };
    // Scale 145 snaps the modulation of 3 up to the major third.
    const Case cases[] = {
        {0.5f, 1.0f, 261.62558, -20},
        {0.51f, 1.0f, 1000.0, -20},
        {1.0f, 0.5f, 1000.0, -21},
        {1.0f, 0.51f, 1000.0, -20},
    };
    osc.SetParameterPlain(SubOsc::kFreq, 1000.0f);
    osc.SetParameterPlain(SubOsc::kScale, 145.0f);
    osc.SetParameter(SubOsc::kCoarse, CoarseNormalized(-24));
    rig.Modulate(0, 3.0f / 25.0f);
    for (const Case& c : cases)
    {
        osc.SetParameter(SubOsc::kKeyTrack, c.keyTrack);
        osc.SetParameter(SubOsc::kQuantize, c.quantize);
        ASSERT_TRUE(osc.Process(rig.Block()));
        const double expected = c.base * std::pow(2.0, c.semitones / 12.0);
        EXPECT_NEAR(osc.GetFrequency(), expected, expected * 1e-5)
            << "key track " << c.keyTrack << ", quantize " << c.quantize;
    }
}

// A volume change ramps linearly over one block and passes through a one-pole
// low-pass of coefficient 1 - e^(-1 / (0.001 x rate)): the output over that of
// an unchanged oscillator follows the two.
TEST_F(SubOscFixture, VolumeChangeRampsOverABlockThroughAMillisecondLowPass)
{
    Waveform(0);
    const std::vector<float> reference = Run(4800);
    osc.Reset(true);
    std::vector<float> y = Run(960);
    osc.SetParameter(SubOsc::kVolume, 64.0f / 82.0f); // -6 dB
    const std::vector<float> after = Run(4800 - 960);
    y.insert(y.end(), after.begin(), after.end());

    const double from = 1.0;
    const double to = std::pow(10.0, -6.0 / 20.0);
    const double coefficient = 1.0 - std::exp(-1.0 / (0.001 * kSubOscRate));
    double smoothed = from;
    for (size_t j = 0; 960 + j < y.size(); ++j)
    {
        const double ramp = from + (to - from) * std::min(static_cast<double>(j + 1) / kSubOscFrames, 1.0);
        smoothed += (ramp - smoothed) * coefficient;
        const size_t n = 960 + j;
        if (std::fabs(reference[n]) < 0.05f)
            continue;
        ASSERT_NEAR(y[n] / reference[n], smoothed, 1e-3) << "sample " << j;
    }
}

TEST_F(SubOscFixture, FallingSawIsTheNegatedRisingSaw)
{
    SubOsc rising("Sub");
    rising.SetSampleRate(kSubOscRate);
    rising.SetParameter(SubOsc::kVolume, 70.0f / 82.0f);
    rising.SetParameter(SubOsc::kCoarse, CoarseNormalized(-12));
    rising.SetParameter(SubOsc::kFine, 0.5f);
    rising.SetParameterPlain(SubOsc::kWaveform, 3.0f);
    Waveform(2);
    ChannelRig other(4, 1, kSubOscFrames);
    const std::vector<float> a = Run(4800);
    const std::vector<float> b = testing::Collect(rising, other, 4800);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], -b[i]) << i;
}

TEST_F(SubOscFixture, QuietestVolumeIsNotSilence)
{
    osc.SetParameter(SubOsc::kVolume, 0.0f); // -70 dB
    Waveform(0);
    const std::vector<float> x = Run(48000);
    float peak = 0.0f;
    for (const float v : x)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, std::pow(10.0f, -3.5f), 1e-6f);
}

TEST_F(SubOscFixture, FirstBlockStartsAtTheZeroCrossing)
{
    // Without the post filter's delay the sine shows the start directly;
    // the saws start at their own zero crossing (phase 0.5) and the square
    // at its rising step.
    Waveform(0);
    ASSERT_TRUE(osc.Process(rig.Block()));
    const float inc = 130.81279f / kSubOscRate;
    EXPECT_NEAR(rig.Out(0)[0], std::sin(2.0f * 3.14159265f * inc), 1e-4f);

    for (const int saw : {2, 3})
    {
        SubOsc sub("Sub");
        sub.SetParameter(SubOsc::kVolume, 70.0f / 82.0f);
        sub.SetParameter(SubOsc::kCoarse, CoarseNormalized(-12));
        sub.SetParameterPlain(SubOsc::kWaveform, static_cast<float>(saw));
        sub.SetSampleRate(kSubOscRate);
        ChannelRig r(4, 1, kSubOscFrames);
        ASSERT_TRUE(sub.Process(r.Block()));
        // The post filter starts from silence: its output after 4 samples of
        // delay is the saw near 0 (2 x (0.5 + k inc) - 1).
        EXPECT_NEAR(r.Out(0)[8], (saw == 3 ? 1.0f : -1.0f) * 2.0f * 5.0f * inc, 2e-3f) << saw;
    }

    // The triangle of width 0.5 rises through 0 at a quarter of its cycle.
    SubOsc tri("Sub");
    tri.SetParameter(SubOsc::kVolume, 70.0f / 82.0f);
    tri.SetParameter(SubOsc::kCoarse, CoarseNormalized(-12));
    tri.SetParameter(SubOsc::kFine, 0.5f);
    tri.SetParameterPlain(SubOsc::kWaveform, 1.0f);
    tri.SetSampleRate(kSubOscRate);
    ChannelRig r(4, 1, kSubOscFrames);
    ASSERT_TRUE(tri.Process(r.Block()));
    EXPECT_NEAR(r.Out(0)[8], 4.0f * 5.0f * inc, 2e-3f);
}

TEST_F(SubOscFixture, WidthModulationDrivesTheSquarePerSample)
{
    Waveform(4);
    osc.SetParameterPlain(SubOsc::kPW, 0.5f);
    rig.Modulate(2, 1.0f); // normalised 0 + 1: the widest, 0.975
    std::vector<float> x = Run(48000);
    // The per-sample smoother needs 25 ms to get there; after it the mean
    // level is 2w - 1 (the post filter passes DC unchanged).
    EXPECT_NEAR(testing::Mean(x, 24000, 48000), 2.0 * 0.975 - 1.0, 0.01);
    // The width parameter of the square still follows the block smoother,
    // which has not moved: "PW" itself did not change.
    EXPECT_FLOAT_EQ(osc.GetSmoothedWidth(), 0.5f);
}

TEST_F(SubOscFixture, WidthChangeGlidesAcrossTheRangeIn25Ms)
{
    Waveform(4);
    ASSERT_TRUE(osc.Process(rig.Block()));
    EXPECT_FLOAT_EQ(osc.GetSmoothedWidth(), 0.5f);
    osc.SetParameter(SubOsc::kPW, 1.0f);
    ASSERT_TRUE(osc.Process(rig.Block()));
    // One block of 48 samples out of 1200 (25 ms at 48 kHz).
    EXPECT_NEAR(osc.GetSmoothedWidth(), 0.5f + 0.475f * 48.0f / 1200.0f, 1e-5f);
    for (int b = 0; b < 30; ++b)
        ASSERT_TRUE(osc.Process(rig.Block()));
    EXPECT_FLOAT_EQ(osc.GetSmoothedWidth(), 0.975f);
}

TEST_F(SubOscFixture, StaysFiniteAtParameterRangeEnds)
{
    struct Case
    {
        uint32_t index;
        float plain;
    };
    const Case cases[] = {
        {SubOsc::kFreq, 0.0f},
        {SubOsc::kFreq, -500.0f},
        {SubOsc::kFreq, 1e9f},
        {SubOsc::kFreq, kSubOscNaN},
        {SubOsc::kMasterTuneFactor, kSubOscNaN},
        {SubOsc::kMasterTuneFactor, -1.0f},
        {SubOsc::kVolume, 1000.0f},
        {SubOsc::kVolume, kSubOscNaN},
        {SubOsc::kPW, 0.0f},
        {SubOsc::kPW, 1.0f},
        {SubOsc::kPW, kSubOscNaN},
        {SubOsc::kWaveform, 99.0f},
        {SubOsc::kWaveform, -5.0f},
        {SubOsc::kWaveform, kSubOscNaN},
        {SubOsc::kScale, 1e9f},
        {SubOsc::kScale, kSubOscNaN},
        {SubOsc::kCoarse, kSubOscNaN},
        {SubOsc::kFine, kSubOscNaN},
    };
    for (const Case& c : cases)
        for (const int waveform : {0, 1, 2, 3, 4})
        {
            SubOsc sub("Sub");
            sub.SetSampleRate(kSubOscRate);
            sub.SetParameter(SubOsc::kKeyTrack, 1.0f);
            sub.SetParameterPlain(SubOsc::kWaveform, static_cast<float>(waveform));
            sub.SetParameter(SubOsc::kQuantize, 1.0f);
            sub.SetParameterPlain(c.index, c.plain);
            ChannelRig r(4, 1, kSubOscFrames);
            r.Modulate(0, 0.3f);
            r.Modulate(2, 0.2f);
            const std::vector<float> x = testing::Collect(sub, r, 4800);
            for (const float v : x)
                ASSERT_TRUE(std::isfinite(v))
                    << "parameter " << c.index << " = " << c.plain << " waveform " << waveform;
        }
}

TEST_F(SubOscFixture, WaveformOutsideTheRangeIsClampedToTheNearestEnd)
{
    struct Case
    {
        float plain;
        int same;
    };
    for (const Case c : {Case{99.0f, 4}, Case{-3.0f, 0}, Case{kSubOscNaN, 0}, Case{2.7f, 2}})
    {
        SubOsc a("Sub");
        SubOsc b("Sub");
        for (SubOsc* s : {&a, &b})
        {
            s->SetSampleRate(kSubOscRate);
            s->SetParameter(SubOsc::kVolume, 70.0f / 82.0f);
        }
        a.SetParameterPlain(SubOsc::kWaveform, c.plain);
        b.SetParameterPlain(SubOsc::kWaveform, static_cast<float>(c.same));
        ChannelRig ra(4, 1, kSubOscFrames);
        ChannelRig rb(4, 1, kSubOscFrames);
        const std::vector<float> x = testing::Collect(a, ra, 960);
        const std::vector<float> y = testing::Collect(b, rb, 960);
        EXPECT_EQ(x, y) << c.plain;
    }
}

TEST_F(SubOscFixture, RefusesBlocksLongerThanTheEngineBlock)
{
    ChannelRig big(4, 1, 96);
    for (uint32_t i = 0; i < 96; ++i)
        big.Out(0)[i] = 5.0f;
    EXPECT_FALSE(osc.Process(big.Block()));
    EXPECT_EQ(big.Out(0)[95], 5.0f);
}

} // namespace
} // namespace Velkaro::dsp
