#include <gtest/gtest.h>

#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/midi/OutputHWDisplay.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "tests/support/WaitUntil.h"

#include <algorithm>
#include <string>

namespace
{

using namespace Velkaro::Testing;
using Velkaro::WrapperLib::ParamValue;

class OutputHWDisplayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ProgramTempRoot("tavorin-hwdisplay"); }
};

TEST_F(OutputHWDisplayTest, ParameterValuesAreShownAsNameAndHostText)
{
    ControllerHandle plugin(true);
    auto& display = plugin->GetOutputHWDisplay();
    // The helper's controller drives another parameter: it shows so.
    ParamValue mark(-1.0f);
    plugin->SetParamValue(Velkaro::WrapperLib::HostOrigin, FixtureIds::kFirstHelper + 5, mark);

    std::int32_t hardwareDisplay = -1;
    ASSERT_TRUE(plugin->GetReservedInternalParamId(Velkaro::WrapperLib::ReservedParamNames::kHardwareDisplay,
                                                   &hardwareDisplay, 0));
    ASSERT_NE(hardwareDisplay, -1);
    // Read on the message thread, where the refresh writes it.
    const auto shownOnHardware = [&]
    {
        std::string shown;
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock(
            [&]
            {
                std::uint32_t size = 0;
                const void* data = nullptr;
                plugin->GetParamData(static_cast<std::uint32_t>(hardwareDisplay), &size, &data);
                const char* bytes = static_cast<const char*>(data);
                if (data != nullptr)
                    shown.assign(bytes, std::find(bytes, bytes + size, '\0'));
            });
        return shown;
    };

    struct Case
    {
        uint32_t id;
        float value;
        const char* shown;
        const char* message;
    };
    // A name line of 16 characters or more keeps its first 16, without the
    // line break: the display's second line takes what follows.
    const Case cases[] = {
        {FixtureIds::kWave, 1.0f / 3.0f, "Wave:\nSquare", "Wave Square"},
        {FixtureIds::kWave, 1.0f, "Wave:\nNoise", "Wave Noise"},
        {FixtureIds::kFirstHelper + 5, 0.5f, "MIDI CC helper 5Unassigned", "MIDI CC helper 5 Unassigned"},
        {FixtureIds::kMidiChannel, 3.0f, "MIDI Channel:\n3", "MIDI Channel 3"},
    };
    for (const Case& c : cases)
    {
        display.FormatParameterDisplay(c.id, c.value);
        EXPECT_EQ(display.GetDisplayText(), c.shown) << c.id;
        EXPECT_EQ(display.GetMessageText(), c.message) << c.id;
        // The text goes out through "Hardware Display" on the message
        // thread, once the edit's refresh is due.
        EXPECT_TRUE(WaitUntil([&] { return shownOnHardware() == c.shown; }))
            << c.id << ": " << shownOnHardware();
    }
    // Nothing is shown for an id outside the slots.
    display.FormatParameterDisplay(3000000, 0.5f);
    EXPECT_EQ(display.GetDisplayText(), "MIDI Channel:\n3");
    EXPECT_EQ(display.GetAwaitedTextParamId(), -1);
}

} // namespace
