/*
 * Builds SCList widgets from XML, drives them with simulated clicks, key codes and direct calls,
 * then checks selection, active index, layout, signals and log text. Every test but the
 * clean-child one starts from BuildList, which returns null after recording a failure, so callers
 * assert the pointer before using it. Titles in the XML count from 1 while the list's indices
 * count from 0, so l_Item_1 is index 0. Steps within a test build on the state left by the steps
 * before them.
 */
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/lists/SCList.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::SCList;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

const juce::ModifierKeys kListPlain = juce::ModifierKeys::leftButtonModifier;
// In JUCE, commandModifier means Ctrl on Windows and Linux and Cmd on macOS, so the toggle tests
// hold on each platform.
const juce::ModifierKeys kListCommand(juce::ModifierKeys::leftButtonModifier |
                                      juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kListShift(juce::ModifierKeys::leftButtonModifier |
                                    juce::ModifierKeys::shiftModifier);

class SCListTest : public WidgetFixture
{
protected:
    // count items of 20 pixels, numbered from 1, plus the extra text.
    SCList* BuildList(int count, const std::string& attributes = "", const std::string& extra = "")
    {
        // Positions are explicit: item 3 gets y = 20 * (3 - 1) = 40. The extra text goes after
        // these items, inside the same sclist element.
        std::string items;
        for (int n = 1; n <= count; ++n)
            items += R"(<smartcomponent title="l_Item_)" + std::to_string(n) +
                     R"(" check-bounds="0" x="0" y=")" + std::to_string(20 * (n - 1)) +
                     R"(" w="100" h="20" bg-color="FF202020"/>)";
        if (!Build(
                R"(<sclist title="l" x="0" y="0" w="100" h="400" check-bounds="0" active-color="FFEC8434" )" +
                attributes + ">" + items + extra + "</sclist>"))
        {
            // ASSERT macros return void and cannot be used in a function that returns a pointer,
            // hence the recorded failure and the null result.
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        auto* list = Widget<SCList>("l");
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(list->GetSignal("SCList_LastActive", entry));
        // The entry holds a type-erased pointer to the signal. The cast must name that exact type,
        // otherwise boost::any_cast throws bad_any_cast.
        boost::any_cast<UI::SignalOf<UI::e_void_string_int>*>(entry.value)
            ->connect([this](const std::string&, int index) { mLastActive.push_back(index); });
        return list;
    }

    // Calls the list's click handler directly, without going through JUCE's mouse dispatch. The
    // index must name an existing item because the pointer is dereferenced; point (5, 5) lies
    // inside a 20-pixel-high item.
    static void Click(SCList& list, int index, juce::ModifierKeys mods = kListPlain)
    {
        UI::SmartComponent* item = list.GetItem(index);
        list.ComponentClicked(item, MouseAt(*item, 5, 5, mods));
    }

    // One index per SCList_LastActive emission, in order. A test that builds a second list must
    // clear it before counting again.
    std::vector<int> mLastActive;
};

TEST_F(SCListTest, ItemsAreTheNumberedChildren)
{
    // There is no l_Item_3, so l_Item_4 lies beyond a gap in the numbering. The count stops at 2,
    // and index 3 finds nothing although a child with that number exists.
    SCList* list = BuildList(2, "", R"(<smartcomponent title="l_Item_4" x="0" y="60" w="100" h="20"/>)");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 2u);
    for (const std::int32_t index : {-1, 2, 3})
        EXPECT_EQ(list->GetItem(index), nullptr) << index;
    ASSERT_NE(list->GetItem(1), nullptr);
    EXPECT_EQ(SCList::FindCleanChild(list->GetItem(1)), nullptr) << "an item without a clean button";
    EXPECT_EQ(SCList::FindCleanChild(nullptr), nullptr);
}

TEST_F(SCListTest, ClicksSelectExtendAndToggle)
{
    struct Step
    {
        int index;
        juce::ModifierKeys mods;
        // Compared in order: a toggled item is appended, not sorted in.
        std::vector<std::int32_t> selection;
        int active;
    };
    SCList* list = BuildList(6);
    ASSERT_NE(list, nullptr);
    // Shift-click on 2 selects the range from active item 5, which stays active. Command-click on
    // 3 removes it without moving the active index, and on 0 appends it and makes it active. The
    // last plain click replaces everything.
    const std::vector<Step> steps = {
        {5, kListPlain, {5}, 5},         {2, kListShift, {2, 3, 4, 5}, 5},
        {3, kListCommand, {2, 4, 5}, 5}, {0, kListCommand, {2, 4, 5, 0}, 0},
        {1, kListPlain, {1}, 1},
    };
    for (const Step& s : steps)
    {
        Click(*list, s.index, s.mods);
        EXPECT_EQ(list->GetSelectedIndices(), s.selection) << s.index;
        EXPECT_EQ(list->GetActiveIndex(), s.active) << s.index;
    }
    EXPECT_EQ(list->GetItem(1)->GetBackgroundColour().getARGB(), 0xFFEC8434u);
    EXPECT_EQ(list->GetItem(5)->GetBackgroundColour().getARGB(), 0xFF202020u)
        << "deselected items get it back";
}

