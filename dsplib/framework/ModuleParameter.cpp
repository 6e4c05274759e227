#include "dsplib/framework/ModuleParameter.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/ProcessBlock.h"

#include <cmath>
#include <utility>

namespace Velkaro::dsp
{

namespace
{

// NaN counts as 0, so a bad value never reaches a curve or a table index.
float ClampUnit(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

MappingTools::ParamMapping DefaultMapping()
{
    MappingTools::ParamMapping mapping;
    MappingTools::PotardMappingUtils::SetupMapping(mapping, MappingTools::PotardMappingType::Linear, -1, 0.0f,
                                                   1.0f, 1.0f, 0.5f);
    return mapping;
}

} // namespace

ModuleParameter::ModuleParameter() : mMapping(DefaultMapping()) {}

ModuleParameter::ModuleParameter(std::string name) : mMapping(DefaultMapping()), mName(std::move(name)) {}

ModuleParameter::ModuleParameter(std::string name, uint32_t kind, bool inverted, float min, float max,
                                 float shapeA, float shapeB)
    : mName(std::move(name))
{
    SetMapping(kind, inverted, min, max, shapeA, shapeB);
}

ModuleParameter::ModuleParameter(std::string name, uint32_t count, float start, float step)
    : mMapping(DefaultMapping()), mName(std::move(name))
{
    SetDiscrete(count, start, step);
}

void ModuleParameter::SetNormalizedValue(float normalized) noexcept
{
    mNormalized = normalized;
    mState = kStatePlainStale;
}

void ModuleParameter::SetPlainValue(float plain) noexcept
{
    mPlain = plain;
    mState = kStateNormalizedStale;
}

bool ModuleParameter::UpdateNormalizedValue(float normalized) noexcept
{
    const bool changed = normalized != GetNormalizedValue();
    SetNormalizedValue(normalized);
    return changed;
}

bool ModuleParameter::UpdatePlainValue(float plain) noexcept
{
    const bool changed = plain != GetPlainValue();
    SetPlainValue(plain);
    return changed;
}

float ModuleParameter::DiscreteToPlain(float normalized) const noexcept
{
    // Value k for n in [k/count, (k+1)/count); n = 1 and above select the far
    // end. Below 0 (or NaN) selects the near end instead of running off the
    // range, which a table lookup by the plain value would not survive.
    float offset = std::fabs(mStep) * std::floor(normalized * mStepCount);
    const float span = mHigh - mLow;
    offset = offset > 0.0f ? (offset < span ? offset : span) : 0.0f;
    return mStep >= 0.0f ? mLow + offset : mHigh - offset;
}

float ModuleParameter::MappedToPlain(float normalized) const noexcept
{
    const float n = ClampUnit(mInverted ? 1.0f - normalized : normalized);
    const MappingTools::IPotardMapping* curve = mMapping.mMapping;
    if (curve == nullptr)
        return mMapping.mMin + (mMapping.mMax - mMapping.mMin) * n;
    const float y = curve->Map(n);
    return curve->ReturnsPlainValues() ? y : mMapping.mMin + (mMapping.mMax - mMapping.mMin) * y;
}

float ModuleParameter::NormalizedToPlain(float normalized) const noexcept
{
    switch (mKind)
    {
    case kIdentity:
        return normalized;
    case kDiscrete:
        return DiscreteToPlain(normalized);
    default:
        return MappedToPlain(normalized);
    }
}

float ModuleParameter::PlainToNormalized(float plain) const noexcept
{
    if (mKind == kIdentity)
        return plain;
    if (mKind == kDiscrete)
    {
        const float span = mHigh - mLow;
        // A one-value range has nothing to choose: it sits at 0.
        if (span == 0.0f)
            return 0.0f;
        return mStep < 0.0f ? (mHigh - plain) / span : (plain - mLow) / span;
    }
    const MappingTools::IPotardMapping* curve = mMapping.mMapping;
    float x = plain;
    if (curve == nullptr || !curve->ReturnsPlainValues())
    {
        const float min = mMapping.mMin;
        const float max = mMapping.mMax;
        const float lower = min < max ? min : max;
        const float upper = min < max ? max : min;
        x = x > lower ? (x < upper ? x : upper) : lower;
        x = max == min ? 0.0f : (x - min) / (max - min);
    }
    float n = curve == nullptr ? x : curve->Unmap(x);
    if (mInverted)
        n = 1.0f - n;
    return ClampUnit(n);
}

void ModuleParameter::NormalizedBlockToPlain(float* dst, const float* src, uint32_t count) const noexcept
{
    switch (mKind)
    {
    case kIdentity:
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = src[i];
        return;
    case kDiscrete:
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = DiscreteToPlain(src[i]);
        return;
    default:
        break;
    }
    for (uint32_t i = 0; i < count; i += 4)
        for (uint32_t j = i; j < i + 4 && j < count; ++j)
            dst[j] = ClampUnit(mInverted ? 1.0f - src[j] : src[j]);
    const MappingTools::IPotardMapping* curve = mMapping.mMapping;
    if (curve != nullptr)
        curve->MapBlock(dst, count);
    if (curve == nullptr || !curve->ReturnsPlainValues())
    {
        const float min = mMapping.mMin;
        const float scale = mMapping.mMax - mMapping.mMin;
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = min + scale * dst[i];
    }
}

float ModuleParameter::GetModulatedNormalizedValue(const ProcessBlock& block, uint32_t input) noexcept
{
    if (IsInputConnected(block, input))
        return ClampUnit(GetNormalizedValue() + block.mInputs[input][0]);
    return GetNormalizedValue();
}

float ModuleParameter::GetModulatedValue(const ProcessBlock& block, uint32_t input) noexcept
{
    if (IsInputConnected(block, input))
        return ApplyModulation(block.mInputs[input][0]);
    return GetPlainValue();
}

float ModuleParameter::ApplyModulation(float offset) noexcept
{
    const float position = ClampUnit(GetNormalizedValue() + offset);
    if (!mModulatedValid || position != mModulatedPosition)
    {
        mModulatedPlain = NormalizedToPlain(position);
        mModulatedPosition = position;
        mModulatedValid = true;
    }
    return mModulatedPlain;
}

void ModuleParameter::GetModulatedValueBlock(const ProcessBlock& block, uint32_t input, float* out) noexcept
{
    const uint32_t frames = block.mNumFrames;
    if (IsInputConnected(block, input))
    {
        const float base = GetNormalizedValue();
        const float* modulation = block.mInputs[input];
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = ClampUnit(base + modulation[i]);
        NormalizedBlockToPlain(out, out, frames);
        return;
    }
    const float plain = GetPlainValue();
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = plain;
}

void ModuleParameter::RestartValues() noexcept
{
    // The plain value is derived from the normalised start value rather than
    // set to the low end: an inverted, descending or self-scaled mapping maps
    // normalised 0 elsewhere, and a read-back must give what the DSP uses.
    mNormalized = 0.0f;
    mPlain = NormalizedToPlain(0.0f);
    mState = kStateValid;
    mModulatedValid = false;
}

void ModuleParameter::SetMapping(uint32_t kind, bool inverted, float min, float max, float shapeA,
                                 float shapeB)
{
    // Built aside first: an unknown kind throws and leaves the record as it was.
    MappingTools::ParamMapping mapping;
    MappingTools::PotardMappingUtils::SetupMapping(mapping, kind, -1, min, max, shapeA, shapeB);
    mMapping = mapping;
    mKind = kind;
    mInverted = inverted;
    mLow = min;
    mHigh = max;
    RestartValues();
}

void ModuleParameter::SetDiscrete(uint32_t count, float start, float step) noexcept
{
    mKind = kDiscrete;
    mStepCount = static_cast<float>(count);
    mStep = step;
    const float span = count > 0 ? static_cast<float>(count - 1) * step : 0.0f;
    if (step >= 0.0f)
    {
        mLow = start;
        mHigh = start + span;
    }
    else
    {
        mLow = start + span;
        mHigh = start;
    }
    RestartValues();
}

void ModuleParameter::SetExplicitMapping(const MappingTools::ParamMapping& mapping) noexcept
{
    mMapping = mapping;
    mKind = kExplicitMapping;
    // The record follows the mapping's own direction; dropping its inversion
    // would run the knob backwards.
    mInverted = mapping.mInverted;
    mLow = mapping.mMin;
    mHigh = mapping.mMax;
    RestartValues();
}

} // namespace Velkaro::dsp
