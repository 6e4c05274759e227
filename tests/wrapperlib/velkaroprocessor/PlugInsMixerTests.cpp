// ctest-labels: tsan
#include "HostingFixtures.h"

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace Velkaro::WrapperLib;
using namespace Velkaro::WrapperLib::Testing;

// The three processing objects as the plug-in object owns them, over one or
// three processors of the given library.
struct Hosting
{
    Hosting(const std::string& folder, const std::string& file, uint32_t processors = 1)
    {
        slots.SetLibraryFolders({folder});
        std::vector<ProcessorEntry> entries;
        for (uint32_t i = 0; i < processors; ++i)
            entries.push_back(
                ProcessorEntry{file, "engine" + std::to_string(i), static_cast<int32_t>(i), i == 0});
        EXPECT_TRUE(slots.Init(&store, entries));
        slots.SetHostingParams(&params);
        loaded = slots.LoadPlugInsFactories();
        processData.SetHostingParams(&params);
        processData.SetUp(&store);
    }

    ParameterStore store;
    TableHostingParams params;
    PlugInsManager slots;
    ProcessDataManager processData;
    PlugInsMixer mixer{processData, slots};
    bool loaded = false;
};

TEST(PlugInsMixer, NoteIsHeardExactlyOneEngineBlockLateAtAnyHostBlockSize)
{
    for (int32_t hostSize : {1, 17, 64, 512, 4096})
    {
        SCOPED_TRACE(hostSize);
        Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
        ASSERT_TRUE(hosting.loaded);
        hosting.mixer.SetUpProcessing(44100.0f);
        hosting.mixer.SetProcessing(true);
        const uint32_t latency = hosting.mixer.GetLatencySamples();
        ASSERT_EQ(latency, 32u);
        std::vector<float> rendered;
        for (int block = 0; rendered.size() < 8192; ++block)
        {
            HostAudio audio(hostSize);
            if (block == 0)
                audio.events.NoteOn(0, 60, 1.0f);
            ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
            rendered.insert(rendered.end(), audio.left.begin(), audio.left.end());
        }
        for (std::size_t i = 0; i < 8192; ++i)
            ASSERT_EQ(rendered[i], i < latency ? 0.0f : 0.5f) << "frame " << i;
        hosting.mixer.SetProcessing(false);
    }
}

// The set-up answers the readout period it takes: 30 ms of audio at the
// rate.
TEST(PlugInsMixer, SetUpAnswersThirtyMillisecondsOfFrames)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    struct Case
    {
        float rate;
        float frames;
    };
    for (const Case& c : {Case{44100.0f, 1323.0f}, Case{48000.0f, 1440.0f}, Case{96000.0f, 2880.0f}})
        EXPECT_FLOAT_EQ(hosting.mixer.SetUpProcessing(c.rate), c.frames) << c.rate;
}

// The processing load reaches the editor every half second of audio: at
// the end of the first block with which half the rate's frames or more have
// played since the last time, and not while no editor shows it. The blocks
// are timed only for a load that is shown: an editor shown after a half
// second that found it hidden sees the load measured over the half second
// after the next one, never a value from before.
TEST(PlugInsMixer, CpuLoadIsSentEveryHalfSecondOfAudio)
{
    constexpr uint32_t kLoadId = 4242;
    struct Case
    {
        float rate;
        int32_t frames;
        int shownFrom;              // block number, from 1; 0: never
        std::vector<int> sentAfter; // block numbers, from 1
    };
    const Case cases[] = {
        {48000.0f, 4000, 1, {6, 12, 18}},                                // 24000 frames exactly
        {48000.0f, 3500, 1, {7, 14}},                                    // 24500 frames
        {44100.0f, 2205, 1, {10, 20}},                                   // 22050 frames exactly
        {44100.0f, 2204, 1, {11, 22}},                                   // 24244 frames, none carried over
        {48000.0f, 4000, 0, {}},          {48000.0f, 4000, 8, {18, 24}}, // hidden at block 6, seen at 12
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, blocks of " + std::to_string(c.frames));
        Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
        ASSERT_TRUE(hosting.loaded);
        hosting.store.mDisplayActive = c.shownFrom == 1;
        hosting.mixer.SetCpuLoadParameterId(kLoadId);
        hosting.mixer.SetUpProcessing(c.rate);
        hosting.mixer.SetProcessing(true);
        const int blocks = c.sentAfter.empty() ? 20 : c.sentAfter.back();
        std::vector<int> sentAfter;
        for (int block = 1; block <= blocks; ++block)
        {
            if (block == c.shownFrom)
                hosting.store.mDisplayActive = true;
            HostAudio audio(c.frames);
            ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
            hosting.store.mFromEngine.clear();
            hosting.processData.timerCallback();
            for (const auto& [id, value] : hosting.store.mFromEngine)
                if (id == kLoadId)
                {
                    sentAfter.push_back(block);
                    // Blocks that were timed: a block takes some time.
                    EXPECT_GT(value, 0.0f);
                    EXPECT_LE(value, 1.0f);
                }
        }
        EXPECT_EQ(sentAfter, c.sentAfter);
        hosting.mixer.SetProcessing(false);
    }
}

TEST(PlugInsMixer, RefusesBlocksItCannotRender)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    hosting.mixer.SetUpProcessing(48000.0f);
    hosting.mixer.SetProcessing(true);
    struct Case
    {
        int32_t frames;
        bool rendered;
    };
    for (const Case& c : {Case{4096, true}, Case{4097, true}, Case{0, true}, Case{-1, false}})
    {
        HostAudio audio(std::max(c.frames, 1));
        audio.data.numSamples = c.frames;
        EXPECT_EQ(hosting.mixer.Process(audio.data, false), c.rendered) << c.frames;
    }
    // A slot locked by a controlling thread keeps the whole block away.
    hosting.mixer.LockSlot(true, 0);
    HostAudio audio(64);
    EXPECT_FALSE(hosting.mixer.Process(audio.data, false));
    hosting.mixer.LockSlot(false, 0);
    EXPECT_TRUE(hosting.mixer.Process(audio.data, false));
}

// A part of a host block renders when it holds at least one of the block's
// frames, a single frame at either end included; a part reaching outside
// the block is refused.
TEST(PlugInsMixer, RendersPartsOfABlockDownToOneFrame)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    hosting.mixer.SetUpProcessing(48000.0f);
    hosting.mixer.SetProcessing(true);
    struct Case
    {
        int32_t start;
        int32_t frames;
        bool rendered;
    };
    for (const Case& c : {Case{0, 1, true}, Case{63, 1, true}, Case{0, 64, true}, Case{10, 20, true},
                          Case{0, 0, false}, Case{-1, 2, false}, Case{60, 5, false}})
    {
        HostAudio audio(64);
        EXPECT_EQ(hosting.mixer.ProcessPart(audio.data, c.start, c.frames, false, false), c.rendered)
            << c.start << " + " << c.frames;
    }
}

