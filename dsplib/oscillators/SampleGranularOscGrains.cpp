// The granular engine of the granular sample oscillator: grain scheduling,
// envelopes, rendering, release and the grain resonators.
#include "dsplib/framework/FastMath.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/oscillators/SampleGranularOsc.h"
#include "dsplib/oscillators/SampleGranularOscMath.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::dsp
{

namespace
{

// Scales a 32-bit random word to 0..1.
constexpr float kTwoToMinus32 = 2.3283064e-10f;
// Turns a base-2 exponent into a natural one: 2^(kExpScale * x) equals e^(10 * x), so the
// exponential envelopes span up to e^10 at full depth.
constexpr float kExpScale = 14.42695f; // 10 / ln 2
// 2^31 - 1, a prime. A state in 1..2^31 - 2 stays in that range, while a state of 0 would repeat 0
// for good.
constexpr uint32_t kParkMillerModulus = 2147483647u;

// Sine of a phase given as a fraction of a cycle.
inline float FastSine(float fraction) noexcept
{
    // The truncation keeps the sign, so the angle lies between -2 pi and 2 pi and a single wrap
    // brings it into -pi..pi, where the parabola below is valid. Example: 0.75 becomes 3/2 pi,
    // then -pi/2, and the result is -1.
    float angle = granular_math::kTwoPi * (fraction - std::trunc(fraction));
    if (angle > granular_math::kPi)
        angle -= granular_math::kTwoPi;
    else if (angle < -granular_math::kPi)
        angle += granular_math::kTwoPi;
    const float s = (1.2732395f - 0.40528473f * std::fabs(angle)) * angle;
    // Blends the parabola with its signed square to bring it closer to a sine. The values -1, 0
    // and 1 pass through unchanged, so envelopes built on it still reach 0 and 1.
    return (std::fabs(s) * s - s) * 0.225f + s;
}

// Gives a 0..1 draw its direction: mode 0 yields -1..0, mode 1 yields 0..1, other modes yield
// -1..1. A draw of 0.25 becomes -0.25, 0.25 or -0.5.
inline float Arrow(int32_t mode, float x) noexcept
{
    switch (mode)
    {
    case 0:
        return -x;
    case 1:
        return x;
    default:
        return 2.0f * x - 1.0f;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Granular playback

void SampleGranularOsc::PlayGranular(ProcessBlock& block, float a, float b) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* left = block.mOutputs[0];
    float* right = block.mOutputs[1];
    // Grains and resonators add into the outputs, so both must start at zero.
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);

    // Runs before the triggers because the limit may now be below the number of grains a voice
    // already holds.
    EnforceGrainLimit();

    const GranularPhaseHelper& helper = GetMember<1>();
    // Share of triggers to drop, used with density arrow 1. At 0.5 Hz the bound is 1 - 0.25 / 0.5
    // = 0.5, so with mRandomDensity at 1 about half the triggers are skipped; at 10 Hz the bound
    // 0.975 is capped to 0.95. With other arrows skip stays 0 and the test below passes each
    // trigger.
    float skip = 0.0f;
    if (mDensityArrow == 1)
    {
        const float f = helper.GetFrequency();
        const float bound = f > 0.0f ? 1.0f - 0.25f / f : 0.25f;
        skip = std::min(std::max(bound, 0.25f), 0.95f) * mRandomDensity;
    }

    SetParameter(Flat(kIsStereo), IsGranularStereo(block) ? 1.0f : 0.0f);

    const float* trigger = helper.GetTriggerBuffer();
    bool starting = trigger != nullptr;
    for (uint32_t n = 0; n < frames; ++n)
    {
        // Drawn for each frame, trigger or not, so the random sequence advances with time and does
        // not depend on where the triggers fall. Moving the draw inside the condition would change
        // the output for a given seed.
        const float u = NextUnit();
        // The first grain ignores the skip chance, so a note cannot open with a dropped trigger.
        // Once StartGrains finds no source, the remaining triggers of this block are ignored.
        if (starting && trigger[n] > 0.5f && (u >= skip || mFirstGrain))
            starting = StartGrains(block, n, a, b);
    }

    for (uint32_t v = 0; v < mVoiceCount; ++v)
    {
        if (mResonatorOn)
        {
            // RenderVoice adds to these lanes, one left and one right per resonator, so they are
            // cleared before each voice; otherwise the previous voice's grains would be fed in
            // again.
            std::fill_n(mScratch.data() + kScratchResonatorIn * mBlockSize, 2 * kResonatorCount * mBlockSize,
                        0.0f);
            RenderVoice(v, nullptr, frames);
            // Finished grains are unlinked after the voice's list has been walked. FreePending
            // resets their links, which would cut the walk short if done inside it.
            FreePending(v);
            RunResonators(block.mOutputs, frames);
        }
        else
        {
            RenderVoice(v, block.mOutputs, frames);
            FreePending(v);
        }
    }

    // The last argument picks the channel, keeping separate filter state for left and right.
    // Volume is applied after the filters, so volume changes do not disturb that state.
    mLowPass.RunBlock(left, frames, 0);
    mHighPass.RunBlock(left, frames, 0);
    mLowPass.RunBlock(right, frames, 1);
    mHighPass.RunBlock(right, frames, 1);
    mLowPass.FlushState();
    mHighPass.FlushState();
    const float* volume = mScratch.data() + kScratchMainVolume * mBlockSize;
    for (uint32_t i = 0; i < frames; ++i)
    {
        left[i] *= volume[i];
        right[i] *= volume[i];
    }
    // Added after the triggers were handled, so a trigger sees the frames of earlier blocks, not
    // its offset in this one.
    mTrackingCounter += static_cast<int32_t>(frames);
}

// Marks the oldest grains of overfull voices for release, so they fade out in RenderGrain instead
// of stopping abruptly. Grains already fading still count as live and sit at the head of the list,
// so repeating this in the next block marks the same ones again and not further ones.
void SampleGranularOsc::EnforceGrainLimit() noexcept
{
    for (VoicePool& pool : mPools)
    {
        const uint32_t live = pool.mSlots.GetTakenCount();
        if (live <= mGrainLimit)
            continue;
        uint32_t excess = live - mGrainLimit;
        // In pan mode 1 a trigger makes a left and a right grain next to each other in the list,
        // so the number is rounded up to even to release pairs. With 11 live and a limit of 8, 3
        // becomes 4.
        if (mPanMode == 1)
            excess = std::min(excess + (excess & 1u), live);
        for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone && excess > 0; g = pool.mNext[g], --excess)
            pool.mGrains[g].mRelease = true;
    }
}

bool SampleGranularOsc::IsGranularStereo(const ProcessBlock& block) noexcept
{
    for (uint32_t i = 0; i < mLoadedCount; ++i)
    {
        const uint32_t slot = mLoaded[i];
        const SampleBuffer* sample = mSlots[slot];
        if ((sample != nullptr && sample->mNumChannels == 2) || Plain(kSlotPan + slot) != 0.5f)
            return true;
    }
    // Random pan matters here in mode 0; in mode 1 the grain gains ignore the pan draw, and the
    // width spreads the two sides instead.
    if (mRandomPan != 0.0f && mPanMode == 0)
        return true;
    if ((mWidth != 0.0f && mPanMode == 1) || mResonatorOn)
        return true;
    return mUnisonOn && (mUnisonStereo || IsInputConnected(block, kInUnison));
}

uint32_t SampleGranularOsc::GetLiveGrainCount(uint32_t voice) const noexcept
{
    return voice < kMaxVoices ? mPools[voice].mSlots.GetTakenCount() : 0;
}

uint32_t SampleGranularOsc::GetReleasingGrainCount(uint32_t voice) const noexcept
{
    if (voice >= kMaxVoices)
        return 0;
    const VoicePool& pool = mPools[voice];
    uint32_t count = 0;
    for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone; g = pool.mNext[g])
        count += pool.mGrains[g].mRelease ? 1u : 0u;
    return count;
}

