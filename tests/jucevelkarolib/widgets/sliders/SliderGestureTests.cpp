// Simulated mouse and keys on built sliders, checked by value and by each
// parameter's begin / set / end sequence at the host.
#include "jucevelkarolib/src/widgets/sliders/TextSlider.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

namespace SliderTest
{
namespace
{

// Builds sliders from XML strings, feeds them hand-made mouse events, typed text and timer ticks,
// and checks what reaches a parameter table that stands in for the host. The table's values, items
// and mapping are prepared first, then the slider is built, then events are sent in the order a
// real pointer would give them. Checks read the value, the log of begin, set and end calls, and in
// places the slider's own state. Tests with several cases rebuild the fixture or the tree on each
// pass, so no value or log line leaks from one case into the next.
class SliderGestureTest : public SliderFixture
{
protected:
    // The extra attributes are pasted in behind the fixed ones, so they must be well-formed XML
    // and should not name an attribute that is already there. Callers check the result for null
    // before they use it.
    ISlider* Knob(const std::string& extra = "", const std::string& type = "")
    {
        return Build("<softknob title='s' x='0' y='0' w='100' h='100' param='1' unbounded-drag='0' type='" +
                     type + "' " + extra + "/>");
    }
    // Sends a whole press, drag and release in one vertical line at x = 50. Y grows downwards, so
    // a toY below fromY raises the value: 60 to 35 is 25 pixels up. The movement comes as one
    // single drag event, not as a series.
    void Drag(ISlider& slider, float fromY, float toY, int mods = 0)
    {
        slider.mouseDown(MouseAt(slider, 50, fromY, mods | juce::ModifierKeys::leftButtonModifier));
        slider.mouseDrag(
            MouseAt(slider, 50, toY, mods | juce::ModifierKeys::leftButtonModifier, 50, fromY, true));
        // The release carries the keyboard modifiers but no longer the left button, while press
        // and drag carry both.
        slider.mouseUp(MouseAt(slider, 50, toY, mods, 50, fromY, true));
    }
};

// The expected values are pixels times step: 50 * 0.004 = 0.2, with ctrl 50 * 0.00025 = 0.0125,
// and 10 * 0.01 = 0.1 with the sensitivity given. 400 pixels would make 1.6 and must stop at 1.
TEST_F(SliderGestureTest, DragsMoveByTheStepPerPixelInsideOneGesture)
{
    struct Case
    {
        const char* name;
        std::string extra;
        int mods;
        float pixels;
        float expected;
    };
    const Case cases[] = {
        {"default", "", 0, 50.0f, 0.2f},
        {"fine with ctrl", "", juce::ModifierKeys::ctrlModifier, 50.0f, 0.0125f},
        {"sensitivity", "sensitivity='0.01'", 0, 10.0f, 0.1f},
        {"past the top stops at 1", "", 0, 400.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SetUp();
        mTable.params[1].value = 0.0f;
        ISlider* slider = Knob(c.extra);
        ASSERT_NE(slider, nullptr) << c.name;
        // The travel is taken off the start height, so positive pixels mean up. With 400 pixels
        // the pointer ends at y = -340, far outside the slider, and the drag still has to count.
        Drag(*slider, 60.0f, 60.0f - c.pixels, c.mods);
        EXPECT_NEAR(mTable.params[1].value, c.expected, 1e-5f) << c.name;
        EXPECT_TRUE(mTable.Balanced()) << c.name;
        // However far the pointer goes, the host may see just one begin and one end, with the
        // begin first.
        EXPECT_EQ(mTable.Brackets(), (std::vector<std::string>{"B 1", "E 1"})) << c.name;
        TearDown();
    }
    // GoogleTest runs TearDown once more after the body, so the fixture is set up again to pair
    // with it. A failed ASSERT inside the loop returns before the loop's own TearDown and so
    // leaves the pair complete as well.
    SetUp();
}

// Up to 26 items the coarser of item step and sensitivity is expected; from 27 on the item spacing
// counts alone, even when it is finer. For 27 items that is 0.06666667 / 26 = 0.00256, below the
// 0.004 that 26 items still get. With ctrl, 3 items give 0.0025, a quarter of their normal 0.01,
// unless the fine sensitivity is coarser. A single item has no spacing to divide by and falls back
// to 0.004.
TEST_F(SliderGestureTest, ADiscreteParameterStepsByItsItemSpacing)
{
    struct Case
    {
        const char* name;
        std::string extra;
        std::size_t items;
        int mods;
        float step;
    };
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    const Case cases[] = {
        {"3 items", "", 3, 0, 0.01f},
        {"3 items, a coarser sensitivity wins", "sensitivity='0.02'", 3, 0, 0.02f},
        {"3 items, fine", "", 3, ctrl, 0.0025f},
        {"3 items, a coarser fine sensitivity wins", "fine-sensitivity='0.004'", 3, ctrl, 0.004f},
        {"26 items keep the sensitivity", "", 26, 0, 0.004f},
        {"27 items are spaced alone", "", 27, 0, 0.06666667f / 26.0f},
        {"30 items", "", 30, 0, 0.06666667f / 29.0f},
        {"30 items ignore the sensitivity", "sensitivity='0.02'", 30, 0, 0.06666667f / 29.0f},
        {"30 items, fine", "", 30, ctrl, 0.00025f},
        {"one item is not discrete", "", 1, 0, 0.004f},
    };
    for (const Case& c : cases)
    {
        SetUp();
        // The expected steps depend on the number of items alone, so all of them can share one
        // text.
        mTable.params[1].items.assign(c.items, "x");
        ISlider* slider = Knob(c.extra);
        ASSERT_NE(slider, nullptr) << c.name;
        // The step is asked for directly, without a press, so this test checks the size of a step
        // and not the gesture around it.
        EXPECT_FLOAT_EQ(slider->GetDragStep(MouseAt(*slider, 50, 50, c.mods), 1), c.step) << c.name;
        TearDown();
    }
    SetUp();
}

// Both cases drag without ctrl and so move by 0.004 per pixel. The second one raises the fine
// sensitivity to 0.01, which leaves the movement alone but puts the step below it, and that
// switches the rounding to the coarse precision.
TEST_F(SliderGestureTest, ADragWritesFineDecimalsUnlessItsStepIsBelowTheFineSensitivity)
{
    struct Case
    {
        const char* name;
        std::string extra;
        float expected;
    };
    // 3 pixels of 0.004 on 0..10: 0.12, kept at 3 decimals, 0.1 at 1.
    const Case cases[] = {
        {"the normal step", "", 0.012f},
        {"a step below the fine sensitivity", "fine-sensitivity='0.01'", 0.01f},
    };
    for (const Case& c : cases)
    {
        SetUp();
        mTable.params[1].value = 0.0f;
        mTable.params[1].mapping.mMin = 0.0f;
        mTable.params[1].mapping.mMax = 10.0f;
        ISlider* slider = Knob("mapping-precision='1' mapping-precision-finetune='3' mapping='linear' "
                               "mapping-min='0' mapping-max='10' " +
                               c.extra);
        ASSERT_NE(slider, nullptr) << c.name;
        // Three pixels are enough to tell the precisions apart: 0.12 rounded to one decimal is
        // 0.1, or 0.01 normalised, well outside the tolerance around 0.012.
        Drag(*slider, 60.0f, 57.0f);
        EXPECT_NEAR(mTable.params[1].value, c.expected, 1e-5f) << c.name;
        TearDown();
    }
    SetUp();
}

TEST_F(SliderGestureTest, AWrappingSliderComesRoundPastEitherEnd)
{
    struct Case
    {
        const char* name;
        std::string extra;
        float start;
        // Negative travel drags downwards.
        float pixels;
        float expected;
    };
    const Case cases[] = {
        {"up past the top", "value-wrap='1'", 0.9f, 75.0f, 0.2f},
        {"down past the bottom", "value-wrap='1'", 0.1f, -75.0f, 0.8f},
        {"without wrapping the top holds", "", 0.9f, 75.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SetUp();
        mTable.params[1].value = c.start;
        ISlider* slider = Knob(c.extra);
        ASSERT_NE(slider, nullptr) << c.name;
        Drag(*slider, 100.0f, 100.0f - c.pixels);
        EXPECT_NEAR(mTable.params[1].value, c.expected, 1e-5f) << c.name;
        TearDown();
    }
    SetUp();
}

// Five items lie 0.25 apart, so one notch from 0.5 must give 0.75 or 0.25. Where the slider has to
// leave the event alone, the value stays at 0.5.
TEST_F(SliderGestureTest, TheWheelMovesByItemsOrPassesTheEventOn)
{
    struct Case
    {
        const char* name;
        std::string extra;
        int mods;
        float deltaY;
        bool inertial;
        float expected;
        // Stands last and has a default, so a case that turns by the vertical travel can leave it
        // out.
        float deltaX = 0.0f;
    };
    const int shift = juce::ModifierKeys::shiftModifier;
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    // Shift alone selects the sideways travel: a vertical slider then stays still, while a
    // horizontal one follows deltaX, here -1 for one item down with deltaY at 0. Shift together
    // with ctrl counts as an ordinary turn and moves a vertical slider one item up.
    const Case cases[] = {
        {"shift with another key is not shift alone", "use-wheel='1' discrete-wheel='1'", shift | ctrl, 1.0f,
         false, 0.75f},
        {"shift on a horizontal slider turns by the sideways travel",
         "use-wheel='1' discrete-wheel='1' horizontal='1'", shift, 0.0f, false, 0.25f, -1.0f},
        {"one item up", "use-wheel='1' discrete-wheel='1'", 0, 1.0f, false, 0.75f},
        {"one item down", "use-wheel='1' discrete-wheel='1'", 0, -1.0f, false, 0.25f},
        {"no wheel by default", "discrete-wheel='1'", 0, 1.0f, false, 0.5f},
        {"shift on a vertical slider is the parent's", "use-wheel='1' discrete-wheel='1'", shift, 1.0f, false,
         0.5f},
        {"inertial travel is ignored", "use-wheel='1' discrete-wheel='1'", 0, 1.0f, true, 0.5f},
    };
    for (const Case& c : cases)
    {
        SetUp();
        mTable.params[1].items = {"a", "b", "c", "d", "e"};
        mTable.params[1].value = 0.5f;
        ISlider* slider = Knob(c.extra);
        ASSERT_NE(slider, nullptr) << c.name;
        // The braces zero every field, so one that is not set below does not hold a random value.
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.deltaY;
        wheel.deltaX = c.deltaX;
        wheel.isInertial = c.inertial;
        slider->mouseEnter(MouseAt(*slider, 50, 50));
        slider->mouseWheelMove(MouseAt(*slider, 50, 50, c.mods), wheel);
        EXPECT_NEAR(mTable.params[1].value, c.expected, 1e-5f) << c.name;
        EXPECT_TRUE(mTable.Balanced()) << c.name;
        TearDown();
    }
    SetUp();
}

// Both slots take an int and treat it as on when it is above zero, so -1 and 0 mean off.
// DisableWheel works the other way round from the flag it sets: 1 clears mUseWheel, 0 sets it.
TEST_F(SliderGestureTest, TheWheelAndReverseSlotsSwitchOnlyAbovePositiveZero)
{
    ISlider* slider = Knob("use-wheel='0'");
    ASSERT_NE(slider, nullptr);
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("DisableWheel", entry));
    // The cast copies the function out of the entry, so the same entry can be filled again for the
    // next slot. It throws if the stored type is not exactly this one, which fails the test.
    const auto disableWheel = boost::any_cast<std::function<void(int)>>(entry.value);
    ASSERT_TRUE(slider->GetSlot("Reverse", entry));
    const auto reverse = boost::any_cast<std::function<void(int)>>(entry.value);
    struct Case
    {
        int argument;
        bool wheel;
        bool reversed;
    };
    // The arguments alternate between on and off, so from the second pass on each call has to flip
    // both flags and cannot pass on a state left from before.
    for (const Case& c :
         {Case{1, false, true}, Case{0, true, false}, Case{2, false, true}, Case{-1, true, false}})
    {
        // Both fields get values that a reset would change. After the calls the accumulator must
        // be 0 in every case, while the drag id goes back to 0xFFFFFFFF when the wheel is switched
        // on and keeps its 1 when it is switched off.
        slider->mDragParamId = 1;
        slider->mWheelAccumulator = 7.0f;
        disableWheel(c.argument);
        reverse(c.argument);
        EXPECT_EQ(slider->mUseWheel, c.wheel) << c.argument;
        EXPECT_EQ(slider->mReverse, c.reversed) << c.argument;
        EXPECT_EQ(slider->mWheelAccumulator, 0.0f) << c.argument;
        EXPECT_EQ(slider->mDragParamId, c.wheel ? 0xFFFFFFFFu : 1u) << c.argument;
    }
}

TEST_F(SliderGestureTest, ADisabledSliderStillEndsTheGestureItBegan)
{
    ISlider* slider = Knob();
    ASSERT_NE(slider, nullptr);
    slider->mouseDown(MouseAt(*slider, 50, 60, juce::ModifierKeys::leftButtonModifier));
    slider->mouseDrag(MouseAt(*slider, 50, 40, juce::ModifierKeys::leftButtonModifier, 50, 60, true));
    // The gesture is open at this point. If the disabled slider ignored the release, the host
    // would get a begin without an end and go on treating parameter 1 as being edited.
    slider->setEnabled(false);
    slider->mouseUp(MouseAt(*slider, 50, 40, 0, 50, 60, true));
    EXPECT_TRUE(mTable.Balanced());
    EXPECT_EQ(mTable.Brackets(), (std::vector<std::string>{"B 1", "E 1"}));
}

TEST_F(SliderGestureTest, WheelDoubleClickAndResetGlideWriteInsideGestures)
{
    mTable.params[1].value = 0.8f;
    // Without items the parameter is continuous, so a wheel step is counted in pixels and not in
    // items.
    mTable.params[1].items = {};
    ISlider* slider = Knob("use-wheel='1' automatic-reset-ms='100'");
    ASSERT_NE(slider, nullptr);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    slider->mouseEnter(MouseAt(*slider, 50, 50));
    slider->mouseWheelMove(MouseAt(*slider, 50, 50), wheel);
    // Two notches of 20 pixels at 0.004 add 0.16 to the 0.8, which stays below 1, so clamping
    // cannot hide a wrong step.
    slider->mouseWheelMove(MouseAt(*slider, 50, 50), wheel);
    // Each step moves by 20 pixels' worth, the first after entering too.
    EXPECT_NEAR(mTable.params[1].value, 0.96f, 1e-5f);
    // 0.5 is the parameter's default, and the double-click reaches it at once, with no timer tick
    // in between.
    slider->mouseDoubleClick(MouseAt(*slider, 50, 50));
    EXPECT_FLOAT_EQ(mTable.params[1].value, 0.5f);
    // A press and release starts the glide: every tick is a gesture.
    mTable.params[1].value = 0.8f;
    slider->mouseDown(MouseAt(*slider, 50, 50, juce::ModifierKeys::leftButtonModifier));
    slider->mouseUp(MouseAt(*slider, 50, 50));
    // The timer callback is called by hand, so the test needs neither a message loop nor real
    // waiting. 100 ms at 10 ms a tick make ten ticks, and the last one has to land on the default
    // itself.
    for (int tick = 0; tick < 10; ++tick)
        slider->mResetTimer.timerCallback();
    EXPECT_FLOAT_EQ(mTable.params[1].value, 0.5f);
    EXPECT_TRUE(mTable.Balanced());
}

// A parameter that is not resettable keeps its value on a double-click; the
// component still reports the double-click to its listeners.
TEST_F(SliderGestureTest, ADoubleClickResetsOnlyAResettableParameter)
{
    // Counts the double-clicks that get through to a listener, whether or not the parameter was
    // reset.
    struct Listener : Velkaro::JuceVelkaroLib::DeclarativeUI::ISmartComponentListener
    {
        Listener() : ISmartComponentListener("listener") {}
        void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
        void MouseDoubleClicked(SmartComponent*, const juce::MouseEvent&) override { ++mDoubleClicks; }
        int mDoubleClicks = 0;
    };
    for (const bool resettable : {true, false})
    {
        SetUp();
        mTable.params[1].value = 0.8f;
        mTable.params[1].resettable = resettable;
        ISlider* slider = Knob("");
        ASSERT_NE(slider, nullptr);
        Listener listener;
        slider->AddListener(&listener);
        slider->mouseDoubleClick(MouseAt(*slider, 50, 50));
        // 0.8 differs from the default of 0.5, so a reset and a kept value cannot be mistaken for
        // each other.
        EXPECT_FLOAT_EQ(mTable.params[1].value, resettable ? 0.5f : 0.8f) << resettable;
        EXPECT_EQ(listener.mDoubleClicks, 1) << resettable;
        EXPECT_TRUE(mTable.Balanced()) << resettable;
        // The listener lives on the stack of this pass, so it is taken off while both it and the
        // slider still exist.
        slider->RemoveListener(&listener);
        TearDown();
    }
    SetUp();
}

// With the wheel in use, a release ends the drag segment, so the next wheel
// notch starts from where the pointer left the value.
TEST_F(SliderGestureTest, AReleaseEndsTheDragSegmentOnlyWhenTheWheelIsInUse)
{
    for (const bool wheel : {true, false})
    {
        SetUp();
        ISlider* slider = Knob(wheel ? "use-wheel='1'" : "");
        ASSERT_NE(slider, nullptr);
        slider->mouseDown(MouseAt(*slider, 50, 50, juce::ModifierKeys::leftButtonModifier));
        // Shows that the press has set the id. Without this check, the 1 expected after the
        // release in the second case could not be told from a value that had been there all along.
        ASSERT_EQ(slider->mDragParamId, 1u) << wheel;
        slider->mouseUp(MouseAt(*slider, 50, 50));
        // 0xFFFFFFFF is the id for no drag segment. Without the wheel the id of the pressed
        // parameter stays in place after the release.
        EXPECT_EQ(slider->mDragParamId, wheel ? 0xFFFFFFFFu : 1u) << wheel;
        TearDown();
    }
    SetUp();
}

// The glide covers 0.8 - 0.5 = 0.3 in eleven equal parts. After tick 1 the value is 10 * 0.3 / 11
// + 0.5 = 0.7727, after tick 11 it is 0.5.
TEST_F(SliderGestureTest, TheResetGlideStepsLinearlyToTheDefaultAndShortensItsFirstTicks)
{
    mTable.params[1].value = 0.8f;
    ISlider* slider = Knob("automatic-reset-ms='105'");
    ASSERT_NE(slider, nullptr);
    slider->mouseDown(MouseAt(*slider, 50, 50, juce::ModifierKeys::leftButtonModifier));
    slider->mouseUp(MouseAt(*slider, 50, 50));
    // Read before any tick: the glide starts with the full 10 ms, and the shorter intervals are
    // set by the ticks themselves.
    EXPECT_EQ(slider->mResetTimer.getTimerInterval(), 10);
    // 105 ms make 11 ticks; the remainder of the duration shortens the
    // first intervals (at least 1 ms), the last tick stops the glide.
    const int intervals[] = {1, 5, 10, 10, 10, 10, 10, 10, 10, 10, 0};
    for (int tick = 1; tick <= 11; ++tick)
    {
        slider->mResetTimer.timerCallback();
        EXPECT_NEAR(mTable.params[1].value, static_cast<float>(11 - tick) * 0.3f / 11.0f + 0.5f, 1e-5f)
            << "tick " << tick;
        const int interval =
            slider->mResetTimer.isTimerRunning() ? slider->mResetTimer.getTimerInterval() : 0;
        EXPECT_EQ(interval, intervals[tick - 1]) << "tick " << tick;
    }
    EXPECT_TRUE(mTable.Balanced());
}

TEST_F(SliderGestureTest, TheHoverLevelFadesInAndOutInStepsOfTheFadeTimer)
{
    ISlider* slider = Knob("hover-animation='1'");
    ASSERT_NE(slider, nullptr);
    slider->mouseEnter(MouseAt(*slider, 50, 50));
    EXPECT_EQ(slider->mHoverTimer.getTimerInterval(), 20);
    // Each tick adds 0.16, so six ticks reach 0.96 with the timer still running. The seventh would
    // make 1.12; it has to be held at 1 and must stop the timer.
    for (int tick = 1; tick <= 6; ++tick)
    {
        slider->mHoverTimer.timerCallback();
        EXPECT_NEAR(slider->mHoverLevel, 0.16f * static_cast<float>(tick), 1e-5f) << "tick " << tick;
        EXPECT_TRUE(slider->mHoverTimer.isTimerRunning()) << "tick " << tick;
    }
    slider->mHoverTimer.timerCallback();
    EXPECT_FLOAT_EQ(slider->mHoverLevel, 1.0f);
    EXPECT_FALSE(slider->mHoverTimer.isTimerRunning());

    // x = 150 lies outside the slider's width of 100. The way out uses the same step, 1 - 0.16 =
    // 0.84, and leaving must start the stopped timer again.
    slider->mouseExit(MouseAt(*slider, 150, 50));
    slider->mHoverTimer.timerCallback();
    EXPECT_NEAR(slider->mHoverLevel, 0.84f, 1e-5f);
    EXPECT_TRUE(slider->mHoverTimer.isTimerRunning());
}

// The value jumps to the height of the press: 1 - 25 / 100 = 0.75, measured over the full height
// of 100. Taken over the 90 pixels left beside a fader of 10 and centred on it, the result would
// be 70 / 90 = 0.78.
TEST_F(SliderGestureTest, AFaderJumpIsTheFirstWriteOfThePressGesture)
{
    mTable.params[1].value = 0.0f;
    ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' unbounded-drag='0' "
                            "type='fader' fader-size='10'/>");
    ASSERT_NE(slider, nullptr);
    slider->mouseDown(MouseAt(*slider, 10, 25, juce::ModifierKeys::leftButtonModifier));
    slider->mouseUp(MouseAt(*slider, 10, 25));
    EXPECT_NEAR(mTable.params[1].value, 0.75f, 1e-5f);
    // A begin, at least one set and an end make three lines. This has to be an ASSERT, because
    // front and back below may not be called on an empty log.
    ASSERT_GE(mTable.log.size(), 3u);
    EXPECT_EQ(mTable.log.front(), "B 1");
    EXPECT_EQ(mTable.log.back(), "E 1");
    EXPECT_TRUE(mTable.Balanced());
}

TEST_F(SliderGestureTest, TheGestureTargetIsFixedAtThePress)
{
    // A shift press edits the secondary parameter; releasing shift first
    // must still end that gesture, not one on the main parameter.
    ISlider* slider = Build("<softknob title='s' x='0' y='0' w='100' h='100' param='1' unbounded-drag='0' "
                            "type='double'><multiple_params param='2' title='secondary'/></softknob>");
    ASSERT_NE(slider, nullptr);
    const int shift = juce::ModifierKeys::shiftModifier;
    slider->mouseDown(MouseAt(*slider, 50, 60, shift | juce::ModifierKeys::leftButtonModifier));
    slider->mouseDrag(MouseAt(*slider, 50, 40, shift | juce::ModifierKeys::leftButtonModifier, 50, 60, true));
    slider->mouseUp(MouseAt(*slider, 50, 40, 0, 50, 60, true));
    EXPECT_EQ(mTable.Brackets(), (std::vector<std::string>{"B 2", "E 2"}));
    EXPECT_TRUE(mTable.Balanced());
    // Only the direction is checked here; the exact travel of a shift drag is covered by
    // ASecondaryDragEditsAndShowsTheSecondaryParameter.
    EXPECT_GT(mTable.params[2].value, 0.0f);
    EXPECT_EQ(mTable.params[1].value, 0.0f);
}

// The drag of 25 pixels at 0.004 brings parameter 1 to 0.1, and the release must leave the same
// value in parameter 2. The log is checked for balance alone, so the order in which the two
// parameters open and close their gestures is left free.
TEST_F(SliderGestureTest, AReleaseNotifierCopiesTheValueAndEndsOnce)
{
    ISlider* slider =
        Build("<softknob title='s' x='0' y='0' w='100' h='100' param='1' unbounded-drag='0' "
              "type='mouseupnotifier'><multiple_params param='2' title='secondary'/></softknob>");
    ASSERT_NE(slider, nullptr);
    Drag(*slider, 60, 35);
    EXPECT_NEAR(mTable.params[2].value, mTable.params[1].value, 1e-6f);
    EXPECT_NEAR(mTable.params[1].value, 0.1f, 1e-5f);
    EXPECT_TRUE(mTable.Balanced());
}

// This slider is built without unbounded-drag='0', unlike most here, because the pointer is put
// back after an unbounded drag. Pressed at y = 60 and released at y = 40, it must return to (50,
// 60) for "click" and to the centre (50, 50) for "middle", so neither case passes by leaving the
// pointer where it was let go.
TEST_F(SliderGestureTest, ReleaseThrowsThePointerBackWhereAsked)
{
    struct Case
    {
        const char* pos;
        juce::Point<float> expected;
    };
    for (const Case& c : {Case{"click", {50, 60}}, Case{"middle", {50, 50}}})
    {
        // The recorded positions are cleared by hand on each pass, since the count below expects
        // exactly one entry.
        mWarp.positions.clear();
        ResetTree();
        ISlider* slider = Build(std::string("<softknob title='s' x='0' y='0' w='100' h='100' param='1' "
                                            "drag-release-pos='") +
                                c.pos + "'/>");
        ASSERT_NE(slider, nullptr);
        Drag(*slider, 60, 40);
        // Where the main mouse source cannot move without bounds there is no warp to expect, so
        // the case ends after the drag without checking any position.
        if (!juce::Desktop::getInstance().getMainMouseSource().canDoUnboundedMovement())
            continue;
        ASSERT_EQ(mWarp.positions.size(), 1u) << c.pos;
        EXPECT_EQ(mWarp.positions[0], c.expected) << c.pos;
    }
}

// Both ends are included: 400 to 480 makes 81 items, which lie 1 / 80 apart when normalised. A
// first above last gives an empty list.
std::vector<std::string> NumberedItems(int first, int last, const std::string& unit)
{
    std::vector<std::string> items;
    for (int i = first; i <= last; ++i)
        items.push_back(std::to_string(i) + unit);
    return items;
}

TEST_F(SliderGestureTest, TypedNumbersCommitThroughTheMappingAndItemsInOneGesture)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> items;
        std::string typed;
        bool reverse;
        float expected;
    };
    // A number between two items goes to the later one in the list: 3 gives index 2 in {1, 2, 4,
    // 8} and in {8, 4, 2, 1}, and 440.5 Hz gives index 41 of 80. Items without numbers or with
    // mixed units are picked by index from zero, so "2" means the third item and not "2 Hz". A
    // reversed slider takes the typed number as it is, 7 on 0..10 being 0.7 either way.
    const Case cases[] = {
        {"linear 0..10", {}, "7", false, 0.7f},
        {"clamped", {}, "12", false, 1.0f},
        {"reversed slider", {}, "7", true, 0.7f},
        {"ascending items", {"1", "2", "4", "8"}, "3", false, 2.0f / 3.0f},
        {"descending items", {"8", "4", "2", "1"}, "3", false, 2.0f / 3.0f},
        {"plain items", {"a", "b", "c", "d", "e"}, "2", false, 0.5f},
        // Items that write their unit after the number are read by it.
        {"items in Hz", NumberedItems(400, 480, " Hz"), "440", false, 0.5f},
        {"items in Hz, between two", NumberedItems(400, 480, " Hz"), "440.5", false, 41.0f / 80.0f},
        {"items in Hz, above the last", NumberedItems(400, 480, " Hz"), "1000", false, 1.0f},
        {"signed items in semitones", NumberedItems(-24, 24, " st"), "-12", false, 12.0f / 48.0f},
        {"items with mixed units", {"1 dB", "2 Hz", "3 dB"}, "2", false, 1.0f},
        {"positive items with their sign", {"-2 st", "-1 st", "0 st", "+1 st", "+2 st"}, "1", false, 0.75f},
    };
    for (const Case& c : cases)
    {
        SetUp();
        mTable.params[1].items = c.items;
        mTable.params[1].mapping.mMin = 0.0f;
        mTable.params[1].mapping.mMax = 10.0f;
        // The text editor and Commit are reached through the derived type. The cast gives null for
        // a failed build and for any other kind of slider, so one check covers both.
        auto* slider = dynamic_cast<Velkaro::JuceVelkaroLib::TextSlider*>(
            Build(std::string("<textslider title='s' x='0' y='0' w='60' h='20' param='1' reverse='") +
                  (c.reverse ? "1" : "0") + "'/>"));
        ASSERT_NE(slider, nullptr) << c.name;
        // The order and units of the items are worked out from the current list, so this comes
        // after the items are set and before Commit relies on them.
        slider->AnalyseItemList();
        slider->mTextEditor->setText(c.typed, false);
        // Drops whatever building the slider may have logged, so the brackets below belong to
        // Commit alone.
        mTable.log.clear();
        EXPECT_TRUE(slider->Commit()) << c.name;
        EXPECT_NEAR(mTable.params[1].value, c.expected, 1e-5f) << c.name;
        // One complete edit gesture.
        EXPECT_EQ(mTable.Brackets(), (std::vector<std::string>{"B 1", "E 1"})) << c.name;
        EXPECT_TRUE(mTable.Balanced()) << c.name;
        TearDown();
    }
    SetUp();
}

