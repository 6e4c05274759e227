// The "click_and_drag_selector" action built from GUI XML over a row of
// eight buttons and a row of eight vertical faders: a press and a drag
// across them, the hand-over of the gesture from slider to slider, the
// release and its edit gestures, and the creation errors.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/dispatch/ClickAndDragSelector.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::ClickAndDragSelector;
using Velkaro::JuceVelkaroLib::Slider;
using WidgetTest::GestureLog;
using WidgetTest::MouseAt;
using WidgetTest::WidgetParam;

// Column i of the row starts at x = kDragPitch * (i - 1) and its widgets are 20 wide. The tests
// aim 5 pixels inside a column, so column 3 is hit at 2 * 30 + 5 = 65. The pitch has to stay above
// 20, or neighbouring columns would meet and a crossing would no longer be clear.
constexpr int kDragCount = 8;
constexpr int kDragPitch = 30;
constexpr int kDragFaderTop = 100;
// With 100 pixels of height one pixel is 0.01 of a fader's range, counted from the bottom: a
// pointer at y = 25 stands for 0.75. The expected values in the tests are worked out from this
// height.
constexpr int kDragFaderHeight = 100;

// Parameter ids follow the titles: fader f2 is on parameter 12 and softbar s2 on 32, and the
// "begin 12" and "end 12" lines of mTable.log carry these ids. The events of a gesture all go to
// the component pressed first, as JUCE delivers drags and releases there whatever lies under the
// pointer.
class ClickAndDragTest : public ActionFixture
{
protected:
    // The table is filled before anything is built, since the XML refers to parameters by id. A
    // test can still change an entry between this and its call of BuildSelector.
    void SetUp() override
    {
        ActionFixture::SetUp();
        for (int i = 1; i <= kDragCount; ++i)
            mTable.parameters[static_cast<std::uint32_t>(10 + i)] = WidgetParam{"f" + std::to_string(i)};
        for (std::uint32_t id = 31; id <= 33; ++id)
            mTable.parameters[id] = WidgetParam{"s"};
    }

