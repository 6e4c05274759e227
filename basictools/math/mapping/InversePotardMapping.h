#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// A curve whose plain value's reciprocal moves linearly with the knob: with
// the owner's range lo..hi, the plain value runs from hi at 0 to lo at 1.
// The range must stay on one side of 0 and hi must be above lo (checked in
// that order, both CException); a non-finite end is refused as well.
class InversePotardMapping final : public IPotardMapping
{
public:
    InversePotardMapping(float lo, float hi);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;

    float GetLow() const noexcept { return mLow; }
    float GetHigh() const noexcept { return mHigh; }

private:
    float mLow;
    float mInverseHigh;
    float mHigh;
    float mInverseLow;
};

} // namespace Velkaro::MappingTools
