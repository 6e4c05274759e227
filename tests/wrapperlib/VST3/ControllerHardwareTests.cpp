// The plug-in object and its hardware controllers: choosing the controller,
// and what a standalone host hears of it and tells it.

#include "tests/wrapperlib/VST3/ControllerFixture.h"

#include "wrapperlib/src/remote/RemoteController.h"

#include "jucevelkarolib/src/IStandaloneHost.h"

#include <gtest/gtest.h>

#include <fstream>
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
        ASSERT_TRUE(mPlugin->GetOutputMidiManager()->LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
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

TEST_F(ControllerHardwareTest, StandaloneHostAsksForTheConsole)
{
    EXPECT_EQ(mPlugin->GetRemoteController(), nullptr);
    mPlugin->OnStandaloneHostMessage(1, nullptr);
    ASSERT_NE(mPlugin->GetRemoteController(), nullptr);
    EXPECT_EQ(mPlugin->GetRemoteController()->GetServiceName(), "Tavorin.control");
}

} // namespace
} // namespace Velkaro::Testing
