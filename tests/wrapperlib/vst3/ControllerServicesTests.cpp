// What the GUI and its actions ask of the plug-in object beside parameter
// edits: parameter look-ups and their failures, parameter information, the
// name list of a slot, the mono switches.

#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/params/BaseParameter.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using Ids = FixtureIds;

// Asks a controller built on the shared fixture for its look-ups, parameter information, mono
// switches, macros, name files and version texts. Each test that needs a controller makes its own
// ControllerHandle and finds parameters through FixtureIds or by name, so no parameter edit
// carries over. ThrownText turns an out_of_range into its message and gives a fixed text when
// nothing is thrown, so a missing exception shows up as a text mismatch; other exception types
// pass through. The name-file tests write to the desktop folder and read the result back from
// there.
std::string ThrownText(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const std::out_of_range& error)
    {
        return error.what();
    }
    return "nothing thrown";
}

TEST(ControllerServices, LookUpsOfMissingParametersNameWhatIsMissing)
{
    ControllerHandle plugin(true);
    EXPECT_EQ(ThrownText([&] { plugin->GetParamInterface(Ids::kNoInternal); }),
              "ParamInterface " + std::to_string(Ids::kNoInternal) + " not found");
    // Addresses are compared: the reserved look-up has to return the very object registered under
    // the id, not an equal one.
    EXPECT_EQ(&plugin->GetReservedInternalParamInterface(6, 0), plugin->GetParameterById(Ids::kCpu));
    // The fixture has no "GUI Visible".
    EXPECT_EQ(ThrownText([&] { plugin->GetReservedInternalParamInterface(13, 0); }),
              "ParamInterface for reserved internal GUI Visible not found");
    // These two look-ups report a missing parameter by false or null instead of throwing.
    EXPECT_FALSE(plugin->HasReservedVstParam(20, 2));
    EXPECT_EQ(plugin->GetReservedParamInterface(46, 0), nullptr);
}

TEST(ControllerServices, ParamInfoDescribesHostParametersOnly)
{
    ControllerHandle plugin(true);
    // Both outputs start at 9, a value no check expects, so a call that leaves them unwritten is
    // noticed.
    std::uint8_t list = 9;
    std::uint32_t count = 9;
    std::string name;
    ASSERT_TRUE(plugin->GetParamInfo(static_cast<std::int32_t>(Ids::kWave), list, count, name));
    EXPECT_EQ(list, 1);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(name, "Wave");
    ASSERT_TRUE(plugin->GetParamInfo(static_cast<std::int32_t>(Ids::kVolume), list, count, name));
    EXPECT_EQ(list, 0);
    EXPECT_EQ(name, "Volume");

    // Starts as true, so only a returned false or a caught exception can satisfy the check below.
    bool answered = true;
    try
    {
        answered = plugin->GetParamInfo(static_cast<std::int32_t>(Ids::kCpu), list, count, name);
    }
    catch (const std::logic_error&)
    {
        answered = false; // the assertion may be set to throw
    }
    EXPECT_FALSE(answered);
    // The name is still the one from the previous successful call, so a refused call must not
    // clear its outputs either.
    EXPECT_EQ(name, "Volume") << "an internal id changed the outputs";
}

