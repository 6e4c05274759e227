/*
 * Checks the waveform modules, the correction kernels under them and the post filter, from single
 * samples worked out by hand up to spectra of long renders. AnyWave puts one of the four modules
 * behind a common interface. RunOnBundle feeds it hand-written phase, increment, event and
 * distance values, while Render connects phase generators to it through shared buffers and has to
 * run master, slave and waveform in that order. Corrections reach two samples to either side of a
 * step or slope break, which is why distances near 2 matter in the hand-made bundles.
 * PostFilterRig drives the post filter and keeps its history between runs.
 */
#include "OscillatorTestRig.h"

#include "dsplib/oscillators/PolyBlepKernels.h"
#include "dsplib/oscillators/PolyBlepPhaseGen.h"
#include "dsplib/oscillators/PolyBlepPostFilter.h"
#include "dsplib/oscillators/PolyBlepSaw.h"
#include "dsplib/oscillators/PolyBlepSine.h"
#include "dsplib/oscillators/PolyBlepSquare.h"
#include "dsplib/oscillators/PolyBlepTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::ChannelRig;
using Gen = PolyBlepPhaseGen;

constexpr float kPolyBlepWaveformLargest = std::numeric_limits<float>::max();
constexpr float kPolyBlepWaveformRate = 48000.0f;
// A 480 Hz cycle is 100 samples long and no multiple of this, so its wraps fall at changing places
// within the blocks.
constexpr uint32_t kPolyBlepWaveformFrames = 48;

// Get and Name treat Triangle as their default case, so a new value would quietly run and be
// reported as a triangle until both get a case for it. The constructor and Inputs also list the
// kinds that carry a width.
enum class Wave
{
    Sine,
    Saw,
    Square,
    Triangle,
};

// Calls use designated initializers, so the field order is part of the interface. The width is
// ignored for the sine and the saw.
struct WaveOptions
{
    bool aa = true;
    float width = 0.5f;
    bool slave = false;
    float syncPhase = 0.0f;
    bool fm = false;
};

// One waveform module of any of the four kinds, set up and run on a bundle.
class AnyWave
{
public:
    // All four modules exist in each object, but only the chosen one is set up. Calling Get here
    // is fine because members are constructed before the body runs.
    AnyWave(Wave wave, const WaveOptions& o) : mWave(wave)
    {
        Module& m = Get();
        m.SetSampleRate(kPolyBlepWaveformRate);
        // Local indices: 0 on, 1 HSSlave, 2 HSPhase0, 3 AAOn; FMOn is 4 for
        // the sine and the saw, 6 for the width-carrying two.
        m.SetParameter(0, 1.0f);
        m.SetParameter(1, o.slave ? 1.0f : 0.0f);
        m.SetParameter(2, o.syncPhase);
        m.SetParameter(3, o.aa ? 1.0f : 0.0f);
        const bool withWidth = wave == Wave::Square || wave == Wave::Triangle;
        m.SetParameter(withWidth ? 6 : 4, o.fm ? 1.0f : 0.0f);
        // The square's index serves the triangle too, as kPWMOn does in a later test. The two
        // modules have to keep the same parameter layout for that.
        if (withWidth)
            m.SetParameter(PolyBlepSquare::kPulseWidth, o.width);
    }

    // Returns a reference into this object, so it must not outlive the AnyWave.
    Module& Get()
    {
        switch (mWave)
        {
        case Wave::Sine:
            return mSine;
        case Wave::Saw:
            return mSaw;
        case Wave::Square:
            return mSquare;
        default:
            return mTriangle;
        }
    }
    // The square and the triangle have a sixth input, the per-sample width, after the five bundle
    // channels.
    uint32_t Inputs() const { return mWave == Wave::Square || mWave == Wave::Triangle ? 6 : 5; }

private:
    Wave mWave;
    PolyBlepSine mSine;
    PolyBlepSaw mSaw;
    PolyBlepSquare mSquare;
    PolyBlepTriangle mTriangle;
};

// Runs a waveform module on bundles given per sample (phase, increment,
// event, to-next, since-last) in blocks of four.
std::vector<float> RunOnBundle(AnyWave& wave, const std::vector<std::array<float, 5>>& bundle)
{
    // Sized for the widest module, then narrowed to the number of inputs this one takes.
    ChannelRig rig(6, 1, 4);
    rig.Block().mNumInputs = wave.Inputs();
    std::vector<float> out;
    // Entries that do not fill a block of four are dropped: six entries would give four outputs.
    // The grouping also matters to the values, since without FM the first entry of each four sets
    // the increment for the block's corrections.
    for (size_t start = 0; start + 4 <= bundle.size(); start += 4)
    {
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t c = 0; c < 5; ++c)
                rig.In(c)[i] = bundle[start + i][c];
        EXPECT_TRUE(wave.Get().Process(rig.Block()));
        out.insert(out.end(), rig.Out(0), rig.Out(0) + 4);
    }
    return out;
}

