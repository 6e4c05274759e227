// A real-time host that changes the program as a host built on a common
// hosting library does: its own message thread sets the program list's
// parameter on the controller, and the next block carries the change to the
// processor. The chord in that block plays the new program, the values the
// host sets after the change are the ones that play, read back and are
// saved, and a flood of changes ends on its last program.
#include "ArdourNamedHost.h"
#include "BundleHost.h"
#include "ChordLevels.h"
#include "HeardNotes.h"
#include "ParameterTitles.h"
#include "ProgramParam.h"
#include "RestartWatcher.h"
#include "RunLoopHost.h"
#include "StateText.h"

#include "tests/support/WaitUntil.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;
using HeardNotes::kBlock;
using HeardNotes::kRate;
using namespace ChordLevels;

// Runs fn on a thread of the host's own, as a host's message thread calls
// the controller while its audio thread renders.
void OnHostThread(const std::function<void()>& fn)
{
    std::thread thread(fn);
    thread.join();
}

// The host's program change as the controller hears it, on the host's
// thread; the case sends the change in the next block itself.
void HostSetsProgram(CVst3Instance& instance, const SProgramParam& program, int index)
{
    const double value = program.ValueOf(index);
    OnHostThread([&] { instance.Controller()->setParamNormalized(program.mId, value); });
}

// Host values by title, as the cases set them.
using Edits = std::vector<std::pair<std::string, double>>;

// The settled chord of a fresh instance restored from state, each of the
// edits read back there as saved; none when the state is refused.
std::optional<double> RestoredChordLevel(CVst3Instance& restored, const std::vector<char>& state,
                                         const Edits& edits)
{
    if (!restored.Start(kRate, kBlock) || restored.SetState(state) != kResultOk)
    {
        ADD_FAILURE() << "the state is not restored";
        return std::nullopt;
    }
    for (const auto& [title, value] : edits)
        EXPECT_NEAR(restored.Controller()->getParamNormalized(IdOfTitle(restored, title)), value, 1e-6)
            << title << " is not saved as set";
    return SettledChordLevel(restored);
}

// Each of the edits reads back on instance as set.
void ExpectReadsAsSet(CVst3Instance& instance, const Edits& edits)
{
    for (const auto& [title, value] : edits)
        EXPECT_NEAR(instance.Controller()->getParamNormalized(IdOfTitle(instance, title)), value, 1e-6)
            << title << " does not read back as set";
}

// An instance that renders offline and loads program index in its first
// block, which waits for the load.
::testing::AssertionResult LoadOffline(CVst3Instance& instance, int index)
{
    if (!instance.Start(kRate, kBlock, Vst::kOffline))
        return ::testing::AssertionFailure() << "the instance did not start";
    const SProgramParam program = ProgramParamOf(instance);
    if (program.mId == Vst::kNoParamId)
        return ::testing::AssertionFailure() << "no program change";
    instance.Render(kBlock, kBlock, {}, {{program.mId, 0, program.ValueOf(index)}});
    if (std::fabs(instance.Controller()->getParamNormalized(program.mId) - program.ValueOf(index)) > 1e-6)
        return ::testing::AssertionFailure() << "program " << index << " is not chosen";
    return ::testing::AssertionSuccess();
}

