/*
 * Checks the compressor's audio output, meter, make-up and gains against closed-form dB formulas
 * and against a second implementation written here in double precision. A typical test sets the
 * parameters, then the sample rate, builds a rig and reads the last frames of a steady signal,
 * where the static curve shows directly. CompressorModel covers what moves in time: it carries its
 * own state from block to block and has to be stepped in parallel with the compressor under test.
 * Changes made before the first run are expected to hold from the first frame, while those made
 * between runs glide.
 */
#include "dsplib/effects/Compressor.h"

#include "EffectTestRig.h"
#include "dsplib/framework/Smoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// The rig, the compressor and the expected coefficients must share this rate, since times in ms
// are turned into frames with it: 1 ms is 48 frames.
constexpr float kCompressorRate = 48000.0f;

// Published static curve of a feed-forward compressor with a quadratic soft
// knee (output level for an input level, all in dB), double precision.
double ReferenceCurve(double x, double t, double ratio, double knee)
{
    // The excess over the threshold picks the branch. With a threshold of -20, ratio 4 and knee
    // 10, an input of -20 lies mid-knee and gives -20 - 0.75 * 25 / 20 = -20.94 dB. The three
    // pieces meet at the knee's edges.
    const double d = x - t;
    if (2.0 * d < -knee)
        return x;
    // A knee of 0 must skip this branch, which divides by the knee; the hard corner then comes
    // from the last line, which gives exactly t at d = 0.
    if (knee > 0.0 && 2.0 * std::fabs(d) <= knee)
        return x + (1.0 / ratio - 1.0) * (d + knee / 2.0) * (d + knee / 2.0) / (2.0 * knee);
    return t + d / ratio;
}

// Instant attack and release, full wet, no make-up: the output of a steady
// level shows the static curve.
Compressor MakeCompressor(float threshold, float ratio, float knee, float attackMs = 0.0f,
                          float releaseMs = 0.0f)
{
    Compressor c("Compressor");
    // The wet amount is 0 after construction, so without this line the output would be the dry
    // input and no test of the curve could see a gain change.
    c.SetParameterPlain(Compressor::kWet, 1.0f);
    c.SetParameterPlain(Compressor::kThreshold, threshold);
    c.SetParameterPlain(Compressor::kRatio, ratio);
    c.SetParameterPlain(Compressor::kKneeWidth, knee);
    c.SetParameterPlain(Compressor::kAttack, attackMs);
    c.SetParameterPlain(Compressor::kRelease, releaseMs);
    return c;
}

std::vector<float> Constant(size_t count, float value)
{
    return std::vector<float>(count, value);
}

// Threshold and knee are in dB. The knee is the full width, centred on the threshold: -20 with a
// knee of 10 bends between -25 and -15 dB.
struct CompressorCurveCase
{
    float threshold;
    float ratio;
    float knee;
};

class CompressorStaticCurve : public ::testing::TestWithParam<CompressorCurveCase>
{
};

TEST_P(CompressorStaticCurve, SteadyLevelsFollowTheSoftKneeFormula)
{
    const CompressorCurveCase c = GetParam();
    // The levels fall below, inside, on the edge of and above the knees in the table: for a
    // threshold of -20 and a knee of 10, -26 is still untouched, -23 to -18 are in the bend and
    // -15 is its upper edge.
    for (const double levelDb :
         {-60.0, -40.0, -26.0, -23.0, -21.0, -20.0, -18.0, -15.0, -12.0, -8.0, -5.0, 0.0, 6.0})
    {
        // A new compressor per level keeps the gain reached at one level from leaking into the
        // next.
        Compressor comp = MakeCompressor(c.threshold, c.ratio, c.knee);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        const float amplitude = static_cast<float>(std::pow(10.0, levelDb / 20.0));
        const Stereo out =
            rig.Run(comp, Constant(rig.Frames() * 4, amplitude), Constant(rig.Frames() * 4, amplitude));
        const double outDb = ToDb(out.left.back());
        EXPECT_NEAR(outDb, ReferenceCurve(levelDb, c.threshold, c.ratio, c.knee), 0.01)
            << "level " << levelDb << " T " << c.threshold << " R " << c.ratio << " W " << c.knee;
        // Stereo mode is left at its initial 0, so the channels are detected separately; equal
        // inputs must still give equal gains.
        EXPECT_FLOAT_EQ(out.right.back(), out.left.back());
    }
}

// The cases pair hard and soft knees and include both extremes of ratio: 1, where the curve is the
// identity, and 100, which is nearly a limiter (0 dB in against -5 comes out at -4.95).
INSTANTIATE_TEST_SUITE_P(
    Compressor, CompressorStaticCurve,
    ::testing::Values(CompressorCurveCase{-20.0f, 4.0f, 0.0f}, CompressorCurveCase{-20.0f, 4.0f, 10.0f},
                      CompressorCurveCase{-20.0f, 2.0f, 6.0f}, CompressorCurveCase{-10.0f, 10.0f, 0.0f},
                      CompressorCurveCase{-10.0f, 10.0f, 12.0f}, CompressorCurveCase{-30.0f, 1.0f, 0.0f},
                      CompressorCurveCase{-5.0f, 100.0f, 4.0f}));

