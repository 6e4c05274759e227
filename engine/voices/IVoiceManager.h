#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Velkaro::engine
{

// Note, velocity and channel of one key: the leading bytes of VoiceInfo and
// of every held-note entry, handed to StartVoice.
struct NoteEntry
{
    std::uint8_t mNote = 0;
    std::uint8_t mVelocity = 0;
    std::uint8_t mChannel = 0;
};

// The bookkeeping record of one voice.
struct VoiceInfo
{
    std::uint8_t mNote = 0;
    std::uint8_t mVelocity = 0;
    std::uint8_t mChannel = 0;
    std::uint8_t mActive = 0; // assigned to a note: sounding, releasing or being killed
    // Stamp counter value at the last assignment; all ones until then. A
    // freed voice keeps it, so the oldest voice is found by comparison.
    std::uint64_t mStartStamp = std::numeric_limits<std::uint64_t>::max();
    std::uint8_t mReleased = 0;
    std::uint8_t mKilled = 0;
    std::uint8_t mLastNote = 255; // 255: never played
};
static_assert(offsetof(VoiceInfo, mActive) == 3);
static_assert(offsetof(VoiceInfo, mStartStamp) == 8);
static_assert(offsetof(VoiceInfo, mLastNote) == 18);
static_assert(sizeof(VoiceInfo) == 24);

// Decides which voice plays an incoming note, which voice is taken when all
// are busy, how a monophonic zone moves between held keys, and when a silent
// voice becomes free. The owner derives from it and provides the hooks.
//
// Thread: the audio thread only, inside the owner's block processing. Every
// table has a fixed size, so nothing here allocates, locks or waits.
//
// Per block the owner: increments the stamp counter, records each key in the
// held-key set and stack (PressKey / LiftKey) and calls NoteOn / NoteOff for
// each note event, then CollectFinishedVoices once.
template <std::uint32_t NumVoices, typename TVoiceInfo = VoiceInfo> class IVoiceManager
{
public:
    static_assert(NumVoices >= 1 && NumVoices <= 255, "voice indices are kept in bytes");

    static constexpr std::uint32_t kNumVoices = NumVoices;
    static constexpr std::uint32_t kMaxHeldNotes = 128;
    static constexpr std::uint64_t kNoStamp = std::numeric_limits<std::uint64_t>::max();

    // The note queued on a voice that is being killed.
    struct PendingNote
    {
        std::uint8_t mNote = 0;
        std::uint8_t mVelocity = 0;
        std::uint8_t mChannel = 0;
        std::uint8_t mPending = 0;
    };

    IVoiceManager() noexcept { ClearVoices(); }
    virtual ~IVoiceManager() = default;

    IVoiceManager(const IVoiceManager&) = delete;
    IVoiceManager& operator=(const IVoiceManager&) = delete;

    // Hooks of the owner.
    // Make the voice sound the note; legato: it keeps sounding and only takes
    // the new note.
    virtual void StartVoice(std::uint32_t voice, const NoteEntry& note, bool legato) noexcept = 0;
    // True once the voice has fallen silent. Must become true eventually after
    // ReleaseVoice or KillVoice, or the voice is never reused.
    virtual bool IsVoiceFinished(std::uint32_t voice) noexcept = 0;
    virtual void ReleaseVoice(std::uint32_t voice) noexcept = 0;
    virtual void* GetTuningClient() noexcept { return nullptr; }
    // Stop the voice quickly.
    virtual void KillVoice(std::uint32_t voice) noexcept = 0;
    virtual void OnVoiceFreed(std::uint32_t /*voice*/) noexcept {}

    // Forgets every voice; held keys and settings stay.
    virtual void ClearVoices() noexcept
    {
        mCursor = 0;
        mActiveCount = 0;
        for (auto& info : mVoices)
            info = TVoiceInfo{};
        for (auto& pending : mPending)
            pending = PendingNote{};
    }

    virtual void NoteOn(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) noexcept
    {
        if (mMono != 0)
            MonoNoteOn(note, velocity, channel);
        else
            PolyNoteOn(note, velocity, channel);
    }

    virtual void PolyNoteOn(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) noexcept
    {
        const std::uint32_t n = mPolyphony;
        const std::uint32_t t = GroupSize();

        if (mSameNoteReuse == 1 && n > 0)
        {
            // A group still sounding the note, released or not, plays it again.
            for (std::uint32_t i = 0; i < n && i < NumVoices; ++i)
            {
                const std::uint32_t g = i - (i % t);
                if (mVoices[g].mActive != 0 && mVoices[g].mNote == note)
                {
                    if (mStealMode == 0)
                        KillAndQueueGroup(g, note, velocity, channel);
                    else
                        AssignVoiceGroup(g, note, velocity, channel, true);
                    return;
                }
            }
            // A free group that last played the note takes it again without
            // moving the round-robin cursor on.
            for (std::uint32_t i = 0; i < n && i < NumVoices; ++i)
            {
                const std::uint32_t g = i - (i % t);
                if (mVoices[g].mActive == 0 && mVoices[g].mLastNote == note)
                {
                    --mCursor;
                    if (g + t - 1 < NumVoices)
                        AssignVoiceGroup(g, note, velocity, channel, false);
                    else
                        Steal(note, velocity, channel);
                    return;
                }
            }
        }

        if (mSameNoteLimitEnabled != 0 && mActiveCount > 0)
        {
            std::uint32_t count = 0;
            for (std::uint32_t k = 0; k < mActiveCount; ++k)
                if (mVoices[mActive[k]].mNote == note)
                    ++count;
            if (count >= mSameNoteLimit)
            {
                // The oldest voice on the note, the later one in the list on a tie.
                std::uint32_t candidate = mActive[0];
                std::uint64_t candidateKey = kNoStamp;
                for (std::uint32_t k = 0; k < mActiveCount; ++k)
                {
                    const std::uint32_t v = mActive[k];
                    const std::uint64_t key = mVoices[v].mNote == note ? mVoices[v].mStartStamp : kNoStamp;
                    if (key <= candidateKey)
                    {
                        candidate = v;
                        candidateKey = key;
                    }
                }
                if (mStealMode == 1)
                    AssignVoiceGroup(candidate, note, velocity, channel, true);
                else
                    KillAndQueueGroup(candidate - (candidate % t), note, velocity, channel);
                return;
            }
        }

        // Round robin from the cursor over the allowed voices.
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const std::uint32_t v = (mCursor + i) % n;
            const std::uint32_t g = v - (v % t);
            if (g < NumVoices && mVoices[g].mActive == 0)
            {
                if (g + t - 1 < NumVoices)
                    AssignVoiceGroup(g, note, velocity, channel, false);
                else
                    Steal(note, velocity, channel);
                return;
            }
        }

        Steal(note, velocity, channel);
    }

    virtual void MonoNoteOn(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) noexcept
    {
        const TVoiceInfo& first = mVoices[0];
        if (first.mActive == 0)
        {
            AssignVoiceGroup(0, note, velocity, channel, false);
            return;
        }
        if (first.mReleased != 0)
        {
            if (IsVoiceFinished(0))
                AssignVoiceGroup(0, note, velocity, channel, false);
            else if (mStealMode == 0)
                KillAndQueueGroup(0, note, velocity, channel);
            else
                AssignVoiceGroup(0, note, velocity, channel, true);
            return;
        }
        if (mMonoPriority == 0 && note > first.mNote)
            return;
        if (mMonoPriority == 1 && note < first.mNote)
            return;
        if (mLegato == 1)
            AssignVoiceGroup(0, note, velocity, channel, true);
        else
            KillAndQueueGroup(0, note, velocity, channel);
    }

    // Voices 0 … p−1 (p = low 8 bits of the polyphony), skipping those with
    // a queued note: the oldest released voice, else the oldest voice, else 0.
    virtual std::uint32_t FindVoiceToSteal() noexcept
    {
        const std::uint32_t p = mPolyphony & 0xFFu;
        bool haveReleased = false;
        bool haveOther = false;
        std::uint32_t released = 0;
        std::uint32_t other = 0;
        for (std::uint32_t v = 0; v < p && v < NumVoices; ++v)
        {
            if (mPending[v].mPending != 0)
                continue;
            const std::uint64_t stamp = mVoices[v].mStartStamp;
            if (mVoices[v].mReleased != 0 && (!haveReleased || stamp < mVoices[released].mStartStamp))
            {
                released = v;
                haveReleased = true;
                continue;
            }
            if (!haveOther || stamp < mVoices[other].mStartStamp)
            {
                other = v;
                haveOther = true;
            }
        }
        if (haveReleased)
            return released;
        return haveOther ? other : 0;
    }

    virtual void NoteOff(std::uint8_t note, std::uint8_t channel) noexcept
    {
        if (mMono != 0)
            MonoNoteOff(note, channel);
        else
            PolyNoteOff(note, channel);
    }

    // Releases every group the key (note and channel) started and that still
    // plays: a key struck twice before its note-off has two groups, and the
    // one note-off ends both. The same note on another channel is another key.
    virtual void PolyNoteOff(std::uint8_t note, std::uint8_t channel) noexcept
    {
        const std::uint32_t t = GroupSize();
        // The key is up, so a note still queued for it is stale. Left queued,
        // it would start if the key is struck again before the killed voice
        // finishes; that strike takes a voice of its own, and one of the two
        // voices would then never get a note-off.
        for (auto& pending : mPending)
            if (pending.mPending != 0 && pending.mNote == note && pending.mChannel == channel)
                pending.mPending = 0;

        for (std::uint32_t g = 0; g < NumVoices; g += t)
        {
            const TVoiceInfo& info = mVoices[g];
            if (!PlaysNote(g, note) || info.mChannel != channel)
                continue;
            for (std::uint32_t v = g; v < g + t && v < NumVoices; ++v)
                ReleaseAssignedVoice(v);
        }
    }

    virtual void MonoNoteOff(std::uint8_t note, std::uint8_t /*channel*/) noexcept
    {
        const std::uint32_t t = GroupSize();
        // While voice 0 is killed to make room for a new note, the key it
        // stands for is the queued one; its note-off must move voice 0 back
        // to a key still held, or that key stays silent.
        const bool queuedIsNote =
            mPending[0].mPending != 0 && mPending[0].mNote == note && mVoices[0].mActive != 0;
        if (!PlaysNote(0, note) && !queuedIsNote)
            return;

        if (mHeldKeys.any() && mHeldCount > 0)
        {
            const NoteEntry top = mHeld[mHeldCount - 1];
            TVoiceInfo& first = mVoices[0];
            first.mNote = top.mNote;
            first.mVelocity = top.mVelocity;
            first.mChannel = top.mChannel;
            for (std::uint32_t v = 0; v < t && v < NumVoices; ++v)
            {
                if (mLegato == 1 && mVoices[0].mKilled == 0)
                    StartVoice(v, top, true);
                else
                    KillAndQueueGroup(v - (v % t), top.mNote, top.mVelocity, top.mChannel);
            }
            return;
        }
        if (queuedIsNote)
        {
            // Nothing else is held: the queued note is dropped and the killed
            // voice becomes free when it finishes.
            for (std::uint32_t v = 0; v < t && v < NumVoices; ++v)
                mPending[v].mPending = 0;
            if (!PlaysNote(0, note))
                return;
        }
        for (std::uint32_t v = 0; v < t && v < NumVoices; ++v)
            ReleaseAssignedVoice(v);
    }

    virtual void AssignVoice(std::uint32_t voice, std::uint8_t note, std::uint8_t velocity,
                             std::uint8_t channel, bool legato) noexcept
    {
        if (voice >= NumVoices)
            return;
        TVoiceInfo& info = mVoices[voice];
        const bool wasActive = info.mActive != 0;
        info.mNote = note;
        info.mVelocity = velocity;
        info.mChannel = channel;
        info.mActive = 1;
        info.mStartStamp = mStampCounter;
        info.mReleased = 0;
        info.mKilled = 0;
        info.mLastNote = note;
        mPending[voice].mPending = 0;
        // A sounding voice must be listed, or it is never collected: a legato
        // start on a voice that was free (a steal with no voice allowed)
        // lists it too.
        if (!legato || !wasActive)
            InsertActive(voice);
        StartVoice(voice, NoteEntry{note, velocity, channel}, legato);
    }

    virtual void AssignVoiceGroup(std::uint32_t voice, std::uint8_t note, std::uint8_t velocity,
                                  std::uint8_t channel, bool legato) noexcept
    {
        const std::uint32_t t = GroupSize();
        const std::uint32_t g = voice - (voice % t);
        for (std::uint32_t v = g; v < g + t && v < NumVoices; ++v)
        {
            AssignVoice(v, note, velocity, channel, legato);
            ++mCursor;
        }
    }

    virtual void ReleaseAssignedVoice(std::uint32_t voice) noexcept
    {
        if (voice >= NumVoices)
            return;
        ReleaseVoice(voice);
        mVoices[voice].mReleased = 1;
    }

    // Frees the finished voices, or starts the note queued on a killed voice
    // when its key is still down.
    virtual void CollectFinishedVoices() noexcept
    {
        std::uint32_t k = 0;
        while (k < mActiveCount)
        {
            const std::uint32_t v = mActive[k];
            if (!IsVoiceFinished(v))
            {
                ++k;
                continue;
            }
            const PendingNote pending = mPending[v];
            if (pending.mPending != 0 && IsKeyDown(pending.mNote, pending.mChannel))
            {
                AssignVoice(v, pending.mNote, pending.mVelocity, pending.mChannel, false);
                ++k;
                continue;
            }
            mVoices[v].mActive = 0;
            mVoices[v].mKilled = 0;
            // A dropped queued note must not keep the free voice out of the
            // steal search.
            mPending[v].mPending = 0;
            OnVoiceFreed(v);
            for (std::uint32_t j = k + 1; j < mActiveCount; ++j)
                mActive[j - 1] = mActive[j];
            --mActiveCount;
        }
    }

    // The owner's key bookkeeping: a key (note and channel) is down from its
    // note-on to its note-off. A note joins the held-note stack at its first
    // note-on (once, whatever the channel) and leaves it when no channel
    // holds it any more, closing the gap.
    void PressKey(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) noexcept
    {
        note &= 0x7Fu;
        mHeldKeys.set(KeyBit(note, channel));
        for (std::uint64_t i = 0; i < mHeldCount; ++i)
            if (mHeld[i].mNote == note)
                return;
        if (mHeldCount < kMaxHeldNotes)
            mHeld[mHeldCount++] = NoteEntry{note, velocity, channel};
    }

    void LiftKey(std::uint8_t note, std::uint8_t channel) noexcept
    {
        note &= 0x7Fu;
        mHeldKeys.reset(KeyBit(note, channel));
        if (IsNoteDown(note))
            return;
        for (std::uint64_t i = 0; i < mHeldCount; ++i)
        {
            if (mHeld[i].mNote != note)
                continue;
            for (std::uint64_t j = i + 1; j < mHeldCount; ++j)
                mHeld[j - 1] = mHeld[j];
            --mHeldCount;
            return;
        }
    }

    void ClearHeldKeys() noexcept
    {
        mHeldKeys.reset();
        mHeldCount = 0;
    }

    // Settings. Only polyphony, mono and legato change in a zone.
    void SetPolyphony(std::uint32_t voices) noexcept { mPolyphony = voices; }
    void SetMono(std::uint32_t mono) noexcept { mMono = mono; }
    void SetLegato(std::uint32_t legato) noexcept { mLegato = legato; }
    void SetMonoPriority(std::uint32_t priority) noexcept { mMonoPriority = priority; }
    void SetSameNoteReuse(std::uint32_t reuse) noexcept { mSameNoteReuse = reuse; }
    void SetStealMode(std::uint32_t mode) noexcept { mStealMode = mode; }
    void SetHold(std::uint8_t hold) noexcept { mHold = hold; }
    void SetSameNoteVoiceLimit(std::uint32_t count, bool enabled) noexcept
    {
        mSameNoteLimit = count;
        mSameNoteLimitEnabled = enabled ? 1 : 0;
    }
    // Values outside 1 … NumVoices are kept as 1: a group must fit the table.
    void SetVoicesPerNote(std::uint8_t count) noexcept
    {
        mVoicesPerNote = (count >= 1 && count <= NumVoices) ? count : 1;
    }
    void AdvanceStamp() noexcept { ++mStampCounter; }
    // As many advances at once as blocks went by without the zone.
    void AdvanceStampBy(std::uint64_t blocks) noexcept { mStampCounter += blocks; }

    std::uint32_t GetPolyphony() const noexcept { return mPolyphony; }
    std::uint32_t GetMono() const noexcept { return mMono; }
    std::uint32_t GetLegato() const noexcept { return mLegato; }
    std::uint8_t GetHold() const noexcept { return mHold; }
    std::uint32_t GetCursor() const noexcept { return mCursor; }
    std::uint64_t GetStamp() const noexcept { return mStampCounter; }
    const TVoiceInfo& GetVoiceInfo(std::uint32_t voice) const noexcept { return mVoices[voice]; }
    const PendingNote& GetPendingNote(std::uint32_t voice) const noexcept { return mPending[voice]; }
    std::uint32_t GetActiveCount() const noexcept { return mActiveCount; }
    std::uint32_t GetActiveVoice(std::uint32_t position) const noexcept { return mActive[position]; }
    bool IsKeyDown(std::uint8_t note, std::uint8_t channel) const noexcept
    {
        return mHeldKeys.test(KeyBit(note, channel));
    }
    // The note is down on some channel.
    bool IsNoteDown(std::uint8_t note) const noexcept
    {
        for (std::uint32_t channel = 0; channel < kChannels; ++channel)
            if (mHeldKeys.test(KeyBit(note, static_cast<std::uint8_t>(channel))))
                return true;
        return false;
    }
    std::uint64_t GetHeldCount() const noexcept { return mHeldCount; }
    const NoteEntry& GetHeldNote(std::uint64_t position) const noexcept { return mHeld[position]; }

protected:
    static constexpr std::uint32_t kChannels = 16;
    static constexpr std::size_t KeyBit(std::uint8_t note, std::uint8_t channel) noexcept
    {
        return static_cast<std::size_t>(channel & 0x0Fu) * 128u + (note & 0x7Fu);
    }

    std::uint32_t GroupSize() const noexcept { return mVoicesPerNote == 0 ? 1u : mVoicesPerNote; }

    // A group plays the note when its first voice is active, not released and
    // on that note.
    bool PlaysNote(std::uint32_t group, std::uint8_t note) const noexcept
    {
        const TVoiceInfo& info = mVoices[group];
        return info.mActive != 0 && info.mReleased == 0 && info.mNote == note;
    }

    // The group keeps its voices; CollectFinishedVoices starts the queued
    // note on each voice once it has finished.
    void KillAndQueueGroup(std::uint32_t group, std::uint8_t note, std::uint8_t velocity,
                           std::uint8_t channel) noexcept
    {
        const std::uint32_t t = GroupSize();
        for (std::uint32_t v = group; v < group + t && v < NumVoices; ++v)
        {
            KillVoice(v);
            mVoices[v].mKilled = 1;
            mPending[v] = PendingNote{note, velocity, channel, 1};
        }
    }

    void Steal(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) noexcept
    {
        const std::uint32_t t = GroupSize();
        std::uint32_t v = FindVoiceToSteal();
        if (v + t - 1 >= NumVoices)
            v = 0;
        if (mStealMode == 1)
            AssignVoiceGroup(v, note, velocity, channel, true);
        else
            KillAndQueueGroup(v - (v % t), note, velocity, channel);
    }

    void InsertActive(std::uint32_t voice) noexcept
    {
        std::uint32_t at = 0;
        while (at < mActiveCount && mActive[at] < voice)
            ++at;
        if (at < mActiveCount && mActive[at] == voice)
            return;
        for (std::uint32_t j = mActiveCount; j > at; --j)
            mActive[j] = mActive[j - 1];
        mActive[at] = voice;
        ++mActiveCount;
    }

    std::array<NoteEntry, kMaxHeldNotes> mHeld{}; // oldest first
    std::uint64_t mHeldCount = 0;
    std::bitset<kChannels * 128> mHeldKeys; // one bit per channel and note
    std::array<TVoiceInfo, NumVoices> mVoices{};
    // Assigned voices in ascending order, each once; fixed storage so that no
    // operation allocates on the audio thread.
    std::array<std::uint32_t, NumVoices> mActive{};
    std::uint32_t mActiveCount = 0;
    std::array<PendingNote, NumVoices> mPending{};
    std::uint32_t mCursor = 0; // used modulo the polyphony
    std::uint32_t mPolyphony = NumVoices;
    std::uint8_t mVoicesPerNote = 1;
    std::uint64_t mStampCounter = 1;
    std::uint32_t mMono = 0;
    std::uint32_t mLegato = 0;
    std::uint32_t mMonoPriority = 2; // 0 low note, 1 high note, other: last note wins
    std::uint32_t mSameNoteReuse = 1;
    std::uint32_t mStealMode = 0; // 0 kill and queue, 1 restart in place
    std::uint8_t mHold = 0;
    std::uint32_t mSameNoteLimit = 0;
    std::uint8_t mSameNoteLimitEnabled = 0;
};

} // namespace Velkaro::engine
