// ctest-labels: tsan
// The built engine library end to end, as the plug-in uses it: a sample
// file handed to zone 1 through the data path, held notes through the
// arpeggiator synchronised to the host tempo, the rendered result written
// as a WAV file, and every effect type switched into the zone's slot and
// into each global slot under both routings.
#include "EngineSession.h"
#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;

namespace
{

// The sample: whole cycles of a 441 Hz sine at 44.1 kHz, so it starts and
// ends at a zero crossing: 22 cycles (50 ms) make a note a click-free burst,
// 441 cycles looped end to end a steady tone.
constexpr int kSampleRate = 44100;
constexpr double kSampleHz = 441.0;
constexpr int kBurstFrames = 2200;
constexpr int kToneFrames = 44100;
constexpr float kSampleAmplitude = 0.5f;
constexpr uint8_t kRootNote = 69;

// Output of a burst stays above this while the note sounds.
constexpr float kOnsetLevel = 0.02f;

std::string WriteSineSample(const Velkaro::Testing::TempRoot& root, int frames = kBurstFrames,
                            bool looped = false)
{
    voices_test::WavSpec spec;
    spec.rate = kSampleRate;
    if (looped)
    {
        spec.rootNote = kRootNote;
        spec.loops.push_back({0, static_cast<std::uint32_t>(frames - 1)});
    }
    for (int i = 0; i < frames; ++i)
        spec.interleaved.push_back(
            kSampleAmplitude *
            static_cast<float>(std::sin(2.0 * std::numbers::pi * kSampleHz * i / kSampleRate)));
    const std::string path = root.File("sine.wav");
    voices_test::WriteWav(path, spec);
    return path;
}

// Zone 1 across the whole keyboard and velocity range, in tune, with open
// filter and full sustain, centred; the master at 0 dB. DACMode 0 plays the
// sample through the emulated converter, 1 as the file's own frames.
void SetUpZoneOne(EngineSession& session, float dacMode)
{
    using namespace Flat;
    session.Set(kMasterVolume, 1.0f);
    session.Set(Zone(1, kZoneDacMode), dacMode);
    // The host records of tuning and transposition at their centre (440 Hz,
    // no transposition), as the plug-in's defaults send them.
    session.Set(12596, 0.5f);
    session.Set(12597, 0.5f);
    session.Set(Zone(1, kZoneLowNote), 0.0f);
    session.Set(Zone(1, kZoneHighNote), 1.0f);
    session.Set(Zone(1, kZoneLowVel), 0.0f);
    session.Set(Zone(1, kZoneHighVel), 1.0f);
    session.Set(Zone(1, kZoneRootNote), Step(kRootNote, 128));
    session.Set(Zone(1, kZoneFilterFreq), 1.0f);
    session.Set(Zone(1, kZoneFilterEnvS), 1.0f);
    session.Set(Zone(1, kZoneVcaEnvS), 1.0f);
    session.Set(Zone(1, kZoneVcaAmp), 0.6f);
    session.Set(Zone(1, kZoneVcaPan), 0.5f);
    session.Block();
}

// Hands the sample to zone 1 and waits until a probe note sounds. A voice
// started before the sample arrived plays nothing, so the probe is struck
// again every 50 ms; blocks keep running meanwhile.
bool LoadSample(EngineSession& session, const std::string& path)
{
    if (!session.SetSamplePath(1, path))
        return false;
    const bool sounding = Velkaro::Testing::WaitUntil(
        [&]
        {
            session.NoteOff(kRootNote);
            session.NoteOn(kRootNote);
            return session.RenderUntilSound(1e-3f, std::chrono::milliseconds(50));
        });
    session.NoteOff(kRootNote);
    session.Render(0.2);
    return sounding;
}

// A session that plays, has its LFO routes switched on and off at random
// (every engine block, about 32 samples) and is prepared again at other
// rates and block sizes: nothing is written into the buffers a new rate
// replaced (the sanitizer pass catches it), and the output stays finite.
TEST(EngineReprepare, LfoRoutesSwitchingAcrossNewRatesKeepTheEngineWhole)
{
    using namespace Flat;
    // Zone 1's matrix entries from its LFO (source 0) to the cutoff, the
    // resonance and the pan: amounts at 0.5 are off.
    const uint32_t routes[] = {Zone(1, 279 + 1 * 14), Zone(1, 279 + 2 * 14), Zone(1, 279 + 5 * 14)};
    Velkaro::Testing::TempRoot root("tavorin-engine-reprepare");
    EngineSession session(44100.0f, 120.0f);
    SetUpZoneOne(session, 1.0f);
    ASSERT_TRUE(LoadSample(session, WriteSineSample(root, kToneFrames, true)));
    std::mt19937 random(52);
    auto automate = [&](double seconds)
    {
        const auto blocks = static_cast<uint32_t>(seconds * session.Rate() / session.Frames()) + 1;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            for (const uint32_t route : routes)
                if (random() % 2 == 0)
                    session.Set(route,
                                random() % 3 == 0 ? 0.5f : static_cast<float>(random() % 101) / 100.0f);
            ASSERT_TRUE(session.Block());
        }
    };
    for (uint8_t n = 0; n < 6; ++n)
        session.NoteOn(static_cast<uint8_t>(kRootNote + 2 * n));
    automate(0.2);
    for (const float rate : {96000.0f, 48000.0f, 44100.0f, 96000.0f})
    {
        SCOPED_TRACE(::testing::Message() << "prepared again at " << rate << " Hz");
        for (const uint32_t route : routes)
            session.Set(route, 0.5f);
        ASSERT_TRUE(session.Render(0.01));
        ASSERT_TRUE(session.PrepareAgain(rate));
        session.Set(routes[0], 0.9f);
        for (uint8_t n = 0; n < 6; ++n)
            session.NoteOn(static_cast<uint8_t>(kRootNote + 2 * n));
        automate(0.1);
    }
    const auto finite = [](const std::vector<float>& x)
    { return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); }); };
    EXPECT_TRUE(finite(session.Left()));
    EXPECT_TRUE(finite(session.Right()));
}