// A peak below 1e-7 reads as -140 dB, whatever its own level: against a
// threshold of -139 dB it is left alone, while a peak just above the floor
// is compressed from its own level; against a threshold below -140 dB the
// floor itself is compressed (ratio 2: half of the excess).
TEST(CompressorLevel, PeaksBelowTheFloorReadAsMinus140Db)
{
    const struct
    {
        float amplitude;
        float threshold;
        // The reduction is worked out from the level as read, but it is applied to the real
        // signal. For 5e-7, -126.02 dB is 12.98 over the threshold and half of that goes, leaving
        // -132.51. For the last row the reading is -140, 0.5 over, so 0.25 dB comes off the true
        // -146.02.
        double outDb;
    } cases[] = {
        {5e-8f, -139.0f, 20.0 * std::log10(5e-8)},                              // -146 dB: no reduction
        {5e-7f, -139.0f, -139.0 + (20.0 * std::log10(5e-7) + 139.0) / 2.0},     // -126 dB at ratio 2
        {1.5e-7f, -139.0f, -139.0 + (20.0 * std::log10(1.5e-7) + 139.0) / 2.0}, // -136.5 dB, above the floor
        {5e-8f, -140.5f, 20.0 * std::log10(5e-8) - 0.25},                       // the floor 0.5 dB over
    };
    for (const auto& c : cases)
    {
        Compressor comp = MakeCompressor(c.threshold, 2.0f, 0.0f);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        const Stereo out =
            rig.Run(comp, Constant(rig.Frames() * 4, c.amplitude), Constant(rig.Frames() * 4, c.amplitude));
        EXPECT_NEAR(ToDb(out.left.back()), c.outDb, 0.01) << c.amplitude << " against " << c.threshold;
    }
}

// The records as the module builds them, before an owner installs its knob
// mappings: values held after construction and, for the records with a
// mapping of their own, the plain values at both ends and the middle.
TEST(CompressorParameters, ConstructionValuesAndOwnRangesFollowTheTable)
{
    // Built directly, because MakeCompressor would already have overwritten some of the values
    // under test.
    Compressor comp("Compressor");
    ASSERT_EQ(comp.GetParameterCount(), Compressor::kParameterCount);
    const struct
    {
        uint32_t index;
        float initial;
    } initials[] = {
        {Compressor::kWet, 0.0f},
        {Compressor::kInGainCompensated, 0.0f},
        {Compressor::kInputGain, 0.0f},
        {Compressor::kKneeWidth, 0.0f},
        {Compressor::kStereoMode, 0.0f},
        {Compressor::kRMS, 0.0f},
        {Compressor::kOutGainReduction, 0.0f},
        {Compressor::kLevelMeasureSmoothAR, 0.0f},
        {Compressor::kLevelMeasureAtMs, 0.1f},
        {Compressor::kLevelMeasureReMs, 1.0f},
    };
    for (const auto& c : initials)
        EXPECT_NEAR(comp.GetParamValue(c.index), c.initial, 1e-6f) << c.index;
    // Positions 0, 0.5 and 1 pin down a linear mapping: the times give (0.01 + 1000) / 2 = 500.005
    // at the middle. The switches have two steps and already read as 1 at one half.
    const struct
    {
        uint32_t index;
        float atZero, atHalf, atOne;
    } ranges[] = {
        {Compressor::kInGainCompensated, -36.0f, 0.0f, 36.0f},
        {Compressor::kInputGain, -36.0f, 0.0f, 36.0f},
        {Compressor::kStereoMode, 0.0f, 1.0f, 1.0f},
        {Compressor::kRMS, 0.0f, 1.0f, 1.0f},
        {Compressor::kLevelMeasureSmoothAR, 0.0f, 1.0f, 1.0f},
        {Compressor::kLevelMeasureAtMs, 0.01f, 500.005f, 1000.0f},
        {Compressor::kLevelMeasureReMs, 0.01f, 500.005f, 1000.0f},
    };
    for (const auto& r : ranges)
    {
        // The tolerance grows with the value because neighbouring floats near 1000 are about 6e-5
        // apart, too coarse for a fixed 1e-6.
        const auto tolerance = [](float expected) { return 1e-6f * (1.0f + std::fabs(expected)); };
        comp.SetParameter(r.index, 0.0f);
        EXPECT_NEAR(comp.GetParamValue(r.index), r.atZero, tolerance(r.atZero)) << r.index;
        comp.SetParameter(r.index, 0.5f);
        EXPECT_NEAR(comp.GetParamValue(r.index), r.atHalf, tolerance(r.atHalf)) << r.index;
        comp.SetParameter(r.index, 1.0f);
        EXPECT_NEAR(comp.GetParamValue(r.index), r.atOne, tolerance(r.atOne)) << r.index;
    }
}

// The compressor frame by frame in double precision: the wet glide (10 ms
// behind a ramp of one block), threshold and ratio gliding one pole per block
// (0.05 s), the detector (peak or smoothed), the soft or hard knee, attack and
// release of the gain in dB, the make-up gain and the meter.
struct CompressorSettings
{
    const char* name;
    // The two "later" values become the targets halfway through the run; a case that repeats the
    // first value there has no glide. Gains, threshold and knee are in dB.
    float wet, wetLater, inCompensated, inputGain, outputGain, attackMs, releaseMs, threshold, thresholdLater,
        ratio, knee;
    // Linking matters only together with stereo: a mono case uses one detector either way.
    bool makeup, linked, smoothDetector, stereo;
};

