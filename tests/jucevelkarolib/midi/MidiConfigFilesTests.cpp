/*
 * Writes small XML files into a temporary folder, loads them through MidiConfigManager and checks
 * its answers for controllers, RPN and NRPN numbers, along with names, log text and failures. The
 * manager keeps two sets apart: the user's configurations, which can be edited, saved, imported
 * and exported, and the hardware controllers' configurations, which come from a file of their own.
 * Each set has a current configuration, and a lookup's last argument says which set is preferred.
 * Edits go to a working copy of the user's current configuration, which a commit puts into the
 * list. The closing tests check that equal controller lists are shared between managers without
 * one manager's load changing another's.
 */
#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/midi/SharedMidiConfigList.h"

#include "basictools/Exception.h"

#include "tests/support/CommaLocale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Velkaro::JuceVelkaroLib::MidiConfigManager;

// gtest builds a new fixture for each test, so each has its own folder and tests can reuse file
// names such as user.prefmidi.xml.
class MidiConfigFilesTest : public ::testing::Test
{
protected:
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before the path is returned. Writing to a name again replaces the old text.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = mRoot.GetPath().string() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // A file that cannot be opened reads as empty text, so a failed write shows up as a failed
    // search in the tests.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The id starts at -1 and the call's own result is ignored, so -1 stands for "not assigned".
    // The set to prefer is left at its default; tests that care about it call GetAssignment
    // themselves.
    static int32_t AssignedTo(const MidiConfigManager& manager, int32_t controller, int32_t channel)
    {
        int32_t id = -1;
        float minimum = 0.0f;
        float maximum = 0.0f;
        bool relative = false;
        int32_t mode = 0;
        manager.GetAssignment(controller, channel, id, minimum, maximum, relative, mode);
        return id;
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-midifiles"};
};

TEST_F(MidiConfigFilesTest, LoadMakesTheDefaultCurrentAndAddsEmpty)
{
    const std::string path = Write("a.prefmidi.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <defaultmidiconfig name="Studio"/>
  <midiconfig name="Live"><assignment controller="1" channel="0" paramid="11"/></midiconfig>
  <midiconfig name="Studio"><assignment controller="7" channel="2" paramid="5" min="-0.5" max="1.7"/></midiconfig>
  <midiconfig><assignment controller="8" channel="0" paramid="6"/></midiconfig>
</rootnode>)");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path));
    // The configuration without a name is dropped, the other two keep the file's order, and
    // "Empty" is appended although the file does not hold it.
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"Live", "Studio", "Empty"}));
    EXPECT_EQ(manager.GetCurrentConfigName(), "Studio");
    EXPECT_EQ(AssignedTo(manager, 7, 2), 5);
    // Controller 1 is assigned in "Live", but lookups look at the current configuration, which is
    // "Studio".
    EXPECT_EQ(AssignedTo(manager, 1, 0), -1);
    // The table holds 130 entries per channel, so controller 7 on channel 2 is entry 7 + 260 =
    // 267. Its written range of -0.5 to 1.7 is limited to 0 to 1.
    const auto entry = manager.GetCurrentConfig(false).mCCAssignments[7 + 130 * 2];
    EXPECT_EQ(entry.mMinimum, 0.0f);
    EXPECT_EQ(entry.mMaximum, 1.0f);

    ASSERT_TRUE(manager.SetCurrentConfig("Live"));
    EXPECT_EQ(AssignedTo(manager, 1, 0), 11);
    EXPECT_FALSE(manager.SetCurrentConfig("Nowhere"));
}

TEST_F(MidiConfigFilesTest, EmptyDefaultNameSelectsEmptyAndBuiltInsInMemoryStay)
{
    const std::string first = Write("first.prefmidi.xml", R"(<rootnode><defaultmidiconfig name=""/>
<midiconfig name="Default"><assignment controller="3" channel="0" paramid="1"/></midiconfig></rootnode>)");
    const std::string second = Write("second.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="Default"/>
<midiconfig name="Default"><assignment controller="4" channel="0" paramid="2"/></midiconfig>
<midiconfig name="Empty"><assignment controller="5" channel="0" paramid="3"/></midiconfig></rootnode>)");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(first));
    EXPECT_EQ(manager.GetCurrentConfigName(), "Empty");
    // The second load goes into the same manager, which already holds "Default" and "Empty". Their
    // first contents stay, so controller 3 still answers and 4 and 5 do not, yet the file's choice
    // of the current configuration is followed.
    ASSERT_TRUE(manager.LoadMIDIConfigs(second));
    EXPECT_EQ(manager.GetCurrentConfigName(), "Default");
    EXPECT_EQ(AssignedTo(manager, 3, 0), 1);
    EXPECT_EQ(AssignedTo(manager, 4, 0), -1);
    ASSERT_TRUE(manager.SetCurrentConfig("Empty"));
    EXPECT_EQ(AssignedTo(manager, 5, 0), -1);
}

