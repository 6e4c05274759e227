// How the plug-in's GUI builder turns a parameter name of the GUI text into
// a parameter id of its slot, and how a strict build refuses a name the
// slot does not have.

#include "tests/wrapperlib/PluginMessageThread.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/gui/JucedUIBuilder.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::JucedUIBuilder;
using WrapperLib::JucedViewComp;

// Runs one table of names through a single builder. The strict switch and the in/out flag are set
// afresh for each row, so no row rests on what the one before it left behind.
TEST(JucedUIBuilder, NamesResolveInTheSlotAndAStrictBuildRefusesAnUnknownOne)
{
    ControllerHandle plugin(true);
    struct Case
    {
        const char* name;
        bool strict;
        bool internalIn;
        // The lookup returns a signed 32-bit id, but the table holds it unsigned. An id with the
        // top bit set, such as CPU's 2147483648, and the "none" value -1 (0xFFFFFFFF) then compare
        // as plain bit patterns.
        std::uint32_t id;   // all bits set: none
        // Compared only when a strict call returns. In the rows that throw, and in the lenient
        // row, nothing reads it.
        bool internalOut;   // the flag after a strict call
        const char* thrown; // nullptr: no exception
    };
    // The two known names come in with the wrong flag, Cutoff with true and CPU with false, so the
    // lookup has to overwrite it in both directions. For an unknown name the incoming flag picks
    // the wording instead: false gives "Vst Parameter", true gives "Internal Parameter".
    const Case cases[] = {
        {"Cutoff", true, true, FixtureIds::kCutoff, false, nullptr},
        {"CPU", true, false, FixtureIds::kCpu, true, nullptr},
        {"Nowhere", true, false, 0xFFFFFFFFu, false,
         "Vst Parameter (name:Nowhere,idx:-1) not defined for component Knob"
         "(wrapperlib/src/GUI/JucedUIBuilder:38)"},
        {"Nowhere", true, true, 0xFFFFFFFFu, true,
         "Internal Parameter (name:Nowhere,idx:-1) not defined for component Knob"
         "(wrapperlib/src/GUI/JucedUIBuilder:38)"},
        {"Nowhere", false, false, 0xFFFFFFFFu, false, nullptr},
    };
    RunOnMessageThread(
        [&]
        {
            // Declared before the builder, which receives its address, so that it is destroyed
            // after it.
            JucedViewComp view;
            JucedUIBuilder builder(plugin->GetEditorHost(), plugin->GetDescriptorProxy(),
                                   plugin->GetParamMappingMgr(), plugin->GetGuiElementRegistry(), &view, 0);
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(c.name) + (c.strict ? " strict" : " lenient"));
                // The switch lives in the builder's shared state and lasts from call to call,
                // hence the assignment in each pass.
                builder.GetShared().mStrictParamIds = c.strict;
                bool internal = c.internalIn;
                try
                {
                    const std::int32_t id = builder.GetParamIdFromName("Knob", c.name, internal);
                    // Reached only when nothing was thrown, so a row that expects an exception
                    // fails here.
                    EXPECT_EQ(c.thrown, nullptr) << "no exception";
                    EXPECT_EQ(static_cast<std::uint32_t>(id), c.id);
                    if (c.strict)
                        EXPECT_EQ(internal, c.internalOut);
                }
                catch (const Velkaro::CException& error)
                {
                    // An exception in a row that expects none ends the whole table, because the
                    // assertion returns from the lambda.
                    ASSERT_NE(c.thrown, nullptr) << error.what();
                    EXPECT_STREQ(error.what(), c.thrown);
                }
            }
        });
}

