#pragma once

#include <cstdint>

namespace Velkaro::dsp
{

// The engine's 32-bit xorshift generator (shifts 13, 17, 5) for noise,
// sample-and-hold and random phases. Owned by value; not thread-safe.
class RandomGenerator
{
public:
    // A seed of 0 takes GetClockSeed() instead.
    explicit RandomGenerator(uint32_t seed = 0) noexcept;

    void SetSeed(uint32_t seed) noexcept { mState = seed; }
    uint32_t GetState() const noexcept { return mState; }

    // One xorshift step; returns the new state.
    uint32_t Next() noexcept
    {
        uint32_t x = mState;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        mState = x;
        return x;
    }

    // 0..1 inclusive: the state in single precision times 2^-32 (states of
    // 2^32 - 128 and above round to exactly 1).
    float NextUnipolar() noexcept { return static_cast<float>(Next()) * 2.3283064e-10f; }
    // -1..1: the state in single precision times 2^-31, minus 1.
    float NextBipolar() noexcept { return static_cast<float>(Next()) * 4.656613e-10f - 1.0f; }

    // The low 32 bits of the system clock's count, never 0 (a zero state
    // would stay 0 forever). Every clock-seeded generator of the engine
    // takes its seed here.
    static uint32_t GetClockSeed() noexcept;

    // Test hook: a non-zero value replaces the clock for GetClockSeed (so a
    // test can reproduce a clock-seeded sequence); 0 restores the clock.
    // Process-wide, thread-safe.
    static void SetClockSeedOverride(uint32_t seed) noexcept;

    // A seed for one of many generators started from one base seed: the
    // same (seed, stream) always gives the same value, neighbouring streams
    // give unrelated ones, and the result is never 0.
    static constexpr uint32_t DeriveSeed(uint32_t seed, uint32_t stream) noexcept
    {
        uint32_t x = seed ^ (stream * 0x9E3779B9u);
        x ^= x >> 16;
        x *= 0x7FEB352Du;
        x ^= x >> 15;
        x *= 0x846CA68Bu;
        x ^= x >> 16;
        return x != 0 ? x : 0x6D2B79F5u;
    }

private:
    uint32_t mState;
};

} // namespace Velkaro::dsp
