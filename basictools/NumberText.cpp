/*
 * Parses and prints floating-point text through std::from_chars and std::to_chars, which take no
 * notice of the locale. Read does the scanning for both kinds of reader and hands back value,
 * length and range flag in one Reading. Leading passes that on as it is, while Strict turns an
 * empty or out-of-range one into an exception. Print does the writing for Fixed and General, which
 * settle the precision and the buffer room first.
 */
#include "basictools/NumberText.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace Velkaro::NumberText
{
namespace
{

bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c, bool hex) noexcept
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Whether a number the type cannot hold lies beyond its range rather than
// below it: the place of its leading digit moved by its exponent is positive.
bool IsBeyondRange(std::string_view number, bool hex) noexcept
{
    // from_chars gives one error for too large and too small alike, so the text has to tell them
    // apart. "1e400" has one integer digit and exponent 400: 1 + 400 is positive, hence beyond.
    // "0.001e-400" has two zeros after the point: -2 - 400 is negative, hence below.
    std::size_t i = 0;
    long long integerDigits = 0;
    long long zerosAfterPoint = 0;
    bool significant = false;
    for (; i < number.size() && IsDigit(number[i], hex); ++i)
    {
        significant = significant || number[i] != '0';
        if (significant)
            ++integerDigits;
    }
    if (i < number.size() && number[i] == '.')
        for (++i; i < number.size() && IsDigit(number[i], hex); ++i)
        {
            if (!significant && number[i] == '0')
                ++zerosAfterPoint;
            else
                significant = true;
        }
    long long exponent = 0;
    // The caller passes just the characters from_chars matched, so what stopped the digit loops
    // here is the exponent letter, which the increment skips.
    if (i < number.size())
    {
        bool negative = false;
        if (++i < number.size() && (number[i] == '+' || number[i] == '-'))
            negative = number[i++] == '-';
        for (; i < number.size() && IsDigit(number[i], false); ++i)
            if (exponent < 1'000'000'000'000LL)
                exponent = exponent * 10 + (number[i] - '0');
        exponent = negative ? -exponent : exponent;
    }
    // A hexadecimal digit holds four bits and its exponent counts bits.
    const long long scale = hex ? 4 : 1;
    const long long lead = integerDigits > 0 ? integerDigits * scale : -zerosAfterPoint * scale;
    return lead + exponent > 0;
}

template <typename T> struct Reading
{
    // The defaults mean "no number": a successful read takes at least one character, so mUsed
    // stays 0 only when nothing was read.
    T mValue = 0;
    std::size_t mUsed = 0;
    bool mOutOfRange = false;
};

template <typename T> Reading<T> Read(std::string_view text) noexcept
{
    Reading<T> reading;
    std::size_t i = 0;
    // from_chars skips no white space and accepts no plus sign, so both are consumed here.
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign of its own: a second sign is no number.
    if (begin == end || *begin == '+' || *begin == '-')
        return reading;

    T value = 0;
    const char* stop = nullptr;
    bool outOfRange = false;
    bool hex = false;
    // The hex format of from_chars expects no "0x", so the prefix is stepped over. Testing the
    // third character keeps a sign after the prefix from being read: "0x-5" yields 0 with one
    // character used.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X') &&
        (IsDigit(begin[2], true) || begin[2] == '.'))
    {
        const auto result = std::from_chars(begin + 2, end, value, std::chars_format::hex);
        if (result.ec != std::errc::invalid_argument)
        {
            stop = result.ptr;
            outOfRange = result.ec == std::errc::result_out_of_range;
            hex = true;
        }
    }
    if (stop == nullptr)
    {
        // Also "0x" without hexadecimal digits, which reads as its "0".
        const auto result = std::from_chars(begin, end, value, std::chars_format::general);
        if (result.ec == std::errc::invalid_argument)
            return reading;
        stop = result.ptr;
        outOfRange = result.ec == std::errc::result_out_of_range;
    }
    // On a range error from_chars leaves value untouched, so infinity or zero is filled in here.
    if (outOfRange)
    {
        const char* digits = hex ? begin + 2 : begin;
        value = IsBeyondRange(std::string_view(digits, static_cast<std::size_t>(stop - digits)), hex)
                    ? std::numeric_limits<T>::infinity()
                    : T(0);
    }
    // Applying the sign last lets zero keep it: "-1e-400" gives -0.0.
    reading.mValue = negative ? -value : value;
    // Counted from the start of text, blanks, sign and prefix included: "  -2.5x" gives 6.
    reading.mUsed = static_cast<std::size_t>(stop - text.data());
    reading.mOutOfRange = outOfRange;
    return reading;
}

template <typename T> T Leading(std::string_view text, std::size_t* used) noexcept
{
    const Reading<T> reading = Read<T>(text);
    if (used != nullptr)
        *used = reading.mUsed;
    return reading.mValue;
}

template <typename T> T Strict(std::string_view text, std::size_t* used, const char* name)
{
    const Reading<T> reading = Read<T>(text);
    // Both checks come before *used is written, so a throw leaves the caller's count as it was.
    if (reading.mUsed == 0)
        throw std::invalid_argument(name);
    if (reading.mOutOfRange)
        throw std::out_of_range(name);
    if (used != nullptr)
        *used = reading.mUsed;
    return reading.mValue;
}

template <typename... Format> std::string Print(std::size_t room, double value, Format... format)
{
    std::string text(room, '\0');
    // to_chars writes no terminator and returns the end, which sets the final length; too little
    // room would give an empty string.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format...);
    text.resize(result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text.data()) : 0);
    return text;
}

} // namespace

double LeadingDouble(std::string_view text, std::size_t* used) noexcept
{
    return Leading<double>(text, used);
}

float LeadingFloat(std::string_view text, std::size_t* used) noexcept
{
    return Leading<float>(text, used);
}

double StrictDouble(std::string_view text, std::size_t* used)
{
    return Strict<double>(text, used, "stod");
}

float StrictFloat(std::string_view text, std::size_t* used)
{
    return Strict<float>(text, used, "stof");
}

std::string Fixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 6;
    // Sign, the 309 integer digits of the largest double, point, decimals.
    return Print(static_cast<std::size_t>(decimals) + 320, value, std::chars_format::fixed, decimals);
}

std::string General(double value, int precision)
{
    // The 16 spare characters also cover plain notation with leading zeros: "-0.0001234" needs six
    // besides its significant digits.
    if (precision < 0)
        precision = 6;
    else if (precision == 0)
        precision = 1;
    // Sign, digits, point, "e-308".
    return Print(static_cast<std::size_t>(precision) + 16, value, std::chars_format::general, precision);
}

} // namespace Velkaro::NumberText