// A free-running or hard-synced oscillator: master generator (and, for sync,
// a slave generator restarted at the master's wraps) feeding a waveform.
std::vector<float> Render(Wave wave, float frequency, size_t samples, const WaveOptions& o = {},
                          float masterFrequency = 0.0f)
{
    Gen master;
    master.SetParameter(Gen::kOn, 1.0f);
    master.SetParameter(Gen::kHSMaster, 1.0f);
    master.SetSampleRate(kPolyBlepWaveformRate);
    Gen slave;
    slave.SetParameter(Gen::kOn, 1.0f);
    slave.SetParameter(Gen::kHSSlave, 1.0f);
    slave.SetParameterPlain(Gen::kHSPhase0, o.syncPhase);
    slave.SetSampleRate(kPolyBlepWaveformRate);
    // Without sync the master itself plays the requested frequency and masterFrequency is ignored.
    // With sync the slave plays it, and the default masterFrequency of 0 Hz means a master that
    // stands still and sends no resets.
    const bool synced = o.slave;
    master.SetParameterPlain(Gen::kFrequency, synced ? masterFrequency : frequency);
    slave.SetParameterPlain(Gen::kFrequency, frequency);

    AnyWave module(wave, o);
    ChannelRig masterRig(4, 5, kPolyBlepWaveformFrames);
    ChannelRig slaveRig(4, 5, kPolyBlepWaveformFrames);
    ChannelRig waveRig(6, 1, kPolyBlepWaveformFrames);
    // Outputs 2 to 4 of the master (event, to-next, since-last) become inputs 0 to 2 of the slave.
    // Pointers are stored, not samples, so this is done once, and the rigs must stay alive while
    // the loop runs.
    for (uint32_t c = 0; c < 3; ++c)
        slaveRig.Block().mInputs[c] = masterRig.Out(c + 2);
    // In sync mode the slave's event channels hold the master's events, as it is never given the
    // master flag. The waveform therefore sees resets there and finds the slave's own wraps from
    // phase and increment.
    ChannelRig& source = synced ? slaveRig : masterRig;
    for (uint32_t c = 0; c < 5; ++c)
        waveRig.Block().mInputs[c] = source.Out(c);
    waveRig.Block().mNumInputs = module.Inputs();

    std::vector<float> out;
    while (out.size() < samples)
    {
        // Each module reads what the one before it has just written into the shared buffers. In
        // another order a module would work on the previous block's values.
        EXPECT_TRUE(master.Process(masterRig.Block()));
        if (synced)
        {
            EXPECT_TRUE(slave.Process(slaveRig.Block()));
        }
        EXPECT_TRUE(module.Get().Process(waveRig.Block()));
        out.insert(out.end(), waveRig.Out(0), waveRig.Out(0) + kPolyBlepWaveformFrames);
    }
    // Only whole blocks are rendered, so up to 47 surplus samples are cut off.
    out.resize(samples);
    return out;
}

std::string Name(Wave w)
{
    switch (w)
    {
    case Wave::Sine:
        return "sine";
    case Wave::Saw:
        return "saw";
    case Wave::Square:
        return "square";
    default:
        return "triangle";
    }
}

