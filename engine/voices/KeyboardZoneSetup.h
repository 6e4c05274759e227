#pragma once

// The zone's construction, its sample rate and reset, the tooltip's view of
// its LFO, its key and velocity ranges and its random sources.

#include "engine/voices/KeyboardZoneDetail.h"

#include <string>
#include <utility>

namespace Velkaro::Processor
{

template <class TZoneFX>
KeyboardZoneT<TZoneFX>::KeyboardZoneT(const std::string& name)
    : Container(name, 0, 2, {}, std::make_tuple(std::string("Owned")),
                std::make_tuple(std::string("Offsets")),
                std::make_tuple(std::string(), std::string("Simpler")),
                std::make_tuple(std::string("Filter"), std::string("ADSR")), std::make_tuple(std::string()),
                std::make_tuple(std::string("VCA"), std::string("ADSR")),
                std::make_tuple(std::string(), std::string("VCA")),
                std::make_tuple(std::string(), std::string("LFO")), std::make_tuple(std::string("FX")),
                std::tuple<>{}, std::make_tuple(std::string("TrigDelay"), std::string()),
                std::make_tuple(std::string(), std::string("DACEQ")),
                std::make_tuple(std::string(), std::string("VoiceKiller")),
                std::make_tuple(detail::kMeterCalibration), std::make_tuple(detail::kMeterCalibration))
{
    using namespace detail;

    for (dsp::ModuleParameter& record : KeyboardZoneTables::MakeZoneOwnParameters())
        this->AddOwnParameter(std::move(record));

    mSamplePath.reserve(KeyboardZoneTables::kMaxPathBytes);
    mPreviousPath.reserve(KeyboardZoneTables::kMaxPathBytes);
    for (auto& path : mRequestedPaths)
        path.reserve(KeyboardZoneTables::kMaxPathBytes);
    this->SetSameNoteReuse(0);

    // Offsets are bipolar and start neutral: a fresh zone linked to the
    // shared settings plays those settings unchanged.
    VoiceParams& offsets = this->template GetMember<kOffsets>();
    for (uint32_t k = 0; k < VoiceParams::kParameterCount; ++k)
    {
        offsets.SetParameterMapping(k, Linear, false, -1.0f, 1.0f);
        offsets.SetParameterPlain(k, 0.0f);
    }

    // Pitch records start at no transposition and the volume at 0 dB, so a
    // fresh zone plays in tune at its sample's level.
    ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
    sampler.SetParameterMapping(ZoneSampler::kCoarse, Linear, false, -24.0f, 24.0f);
    sampler.SetParameterPlain(ZoneSampler::kCoarse, 0.0f);
    sampler.SetParameter(ZoneSampler::kKeyTrack, 1.0f);
    sampler.SetParameterMapping(ZoneSampler::kFine, Linear, false, -0.5f, 0.5f);
    sampler.SetParameterPlain(ZoneSampler::kFine, 0.0f);
    sampler.SetParameterMapping(ZoneSampler::kMainVolume, Exponential, false, -80.0f, 24.0f, -3.0f);
    sampler.SetParameterPlain(ZoneSampler::kMainVolume, 0.0f);

    ZoneLfoCloner& lfo = this->template GetMember<kLfo>();
    lfo.SetParameterMapping(dsp::ZamLFO::kURateZAM, Exponential, false, 0.1f, 10.0f, 2.0f);
    lfo.SetParameterMapping(dsp::IGenerator::kRateUnSynced, Exponential, false, 0.1f, 10.0f, 2.0f);
    lfo.SetParameterMapping(dsp::ZamLFO::kDelay, Exponential, false, 0.0f, 2.0f, 3.0f);
    // A zone of its own starts from the clock; the synth pins its zones'
    // seeds at every reset.
    SeedRandomSources(dsp::RandomGenerator::GetClockSeed());

    for (ZoneEnvelopeCloner* envelope :
         {&this->template GetMember<kAmplifierEnvelope>(), &this->template GetMember<kFilterEnvelope>()})
    {
        envelope->SetParameterMapping(dsp::ADSR::kAttack, Exponential, false, 0.0001f, 15.0f, 6.76f);
        envelope->SetParameterMapping(dsp::ADSR::kDecay, Exponential, false, 0.001f, 9.0f, 6.76f);
        envelope->SetParameterMapping(dsp::ADSR::kRelease, Exponential, false, 0.001f, 9.0f, 6.76f);
        envelope->SetParameterPlain(dsp::ADSR::kControlRate, 0.0f);
        envelope->SetParameterPlain(dsp::ADSR::kAttackCurve, 0.0f);
        envelope->SetParameterPlain(dsp::ADSR::kDecayCurve, -4.5f);
        envelope->SetParameterPlain(dsp::ADSR::kReleaseCurve, -4.5f);
    }

    // The amplifier envelope reaches the amplifier's envelope input.
    ZoneMods& mods = this->template GetMember<kModulations>();
    mods.SetParameter(ZoneMods::EntryIndex(kDestEnvelope, kSourceAmplifierEnvelope), 1.0f);
    // The voice's envelopes and LFO run between the matrix's two passes:
    // what they read is summed before them, everything else after, so a
    // voice's sample, filter and amplifier follow its envelopes and LFO in
    // the same block.
    mods.SetLateDestinations(ZoneMods::kAllDestinations & ~KeyboardZoneTables::kVoiceGeneratorInputs);
}

template <class TZoneFX> ZoneLfoDisplay KeyboardZoneT<TZoneFX>::GetLfoDisplay() noexcept
{
    ZoneLfoCloner& lfo = this->template GetMember<kLfo>();
    ZoneLfoDisplay display;
    display.mSynced = lfo.GetParameterRecord(dsp::IGenerator::kMidiSync).GetNormalizedValue() > 0.5f;
    const uint32_t lfoBase = Container::kMemberOffsets[kLfo];
    GetPlainValueByIndex(lfoBase + dsp::IGenerator::kRateSynced, display.mSyncedDivision);
    GetPlainValueByIndex(lfoBase + dsp::ZamLFO::kURateZAM, display.mFreeRate);
    return display;
}

template <class TZoneFX>
void KeyboardZoneT<TZoneFX>::GetPlainValueByIndex(uint32_t local, float& out) noexcept
{
    constexpr auto& offsets = Container::kMemberOffsets;
    if (local < offsets[kSampler] || local >= offsets[kMeterRight + 1])
        return;
    if (local >= offsets[kModulations] && local < offsets[kModulations + 1])
    {
        this->template GetMember<kModulations>().GetPlainValueByIndex(local - offsets[kModulations], out);
        return;
    }
    if (const dsp::ModuleParameter* record = this->FindParameterRecord(local))
        out = record->NormalizedToPlain(this->GetParameter(local));
}

template <class TZoneFX> KeyboardZoneTables::CrossfadeRanges KeyboardZoneT<TZoneFX>::Ranges() noexcept
{
    using namespace KeyboardZoneTables;
    CrossfadeRanges ranges;
    ranges.mLowNote = static_cast<float>(ClampStep(Plain(kLowNote), 0, 127));
    ranges.mHighNote = static_cast<float>(ClampStep(Plain(kHighNote), 0, 127));
    ranges.mLowFadeNote = static_cast<float>(ClampStep(Plain(kLowFadeNote), 0, 127));
    ranges.mHighFadeNote = static_cast<float>(ClampStep(Plain(kHighFadeNote), 0, 127));
    ranges.mLowVel = static_cast<float>(ClampStep(Plain(kLowVel), 0, 127));
    ranges.mHighVel = static_cast<float>(ClampStep(Plain(kHighVel), 0, 127));
    ranges.mLowFadeVel = static_cast<float>(ClampStep(Plain(kLowFadeVel), 0, 127));
    ranges.mHighFadeVel = static_cast<float>(ClampStep(Plain(kHighFadeVel), 0, 127));
    return ranges;
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::SetSampleRateImpl(float rate)
{
    using namespace detail;
    mBlockSize = dsp::GetEngineBlockSize(rate);
    mBufferPool.Resize(kNumPoolBuffers, mBlockSize);
    mOnsets.SetBlockSize(mBlockSize);
    for (uint32_t k = 0; k < kNumPoolBuffers; ++k)
        mBufferPool.SetConnected(k, true);

    ZoneMods& mods = this->template GetMember<kModulations>();
    mods.SetSampleRate(rate);

    for (uint32_t v = 0; v < kNumVoices; ++v)
    {
        float** in = mSamplerInputs.data() + v * ZoneSampler::kNumInputs;
        std::fill_n(in, ZoneSampler::kNumInputs, nullptr);
        in[ZoneSampler::kFineInput] = VoiceDestination(v, kDestFine);
        float* const playerLeft = Buffer(kPlayerPair + v);
        float* const playerRight = Buffer(kPlayerPair + kNumVoices + v);
        float* const outLeft = Buffer(kVoiceOutPair + v);
        float* const outRight = Buffer(kVoiceOutPair + kNumVoices + v);
        mSamplerOutputs[2 * v] = playerLeft;
        mSamplerOutputs[2 * v + 1] = playerRight;

        mDacInputs[2 * v] = playerLeft;
        mDacInputs[2 * v + 1] = playerRight;
        mDacOutputs[2 * v] = outLeft;
        mDacOutputs[2 * v + 1] = outRight;

        float** filterIn = mFilterInputs.data() + v * dsp::ZamVCF::kNumInputs;
        filterIn[0] = outLeft;
        filterIn[1] = outRight;
        filterIn[2] = VoiceDestination(v, kDestCutoff);
        filterIn[3] = VoiceDestination(v, kDestResonance);
        filterIn[4] = VoiceDestination(v, kDestFrequency);
        mFilterOutputs[2 * v] = playerLeft;
        mFilterOutputs[2 * v + 1] = playerRight;

        float** ampIn = mAmplifierInputs.data() + v * ZamVCA::kNumInputs;
        ampIn[0] = playerLeft;
        ampIn[1] = playerRight;
        ampIn[2] = VoiceDestination(v, kDestEnvelope);
        ampIn[3] = VoiceDestination(v, kDestWindow);
        ampIn[4] = VoiceDestination(v, kDestPan);
        mAmplifierOutputs[2 * v] = outLeft;
        mAmplifierOutputs[2 * v + 1] = outRight;

        mKillerInputs[2 * v] = outLeft;
        mKillerInputs[2 * v + 1] = outRight;
        mKillerOutputs[2 * v] = outLeft;
        mKillerOutputs[2 * v + 1] = outRight;

        float** ampEnv = mAmpEnvelopeInputs.data() + v * dsp::ADSR::kNumInputs;
        std::fill_n(ampEnv, dsp::ADSR::kNumInputs, nullptr);
        ampEnv[dsp::ADSR::kAttackInput] = VoiceDestination(v, kDestAmpAttack);
        ampEnv[dsp::ADSR::kDecayInput] = VoiceDestination(v, kDestAmpDecay);
        ampEnv[dsp::ADSR::kSustainInput] = VoiceDestination(v, kDestAmpSustain);
        ampEnv[dsp::ADSR::kReleaseInput] = VoiceDestination(v, kDestAmpRelease);
        mAmpEnvelopeOutputs[v] = VoiceSource(v, kSourceAmplifierEnvelope);

        float** filterEnv = mFilterEnvelopeInputs.data() + v * dsp::ADSR::kNumInputs;
        std::fill_n(filterEnv, dsp::ADSR::kNumInputs, nullptr);
        filterEnv[dsp::ADSR::kAttackInput] = VoiceDestination(v, kDestFilterAttack);
        filterEnv[dsp::ADSR::kDecayInput] = VoiceDestination(v, kDestFilterDecay);
        filterEnv[dsp::ADSR::kSustainInput] = VoiceDestination(v, kDestFilterSustain);
        filterEnv[dsp::ADSR::kReleaseInput] = VoiceDestination(v, kDestFilterRelease);
        mFilterEnvelopeOutputs[v] = VoiceSource(v, kSourceFilterEnvelope);

        mLfoInputs[v * dsp::ZamLFO::kNumInputs + dsp::ZamLFO::kRateInput] = VoiceDestination(v, kDestLfoRate);
        mLfoInputs[v * dsp::ZamLFO::kNumInputs + dsp::ZamLFO::kDelayInput] = nullptr;
        mLfoOutputs[v] = VoiceSource(v, kSourceLfo);
    }

    mEffectInputs.fill(nullptr);
    mEffectInputs[0] = Buffer(kMixLeft);
    mEffectInputs[1] = Buffer(kMixRight);
    mEffectInputs[2] = const_cast<float*>(mods.GetGlobalDestination(kDestEffect));

    if (float* constant = mods.GetGlobalSourceRow(kSourceConstant))
        constant[0] = 1.0f;

    for (ZamSamplerBalanceSmoother& smoother : mBalanceSmoothers)
        smoother.SetSampleRate(1, rate);
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ResetImpl(bool full) noexcept
{
    for (ZamSamplerBalanceSmoother& smoother : mBalanceSmoothers)
        smoother.Snap(1.0f);
    this->ClearHeldKeys();
    // What the voices rendered before the reset and owe the next block is
    // processing state too: carried over, it would sound at the levels it
    // was rendered with under whatever the reset brought in (a restored
    // state's master volume).
    mOnsets.DropCarried();
    // A full reset leaves every voice silent; which voices the notes before
    // it took (the round-robin cursor, the note each voice last played) is
    // no part of what follows either: the next note takes the voice, and
    // with it the random sequences, that it takes after a fresh start.
    if (full)
        this->ClearVoices();
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::SeedRandomSources(uint32_t seed) noexcept
{
    ZoneLfoCloner& lfo = this->template GetMember<kLfo>();
    ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
    for (uint32_t i = 0; i < kNumVoices; ++i)
    {
        lfo.GetClone(i).SetSeed(dsp::RandomGenerator::DeriveSeed(seed, i));
        sampler.GetClone(i).SetRandomSeed(dsp::RandomGenerator::DeriveSeed(seed, kNumVoices + i));
    }
}

} // namespace Velkaro::Processor
