#pragma once

#include "basictools/MidiBytes.h"
#include "dsplib/framework/EngineEventQueue.h"
#include "dsplib/framework/NoteOffCarry.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/generators/IGenerator.h"

#include <cstdint>
#include <string>

namespace Velkaro::engine
{

// Turns the held keys into one note per clock step before the keyboard zones
// play them. The step clock is the generator base's phase engine (free rate
// in Hz or a length in bars against the host tempo, swing, song-position
// following); one step at most is taken per block. The clock steps every
// frame, so a step's note-off and note-on act at the frame its time gives,
// and the first step after a fresh chord at the frame of its first key.
//
// Notes reach the zones through the block's outgoing event list. While the
// arpeggiator is off it passes note events through, but still tracks the
// keys so that switching it on arpeggiates what is held.
//
// A note-on sent without its note-off leaves a voice hanging in a zone, so
// every note-off this module owes is delivered: one that finds the outgoing
// list full waits in a carry-over list and opens the next block, and every
// note passed through while off is counted until its note-off went out.
//
// Audio thread only. All lists are fixed arrays inside the object; nothing
// allocates after the sample rate is set.
class Arpeggiator : public dsp::IGenerator
{
public:
    enum Parameter : uint32_t
    {
        kOffOn = kFirstExtraParameter, // discrete 0, 1: 0 passes notes through
        kPattern,                      // discrete 0..6, see Pattern
        kOctaveRange,                  // discrete 1..4 (owners may widen it): octaves the sequence spans
        kHold,                         // normalised > 0.5: released keys stay latched
        kOctaveRangeStart,             // discrete 0, 1: 1 starts from the top octave
        kAllowDuplicatedNotes,         // normalised > 0.5: a key struck twice is latched twice
        kParameterCount,
    };

    enum Pattern : int32_t
    {
        kUp = 0,               // sorted ascending
        kDown = 1,             // sorted descending
        kAsPlayed = 2,         // order of arrival
        kAsPlayedReversed = 3, // order of arrival, reversed
        kUpDownRepeat = 4,     // up and down, each end note twice
        kUpDown = 5,           // up and down, end notes once
        kRandom = 6,           // a random sequence entry per step
    };

    // A latched or sequenced note: number, velocity and MIDI channel (0..15).
    struct NoteEntry
    {
        uint8_t mNote = 0;
        uint8_t mVelocity = 0;
        uint8_t mChannel = 0;
    };

    // A fixed list of at most kCapacity entries; appends beyond it are
    // ignored.
    struct NoteList
    {
        static constexpr uint32_t kCapacity = 128;

        NoteEntry mEntries[kCapacity] = {};
        uint32_t mCount = 0;

        bool Append(const NoteEntry& entry) noexcept;
        void Clear() noexcept { mCount = 0; }
        void RemoveAt(uint32_t position) noexcept;
        // Position of the first entry with this note and channel, or -1.
        int32_t Find(uint8_t note, uint8_t channel) const noexcept;
        // Position of the first entry with this note number, or -1.
        int32_t FindNote(uint8_t note) const noexcept;
    };

    static constexpr uint8_t kNoteOff = Midi::kNoteOff;
    static constexpr uint8_t kNoteOn = Midi::kNoteOn;
    // The word the arpeggiator writes into every event it sends.
    static constexpr uint32_t kEventWord = 1;
    // Octaves a sequence may span whatever range an owner gives the record;
    // above ten every further octave clamps to note 127 anyway.
    static constexpr int32_t kMaxOctaveRange = 10;

    explicit Arpeggiator(const std::string& name);
    ~Arpeggiator() override;

    // The random pattern's draws restart from seed (0 keeps the state).
    void SetRandomSeed(uint32_t seed) noexcept
    {
        if (seed != 0)
            mRandom.SetSeed(seed);
    }
    uint32_t GetRandomState() const noexcept { return mRandom.GetState(); }

    // Read-outs of the playing state.
    const NoteList& GetLatchedNotes() const noexcept { return mLatched; }
    const NoteList& GetSequence() const noexcept { return mSequence; }
    // Note-offs waiting for room in a later block's outgoing list.
    uint32_t GetCarriedNoteOffCount() const noexcept { return mCarried.GetCount(); }

