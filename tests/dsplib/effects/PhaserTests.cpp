/*
 * Checks the phaser against closed-form models: the all-pass chain's transfer function, the
 * compensation table, the LFO's sweep curve and the smoothing of its controls. The audio tests
 * share one path: parameters are set on a new Phaser, SetSampleRate follows, and an EffectRig
 * built at the same rate pushes blocks through it. What comes out is judged from the output
 * samples or from the coefficient, stage count and waveform read back after a run. The tests share
 * no mutable state, so their order is free. Within a test the order matters, because a value set
 * before the first block is a starting point while one set later glides or slews.
 */
#include "dsplib/effects/Phaser.h"

#include "EffectTestRig.h"
#include "ModulatedDelayAnalysis.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/Smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// A millisecond is 48 frames at this rate, so 480 frames below are 10 ms and 9600 are 200 ms.
constexpr float kPhaserRate = 48000.0f;
constexpr float kPhaserNaN = std::numeric_limits<float>::quiet_NaN();

// Turns an index among the phaser's own records into the index of the whole parameter list, which
// SetParameter and SetParameterPlain take. GetOwnParameterRecord takes the bare own index, and the
// LFO's parameters are addressed without this offset.
uint32_t Own(Phaser::Own own)
{
    return Phaser::kFirstOwn + own;
}

// The chain's response from the published first-order all-pass
// A(z) = (-a + z^-1) / (1 - a z^-1) with the bilinear coefficient, P stages,
// feedback f from the last stage's previous output and the output mix
// (1 + g c Y/X) / (1 + g).
double ReferenceMagnitude(double frequency, double breakHz, uint32_t stages, double feedback, double gain,
                          double compensation)
{
    const double w = 2.0 * std::numbers::pi * breakHz;
    // The break frequency is not prewarped. 1000 Hz gives w = 6283.2 and a = 89716.8 / 102283.2 =
    // 0.8771, and a falls as the break frequency rises.
    const double a = (2.0 * kPhaserRate - w) / (2.0 * kPhaserRate + w);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / kPhaserRate);
    // A stage has magnitude 1 at every frequency, so the chain turns the phase and leaves the
    // level alone; peaks and notches arise from the feedback and from the mix with the dry signal.
    const std::complex<double> chain = std::pow((-a + z1) / (1.0 - a * z1), static_cast<int>(stages));
    // The extra z1 is the one-sample delay of the feedback path. At 0 Hz both z1 and chain are 1,
    // so the denominator is 1 - feedback and the feedback passed in must stay below 1.
    const std::complex<double> wet = chain / (1.0 - feedback * z1 * chain);
    return std::abs((1.0 + gain * compensation * wet) / (1.0 + gain));
}

TEST(PhaserParameters, LfoBandComesFirstThenTheOwnRecords)
{
    Phaser phaser;
    // Asserted rather than expected, since the indices below depend on it: 29 less the seven own
    // names leaves 0 to 21 for the LFO, which makes 21 the last of its band.
    ASSERT_EQ(phaser.GetParameterCount(), 29u);
    EXPECT_EQ(phaser.GetParameterName(0), "Phaser_LFO_Mode");
    EXPECT_EQ(phaser.GetParameterName(21), "Phaser_LFO_Unipolar");
    // The order must be that of the Own enumeration, because the loop uses one index for both. A
    // new own record needs its name added here, as the loop runs up to kOwnCount.
    const char* own[] = {"Gain", "Freq", "NPoles", "Feedback", "LFOAmount", "Stereo", "LFOWaveform"};
    for (uint32_t i = 0; i < Phaser::kOwnCount; ++i)
        EXPECT_EQ(phaser.GetParameterName(Phaser::kFirstOwn + i), std::string("Phaser_") + own[i]);
    // These are settings the phaser gives its LFO when it is built; nothing has been set on it
    // here.
    EXPECT_FLOAT_EQ(phaser.GetLFO().GetParameter(LFO::kStereo), 1.0f);
    EXPECT_FLOAT_EQ(phaser.GetLFO().GetParameter(IGenerator::kControlRate), 1.0f);
}

