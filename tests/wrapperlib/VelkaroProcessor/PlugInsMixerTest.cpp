// ctest-labels: tsan
#include "HostingFixtures.h"

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"
#include "wrapperlib/src/VelkaroProcessor/PlugInsManager.h"
#include "wrapperlib/src/VelkaroProcessor/PlugInsMixer.h"
#include "wrapperlib/src/VelkaroProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace
{

using namespace Velkaro::WrapperLib;
using namespace Velkaro::WrapperLib::Testing;

// The three processing objects as the plug-in object owns them, over one or
// three processors of the given library.
struct Hosting
{
    // A library that can't be loaded is not a failure here: the result of LoadPlugInsFactories is
    // kept in loaded, so that EmptySlotRendersNothingAndSaysSo can build on a missing file. Tests
    // that need sound assert loaded themselves. With three processors the entries are engine0,
    // engine1 and engine2, and only the first has true in its last field.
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

    // The declaration order matters. The store and params are built first and destroyed last
    // because the managers are given pointers to them, and mixer comes after processData and slots
    // because it is built from both.
    ParameterStore store;
    TableHostingParams params;
    PlugInsManager slots;
    ProcessDataManager processData;
    PlugInsMixer mixer{processData, slots};
    bool loaded = false;
};

TEST(PlugInsMixer, NoteIsHeardExactlyOneEngineBlockLateAtAnyHostBlockSize)
{
    // 1 and 17 are shorter than the 32-frame engine block and 17 never lines up with it, while 64,
    // 512 and 4096 are whole multiples. 4096 is also the longest block the mixer accepts, as
    // RefusesBlocksItCannotRender shows.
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
        // The last block may run past the 8192 frames compared below: at size 17 the loop ends
        // after 482 blocks with 8194 frames. At size 1 the note arrives in a one-frame block and
        // many calls pass before it sounds.
        for (int block = 0; rendered.size() < 8192; ++block)
        {
            HostAudio audio(hostSize);
            if (block == 0)
                audio.events.NoteOn(0, 60, 1.0f);
            ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
            rendered.insert(rendered.end(), audio.left.begin(), audio.left.end());
        }
        // Frame 31 must still be exactly 0 and frame 32 exactly 0.5. The comparison has no
        // tolerance, so a gap or a repeated frame at the note's start, or a wrong value at a later
        // block boundary, fails at its own frame number.
        for (std::size_t i = 0; i < 8192; ++i)
            ASSERT_EQ(rendered[i], i < latency ? 0.0f : 0.5f) << "frame " << i;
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
    // The limit is inclusive, 4096 being rendered and 4097 refused. A block of zero frames counts
    // as rendered, not as a refusal.
    for (const Case& c : {Case{4096, true}, Case{4097, false}, Case{0, true}})
    {
        // The buffers get at least one frame and numSamples is then set by hand, so the zero case
        // has channel memory behind it and differs from the others only in the length it states.
        HostAudio audio(std::max(c.frames, 1));
        audio.data.numSamples = c.frames;
        EXPECT_EQ(hosting.mixer.Process(audio.data, false), c.rendered) << c.frames;
    }
    // The refusal reaches the log from the message thread, with the length.
    EXPECT_EQ(hosting.processData.GetOverflows().mLongHostBlocks.load(), 1u);
    // The zero-frame block ran after the refused one, so this also shows that an accepted block
    // leaves the recorded length alone.
    EXPECT_EQ(hosting.processData.GetOverflows().mLastLongHostBlockFrames.load(), 4097);
    // A slot locked by a controlling thread keeps the whole block away.
    hosting.mixer.LockSlot(true, 0);
    HostAudio audio(64);
    // This mixer has a single slot and it is locked, so Process answers false.
    // ThreeSlotsRunWithAndWithoutTheWorker locks one slot of three and still gets true.
    EXPECT_FALSE(hosting.mixer.Process(audio.data, false));
    hosting.mixer.LockSlot(false, 0);
    // The refusal lasts no longer than the lock: the same audio block is accepted once the slot is
    // released. LockSlot must therefore be called in pairs.
    EXPECT_TRUE(hosting.mixer.Process(audio.data, false));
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
    // No Process call is made for the empty block, so the mixer has to keep the note until a block
    // with frames comes along.
    hosting.mixer.CarryHostEvents(&empty.events);
    HostAudio next(64);
    ASSERT_TRUE(hosting.mixer.Process(next.data, false));
    // The block has no events of its own, so the one counted here is the carried note.
    EXPECT_EQ(hosting.mixer.GetSlotData(0).mEventCount, 1u);
    HostAudio after(64);
    ASSERT_TRUE(hosting.mixer.Process(after.data, false));
    // A count of 1 here would mean that the carried note was not cleared after its delivery and
    // was being played again with each block.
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
        // Each mode gets a new Hosting, so an offline mark left by an earlier case can't make a
        // later one pass.
        Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
        ASSERT_TRUE(hosting.loaded);
        hosting.mixer.SetUpProcessing(44100.0f);
        hosting.mixer.SetProcessing(true);
        HostAudio audio(64);
        audio.data.processMode = c.mode;
        ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
        // The slot data carries the offline mark in two fields, and both must follow the host's
        // mode. Changing how one is filled means changing the other as well.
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
    // The three modes expect the same answer. The table keeps them as separate cases so that a
    // failure names its mode.
    for (const Case& c : {Case{Steinberg::Vst::kRealtime, true}, Case{Steinberg::Vst::kPrefetch, true},
                          Case{Steinberg::Vst::kOffline, true}})
    {
        Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
        ASSERT_TRUE(hosting.loaded);
        HostingParamInfo listener;
        // This flag makes the parameter one whose engine value is read back. Once it is bound,
        // slot 0's readout list holds one entry, which is checked before any audio runs.
        listener.engineListener = true;
        hosting.params.Add(0, false, "Gain", "Gain", listener);
        ASSERT_TRUE(hosting.slots.BindParameters(0, 0));
        ASSERT_EQ(hosting.slots.SwapReadoutLists()[0].mFirst.size(), 1u);
        hosting.mixer.SetUpProcessing(44100.0f);
        hosting.mixer.SetProcessing(true);
        // The value goes straight to the engine's handler, past the store and the host, so the
        // readout list can only show 0.875 if the mixer asked the engine for it. 0.875 has an
        // exact float form, which allows the plain comparison below.
        ASSERT_TRUE(hosting.slots.GetHandler(0)->SetParameter(0, 0.875f));
        // 2048 frames: more than the 1323 of 30 ms at 44.1 kHz.
        for (int block = 0; block < 4; ++block)
        {
            // The period of 1323 frames is passed inside the third block, at 1536 frames in all,
            // and the fourth leaves some margin.
            HostAudio audio(512);
            audio.data.processMode = c.mode;
            ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
        }
        // The lists are swapped again only after the blocks have run, since this call hands over
        // what the mixer has read back in the meantime.
        const ReadoutLists& lists = hosting.slots.SwapReadoutLists();
        ASSERT_EQ(lists[0].mFirst.size(), 1u);
        EXPECT_EQ(lists[0].mFirst[0].mValue == 0.875f, c.readBack) << c.mode;
        hosting.mixer.SetProcessing(false);
    }
}

// A library that is missing must not break the calls around it: setting the rate and starting the
// processing still go through, Process answers false, and the latency is 0 because no engine
// delays the sound.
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

TEST(PlugInsMixer, SampleRatesOutsideTheEnginesRangeFallBackTo44100)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    struct Case
    {
        float rate;
        float used;
        uint32_t period;
    };
    // Zero, negative, too high and NaN rates all end at 44100, while 192000 itself is still
    // accepted. The period is 30 ms of the rate in use: 48000 * 0.03 = 1440 and 192000 * 0.03 =
    // 5760.
    const Case cases[] = {{0.0f, 44100.0f, 1323}, {-1.0f, 44100.0f, 1323},    {192001.0f, 44100.0f, 1323},
                          {NAN, 44100.0f, 1323},  {48000.0f, 48000.0f, 1440}, {192000.0f, 192000.0f, 5760}};
    // One Hosting takes the rates in turn, so the 48000 case after the four bad ones also shows
    // that a fallback does not stick.
    for (const Case& c : cases)
    {
        hosting.mixer.SetUpProcessing(c.rate);
        EXPECT_EQ(hosting.mixer.GetSampleRate(), c.used) << c.rate;
        // The slots must be told the rate in use and not the one asked for, or the engine and the
        // mixer would count time differently.
        EXPECT_EQ(hosting.slots.GetSetup().mSampleRate, c.used);
        EXPECT_EQ(hosting.mixer.GetReadoutPeriod(), c.period);
    }
}

