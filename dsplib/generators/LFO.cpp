/*
 * Shapes each step's phase into a waveform value, then maps it to unipolar, scales it by the
 * amplitude, smooths it and fades it in, in that order. Prepare turns changed parameters into
 * cached settings, which Render and Shape then read for the block. Sample-and-hold also takes its
 * cue from the trigger buffer and keeps held values that both channels share, so channel 0 has to
 * be rendered before channel 1. Reset and Retrigger renew those held values, and Retrigger also
 * restarts the fade.
 */
#include "dsplib/generators/LFO.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/FastMath.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& LfoParameterNames()
{
    // The order must match the Parameter enum from kWaveform on, because parameters are addressed
    // by index.
    static const std::vector<std::string> names = {"Waveform",         "Amp",           "Smooth",
                                                   "SmoothRateLinked", "Fade",          "Stereo",
                                                   "StereoSpread",     "SnHStereoMode", "Unipolar"};
    return names;
}

// e^10 - 1: the fade curve (e^(10 p) - 1) / (e^10 - 1) runs from 0 to 1.
constexpr float kFadeNormaliser = 22025.5f;
// Stands in for a zero time, so that the smoothers are never handed 0 even while smoothing is off.
constexpr float kMinSmoothingTime = 1e-12f;

// Drops the whole cycles: 1.25 gives 0.25. Truncation goes towards zero, so a negative input keeps
// its sign: -0.25 stays -0.25.
inline float Frac(float x) noexcept
{
    return x - std::trunc(x);
}

} // namespace

LFO::LFO(const std::string& name)
    : IGenerator(name, 2, 2, LfoParameterNames()), mSmoothers{SmootherLPF(1.0), SmootherLPF(1.0)},
      mRandom(kDefaultRandomSeed)
{
    using namespace MappingTools;
    // Six values, one per Waveform entry; a new waveform also needs a higher clamp in Prepare and
    // a case in Shape.
    SetParameterDiscrete(kWaveform, 6u, 0.0f, 1.0f);
    SetParameterDiscrete(kSmoothRateLinked, 2u, 0.0f, 1.0f);
    SetParameterMapping(kStereoSpread, PotardMappingType::Linear, false, 0.0f, 360.0f, 1.0f, 0.5f);
    SetParameterDiscrete(kSnHStereoMode, 2u, 0.0f, 1.0f);
    SetParameterPlain(kMode, static_cast<float>(kFreeRunning));
    SetRateModulation(kRateModulationPerBlock, kRateInput);
    SetParameter(kAmp, 1.0f);
    SetParameterPlain(kSnHStereoMode, 0.0f);
}

LFO::~LFO() = default;

void LFO::SetSampleRateImpl(float rate)
{
    // Goes first because it sets the block size that the interval below is read from.
    IGenerator::SetSampleRateImpl(rate);
    // Under control rate one tick stands for a whole engine block.
    const uint32_t interval = GetParameter(kControlRate) > 0.5f ? GetBlockSize() : 1u;
    for (SmootherLPF& smoother : mSmoothers)
        smoother.SetSampleRate(interval, rate);
}

// Draws one number for both channels, so they start from the same held value and the random
// sequence moves on by one.
void LFO::DrawHeldValues() noexcept
{
    const float x = mRandom.NextBipolar();
    mHeld[0] = x;
    mHeld[1] = x;
}

void LFO::ResetImpl(bool full) noexcept
{
    IGenerator::ResetImpl(full);
    for (SmootherLPF& smoother : mSmoothers)
        smoother.Jump(0.0f);
    // Seeding has to come before the draw, so that the held value after a reset is the first of
    // the seed's sequence.
    mRandom.SetSeed(mRandomSeed);
    DrawHeldValues();
    mSnHCopied = false;
}

void LFO::Retrigger() noexcept
{
    IGenerator::Retrigger();
    DrawHeldValues();
    // Without a fade time the progress starts at 1, which makes Render skip the curve altogether.
    mFadeProgress = GetParamValue(kFade) > 0.0f ? 0.0f : 1.0f;
}

void LFO::SetSmoothingTime(float seconds) noexcept
{
    // NaN (0 / 0 from a linked time at a stopped rate) counts as no smoothing.
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    mSmoothingOn = seconds > 0.0f;
    for (SmootherLPF& smoother : mSmoothers)
        smoother.SetTime(std::max(seconds, kMinSmoothingTime));
}

bool LFO::Prepare(ProcessBlock& block) noexcept
{
    IGenerator::Prepare(block);
    if (IsParameterChanged(kStereo))
        mChannelCount = GetParamValue(kStereo) > 0.5f ? 2 : 1;
    // Both index-valued: clamped, since SetParameterPlain takes any value.
    if (IsParameterChanged(kWaveform))
        mWaveform = PlainToIndex(GetParamValue(kWaveform), kSampleAndHold);
    if (IsParameterChanged(kSnHStereoMode))
        mSnHStereoMode = PlainToIndex(GetParamValue(kSnHStereoMode), 1);
    if (IsParameterChanged(kSmooth) || IsParameterChanged(kSmoothRateLinked))
    {
        mSmoothingLinked = GetParameter(kSmoothRateLinked) > 0.5f;
        // A linked time depends on the current frequency, so Render works it out for every block
        // instead.
        if (!mSmoothingLinked)
            SetSmoothingTime(GetParamValue(kSmooth));
    }
    if (IsParameterChanged(kFade))
    {
        const float fade = GetParamValue(kFade);
        const float ticks = IsControlRate() ? static_cast<float>(GetBlockSize()) : 1.0f;
        // Progress per step: a fade of 0.5 s at 48000 Hz gives 1/24000, and 64/24000 when one step
        // covers a block of 64. A fade of 0 divides by zero here and is caught by the test below.
        const float increment = ticks / (GetSampleRate() * fade);
        // A fade too short to represent ends at once rather than feeding
        // infinity x 0 into the curve.
        if (fade > 0.0f && std::isfinite(increment))
            mFadeIncrement = increment;
        else
            mFadeProgress = 1.0f;
    }
    if (IsParameterChanged(kUnipolar))
        mUnipolar = GetParameter(kUnipolar) > 0.5f;
    return true;
}

