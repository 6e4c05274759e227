/*
 * Compresses one or two channels: each frame is scaled by the input gain, its level is measured in
 * dB, GainComputer gives the wanted reduction, and that reduction is smoothed in dB and applied
 * with the output and make-up gains. Prepare turns changed parameters into coefficients and gains,
 * and ProcessImpl hands RenderBlock pieces of at most one engine block, which refresh the
 * modulated values before the detector loop. mEnvelope and mGainDb hold one entry per detector and
 * carry over between pieces. SetSampleRateImpl has to run first, because it sizes the wet buffer.
 */
#include "dsplib/effects/Compressor.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/PlainClamp.h"
#include "dsplib/effects/common/StereoChannels.h"
#include "dsplib/framework/EngineBlockSize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr double kGainSmoothingTime = 0.05; // seconds; gains, ratio and threshold, ticked per block
constexpr double kCompressorWetSmoothingTime = 0.01;
constexpr float kDbPerNeper = 8.685889f; // 20 / ln 10
constexpr float kSilenceLevel = 1e-7f;
constexpr float kSilenceDb = -140.0f;
constexpr float kMakeupShare = 0.70711f;      // share of a 0 dB signal's reduction given back
constexpr float kReleaseToDetector = 0.0333f; // detector release as a share of the gain release
// At 48 kHz this is 0.048 samples, for which Coefficient returns 1 - exp(-20.8), practically 1.
constexpr float kInstantMs = 0.001f;          // the smoothed detector's practically instant attack
constexpr float kDefaultDetectorAttackMs = 0.1f;
constexpr float kDefaultDetectorReleaseMs = 1.0f;

// Bounds that keep 10^(dB/20), the knee and the time constants finite.
constexpr float kMaxGainDb = 120.0f;
constexpr float kMaxLevelDb = 1000.0f;
constexpr float kMaxKneeDb = 1000.0f;
constexpr float kMaxRatio = 1e6f;
constexpr float kMaxTimeMs = 1e7f;
constexpr float kTinyWet = 1e-15f;

std::vector<std::string> CompressorParameterNames()
{
    return {"Wet",
            "InGainCompensated",
            "InputGain",
            "OutputGain",
            "Attack",
            "Release",
            "Threshold",
            "Ratio",
            "KneeWidth",
            "Makeup",
            "StereoMode",
            "RMS",
            "OutGainReduction",
            "LevelMeasureSmoothAR",
            "LevelMeasureAtMs",
            "LevelMeasureReMs"};
}

float DbToGain(float db) noexcept
{
    // The factor 0.05 is 1 / 20, so +6 dB gives about 1.995. The clamp keeps the result between
    // 1e-6 and 1e6.
    return std::pow(10.0f, 0.05f * ClampPlain(db, -kMaxGainDb, kMaxGainDb));
}

} // namespace

Compressor::Compressor(std::string name)
    : UnitModule(std::move(name), kNumInputs, kNumOutputs, CompressorParameterNames()),
      mInGainSmoother(kGainSmoothingTime), mOutGainSmoother(kGainSmoothingTime),
      mRatioSmoother(kGainSmoothingTime), mThresholdSmoother(kGainSmoothingTime),
      mWetSmoother(kCompressorWetSmoothingTime)
{
    using MappingTools::PotardMappingType::Linear;
    // Ratio, threshold, attack, release and wet get no range here, so the code that reads them
    // applies its own bounds.
    SetParameterMapping(kInGainCompensated, Linear, false, -36.0f, 36.0f);
    SetParameterMapping(kInputGain, Linear, false, -36.0f, 36.0f);
    SetParameterDiscrete(kStereoMode, 2, 0.0f, 1.0f);
    SetParameterDiscrete(kRMS, 2, 0.0f, 1.0f);
    SetParameterDiscrete(kLevelMeasureSmoothAR, 2, 0.0f, 1.0f);
    SetParameterMapping(kLevelMeasureAtMs, Linear, false, 0.01f, 1000.0f);
    SetParameterMapping(kLevelMeasureReMs, Linear, false, 0.01f, 1000.0f);
    SetParameterPlain(kInGainCompensated, 0.0f);
    SetParameterPlain(kInputGain, 0.0f);
    SetParameter(kKneeWidth, 0.0f);
    SetParameter(kStereoMode, 0.0f);
    SetParameter(kRMS, 0.0f);
    SetParameterPlain(kLevelMeasureSmoothAR, 0.0f);
    SetParameterPlain(kLevelMeasureAtMs, kDefaultDetectorAttackMs);
    SetParameterPlain(kLevelMeasureReMs, kDefaultDetectorReleaseMs);
}

Compressor::~Compressor() = default;

