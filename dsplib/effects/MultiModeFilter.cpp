/*
 * Mixes the dry input with a filtered version, made either by one to three cascaded state-variable
 * stages or by a comb on a delay line per channel. ResetImpl primes smoothers, coefficients and
 * memories from the parameters, and Prepare rereads mode and slope when they change. ProcessImpl
 * then cuts the block into engine-sized pieces, and RenderBlock fills the wet row before passing
 * it to RenderFilter or RenderComb. These two share the scratch rows and the compensation
 * smoother, and each has its own memory that outlives the piece. SetSampleRateImpl must run first,
 * since the rows and delay lines get their size there.
 */
#include "dsplib/effects/MultiModeFilter.h"

#include "dsplib/effects/common/FilterLevelCompensation.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/PlainClamp.h"
#include "dsplib/effects/common/StereoChannels.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr double kMultiModeFilterCutoffSmoothingTime =
    0.004; // seconds, one tick per block (about 71 % per block)
constexpr double kMultiModeFilterWetSmoothingTime = 0.01; // seconds, per frame behind the block ramp
constexpr double kDelaySmoothingTime = 0.03;              // seconds to cross the whole comb range
constexpr float kLowestCombFreq = 20.0f;                  // Hz: the comb lines hold fs / 20 samples
constexpr float kHighestCombFreq = 2000.0f;
constexpr uint32_t kCombLineSpare = 10;      // samples beyond the longest comb delay
constexpr float kCombGainScale = 0.99f;      // largest comb gain: the feedback loop stays stable
constexpr float kStagesPerDb = 0.083333336f; // 1 / 12 dB per octave and stage

// Level compensation of the state-variable modes: see FilterLevelCompensation.
// The feedback comb's own row is over the same Q points.
constexpr float kFeedbackCombCompensation[6] = {0.0f, -1.0f, -2.0f, -4.0f, -7.0f, -14.0f};

std::vector<std::string> MultiModeFilterParameterNames()
{
    return {"Wet", "Mode", "Freq", "Q", "Slope", "CombFreq"};
}

using FilterLevelCompensation::InterpolateOverQ;

// Comb-gain compensation of the feedback comb: 1.00086 at g = 0, about 0.219
// at g = 0.99.
float FeedbackCombCompensation(float g) noexcept
{
    // A cubic in nested form whose result is a linear gain, not decibels. At g = 0.5 it gives
    // about 0.858, so the output is turned down as the feedback builds up level.
    return ((-1.560468f * g + 1.296221f) * g - 0.5438554f) * g + 1.00086f;
}

} // namespace

MultiModeFilter::MultiModeFilter()
    : UnitModule("MultiModeFilter", kNumInputs, kNumOutputs, MultiModeFilterParameterNames()),
      mCutoffSmoother(kMultiModeFilterCutoffSmoothingTime), mWetSmoother(kMultiModeFilterWetSmoothingTime),
      mCompensationSmoother(kMultiModeFilterWetSmoothingTime), mDelaySmoother(kDelaySmoothingTime, 1.0)
{
    using MappingTools::PotardMappingType::Exponential;
    using MappingTools::PotardMappingType::Linear;
    SetParameterMapping(kWet, Linear, false, 0.0f, 1.0f);
    SetParameterDiscrete(kMode, 5, 0.0f, 1.0f);
    SetParameterMapping(kFreq, Exponential, false, 20.0f, 20000.0f, 6.0f);
    SetParameterMapping(kQ, Exponential, false, 0.5f, 15.0f, 5.0f);
    // The steps are 12, 24 and 36 dB per octave, which ReadStages turns into one, two or three
    // stages.
    SetParameterDiscrete(kSlope, 3, 12.0f, 12.0f);
    SetParameterMapping(kCombFreq, Exponential, false, kLowestCombFreq, kHighestCombFreq, 6.0f);
}

MultiModeFilter::~MultiModeFilter() = default;

// Picks a decibel curve by mode, reads it at q and converts to linear gain. The feedback comb
// ignores the stage count, and its last table entry of -14 dB gives about 0.2. Modes without a
// curve fall through to 0 dB, a gain of 1.
float MultiModeFilter::ComputeGainCompensation(int32_t mode, uint32_t stages, float q) noexcept
{
    // A stage count of 0 is treated as 1, so the subtraction cannot wrap around.
    const uint32_t row = std::clamp(stages, 1u, kMaxStages) - 1;
    float db = 0.0f;
    switch (mode)
    {
    case kLowPass:
    case kHighPass:
        db = InterpolateOverQ(FilterLevelCompensation::kLowHigh[row], q);
        break;
    case kBandPass:
        db = InterpolateOverQ(FilterLevelCompensation::kBand[row], q);
        break;
    case kFeedbackComb:
        db = InterpolateOverQ(kFeedbackCombCompensation, q);
        break;
    default:
        db = 0.0f;
        break;
    }
    return std::pow(10.0f, db * 0.05f);
}

