/*
 * Decides whether a voice's release or kill acts at once or waits for the next engine block, by
 * comparing the event's frame with the voice's start frame. BeginEvent sets the frame that
 * StartVoice and both Defer methods read. mDue gathers the waiting flags in one word, so
 * BeginBlock can skip idle blocks.
 */
#include "engine/voices/VoiceOnsets.h"

#include <algorithm>

namespace Velkaro::engine
{

void VoiceOnsets::SetBlockSize(uint32_t frames)
{
    // A start frame is kept in a byte.
    mBlockFrames = std::min<uint32_t>(frames, 256);
    mCarried.assign(static_cast<std::size_t>(2) * kNumVoices * mBlockFrames, 0.0f);
    mStartFrame.fill(0);
    mQueuedFrame.fill(0);
    mHeldSince.fill(0);
    mEventFrame = kNoEvent;
    ForgetAll();
}

void VoiceOnsets::BeginEvent(uint32_t frame, uint32_t blockFrames) noexcept
{
    const uint32_t frames = std::min(blockFrames, mBlockFrames);
    // With 256-frame blocks, frame 300 becomes 255, which still fits the start frame's byte.
    mEventFrame = frames == 0 ? 0 : static_cast<int32_t>(std::min(frame, frames - 1));
}

void VoiceOnsets::StartVoice(uint32_t voice, bool legato) noexcept
{
    if (voice >= kNumVoices)
        return;
    mReleaseDue[voice] = false;
    if (!legato)
    {
        mKillDue[voice] = false;
        mHeldSince[voice] = 0;
        mStartFrame[voice] =
            mEventFrame != kNoEvent ? static_cast<uint8_t>(mEventFrame) : mQueuedFrame[voice];
    }
    // After a legato start a kill may still wait, so its bit must stay.
    if (!mKillDue[voice])
        mDue &= ~Bit(voice);
}

bool VoiceOnsets::HoldsForQueuedNote(uint32_t voice) noexcept
{
    if (voice >= kNumVoices || mQueuedFrame[voice] >= mStartFrame[voice])
        return false;
    // BeginBlock never leaves mBlock at 0, so 0 can mean not held; the hold ends with this block.
    if (mHeldSince[voice] == 0)
        mHeldSince[voice] = mBlock;
    return mHeldSince[voice] == mBlock;
}

bool VoiceOnsets::DeferRelease(uint32_t voice) noexcept
{
    if (voice >= kNumVoices || !IsAfterVoiceStart(voice))
        return false;
    mReleaseDue[voice] = true;
    mDue |= Bit(voice);
    return true;
}

bool VoiceOnsets::DeferKill(uint32_t voice) noexcept
{
    if (voice >= kNumVoices)
        return false;
    // Stored even if the kill acts at once: StartVoice outside an event starts the queued note
    // here.
    if (mEventFrame != kNoEvent)
        mQueuedFrame[voice] = static_cast<uint8_t>(mEventFrame);
    if (!IsAfterVoiceStart(voice))
        return false;
    mKillDue[voice] = true;
    mDue |= Bit(voice);
    return true;
}

void VoiceOnsets::Forget(uint32_t voice) noexcept
{
    if (voice >= kNumVoices)
        return;
    mReleaseDue[voice] = false;
    mKillDue[voice] = false;
    mDue &= ~Bit(voice);
}

void VoiceOnsets::ForgetAll() noexcept
{
    mReleaseDue.fill(false);
    mKillDue.fill(false);
    mDue = 0;
    DropCarried();
}

void VoiceOnsets::DropCarried() noexcept
{
    mCarriedFrames.fill(0);
    mCarrying = 0;
}

} // namespace Velkaro::engine