// The own records as built, and the steps of the two stepped ones
// (plain = minimum + min(floor(v x count) x step, maximum - minimum)); the
// LFO's sweep starts at phase 0.
TEST(PhaserParameters, OwnRecordsStartAtTheTableValuesAndStepAsItSays)
{
    Phaser phaser;
    // The stepped records do not land on the middle of their range at half travel. "NPoles" gives
    // 2 + 6 = 8 and not 7, and "LFOWaveform" gives 3 and not 2.5. At full travel the inner minimum
    // stops them at 12 and 5.
    const struct
    {
        uint32_t own;
        float initial, atZero, atHalf, atOne;
    } cases[] = {
        {Phaser::kGain, 0.0f, 0.0f, 0.5f, 1.0f},        {Phaser::kFreq, 0.0f, 0.0f, 0.5f, 1.0f},
        {Phaser::kNPoles, 2.0f, 2.0f, 8.0f, 12.0f},     {Phaser::kFeedback, 0.0f, 0.0f, 0.5f, 1.0f},
        {Phaser::kLFOAmount, 0.0f, 0.0f, 0.5f, 1.0f},   {Phaser::kStereo, 0.0f, 0.0f, 0.5f, 1.0f},
        {Phaser::kLFOWaveform, 0.0f, 0.0f, 3.0f, 5.0f},
    };
    for (const auto& c : cases)
    {
        const uint32_t index = Phaser::kFirstOwn + c.own;
        // The initial value has to be read before the first SetParameter of this record overwrites
        // it.
        EXPECT_FLOAT_EQ(phaser.GetOwnParameterRecord(c.own).GetPlainValue(), c.initial) << c.own;
        phaser.SetParameter(index, 0.0f);
        EXPECT_FLOAT_EQ(phaser.GetOwnParameterRecord(c.own).GetPlainValue(), c.atZero) << c.own;
        phaser.SetParameter(index, 0.5f);
        EXPECT_FLOAT_EQ(phaser.GetOwnParameterRecord(c.own).GetPlainValue(), c.atHalf) << c.own;
        phaser.SetParameter(index, 1.0f);
        EXPECT_FLOAT_EQ(phaser.GetOwnParameterRecord(c.own).GetPlainValue(), c.atOne) << c.own;
    }
    EXPECT_FLOAT_EQ(phaser.GetLFO().GetParamValue(IGenerator::kPhaseInit), 0.0f);
}

TEST(PhaserCompensation, TableIsInterpolatedAndHeldToItsEnds)
{
    const auto& table = Phaser::CompensationTable();
    // 0.255 lies halfway between entries 25 and 26 and so expects their mean, 1.0378. 0.995 lies
    // halfway between 0.2873 and 0, which gives 0.14365. Feedback above 1 takes the last entry,
    // while negative feedback and NaN take the first.
    const struct
    {
        float feedback;
        float expected;
    } cases[] = {
        {0.0f, 1.05925f},   {0.4f, 1.00015f}, {1.0f, 0.0f},      {0.255f, 0.5f * (1.03912f + 1.03648f)},
        {0.995f, 0.14365f}, {3.0f, 0.0f},     {-1.0f, 1.05925f}, {kPhaserNaN, 1.05925f},
    };
    EXPECT_FLOAT_EQ(table[0], 1.05925f);
    EXPECT_FLOAT_EQ(table[100], 0.0f);
    for (const auto& c : cases)
        EXPECT_NEAR(Phaser::Compensation(c.feedback), c.expected, 2e-5f) << c.feedback;
}

// The compensation at every whole percent of feedback is the table's entry.
TEST(PhaserCompensation, HoldsTheTableAtEveryPercent)
{
    // The 101 entries cover 0 to 100 percent with both ends included. They are written out instead
    // of computed, so a change to the table has to be made here as well.
    const float expected[101] = {
        1.05925f, 1.05844f, 1.05763f, 1.05682f, 1.05601f, 1.0552f,  1.05439f, 1.05358f, 1.05277f, 1.05196f,
        1.05115f, 1.05035f, 1.04954f, 1.04874f, 1.04793f, 1.04713f, 1.04633f, 1.04552f, 1.04472f, 1.04392f,
        1.04312f, 1.04232f, 1.04152f, 1.04072f, 1.03992f, 1.03912f, 1.03648f, 1.03384f, 1.03121f, 1.02858f,
        1.02597f, 1.02336f, 1.02075f, 1.01815f, 1.01556f, 1.01298f, 1.0104f,  1.00783f, 1.00526f, 1.00271f,
        1.00015f, 0.99761f, 0.99507f, 0.99254f, 0.99001f, 0.98749f, 0.98498f, 0.98247f, 0.97997f, 0.97748f,
        0.97499f, 0.96924f, 0.96353f, 0.95786f, 0.95221f, 0.9466f,  0.94102f, 0.93548f, 0.92997f, 0.92449f,
        0.91904f, 0.91271f, 0.90643f, 0.90019f, 0.89399f, 0.88784f, 0.88173f, 0.87566f, 0.86963f, 0.86364f,
        0.8577f,  0.84853f, 0.83946f, 0.83049f, 0.82161f, 0.81283f, 0.80291f, 0.79311f, 0.78343f, 0.77387f,
        0.76442f, 0.75278f, 0.74131f, 0.72778f, 0.71231f, 0.69716f, 0.68444f, 0.67194f, 0.65564f, 0.63582f,
        0.6166f,  0.59452f, 0.57324f, 0.54639f, 0.52079f, 0.49166f, 0.45709f, 0.41687f, 0.36308f, 0.2873f,
        0.0f};
    const auto& table = Phaser::CompensationTable();
    for (int k = 0; k <= 100; ++k)
    {
        EXPECT_FLOAT_EQ(table[k], expected[k]) << k;
        // k / 100 is rounded in float, so the lookup may fall slightly beside entry k and
        // interpolate. That is why it gets a tolerance; the last step of the table, 0.2873 over
        // one hundredth, magnifies such an error about 29 times.
        EXPECT_NEAR(Phaser::Compensation(static_cast<float>(k) / 100.0f), expected[k], 2e-5f) << k;
    }
}

