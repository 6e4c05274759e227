/*
 * Runs the fixed steps around a module's own hooks, so that an accepted rate ends in a full reset,
 * and the first-block flag is raised by a reset and cleared by a block that passes the channel
 * check.
 */
#include "dsplib/framework/Module.h"

#include "dsplib/framework/EngineBlockSize.h"

#include <utility>

namespace Velkaro::dsp
{

Module::Module(std::string name, uint32_t maxInputs, uint32_t maxOutputs)
    : mName(std::move(name)), mMaxInputs(maxInputs), mMaxOutputs(maxOutputs)
{
}

Module::~Module() = default;

void Module::SetSampleRate(float rate)
{
    // NaN fails the comparison and is ignored like a rate above the maximum.
    if (rate <= GetMaxSampleRate())
    {
        SetSampleRateImpl(rate);
        Reset(true);
    }
}

float Module::GetMaxSampleRate() const noexcept
{
    return kMaxEngineSampleRate;
}

void Module::Terminate() {}

void Module::Reset(bool full) noexcept
{
    ResetImpl(full);
    mFirstBlock = true;
}

bool Module::Process(ProcessBlock& block) noexcept
{
    if (!AcceptsChannels(block))
        return false;
    const bool result = ProcessImpl(block);
    // Cleared only after ProcessImpl, which can therefore still see the flag during the first
    // block.
    mFirstBlock = false;
    return result;
}

} // namespace Velkaro::dsp
