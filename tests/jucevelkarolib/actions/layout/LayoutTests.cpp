// The "layout" and "animated-layout" actions built from GUI XML by the real
// builder: widths and positions, limits, hidden items, fixed lengths, errors,
// slots, the builder's layouts list and the timed moves on a test clock.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/AnimatedLayout.h"
#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/actions/layout/ComponentAnimator.h"
#include "jucevelkarolib/src/actions/layout/Layout.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::AnimatedLayout;
using Velkaro::JuceVelkaroLib::AnimationClock;
using Velkaro::JuceVelkaroLib::ComponentAnimator;
using Velkaro::JuceVelkaroLib::Layout;

// The holder is 300 wide and its three children are 100 x 20 each, all declared at x 0 on top of
// one another. An x of 100 or 200 for b or c can therefore come from nothing but a layout. The
// children sit directly inside the holder because a layout accepts its items as direct children of
// its component and no deeper.
constexpr const char* kRow = R"(<smartcomponent title="holder" x="0" y="0" w="300" h="40">
      <smartcomponent title="a" x="0" y="0" w="100" h="20"/>
      <smartcomponent title="b" x="0" y="0" w="100" h="20"/>
      <smartcomponent title="c" x="0" y="0" w="100" h="20"/>
    </smartcomponent>)";

// The time handed to the animation clock, in milliseconds. It outlives a single test, so each test
// that installs TestNow sets it to 1000 again before it builds anything.
std::int64_t gNowMs = 1000;
std::int64_t TestNow()
{
    return gNowMs;
}

// Shared base of the layout tests. The clock source is static state, not part of the fixture's
// objects, so a test that replaced it would leave frozen time to the tests after it if TearDown
// did not undo this.
class LayoutTest : public ActionFixture
{
protected:
    void TearDown() override
    {
        // A null source gives the clock its own time back. This runs for tests that never replaced
        // the source as well, where it changes nothing.
        AnimationClock::SetSource(nullptr);
        ActionFixture::TearDown();
    }

    // Reads x and width of a, b and c in that order, whatever their order on screen. It needs all
    // three to exist, so it can't be used after one was destroyed or with a tree of two items.
    // Positions and sizes across the row are left out and have to be checked apart.
    std::vector<std::pair<int, int>> Placed() const
    {
        std::vector<std::pair<int, int>> row;
        for (const char* name : {"a", "b", "c"})
            row.emplace_back(Component(name)->getX(), Component(name)->getWidth());
        return row;
    }
};

using Row = std::vector<std::pair<int, int>>;

// Each case builds a row, resizes the holder and compares all three items at once, so a pixel lost
// or gained by one item shows up in its neighbours too. In each expected row the widths add up to
// the holder's width.
TEST_F(LayoutTest, ItemsTileTheRowInProportionWithinTheirLimits)
{
    // The numbers by hand: 301 / 3 is 100.33, which becomes 100, 101 and 100. With a held at 50,
    // the 50 it leaves make b 150 while c stays at 100. At 240 a share is 80; a insists on 120, so
    // b pays the extra 40 and c keeps its 80. At 400 the fixed a stays at 100 and the other 300
    // are split into 150 and 150.
    const struct
    {
        const char* items;
        // Extra attributes pasted into the opening tag of the layout, next to title, component and
        // horizontal.
        const char* layout;
        // Width given to the holder after the build, which is what makes the layout share the room
        // out again.
        int width;
        Row expected;
    } cases[] = {
        // The rounding carry moves the extra pixel to the second item.
        {R"(<smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c"/>)",
         "",
         301,
         {{0, 100}, {100, 101}, {201, 100}}},
        // What the limited item does not take goes to the next one.
        {R"(<smartcomponent title="a" max-length="50"/><smartcomponent title="b"/><smartcomponent title="c"/>)",
         R"(fixed-width="1")",
         300,
         {{0, 50}, {50, 150}, {200, 100}}},
        {R"(<smartcomponent title="a" min-length="120"/><smartcomponent title="b"/><smartcomponent title="c"/>)",
         "",
         240,
         {{0, 120}, {120, 40}, {160, 80}}},
        // A fixed item keeps its own length.
        {R"(<smartcomponent title="a" fixed-length="1"/><smartcomponent title="b"/><smartcomponent title="c"/>)",
         "",
         400,
         {{0, 100}, {100, 150}, {250, 150}}},
    };
    for (const auto& c : cases)
    {
        // The cases reuse the titles l, a, b and c, and each must start from the bounds in kRow,
        // not from what the case before left behind.
        Reset();
        const std::string actions = std::string(R"(<layout title="l" component="holder" horizontal="1" )") +
                                    c.layout + ">" + c.items + "</layout>";
        // A failed build ends the whole test here, so the cases after it don't run. Going on would
        // look up components that may not exist.
        ASSERT_TRUE(Build(kRow, actions)) << mBuilder->GetLastError();
        Component("holder")->setSize(c.width, 40);
        EXPECT_EQ(Placed(), c.expected) << c.items;
        // The items are declared 20 high and the layout is horizontal, so a height of 40 can come
        // from the holder alone.
        EXPECT_EQ(Component("a")->getHeight(), 40) << "the cross size is stretched";
    }
}