    // Buttons, faders and softbars share their columns but not their heights (0 to 20, 100 to 200
    // and 210 to 240), so a pointer moving sideways crosses widgets of one kind only.
    static std::string Row()
    {
        std::string xml = R"(<smartcomponent title="row" x="0" y="0" w="400" h="300">)";
        for (int i = 1; i <= kDragCount; ++i)
        {
            const std::string x = std::to_string(kDragPitch * (i - 1));
            // istrigonmousedown is required twice over: the selector refuses a child button
            // without it, and the tests need the new state at the press, before the drag hands it
            // on.
            xml += R"(<button title="b)" + std::to_string(i) + R"(" x=")" + x +
                   R"(" y="0" w="20" h="20" istrigonmousedown="1" bg-color="FF202020"/>)";
            xml += R"(<fader title="f)" + std::to_string(i) + R"(" x=")" + x + R"(" y=")" +
                   std::to_string(kDragFaderTop) + R"(" w="20" h=")" + std::to_string(kDragFaderHeight) +
                   R"(" param=")" + std::to_string(10 + i) + R"(" style="kVerticalFader"/>)";
        }
        for (int i = 1; i <= 3; ++i)
            xml += R"(<softbar title="s)" + std::to_string(i) + R"(" x=")" +
                   std::to_string(kDragPitch * (i - 1)) + R"(" y="210" w="20" h="30" param=")" +
                   std::to_string(30 + i) + R"("/>)";
        // The last button has no istrigonmousedown and stands clear of the columns, for the tests
        // that need a button that is not a valid child.
        return xml +
               R"(<button title="plain" x="300" y="250" w="20" h="20" bg-color="FF202020"/></smartcomponent>)";
    }

    // The prefix picks the kind of child: "b" lists b1 to b8, "f" lists f1 to f8.
    static std::string Listed(const std::string& prefix)
    {
        std::string xml;
        for (int i = 1; i <= kDragCount; ++i)
            xml += R"(<children component=")" + prefix + std::to_string(i) + R"("/>)";
        return xml;
    }

    // Starts from a fresh root, so titles can be used again, but mTable is left as it is and
    // parameters prepared by the test hold. The result is null when the build fails or "cds" is of
    // another type, so callers assert on it and print the builder's last error.
    ClickAndDragSelector* BuildSelector(const std::string& children)
    {
        Reset();
        if (!Build(Row(), R"(<click_and_drag_selector title="cds" parent-name="row">)" + children +
                              "</click_and_drag_selector>"))
            return nullptr;
        return ActionAs<ClickAndDragSelector>("cds");
    }

    // The pointer at x (in the row) on a gesture that began on origin at
    // its point (5, down.y): an event in origin's coordinates.
    juce::MouseEvent DragTo(SmartComponent& origin, float rowX, float localY, float downY,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Only x is converted: origin sits directly in the row, so its own x is the whole offset,
        // and rowX 65 on an origin at 30 becomes 35. localY is passed on as given, so for a fader
        // y = 25 means 125 in the row.
        const float x = rowX - static_cast<float>(origin.getX());
        return MouseAt(origin, x, localY, mods, 1, {5.0f, downY});
    }

    Button* ButtonAt(int i) const { return Widget<Button>("b" + std::to_string(i)); }
    Slider* FaderAt(int i) const { return Widget<Slider>("f" + std::to_string(i)); }
    // The value is read from the parameter table and not from the widget, so it shows what a drag
    // really wrote. at() throws on an unknown id where [] could add an empty entry and hide the
    // mistake.
    float FaderValue(int i) const { return mTable.parameters.at(static_cast<std::uint32_t>(10 + i)).value; }
    int Count(const std::string& line) const
    {
        // Whole lines are compared, so the count for "end 1" would not take in "end 11".
        return static_cast<int>(std::count(mTable.log.begin(), mTable.log.end(), line));
    }
};

TEST_F(ClickAndDragTest, ADragFromAButtonGivesEveryCrossedButtonItsState)
{
    ClickAndDragSelector* cds = BuildSelector(Listed("b"));
    ASSERT_NE(cds, nullptr) << mBuilder->GetLastError();
    // One button in the middle is on beforehand: the drag has to give the pressed button's state,
    // where a plain toggle would switch this one off.
    ButtonAt(4)->SetToggleState(true);
    Button& first = *ButtonAt(1);
    first.mouseDown(MouseAt(first, 5.0f, 5.0f));
    ASSERT_TRUE(first.GetToggleState());
    EXPECT_FLOAT_EQ(cds->GetDragValue(), 1.0f);
    // The pointer visits x = 35, 65 and so on up to 215, one event inside each column, with the y
    // of the press.
    for (int i = 2; i <= kDragCount; ++i)
        first.mouseDrag(DragTo(first, static_cast<float>(kDragPitch * (i - 1) + 5), 5.0f, 5.0f));
    for (int i = 1; i <= kDragCount; ++i)
        EXPECT_TRUE(ButtonAt(i)->GetToggleState()) << i;
    first.mouseUp(DragTo(first, static_cast<float>(kDragPitch * (kDragCount - 1) + 5), 5.0f, 5.0f));

    // Pressed again the first goes off, and the drag turns the row off,
    // the unlisted button under the pointer too.
    ButtonAt(1)->mouseDown(MouseAt(first, 5.0f, 5.0f));
    // Switched on first, so that the check at the end can tell a button turned off by the drag
    // from one never touched.
    Widget<Button>("plain")->SetToggleState(true);
    for (int i = 2; i <= kDragCount; ++i)
        first.mouseDrag(DragTo(first, static_cast<float>(kDragPitch * (i - 1) + 5), 5.0f, 5.0f));
    // The first button lies at the row's origin, so its coordinates are also the row's: 305, 255
    // is 5 pixels inside the button at 300, 250.
    first.mouseDrag(MouseAt(first, 305.0f, 255.0f, juce::ModifierKeys::leftButtonModifier, 1, {5.0f, 5.0f}));
    first.mouseUp(MouseAt(first, 305.0f, 255.0f));
    for (int i = 1; i <= kDragCount; ++i)
        EXPECT_FALSE(ButtonAt(i)->GetToggleState()) << i;
    EXPECT_FALSE(Widget<Button>("plain")->GetToggleState());
}