// From the block after the change on, no chord plays the program the
// instance had: a chord is the new program's, or silent (wholly or in part)
// while the load or a sample the new program plays is still on its way.
TEST(ProductProgramChangeHeard, NoChordAfterTheChangePlaysTheOldProgram)
{
    double settled = 0.0;
    {
        CVst3Instance reference;
        ASSERT_TRUE(LoadOffline(reference, kLouderProgram));
        settled = SettledChordLevel(reference);
    }
    CVst3Instance instance;
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    const double before = SettledChordLevel(instance);
    ASSERT_GT(std::fabs(settled - before), 2.0) << "the program does not change the chord's level";

    HostSetsProgram(instance, program, kLouderProgram);
    double level = ChordLevel(instance, {{program.mId, 0, program.ValueOf(kLouderProgram)}});
    int chords = 1;
    int oldProgramChord = std::fabs(level - before) <= 0.5 ? 1 : 0;
    while (std::fabs(level - settled) > 0.5 && chords < 100)
    {
        level = ChordLevel(instance);
        ++chords;
        if (oldProgramChord == 0 && std::fabs(level - before) <= 0.5)
            oldProgramChord = chords;
    }
    EXPECT_EQ(oldProgramChord, 0) << "chord " << oldProgramChord
                                  << " after the change plays the program it had (" << before << " dB)";
    EXPECT_NEAR(level, settled, 0.5) << "chord " << chords << " after the change is " << level
                                     << " dB: the program it had played " << before << " dB";
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

// A real-time host sends a program change in a block only (the program
// list's parameter at a frame, or a MIDI program change it maps there), or
// tells the controller on its audio thread and sends nothing in its blocks,
// and strikes a chord after it, in the same block or at the start of the
// next.
// The instance goes from a program that plays the start-up program's
// sample back to the start-up program, whose sample is thus in memory
// already, and whose own volume replaces the one the host had set: the
// chord plays the start-up program as a fresh instance does, and the load
// the plug-in's message thread does afterwards for the editor, the host's
// values and the state neither silences the held chord nor ends it.
constexpr int kStartUpProgram = 5;
constexpr int kProgramOfTheStartUpSample = 16;

struct SChangeAtItsFrameRow
{
    const char* mLabel;
    bool mMidiProgramChange;
    // The chord's frame, counted from the start of the change's block (the
    // change is at frame 100).
    int mChordFrame;
    // The change is told the controller on the thread that renders the
    // blocks, before the chord's block, and is in no block.
    bool mToldOnTheAudioThread = false;
};

void PrintTo(const SChangeAtItsFrameRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductProgramChangeAtItsFrame : public testing::TestWithParam<SChangeAtItsFrameRow>
{
};

TEST_P(ProductProgramChangeAtItsFrame, TheChordAfterItPlaysTheNewProgramThroughItsLoad)
{
    const SChangeAtItsFrameRow& row = GetParam();
    constexpr int kChangeFrame = 100;
    const int heldFrames = HeardNotes::Frame(1.0);
    const int sustainFrames = HeardNotes::Frame(0.2);
    const auto strike = [](int frame)
    {
        std::vector<Vst::Event> on;
        for (const int note : HeardNotes::kNotes)
            on.push_back(NoteOn(note, 0.8f, frame));
        return on;
    };
    const auto window = [](const SStereo& out, int from, int frames)
    { return std::vector<float>(out.mLeft.begin() + from, out.mLeft.begin() + from + frames); };
    double settled = 0.0;
    double settledSustain = 0.0;
    {
        CVst3Instance reference;
        ASSERT_TRUE(reference.Start(kRate, kBlock, Vst::kOffline));
        settled = SettledChordLevel(reference);
        const SStereo held = reference.Render(heldFrames + sustainFrames, kBlock, strike(0));
        settledSustain = Db(Rms(window(held, heldFrames, sustainFrames)));
    }
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    CRestartWatcher watcher;
    instance.Controller()->setComponentHandler(&watcher);
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    Vst::ParamID sentId = program.mId;
    if (row.mMidiProgramChange)
    {
        FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
        ASSERT_TRUE(mapping &&
                    mapping->getMidiControllerAssignment(0, 0, Vst::kCtrlProgramChange, sentId) == kResultOk)
            << "a MIDI program change reaches no parameter";
    }
    // The other program plays, quietened by the host.
    instance.Render(kBlock, kBlock, {}, {{program.mId, 0, program.ValueOf(kProgramOfTheStartUpSample)}});
    const Vst::ParamID volume = IdOfTitle(instance, "Master Volume");
    OnHostThread([&] { instance.Controller()->setParamNormalized(volume, 0.3); });
    instance.Render(kBlock, kBlock, {}, {{volume, 0, 0.3}});
    const double before = SettledChordLevel(instance);
    ASSERT_GT(std::fabs(settled - before), 2.0) << "the program does not change the chord's level";

    const int told = watcher.mValuesChanged.load();
    std::vector<CVst3Instance::SParamPoint> points = {
        {sentId, kChangeFrame, program.ValueOf(kStartUpProgram)}};
    if (row.mToldOnTheAudioThread)
    {
        instance.Controller()->setParamNormalized(program.mId, program.ValueOf(kStartUpProgram));
        points.clear();
    }
    const SStereo out =
        instance.Render(row.mChordFrame + kChordFrames, kBlock, strike(row.mChordFrame), points);
    const double level = Db(Rms(window(out, row.mChordFrame, kChordFrames)));
    EXPECT_NEAR(level, settled, 0.5) << "the chord after the change plays " << level
                                     << " dB, the new program " << settled << " dB, the program it had "
                                     << before << " dB";

    // The chord is held on until the message thread has loaded the program
    // and a second has passed since it was struck.
    int heldFor = static_cast<int>(out.mLeft.size()) - row.mChordFrame;
    int silentBlocks = 0;
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            const SStereo block = instance.Render(kBlock, kBlock, {});
            heldFor += kBlock;
            if (Peak(block.mLeft) == 0.0f)
                ++silentBlocks;
            return watcher.mValuesChanged.load() > told && heldFor >= heldFrames;
        }))
        << "the host is never told of the program's values";
    const SStereo sustain = instance.Render(sustainFrames, kBlock, {});
    EXPECT_EQ(silentBlocks, 0) << "the held chord falls silent for " << silentBlocks << " blocks";
    EXPECT_NEAR(Db(Rms(sustain.mLeft)), settledSustain, 1.0)
        << "the held chord does not sound on as the program's chord does once its load is done";
    EXPECT_NEAR(instance.Controller()->getParamNormalized(program.mId), program.ValueOf(kStartUpProgram),
                1e-6);
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    instance.Controller()->setComponentHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProductProgramChangeAtItsFrame,
    testing::Values(SChangeAtItsFrameRow{"AChordLaterInItsBlock", false, 200},
                    SChangeAtItsFrameRow{"AChordInTheNextBlock", false, kBlock},
                    SChangeAtItsFrameRow{"AMidiProgramChangeAndAChordLaterInItsBlock", true, 200},
                    SChangeAtItsFrameRow{"ToldOnTheAudioThreadAndAChordInTheNextBlock", false, 0, true}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// A host sends a program change in a block and strikes a chord at the
// change's own frame, or within the engine's first block after it; the new
// program's zones play other sample data than the program it replaces. The
// chord plays the new program as a settled load of it does, from the
// chord's first frame.
TEST(ProductProgramChangeHeard, AChordStruckWithTheChangePlaysTheNewProgram)
{
    double settled = 0.0;
    {
        CVst3Instance reference;
        ASSERT_TRUE(LoadOffline(reference, kLouderProgram));
        settled = SettledChordLevel(reference);
    }
    struct SAt
    {
        int mChange;
        int mChord;
    };
    for (const SAt at : {SAt{0, 0}, SAt{0, 32}, SAt{100, 100}, SAt{100, 140}})
    {
        SCOPED_TRACE(testing::Message() << "change at " << at.mChange << ", chord at " << at.mChord);
        CVst3Instance instance;
        ASSERT_TRUE(instance.Start(kRate, kBlock));
        const SProgramParam program = ProgramParamOf(instance);
        const double before = SettledChordLevel(instance);
        ASSERT_GT(std::fabs(settled - before), 2.0) << "the program does not change the chord's level";
        std::vector<Vst::Event> on;
        std::vector<Vst::Event> off;
        for (const int note : HeardNotes::kNotes)
        {
            on.push_back(NoteOn(note, 0.8f, at.mChord));
            off.push_back(NoteOff(note, 0));
        }
        const SStereo out = instance.Render(at.mChord + kChordFrames, kBlock, on,
                                            {{program.mId, at.mChange, program.ValueOf(kLouderProgram)}});
        const std::vector<float> chord(out.mLeft.begin() + at.mChord,
                                       out.mLeft.begin() + at.mChord + kChordFrames);
        const double level = Db(Rms(chord));
        instance.Render(HeardNotes::Frame(0.5), kBlock, off);
        EXPECT_NEAR(level, settled, 0.5) << "the chord plays " << level << " dB, the program " << settled
                                         << " dB, the program it had " << before << " dB";
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    }
}

// A host chooses a program on its own message thread (the controller is
// told first) and sets values in the calls right after, and sends the
// change in its next block too, or leaves it to the controller, and the
// values in that block too, or not; its message thread is one of its own,
// or the run loop it offers the plug-in and pumps between its blocks. The
// chords after it play the program with the values, as an instance
// restored from the state the instance then saves plays them, from the
// chord struck at that block's first frame on (values the controller alone
// is told of reach the engine through the message thread, after that
// block: once it has run), and the values read back and are saved as set.
struct SChoiceRow
{
    const char* mLabel;
    bool mProgramInTheBlock;
    bool mValuesInTheBlock;
    bool mRunLoop;
};

void PrintTo(const SChoiceRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductProgramChosenOnTheController : public testing::TestWithParam<SChoiceRow>
{
};

TEST_P(ProductProgramChosenOnTheController, TheChordsAfterItPlayItWithTheValuesSetAfter)
{
    const SChoiceRow& row = GetParam();
    const Edits edits = {{"Master Volume", 0.3}, {"Zone 1 Filter Cutoff (Unlinked)", 0.35}};
    std::unique_ptr<CRunLoopHost> host;
    if (row.mRunLoop)
        host = std::make_unique<CRunLoopHost>();
    CVst3Instance instance(static_cast<Vst::IHostApplication*>(host.get()));
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const auto pump = [&]
    {
        if (host)
            host->Pump();
    };
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    double before = -1000.0;
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            pump();
            const double level = ChordLevel(instance);
            const bool settled = level > -200.0 && std::fabs(level - before) < 0.01;
            before = level;
            return settled;
        }))
        << "the chord never settles";
    const CVst3Instance::SParamPoint change{program.mId, 0, program.ValueOf(kLouderProgram)};
    std::vector<CVst3Instance::SParamPoint> values;
    for (const auto& [title, value] : edits)
    {
        values.push_back({IdOfTitle(instance, title), 0, value});
        ASSERT_NE(values.back().mId, Vst::kNoParamId) << title;
    }
    const auto choose = [&]
    {
        instance.Controller()->setParamNormalized(change.mId, change.mValue);
        for (const CVst3Instance::SParamPoint& point : values)
            instance.Controller()->setParamNormalized(point.mId, point.mValue);
    };
    if (host)
        choose();
    else
        OnHostThread(choose);
    std::vector<CVst3Instance::SParamPoint> block;
    if (row.mProgramInTheBlock)
        block.push_back(change);
    if (row.mValuesInTheBlock)
        block.insert(block.end(), values.begin(), values.end());
    const SChord first = Chord(instance, block);
    pump();

    ExpectReadsAsSet(instance, edits);
    CVst3Instance fresh;
    const std::optional<double> restored = RestoredChordLevel(fresh, instance.GetState(), edits);
    ASSERT_TRUE(restored);
    const double saved = *restored;
    ASSERT_GT(std::fabs(saved - before), 2.0) << "the values do not change the chord's level";
    std::vector<SChord> chords;
    if (row.mValuesInTheBlock)
        chords.push_back(first);
    else
        EXPECT_TRUE(Velkaro::Testing::WaitUntil(
            [&]
            {
                const SChord chord = Chord(instance);
                pump();
                return std::fabs(chord.mDb - saved) <= 0.5;
            }))
            << "the values the controller was told of never play";
    chords.push_back(Chord(instance));
    for (std::size_t chord = 0; chord < chords.size(); ++chord)
    {
        SCOPED_TRACE(chord + 1);
        EXPECT_FALSE(chords[chord].mStruckInSilence) << "the chord starts in silence";
        EXPECT_NEAR(chords[chord].mDb, saved, 0.5)
            << "the chord plays " << chords[chord].mDb << " dB, the state it saves " << saved
            << " dB, the program it had " << before << " dB";
    }
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(Rows, ProductProgramChosenOnTheController,
                         testing::Values(SChoiceRow{"TheBlockBringsTheChangeAndTheValues", true, true, false},
                                         SChoiceRow{"TheBlockBringsTheValues", false, true, false},
                                         SChoiceRow{"TheBlockBringsNothing", false, false, false},
                                         SChoiceRow{"TheBlockBringsTheChangeAndTheValuesInARunLoop", true,
                                                    true, true},
                                         SChoiceRow{"TheBlockBringsTheValuesInARunLoop", false, true, true},
                                         SChoiceRow{"TheBlockBringsNothingInARunLoop", false, false, true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A host chooses a program on the controller while it renders in real time
// and sets values right after, then saves its session before the next block
// comes, or stops first: the state it saves holds the program with those
// values, and the next blocks play them.
TEST(ProductProgramChangeHeard, AStateSavedBeforeTheNextBlockHoldsTheHostsChoiceAndItsValues)
{
    const Edits edits = {{"Master Volume", 0.3}, {"Zone 1 Filter Cutoff (Unlinked)", 0.35}};
    for (const bool stops : {false, true})
    {
        SCOPED_TRACE(stops ? "the host stops first" : "the host saves at once");
        CVst3Instance instance;
        ASSERT_TRUE(instance.Start(kRate, kBlock));
        const SProgramParam program = ProgramParamOf(instance);
        ASSERT_NE(program.mId, Vst::kNoParamId);
        const double before = SettledChordLevel(instance);
        const double value = program.ValueOf(kLouderProgram);
        OnHostThread(
            [&]
            {
                instance.Controller()->setParamNormalized(program.mId, value);
                for (const auto& [title, number] : edits)
                    instance.Controller()->setParamNormalized(IdOfTitle(instance, title), number);
            });
        if (stops)
        {
            instance.Processor()->setProcessing(false);
            instance.Component()->setActive(false);
        }
        CVst3Instance restored;
        const std::optional<double> level = RestoredChordLevel(restored, instance.GetState(), edits);
        ASSERT_TRUE(level);
        EXPECT_NEAR(restored.Controller()->getParamNormalized(program.mId), value, 1e-6);
        const double saved = *level;
        ASSERT_GT(std::fabs(saved - before), 2.0) << "the values do not change the chord's level";
        if (stops)
        {
            instance.Component()->setActive(true);
            instance.Processor()->setProcessing(true);
        }
        EXPECT_NEAR(SettledChordLevel(instance), saved, 0.5) << "the instance does not play what it saved";
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    }
}

// A host's audio thread renders on, a chord struck anew in every block,
// while its message thread chooses a program on the controller and the
// next block brings the change: no block is silent, neither while the
// controller loads the program nor after, and the blocks after the change
// play the program.
TEST(ProductProgramChangeHeard, NoBlockIsSilentWhileTheControllerLoadsTheHostsChoice)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    const double before = SettledChordLevel(instance);
    std::vector<Vst::Event> on;
    for (const int note : HeardNotes::kNotes)
        on.push_back(NoteOn(note, 0.8f, 0));
    const CVst3Instance::SParamPoint change{program.mId, 0, program.ValueOf(kLouderProgram)};
    std::atomic<bool> chosen{false};
    std::atomic<bool> sent{false};
    int silent = 0;
    std::vector<int> silentAt;
    int after = 0;
    double last = -1000.0;
    std::thread audio(
        [&]
        {
            constexpr int kBlocksAfter = 200;
            while (after < kBlocksAfter)
            {
                const bool send = chosen.load() && !sent.exchange(true);
                const SStereo block = instance.Render(kBlock, kBlock, on,
                                                      send ? std::vector<CVst3Instance::SParamPoint>{change}
                                                           : std::vector<CVst3Instance::SParamPoint>{});
                if (std::all_of(block.mLeft.begin(), block.mLeft.end(), [](float x) { return x == 0.0f; }))
                {
                    ++silent;
                    silentAt.push_back(sent.load() ? after : -1 - static_cast<int>(chosen.load()));
                }
                if (sent.load())
                {
                    ++after;
                    last = Db(Rms(block.mLeft));
                }
            }
        });
    OnHostThread(
        [&]
        {
            instance.Controller()->setParamNormalized(change.mId, change.mValue);
            chosen.store(true);
        });
    audio.join();
    std::string at;
    for (std::size_t i = 0; i < silentAt.size() && i < 8; ++i)
        at += " " + std::to_string(silentAt[i]);
    EXPECT_EQ(silent, 0) << "blocks rendered silent around the change (blocks after the one that brings it:"
                         << at << "; -1 before the choice returned, -2 after it)";
    EXPECT_GT(std::fabs(last - before), 2.0)
        << "the blocks after the change play " << last << " dB, the program it had " << before << " dB";
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

// The parameter the plug-in maps a MIDI bank select (CC 0) to, or none.
Vst::ParamID BankSelectParamOf(CVst3Instance& instance)
{
    FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
    Vst::ParamID bank = Vst::kNoParamId;
    if (!mapping || mapping->getMidiControllerAssignment(0, 0, Vst::kCtrlBankSelectMSB, bank) != kResultOk)
        return Vst::kNoParamId;
    return bank;
}

// A bank select outside the playlists (the program's root holds none)
// chooses no other list: the program a block then brings, the one the
// instance plays included, plays from the next block as the program
// prepared for the blocks does, never the silence of a load on the message
// thread's road. A host that resets every value it lists to its default
// writes both.
TEST(ProductProgramChangeHeard, AProgramAfterABankSelectOutsideThePlaylistsPlaysInTheNextBlock)
{
    double settled = 0.0;
    {
        CVst3Instance reference;
        ASSERT_TRUE(reference.Start(kRate, kBlock, Vst::kOffline));
        settled = SettledChordLevel(reference);
    }
    CVst3Instance instance;
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    const Vst::ParamID bank = BankSelectParamOf(instance);
    ASSERT_NE(bank, Vst::kNoParamId) << "a bank select reaches no parameter";
    ASSERT_NEAR(SettledChordLevel(instance), settled, 0.5);

    for (const double value : {3.0 / 127.0, 0.0})
    {
        SCOPED_TRACE(value);
        OnHostThread([&] { instance.Controller()->setParamNormalized(bank, value); });
        instance.Render(kBlock, kBlock, {}, {{bank, 0, value}});
        const double level = ChordLevel(instance, {{program.mId, 0, program.ValueOf(kStartUpProgram)}});
        EXPECT_NEAR(level, settled, 0.5) << "the chord right after the program plays " << level << " dB";
    }
}

// A host sends a program change in a block after a bank select outside the
// playlists and tells the controller of the same program from its own
// message thread, as it mirrors what it automated: after the block, before
// it, or before the bank select (the controller's own load of the program
// then still waits for the engine when the block brings it). The chords
// after the block play that program in full from their first frames, never
// the silence of a reload.
enum class ETold
{
    kAfterTheBlock,
    kBeforeTheBlock,
    kBeforeTheBankSelect,
};

struct SToldRow
{
    const char* mLabel;
    ETold mTold;
};

void PrintTo(const SToldRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductProgramTheControllerIsToldToo : public testing::TestWithParam<SToldRow>
{
};

TEST_P(ProductProgramTheControllerIsToldToo, TheChordsAfterItPlayTheProgram)
{
    const SToldRow& row = GetParam();
    const double settled = LoadedChordLevel(kLouderProgram);
    CVst3Instance instance;
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    const Vst::ParamID bank = BankSelectParamOf(instance);
    ASSERT_NE(bank, Vst::kNoParamId) << "a bank select reaches no parameter";
    ASSERT_GT(std::fabs(SettledChordLevel(instance) - settled), 2.0)
        << "the program does not change the chord's level";

    const double bankValue = 3.0 / 127.0;
    const double value = program.ValueOf(kLouderProgram);
    const auto tell = [&]
    { OnHostThread([&] { instance.Controller()->setParamNormalized(program.mId, value); }); };
    if (row.mTold == ETold::kBeforeTheBankSelect)
        tell();
    OnHostThread([&] { instance.Controller()->setParamNormalized(bank, bankValue); });
    if (row.mTold == ETold::kBeforeTheBlock)
        tell();
    instance.Render(kBlock, kBlock, {}, {{program.mId, 0, value}});
    if (row.mTold == ETold::kAfterTheBlock)
        tell();
    for (int chord = 1; chord <= 3; ++chord)
    {
        SCOPED_TRACE(chord);
        const SChord next = Chord(instance);
        EXPECT_FALSE(next.mStruckInSilence) << "the chord starts in silence";
        EXPECT_NEAR(next.mDb, settled, 0.5) << "the chord after the program";
    }
    EXPECT_NEAR(instance.Controller()->getParamNormalized(program.mId), value, 1e-6);
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(Rows, ProductProgramTheControllerIsToldToo,
                         testing::Values(SToldRow{"AfterTheBlock", ETold::kAfterTheBlock},
                                         SToldRow{"BeforeTheBlock", ETold::kBeforeTheBlock},
                                         SToldRow{"BeforeTheBankSelect", ETold::kBeforeTheBankSelect}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A host plays a bank select outside the playlists, a program change and
// values after it in one block, once the instance has played a while, and
// tells the controller of the bank select and the program from its own
// message thread, before the block or after it, the program before the
// bank select or after it; of the values too, or leaves them in the block
// only. The chords after the block play the program with those values, as
// an instance restored from the state the instance then saves plays them,
// and the values read back and are saved as set.
enum class EToldInOneBlock
{
    kBeforeTheBlock,
    kAfterTheBlock,
    kTheProgramBeforeTheBankSelect,
};

struct SBankProgramValuesRow
{
    const char* mLabel;
    EToldInOneBlock mTold;
    bool mValuesToldToo;
};

void PrintTo(const SBankProgramValuesRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductBankSelectProgramAndValuesInOneBlock : public testing::TestWithParam<SBankProgramValuesRow>
{
};

TEST_P(ProductBankSelectProgramAndValuesInOneBlock, TheChordsPlayTheProgramWithTheValuesSetLast)
{
    const SBankProgramValuesRow& row = GetParam();
    CVst3Instance instance;
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    const Vst::ParamID bank = BankSelectParamOf(instance);
    ASSERT_NE(bank, Vst::kNoParamId) << "a bank select reaches no parameter";
    const Edits edits = {{"Master Volume", 0.3}, {"Zone 1 Filter Cutoff (Unlinked)", 0.35}};
    std::vector<CVst3Instance::SParamPoint> values;
    for (const auto& [title, value] : edits)
    {
        values.push_back({IdOfTitle(instance, title), 0, value});
        ASSERT_NE(values.back().mId, Vst::kNoParamId) << title;
    }
    SettledChordLevel(instance);

    const CVst3Instance::SParamPoint bankPoint{bank, 0, 3.0 / 127.0};
    const CVst3Instance::SParamPoint change{program.mId, 0, program.ValueOf(kLouderProgram)};
    const auto tell = [&](const CVst3Instance::SParamPoint& point)
    { instance.Controller()->setParamNormalized(point.mId, point.mValue); };
    const auto tellAll = [&]
    {
        OnHostThread(
            [&]
            {
                if (row.mTold == EToldInOneBlock::kTheProgramBeforeTheBankSelect)
                    tell(change);
                tell(bankPoint);
                if (row.mTold != EToldInOneBlock::kTheProgramBeforeTheBankSelect)
                    tell(change);
                if (row.mValuesToldToo)
                    for (const CVst3Instance::SParamPoint& point : values)
                        tell(point);
            });
    };
    if (row.mTold != EToldInOneBlock::kAfterTheBlock)
        tellAll();
    std::vector<CVst3Instance::SParamPoint> block = {bankPoint, change};
    block.insert(block.end(), values.begin(), values.end());
    instance.Render(kBlock, kBlock, {}, block);
    if (row.mTold == EToldInOneBlock::kAfterTheBlock)
        tellAll();
    std::vector<SChord> chords;
    for (int chord = 0; chord < 3; ++chord)
        chords.push_back(Chord(instance));

    ExpectReadsAsSet(instance, edits);
    EXPECT_NEAR(instance.Controller()->getParamNormalized(program.mId), change.mValue, 1e-6);
    CVst3Instance fresh;
    const std::optional<double> restored = RestoredChordLevel(fresh, instance.GetState(), edits);
    ASSERT_TRUE(restored);
    const double saved = *restored;
    for (std::size_t chord = 0; chord < chords.size(); ++chord)
    {
        SCOPED_TRACE(chord + 1);
        EXPECT_FALSE(chords[chord].mStruckInSilence) << "the chord starts in silence";
        EXPECT_NEAR(chords[chord].mDb, saved, 0.5) << "the chord after the block plays " << chords[chord].mDb
                                                   << " dB, the state it saves " << saved << " dB";
    }
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProductBankSelectProgramAndValuesInOneBlock,
    testing::Values(SBankProgramValuesRow{"ToldBeforeTheBlock", EToldInOneBlock::kBeforeTheBlock, true},
                    SBankProgramValuesRow{"ToldAfterTheBlock", EToldInOneBlock::kAfterTheBlock, true},
                    SBankProgramValuesRow{"TheProgramToldBeforeTheBankSelect",
                                          EToldInOneBlock::kTheProgramBeforeTheBankSelect, true},
                    SBankProgramValuesRow{"TheValuesInTheBlockOnlyToldBeforeTheBlock",
                                          EToldInOneBlock::kBeforeTheBlock, false},
                    SBankProgramValuesRow{"TheValuesInTheBlockOnlyToldAfterTheBlock",
                                          EToldInOneBlock::kAfterTheBlock, false},
                    SBankProgramValuesRow{"TheValuesInTheBlockOnlyTheProgramToldBeforeTheBankSelect",
                                          EToldInOneBlock::kTheProgramBeforeTheBankSelect, false}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// A host playing a MIDI program change tells the controller on its audio
// thread and sends the change in the block: the program loads whatever the
// instance played before, the program the parameter reads (the start-up
// program of a fresh instance, since edited) included.
TEST(ProductProgramChangeHeard, AMidiProgramChangeLoadsTheProgramTheParameterReadsToo)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    const Vst::ParamID cutoff = IdOfTitle(instance, "Global Filter Cutoff");
    instance.Render(kBlock, kBlock, {});
    const double read = instance.Controller()->getParamNormalized(program.mId);
    const double programCutoff = instance.Controller()->getParamNormalized(cutoff);
    const double edited = programCutoff > 0.5 ? 0.2 : 0.8;
    instance.Controller()->setParamNormalized(cutoff, edited);
    instance.Render(kBlock, kBlock, {}, {{cutoff, 0, edited}});
    ASSERT_NEAR(instance.Controller()->getParamNormalized(cutoff), edited, 1e-6);

    instance.Controller()->setParamNormalized(program.mId, read);
    instance.Render(kBlock, kBlock, {}, {{program.mId, 0, read}});
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            instance.Render(kBlock, kBlock, {});
            return std::fabs(instance.Controller()->getParamNormalized(cutoff) - programCutoff) < 1e-6;
        }))
        << "program " << read << " edited " << edited << " program cutoff " << programCutoff << " now "
        << instance.Controller()->getParamNormalized(program.mId)
        << " the program change to the program the parameter reads was ignored: the cutoff stays "
        << instance.Controller()->getParamNormalized(cutoff);
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

// Values the host sets after a program change, in the same call as the
// change, in the call right after it or some blocks later.
constexpr int kInTheCallOfTheChange = -1;

struct SValuesAfterRow
{
    const char* mLabel;
    // The blocks the host plays between the change's call and the values'.
    int mBlocksAfter;
    // The host calls the controller from the thread that renders its
    // blocks (as a host playing a MIDI program change may), not from a
    // thread of its own.
    bool mFromTheAudioThread = false;
    // The blocks come at real time, so the plug-in's message thread and
    // timers run between them as under a real-time host.
    bool mPaced = false;
};

void PrintTo(const SValuesAfterRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductValuesAfterProgramChange : public testing::TestWithParam<SValuesAfterRow>
{
};

TEST_P(ProductValuesAfterProgramChange, TheValuesSetLastPlayReadBackAndAreSaved)
{
    const SValuesAfterRow& row = GetParam();
    CVst3Instance instance;
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    instance.PaceAtRealTime(row.mPaced);
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    const Edits edits = {{"Master Volume", 0.3},
                         {"Global Filter Cutoff", 0.45},
                         {"Global Amp Env Release", 0.6},
                         {"Zone 1 Filter Cutoff (Unlinked)", 0.35},
                         {"Zone 1 Filter Resonance (Unlinked)", 0.4},
                         {"Zone 1 Amp Env Release (Unlinked)", 0.55},
                         {"Zone 1 Sample Fine Tune", 0.62},
                         {"FX1 Dry/Wet", 0.25}};
    std::vector<CVst3Instance::SParamPoint> points;
    for (const auto& [title, value] : edits)
    {
        points.push_back({IdOfTitle(instance, title), 0, value});
        ASSERT_NE(points.back().mId, Vst::kNoParamId) << title;
    }
    const auto setValues = [&]
    {
        for (const CVst3Instance::SParamPoint& point : points)
            instance.Controller()->setParamNormalized(point.mId, point.mValue);
    };
    const CVst3Instance::SParamPoint change{program.mId, 0, program.ValueOf(kLouderProgram)};

    const auto onHost = [&](const std::function<void()>& fn)
    {
        if (row.mFromTheAudioThread)
            fn();
        else
            OnHostThread(fn);
    };
    if (row.mBlocksAfter == kInTheCallOfTheChange)
    {
        onHost(
            [&]
            {
                instance.Controller()->setParamNormalized(program.mId, change.mValue);
                setValues();
            });
        std::vector<CVst3Instance::SParamPoint> block = points;
        block.insert(block.begin(), change);
        instance.Render(kBlock, kBlock, {}, block);
    }
    else
    {
        onHost([&] { instance.Controller()->setParamNormalized(program.mId, change.mValue); });
        instance.Render(kBlock, kBlock, {}, {change});
        if (row.mBlocksAfter > 0)
            instance.Render(row.mBlocksAfter * kBlock, kBlock, {});
        onHost(setValues);
        instance.Render(kBlock, kBlock, {}, points);
    }
    // Whatever the instance still does for the change, it does while the
    // host plays on.
    const auto readsAsSet = [&]
    {
        for (const CVst3Instance::SParamPoint& point : points)
            if (std::fabs(instance.Controller()->getParamNormalized(point.mId) - point.mValue) > 1e-6)
                return false;
        return true;
    };
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            instance.Render(kBlock, kBlock, {});
            return readsAsSet();
        }));
    instance.Render(HeardNotes::Frame(0.5), kBlock, {});
    ExpectReadsAsSet(instance, edits);

    CVst3Instance fresh;
    const std::optional<double> restored = RestoredChordLevel(fresh, instance.GetState(), edits);
    ASSERT_TRUE(restored);
    const double heard = SettledChordLevel(instance);
    const double restoredLevel = *restored;
    EXPECT_NEAR(heard, restoredLevel, 0.5)
        << "the instance plays " << heard << " dB, the state it saves " << restoredLevel << " dB";
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProductValuesAfterProgramChange,
    testing::Values(SValuesAfterRow{"InTheCallOfTheChange", kInTheCallOfTheChange},
                    SValuesAfterRow{"InTheCallRightAfterTheChange", 0},
                    SValuesAfterRow{"TwentyBlocksLater", 20},
                    SValuesAfterRow{"FromTheAudioThreadInTheCallOfTheChange", kInTheCallOfTheChange, true},
                    SValuesAfterRow{"FromTheAudioThreadInTheCallRightAfterTheChange", 0, true},
                    SValuesAfterRow{"FromTheAudioThreadTwentyBlocksLater", 20, true},
                    SValuesAfterRow{"AtRealTimeInTheCallRightAfterTheChange", 0, false, true},
                    SValuesAfterRow{"AtRealTimeTwentyBlocksLater", 20, false, true}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// A host sends 100 program changes one block apart, to the controller and
// in its blocks or in its blocks only (as sample-accurate points): the
// instance ends on the last, its state as a fresh load of that program
// writes it (the start-up program's: as a fresh instance writes it), and a
// chord struck in the block right after the flood plays it as a settled
// fresh load does, whether the flood comes as the instance starts (its
// first changes before its programs are prepared) or after it played a
// while. The host keeps its own message loop, or offers the plug-in its run
// loop and renders on an audio thread of its own while its UI thread pumps
// the loop or never does.
enum class Loop
{
    kThePlugInsOwn,
    kPumped,
    kNeverPumped,
};

struct SFloodRow
{
    const char* mLabel;
    int mLast;
    bool mToTheController;
    Loop mLoop = Loop::kThePlugInsOwn;
    // The blocks come at real time, so the plug-in's message thread and
    // timers run between them as under a real-time host.
    bool mPaced = false;
    // A chord struck in the block right after the flood plays the last
    // program as a fresh load of it plays, settled.
    bool mChordRightAfter = false;
    // Seconds the instance plays before the flood (its programs are
    // prepared by then).
    double mPlayedFirst = 0.0;
};

// Runs the host's audio work on a thread of its own while this thread (the
// one that made the instance) pumps the host's run loop until the work is
// done, or waits for it without pumping; with no run loop of the host's,
// runs it here.
void WhileTheHostRuns(CRunLoopHost* host, Loop loop, const std::function<void()>& audio)
{
    if (host == nullptr)
    {
        audio();
        return;
    }
    std::atomic<bool> done{false};
    std::thread thread(
        [&]
        {
            audio();
            done.store(true);
        });
    if (loop == Loop::kPumped)
        Velkaro::Testing::WaitUntil(
            [&]
            {
                host->Pump();
                return done.load();
            },
            std::chrono::minutes(5));
    thread.join();
}

void PrintTo(const SFloodRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductProgramFlood : public testing::TestWithParam<SFloodRow>
{
};

TEST_P(ProductProgramFlood, EndsOnItsLastProgram)
{
    const SFloodRow& row = GetParam();
    constexpr int kInit = 5;
    std::map<std::string, std::string> fresh;
    std::map<std::string, std::string> freshTexts;
    double freshChord = 0.0;
    {
        CVst3Instance reference;
        if (row.mLast == kInit)
            ASSERT_TRUE(reference.Start(kRate, kBlock));
        else
            ASSERT_TRUE(LoadOffline(reference, row.mLast));
        freshChord = SettledChordLevel(reference);
        const CStateText state(reference.GetState());
        fresh = state.Numbers();
        freshTexts = state.Texts();
    }
    std::unique_ptr<CRunLoopHost> host;
    if (row.mLoop != Loop::kThePlugInsOwn)
        host = std::make_unique<CRunLoopHost>();
    CVst3Instance instance(host ? static_cast<Vst::IHostApplication*>(host.get()) : nullptr);
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    if (host)
    {
        ASSERT_TRUE(host->Drives()) << "the plug-in took no part of the host's run loop";
    }
    const SProgramParam program = ProgramParamOf(instance);
    instance.PaceAtRealTime(row.mPaced);
    if (row.mPlayedFirst > 0.0)
        instance.Render(HeardNotes::Frame(row.mPlayedFirst), kBlock, {});
    bool ended = false;
    double chordRightAfter = 0.0;
    WhileTheHostRuns(
        host.get(), row.mLoop,
        [&]
        {
            for (int change = 0; change < 100; ++change)
            {
                const int index = change == 99 ? row.mLast : (change * 7) % (program.mSteps + 1);
                if (row.mToTheController)
                    HostSetsProgram(instance, program, index);
                instance.Render(kBlock, kBlock, {}, {{program.mId, 100, program.ValueOf(index)}});
            }
            if (row.mChordRightAfter)
                chordRightAfter = ChordLevel(instance);
            ended = Velkaro::Testing::WaitUntil(
                [&]
                {
                    instance.Render(kBlock, kBlock, {});
                    return std::fabs(instance.Controller()->getParamNormalized(program.mId) -
                                     program.ValueOf(row.mLast)) < 1e-6;
                });
            if (ended)
                SettledChordLevel(instance);
        });
    ASSERT_TRUE(ended) << "the flood does not end on program " << row.mLast;
    if (row.mChordRightAfter)
    {
        EXPECT_NEAR(chordRightAfter, freshChord, 0.5)
            << "the chord right after the flood plays " << chordRightAfter << " dB, a fresh load "
            << freshChord << " dB";
    }
    const CStateText state(instance.GetState());
    ASSERT_TRUE(state.IsValid());
    std::vector<std::string> differing;
    for (const auto& [name, value] : fresh)
        if (state.Numbers().count(name) == 0 || state.Numbers().at(name) != value)
            differing.push_back(name);
    for (const auto& [name, value] : state.Numbers())
        if (fresh.count(name) == 0)
            differing.push_back(name);
    for (const auto& [name, value] : freshTexts)
        if (state.Texts().count(name) == 0 || state.Texts().at(name) != value)
            differing.push_back(name);
    for (const auto& [name, value] : state.Texts())
        if (freshTexts.count(name) == 0)
            differing.push_back(name);
    EXPECT_TRUE(differing.empty()) << differing.size() << " values differ from a fresh load, the first "
                                   << (differing.empty() ? std::string() : differing.front());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProductProgramFlood,
    testing::Values(
        SFloodRow{"ToTheControllerAndInTheBlocks", kLouderProgram, true},
        SFloodRow{"InTheBlocksEndingOnTheStartUpProgram", 5, false},
        SFloodRow{"ToTheControllerAndInTheBlocksWhileTheHostPumpsItsLoop", kLouderProgram, true,
                  Loop::kPumped},
        SFloodRow{"InTheBlocksEndingOnTheStartUpProgramWhileTheHostPumpsItsLoop", 5, false, Loop::kPumped},
        SFloodRow{"InTheBlocksWithALoopNeverPumped", kLouderProgram, false, Loop::kNeverPumped},
        SFloodRow{"InTheBlocksEndingOnTheStartUpProgramWithALoopNeverPumped", 5, false, Loop::kNeverPumped},
        SFloodRow{"AtRealTimeInTheBlocksEndingOnTheStartUpProgram", 5, false, Loop::kThePlugInsOwn, true,
                  true},
        SFloodRow{"AtRealTimeInTheBlocksEndingOnTheStartUpProgramAfterASecondOfPlaying", 5, false,
                  Loop::kThePlugInsOwn, true, true, 1.0},
        SFloodRow{"InTheBlocksEndingOnTheStartUpProgramHeardRightAfter", 5, false, Loop::kThePlugInsOwn,
                  false, true},
        SFloodRow{"InTheBlocksEndingOnTheStartUpProgramHeardRightAfterWithALoopNeverPumped", 5, false,
                  Loop::kNeverPumped, false, true}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// A host repeats in its next block the program change its block handed the
// engine, before the plug-in's message thread has followed it (the host's
// run loop turns only when the host pumps it, between its blocks): the
// chord struck after it plays on through the load that follows, as after
// a single change, never cut by a load of the same program over it.
double HeldChordAfterChanges(int changes)
{
    CRunLoopHost host;
    CVst3Instance instance(static_cast<Vst::IHostApplication*>(&host));
    EXPECT_TRUE(instance.Start(kRate, kBlock));
    EXPECT_TRUE(host.Drives()) << "the plug-in took no part of the host's run loop";
    const SProgramParam program = ProgramParamOf(instance);
    EXPECT_NE(program.mId, Vst::kNoParamId) << "no program change";
    const auto reads = [&](int index) {
        return std::fabs(instance.Controller()->getParamNormalized(program.mId) - program.ValueOf(index)) <
               1e-6;
    };
    // The loop turns while the instance settles on its start-up program.
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            host.Pump();
            instance.Render(kBlock, kBlock, {});
            return reads(kStartUpProgram);
        }));
    host.Pump();
    for (int change = 0; change < changes; ++change)
        instance.Render(kBlock, kBlock, {}, {{program.mId, 0, program.ValueOf(kLouderProgram)}});
    std::vector<Vst::Event> on;
    for (const int note : HeardNotes::kNotes)
        on.push_back(NoteOn(note, 0.8f, 0));
    std::vector<float> heard = instance.Render(kBlock, kBlock, on).mLeft;
    const auto add = [&](const SStereo& block)
    { heard.insert(heard.end(), block.mLeft.begin(), block.mLeft.end()); };
    // The message thread follows while the chord is held.
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            host.Pump();
            add(instance.Render(kBlock, kBlock, {}));
            return reads(kLouderProgram);
        }))
        << "the message thread never follows the block's program";
    if (static_cast<int>(heard.size()) < kChordFrames)
        add(instance.Render(kChordFrames - static_cast<int>(heard.size()), kBlock, {}));
    heard.resize(static_cast<std::size_t>(kChordFrames));
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    return Db(Rms(heard));
}

TEST(ProductProgramChangeHeard, AProgramRepeatedBeforeTheMessageThreadFollowsPlaysOnThroughItsLoad)
{
    const double once = HeldChordAfterChanges(1);
    ASSERT_GT(once, -60.0) << "the chord after a single change is not heard";
    const double repeated = HeldChordAfterChanges(2);
    EXPECT_NEAR(repeated, once, 0.5) << "the chord after the repeated change plays " << repeated
                                     << " dB, after a single change " << once << " dB";
}

// A host changes from the start-up program to one that plays a factory
// sample no instance of the process has played yet (its second zone's),
// and strikes a chord at the start of the next block: the chord plays the
// whole program, as a fresh instance plays it once its samples are in,
// also when the change comes in the host's very first block. The host keeps
// its own message loop, or offers the plug-in its run loop and never pumps
// it.
constexpr int kProgramOfASampleNotYetPlayed = 8;

struct SSampleNotInMemoryRow
{
    const char* mLabel;
    Loop mLoop;
    // The change comes in the first block the host renders, before the
    // instance has played anything.
    bool mInTheFirstBlock = false;
};

void PrintTo(const SSampleNotInMemoryRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductProgramChangeToASampleNotInMemory : public testing::TestWithParam<SSampleNotInMemoryRow>
{
};

TEST_P(ProductProgramChangeToASampleNotInMemory, TheChordInTheNextBlockPlaysTheWholeProgram)
{
    const SSampleNotInMemoryRow& row = GetParam();
    std::unique_ptr<CRunLoopHost> host;
    if (row.mLoop != Loop::kThePlugInsOwn)
        host = std::make_unique<CRunLoopHost>();
    CVst3Instance instance(host ? static_cast<Vst::IHostApplication*>(host.get()) : nullptr);
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    if (host)
    {
        ASSERT_TRUE(host->Drives()) << "the plug-in took no part of the host's run loop";
    }
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    double level = -1000.0;
    WhileTheHostRuns(host.get(), row.mLoop,
                     [&]
                     {
                         if (!row.mInTheFirstBlock)
                             SettledChordLevel(instance);
                         instance.Render(
                             kBlock, kBlock, {},
                             {{program.mId, 100, program.ValueOf(kProgramOfASampleNotYetPlayed)}});
                         level = ChordLevel(instance);
                     });
    // Heard only now: the fresh instance loads the sample into the process.
    const double settled = LoadedChordLevel(kProgramOfASampleNotYetPlayed);
    EXPECT_NEAR(level, settled, 0.5) << "the chord after the change plays " << level << " dB, the program "
                                     << settled << " dB";
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProductProgramChangeToASampleNotInMemory,
    testing::Values(SSampleNotInMemoryRow{"WithThePlugInsOwnLoop", Loop::kThePlugInsOwn},
                    SSampleNotInMemoryRow{"WithALoopNeverPumped", Loop::kNeverPumped},
                    SSampleNotInMemoryRow{"InTheFirstBlockWithThePlugInsOwnLoop", Loop::kThePlugInsOwn, true},
                    SSampleNotInMemoryRow{"InTheFirstBlockWithALoopNeverPumped", Loop::kNeverPumped, true}),
    [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace

// Ardour's side of a fresh session: it passes a MIDI program change on to
// the plug-in only once it has listed the plug-in's programs, which it does
// when it is told of the program list (or shows or chooses a preset); it
// sends every program change as the first program of the list, on the
// program-change parameter it keeps (the last one the controller lists),
// set on the controller from the thread that renders and as a point in the
// block.
class CArdourProgramSide final : public Vst::IComponentHandler, public Vst::IUnitHandler
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API notifyUnitSelection(Vst::UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange(Vst::ProgramListID, int32) override
    {
        if (mStanding.load())
            mToldWhileStanding.store(true);
        mListed.store(true);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Vst::IUnitHandler::iid, Vst::IUnitHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::atomic<bool> mListed{false};
    // Ardour takes the tell on the plug-in's thread and walks its session's
    // plug-ins there: while its transport stands it may be making or
    // destroying them (building, loading or closing a session).
    std::atomic<bool> mStanding{false};
    std::atomic<bool> mToldWhileStanding{false};
};

// A MIDI program change in a fresh Ardour session, where no preset was
// chosen: Ardour has the program list by the time the change plays, and the
// program loads.
TEST(ProductProgramChangeHeard, AMidiProgramChangeInAFreshArdourSessionLoadsItsProgram)
{
    constexpr int kArdoursProgram = 0;
    double programCutoff = 0.0;
    {
        CVst3Instance reference;
        ASSERT_TRUE(LoadOffline(reference, kArdoursProgram));
        programCutoff =
            reference.Controller()->getParamNormalized(IdOfTitle(reference, "Global Filter Cutoff"));
    }
    CArdourNamedHost host;
    CVst3Instance instance(static_cast<Vst::IHostApplication*>(&host));
    ASSERT_TRUE(instance.IsValid());
    CArdourProgramSide ardour;
    instance.Controller()->setComponentHandler(&ardour);
    {
        // Once it has created an instance, Ardour hands the component's
        // state to the controller.
        const std::vector<char> state = instance.GetState();
        MemoryStream stream;
        int32 written = 0;
        stream.write(const_cast<char*>(state.data()), static_cast<int32>(state.size()), &written);
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(instance.Controller()->setComponentState(&stream), kResultOk);
    }
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const Vst::ParamID cutoff = IdOfTitle(instance, "Global Filter Cutoff");
    SProgramParam program;
    for (const Vst::ParameterInfo& info : instance.Parameters())
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 && info.stepCount > 0)
            program = {info.id, info.stepCount};
    ASSERT_NE(program.mId, Vst::kNoParamId);
    // A second of blocks with the transport standing, as while Ardour
    // builds the session's other tracks, then the transport rolls.
    ardour.mStanding.store(true);
    instance.SetRolling(false);
    instance.PaceAtRealTime(true);
    instance.Render(HeardNotes::Frame(1.0), kBlock, {});
    instance.PaceAtRealTime(false);
    ardour.mStanding.store(false);
    EXPECT_FALSE(ardour.mToldWhileStanding.load())
        << "Ardour was told of the program list while its transport stood";
    instance.SetRolling(true);
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            instance.Render(kBlock, kBlock, {});
            return ardour.mListed.load();
        }))
        << "Ardour is never told of the program list: it drops the program change";
    const double startUp = instance.Controller()->getParamNormalized(cutoff);
    ASSERT_GT(std::fabs(startUp - programCutoff), 1e-3) << "the program has the start-up program's cutoff";

    if (ardour.mListed.load())
    {
        const double value = program.ValueOf(kArdoursProgram);
        instance.Controller()->setParamNormalized(program.mId, value);
        instance.Render(kBlock, kBlock, {}, {{program.mId, 100, value}});
    }
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            instance.Render(kBlock, kBlock, {});
            return std::fabs(instance.Controller()->getParamNormalized(cutoff) - programCutoff) < 1e-6;
        }))
        << "the program change was ignored: the cutoff stays "
        << instance.Controller()->getParamNormalized(cutoff) << ", the program's is " << programCutoff;
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    instance.Controller()->setComponentHandler(nullptr);
}
