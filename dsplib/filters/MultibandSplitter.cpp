#include "dsplib/filters/MultibandSplitter.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/PlainClamp.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr float kTwoPi = 6.2831855f;
constexpr float kSqrt2TwoPi = 8.885766f; // sqrt(2) x 2 pi: the Butterworth damping term r = sqrt(2) omega

const std::vector<std::string>& ParameterNames()
{
    static const std::vector<std::string> names = {"LowMidCrossover", "MidHighCrossover", "LowOnOff",
                                                   "HighOnOff", "Stereo"};
    return names;
}

} // namespace

MultibandSplitter::MultibandSplitter(const std::string& name)
    : UnitModule(name, kMaxInputs, kMaxOutputs, ParameterNames())
{
    using MappingTools::PotardMappingType::Linear;
    SetParameterMapping(kLowMidCrossover, Linear, false, 30.0f, 3000.0f);
    SetParameterMapping(kMidHighCrossover, Linear, false, 300.0f, 15000.0f);
    SetParameterDiscrete(kLowOnOff, 2, 0.0f, 1.0f);
    SetParameterDiscrete(kHighOnOff, 2, 0.0f, 1.0f);
    SetParameterDiscrete(kStereo, 2, 0.0f, 1.0f);
    for (uint32_t i = 0; i < kParameterCount; ++i)
        MarkParameterChanged(i);
    SetParameter(kStereo, 1.0f);
}

MultibandSplitter::~MultibandSplitter() = default;

void MultibandSplitter::SetSampleRateImpl(float rate)
{
    // The full reset that follows marks every parameter changed, so the next
    // Prepare computes the coefficients for this rate.
    mSampleRate = rate;
}

void MultibandSplitter::ResetImpl(bool) noexcept
{
    for (Section& section : mSections)
        section.Clear();
}

void MultibandSplitter::ClearCrossover(uint32_t firstSection) noexcept
{
    for (uint32_t i = firstSection; i < firstSection + 4; ++i)
        mSections[i].Clear();
}

float MultibandSplitter::SetCrossover(uint32_t firstSection, float frequency,
                                      const ModuleParameter& record) noexcept
{
    // Held to the record's range (a plain value may be set to anything, and
    // 0 Hz would give 0 / 0 below) and below half the sample rate.
    float f = ClampToRecord(frequency, record);
    const float highest = kMaxCutoffRatio * mSampleRate;
    if (f > highest)
        f = highest;
    // Formed in double precision: near 30 Hz the pole terms differ from 2
    // and 1 by a few parts in a million, which single-precision
    // intermediates would blur before the coefficients are rounded.
    const double fd = f;
    const double fs = mSampleRate;
    const double w = static_cast<double>(kTwoPi) * fd;
    const double k = w / std::tan(w / (2.0 * fs));
    const double r = static_cast<double>(kSqrt2TwoPi) * fd;
    const double w2 = w * w;
    const double k2 = k * k;
    const double d = k2 + w2 + r * k;
    const float a1 = static_cast<float>(2.0 * (w2 - k2) / d);
    const float a2 = static_cast<float>((k2 + w2 - r * k) / d);
    const float lowB0 = static_cast<float>(w2 / d);
    const float highB0 = static_cast<float>(k2 / d);
    for (uint32_t i = 0; i < 4; ++i)
    {
        Section& s = mSections[firstSection + i];
        const bool lowPass = i < 2;
        const float b0 = lowPass ? lowB0 : highB0;
        s.mB0 = b0;
        s.mB1 = lowPass ? 2.0f * b0 : -2.0f * b0;
        s.mB2 = b0;
        s.mA1 = a1;
        s.mA2 = a2;
    }
    return f;
}

bool MultibandSplitter::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kStereo))
        mChannels = GetParamValue(kStereo) > 0.5f ? 2u : 1u;
    if (IsParameterChanged(kLowOnOff))
    {
        mLowOn = GetParamValue(kLowOnOff) > 0.5f;
        ClearCrossover(kLowLp1);
    }
    if (IsParameterChanged(kHighOnOff))
    {
        mHighOn = GetParamValue(kHighOnOff) > 0.5f;
        ClearCrossover(kHighLp1);
    }
    if (IsParameterChanged(kLowMidCrossover))
        mLowCutoff =
            SetCrossover(kLowLp1, GetParamValue(kLowMidCrossover), GetParameterRecord(kLowMidCrossover));
    if (IsParameterChanged(kMidHighCrossover))
        mHighCutoff =
            SetCrossover(kHighLp1, GetParamValue(kMidHighCrossover), GetParameterRecord(kMidHighCrossover));
    return true;
}

float MultibandSplitter::Section::Run(uint32_t channel, float x) noexcept
{
    State& s = mState[channel];
    // Direct form I; the output is flushed so a decaying tail never reaches
    // the denormal range.
    const float y = FlushTiny(mB0 * x + mB1 * s.mX1 + mB2 * s.mX2 - mA1 * s.mY1 - mA2 * s.mY2);
    s.mX2 = s.mX1;
    s.mX1 = x;
    s.mY2 = s.mY1;
    s.mY1 = y;
    return y;
}

bool MultibandSplitter::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    auto input = [&](uint32_t c) -> const float*
    { return block.mInputs != nullptr && c < block.mNumInputs ? block.mInputs[c] : nullptr; };
    auto output = [&](uint32_t c) -> float*
    { return block.mOutputs != nullptr && c < block.mNumOutputs ? block.mOutputs[c] : nullptr; };

    for (uint32_t c = 0; c < mChannels; ++c)
    {
        const float* in = input(c);
        float* low = output(c + kLowOutput);
        float* mid = output(c + kMidOutput);
        float* high = output(c + kHighOutput);
        if (in == nullptr)
        {
            // Nothing to split: the present bands of this channel are silent
            // rather than left holding an earlier block.
            for (float* out : {low, mid, high})
                if (out != nullptr)
                    std::fill(out, out + frames, 0.0f);
            continue;
        }
        // Per frame, so an output that is also the input is read before it
        // is written; absent outputs are still filtered to keep the states
        // continuous.
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = FlushTiny(in[i]);
            float lowBand = 0.0f;
            float midBand = x;
            float highBand = 0.0f;
            if (mLowOn)
            {
                lowBand = mSections[kLowLp2].Run(c, mSections[kLowLp1].Run(c, x));
                midBand = mSections[kLowHp2].Run(c, mSections[kLowHp1].Run(c, x));
            }
            if (mHighOn)
            {
                highBand = mSections[kHighHp2].Run(c, mSections[kHighHp1].Run(c, x));
                midBand = mSections[kHighLp2].Run(c, mSections[kHighLp1].Run(c, midBand));
            }
            if (low != nullptr)
                low[i] = lowBand;
            if (mid != nullptr)
                mid[i] = midBand;
            if (high != nullptr)
                high[i] = highBand;
        }
    }

    if (mChannels == 1)
    {
        // A mono split fills the second channel's bands with copies of the
        // first's, so no present output keeps stale audio.
        for (uint32_t band = 0; band < kMaxOutputs; band += 2)
        {
            const float* first = output(band);
            float* second = output(band + 1);
            if (second == nullptr || second == first)
                continue;
            if (first != nullptr)
                std::copy(first, first + frames, second);
            else
                std::fill(second, second + frames, 0.0f);
        }
    }
    return true;
}

} // namespace Velkaro::dsp
