// An engine at rest: the zones and effect slots that have nothing to play
// skip their blocks, and what they play is the same as when nothing rests.
// Each case renders a phrase, a long silence and a second phrase three
// times: as the product runs, with the zones never resting (their slots
// still rest), and with nothing resting at all.
#include "ToneEngine.h"

#include "engine/fx/FXContainer.h"
#include "engine/fx/FXVariant.h"
#include "engine/fx/KeyboardZoneFX.h"
#include "engine/params/VoiceParams.h"
#include "engine/voices/Arpeggiator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;
using Velkaro::engine::Arpeggiator;
using Velkaro::engine::FXContainer;
using Velkaro::engine::FXVariant;

struct RestCase
{
    const char* label;
    uint32_t zoneType;   // KeyboardZoneFX type of zone 1 (0: none)
    uint32_t globalType; // FXVariant type of FX1 (0: the chain stays off)
};

enum class Resting
{
    kAll,
    kSlotsOnly,
    kNone,
};

uint32_t RestZoneSlotIndex(uint32_t own)
{
    return KeyboardZoneTables::ZoneFlatIndex(1, KeyboardZone::MemberOffset(KeyboardZone::kEffect) +
                                                    KeyboardZoneFX::OwnIndex(own));
}

uint32_t RestGlobalIndex(uint32_t local)
{
    return Zam::kMemberOffsets[Zam::kEffects] + local;
}

// The phrase (a two-note chord for 0.3 s), 12 s of silence, the phrase
// again a fifth up and a second of its release; every sample kept.
struct RestRender
{
    std::vector<float> out[2];
    std::size_t silenceStart = 0;
    std::size_t silenceEnd = 0;
    bool zoneRestedInSilence = false;
    bool slotsRestedInSilence = false;
};

RestRender RenderRestScript(const RestCase& c, Resting resting)
{
    ToneEngine engine;
    RestRender r;
    if (!engine.Load())
        return r;
    Zam& synth = engine.Engine().GetSynth();
    if (resting == Resting::kNone)
        synth.SetRestAllowed(false);
    if (resting == Resting::kSlotsOnly)
        for (uint32_t z = 0; z < Zam::kZoneCount; ++z)
            synth.GetZone(z).SetZoneRestAllowed(false);
    if (c.zoneType != 0)
    {
        engine.Set(RestZoneSlotIndex(KeyboardZoneFX::kModuleType),
                   static_cast<float>(c.zoneType) / static_cast<float>(KeyboardZoneFX::kNumTypes - 1));
        engine.Set(RestZoneSlotIndex(KeyboardZoneFX::kDryWet), 0.6f);
    }
    if (c.globalType != 0)
    {
        engine.Set(RestGlobalIndex(FXContainer::SlotIndex(0, FXVariant::OwnIndex(FXVariant::kModuleType))),
                   static_cast<float>(c.globalType) / static_cast<float>(FXVariant::kTypeCount - 1));
        engine.Set(RestGlobalIndex(FXContainer::SlotIndex(0, FXVariant::OwnIndex(FXVariant::kDryWet))), 0.6f);
        engine.Set(RestGlobalIndex(FXContainer::OwnIndex(FXContainer::kEnable)), 1.0f);
    }
    // Straight after the load: every effect starts from its set state, in
    // each of the three renders alike.
    engine.Capture();
    const auto phrase = [&](uint8_t root)
    {
        engine.Midi(0x90, root, 100);
        engine.Midi(0x90, static_cast<uint8_t>(root + 4), 90);
        engine.Render(0.3);
        engine.Midi(0x80, root, 0);
        engine.Midi(0x80, static_cast<uint8_t>(root + 4), 0);
    };
    phrase(60);
    engine.Render(0.2);
    r.silenceStart = engine.Captured(0).size();
    engine.Render(12.0);
    r.silenceEnd = engine.Captured(0).size();
    r.zoneRestedInSilence = synth.GetZone(0).IsResting();
    r.slotsRestedInSilence = synth.GetZone(0).Get<KeyboardZone::kEffect>().IsAtRest() &&
                             (c.globalType == 0 || synth.GetEffects().GetSlot(0).IsAtRest());
    phrase(67);
    engine.Render(1.0);
    for (uint32_t ch = 0; ch < 2; ++ch)
        r.out[ch] = engine.Captured(ch);
    return r;
}

