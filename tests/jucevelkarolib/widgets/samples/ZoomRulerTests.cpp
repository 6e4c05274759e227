/*
 * Checks how a zoom ruler places its ticks and how its visible window moves. The window is a start
 * and an end within 0 to 1, taken as fractions of the maximum value. The tick test calls static
 * functions with plain numbers, while the other tests build a ruler from an XML element and drive
 * it by mouse events, by SetZoom or by attributes. BuildRuler connects to ZoomChanged, so mZooms
 * collects what the ruler reports and mError keeps the text of a failed build.
 */
#include "jucevelkarolib/src/widgets/samples/ZoomRuler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
using Velkaro::JuceVelkaroLib::ZoomRuler;

class ZoomRulerTest : public WidgetTest::WidgetFixture
{
protected:
    // Returns null on a failed build and leaves the reason in mError. Extra attributes are pasted
    // into the element, so they need their own quotes.
    ZoomRuler* BuildRuler(const std::string& attributes = "")
    {
        if (!Build(R"(<zoomruler title="r" x="0" y="0" w="400" h="40" )" + attributes + "/>"))
        {
            mError = mBuilder->GetLastError();
            return nullptr;
        }
        auto* ruler = Widget<ZoomRuler>("r");
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(ruler->GetSignal("ZoomChanged", entry));
        // any_cast throws when the stored type differs, so the signature named here has to match
        // the signal's exactly.
        boost::any_cast<UI::SignalOf<UI::e_void_double_double>*>(entry.value)
            ->connect(
                [this](double width, double start) {
                    mZooms.push_back({width, start});
                });
        return ruler;
    }

    // One drag event from the last position to (x, y).
    static void DragTo(ZoomRuler& ruler, float x, float y, juce::Point<float> down)
    {
        // down stays the press position for a whole gesture. The ruler works from the distance to
        // the previous event, so the order of the calls matters.
        ruler.mouseDrag(WidgetTest::MouseAt(ruler, x, y, juce::ModifierKeys::leftButtonModifier, 1, down));
    }

    // Each entry is width first, then start, in the order of the signal's arguments.
    std::vector<std::pair<double, double>> mZooms;
    std::string mError;
};

TEST_F(ZoomRulerTest, TicksAndLabelsFollowTheVisibleWindow)
{
    struct Case
    {
        const char* name;
        double start, end;
        float maximum;
        int labelWidth;
        std::vector<ZoomRuler::Tick> expected;
    };
    // In the offset case the window begins at 3.2 and shows 6.8 units on 400 pixels, about 58.8
    // pixels a unit. A label of 200 pixels needs steps of 5, counted from 3: 3 itself lies left of
    // the window, and 8 stands at (8 - 3.2) x 58.8 = 282. Multiples of 5 would have put a 5 at
    // 106.
    const Case cases[] = {
        // 40 pixels a unit: ticks every 1, every one labelled.
        {"whole", 0.0, 1.0, 10.0f, 60, {{0, 10, "0"}, {40, 10, "1"}, {80, 10, "2"}}},
        // Two half steps exactly as wide as a label are not wider: whole steps.
        {"half steps too narrow", 0.0, 1.0, 10.0f, 40, {{0, 10, "0"}, {40, 10, "1"}}},
        // Ticks count from the whole value below the start, not multiples.
        {"offset", 0.32, 1.0, 10.0f, 200, {{282, 10, "8"}}},
        {"fine", 0.0, 0.025, 10.0f, 60, {{0, 10, "0"}, {200, 10, "0.125"}}},
        {"nothing", 0.0, 1.0, 0.0f, 60, {}},
    };
    for (const Case& c : cases)
    {
        const auto ticks = ZoomRuler::ComputeTicks(400, 40, c.start, c.end, c.maximum, c.labelWidth);
        // expected lists the leading ticks only; the size check keeps the loop from reading past
        // the end of ticks.
        ASSERT_GE(ticks.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(ticks[i].x, c.expected[i].x) << c.name << " " << i;
            EXPECT_EQ(ticks[i].length, c.expected[i].length) << c.name << " " << i;
            EXPECT_EQ(ticks[i].label, c.expected[i].label) << c.name << " " << i;
        }
    }
    // Steps of 1 from 0 to 10 make 11 ticks, so both ends of the range get one.
    EXPECT_EQ(ZoomRuler::ComputeTicks(400, 40, 0.0, 1.0, 10.0f, 60).size(), 11u);
    // Many small steps from a high start land exactly on their values.
    const auto far = ZoomRuler::ComputeTicks(400, 40, 0.999, 1.0, 100000.0f, 10);
    ASSERT_FALSE(far.empty());
    // The window runs from 99900 to 100000; a rounding error summed up over the steps would show
    // in the last label.
    EXPECT_EQ(far.back().label, "100000");

    struct Label
    {
        float value;
        const char* text;
    };
    for (const Label& l :
         {Label{3.0f, "3"}, Label{2.5f, "2.50"}, Label{2.25f, "2.25"}, Label{0.125f, "0.125"}})
        EXPECT_EQ(ZoomRuler::LabelText(l.value), l.text);
}

