// The "ms-component-animator" action built from GUI XML, ticked on the
// animation clock of the test: the bounds of every tick of a forward run,
// a reversal in mid-step, the disable and position parameters, one-way
// animators and the creation errors.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/actions/layout/MultipleStepComponentAnimator.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"
#include "tests/support/CommaLocale.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::AnimationClock;
using Velkaro::JuceVelkaroLib::MultipleStepComponentAnimator;
using WidgetTest::GestureLog;
using WidgetTest::WidgetParam;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Time seen by the animators, in milliseconds. SetUp puts it back to 1000, so the ticks in the
// tests can be read as 1000 plus the time elapsed.
std::int64_t gStepAnimatorNowMs = 1000;
std::int64_t StepAnimatorNow()
{
    return gStepAnimatorNowMs;
}

// Over a root of 600 x 400: 100 ms from (0, 0, 60, 40) to (300, 0, 120, 40),
// then at once down to (300, 200, 120, 40).
constexpr const char* kAnimatorSteps = R"(
    <smartcomponent title="box" init-step="0">
      <step time-ms="100" initial-pos-x="0" initial-pos-y="0" initial-width="0.1" initial-height="0.1"
            final-pos-x="0.5" final-pos-y="0" final-width="0.2" final-height="0.1"/>
      <step time-ms="0" initial-pos-x="0.5" initial-pos-y="0" initial-width="0.2" initial-height="0.1"
            final-pos-x="0.5" final-pos-y="0.5" final-width="0.2" final-height="0.1"/>
      <step initial-pos-x="0.9"/>
    </smartcomponent>)";

// Wires the animator's three signals to probes, whose calls end up in the journal as lines such as
// "run.Int 1". This lets a test compare which signals came and in which order, across all three at
// once.
constexpr const char* kAnimatorProbes = R"(<probe title="run"/><probe title="end"/><probe title="dir"/>
    <connect title="c1" src="anim" signal="mscompanim_isrunning" dest="run" slot="Int"/>
    <connect title="c2" src="anim" signal="mscompanim_ended" dest="end" slot="Void"/>
    <connect title="c3" src="anim" signal="mscompanim_direction" dest="dir" slot="Int"/>)";

class StepAnimatorTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        // Installed before any build, because an update that arrives while the GUI is being built
        // may already act on the animator.
        AnimationClock::SetSource(&StepAnimatorNow);
        gStepAnimatorNowMs = 1000;
        mTable.parameters[21] = WidgetParam{"disable"};
        mTable.parameters[22] = WidgetParam{"position"};
    }
    void TearDown() override
    {
        AnimationClock::SetSource(nullptr);
        ActionFixture::TearDown();
    }

    // Builds the box with its animator and returns null if that fails, so callers have to check
    // the result before use. The box is declared at (5, 5, 10, 10), which no step contains, so
    // other bounds show that the animator has placed it.
    MultipleStepComponentAnimator* BuildAnimator(const std::string& attributes = "",
                                                 const std::string& params = "")
    {
        Reset();
        if (!Build(R"(<smartcomponent title="box" x="5" y="5" w="10" h="10"/>)",
                   R"(<ms-component-animator title="anim" )" + attributes + ">" + params + kAnimatorSteps +
                       "</ms-component-animator>" + kAnimatorProbes))
            return nullptr;
        // Throws away what was signalled during the build, so a test's journal starts with its own
        // first request.
        TakeJournal();
        return ActionAs<MultipleStepComponentAnimator>("anim");
    }

    juce::Rectangle<int> Box() const { return Component("box")->getBounds(); }

    // The clock has to be set first, since the callback reads it to find how far the step has
    // come.
    void TickAt(MultipleStepComponentAnimator& animator, std::int64_t now)
    {
        gStepAnimatorNowMs = now;
        animator.timerCallback();
    }

    // The assertion inside needs a function that returns nothing. If it fails, it leaves this
    // helper and not the test that called it.
    static void Animate(MultipleStepComponentAnimator& animator, int direction)
    {
        ASSERT_TRUE(CallSlot<UI::e_void_int>(animator, "animate", direction));
    }
};

