#pragma once

#include "basictools/AlignedAllocator.h"

#include <array>
#include <cstdint>

namespace Velkaro::engine
{

// Where in the engine block each voice's note began, and the output the
// voices owe the next block because of it.
//
// A zone renders its voices in whole engine blocks. A voice whose note
// arrives at frame k of a block runs its blocks from there: each block it
// renders fills frames k..B-1 of the engine block and frames 0..k-1 of the
// next one (carried). Every voice thus keeps a grid of its own that starts
// where its note did, and a note sounds at its own frame wherever the
// engine's blocks fall.
//
// A voice changes only where one of its own blocks starts. A release or
// kill that an event asks for after the start of the voice's block in this
// engine block waits for the voice's next block, which starts in the next
// engine block (BeginBlock); one asked for at or before it acts at once. A note
// queued on a killed voice starts, once that voice is done, on the grid of
// the frame it was struck at.
//
// Voices are summed in ascending order, each adding what it carried and then
// its new block, so every output frame is the same sum in the same order
// wherever the engine's blocks fall. Voices started at frame 0 add exactly
// what they rendered, as whole blocks.
//
// Audio thread only, except SetBlockSize; nothing else allocates.
class VoiceOnsets
{
public:
    static constexpr uint32_t kNumVoices = 32;

    // Sizes the carried output for blocks of up to `frames` frames and
    // forgets every voice.
    void SetBlockSize(uint32_t frames);

    // Note intake: the frame of the event being taken, kept inside a block of
    // `blockFrames`; EndEvent once no event is being taken.
    void BeginEvent(uint32_t frame, uint32_t blockFrames) noexcept;
    void EndEvent() noexcept { mEventFrame = kNoEvent; }

    // The voice starts a note: its grid starts at the event's frame, or,
    // outside an event (a note that waited for its killed voice), at the
    // frame that note was struck at. A legato start keeps the running grid.
    // Either way a release still waiting is void: the voice plays on.
    void StartVoice(uint32_t voice, bool legato) noexcept;

    // Whether the release (kill) of the voice that the event being taken
    // asks for lies after the voice's block start in this engine block: it
    // is then kept for BeginBlock, and the caller leaves the voice as it is.
    // A kill also notes the event's frame for the note queued behind it.
    bool DeferRelease(uint32_t voice) noexcept;
    bool DeferKill(uint32_t voice) noexcept;

    // Opens an engine block, before its events: each voice's waiting
    // release, then its waiting kill, in voice order.
    template <class Release, class Kill> void BeginBlock(Release&& release, Kill&& kill) noexcept
    {
        if (++mBlock == 0)
            mBlock = 1;
        if (mDue == 0)
            return;
        const uint32_t due = mDue;
        mDue = 0;
        for (uint32_t v = 0; v < kNumVoices; ++v)
        {
            if ((due & Bit(v)) == 0)
                continue;
            const bool releaseDue = mReleaseDue[v];
            const bool killDue = mKillDue[v];
            mReleaseDue[v] = false;
            mKillDue[v] = false;
            if (releaseDue)
                release(v);
            if (killDue)
                kill(v);
        }
    }

    // A killed voice that is done while a note waits for it: whether it
    // stays taken for this block. The note starts on its own grid at the
    // first of its frames after the voice's end, so when its frame lies
    // before the voice's block start it waits for the next engine block.
    bool HoldsForQueuedNote(uint32_t voice) noexcept;

    // The voice was freed: nothing of its note is waiting any more.
    void Forget(uint32_t voice) noexcept;
    // Every voice was dropped: nothing waits and nothing is carried.
    void ForgetAll() noexcept;
    // The zone fell silent: the carried output goes.
    void DropCarried() noexcept;

    // Adds to the mix, voice by voice in ascending order, what each voice
    // carried from its last block and then, for the voices in `sounding`,
    // the block just rendered (outputs(v) gives its left and right channels)
    // from the voice's start frame on; keeps that block's last frames for
    // the next call.
    template <class Outputs>
    void Mix(float* left, float* right, const uint32_t* sounding, uint32_t count, uint32_t frames,
             Outputs&& outputs) noexcept
    {
        uint32_t playing = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (sounding[i] < kNumVoices)
                playing |= Bit(sounding[i]);
        if ((playing | mCarrying) == 0)
            return;
        for (uint32_t v = 0; v < kNumVoices; ++v)
        {
            if ((mCarrying & Bit(v)) != 0)
            {
                const uint32_t carried = mCarriedFrames[v] < frames ? mCarriedFrames[v] : frames;
                Add(left, CarriedLeft(v), carried);
                Add(right, CarriedRight(v), carried);
                mCarriedFrames[v] = 0;
                mCarrying &= ~Bit(v);
            }
            if ((playing & Bit(v)) == 0)
                continue;
            const auto [voiceLeft, voiceRight] = outputs(v);
            const uint32_t start = mStartFrame[v] < frames ? mStartFrame[v] : 0;
            Add(left + start, voiceLeft, frames - start);
            Add(right + start, voiceRight, frames - start);
            if (start == 0)
                continue;
            Copy(CarriedLeft(v), voiceLeft + (frames - start), start);
            Copy(CarriedRight(v), voiceRight + (frames - start), start);
            mCarriedFrames[v] = static_cast<uint8_t>(start);
            mCarrying |= Bit(v);
        }
    }

private:
    static constexpr int32_t kNoEvent = -1;
    static constexpr uint32_t Bit(uint32_t voice) noexcept { return uint32_t{1} << voice; }
    static void Add(float* __restrict to, const float* __restrict from, uint32_t frames) noexcept
    {
        for (uint32_t f = 0; f < frames; ++f)
            to[f] += from[f];
    }
    static void Copy(float* __restrict to, const float* __restrict from, uint32_t frames) noexcept
    {
        for (uint32_t f = 0; f < frames; ++f)
            to[f] = from[f];
    }
    // Whether the event being taken lies after the voice's block start.
    bool IsAfterVoiceStart(uint32_t voice) const noexcept
    {
        return mEventFrame != kNoEvent && static_cast<uint32_t>(mEventFrame) > mStartFrame[voice];
    }
    float* CarriedLeft(uint32_t voice) noexcept { return mCarried.data() + (2 * voice) * mBlockFrames; }
    float* CarriedRight(uint32_t voice) noexcept { return mCarried.data() + (2 * voice + 1) * mBlockFrames; }

    simd::AlignedFloatVector mCarried; // left and right per voice, mBlockFrames each
    uint32_t mBlockFrames = 0;
    int32_t mEventFrame = kNoEvent;
    uint32_t mDue = 0;      // bit v: voice v has a release or kill waiting
    uint32_t mCarrying = 0; // bit v: voice v carries output into the next block
    std::array<uint8_t, kNumVoices> mStartFrame{};
    std::array<uint8_t, kNumVoices> mQueuedFrame{};
    std::array<uint8_t, kNumVoices> mCarriedFrames{};
    std::array<bool, kNumVoices> mReleaseDue{};
    std::array<bool, kNumVoices> mKillDue{};
    // The engine block a done voice was first held in for its queued note
    // (0: not held since its last start).
    std::array<uint32_t, kNumVoices> mHeldSince{};
    uint32_t mBlock = 1;
};

} // namespace Velkaro::engine