// A text that is no whole number sets nothing, on a continuous parameter or
// an item list, and leaves the editor open.
TEST_F(SliderGestureTest, ATypedTextThatIsNoNumberSetsNothing)
{
    const std::vector<std::vector<std::string>> lists = {{}, NumberedItems(400, 480, " Hz")};
    for (const auto& items : lists)
        for (const char* typed : {"", "-", ".", "4-4", "1..5", "--2"})
        {
            SetUp();
            mTable.params[1].items = items;
            mTable.params[1].mapping.mMin = 0.0f;
            mTable.params[1].mapping.mMax = 10.0f;
            // 0.25 is not what any of these texts would give if part of it were read, so a
            // mistaken write shows up: 4 would be 0.4, and an empty text read as zero would be 0.
            mTable.params[1].value = 0.25f;
            auto* slider = dynamic_cast<Velkaro::JuceVelkaroLib::TextSlider*>(
                Build("<textslider title='s' x='0' y='0' w='60' h='20' param='1'/>"));
            ASSERT_NE(slider, nullptr);
            slider->AnalyseItemList();
            slider->mTextEditor->setText(typed, false);
            EXPECT_FALSE(slider->Commit()) << "\"" << typed << "\", " << items.size() << " items";
            EXPECT_FLOAT_EQ(mTable.params[1].value, 0.25f)
                << "\"" << typed << "\", " << items.size() << " items";
            TearDown();
        }
    SetUp();
}

