/*
 * Holds one parameter value as a tagged union and moves it between three forms: float, inline
 * bytes and an owned heap block. The setters pass through ReleaseHeap before they change form, and
 * ReleaseHeap leaves a valid float 0, so mKind names the live union member. Copies go through
 * SetFloat or SetData, while moves take the storage over as it is and reset the source, so that
 * only one value frees the block.
 */
#include "wrapperlib/interfaces/ParamValue.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <cstring>
#include <utility>

namespace Velkaro::WrapperLib
{

ParamValue::ParamValue() noexcept
{
    mStorage.number = 0.0f;
}

ParamValue::ParamValue(float value) noexcept
{
    mStorage.number = value;
}

ParamValue::ParamValue(const void* bytes, std::size_t length) : ParamValue()
{
    SetData(bytes, length);
}

ParamValue::~ParamValue()
{
    ReleaseHeap();
}

// The delegated constructor makes this a float 0 first, because the assignment reads mKind to
// release the old contents.
ParamValue::ParamValue(const ParamValue& other) : ParamValue()
{
    *this = other;
}

ParamValue& ParamValue::operator=(const ParamValue& other)
{
    if (this == &other)
        return *this;
    if (other.IsFloat())
        SetFloat(other.mStorage.number);
    else
        SetData(other.GetData(), other.GetSize());
    return *this;
}

ParamValue::ParamValue(ParamValue&& other) noexcept
    : mStorage(other.mStorage), mSize(other.mSize), mKind(other.mKind)
{
    // Without this reset both values would point to one heap block and both destructors would
    // delete it.
    other.mStorage.number = 0.0f;
    other.mSize = 4;
    other.mKind = kFloat;
}

ParamValue& ParamValue::operator=(ParamValue&& other) noexcept
{
    if (this == &other)
        return *this;
    // The own block goes first, since the next line overwrites the only pointer to it.
    ReleaseHeap();
    mStorage = other.mStorage;
    mSize = other.mSize;
    mKind = other.mKind;
    other.mStorage.number = 0.0f;
    other.mSize = 4;
    other.mKind = kFloat;
    return *this;
}

void ParamValue::ReleaseHeap() noexcept
{
    if (mKind == kHeapData)
        delete[] mStorage.heap.bytes;
    mKind = kFloat;
    mStorage.number = 0.0f;
    mSize = 4;
}

void ParamValue::SetFloat(float value) noexcept
{
    ReleaseHeap();
    mStorage.number = value;
}

bool ParamValue::SetData(const void* bytes, std::size_t length)
{
    if (length <= kInlineCapacity)
    {
        // Copy first: the source may be this value's own heap block.
        std::uint8_t copy[kInlineCapacity]{};
        if (bytes != nullptr && length > 0)
            std::memcpy(copy, bytes, length);
        ReleaseHeap();
        std::memcpy(mStorage.inlineBytes, copy, kInlineCapacity);
        mKind = kInlineData;
        mSize = static_cast<std::uint32_t>(length);
        return false;
    }
    // With a capacity of 100, lengths 50 to 100 stay in the block; 49 or 101 take a new one, so a
    // value that shrinks does not hold on to a far larger block.
    const bool reuse =
        mKind == kHeapData && mStorage.heap.capacity >= length && mStorage.heap.capacity <= 2 * length;
    if (reuse)
    {
        if (bytes == nullptr)
            std::memset(mStorage.heap.bytes, 0, length);
        else if (bytes != mStorage.heap.bytes)
            std::memmove(mStorage.heap.bytes, bytes, length);
        mSize = static_cast<std::uint32_t>(length);
        return true;
    }
    // The new block is allocated and filled before the old one is released: bytes may point into
    // the old block, and a throwing new leaves the value as it was.
    auto* block = new std::uint8_t[length];
    if (bytes != nullptr)
        std::memcpy(block, bytes, length);
    else
        std::memset(block, 0, length);
    ReleaseHeap();
    mStorage.heap.bytes = block;
    mStorage.heap.capacity = length;
    mKind = kHeapData;
    mSize = static_cast<std::uint32_t>(length);
    return true;
}

float ParamValue::GetFloat() const
{
    if (IsFloat())
        return mStorage.number;
    GetLogger().Log("internal", CLog::Error, "GetFloat called on a ParamValue containing data.");
    return 0.0f;
}

const std::uint8_t* ParamValue::GetData() const noexcept
{
    return mKind == kHeapData ? mStorage.heap.bytes : mStorage.inlineBytes;
}

std::uint8_t* ParamValue::GetData() noexcept
{
    return mKind == kHeapData ? mStorage.heap.bytes : mStorage.inlineBytes;
}

std::size_t ParamValue::GetCapacity() const noexcept
{
    return mKind == kHeapData ? mStorage.heap.capacity : kInlineCapacity;
}

std::size_t ParamValue::GetHeapCapacity() const noexcept
{
    return mKind == kHeapData ? mStorage.heap.capacity : 0;
}

std::size_t ParamValue::CopyTo(void* buffer, std::size_t capacity) const noexcept
{
    if (buffer == nullptr)
        return 0;
    // A float is written whole or not at all, so a room of 3 gives 0. Data is cut: 10 bytes into a
    // room of 6 give 6.
    const std::size_t count = IsFloat() ? (capacity >= 4 ? 4 : 0) : (mSize < capacity ? mSize : capacity);
    if (count > 0)
        std::memcpy(buffer, GetData(), count);
    return count;
}

bool ParamValue::operator==(const ParamValue& other) const noexcept
{
    if (IsFloat() != other.IsFloat())
        return false;
    // The two self-comparisons fail for a NaN, which would otherwise pass both order tests; 0 and
    // -0 count as equal.
    if (IsFloat())
        return !(mStorage.number < other.mStorage.number) && !(mStorage.number > other.mStorage.number) &&
               mStorage.number == mStorage.number && other.mStorage.number == other.mStorage.number;
    return mSize == other.mSize && (mSize == 0 || std::memcmp(GetData(), other.GetData(), mSize) == 0);
}

bool ParamValue::operator==(float value) const noexcept
{
    return IsFloat() && *this == ParamValue(value);
}

} // namespace Velkaro::WrapperLib
