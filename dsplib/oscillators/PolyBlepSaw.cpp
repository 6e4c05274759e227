#include "dsplib/oscillators/PolyBlepSaw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& SawParameterNames()
{
    static const std::vector<std::string> names = {"on", "HSSlave", "HSPhase0", "AAOn", "FMOn"};
    return names;
}

// The saw with its wrap corrected ahead and behind (the same expression for
// both signs of dt).
inline float BandLimitedSaw(float phase, float invS) noexcept
{
    using namespace polyblep;
    return 2.0f * phase - 1.0f - StepResidualWithin(phase * invS) + StepResidualWithin((1.0f - phase) * invS);
}

} // namespace

PolyBlepSaw::PolyBlepSaw() : PolyBlepSyncWaveform("PolyBlepSaw", 5, SawParameterNames()) {}

PolyBlepSaw::~PolyBlepSaw() = default;

bool PolyBlepSaw::Prepare(ProcessBlock& /*block*/) noexcept
{
    PrepareSwitches(kFMOn);
    return true;
}

bool PolyBlepSaw::ProcessImpl(ProcessBlock& block) noexcept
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
    const float blockDt = frames > 0 ? increment[0] : 0.0f;

    if (mAA && mSlave)
    {
        const polyblep::SawShape shape;
        const float* event = block.mInputs[2];
        const float* toNext = block.mInputs[3];
        const float* sinceLast = block.mInputs[4];
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float dt = mFM ? increment[i] : blockDt;
            out[i] = polyblep::SyncSample(shape, mMemory, phase[i], mPhase0, dt, dt, toNext[i], sinceLast[i],
                                          event[i] != 0.0f);
        }
        return true;
    }
    if (mAA && mFM)
    {
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float s = std::fabs(increment[i]);
            out[i] = s != 0.0f ? BandLimitedSaw(phase[i], 1.0f / s) : 2.0f * phase[i] - 1.0f;
        }
        return true;
    }
    if (mAA && blockDt != 0.0f)
    {
        const float invS = 1.0f / std::fabs(blockDt);
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = BandLimitedSaw(phase[i], invS);
        return true;
    }
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = 2.0f * phase[i] - 1.0f;
    return true;
}

} // namespace Velkaro::dsp
