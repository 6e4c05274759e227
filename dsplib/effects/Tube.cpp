#include "dsplib/effects/Tube.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/PlainClamp.h"

#include <cmath>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

// A work point of exactly 0 would make the offset 0 / 0.
constexpr float kZeroWorkPoint = 0.000001f;

std::vector<std::string> TubeParameterNames()
{
    return {"Thresh", "Drive"};
}

} // namespace

Tube::Tube() : UnitModule("Tube", kNumInputs, kNumOutputs, TubeParameterNames())
{
    using MappingTools::PotardMappingType::Linear;
    SetParameterMapping(kThresh, Linear, false, -1.0f, 1.0f);
    SetParameterMapping(kDrive, Linear, false, 1.0f, 1000.0f);
}

Tube::~Tube() = default;

void Tube::SetSampleRateImpl(float) {}

void Tube::ResetImpl(bool) noexcept {}

bool Tube::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kThresh) || IsParameterChanged(kDrive))
    {
        // Held to their ranges: a drive of 0 divides by zero at every sample
        // and a work point beyond +-1 lets e^(D Q) overflow the offset.
        const float q = ClampToRecord(GetParamValue(kThresh), GetParameterRecord(kThresh));
        mWorkPoint = q == 0.0f ? kZeroWorkPoint : q;
        mDrive = ClampToRecord(GetParamValue(kDrive), GetParameterRecord(kDrive));
        if (!(mDrive > 0.0f))
            mDrive = 1.0f;
        // The same single-precision terms as the curve at x = 0, so silence
        // cancels exactly; where e^(D Q) overflows the offset is -0.
        mOffset = mWorkPoint / -std::expm1(mDrive * mWorkPoint);
    }
    return true;
}

float Tube::Shape(float x) const noexcept
{
    const float u = x - mWorkPoint;
    if (u == 0.0f)
        return 1.0f / mDrive + mOffset;
    // expm1 keeps the quotient exact where D u is small and 1 - e^(-D u)
    // would cancel.
    return u / -std::expm1(-mDrive * u) + mOffset;
}

bool Tube::ProcessImpl(ProcessBlock& block) noexcept
{
    if (block.mOutputs == nullptr || block.mNumOutputs == 0 || block.mOutputs[0] == nullptr)
        return true;
    float* out = block.mOutputs[0];
    const float* in = block.mInputs != nullptr && block.mNumInputs > 0 ? block.mInputs[0] : nullptr;
    const uint32_t frames = block.mNumFrames;
    if (in == nullptr)
    {
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = 0.0f;
        return true;
    }
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        out[i] = Shape(in[i]);
        out[i + 1] = Shape(in[i + 1]);
        out[i + 2] = Shape(in[i + 2]);
        out[i + 3] = Shape(in[i + 3]);
    }
    for (; i < frames; ++i)
        out[i] = Shape(in[i]);
    return true;
}

} // namespace Velkaro::dsp
