// A host restores a session's state after the instance has played another
// program: the restored sound is the state's, whatever road the program
// took to the engine (a block's program change in real time or offline, a
// change the host told the controller).
#include "BundleHost.h"
#include "ChordLevels.h"
#include "HeardNotes.h"
#include "ProgramParam.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Waits until the chord plays level (within 0.5 dB); answers the last level
// heard.
double ChordReaches(CVst3Instance& instance, double level)
{
    double heard = -1000.0;
    Velkaro::Testing::WaitUntil(
        [&]
        {
            heard = ChordLevel(instance);
            return std::fabs(heard - level) <= 0.5;
        });
    return heard;
}

enum class Road
{
    kBlockPoint,
    kControllerFromAnotherThread,
};

struct SRoadRow
{
    const char* mLabel;
    Road mRoad;
    Vst::ProcessModes mMode;
    // The state comes right after the change's block, before the program
    // has settled (its load on the message thread may still be to come).
    bool mAtOnce = false;
};

void PrintTo(const SRoadRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductStateAfterProgram : public testing::TestWithParam<SRoadRow>
{
};

TEST_P(ProductStateAfterProgram, TheRestoredStatePlaysAsSaved)
{
    const SRoadRow& row = GetParam();
    // The program's chord once its samples are all in: an instance that
    // renders offline waits for them.
    const double louder = LoadedChordLevel(kLouderProgram);
    ASSERT_FALSE(HasFailure());
    CVst3Instance instance;
    ASSERT_TRUE(instance.Start(kRate, kBlock, row.mMode));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    const double saved = SettledChordLevel(instance);
    const std::vector<char> state = instance.GetState();
    ASSERT_FALSE(state.empty());

    const double value = program.ValueOf(kLouderProgram);
    if (row.mRoad == Road::kBlockPoint)
        instance.Render(kBlock, kBlock, {}, {{program.mId, 0, value}});
    else
    {
        std::thread host([&] { instance.Controller()->setParamNormalized(program.mId, value); });
        host.join();
    }
    ASSERT_GT(louder - saved, 2.0) << "the program does not change the chord's level";
    if (row.mAtOnce)
        instance.Render(kBlock, kBlock, {});
    else
    {
        // A sample the program plays may still be on its way in real time.
        const double played = ChordReaches(instance, louder);
        ASSERT_NEAR(played, louder, 0.5) << "the program never plays as it does once loaded";
    }

    ASSERT_EQ(instance.SetState(state), kResultOk);
    const double heard = ChordReaches(instance, saved);
    EXPECT_NEAR(heard, saved, 0.5) << "the restored state plays " << heard << " dB, saved at " << saved
                                   << " dB; the program before it plays " << louder << " dB";
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(Roads, ProductStateAfterProgram,
                         testing::Values(SRoadRow{"ABlockPointInRealTime", Road::kBlockPoint, Vst::kRealtime},
                                         SRoadRow{"ABlockPointOffline", Road::kBlockPoint, Vst::kOffline},
                                         SRoadRow{"TheControllerToldFromAnotherThread",
                                                  Road::kControllerFromAnotherThread, Vst::kRealtime},
                                         SRoadRow{"ABlockPointInRealTimeThenTheStateAtOnce",
                                                  Road::kBlockPoint, Vst::kRealtime, true},
                                         SRoadRow{"ABlockPointOfflineThenTheStateAtOnce", Road::kBlockPoint,
                                                  Vst::kOffline, true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
