// The granular sample oscillator's sample slots: loading and emptying a slot,
// the key and velocity maps, choosing the slot a note plays and its playback
// region, loop, cross-fade and rate.
#include "dsplib/oscillators/SampleGranularOsc.h"
#include "dsplib/oscillators/SampleGranularOscMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Velkaro::dsp
{

namespace
{

// Frequency of MIDI note 60: the base frequency while key tracking is off.
constexpr float kSampleGranularOscMiddleC = 261.62558f;
// The playback rate is held to 8 octaves either way of the source.
constexpr float kMinRate = 1.0f / 256.0f;
constexpr float kMaxRate = 256.0f;
// Highest sample rate of a slot's record that is accepted: the minimum
// length (1 ms of it) must stay a small frame count.
constexpr float kMaxSlotRate = 1.0e7f;

} // namespace

// ---------------------------------------------------------------------------
// Sample slots

void SampleGranularOsc::SortedInsert(std::array<uint32_t, kSlotCount>& list, uint32_t& count,
                                     uint32_t slot) noexcept
{
    // A slot already listed is left alone, so loading twice can't make it count double in the
    // round-robin or random choice.
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] == slot)
            return;
    if (count >= kSlotCount)
        return;
    // Shifts larger entries up until the slot fits, so inserting 2 into 0, 3, 5 gives 0, 2, 3, 5.
    // The key maps depend on this ascending order, since they take the next entry as the upper
    // limit of the one before.
    uint32_t i = count++;
    while (i > 0 && list[i - 1] > slot)
    {
        list[i] = list[i - 1];
        --i;
    }
    list[i] = slot;
}

void SampleGranularOsc::Remove(std::array<uint32_t, kSlotCount>& list, uint32_t& count,
                               uint32_t slot) noexcept
{
    // Compacts in place. The write index never passes the read index, and the order is kept.
    // Entries beyond the new count are leftovers that must not be read.
    uint32_t out = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] != slot)
            list[out++] = list[i];
    count = out;
}

void SampleGranularOsc::SetSample(const SampleBuffer* sample, uint32_t slot) noexcept
{
    if (slot >= kSlotCount)
        return;
    // A record without channels is handled like a null pointer, so passing one empties the slot.
    const bool filled = sample != nullptr && sample->mNumChannels != 0;
    const SampleBuffer* previous = mSlots[slot];
    if (previous == nullptr && !filled)
    {
        // Nothing changes.
    }
    else if (previous == nullptr)
    {
        // The lists are changed before the maps are rebuilt, because the maps are derived from
        // them. Replacing one record with another needs neither step, as the maps depend on slot
        // numbers and not on the samples.
        SortedInsert(mLoaded, mLoadedCount, slot);
        if (slot < 3)
            SortedInsert(mLowerRow, mLowerRowCount, slot);
        else
            SortedInsert(mUpperRow, mUpperRowCount, slot);
        UpdateKeyMap();
        UpdateKeyVelocityMap();
        mSlots[slot] = sample;
    }
    else if (filled)
        mSlots[slot] = sample;
    else
    {
        mSlots[slot] = nullptr;
        Remove(mLoaded, mLoadedCount, slot);
        Remove(slot < 3 ? mLowerRow : mUpperRow, slot < 3 ? mLowerRowCount : mUpperRowCount, slot);
        // With nothing loaded the maps keep their old bounds. SelectSlot can still hit such a
        // bound, but PlayableFrames returns 0 for the empty slot and no slot is chosen.
        if (mLoadedCount != 0)
        {
            UpdateKeyMap();
            UpdateKeyVelocityMap();
        }
    }

    // Grains hold pointers into the record they started on; once the slot
    // lets go of it the caller may free it, so they must not read it again.
    if (previous != nullptr && previous != mSlots[slot])
        DropGrainsOfSlot(slot);

    // Only a change to the slot now playing restarts the oscillator, and only when the parameter
    // asks for it. Other slots can be swapped without touching the playback position.
    if (static_cast<int32_t>(slot) == mSelectedSlot &&
        GetOwnParameterRecord(kResetOnSampleChange).GetPlainValue() == 1.0f)
        Reset(false);
}

void SampleGranularOsc::DropGrainsOfSlot(uint32_t slot) noexcept
{
    // Goes through the pools of all kMaxVoices voices and not just the active ones, as an idle
    // pool may still hold grains.
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        VoicePool& pool = mPools[v];
        for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone; g = pool.mNext[g])
        {
            Grain& grain = pool.mGrains[g];
            // Grains are only marked and queued during the walk, and FreePending takes them out
            // afterwards, so mNext stays valid while the list is followed. The flag keeps a grain
            // that is already queued from being queued twice.
            if (grain.mSlot == slot && !grain.mPending)
            {
                grain.mPending = true;
                pool.mPending[pool.mPendingCount++] = g;
            }
        }
        FreePending(v);
    }
}

