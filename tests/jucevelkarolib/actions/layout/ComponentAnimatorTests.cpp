// The "component-animator" action built from GUI XML: toggling between
// declared positions, reversing a running move, packing a child without
// positions, and the inert layout slots, on a test clock.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/actions/layout/ComponentAnimator.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::AnimationClock;
using Velkaro::JuceVelkaroLib::ComponentAnimator;

// The clock source is passed as a plain function address, which cannot carry a fixture pointer, so
// the test time lives at namespace scope. SetUp puts it back to 1000 so that no test inherits the
// time of the one before.
std::int64_t gAnimatorNowMs = 1000;
std::int64_t AnimatorTestNow()
{
    return gAnimatorNowMs;
}

// The holder's width of 400 gives the numbers below: a final position of 0.5 is x=200. Child b
// starts at 300 and, packed behind the 50 wide a, belongs at x=50.
constexpr const char* kPanel = R"(<smartcomponent title="holder" x="0" y="0" w="400" h="40">
      <smartcomponent title="a" x="0" y="0" w="50" h="20"/>
      <smartcomponent title="b" x="300" y="10" w="60" h="20"/>
    </smartcomponent>)";

class ComponentAnimatorTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        AnimationClock::SetSource(&AnimatorTestNow);
        gAnimatorNowMs = 1000;
    }
    void TearDown() override
    {
        // The clock must stop using the test function before the next fixture, which may expect
        // real time.
        AnimationClock::SetSource(nullptr);
        ActionFixture::TearDown();
    }

    ComponentAnimator* BuildAnimator()
    {
        // One Void signal of the probe is connected to both slots, so a single call runs animate
        // and resizelayout. Only a has positions and a time; b is listed by name alone.
        if (!Build(kPanel,
                   R"(<probe title="p"/><component-animator title="an" component="holder" horizontal="1"
                fixed-width="1">
                <smartcomponent title="a" initial-pos-x="0" final-pos-x="0.5" time-ms="500" nb-step="10"/>
                <smartcomponent title="b"/></component-animator>
                <connect title="k" src="p" signal="Void" dest="an" slot="animate"/>
                <connect title="k2" src="p" signal="Void" dest="an" slot="resizelayout"/>)"))
            return nullptr;
        return ActionAs<ComponentAnimator>("an");
    }

    // Moves the test time and then ticks by hand, so a tick happens at an exact millisecond
    // without a message loop.
    void RunTo(ComponentAnimator& animator, std::int64_t at)
    {
        gAnimatorNowMs = at;
        animator.timerCallback();
    }
};

TEST_F(ComponentAnimatorTest, AChildTogglesBetweenItsPositionsAndTurnsBackHalfway)
{
    ComponentAnimator* animator = BuildAnimator();
    ASSERT_NE(animator, nullptr) << mBuilder->GetLastError();
    SmartComponent* a = Component("a");
    SmartComponent* b = Component("b");
    a->setTopLeftPosition(0, 0);
    b->setTopLeftPosition(300, 10);
    ASSERT_EQ(animator->GetPositions().count("a"), 1u);
    EXPECT_TRUE(animator->GetPositions().count("b") == 0) << "no timing, no entry";

    // "animate" (and "resizelayout", which changes nothing) through the probe.
    ActionAs<Probe>("p")->mVoid();
    // The first tick starts the move's time. At 1250 half of the 500 ms has passed: a is at 100 on
    // its way from 0 to 200, and b at 175, midway between 300 and 50. The tick at 1501 lies past
    // the end and clears the moves.
    RunTo(*animator, 1000);
    RunTo(*animator, 1250);
    EXPECT_EQ(a->getX(), 100);
    EXPECT_EQ(b->getPosition(), juce::Point<int>(175, 10)) << "b heads for its packed place after a";
    RunTo(*animator, 1501);
    EXPECT_EQ(a->getX(), 200);
    EXPECT_EQ(b->getX(), 50);
    EXPECT_TRUE(animator->GetMoves().empty());

    // Back from the final point; halfway "animate" turns it round.
    animator->AnimateLayout();
    // Time counts from this tick and not from the AnimateLayout call at 1501; otherwise the move
    // would be almost over at 2250 instead of halfway.
    RunTo(*animator, 2000);
    RunTo(*animator, 2250);
    EXPECT_EQ(a->getX(), 100);
    animator->AnimateLayout();
    RunTo(*animator, 2251);
    // The way back keeps the pace of 200 pixels in 500 ms: about 150 ms after the turn a has
    // gained 60 and stands at 160. It needs only the 250 ms already spent, so it has arrived at
    // 2501.
    RunTo(*animator, 2400);
    EXPECT_EQ(a->getX(), 160) << "on its way back to where it came from";
    RunTo(*animator, 2501);
    EXPECT_EQ(a->getX(), 200);

    // Near the initial point counts as there; further away, it comes back.
    const struct
    {
        int startX;
        int firstTickX;
        int endX;
    } cases[] = {{8, 0, 200}, {11, 200, 0}};
    // A start at 8 is taken as the initial point, so the move runs from 0 to 200. A start at 11 is
    // too far off, so the move runs from the final point 200 back to 0. In both cases the first
    // tick, with no time elapsed, puts the child on the move's starting point and not where it
    // stood.
    for (const auto& c : cases)
    {
        a->setTopLeftPosition(c.startX, 0);
        animator->AnimateComponent(a, 0, 0, 50, 20);
        RunTo(*animator, gAnimatorNowMs + 1);
        EXPECT_EQ(a->getX(), c.firstTickX) << c.startX;
        // 600 ms is longer than the 500 ms move, so this tick ends it.
        RunTo(*animator, gAnimatorNowMs + 600);
        EXPECT_EQ(a->getX(), c.endX) << c.startX;
    }
}

TEST_F(ComponentAnimatorTest, ABadChildOrExpressionFailsTheBuild)
{
    const struct
    {
        const char* actions;
        const char* message;
    } cases[] = {
        {R"(<component-animator title="an" component="holder"><smartcomponent title="a"/><group/></component-animator>)",
         "[ComponentAnimator] Unknown node group"},
        {R"(<component-animator title="an" component="holder"><smartcomponent title="a" initial-pos-x="1/"/>
            </component-animator>)",
         ""},
    };
    // The second message is empty and is found in any string, so for the broken expression only
    // the presence of an error is checked.
    for (const auto& c : cases)
    {
        const std::string error = BuildError(kPanel, c.actions);
        EXPECT_FALSE(error.empty()) << c.actions;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.actions << "\n -> " << error;
    }
}

} // namespace
