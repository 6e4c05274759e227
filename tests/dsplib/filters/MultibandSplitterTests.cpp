#include "dsplib/filters/MultibandSplitter.h"

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "platform/ipp/DenormalGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// Six band outputs per run, one vector each, in the splitter's channel order.
using Bands = std::vector<std::vector<float>>;

class SplitterRig
{
public:
    explicit SplitterRig(float rate) : mFrames(GetEngineBlockSize(rate)), mIn(2, mFrames), mOut(6, mFrames)
    {
        mBlock.mInputs = mIn.GetChannels();
        mBlock.mOutputs = mOut.GetChannels();
        mBlock.mNumInputs = 2;
        mBlock.mNumOutputs = 6;
        mBlock.mNumFrames = mFrames;
    }

    // Marker value in every output before each block: an output the
    // splitter does not write stays at it.
    static constexpr float kStale = 777.0f;

    Bands Run(MultibandSplitter& splitter, const std::vector<float>& left, const std::vector<float>& right)
    {
        Bands bands(6);
        for (size_t start = 0; start < left.size(); start += mFrames)
        {
            for (uint32_t i = 0; i < mFrames; ++i)
            {
                mIn.GetChannel(0)[i] = start + i < left.size() ? left[start + i] : 0.0f;
                mIn.GetChannel(1)[i] = start + i < right.size() ? right[start + i] : 0.0f;
            }
            for (uint32_t c = 0; c < 6; ++c)
                std::fill(mOut.GetChannel(c), mOut.GetChannel(c) + mFrames, kStale);
            splitter.Process(mBlock);
            for (uint32_t c = 0; c < 6; ++c)
                for (uint32_t i = 0; i < mFrames && start + i < left.size(); ++i)
                    bands[c].push_back(mOut.GetChannel(c)[i]);
        }
        return bands;
    }

private:
    uint32_t mFrames;
    AudioBuffer mIn;
    AudioBuffer mOut;
    ProcessBlock mBlock;
};

std::vector<float> Impulse(size_t n)
{
    std::vector<float> x(n, 0.0f);
    x[0] = 1.0f;
    return x;
}

std::complex<double> ResponseAt(const std::vector<float>& h, double f, double fs)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * f / fs;
    for (size_t k = 0; k < h.size(); ++k)
        sum += static_cast<double>(h[k]) * std::polar(1.0, -w * static_cast<double>(k));
    return sum;
}

