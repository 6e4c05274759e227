/*
 * Checks a row of image bars over which the mouse draws parameter values: its layout, editing,
 * resets, and what happens when parameters or images are missing. The fixture writes small
 * numbered PNG files into the resource folder and registers four parameters before a drawer is
 * built from XML. Mouse events go straight to the drawer, which picks the slider by x and the
 * value by y. Results are read from the parameter table and its log.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/bareditors/CorvaneWaveDrawer.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::CorvaneWaveDrawer;

const juce::ModifierKeys kDrawPlain = juce::ModifierKeys::leftButtonModifier;
// In JUCE, commandModifier is the Command key on macOS and Ctrl elsewhere. The left button flag
// stays in, as these are still left presses.
const juce::ModifierKeys kDrawCommand(juce::ModifierKeys::leftButtonModifier |
                                      juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kDrawShift(juce::ModifierKeys::leftButtonModifier |
                                    juce::ModifierKeys::shiftModifier);

class WaveDrawerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        std::filesystem::create_directories(mResources / "gui" / "drawbars");
        // The drawer looks for numbered images in the folder of its image attribute, so bar.png
        // itself is not needed. Each stream is flushed and closed at the end of its loop pass,
        // before a drawer loads the file.
        for (int n = 1; n <= 4; ++n)
        {
            juce::Image bar(juce::Image::ARGB, 20, 100, true);
            bar.clear(bar.getBounds(), juce::Colours::white);
            juce::File file((mResources / "gui" / "drawbars" / (std::to_string(n) + ".png")).string());
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(bar, stream);
        }
        // The value starts at 0 and the default is 0.8, so a reset cannot be mistaken for an
        // untouched parameter.
        for (std::uint32_t id = 40; id < 44; ++id)
            mTable.parameters[id] = WidgetParam{"Bar " + std::to_string(id), {}, 0.0f, 0.8f};
    }

    // bars and params are separate so that a test can bind too few parameters. With four bars,
    // column i stands at 400 x i x 0.98 / 4, thus 98 px apart. Callers must check for null.
    CorvaneWaveDrawer* BuildDrawer(int bars = 4, int params = 4)
    {
        std::string children;
        for (int i = 0; i < params; ++i)
            children += R"(<multiple_params param=")" + std::to_string(40 + i) + R"("/>)";
        if (!Build(R"(<corvane-wavedrawer title="w" image="gui/drawbars/bar.png" nb-sliders=")" +
                   std::to_string(bars) + R"(" x="0" y="0" w="400" h="100">)" + children +
                   "</corvane-wavedrawer>"))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<CorvaneWaveDrawer>("w");
    }

    float Value(std::uint32_t id) { return mTable.parameters[id].value; }
};

TEST_F(WaveDrawerTest, SlidersSitInTheirColumnsAtTheirValue)
{
    CorvaneWaveDrawer* drawer = BuildDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->IsUnbound());
    const std::vector<int> columns = {0, 98, 196, 294};
    for (std::size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(drawer->GetColumn(i), columns[i]) << i;
    mBuilder->Change(41, 1.0f);
    EXPECT_EQ(drawer->GetSlider(1)->getBounds(), juce::Rectangle<int>(98, 0, 20, 100)) << "at 1: the top";
    // Lower sliders lean right, by 1.5 % of their column at 0.
    mBuilder->Change(43, 1.0f);
    // The parameter already started at 0, so it goes to 1 first to make this a real change. 294 x
    // 1.015 = 298.4 becomes 298.
    mBuilder->Change(43, 0.0f);
    EXPECT_EQ(drawer->GetSlider(3)->getX(), 298) << "294 x 1.015";
    mBuilder->Change(43, 0.5f);
    EXPECT_EQ(drawer->GetSlider(3)->getX(), 296) << "294 x 1.0075";
    EXPECT_EQ(drawer->GetColumn(4), 0) << "past the last slider";
    EXPECT_EQ(drawer->GetSlider(4), nullptr) << "past the last slider";
    EXPECT_EQ(CorvaneWaveDrawer::FolderOf("gui/drawbars/bar.png"), "gui/drawbars");
    EXPECT_EQ(CorvaneWaveDrawer::FolderOf("bars"), "bars");
}

TEST_F(WaveDrawerTest, AColumnHalfwayBetweenTwoPixelsTakesTheRightOne)
{
    // 26 sliders in 26 pixels: slider 26 stands at 26 x 25 x 0.98 / 26 = 24.5.
    std::filesystem::create_directories(mResources / "gui" / "many");
    for (int n = 1; n <= 26; ++n)
    {
        juce::Image bar(juce::Image::ARGB, 1, 10, true);
        juce::File file((mResources / "gui" / "many" / (std::to_string(n) + ".png")).string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(bar, stream);
    }
    ASSERT_TRUE(Build(R"(<corvane-wavedrawer title="w" image="gui/many/bar.png" nb-sliders="26" param="40"
                                             x="0" y="0" w="26" h="10"/>)"))
        << mBuilder->GetLastError();
    // Cutting 24.5 off, or rounding halves to even, would give 24.
    EXPECT_EQ(Widget<CorvaneWaveDrawer>("w")->GetColumn(25), 25);
}

TEST_F(WaveDrawerTest, PressesAndDragsDrawTheShape)
{
    CorvaneWaveDrawer* drawer = BuildDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->HitSlider(49, 0), 0) << "halfway between two columns edits the left one";
    drawer->mouseDown(MouseAt(*drawer, 0, 0));
    EXPECT_FLOAT_EQ(Value(40), 1.0f);
    // x 100 is nearest to column 98, so the drag moves on to slider 1 without a new press, and y
    // 100 is value 0. Likewise x 300 falls to column 294, and y 75 gives 1 - 0.75 = 0.25.
    drawer->mouseDrag(MouseAt(*drawer, 100, 100, kDrawPlain, 1, {0, 0}));
    EXPECT_FLOAT_EQ(Value(41), 0.0f);
    drawer->mouseDrag(MouseAt(*drawer, 200, -40, kDrawPlain, 1, {0, 0}));
    EXPECT_FLOAT_EQ(Value(42), 1.0f) << "above the widget counts as the top";
    drawer->mouseDrag(MouseAt(*drawer, 300, 75, kDrawPlain, 1, {0, 0}));
    EXPECT_FLOAT_EQ(Value(43), 0.25f);
    drawer->mouseUp(MouseAt(*drawer, 300, 75));
    ASSERT_EQ(mTable.log.front(), "begin 40");
    ExpectBalancedGestures(mTable.log);
}

TEST_F(WaveDrawerTest, CommandLocksOneSlider)
{
    CorvaneWaveDrawer* drawer = BuildDrawer();
    ASSERT_NE(drawer, nullptr);
    // x 200 is nearest to column 196, so the press locks slider 2, and the drag's y 10 writes 0.9
    // there although x 0 belongs to slider 0.
    drawer->mouseDown(MouseAt(*drawer, 200, 50, kDrawCommand));
    drawer->mouseDrag(MouseAt(*drawer, 0, 10, kDrawCommand, 1, {200, 50}));
    EXPECT_FLOAT_EQ(Value(42), 0.9f);
    EXPECT_FLOAT_EQ(Value(40), 0.0f) << "the locked slider takes the drag";
    drawer->mouseDrag(MouseAt(*drawer, 0, 10, kDrawPlain, 1, {200, 50}));
    EXPECT_FLOAT_EQ(Value(40), 0.9f) << "without command the pointer chooses again";
    EXPECT_EQ(drawer->GetLockedSlider(), -1);
    // No mouseUp is sent: hiding the drawer during a drag must end the open gestures as well.
    drawer->setVisible(false);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(WaveDrawerTest, DoubleClickResetsOneOrAll)
{
    CorvaneWaveDrawer* drawer = BuildDrawer();
    ASSERT_NE(drawer, nullptr);
    for (std::uint32_t id = 40; id < 44; ++id)
        mTable.parameters[id].value = 0.1f;
    drawer->mouseDoubleClick(MouseAt(*drawer, 100, 50, kDrawPlain, 2));
    EXPECT_FLOAT_EQ(Value(41), 0.8f);
    EXPECT_FLOAT_EQ(Value(40), 0.1f);
    drawer->mouseDoubleClick(MouseAt(*drawer, 100, 50, kDrawShift, 2));
    for (std::uint32_t id = 40; id < 44; ++id)
        EXPECT_FLOAT_EQ(Value(id), 0.8f) << id;
    ExpectBalancedGestures(mTable.log);
}

TEST_F(WaveDrawerTest, TooFewParametersMakeItInert)
{
    // With two parameters for three sliders the sliders are still made, but even slider 0, which
    // has a parameter, takes no edits.
    CorvaneWaveDrawer* drawer = BuildDrawer(3, 2);
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->IsUnbound());
    ASSERT_NE(drawer->GetSlider(2), nullptr);
    EXPECT_EQ(drawer->GetSlider(0)->getY(), 0) << "mid height: (100 - 100) / 2";
    drawer->mouseDown(MouseAt(*drawer, 0, 0));
    drawer->mouseUp(MouseAt(*drawer, 0, 0));
    drawer->mouseDoubleClick(MouseAt(*drawer, 0, 0, kDrawShift, 2));
    EXPECT_TRUE(mTable.log.empty());

    // The old drawer is taken out first, as the next one uses the same title. Five sliders need
    // 5.png, and SetUp writes only 1 to 4.
    mRoot->RemoveAllAttachedComponents();
    EXPECT_FALSE(Build(R"(<corvane-wavedrawer title="w" image="gui/drawbars/bar.png" nb-sliders="5" param="40"
                           x="0" y="0" w="400" h="100"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image gui/drawbars/5.png"), std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
