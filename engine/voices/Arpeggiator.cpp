#include "engine/voices/Arpeggiator.h"

#include "basictools/MidiBytes.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Velkaro::engine
{

namespace
{

std::vector<dsp::ModuleParameter> OwnRecords()
{
    std::vector<dsp::ModuleParameter> records;
    records.reserve(6);
    records.emplace_back("OffOn", 2u, 0.0f, 1.0f);
    records.emplace_back("Pattern", 7u, 0.0f, 1.0f);
    records.emplace_back("OctaveRange", 4u, 1.0f, 1.0f);
    records.emplace_back("Hold", 2u, 0.0f, 1.0f);
    records.emplace_back("OctaveRangeStart", 2u, 0.0f, 1.0f);
    records.emplace_back("AllowDuplicatedNotes", 2u, 0.0f, 1.0f);
    return records;
}

constexpr int32_t kSemitonesPerOctave = 12;
constexpr int32_t kHighestNote = 127;
// xorshift state to a position: 2^-32.
constexpr double kInverseTwoPow32 = 2.3283064365386963e-10;

} // namespace

// --- NoteList ---------------------------------------------------------------

bool Arpeggiator::NoteList::Append(const NoteEntry& entry) noexcept
{
    if (mCount >= kCapacity)
        return false;
    mEntries[mCount++] = entry;
    return true;
}

void Arpeggiator::NoteList::RemoveAt(uint32_t position) noexcept
{
    if (position >= mCount)
        return;
    std::copy(mEntries + position + 1, mEntries + mCount, mEntries + position);
    --mCount;
}

int32_t Arpeggiator::NoteList::Find(uint8_t note, uint8_t channel) const noexcept
{
    for (uint32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mNote == note && mEntries[i].mChannel == channel)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t Arpeggiator::NoteList::FindNote(uint8_t note) const noexcept
{
    for (uint32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mNote == note)
            return static_cast<int32_t>(i);
    return -1;
}

// --- Construction and lifecycle ------------------------------------------------

Arpeggiator::Arpeggiator(const std::string& name) : IGenerator(name, 1u, 0u, OwnRecords())
{
    SetParameter(kControlRate, 1.0f);
    // A step starts its note at the frame its time gives, so the clock steps
    // every frame even under "ControlRate".
    SetStepsEveryFrame(true);
    // The host's position is the one the output is heard at when it
    // compensates the latency, and the notes' own when it does not: a chord
    // pressed on a step's boundary in the one reaches the clock up to one
    // engine block past it in the other, and starts its step there all the
    // same.
    SetStartsOnBoundaryJustPassed(true);
    SetParameterPlain(kMode, 1.0f);
    SetParameterPlain(kSppHardFollow, 1.0f);
    SetParameter(kAllowDuplicatedNotes, 0.0f);
}

Arpeggiator::~Arpeggiator() = default;

void Arpeggiator::ResetImpl(bool full) noexcept
{
    // The base forgets the transport state and restarts the phase.
    IGenerator::ResetImpl(full);
    mStepIndex = 0;
    mHeld.Clear();
    mLatched.Clear();
    mSorted.Clear();
    mSequence.Clear();
    mReleasePending = true;
    // The key lists are forgotten, so nothing would release the notes passed
    // through before: they get their note-offs with the next block.
    ReleaseAllPassedThrough(false);
}

// --- Per block --------------------------------------------------------------------

bool Arpeggiator::Process(dsp::ProcessBlock& block) noexcept
{
    mOut = block.mEventsOut;
    const bool result = IGenerator::Process(block);
    mOut = nullptr;
    return result;
}

bool Arpeggiator::Prepare(dsp::ProcessBlock& block) noexcept
{
    // Carried note-offs open the block, ahead of anything this block sends.
    if (mOut != nullptr)
        mCarried.Flush(*mOut);
    ApplyParameterChanges();

    if (const dsp::EngineEventQueue* in = block.mEventsIn; in != nullptr)
    {
        const uint32_t count = std::min(in->mCount, dsp::EngineEventQueue::kCapacity);
        for (uint32_t i = 0; i < count; ++i)
        {
            const dsp::EngineEvent& event = in->mEvents[i];
            if (event.mKind != dsp::kEngineEventMidi)
                continue;
            if (!Midi::IsNote(event.mStatus))
                continue;
            const uint8_t channel = Midi::ChannelOf(event.mStatus);
            // Data bytes are 7-bit; the note indexes the per-key tables.
            const uint8_t note = Midi::DataOf(event.mData1);
            const uint8_t velocity = Midi::DataOf(event.mData2);
            mEventFrame = event.mFrame;
            if (Midi::IsNoteOn(event.mStatus, velocity))
                HandleNoteOn(note, velocity, channel);
            else
                HandleNoteOff(note, channel);
        }
        mEventFrame = 0;
    }

    return IGenerator::Prepare(block);
}

bool Arpeggiator::Render(dsp::ProcessBlock& block) noexcept
{
    Generate(block);
    return true;
}

void Arpeggiator::ApplyParameterChanges() noexcept
{
    // Most blocks change nothing: their flags are not read one by one.
    if (!AnyParameterChanged())
        return;
    if (IsParameterChanged(kOctaveRangeStart))
    {
        mOctaveRangeStart = SteppedValue(kOctaveRangeStart, 0, 1);
        RebuildSequence();
    }
    if (IsParameterChanged(kPattern))
    {
        mPattern = SteppedValue(kPattern, kUp, kRandom);
        if (mPattern != kUpDownRepeat && mPattern != kUpDown)
            mDirection = 1;
        Rebuild();
    }
    if (IsParameterChanged(kOctaveRange))
    {
        mOctaveRange = SteppedValue(kOctaveRange, 1, kMaxOctaveRange);
        RebuildSequence();
    }
    if (IsParameterChanged(kOffOn))
    {
        mOn = SteppedValue(kOffOn, 0, 1);
        if (mOn != 0)
        {
            // These notes went through while the arpeggiator was off.
            for (uint32_t i = 0; i < mLatched.mCount; ++i)
            {
                const NoteEntry& entry = mLatched.mEntries[i];
                ReleasePassedThrough(entry.mChannel, entry.mNote, entry.mVelocity);
            }
            // So did keys that found the latched list full.
            ReleaseAllPassedThrough(false);
            Retrigger();
            mStepIndex = 0;
        }
        else
        {
            ClearTransportState();
            Retrigger();
            mStepIndex = 0;
            mHeld.Clear();
            mLatched.Clear();
            mSorted.Clear();
            mSequence.Clear();
            mReleasePending = true;
        }
    }
    if (IsParameterChanged(kHold))
    {
        mHold = GetParameter(kHold) > 0.5f;
        if (!mHold)
        {
            if (mOn == 0)
            {
                for (uint32_t i = 0; i < mLatched.mCount; ++i)
                {
                    const NoteEntry& entry = mLatched.mEntries[i];
                    if (!IsKeyHeld(entry.mNote))
                        ReleasePassedThrough(entry.mChannel, entry.mNote, entry.mVelocity);
                }
                ReleaseAllPassedThrough(true);
            }
            mLatched = mHeld;
            if (mOn != 0)
            {
                Rebuild();
                if (mIsSounding && !IsKeyHeld(mSounding.mNote))
                    ReleaseSounding(mSounding.mVelocity);
            }
        }
    }
}

void Arpeggiator::HandleNoteOn(uint8_t note, uint8_t velocity, uint8_t channel) noexcept
{
    if (mHeld.mCount > 0)
        mFirstNote = false;
    else if (mHold && mSequence.mCount > 0)
    {
        mFirstNote = false;
        // The new chord replaces the latched one.
        if (mOn != 0)
            mLatched.Clear();
    }
    else
    {
        // A fresh start. The note last stepped may still owe its note-off
        // (a switch-off or reset in this very block only asked for it):
        // forgetting it here would leave it hanging. The first step sounds
        // at the key's own frame.
        RetriggerAt(mEventFrame);
        mStepIndex = 0;
        ReleaseSounding(mSounding.mVelocity);
        mIsSounding = false;
        mFirstNote = true;
        mFirstNoteCounted = false;
        if (mHold && mOn != 0)
            mLatched.Clear();
    }

    if (mOn == 0 && SendNoteOn(channel, note, velocity))
    {
        uint8_t& passed = mPassedThrough[channel][note];
        if (passed < UINT8_MAX)
            ++passed;
    }

    const NoteEntry entry{note, velocity, channel};
    const int32_t existing = GetParameter(kAllowDuplicatedNotes) > 0.5f ? -1 : mLatched.Find(note, channel);
    if (existing >= 0)
        mLatched.mEntries[existing].mVelocity = velocity;
    else
        mLatched.Append(entry);
    mHeld.Append(entry);

    mLastKey = note;
    mNewKey = true;
    Rebuild();

    if (mIsSounding)
    {
        const int32_t position = mSequence.FindNote(mSounding.mNote);
        if (position >= 0)
            mStepIndex = Wrap(static_cast<int64_t>(position) + mDirection);
    }
}

// The key (note and channel) is up: every entry it made goes, however often
// it was struck, and the one note-off passed on ends every voice it started.
void Arpeggiator::HandleNoteOff(uint8_t note, uint8_t channel) noexcept
{
    bool wasHeld = false;
    for (int32_t held = mHeld.Find(note, channel); held >= 0; held = mHeld.Find(note, channel))
    {
        mHeld.RemoveAt(static_cast<uint32_t>(held));
        wasHeld = true;
    }
    if (wasHeld && mHold)
        return;

    if (mOn == 0)
    {
        SendNoteOff(channel, note, 0);
        mPassedThrough[channel][note] = 0;
    }

    const int32_t latched = mLatched.Find(note, channel);
    bool anchored = false;
    uint8_t anchor = 0;
    if (mIsSounding)
    {
        const bool isSounding = latched >= 0 && static_cast<int32_t>(mLatched.mEntries[latched].mNote) +
                                                        kSemitonesPerOctave * (mOctaveIndex - 1) ==
                                                    static_cast<int32_t>(mSounding.mNote);
        if (!isSounding)
        {
            anchored = true;
            anchor = mSounding.mNote;
        }
        else if (const int32_t position = mSequence.FindNote(mSounding.mNote); position >= 0)
        {
            // Step on from the note before it, as if it had not been there.
            const uint32_t before =
                position == 0 ? mSequence.mCount - 1 : static_cast<uint32_t>(position) - 1;
            anchored = true;
            anchor = mSequence.mEntries[before].mNote;
        }
    }

    for (int32_t at = latched; at >= 0; at = mLatched.Find(note, channel))
        mLatched.RemoveAt(static_cast<uint32_t>(at));
    Rebuild();

    const int32_t position = anchored ? mSequence.FindNote(anchor) : -1;
    if (position >= 0)
        mStepIndex = Wrap(static_cast<int64_t>(position) + mDirection);
    else if (mSequence.mCount == 0)
        mStepIndex = 0;
    else
        mStepIndex %= mSequence.mCount;

    if (mIsSounding && mLatched.mCount == 0)
        ReleaseSounding(mSounding.mVelocity);
}

void Arpeggiator::Generate(const dsp::ProcessBlock& block) noexcept
{
    if (mReleasePending)
    {
        ReleaseSounding(mSounding.mVelocity);
        mIsSounding = false;
        mReleasePending = false;
    }

    // The clock steps every frame: the block's first trigger is the frame the
    // step begins at, and the step's note-off and note-on act there.
    if (!CanStep())
        return;
    const float* triggers = GetTriggerBuffer();
    bool step = false;
    uint32_t stepFrame = 0;
    if (triggers != nullptr)
        for (; stepFrame < block.mNumFrames && !step; ++stepFrame)
            step = triggers[stepFrame] > 0.0f;
    if (!step)
        return;
    mEventFrame = static_cast<uint8_t>(stepFrame - 1);

    const uint32_t n = mSequence.mCount;
    mStepIndex %= n;
    if (mStepIndex == n - 1 && (mPattern == kUpDownRepeat || mPattern == kUpDown))
        mDirection = -1;

    if (mFirstNote && mFirstNoteCounted)
    {
        mFirstNote = false;
        mFirstNoteCounted = false;
    }
    else if (mFirstNote)
        mFirstNoteCounted = true;

    if (mNewKey)
    {
        // A single key played at the top of the sequence starts it over.
        if (mStepIndex == n - 1 && !mHold && mHeld.mCount == 1 &&
            static_cast<int32_t>(mLastKey) + kSemitonesPerOctave * (mOctaveIndex - 1) ==
                static_cast<int32_t>(mSequence.mEntries[n - 1].mNote))
        {
            mStepIndex = 0;
            mDirection = 1;
        }
        mNewKey = false;
    }

    uint32_t position = mStepIndex;
    if (mPattern == kRandom)
    {
        const double scaled =
            static_cast<double>(n - 1) * static_cast<double>(mRandom.Next()) * kInverseTwoPow32;
        position = std::min(static_cast<uint32_t>(std::lround(scaled)), n - 1);
    }
    const NoteEntry entry = mSequence.mEntries[position];

    ReleaseSounding(entry.mVelocity);
    // A note-on that did not go out owes no note-off.
    const bool sent = SendNoteOn(entry.mChannel, entry.mNote, entry.mVelocity);
    mSounding = entry;
    mIsSounding = true;
    mSoundingReleased = !sent;
    mEventFrame = 0;

    Advance(mStepIndex, n);
}

void Arpeggiator::Advance(uint32_t current, uint32_t length) noexcept
{
    if (current == 0)
        mDirection = 1;
    if (mPattern == kUpDownRepeat)
    {
        if (current == length - 1 && !mEndRepeat)
        {
            mEndRepeat = true; // the top note plays again on the next step
            return;
        }
        mEndRepeat = false;
        if (current != 0)
            mStartRepeat = false;
        if (current == 0 && !mStartRepeat)
        {
            if (mFirstNote)
                mFirstNote = false;
            else
            {
                mStartRepeat = true; // the bottom note plays again
                return;
            }
        }
    }
    // Generate ran only with a non-empty latched list.
    const int32_t perOctave = static_cast<int32_t>(std::max(mLatched.mCount, 1u));
    const int32_t octave = static_cast<int32_t>(current) / perOctave;
    mOctaveIndex = mOctaveRangeStart == 1 ? mOctaveRange - octave : octave + 1;
    mStepIndex = Wrap(static_cast<int64_t>(current) + mDirection);
}

uint32_t Arpeggiator::Wrap(int64_t position) const noexcept
{
    const int64_t n = static_cast<int64_t>(mSequence.mCount);
    if (n == 0)
        return 0;
    // A step back from the first entry lands on the last one.
    return static_cast<uint32_t>(((position % n) + n) % n);
}

// --- Lists ------------------------------------------------------------------------

void Arpeggiator::RebuildSorted() noexcept
{
    mSorted = mLatched;
    // std::sort works in place: no allocation on the audio thread.
    std::sort(mSorted.mEntries, mSorted.mEntries + mSorted.mCount,
              [](const NoteEntry& a, const NoteEntry& b) { return a.mNote < b.mNote; });
    if (mPattern == kDown)
        std::reverse(mSorted.mEntries, mSorted.mEntries + mSorted.mCount);
}

void Arpeggiator::RebuildSequence() noexcept
{
    const bool asPlayed = mPattern == kAsPlayed || mPattern == kAsPlayedReversed;
    const NoteList& source = asPlayed ? mLatched : mSorted;
    const bool reversed = mPattern == kAsPlayedReversed;
    const int32_t range = std::clamp(mOctaveRange, 1, kMaxOctaveRange);

    mSequence.Clear();
    for (int32_t k = 0; k < range; ++k)
    {
        const int32_t octave = mOctaveRangeStart == 1 ? range - 1 - k : k;
        for (uint32_t i = 0; i < source.mCount; ++i)
        {
            const NoteEntry& from = source.mEntries[reversed ? source.mCount - 1 - i : i];
            NoteEntry note = from;
            note.mNote = static_cast<uint8_t>(
                std::min(static_cast<int32_t>(from.mNote) + kSemitonesPerOctave * octave, kHighestNote));
            if (!mSequence.Append(note))
                return;
        }
    }
}

int32_t Arpeggiator::SteppedValue(uint32_t index, int32_t low, int32_t high) noexcept
{
    const dsp::ModuleParameter& record = GetParameterRecord(index);
    // The record's own range, when an owner narrowed it.
    const float recordLow = record.GetLow();
    const float recordHigh = record.GetHigh();
    if (std::isfinite(recordLow) && recordLow > static_cast<float>(low) &&
        recordLow <= static_cast<float>(high))
        low = static_cast<int32_t>(recordLow);
    if (std::isfinite(recordHigh) && recordHigh < static_cast<float>(high) &&
        recordHigh >= static_cast<float>(low))
        high = static_cast<int32_t>(recordHigh);
    const float plain = GetParamValue(index) - static_cast<float>(low);
    return low + dsp::PlainToIndex(plain, high - low);
}

// --- Outgoing events ---------------------------------------------------------------

bool Arpeggiator::SendNoteOn(uint8_t channel, uint8_t note, uint8_t velocity) noexcept
{
    // With note-offs still carried the list is full; and a note-on sent ahead
    // of a carried note-off for its key would be cut by it.
    if (mOut == nullptr || !mCarried.IsEmpty())
        return false;
    dsp::EngineEvent event{};
    event.mKind = dsp::kEngineEventMidi;
    event.mWord = kEventWord;
    event.mFrame = mEventFrame;
    event.mStatus = Midi::NoteStatus(true, channel);
    event.mData1 = note;
    event.mData2 = velocity;
    return mOut->Push(event);
}

void Arpeggiator::SendNoteOff(uint8_t channel, uint8_t note, uint8_t velocity) noexcept
{
    dsp::EngineEvent event{};
    event.mKind = dsp::kEngineEventMidi;
    event.mWord = kEventWord;
    event.mFrame = mEventFrame;
    event.mStatus = Midi::NoteStatus(false, channel);
    event.mData1 = note;
    event.mData2 = velocity;
    mCarried.Send(event, mOut);
}

void Arpeggiator::ReleaseSounding(uint8_t velocity) noexcept
{
    if (!mIsSounding || mSoundingReleased)
        return;
    SendNoteOff(mSounding.mChannel, mSounding.mNote, velocity);
    mSoundingReleased = true;
}

void Arpeggiator::ReleasePassedThrough(uint8_t channel, uint8_t note, uint8_t velocity) noexcept
{
    channel = Midi::ChannelOf(channel);
    note = Midi::DataOf(note);
    uint8_t& passed = mPassedThrough[channel][note];
    // At least one, as for a note whose note-on never went out: a stray
    // note-off is harmless, a missing one is not.
    const uint16_t count = std::max<uint16_t>(passed, 1);
    passed = 0;
    for (uint16_t i = 0; i < count; ++i)
        SendNoteOff(channel, note, velocity);
}

void Arpeggiator::ReleaseAllPassedThrough(bool exceptHeld) noexcept
{
    for (uint8_t channel = 0; channel < 16; ++channel)
        for (uint8_t note = 0; note < 128; ++note)
        {
            const uint8_t passed = mPassedThrough[channel][note];
            if (passed == 0 || (exceptHeld && IsKeyHeld(note)))
                continue;
            ReleasePassedThrough(channel, note, 0);
        }
}

} // namespace Velkaro::engine