std::vector<float> Sum(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> s(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        s[i] = a[i] + b[i];
    return s;
}

// Fourth-order Linkwitz-Riley magnitudes (squared second-order Butterworth)
// through the bilinear transform prewarped at the cut-off: with
// r = tan(pi f / fs) / tan(pi fc / fs), |LP| = 1 / (1 + r^4) and
// |HP| = r^4 / (1 + r^4).
double LinkwitzRileyLow(double f, double fc, double fs)
{
    const double r = std::tan(std::numbers::pi * f / fs) / std::tan(std::numbers::pi * fc / fs);
    return 1.0 / (1.0 + std::pow(r, 4.0));
}
double LinkwitzRileyHigh(double f, double fc, double fs)
{
    const double r4 =
        std::pow(std::tan(std::numbers::pi * f / fs) / std::tan(std::numbers::pi * fc / fs), 4.0);
    return r4 / (1.0 + r4);
}

MultibandSplitter MakeSplitter(float f1, float f2, bool low, bool high, bool stereo = true)
{
    MultibandSplitter splitter("MultibandSplitter");
    splitter.SetParameterPlain(MultibandSplitter::kLowMidCrossover, f1);
    splitter.SetParameterPlain(MultibandSplitter::kMidHighCrossover, f2);
    splitter.SetParameter(MultibandSplitter::kLowOnOff, low ? 1.0f : 0.0f);
    splitter.SetParameter(MultibandSplitter::kHighOnOff, high ? 1.0f : 0.0f);
    splitter.SetParameter(MultibandSplitter::kStereo, stereo ? 1.0f : 0.0f);
    return splitter;
}

TEST(MultibandSplitterParameters, NamesRangesAndConstructionValues)
{
    MultibandSplitter splitter("MultibandSplitter");
    ASSERT_EQ(splitter.GetParameterCount(), MultibandSplitter::kParameterCount);
    const char* names[] = {"LowMidCrossover", "MidHighCrossover", "LowOnOff", "HighOnOff", "Stereo"};
    for (uint32_t i = 0; i < MultibandSplitter::kParameterCount; ++i)
        EXPECT_EQ(splitter.GetParameterName(i), std::string("MultibandSplitter_") + names[i]);
    EXPECT_FLOAT_EQ(splitter.GetParamValue(MultibandSplitter::kLowMidCrossover), 30.0f);
    EXPECT_FLOAT_EQ(splitter.GetParamValue(MultibandSplitter::kMidHighCrossover), 300.0f);
    EXPECT_FLOAT_EQ(splitter.GetParameter(MultibandSplitter::kStereo), 1.0f);
    splitter.SetParameter(MultibandSplitter::kLowMidCrossover, 1.0f);
    splitter.SetParameter(MultibandSplitter::kMidHighCrossover, 1.0f);
    EXPECT_FLOAT_EQ(splitter.GetParamValue(MultibandSplitter::kLowMidCrossover), 3000.0f);
    EXPECT_FLOAT_EQ(splitter.GetParamValue(MultibandSplitter::kMidHighCrossover), 15000.0f);
}

struct CrossoverCase
{
    float rate;
    float cutoff;
    // The sections run in single precision: at 30 Hz the poles lie within a
    // few parts in a million of z = 1, and rounding of coefficients and
    // states leaves errors of a few thousandths far below the cut-off.
    double tolerance;
};

class MultibandSplitterCrossover : public ::testing::TestWithParam<CrossoverCase>
{
};

// The low crossover alone (the panner's setting): low and mid follow the
// Linkwitz-Riley magnitudes, -6.02 dB each at the cut-off, and their sum is
// an all-pass (flat magnitude), the high band silent.
TEST_P(MultibandSplitterCrossover, LowAndMidFollowLinkwitzRileyAndSumFlat)
{
    const auto [rate, cutoff, tolerance] = GetParam();
    MultibandSplitter splitter = MakeSplitter(cutoff, 1000.0f, true, false);
    splitter.SetSampleRate(rate);
    SplitterRig rig(rate);
    const size_t length = static_cast<size_t>(rate); // one second: the tails have died away
    const Bands bands = rig.Run(splitter, Impulse(length), Impulse(length));
    const std::vector<float> sum = Sum(bands[0], bands[2]);
    for (const double ratio : {0.1, 0.5, 1.0, 2.0, 10.0})
    {
        const double f = cutoff * ratio;
        if (f >= 0.45 * rate)
            continue;
        SCOPED_TRACE(testing::Message() << "rate " << rate << " fc " << cutoff << " f " << f);
        EXPECT_NEAR(std::abs(ResponseAt(bands[0], f, rate)), LinkwitzRileyLow(f, cutoff, rate), tolerance);
        EXPECT_NEAR(std::abs(ResponseAt(bands[2], f, rate)), LinkwitzRileyHigh(f, cutoff, rate), tolerance);
        EXPECT_NEAR(std::abs(ResponseAt(sum, f, rate)), 1.0, tolerance);
        EXPECT_NEAR(std::abs(ResponseAt(bands[1], f, rate)), LinkwitzRileyLow(f, cutoff, rate), tolerance);
    }
    EXPECT_NEAR(20.0 * std::log10(std::abs(ResponseAt(bands[0], cutoff, rate))), -6.0206, 0.01);
    for (float v : bands[4])
        ASSERT_EQ(v, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, MultibandSplitterCrossover,
    ::testing::Values(CrossoverCase{44100.0f, 30.0f, 6e-3}, CrossoverCase{44100.0f, 150.0f, 1e-3},
                      CrossoverCase{48000.0f, 3000.0f, 1e-3}, CrossoverCase{22050.0f, 3000.0f, 1e-3},
                      CrossoverCase{96000.0f, 200.0f, 1e-3}, CrossoverCase{192000.0f, 1000.0f, 1e-3}));

// The high crossover's upper range end (15 kHz) lies above half of some host
// rates; the crossover is then held below Nyquist and stays a valid
// Linkwitz-Riley pair instead of an unstable filter.
class MultibandSplitterRates : public ::testing::TestWithParam<float>
{
};

TEST_P(MultibandSplitterRates, TopCrossoverStaysBelowNyquistAndFlat)
{
    const float rate = GetParam();
    MultibandSplitter splitter = MakeSplitter(3000.0f, 15000.0f, false, true);
    splitter.SetSampleRate(rate);
    SplitterRig rig(rate);
    const size_t length = static_cast<size_t>(rate / 4);
    const Bands bands = rig.Run(splitter, Impulse(length), Impulse(length));
    const double used = splitter.GetHighCutoffInUse();
    EXPECT_LT(used, 0.5 * rate);
    EXPECT_FLOAT_EQ(static_cast<float>(used), std::min(15000.0f, MultibandSplitter::kMaxCutoffRatio * rate));
    for (const auto& band : bands)
        for (float v : band)
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 4.0f) << "rate " << rate;
    const std::vector<float> sum = Sum(bands[2], bands[4]);
    for (const double f : {100.0, 0.5 * used, used, 0.98 * used})
    {
        SCOPED_TRACE(testing::Message() << "rate " << rate << " f " << f);
        EXPECT_NEAR(std::abs(ResponseAt(bands[4], f, rate)), LinkwitzRileyHigh(f, used, rate), 2e-3);
        EXPECT_NEAR(std::abs(ResponseAt(sum, f, rate)), 1.0, 2e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(HostRates, MultibandSplitterRates,
                         ::testing::Values(22050.0f, 32000.0f, 44100.0f, 48000.0f, 64000.0f, 88200.0f,
                                           96000.0f, 176400.0f, 192000.0f));

// With both crossovers on, the high band comes from the input, not from the
// mid band: mid = LP2(HP1(x)), high = HP2(x).
TEST(MultibandSplitterBands, BothCrossoversGiveTheThreeBandExpressions)
{
    constexpr float kMultibandSplitterRate = 48000.0f;
    constexpr float kF1 = 200.0f;
    constexpr float kF2 = 2000.0f;
    MultibandSplitter splitter = MakeSplitter(kF1, kF2, true, true);
    splitter.SetSampleRate(kMultibandSplitterRate);
    SplitterRig rig(kMultibandSplitterRate);
    const Bands bands = rig.Run(splitter, Impulse(48000), Impulse(48000));
    for (const double f : {50.0, 200.0, 630.0, 2000.0, 8000.0})
    {
        SCOPED_TRACE(f);
        EXPECT_NEAR(std::abs(ResponseAt(bands[0], f, kMultibandSplitterRate)),
                    LinkwitzRileyLow(f, kF1, kMultibandSplitterRate), 1e-3);
        EXPECT_NEAR(std::abs(ResponseAt(bands[2], f, kMultibandSplitterRate)),
                    LinkwitzRileyHigh(f, kF1, kMultibandSplitterRate) *
                        LinkwitzRileyLow(f, kF2, kMultibandSplitterRate),
                    1e-3);
        EXPECT_NEAR(std::abs(ResponseAt(bands[4], f, kMultibandSplitterRate)),
                    LinkwitzRileyHigh(f, kF2, kMultibandSplitterRate), 1e-3);
    }
}

struct SwitchCase
{
    const char* name;
    bool low;
    bool high;
};

class MultibandSplitterSwitches : public ::testing::TestWithParam<SwitchCase>
{
};

// Both switches off: the mid band is the input itself and the others are
// silent; a mono splitter copies each band into the second channel's output.
TEST(MultibandSplitterBands, BothOffPassesInputToMidOnly)
{
    MultibandSplitter splitter = MakeSplitter(100.0f, 1000.0f, false, false);
    splitter.SetSampleRate(44100.0f);
    SplitterRig rig(44100.0f);
    std::vector<float> left(441), right(441);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin(0.05f * static_cast<float>(i));
        right[i] = 0.3f * std::cos(0.11f * static_cast<float>(i));
    }
    const Bands bands = rig.Run(splitter, left, right);
    EXPECT_EQ(bands[2], left);
    EXPECT_EQ(bands[3], right);
    for (uint32_t c : {0u, 1u, 4u, 5u})
        for (float v : bands[c])
            ASSERT_EQ(v, 0.0f);
}

TEST_P(MultibandSplitterSwitches, MonoSplitWritesTheSecondChannelAsCopy)
{
    const SwitchCase& c = GetParam();
    MultibandSplitter splitter = MakeSplitter(150.0f, 3000.0f, c.low, c.high, false);
    splitter.SetSampleRate(48000.0f);
    SplitterRig rig(48000.0f);
    std::vector<float> left(960), right(960, 0.25f);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = std::sin(0.07f * static_cast<float>(i));
    const Bands bands = rig.Run(splitter, left, right);
    EXPECT_EQ(splitter.GetChannelCount(), 1u);
    for (uint32_t band = 0; band < 6; band += 2)
        EXPECT_EQ(bands[band + 1], bands[band]) << c.name << " band " << band;
}

INSTANTIATE_TEST_SUITE_P(Switches, MultibandSplitterSwitches,
                         ::testing::Values(SwitchCase{"none", false, false}, SwitchCase{"low", true, false},
                                           SwitchCase{"high", false, true}, SwitchCase{"both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Plain values set directly outside the ranges (or NaN) are held to the
// record's range, so the coefficients stay finite.
TEST(MultibandSplitterBands, OutOfRangeCrossoversStayFinite)
{
    const float values[] = {0.0f, -5.0f, 1e9f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (const float v : values)
    {
        MultibandSplitter splitter = MakeSplitter(v, v, true, true);
        splitter.SetSampleRate(44100.0f);
        SplitterRig rig(44100.0f);
        const Bands bands = rig.Run(splitter, Impulse(4410), Impulse(4410));
        for (const auto& band : bands)
            for (float x : band)
                ASSERT_TRUE(std::isfinite(x)) << v;
        EXPECT_GE(splitter.GetLowCutoffInUse(), 30.0f);
        EXPECT_LE(splitter.GetHighCutoffInUse(), 15000.0f);
    }
}

// The decaying tails are flushed above the denormal range: the same bits
// come out whether or not the processor flushes denormals.
TEST(MultibandSplitterBands, BitIdenticalWithAndWithoutDenormalFlushing)
{
    auto render = [](bool flush)
    {
        MultibandSplitter splitter = MakeSplitter(40.0f, 400.0f, true, true);
        splitter.SetSampleRate(44100.0f);
        SplitterRig rig(44100.0f);
        const std::vector<float> x = Impulse(88200);
        if (flush)
        {
            Platform::DenormalGuard guard;
            return rig.Run(splitter, x, x);
        }
        return rig.Run(splitter, x, x);
    };
    const Bands plain = render(false);
    const Bands flushed = render(true);
    for (uint32_t c = 0; c < 6; ++c)
    {
        ASSERT_EQ(std::memcmp(plain[c].data(), flushed[c].data(), plain[c].size() * sizeof(float)), 0) << c;
        for (float v : plain[c])
            ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL);
    }
}

// Switching a crossover on starts its bands from silence; retuning keeps
// the states (no click from a cleared filter). Each switch clears its own
// crossover: the low one shows in the low band, the high one in the high band.
TEST(MultibandSplitterBands, SwitchingClearsStatesRetuningKeepsThem)
{
    struct Case
    {
        const char* name;
        uint32_t switchIndex;
        uint32_t crossoverIndex;
        float retunedHz;
        uint32_t band; // output channel of the left band it feeds
    };
    const Case cases[] = {
        {"low", MultibandSplitter::kLowOnOff, MultibandSplitter::kLowMidCrossover, 120.0f, 0},
        {"high", MultibandSplitter::kHighOnOff, MultibandSplitter::kMidHighCrossover, 1200.0f, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MultibandSplitter splitter = MakeSplitter(100.0f, 1000.0f, true, true);
        splitter.SetSampleRate(48000.0f);
        SplitterRig rig(48000.0f);
        // A square wave leaves both crossovers' sections far from rest.
        std::vector<float> square(480);
        for (size_t i = 0; i < square.size(); ++i)
            square[i] = (i / 24) % 2 == 0 ? 1.0f : -1.0f;
        rig.Run(splitter, square, square);
        splitter.SetParameter(c.switchIndex, 0.0f);
        rig.Run(splitter, square, square);
        splitter.SetParameter(c.switchIndex, 1.0f);
        const Bands restarted = rig.Run(splitter, Impulse(48), Impulse(48));
        MultibandSplitter fresh = MakeSplitter(100.0f, 1000.0f, true, true);
        fresh.SetSampleRate(48000.0f);
        const Bands reference = rig.Run(fresh, Impulse(48), Impulse(48));
        EXPECT_EQ(restarted[c.band], reference[c.band]);

        splitter.SetParameterPlain(c.crossoverIndex, c.retunedHz);
        const Bands retuned = rig.Run(splitter, std::vector<float>(48, 0.0f), std::vector<float>(48, 0.0f));
        EXPECT_NE(retuned[c.band][0], 0.0f); // the tail of the earlier impulse goes on
    }
}

// A reset, soft or full, clears all eight sections: after one, every band
// answers an impulse as a new splitter's does.
TEST(MultibandSplitterBands, ResetStartsEveryBandFromSilence)
{
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full reset" : "soft reset");
        MultibandSplitter splitter = MakeSplitter(100.0f, 1000.0f, true, true);
        splitter.SetSampleRate(48000.0f);
        SplitterRig rig(48000.0f);
        const std::vector<float> ones(480, 1.0f);
        rig.Run(splitter, ones, ones);
        splitter.Reset(full);
        const Bands restarted = rig.Run(splitter, Impulse(96), Impulse(96));
        MultibandSplitter fresh = MakeSplitter(100.0f, 1000.0f, true, true);
        fresh.SetSampleRate(48000.0f);
        EXPECT_EQ(restarted, rig.Run(fresh, Impulse(96), Impulse(96)));
    }
}

} // namespace
} // namespace Velkaro::dsp