// The press names the component and the state it gives (at debug, with the
// source and operation); each crossed button that changes is named with the
// one pressed first (at info); one already in that state says nothing.
TEST_F(ClickAndDragTest, ThePressAndEveryChangedButtonAreLogged)
{
    ClickAndDragSelector* cds = BuildSelector(Listed("b"));
    ASSERT_NE(cds, nullptr) << mBuilder->GetLastError();
    // The third button already has the state the press will give, which is why its line is
    // expected 0 times below.
    ButtonAt(3)->SetToggleState(true);
    declarativeui_test::LogCapture log;
    Button& first = *ButtonAt(1);
    first.mouseDown(MouseAt(first, 5.0f, 5.0f));
    for (int i = 2; i <= 3; ++i)
        first.mouseDrag(DragTo(first, static_cast<float>(kDragPitch * (i - 1) + 5), 5.0f, 5.0f));
    first.mouseUp(DragTo(first, static_cast<float>(kDragPitch * 2 + 5), 5.0f, 5.0f));

    // The counts are exact: a line written twice for one crossing fails as surely as a missing
    // one.
    const struct
    {
        const char* level;
        const char* text;
        std::size_t count;
    } lines[] = {
        {"debug", " [ onSmartComponentClicked ] Click on button b1 on the ClickAndDragSelector : 1", 1},
        {"info", "Drag on button b1->b2 on the ClickAndDragSelector : 1", 1},
        {"info", "Drag on button b1->b3", 0},
    };
    for (const auto& line : lines)
        EXPECT_EQ(log.Count("gui", line.level, line.text), line.count) << line.text;
    // rfind with position 0 can only match at the start, so this checks that the message begins
    // with the source's name.
    const std::string press = log.MessageOf("Click on button b1");
    EXPECT_EQ(press.rfind("ClickAndDragSelector:", 0), 0u) << press;
}