// A new "Freq" reaches the all-pass coefficient through a slew limiter of at
// most 100 / fs per sample.
TEST(PhaserSweep, ANewFreqSlewsAtOneHundredPerSecond)
{
    Phaser phaser;
    phaser.SetParameterPlain(Own(Phaser::kFreq), 200.0f);
    phaser.SetSampleRate(kPhaserRate);
    EffectRig rig(Phaser::kNumInputs, kPhaserRate);
    // One block at 200 Hz gives the limiter a value to start from. The noise has no influence on
    // the coefficient.
    rig.Run(phaser, Noise(rig.Frames(), 0.5f), Noise(rig.Frames(), 0.5f));
    const float start = phaser.GetCoefficient(0);
    phaser.SetParameterPlain(Own(Phaser::kFreq), 5000.0f);
    rig.Run(phaser, Noise(rig.Frames(), 0.5f), Noise(rig.Frames(), 0.5f));
    // With blocks of 48 frames this is 100 / 48000 x 48 = 0.1. The way from 200 Hz (a = 0.974) to
    // 5000 Hz (a = 0.507) is 0.467, so one block cannot reach the target and the limit itself is
    // what gets measured. The step is subtracted because a higher frequency means a smaller
    // coefficient.
    const double step = 100.0 / kPhaserRate * rig.Frames();
    EXPECT_NEAR(phaser.GetCoefficient(0), start - step, 1e-5);
    EXPECT_NEAR(phaser.GetCoefficient(1), start - step, 1e-5);
}

// "Gain" glides through a 10 ms smoother behind a ramp of one block. A
// settled constant input passes the all-pass chain unchanged, so without
// feedback the output is (1 + 1.05925 g) / (1 + g) of it, and shows g frame by
// frame.
TEST(PhaserMix, GainGlidesThroughATenMillisecondSmoother)
{
    Phaser phaser;
    phaser.SetParameterPlain(Own(Phaser::kFreq), 1000.0f);
    phaser.SetSampleRate(kPhaserRate);
    EffectRig rig(Phaser::kNumInputs, kPhaserRate);
    // The chain has to settle on the constant while the gain is still at its built value of 0.
    // Otherwise the start-up of the all-pass states would mix with the glide measured next.
    rig.Run(phaser, std::vector<float>(9600, 1.0f), std::vector<float>(9600, 1.0f));
    phaser.SetParameterPlain(Own(Phaser::kGain), 1.0f);
    const size_t frames = 960;
    const Stereo out = rig.Run(phaser, std::vector<float>(frames, 1.0f), std::vector<float>(frames, 1.0f));

    SmootherInterpLPF reference(0.01);
    reference.SetSampleRate(1, rig.Frames(), kPhaserRate);
    // Starts the reference from the gain the phaser has held so far.
    reference.Jump(0.0f);
    std::vector<float> gain(frames);
    // The reference must advance in the rig's block size, with the target given before each block,
    // because the ramp in front of the smoother spans one block.
    for (size_t start = 0; start < frames; start += rig.Frames())
    {
        reference.SetTarget(1.0f);
        reference.FillBlock(gain.data() + start, rig.Frames());
    }
    for (size_t i = 0; i < frames; i += 8)
    {
        const double g = gain[i];
        // The output moves only from 1 at g = 0 to 1.029625 at g = 1, hence the tight tolerance.
        // 2e-6 here is an error in g of about 3.4e-5 at the start and 1.4e-4 at the end.
        ASSERT_NEAR(out.left[i], (1.0 + 1.05925 * g) / (1.0 + g), 2e-6) << i;
    }
    // Keeps the comparison meaningful: a reference that jumped straight to 1 would also agree with
    // a phaser that did not smooth at all.
    EXPECT_LT(gain[96], 0.9f); // still moving after two blocks
}

// "Gain" stays at its built value of 0 while feedback and sweep keep the wet path busy. The
// comparison is exact, so the mix must give back the dry sample bit for bit, with neither a trace
// of the wet signal nor a rounding error from the division by 1 + g.
TEST(PhaserResponse, ZeroGainPassesTheInputUnchanged)
{
    Phaser phaser;
    phaser.SetParameterPlain(Own(Phaser::kFreq), 800.0f);
    phaser.SetParameterPlain(Own(Phaser::kFeedback), 0.7f);
    phaser.SetParameterPlain(Own(Phaser::kLFOAmount), 0.5f);
    phaser.SetParameterPlain(IGenerator::kRateUnSynced, 3.0f);
    phaser.SetSampleRate(kPhaserRate);
    EffectRig rig(Phaser::kNumInputs, kPhaserRate);
    const std::vector<float> left = Noise(9600, 0.5f, 4);
    const std::vector<float> right = Noise(9600, 0.5f, 5);
    const Stereo out = rig.Run(phaser, left, right);
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
}

