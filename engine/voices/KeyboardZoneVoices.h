/*
 * Starting a voice writes the note's key, tuning and velocity into that voice's modulation sources
 * and sets its crossfade gain and pitch, raising the gates unless the start is legato. Release and
 * kill first offer the request to mOnsets; if it does not defer them, release lowers the gates and
 * kill starts a fade. The finished test then reads what these steps left in the killer, sampler
 * and amplifier envelope. Processors are kept per voice as clones, while the alternating sign is
 * shared by the whole zone.
 */
#pragma once

// The hooks the voice manager calls: starting, releasing and killing a voice,
// and whether it has finished.

#include "engine/voices/KeyboardZoneDetail.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::Processor
{

// A legato start skips the resets, the gates and the alternating sign, so envelopes and LFO run
// on; the note's sources, gain and pitch are refreshed either way.
template <class TZoneFX>
void KeyboardZoneT<TZoneFX>::StartVoice(uint32_t voice, const engine::NoteEntry& note, bool legato) noexcept
{
    using namespace detail;
    if (voice >= kNumVoices)
        return;
    const uint32_t v = voice;
    mOnsets.StartVoice(v, legato);
    ZoneMods& mods = this->template GetMember<kModulations>();
    ZoneSampler& player = this->template GetMember<kSampler>().GetClone(v);
    dsp::ADSR& ampEnvelope = this->template GetMember<kAmplifierEnvelope>().GetClone(v);
    dsp::ADSR& filterEnvelope = this->template GetMember<kFilterEnvelope>().GetClone(v);
    dsp::ZamLFO& lfo = this->template GetMember<kLfo>().GetClone(v);
    SimplePhaseGenerator& delay = this->template GetMember<kTriggerDelay>().GetClone(v);

    if (!legato)
    {
        this->template GetMember<kFilter>().GetClone(v).Reset(false);
        this->template GetMember<kAmplifier>().GetClone(v).Reset(false);
        ampEnvelope.Reset(false);
        this->template GetMember<kDac>().GetClone(v).Reset(false);
        filterEnvelope.Reset(false);
        lfo.Reset(false);
        mods.StopVoice(v);
        delay.Reset(false);
        this->template GetMember<kKiller>().GetClone(v).Reset(false);
        player.Reset(false);
        ampEnvelope.SetParameter(dsp::ADSR::kGateIn, 1.0f);
        filterEnvelope.SetParameter(dsp::ADSR::kGateIn, 1.0f);
        lfo.SetParameter(dsp::IGenerator::kGateIn, 1.0f);
        delay.SetParameter(dsp::IGenerator::kGateIn, 1.0f);
        // Successive non-legato starts get opposite signs, whichever voices they land on: s, then
        // -s, then s. A legato start in between does not use up a turn.
        if (float* row = VoiceSource(v, kSourceAlternate))
            row[0] = mAlternateSign;
        mods.MarkSourcesChanged(uint64_t{1} << kSourceAlternate);
        mAlternateSign = -mAlternateSign;
    }

    mods.StartVoice(v);
    mods.SetCurrentVoice(static_cast<int32_t>(v));
    mVoiceStarted[v] = true;
    // Done for legato starts too, because ReleaseVoice may have left this voice's player in the
    // release loop mode.
    player.SetParameter(ZoneSampler::SlotParameterIndex(0, ZoneSampler::kSlotLoopOn),
                        Normalized(KeyboardZoneTables::kLoop));

    // The masks wrap rather than clamp: key 130 becomes 2, and the channel stays within 0 to 15.
    const uint32_t key = note.mNote & 0x7Fu;
    const uint32_t channel = note.mChannel & 0x0Fu;
    const float pitch =
        KeyboardZoneTables::ClampFinite(static_cast<float>(key) + Retuning(key, channel), 0.0f, 127.0f);
    // Zero at mKeyCentre and limited to one either side. With a centre of 60 and a scale of 0.02,
    // pitch 85 gives 0.5.
    const float keyboard = KeyboardZoneTables::ClampFinite((pitch - mKeyCentre) * mKeyScale, -1.0f, 1.0f);
    if (float* row = VoiceSource(v, kSourceKeyboard))
        row[0] = keyboard;
    if (float* row = VoiceSource(v, kSourceKeyboardScaled))
        row[0] = keyboard * kKeyboardScale;
    if (float* row = VoiceSource(v, kSourceVelocity))
        row[0] = static_cast<float>(note.mVelocity & 0x7Fu) * kVelocityScale;
    mods.MarkSourcesChanged(uint64_t{1} << kSourceVelocity | uint64_t{1} << kSourceKeyboard |
                            uint64_t{1} << kSourceKeyboardScaled);
    // A destination outside the range is skipped, since shifting by a negative count is undefined.
    // Two controls on one destination simply set the same bit.
    for (const int32_t destination : {mControlDest[1], mControlDest[0]})
        if (destination >= 0 && destination <= kMaxControlDestination)
            mChangedDepths |= 1u << destination;

    // Retuning moves the edge keys too; the range only widens, so a note the
    // zone accepted is never pushed out of it by its own tuning.
    const KeyboardZoneTables::CrossfadeRanges ranges = Ranges();
    const auto lowKey = static_cast<uint32_t>(ranges.mLowNote);
    const auto highKey = static_cast<uint32_t>(ranges.mHighNote);
    // For a range of 40 to 60 with both edge keys tuned down by 0.5, the result is 39.5 to 60: the
    // low edge follows, the high edge stays.
    const KeyboardZoneTables::KeyRange keys{
        std::min(ranges.mLowNote + Retuning(lowKey, channel), ranges.mLowNote),
        std::max(ranges.mHighNote + Retuning(highKey, channel), ranges.mHighNote)};
    // Velocity goes in here as 0 to 127, not scaled as it is for the modulation source.
    const float gain =
        KeyboardZoneTables::CrossfadeGain(ranges, keys, pitch, static_cast<float>(note.mVelocity & 0x7Fu));
    this->template GetMember<kAmplifier>().GetClone(v).SetParameter(ZamVCA::kFade, gain);
    // Only the stored pitch is held inside the key range; the keyboard source and the gain above
    // used the pitch before this clamp.
    mVoicePitch[v] = KeyboardZoneTables::ClampIntoKeyRange(keys, pitch);
}

// An index out of range counts as finished. mOnsets is asked only when the voice is done and a
// note is pending on it.
template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::IsVoiceFinished(uint32_t voice) noexcept
{
    if (voice >= kNumVoices)
        return true;
    if (!IsVoiceDone(voice))
        return false;
    // A note queued on the voice may have to wait for a block of its grid.
    return !(this->GetPendingNote(voice).mPending != 0 && mOnsets.HoldsForQueuedNote(voice));
}

// The index must already be checked by the caller. The tests run from the killer to the sampler to
// the envelope, and the first that shows an end decides.
template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::IsVoiceDone(uint32_t voice) noexcept
{
    const engine::VoiceInfo& info = this->GetVoiceInfo(voice);
    dsp::VoiceKiller& killer = this->template GetMember<kKiller>().GetClone(voice);
    if (killer.GetState() == dsp::VoiceKiller::kSilent && info.mKilled != 0)
        return true;
    const ZoneSampler& player = this->template GetMember<kSampler>().GetClone(voice);
    // A player that has not run since its start has not begun its note yet,
    // whatever its previous note left behind.
    if (!player.IsFirstBlock() && player.IsEnded())
        return true;
    if (info.mKilled != 0 || info.mReleased != 0)
    {
        // Nothing runs for a voice that cannot sound (a silent zone, a
        // trigger delay still waiting): its killer or envelope would never
        // finish, and the voice would be held for ever.
        SimplePhaseGenerator& delay = this->template GetMember<kTriggerDelay>().GetClone(voice);
        const bool waiting = delay.GetParameter(SimplePhaseGenerator::kActive) >= 0.5f && !delay.IsElapsed();
        // A voice released but not killed while its delay waits is not ended here; it falls
        // through to the envelope test.
        if (mSilent || (info.mKilled != 0 && waiting))
            return true;
    }
    dsp::ADSR& envelope = this->template GetMember<kAmplifierEnvelope>().GetClone(voice);
    // With the gate up, a zero output is no sign of an end, as the attack may only be starting.
    // Once the gate is down, the output must reach exactly zero.
    if (envelope.GetParameter(dsp::ADSR::kGateIn) >= 0.5f)
        return false;
    return envelope.GetParamValue(dsp::ADSR::kOutState) == 0.0f;
}

// A deferred release changes nothing here: gates and loop mode stay as they are.
template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ReleaseVoice(uint32_t voice) noexcept
{
    if (voice >= kNumVoices || mOnsets.DeferRelease(voice))
        return;
    this->template GetMember<kAmplifierEnvelope>().GetClone(voice).SetParameter(dsp::ADSR::kGateIn, 0.0f);
    this->template GetMember<kFilterEnvelope>().GetClone(voice).SetParameter(dsp::ADSR::kGateIn, 0.0f);
    this->template GetMember<kLfo>().GetClone(voice).SetParameter(dsp::IGenerator::kGateIn, 0.0f);
    this->template GetMember<kTriggerDelay>().GetClone(voice).SetParameter(dsp::IGenerator::kGateIn, 0.0f);
    ZoneSampler& player = this->template GetMember<kSampler>().GetClone(voice);
    const uint32_t loopOn = ZoneSampler::SlotParameterIndex(0, ZoneSampler::kSlotLoopOn);
    if (player.GetParameter(loopOn) > 0.5f)
        player.SetParameter(loopOn, Normalized(KeyboardZoneTables::kLoopInRelease));
}

// The gates are left alone; the voice counts as done once the killer is silent and the voice info
// is marked killed, which this method does not do itself.
template <class TZoneFX> void KeyboardZoneT<TZoneFX>::KillVoice(uint32_t voice) noexcept
{
    if (voice >= kNumVoices || mOnsets.DeferKill(voice))
        return;
    dsp::VoiceKiller& killer = this->template GetMember<kKiller>().GetClone(voice);
    // A voice already fading or silent stays so: starting the fade again
    // would bring a silenced voice back for one fade length.
    if (killer.GetState() == dsp::VoiceKiller::kPassThrough)
        killer.SetParameterPlain(dsp::VoiceKiller::kState, static_cast<float>(dsp::VoiceKiller::kFading));
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ClearVoices() noexcept
{
    VoiceManager::ClearVoices();
    mOnsets.ForgetAll();
}

// A voice can end through its killer or the end of its sample with the gates still up, so they are
// lowered here without asking mOnsets to defer. The loop mode is left for the next start to set.
template <class TZoneFX> void KeyboardZoneT<TZoneFX>::OnVoiceFreed(uint32_t voice) noexcept
{
    if (voice >= kNumVoices)
        return;
    mOnsets.Forget(voice);
    this->template GetMember<kTriggerDelay>().GetClone(voice).SetParameter(dsp::IGenerator::kGateIn, 0.0f);
    this->template GetMember<kAmplifierEnvelope>().GetClone(voice).SetParameter(dsp::ADSR::kGateIn, 0.0f);
    this->template GetMember<kFilterEnvelope>().GetClone(voice).SetParameter(dsp::ADSR::kGateIn, 0.0f);
    this->template GetMember<kLfo>().GetClone(voice).SetParameter(dsp::IGenerator::kGateIn, 0.0f);
}

} // namespace Velkaro::Processor
