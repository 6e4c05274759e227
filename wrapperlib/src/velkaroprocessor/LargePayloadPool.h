#pragma once

// Blocks reserved on the message thread for engine notifications too large
// for the payload ring, so that a notification that may not be lost never
// needs the system allocator on the audio thread. The audio thread takes a
// free block; the message thread gives it back once it has delivered it.
// The blocks are fresh pages: resident only once a payload has used them.

#include "basictools/ZeroedMemory.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Velkaro::WrapperLib
{

class LargePayloadPool
{
public:
    static constexpr std::size_t kBlockCount = 4;
    static constexpr std::size_t kBlockBytes = 64u * 1024u;

    LargePayloadPool();

    // Audio thread: a free block for `size` bytes, or null when every block
    // is in flight or the payload is larger than a block.
    void* Take(std::size_t size) noexcept;
    // Message thread: the block is free again; false when the payload is
    // not one of the pool's blocks.
    bool Give(const void* payload) noexcept;
    bool Holds(const void* payload) const noexcept;
    // Frees every block (both sides quiet).
    void Clear() noexcept;

private:
    std::array<ZeroedArray<uint8_t>, kBlockCount> mBlocks;
    std::array<std::atomic<bool>, kBlockCount> mInFlight{};
};

} // namespace Velkaro::WrapperLib
