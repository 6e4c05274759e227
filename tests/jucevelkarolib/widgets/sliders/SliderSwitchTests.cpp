// A switch at one end of a slider's travel, driven by drags, clicks and the
// switch parameter itself.
#include "jucevelkarolib/src/declarativeui/ParamTooltipEntry.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

namespace SliderTest
{
namespace
{

// Must match the param='9' written out in the elements below. The fixture names this parameter
// "p9".
constexpr std::uint32_t kSwitchParam = 9;

class SliderSwitchTest : public SliderFixture
{
protected:
    // Builds a 100 by 100 knob on parameter 1 with parameter 9 as its switch. The extra text lands
    // inside the start tag, so it has to be attributes. The result is null when no slider was
    // built, and the log is empty on return.
    ISlider* Switch(const std::string& extra = "")
    {
        return Build("<softknob title='s' x='0' y='0' w='100' h='100' param='1' unbounded-drag='0' "
                     "type='switch' " +
                     extra + "><multiple_params param='9' title='Switch'/></softknob>");
    }
    void Press(ISlider& slider, float y)
    {
        // Kept so that the drag and release events that follow carry the same press position, as
        // those of one real gesture would.
        mPressY = y;
        slider.mouseDown(MouseAt(slider, 50, y, juce::ModifierKeys::leftButtonModifier));
    }
    void DragTo(ISlider& slider, float y)
    {
        slider.mouseDrag(MouseAt(slider, 50, y, juce::ModifierKeys::leftButtonModifier, 50, mPressY, true));
    }
    void Release(ISlider& slider, float y, bool dragged)
    {
        slider.mouseUp(MouseAt(slider, 50, y, 0, 50, mPressY, dragged));
    }
    // Stands for a change made outside the slider. The value goes straight into the table, which
    // leaves no log line and tells nobody, so the slider has to be notified by hand.
    void SetSwitchParam(ISlider& slider, float value)
    {
        mTable.params[kSwitchParam].value = value;
        slider.OnParameterChanged(kSwitchParam);
    }
    float Value(std::uint32_t id) { return mTable.params[id].value; }