float SampleGranularOsc::NextUnit() noexcept
{
    // A xorshift step. The state must be non-zero, since zero would reproduce itself. The largest
    // words round up when converted to float, so the result can be exactly 1.
    mRandom ^= mRandom << 13;
    mRandom ^= mRandom >> 17;
    mRandom ^= mRandom << 5;
    return static_cast<float>(mRandom) * kTwoToMinus32;
}

uint32_t SampleGranularOsc::NextParkMiller() noexcept
{
    // The product reaches about 1.04e14 and needs the 64-bit type before the remainder is taken.
    mParkMiller = static_cast<uint32_t>((static_cast<uint64_t>(mParkMiller) * 48271u) % kParkMillerModulus);
    return mParkMiller;
}

// The grain's length before its random offset: the absolute size, a ratio
// of the phase helper's period or the synced size; 2 s when not finite.
float SampleGranularOsc::GrainDurationMs(const GranularPhaseHelper& helper) const noexcept
{
    float duration = mAbsoluteSize;
    // Mode 4 is tested first because the branch for 1 and above would also catch it. A ratio of 2
    // at 10 Hz gives 2 * 1000 / 10 = 200 ms. The synced size is in seconds, hence the factor 1000.
    if (mSizeMode == 4)
    {
        const float f = helper.GetFrequency();
        duration = f > 0.0f ? mSizeRatio * 1000.0f / f : 2000.0f;
    }
    else if (mSizeMode >= 1)
        duration = mSyncedSize * 1000.0f;
    if (!std::isfinite(duration))
        duration = 2000.0f;
    return duration;
}