TEST(PhaserResponse, StaticResponseMatchesTheAllPassChain)
{
    const struct
    {
        uint32_t stages;
        float breakHz;
        float feedback;
        float gain;
        // The table's entry for the case's feedback (0.4 gives 1.00015, 0.7 gives 0.8577), written
        // out so that the reference does not rely on the phaser's own lookup.
        double compensation;
    } cases[] = {
        {2, 1000.0f, 0.0f, 1.0f, 1.05925},  {4, 500.0f, 0.0f, 1.0f, 1.05925},
        {12, 2000.0f, 0.0f, 1.0f, 1.05925}, {6, 800.0f, 0.4f, 1.0f, 1.00015},
        {8, 300.0f, 0.7f, 0.5f, 0.8577},    {2, 5000.0f, 0.4f, 0.25f, 1.00015},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.stages << " stages at " << c.breakHz << " Hz, feedback " << c.feedback);
        Phaser phaser;
        phaser.SetParameterPlain(Own(Phaser::kNPoles), static_cast<float>(c.stages));
        phaser.SetParameterPlain(Own(Phaser::kFreq), c.breakHz);
        phaser.SetParameterPlain(Own(Phaser::kFeedback), c.feedback);
        phaser.SetParameterPlain(Own(Phaser::kGain), c.gain);
        // Everything is set before this call and before the first block. An impulse response
        // equals the static response only if gain and coefficient stand still from the first frame
        // on.
        phaser.SetSampleRate(kPhaserRate);
        EffectRig rig(Phaser::kNumInputs, kPhaserRate);
        const Stereo out = rig.Run(phaser, Impulse(32768), Impulse(32768));
        EXPECT_EQ(phaser.GetStageCount(), c.stages);
        // Steps of a quarter upwards give 27 frequencies, from 50 Hz to about 16.5 kHz.
        for (double f = 50.0; f < 20000.0; f *= 1.25)
        {
            const double expected =
                ReferenceMagnitude(f, c.breakHz, c.stages, c.feedback, c.gain, c.compensation);
            // The absolute part carries the check near a notch. At a level of 0.0296 the relative
            // part alone would allow just 6e-5.
            EXPECT_NEAR(MagnitudeAt(out.left, f, kPhaserRate), expected, 2e-3 + 2e-3 * expected)
                << f << " Hz";
            EXPECT_NEAR(MagnitudeAt(out.right, f, kPhaserRate), expected, 2e-3 + 2e-3 * expected)
                << f << " Hz";
        }
    }
}

TEST(PhaserResponse, NotchesSitWhereTheChainTurnsByAnOddHalfCycle)
{
    const struct
    {
        uint32_t stages;
        float breakHz;
    } cases[] = {{2, 1000.0f}, {4, 700.0f}, {8, 1500.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.stages << " stages at " << c.breakHz << " Hz");
        Phaser phaser;
        phaser.SetParameterPlain(Own(Phaser::kNPoles), static_cast<float>(c.stages));
        phaser.SetParameterPlain(Own(Phaser::kFreq), c.breakHz);
        phaser.SetParameterPlain(Own(Phaser::kGain), 1.0f);
        phaser.SetSampleRate(kPhaserRate);
        EffectRig rig(Phaser::kNumInputs, kPhaserRate);
        const Stereo out = rig.Run(phaser, Impulse(16384), Impulse(16384));

        // The first notch: where the chain's phase reaches -pi, found on the
        // formula by bisection.
        const double w = 2.0 * std::numbers::pi * c.breakHz;
        const double a = (2.0 * kPhaserRate - w) / (2.0 * kPhaserRate + w);
        // A stage's angle runs from 0 to -pi. The factor -1 shifts it to pi down to 0, where arg
        // does not wrap, and subtracting pi per stage takes the shift out again. Taking arg of the
        // finished chain would fold its angle into one turn and lose the count.
        const auto chainPhase = [&](double f)
        {
            const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / kPhaserRate);
            // Each stage turns from 0 to -pi; unwrapped, the chain's phase is
            // P times one stage's.
            return c.stages * std::arg((-a + z1) / (1.0 - a * z1) * -1.0) - c.stages * std::numbers::pi;
        };
        // The lower end stays above 0 Hz, where the shifted angle sits right on the jump between
        // pi and -pi. The upper end stays below half the sample rate.
        double lo = 1.0, hi = 23000.0;
        for (int i = 0; i < 60; ++i)
        {
            // The phase falls steadily with frequency, so a middle point still above -pi lies
            // below the notch and becomes the new lower end. For two stages at 1000 Hz this ends
            // near 998.6 Hz, slightly under the break frequency because of the bilinear transform.
            const double mid = 0.5 * (lo + hi);
            (chainPhase(mid) > -std::numbers::pi ? lo : hi) = mid;
        }
        const double notch = 0.5 * (lo + hi);
        // The measured response is lowest there, (c - 1) / 2, on a 1 Hz grid.
        double best = notch;
        double lowest = 1e9;
        // A window of 20 percent to either side holds the first notch alone. With four stages at
        // 700 Hz it lies near 290 Hz and the next one near 1690 Hz.
        for (double f = notch * 0.8; f < notch * 1.2; f += 1.0)
        {
            const double m = MagnitudeAt(out.left, f, kPhaserRate);
            if (m < lowest)
            {
                lowest = m;
                best = f;
            }
        }
        EXPECT_NEAR(best, notch, 2.0);
        // The notch is not a full cancellation, because the wet signal is 1.05925 times the dry
        // one: |1 - 1.05925| / 2 leaves 0.0296.
        EXPECT_NEAR(lowest, (1.05925 - 1.0) / 2.0, 2e-3);
    }
}