// Envelope, gain, threshold and wet smoother persist between calls, so Block must run once for
// each block the compressor processes, in the same order, and Later must come at the same block
// boundary as the parameter change it mirrors.
class CompressorModel
{
public:
    CompressorModel(const CompressorSettings& s, double fs, uint32_t n)
        : mS(s), mFs(fs), mN(n), mWet(0.01), mThreshold(s.threshold), mThresholdTarget(s.threshold)
    {
        // The smoother needs its block size and rate before use, and the jump starts it at the
        // initial wet amount instead of gliding there.
        mWet.SetSampleRate(1, n, fs);
        mWet.Jump(s.wet);
        // Share of the remaining distance the threshold covers per block, with a time constant of
        // 0.01 s, or 480 frames at 48 kHz. A block of 64 frames would cover 1 - exp(-64 / 480),
        // about 12.5%.
        mBlockCoefficient = 1.0 - std::exp(-static_cast<double>(n) / (0.01 * fs));
        // The compensated gain is added before detection and taken off again afterwards, so it
        // changes how hard the signal hits the threshold but not the uncompressed level. With 12
        // compensated, -6 in and 4 out, the input gets +6 dB and the output -8 dB.
        mInGain = std::pow(10.0, (s.inCompensated + s.inputGain) * 0.05);
        mOutGain = std::pow(10.0, (s.outputGain - s.inCompensated) * 0.05);
    }

    // Per-frame share of a one-pole with the given time constant: 1 ms at 48 kHz gives 1 - exp(-1
    // / 48), about 0.0206.
    double Coefficient(double ms) const { return 1.0 - std::exp(-1.0 / (ms * 0.001 * mFs)); }

    // Sets targets only; the values start to move in the next Block.
    void Later()
    {
        mThresholdTarget = mS.thresholdLater;
        mWetTarget = mS.wetLater;
    }

    // One block of frames; writes the outputs.
    void Block(const float* inL, const float* inR, double* outL, double* outR)
    {
        std::vector<float> wet(mN);
        // A negative target means Later has not been called yet, so the initial wet amount still
        // applies.
        mWet.SetTarget(mWetTarget < 0.0 ? mS.wet : static_cast<float>(mWetTarget));
        // The ramp is filled once, ahead of the detector loop, so that both channels mix with the
        // same wet values and the smoother advances one block, not two.
        mWet.FillBlock(wet.data(), mN);
        // The threshold moves before the frames and then stays fixed for the whole block; make-up
        // below uses the same moved value.
        mThreshold += (mThresholdTarget - mThreshold) * mBlockCoefficient;
        const double t = mThreshold;
        const double ratio = mS.ratio;
        // Negative share of the excess to remove: ratio 4 gives -0.75, so 10 dB over the threshold
        // asks for -7.5 dB.
        const double slope = 1.0 / ratio - 1.0;
        const double kAtt = Coefficient(mS.attackMs);
        const double kRel = Coefficient(mS.releaseMs);
        // At 48 kHz this is within about 1e-9 of 1, so the smoothed detector follows a rising
        // level practically at once.
        const double kMA = 1.0 - std::exp(-999999.875 / mFs);
        // The smoothed detector falls with about a thirtieth of the release time: a release of 30
        // ms gives 0.999 ms.
        const double kMR = 1.0 - std::exp(-1.0 / (mS.releaseMs * 3.33e-5 * mFs));
        const double w = mS.knee;
        double makeup = 1.0;
        if (mS.makeup)
        {
            const double share = 0.70711 * (1.0 - 1.0 / ratio);
            // With the threshold at least half a knee from 0 dB the make-up is linear in it;
            // nearer, it is quadratic. A threshold of -5, knee 16 and ratio 2.5 give 13 * 13 *
            // 0.4243 / 32 = 2.24 dB. The pieces meet at -w / 2 but not at +w / 2, where the
            // quadratic is 0 and the linear one negative, so the >= matters. A knee of 0 always
            // takes the linear side and never divides by w.
            const double mk =
                std::fabs(t) >= 0.5 * w ? -share * t : (0.5 * w - t) * (0.5 * w - t) * share / (2.0 * w);
            makeup = std::pow(10.0, mk * 0.05);
        }
        // Two passes over the block happen only for unlinked stereo. They can run one after the
        // other because each detector has its own envelope and gain and writes its own output
        // channel.
        const int detectors = mS.stereo && !mS.linked ? 2 : 1;
        for (int k = 0; k < detectors; ++k)
            for (uint32_t j = 0; j < mN; ++j)
            {
                const double xL = mInGain * inL[j];
                const double xR = mS.stereo ? mInGain * inR[j] : 0.0;
                // Detection sees the signal after the input gain. Linked stereo takes the louder
                // channel, which gives both the same reduction.
                const double s = mS.linked && mS.stereo ? std::max(std::fabs(xL), std::fabs(xR))
                                                        : std::fabs(k == 0 ? xL : xR);
                double level = s;
                if (mS.smoothDetector)
                {
                    mEnvelope[k] += (s - mEnvelope[k]) * (s > mEnvelope[k] ? kMA : kMR);
                    level = mEnvelope[k];
                }
                // The factor turns a natural logarithm into dB, so 0.1 reads as -20. The floor
                // keeps silence at a finite level instead of the logarithm of zero.
                const double l = level < 1e-7 ? -140.0 : 8.685889 * std::log(level);
                const double d = l - t;
                double r = 0.0;
                // The hard knee needs its own branch: with w = 0 and d = 0 the quadratic would be
                // 0 / 0. Below the knee no branch applies and r stays 0. In the middle of a 6 dB
                // knee at ratio 4, r is 9 * -0.75 / 12 = -0.56 dB.
                if (w == 0.0)
                    r = d > 0.0 ? d * slope : 0.0;
                else if (std::fabs(2.0 * d) <= w)
                    r = (0.5 * w + d) * (0.5 * w + d) * slope / (2.0 * w);
                else if (2.0 * d > w)
                    r = d * slope;
                double& g = mGainDb[k];
                // The smoothing acts on the gain in dB, after the curve. A target with more
                // reduction than the current gain uses the attack, one with less the release;
                // comparing magnitudes works because both values are 0 or negative.
                g += (r - g) * (std::fabs(r) > std::fabs(g) ? kAtt : kRel);
                const double gain = std::pow(10.0, g * 0.05) * mOutGain * makeup;
                // The dry share takes the untouched input; input gain, make-up and output gain
                // affect the wet share alone.
                if (k == 0)
                    outL[j] = (1.0 - wet[j]) * inL[j] + xL * gain * wet[j];
                // In linked mode the single pass writes the right channel too. For mono the right
                // output is left unwritten and must not be compared.
                if (mS.stereo && (mS.linked || k == 1))
                    outR[j] = (1.0 - wet[j]) * inR[j] + xR * gain * wet[j];
            }
        // The meter takes the gains left by the block's last frame and shows the larger reduction
        // of the detectors. 15 dB gives about 0.42; the clamp holds large reductions at 1.
        double m = 0.0;
        for (int k = 0; k < detectors; ++k)
            m = std::max(m, -mGainDb[k]);
        mMeter = std::clamp(((3.465e-6 * m - 5.11e-4) * m + 0.03486) * m, 0.0, 1.0);
    }

