// Macros whose default destinations depend on conditions of the mapping
// file: the first macro drives one parameter while zone 2 loops and another
// while it does not; the third one parameter while zone 2 plays a sample (its
// sample record names a file) and another while it plays none. The test host
// loads presets of both kinds into a copy of the built bundle whose mapping
// file says so, turns the macros through the remote console and reads which
// parameters followed them.

#include "HostReport.h"
#include "HostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velkaro::IntegrationTests
{
namespace
{

namespace fs = std::filesystem;

// The shipped mapping file with one macro's default destination replaced.
std::string Replaced(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("the shipped mapping file no longer holds " + from);
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The mapping file of the bundle with the first and the third macro's
// default destinations made conditional; their targets are no other
// default's, which would take them over.
std::string ConditionalMappingFile()
{
    std::string text =
        ReadWholeFile(fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/mapping.pref.xml");
    text = Replaced(text,
                    "<macro name=\"Brightness\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_FilterFreq\"/>",
                    "<macro name=\"Brightness\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_FilterFreq\" if=\"KeyboardZone2_Loop\" discrete_value=\"1\" "
                    "param=\"GlobalParams_Vibrato\" else_param=\"GlobalParams_LFODelay\"/>");
    return Replaced(text,
                    "<macro name=\"Time\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_FilterEnvD\"/>",
                    "<macro name=\"Time\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_FilterEnvD\" if=\"KeyboardZone2_UserSample\" sample_active=\"1\" "
                    "param=\"GlobalParams_VCAEnvA\" else_param=\"GlobalParams_VCAEnvS\"/>");
}

struct SConditionRow
{
    const char* mLabel;
    const char* mLoad;
    // Of each conditional macro, the parameter it drives and the one it
    // leaves.
    const char* mFirstDrives;
    const char* mFirstLeaves;
    const char* mThirdDrives;
    const char* mThirdLeaves;
};

void PrintTo(const SConditionRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductMappingCondition : public testing::TestWithParam<SConditionRow>
{
};

TEST_P(ProductMappingCondition, AMacroDrivesTheDestinationItsConditionChooses)
{
    const SConditionRow& row = GetParam();
    CScratchFolder scratch(BesideTheBundle(TAVORIN_PRODUCT_BUNDLE_PATH));
    const fs::path bundle = scratch / "Tavorin.vst3";
    CopyBundle(TAVORIN_PRODUCT_BUNDLE_PATH, bundle);
    // The copy's files may be the installed bundle's own: the file is
    // replaced, never written through.
    const fs::path mapping = bundle / "Contents/Resources/mapping.pref.xml";
    const std::string conditional = ConditionalMappingFile();
    fs::remove(mapping);
    WriteWholeFile(mapping, conditional);

    const std::string read = "get GlobalParams_Vibrato GlobalParams_LFODelay GlobalParams_VCAEnvA "
                             "GlobalParams_VCAEnvS GlobalParams_FilterFreq GlobalParams_FilterEnvD";
    const SHostRun run =
        RunHost(scratch, {"render", bundle.string(), "--console", row.mLoad, "--console", read, "--console",
                          "set Macro1 0.3n Macro3 0.6n", "--console", read, "--out", "condition.wav"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    const std::vector<std::string> replies = LinesStartingWith(run.mStdout, "console \"get ");
    ASSERT_EQ(replies.size(), 2u) << run.mStdout;
    EXPECT_NE(run.mStdout.find("reply \"Loaded "), std::string::npos) << run.mStdout;
    const struct
    {
        const char* mDrives;
        const char* mLeaves;
        double mTurnedTo;
    } macros[] = {{row.mFirstDrives, row.mFirstLeaves, 0.3}, {row.mThirdDrives, row.mThirdLeaves, 0.6}};
    for (const auto& macro : macros)
    {
        EXPECT_NEAR(NormalisedIn(replies[1], macro.mDrives), macro.mTurnedTo, 1e-6)
            << "the macro drives " << macro.mDrives;
        EXPECT_EQ(NormalisedIn(replies[1], macro.mLeaves), NormalisedIn(replies[0], macro.mLeaves))
            << "the macro moves " << macro.mLeaves;
    }
    // The destinations' own names, which their conditions replace, stay.
    for (const char* own : {"GlobalParams_FilterFreq", "GlobalParams_FilterEnvD"})
        EXPECT_EQ(NormalisedIn(replies[1], own), NormalisedIn(replies[0], own)) << own;
    EXPECT_EQ(ReadWholeFile(fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/mapping.pref.xml")
                  .find("sample_active"),
              std::string::npos)
        << "the installed bundle's mapping file was written";
}

// Init's zone 2 neither loops nor plays a sample (its sample record names
// no file); the split preset's zone 2 loops its sample.
INSTANTIATE_TEST_SUITE_P(
    Presets, ProductMappingCondition,
    testing::Values(SConditionRow{"ZoneWithoutASample", "load Init Basics", "GlobalParams_LFODelay",
                                  "GlobalParams_Vibrato", "GlobalParams_VCAEnvS", "GlobalParams_VCAEnvA"},
                    SConditionRow{"ZoneLoopingASample", "load \"Split Bass Lead\" Basics",
                                  "GlobalParams_Vibrato", "GlobalParams_LFODelay", "GlobalParams_VCAEnvA",
                                  "GlobalParams_VCAEnvS"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
} // namespace Velkaro::IntegrationTests