// In an unordered list "between two items" has no meaning, so 5 is refused instead of being moved
// to a neighbour. 4 matches the last of three items and gives 2 / 2 = 1.
TEST_F(SliderGestureTest, AnUnorderedItemListCommitsOnlyAnExactItem)
{
    mTable.params[1].items = {"2", "8", "4"};
    auto* slider = dynamic_cast<Velkaro::JuceVelkaroLib::TextSlider*>(
        Build("<textslider title='s' x='0' y='0' w='60' h='20' param='1'/>"));
    ASSERT_NE(slider, nullptr);
    slider->AnalyseItemList();
    EXPECT_EQ(slider->mItemOrder, 0);
    slider->mTextEditor->setText("5", false);
    EXPECT_FALSE(slider->Commit());
    slider->mTextEditor->setText("4", false);
    EXPECT_TRUE(slider->Commit());
    EXPECT_FLOAT_EQ(mTable.params[1].value, 1.0f);

    // Only strictly rising (1) or falling (2) values make an ordered list.
    const std::vector<std::pair<std::vector<std::string>, int>> orders = {
        {{"2", "4", "8"}, 1},
        {{"8", "4", "2"}, 2},
        {{"2", "4", "4", "8"}, 0},
        {{"8", "4", "4", "2"}, 0},
    };
    // The same slider is used throughout: only the table's items change, and analysing again must
    // replace the order found before. Two equal neighbours are enough to make a list unordered.
    for (const auto& [items, order] : orders)
    {
        mTable.params[1].items = items;
        slider->AnalyseItemList();
        EXPECT_EQ(slider->mItemOrder, order) << items.front() << " .. " << items.back();
    }
}