// The coefficient that each block settles towards, read back as a
// frequency in the normalised domain of the slots' exponential curve
// (30 .. 15000 Hz, shape 6), swings by half the "LFOAmount" around the
// centre at the LFO's rate, the right channel a quarter cycle ahead.
TEST(PhaserSweep, LfoSweepsTheBreakFrequencyInTheNormalisedDomain)
{
    const struct
    {
        bool mapped; // the slots' range given to "Freq", or the record as built
        float amount;
        float rateHz;
    } cases[] = {{true, 0.4f, 1.0f}, {false, 0.4f, 1.0f}, {true, 0.2f, 2.0f}};
    // Inverse of the exponential curve. 740 Hz comes out at 0.5, the middle of the domain, so an
    // amount of 0.4 swings between 0.3 and 0.7, about 218 Hz to 2470 Hz. The swing is symmetric
    // here but not in hertz.
    const auto normalised = [](double f)
    {
        const double k = 6.0;
        const double x = (f - 30.0) / (15000.0 - 30.0);
        return std::log(x * (std::exp(k) - 1.0) + 1.0) / k;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << (c.mapped ? "mapped" : "identity") << " amount " << c.amount);
        Phaser phaser;
        if (c.mapped)
            phaser.SetParameterMapping(Own(Phaser::kFreq), MappingTools::PotardMappingType::Exponential,
                                       false, 30.0f, 15000.0f, 6.0f);
        // In the identity case the record keeps 740 as a plain value although its built range ends
        // at 1. The sweep must come out the same with either mapping.
        phaser.SetParameterPlain(Own(Phaser::kFreq), 740.0f);
        phaser.SetParameterPlain(Own(Phaser::kLFOAmount), c.amount);
        phaser.SetParameterPlain(Own(Phaser::kStereo), 90.0f);
        phaser.SetParameterPlain(IGenerator::kRateUnSynced, c.rateHz);
        phaser.SetSampleRate(kPhaserRate);
        EffectRig rig(Phaser::kNumInputs, kPhaserRate);
        const std::vector<float> silence(rig.Frames(), 0.0f);
        // Three seconds hold a whole number of LFO cycles in all the cases, 3 at 1 Hz and 6 at 2
        // Hz, so neither the mean nor the component is biased by a partial cycle.
        const uint32_t blocks = static_cast<uint32_t>(3.0f * kPhaserRate / rig.Frames());
        std::vector<double> left, right;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            rig.Run(phaser, silence, silence);
            for (uint32_t ch = 0; ch < 2; ++ch)
            {
                const double a = phaser.GetCoefficient(ch);
                // Solves a = (2 fs - w) / (2 fs + w) for the frequency; a = 0.8771 gives back 1000
                // Hz.
                const double f = 2.0 * kPhaserRate * (1.0 - a) / (2.0 * std::numbers::pi * (1.0 + a));
                (ch == 0 ? left : right).push_back(normalised(f));
            }
        }
        const double centre = normalised(740.0);
        EXPECT_NEAR(MeanOf(left), centre, 0.01);
        for (auto* curve : {&left, &right})
            for (double& v : *curve)
                v -= centre;
        // The curves have one value per block, so the LFO's frequency is counted in cycles per
        // block: 1 Hz x 48 / 48000 = 0.001.
        const double cyclesPerBlock = c.rateHz * rig.Frames() / kPhaserRate;
        const std::complex<double> l = Component(left, cyclesPerBlock);
        const std::complex<double> r = Component(right, cyclesPerBlock);
        EXPECT_NEAR(std::abs(l), 0.5 * c.amount, 0.02 * c.amount);
        EXPECT_NEAR(std::abs(r), 0.5 * c.amount, 0.02 * c.amount);
        // The quotient removes the phase both channels have in common, so the LFO's starting phase
        // does not matter.
        EXPECT_NEAR(std::arg(r / l) * 180.0 / std::numbers::pi, 90.0, 3.0);
    }
}

