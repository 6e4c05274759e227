/*
 * Runs one envelope block by block, collects its output and compares it frame by frame with values
 * worked out from the stage times, levels and curves. A rig owns the envelope, its buffers and the
 * block that ties them together; tests write parameters through it, start a note, run blocks, then
 * look at the samples and the reported stage. Settings are made before the note starts, because
 * the start resets the envelope and takes the sustain level set by then. Output comes in whole
 * blocks, so lengths round up and a stage change is noticed only at a block's end.
 */
#include "dsplib/envelopes/ADSR.h"

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// One envelope with its seven modulation inputs (disconnected unless a test
// modulates one) and its output, run block by block at a chosen rate.
class EnvelopeRig
{
public:
    // The block points into the rig's own buffers instead of holding samples, so it is valid only
    // while this rig stays alive and in place.
    explicit EnvelopeRig(float sampleRate)
        : mRate(sampleRate), mFrames(GetEngineBlockSize(sampleRate)), mInputs(ADSR::kNumInputs, mFrames),
          mOutputs(1, mFrames)
    {
        mEnvelope.SetSampleRate(sampleRate);
        mBlock.mInputs = mInputs.GetChannels();
        mBlock.mOutputs = mOutputs.GetChannels();
        mBlock.mNumInputs = ADSR::kNumInputs;
        mBlock.mNumOutputs = 1;
        mBlock.mNumFrames = mFrames;
    }

    ADSR& Envelope() { return mEnvelope; }
    float Rate() const { return mRate; }
    uint32_t Frames() const { return mFrames; }

    // Takes the value in the parameter's own unit, such as seconds for a stage time or -20 to 20
    // for a curve. SetParameter on the envelope takes the normalised 0 to 1 value instead.
    void Plain(uint32_t index, float value) { mEnvelope.SetParameterPlain(index, value); }
    // Needed by every test that expects straight ramps: the curves default to -20 for attack and
    // decay and to -5 for release, so an untouched envelope bends strongly.
    void Linear()
    {
        Plain(ADSR::kAttackCurve, 0.0f);
        Plain(ADSR::kDecayCurve, 0.0f);
        Plain(ADSR::kReleaseCurve, 0.0f);
    }
    // Only writes the parameter. The effect is seen in the blocks run afterwards, so the first
    // frame of the next Run is the first frame of the new attack or release.
    void Gate(bool open) { mEnvelope.SetParameter(ADSR::kGateIn, open ? 1.0f : 0.0f); }
    // As a voice starts a note: reset (the sustain smoother starts at the
    // set level), then open the gate.
    void Start()
    {
        // The order matters: a reset leaves the gate closed, so opening it first would lose the
        // note.
        mEnvelope.Reset(true);
        Gate(true);
    }

    // Holds a constant offset on one input. Nothing in the rig rewrites the input buffers, so the
    // offset stays in force for every later block.
    void Modulate(uint32_t input, float offset)
    {
        mInputs.SetConnected(input, true);
        std::fill_n(mInputs.GetChannel(input), mFrames, offset);
    }

    // Runs whole blocks covering at least `frames` frames; returns the
    // output, all frames of each block.
    std::vector<float> Run(uint32_t frames)
    {
        // The count is rounded up to whole blocks: with 44-frame blocks Run(2205) gives 51 blocks,
        // or 2244 frames, and Run(1) gives 44. Tests use Run(1) to mean one block. Run(0)
        // processes nothing.
        std::vector<float> out;
        while (out.size() < frames)
        {
            EXPECT_TRUE(mEnvelope.Process(mBlock));
            const float* data = mOutputs.GetChannel(0);
            // Copied out here because the next Process writes into the same output buffer.
            out.insert(out.end(), data, data + mFrames);
        }
        return out;
    }

    // Runs blocks until the envelope is idle (or the limit is hit).
    std::vector<float> RunUntilIdle(uint32_t limitFrames)
    {
        // Goes one block at a time so that the stage can be read after each. The last block is
        // kept whole, so the result runs past the real end of the release by up to a block, filled
        // with idle frames. The limit stops the loop if the envelope never gets to idle.
        std::vector<float> out;
        while (out.size() < limitFrames)
        {
            std::vector<float> block = Run(1);
            out.insert(out.end(), block.begin(), block.end());
            if (mEnvelope.GetStage() == ADSR::kIdle)
                break;
        }
        return out;
    }

    // For tests that call Process themselves, for example to prepare the output buffer before each
    // block.
    ProcessBlock& Block() { return mBlock; }
    AudioBuffer& Outputs() { return mOutputs; }

private:
    float mRate;
    // Must stay declared above the buffers: members are initialised in declaration order, and both
    // buffers take their length from it.
    uint32_t mFrames;
    ADSR mEnvelope{"ADSR"};
    AudioBuffer mInputs;
    AudioBuffer mOutputs;
    ProcessBlock mBlock;
};