TEST_F(ClickAndDragTest, ADragAcrossFadersHandsTheGestureOnAndEndsEveryGestureItBegan)
{
    ClickAndDragSelector* cds = BuildSelector(Listed("f"));
    ASSERT_NE(cds, nullptr) << mBuilder->GetLastError();
    Slider& first = *FaderAt(1);
    const float downY = 50.0f;
    {
        // The capture lives in a block of its own, so it covers the press alone and not the drag
        // after it.
        declarativeui_test::LogCapture log;
        first.mouseDown(MouseAt(first, 5.0f, downY));
        EXPECT_EQ(log.Count("gui", "debug", "Click on slider f1 on the ClickAndDragSelector : "), 1u);
    }
    EXPECT_GE(cds->GetDragValue(), 0.0f);
    // Sideways along the row: each fader takes the value where the pointer
    // is, 3/4 up.
    for (int i = 2; i <= kDragCount; ++i)
        first.mouseDrag(DragTo(first, static_cast<float>(kDragPitch * (i - 1) + 5), 25.0f, downY));
    // By now the gesture has left the first fader: it is locked against the drag events it still
    // receives and has given up ownership, or it would follow the pointer along with the others.
    EXPECT_TRUE(cds->IsSwitched());
    EXPECT_TRUE(first.IsDragLocked());
    EXPECT_FALSE(first.OwnsMouseGesture());
    for (int i = 2; i <= kDragCount; ++i)
        EXPECT_NEAR(FaderValue(i), 0.75f, 0.02f) << i;

    // The release reaches the first fader although the pointer is over the eighth. The selector
    // has to pass it on to the faders it drove, or their edit gestures would stay open.
    first.mouseUp(DragTo(first, static_cast<float>(kDragPitch * (kDragCount - 1) + 5), 25.0f, downY));
    for (int i = 1; i <= kDragCount; ++i)
    {
        const std::string id = std::to_string(10 + i);
        // The first fader is counted too: its gesture began with the press, the others' when the
        // pointer reached them, and each must begin and end just once.
        EXPECT_EQ(Count("begin " + id), 1) << i;
        EXPECT_EQ(Count("end " + id), 1) << "one mouse-up for each driven fader: " << i;
        EXPECT_TRUE(FaderAt(i)->OwnsMouseGesture()) << i;
        EXPECT_FALSE(FaderAt(i)->IsEditing()) << i;
    }
    ExpectBalancedGestures(mTable.log);
    EXPECT_FALSE(cds->IsSwitched());

    // Back over the first fader: it is driven as the others.
    mTable.log.clear();
    // A second gesture on the same widgets also shows that the release before it left no lock
    // behind.
    first.mouseDown(MouseAt(first, 5.0f, downY));
    first.mouseDrag(DragTo(first, static_cast<float>(kDragPitch + 5), 10.0f, downY));
    // Back at x = 5 the pointer is over the fader that was pressed, and y = 90 of 100 is 0.1 from
    // the bottom.
    first.mouseDrag(DragTo(first, 5.0f, 90.0f, downY));
    EXPECT_NEAR(FaderValue(1), 0.1f, 0.02f);
    first.mouseUp(DragTo(first, 5.0f, 90.0f, downY));
    ExpectBalancedGestures(mTable.log);
}

// A discrete fader's value is its item on the slider's own scale of steps:
// item 3 of 5 is 3/4, not the parameter's 0.7.
TEST_F(ClickAndDragTest, APressOnADiscreteFaderTakesItsItemOnTheStepScale)
{
    // Items and value are set before the build so that the fader is created as a discrete one; the
    // assertion on its count of 5 guards this premise.
    mTable.parameters[11].items = {"a", "b", "c", "d", "e"};
    mTable.parameters[11].value = 0.7f;
    ClickAndDragSelector* cds = BuildSelector(Listed("f"));
    ASSERT_NE(cds, nullptr) << mBuilder->GetLastError();
    ASSERT_EQ(FaderAt(1)->GetDiscreteCount(), 5);
    Slider& first = *FaderAt(1);
    // y = 30 is 0.7 of the height, the same as the parameter's value, so the press itself gives no
    // reason to leave item 3. Items count from 0, hence 3 / (5 - 1) = 0.75.
    first.mouseDown(MouseAt(first, 5.0f, 30.0f));
    EXPECT_FLOAT_EQ(cds->GetDragValue(), 0.75f);
    first.mouseUp(MouseAt(first, 5.0f, 30.0f));
}

