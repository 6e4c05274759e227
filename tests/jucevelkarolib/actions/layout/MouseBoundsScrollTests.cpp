/*
 * Checks that dragging an envelope point past the visible edge scrolls a time ruler, first as bare
 * arithmetic and then through an action built from GUI XML. The fixture builds a 400 pixel wide
 * area holding a ruler and an envelope editor. The tests write the dragged point's index and
 * position straight into the editor, then call the mouse handlers and the timer callback
 * themselves. A drag scrolls once and starts the timer, further ticks go on scrolling, and a
 * release or the loss of the editor stops it.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/MouseBoundsScroll.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"
#include "jucevelkarolib/src/widgets/envelopes/ADSREnvelope.h"
#include "jucevelkarolib/src/widgets/scopes/TimeRuler.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ADSREnvelope;
using Velkaro::JuceVelkaroLib::DraggablePoint;
using Velkaro::JuceVelkaroLib::MouseBoundsScroll;
using Velkaro::JuceVelkaroLib::TimeRuler;

TEST(MouseBoundsScrollStepTest, TheStepBringsThePointBackWithoutLeavingTheRuler)
{
    // The sums behind the cases: 98 - 100 - 5 is -7, so the step is 7; 398 + 0 + 5 is 403, 3 past
    // 400, so it is -3. In the first clamped case 2 - 3 - 5 is -6, but -3 + 6 would pass 0, so 3
    // is all that is left. In the last, 996 - 598 + 5 is 403 and asks for -3, while -598 can go
    // down by 2 before it reaches 400 - 1000 = -600.
    const struct
    {
        int p, h, x, w, V, step;
    } cases[] = {
        {2, 5, 0, 1000, 400, 0},       // sticks out left, but the ruler is at its start
        {98, 5, -100, 1000, 400, 7},   // sticks out left by 7
        {398, 5, 0, 1000, 400, -3},    // sticks out right by 3
        {998, 5, -600, 1000, 400, 0},  // at the right end already
        {200, 5, -100, 1000, 400, 0},  // inside
        {2, 5, -3, 1000, 400, 3},      // clamped to the start
        {998, 5, -598, 1000, 400, -2}, // clamped to the end
        {996, 5, -598, 1000, 400, -2}  // clamped to the end by one pixel
    };
    for (const auto& c : cases)
    {
        const int step = MouseBoundsScroll::StepSize(c.p, c.h, c.x, c.w, c.V);
        EXPECT_EQ(step, c.step) << c.p << " " << c.x;
        // Checked for each case, also where the step is 0: the new position stays between -600 and
        // 0, so neither end of the ruler comes inside the visible area.
        EXPECT_LE(c.x + step, 0);
        EXPECT_GE(c.x + step, c.V - c.w);
    }
}

class MouseBoundsScrollTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The four parameters that the envelope in BuildWith refers to; they must be in the table
        // before the build.
        for (std::uint32_t id : {50u, 51u, 52u, 53u})
            mTable.parameters[id] = WidgetParam{"p" + std::to_string(id), {}, 0.5f};
    }

    // The component "plain" is there for the error cases: its name is found, but it is neither an
    // editor that can be dragged nor a ruler.
    bool BuildWith(const std::string& action)
    {
        return Build(
            R"(<smartcomponent title="clip" x="0" y="0" w="400" h="140">)"
            R"(<timeruler title="ruler" x="0" y="0" w="400" h="40" max_time="10" ruler_height="20"/>)"
            R"(<adsrenvelope title="adsr" x="0" y="40" w="400" h="100" linear-time="0">)"
            R"(<multiple_params param="50" title="attack"/><multiple_params param="51" title="decay"/>)"
            R"(<multiple_params param="52" title="sustain"/><multiple_params param="53" title="release"/>)"
            R"(</adsrenvelope></smartcomponent><smartcomponent title="plain" x="0" y="0" w="1" h="1"/>)",
            action);
    }

    void Fresh()
    {
        // The builder was given a bare pointer to the root, so it goes first and the old root is
        // destroyed after it. The new builder knows no component or action types until the
        // registries are set again.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }
};

TEST_F(MouseBoundsScrollTest, DeclarationErrorsNameWhatIsWrong)
{
    // The order of the cases follows the order of the checks: the dragged component is looked up
    // and its type tested before the ruler is considered. That is why the last three cases name a
    // valid editor.
    const struct
    {
        const char* attributes;
        const char* message;
    } cases[] = {
        {R"(time-ruler="ruler")", "Attribute (dragged-comp) required not defined"},
        {R"(dragged-comp="nobody" time-ruler="ruler")",
         "Dragged Comp nobody not found for MouseBoundsScroll s"},
        {R"(dragged-comp="plain" time-ruler="ruler")", "Dragged Comp plain is not a IMouseDragAutoComp "},
        {R"(dragged-comp="adsr")", "Attribute (time-ruler) required not defined"},
        {R"(dragged-comp="adsr" time-ruler="nobody")", "TimeRuler nobody not found for MouseBoundsScroll s"},
        {R"(dragged-comp="adsr" time-ruler="plain")", "TimerRuler plain is not a TimeRuler "},
    };
    for (const auto& c : cases)
    {
        Fresh();
        EXPECT_FALSE(BuildWith(std::string(R"(<mouseboundsscroll title="s" )") + c.attributes + "/>"));
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(MouseBoundsScrollTest, ADragPastTheEdgeScrollsUntilTheButtonIsReleased)
{
    ASSERT_TRUE(BuildWith(R"(<mouseboundsscroll title="s" dragged-comp="adsr" time-ruler="ruler"/>)"))
        << mBuilder->GetLastError();
    auto* scroll = dynamic_cast<MouseBoundsScroll*>(mBuilder->GetShared().mActions.at("s"));
    auto* ruler = Widget<TimeRuler>("ruler");
    auto* adsr = Widget<ADSREnvelope>("adsr");
    ASSERT_NE(scroll, nullptr);
    // A zoom of 0.4 makes the ruler 400 / 0.4 = 1000 wide, which leaves 600 pixels to scroll.
    // Unzoomed, it could not move at all and the drag would show nothing.
    ruler->NewZoom(0.4, 0.0);
    ASSERT_EQ(ruler->getWidth(), 1000);
    ASSERT_EQ(ruler->GetReferenceWidth(), 400);
    auto* point = dynamic_cast<DraggablePoint*>(adsr->GetDraggedComponent(2));
    ASSERT_NE(point, nullptr);
    const int h = static_cast<int>(point->GetDiameter() / 2.0f);

    // The point sticks out on the right by 3 pixels.
    adsr->mDraggedPointIndex = 2;
    // With the ruler at 0 the point's right edge lies at 400 - h + 3 + h = 403.
    adsr->mDraggedPointX = 400 - h + 3;
    scroll->MouseDragged(adsr, MouseAt(*adsr, 10.0f, 10.0f));
    EXPECT_TRUE(scroll->isTimerRunning());
    EXPECT_EQ(scroll->getTimerInterval(), MouseBoundsScroll::kStepIntervalMs);
    EXPECT_EQ(ruler->getX(), -3);
    // Taken after the first scroll, so the later comparison covers the second step of 3 pixels
    // alone.
    const int offset = ruler->GetScrollOffset();
    scroll->timerCallback();
    EXPECT_EQ(ruler->getX(), -3) << "the point is back in sight";
    adsr->mDraggedPointX += 3; // the user drags on past the edge
    scroll->timerCallback();
    EXPECT_EQ(ruler->getX(), -6) << "the timer kept running";
    EXPECT_EQ(ruler->GetScrollOffset(), offset - 3);

    scroll->MouseReleased(adsr, MouseAt(*adsr, 10.0f, 10.0f));
    EXPECT_FALSE(scroll->isTimerRunning());
    // The point is in sight at this moment and there is nothing to scroll, yet the drag starts the
    // timer: it runs for as long as the drag does.
    scroll->MouseDragged(adsr, MouseAt(*adsr, 10.0f, 10.0f));
    EXPECT_TRUE(scroll->isTimerRunning()) << "a further drag starts again";
}

// The action keeps working with an editor that can be deleted while a drag is going on.
TEST_F(MouseBoundsScrollTest, AnEditorDestroyedFirstIsForgotten)
{
    ASSERT_TRUE(BuildWith(R"(<mouseboundsscroll title="s" dragged-comp="adsr" time-ruler="ruler"/>)"))
        << mBuilder->GetLastError();
    auto* scroll = dynamic_cast<MouseBoundsScroll*>(mBuilder->GetShared().mActions.at("s"));
    auto* ruler = Widget<TimeRuler>("ruler");
    auto* adsr = Widget<ADSREnvelope>("adsr");
    ruler->NewZoom(0.4, 0.0);
    adsr->mDraggedPointIndex = 2;
    adsr->mDraggedPointX = 420;
    scroll->MouseDragged(adsr, MouseAt(*adsr, 10.0f, 10.0f));
    const int x = ruler->getX();
    // From here on the local pointer to the editor must not be used. The two calls below are made
    // by hand although the timer has stopped, to show that they do nothing without an editor.
    Component("clip")->RemoveAttachedComponent(adsr);
    EXPECT_FALSE(scroll->isTimerRunning());
    scroll->timerCallback();
    scroll->Drag();
    EXPECT_EQ(ruler->getX(), x);
}

} // namespace
