#pragma once

// Before each block: whether the zone may rest, the records its voices read,
// polyphony and the voices it leaves.

#include "engine/voices/KeyboardZoneDetail.h"

#include <algorithm>

namespace Velkaro::Processor
{

template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::MayRest(const dsp::ProcessBlock& block) noexcept
{
    using namespace KeyboardZoneTables;
    if (mTouched || this->IsFirstBlock() || this->GetActiveCount() != 0)
        return false;
    if (block.mEventsIn != nullptr && block.mEventsIn->mCount != 0)
        return false;
    if (block.mNumOutputs < 2 || block.mOutputs == nullptr || block.mOutputs[0] == nullptr ||
        block.mOutputs[1] == nullptr || block.mNumFrames > mBlockSize)
        return false;
    if (mSharedVoiceParams != nullptr && mSharedVoiceParams->GetChangeMask().any())
        return false;
    if (!mSilent && !this->template GetMember<kEffect>().IsAtRest())
        return false;
    if (!this->template GetMember<kMeterLeft>().IsAtRest() ||
        !this->template GetMember<kMeterRight>().IsAtRest())
        return false;
    if (this->GetOwnParameterRecord(kPlayheadPosition).GetNormalizedValue() != 0.0f)
        return false;
    // A zone with a sample to play that its voices do not hold yet runs, so
    // that it takes the sample as soon as its loader hands it over.
    if (mSilent && !mSamplePath.empty())
        return false;
    return IsContentLoaded();
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::Rest(dsp::ProcessBlock& block) noexcept
{
    // What a block without voices leaves behind besides silence: the voice
    // stamp moves on, as TakeNotes moves it.
    this->AdvanceStamp();
    detail::ZeroBlock(block.mOutputs[0], block.mNumFrames);
    detail::ZeroBlock(block.mOutputs[1], block.mNumFrames);
}

template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::Prepare(dsp::ProcessBlock& block) noexcept
{
    using namespace KeyboardZoneTables;
    using namespace detail;

    // A resting block leaves every change flag as it is: none is set.
    mResting = mRestAllowed && MayRest(block);
    if (mResting)
    {
        Rest(block);
        return false;
    }

    dsp::ProcessBlock bare = block;
    bare.mInputs = nullptr;
    bare.mNumInputs = 0;
    bare.mOutputs = nullptr;
    bare.mNumOutputs = 0;
    this->template GetMember<kOffsets>().Process(bare);
    this->template GetMember<kOwned>().Process(bare);

    if (Changed(kPolyphony))
        UpdatePolyphony();
    // After a reset every record reads as changed, so the first block only
    // asks again when the manager DACMode now selects was never asked for
    // this path: a path that arrived before the DACMode of a restored
    // project would otherwise leave the zone serving from an empty manager.
    if (Changed(kDACMode) && (!this->IsFirstBlock() || !IsCurrentPathRequested()))
        RequestCurrentPath();
    if (mOfflineBudget == &mOwnOfflineBudget)
        mOwnOfflineBudget.BeginBlock();
    if (block.mOffline != 0)
        AwaitContentOffline();
    // A Loop change stops the loops of the voices that already sound; the
    // notes this block starts take the new value at their start. Cleared
    // after them, a note that arrives with the change (the first block after
    // a state, or after the plug-in's own start) would not loop.
    if (Changed(kLoop))
    {
        ZoneSamplerCloner& players = this->template GetMember<kSampler>();
        const uint32_t loopSwitch = ZoneSampler::SlotParameterIndex(0, ZoneSampler::kSlotLoopOn);
        for (uint32_t i = 0; i < this->GetActiveCount(); ++i)
            players.GetClone(this->GetActiveVoice(i)).SetParameter(loopSwitch, 0.0f);
    }
    // A sample handed over since the last block (a program's, asked for
    // with its other records) is the one the notes of this block start on.
    TakeNewSample();
    TakeNotes(block);

    ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
    ZoneMods& mods = this->template GetMember<kModulations>();
    SetOnEveryClone(this->template GetMember<kFilter>(), dsp::ZamVCF::kSampleGain,
                    sampler.GetParameterRecord(ZoneSampler::kMainVolume).GetPlainValue());

    const auto writeZoneSource = [&mods](uint32_t source, float value)
    {
        if (float* row = mods.GetGlobalSourceRow(source))
            row[0] = value;
        mods.MarkSourcesChanged(uint64_t{1} << source);
    };
    const auto markDepth = [this](int32_t destination)
    {
        if (destination >= 0 && destination <= kMaxControlDestination)
            mChangedDepths |= 1u << destination;
    };

    if (Changed(kPitchBend) || Changed(kMasterTune) || Changed(kMasterTranspose))
    {
        markDepth(mControlDest[3]);
        writeZoneSource(kSourcePitchBend, ClampFinite(Plain(kPitchBend), -1.0f, 1.0f));
    }
    if (Changed(kModWheel))
    {
        markDepth(mControlDest[4]);
        writeZoneSource(kSourceModWheel, ClampFinite(Plain(kModWheel), 0.0f, 1.0f));
    }
    if (Changed(kAftertouch))
    {
        markDepth(mControlDest[2]);
        writeZoneSource(kSourceAftertouch, ClampFinite(Plain(kAftertouch), 0.0f, 1.0f));
    }
    if (Changed(kRootNote))
        sampler.SetParameterPlain(ZoneSampler::SlotParameterIndex(0, ZoneSampler::kSlotRootNote),
                                  NoteFrequency(ClampStep(Plain(kRootNote), 0, 127)));
    if (Changed(kPlayDirection))
    {
        const int32_t p = ClampStep(Plain(kPlayDirection), 0, 3);
        sampler.SetParameterPlain(ZoneSampler::SlotParameterIndex(0, ZoneSampler::kSlotLoopType),
                                  p >= 2 ? 1.0f : 0.0f);
        sampler.SetParameterPlain(ZoneSampler::SlotParameterIndex(0, ZoneSampler::kSlotReverse),
                                  (p % 2) != 0 ? 1.0f : 0.0f);
        sampler.SetParameterPlain(ZoneSampler::SlotParameterIndex(0, ZoneSampler::kSlotRepeatOnce),
                                  static_cast<float>(p / 2));
    }
    if (Changed(kMasterTranspose))
        writeZoneSource(kSourceTranspose, static_cast<float>(ClampStep(Plain(kMasterTranspose), -24, 24)));

    const uint32_t loopOn = ZoneSampler::SlotParameterIndex(0, ZoneSampler::kSlotLoopOn);
    if (Changed(kLoopInRelease))
    {
        for (uint32_t i = 0; i < this->GetActiveCount(); ++i)
        {
            const uint32_t v = this->GetActiveVoice(i);
            ZoneSampler& player = sampler.GetClone(v);
            if (this->GetVoiceInfo(v).mReleased != 0 && player.GetParameter(loopOn) > 0.5f)
                player.SetParameter(loopOn, Normalized(kLoopInRelease));
        }
    }

    RouteControls();
    ApplyVoiceParameterLinks();

    ZoneAmplifierCloner& amplifier = this->template GetMember<kAmplifier>();
    SetOnEveryClone(amplifier, ZamVCA::kVCAMaxMod, mWindowUpper);
    SetOnEveryClone(amplifier, ZamVCA::kVCAMinMod, mWindowLower);
    mChangedDepths = 0;

    ApplyVelocityAmounts();
    mChangedCells.fill(false);

    if (Changed(kMTS_ContinuousUpdate))
        mContinuousRetune = Normalized(kMTS_ContinuousUpdate) > 0.5f;
    return true;
}

template <class TZoneFX>
template <class TCloner>
void KeyboardZoneT<TZoneFX>::SetOnEveryClone(TCloner& cloner, uint32_t index, float plain) noexcept
{
    // The cloner's record holds what its clones last received, by this path
    // or the host's: the same value again would change nothing a voice reads,
    // and would cost a call per clone in every block of every zone.
    if (cloner.GetParameterRecord(index).GetPlainValue() != plain)
        cloner.SetParameterPlain(index, plain);
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::KillListedVoice(uint32_t voice) noexcept
{
    if (voice >= kNumVoices)
        return;
    KillVoice(voice);
    this->mVoices[voice].mKilled = 1;
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::UpdatePolyphony() noexcept
{
    const int32_t p = KeyboardZoneTables::PolyphonyStep(Plain(KeyboardZoneTables::kPolyphony));
    const uint32_t n = std::min(KeyboardZoneTables::PolyphonyVoices(p), kNumVoices);
    this->SetPolyphony(n);

    // Kills never change the active list, so it can be walked as it is.
    for (uint32_t i = 0; i < this->GetActiveCount(); ++i)
        if (this->GetActiveVoice(i) >= n)
            KillListedVoice(this->GetActiveVoice(i));

    if (p <= 1)
    {
        if (this->GetMono() == 0)
            for (uint32_t i = 0; i < this->GetActiveCount(); ++i)
                KillListedVoice(this->GetActiveVoice(i));
        this->SetMono(1);
        this->SetLegato(p == 1 ? 1 : 0);
    }
    else
    {
        const uint32_t group = this->GroupSize();
        if (this->GetMono() != 0 && group >= 2)
            for (uint32_t v = 0; v < group && v < kNumVoices; ++v)
                KillListedVoice(v);
        this->SetMono(0);
    }
}

} // namespace Velkaro::Processor