    float mPressY = 0.0f;
};

TEST_F(SliderSwitchTest, PushingPastTheOnEndTurnsItOnAndPullingBackTurnsItOff)
{
    mTable.params[1].value = 0.0f;
    ISlider* slider = Switch();
    ASSERT_NE(slider, nullptr);
    // The value already rests at the minimum, so downward movement is all overshoot. The distances
    // work out at 0.004 of travel per pixel: 30 pixels make 0.12 and 45 make 0.18.
    Press(*slider, 100);
    DragTo(*slider, 130); // 0.12 of travel past the end
    EXPECT_FLOAT_EQ(Value(kSwitchParam), 0.0f) << "a small overshoot changes nothing";
    DragTo(*slider, 145); // 0.18, measured from the press
    EXPECT_FLOAT_EQ(Value(kSwitchParam), 1.0f);
    EXPECT_EQ(slider->mDisplayMode, 1);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    // The way back is measured from where the switch turned on, at 145, and not from the press at
    // 100.
    DragTo(*slider, 100); // back by 0.18
    EXPECT_FLOAT_EQ(Value(kSwitchParam), 0.0f);
    EXPECT_EQ(slider->mDisplayMode, 0);
    EXPECT_FLOAT_EQ(Value(1), 0.0f) << "the step that turns it off moves nothing";
    // Ten pixels up from the point where the switch went off give 10 * 0.004 = 0.04, so none of
    // the earlier overshoot has to be undone first.
    DragTo(*slider, 90);
    EXPECT_NEAR(Value(1), 0.04f, 1e-5f) << "then the value moves from the end at once";
    Release(*slider, 90, true);
    EXPECT_TRUE(mTable.Balanced());
}

TEST_F(SliderSwitchTest, AClickOrDoubleClickTurnsAnOnSwitchOff)
{
    struct Case
    {
        const char* label;
        bool doubleClick;
        float valueAfter;
    };
    // The value starts at 0 and its default is 0.5, so the value afterwards tells a plain
    // switch-off from one that also resets the slider.
    const Case cases[] = {{"click", false, 0.0f}, {"double-click resets as the view does", true, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        // These are set again for each case because ResetTree leaves the table as the previous
        // case left it.
        mTable.params[1].value = 0.0f;
        mTable.params[1].defaultValue = 0.5f;
        mTable.params[kSwitchParam].value = 0.0f;
        ISlider* slider = Switch();
        ASSERT_NE(slider, nullptr);
        SetSwitchParam(*slider, 1.0f);
        EXPECT_EQ(slider->mDisplayMode, 1);
        // Drops whatever turning the switch on has logged, so the balance check below covers the
        // click alone.
        mTable.log.clear();
        if (c.doubleClick)
            slider->mouseDoubleClick(MouseAt(*slider, 50, 50));
        else
        {
            Press(*slider, 50);
            Release(*slider, 50, false);
        }
        EXPECT_FLOAT_EQ(Value(kSwitchParam), 0.0f);
        EXPECT_FLOAT_EQ(Value(1), c.valueAfter);
        EXPECT_TRUE(mTable.Balanced());
    }
}

// A wheel step toward the on end turns the switch on while the value rests
// there; once on, the step after the value has left the end turns it off.
// Steps the switch does not take are left to the slider.
TEST_F(SliderSwitchTest, WheelStepsTurnTheSwitchAtItsEnd)
{
    struct Case
    {
        const char* label;
        const char* extra;
        bool on;
        float value;
        float pointerY; // the drag anchor is at 50: above it is toward the maximum
        bool handled;
        float switchAfter;
    };
    // A pointer level with the anchor counts as a step toward the minimum. That is why "still"
    // turns the switch on at the minimum but is left to the slider at the maximum. With the switch
    // on and the value still at its end, the step is also left to the slider, which has to move
    // the value away first.
    const Case cases[] = {
        {"down at the minimum", "", false, 0.0f, 60.0f, true, 1.0f},
        {"still at the minimum", "", false, 0.0f, 50.0f, true, 1.0f},
        {"up from the minimum", "", false, 0.0f, 40.0f, false, 0.0f},
        {"down above the minimum", "", false, 0.3f, 60.0f, false, 0.0f},
        {"up at the maximum", "switch-on-max='1'", false, 1.0f, 40.0f, true, 1.0f},
        {"still at the maximum", "switch-on-max='1'", false, 1.0f, 50.0f, false, 0.0f},
        {"on, the value has left the minimum", "", true, 0.2f, 40.0f, true, 0.0f},
        {"on, the value still at the minimum", "", true, 0.0f, 40.0f, false, 1.0f},
        {"on, the value has left the maximum", "switch-on-max='1'", true, 0.9f, 60.0f, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].value = c.value;
        mTable.params[kSwitchParam].value = 0.0f;
        ISlider* slider = Switch(c.extra);
        ASSERT_NE(slider, nullptr);
        if (c.on)
        {
            SetSwitchParam(*slider, 1.0f);
            // Turning the switch on sends the value to its end, so the case's value is written
            // again here, straight into the table.
            mTable.params[1].value = c.value; // moved since, without a word to the switch
        }
        // No press comes before the wheel step, so the anchor it is measured against is set by
        // hand.
        slider->mDragAnchorLocal = 50.0f;
        int id = 1;
        // The answer says whether the switch took the step; false leaves it to the slider.
        EXPECT_EQ(slider->HandleMouseEvent(Velkaro::JuceVelkaroLib::kSliderMouseWheelDrag,
                                           MouseAt(*slider, 50, c.pointerY), id),
                  c.handled);
        EXPECT_FLOAT_EQ(Value(kSwitchParam), c.switchAfter);
        EXPECT_EQ(slider->mDisplayMode, c.switchAfter == 1.0f ? 1 : 0);
    }
}

TEST_F(SliderSwitchTest, TheSwitchParameterTurnedOnElsewhereMovesTheSliderToItsEnd)
{
    // Starts between the ends, so the move to 1 can only come from the switch turning on. After it
    // is turned off, only the display mode is checked, not where the value rests.
    mTable.params[1].value = 0.4f;
    ISlider* slider = Switch("switch-on-max='1'");
    ASSERT_NE(slider, nullptr);
    SetSwitchParam(*slider, 1.0f);
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_EQ(slider->mDisplayMode, 1);
    SetSwitchParam(*slider, 0.0f);
    EXPECT_EQ(slider->mDisplayMode, 0);
}

TEST_F(SliderSwitchTest, AReversedSliderWritesTheSwitchInTheDirectionItReadsIt)
{
    // Reversed, the on end (the minimum) is the parameter's 1, and the switch
    // parameter is seen reversed too: on is written as 0 and read back as on.
    mTable.params[1].value = 1.0f;
    // Has to be set before the build: a raw 0 would be seen as on from the start.
    mTable.params[kSwitchParam].value = 1.0f; // off, seen reversed
    ISlider* slider = Switch("reverse='1'");
    ASSERT_NE(slider, nullptr);
    Press(*slider, 100);
    DragTo(*slider, 145);
    EXPECT_EQ(slider->mDisplayMode, 1);
    EXPECT_FLOAT_EQ(Value(1), 1.0f) << "the value stays at the on end";
    EXPECT_FLOAT_EQ(Value(kSwitchParam), 0.0f);
    // The raw value is now 0. A slider that wrote reversed but read the parameter straight would
    // take this for off and drop out of the on state.
    SetSwitchParam(*slider, Value(kSwitchParam)); // the host echoes the change
    EXPECT_EQ(slider->mDisplayMode, 1) << "the switch stays on once its own change comes back";
    Release(*slider, 145, true);
    // A press and release on the same spot, with no drag between, is the click that turns the
    // switch off.
    Press(*slider, 100);
    Release(*slider, 100, false);
    EXPECT_FLOAT_EQ(Value(kSwitchParam), 1.0f) << "a click writes off the same way";
    SetSwitchParam(*slider, Value(kSwitchParam));
    EXPECT_EQ(slider->mDisplayMode, 0);
    EXPECT_TRUE(mTable.Balanced());
}

TEST_F(SliderSwitchTest, AnOnStateOfZeroShowsOnAtZeroWhileTooltipsFollowTheRawValue)
{
    ISlider* slider = Switch("switch-on-state='0' tooltip-on='Switch on' tooltip-off='Switch off'");
    ASSERT_NE(slider, nullptr);
    // Raw 0 is the on state here, so the display mode is 1. The tooltip looks only at whether the
    // raw value is zero and therefore still picks the "off" text.
    SetSwitchParam(*slider, 0.0f);
    EXPECT_EQ(slider->mDisplayMode, 1);
    std::vector<Velkaro::JuceVelkaroLib::ParamTooltipEntry> entries;
    slider->CollectParamSnapshot(entries);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().paramId, kSwitchParam);
    EXPECT_EQ(entries.back().text, "Switch off");
}

// A switch tooltip replaces the slider's own line only when the text for the
// switch parameter's side (zero or not) is given.
TEST_F(SliderSwitchTest, TheTooltipLineFollowsTheSwitchParameterWhenItsTextIsGiven)
{
    struct Case
    {
        const char* extra;
        float switchValue;
        const char* expected; // nullptr: the slider's own line stays
    };
    // Any value other than zero takes the "on" text, as the 0.5 row shows. When only the other
    // side's text is given, the slider's own line for parameter 1 stays.
    const Case cases[] = {
        {"", 1.0f, nullptr},
        {"tooltip-on='On'", 1.0f, "On"},
        {"tooltip-on='On'", 0.0f, nullptr},
        {"tooltip-off='Off'", 0.0f, "Off"},
        {"tooltip-off='Off'", 1.0f, nullptr},
        {"tooltip-on='On' tooltip-off='Off'", 0.5f, "On"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.extra) + " at " + std::to_string(c.switchValue));
        ResetTree();
        mTable.params[kSwitchParam].value = c.switchValue;
        ISlider* slider = Switch(std::string("slider-tooltip='1' ") + c.extra);
        ASSERT_NE(slider, nullptr);
        std::vector<Velkaro::JuceVelkaroLib::ParamTooltipEntry> entries;
        slider->CollectParamSnapshot(entries);
        // Exactly one entry proves that the switch line takes the place of the slider's line and
        // is not added after it.
        ASSERT_EQ(entries.size(), 1u);
        if (c.expected == nullptr)
            EXPECT_EQ(entries.back().paramId, 1u);
        else
        {
            EXPECT_EQ(entries.back().paramId, kSwitchParam);
            EXPECT_EQ(entries.back().text, c.expected);
            EXPECT_EQ(entries.back().title, "p9");
        }
    }
}

TEST_F(SliderSwitchTest, RefusesAnElementWithoutItsSwitchOrWithBothEnds)
{
    struct Case
    {
        std::string xml;
        const char* message;
    };
    // The first element does have a child for parameter 9, but its title is "switch" in lower
    // case, which does not count as the "Switch" that is looked for.
    const Case cases[] = {
        {"<softknob title='s' param='1' type='switch'><multiple_params param='9' title='switch'/></softknob>",
         "Can't find switch parameter for component s"},
        {"<softknob title='s' param='1' type='switch' switch-on-min='1' switch-on-max='1'>"
         "<multiple_params param='9' title='Switch'/></softknob>",
         "Can't have both switch-on-min & switch-on-max in Switch Slider s"},
        {"<softknob title='s' param='1' type='switch' switch-img='nothing-here.png'>"
         "<multiple_params param='9' title='Switch'/></softknob>",
         "Can't find switch image nothing-here.png for component s"},
    };
    for (const Case& c : cases)
    {
        ResetTree();
        // Goes to the builder directly, not through Build, because the exception is the result
        // wanted here and no slider is expected back.
        ToolkitTest::Xml xml("<components>" + c.xml + "</components>");
        std::string error;
        try
        {
            mBuilder->BuildComponentsNode(*xml.Root(), *mRoot, 0);
        }
        catch (const Velkaro::CException& e)
        {
            error = e.what();
        }
        // If nothing was thrown the error is still empty, the search finds nothing and the case
        // fails. Searching for the message lets the exception carry more text around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.xml << "\n gave: " << error;
        // A refused element must not stay behind where it can be found by its title.
        EXPECT_EQ(mBuilder->FindComponent("s"), nullptr);
    }
}

} // namespace
} // namespace SliderTest
