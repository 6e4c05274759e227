// ctest-labels: tsan
// A host that offers the plug-in its run loop and never pumps it (a render
// farm's host, a host whose UI thread is busy): the plug-in's message loop
// never runs. The host renders on an audio thread of its own, and a program
// change it sends in a block (the program list's parameter, a MIDI program
// change mapped to it) or tells the controller from that thread is heard
// all the same, in the blocks that follow it (offline, in the very next
// one); no chord after the change plays the program the instance had.
#include "BundleHost.h"
#include "HeardNotes.h"
#include "ProgramParam.h"
#include "RunLoopHost.h"

#include "tests/support/WaitUntil.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;
using HeardNotes::kBlock;
using HeardNotes::kRate;

// A program without samples, whose chord stands well above the start-up
// program's.
constexpr int kLouderProgram = 8;
const int kChordFrames = HeardNotes::Frame(0.3);

double Db(double level)
{
    return 20.0 * std::log10(std::max(level, 1e-12));
}

struct SChord
{
    double mDb = -1000.0;
    // Its first block is silent: it was struck while a program change was
    // loading, and what it plays after the wait is no whole chord of either
    // program.
    bool mStruckInSilence = false;
};

// A chord struck at the start of the next block: its level in dB. The chord
// is released and left to ring out afterwards.
SChord Chord(CVst3Instance& instance)
{
    std::vector<Vst::Event> on;
    std::vector<Vst::Event> off;
    for (const int note : HeardNotes::kNotes)
    {
        on.push_back(NoteOn(note, 0.8f, 0));
        off.push_back(NoteOff(note, 0));
    }
    const SStereo out = instance.Render(kChordFrames, kBlock, on);
    instance.Render(HeardNotes::Frame(0.5), kBlock, off);
    const auto firstBlock = out.mLeft.begin() + std::min<std::size_t>(kBlock, out.mLeft.size());
    const bool silentStart =
        std::all_of(out.mLeft.begin(), firstBlock, [](float sample) { return sample == 0.0f; });
    return {Db(Rms(out.mLeft)), silentStart};
}

double ChordLevel(CVst3Instance& instance)
{
    return Chord(instance).mDb;
}

// The level of the chord once it no longer changes from one chord to the
// next.
double SettledChordLevel(CVst3Instance& instance)
{
    double last = -1000.0;
    double level = 0.0;
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            level = ChordLevel(instance);
            const bool settled = level > -200.0 && std::fabs(level - last) < 0.01;
            last = level;
            return settled;
        }))
        << "the chord never settles";
    return level;
}

// Runs fn on the host's audio thread while the thread that made the
// instance (the one whose run loop the plug-in took) waits without pumping.
void OnAudioThread(const std::function<void()>& fn)
{
    std::thread audio(fn);
    audio.join();
}

enum class Sent
{
    kBlockPoint,
    kMidiProgramChange,
    kSetFromTheAudioThread,
};

struct SWithoutLoopRow
{
    const char* mLabel;
    Sent mSent;
    // The host renders offline: the change's block waits (bounded) for the
    // load.
    bool mOffline = false;
};

void PrintTo(const SWithoutLoopRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductProgramChangeWithoutLoop : public testing::TestWithParam<SWithoutLoopRow>
{
};

TEST_P(ProductProgramChangeWithoutLoop, IsHeardInTheBlocksAfterIt)
{
    const SWithoutLoopRow& row = GetParam();
    double settled = 0.0;
    {
        CVst3Instance reference;
        ASSERT_TRUE(reference.Start(kRate, kBlock, Vst::kOffline));
        const SProgramParam program = ProgramParamOf(reference);
        ASSERT_NE(program.mId, Vst::kNoParamId);
        reference.Render(kBlock, kBlock, {}, {{program.mId, 0, program.ValueOf(kLouderProgram)}});
        settled = SettledChordLevel(reference);
    }
    CRunLoopHost host;
    CVst3Instance instance(static_cast<Vst::IHostApplication*>(&host));
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(host.Drives()) << "the plug-in took no part of the host's run loop";
    ASSERT_TRUE(instance.Start(kRate, kBlock, row.mOffline ? Vst::kOffline : Vst::kRealtime));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    Vst::ParamID sentId = program.mId;
    if (row.mSent == Sent::kMidiProgramChange)
    {
        FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
        ASSERT_TRUE(mapping &&
                    mapping->getMidiControllerAssignment(0, 0, Vst::kCtrlProgramChange, sentId) == kResultOk)
            << "a MIDI program change reaches no parameter";
    }
    const double value = program.ValueOf(kLouderProgram);

    double before = 0.0;
    double level = -1000.0;
    int chords = 0;
    int oldProgramChord = 0;
    bool heard = false;
    OnAudioThread(
        [&]
        {
            before = SettledChordLevel(instance);
            if (std::fabs(settled - before) <= 2.0)
                return;
            if (row.mSent == Sent::kSetFromTheAudioThread)
            {
                instance.Controller()->setParamNormalized(program.mId, value);
                instance.Render(kBlock, kBlock, {});
            }
            else
                instance.Render(kBlock, kBlock, {}, {{sentId, 100, value}});
            heard = Velkaro::Testing::WaitUntil(
                [&]
                {
                    const SChord chord = Chord(instance);
                    level = chord.mDb;
                    ++chords;
                    if (oldProgramChord == 0 && !chord.mStruckInSilence && std::fabs(level - before) <= 0.5)
                        oldProgramChord = chords;
                    return std::fabs(level - settled) <= 0.5;
                });
        });
    ASSERT_GT(std::fabs(settled - before), 2.0) << "the program does not change the chord's level";
    EXPECT_TRUE(heard) << "after " << chords << " chords the instance plays " << level
                       << " dB, the new program " << settled << " dB, the program it had " << before << " dB";
    if (row.mOffline)
    {
        EXPECT_EQ(chords, 1) << "the chord after an offline change is not the new program's";
    }
    EXPECT_EQ(oldProgramChord, 0) << "chord " << oldProgramChord
                                  << " after the change plays the program it had (" << before << " dB)";
    EXPECT_NEAR(instance.Controller()->getParamNormalized(program.mId), value, 1e-6)
        << "the host reads another program";
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(Rows, ProductProgramChangeWithoutLoop,
                         testing::Values(SWithoutLoopRow{"ABlockPoint", Sent::kBlockPoint},
                                         SWithoutLoopRow{"AMidiProgramChange", Sent::kMidiProgramChange},
                                         SWithoutLoopRow{"ASetFromTheAudioThread",
                                                         Sent::kSetFromTheAudioThread},
                                         SWithoutLoopRow{"ABlockPointOffline", Sent::kBlockPoint, true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