TEST(PolyBlepKernels, StepAndRampKernelsMeetTheirEnds)
{
    using polyblep::RampResidual;
    using polyblep::StepResidual;
    EXPECT_FLOAT_EQ(StepResidual(0.0f), -1.0f);
    EXPECT_NEAR(StepResidual(2.0f), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(RampResidual(0.0f), -0.49667034f);
    EXPECT_NEAR(RampResidual(2.0f), 0.0f, 1e-4f);
    // The ramp kernel is the integral of the step kernel from tau to 2.
    for (const float tau : {0.25f, 0.5f, 1.0f, 1.5f, 1.75f})
    {
        const float h = 1e-3f;
        // Central difference. The integral runs from tau up to 2, so it loses area as tau grows
        // and its slope is minus the step kernel.
        const float slope = (RampResidual(tau + h) - RampResidual(tau - h)) / (2.0f * h);
        EXPECT_NEAR(slope, -StepResidual(tau), 2e-3f) << tau;
        EXPECT_LT(StepResidual(tau), 0.0f) << tau;
    }
}

TEST(PolyBlepKernels, WrapKeepsAPhaseJustBelowZeroInsideTheCycle)
{
    // For -1e-9 the floor is -1, and -1e-9 + 1 rounds to 1.0f because floats just below 1 are
    // about 6e-8 apart. A plain x - floor(x) would thus return 1, outside the half-open cycle.
    for (const float y : {-1e-9f, -1e-30f, -3.0f, 0.0f, 2.25f, -0.75f})
    {
        const float w = polyblep::Wrap(y);
        EXPECT_GE(w, 0.0f) << y;
        EXPECT_LT(w, 1.0f) << y;
    }
    EXPECT_FLOAT_EQ(polyblep::Wrap(-0.75f), 0.25f);
}

TEST(PolyBlepWaveforms, FundamentalIsTheGeneratorFrequency)
{
    for (const Wave w : {Wave::Sine, Wave::Saw, Wave::Square, Wave::Triangle})
        for (const float f : {110.0f, 1234.5f, 5000.0f})
        {
            const std::vector<float> x = Render(w, f, 32768);
            EXPECT_NEAR(testing::PeakFrequency(x, kPolyBlepWaveformRate), f, 1.0) << Name(w) << " at " << f;
        }
}

TEST(PolyBlepWaveforms, BandLimitingCutsAliasingWellBelowTheNaiveWaveform)
{
    // A fundamental whose harmonics above Nyquist fold back between the true
    // ones; the aliases in the lower half of the band are compared.
    constexpr float kF0 = 2793.7f;
    struct Case
    {
        Wave wave;
        float width;
        double maxRatio; // band-limited alias energy / naive
    };
    // At 2793.7 Hz the 13th harmonic, 36318 Hz, folds back to 11682 Hz, inside the compared band
    // and well off the 4th harmonic at 11175 Hz. The triangle gets a looser limit: its harmonics
    // fall off faster, so its naive form has less aliasing to remove.
    const Case cases[] = {
        {Wave::Saw, 0.5f, 0.02},      {Wave::Square, 0.5f, 0.02},   {Wave::Square, 0.3f, 0.02},
        {Wave::Triangle, 0.5f, 0.05}, {Wave::Triangle, 0.8f, 0.05},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> limited = Render(c.wave, kF0, 65536, {.aa = true, .width = c.width});
        const std::vector<float> naive = Render(c.wave, kF0, 65536, {.aa = false, .width = c.width});
        const double aliasLimited =
            testing::InharmonicEnergy(limited, kPolyBlepWaveformRate, kF0, kPolyBlepWaveformRate / 4);
        const double aliasNaive =
            testing::InharmonicEnergy(naive, kPolyBlepWaveformRate, kF0, kPolyBlepWaveformRate / 4);
        // Guards the division below. With no aliasing in the naive render the ratio would say
        // nothing.
        ASSERT_GT(aliasNaive, 0.0);
        EXPECT_LT(aliasLimited / aliasNaive, c.maxRatio) << Name(c.wave) << " width " << c.width;
    }
}

TEST(PolyBlepWaveforms, DcAndPeakLevelMatchTheIdealShape)
{
    // 480 Hz at 48 kHz: exactly 100 samples a cycle, so whole cycles average
    // to the shape's mean.
    struct Case
    {
        Wave wave;
        float width;
        double dc;
    };
    // The square's mean is 2w - 1, so a width of 0.25 gives -0.5. The triangle runs in straight
    // lines between -1 and 1, so its mean is 0 at any width.
    const Case cases[] = {
        {Wave::Sine, 0.5f, 0.0},     {Wave::Saw, 0.5f, 0.0},      {Wave::Square, 0.5f, 0.0},
        {Wave::Square, 0.25f, -0.5}, {Wave::Triangle, 0.5f, 0.0}, {Wave::Triangle, 0.2f, 0.0},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> x = Render(c.wave, 480.0f, 4800, {.width = c.width});
        EXPECT_NEAR(testing::Mean(x, 0, 4800), c.dc, 2e-3) << Name(c.wave) << " width " << c.width;
        const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
        // The band-limiting rounds the corners a little (most at the
        // triangle's sharp peak).
        EXPECT_NEAR(*hi, 1.0, 0.05) << Name(c.wave);
        EXPECT_NEAR(*lo, -1.0, 0.05) << Name(c.wave);
    }
}

TEST(PolyBlepWaveforms, SawAtIncrementPointThreeCorrectsBothSidesInTheMiddle)
{
    // inc 0.3: 2s = 0.6, so phases in (0.4, 0.6) lie within two samples of
    // the wrap both ways.
    AnyWave saw(Wave::Saw, {});
    std::vector<std::array<float, 5>> bundle;
    // In samples at inc 0.3: 0.5 is 1.67 from the wrap both ways, 0.1 is 0.33 past it, 0.7 is 1
    // before it (and 2.33 past the last), and 0.45 is 1.5 past and 1.83 before.
    const float phases[] = {0.5f, 0.1f, 0.7f, 0.45f};
    for (const float p : phases)
        bundle.push_back({p, 0.3f, 0.0f, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest});
    const std::vector<float> out = RunOnBundle(saw, bundle);
    using polyblep::StepResidualWithin;
    for (size_t i = 0; i < 4; ++i)
    {
        // The saw falls by 2 at its wrap, so the residual is subtracted behind the wrap and added
        // ahead of it. StepResidualWithin contributes nothing beyond two samples, which lets one
        // formula serve the four phases.
        const float p = phases[i];
        const float expected =
            2.0f * p - 1.0f - StepResidualWithin(p / 0.3f) + StepResidualWithin((1.0f - p) / 0.3f);
        EXPECT_NEAR(out[i], expected, 1e-5f) << p;
    }
    // Phase 0.5: both corrections, equal and opposite.
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    // Phase 0.1: only the wrap behind.
    EXPECT_NEAR(out[1], -0.8f - polyblep::StepResidual(0.1f / 0.3f), 1e-5f);
}

TEST(PolyBlepWaveforms, SquareAtPhaseZeroIsTheMidpointOfItsStep)
{
    AnyWave square(Wave::Square, {});
    // At inc 0.2 the edge at phase 0.5 is 2.5 samples away, out of reach, so only the step at the
    // wrap is corrected. The residual at distance 0 has size 1, half the jump of 2, and brings the
    // level to 0.
    std::vector<std::array<float, 5>> bundle(
        4, {0.0f, 0.2f, 0.0f, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest});
    const std::vector<float> out = RunOnBundle(square, bundle);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
}

TEST(PolyBlepWaveforms, SyncModeOutputNeverLeavesTheUnitRange)
{
    // Reset steps and own steps overlap within two samples at these pairs;
    // their summed corrections are clipped.
    struct Case
    {
        float slave;
        float master;
        float syncPhase;
    };
    // At 9000 against 7000 Hz own wraps come every 5.33 samples and resets every 6.86, so their
    // windows of two samples each way keep overlapping. At 11000 Hz and width 0.3 the square's two
    // edges are just 1.31 samples apart.
    const Case cases[] = {{9000.0f, 7000.0f, 0.0f}, {11000.0f, 2300.0f, 0.7f}, {4000.0f, 3900.0f, 0.45f}};
    for (const Wave w : {Wave::Saw, Wave::Square, Wave::Triangle})
        for (const Case& c : cases)
        {
            const std::vector<float> x =
                Render(w, c.slave, 8192, {.width = 0.3f, .slave = true, .syncPhase = c.syncPhase}, c.master);
            // Stated as the range to be in, so a NaN fails as well.
            for (const float v : x)
                ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << Name(w) << " " << v;
        }
}

TEST(PolyBlepWaveforms, SyncModeWithoutNearResetsMatchesFreeRunning)
{
    for (const Wave w : {Wave::Saw, Wave::Square, Wave::Triangle})
        for (const float inc : {0.01f, -0.01f, 0.07f, -0.13f})
        {
            std::vector<std::array<float, 5>> bundle;
            float phase = 0.05f;
            for (int i = 0; i < 256; ++i)
            {
                phase = polyblep::Wrap(phase + inc);
                // Both distances sit at 2 samples, the edge of the window where the kernels reach
                // zero. Sync mode is on, yet no reset may leave a mark.
                bundle.push_back({phase, inc, 0.0f, 2.0f, 2.0f});
            }
            AnyWave free(w, {.width = 0.37f});
            AnyWave sync(w, {.width = 0.37f, .slave = true});
            const std::vector<float> a = RunOnBundle(free, bundle);
            const std::vector<float> b = RunOnBundle(sync, bundle);
            // Sync mode clips its output and free running does not, so the free result is clamped
            // before the two are compared.
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_NEAR(b[i], std::clamp(a[i], -1.0f, 1.0f), 2e-5f)
                    << Name(w) << " inc " << inc << " at " << i;
        }
}

TEST(PolyBlepWaveforms, FixedIncrementModeUsesTheBlocksFirstIncrement)
{
    // Increments that change within the block: the saw, square and triangle
    // correct with the first one; the sine only reads the phase here.
    std::vector<std::array<float, 5>> bundle = {
        {0.05f, 0.1f, 0, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest},
        {0.05f, 0.02f, 0, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest},
        {0.95f, 0.3f, 0, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest},
        {0.95f, 0.1f, 0, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest}};
    AnyWave saw(Wave::Saw, {});
    const std::vector<float> out = RunOnBundle(saw, bundle);
    // Each pair shares a phase 0.05 from the wrap. With the first increment of 0.1 that is half a
    // sample for both, whatever the second entry's own increment says.
    EXPECT_FLOAT_EQ(out[0], out[1]);
    EXPECT_FLOAT_EQ(out[2], out[3]);
    AnyWave sawFm(Wave::Saw, {.fm = true});
    const std::vector<float> fm = RunOnBundle(sawFm, bundle);
    // With FM each sample uses its own increment: 0.05 / 0.02 = 2.5 samples puts the second one
    // out of reach and uncorrected, while the first still has 0.05 / 0.1 = 0.5.
    EXPECT_NE(fm[0], fm[1]);
    EXPECT_FLOAT_EQ(fm[0], out[0]);
}

TEST(PolyBlepWaveforms, SyncedTriangleScalesItsSlopeBreaksByEachSamplesIncrement)
{
    // Sync mode with "FMOn" off: the wrap's distance (0.05 / 0.1) and window
    // follow the block's first increment, the slope break each sample's own:
    // y = 4 phase - 1 - (s / (w (1 - w))) I(0.5) with w = 0.5.
    const float increments[] = {0.1f, 0.05f, 0.2f, 0.1f};
    std::vector<std::array<float, 5>> bundle;
    for (const float inc : increments)
        bundle.push_back({0.05f, inc, 0.0f, 2.0f, 2.0f});
    AnyWave triangle(Wave::Triangle, {.width = 0.5f, .slave = true});
    const std::vector<float> out = RunOnBundle(triangle, bundle);
    ASSERT_EQ(out.size(), 4u);
    // With w = 0.5 the factor is s / 0.25 = 4s, so the four samples differ although their phases
    // agree: 0.4 for s = 0.1, 0.8 for s = 0.2. The ramp kernel is negative, so the output lies
    // above the naive -0.8 and the trough is rounded.
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], -0.8f - 4.0f * increments[i] * polyblep::RampResidual(0.5f), 1e-5f) << "at " << i;
}