TEST(PhaserSweep, WithoutSweepBothChannelsUseTheStaticCoefficient)
{
    Phaser phaser;
    phaser.SetParameterPlain(Own(Phaser::kFreq), 1200.0f);
    phaser.SetSampleRate(kPhaserRate);
    EffectRig rig(Phaser::kNumInputs, kPhaserRate);
    rig.Run(phaser, Noise(960, 0.5f), Noise(960, 0.5f));
    const double w = 2.0 * std::numbers::pi * 1200.0;
    const double expected = (2.0 * kPhaserRate - w) / (2.0 * kPhaserRate + w);
    EXPECT_NEAR(phaser.GetStaticCoefficient(), expected, 1e-6);
    // Compared exactly: with "LFOAmount" at its built value of 0 the channels must take the static
    // coefficient itself. A value sent through the normalised curve and back could differ in its
    // last bits.
    EXPECT_EQ(phaser.GetCoefficient(0), phaser.GetStaticCoefficient());
    EXPECT_EQ(phaser.GetCoefficient(1), phaser.GetStaticCoefficient());
}

// Each modulation input reaches its own parameter. A settled constant input
// of 1 passes the all-pass chain at its DC gain 1/(1 - f), so the output
// (1 + g c / (1 - f)) / (1 + g) shows which of "Gain" and "Feedback" moved;
// the frequency offset moves both channels' coefficient to the one of the
// offset break frequency.
TEST(PhaserModulation, EachInputReachesItsParameter)
{
    const auto curve = [](double n)
    { return 30.0 + (15000.0 - 30.0) * (std::exp(6.0 * n) - 1.0) / (std::exp(6.0) - 1.0); };
    const auto coefficient = [](double f)
    {
        const double w = 2.0 * std::numbers::pi * f;
        return (2.0 * kPhaserRate - w) / (2.0 * kPhaserRate + w);
    };
    const auto centre = [](double f)
    { return std::log((f - 30.0) / (15000.0 - 30.0) * (std::exp(6.0) - 1.0) + 1.0) / 6.0; };
    // Each case starts so that its target can show. The gain input raises a gain of 0, while the
    // other two need a gain of 1 to make the wet path audible. Feedback 0.4 gives (1 + 1.00015 /
    // 0.6) / 2 = 1.3335, so the compensation must follow the modulated feedback. The offset moves
    // 740 Hz from 0.5 to 0.6 on the curve, about 1354 Hz, and leaves the constant's level alone.
    const struct
    {
        uint32_t input;
        float gain, feedback, modulation;
        double output;      // settled output for an input of 1
        double coefficient; // settled coefficient of both channels
    } cases[] = {
        {Phaser::kGainInput, 0.0f, 0.0f, 1.0f, (1.0 + 1.05925) / 2.0, coefficient(740.0)},
        {Phaser::kFeedbackInput, 1.0f, 0.0f, 0.4f, (1.0 + 1.00015 / 0.6) / 2.0, coefficient(740.0)},
        {Phaser::kFrequencyOffsetInput, 1.0f, 0.0f, 0.1f, (1.0 + 1.05925) / 2.0,
         coefficient(curve(centre(740.0) + 0.1))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "input " << c.input);
        Phaser phaser;
        phaser.SetParameterMapping(Own(Phaser::kFreq), MappingTools::PotardMappingType::Exponential, false,
                                   30.0f, 15000.0f, 6.0f);
        phaser.SetParameterPlain(Own(Phaser::kFreq), 740.0f);
        phaser.SetParameterPlain(Own(Phaser::kGain), c.gain);
        phaser.SetParameterPlain(Own(Phaser::kFeedback), c.feedback);
        phaser.SetSampleRate(kPhaserRate);
        EffectRig rig(Phaser::kNumInputs, kPhaserRate);
        rig.Modulate(c.input, c.modulation);
        // One second lets the smoothers, the slew limiter and the feedback loop settle, as only
        // the last frame is compared.
        const Stereo out = rig.Run(phaser, std::vector<float>(48000, 1.0f), std::vector<float>(48000, 1.0f));
        EXPECT_NEAR(out.left.back(), c.output, 1e-4);
        EXPECT_NEAR(out.right.back(), c.output, 1e-4);
        EXPECT_NEAR(phaser.GetCoefficient(0), c.coefficient, 1e-5);
        EXPECT_NEAR(phaser.GetCoefficient(1), c.coefficient, 1e-5);
    }
}

