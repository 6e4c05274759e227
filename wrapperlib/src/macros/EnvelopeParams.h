#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

// The parameters of one destination's amount envelope.
struct EnvelopeParams
{
    int32_t mPointCount = -1;
    std::vector<uint32_t> mX;
    std::vector<uint32_t> mY;

    // The points whose two coordinates are both known.
    std::size_t CompletePoints() const { return std::min(mX.size(), mY.size()); }
};

} // namespace Velkaro::WrapperLib
