/*
 * Builds step sequencers from generated XML and checks how they read parameters, refuse bad
 * markup, edit steps with the mouse and paint. A shared fixture fills the parameter table, writes
 * the markup and replays press, drag and release on the slider of one step, from which the
 * sequencer edits the others. Results are read back as parameter values, as the table's log of
 * gestures and writes, and as colours, bounds or pixels. Tests that need several sequencers
 * replace root and builder together, because the builder is made with a pointer to the root.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/bareditors/StepSequencer.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"
#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Slider;
using Velkaro::JuceVelkaroLib::StepSequencer;

// Parameters: 1 length, 2 play step, 3.. links, then accents; the step
// sliders' values from 40 on. Steps are 20 px wide, the sequencer 100 px high.
class StepSequencerTest : public WidgetFixture
{
protected:
    static constexpr std::uint32_t kLength = 1;
    static constexpr std::uint32_t kPlay = 2;
    static constexpr std::uint32_t kFirstLink = 3;
    // Steps start at 40 to stay clear of the 2 + 2n ids bound for n steps. The largest sequence
    // here, 12 steps, binds 1 to 26 and uses 40 to 51, all inside the ids 1 to 59 that SetUp
    // fills.
    static constexpr std::uint32_t kFirstStep = 40;

    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 1; id < 60; ++id)
            mTable.parameters[id] = WidgetParam{"p" + std::to_string(id)};
        // Full length keeps all steps active until a test lowers this parameter.
        mTable.parameters[kLength].value = 1.0f;
    }

    // N steps, ids bound in order; sliders is the number of step children.
    std::string Xml(int steps, int sliders, const std::string& attributes, int idCount,
                    const std::string& step = R"(knob style="kVerticalBar")")
    {
        std::string xml = R"(<step-sequencer title="seq" x="0" y="0" w=")" + std::to_string(20 * steps) +
                          R"(" h="100" max-step=")" + std::to_string(steps) + "\" " + attributes + ">";
        // idCount is independent of steps, so a test can bind too few parameters. With links and
        // accents the full set is 2 + 2n, thus 10 ids for 4 steps.
        for (int i = 0; i < idCount; ++i)
            xml += R"(<multiple_params param=")" + std::to_string(1 + i) + "\"/>";
        // step follows the opening bracket directly, so it may carry attributes behind the element
        // name. The fixed foreground gives the colour tests a known value for a step in its normal
        // state.
        for (int i = 0; i < sliders; ++i)
            xml += "<" + step + R"( title="s)" + std::to_string(i) + R"(" x=")" + std::to_string(20 * i) +
                   R"(" y="0" w="20" h="100" fg-color="ff102030" param=")" + std::to_string(kFirstStep + i) +
                   "\"/>";
        return xml + "</step-sequencer>";
    }

    // Returns null on failure. It uses EXPECT because GoogleTest's fatal assertions need a
    // function that returns void, so callers must check the pointer themselves.
    StepSequencer* BuildSequencer(int steps, const std::string& attributes = "")
    {
        const bool built = Build(Xml(steps, steps, attributes, 2 + 2 * steps));
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        if (!built)
            return nullptr;
        // Drops whatever building logged, so that the log starts with the test's own edits.
        mTable.log.clear();
        return Widget<StepSequencer>("seq");
    }

    Slider* Step(int i) { return Widget<Slider>("s" + std::to_string(i)); }
    float StepValue(int i) { return mTable.parameters[kFirstStep + static_cast<std::uint32_t>(i)].value; }

    // Press on step `from` at height y0, drag to step `to` at y1 (positions
    // in the pressed slider), release.
    void Gesture(int from, float y0, int to, float y1,
                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // JUCE keeps sending drag and release to the pressed component, so the target is given in
        // its coordinates. From step 6 to step 2 the x goes from 10 to 10 + 20 x (2 - 6) = -70,
        // which is 50 in the sequencer, the middle of step 2.
        Slider& pressed = *Step(from);
        const juce::Point<float> down(10.0f, y0);
        pressed.mouseDown(MouseAt(pressed, down.x, down.y, mods));
        pressed.mouseDrag(
            MouseAt(pressed, down.x + 20.0f * static_cast<float>(to - from), y1, mods, 1, down));
        pressed.mouseUp(MouseAt(pressed, down.x + 20.0f * static_cast<float>(to - from), y1, mods, 1, down));
    }

    std::vector<std::string> Writes() const
    {
        std::vector<std::string> writes;
        // rfind with start position 0 can match only at the beginning, so this is a prefix test;
        // lines such as begin are left out.
        for (const std::string& line : mTable.log)
            if (line.rfind("set ", 0) == 0)
                writes.push_back(line);
        return writes;
    }
};

TEST_F(StepSequencerTest, CreationRefusesTooFewStepsParametersOrSliders)
{
    struct Case
    {
        int steps;
        int sliders;
        std::string attributes;
        int ids;
        std::string error;
    };
    // Two steps need 2 + 2 + 2 = 6 ids: with 5 the accents run short, with 3 already the links.
    // With links off, four steps still need 2 + 4 = 6, so 5 is refused too. Eight steps with 18
    // ids have enough parameters, and only the 4 sliders are wrong.
    const std::vector<Case> cases = {
        {1, 1, "", 4, "Invalid number of steps, must be at least 2"},
        {2, 2, "", 5, "Not enough accent parameters given"},
        {2, 2, "", 3, "Not enough link parameters given"},
        {4, 4, R"(link="0")", 5, "Not enough accent parameters given"},
        {8, 4, "", 18, "Incompatible number of steps and sliders in sequencer"},
        {4, 4, R"(link="yes")", 10, "link"},
        {4, 4, R"(min-step="two")", 10, "not an integer"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // A fresh root and builder per row keep a failed build from affecting the next one. The
        // registries are set on a builder, so each new one needs them again.
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        EXPECT_FALSE(Build(Xml(c.steps, c.sliders, c.attributes, c.ids)));
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
    // Two steps with link and accent on: six parameters are enough.
    mRoot = std::make_unique<SmartComponent>("root");
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    EXPECT_TRUE(Build(Xml(2, 2, "", 6))) << mBuilder->GetLastError();
}

TEST_F(StepSequencerTest, EveryBoundParameterTakesPartInMidiLearn)
{
    // The flag is set in the table before the build, and the last check expects the sequencer's
    // own assignable to have taken it over.
    mTable.parameters[kLength].midiAssignable = true;
    StepSequencer* seq = BuildSequencer(2);
    ASSERT_NE(seq, nullptr);
    for (const std::uint32_t id : {kLength, kPlay})
        EXPECT_EQ(seq->GetMidiAssignable(id)->GetComponent(), seq) << id;
    EXPECT_TRUE(seq->GetMidiAssignable(kLength)->IsAssignable()) << "read from the parameter";
}

TEST_F(StepSequencerTest, LengthAndPlayStepFollowTheirParameters)
{
    StepSequencer* seq = BuildSequencer(8, R"(min-step="2")");
    ASSERT_NE(seq, nullptr);
    struct Case
    {
        float length, play;
        std::int64_t expectedLength, expectedPlay;
    };
    // Length runs from min-step to the step count and rounds: 0.5 gives 2 + 0.5 x 6 = 5, and 0.25
    // gives 3.5, expected as 4. The play step runs from 0 to 7, so 0.3 gives 2.1 and thus 2.
    const Case cases[] = {{0.5f, 0.0f, 5, 0}, {1.0f, 1.0f, 8, 7}, {0.0f, 0.3f, 2, 2}, {0.25f, 0.0f, 4, 0}};
    for (const Case& c : cases)
    {
        mBuilder->Change(kLength, c.length);
        mBuilder->Change(kPlay, c.play);
        EXPECT_EQ(seq->GetLength(), c.expectedLength);
        EXPECT_EQ(seq->GetPlayStep(), c.expectedPlay);
    }
}

TEST_F(StepSequencerTest, StepsShowPlayingAccentAndLinkState)
{
    // With four steps the links take ids 3 to 6 and the accents 7 to 10, so 3 + 4 + 1 = 8 is the
    // accent of step 1. The accent, current and normal colours differ, so a step's state can be
    // told from its colour.
    StepSequencer* seq = BuildSequencer(4, R"(accent-color="ffff0000" current-color="ff00ff00")");
    ASSERT_NE(seq, nullptr);
    mBuilder->Change(kPlay, 0.5f);              // step 2 plays
    mBuilder->Change(kFirstLink + 4 + 1, 1.0f); // step 1 accented
    mBuilder->Change(kFirstLink + 0, 1.0f);     // step 0 linked to step 1
    mBuilder->Change(kFirstLink + 3, 1.0f);     // the last step has nothing to reach
    EXPECT_EQ(Step(0)->GetForegroundColour(), juce::Colour(0xff102030u));
    EXPECT_EQ(Step(1)->GetForegroundColour(), juce::Colour(0xffff0000u));
    EXPECT_EQ(Step(2)->GetForegroundColour(), juce::Colour(0xff00ff00u));
    EXPECT_EQ(Step(0)->getWidth(), 20); // already touching the next step
    EXPECT_EQ(Step(3)->getWidth(), 20);
    (void)seq;
}

// Steps narrower than their spacing leave an 8 px gap for a link to close; the ones Xml makes
// already touch. Step 0 begins at 0 and step 1 at 20, so the linked width is 20.
TEST_F(StepSequencerTest, ALinkedStepStretchesToTheNextAndAnUnlinkedOneKeepsItsWidth)
{
    // Three 12 px steps, 20 px apart.
    std::string xml = R"(<step-sequencer title="seq" x="0" y="0" w="60" h="100" max-step="3">)";
    for (int i = 0; i < 8; ++i)
        xml += R"(<multiple_params param=")" + std::to_string(1 + i) + "\"/>";
    for (int i = 0; i < 3; ++i)
        xml += R"(<knob style="kVerticalBar" title="s)" + std::to_string(i) + R"(" x=")" +
               std::to_string(20 * i) + R"(" y="0" w="12" h="100" param=")" + std::to_string(kFirstStep + i) +
               "\"/>";
    ASSERT_TRUE(Build(xml + "</step-sequencer>")) << mBuilder->GetLastError();
    mBuilder->Change(kFirstLink + 0, 1.0f);
    EXPECT_EQ(Step(0)->getWidth(), 20) << "reaches step 1";
    EXPECT_EQ(Step(1)->getWidth(), 12);
    // Clearing the link must bring back the 12 px of the markup, so stretching must not lose the
    // original width.
    mBuilder->Change(kFirstLink + 0, 0.0f);
    EXPECT_EQ(Step(0)->getWidth(), 12) << "unlinked, back to its own width";
}

// A step begins at its left edge: the pixel column where step 1 starts is
// step 1's, the one before it step 0's; left of every step is step 0 and
// right of them the last step.
TEST_F(StepSequencerTest, TheStepUnderThePointerBeginsAtItsLeftEdge)
{
    StepSequencer* seq = BuildSequencer(4);
    ASSERT_NE(seq, nullptr);
    struct Case
    {
        int x;
        std::int64_t step;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{19, 0}, Case{20, 1}, Case{39, 1}, Case{40, 2},
                          Case{60, 3}, Case{500, 3}})
        EXPECT_EQ(seq->StepAt(c.x), c.step) << c.x;
}

TEST_F(StepSequencerTest, ToolsWriteStepsInOrderInsideOneGesturePerStep)
{
    StepSequencer* seq = BuildSequencer(8);
    ASSERT_NE(seq, nullptr);

    // Line from step 6 at the top to step 2 at the bottom, ascending.
    seq->SelectCurrentTool(StepSequencer::kLine);
    // The drag runs from right to left, yet the writes must come in ascending step order. y 0 is
    // value 1 and y 100 is value 0, so the line rises by 0.25 per step from step 2 to step 6.
    Gesture(6, 0.0f, 2, 100.0f);
    for (int i = 2; i <= 6; ++i)
        EXPECT_FLOAT_EQ(StepValue(i), 0.25f * static_cast<float>(i - 2)) << i;
    const std::vector<std::string> last = {"set 42 0.000", "set 43 0.250", "set 44 0.500", "set 45 0.750",
                                           "set 46 1.000"};
    // Only the last five writes are compared, since the press may already have written step 6
    // before the drag draws the line.
    const std::vector<std::string> writes = Writes();
    ASSERT_GE(writes.size(), last.size());
    EXPECT_EQ(std::vector<std::string>(writes.end() - 5, writes.end()), last);
    ExpectBalancedGestures(mTable.log);
    // A step written more than once stays in the gesture opened at its first touch, hence one
    // begin each; the release then ends them all.
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(std::count(mTable.log.begin(), mTable.log.end(), "begin " + std::to_string(kFirstStep + i)),
                  1)
            << i;
    EXPECT_EQ(seq->GetTouchedStepCount(), 0u);

    // Draw: the pressed step takes the height; the centre tool 0.5.
    mTable.log.clear();
    seq->SelectCurrentTool(StepSequencer::kDraw);
    // y 25 of 100 gives 1 - 0.25 = 0.75. The centre gesture below runs at y 0, which would draw 1,
    // so its 0.5 shows that this tool ignores the height.
    Gesture(0, 25.0f, 0, 25.0f);
    EXPECT_FLOAT_EQ(StepValue(0), 0.75f);
    seq->SelectCurrentTool(StepSequencer::kCentre);
    Gesture(1, 0.0f, 3, 0.0f);
    EXPECT_FLOAT_EQ(StepValue(1), 0.5f);
    EXPECT_FLOAT_EQ(StepValue(3), 0.5f);
    ExpectBalancedGestures(mTable.log);

    // Tools outside 0..2 are ignored.
    for (int bad : {3, -1})
    {
        seq->SelectCurrentTool(bad);
        EXPECT_EQ(seq->GetCurrentTool(), StepSequencer::kCentre);
    }
}

TEST_F(StepSequencerTest, SliderViewStepsTakeToolValuesInOneGestureEach)
{
    ASSERT_TRUE(Build(Xml(4, 4, "", 10, "softbar"))) << mBuilder->GetLastError();
    auto* seq = Widget<StepSequencer>("seq");
    ASSERT_NE(seq, nullptr);
    mTable.log.clear();
    seq->SelectCurrentTool(StepSequencer::kLine);
    // These steps are reached as SmartComponent, not as Slider. The drag ends at x 70, in step 3,
    // at the top, so the line gives 0, 1/3, 2/3 and 1.
    SmartComponent& pressed = *Component("s0");
    const juce::Point<float> down(10.0f, 100.0f);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    pressed.mouseDown(MouseAt(pressed, down.x, down.y, left));
    pressed.mouseDrag(MouseAt(pressed, 70.0f, 0.0f, left, 1, down));
    pressed.mouseUp(MouseAt(pressed, 70.0f, 0.0f, left, 1, down));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(StepValue(i), static_cast<float>(i) / 3.0f, 1e-3f) << i;
    ExpectBalancedGestures(mTable.log);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::count(mTable.log.begin(), mTable.log.end(), "begin " + std::to_string(kFirstStep + i)),
                  1)
            << i;
}

TEST_F(StepSequencerTest, WithoutLinkOrAccentAShortParameterListIsNotReadPastItsEnd)
{
    // Only the length is bound. With links and accents off the play step may be absent and then
    // stays 0.
    ASSERT_TRUE(Build(Xml(4, 4, R"(link="0" accent="0")", 1))) << mBuilder->GetLastError();
    auto* seq = Widget<StepSequencer>("seq");
    ASSERT_NE(seq, nullptr);
    mBuilder->Change(kLength, 0.5f);
    EXPECT_EQ(seq->GetLength(), 2);
    EXPECT_EQ(seq->GetPlayStep(), 0);
}

TEST_F(StepSequencerTest, LineDraggedBackKeepsStepsBeyondTheNewEnd)
{
    StepSequencer* seq = BuildSequencer(8);
    ASSERT_NE(seq, nullptr);
    seq->SelectCurrentTool(StepSequencer::kLine);
    Slider& pressed = *Step(0);
    const juce::Point<float> down(10.0f, 100.0f);
    pressed.mouseDown(MouseAt(pressed, down.x, down.y, juce::ModifierKeys::leftButtonModifier));
    // The first line ends at x 90, in step 4, and gives 0, 0.25, 0.5, 0.75, 1. The second ends at
    // x 50, in step 2, and rewrites steps 0 to 2 as 0, 0.5, 1, so step 3 still has 0.75.
    pressed.mouseDrag(MouseAt(pressed, 10.0f + 80.0f, 0.0f, juce::ModifierKeys::leftButtonModifier, 1, down));
    pressed.mouseDrag(MouseAt(pressed, 10.0f + 40.0f, 0.0f, juce::ModifierKeys::leftButtonModifier, 1, down));
    pressed.mouseUp(MouseAt(pressed, 10.0f + 40.0f, 0.0f, juce::ModifierKeys::leftButtonModifier, 1, down));
    EXPECT_FLOAT_EQ(StepValue(2), 1.0f);
    EXPECT_FLOAT_EQ(StepValue(4), 1.0f); // from the first, longer line
    EXPECT_FLOAT_EQ(StepValue(3), 0.75f);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(StepSequencerTest, PopupPressWithDrawToolLetsTheSliderDragItself)
{
    struct Case
    {
        int tool;
        bool sliderMode;
    };
    // A right press with the draw tool switches to kSliderMode until the release puts the chosen
    // tool back. Under the line and centre tools the same press changes no tool.
    const Case cases[] = {
        {StepSequencer::kDraw, true}, {StepSequencer::kLine, false}, {StepSequencer::kCentre, false}};
    for (const Case& c : cases)
    {
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        StepSequencer* seq = BuildSequencer(4);
        ASSERT_NE(seq, nullptr);
        seq->SelectCurrentTool(c.tool);
        const auto right = juce::ModifierKeys::rightButtonModifier;
        Slider& pressed = *Step(1);
        pressed.mouseDown(MouseAt(pressed, 10.0f, 50.0f, right));
        EXPECT_EQ(seq->GetCurrentTool() == StepSequencer::kSliderMode, c.sliderMode) << c.tool;
        pressed.mouseUp(MouseAt(pressed, 10.0f, 50.0f, right));
        EXPECT_EQ(seq->GetCurrentTool(), c.tool);
        ExpectBalancedGestures(mTable.log);
    }
}

TEST_F(StepSequencerTest, EraseAndRandomizeCloseTheirGesturesAtTheNextRelease)
{
    StepSequencer* seq = BuildSequencer(4);
    ASSERT_NE(seq, nullptr);
    ASSERT_TRUE(seq->HasRegisteredSlot("EraseAll"));
    // Neither call comes with a mouse press, so their gestures stay open. The count after both is
    // 4 and not 8, as a step counts once however often it is written; the next press and release
    // closes all four.
    seq->Randomize();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE(StepValue(i), 0.0f);
        EXPECT_LT(StepValue(i), 1.0f);
    }
    seq->EraseAll();
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(StepValue(i), 0.5f);
    EXPECT_EQ(seq->GetTouchedStepCount(), 4u);
    Gesture(0, 50.0f, 0, 50.0f);
    EXPECT_EQ(seq->GetTouchedStepCount(), 0u);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(StepSequencerTest, BackgroundGroupsOfFourAlternateUnlessUniform)
{
    for (bool uniform : {false, true})
    {
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        // An opaque step background, so that the dimmed groups differ.
        ASSERT_TRUE(Build(Xml(12, 12, uniform ? R"(uniform-steps-color="1")" : "", 26,
                              R"(knob style="kVerticalBar" bg-color="ff405060")")))
            << mBuilder->GetLastError();
        auto* seq = Widget<StepSequencer>("seq");
        ASSERT_NE(seq, nullptr);
        const juce::Colour bg = Step(0)->GetBackgroundColour();
        ASSERT_EQ(bg, juce::Colour(0xff405060u));
        const std::vector<juce::Colour> colours = seq->GetStepBackgrounds();
        ASSERT_EQ(colours.size(), 12u);
        // i / 4 is the group, so of the 12 steps only group 1, steps 4 to 7, is dimmed; groups 0
        // and 2 keep the plain colour.
        const juce::Colour dim = bg.withAlpha(static_cast<juce::uint8>(153)); // 60 % of 255
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(colours[static_cast<std::size_t>(i)], (!uniform && i / 4 == 1) ? dim : bg) << i;
    }
}

TEST_F(StepSequencerTest, PaintsTrailAndCoverInsideTheSteps)
{
    StepSequencer* seq = BuildSequencer(8, R"(min-step="0" axis-color="ff0000ff" gradient-alpha="1")");
    ASSERT_NE(seq, nullptr);
    // 0.5 x 8 = 4 active steps put the start of the cover at x 80, and playing step 2 ends at x
    // 60. Between them neither is drawn, which is why x 70 is sampled for the bare axis and for
    // empty pixels.
    mBuilder->Change(kLength, 0.5f); // steps 4..7 inactive
    mBuilder->Change(kPlay, 0.3f);   // step 2: the trail starts at x 0
    // The image starts fully transparent, so an alpha of 0 means that nothing was painted there. y
    // 10 keeps clear of the axis at y 50.
    juce::Image image(juce::Image::ARGB, seq->getWidth(), seq->getHeight(), true);
    juce::Graphics g(image);
    seq->PaintDebugFrame(g);
    // Just left of the playing step's right edge the trail is the axis colour.
    EXPECT_GT(image.getPixelAt(58, 10).getBlue(), 200);
    // While one of the first five steps plays, the trail starts at x 0.
    EXPECT_GT(image.getPixelAt(0, 10).getAlpha(), 0);
    // The cover in the first step's disable colour from step 4 on, not before.
    const juce::Colour cover = seq->GetAttachedComponent(0)->GetDisableColour();
    EXPECT_NEAR(image.getPixelAt(100, 10).getAlpha(), cover.getAlpha(), 1);
    EXPECT_EQ(image.getPixelAt(70, 10).getAlpha(), 0);
    // Without glow-on-axis the axis is a plain 2 px line at half height.
    EXPECT_GT(image.getPixelAt(70, 50).getBlue(), 200);
    EXPECT_EQ(image.getPixelAt(70, 44).getAlpha(), 0);
}

// The trail's bright end takes gradient-alpha as its opacity, saturating
// outside 0..1; with draw-gradient off the alpha is not even read.
TEST_F(StepSequencerTest, TrailOpacityFollowsGradientAlphaAndSaturates)
{
    struct Case
    {
        std::string alpha;
        int expected;
    };
    // The expected alpha is the opacity times 255, so 0.5 gives 127; without the attribute it is
    // 76, about 30 %. The sampled pixel is slightly below the full value, at most 255 x 0.015 =
    // 3.8 levels, which the tolerance of 4 covers.
    const Case cases[] = {{"", 76},
                          {R"(gradient-alpha="0.5")", 127},
                          {R"(gradient-alpha="1.5")", 255},
                          {R"(gradient-alpha="-0.5")", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        StepSequencer* seq = BuildSequencer(8, R"(axis-color="ff0000ff" )" + c.alpha);
        ASSERT_NE(seq, nullptr);
        mBuilder->Change(kPlay, 0.3f); // step 2, right edge at x 60
        juce::Image image(juce::Image::ARGB, seq->getWidth(), seq->getHeight(), true);
        juce::Graphics g(image);
        seq->PaintDebugFrame(g);
        // 1.5 % short of the bright end.
        EXPECT_NEAR(image.getPixelAt(59, 10).getAlpha(), c.expected, 4);
    }
    mRoot = std::make_unique<SmartComponent>("root");
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    // "bright" is no number, so the build can succeed only if the attribute goes unread.
    EXPECT_NE(BuildSequencer(4, R"(draw-gradient="0" gradient-alpha="bright")"), nullptr);
}

// A press above the sequencer (a slider that reaches outside it) edits nothing.
TEST_F(StepSequencerTest, APressAboveTheStepsEditsNothing)
{
    StepSequencer* seq = BuildSequencer(4);
    ASSERT_NE(seq, nullptr);
    Slider& pressed = *Step(1);
    // As a height, y -5 would mean 1.05; the press is dropped, not limited to 1. The later press
    // at y 25 shows that the step still takes edits.
    pressed.mouseDown(MouseAt(pressed, 10.0f, -5.0f));
    pressed.mouseUp(MouseAt(pressed, 10.0f, -5.0f));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(seq->GetTouchedStepCount(), 0u);
    pressed.mouseDown(MouseAt(pressed, 10.0f, 25.0f));
    pressed.mouseUp(MouseAt(pressed, 10.0f, 25.0f));
    EXPECT_FLOAT_EQ(StepValue(1), 0.75f);
}

// While the pointer is over other steps, the pressed one shows neither hover
// nor its parameter tooltip; the release gives the tooltip back.
TEST_F(StepSequencerTest, DraggingOntoOtherStepsEndsThePressedStepsHoverAndTooltip)
{
    struct ExitCounter : Velkaro::JuceVelkaroLib::DeclarativeUI::ISmartComponentListener
    {
        ExitCounter() : ISmartComponentListener("exits") {}
        void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
        void MouseExited(SmartComponent*, const juce::MouseEvent&) override { ++exits; }
        int exits = 0;
    };
    StepSequencer* seq = BuildSequencer(4);
    ASSERT_NE(seq, nullptr);
    Slider& pressed = *Step(1);
    ExitCounter counter;
    pressed.AddListener(&counter);
    const juce::Point<float> down(10.0f, 50.0f);
    pressed.mouseDown(MouseAt(pressed, down.x, down.y));
    pressed.mouseDrag(MouseAt(pressed, 15.0f, 40.0f, juce::ModifierKeys::leftButtonModifier, 1, down));
    EXPECT_TRUE(pressed.GetShowParamTooltip()) << "still over its own step";
    EXPECT_EQ(counter.exits, 0);
    // x 50 in step 1 is 70 in the sequencer, which is step 3; the earlier x 15 was 35, still step
    // 1. One exit must have been reported by now, before the release.
    pressed.mouseDrag(MouseAt(pressed, 50.0f, 40.0f, juce::ModifierKeys::leftButtonModifier, 1, down));
    EXPECT_FALSE(pressed.GetShowParamTooltip());
    EXPECT_EQ(counter.exits, 1);
    pressed.mouseUp(MouseAt(pressed, 50.0f, 40.0f, juce::ModifierKeys::leftButtonModifier, 1, down));
    EXPECT_TRUE(pressed.GetShowParamTooltip());
    // The counter is a local and the slider outlives it, so it must be removed before the scope
    // ends.
    pressed.RemoveListener(&counter);
}

TEST_F(StepSequencerTest, DrawsStepsAccentsLinksTrailAndCoverAsStored)
{
    StepSequencer* seq =
        BuildSequencer(8, R"(accent-color="ffff4020" current-color="ff20c0ff" glow-on-axis="1")");
    ASSERT_NE(seq, nullptr);
    seq->setVisible(true);
    for (int i = 0; i < 8; ++i)
        mBuilder->Change(kFirstStep + static_cast<std::uint32_t>(i), static_cast<float>(i) / 7.0f);
    // With eight steps the accents begin at 3 + 8 = 11, so id 12 belongs to step 1. Below, 0.75 x
    // 8 = 6 steps are active, so the playing step 6 is also the first one under the cover.
    mBuilder->Change(kFirstLink + 8 + 1, 1.0f); // step 1 accented
    mBuilder->Change(kFirstLink + 4, 1.0f);     // step 4 reaches step 5
    mBuilder->Change(kPlay, 0.8f);              // step 6 plays
    mBuilder->Change(kLength, 0.75f);           // step 6 on is inactive
    const juce::Image image =
        SnapshotComparison::PaintWithNothingHovered(*seq, false, juce::Colour(0xff27272du));
    // A deliberate change to the drawing makes this fail until the stored picture is renewed.
    SnapshotComparison::ExpectMatchesStoredPicture(
        image, juce::File(juce::String(TAVORIN_TEST_DATA_DIR) + "/widgets/StepSequencer.png"),
        "StepSequencer.actual.png", 2);
}

} // namespace