// A host's notes and automation points, each at its frame of the whole
// render.
struct HostNote
{
    int32_t frame;
    int16_t pitch;
    bool on;
};
struct HostPoint
{
    int32_t frame;
    double value;
};

// `total` frames rendered in host blocks of `block` frames, the notes and
// the points of parameter `param` handed to the block holding their frame.
std::vector<float> RenderInHostBlocks(Hosting& hosting, int32_t total, int32_t block,
                                      const std::vector<HostNote>& notes, uint32_t param = 0,
                                      const std::vector<HostPoint>& points = {})
{
    std::vector<float> rendered;
    for (int32_t start = 0; start < total; start += block)
    {
        const int32_t frames = std::min(block, total - start);
        HostAudio audio(frames);
        for (const HostNote& note : notes)
            if (note.frame >= start && note.frame < start + frames)
            {
                if (note.on)
                    audio.events.NoteOn(0, note.pitch, 1.0f, note.frame - start);
                else
                    audio.events.NoteOff(0, note.pitch, note.frame - start);
            }
        HostParameterChanges changes;
        std::vector<std::pair<Steinberg::int32, double>> inBlock;
        for (const HostPoint& point : points)
            if (point.frame >= start && point.frame < start + frames)
                inBlock.emplace_back(point.frame - start, point.value);
        if (!inBlock.empty())
            changes.Add(param, inBlock);
        audio.data.inputParameterChanges = &changes;
        EXPECT_TRUE(hosting.mixer.Process(audio.data, false)) << "block at " << start;
        rendered.insert(rendered.end(), audio.left.begin(), audio.left.end());
    }
    return rendered;
}

// Blocks longer than the mixer's buffers play: the host's notes (a note-off
// too, which ends the note) and automation sound at the frames they sound
// at in 512-frame blocks, sample for sample, wherever the mixer cuts the
// block.
TEST(PlugInsMixer, LongHostBlocksPlayAsTheSameFramesInShortBlocks)
{
    const std::vector<HostNote> notes = {{100, 60, true},   {4090, 62, true},  {4100, 62, false},
                                         {5000, 60, false}, {9000, 64, true},  {12289, 64, false},
                                         {16383, 65, true}, {20000, 65, false}};
    // Single points, each alone in its host block in every render: each
    // ramps from the value held to its own from the start of the host block
    // (or of the piece of it) that holds it, 4096 and 16384 in every render.
    const std::vector<HostPoint> points = {{4196, 0.25}, {16500, 0.75}};
    for (const int32_t hostSize : {8192, 16384})
    {
        SCOPED_TRACE(hostSize);
        const auto render = [&](int32_t block)
        {
            Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
            EXPECT_TRUE(hosting.loaded);
            const uint32_t gain = hosting.params.Add(0, false, "Gain", "Gain");
            hosting.store.mValues[gain] = 0.5f;
            EXPECT_TRUE(hosting.slots.BindParameters(0, 0));
            hosting.mixer.SetUpProcessing(44100.0f);
            hosting.mixer.SetProcessing(true);
            return RenderInHostBlocks(hosting, 2 * 16384, block, notes, gain, points);
        };
        const std::vector<float> expected = render(512);
        const std::vector<float> rendered = render(hostSize);
        ASSERT_EQ(rendered.size(), expected.size());
        // The reference sounds where the notes are and is silent after them.
        ASSERT_EQ(expected[132], 0.5f);
        ASSERT_EQ(expected[4300], 0.25f);
        ASSERT_EQ(expected[6000], 0.0f);
        ASSERT_EQ(expected[12400], 0.0f);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(rendered[i], expected[i]) << "frame " << i;
    }
}

// Automation whose line crosses the mixer's cut is read on the host's line
// at every engine block: the engine's value at each block start is the
// line's value there (the test engine plays its gain one block late).
TEST(PlugInsMixer, AutomationAcrossTheCutOfALongBlockFollowsTheHostsLine)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    const uint32_t gain = hosting.params.Add(0, false, "Gain", "Gain");
    hosting.store.mValues[gain] = 0.5f;
    ASSERT_TRUE(hosting.slots.BindParameters(0, 0));
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    const uint32_t latency = hosting.mixer.GetLatencySamples();
    const auto line = [](double frame)
    {
        if (frame <= 3000.0)
            return 0.2;
        if (frame >= 9000.0)
            return 0.8;
        return 0.2 + 0.6 * (frame - 3000.0) / 6000.0;
    };
    const std::vector<float> rendered = RenderInHostBlocks(hosting, 12288, 12288, {{0, 60, true}}, gain,
                                                           {{0, 0.2}, {3000, 0.2}, {9000, 0.8}});
    for (uint32_t frame = latency; frame < rendered.size(); ++frame)
    {
        const uint32_t blockStart = (frame - latency) / latency * latency;
        ASSERT_NEAR(rendered[frame], line(blockStart), 1e-5) << "frame " << frame;
    }
}

// The mixer hands the carried notes to the engine with the next block it
// renders, and only with that one.
TEST(PlugInsMixer, NotesOfAHostCallWithoutAudioReachTheEngineOnce)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    HostAudio empty(0);
    empty.events.NoteOn(0, 60, 1.0f, 0);
    hosting.mixer.CarryHostEvents(&empty.events);
    HostAudio next(64);
    ASSERT_TRUE(hosting.mixer.Process(next.data, false));
    EXPECT_EQ(hosting.mixer.GetSlotData(0).mEventCount, 1u);
    HostAudio after(64);
    ASSERT_TRUE(hosting.mixer.Process(after.data, false));
    EXPECT_EQ(hosting.mixer.GetSlotData(0).mEventCount, 0u);
}

// The engine hears that the render is offline (and may wait for its
// samples) only when the host says so; prefetching is played in real time.
TEST(PlugInsMixer, OnlyAnOfflineHostMarksTheEngineBlocksOffline)
{
    struct Case
    {
        Steinberg::Vst::ProcessModes mode;
        int32_t offline;
    };
    for (const Case& c : {Case{Steinberg::Vst::kRealtime, 0}, Case{Steinberg::Vst::kPrefetch, 0},
                          Case{Steinberg::Vst::kOffline, 1}})
    {
        Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
        ASSERT_TRUE(hosting.loaded);
        hosting.mixer.SetUpProcessing(44100.0f);
        hosting.mixer.SetProcessing(true);
        HostAudio audio(64);
        audio.data.processMode = c.mode;
        ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
        EXPECT_EQ(hosting.mixer.GetSlotData(0).mOffline, c.offline) << c.mode;
        EXPECT_EQ(hosting.mixer.GetSlotData(0).mLegacyOffline, c.offline) << c.mode;
    }
}