TEST_F(MidiConfigFilesTest, RefusedAssignmentsAreSkippedAndTheRestIsRead)
{
    const std::string path = Write("rules.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="A"/>
<midiconfig name="A">
  <assignment controller="10" rpn="20" channel="0" paramid="1"/>
  <assignment controller="11" channel="0" paramid="2" param="Cutoff"/>
  <assignment controller="12" channel="0" param="Cutoff"/>
  <assignment controller="13" channel="0" paramid="3" takeover="sideways"/>
  <assignment controller="200" channel="0" paramid="4"/>
  <assignment rpn="20" nrpn="30" channel="1" paramid="5" min="0.5"/>
  <assignment rpn="21" channel="1" paramid="6"/>
  <assignment controller="14" channel="0" paramid="7" takeover="knob" isrelative="1"/>
  <assignment controller="0" rpn="22" channel="1" paramid="8"/>
  <assignment rpn="23" channel="1" paramid="9" min="0.9"/>
  <assignment rpn="24" channel="1" paramid="10" min="-0.5"/>
</midiconfig></rootnode>)");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path));
    // Refused in turn for naming both a controller and an RPN, both a parameter id and a name, a
    // name with no resolver to look it up, and an unknown takeover mode. Controller 14 further
    // down shows that reading went on after them.
    for (const int32_t controller : {10, 11, 12, 13})
        EXPECT_EQ(AssignedTo(manager, controller, 0), -1) << controller;
    EXPECT_EQ(AssignedTo(manager, 14, 0), 7);
    EXPECT_EQ(AssignedTo(manager, 0, 1), -1) << "controller 0 is a controller too";
    const auto entry = manager.GetCurrentConfig(false).mCCAssignments[14];
    EXPECT_TRUE(entry.mRelative);
    // The file's "knob" is stored as mode 4.
    EXPECT_EQ(entry.mTakeoverMode, 4);

    struct Case
    {
        bool nrpn;
        uint32_t number;
        int32_t id;
        float minimum; // in 14-bit steps, rounded half away from zero
    };
    // Where an assignment gives both an RPN and an NRPN, the NRPN counts: 30 answers and 20 does
    // not. The same number in the other kind, 21 as an NRPN, finds nothing. Minimums: 0.5 * 16383
    // = 8191.5 becomes 8192, 0.9 * 16383 = 14744.7 becomes 14745, and -0.5 is limited to 0. Number
    // 22 was refused because its assignment also names controller 0.
    for (const Case& c : {Case{true, 30, 5, 8192.0f / 16383.0f}, Case{false, 20, -1, 0.0f},
                          Case{false, 21, 6, 0.0f}, Case{true, 21, -1, 0.0f}, Case{false, 22, -1, 0.0f},
                          Case{false, 23, 9, 14745.0f / 16383.0f}, Case{false, 24, 10, 0.0f}})
    {
        int32_t id = -1;
        float minimum = 0.0f;
        float maximum = 0.0f;
        // The returned flag and the id have to agree: true comes with a parameter, false leaves
        // -1.
        EXPECT_EQ(manager.GetRpnAssignment(c.nrpn, c.number, 1, id, minimum, maximum), c.id != -1)
            << c.number;
        EXPECT_EQ(id, c.id) << c.number;
        if (c.id != -1)
            EXPECT_FLOAT_EQ(minimum, c.minimum) << c.number;
    }
}

// A host may run with a locale whose decimal point is a comma: an
// assignment's range reads as it does in the "C" locale.
TEST_F(MidiConfigFilesTest, AnAssignmentsRangeReadsTheSameUnderACommaLocale)
{
    const std::string path = Write("range.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="A"/>
<midiconfig name="A"><assignment controller="7" channel="2" paramid="5" min="0.25" max="0.75"/></midiconfig>
</rootnode>)");
    // Has to stand before the load, since the numbers are parsed there. A parser that followed the
    // locale would stop at the point and read both 0.25 and 0.75 as 0.
    Velkaro::Testing::CommaLocale comma;
    // The machine may have no locale with a decimal comma; the test is then skipped, as it would
    // show nothing.
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path));
    int32_t id = -1;
    float minimum = 0.0f;
    float maximum = 0.0f;
    bool relative = false;
    int32_t mode = 0;
    manager.GetAssignment(7, 2, id, minimum, maximum, relative, mode);
    EXPECT_EQ(id, 5);
    // Ranges are kept in steps of 1/127.
    EXPECT_EQ(minimum, 32.0f / 127.0f);
    EXPECT_EQ(maximum, 95.0f / 127.0f);
}

TEST_F(MidiConfigFilesTest, SaveWritesTheEditedConfigurationAndReadsBackTheSame)
{
    const std::string path = Write("user.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="Mine"/>
<midiconfig name="Mine"/></rootnode>)");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path));
    // The parameter id comes first, then controller and channel: parameter 5 is put on controller
    // 7 of channel 2.
    ASSERT_TRUE(manager.SetMIDICCAssigned(5, 7, 2, false));
    manager.SetAssignmentRange(7, 2, 0.25f, 0.75f);
    const std::string saved = mRoot.GetPath().string() + "/saved.prefmidi.xml";
    ASSERT_TRUE(manager.SaveMIDIConfigs(saved));
    const std::string text = Read(saved);
    EXPECT_NE(text.find("<defaultmidiconfig name=\"Mine\""), std::string::npos) << text;
    // The file holds the stepped range and not the requested one: 32 / 127 is written as 0.251969
    // and 95 / 127 as 0.748031. The search also fixes the order of the attributes.
    EXPECT_NE(text.find("<assignment controller=\"7\" channel=\"2\" paramid=\"5\" min=\"0.251969\" "
                        "max=\"0.748031\" isrelative=\"0\""),
              std::string::npos)
        << text;

    MidiConfigManager second;
    ASSERT_TRUE(second.LoadMIDIConfigs(saved));
    EXPECT_EQ(second.GetCurrentConfigName(), "Mine");
    EXPECT_EQ(AssignedTo(second, 7, 2), 5);
    // Six decimals are enough to come back to the same step: 0.251969 * 127 is 32.00006, which
    // rounds to 32, so an exact comparison holds.
    EXPECT_EQ(second.GetCurrentConfig(false).mCCAssignments[7 + 130 * 2].mMinimum, 32.0f / 127.0f);
}

TEST_F(MidiConfigFilesTest, UnreadableFilesFailAndChangeNothing)
{
    MidiConfigManager manager;
    // A missing file, XML that ends too early, and sound XML with another root element. One
    // manager takes all three, and its list stays empty throughout: not even "Empty" is added by a
    // load that fails.
    const std::string cases[] = {
        mRoot.GetPath().string() + "/missing.prefmidi.xml",
        Write("broken.prefmidi.xml", "<rootnode><midiconfig name=\"A\">"),
        Write("noroot.prefmidi.xml", "<other/>"),
    };
    for (const std::string& path : cases)
    {
        EXPECT_FALSE(manager.LoadMIDIConfigs(path)) << path;
        EXPECT_TRUE(manager.GetConfigNames().empty()) << path;
    }
    // A file without its default configuration keeps what it added.
    EXPECT_FALSE(manager.LoadMIDIConfigs(
        Write("nodefault.prefmidi.xml", "<rootnode><midiconfig name=\"A\"/></rootnode>")));
    // The load reports failure, "A" stays all the same, and "Empty" is not appended as it is after
    // a successful load.
    EXPECT_EQ(manager.GetConfigNames(), std::vector<std::string>{"A"});
}

} // namespace