TEST(PolyBlepWaveforms, OwnWrapBeyondTheComingResetIsNotCorrected)
{
    // The saw's wrap lies 1.67 samples ahead, but the reset one sample
    // ahead comes first: only the reset's step from y(0.98) to y(0.5) is
    // corrected.
    AnyWave saw(Wave::Saw, {.slave = true, .syncPhase = 0.5f});
    const std::vector<std::array<float, 5>> bundle = {{0.95f, 0.03f, 0.0f, 1.0f, 2.0f},
                                                      {0.5f, 0.03f, 1.0f, 2.0f, 0.0f},
                                                      {0.53f, 0.03f, 0.0f, 2.0f, 1.0f},
                                                      {0.56f, 0.03f, 0.0f, 2.0f, 2.0f}};
    const std::vector<float> out = RunOnBundle(saw, bundle);
    ASSERT_EQ(out.size(), 4u);
    // The reset takes the saw from y(0.98) = 0.96 to y(0.5) = 0, a jump J of -0.96, and a step
    // ahead is corrected by -(J/2) R(1). The naive level is 2 * 0.95 - 1 = 0.9. An extra
    // correction for the wrap would show up here.
    EXPECT_NEAR(out[0], 0.9f + 0.48f * polyblep::StepResidual(1.0f), 1e-5f);
}

