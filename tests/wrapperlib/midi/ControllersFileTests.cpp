// The controllers files read from disk: the "TestKeys" fixture keyboard
// through a plug-in object's own parameters, and the file the product ships.

#include "tests/wrapperlib/midi/RecordingMidiPorts.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/midi/ActionSenderTable.h"
#include "wrapperlib/src/midi/OutputMidiManager.h"

#include "jucevelkarolib/src/midi/MidiConfigManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::ControllerDescription;
using WrapperLib::OutputMidiManager;
using WrapperLib::ParamValue;
using Bytes = std::vector<std::uint8_t>;

// The paths are joined as adjacent string literals, so both macros have to expand to quoted
// strings.
const std::string kTestKeys = TAVORIN_TEST_DATA_DIR "/midi/fixtures/TestKeys.prefmidi.xml";
const std::string kShipped = TAVORIN_SOURCE_DIR "/resources/controllers/controllers.prefmidi.xml";

// Points at the manufacturer id, of which the message builders below use bytes 0 to 2.
const std::uint8_t* Maker()
{
    return WrapperLib::ActionSenderTable::kManufacturerId;
}

// A control message of the first protocol: command, item, value.
Bytes One(std::uint8_t command, std::uint8_t item, std::uint8_t value)
{
    // One(0x08, 12, 0x40) gives F0, the three maker bytes, 02 08 03 0C 40 and F7. The fixed 03
    // stands between command and item.
    return {0xF0, Maker()[0], Maker()[1], Maker()[2], 0x02, command, 0x03, item, value, 0xF7};
}

// The same in the second protocol.
Bytes Two(std::uint8_t command, std::uint8_t item, std::uint8_t value)
{
    // Here the command comes after a longer fixed header and directly before the item, so the two
    // builders cannot be swapped by changing the prefix alone.
    return {0xF0, Maker()[0], Maker()[1], Maker()[2], 0x7F, 0x42, 0x02, 0x00, command, item, value, 0xF7};
}

// A manager over the fixture plug-in's slot 0 and recorded ports; it stops
// listening before it goes.
class TestKeysTest : public ::testing::Test
{
protected:
    // Names the temporary directory once, before any test of the suite runs; the tests that write
    // files then ask for it without an argument.
    static void SetUpTestSuite() { ProgramTempRoot("tavorin-controllers-file"); }

    // The matching port is deliberately at index 1, between two others, so opening the first or
    // the last port would be noticed.
    TestKeysTest()
        : mPorts(std::make_shared<RecordingMidiPorts>(
              std::vector<std::string>{"Midi Through Port-0", "TestKeys 49 MIDI 1", "PlainKeys MIDI 1"})),
          mManager(mPlugin.controller, mPorts)
    {
    }
    // Runs before the members are destroyed, while the plug-in and the manager both still exist.
    // Tests that never registered listeners pass through here too.
    ~TestKeysTest() override { mManager.UnregisterParameterListeners(); }

    // Flattens the recorded sends into one list, so the tests compare the order of messages and
    // not how they were grouped. With no port opened the result is empty.
    std::vector<Bytes> Sent() const
    {
        std::vector<Bytes> flat;
        if (mPorts->mPort)
            for (const auto& send : mPorts->mPort->Sends())
                flat.insert(flat.end(), send.begin(), send.end());
        return flat;
    }

    // Declaration order matters: the manager is built from the two members above it and, being
    // last, is destroyed first.
    ControllerHandle mPlugin{true};
    std::shared_ptr<RecordingMidiPorts> mPorts;
    OutputMidiManager mManager;
};

