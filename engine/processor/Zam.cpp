#include "engine/processor/Zam.h"

#include "basictools/MidiBytes.h"
#include "engine/params/DerivedVoiceValues.h"
#include "engine/voices/KeyboardZoneTables.h"
#include "engine/voices/SharedSampleRecords.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace Velkaro::Processor
{

namespace
{

using namespace SynthOwnParameters;
namespace ZoneTables = KeyboardZoneTables;

constexpr float kMidiScale = 0.007874016f;     // 1 / 127
constexpr float kKeyboardScale = 0.014925373f; // (note - 60) / 67 ...
constexpr float kKeyboardOffset = 0.89552236f; // ... as note x scale - offset

// Destinations 8..13 of a control source are the global matrix's 0..5.
constexpr int32_t kFirstGlobalDestination = 8;
constexpr int32_t kLastGlobalDestination = 13;

// The arpeggiator's rates, lengths in bars.
const std::vector<float>& ArpeggiatorRateTable()
{
    static const std::vector<float> table = {1.0f,         1.0f / 2.0f,  1.0f / 3.0f,  1.0f / 4.0f,
                                             1.0f / 6.0f,  1.0f / 8.0f,  1.0f / 12.0f, 1.0f / 16.0f,
                                             1.0f / 24.0f, 1.0f / 32.0f, 1.0f / 48.0f, 1.0f / 64.0f};
    return table;
}

// The block's events, transport and frame count without any channel: the
// caller names the channels its member takes.
dsp::ProcessBlock WithoutChannels(const dsp::ProcessBlock& block, uint32_t frames) noexcept
{
    dsp::ProcessBlock bare = block;
    bare.mInputs = nullptr;
    bare.mNumInputs = 0;
    bare.mOutputs = nullptr;
    bare.mNumOutputs = 0;
    bare.mSideChainInputs = nullptr;
    bare.mNumSideChainInputs = 0;
    bare.mAuxOutputs = nullptr;
    bare.mNumAuxOutputs = 0;
    bare.mNumFrames = frames;
    return bare;
}

// Read when a block comes without an input list.
const dsp::EngineEventQueue kNoEvents{};

constexpr uint32_t kPolynomialKind = 2;
// The free step rate's knob curve: a cube over 0.01 to 50 Hz puts the middle
// half of the knob's travel on the rates an arpeggio is played at (about 0.8
// to 21 Hz, 8 Hz a little past the middle). A fifth power left the lower
// half of the travel below 1.6 Hz, where the steps are seconds apart.
constexpr float kArpRateCurve = 3.0f;
constexpr uint32_t kTS808InGainCompensated = 5;
constexpr uint32_t kBitCrusherInGainCompensated = 3;

bool IsNoteOn(const dsp::EngineEvent& event) noexcept
{
    return Midi::IsNoteOn(event.mStatus, event.mData2);
}

bool IsNoteEvent(const dsp::EngineEvent& event) noexcept
{
    return Midi::IsNote(event.mStatus);
}

bool IsAllNotesOff(const dsp::EngineEvent& event) noexcept
{
    return Midi::IsController(event.mStatus, event.mData1, Midi::kAllNotesOff);
}

bool InGlobalRange(int32_t destination) noexcept
{
    return destination >= kFirstGlobalDestination && destination <= kLastGlobalDestination;
}

uint32_t GlobalEntry(uint32_t source, int32_t destination) noexcept
{
    return GlobalMods::EntryIndex(static_cast<uint32_t>(destination - kFirstGlobalDestination), source);
}

} // namespace

Zam::Zam()
    : ZamSynthProcessor(std::forward_as_tuple("GlobalParams"), std::forward_as_tuple("ArpSeq"),
                        std::forward_as_tuple("KeyboardZone1"), std::forward_as_tuple("KeyboardZone2"),
                        std::forward_as_tuple("KeyboardZone3"), std::forward_as_tuple("KeyboardZone4"),
                        std::forward_as_tuple("KeyboardZone5"), std::forward_as_tuple("KeyboardZone6"),
                        std::forward_as_tuple("KeyboardZone7"), std::forward_as_tuple("KeyboardZone8"),
                        std::tuple<>{}, std::tuple<>{})
{
    for (dsp::ModuleParameter& record : MakeProductRecords())
        AddOwnParameter(std::move(record));
    if (GetOwnParameterCount() != kOwnParameterCount)
        ThrowCException("The synth's own parameter table is incomplete.");

    ForEachZone([this](KeyboardZone& zone) { zone.SetSharedVoiceParams(&GetMember<kGlobalParams>()); });
    ForEachZone([this](KeyboardZone& zone) { zone.SetOfflineWaitBudget(&mOfflineWaitBudget); });
    ForEachZone([this](KeyboardZone& zone) { zone.SetTuningClient(GetTuningClient()); });
    ForEachZone([this](KeyboardZone& zone) { zone.SetOwnerStillFlag(&mStill); });

    std::vector<uint32_t> continuousUpdate;
    for (uint32_t zone = 1; zone <= kZoneCount; ++zone)
        continuousUpdate.push_back(
            ZoneTables::ZoneFlatIndex(zone, KeyboardZone::OwnIndex(ZoneTables::kMTS_ContinuousUpdate)));
    SetLinkedIndices(kMtsRetuningMode, continuousUpdate);

    AdjustArpeggiator();
    AdjustEffectSlots();

    // The factory samples of both kinds the zones play, made ready once per
    // process before any instance plays: a program change to a factory
    // program plays its samples from its next block. They are built beside
    // the rest of the host's set-up (they do not depend on the rate); the
    // first offline block, which the host's activation plays, waits for them.
    KeyboardZone* first = nullptr;
    ForEachZone(
        [&](KeyboardZone& zone)
        {
            if (first == nullptr)
                first = &zone;
        });
    if (first != nullptr && (first->GetPlainManager().FactorySetNeedsBuilding() ||
                             first->GetEmulatedManager().FactorySetNeedsBuilding()))
        mFactoryPreload.Start(
            [first]
            {
                first->GetPlainManager().PreloadFactorySet();
                first->GetEmulatedManager().PreloadFactorySet();
            });
}

Zam::~Zam() = default;

void Zam::AdjustArpeggiator()
{
    engine::Arpeggiator& arp = GetArpeggiator();
    arp.SetParameterMapping(engine::Arpeggiator::kRateUnSynced, kPolynomialKind, false, 0.01f, 50.0f,
                            kArpRateCurve, 0.5f);
    arp.SetParameter(engine::Arpeggiator::kHold, 0.0f);
    // Re-ranges "RateSynced" to the table's twelve entries.
    arp.SetSyncTable(ArpeggiatorRateTable());
    arp.SetParameterDiscrete(engine::Arpeggiator::kOctaveRange, 5, 1.0f, 1.0f);
}

void Zam::AdjustEffectSlots()
{
    engine::FXContainer& effects = GetEffects();
    for (uint32_t slot = 0; slot < engine::FXContainer::kNumSlots; ++slot)
    {
        effects.SetParameterPlain(
            engine::FXContainer::SlotIndex(slot, engine::FXVariant::TypeOffset(engine::FXVariant::kTS808) +
                                                     kTS808InGainCompensated),
            0.0f);
        effects.SetParameterPlain(engine::FXContainer::SlotIndex(
                                      slot, engine::FXVariant::TypeOffset(engine::FXVariant::kBitCrusher) +
                                                kBitCrusherInGainCompensated),
                                  2.0f);
    }
}

template <class F> void Zam::ForEachZone(F&& f) noexcept
{
    [&]<std::size_t... Z>(std::index_sequence<Z...>)
    {
        (f(GetMember<kFirstZone + Z>()), ...);
    }
    (std::make_index_sequence<kZoneCount>{});
}

KeyboardZone& Zam::GetZone(uint32_t zone) noexcept
{
    KeyboardZone* found = &GetMember<kFirstZone>();
    uint32_t z = 0;
    ForEachZone(
        [&](KeyboardZone& candidate)
        {
            if (z++ == zone)
                found = &candidate;
        });
    return *found;
}

void Zam::SetOnEachZone(uint32_t zoneOwn, float normalized) noexcept
{
    ForEachZone([&](KeyboardZone& zone) { zone.SetParameter(KeyboardZone::OwnIndex(zoneOwn), normalized); });
}

void Zam::SetGlobalSource(uint32_t source, float value) noexcept
{
    GlobalMods& mods = GetGlobalMods();
    if (float* row = mods.GetSourceRow(source))
        row[0] = value;
    mods.MarkSourcesChanged(uint64_t{1} << source);
}

// --- sample rate and reset ---------------------------------------------------

void Zam::OnSampleRate(float rate)
{
    const uint32_t frames =
        std::max<uint32_t>(4, 4 * static_cast<uint32_t>(std::lround(rate * 0.0002494331f)));
    mBlockSize = frames;
    mZoneBlockSize = dsp::GetEngineBlockSize(rate);
    mStill = false;
    const std::size_t size = static_cast<std::size_t>(kPoolBuffers) * frames;
    if (size < mPool.size())
        simd::AlignedFloatVector(size, 0.0f).swap(mPool); // hand the surplus back
    else
        mPool.assign(size, 0.0f);
    std::fill(mPool.begin(), mPool.end(), 0.0f);
    for (uint32_t k = 0; k < kPoolBuffers; ++k)
        mBuffers[k] = mPool.data() + static_cast<std::size_t>(k) * frames;

    mEffectInputs[0] = mBuffers[kZoneSumLeft];
    mEffectInputs[1] = mBuffers[kZoneSumRight];
    // The chain's modulation inputs are the global matrix's destinations; the
    // float before each is its connected marker.
    constexpr uint32_t kDestinationOrder[6] = {0, 2, 4, 1, 3, 5};
    GlobalMods& mods = GetGlobalMods();
    for (uint32_t i = 0; i < 6; ++i)
        mEffectInputs[2 + i] = const_cast<float*>(mods.GetDestination(kDestinationOrder[i]));

    mMasterGain.SetSampleRate(1, static_cast<double>(rate));
}

void Zam::OnReset() noexcept
{
    CatchUpSkippedBlocks();
    mStill = false;
    mMasterGain.Jump(MasterGain());
    SeedRandomSources();
}

void Zam::SeedRandomSources() noexcept
{
    // Stream 0 is the arpeggiator's, streams 1 to 8 the zones'.
    GetArpeggiator().SetRandomSeed(dsp::RandomGenerator::DeriveSeed(mRandomSeed, 0));
    uint32_t z = 0;
    ForEachZone([&](KeyboardZone& zone)
                { zone.SeedRandomSources(dsp::RandomGenerator::DeriveSeed(mRandomSeed, ++z)); });
}

void Zam::SetRestAllowed(bool allowed) noexcept
{
    mEngineRestAllowed = allowed;
    mStill = false;
    ForEachZone([allowed](KeyboardZone& zone) { zone.SetRestAllowed(allowed); });
    for (uint32_t slot = 0; slot < engine::FXContainer::kNumSlots; ++slot)
        GetEffects().GetSlot(slot).SetRestAllowed(allowed);
}

void Zam::AwaitFactorySetOffline() noexcept
{
    const auto building = [this]
    {
        return mFactoryPreload.IsRunning() ||
               engine::SharedSampleRecords<dsp::SampleData>::Instance().IsPreloading() ||
               engine::SharedSampleRecords<engine::ZamSampleData>::Instance().IsPreloading();
    };
    while (building())
        if (!mOfflineWaitBudget.Wait())
            return;
}

bool Zam::IsContentLoaded() noexcept
{
    bool loaded = true;
    ForEachZone([&](KeyboardZone& zone) { loaded = zone.IsContentLoaded() && loaded; });
    return loaded;
}

float Zam::MasterGain() noexcept
{
    return std::pow(10.0f, 0.05f * OwnPlain(kMasterVolume));
}

void Zam::OnPanic() noexcept
{
    Reset(false);
}

bool Zam::SetParameter(uint32_t index, float normalized) noexcept
{
    mStill = false;
    const bool result = ZamSynthProcessor::SetParameter(index, normalized);
    KeepMatrixAmount(index);
    return result;
}

bool Zam::SetParameterPlain(uint32_t index, float plain) noexcept
{
    mStill = false;
    const bool result = ZamSynthProcessor::SetParameterPlain(index, plain);
    KeepMatrixAmount(index);
    return result;
}

void Zam::KeepMatrixAmount(uint32_t index) noexcept
{
    const uint32_t first = kMemberOffsets[kModulations] + GlobalMods::kAmountOffset;
    if (index < first || index - first >= GlobalMods::kNumEntries)
        return;
    const uint32_t entry = index - first;
    GlobalMods& mods = GetGlobalMods();
    mMatrixAmounts[entry] = mods.GetAmount(entry);
    const uint32_t source = entry % GlobalMods::kNumSources;
    const int32_t routed = mControlDest[source];
    if (InGlobalRange(routed) && GlobalEntry(source, routed) == entry)
        mods.SetAmount(entry, OwnPlain(ControlAmount(source)));
}

void Zam::OnOwnParameterSet(uint32_t own, float normalized) noexcept
{
    mStill = false;
    if (own == kAllNotesOff && normalized >= 0.5f)
        mAllNotesOffPending = true;
}

// --- host records --------------------------------------------------------------

bool Zam::ApplyHostParameters() noexcept
{
    // Every step below follows a record that changed.
    if (!IsAnyOwnParameterChanged())
        return true;
    engine::Arpeggiator& arp = GetArpeggiator();
    if (OwnChanged(kArpSeqMode))
        arp.SetParameter(engine::Arpeggiator::kOffOn, OwnNormalized(kArpSeqMode));
    if (OwnChanged(kArpMode))
    {
        arp.SetParameter(engine::Arpeggiator::kPattern, OwnNormalized(kArpMode));
        arp.SetParameter(engine::Arpeggiator::kOctaveRangeStart, OwnPlain(kArpMode) == 1.0f ? 1.0f : 0.0f);
    }
    if (OwnChanged(kArpOctaveRepeat))
        arp.SetParameter(engine::Arpeggiator::kOctaveRange, OwnNormalized(kArpOctaveRepeat));
    if (OwnChanged(kPitchBend))
    {
        SetOnEachZone(ZoneTables::kPitchBend, OwnNormalized(kPitchBend));
        SetGlobalSource(GlobalMods::kPitchWheel, OwnPlain(kPitchBend));
    }
    if (OwnChanged(kModWheel))
    {
        SetOnEachZone(ZoneTables::kModWheel, OwnNormalized(kModWheel));
        SetGlobalSource(GlobalMods::kModWheel, OwnPlain(kModWheel));
    }
    if (OwnChanged(kAfterTouch))
    {
        SetOnEachZone(ZoneTables::kAftertouch, OwnNormalized(kAfterTouch));
        SetGlobalSource(GlobalMods::kAftertouch, OwnPlain(kAfterTouch));
    }
    if (OwnChanged(kSustain))
        mSustainReleased = OwnNormalized(kSustain) < 0.5f;
    for (uint32_t source = 0; source < kControlSourceCount; ++source)
        if (OwnChanged(ControlDest(source)))
            ApplyControlDestination(source);
    if (OwnChanged(kMasterTranspose))
        SetOnEachZone(ZoneTables::kMasterTranspose, OwnNormalized(kMasterTranspose));
    if (OwnChanged(kMasterTune))
        SetOnEachZone(ZoneTables::kMasterTune, OwnNormalized(kMasterTune));
    for (uint32_t source = 0; source < kControlSourceCount; ++source)
        if (OwnChanged(ControlAmount(source)))
            ApplyControlAmount(source);
    for (uint32_t source = 0; source < kControlSourceCount; ++source)
        for (uint32_t zone = 0; zone < kZoneCount; ++zone)
            if (OwnChanged(ControlEnable(source, zone)))
            {
                const float amount = DerivedVoiceValues::ZoneControlAmount(
                    OwnNormalized(ControlEnable(source, zone)) > 0.5f, OwnPlain(ControlAmount(source)));
                GetZone(zone).SetParameterPlain(
                    KeyboardZone::OwnIndex(ZoneTables::kVelocityControlAmount + source), amount);
            }
    if (OwnChanged(kPitchWheelAmount))
        SetOnEachZone(ZoneTables::kPitchWheelAmount, OwnNormalized(kPitchWheelAmount));
    return true;
}

void Zam::ApplyControlDestination(uint32_t source) noexcept
{
    SetOnEachZone(ZoneTables::kVelocityControlDest + source, OwnNormalized(ControlDest(source)));
    GlobalMods& mods = GetGlobalMods();
    const int32_t previous = mControlDest[source];
    if (InGlobalRange(previous))
    {
        const uint32_t entry = GlobalEntry(source, previous);
        mods.SetAmount(entry, mMatrixAmounts[entry]);
    }
    const auto destination = static_cast<int32_t>(OwnPlain(ControlDest(source)));
    if (InGlobalRange(destination))
        mods.SetAmount(GlobalEntry(source, destination), OwnPlain(ControlAmount(source)));
    mControlDest[source] = destination;
}

void Zam::ApplyControlAmount(uint32_t source) noexcept
{
    const float amount = OwnPlain(ControlAmount(source));
    uint32_t zoneIndex = 0;
    ForEachZone(
        [&](KeyboardZone& zone)
        {
            const bool enabled = OwnNormalized(ControlEnable(source, zoneIndex++)) > 0.5f;
            zone.SetParameterPlain(KeyboardZone::OwnIndex(ZoneTables::kVelocityControlAmount + source),
                                   DerivedVoiceValues::ZoneControlAmount(enabled, amount));
        });
    if (InGlobalRange(mControlDest[source]))
        GetGlobalMods().SetAmount(GlobalEntry(source, mControlDest[source]), amount);
}

// --- the block -----------------------------------------------------------------

bool Zam::Render(dsp::ProcessBlock& block) noexcept
{
    mReadbackUnchanged = false;
    mSkippedLastBlock = false;
    if (OwnPlain(kPanic) > 0.0f)
    {
        mStill = false;
        return true;
    }

    const uint32_t frames = std::min(block.mNumFrames, mBlockSize);
    mOfflineWaitBudget.BeginBlock();
    if (block.mOffline != 0)
        AwaitFactorySetOffline();
    dsp::EngineEventQueue& arpIn = mArpIn;
    dsp::EngineEventQueue& zoneNotes = mZoneNotes;
    arpIn.Clear();
    zoneNotes.Clear();
    const dsp::EngineEventQueue& in = block.mEventsIn != nullptr ? *block.mEventsIn : kNoEvents;

    TakeHostNotes(in, arpIn);

    dsp::ProcessBlock arpBlock = WithoutChannels(block, frames);
    arpBlock.mInputs = mArpChannels.data();
    arpBlock.mNumInputs = 1;
    arpBlock.mEventsIn = &arpIn;
    arpBlock.mEventsOut = &zoneNotes;
    GetArpeggiator().Process(arpBlock);

    FollowZoneNotes(zoneNotes);
    ApplyPolyPressure(in);

    // The arpeggiator's clock runs in every block; what follows it may be
    // skipped when it would change nothing.
    if (MaySkip(block, in))
    {
        Skip(block, frames);
        return true;
    }
    CatchUpSkippedBlocks();

    dsp::ProcessBlock controlBlock = WithoutChannels(block, frames);
    GetMember<kGlobalParams>().Process(controlBlock);
    GetGlobalMods().Process(controlBlock);

    // The zones' voice filters wait in one batch and run in wide passes
    // over the voices of several zones at once; then each zone finishes
    // its block.
    uint32_t z = 0;
    ForEachZone(
        [&](KeyboardZone& zone)
        {
            float* outputs[2] = {mBuffers[2 * z], mBuffers[2 * z + 1]};
            dsp::ProcessBlock zoneBlock = controlBlock;
            zoneBlock.mOutputs = outputs;
            zoneBlock.mNumOutputs = 2;
            zoneBlock.mEventsIn = &zoneNotes;
            zoneBlock.mEventsOut = block.mEventsOut;
            zone.ShareFilterBatch(&mZoneFilters);
            zone.Process(zoneBlock);
            ++z;
        });
    mZoneFilters.Flush();
    ForEachZone([](KeyboardZone& zone) { zone.FinishBlock(); });

    SumZones(frames);

    bool effectsRan = false;
    if (block.mOutputs != nullptr && block.mNumOutputs >= 2)
    {
        dsp::ProcessBlock effectBlock = block;
        effectBlock.mInputs = mEffectInputs.data();
        effectBlock.mNumInputs = kEffectInputs;
        effectBlock.mNumOutputs = 2;
        effectBlock.mNumFrames = frames;
        GetEffects().Process(effectBlock);
        effectsRan = GetEffects().RanAnEffectLastBlock();
        ApplyMasterVolume(effectBlock);
    }
    bool zonesRested = true;
    ForEachZone([&](const KeyboardZone& zone) { zonesRested = zonesRested && zone.IsResting(); });
    mReadbackUnchanged = zonesRested && !effectsRan && !DidTuningRecordMove();
    mStill = LeftAllStill(block);
    return true;
}

// A skipped block would have found what the last one left: each zone resting
// again (no note, no set, no voice, nothing on its way), the shared voice
// settings and the global matrix with nothing changed, the chain's slots
// resting on the silent sum and the master gain settled, so every one of them
// would have written silence and kept its state. Only the zones' voice stamps
// would have moved.
bool Zam::MaySkip(const dsp::ProcessBlock& block, const dsp::EngineEventQueue& in) noexcept
{
    return mStill && in.mCount == 0 && mArpIn.mCount == 0 && mZoneNotes.mCount == 0 &&
           !IsAnyOwnParameterChanged() && !DidTuningRecordMove() && block.mNumFrames <= mZoneBlockSize &&
           block.mOutputs != nullptr && block.mNumOutputs >= 2 && block.mOutputs[0] != nullptr &&
           block.mOutputs[1] != nullptr;
}

void Zam::Skip(dsp::ProcessBlock& block, uint32_t frames) noexcept
{
    std::fill_n(block.mOutputs[0], frames, 0.0f);
    std::fill_n(block.mOutputs[1], frames, 0.0f);
    ++mSkippedBlocks;
    mSkippedLastBlock = true;
    mReadbackUnchanged = true;
}

void Zam::CatchUpSkippedBlocks() noexcept
{
    if (mSkippedBlocks == 0)
        return;
    const uint64_t blocks = mSkippedBlocks;
    ForEachZone([blocks](KeyboardZone& zone) { zone.AdvanceStampBy(blocks); });
    mSkippedBlocks = 0;
}

bool Zam::LeftAllStill(const dsp::ProcessBlock& block) noexcept
{
    if (!mEngineRestAllowed || block.mOutputs == nullptr || block.mNumOutputs < 2 ||
        block.mNumFrames > mZoneBlockSize)
        return false;
    bool rested = true;
    ForEachZone([&](const KeyboardZone& zone) { rested = rested && zone.IsResting(); });
    if (!rested)
        return false;
    engine::FXContainer& effects = GetEffects();
    if (effects.RanAnEffectLastBlock())
        return false;
    if (effects.GetOwnParameterRecord(engine::FXContainer::kEnable).GetNormalizedValue() >= 0.5f)
        for (uint32_t slot = 0; slot < engine::FXContainer::kNumSlots; ++slot)
            if (!effects.GetSlot(slot).IsAtRest())
                return false;
    return mMasterGain.IsSettled() && mMasterGain.GetTarget() == MasterGain();
}

// Note-offs are never lost: a note-on enters the block's list only while
// room stays for every note-off still to come, and a note-off that finds the
// list full anyway (a block of nothing but releases after the pedal rises)
// goes first in the next block. Carried note-offs precede every note-on that
// follows them, so a re-struck key is never cut by an older release.
//
// The pedal holds keys, not events: a key (channel and note) let go while it
// is down owes one note-off, which ends every voice the key started, so the
// pedal holds any number of keys. When it rises, each such key that has not
// been struck again gets its note-off; one struck again keeps sounding until
// its own note-off.
void Zam::TakeHostNotes(const dsp::EngineEventQueue& in, dsp::EngineEventQueue& arpIn) noexcept
{
    mCarried.Flush(arpIn);
    const bool sustained = OwnNormalized(kSustain) >= 0.5f;
    // The pedal rose at this block's start, before any of its own notes.
    if (mSustainReleased)
    {
        ReleaseSustainedKeys(arpIn);
        mSustainReleased = false;
    }
    // The All Notes Off record: every key down on any channel is let go,
    // before this block's notes.
    if (mAllNotesOffPending)
    {
        mAllNotesOffPending = false;
        for (uint32_t key = 0; key < kKeyCount; ++key)
            if (mKeysDown.test(key))
                LetGo(key, sustained, arpIn);
    }

    const uint32_t count = std::min(in.mCount, dsp::EngineEventQueue::kCapacity);
    uint32_t offsAhead = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (IsNoteEvent(in.mEvents[i]) && !IsNoteOn(in.mEvents[i]))
            ++offsAhead;

    for (uint32_t i = 0; i < count; ++i)
    {
        const dsp::EngineEvent& event = in.mEvents[i];
        if (IsAllNotesOff(event))
        {
            // Its channel's keys only, where it stands among the notes.
            const uint32_t first = static_cast<uint32_t>(Midi::ChannelOf(event.mStatus)) << 7;
            for (uint32_t key = first; key < first + 128; ++key)
                if (mKeysDown.test(key))
                    LetGo(key, sustained, arpIn, event.mFrame);
            continue;
        }
        if (!IsNoteEvent(event))
            continue;
        const uint32_t key = KeyOf(event);
        if (IsNoteOn(event))
        {
            if (mCarried.IsEmpty() && arpIn.mCount + offsAhead < dsp::EngineEventQueue::kMaxBlockEvents &&
                arpIn.Push(event))
                mKeysDown.set(key);
            continue;
        }
        --offsAhead;
        mKeysDown.reset(key);
        if (sustained)
            mSustainedKeys.set(key);
        else
            PassNoteOff(event, arpIn);
    }
}

void Zam::LetGo(uint32_t key, bool sustained, dsp::EngineEventQueue& arpIn, uint8_t frame) noexcept
{
    mKeysDown.reset(key);
    if (sustained)
        mSustainedKeys.set(key);
    else
        PassNoteOff(NoteOffOf(key, frame), arpIn);
}

void Zam::ReleaseSustainedKeys(dsp::EngineEventQueue& arpIn) noexcept
{
    for (uint32_t key = 0; key < kKeyCount; ++key)
        if (mSustainedKeys.test(key) && !mKeysDown.test(key))
            PassNoteOff(NoteOffOf(key), arpIn);
    mSustainedKeys.reset();
}

dsp::EngineEvent Zam::NoteOffOf(uint32_t key, uint8_t frame) noexcept
{
    dsp::EngineEvent event{};
    event.mKind = dsp::kEngineEventMidi;
    event.mFrame = frame;
    event.mStatus = Midi::NoteStatus(false, static_cast<uint8_t>(key >> 7));
    event.mData1 = static_cast<uint8_t>(key & Midi::kDataMask);
    return event;
}

void Zam::PassNoteOff(const dsp::EngineEvent& event, dsp::EngineEventQueue& arpIn) noexcept
{
    mCarried.Send(event, &arpIn);
}

// Every note event leaving the arpeggiator updates the held-note stack (one
// left out would leave a released note "held" and steer the pressure of later
// blocks to it); the velocity and keyboard sources follow the last one.
void Zam::FollowZoneNotes(const dsp::EngineEventQueue& zoneNotes) noexcept
{
    const uint32_t count = std::min(zoneNotes.mCount, dsp::EngineEventQueue::kCapacity);
    for (uint32_t i = 0; i < count; ++i)
    {
        const dsp::EngineEvent& event = zoneNotes.mEvents[i];
        if (!IsNoteEvent(event))
            continue;
        if (IsNoteOn(event))
            PushHeldNote(event.mData1);
        else
            RemoveHeldNote(event.mData1);
    }
    if (count == 0)
        return;
    const dsp::EngineEvent& last = zoneNotes.mEvents[count - 1];
    if (IsNoteEvent(last) && IsNoteOn(last))
    {
        SetGlobalSource(GlobalMods::kVelocity, static_cast<float>(last.mData2) * kMidiScale);
        SetGlobalSource(GlobalMods::kKeyboard,
                        static_cast<float>(last.mData1) * kKeyboardScale - kKeyboardOffset);
    }
}

void Zam::PushHeldNote(uint8_t note) noexcept
{
    if (mHeldCount == kNoteListCapacity)
    {
        std::copy(mHeld.begin() + 1, mHeld.end(), mHeld.begin());
        --mHeldCount;
    }
    mHeld[mHeldCount++] = note;
}

void Zam::RemoveHeldNote(uint8_t note) noexcept
{
    const auto end = mHeld.begin() + mHeldCount;
    const auto found = std::find(mHeld.begin(), end, note);
    if (found == end)
        return;
    std::copy(found + 1, end, found);
    --mHeldCount;
}

void Zam::ApplyPolyPressure(const dsp::EngineEventQueue& in) noexcept
{
    if (mHeldCount == 0)
        return;
    const uint8_t latest = mHeld[mHeldCount - 1];
    const uint32_t count = std::min(in.mCount, dsp::EngineEventQueue::kCapacity);
    for (uint32_t i = 0; i < count; ++i)
    {
        const dsp::EngineEvent& event = in.mEvents[i];
        if (Midi::KindOf(event.mStatus) != Midi::kPolyPressure || event.mData1 != latest)
            continue;
        const float pressure = static_cast<float>(event.mData2) * kMidiScale;
        SetOnEachZone(ZoneTables::kAftertouch, pressure);
        SetGlobalSource(GlobalMods::kAftertouch, pressure);
    }
}

void Zam::SumZones(uint32_t frames) noexcept
{
    float* left = mBuffers[kZoneSumLeft];
    float* right = mBuffers[kZoneSumRight];
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);

    bool anySolo = false;
    ForEachZone([&](KeyboardZone& zone) { anySolo |= zone.GetNormalized(ZoneTables::kSolo) > 0.0f; });
    // A resting zone wrote exact zeros (+0), and a sum begun at +0 is never
    // -0: adding them changes no bit, so they are left out.
    uint32_t z = 0;
    ForEachZone(
        [&](KeyboardZone& zone)
        {
            const bool heard = !anySolo || zone.GetNormalized(ZoneTables::kSolo) > 0.0f;
            if (heard && !zone.IsResting())
            {
                const float* zoneLeft = mBuffers[2 * z];
                const float* zoneRight = mBuffers[2 * z + 1];
                for (uint32_t i = 0; i < frames; ++i)
                {
                    left[i] += zoneLeft[i];
                    right[i] += zoneRight[i];
                }
            }
            ++z;
        });
}

