// Sliding tabbed groups: the slide step by step on the timer's callback,
// its direction, retargeting, the first snap and the motion blur.

#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/SlidingTabbedGroupControlled.h"
#include "jucevelkarolib/src/widgets/overlays/BlurableComponent.h"
#include "tests/jucevelkarolib/actions/layout/TabbedGroupTestSupport.h"

namespace
{

using namespace tabs_test;
using Velkaro::JuceVelkaroLib::BlurableComponent;
using Velkaro::JuceVelkaroLib::SlidingTabbedGroupControlled;

// Drives a sliding group by hand. SetItems prepares parameter 1, BuildSliding binds the group to
// it, MoveTo changes it as automation would, and Tick stands in for the timer, so a slide advances
// one step per call and no message loop or waiting is involved.
class SlidingTabbedGroupTest : public TabbedGroupFixture
{
public:
    // Replaces parameter 1 as a whole and keeps mCount in step with its list. The selected item is
    // in place before the build, so the group starts on that page.
    void SetItems(int count, int selected = 0)
    {
        WidgetParam parameter{"page"};
        for (int i = 0; i < count; ++i)
            parameter.items.push_back("item " + std::to_string(i));
        parameter.value = ItemValue(selected, count);
        mTable.parameters[1] = parameter;
        mCount = count;
    }
    // Gives the middle of the item's equal share of the 0 to 1 range, away from the borders where
    // rounding could pick a neighbour. Item 1 of 3 is 1.5 / 3 = 0.5, item 2 is 2.5 / 3 = 0.833.
    static float ItemValue(int item, int count)
    {
        return (static_cast<float>(item) + 0.5f) / static_cast<float>(count);
    }
    // The default element with param 1 is required: it ties the group to the parameter, and a
    // build without it is refused.
    bool BuildSliding(int count, const std::string& attributes,
                      const std::string& pageElement = "smartcomponent")
    {
        return BuildGroup(count, "sliding_tabbed_group", attributes,
                          Controllers(count) + "<default param=\"1\"/>", pageElement);
    }
    SlidingTabbedGroupControlled* Sliding() const { return Group<SlidingTabbedGroupControlled>(); }
    // Scales by the number of items in the parameter, not by the number of pages, so it can also
    // name an item that has no page.
    void MoveTo(int item) { mBuilder->Change(1, ItemValue(item, mCount)); }
    // The position is relative to the page's parent. A horizontal slide is expected at y 0, not at
    // the y 30 written in the page's element.
    juce::Point<int> At(int page) const { return Component("p" + std::to_string(page))->getPosition(); }
    void Tick() { Sliding()->timerCallback(); }