void MultiModeFilter::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mInvSampleRate = 1.0f / rate;
    mBlockSize = GetEngineBlockSize(rate);
    mInvBlockSize = 1.0f / static_cast<float>(mBlockSize);
    // Room for the longest delay, one period of the lowest comb frequency, plus the spare: at
    // 48000 Hz, 2400 + 10 = 2410 samples.
    const int32_t lineSize =
        static_cast<int32_t>(rate / kLowestCombFreq) + static_cast<int32_t>(kCombLineSpare);
    for (DelayLine& line : mCombLines)
        line.SetSize(lineSize);
    // The range is the distance between the longest and shortest delay: at 48000 Hz, 2400 - 24 =
    // 2376 samples. It changes with the rate and so is set again here.
    mDelaySmoother.SetRange(static_cast<double>(rate / kLowestCombFreq - rate / kHighestCombFreq));
    mDelaySmoother.SetSampleRate(1, static_cast<double>(rate));
    mWetSmoother.SetSampleRate(1, mBlockSize, static_cast<double>(rate));
    mCompensationSmoother.SetSampleRate(1, mBlockSize, static_cast<double>(rate));
    mRows.assign(static_cast<size_t>(kRowCount) * mBlockSize, 0.0f);
    mCutoffSmoother.SetSampleRate(mBlockSize, static_cast<double>(rate));
}

void MultiModeFilter::ReadMode() noexcept
{
    // An index: the plain value can be set to anything and is held to the
    // five modes.
    mMode = PlainToIndex(GetParamValue(kMode), kFeedForwardComb);
    mFeedbackComb = mMode == kFeedbackComb;
    mComb = mMode == kFeedbackComb || mMode == kFeedForwardComb;
}

void MultiModeFilter::ReadStages() noexcept
{
    // A count of filter states: held to 1..3 whatever plain value was set.
    const float slope = ClampPlain(GetParamValue(kSlope), 12.0f, 36.0f);
    // The factor is a hair above 1/12, so 24 dB comes out as 2 stages and not just under it.
    mStages = static_cast<uint32_t>(PlainToIndex(slope * kStagesPerDb, static_cast<int32_t>(kMaxStages)));
    mStages = std::max(mStages, 1u);
}

void MultiModeFilter::SetQ(float q) noexcept
{
    // 1/Q is the damping: Q is held to its range (0 would divide by zero).
    mQ = ClampToRecord(q, GetParameterRecord(kQ));
    // mK must stay in step with mQ: ComputeCoefficients reads the first and the level compensation
    // the second, so Q is set through this method.
    mK = 1.0f / mQ;
}

// The delay is one period in samples: 100 Hz at 48000 Hz gives 480.
float MultiModeFilter::CombDelayTarget(float combFreq) const noexcept
{
    // Held to 20..2000 Hz: the lines hold fs / 20 samples and 0 Hz would give
    // an infinite delay.
    return mSampleRate / ClampPlain(combFreq, kLowestCombFreq, kHighestCombFreq);
}

void MultiModeFilter::ClearCombLines() noexcept
{
    for (DelayLine& line : mCombLines)
        line.Clear();
}

// Reads mCutoff, mK and mMode, so these must be up to date before the call. The callers cap
// mCutoff below a fixed share of the sample rate, because the tangent grows without bound towards
// half the rate.
MultiModeFilter::Coefficients MultiModeFilter::ComputeCoefficients() const noexcept
{
    Coefficients c;
    const float g = std::tan(std::numbers::pi_v<float> * mCutoff * mInvSampleRate);
    // With g = 1 and Q = 0.5 the damping is 2, so a1 = 1 / (1 + 1 x 3) = 0.25, and a2 and a3 are
    // 0.25 as well.
    c.mA1 = 1.0f / (1.0f + g * (g + mK));
    c.mA2 = g * c.mA1;
    c.mA3 = g * c.mA2;
    switch (mMode)
    {
    case kHighPass:
        c.mM0 = 1.0f;
        c.mM1 = -mK;
        c.mM2 = -1.0f;
        break;
    case kBandPass:
        // Band-pass sets just m1, and low-pass just m2. The other weights rely on the starting
        // values of a fresh Coefficients.
        c.mM1 = 1.0f;
        break;
    default: // low-pass; the comb modes keep the low-pass weights unused
        c.mM2 = 1.0f;
        break;
    }
    return c;
}