TEST(ControllerServices, MonoSwitchesFollowTheirArguments)
{
    ControllerHandle plugin(true);
    std::uint32_t mono = 0, input = 0, output = 0;
    ASSERT_TRUE(plugin->GetDescriptorProxy().FindFullParamIdByName(0, "Mono", mono));
    ASSERT_TRUE(plugin->GetDescriptorProxy().FindFullParamIdByName(0, "MonoInput", input));
    ASSERT_TRUE(plugin->GetDescriptorProxy().FindFullParamIdByName(0, "MonoOutput", output));
    // Input and output copy their arguments, while mono is 1 only when both are on. Each row
    // changes one argument from the row before, so mono is seen switching on with the output and
    // off again with the input.
    const struct
    {
        bool in, out;
        float mono, input, output;
    } cases[] = {
        {true, false, 0, 1, 0}, {true, true, 1, 1, 1}, {false, true, 0, 0, 1}, {false, false, 0, 0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE(plugin->SetMonoState(c.in, c.out));
        EXPECT_FLOAT_EQ(plugin->GetParamValue(mono), c.mono) << c.in << c.out;
        EXPECT_FLOAT_EQ(plugin->GetParamValue(input), c.input) << c.in << c.out;
        EXPECT_FLOAT_EQ(plugin->GetParamValue(output), c.output) << c.in << c.out;
    }
}

// Reached the way GUI actions hold the object. Without mapping families
// the main slot has no macro: generating all of them (or none) succeeds,
// one named macro is refused.
TEST(ControllerServices, GeneratingAMacroTheMainSlotLacksIsRefused)
{
    ControllerHandle plugin(true);
    WrapperLib::IBaseController& controller = *plugin.controller;
    // The single flag decides whether the macro number counts: number 0 succeeds without it and is
    // refused with it.
    const struct
    {
        std::uint32_t macro;
        bool single;
        bool generated;
    } cases[] = {
        {0, false, true},
        {WrapperLib::ParamMappingMgr::kNoMacro, true, true},
        {0, true, false},
        {3, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controller.GenerateMacros(0, c.macro, c.single), c.generated) << c.macro << c.single;
    // The call names slot 1 while slot 0 is current, and the current slot must still be 0
    // afterwards.
    controller.RefreshMacroMappings(1, 2, true);
    EXPECT_EQ(plugin->GetParamMappingMgr().GetCurrentSlot(), 0u)
        << "a filtered refresh moved the current slot";
}

TEST(ControllerServices, ParamNamesAreWrittenForExistingSlotsOnly)
{
    ControllerHandle plugin(true);
    EXPECT_FALSE(plugin->DumpParamNames(3));
    ASSERT_TRUE(plugin->DumpParamNames(0));
    std::string desktop;
    ASSERT_TRUE(GetSpecialFolder(SpecialFolder::Desktop, desktop));
    // Used in the failure message only; the file itself is named by GetInstrumentName.
    const std::string instrument = std::to_string(plugin->GetSlot(0).mInstrumentId);
    std::ifstream in(
        desktop + "/" +
        JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(plugin->GetSlot(0).mInstrumentId)) +
        "_ParamNames.txt");
    ASSERT_TRUE(in) << "no name file for instrument " << instrument;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[VST] Volume");
    EXPECT_EQ(lines[2], "[VST] Wave");
    // Every line ahead of this one must begin with "[VST] ", which proves two things: host
    // parameters are written before internal ones, and CPU is the first internal one. The rfind
    // with position 0 is a test for a prefix.
    const auto firstInternal = std::find(lines.begin(), lines.end(), "[Internal] CPU");
    ASSERT_NE(firstInternal, lines.end());
    EXPECT_TRUE(std::all_of(lines.begin(), firstInternal,
                            [](const std::string& l) { return l.rfind("[VST] ", 0) == 0; }));
}

// The file takes the name column of the instrument's row, without the
// suffix and generation number its display name adds.
TEST(ControllerServices, ParamNamesFileIsNamedAfterTheInstrumentRow)
{
    ControllerHandle plugin(true);
    std::string desktop;
    ASSERT_TRUE(GetSpecialFolder(SpecialFolder::Desktop, desktop));
    const struct
    {
        std::int32_t instrument;
        const char* file;
    } cases[] = {
        {26, "Velkaro Voices_ParamNames.txt"},
        {60, "Brimsel_ParamNames.txt"},
        {67, "_ParamNames.txt"},
    };
    for (const auto& c : cases)
    {
        const std::string path = desktop + "/" + c.file;
        // Removes a file left by an earlier run, so whatever is read below was written by this
        // call. The result is ignored because the file may well not exist.
        std::remove(path.c_str());
        // Only the slot's instrument number changes. The parameters stay those of the fixture,
        // which is why each file starts with the same line while its name differs.
        plugin->GetSlot(0).mInstrumentId = c.instrument;
        ASSERT_TRUE(plugin->DumpParamNames(0)) << c.instrument;
        std::ifstream in(path);
        std::string first;
        EXPECT_TRUE(in && std::getline(in, first) && first == "[VST] Volume") << c.instrument << " " << path;
    }
}

// The version the GUI's resources are checked against, and what the user
// reads when they differ: three advice lines, each but the last ending in a
// line feed.
TEST(ControllerServices, AVersionMismatchNamesBothVersionsAndGivesThreeAdviceLines)
{
    // A literal, so it has to be updated together with the plug-in's version.
    EXPECT_EQ(WrapperLib::BaseController::GetPluginVersion(), "1.1.0.1554");
    // The two versions differ, so arguments swapped inside the message would fail the comparison
    // of its head.
    const std::string message =
        WrapperLib::BaseController::MakeVersionMismatchMessage("1.1.0.1552", "1.1.0.1551");
    const std::string head = "The instrument version (1.1.0.1552) does not match its resources version "
                             "(1.1.0.1551).\n\nTo resolve this issue:\n";
    // The splitting below starts right after the head, so a different beginning ends the test
    // here. A message shorter than the head simply compares unequal.
    ASSERT_EQ(message.compare(0, head.size(), head), 0) << message;
    std::vector<std::string> advice;
    // Cuts the rest at line feeds; the last piece runs to the end of the text. A closing line feed
    // would add no empty piece, so the count of three cannot detect one and the final check looks
    // for it separately.
    for (std::size_t at = head.size(); at < message.size();)
    {
        const std::size_t end = message.find('\n', at);
        advice.push_back(message.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? message.size() : end + 1;
    }
    // Has to be fatal, since advice[1] is read further down.
    ASSERT_EQ(advice.size(), 3u) << message;
    for (const std::string& line : advice)
        EXPECT_EQ(line.rfind("- ", 0), 0u) << line;
    EXPECT_EQ(advice[1], "- Make sure the VST paths matches the plugin folder defined in your DAW.");
    EXPECT_NE(message.back(), '\n');
}

} // namespace
} // namespace Velkaro::Testing
