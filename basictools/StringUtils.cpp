/*
 * Turns numbers and MIDI notes into text and does simple string matching and replacing. The
 * shorter ReplaceAll and the swapped-argument FloatToString only forward to their fuller
 * overloads, so each rule is kept in one place. GetNoteName checks its range and then reads the
 * table that NoteNames builds on its first call.
 */
#include "basictools/StringUtils.h"

#include <cctype>
#include <cmath>
#include <cstdio>

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to, bool& replaced)
{
    replaced = false;
    // An empty search text is found at every position, so the loop below would not end.
    if (from.empty())
        return text;
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos)
    {
        text.replace(position, from.size(), to);
        // Steps over the inserted text; with "a" replaced by "aa" the search would otherwise keep
        // finding its own output.
        position += to.size();
        replaced = true;
    }
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    bool replaced = false;
    return ReplaceAll(std::move(text), from, to, replaced);
}

std::string FloatToString(float value, int decimals)
{
    const double magnitude = std::fabs(static_cast<double>(value));
    // The choice follows the magnitude before rounding, so 9.999 takes two decimals and prints
    // "10.00". NaN fails each comparison and also takes two.
    if (decimals == -1)
    {
        if (magnitude >= 100.0)
            decimals = 0;
        else if (magnitude >= 10.0)
            decimals = 1;
        else if (magnitude >= 1.0)
            decimals = 2;
        else if (magnitude >= 0.0005)
            decimals = 3;
        else
            decimals = 2;
    }
    // Beyond 100 decimals the scale would overflow the double range.
    if (decimals < 0)
        decimals = 0;
    else if (decimals > 100)
        decimals = 100;

    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(static_cast<double>(value) * scale) / scale;
    // Also keeps "-0.00" from appearing for tiny negative values.
    if (std::fabs(rounded) < std::ldexp(1.0, -52))
        rounded = 0.0;

    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, rounded);
    return buffer;
}

std::string FloatToString(int decimals, float value)
{
    return FloatToString(value, decimals);
}

const std::array<std::string, 128>& NoteNames()
{
    // Built once, with the thread-safe initialisation of a local static. Note 61 gives 61 % 12 = 1
    // and 61 / 12 - 2 = 3, hence "C#3".
    static const std::array<std::string, 128> names = []
    {
        static constexpr const char* kPitchClasses[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};
        std::array<std::string, 128> table;
        for (int note = 0; note < 128; ++note)
            table[note] = std::string(kPitchClasses[note % 12]) + std::to_string(note / 12 - 2);
        return table;
    }();
    return names;
}

std::string GetNoteName(int note)
{
    if (note < 0 || note > 127)
        return std::string();
    return NoteNames()[note];
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    // tolower is undefined for negative char values other than EOF, hence the casts to unsigned
    // char.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}