// The normalised exponential stage shape, computed with the C library.
double ReferenceShape(double curve, double phase)
{
    // At a curve of 0 the formula below would be 0 / 0. The limit as the curve nears 0 is the
    // phase itself.
    if (std::fabs(curve) < 1e-5)
        return phase;
    // Runs from 0 at phase 0 to 1 at phase 1 for either sign. With curve -5 and phase 0.5 it gives
    // (e^-2.5 - 1) / (e^-5 - 1), about 0.924; with curve 5 about 0.076. expm1 keeps its precision
    // where the exponent is tiny and e^x - 1 would cancel.
    return std::expm1(curve * phase) / std::expm1(curve);
}

// The phase is summed in single precision: over a long stage the rounding of
// each increment shifts the stage end by up to about a thousandth.
double StageLengthTolerance(double frames)
{
    // A stage of 2205 frames may end about 5 frames off, one of 48000 frames 51 frames off.
    return 3.0 + 1e-3 * frames;
}

// ---------------------------------------------------------------------------
// Stage timing against the analytic piecewise-linear envelope.

struct ADSRTimingCase
{
    float rate;
    // The three times are in seconds, so time multiplied by rate gives a stage's length in frames.
    // The sustain is a level from 0 to 1.
    float attack;
    float decay;
    float sustain;
    float release;
};

// Empty because each case builds its own rig in the test body, so no envelope state passes from
// one case to the next.
class ADSRTiming : public ::testing::TestWithParam<ADSRTimingCase>
{
};

// Checks the gated part and the release apart, each twice: every sample against the
// piecewise-linear formula with a level tolerance, then the frame where the stage ends with a time
// tolerance.
TEST_P(ADSRTiming, LinearStagesFollowTheirAnalyticLengths)
{
    const ADSRTimingCase c = GetParam();
    EnvelopeRig rig(c.rate);
    rig.Linear();
    rig.Plain(ADSR::kAttack, c.attack);
    rig.Plain(ADSR::kDecay, c.decay);
    rig.Plain(ADSR::kSustain, c.sustain);
    rig.Plain(ADSR::kRelease, c.release);
    rig.Start();

    const double attackFrames = c.attack * c.rate;
    const double decayFrames = c.decay * c.rate;
    // The extra 0.05 s puts the end of the run well inside the sustain, which the stage check
    // below relies on. In the 44.1 kHz case that is 2205 + 4410 + 2205 = 8820 frames.
    const auto held = static_cast<uint32_t>(attackFrames + decayFrames + 0.05 * c.rate);
    const std::vector<float> gated = rig.Run(held);
    for (size_t i = 0; i < gated.size(); ++i)
    {
        // In the first case frame 4410 is 2205 frames into a 4410-frame decay, so 1 + (0.5 - 1) *
        // 2205 / 4410 = 0.75 is expected.
        const double t = static_cast<double>(i);
        double expected;
        if (t < attackFrames)
            expected = t / attackFrames;
        else if (t < attackFrames + decayFrames)
            expected = 1.0 + (c.sustain - 1.0) * (t - attackFrames) / decayFrames;
        else
            expected = c.sustain;
        // A one-frame shift of a transition moves the output by one step at
        // most; the phase is summed in single precision.
        ASSERT_NEAR(gated[i], expected, 3e-3) << "frame " << i;
    }
    // The attack peak lands on the analytic length.
    const auto peak = std::find_if(gated.begin(), gated.end(), [](float y) { return y >= 0.99999f; });
    // Stops here if the top was never reached, since end() would otherwise be measured as if it
    // were a peak position.
    ASSERT_NE(peak, gated.end());
    EXPECT_NEAR(static_cast<double>(peak - gated.begin()), attackFrames, StageLengthTolerance(attackFrames));
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kSustainStage);

    rig.Gate(false);
    const double releaseFrames = c.release * c.rate;
    // The limit is only a stop for a release that does not end; a working one leaves the loop at
    // idle, about half-way there.
    const std::vector<float> released = rig.RunUntilIdle(static_cast<uint32_t>(releaseFrames * 2 + 1000));
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kIdle);
    for (size_t i = 0; i < released.size(); ++i)
    {
        const double t = static_cast<double>(i);
        const double expected = t < releaseFrames ? c.sustain * (1.0 - t / releaseFrames) : 0.0;
        ASSERT_NEAR(released[i], expected, 3e-3) << "release frame " << i;
    }
    // An exact 0 marks the end of the release, because even its last frame is still one step
    // above: 0.5 / 8820, or about 6e-5, in the first case.
    const auto silent = std::find(released.begin(), released.end(), 0.0f);
    ASSERT_NE(silent, released.end());
    EXPECT_NEAR(static_cast<double>(silent - released.begin()), releaseFrames,
                StageLengthTolerance(releaseFrames));
}

// The rate alone makes up the test name, as in At44100Hz. GoogleTest needs unique names within a
// suite, so a second case at the same rate would need more in its name.
INSTANTIATE_TEST_SUITE_P(Rates, ADSRTiming,
                         ::testing::Values(ADSRTimingCase{44100.0f, 0.05f, 0.1f, 0.5f, 0.2f},
                                           ADSRTimingCase{48000.0f, 0.02f, 0.3f, 0.25f, 0.1f},
                                           ADSRTimingCase{96000.0f, 0.1f, 0.05f, 0.75f, 0.3f},
                                           ADSRTimingCase{192000.0f, 0.05f, 0.1f, 0.6f, 0.15f}),
                         [](const ::testing::TestParamInfo<ADSRTimingCase>& info)
                         { return "At" + std::to_string(static_cast<int>(info.param.rate)) + "Hz"; });

