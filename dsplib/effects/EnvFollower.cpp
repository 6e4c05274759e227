#include "dsplib/effects/EnvFollower.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/PlainClamp.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::dsp
{

namespace
{

constexpr float kTimeConstantsPerTime = 5.0f;
constexpr float kLongestWindowMs = 100.0f;
constexpr uint32_t kWindowSpare = 5;    // frames beyond the longest window
constexpr double kSumFloor = 1e-10;     // below: the running sum is 0 (drift and silence)
constexpr float kEnvelopeFloor = 1e-6f; // below: the envelope is 0

std::vector<std::string> EnvFollowerParameterNames()
{
    return {"Attack", "Release", "RMSWindowDurationMs", "FixedLinearGain", "StereoInput"};
}

} // namespace

void EnvFollower::DelayLineDouble::Clear() noexcept
{
    for (double& v : mData)
        v = 0.0;
    mPosition = 0;
}

double EnvFollower::DelayLineDouble::Read(uint32_t delay) const noexcept
{
    const uint32_t size = GetSize();
    return mData[(mPosition + size - delay % size) % size];
}

void EnvFollower::DelayLineDouble::Write(double value) noexcept
{
    mData[mPosition] = value;
    if (++mPosition >= GetSize())
        mPosition = 0;
}

EnvFollower::EnvFollower(const std::string& name)
    : UnitModule(name, kNumInputs, kNumOutputs, EnvFollowerParameterNames())
{
    using MappingTools::PotardMappingType::Linear;
    SetParameterMapping(kAttack, Linear, false, 0.001f, 5.0f);
    SetParameterMapping(kRelease, Linear, false, 0.001f, 5.0f);
    SetParameterMapping(kRMSWindowDurationMs, Linear, false, 0.0f, kLongestWindowMs);
    SetParameterMapping(kFixedLinearGain, Linear, false, 0.0f, 100.0f);
    SetParameterPlain(kAttack, 0.005f);
    SetParameterPlain(kRelease, 0.01f);
    SetParameterPlain(kRMSWindowDurationMs, 10.0f);
    SetParameterPlain(kFixedLinearGain, 1.4142135f);
    SetParameter(kStereoInput, 0.0f);
    // The line must exist before any block, even one that comes before the
    // owner sets a rate.
    mLine.SetSize(static_cast<uint32_t>(mSampleRate * 0.001f * kLongestWindowMs) + kWindowSpare);
}

EnvFollower::~EnvFollower() = default;

void EnvFollower::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mLine.SetSize(static_cast<uint32_t>(rate * 0.001f * kLongestWindowMs) + kWindowSpare);
}

void EnvFollower::ResetImpl(bool) noexcept
{
    mEnvelope = 0.0f;
    mLine.Clear();
    mSum = 0.0;
}

float EnvFollower::Coefficient(float seconds) const noexcept
{
    // Held to the record's range: 0 s would divide by 0 and a negative time
    // would give a coefficient outside 0..1, an unstable smoother.
    const float t = ClampToRecord(seconds, GetParameterRecord(kAttack));
    return 1.0f - std::exp(-kTimeConstantsPerTime / (t * mSampleRate));
}

bool EnvFollower::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kAttack))
        mAttackCoefficient = Coefficient(GetParamValue(kAttack));
    if (IsParameterChanged(kRelease))
        mReleaseCoefficient = Coefficient(GetParamValue(kRelease));
    if (IsParameterChanged(kStereoInput))
        mStereo = GetParameter(kStereoInput) > 0.5f;
    if (IsParameterChanged(kRMSWindowDurationMs))
    {
        // Held to 0..100 ms: the window line holds the longest window, and a
        // longer one would read contributions that are not in it.
        const float ms =
            ClampToRecord(GetParamValue(kRMSWindowDurationMs), GetParameterRecord(kRMSWindowDurationMs));
        const uint32_t w = static_cast<uint32_t>(ms * 0.001f * mSampleRate);
        mWindow = std::min(std::max(w, 1u), mLine.GetSize() - kWindowSpare);
        mInvWindow = 1.0 / static_cast<double>(mWindow);
        mRms = w > 1;
        ResetImpl(false);
        SetFirstBlock(true);
    }
    if (IsParameterChanged(kFixedLinearGain))
        mGain = ClampToRecord(GetParamValue(kFixedLinearGain), GetParameterRecord(kFixedLinearGain));
    return true;
}

bool EnvFollower::ProcessImpl(ProcessBlock& block) noexcept
{
    const float* left = block.mInputs != nullptr && block.mNumInputs > 0 ? block.mInputs[0] : nullptr;
    const float* right = block.mInputs != nullptr && block.mNumInputs > 1 ? block.mInputs[1] : nullptr;
    float* out = block.mOutputs != nullptr && block.mNumOutputs > 0 ? block.mOutputs[0] : nullptr;
    if (out == nullptr)
        return true;
    if (left == nullptr)
    {
        std::fill(out, out + block.mNumFrames, 0.0f);
        return true;
    }
    // Without a right input the stereo detector falls back to the left one
    // instead of reading through a null buffer.
    const bool stereo = mStereo && right != nullptr;
    for (uint32_t i = 0; i < block.mNumFrames; ++i)
    {
        const float d = stereo ? (std::fabs(left[i]) + std::fabs(right[i])) * 0.5f : std::fabs(left[i]);
        float target;
        if (mRms)
        {
            const double q = static_cast<double>(d) * static_cast<double>(d) * mInvWindow;
            mSum = mSum - mLine.Read(mWindow) + q;
            // Also catches NaN and infinity (inf - inf), so one bad input
            // frame does not hold the detector for ever.
            if (!(mSum >= kSumFloor) || !std::isfinite(mSum))
                mSum = 0.0;
            mLine.Write(std::isfinite(q) ? q : 0.0);
            target = mSum > 0.0 ? mGain * static_cast<float>(std::sqrt(mSum)) : 0.0f;
        }
        else
        {
            target = mGain * d;
        }
        if (!std::isfinite(target))
            target = 0.0f;
        const float c = target >= mEnvelope ? mAttackCoefficient : mReleaseCoefficient;
        mEnvelope += (target - mEnvelope) * c;
        // Only a fall towards a target under the floor ends at 0: snapping
        // on the way up would hold the envelope at 0 under any quiet input
        // whose first attack step stays below the floor.
        if (mEnvelope < kEnvelopeFloor && target < kEnvelopeFloor)
            mEnvelope = 0.0f;
        out[i] = mEnvelope;
    }
    return true;
}

} // namespace Velkaro::dsp
