#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

// Copy of text with every occurrence of from replaced by to, scanning left to
// right and resuming behind each inserted text (inserted text is never scanned
// again). replaced tells whether anything was replaced. An empty from
// replaces nothing.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to, bool& replaced);
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// The value rounded to the given decimals (halves away from zero, in double
// precision) and printed with "%.*f". Decimals -1 chooses them from the
// magnitude: 0 from 100, 1 from 10, 2 from 1, 3 from 0.0005, else 2. A rounded
// magnitude below 2^-52 prints as 0. Both argument orders are in use.
std::string FloatToString(float value, int decimals);
std::string FloatToString(int decimals, float value);

// The 128 MIDI note names, index = note number: pitch class then octave
// note / 12 - 2 ("C-2" for 0, "C3" for 60, "G8" for 127).
const std::array<std::string, 128>& NoteNames();

// The name of MIDI note 0..127; empty outside that range.
std::string GetNoteName(int note);

// Whether text begins with prefix, letters compared without their case (in
// the C locale's sense, byte by byte). An empty prefix begins every text.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix);

namespace stlutils
{

// The texts of [first, last) with the separator between neighbours. A range
// whose end comes before its begin (detectable for random-access iterators)
// throws std::invalid_argument.
template <typename Iterator> std::string join(const std::string& separator, Iterator first, Iterator last)
{
    using Category = typename std::iterator_traits<Iterator>::iterator_category;
    if constexpr (std::is_base_of_v<std::random_access_iterator_tag, Category>)
    {
        if (last < first)
            throw std::invalid_argument("stlutils::join : end must be reachable from begin");
    }
    if (first == last)
        return std::string();

    std::size_t total = 0;
    std::size_t count = 0;
    for (Iterator it = first; it != last; ++it, ++count)
        total += std::string(*it).size();
    std::string result;
    result.reserve(total + separator.size() * (count - 1));

    Iterator it = first;
    result += *it;
    for (++it; it != last; ++it)
    {
        result += separator;
        result += *it;
    }
    return result;
}

template <typename Iterator> std::string join(const char* separator, Iterator first, Iterator last)
{
    return join(std::string(separator != nullptr ? separator : ""), first, last);
}

} // namespace stlutils