TEST(ADSR, OneSecondLinearAttackRisesByOneOverTheRatePerFrame)
{
    EnvelopeRig rig(48000.0f);
    rig.Linear();
    rig.Plain(ADSR::kAttack, 1.0f);
    rig.Plain(ADSR::kDecay, 1.0f);
    rig.Plain(ADSR::kSustain, 0.5f);
    rig.Start();
    const std::vector<float> out = rig.Run(48000 + 480);
    // Stops 1000 frames short of the peak. The summed phase may end the attack up to 51 frames
    // early, and the difference between frames turns negative once the decay begins.
    for (size_t i = 1; i < 47000; ++i)
        ASSERT_NEAR(out[i] - out[i - 1], 1.0 / 48000.0, 1e-6) << "frame " << i;
    // One frame's step is about 2.1e-5, so the frame before the top is near 0.99998 and stays
    // below the threshold. The first match is therefore the top itself.
    const auto peak = std::find_if(out.begin(), out.end(), [](float y) { return y >= 0.99999f; });
    ASSERT_NE(peak, out.end());
    EXPECT_NEAR(static_cast<double>(peak - out.begin()), 48000.0, StageLengthTolerance(48000.0));
}

// ---------------------------------------------------------------------------
// Curve shapes against e^(c x) normalised.

struct ADSRCurveCase
{
    uint32_t curveIndex; // kAttackCurve, kDecayCurve or kReleaseCurve
    float curve;
};

class ADSRCurves : public ::testing::TestWithParam<ADSRCurveCase>
{
};

// Gives the curve under test a stage of 2400 frames and makes the stages before it zero-length, so
// that it starts at a known frame and can be compared sample by sample with ReferenceShape.
TEST_P(ADSRCurves, StageFollowsTheNormalisedExponential)
{
    const ADSRCurveCase c = GetParam();
    const float rate = 48000.0f;
    const float stageTime = 0.05f;
    const double stageFrames = stageTime * rate;
    const float sustain = 0.3f;
    EnvelopeRig rig(rate);
    rig.Linear();
    rig.Plain(ADSR::kAttack, c.curveIndex == ADSR::kAttackCurve ? stageTime : 0.0f);
    rig.Plain(ADSR::kDecay, c.curveIndex == ADSR::kDecayCurve ? stageTime : 0.0f);
    rig.Plain(ADSR::kRelease, stageTime);
    rig.Plain(ADSR::kSustain, sustain);
    // Has to come after Linear, which would set this curve back to 0. The other two curves stay
    // straight.
    rig.Plain(c.curveIndex, c.curve);
    rig.Start();

    // Holds the attack or decay under test. For a release curve these frames only bring the
    // envelope to its sustain, and the vector is replaced below.
    std::vector<float> out = rig.Run(static_cast<uint32_t>(stageFrames) + 2 * rig.Frames());
    size_t start = 0;
    if (c.curveIndex == ADSR::kReleaseCurve)
    {
        // The expected release is scaled by the sustain level, which is right only if the release
        // starts from there.
        ASSERT_EQ(rig.Envelope().GetStage(), ADSR::kSustainStage);
        rig.Gate(false);
        out = rig.RunUntilIdle(static_cast<uint32_t>(stageFrames) * 2);
    }
    else if (c.curveIndex == ADSR::kDecayCurve)
    {
        start = 1; // the zero-time attack takes frame 0
    }

    // Compared away from the stage's end, where a one-frame shift of the
    // transition would dominate.
    for (size_t i = 0; i + start < out.size() && static_cast<double>(i) < stageFrames - 2; ++i)
    {
        // The shape always rises from 0 to 1; decay and release turn it into a fall. Half-way
        // through a decay with curve -4.5 it is about 0.905, so the level expected is 1 - 0.7 *
        // 0.905, about 0.367.
        const double shape = ReferenceShape(c.curve, static_cast<double>(i) / stageFrames);
        double expected = shape;
        if (c.curveIndex == ADSR::kDecayCurve)
            expected = 1.0 + (sustain - 1.0) * shape;
        else if (c.curveIndex == ADSR::kReleaseCurve)
            expected = sustain * (1.0 - shape);
        ASSERT_NEAR(out[i + start], expected, 2e-3) << "frame " << i << " curve " << c.curve;
    }
}

// Covers both ends of the curve range and, for decay and release, a curve of 0, where
// ReferenceShape takes its straight-line branch.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ADSRCurves,
    ::testing::Values(ADSRCurveCase{ADSR::kAttackCurve, -6.0f}, ADSRCurveCase{ADSR::kAttackCurve, 4.0f},
                      ADSRCurveCase{ADSR::kAttackCurve, -20.0f}, ADSRCurveCase{ADSR::kAttackCurve, 20.0f},
                      ADSRCurveCase{ADSR::kAttackCurve, 0.5f}, ADSRCurveCase{ADSR::kDecayCurve, -4.5f},
                      ADSRCurveCase{ADSR::kDecayCurve, 3.0f}, ADSRCurveCase{ADSR::kDecayCurve, 0.0f},
                      ADSRCurveCase{ADSR::kReleaseCurve, -5.0f}, ADSRCurveCase{ADSR::kReleaseCurve, 8.0f},
                      ADSRCurveCase{ADSR::kReleaseCurve, 0.0f}));

