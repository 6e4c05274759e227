/*
 * Turns SQLite result rows into standard containers and plain values; each callback casts its
 * context without a check, so the caller must pass exactly the type its callback expects.
 */
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace Velkaro::JuceVelkaroLib
{

int CollectTexts(void* context, int columnCount, char** values, char**)
{
    auto& texts = *static_cast<std::vector<std::string>*>(context);
    for (int i = 0; i < columnCount; ++i)
        if (values[i] != nullptr)
            texts.emplace_back(values[i]);
    return 0;
}

int CollectSingleText(void* context, int columnCount, char** values, char**)
{
    if (columnCount == 1)
        *static_cast<std::string*>(context) = values[0] != nullptr ? values[0] : "";
    return 0;
}

int CollectCount(void* context, int columnCount, char** values, char**)
{
    if (columnCount != 1 || values[0] == nullptr)
        return 0;
    const char* text = values[0];
    // strtoull would skip leading blanks and accept a sign, reading "-1" as 18446744073709551615,
    // so the first character must be a digit.
    if (*text < '0' || *text > '9')
        return 0;
    errno = 0;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text, &end, 10);
    // A number beyond 64 bits sets errno to ERANGE and leaves the target as it was; "12abc" still
    // counts as 12.
    if (errno == 0 && end != text)
        *static_cast<uint64_t*>(context) = static_cast<uint64_t>(number);
    return 0;
}

int CollectCharacteristicPairs(void* context, int columnCount, char** values, char**)
{
    if (columnCount < 2 || values[0] == nullptr || values[1] == nullptr)
        return 0;
    auto& pairs = *static_cast<std::map<std::string, std::vector<std::string>>*>(context);
    // Rows ("Warm", "Tone") and ("Dark", "Tone") give the entry "Tone" with the list Warm, Dark;
    // duplicates are kept.
    pairs[values[1]].emplace_back(values[0]);
    return 0;
}

int CollectNameSet(void* context, int columnCount, char** values, char**)
{
    if (columnCount > 0 && values[0] != nullptr)
        static_cast<std::set<std::string>*>(context)->insert(values[0]);
    return 0;
}

} // namespace Velkaro::JuceVelkaroLib