namespace
{

// Stands in for the plug-in's lookup from parameter name to id. 0xFFFFFFFF is the answer for an
// unknown name, on which the loader drops the assignment.
uint32_t ControllerFileNames(const std::string& name)
{
    return name == "Cutoff" ? 42u : 0xFFFFFFFFu;
}

// The controllers file brings the hardware controllers' own configurations:
// they may name parameters, the file's default becomes the current one, and
// where the current one assigns a controller it wins over the user's,
// except the generic configuration while a user configuration is current.
TEST_F(MidiConfigFilesTest, ControllerConfigurationsComeFromTheControllersFile)
{
    const std::string user = Write("user.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="Mine"/>
<midiconfig name="Mine"><assignment controller="1" channel="0" paramid="7"/>
<assignment controller="2" channel="0" paramid="8"/></midiconfig></rootnode>)");
    const std::string controllers = Write("controllers.prefmidi.xml", R"(<rootnode>
<defaultmidiconfig name="KB"/><defaultcontroller name="KB"/><controller name="KB" midiname="KB"/>
<midiconfig name="KB"><assignment controller="1" channel="0" param="Cutoff" takeover="knob"/>
<assignment controller="3" channel="0" param="Unknown"/>
</midiconfig>
<midiconfig name="Default"><assignment controller="2" channel="0" paramid="99"/></midiconfig>
<midiconfig name="Generic 9 Knobs + 9 Faders"><assignment controller="2" channel="0" paramid="98"/></midiconfig>
</rootnode>)");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(user));
    ASSERT_TRUE(manager.LoadControllerConfigs(controllers, &ControllerFileNames));
    // These names keep the file's order, and no "Empty" is added, unlike in the user's list.
    EXPECT_EQ(manager.GetControllerConfigNames(),
              (std::vector<std::string>{"KB", "Default", "Generic 9 Knobs + 9 Faders"}));
    EXPECT_EQ(manager.GetCurrentControllerConfigName(), "KB");
    // The user's configurations are untouched.
    EXPECT_EQ(manager.GetCurrentConfigName(), "Mine");

    struct Case
    {
        const char* controllerConfig;
        int32_t controller;
        int preferController;
        int32_t expected;
    };
    // KB with controller 1 gives its own 42 when the hardware is preferred and the user's 7 when
    // it is not. Controller 2 is not in KB, so the user's 8 answers. Controller 3 named an unknown
    // parameter and is assigned nowhere. The two generic configurations do assign controller 2, to
    // 99 and 98, but yield to the user's 8. A name not in the list leaves only the user's side.
    const Case cases[] = {
        {"KB", 1, 1, 42},  {"KB", 1, 0, 7},      {"KB", 2, 1, 8},
        {"KB", 3, 1, -1},  {"Default", 2, 1, 8}, {"Generic 9 Knobs + 9 Faders", 2, 1, 8},
        {"Gone", 1, 1, 7},
    };
    for (const Case& c : cases)
    {
        manager.SetCurrentControllerConfig(c.controllerConfig);
        int32_t id = -1;
        float minimum = 0.0f;
        float maximum = 0.0f;
        bool relative = false;
        int32_t mode = -1;
        manager.GetAssignment(c.controller, 0, id, minimum, maximum, relative, mode, c.preferController);
        EXPECT_EQ(id, c.expected) << c.controllerConfig << " " << c.controller << " " << c.preferController;
        // 42 comes from KB's own assignment, so its "knob" takeover has to come along as mode 4.
        if (id == 42)
            EXPECT_EQ(mode, 4);
    }
    // The last case asked for "Gone", which the list does not hold; that deselects the controller
    // configuration instead of keeping the one before.
    EXPECT_EQ(manager.GetCurrentControllerConfigName(), "");
    // Without the user's configuration, the generic one serves.
    MidiConfigManager bare;
    ASSERT_TRUE(bare.LoadControllerConfigs(controllers, &ControllerFileNames));
    // The same generic configuration that yielded above now answers with its 99, because no user
    // file was loaded here.
    bare.SetCurrentControllerConfig("Default");
    int32_t id = -1;
    float minimum = 0.0f;
    float maximum = 0.0f;
    bool relative = false;
    int32_t mode = -1;
    bare.GetAssignment(2, 0, id, minimum, maximum, relative, mode, 1);
    EXPECT_EQ(id, 99);

    // A controllers file that cannot be read throws, whereas LoadMIDIConfigs returns false for a
    // missing file.
    EXPECT_THROW(
        bare.LoadControllerConfigs(mRoot.GetPath().string() + "/none.prefmidi.xml", &ControllerFileNames),
        Velkaro::CException);
    // Preference files cannot name parameters: no resolver, no assignment.
    MidiConfigManager plain;
    // The same file read as the user's: "KB" exists and can be selected, but its assignment by
    // parameter name was refused for want of a resolver.
    ASSERT_TRUE(plain.LoadMIDIConfigs(controllers));
    ASSERT_TRUE(plain.SetCurrentConfig("KB"));
    EXPECT_EQ(AssignedTo(plain, 1, 0), -1);
}

// RPN and NRPN numbers are what a hardware controller's configuration
// assigns: the current controller configuration answers for them, the
// user's working copy only where it has no answer.
TEST_F(MidiConfigFilesTest, RpnNumbersComeFromTheCurrentControllerConfiguration)
{
    const std::string user = Write("user.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="Mine"/>
<midiconfig name="Mine"><assignment rpn="7" channel="0" paramid="70"/>
<assignment nrpn="9" channel="0" paramid="90"/></midiconfig></rootnode>)");
    const std::string controllers = Write("controllers.prefmidi.xml", R"(<rootnode>
<defaultmidiconfig name="KB"/>
<midiconfig name="KB"><assignment rpn="5" channel="2" paramid="50" max="0.5"/>
<assignment nrpn="300" channel="2" param="Cutoff"/>
<assignment nrpn="9" channel="0" paramid="91"/></midiconfig>
<midiconfig name="Other"/></rootnode>)");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(user));
    ASSERT_TRUE(manager.LoadControllerConfigs(controllers, &ControllerFileNames));

    struct Case
    {
        const char* controllerConfig;
        bool nrpn;
        uint32_t number;
        int32_t channel;
        int32_t expected;
    };
    // NRPN 9 is assigned on both sides and KB's 91 wins over the user's 90; RPN 7 is missing in KB
    // and falls back to the user's 70. NRPN 300 answers neither on another channel nor as an RPN.
    // With "Other", which is empty, or an unknown name, the working copy alone is left.
    const Case cases[] = {
        {"KB", false, 5, 2, 50},    {"KB", true, 300, 2, 42},  {"KB", true, 300, 3, -1},
        {"KB", false, 300, 2, -1},  {"KB", true, 9, 0, 91},    {"KB", false, 7, 0, 70},
        {"Other", false, 5, 2, -1}, {"Other", true, 9, 0, 90}, {"Gone", false, 5, 2, -1},
    };
    for (const Case& c : cases)
    {
        manager.SetCurrentControllerConfig(c.controllerConfig);
        int32_t id = -1;
        float minimum = 0.0f;
        float maximum = 0.0f;
        EXPECT_EQ(manager.GetRpnAssignment(c.nrpn, c.number, c.channel, id, minimum, maximum),
                  c.expected != -1)
            << c.controllerConfig << " " << c.number;
        EXPECT_EQ(id, c.expected) << c.controllerConfig << " " << c.number;
        // The range is kept in 14-bit steps, so 0.5 comes back as 8192 / 16383, about 0.50003, and
        // is compared with a tolerance.
        if (c.expected == 50)
            EXPECT_NEAR(maximum, 0.5f, 1e-4f);
    }

    // One side alone: the hardware's configuration without the working
    // copy's numbers, or the working copy without the hardware's.
    const struct
    {
        const char* controllerConfig;
        // True asks the hardware's configuration and false the working copy, with no fallback to
        // the other side: KB does not answer for RPN 7 here, although the combined lookup above
        // found the user's 70.
        bool controllerSide;
        bool nrpn;
        uint32_t number;
        int32_t channel;
        int32_t expected;
    } sides[] = {
        {"KB", true, false, 5, 2, 50},   {"KB", true, true, 300, 2, 42},
        {"KB", true, true, 300, 3, -1},  {"KB", true, false, 300, 2, -1},
        {"KB", true, false, 7, 0, -1},   {"Other", true, true, 9, 0, -1},
        {"Gone", true, false, 5, 2, -1}, {"KB", false, false, 7, 0, 70},
        {"KB", false, true, 9, 0, 90},   {"KB", false, false, 5, 2, -1},
        {"KB", false, true, 9, 1, -1},   {"KB", true, false, 16384 + 5, 1, -1},
    };
    // The number 16384 + 5 on channel 1 tests the range check. With keys made of channel * 16384 +
    // number it would land on 2 * 16384 + 5, the entry of RPN 5 on channel 2, and wrongly answer
    // 50.
    for (const auto& c : sides)
    {
        manager.SetCurrentControllerConfig(c.controllerConfig);
        int32_t id = -1;
        const bool found = c.nrpn ? manager.GetNRPNAssignment(c.number, c.channel, id, c.controllerSide)
                                  : manager.GetRPNAssignment(c.number, c.channel, id, c.controllerSide);
        EXPECT_EQ(found, c.expected != -1)
            << c.controllerConfig << " " << c.controllerSide << " " << c.number;
        EXPECT_EQ(id, c.expected) << c.controllerConfig << " " << c.controllerSide << " " << c.number;
    }
}

// A takeover mode written on a user's assignment is kept but not used: the
// user's assignments follow the plug-in's takeover setting, as the ones the
// writer makes (it never writes a mode) do.
TEST_F(MidiConfigFilesTest, UserAssignmentsFollowTheGlobalTakeoverModeWhateverTheirFileSays)
{
    const std::string user = Write("user.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="Mine"/>
<midiconfig name="Mine"><assignment controller="1" channel="0" paramid="7" takeover="scale"/>
<assignment controller="2" channel="0" paramid="8"/>
<assignment controller="3" channel="0" paramid="9" takeover="legacy_relative"/></midiconfig></rootnode>)");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(user));
    // Set to a mode that none of the assignments names: "scale" is mode 2, so a 1 read back can
    // only come from the plug-in's setting.
    manager.SetGlobalTakeoverMode(1);
    for (const int32_t controller : {1, 2, 3})
        for (const int preferController : {0, 1})
        {
            int32_t id = -1;
            float minimum = 0.0f;
            float maximum = 0.0f;
            bool relative = false;
            int32_t mode = -1;
            ASSERT_TRUE(
                manager.GetAssignment(controller, 0, id, minimum, maximum, relative, mode, preferController));
            EXPECT_EQ(mode, 1) << controller << " " << preferController;
        }
}

// A hardware configuration's assignment takes over the way its file says; one
// that says nothing jumps at once, whatever the plug-in's setting, and only
// "global" follows that setting.
TEST_F(MidiConfigFilesTest, AControllerAssignmentWithoutATakeoverModeJumpsAtOnce)
{
    const std::string controllers = Write("controllers.prefmidi.xml", R"(<rootnode>
<defaultmidiconfig name="KB"/>
<midiconfig name="KB"><assignment controller="1" channel="0" paramid="11"/>
<assignment controller="2" channel="0" paramid="12" takeover="global"/>
<assignment controller="3" channel="0" paramid="13" takeover="scale"/>
<assignment controller="4" channel="0" paramid="14" takeover="none"/></midiconfig></rootnode>)");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadControllerConfigs(controllers, &ControllerFileNames));
    manager.SetGlobalTakeoverMode(1);

    struct Case
    {
        int32_t controller;
        int32_t expectedMode;
    };
    // No attribute and "none" both give 0, "global" gives the 1 set above, and "scale" gives its
    // own 2. The setting of 1 differs from all of the fixed modes here, so following it by mistake
    // would show.
    const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}};
    for (const Case& c : cases)
    {
        int32_t id = -1;
        float minimum = 0.0f;
        float maximum = 0.0f;
        bool relative = false;
        int32_t mode = -1;
        ASSERT_TRUE(manager.GetAssignment(c.controller, 0, id, minimum, maximum, relative, mode, 1))
            << c.controller;
        // The file numbers its parameters 11 to 14 for controllers 1 to 4.
        EXPECT_EQ(id, 10 + c.controller);
        EXPECT_EQ(mode, c.expectedMode) << c.controller;
    }
}