std::size_t FirstRestDifference(const RestRender& a, const RestRender& b)
{
    std::size_t first = std::min(a.out[0].size(), b.out[0].size());
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < first; ++i)
            if (a.out[ch][i] != b.out[ch][i])
            {
                first = i;
                break;
            }
    return first;
}

class EngineRest : public ::testing::TestWithParam<RestCase>
{
};

// Zones that skip their blocks render every sample as zones that never do,
// the second phrase (the wake) included.
TEST_P(EngineRest, ARestingZoneRendersBitForBitAsOneThatNeverRests)
{
    const RestRender all = RenderRestScript(GetParam(), Resting::kAll);
    const RestRender slotsOnly = RenderRestScript(GetParam(), Resting::kSlotsOnly);
    ASSERT_FALSE(all.out[0].empty()) << "the tone never loaded";
    ASSERT_EQ(all.out[0].size(), slotsOnly.out[0].size());
    EXPECT_TRUE(all.zoneRestedInSilence);
    EXPECT_TRUE(all.slotsRestedInSilence);
    EXPECT_EQ(FirstRestDifference(all, slotsOnly), all.out[0].size());
}

// Nothing is cut short: until the slots rest the output is the one of an
// engine where nothing rests, what that engine still plays after is below
// -120 dBFS, and the resting engine is exactly silent until the next note.
TEST_P(EngineRest, TailsRingOutInFullAndOnlyInaudibleRemainsAreLeftOut)
{
    const RestRender all = RenderRestScript(GetParam(), Resting::kAll);
    const RestRender none = RenderRestScript(GetParam(), Resting::kNone);
    ASSERT_FALSE(all.out[0].empty()) << "the tone never loaded";
    const std::size_t first = FirstRestDifference(all, none);
    EXPECT_GT(first, all.silenceStart);
    float leftOut = 0.0f;
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = first; i < all.silenceEnd; ++i)
        {
            leftOut = std::max(leftOut, std::fabs(none.out[ch][i]));
            EXPECT_EQ(all.out[ch][i], 0.0f) << "at " << i;
        }
    EXPECT_LT(leftOut, 1.0e-6f);
    if (GetParam().zoneType == 0 && GetParam().globalType == 0)
        EXPECT_EQ(first, all.out[0].size()) << "without effects nothing differs at all";
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EngineRest,
    ::testing::Values(RestCase{"NoEffects", 0, 0}, RestCase{"ZoneReverb", KeyboardZoneFX::kReverb, 0},
                      RestCase{"ZoneDelayGlobalReverb", KeyboardZoneFX::kDelay, FXVariant::kReverb},
                      RestCase{"ZoneChorusGlobalDelay", KeyboardZoneFX::kChorus, FXVariant::kDelay}),
    [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.label); });

// A synth that skips whole blocks while everything in it rests renders every
// sample as one that walks its zones and slots through each of those blocks
// (both resting them alike). The silence between the phrases comes in blocks
// of changing sizes, with whatever runs on during it: the arpeggiator's
// clock, free or on a transport that moves, stops and jumps back, the master
// gain's ramp after a change, effects at rest.
struct SkipCase
{
    const char* label;
    bool arpeggiator;       // on, the second phrase held long enough for several steps
    float arpMode;          // normalised "Mode" of its clock
    bool synced;            // its rate follows the host tempo
    bool transportMoves;    // the host plays, changes tempo, stops and starts again from 0
    bool masterVolumeMoves; // a new master volume in the middle of the silence
    uint32_t zoneType;
    uint32_t globalType;
    bool zoneLfo = false; // zone 1's LFO on the filter, the pitch and the amplifier
};

uint32_t SkipArpIndex(uint32_t local)
{
    return Zam::kMemberOffsets[Zam::kArpSeq] + local;
}

uint32_t SkipOwnIndex(uint32_t own)
{
    return Zam::kMemberParameterCount + own;
}

