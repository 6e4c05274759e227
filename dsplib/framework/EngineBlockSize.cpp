#include "dsplib/framework/EngineBlockSize.h"

#include <cmath>

namespace Velkaro::dsp
{

uint32_t GetEngineBlockSize(float sampleRate) noexcept
{
    // No usable rate (0, negative, above the maximum; NaN fails the
    // comparison as well) gets the default block.
    if (!(sampleRate > 0.0f && sampleRate <= kMaxEngineSampleRate))
        return kDefaultEngineBlockSize;
    // Single precision on purpose: the product at 22050 Hz is exactly 5.5
    // and must round up, as the plug-in's buffering expects.
    const float quarterBlocks = sampleRate * 0.0002494331f;
    const long rounded = std::lround(quarterBlocks); // halves away from zero
    return rounded > 1 ? static_cast<uint32_t>(rounded) * 4u : 4u;
}

} // namespace Velkaro::dsp