// The GUI files read the sound-design mode the preset manager reports when
// a builder enters its constants (a name already present stays).
TEST(JucedUIBuilder, TheSoundDesignConstantIsWhatThePresetManagerReports)
{
    ControllerHandle plugin(true);
    RunOnMessageThread(
        [&]
        {
            for (const bool on : {true, false})
            {
                SCOPED_TRACE(on ? "sound-design mode" : "normal mode");
                plugin->GetPresetManager()->SetSoundDesignMode(on);
                // View and builder are new in each pass. In a reused builder the constant entered
                // as 1.0 would stay, and the second pass could not see 0.0.
                JucedViewComp view;
                JucedUIBuilder builder(plugin->GetEditorHost(), plugin->GetDescriptorProxy(),
                                       plugin->GetParamMappingMgr(), plugin->GetGuiElementRegistry(), &view,
                                       0);
                ASSERT_TRUE(builder.BuildConstantsAndMacrosNode(nullptr, true));
                // at() throws when the name is missing, so an absent constant fails the test.
                // operator[] would insert 0.0, which is just what normal mode expects.
                EXPECT_DOUBLE_EQ(builder.GetShared().mNumericConstants.at("SOUND_DESIGN_MODE"),
                                 on ? 1.0 : 0.0);
            }
        });
}

// The parameter list: one padded line per parameter, its items below it,
// host-visible parameters first; the MIDI controller helpers only when
// asked for all.
TEST(JucedUIBuilder, TheParameterListNamesEveryParameterWithItsIdAndValue)
{
    ControllerHandle plugin(true);
    TempRoot root("tavorin-param-list");
    LogCapture log(root.GetPath(), "LogInRelease 1\ngui notice\n");
    const std::string path = (root.GetPath() / "param.txt").string();
    // Opens the file anew on each call, since both dumps below write to the same path. It
    // therefore has to run after each dump, before the next one replaces the text.
    const auto lines = [&]
    {
        std::vector<std::string> read;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            read.push_back(line);
        return read;
    };
    const auto helpers = [](const std::vector<std::string>& read)
    {
        return std::count_if(read.begin(), read.end(),
                             [](const std::string& l)
                             { return l.find("MIDI CC helper ") != std::string::npos; });
    };
    std::vector<std::string> some;
    std::vector<std::string> all;
    RunOnMessageThread(
        [&]
        {
            JucedViewComp view;
            JucedUIBuilder builder(plugin->GetEditorHost(), plugin->GetDescriptorProxy(),
                                   plugin->GetParamMappingMgr(), plugin->GetGuiElementRegistry(), &view, 0);
            builder.DumpParameterInfos(false, path);
            some = lines();
            builder.DumpParameterInfos(true, path);
            all = lines();
        });
    // Guards the indexing below: the item range ends at begin() + 7, which needs at least seven
    // lines.
    ASSERT_GE(some.size(), 7u);
    // Short ids and values are filled up with blanks, while CPU's ten-digit id further down is
    // written in full.
    EXPECT_EQ(some[0], "Param: Volume               - Id:0      - Val: 0.8   ");
    EXPECT_EQ(some[2], "Param: Wave                 - Id:2      - Val: 0     ");
    const std::vector<std::string> items(some.begin() + 3, some.begin() + 7);
    EXPECT_EQ(items,
              (std::vector<std::string>{" ---- Saw", " ---- Square", " ---- Triangle", " ---- Noise"}));
    EXPECT_EQ(helpers(some), 0);
    EXPECT_EQ(helpers(all), 2080);
    // The full list is the short one plus the helpers. This also shows that the second dump
    // replaced the file: appending would have given twice the short list plus 2080.
    EXPECT_EQ(all.size(), some.size() + 2080);
    const auto cpu =
        std::find(some.begin(), some.end(), "Param: CPU                  - Id:2147483648 - Val: 0     ");
    ASSERT_NE(cpu, some.end());
    EXPECT_TRUE(std::all_of(
        some.begin(), cpu, [](const std::string& l) { return l.find("Id:2147483648") == std::string::npos; }))
        << "internal parameters come after the host-visible ones";
    // Counts parameter lines from CPU to the end. Item lines start with a blank and drop out. A
    // host-visible parameter listed after CPU would push the count above the slot's number of
    // internal ones.
    const auto internals =
        std::count_if(cpu, some.end(), [](const std::string& l) { return l.rfind("Param: ", 0) == 0; });
    EXPECT_EQ(static_cast<std::size_t>(internals), plugin->GetDescriptorProxy().GetInternalParamCount(0));
    for (const char* text : {"Parameters Infos", "Parameters Infos Done"})
        EXPECT_TRUE(log.Contains("gui", "notice", text)) << text;
}

} // namespace
} // namespace Velkaro::Testing