// Offline too: a host rendering offline reads the parameters as well.
TEST(PlugInsMixer, EngineValuesAreReadBackEvery30msOfAudioInEveryMode)
{
    struct Case
    {
        Steinberg::Vst::ProcessModes mode;
        bool readBack;
    };
    for (const Case& c : {Case{Steinberg::Vst::kRealtime, true}, Case{Steinberg::Vst::kPrefetch, true},
                          Case{Steinberg::Vst::kOffline, true}})
    {
        Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
        ASSERT_TRUE(hosting.loaded);
        HostingParamInfo listener;
        listener.engineListener = true;
        hosting.params.Add(0, false, "Gain", "Gain", listener);
        ASSERT_TRUE(hosting.slots.BindParameters(0, 0));
        ASSERT_EQ(hosting.slots.SwapReadoutLists()[0].mFirst.size(), 1u);
        hosting.mixer.SetUpProcessing(44100.0f);
        hosting.mixer.SetProcessing(true);
        ASSERT_TRUE(hosting.slots.GetHandler(0)->SetParameter(0, 0.875f));
        // 2048 frames: more than the 1323 of 30 ms at 44.1 kHz.
        for (int block = 0; block < 4; ++block)
        {
            HostAudio audio(512);
            audio.data.processMode = c.mode;
            ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
        }
        const ReadoutLists& lists = hosting.slots.SwapReadoutLists();
        ASSERT_EQ(lists[0].mFirst.size(), 1u);
        EXPECT_EQ(lists[0].mFirst[0].mValue == 0.875f, c.readBack) << c.mode;
        hosting.mixer.SetProcessing(false);
    }
}

// The values are read back once more than a whole period (1323 frames at
// 44.1 kHz) has been played, not as soon as the period is reached.
TEST(PlugInsMixer, EngineValuesAreReadBackOnceMoreThanAPeriodHasPlayed)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    HostingParamInfo listener;
    listener.engineListener = true;
    hosting.params.Add(0, false, "Gain", "Gain", listener);
    ASSERT_TRUE(hosting.slots.BindParameters(0, 0));
    hosting.mixer.SetUpProcessing(44100.0f);
    ASSERT_EQ(hosting.mixer.GetReadoutPeriod(), 1323u);
    hosting.mixer.SetProcessing(true);
    hosting.slots.SwapReadoutLists();
    ASSERT_TRUE(hosting.slots.GetHandler(0)->SetParameter(0, 0.875f));
    for (int block = 0; block < 3; ++block)
    {
        HostAudio audio(441);
        ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
    }
    EXPECT_FALSE(hosting.slots.HasNewReadouts()) << "read back after exactly one period";
    HostAudio audio(4);
    ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
    EXPECT_TRUE(hosting.slots.HasNewReadouts());
    hosting.mixer.SetProcessing(false);
}

TEST(PlugInsMixer, EmptySlotRendersNothingAndSaysSo)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, "libnotThere.so");
    EXPECT_FALSE(hosting.loaded);
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    HostAudio audio(256);
    EXPECT_FALSE(hosting.mixer.Process(audio.data, false));
    EXPECT_EQ(hosting.mixer.GetLatencySamples(), 0u);
}

// The blocks keep the slot's handler they found until the slot's handler
// changes: a change after a stretch of blocks that brought nothing is the
// one the next block runs, even when the slot was emptied and filled again
// between two blocks (the new handler may stand where the old one stood).
TEST(PlugInsMixer, AHandlerChangedAfterIdleBlocksIsTheOneTheNextBlockRuns)
{
    enum class Change
    {
        kEmpty,
        kRefill,
        kEmptyAndRefill,
    };
    struct Case
    {
        const char* what;
        std::vector<Change> changes;
        bool processed;
        float level; // of the next block's every frame
    };
    const Case cases[] = {
        {"emptied", {Change::kEmpty}, false, 0.0f},
        {"a new handler, no note held", {Change::kRefill}, true, 0.0f},
        {"emptied and filled again", {Change::kEmptyAndRefill}, true, 0.0f},
        {"emptied, a block, filled again", {Change::kEmpty, Change::kRefill}, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
        ASSERT_TRUE(hosting.loaded);
        hosting.mixer.SetUpProcessing(44100.0f);
        hosting.mixer.SetProcessing(true);
        for (int block = 0; block < 40; ++block)
        {
            HostAudio audio(64);
            if (block == 0)
                audio.events.NoteOn(0, 60, 1.0f);
            ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
            if (block > 0)
                ASSERT_EQ(audio.left.back(), 0.5f) << "the held note, block " << block;
        }
        for (std::size_t step = 0; step < c.changes.size(); ++step)
        {
            if (step > 0)
            {
                HostAudio between(64);
                hosting.mixer.Process(between.data, false);
            }
            if (c.changes[step] != Change::kRefill)
                ASSERT_TRUE(hosting.slots.InitPlugin(-1, 0, kOwnInstrumentId));
            if (c.changes[step] != Change::kEmpty)
                ASSERT_TRUE(hosting.slots.InitPlugin(0, 0, kOwnInstrumentId));
        }
        HostAudio next(64);
        EXPECT_EQ(hosting.mixer.Process(next.data, false), c.processed);
        if (c.processed)
            EXPECT_TRUE(std::all_of(next.left.begin(), next.left.end(),
                                    [&c](float frame) { return frame == c.level; }))
                << "first frame " << next.left.front();
        hosting.mixer.SetProcessing(false);
    }
}

// The rate used is logged with six decimals.
TEST(PlugInsMixer, SampleRatesOutsideTheEnginesRangeFallBackTo44100)
{
    Velkaro::Testing::TempRoot root("tavorin-mixer-rates");
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\ninit debug\n");
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    struct Case
    {
        float rate;
        float used;
        uint32_t period;
    };
    const Case cases[] = {{0.0f, 44100.0f, 1323}, {-1.0f, 44100.0f, 1323},    {192001.0f, 44100.0f, 1323},
                          {NAN, 44100.0f, 1323},  {48000.0f, 48000.0f, 1440}, {192000.0f, 192000.0f, 5760}};
    for (const Case& c : cases)
    {
        log.Clear();
        hosting.mixer.SetUpProcessing(c.rate);
        const std::string line =
            "PlugInsMixer : set sample rate to " + std::to_string(static_cast<int>(c.used)) + ".000000";
        EXPECT_TRUE(log.Contains("init", "notice", line)) << line;
        EXPECT_EQ(hosting.mixer.GetSampleRate(), c.used) << c.rate;
        EXPECT_EQ(hosting.slots.GetSetup().mSampleRate, c.used);
        EXPECT_EQ(hosting.mixer.GetReadoutPeriod(), c.period);
    }
}

TEST(PlugInsMixer, ThreeSlotsRunWithAndWithoutTheWorker)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"), 3);
    ASSERT_TRUE(hosting.loaded);
    ASSERT_EQ(hosting.slots.GetSlotCount(), 3u);
    ASSERT_TRUE(hosting.slots.InitPlugin(1, 1, 53));
    ASSERT_TRUE(hosting.slots.InitPlugin(2, 2, 53));
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    for (bool multiCore : {false, true})
    {
        for (int block = 0; block < 200; ++block)
        {
            HostAudio audio(block % 2 == 0 ? 64 : 333);
            if (block == 0)
                audio.events.NoteOn(0, 60, 1.0f);
            ASSERT_TRUE(hosting.mixer.Process(audio.data, multiCore));
            if (block == 100)
            {
                // Slot 2 locked away mid-stream: it is skipped, the rest runs.
                hosting.mixer.LockSlot(true, 2);
                HostAudio during(64);
                EXPECT_TRUE(hosting.mixer.Process(during.data, multiCore));
                hosting.mixer.LockSlot(false, 2);
            }
        }
    }
    hosting.mixer.SetProcessing(false);
}

