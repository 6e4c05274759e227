#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Velkaro::Platform
{

// Every block handed out here starts on a 64-byte boundary: one cache line,
// and enough for any SIMD load width the engine uses.
inline constexpr std::size_t kAlignedMemoryAlignment = 64;

// Allocate count floats / bytes, 64-byte aligned and not initialised. A count
// of 0 gives null; an allocation that fails throws std::bad_alloc. Not for the
// audio thread.
float* AllocateAlignedFloats(std::size_t count);
std::uint8_t* AllocateAlignedBytes(std::size_t count);

// Releases a block from either allocator; null is ignored. Never pass memory
// from anywhere else.
void FreeAligned(void* block) noexcept;

// Owning pointers over the allocators above, for wrappers that keep their
// buffers for their lifetime.
struct AlignedMemoryDeleter
{
    void operator()(void* block) const noexcept { FreeAligned(block); }
};
using AlignedFloatPtr = std::unique_ptr<float[], AlignedMemoryDeleter>;
using AlignedBytePtr = std::unique_ptr<std::uint8_t[], AlignedMemoryDeleter>;

// Allocated and zero-filled.
AlignedFloatPtr MakeAlignedFloats(std::size_t count);
AlignedBytePtr MakeAlignedBytes(std::size_t count);

inline bool IsAligned(const void* pointer, std::size_t alignment = kAlignedMemoryAlignment) noexcept
{
    return reinterpret_cast<std::uintptr_t>(pointer) % alignment == 0;
}

} // namespace Velkaro::Platform