    double Meter() const { return mMeter; }

private:
    CompressorSettings mS;
    double mFs;
    uint32_t mN;
    SmootherInterpLPF mWet;
    // A wet amount is never negative in the cases, which leaves -1 free to mean "no later target".
    double mWetTarget = -1.0;
    double mThreshold, mThresholdTarget, mBlockCoefficient, mInGain, mOutGain;
    // Indexed by detector; linked and mono cases use just the first entry, here and in the gain
    // below.
    double mEnvelope[2] = {0.0, 0.0};
    double mGainDb[2] = {0.0, 0.0};
    double mMeter = 0.0;
};

TEST(CompressorModel, OutputAndMeterFollowTheModelFrameByFrame)
{
    const CompressorSettings cases[] = {
        {"soft knee, make-up, wet glide", 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 2.0f, 40.0f, -20.0f, -20.0f, 4.0f,
         6.0f, true, false, false, true},
        {"hard knee, linked, threshold glide", 0.8f, 0.8f, 0.0f, 6.0f, -3.0f, 5.0f, 80.0f, -12.0f, -30.0f,
         8.0f, 0.0f, false, true, false, true},
        {"smoothed detector", 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 30.0f, -24.0f, -24.0f, 3.0f, 10.0f, false,
         false, true, true},
        {"mono, compensated gain, knee wider than the threshold", 1.0f, 1.0f, 12.0f, -6.0f, 4.0f, 3.0f, 60.0f,
         -5.0f, -5.0f, 2.5f, 16.0f, true, false, true, false},
        {"linked and smoothed", 0.6f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 20.0f, -18.0f, -10.0f, 20.0f, 3.0f, true,
         true, true, true},
        {"a little wet", 0.004f, 0.02f, 0.0f, 0.0f, 12.0f, 1.0f, 50.0f, -30.0f, -30.0f, 10.0f, 0.0f, false,
         false, false, true},
    };
    for (const CompressorSettings& c : cases)
    {
        SCOPED_TRACE(c.name);
        Compressor compressor("Compressor");
        compressor.SetParameterPlain(Compressor::kWet, c.wet);
        compressor.SetParameterPlain(Compressor::kInGainCompensated, c.inCompensated);
        compressor.SetParameterPlain(Compressor::kInputGain, c.inputGain);
        compressor.SetParameterPlain(Compressor::kOutputGain, c.outputGain);
        compressor.SetParameterPlain(Compressor::kAttack, c.attackMs);
        compressor.SetParameterPlain(Compressor::kRelease, c.releaseMs);
        compressor.SetParameterPlain(Compressor::kThreshold, c.threshold);
        compressor.SetParameterPlain(Compressor::kRatio, c.ratio);
        compressor.SetParameterPlain(Compressor::kKneeWidth, c.knee);
        compressor.SetParameterPlain(Compressor::kMakeup, c.makeup ? 1.0f : 0.0f);
        compressor.SetParameterPlain(Compressor::kStereoMode, c.linked ? 1.0f : 0.0f);
        compressor.SetParameterPlain(Compressor::kLevelMeasureSmoothAR, c.smoothDetector ? 1.0f : 0.0f);
        compressor.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        if (!c.stereo)
            rig.RemoveRightInput();
        const uint32_t n = rig.Frames();
        const size_t blocks = 200;
        std::vector<float> left = Sine(200.0, kCompressorRate, 0.7, blocks * n);
        const std::vector<float> right = Noise(blocks * n, 0.3f, 8);
        // From a third of the run the left channel drops by 26 dB, so the release is under way
        // before the threshold and wet targets change at the half.
        for (size_t i = blocks * n / 3; i < left.size(); ++i)
            left[i] *= 0.05f; // the release
        CompressorModel model(c, kCompressorRate, n);
        double error = 0.0;
        double meterError = 0.0;
        std::vector<double> expectedL(n), expectedR(n);
        for (size_t b = 0; b < blocks; ++b)
        {
            // Both sides get their new targets between the same two blocks; one block of
            // difference would shift the glides against each other.
            if (b == blocks / 2)
            {
                compressor.SetParameterPlain(Compressor::kThreshold, c.thresholdLater);
                compressor.SetParameterPlain(Compressor::kWet, c.wetLater);
                model.Later();
            }
            const std::vector<float> inL(left.begin() + b * n, left.begin() + (b + 1) * n);
            const std::vector<float> inR(right.begin() + b * n, right.begin() + (b + 1) * n);
            // Running one block per call keeps the compressor and the model in step and lets the
            // meter be compared after each block, not just at the end.
            const Stereo out = rig.Run(compressor, inL, inR);
            model.Block(inL.data(), inR.data(), expectedL.data(), expectedR.data());
            for (uint32_t j = 0; j < n; ++j)
            {
                error = std::max(error, std::fabs(out.left[j] - expectedL[j]));
                // The model writes no right output for mono, so expectedR would hold just its
                // initial zeros.
                if (c.stereo)
                    error = std::max(error, std::fabs(out.right[j] - expectedR[j]));
            }
            meterError =
                std::max(meterError,
                         std::fabs(compressor.GetParameter(Compressor::kOutGainReduction) - model.Meter()));
        }
        EXPECT_LT(error, 2e-5);
        EXPECT_LT(meterError, 2e-5);
    }
}