// The envelope shape of a trigger's grains and its two parameters.
SampleGranularOsc::EnvelopeShape SampleGranularOsc::ReadEnvelopeShape(const ProcessBlock& block) noexcept
{
    const int32_t shape = Index(kEnvelope);
    const float envB = granular_math::Clamp01(
        GetOwnParameterRecord(kEnvelopeParam).GetModulatedValue(block, kInEnvelopeParam));
    // Keeps the parameter in 0.001..1, because several shapes below divide by it or by a value
    // derived from it.
    const float bPrime = 0.999f * envB + 0.001f;
    float shapeA = 0.0f;
    float shapeB = envB;
    switch (shape)
    {
    case 0:
        // Peak position in 0.001..0.999, so neither slope of the triangle divides by zero.
        shapeA = 0.998f * envB + 0.001f;
        break;
    case 1:
        // Ramp length, at most 0.5, so the rise and the fall cannot overlap.
        shapeA = 0.5f * bPrime;
        break;
    case 2:
        shapeA = 0.5f * bPrime;
        shapeB = bPrime;
        break;
    case 3:
        shapeA = 16.0f / (bPrime * bPrime);
        break;
    case 4:
        shapeA = 0.9f * envB + 0.1f;
        break;
    case 5:
    case 6:
        // Scale that makes the exponential curve reach 1 at its far end: (e^(10b) - 1) * shapeA =
        // 1. Computed once per trigger to keep it out of the per-sample code.
        shapeA = 1.0f / (FastPow2(kExpScale * bPrime) - 1.0f);
        shapeB = bPrime;
        break;
    default:
        // Negative here: in Envelope, 1 + a * (1 - e^(-10b * y)) then falls from 1 at y = 0 to 0
        // at y = 1.
        shapeA = 1.0f / (FastPow2(-kExpScale * bPrime) - 1.0f);
        shapeB = bPrime;
        break;
    }
    return {shape, shapeA, shapeB};
}

// Handles one trigger for all voices. The source is prepared first because the draws read its
// slot, play range and start; the gains follow the draws, and spawning comes last. The trigger is
// counted even when no source is found. Returns false in that case, which stops PlayGranular from
// trying again in this block.
bool SampleGranularOsc::StartGrains(const ProcessBlock& block, uint32_t n, float a, float b) noexcept
{
    const bool tracked = CountGrainTrigger();
    if (!PrepareGrainSource(block, a, b))
        return false;
    const GranularPhaseHelper& helper = GetMember<1>();
    DrawDensityOffset(helper);
    GrainDraw draw = DrawGrain(block, helper);
    if (mPanMode == 1)
        DrawRightGrain(draw);
    SetGrainGains(draw);
    SpawnGrains(n, draw, tracked);
    return true;
}

// Returns true when at least mTrackingInterval frames have passed since the last tracked trigger,
// and then restarts the count. This also clears the first-grain exemption and marks the oscillator
// active.
bool SampleGranularOsc::CountGrainTrigger() noexcept
{
    mFirstGrain = false;
    bool tracked = false;
    if (mTrackingCounter >= mTrackingInterval)
    {
        mTrackingCounter = 0;
        tracked = true;
    }
    if (!mActive)
    {
        mActive = true;
        mActivityCounter = 0;
    }
    return tracked;
}

bool SampleGranularOsc::PrepareGrainSource(const ProcessBlock& block, float a, float b) noexcept
{
    // With every slot emptied there is nothing to pick from: no grain starts.
    if (mLoadedCount == 0)
    {
        mSelectedSlot = -1;
        return false;
    }
    // Advanced before the slot is chosen; the empty check above also protects this remainder from
    // a zero divisor.
    mRoundRobin = (mRoundRobin + 1) % mLoadedCount;

    SelectSlot(block);
    if (mSelectedSlot < 0)
        return false;
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    mChannels = static_cast<uint32_t>(mSelectedSample->mNumChannels);
    mReverse = Normalized(kSlotReverse + s) > 0.5f;
    SetUpPlayback(block);
    const float start =
        granular_math::Clamp01(GetOwnParameterRecord(kStart).GetModulatedValue(block, kInStart));
    // Maps the start fraction onto the play range: with a range of 1000..5000 and a start of 0.25
    // the grain start is 2000.
    mGrainStart = static_cast<uint32_t>(static_cast<float>(mPlayStart) + PlaySpan() * start);
    ComputePlaybackRate(a, b);
    return true;
}

float SampleGranularOsc::PlaySpan() const noexcept
{
    // Converted to float before subtracting, because the end lies below the start in reverse
    // playback and the span must then come out negative.
    return static_cast<float>(mPlayEnd) - static_cast<float>(mPlayStart);
}

void SampleGranularOsc::DrawDensityOffset(const GranularPhaseHelper& helper) noexcept
{
    if (mDensityArrow != 0)
        mDensityOffset = 0.0f;
    else
    {
        const float x = NextUnit();
        const bool synced = helper.IsSynced();
        mDensityOffset = (synced ? 0.9f - 0.8f * x * x : 0.2f + 0.6f * x) * mRandomDensity;
    }
}

