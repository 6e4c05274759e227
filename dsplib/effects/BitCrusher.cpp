#include "dsplib/effects/BitCrusher.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/StereoChannels.h"
#include "dsplib/framework/EngineBlockSize.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr double kBitCrusherWetSmoothingTime = 0.005; // seconds: a 1 ms one-pole behind the block ramp
constexpr float kReferenceRate = 44100.0f;            // the rate the downsample factor is relative to
// 10 Hz high-pass corner: w = 2 pi x 10 over the 2 fs of the bilinear
// transform, so that b0 = fs / (fs + w / 2).
constexpr float kPiTenHz = 31.415928f;

// Bits beyond what a float resolves: 2^bits must stay finite and (L/2) x v
// exact enough, and a negative count has no quantiser.
constexpr float kMinBits = 0.0f;
constexpr float kMaxBits = 32.0f;
// Dead zone: 2^-bits above 8 bits, never wider than 2^-8.
constexpr float kWidestDeadZone = 1.0f / 256.0f;
constexpr float kDeadZoneBits = 8.0f;

std::vector<std::string> BitCrusherParameterNames()
{
    return {"Wet", "Bitdepth", "Downsample", "InGainCompensated", "StereoBC"};
}

float BitCrusherClamp(float x, float low, float high) noexcept
{
    // NaN gives low.
    return x > low ? (x < high ? x : high) : low;
}

} // namespace

BitCrusher::BitCrusher()
    : UnitModule("BitCrusher", kNumInputs, kNumOutputs, BitCrusherParameterNames()),
      mWetSmoother(kBitCrusherWetSmoothingTime)
{
    SetParameterMapping(kInGainCompensated, MappingTools::PotardMappingType::Linear, false, -40.0f, 40.0f);
    SetParameterPlain(kInGainCompensated, 0.0f);
    SetParameter(kStereoBC, 1.0f);
}

BitCrusher::~BitCrusher() = default;

void BitCrusher::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mInGain.SetSampleRate(rate);
    mBlockSize = GetEngineBlockSize(rate);
    mWetBuffer.assign(mBlockSize, 0.0f);
    mWetSmoother.SetSampleRate(1, mBlockSize, static_cast<double>(rate));
    mB0 = rate / (rate + kPiTenHz);
    mA1 = (kPiTenHz - rate) / (rate + kPiTenHz);
}

void BitCrusher::ResetImpl(bool) noexcept
{
    mCaptured = false;
    mHp = {};
    mPhase = 0.0f;
    mHeld = {};
    mSlope = {};
    mWetSmoother.Jump(GetParamValue(kWet));
    // Nothing plays from before a reset: the gain starts where its record is.
    mInGain.Jump(InGainTarget());
}

float BitCrusher::InGainTarget() noexcept
{
    const ModuleParameter& record = GetParameterRecord(kInGainCompensated);
    const float db = BitCrusherClamp(GetParamValue(kInGainCompensated), record.GetLow(), record.GetHigh());
    return std::pow(10.0f, db * 0.05f);
}

void BitCrusher::SetPeriod(float factor) noexcept
{
    const float period = factor * mSampleRate / kReferenceRate;
    // "factor > 1" is false for NaN as well; an infinite factor holds the
    // first capture for ever (1/P = 0), which is still finite.
    mPeriod = (factor > 1.0f && period >= 1.0f) ? period : 1.0f;
    mInvPeriod = 1.0f / mPeriod;
}

void BitCrusher::SetBits(float bits) noexcept
{
    const float levels = std::exp2(BitCrusherClamp(bits, kMinBits, kMaxBits));
    mHalfLevels = 0.5f * levels;
    mInvLevels = 1.0f / levels;
    mTwoOverLevels = 2.0f / levels;
}

bool BitCrusher::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kStereoBC))
    {
        // State and outputs exist for two channels only: the count is held to
        // 1..2 (NaN counts as 0, one channel).
        mChannels = GetParamValue(kStereoBC) >= 1.0f ? 2u : 1u;
    }
    if (IsParameterChanged(kBitdepth))
    {
        const float bits = BitCrusherClamp(GetParamValue(kBitdepth), kMinBits, kMaxBits);
        SetBits(bits);
        mThreshold = bits > kDeadZoneBits ? std::exp2(-bits) : kWidestDeadZone;
    }
    if (IsParameterChanged(kDownsample))
        SetPeriod(GetParamValue(kDownsample));
    if (IsParameterChanged(kInGainCompensated))
        mInGain.SetTarget(InGainTarget());
    return true;
}

float BitCrusher::Quantize(float v) const noexcept
{
    if (v > -mThreshold && v < mThreshold)
        return 0.0f;
    float q;
    if (v > 0.0f)
        q = mTwoOverLevels * std::trunc(mHalfLevels * v) + mInvLevels;
    else
        q = -(mTwoOverLevels * std::trunc(-mHalfLevels * v) + mInvLevels);
    return BitCrusherClamp(q, -1.0f, 1.0f);
}

bool BitCrusher::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void BitCrusher::RenderBlock(ProcessBlock& block) noexcept
{
    const float wet =
        BitCrusherClamp(GetParameterRecord(kWet).GetModulatedValue(block, kWetInput), 0.0f, 1.0f);
    mWetSmoother.SetTarget(wet);
    float* wetRow = mWetBuffer.data();
    mWetSmoother.FillBlock(wetRow, mBlockSize);
    // A wet share below 1e-15 is inaudible and would make the wet product of
    // a quiet sample denormal.
    for (uint32_t i = 0; i < mBlockSize; ++i)
        wetRow[i] = wetRow[i] < 1e-15f ? 0.0f : wetRow[i];

    SetPeriod(GetParameterRecord(kDownsample).GetModulatedValue(block, kDownsampleInput));
    SetBits(GetParameterRecord(kBitdepth).GetModulatedValue(block, kBitdepthInput));

    const StereoChannels channels = StereoChannels::Resolve(block, mChannels);
    const uint32_t frames = block.mNumFrames;
    for (uint32_t i = 0; i < frames && channels.mCount > 0; ++i)
    {
        const float w = wetRow[i];
        mInGain.Next();
        const float inputGain = mInGain.GetGain();
        const float invInGain = mInGain.GetInverse();
        for (uint32_t ch = 0; ch < channels.mCount; ++ch)
        {
            const float x = channels.mIn[ch][i];
            // The high-pass runs before the input gain: its state then holds
            // the input itself, never the input at an older gain.
            const float u0 = mB0 * FlushTiny(x);
            const float high = mHp[ch] + u0;
            mHp[ch] = FlushTiny(-(mA1 * high + u0));
            const float o = inputGain * high;

            if (ch == 0)
            {
                mPhase += 1.0f;
                if (mPhase > mPeriod)
                {
                    while (mPhase > mPeriod)
                        mPhase -= mPeriod;
                    mSlope[0] = FlushTiny((o - mHeld[0]) * mInvPeriod);
                    mCaptured = true;
                }
            }
            else if (mCaptured)
            {
                mSlope[1] = FlushTiny((o - mHeld[1]) * mInvPeriod);
                mCaptured = false;
            }
            mHeld[ch] = FlushTiny(BitCrusherClamp(mHeld[ch] + mSlope[ch], -1.0f, 1.0f));

            channels.mOut[ch][i] = (1.0f - w) * x + w * invInGain * Quantize(mHeld[ch]);
        }
    }
    channels.CompleteOutputs(0, frames);
}

} // namespace Velkaro::dsp