// Ctrl double-clicks write the current value again (dropping a fine-tuned
// remainder) instead of the default, here on the secondary parameter.
TEST_F(SliderGestureTest, ModifiedDoubleClicksActOnTheSecondaryParameterAndTheWheelOnTheMain)
{
    struct Case
    {
        const char* name;
        int mods;
        // The parameter that has to receive the write; a plain double-click goes to 1, each of the
        // others to 2.
        std::uint32_t acted;
        float value;
    };
    const Case cases[] = {
        {"plain", 0, 1, 0.5f},
        {"shift", juce::ModifierKeys::shiftModifier, 2, 0.5f},
        {"ctrl", juce::ModifierKeys::ctrlModifier, 2, 0.9f},
        {"right button", juce::ModifierKeys::rightButtonModifier, 2, 0.5f},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        mTable.params[1].value = 0.9f;
        mTable.params[2].value = 0.9f;
        ISlider* slider = Build("<softknob title='s' x='0' y='0' w='100' h='100' param='1' use-wheel='1' "
                                "type='double'><multiple_params param='2' title='secondary'/></softknob>");
        ASSERT_NE(slider, nullptr) << c.name;
        slider->mouseDoubleClick(MouseAt(*slider, 50, 50, c.mods));
        EXPECT_NEAR(mTable.params[c.acted].value, c.value, 1e-5f) << c.name;
        // Collects the id of each set call. Exactly one entry is expected, which also rules out a
        // write to the other parameter. In the ctrl case the value stays at 0.9, so this list is
        // the only proof that anything was written. Three characters hold "S " and an id of one
        // digit.
        std::vector<std::string> written;
        for (const auto& line : mTable.log)
            if (line[0] == 'S')
                written.push_back(line.substr(0, 3));
        EXPECT_EQ(written, std::vector<std::string>{"S " + std::to_string(c.acted)}) << c.name;
        EXPECT_TRUE(mTable.Balanced()) << c.name;
    }

    mTable.log.clear();
    // The tree is not reset after the last case, so this slider gets a title of its own, which is
    // handed to Build as well.
    ISlider* slider = Build("<softknob title='w' x='0' y='0' w='100' h='100' param='1' use-wheel='1' "
                            "type='double'><multiple_params param='2' title='secondary'/></softknob>",
                            "w");
    ASSERT_NE(slider, nullptr);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    slider->mouseEnter(MouseAt(*slider, 50, 50));
    slider->mouseWheelMove(MouseAt(*slider, 50, 50), wheel);
    slider->mouseWheelMove(MouseAt(*slider, 50, 50), wheel);
    for (const auto& line : mTable.log)
        EXPECT_EQ(line.substr(0, 3).back(), '1') << "the wheel edits the main parameter: " << line;
    // Without this check a wheel that did nothing would pass, since the loop above has nothing to
    // test in an empty log.
    EXPECT_FALSE(mTable.log.empty());
}