    // Number of items last given to SetItems; MoveTo divides by it, so it has to match parameter
    // 1.
    int mCount = 3;
};

TEST_F(SlidingTabbedGroupTest, ASlideOfSixStepsEndsOnTheSeventh)
{
    SetItems(3);
    ASSERT_TRUE(BuildSliding(3, "time-ms=\"300\" easing=\"Linear\"")) << mBuilder->GetLastError();
    SlidingTabbedGroupControlled* group = Sliding();
    ASSERT_NE(group, nullptr);
    // 300 ms in six steps makes 50 ms a step, which also fits the other times used here: 200 ms
    // gives four steps, 50 ms one and 40 ms none.
    EXPECT_EQ(group->GetStepCount(), 6);
    // Recording starts after the build, so signals sent while loading are left out.
    Record();
    MoveTo(1);
    ASSERT_TRUE(group->IsSliding());
    EXPECT_FALSE(group->IsReverse());
    const float w = 200.0f;
    for (int step = 1; step <= 5; ++step)
    {
        Tick();
        const float e = static_cast<float>(step) / 6.0f;
        // The offset is cut to whole pixels once and both pages are placed from it, so they stay
        // exactly 200 apart. At step 1 it is 200 - 33.3 = 166.7, cut to 166, which puts p1 at 166
        // and p0 at -34.
        const int xs = static_cast<int>(w - e * w);
        EXPECT_EQ(At(0), juce::Point<int>(xs - 200, 0)) << step;
        EXPECT_EQ(At(1), juce::Point<int>(xs, 0)) << step;
        EXPECT_TRUE(Visible("p0") && Visible("p1") && !Visible("p2")) << step;
        EXPECT_EQ(Signals(), "") << step;
    }
    // The sixth tick is the last step: it hides the old page and reports the new one, but the
    // slide still counts as running.
    Tick();
    EXPECT_EQ(Signals(), "SwitchVisible(1) ChangeFinishedForComponent(1)");
    EXPECT_FALSE(Visible("p0"));
    EXPECT_TRUE(group->IsSliding());
    // One more tick ends the slide and sends the closing signal. Signals() empties the record on
    // each call, so just this tick's signal is compared.
    Tick();
    EXPECT_EQ(Signals(), "ChangeFinished");
    EXPECT_FALSE(group->IsSliding());
    EXPECT_EQ(At(1), juce::Point<int>(0, 0));
    EXPECT_EQ(VisiblePage(3), 1);
    EXPECT_EQ(group->GetCurrentIndex(), 1);
}

TEST_F(SlidingTabbedGroupTest, DirectionFollowsTheOrderOrTheShorterWayAround)
{
    // Without circular order a lower target index means reverse. With it the shorter way wins:
    // from 2 to 0 of 3 is one page forward against two back, and from 0 to 3 of 4 is three forward
    // against one back, hence reverse.
    const struct
    {
        const char* attributes;
        int count;
        int from;
        int to;
        bool reverse;
    } cases[] = {
        {"", 3, 2, 0, true},
        {"", 3, 0, 2, false},
        {"circular-order=\"1\"", 3, 2, 0, false},
        {"circular-order=\"1\"", 4, 0, 2, false}, // a tie goes forward
        {"circular-order=\"1\"", 4, 0, 3, true},
    };
    for (const auto& c : cases)
    {
        SetItems(c.count, c.from);
        // The builder goes first, while the root component it was given still exists; a fresh pair
        // then keeps the cases apart.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        ASSERT_TRUE(BuildSliding(c.count, std::string("time-ms=\"300\" ") + c.attributes))
            << mBuilder->GetLastError();
        EXPECT_EQ(VisiblePage(c.count), c.from) << c.attributes << c.from; // the first change snaps
        MoveTo(c.to);
        EXPECT_TRUE(Sliding()->IsSliding());
        EXPECT_EQ(Sliding()->IsReverse(), c.reverse) << c.attributes << " " << c.from << "->" << c.to;
        // One step is enough to tell the sides apart, as the incoming page is then still on its
        // way and its x has the sign of the side it came from.
        Tick();
        const juce::Point<int> in = At(c.to);
        EXPECT_EQ(in.x < 0, c.reverse) << "a reverse slide enters from the left";
    }
}

TEST_F(SlidingTabbedGroupTest, AChangeDuringASlideRetargetsIt)
{
    SetItems(3);
    ASSERT_TRUE(BuildSliding(3, "time-ms=\"300\"")) << mBuilder->GetLastError();
    MoveTo(1);
    Tick();
    Tick();
    MoveTo(1); // back to the target: ignored
    EXPECT_EQ(Sliding()->GetTargetIndex(), 1);
    MoveTo(2);
    EXPECT_TRUE(Sliding()->IsSliding());
    // The abandoned target becomes the page the new slide leaves from, although only two of the
    // six steps towards it were done.
    EXPECT_EQ(Sliding()->GetCurrentIndex(), 1);
    EXPECT_EQ(Sliding()->GetTargetIndex(), 2);
    // Seven ticks cover a complete slide of six steps plus the closing tick.
    for (int i = 0; i < 7; ++i)
        Tick();
    EXPECT_FALSE(Sliding()->IsSliding());
    EXPECT_EQ(VisiblePage(3), 2);
}

TEST_F(SlidingTabbedGroupTest, TheFirstChangeSnapsWithoutSignals)
{
    SetItems(3);
    // In the other cases the build itself uses up the first, snapping change. With
    // set-active-on-show off it is still due, so the first MoveTo snaps and the second one slides.
    ASSERT_TRUE(BuildSliding(3, "time-ms=\"300\" set-active-on-show=\"0\"")) << mBuilder->GetLastError();
    Record();
    MoveTo(2);
    EXPECT_FALSE(Sliding()->IsSliding());
    EXPECT_EQ(VisiblePage(3), 2);
    EXPECT_EQ(Signals(), "");
    MoveTo(0);
    EXPECT_TRUE(Sliding()->IsSliding());
}

// An item past the last page slides nowhere and leaves the page shown.
TEST_F(SlidingTabbedGroupTest, AnItemPastTheLastPageLeavesThePageShown)
{
    // Four items against three pages: item 3 is a valid value of the parameter that has no page.
    SetItems(4);
    ASSERT_TRUE(BuildSliding(3, "time-ms=\"300\"")) << mBuilder->GetLastError();
    MoveTo(1);
    // The limit of 20 ticks keeps a slide that never ends from hanging the run.
    for (int tick = 0; tick < 20 && Sliding()->IsSliding(); ++tick)
        Tick();
    ASSERT_EQ(VisiblePage(3), 1);
    MoveTo(3);
    EXPECT_FALSE(Sliding()->IsSliding());
    EXPECT_EQ(VisiblePage(3), 1);
}

TEST_F(SlidingTabbedGroupTest, VerticalSlidesMoveAlongY)
{
    SetItems(3);
    ASSERT_TRUE(BuildSliding(3, "time-ms=\"200\" horizontal-sliding=\"0\"")) << mBuilder->GetLastError();
    MoveTo(1);
    Tick();
    // The distance is the page's height of 100, not its width. After one of four steps 25 are
    // done, so the new page is at 75 and the old one at -25.
    EXPECT_EQ(At(0), juce::Point<int>(0, 75 - 100));
    EXPECT_EQ(At(1), juce::Point<int>(0, 75));
}

TEST_F(SlidingTabbedGroupTest, BlurablePagesBlurWithTheSpeedAndStopAtTheEnd)
{
    SetItems(2);
    std::string components;
    for (int i = 0; i < 2; ++i)
    {
        const std::string n = std::to_string(i);
        components +=
            "<button title=\"b" + n + "\" x=\"" + std::to_string(i * 30) + "\" y=\"0\" w=\"20\" h=\"20\"/>";
        // The pages are written out here and not taken from Components because they are 400 wide,
        // twice the usual width. Each of the four steps then moves them by 100 pixels.
        components += "<blurable-component title=\"p" + n + "\" x=\"0\" y=\"30\" w=\"400\" h=\"100\"/>";
    }
    ASSERT_TRUE(Build(components, "<sliding_tabbed_group title=\"tabs\" time-ms=\"200\">" + Controllers(2) +
                                      "<default param=\"1\"/></sliding_tabbed_group>"))
        << mBuilder->GetLastError();
    auto* in = Widget<BlurableComponent>("p1");
    auto* out = Widget<BlurableComponent>("p0");
    ASSERT_NE(in, nullptr);
    MoveTo(1);
    Tick();
    Tick(); // the eased position moved by 0.25
    EXPECT_EQ(in->GetBlurMode(), BlurableComponent::kHorizontal);
    EXPECT_FLOAT_EQ(in->GetBlurSize(), 4.0f);
    EXPECT_FLOAT_EQ(out->GetBlurSize(), 4.0f);
    // Blur has to be off on the fourth tick, the last step, without waiting for the tick that
    // closes the slide.
    Tick();
    Tick(); // the last step
    EXPECT_EQ(in->GetBlurMode(), BlurableComponent::kOff);
    EXPECT_EQ(out->GetBlurMode(), BlurableComponent::kOff);
}

TEST_F(SlidingTabbedGroupTest, AttributesDefaultsAndRefusals)
{
    SetItems(3);
    // An unknown easing name does not fail the build, and the attributes left out fall back to
    // plain order, horizontal movement and a single step.
    ASSERT_TRUE(BuildSliding(3, "easing=\"NoSuchCurve\"")) << mBuilder->GetLastError();
    EXPECT_FALSE(Sliding()->IsCircularOrder());
    EXPECT_TRUE(Sliding()->IsHorizontal());
    EXPECT_EQ(Sliding()->GetStepCount(), 1);

    // The first body gives one controller two components. The second has a valid controller but no
    // default element, so there is no parameter to bind to.
    const struct
    {
        const char* attributes;
        const char* body;
        const char* message;
    } refusals[] = {
        {"", "<controller control=\"b0\" component=\"p0\" component=\"p1\"/><default param=\"1\"/>",
         "SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:tabs"},
        {"", "<controller control=\"b0\" component=\"p0\"/>", "needs a default child with a param attribute"},
    };
    for (const auto& r : refusals)
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        const bool built = r.body == nullptr ? BuildSliding(3, r.attributes)
                                             : BuildGroup(3, "sliding_tabbed_group", r.attributes, r.body);
        EXPECT_FALSE(built) << r.message;
        EXPECT_NE(mBuilder->GetLastError().find(r.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(SlidingTabbedGroupTest, ASlideShorterThanOneStepSnapsAtOnce)
{
    for (const char* time : {"40", "0", "-20"})
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        SetItems(3);
        ASSERT_TRUE(BuildSliding(3, std::string("time-ms=\"") + time + "\""))
            << time << ": " << mBuilder->GetLastError();
        // Times under 50 ms give no step at all, and a negative time counts as zero steps, not as
        // a negative number of them.
        EXPECT_EQ(Sliding()->GetStepCount(), 0) << time;
        // Done before recording, so only the signals of the second change are compared.
        MoveTo(1);
        Record();
        MoveTo(2);
        EXPECT_FALSE(Sliding()->IsSliding()) << time;
        EXPECT_EQ(VisiblePage(3), 2) << time;
        EXPECT_EQ(At(2), juce::Point<int>(0, 0)) << time;
        EXPECT_EQ(Sliding()->GetCurrentIndex(), 2) << time;
        // The three signals a slide spreads over its last two ticks arrive here within the change
        // itself, in the same order and with no tick.
        EXPECT_EQ(Signals(), "SwitchVisible(2) ChangeFinishedForComponent(2) ChangeFinished") << time;
    }
}

TEST_F(SlidingTabbedGroupTest, ASingleStepSlideStillShowsTheNewPage)
{
    SetItems(3);
    ASSERT_TRUE(BuildSliding(3, "time-ms=\"50\"")) << mBuilder->GetLastError();
    MoveTo(2);
    // With one step the first tick is also the last, so no in-between position is drawn and the
    // page has to be shown by that step itself. The second tick closes the slide.
    Tick();
    Tick();
    EXPECT_FALSE(Sliding()->IsSliding());
    EXPECT_EQ(VisiblePage(3), 2);
}

} // namespace
