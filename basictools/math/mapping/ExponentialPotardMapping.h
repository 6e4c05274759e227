#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

#include <cmath>

namespace Velkaro::MappingTools
{

// (e^(a x) - 1) k with k = 1 / (e^a - 1): 0 at 0, 1 at 1, steeper with |a|.
// The curve a must be finite and not 0, and k finite and not 0 (e^a must
// not overflow); anything else throws CException at construction.
// Computed as expm1 in double precision: e^(a x) - 1 in single precision
// cancels to a staircase for a small curve. Below kLinearCurveLimit the
// curve is the straight line it then differs from by less than half an ulp.
class ExponentialPotardMapping : public IPotardMapping
{
public:
    explicit ExponentialPotardMapping(float curve);
    // For a curve whose scale was rounded ahead (the fixed curve of type 8).
    ExponentialPotardMapping(float curve, float scale);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;

    float GetCurve() const noexcept { return mCurve; }
    float GetScale() const noexcept { return mScale; }

    // |a| / 8 bounds the distance to the line x, below 1.3e-8 here.
    static constexpr float kLinearCurveLimit = 1e-7f;

protected:
    bool IsLinear() const noexcept { return std::fabs(mCurve) < kLinearCurveLimit; }

    float mCurve;
    float mScale;
    double mExactScale; // k in double precision; mScale may overflow for a tiny curve
};

} // namespace Velkaro::MappingTools
