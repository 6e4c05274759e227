#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/info/Ribbon.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ResizableCornerComponent;
using Velkaro::JuceVelkaroLib::Ribbon;

class RibbonTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        juce::Image marker(juce::Image::ARGB, 20, 10, true);
        marker.clear(marker.getBounds(), juce::Colours::white);
        std::filesystem::create_directories(mResources / "gui");
        juce::File file((mResources / "gui" / "marker.png").string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(marker, stream);
        mTable.parameters[30] = WidgetParam{"Bend", {}, 0.5f};
    }
};

TEST_F(RibbonTest, DragMovesAroundTheCentreAndSpringsBackInOneGesture)
{
    ASSERT_TRUE(Build(R"(<ribbon title="r" param="30" image="gui/marker.png" x="0" y="0" w="200" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* ribbon = Widget<Ribbon>("r");
    ASSERT_EQ(ribbon->Range(), 180);
    struct Step
    {
        int x;
        float value;
    };
    ribbon->mouseDown(MouseAt(*ribbon, 90, 5));
    for (const Step& step : {Step{180, 0.75f}, Step{0, 0.25f}, Step{400, 0.75f}, Step{-50, 0.25f}})
    {
        ribbon->mouseDrag(MouseAt(*ribbon, static_cast<float>(step.x), 5,
                                  juce::ModifierKeys::leftButtonModifier, 1, {90, 5}));
        EXPECT_FLOAT_EQ(mTable.parameters[30].value, step.value) << step.x;
    }
    ribbon->mouseUp(MouseAt(*ribbon, 0, 5));
    EXPECT_FLOAT_EQ(mTable.parameters[30].value, 0.5f);
    EXPECT_EQ(mTable.log.front(), "begin 30");
    EXPECT_EQ(mTable.log.back(), "end 30");
    ExpectBalancedGestures(mTable.log);
}

TEST_F(RibbonTest, StripLeftMidDragSpringsBack)
{
    ASSERT_TRUE(Build(R"(<ribbon title="r" param="30" image="gui/marker.png" x="0" y="0" w="200" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* ribbon = Widget<Ribbon>("r");
    ribbon->mouseDown(MouseAt(*ribbon, 90, 5));
    ribbon->mouseDrag(MouseAt(*ribbon, 180, 5, juce::ModifierKeys::leftButtonModifier, 1, {90, 5}));
    ribbon->setVisible(false);
    EXPECT_FLOAT_EQ(mTable.parameters[30].value, 0.5f);
    EXPECT_FALSE(ribbon->IsDragging());
    ExpectBalancedGestures(mTable.log);
}

TEST_F(RibbonTest, MarkerAsWideAsTheStripDividesByNothing)
{
    EXPECT_FLOAT_EQ(Ribbon::ValueAt(0, -1, 10), 1.0f);
    // A touch at the left edge is a touch like any other, not "no touch".
    struct Case
    {
        int range;
        int touch;
        int x;
        float value;
    };
    for (const Case& c : {Case{100, 0, 0, 0.5f}, Case{100, 0, 50, 0.75f}, Case{100, -1, 50, 0.5f},
                          Case{100, 20, 120, 0.9f}, Case{100, 20, -30, 0.4f}})
        EXPECT_FLOAT_EQ(Ribbon::ValueAt(c.range, c.touch, c.x), c.value)
            << c.range << " " << c.touch << " " << c.x;
    EXPECT_FALSE(Build(R"(<ribbon title="r" param="30" x="0" y="0" w="200" h="20"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find(": Attribute (image) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_FALSE(Build(R"(<ribbon title="r2" param="30" image="gone.png" x="0" y="0" w="200" h="20"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image gone.png for ribbon r2"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(RibbonTest, CornerKeepsTheRatioOrOneDimension)
{
    ASSERT_TRUE(Build(
        R"(<resizablecornercomponent title="u" mode="uniform" min-width="-50" x="0" y="0" w="10" h="10"/>
                         <resizablecornercomponent title="v" mode="vertical" x="20" y="0" w="10" h="10"/>
                         <resizablecornercomponent title="w" mode="uniform" min-width="700" x="40" y="0" w="10" h="10"/>)"))
        << mBuilder->GetLastError();
    auto* uniform = Widget<ResizableCornerComponent>("u");
    uniform->mouseDown(MouseAt(*uniform, 1, 1));
    EXPECT_EQ(uniform->GetLimits().minWidth, 0) << "a negative limit is no limit";
    // The root is 600 x 400: ratio 1.5. (+80, +10) gives 680 x 410, then the
    // height follows the width.
    const juce::Point<int> size = uniform->SizeFor({0, 0, 600, 400}, {600, 400}, 80, 10);
    EXPECT_EQ(size.x, 680);
    EXPECT_EQ(size.y, std::min(453, uniform->GetLimits().maxHeight));
    // Wider than the ratio, but the width the height asks for is below the
    // minimum: the minimum width, and the height it asks for, rounded.
    auto* wide = Widget<ResizableCornerComponent>("w");
    wide->mouseDown(MouseAt(*wide, 1, 1));
    ASSERT_EQ(wide->GetLimits().minWidth, 700);
    ASSERT_GE(wide->GetLimits().maxHeight, 467);
    EXPECT_EQ(wide->SizeFor({0, 0, 600, 400}, {1000, 400}, 0, 0), juce::Point<int>(700, 467))
        << "700 / 1.5 = 466.67";
    auto* vertical = Widget<ResizableCornerComponent>("v");
    vertical->mouseDown(MouseAt(*vertical, 1, 1));
    EXPECT_EQ(vertical->SizeFor({0, 0, 600, 400}, {600, 400}, 80, 10).x, 600);
}

// The mode is matched exactly: one axis, both at their ratio, or, for any
// other text, both freely.
TEST_F(RibbonTest, CornerModesAreMatchedExactly)
{
    struct Case
    {
        const char* mode;
        juce::Point<int> size;
    };
    const Case cases[] = {
        {"vertical", {300, 210}}, {"horizontal", {380, 200}}, {"uniform", {380, 253}},
        {"Vertical", {380, 210}}, {"", {380, 210}},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        ASSERT_TRUE(Build(std::string(R"(<resizablecornercomponent title="c" mode=")") + c.mode +
                          R"(" x="0" y="0" w="10" h="10"/>)"))
            << mBuilder->GetLastError();
        auto* corner = Widget<ResizableCornerComponent>("c");
        corner->mouseDown(MouseAt(*corner, 1, 1));
        ASSERT_GE(corner->GetLimits().maxHeight, 253) << c.mode;
        EXPECT_EQ(corner->SizeFor({0, 0, 300, 200}, {300, 200}, 80, 10), c.size) << c.mode;
    }
}

} // namespace
