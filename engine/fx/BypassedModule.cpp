/*
 * Passes the first two inputs straight through to the outputs, with no change to the samples, and
 * fills an output with silence when no input can feed it.
 */
#include "engine/fx/BypassedModule.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Velkaro::engine
{

BypassedModule::BypassedModule()
    : dsp::UnitModule(std::string(), kNumInputs, kNumOutputs, std::vector<std::string>{"BypassUselessParam"})
{
}

BypassedModule::~BypassedModule() = default;

bool BypassedModule::ProcessImpl(dsp::ProcessBlock& block) noexcept
{
    if (block.mOutputs == nullptr)
        return true;
    const uint32_t frames = block.mNumFrames;
    const uint32_t channels = std::min(kNumOutputs, block.mNumOutputs);
    auto input = [&](uint32_t c) -> const float*
    { return block.mInputs != nullptr && c < block.mNumInputs ? block.mInputs[c] : nullptr; };
    for (uint32_t c = 0; c < channels; ++c)
    {
        float* out = block.mOutputs[c];
        if (out == nullptr)
            continue;
        // An absent channel falls back to input 0, the mono case. Equal pointers below mean the
        // block is processed in place and the samples are already there.
        const float* in = input(c) != nullptr ? input(c) : input(0);
        if (in == nullptr)
            std::fill(out, out + frames, 0.0f);
        else if (in != out)
            std::copy(in, in + frames, out);
    }
    return true;
}

} // namespace Velkaro::engine
