/*
 * Builds one time-ordered list of MIDI messages, with times in seconds, from either a typed note
 * list or a MIDI file. Both factory functions check their input, add messages to the same sequence
 * and end with Finish, which settles the order and pairs each note-on with its release. Bad input
 * leaves by exception, so a caller gets no partly filled sequence. Add can place further messages
 * afterwards, and GetEndSeconds relies on the list being in time order.
 */
#include "tools/testhost/src/NoteSequence.h"

#include "tools/testhost/src/HostError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace Velkaro::TestHost
{
namespace
{
constexpr int kMidiChannel = 1;

// Keeps empty parts, so "a,,b" gives three and an empty text gives one. A stray comma in a note
// list thus becomes an entry with a wrong field count instead of being skipped.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const auto pos = text.find(separator, start);
        parts.push_back(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos)
            return parts;
        start = pos + 1;
    }
}

template <typename T> bool ParseField(const std::string& text, T& value)
{
    // from_chars takes no leading space and ignores the locale; comparing ptr with end refuses
    // trailing text, so "60x" fails although 60 was parsed.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

[[noreturn]] void BadEntry(size_t index, const std::string& entry, const std::string& why)
{
    throw CHostError("bad note list entry " + std::to_string(index + 1) + " \"" + entry + "\": " + why,
                     EExitCode::Usage);
}
} // namespace

CNoteSequence CNoteSequence::FromNoteList(const std::string& list)
{
    if (list.empty())
        throw CHostError("bad note list: it is empty", EExitCode::Usage);

    CNoteSequence sequence;
    const auto entries = Split(list, ',');
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const std::string& entry = entries[i];
        const auto fields = Split(entry, ':');
        if (fields.size() != 4)
            BadEntry(i, entry, "expected note:start_s:length_s:velocity");

        int note = 0;
        double start = 0.0;
        double length = 0.0;
        int velocity = 0;
        if (!ParseField(fields[0], note) || note < 0 || note > 127)
            BadEntry(i, entry, "note must be a whole number from 0 to 127");
        // from_chars also reads "inf" and "nan" as doubles, which is why isfinite is checked
        // besides the sign.
        if (!ParseField(fields[1], start) || !std::isfinite(start) || start < 0.0)
            BadEntry(i, entry, "start must be a number of seconds, 0 or more");
        // A zero length would put the release at the note-on's own time, where Finish sorts it
        // first and leaves the note-on with no release after it.
        if (!ParseField(fields[2], length) || !std::isfinite(length) || length <= 0.0)
            BadEntry(i, entry, "length must be a number of seconds, more than 0");
        if (!ParseField(fields[3], velocity) || velocity < 1 || velocity > 127)
            BadEntry(i, entry, "velocity must be a whole number from 1 to 127");

        sequence.mEvents.addEvent(
            juce::MidiMessage::noteOn(kMidiChannel, note, static_cast<juce::uint8>(velocity)), start);
        sequence.mEvents.addEvent(juce::MidiMessage::noteOff(kMidiChannel, note), start + length);
    }
    sequence.Finish();
    return sequence;
}

CNoteSequence CNoteSequence::FromMidiFile(const std::string& path)
{
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    if (!file.existsAsFile())
        throw CHostError("MIDI file not found: " + path);
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        throw CHostError("cannot read MIDI file " + path + ": " +
                         stream.getStatus().getErrorMessage().toStdString());

    juce::MidiFile midiFile;
    if (!midiFile.readFrom(stream))
        throw CHostError("not a standard MIDI file: " + path);
    if (midiFile.getTimeFormat() <= 0)
        throw CHostError("MIDI file uses SMPTE time, which is not supported: " + path);
    // Needs the tempo events, so it runs before the loop below drops them.
    midiFile.convertTimestampTicksToSeconds();

    CNoteSequence sequence;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        const auto* track = midiFile.getTrack(t);
        for (const auto* holder : *track)
            if (!holder->message.isMetaEvent() && !holder->message.isSysEx())
                sequence.mEvents.addEvent(holder->message);
    }
    sequence.Finish();
    return sequence;
}

double CNoteSequence::GetEndSeconds() const noexcept
{
    return mEvents.getNumEvents() == 0 ? 0.0 : mEvents.getEndTime();
}

void CNoteSequence::Add(const juce::MidiMessage& message, double seconds)
{
    juce::MidiMessage timed(message);
    timed.setTimeStamp(seconds);
    mEvents.addEvent(timed);
}

void CNoteSequence::Finish()
{
    // MidiMessageSequence::sort keeps insertion order for equal times; order
    // releases first explicitly so back-to-back notes on one key sound twice.
    std::stable_sort(mEvents.begin(), mEvents.end(),
                     [](const auto* a, const auto* b)
                     {
                         const double ta = a->message.getTimeStamp();
                         const double tb = b->message.getTimeStamp();
                         if (ta != tb)
                             return ta < tb;
                         // isNoteOff also counts a note-on with velocity 0 as a release. With
                         // "60:0:1:100,60:1:1:100" the first release and the second note-on both
                         // fall at 1.0, and the release goes first.
                         return a->message.isNoteOff() && !b->message.isNoteOff();
                     });
    // Pairing looks forward from each note-on, so it must follow the sort.
    mEvents.updateMatchedPairs();
}
} // namespace Velkaro::TestHost
