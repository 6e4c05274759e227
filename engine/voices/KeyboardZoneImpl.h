#pragma once

// The member functions of KeyboardZoneT: included only where the template
// is instantiated (the zone's own file and the tests' stand-in zones);
// everything else sees the explicit instantiation.

#include "basictools/MidiBytes.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/voices/KeyboardZone.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <type_traits>
#include <utility>

namespace Velkaro::Processor
{

namespace detail
{

using namespace KeyboardZoneTables;

using MappingTools::PotardMappingType::Exponential;
using MappingTools::PotardMappingType::Linear;

// Zone-local targets of voice parameters 0..12 (filter, its envelope, the
// amplifier envelope, the LFO's rate and delay, the effect's dry/wet), in
// voice-parameter order. "LFORate" also drives the synced rate.
template <class TZone> constexpr std::array<uint32_t, 13> LinkTargets() noexcept
{
    constexpr auto at = [](Member member, uint32_t parameter)
    { return TZone::MemberOffset(member) + parameter; };
    return {at(kFilter, dsp::ZamVCF::kCutoff),
            at(kFilter, dsp::ZamVCF::kResonance),
            at(kFilterEnvelope, dsp::ADSR::kAttack),
            at(kFilterEnvelope, dsp::ADSR::kDecay),
            at(kFilterEnvelope, dsp::ADSR::kSustain),
            at(kFilterEnvelope, dsp::ADSR::kRelease),
            at(kAmplifierEnvelope, dsp::ADSR::kAttack),
            at(kAmplifierEnvelope, dsp::ADSR::kDecay),
            at(kAmplifierEnvelope, dsp::ADSR::kSustain),
            at(kAmplifierEnvelope, dsp::ADSR::kRelease),
            at(kLfo, dsp::ZamLFO::kURateZAM),
            at(kLfo, dsp::ZamLFO::kDelay),
            at(kEffect, kEffectDryWet)};
}
template <class TZone> constexpr uint32_t LfoRateSyncedTarget() noexcept
{
    return TZone::MemberOffset(kLfo) + dsp::ZamLFO::kRateSynced;
}
inline constexpr uint32_t kLfoRateParameter = VoiceParams::kLFORate;

// Matrix entries of voice parameters 13..19, in voice-parameter order.
inline constexpr uint32_t kLinkEntries[7] = {
    MatrixEntry(kDestWindow, kSourceLfo),               // "LFOVCAAmt"
    MatrixEntry(kDestWindow, kSourceVelocity),          // "VelVCAAmt"
    MatrixEntry(kDestFine, kSourceLfo),                 // "Vibrato"
    MatrixEntry(kDestCutoff, kSourceFilterEnvelope),    // "FilterEnvAmt"
    MatrixEntry(kDestFrequency, kSourceKeyboardScaled), // "KeyboardFilterAmt"
    MatrixEntry(kDestCutoff, kSourceLfo),               // "LFOFilterAmt"
    MatrixEntry(kDestCutoff, kSourceVelocity),          // "VelFilterAmt"
};
inline constexpr uint32_t kWindowLfoEntry = kLinkEntries[0];
inline constexpr uint32_t kWindowVelocityEntry = kLinkEntries[1];

// The performance controls, in the order of their amount and destination
// records.
enum PerformanceControl : uint32_t
{
    kControlVelocity = 0,
    kControlKeyboard,
    kControlAftertouch,
    kControlPitchWheel,
    kControlModWheel,
    kControlCount,
};
// Matrix source of each performance control.
inline constexpr uint32_t kControlSources[kControlCount] = {
    kSourceVelocity, kSourceKeyboard, kSourceAftertouch, kSourcePitchBend, kSourceModWheel};
inline constexpr uint32_t kNoDestination = 0xFFFFFFFFu;
// The steps of a control's destination record: 1..7 route the control
// through a matrix entry, 14..16 add it to a voice parameter's depth.
enum ControlDestinationStep : int32_t
{
    kToNothing = 0,
    kToPitch = 1,
    kToAmpAttack = 2,
    kToCutoff = 3,
    kToResonance = 4,
    kToWindow = 5,
    kToLfoRate = 6,
    kToEffect = 7,
    kToVibratoDepth = 14,
    kToLfoFilterDepth = 15,
    kToLfoWindowDepth = 16,
};
// Matrix destination of each control-destination step 0..7.
inline constexpr uint32_t kControlDestinations[kToEffect + 1] = {
    kNoDestination, kDestPitch,  kDestAmpAttack, kDestCutoff,
    kDestResonance, kDestWindow, kDestLfoRate,   kDestEffect};
inline constexpr int32_t kWindowControl = kToWindow;
inline constexpr int32_t kFirstDepth = kToVibratoDepth;
inline constexpr int32_t kLastDepth = kToLfoWindowDepth;
inline constexpr int32_t kMaxControlDestination = kToLfoWindowDepth;
// The controls that act both ways on the amplifier window.
inline constexpr bool kBipolarControl[kControlCount] = {false, true, false, true, false};

struct VelocityAmountRow
{
    uint32_t mOwn;
    uint32_t mEntry;
};
inline constexpr VelocityAmountRow kVelocityAmounts[4] = {
    {KeyboardZoneTables::kVelFilterQAmt, MatrixEntry(kDestResonance, kSourceVelocity)},
    {KeyboardZoneTables::kVelFilterEnvAttackAmt, MatrixEntry(kDestFilterAttack, kSourceVelocity)},
    {KeyboardZoneTables::kAlternateVCAPanAmt, MatrixEntry(kDestPan, kSourceAlternate)},
    {KeyboardZoneTables::kVelVCAEnvAttackAmt, MatrixEntry(kDestAmpAttack, kSourceVelocity)},
};

// The tables above are indices stored presets and the matrix rely on: each
// is pinned to the literal list it has always had.
template <std::size_t N>
constexpr bool SameEntries(const uint32_t (&table)[N], const std::array<uint32_t, N>& literal) noexcept
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] != literal[i])
            return false;
    return true;
}
static_assert(SameEntries(kLinkEntries, {56, 59, 0, 15, 201, 14, 17}));
static_assert(SameEntries(kControlSources, {3, 4, 8, 7, 6}));
static_assert(SameEntries(kControlDestinations, {kNoDestination, 18, 6, 1, 2, 4, 15, 19}));
static_assert(kVelocityAmounts[0].mEntry == 31 && kVelocityAmounts[1].mEntry == 143 &&
              kVelocityAmounts[2].mEntry == 79 && kVelocityAmounts[3].mEntry == 87);