// Follows one fixed row of 300 through hiding, showing and resizing an item. The steps build on
// each other: each expected row depends on the lengths the step before left in the layout.
TEST_F(LayoutTest, AHiddenItemKeepsItsProportionAndAFixedRowSharesAResize)
{
    ASSERT_TRUE(Build(kRow, R"(<layout title="l" component="holder" horizontal="1" fixed-width="1">
        <smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c"/></layout>)"))
        << mBuilder->GetLastError();
    auto* layout = ActionAs<Layout>("l");
    ASSERT_NE(layout, nullptr);
    // With b gone, a and c share the 300 as 150 each and close the gap, so c starts at 150.
    Component("b")->setVisible(false);
    EXPECT_EQ(Component("a")->getBounds(), juce::Rectangle<int>(0, 0, 150, 20));
    EXPECT_EQ(Component("c")->getX(), 150);
    EXPECT_EQ(Component("c")->getWidth(), 150);
    // The hidden b is scaled by the same 1.5 as the others, from 100 to 150. Lengths of 150, 150
    // and 150 still stand one to one, so showing b again gives 100 each in a row of 300. Had b
    // stayed at 100, it would come back narrower than its neighbours.
    EXPECT_FLOAT_EQ(layout->GetItems()[1].mLength, 150.0f) << "rescaled with the others";
    Component("b")->setVisible(true);
    EXPECT_EQ(Placed(), (Row{{0, 100}, {100, 100}, {200, 100}}));

    // One item resized wider takes from the others, never more than the
    // total minus one.
    Component("a")->setSize(200, 40);
    EXPECT_EQ(Placed(), (Row{{0, 200}, {200, 50}, {250, 50}}));
    // Asking for 1000 in a row of 300 gives 300 - 1 = 299.
    Component("a")->setSize(1000, 40);
    EXPECT_EQ(Component("a")->getWidth(), 299);
    // The holder is held by fixed-width, so the resize is absorbed inside the row. Without that
    // attribute the holder follows its items, as the animated test below shows when it grows from
    // 300 to 350.
    EXPECT_EQ(Component("holder")->getWidth(), 300);
}

