#include "dsplib/oscillators/PolyBlepSquare.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& ParameterNames()
{
    static const std::vector<std::string> names = {"on", "HSSlave", "HSPhase0", "AAOn", "PulseWidth", "PWMOn", "FMOn"};
    return names;
}

void SetWidth(polyblep::SquareShape& shape, float width) noexcept
{
    // NaN counts as 0.
    shape.mWidth = width > 0.0f ? (width < 1.0f ? width : 1.0f) : 0.0f;
}

// The two steps corrected ahead and behind (the same expression for both
// signs of dt).
inline float BandLimited(const polyblep::SquareShape& shape, float phase, float /*s*/, float invS) noexcept
{
    using namespace polyblep;
    const float w = shape.mWidth;
    const float t = phase < w ? phase - w + 1.0f : phase - w;
    return (phase < w ? 1.0f : -1.0f) + StepResidualWithin(phase * invS) -
           StepResidualWithin((1.0f - phase) * invS) - StepResidualWithin(t * invS) +
           StepResidualWithin((1.0f - t) * invS);
}

} // namespace

PolyBlepSquare::PolyBlepSquare() : UnitModule("PolyBlepSquare", 6, 1, ParameterNames())
{
    // No width until the first Prepare after a hard reset pulls one.
    mShape.mWidth = -1.0f;
}

PolyBlepSquare::~PolyBlepSquare() = default;

void PolyBlepSquare::SetSampleRateImpl(float /*rate*/) {}

void PolyBlepSquare::ResetImpl(bool /*full*/) noexcept
{
    mMemory.mLast = 0.0f;
}

bool PolyBlepSquare::Prepare(ProcessBlock& /*block*/) noexcept
{
    if (IsParameterChanged(kOn))
    {
        mOn = GetParamValue(kOn) >= 0.5f;
        mMemory.mLast = 0.0f;
    }
    if (IsParameterChanged(kHSSlave))
    {
        mSlave = GetParamValue(kHSSlave) >= 0.5f;
        mMemory.mLast = 0.0f;
    }
    if (IsParameterChanged(kAAOn))
        mAA = GetParamValue(kAAOn) >= 0.5f;
    if (IsParameterChanged(kPWMOn))
        mPWM = GetParamValue(kPWMOn) >= 0.5f;
    if (IsParameterChanged(kFMOn))
        mFM = GetParamValue(kFMOn) >= 0.5f;
    if (IsParameterChanged(kHSPhase0))
        mPhase0 = GetParamValue(kHSPhase0);
    if (IsParameterChanged(kPulseWidth))
        SetWidth(mShape, GetParamValue(kPulseWidth));
    return true;
}

bool PolyBlepSquare::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* out = block.mOutputs[0];
    if (!mOn)
    {
        std::fill_n(out, frames, 0.0f);
        return true;
    }
    const float* phase = block.mInputs[0];
    const float* increment = block.mInputs[1];
    const float* width = mPWM ? block.mInputs[5] : nullptr;
    const float blockDt = frames > 0 ? increment[0] : 0.0f;

    if (mAA && mSlave)
    {
        const float* event = block.mInputs[2];
        const float* toNext = block.mInputs[3];
        const float* sinceLast = block.mInputs[4];
        for (uint32_t i = 0; i < frames; ++i)
        {
            if (width != nullptr)
                SetWidth(mShape, width[i] - std::floor(width[i]));
            // The reset's own phase and slope follow each sample's increment;
            // sign, distances and window follow the block's unless FM is on.
            const float dt = mFM ? increment[i] : blockDt;
            out[i] = polyblep::SyncSample(mShape, mMemory, phase[i], mPhase0, dt, increment[i], toNext[i],
                                          sinceLast[i], event[i] != 0.0f);
        }
        return true;
    }
    const bool perSampleDt = mFM;
    const float blockS = std::fabs(blockDt);
    const float blockInvS = blockS != 0.0f ? 1.0f / blockS : 0.0f;
    for (uint32_t i = 0; i < frames; ++i)
    {
        if (width != nullptr)
            SetWidth(mShape, width[i] - std::floor(width[i]));
        const float s = perSampleDt ? std::fabs(increment[i]) : blockS;
        if (!mAA || s == 0.0f)
        {
            out[i] = mShape.Value(phase[i], mShape.FirstSegment(phase[i]));
            continue;
        }
        const float invS = perSampleDt ? 1.0f / s : blockInvS;
        out[i] = BandLimited(mShape, phase[i], s, invS);
    }
    return true;
}

} // namespace Velkaro::dsp