TEST_F(MidiConfigFilesTest, ExportWritesTheWorkingCopyAloneAndImportKeepsNamesUnique)
{
    // 127 characters is the longest name the import below leaves standing, so any suffix has to
    // take the place of some of them.
    const std::string longName(127, 'L');
    const std::string path = Write("user.prefmidi.xml", "<rootnode><defaultmidiconfig name=\"Live\"/>"
                                                        "<midiconfig name=\"Live\"/><midiconfig name=\"" +
                                                            longName + "\"/></rootnode>");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path));
    // Changes the working copy only and is not committed. The export has to contain it all the
    // same.
    ASSERT_TRUE(manager.SetMIDICCAssigned(9, 3, 1, false));
    const std::vector<std::string> before = manager.GetConfigNames();

    const std::string exported = mRoot.GetPath().string() + "/export.prefmidi.xml";
    ASSERT_TRUE(manager.ExportCurrentMIDIConfigOnFile(exported, "Live"));
    const std::string text = Read(exported);
    // An export carries one configuration and no choice of a current one. Import accepts such a
    // file, while LoadMIDIConfigs reports failure without that choice.
    EXPECT_EQ(text.find("defaultmidiconfig"), std::string::npos) << text;
    EXPECT_NE(text.find("<assignment controller=\"3\" channel=\"1\" paramid=\"9\""), std::string::npos)
        << text;
    EXPECT_EQ(manager.GetConfigNames(), before);

    // Held names get a suffix; a name at the length limit is cut to make
    // room for it instead of replacing the configuration it collides with.
    const std::string twice = Write("two.prefmidi.xml", "<rootnode><midiconfig name=\"" + longName +
                                                            "\"/><midiconfig name=\"Live\"/></rootnode>");
    ASSERT_TRUE(manager.ImportMIDIConfigFromFile(exported));
    ASSERT_TRUE(manager.ImportMIDIConfigFromFile(twice));
    const std::vector<std::string> names = manager.GetConfigNames();
    // The first import finds "Live" held and makes "Live_1". The second cuts the long name to 125
    // characters, so that with "_1" it is 127 again, and turns its "Live" first into "Live_1",
    // which is held by now, and then into "Live_1_1".
    const std::vector<std::string> expected{
        "Live", longName, "Empty", "Live_1", longName.substr(0, 125) + "_1", "Live_1_1"};
    EXPECT_EQ(names, expected);
    // Importing adds to the list without selecting anything; the new configuration has to be
    // chosen by name before its assignment answers.
    EXPECT_EQ(manager.GetCurrentConfigName(), "Live");
    ASSERT_TRUE(manager.SetCurrentConfig("Live_1"));
    EXPECT_EQ(AssignedTo(manager, 3, 1), 9);
}

