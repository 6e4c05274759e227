/*
 * Filters one or two channels through either a cascade of state-variable stages or one or two
 * one-pole sections, with the path picked by the decoded mode. SetSampleRateImpl sizes the scratch
 * rows and smoothers, ResetImpl primes the state from the parameters, and Prepare reacts to
 * changed parameters before ProcessImpl cuts the block into engine-sized pieces. For each piece,
 * RenderBlock settles one cutoff in mCutoff and hands over to RenderStateVariable or
 * RenderOnePole. Both read it through SafeCutoff and keep their filter memory between pieces,
 * which is why a change of mode or channel count clears that memory.
 */
#include "dsplib/effects/MultiModeBiquad.h"

#include "dsplib/effects/common/FilterLevelCompensation.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/StereoChannels.h"
#include "dsplib/framework/EngineBlockSize.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr double kMultiModeBiquadCutoffSmoothingTime = 0.004; // seconds, one tick per block
constexpr double kCompensationSmoothingTime = 0.01;           // seconds, per frame behind the block ramp
constexpr float kMultiModeBiquadLn10Over40 = 0.057564627f;    // A = 10^(dB/40) = e^(dB x ln 10 / 40)
constexpr float kOctavesPerUnit = 10.0f;                      // FM depth 1: 10 octaves per unit of signal

// Safety bounds of the coefficient formulas: tan(pi f / fs) turns negative
// past half the rate (a rate below twice the top of "Freq" would otherwise
// make the filter unstable), the one-pole high-pass divides by f, and 1/Q is
// a division too.
constexpr float kLowestCutoff = 1.0f;   // Hz
constexpr float kHighestCutoff = 0.49f; // x sample rate
constexpr float kMultiModeBiquadLowestQ = 0.05f;

std::vector<std::string> MultiModeBiquadParameterNames()
{
    return {"Mode", "Freq", "Q", "GaindB", "Stereo", "FMAmount"};
}

float MultiModeBiquadClamp(float x, float low, float high) noexcept
{
    // NaN gives low.
    return x > low ? (x < high ? x : high) : low;
}

float ClampToRecord(const ModuleParameter& record, float x) noexcept
{
    // A mapping may run downwards, with its low end above its high end, so the two ends are sorted
    // before they serve as clamp bounds.
    const float low = std::min(record.GetLow(), record.GetHigh());
    const float high = std::max(record.GetLow(), record.GetHigh());
    return MultiModeBiquadClamp(x, low, high);
}

} // namespace

MultiModeBiquad::MultiModeBiquad(const std::string& name)
    : UnitModule(name, kNumInputs, kNumOutputs, MultiModeBiquadParameterNames()),
      mCutoffSmoother(kMultiModeBiquadCutoffSmoothingTime),
      mGainSmoother(kMultiModeBiquadCutoffSmoothingTime), mCompensationSmoother(kCompensationSmoothingTime)
{
    using MappingTools::PotardMappingType::Exponential;
    using MappingTools::PotardMappingType::Linear;
    SetParameterDiscrete(kMode, kModeCount, 0.0f, 1.0f);
    SetParameterMapping(kFreq, Exponential, false, 20.0f, 20000.0f, 6.0f);
    SetParameterMapping(kQ, Exponential, false, 0.5f, 15.0f, 5.0f);
    SetParameterMapping(kGaindB, Linear, false, -15.0f, 15.0f);
    SetParameterDiscrete(kStereo, 2, 0.0f, 1.0f);
    SetParameterMapping(kFMAmount, Linear, false, 0.0f, 1.0f);
}

MultiModeBiquad::~MultiModeBiquad() = default;

