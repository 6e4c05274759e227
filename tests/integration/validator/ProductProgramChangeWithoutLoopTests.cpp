// ctest-labels: tsan
// A host that offers the plug-in its run loop and never pumps it (a render
// farm's host, a host whose UI thread is busy): the plug-in's message loop
// never runs. The host renders on an audio thread of its own, and a program
// change it sends in a block (the program list's parameter, a MIDI program
// change mapped to it) or tells the controller from that thread is heard
// all the same, in the blocks that follow it (offline, in the very next
// one); no chord after the change plays the program the instance had.
#include "BundleHost.h"
#include "ChordLevels.h"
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
using namespace ChordLevels;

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
    const double settled = LoadedChordLevel(kLouderProgram);
    ASSERT_FALSE(HasFailure());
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
