// A host that changes the program in real time and goes on playing while the
// program loads on another thread: the blocks the instrument sits out while
// the load holds it still hand it the host's values.
#include "BundleHost.h"
#include "HeardNotes.h"
#include "ParameterTitles.h"
#include "ProgramParam.h"
#include "RestartWatcher.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;
using HeardNotes::kBlock;
using HeardNotes::kRate;

bool Silent(const SStereo& out)
{
    return Peak(out.mLeft) == 0.0f && Peak(out.mRight) == 0.0f;
}

// Strikes `note` until the instrument sounds it (a program's samples load
// after its values, and a note struck before then stays silent); the note
// is left held.
::testing::AssertionResult StrikeUntilHeard(CVst3Instance& instance, int note)
{
    if (!Velkaro::Testing::WaitUntil(
            [&]
            {
                if (!Silent(instance.Render(HeardNotes::Frame(0.05), kBlock, {NoteOn(note, 0.8f, 0)})))
                    return true;
                instance.Render(kBlock, kBlock, {NoteOff(note, 0)});
                return false;
            }))
        return ::testing::AssertionFailure() << "note " << note << " is never heard";
    return ::testing::AssertionSuccess();
}

// A note held from before a real-time program change falls silent once the
// instrument sits the blocks out for the load; in the next block the host
// moves the volume, in that block only. Once the host is told the
// program's values are in, the volume is the host's, in the instrument and
// in the state it saves: the program's own volume does not stand over a
// value the host sent after it asked for the program. A block the load had
// already passed by when it came shows nothing of this: the host then
// changes the program again, with another volume.
TEST(ProductProgramWhilePlaying, AValueSentWhileTheProgramLoadsIsTheOneKept)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    CRestartWatcher watcher;
    instance.Controller()->setComponentHandler(&watcher);
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const Vst::ParamID volume = IdOfTitle(instance, "Master Volume");
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId) << "no program change";
    const double programs[] = {instance.Controller()->getParamNormalized(program.mId), program.ValueOf(3)};
    ASSERT_NE(programs[0], programs[1]);
    const double programVolume = instance.Controller()->getParamNormalized(volume);

    double sent = 0.0;
    int attempts = 0;
    const bool landed = Velkaro::Testing::WaitUntil(
        [&]
        {
            ++attempts;
            // Volumes far from the program's, none sent before.
            sent = 0.1 + 0.3 * static_cast<double>(attempts % 1000) / 1000.0;
            if (!StrikeUntilHeard(instance, HeardNotes::kLow))
                return false;
            const int told = watcher.mValuesChanged.load();
            instance.Render(kBlock, kBlock, {}, {{program.mId, 0, programs[attempts % 2]}});
            if (!Velkaro::Testing::WaitUntil([&] { return Silent(instance.Render(kBlock, kBlock, {})); }))
                return false;
            instance.Render(kBlock, kBlock, {NoteOff(HeardNotes::kLow, 0)}, {{volume, 0, sent}});
            const bool duringTheLoad = watcher.mValuesChanged.load() == told;
            if (!Velkaro::Testing::WaitUntil(
                    [&]
                    {
                        instance.Render(kBlock, kBlock, {});
                        return watcher.mValuesChanged.load() > told;
                    }))
                return false;
            return duringTheLoad;
        });
    ASSERT_TRUE(landed) << "no volume came while a program loaded in " << attempts << " program changes";
    ASSERT_GT(std::fabs(programVolume - sent), 0.1);
    // The host reads the instrument's value once the plug-in's message
    // thread has handed the program's values on: blocks go on meanwhile.
    double read = 0.0;
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            instance.Render(kBlock, kBlock, {});
            read = instance.Controller()->getParamNormalized(volume);
            return std::fabs(read - sent) < 1e-6;
        }))
        << "the volume sent while the program loaded was lost: the host reads " << read << ", not " << sent;
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    CVst3Instance reopened;
    ASSERT_TRUE(reopened.IsValid());
    ASSERT_EQ(reopened.SetState(instance.GetState()), kResultOk);
    EXPECT_NEAR(reopened.Controller()->getParamNormalized(volume), sent, 1e-6)
        << "the saved state lost the volume sent while the program loaded";
    instance.Controller()->setComponentHandler(nullptr);
}

} // namespace