// Combines two draws, so middle values are likelier than extremes. Arrow 0 gives 0..100, arrow 1
// gives -100..0, others -100..100 centred on 0. Arrow 0 points upwards here, the opposite of the
// Arrow helper. Two numbers are used in each mode, which keeps later draws aligned.
float SampleGranularOsc::DrawPitch() noexcept
{
    const float x1 = NextUnit();
    const float x2 = NextUnit();
    if (mPitchArrow == 0)
        return (x1 + x2) * 50.0f;
    if (mPitchArrow == 1)
        return -(x1 + x2) * 50.0f;
    return (x1 - x2) * 100.0f;
}

float SampleGranularOsc::PitchRatioOf(float pitchDraw) noexcept
{
    // A draw of 100 gives 3700, is clamped to 3600, and at full mRandomPitch means 36 semitones, a
    // ratio of 2^3 = 8. Quantizing follows the scaling so that the final interval lands on the
    // scale.
    float semitones = mRandomPitch * 0.01f * granular_math::SafeClamp(37.0f * pitchDraw, -3600.0f, 3600.0f);
    if (mQuantize)
        semitones = mScale.QuantizeToFloat(semitones);
    return std::exp2(semitones * granular_math::kTwelfth);
}

// Scales a draw by the room left on its side: up to 2000 ms or down to 1 ms. For 100 ms and
// mRandomSize 0.5, a draw of 0.5 adds 0.25 * 1900 = 475 ms, and -0.5 removes 0.25 * 99 = 24.75 ms.
float SampleGranularOsc::SizeOffsetOf(float sizeDraw, float durationMs) const noexcept
{
    if (sizeDraw > 0.0f)
        return mRandomSize * sizeDraw * (2000.0f - durationMs);
    if (sizeDraw < 0.0f)
        return mRandomSize * sizeDraw * (durationMs - 1.0f);
    return 0.0f;
}

SampleGranularOsc::GrainDraw SampleGranularOsc::DrawGrain(const ProcessBlock& block,
                                                          const GranularPhaseHelper& helper) noexcept
{
    // The draws come in a fixed order: the random sequence a seed gives
    // depends on it.
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    GrainDraw draw;
    draw.mPitchDraw = DrawPitch();
    draw.mPitchRatio = PitchRatioOf(draw.mPitchDraw);
    draw.mStartDraw = Arrow(mStartArrow, NextUnit());
    const float startOffset = mRandomStart * draw.mStartDraw;
    const float sizeDraw = Arrow(mSizeArrow, NextUnit());

    draw.mDurationMs = GrainDurationMs(helper);
    draw.mSizeOffset = SizeOffsetOf(sizeDraw, draw.mDurationMs);

    constexpr double kParkMillerRange = 2147483646.0; // 2^31 - 2
    const double r1 = NextParkMiller();
    const double r2 = NextParkMiller();
    // Joins two draws as low and high digits of one number in 0..1, finer than a single draw
    // gives. FillGrain compares it with mRandomDirection; the grains of one trigger share it and
    // therefore run the same way.
    const double w = ((r1 - 1.0) + (r2 - 1.0) * kParkMillerRange) / (kParkMillerRange * kParkMillerRange);
    draw.mW = static_cast<float>(w);

    const float x5 = NextUnit();
    const float x6 = NextUnit();
    // The random part can only lower the level, by up to 48 dB. The difference of two draws
    // favours small cuts: an amount of 0.5 and a difference of 0.5 give 10^-0.6, about 0.25.
    const float volume = std::pow(10.0f, -2.4f * mRandomVolume * std::fabs(x5 - x6));
    draw.mGain = volume * granular_math::DbToGain(Plain(kSlotGain + s));
    draw.mPan = Plain(kSlotPan + s);
    draw.mPanDraw = NextUnit();

    draw.mEnvelope = ReadEnvelopeShape(block);

    const float grainStart = static_cast<float>(mGrainStart);
    draw.mFirst = granular_math::SafeClamp(grainStart + startOffset * PlaySpan(),
                                           static_cast<float>(mTrimStart), static_cast<float>(mTrimStop));
    // Starting values for the right grain; in pan mode 1 DrawRightGrain replaces them, and in
    // other modes no right grain is made.
    draw.mPitchRatioRight = draw.mPitchRatio;
    draw.mStartRight = grainStart;
    draw.mSizeOffsetRight = draw.mSizeOffset;
    return draw;
}

void SampleGranularOsc::DrawRightGrain(GrainDraw& draw) noexcept
{
    // Pan mode 1: a second, partly correlated draw for the right grain.
    const float rr = DrawPitch();
    // Blends the pitch draws before they are scaled and quantized, so the right grain also lands
    // on the scale. Width 0 repeats the left grain's pitch, width 1 makes it independent; start
    // and size are blended in the same way.
    draw.mPitchRatioRight = PitchRatioOf((1.0f - mWidth) * draw.mPitchDraw + mWidth * rr);
    const float sr = Arrow(mStartArrow, NextUnit());
    draw.mStartRight = granular_math::SafeClamp(
        ((1.0f - mWidth) * draw.mStartDraw + mWidth * sr) * mRandomStart * PlaySpan() +
            static_cast<float>(mGrainStart),
        static_cast<float>(mTrimStart), static_cast<float>(mTrimStop));
    const float cr = Arrow(mSizeArrow, NextUnit());
    draw.mSizeOffsetRight = (1.0f - mWidth) * draw.mSizeOffset + mWidth * SizeOffsetOf(cr, draw.mDurationMs);
}