TEST(PolyBlepWaveforms, SawResetOnASampleGivesTheMidpointOfTheStep)
{
    // Coming reset from phase 0.6 half way; then the reset lands exactly on a
    // sample (since-last 0) at sync phase 0.
    AnyWave saw(Wave::Saw, {.slave = true, .syncPhase = 0.0f});
    const float inc = 0.01f;
    std::vector<std::array<float, 5>> bundle = {{0.59f, inc, 0.0f, 1.0f, kPolyBlepWaveformLargest},
                                                {0.0f, inc, 1.0f, kPolyBlepWaveformLargest, 0.0f},
                                                {0.01f, inc, 0.0f, kPolyBlepWaveformLargest, 1.0f},
                                                {0.02f, inc, 0.0f, kPolyBlepWaveformLargest, 2.0f}};
    const std::vector<float> out = RunOnBundle(saw, bundle);
    // The second entry already holds the phase after the reset, so the level before it has to come
    // from the previous sample moved on by one increment.
    const float before = 2.0f * 0.6f - 1.0f; // y(P) = y(0.59 + 0.01)
    // The step runs from 0.2 to -1, so its midpoint is -0.4.
    EXPECT_NEAR(out[1], 0.5f * (before - 1.0f), 1e-5f);
    // One sample before the reset the step is corrected ahead: lowered
    // towards the level after it.
    EXPECT_LT(out[0], 2.0f * 0.59f - 1.0f);
}

