#pragma once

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
};

} // namespace Velkaro::WrapperLib
