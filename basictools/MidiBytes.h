#pragma once

#include <cstdint>

// The bytes of a MIDI channel message, from the plug-in's process-data
// manager down to the keyboard zones: the one home of the status values,
// controller numbers and their decoding. Every reader takes the bytes as they
// arrive; masking the data bytes is DataOf's, where a reader wants it.
namespace Velkaro::Midi
{

inline constexpr std::uint8_t kStatusMask = 0xF0;
inline constexpr std::uint8_t kChannelMask = 0x0F;
inline constexpr std::uint8_t kDataMask = 0x7F;

inline constexpr std::uint8_t kNoteOff = 0x80;
inline constexpr std::uint8_t kNoteOn = 0x90;
inline constexpr std::uint8_t kPolyPressure = 0xA0;
inline constexpr std::uint8_t kControlChange = 0xB0;

// Controller numbers.
inline constexpr std::uint8_t kSustainPedal = 64;
inline constexpr std::uint8_t kAllNotesOff = 123;

// The message kind (kNoteOn, kControlChange ...) and the channel 0..15.
constexpr std::uint8_t KindOf(std::uint8_t status) noexcept
{
    return static_cast<std::uint8_t>(status & kStatusMask);
}
constexpr std::uint8_t ChannelOf(std::uint8_t status) noexcept
{
    return static_cast<std::uint8_t>(status & kChannelMask);
}
constexpr std::uint8_t DataOf(std::uint8_t data) noexcept
{
    return static_cast<std::uint8_t>(data & kDataMask);
}

// A note-on or a note-off, of any channel and velocity.
constexpr bool IsNote(std::uint8_t status) noexcept
{
    return KindOf(status) == kNoteOn || KindOf(status) == kNoteOff;
}
// A note-on with velocity 0 is a note-off.
constexpr bool IsNoteOn(std::uint8_t status, std::uint8_t velocity) noexcept
{
    return KindOf(status) == kNoteOn && velocity > 0;
}
constexpr bool IsNoteOff(std::uint8_t status, std::uint8_t velocity) noexcept
{
    return KindOf(status) == kNoteOff || (KindOf(status) == kNoteOn && velocity == 0);
}
// A change of that controller, on any channel.
constexpr bool IsController(std::uint8_t status, std::uint8_t number, std::uint8_t controller) noexcept
{
    return KindOf(status) == kControlChange && number == controller;
}

// The status byte of a note-on or a note-off on the channel.
constexpr std::uint8_t NoteStatus(bool on, std::uint8_t channel) noexcept
{
    return static_cast<std::uint8_t>((on ? kNoteOn : kNoteOff) | ChannelOf(channel));
}

} // namespace Velkaro::Midi