    // The generator's block, with the outgoing list reachable from every
    // note handler for the duration of the call only.
    bool Process(dsp::ProcessBlock& block) noexcept override;

protected:
    void ResetImpl(bool full) noexcept override;
    bool Prepare(dsp::ProcessBlock& block) noexcept override;
    bool Render(dsp::ProcessBlock& block) noexcept override;
    // Only a step that can play a note reads the clock's triggers: while
    // the arpeggiator is off or holds no note its clock jumps over them.
    bool AreStepBuffersRead() noexcept override { return CanStep(); }

private:
    bool CanStep() const noexcept { return mOn != 0 && mLatched.mCount != 0 && mSequence.mCount != 0; }
    void ApplyParameterChanges() noexcept;
    void HandleNoteOn(uint8_t note, uint8_t velocity, uint8_t channel) noexcept;
    void HandleNoteOff(uint8_t note, uint8_t channel) noexcept;
    // Emits at most one step, after the base has written the block's
    // step triggers.
    void Generate(const dsp::ProcessBlock& block) noexcept;
    void Advance(uint32_t current, uint32_t length) noexcept;

    void RebuildSorted() noexcept;
    void RebuildSequence() noexcept;
    void Rebuild() noexcept
    {
        RebuildSorted();
        RebuildSequence();
    }
    bool IsKeyHeld(uint8_t note) const noexcept { return mHeld.FindNote(note) >= 0; }
    uint32_t Wrap(int64_t position) const noexcept;

    // A stepped parameter's plain value truncated and clamped to its
    // record's range and to [low, high]: plain values may be set to
    // anything, NaN included, and index lists and tables here.
    int32_t SteppedValue(uint32_t index, int32_t low, int32_t high) noexcept;

    // Outgoing events. A note-on that finds the list full is dropped; a
    // note-off is carried over instead.
    bool SendNoteOn(uint8_t channel, uint8_t note, uint8_t velocity) noexcept;
    void SendNoteOff(uint8_t channel, uint8_t note, uint8_t velocity) noexcept;
    // The note-off of the note last stepped, when it still owes one.
    void ReleaseSounding(uint8_t velocity) noexcept;
    // Note-offs for every note passed through on this channel and key.
    void ReleasePassedThrough(uint8_t channel, uint8_t note, uint8_t velocity) noexcept;
    // Note-offs for every note passed through whose key is no longer held
    // (all of them when exceptHeld is false).
    void ReleaseAllPassedThrough(bool exceptHeld) noexcept;

    NoteList mHeld;
    NoteList mLatched;
    NoteList mSorted;
    NoteList mSequence;

    int32_t mPattern = kUp;
    int32_t mOctaveRange = 1;
    int32_t mOn = 1;
    int32_t mOctaveRangeStart = 0;
    bool mHold = false;

    uint32_t mStepIndex = 0;
    int32_t mOctaveIndex = 0; // 1-based octave of the last step
    int32_t mDirection = 1;

    NoteEntry mSounding;
    bool mIsSounding = false;
    // The sounding note's note-off went out already (or its note-on never
    // did): it owes nothing more.
    bool mSoundingReleased = false;
    bool mReleasePending = false;
    bool mEndRepeat = false;
    bool mStartRepeat = false;
    bool mFirstNote = true;
    bool mFirstNoteCounted = false;
    uint8_t mLastKey = 0;
    bool mNewKey = false;
    // The frame of the input event being handled, or of the step being
    // taken: what it sends (a note passed through, a release it causes, the
    // step's notes) acts there.
    uint8_t mEventFrame = 0;

    dsp::RandomGenerator mRandom;

    // The outgoing list of the block being processed; null outside Process,
    // so that a reset between blocks carries its note-offs instead.
    dsp::EngineEventQueue* mOut = nullptr;
    // Every note-off of a key counts: each ends one of the notes passed
    // through on it.
    dsp::NoteOffCarry mCarried{dsp::NoteOffCarry::Repeats::kCount};
    // Note-ons passed through while off and not yet matched by a note-off,
    // per channel and key.
    uint8_t mPassedThrough[16][128] = {};
};

} // namespace Velkaro::engine