TEST_F(MidiConfigFilesTest, ImportAndExportFailuresSayWhyAndChangeNothing)
{
    MidiConfigManager manager;
    const std::vector<std::string> before = manager.GetConfigNames();
    const struct
    {
        const char* mName;
        std::string mPath;
    } cases[] = {
        {"missing file", mRoot.GetPath().string() + "/none.prefmidi.xml"},
        {"not XML", Write("bad.prefmidi.xml", "<rootnode><midiconfig")},
        {"no root", Write("noroot.prefmidi.xml", "<other><midiconfig name=\"A\"/></other>")},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(manager.ImportMIDIConfigFromFile(c.mPath)) << c.mName;
        EXPECT_EQ(manager.GetConfigNames(), before) << c.mName;
    }
    // The folders of the path do not exist and are not created, so the export reports failure.
    EXPECT_FALSE(
        manager.ExportCurrentMIDIConfigOnFile(mRoot.GetPath().string() + "/no/such/dir/x.prefmidi.xml", "X"));
}

TEST_F(MidiConfigFilesTest, EditingAReservedConfigurationWorksOnANewUserCopy)
{
    const std::string path = Write("user.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="Default"/>
<midiconfig name="Default"/><midiconfig name="User1"/></rootnode>)");
    // The text is the logger's configuration for this test. It must be in force before the edits,
    // since the log lines are searched for at the end.
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\nmidi debug\n");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path));
    // With true the call leaves the configuration unmodified. The call with false comes before the
    // edit, which then goes to a new configuration because "Default" is reserved.
    manager.OnCurrentConfigEdited(true);
    EXPECT_FALSE(manager.IsCurrentConfigModified());
    manager.OnCurrentConfigEdited(false);
    ASSERT_TRUE(manager.SetMIDICCAssigned(4, 10, 0, false));
    // "User1" is held, so the copy takes the next free number. The working copy already has this
    // name before the list does.
    EXPECT_EQ(manager.GetCurrentConfigName(), "User2");
    EXPECT_TRUE(manager.IsCurrentConfigModified());
    // Puts the working copy into the list. "User2" is not there yet, so it is added at the end,
    // which is what the warning checked below tells.
    manager.CommitCurrentConfig();
    EXPECT_FALSE(manager.IsCurrentConfigModified());
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"Default", "User1", "Empty", "User2"}));
    EXPECT_TRUE(log.Contains("midi", "info", "MidiConfigManager::SetMIDICCAssigned [CC 10,Ch0]"));
    EXPECT_TRUE(log.Contains("midi", "warning",
                             "Cannot find current midi config in list. A new one will be created."));
    ASSERT_TRUE(manager.SetCurrentConfig("Default"));
    // Selecting "Default" again shows that the edit went to the copy and left the reserved
    // configuration as it was loaded.
    EXPECT_EQ(AssignedTo(manager, 10, 0), -1);
    ASSERT_TRUE(manager.SetCurrentConfig("User2"));
    EXPECT_EQ(AssignedTo(manager, 10, 0), 4);
}

TEST_F(MidiConfigFilesTest, AControllerLearnedOnTheDefaultConfigurationIsSavedAndReadBack)
{
    const std::string path = Write("user.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="Default"/>
<midiconfig name="Default"/></rootnode>)");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path));
    manager.OnCurrentConfigEdited(false);
    ASSERT_TRUE(manager.SetMIDICCAssigned(12, 74, 0, false));
    const std::string saved = mRoot.GetPath().string() + "/tmp.prefmidi.xml";
    // Saved without a commit before it: the learned controller has to reach the file from the
    // working copy.
    ASSERT_TRUE(manager.SaveMIDIConfigs(saved));

    // Plays a new start: first the original file, then the saved one on top. "Default" is already
    // held by then, so the assignment has to arrive through "User1", the first free name, which
    // the saved file also makes current.
    MidiConfigManager restarted;
    ASSERT_TRUE(restarted.LoadMIDIConfigs(path));
    ASSERT_TRUE(restarted.LoadMIDIConfigs(saved));
    EXPECT_EQ(restarted.GetCurrentConfigName(), "User1");
    EXPECT_EQ(AssignedTo(restarted, 74, 0), 12);
}