// Returns the gain change in dB, zero or negative for a ratio of at least 1. With a level of -8
// dB, a threshold of -20 and a ratio of 4, d is 12, the slope is -0.75 and the result is -9 dB.
float Compressor::GainComputer(float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept
{
    const float slope = 1.0f / ratio - 1.0f;
    const float d = levelDb - thresholdDb;
    // A hard knee needs its own branch: with a width of 0, a level exactly at the threshold would
    // reach the parabola below and divide 0 by 0.
    if (kneeDb == 0.0f)
        return d > 0.0f ? d * slope : 0.0f;
    if (std::fabs(2.0f * d) <= kneeDb)
    {
        // The parabola joins both straight parts without a step. For a 6 dB knee and a ratio of 4,
        // d = -3 gives 0, d = 0 gives 9 x -0.75 / 12 = -0.5625 dB, and d = 3 gives -2.25 dB, the
        // same as d x slope.
        const float x = 0.5f * kneeDb + d;
        return x * x * slope / (2.0f * kneeDb);
    }
    return 2.0f * d > kneeDb ? d * slope : 0.0f;
}

// Expects the reduction as a positive number of dB and maps it to 0..1 with a cubic: 10 dB gives
// about 0.30, 20 dB about 0.52 and 60 dB about 1.
float Compressor::MeterValue(float reductionDb) noexcept
{
    const float m = reductionDb;
    return ClampPlain(((3.465e-6f * m - 5.11e-4f) * m + 0.03486f) * m, 0.0f, 1.0f);
}

// Gives the share of the remaining distance that a one-pole follower covers per sample. 1 ms at 48
// kHz is 48 samples and gives about 0.0206, so about 63 % of a step is done after that time. The
// share does not exceed 1, so a follower cannot overshoot.
float Compressor::Coefficient(float milliseconds) const noexcept
{
    // 0 ms (or a negative or NaN time) is an instant step rather than a
    // division by zero.
    const float samples = ClampPlain(milliseconds, 0.0f, kMaxTimeMs) * 0.001f * mSampleRate;
    if (!(samples > 1e-6f))
        return 1.0f;
    return 1.0f - std::exp(-1.0f / samples);
}

float Compressor::RatioOf(float ratio) const noexcept
{
    // The gain computer divides by the ratio: anything below 1 (the raw
    // record's initial 0 included) or NaN is no compression.
    return ratio >= 1.0f ? std::min(ratio, kMaxRatio) : 1.0f;
}

float Compressor::ThresholdOf(float threshold) const noexcept
{
    return std::isnan(threshold) ? 0.0f : ClampPlain(threshold, -kMaxLevelDb, kMaxLevelDb);
}

// The two gains glide in dB with one coefficient, so the compensated part,
// added to one and taken off the other, cancels at every step of a glide.
// Gliding the linear gains instead, their product would swell on the way
// (from -36 to +36 dB and back at once, +55 dB half-way).
float Compressor::InputGainDb() noexcept
{
    // A compensated gain of +12 dB alone gives +12 dB here and -12 dB in OutputGainDb: the signal
    // meets the threshold 12 dB higher, yet leaves at its old level if nothing is reduced.
    return ClampPlain(GetParamValue(kInGainCompensated) + GetParamValue(kInputGain), -kMaxGainDb, kMaxGainDb);
}

float Compressor::OutputGainDb() noexcept
{
    return ClampPlain(GetParamValue(kOutputGain) - GetParamValue(kInGainCompensated), -kMaxGainDb,
                      kMaxGainDb);
}

void Compressor::SetSampleRateImpl(float rate)
{
    mSampleRate = rate > 0.0f ? rate : 44100.0f;
    mBlockSize = GetEngineBlockSize(rate);
    // RenderBlock fills this buffer to the full block size, so the two must change together.
    mWetBuffer.assign(mBlockSize, 0.0f);
    mWetSmoother.SetSampleRate(1, mBlockSize, mSampleRate);
    mInGainSmoother.SetSampleRate(mBlockSize, mSampleRate);
    mOutGainSmoother.SetSampleRate(mBlockSize, mSampleRate);
    mRatioSmoother.SetSampleRate(mBlockSize, mSampleRate);
    mThresholdSmoother.SetSampleRate(mBlockSize, mSampleRate);
    mDetectorAttack = Coefficient(kDefaultDetectorAttackMs);
    mDetectorRelease = Coefficient(kDefaultDetectorReleaseMs);
}

void Compressor::ResetImpl(bool) noexcept
{
    mEnvelope = {};
    mGainDb = {};
    mInGainSmoother.Jump(InputGainDb());
    mOutGainSmoother.Jump(OutputGainDb());
    mRatioSmoother.Jump(RatioOf(GetParamValue(kRatio)));
    mThresholdSmoother.Jump(ThresholdOf(GetParamValue(kThreshold)));
    mWetSmoother.Jump(ClampPlain(GetParamValue(kWet), 0.0f, 1.0f));
    // The linear gains are derived after the jumps, so that they match the new positions of the
    // smoothers.
    mInGain = DbToGain(mInGainSmoother.GetCurrent());
    mOutGain = DbToGain(mOutGainSmoother.GetCurrent());
    mRatio = mRatioSmoother.GetCurrent();
    mThreshold = mThresholdSmoother.GetCurrent();
    SetParameter(kOutGainReduction, 0.0f);
}

bool Compressor::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kAttack))
        mAttack = Coefficient(GetParamValue(kAttack));
    if (IsParameterChanged(kStereoMode))
    {
        // Linked, one detector drives both channels with the same gain. Otherwise each channel
        // uses the envelope and reduction at its own index.
        mLinked = GetParameter(kStereoMode) >= 0.5f;
        mDetectors = mLinked ? 1u : 2u;
    }
    if (IsParameterChanged(kRMS))
    {
        const bool rms = GetParameter(kRMS) >= 0.5f;
        if (rms != mRms)
            for (float& e : mEnvelope)
                e = rms ? FlushTiny(e * e) : std::sqrt(e);
        mRms = rms;
    }
    if (IsParameterChanged(kKneeWidth))
    {
        // A negative width would start the reduction above the threshold.
        mKnee = ClampPlain(GetParamValue(kKneeWidth), 0.0f, kMaxKneeDb);
        mHardKnee = mKnee == 0.0f;
    }
    if (IsParameterChanged(kMakeup))
        mAutoMakeup = GetParameter(kMakeup) >= 0.5f;
    // "InGainCompensated" enters both gains: a change of it alone moves them
    // too, instead of waiting for the next change of the gain itself.
    if (IsParameterChanged(kInputGain) || IsParameterChanged(kInGainCompensated))
        mInGainSmoother.SetTarget(InputGainDb());
    if (IsParameterChanged(kOutputGain) || IsParameterChanged(kInGainCompensated))
        mOutGainSmoother.SetTarget(OutputGainDb());
    // Both gain smoothers must advance together. Stepping just one would break the cancellation of
    // the compensated part during a glide.
    mInGain = DbToGain(mInGainSmoother.Next());
    mOutGain = DbToGain(mOutGainSmoother.Next());
    if (IsParameterChanged(kLevelMeasureAtMs))
        mDetectorAttack = Coefficient(GetParamValue(kLevelMeasureAtMs));
    if (IsParameterChanged(kLevelMeasureReMs))
        mDetectorRelease = Coefficient(GetParamValue(kLevelMeasureReMs));
    return true;
}

