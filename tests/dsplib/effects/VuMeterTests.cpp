#include "dsplib/effects/VuMeter.h"

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"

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

const std::vector<float> kZoneCalibration = {-18.0f, -14.0f, -8.0f};

// Feeds a meter block by block and records its reading after each block.
class MeterRig
{
public:
    explicit MeterRig(float rate) : mRate(rate), mFrames(GetEngineBlockSize(rate)), mIn(1, mFrames)
    {
        mBlock.mInputs = mIn.GetChannels();
        mBlock.mNumInputs = 1;
        mBlock.mNumFrames = mFrames;
    }

    uint32_t Frames() const { return mFrames; }

    // Blocks of a sine of the given peak (0 gives silence) starting at
    // phase offset `start` frames; returns the reading after each block.
    std::vector<float> Run(VuMeter& meter, double peak, size_t blocks, double frequency = 1000.0)
    {
        std::vector<float> readings;
        for (size_t b = 0; b < blocks; ++b)
        {
            for (uint32_t i = 0; i < mFrames; ++i)
            {
                const double t = static_cast<double>(mPosition++) / mRate;
                mIn.GetChannel(0)[i] =
                    static_cast<float>(peak * std::sin(2.0 * std::numbers::pi * frequency * t));
            }
            meter.Process(mBlock);
            readings.push_back(meter.GetLevel());
        }
        return readings;
    }

    void Feed(VuMeter& meter, float value)
    {
        for (uint32_t i = 0; i < mFrames; ++i)
            mIn.GetChannel(0)[i] = value;
        meter.Process(mBlock);
    }

private:
    double mRate;
    uint32_t mFrames;
    AudioBuffer mIn;
    ProcessBlock mBlock;
    size_t mPosition = 0;
};

double DbToPeak(double db)
{
    return std::pow(10.0, db / 20.0);
}

TEST(VuMeterParameters, NamesAndRanges)
{
    VuMeter meter(kZoneCalibration);
    ASSERT_EQ(meter.GetParameterCount(), VuMeter::kParameterCount);
    EXPECT_EQ(meter.GetParameterName(VuMeter::kCalibration), "VuMeter_Calibration");
    EXPECT_EQ(meter.GetParameterName(VuMeter::kOutput), "VuMeter_Output");
    EXPECT_FLOAT_EQ(meter.GetParamValue(VuMeter::kOutput), -20.0f);
    meter.SetParameter(VuMeter::kCalibration, 1.0f);
    EXPECT_FLOAT_EQ(meter.GetParamValue(VuMeter::kCalibration), 2.0f);
    EXPECT_FLOAT_EQ(meter.GetReference(), -18.0f);
}

struct ReferenceCase
{
    float calibration; // plain value of "Calibration"
    double peakDb;     // sine peak in dBFS
    double expected;   // reading in dB
};

class VuMeterReference : public ::testing::TestWithParam<ReferenceCase>
{
};