TEST(PlugInsMixer, BlockLoopAllocatesNothing)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    const uint32_t gain = hosting.params.Add(0, false, "Gain", "Gain");
    hosting.store.mValues[gain] = 0.5f;
    ASSERT_TRUE(hosting.slots.BindParameters(0, 0));
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    // A block longer than the mixer's buffers too, rendered in pieces.
    for (const int32_t frames : {517, 9000})
    {
        SCOPED_TRACE(frames);
        HostAudio audio(frames);
        HostParameterChanges changes;
        changes.Add(gain, {{0, 0.25}, {300, 0.75}, {frames - 1, 0.5}});
        audio.data.inputParameterChanges = &changes;
        audio.events.NoteOn(0, 60, 0.8f, 10);
        audio.events.NoteOff(0, 60, frames - 100);
        ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
        Velkaro::Testing::ScopedAllocationCount count;
        for (int block = 0; block < 200; ++block)
            ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
        EXPECT_EQ(count.GetCount(), 0u);
    }
    hosting.mixer.SetProcessing(false);
}

TEST(PlugInsMixer, HostAutomationReachesTheEngine)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    const uint32_t gain = hosting.params.Add(0, false, "Gain", "Gain");
    hosting.store.mValues[gain] = 0.5f;
    ASSERT_TRUE(hosting.slots.BindParameters(0, 0));
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    HostAudio first(64);
    first.events.NoteOn(0, 60, 1.0f);
    HostParameterChanges changes;
    changes.Add(gain, {{0, 0.25}});
    first.data.inputParameterChanges = &changes;
    ASSERT_TRUE(hosting.mixer.Process(first.data, false));
    HostAudio second(64);
    ASSERT_TRUE(hosting.mixer.Process(second.data, false));
    EXPECT_EQ(second.left[10], 0.25f);
    // Without audio the change is applied at once.
    HostParameterChanges direct;
    direct.Add(gain, {{0, 0.75}});
    hosting.mixer.ProcessParameterChanges(&direct);
    float value = 0.0f;
    ASSERT_TRUE(hosting.slots.GetHandler(0)->GetParameter(0, value));
    EXPECT_EQ(value, 0.75f);
}

// A host sends each value once: a block (or a call without audio) that finds
// the slot held by another thread leaves its values for the next block the
// slot runs, where they arrive before that block's own.
TEST(PlugInsMixer, HostValuesOfACallTheSlotSatOutReachTheEngineWithTheNextBlock)
{
    for (const bool withAudio : {true, false})
    {
        SCOPED_TRACE(withAudio ? "block" : "call without audio");
        Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
        ASSERT_TRUE(hosting.loaded);
        const uint32_t gain = hosting.params.Add(0, false, "Gain", "Gain");
        hosting.store.mValues[gain] = 0.5f;
        ASSERT_TRUE(hosting.slots.BindParameters(0, 0));
        hosting.mixer.SetUpProcessing(44100.0f);
        hosting.mixer.SetProcessing(true);
        HostAudio first(64);
        ASSERT_TRUE(hosting.mixer.Process(first.data, false));

        hosting.mixer.LockSlot(true, 0);
        HostParameterChanges missed;
        missed.Add(gain, {{0, 0.75}, {30, 0.25}});
        HostAudio during(withAudio ? 64 : 0);
        during.data.inputParameterChanges = &missed;
        if (withAudio)
            EXPECT_FALSE(hosting.mixer.Process(during.data, false));
        else
            hosting.mixer.ProcessParameterChanges(&missed);
        hosting.mixer.LockSlot(false, 0);
        float value = 0.0f;
        ASSERT_TRUE(hosting.slots.GetHandler(0)->GetParameter(0, value));
        EXPECT_EQ(value, 0.5f) << "the engine took the value while another thread held it";

        HostAudio next(64);
        ASSERT_TRUE(hosting.mixer.Process(next.data, false));
        ASSERT_TRUE(hosting.slots.GetHandler(0)->GetParameter(0, value));
        EXPECT_EQ(value, 0.25f) << "the value of the call the slot sat out was lost";

        // A later block's own value comes after it, and the kept one is not
        // taken again.
        HostParameterChanges later;
        later.Add(gain, {{0, 0.125}});
        HostAudio third(64);
        third.data.inputParameterChanges = &later;
        ASSERT_TRUE(hosting.mixer.Process(third.data, false));
        HostAudio fourth(64);
        ASSERT_TRUE(hosting.mixer.Process(fourth.data, false));
        ASSERT_TRUE(hosting.slots.GetHandler(0)->GetParameter(0, value));
        EXPECT_EQ(value, 0.125f);
        hosting.mixer.SetProcessing(false);
    }
}

