// The "knob-mover" action built from GUI XML: stand-ins over real sliders
// and components, their moves and fades tick by tick, the signals, the
// slider positions (discrete, reversed), the fader drawing and the
// creation errors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/KnobMover.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::FakeSlider;
using Velkaro::JuceVelkaroLib::KnobMover;

class KnobMoverTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the lines below add to inherited state: the resource folder
        // and the parameter table.
        ActionFixture::SetUp();
        WritePng("cursor.png", 20, 40);
        mTable.parameters[1].value = 0.8f;
        mTable.parameters[2].value = 0.8f;
        mTable.parameters[3].value = 0.7f;
        // Five items make parameter 3 discrete: 0.7 selects index 3, and index 3 spread over four
        // gaps gives a slider position of 3 / 4 = 0.75.
        mTable.parameters[3].items = {"a", "b", "c", "d", "e"};
    }

    void WritePng(const std::string& name, int width, int height)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        // The opaque fill matters to the drawing test, which tells cursor from background by alpha
        // alone.
        juce::Graphics(image).fillAll(juce::Colours::red);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
        // string would stop.
        ToolkitTest::WriteFile(mResources / name,
                               std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }

    static std::string Panel()
    {
        return R"(<smartcomponent title="overlay" x="0" y="0" w="300" h="200"/>
            <fader title="f1" x="10" y="10" w="40" h="200" param="1" style="kVerticalFader" image="cursor.png"/>
            <fader title="f2" x="60" y="10" w="40" h="200" param="2" style="kVerticalFader" image="cursor.png"
                   style-reverse="1"/>
            <fader title="f3" x="110" y="10" w="40" h="200" param="3" style="kVerticalFader" image="cursor.png"/>
            <smartcomponent title="label" x="200" y="10" w="50" h="20"/>)";
    }

    // Returns null when the build fails, so callers assert on the pointer and print the builder's
    // last error. A second call replaces the editor of the first, so only the latest pointer may
    // be used.
    KnobMover* BuildMover(const std::string& type, int steps)
    {
        Reset();
        const std::string actions =
            R"(<knob-mover title="mover" component="overlay" time-ms="500" nb-step=")" +
            std::to_string(steps) + R"(" type=")" + type + R"(">
                <knob title="f1"/><knob title="f2"/><knob title="f3"/><smartcomponent title="label"/>
              </knob-mover>
              <probe title="last"/><probe title="ended"/>
              <connect title="c1" src="mover" signal="AnimationLastStep" dest="last" slot="Void"/>
              <connect title="c2" src="mover" signal="AnimationEnded" dest="ended" slot="Void"/>)";
        if (!Build(Panel(), actions))
            return nullptr;
        return ActionAs<KnobMover>("mover");
    }
};

TEST_F(KnobMoverTest, AShowMovesTheStandInsFromTheMiddleAndEndsOnTheTenthTick)
{
    KnobMover* mover = BuildMover("show", 10);
    ASSERT_NE(mover, nullptr) << mBuilder->GetLastError();
    SmartComponent* overlay = Component("overlay");
    ASSERT_EQ(mover->GetFakeSliders().size(), 3u);
    ASSERT_EQ(mover->GetFakeComponents().size(), 1u);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(mover->GetFakeSliders()[0]->getName(), "Fake f1");
    EXPECT_EQ(mover->GetFakeSliders()[0]->getParentComponent(), overlay);
    EXPECT_EQ(mover->GetFakeSliders()[0]->getBounds(), Component("f1")->getBounds());

    ASSERT_TRUE(CallSlot<e_void_void>(*mover, "StartAnimation"));
    EXPECT_TRUE(overlay->isVisible());
    // 500 ms shared by 10 steps gives 50 ms a tick.
    EXPECT_EQ(mover->getTimerInterval(), 50);
    const FakeSlider& f1 = *mover->GetFakeSliders()[0];
    const FakeSlider& f2 = *mover->GetFakeSliders()[1];
    const FakeSlider& f3 = *mover->GetFakeSliders()[2];
    EXPECT_FLOAT_EQ(f1.mCurrentValue, 0.5f);
    EXPECT_FLOAT_EQ(f1.mTargetValue, 0.8f);
    EXPECT_NEAR(f2.mTargetValue, 0.2f, 1e-6f) << "reversed";
    EXPECT_FLOAT_EQ(f3.mTargetValue, 0.75f) << "index 3 of 5 positions";
    EXPECT_FLOAT_EQ(mover->GetFakeComponents()[0]->getAlpha(), 0.0f);

    // Ticks 1 to 8 signal nothing; the last-step signal arrives with tick 9, one before the end.
    for (int tick = 1; tick <= 9; ++tick)
    {
        mover->timerCallback();
        EXPECT_EQ(mJournal.size(), tick == 9 ? 1u : 0u) << tick;
    }
    EXPECT_EQ(mJournal, (Journal{"last.Void"}));
    // Nine of ten equal steps: 0.5 + 9 * 0.3 / 10 = 0.77.
    EXPECT_NEAR(f1.mCurrentValue, 0.77f, 1e-5f);
    // The fade runs one tick behind the movement, so nine ticks give 8 / 10. The tolerance is one
    // part in 255 because JUCE keeps a component's alpha in eight bits.
    EXPECT_NEAR(mover->GetFakeComponents()[0]->getAlpha(), 8.0f / 10.0f, 1.0f / 255.0f);
    mover->timerCallback();
    EXPECT_EQ(mJournal, (Journal{"last.Void", "ended.Void"}));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(f1.isVisible());
    EXPECT_EQ(mover->GetStep(), 0);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.8f) << "the real parameter is never touched";
}

