#pragma once

#include <atomic>
#include <cstdint>

// What the test engine library records of the values the plug-in sets on
// its engines, in order, for the tests that check what is sent and when,
// and how many processors it made and destroyed.
// The library exports it as "GetTestEngineSetLog"; a test finds it in the
// already loaded library with dlsym.
struct TestEngineSetCall
{
    uint32_t mIndex = 0;
    float mValue = 0.0f; // the size, for a data value
    bool mData = false;
};

struct TestEngineSetLog
{
    static constexpr uint32_t kCapacity = 256;
    // Calls past the capacity are counted but not kept.
    std::atomic<uint32_t> mCount{0};
    TestEngineSetCall mCalls[kCapacity];
    std::atomic<uint32_t> mProcessorsMade{0};
    std::atomic<uint32_t> mProcessorsDestroyed{0};

    void Record(uint32_t index, float value, bool data) noexcept
    {
        const uint32_t at = mCount.fetch_add(1, std::memory_order_relaxed);
        if (at < kCapacity)
            mCalls[at] = TestEngineSetCall{index, value, data};
    }
};

using TestEngineSetLogEntry = TestEngineSetLog* (*)();
