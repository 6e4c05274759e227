// The plug-in object and its hardware controllers: choosing the controller,
// and what a standalone host hears of it and tells it.

#include "tests/wrapperlib/midi/RecordingMidiPorts.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/params/BaseParameter.h"

#include "wrapperlib/src/remote/RemoteController.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/host/IStandaloneHost.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "basictools/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::ParamValue;

struct RecordingStandaloneHost : JuceVelkaroLib::IStandaloneHost
{
    void OnPluginNotification(int32_t kind, const char* text) override
    {
        mHeard.emplace_back(kind, text == nullptr ? std::string() : std::string(text));
    }
    std::vector<std::pair<int32_t, std::string>> mHeard;
};

class ControllerHardwareTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ProgramTempRoot("tavorin-hardware"); }

    void SetUp() override
    {
        const std::string path = mRoot.GetPath().string() + "/controllers.prefmidi.xml";
        std::ofstream(path) << R"(<rootnode><defaultcontroller name="Other"/>
            <controller name="KB" midiname="KB out" inputname="KB in"/>
            <controller name="Other" midiname="Other out"/></rootnode>)";
        ASSERT_TRUE(
            mPlugin->GetOutputMidiManager()->LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
        // Whatever an earlier instance remembered, the file's default is
        // current.
        mPlugin->GetOutputMidiManager()->SetCurrentControllerByName("Other");
    }

    TempRoot mRoot{"tavorin-hardware-files"};
    ControllerHandle mPlugin{true};
};

TEST_F(ControllerHardwareTest, StandaloneHostHearsTheControllerPortUnlessItChoseIt)
{
    RecordingStandaloneHost host;
    mPlugin->SetStandaloneHost(&host);
    using Heard = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(host.mHeard, (Heard{{1, "Other out"}}));

    // The host's chosen input port picks the controller described for it;
    // the host is not told back what it chose.
    mPlugin->OnStandaloneHostMessage(0, "KB in");
    EXPECT_EQ(mPlugin->GetOutputMidiManager()->GetCurrentControllerName(), "KB");
    EXPECT_FLOAT_EQ(mPlugin->GetParamValue(FixtureIds::kMidiController), 0.5f);
    EXPECT_EQ(host.mHeard.size(), 1u);
    mPlugin->OnStandaloneHostMessage(0, "Unknown in");
    EXPECT_EQ(mPlugin->GetOutputMidiManager()->GetCurrentControllerName(), "KB");

    // A choice made in the GUI is told to the host.
    ParamValue other(1.0f);
    mPlugin->SetParamValue(12, FixtureIds::kMidiController, other);
    EXPECT_EQ(mPlugin->GetOutputMidiManager()->GetCurrentControllerName(), "Other");
    EXPECT_EQ(host.mHeard, (Heard{{1, "Other out"}, {1, "Other out"}}));
    mPlugin->SetStandaloneHost(nullptr);
}

TEST_F(ControllerHardwareTest, ControllersThatSelectFilteringTellWhetherTheBrowserBrowsesFilters)
{
    const std::string path = mRoot.GetPath().string() + "/filtering.prefmidi.xml";
    std::ofstream(path) << R"(<rootnode><defaultcontroller name="Other"/>
        <controller name="KB" midiname="KB out"><flags can_select_filtering_mode="1"/></controller>
        <controller name="Other" midiname="Other out"/></rootnode>)";
    ASSERT_TRUE(mPlugin->GetOutputMidiManager()->LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
    auto* presets = mPlugin->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    // The browser's database lives in the fixture's folder, which outlives
    // the plug-in object that owns the browser and its writer.
    presets->SetPresetBrowserController(std::make_unique<JuceVelkaroLib::PresetBrowserController>(
        (mRoot.GetPath() / "presets.db").string(), presets, std::vector<std::string>{}));
    auto& browser = presets->GetPresetBrowserController();
    struct Case
    {
        const char* what;
        bool filterBrowsing;
        float controller; // 0.5: "KB", 1: "Other"
        bool selectable;
        float mode;
    };
    // Mode 1 means presets; a controller without the choice leaves it.
    const Case cases[] = {
        {"KB browsing presets", false, 0.5f, true, 1.0f},
        {"Other browsing filters", true, 1.0f, false, 1.0f},
        {"KB browsing filters", true, 0.5f, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        browser.mFilterBrowsing = c.filterBrowsing;
        ParamValue choice(c.controller);
        mPlugin->SetParamValue(12, FixtureIds::kMidiController, choice);
        EXPECT_EQ(browser.mFilteringModeSelectable, c.selectable);
        EXPECT_FLOAT_EQ(mPlugin->GetParamValue(FixtureIds::kHardwareFilterMode), c.mode);
    }
}

// The controller mirror holds back while any of the three slots builds its
// GUI, as it does while a preset loads.
TEST_F(ControllerHardwareTest, EverySlotBuildingItsGuiCountsAsBusy)
{
    ASSERT_FALSE(mPlugin->IsBusyLoading());
    for (std::uint32_t slot = 0; slot < WrapperLib::BaseController::kSlotCount; ++slot)
    {
        SCOPED_TRACE(slot);
        mPlugin->GetSlot(slot).mBuildingGui = true;
        EXPECT_TRUE(mPlugin->IsBusyLoading());
        mPlugin->GetSlot(slot).mBuildingGui = false;
        EXPECT_FALSE(mPlugin->IsBusyLoading());
    }
}

TEST_F(ControllerHardwareTest, StandaloneHostAsksForTheConsole)
{
    EXPECT_EQ(mPlugin->GetRemoteController(), nullptr);
    mPlugin->OnStandaloneHostMessage(1, nullptr);
    ASSERT_NE(mPlugin->GetRemoteController(), nullptr);
    EXPECT_EQ(mPlugin->GetRemoteController()->GetServiceName(), "Tavorin.control");
}

// Over the plug-in object's parameters: the bound ones are followed, and
// sending the current values sends the value and light actions only.
TEST_F(ControllerHardwareTest, CurrentValuesOfBoundParametersAreSentToTheController)
{
    auto ports = std::make_shared<RecordingMidiPorts>(std::vector<std::string>{"KB out"});
    WrapperLib::OutputMidiManager hardware(mPlugin.controller, ports);
    const std::string path = mRoot.GetPath().string() + "/bound.prefmidi.xml";
    std::ofstream(path) << R"(<rootnode><defaultcontroller name="KB"/><controller name="KB" midiname="KB out">
        <action type="set_value" version="1" param="Volume" itemid="1"/>
        <action type="set_led" version="1" param="Cutoff" itemid="2"/>
        <action type="set_led_color" version="2" param="Wave"><item itemid="3"/><item itemid="4"/>
          <item itemid="5"/><item itemid="6"/></action>
        </controller></rootnode>)";
    ASSERT_TRUE(hardware.LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
    ASSERT_TRUE(hardware.HasOutput());
    hardware.RegisterParameterListeners();
    ParamValue volume(1.0f);
    mPlugin->SetParamValue(12, FixtureIds::kVolume, volume);
    ASSERT_EQ(ports->mPort->Sends().size(), 1u);
    EXPECT_EQ(ports->mPort->Sends()[0][0][8], 127);

    hardware.SendCurrentValues();
    const auto sends = ports->mPort->Sends();
    ASSERT_EQ(sends.size(), 3u);
    std::vector<int> items = {sends[1][0][7], sends[2][0][7]};
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<int>{1, 2}));
    hardware.UnregisterParameterListeners();
    mPlugin->SetParamValue(12, FixtureIds::kVolume, volume);
    EXPECT_EQ(ports->mPort->Sends().size(), 3u);
}