// At 0 dB the signal is 20 dB over the threshold, and ratio 4 removes 15 of them. Make-up returns
// 10.61 dB, which leaves the output at -4.39 dB.
TEST(CompressorMakeup, RestoresSeventyPercentOfTheReductionAtZeroDb)
{
    Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
    comp.SetParameterPlain(Compressor::kMakeup, 1.0f);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    const Stereo out = rig.Run(comp, Constant(rig.Frames() * 4, 1.0f), Constant(rig.Frames() * 4, 1.0f));
    EXPECT_NEAR(comp.GetMakeupDb(), 0.70711 * 15.0, 1e-3);
    EXPECT_NEAR(ToDb(out.left.back()), -15.0 + 0.70711 * 15.0, 0.01);
}

// Outside the knee the make-up gives back 0.70711 of -T (1 - 1/R); with the
// threshold inside the knee it follows the knee's quadratic.
TEST(CompressorMakeup, FollowsTheKneeAroundTheThreshold)
{
    const struct
    {
        float threshold, ratio, knee;
        // Rows around -5 straddle the edge of a 10 dB knee, where both formulas give 2.65 dB. In
        // the last row the make-up is negative, -1.06 dB, because the linear branch applies on the
        // upper edge.
        double makeupDb;
    } cases[] = {
        {-20.0f, 4.0f, 0.0f, 0.70711 * 0.75 * 20.0},
        {-5.5f, 4.0f, 10.0f, 0.70711 * 0.75 * 5.5},              // just outside the knee
        {-5.0f, 4.0f, 10.0f, 0.70711 * 0.75 * 5.0},              // on its edge
        {-4.5f, 4.0f, 10.0f, 9.5 * 9.5 * 0.70711 * 0.75 / 20.0}, // just inside it
        {-2.0f, 4.0f, 10.0f, 7.0 * 7.0 * 0.70711 * 0.75 / 20.0},
        {0.0f, 2.0f, 6.0f, 3.0 * 3.0 * 0.70711 * 0.5 / 12.0},
        {3.0f, 2.0f, 6.0f, -0.70711 * 0.5 * 3.0}, // a threshold above 0 dB on the knee's edge
    };
    for (const auto& c : cases)
    {
        Compressor comp = MakeCompressor(c.threshold, c.ratio, c.knee);
        comp.SetParameterPlain(Compressor::kMakeup, 1.0f);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        // One block is enough, since the expected make-up depends on threshold, ratio and knee and
        // not on the signal or on elapsed time.
        rig.Run(comp, Constant(rig.Frames(), 1.0f), Constant(rig.Frames(), 1.0f));
        EXPECT_NEAR(comp.GetMakeupDb(), c.makeupDb, 1e-3) << c.threshold << " " << c.knee;
    }
}