void StartArpeggio(EngineSession& session, uint32_t rateStep)
{
    using namespace Flat;
    session.Set(kArpSeqMode, 1.0f);
    session.Set(kArpMidiSync, 1.0f);
    session.Set(kArpRateSynced, Step(rateStep, 12));
    session.NoteOn(60);
    session.NoteOn(64);
    session.NoteOn(67);
}

struct Range
{
    std::size_t mBegin;
    std::size_t mEnd;
};

double Peak(const EngineSession& session, Range range)
{
    double peak = 0.0;
    for (std::size_t i = range.mBegin; i < range.mEnd; ++i)
        peak = std::max({peak, std::fabs(static_cast<double>(session.Left()[i])),
                         std::fabs(static_cast<double>(session.Right()[i]))});
    return peak;
}

double Rms(const EngineSession& session, Range range)
{
    double sum = 0.0;
    for (std::size_t i = range.mBegin; i < range.mEnd; ++i)
        sum += static_cast<double>(session.Left()[i]) * session.Left()[i] +
               static_cast<double>(session.Right()[i]) * session.Right()[i];
    return std::sqrt(sum / (2.0 * static_cast<double>(range.mEnd - range.mBegin)));
}

// First frame that is not finite, or the end.
std::size_t FirstNonFinite(const EngineSession& session, Range range)
{
    for (std::size_t i = range.mBegin; i < range.mEnd; ++i)
        if (!std::isfinite(session.Left()[i]) || !std::isfinite(session.Right()[i]))
            return i;
    return range.mEnd;
}

