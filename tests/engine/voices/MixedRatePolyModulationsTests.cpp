/*
 * Checks a 32-voice modulation matrix whose sources and destinations run at audio rate or at
 * control rate, largely by comparing its destination rows with sums worked out separately. A
 * typical test sets amounts and side chains per entry, starts a voice, writes the source rows in
 * place, marks the control sources it changed, runs a block and reads the destination rows. Audio
 * sources need no mark, since the matrix counts them as changing in every block. Row pointers
 * belong to the matrix and are fetched again after a rate change, which alters the row spacing.
 * The literal 44 is the block length at the matrix's starting rate.
 */
#include "engine/voices/KeyboardZoneMods.h"

#include "dsplib/framework/ProcessBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

namespace Velkaro::Processor
{
namespace
{

using dsp::kModulatedMarker;
using dsp::ProcessBlock;
using ZoneMods = KeyboardZoneMods<32>;

// The 14 sources are 3 audio sources followed by 11 control sources, and the 20 destinations are 4
// audio ones followed by 16 control ones. Together they give 14 * 20 = 280 entries, the size of
// each of the four parameter banks tested below.
constexpr uint32_t kMixedRatePolyModulationsS = 14;
constexpr uint32_t kMixedRatePolyModulationsD = 20;
constexpr uint32_t kAudioSources = 3;
constexpr uint32_t kAudioDestinations = 4;

// Source and destination numbers as the names count them.
constexpr uint32_t AudioSrc(uint32_t n)
{
    // n counts from 1; passing 0 would wrap the unsigned result to a huge index.
    return n - 1;
}
constexpr uint32_t ControlSrc(uint32_t n)
{
    // Control sources follow the audio ones in a single numbering, so ControlSrc(1) is 3 and
    // ControlSrc(11) is 13, the last source. Passing 0 would quietly name audio source 2.
    return kAudioSources + n - 1;
}
constexpr uint32_t AudioDst(uint32_t n)
{
    return n - 1;
}
constexpr uint32_t ControlDst(uint32_t n)
{
    // Control destinations start after the four audio ones: ControlDst(1) is 4 and ControlDst(16)
    // is 19.
    return kAudioDestinations + n - 1;
}

// Entries are laid out destination by destination with the source running fastest, so
// ControlDst(2) from ControlSrc(1) is 5 * 14 + 3 = 73. The destination comes first; swapped
// arguments still compile, because both are plain integers.
uint32_t MixedRatePolyModulationsEntry(uint32_t destination, uint32_t source)
{
    return destination * kMixedRatePolyModulationsS + source;
}

// The block carries just a frame count and no channels, because the matrix reads and writes its
// own rows. Whatever a test wants summed must be in those rows before this call.
bool RunBlock(ZoneMods& mods, uint32_t frames = 44)
{
    ProcessBlock block;
    block.mNumFrames = frames;
    return mods.Process(block);
}

struct MixedRatePolyModulationsRoute
{
    uint32_t destination;
    uint32_t source;
    float amount;
    // Steps are one higher than source numbers, which is why the routes below write AudioSrc(n) +
    // 1. The default of 0 leaves the route's factor at 1.
    int32_t sideChainStep = 0; // 0 none, k source k - 1
    float sideChainAmount = 0.0f;
};

// Entries left out of the list keep what they had, so callers start from a fresh matrix. Two
// routes with the same destination and source must not be listed: here the second would overwrite
// the first, while Reference would add both.
void Apply(ZoneMods& mods, const std::vector<MixedRatePolyModulationsRoute>& routes)
{
    for (const MixedRatePolyModulationsRoute& r : routes)
    {
        const uint32_t e = MixedRatePolyModulationsEntry(r.destination, r.source);
        mods.SetAmount(e, r.amount);
        mods.SetSideChain(e, r.sideChainStep);
        mods.SetSideChainAmount(e, r.sideChainAmount);
    }
}

// What destination d holds at sample i, from the routing alone: an audio
// destination adds audio sources sample by sample and control sources at
// their block value; a control destination (sample 0 only) takes every
// source's first value. Side chains always read the first value.
double Reference(const std::vector<MixedRatePolyModulationsRoute>& routes, uint32_t d, uint32_t i,
                 const float* const* x)
{
    // Summed in double, so the reference's own rounding stays far below the 1e-6 tolerance it is
    // compared with.
    double sum = 0.0;
    for (const MixedRatePolyModulationsRoute& r : routes)
    {
        if (r.destination != d)
            continue;
        // A positive side-chain amount c fades from 1 towards the side-chain value y, a negative
        // one lowers the factor as y grows. With y = 0.25, c = 1 gives 1 - 1 + 0.25 = 0.25 and c =
        // -1 gives 1 - 0.25 = 0.75.
        double factor = 1.0;
        // Step 0 must be kept out here, because step k reads row k - 1 and 0 would index before
        // the first row.
        if (r.sideChainStep >= 1 && r.sideChainStep <= static_cast<int32_t>(kMixedRatePolyModulationsS) &&
            r.sideChainAmount != 0.0f)
        {
            const double c = r.sideChainAmount;
            const double y = x[r.sideChainStep - 1][0];
            factor = c > 0.0 ? 1.0 - c + c * y : 1.0 + c * y;
        }
        // Both ends must be audio rate for the sample index to count. In every other pairing the
        // source is read at index 0, so a control source's single value is held over the whole
        // block.
        const bool perSample = d < kAudioDestinations && r.source < kAudioSources;
        sum += static_cast<double>(x[r.source][perSample ? i : 0]) * r.amount * factor;
    }
    return sum;
}

// A sample pattern that is different at every position, so a control value
// taken from anywhere but the first float shows up.
void FillRow(float* row, uint32_t count, float start, float step)
{
    // The caller keeps count within the row. A step of 0 gives a constant row, used where just the
    // level matters.
    for (uint32_t i = 0; i < count; ++i)
        row[i] = start + step * static_cast<float>(i);
}

// Floats a voice's source row holds at 44100 Hz: a block for an audio
// source, one value for a control source.
uint32_t SourceFloats(uint32_t source)
{
    return source < kAudioSources ? 44u : 1u;
}

TEST(KeyboardZoneModsTest, NamesSourcesAndDestinationsByTheirRate)
{
    ZoneMods mods;
    struct Case
    {
        uint32_t local;
        const char* name;
    };
    // The cases sit on the edges of the layout: the first and last source of a destination, the
    // step from audio to control names, and the first and last entry of each bank. Local 279, for
    // example, is 19 * 14 + 13, the last amount, and 280 opens the next bank. Index 1120 is one
    // past the end and gives an empty name.
    const Case cases[] = {
        {0, "Modulations_AudioDst1_AudioSrc1_Amount"},
        {2, "Modulations_AudioDst1_AudioSrc3_Amount"},
        {3, "Modulations_AudioDst1_ControlSrc1_Amount"},
        {13, "Modulations_AudioDst1_ControlSrc11_Amount"},
        {14, "Modulations_AudioDst2_AudioSrc1_Amount"},
        {55, "Modulations_AudioDst4_ControlSrc11_Amount"},
        {56, "Modulations_ControlDst1_AudioSrc1_Amount"},
        {279, "Modulations_ControlDst16_ControlSrc11_Amount"},
        {280, "Modulations_AudioDst1_AudioSrc1_Activated"},
        {559, "Modulations_ControlDst16_ControlSrc11_Activated"},
        {560, "Modulations_AudioDst1_AudioSrc1_SideChain"},
        {839, "Modulations_ControlDst16_ControlSrc11_SideChain"},
        {840, "Modulations_AudioDst1_AudioSrc1_SideChainAmount"},
        {1119, "Modulations_ControlDst16_ControlSrc11_SideChainAmount"},
        {1120, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mods.GetParameterName(c.local), c.name) << "local " << c.local;
    EXPECT_EQ(ZoneMods::kParameterCount, 1120u);
    // Reading past the end gives 0 rather than failing.
    EXPECT_EQ(mods.GetParameter(1120), 0.0f);
}

TEST(KeyboardZoneModsTest, IsBuiltForTheZoneAt44100Hz)
{
    ZoneMods mods;
    EXPECT_EQ(mods.GetName(), "Modulations");
    EXPECT_EQ(mods.GetBlockSize(), 44u);
    // Two neighbouring audio destinations lie a block of 44 floats plus a header of 4 apart.
    EXPECT_EQ(mods.GetVoiceDestination(0, 1) - mods.GetVoiceDestination(0, 0), 48);
    // Bits 0 to 2, the three audio sources, are flagged as changed from the start and also count
    // as changing in every block.
    EXPECT_EQ(mods.GetChangedSources(), 7u);
    EXPECT_EQ(mods.GetAlwaysChangingSources(), 7u);
    // Bits 6, 7, 8 and 10 to 13 are set, so ControlSrc(4) to ControlSrc(6) and ControlSrc(8) to
    // ControlSrc(11) are the shared sources. ControlSrc(7), source 9, sits between them and
    // belongs to the voice. The one global destination, bit 19, is ControlDst(16).
    EXPECT_EQ(mods.GetGlobalSources(), 0x3dc0u);
    EXPECT_EQ(mods.GetGlobalDestinations(), 0x80000u);
    EXPECT_EQ(mods.GetCurrentVoice(), -1);
    for (uint32_t e = 0; e < kMixedRatePolyModulationsS * kMixedRatePolyModulationsD; ++e)
    {
        ASSERT_TRUE(mods.IsActivated(e));
        // Source 14 is one past the last real source and stands for no side chain.
        ASSERT_EQ(mods.GetSideChainSource(e), 14u);
    }
}

// A control row holds its one value, not a block: the voice rows of the
// control sources lie four floats apart, those of the control destinations
// are channels of one frame (a marker header and one group of four), each
// 16-byte aligned, and the audio rows keep a block.
TEST(KeyboardZoneModsTest, ControlRowsOfAVoiceHoldOneValue)
{
    // Two rates tell the distances that follow the block length from those that must not: audio
    // rows widen at 96000 Hz while control rows keep their spacing of 4 and 8 floats.
    for (const float rate : {44100.0f, 96000.0f})
    {
        ZoneMods mods;
        mods.SetSampleRate(rate);
        const auto block = static_cast<std::ptrdiff_t>(mods.GetBlockSize());
        struct Case
        {
            const float* first;
            const float* second;
            std::ptrdiff_t apart;
            const char* rows;
        };
        // ControlSrc(3) to ControlSrc(7) is source 5 to source 9, four rows of four floats, hence
        // 16: the shared sources 6 to 8 still take up rows in the voice's layout. The last case
        // shows the control channels running on from voice 2 into voice 3 at the same spacing.
        const Case cases[] = {
            {mods.GetVoiceSourceRow(2, AudioSrc(1)), mods.GetVoiceSourceRow(2, AudioSrc(2)), block,
             "audio sources"},
            {mods.GetVoiceSourceRow(2, ControlSrc(1)), mods.GetVoiceSourceRow(2, ControlSrc(2)), 4,
             "voice control sources"},
            {mods.GetVoiceSourceRow(2, ControlSrc(3)), mods.GetVoiceSourceRow(2, ControlSrc(7)), 16,
             "control sources with shared ones between"},
            {mods.GetVoiceDestination(2, AudioDst(1)), mods.GetVoiceDestination(2, AudioDst(2)), block + 4,
             "audio destinations"},
            {mods.GetVoiceDestination(2, ControlDst(1)), mods.GetVoiceDestination(2, ControlDst(2)), 8,
             "control destinations"},
            {mods.GetVoiceDestination(2, ControlDst(16)), mods.GetVoiceDestination(3, ControlDst(1)), 8,
             "the last control destination and the next voice"},
        };
        for (const Case& c : cases)
        {
            ASSERT_NE(c.first, nullptr) << c.rows;
            EXPECT_EQ(c.second - c.first, c.apart) << rate << " " << c.rows;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(c.second) % 16, 0u) << rate << " " << c.rows;
        }
    }
}

TEST(KeyboardZoneModsTest, SideChainStepsCoverNoneAndAllFourteenSources)
{
    ZoneMods mods;
    struct Case
    {
        float normalized;
        uint32_t source;
    };
    // The normalized value is spread over steps 0 to 14, and step k selects source k - 1. So 0.07
    // * 14 = 0.98 lands on step 1, source 0, while 0.5 * 14 = 7 gives source 6. Step 0 reads back
    // as 14.
    const Case cases[] = {{0.0f, 14}, {0.07f, 0}, {0.5f, 6}, {1.0f, 13}};
    for (const Case& c : cases)
    {
        mods.SetParameter(ZoneMods::kSideChainOffset + 100, c.normalized);
        EXPECT_EQ(mods.GetSideChainSource(100), c.source) << c.normalized;
    }
    // The way back: step 7 of 14 must read as 0.5.
    mods.SetSideChain(100, 7);
    EXPECT_FLOAT_EQ(mods.GetParameter(ZoneMods::kSideChainOffset + 100), 0.5f);
}

// The control-rate routes of a voice, with and without side chain.
struct ControlCase
{
    const char* label;
    float sideChainAmount;
    float expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the case in its
// output; without it the struct would be printed as raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.label;
}

class KeyboardZoneModsControlTest : public testing::TestWithParam<ControlCase>
{
};

TEST_P(KeyboardZoneModsControlTest, ControlDestinationTakesTheSidechainedBlockValue)
{
    const ControlCase& c = GetParam();
    ZoneMods mods;
    mods.StartVoice(0);
    // ControlSrc1 -> ControlDst1, amount 0.5, side chain AudioSrc1.
    const uint32_t e = MixedRatePolyModulationsEntry(ControlDst(1), ControlSrc(1));
    mods.SetAmount(e, 0.5f);
    mods.SetSideChain(e, static_cast<int32_t>(AudioSrc(1)) + 1);
    mods.SetSideChainAmount(e, c.sideChainAmount);
    mods.GetVoiceSourceRow(0, ControlSrc(1))[0] = 0.8f;
    // The ramp makes the side chain's sampling point visible: any sample but the first would give
    // a factor other than the one 0.25 leads to.
    FillRow(mods.GetVoiceSourceRow(0, AudioSrc(1)), 44, 0.25f, 0.01f); // 0.25 at the block start
    mods.MarkSourcesChanged(uint64_t{1} << ControlSrc(1));
    RunBlock(mods);

    const float* row = mods.GetVoiceDestination(0, ControlDst(1));
    // The marker sits in the last float of the header, directly before the channel's data.
    EXPECT_EQ(row[-1], kModulatedMarker);
    EXPECT_NEAR(row[0], c.expected, 1e-6) << c.label;
    for (uint32_t i = 1; i < 4; ++i)
        ASSERT_EQ(row[i], 0.0f) << "a control destination has only its first float written";
}

// The plain product is 0.8 * 0.5 = 0.4. A side-chain amount of 1 scales it by 0.25 to 0.1, and -1
// scales it by 1 - 0.25 = 0.75 to 0.3.
INSTANTIATE_TEST_SUITE_P(SideChains, KeyboardZoneModsControlTest,
                         testing::Values(ControlCase{"no side-chain amount", 0.0f, 0.4f},
                                         ControlCase{"positive side chain", 1.0f, 0.1f},
                                         ControlCase{"negative side chain", -1.0f, 0.3f}));

TEST(KeyboardZoneModsTest, AudioDestinationAddsAudioSamplesToTheHeldControlValue)
{
    ZoneMods mods;
    mods.StartVoice(3);
    const std::vector<MixedRatePolyModulationsRoute> routes = {
        {AudioDst(1), AudioSrc(1), 1.0f},
        {AudioDst(1), ControlSrc(2), 0.5f},
    };
    Apply(mods, routes);
    FillRow(mods.GetVoiceSourceRow(3, AudioSrc(1)), 44, -0.3f, 0.02f);
    // Only the first float of a control source counts; the rest of its
    // row is noise.
    FillRow(mods.GetVoiceSourceRow(3, ControlSrc(2)), 4, 0.2f, 3.0f);
    // The audio source in the other route needs no bit here.
    mods.MarkSourcesChanged(uint64_t{1} << ControlSrc(2));
    RunBlock(mods);

    const float* x = mods.GetVoiceSourceRow(3, AudioSrc(1));
    const float* row = mods.GetVoiceDestination(3, AudioDst(1));
    // The control route adds 0.2 * 0.5 = 0.1 to each sample. Had the matrix stepped through the
    // control row, sample 1 would have used 3.2 and added 1.6.
    for (uint32_t i = 0; i < 44; ++i)
        ASSERT_NEAR(row[i], 0.1f + x[i], 1e-6) << i;
}

// A mixed routing over several destinations and both rates, one voice,
// against the reference sum.
TEST(KeyboardZoneModsTest, MixedRoutingMatchesTheReferenceForEveryDestination)
{
    ZoneMods mods;
    const uint32_t voice = 12;
    mods.StartVoice(voice);
    // The routes mix both rates on both ends and take side chains from audio, voice and shared
    // sources with either sign. ControlDst(3), for instance, gets -0.2 * 0.5 = -0.1 from
    // AudioSrc(3) and -0.05 * -0.25 * 0.025 = 0.0003125 from ControlSrc(3), whose factor is 1 -
    // 0.75 + 0.75 * -0.3 = 0.025.
    const std::vector<MixedRatePolyModulationsRoute> routes = {
        {AudioDst(2), AudioSrc(1), 0.75f, static_cast<int32_t>(AudioSrc(2)) + 1, 1.0f},
        {AudioDst(2), AudioSrc(3), -0.5f},
        {AudioDst(2), ControlSrc(1), 0.25f, static_cast<int32_t>(ControlSrc(4)) + 1, -0.5f},
        {AudioDst(4), ControlSrc(5), 1.0f}, // a shared source
        {AudioDst(4), AudioSrc(2), -1.0f, static_cast<int32_t>(ControlSrc(11)) + 1, 0.5f},
        {ControlDst(3), AudioSrc(3), 0.5f},
        {ControlDst(3), ControlSrc(3), -0.25f, static_cast<int32_t>(AudioSrc(1)) + 1, 0.75f},
        {ControlDst(15), ControlSrc(2), 1.0f},
    };
    Apply(mods, routes);
    std::vector<const float*> x(kMixedRatePolyModulationsS);
    for (uint32_t s = 0; s < kMixedRatePolyModulationsS; ++s)
    {
        FillRow(mods.GetVoiceSourceRow(voice, s), SourceFloats(s), 0.05f * static_cast<float>(s) - 0.3f,
                0.013f);
        x[s] = mods.GetVoiceSourceRow(voice, s);
    }
    mods.MarkSourcesChanged(ZoneMods::kAllSources);
    RunBlock(mods);

    // Destinations without a route are checked too; Reference gives 0 for them, so a sum written
    // to the wrong row shows up.
    for (uint32_t d = 0; d < kMixedRatePolyModulationsD; ++d)
    {
        const float* row = mods.GetVoiceDestination(voice, d);
        const uint32_t count = d < kAudioDestinations ? 44 : 1;
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_NEAR(row[i], Reference(routes, d, i, x.data()), 1e-6)
                << "destination " << d << " sample " << i;
    }
}

// The sums skip entries whose effective amount is 0; an entry switched off,
// set to 0 or brought back between blocks must leave or rejoin its sums at
// once, on both rates.
TEST(KeyboardZoneModsTest, EntriesSwitchedOffZeroedOrRestoredLeaveAndRejoinTheSums)
{
    ZoneMods mods;
    const uint32_t voice = 5;
    mods.StartVoice(voice);
    std::vector<MixedRatePolyModulationsRoute> routes = {
        {AudioDst(1), AudioSrc(2), 0.5f},      {AudioDst(1), ControlSrc(1), -0.75f},
        {AudioDst(1), ControlSrc(9), 0.25f},   {ControlDst(2), AudioSrc(1), 1.0f},
        {ControlDst(2), ControlSrc(6), -0.5f}, {ControlDst(2), ControlSrc(11), 0.125f},
    };
    Apply(mods, routes);
    std::vector<const float*> x(kMixedRatePolyModulationsS);
    for (uint32_t s = 0; s < kMixedRatePolyModulationsS; ++s)
    {
        FillRow(mods.GetVoiceSourceRow(voice, s), SourceFloats(s), 0.07f * static_cast<float>(s) - 0.4f,
                0.011f);
        x[s] = mods.GetVoiceSourceRow(voice, s);
    }
    struct Step
    {
        const char* what;
        size_t route;
        bool activated;
        float amount;
    };
    // Steps build on each other. After the third one AudioDst(1) has neither its audio source nor
    // ControlSrc(9) left, so its whole row must become the held value of ControlSrc(1): (0.07 * 3
    // - 0.4) * -0.75 = 0.1425.
    const Step steps[] = {
        {"all on", 0, true, 0.5f},
        {"audio source switched off", 0, false, 0.5f},
        {"control source set to 0", 2, true, 0.0f},
        {"audio source back on", 0, true, 0.5f},
        {"control destination's middle source switched off", 4, false, -0.5f},
        {"control source back with a new amount", 2, true, -1.0f},
        {"control destination's source back on", 4, true, -0.5f},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        MixedRatePolyModulationsRoute& r = routes[step.route];
        const uint32_t e = MixedRatePolyModulationsEntry(r.destination, r.source);
        mods.SetAmount(e, step.amount);
        mods.SetActivated(e, step.activated);
        // A route has no on/off field, so a switched-off entry is modelled as amount 0 although
        // the matrix keeps the real amount.
        r.amount = step.activated ? step.amount : 0.0f; // what the reference sums
        mods.MarkSourcesChanged(ZoneMods::kAllSources);
        RunBlock(mods);
        for (uint32_t d : {AudioDst(1), ControlDst(2)})
        {
            const float* row = mods.GetVoiceDestination(voice, d);
            const uint32_t count = d < kAudioDestinations ? 44 : 1;
            for (uint32_t i = 0; i < count; ++i)
                ASSERT_NEAR(row[i], Reference(routes, d, i, x.data()), 1e-6)
                    << "destination " << d << " sample " << i;
        }
    }
}

TEST(KeyboardZoneModsTest, AudioRateSideChainIsTakenOncePerBlock)
{
    ZoneMods mods;
    mods.StartVoice(0);
    const uint32_t e = MixedRatePolyModulationsEntry(AudioDst(2), AudioSrc(1));
    mods.SetAmount(e, 1.0f);
    mods.SetSideChain(e, static_cast<int32_t>(AudioSrc(2)) + 1);
    mods.SetSideChainAmount(e, 1.0f);
    FillRow(mods.GetVoiceSourceRow(0, AudioSrc(1)), 44, 1.0f, 0.0f);
    // The side chain climbs from 0.5 to 0.93 within the block while the source stays at 1. A
    // factor taken per sample would make the output climb as well.
    FillRow(mods.GetVoiceSourceRow(0, AudioSrc(2)), 44, 0.5f, 0.01f);
    RunBlock(mods);
    const float* row = mods.GetVoiceDestination(0, AudioDst(2));
    for (uint32_t i = 0; i < 44; ++i)
        ASSERT_FLOAT_EQ(row[i], 0.5f) << "factor from the side chain's first sample, sample " << i;
}

TEST(KeyboardZoneModsTest, BlockShorterThanFourLeavesAudioDestinationsUnwritten)
{
    ZoneMods mods;
    mods.StartVoice(1);
    mods.SetAmount(MixedRatePolyModulationsEntry(AudioDst(1), AudioSrc(1)), 1.0f);
    mods.SetAmount(MixedRatePolyModulationsEntry(ControlDst(1), AudioSrc(1)), 1.0f);
    float* x = mods.GetVoiceSourceRow(1, AudioSrc(1));
    FillRow(x, 44, 0.5f, 0.0f);
    RunBlock(mods, 44);
    FillRow(x, 44, 0.25f, 0.0f);
    // With no frames to sum, the audio row keeps the 0.5 of the block before, but the control
    // destination still takes the source's new first value, 0.25.
    RunBlock(mods, 0);
    EXPECT_FLOAT_EQ(mods.GetVoiceDestination(1, AudioDst(1))[0], 0.5f);
    EXPECT_FLOAT_EQ(mods.GetVoiceDestination(1, ControlDst(1))[0], 0.25f);
}

TEST(KeyboardZoneModsTest, NewBlockLengthKeepsControlValuesAndClearsAudioSources)
{
    ZoneMods mods;
    mods.StartVoice(3);
    mods.SetAmount(MixedRatePolyModulationsEntry(ControlDst(2), ControlSrc(1)), 1.0f); // a voice source
    mods.SetAmount(MixedRatePolyModulationsEntry(ControlDst(5), ControlSrc(8)),
                   -0.5f); // a shared source (10)
    for (uint32_t s = 0; s < kMixedRatePolyModulationsS; ++s)
        FillRow(mods.GetVoiceSourceRow(3, s), SourceFloats(s), 0.1f + 0.05f * static_cast<float>(s), 0.001f);
    FillRow(mods.GetGlobalSourceRow(ControlSrc(1)), 44, 0.7f, 0.0f);
    mods.MarkSourcesChanged(ZoneMods::kAllSources);
    RunBlock(mods);

    // The starting rate is 44100 Hz, so this goes to a longer block and back again; both
    // directions must carry the control values over.
    for (const float rate : {96000.0f, 44100.0f})
    {
        mods.SetSampleRate(rate);
        const uint32_t block = rate == 96000.0f ? 96u : 44u;
        ASSERT_EQ(mods.GetBlockSize(), block);
        EXPECT_EQ(mods.GetVoiceDestination(0, 1) - mods.GetVoiceDestination(0, 0), block + 4);
        for (uint32_t s = 0; s < kMixedRatePolyModulationsS; ++s)
        {
            const float* row = mods.GetVoiceSourceRow(3, s);
            // Control source s must still hold 0.1 + 0.05 * s, so source 3 holds 0.25, while audio
            // rows start again from 0. The three floats after a control value are padding and must
            // be 0.
            const float kept = s < kAudioSources ? 0.0f : 0.1f + 0.05f * static_cast<float>(s);
            EXPECT_FLOAT_EQ(row[0], kept) << rate << " source " << s;
            for (uint32_t i = 1; i < (s < kAudioSources ? block : 4u); ++i)
                ASSERT_EQ(row[i], 0.0f) << rate << " source " << s << " sample " << i;
        }
        EXPECT_FLOAT_EQ(mods.GetGlobalSourceRow(ControlSrc(1))[0], 0.7f) << "the shared rows keep theirs too";
        // The active voice is recomputed for the new rows at once.
        EXPECT_FLOAT_EQ(mods.GetVoiceDestination(3, ControlDst(2))[0], 0.1f + 0.05f * 3.0f) << rate;
        EXPECT_FLOAT_EQ(mods.GetVoiceDestination(3, ControlDst(5))[0], -0.5f * (0.1f + 0.05f * 10.0f))
            << rate;
        EXPECT_TRUE(mods.IsDestinationModulated(ControlDst(2)));
        EXPECT_FALSE(mods.IsDestinationModulated(ControlDst(3)));
        // The marker must also be in place for a voice that was not started.
        EXPECT_EQ(mods.GetVoiceDestination(17, ControlDst(2))[-1], kModulatedMarker);
    }
}

TEST(KeyboardZoneModsTest, ParametersAtTheirRangeEndsKeepEveryRowFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float end : {0.0f, 1.0f})
        for (const float sourceValue : {-1.0f, 1.0f, inf})
        {
            ZoneMods mods;
            // Every parameter goes to the same end at once, so amounts, switches, side-chain
            // choices and side-chain amounts are at their extremes together. Each combination gets
            // a fresh matrix.
            for (uint32_t local = 0; local < mods.GetParameterCount(); ++local)
                mods.SetParameter(local, end);
            // The first and last voice, the two ends of the voice storage.
            for (uint32_t v : {0u, 31u})
            {
                mods.StartVoice(v);
                for (uint32_t s = 0; s < kMixedRatePolyModulationsS; ++s)
                    FillRow(mods.GetVoiceSourceRow(v, s), SourceFloats(s), sourceValue, 0.0f);
            }
            // The NaN sits at sample 5 and not at the start of the row, so it is met by the
            // per-sample sums rather than by the reads of a first value.
            mods.GetVoiceSourceRow(0, AudioSrc(2))[5] = std::numeric_limits<float>::quiet_NaN();
            mods.MarkSourcesChanged(ZoneMods::kAllSources);
            mods.SetCurrentVoice(31);
            RunBlock(mods);
            for (uint32_t v : {0u, 31u})
                for (uint32_t d = 0; d < kMixedRatePolyModulationsD; ++d)
                {
                    const float* row = mods.GetVoiceDestination(v, d);
                    for (uint32_t i = 0; i < (d < kAudioDestinations ? 44u : 1u); ++i)
                        ASSERT_TRUE(std::isfinite(row[i]))
                            << end << " " << sourceValue << " " << v << "," << d;
                }
            for (uint32_t d = 0; d < kMixedRatePolyModulationsD; ++d)
            {
                ASSERT_TRUE(std::isfinite(mods.GetGlobalDestination(d)[0])) << d;
                ASSERT_TRUE(std::isfinite(mods.GetValue(d))) << d;
            }
        }
}

// An owner whose modules write some sources between the matrix's two calls:
// the late destinations are summed by ProcessLate from the values written
// after Process, the others by Process; a late destination left without its
// ProcessLate stays pending and is summed by the next one.
TEST(KeyboardZoneModsTest, LateDestinationsAreSummedFromTheSourcesWrittenAfterTheBlockStarts)
{
    ZoneMods mods;
    const uint32_t early = ControlDst(3); // read by the modules that write the audio source
    const uint32_t late = AudioDst(4);    // read after them
    mods.SetLateDestinations(uint64_t{1} << late);
    mods.StartVoice(0);
    // With amount 1 and no side chain, the late row must equal its source sample by sample.
    Apply(mods, {{late, AudioSrc(3), 1.0f}, {early, ControlSrc(1), 0.5f}});
    float* written = mods.GetVoiceSourceRow(0, AudioSrc(3));
    const float* lateRow = mods.GetVoiceDestination(0, late);
    const float* earlyRow = mods.GetVoiceDestination(0, early);

    const float velocity[] = {0.4f, 0.8f};
    const float levels[] = {0.25f, 0.75f};
    for (uint32_t block = 0; block < 2; ++block)
    {
        SCOPED_TRACE(block);
        mods.GetVoiceSourceRow(0, ControlSrc(1))[0] = velocity[block];
        mods.MarkSourcesChanged(uint64_t{1} << ControlSrc(1));
        // Process must not sum this row for the late destination: the -1 would then show in the
        // output.
        FillRow(written, 44, -1.0f, 0.0f); // what the last block left
        RunBlock(mods);
        EXPECT_FLOAT_EQ(earlyRow[0], 0.5f * velocity[block]);
        FillRow(written, 44, levels[block], 0.01f);
        mods.ProcessLate();
        for (uint32_t i = 0; i < 44; ++i)
            ASSERT_FLOAT_EQ(lateRow[i], written[i]) << i;
    }

    // A block without its late pass: the next one sums what is pending.
    FillRow(written, 44, 0.5f, 0.0f);
    RunBlock(mods);
    // Still the first sample written in the loop's second block, not 0.5: Process alone leaves the
    // late row untouched.
    EXPECT_FLOAT_EQ(lateRow[0], 0.75f);
    RunBlock(mods);
    FillRow(written, 44, 0.125f, 0.0f);
    mods.ProcessLate();
    // One ProcessLate after two blocks is enough, and it reads the source as it is now, at 0.125.
    EXPECT_FLOAT_EQ(lateRow[0], 0.125f);
}

} // namespace
} // namespace Velkaro::Processor
