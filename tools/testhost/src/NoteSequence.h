#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

namespace Velkaro::TestHost
{
// The MIDI to play, with timestamps in seconds, note-offs sorted before
// note-ons that fall on the same instant (so a repeated key restarts instead
// of being cut off by its own previous release).
class CNoteSequence
{
public:
    // "note:start_s:length_s:velocity" entries separated by commas. Throws
    // CHostError (usage) naming the first bad entry.
    static CNoteSequence FromNoteList(const std::string& list);

    // Every channel message of every track; meta events are dropped. Throws
    // CHostError when the file is missing or not a standard MIDI file.
    static CNoteSequence FromMidiFile(const std::string& path);

    const juce::MidiMessageSequence& GetEvents() const noexcept { return mEvents; }

    // Adds a message at the time given in seconds (after the messages
    // already at that time).
    void Add(const juce::MidiMessage& message, double seconds);

    // Time of the last event in seconds, 0 when empty.
    double GetEndSeconds() const noexcept;

private:
    void Finish();

    juce::MidiMessageSequence mEvents;
};
} // namespace Velkaro::TestHost
