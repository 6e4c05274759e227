// Macros and an assignable control whose default destinations depend on
// conditions of the mapping file: the first macro drives one parameter while
// zone 2 loops and another while it does not; the third one parameter while
// zone 2 plays a sample (its sample record names a file) and another while it
// plays none. The second and the fourth macro decide on a condition's second
// and third parameter, their first one holding for any preset, and the first
// assignable control, whose row takes its default when a preset loads, on
// zone 2's loop. The test host loads presets of both kinds into a copy of the
// built bundle whose mapping file says so, turns the macros and the control
// through the remote console and reads which parameters followed them.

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
    text = Replaced(text,
                    "<macro name=\"Time\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_FilterEnvD\"/>",
                    "<macro name=\"Time\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_FilterEnvD\" if=\"KeyboardZone2_UserSample\" sample_active=\"1\" "
                    "param=\"GlobalParams_VCAEnvA\" else_param=\"GlobalParams_VCAEnvS\"/>");
    // A first parameter no value of which fails its bound: the second (and
    // for the fourth macro the third) parameter decides.
    text = Replaced(text,
                    "<macro name=\"Timbre\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_FilterRes\"/>",
                    "<macro name=\"Timbre\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_FilterRes\" if=\"GlobalParams_Vibrato\" less_than=\"1000000\" "
                    "and_if=\"KeyboardZone2_Loop\" and_discrete_value=\"1\" "
                    "param=\"GlobalParams_FilterEnvA\" else_param=\"GlobalParams_FilterEnvS\"/>");
    text = Replaced(text,
                    "<macro name=\"Movement\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_LFORate\"/>",
                    "<macro name=\"Movement\" display_param_name=\"\">\n      <dest "
                    "name=\"GlobalParams_LFORate\" if=\"GlobalParams_Vibrato\" less_than=\"1000000\" "
                    "and_if=\"GlobalParams_LFODelay\" and_greater_than=\"-1000000\" "
                    "and2_if=\"KeyboardZone2_Loop\" and2_not_discrete_value=\"1\" "
                    "param=\"GlobalParams_VCAEnvD\" else_param=\"GlobalParams_LFOVCAAmt\"/>");
    // The assignable controls take their defaults on a preset's load.
    return Replaced(text,
                    "<param name=\"__Mapped__\" dest_slot=\"current\" default_mapping=\"0\" "
                    "prefix_slot0=\"\">\n    <dest name=\"GlobalParams_FilterFreq\"/>",
                    "<param name=\"__Mapped__\" dest_slot=\"current\" default_mapping=\"1\" "
                    "prefix_slot0=\"\">\n    <dest name=\"GlobalParams_FilterFreq\" "
                    "if=\"KeyboardZone2_Loop\" discrete_value=\"1\" param=\"GlobalParams_FilterEnvR\" "
                    "else_param=\"GlobalParams_FXDryWet\"/>");
}

// A control of the conditional mapping file, the value it is turned to and
// the parameters it drives while zone 2 loops a sample and while it neither
// loops nor plays one.
struct SConditionalControl
{
    const char* mName;
    double mTurnedTo;
    const char* mWhileZoneTwoLoops;
    const char* mOtherwise;
};

constexpr SConditionalControl kConditionalControls[] = {
    {"Macro1", 0.3, "GlobalParams_Vibrato", "GlobalParams_LFODelay"},
    {"Macro2", 0.4, "GlobalParams_FilterEnvA", "GlobalParams_FilterEnvS"},
    {"Macro3", 0.6, "GlobalParams_VCAEnvA", "GlobalParams_VCAEnvS"},
    {"Macro4", 0.7, "GlobalParams_LFOVCAAmt", "GlobalParams_VCAEnvD"},
    {"Assign1", 0.8, "GlobalParams_FilterEnvR", "GlobalParams_FXDryWet"},
};

struct SConditionRow
{
    const char* mLabel;
    const char* mLoad;
    bool mZoneTwoLoops;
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
    // The copy lies beside the bundle, whose files it links; the host runs
    // in a home of its own in the temporary folder, since the console's
    // socket lies below the host's root and a socket's path is short (a
    // root beside a deep build folder left the console unreachable).
    CScratchFolder beside(BesideTheBundle(TAVORIN_PRODUCT_BUNDLE_PATH));
    CScratchFolder scratch;
    const fs::path bundle = beside / "Tavorin.vst3";
    CopyBundle(TAVORIN_PRODUCT_BUNDLE_PATH, bundle);
    // The copy's files may be the installed bundle's own: the file is
    // replaced, never written through.
    const fs::path mapping = bundle / "Contents/Resources/mapping.pref.xml";
    const std::string conditional = ConditionalMappingFile();
    fs::remove(mapping);
    WriteWholeFile(mapping, conditional);

    // The destinations' own names, which their conditions replace.
    const char* const own[] = {"GlobalParams_FilterFreq", "GlobalParams_FilterRes", "GlobalParams_FilterEnvD",
                               "GlobalParams_LFORate"};
    std::string read = "get";
    std::string turn = "set";
    for (const SConditionalControl& control : kConditionalControls)
    {
        read += std::string(" ") + control.mWhileZoneTwoLoops + " " + control.mOtherwise;
        turn += std::string(" ") + control.mName + " " + std::to_string(control.mTurnedTo) + "n";
    }
    for (const char* name : own)
        read += std::string(" ") + name;
    const SHostRun run =
        RunHost(scratch, {"render", bundle.string(), "--console", row.mLoad, "--console", read, "--console",
                          turn, "--console", read, "--out", "condition.wav"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    const std::vector<std::string> replies = LinesStartingWith(run.mStdout, "console \"get ");
    ASSERT_EQ(replies.size(), 2u) << run.mStdout;
    EXPECT_EQ(ConsoleReply(run.mStdout, row.mLoad), "") << run.mStdout;
    for (const SConditionalControl& control : kConditionalControls)
    {
        const char* drives = row.mZoneTwoLoops ? control.mWhileZoneTwoLoops : control.mOtherwise;
        const char* leaves = row.mZoneTwoLoops ? control.mOtherwise : control.mWhileZoneTwoLoops;
        EXPECT_NEAR(NormalisedIn(replies[1], drives), control.mTurnedTo, 1e-6)
            << control.mName << " does not drive " << drives;
        EXPECT_EQ(NormalisedIn(replies[1], leaves), NormalisedIn(replies[0], leaves))
            << control.mName << " moves " << leaves;
    }
    for (const char* name : own)
        EXPECT_EQ(NormalisedIn(replies[1], name), NormalisedIn(replies[0], name)) << name;
    EXPECT_EQ(ReadWholeFile(fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/mapping.pref.xml")
                  .find("sample_active"),
              std::string::npos)
        << "the installed bundle's mapping file was written";
}

// Init's zone 2 neither loops nor plays a sample (its sample record names
// no file); the split preset's zone 2 loops its sample.
INSTANTIATE_TEST_SUITE_P(Presets, ProductMappingCondition,
                         testing::Values(SConditionRow{"ZoneWithoutASample", "load Init Basics", false},
                                         SConditionRow{"ZoneLoopingASample",
                                                       "load \"Split Bass Lead\" Basics", true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
} // namespace Velkaro::IntegrationTests
