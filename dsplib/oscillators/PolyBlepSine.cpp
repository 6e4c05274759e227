#include "dsplib/oscillators/PolyBlepSine.h"

#include "dsplib/oscillators/PolyBlepKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& SineParameterNames()
{
    static const std::vector<std::string> names = {"On", "HSSlave", "HSPhase0", "AAOn", "FMOn"};
    return names;
}

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

PolyBlepSine::PolyBlepSine() : UnitModule("PolyBlepSine", 5, 1, SineParameterNames()) {}

PolyBlepSine::~PolyBlepSine() = default;

void PolyBlepSine::SetSampleRateImpl(float /*rate*/) {}

void PolyBlepSine::ResetImpl(bool /*full*/) noexcept
{
    ClearLastJump();
}

bool PolyBlepSine::Prepare(ProcessBlock& /*block*/) noexcept
{
    if (IsParameterChanged(kOn))
    {
        mOn = GetParamValue(kOn) >= 0.5f;
        ClearLastJump();
    }
    const bool syncChanged = IsParameterChanged(kHSSlave) || IsParameterChanged(kAAOn);
    if (IsParameterChanged(kHSSlave))
        mSlave = GetParamValue(kHSSlave) >= 0.5f;
    if (IsParameterChanged(kAAOn))
        mAA = GetParamValue(kAAOn) >= 0.5f;
    if (syncChanged)
    {
        mSync = mSlave && mAA;
        ClearLastJump();
    }
    if (IsParameterChanged(kFMOn))
        mFM = GetParamValue(kFMOn) >= 0.5f;
    if (IsParameterChanged(kHSPhase0))
    {
        mPhase0 = GetParamValue(kHSPhase0);
        mSinPhase0 = std::sin(kTwoPi * mPhase0);
        mCosPhase0 = std::cos(kTwoPi * mPhase0);
    }
    return true;
}

bool PolyBlepSine::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* out = block.mOutputs[0];
    if (!mOn)
    {
        std::fill_n(out, frames, 0.0f);
        return true;
    }
    const float* phase = block.mInputs[0];
    if (!mSync)
    {
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = std::sin(kTwoPi * phase[i]);
        return true;
    }

    using namespace polyblep;
    const float* increment = block.mInputs[1];
    const float* event = block.mInputs[2];
    const float* toNext = block.mInputs[3];
    const float* sinceLast = block.mInputs[4];
    const float blockDt = frames > 0 ? increment[0] : 0.0f;
    for (uint32_t i = 0; i < frames; ++i)
    {
        if (event[i] != 0.0f)
        {
            mLastJump = mComingJump;
            mLastSlope = mComingSlope;
        }
        const float dt = mFM ? blockDt : increment[i];
        const float s = std::fabs(dt);
        float y = std::sin(kTwoPi * phase[i]);
        const float tn = toNext[i];
        if (tn >= 0.0f && tn < 2.0f)
        {
            // The angle just before the coming reset, not wrapped.
            const float angle = kTwoPi * (phase[i] + dt * tn);
            mComingJump = 0.5f * (std::sin(angle) - mSinPhase0);
            mComingSlope = kPi * (std::cos(angle) - mCosPhase0);
            y += StepResidual(tn) * mComingJump + s * RampResidual(tn) * mComingSlope;
        }
        const float tp = sinceLast[i];
        if (tp >= 0.0f && tp < 2.0f)
            y += -StepResidual(tp) * mLastJump + s * RampResidual(tp) * mLastSlope;
        out[i] = y;
    }
    return true;
}

} // namespace Velkaro::dsp
