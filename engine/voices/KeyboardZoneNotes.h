#pragma once

// The zone's notes: the host's and the arpeggiator's notes, the tuning filter
// and retuning, the hold pedal.

#include "basictools/MidiBytes.h"
#include "engine/voices/KeyboardZoneDetail.h"

#include <algorithm>

namespace Velkaro::Processor
{

template <class TZoneFX>
bool KeyboardZoneT<TZoneFX>::IsFilteredByTuning(uint32_t note, uint32_t channel) const noexcept
{
    return mTuningClient != nullptr &&
           mTuningClient->ShouldFilterNote(static_cast<int>(note), static_cast<int>(channel));
}

template <class TZoneFX>
float KeyboardZoneT<TZoneFX>::Retuning(uint32_t note, uint32_t channel) const noexcept
{
    if (mTuningClient == nullptr)
        return 0.0f;
    return static_cast<float>(
        mTuningClient->RetuningInSemitones(static_cast<int>(note), static_cast<int>(channel)));
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::TakeNotes(const dsp::ProcessBlock& block) noexcept
{
    using namespace KeyboardZoneTables;
    this->AdvanceStamp();
    // What the last block's events asked of voices whose own block had
    // begun before them acts now, at their next block.
    mOnsets.BeginBlock([this](uint32_t v) { ReleaseVoice(v); }, [this](uint32_t v) { KillVoice(v); });

    const dsp::EngineEventQueue* events = block.mEventsIn;
    if (events != nullptr)
    {
        const float lowNote = Plain(kLowNote);
        const float highNote = Plain(kHighNote);
        const float lowVel = Plain(kLowVel);
        const float highVel = Plain(kHighVel);
        // Every event of the list is taken, whatever its length: a note-off
        // left behind would leave its voice sounding for ever.
        const uint32_t count = std::min<uint32_t>(events->mCount, dsp::EngineEventQueue::kCapacity);
        for (uint32_t i = 0; i < count; ++i)
        {
            const dsp::EngineEvent& event = events->mEvents[i];
            const uint8_t channel = Midi::ChannelOf(event.mStatus);
            const uint8_t note = Midi::DataOf(event.mData1);
            const uint8_t velocity = Midi::DataOf(event.mData2);
            mOnsets.BeginEvent(event.mFrame, block.mNumFrames);
            if (Midi::IsController(event.mStatus, note, Midi::kSustainPedal))
            {
                ApplyHold(velocity >= 64);
                continue;
            }
            if (!Midi::IsNote(event.mStatus))
                continue;
            if (Midi::IsNoteOn(event.mStatus, velocity))
            {
                const float n = static_cast<float>(note);
                const float u = static_cast<float>(velocity);
                // A note the tuning master leaves out of its scale is dropped
                // before it reaches the held keys.
                if (lowNote <= n && n <= highNote && lowVel <= u && u <= highVel &&
                    !IsFilteredByTuning(note, channel))
                {
                    this->PressKey(note, velocity, channel);
                    this->NoteOn(note, velocity, channel);
                }
                continue;
            }
            if (this->GetHold() != 0)
            {
                // Sustained: the key is up but its voice plays on until the
                // pedal is lifted.
                this->mHeldKeys.reset(this->KeyBit(note, channel));
                continue;
            }
            this->LiftKey(note, channel);
            this->NoteOff(note, channel);
        }
        mOnsets.EndEvent();
    }
    this->CollectFinishedVoices();
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ApplyHold(bool hold) noexcept
{
    if (hold)
    {
        this->SetHold(1);
        return;
    }
    if (this->GetHold() == 0)
        return;
    this->SetHold(0);
    // Every voice whose key (note and channel) is no longer down gets that
    // key's note-off now, which releases each voice the key started; then
    // the notes no channel holds leave the stack.
    for (uint32_t k = 0; k < this->GetActiveCount(); ++k)
    {
        const engine::VoiceInfo& info = this->GetVoiceInfo(this->GetActiveVoice(k));
        if (info.mActive != 0 && info.mReleased == 0 && !this->IsKeyDown(info.mNote, info.mChannel))
            this->NoteOff(info.mNote, info.mChannel);
    }
    uint64_t i = 0;
    while (i < this->mHeldCount)
    {
        const engine::NoteEntry entry = this->mHeld[i];
        if (this->IsNoteDown(entry.mNote))
            ++i;
        else
            this->LiftKey(entry.mNote, entry.mChannel);
    }
}

} // namespace Velkaro::Processor