// Follows a run from the request to the end signal, comparing the bounds and the exact signals of
// each tick.
TEST_F(StepAnimatorTest, AForwardRunTickByTick)
{
    MultipleStepComponentAnimator* animator = BuildAnimator();
    ASSERT_NE(animator, nullptr) << mBuilder->GetLastError();
    // The XML holds three steps, and the last one gives nothing but a position.
    ASSERT_EQ(animator->GetSteps().begin()->second.size(), 2u) << "a step without time-ms is ignored";
    EXPECT_EQ(Box(), juce::Rectangle<int>(0, 0, 60, 40)) << "the init-step's first rectangle";

    Animate(*animator, 5); // 2 and above run forward
    // The direction is announced before the run, and both come with the request itself, before any
    // tick.
    EXPECT_EQ(TakeJournal(), (Journal{"dir.Int 1", "run.Int 1"}));
    EXPECT_TRUE(animator->isTimerRunning());
    // The first step counts from the request at 1000. At 1040, 40 of 100 ms have passed: x is 300
    // * 0.4 = 120 and the width is 60 + 60 * 0.4 = 84. At 1080 they are 240 and 108. The 20 ms by
    // which the tick at 1120 is late are not carried into the next step.
    const struct
    {
        std::int64_t now;
        juce::Rectangle<int> bounds;
        Journal signals;
    } ticks[] = {
        {1040, {120, 0, 84, 40}, {"run.Int 1"}},
        {1080, {240, 0, 108, 40}, {"run.Int 1"}},
        // Past its time the step ends on its last rectangle; the next one
        // starts counting on the following tick.
        {1120, {300, 0, 120, 40}, {"run.Int 1"}},
        // A step of no time shows its end at once and the run is over.
        {1160, {300, 200, 120, 40}, {"run.Int 1", "run.Int 0", "end.Void"}},
    };
    for (const auto& tick : ticks)
    {
        TickAt(*animator, tick.now);
        EXPECT_EQ(Box(), tick.bounds) << tick.now;
        EXPECT_EQ(TakeJournal(), tick.signals) << tick.now;
    }
    EXPECT_FALSE(animator->isTimerRunning());
    EXPECT_TRUE(animator->GetRuns().empty());
}

