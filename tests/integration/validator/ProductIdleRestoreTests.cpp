// A host that restores states while it plays nothing: its audio stopped with
// the instance still switched on, a user stepping through the versions of a
// song or a host loading a session's tracks before the first block. Each
// restore sends its values on towards the engine, which takes them with its
// next block; the instrument hands over itself what no longer fits in
// between. The sound the host then plays is the last restored state's.
#include "BundleHost.h"
#include "ParameterTitles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kFrames = 24 * kBlock;

// The rms of the difference of two channels against the louder one.
double RelativeDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double difference = 0.0;
    double energyA = 0.0;
    double energyB = 0.0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    {
        difference += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        energyA += double(a[i]) * a[i];
        energyB += double(b[i]) * b[i];
    }
    const double energy = std::max(energyA, energyB);
    return energy > 0.0 ? std::sqrt(difference / energy) : 0.0;
}

std::vector<Vst::Event> Chord()
{
    std::vector<Vst::Event> chord;
    for (const int pitch : {48, 55, 60, 64})
        chord.push_back(NoteOn(pitch, 0.8f, 0));
    return chord;
}

// The state of another sound: a program chosen by the host, then edited as
// a host edits, the values in a block and on the edit controller.
std::vector<char> EditedState()
{
    CVst3Instance instance;
    EXPECT_TRUE(instance.IsValid());
    EXPECT_TRUE(instance.Start(kRate, kBlock, Vst::kOffline));
    Vst::ParamID program = Vst::kNoParamId;
    double step = 0.0;
    for (const Vst::ParameterInfo& info : instance.Parameters())
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 && info.stepCount > 0)
        {
            program = info.id;
            step = 1.0 / info.stepCount;
        }
    EXPECT_NE(program, Vst::kNoParamId) << "no program change";
    instance.Render(kBlock, kBlock, {}, {{program, 0, 3 * step}});
    instance.Render(kBlock, kBlock, {});
    const std::vector<CVst3Instance::SParamPoint> edits = {
        {IdOfTitle(instance, "Global Filter Cutoff"), 0, 0.25},
        {IdOfTitle(instance, "Master Volume"), 0, 0.7}};
    instance.Render(kBlock, kBlock, {}, edits);
    for (const CVst3Instance::SParamPoint& edit : edits)
        EXPECT_EQ(instance.Controller()->setParamNormalized(edit.mId, edit.mValue), kResultOk);
    return instance.GetState();
}

TEST(ProductIdleRestore, TheLastOfManyStatesRestoredWhileNothingPlaysIsWhatPlays)
{
    const std::vector<char> edited = EditedState();
    ASSERT_FALSE(edited.empty());
    std::vector<char> fresh;
    // The host played, stopped its audio, restored states one after another
    // (the last one the edited sound) and plays the chord from the song's
    // start.
    const auto restored = [&](int restores)
    {
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        if (fresh.empty())
            fresh = instance.GetState();
        EXPECT_TRUE(instance.Start(kRate, kBlock, Vst::kOffline));
        instance.Render(kBlock, kBlock, {});
        for (int i = 1; i < restores; ++i)
            EXPECT_EQ(instance.SetState(fresh), kResultOk);
        EXPECT_EQ(instance.SetState(edited), kResultOk);
        instance.Locate(0.0);
        const SStereo heard = instance.Render(kFrames, kBlock, Chord());
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
        EXPECT_EQ(instance.GetState(), edited);
        return heard;
    };
    const SStereo once = restored(1);
    ASSERT_FALSE(fresh.empty());
    EXPECT_GT(Rms(once.mLeft), 3e-3f) << "the chord is silent";
    CVst3Instance plain;
    ASSERT_TRUE(plain.Start(kRate, kBlock, Vst::kOffline));
    EXPECT_GT(RelativeDifference(plain.Render(kFrames, kBlock, Chord()).mLeft, once.mLeft), 0.1)
        << "the edited state sounds as the fresh one";

    // Each restore sends every value of the sound: over these runs of
    // restores what waits for the engine outgrows its room before, inside
    // and after the last one.
    for (int restores = 2; restores <= 8; ++restores)
    {
        SCOPED_TRACE(std::to_string(restores) + " states restored");
        const SStereo heard = restored(restores);
        EXPECT_LT(RelativeDifference(heard.mLeft, once.mLeft), 1e-4) << "left";
        EXPECT_LT(RelativeDifference(heard.mRight, once.mRight), 1e-4) << "right";
    }
}

} // namespace
