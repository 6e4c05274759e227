/*
 * Simulated presses, drags and releases are sent to a range selector, and the parameter values and
 * the gesture log they leave in mTable are compared with expected ones. BuildSelector puts a start
 * and a stop value into the table and then builds the selector, with a keyboard child, from
 * markup. Drag plays one whole pointer gesture on it. The tests share the fixture's table, builder
 * and root, so a gesture starts from the values the one before it left, and the log is cleared
 * before a passage that compares it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/IDrawableComponent.h"
#include "jucevelkarolib/src/widgets/keyboard/RangeSelector.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::RangeSelector;

// A keyboard child of 101 pixels: a value v sits at x = 100 v.
class RangeSelectorTest : public WidgetFixture
{
protected:
    // Returns null when the build fails, so callers assert the pointer before use. The extra text
    // lands inside the selector's opening tag, and keyboard is the tag name of its child.
    RangeSelector* BuildSelector(float start, float stop, const std::string& extra = "",
                                 const std::string& keyboard = "smartcomponent")
    {
        // The values must be in the table before Build, which refuses a range that is reversed or
        // not normalized.
        mTable.parameters[80] = WidgetParam{"start", {}, start};
        mTable.parameters[81] = WidgetParam{"stop", {}, stop};
        mTable.parameters[82] = WidgetParam{"split", {}, 0.0f};
        const bool built =
            Build(R"(<rangeselector title="rs" x="0" y="0" w="101" h="40" param-id-start="80" )"
                  R"(param-id-stop="81" )" +
                  extra + "><" + keyboard + R"( title="rs_Child" x="0" y="0" w="101" h="40"/>)" +
                  "</rangeselector>");
        if (!built)
            return nullptr;
        return Widget<RangeSelector>("rs");
    }

    // The drag event also carries the point of the press, so the selector can tell where the
    // gesture began.
    void Drag(RangeSelector& selector, float fromX, float toX, float y = 5.0f)
    {
        selector.mouseDown(MouseAt(selector, fromX, y));
        selector.mouseDrag(MouseAt(selector, toX, y, juce::ModifierKeys::leftButtonModifier, 1, {fromX, y}));
        selector.mouseUp(MouseAt(selector, toX, y));
    }
};

TEST_F(RangeSelectorTest, HandlesAreGrabbedAtTheTopAndNeverCross)
{
    RangeSelector* selector = BuildSelector(0.3f, 0.6f);
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    mTable.log.clear();
    Drag(*selector, 30.0f, 70.0f);
    // The stop stands at x = 60. Crossing it on the way from 30 to 70 ends the gesture on 80
    // without a set, opens one on 81 and moves the stop to 0.7.
    EXPECT_EQ(mTable.log,
              (std::vector<std::string>{"begin 80", "end 80", "begin 81", "set 81 0.700", "end 81"}));
    EXPECT_FLOAT_EQ(mTable.parameters[80].value, 0.3f) << "the drag went on with the stop";

    mTable.log.clear();
    Drag(*selector, 30.0f, 50.0f, 11.0f);
    EXPECT_TRUE(mTable.log.empty()) << "11 pixels down grabs nothing";
    Drag(*selector, 30.0f, 20.0f, 10.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[80].value, 0.2f) << "10 pixels down still grabs";
    // Puts the start back at 0.3, where the press on the keyboard child further down expects it.
    Drag(*selector, 20.0f, 30.0f);

    // The stop was left at 0.7, so x = 70 grabs it. A drag to 500 would mean 5.0 and is held at
    // 1.0.
    Drag(*selector, 70.0f, 500.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[81].value, 1.0f);

    // Presses on the keyboard child reach the selector too.
    SmartComponent& keys = *Component("rs_Child");
    mTable.log.clear();
    keys.mouseDown(MouseAt(keys, 30.0f, 5.0f));
    keys.mouseDrag(MouseAt(keys, -40.0f, 5.0f, juce::ModifierKeys::leftButtonModifier, 1, {30.0f, 5.0f}));
    keys.mouseUp(MouseAt(keys, -40.0f, 5.0f));
    EXPECT_FLOAT_EQ(mTable.parameters[80].value, 0.0f);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(RangeSelectorTest, SplitsToleranceAndRefusedValues)
{
    RangeSelector* selector = BuildSelector(0.2f, 0.4f, R"(split-param-stop="82")");
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    // Changing the split parameter moves the stop with it, from 0.4 to 0.55, without any pointer
    // event.
    mBuilder->Change(82, 0.55f);
    EXPECT_FLOAT_EQ(mTable.parameters[81].value, 0.55f);
    selector->setSize(202, 40);
    // Twice the built width of 101 gives a tolerance of 20 pixels, so the tolerance follows the
    // selector's size.
    EXPECT_FLOAT_EQ(selector->GetGrabTolerance(), 20.0f);

    struct Case
    {
        float start;
        float stop;
        const char* message;
    };
    // An empty message: the range is accepted (an empty range is a range).
    for (const Case& c : {Case{0.5f, 0.4f, "Value param 81 is lower than value param 80"},
                          Case{0.5f, 1.5f, "Param Value should be normalized 1.500000"},
                          Case{-0.25f, 0.4f, "Param Value should be normalized -0.250000"},
                          Case{0.5f, 0.5f, ""}, Case{0.0f, 1.0f, ""}})
    {
        // A new tree each time: an accepted selector keeps its name.
        mBuilder.reset();
        // The builder was given a raw pointer to the root, so it is dropped before the assignment
        // destroys the old root. The new builder then has to be given the registries again before
        // it can build.
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        RangeSelector* built = BuildSelector(c.start, c.stop);
        if (std::string(c.message).empty())
        {
            EXPECT_NE(built, nullptr) << c.start << ".." << c.stop << ": " << mBuilder->GetLastError();
            continue;
        }
        EXPECT_EQ(built, nullptr);
        // Only a part of the error is compared, so text around the message may change. The numbers
        // carry six decimals, as in 1.500000.
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

// A keyboard that can be switched off, as the selector's child.
class DrawableKeys final : public SmartComponent,
                           public Velkaro::JuceVelkaroLib::DeclarativeUI::IDrawableComponent
{
public:
    using SmartComponent::SmartComponent;
};

TEST_F(RangeSelectorTest, ADrawableKeyboardIsSwitchedOffOnlyWhileAHandleIsHeld)
{
    mComponents.Add("drawable-keys",
                    [](const auto*, const std::string& name, auto&) -> std::unique_ptr<SmartComponent>
                    { return std::make_unique<DrawableKeys>(name); });
    RangeSelector* selector = BuildSelector(0.3f, 0.6f, "", "drawable-keys");
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    auto* keys = Widget<DrawableKeys>("rs_Child");
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(keys->IsDrawable());

    selector->mouseDown(MouseAt(*selector, 30.0f, 20.0f));
    EXPECT_TRUE(keys->IsDrawable()) << "a press below the handles grabs nothing";
    selector->mouseUp(MouseAt(*selector, 30.0f, 20.0f));

    selector->mouseDown(MouseAt(*selector, 30.0f, 5.0f));
    EXPECT_FALSE(keys->IsDrawable());
    // Carried past the stop, the drag goes on with the other handle: still held.
    selector->mouseDrag(
        MouseAt(*selector, 70.0f, 5.0f, juce::ModifierKeys::leftButtonModifier, 1, {30.0f, 5.0f}));
    EXPECT_FALSE(keys->IsDrawable());
    selector->mouseUp(MouseAt(*selector, 70.0f, 5.0f));
    EXPECT_TRUE(keys->IsDrawable());

    // Through the keyboard's own pointer events, as a user presses it.
    keys->mouseDown(MouseAt(*keys, 70.0f, 5.0f));
    // The drag above left the stop at 0.7, so x = 70 on the keyboard is a press on that handle.
    EXPECT_FALSE(keys->IsDrawable());
    keys->mouseUp(MouseAt(*keys, 70.0f, 5.0f));
    EXPECT_TRUE(keys->IsDrawable());
}

} // namespace