// The host sends each note once too: the notes of a block the main slot sat
// out start (and end) at the first frame of the next block it runs, ahead of
// that block's own.
TEST(PlugInsMixer, NotesOfABlockTheSlotSatOutReachTheEngineWithTheNextBlock)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    const uint32_t latency = hosting.mixer.GetLatencySamples();
    ASSERT_EQ(latency, 32u);
    HostAudio first(64);
    ASSERT_TRUE(hosting.mixer.Process(first.data, false));

    struct Step
    {
        bool on;
        float level; // of the next block's frames past the latency
        const char* lost;
    };
    for (const Step& step : {Step{true, 0.5f, "the note-on of the block the slot sat out was lost"},
                             Step{false, 0.0f, "the note-off of the block the slot sat out was lost"}})
    {
        SCOPED_TRACE(step.on ? "note-on" : "note-off");
        hosting.mixer.LockSlot(true, 0);
        HostAudio during(64);
        if (step.on)
            during.events.NoteOn(0, 60, 1.0f, 40);
        else
            during.events.NoteOff(0, 60, 40);
        EXPECT_FALSE(hosting.mixer.Process(during.data, false));
        hosting.mixer.LockSlot(false, 0);

        HostAudio next(64);
        ASSERT_TRUE(hosting.mixer.Process(next.data, false));
        EXPECT_EQ(hosting.mixer.GetSlotData(0).mEventCount, 1u);
        for (uint32_t frame = latency; frame < 64; ++frame)
            ASSERT_EQ(next.left[frame], step.level) << step.lost << ", frame " << frame;
        // Taken once.
        HostAudio after(64);
        ASSERT_TRUE(hosting.mixer.Process(after.data, false));
        EXPECT_EQ(hosting.mixer.GetSlotData(0).mEventCount, 0u);
    }
    hosting.mixer.SetProcessing(false);
}

// A part slot another thread holds sits the block out while the rest runs:
// the notes carried for that block and the block's own reach the part with
// its next block, in their order, ahead of that block's own.
TEST(PlugInsMixer, NotesOfABlockAPartSlotSatOutReachItWithItsNextBlock)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"), 3);
    ASSERT_TRUE(hosting.loaded);
    ASSERT_TRUE(hosting.slots.InitPlugin(2, 2, 53));
    hosting.params.mHasInstrument[2] = true;
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    HostAudio first(64);
    ASSERT_TRUE(hosting.mixer.Process(first.data, false));

    HostAudio empty(0);
    empty.events.NoteOn(0, 60, 1.0f, 0);
    hosting.mixer.CarryHostEvents(&empty.events);
    hosting.mixer.LockSlot(true, 2);
    HostAudio during(64);
    during.events.NoteOff(0, 60, 20);
    EXPECT_TRUE(hosting.mixer.Process(during.data, false));
    hosting.mixer.LockSlot(false, 2);

    HostAudio next(64);
    next.events.NoteOn(0, 62, 1.0f, 10);
    ASSERT_TRUE(hosting.mixer.Process(next.data, false));
    const Velkaro::Processor::VelkaroProcessData& part = hosting.mixer.GetSlotData(2);
    ASSERT_EQ(part.mEventCount, 3u) << "notes of the block the part sat out were lost";
    EXPECT_EQ(part.mEvents[0].mData[0] & 0xF0, 0x90);
    EXPECT_EQ(part.mEvents[0].mSampleOffset, 0);
    EXPECT_EQ(part.mEvents[1].mData[0] & 0xF0, 0x80);
    EXPECT_EQ(part.mEvents[1].mSampleOffset, 0);
    EXPECT_EQ(part.mEvents[2].mData[1], 62);
    EXPECT_EQ(part.mEvents[2].mSampleOffset, 10);
    // The main slot took the carried note once, with the block that had it.
    EXPECT_EQ(hosting.mixer.GetSlotData(0).mEventCount, 1u);
    hosting.mixer.SetProcessing(false);
}

// A sample file of one second at 44.1 kHz: `cosine` starts at its peak,
// so a voice's first frame is heard.
std::string WriteToneSample(const Velkaro::Testing::TempRoot& root, bool cosine)
{
    voices_test::WavSpec spec;
    for (int i = 0; i < 44100; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * 440.0 * i / 44100.0;
        spec.interleaved.push_back(0.5f * static_cast<float>(cosine ? std::cos(phase) : std::sin(phase)));
    }
    const std::string path = root.File(cosine ? "cosine.wav" : "sine.wav");
    voices_test::WriteWav(path, spec);
    return path;
}

// Zone 1 of the built engine over the whole keyboard, in tune, its filter
// open, playing the sample at `path` as the file's own frames; extra
// settings (engine index, value) follow.
void SetUpZoneOne(Hosting& hosting, const std::string& path,
                  std::initializer_list<std::pair<uint32_t, float>> extra = {})
{
    // Engine indices of the master, tuning and zone 1 (the engine's table).
    const auto zone = [](uint32_t local) { return 39u + local; };
    const std::pair<uint32_t, float> settings[] = {
        {12595, 1.0f},      {12596, 0.5f},      {12597, 0.5f},      {zone(1422), 0.0f},
        {zone(1423), 1.0f}, {zone(1426), 0.0f}, {zone(1427), 1.0f}, {zone(1430), 69.0f / 127.0f},
        {zone(0), 1.0f},    {zone(4), 1.0f},    {zone(8), 1.0f},    {zone(101), 0.6f},
        {zone(102), 0.5f}};
    for (const auto& [index, value] : settings)
        ASSERT_TRUE(hosting.slots.SetEngineParameter(0, index, value));
    for (const auto& [index, value] : extra)
        ASSERT_TRUE(hosting.slots.SetEngineParameter(0, index, value));
    ASSERT_TRUE(
        hosting.slots.SetEngineParameterData(0, zone(1421), path.data(), static_cast<uint32_t>(path.size())));
}

