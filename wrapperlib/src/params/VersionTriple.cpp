/*
 * Turns version text into three comparable integers by cutting it at its first two dots and
 * reading the leading digits of each piece.
 */
#include "wrapperlib/src/params/VersionTriple.h"

#include <limits>

namespace Velkaro::WrapperLib
{

namespace
{

int32_t ReadVersionTripleDigits(std::string_view text) noexcept
{
    int64_t value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value is at most the int32 maximum before the next one and
        // the int64 cannot overflow, however long the text.
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

} // namespace

VersionTriple ParseVersionTriple(std::string_view text) noexcept
{
    VersionTriple version;
    version.mMajor = ReadVersionTripleDigits(text);
    const std::size_t firstDot = text.find('.');
    if (firstDot == std::string_view::npos)
        return version;
    const std::string_view afterFirst = text.substr(firstDot + 1);
    version.mMinor = ReadVersionTripleDigits(afterFirst);
    // For "2.10b.3", afterFirst is "10b.3", which gives minor 10 and patch 3.
    const std::size_t secondDot = afterFirst.find('.');
    if (secondDot != std::string_view::npos)
        version.mPatch = ReadVersionTripleDigits(afterFirst.substr(secondDot + 1));
    return version;
}

} // namespace Velkaro::WrapperLib