// A curve of less than a hundred-thousandth either way is a straight line;
// from 1e-5 on the stage follows the exponential, whose fast power steps
// away from the line that close to 0.
TEST(ADSR, CurvesBelowAHundredThousandthAreLinear)
{
    auto attack = [](float curve)
    {
        EnvelopeRig rig(48000.0f);
        rig.Plain(ADSR::kAttack, 0.05f);
        rig.Plain(ADSR::kAttackCurve, curve);
        rig.Start();
        return rig.Run(2400);
    };
    // The runs are compared with ==, so one frame that differs in its last bit already counts as
    // not straight. A tolerance could hide the switch: an exact exponential with curve 1e-5 leaves
    // the line by only about 1.3e-6.
    const std::vector<float> linear = attack(0.0f);
    struct Case
    {
        float curve;
        bool straight;
    };
    for (const Case c :
         {Case{0.99e-5f, true}, Case{-0.99e-5f, true}, Case{1e-5f, false}, Case{-1e-5f, false}})
        EXPECT_EQ(attack(c.curve) == linear, c.straight) << "curve " << c.curve;
}

TEST(ADSR, NegativeCurvesRiseFastFirstAndPositiveCurvesSlowFirst)
{
    struct Case
    {
        float curve;
        bool aboveDiagonal;
    };
    for (const Case c : {Case{-5.0f, true}, Case{5.0f, false}})
    {
        EnvelopeRig rig(44100.0f);
        rig.Plain(ADSR::kAttack, 0.1f);
        rig.Plain(ADSR::kAttackCurve, c.curve);
        rig.Start();
        // Half of the 4410-frame attack. The rounding up to 2244 frames is what makes index 2205
        // exist. The exact shapes there are about 0.924 and 0.076, far from 0.5 on either side.
        const std::vector<float> out = rig.Run(2205);
        EXPECT_EQ(out[2205] > 0.5f, c.aboveDiagonal) << "curve " << c.curve << " half-way " << out[2205];
    }
}

TEST(ADSR, DefaultReleaseCurveIsMinusFiveAndCurvesStartAtMinusTwenty)
{
    ADSR envelope("ADSR");
    EXPECT_FLOAT_EQ(envelope.GetParamValue(ADSR::kReleaseCurve), -5.0f);
    EXPECT_FLOAT_EQ(envelope.GetParamValue(ADSR::kAttackCurve), -20.0f);
    EXPECT_FLOAT_EQ(envelope.GetParamValue(ADSR::kDecayCurve), -20.0f);
    EXPECT_FLOAT_EQ(envelope.GetParamValue(ADSR::kHardRetrig), 1.0f);
    // The curves span -20 to 20.
    for (const uint32_t curve : {ADSR::kAttackCurve, ADSR::kDecayCurve, ADSR::kReleaseCurve})
    {
        envelope.SetParameter(curve, 1.0f);
        EXPECT_FLOAT_EQ(envelope.GetParamValue(curve), 20.0f) << curve;
        // The middle of the normalised range is the middle of the span: -20 + 40 * 0.5 = 0, a
        // straight line.
        envelope.SetParameter(curve, 0.5f);
        EXPECT_NEAR(envelope.GetParamValue(curve), 0.0f, 1e-6f) << curve;
    }
    EXPECT_EQ(envelope.GetParameterName(ADSR::kOutStatePhase), "ADSR_OutStatePhase");
    EXPECT_EQ(envelope.GetParameterCount(), static_cast<uint32_t>(ADSR::kParameterCount));
}

// ---------------------------------------------------------------------------
// Zero-length stages.

TEST(ADSR, ZeroTimesGiveOneFrameStages)
{
    EnvelopeRig rig(44100.0f);
    rig.Linear();
    rig.Plain(ADSR::kSustain, 0.4f);
    rig.Plain(ADSR::kDecay, 0.0f);
    rig.Plain(ADSR::kAttack, 0.0f);
    rig.Plain(ADSR::kRelease, 0.0f);
    rig.Start();
    // One block holds all three frames of interest, and the stage read below is the one at the
    // block's end, not at frame 2.
    const std::vector<float> gated = rig.Run(1);
    EXPECT_FLOAT_EQ(gated[0], 1.0f); // instant attack
    EXPECT_FLOAT_EQ(gated[1], 1.0f); // one decay frame at the top
    EXPECT_NEAR(gated[2], 0.4f, 1e-6f);
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kSustainStage);

    rig.Gate(false);
    const std::vector<float> released = rig.Run(1);
    EXPECT_NEAR(released[0], 0.4f, 1e-6f); // one release frame at the start level
    EXPECT_FLOAT_EQ(released[1], 0.0f);
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kIdle);
}

// ---------------------------------------------------------------------------
// Retrigger during the release.

struct RetrigCase
{
    bool hard;
    float attackCurve;
};

class ADSRRetrigger : public ::testing::TestWithParam<RetrigCase>
{
};