// Flags read as their leading integer: only 1 makes a relative controller,
// any other number than 0 sends an RPN by action.
TEST_F(MidiConfigFilesTest, FlagsReadAsTheirLeadingInteger)
{
    // " 1x" reads as 1, with the blank skipped and the rest ignored; "x" has no digits and reads
    // as 0. "2" and "-1" are where the two flags part: not 1, so not relative, but not 0, so sent
    // by action.
    const struct
    {
        const char* mText;
        bool mRelative;
        bool mByAction;
    } cases[] = {
        {"1", true, true},   {"01", true, true},  {" 1x", true, true}, {"2", false, true},
        {"-1", false, true}, {"0", false, false}, {"x", false, false},
    };
    for (const auto& c : cases)
    {
        const std::string path =
            Write("flags.prefmidi.xml",
                  std::string(R"(<rootnode><defaultmidiconfig name="F"/><midiconfig name="F">)") +
                      R"(<assignment controller="5" channel="0" paramid="1" isrelative=")" + c.mText +
                      R"("/><assignment rpn="7" channel="2" paramid="2" sendrpnbyaction=")" + c.mText +
                      R"("/></midiconfig></rootnode>)");
        MidiConfigManager manager;
        ASSERT_TRUE(manager.LoadMIDIConfigs(path)) << c.mText;
        // Kept in a local because the iterator found below points into its map and is used after
        // the search.
        const auto config = manager.GetCurrentConfig(false);
        EXPECT_EQ(config.mCCAssignments[5].mRelative, c.mRelative) << c.mText;
        // The map's key is channel * kRpnNumbers + number, here channel 2 and RPN 7. Controller 5
        // on channel 0 is plain entry 5.
        const auto rpn =
            config.mRPNAssignments.find(2 * Velkaro::JuceVelkaroLib::MidiConfigData::kRpnNumbers + 7);
        ASSERT_NE(rpn, config.mRPNAssignments.end()) << c.mText;
        EXPECT_EQ(rpn->second.mSendByAction, c.mByAction) << c.mText;
    }
}

// "_1" is appended only to names of at most 99 characters; a longer held
// name takes a numbered suffix instead.
TEST_F(MidiConfigFilesTest, ImportSuffixesOnlyNamesUpToNinetyNineCharacters)
{
    const std::string limit(99, 'N');
    const std::string over(100, 'O');
    // Both names are held together with their "_1" forms, so the two ways of suffixing give
    // different results: the 99 characters grow to "_1" and then "_1_1", while the 100 characters
    // count up from "_1" to "_2".
    const std::string held = Write(
        "held.prefmidi.xml", "<rootnode><defaultmidiconfig name=\"" + limit + "\"/><midiconfig name=\"" +
                                 limit + "\"/><midiconfig name=\"" + limit + "_1\"/><midiconfig name=\"" +
                                 over + "\"/><midiconfig name=\"" + over + "_1\"/></rootnode>");
    const std::string again =
        Write("again.prefmidi.xml",
              "<rootnode><midiconfig name=\"" + limit + "\"/><midiconfig name=\"" + over + "\"/></rootnode>");
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(held));
    ASSERT_TRUE(manager.ImportMIDIConfigFromFile(again));
    const std::vector<std::string> names = manager.GetConfigNames();
    // Stops the test on a short list; size() - 2 is unsigned and would wrap to a huge index.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], limit + "_1_1");
    EXPECT_EQ(names.back(), over + "_2");
}

// What the files' readers and writers tell, word by word, each as a line
// "IMidiAssignmentManager:" line " [ " operation " ] " text on "midi".
TEST_F(MidiConfigFilesTest, RefusalsAndFailuresAreToldInTheManagersLocatedForm)
{
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\nmidi debug\ndescription debug\n");
    const std::string rules = Write("told.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="A"/>
<midiconfig name="A">
  <assignment controller="11" channel="0" paramid="2" param="Cutoff"/>
  <assignment controller="12" channel="0" param="Cutoff"/>
  <assignment controller="13" channel="0" paramid="3" takeover="sideways"/>
  <assignment controller="10" rpn="20" channel="0" paramid="1"/>
</midiconfig></rootnode>)");
    const std::string named = Write("named.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="B"/>
<midiconfig name="B"><assignment controller="1" channel="0" param="Nothing"/></midiconfig></rootnode>)");
    const std::string missing = mRoot.GetPath().string() + "/none.prefmidi.xml";
    const std::string unwritable = mRoot.GetPath().string() + "/no/such/dir/x.prefmidi.xml";
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(rules));
    // The resolver knows no name, so this load reaches the message about a name that cannot be
    // resolved, which differs from the one given when there is no resolver at all. The load itself
    // still succeeds.
    ASSERT_TRUE(
        manager.LoadMIDIConfigs(named, true, [](const std::string&) -> uint32_t { return 0xFFFFFFFFu; }));
    EXPECT_FALSE(manager.LoadMIDIConfigs(missing));
    EXPECT_FALSE(manager.ImportMIDIConfigFromFile(missing));
    EXPECT_FALSE(manager.ExportCurrentMIDIConfigOnFile(unwritable, "X"));
    EXPECT_FALSE(manager.SaveMIDIConfigs(unwritable));

    // The texts are compared to the character, including the leading blank that some of them have
    // and others lack.
    const struct
    {
        const char* mOperation;
        std::string mText;
    } told[] = {
        {"GetMidiConfigsFromXmlDocument", " Can't have both 'param' and 'paramid' attributes."},
        {"GetMidiConfigsFromXmlDocument",
         "Can't use a param name in that context. Please use paramid instead."},
        {"GetMidiConfigsFromXmlDocument", " Unknown takeover mode : sideways"},
        {"GetMidiConfigsFromXmlDocument",
         " Error : We cannot have CC and RPN/NRPN assigned to the same param"},
        {"GetMidiConfigsFromXmlDocument", "Can't load param name Nothing"},
        {"LoadMIDIConfigs", " Error on opening XML file : filename_plug_prefmidi = " + missing},
        {"ImportMIDIConfigFromFile", " Error on opening XML file : filename_plug_prefmidi = " + missing},
        {"ExportCurrentMIDIConfigOnFile", " Failed to save midi config pref on file " + unwritable},
        {"SaveMIDIConfigs", " Failed to save midi config pref on file " + unwritable},
    };
    const auto lines = log.GetLines();
    for (const auto& c : told)
    {
        const std::string tail = std::string(" [ ") + c.mOperation + " ] " + c.mText + "\n";
        // A log line counts when it is on the "midi" topic, contains the manager's prefix and ends
        // with the expected tail. The source position between prefix and tail is left open, so
        // moving code does not break the test.
        const bool found =
            std::any_of(lines.begin(), lines.end(),
                        [&tail](const std::string& line)
                        {
                            const std::size_t at = line.find("| IMidiAssignmentManager:");
                            // The size is checked before the subtraction, which would wrap on a
                            // line shorter than the tail and make compare throw.
                            return line.find(" | midi ") != std::string::npos && at != std::string::npos &&
                                   line.size() >= tail.size() &&
                                   line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
                        });
        EXPECT_TRUE(found) << c.mOperation << c.mText;
    }

    // The controllers file that does not load fails loudly, naming it.
    try
    {
        manager.LoadControllerConfigs(missing, nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        // rfind from position 0 equal to 0 means "starts with", so the position after the colon is
        // not compared.
        EXPECT_EQ(std::string(error.what())
                      .rfind("Failed to load controller MIDI Config on file " + missing +
                                 "(jucevelkarolib/src/Midi/IMidiAssignmentManager:",
                             0),
                  0u)
            << error.what();
    }
}

