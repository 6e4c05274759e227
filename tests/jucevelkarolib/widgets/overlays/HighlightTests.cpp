/*
 * Builds highlight containers, their overlay and the tips menu from XML and checks how they react
 * to four parameters. mTable is the shared state: 40 to 42 are switches, 43 holds a region as raw
 * bytes, and the widgets learn of changes through mBuilder's Notify or Change. HighlightTest
 * covers container and overlay; HighlightMenuTest inherits its parameters and drives the menu,
 * mostly by calling its listener and result methods directly. Tests that build once per case empty
 * the root afterwards, and where a case changes parameters they are reset before the next build,
 * because the table outlives the widgets.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightContainer.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightMenu.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightOverlay.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::HighlightContainer;
using Velkaro::JuceVelkaroLib::HighlightMenu;
using Velkaro::JuceVelkaroLib::HighlightOverlay;
using Velkaro::JuceVelkaroLib::MessagePopup;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// The titles are the roles the widgets look for, the numbers the parameters bound to them.
// Container and menu take the same three elements, so both work on the same switches.
const char* const kTipsParams = R"(<multiple_params param="40" title="highlight-on"/>)"
                                R"(<multiple_params param="41" title="highlight-edit"/>)"
                                R"(<multiple_params param="42" title="highlight-hover"/>)";

// A container does not build unless a component with exactly this title and type is in the tree,
// so the tests put this element ahead of the container.
constexpr const char* kOverlay =
    R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="600" h="400" bg-color="80000000"/>)";

// Switches 40 (on), 41 (edit), 42 (hover); region 43 of the "Cutoff" knob.
class HighlightTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 40; id <= 42; ++id)
            mTable.parameters[id] = WidgetParam{"switch", {}, 0.0f};
        // The region is a data parameter and not a plain value: its bytes are two floats, start
        // and end, and -1 for both means that no region is set.
        mTable.parameters[43] = WidgetParam{"region", {}, 0.0f};
        mTable.parameters[43].isData = true;
        mTable.parameters[43].data = HighlightContainer::RegionBytes(-1.0f, -1.0f);
    }

    // The control's name is the container's title without " bg", so "Cutoff bg" finds its child
    // "Cutoff" with no comp attribute given.
    static std::string Container(const std::string& attributes, const std::string& region = "43")
    {
        return R"(<highlightcontainer title="Cutoff bg" x="10" y="10" w="100" h="100" )" + attributes + ">" +
               kTipsParams + R"(<multiple_params param=")" + region + R"(" title="highlighted-region"/>)" +
               R"(<smartcomponent title="Cutoff" x="10" y="10" w="50" h="50"/></highlightcontainer>)";
    }

    // The label "Cutoff Text" is a sibling that follows the container, so it has to be found by
    // name and not among the children. ADD_FAILURE reports a failed build but does not stop the
    // test, so callers still have to assert the pointer.
    HighlightContainer* BuildContainer(const std::string& attributes = R"(highlight-method="border")")
    {
        if (!Build(std::string(kOverlay) + Container(attributes) +
                   R"(<smartcomponent title="Cutoff Text" x="10" y="120" w="100" h="20"/>)"))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<HighlightContainer>("Cutoff bg");
    }

    // Writing the bytes alone tells no widget anything; Notify passes the change on to those bound
    // to parameter 43.
    void SetRegion(float start, float end)
    {
        mTable.parameters[43].data = HighlightContainer::RegionBytes(start, end);
        mBuilder->Notify(43);
    }

    std::vector<float> Region() const
    {
        std::vector<float> region(2);
        // memcpy reads the two four-byte floats without relying on the alignment of the byte
        // buffer, which must hold at least eight bytes.
        std::memcpy(region.data(), mTable.parameters.at(43).data.data(), 8);
        return region;
    }
};

TEST_F(HighlightTest, ContainerFindsItsControlAndLabelByName)
{
    HighlightContainer* container = BuildContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetControlName(), "Cutoff");
    EXPECT_EQ(container->GetLabelName(), "Cutoff Text");
    ASSERT_NE(container->GetControl(), nullptr);
    ASSERT_NE(container->GetLabel(), nullptr);
    ASSERT_NE(container->GetEditButton(), nullptr);
    EXPECT_EQ(container->GetEditButton()->getName(), "Cutoff bg Edit");
    EXPECT_EQ(container->GetEditButton()->GetText(), HighlightContainer::kEditGlyph);
    // The glyph's font is 1.2 button heights tall: its text area reaches half
    // a button beyond every side of the 24 x 34 button.
    EXPECT_EQ(container->GetEditButton()->getBounds(), juce::Rectangle<int>(6, 6, 24, 34));
    // Half of 24 is 12 and half of 34 is 17, so the area starts at (-12, -17) from the button's
    // corner and measures 24 + 2 * 12 = 48 by 34 + 2 * 17 = 68.
    EXPECT_EQ(container->GetEditButton()->GetTextBounds(), juce::Rectangle<int>(-12, -17, 48, 68));
    EXPECT_TRUE(container->GetControl()->HasBorder()) << "the border method draws a border";
    // Building the container has also registered it with the overlay, which must know the
    // containers to leave their areas open.
    EXPECT_EQ(Widget<HighlightOverlay>("Highlight Overlay")->GetContainerCount(), 1u);
}

TEST_F(HighlightTest, TheEditButtonIsTheHighlightColourAtHalfItsAlphaWhileOff)
{
    struct Case
    {
        const char* colour;
        juce::uint32 off;
    };
    // Halving the alpha rounds up in both rows: 0xFF is 255, and 127.5 becomes 0x80; 0x7F is 127,
    // and 63.5 becomes 0x40. The colour channels stay as they are.
    for (const Case& c : {Case{"FF00FF00", 0x8000FF00u}, Case{"7F00FF00", 0x4000FF00u}})
    {
        HighlightContainer* container =
            BuildContainer(std::string(R"(highlight-method="border" highlight-color=")") + c.colour + "\"");
        ASSERT_NE(container, nullptr);
        const Button& edit = *container->GetEditButton();
        EXPECT_EQ(edit.GetTextColourInactive().getARGB(), c.off) << c.colour;
        EXPECT_EQ(edit.GetTextColourActive().getARGB(), juce::Colour::fromString(c.colour).getARGB());
        EXPECT_EQ(edit.GetTextColourHover(), juce::Colours::white);
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(HighlightTest, TheShownRuleFollowsTheSwitches)
{
    struct Case
    {
        bool hoverOnly;
        float on;
        float edit;
        float hover;
        float start;
        float end;
        bool shown;
    };
    // Nothing shows without a region, but one end other than -1 is enough, as (-1, 0.5) does. With
    // a region, hover shows it, and so does the on switch unless hover-only is set; then on needs
    // edit as well. Edit by itself shows nothing.
    const Case cases[] = {
        {false, 1, 0, 0, 0.2f, 0.4f, true},  {false, 0, 0, 1, 0.2f, 0.4f, true},
        {false, 0, 1, 0, 0.2f, 0.4f, false}, {false, 1, 0, 0, -1, -1, false},
        {false, 1, 0, 0, -1, 0.5f, true},    {true, 1, 0, 0, 0.2f, 0.4f, false},
        {true, 0, 0, 1, 0.2f, 0.4f, true},   {true, 1, 1, 0, 0.2f, 0.4f, true},
    };
    for (const Case& c : cases)
    {
        // The table still holds the values of the previous case. Without this reset the new
        // container could start highlighted, and the label's own colour read below would already
        // be the blend.
        for (std::uint32_t id = 40; id <= 42; ++id)
            mTable.parameters[id].value = 0.0f;
        mTable.parameters[43].data = HighlightContainer::RegionBytes(-1.0f, -1.0f);
        HighlightContainer* container = BuildContainer(
            std::string(R"(highlight-method="border" highlight-color="FF00FF00" hover-only=")") +
            (c.hoverOnly ? "1" : "0") + "\"");
        ASSERT_NE(container, nullptr);
        const juce::Colour labelColour = container->GetLabel()->GetTextColour();
        // These values go straight into the table with no notification. The one that SetRegion
        // sends for parameter 43 has to make the container take in all three switches as well.
        mTable.parameters[40].value = c.on;
        mTable.parameters[41].value = c.edit;
        mTable.parameters[42].value = c.hover;
        SetRegion(c.start, c.end);
        EXPECT_EQ(container->IsShown(), c.shown) << c.on << c.edit << c.hover << " " << c.start;
        EXPECT_EQ(container->GetControl()->GetBorderColour() == juce::Colour(0xFF00FF00u), c.shown);
        // The label takes the highlight colour blended 20 % towards its own.
        const juce::Colour blend = juce::Colour(0xFF00FF00u).interpolatedWith(labelColour, 0.2f);
        EXPECT_EQ(container->GetLabel()->GetTextColour(), c.shown ? blend : labelColour);
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(HighlightTest, TheLabelShowsTheTipAsItsMethodSays)
{
    // The one property of the label that is expected to change in a case; the checks below also
    // make sure that the others stay as they were.
    enum class Seen
    {
        kColour,
        kToggle,
        kVisible,
        kNothing
    };
    struct Case
    {
        const char* method;
        const char* labelElement;
        Seen seen;
    };
    // An empty method works like "text-colour". "toggle" needs a button: on a plain component it
    // is accepted but leaves colour and visibility alone.
    const Case cases[] = {
        {"", "smartcomponent", Seen::kColour},
        {"text-colour", "smartcomponent", Seen::kColour},
        {"open-close", "smartcomponent", Seen::kVisible},
        {"toggle", "smartcomponent", Seen::kNothing},
        {"text-colour", "button", Seen::kColour},
        {"toggle", "button", Seen::kToggle},
        {"open-close", "button", Seen::kVisible},
    };
    for (const Case& c : cases)
    {
        const std::string where = std::string(c.labelElement) + " \"" + c.method + "\"";
        for (std::uint32_t id = 40; id <= 42; ++id)
            mTable.parameters[id].value = 0.0f;
        mTable.parameters[43].data = HighlightContainer::RegionBytes(-1.0f, -1.0f);
        const std::string label =
            std::string("<") + c.labelElement + R"( title="Cutoff Text" x="10" y="120" w="100" h="20"/>)";
        // The container's own method is "none", which also spares the plain control from having to
        // be highlightable, so the label is where the tip can be seen.
        ASSERT_TRUE(Build(std::string(kOverlay) +
                          Container(std::string(R"(highlight-method="none" highlight-color="FF00FF00" )") +
                                    R"(label-highlight-method=")" + c.method + "\"") +
                          label))
            << where << ": " << mBuilder->GetLastError();
        auto* container = Widget<HighlightContainer>("Cutoff bg");
        UI::SmartComponent* labelComponent = container->GetLabel();
        ASSERT_NE(labelComponent, nullptr) << where;
        auto* button = dynamic_cast<Button*>(labelComponent);
        // A button takes the highlight in its inactive text colour, another component in its text
        // colour, so the values before and after must be read through the same branch.
        auto colourOf = [&]
        { return button != nullptr ? button->GetTextColourInactive() : labelComponent->GetTextColour(); };
        // Colour and visibility are saved while no region is set; read any later, they could
        // already be the highlighted ones.
        const juce::Colour saved = colourOf();
        const bool visibleBefore = labelComponent->isVisible();
        mTable.parameters[40].value = 1.0f;
        SetRegion(0.2f, 0.4f);
        ASSERT_TRUE(container->IsShown()) << where;
        const juce::Colour blend = juce::Colour(0xFF00FF00u).interpolatedWith(saved, 0.2f);
        EXPECT_EQ(colourOf(), c.seen == Seen::kColour ? blend : saved) << where;
        if (button != nullptr)
            EXPECT_EQ(button->GetToggleState(), c.seen == Seen::kToggle) << where;
        if (c.seen == Seen::kVisible)
        {
            // "open-close" ties the label's visibility to the highlight, so it must go again once
            // the region is cleared, even though switch 40 is still on.
            EXPECT_TRUE(labelComponent->isVisible()) << where;
            SetRegion(-1.0f, -1.0f);
            EXPECT_FALSE(labelComponent->isVisible()) << where << " hides with no region";
        }
        else
            EXPECT_EQ(labelComponent->isVisible(), visibleBefore) << where;
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(HighlightTest, EditButtonAddsAndRemovesTheRegion)
{
    HighlightContainer* container = BuildContainer(R"(highlight-method="none")");
    ASSERT_NE(container, nullptr);
    std::vector<int> signals;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(container->GetSignal("HasHighlight", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([&](int h) { signals.push_back(h); });

    // Change passes the new value on to the widgets, unlike a direct write to the table. No region
    // is set yet, so these two calls must not send HasHighlight.
    mBuilder->Change(40, 1.0f);
    mBuilder->Change(41, 1.0f);
    SetRegion(0.3f, 0.6f);
    EXPECT_TRUE(container->GetEditButton()->GetToggleState());
    EXPECT_TRUE(container->GetEditButton()->isVisible()) << "edit mode with a region";
    Button& edit = *container->GetEditButton();
    // The handler goes by the button's toggle state, so the test sets that first, as a real click
    // would have flipped it before the handler runs.
    edit.SetToggleState(false);
    container->OnEditButtonClicked(&edit);
    EXPECT_EQ(Region(), (std::vector<float>{-1.0f, -1.0f}));
    edit.SetToggleState(true);
    container->OnEditButtonClicked(&edit);
    // Switching on again writes the full range 0 to 1; the earlier region 0.3 to 0.6 is not
    // brought back.
    EXPECT_EQ(Region(), (std::vector<float>{0.0f, 1.0f}));
    // One value for each change: 1 from SetRegion, then 0 and 1 from the two clicks. The region
    // that a click writes must not lead to a second signal.
    EXPECT_EQ(signals, (std::vector<int>{1, 0, 1}));

    // The menu's "RemoveAll" reaches this slot.
    ASSERT_TRUE(container->GetSlot("RemoveHighlight", entry));
    // A slot comes out of the entry as a callable held by value, whereas the signal above was a
    // pointer, so the two casts differ.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_void>>(entry.value)();
    EXPECT_EQ(Region(), (std::vector<float>{-1.0f, -1.0f}));
    // Edit mode is still on here, yet without a region the button is hidden.
    EXPECT_FALSE(container->GetEditButton()->isVisible());
}

TEST_F(HighlightTest, BackgroundDarkensWhileTheMenuIsHovered)
{
    HighlightContainer* container = BuildContainer();
    ASSERT_NE(container, nullptr);
    SetRegion(0.0f, 1.0f);
    mBuilder->Change(42, 1.0f);
    // Background and corners change together: black with alpha 0x90 and square corners while
    // hovered, then fully transparent with the corner mask 15, which has its low four bits set.
    EXPECT_EQ(container->GetBackgroundColour(), juce::Colour(0x90000000u));
    EXPECT_EQ(container->GetRoundedCorners(), 0u);
    mBuilder->Change(42, 0.0f);
    EXPECT_EQ(container->GetBackgroundColour(), juce::Colour(0x00000000u));
    EXPECT_EQ(container->GetRoundedCorners(), 15u);
}

TEST_F(HighlightTest, ContainerErrorsNameTheCause)
{
    struct Case
    {
        std::string gui;
        const char* message;
    };
    // In the first two rows the overlay is absent or of the wrong type. Container("") gives no
    // highlight-method, and a plain component is then not highlightable; the "blink" row gives
    // none either, so the label's method has to be checked before that. comp replaces the name
    // taken from the title. The row with a hand-written container leaves out the required
    // highlighted-region. leds is a comma-separated list, and the error names its first component
    // that is not found.
    const Case cases[] = {
        {Container(R"(highlight-method="border")"),
         "highlightcontainer: can't find component \"Highlight Overlay\""},
        {R"(<smartcomponent title="Highlight Overlay" x="0" y="0" w="10" h="10"/>)" +
             Container(R"(highlight-method="border")"),
         "highlightcontainer: component \"Highlight Overlay\" doesn't have the right type."},
        {kOverlay + Container(R"(highlight-method="glow")"), "Cutoff bg: highlight-method unknown: glow"},
        {kOverlay + Container(R"(label-highlight-method="blink")"),
         "Cutoff bg: highlight-method unknown: blink"},
        {kOverlay + Container(R"(comp="Resonance")"), "HighlightContainer: can't find component 'Resonance'"},
        {kOverlay + Container(""), "HighlightContainer: comp 'Cutoff' is not highlightable."},
        {std::string(kOverlay) + R"(<highlightcontainer title="Cutoff bg" x="0" y="0" w="10" h="10">)" +
             kTipsParams + "</highlightcontainer>",
         "Missing required parameter"},
        {R"(<highlight_overlay title="SD Tips Overlay" x="0" y="0" w="10" h="10"/>)",
         "highlight_overlay: must be named Highlight Overlay"},
        {R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="10" h="10" leds="Led 1,Led 2"/>)",
         "highlight_overlay: component Led 1 not found."},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.gui)) << c.message;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(HighlightTest, OverlayLeavesShowingHighlightedContainersUncovered)
{
    HighlightContainer* container = BuildContainer();
    ASSERT_NE(container, nullptr);
    auto* overlay = Widget<HighlightOverlay>("Highlight Overlay");
    ASSERT_NE(overlay, nullptr);
    // JUCE counts a component as showing only when its top-level parent is visible on the desktop,
    // and the overlay leaves open just those containers that are showing.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // Starts from the overlay's whole area and lets the overlay take out what it leaves open, so
    // the result is the part that stays covered.
    auto covered = [&]
    {
        juce::RectangleList<int> area(overlay->getLocalBounds());
        overlay->SubtractUncoveredAreas(area);
        return area;
    };
    auto allCovered = [&] { return covered().containsRectangle(overlay->getLocalBounds()); };
    EXPECT_TRUE(allCovered()) << "no region: all covered";
    // The region alone opens the gap: switches 40 to 42 are still 0 at this point.
    SetRegion(0.1f, 0.2f);
    const juce::RectangleList<int> area = covered();
    EXPECT_FALSE(area.containsRectangle({10, 10, 100, 100}));
    // The check above would also pass for a partial gap; this one demands that no part of the
    // container's 100 x 100 area is left.
    EXPECT_FALSE(area.intersectsRectangle({10, 10, 100, 100}));
    EXPECT_TRUE(area.containsRectangle({120, 0, 480, 400}));
    container->setVisible(false);
    EXPECT_TRUE(allCovered()) << "a hidden container is covered";

    juce::Image image(juce::Image::ARGB, 600, 400, true);
    {
        // The Graphics object has a scope of its own, so drawing has ended before a pixel is read.
        juce::Graphics g(image);
        overlay->Paint(g);
    }
    // The container is hidden by now, so a point within its bounds gets the alpha of the overlay's
    // colour.
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0x80);
    mRoot->removeFromDesktop();
}

class HighlightMenuTest : public HighlightTest
{
protected:
    // The menu is titled "Tips" and by default watches "Tips", which is itself. The message popup
    // is built along with it because Remove All asks for confirmation there. A failed build only
    // gives nullptr, since one test expects it.
    HighlightMenu* BuildMenu(const std::string& watched = R"(button="Tips")")
    {
        if (!Build(std::string(WidgetTest::kMessagePopupXml) +
                   R"(<highlightmenu title="Tips" x="0" y="0" w="30" h="30" )" + watched + ">" + kTipsParams +
                   "</highlightmenu>"))
            return nullptr;
        return Widget<HighlightMenu>("Tips");
    }
};

TEST_F(HighlightMenuTest, HoveringTheWatchedButtonShowsTheTips)
{
    HighlightMenu* menu = BuildMenu();
    ASSERT_NE(menu, nullptr) << mBuilder->GetLastError();
    ASSERT_EQ(menu->GetWatched(), menu);
    menu->OnListenedMouseEnter(menu);
    EXPECT_FLOAT_EQ(mTable.parameters[42].value, 1.0f);
    menu->OnListenedMouseExit(menu);
    EXPECT_FLOAT_EQ(mTable.parameters[42].value, 0.0f);
    // Switch 40 is set in the table with no notification, so the menu has to read it at the time
    // of the click. The click then writes its 1 over the 0 left by the mouse exit.
    mTable.parameters[40].value = 1.0f;
    menu->OnListenedClicked(menu);
    EXPECT_FLOAT_EQ(mTable.parameters[42].value, 1.0f) << "a click takes the value of the switch";
    menu->OnListenedMouseEnter(nullptr);
    EXPECT_FLOAT_EQ(mTable.parameters[42].value, 1.0f);

    // Hovering is also told as a discrete value once something listens.
    std::vector<int> hovered;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(menu->GetSignal("DiscreteParameterValueChanged", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([&](int v) { hovered.push_back(v); });
    menu->OnListenedMouseEnter(menu);
    menu->OnListenedMouseExit(menu);
    // An exit from a component that is not the watched one must not add a second 0.
    menu->OnListenedMouseExit(nullptr);
    EXPECT_EQ(hovered, (std::vector<int>{1, 0}));
}

TEST_F(HighlightMenuTest, AMissingWatchedButtonTracksNothing)
{
    HighlightMenu* menu = BuildMenu(R"(button="Nowhere")");
    ASSERT_NE(menu, nullptr) << mBuilder->GetLastError();
    // A name that matches no component is not an error: the menu builds, watches nothing and
    // ignores even events that come from itself. Leaving the attribute out, as further down, does
    // stop the build.
    EXPECT_EQ(menu->GetWatched(), nullptr);
    // Cleared so that entries from the build are not taken for a reaction to the mouse.
    mTable.log.clear();
    menu->OnListenedMouseEnter(menu);
    EXPECT_TRUE(mTable.log.empty());
    mRoot->RemoveAllAttachedComponents();
    EXPECT_EQ(BuildMenu(""), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("button"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(HighlightMenuTest, ThePressOpensTheMenuAlsoWhenTheButtonIsDisabled)
{
    HighlightMenu* menu = BuildMenu();
    ASSERT_NE(menu, nullptr) << mBuilder->GetLastError();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    for (const bool enabled : {true, false})
    {
        menu->setEnabled(enabled);
        // The handler is called directly, so it runs for the disabled menu too and has to open the
        // popup in both states.
        menu->mouseDown(MouseAt(*menu, 5, 5));
        EXPECT_TRUE(menu->IsMenuOpen()) << enabled;
        juce::PopupMenu::dismissAllActiveMenus();
        // The answer of a dismissed menu arrives later through the message loop, so the test pumps
        // until the menu reports that it is closed. Without the wait the next round could begin
        // with the old menu still open.
        EXPECT_TRUE(PumpUntil([&] { return !menu->IsMenuOpen(); })) << "a dismissed menu answers 0";
    }
    mRoot->removeFromDesktop();
}

TEST_F(HighlightMenuTest, TheMenuTicksTheSwitchesThatAreOn)
{
    HighlightMenu* menu = BuildMenu();
    ASSERT_NE(menu, nullptr) << mBuilder->GetLastError();
    struct Case
    {
        float on;
        float edit;
        const char* rows;
    };
    // A switch counts as on above one half: 0.5 leaves its row unticked, 0.6 ticks it.
    const Case cases[] = {
        {0.0f, 0.0f, "[Sound Design Tips] Show Tips|(Advanced) Edit Tips|---|Remove All|"},
        {0.5f, 0.6f, "[Sound Design Tips] Show Tips|(Advanced) Edit Tips*|---|Remove All|"},
        {0.6f, 0.5f, "[Sound Design Tips] Show Tips*|(Advanced) Edit Tips|---|Remove All|"},
    };
    for (const Case& c : cases)
    {
        mTable.parameters[40].value = c.on;
        mTable.parameters[41].value = c.edit;
        const juce::PopupMenu tips = menu->BuildMenu();
        // The menu is flattened into one string: headers in brackets, "---|" for a separator, "*"
        // after a ticked text, and "-|" in place of "|" for a disabled row, so a change in any of
        // these breaks the comparison.
        std::string rows;
        for (juce::PopupMenu::MenuItemIterator it(tips); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSectionHeader)
                rows += "[" + item.text.toStdString() + "] ";
            else if (item.isSeparator)
                rows += "---|";
            else
                rows += item.text.toStdString() + (item.isTicked ? "*" : "") + (item.isEnabled ? "|" : "-|");
        }
        EXPECT_EQ(rows, c.rows) << c.on << " " << c.edit;
    }
}

TEST_F(HighlightMenuTest, MenuChoicesSwitchTheTips)
{
    HighlightMenu* menu = BuildMenu();
    ASSERT_NE(menu, nullptr) << mBuilder->GetLastError();
    // The edit entry flips switch 41. Turning it on pulls switch 40 up as well, but turning it off
    // leaves 40 at 1, and the show entry then flips 40 back to 0.
    menu->OnMenuResult(HighlightMenu::kEditTips);
    EXPECT_FLOAT_EQ(mTable.parameters[41].value, 1.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[40].value, 1.0f) << "edit mode shows the tips too";
    menu->OnMenuResult(HighlightMenu::kEditTips);
    EXPECT_FLOAT_EQ(mTable.parameters[41].value, 0.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[40].value, 1.0f);
    menu->OnMenuResult(HighlightMenu::kShowTips);
    EXPECT_FLOAT_EQ(mTable.parameters[40].value, 0.0f);
    mTable.log.clear();
    menu->OnMenuResult(0);
    EXPECT_TRUE(mTable.log.empty()) << "a dismissed menu changes nothing";

    int removed = 0;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(menu->GetSignal("RemoveAll", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)->connect([&] { ++removed; });
    auto* popup = Widget<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    // Remove All only asks the question; the signal waits for the answer. Button 0 confirms and
    // button 1 cancels, and the click is handed straight to the popup.
    auto answer = [&](std::size_t button)
    {
        menu->OnMenuResult(HighlightMenu::kRemoveAll);
        popup->ComponentClicked(popup->GetButton(button), MouseAt(*popup->GetButton(button), 5, 5));
    };
    answer(1);
    EXPECT_EQ(removed, 0) << "cancel";
    answer(0);
    EXPECT_EQ(removed, 1);
}

} // namespace
