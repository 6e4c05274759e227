// What a widget's parameter controller shows: value texts under the time
// units and other units, list items at the ends of the range, and the
// echoes of its own edits.

#include "tests/wrapperlib/VST3/ControllerFixture.h"

#include "wrapperlib/src/GUI/JucedGuiParamController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::JucedGuiParamController;

TEST(JucedGuiParamController, TimeUnitsPickSecondsOrMillisecondsAndOtherUnitsFollowTheText)
{
    const struct
    {
        const char* viewText;
        const char* unit;
        const char* expected;
    } cases[] = {
        {"0.25", "s-ms", "250 ms"},
        {"1.5", "s-ms", "1.500 s"},
        // Precisions written in the unit: two decimals for seconds, one for
        // milliseconds.
        {"0.0125", "s-ms prec-2-1", "12.5 ms"},
        {"2", "s-ms prec-2-1", "2.00 s"},
        {"1500", "ms-s", "1.500 s"},
        {"12.7", "ms-s", "13 ms"},
        {"3.5", "dB", "3.5 dB"},
        {"3.5", "", "3.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JucedGuiParamController::FormatWithUnit(c.viewText, c.unit), c.expected)
            << c.viewText << " / " << c.unit;
}

TEST(JucedGuiParamController, ListValuesShowTheirItemUpToTheTopOfTheRange)
{
    ControllerHandle plugin(true);
    JucedGuiParamController wave(*plugin.controller, FixtureIds::kWave, nullptr, nullptr,
                                 plugin->GetParamMappingMgr());
    const struct
    {
        float value;
        const char* item;
    } cases[] = {{0.0f, "Saw"}, {0.3f, "Square"}, {0.999f, "Noise"}, {1.0f, "Noise"}};
    for (const auto& c : cases)
    {
        wave.SetValue(false, c.value);
        EXPECT_EQ(wave.GetValueText(), c.item) << c.value;
    }
    EXPECT_EQ(wave.GetItemCount(), 4);
}

// Widgets that keep a path or a record in a parameter (the sample browser,
// the sample memory) read it through the controller as data.
TEST(JucedGuiParamController, DataParametersAnswerAsDataWithTheirBytes)
{
    ControllerHandle plugin(true);
    JucedGuiParamController data(*plugin.controller, FixtureIds::kFixedData, nullptr, nullptr,
                                 plugin->GetParamMappingMgr());
    JucedGuiParamController volume(*plugin.controller, FixtureIds::kVolume, nullptr, nullptr,
                                   plugin->GetParamMappingMgr());
    EXPECT_TRUE(data.IsData());
    EXPECT_EQ(data.GetData(), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(data.GetDataText(), "abcd");
    EXPECT_FALSE(volume.IsData());
    EXPECT_TRUE(volume.GetData().empty());
}

} // namespace
} // namespace Velkaro::Testing
