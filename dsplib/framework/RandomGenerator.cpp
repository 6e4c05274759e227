/*
 * Chooses a generator's starting state: the given seed, or for 0 the clock's low bits unless a
 * non-zero process-wide override is set.
 */
#include "dsplib/framework/RandomGenerator.h"

#include <atomic>
#include <chrono>

namespace Velkaro::dsp
{

namespace
{
std::atomic<uint32_t> gClockSeedOverride{0};
}

RandomGenerator::RandomGenerator(uint32_t seed) noexcept : mState(seed != 0 ? seed : GetClockSeed()) {}

uint32_t RandomGenerator::GetClockSeed() noexcept
{
    // Relaxed order is enough: the seed is a lone value and no other data is published through it.
    const uint32_t forced = gClockSeedOverride.load(std::memory_order_relaxed);
    if (forced != 0)
        return forced;
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    const uint32_t seed = static_cast<uint32_t>(static_cast<uint64_t>(ticks));
    // A zero state never leaves 0: the generator would be silent for good.
    return seed != 0 ? seed : 1u;
}

void RandomGenerator::SetClockSeedOverride(uint32_t seed) noexcept
{
    gClockSeedOverride.store(seed, std::memory_order_relaxed);
}

} // namespace Velkaro::dsp
