// The product through its VST2 entry as a host sees it: the can-do answers,
// a restored chunk that writes no automation, and each parameter's whole
// name in its properties.

#include "BundleHost.h"

#include "tests/support/TempRoot.h"

#include <fst/aeffectx.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

// The host's record of a parameter's properties (opcode 56), as VST2 hosts
// lay it out.
struct SParamProperties
{
    float mSteps[3];
    char mLabel[64];
    int32_t mFlags;
    int32_t mMinInteger;
    int32_t mMaxInteger;
    int32_t mStepInteger;
    int32_t mLargeStepInteger;
    char mShortLabel[8];
    int16_t mLayout[4];
    char mCategoryLabel[24];
    char mFuture[16];
};
static_assert(sizeof(SParamProperties) == 152);
constexpr int kGetParameterProperties = 56;

std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// A parameter's eight-byte name cuts most titles ("Zone 1 ", "Global "):
// its properties carry the whole title, a short label that fits its field,
// and a choice's whole-number range.
TEST(ProductVst2Host, PropertiesGiveEachParameterItsWholeName)
{
    Velkaro::Testing::TempRoot root("tavorin-vst2-host");
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    const struct
    {
        int mIndex; // the VST2 index: the parameter's id
        const char* mLabel;
        int32_t mMaxInteger; // 0: not a choice
    } cases[] = {
        {0, "Global Filter Cutoff", 0},
        {39, "Zone 1 Filter Cutoff (Unlinked)", 0},
        {11988, "FX1 Dry/Wet", 0},
        {11983, "FX1 Effect Type", 11},
    };
    for (const auto& c : cases)
    {
        SParamProperties properties;
        std::memset(&properties, 'x', sizeof(properties));
        ASSERT_EQ(effect.Call(kGetParameterProperties, c.mIndex, 0, &properties), 1) << c.mLabel;
        EXPECT_EQ(FieldText(properties.mLabel, sizeof(properties.mLabel)), c.mLabel);
        EXPECT_LT(strnlen(properties.mShortLabel, sizeof(properties.mShortLabel)),
                  sizeof(properties.mShortLabel))
            << c.mLabel << ": the short label is not terminated in its field";
        EXPECT_EQ(std::memcmp(properties.mFuture, std::string(16, '\0').data(), 16), 0) << c.mLabel;
        EXPECT_EQ((properties.mFlags & 2) != 0, c.mMaxInteger != 0) << c.mLabel;
        if (c.mMaxInteger != 0)
        {
            EXPECT_EQ(properties.mMinInteger, 0) << c.mLabel;
            EXPECT_EQ(properties.mMaxInteger, c.mMaxInteger) << c.mLabel;
        }
    }
    const VstIntPtr count = effect.Effect()->numParams;
    SParamProperties properties{};
    EXPECT_EQ(effect.Call(kGetParameterProperties, static_cast<int>(count), 0, &properties), 0);
    EXPECT_EQ(effect.Call(kGetParameterProperties, -1, 0, &properties), 0);
    EXPECT_EQ(effect.Call(kGetParameterProperties, 0, 0, nullptr), 0);
}

} // namespace