void MultiModeFilter::ResetImpl(bool) noexcept
{
    ClearCombLines();
    ClearFilterStates();
    mWetSmoother.Jump(ClampToRecord(GetParamValue(kWet), GetParameterRecord(kWet)));
    // Mode, stages and Q are settled before the compensation jump that depends on them, and the
    // cutoff before ComputeCoefficients. Storing that result in mPrevious lets the first ramp
    // start from the current settings.
    ReadMode();
    ReadStages();
    mDelaySmoother.Jump(CombDelayTarget(GetParamValue(kCombFreq)));
    SetQ(GetParamValue(kQ));
    // GetParameter gives the knob position, used as a 0..1 comb gain, whereas GetParamValue above
    // gives the mapped Q of the state-variable modes.
    mCombGain = kCombGainScale * ClampPlain(GetParameter(kQ), 0.0f, 1.0f);
    mCompensationSmoother.Jump(ComputeGainCompensation(mMode, mStages, mQ));
    const float cutoff = ClampToRecord(GetParamValue(kFreq), GetParameterRecord(kFreq));
    mCutoffSmoother.Jump(cutoff);
    mCutoff = std::min(cutoff, kMaxCutoffRatio * mSampleRate);
    mPrevious = ComputeCoefficients();
}

bool MultiModeFilter::Prepare(ProcessBlock&) noexcept
{
    const bool modeChanged = IsParameterChanged(kMode);
    const bool slopeChanged = IsParameterChanged(kSlope);
    if (modeChanged)
        ReadMode();
    if (slopeChanged)
        ReadStages();
    if (modeChanged || slopeChanged)
    {
        // Old integrator memories do not fit another response or stage count, so they are dropped.
        ClearFilterStates();
        if (mComb)
        {
            // The delay smoother moves only while a comb renders and may hold an old delay. The
            // jump avoids an audible sweep on entry, and the cleared lines keep sound stored
            // earlier from returning.
            mDelaySmoother.Jump(CombDelayTarget(GetParamValue(kCombFreq)));
            ClearCombLines();
        }
    }
    return true;
}

bool MultiModeFilter::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void MultiModeFilter::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* wet = GetRow(kWetRow);
    const float wetTarget =
        ClampToRecord(GetParameterRecord(kWet).GetModulatedValue(block, kWetInput), GetParameterRecord(kWet));
    // The wet ramp runs before the branch, so it keeps gliding when the mode switches between
    // filter and comb.
    mWetSmoother.SetTarget(wetTarget);
    mWetSmoother.FillBlock(wet, frames);
    if (mComb)
        RenderComb(block, wet);
    else
        RenderFilter(block, wet);
}

