// The filter item element: what the builder gives it from the GUI XML, and
// the frame it draws (coloured top and bottom, dark sides, rounded corners,
// nothing while it or its column is disabled).

#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"

#include <algorithm>
#include <string>

#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/views/FilterItem.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::EditableButton;
using Velkaro::JuceVelkaroLib::FilterItem;

std::string FilterItemElement(const std::string& title, const std::string& attributes)
{
    return std::string("<") + Views::kFilterItemElement + " title=\"" + title +
           "\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" " + attributes + "/>";
}

class FilterItemViewTest : public PresetBrowserViewFixture
{
protected:
    static constexpr juce::uint32 kTop = 0xffff0000u;
    static constexpr juce::uint32 kBottom = 0xff0000ffu;

    // The frame of an item of that size drawn alone into a clear image.
    static juce::Image FrameOf(FilterItem& item, int width, int height, float cornerSize)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics g(image);
        item.DrawGradientOutline(g, juce::Colour(kTop), juce::Colour(kBottom), true, 0.0f, 0.0f,
                                 static_cast<float>(width), static_cast<float>(height), cornerSize);
        return image;
    }
    // Antialiasing may leave a covered pixel a step short of its colour, so
    // each channel is compared to the nearest 8.
    static juce::uint32 FilterItemPixel(const juce::Image& image, int x, int y)
    {
        const juce::uint32 argb = image.getPixelAt(x, y).getARGB();
        juce::uint32 rounded = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const juce::uint32 channel =
                std::min<juce::uint32>(255u, (((argb >> shift) & 0xffu) + 4u) / 8u * 8u);
            rounded |= (channel == 248u || channel == 256u ? 255u : channel) << shift;
        }
        return rounded;
    }
    static juce::uint32 FilterItemRounded(juce::uint32 argb)
    {
        juce::Image image(juce::Image::ARGB, 1, 1, true);
        image.setPixelAt(0, 0, juce::Colour(argb));
        return FilterItemPixel(image, 0, 0);
    }
};

TEST_F(FilterItemViewTest, TheElementSetsEditingAndTheNameLimits)
{
    ASSERT_TRUE(BuildBody(FilterItemElement("fi plain", "") +
                          FilterItemElement("fi locked", R"(editable="0")") +
                          FilterItemElement("fi open", R"(editable="1" respect-text-display="1")") +
                          FilterItemElement("fi loose", R"(respect-text-display="0")")))
        << mBuilder->GetLastError();
    const struct
    {
        const char* title;
        bool editable;
        bool respectTextDisplay;
    } cases[] = {
        {"fi plain", false, false},
        {"fi locked", false, false},
        {"fi open", true, true},
        {"fi loose", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        auto* item = dynamic_cast<FilterItem*>(Component(c.title));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->IsEditable(), c.editable);
        EXPECT_EQ(item->GetRespectTextDisplay(), c.respectTextDisplay);
        EXPECT_EQ(item->GetEditorMaxLength(), 32);
        EXPECT_EQ(item->GetEditorAllowedCharacters(), EditableButton::kDefaultAllowedCharacters);
    }
}

TEST_F(FilterItemViewTest, AnInvalidEditableFlagStopsTheBuild)
{
    EXPECT_FALSE(BuildBody(FilterItemElement("fi bad", R"(editable="maybe")")));
    EXPECT_NE(mBuilder->GetLastError().find("editable"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(FilterItemViewTest, TheFrameHasColouredEdgesDarkSidesAndRoundedCorners)
{
    FilterItem item("fi frame", false);
    const juce::uint32 side = FilterItemRounded(FilterItem::kSideColour);
    const struct
    {
        float cornerSize;
        // The pixel next to the top-left corner: covered by the straight top
        // edge only when the corners are square.
        bool squareCorner;
    } cases[] = {{0.5f, true}, {0.0f, true}, {4.5f, false}, {8.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cornerSize);
        const juce::Image frame = FrameOf(item, 40, 30, c.cornerSize);
        EXPECT_EQ(FilterItemPixel(frame, 20, 0), kTop);
        EXPECT_EQ(FilterItemPixel(frame, 20, 29), kBottom);
        EXPECT_EQ(FilterItemPixel(frame, 0, 15), side);
        EXPECT_EQ(FilterItemPixel(frame, 39, 15), side);
        EXPECT_EQ(FilterItemPixel(frame, 20, 15), 0u) << "the inside stays clear";
        if (c.squareCorner)
        {
            EXPECT_EQ(FilterItemPixel(frame, 1, 0), kTop);
            EXPECT_EQ(FilterItemPixel(frame, 0, 1), side);
        }
        else
        {
            EXPECT_LT(FilterItemPixel(frame, 1, 0) >> 24, 0x80u);
            EXPECT_LT(FilterItemPixel(frame, 0, 1) >> 24, 0x80u);
        }
    }
}

TEST_F(FilterItemViewTest, ANarrowItemRoundsByHalfItsInnerWidth)
{
    // 10 wide: the radius is 4.5, so the top edge shrinks to a point and the
    // sides start 5 pixels down.
    FilterItem item("fi narrow", false);
    const juce::Image frame = FrameOf(item, 10, 30, 20.0f);
    EXPECT_EQ(FilterItemPixel(frame, 0, 5), FilterItemRounded(FilterItem::kSideColour));
    EXPECT_EQ(FilterItemPixel(frame, 0, 24), FilterItemRounded(FilterItem::kSideColour));
    EXPECT_LT(FilterItemPixel(frame, 0, 2) >> 24, 0x80u);
    EXPECT_LT(FilterItemPixel(frame, 9, 27) >> 24, 0x80u);
}

TEST_F(FilterItemViewTest, ALargeCornerBendsThroughTheMiddleOfItsCurve)
{
    // 200 square with corner size 60: r = 59.5. The top-right corner runs
    // from (right - r, y0) to (right, y0 + r) with its control points 0.45 r
    // from the corner point, so halfway it passes 0.29375 r inside the
    // corner point on both axes.
    FilterItem item("fi large", false);
    const juce::Image frame = FrameOf(item, 200, 200, 60.0f);
    const float r = 59.5f;
    const float halfway = (0.125f + 0.375f * 0.45f) * r;
    const int x = static_cast<int>(199.5f - halfway);
    const int y = static_cast<int>(0.5f + halfway);
    juce::uint32 strongest = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            strongest = std::max(strongest, frame.getPixelAt(x + dx, y + dy).getARGB() >> 24);
    EXPECT_GE(strongest, 0x80u) << "the curve passes near " << x << ", " << y;
    EXPECT_EQ(frame.getPixelAt(x - 3, y + 3).getARGB() >> 24, 0u) << "and not further inside";
}

TEST_F(FilterItemViewTest, ADisabledItemOrColumnShowsNoFrame)
{
    juce::Component column;
    FilterItem item("fi disabled", false);
    column.addAndMakeVisible(item);
    const struct
    {
        bool columnEnabled;
        bool itemEnabled;
        bool framed;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.columnEnabled << c.itemEnabled);
        column.setEnabled(c.columnEnabled);
        item.setEnabled(c.itemEnabled);
        const juce::Image frame = FrameOf(item, 40, 30, 4.5f);
        EXPECT_EQ(FilterItemPixel(frame, 0, 15) != 0u, c.framed);
        EXPECT_EQ(FilterItemPixel(frame, 20, 0) != 0u, c.framed);
    }
    column.removeChildComponent(&item);
}

} // namespace
} // namespace BuilderTest