// A controller whose description asks for it shows the parameters its
// controls move. A new object's speech settings switch is armed, and while
// it is every controller shows them (what happens once the switch is off is
// tested with the keyboard's speech menu).
TEST_F(ControllerHardwareTest, ControllersThatShowValuesGetTheMovedParameterOnTheirDisplay)
{
    ASSERT_TRUE(mPlugin->GetHardwareBrowsing().IsSpeechMenuArmed());
    for (const bool shows : {false, true})
    {
        const std::string path = mRoot.GetPath().string() + "/display.prefmidi.xml";
        std::ofstream(path) << "<rootnode><defaultcontroller name=\"KB\"/><controller name=\"KB\" "
                               "midiname=\"KB out\"><flags display_values=\""
                            << (shows ? "1" : "0") << "\"/></controller></rootnode>";
        ASSERT_TRUE(
            mPlugin->GetOutputMidiManager()->LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
        // A controller remembered by an earlier instance would win.
        mPlugin->GetOutputMidiManager()->SetCurrentControllerByName("KB");
        ASSERT_TRUE(mPlugin->SetMIDICCAssigned(FixtureIds::kVolume, 7, 0, false, true));
        mPlugin->GetOutputHWDisplay().SendDisplayText("");
        mPlugin->setParamNormalized(FixtureIds::kFirstHelper + 7, 0.25);
        const std::string shown = mPlugin->GetOutputHWDisplay().GetDisplayText();
        EXPECT_EQ(shown.rfind("Volume:\n", 0), 0u) << shows << ": " << shown;
    }
}

// The display's refresh of an edit runs on the message thread, a while
// after the edit: the end of the instance stops it before the parameters it
// sets lose their listeners (a refresh due then wrote through a listener set
// the end was emptying on the host's thread).
TEST_F(ControllerHardwareTest, TheEndOfTheInstanceStopsTheDisplaysRefreshOfAnEdit)
{
    ControllerHandle plugin{true};
    WrapperLib::OutputHWDisplay& display = plugin->GetOutputHWDisplay();
    display.FormatParameterDisplay(FixtureIds::kVolume, 0.5f);
    ASSERT_TRUE(display.isTimerRunning(WrapperLib::OutputHWDisplay::kSettleTimer));
    plugin->terminate();
    EXPECT_FALSE(display.isTimerRunning(WrapperLib::OutputHWDisplay::kBurstTimer));
    EXPECT_FALSE(display.isTimerRunning(WrapperLib::OutputHWDisplay::kSettleTimer));
}

// A list parameter's items must match its value names.
TEST_F(ControllerHardwareTest, ListParametersNeedOneItemPerValueName)
{
    WrapperLib::OutputMidiManager hardware(mPlugin.controller);
    const std::string path = mRoot.GetPath().string() + "/items.prefmidi.xml";
    std::ofstream(path) << R"(<rootnode><defaultcontroller name="KB"/><controller name="KB" midiname="KB out">
        <action type="set_led" version="1" param="Wave"><item itemid="3"/><item itemid="4"/></action>
        </controller></rootnode>)";
    try
    {
        hardware.LoadControllersFile(path, mPlugin->GetFunParamNameToId(0));
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("KB: nb items (2) MUST BE EQUAL to param nb items (4)"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(hardware.GetControllers().empty());
}

} // namespace
} // namespace Velkaro::Testing