// In pan mode 1 this grain feeds the left side alone, and SpawnGrains gives the right grain its
// gain. Otherwise one grain feeds both sides, with q shifting level between them. At pan 0.5 and q
// = 0 both gains equal g; q = 0.25 gives 0.5g and 1.5g.
void SampleGranularOsc::SetGrainGains(GrainDraw& draw) const noexcept
{
    const float g = draw.mGain;
    const float p = draw.mPan;
    if (mPanMode == 1)
    {
        draw.mLeftGain = 2.0f * g * (1.0f - p);
        draw.mRightGain = 0.0f;
    }
    else
    {
        const float q = mRandomPan * 0.5f * (2.0f * draw.mPanDraw - 1.0f);
        draw.mLeftGain = (0.5f - q) * (1.0f - p) * 4.0f * g;
        draw.mRightGain = (0.5f + q) * p * 4.0f * g;
    }
}

void SampleGranularOsc::SpawnGrains(uint32_t n, const GrainDraw& draw, bool tracked) noexcept
{
    for (uint32_t v = 0; v < mVoiceCount; ++v)
    {
        VoicePool& pool = mPools[v];
        if (pool.mSlots.GetTakenCount() >= mGrainLimit)
            continue;
        // FillGrain reads the envelope shape from this member, not from an argument.
        mShapeScratch = draw.mEnvelope;
        uint16_t index = GrainSlotPool::kNone;
        // One grain per trigger is tracked at most, in the first voice: the left one, or the right
        // one if the left could not be made.
        const bool made = FillGrain(v, n, draw.mFirst, draw.mPitchRatio, draw.mSizeOffset, draw.mDurationMs,
                                    draw.mW, draw.mLeftGain, draw.mRightGain, tracked && v == 0, index);
        bool madeRight = false;
        if (mPanMode == 1)
        {
            // FillGrain stores the current mResonatorIndex in the grain, and tuning then advances
            // it. Tuning must therefore follow the fill. In pan mode 1 the first voice tunes a
            // resonator for each side; in further voices both grains share one, tuned to the right
            // grain's pitch.
            if (mResonatorOn && v == 0 && made)
                TuneGrainResonator(draw.mPitchRatio);
            uint16_t rightIndex = GrainSlotPool::kNone;
            madeRight = FillGrain(v, n, draw.mStartRight, draw.mPitchRatioRight, draw.mSizeOffsetRight,
                                  draw.mDurationMs, draw.mW, 0.0f, 2.0f * draw.mGain * draw.mPan,
                                  tracked && v == 0 && !made, rightIndex);
        }
        if (mResonatorOn && (madeRight || (made && !(mPanMode == 1 && v == 0))))
            TuneGrainResonator(mPanMode == 1 ? draw.mPitchRatioRight : draw.mPitchRatio);

        // At exactly the limit the oldest grain, or the oldest two in pan mode 1, starts fading to
        // make room for later triggers. EnforceGrainLimit acts only above the limit, so it would
        // not do this.
        if (pool.mSlots.GetTakenCount() == mGrainLimit && pool.mHead != GrainSlotPool::kNone)
        {
            pool.mGrains[pool.mHead].mRelease = true;
            if (mPanMode == 1 && pool.mNext[pool.mHead] != GrainSlotPool::kNone)
                pool.mGrains[pool.mNext[pool.mHead]].mRelease = true;
        }
    }
}

// Uses the stretch value from the start of the block. The index wraps, so after kResonatorCount
// tunings a resonator is retuned even if older grains still feed it.
void SampleGranularOsc::TuneGrainResonator(float pitchRatio) noexcept
{
    const float stretch = mScratch[kScratchStretch * mBlockSize];
    mResonators[mResonatorIndex].TuneResonator(mResonatorQ, mTargetFrequency * pitchRatio, mSampleRate,
                                               std::exp2(mResonatorTuning * granular_math::kTwelfth),
                                               stretch);
    mResonatorIndex = (mResonatorIndex + 1) % kResonatorCount;
}

