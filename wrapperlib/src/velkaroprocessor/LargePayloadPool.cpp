/*
 * Hands out a few fixed blocks by scanning one in-flight flag per block, which Take sets and Give
 * or Clear resets.
 */
#include "wrapperlib/src/velkaroprocessor/LargePayloadPool.h"

namespace Velkaro::WrapperLib
{

LargePayloadPool::LargePayloadPool()
{
    for (auto& block : mBlocks)
        block = ZeroedArray<uint8_t>(kBlockBytes);
    for (auto& flag : mInFlight)
        flag.store(false, std::memory_order_relaxed);
}

void* LargePayloadPool::Take(std::size_t size) noexcept
{
    // A payload of exactly 65536 bytes still fits; a small one occupies a whole block too.
    if (size > kBlockBytes)
        return nullptr;
    for (std::size_t i = 0; i < kBlockCount; ++i)
    {
        // Only the audio thread takes: a block seen free stays free until
        // this store publishes it as taken.
        if (!mInFlight[i].load(std::memory_order_acquire))
        {
            mInFlight[i].store(true, std::memory_order_relaxed);
            // The block still holds the bytes of its last use; nothing zeroes it again.
            return mBlocks[i].data();
        }
    }
    return nullptr;
}

bool LargePayloadPool::Give(const void* payload) noexcept
{
    for (std::size_t i = 0; i < kBlockCount; ++i)
        if (mBlocks[i].data() == payload)
        {
            // Pairs with the acquire load in Take: the message thread's reads of the payload are
            // finished before the audio thread can overwrite the block.
            mInFlight[i].store(false, std::memory_order_release);
            return true;
        }
    return false;
}

// Matches start addresses only, whether or not the block is in flight.
bool LargePayloadPool::Holds(const void* payload) const noexcept
{
    for (const auto& block : mBlocks)
        if (block.data() == payload)
            return true;
    return false;
}

void LargePayloadPool::Clear() noexcept
{
    for (auto& flag : mInFlight)
        flag.store(false, std::memory_order_release);
}

} // namespace Velkaro::WrapperLib
