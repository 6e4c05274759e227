#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velkaro::WrapperLib
{

// One user sample as a sample parameter stores it: a path relative to
// entry mEntryIndex of table mIndexerId, or absolute when the entry is -1.
struct AudioSampleRecord
{
    static constexpr std::size_t kPathBytes = 256;

    char mPath[kPathBytes] = {};
    std::uint64_t mLength = 0;
    std::int32_t mIndexerId = -1;
    std::int32_t mEntryIndex = -1;

    AudioSampleRecord() = default;
    // The path is cut to 255 characters.
    AudioSampleRecord(const std::string& path, int indexerId, int entryIndex);
    // Reads the stored form; a failure is logged ("parameters", error)
    // and leaves the fields read before it (the empty record otherwise).
    explicit AudioSampleRecord(const std::string& stored);
    AudioSampleRecord(const void* bytes, std::size_t count);

    std::string Serialize() const;
    // The path text: its length characters, never past the buffer.
    std::string GetPath() const;
};

} // namespace Velkaro::WrapperLib