void SampleGranularOsc::UpdateKeyMap() noexcept
{
    // The setting moves the map in steps of one octave. The bases are written even when no slot is
    // loaded.
    const int32_t b = 12 * Index(kKeyMap);
    for (uint32_t k = 0; k < kSlotCount; ++k)
        mKeyMapBases[k] = b + 12 * static_cast<int32_t>(k + 1);
    if (mLoadedCount == 0)
        return;
    // SelectSlot takes the first slot whose bound lies above the note, and no note is below -1, so
    // these slots are passed over.
    for (uint32_t k = 0; k < mLoaded[0]; ++k)
        mKeyMapBounds[k] = -1;
    // A bound is the first note that no longer belongs to the slot. With b = 24 and slots 1 and 2
    // loaded, slot 1 gets 48 and slot 2 gets 128, so note 47 plays slot 1 and note 48 plays slot
    // 2.
    for (uint32_t i = 0; i + 1 < mLoadedCount; ++i)
        mKeyMapBounds[mLoaded[i]] = b + 12 * static_cast<int32_t>(mLoaded[i + 1]);
    // One above the highest MIDI note, so the last loaded slot takes everything upwards.
    mKeyMapBounds[mLoaded[mLoadedCount - 1]] = 128;
}

void SampleGranularOsc::UpdateKeyVelocityMap() noexcept
{
    const int32_t c = 12 * Index(kKVKeyMap);
    mKeyVelocityBases[0] = c + 12;
    mKeyVelocityBases[1] = c + 24;
    // Row slots below the row's first loaded slot cover no note, as in the
    // key map: a bound left from an earlier load would pick an empty slot.
    if (mLowerRowCount != 0)
    {
        for (uint32_t k = 0; k < mLowerRow[0]; ++k)
            mLowerRowBounds[k] = -1;
        // With c = 36 and slots 0, 1 and 2 loaded the bounds become 48, 60 and 128. The first two
        // equal the bases set above.
        for (uint32_t i = 0; i + 1 < mLowerRowCount; ++i)
            mLowerRowBounds[mLowerRow[i]] = c + 12 * static_cast<int32_t>(mLowerRow[i + 1]);
        mLowerRowBounds[mLowerRow[mLowerRowCount - 1]] = 128;
    }
    if (mUpperRowCount != 0)
    {
        for (uint32_t k = 3; k < mUpperRow[0]; ++k)
            mUpperRowBounds[k - 3] = -1;
        // Upper-row slots are numbered from 3 but stored from 0, so 3 is taken off both the index
        // and the next slot's octave. SelectSlot adds it back.
        for (uint32_t i = 0; i + 1 < mUpperRowCount; ++i)
            mUpperRowBounds[mUpperRow[i] - 3] = c + 12 * static_cast<int32_t>(mUpperRow[i + 1] - 3);
        mUpperRowBounds[mUpperRow[mUpperRowCount - 1] - 3] = 128;
    }
}

uint32_t SampleGranularOsc::PlayableFrames(int32_t slot) const noexcept
{
    // A result of 0 means the slot can't be played, and SelectSlot then drops it. The checks run
    // from the cheapest index test to the ones that read the record.
    if (slot < 0 || slot >= static_cast<int32_t>(kSlotCount))
        return 0;
    const SampleBuffer* sample = mSlots[static_cast<uint32_t>(slot)];
    if (sample == nullptr || (sample->mNumChannels != 1 && sample->mNumChannels != 2))
        return 0;
    // Written as a negated range test so that a NaN rate is refused as well.
    if (!(sample->mSampleRate > 0.0f && sample->mSampleRate <= kMaxSlotRate))
        return 0;
    // The stated frame count is not relied on alone: the shortest channel vector sets the limit,
    // so no read goes beyond the stored data.
    size_t frames = std::min<size_t>(sample->mNumFrames, sample->mChannels[0].size());
    if (sample->mNumChannels == 2)
        frames = std::min(frames, sample->mChannels[1].size());
    // Positions are single and double precision floats: keep them exact.
    frames = std::min<size_t>(frames, 1u << 24);
    // Room for the minimum length between two interpolation frames; shorter
    // records have no region that could be read without leaving the data.
    const auto minimum = static_cast<size_t>(0.001f * sample->mSampleRate);
    // At 48000 Hz the minimum is 48 frames, so at least 50 are needed. The floor of 3 matters for
    // rates below 1000 Hz, where the minimum is 0.
    if (frames < std::max<size_t>(minimum + 2, 3))
        return 0;
    return static_cast<uint32_t>(frames);
}