TEST_F(ZoomRulerTest, DragsPanAndZoomInsideTheRange)
{
    ZoomRuler* ruler = BuildRuler(R"(display-mouse="1")");
    ASSERT_NE(ruler, nullptr) << mError;
    mZooms.clear();
    // Pressed at the left edge: zooming in keeps the start.
    const juce::Point<float> left(0.0f, 10.0f);
    // The press sets the position from which the first drag is measured. The next drag goes 100
    // pixels down and halves the window.
    ruler->mouseDown(WidgetTest::MouseAt(*ruler, 0.0f, 10.0f));
    DragTo(*ruler, 0.0f, 110.0f, left);
    EXPECT_DOUBLE_EQ(ruler->GetZoomStart(), 0.0);
    EXPECT_DOUBLE_EQ(ruler->GetZoomEnd(), 0.5);
    // Moving right pans towards 0, which it cannot pass.
    DragTo(*ruler, 200.0f, 110.0f, left);
    EXPECT_DOUBLE_EQ(ruler->GetZoomStart(), 0.0);
    // The pan that was stopped at 0 is not remembered: going back 200 of 400 pixels moves the
    // window by half its width of 0.5, to 0.25.
    DragTo(*ruler, 0.0f, 110.0f, left);
    EXPECT_DOUBLE_EQ(ruler->GetZoomStart(), 0.25);
    EXPECT_DOUBLE_EQ(ruler->GetZoomEnd(), 0.75);
    // An upward move of 100 pixels or more is no zoom factor.
    DragTo(*ruler, 0.0f, 0.0f, left);
    EXPECT_DOUBLE_EQ(ruler->GetZoomEnd(), 0.75);
    // Four drags leave three reports.
    ASSERT_EQ(mZooms.size(), 3u);
    EXPECT_EQ(mZooms.back(), (std::pair<double, double>{0.5, 0.25}));

    // Zooming in stops at the narrowest window.
    for (int i = 0; i < 40; ++i)
        DragTo(*ruler, 0.0f, 200.0f + 100.0f * i, left);
    // Nine halvings of the full range reach 1/512, so forty further drags of 100 pixels or more
    // run far past the limit.
    EXPECT_NEAR(ruler->GetZoomEnd() - ruler->GetZoomStart(), 1.0 / 512.0, 1e-12);

    ruler->mouseDoubleClick(WidgetTest::MouseAt(*ruler, 5.0f, 5.0f));
    EXPECT_EQ(mZooms.back(), (std::pair<double, double>{1.0, 0.0}));
}

TEST_F(ZoomRulerTest, WindowsFromElsewhereStayInsideTheRange)
{
    ZoomRuler* ruler = BuildRuler();
    ASSERT_NE(ruler, nullptr) << mError;
    mZooms.clear();
    struct Case
    {
        double width, start, expectedStart, expectedEnd;
    };
    // A window that sticks out is cut, not shifted: width 0.5 from 0.8 would end at 1.3, so it
    // ends at 1 and keeps its start.
    for (const Case& c : {Case{0.5, 0.25, 0.25, 0.75}, Case{2.0, -0.5, 0.0, 1.0}, Case{0.5, 0.8, 0.8, 1.0}})
    {
        ruler->SetZoom(c.width, c.start);
        EXPECT_DOUBLE_EQ(ruler->GetZoomStart(), c.expectedStart);
        EXPECT_DOUBLE_EQ(ruler->GetZoomEnd(), c.expectedEnd);
    }
    // SetZoom does not fire ZoomChanged, so a listener that answers with SetZoom starts no endless
    // exchange.
    EXPECT_TRUE(mZooms.empty());
    // With a maximum of 0 there is no value range to divide into steps, and Paint still has to
    // return.
    ruler->SetMaxValue(0.0);
    juce::Image image(juce::Image::ARGB, 400, 40, true);
    juce::Graphics g(image);
    ruler->Paint(g);
}

TEST_F(ZoomRulerTest, TheZoomFactorAttributeSetsTheNarrowestWindow)
{
    ZoomRuler* ruler = BuildRuler(R"(max-zoom-factor="0" max-value="4")");
    ASSERT_NE(ruler, nullptr) << mError;
    // A width of 1 is the full range, so a factor of 0 leaves no room to zoom in.
    EXPECT_EQ(ruler->GetMinZoomWidth(), 1.0);
    EXPECT_EQ(ruler->GetMaxValue(), 4.0f);
    // The second build gets a fresh builder on the same root, and a new builder needs the
    // registries again before it can build.
    mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    EXPECT_EQ(BuildRuler(R"(max-zoom-factor="1/0")"), nullptr);
    EXPECT_NE(mError.find("attribute max-zoom-factor too big"), std::string::npos) << mError;
    // The source position is part of the expected message text.
    EXPECT_NE(mError.find("(DeclarativeUI/UIBuilderUtils:396)"), std::string::npos) << mError;
}

} // namespace
