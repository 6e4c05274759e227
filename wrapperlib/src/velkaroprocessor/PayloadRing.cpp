/*
 * Hands out payload space from one circular byte array, using a write position and an atomic
 * release position. Equal positions mean an empty ring, so a wrapped allocation must end strictly
 * below the release position. Both sides follow one wrap rule, that a position above 32768
 * continues at offset 0, so Release can predict where the oldest payload starts without stored
 * lengths.
 */
#include "wrapperlib/src/velkaroprocessor/PayloadRing.h"

#include <algorithm>
#include <stdexcept>

namespace Velkaro::WrapperLib
{

PayloadRing::PayloadRing() : mBytes(std::max(kBytes, zeroed_memory::kMappedBytes)) {}

void* PayloadRing::Allocate(std::size_t size) noexcept
{
    if (size > kLargestPayload)
        return nullptr;
    const std::size_t allocation = mAllocation;
    const std::size_t release = mRelease.load(std::memory_order_acquire);
    std::size_t offset = 0;
    if (allocation >= release)
    {
        // The highest start, 32768, plus the largest payload, 8192, ends at 40960, inside the
        // 40961 bytes.
        if (allocation <= kWrapThreshold)
            offset = allocation;
        else if (size < release)
            offset = 0;
        else
            return nullptr;
    }
    else if (allocation + size < release && allocation <= kWrapThreshold)
    {
        offset = allocation;
    }
    else
    {
        return nullptr;
    }
    mAllocation = offset + size;
    return mBytes.data() + offset;
}

std::size_t PayloadRing::ExpectedStart() const noexcept
{
    const std::size_t release = mRelease.load(std::memory_order_relaxed);
    return release <= kWrapThreshold ? release : 0;
}

bool PayloadRing::Holds(const void* payload) const noexcept
{
    const auto* bytes = static_cast<const uint8_t*>(payload);
    return bytes >= mBytes.data() && bytes < mBytes.data() + kBytes;
}

void PayloadRing::CheckNextPayload(const void* payload) const
{
    if (static_cast<const uint8_t*>(payload) != mBytes.data() + ExpectedStart())
        throw std::logic_error("forgot to free");
}

void PayloadRing::Release(const void* payload, std::size_t size)
{
    if (payload == nullptr)
        throw std::logic_error("invalid free");
    const std::size_t start = ExpectedStart();
    if (static_cast<const uint8_t*>(payload) != mBytes.data() + start)
        throw std::logic_error("double free");
    // Pairs with the acquire load in Allocate: reads of the payload finish before its bytes can be
    // handed out again.
    mRelease.store(start + size, std::memory_order_release);
}

void PayloadRing::Clear() noexcept
{
    mAllocation = 0;
    mRelease.store(0, std::memory_order_release);
}

} // namespace Velkaro::WrapperLib