TEST_F(SCListTest, EmptySelectionRules)
{
    for (const auto& [attributes, emptied] :
         {std::pair<std::string, bool>{R"(allow-empty-selection="0")", false},
          {R"(allow-empty-selection="1")", true}})
    {
        // Both passes use the title l, so the earlier list is detached first. Without the clear,
        // the second pass would count two signals instead of one.
        mRoot->RemoveAllAttachedComponents();
        mLastActive.clear();
        SCList* list = BuildList(3, attributes);
        ASSERT_NE(list, nullptr);
        Click(*list, 1);
        // The item is the only one selected, so toggling it would empty the selection. With the
        // attribute at 0 it stays selected; in both cases the first click's signal remains the
        // only one.
        Click(*list, 1, kListCommand);
        EXPECT_EQ(list->GetSelectedIndices().empty(), emptied) << attributes;
        EXPECT_EQ(mLastActive.size(), 1u) << "emptying sends nothing";
    }
    mRoot->RemoveAllAttachedComponents();
    SCList* single = BuildList(3, R"(allow-multiple-selection="0")");
    ASSERT_NE(single, nullptr);
    Click(*single, 0);
    // With multiple selection allowed, this would give the range 0 to 2.
    Click(*single, 2, kListShift);
    EXPECT_EQ(single->GetSelectedIndices(), std::vector<std::int32_t>{2}) << "a plain click then";
}

TEST_F(SCListTest, KeysMoveTheActiveItem)
{
    SCList* list = BuildList(25);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->NavigateWithKey(juce::KeyPress::downKey));
    EXPECT_EQ(list->GetActiveIndex(), 0) << "no active item: Down selects the first";
    struct Step
    {
        int key;
        int active;
    };
    list->ClearSelection();
    list->SelectItem(20, false);
    // A page is three items here: 20 goes to 23, then 26 is cut to the last index, 24. Down at 24
    // stays there, and Up returns to 23.
    for (const Step& s : {Step{juce::KeyPress::pageDownKey, 23}, Step{juce::KeyPress::pageDownKey, 24},
                          Step{juce::KeyPress::downKey, 24}, Step{juce::KeyPress::upKey, 23}})
    {
        list->NavigateWithKey(s.key);
        EXPECT_EQ(list->GetActiveIndex(), s.active) << s.key;
    }
    list->ClearSelection();
    list->SelectItem(2, false);
    // 2 - 3 would be -1, so the move stops at index 0.
    list->NavigateWithKey(juce::KeyPress::pageUpKey);
    EXPECT_EQ(list->GetActiveIndex(), 0);
    list->NavigateWithKey(juce::KeyPress::upKey);
    EXPECT_EQ(list->GetActiveIndex(), 0) << "Up on the first item stays on it";

    mRoot->RemoveAllAttachedComponents();
    mLastActive.clear();
    SCList* empty = BuildList(0);
    ASSERT_NE(empty, nullptr);
    for (int key : {juce::KeyPress::upKey, juce::KeyPress::downKey})
    {
        empty->NavigateWithKey(key);
        EXPECT_EQ(empty->GetActiveIndex(), -1) << "an empty list selects nothing";
    }
}

// Each navigation key logs the list and the active index it left the list at;
// a fit from an item that does not exist logs where it was asked for.
TEST_F(SCListTest, KeysAndABadFitAreLogged)
{
    declarativeui_test::LogCapture log;
    SCList* list = BuildList(25);
    ASSERT_NE(list, nullptr);
    list->ClearSelection();
    list->SelectItem(20, false);
    struct Step
    {
        int key;
        const char* message;
    };
    // Starting from 20, the moves give 23, 24, 23 and 20. Each message reports the index after the
    // move.
    const Step steps[] = {
        {juce::KeyPress::pageDownKey, "pageDownKey pressed on SCList l, current idx = 23"},
        {juce::KeyPress::downKey, "Downkey pressed on SCList l, current idx = 24"},
        {juce::KeyPress::upKey, "Upkey pressed on SCList l, current idx = 23"},
        {juce::KeyPress::pageUpKey, "pageUpKey pressed on SCList l, current idx = 20"},
    };
    for (const Step& s : steps)
    {
        list->NavigateWithKey(s.key);
        // Count checks channel, level and a single occurrence; the equality below checks that the
        // full message has no further text.
        EXPECT_EQ(log.Count("gui", "notice", s.message), 1u) << s.message;
        EXPECT_EQ(log.MessageOf(s.message), s.message);
    }

    list->ReorganizeToFit(30);
    // The source line number is matched as any digits, so edits that shift lines do not break the
    // test. regex_match needs the whole message to fit, and index 30 is past the 25 items.
    const std::string bad = log.MessageOf("ReorganizeToFit called");
    EXPECT_TRUE(std::regex_match(
        bad,
        std::regex(
            R"(SCList:[0-9]+ \[ ReorganizeToFit \] SCList: ReorganizeToFit called with invalid index 30 \(size = 25\))")))
        << bad;
    EXPECT_EQ(log.Count("gui", "error", "ReorganizeToFit called"), 1u);
}

