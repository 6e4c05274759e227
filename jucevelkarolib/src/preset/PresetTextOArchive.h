#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>

#include "jucevelkarolib/src/preset/PresetArchiveClasses.h"
#include "jucevelkarolib/src/preset/PresetArchiveError.h"
#include "jucevelkarolib/src/preset/PresetArchiveTraits.h"

namespace Velkaro::JuceVelkaroLib
{

// Writes the preset text archive in the one form every stored preset uses:
// header "22 serialization::archive 10", tokens separated by one space,
// texts as byte length, one space and the raw bytes, floats with 8
// significant digits, class information before the first object of each
// type, and a newline at the end. The form is pinned: newer archive
// libraries write a newer header that older readers of preset files refuse.
//
// Records archive themselves through a serialize(archive, version) member
// template that branches on Archive::is_saving.
class PresetTextOArchive
{
public:
    using is_saving = std::true_type;
    using is_loading = std::false_type;

    static constexpr unsigned kLibraryVersion = 10;

    // Writes the header at once.
    explicit PresetTextOArchive(std::ostream& out);

    PresetTextOArchive(const PresetTextOArchive&) = delete;
    PresetTextOArchive& operator=(const PresetTextOArchive&) = delete;

    template <class T> PresetTextOArchive& operator&(T& value)
    {
        Save(value);
        return *this;
    }

    // Ends the archive with its newline and flushes; throws
    // PresetArchiveError when the stream failed at any point.
    void Finish();

    // One top-level object as a whole archive.
    template <class T> static void Write(std::ostream& out, T& object)
    {
        PresetTextOArchive archive(out);
        archive& object;
        archive.Finish();
    }

private:
    template <class T> void Save(T& value)
    {
        using namespace PresetArchiveTraits;
        if constexpr (std::is_same_v<T, std::string>)
            WriteText(value);
        else if constexpr (std::is_same_v<T, bool>)
            WriteToken(value ? "1" : "0");
        else if constexpr (std::is_same_v<T, float>)
            WriteFloat(value);
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
            WriteSigned(static_cast<int64_t>(value));
        else if constexpr (std::is_integral_v<T>)
            WriteUnsigned(static_cast<uint64_t>(value));
        else if constexpr (kIsBareList<T>)
        {
            WriteUnsigned(value.size());
            WriteUnsigned(0);
            for (auto& element : value)
                Save(element);
        }
        else if constexpr (IsVector<T>::value)
        {
            ClassInformation<T>();
            WriteUnsigned(value.size());
            WriteUnsigned(ItemVersion<typename T::value_type>());
            for (auto& element : value)
                Save(element);
        }
        else if constexpr (IsMap<T>::value)
        {
            ClassInformation<T>();
            WriteUnsigned(value.size());
            WriteUnsigned(0);
            for (auto& entry : value)
            {
                ClassInformation<typename T::value_type>();
                SaveKey(entry.first);
                Save(entry.second);
            }
        }
        else
        {
            ClassInformation<T>();
            value.serialize(*this, kClassVersion<T>);
        }
    }

    template <class K> void SaveKey(const K& key)
    {
        static_assert(PresetArchiveTraits::kIsPrimitive<K>, "map keys are texts or numbers");
        if constexpr (std::is_same_v<K, std::string>)
            WriteText(key);
        else
        {
            K copy = key;
            Save(copy);
        }
    }

    template <class T> void ClassInformation()
    {
        if (mClassInfoWritten.Find<T>() != nullptr)
            return;
        mClassInfoWritten.Add<T>(PresetArchiveTraits::kClassVersion<T>);
        WriteUnsigned(0); // tracking level: never tracked
        WriteUnsigned(PresetArchiveTraits::kClassVersion<T>);
    }

    void WriteToken(const char* text, std::size_t length);
    void WriteToken(const char* text);
    void WriteText(const std::string& text);
    void WriteSigned(int64_t value);
    void WriteUnsigned(uint64_t value);
    void WriteFloat(float value);

    void Flush();

    // Tokens gather here and reach the stream in large writes: the stream's
    // own calls cost a sentry each.
    std::ostream& mOut;
    std::string mPending;
    bool mFirstToken = true;
    PresetArchiveClasses mClassInfoWritten;
};

} // namespace Velkaro::JuceVelkaroLib