TEST_F(MidiConfigFilesTest, AResolverThatThrowsSomethingElseFailsTheLoadWithALogLine)
{
    const std::string path = Write("kb.prefmidi.xml", R"(<rootnode><defaultmidiconfig name="KB"/>
<midiconfig name="KB"><assignment controller="1" channel="0" param="Cutoff"/></midiconfig></rootnode>)");
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndescription error\n");
    MidiConfigManager manager;
    // Throws an int, which no handler for std::exception catches. The user's load has to turn it
    // into false and a log line, and the controllers load into a CException.
    const MidiConfigManager::ParamNameResolver resolver = [](const std::string&) -> uint32_t { throw 7; };
    EXPECT_FALSE(manager.LoadMIDIConfigs(path, true, resolver));
    EXPECT_TRUE(log.Contains("description", "error", "[XML] Error on parse midi config file " + path))
        << path;
    EXPECT_THROW(manager.LoadControllerConfigs(path, resolver), Velkaro::CException);
}

TEST_F(MidiConfigFilesTest, PairsOutsideTheTableAreReportedAndLearnNothing)
{
    // Controller 130 needs a check of its own: its sum of 130 is the valid entry of controller 0
    // on channel 1. Negative values pass the two upper limits and are caught by the index: -2 for
    // the third case, 5 - 130 = -125 for the fourth.
    const struct
    {
        int32_t mController, mChannel;
        const char* mCondition;
        const char* mMessage;
    } cases[] = {
        {130, 0, "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel", "out of range CC"},
        {0, 16, "channel < MidiAssignmentConfig::kNbChannels", "out of range channel"},
        {-2, 0, "result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers",
         "out of range controller index"},
        {5, -1, "result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers",
         "out of range controller index"},
    };
    for (const auto& c : cases)
    {
        // Runs before the capture exists, and the capture ends with each turn of the loop, so this
        // call meets a silent logger every time and returns -1. With internal errors logged the
        // same call throws.
        EXPECT_EQ(MidiConfigManager::ControllerIndex(c.mController, c.mChannel), -1) << "logger off";
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ninternal error\n");
        EXPECT_THROW(MidiConfigManager::ControllerIndex(c.mController, c.mChannel), std::logic_error);
        const std::string report =
            std::string("assert fail  => ") + c.mCondition + "\nat file : IMidiAssignmentManager:";
        EXPECT_TRUE(log.Contains("internal", "error", report)) << c.mController << "," << c.mChannel;
        EXPECT_TRUE(log.Contains("internal", "error", c.mMessage)) << c.mController << "," << c.mChannel;
        // Empties the log so that the message found next must come from SetMIDICCAssigned, which
        // reports the bad pair and returns false without throwing.
        log.Clear();

        MidiConfigManager manager;
        EXPECT_FALSE(manager.SetMIDICCAssigned(3, c.mController, c.mChannel, false));
        EXPECT_TRUE(log.Contains("internal", "error", c.mMessage)) << c.mController << "," << c.mChannel;
        EXPECT_FALSE(manager.IsCurrentConfigModified());
        int32_t controller = -1;
        int32_t channel = -1;
        EXPECT_FALSE(manager.GetControllerForParam(3, controller, channel));
    }
    MidiConfigManager manager;
    // The last entry of the table, 129 + 130 * 15 = 2079, is still accepted.
    EXPECT_TRUE(manager.SetMIDICCAssigned(3, 129, 15, false));
    EXPECT_EQ(AssignedTo(manager, 129, 15), 3);
}