TEST_F(TestKeysTest, TheFixtureKeyboardIsReadOpenedAndInitialised)
{
    // Three names come back although two controllers are loaded below: "TestKeys" is listed twice.
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(kTestKeys),
              (std::vector<std::string>{"TestKeys", "TestKeys", "PlainKeys"}));
    // The plug-in's own lookup for slot 0 turns the file's parameter names into ids, which become
    // the keys of mParamActions.
    ASSERT_TRUE(mManager.LoadControllersFile(kTestKeys, mPlugin->GetFunParamNameToId(0)));

    ASSERT_EQ(mManager.GetControllers().size(), 2u);
    const ControllerDescription& keys = mManager.FindController("TestKeys");
    EXPECT_EQ(keys.mOutputNames, (std::vector<std::string>{"TestKeys"}));
    EXPECT_EQ(keys.mInputNames, keys.mOutputNames);
    EXPECT_TRUE(keys.mSubstr);
    EXPECT_TRUE(keys.mMidiForward);
    EXPECT_EQ(keys.mParamActions.size(), 3u);
    ASSERT_EQ(keys.mParamActions.count(FixtureIds::kWave), 1u);
    // One item for each of the list's four values. The closing 0 belongs to the value that lights
    // nothing.
    EXPECT_EQ(keys.mParamActions.at(FixtureIds::kWave).mItems, (std::vector<std::int32_t>{20, 21, 22, 0}));
    EXPECT_EQ(keys.mParamActions.at(FixtureIds::kCutoff).mOnValue, 0x40);
    EXPECT_EQ(keys.mInitActions.size(), 3u);
    EXPECT_TRUE(mManager.HasDisplayValues());
    EXPECT_TRUE(mManager.HasFixBrowsingParams());
    EXPECT_FALSE(mManager.CanSelectFilteringMode());
    EXPECT_TRUE(mManager.ShouldForwardNotes());
    const ControllerDescription& plain = mManager.FindController("PlainKeys");
    // This controller has an input name of its own, while "TestKeys" uses its output names for
    // input as well.
    EXPECT_EQ(plain.mInputNames, (std::vector<std::string>{"PlainKeys In"}));
    EXPECT_FALSE(plain.mOpenOutput);

    // The port is found by part of its name; the init actions go out in the
    // file's order, a colour list lighting each of its items.
    EXPECT_EQ(mManager.GetCurrentControllerName(), "TestKeys");
    EXPECT_EQ(mManager.GetOutputPortName(), "TestKeys 49 MIDI 1");
    // Index 1 is "TestKeys 49 MIDI 1", the one port whose name contains "TestKeys".
    EXPECT_EQ(mPorts->mLastOpened, 1);
    // Three init actions produce four messages, because a colour list sends one for each item.
    EXPECT_EQ(Sent(),
              (std::vector<Bytes>{One(0x08, 9, 127), Two(0x11, 30, 5), Two(0x11, 31, 6), Two(0x11, 32, 6)}));
}

TEST_F(TestKeysTest, BoundParametersOfThePluginAreMirroredOnTheKeyboard)
{
    ASSERT_TRUE(mManager.LoadControllersFile(kTestKeys, mPlugin->GetFunParamNameToId(0)));
    mManager.RegisterParameterListeners();
    // Loading has already sent the init messages, so their number is the starting point for the
    // comparisons below.
    const std::size_t init = Sent().size();
    struct Case
    {
        const char* mWhat;
        std::uint32_t mId;
        float mValue;
        std::vector<Bytes> mSent;
    };
    // A value of 0.5 is sent as 64, half of 127 rounded up. Wave has four values, so 1/3 is index
    // 1 and lights item 21, while 1.0 is index 3, whose item 0 leaves just the three off messages.
    const Case cases[] = {
        {"a value in the second protocol", FixtureIds::kVolume, 0.5f, {Two(0x00, 7, 64)}},
        {"a light on, at its own on-value", FixtureIds::kCutoff, 0.75f, {One(0x08, 12, 0x40)}},
        {"a light off", FixtureIds::kCutoff, 0.25f, {One(0x08, 12, 0)}},
        {"a list: every light off, then the chosen one",
         FixtureIds::kWave,
         1.0f / 3.0f,
         {Two(0x10, 20, 0), Two(0x10, 21, 0), Two(0x10, 22, 0), Two(0x10, 21, 127)}},
        {"the list's last entry turns every light off",
         FixtureIds::kWave,
         1.0f,
         {Two(0x10, 20, 0), Two(0x10, 21, 0), Two(0x10, 22, 0)}},
        {"an unbound parameter", FixtureIds::kNotInState, 0.5f, {}},
    };
    std::size_t before = init;
    for (const Case& c : cases)
    {
        ParamValue value(c.mValue);
        ASSERT_TRUE(mPlugin->SetParamValue(12, c.mId, value)) << c.mWhat;
        // One copy is kept because Sent builds a new vector on each call, and the iterators below
        // must come from the same one.
        const std::vector<Bytes> sent = Sent();
        EXPECT_EQ(std::vector<Bytes>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), c.mSent)
            << c.mWhat;
        // Moving the mark on leaves the next case to compare only its own messages.
        before = sent.size();
    }
}