void SampleGranularOsc::SelectSlot(const ProcessBlock& block) noexcept
{
    int32_t slot = -1;
    float modePlain = GetOwnParameterRecord(kSampleMode).GetPlainValue();
    // The range is tested before the cast because converting NaN or a huge float to an integer is
    // undefined. Such values fall back to mode 0.
    const int32_t mode = modePlain >= 0.0f && modePlain <= 5.0f ? static_cast<int32_t>(modePlain) : 0;
    const uint32_t loaded = mLoadedCount;
    switch (mode)
    {
    case 0:
        slot = Index(kSinglePick);
        break;
    case 1:
    {
        const int32_t note = Index(kMidiNote);
        for (uint32_t k = 0; k < kSlotCount && slot < 0; ++k)
            if (note < mKeyMapBounds[k])
                slot = static_cast<int32_t>(k);
        break;
    }
    case 2:
    {
        const int32_t note = Index(kMidiNote);
        // A velocity equal to the threshold already plays the upper row.
        if (Index(kVelocity) >= Index(kKVVeloMap))
        {
            for (uint32_t k = 0; k < 3 && slot < 0; ++k)
                if (note < mUpperRowBounds[k])
                    slot = static_cast<int32_t>(k + 3);
        }
        else
        {
            for (uint32_t k = 0; k < 3 && slot < 0; ++k)
                if (note < mLowerRowBounds[k])
                    slot = static_cast<int32_t>(k);
        }
        break;
    }
    case 3:
        if (loaded != 0)
        {
            const float p = granular_math::Clamp01(
                GetOwnParameterRecord(kSamplePick).GetModulatedValue(block, kInSamplePick));
            // The factor just under 1 keeps a full-scale pick inside the list: with 4 slots, p = 1
            // gives 3.99996 and so index 3. The minimum guards against rounding.
            const auto i =
                std::min(static_cast<uint32_t>(p * 0.99999f * static_cast<float>(loaded)), loaded - 1);
            slot = static_cast<int32_t>(mLoaded[i]);
        }
        break;
    case 4:
        // The remainder needs a non-zero count, hence the guard. As it runs over the loaded list,
        // empty slots take no turn.
        if (loaded != 0)
            slot = static_cast<int32_t>(
                mLoaded[(static_cast<uint32_t>(Index(kRoundRobinCounter)) + mRoundRobin) % loaded]);
        break;
    default:
    {
        if (loaded != 0)
        {
            // Called only to step the generator, and its result is dropped. The state in mRandom
            // is then scaled by 2 to the power of -32 and by the count to give an index.
            NextUnit();
            const double pick =
                static_cast<double>(loaded) * 2.3283064365386963e-10 * static_cast<double>(mRandom);
            slot = static_cast<int32_t>(mLoaded[std::min(static_cast<uint32_t>(pick), loaded - 1)]);
        }
        break;
    }
    }
    // Each mode's choice passes through here, so an empty or unplayable slot ends as slot -1, a
    // null sample and 0 frames together. Callers must check for that before they use the
    // selection.
    mSelectedFrames = PlayableFrames(slot);
    if (mSelectedFrames == 0)
        slot = -1;
    mSelectedSlot = slot;
    mSelectedSample = slot >= 0 ? mSlots[static_cast<uint32_t>(slot)] : nullptr;
}