TEST_P(ADSRRetrigger, ReopenedGateRestartsOrContinuesTheAttack)
{
    const RetrigCase c = GetParam();
    // The attack and decay take 480 frames each, so the first run ends in the sustain at 0.8.
    EnvelopeRig rig(48000.0f);
    rig.Plain(ADSR::kAttack, 0.01f);
    rig.Plain(ADSR::kAttackCurve, c.attackCurve);
    rig.Plain(ADSR::kDecay, 0.01f);
    rig.Plain(ADSR::kSustain, 0.8f);
    rig.Plain(ADSR::kRelease, 0.2f);
    rig.Plain(ADSR::kHardRetrig, c.hard ? 1.0f : 0.0f);
    rig.Start();
    rig.Run(4800);
    rig.Gate(false);
    rig.Run(1200);
    const float before = rig.Envelope().GetLastOutput();
    // After 1200 of 9600 release frames with the default curve of -5 the level is about 0.43. The
    // bounds keep it clear of both 0 and the sustain, so that a restart from 0 and a continued
    // level cannot be mistaken for each other.
    ASSERT_GT(before, 0.2f);
    ASSERT_LT(before, 0.8f);

    rig.Gate(true);
    const std::vector<float> out = rig.Run(1);
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kAttackStage);
    if (c.hard)
        EXPECT_NEAR(out[0], 0.0f, 1e-4f);
    else
        EXPECT_NEAR(out[0], before, 2e-3f);
    // Either way the attack climbs from there.
    EXPECT_GT(out[rig.Frames() - 1], out[0]);
}

// The continuing mode is tried with a straight, a fast-first and a slow-first attack, because it
// must start from the held level whichever way the attack bends.
INSTANTIATE_TEST_SUITE_P(Modes, ADSRRetrigger,
                         ::testing::Values(RetrigCase{true, 0.0f}, RetrigCase{false, 0.0f},
                                           RetrigCase{true, -5.0f}, RetrigCase{false, -5.0f},
                                           RetrigCase{false, 7.0f}));

// ---------------------------------------------------------------------------
// Release from every stage.

struct ReleaseCase
{
    uint32_t framesBeforeRelease;
    ADSR::Stage stageAtRelease;
};

class ADSRReleaseFrom : public ::testing::TestWithParam<ReleaseCase>
{
};

TEST_P(ADSRReleaseFrom, ReleaseStartsAtTheCurrentLevelAndEndsIdle)
{
    const ReleaseCase c = GetParam();
    const float rate = 44100.0f;
    EnvelopeRig rig(rate);
    rig.Linear();
    rig.Plain(ADSR::kAttack, 0.02f); // 882 frames
    rig.Plain(ADSR::kDecay, 0.04f);  // 1764 frames
    rig.Plain(ADSR::kSustain, 0.5f);
    rig.Plain(ADSR::kRelease, 0.03f); // 1323 frames
    rig.Start();
    rig.Run(c.framesBeforeRelease);
    ASSERT_EQ(rig.Envelope().GetStage(), c.stageAtRelease);
    // The last frame of the block just run, which is the level the release has to start from.
    const float level = rig.Envelope().GetLastOutput();

    rig.Gate(false);
    const std::vector<float> out = rig.RunUntilIdle(10000);
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kIdle);
    // Continuous: the release starts where the envelope was.
    EXPECT_NEAR(out[0], level, 2e-3f);
    const double releaseFrames = 0.03 * rate;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i);
        // The release takes its full 1323 frames from whatever level it starts at, so its slope
        // depends on that level instead of being fixed.
        const double expected = t < releaseFrames ? level * (1.0 - t / releaseFrames) : 0.0;
        ASSERT_NEAR(out[i], expected, 3e-3) << "frame " << i;
    }
}

// All three counts are multiples of the 44-frame block, so nothing is rounded up. Frame 440 lies
// inside the 882-frame attack, frame 1320 is 438 frames into the decay, and frame 4400 is past
// both, which end at 2646.
INSTANTIATE_TEST_SUITE_P(Stages, ADSRReleaseFrom,
                         ::testing::Values(ReleaseCase{440, ADSR::kAttackStage},
                                           ReleaseCase{1320, ADSR::kDecayStage},
                                           ReleaseCase{4400, ADSR::kSustainStage}));

TEST(ADSR, ClosingAnAlreadyClosedGateDoesNotRestartTheRelease)
{
    EnvelopeRig rig(44100.0f);
    rig.Linear();
    rig.Plain(ADSR::kSustain, 1.0f);
    rig.Plain(ADSR::kRelease, 0.1f);
    rig.Start();
    rig.Run(44);
    rig.Gate(false);
    rig.Run(2205);
    const float level = rig.Envelope().GetLastOutput();
    // About half of the 4410-frame release has gone by, so even from a full 1.0 the level is down
    // to roughly 0.49.
    ASSERT_LT(level, 0.6f);
    // Another closed value is a change of the record, not a new gate end.
    rig.Envelope().SetParameter(ADSR::kGateIn, 0.25f);
    const std::vector<float> out = rig.Run(1);
    EXPECT_LE(out[0], level);
}

// ---------------------------------------------------------------------------
// Modes.

