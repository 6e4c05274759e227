#pragma once

// Bytes of engine notifications on their way from the audio thread to the
// message thread. The audio thread allocates payloads strictly in order; the
// message thread releases them in the same order and publishes its release
// position atomically. Payloads above 8192 bytes never come from the ring.
// The bytes are fresh zeroed pages: only those payloads have reached are
// resident.

#include "basictools/ZeroedMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Velkaro::WrapperLib
{

class PayloadRing
{
public:
    static constexpr std::size_t kLargestPayload = 8192;
    static constexpr std::size_t kWrapThreshold = 32768;
    static constexpr std::size_t kBytes = kWrapThreshold + kLargestPayload + 1;

    PayloadRing();

    // Audio thread: room for `size` bytes, or null when the ring cannot take
    // them.
    void* Allocate(std::size_t size) noexcept;
    // Message thread: checks a payload popped from the queue starts where
    // the next release is due; throws std::logic_error "forgot to free".
    void CheckNextPayload(const void* payload) const;
    // Message thread: releases the oldest payload; throws std::logic_error
    // "invalid free" (null) or "double free" (not the oldest).
    void Release(const void* payload, std::size_t size);
    // Forgets every payload (both sides quiet).
    void Clear() noexcept;

    bool Holds(const void* payload) const noexcept;

private:
    std::size_t ExpectedStart() const noexcept;

    // kBytes of them are the ring's; at least the mapping size, so that they
    // are always fresh pages.
    ZeroedArray<uint8_t> mBytes;
    std::size_t mAllocation = 0;
    std::atomic<std::size_t> mRelease{0};
};

} // namespace Velkaro::WrapperLib