bool Compressor::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void Compressor::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;

    // 1. Wet, ramped over the block and smoothed per frame.
    mWetSmoother.SetTarget(
        ClampPlain(GetParameterRecord(kWet).GetModulatedValue(block, kWetInput), 0.0f, 1.0f));
    // A whole block of the ramp per call, however few frames it carries.
    float* wet = mWetBuffer.data();
    mWetSmoother.FillBlock(wet, mBlockSize);
    // A vanishing wet share becomes exactly 0, so the dry signal then has full weight in the mix.
    for (uint32_t i = 0; i < frames; ++i)
        wet[i] = wet[i] < kTinyWet ? 0.0f : wet[i];

    // 2.-5. Threshold, ratio and release.
    mThresholdSmoother.SetTarget(
        ThresholdOf(GetParameterRecord(kThreshold).GetModulatedValue(block, kThresholdInput)));
    mRatioSmoother.SetTarget(RatioOf(GetParameterRecord(kRatio).GetModulatedValue(block, kRatioInput)));
    const float releaseMs = GetParameterRecord(kRelease).GetModulatedValue(block, kReleaseInput);
    // The release can be modulated through its input, so its coefficient is renewed for every
    // piece; the attack is renewed in Prepare when its parameter changes.
    mRelease = Coefficient(releaseMs);
    const bool smoothDetector = GetParameter(kLevelMeasureSmoothAR) > 0.5f;
    if (smoothDetector)
    {
        // A gain release of 100 ms gives a detector release of 3.33 ms. The coefficient is taken
        // from detectorMs itself, so the range of the parameter written here does not limit it.
        const float detectorMs = ClampPlain(releaseMs, 0.0f, kMaxTimeMs) * kReleaseToDetector;
        SetParameterPlain(kLevelMeasureReMs, detectorMs);
        mDetectorRelease = Coefficient(detectorMs);
        mDetectorAttack = Coefficient(kInstantMs);
    }
    // The smoothed values pass through the same bounds as their targets, so neither the make-up
    // nor GainComputer divides by a ratio below 1.
    mRatio = RatioOf(mRatioSmoother.Next());
    mThreshold = ThresholdOf(mThresholdSmoother.Next());

    // 6. Make-up: 0.70711 of what a 0 dB signal loses.
    if (mAutoMakeup)
    {
        const float w = mKnee;
        const float t = mThreshold;
        // With a threshold of -20 dB, a ratio of 4 and no knee, a 0 dB signal loses 20 x 0.75 = 15
        // dB, and the make-up returns 10.6 dB of it.
        const float share = kMakeupShare * (1.0f - 1.0f / mRatio);
        // Within half a knee of 0 dB the make-up follows the parabola of GainComputer for a 0 dB
        // level. With a knee of 0 the first branch takes every threshold, so the division by w
        // does not meet a zero.
        if (std::fabs(t) >= 0.5f * w)
            mMakeupDb = -share * t;
        else
            mMakeupDb = (0.5f * w - t) * (0.5f * w - t) * share / (2.0f * w);
        mMakeup = DbToGain(mMakeupDb);
    }
    else
    {
        mMakeupDb = 0.0f;
        mMakeup = 1.0f;
    }

    // 7. Detectors. Without a right channel the left one runs alone and the
    // right output is its copy.
    const StereoChannels channels = StereoChannels::Resolve(block, 2);
    const bool stereo = channels.mCount == 2;
    // Without a usable channel no pass runs, and a lone channel gets one detector even in unlinked
    // mode.
    const uint32_t detectors = channels.mCount == 0 ? 0u : (stereo ? mDetectors : 1u);
    const float gainOut = mOutGain * (mAutoMakeup ? mMakeup : 1.0f);
    const float knee = mHardKnee ? 0.0f : mKnee;
    // In unlinked mode the second pass uses just the right samples, so it does not matter if the
    // first has already written its output over the left input.
    for (uint32_t k = 0; k < detectors; ++k)
    {
        const float* inL = channels.mIn[0];
        const float* inR = stereo ? channels.mIn[1] : nullptr;
        float& envelope = mEnvelope[k];
        float& gainDb = mGainDb[k];
        for (uint32_t j = 0; j < frames; ++j)
        {
            const float dryL = FlushTiny(inL[j]);
            const float dryR = inR != nullptr ? FlushTiny(inR[j]) : 0.0f;
            const float xL = mInGain * dryL;
            const float xR = mInGain * dryR;
            float s;
            // The louder channel sets the level for both, so both get the same gain and the stereo
            // balance holds.
            if (mLinked && inR != nullptr)
                s = std::max(std::fabs(xL), std::fabs(xR));
            else
                s = std::fabs(k == 0 ? xL : xR);
            float level = s;
            if (smoothDetector)
            {
                envelope = FlushTiny(envelope +
                                     (s - envelope) * (s > envelope ? mDetectorAttack : mDetectorRelease));
                level = envelope;
            }
            else
            {
                // The envelope follows the raw level, so smoothing starts from the current signal
                // when it is switched on.
                envelope = s;
            }
            // The logarithm of 0 is minus infinity, so very low levels take a fixed floor. 1e-7 is
            // -140 dB, so floor and curve meet without a step. A level of 0.5 gives -6.02 dB.
            const float levelDb = level < kSilenceLevel ? kSilenceDb : kDbPerNeper * std::log(level);
            const float r = GainComputer(levelDb, mThreshold, mRatio, knee);
            // A deepening reduction uses the attack, an easing one the release. From 0 towards -9
            // dB with a coefficient of 0.0206 the first step is about -0.19 dB.
            gainDb =
                FlushTiny(gainDb + (r - gainDb) * (std::fabs(r) > std::fabs(gainDb) ? mAttack : mRelease));
            const float gain = std::pow(10.0f, gainDb * 0.05f) * gainOut;
            const float w = wet[j];
            if (mLinked || !stereo)
            {
                // The crossfade is linear in w. The dry part comes from the unscaled input, so
                // neither the input gain nor the output gain reaches it.
                channels.mOut[0][j] = (1.0f - w) * dryL + xL * gain * w;
                if (inR != nullptr)
                    channels.mOut[1][j] = (1.0f - w) * dryR + xR * gain * w;
            }
            else
            {
                const float dry = k == 0 ? dryL : dryR;
                const float x = k == 0 ? xL : xR;
                channels.mOut[k][j] = (1.0f - w) * dry + x * gain * w;
            }
        }
    }
    channels.CompleteOutputs(0, frames);

    // 8. Meter.
    float reduction = 0.0f;
    // The stored reductions are zero or negative, so the sign is turned for the meter. It shows
    // the deeper of the detectors at the last frame of the piece, and 0 when no detector ran.
    for (uint32_t k = 0; k < detectors; ++k)
        reduction = std::max(reduction, -mGainDb[k]);
    SetParameterPlain(kOutGainReduction, MeterValue(reduction));
}

} // namespace Velkaro::dsp
