// The "animation" action built from GUI XML: held-back visibility changes,
// eased fades and frame images tick by tick on the test clock, the button
// and signal triggers, cancelling, looping, the real-time steps, the
// creation errors, and ticks that allocate nothing.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/Animation.h"
#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/actions/layout/EasingCurves.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::Animation;
using Velkaro::JuceVelkaroLib::AnimationClock;
using Velkaro::JuceVelkaroLib::ApplyEasing;
using Velkaro::JuceVelkaroLib::EasingType;

// Time as the action sees it. It stands still unless a test adds to it, and it is a global because
// the clock source is a plain function pointer that cannot carry a fixture.
std::int64_t gAnimationNowMs = 1000;
std::int64_t AnimationTestNow()
{
    return gAnimationNowMs;
}

// The panel serves the show and hide types; the on and off types need the button.
constexpr const char* kTargets = R"(<smartcomponent title="panel" x="0" y="0" w="100" h="40"/>
    <button title="btn" x="0" y="50" w="40" h="20"/>)";

// Every signal of the action "fade" lands in the journal.
constexpr const char* kSignalProbes = R"(<probe title="started"/><probe title="last"/><probe title="ended"/>
    <connect title="c1" src="fade" signal="AnimationStarted" dest="started" slot="Void"/>
    <connect title="c2" src="fade" signal="AnimationLastStep" dest="last" slot="Void"/>
    <connect title="c3" src="fade" signal="AnimationEnded" dest="ended" slot="Void"/>)";