void MultiModeBiquad::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mInvSampleRate = 1.0f / rate;
    // The block size comes before everything sized or timed by it: the rows, the ramp step and the
    // three smoothers. The cutoff and gain smoothers advance once per engine block, while the
    // compensation smoother yields a value per frame.
    mBlockSize = GetEngineBlockSize(rate);
    mInvBlockSize = 1.0f / static_cast<float>(mBlockSize);
    mCompensationSmoother.SetSampleRate(1, mBlockSize, static_cast<double>(rate));
    // Five rows lie end to end, so a 44-frame engine block needs 5 x 44 = 220 floats.
    // RenderStateVariable finds each row by stepping mBlockSize from the previous one.
    mRows.assign(static_cast<size_t>(kRowCount) * mBlockSize, 0.0f);
    ReadFrequencyLimits();
    mCutoffSmoother.SetSampleRate(mBlockSize, static_cast<double>(rate));
    mGainSmoother.SetSampleRate(mBlockSize, static_cast<double>(rate));
}

void MultiModeBiquad::ReadFrequencyLimits() noexcept
{
    const ModuleParameter& record = GetParameterRecord(kFreq);
    mMinFreq = std::min(record.GetLow(), record.GetHigh());
    mMaxFreq = std::max(record.GetLow(), record.GetHigh());
}

void MultiModeBiquad::ClearStates() noexcept
{
    mSvfState = {};
    mOnePoleState = {};
}

void MultiModeBiquad::ResetImpl(bool) noexcept
{
    ClearStates();
    // DecodeMode and the Q assignment must precede the compensation jump, because CompensationGain
    // reads mType, mStages and mQ. Jumping the smoothers instead of setting targets keeps values
    // from before the reset from gliding into the new signal.
    DecodeMode();
    mQ = std::max(GetParamValue(kQ), kMultiModeBiquadLowestQ);
    mInvQ = 1.0f / mQ;
    mCompensationSmoother.Jump(CompensationGain());
    mCutoffSmoother.Jump(GetParamValue(kFreq));
    mGainSmoother.Jump(ClampToRecord(GetParameterRecord(kGaindB), GetParamValue(kGaindB)));
}

void MultiModeBiquad::DecodeMode() noexcept
{
    // The mode indexes the table below: a plain value set outside the
    // record's range (or NaN) is held to it, and to the sixteen modes.
    const float plain = std::trunc(ClampToRecord(GetParameterRecord(kMode), GetParamValue(kMode)));
    mMode = static_cast<uint32_t>(MultiModeBiquadClamp(plain, 0.0f, static_cast<float>(kModeCount - 1)));
    // These defaults describe a single state-variable stage, and the branches override what
    // differs. Mode 9, for instance, falls in the 8..10 group: band-pass with 9 - 7 = 2 stages.
    // Mode 14 keeps both defaults and sets just the type.
    mStages = 1;
    mStateVariable = true;
    if (mMode == 0)
    {
        mType = kLowPass;
        mStateVariable = false;
    }
    else if (mMode <= 3)
    {
        mType = kLowPass;
        mStages = mMode;
    }
    else if (mMode == 4)
    {
        mType = kHighPass;
        mStateVariable = false;
    }
    else if (mMode <= 7)
    {
        mType = kHighPass;
        mStages = mMode - 4;
    }
    else if (mMode <= 10)
    {
        mType = kBandPass;
        mStages = mMode - 7;
    }
    else if (mMode <= 13)
    {
        mType = kNotch;
        mStages = mMode - 10;
    }
    else if (mMode == 14)
    {
        mType = kBell;
    }
    else
    {
        mType = kBandPass;
        mStateVariable = false;
    }
}

// The result depends on type, stage count and Q, so all three must be current before the call.
// Notch and bell return 1.
float MultiModeBiquad::CompensationGain() const noexcept
{
    const float(*table)[6] = nullptr;
    if (mType == kLowPass || mType == kHighPass)
        table = FilterLevelCompensation::kLowHigh;
    else if (mType == kBandPass)
        table = FilterLevelCompensation::kBand;
    else
        return 1.0f;
    // Row 0 belongs to one stage. The clamp keeps the index inside the table whatever mStages
    // holds.
    const float* row = table[std::clamp(mStages, 1u, kMaxStages) - 1];
    const float db = FilterLevelCompensation::InterpolateOverQ(row, mQ);
    // The table value is in decibels: -6 dB gives 10^(-0.3), about 0.5.
    return std::pow(10.0f, db * 0.05f);
}