TEST(ADSR, AttackDecayReleaseModeIgnoresTheGateEnd)
{
    EnvelopeRig rig(44100.0f);
    rig.Linear();
    rig.Plain(ADSR::kADRMode, 1.0f);
    rig.Plain(ADSR::kAttack, 0.01f);
    rig.Plain(ADSR::kDecay, 0.02f);
    rig.Plain(ADSR::kSustain, 0.5f);
    rig.Plain(ADSR::kRelease, 0.01f);
    rig.Start();
    rig.Run(44);
    rig.Gate(false); // changes nothing
    // With the block before it this makes 132 of the attack's 441 frames, which leaves the 309
    // used below.
    rig.Run(88);
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kAttackStage);
    const std::vector<float> out = rig.RunUntilIdle(5000);
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kIdle);
    // The attack's remaining 309 frames, the decay's 882 to 0.5 and the
    // release's 441: no sustain in between.
    EXPECT_NEAR(static_cast<double>(out.size()), 309.0 + 882.0 + 441.0, 44.0 + 2.0);
    // Ten frames into the release, about 0.489. A sustain held in between would still read 0.5
    // here.
    EXPECT_NEAR(out[309 + 882 + 10], 0.5 * (1.0 - 10.0 / 441.0), 3e-3);
}

TEST(ADSR, LinkedReleaseTakesTheDecayTimeAndCurve)
{
    const float rate = 48000.0f;
    EnvelopeRig rig(rate);
    rig.Plain(ADSR::kAttack, 0.0f);
    rig.Plain(ADSR::kDecay, 0.05f);
    rig.Plain(ADSR::kDecayCurve, -3.0f);
    rig.Plain(ADSR::kSustain, 0.6f);
    // This time and the curve of 9 differ widely from the decay's, so a release that used its own
    // settings would last 48000 frames instead of 2400.
    rig.Plain(ADSR::kRelease, 1.0f);
    rig.Plain(ADSR::kReleaseCurve, 9.0f);
    rig.Envelope().SetParameter(ADSR::kReleaseLink, 1.0f);
    rig.Start();
    rig.Run(4800);
    ASSERT_EQ(rig.Envelope().GetStage(), ADSR::kSustainStage);
    rig.Gate(false);
    // The limit is high enough for even an unlinked release to finish, so the length check sees
    // its real length and not a cut-off one.
    const std::vector<float> out = rig.RunUntilIdle(100000);
    const double frames = 0.05 * rate;
    EXPECT_NEAR(static_cast<double>(out.size()), frames, 48.0 + 2.0);
    for (size_t i = 0; static_cast<double>(i) < frames - 2; ++i)
        ASSERT_NEAR(out[i], 0.6 * (1.0 - ReferenceShape(-3.0, i / frames)), 2e-3) << "frame " << i;
}

TEST(ADSR, ControlRateWritesFrameZeroAndAdvancesABlockPerValue)
{
    EnvelopeRig rig(44100.0f);
    // The block length is written as 44 in the expected values below, so the test stops here if
    // the engine uses another.
    ASSERT_EQ(rig.Frames(), 44u);
    rig.Linear();
    rig.Envelope().SetParameter(ADSR::kControlRate, 1.0f);
    rig.Plain(ADSR::kAttack, 0.1f); // 4410 frames: 100.2 blocks
    rig.Plain(ADSR::kSustain, 1.0f);
    rig.Start();

    // Lies outside the envelope's 0 to 1 range, so a frame still holding it was not written by
    // Process.
    constexpr float kUntouched = -7.0f;
    float* out = rig.Outputs().GetChannel(0);
    // Fifty blocks stand for 2200 frames, all within the 4410-frame attack, so one ramp formula
    // fits every block. Block 10 is expected at 440 / 4410, about 0.0998.
    for (uint32_t block = 0; block < 50; ++block)
    {
        std::fill_n(out, rig.Frames(), kUntouched);
        ASSERT_TRUE(rig.Envelope().Process(rig.Block()));
        EXPECT_NEAR(out[0], block * 44.0 / 4410.0, 1e-4) << "block " << block;
        for (uint32_t i = 1; i < rig.Frames(); ++i)
            ASSERT_EQ(out[i], kUntouched);
    }
}

TEST(ADSR, OutputParametersReportStageAndPhaseAfterEveryBlock)
{
    EnvelopeRig rig(44100.0f);
    rig.Linear();
    rig.Plain(ADSR::kAttack, 0.01f);
    rig.Plain(ADSR::kDecay, 0.01f);
    rig.Plain(ADSR::kSustain, 0.5f);
    rig.Plain(ADSR::kRelease, 0.01f);
    rig.Start();
    std::vector<uint32_t> seen;
    for (uint32_t block = 0; block < 40; ++block)
    {
        // Attack and decay end after 882 frames, during block 20, so the gate closes in the
        // sustain. The 441-frame release then runs from frame 1100 to about 1541, which leaves the
        // last blocks idle.
        if (block == 25)
            rig.Gate(false);
        rig.Run(1);
        ADSR& envelope = rig.Envelope();
        const float state = envelope.GetParamValue(ADSR::kOutState);
        EXPECT_EQ(state, static_cast<float>(envelope.GetStage()));
        EXPECT_EQ(envelope.GetParamValue(ADSR::kOutStatePhase), envelope.GetPhase());
        EXPECT_GE(envelope.GetPhase(), 0.0f);
        EXPECT_LT(envelope.GetPhase(), 1.0f);
        // Records a stage only when it differs from the one before, so the list shows the order of
        // stages and not how long each lasted.
        if (seen.empty() || seen.back() != static_cast<uint32_t>(state))
            seen.push_back(static_cast<uint32_t>(state));
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3, 4, 0}));
}