// Gives a bipolar value for one step. Sample-and-hold changes state on the way, so it must be
// called once per step, in step order.
float LFO::Shape(int32_t channel, uint32_t i, float phase, float offset) noexcept
{
    const float f = Frac(phase + offset);
    switch (mWaveform)
    {
    case kSine:
        return std::sin(2.0f * std::numbers::pi_v<float> * f);
    case kTriangle:
        // Starts at 0 and rises like the sine: 1 at a quarter cycle, 0 at a half, -1 at three
        // quarters, and back to 0.
        if (f < 0.25f)
            return 4.0f * f;
        if (f < 0.75f)
            return 2.0f - 4.0f * f;
        return 4.0f * f - 4.0f;
    case kFallingSaw:
        return 1.0f - 2.0f * f;
    case kRisingSaw:
        return 2.0f * f - 1.0f;
    case kSquare:
        return f < 0.5f ? 1.0f : -1.0f;
    default:
        break;
    }

    // Sample-and-hold.
    const float* trigger = GetTriggerBuffer();
    if (channel == 0)
    {
        // Stored ahead of the trigger test, so on a trigger it keeps the value about to be
        // replaced.
        mPreviousHeld0 = mHeld[0];
        if (trigger[i] > 0.5f)
        {
            const float x = mRandom.NextBipolar();
            mHeld[0] = x;
            if (mSnHStereoMode == 1)
                mHeld[1] = -x;
            mSnHCopied = false;
        }
        return mHeld[0];
    }
    if (mSnHStereoMode == 0)
    {
        // Channel 1 follows channel 0's held value, delayed by the spread.
        const float d = 2.0f * offset;
        // The phase covered since the previous step, correct across a wrap: from 0.95 to 0.05
        // gives 0.1.
        const float advance = std::fmod(phase + 1.0f - mLastPhase, 1.0f);
        // A delay of a full cycle or more, or one no longer than a single step, acts on the
        // trigger itself. Otherwise the phase has to reach d: a spread of 90 degrees is offset
        // 0.25, so d is 0.5 and the test below passes from phase 0.5 on.
        if (d >= 1.0f || d <= advance)
        {
            if (trigger[i] > 0.5f)
            {
                mHeld[1] = d >= 1.0f ? mPreviousHeld0 : mHeld[0];
                mSnHCopied = false;
            }
        }
        else if (phase + std::clamp(1.0f - d, 0.0f, 1.0f) >= 1.0f && !mSnHCopied)
        {
            mHeld[1] = mPreviousHeld0;
            mSnHCopied = true;
        }
        mLastPhase = phase;
    }
    return mHeld[1];
}

bool LFO::Render(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;

    // Only the first sample of the modulation input counts, held for the whole block. The clamp
    // keeps the sum in range: 0.8 plus 0.5 gives 1.
    float amp = GetParameter(kAmp);
    if (IsInputConnected(block, kAmpInput))
        amp = std::clamp(amp + block.mInputs[kAmpInput][0], 0.0f, 1.0f);

    // Converts cycles to seconds, again for each block since the frequency may have moved: 0.5
    // cycles at 2 Hz is 0.25 s.
    if (mSmoothingLinked)
        SetSmoothingTime(GetParamValue(kSmooth) / GetFrequency());

    const float* phases = GetPhaseBuffer();
    const float spread = GetParamValue(kStereoSpread) / 360.0f;
    for (int32_t ch = 0; ch < mChannelCount; ++ch)
    {
        // A stereo LFO handed a single output renders channel 0 only.
        if (static_cast<uint32_t>(ch) >= block.mNumOutputs || block.mOutputs == nullptr ||
            block.mOutputs[ch] == nullptr)
            break;
        float* out = block.mOutputs[ch];
        const float offset = ch == 0 ? 0.0f : spread;
        SmootherLPF& smoother = mSmoothers[ch];
        for (uint32_t i = 0; i < frames; ++i)
        {
            float v = Shape(ch, i, phases[i], offset);
            // Comes before the amplitude, so that a unipolar output scales from 0 and not around
            // its middle: at amplitude 0.5 it spans 0 to 0.5.
            if (mUnipolar)
                v = 0.5f * v + 0.5f;
            v *= amp;
            // Sits after the amplitude, so jumps in the amplitude are smoothed as well, and before
            // the fade, which stays unsmoothed.
            if (mSmoothingOn)
            {
                smoother.SetTarget(v);
                v = smoother.Next();
            }
            if (mFadeProgress < 1.0f)
            {
                // The curve stops at 1: a fade shorter than a block must not
                // overshoot. The fast exponential keeps the per-sample cost low.
                const float progress = std::min(mFadeProgress + static_cast<float>(i) * mFadeIncrement, 1.0f);
                // Rises slowly at first: halfway through, the gain is about 147.4 / 22025.5, or
                // 0.007.
                v *= (FastExp(10.0f * progress) - 1.0f) / kFadeNormaliser;
            }
            out[i] = v;
        }
    }
    // Advanced once, after both channels, so that they fade from the same starting progress.
    if (mFadeProgress < 1.0f)
        mFadeProgress += static_cast<float>(frames) * mFadeIncrement;
    return true;
}

} // namespace Velkaro::dsp