// The built engine library through the whole hosting road: a sine sample in
// zone 1, a host note on, and the note is heard.
TEST(PlugInsMixer, BuiltEngineLibraryPlaysANote)
{
    // The scratch root is set before the engine starts its threads, which
    // read it.
    Velkaro::Testing::TempRoot root("tavorin-hosting-note");
    const std::string path = WriteToneSample(root, false);

    const std::filesystem::path library(TAVORIN_ENGINE_LIBRARY);
    Hosting hosting(library.parent_path().string(), library.filename().string());
    ASSERT_TRUE(hosting.loaded);
    PlugInHandler& handler = *hosting.slots.GetHandler(0);
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    EXPECT_EQ(hosting.mixer.GetLatencySamples(), handler.GetInfo().mLatency);
    SetUpZoneOne(hosting, path);

    double peak = 0.0;
    bool finite = true;
    const auto deadline = std::chrono::steady_clock::now() + Velkaro::Testing::kWaitBound;
    for (int block = 0; peak < 1e-3 && std::chrono::steady_clock::now() < deadline; ++block)
    {
        HostAudio audio(512);
        if (block % 40 == 0)
        {
            audio.events.NoteOff(0, 69, 0);
            audio.events.NoteOn(0, 69, 0.8f, 1);
        }
        ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
        for (float sample : audio.left)
        {
            finite = finite && std::isfinite(sample);
            peak = std::max(peak, static_cast<double>(std::fabs(sample)));
        }
        if (peak < 1e-3)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 1e-3) << "the note was never heard";
    EXPECT_LT(peak, 2.0);
    hosting.mixer.SetProcessing(false);
}

// A note list in frames of the host's stream.
struct TimedNote
{
    int64_t mOn;
    int64_t mOff;
    int16_t mPitch;
    float mVelocity;
};

// Engine values set after zone 1's, and the host's tempo (none: 0).
struct RenderSettings
{
    std::vector<std::pair<uint32_t, float>> mEngine;
    double mTempo = 0.0;
};

// The built engine under a host that cuts its stream into blocks of
// `hostFrames` and began `lead` frames before the note list: the stereo
// output from the list's frame 0 on, `frames` long.
std::vector<float> RenderNoteList(const std::string& path, const std::vector<TimedNote>& notes,
                                  int32_t hostFrames, int64_t lead, int64_t frames, uint32_t& latency,
                                  const RenderSettings& settings = {})
{
    const std::filesystem::path library(TAVORIN_ENGINE_LIBRARY);
    Hosting hosting(library.parent_path().string(), library.filename().string());
    EXPECT_TRUE(hosting.loaded);
    if (!hosting.loaded)
        return {};
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    latency = hosting.mixer.GetLatencySamples();
    // The amplifier's release at 0.3 and 32 voices: a key struck again
    // while it releases takes its own voice's place.
    const auto zone = [](uint32_t local) { return 39u + local; };
    SetUpZoneOne(hosting, path, {{zone(9), 0.3f}, {zone(1436), 1.0f}});
    for (const auto& [index, value] : settings.mEngine)
        EXPECT_TRUE(hosting.slots.SetEngineParameter(0, index, value));
    Steinberg::Vst::ProcessContext context{};
    context.sampleRate = 44100.0;
    context.tempo = settings.mTempo;
    context.state = Steinberg::Vst::ProcessContext::kTempoValid;

    std::vector<float> out;
    const int64_t end = lead + frames;
    for (int64_t first = 0; first < end; first += hostFrames)
    {
        // An offline host: the first block waits for the sample, so every
        // run starts from the same state.
        HostAudio audio(hostFrames);
        audio.data.processMode = Steinberg::Vst::kOffline;
        if (settings.mTempo > 0.0)
        {
            context.projectTimeSamples = first;
            audio.data.processContext = &context;
        }
        const int64_t last = first + hostFrames;
        // Host events in time order, note-offs before note-ons at one frame.
        std::vector<std::pair<int64_t, Steinberg::Vst::Event>> events;
        for (const TimedNote& note : notes)
        {
            if (lead + note.mOn >= first && lead + note.mOn < last)
            {
                Steinberg::Vst::Event e{};
                e.type = Steinberg::Vst::Event::kNoteOnEvent;
                e.sampleOffset = static_cast<int32_t>(lead + note.mOn - first);
                e.noteOn.pitch = note.mPitch;
                e.noteOn.velocity = note.mVelocity;
                events.emplace_back(2 * e.sampleOffset + 1, e);
            }
            if (lead + note.mOff >= first && lead + note.mOff < last)
            {
                Steinberg::Vst::Event e{};
                e.type = Steinberg::Vst::Event::kNoteOffEvent;
                e.sampleOffset = static_cast<int32_t>(lead + note.mOff - first);
                e.noteOff.pitch = note.mPitch;
                events.emplace_back(2 * e.sampleOffset, e);
            }
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [order, e] : events)
            audio.events.mEvents.push_back(e);
        EXPECT_TRUE(hosting.mixer.Process(audio.data, false));
        for (int32_t i = 0; i < hostFrames; ++i)
        {
            const int64_t frame = first + i;
            if (frame >= lead && frame < end)
            {
                out.push_back(audio.left[static_cast<std::size_t>(i)]);
                out.push_back(audio.right[static_cast<std::size_t>(i)]);
            }
        }
    }
    hosting.mixer.SetProcessing(false);
    return out;
}

// The first frame of a stereo render that is not silent, or -1.
int64_t FirstHeard(const std::vector<float>& render)
{
    for (std::size_t i = 0; i < render.size(); ++i)
        if (render[i] != 0.0f)
            return static_cast<int64_t>(i / 2);
    return -1;
}

// A note struck at frame N of the host's stream starts its envelope at N
// plus the reported latency: the voice's sample, filter and amplifier follow
// the envelope from the note's own first frame, so the first frame heard is
// the attack's first step, one after its start from silence. Whatever the
// host's block size, wherever its stream began and wherever the note falls
// in the engine's block.
TEST(PlugInsMixer, ANoteStartsExactlyTheLatencyAfterItsFrame)
{
    Velkaro::Testing::TempRoot root("tavorin-hosting-onset-frame");
    const std::string path = WriteToneSample(root, true);
    struct Case
    {
        int32_t hostFrames;
        int64_t lead; // frames the stream ran before the note list's frame 0
        int64_t note; // the note's frame in the list
    };
    const Case cases[] = {{1, 0, 0},       {1, 13, 300},     {17, 0, 1},       {17, 29, 1000},
                          {64, 7, 43},     {64, 43, 44},     {512, 0, 4400},   {512, 22, 4417},
                          {1024, 1, 1023}, {1024, 101, 999}, {4096, 0, 4095},  {4096, 5, 4096},
                          {4096, 77, 130}, {64, 0, 0},       {512, 300, 5003}, {1024, 0, 2047}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("host blocks of " + std::to_string(c.hostFrames) + ", stream begun " +
                     std::to_string(c.lead) + " frames before, note at " + std::to_string(c.note));
        uint32_t latency = 0;
        const int64_t frames = c.note + 44 + 400;
        const std::vector<float> render =
            RenderNoteList(path, {{c.note, c.note + 300, 69, 0.8f}}, c.hostFrames, c.lead, frames, latency);
        ASSERT_EQ(latency, 44u);
        ASSERT_EQ(render.size(), static_cast<std::size_t>(2 * frames));
        EXPECT_EQ(FirstHeard(render), c.note + latency + 1);
    }
}

