#pragma once

#include "dsplib/effects/VuMeter.h"
#include "dsplib/envelopes/ADSR.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/generators/SimplePhaseGenerator.h"
#include "engine/params/ParameterDisplayText.h"
#include "engine/params/VoiceParams.h"
#include "engine/voices/IVoiceManager.h"
#include "engine/voices/KeyboardZoneMods.h"
#include "engine/voices/KeyboardZoneTables.h"
#include "engine/voices/ModuleCloner.h"
#include "engine/voices/OfflineWaitBudget.h"
#include "engine/voices/SampleManager.h"
#include "engine/voices/Simpler.h"
#include "engine/voices/VoiceKiller.h"
#include "engine/voices/VoiceOnsets.h"
#include "engine/voices/ZamDACEQ.h"
#include "engine/voices/ZamLFO.h"
#include "engine/voices/ZamRawSampleManager.h"
#include "engine/voices/ZamSampleData.h"
#include "engine/voices/ZamSamplerBalanceSmoother.h"
#include "engine/voices/ZamVCA.h"
#include "engine/voices/ZamVCF.h"
#include "platform/mts/TuningClient.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

namespace Velkaro::Processor
{

using ZoneSampler = dsp::Simpler<1, false>;
using ZoneSamplerCloner = engine::ModuleCloner<ZoneSampler>;
using ZoneEnvelopeCloner = engine::ModuleCloner<dsp::ADSR>;
using ZoneFilterCloner = engine::ModuleCloner<dsp::ZamVCF>;
using ZoneAmplifierCloner = engine::ModuleCloner<ZamVCA>;
using ZoneLfoCloner = engine::ModuleCloner<dsp::ZamLFO>;
using ZoneTriggerDelayCloner = engine::ModuleCloner<SimplePhaseGenerator>;
using ZoneDacCloner = engine::ModuleCloner<dsp::ZamDACEQ>;
using ZoneKillerCloner = engine::ModuleCloner<dsp::VoiceKiller>;
using ZoneMods = KeyboardZoneMods<32>;

template <class TZoneFX>
using KeyboardZoneContainer =
    dsp::ModuleContainer<VoiceParams, VoiceParams, ZoneSamplerCloner, ZoneEnvelopeCloner, ZoneFilterCloner,
                         ZoneEnvelopeCloner, ZoneAmplifierCloner, ZoneLfoCloner, TZoneFX, ZoneMods,
                         ZoneTriggerDelayCloner, ZoneDacCloner, ZoneKillerCloner, dsp::VuMeter, dsp::VuMeter>;

// One keyboard zone of the synth: a sample chosen by a path, played through
// up to 32 voices, each voice running trigger delay, LFO, filter envelope,
// amplifier envelope, sample player, sample balance, DAC stage, filter,
// amplifier and voice killer; then the zone mix, its effect slot, mute and
// solo, the playhead position and the two meters.
//
// Parameters: 1462 zone-local indices, the fifteen members' bands in member
// order (0..1419) and the zone's own 42 records (1420..1461). Per block the
// synth calls Process: Prepare (voice parameters, polyphony, notes, control
// routing, zone settings) and then ProcessImpl (samples, voices, mix, slot,
// meters). A note sounds from its event's frame in the block on: its voice
// renders whole blocks from that frame on (VoiceOnsets).
//
// TZoneFX is the zone's effect slot: a module named "FX" with 157
// parameters, 31 inputs (the zone mix left and right, zone modulation
// destination 19, 28 absent) and 2 outputs (the zone's own).
//
// Threads: everything runs on the engine's audio thread except the three
// sample managers' loader threads, which meet the zone only through the
// managers' command rings and loading flags. After SetSampleRate nothing on
// the block path allocates, locks or waits.
template <class TZoneFX>
class KeyboardZoneT : public KeyboardZoneContainer<TZoneFX>,
                      public engine::IVoiceManager<32, engine::VoiceInfo>
{
    using Container = KeyboardZoneContainer<TZoneFX>;
    using VoiceManager = engine::IVoiceManager<32, engine::VoiceInfo>;

public:
    // Member positions, modulation sources and destinations: the zone's
    // names for them live with its tables, so the tables can use them too.
    using Member = KeyboardZoneTables::Member;
    using Source = KeyboardZoneTables::Source;
    using Destination = KeyboardZoneTables::Destination;
    using enum KeyboardZoneTables::Member;
    using enum KeyboardZoneTables::Source;
    using enum KeyboardZoneTables::Destination;

    static constexpr uint32_t kNumVoices = KeyboardZoneTables::kNumVoices;
    static constexpr uint32_t kFirstOwnIndex = Container::kMemberParameterCount;
    static constexpr uint32_t kParameterCount = kFirstOwnIndex + KeyboardZoneTables::kOwnParameterCount;
    static constexpr uint32_t kNumEffectInputs = 31;
    // Block buffers of the zone, kNumPoolBuffers channels of one engine
    // block (see mBufferPool).
    static constexpr uint32_t kPlayerPair = 0;    // v / 32 + v, then the filter's
    static constexpr uint32_t kVoiceOutPair = 64; // v / 32 + v the DAC's, then the voice's output
    static constexpr uint32_t kMixLeft = 128;
    static constexpr uint32_t kMixRight = 129;
    static constexpr uint32_t kBalanceGain = 130;
    static constexpr uint32_t kNumPoolBuffers = 131;

    // Zone-local index of a member's first parameter.
    static constexpr uint32_t MemberOffset(Member member) noexcept
    {
        return Container::kMemberOffsets[member];
    }
    static constexpr uint32_t OwnIndex(uint32_t own) noexcept { return kFirstOwnIndex + own; }

    static_assert(kFirstOwnIndex == 1420 && kParameterCount == 1462, "the zone's index space");
    static_assert(Container::kMemberOffsets[kEffect] == 122 &&
                  Container::kMemberOffsets[kModulations] == 279);
    static_assert(Container::kMemberOffsets[kKiller] == 1415 &&
                  Container::kMemberOffsets[kMeterRight] == 1418);

    static_assert(ZoneMods::EntryIndex(1, 0) == KeyboardZoneTables::kMatrixSourceCount &&
                      ZoneMods::EntryIndex(kDestCutoff, kSourceVelocity) ==
                          KeyboardZoneTables::MatrixEntry(kDestCutoff, kSourceVelocity),
                  "the tables' matrix entries are the zone's modulation matrix entries");

    explicit KeyboardZoneT(const std::string& name);
    ~KeyboardZoneT() override = default;

    KeyboardZoneT(const KeyboardZoneT&) = delete;
    KeyboardZoneT& operator=(const KeyboardZoneT&) = delete;

    // The zone's data parameter "SamplePath". A length above 256 is refused:
    // *length is set to 256 and nothing changes. Audio thread (between
    // blocks); only the chosen manager's request is touched, its load starts
    // at a later block.
    bool SetSamplePathData(const void* data, uint32_t* length) noexcept;

    // The synth's shared "GlobalParams" (not owned). Without one, "Link"
    // acts as off: there is nothing to follow.
    void SetSharedVoiceParams(VoiceParams* shared) noexcept { mSharedVoiceParams = shared; }
    // The synth's microtuning client (not owned). Without one, or while it
    // has no master, no note is filtered and every note plays untuned.
    void SetTuningClient(Mts::TuningClient* client) noexcept { mTuningClient = client; }

    // Every random source of the zone's voices (the LFOs' random shapes, the
    // players' random start) restarts from seed: the same seed and the same
    // input give the same output, bit for bit.
    void SeedRandomSources(uint32_t seed) noexcept;

    // True when the zone's sample is where its voices read it: no request
    // waiting, no load running and no loaded record still on its way or not
    // yet taken. Audio thread (between blocks).
    bool IsContentLoaded() noexcept;

    // The wait of offline blocks for the zone's loader comes out of this
    // budget, which the synth shares among its zones and begins with each
    // block (not owned; null: the zone's own, begun with each of its
    // blocks). A load still running when a wait ran out is not waited for
    // again.
    void SetOfflineWaitBudget(engine::OfflineWaitBudget* budget) noexcept
    {
        mOfflineBudget = budget != nullptr ? budget : &mOwnOfflineBudget;
    }

    // What the synth's tooltips read (its display-text hooks).
    VoiceParams& GetOffsets() noexcept { return this->template GetMember<kOffsets>(); }
    ZoneLfoDisplay GetLfoDisplay() noexcept;
    // The plain value of a member's parameter (local 40..1419): the
    // matrix's cells as stored, every other one from its record (a per-voice
    // cloner's shared one). Any other index leaves out as it is.
    void GetPlainValueByIndex(uint32_t local, float& out) noexcept;

    // Members, for the synth's wiring and for inspection.
    template <std::size_t I> auto& Get() noexcept { return this->template GetMember<I>(); }
    const std::vector<char>& GetSamplePath() const noexcept { return mSamplePath; }
    float GetVoicePitch(uint32_t voice) const noexcept { return mVoicePitch[voice < kNumVoices ? voice : 0]; }
    uint32_t GetSoundingCount() const noexcept { return mSoundingCount; }
    uint32_t GetSoundingVoice(uint32_t position) const noexcept { return mSoundingVoices[position]; }
    bool IsContinuousRetune() const noexcept { return mContinuousRetune; }
    const std::array<int32_t, 5>& GetControlDestinations() const noexcept { return mControlDest; }
    float GetControlDepth(uint32_t depth) const noexcept { return mControlDepth[depth < 3 ? depth : 0]; }
    float GetPlain(uint32_t own) noexcept { return this->GetOwnParameterRecord(own).GetPlainValue(); }
    float GetNormalized(uint32_t own) noexcept
    {
        return this->GetOwnParameterRecord(own).GetNormalizedValue();
    }
    bool IsSilent() const noexcept { return mSilent; }
    uint32_t GetBlockSize() const noexcept { return mBlockSize; }

    engine::SampleManager<dsp::SampleData, 1, 0>& GetPlainManager() noexcept { return mPlainManager; }
    engine::SampleManager<engine::ZamSampleData, 1, 0>& GetEmulatedManager() noexcept
    {
        return mEmulatedManager;
    }
    engine::ZamRawSampleManager& GetRawManager() noexcept { return mRawManager; }

    // Voice manager hooks.
    void StartVoice(uint32_t voice, const engine::NoteEntry& note, bool legato) noexcept override;
    bool IsVoiceFinished(uint32_t voice) noexcept override;
    void ReleaseVoice(uint32_t voice) noexcept override;
    void* GetTuningClient() noexcept override { return mTuningClient; }
    void KillVoice(uint32_t voice) noexcept override;
    void OnVoiceFreed(uint32_t voice) noexcept override;
    void ClearVoices() noexcept override;

    // Every parameter set from outside marks the zone, so that a block after
    // none may rest (see Prepare). An index that reaches nothing changes
    // nothing, and the zone reports success for every index all the same.
    bool SetParameter(uint32_t index, float normalized) noexcept override
    {
        Touch();
        Container::SetParameter(index, normalized);
        return true;
    }
    bool SetParameterPlain(uint32_t index, float plain) noexcept override
    {
        Touch();
        Container::SetParameterPlain(index, plain);
        return true;
    }
    // The owner's mark that its blocks may be skipped whole (not owned;
    // null: none): every outside set clears it, as it marks the zone, so a
    // set made on the zone directly is never skipped over.
    void SetOwnerStillFlag(bool* still) noexcept { mOwnerStill = still; }
    // For the next block only: its voices' filters wait in the owner's
    // batch (not owned), which several zones share so that one wide pass
    // filters them all, and the block stops there. The owner flushes the
    // batch after every sharing zone's Process, then calls FinishBlock on
    // each of them, before it reads their outputs; the block's steps after
    // the filter (amplifier, killer, mix, effect slot, meters) run there, as
    // they would have at the end of Process. A block that filtered nothing
    // (skipped, silent, refused) finished in Process; FinishBlock then only
    // forgets the batch.
    void ShareFilterBatch(dsp::ZamVCF::Batch* batch) noexcept { mSharedFilters = batch; }
    void FinishBlock() noexcept;
    // True when the last block rested: nothing in the zone ran.
    bool IsResting() const noexcept { return mResting; }
    // Resting on (the product) or off for the zone and its effect slot
    // (every block runs: what a test compares with).
    void SetRestAllowed(bool allowed) noexcept
    {
        mRestAllowed = allowed;
        this->template GetMember<kEffect>().SetRestAllowed(allowed);
    }
    // Resting off for the zone alone; its slot keeps its setting.
    void SetZoneRestAllowed(bool allowed) noexcept { mRestAllowed = allowed; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(dsp::ProcessBlock& block) noexcept override;
    // Offline blocks: the newest request is served and its load waited for
    // (bounded) before the block's notes start, so a note is never struck
    // on an empty player only to be cleared when the sample arrives.
    void AwaitContentOffline() noexcept;
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override;

private:
    void Touch() noexcept
    {
        mTouched = true;
        if (mOwnerStill != nullptr)
            *mOwnerStill = false;
    }

    // Own record state, read by the block steps.
    bool Changed(uint32_t own) const noexcept { return this->IsOwnParameterChanged(own); }
    float Plain(uint32_t own) noexcept { return this->GetOwnParameterRecord(own).GetPlainValue(); }
    float Normalized(uint32_t own) noexcept { return this->GetOwnParameterRecord(own).GetNormalizedValue(); }
    KeyboardZoneTables::CrossfadeRanges Ranges() noexcept;

    // Preparation steps.
    void UpdatePolyphony() noexcept;
    void TakeNotes(const dsp::ProcessBlock& block) noexcept;
    void ApplyHold(bool hold) noexcept;
    void KillListedVoice(uint32_t voice) noexcept;
    void RouteControls() noexcept;
    void ApplyVoiceParameterLinks() noexcept;
    void ApplyVelocityAmounts() noexcept;
    void RequestCurrentPath() noexcept;
    bool IsCurrentPathRequested() noexcept;
    float ControlSourceValue(uint32_t control) noexcept;
    // The tuning client's answers for a note on a MIDI channel; no filter
    // and 0 semitones without a client.
    bool IsFilteredByTuning(uint32_t note, uint32_t channel) const noexcept;
    float Retuning(uint32_t note, uint32_t channel) const noexcept;
    static int32_t ControlEntry(uint32_t control, int32_t destination) noexcept;

    // A block the zone may skip whole: no note, no parameter set since the
    // last block, no voice, no sample on its way, its effect slot resting
    // (or never reached) and both meters at rest; running it would change
    // nothing but the voice stamp and would write silence.
    bool MayRest(const dsp::ProcessBlock& block) noexcept;
    void Rest(dsp::ProcessBlock& block) noexcept;

    // Block steps.
    template <class F> void WithServingManager(F&& f) noexcept;
    void TakeNewSample() noexcept;
    // Hands the manager's newest record (or its refusal) to the players.
    template <class Manager> void TakeFrom(Manager& manager) noexcept;
    void UpdatePitches() noexcept;
    void CollectSoundingVoices() noexcept;
    // The voice has fallen silent (IsVoiceFinished, before a queued note's
    // wait for its grid).
    bool IsVoiceDone(uint32_t voice) noexcept;
    // The voices' LFOs and envelopes; then, once the matrix has summed what
    // they wrote, the audio chain from the sample player to the killer.
    void RunVoiceGenerators(const dsp::ProcessBlock& block) noexcept;
    // Up to the filters, whose signal waits in filters; after its flush,
    // the rest of the chain.
    void RunVoiceChain(const dsp::ProcessBlock& block, dsp::ZamVCF::Batch& filters) noexcept;
    void FinishVoiceChain(const dsp::ProcessBlock& block) noexcept;
    void ReadLfosWhereRouted() noexcept;
    // A plain value for every clone of a member, sent only when it differs
    // from the one they hold.
    template <class TCloner>
    static void SetOnEveryClone(TCloner& cloner, uint32_t index, float plain) noexcept;
    void ApplySampleBalance(uint32_t frames) noexcept;
    void MixAndFinish(dsp::ProcessBlock& block, bool silent) noexcept;
    template <class C>
    void RunCloner(C& cloner, const dsp::ProcessBlock& block, std::vector<float*>& inputs,
                   std::vector<float*>& outputs) noexcept;

    float* Buffer(uint32_t index) noexcept { return mBufferPool.GetChannel(index); }
    float* VoiceSource(uint32_t voice, uint32_t source) noexcept
    {
        return this->template GetMember<kModulations>().GetVoiceSourceRow(voice, source);
    }
    float* VoiceDestination(uint32_t voice, uint32_t destination) noexcept
    {
        return const_cast<float*>(
            this->template GetMember<kModulations>().GetVoiceDestination(voice, destination));
    }

    // Block buffers (markers set: every one of them carries a signal). A
    // voice's chain takes turns in two pairs, each stage reading one and
    // writing the other: the players write kPlayerPair, the DAC stage
    // kVoiceOutPair, the filter kPlayerPair again (the DAC has read the
    // players' frames by then), the amplifier kVoiceOutPair (the filter has
    // read the DAC's), which the killer scales in place and the mix reads.
    // One balance gain serves each voice in turn. Two pairs instead of one
    // a stage keep 160 block channels a zone fewer resident.
    dsp::AudioBuffer mBufferPool;
    uint32_t mBlockSize = 0;

    // Cloner channel lists, the 32 voices side by side; sized here, filled
    // by SetSampleRateImpl.
    std::vector<float*> mSamplerInputs = std::vector<float*>(kNumVoices * ZoneSampler::kNumInputs, nullptr);
    std::vector<float*> mSamplerOutputs = std::vector<float*>(kNumVoices * ZoneSampler::kNumOutputs, nullptr);
    std::vector<float*> mDacInputs = std::vector<float*>(kNumVoices * 2, nullptr);
    std::vector<float*> mDacOutputs = std::vector<float*>(kNumVoices * 2, nullptr);
    std::vector<float*> mFilterInputs = std::vector<float*>(kNumVoices * dsp::ZamVCF::kNumInputs, nullptr);
    std::vector<float*> mFilterOutputs = std::vector<float*>(kNumVoices * 2, nullptr);
    std::vector<float*> mAmplifierInputs = std::vector<float*>(kNumVoices * ZamVCA::kNumInputs, nullptr);
    std::vector<float*> mAmplifierOutputs = std::vector<float*>(kNumVoices * 2, nullptr);
    std::vector<float*> mKillerInputs = std::vector<float*>(kNumVoices * 2, nullptr);
    std::vector<float*> mKillerOutputs = std::vector<float*>(kNumVoices * 2, nullptr);
    std::vector<float*> mAmpEnvelopeInputs = std::vector<float*>(kNumVoices * dsp::ADSR::kNumInputs, nullptr);
    std::vector<float*> mAmpEnvelopeOutputs = std::vector<float*>(kNumVoices, nullptr);
    std::vector<float*> mFilterEnvelopeInputs =
        std::vector<float*>(kNumVoices * dsp::ADSR::kNumInputs, nullptr);
    std::vector<float*> mFilterEnvelopeOutputs = std::vector<float*>(kNumVoices, nullptr);
    std::vector<float*> mLfoInputs = std::vector<float*>(kNumVoices * dsp::ZamLFO::kNumInputs, nullptr);
    std::vector<float*> mLfoOutputs = std::vector<float*>(kNumVoices, nullptr);
    std::array<float*, kNumEffectInputs> mEffectInputs{};
    std::array<float*, 2> mEffectOutputs{};
    std::array<float*, 1> mMeterInput{};

    // Paths and managers. The managers' loader threads stop in their
    // destructors, which run before the members of the container go.
    std::vector<char> mSamplePath;
    std::vector<char> mPreviousPath;
    std::array<std::vector<char>, 3> mRequestedPaths; // per route: the path last requested there
    engine::SampleManager<dsp::SampleData, 1, 0> mPlainManager;
    engine::SampleManager<engine::ZamSampleData, 1, 0> mEmulatedManager;
    engine::ZamRawSampleManager mRawManager;

    // Run-time state.
    VoiceParams* mSharedVoiceParams = nullptr;
    Mts::TuningClient* mTuningClient = nullptr;
    float mAlternateSign = 1.0f;
    float mKeyCentre = 60.0f;
    float mKeyScale = 0.016666668f;
    std::array<ZamSamplerBalanceSmoother, kNumVoices> mBalanceSmoothers{};
    std::array<bool, kNumVoices> mVoiceStarted{};
    std::array<float, kNumVoices> mVoicePitch{};
    std::array<uint32_t, kNumVoices> mSoundingVoices{};
    uint32_t mSoundingCount = 0;
    // Each voice on the grid of its own note's frame (see VoiceOnsets).
    engine::VoiceOnsets mOnsets;
    bool mContinuousRetune = true;
    bool mSilent = true;
    // Set by every outside parameter set, cleared after each block that ran.
    bool mTouched = true;
    bool* mOwnerStill = nullptr;
    // The owner's filter batch for a block that shares it (ShareFilterBatch;
    // otherwise the block has one of its own); then the block waiting for
    // FinishBlock, with the outputs it writes (the owner's block holds them
    // on its stack).
    dsp::ZamVCF::Batch* mSharedFilters = nullptr;
    bool mFinishPending = false;
    dsp::ProcessBlock mPendingBlock{};
    std::array<float*, 2> mPendingOutputs{};
    bool mResting = false;
    bool mRestAllowed = true;
    // Whether some route read the LFOs' wave at the last block; while none
    // does, the LFOs jump over their steps.
    bool mLfoRead = true;
    // An offline wait ran out for the load now running: later blocks do
    // not wait for it again.
    bool mOfflineWaitSpent = false;
    engine::OfflineWaitBudget mOwnOfflineBudget;
    engine::OfflineWaitBudget* mOfflineBudget = &mOwnOfflineBudget;
    bool mHold = false;

    std::array<int32_t, 5> mControlDest{};
    std::array<float, ZoneMods::kNumEntries> mCellAmounts{};
    std::array<bool, ZoneMods::kNumEntries> mChangedCells{};
    uint32_t mChangedDepths = 0; // bit t: depth destination t (14..16) or a control destination to recompute
    std::array<float, 3> mControlDepth{};
    float mWindowUpper = 0.0f;
    float mWindowLower = 0.0f;
};

} // namespace Velkaro::Processor

#include "engine/fx/KeyboardZoneFX.h"

namespace Velkaro::Processor
{

// The zone the synth holds: the template over the zone's own effect slot,
// instantiated once in KeyboardZone.cpp (its member functions are in
// KeyboardZoneImpl.h, which only that file and stand-in zones include).
extern template class KeyboardZoneT<KeyboardZoneFX>;
using KeyboardZone = KeyboardZoneT<KeyboardZoneFX>;

} // namespace Velkaro::Processor
