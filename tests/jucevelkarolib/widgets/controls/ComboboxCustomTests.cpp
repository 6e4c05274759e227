/*
 * Tests a combo box that opens a separately built panel of item buttons in place of a plain list.
 * The fixture registers a three-item parameter, builds panel and combo box from XML and opens the
 * panel with a simulated press. The tests then click buttons, call slots or feed in menu results,
 * and check the panel's visibility and position, the button states, the error texts, and the value
 * and gesture log in the parameter table. The panel has to precede the combo box in the XML,
 * because the combo box looks it up while being built. Tests that build repeatedly empty the
 * shared root first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/ComboboxCustom.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::ComboboxCustom;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

class ComboboxCustomTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // With three items, item k (0 to 2) is written as k / 2, so the tests expect 0, 0.5 or 1
        // for Saw, Square and Triangle.
        mTable.parameters[20] = WidgetParam{"Shape", {"Saw", "Square", "Triangle"}};
    }

    // A 100 x 60 panel with three item buttons and a close button, then the
    // combo box at (200, 200), 80 x 20.
    ComboboxCustom* BuildCustom(const std::string& attributes, int buttons = 3)
    {
        // The combo box finds its item buttons by title: the panel's title, "_Item" and a number
        // counted from 1, so panel_Item3 stands for item index 2. Passing 2 for buttons leaves out
        // panel_Item3, which provokes the missing-button error.
        std::string items;
        for (int m = 1; m <= buttons; ++m)
            items += R"(<button title="panel_Item)" + std::to_string(m) + R"(" x=")" +
                     std::to_string(30 * (m - 1)) + R"(" y="0" w="20" h="20"/>)";
        // The panel starts hidden and at (0, 0), away from the combo box, so a test can tell both
        // that it was opened and that it was moved.
        const std::string xml = R"(<smartcomponent title="panel" x="0" y="0" w="100" h="60" hide="1">)" +
                                items +
                                R"(<button title="panel_Close" x="80" y="40" w="20" h="20"/></smartcomponent>
              <combobox-custom title="c" param="20" custom-comp="panel" x="200" y="200" w="80" h="20" )" +
                                attributes + "/>";
        if (!Build(xml))
        {
            // Copied only on failure. After a successful build this still holds the text of an
            // earlier failure, so it means something only together with a null result.
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<ComboboxCustom>("c");
    }

    // Goes through mouseDown rather than the OpenCustomComp slot, so the enabled check of a real
    // press applies too.
    void Open(ComboboxCustom& combo) { combo.mouseDown(MouseAt(combo, 5, 5)); }

    std::string mLastError;
};

TEST_F(ComboboxCustomTest, PlacementCodes)
{
    struct Case
    {
        const char* text;
        std::int32_t code;
    };
    // The code is a sum of a vertical and a horizontal part. BO alone is 3 and BORI is 27, so RI
    // adds 24; C is 0 and CRO is 32, so RO adds 32. "0" is not the same as "C": it means no
    // placement at all, while C is the valid code 0.
    for (const Case& c : {Case{"0", ComboboxCustom::kNoPlacement}, Case{"C", 0}, Case{"BO", 3},
                          Case{"BORI", 27}, Case{"TILO", 10}, Case{"CRO", 32}})
        EXPECT_EQ(ComboboxCustom::ParsePlacement(c.text), c.code) << c.text;
    // Unknown letters, an empty text and a text cut off in its second half ("BOR") all throw
    // rather than fall back to a default.
    for (const char* bad : {"", "X", "XO", "BOR"})
        EXPECT_THROW(ComboboxCustom::ParsePlacement(bad), Velkaro::CException) << bad;

    // Below (BO) and left edges aligned (RI), 4 pixels of padding.
    const juce::Point<float> at = ComboboxCustom::PlacementPosition(27, 4, {200, 200}, {80, 20}, {100, 60});
    // The padding pulls the panel towards the top left here: x = 200 - 4 = 196 and y = 200 + 20 -
    // 4 = 216.
    EXPECT_EQ(at, juce::Point<float>(196, 216));
    // Centring halves the difference in size on both axes: x = 200 + (80 - 100) / 2 = 190 and y =
    // 200 + (20 - 60) / 2 = 180.
    const juce::Point<float> centred =
        ComboboxCustom::PlacementPosition(0, 0, {200, 200}, {80, 20}, {100, 60});
    EXPECT_EQ(centred, juce::Point<float>(190, 180));
}

TEST_F(ComboboxCustomTest, OpensWhereItsAttributesSay)
{
    struct Case
    {
        std::string attributes;
        juce::Point<int> topLeft;
    };
    // Without attributes the panel sits right above the combo box: y = 200 - 60 = 140. The -rel
    // offsets count from the combo box, so 20 gives y = 220, while custom-comp-x and custom-comp-y
    // count from the parent. In the BORO row y would be 200 + 20 + 400 = 620 and is limited to 400
    // - 60 = 340.
    for (const Case& c :
         {Case{"", {200, 140}}, Case{R"(custom-comp-x-rel="0" custom-comp-y-rel="20")", {200, 220}},
          Case{R"(custom-comp-placement="BORI" padding-around-comp="4")", {196, 216}},
          // Placed past the parent's edges, the panel is kept inside it.
          Case{R"(custom-comp-placement="BORO" padding-around-comp="-400")", {500, 340}},
          Case{R"(custom-comp-placement="TOLO" padding-around-comp="-300")", {0, 0}},
          Case{R"(custom-comp-x="10" custom-comp-y="30")", {10, 30}}})
    {
        // The rows reuse the titles "panel" and "c", so the previous pair has to go before the
        // lookup by title can find the new one.
        mRoot->RemoveAllAttachedComponents();
        ComboboxCustom* combo = BuildCustom(c.attributes);
        ASSERT_NE(combo, nullptr) << c.attributes << " : " << mLastError;
        Open(*combo);
        EXPECT_TRUE(combo->GetCustomComp()->isVisible()) << c.attributes;
        EXPECT_EQ(combo->GetCustomComp()->getPosition(), c.topLeft) << c.attributes;
    }
}

TEST_F(ComboboxCustomTest, BuildErrorsNameTheProblem)
{
    struct Case
    {
        std::string attributes;
        int buttons;
        std::string error;
    };
    // An empty error text marks a row that must build. A coordinate that is left out is reported
    // as -1, which is why giving x alone complains about y. Of a two-part placement only the wrong
    // half is quoted: "XI" for "BOXI". An excluded item needs no button, so two buttons are enough
    // once Triangle is excluded. Placement "0" counts as none and may therefore be combined with
    // coordinates. The last row lands exactly on 200 - 200 = 0, the smallest position accepted.
    for (const Case& c :
         {Case{R"(custom-comp-x="10")", 3, "Custom Component not well positionned - y:-1.000000"},
          Case{R"(custom-comp-placement="BO" custom-comp-x="10")", 3, "is not compatible with"},
          Case{R"(custom-comp-placement="XO")", 3, "bad placement for custom comp: \"XO\""},
          Case{R"(custom-comp-placement="BOXI")", 3, "bad placement for custom comp: \"XI\""},
          Case{R"(custom-comp-placement="B")", 3, "bad placement for custom comp: \"B\""},
          Case{R"(custom-comp-placement="C" custom-comp-y-rel="0")", 3,
               "c : custom-comp-placement is not compatible with custom-comp-{x|y}[-rel]"},
          Case{R"(custom-comp-x="-5" custom-comp-y="10")", 3,
               "Custom Component not well positionned - x:-5.000000"},
          // The 600 x 400 root holds a 100 x 60 panel up to (500, 340).
          Case{R"(custom-comp-x="501" custom-comp-y="10")", 3,
               "Custom Component too large - x:501.000000 w:100 pw:600 for component c"},
          Case{R"(custom-comp-x="500" custom-comp-y="341")", 3,
               "Custom Component too high - y:341.000000 h:60 ph:400 for component c"},
          Case{"", 2, "The item has not been defined panel_Item3 for component c"},
          Case{R"(exclude-elements="Triangle")", 2, ""},
          Case{R"(custom-comp-placement="0" custom-comp-x="500" custom-comp-y="340")", 3, ""},
          Case{R"(custom-comp-x-rel="-200" custom-comp-y-rel="-200")", 3, ""}})
    {
        mRoot->RemoveAllAttachedComponents();
        ComboboxCustom* combo = BuildCustom(c.attributes, c.buttons);
        if (c.error.empty())
        {
            EXPECT_NE(combo, nullptr) << c.attributes << ": " << mLastError;
            continue;
        }
        EXPECT_EQ(combo, nullptr) << c.attributes;
        // Searches for a part of the message, so a row may give just the words that matter to it.
        EXPECT_NE(mLastError.find(c.error), std::string::npos) << mLastError;
    }
}

TEST_F(ComboboxCustomTest, ItemClickWritesInAGestureAndClosesLater)
{
    ComboboxCustom* combo = BuildCustom("");
    ASSERT_NE(combo, nullptr) << mLastError;
    std::vector<int> clicked;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(combo->GetSignal("ClickOnItem", entry));
    // The entry stores a pointer to the signal in a boost::any. The cast has to name the exact
    // type, or boost::any_cast throws.
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([&clicked](int k) { clicked.push_back(k); });
    Open(*combo);
    auto* item = Widget<Button>("panel_Item3");
    ASSERT_NE(item, nullptr);
    combo->ComponentClicked(item, MouseAt(*item, 5, 5));
    // Button 3 is item index 2, written as 2 / 2 = 1, and the signal carries the same zero-based
    // index.
    EXPECT_FLOAT_EQ(mTable.parameters[20].value, 1.0f);
    EXPECT_EQ(clicked, std::vector<int>{2});
    // IsOpen turns false at the click, while the panel itself stays visible until a delay has
    // passed. Code that needs the panel gone has to let the message loop run, as PumpUntil does
    // here.
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_TRUE(combo->GetCustomComp()->isVisible()) << "it closes after the delay";
    EXPECT_TRUE(PumpUntil([&] { return !combo->GetCustomComp()->isVisible(); })) << "closed after the delay";
    ExpectBalancedGestures(mTable.log);

    Open(*combo);
    EXPECT_TRUE(item->GetToggleState()) << "the current item is marked";
    EXPECT_FALSE(Widget<Button>("panel_Item1")->GetToggleState());
    // The close button takes another path than an item: the panel is hidden at once, with no
    // message loop run in between.
    combo->ComponentClicked(Widget<Button>("panel_Close"), MouseAt(*combo, 1, 1));
    EXPECT_FALSE(combo->GetCustomComp()->isVisible());
}

TEST_F(ComboboxCustomTest, ExcludedItemsHideAndDeletedButtonsAreForgotten)
{
    ComboboxCustom* combo = BuildCustom(R"(exclude-elements="Square")");
    ASSERT_NE(combo, nullptr) << mLastError;
    Open(*combo);
    EXPECT_FALSE(Widget<Button>("panel_Item2")->isVisible());
    EXPECT_TRUE(Widget<Button>("panel_Item1")->isVisible());
    // A destroyed item button leaves the others working.
    auto* panel = combo->GetCustomComp();
    auto* second = Widget<Button>("panel_Item1");
    // The removal destroys the button, so the local pointer to it must not be used from here on.
    panel->RemoveAttachedComponent(second);
    combo->ComponentClicked(Widget<Button>("panel_Item3"), MouseAt(*combo, 1, 1));
    // Excluding Square does not renumber the values. Triangle keeps index 2 of the full list and
    // writes 1, although it is now the second item on offer.
    EXPECT_FLOAT_EQ(mTable.parameters[20].value, 1.0f);
}

TEST_F(ComboboxCustomTest, WithoutChangeCompPosThePanelStaysWhereItsXmlPutsIt)
{
    // Coordinates that would place the panel outside its parent are not
    // checked, and the panel opens at its own place; the item buttons are
    // still required.
    struct Case
    {
        int buttons;
        std::string error;
    };
    // With change-comp-pos off, x = 5000 in a 600-pixel-wide parent raises no error, whereas
    // ClosingFollowsTheCloseAttributes and the other tests leave positioning on.
    for (const Case& c : {Case{3, ""}, Case{2, "The item has not been defined panel_Item3 for component c"}})
    {
        mRoot->RemoveAllAttachedComponents();
        ComboboxCustom* combo = BuildCustom(R"(change-comp-pos="0" custom-comp-x="5000")", c.buttons);
        if (!c.error.empty())
        {
            EXPECT_EQ(combo, nullptr);
            EXPECT_NE(mLastError.find(c.error), std::string::npos) << mLastError;
            continue;
        }
        ASSERT_NE(combo, nullptr) << mLastError;
        Open(*combo);
        EXPECT_TRUE(combo->GetCustomComp()->isVisible());
        EXPECT_EQ(combo->GetCustomComp()->getPosition(), juce::Point<int>(0, 0));
    }
}

TEST_F(ComboboxCustomTest, ACloseChildThatIsNoButtonIsIgnored)
{
    // close-on-click="0" matters here: otherwise a click on the panel could close it by itself and
    // hide whether panel_Close was taken for a close button.
    const std::string xml = R"(<smartcomponent title="panel" x="0" y="0" w="100" h="60" hide="1">
          <button title="panel_Item1" x="0" y="0" w="20" h="20"/>
          <button title="panel_Item2" x="30" y="0" w="20" h="20"/>
          <button title="panel_Item3" x="60" y="0" w="20" h="20"/>
          <smartcomponent title="panel_Close" x="80" y="40" w="20" h="20"/></smartcomponent>
        <combobox-custom title="c" param="20" custom-comp="panel" close-on-click="0"
                         x="200" y="200" w="80" h="20"/>)";
    ASSERT_TRUE(Build(xml)) << mBuilder->GetLastError();
    auto* combo = Widget<ComboboxCustom>("c");
    ASSERT_NE(combo, nullptr);
    Open(*combo);
    auto* notAButton = Widget<UI::SmartComponent>("panel_Close");
    ASSERT_NE(notAButton, nullptr);
    combo->ComponentClicked(notAButton, MouseAt(*notAButton, 5, 5));
    EXPECT_TRUE(combo->IsOpen());
    EXPECT_TRUE(combo->GetCustomComp()->isVisible()) << "no close button: the click closes nothing";
}

TEST_F(ComboboxCustomTest, OpenDropDownShowsTheMenuAndItsAnswerWritesInAGesture)
{
    ComboboxCustom* combo = BuildCustom("");
    ASSERT_NE(combo, nullptr) << mLastError;
    // The menu needs a root that is really on screen. It is taken off the desktop again at the end
    // of the test.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(combo->GetSlot("OpenDropDown", entry));
    const auto openDropDown = boost::any_cast<UI::SlotFunctionOf<UI::e_void_void>>(entry.value);

    openDropDown();
    // The menu opens asynchronously: a loaded machine may take a while.
    PumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; });
    EXPECT_FALSE(combo->GetCustomComp()->isVisible()) << "the slot opens the list menu, not the panel";
    // The return value proves that a menu was open; the wait above does not assert it.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "a menu is showing";
    // The dismissed menu reports back through the message loop, so without this pause the empty
    // log would prove nothing.
    Pump(30);
    EXPECT_TRUE(mTable.log.empty()) << "a dismissed menu writes nothing";

    // Menu ids start at 1, leaving 0 for a dismissed menu. Id 2 is item index 1, Square, written
    // as 1 / 2 = 0.5 between a begin and an end.
    combo->OnMenuResult(2);
    EXPECT_EQ(mTable.log, (GestureLog{"begin 20", "set 20 0.500", "end 20"}));
    mTable.log.clear();

    mRoot->removeFromDesktop();
}

// The custom component must be built, and built before the combo box.
TEST_F(ComboboxCustomTest, TheCustomComponentMustComeFirst)
{
    struct Case
    {
        std::string xml;
        std::string error;
    };
    const std::string combo =
        R"(<combobox-custom title="c" param="20" custom-comp="panel" x="200" y="200" w="80" h="20"/>)";
    const std::string panel = R"(<smartcomponent title="panel" x="0" y="0" w="100" h="60" hide="1"/>)";
    // The two rows fail for different reasons. In the first the root has no children yet when the
    // combo box asks for the panel; in the second it has one, but none titled "panel". The panel
    // has no item buttons because the lookup fails before they matter.
    for (const Case& c :
         {Case{combo + panel,
               "The RootComponent has not yet loaded its children so the custom component panel "
               "cannot be found. \nPlease move the custom component definition outside of this "
               "component"},
          Case{R"(<smartcomponent title="other" x="0" y="0" w="10" h="10"/>)" + combo,
               "The custom component panel has not been found."}})
    {
        mRoot->RemoveAllAttachedComponents();
        EXPECT_FALSE(Build(c.xml));
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

// How a choice or a click closes the panel.
TEST_F(ComboboxCustomTest, ClosingFollowsTheCloseAttributes)
{
    struct Case
    {
        std::string attributes;
        bool panelClickCloses;
        bool itemClickKeepsOpen;
    };
    // close-on-click rules only clicks on the panel itself: with "0" an item click still closes.
    // close-on-double-click="1" makes a single item click choose without closing, and leaves the
    // panel click as it was.
    for (const Case& c :
         {Case{"", true, false}, Case{R"(close-on-click="0")", false, false},
          Case{R"(close-on-click="1")", true, false}, Case{R"(close-on-double-click="1")", true, true},
          Case{R"(close-on-double-click="0")", true, false}})
    {
        mRoot->RemoveAllAttachedComponents();
        ComboboxCustom* combo = BuildCustom(c.attributes);
        ASSERT_NE(combo, nullptr) << c.attributes << ": " << mLastError;
        Open(*combo);
        combo->ComponentClicked(combo->GetCustomComp(), MouseAt(*combo, 1, 1));
        EXPECT_EQ(!combo->GetCustomComp()->isVisible(), c.panelClickCloses) << c.attributes;
        EXPECT_EQ(!combo->IsOpen(), c.panelClickCloses) << c.attributes;

        // With close-on-click="0" the panel is still open at this point, so this press falls on an
        // open combo box.
        Open(*combo);
        auto* item = Widget<Button>("panel_Item2");
        combo->ComponentClicked(item, MouseAt(*item, 5, 5));
        EXPECT_FLOAT_EQ(mTable.parameters[20].value, 0.5f) << c.attributes;
        EXPECT_EQ(combo->IsOpen(), c.itemClickKeepsOpen) << c.attributes;
        if (c.itemClickKeepsOpen)
        {
            EXPECT_TRUE(item->GetToggleState()) << "the chosen item is marked at once";
            // The component passed in decides which item is chosen, not the event: the event is
            // made for panel_Item2, yet the value becomes that of panel_Item3.
            combo->MouseDoubleClicked(Widget<Button>("panel_Item3"), MouseAt(*item, 5, 5));
            EXPECT_FLOAT_EQ(mTable.parameters[20].value, 1.0f) << c.attributes;
            EXPECT_FALSE(combo->IsOpen()) << "a double click chooses and closes";
        }
        // Waits for the delayed close, so that it cannot run on into the next row, which destroys
        // this combo box.
        EXPECT_TRUE(PumpUntil([&] { return !combo->GetCustomComp()->isVisible(); })) << c.attributes;
        // Back to Saw, so the 0.5 expected in the next row has to come from that row's own click.
        mTable.parameters[20].value = 0.0f;
    }
}

// Each opening gives the panel its text, the item buttons their texts and
// the disabled items' buttons their disabled state.
TEST_F(ComboboxCustomTest, OpeningRefreshesThePanelAndItsButtons)
{
    ComboboxCustom* combo =
        BuildCustom(R"(set-item-text="1" custom-comp-text="Pick a shape" disable-elements="Saw")");
    ASSERT_NE(combo, nullptr) << mLastError;
    // 0.5 is Square, so button 2 is the one to be marked. Saw is disabled but not excluded, so its
    // button stays and is merely greyed.
    mTable.parameters[20].value = 0.5f;
    combo->UpdateViewFromModel();
    Open(*combo);
    EXPECT_EQ(combo->GetCustomComp()->GetText(), "Pick a shape");
    const char* texts[] = {"Saw", "Square", "Triangle"};
    for (int m = 1; m <= 3; ++m)
    {
        auto* button = Widget<Button>("panel_Item" + std::to_string(m));
        EXPECT_EQ(button->GetText(), texts[m - 1]) << m;
        EXPECT_EQ(button->isEnabled(), m != 1) << m;
        EXPECT_EQ(button->GetToggleState(), m == 2) << m;
    }

    UI::SignalSlotEntry entry;
    ASSERT_TRUE(combo->GetSlot("CloseCustomComp", entry));
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_void>>(entry.value)();
    EXPECT_FALSE(combo->GetCustomComp()->isVisible());
    EXPECT_FALSE(combo->IsOpen()) << "hidden by anyone, the panel counts as closed";
    ASSERT_TRUE(combo->GetSlot("OpenCustomComp", entry));
    // This slot takes a string while CloseCustomComp takes nothing, so the two casts name
    // different function types. The string has no influence on what opens.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_string>>(entry.value)("ignored");
    EXPECT_TRUE(combo->GetCustomComp()->isVisible());
    EXPECT_TRUE(combo->IsOpen());

    mRoot->RemoveAllAttachedComponents();
    combo = BuildCustom("");
    ASSERT_NE(combo, nullptr) << mLastError;
    Open(*combo);
    EXPECT_EQ(Widget<Button>("panel_Item2")->GetText(), "") << "item texts only with set-item-text";
    EXPECT_EQ(combo->GetCustomComp()->GetText(), "") << "no panel text without custom-comp-text";
}

// A press on a disabled custom combo box opens nothing and says why.
TEST_F(ComboboxCustomTest, APressWhileDisabledIsLogged)
{
    ComboboxCustom* combo = BuildCustom("");
    ASSERT_NE(combo, nullptr) << mLastError;
    combo->setEnabled(false);
    // Created after the build, so only what the press logs is captured.
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\nparameters debug\n");
    Open(*combo);
    EXPECT_FALSE(combo->GetCustomComp()->isVisible());
    // The log lists each condition for opening with its value: 0 for the enabled state is the
    // reason for the refusal, 1 for the controller rules that one out.
    EXPECT_TRUE(log.Contains("parameters", "error", "[LOG] ## isEnabled() = 0")) << log.GetLines().size();
    EXPECT_TRUE(log.Contains("parameters", "error", "[LOG] ## GetParameterController().IsValid() = 1"));
}

} // namespace
