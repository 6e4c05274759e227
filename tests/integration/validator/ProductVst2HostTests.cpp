// The product through its VST2 entry as a host sees it: the can-do answers,
// and a restored chunk that writes no automation.

#include "BundleHost.h"

#include "tests/support/TempRoot.h"

#include <fst/aeffectx.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

using Velkaro::PluginChecks::CVst2Effect;

TEST(ProductVst2Host, CanDoAnswersIgnoreTheQuerysLetterCase)
{
    Velkaro::Testing::TempRoot root("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    const struct
    {
        std::string mQuery;
        VstIntPtr mAnswer;
    } cases[] = {
        {"receiveVstMidiEvent", 1}, {"ReceiveVstMidiEvent", 1}, {"receivevstevents", 1},
        {"receiveVstTimeInfo", 1},  {"sendVstMidiEvent", -1},   {"sendVstEvents", -1},
        {"somethingElse", 0},
    };
    for (const auto& c : cases)
    {
        std::string query = c.mQuery;
        EXPECT_EQ(effect.Call(effCanDo, 0, 0, query.data()), c.mAnswer) << c.mQuery;
    }
}

TEST(ProductVst2Host, ARestoredChunkWritesNoAutomation)
{
    Velkaro::Testing::TempRoot root("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    effect.Start(48000.0f, 512);
    const std::vector<char> chunk = effect.GetChunk(false);
    ASSERT_FALSE(chunk.empty());

    CVst2Effect::ResetHostCalls();
    ASSERT_TRUE(effect.SetChunk(chunk, false));
    EXPECT_EQ(CVst2Effect::HostCallCount(audioMasterAutomate), 0) << "restoring a state wrote automation";
}

} // namespace
