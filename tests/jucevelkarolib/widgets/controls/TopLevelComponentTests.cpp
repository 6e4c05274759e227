/*
 * Tests popups that sit inside a smart component, their anchor, and windows, which are popups with
 * a title bar and a close button. Most tests turn a small GUI text into widgets through
 * BuildPopup, then drive the returned widget with Show, Hide, mouse, key or slot calls and check
 * its position, flags, signals or rendered pixels. Tests about the link between popup and anchor
 * make both by hand and call UpdateAfterChildrenLoading themselves. A test that builds several
 * popups calls ResetTree before each build, because they all carry the title "popup".
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"
#include "jucevelkarolib/src/widgets/controls/VWindow.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::VTopLevelComponent;
using Velkaro::JuceVelkaroLib::VWindow;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

class TopLevelComponentTest : public WidgetFixture
{
protected:
    // A 500 x 401 anchor holding the popup element given.
    VTopLevelComponent* BuildPopup(const std::string& popup, const std::string& styles = "")
    {
        // The odd anchor height of 401 makes the rounding of a centred position visible: a popup
        // 60 high lands at (401 - 60) / 2 = 170.5, which becomes 170. The styles go in ahead of
        // the components that name them.
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
            "<predefined-styles>" +
            styles +
            "</predefined-styles>\n"
            "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">\n"
            "<smartcomponent title=\"anchor\" check-bounds=\"0\" x=\"0\" y=\"0\" w=\"500\" h=\"401\">" +
            popup + "</smartcomponent>\n</components>\n<actions/>\n</rootnode>\n";
        // Each call overwrites the same file in the resource directory, so a test that loops over
        // cases reads back its own text.
        ToolkitTest::WriteFile(mResources / "widgets_gui.xml", text);
        if (!mBuilder->BuildUI((mResources / "widgets_gui.xml").string(), "", true))
        {
            // The message is kept here because the caller sees just a null pointer; its ASSERT_NE
            // then prints mError.
            mError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<VTopLevelComponent>("popup");
    }

    // Subscribes to a signal so that each emission appends a line to the log: the bare name for a
    // signal without argument, the name and the number for one with an int, as in
    // "VisibilityChanged 1". Signals recorded into one log show their order relative to each
    // other. The log is captured by reference and the name as a pointer, so both must outlive the
    // last emission.
    static void Record(UI::SmartComponent& component, const char* signal, std::vector<std::string>& log)
    {
        // Any type other than e_void_void is taken as e_void_int. A signal of a third type would
        // make boost::any_cast throw and so fail the test.
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(component.GetSignal(signal, entry)) << signal;
        if (entry.type == UI::e_void_void)
            boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
                ->connect([&log, signal] { log.push_back(signal); });
        else
            boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
                ->connect([&log, signal](int v)
                          { log.push_back(std::string(signal) + " " + std::to_string(v)); });
    }

    // Gives the next build an empty 600 x 400 root. The builder holds a raw pointer to the root,
    // so it goes first and a new one is made once the new root exists. The new builder has to be
    // given the registries again.
    void ResetTree()
    {
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    // Finds the button by its name, the window's name plus "_Close", among the direct children;
    // nullptr if there is none. For a window named "popup" that is "popup_Close".
    static juce::Component* CloseButtonOf(juce::Component& window)
    {
        for (auto* child : window.getChildren())
            if (child->getName() == window.getName() + "_Close")
                return child;
        return nullptr;
    }

    // Set by a failed build and not cleared by a later good one, so it means something only after
    // BuildPopup gave nullptr.
    std::string mError;
};

TEST_F(TopLevelComponentTest, AParentThatIsNoSmartComponentIsRefused)
{
    // A plain JUCE component as parent: the popup can be added to it, and the refusal comes only
    // when UpdateAfterChildrenLoading looks at the parent.
    juce::Component plain;
    VTopLevelComponent popup("lonely", 0);
    plain.addChildComponent(popup);
    try
    {
        popup.UpdateAfterChildrenLoading();
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        // The whole text is compared, including the place in brackets at its end, so any edit to
        // that message has to be repeated here.
        EXPECT_EQ(std::string(error.what()),
                  "The parent component of toplevel lonely should be a smartcomponent"
                  "(jucevelkarolib/src/widgets/VTopLevelComponent:50)");
    }
    plain.removeChildComponent(&popup);
}

TEST_F(TopLevelComponentTest, ShowsCentredOverItsAnchorAndOnlyOnceItHasOne)
{
    VTopLevelComponent* popup = BuildPopup(R"(<toplevel title="popup" x="0" y="0" w="100" h="60"/>)");
    ASSERT_NE(popup, nullptr) << mError;
    // Hidden before the recorders are connected, so that the first Show is a real change and the
    // log starts with it.
    popup->setVisible(false);
    std::vector<std::string> log;
    Record(*popup, "IsVisible", log);
    Record(*popup, "VisibilityChanged", log);
    Record(*popup, "SwitchToVisible", log);

    // A popup taken away from its anchor has nothing to show over.
    VTopLevelComponent orphan("orphan", VTopLevelComponent::CenterOnOpening);
    orphan.setVisible(false);
    orphan.Show({});
    EXPECT_FALSE(orphan.isVisible());

    // The popup is 100 x 60 in an anchor of 500 x 401, which puts it at x = (500 - 100) / 2 = 200
    // and y = 170. The panel covers the whole anchor, not just the popup's area.
    popup->Show({});
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->getPosition(), juce::Point<int>(200, 170));
    EXPECT_EQ(popup->GetTransparentPanel().getBounds(), juce::Rectangle<int>(0, 0, 500, 401));
    EXPECT_TRUE(popup->GetTransparentPanel().isVisible());
    EXPECT_TRUE(popup->isAlwaysOnTop());
    // Showing a popup that is already visible repeats IsVisible and VisibilityChanged but not
    // SwitchToVisible, which marks the change from hidden to shown. The log therefore holds three
    // entries from the first call and two from the second.
    popup->Show({});
    EXPECT_EQ(log, (std::vector<std::string>{"IsVisible", "VisibilityChanged 1", "SwitchToVisible",
                                             "IsVisible", "VisibilityChanged 1"}));

    // Resizing a shown popup centres it again.
    popup->setSize(200, 100);
    // At 200 x 100 the centre gives (500 - 200) / 2 = 150 and (401 - 100) / 2 = 150.5, cut to 150.
    EXPECT_EQ(popup->getPosition(), juce::Point<int>(150, 150));
    popup->Hide({});
    EXPECT_FALSE(popup->GetTransparentPanel().isVisible());
    EXPECT_FALSE(popup->isAlwaysOnTop());
    // Resizing a hidden one does not show it.
    popup->setSize(120, 80);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->GetTransparentPanel().isVisible());
}

TEST_F(TopLevelComponentTest, PanelPressClosesWhenAskedAndStyleSuppliesTheFlags)
{
    // The element itself names only the style; closing on click and darkening must both come from
    // the predefined style.
    VTopLevelComponent* popup = BuildPopup(
        R"(<toplevel title="popup" predefined-style="modal" x="0" y="0" w="100" h="60"/>)",
        R"(<predefined-style title="modal" close-on-click="1" darkening-parent="1" darkening-color="FF102030"/>)");
    ASSERT_NE(popup, nullptr) << mError;
    EXPECT_EQ(popup->GetFlags() & VTopLevelComponent::CloseOnClick, VTopLevelComponent::CloseOnClick);
    popup->Show({});
    UI::SmartComponent& panel = popup->GetTransparentPanel();
    EXPECT_EQ(panel.GetBackgroundColour(), juce::Colour(0xFF102030u));
    // The press alone closes: the panel reports its clicks on the press.
    panel.mouseDown(MouseAt(panel, 5, 5));
    EXPECT_FALSE(popup->isVisible());
}

// The panel is darkened only for a popup that darkens, by default with
// half-transparent black; otherwise it is transparent white.
TEST_F(TopLevelComponentTest, ThePanelIsDarkenedOnlyWhenAsked)
{
    struct Case
    {
        const char* label;
        const char* attributes;
        // Expected panel colour as ARGB, the alpha in the top byte: 0x7F is 127 of 255.
        juce::uint32 panel;
    };
    const Case cases[] = {
        {"darkening, default colour", R"(darkening-parent="1")", 0x7F000000u},
        {"darkening, given colour", R"(darkening-parent="1" darkening-color="FF102030")", 0xFF102030u},
        {"no darkening, colour ignored", R"(darkening-parent="0" darkening-color="FF102030")", 0x00FFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        VTopLevelComponent* popup = BuildPopup(R"(<toplevel title="popup" x="0" y="0" w="100" h="60" )" +
                                               std::string(c.attributes) + "/>");
        ASSERT_NE(popup, nullptr) << mError;
        popup->Show({});
        EXPECT_EQ(popup->GetTransparentPanel().GetBackgroundColour(), juce::Colour(c.panel));
    }
}

TEST_F(TopLevelComponentTest, EscapeClosesOnlyWithoutModifiers)
{
    VTopLevelComponent* popup =
        BuildPopup(R"(<toplevel title="popup" close-on-escape="1" x="0" y="0" w="100" h="60"/>)");
    ASSERT_NE(popup, nullptr) << mError;
    popup->Show({});
    // The return value tells JUCE whether the key was used up. Shift with escape must give false
    // as well as leave the popup open, so that the key can go on to other handlers.
    EXPECT_FALSE(
        popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(popup->isVisible());
}

// A press beside a popup that stays open is only logged, under the panel's
// name; the panel is still there, transparent, and a darkening colour counts
// only for a popup that darkens.
TEST_F(TopLevelComponentTest, APanelPressThatDoesNotCloseIsLoggedUnderThePanelsName)
{
    // Capturing starts before the popup is built and lasts to the end of the test, so the press
    // below falls inside it.
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui info\n");
    VTopLevelComponent* popup =
        BuildPopup(R"(<toplevel title="popup" darkening-color="FF102030" x="0" y="0" w="100" h="60"/>)");
    ASSERT_NE(popup, nullptr) << mError;
    popup->Show({});
    UI::SmartComponent& panel = popup->GetTransparentPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.GetBackgroundColour(), juce::Colour(0x00FFFFFFu));
    panel.mouseDown(MouseAt(panel, 5, 5));
    EXPECT_TRUE(popup->isVisible());
    // The panel's name is the popup's title with "_TransparentPanel" added, which tells in the log
    // which popup was meant.
    EXPECT_TRUE(log.Contains("gui", "info", "Click on transparent panel popup_TransparentPanel"))
        << log.GetLines().size();
}

// A resized anchor moves only a popup that centres itself, shown or not; a
// popup placed by hand keeps its place and its panel's size.
TEST_F(TopLevelComponentTest, AnAnchorResizeRecentresOnlyACentringPopup)
{
    struct Case
    {
        const char* label;
        std::uint32_t flags;
        bool shown;
        juce::Point<int> position;
        juce::Rectangle<int> panel;
    };
    // After the anchor shrinks to 300 x 201, a centred popup of 100 x 60 belongs at (300 - 100) /
    // 2 = 100 and (201 - 60) / 2 = 70.5, cut to 70. The popup placed by hand stays at (10, 20),
    // and its panel keeps the anchor's earlier 500 x 401.
    const Case cases[] = {
        {"centring, hidden", VTopLevelComponent::CenterOnOpening, false, {100, 70}, {0, 0, 300, 201}},
        {"centring, shown", VTopLevelComponent::CenterOnOpening, true, {100, 70}, {0, 0, 300, 201}},
        {"placed by hand, shown", VTopLevelComponent::DarkenParent, true, {10, 20}, {0, 0, 500, 401}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        UI::SmartComponent anchor("anchor");
        anchor.setBounds(0, 0, 500, 401);
        VTopLevelComponent popup("popup", c.flags);
        popup.setBounds(10, 20, 100, 60);
        anchor.addChildComponent(popup);
        // No builder is at work here, so the step that ties the popup to its parent is called by
        // hand, after the popup has been added.
        popup.UpdateAfterChildrenLoading();
        if (c.shown)
            popup.Show({});
        // Show has already centred a centring popup. Moving it back to (10, 20) makes sure that
        // the position checked below comes from the resize.
        popup.setTopLeftPosition(10, 20);
        // The popup is no attached child here, so only the anchor's resize
        // notice can move it.
        anchor.setSize(300, 201);
        EXPECT_EQ(popup.getPosition(), c.position);
        EXPECT_EQ(popup.GetTransparentPanel().getBounds(), c.panel);
        anchor.removeChildComponent(&popup);
    }
}

// An anchor destroyed before its popup is forgotten: later shows do nothing
// and the popup goes away cleanly.
TEST_F(TopLevelComponentTest, APopupOutlivingItsAnchorNoLongerShows)
{
    // Nine bits are set, of which the ninth, 0x100, must be dropped: 0x1FF becomes 0xFF.
    VTopLevelComponent popup("popup", 0x1FFu);
    EXPECT_EQ(popup.GetFlags(), 0xFF) << "only the low 8 bits are kept";
    {
        UI::SmartComponent anchor("anchor");
        anchor.setBounds(0, 0, 200, 100);
        anchor.addChildComponent(popup);
        popup.UpdateAfterChildrenLoading();
        // The popup leaves the child list before the anchor is destroyed at the end of this block.
        // What remains to be tested is the popup's own link to its anchor.
        anchor.removeChildComponent(&popup);
    }
    // Starts from hidden, so a Show that still took effect would be seen.
    popup.setVisible(false);
    popup.Show({});
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.GetTransparentPanel().isVisible());
}

TEST_F(TopLevelComponentTest, HidingEmitsItsSignalsAndTheSwitchOnlyOnAChange)
{
    VTopLevelComponent* popup = BuildPopup(R"(<toplevel title="popup" x="0" y="0" w="100" h="60"/>)");
    ASSERT_NE(popup, nullptr) << mError;
    // Shown before the recorders are connected, so the log holds nothing but the two Hide calls:
    // three entries for the change, two for the repeat.
    popup->Show({});
    std::vector<std::string> log;
    Record(*popup, "IsNotVisible", log);
    Record(*popup, "VisibilityChanged", log);
    Record(*popup, "SwitchToNotVisible", log);
    popup->Hide({});
    popup->Hide({});
    EXPECT_EQ(log, (std::vector<std::string>{"IsNotVisible", "VisibilityChanged 0", "SwitchToNotVisible",
                                             "IsNotVisible", "VisibilityChanged 0"}));
}

// The close button's size and place, the title bar's share of the height
// through resizes, and the slot that shows or hides the button.
TEST_F(TopLevelComponentTest, AWindowSizesItsCloseButtonAndTitleBar)
{
    struct Case
    {
        const char* label;
        std::string attributes;
        int button;
    };
    // The automatic sizes fit the title height less 10 with a floor of 40: 60 gives 50, while 49
    // would give 39 and is raised to 40, as is 26. A given size is taken as it stands, even below
    // 40.
    const Case cases[] = {
        {"automatic, low title", R"(title-height="26")", 40},
        {"automatic, tall title", R"(title-height="60")", 50},
        {"automatic, never below 40", R"(title-height="49")", 40},
        {"zero is automatic", R"(title-height="60" close-button-size="0")", 50},
        {"given size", R"(title-height="30" close-button-size="20")", 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        // The cast gives nullptr for a failed build as well as for a widget of another type, so
        // the one assertion below covers both.
        auto* window = dynamic_cast<VWindow*>(BuildPopup(
            R"(<window title="popup" window-title="T" x="0" y="0" w="300" h="300" )" + c.attributes + "/>"));
        ASSERT_NE(window, nullptr) << mError;
        auto* button = CloseButtonOf(*window);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getWidth(), c.button);
        EXPECT_EQ(button->getHeight(), c.button);
    }

    ResetTree();
    auto* window = dynamic_cast<VWindow*>(
        BuildPopup(R"(<window title="popup" window-title="T" title-height="30" title-bg-color="FFFF0000" )"
                   R"(title-separator-color="00000000" x="0" y="0" w="200" h="300"/>)"));
    ASSERT_NE(window, nullptr) << mError;
    auto* button = CloseButtonOf(*window);
    ASSERT_NE(button, nullptr);
    // Measures the title bar from its pixels: counts the red rows from the top in column 2, close
    // to the left edge and clear of the centred title, up to the first row of another colour. The
    // separator is fully transparent in this window so that it adds no colour of its own.
    const auto barRows = [&]
    {
        const juce::Image image = window->createComponentSnapshot(window->getLocalBounds(), false);
        int rows = 0;
        while (rows < image.getHeight() && image.getPixelAt(2, rows) == juce::Colour(0xFFFF0000u))
            ++rows;
        return rows;
    };
    EXPECT_EQ(barRows(), 30);
    // The bar keeps its share of the height, not its pixels: 30 of 300 is a tenth, so 600 gives
    // 60.
    window->setSize(200, 600);
    EXPECT_EQ(barRows(), 60);

    UI::SignalSlotEntry slot;
    ASSERT_TRUE(window->GetSlot("CloseOrOpenCloseButton", slot));
    // The slot's argument works against what its name may suggest: 1 hides the button and 0 shows
    // it.
    const auto set = boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(slot.value);
    set(1);
    EXPECT_FALSE(button->isVisible());
    set(0);
    EXPECT_TRUE(button->isVisible());
}

// Where the title starts: centred by default, else at "title-text-x" times
// the render scale, from the window's left edge.
TEST_F(TopLevelComponentTest, TheTitleStartsWhereTitleTextXPutsIt)
{
    struct Case
    {
        const char* label;
        const char* x;
        float scale;
        int firstFrom; // the first title pixel lies in [firstFrom, firstTo)
        int firstTo;
    };
    // The expected start is a range because the first bright pixel depends on the font's glyph
    // shapes. At scale 2 an offset of 10 has to start at pixel 20 or just after it.
    const Case cases[] = {
        {"centred by default", "-1", 1.0f, 100, 150},
        {"from the left edge", "0", 1.0f, 0, 4},
        {"scaled with the render scale", "10", 2.0f, 20, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        // White text on a black bar, with no close button and an invisible separator, leaves the
        // title as the one bright thing in the strip scanned below.
        auto* window = dynamic_cast<VWindow*>(BuildPopup(
            R"(<window title="popup" window-title="MMM" title-height="30" title-bg-color="FF000000" )"
            R"(title-text-color="FFFFFFFF" title-separator-color="00000000" show-close-button="0" )"
            R"(x="0" y="0" w="300" h="300" title-text-x=")" +
            std::string(c.x) + R"("/>)"));
        ASSERT_NE(window, nullptr) << mError;
        UI::RenderContext context;
        context.scale = c.scale;
        window->SetRenderContext(&context);
        const juce::Image image = window->createComponentSnapshot({0, 0, 300, 30}, false);
        // The context is a local of this pass while the window lives on until the next ResetTree,
        // so the pointer is taken back before the context goes away.
        window->SetRenderContext(nullptr);
        // Scans column by column from the left. The inner break leaves just the column; the outer
        // loop then ends because first is no longer negative. If nothing bright is found, first
        // stays -1 and fails the lower bound.
        int first = -1;
        for (int x = 0; x < image.getWidth() && first < 0; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getRed() > 0x80)
                {
                    first = x;
                    break;
                }
        EXPECT_GE(first, c.firstFrom);
        EXPECT_LT(first, c.firstTo);
    }
}

TEST_F(TopLevelComponentTest, AWindowWithoutATitleIsRefused)
{
    // The missing attribute has to stop the whole build, so BuildPopup gives nullptr and leaves
    // the reason in mError.
    EXPECT_EQ(BuildPopup(R"(<window title="popup" x="0" y="0" w="100" h="60"/>)"), nullptr);
    EXPECT_NE(mError.find("window: Attribute (window-title) required not defined"), std::string::npos)
        << mError;
}

} // namespace
