// Sampler playback of the granular sample oscillator: looped and one-shot
// reads of the selected slot and the sampler's output stage.
#include "dsplib/oscillators/SampleGranularOsc.h"
#include "dsplib/oscillators/SampleGranularOscMath.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::dsp
{

namespace
{

// Parabolic sine for the loop crossfade, x folded into -pi/2..pi/2.
inline float CrossFadeSine(float x) noexcept
{
    // One reflection at the quarter-period edge is enough here, because the loop code only passes
    // 0 to pi/2. An x of 2.0 folds to about 1.14, which has the same sine.
    if (x > granular_math::kHalfPi)
        x = granular_math::kPi - x;
    else if (x < -granular_math::kHalfPi)
        x = -granular_math::kPi - x;
    // The cubic returns 0 at 0 and 1 at pi/2, so a fade begins and ends at exact weights. At pi/4
    // it gives about 0.69.
    return (0.95492965f - 0.12900613f * x * x) * x;
}

} // namespace

// ---------------------------------------------------------------------------
// Sampler playback

void SampleGranularOsc::PlaySampler(ProcessBlock& block, float a, float b) noexcept
{
    const uint32_t frames = block.mNumFrames;
    // Has to run before anything else: the voice loops read mRate and mRootFrequency, and the
    // crusher and the resonator read mTargetFrequency, all of which it sets. It needs a selected
    // slot with a sample.
    ComputePlaybackRate(a, b);
    // Both play methods add into the outputs, so these must start at zero. Frames after a one-shot
    // voice has ended rely on it too.
    std::fill_n(block.mOutputs[0], frames, 0.0f);
    std::fill_n(block.mOutputs[1], frames, 0.0f);
    if (mBitCrusherOn && mPitchFollow)
        ComputeDecimation(true, mTargetFrequency, mCrusher);

    if (mLooping)
    {
        PlayLooping(block.mOutputs, frames);
        // Runs after the voices, so loop points and cross-fade stay constant within a block and
        // only move between blocks.
        RefreshLoop();
    }
    else
        PlayOneShot(block.mOutputs, frames);

    SamplerOutputStage(block, frames);
}

void SampleGranularOsc::PlayLooping(float** out, uint32_t frames) noexcept
{
    const SampleBuffer& sample = *mSelectedSample;
    // Two less than the length leaves a following frame for the linear interpolation.
    // PlayableFrames admits no sample under 3 frames, so the unsigned subtraction can't wrap.
    const double maxPosition = static_cast<double>(mSelectedFrames - 2);
    const double loopStart = mLoopStart;
    const double loopEnd = mLoopEnd;
    const float crossFade = mCrossFade;
    // Maps a distance of 0 to crossFade onto 0 to pi/2. With no cross-fade the scale stays 0
    // instead of dividing by zero, and the fade branch below is skipped.
    const float fadeScale = crossFade != 0.0f ? granular_math::kHalfPi / crossFade : 0.0f;
    const bool reverse = mReverse;
    const double fm = mFmOn ? static_cast<double>(granular_math::kFmScale * mFmAmount / mRootFrequency) : 0.0;

    for (uint32_t c = 0; c < mChannels; ++c)
    {
        const float* data = sample.mChannels[c].data();
        for (uint32_t v = 0; v < mVoiceCount; ++v)
        {
            VoiceChannel& state = mVoices[v][c];
            const float* gains = (mChannels == 1 || c == 0) ? mLeftGains[v] : mRightGains[v];
            const float* osc = mScratch.data() + (kScratchOsc + v) * mBlockSize;
            // Carries the sign of mRate, so it is negative in reverse.
            const double advance = static_cast<double>(mPitchRatios[v]) * static_cast<double>(mRate);
            double position = state.mPosition;
            for (uint32_t i = 0; i < frames; ++i)
            {
                // True while the position is rising. Direction 0 follows the sign of advance and
                // direction 1 goes against it, so in reverse playback direction 0 falls and
                // direction 1 rises.
                const bool up = (state.mDirection == 0) != reverse;
                // Frames left to the loop edge the voice is heading for. FM can push the position
                // past that edge, which makes this negative and switches the fade off.
                const double g = up ? loopEnd - position : position - loopStart;
                float value = granular_math::ReadLinear(data, position, maxPosition);
                if (crossFade != 0.0f && g > 0.0 && g < crossFade)
                {
                    // The partner is where the voice would be if it had already taken the jump, so
                    // both reads meet at the edge. For a plain forward loop of 1000 to 5000 with a
                    // fade of 100, position 4950 gives g = 50 and partner 950, both weighted about
                    // 0.69. At the edge only the partner is left, and it sits on loopStart. Loop
                    // type 1 turns back at the edge, so its partner is mirrored beyond that same
                    // edge.
                    double partner = 0.0;
                    if (mLoopType == 0)
                        partner = reverse ? loopEnd + g : loopStart - g;
                    else
                        partner = up ? loopEnd + g + (reverse ? 1.0 : 0.0) : loopStart - g;
                    const auto gf = static_cast<float>(g);
                    value = CrossFadeSine(gf * fadeScale) * value +
                            CrossFadeSine((crossFade - gf) * fadeScale) *
                                granular_math::ReadLinear(data, partner, maxPosition);
                }
                // A mono sample feeds both outputs through the voice's left and right gains, which
                // is what spreads unison voices. A stereo sample keeps each channel on its own
                // side.
                if (mChannels == 1)
                {
                    out[0][i] += value * mLeftGains[v][i];
                    out[1][i] += value * mRightGains[v][i];
                }
                else
                    out[c][i] += value * gains[i];

                position += state.mDirection == 1 ? -advance : advance;
                if (up ? position >= loopEnd : position <= loopStart)
                {
                    // The overshoot is kept so that the pitch stays even across the jump. With a
                    // loop of 1000 to 5000, position 5003 becomes 1003 for type 0 and is reflected
                    // to 4997 for type 1.
                    if (mLoopType == 0)
                        position = up ? position - loopEnd + loopStart : position - loopStart + loopEnd;
                    else
                        position = up ? 2.0 * loopEnd - position : 2.0 * loopStart - position;
                    // Type 0 keeps the current travel and type 1 turns it round. The stored value
                    // depends on reverse because direction 0 means rising in forward playback and
                    // falling in reverse.
                    if (up && !reverse)
                        state.mDirection = static_cast<uint32_t>(mLoopType);
                    else if (up)
                        state.mDirection = mLoopType == 1 ? 0u : 1u;
                    else
                        state.mDirection = reverse && mLoopType == 1 ? 1u : 0u;
                    // Tells RefreshLoop that this voice channel has been through the loop edge.
                    state.mWrapped = true;
                }
                // The offset stays in the position and adds up from sample to sample, so the
                // oscillator bends the reading speed. The clamp keeps the next read inside the
                // data.
                if (mFmOn)
                    position = granular_math::SafeClamp(position + static_cast<double>(osc[i]) * fm, 0.0,
                                                        maxPosition);
            }
            state.mPosition = position;
        }
    }
}

void SampleGranularOsc::RefreshLoop() noexcept
{
    // New loop settings wait until each active voice channel has wrapped at least once. Moving the
    // edges earlier could leave a voice outside its loop in mid-pass.
    for (uint32_t c = 0; c < mChannels; ++c)
        for (uint32_t v = 0; v < mVoiceCount; ++v)
            if (!mVoices[v][c].mWrapped)
                return;
    // The loop comes first because the cross-fade is limited by the distances around the new loop
    // points.
    ComputeLoop(mSelectedFrames);
    ComputeCrossFade();
    for (auto& voice : mVoices)
        for (VoiceChannel& channel : voice)
            channel.mWrapped = false;
    // Clearing mLooping here makes PlaySampler take the one-shot path from the next block on, and
    // the voices go on from their stored positions.
    if (mLoopType == 1 && mStopLoopingAtEnd)
    {
        mLooping = false;
        mStopLoopingAtEnd = false;
    }
}

void SampleGranularOsc::PlayOneShot(float** out, uint32_t frames) noexcept
{
    const SampleBuffer& sample = *mSelectedSample;
    const double maxPosition = static_cast<double>(mSelectedFrames - 2);
    const double trimStart = mTrimStart;
    const double trimStop = mTrimStop;
    const double endFade = mEndFade;
    const double inverseFade = endFade != 0.0 ? 1.0 / endFade : 0.0;
    const bool reverse = mReverse;
    const double fm = mFmOn ? static_cast<double>(granular_math::kFmScale * mFmAmount / mRootFrequency) : 0.0;

    for (uint32_t c = 0; c < mChannels; ++c)
    {
        const float* data = sample.mChannels[c].data();
        for (uint32_t v = 0; v < mVoiceCount; ++v)
        {
            // A finished voice channel is skipped for good in later blocks, and its share of the
            // output stays at the zeros written by PlaySampler.
            VoiceChannel& state = mVoices[v][c];
            if (state.mEnded)
                continue;
            const float* osc = mScratch.data() + (kScratchOsc + v) * mBlockSize;
            const double advance = static_cast<double>(mPitchRatios[v]) * static_cast<double>(mRate);
            double position = state.mPosition;
            for (uint32_t i = 0; i < frames; ++i)
            {
                // Frames left to the trim edge that ends playback. With an end fade of 200 frames,
                // 50 frames left scale the sample by 0.25.
                const double g = reverse ? position - trimStart : trimStop - position;
                float value = granular_math::ReadLinear(data, position, maxPosition);
                if (endFade != 0.0 && g >= 0.0 && g <= endFade)
                    value *= static_cast<float>(g * inverseFade);
                if (mChannels == 1)
                {
                    out[0][i] += value * mLeftGains[v][i];
                    out[1][i] += value * mRightGains[v][i];
                }
                else
                    out[c][i] += value * (c == 0 ? mLeftGains[v][i] : mRightGains[v][i]);
                position += advance;
                // Tested before the FM offset is added, so FM can't pull a voice back once its
                // plain advance has reached the edge.
                state.mEnded = reverse ? position <= trimStart : position >= trimStop;
                if (mFmOn)
                    position = granular_math::SafeClamp(position + static_cast<double>(osc[i]) * fm, 0.0,
                                                        maxPosition);
                if (state.mEnded)
                    break;
            }
            state.mPosition = position;
        }
    }
}

void SampleGranularOsc::SamplerOutputStage(ProcessBlock& block, uint32_t frames) noexcept
{
    float* left = block.mOutputs[0];
    float* right = block.mOutputs[1];
    // Decides whether the right channel carries a signal of its own. If not, the filters and
    // effects run on the left only and the result is copied across, so the right filter state
    // isn't advanced.
    const bool stereo = mChannels > 1 || (mUnisonOn && (mUnisonStereo || IsInputConnected(block, kInUnison)));

    mLowPass.RunBlock(left, frames, 0);
    mHighPass.RunBlock(left, frames, 0);
    if (stereo)
    {
        mLowPass.RunBlock(right, frames, 1);
        mHighPass.RunBlock(right, frames, 1);
    }

    if (mBitCrusherOn)
    {
        for (uint32_t i = 0; i < frames; ++i)
            mCrusher.Process(mCrusherSettings, left[i], stereo ? &right[i] : nullptr);
        mCrusher.FlushState();
    }
    if (mResonatorOn)
    {
        const float* stretch = mScratch.data() + kScratchStretch * mBlockSize;
        const float* dryWet = mScratch.data() + kScratchDryWet * mBlockSize;
        Resonator& r = mResonators[0];
        // The resonator is tuned once per block from the first stretch value, while the level
        // correction below follows stretch for each sample.
        r.TuneResonator(mResonatorQ, mTargetFrequency, mSampleRate,
                        std::exp2(mResonatorTuning * granular_math::kTwelfth), stretch[0]);
        for (uint32_t c = 0; c < (stereo ? 2u : 1u); ++c)
        {
            float* data = block.mOutputs[c];
            for (uint32_t i = 0; i < frames; ++i)
            {
                // A stretch of 1 leaves the band level alone and a stretch of 2 halves it. Values
                // outside that range are held to its ends.
                const float h = 1.0f / granular_math::SafeClamp(stretch[i], 1.0f, 2.0f);
                const float x = data[i];
                const float y = h * r.RunBands(x, c);
                data[i] = (1.0f - dryWet[i]) * x + dryWet[i] * y / 6.0f;
            }
        }
        r.FlushState();
    }
    // Has to come after the effects and before the panning, since the pan gains differ per side.
    if (!stereo)
        std::copy_n(left, frames, right);

    const float pan = Plain(kSlotPan + static_cast<uint32_t>(mSelectedSlot));
    // A mono signal panned off centre also counts as stereo, because the two outputs then differ.
    SetParameter(Flat(kIsStereo), stereo || pan != 0.5f ? 1.0f : 0.0f);

    const float* pans = mScratch.data() + kScratchSlotPan * mBlockSize;
    const float* gains = mScratch.data() + kScratchSlotGain * mBlockSize;
    const float* volume = mScratch.data() + kScratchMainVolume * mBlockSize;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float g = volume[i] * gains[i];
        // Linear balance with unity in the centre: a pan of 0.5 gives 1 and 1, and 0.75 gives 0.5
        // left and 1.5 right.
        left[i] *= 2.0f * (1.0f - pans[i]) * g;
        right[i] *= 2.0f * pans[i] * g;
    }
    mLowPass.FlushState();
    mHighPass.FlushState();
}

} // namespace Velkaro::dsp
