/*
 * Converts MIDI numbers to and from 0..1 floats and turns integers into text. Note names are
 * copied out of a table built on first use; the other conversions keep no state.
 */
#include "basictools/math/mapping/MidiValues.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace Velkaro
{

namespace
{

constexpr int kNoteCount = 128;
constexpr const char* kPitchClassNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                              "F#", "G",  "G#", "A",  "A#", "B"};
// Octave numbering starts two octaves below 0 so that note 60 is in octave 3.
constexpr int kLowestOctave = -2;

const std::array<std::string, kNoteCount>& GetNoteNames()
{
    // Initialisation of a local static is thread-safe, so concurrent first calls build the table
    // once.
    static const std::array<std::string, kNoteCount> names = []
    {
        // Note 61 gives 61 % 12 = 1 and 61 / 12 - 2 = 3, hence "C#3".
        std::array<std::string, kNoteCount> table;
        for (int note = 0; note < kNoteCount; ++note)
            table[note] =
                std::string(kPitchClassNames[note % 12]) + std::to_string(note / 12 + kLowestOctave);
        return table;
    }();
    return names;
}

} // namespace

std::string GetMidiNoteName(int note)
{
    if (note < 0 || note >= kNoteCount)
        return {};
    return GetNoteNames()[note];
}

float MidiValueToNormalized(int value)
{
    return static_cast<float>(value) * (1.0f / 127.0f);
}

uint8_t NormalizedToMidiValue(float x)
{
    // 0.5 * 127 = 63.5 becomes 64.
    return static_cast<uint8_t>(std::lround(x * 127.0f));
}

uint16_t NormalizedToMidi14BitValue(float x)
{
    return static_cast<uint16_t>(std::lround(x * 16383.0f));
}

std::string IntToHexText(int value)
{
    // A 32-bit value needs at most 8 digits and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

} // namespace Velkaro