// Limits the value used in the formulas and leaves mCutoff as it is, so GetCutoffInUse can report
// more than is applied. At 44100 Hz the ceiling is 0.49 x 44100 = 21609 Hz.
float MultiModeBiquad::SafeCutoff() const noexcept
{
    return MultiModeBiquadClamp(mCutoff, kLowestCutoff, kHighestCutoff * mSampleRate);
}

void MultiModeBiquad::ComputeOnePole() noexcept
{
    const float f = SafeCutoff();
    const float pi = std::numbers::pi_v<float>;
    auto lowPass = [&](OnePole& section)
    {
        // Bilinear one-pole with the cutoff pre-warped by the tangent. At 0 Hz the gain is 2 x mN0
        // / (1 + mD1) = 1, so low frequencies pass unchanged.
        const float invT = 1.0f / std::tan(pi * f * mInvSampleRate);
        section.mN0 = 1.0f / (1.0f + invT);
        section.mN1 = section.mN0;
        section.mD1 = (1.0f - invT) / (1.0f + invT);
    };
    auto highPass = [&](OnePole& section)
    {
        // Here r stands in for 1 / tan(pi f / fs) without pre-warping. The two are close at low
        // cutoffs and drift apart higher up: at f = fs / 10, r is 3.18 against 3.08. mN0 and mN1
        // cancel, so a constant input gives zero.
        const float r = mSampleRate / (pi * f);
        section.mN0 = r / (1.0f + r);
        section.mN1 = -r / (1.0f + r);
        section.mD1 = (1.0f - r) / (1.0f + r);
    };
    if (mMode == 4)
        highPass(mFirst);
    else
        lowPass(mFirst);
    // Mode 15 already has its low-pass in mFirst. In the other one-pole modes mSecond keeps old
    // values, which RenderOnePole does not apply.
    if (mMode == 15)
        highPass(mSecond);
}

bool MultiModeBiquad::Prepare(ProcessBlock&) noexcept
{
    const bool stereoChanged = IsParameterChanged(kStereo);
    const bool modeChanged = IsParameterChanged(kMode);
    // The stored states belong to the previous topology or channel layout. Carrying them over
    // would feed leftovers of one filter into another.
    if (stereoChanged || modeChanged)
        ClearStates();
    if (stereoChanged)
        mChannels = GetParamValue(kStereo) >= 1.0f ? 2u : 1u; // truncation + 1, held to 1..2
    if (modeChanged)
    {
        DecodeMode();
        // The gain smoother advances only while the bell renders, so on entering that mode it may
        // hold an old gain. The jump starts it at the present setting.
        if (mType == kBell && mStateVariable)
            mGainSmoother.Jump(ClampToRecord(GetParameterRecord(kGaindB), GetParamValue(kGaindB)));
    }
    if (IsParameterChanged(kFMAmount))
        mFMAmount = GetParamValue(kFMAmount);
    // The limits of the frequency modulation follow the record when an owner
    // re-maps it after the rate was set.
    if (IsParameterChanged(kFreq))
        ReadFrequencyLimits();
    return true;
}