TEST(ADSR, ResetClosesTheGateAndReturnsToIdle)
{
    EnvelopeRig rig(44100.0f);
    rig.Plain(ADSR::kAttack, 0.1f);
    rig.Start();
    rig.Run(441);
    ASSERT_GT(rig.Envelope().GetLastOutput(), 0.0f);
    // Called in mid-attack with the gate still open, so the reset itself has to close it. With the
    // gate left open, the block run below could start a new attack.
    rig.Envelope().Reset(false);
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kIdle);
    EXPECT_EQ(rig.Envelope().GetParamValue(ADSR::kGateIn), 0.0f);
    EXPECT_EQ(rig.Envelope().GetParamValue(ADSR::kOutState), 0.0f);
    const std::vector<float> out = rig.Run(1);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

TEST(ADSR, SustainModulationOffsetsTheSustainLevel)
{
    EnvelopeRig rig(44100.0f);
    rig.Linear();
    rig.Plain(ADSR::kAttack, 0.0f);
    rig.Plain(ADSR::kDecay, 0.0f);
    rig.Plain(ADSR::kSustain, 0.3f);
    rig.Modulate(ADSR::kSustainInput, 0.25f);
    rig.Start();
    const std::vector<float> out = rig.Run(44100 / 10); // well past the 10 ms smoothing
    EXPECT_EQ(rig.Envelope().GetStage(), ADSR::kSustainStage);
    EXPECT_NEAR(out.back(), 0.55f, 1e-4f);
}

// A sustain level that moved and is back where it was is the level of every
// sustained frame again: after a glide back, and when a voice restarts at
// once (the level jumps back) and reaches its sustain stage within the
// block, whose frames read the smoothed level frame by frame.
TEST(ADSR, SustainLevelThatMovesAndReturnsIsHeldExactlyAgain)
{
    for (const bool restart : {false, true})
    {
        SCOPED_TRACE(restart ? "restarted at once" : "glided back");
        EnvelopeRig rig(48000.0f);
        rig.Linear();
        rig.Plain(ADSR::kAttack, 0.0f);
        rig.Plain(ADSR::kDecay, 0.0f);
        rig.Plain(ADSR::kSustain, 0.5f);
        rig.Start();
        rig.Run(4800);
        rig.Plain(ADSR::kSustain, 0.8f);
        // A single block at 0.8 sets the smoother moving but does not let it settle, so the return
        // to 0.5 starts in mid-glide.
        rig.Run(1);
        rig.Plain(ADSR::kSustain, 0.5f);
        if (!restart)
        {
            // 0.2 s is a hundred of the smoother's 2 ms time constants. A one-pole filter only
            // creeps up on its target, so the exact comparison also requires it to land on the
            // level in the end. Only the last block is checked, as earlier ones may still be
            // gliding.
            const std::vector<float> settled = rig.Run(9600);
            for (uint32_t i = 0; i < rig.Frames(); ++i)
                ASSERT_EQ(settled[settled.size() - rig.Frames() + i], 0.5f) << "held frame " << i;
            // Closed and reopened before the next block.
            rig.Gate(false);
            rig.Gate(true);
        }
        else
        {
            rig.Start();
        }
        // One frame of attack, one of decay, then the sustain stage.
        const std::vector<float> block = rig.Run(1);
        ASSERT_EQ(rig.Envelope().GetStage(), ADSR::kSustainStage);
        // Starts at 2 because frames 0 and 1 belong to the zero-length attack and decay, which are
        // at the top.
        for (uint32_t i = 2; i < rig.Frames(); ++i)
            ASSERT_EQ(block[i], 0.5f) << "frame " << i;
    }
}

// A sustain change while sustaining ramps linearly over one engine block and
// passes through the smoother's one-pole low-pass, a 2 ms time constant.
TEST(ADSR, SustainChangeRampsOverABlockThroughATwoMillisecondLowPass)
{
    EnvelopeRig rig(48000.0f);
    rig.Linear();
    rig.Plain(ADSR::kAttack, 0.0f);
    rig.Plain(ADSR::kDecay, 0.0f);
    rig.Plain(ADSR::kSustain, 0.5f);
    rig.Start();
    rig.Run(4800);
    ASSERT_EQ(rig.Envelope().GetStage(), ADSR::kSustainStage);
    rig.Plain(ADSR::kSustain, 0.8f);
    const std::vector<float> out = rig.Run(960);
    // The usual one-pole coefficient for a time constant in seconds: at 48 kHz, 1 - e^(-1/96), or
    // about 0.01036 per frame.
    const double coefficient = 1.0 - std::exp(-1.0 / (0.002 * rig.Rate()));
    double smoothed = 0.5;
    for (size_t j = 0; j < out.size(); ++j)
    {
        // The j + 1 makes the ramp move on the first frame already and arrive at 0.8 on the
        // block's last frame. From then on min holds it there, and only the low-pass is still
        // catching up.
        const double ramp = 0.5 + 0.3 * std::min(static_cast<double>(j + 1) / rig.Frames(), 1.0);
        smoothed += (ramp - smoothed) * coefficient;
        ASSERT_NEAR(out[j], smoothed, 1e-5) << "frame " << j;
    }
}