TEST_F(TestKeysTest, AListBoundWithTooFewLightsIsRefusedNamingTheController)
{
    const std::string path = ProgramTempRoot().string() + "/short-list.prefmidi.xml";
    {
        // The inner scope closes the stream, so the whole text is on disk before the manager reads
        // it.
        std::ofstream file(path);
        file << R"(<rootnode><defaultcontroller name="TestKeys"/>
            <controller name="TestKeys" midiname="TestKeys" substr="1">
            <action type="set_led" version="2" param="Wave"><item itemid="20"/><item itemid="21"/></action>
            </controller></rootnode>)";
    }
    // The exception is caught by hand because its text is checked: it has to name the controller
    // and both counts.
    try
    {
        mManager.LoadControllersFile(path, mPlugin->GetFunParamNameToId(0));
        ADD_FAILURE() << "the short list was taken";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(
            std::string(error.what()).find("TestKeys: nb items (2) MUST BE EQUAL to param nb items (4)"),
            std::string::npos)
            << error.what();
    }
    // A refused file leaves no half-read controller behind.
    EXPECT_TRUE(mManager.GetControllers().empty());
}

// Only a list parameter's value names fix the number of items: a value
// parameter takes a list of any length.
TEST_F(TestKeysTest, AValueParameterTakesItemListsOfAnyLength)
{
    const std::string path = ProgramTempRoot().string() + "/value-items.prefmidi.xml";
    {
        std::ofstream file(path);
        // Cutoff gets two items and is accepted; Wave still needs four, and the all_items_off
        // entry counts as one of them.
        file << R"(<rootnode><defaultcontroller name="TestKeys"/>
            <controller name="TestKeys" midiname="TestKeys" substr="1">
            <action type="set_led" version="2" param="Cutoff"><item itemid="20"/><item itemid="21"/></action>
            <action type="set_led" version="2" param="Wave"><item itemid="30"/><item itemid="31"/>
            <item itemid="32"/><item all_items_off="1"/></action>
            </controller></rootnode>)";
    }
    ASSERT_TRUE(mManager.LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
    const ControllerDescription& keys = mManager.FindController("TestKeys");
    EXPECT_EQ(keys.mParamActions.at(FixtureIds::kCutoff).mItems, (std::vector<std::int32_t>{20, 21}));
    // The all_items_off entry has no item id and is stored as 0, in its place in the list.
    EXPECT_EQ(keys.mParamActions.at(FixtureIds::kWave).mItems, (std::vector<std::int32_t>{30, 31, 32, 0}));
}

TEST(ShippedControllersFile, TheDefaultKeyboardIsCurrentAndGetsNothing)
{
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(kShipped),
              (std::vector<std::string>{"MIDI Keyboard", "MIDI Keyboard"}));
    // Even a port of exactly its name is not opened: the keyboard only plays.
    auto ports = std::make_shared<RecordingMidiPorts>(std::vector<std::string>{"MIDI Keyboard"});
    // The manager gets no parameter owner here; reading the file and choosing the current
    // controller work without one.
    OutputMidiManager manager(nullptr, ports);
    ASSERT_TRUE(manager.LoadControllersFile(kShipped, OutputMidiManager::ParamNameToId()));
    EXPECT_EQ(manager.GetCurrentControllerName(), "MIDI Keyboard");
    EXPECT_FALSE(manager.HasOutput());
    // The offered port has index 0, so -1 shows that no open was recorded.
    EXPECT_EQ(ports->mLastOpened, -1);
    EXPECT_EQ(manager.FindController("MIDI Keyboard").mParamActions.size(), 0u);

    // Its own MIDI configuration reads too (a file without one would cost
    // the plug-in its controllers).
    JuceVelkaroLib::MidiConfigManager configs;
    EXPECT_TRUE(configs.LoadControllerConfigs(kShipped, {}));
}

} // namespace
} // namespace Velkaro::Testing