// The automatic make-up is on from a stored "Makeup" of 0.5.
TEST(CompressorMakeup, IsOnFromOneHalf)
{
    for (const auto& [value, makeupDb] : {std::pair{0.49f, 0.0}, std::pair{0.5f, 0.70711 * 15.0}})
    {
        Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
        // SetParameter writes the stored value itself, where SetParameterPlain, used elsewhere,
        // takes the value in its own units.
        comp.SetParameter(Compressor::kMakeup, value);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        rig.Run(comp, Constant(rig.Frames(), 1.0f), Constant(rig.Frames(), 1.0f));
        EXPECT_NEAR(comp.GetMakeupDb(), makeupDb, 1e-3) << value;
    }
}

// The switches test their stored (normalised) values: linked detection from
// 0.5, the smoothed detector only above 0.5 (it then rewrites
// "LevelMeasureReMs" to a thirtieth of the release time).
TEST(CompressorSwitches, EachSwitchTestsItsStoredValue)
{
    // Both sides of each limit are tried. A stored 0.5 separates the two switches: it turns
    // linking on but leaves the smoothed detector off, although the plain value of both already
    // reads as 1 there.
    const struct
    {
        uint32_t index;
        float stored;
        bool on;
    } cases[] = {
        {Compressor::kStereoMode, 0.49f, false},          {Compressor::kStereoMode, 0.5f, true},
        {Compressor::kLevelMeasureSmoothAR, 0.5f, false}, {Compressor::kLevelMeasureSmoothAR, 0.51f, true},
        {Compressor::kLevelMeasureSmoothAR, 0.0f, false}, {Compressor::kLevelMeasureSmoothAR, 1.0f, true},
    };
    // Chosen away from the initial 1 ms of "LevelMeasureReMs": 90 * 0.0333 gives 2.997, so the
    // rewritten value can be told from the untouched one.
    constexpr float kReleaseMs = 90.0f;
    for (const auto& c : cases)
    {
        Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f, 0.0f, kReleaseMs);
        comp.SetParameter(c.index, c.stored);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        // The right channel is at -40 dB, below the threshold, so any reduction on it can only
        // come from the left.
        const Stereo out = rig.Run(comp, Constant(rig.Frames() * 4, 1.0f), Constant(rig.Frames() * 4, 0.01f));
        if (c.index == Compressor::kStereoMode)
        {
            // Linked, the quiet right channel takes the loud left one's gain.
            EXPECT_NEAR(ToDb(out.right.back() / 0.01f), c.on ? -15.0 : 0.0, 0.01) << c.stored;
        }
        else
        {
            EXPECT_FLOAT_EQ(comp.GetParamValue(Compressor::kLevelMeasureReMs),
                            c.on ? kReleaseMs * 0.0333f : 1.0f)
                << c.stored;
        }
    }
}

// The gain in dB moves as a one-pole towards the computed reduction: with
// k = 1 - exp(-1 / (t fs)) it has covered 1 - (1 - k)^n of the way after n
// frames.
struct CompressorTimingCase
{
    float attackMs;
    float releaseMs;
};

class CompressorTiming : public ::testing::TestWithParam<CompressorTimingCase>
{
};

// Plays a loud stretch and then a quiet one, and samples the gain at fractions and multiples of
// each time constant.
TEST_P(CompressorTiming, GainFollowsAttackAndReleaseTimeConstants)
{
    const CompressorTimingCase c = GetParam();
    Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f, c.attackMs, c.releaseMs);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    // Two seconds are 40 time constants of the slowest attack, so the gain is settled before the
    // drop. The three quiet seconds hold the latest release reading, 4 * 500 ms after the drop.
    const size_t loud = static_cast<size_t>(kCompressorRate * 2.0f);
    const size_t quiet = static_cast<size_t>(kCompressorRate * 3.0f);
    const float quietLevel = 0.01f; // -40 dB, below the threshold
    std::vector<float> in(loud + quiet, quietLevel);
    std::fill(in.begin(), in.begin() + static_cast<long>(loud), 1.0f);
    const Stereo out = rig.Run(comp, in, in);

    // The loud input is 1.0, 20 dB over the threshold at ratio 4. At 0 dB input the output level
    // is the gain itself, so the attack readings need no division.
    const double target = -15.0;
    const double kAtt = 1.0 - std::exp(-1.0 / (c.attackMs * 0.001 * kCompressorRate));
    const double kRel = 1.0 - std::exp(-1.0 / (c.releaseMs * 0.001 * kCompressorRate));
    for (const double multiple : {0.5, 1.0, 2.0, 4.0})
    {
        const size_t n = static_cast<size_t>(multiple * c.attackMs * 0.001 * kCompressorRate);
        // Frame n has already had n + 1 updates, because the first loud frame moves the gain too.
        // With a 1 ms attack, frame 48 should be at -15 * (1 - exp(-49 / 48)) = -9.6 dB; being one
        // frame off early in the attack exceeds the tolerance.
        const double expected = target * (1.0 - std::pow(1.0 - kAtt, static_cast<double>(n + 1)));
        EXPECT_NEAR(ToDb(out.left[n]), expected, 0.05) << "attack, frame " << n;
    }
    const double settled = ToDb(out.left[loud - 1]);
    EXPECT_NEAR(settled, target, 0.01);
    for (const double multiple : {0.5, 1.0, 2.0, 4.0})
    {
        const size_t n = static_cast<size_t>(multiple * c.releaseMs * 0.001 * kCompressorRate);
        // Below the threshold the target is 0 dB, so the release is a plain decay from the level
        // measured just before the drop. The output is divided by the quiet level to leave the
        // gain.
        const double expected = settled * std::pow(1.0 - kRel, static_cast<double>(n + 1));
        EXPECT_NEAR(ToDb(out.left[loud + n] / quietLevel), expected, 0.05) << "release, frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Compressor, CompressorTiming,
                         ::testing::Values(CompressorTimingCase{1.0f, 10.0f},
                                           CompressorTimingCase{10.0f, 100.0f},
                                           CompressorTimingCase{50.0f, 500.0f}));