bool MultiModeBiquad::ProcessImpl(ProcessBlock& block) noexcept
{
    // The rows hold mBlockSize frames, so RenderBlock depends on pieces no longer than that.
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void MultiModeBiquad::RenderBlock(ProcessBlock& block) noexcept
{
    float target = GetParameterRecord(kFreq).GetModulatedValue(block, kFreqInput);
    const bool fmConnected = IsInputConnected(block, kFMSignalInput);
    const bool depthModulated = IsInputConnected(block, kFMAmountInput);
    // A connected depth input counts even when the knob is at zero, because modulation can raise
    // the depth from there.
    if (fmConnected && (mFMAmount > 0.0f || depthModulated))
    {
        const float depth = depthModulated
                                ? GetParameterRecord(kFMAmount).GetModulatedValue(block, kFMAmountInput)
                                : mFMAmount;
        // A depth of 0.1 and a signal of 1 give an exponent of 0.1 x 10 x 1 = 1, one octave: 440
        // Hz becomes 880 Hz. The result is held to the limits of the "Freq" record before it is
        // smoothed.
        const float signal = block.mInputs[kFMSignalInput][0];
        target =
            MultiModeBiquadClamp(target * std::exp2(depth * kOctavesPerUnit * signal), mMinFreq, mMaxFreq);
    }
    // The first block has no earlier cutoff to glide from, so it starts on the target.
    if (IsFirstBlock())
    {
        mCutoffSmoother.Jump(target);
        mCutoff = target;
    }
    else
    {
        mCutoffSmoother.SetTarget(target);
        mCutoff = mCutoffSmoother.Next();
    }

    if (mStateVariable)
        RenderStateVariable(block);
    else
        RenderOnePole(block);
}

void MultiModeBiquad::RenderStateVariable(ProcessBlock& block) noexcept
{
    mQ = std::max(GetParameterRecord(kQ).GetModulatedValue(block, kQInput),
                  kMultiModeBiquadLowestQ); // NaN gives the floor
    mInvQ = 1.0f / mQ;

    if (mType == kBell)
    {
        ModuleParameter& gainRecord = GetParameterRecord(kGaindB);
        float gain = gainRecord.GetPlainValue();
        if (IsInputConnected(block, kGaindBInput))
            gain =
                gainRecord.ApplyModulation(MultiModeBiquadClamp(block.mInputs[kGaindBInput][0], -1.0f, 1.0f));
        // The target is clamped after modulation, so knob and input together cannot leave the
        // range of the record.
        mGainSmoother.SetTarget(ClampToRecord(gainRecord, gain));
        // For 12 dB the exponent is 0.6908 and the amplitude about 1.995. Its square, 3.98, is the
        // linear gain at the bell's centre.
        mBellAmplitude = std::exp(kMultiModeBiquadLn10Over40 * mGainSmoother.Next());
    }

    // With g = tan(pi f / fs) and damping 1/Q, these factors solve the two-integrator loop without
    // a delay in its feedback. At a quarter of the sample rate g is 1, and with Q = 1 all three
    // factors come to 1/3.
    const float g = std::tan(std::numbers::pi_v<float> * SafeCutoff() * mInvSampleRate);
    SvfCoefficients next;
    next.mA1 = 1.0f / ((g + mInvQ) * g + 1.0f);
    next.mA2 = next.mA1 * g;
    next.mA3 = next.mA2 * g;
    // Each stage outputs m0 x input + m1 x band + m2 x low. High-pass subtracts the damped band
    // and the low part from the input; notch subtracts the band alone.
    switch (mType)
    {
    case kLowPass:
        mM0 = 0.0f;
        next.mM1 = 0.0f;
        mM2 = 1.0f;
        break;
    case kHighPass:
        mM0 = 1.0f;
        next.mM1 = -mInvQ;
        mM2 = -1.0f;
        break;
    case kBandPass:
        mM0 = 0.0f;
        next.mM1 = 1.0f;
        mM2 = 0.0f;
        break;
    case kNotch:
        mM0 = 1.0f;
        next.mM1 = -mInvQ;
        mM2 = 0.0f;
        break;
    case kBell:
        mM0 = 1.0f;
        // At the centre frequency the band output is Q times the input, so the added part is A^2 -
        // 1 and the total gain A^2. At 0 dB the weight is zero and the input passes unchanged.
        next.mM1 = (mBellAmplitude * mBellAmplitude - 1.0f) * mInvQ;
        mM2 = 0.0f;
        break;
    }
    // Equal start and end make every step zero, so the first block runs on fixed coefficients
    // instead of sweeping in from older ones.
    if (IsFirstBlock())
        mPrevious = next;

    const uint32_t frames = block.mNumFrames;
    float* gainRow = mRows.data();
    float* a1Row = gainRow + mBlockSize;
    float* a2Row = a1Row + mBlockSize;
    float* a3Row = a2Row + mBlockSize;
    float* m1Row = a3Row + mBlockSize;
    // Entry j moves (j + 1) / n of the way, so the last frame of a full
    // engine block lands on the new values.
    const float da1 = (next.mA1 - mPrevious.mA1) * mInvBlockSize;
    const float da2 = (next.mA2 - mPrevious.mA2) * mInvBlockSize;
    const float da3 = (next.mA3 - mPrevious.mA3) * mInvBlockSize;
    const float dm1 = (next.mM1 - mPrevious.mM1) * mInvBlockSize;
    for (uint32_t j = 0; j < frames; ++j)
    {
        const float step = static_cast<float>(j + 1);
        a1Row[j] = mPrevious.mA1 + step * da1;
        a2Row[j] = mPrevious.mA2 + step * da2;
        a3Row[j] = mPrevious.mA3 + step * da3;
        m1Row[j] = mPrevious.mM1 + step * dm1;
    }
    mPrevious = next;

    // Both mQ and the type are settled by now, so the compensation follows the same Q as the
    // coefficients.
    mCompensationSmoother.SetTarget(CompensationGain());
    mCompensationSmoother.FillBlock(gainRow, mBlockSize);

    const StereoChannels channels = StereoChannels::Resolve(block, mChannels);
    const float m0 = mM0;
    const float m2 = mM2;
    for (uint32_t ch = 0; ch < channels.mCount; ++ch)
    {
        const float* in = channels.mIn[ch];
        float* out = channels.mOut[ch];
        for (uint32_t j = 0; j < frames; ++j)
        {
            float w = FlushTiny(in[j]);
            const float a1 = a1Row[j];
            const float a2 = a2Row[j];
            const float a3 = a3Row[j];
            const float m1 = m1Row[j];
            // Stages run in series on one frame with shared coefficients but separate memories; w
            // carries the output of one into the next.
            for (uint32_t k = 0; k < mStages; ++k)
            {
                std::array<float, 2>& s = mSvfState[k][ch];
                const float e = w - s[1];
                const float band = a2 * e + a1 * s[0];
                const float low = s[1] + a2 * s[0] + a3 * e;
                // The trapezoidal rule updates each integrator memory to twice its new output
                // minus the old memory. Both band and low must be computed from the old memories
                // before either is overwritten.
                s[0] = FlushTiny(2.0f * band - s[0]);
                s[1] = FlushTiny(2.0f * low - s[1]);
                w = FlushTiny(m0 * w + m1 * band + m2 * low);
            }
            out[j] = w * gainRow[j];
        }
    }
    channels.CompleteOutputs(0, frames);
}

void MultiModeBiquad::RenderOnePole(ProcessBlock& block) noexcept
{
    // One-pole coefficients are recomputed per piece and held across it, with no per-frame ramp, Q
    // or level compensation.
    ComputeOnePole();
    const StereoChannels channels = StereoChannels::Resolve(block, mChannels);
    const uint32_t frames = block.mNumFrames;
    const OnePole first = mFirst;
    const OnePole second = mSecond;
    const bool twoSections = mMode == 15;
    for (uint32_t ch = 0; ch < channels.mCount; ++ch)
    {
        const float* in = channels.mIn[ch];
        float* out = channels.mOut[ch];
        float s1 = mOnePoleState[0][ch];
        float s2 = mOnePoleState[1][ch];
        for (uint32_t j = 0; j < frames; ++j)
        {
            const float x = FlushTiny(in[j]);
            float y = FlushTiny(first.mN0 * x + s1);
            // Transposed form: one memory per section carries what the next frame needs, so y must
            // be computed before s1 is replaced.
            s1 = FlushTiny(first.mN1 * x - first.mD1 * y);
            if (twoSections)
            {
                // At the shared cutoff each section passes about 0.707, or 0.5 together, so
                // doubling brings the peak near unity.
                const float x2 = 2.0f * y;
                y = FlushTiny(second.mN0 * x2 + s2);
                s2 = FlushTiny(second.mN1 * x2 - second.mD1 * y);
            }
            out[j] = y;
        }
        // The loop works on local copies, and without this write-back each piece would restart
        // from stale memory.
        mOnePoleState[0][ch] = s1;
        mOnePoleState[1][ch] = s2;
    }
    channels.CompleteOutputs(0, frames);
}

} // namespace Velkaro::dsp