struct SkipRender
{
    std::vector<float> out[2];
    uint32_t skippedInSilence = 0;
    // Each zone's voice stamp at the end, which the next note's voice takes.
    std::vector<uint64_t> stamps;
};

SkipRender RenderSkipScript(const SkipCase& c, bool skipAllowed)
{
    ToneEngine engine;
    SkipRender r;
    if (!engine.Load())
        return r;
    Zam& synth = engine.Engine().GetSynth();
    synth.SetEngineRestAllowed(skipAllowed);
    if (c.arpeggiator)
    {
        engine.Set(SkipOwnIndex(SynthOwnParameters::kArpSeqMode), 1.0f);
        engine.Set(SkipArpIndex(Arpeggiator::kMode), c.arpMode);
        engine.Set(SkipArpIndex(Arpeggiator::kMidiSync), c.synced ? 1.0f : 0.0f);
        engine.Set(SkipArpIndex(Arpeggiator::kRateUnSynced), 0.37f);
        engine.Set(SkipArpIndex(Arpeggiator::kRateSynced), 0.7f);
    }
    if (c.zoneType != 0)
    {
        engine.Set(RestZoneSlotIndex(KeyboardZoneFX::kModuleType),
                   static_cast<float>(c.zoneType) / static_cast<float>(KeyboardZoneFX::kNumTypes - 1));
        engine.Set(RestZoneSlotIndex(KeyboardZoneFX::kDryWet), 0.6f);
    }
    if (c.globalType != 0)
    {
        engine.Set(RestGlobalIndex(FXContainer::SlotIndex(0, FXVariant::OwnIndex(FXVariant::kModuleType))),
                   static_cast<float>(c.globalType) / static_cast<float>(FXVariant::kTypeCount - 1));
        engine.Set(RestGlobalIndex(FXContainer::OwnIndex(FXContainer::kEnable)), 1.0f);
    }
    if (c.zoneLfo)
    {
        const auto local = [](uint32_t index) { return KeyboardZoneTables::ZoneFlatIndex(1, index); };
        engine.Set(local(VoiceParams::kLFORate), 0.37f);
        engine.Set(local(VoiceParams::kLFOFilterAmt), 0.5f);
        engine.Set(local(VoiceParams::kVibrato), 0.2f);
        engine.Set(local(VoiceParams::kLFOVCAAmt), 0.3f);
    }
    engine.Capture();

    constexpr uint32_t kSizes[] = {4, 12, 48, 20, 36, 8, 44, 28};
    ToneEngine::HostBlock host;
    host.playing = c.transportMoves;
    double beat = 0.0;
    double seconds = 0.0;
    uint32_t block = 0;
    const auto play = [&](double duration, bool silence)
    {
        const double end = seconds + duration;
        while (seconds < end)
        {
            host.frames = kSizes[block++ % std::size(kSizes)];
            host.songPosition = host.playing ? static_cast<float>(beat) : 0.0f;
            engine.Block(host);
            if (silence && synth.SkippedLastBlock())
                ++r.skippedInSilence;
            const double length = host.frames / static_cast<double>(kToneRate);
            seconds += length;
            if (host.playing)
                beat += length * host.tempo / 60.0;
        }
    };
    const auto chord = [&](uint8_t root, double held)
    {
        engine.Midi(0x90, root, 100);
        engine.Midi(0x90, static_cast<uint8_t>(root + 4), 90);
        play(held, false);
        engine.Midi(0x80, root, 0);
        engine.Midi(0x80, static_cast<uint8_t>(root + 4), 0);
    };

    // Every zone and slot rests once its slot's output has stayed below
    // -120 dBFS for 4.5 s, so the changes come after that.
    chord(60, 0.3);
    play(c.zoneType != 0 || c.globalType != 0 ? 12.0 : 5.0, true);
    if (c.transportMoves)
        host.tempo = 97.5f;
    play(1.5, true);
    if (c.masterVolumeMoves)
        engine.Set(SkipOwnIndex(SynthOwnParameters::kMasterVolume), 0.8f);
    if (c.transportMoves)
        host.playing = false;
    play(1.3, true);
    if (c.transportMoves)
    {
        host.playing = true;
        beat = 0.0;
    }
    play(1.7, true);
    chord(67, c.arpeggiator ? 1.2 : 0.3);
    play(0.5, false);
    for (uint32_t ch = 0; ch < 2; ++ch)
        r.out[ch] = engine.Captured(ch);
    for (uint32_t z = 0; z < Zam::kZoneCount; ++z)
        r.stamps.push_back(synth.GetZone(z).GetStamp());
    return r;
}