// A hide runs the other way, from the parameter's position to the middle, with alpha falling from
// 1. Parameter 2 is 0.8 and its fader is reversed, hence the start at 1 - 0.8 = 0.2.
TEST_F(KnobMoverTest, AHideStartsFromTheRealValuesAndFadesOut)
{
    KnobMover* mover = BuildMover("hide", 4);
    ASSERT_NE(mover, nullptr) << mBuilder->GetLastError();
    mover->StartAnimation();
    const FakeSlider& f2 = *mover->GetFakeSliders()[1];
    EXPECT_NEAR(f2.mCurrentValue, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(f2.mTargetValue, 0.5f);
    EXPECT_FLOAT_EQ(mover->GetFakeComponents()[0]->getAlpha(), 1.0f);
    mover->timerCallback();
    mover->timerCallback();
    // Two ticks, but the fade is one behind: 1 - 1 / 4 = 0.75.
    EXPECT_NEAR(mover->GetFakeComponents()[0]->getAlpha(), 0.75f, 1.0f / 255.0f);
    // The movement has no such delay: 0.2 + 2 * 0.3 / 4 = 0.35.
    EXPECT_NEAR(f2.mCurrentValue, 0.2f + 2.0f * 0.3f / 4.0f, 1e-5f);
}

TEST_F(KnobMoverTest, OneStepEndsAtOnceAndStopFreezesEverythingVisible)
{
    KnobMover* mover = BuildMover("show", 1);
    ASSERT_NE(mover, nullptr) << mBuilder->GetLastError();
    mover->StartAnimation();
    mover->timerCallback();
    // With a single step the first tick is already the end, so no last-step signal comes before
    // it.
    EXPECT_EQ(mJournal, (Journal{"ended.Void"}));

    mover = BuildMover("show", 10);
    ASSERT_NE(mover, nullptr) << mBuilder->GetLastError();
    mover->StartAnimation();
    // One tick puts the run under way, so the restart below has something to reset.
    mover->timerCallback();
    ASSERT_TRUE(CallSlot<e_void_void>(*mover, "StopAnimation"));
    EXPECT_FALSE(mover->isTimerRunning());
    EXPECT_TRUE(Component("overlay")->isVisible());
    EXPECT_TRUE(mover->GetFakeSliders()[0]->isVisible());
    // Started again, a run counts its ticks from the beginning.
    mover->StartAnimation();
    EXPECT_EQ(mover->GetStep(), 0);
}

// The 20 x 40 cursor is scaled by 40 / 20 = 2 to fill the width, so it is 80 high and has 200 - 80
// = 120 rows of travel. Its top row is (1 - value) * 120, which puts value 1 at the top of the
// fader.
TEST_F(KnobMoverTest, AVerticalFaderStandInDrawsTheCursorScaledAtItsPosition)
{
    KnobMover* mover = BuildMover("show", 10);
    ASSERT_NE(mover, nullptr) << mBuilder->GetLastError();
    FakeSlider& fake = *mover->GetFakeSliders()[0];
    ASSERT_EQ(fake.getWidth(), 40);
    ASSERT_EQ(fake.getHeight(), 200);
    struct Case
    {
        float value;
        int top; // the 40 x 80 cursor's top row
    };
    for (const Case c : {Case{0.0f, 120}, Case{0.5f, 60}, Case{1.0f, 0}})
    {
        fake.mCurrentValue = c.value;
        juce::Image image(juce::Image::ARGB, 40, 200, true);
        juce::Graphics g(image);
        fake.Paint(g);
        // Alpha is probed on the first and last cursor rows and just outside them, which pins both
        // position and height.
        EXPECT_EQ(image.getPixelAt(20, c.top).getAlpha(), 255) << c.value;
        EXPECT_EQ(image.getPixelAt(20, c.top + 79).getAlpha(), 255) << c.value;
        // At value 1 the cursor touches the upper edge and at 0 the lower one, leaving no row
        // beyond it to probe.
        if (c.top > 0)
            EXPECT_EQ(image.getPixelAt(20, c.top - 1).getAlpha(), 0) << c.value;
        if (c.top + 80 < 200)
            EXPECT_EQ(image.getPixelAt(20, c.top + 80).getAlpha(), 0) << c.value;
    }
}

// This fader names no cursor image, so the picture handed to Paint must stay transparent.
TEST_F(KnobMoverTest, ABarSliderStandInDrawsNothing)
{
    Reset();
    ASSERT_TRUE(Build(R"(<smartcomponent title="overlay" x="0" y="0" w="300" h="200"/>
        <fader title="bar" x="10" y="10" w="40" h="200" param="1" style="kVerticalBar"/>)",
                      R"(<knob-mover title="mover" component="overlay" time-ms="500" nb-step="4" type="show">
                           <knob title="bar"/></knob-mover>)"))
        << mBuilder->GetLastError();
    FakeSlider& fake = *ActionAs<KnobMover>("mover")->GetFakeSliders()[0];
    juce::Image image(juce::Image::ARGB, 40, 200, true);
    juce::Graphics g(image);
    fake.Paint(g);
    for (int y = 0; y < 200; y += 10)
        EXPECT_EQ(image.getPixelAt(20, y).getAlpha(), 0) << y;
}

TEST_F(KnobMoverTest, ATargetDestroyedFirstTakesTheStandInsWithIt)
{
    KnobMover* mover = BuildMover("show", 10);
    ASSERT_NE(mover, nullptr) << mBuilder->GetLastError();
    mover->StartAnimation();
    Destroy("overlay");
    EXPECT_TRUE(mover->GetFakeSliders().empty());
    EXPECT_FALSE(mover->isTimerRunning());
    // Nothing is checked after these two calls: they must simply return without a target.
    mover->StartAnimation();
    mover->timerCallback();
}

// Each element carries a single fault, so the message points at one check. The titles label and f1
// exist in the panel on purpose: label is found but is not a slider, and f1 is refused for its
// node name.
TEST_F(KnobMoverTest, CreationErrorsNameTheirCause)
{
    struct Case
    {
        const char* element;
        const char* error;
    };
    const Case cases[] = {
        {R"(<knob-mover title="m" time-ms="500" nb-step="4" type="show"/>)",
         "Attribute (component) required not defined"},
        {R"(<knob-mover title="m" component="ghost" time-ms="500" nb-step="4" type="show"/>)",
         "Widget (ghost) not found on node knob-mover"},
        {R"(<knob-mover title="m" component="overlay" nb-step="4" type="show"/>)",
         "Attribute (time-ms) required not defined"},
        {R"(<knob-mover title="m" component="overlay" time-ms="500" type="show"/>)",
         "Attribute (nb-step) required not defined"},
        {R"(<knob-mover title="m" component="overlay" time-ms="500" nb-step="4" type="fade"/>)",
         "Invalid type for knob mover: valid types are 'show' and 'hide'."},
        {R"(<knob-mover title="m" component="overlay" time-ms="500" nb-step="0" type="show"/>)",
         "nb-step must be at least 1"},
        {R"(<knob-mover title="m" component="overlay" time-ms="500" nb-step="4" type="show"><knob/></knob-mover>)",
         "Attribute (title) required not defined"},
        {R"(<knob-mover title="m" component="overlay" time-ms="500" nb-step="4" type="show"><knob title="x"/></knob-mover>)",
         "The child component x has not been found."},
        {R"(<knob-mover title="m" component="overlay" time-ms="500" nb-step="4" type="show"><knob title="label"/></knob-mover>)",
         "The child component label is not a slider."},
        {R"(<knob-mover title="m" component="overlay" time-ms="500" nb-step="4" type="show"><button title="f1"/></knob-mover>)",
         "[Fake Animator] Unknown node button"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildError(Panel(), c.element);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.element << "\n" << error;
    }
}

} // namespace