TEST(PlugInsMixer, ThreeSlotsRunWithAndWithoutTheWorker)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"), 3);
    ASSERT_TRUE(hosting.loaded);
    ASSERT_EQ(hosting.slots.GetSlotCount(), 3u);
    // Slots 1 and 2 are given their plug-in explicitly, whereas slot 0 plays without such a call
    // throughout these tests.
    ASSERT_TRUE(hosting.slots.InitPlugin(1, 1, 53));
    ASSERT_TRUE(hosting.slots.InitPlugin(2, 2, 53));
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    // Both runs use the same mixer without stopping it in between, so the change from one thread
    // to the worker happens while the slots are running.
    for (bool multiCore : {false, true})
    {
        for (int block = 0; block < 200; ++block)
        {
            // 64 frames are two engine blocks of 32, but 333 are ten and 13 frames over. The
            // alternation keeps moving the point inside an engine block at which a host block
            // ends.
            HostAudio audio(block % 2 == 0 ? 64 : 333);
            if (block == 0)
                audio.events.NoteOn(0, 60, 1.0f);
            ASSERT_TRUE(hosting.mixer.Process(audio.data, multiCore));
            if (block == 100)
            {
                // Slot 2 locked away mid-stream: it is skipped, the rest runs.
                hosting.mixer.LockSlot(true, 2);
                // This extra block runs between lock and unlock, and Process must still answer
                // true for the two slots that remain.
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
    HostAudio audio(517);
    HostParameterChanges changes;
    // The automation at frames 0 and 300 and the notes at 10 and 400 are sent again with every
    // block, so the count covers splitting, events and parameter changes and not just plain
    // rendering. 517 frames are 16 engine blocks and 5 frames over.
    changes.Add(gain, {{0, 0.25}, {300, 0.75}});
    audio.data.inputParameterChanges = &changes;
    audio.events.NoteOn(0, 60, 0.8f, 10);
    audio.events.NoteOff(0, 60, 400);
    // One block is rendered before the counter starts, so anything set up only on the first call
    // is left out. Everything the loop needs has to exist before the counter does.
    ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
    Velkaro::Testing::ScopedAllocationCount count;
    for (int block = 0; block < 200; ++block)
        ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
    EXPECT_EQ(count.GetCount(), 0u);
    hosting.mixer.SetProcessing(false);
}

TEST(PlugInsMixer, HostAutomationReachesTheEngine)
{
    Hosting hosting(TAVORIN_TEST_ENGINE_DIR, TestEngineFile("good"));
    ASSERT_TRUE(hosting.loaded);
    const uint32_t gain = hosting.params.Add(0, false, "Gain", "Gain");
    // The start value differs from the automated 0.25, so the engine can't show the expected level
    // unless the change was passed on.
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
    // The note was sent in the first block and its 32 frames of latency are over, so the second
    // block plays it steadily. At full velocity the level equals the gain, hence 0.25.
    EXPECT_EQ(second.left[10], 0.25f);
    // Without audio the change is applied at once.
    HostParameterChanges direct;
    direct.Add(gain, {{0, 0.75}});
    // No Process call follows. The value is read from the engine's handler directly, so a change
    // merely queued for the next block would fail here.
    hosting.mixer.ProcessParameterChanges(&direct);
    float value = 0.0f;
    ASSERT_TRUE(hosting.slots.GetHandler(0)->GetParameter(0, value));
    EXPECT_EQ(value, 0.75f);
}

// The built engine library through the whole hosting road: a sine sample in
// zone 1, a host note on, and the note is heard.
TEST(PlugInsMixer, BuiltEngineLibraryPlaysANote)
{
    // The scratch root is set before the engine starts its threads, which
    // read it.
    Velkaro::Testing::TempRoot root("tavorin-hosting-note");
    // The sample is one second of a 440 Hz sine with a peak of 0.5, the pitch of MIDI key 69,
    // which is played below.
    voices_test::WavSpec spec;
    for (int i = 0; i < 44100; ++i)
        spec.interleaved.push_back(
            0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / 44100.0)));
    const std::string path = root.File("sine.wav");
    voices_test::WriteWav(path, spec);

    // The path is split because the hosting takes the folder and the file name separately.
    const std::filesystem::path library(TAVORIN_ENGINE_LIBRARY);
    Hosting hosting(library.parent_path().string(), library.filename().string());
    ASSERT_TRUE(hosting.loaded);
    PlugInHandler& handler = *hosting.slots.GetHandler(0);
    hosting.mixer.SetUpProcessing(44100.0f);
    hosting.mixer.SetProcessing(true);
    // The built engine states its own block length, so the mixer is compared with what the handler
    // reports and not with a fixed 32.
    EXPECT_EQ(hosting.mixer.GetLatencySamples(), handler.GetInfo().mLatency);

    // Engine indices of the master, tuning and zone 1 (the engine's table).
    const auto zone = [](uint32_t local) { return 39u + local; };
    // The zone helper adds 39 to an index local to zone 1, so zone(1422) is engine index 1461. The
    // value 69/127 is key 69 scaled to the range 0 to 1, matching the key the loop plays.
    const std::pair<uint32_t, float> settings[] = {
        {12595, 1.0f},      {12596, 0.5f},      {12597, 0.5f},      {zone(1422), 0.0f},
        {zone(1423), 1.0f}, {zone(1426), 0.0f}, {zone(1427), 1.0f}, {zone(1430), 69.0f / 127.0f},
        {zone(0), 1.0f},    {zone(4), 1.0f},    {zone(8), 1.0f},    {zone(101), 0.6f},
        {zone(102), 0.5f}};
    for (const auto& [index, value] : settings)
        ASSERT_TRUE(hosting.slots.SetEngineParameter(0, index, value));
    // The path goes as data with its length in bytes, without counting a terminating zero.
    ASSERT_TRUE(
        hosting.slots.SetEngineParameterData(0, zone(1421), path.data(), static_cast<uint32_t>(path.size())));

    double peak = 0.0;
    bool finite = true;
    // The wait is bounded by time and not by a number of blocks, because the engine has threads of
    // its own and blocks rendered faster than real time may all pass before the sample can be
    // heard.
    const auto deadline = std::chrono::steady_clock::now() + Velkaro::Testing::kWaitBound;
    for (int block = 0; peak < 1e-3 && std::chrono::steady_clock::now() < deadline; ++block)
    {
        HostAudio audio(512);
        // The note is struck again every 40 blocks, or 20480 frames, in case an earlier one began
        // before the sample was there. The note off at frame 0 comes ahead of the note on at frame
        // 1, so it can't end the new note.
        if (block % 40 == 0)
        {
            audio.events.NoteOff(0, 69, 0);
            audio.events.NoteOn(0, 69, 0.8f, 1);
        }
        ASSERT_TRUE(hosting.mixer.Process(audio.data, false));
        for (float sample : audio.left)
        {
            // NaN needs its own flag: std::max(peak, NaN) keeps the old peak, so a broken sample
            // would not show in the peak.
            finite = finite && std::isfinite(sample);
            peak = std::max(peak, static_cast<double>(std::fabs(sample)));
        }
        // The pause is made only while nothing has been heard and gives the engine's threads time
        // to work.
        if (peak < 1e-3)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 1e-3) << "the note was never heard";
    EXPECT_LT(peak, 2.0);
    hosting.mixer.SetProcessing(false);
}

} // namespace