class EngineSkip : public ::testing::TestWithParam<SkipCase>
{
};

TEST_P(EngineSkip, SkippedBlocksLeaveTheWakeBitForBitAsWalkedOnes)
{
    const SkipRender skipping = RenderSkipScript(GetParam(), true);
    const SkipRender walking = RenderSkipScript(GetParam(), false);
    ASSERT_FALSE(skipping.out[0].empty()) << "the tone never loaded";
    ASSERT_EQ(skipping.out[0].size(), walking.out[0].size());
    EXPECT_GT(skipping.skippedInSilence, 0u) << "the silence never skipped a block";
    EXPECT_EQ(walking.skippedInSilence, 0u);
    float loudest = 0.0f;
    for (uint32_t ch = 0; ch < 2; ++ch)
    {
        std::size_t first = skipping.out[ch].size();
        for (std::size_t i = 0; i < skipping.out[ch].size(); ++i)
        {
            loudest = std::max(loudest, std::fabs(walking.out[ch][i]));
            if (skipping.out[ch][i] != walking.out[ch][i] && first == skipping.out[ch].size())
                first = i;
        }
        EXPECT_EQ(first, skipping.out[ch].size()) << "channel " << ch << " differs from sample " << first;
    }
    EXPECT_GT(loudest, 0.01f) << "nothing sounded";
    EXPECT_EQ(skipping.stamps, walking.stamps);
}

INSTANTIATE_TEST_SUITE_P(
    RunningOn, EngineSkip,
    ::testing::Values(
        SkipCase{"NothingElse", false, 0.0f, false, false, false, 0, 0},
        SkipCase{"FreeRunningArpeggiator", true, 1.0f, false, false, false, 0, 0},
        SkipCase{"FreeRunningSyncedArpeggiatorOnAMovingTransport", true, 1.0f, true, true, false, 0, 0},
        SkipCase{"LoopingSyncedArpeggiatorOnAMovingTransport", true, 0.5f, true, true, false, 0, 0},
        SkipCase{"MasterGainRamp", false, 0.0f, false, false, true, 0, 0},
        SkipCase{"EffectsAtRest", false, 0.0f, false, true, false, KeyboardZoneFX::kReverb,
                 FXVariant::kDelay},
        SkipCase{"ZoneLfoAndSyncedArpeggiatorOnAMovingTransport", true, 1.0f, true, true, false, 0, 0, true}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.label); });

// A set made on a zone directly, past the synth, ends the skipping as a set
// through the synth does: the next block runs whole.
TEST(EngineSkipSets, ASetOnAZoneOrTheSynthRunsTheNextBlockWhole)
{
    ToneEngine engine;
    ASSERT_TRUE(engine.Load());
    Zam& synth = engine.Engine().GetSynth();
    engine.Render(6.0);
    ASSERT_TRUE(synth.SkippedLastBlock()) << "the idle engine never skipped";

    synth.GetZone(3).SetParameter(KeyboardZone::OwnIndex(KeyboardZoneTables::kRootNote), 0.3f);
    engine.Block();
    EXPECT_FALSE(synth.SkippedLastBlock()) << "after a set on the zone";
    engine.Render(0.01);
    EXPECT_TRUE(synth.SkippedLastBlock());

    engine.Set(KeyboardZoneTables::ZoneFlatIndex(2, KeyboardZone::OwnIndex(KeyboardZoneTables::kRootNote)),
               0.4f);
    engine.Block();
    EXPECT_FALSE(synth.SkippedLastBlock()) << "after a set through the synth";
    engine.Render(0.01);
    EXPECT_TRUE(synth.SkippedLastBlock());
}

} // namespace
