/*
 * Checks that a shape built from point elements is validated, scaled with its component and filled
 * only inside its outline. Points are given in the component's starting size, and other components
 * may be nested beside them.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/signals/CustomShapedComponent.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::CustomShapedComponent;

class ShapedComponentTest : public WidgetFixture
{
};

TEST_F(ShapedComponentTest, TooFewPointsOrAMissingCoordinateFail)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    // Each body starts inside the opening tag, so it can add attributes before the bracket. Two
    // points fail because a shape is closed unless told otherwise, one point is too few even for
    // an open line, and the third row has enough points but lacks a y.
    const Case cases[] = {
        {R"(><point x="0" y="0"/><point x="10" y="0"/>)",
         "needs at least 2 points to be drawn, 3 points if closed"},
        {R"( closed-shape="0"><point x="0" y="0"/>)",
         "needs at least 2 points to be drawn, 3 points if closed"},
        {R"(><point x="0" y="0"/><point x="10"/><point x="5" y="5"/>)", "Attribute (y) required not defined"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(std::string(R"(<custom-shaped-component title="c" x="0" y="0" w="100" h="50")") +
                           c.body + "</custom-shaped-component>"))
            << c.body;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(ShapedComponentTest, TriangleFollowsTheSizeAndFillsOnlyInside)
{
    ASSERT_TRUE(Build(R"(<custom-shaped-component title="c" x="0" y="0" w="100" h="50" bg-color="FF00FF00">
        <point x="0" y="0"/><point x="100" y="0"/><point x="50" y="50"/></custom-shaped-component>
        <custom-shaped-component title="line" x="0" y="60" w="100" h="50" closed-shape="0">
        <point x="0" y="0"/><point x="100" y="50"/></custom-shaped-component>)"))
        << mBuilder->GetLastError();
    auto* shape = Widget<CustomShapedComponent>("c");
    EXPECT_EQ(shape->GetDrawnPath().getBounds(), juce::Rectangle<float>(0, 0, 100, 50));
    juce::Image image(juce::Image::ARGB, 100, 50, true);
    {
        juce::Graphics g(image);
        shape->Paint(g);
    }
    // At row 10 the triangle spans x 10 to 90, so 50 is well inside; at row 45 it spans 45 to 55,
    // so 5 is outside. Both pixels keep clear of the antialiased edges.
    EXPECT_EQ(image.getPixelAt(50, 10).getARGB(), 0xFF00FF00u) << "inside the triangle";
    EXPECT_EQ(image.getPixelAt(5, 45).getAlpha(), 0) << "outside it";
    // Resizing alone must rebuild the path, with no new build or notification.
    shape->setSize(200, 100);
    EXPECT_EQ(shape->GetDrawnPath().getBounds(), juce::Rectangle<float>(0, 0, 200, 100))
        << "same shape, twice the size";
    EXPECT_FALSE(Widget<CustomShapedComponent>("line")->IsClosed());
}

TEST_F(ShapedComponentTest, ComponentsInsideItAreBuiltAsItsChildren)
{
    ASSERT_TRUE(Build(R"(<custom-shaped-component title="c" x="0" y="0" w="100" h="50">
        <point x="0" y="0"/><point x="100" y="0"/><point x="50" y="50"/>
        <smartcomponent title="inner" x="10" y="5" w="20" h="10"/></custom-shaped-component>)"))
        << mBuilder->GetLastError();
    SmartComponent* inner = Component("inner");
    ASSERT_NE(inner, nullptr);
    // The shape has to be the direct parent, which makes the inner position relative to it.
    EXPECT_EQ(inner->getParentComponent(), Widget<CustomShapedComponent>("c"));
}

} // namespace