// The shown text: exact-value texts first, then item names or the value text
// with the unit, or the bare normalised value with display-mapping off.
TEST_F(SliderGestureTest, TheShownTextFollowsExactTextsItemsUnitsAndPrecision)
{
    struct Case
    {
        const char* name;
        std::string attributes;
        std::vector<std::string> items;
        std::string unit;
        float value;
        std::string expected; // "#" stands for the slider's own value text
    };
    const std::string onOff = "text-for-value='0;Off' text-for-value='1;On' display-unit='1'";
    const Case cases[] = {
        {"printed normalised value", "display-mapping='0'", {}, "dB", 0.25f, "0.250"},
        {"printed with one decimal", "display-mapping='0' precision-displayed='1'", {}, "", 0.26f, "0.3"},
        {"exact text, no unit", onOff, {}, "dB", 0.0f, "Off"},
        {"other end", onOff, {}, "dB", 1.0f, "On"},
        {"between: value text and unit", onOff, {}, "dB", 0.5f, "# dB"},
        {"reverse swaps the ends", onOff + " reverse='1'", {}, "dB", 0.0f, "On"},
        {"text may hold ';'", "text-for-value='0.5;a;b'", {}, "", 0.5f, "a;b"},
        {"a later equal key wins", "text-for-value='0.5;x' text-for-value='1/2;y'", {}, "", 0.5f, "y"},
        {"item name and unit", "display-unit='1'", {"lo", "mid", "hi"}, "dB", 0.5f, "mid dB"},
        {"item name, empty unit", "display-unit='1'", {"lo", "mid", "hi"}, "", 0.5f, "mid"},
        {"unit off", "", {"lo", "mid", "hi"}, "dB", 0.5f, "mid"},
    };
    for (const Case& c : cases)
    {
        SetUp();
        mTable.params[1].items = c.items;
        mTable.params[1].unit = c.unit;
        mTable.params[1].mapping.mMin = 0.0f;
        mTable.params[1].mapping.mMax = 10.0f;
        mTable.params[1].value = c.value;
        auto* slider = dynamic_cast<Velkaro::JuceVelkaroLib::TextSlider*>(
            Build("<textslider title='s' x='0' y='0' w='60' h='20' param='1' " + c.attributes + "/>"));
        ASSERT_NE(slider, nullptr) << c.name;
        // The value was put straight into the table, so the slider is told of it by hand before
        // its text is read.
        slider->OnParamValueChanged(1);
        std::string expected = c.expected;
        // The slider's own text is filled in for "#", so these cases fix the space and the unit
        // but not how the number itself is written.
        if (const auto hash = expected.find('#'); hash != std::string::npos)
            expected.replace(hash, 1, slider->GetValueText(1));
        EXPECT_EQ(std::string(slider->GetText()), expected) << c.name;
        TearDown();
    }
    SetUp();
}