static_assert(kLfoRateParameter == 10);

inline constexpr float kKeyboardScale = 1.87f;
inline constexpr float kVelocityScale = 0.00787401572f; // 1 / 127
inline constexpr float kPitchUnitSemitones = 24.0f;
inline const std::vector<float> kMeterCalibration = {-18.0f, -14.0f, -8.0f};

inline void ZeroBlock(float* data, uint32_t frames) noexcept
{
    for (uint32_t i = 0; i < frames; ++i)
        data[i] = 0.0f;
}

inline void ZeroNonFinite(float* data, uint32_t frames) noexcept
{
    for (uint32_t i = 0; i < frames; ++i)
        if (!std::isfinite(data[i]))
            data[i] = 0.0f;
}

} // namespace detail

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
    display.mSyncedDivision = lfo.GetParameterRecord(dsp::IGenerator::kRateSynced).GetPlainValue();
    display.mFreeRate = lfo.GetParameterRecord(dsp::ZamLFO::kURateZAM).GetPlainValue();
    return display;
}

template <class TZoneFX>
bool KeyboardZoneT<TZoneFX>::SetSamplePathData(const void* data, uint32_t* length) noexcept
{
    mTouched = true;
    if (length == nullptr)
        return false;
    if (*length > KeyboardZoneTables::kMaxPathBytes)
    {
        *length = KeyboardZoneTables::kMaxPathBytes;
        return false;
    }
    const uint32_t count = *length;
    if (count > 0 && data == nullptr)
        return false;
    const char* bytes = static_cast<const char*>(data);

    // Both vectors keep their reserved room, so neither allocates.
    std::swap(mPreviousPath, mSamplePath);
    mSamplePath.assign(bytes, bytes + count);
    const bool changed = !(count != 0 && mPreviousPath == mSamplePath);

    const auto route = KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                             Plain(KeyboardZoneTables::kDACMode));
    std::vector<char>& requested = mRequestedPaths[static_cast<uint32_t>(route)];
    if (requested == mSamplePath && !changed)
        return true;
    RequestCurrentPath();
    return true;
}

template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::IsCurrentPathRequested() noexcept
{
    const auto route = KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                             Plain(KeyboardZoneTables::kDACMode));
    return mRequestedPaths[static_cast<uint32_t>(route)] == mSamplePath;
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::RequestCurrentPath() noexcept
{
    const auto route = KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                             Plain(KeyboardZoneTables::kDACMode));
    mRequestedPaths[static_cast<uint32_t>(route)].assign(mSamplePath.begin(), mSamplePath.end());
    switch (route)
    {
    case KeyboardZoneTables::SampleRoute::kRaw:
        mRawManager.RequestLoad(mSamplePath);
        break;
    case KeyboardZoneTables::SampleRoute::kPlain:
        mPlainManager.RequestLoad(mSamplePath);
        break;
    case KeyboardZoneTables::SampleRoute::kEmulated:
        mEmulatedManager.RequestLoad(mSamplePath);
        break;
    }
}