// Shrinks the holder to nothing and back. The proportions must survive a width of 0, since lengths
// that had all become 0 could not be scaled up again.
TEST_F(LayoutTest, NoRoomLeftNormalisesTheLengths)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="holder" x="0" y="0" w="200" h="40">
          <smartcomponent title="a" x="0" y="0" w="100" h="20"/>
          <smartcomponent title="b" x="0" y="0" w="100" h="20"/></smartcomponent>)",
                      R"(<layout title="l" component="holder" horizontal="1" fixed-width="1">
        <smartcomponent title="a"/><smartcomponent title="b"/></layout>)"))
        << mBuilder->GetLastError();
    Component("holder")->setSize(0, 40);
    // Two equal shares of a total of 1 are 0.5 each: the first rounds up to 1 and the rounding
    // carry leaves 0 for the second. The row is thus one pixel wide in a holder of 0.
    EXPECT_EQ(Component("a")->getWidth(), 1);
    EXPECT_EQ(Component("b")->getWidth(), 0);
    Component("holder")->setSize(200, 40);
    EXPECT_EQ(Component("a")->getWidth(), 100) << "the proportions come back";
    EXPECT_EQ(Component("b")->getWidth(), 100);
}

// Runs one faulty declaration per case and looks for the message that tells the GUI's writer what
// to change. Each declaration holds a single fault, apart from which it would build.
TEST_F(LayoutTest, DeclarationErrorsNameTheFault)
{
    // Some cases turn on a detail. A tabbed-group naming an existing action of another kind, the
    // probe p, gets the same message as a name that doesn't exist. The attribute fixed-width is
    // refused in a vertical layout even with the value 0, so its presence counts and not its
    // value. The animated layout reports under the same [LAYOUT] tag as the plain one.
    const struct
    {
        const char* actions;
        // Compared character by character, so spacing counts too, such as the two spaces before
        // the item's name in the keep-ratio message.
        const char* message;
    } cases[] = {
        {R"(<layout title="l" component="nobody"/>)", "The layout component nobody has not been found."},
        {R"(<layout title="l" component="holder" tabbed-group="tg"/>)",
         "The layout component tg has not been found."},
        {R"(<probe title="p"/><layout title="l" component="holder" tabbed-group="p"/>)",
         "The layout component p has not been found."},
        {R"(<layout title="l" component="holder"><item title="a"/></layout>)", "[LAYOUT] Unknown node item"},
        {R"(<layout title="l" component="holder"><smartcomponent/></layout>)",
         "Attribute (title) required not defined"},
        {R"(<layout title="l"><smartcomponent title="a"/></layout>)",
         "The layout child component a has not been found. Must be a DIRECT child of layout component"},
        {R"(<layout title="l" component="holder"><smartcomponent title="a" fixed-width="0"/></layout>)",
         "Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length instead of "
         "fixed-width or "
         "fixed-height."},
        {R"(<layout title="l" component="holder" horizontal="1"><smartcomponent title="a" fixed-height="1"/></layout>)",
         "Can't have items with fixed-height in an horizontal layout. Prefer to use fixed-length instead of "
         "fixed-width "
         "or fixed-height."},
        {R"(<layout title="l" component="holder"><smartcomponent title="a" min-length="3" min-width="4"/></layout>)",
         "Can't have items with min-width in a vertical layout. Prefer to use min-length instead of "
         "min-width or "
         "min-height."},
        {R"(<layout title="l" component="holder" horizontal="1"><smartcomponent title="a" min-height="4"/></layout>)",
         "Can't have items with min-height in an horizontal layout. Prefer to use min-length instead of "
         "min-width or "
         "min-height."},
        {R"(<layout title="l" component="holder"><smartcomponent title="a" keep-ratio="1" fixed-length="1"/></layout>)",
         "Layout item  a: can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")"},
        {R"(<animated-layout title="l" component="holder"><smartcomponent title="a"/><group/></animated-layout>)",
         "[LAYOUT] Unknown node group"},
    };
    for (const auto& c : cases)
    {
        const std::string error = BuildError(kRow, c.actions);
        // A search for a part of the text, so the builder is free to put more around the message.
        // If the build succeeds without an error text, the search fails and the case is reported.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.actions << "\n -> " << error;
    }
}