// Largest step between neighbouring frames of either channel.
double LargestJump(const EngineSession& session, Range range)
{
    double jump = 0.0;
    for (std::size_t i = std::max<std::size_t>(range.mBegin, 1); i < range.mEnd; ++i)
        jump = std::max({jump, std::fabs(static_cast<double>(session.Left()[i]) - session.Left()[i - 1]),
                         std::fabs(static_cast<double>(session.Right()[i]) - session.Right()[i - 1])});
    return jump;
}

// Frames where a burst starts: output above the onset level after at least
// `gap` quiet frames.
std::vector<std::size_t> Onsets(const EngineSession& session, Range range, std::size_t gap)
{
    std::vector<std::size_t> onsets;
    std::size_t quiet = gap;
    for (std::size_t i = range.mBegin; i < range.mEnd; ++i)
    {
        const bool loud = std::fabs(session.Left()[i]) > kOnsetLevel;
        if (loud && quiet >= gap)
            onsets.push_back(i);
        quiet = loud ? 0 : quiet + 1;
    }
    return onsets;
}

void WriteResult(const EngineSession& session, const std::string& path)
{
    voices_test::WavSpec spec;
    spec.channels = 2;
    spec.rate = static_cast<int>(session.Rate());
    spec.interleaved.reserve(2 * session.Captured());
    for (std::size_t i = 0; i < session.Captured(); ++i)
    {
        spec.interleaved.push_back(session.Left()[i]);
        spec.interleaved.push_back(session.Right()[i]);
    }
    voices_test::WriteWav(path, spec);
}

struct TempoCase
{
    float mRate;
    float mTempo;
    uint32_t mRateStep; // index into the arpeggiator's synced lengths
    double mBars;       // that length
};

class EngineArpeggio : public ::testing::TestWithParam<TempoCase>
{
};

} // namespace