TEST(PolyBlepWaveforms, StillSawCorrectsTheComingResetWithTheMovingSign)
{
    const float phase = 0.8f;
    std::vector<std::array<float, 5>> still = {
        {phase, 0.0f, 0.0f, 0.5f, kPolyBlepWaveformLargest},
        {phase, 0.0f, 0.0f, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest},
        {phase, 0.0f, 0.0f, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest},
        {phase, 0.0f, 0.0f, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest}};
    // With a zero increment there are no own wraps to correct, and distances cannot be found by
    // dividing by it. The coming reset is the only step, and its distance comes from the to-next
    // channel.
    AnyWave saw(Wave::Saw, {.slave = true, .syncPhase = 0.0f});
    const std::vector<float> out = RunOnBundle(saw, still);
    // Step from y(0.8) = 0.6 to y(0) = -1: J = -1.6, ahead gets -(J/2) R(0.5).
    EXPECT_NEAR(out[0], 0.6f + 0.8f * polyblep::StepResidual(0.5f), 1e-5f);
    EXPECT_LT(out[0], 0.6f);
    // Without an event in reach a still saw just holds its naive level.
    EXPECT_FLOAT_EQ(out[1], 0.6f);
}

TEST(PolyBlepWaveforms, HardSyncRestartsTheCycleAtTheMastersWrap)
{
    // A slave saw at 1700 Hz synced to a 440 Hz master repeats at 440 Hz.
    for (const Wave w : {Wave::Saw, Wave::Square, Wave::Triangle, Wave::Sine})
    {
        // The 440 Hz master cuts the slave off after about 3.86 of its cycles, so the period heard
        // is the master's.
        const std::vector<float> x = Render(w, 1700.0f, 32768, {.slave = true, .syncPhase = 0.0f}, 440.0f);
        const std::vector<double> power = testing::PowerSpectrum(x);
        // Energy sits on multiples of 440 Hz only: the 1700 Hz line is gone.
        const double binHz = kPolyBlepWaveformRate / 32768.0;
        // Reads the bin nearest to a frequency. Bins are 1.46 Hz wide, so 1760 Hz (the 4th
        // harmonic) and 1700 Hz are about 41 bins apart and cannot be confused.
        const auto at = [&](double f) { return power[static_cast<size_t>(std::lround(f / binHz))]; };
        EXPECT_GT(at(440.0 * 4), 100.0 * at(1700.0)) << Name(w);
        // And the waveform repeats with the master's period.
        const size_t period =
            static_cast<size_t>(std::lround(kPolyBlepWaveformRate / 440.0 * 11)); // 11 periods: 1200 samples
        double diff = 0.0;
        // Starts 4800 samples in, past the beginning of the render. The highest index read is just
        // under 10800, well inside the 32768 samples.
        for (size_t i = 4800; i < 9600; ++i)
            diff = std::max(diff, static_cast<double>(std::fabs(x[i] - x[i + period])));
        EXPECT_LT(diff, 0.05) << Name(w);
    }
}

TEST(PolyBlepWaveforms, HardSyncedBandLimitingCutsAliasing)
{
    constexpr float kMaster = 1378.3f;
    // The sine belongs here too: a reset after about 2.51 cycles breaks its shape, so it has
    // something to band-limit although a free-running sine has not.
    for (const Wave w : {Wave::Saw, Wave::Square, Wave::Sine})
    {
        const std::vector<float> limited =
            Render(w, 3456.7f, 65536, {.aa = true, .slave = true, .syncPhase = 0.0f}, kMaster);
        const std::vector<float> naive =
            Render(w, 3456.7f, 65536, {.aa = false, .slave = true, .syncPhase = 0.0f}, kMaster);
        // Measured against the master's frequency, not the slave's. The synced wave repeats with
        // the master, so its true harmonics are multiples of 1378.3 Hz, and taking 3456.7 Hz would
        // count them as aliases.
        const double a =
            testing::InharmonicEnergy(limited, kPolyBlepWaveformRate, kMaster, kPolyBlepWaveformRate / 4);
        const double b =
            testing::InharmonicEnergy(naive, kPolyBlepWaveformRate, kMaster, kPolyBlepWaveformRate / 4);
        EXPECT_LT(a / b, 0.1) << Name(w);
    }
}