// ---------------------------------------------------------------------------
// Range ends: the output stays finite and within 0..1.

struct RangeEndCase
{
    // Also becomes the test's name, so it must stay unique once spaces and hyphens have turned
    // into underscores.
    const char* what;
    float attack;
    float decay;
    float release;
    float sustain;
    // Applied to all three stages.
    float curve;
    float modulation; // on every input, NaN included
};

class ADSRRangeEnds : public ::testing::TestWithParam<RangeEndCase>
{
};

TEST_P(ADSRRangeEnds, OutputStaysFiniteAndInTheUnitRange)
{
    const RangeEndCase c = GetParam();
    for (const float rate : {44100.0f, 192000.0f})
    {
        EnvelopeRig rig(rate);
        rig.Plain(ADSR::kAttack, c.attack);
        rig.Plain(ADSR::kDecay, c.decay);
        rig.Plain(ADSR::kRelease, c.release);
        rig.Plain(ADSR::kSustain, c.sustain);
        rig.Plain(ADSR::kAttackCurve, c.curve);
        rig.Plain(ADSR::kDecayCurve, c.curve);
        rig.Plain(ADSR::kReleaseCurve, c.curve);
        rig.Plain(ADSR::kHardRetrig, 0.0f);
        // NaN compares unequal to everything, itself included, so the NaN case gets in here and
        // connects the inputs, while 0 leaves them disconnected.
        if (c.modulation != 0.0f) // NaN included
            for (uint32_t input = 0; input < ADSR::kNumInputs; ++input)
                rig.Modulate(input, c.modulation);
        std::vector<float> all;
        // The same envelope plays three notes, so a bad value kept from one note would show up in
        // the next. Five blocks need not finish a long release; the next start then cuts it off.
        for (int round = 0; round < 3; ++round)
        {
            rig.Start();
            std::vector<float> out = rig.Run(rig.Frames() * 20);
            all.insert(all.end(), out.begin(), out.end());
            rig.Gate(false);
            out = rig.Run(rig.Frames() * 5);
            all.insert(all.end(), out.begin(), out.end());
        }
        for (size_t i = 0; i < all.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(all[i])) << c.what << " frame " << i;
            ASSERT_GE(all[i], 0.0f) << c.what;
            ASSERT_LE(all[i], 1.0f) << c.what;
        }
        const float phase = rig.Envelope().GetParamValue(ADSR::kOutStatePhase);
        EXPECT_TRUE(std::isfinite(phase)) << c.what;
        // 4 is the release, the highest stage number.
        EXPECT_LE(rig.Envelope().GetParamValue(ADSR::kOutState), 4.0f) << c.what;
    }
}

constexpr float kADSRNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The near-zero curve of 2e-5 sits just above the 1e-5 limit for straight lines, so it takes the
// exponential path where the divisor e^c - 1 is at its smallest.
INSTANTIATE_TEST_SUITE_P(
    Values, ADSRRangeEnds,
    ::testing::Values(RangeEndCase{"zero times", 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f},
                      RangeEndCase{"negative times", -1.0f, -2.0f, -3.0f, 0.5f, -20.0f, 0.0f},
                      RangeEndCase{"NaN times", kADSRNaN, kADSRNaN, kADSRNaN, 0.5f, 20.0f, 0.0f},
                      RangeEndCase{"infinite times", kInf, kInf, kInf, 0.5f, 3.0f, 0.0f},
                      RangeEndCase{"steepest negative curve", 0.001f, 0.001f, 0.001f, 0.0f, -20.0f, 0.0f},
                      RangeEndCase{"steepest positive curve", 0.001f, 0.001f, 0.001f, 1.0f, 20.0f, 0.0f},
                      RangeEndCase{"near-zero curve", 0.001f, 0.001f, 0.001f, 0.5f, 2e-5f, 0.0f},
                      RangeEndCase{"sustain beyond range", 0.001f, 0.001f, 0.001f, 7.0f, -3.0f, 0.0f},
                      RangeEndCase{"NaN sustain", 0.001f, 0.001f, 0.001f, kADSRNaN, -3.0f, 0.0f},
                      RangeEndCase{"full positive modulation", 0.001f, 0.001f, 0.001f, 0.5f, 0.0f, 1.0f},
                      RangeEndCase{"full negative modulation", 0.001f, 0.001f, 0.001f, 0.5f, 0.0f, -1.0f},
                      RangeEndCase{"NaN modulation", 0.001f, 0.001f, 0.001f, 0.5f, -5.0f, kADSRNaN}),
    [](const ::testing::TestParamInfo<RangeEndCase>& info)
    {
        // GoogleTest accepts only letters, digits and underscores in these names: "near-zero
        // curve" becomes near_zero_curve.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace Velkaro::dsp