template <class TZoneFX> template <class F> void KeyboardZoneT<TZoneFX>::WithServingManager(F&& f) noexcept
{
    switch (KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                  Plain(KeyboardZoneTables::kDACMode)))
    {
    case KeyboardZoneTables::SampleRoute::kRaw:
        f(mRawManager);
        break;
    case KeyboardZoneTables::SampleRoute::kPlain:
        f(mPlainManager);
        break;
    case KeyboardZoneTables::SampleRoute::kEmulated:
        f(mEmulatedManager);
        break;
    }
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

// ---------------------------------------------------------------------------
// Sample rate and reset

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::SetSampleRateImpl(float rate)
{
    using namespace detail;
    mBlockSize = dsp::GetEngineBlockSize(rate);
    mPool.Resize(kNumPoolBuffers, mBlockSize);
    mOnsets.SetBlockSize(mBlockSize);
    for (uint32_t k = 0; k < kNumPoolBuffers; ++k)
        mPool.SetConnected(k, true);

    ZoneMods& mods = this->template GetMember<kModulations>();
    mods.SetSampleRate(rate);

    for (uint32_t v = 0; v < kNumVoices; ++v)
    {
        float** in = mSamplerInputs.data() + v * ZoneSampler::kNumInputs;
        std::fill_n(in, ZoneSampler::kNumInputs, nullptr);
        in[ZoneSampler::kFineInput] = VoiceDestination(v, kDestFine);
        mSamplerOutputs[2 * v] = Buffer(v);
        mSamplerOutputs[2 * v + 1] = Buffer(32 + v);

        mDacInputs[2 * v] = Buffer(v);
        mDacInputs[2 * v + 1] = Buffer(32 + v);
        mDacOutputs[2 * v] = Buffer(64 + v);
        mDacOutputs[2 * v + 1] = Buffer(96 + v);

        float** filterIn = mFilterInputs.data() + v * dsp::ZamVCF::kNumInputs;
        filterIn[0] = Buffer(64 + v);
        filterIn[1] = Buffer(96 + v);
        filterIn[2] = VoiceDestination(v, kDestCutoff);
        filterIn[3] = VoiceDestination(v, kDestResonance);
        filterIn[4] = VoiceDestination(v, kDestFrequency);
        mFilterOutputs[2 * v] = Buffer(128 + v);
        mFilterOutputs[2 * v + 1] = Buffer(160 + v);

        float** ampIn = mAmplifierInputs.data() + v * ZamVCA::kNumInputs;
        ampIn[0] = Buffer(128 + v);
        ampIn[1] = Buffer(160 + v);
        ampIn[2] = VoiceDestination(v, kDestEnvelope);
        ampIn[3] = VoiceDestination(v, kDestWindow);
        ampIn[4] = VoiceDestination(v, kDestPan);
        mAmplifierOutputs[2 * v] = Buffer(192 + v);
        mAmplifierOutputs[2 * v + 1] = Buffer(224 + v);

        mKillerInputs[2 * v] = Buffer(192 + v);
        mKillerInputs[2 * v + 1] = Buffer(224 + v);
        mKillerOutputs[2 * v] = Buffer(192 + v);
        mKillerOutputs[2 * v + 1] = Buffer(224 + v);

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
    mEffectInputs[0] = Buffer(256);
    mEffectInputs[1] = Buffer(257);
    mEffectInputs[2] = const_cast<float*>(mods.GetGlobalDestination(kDestEffect));

    if (float* constant = mods.GetGlobalSourceRow(kSourceConstant))
        constant[0] = 1.0f;

    for (dsp::SmootherLPF& smoother : mBalanceSmoothers)
        smoother.SetSampleRate(1, rate);
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ResetImpl(bool /*full*/) noexcept
{
    for (dsp::SmootherLPF& smoother : mBalanceSmoothers)
        smoother.Snap(1.0f);
    this->ClearHeldKeys();
}

// ---------------------------------------------------------------------------
// Preparation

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
    if (Changed(kLoop))
        for (uint32_t i = 0; i < this->GetActiveCount(); ++i)
            sampler.GetClone(this->GetActiveVoice(i)).SetParameter(loopOn, 0.0f);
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

template <class TZoneFX>
int32_t KeyboardZoneT<TZoneFX>::ControlEntry(uint32_t control, int32_t destination) noexcept
{
    using namespace detail;
    if (control >= kControlCount || destination < kToPitch || destination > kToEffect)
        return -1;
    uint32_t matrixDestination = kControlDestinations[destination];
    uint32_t source = kControlSources[control];
    if (control == kControlKeyboard && destination == kToCutoff)
    {
        // The keyboard drives the filter through its frequency control.
        matrixDestination = kDestFrequency;
        source = kSourceKeyboardScaled;
    }
    return static_cast<int32_t>(ZoneMods::EntryIndex(matrixDestination, source));
}

template <class TZoneFX> float KeyboardZoneT<TZoneFX>::ControlSourceValue(uint32_t control) noexcept
{
    using namespace detail;
    ZoneMods& mods = this->template GetMember<kModulations>();
    const float* row = nullptr;
    if (control <= kControlKeyboard)
    {
        const float* const* current = mods.GetCurrentSources();
        row = current != nullptr ? current[kControlSources[control]] : nullptr;
    }
    else if (control < kControlCount)
    {
        row = mods.GetGlobalSourceRow(kControlSources[control]);
    }
    return row != nullptr ? KeyboardZoneTables::ClampFinite(row[0], -1.0f, 1.0f) : 0.0f;
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::RouteControls() noexcept
{
    using namespace KeyboardZoneTables;
    using namespace detail;
    ZoneMods& mods = this->template GetMember<kModulations>();

    const auto mark = [this](int32_t destination)
    {
        if (destination >= 0 && destination <= kMaxControlDestination)
            mChangedDepths |= 1u << destination;
    };
    const auto place = [&](uint32_t control, int32_t destination, float amount)
    {
        if (destination >= kFirstDepth && destination <= kLastDepth)
            mark(destination);
        const int32_t entry = ControlEntry(control, destination);
        if (entry < 0)
            return;
        mods.SetAmount(static_cast<uint32_t>(entry), amount);
        mCellAmounts[static_cast<uint32_t>(entry)] = amount;
        mChangedCells[static_cast<uint32_t>(entry)] = true;
    };

    mWindowUpper = 0.0f;
    mWindowLower = 0.0f;
    std::array<float, 5> amounts{};
    for (uint32_t i = 0; i < kControlCount; ++i)
    {
        const uint32_t amountRecord = kVelocityControlAmount + i;
        const uint32_t destinationRecord = kVelocityControlDest + i;
        const float amount = ClampFinite(Plain(amountRecord), -1.0f, 1.0f);
        amounts[i] = amount;
        const int32_t destination = ClampStep(Plain(destinationRecord), 0, kMaxControlDestination);
        if (Changed(destinationRecord))
        {
            place(i, mControlDest[i], 0.0f);
            place(i, destination, amount);
            mControlDest[i] = destination;
        }
        if (Changed(amountRecord))
            place(i, destination, amount);
        if (mControlDest[i] == kWindowControl)
        {
            if (kBipolarControl[i])
            {
                mWindowUpper += std::fabs(amount);
                mWindowLower -= std::fabs(amount);
            }
            else
            {
                mWindowUpper += std::max(amount, 0.0f);
                mWindowLower += std::min(amount, 0.0f);
            }
        }
    }

    for (int32_t t = kFirstDepth; t <= kLastDepth; ++t)
    {
        if ((mChangedDepths >> t & 1u) == 0)
            continue;
        float depth = 0.0f;
        for (uint32_t i = 0; i < kControlCount; ++i)
            if (mControlDest[i] == t)
                depth += ControlSourceValue(i) * amounts[i];
        mControlDepth[static_cast<uint32_t>(t - kFirstDepth)] = depth;
    }
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ApplyVoiceParameterLinks() noexcept
{
    using namespace KeyboardZoneTables;
    using namespace detail;

    VoiceParams& owned = this->template GetMember<kOwned>();
    VoiceParams& offsets = this->template GetMember<kOffsets>();
    VoiceParams* shared = mSharedVoiceParams;
    const bool linkOn = shared != nullptr && Normalized(kLink) > 0.5f;
    const bool linkChanged = Changed(kLink);
    const VoiceParams::ChangeMask none;
    const VoiceParams::ChangeMask& sharedMask = shared != nullptr ? shared->GetChangeMask() : none;
    const VoiceParams::ChangeMask& offsetMask = offsets.GetChangeMask();
    const VoiceParams::ChangeMask& ownedMask = owned.GetChangeMask();
    static constexpr std::array<uint32_t, 13> kLinkTargets = LinkTargets<KeyboardZoneT>();

    for (uint32_t k = 0; k < kLinkTargets.size(); ++k)
    {
        float x = 0.0f;
        if (linkOn)
        {
            if (!(linkChanged || sharedMask[k] || offsetMask[k]))
                continue;
            x = ClampFinite(shared->GetParameter(k) + offsets.GetParamValue(k), 0.0f, 1.0f);
        }
        else
        {
            if (!(linkChanged || ownedMask[k]))
                continue;
            x = ClampFinite(owned.GetParameter(k), 0.0f, 1.0f);
        }
        this->SetParameter(kLinkTargets[k], x);
        if (k == kLfoRateParameter)
            this->SetParameter(LfoRateSyncedTarget<KeyboardZoneT>(), x);
    }

    VoiceParams& ranges = shared != nullptr ? *shared : owned;
    for (uint32_t k = 13; k < VoiceParams::kParameterCount; ++k)
    {
        const uint32_t entry = kLinkEntries[k - 13];
        int32_t depth = -1;
        if (k == VoiceParams::kLFOVCAAmt)
            depth = kToLfoWindowDepth;
        else if (k == VoiceParams::kVibrato)
            depth = kToVibratoDepth;
        else if (k == VoiceParams::kLFOFilterAmt)
            depth = kToLfoFilterDepth;
        const float extra = depth >= 0 ? mControlDepth[static_cast<uint32_t>(depth - kFirstDepth)] : 0.0f;
        const bool depthChanged = depth >= 0 && (mChangedDepths >> depth & 1u) != 0;
        float lo = -1.0f;
        float hi = 1.0f;
        if (depth >= 0)
        {
            lo = ranges.GetParameterRecord(k).GetMapping().mMin;
            hi = ranges.GetParameterRecord(k).GetMapping().mMax;
        }

        float x = 0.0f;
        if (linkOn)
        {
            if (!(linkChanged || mChangedCells[entry] || sharedMask[k] || depthChanged || offsetMask[k]))
                continue;
            const float sharedMin = shared->GetParameterRecord(k).GetMapping().mMin;
            const float sharedMax = shared->GetParameterRecord(k).GetMapping().mMax;
            const float base =
                ClampFinite(shared->GetParamValue(k) + offsets.GetParamValue(k), sharedMin, sharedMax);
            x = ClampFinite(base + extra + mCellAmounts[entry], lo, hi);
        }
        else
        {
            if (!(linkChanged || mChangedCells[entry] || ownedMask[k] || depthChanged))
                continue;
            x = ClampFinite(owned.GetParamValue(k) + extra + mCellAmounts[entry], lo, hi);
        }
        this->SetParameterPlain(MemberOffset(kModulations) + entry, x);
    }

    ZoneMods& mods = this->template GetMember<kModulations>();
    const float a13 = mods.GetAmount(kWindowLfoEntry);
    const float a14 = mods.GetAmount(kWindowVelocityEntry);
    mWindowUpper += std::fabs(a13);
    mWindowLower -= std::fabs(a13);
    mWindowUpper += std::max(a14, 0.0f);
    mWindowLower += std::min(a14, 0.0f);
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ApplyVelocityAmounts() noexcept
{
    ZoneMods& mods = this->template GetMember<kModulations>();
    for (const detail::VelocityAmountRow& row : detail::kVelocityAmounts)
        if (Changed(row.mOwn) || mChangedCells[row.mEntry])
            mods.SetAmount(row.mEntry, KeyboardZoneTables::ClampFinite(Plain(row.mOwn), -1.0f, 1.0f) +
                                           mCellAmounts[row.mEntry]);
}

// ---------------------------------------------------------------------------
// Voice hooks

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
        if (float* row = VoiceSource(v, kSourceAlternate))
            row[0] = mAlternateSign;
        mods.MarkSourcesChanged(uint64_t{1} << kSourceAlternate);
        mAlternateSign = -mAlternateSign;
    }

    mods.StartVoice(v);
    mods.SetCurrentVoice(static_cast<int32_t>(v));
    mVoiceStarted[v] = true;
    player.SetParameter(ZoneSampler::SlotParameterIndex(0, ZoneSampler::kSlotLoopOn),
                        Normalized(KeyboardZoneTables::kLoop));

    const uint32_t key = note.mNote & 0x7Fu;
    const uint32_t channel = note.mChannel & 0x0Fu;
    const float pitch =
        KeyboardZoneTables::ClampFinite(static_cast<float>(key) + Retuning(key, channel), 0.0f, 127.0f);
    const float keyboard = KeyboardZoneTables::ClampFinite((pitch - mKeyCentre) * mKeyScale, -1.0f, 1.0f);
    if (float* row = VoiceSource(v, kSourceKeyboard))
        row[0] = keyboard;
    if (float* row = VoiceSource(v, kSourceKeyboardScaled))
        row[0] = keyboard * kKeyboardScale;
    if (float* row = VoiceSource(v, kSourceVelocity))
        row[0] = static_cast<float>(note.mVelocity & 0x7Fu) * kVelocityScale;
    mods.MarkSourcesChanged(uint64_t{1} << kSourceVelocity | uint64_t{1} << kSourceKeyboard |
                            uint64_t{1} << kSourceKeyboardScaled);
    for (const int32_t destination : {mControlDest[1], mControlDest[0]})
        if (destination >= 0 && destination <= kMaxControlDestination)
            mChangedDepths |= 1u << destination;

    // Retuning moves the edge keys too; the range only widens, so a note the
    // zone accepted is never pushed out of it by its own tuning.
    const KeyboardZoneTables::CrossfadeRanges ranges = Ranges();
    const auto lowKey = static_cast<uint32_t>(ranges.mLowNote);
    const auto highKey = static_cast<uint32_t>(ranges.mHighNote);
    const KeyboardZoneTables::KeyRange keys{
        std::min(ranges.mLowNote + Retuning(lowKey, channel), ranges.mLowNote),
        std::max(ranges.mHighNote + Retuning(highKey, channel), ranges.mHighNote)};
    const float gain =
        KeyboardZoneTables::CrossfadeGain(ranges, keys, pitch, static_cast<float>(note.mVelocity & 0x7Fu));
    this->template GetMember<kAmplifier>().GetClone(v).SetParameter(ZamVCA::kFade, gain);
    mVoicePitch[v] = KeyboardZoneTables::ClampIntoKeyRange(keys, pitch);
}

template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::IsVoiceFinished(uint32_t voice) noexcept
{
    if (voice >= kNumVoices)
        return true;
    if (!IsVoiceDone(voice))
        return false;
    // A note queued on the voice may have to wait for a block of its grid.
    return !(this->GetPendingNote(voice).mPending != 0 && mOnsets.HoldsForQueuedNote(voice));
}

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
        if (mSilent || (info.mKilled != 0 && waiting))
            return true;
    }
    dsp::ADSR& envelope = this->template GetMember<kAmplifierEnvelope>().GetClone(voice);
    if (envelope.GetParameter(dsp::ADSR::kGateIn) >= 0.5f)
        return false;
    return envelope.GetParamValue(dsp::ADSR::kOutState) == 0.0f;
}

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

// ---------------------------------------------------------------------------
// Block processing

template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::ProcessImpl(dsp::ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    // Without both outputs, or with a block the buffers were not sized for,
    // there is nowhere safe to write.
    if (block.mNumOutputs < 2 || block.mOutputs == nullptr || block.mOutputs[0] == nullptr ||
        block.mOutputs[1] == nullptr || mBlockSize == 0 || frames > mBlockSize || (frames & 3u) != 0)
    {
        mTouched = true;
        return false;
    }

    TakeNewSample();

    const bool silent = this->template GetMember<kSampler>().GetClone(0).GetSlotData(0) == nullptr ||
                        mPlainManager.IsLoading() || mEmulatedManager.IsLoading();
    mSilent = silent;
    mSoundingCount = 0;
    if (!silent)
    {
        dsp::ProcessBlock bare = block;
        bare.mInputs = nullptr;
        bare.mNumInputs = 0;
        bare.mOutputs = nullptr;
        bare.mNumOutputs = 0;
        ReadLfosWhereRouted();
        ZoneMods& mods = this->template GetMember<kModulations>();
        mods.Process(bare);

        std::array<uint32_t, kNumVoices> active{};
        const uint32_t activeCount = std::min(this->GetActiveCount(), kNumVoices);
        for (uint32_t i = 0; i < activeCount; ++i)
            active[i] = this->GetActiveVoice(i);
        this->template GetMember<kTriggerDelay>().ProcessVoices(bare, active.data(), activeCount);

        CollectSoundingVoices();
        RunVoiceGenerators(block);
        mods.ProcessLate();
        UpdatePitches();
        RunVoiceChain(block);
    }
    MixAndFinish(block, silent);
    // The block's own sets (links, meter reading) are part of its work.
    mTouched = false;
    return true;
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

template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::IsContentLoaded() noexcept
{
    // A load on any route silences the zone (see ProcessImpl); only the
    // serving manager's request and hand-over reach the voices.
    if (mPlainManager.IsLoading() || mEmulatedManager.IsLoading() || mRawManager.IsLoading())
        return false;
    switch (KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                  Plain(KeyboardZoneTables::kDACMode)))
    {
    case KeyboardZoneTables::SampleRoute::kRaw:
        return mRawManager.IsIdle();
    case KeyboardZoneTables::SampleRoute::kPlain:
        return mPlainManager.IsIdle();
    case KeyboardZoneTables::SampleRoute::kEmulated:
        return mEmulatedManager.IsIdle();
    }
    return true;
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::AwaitContentOffline() noexcept
{
    TakeNewSample();
    if (IsContentLoaded())
    {
        mOfflineWaitSpent = false;
        return;
    }
    if (mOfflineWaitSpent)
        return;
    // The block's budget is shared with the other zones: eight zones
    // loading at once hold the block no longer than one.
    while (!IsContentLoaded())
    {
        if (!mOfflineBudget->Wait())
        {
            mOfflineWaitSpent = true;
            return;
        }
        TakeNewSample();
    }
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::TakeNewSample() noexcept
{
    WithServingManager(
        [this](auto& manager)
        {
            using Data = typename std::remove_cvref_t<decltype(manager.GetData())>::element_type;
            manager.ProcessAudioCommands();
            manager.mChangedSlots = 0;
            const Data* data = nullptr;
            if (manager.TakeNewData(data))
            {
                manager.mChangedSlot = 0;
                manager.mChangedSlots = 1;
                this->ClearVoices();
                // A record without channels or frames has nothing to play: it
                // empties the players rather than reaching them.
                const dsp::SampleData* record =
                    data != nullptr && data->mNumChannels > 0 && data->mNumFrames > 0 ? data : nullptr;
                ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
                for (uint32_t v = 0; v < kNumVoices; ++v)
                {
                    ZoneSampler& player = sampler.GetClone(v);
                    if (record == nullptr)
                    {
                        if (player.GetSlotData(0) != nullptr)
                            player.SetSlotData(0, nullptr);
                        continue;
                    }
                    player.SetSlotData(0, record);
                    if (player.GetSelectedSlot() == 0 &&
                        player.GetParamValue(ZoneSampler::kResetOnNewSample) == 1.0f)
                        player.Reset(false);
                }
            }
            manager.ServiceRequest();
        });
}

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
        const float m = pitchRow != nullptr ? pitchRow[0] * kPitchUnitSemitones : 0.0f;
        if (mContinuousRetune)
        {
            // The master may retune at any time: the pitch follows it here.
            const engine::VoiceInfo& info = this->GetVoiceInfo(v);
            mVoicePitch[v] = static_cast<float>(info.mNote) + Retuning(info.mNote, info.mChannel);
        }
        const float k = ClampFinite(mVoicePitch[v] + transpose, 0.0f, 127.0f);
        const auto n = static_cast<int32_t>(k);
        const float frequency = NoteFrequency(n) / 440.0f * tune *
                                std::exp2((m + bend * wheel + k - static_cast<float>(n)) / 12.0f);
        if (std::isfinite(frequency))
            sampler.GetClone(v).SetParameterPlain(ZoneSampler::kFreq, frequency);
    }
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::CollectSoundingVoices() noexcept
{
    ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
    ZoneTriggerDelayCloner& delays = this->template GetMember<kTriggerDelay>();
    mSoundingCount = 0;
    for (uint32_t i = 0; i < this->GetActiveCount() && mSoundingCount < kNumVoices; ++i)
    {
        const uint32_t v = this->GetActiveVoice(i);
        SimplePhaseGenerator& delay = delays.GetClone(v);
        const bool released = delay.IsElapsed() || delay.GetParameter(SimplePhaseGenerator::kActive) < 0.5f;
        const ZoneSampler& player = sampler.GetClone(v);
        const bool playing = player.IsFirstBlock() || !player.IsEnded();
        if (released && playing)
            mSounding[mSoundingCount++] = v;
    }
}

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
    cloner.ProcessVoices(voices, mSounding.data(), mSoundingCount);
}

template <class TZoneFX>
void KeyboardZoneT<TZoneFX>::RunVoiceGenerators(const dsp::ProcessBlock& block) noexcept
{
    RunCloner(this->template GetMember<kLfo>(), block, mLfoInputs, mLfoOutputs);
    RunCloner(this->template GetMember<kFilterEnvelope>(), block, mFilterEnvelopeInputs,
              mFilterEnvelopeOutputs);
    RunCloner(this->template GetMember<kAmplifierEnvelope>(), block, mAmpEnvelopeInputs, mAmpEnvelopeOutputs);
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::RunVoiceChain(const dsp::ProcessBlock& block) noexcept
{
    // The players' filters run several voices at once as well: each clone's
    // Process reads its sample, Flush filters and finishes them all.
    ZoneSamplerCloner& samplers = this->template GetMember<kSampler>();
    {
        typename ZoneSampler::Batch samplerBatch;
        for (uint32_t i = 0; i < mSoundingCount; ++i)
            samplerBatch.Attach(samplers.GetClone(mSounding[i]));
        RunCloner(samplers, block, mSamplerInputs, mSamplerOutputs);
        samplerBatch.Flush();
    }
    ApplySampleBalance(block.mNumFrames);
    ZoneDacCloner& dacs = this->template GetMember<kDac>();
    {
        dsp::ZamDACEQ::Batch dacBatch;
        for (uint32_t i = 0; i < mSoundingCount; ++i)
            dacBatch.Attach(dacs.GetClone(mSounding[i]));
        RunCloner(dacs, block, mDacInputs, mDacOutputs);
        dacBatch.Flush();
    }
    // The filters' step loops run several voices at once: each clone's
    // Process only computes its block's controls, Flush filters them all
    // before the amplifiers read the outputs.
    ZoneFilterCloner& filters = this->template GetMember<kFilter>();
    dsp::ZamVCF::Batch filterBatch;
    for (uint32_t i = 0; i < mSoundingCount; ++i)
        filterBatch.Attach(filters.GetClone(mSounding[i]));
    RunCloner(filters, block, mFilterInputs, mFilterOutputs);
    filterBatch.Flush();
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
    for (uint32_t v = 0; v < kNumVoices; ++v)
    {
        dsp::ZamLFO& clone = lfo.GetClone(v);
        if (read && !mLfoRead)
            clone.WriteSkippedOutput();
        clone.SetOutputRead(read);
    }
    mLfoRead = read;
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::ApplySampleBalance(uint32_t frames) noexcept
{
    using namespace KeyboardZoneTables;
    const float balance = ClampFinite(Plain(kSampleBalance), -1.0f, 1.0f);
    const int32_t direction = ClampStep(Plain(kPlayDirection), 0, 3);
    float forwardGain = 1.0f;
    float backwardGain = 1.0f;
    if (direction >= 2)
    {
        forwardGain = 1.0f - std::max(balance, 0.0f);
        backwardGain = 1.0f + std::min(balance, 0.0f);
    }
    ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
    for (uint32_t i = 0; i < mSoundingCount; ++i)
    {
        const uint32_t v = mSounding[i];
        const ZoneSampler& player = sampler.GetClone(v);
        const bool forward = player.IsLooping() ? player.IsPlayingForward(0) : player.GetIncrement(0) > 0.0f;
        const float target = forward ? forwardGain : backwardGain;
        dsp::SmootherLPF& smoother = mBalanceSmoothers[v];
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
        float* gain = Buffer(258 + v);
        smoother.FillBlock(gain, frames);
        float* left = Buffer(v);
        float* right = Buffer(32 + v);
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
        mOnsets.DropCarried();
    }
    else
    {
        float* mixLeft = Buffer(256);
        float* mixRight = Buffer(257);
        ZeroBlock(mixLeft, frames);
        ZeroBlock(mixRight, frames);
        mOnsets.Mix(mixLeft, mixRight, mSounding.data(), mSoundingCount, frames,
                    [this](uint32_t v)
                    { return std::pair<const float*, const float*>(Buffer(192 + v), Buffer(224 + v)); });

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
        if (Normalized(kMute) > 0.0f && Normalized(kSolo) < 1.0f)
        {
            ZeroBlock(outLeft, frames);
            ZeroBlock(outRight, frames);
        }

        if (mSoundingCount > 0)
        {
            const int32_t current = this->template GetMember<kModulations>().GetCurrentVoice();
            if (current >= 0 && current < static_cast<int32_t>(kNumVoices))
            {
                const ZoneSampler& player =
                    this->template GetMember<kSampler>().GetClone(static_cast<uint32_t>(current));
                const dsp::SampleData* data = player.GetSlotData(0);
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
    this->GetOwnParameterRecord(kPlayheadPosition).SetNormalizedValue(playhead);

    dsp::ProcessBlock meter = block;
    meter.mInputs = mMeterInput.data();
    meter.mNumInputs = 1;
    meter.mOutputs = nullptr;
    meter.mNumOutputs = 0;
    mMeterInput[0] = outLeft;
    dsp::VuMeter& left = this->template GetMember<kMeterLeft>();
    left.Process(meter);
    mMeterInput[0] = outRight;
    dsp::VuMeter& right = this->template GetMember<kMeterRight>();
    right.Process(meter);
    this->SetParameter(OwnIndex(kVu_Output), 0.5f * (left.GetParameter(dsp::VuMeter::kOutput) +
                                                     right.GetParameter(dsp::VuMeter::kOutput)));
}

} // namespace Velkaro::Processor