bool SampleGranularOsc::FillGrain(uint32_t voice, uint32_t n, float position, float pitchRatio,
                                  float sizeOffset, float durationMs, float w, float leftGain,
                                  float rightGain, bool tracked, uint16_t& grainIndex) noexcept
{
    VoicePool& pool = mPools[voice];
    const float d = mReverse ? -1.0f : 1.0f;
    const float trimStart = static_cast<float>(mTrimStart);
    const float trimStop = static_cast<float>(mTrimStop);
    const float u =
        granular_math::SafeClamp(position + d * granular::kVoiceOffsets[voice], trimStart, trimStop);
    // Frames left up to the play end in the playing direction. It is zero or negative when the
    // start lies at or past the end, and then no grain is made.
    const float room = mReverse ? u - static_cast<float>(mPlayEnd) : static_cast<float>(mPlayEnd) - u;
    const double step = static_cast<double>(mRate) * mPitchRatios[voice] * pitchRatio;
    // The length counts source frames, not output samples: 100 ms at 44100 Hz is 4410 frames at
    // step 1 but 8820 at step 2. With 1000 frames of room it is cut to 1000.
    const float frames = granular_math::SafeClamp(durationMs + sizeOffset, 1.0f, 2000.0f) * 0.001f *
                         mSampleRate * static_cast<float>(std::fabs(step));
    const float length = std::min(std::max(frames, 0.0f), room);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(length > 0.0f) || pool.mSlots.IsFull())
        return false;

    const GrainSlotPool::TakeResult taken = pool.mSlots.TakeHead();
    if (!taken.mTaken)
        return false;
    const uint16_t index = taken.mSlot;
    // Appended at the tail, which keeps the list in order of creation; the code that releases the
    // oldest grains from the head relies on this.
    pool.mPrevious[index] = pool.mTail;
    pool.mNext[index] = GrainSlotPool::kNone;
    if (pool.mTail != GrainSlotPool::kNone)
        pool.mNext[pool.mTail] = index;
    else
        pool.mHead = index;
    pool.mTail = index;

    Grain& grain = pool.mGrains[index];
    grain = Grain{};
    grain.mForward = static_cast<double>(w) < mRandomDirection;
    // A forward grain runs from u over its length; a backward one starts at the far end and
    // returns to u with the step negated. With u = 1000 and length 500.5 going upwards, that is
    // 1000 to 1500.5, or 1500 to 1000.
    if (grain.mForward)
    {
        grain.mFirstPosition = u;
        grain.mLastPosition = u + d * length;
        grain.mStep = step;
    }
    else
    {
        grain.mFirstPosition = u + d * std::trunc(length);
        grain.mLastPosition = u;
        grain.mStep = -step;
    }
    grain.mEnd = grain.mLastPosition;
    grain.mEnvelopePosition = grain.mFirstPosition;
    grain.mReadPosition = grain.mFirstPosition;
    grain.mStartSample = n;
    grain.mSlot = static_cast<uint32_t>(mSelectedSlot);
    grain.mLength = length;
    grain.mLeftGain = leftGain;
    grain.mRightGain = rightGain;
    grain.mRootFrequency = mRootFrequency;
    grain.mLeftData = mSelectedSample->mChannels[0].data();
    grain.mRightData =
        mSelectedSample->mNumChannels == 2 ? mSelectedSample->mChannels[1].data() : grain.mLeftData;
    // ReadLinear also reads the following frame, so the highest position is two below the count:
    // 1000 frames allow 998, which reads frames 998 and 999.
    grain.mMaxPosition = static_cast<double>(mSelectedFrames - 2);
    grain.mEnvelopeShape = mShapeScratch.mShape;
    grain.mEnvelopeA = mShapeScratch.mA;
    grain.mEnvelopeB = mShapeScratch.mB;
    grain.mResonator = mResonatorIndex;
    grain.mReverse = mReverse;
    grain.mMovingDown = grain.mStep < 0.0;

    // With the shared pool full the grain still plays, just untracked. The entry is kept in the
    // grain so that FreePending can hand it back.
    if (tracked && mTrackedPool.GetTakenCount() < granular::kSharedPoolSlots)
    {
        const GrainSlotPool::TakeResult entry = mTrackedPool.TakeHead();
        if (entry.mTaken)
        {
            mTrackedGrains[entry.mSlot] = index;
            grain.mTrackedEntry = entry.mSlot;
            grain.mTracked = true;
        }
    }

    if (mBitCrusherOn)
    {
        if (mPitchFollow)
            ComputeDecimation(true, mTargetFrequency * pitchRatio, grain.mCrusher);
        else
            grain.mCrusher.SetPeriod(mCrusher.mPeriod);
    }
    grainIndex = index;
    return true;
}