TEST(CompressorRatio, RatioBelowOneIsNoCompressionAndStaysFinite)
{
    // These ratios would make 1 / R infinite, negative or above 1, or NaN. NaN fails every ordered
    // comparison, so a plain "less than 1" test would let it through.
    for (const float ratio : {0.0f, -3.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        Compressor comp = MakeCompressor(-30.0f, ratio, 6.0f);
        comp.SetParameterPlain(Compressor::kMakeup, 1.0f);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        const std::vector<float> in = Noise(rig.Frames() * 20, 0.9f);
        const Stereo out = rig.Run(comp, in, in);
        ASSERT_TRUE(AllFinite(out.left)) << ratio;
        // At ratio 1 both the reduction and the make-up are 0 dB, which is why the noise has to
        // come back unchanged even with make-up on.
        EXPECT_FLOAT_EQ(comp.GetRatio(), 1.0f);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out.left[i], in[i], 1e-6f) << ratio << " at " << i;
    }
}

// The right input sits at -40 dB, 20 below the threshold: on its own it keeps full gain, and
// linked it drops by the left channel's 15 dB.
TEST(CompressorStereo, LinkedModeAppliesTheLouderChannelsGainToBoth)
{
    struct Case
    {
        float stereoMode;
        double expectedRightDb; // gain on the quiet right channel
    };
    for (const Case c : {Case{1.0f, -15.0}, Case{0.0f, 0.0}})
    {
        Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
        comp.SetParameter(Compressor::kStereoMode, c.stereoMode);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        const Stereo out = rig.Run(comp, Constant(rig.Frames() * 4, 1.0f), Constant(rig.Frames() * 4, 0.01f));
        EXPECT_NEAR(ToDb(out.left.back()), -15.0, 0.01) << c.stereoMode;
        EXPECT_NEAR(ToDb(out.right.back() / 0.01f), c.expectedRightDb, 0.01) << c.stereoMode;
    }
}

TEST(CompressorStereo, WithoutRightInputTheRightOutputIsTheLeftOne)
{
    Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    rig.RemoveRightInput();
    const Stereo out = rig.Run(comp, Noise(rig.Frames() * 10, 0.8f));
    // The comparison is exact, sample by sample, so near equality of the two outputs is not
    // enough.
    EXPECT_EQ(out.right, out.left);
}

TEST(CompressorWet, ZeroWetReturnsTheInputWhileTheMeterMoves)
{
    Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
    // Overrides the full wet set by MakeCompressor. The detector must go on running behind a dry
    // output: 20 dB over at ratio 4 still has to show 15 dB on the meter.
    comp.SetParameterPlain(Compressor::kWet, 0.0f);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    const std::vector<float> in = Constant(rig.Frames() * 4, 1.0f);
    const Stereo out = rig.Run(comp, in, in);
    EXPECT_EQ(out.left, in);
    EXPECT_NEAR(comp.GetParamValue(Compressor::kOutGainReduction), Compressor::MeterValue(15.0f), 1e-4f);
}

// The wet ramp and its smoother move a whole engine block per call, however
// few frames the call carries: a call of a quarter block takes the first
// quarter of the block's values, and the next call goes on from the block's
// last value. With the output 6 dB down and no compression, the output is
// (1 - w / 2) times the input.
TEST(CompressorWet, AShortCallMovesTheWetByAWholeBlock)
{
    Compressor comp = MakeCompressor(0.0f, 1.0f, 0.0f);
    // This is -6.02 dB, a gain of one half, so each output frame reveals the wet value used: (1 -
    // w) + 0.5 w.
    comp.SetParameterPlain(Compressor::kOutputGain, -20.0f * std::log10(2.0f));
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    const uint32_t n = rig.Frames();
    // One full block at wet 1 comes before the new target, so the glide starts from 1, as the
    // reference smoother's jump does.
    rig.Run(comp, Constant(n, 1.0f));
    comp.SetParameterPlain(Compressor::kWet, 0.0f);

    SmootherInterpLPF wet(0.01);
    wet.SetSampleRate(1, n, kCompressorRate);
    wet.Jump(1.0f);
    std::vector<float> ramp(n);
    ProcessBlock& block = rig.Block();
    const uint32_t frames = n / 4;
    // The shorter length stays set on the rig's block for all the calls below.
    block.mNumFrames = frames;
    for (int call = 0; call < 6; ++call)
    {
        wet.SetTarget(0.0f);
        // The reference is filled for all n frames although a quarter is compared; filling just
        // that quarter would put it behind from the second call on.
        wet.FillBlock(ramp.data(), n);
        std::fill_n(block.mInputs[0], frames, 1.0f);
        std::fill_n(block.mInputs[1], frames, 1.0f);
        comp.Process(block);
        for (uint32_t j = 0; j < frames; ++j)
            ASSERT_NEAR(block.mOutputs[0][j], 1.0f - 0.5f * ramp[j], 1e-6f)
                << "call " << call << " frame " << j;
    }
}