// A steady sine reads its peak level relative to the reference (the 3.01 dB
// offset makes a sine's peak, not its RMS, the measure), clamped to -20..3.
TEST_P(VuMeterReference, SteadySineReadsPeakRelativeToReference)
{
    const ReferenceCase& c = GetParam();
    VuMeter meter(kZoneCalibration);
    meter.SetParameterPlain(VuMeter::kCalibration, c.calibration);
    meter.SetSampleRate(48000.0f);
    MeterRig rig(48000.0f);
    const std::vector<float> readings = rig.Run(meter, DbToPeak(c.peakDb), 2000); // two seconds
    EXPECT_NEAR(readings.back(), c.expected, 0.02) << "calibration " << c.calibration << " peak " << c.peakDb;
    EXPECT_NEAR(meter.GetParameter(VuMeter::kOutput), (c.expected + 20.0) / 23.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VuMeterReference,
    ::testing::Values(ReferenceCase{0.0f, 0.0, 3.0}, ReferenceCase{0.0f, -18.0, 0.0},
                      ReferenceCase{0.0f, -38.0, -20.0}, ReferenceCase{0.0f, -28.0, -10.0},
                      ReferenceCase{1.0f, -14.0, 0.0}, ReferenceCase{2.0f, -8.0, 0.0},
                      ReferenceCase{2.0f, -20.0, -12.0},
                      // Plain values beyond the table are held to it (index 2 or 0), NaN included.
                      ReferenceCase{7.0f, -8.0, 0.0}, ReferenceCase{-3.0f, -18.0, 0.0},
                      ReferenceCase{std::numeric_limits<float>::quiet_NaN(), -18.0, 0.0}));

class VuMeterBallistics : public ::testing::TestWithParam<float>
{
};

// The integrator is a one-pole at 2.4431 Hz (time constant 65.14 ms): after
// a step from silence the mean square reaches 1 - e^(-t/tau) of its steady
// value, after a drop to silence it decays as e^(-t/tau).
TEST_P(VuMeterBallistics, AttackAndReleaseFollowTheTimeConstant)
{
    const float rate = GetParam();
    const double tau = 1.0 / (2.0 * std::numbers::pi * 2.4431);
    VuMeter meter(kZoneCalibration);
    meter.SetSampleRate(rate);
    MeterRig rig(rate);
    const double peakDb = -21.0; // steady reading -3 dB: stays inside the range
    const std::vector<float> rise =
        rig.Run(meter, DbToPeak(peakDb), static_cast<size_t>(rate * 1.0 / rig.Frames()));
    for (size_t b = 0; b < rise.size(); ++b)
    {
        const double t = static_cast<double>((b + 1) * rig.Frames()) / rate;
        const double expected = peakDb + 18.0 + 10.0 * std::log10(1.0 - std::exp(-t / tau));
        // From 20 ms on: earlier the mean square of a few sine cycles still
        // depends on where in the cycle the block ends.
        if (expected > -20.0 && t >= 0.02)
        {
            ASSERT_NEAR(rise[b], expected, 0.06) << "t " << t;
        }
    }
    // About 0.3 s: within 0.04 dB of the steady value.
    const size_t at300ms = static_cast<size_t>(0.3 * rate / rig.Frames());
    EXPECT_NEAR(rise[at300ms], -3.0, 0.05);

    const std::vector<float> fall = rig.Run(meter, 0.0, static_cast<size_t>(rate * 0.2 / rig.Frames()));
    for (size_t b = 0; b < fall.size(); ++b)
    {
        const double t = static_cast<double>((b + 1) * rig.Frames()) / rate;
        const double expected = -3.0 - 10.0 * std::log10(std::exp(1.0)) * t / tau;
        if (expected > -20.0)
        {
            ASSERT_NEAR(fall[b], expected, 0.06) << "t " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, VuMeterBallistics,
                         ::testing::Values(22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f));

TEST(VuMeterState, ResetClearsTheIntegratorAndSilenceReadsTheFloor)
{
    VuMeter meter(kZoneCalibration);
    meter.SetSampleRate(44100.0f);
    MeterRig rig(44100.0f);
    rig.Run(meter, 1.0, 500);
    EXPECT_FLOAT_EQ(meter.GetLevel(), 3.0f);
    meter.Reset(true);
    rig.Run(meter, 0.0, 1);
    EXPECT_FLOAT_EQ(meter.GetLevel(), -20.0f);
}

// An infinite or NaN input must not stick in the integrator: the meter reads
// again once the input is sound.
TEST(VuMeterState, RecoversFromNonFiniteInput)
{
    for (const float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        VuMeter meter(kZoneCalibration);
        meter.SetSampleRate(48000.0f);
        MeterRig rig(48000.0f);
        rig.Feed(meter, bad);
        EXPECT_TRUE(std::isfinite(meter.GetLevel()));
        const std::vector<float> readings = rig.Run(meter, DbToPeak(-18.0), 2000);
        EXPECT_NEAR(readings.back(), 0.0, 0.05) << bad;
    }
}

// A meter at rest that is fed silence stays at the floor, but a single
// sample anywhere in a block (first or last frame, either sign) must reach
// the integrator: one full-scale sample reads about -17 dB at 48 kHz.
TEST(VuMeterState, RestingMeterHearsALoneSampleAnywhereInTheBlock)
{
    MeterRig rig(48000.0f);
    AudioBuffer in(1, rig.Frames());
    ProcessBlock block;
    block.mInputs = in.GetChannels();
    block.mNumInputs = 1;
    block.mNumFrames = rig.Frames();
    for (const uint32_t position : {0u, rig.Frames() - 1})
        for (const float value : {1.0f, -1.0f})
        {
            VuMeter meter(kZoneCalibration);
            meter.SetSampleRate(48000.0f);
            rig.Feed(meter, -0.0f);
            EXPECT_FLOAT_EQ(meter.GetLevel(), -20.0f);
            std::fill_n(in.GetChannel(0), rig.Frames(), 0.0f);
            in.GetChannel(0)[position] = value;
            meter.Process(block);
            EXPECT_GT(meter.GetLevel(), -18.0f) << position << " " << value;
        }
}

// A meter built without a table keeps its construction reference.
TEST(VuMeterState, EmptyTableKeepsTheDefaultReference)
{
    VuMeter meter({});
    meter.SetParameterPlain(VuMeter::kCalibration, 3.0f);
    meter.SetSampleRate(48000.0f);
    MeterRig rig(48000.0f);
    const std::vector<float> readings = rig.Run(meter, DbToPeak(-18.0), 2000);
    EXPECT_NEAR(readings.back(), 0.0, 0.05);
}

} // namespace
} // namespace Velkaro::dsp
