#pragma once

#include <cstdint>
#include <string>

namespace Velkaro
{

// Name of a MIDI note: pitch class then octave, note 0 = "C-2", 60 = "C3",
// 127 = "G8"; the empty text outside 0..127.
std::string GetMidiNoteName(int note);

// value / 127 in single precision (value * the float nearest 1/127).
float MidiValueToNormalized(int value);

// x * 127 (or x * 16383), rounded to nearest with halves away from zero,
// keeping the low 8 (or 16) bits. Not clamped: callers pass 0..1.
uint8_t NormalizedToMidiValue(float x);
uint16_t NormalizedToMidi14BitValue(float x);

// The value in upper-case hexadecimal without prefix, as printf's "%X"
// writes it (a negative value as its two's-complement bits).
std::string IntToHexText(int value);

} // namespace Velkaro
