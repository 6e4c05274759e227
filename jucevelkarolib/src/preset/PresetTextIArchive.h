#pragma once

#include <cstdint>
#include <istream>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "jucevelkarolib/src/preset/PresetArchiveClasses.h"
#include "jucevelkarolib/src/preset/PresetArchiveError.h"
#include "jucevelkarolib/src/preset/PresetArchiveTraits.h"

namespace Velkaro::JuceVelkaroLib
{

// Reads the preset text archive of archive library version 10 and earlier,
// with any class version the records accept. Input comes from outside (host
// state, files, bundles), so nothing it says is trusted: a text or count
// never exceeds the bytes the stream still holds, texts are read in pieces
// as the bytes actually arrive, no collection is reserved ahead, every token
// must parse whole as the number it stands for, and any fault throws
// PresetArchiveError. Callers read into a scratch record and keep it only on
// success.
class PresetTextIArchive
{
public:
    using is_saving = std::false_type;
    using is_loading = std::true_type;

    static constexpr unsigned kNewestLibraryVersion = 10;

    // Reads and checks the header at once.
    explicit PresetTextIArchive(std::istream& in);

    PresetTextIArchive(const PresetTextIArchive&) = delete;
    PresetTextIArchive& operator=(const PresetTextIArchive&) = delete;

    template <class T> PresetTextIArchive& operator&(T& value)
    {
        Load(value);
        return *this;
    }

    unsigned GetLibraryVersion() const { return mLibraryVersion; }

    // One top-level object from a whole archive. The stream is left after the
    // object's last token, so a second archive may follow.
    template <class T> static void Read(std::istream& in, T& object)
    {
        PresetTextIArchive archive(in);
        archive& object;
    }

private:
    template <class T> void Load(T& value)
    {
        using namespace PresetArchiveTraits;
        if constexpr (std::is_same_v<T, std::string>)
            ReadText(value);
        else if constexpr (std::is_same_v<T, bool>)
            value = ReadBool();
        else if constexpr (std::is_same_v<T, float>)
            value = ReadFloat();
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
            value = static_cast<T>(ReadSigned(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        else if constexpr (std::is_integral_v<T>)
            value = static_cast<T>(ReadUnsigned(std::numeric_limits<T>::max()));
        else if constexpr (kIsBareList<T>)
        {
            const uint64_t count = ReadCount();
            ReadItemVersion();
            T loaded;
            for (uint64_t i = 0; i < count; ++i)
                Load(loaded.emplace_back());
            value = std::move(loaded);
        }
        else if constexpr (IsVector<T>::value)
        {
            ClassInformation<T>();
            const uint64_t count = ReadCount();
            ReadItemVersion();
            T loaded;
            for (uint64_t i = 0; i < count; ++i)
                Load(loaded.emplace_back());
            value = std::move(loaded);
        }
        else if constexpr (IsMap<T>::value)
        {
            ClassInformation<T>();
            const uint64_t count = ReadCount();
            ReadItemVersion();
            // The entries the map held are spares: each is read over (its
            // texts keep their room) and moved into the new map, and only
            // when none is left is a new one made. What the map held does
            // not change what it holds after.
            T loaded;
            for (uint64_t i = 0; i < count; ++i)
            {
                ClassInformation<typename T::value_type>();
                if (!value.empty())
                {
                    auto entry = value.extract(value.begin());
                    Load(entry.key());
                    Load(entry.mapped());
                    // A key stored twice keeps its first value. Archives are
                    // written in key order: the end is where each key goes.
                    loaded.insert(loaded.end(), std::move(entry));
                    continue;
                }
                typename T::key_type key{};
                typename T::mapped_type mapped{};
                Load(key);
                Load(mapped);
                loaded.emplace_hint(loaded.end(), std::move(key), std::move(mapped));
            }
            value = std::move(loaded);
        }
        else
        {
            const unsigned version = ClassInformation<T>();
            value.serialize(*this, version);
        }
    }

    // Reads the class information on the first object of a type and gives
    // the class version that applies to every object of the type.
    template <class T> unsigned ClassInformation()
    {
        if (const unsigned* known = mClassVersions.Find<T>())
            return *known;
        ReadTrackingLevel();
        const unsigned version = static_cast<unsigned>(ReadUnsigned(UINT32_MAX));
        mClassVersions.Add<T>(version);
        return version;
    }

    // The next whitespace-delimited token; throws at the end of the stream.
    std::string ReadToken();
    void ReadText(std::string& out);
    bool ReadBool();
    float ReadFloat();
    int64_t ReadSigned(int64_t lowest, int64_t highest);
    uint64_t ReadUnsigned(uint64_t highest);
    uint64_t ReadCount();
    void ReadItemVersion();
    void ReadTrackingLevel();
    // Bytes left in a seekable stream, or UINT64_MAX when it cannot tell.
    uint64_t RemainingBytes() const;
    int NextChar();
    int PeekChar();

    // Read straight from the buffer: the stream's own calls cost a sentry per
    // character. The size is taken once; what was consumed is counted.
    std::streambuf* mBuffer;
    uint64_t mSize = UINT64_MAX;
    uint64_t mConsumed = 0;
    unsigned mLibraryVersion = 0;
    PresetArchiveClasses mClassVersions;
};

} // namespace Velkaro::JuceVelkaroLib
