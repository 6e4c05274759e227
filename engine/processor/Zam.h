#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/EngineEventQueue.h"
#include "dsplib/framework/NoteOffCarry.h"
#include "dsplib/framework/Smoother.h"
#include "engine/fx/EngineParameterBands.h"
#include "engine/fx/FXContainer.h"
#include "engine/params/ParameterDisplayText.h"
#include "engine/params/VoiceParams.h"
#include "engine/processor/SynthProcessor.h"
#include "engine/voices/Arpeggiator.h"
#include "engine/voices/FactorySetPreload.h"
#include "engine/voices/GlobalMods.h"
#include "engine/voices/KeyboardZone.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace Velkaro::Processor
{

using ZamSynthProcessor = SynthProcessor<64, 64, true, VoiceParams, engine::Arpeggiator, KeyboardZone,
                                         KeyboardZone, KeyboardZone, KeyboardZone, KeyboardZone, KeyboardZone,
                                         KeyboardZone, KeyboardZone, GlobalMods, engine::FXContainer>;

// The engine's synth: the global voice parameters, the arpeggiator, eight
// keyboard zones, the global modulation matrix and the global effect chain
// behind one flat index of 12650 parameters (the processor adds two).
//
// Per block: host records that changed reach the modules (ApplyHostParameters),
// then the host's notes go through the sustain pedal and the arpeggiator to
// the zones, the zones are summed (solo switches honoured), the global chain
// runs on the sum and the master volume scales the result. While every zone
// and slot rests and nothing arrives, a block runs the arpeggiator's clock
// and writes silence, skipping the rest (SetEngineRestAllowed).
//
// Threads: constructed and destroyed wherever the processor is; every other
// call comes from the engine's audio thread. After SetSampleRate nothing on
// the block path allocates, locks or waits. Heap-allocated by the processor
// (the zones make it several megabytes).
class Zam final : public ZamSynthProcessor
{
public:
    enum Member : std::size_t
    {
        kGlobalParams = 0,
        kArpSeq,
        kFirstZone,
        kModulations = kFirstZone + 8,
        kEffects,
    };

    static constexpr uint32_t kZoneCount = 8;
    static constexpr uint32_t kOwnParameterCount = SynthOwnParameters::kOwnCount;
    static constexpr uint32_t kParameterCount = kMemberParameterCount + kOwnParameterCount;
    static constexpr uint32_t kPanicIndex = kMemberParameterCount + SynthOwnParameters::kPanic;
    // Remembered held notes (the pressure's target).
    static constexpr uint32_t kNoteListCapacity = 128;

    static_assert(engine::EngineParameterBands::EngineBandsMatch(kMemberOffsets), "the engine's flat index");
    static_assert(kParameterCount == 12650);

    Zam();
    ~Zam() override;

    Zam(const Zam&) = delete;
    Zam& operator=(const Zam&) = delete;

    // Every reset restarts each random source of the synth (the zones' LFO
    // random shapes and random sample starts, the arpeggiator's random
    // pattern) from this seed, so two synths given the same seed, records
    // and input render the same output bit for bit. Any non-zero value;
    // applied from the next reset on.
    static constexpr uint32_t kDefaultRandomSeed = 0x2F6A91C5u;
    void SetRandomSeed(uint32_t seed) noexcept { mRandomSeed = seed != 0 ? seed : kDefaultRandomSeed; }
    uint32_t GetRandomSeed() const noexcept { return mRandomSeed; }

    // Resting on (the product) or off in every zone and effect slot: with it
    // off every block runs everything, which is what a test compares a
    // resting synth with. Audio thread.
    void SetRestAllowed(bool allowed) noexcept;
    // The synth's own rest on (the product) or off, the zones and slots
    // keeping theirs: a block that finds every zone and slot resting and
    // brings nothing skips them whole (see Render). Off, every block walks
    // them, which is what a test compares the skipping synth with. Audio
    // thread.
    void SetEngineRestAllowed(bool allowed) noexcept
    {
        mEngineRestAllowed = allowed;
        mStill = false;
    }
    // True when the last block skipped the zones and the chain whole.
    bool SkippedLastBlock() const noexcept { return mSkippedLastBlock; }

    // The container's sets; each one ends the synth's rest until a block
    // has run whole again. A member set directly through an accessor below
    // reaches the synth only for the zones (which tell it); sets on the
    // other members go through these.
    bool SetParameter(uint32_t index, float normalized) noexcept override;
    bool SetParameterPlain(uint32_t index, float plain) noexcept override;

    // True when the last block changed nothing a read-back of the synth's
    // values sees: every zone rested, no effect type of the global chain
    // ran and the tuning master's record kept its value. Parameter sets and
    // events the processor itself counts. Audio thread.
    bool LeftReadbackUnchanged() const noexcept { return mReadbackUnchanged; }

    // Every zone's sample is where its voices read it (no request waiting,
    // no load running, nothing loaded still on its way). Audio thread.
    bool IsContentLoaded() noexcept;

    void OnPanic() noexcept override;
    // "VST3_CtrlAllNotesOff" at 0.5 or more lets every key go at the next
    // block's start, as their note-offs would (the pedal still holds them).
    void OnOwnParameterSet(uint32_t own, float normalized) noexcept override;
    // A zone's "SamplePath" index hands the text to that zone; the zone's
    // answer is returned. Every other index: false, nothing changes.
    bool SetParameterData(uint32_t index, const void* data, uint32_t* size) noexcept override;
    void GetParameterDisplayText(uint32_t index, std::size_t capacity, char* buffer) noexcept override;

    // The plain value of the parameter at a flat index: the voice settings
    // and the arpeggiator as their modules give them, the matrices' cells as
    // stored (a switch as 1 or 0, a side chain as its source + 1 or 0 for
    // none), every other index through its record. An index nobody owns
    // leaves out as it is.
    void GetPlainValueByIndex(uint32_t index, float& out) noexcept;

    // What the tooltips read.
    bool IsOpenMode() noexcept;
    float GetSelectedZone() noexcept;
    VoiceParams& GetGlobalVoiceParams() noexcept { return GetMember<kGlobalParams>(); }
    VoiceParams* GetZoneOffsets(uint32_t zone) noexcept;
    ZoneLfoDisplay GetZoneLfo(uint32_t zone) noexcept;

    // Members, for wiring and inspection.
    KeyboardZone& GetZone(uint32_t zone) noexcept;
    engine::Arpeggiator& GetArpeggiator() noexcept { return GetMember<kArpSeq>(); }
    GlobalMods& GetGlobalMods() noexcept { return GetMember<kModulations>(); }
    engine::FXContainer& GetEffects() noexcept { return GetMember<kEffects>(); }

    uint32_t GetBlockSize() const noexcept { return mBlockSize; }
    std::size_t GetSamplePoolSize() const noexcept { return mPool.size(); }
    // Keys let go under the pedal whose note-off waits for it to rise.
    uint32_t GetDeferredNoteOffCount() const noexcept
    {
        return static_cast<uint32_t>(mSustainedKeys.count());
    }
    // Note-offs that found the block's list full and go first in the next.
    uint32_t GetCarriedNoteOffCount() const noexcept { return mCarried.GetCount(); }
    uint32_t GetHeldNoteCount() const noexcept { return mHeldCount; }
    bool IsNoteHeld(uint8_t note) const noexcept
    {
        return std::find(mHeld.begin(), mHeld.begin() + mHeldCount, note) != mHeld.begin() + mHeldCount;
    }
    // Most recent held note, or -1.
    int32_t GetLastHeldNote() const noexcept { return mHeldCount == 0 ? -1 : mHeld[mHeldCount - 1]; }
    int32_t GetStoredControlDestination(uint32_t source) const noexcept
    {
        return source < SynthOwnParameters::kControlSourceCount ? mControlDest[source] : 0;
    }
    const dsp::SmootherLPF& GetMasterGainSmoother() const noexcept { return mMasterGain; }

protected:
    void OnSampleRate(float rate) override;
    void OnReset() noexcept override;
    bool Render(dsp::ProcessBlock& block) noexcept override;
    bool ApplyHostParameters() noexcept override;

private:
    static constexpr uint32_t kPoolBuffers = 21;
    static constexpr uint32_t kZoneSumLeft = 18;
    static constexpr uint32_t kZoneSumRight = 19;
    static constexpr uint32_t kGainBuffer = 20;
    static constexpr uint32_t kEffectInputs = engine::FXContainer::kNumInputs;

    void AdjustArpeggiator();
    void SeedRandomSources() noexcept;
    void AdjustEffectSlots();

    // The zones' parameters set from the synth's records.
    template <class F> void ForEachZone(F&& f) noexcept;
    void SetOnEachZone(uint32_t own, float normalized) noexcept;
    void SetGlobalSource(uint32_t source, float value) noexcept;
    float OwnNormalized(uint32_t own) noexcept { return GetOwnParameterRecord(own).GetNormalizedValue(); }
    float OwnPlain(uint32_t own) noexcept { return GetOwnParameterRecord(own).GetPlainValue(); }
    bool OwnChanged(uint32_t own) const noexcept { return IsOwnParameterChanged(own); }
    void ApplyControlDestination(uint32_t source) noexcept;
    void ApplyControlAmount(uint32_t source) noexcept;
    // A set of a global matrix amount is kept as the matrix's own route for
    // that cell; a performance control going to the cell keeps it.
    void KeepMatrixAmount(uint32_t index) noexcept;

    void TakeHostNotes(const dsp::EngineEventQueue& in, dsp::EngineEventQueue& arpIn) noexcept;
    void PassNoteOff(const dsp::EngineEvent& event, dsp::EngineEventQueue& arpIn) noexcept;
    void LetGo(uint32_t key, bool sustained, dsp::EngineEventQueue& arpIn, uint8_t frame = 0) noexcept;
    void ReleaseSustainedKeys(dsp::EngineEventQueue& arpIn) noexcept;
    static uint32_t KeyOf(const dsp::EngineEvent& event) noexcept { return dsp::NoteOffCarry::KeyOf(event); }
    static dsp::EngineEvent NoteOffOf(uint32_t key, uint8_t frame = 0) noexcept;
    void FollowZoneNotes(const dsp::EngineEventQueue& zoneNotes) noexcept;
    void ApplyPolyPressure(const dsp::EngineEventQueue& in) noexcept;
    void PushHeldNote(uint8_t note) noexcept;
    void RemoveHeldNote(uint8_t note) noexcept;
    // Whether this block may skip the zones, the global modulations and
    // the chain whole: the last block left all of them still and nothing
    // reached the synth since, nor comes with this block.
    bool MaySkip(const dsp::ProcessBlock& block, const dsp::EngineEventQueue& in) noexcept;
    // What the skipped block leaves: silence on the two outputs; the
    // zones' voice stamps are moved on as the block would have moved them,
    // all at once before the zones next run (CatchUpSkippedBlocks).
    void Skip(dsp::ProcessBlock& block, uint32_t frames) noexcept;
    void CatchUpSkippedBlocks() noexcept;
    // After a block that ran whole: whether it left every zone resting, the
    // chain resting or off and the master gain settled.
    bool LeftAllStill(const dsp::ProcessBlock& block) noexcept;
    void SumZones(uint32_t frames) noexcept;
    void ApplyMasterVolume(dsp::ProcessBlock& block) noexcept;
    float MasterGain() noexcept;
    // Offline blocks: the factory set's build still running, in this
    // instance or another of the process, is waited for (bounded) before
    // the block plays.
    void AwaitFactorySetOffline() noexcept;

    simd::AlignedFloatVector mPool;
    uint32_t mBlockSize = 0;
    std::array<float*, kPoolBuffers> mBuffers{};
    std::array<float*, 2> mArpChannels{};
    // What the zones of one offline block may wait for their samples, all
    // together.
    engine::OfflineWaitBudget mOfflineWaitBudget;
    // Every zone's voice filters of a block, filtered together.
    dsp::ZamVCF::Batch mZoneFilters;
    static_assert(kZoneCount * KeyboardZone::kNumVoices <= dsp::ZamVCF::Batch::kCapacity);
    // Builds the factory samples of both kinds from the construction on;
    // ends (waiting for the build) before the zones whose loaders it uses.
    engine::FactorySetPreload mFactoryPreload;
    std::array<float*, kEffectInputs> mEffectInputs{};
    std::array<int32_t, SynthOwnParameters::kControlSourceCount> mControlDest{};
    // The global matrix's own routes (plain amounts, as set on its cells),
    // beside the performance controls': a control going to a global
    // destination gives that cell its amount while it goes there, and the
    // cell has its own amount back when the control leaves.
    std::array<float, GlobalMods::kNumEntries> mMatrixAmounts{};
    // One bit per channel and key (channel x 128 + note).
    static constexpr uint32_t kKeyCount = 16 * 128;
    // Keys whose note-on went to the arpeggiator and whose note-off has not
    // come yet, and keys let go under the pedal.
    std::bitset<kKeyCount> mKeysDown;
    std::bitset<kKeyCount> mSustainedKeys;
    bool mAllNotesOffPending = false;
    // A second note-off for a key already waiting says nothing new: it ends
    // every voice the key started.
    dsp::NoteOffCarry mCarried{dsp::NoteOffCarry::Repeats::kCollapse};
    // The block's notes on their way to the arpeggiator and from it to the
    // zones; only the first mCount entries of each are read.
    dsp::EngineEventQueue mArpIn;
    dsp::EngineEventQueue mZoneNotes;
    std::array<uint8_t, kNoteListCapacity> mHeld{};
    uint32_t mHeldCount = 0;
    bool mSustainReleased = false;
    dsp::SmootherLPF mMasterGain{0.01};
    uint32_t mRandomSeed = kDefaultRandomSeed;
    bool mReadbackUnchanged = false;
    bool mEngineRestAllowed = true;
    // The last block left the synth still and nothing was set since (every
    // set and reset clears it, the zones' own sets included).
    bool mStill = false;
    bool mSkippedLastBlock = false;
    // Blocks skipped since the zones last ran.
    uint64_t mSkippedBlocks = 0;
    // The longest block a resting zone takes (the zones' own block size).
    uint32_t mZoneBlockSize = 0;

    // The tooltips' view of the synth, a small object of its own rather than
    // a second base: as a base it would sit megabytes (the zones) away from
    // the object's start, further than run-time type checks follow.
    class DisplaySource final : public IDisplayTextSource
    {
    public:
        explicit DisplaySource(Zam& synth) noexcept : mSynth(synth) {}
        bool IsOpenMode() noexcept override { return mSynth.IsOpenMode(); }
        float GetSelectedZone() noexcept override { return mSynth.GetSelectedZone(); }
        VoiceParams& GetGlobalVoiceParams() noexcept override { return mSynth.GetGlobalVoiceParams(); }
        VoiceParams* GetZoneOffsets(uint32_t zone) noexcept override { return mSynth.GetZoneOffsets(zone); }
        ZoneLfoDisplay GetZoneLfo(uint32_t zone) noexcept override { return mSynth.GetZoneLfo(zone); }

    private:
        Zam& mSynth;
    };
    DisplaySource mDisplaySource{*this};
};

} // namespace Velkaro::Processor
