#include <gtest/gtest.h>

#include "tests/wrapperlib/VST3/ControllerFixture.h"

#include "wrapperlib/src/Midi/OutputHWDisplay.h"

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

    struct Case
    {
        uint32_t id;
        float value;
        const char* shown;
    };
    const Case cases[] = {
        {FixtureIds::kWave, 1.0f / 3.0f, "Wave:\nSquare"},
        {FixtureIds::kWave, 1.0f, "Wave:\nNoise"},
        {FixtureIds::kFirstHelper + 5, 0.5f, "MIDI CC helper 5:\nUnassigned"},
        {FixtureIds::kMidiChannel, 3.0f, "MIDI Channel:\n3"},
    };
    for (const Case& c : cases)
    {
        display.FormatParameterDisplay(c.id, c.value);
        EXPECT_EQ(display.GetDisplayText(), c.shown) << c.id;
        EXPECT_TRUE(display.HasPendingText());
        EXPECT_EQ(display.TakePendingText(), c.shown);
    }
    // Nothing is shown for an id outside the slots.
    display.FormatParameterDisplay(3000000, 0.5f);
    EXPECT_FALSE(display.HasPendingText());
    EXPECT_EQ(display.GetAwaitedTextParamId(), -1);
}

} // namespace