TEST(PolyBlepWaveforms, PulseWidthModulationFollowsInputFive)
{
    // Per-sample width from input 5 (its fractional part): the mean level of
    // the square is 2w - 1.
    for (const float width : {0.2f, 0.75f, 1.6f})
    {
        PolyBlepSquare square;
        square.SetSampleRate(kPolyBlepWaveformRate);
        square.SetParameter(PolyBlepSquare::kOn, 1.0f);
        square.SetParameter(PolyBlepSquare::kAAOn, 1.0f);
        square.SetParameter(PolyBlepSquare::kPWMOn, 1.0f);
        // On its own this width would give a mean of 0, which none of the three modulated widths
        // does, so a passing result has to come from input 5.
        square.SetParameter(PolyBlepSquare::kPulseWidth, 0.5f);
        Gen gen;
        gen.SetParameter(Gen::kOn, 1.0f);
        gen.SetSampleRate(kPolyBlepWaveformRate);
        gen.SetParameterPlain(Gen::kFrequency, 480.0f);
        ChannelRig g(4, 5, kPolyBlepWaveformFrames);
        ChannelRig s(6, 1, kPolyBlepWaveformFrames);
        for (uint32_t c = 0; c < 5; ++c)
            s.Block().mInputs[c] = g.Out(c);
        for (uint32_t i = 0; i < kPolyBlepWaveformFrames; ++i)
            s.In(5)[i] = width;
        std::vector<float> out;
        // 100 blocks are 4800 samples, 48 whole cycles at 480 Hz, so no partial cycle shifts the
        // mean.
        for (int b = 0; b < 100; ++b)
        {
            gen.Process(g.Block());
            square.Process(s.Block());
            out.insert(out.end(), s.Out(0), s.Out(0) + kPolyBlepWaveformFrames);
        }
        // A width of 1.6 acts as 0.6 and gives a mean of 0.2.
        const float w = width - std::floor(width);
        EXPECT_NEAR(testing::Mean(out, 0, out.size()), 2.0 * w - 1.0, 3e-3) << width;
    }
}

TEST(PolyBlepWaveforms, WidthParameterReturnsWhenModulationStops)
{
    // A stretch of per-sample width, then "PWMOn" off with "PulseWidth" left
    // as it was: the parameter's width applies again, for both modules.
    for (const Wave wave : {Wave::Square, Wave::Triangle})
    {
        AnyWave modulated(wave, {.width = 0.5f});
        AnyWave plain(wave, {.width = 0.5f});
        Gen gen;
        gen.SetParameter(Gen::kOn, 1.0f);
        gen.SetSampleRate(kPolyBlepWaveformRate);
        gen.SetParameterPlain(Gen::kFrequency, 480.0f);
        ChannelRig g(4, 5, kPolyBlepWaveformFrames);
        ChannelRig s(6, 1, kPolyBlepWaveformFrames);
        for (uint32_t c = 0; c < 5; ++c)
            s.Block().mInputs[c] = g.Out(c);
        s.Block().mNumInputs = 6;
        for (uint32_t i = 0; i < kPolyBlepWaveformFrames; ++i)
            s.In(5)[i] = 0.2f;
        modulated.Get().SetParameter(PolyBlepSquare::kPWMOn, 1.0f);
        for (int b = 0; b < 10; ++b)
        {
            gen.Process(g.Block());
            modulated.Get().Process(s.Block());
        }
        // Input 5 still holds 0.2 from here on, and the module has to ignore it.
        modulated.Get().SetParameter(PolyBlepSquare::kPWMOn, 0.0f);
        for (int b = 0; b < 10; ++b)
        {
            gen.Process(g.Block());
            modulated.Get().Process(s.Block());
            // Copied before the other module runs, because both write to the same output buffer.
            // They also read the same generator block, so only their history can make them differ.
            const std::vector<float> a(s.Out(0), s.Out(0) + kPolyBlepWaveformFrames);
            plain.Get().Process(s.Block());
            const std::vector<float> e(s.Out(0), s.Out(0) + kPolyBlepWaveformFrames);
            // Exact equality, although the plain module sat out the modulated stretch. Nothing
            // left over from the per-sample width may reach the output.
            ASSERT_EQ(a, e) << Name(wave) << " block " << b;
        }
    }
}

TEST(PolyBlepWaveforms, TriangleAtTheWidthEndsStaysFinite)
{
    // A width of 0 or 1 would divide by zero in the slopes.
    for (const float width : {0.0f, 1.0f, -3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN()})
        for (const bool slave : {false, true})
        {
            // No master frequency is passed, so the slave case goes through the sync path with a
            // master at 0 Hz and without resets.
            const std::vector<float> x =
                Render(Wave::Triangle, 1000.0f, 2048, {.width = width, .slave = slave});
            for (const float v : x)
                ASSERT_TRUE(std::isfinite(v)) << width;
        }
}