float SampleGranularOsc::Envelope(const Grain& grain) const noexcept
{
    // Both cases pick the end at u, so x is the distance from u as a fraction of the length. A
    // backward grain starts near x = 1 and plays its envelope from back to front.
    const double reference = grain.mForward ? grain.mFirstPosition : grain.mLastPosition;
    double distance = grain.mEnvelopePosition - reference;
    if (grain.mReverse)
        distance = -distance;
    const float length = grain.mLength;
    const float x =
        granular_math::SafeClamp(static_cast<float>(distance / static_cast<double>(length)), 0.0f, 1.0f);
    const float a = grain.mEnvelopeA;
    const float b = grain.mEnvelopeB;
    switch (grain.mEnvelopeShape)
    {
    case 0:
        return x <= a ? x / a : (x - 1.0f) / (a - 1.0f);
    case 1:
        if (x < a)
            return x / a;
        return x > 1.0f - a ? (1.0f - x) / a : 1.0f;
    case 2:
        if (x < a)
            return 0.5f + 0.5f * FastSine(x / b + 0.75f);
        if (x > 1.0f - a)
            return 0.5f + 0.5f * FastSine((1.0f - x) / b + 0.75f);
        return 1.0f;
    case 3:
        // The constant is -0.5 / ln 2, which makes this the bell curve e^(-a * (x - 0.5)^2 / 2).
        // At the widest setting, a = 16, the edges are at e^-2, about 0.14.
        return FastPow2(-0.7213475f * a * (x - 0.5f) * (x - 0.5f));
    case 4:
    {
        const float y = (x - 0.5f) * 31.415928f * a;
        // Close to the centre the sine's phase loses its precision; the
        // limit there is 1.
        if (std::fabs(y) < 1e-3f)
            return 1.0f;
        float window = 1.0f;
        if (x < 0.1f)
            window = 0.5f + 0.5f * FastSine(5.0f * x + 0.75f);
        else if (x > 0.9f)
            window = 0.5f + 0.5f * FastSine(5.0f * (1.0f - x) + 0.75f);
        // A sin(y) / y shape, faded over the outer tenths by the window. Adding 5 whole cycles
        // leaves the sine unchanged and keeps its phase positive. This envelope can go below zero.
        return window * FastSine(y * 0.15915494f + 5.0f) / y;
    }
    case 5:
        return (FastPow2(kExpScale * b * x) - 1.0f) * a;
    case 6:
        return (FastPow2(kExpScale * b * (1.0f - x)) - 1.0f) * a;
    default:
    {
        const float t = x * length;
        const float attack = mAttackLength;
        if (t < attack)
            return attack > 0.0f ? t / attack : 1.0f;
        // Also covers an attack as long as the grain: past this point length exceeds attack, so
        // the division below cannot be by zero.
        if (t >= length)
            return 0.0f;
        const float y = (t - attack) / (length - attack);
        return 1.0f + a * (1.0f - FastPow2(-kExpScale * b * y));
    }
    }
}

void SampleGranularOsc::RenderVoice(uint32_t voice, float** destination, uint32_t frames) noexcept
{
    VoicePool& pool = mPools[voice];
    for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone; g = pool.mNext[g])
        RenderGrain(voice, g, destination, frames);
}

void SampleGranularOsc::RenderGrain(uint32_t voice, uint16_t index, float** destination,
                                    uint32_t frames) noexcept
{
    VoicePool& pool = mPools[voice];
    Grain& grain = pool.mGrains[index];
    if (grain.mPending)
        return;
    float* envelope = mScratch.data() + kScratchEnvelope * mBlockSize;
    float* leftValues = mScratch.data() + kScratchGrainLeft * mBlockSize;
    float* rightValues = mScratch.data() + kScratchGrainRight * mBlockSize;
    const float* osc = mScratch.data() + (kScratchOsc + voice) * mBlockSize;
    Resonator& resonator = mResonators[grain.mResonator % kResonatorCount];
    // Converts the modulation from Hz to source frames per sample: a full amount, 4000 Hz, over a
    // root of 400 Hz moves the reader by 10 frames. The lower bound on the root prevents a
    // division by zero.
    const double fm = mFmOn ? static_cast<double>(granular_math::kFmScale * mFmAmount /
                                                  std::max(grain.mRootFrequency,
                                                           granular_math::kSampleGranularOscMinFrequency))
                            : 0.0;

    const uint32_t first = std::min(grain.mStartSample, frames);
    uint32_t last = first;
    bool ended = false;
    for (uint32_t i = first; i < frames && !ended; ++i)
    {
        // Modulation moves the read position alone. The envelope position advances by the plain
        // step, so a grain's shape and end do not depend on the modulation.
        if (mFmOn)
            grain.mReadPosition = granular_math::SafeClamp(
                grain.mReadPosition + static_cast<double>(osc[i]) * fm, 0.0, grain.mMaxPosition);
        leftValues[i] = granular_math::ReadLinear(grain.mLeftData, grain.mReadPosition, grain.mMaxPosition);
        rightValues[i] = granular_math::ReadLinear(grain.mRightData, grain.mReadPosition, grain.mMaxPosition);
        float e = 0.0f;
        // A released grain leaves its envelope and moves in a straight line from its last value to
        // zero: from 0.5 with a step of 0.01 that takes about 50 samples. Both signs are handled
        // because the envelope may be negative.
        if (grain.mRelease)
        {
            e = grain.mEnvelopeValue;
            if (std::fabs(e) < mReleaseStep)
            {
                e = 0.0f;
                grain.mReleaseDone = true;
            }
            else
                e += e > 0.0f ? -mReleaseStep : mReleaseStep;
        }
        else
            e = Envelope(grain);
        grain.mEnvelopeValue = e;
        envelope[i] = e;
        // Tells RunResonators which frames carry input; on the others the resonator just rings
        // out.
        if (mResonatorOn)
            resonator.mActive[i] = 1;
        grain.mEnvelopePosition += grain.mStep;
        grain.mReadPosition += grain.mStep;
        last = i + 1;
        ended = grain.mReleaseDone || (grain.mMovingDown ? grain.mEnvelopePosition <= grain.mEnd
                                                         : grain.mEnvelopePosition >= grain.mEnd);
    }
    if (ended)
    {
        grain.mPending = true;
        // Queued here and unlinked later by FreePending, since RenderVoice still needs this
        // grain's link to the next one.
        pool.mPending[pool.mPendingCount++] = index;
    }

    if (mBitCrusherOn)
    {
        for (uint32_t i = first; i < last; ++i)
            grain.mCrusher.Process(mCrusherSettings, leftValues[i], &rightValues[i]);
        grain.mCrusher.FlushState();
    }

    float* outLeft = nullptr;
    float* outRight = nullptr;
    if (destination != nullptr)
    {
        outLeft = destination[0];
        outRight = destination[1];
    }
    else
    {
        outLeft =
            mScratch.data() + (kScratchResonatorIn + 2 * (grain.mResonator % kResonatorCount)) * mBlockSize;
        outRight = outLeft + mBlockSize;
    }
    const float* voiceLeft = mLeftGains[voice];
    const float* voiceRight = mRightGains[voice];
    const float gl = grain.mLeftGain;
    const float gr = grain.mRightGain;
    for (uint32_t i = first; i < last; ++i)
    {
        outLeft[i] += voiceLeft[i] * gl * envelope[i] * leftValues[i];
        outRight[i] += voiceRight[i] * gr * envelope[i] * rightValues[i];
    }
    // The offset applied to the block in which the grain started; from the next block on it plays
    // from the first frame.
    grain.mStartSample = 0;
}