// Input 3 is the LFO's rate modulation: a sweep with it runs faster than the
// same sweep without it.
TEST(PhaserModulation, RateInputDrivesTheLfo)
{
    const auto sweep = [](bool modulated)
    {
        Phaser phaser;
        phaser.SetParameterPlain(Own(Phaser::kFreq), 740.0f);
        phaser.SetParameterPlain(Own(Phaser::kLFOAmount), 0.4f);
        // The LFO's rate record is the identity: 0.2 Hz, 0.7 Hz modulated.
        phaser.SetParameterPlain(IGenerator::kRateUnSynced, 0.2f);
        phaser.SetSampleRate(kPhaserRate);
        EffectRig rig(Phaser::kNumInputs, kPhaserRate);
        if (modulated)
            rig.Modulate(Phaser::kRateInput, 0.5f);
        const std::vector<float> silence(rig.Frames(), 0.0f);
        std::vector<float> coefficients;
        // 200 blocks are 0.2 s, which is 0.04 of a cycle at 0.2 Hz and 0.14 at 0.7 Hz. The runs
        // use new phasers with equal settings apart from the modulation, so a difference between
        // the curves comes from the rate input.
        for (int b = 0; b < 200; ++b)
        {
            rig.Run(phaser, silence, silence);
            coefficients.push_back(phaser.GetCoefficient(0));
        }
        return coefficients;
    };
    EXPECT_NE(sweep(true), sweep(false));
}

// A change of the stage count clears the chain: after it, silence in gives
// exact silence out, with no ring of the old stages' states.
TEST(PhaserStages, AChangeOfTheStageCountClearsTheChain)
{
    // One count below the 6 stages used first and one above, so that both dropping and adding
    // stages is covered.
    for (const float stages : {2.0f, 12.0f})
    {
        Phaser phaser;
        phaser.SetParameterPlain(Own(Phaser::kNPoles), 6.0f);
        phaser.SetParameterPlain(Own(Phaser::kFreq), 300.0f);
        phaser.SetParameterPlain(Own(Phaser::kFeedback), 0.7f);
        phaser.SetParameterPlain(Own(Phaser::kGain), 1.0f);
        phaser.SetSampleRate(kPhaserRate);
        EffectRig rig(Phaser::kNumInputs, kPhaserRate);
        rig.Run(phaser, Noise(4800, 0.5f), Noise(4800, 0.5f, 3));
        phaser.SetParameterPlain(Own(Phaser::kNPoles), stages);
        // The gain of 1 lets whatever is left in the chain reach the output. Zero input stays
        // exactly zero only if the stages' states and the fed-back sample are all cleared.
        const Stereo out = rig.Run(phaser, std::vector<float>(480, 0.0f), std::vector<float>(480, 0.0f));
        EXPECT_EQ(phaser.GetStageCount(), static_cast<uint32_t>(stages));
        EXPECT_EQ(PeakOf(out.left), 0.0f) << stages;
        EXPECT_EQ(PeakOf(out.right), 0.0f) << stages;
    }
}

TEST(PhaserRanges, SteppedPlainValuesAreHeldToTheirRecords)
{
    // Counts between 2 and 12 are taken as they are, odd ones included. Values outside go to the
    // nearer end, and NaN goes to the minimum.
    const struct
    {
        float plain;
        uint32_t stages;
    } poles[] = {{2.0f, 2}, {12.0f, 12}, {7.0f, 7}, {100.0f, 12}, {-5.0f, 2}, {kPhaserNaN, 2}, {0.0f, 2}};
    for (const auto& c : poles)
    {
        Phaser phaser;
        phaser.SetParameterPlain(Own(Phaser::kNPoles), c.plain);
        phaser.SetSampleRate(kPhaserRate);
        EffectRig rig(Phaser::kNumInputs, kPhaserRate);
        const Stereo out = rig.Run(phaser, Noise(480, 0.5f), Noise(480, 0.5f));
        EXPECT_EQ(phaser.GetStageCount(), c.stages) << c.plain;
        EXPECT_TRUE(AllFinite(out.left));
    }

    // A waveform index past the six keeps the one in use.
    const struct
    {
        float plain;
        int32_t waveform;
    } waves[] = {{3.0f, 3}, {9.0f, 3}, {kPhaserNaN, 3}, {-1.0f, 3}, {5.0f, 5}, {-0.5f, 0}};
    // One phaser serves all the waveform cases, so their order matters: 9, NaN and -1 must keep
    // the 3 set before them. -0.5 is accepted as index 0, as truncation towards zero would give.
    Phaser phaser;
    phaser.SetSampleRate(kPhaserRate);
    EffectRig rig(Phaser::kNumInputs, kPhaserRate);
    for (const auto& c : waves)
    {
        phaser.SetParameterPlain(Own(Phaser::kLFOWaveform), c.plain);
        // The new waveform is read back after a block has been processed, both from the phaser and
        // from its LFO.
        rig.Run(phaser, Noise(48, 0.5f), Noise(48, 0.5f));
        EXPECT_EQ(phaser.GetWaveform(), c.waveform) << c.plain;
        EXPECT_FLOAT_EQ(phaser.GetLFO().GetParamValue(LFO::kWaveform), static_cast<float>(c.waveform));
    }
}

