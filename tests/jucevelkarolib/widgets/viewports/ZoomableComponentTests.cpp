/*
 * Checks how a zoomable component scrolls and zooms a wider content panel inside its viewport. The
 * tests build the widget from XML, drive it by calling mouse handlers, slots and callbacks
 * directly, and read back the content's bounds, the view area or the signals sent. Most numbers
 * follow from one setup: a 200 x 100 view over 400 x 100 content, which leaves 200 pixels to
 * scroll horizontally. Loops that build a widget per case clear the root first, because the cases
 * reuse the same titles.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ZoomableComponent;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

const juce::ModifierKeys kPlain = juce::ModifierKeys::leftButtonModifier;
// JUCE maps commandModifier to the Cmd key on macOS and to Ctrl elsewhere, so these gestures hold
// on each platform. The left button is part of each combination, as it is in a real drag.
const juce::ModifierKeys kCommand(juce::ModifierKeys::leftButtonModifier |
                                  juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kCommandShift(juce::ModifierKeys::leftButtonModifier |
                                       juce::ModifierKeys::commandModifier |
                                       juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kShift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Adds the common XML, a simulated drag and a typed slot lookup to the widget fixture.
// BuildZoomable records a failure without stopping the test, so a caller has to check for nullptr
// before it uses the result.
class ZoomableTest : public WidgetFixture
{
protected:
    // A 200 x 100 zoomable over a 400 x 100 content panel.
    ZoomableComponent* BuildZoomable(const std::string& attributes = "",
                                     const std::string& extraChildren = "")
    {
        // The attributes land inside the opening tag and extraChildren after the content, as its
        // siblings. The name in attached_comp has to match the content's title, or the build is
        // refused.
        const std::string text =
            R"(<zoomablecomponent title="z" attached_comp="content" x="0" y="0" w="200" h="100" )" +
            attributes + R"(>
              <smartcomponent title="content" check-bounds="0" x="0" y="0" w="400" h="100"/>)" +
            extraChildren + "</zoomablecomponent>";
        if (!Build(text))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        auto* zoomable = Widget<ZoomableComponent>("z");
        // Set by hand so that a test starts from 400 x 100 whatever size the layout gave the
        // content during the build.
        zoomable->GetAttachedComponent()->setBounds(0, 0, 400, 100);
        return zoomable;
    }

    // A drag from (x0, y0) to (x1, y1) over the content, in screen terms the
    // same as component terms: the root sits at the origin, off screen.
    static void Drag(ZoomableComponent& zoomable, juce::ModifierKeys mods, int x0, int y0, int x1, int y1)
    {
        // The events are made on the content but handed straight to the zoomable's own handlers,
        // so no event dispatch is involved.
        juce::Component& content = *zoomable.GetAttachedComponent();
        zoomable.mouseDown(MouseAt(content, static_cast<float>(x0), static_cast<float>(y0), mods));
        // The last argument is where the button went down. The drag distance is measured from
        // there, so it must be the same point as in mouseDown.
        zoomable.mouseDrag(MouseAt(content, static_cast<float>(x1), static_cast<float>(y1), mods, 1,
                                   {static_cast<float>(x0), static_cast<float>(y0)}));
        zoomable.mouseUp(MouseAt(content, static_cast<float>(x1), static_cast<float>(y1), mods));
    }

    // Type must be exactly the signature the slot was registered with: any_cast throws on a
    // mismatch or an empty entry, which fails the test.
    template <UI::FunctionType Type>
    static UI::SlotFunctionOf<Type> Slot(ZoomableComponent& z, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(z.GetSlot(name, entry));
        return boost::any_cast<UI::SlotFunctionOf<Type>>(entry.value);
    }
};

TEST_F(ZoomableTest, ContentMovesIntoTheViewportAndStaysANamedChild)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    EXPECT_EQ(zoomable->GetViewport().getViewedComponent(), zoomable->GetAttachedComponent());
    EXPECT_EQ(zoomable->GetAttachedComponent()->getName(), "content");
    EXPECT_EQ(zoomable->GetViewport().getBounds(), juce::Rectangle<int>(0, 0, 200, 100));

    // Proportions outside 0 to 1 are clamped: 1.5 acts as 1 and gives x = 400 - 200 = 200, and -2
    // acts as 0 and gives y = 0.
    Slot<UI::e_void_double_double>(*zoomable, "ScrollToProportion")(1.5, -2.0);
    EXPECT_EQ(zoomable->GetViewArea().getPosition(), juce::Point<int>(200, 0));
    Slot<UI::e_void_void>(*zoomable, "ScrollToTopLeft")();
    EXPECT_EQ(zoomable->GetViewArea().getPosition(), juce::Point<int>(0, 0));
    Slot<UI::e_void_void>(*zoomable, "ScrollToBottomRight")();
    EXPECT_EQ(zoomable->GetViewArea().getX(), 200);
}

TEST_F(ZoomableTest, AttributeErrorsNameTheElement)
{
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // In order: no attached_comp at all, one that names no child, a controller_comp that names no
    // child, and a capitalised show-scrollbar value. The last shows that the value is case
    // sensitive, since "vertical" is accepted.
    const std::vector<Case> cases = {
        {R"(<zoomablecomponent title="z" x="0" y="0" w="20" h="20"/>)", "Attribute (attached_comp) required"},
        {R"(<zoomablecomponent title="z" attached_comp="nothing" x="0" y="0" w="20" h="20"/>)",
         "ZoomableComponent z : undefined attached_comp nothing"},
        {R"(<zoomablecomponent title="z" attached_comp="c" controller_comp="nothing" x="0" y="0" w="20" h="20">
              <smartcomponent title="c" x="0" y="0" w="20" h="20"/></zoomablecomponent>)",
         "ZoomableComponent z : undefined controller_comp nothing"},
        {R"(<zoomablecomponent title="z" attached_comp="c" show-scrollbar="Vertical" x="0" y="0" w="20" h="20">
              <smartcomponent title="c" x="0" y="0" w="20" h="20"/></zoomablecomponent>)",
         "show-scrollbar"},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        EXPECT_FALSE(Build(c.xml)) << c.xml;
        // A substring match, so the message may carry more text around the expected part.
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(ZoomableTest, ScrollBarChoice)
{
    struct Case
    {
        std::string attribute;
        bool vertical;
        bool horizontal;
    };
    // "vertical" and "horizontal" show one bar each, 1 shows both and 0 none. Without the
    // attribute both are shown, as with 1.
    for (const Case& c :
         {Case{R"(show-scrollbar="vertical")", true, false},
          Case{R"(show-scrollbar="horizontal")", false, true}, Case{R"(show-scrollbar="1")", true, true},
          Case{R"(show-scrollbar="0")", false, false}, Case{"", true, true}})
    {
        mRoot->RemoveAllAttachedComponents();
        ZoomableComponent* zoomable = BuildZoomable(c.attribute);
        ASSERT_NE(zoomable, nullptr);
        EXPECT_EQ(zoomable->GetViewport().isVerticalScrollBarShown(), c.vertical) << c.attribute;
        EXPECT_EQ(zoomable->GetViewport().isHorizontalScrollBarShown(), c.horizontal) << c.attribute;
    }
}

TEST_F(ZoomableTest, DragGesturesWithButtonCombos)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        int dx;
        int dy;
        juce::Rectangle<int> content;
        int viewX;
    };
    // The view starts at x = 100. Dragging left by 50 scrolls right by 50;
    // dragging down by 20 (a fifth of the height) widens by a fifth around
    // the press.
    const std::vector<Case> cases = {
        {"plain drag scrolls, never zooms", kPlain, -50, 20, {-100, 0, 400, 100}, 150},
        {"command drag zooms horizontally", kCommand, 0, 20, {-144, 0, 480, 100}, 144},
        {"command drag up never narrower than the view", kCommand, 0, -90, {0, 0, 200, 100}, 0},
        {"command shift drag zooms vertically", kCommandShift, 0, 50, {-100, -25, 400, 150}, 100},
        {"shift drag does nothing", kShift, -50, 20, {-100, 0, 400, 100}, 100},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        ZoomableComponent* zoomable = BuildZoomable(R"(show-scrollbar="0")");
        ASSERT_NE(zoomable, nullptr);
        // The middle of the range from 0 to 200, so a scroll in either direction has room and is
        // not hidden by clamping.
        zoomable->SetViewPosition(100, 0);
        // Command drag traced: x = 120 in the view is 220 pixels into the content, as 100 are
        // scrolled away. Growing by a fifth moves that point 220 x 0.2 = 44 pixels right, so the
        // left edge goes from -100 to -144 to keep it under the mouse. Dragging up by 90 would
        // shrink the content far below 200, so it stops at the view's width and the scroll returns
        // to 0.
        Drag(*zoomable, c.mods, 120, 40, 120 + c.dx, 40 + c.dy);
        juce::Rectangle<int> content = zoomable->GetAttachedComponent()->getBounds();
        EXPECT_EQ(content.getWidth(), c.content.getWidth()) << c.what;
        EXPECT_EQ(content.getHeight(), c.content.getHeight()) << c.what;
        EXPECT_EQ(zoomable->GetViewArea().getX(), c.viewX) << c.what;
        // The release must end the zoom state, also for gestures that never zoomed.
        EXPECT_FALSE(zoomable->IsDragZooming()) << c.what;
    }
}

TEST_F(ZoomableTest, WithoutButtonCombosOneDragZoomsAndScrolls)
{
    ZoomableComponent* zoomable = BuildZoomable(R"(show-scrollbar="0" button-combos="0")");
    ASSERT_NE(zoomable, nullptr);
    zoomable->SetViewPosition(50, 0);
    // One drag does both jobs: 20 down widens 400 by a fifth to 480, and 20 left scrolls.
    Drag(*zoomable, kPlain, 100, 40, 80, 60);
    EXPECT_EQ(zoomable->GetAttachedComponent()->getWidth(), 480);
    // Zoomed then scrolled right by 20 more.
    EXPECT_EQ(zoomable->GetViewArea().getX(), -zoomable->GetAttachedComponent()->getX());

    mRoot->RemoveAllAttachedComponents();
    zoomable = BuildZoomable(R"(show-scrollbar="0" button-combos="0")");
    zoomable->SetViewPosition(50, 0);
    // Shift blocks the drag when button combos are on, but here the zoom still happens.
    Drag(*zoomable, kShift, 100, 40, 80, 60);
    EXPECT_EQ(zoomable->GetAttachedComponent()->getWidth(), 480) << "shift keeps the zoom";
}

TEST_F(ZoomableTest, ZoomButtonsNeverNarrowerThanTheView)
{
    ZoomableComponent* zoomable =
        BuildZoomable(R"(show-scrollbar="0")", R"(<button title="h_zoom_in" x="0" y="0" w="10" h="10"/>
                                   <button title="h_zoom_out" x="20" y="0" w="10" h="10"/>)");
    ASSERT_NE(zoomable, nullptr);
    auto* in = zoomable->FindChild("h_zoom_in", false, 0);
    auto* out = zoomable->FindChild("h_zoom_out", false, 0);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    zoomable->ComponentClicked(in, MouseAt(*in, 0, 0));
    // One click widens by a tenth: 400 to 440.
    EXPECT_EQ(zoomable->GetAttachedComponent()->getWidth(), 440);
    // More clicks than needed: at nine tenths a click, 440 would drop below 200 on the eighth. The
    // rest show that the width stays at the limit.
    for (int i = 0; i < 20; ++i)
        zoomable->ComponentClicked(out, MouseAt(*out, 0, 0));
    EXPECT_EQ(zoomable->GetAttachedComponent()->getWidth(), 200);
    zoomable->ComponentClicked(zoomable, MouseAt(*zoomable, 0, 0));
    EXPECT_EQ(zoomable->GetAttachedComponent()->getWidth(), 200) << "other senders are ignored";

    // Zooms in from the limit, 200 to 220, so that the double clicks below have a zoom to keep or
    // to reset.
    zoomable->ComponentClicked(in, MouseAt(*in, 0, 0));
    zoomable->mouseDoubleClick(MouseAt(*zoomable, 0, 0, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ(zoomable->GetAttachedComponent()->getWidth(), 220) << "a plain double click keeps the zoom";
    // With command held, a double click resets the content to exactly the view's size and
    // position.
    zoomable->mouseDoubleClick(MouseAt(*zoomable, 0, 0, kCommand, 2));
    EXPECT_EQ(zoomable->GetAttachedComponent()->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));

    // The content's left edge moves away from the pressed x by the zoom's
    // share: -105 - 110 x 0.1 truncates to -116; -116 + 121 x 0.1 to -103.
    SmartComponent* content = zoomable->GetAttachedComponent();
    // Bounds picked by hand so that the left edge does not divide evenly and the rounding shows.
    content->setBounds(-105, 0, 400, 100);
    zoomable->ComponentClicked(in, MouseAt(*in, 5, 0));
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(-116, 0, 440, 100));
    zoomable->ComponentClicked(out, MouseAt(*out, 5, 0));
    // The exact edge is -103.9, and truncation toward zero gives -103 where rounding down would
    // give -104. The width is 440 x 0.9 = 396, so zooming in and then out does not restore 400.
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(-103, 0, 396, 100));
}

// Stretch-width: the content takes the view's width and keeps the shape the
// common layout gave it (400 wide, as high as the view: half the view's
// height once it is 200 wide), except that a height within 2 pixels of the
// view's becomes the view's.
TEST_F(ZoomableTest, StretchWidthKeepsTheContentsShapeAndSnapsToTheViewHeight)
{
    ZoomableComponent* zoomable = BuildZoomable(R"(stretch-width="1" show-scrollbar="0")");
    ASSERT_NE(zoomable, nullptr);
    struct Case
    {
        int viewHeight;
        int contentHeight;
    };
    // Half of 6 is 3, which is 3 short of the view and stays. Half of 5 truncates to 2, also 3
    // short. For 4 and 3 the halves are 2 and 1, both within 2 pixels, so the content takes the
    // view's height.
    for (const Case& c : {Case{100, 50}, Case{52, 26}, Case{6, 3}, Case{5, 2}, Case{4, 4}, Case{3, 3}})
    {
        zoomable->setSize(200, c.viewHeight);
        zoomable->UpdateChildBounds();
        EXPECT_EQ(zoomable->GetAttachedComponent()->getBounds(),
                  juce::Rectangle<int>(0, 0, 200, c.contentHeight))
            << "view height " << c.viewHeight;
    }
}

TEST_F(ZoomableTest, WithoutStretchWidthTheContentKeepsItsWidth)
{
    ZoomableComponent* zoomable = BuildZoomable(R"(show-scrollbar="0")");
    ASSERT_NE(zoomable, nullptr);
    zoomable->setSize(200, 60);
    // Called directly so that the layout is up to date before the bounds are read.
    zoomable->UpdateChildBounds();
    EXPECT_EQ(zoomable->GetAttachedComponent()->getWidth(), 400) << "not stretched to the view's width";
}

TEST_F(ZoomableTest, EdgeReportsArmAndStopTheAutoScroll)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    struct Step
    {
        int y;
        int step;
    };
    // The steps share one state, so their order matters. With a height of 100, y below 10 arms a
    // step of -10 and y above 90 one of 10, while 10 and 90 themselves do nothing. A report that
    // comes while a scroll is running stops it, even from the same edge (the second 5) or the
    // opposite one (9 after 91). The next edge report arms it again.
    for (const Step& s : {Step{5, -10}, Step{5, 0}, Step{50, 0}, Step{95, 10}, Step{50, 0}, Step{91, 10},
                          Step{9, 0}, Step{90, 0}, Step{10, 0}, Step{9, -10}})
    {
        zoomable->OnChildDraggedY(s.y);
        EXPECT_EQ(zoomable->GetAutoScrollStep(), s.step) << s.y;
    }
}

TEST_F(ZoomableTest, ScrollingSignalGoesOneThenZero)
{
    // Built with the scroll bars on. Without the horizontal one the visible area could be as large
    // as the zoomable, which the first check below shows is not taken as a scroll.
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(zoomable->GetSignal("IsScrolling", entry));
    std::vector<int> sent;
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([&sent](int v) { sent.push_back(v); });

    zoomable->OnVisibleAreaChanged({0, 0, 200, 100});
    EXPECT_TRUE(sent.empty()) << "an area of the zoomable's own size is no scroll";
    // Beside the horizontal bar the visible area is lower than the zoomable.
    zoomable->SetViewPosition(30, 0);
    zoomable->SetViewPosition(60, 0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), 1);
    // The closing 0 is sent only after scrolling has paused, so the test has to wait for it. The
    // count below makes sure that two moves in a row share a single 0.
    EXPECT_TRUE(PumpUntil([&] { return sent.back() == 0; })) << "the scrolling signal ends after the pause";
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0), 1);
}

} // namespace
