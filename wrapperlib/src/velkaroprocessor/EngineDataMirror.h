#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace Velkaro::WrapperLib
{

// The data values an engine was last given (a zone's sample path), for as
// many keys as it has room for: a program handed to the engine leaves out
// the data values it holds already, which the engine would otherwise take
// as a new request (a sample to load again). Preallocated; whoever holds
// the engine's slot writes and reads it.
class EngineDataMirror
{
public:
    static constexpr std::size_t kKeys = 16;
    static constexpr std::size_t kMostBytes = 256;

    void Note(std::uint32_t key, const void* data, std::uint32_t size) noexcept
    {
        Entry* free = nullptr;
        for (Entry& entry : mEntries)
        {
            if (entry.mUsed && entry.mKey == key)
            {
                Store(entry, key, data, size);
                return;
            }
            if (!entry.mUsed && free == nullptr)
                free = &entry;
        }
        if (free != nullptr)
            Store(*free, key, data, size);
    }

    bool Holds(std::uint32_t key, const void* data, std::uint32_t size) const noexcept
    {
        for (const Entry& entry : mEntries)
            if (entry.mUsed && entry.mKey == key)
                return entry.mKnown && entry.mSize == size &&
                       (size == 0 || std::memcmp(entry.mBytes.data(), data, size) == 0);
        return false;
    }

private:
    struct Entry
    {
        bool mUsed = false;
        // A value longer than the room is noted as not known.
        bool mKnown = false;
        std::uint32_t mKey = 0;
        std::uint32_t mSize = 0;
        std::array<std::uint8_t, kMostBytes> mBytes{};
    };

    static void Store(Entry& entry, std::uint32_t key, const void* data, std::uint32_t size) noexcept
    {
        entry.mUsed = true;
        entry.mKey = key;
        entry.mKnown = size <= kMostBytes && (size == 0 || data != nullptr);
        entry.mSize = size;
        if (entry.mKnown && size > 0)
            std::memcpy(entry.mBytes.data(), data, size);
    }

    std::array<Entry, kKeys> mEntries{};
};

} // namespace Velkaro::WrapperLib
