/*
 * Tests the menu combo box: which rows its menu offers, which text the box shows, and what it
 * writes to its parameter. BuildOne creates a fresh combo box from attributes and child XML,
 * MenuRows turns its menu into comparable strings, and menu answers are fed straight into
 * OnMenuResult. Three numberings meet throughout: the item's index in the parameter's list, the
 * display row after ordering and exclusion, and the menu id, which is the row plus one. Writes are
 * checked in the table's gesture log, and view changes after a new value has been read from the
 * table.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/controls/Combobox.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Combobox;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Five items put the written values a quarter apart: 0, 0.25, 0.5, 0.75 and 1, all exact in a
// float.
const std::vector<std::string> kWaves = {"Saw", "Square", "Triangle", "Sine", "Noise"};

class ComboboxTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[6] = WidgetParam{"Wave", kWaves};
    }

    // Returns null when the build fails. The error text is copied after every call, successful or
    // not, so it belongs to the latest build. Tests that build again replace their old pointer,
    // since the earlier combo box has been removed from the root.
    Combobox* BuildOne(const std::string& attributes, const std::string& children = "")
    {
        // A new builder per call keeps the error and bindings of an earlier build out of this one.
        // It has no factories until the registries are set, which must come before Build.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        const bool built = Build("<combobox title=\"wave\" param=\"6\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" " +
                                 attributes + ">" + children + "</combobox>");
        mLastError = mBuilder->GetLastError();
        return built ? Widget<Combobox>("wave") : nullptr;
    }

    // Writes a row as "id:text", followed by "*" if ticked and "-" if disabled, so "4:Sine-" is a
    // disabled fourth row. The tests also call it before OnMenuResult, to stand for a menu that
    // has been opened.
    static std::vector<std::string> MenuRows(Combobox& combobox)
    {
        bool changed = false;
        juce::PopupMenu menu = combobox.BuildMenu(changed);
        std::vector<std::string> rows;
        // Visits the top level alone, since the iterator does not enter submenus unless asked to.
        // next() has to succeed before getItem() may be called, hence the loop without an
        // increment.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            // The header is on by default and is no choice, so it is left out here; MenuHeader
            // reads it.
            if (item.isSectionHeader)
                continue;
            rows.push_back(std::to_string(item.itemID) + ":" + item.text.toStdString() +
                           (item.isTicked ? "*" : "") + (item.isEnabled ? "" : "-"));
        }
        return rows;
    }

    std::string mLastError;
};

TEST_F(ComboboxTest, DisplayOrderExclusionsAndRenamedItemsShapeMenuAndText)
{
    struct Case
    {
        const char* attributes;
        float value;
        std::vector<std::string> rows;
        const char* shown;
    };
    // Ids are handed out again after ordering or exclusion: with Noise and Saw excluded, Triangle
    // becomes id 2. With order "2_0" and value 0.25 the current item, Square, has no row, so
    // nothing is ticked, but the box still shows its name. Saw, the current item, stays enabled
    // although it is listed in disable-elements. Renaming, the character limit and the default
    // text change the box and leave the menu rows as they are.
    const Case cases[] = {
        {"", 0.0f, {"1:Saw*", "2:Square", "3:Triangle", "4:Sine", "5:Noise"}, "Saw"},
        {R"(display-order="2_0")", 0.0f, {"1:Triangle", "2:Saw*"}, "Saw"},
        {R"(display-order="2_0")", 0.25f, {"1:Triangle", "2:Saw"}, "Square"},
        {R"(exclude-elements="Noise,Saw")", 0.5f, {"1:Square", "2:Triangle*", "3:Sine"}, "Triangle"},
        {R"(disable-elements="Sine,Saw")",
         0.0f,
         {"1:Saw*", "2:Square", "3:Triangle", "4:Sine-", "5:Noise"},
         "Saw"},
        {R"(renamed-elements="Saw,Ramp;Sine,Pure")",
         0.0f,
         {"1:Saw*", "2:Square", "3:Triangle", "4:Sine", "5:Noise"},
         "Ramp"},
        {R"(nb-char-max="3")", 0.5f, {"1:Saw", "2:Square", "3:Triangle*", "4:Sine", "5:Noise"}, "Tri"},
        {R"(default-text="Pick")", 0.5f, {"1:Saw", "2:Square", "3:Triangle*", "4:Sine", "5:Noise"}, "Pick"},
    };
    for (const Case& c : cases)
    {
        // Set before the build, so the combo box reads this value when it is created.
        mTable.parameters[6].value = c.value;
        Combobox* combobox = BuildOne(c.attributes);
        ASSERT_NE(combobox, nullptr) << c.attributes << ": " << mLastError;
        EXPECT_EQ(MenuRows(*combobox), c.rows) << c.attributes;
        EXPECT_EQ(combobox->GetText(), c.shown) << c.attributes;
    }
}

TEST_F(ComboboxTest, ItemOutsideTheOrderShowsNoEntryAndNextSelectsTheFirst)
{
    mTable.parameters[6].value = 0.25f; // Square
    Combobox* combobox = BuildOne(R"(display-order="2_0")");
    ASSERT_NE(combobox, nullptr) << mLastError;
    // -1 means that the current item has no display row. Callers must test for it before using it
    // as an index.
    EXPECT_EQ(combobox->GetDisplayValue(), -1);
    EXPECT_EQ(combobox->GetParamIdxDisplayed(), -1);
    // Next goes from -1 to row 0, which is Triangle: 2 / 4 = 0.5.
    combobox->SelectNext();
    EXPECT_FLOAT_EQ(mTable.parameters[6].value, 0.5f) << "display index 0 is Triangle";
    // Previous from row 0 wraps to the last row of the order, row 1, which is Saw and worth 0.
    combobox->SelectPrevious();
    EXPECT_FLOAT_EQ(mTable.parameters[6].value, 0.0f);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(ComboboxTest, PreviousFromTheFirstEntryWrapsToTheLast)
{
    Combobox* combobox = BuildOne("");
    ASSERT_NE(combobox, nullptr) << mLastError;
    // Starting at row 0 this wraps to row 4, written as 4 / 4 = 1; the next step wraps back to 0.
    combobox->SelectPrevious();
    EXPECT_EQ(combobox->GetDisplayValue(), 4);
    EXPECT_FLOAT_EQ(mTable.parameters[6].value, 1.0f) << "Noise";
    combobox->SelectNext();
    EXPECT_FLOAT_EQ(mTable.parameters[6].value, 0.0f) << "Saw";
    ExpectBalancedGestures(mTable.log);
}

// The shown text keeps at most nb-char-max bytes; -1 and other negative
// limits keep it whole, 0 shows nothing.
TEST_F(ComboboxTest, TheCharacterLimitCutsTheShownText)
{
    struct Case
    {
        const char* attributes;
        const char* shown;
    };
    // The default of -1 and "-2" both leave the text whole, so a negative limit of another size is
    // not an error.
    const Case cases[] = {
        {"", "Triangle"},
        {R"(nb-char-max="3")", "Tri"},
        {R"(nb-char-max="0")", ""},
        {R"(nb-char-max="-2")", "Triangle"},
    };
    for (const Case& c : cases)
    {
        mTable.parameters[6].value = 0.5f;
        Combobox* combobox = BuildOne(c.attributes);
        ASSERT_NE(combobox, nullptr) << mLastError;
        combobox->UpdateViewFromModel();
        EXPECT_EQ(combobox->GetText(), c.shown) << c.attributes;
    }
}

TEST_F(ComboboxTest, EmptyMainListStepsNowhere)
{
    Combobox* combobox = BuildOne(R"(exclude-elements="Saw,Square,Triangle,Sine,Noise")");
    // Excluding every item is allowed and still builds, unlike a parameter that has no items at
    // all, which is refused.
    ASSERT_NE(combobox, nullptr) << mLastError;
    EXPECT_TRUE(MenuRows(*combobox).empty());
    combobox->SelectNext();
    combobox->SelectPrevious();
    // Not even a begin and end pair may appear: with no row to go to, no gesture is started.
    EXPECT_TRUE(mTable.log.empty());
}

TEST_F(ComboboxTest, SubMenusNeedRoomAndTakeTheNextIds)
{
    Combobox* combobox = BuildOne(R"(display-order="0_1")", R"(<submenu title="More" display-order="3_4"/>)");
    ASSERT_NE(combobox, nullptr) << mLastError;
    ASSERT_EQ(combobox->GetSubMenus().size(), 1u);
    // These are display rows, not item indices: the main list takes rows 0 and 1, so the submenu's
    // items 3 and 4 get rows 2 and 3.
    EXPECT_EQ(combobox->GetSubMenus()[0].displayIndices, (std::vector<std::uint32_t>{2, 3}));
    MenuRows(*combobox); // the menu opens
    combobox->OnMenuResult(4);
    EXPECT_FLOAT_EQ(mTable.parameters[6].value, 1.0f) << "id 4 is display index 3: Noise";

    // Without an order the main list already fills rows 0 to 4, so the submenu's first row would
    // be 5, one past the end for five items.
    EXPECT_EQ(BuildOne("", R"(<submenu title="More" display-order="3"/>)"), nullptr);
    EXPECT_NE(mLastError.find("out of order for indexParam 5"), std::string::npos) << mLastError;
}

TEST_F(ComboboxTest, AttributeErrorsNameTheComponent)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // An order can fail in two ways: by having more entries than there are items (six for five),
    // or by naming an index outside 0 to 4. Lists of names report the first name that is not among
    // the items, so "Sine,Pulse" complains about Pulse alone. A renaming needs exactly two names
    // in each pair.
    const Case cases[] = {
        {R"(display-order="0" exclude-elements="Saw")",
         "wave: display-order and exclude-elements are not compatible"},
        {R"(exclude-elements="Pulse")", "wave: exclude-elements: 'Pulse' not found in text array."},
        {R"(renamed-elements="Saw")", "wave: renamed-elements badly formatted"},
        {R"(display-order="0_1_2_3_4_0")", "not well formed (idxVstX_idxVstY_...)"},
        {R"(display-order="7")", "wave out of order for indexParam 7"},
        {R"(display-order="0_5")", "wave out of order for indexParam 5"},
        {R"(disable-elements="Sine,Pulse")", "wave: disable-elements: 'Pulse' not found in text array."},
        {R"(renamed-elements="Saw,Ramp;Pulse,Beep")",
         "wave: renamed-elements: 'Pulse' not found in text array."},
        {R"(renamed-elements="Saw,Ramp,Edge")", "wave: renamed-elements badly formatted"},
        {R"(display-order="2_0" exclude-elements="Saw")",
         "wave: display-order and exclude-elements are not compatible"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuildOne(c.attributes), nullptr) << c.attributes;
        EXPECT_NE(mLastError.find(c.message), std::string::npos) << mLastError;
    }
    // Kept for last, because every build after this would fail for lack of items.
    mTable.parameters[6].items.clear();
    EXPECT_EQ(BuildOne(""), nullptr) << "a parameter without items cannot be chosen from";
}

// An order given in code may name an item once per row, no more rows than
// items.
TEST_F(ComboboxTest, AnOrderLongerThanTheListIsRefused)
{
    Combobox* combobox = BuildOne("");
    ASSERT_NE(combobox, nullptr) << mLastError;
    try
    {
        // The order is refused by an exception that names the first row too many, counted from 0:
        // the sixth entry is row 5.
        combobox->SetDisplayOrder({0, 1, 2, 3, 4, 0});
        FAIL() << "six rows for five items";
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("wave out of order for indexDisplay 5"), std::string::npos)
            << e.what();
    }
    // Repeats are fine as long as the order is no longer than the list. Two rows then lead to one
    // item, but the way back from item to row can hold just one of them.
    combobox->SetDisplayOrder({3, 3});
    EXPECT_EQ(combobox->GetDisplayToParam()[0], 3);
    EXPECT_EQ(combobox->GetDisplayToParam()[1], 3);
    mTable.parameters[6].value = 0.75f; // Sine
    combobox->UpdateViewFromModel();
    EXPECT_EQ(combobox->GetDisplayValue(), 1) << "a repeated item maps to its later row";
}

// A value read outside 0 ... 1 is logged with the name and the value, then
// shown as the nearest end of the list.
TEST_F(ComboboxTest, ValuesOutsideTheUnitRangeAreLoggedAndShownClamped)
{
    struct Case
    {
        float value;
        const char* message; // nullptr: nothing logged
        int shown;
    };
    // The value is scaled by the five items and cut off, not rounded: 0.79 gives 3.95 and shows
    // row 3. The top end is included, so 1.0 shows row 4 without a message.
    const Case cases[] = {
        {-0.5f, "Combobox updated to a negative value", 0},
        {1.5f, "Combobox updated to a > 1 value", 4},
        {0.0f, nullptr, 0},
        {1.0f, nullptr, 4},
        {0.39f, nullptr, 1}, // 1.95 items: the index is truncated
        {0.79f, nullptr, 3},
    };
    Combobox* combobox = BuildOne("");
    ASSERT_NE(combobox, nullptr) << mLastError;
    for (const Case& c : cases)
    {
        // One capture per row, so a message from an earlier row cannot satisfy or spoil the checks
        // of this one.
        Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui debug\n");
        // Sends the value through the builder as a change from outside; the logged message shows
        // that it ends in UpdateViewFromModel.
        mBuilder->Change(6, c.value);
        EXPECT_EQ(combobox->GetDisplayValue(), c.shown) << c.value;
        if (c.message == nullptr)
        {
            EXPECT_TRUE(log.GetLines().empty()) << c.value;
            continue;
        }
        EXPECT_TRUE(log.Contains("gui", "error", std::string(" [ UpdateViewFromModel ] ") + c.message))
            << c.value;
        EXPECT_TRUE(log.Contains("gui", "error", "[LOG] ## getName() = wave")) << c.value;
        EXPECT_TRUE(log.Contains("gui", "error", "[LOG] ## param_value = " + std::to_string(c.value)))
            << c.value;
    }
}

TEST_F(ComboboxTest, ChoosingWritesInOneGestureAndReChoosingWritesNothing)
{
    Combobox* combobox = BuildOne("");
    ASSERT_NE(combobox, nullptr) << mLastError;
    int clicked = -1;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(combobox->GetSignal("ClickOnItem", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)->connect([&](int d) { clicked = d; });
    MenuRows(*combobox);
    combobox->OnMenuResult(3);
    // Id 3 is row 2, Triangle: 2 / 4 = 0.5. The begin and end enclose the one write, so that a
    // host can treat it as a single user action.
    EXPECT_EQ(mTable.log, (GestureLog{"begin 6", "set 6 0.500", "end 6"}));
    EXPECT_EQ(combobox->GetText(), "Triangle");
    mTable.log.clear();
    // Reset, so that the 2 expected below can only come from the second choice.
    clicked = -1;
    MenuRows(*combobox);
    combobox->OnMenuResult(3);
    // Choosing the current item again opens and closes the gesture without a set, yet ClickOnItem
    // is still sent.
    EXPECT_EQ(mTable.log, (GestureLog{"begin 6", "end 6"}));
    EXPECT_EQ(clicked, 2);
    mTable.log.clear();
    // 0 is what a menu returns when nothing was picked, so it may not be turned into row -1.
    combobox->OnMenuResult(0);
    EXPECT_TRUE(mTable.log.empty()) << "a dismissed menu changes nothing";
}

TEST_F(ComboboxTest, MenuAnsweringAfterItsComboboxDiedOrItsListChangedDoesNothing)
{
    Combobox* combobox = BuildOne("");
    ASSERT_NE(combobox, nullptr) << mLastError;
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    combobox->ShowPopupMenu();
    Pump(30);
    // The item list shrinks while the menu is open: id 5 names nothing now.
    mTable.parameters[6].items = {"Saw", "Square"};
    // Makes the combo box take in the shorter list before the late answer arrives. Id 5 would be
    // row 4, and just rows 0 and 1 are left.
    combobox->UpdateViewFromModel();
    combobox->OnMenuResult(5);
    EXPECT_TRUE(mTable.log.empty());

    combobox->ShowPopupMenu();
    Pump(30);
    std::unique_ptr<SmartComponent> gone = mRoot->DetachComponent("wave");
    // The order matters: the combo box dies while its menu is still open, and the menu is
    // dismissed afterwards. Its answer then arrives during the pause below, when there is no combo
    // box left to handle it.
    gone.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    Pump(50);
    EXPECT_TRUE(mTable.log.empty());
    mRoot->removeFromDesktop();
}

TEST_F(ComboboxTest, DisabledAncestorKeepsTheMenuClosed)
{
    // Built directly instead of through BuildOne, because the combo box has to sit inside a panel.
    ASSERT_TRUE(Build(R"(<smartcomponent title="panel" x="0" y="0" w="200" h="50">
                           <combobox title="wave" param="6" x="0" y="0" w="100" h="20"/>
                         </smartcomponent>)"))
        << mBuilder->GetLastError();
    // Only the parent is disabled. JUCE reports a component as disabled when one of its parents
    // is, and the combo box has to respect that.
    Component("panel")->setEnabled(false);
    auto* combobox = Widget<Combobox>("wave");
    combobox->mouseDown(MouseAt(*combobox, 5, 5));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "no menu opened";
}

} // namespace

namespace
{

TEST_F(ComboboxTest, DropDownGlyphNarrowsTheTextArea)
{
    Combobox* combobox = BuildOne(R"(display-drop-down="1")");
    ASSERT_NE(combobox, nullptr) << mLastError;
    // The glyph is as big as the 20-pixel height; the text stops half of it
    // before the right edge.
    EXPECT_EQ(combobox->GetTextBounds().getRight(), 90);
    combobox = BuildOne(R"(display-drop-down="1" drop-down-size="8")");
    ASSERT_NE(combobox, nullptr) << mLastError;
    EXPECT_EQ(combobox->GetTextBounds().getRight(), 96);
    combobox = BuildOne("");
    ASSERT_NE(combobox, nullptr) << mLastError;
    EXPECT_EQ(combobox->GetTextBounds().getRight(), 100) << "no glyph, the whole width";
}

TEST_F(ComboboxTest, TextChangedCarriesTheItemTextEvenUnderADefaultText)
{
    Combobox* combobox = BuildOne(R"(default-text="Pick" nb-char-max="3")");
    ASSERT_NE(combobox, nullptr) << mLastError;
    std::vector<std::string> texts;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(combobox->GetSignal("TextChanged", entry));
    // Connected after the build, so the text set while building is not recorded and the list holds
    // the one change made below.
    boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
        ->connect([&](const std::string& t) { texts.push_back(t); });
    mTable.parameters[6].value = 0.5f;
    combobox->UpdateViewFromModel();
    EXPECT_EQ(combobox->GetText(), "Pick");
    // The signal carries the item's own text after the character limit, "Tri", although the box
    // goes on showing the default text.
    EXPECT_EQ(texts, (std::vector<std::string>{"Tri"}));
}

TEST_F(ComboboxTest, BindingIsSetUpForMidiLearnAndChildComponentsAreBuilt)
{
    Combobox* combobox = BuildOne(R"(display-order="0_1")", R"(<submenu title="More" display-order="3_4"/>
                  <smartcomponent title="wave_overlay" x="0" y="0" w="10" h="10"/>)");
    ASSERT_NE(combobox, nullptr) << mLastError;
    ASSERT_GT(combobox->GetBindingCount(), 0u);
    // Compares addresses: the controller has to point at the midi member inside this very binding,
    // not at a copy of it.
    EXPECT_EQ(combobox->GetBinding(0).controller->GetMidiAssignable(), &combobox->GetBinding(0).midi);
    // Both children are written side by side in the XML, but the submenu entry becomes menu data
    // while the smartcomponent becomes a real child component.
    EXPECT_EQ(combobox->GetSubMenus().size(), 1u);
    auto* overlay = Component("wave_overlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParentComponent(), combobox);
}

} // namespace

namespace
{

// Returns the first section header of a newly built menu, or "(none)" if there is none, so a
// missing header can be told from an empty one.
std::string MenuHeader(Combobox& combobox)
{
    bool changed = false;
    juce::PopupMenu menu = combobox.BuildMenu(changed);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().isSectionHeader)
            return it.getItem().text.toStdString();
    return "(none)";
}

TEST_F(ComboboxTest, TheMenuHeaderIsTheHeaderNameOrTheControlsName)
{
    struct Case
    {
        const char* attributes;
        const char* header;
    };
    // An empty header-name counts as not given and falls back to the parameter's name, "Wave".
    // header="0" wins over any name.
    const Case cases[] = {
        {"", "Wave"},
        {R"(header-name="Shape")", "Shape"},
        {R"(header-name="")", "Wave"},
        {R"(header="0" header-name="Shape")", "(none)"},
    };
    for (const Case& c : cases)
    {
        Combobox* combobox = BuildOne(c.attributes);
        ASSERT_NE(combobox, nullptr) << c.attributes << ": " << mLastError;
        EXPECT_EQ(MenuHeader(*combobox), c.header) << c.attributes;
    }
}

// "SetItemText" renames a row in the menu and on the box; a renamed element
// of the same item still wins on the box.
TEST_F(ComboboxTest, SlotsRenameDisableAndSwitchItems)
{
    Combobox* combobox = BuildOne(R"(renamed-elements="Saw,Ramp")");
    ASSERT_NE(combobox, nullptr) << mLastError;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(combobox->GetSlot("SetItemText", entry));
    auto setItemText = boost::any_cast<UI::SlotFunctionOf<UI::e_void_string_int>>(entry.value);
    setItemText("Edge", 0);
    setItemText("Quad", 1);
    // Two kinds of renaming meet on item 0: the menu shows "Edge" from the slot, the box "Ramp"
    // from the attribute. Item 1 has just the slot's name, so it appears in both places.
    EXPECT_EQ(combobox->GetText(), "Ramp");
    EXPECT_EQ(MenuRows(*combobox),
              (std::vector<std::string>{"1:Edge*", "2:Quad", "3:Triangle", "4:Sine", "5:Noise"}));
    mTable.parameters[6].value = 0.25f;
    combobox->UpdateViewFromModel();
    EXPECT_EQ(combobox->GetText(), "Quad");

    ASSERT_TRUE(combobox->GetSlot("SetItemDisabled", entry));
    auto setDisabled = boost::any_cast<UI::SlotFunctionOf<UI::e_void_int_int>>(entry.value);
    // The arguments are the item index and then the flag, whereas SetItemText takes the text first
    // and the index second.
    setDisabled(2, 1);
    setDisabled(5, 1);  // beyond the list: ignored
    setDisabled(-1, 1); // ignored
    EXPECT_TRUE(combobox->IsItemDisabled(2));
    EXPECT_EQ(MenuRows(*combobox),
              (std::vector<std::string>{"1:Edge", "2:Quad*", "3:Triangle-", "4:Sine", "5:Noise"}));
    ASSERT_TRUE(combobox->GetSlot("SetAllItemDisabled", entry));
    auto setAll = boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value);
    // A non-zero argument disables the rows except the current one, here Quad; 0 enables them all
    // again, including Triangle, which had been disabled on its own.
    setAll(2);
    EXPECT_EQ(MenuRows(*combobox),
              (std::vector<std::string>{"1:Edge-", "2:Quad*", "3:Triangle-", "4:Sine-", "5:Noise-"}))
        << "the current row stays enabled";
    setAll(0);
    EXPECT_EQ(MenuRows(*combobox),
              (std::vector<std::string>{"1:Edge", "2:Quad*", "3:Triangle", "4:Sine", "5:Noise"}));

    // Switching writes the item's value at once, outside a gesture.
    ASSERT_TRUE(combobox->GetSlot("SwitchToIdx", entry));
    mTable.log.clear();
    // Item 3 of five is written as 3 / 4 = 0.75. The log has no begin or end, unlike after a menu
    // choice.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value)(3);
    EXPECT_EQ(mTable.log, (GestureLog{"set 6 0.750"}));
}

// One text is worth 0, whatever the value read.
TEST_F(ComboboxTest, ASingleTextIsWorthZero)
{
    // With one item the usual index / (count - 1) would divide by zero, so this case needs a value
    // of its own. Choosing the single row therefore replaces the 0.7 by 0.
    mTable.parameters[6].items = {"Only"};
    mTable.parameters[6].value = 0.7f;
    Combobox* combobox = BuildOne("");
    ASSERT_NE(combobox, nullptr) << mLastError;
    EXPECT_EQ(combobox->GetText(), "Only");
    MenuRows(*combobox);
    combobox->OnMenuResult(1);
    EXPECT_EQ(mTable.log, (GestureLog{"begin 6", "set 6 0.000", "end 6"}));
}

TEST_F(ComboboxTest, ReflectedAttributesStartAtTheirDefaults)
{
    Combobox* combobox = BuildOne("");
    ASSERT_NE(combobox, nullptr) << mLastError;
    const auto& map = combobox->GetAttributesMap();
    // Checks with Find, which gives null for an unknown name, before Get is used on the same names
    // below.
    for (const char* name : {"nb-char-max", "header", "header-name", "show-popup", "uses-icon",
                             "bg-active-color", "default-text", "item-height"})
        ASSERT_NE(map.Find(name), nullptr) << name;
    EXPECT_EQ(map.Get("nb-char-max").getter(*combobox).ToInt(), -1);
    EXPECT_TRUE(map.Get("header").getter(*combobox).ToBool());
    EXPECT_EQ(map.Get("header-name").getter(*combobox).ToString(), "");
    EXPECT_TRUE(map.Get("show-popup").getter(*combobox).ToBool());
    EXPECT_FALSE(map.Get("uses-icon").getter(*combobox).ToBool());
    // The alpha byte is 0, so by default the active background is fully transparent.
    EXPECT_EQ(map.Get("bg-active-color").getter(*combobox).ToColour().getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(map.Get("default-text").getter(*combobox).ToString(), "");
    EXPECT_EQ(map.Get("item-height").getter(*combobox).ToInt(), -1);
    map.Get("nb-char-max").setter(*combobox, UI::AttributeValue(2));
    // The test refreshes the text itself after using the setter; "Saw" is then cut to its first
    // two bytes.
    combobox->UpdateTextValue();
    EXPECT_EQ(combobox->GetText(), "Sa");
}

} // namespace