void Zam::ApplyMasterVolume(dsp::ProcessBlock& block) noexcept
{
    const float gain = MasterGain();
    if (gain != mMasterGain.GetTarget())
        mMasterGain.SetTarget(gain);
    float* gains = mBuffers[kGainBuffer];
    mMasterGain.FillBlock(gains, block.mNumFrames);
    for (uint32_t channel = 0; channel < 2; ++channel)
    {
        float* out = block.mOutputs[channel];
        if (out == nullptr)
            continue;
        for (uint32_t i = 0; i < block.mNumFrames; ++i)
            out[i] *= gains[i];
    }
}

// --- data, display texts ---------------------------------------------------------

bool Zam::SetParameterData(uint32_t index, const void* data, uint32_t* size) noexcept
{
    mStill = false;
    for (uint32_t zone = 1; zone <= kZoneCount; ++zone)
        if (index == ZoneTables::ZoneFlatIndex(zone, ZoneTables::kSamplePathLocalIndex))
            return GetZone(zone - 1).SetSamplePathData(data, size);
    return false;
}

void Zam::GetParameterDisplayText(uint32_t index, std::size_t capacity, char* buffer) noexcept
{
    ParameterDisplayText::Format(index, mDisplaySource, capacity, buffer);
}

bool Zam::IsOpenMode() noexcept
{
    return OwnNormalized(kOpenMode) > 0.5f;
}

