/*
 * Renders one block of the zone, from the modulation matrix through the voices' stages to the two
 * outputs, the playhead and the meter reading. ProcessImpl first lists the voices that sound in
 * mSoundingVoices; the generators, the voice chain and the mix then work from that list, so it has
 * to be filled before them. Without shared filters the block is completed in one call. With them
 * ProcessImpl stops once the filters are attached and their controls computed, and FinishBlock
 * does the amplifiers, the mix and the meters after the shared batch has been flushed.
 */
#pragma once

// One block of the zone: pitches, the sounding voices, the generators and the
// voice chain between the matrix's two passes, the sample balance, the mix.

#include "engine/voices/KeyboardZoneDetail.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::Processor
{

// Returns false, with the outputs unwritten, when the block cannot be rendered. The frame count
// must be a multiple of four because ApplySampleBalance steps by four: 64 passes, while 62 is
// refused since 62 & 3 is 2.
template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::ProcessImpl(dsp::ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    // Without both outputs, or with a block the buffers were not sized for,
    // there is nowhere safe to write.
    if (block.mNumOutputs < 2 || block.mOutputs == nullptr || block.mOutputs[0] == nullptr ||
        block.mOutputs[1] == nullptr || mBlockSize == 0 || frames > mBlockSize || (frames & 3u) != 0)
    {
        // Makes MayRest answer false, so a refused block is not followed by a resting one.
        mTouched = true;
        return false;
    }

    // Prepare did this before it took the notes; doing it again picks up a sample handed over in
    // between, ahead of the slot test below.
    TakeNewSample();

    // Clone 0's slot is read on behalf of the whole sampler. A manager that is still loading
    // silences the zone even when the slot already holds a sample.
    const bool silent = this->template GetMember<kSampler>().GetClone(0).GetSlotData(0) == nullptr ||
                        mPlainManager.IsLoading() || mEmulatedManager.IsLoading();
    mSilent = silent;
    // A silent block skips CollectSoundingVoices, so the count is cleared here rather than left
    // over from the last block.
    mSoundingCount = 0;
    if (!silent)
    {
        // The matrix and the trigger delays get the block's timing but no audio buffers, which
        // keeps them off the zone's outputs.
        dsp::ProcessBlock bare = block;
        bare.mInputs = nullptr;
        bare.mNumInputs = 0;
        bare.mOutputs = nullptr;
        bare.mNumOutputs = 0;
        // Has to come before the matrix's first pass, which may sum the LFO waves this call fills
        // in.
        ReadLfosWhereRouted();
        ZoneMods& mods = this->template GetMember<kModulations>();
        mods.Process(bare);

        std::array<uint32_t, kNumVoices> active{};
        const uint32_t activeCount = std::min(this->GetActiveCount(), kNumVoices);
        for (uint32_t i = 0; i < activeCount; ++i)
            active[i] = this->GetActiveVoice(i);
        // Runs on the active voices rather than the sounding ones: a voice still waiting must have
        // its delay advanced, or it would never join the sounding list.
        this->template GetMember<kTriggerDelay>().ProcessVoices(bare, active.data(), activeCount);

        CollectSoundingVoices();
        RunVoiceGenerators(block);
        // The second pass comes after the generators and before UpdatePitches and the voice chain.
        mods.ProcessLate();
        UpdatePitches();
        if (mSharedFilters != nullptr)
        {
            RunVoiceChain(block, *mSharedFilters);
            mFinishPending = true;
            mPendingBlock = block;
            // The two output pointers are copied so that FinishBlock does not depend on the
            // caller's pointer array outliving this call. The audio buffers they point to must
            // still be valid then.
            mPendingOutputs = {block.mOutputs[0], block.mOutputs[1]};
            mPendingBlock.mOutputs = mPendingOutputs.data();
            return true;
        }
        dsp::ZamVCF::Batch filters;
        RunVoiceChain(block, filters);
        filters.Flush();
        FinishVoiceChain(block);
    }
    MixAndFinish(block, silent);
    // The block's own sets (links, meter reading) are part of its work.
    mTouched = false;
    return true;
}

// Second half of a block that ran with shared filters. The owner of the batch must flush it first,
// since the amplifiers read the filters' outputs.
template <class TZoneFX> void KeyboardZoneT<TZoneFX>::FinishBlock() noexcept
{
    // The shared batch holds for one block: it must be set again before the next ProcessImpl, or
    // that block uses its own local batch.
    mSharedFilters = nullptr;
    if (!mFinishPending)
        return;
    mFinishPending = false;
    FinishVoiceChain(mPendingBlock);
    // A block becomes pending only on the branch that is not silent, hence the fixed false.
    MixAndFinish(mPendingBlock, false);
    mTouched = false;
    // Process cleared the flags of the block's sets before these steps ran:
    // those the steps made go as they would have there.
    this->ClearOwnChanges();
}

// Sets each active voice's playing frequency, including voices still held back by their trigger
// delay, so that they start at the right pitch.
template <class TZoneFX> void KeyboardZoneT<TZoneFX>::UpdatePitches() noexcept
{
    using namespace KeyboardZoneTables;
    using namespace detail;
    const float tune = ClampFinite(Plain(kMasterTune), 400.0f, 480.0f);
    const float transpose = static_cast<float>(ClampStep(Plain(kMasterTranspose), -24, 24));
    const float bend = ClampFinite(Plain(kPitchBend), -1.0f, 1.0f);
    const float wheel = static_cast<float>(ClampStep(Plain(kPitchWheelAmount), 0, 24));
    ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
    for (uint32_t i = 0; i < this->GetActiveCount(); ++i)
    {
        const uint32_t v = this->GetActiveVoice(i);
        const float* pitchRow = VoiceDestination(v, kDestPitch);
        // One value per block, the row's first, moves the pitch: 0.5 gives 0.5 * 24 = 12
        // semitones. A voice without a row gets no modulation.
        const float m = pitchRow != nullptr ? pitchRow[0] * kPitchUnitSemitones : 0.0f;
        if (mContinuousRetune)
        {
            // The master may retune at any time: the pitch follows it here.
            const engine::VoiceInfo& info = this->GetVoiceInfo(v);
            mVoicePitch[v] = static_cast<float>(info.mNote) + Retuning(info.mNote, info.mChannel);
        }
        // The clamp covers the key and the transposition. Modulation and bend are added afterwards
        // and may carry the pitch past 0..127.
        const float k = ClampFinite(mVoicePitch[v] + transpose, 0.0f, 127.0f);
        const auto n = static_cast<int32_t>(k);
        // NoteFrequency is given the whole note and the exponent adds the rest. A voice pitch of
        // 60.25 transposed by 12 gives k = 72.25 and n = 72; a bend of 0.5 with a wheel amount of
        // 2 adds one semitone, so the factor is 2^(1.25 / 12), about 1.075. A tune of 440 leaves
        // the result unscaled.
        const float frequency = NoteFrequency(n) / 440.0f * tune *
                                std::exp2((m + bend * wheel + k - static_cast<float>(n)) / 12.0f);
        // A result that is not finite is dropped, and the player keeps its last frequency.
        if (std::isfinite(frequency))
            sampler.GetClone(v).SetParameterPlain(ZoneSampler::kFreq, frequency);
    }
}

// Needs the trigger delays already run for this block, as it reads whether they have elapsed. The
// list keeps the order of the active voices.
template <class TZoneFX> void KeyboardZoneT<TZoneFX>::CollectSoundingVoices() noexcept
{
    ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
    ZoneTriggerDelayCloner& delays = this->template GetMember<kTriggerDelay>();
    mSoundingCount = 0;
    for (uint32_t i = 0; i < this->GetActiveCount() && mSoundingCount < kNumVoices; ++i)
    {
        const uint32_t v = this->GetActiveVoice(i);
        SimplePhaseGenerator& delay = delays.GetClone(v);
        // A delay whose kActive is below 0.5 holds nothing back, so its voice passes without
        // waiting.
        const bool released = delay.IsElapsed() || delay.GetParameter(SimplePhaseGenerator::kActive) < 0.5f;
        const ZoneSampler& player = sampler.GetClone(v);
        // A player in its first block counts as playing whatever IsEnded reports.
        const bool playing = player.IsFirstBlock() || !player.IsEnded();
        if (released && playing)
            mSoundingVoices[mSoundingCount++] = v;
    }
}

// Runs one stage for the sounding voices. The block is copied and only its channel pointers are
// replaced by the stage's own buffers, so the caller's block stays as it was.
template <class TZoneFX>
template <class C>
void KeyboardZoneT<TZoneFX>::RunCloner(C& cloner, const dsp::ProcessBlock& block, std::vector<float*>& inputs,
                                       std::vector<float*>& outputs) noexcept
{
    dsp::ProcessBlock voices = block;
    voices.mInputs = inputs.data();
    voices.mNumInputs = static_cast<uint32_t>(inputs.size());
    voices.mOutputs = outputs.data();
    voices.mNumOutputs = static_cast<uint32_t>(outputs.size());
    cloner.ProcessVoices(voices, mSoundingVoices.data(), mSoundingCount);
}

// Works from the sounding list, so the envelopes and LFO of a voice still in its trigger delay do
// not run ahead of its sample.
template <class TZoneFX>
void KeyboardZoneT<TZoneFX>::RunVoiceGenerators(const dsp::ProcessBlock& block) noexcept
{
    RunCloner(this->template GetMember<kLfo>(), block, mLfoInputs, mLfoOutputs);
    RunCloner(this->template GetMember<kFilterEnvelope>(), block, mFilterEnvelopeInputs,
              mFilterEnvelopeOutputs);
    RunCloner(this->template GetMember<kAmplifierEnvelope>(), block, mAmpEnvelopeInputs, mAmpEnvelopeOutputs);
}

// Takes the voices from player to filter but leaves the given filter batch unflushed. The caller
// must flush it before FinishVoiceChain.
template <class TZoneFX>
void KeyboardZoneT<TZoneFX>::RunVoiceChain(const dsp::ProcessBlock& block,
                                           dsp::ZamVCF::Batch& filters) noexcept
{
    // The players' filters run several voices at once as well: each clone's
    // Process reads its sample, Flush filters and finishes them all.
    ZoneSamplerCloner& samplers = this->template GetMember<kSampler>();
    {
        // The clones are attached before they run, and the flush comes before the balance, which
        // scales the finished player buffers in place.
        typename ZoneSampler::Batch samplerBatch;
        for (uint32_t i = 0; i < mSoundingCount; ++i)
            samplerBatch.Attach(samplers.GetClone(mSoundingVoices[i]));
        RunCloner(samplers, block, mSamplerInputs, mSamplerOutputs);
        samplerBatch.Flush();
    }
    ApplySampleBalance(block.mNumFrames);
    ZoneDacCloner& dacs = this->template GetMember<kDac>();
    {
        dsp::ZamDACEQ::Batch dacBatch;
        for (uint32_t i = 0; i < mSoundingCount; ++i)
            dacBatch.Attach(dacs.GetClone(mSoundingVoices[i]));
        RunCloner(dacs, block, mDacInputs, mDacOutputs);
        dacBatch.Flush();
    }
    // The filters' step loops run several voices at once: each clone's
    // Process only computes its block's controls, the batch's Flush filters
    // them all before the amplifiers read the outputs.
    ZoneFilterCloner& filterClones = this->template GetMember<kFilter>();
    // These clones join the caller's batch, so the batch can also hold filters of other owners and
    // be flushed once for them together.
    for (uint32_t i = 0; i < mSoundingCount; ++i)
        filters.Attach(filterClones.GetClone(mSoundingVoices[i]));
    RunCloner(filterClones, block, mFilterInputs, mFilterOutputs);
}

// Reads the filters' outputs, so it must follow their flush. The amplifiers run before the
// killers.
template <class TZoneFX>
void KeyboardZoneT<TZoneFX>::FinishVoiceChain(const dsp::ProcessBlock& block) noexcept
{
    RunCloner(this->template GetMember<kAmplifier>(), block, mAmplifierInputs, mAmplifierOutputs);
    RunCloner(this->template GetMember<kKiller>(), block, mKillerInputs, mKillerOutputs);
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ReadLfosWhereRouted() noexcept
{
    // An LFO's wave reaches the destinations the voice's own envelopes and
    // LFO read at the next block (the matrix sums those before they run):
    // the block that finds a route again first has the waves of the last
    // block, which nobody read, written as they would have been.
    const bool read = this->template GetMember<kModulations>().GetUsedBy(kSourceLfo) != 0;
    ZoneLfoCloner& lfo = this->template GetMember<kLfo>();
    // Goes through the idle voices too, so a voice that starts later already has the right
    // setting.
    for (uint32_t v = 0; v < kNumVoices; ++v)
    {
        // The skipped wave is written just in the block where the route returns: for unread,
        // unread, read, read, that is the third block.
        dsp::ZamLFO& clone = lfo.GetClone(v);
        if (read && !mLfoRead)
            clone.WriteSkippedOutput();
        clone.SetOutputRead(read);
    }
    mLfoRead = read;
}

// Scales the player buffers by the direction each voice is moving in, between the players and the
// DAC stage.
template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ApplySampleBalance(uint32_t frames) noexcept
{
    using namespace KeyboardZoneTables;
    const float balance = ClampFinite(Plain(kSampleBalance), -1.0f, 1.0f);
    const int32_t direction = ClampStep(Plain(kPlayDirection), 0, 3);
    float forwardGain = 1.0f;
    float backwardGain = 1.0f;
    // Directions 0 and 1 keep both gains at 1. For 2 and 3 the balance lowers one side and leaves
    // the other at 1: 0.25 gives forward 0.75 and backward 1, while -0.25 gives forward 1 and
    // backward 0.75.
    if (direction >= 2)
    {
        forwardGain = 1.0f - std::max(balance, 0.0f);
        backwardGain = 1.0f + std::min(balance, 0.0f);
    }
    ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
    for (uint32_t i = 0; i < mSoundingCount; ++i)
    {
        const uint32_t v = mSoundingVoices[i];
        const ZoneSampler& player = sampler.GetClone(v);
        // A looping player reports its current direction; otherwise the sign of the increment
        // decides, and an increment of 0 counts as backward.
        const bool forward = player.IsLooping() ? player.IsPlayingForward(0) : player.GetIncrement(0) > 0.0f;
        const float target = forward ? forwardGain : backwardGain;
        ZamSamplerBalanceSmoother& smoother = mBalanceSmoothers[v];
        // A new note jumps to its gain instead of gliding from the one the voice's previous note
        // left in the smoother.
        if (mVoiceStarted[v])
        {
            smoother.Snap(target);
            mVoiceStarted[v] = false;
        }
        else
        {
            smoother.SetTarget(target);
        }
        // A settled gain of exactly 1 leaves every sample's bits as they are.
        if (smoother.IsSettled() && smoother.GetCurrent() == 1.0f)
            continue;
        // One gain buffer serves the voices in turn, so it must be applied before the next voice
        // refills it.
        float* gain = Buffer(kBalanceGain);
        smoother.FillBlock(gain, frames);
        // A voice's right buffer lies kNumVoices buffers after its left one.
        float* left = Buffer(kPlayerPair + v);
        float* right = Buffer(kPlayerPair + kNumVoices + v);
        // Relies on ProcessImpl having refused frame counts that are not multiples of four;
        // otherwise the last step would run past the block.
        for (uint32_t f = 0; f < frames; f += 4)
        {
            left[f] *= gain[f];
            left[f + 1] *= gain[f + 1];
            left[f + 2] *= gain[f + 2];
            left[f + 3] *= gain[f + 3];
            right[f] *= gain[f];
            right[f + 1] *= gain[f + 1];
            right[f + 2] *= gain[f + 2];
            right[f + 3] *= gain[f + 3];
        }
    }
}

// Called with silent true, it zeroes the outputs, yet still updates the playhead and the meters so
// that they can fall back.
template <class TZoneFX>
void KeyboardZoneT<TZoneFX>::MixAndFinish(dsp::ProcessBlock& block, bool silent) noexcept
{
    using namespace KeyboardZoneTables;
    using namespace detail;
    const uint32_t frames = block.mNumFrames;
    float* outLeft = block.mOutputs[0];
    float* outRight = block.mOutputs[1];
    float playhead = 0.0f;

    if (silent)
    {
        ZeroBlock(outLeft, frames);
        ZeroBlock(outRight, frames);
        // Voices carried over by mOnsets are dropped, since no mix takes them in this block.
        mOnsets.DropCarried();
    }
    else
    {
        float* mixLeft = Buffer(kMixLeft);
        float* mixRight = Buffer(kMixRight);
        ZeroBlock(mixLeft, frames);
        ZeroBlock(mixRight, frames);
        mOnsets.Mix(mixLeft, mixRight, mSoundingVoices.data(), mSoundingCount, frames,
                    [this](uint32_t v)
                    {
                        return std::pair<const float*, const float*>(Buffer(kVoiceOutPair + v),
                                                                     Buffer(kVoiceOutPair + kNumVoices + v));
                    });

        // The effect writes straight into the host's buffers, so its output pointers are set anew
        // for each block.
        mEffectOutputs[0] = outLeft;
        mEffectOutputs[1] = outRight;
        dsp::ProcessBlock effect = block;
        effect.mInputs = mEffectInputs.data();
        effect.mNumInputs = kNumEffectInputs;
        effect.mOutputs = mEffectOutputs.data();
        effect.mNumOutputs = 2;
        if (!this->template GetMember<kEffect>().Process(effect))
        {
            // A slot that cannot run passes the mix on dry: the outputs
            // would otherwise hold whatever the synth left in them.
            std::copy_n(mixLeft, frames, outLeft);
            std::copy_n(mixRight, frames, outRight);
        }
        // Solo at 1 overrides mute. The test comes after the effect, so a muted zone's effect
        // keeps running on the mix.
        if (Normalized(kMute) > 0.0f && Normalized(kSolo) < 1.0f)
        {
            ZeroBlock(outLeft, frames);
            ZeroBlock(outRight, frames);
        }

        if (mSoundingCount > 0)
        {
            // The playhead follows the matrix's current voice; an index out of range leaves it at
            // 0.
            const int32_t current = this->template GetMember<kModulations>().GetCurrentVoice();
            if (current >= 0 && current < static_cast<int32_t>(kNumVoices))
            {
                const ZoneSampler& player =
                    this->template GetMember<kSampler>().GetClone(static_cast<uint32_t>(current));
                const dsp::SampleData* data = player.GetSlotData(0);
                // The frame count is tested before it divides the position: frame 11025 of 44100
                // gives 0.25.
                if (player.GetSelectedSlot() != -1 && data != nullptr && data->mNumFrames > 0)
                    playhead = ClampFinite(
                        static_cast<float>(player.GetPosition(0) / static_cast<double>(data->mNumFrames)),
                        0.0f, 1.0f);
            }
        }
    }
    // A NaN or infinity from any stage stops here rather than in the host
    // (a silent zone's outputs were just zeroed).
    if (!silent)
    {
        detail::ZeroNonFinite(outLeft, frames);
        detail::ZeroNonFinite(outRight, frames);
    }
    // MayRest refuses while this value is not 0, so the 0 written by a block without a playing
    // position is what lets the zone rest.
    this->GetOwnParameterRecord(kPlayheadPosition).SetNormalizedValue(playhead);

    dsp::ProcessBlock meter = block;
    meter.mInputs = mMeterInput.data();
    meter.mNumInputs = 1;
    meter.mOutputs = nullptr;
    meter.mNumOutputs = 0;
    // Both meters share one input slot, so the left one must finish before the slot is pointed at
    // the right output. They read the final outputs, after effect and mute.
    mMeterInput[0] = outLeft;
    dsp::VuMeter& left = this->template GetMember<kMeterLeft>();
    left.Process(meter);
    mMeterInput[0] = outRight;
    dsp::VuMeter& right = this->template GetMember<kMeterRight>();
    right.Process(meter);
    // The reading is the mean of both sides: 0.6 and 0.2 give 0.4.
    this->SetParameter(OwnIndex(kVu_Output), 0.5f * (left.GetParameter(dsp::VuMeter::kOutput) +
                                                     right.GetParameter(dsp::VuMeter::kOutput)));
}

} // namespace Velkaro::Processor