// A few seconds of arpeggiated chord: audible, finite, within full scale
// headroom, written out, and the bursts start one synced step apart: the
// step taken at the block start, so within one engine block of the exact
// time.
TEST_P(EngineArpeggio, RendersArpeggiatedNotesOnTheHostTempo)
{
    const TempoCase c = GetParam();
    Velkaro::Testing::TempRoot root("tavorin-e2e");
    EngineSession session(c.mRate, c.mTempo);
    SetUpZoneOne(session, 0.0f);
    ASSERT_TRUE(LoadSample(session, WriteSineSample(root))) << "the sample never sounded";

    StartArpeggio(session, c.mRateStep);
    const std::size_t start = session.Captured();
    ASSERT_TRUE(session.Render(3.0));
    const Range all{start, session.Captured()};

    const std::string output = root.File("arpeggio.wav");
    WriteResult(session, output);
    EXPECT_GT(std::filesystem::file_size(output), 2u * 4u * session.Captured());

    ASSERT_EQ(FirstNonFinite(session, all), all.mEnd) << "output not finite";
    EXPECT_GT(Rms(session, all), 0.01);
    EXPECT_LT(Peak(session, all), 2.0);

    const double step = c.mBars * 4.0 * 60.0 / c.mTempo * c.mRate; // frames
    const auto gap = static_cast<std::size_t>(0.01 * c.mRate);
    const std::vector<std::size_t> onsets = Onsets(session, all, gap);
    const auto expectedCount = static_cast<std::size_t>(3.0 * c.mRate / step);
    ASSERT_GE(onsets.size() + 1, expectedCount) << "bursts found: " << onsets.size();
    ASSERT_LE(onsets.size(), expectedCount + 1);
    const double tolerance = session.Frames() + 2.0;
    for (std::size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR(static_cast<double>(onsets[i] - onsets[i - 1]), step, tolerance)
            << "between bursts " << i;
    // The steps do not drift: the last burst is where the first one and the
    // count put it.
    EXPECT_NEAR(static_cast<double>(onsets.back() - onsets.front()),
                step * static_cast<double>(onsets.size() - 1), tolerance);
}

INSTANTIATE_TEST_SUITE_P(RatesAndTempos, EngineArpeggio,
                         ::testing::Values(TempoCase{44100.0f, 120.0f, 7, 1.0 / 16.0},
                                           TempoCase{44100.0f, 150.0f, 5, 1.0 / 8.0},
                                           TempoCase{96000.0f, 120.0f, 7, 1.0 / 16.0}));

namespace
{

enum class Slot
{
    kZone,
    kGlobal1,
    kGlobal2,
    kGlobal3,
};

struct EffectCase
{
    const char* mName;
    Slot mSlot;
    float mRouting; // "FX_Routing": 0 serial, 1 parallel
};

uint32_t SlotIndex(Slot slot, uint32_t local)
{
    if (slot == Slot::kZone)
        return Flat::Zone(1, Flat::kZoneSlot + local);
    return Flat::GlobalSlot(static_cast<uint32_t>(slot) - 1, local);
}

class EngineEffectSlots : public ::testing::TestWithParam<EffectCase>
{
};

} // namespace

// Every type of the slot, each switched in from no effect and back out
// again while a chord is held on a looped tone: the output stays finite
// and bounded, and with the slot's type fade on, no switch steps harder
// than the dry tone or the type's own steady output does (a click would).
// The tone holds still on purpose: note starts step as hard as a click.
TEST_P(EngineEffectSlots, EveryTypeRendersBoundedAndSwitchesWithoutAClick)
{
    const EffectCase c = GetParam();
    Velkaro::Testing::TempRoot root("tavorin-e2e");
    // The file's own frames: the emulated converter's steps would hide a
    // click among its own.
    EngineSession session(44100.0f, 120.0f);
    SetUpZoneOne(session, 1.0f);
    ASSERT_TRUE(LoadSample(session, WriteSineSample(root, kToneFrames, true))) << "the sample never sounded";

    const bool zone = c.mSlot == Slot::kZone;
    const uint32_t typeIndex = zone ? Flat::kZoneSlotType : Flat::kGlobalSlotType;
    const uint32_t typeCount = zone ? Flat::kZoneSlotTypeCount : Flat::kGlobalSlotTypeCount;
    session.Set(SlotIndex(c.mSlot, zone ? Flat::kZoneSlotFade - Flat::kZoneSlot : Flat::kGlobalSlotFade),
                1.0f);
    session.Set(Flat::kFxEnable, 1.0f);
    session.Set(Flat::kFxRouting, c.mRouting);
    session.Set(Flat::Zone(1, Flat::kZonePolyphony), 1.0f);
    session.Set(Flat::Zone(1, Flat::kZoneLoop), 1.0f);
    session.Block();
    session.NoteOn(60);
    session.NoteOn(64);
    session.NoteOn(67);
    session.Render(0.1);

    // A switch stretch covers the fade out, the fade in and a block.
    constexpr double kReference = 0.1;
    constexpr double kSwitch = 0.08;
    constexpr double kBound = 4.0;
    constexpr double kJumpMargin = 1.25;
    constexpr double kJumpSlack = 0.01;

    auto stretch = [&](double seconds)
    {
        const std::size_t begin = session.Captured();
        session.Render(seconds);
        return Range{begin, session.Captured()};
    };
    const double dryJump = LargestJump(session, stretch(kReference));
    for (uint32_t type = 1; type < typeCount; ++type)
    {
        session.Set(SlotIndex(c.mSlot, typeIndex), Flat::Step(type, typeCount));
        const Range switchIn = stretch(kSwitch);
        const Range steady = stretch(kReference);
        session.Set(SlotIndex(c.mSlot, typeIndex), 0.0f);
        const Range switchOut = stretch(kSwitch);

        const Range whole{switchIn.mBegin, switchOut.mEnd};
        ASSERT_EQ(FirstNonFinite(session, whole), whole.mEnd) << "type " << type << ": output not finite";
        EXPECT_LT(Peak(session, whole), kBound) << "type " << type;
        EXPECT_GT(Rms(session, steady), 1e-3) << "type " << type << " silences the slot";

        const double limit = kJumpMargin * std::max(dryJump, LargestJump(session, steady)) + kJumpSlack;
        EXPECT_LE(LargestJump(session, switchIn), limit) << "type " << type << " switched in";
        EXPECT_LE(LargestJump(session, switchOut), limit) << "type " << type << " switched out";
    }
}

INSTANTIATE_TEST_SUITE_P(ZoneAndGlobalSlots, EngineEffectSlots,
                         ::testing::Values(EffectCase{"Zone", Slot::kZone, 0.0f},
                                           EffectCase{"FX1Serial", Slot::kGlobal1, 0.0f},
                                           EffectCase{"FX2Serial", Slot::kGlobal2, 0.0f},
                                           EffectCase{"FX3Serial", Slot::kGlobal3, 0.0f},
                                           EffectCase{"FX1Parallel", Slot::kGlobal1, 1.0f},
                                           EffectCase{"FX2Parallel", Slot::kGlobal2, 1.0f},
                                           EffectCase{"FX3Parallel", Slot::kGlobal3, 1.0f}),
                         [](const ::testing::TestParamInfo<EffectCase>& info) { return info.param.mName; });

namespace
{

// Zone-local records of the random sources: the player's start point
// ("PhaseRetrigMode" 1: a random point per note), the LFO's random rate
// spread and its depth on the amplifier.
constexpr uint32_t kZoneRandomStart = 66;
constexpr uint32_t kZoneLfoVariation = 121;
constexpr uint32_t kZoneLfoToVca = 13;
constexpr uint8_t kRepeatNote = 69;
constexpr double kRepeatSeconds = 0.15;

// Offline, zone 1 with both random sources on and its sample handed over.
bool SetUpRandomisedZone(EngineSession& session, const std::string& path)
{
    using namespace Flat;
    session.SetOffline(true);
    SetUpZoneOne(session, 1.0f);
    session.Set(Zone(1, kZoneRandomStart), 1.0f);
    session.Set(Zone(1, kZoneLfoVariation), 1.0f);
    session.Set(Zone(1, kZoneLfoToVca), 0.8f);
    return session.SetSamplePath(1, path);
}

// Offline: the same note struck four times on the looped tone with both
// random sources on; the sample arrives in the first block. The frames
// where the notes start.
std::vector<std::size_t> PlayRandomisedRepeats(EngineSession& session, const std::string& path)
{
    std::vector<std::size_t> starts;
    if (!SetUpRandomisedZone(session, path))
        return starts;
    for (int i = 0; i < 4; ++i)
    {
        starts.push_back(session.Captured());
        session.NoteOn(kRepeatNote);
        session.Render(kRepeatSeconds);
        session.NoteOff(kRepeatNote);
        session.Render(0.05);
    }
    return starts;
}

} // namespace

// Every random source restarts from the engine's seed at a reset, and a
// converted sample's dither follows the sample: a second processor given
// the same records and notes renders the same bits. Within one render the
// sources do draw: the repeats of one note differ.
TEST(EngineRepeatability, RandomSourcesRenderTheSameBitsInASecondProcessor)
{
    Velkaro::Testing::TempRoot root("tavorin-e2e");
    const std::string path = WriteSineSample(root, kToneFrames, true);
    EngineSession first(48000.0f, 120.0f);
    EngineSession second(48000.0f, 120.0f);
    const std::vector<std::size_t> starts = PlayRandomisedRepeats(first, path);
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(PlayRandomisedRepeats(second, path), starts);
    ASSERT_EQ(first.Captured(), second.Captured());
    EXPECT_TRUE(first.Left() == second.Left()) << "left channels differ";
    EXPECT_TRUE(first.Right() == second.Right()) << "right channels differ";

    const auto length = static_cast<std::size_t>(0.1 * 48000.0);
    EXPECT_GT(Rms(first, Range{starts[0], starts[0] + length}), 1e-3) << "the first repeat is silent";
    const auto sameAs = [&](std::size_t a, std::size_t b)
    {
        return std::equal(first.Left().begin() + static_cast<std::ptrdiff_t>(a),
                          first.Left().begin() + static_cast<std::ptrdiff_t>(a + length),
                          first.Left().begin() + static_cast<std::ptrdiff_t>(b));
    };
    EXPECT_FALSE(sameAs(starts[1], starts[2]) && sameAs(starts[2], starts[3]))
        << "the repeats do not draw from the random sources";
}

// Offline the first note sounds even when it arrives in the same block as
// its sample: the block waits for the zone's loader before the note starts.
TEST(EngineOffline, FirstNoteSoundsInTheBlockItsSampleArrivesIn)
{
    Velkaro::Testing::TempRoot root("tavorin-e2e");
    EngineSession session(48000.0f, 120.0f);
    session.SetOffline(true);
    SetUpZoneOne(session, 0.0f);
    const std::size_t start = session.Captured();
    ASSERT_TRUE(session.SetSamplePath(1, WriteSineSample(root, kToneFrames, true)));
    session.NoteOn(kRootNote);
    ASSERT_TRUE(session.Render(0.05));
    EXPECT_GT(Peak(session, Range{start, start + 4 * session.Frames()}), kOnsetLevel)
        << "the first blocks of the note are silent";
}

namespace
{

// A zone of 32 voices with both random sources on, its sample in place
// (offline, so the first block waits for it); then `history` notes struck
// and released in real time, as a host plays before it renders; then an
// offline run of one note. The frame where that run starts.
std::size_t PlayAnOfflineRunAfter(EngineSession& session, const std::string& path, int history)
{
    session.Set(Flat::Zone(1, Flat::kZonePolyphony), 1.0f);
    if (!SetUpRandomisedZone(session, path))
        return 0;
    session.Block();
    session.SetOffline(false);
    for (int i = 0; i < history; ++i)
    {
        session.NoteOn(static_cast<uint8_t>(kRepeatNote + i % 3));
        session.Render(0.05);
    }
    for (int i = 0; i < 3; ++i)
        session.NoteOff(static_cast<uint8_t>(kRepeatNote + i));
    session.Render(0.02);
    session.StartOfflineRun();
    const std::size_t start = session.Captured();
    session.NoteOn(kRepeatNote);
    session.Render(kRepeatSeconds);
    session.NoteOff(kRepeatNote);
    session.Render(0.05);
    return start;
}

} // namespace

// An offline run starts from the engine's reset state: what the host played
// before it (notes still releasing, the voices they took) is no part of its
// sound, so the same run after different histories renders the same bits.
TEST(EngineOffline, ARunSoundsTheSameWhateverWasPlayedBeforeIt)
{
    Velkaro::Testing::TempRoot root("tavorin-e2e");
    const std::string path = WriteSineSample(root, kToneFrames, true);
    std::vector<std::vector<float>> runs;
    for (const int history : {0, 1, 5})
    {
        SCOPED_TRACE("after " + std::to_string(history) + " notes");
        EngineSession session(48000.0f, 120.0f);
        const std::size_t start = PlayAnOfflineRunAfter(session, path, history);
        ASSERT_GT(start, 0u) << "the zone took no sample";
        std::vector<float> run(session.Left().begin() + static_cast<std::ptrdiff_t>(start),
                               session.Left().end());
        run.insert(run.end(), session.Right().begin() + static_cast<std::ptrdiff_t>(start),
                   session.Right().end());
        ASSERT_GT(Rms(session, Range{start, start + 4800}), 1e-3) << "the run is silent";
        if (!runs.empty())
        {
            ASSERT_EQ(run.size(), runs.front().size());
            const auto differ = std::mismatch(run.begin(), run.end(), runs.front().begin());
            EXPECT_TRUE(differ.first == run.end())
                << "differs from the run after no notes from sample " << (differ.first - run.begin());
        }
        runs.push_back(std::move(run));
    }
}
