#pragma once

#include "basictools/Exception.h"
#include "basictools/NumberText.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// The value forms of the processor contents file, read the same way in every
// reader and independent of the process's numeric locale (hosts change it).
namespace Velkaro::WrapperLib::ContentValues
{

inline std::string_view SkipLeadingBlanks(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    return text.substr(i);
}

// The leading decimal floating-point number as strtod reads it in the "C"
// locale; *consumed receives how many characters it took (0 when there is
// none, and the value is 0).
inline double LeadingDouble(std::string_view text, std::size_t* consumed = nullptr) noexcept
{
    return NumberText::LeadingDouble(text, consumed);
}

// atoi's reading (blanks, sign, digits; 0 without digits), saturated.
inline int32_t LeadingInt(std::string_view text) noexcept
{
    std::string_view body = SkipLeadingBlanks(text);
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-'))
    {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    int64_t value = 0;
    for (const char c : body)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// A strict decimal integer: text that does not start with one throws the
// standard conversion error.
inline int32_t StrictInt(const std::string& text)
{
    return std::stoi(text);
}

// An expression's value that is about to become an integer count or index:
// refused when it is not finite or its integer part does not fit.
inline int32_t CheckedInt32(double value, const std::string& what)
{
    if (!std::isfinite(value) ||
        std::trunc(value) < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        std::trunc(value) > static_cast<double>(std::numeric_limits<int32_t>::max()))
        ThrowCException(what + ": value out of range");
    return static_cast<int32_t>(std::trunc(value));
}

} // namespace Velkaro::WrapperLib::ContentValues
