#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace Velkaro::simd
{

// Allocator whose blocks start on an Alignment-byte boundary (16 by default,
// the width of the four-float vector operations of the audio path). Used for
// every sample buffer that block code reads four floats at a time.
template <class T, std::size_t Alignment = 16> struct aligned_allocator
{
    static_assert(Alignment >= alignof(T) && (Alignment & (Alignment - 1)) == 0,
                  "alignment must be a power of two no smaller than the type's");

    using value_type = T;

    template <class U> struct rebind
    {
        using other = aligned_allocator<U, Alignment>;
    };

    aligned_allocator() noexcept = default;
    template <class U> aligned_allocator(const aligned_allocator<U, Alignment>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(Alignment)));
    }

    void deallocate(T* pointer, std::size_t) noexcept
    {
        ::operator delete(pointer, std::align_val_t(Alignment));
    }

    template <class U> bool operator==(const aligned_allocator<U, Alignment>&) const noexcept { return true; }
};

// A float vector whose data() is 16-byte aligned.
using AlignedFloatVector = std::vector<float, aligned_allocator<float, 16>>;

} // namespace Velkaro::simd