// A host may run with a locale whose decimal point is a comma: a step's
// time keeps its fraction as in the "C" locale.
TEST_F(StepAnimatorTest, AStepTimeKeepsItsFractionUnderACommaLocale)
{
    // Stays in force until the end of the test, so both the build and the checks run under it. On
    // a system without such a locale there is nothing to test, hence the skip.
    Velkaro::Testing::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    Reset();
    ASSERT_TRUE(Build(R"(<smartcomponent title="box" x="5" y="5" w="10" h="10"/>)",
                      R"(<ms-component-animator title="anim"><smartcomponent title="box" init-step="0">
                           <step time-ms="62.5" initial-pos-x="0" initial-pos-y="0" initial-width="0.1"
                                 initial-height="0.1" final-pos-x="0.5" final-pos-y="0" final-width="0.2"
                                 final-height="0.1"/></smartcomponent></ms-component-animator>)"))
        << mBuilder->GetLastError();
    MultipleStepComponentAnimator* animator = ActionAs<MultipleStepComponentAnimator>("anim");
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(animator->GetSteps().size(), 1u);
    ASSERT_EQ(animator->GetSteps().begin()->second.size(), 1u);
    // A reading that followed the locale would stop at the point and give 62. The value 62.5 has
    // an exact float form, so comparing for equality is sound.
    EXPECT_EQ(animator->GetSteps().begin()->second[0].mTimeMs, 62.5f);
}

// Turns a run around after 40 of its 100 ms. The way back takes the 40 ms already spent and not a
// full step, so the box is at its start again at 1080.
TEST_F(StepAnimatorTest, ARequestInMidStepReversesFromTheSamePlace)
{
    MultipleStepComponentAnimator* animator = BuildAnimator();
    ASSERT_NE(animator, nullptr) << mBuilder->GetLastError();
    Animate(*animator, 1);
    TickAt(*animator, 1040);
    ASSERT_EQ(Box().getX(), 120);
    Animate(*animator, 0);
    EXPECT_EQ(Box().getX(), 120) << "a linear step goes back from where it is";
    TickAt(*animator, 1080);
    EXPECT_EQ(Box(), juce::Rectangle<int>(0, 0, 60, 40));
    // Drops the signals of the request, the reversal and their ticks. What is left to check is the
    // closing tick, which reports running once more, then stopped, then ended.
    TakeJournal();
    TickAt(*animator, 1120);
    EXPECT_EQ(TakeJournal(), (Journal{"run.Int 1", "run.Int 0", "end.Void"}));
}

// With animation off, a request puts the box at the end of the whole chain of steps at once, and
// no tick is needed.
TEST_F(StepAnimatorTest, TheDisableParameterMakesRequestsJump)
{
    MultipleStepComponentAnimator* animator =
        BuildAnimator("", R"(<multiple_params param="21" title="AnimDisable"/>)");
    ASSERT_NE(animator, nullptr) << mBuilder->GetLastError();
    mBuilder->Change(21, 1.0f);
    EXPECT_TRUE(animator->IsDisabled());
    Animate(*animator, 1);
    EXPECT_EQ(Box(), juce::Rectangle<int>(300, 200, 120, 40));
    // There is no "run.Int 1" here: the run is never reported as started, but its end is still
    // signalled for those who wait for it.
    EXPECT_EQ(TakeJournal(), (Journal{"dir.Int 1", "run.Int 0", "end.Void"}));
    Animate(*animator, 0);
    EXPECT_EQ(Box(), juce::Rectangle<int>(0, 0, 60, 40));
    EXPECT_FALSE(animator->isTimerRunning());

    // A running tutorial acts the same.
    mBuilder->Change(21, 0.0f);
    animator->SetTutorialRunning(true);
    Animate(*animator, 1);
    EXPECT_EQ(Box(), juce::Rectangle<int>(300, 200, 120, 40));
}

// The parameter asks for a side, not for a place along the way, so a change matters when it
// crosses from one side to the other.
TEST_F(StepAnimatorTest, ThePositionParameterActsOnAChangeOfSide)
{
    // Set before the build, so the first update carries 1 and finds the box at its start. It jumps
    // to the end rather than running there.
    mTable.parameters[22].value = 1.0f;
    MultipleStepComponentAnimator* animator =
        BuildAnimator("", R"(<multiple_params param="22" title="AnimPosition"/>)");
    ASSERT_NE(animator, nullptr) << mBuilder->GetLastError();
    // The first update applies, at once, once the GUI is built.
    EXPECT_EQ(Box(), juce::Rectangle<int>(300, 200, 120, 40));
    // 0.7 lies on the same side as 1.0, so nothing is signalled. 0.2 lies on the other side and
    // starts a backward run.
    mBuilder->Change(22, 0.7f);
    EXPECT_TRUE(TakeJournal().empty());
    mBuilder->Change(22, 0.2f);
    EXPECT_EQ(TakeJournal(), (Journal{"dir.Int 0", "run.Int 1"}));
    EXPECT_TRUE(animator->isTimerRunning());
}

TEST_F(StepAnimatorTest, AOneWayAnimatorIgnoresBackwardRequests)
{
    MultipleStepComponentAnimator* animator = BuildAnimator("is-one-way=\"1\"");
    ASSERT_NE(animator, nullptr) << mBuilder->GetLastError();
    Animate(*animator, 1);
    TickAt(*animator, 1040);
    Animate(*animator, 0);
    TickAt(*animator, 1080);
    // 80 of the 100 ms have passed since the forward request, so x is 300 * 0.8 = 240. Had the
    // backward request been obeyed, the box would be back at 0 by now.
    EXPECT_EQ(Box().getX(), 240) << "the forward run goes on";
    // The direction is still signalled even though the request moves nothing. The journal is
    // searched as a whole because the forward run has written to it as well.
    EXPECT_NE(std::find(mJournal.begin(), mJournal.end(), "dir.Int 0"), mJournal.end());
}

// Covers a missing root component, a missing animated component, and a flag that takes 0 or 1 but
// is given 2.
TEST_F(StepAnimatorTest, CreationErrors)
{
    const std::string box = R"(<smartcomponent title="box" x="5" y="5" w="10" h="10"/>)";
    const struct
    {
        std::string actions;
        std::string message;
    } cases[] = {
        {R"(<ms-component-animator title="anim" component="nobody"/>)",
         "The Animator root component nobody has not been found."},
        {R"(<ms-component-animator title="anim"><smartcomponent title="ghost"/></ms-component-animator>)",
         "[MultipleStepComponentAnimator] Unknown component ghost"},
        {R"(<ms-component-animator title="anim"><smartcomponent title="box"><step time-ms="1" to-front="2"/>)"
         R"(</smartcomponent></ms-component-animator>)",
         "required 0 or 1"},
    };
    // The second build supplies the text of a failure message and is run just when the check above
    // it has failed.
    for (const auto& c : cases)
        EXPECT_NE(BuildError(box, c.actions).find(c.message), std::string::npos)
            << BuildError(box, c.actions);
}

} // namespace