// A reset clears the meter at once, before any block has run.
TEST(CompressorMeter, AResetClearsTheMeter)
{
    Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    rig.Run(comp, Constant(rig.Frames() * 4, 1.0f), Constant(rig.Frames() * 4, 1.0f));
    // Makes sure there is something to clear: 15 dB of reduction reads about 0.42.
    ASSERT_GT(comp.GetParameter(Compressor::kOutGainReduction), 0.3f);
    comp.Reset(true);
    EXPECT_EQ(comp.GetParameter(Compressor::kOutGainReduction), 0.0f);
}

// A reset forgets the gain reduction: with a release of a minute, a quiet
// signal after the reset passes at full gain, not at the old reduction.
TEST(CompressorGains, AResetReleasesTheGainAtOnce)
{
    for (const float linked : {0.0f, 1.0f})
    {
        // With this release the gain recovers by about 3.5e-7 of its distance per frame, so a
        // reduction that survived the reset would still be near -15 dB and give about 0.0018
        // instead of 0.01.
        Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f, 0.0f, 60000.0f);
        comp.SetParameter(Compressor::kStereoMode, linked);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        rig.Run(comp, Constant(rig.Frames() * 4, 1.0f), Constant(rig.Frames() * 4, 1.0f));
        comp.Reset(true);
        // At -40 dB the signal asks for no reduction of its own, so anything missing from it would
        // be left over from before the reset.
        const Stereo out = rig.Run(comp, Constant(rig.Frames(), 0.01f), Constant(rig.Frames(), 0.01f));
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_NEAR(out.left[i], 0.01f, 1e-6f) << "linked " << linked << ", frame " << i;
            ASSERT_NEAR(out.right[i], 0.01f, 1e-6f) << "linked " << linked << ", frame " << i;
        }
        EXPECT_EQ(comp.GetParameter(Compressor::kOutGainReduction), 0.0f);
    }
}

TEST(CompressorMeter, ReadsThePublishedScalePoints)
{
    struct Case
    {
        float reductionDb;
        float expected;
        float tolerance;
    };
    // The model's polynomial gives 0.301 at 10 dB, 0.799 at 40 and just over 1 at 60. At 200 dB
    // the clamp must hold exactly, hence the zero tolerance.
    for (const Case c : {Case{0.0f, 0.0f, 1e-6f}, Case{10.0f, 0.30f, 0.01f}, Case{40.0f, 0.80f, 0.02f},
                         Case{60.0f, 1.0f, 0.02f}, Case{200.0f, 1.0f, 0.0f}})
        EXPECT_NEAR(Compressor::MeterValue(c.reductionDb), c.expected, c.tolerance) << c.reductionDb;
}

TEST(CompressorGains, CompensatedGainAloneMovesBothGains)
{
    Compressor comp = MakeCompressor(0.0f, 1.0f, 0.0f);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    rig.Run(comp, Constant(rig.Frames(), 0.1f));
    comp.SetParameterPlain(Compressor::kInGainCompensated, 12.0f);
    // The first run starts the gains at 0 dB; this one lasts a second so that both have finished
    // gliding before they are read.
    rig.Run(comp, Constant(static_cast<size_t>(kCompressorRate), 0.1f));
    EXPECT_NEAR(ToDb(comp.GetInputGain()), 12.0, 0.01);
    EXPECT_NEAR(ToDb(comp.GetOutputGain()), -12.0, 0.01);
}

TEST(CompressorDenormals, TailIsBitIdenticalWithAndWithoutFlushing)
{
    auto render = [](bool flush)
    {
        // A 300 ms release gives the smoothed detector about 10 ms. One second of silence is then
        // 100 time constants, while about 87 are enough to take 1.0 below the smallest normal
        // float, so an unguarded envelope would become subnormal.
        Compressor comp = MakeCompressor(-30.0f, 8.0f, 6.0f, 5.0f, 300.0f);
        comp.SetParameterPlain(Compressor::kLevelMeasureSmoothAR, 1.0f);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        const std::vector<float> in = NoiseBurst(static_cast<size_t>(kCompressorRate * 4), 4800, 0.9f);
        return RunBothChannels(rig, comp, in, flush);
    };
    // Each render builds its own compressor and rig, so the two runs differ in the flush flag
    // alone.
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    EXPECT_EQ(CountSubnormal(runs.plain.left), 0u);
}

} // namespace
} // namespace Velkaro::dsp