TEST(PhaserRanges, EveryParameterAtEitherEndGivesFiniteOutput)
{
    for (uint32_t index = 0; index < Phaser::kParameterCount; ++index)
        for (float end : {0.0f, 1.0f})
            for (float modulation : {0.0f, 1.0f, -1.0f})
            {
                SCOPED_TRACE(::testing::Message()
                             << "parameter " << index << " at " << end << ", modulation " << modulation);
                Phaser phaser;
                phaser.SetParameterPlain(Own(Phaser::kFreq), 1000.0f);
                phaser.SetParameterPlain(Own(Phaser::kGain), 1.0f);
                phaser.SetParameterPlain(Own(Phaser::kFeedback), 0.9f);
                phaser.SetParameterPlain(Own(Phaser::kLFOAmount), 0.5f);
                // Must follow the plain values above, or they would overwrite the end value when
                // the index is one of those four parameters.
                phaser.SetParameter(index, end);
                phaser.SetSampleRate(kPhaserRate);
                EffectRig rig(Phaser::kNumInputs, kPhaserRate);
                if (modulation != 0.0f)
                    for (uint32_t input = Phaser::kGainInput; input < Phaser::kNumInputs; ++input)
                        rig.Modulate(input, modulation);
                const Stereo out = rig.Run(phaser, Noise(9600, 1.0f), Noise(9600, 1.0f, 3));
                ASSERT_TRUE(AllFinite(out.left));
                ASSERT_TRUE(AllFinite(out.right));
                // A growing feedback loop could still be finite after 9600 frames, so the peak is
                // bounded too. For scale, feedback 0.9 raises a constant tenfold; with
                // compensation 0.6166 and gain 1 the mix gives (1 + 6.166) / 2 = 3.58.
                ASSERT_LT(PeakOf(out.left), 100.0f);
            }
}

TEST(PhaserRanges, UnboundedPlainValuesOfTheOwnRecordsGiveFiniteOutput)
{
    for (uint32_t own = 0; own < Phaser::kOwnCount; ++own)
        for (float plain : {-1.0f, -1e9f, 1e9f, kPhaserNaN, std::numeric_limits<float>::infinity()})
        {
            SCOPED_TRACE(::testing::Message() << "own " << own << " at " << plain);
            Phaser phaser;
            phaser.SetParameterPlain(Own(Phaser::kGain), 1.0f);
            phaser.SetParameterPlain(Own(Phaser::kLFOAmount), 0.5f);
            // Set last, so that it also replaces the gain or the LFO amount when that is the
            // record under test. Plain values may lie outside a record's built range, so the
            // effect as a whole has to cope with huge, infinite and NaN settings.
            phaser.SetParameterPlain(Phaser::kFirstOwn + own, plain);
            phaser.SetSampleRate(kPhaserRate);
            EffectRig rig(Phaser::kNumInputs, kPhaserRate);
            const Stereo out = rig.Run(phaser, Noise(4800, 1.0f), Noise(4800, 1.0f, 3));
            ASSERT_TRUE(AllFinite(out.left));
            ASSERT_TRUE(AllFinite(out.right));
        }
}

TEST(PhaserChannels, MissingRightInputIsProcessedFromTheLeft)
{
    Phaser phaser;
    phaser.SetParameterPlain(Own(Phaser::kFreq), 900.0f);
    phaser.SetParameterPlain(Own(Phaser::kGain), 1.0f);
    phaser.SetSampleRate(kPhaserRate);
    EffectRig rig(Phaser::kNumInputs, kPhaserRate);
    rig.RemoveRightInput();
    const Stereo out = rig.Run(phaser, Noise(4800, 0.5f));
    // Exact equality is possible because "LFOAmount" and "Stereo" keep their built value of 0, so
    // both channels run with the same coefficient.
    EXPECT_EQ(out.right, out.left);
}

TEST(PhaserDenormals, OutputIsBitIdenticalWithAndWithoutFlushing)
{
    const auto render = [](bool flush)
    {
        Phaser phaser;
        phaser.SetParameterPlain(Own(Phaser::kNPoles), 12.0f);
        phaser.SetParameterPlain(Own(Phaser::kFreq), 400.0f);
        phaser.SetParameterPlain(Own(Phaser::kFeedback), 0.9f);
        phaser.SetParameterPlain(Own(Phaser::kGain), 1.0f);
        phaser.SetSampleRate(kPhaserRate);
        EffectRig rig(Phaser::kNumInputs, kPhaserRate);
        // A short burst in four seconds of signal leaves the long decay of twelve stages with
        // feedback 0.9, and a decay towards zero is where subnormal values would arise.
        const std::vector<float> input = NoiseBurst(static_cast<size_t>(4.0 * kPhaserRate), 480, 1.0f);
        return RunBothChannels(rig, phaser, input, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    EXPECT_EQ(CountSubnormal(runs.plain.left), 0u);
    // A comparison of the bits is stricter than ==, which treats 0.0 and -0.0 as equal.
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    EXPECT_TRUE(BitIdentical(runs.plain.right, runs.flushed.right));
}

} // namespace
} // namespace Velkaro::dsp
