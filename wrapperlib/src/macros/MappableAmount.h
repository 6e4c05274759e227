#pragma once

#include <cstdint>

#include "wrapperlib/src/macros/EnvelopeParams.h"

namespace Velkaro::WrapperLib
{

// One destination row that points at a parameter: what drives it and the
// parameters that hold its amount, range, envelope and shown values. -1:
// the row has no parameter of that role (no amount: a direct mapping).
struct MappableAmount
{
    int32_t mSource = -1;
    // -1: read the source parameter's value.
    float mPosition = -1.0f;
    int32_t mBaseValue = -1;
    int32_t mTotalValue = -1;
    int32_t mMinValue = -1;
    int32_t mMaxValue = -1;
    int32_t mAmount = -1;
    EnvelopeParams mEnvelope;
};

} // namespace Velkaro::WrapperLib