TEST(PolyBlepWaveforms, SquareWidthIsClampedToTheUnitRange)
{
    for (const float width : {-0.5f, 0.0f, 1.0f, 2.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        const std::vector<float> x = Render(Wave::Square, 480.0f, 4800, {.width = width});
        // A NaN compares false with 1.0f, so it is expected to act like width 0: a square that
        // stays at -1.
        const double expected = width >= 1.0f ? 1.0 : -1.0;
        EXPECT_NEAR(testing::Mean(x, 0, x.size()), expected, 1e-3) << width;
    }
}

TEST(PolyBlepWaveforms, OffWritesSilence)
{
    for (const Wave w : {Wave::Sine, Wave::Saw, Wave::Square, Wave::Triangle})
    {
        AnyWave wave(w, {});
        // The constructor has switched the module on, so this must come after it. Index 0 is the
        // on switch for the four kinds alike.
        wave.Get().SetParameter(0, 0.0f);
        std::vector<std::array<float, 5>> bundle(
            8, {0.3f, 0.01f, 0.0f, kPolyBlepWaveformLargest, kPolyBlepWaveformLargest});
        for (const float v : RunOnBundle(wave, bundle))
            EXPECT_EQ(v, 0.0f) << Name(w);
    }
}

struct PostFilterRig
{
    PolyBlepPostFilter filter;
    ChannelRig rig{1, 1, 4};

    PostFilterRig()
    {
        filter.SetSampleRate(kPolyBlepWaveformRate);
        filter.SetParameter(PolyBlepPostFilter::kOn, 1.0f);
    }
    // Filters in blocks of four and drops an incomplete last block. The filter is a member and is
    // not reset here, so a second call carries on with the samples of the first.
    std::vector<float> Run(const std::vector<float>& in)
    {
        std::vector<float> out;
        for (size_t start = 0; start + 4 <= in.size(); start += 4)
        {
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(start), 4, rig.In(0));
            filter.Process(rig.Block());
            out.insert(out.end(), rig.Out(0), rig.Out(0) + 4);
        }
        return out;
    }
};

TEST(PolyBlepPostFilterTest, ImpulseResponseIsTheNineTapsAndGainsAreAsDesigned)
{
    PostFilterRig p;
    // Sixteen samples are four blocks. The nine taps stretch over three of them, so history has to
    // survive block borders, and the last seven outputs show that the response ends.
    std::vector<float> impulse(16, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> h = p.Run(impulse);
    const auto& taps = PolyBlepPostFilter::Coefficients();
    double dc = 0.0;
    double nyquist = 0.0;
    for (size_t k = 0; k < 16; ++k)
    {
        const float expected = k < 9 ? taps[k] : 0.0f;
        EXPECT_FLOAT_EQ(h[k], expected) << k;
        dc += h[k];
        // Alternating signs give the gain at half the sample rate, the plain sum the gain at 0 Hz.
        nyquist += (k % 2 == 0 ? 1.0 : -1.0) * h[k];
    }
    EXPECT_NEAR(dc, 1.0, 1e-5);
    // 13.1 dB is a factor of about 4.5: the filter lifts the top of the band and leaves 0 Hz at
    // unity.
    EXPECT_NEAR(20.0 * std::log10(std::fabs(nyquist)), 13.1, 0.05);
    // Symmetric: linear phase with its centre four samples late.
    for (size_t k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(h[k], h[8 - k]);
}

TEST(PolyBlepPostFilterTest, TurnedOnAgainForgetsWhatItHeardBeforeItWasOff)
{
    PostFilterRig p;
    // Eight samples are as much history as nine taps can look back on.
    const std::vector<float> ones(8, 1.0f);
    p.Run(ones); // the history is full of ones now
    p.filter.SetParameter(PolyBlepPostFilter::kOn, 0.0f);
    p.Run(std::vector<float>(8, 0.5f));
    p.filter.SetParameter(PolyBlepPostFilter::kOn, 1.0f);
    // The taps add up to 1, so with the old ones still in the history the first output would be
    // about 1 instead of taps[0]. The 0.5 samples heard while off must not show either.
    const std::vector<float> impulse = p.Run({1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    const auto& taps = PolyBlepPostFilter::Coefficients();
    for (size_t k = 0; k < 8; ++k)
        EXPECT_NEAR(impulse[k], taps[k], 1e-6f) << k;
}

TEST(PolyBlepPostFilterTest, TurnedOnMidStreamStartsFromSilence)
{
    PostFilterRig p;
    p.filter.SetParameter(PolyBlepPostFilter::kOn, 0.0f);
    std::vector<float> ones(8, 1.0f);
    // While off, the filter hands the input through unchanged, without the four samples of delay
    // it has when on.
    const std::vector<float> copied = p.Run(ones);
    for (const float v : copied)
        EXPECT_EQ(v, 1.0f);
    p.filter.SetParameter(PolyBlepPostFilter::kOn, 1.0f);
    const std::vector<float> step = p.Run(ones);
    const auto& taps = PolyBlepPostFilter::Coefficients();
    float sum = 0.0f;
    for (size_t k = 0; k < 8; ++k)
    {
        // After k + 1 ones on an empty history the output is the sum of the first k + 1 taps. Had
        // the ones that passed while off been remembered, it would start at about 1.
        sum += taps[k];
        EXPECT_NEAR(step[k], sum, 1e-6f) << k; // the step response from zeros
    }
}

} // namespace
} // namespace Velkaro::dsp