void SampleGranularOsc::SetUpPlayback(const ProcessBlock& block) noexcept
{
    // Needs a slot chosen by SelectSlot: with -1 the cast gives a huge index and the sample
    // pointer is null.
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    const uint32_t n = mSelectedFrames;
    // The highest position that still has a following frame to interpolate with.
    const uint32_t span = n - 2;
    mTrimStart = static_cast<uint32_t>(static_cast<double>(Normalized(kSlotTrimStart + s)) * span);
    mTrimStop = static_cast<uint32_t>(static_cast<double>(Normalized(kSlotTrimStop + s)) * span);
    mMinLength = static_cast<uint32_t>(0.001f * mSelectedSample->mSampleRate);
    KeepMinimumLength(mTrimStart, mTrimStop, span, mMinLength);
    // Start and end are named in playing order, so in reverse the voice starts at the upper trim
    // point.
    mPlayStart = mReverse ? mTrimStop : mTrimStart;
    mPlayEnd = mReverse ? mTrimStart : mTrimStop;

    if (!mGranular)
        ComputeLoop(n);

    const float start =
        granular_math::Clamp01(GetOwnParameterRecord(kStart).GetModulatedValue(block, kInStart));
    // The start setting runs along the playing direction. For a trim of 1000 to 9000, a start of
    // 0.25 gives 3000 forward and 7000 in reverse.
    const double p =
        static_cast<double>(mPlayStart) +
        (static_cast<double>(mPlayEnd) - static_cast<double>(mPlayStart)) * static_cast<double>(start);
    const double d = mReverse ? -1.0 : 1.0;
    // The first voice starts exactly at p and the others are scattered ahead of it by random
    // amounts, so that unison voices don't add up in phase. If NextUnit returns 0.5, voice 1
    // starts 1050 frames further on. Both channels of a voice share one offset, which keeps the
    // stereo image aligned.
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        double position = p;
        if (v > 0)
            position += 100.0 * (8.0 - v) * (1.0 + static_cast<double>(NextUnit())) * d;
        mVoices[v][0].mPosition = position;
        mVoices[v][1].mPosition = position;
    }

    if (!mGranular)
    {
        // A start beyond the loop in the playing direction would never enter it normally and would
        // be wrapped back on the first sample, so the note plays as a one-shot.
        if (mLooping && (mReverse ? p < mLoopStart : p > mLoopEnd))
            mLooping = false;
        ComputeCrossFade();
    }
}

void SampleGranularOsc::ComputeLoop(uint32_t frames) noexcept
{
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    const double last = static_cast<double>(frames - 1);
    // Both loop points are confined to the trimmed region. The trim points and minimum length must
    // have been set by SetUpPlayback, also when RefreshLoop calls this later in the note.
    mLoopStart = std::max(mTrimStart,
                          static_cast<uint32_t>(static_cast<double>(Normalized(kSlotLoopStart + s)) * last));
    mLoopEnd =
        std::min(static_cast<uint32_t>(static_cast<double>(Normalized(kSlotLoopStop + s)) * last), mTrimStop);
    KeepMinimumLength(mLoopStart, mLoopEnd, mTrimStop, mMinLength);
}

void SampleGranularOsc::ComputeCrossFade() noexcept
{
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    // These are unsigned subtractions, so the order trim start, loop start, loop end, trim stop
    // has to hold or they wrap to huge lengths.
    const float loopLength = static_cast<float>(mLoopEnd - mLoopStart);
    const float before = static_cast<float>(mLoopStart - mTrimStart);
    const float after = static_cast<float>(mTrimStop - mLoopEnd);
    float limit = 0.0f;
    // PlayLooping reads the fade partner outside the loop: before it when playing forward, after
    // it in reverse, and on both sides for type 1. The fade can't be longer than the room there.
    // For a loop of 1000 to 5000 trimmed at 900, a setting of 0.25 asks for 1000 frames but gets
    // 100 in forward type 0.
    if (mLoopType == 1)
        limit = std::min(before, after);
    else
        limit = mReverse ? after : before;
    mCrossFade = granular_math::SafeClamp(Normalized(kSlotCrossFade + s) * loopLength, 0.0f,
                                          std::min(limit, loopLength));
}

float SampleGranularOsc::BaseFrequency() noexcept
{
    return mKeyTrack ? Plain(kFreq) : kSampleGranularOscMiddleC;
}

void SampleGranularOsc::ComputePlaybackRate(float a, float b) noexcept
{
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    mRootFrequency = Plain(kSlotRootNote + s);
    // The slot's own transpose and fine tuning add up in semitones with the two offsets handed in
    // by the caller.
    const float semitones = Plain(kSlotTranspose + s) + Plain(kSlotFine + s) + a + b;
    mTargetFrequency = BaseFrequency() * mTuneFactor * std::exp2(semitones * granular_math::kTwelfth);
    // An extreme semitone sum can overflow the power of two. The rate and the resonator need a
    // finite frequency.
    if (!std::isfinite(mTargetFrequency))
        mTargetFrequency = granular_math::kSampleGranularOscMaxFrequency;
    // Corrects for a sample recorded at another rate than the output. A 44100 Hz sample at 48000
    // Hz with a target of 440 Hz and a root of 220 Hz gives 2 * 0.91875 = 1.8375 frames per output
    // sample.
    mRateRatio = mSelectedSample->mSampleRate * mInverseSampleRate;
    const float rate =
        granular_math::SafeClamp(mTargetFrequency / mRootFrequency * mRateRatio, kMinRate, kMaxRate);
    // The clamp works on the magnitude, so the sign carries nothing but the playing direction.
    mRate = mReverse ? -rate : rate;
}

} // namespace Velkaro::dsp