// Drives the layout through connected signals instead of direct calls, so the slot names and their
// argument types are checked along with the effect. The int signal goes to the slot that takes an
// item's index, the void one to the slot that lays out the whole row.
TEST_F(LayoutTest, SlotsReplaceTheItemsAndTheBuilderListsTheLayouts)
{
    ASSERT_TRUE(Build(kRow, R"(<probe title="p"/>
        <layout title="l" component="holder" horizontal="1"><smartcomponent title="a"/><smartcomponent title="b"/>
        <smartcomponent title="c"/></layout>
        <connect title="k1" src="p" signal="Int" dest="l" slot="resize-end"/>
        <connect title="k2" src="p" signal="Void" dest="l" slot="resizelayout"/>)"))
        << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetLayouts().size(), 1u);
    // Moved behind the layout's back: the slots put the items in a row again.
    Component("b")->setTopLeftPosition(7, 9);
    // The items have the indexes 0 to 2, so 3 is the first one out of range.
    ActionAs<Probe>("p")->mInt(3);
    EXPECT_EQ(Component("b")->getPosition(), juce::Point<int>(7, 9))
        << "an index past the items does nothing";
    // Index 1 is b, whose place starts where the 100 pixels of a end.
    ActionAs<Probe>("p")->mInt(1);
    EXPECT_EQ(Component("b")->getPosition(), juce::Point<int>(100, 0));
    Component("c")->setTopLeftPosition(5, 5);
    ActionAs<Probe>("p")->mVoid();
    EXPECT_EQ(Component("c")->getPosition(), juce::Point<int>(200, 0));

    // A destroyed item: the layout forgets everything and its slots do nothing.
    Destroy("a");
    ActionAs<Probe>("p")->mVoid();
    ActionAs<Probe>("p")->mInt(0);
    EXPECT_TRUE(ActionAs<Layout>("l")->GetItems().empty());

    // Every walk of an actions section starts the list again, nested ones too.
    Reset();
    // The outer section lists l1 and l2, then the nested section starts over and lists l3, which
    // is what remains after the build.
    ASSERT_TRUE(Build(kRow, R"(<layout title="l1" component="holder"/><layout title="l2" component="holder"/>
        <actions><animated-layout title="l3" component="holder"/></actions>)"))
        << mBuilder->GetLastError();
    ASSERT_EQ(mBuilder->GetLayouts().size(), 1u);
    EXPECT_EQ(mBuilder->GetLayouts()[0]->GetListenerName(), "l3");
    // Leaving the list does not delete an action: the list tells which layouts the last walk met,
    // not which ones exist.
    EXPECT_NE(Action("l1"), nullptr) << "still an action";
}

// Walks one animated row through a growing move, a shrinking move and the first item's special
// case. The time and the ticks are both driven by the test, so each position can be worked out
// exactly.
TEST_F(LayoutTest, AnimatedItemsGlideOnTheClockAndTheComponentShrinksLast)
{
    AnimationClock::SetSource(&TestNow);
    gNowMs = 1000;
    ASSERT_TRUE(Build(kRow, R"(<animated-layout title="l" component="holder" horizontal="1">
        <smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c" time-ms="900"/>
        </animated-layout>)"))
        << mBuilder->GetLastError();
    auto* layout = ActionAs<AnimatedLayout>("l");
    ASSERT_NE(layout, nullptr);
    // Item c asks for 900 ms but gives no nb-step, and the two are taken as a pair, so the default
    // of 500 stays.
    EXPECT_EQ(layout->GetDurationMs(), 500) << "a duration without a step count changes nothing";
    EXPECT_EQ(Placed(), (Row{{0, 100}, {100, 100}, {200, 100}})) << "placed at once while initialising";
    EXPECT_TRUE(layout->GetMoves().empty());

    // b grows: the holder grows at once, c glides from 200 to 250.
    Component("b")->setSize(150, 20);
    // Growing can't wait for the move: c ends at 250 + 100 = 350, and a holder still 300 wide
    // would cut it off on the way.
    EXPECT_EQ(Component("holder")->getWidth(), 350);
    ASSERT_FALSE(layout->GetMoves().empty());
    EXPECT_TRUE(layout->isTimerRunning());
    // No interval has been asked for yet, so the timer runs at the frame period until the first
    // tick works one out.
    EXPECT_EQ(layout->GetRequestedInterval(), 0);
    EXPECT_EQ(layout->getTimerInterval(), AnimationClock::kFramePeriodMs);
    // The tick at 1000 starts the count, so at 1250 half of the 500 ms has passed and x is 200 +
    // 50 / 2 = 225; at 1400 it is 240. At 1500 the item has arrived but the move is still open,
    // because it ends when more than its duration has passed. The tick at 1501 closes it.
    const struct
    {
        std::int64_t at;
        int x;
    } ticks[] = {{1000, 200}, {1250, 225}, {1400, 240}, {1500, 250}, {1501, 250}};
    for (const auto& t : ticks)
    {
        gNowMs = t.at;
        // Called by hand, so a tick falls on the very millisecond set above and does not depend on
        // the real timer.
        layout->timerCallback();
        EXPECT_EQ(Component("c")->getX(), t.x) << t.at;
        if (t.at == 1000)
            EXPECT_EQ(layout->getTimerInterval(), 50) << "500 ms / 10 steps after the first tick";
    }
    EXPECT_TRUE(layout->GetMoves().empty());
    EXPECT_FALSE(layout->isTimerRunning());

    // b shrinks back: the holder keeps its size until the move ends.
    Component("b")->setSize(100, 20);
    // While c still lies between 250 and 350 the holder must stay 350 wide. The target of 300 is
    // kept as the pending width until then.
    EXPECT_EQ(Component("holder")->getWidth(), 350);
    EXPECT_EQ(layout->GetPendingWidth(), 300);
    // Two ticks are needed: the one at 2000 starts the count and the one at 2600, 600 ms later, is
    // past the 500 and ends the move. A lone tick at 2600 would merely start it.
    gNowMs = 2000;
    layout->timerCallback();
    gNowMs = 2600;
    layout->timerCallback();
    EXPECT_EQ(Component("c")->getX(), 200);
    EXPECT_EQ(Component("holder")->getWidth(), 300);
    // A pending width of -1 means that no resize is waiting.
    EXPECT_EQ(layout->GetPendingWidth(), -1);

    // The first item never glides: moved aside, it is put back at once.
    Component("a")->setTopLeftPosition(40, 0);
    Component("b")->setSize(150, 20);
    EXPECT_EQ(Component("a")->getX(), 0);
}

// Each packing step of a shown item is logged: a plain layout at info, the
// animated ones at error as a line of the operation that packed.
TEST_F(LayoutTest, PackingStepsAreLoggedAtTheLevelOfTheirKind)
{
    AnimationClock::SetSource(&TestNow);
    gNowMs = 1000;
    const struct
    {
        const char* element;
        bool animate; // through the slot "animate", else by a resize of an item
        const char* horizontal;
        const char* level;
        const char* line;
    } cases[] = {
        {"layout", false, "1", "info", "update width of layout 100 by adding component a"},
        {"layout", false, "0", "info", "update height of layout 20 by adding component a"},
        {"animated-layout", false, "1", "error",
         "[ ResizeLayout ] update width of layout 100 by adding component a"},
        {"animated-layout", false, "0", "error",
         "[ ResizeLayout ] update height of layout 20 by adding component a"},
        {"component-animator", true, "1", "error",
         "[ AnimateLayout ] update width of layout 100 by adding component a"},
    };
    for (const auto& c : cases)
    {
        Reset();
        const std::string element = c.element;
        ASSERT_TRUE(Build(kRow, "<" + element + R"( title="l" component="holder" horizontal=")" +
                                    c.horizontal + R"(">
            <smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c"/></)" +
                                    element + ">"))
            << mBuilder->GetLastError();
        // Opened after the build, so the lines written while the row was first laid out are not in
        // it and can't satisfy the check.
        Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui info\n");
        if (c.animate)
            ActionAs<ComponentAnimator>("l")->AnimateLayout();
        else
            Component("b")->setSize(150, 20);
        EXPECT_TRUE(log.Contains("gui", c.level, c.line)) << c.line << ": " << log.GetLines().size();
    }
}

// Here c gives both attributes, so they are taken, and though they stand on c they set the timing
// of the whole layout: the move checked at the end is b's.
TEST_F(LayoutTest, AnAnimatedLayoutReadsItsTimingAndSurvivesZeroSteps)
{
    AnimationClock::SetSource(&TestNow);
    gNowMs = 1000;
    ASSERT_TRUE(Build(kRow, R"(<animated-layout title="l" component="holder" horizontal="1">
        <smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c" time-ms="800x" nb-step="0"/>
        </animated-layout>)"))
        << mBuilder->GetLastError();
    auto* layout = ActionAs<AnimatedLayout>("l");
    ASSERT_NE(layout, nullptr);
    // The text "800x" is read up to its last digit.
    EXPECT_EQ(layout->GetDurationMs(), 800);
    EXPECT_EQ(layout->GetStepCount(), 0);
    Component("a")->setSize(150, 20);
    ASSERT_FALSE(layout->GetMoves().empty());
    // This first tick is where the interval would become duration / steps. With 0 steps there is
    // nothing to divide by, so the frame period must stay.
    layout->timerCallback();
    EXPECT_EQ(layout->getTimerInterval(), AnimationClock::kFramePeriodMs) << "no steps: the interval stays";
    gNowMs = 1400;
    layout->timerCallback();
    // The tick at 1000 started the move of b from 100 to 150, and 400 of its 800 ms have passed:
    // 100 + 50 / 2 = 125.
    EXPECT_EQ(Component("b")->getX(), 125);
}

// The moving layouts log every item they place as an error line of the
// operation that placed it, under their own source file.
TEST_F(LayoutTest, EveryPlacedItemOfAMovingLayoutIsLoggedUnderItsOperation)
{
    AnimationClock::SetSource(&TestNow);
    gNowMs = 1000;
    ASSERT_TRUE(Build(kRow, R"(<animated-layout title="l" component="holder" horizontal="1">
        <smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c"/></animated-layout>
        <component-animator title="an" component="holder" horizontal="1" fixed-width="1">
        <smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c"/></component-animator>)"))
        << mBuilder->GetLastError();
    auto* layout = ActionAs<AnimatedLayout>("l");
    auto* animator = ActionAs<Velkaro::JuceVelkaroLib::ComponentAnimator>("an");
    ASSERT_TRUE(layout != nullptr && animator != nullptr);

    const struct
    {
        const char* source;
        const char* operation;
        // The lambdas capture the pointers above by reference, so they must be called while this
        // test's locals are alive.
        std::function<void()> run;
    } cases[] = {
        {"AnimatedLayout:", "ResizeLayout", [&] { layout->ResizeLayout(nullptr); }},
        {"ComponentAnimator:", "AnimateLayout", [&] { animator->AnimateLayout(); }},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so that the count of exactly one line does not include
        // lines from the build or the other operation.
        declarativeui_test::LogCapture log;
        c.run();
        // The widths are running totals, 100, 200 and 300 as each item of 100 joins the row.
        for (const char* line : {"update width of layout 100 by adding component a",
                                 "update width of layout 200 by adding component b",
                                 "update width of layout 300 by adding component c"})
        {
            const std::string piece = std::string("[ ") + c.operation + " ] " + line;
            EXPECT_EQ(log.Count("gui", "error", piece), 1u) << piece;
            // Searching backwards from position 0 can match at the very start alone, so this asks
            // whether the message begins with the source name.
            EXPECT_EQ(log.MessageOf(piece).rfind(c.source, 0), 0u) << log.MessageOf(piece);
        }
    }
}

} // namespace