// The "DisplayMapping" slot switches between the mapped and the printed text.
TEST_F(SliderGestureTest, TheDisplayMappingSlotSwitchesTheTextAtOnce)
{
    mTable.params[1].items = {"lo", "mid", "hi"};
    mTable.params[1].value = 0.5f;
    auto* slider = dynamic_cast<Velkaro::JuceVelkaroLib::TextSlider*>(
        Build("<textslider title='s' x='0' y='0' w='60' h='20' param='1'/>"));
    ASSERT_NE(slider, nullptr);
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry slot;
    ASSERT_TRUE(slider->GetSlot("DisplayMapping", slot));
    const auto call = boost::any_cast<std::function<void(int)>>(slot.value);
    for (const auto& [value, expected] :
         std::vector<std::pair<int, std::string>>{{0, "0.500"}, {3, "mid"}, {-1, "0.500"}, {1, "mid"}})
    {
        // The text is read straight after the call, with no value change in between, so the slot
        // itself has to refresh it.
        call(value);
        EXPECT_EQ(std::string(slider->GetText()), expected) << value;
    }
}

// A drag begun with a secondary modifier edits the secondary parameter and,
// unless both are shown, shows it until the release; the host sees each
// gesture closed whichever is let go first, the key or the button.
TEST_F(SliderGestureTest, ASecondaryDragEditsAndShowsTheSecondaryParameter)
{
    const int shift = juce::ModifierKeys::shiftModifier;
    const int left = juce::ModifierKeys::leftButtonModifier;
    struct Case
    {
        const char* name;
        std::string extra;
        int downMods;
        int upMods;
        std::uint32_t edited;
        // Id of the parameter on show while the button is held. With both shown it stays 1,
        // although the drag edits 2.
        int paintedDuring;
        float moved; // 20 pixels at the step this drag uses
    };
    // 20 pixels move by 0.08 at the normal step and by 0.005 at the fine one. Of the modifiers
    // that reach the secondary parameter, ctrl alone brings the fine step; shift and the right
    // button keep the normal one. The case with shift let go first differs from the one above it
    // in the release alone.
    const Case cases[] = {
        {"plain drag", "", 0, 0, 1, 1, 20 * 0.004f},
        {"shift drag", "", shift, shift, 2, 2, 20 * 0.004f},
        {"shift let go first", "", shift, 0, 2, 2, 20 * 0.004f},
        {"both shown", "show-both-params='1'", shift, shift, 2, 1, 20 * 0.004f},
        {"right button: plain sensitivity, not the fine one", "", juce::ModifierKeys::rightButtonModifier, 0,
         2, 2, 20 * 0.004f},
        {"ctrl: the slider's fine step", "", juce::ModifierKeys::ctrlModifier, 0, 2, 2, 20 * 0.00025f},
    };
    for (const Case& c : cases)
    {
        // Adds the case name to each failure in this pass, so the checks below need not repeat it.
        SCOPED_TRACE(c.name);
        ResetTree();
        mTable.params[1].value = 0.5f;
        mTable.params[2].value = 0.5f;
        ISlider* slider = Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' unbounded-drag='0' "
                                "type='double' " +
                                c.extra + "><multiple_params param='2' title='secondary'/></softbar>");
        ASSERT_NE(slider, nullptr);
        slider->mouseDown(MouseAt(*slider, 10, 50, c.downMods | left));
        slider->mouseDrag(MouseAt(*slider, 10, 30, c.downMods | left, 10, 50, true));
        // Must be read between drag and release, because after the release parameter 1 is shown
        // again in every case.
        EXPECT_EQ(slider->GetPaintedParamId(), c.paintedDuring);
        slider->mouseUp(MouseAt(*slider, 10, 30, c.upMods, 10, 50, true));
        EXPECT_EQ(slider->GetPaintedParamId(), 1);
        // The parameter that must keep its 0.5, so a drag that moved both would be caught.
        const std::uint32_t other = c.edited == 1 ? 2 : 1;
        EXPECT_NEAR(mTable.params[c.edited].value, 0.5f + c.moved, 1e-5f);
        EXPECT_FLOAT_EQ(mTable.params[other].value, 0.5f);
        EXPECT_TRUE(mTable.Balanced());
    }
}

// The secondary parameter joins the tooltip records unless hidden.
TEST_F(SliderGestureTest, TheSecondaryParameterJoinsTheTooltipUnlessHidden)
{
    for (const bool hidden : {false, true})
    {
        ResetTree();
        ISlider* slider =
            Build(std::string("<softbar title='s' x='0' y='0' w='20' h='100' param='1' "
                              "type='double' hide-secondary-tooltip='") +
                  (hidden ? "1" : "0") + "'><multiple_params param='2' title='secondary'/></softbar>");
        ASSERT_NE(slider, nullptr);
        std::vector<Velkaro::JuceVelkaroLib::ParamTooltipEntry> records;
        slider->CollectParamSnapshot(records);
        const bool listed = std::any_of(records.begin(), records.end(),
                                        [](const auto& record) { return record.paramId == 2; });
        EXPECT_EQ(listed, !hidden) << hidden;
    }
}

} // namespace
} // namespace SliderTest