TEST_F(SCListTest, ANullItemIsLoggedAndNotAdded)
{
    declarativeui_test::LogCapture log;
    SCList* list = BuildList(2);
    ASSERT_NE(list, nullptr);
    list->AddItem(nullptr, true);
    EXPECT_EQ(log.Count("gui", "warning", "Attemp to insert"), 1u);
    // The message is compared exactly, including the _Listener suffix after the list's title.
    EXPECT_EQ(log.MessageOf("Attemp to insert"), "Attemp to insert a nullptr in SCList l_Listener");
    EXPECT_EQ(list->GetItemCount(), 2u);
}

TEST_F(SCListTest, FitModeStacksTheVisibleItems)
{
    SCList* list = BuildList(3, R"(fit-on-child-resize="1")");
    ASSERT_NE(list, nullptr);
    list->GetItem(0)->setSize(100, 20);
    list->GetItem(1)->setSize(100, 30);
    list->GetItem(2)->setSize(100, 40);
    list->GetItem(1)->setVisible(false);
    // Hidden item 1 takes no space: item 2 moves up to y = 20, right below item 0, and the list's
    // height becomes 20 + 40 = 60.
    list->ReorganizeToFit(0);
    EXPECT_EQ(list->GetItem(2)->getY(), 20);
    EXPECT_EQ(list->getHeight(), 60);
    EXPECT_EQ(list->GetVisibleItemCount(), 2u);
    list->ReorganizeToFit(-1);
    EXPECT_EQ(list->getHeight(), 60) << "a negative start moves nothing";
    EXPECT_EQ(list->GetVisibleItemCount(), 2u);
    list->setSize(150, list->getHeight());
    EXPECT_EQ(list->GetItem(0)->getWidth(), 150) << "items take the list's width";
}

TEST_F(SCListTest, DeletingAnItemDropsOnlyItsRecord)
{
    SCList* list = BuildList(0);
    ASSERT_NE(list, nullptr);
    for (int n = 0; n < 4; ++n)
    {
        auto item = std::make_unique<UI::SmartComponent>("added" + std::to_string(n));
        item->setSize(100, 20);
        list->AddItem(std::move(item), true);
    }
    // Added items are stacked by the list, as none was given a position: three items of 20 pixels
    // lie above the fourth.
    EXPECT_EQ(list->GetItem(3)->getY(), 60);
    Click(*list, 3);
    Click(*list, 1, kListCommand);
    // Deleted through its raw pointer, so the list has to notice by itself. The selection was {3,
    // 1}; the record of index 3 moves down to 2, giving {2, 1}, while active index 1 lies before
    // the gap and keeps its value.
    delete list->GetItem(2);
    ASSERT_EQ(list->GetItemCount(), 3u);
    EXPECT_EQ(list->GetItem(2)->getName(), "added3");
    EXPECT_EQ(list->GetActiveIndex(), 1);
    EXPECT_EQ(list->GetSelectedIndices(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(SCListTest, CleanChildReportsItsItem)
{
    ASSERT_TRUE(Build(R"(<sclist title="l" x="0" y="0" w="100" h="400">
        <smartcomponent title="l_Item_1" x="0" y="0" w="100" h="20">
          <smartcomponent title="l_Item_1_Clean" x="80" y="0" w="20" h="20"/></smartcomponent></sclist>)"))
        << mBuilder->GetLastError();
    auto* list = Widget<SCList>("l");
    std::vector<int> cleaned;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(list->GetSignal("SCList_CleanItem", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_string_int>*>(entry.value)
        ->connect([&cleaned](const std::string&, int index) { cleaned.push_back(index); });
    UI::SmartComponent* clean = SCList::FindCleanChild(list->GetItem(0));
    ASSERT_NE(clean, nullptr);
    // The clicked component is the nested button, yet the signal carries the index of the item
    // that holds it, 0, and the click does not select that item.
    list->ComponentClicked(clean, MouseAt(*clean, 1, 1));
    EXPECT_EQ(cleaned, std::vector<int>{0});
    EXPECT_TRUE(list->GetSelectedIndices().empty());
}

} // namespace