// The pointer leaves the band of faders upwards but keeps to the second column, so the column
// alone has to decide which fader is driven.
TEST_F(ClickAndDragTest, AbovetheFadersTheProbeKeepsThePressHeight)
{
    ClickAndDragSelector* cds = BuildSelector(Listed("f"));
    ASSERT_NE(cds, nullptr) << mBuilder->GetLastError();
    Slider& first = *FaderAt(1);
    first.mouseDown(MouseAt(first, 5.0f, 50.0f));
    // Over the row but above every fader: the fader at the press height.
    first.mouseDrag(DragTo(first, static_cast<float>(kDragPitch + 5), -30.0f, 50.0f));
    first.mouseUp(DragTo(first, static_cast<float>(kDragPitch + 5), -30.0f, 50.0f));
    // y = -30 lies beyond the top end, so the value stops at 1. The third fader stays at 0, as its
    // column was never entered.
    EXPECT_FLOAT_EQ(FaderValue(2), 1.0f);
    EXPECT_FLOAT_EQ(FaderValue(3), 0.0f);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(ClickAndDragTest, ShiftKeepsTheFaderDrivenAtPresent)
{
    ClickAndDragSelector* cds = BuildSelector(Listed("f"));
    ASSERT_NE(cds, nullptr) << mBuilder->GetLastError();
    Slider& first = *FaderAt(1);
    first.mouseDown(MouseAt(first, 5.0f, 50.0f));
    // Without shift first, to hand the gesture to the second fader; only then is there a fader
    // other than the pressed one for shift to hold.
    first.mouseDrag(DragTo(first, static_cast<float>(kDragPitch + 5), 50.0f, 50.0f));
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::shiftModifier);
    // x = 65 is in the third column, which would take the gesture if shift were not down. y = 20
    // gives 1 - 20 / 100 = 0.8 to whichever fader is driven.
    first.mouseDrag(DragTo(first, static_cast<float>(2 * kDragPitch + 5), 20.0f, 50.0f, shift));
    first.mouseUp(DragTo(first, static_cast<float>(2 * kDragPitch + 5), 20.0f, 50.0f, shift));
    EXPECT_NEAR(FaderValue(2), 0.8f, 0.02f) << "the second fader kept the gesture";
    EXPECT_FLOAT_EQ(FaderValue(3), 0.0f);
    ExpectBalancedGestures(mTable.log);
}

// No release is sent here: once the pressed fader is gone no mouse-up can arrive through it, so
// its destruction has to close the gestures of the second and third fader.
TEST_F(ClickAndDragTest, AFirstFaderDestroyedMidDragStillEndsTheHandedOverGestures)
{
    ClickAndDragSelector* cds = BuildSelector(Listed("f"));
    ASSERT_NE(cds, nullptr) << mBuilder->GetLastError();
    Slider& first = *FaderAt(1);
    first.mouseDown(MouseAt(first, 5.0f, 50.0f));
    first.mouseDrag(DragTo(first, static_cast<float>(kDragPitch + 5), 50.0f, 50.0f));
    first.mouseDrag(DragTo(first, static_cast<float>(2 * kDragPitch + 5), 50.0f, 50.0f));
    // The reference first must not be used from here on. Its death also makes the selector drop
    // its parent and children, as the next checks show.
    Destroy("f1");
    EXPECT_EQ(cds->GetParent(), nullptr);
    EXPECT_TRUE(cds->GetChildren().empty());
    ExpectBalancedGestures(mTable.log);
    EXPECT_FALSE(FaderAt(2)->IsEditing());
    EXPECT_FALSE(FaderAt(2)->IsDragLocked());
}

TEST_F(ClickAndDragTest, SliderViewsAreHandedTheGestureAndGiveItBackAtRelease)
{
    // The softbars are reached through ISlider and not Slider, so the hand-over must not depend on
    // the fader class.
    ClickAndDragSelector* cds =
        BuildSelector(R"(<children component="s1"/><children component="s2"/><children component="s3"/>)");
    ASSERT_NE(cds, nullptr) << mBuilder->GetLastError();
    auto* first = Widget<Velkaro::JuceVelkaroLib::ISlider>("s1");
    ASSERT_NE(first, nullptr);
    first->mouseDown(MouseAt(*first, 5.0f, 15.0f));
    for (int i = 2; i <= 3; ++i)
        first->mouseDrag(DragTo(*first, static_cast<float>(kDragPitch * (i - 1) + 5), 15.0f, 15.0f));
    EXPECT_FALSE(first->OwnsMouseGesture());
    EXPECT_TRUE(first->IsDragLocked());
    EXPECT_FALSE(Widget<Velkaro::JuceVelkaroLib::ISlider>("s3")->OwnsMouseGesture());
    first->mouseUp(DragTo(*first, static_cast<float>(2 * kDragPitch + 5), 15.0f, 15.0f));
    for (const char* name : {"s1", "s2", "s3"})
    {
        EXPECT_TRUE(Widget<Velkaro::JuceVelkaroLib::ISlider>(name)->OwnsMouseGesture()) << name;
        // The parameter id comes from the digit in the title: "s2" gives 30 + 2 = 32.
        EXPECT_FALSE(Widget<Velkaro::JuceVelkaroLib::ISlider>(name)->IsGestureOpen(30 + (name[1] - '0')))
            << name;
    }
    for (const char* id : {"31", "32", "33"})
        EXPECT_EQ(Count(std::string("end ") + id), 1) << id;
    ExpectBalancedGestures(mTable.log);
}

