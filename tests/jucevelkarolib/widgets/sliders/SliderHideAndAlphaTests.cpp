// A slider that hides under a flat colour at its default value and whose
// background grows more opaque away from an origin.
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

#include <cmath>

namespace SliderTest
{
namespace
{

// Checks a softbar of type hiddenandvarying on parameter 1 from three sides: the alpha of its
// background as the value moves, the error text for alpha settings out of range, and the pixels
// painted at and beside the default value. Values go into mTable first; the slider picks them up
// while it is built or through OnParameterChanged. ResetTree comes before each build in the case
// loops, so a case starts without the previous slider.
class SliderHideAndAlphaTest : public SliderFixture
{
protected:
    ISlider* Bar(const std::string& extra)
    {
        return Build("<softbar title='s' x='0' y='0' w='20' h='40' param='1' type='hiddenandvarying' "
                     "bg-color='ff0000ff' " +
                     extra + "/>");
    }
    void SetValue(ISlider& slider, std::uint32_t id, float value)
    {
        // Stored before the call, so that a slider reading its parameter inside OnParameterChanged
        // finds the new value.
        mTable.params[id].value = value;
        slider.OnParameterChanged(id);
    }
    int Alpha(ISlider& slider) { return slider.GetBackgroundColour().getAlpha(); }
};

TEST_F(SliderHideAndAlphaTest, OpacityGrowsWithTheDistanceFromTheOrigin)
{
    struct Case
    {
        const char* label;
        std::string extra;
        std::vector<std::pair<float, int>> alphaAt; // value, alpha byte
    };
    // An alpha byte is the opacity times 255, cut down to a whole number: 0.5 gives 127.5 and so
    // 127. In the narrow case 0.8 * 255 = 204 is reached 0.3 from the origin and still holds at
    // 0.0, 0.5 away from it. With no span the limits and the origin coincide, and the opacity must
    // stay at 0.4, so 102.
    const Case cases[] = {
        {"defaults", "", {{0.5f, 127}, {0.0f, 255}, {1.0f, 255}, {0.75f, 191}}},
        {"narrow",
         "min-alpha='0.2' max-alpha='0.8' alpha-origin='0.5'",
         {{0.5f, 51}, {0.2f, 204}, {0.8f, 204}, {0.0f, 204}}},
        {"constant", "min-alpha='0.6' max-alpha='0.6'", {{0.0f, 153}, {0.5f, 153}, {1.0f, 153}}},
        {"no span", "min-alpha='0.4' max-alpha='0.4' alpha-origin='0.4'", {{0.4f, 102}, {1.0f, 102}}},
        {"origin at 0", "alpha-origin='0'", {{0.0f, 127}, {1.0f, 255}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].value = 0.5f;
        ISlider* slider = Bar(c.extra);
        ASSERT_NE(slider, nullptr);
        for (const auto& [value, alpha] : c.alphaAt)
        {
            SetValue(*slider, 1, value);
            EXPECT_EQ(Alpha(*slider), alpha) << "value " << value;
            EXPECT_EQ(slider->GetBackgroundColour().withAlpha(juce::uint8(255)), juce::Colour(0xff0000ffu));
        }
    }
}

TEST_F(SliderHideAndAlphaTest, TheFirstOpacityComesFromTheStartingValueAndOnlyThePaintedParameterCounts)
{
    mTable.params[1].value = 0.0f;
    ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='40' param='1' type='hiddenandvarying' "
                            "bg-color='ff0000ff'><multiple_params param='2' title='other'/></softbar>");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(Alpha(*slider), 255);
    // Were this value taken for the opacity, 0.5 would give 127, as in the defaults case above.
    SetValue(*slider, 2, 0.5f);
    EXPECT_EQ(Alpha(*slider), 255) << "another bound parameter leaves the opacity";
}

TEST_F(SliderHideAndAlphaTest, AlphaSettingsAreRefusedOutsideTheirRanges)
{
    struct Case
    {
        std::string extra;
        const char* message; // empty: builds
    };
    const Case cases[] = {
        {"min-alpha='1.2'", "(s) WithVaryingColor: Invalid min alpha"},
        {"min-alpha='-0.1'", "(s) WithVaryingColor: Invalid min alpha"},
        {"min-alpha='0.6' max-alpha='0.5'", "(s) WithVaryingColor: Invalid max alpha"},
        {"alpha-origin='1.0'", ""},
        {"alpha-origin='1.01'", "(s) WithVaryingColor: Invalid alpha origin"},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        ToolkitTest::Xml xml(
            "<components><softbar title='s' x='0' y='0' w='20' h='40' param='1' type='hiddenandvarying' " +
            c.extra + "/></components>");
        std::string error;
        try
        {
            mBuilder->BuildComponentsNode(*xml.Root(), *mRoot, 0);
        }
        catch (const Velkaro::CException& e)
        {
            error = e.what();
        }
        // An empty text is found in any string, so the cases that build need an exact comparison
        // with the empty error instead of a search.
        if (*c.message == '\0')
            EXPECT_EQ(error, "") << c.extra;
        else
            EXPECT_NE(error.find(c.message), std::string::npos) << c.extra << "\n gave: " << error;
    }
}

TEST_F(SliderHideAndAlphaTest, TheHidingColourCoversExactlyAtTheDefault)
{
    struct Case
    {
        const char* label;
        const char* colour;
        std::string extra;
        float defaultValue;
        float value;
        bool covered;
    };
    // The comparison with the default has no tolerance: the next float above 0.5 already uncovers
    // the bar. Reversing does not move the default, so 0.2 covers and its mirror 0.8 does not.
    const Case cases[] = {
        {"at the default", "ff123456", "", 0.5f, 0.5f, true},
        {"one bit above", "ff123456", "", 0.5f, std::nextafter(0.5f, 1.0f), false},
        {"reversed, at the default", "ff123456", "reverse='1'", 0.2f, 0.2f, true},
        {"reversed, mirrored value", "ff123456", "reverse='1'", 0.2f, 0.8f, false},
        {"transparent hiding colour", "00123456", "", 0.5f, 0.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].defaultValue = c.defaultValue;
        mTable.params[1].value = c.value;
        ISlider* slider = Bar(std::string("hidding-color='") + c.colour + "' " + c.extra);
        ASSERT_NE(slider, nullptr);
        const juce::Image image = Render(*slider);
        // One pixel at the middle of the 20 by 40 bar and one near its corner; a colour that
        // reaches one but not the other counts as not covering.
        const bool covered = image.getPixelAt(10, 20) == juce::Colour(0xff123456u) &&
                             image.getPixelAt(2, 2) == juce::Colour(0xff123456u);
        EXPECT_EQ(covered, c.covered);
    }
}

} // namespace
} // namespace SliderTest