TEST(MidiConfigControllerIndex, KeysInsideTheTableAndMinusOneOutside)
{
    // An index is controller + 130 * channel, which gives 2080 entries from 0 to 2079. No log
    // capture is active here, so a pair outside returns -1 instead of throwing.
    const struct
    {
        int32_t mController, mChannel, mIndex;
    } cases[] = {{0, 0, 0},    {129, 0, 129}, {0, 1, 130}, {129, 15, 2079},
                 {130, 0, -1}, {0, 16, -1},   {-1, 0, -1}, {0, -1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(MidiConfigManager::ControllerIndex(c.mController, c.mChannel), c.mIndex)
            << c.mController << "," << c.mChannel;
}

// The hardware controllers' configuration lists, one per process for every
// instance that reads the same file: equal lists are one list, the last
// holder's end frees it, and an instance that loads another file gets a list
// of its own while the others keep theirs.
using Velkaro::JuceVelkaroLib::MidiAssignmentConfig;
using Velkaro::JuceVelkaroLib::MidiConfigData;
using Velkaro::JuceVelkaroLib::SharedMidiConfigList;

// Two configurations that differ in kind, one with a controller and one with an RPN assignment, so
// the comparison of lists has both to look at. Each call builds a separate object with equal
// contents.
SharedMidiConfigList::List Listed(const std::string& name, int32_t paramId)
{
    SharedMidiConfigList::List list(2);
    list[0].mName = name;
    list[0].AssignCC(1, 0, paramId);
    list[1].mName = "Default";
    list[1].mRPNAssignments[5].mParamId = 3;
    return list;
}

TEST(SharedMidiConfigList, EqualListsAreOneAndTheLastHolderFreesIt)
{
    std::shared_ptr<const SharedMidiConfigList::List> first = SharedMidiConfigList::For(Listed("KB", 42));
    std::shared_ptr<const SharedMidiConfigList::List> second = SharedMidiConfigList::For(Listed("KB", 42));
    // Compares the pointers: two separately built lists with equal contents have ended up as one
    // object.
    EXPECT_EQ(first, second);

    struct Case
    {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*change)(SharedMidiConfigList::List&);
    };
    // Each entry changes a single detail of the list, so a comparison that overlooked that detail
    // would hand back the shared list and fail by name.
    const Case cases[] = {
        {"another parameter", [](SharedMidiConfigList::List& l) { l[0].AssignCC(1, 0, 43); }},
        {"another range", [](SharedMidiConfigList::List& l) { l[0].SetCCRange(1, 0, 0.0f, 0.5f); }},
        {"another mode", [](SharedMidiConfigList::List& l)
         { l[0].mCCAssignments[MidiAssignmentConfig::Key(1, 0)].mTakeoverMode = 4; }},
        {"another name", [](SharedMidiConfigList::List& l) { l[1].mName = "Other"; }},
        {"another number", [](SharedMidiConfigList::List& l) { l[1].mRPNAssignments[5].mMaximum = 100; }},
        {"an NRPN more", [](SharedMidiConfigList::List& l) { l[1].mNRPNAssignments[5].mParamId = 3; }},
        {"one configuration less", [](SharedMidiConfigList::List& l) { l.pop_back(); }},
    };
    for (const Case& c : cases)
    {
        SharedMidiConfigList::List changed = Listed("KB", 42);
        c.change(changed);
        // Freed at the end of each turn, while the first list stays held. The checks after it make
        // sure that the changed list was kept whole and the shared one was not written to.
        const std::shared_ptr<const SharedMidiConfigList::List> own = SharedMidiConfigList::For(changed);
        EXPECT_NE(own, first) << c.what;
        ASSERT_EQ(own->size(), changed.size()) << c.what;
        EXPECT_EQ(first->at(0).mCCAssignments[MidiAssignmentConfig::Key(1, 0)].mParamId, 42) << c.what;
    }

    // A weak pointer watches without holding. Once both holders are gone it has to expire, which
    // shows that the sharing itself keeps no list alive.
    const std::weak_ptr<const SharedMidiConfigList::List> watched = first;
    first.reset();
    EXPECT_FALSE(watched.expired());
    second.reset();
    EXPECT_TRUE(watched.expired());
    // Asked for again after the last holder went: made afresh, whole.
    const std::shared_ptr<const SharedMidiConfigList::List> again =
        SharedMidiConfigList::For(Listed("KB", 42));
    ASSERT_EQ(again->size(), 2u);
    EXPECT_EQ(again->at(0).mCCAssignments[MidiAssignmentConfig::Key(1, 0)].mParamId, 42);
}

// Prefers the hardware's side through the last argument, where AssignedTo leaves the choice at its
// default. An unassigned controller gives -1.
int32_t ControllerAssignment(const MidiConfigManager& manager, int32_t controller)
{
    int32_t id = -1;
    float minimum = 0.0f;
    float maximum = 0.0f;
    bool relative = false;
    int32_t mode = 0;
    manager.GetAssignment(controller, 0, id, minimum, maximum, relative, mode, 1);
    return id;
}

TEST(SharedMidiConfigList, AnInstancesLoadIsItsOwnAndOutlivesTheOthers)
{
    Velkaro::Testing::TempRoot root{"tavorin-sharedmidi"};
    // Both files name their configuration "KB" and make it current, so they differ in the assigned
    // parameter alone and an answer tells which file it came from.
    const auto write = [&root](const std::string& name, const std::string& assignment)
    {
        const std::string path = root.GetPath().string() + "/" + name;
        std::ofstream(path) << R"(<rootnode><defaultmidiconfig name="KB"/><midiconfig name="KB">)"
                            << assignment << "</midiconfig></rootnode>";
        return path;
    };
    const std::string shipped =
        write("shipped.prefmidi.xml", R"(<assignment controller="1" channel="0" paramid="42"/>)");
    const std::string other =
        write("other.prefmidi.xml", R"(<assignment controller="1" channel="0" paramid="7"/>)");

    // Held by pointer so that it can be ended in the middle of the test, while the other managers
    // go on.
    auto first = std::make_unique<MidiConfigManager>();
    MidiConfigManager second;
    // The empty resolver is enough because these files give parameter ids and no names.
    ASSERT_TRUE(first->LoadControllerConfigs(shipped, {}));
    ASSERT_TRUE(second.LoadControllerConfigs(shipped, {}));
    ASSERT_EQ(ControllerAssignment(*first, 1), 42);
    ASSERT_EQ(ControllerAssignment(second, 1), 42);

    // The second replaces its "KB": the first keeps the shipped one.
    ASSERT_TRUE(second.LoadControllerConfigs(other, {}));
    EXPECT_EQ(ControllerAssignment(second, 1), 7);
    EXPECT_EQ(ControllerAssignment(*first, 1), 42);
    // Selecting by name again looks "KB" up once more in this manager's list, so a list changed by
    // the other manager's load would show here even if the earlier answer came from a selection
    // made before it.
    first->SetCurrentControllerConfig("KB");
    EXPECT_EQ(ControllerAssignment(*first, 1), 42);

    // A third on the shipped file, then the first goes: the third's list
    // stays whole.
    MidiConfigManager third;
    ASSERT_TRUE(third.LoadControllerConfigs(shipped, {}));
    // Ends a manager that loaded the same file as the third. The third then selects "KB" afresh,
    // so its answer has to come from a list that is still there.
    first.reset();
    third.SetCurrentControllerConfig("KB");
    EXPECT_EQ(ControllerAssignment(third, 1), 42);
    EXPECT_EQ(third.GetControllerConfigNames(), std::vector<std::string>{"KB"});
}

} // namespace