// The flag the selector clears and sets: setting it ends what the widget
// still holds open, once, for both slider kinds.
TEST_F(ClickAndDragTest, HandingTheGestureBackEndsTheEditGestureLeftOpen)
{
    // No children are listed, as the test moves the ownership flag by hand in place of the
    // selector.
    ASSERT_NE(BuildSelector(""), nullptr) << mBuilder->GetLastError();
    for (const auto& [name, id] : {std::pair<std::string, std::string>{"f1", "11"}, {"s1", "31"}})
    {
        auto* widget = Component(name);
        auto* controlled = dynamic_cast<IViewControlled*>(widget);
        ASSERT_NE(controlled, nullptr) << name;
        mTable.log.clear();
        widget->mouseDown(MouseAt(*widget, 5.0f, 10.0f));
        // Giving up ownership must leave the edit gesture open; only taking it back ends it.
        controlled->SetOwnsMouseGesture(false);
        EXPECT_EQ(Count("end " + id), 0) << name;
        controlled->SetOwnsMouseGesture(true);
        // The second call finds the flag already set and must not write another "end" line.
        controlled->SetOwnsMouseGesture(true);
        EXPECT_EQ(Count("begin " + id), 1) << name;
        EXPECT_EQ(Count("end " + id), 1) << name;
        widget->mouseUp(MouseAt(*widget, 5.0f, 10.0f));
        EXPECT_EQ(Count("end " + id), 1) << "the release finds nothing left to end: " << name;
    }
}

TEST_F(ClickAndDragTest, CreationErrors)
{
    // Each case gets past the checks of the ones before it or fails in a different place: no
    // parent name, an unknown parent, a child that does not exist (the row stops at b8), a child
    // without a name, and a button of the wrong kind.
    const struct
    {
        std::string actions;
        std::string message;
    } cases[] = {
        {R"(<click_and_drag_selector title="cds"/>)", "Attribute (parent-name) required not defined"},
        {R"(<click_and_drag_selector title="cds" parent-name="nobody"/>)",
         "Parentcomponent nobody not found for ClickAndDragSelector cds"},
        {R"(<click_and_drag_selector title="cds" parent-name="row"><children component="b9"/></click_and_drag_selector>)",
         "Child component b9 not found for ClickAndDragSelector cds"},
        {R"(<click_and_drag_selector title="cds" parent-name="row"><children/></click_and_drag_selector>)",
         "Attribute (component) required not defined"},
        {R"(<click_and_drag_selector title="cds" parent-name="row"><children component="plain"/></click_and_drag_selector>)",
         "Button plain should be trigonmousedown to be used on ClickAndDragSelector(AddChild"},
    };
    // BuildError gives an empty text when the build succeeds, and no message is found in that, so
    // an unexpected success fails too. On a mismatch it runs again for the output, which works
    // because it resets first.
    for (const auto& c : cases)
        EXPECT_NE(BuildError(Row(), c.actions).find(c.message), std::string::npos)
            << BuildError(Row(), c.actions);
}

} // namespace