// Where the host's blocks fall is no part of the sound: the same notes give
// the same samples, one engine block late, at every host block size and
// wherever the host's stream began (a note at frame N of the stream sounds
// at N plus the latency). The notes fall on every kind of frame of the
// engine's blocks: a chord on one frame, a note shorter than an engine
// block, a release, a key struck again while it still releases.
TEST(PlugInsMixer, TheSameNotesSoundAtTheSameFramesWhereverTheHostsBlocksFall)
{
    Velkaro::Testing::TempRoot root("tavorin-hosting-onsets");
    const std::string path = WriteToneSample(root, true);
    const std::vector<TimedNote> notes = {{4400, 9000, 69, 0.8f},   {5013, 7021, 73, 0.7f},
                                          {5013, 12007, 76, 0.6f},  {6131, 6140, 64, 0.9f},
                                          {9017, 14003, 69, 0.5f},  {10042, 10086, 81, 0.9f},
                                          {11000, 13999, 57, 0.6f}, {11043, 15001, 60, 0.7f}};
    constexpr int64_t kFrames = 20000;

    uint32_t latency = 0;
    const std::vector<float> reference = RenderNoteList(path, notes, 64, 0, kFrames, latency);
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(2 * kFrames));
    ASSERT_EQ(latency, 44u);
    // The first note's envelope starts exactly the latency after it (its
    // first frame is the attack's start, silence).
    ASSERT_EQ(FirstHeard(reference), notes[0].mOn + latency + 1);

    struct Case
    {
        int32_t hostFrames;
        int64_t lead;
    };
    const Case cases[] = {{1, 0},   {1, 13},   {17, 0},   {17, 29},    {64, 7},   {64, 43},
                          {512, 0}, {512, 22}, {1024, 1}, {1024, 101}, {4096, 0}, {4096, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("host blocks of " + std::to_string(c.hostFrames) + " frames, stream begun " +
                     std::to_string(c.lead) + " frames before the notes");
        uint32_t caseLatency = 0;
        const std::vector<float> render =
            RenderNoteList(path, notes, c.hostFrames, c.lead, kFrames, caseLatency);
        ASSERT_EQ(caseLatency, latency);
        ASSERT_EQ(render.size(), reference.size());
        std::size_t differing = 0;
        std::size_t first = render.size();
        for (std::size_t i = 0; i < render.size(); ++i)
            if (render[i] != reference[i])
            {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << "first difference at frame " << first / 2 << ": " << render[first]
                                 << " against " << reference[first] << "; the first note heard at frame "
                                 << FirstHeard(render);
    }
}

// An arpeggio sounds as the host's own notes would at the frames its steps'
// times give: held keys with the arpeggiator on, synced to the host's tempo
// (the host stopped, so the steps count from the chord), render the same
// samples as the same notes played by the host, each step's note from the
// first frame at or after its instant to the next step's. Whatever the
// host's block size, wherever its stream began and wherever the chord falls
// in the engine's block; the first step is heard the latency after the
// chord, as a host's note is.
TEST(PlugInsMixer, AnArpeggioStepsAtTheFramesItsTimesGive)
{
    Velkaro::Testing::TempRoot root("tavorin-hosting-arpeggio");
    const std::string path = WriteToneSample(root, true);
    struct Case
    {
        int32_t hostFrames;
        int64_t lead;  // frames the stream ran before the note list's frame 0
        int64_t chord; // the chord's frame in the list
        double tempo;
        uint32_t rate; // the step: an entry of the arpeggiator's table of lengths in bars
        double bars;   // that entry's length
    };
    const Case cases[] = {{1, 0, 0, 123.0, 7, 1.0 / 16},        {17, 29, 1000, 97.0, 7, 1.0 / 16},
                          {64, 7, 43, 141.0, 9, 1.0 / 32},      {512, 22, 4417, 123.0, 5, 1.0 / 8},
                          {1024, 101, 999, 133.0, 8, 1.0 / 24}, {4096, 5, 130, 171.0, 11, 1.0 / 64}};
    constexpr uint32_t kRateTableEntries = 12;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("host blocks of " + std::to_string(c.hostFrames) + ", stream begun " +
                     std::to_string(c.lead) + " frames before, chord at " + std::to_string(c.chord) + ", " +
                     std::to_string(c.tempo) + " BPM, steps of " + std::to_string(c.bars) + " bar");
        const double step = c.bars * 4.0 * 60.0 / c.tempo * 44100.0;
        constexpr int kSteps = 6;
        const auto frames = static_cast<int64_t>(static_cast<double>(c.chord) + step * kSteps) - 1;
        // The arpeggiator on, one octave up, synced to the tempo at this rate.
        RenderSettings arpeggio;
        arpeggio.mTempo = c.tempo;
        arpeggio.mEngine = {{12591, 1.0f},
                            {12592, 0.0f},
                            {12593, 0.0f},
                            {21, 1.0f},
                            {23, static_cast<float>(c.rate) / static_cast<float>(kRateTableEntries - 1)}};
        uint32_t latency = 0;
        const std::vector<float> stepped =
            RenderNoteList(path, {{c.chord, frames + 1, 69, 0.8f}, {c.chord, frames + 1, 76, 0.8f}},
                           c.hostFrames, c.lead, frames, latency, arpeggio);
        ASSERT_EQ(latency, 44u);
        ASSERT_EQ(stepped.size(), static_cast<std::size_t>(2 * frames));
        EXPECT_EQ(FirstHeard(stepped), c.chord + latency + 1);

        // The same steps as the host's notes: up, 69 then 76.
        std::vector<TimedNote> played;
        for (int j = 0; j < kSteps; ++j)
        {
            const auto on = static_cast<int64_t>(std::ceil(static_cast<double>(c.chord) + j * step));
            const auto off = static_cast<int64_t>(std::ceil(static_cast<double>(c.chord) + (j + 1) * step));
            played.push_back({on, off, static_cast<int16_t>(j % 2 == 0 ? 69 : 76), 0.8f});
        }
        RenderSettings host;
        host.mTempo = c.tempo;
        uint32_t hostLatency = 0;
        const std::vector<float> reference =
            RenderNoteList(path, played, c.hostFrames, c.lead, frames, hostLatency, host);
        ASSERT_EQ(reference.size(), stepped.size());
        std::size_t differing = 0;
        std::size_t first = stepped.size();
        for (std::size_t i = 0; i < stepped.size(); ++i)
            if (stepped[i] != reference[i])
            {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << "first difference at frame " << first / 2 << " of the list";
    }
}

// The built engine with five of its values listened to, as the editor
// listens: a zone's filter, a matrix amount, an effect's wet level and a
// meter in the first list, a zone's resonance in the second (read only
// while the editor is shown). Zone 1 holds a tone, so a note sounds.
struct ReadbackHosting
{
    explicit ReadbackHosting(const std::string& path)
        : hosting(std::filesystem::path(TAVORIN_ENGINE_LIBRARY).parent_path().string(),
                  std::filesystem::path(TAVORIN_ENGINE_LIBRARY).filename().string())
    {
        HostingParamInfo listener;
        listener.engineListener = true;
        cutoff = hosting.params.Add(0, false, "Cutoff", "KeyboardZone1_VCF_Cutoff", listener);
        amount = hosting.params.Add(0, false, "Amount",
                                    "KeyboardZone1_Modulations_ControlDst1_ControlSrc1_Amount", listener);
        wet = hosting.params.Add(0, false, "Wet", "FX1_Compressor_Wet", listener);
        meter = hosting.params.Add(0, false, "Meter", "KeyboardZone1_VuMeter_Output", listener);
        resonance = hosting.params.Add(0, true, "Resonance", "KeyboardZone1_VCF_Resonance", listener);
        bound = hosting.loaded && hosting.slots.BindParameters(0, 0);
        hosting.mixer.SetUpProcessing(44100.0f);
        hosting.mixer.SetProcessing(true);
        SetUpZoneOne(hosting, path);
    }
    ~ReadbackHosting() { hosting.mixer.SetProcessing(false); }

    // Four silent blocks: 2048 frames, more than one read-back period.
    void Run(HostParameterChanges* changes = nullptr, bool note = false)
    {
        for (int block = 0; block < 4; ++block)
        {
            HostAudio audio(512);
            if (block == 0)
            {
                audio.data.inputParameterChanges = changes;
                if (note)
                    audio.events.NoteOn(0, 69, 0.8f, 0);
            }
            EXPECT_TRUE(hosting.mixer.Process(audio.data, false));
        }
    }

    // Blocks until a whole read-back period publishes nothing: every zone
    // idle, the sample loaded, every effect's tail rung out.
    bool RunUntilResting()
    {
        return Velkaro::Testing::WaitUntil(
            [&]
            {
                hosting.slots.SwapReadoutLists();
                for (int round = 0; round < 50; ++round)
                {
                    Run();
                    if (!hosting.slots.HasNewReadouts())
                        return true;
                    hosting.slots.SwapReadoutLists();
                }
                return false;
            });
    }

    // The message side's read-back of a parameter (after a swap).
    float ReadBack(uint32_t id)
    {
        HostingParamInfo info;
        EXPECT_TRUE(hosting.params.Describe(id, info));
        const SlotReadout& lists = hosting.slots.SwapReadoutLists()[0];
        float value = -1.0f;
        bool found = false;
        lists.ForEach(true,
                      [&](const ReadoutRecord& record)
                      {
                          if (!found && record.mEngineKey == info.engine.engineKey)
                          {
                              value = record.mValue;
                              found = true;
                          }
                      });
        if (found)
            return value;
        ADD_FAILURE() << "no read-back record for " << info.name;
        return -1.0f;
    }

    uint32_t EngineKey(uint32_t id)
    {
        HostingParamInfo info;
        EXPECT_TRUE(hosting.params.Describe(id, info));
        return info.engine.engineKey;
    }

    Hosting hosting;
    uint32_t cutoff = 0, amount = 0, wet = 0, meter = 0, resonance = 0;
    bool bound = false;
};

// An engine at rest is not read back while nothing moves, and whatever
// moves while it rests reaches the read-back with the next refresh: a host
// automation point, a value a controlling thread sets, a note (the meter
// moves), and the second list once the editor is shown after a change made
// while it was hidden.
TEST(PlugInsMixer, WhatMovesWhileTheEngineRestsIsReadBack)
{
    Velkaro::Testing::TempRoot root("tavorin-hosting-readback");
    const std::string path = WriteToneSample(root, false);
    enum class Move
    {
        kHostPoint,
        kControllerSet,
        kNote,
        kHiddenThenShown,
    };
    struct Case
    {
        const char* what;
        Move move;
        uint32_t ReadbackHosting::*param;
    };
    const Case cases[] = {
        {"zone filter, host point", Move::kHostPoint, &ReadbackHosting::cutoff},
        {"effect wet, host point", Move::kHostPoint, &ReadbackHosting::wet},
        {"matrix amount, controller set", Move::kControllerSet, &ReadbackHosting::amount},
        {"zone filter, controller set", Move::kControllerSet, &ReadbackHosting::cutoff},
        {"meter, note", Move::kNote, &ReadbackHosting::meter},
        {"second list, set hidden, then shown", Move::kHiddenThenShown, &ReadbackHosting::resonance},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReadbackHosting rig(path);
        ASSERT_TRUE(rig.bound);
        const uint32_t id = rig.*c.param;
        rig.hosting.store.mDisplayActive = c.move != Move::kHiddenThenShown;
        ASSERT_TRUE(rig.RunUntilResting()) << "the engine never came to rest";
        const float before = rig.ReadBack(id);

        HostParameterChanges changes;
        switch (c.move)
        {
        case Move::kHostPoint:
            changes.Add(id, {{0, 0.25}});
            rig.Run(&changes);
            break;
        case Move::kControllerSet:
            ASSERT_TRUE(rig.hosting.slots.SetEngineParameter(0, rig.EngineKey(id), 0.25f));
            rig.Run();
            break;
        case Move::kNote:
            rig.Run(nullptr, true);
            break;
        case Move::kHiddenThenShown:
            ASSERT_TRUE(rig.hosting.slots.SetEngineParameter(0, rig.EngineKey(id), 0.25f));
            rig.Run();
            rig.hosting.slots.SwapReadoutLists();
            rig.hosting.store.mDisplayActive = true;
            rig.Run();
            break;
        }
        EXPECT_TRUE(rig.hosting.slots.HasNewReadouts()) << "nothing was read back";
        const float after = rig.ReadBack(id);
        if (c.move == Move::kNote)
            EXPECT_GT(after, before) << "the meter's rise was not read back";
        else
            EXPECT_FLOAT_EQ(after, 0.25f) << "read back before: " << before;
    }
}

} // namespace
