#pragma once

#include <cstddef>
#include <cstdint>

namespace Velkaro::WrapperLib
{

// The value of one parameter: a normalised float, or bytes for a data
// parameter. Up to 16 bytes live inside the value, longer data in a heap
// block the value owns. A new or moved-from value is the float 0.
class ParamValue
{
public:
    enum Kind : std::uint8_t
    {
        kInlineData = 0,
        kHeapData = 1,
        kFloat = 2,
    };
    static constexpr std::size_t kInlineCapacity = 16;

    ParamValue() noexcept;
    explicit ParamValue(float value) noexcept;
    ParamValue(const void* bytes, std::size_t length);
    ~ParamValue();

    ParamValue(const ParamValue& other);
    ParamValue& operator=(const ParamValue& other);
    ParamValue(ParamValue&& other) noexcept;
    ParamValue& operator=(ParamValue&& other) noexcept;

    void SetFloat(float value) noexcept;
    // Bytes of any length under 4 GiB; a null source fills with zeros. A
    // heap block is reused while its capacity is at least the length and at
    // most twice it, so a value that keeps its size does not allocate on
    // every set. Answers whether the value now lives on the heap.
    bool SetData(const void* bytes, std::size_t length);

    // The float of a float value; a data value logs and yields 0.
    float GetFloat() const;
    // The bytes of the value: a float gives its own four bytes.
    const std::uint8_t* GetData() const noexcept;
    std::uint8_t* GetData() noexcept;
    std::size_t GetSize() const noexcept { return mSize; }
    Kind GetKind() const noexcept { return mKind; }
    bool IsFloat() const noexcept { return mKind == kFloat; }
    bool IsData() const noexcept { return mKind != kFloat; }
    // Capacity of the heap block, 0 while the value is inline or a float.
    std::size_t GetHeapCapacity() const noexcept;
    // Room of the heap block, or the inline room.
    std::size_t GetCapacity() const noexcept;
    // Writes the float's four bytes, or min(size, capacity) data bytes;
    // answers the count written.
    std::size_t CopyTo(void* buffer, std::size_t capacity) const noexcept;

    // Floats compare as numbers; data by size and bytes; a float never equals
    // data. A NaN equals nothing, not even itself: were it equal to every
    // number, a change away from a NaN left by a damaged state (or to one)
    // would look like no change, and the parameter's listeners would not
    // hear of it.
    bool operator==(const ParamValue& other) const noexcept;
    bool operator!=(const ParamValue& other) const noexcept { return !(*this == other); }
    bool operator==(float value) const noexcept;
    bool operator!=(float value) const noexcept { return !(*this == value); }

private:
    void ReleaseHeap() noexcept;

    struct HeapBlock
    {
        std::uint8_t* bytes;
        std::size_t capacity;
    };
    union Storage
    {
        float number;
        std::uint8_t inlineBytes[kInlineCapacity];
        HeapBlock heap;
    };
    static_assert(sizeof(Storage) == kInlineCapacity);

    Storage mStorage;
    // Packed with the kind into one word: a parameter's data is far below
    // 4 GiB.
    std::uint32_t mSize{4};
    Kind mKind{kFloat};
};

} // namespace Velkaro::WrapperLib