void SampleGranularOsc::FreePending(uint32_t voice) noexcept
{
    VoicePool& pool = mPools[voice];
    for (uint32_t k = 0; k < pool.mPendingCount; ++k)
    {
        const uint16_t g = pool.mPending[k];
        const uint16_t previous = pool.mPrevious[g];
        const uint16_t next = pool.mNext[g];
        // A grain without a previous neighbour is the head and one without a next is the tail, so
        // those ends move instead. Removing the sole grain sets both to kNone.
        if (previous != GrainSlotPool::kNone)
            pool.mNext[previous] = next;
        else
            pool.mHead = next;
        if (next != GrainSlotPool::kNone)
            pool.mPrevious[next] = previous;
        else
            pool.mTail = previous;
        pool.mPrevious[g] = pool.mNext[g] = GrainSlotPool::kNone;
        Grain& grain = pool.mGrains[g];
        // The shared entry is returned before the slot, while the grain still holds its number.
        if (grain.mTracked)
        {
            mTrackedPool.Release(GrainSlotPool::Pack(grain.mTrackedEntry, GrainSlotPool::kNone));
            mTrackedGrains[grain.mTrackedEntry] = GrainSlotPool::kNone;
            grain.mTracked = false;
        }
        grain.mPending = false;
        pool.mSlots.Release(GrainSlotPool::Pack(g, GrainSlotPool::kNone));
    }
    pool.mPendingCount = 0;
}

void SampleGranularOsc::RunResonators(float** out, uint32_t frames) noexcept
{
    const float* stretch = mScratch.data() + kScratchStretch * mBlockSize;
    const float* dryWet = mScratch.data() + kScratchDryWet * mBlockSize;
    for (uint32_t i = 0; i < frames; ++i)
    {
        // Lowers the band output as stretch grows: 1 at stretch 1, one half at stretch 2. Values
        // outside 1..2, including NaN, are clamped first.
        const float h = 1.0f / granular_math::SafeClamp(stretch[i], 1.0f, 2.0f);
        const float w = dryWet[i];
        for (uint32_t r = 0; r < kResonatorCount; ++r)
        {
            Resonator& resonator = mResonators[r];
            const float* inputs = mScratch.data() + (kScratchResonatorIn + 2 * r) * mBlockSize;
            for (uint32_t c = 0; c < 2; ++c)
            {
                if (resonator.mActive[i] != 0)
                {
                    const float x = inputs[c * mBlockSize + i];
                    const float filtered = resonator.mHighPass.Run(resonator.mLowPass.Run(x, c), c);
                    const float y = h * resonator.RunBands(filtered, c);
                    out[c][i] += (1.0f - w) * x + w * y / 6.0f;
                }
                else
                    out[c][i] += w * h * resonator.RunBands(0.0f, c) / 6.0f;
            }
            // Cleared after both channels have read it, so that an old flag does not pass for
            // input in a later run.
            resonator.mActive[i] = 0;
        }
    }
    for (Resonator& resonator : mResonators)
        resonator.FlushState();
}

} // namespace Velkaro::dsp