float Zam::GetSelectedZone() noexcept
{
    return OwnPlain(kSelectedZone);
}

VoiceParams* Zam::GetZoneOffsets(uint32_t zone) noexcept
{
    return zone < kZoneCount ? &GetZone(zone).GetOffsets() : nullptr;
}

ZoneLfoDisplay Zam::GetZoneLfo(uint32_t zone) noexcept
{
    return zone < kZoneCount ? GetZone(zone).GetLfoDisplay() : ZoneLfoDisplay{};
}

void Zam::GetPlainValueByIndex(uint32_t index, float& out) noexcept
{
    if (index >= kMemberParameterCount)
    {
        if (const dsp::ModuleParameter* record = FindParameterRecord(index))
            out = record->NormalizedToPlain(GetParameter(index));
        return;
    }
    if (index < kMemberOffsets[kArpSeq])
    {
        out = GetGlobalVoiceParams().GetParamValue(index);
        return;
    }
    if (index < kMemberOffsets[kFirstZone])
    {
        out = GetArpeggiator().GetParamValue(index - kMemberOffsets[kArpSeq]);
        return;
    }
    if (index < kMemberOffsets[kModulations])
    {
        const uint32_t local = index - kMemberOffsets[kFirstZone];
        KeyboardZone& zone = GetZone(local / KeyboardZone::kParameterCount);
        const uint32_t zoneLocal = local % KeyboardZone::kParameterCount;
        constexpr auto& offsets = KeyboardZone::kMemberOffsets;
        if (zoneLocal < offsets[ZoneTables::kOffsets])
            out = zone.Get<ZoneTables::kOwned>().GetParamValue(zoneLocal);
        else if (zoneLocal < offsets[ZoneTables::kSampler])
            out = zone.GetOffsets().GetParamValue(zoneLocal - offsets[ZoneTables::kOffsets]);
        else if (zoneLocal < KeyboardZone::kFirstOwnIndex)
            zone.GetPlainValueByIndex(zoneLocal, out);
        else if (const dsp::ModuleParameter* record = zone.FindParameterRecord(zoneLocal))
            out = record->NormalizedToPlain(zone.GetParameter(zoneLocal));
        return;
    }
    if (index < kMemberOffsets[kEffects])
    {
        GetGlobalMods().GetPlainValueByIndex(index - kMemberOffsets[kModulations], out);
        return;
    }
    GetEffects().GetPlainValueByIndex(index - kMemberOffsets[kEffects], out);
}

} // namespace Velkaro::Processor
