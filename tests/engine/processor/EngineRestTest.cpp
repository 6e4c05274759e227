// An engine at rest: the zones and effect slots that have nothing to play
// skip their blocks, and what they play is the same as when nothing rests.
// Each case renders a phrase, a long silence and a second phrase three
// times: as the product runs, with the zones never resting (their slots
// still rest), and with nothing resting at all.
#include "ToneEngine.h"

#include "engine/fx/FXContainer.h"
#include "engine/fx/FXVariant.h"
#include "engine/fx/KeyboardZoneFX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;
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

} // namespace