void MultiModeFilter::RenderFilter(ProcessBlock& block, const float* wet) noexcept
{
    const uint32_t frames = block.mNumFrames;
    const ModuleParameter& freqRecord = GetParameterRecord(kFreq);
    mCutoffSmoother.SetTarget(
        ClampToRecord(GetParameterRecord(kFreq).GetModulatedValue(block, kFreqInput), freqRecord));
    mCutoff = std::min(mCutoffSmoother.Next(), kMaxCutoffRatio * mSampleRate);
    // Q and cutoff both have to be in place before ComputeCoefficients, and the compensation
    // target further down uses this Q too.
    SetQ(GetParameterRecord(kQ).GetModulatedValue(block, kQInput));

    const Coefficients next = ComputeCoefficients();
    float* a1 = GetRow(kA1Row);
    float* a2 = GetRow(kA2Row);
    float* a3 = GetRow(kA3Row);
    float* m1 = GetRow(kM1Row);
    // The ramp spans the frames actually present, so a short piece also ends on the new
    // coefficients. Four frames give 0.25, 0.5, 0.75 and 1; the test avoids dividing by zero on an
    // empty piece.
    const float step = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
    for (uint32_t i = 0; i < frames; ++i)
    {
        // Lands exactly on the new coefficients at the last frame.
        const float t = i + 1 == frames ? 1.0f : static_cast<float>(i + 1) * step;
        a1[i] = mPrevious.mA1 + t * (next.mA1 - mPrevious.mA1);
        a2[i] = mPrevious.mA2 + t * (next.mA2 - mPrevious.mA2);
        a3[i] = mPrevious.mA3 + t * (next.mA3 - mPrevious.mA3);
        m1[i] = mPrevious.mM1 + t * (next.mM1 - mPrevious.mM1);
    }
    mPrevious = next;
    // m0 and m2 depend on the mode alone and need no ramp. m1 has one because in high-pass it is
    // the negative damping and moves with Q.
    const float m0 = next.mM0;
    const float m2 = next.mM2;

    float* compensation = GetRow(kCompensationRow);
    mCompensationSmoother.SetTarget(ComputeGainCompensation(mMode, mStages, mQ));
    mCompensationSmoother.FillBlock(compensation, frames);

    const StereoChannels channels = StereoChannels::Resolve(block, 2);
    for (uint32_t ch = 0; ch < channels.mCount; ++ch)
    {
        const float* in = channels.mIn[ch];
        float* out = channels.mOut[ch];
        for (uint32_t i = 0; i < frames; ++i)
        {
            // The untouched input is kept for the dry share and read before out[i] is written, so
            // the mix still works if both point to the same buffer.
            const float x = in[i];
            float y = FlushTiny(x);
            for (uint32_t s = 0; s < mStages; ++s)
            {
                float& ic1 = mStates[s][ch][0];
                float& ic2 = mStates[s][ch][1];
                // All stages use the same coefficients for a frame but have their own pair of
                // memories. band and low are computed from the old pair before the trapezoidal
                // update replaces it.
                const float diff = y - ic2;
                const float band = a1[i] * ic1 + a2[i] * diff;
                const float low = ic2 + a2[i] * ic1 + a3[i] * diff;
                ic1 = FlushTiny(2.0f * band - ic1);
                ic2 = FlushTiny(2.0f * low - ic2);
                y = m0 * y + m1[i] * band + m2 * low;
            }
            const float w = wet[i];
            // Compensation scales just the wet share; at w = 0 the input passes at unit gain.
            out[i] = (1.0f - w) * x + w * compensation[i] * y;
        }
    }
    channels.CompleteOutputs(0, frames);
}

void MultiModeFilter::RenderComb(ProcessBlock& block, const float* wet) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* delay = GetRow(kDelayRow);
    // The smoothed quantity is the delay in samples, not the frequency. One row serves both
    // channels, so they stay aligned.
    mDelaySmoother.SetTarget(
        CombDelayTarget(GetParameterRecord(kCombFreq).GetModulatedValue(block, kFreqInput)));
    mDelaySmoother.FillBlock(delay, frames);

    // In the comb modes the Q input shifts the gain directly: a knob at 0.5 plus an input of 0.3
    // makes 0.8, so g = 0.792. The clamp keeps g within 0..0.99 for any sum.
    float c = GetParameter(kQ);
    if (IsInputConnected(block, kQInput))
        c += block.mInputs[kQInput][0];
    mCombGain = kCombGainScale * ClampPlain(c, 0.0f, 1.0f);
    const float g = mCombGain;

    float* compensation = GetRow(kCompensationRow);
    // The feed-forward comb sets no target because its mix does not use the compensation.
    if (mFeedbackComb)
        mCompensationSmoother.SetTarget(FeedbackCombCompensation(g));
    mCompensationSmoother.FillBlock(compensation, frames);

    const StereoChannels channels = StereoChannels::Resolve(block, 2);
    const int32_t longest = mCombLines[0].GetSize() - 1;
    for (uint32_t ch = 0; ch < channels.mCount; ++ch)
    {
        const float* in = channels.mIn[ch];
        float* out = channels.mOut[ch];
        DelayLine& line = mCombLines[ch];
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = in[i];
            // Delays are whole samples, with the fraction cut off: 480.7 reads 480 samples back.
            // The lower bound of 1 is needed because the line is read before the current sample is
            // written.
            const int32_t d = std::clamp(static_cast<int32_t>(delay[i]), 1, longest);
            const float xd = line.ReadInt(d);
            const float w = wet[i];
            if (mFeedbackComb)
            {
                // The line stores the output, so an impulse returns every d samples scaled by g
                // each time. With g = 0.99 a constant input would settle at 1 / (1 - 0.99) = 100
                // times its level, hence the compensation.
                const float y = FlushTiny(x + g * xd);
                line.Write(y);
                out[i] = (1.0f - w) * x + w * compensation[i] * y;
            }
            else
            {
                // This branch stores the input, so there is a single echo and no recursion. The
                // wet gain cannot exceed 1 + 0.99 = 1.99.
                out[i] = (1.0f - w) * x + w * (x + g * xd);
                line.Write(FlushTiny(x));
            }
        }
    }
    channels.CompleteOutputs(0, frames);
}

} // namespace Velkaro::dsp