// Runs are driven by calling timerCallback directly, one call for one tick, so no test waits for a
// real timer. The probes write the action's signals into mJournal, where their order can be
// compared.
class AnimationTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        // The source is shared by all animations of the process, so TearDown has to take it out
        // again before other tests run.
        AnimationClock::SetSource(&AnimationTestNow);
        gAnimationNowMs = 1000;
    }
    void TearDown() override
    {
        AnimationClock::SetSource(nullptr);
        ActionFixture::TearDown();
    }

    // The title must stay "fade", because the probe connections and ActionAs look the action up by
    // it. A second build within a test starts with an empty journal; pointers from the first build
    // must not be used after it.
    Animation* BuildAnimation(const std::string& attributes)
    {
        Reset();
        if (!Build(kTargets,
                   R"(<animation title="fade" component="panel" )" + attributes + "/>" + kSignalProbes))
            return nullptr;
        return ActionAs<Animation>("fade");
    }

    // Writes stem1.png up to the given count, numbered from 1 as the action expects. It must run
    // before the build, since a missing frame is a creation error.
    void WriteFrames(const std::string& stem, int count)
    {
        for (int i = 1; i <= count; ++i)
        {
            juce::Image image(juce::Image::ARGB, 4, 4, true);
            // Each frame gets its own blue, 40 for the first and 240 for the sixth. From a seventh
            // on, i * 40 would exceed 255 and run into the green bits. The temporary Graphics ends
            // with this statement, before the image is encoded.
            juce::Graphics(image).fillAll(juce::Colour(0xFF000000u | static_cast<juce::uint32>(i * 40)));
            juce::MemoryOutputStream stream;
            juce::PNGImageFormat().writeImageToStream(image, stream);
            ToolkitTest::WriteFile(
                mResources / (stem + std::to_string(i) + ".png"),
                std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
        }
    }

    // The first notification only records the state: hide, then show again.
    void Prime(SmartComponent& panel)
    {
        // This hide takes effect at once. The show that follows is the second change: it passes
        // straight through for a hide run, but starts the run when the type is show.
        panel.setVisible(false);
        panel.setVisible(true);
    }

    // A path without a slash is returned whole. Only the name is compared because the folder
    // depends on where the resources lie.
    static std::string FileOf(const std::string& path)
    {
        const std::size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
};

TEST_F(AnimationTest, AHideFadesOutBeforeTheTargetIsHidden)
{
    Animation* animation = BuildAnimation(R"(time-ms="300" nb-step="4" type="hide" alpha-fading="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    SmartComponent* panel = Component("panel");
    Prime(*panel);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(mJournal.empty()) << "the first change and a show of a hide run are not animated";

    // Opened after Prime, so the counts at the end cover one hide and one show. The hiding done by
    // the run itself must not log a further request.
    declarativeui_test::LogCapture log;
    panel->setVisible(false);
    EXPECT_TRUE(panel->isVisible()) << "held back while it fades";
    EXPECT_EQ(mJournal, (Journal{"started.Void"}));
    // Four steps have three gaps between them: 300 / 3 = 100 ms.
    EXPECT_EQ(animation->getTimerInterval(), 100);

    // Step k shows 1 - k / 3. The tolerance is one part in 255 because JUCE keeps a component's
    // alpha in eight bits.
    const float expected[] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    EXPECT_NEAR(panel->getAlpha(), expected[0], 1.0f / 255.0f);
    // Step 0 was drawn inside setVisible, so three ticks draw the remaining steps. The third
    // reaches alpha 0 and sends "AnimationLastStep", but the panel still counts as visible.
    for (int tick = 1; tick < 4; ++tick)
    {
        animation->timerCallback();
        EXPECT_NEAR(panel->getAlpha(), expected[tick], 1.0f / 255.0f) << tick;
        EXPECT_TRUE(panel->isVisible()) << tick;
    }
    EXPECT_EQ(mJournal, (Journal{"started.Void", "last.Void"}));
    // Ending takes a tick of its own, so the last step stays on screen for a full interval. Only
    // now is the panel really hidden; GetStep returns to -1 and the timer stops.
    animation->timerCallback();
    EXPECT_EQ(mJournal, (Journal{"started.Void", "last.Void", "ended.Void"}));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(animation->GetStep(), -1);
    EXPECT_FALSE(animation->isTimerRunning());

    // Shown again: at once, no run (a hide run animates only hiding).
    panel->setVisible(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(animation->GetStep(), -1);
    // Each request names the state asked for, the target and the action.
    for (const char* line :
         {"I'm visible 0 :panel for animation fade", "I'm visible 1 :panel for animation fade"})
        EXPECT_EQ(log.Count("gui", "notice", line), 1u) << line;
}

TEST_F(AnimationTest, TheFirstChangeOnlyRecordsUnlessAskedAndEqualRequestsAreRefused)
{
    Animation* animation = BuildAnimation(R"(time-ms="300" nb-step="4" type="hide" alpha-fading="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    SmartComponent* panel = Component("panel");
    panel->setVisible(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(mJournal.empty());
    // The recorded state is already hidden, so the request is dropped before it can start a run.
    panel->setVisible(false);
    EXPECT_EQ(animation->GetStep(), -1) << "equal to the recorded state: refused, nothing runs";

    // With this attribute the first change is animated as well: no Prime is needed and the panel
    // is held visible straight away.
    animation = BuildAnimation(
        R"(time-ms="300" nb-step="4" type="hide" alpha-fading="1" trig-even-on-first-time="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    panel = Component("panel");
    panel->setVisible(false);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(mJournal, (Journal{"started.Void"}));
}

TEST_F(AnimationTest, ShowingTheTargetDuringItsFadeOutEndsTheRunAndKeepsItShown)
{
    Animation* animation =
        BuildAnimation(R"(time-ms="300" nb-step="4" type="hide" alpha-fading="1" draw-as-image="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    SmartComponent* panel = Component("panel");
    Prime(*panel);
    panel->setVisible(false);
    animation->timerCallback();
    ASSERT_TRUE(animation->isTimerRunning());
    // While the run draws from a snapshot, the panel carries a cached image. It has to be removed
    // however the run ends, or the panel would keep drawing through it.
    EXPECT_NE(panel->getCachedComponentImage(), nullptr);

    // The panel still reports visible here because its hide is being held back. The request must
    // reach the action all the same, as it withdraws the pending hide.
    panel->setVisible(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(animation->isTimerRunning()) << "the fade-out under way ends";
    EXPECT_EQ(animation->GetStep(), -1);
    EXPECT_EQ(panel->getCachedComponentImage(), nullptr) << "its snapshot mode goes with it";

    panel->setVisible(false);
    // GetStep is 1 right after a start, since step 0 is drawn as part of starting. A run resumed
    // where the old one stopped would not give 1 here.
    EXPECT_EQ(animation->GetStep(), 1) << "the next hide fades out from the start";
}

TEST_F(AnimationTest, TheCurveShapesTheInterpolatedOpacity)
{
    // Given bounds, and a show's default fade, which starts at 0.
    const struct
    {
        const char* attributes;
        float positions[4];
    } cases[] = {
        {R"(time-ms="300" nb-step="4" type="show" alpha-begin="0.2" alpha-end="0.8" easing="InQuad")",
         {0.2f, 0.4f, 0.6f, 0.8f}},
        {R"(time-ms="300" nb-step="4" type="show" alpha-fading="1" easing="InQuad")",
         {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        Animation* animation = BuildAnimation(c.attributes);
        ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
        SmartComponent* panel = Component("panel");
        // The first change is only recorded; the show after it is the one that starts the run.
        panel->setVisible(false);
        panel->setVisible(true);
        EXPECT_TRUE(panel->isVisible()) << "a show makes the target visible first";
        for (int tick = 0; tick < 4; ++tick)
        {
            if (tick > 0)
                animation->timerCallback();
            EXPECT_NEAR(panel->getAlpha(), ApplyEasing(Velkaro::JuceVelkaroLib::kInQuad, c.positions[tick]),
                        1.0f / 255.0f)
                << c.attributes << " tick " << tick;
        }
    }
}

TEST_F(AnimationTest, FramesArePlayedAsTheBackgroundAndTheOwnOneComesBack)
{
    WriteFrames("logo_", 4);
    WriteFrames("own_", 1);
    Reset();
    ASSERT_TRUE(Build(R"(<smartcomponent title="panel" x="0" y="0" w="100" h="40" bg-image="own_1.png"/>)",
                      R"(<animation title="fade" component="panel" time-ms="300" nb-step="4" type="hide"
                          img-path="logo_" reverse="1"/>)"))
        << mBuilder->GetLastError();
    auto* animation = ActionAs<Animation>("fade");
    ASSERT_NE(animation, nullptr);
    SmartComponent* panel = Component("panel");
    // Frames are registered on the target at creation, under a key joined from the action's title,
    // the attribute name and a number.
    EXPECT_TRUE(panel->HasImage("fadeimg-path2"));
    // The step index counts from 0 and the file names from 1, so step 0 belongs to file 1.
    EXPECT_EQ(FileOf(animation->FrameFile({300, 4, "hide", "logo_", ".png"}, 0)), "logo_1.png");
    Prime(*panel);
    panel->setVisible(false);
    // The first frame is already set when setVisible returns. With reverse on, that is file 4, and
    // the three ticks go down to file 1.
    std::vector<std::string> shown{FileOf(panel->GetBackgroundImagePath())};
    for (int tick = 1; tick < 4; ++tick)
    {
        animation->timerCallback();
        shown.push_back(FileOf(panel->GetBackgroundImagePath()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"logo_4.png", "logo_3.png", "logo_2.png", "logo_1.png"}));
    // The ending tick restores the background the panel had before the run.
    animation->timerCallback();
    EXPECT_EQ(FileOf(panel->GetBackgroundImagePath()), "own_1.png");

    // Drawn from its snapshot, the target keeps its own background: the
    // frames are not applied.
    Reset();
    ASSERT_TRUE(Build(R"(<smartcomponent title="panel" x="0" y="0" w="100" h="40" bg-image="own_1.png"/>)",
                      R"(<animation title="fade" component="panel" time-ms="300" nb-step="4" type="hide"
                          img-path="logo_" draw-as-image="1"/>)"))
        << mBuilder->GetLastError();
    animation = ActionAs<Animation>("fade");
    ASSERT_NE(animation, nullptr);
    panel = Component("panel");
    Prime(*panel);
    panel->setVisible(false);
    // The checks cover the start and the three ticks that draw steps 1 to 3. The fourth tick ends
    // the run after the last check.
    for (int tick = 0; tick < 4; ++tick)
    {
        EXPECT_EQ(FileOf(panel->GetBackgroundImagePath()), "own_1.png") << tick;
        animation->timerCallback();
    }
}

// Guards the cost of a tick in mid-run, with both a frame change and a fade going on. Anything in
// the tick path that builds a string or grows a container would make the count differ from 0.
TEST_F(AnimationTest, TicksOfARunAllocateNothing)
{
    WriteFrames("logo_", 6);
    Animation* animation =
        BuildAnimation(R"(time-ms="500" nb-step="6" type="hide" img-path="logo_" alpha-fading="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    SmartComponent* panel = Component("panel");
    Prime(*panel);
    panel->setVisible(false);
    animation->timerCallback(); // the first frame of the run names the background
    // Counting begins here. Step 0 was drawn by the start and step 1 by the tick above, so the
    // three counted ticks draw steps 2 to 4 of 0 to 5; the last step and the ending are left out.
    Velkaro::Testing::ScopedThreadAllocationCount count;
    animation->timerCallback();
    animation->timerCallback();
    animation->timerCallback();
    EXPECT_EQ(count.GetCount(), 0u);
}

TEST_F(AnimationTest, CancelSwallowsOneStartAndTheSignalModeWaitsForTrig)
{
    Animation* animation = BuildAnimation(R"(time-ms="300" nb-step="4" type="hide" alpha-fading="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    SmartComponent* panel = Component("panel");
    Prime(*panel);
    // Called while nothing runs, the slot arms a flag that uses up the next start. The hide below
    // is refused, the panel stays visible and the flag is cleared again.
    ASSERT_TRUE(CallSlot<e_void_void>(*animation, "CancelAnimation"));
    panel->setVisible(false);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(mJournal.empty());
    EXPECT_FALSE(animation->IsCancelled());
    // The same request works now, so the swallowed one was not recorded as the new state. Had it
    // been, this call would be refused as equal.
    panel->setVisible(false);
    EXPECT_EQ(mJournal, (Journal{"started.Void"}));

    animation =
        BuildAnimation(R"(time-ms="300" nb-step="4" type="hide" alpha-fading="1" trig-on-signal="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    panel = Component("panel");
    Prime(*panel);
    // The hide is held back although no run begins. The panel remains visible until
    // "TrigAnimation" starts the fade and that fade ends.
    panel->setVisible(false);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(mJournal.empty()) << "waits for the signal";
    ASSERT_TRUE(CallSlot<e_void_void>(*animation, "TrigAnimation"));
    EXPECT_EQ(mJournal, (Journal{"started.Void"}));
    // Three ticks draw steps 1 to 3 and the fourth ends the run, which hides the panel.
    for (int tick = 0; tick < 4; ++tick)
        animation->timerCallback();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(AnimationTest, AButtonRunFollowsItsToggleWithoutTouchingVisibility)
{
    Reset();
    ASSERT_TRUE(
        Build(kTargets, std::string(R"(<animation title="fade" component="btn" time-ms="300" nb-step="4"
                                                type="on" alpha-fading="1"/>)") +
                            kSignalProbes))
        << mBuilder->GetLastError();
    auto* animation = ActionAs<Animation>("fade");
    auto* button = dynamic_cast<Velkaro::JuceVelkaroLib::Button*>(Component("btn"));
    ASSERT_NE(button, nullptr);
    // No earlier change has to be recorded for a button: its first switch on starts the run.
    button->SetToggleState(true);
    EXPECT_EQ(animation->GetStep(), 1);
    EXPECT_TRUE(mJournal.empty()) << "no AnimationStarted for a button run";
    // Four ticks: three for the remaining steps, one for the ending. The button is still visible
    // afterwards, because a run that follows a toggle has no hide to carry out.
    for (int tick = 1; tick < 5; ++tick)
        animation->timerCallback();
    EXPECT_EQ(mJournal, (Journal{"last.Void", "ended.Void"}));
    EXPECT_TRUE(button->isVisible());
    button->SetToggleState(false);
    EXPECT_EQ(animation->GetStep(), -1) << "type on ignores the switch off";
}

// A button run follows the switch its type names and no other.
TEST_F(AnimationTest, EachButtonTypeRunsOnItsOwnSwitch)
{
    // Step 1 means that a run has started, -1 that the switch was ignored.
    const struct
    {
        const char* type;
        bool toggle;
        std::int32_t step;
    } cases[] = {{"on", true, 1}, {"on", false, -1}, {"off", false, 1}, {"off", true, -1}};
    for (const auto& c : cases)
    {
        Reset();
        ASSERT_TRUE(Build(kTargets, std::string(R"(<animation title="fade" component="btn" time-ms="300" )"
                                                R"(nb-step="4" alpha-fading="1" type=")") +
                                        c.type + "\"/>"))
            << mBuilder->GetLastError();
        auto* button = dynamic_cast<Velkaro::JuceVelkaroLib::Button*>(Component("btn"));
        ASSERT_NE(button, nullptr);
        // The switch the case makes is a change: start from the other state.
        button->SetToggleState(!c.toggle);
        auto* animation = ActionAs<Animation>("fade");
        // Going to the opposite state can itself start a run, as with type "on" when the case
        // switches off. That run is stopped and ticked to its end so it is not mistaken for the
        // one under test. Four ticks are enough; the bound of five keeps a run that never ends
        // from hanging the test.
        animation->stopTimer();
        for (int tick = 0; tick < 5 && animation->GetStep() >= 0; ++tick)
            animation->timerCallback();
        ASSERT_EQ(animation->GetStep(), -1) << c.type;
        button->SetToggleState(c.toggle);
        EXPECT_EQ(animation->GetStep(), c.step) << c.type << " switched " << c.toggle;
    }
}

// What a type does not animate happens at once; "TrigAnimation" before any
// request runs towards hidden.
TEST_F(AnimationTest, ChangesTheTypeDoesNotAnimateHappenAtOnce)
{
    Animation* animation = BuildAnimation(R"(time-ms="300" nb-step="4" type="show" alpha-fading="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    SmartComponent* panel = Component("panel");
    Prime(*panel); // hidden (recorded), then shown by a run
    // Lets the show run started by Prime finish. Its entries are then cleared from the journal, so
    // that a hide which wrongly started a run would stand out.
    for (int tick = 0; tick < 4; ++tick)
        animation->timerCallback();
    ASSERT_EQ(animation->GetStep(), -1);
    mJournal.clear();
    panel->setVisible(false);
    EXPECT_FALSE(panel->isVisible()) << "a show run does not hold a hide back";
    EXPECT_EQ(animation->GetStep(), -1);
    EXPECT_TRUE(mJournal.empty());

    animation =
        BuildAnimation(R"(time-ms="300" nb-step="4" type="hide" alpha-fading="1" trig-on-signal="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    panel = Component("panel");
    ASSERT_TRUE(panel->isVisible());
    // Neither Prime nor a setVisible came before, so the action has no requested state to follow.
    // The fade still ends with the panel hidden.
    ASSERT_TRUE(CallSlot<e_void_void>(*animation, "TrigAnimation"));
    EXPECT_EQ(mJournal, (Journal{"started.Void"}));
    for (int tick = 0; tick < 4; ++tick)
        animation->timerCallback();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(AnimationTest, RealTimeRunsSkipStepsAndEndOnTime)
{
    Animation* animation =
        BuildAnimation(R"(time-ms="400" nb-step="4" type="hide" alpha-fading="1" real-time="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    SmartComponent* panel = Component("panel");
    Prime(*panel);
    panel->setVisible(false);
    // The clock decides the step here and not the number of ticks: 250 of 400 ms over four steps
    // is 250 * 4 / 400 = 2.5. One tick therefore draws step 2, passing over step 1, and GetStep
    // names step 3 as the next.
    gAnimationNowMs += 250; // step 2.5: step 3 is never drawn
    animation->timerCallback();
    EXPECT_EQ(animation->GetStep(), 3);
    // 450 ms is past the 400 ms of the run, so this tick ends it. The journal has no "last.Void"
    // because the last step was never drawn; code that waits for "AnimationLastStep" cannot rely
    // on it in real time.
    gAnimationNowMs += 200;
    animation->timerCallback();
    EXPECT_EQ(mJournal, (Journal{"started.Void", "ended.Void"}));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(AnimationTest, ALoopingHideHidesAtEachEndAndStartsAgain)
{
    Animation* animation =
        BuildAnimation(R"(time-ms="300" nb-step="2" type="hide" alpha-fading="1" loop="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    SmartComponent* panel = Component("panel");
    Prime(*panel);
    panel->setVisible(false);
    // With two steps the first tick already draws the last one and the second ends the run.
    animation->timerCallback();
    animation->timerCallback(); // the end: hidden, then a new run
    EXPECT_FALSE(panel->isVisible());
    // The new run starts inside the ending tick, after "AnimationEnded", and has drawn its step 0.
    // It needs no new request, and the panel stays hidden while it plays.
    EXPECT_EQ(animation->GetStep(), 1);
    EXPECT_EQ(mJournal, (Journal{"started.Void", "last.Void", "ended.Void", "started.Void"}));
}

TEST_F(AnimationTest, ATargetDestroyedFirstLeavesTheActionIdle)
{
    Animation* animation = BuildAnimation(R"(time-ms="300" nb-step="4" type="hide" alpha-fading="1")");
    ASSERT_NE(animation, nullptr) << mBuilder->GetLastError();
    SmartComponent* panel = Component("panel");
    Prime(*panel);
    panel->setVisible(false);
    // The target goes away in the middle of a run. The action has to forget its pointer and stop
    // its timer, or the next tick would draw on a deleted component.
    Destroy("panel");
    EXPECT_EQ(animation->GetComponent(), nullptr);
    EXPECT_FALSE(animation->isTimerRunning());
    // A late tick and a trigger must both return with no target set. The slot is still found,
    // because the action outlives its target.
    animation->timerCallback();
    EXPECT_TRUE(CallSlot<e_void_void>(*animation, "TrigAnimation"));
}

TEST_F(AnimationTest, CreationErrorsNameTheirCause)
{
    // A stem no other test uses: the image manager remembers files found.
    WriteFrames("lone_", 2);
    struct Case
    {
        const char* element;
        const char* error;
    };
    // The first rows leave out or misname a single thing, so the error found can come from nowhere
    // else. With "lone_" two of four frames exist and the first missing one is named, lone_3.png;
    // with img-ext="gif" none match, so the search fails at file 1. The extension is given without
    // its dot. An nb-step that is no number gets the same message as one that is too small.
    const Case cases[] = {
        {R"(<animation title="fade" time-ms="300" nb-step="4" type="hide"/>)",
         "Attribute (component) required not defined"},
        {R"(<animation title="fade" component="nothing" time-ms="300" nb-step="4" type="hide"/>)",
         "Widget (nothing) not found on node animation"},
        {R"(<animation title="fade" component="panel" nb-step="4" type="hide"/>)",
         "Attribute (time-ms) required not defined"},
        {R"(<animation title="fade" component="panel" time-ms="300" type="hide"/>)",
         "Attribute (nb-step) required not defined"},
        {R"(<animation title="fade" component="panel" time-ms="300" nb-step="4"/>)",
         "Attribute (type) required not defined"},
        {R"(<animation title="fade" component="panel" time-ms="300" nb-step="4" type="on"/>)",
         "fade should be a button to have access to type on or off"},
        {R"(<animation title="fade" component="panel" time-ms="300" nb-step="4" type="off"/>)",
         "fade should be a button to have access to type on or off"},
        {R"(<animation title="fade" component="panel" time-ms="300" nb-step="4" type="blink"/>)",
         "Type not known for animation fade. Enabled are show or hide"},
        {R"(<animation title="fade" component="panel" time-ms="300" nb-step="4" type="hide" img-path="lone_"/>)",
         "Can't find image lone_3.png for animation. "},
        {R"(<animation title="fade" component="panel" time-ms="300" nb-step="2" type="hide" img-path="lone_"
            img-ext="gif"/>)",
         "Can't find image lone_1.gif for animation. "},
        {R"(<animation title="fade" component="panel" time-ms="300" nb-step="1" type="hide"/>)",
         "nb-step must be at least 2"},
        {R"(<animation title="fade" component="panel" time-ms="300" nb-step="x" type="hide"/>)",
         "nb-step must be at least 2"},
        {R"(<animation title="fade" component="panel" time-ms="300" nb-step="4" type="hide" loop="2"/>)",
         "loop"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildError(kTargets, c.element);
        // The expected text needs to be just a part of the error, which for the "loop" row is the
        // attribute's name alone. On a failure the element and the full error are printed, as the
        // loop does not otherwise show which row it was.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.element << "\n" << error;
    }
}

} // namespace
