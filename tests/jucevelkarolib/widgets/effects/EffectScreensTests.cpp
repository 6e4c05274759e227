/*
 * Checks the distortion and reverb screens by building them from markup, changing their parameters
 * through the builder and painting them into an off-screen image. Pure calculations, the gain for
 * a drive and the outline of the room, are called as static functions without a widget. Pixel
 * checks rely on PaintOf starting from a transparent image, so alpha 0 means that nothing was
 * painted there. Parameter 40 drives the distortion curve, 41 the size of the room and 42 its
 * fill.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/widgets/effects/DistortionScreen.h"
#include "jucevelkarolib/src/widgets/effects/ReverbScreen.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::DistortionScreen;
using Velkaro::JuceVelkaroLib::ReverbScreen;

class EffectScreenTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The empty item lists leave these parameters continuous: 0.55 set on the drive is read
        // back as 0.55.
        mTable.parameters[40] = WidgetParam{"drive", {}, 0.0f};
        mTable.parameters[41] = WidgetParam{"room", {}, 0.0f};
        mTable.parameters[42] = WidgetParam{"fill", {}, 0.0f};
    }

    static juce::Image PaintOf(juce::Component& component)
    {
        // At least one pixel each way, so that a component of width 0 can still be painted.
        juce::Image image(juce::Image::ARGB, std::max(component.getWidth(), 1),
                          std::max(component.getHeight(), 1), true);
        juce::Graphics g(image);
        // Paint is called directly, so no window is needed. The cast to a reference throws
        // std::bad_cast if the component is not a SmartComponent.
        dynamic_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent&>(component).Paint(g);
        return image;
    }

    // The order of the two parameters gives them their roles: the first is the size, the second
    // the fill amount.
    ReverbScreen* BuildRoom()
    {
        const bool built =
            Build(R"(<reverb-screen title="room" x="0" y="0" w="200" h="100" color="ff2040c0">)"
                  R"(<multiple_params param="41"/><multiple_params param="42"/></reverb-screen>)");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return Widget<ReverbScreen>("room");
    }
};

TEST_F(EffectScreenTest, TheDriveTableGivesTheGain)
{
    struct Case
    {
        float drive;
        float gain;
    };
    // Drives outside 0 to 1 take the gain of the nearer end, so -0.2 gives 1 and 3 gives 6. NaN
    // has to yield a finite gain too, the top one.
    const Case cases[] = {{-0.2f, 1.0f},
                          {0.0f, 1.0f},
                          {0.55f, 2.8f},
                          {0.95f, 5.725f},
                          {1.0f, 6.0f},
                          {3.0f, 6.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 6.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(DistortionScreen::GainOf(c.drive), c.gain, 1e-5f) << c.drive;
}

TEST_F(EffectScreenTest, TheDistortionCurveFollowsItsParameterAndTheGuiScale)
{
    ASSERT_TRUE(Build(R"(<distortion-screen title="dist" x="0" y="0" w="100" h="100" param="40")"
                      R"( bg-color="ff000000" fg-color="ffffffff"/>)"))
        << mBuilder->GetLastError();
    auto* screen = Widget<DistortionScreen>("dist");
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->GetLineThickness(), 3.0f);
    mBuilder->Change(40, 0.55f);
    EXPECT_FLOAT_EQ(screen->GetDrive(), 0.55f);

    // Quarters in the background colour, the axes left open, the curve
    // through the centre in the foreground colour.
    mBuilder->Change(40, 0.0f);
    const juce::Image image = PaintOf(*screen);
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xff000000u);
    EXPECT_EQ(image.getPixelAt(50, 10).getAlpha(), 0) << "vertical axis";
    EXPECT_EQ(image.getPixelAt(10, 50).getAlpha(), 0) << "horizontal axis";
    // At x 10 with gain 1: (tanh(0.8) + 1) * 48.5 + 3 = 83.3.
    const float y = (std::tanh(0.8f) + 1.0f) * 48.5f + 3.0f;
    // The 0.8 is (50 - 10) / 50, the distance of x 10 from the centre over half the width. Pixel y
    // grows downwards, so the left half of the curve lies in the lower half of the image, here in
    // row 83.
    EXPECT_EQ(image.getPixelAt(10, static_cast<int>(y)).getARGB(), 0xffffffffu);
    EXPECT_EQ(image.getPixelAt(10, static_cast<int>(y) - 6).getARGB(), 0xff000000u);

    Velkaro::JuceVelkaroLib::DeclarativeUI::RenderContext context;
    context.scale = 0.5f;
    screen->SetRenderContext(&context);
    // The new scale is taken up here: 3 * 0.5 = 1.5.
    screen->UpdateChildBounds();
    EXPECT_FLOAT_EQ(screen->GetLineThickness(), 1.5f);
    // The context is a local of this test and the screen holds a pointer to it, so the pointer is
    // taken back before the context goes out of scope.
    screen->SetRenderContext(nullptr);
    screen->UpdateChildBounds();
    EXPECT_FLOAT_EQ(screen->GetLineThickness(), 1.5f) << "kept without a render context";

    screen->setSize(0, 100);
    EXPECT_NO_THROW(PaintOf(*screen)) << "no curve at width 0";
}

TEST_F(EffectScreenTest, TheRoomScalesWithTheFirstParameterAndFillsWithTheSecond)
{
    ReverbScreen* room = BuildRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetColour(), 0xff2040c0u);
    EXPECT_TRUE(room->GetClickedOnPress());

    struct Case
    {
        float size;
        juce::Rectangle<float> outer;
    };
    // At size 0 the room is the middle half of the 200 x 100 area, with margins of 200 / 4 = 50
    // and 100 / 4 = 25; at size 1 it fills the area.
    const Case cases[] = {{0.0f, {50.0f, 25.0f, 100.0f, 50.0f}}, {1.0f, {0.0f, 0.0f, 200.0f, 100.0f}}};
    for (const Case& c : cases)
    {
        const juce::Rectangle<float> bounds = ReverbScreen::RoomPath(200, 100, c.size).getBounds();
        EXPECT_NEAR(bounds.getX(), c.outer.getX(), 0.5f) << c.size;
        EXPECT_NEAR(bounds.getY(), c.outer.getY(), 0.5f) << c.size;
        EXPECT_NEAR(bounds.getRight(), c.outer.getRight(), 0.5f) << c.size;
        EXPECT_NEAR(bounds.getBottom(), c.outer.getBottom(), 0.5f) << c.size;
    }

    // Full size puts the outline on the edge of the image, which the check at x 0 further down
    // depends on.
    mBuilder->Change(41, 1.0f);
    EXPECT_FLOAT_EQ(room->GetSize(), 1.0f);
    EXPECT_EQ(PaintOf(*room).getPixelAt(100, 60).getAlpha(), 0) << "no fill: outline only";
    mBuilder->Change(42, 1.0f);
    EXPECT_FLOAT_EQ(room->GetFillAmount(), 1.0f);
    const juce::Image filled = PaintOf(*room);
    // A full fill is still half transparent, 127 of 255, so a higher alpha at the edge shows the
    // outline drawn on top.
    EXPECT_EQ(filled.getPixelAt(100, 60).getAlpha(), 127);
    EXPECT_GT(filled.getPixelAt(0, 50).getAlpha(), 127) << "the outline over the fill";
}

TEST_F(EffectScreenTest, ScreensWithoutTheirParametersAreNotBuilt)
{
    EXPECT_FALSE(Build(R"(<reverb-screen title="one" x="0" y="0" w="10" h="10" param="41"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("needs 2 parameters"), std::string::npos)
        << mBuilder->GetLastError();
    // A refused widget must not be left behind where a lookup by title could find it.
    EXPECT_EQ(Widget<ReverbScreen>("one"), nullptr);
    EXPECT_FALSE(Build(R"(<distortion-screen title="none" x="0" y="0" w="10" h="10"/>)"));
    EXPECT_EQ(Widget<DistortionScreen>("none"), nullptr);
}

TEST_F(EffectScreenTest, TheRoomColourDefaultsToGrey)
{
    // The same markup as in BuildRoom but without the color attribute, so the colour read back is
    // the opaque default.
    ASSERT_TRUE(Build(R"(<reverb-screen title="grey" x="0" y="0" w="20" h="20">)"
                      R"(<multiple_params param="41"/><multiple_params param="42"/></reverb-screen>)"))
        << mBuilder->GetLastError();
    ASSERT_NE(Widget<ReverbScreen>("grey"), nullptr);
    EXPECT_EQ(Widget<ReverbScreen>("grey")->GetColour(), 0xff808080u);
}

} // namespace
