// ctest-labels: tsan
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/lists/ResultList.h"
#include "jucevelkarolib/src/widgets/lists/ResultListHeader.h"
#include "jucevelkarolib/src/widgets/lists/RowTextFit.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::GetResultListInfos;
using Velkaro::JuceVelkaroLib::ResultList;
using Velkaro::JuceVelkaroLib::ResultListHeader;
using Velkaro::JuceVelkaroLib::SResultListColumn;
using Velkaro::JuceVelkaroLib::SResultListInfos;
using Velkaro::JuceVelkaroLib::SRows;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// The attributes shared by the list, the header and the settings test. The row height of 20 stands
// behind the pixel positions and heights in the tests. No title font and no padding are given,
// which leaves their fallbacks to be tested.
const char* const kResultListSettings =
    R"(title-color="FFFFFFFF" header-color="FF202020" bar-color="FF808080" font="Velkaro.ttf" fontsize-title="12"
       fontsize="12" scrollbar-width="6" row-height="20" bg-hover-color="FF303030" bg-active-color="FF505050"
       text-hover-color="FFEEEEEE" text-active-color="FFFFFF00" text-color-grey="FF999999")";

using Row = std::vector<std::string>;

// A list of two columns over rows of texts; a row whose first text starts
// with "-" is not selectable. Every notification lands in the log.
class TestList : public ResultList, public SRows<Row>, public ResultList::IListener
{
public:
    // The object passes itself to ResultList before its other bases and its log are constructed,
    // so the receiving constructor may keep the reference but not call through it yet.
    TestList(const std::string& name, const SResultListInfos& infos) : ResultList(name, infos, *this)
    {
        SResultListColumn first;
        // Both fractions are of the width inside the padding: in a list of 200 pixels without
        // padding a column is 100 wide and its text starts 10 further in.
        first.widthFraction = 0.5f;
        first.marginFraction = 0.05f;
        SResultListColumn second = first;
        GetColumns() = {first, second};
        // The list is its own listener, which is how the notifications arrive in the log of the
        // same object.
        AddListListener(this);
    }

    static std::unique_ptr<UI::SmartComponent> Create(const Node* node, const std::string& name,
                                                      UI::SShared& shared)
    {
        return std::make_unique<TestList>(name, GetResultListInfos(node, name, shared));
    }

    // A row or column out of range gives an empty text and no failure, so asking for the empty row
    // below the last one is allowed.
    std::string GetText(int row, int column) const override
    {
        if (row < 0 || row >= GetRowCount() || column < 0 || column >= 2)
            return {};
        return mRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    void OnRowsChanged() override { Refresh(); }
    // The search from the back is limited to position 0, so it finds a dash only at the very
    // start. An empty text counts as selectable here, so the refusal of rows without a first text
    // comes from ResultList itself.
    bool IsRowSelectable(int row) override { return GetText(row, 0).rfind('-', 0) != 0; }
    // Takes the place of the real drag: only the height of the image and the vertical offset are
    // noted, and no drag session is opened.
    void StartDrag(juce::DragAndDropContainer*, const juce::Image& image, juce::Point<int> offset) override
    {
        log.push_back("drag " + std::to_string(image.getHeight()) + " " + std::to_string(offset.y));
    }

    // Writes the rows directly and refreshes by hand, as one change. The list sees the new set as
    // a whole and never a half-filled one.
    void SetRows(std::vector<Row> rows)
    {
        mRows = std::move(rows);
        Refresh();
    }

    // The second number tells how the row was activated. In the tests 0 is a double click, 1 a
    // single click or a key, and 2 a click with the right button.
    void OnRowActivated(int row, int how) override
    {
        log.push_back("activated " + std::to_string(row) + " " + std::to_string(how));
    }
    void OnDeleteRequested(const std::vector<int>& rows) override { log.push_back("delete " + Join(rows)); }
    void OnCustomEvent(int, int, bool) override {}
    void OnSelectionChanged(const std::vector<int>& rows) override
    {
        log.push_back("selection " + Join(rows));
    }
    void OnRowHovered(int row) override { log.push_back("hover " + std::to_string(row)); }

    // Keeps the order it is given, without sorting, so the log also shows the order of a
    // selection. No rows give an empty text.
    static std::string Join(const std::vector<int>& rows)
    {
        std::string text;
        for (int row : rows)
            text += (text.empty() ? "" : ",") + std::to_string(row);
        return text;
    }

    std::vector<std::string> log;
};

// A header of two columns; each column's item texts are its choices.
class TestHeader : public ResultListHeader, public ResultListHeader::IListener
{
public:
    // The first column has one item and the second has two, so the header test can compare a
    // column that opens no menu with one that has a choice.
    TestHeader(const std::string& name, const SResultListInfos& infos) : ResultListHeader(name, infos)
    {
        SResultListColumn name_;
        name_.widthFraction = 0.5f;
        name_.title = "Name";
        name_.items = {"Name"};
        SResultListColumn kind = name_;
        kind.title = "Kind";
        kind.items = {"Kind", "Size"};
        GetColumns() = {name_, kind};
        AddHeaderListener(this);
    }

    static std::unique_ptr<UI::SmartComponent> Create(const Node* node, const std::string& name,
                                                      UI::SShared& shared)
    {
        return std::make_unique<TestHeader>(name, GetResultListInfos(node, name, shared));
    }

    void OnItemChosen(int column, int item, bool flag) override
    {
        log.push_back("item " + std::to_string(column) + " " + std::to_string(item) + (flag ? " 1" : " 0"));
    }
    // The direction is written as a word: true is up, false is down.
    void OnSortChanged(int column, int item, bool direction) override
    {
        log.push_back("sort " + std::to_string(column) + " " + std::to_string(item) +
                      (direction ? " up" : " down"));
    }

    std::vector<std::string> log;
};

// Holds the editor's root so that rows can be dragged out of the list.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
};

class ResultListTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mComponents.Add("testresultlist", &TestList::Create);
        mComponents.Add("testresultheader", &TestHeader::Create);
    }

    // A list of 200 x 60 (three rows of 20 pixels in view) in its zoomable
    // container, with rows "r0".."r<count-1>".
    TestList* BuildList(int count, const std::string& extra = "")
    {
        const std::string xml =
            R"(<zoomablecomponent title="z" attached_comp="list" x="0" y="0" w="200" h="60" show-scrollbar="0">)"
            R"(<testresultlist title="list" check-bounds="0" x="0" y="0" w="200" h="60" )" +
            std::string(kResultListSettings) + " " + extra + "/></zoomablecomponent>";
        if (!Build(xml))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        TestList* list = Widget<TestList>("list");
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({"r" + std::to_string(i), "second " + std::to_string(i)});
        list->SetRows(rows);
        // Filling the list may already have notified the listener. The log starts empty for the
        // test.
        list->log.clear();
        return list;
    }

    // Presses and releases at the middle of a row, without any movement between. Row 2 at 20
    // pixels a row gives y = 50. The position is in the list's own coordinates, so a row scrolled
    // out of view can be clicked too, as can the empty row below the last one.
    static void Release(TestList& list, int row,
                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const float y = (static_cast<float>(row) + 0.5f) * static_cast<float>(list.GetRowHeight());
        list.mouseDown(MouseAt(list, 10, y, mods));
        list.mouseUp(MouseAt(list, 10, y, mods));
    }
};

TEST_F(ResultListTest, SettingsFallBackAndRequireTheirAttributes)
{
    TestList* list = BuildList(3);
    ASSERT_NE(list, nullptr);
    rapidxml::xml_document<char> doc;
    // The parser works in place and its nodes point into this string, so the string must stay
    // unchanged as long as the document is read.
    std::string text = std::string("<e ") + kResultListSettings + "/>";
    doc.parse<0>(text.data());
    UI::SShared& shared = mBuilder->GetShared();
    const SResultListInfos infos = GetResultListInfos(doc.first_node(), "e", shared);
    EXPECT_EQ(infos.titleFont, "Velkaro.ttf") << "the title font falls back on the font";
    EXPECT_FLOAT_EQ(infos.padding, 0.0f);
    EXPECT_TRUE(infos.displayTitle);
    EXPECT_FLOAT_EQ(infos.rowHeight, 20.0f);

    std::string lacking = std::string(kResultListSettings);
    // The 15 characters are the whole attribute, row-height="20", so all the other required ones
    // remain.
    lacking.replace(lacking.find(R"(row-height="20")"), 15, "");
    // Overwrites the text the first document points into. That document is not read again, and a
    // second one takes the new text.
    text = "<e " + lacking + "/>";
    rapidxml::xml_document<char> other;
    other.parse<0>(text.data());
    try
    {
        // A missing required attribute is reported by an exception, and its message has to name
        // the attribute.
        GetResultListInfos(other.first_node(), "e", shared);
        ADD_FAILURE() << "no row height accepted";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("row-height"), std::string::npos) << error.what();
    }
}

TEST_F(ResultListTest, ColumnsShareTheWidthInsideThePadding)
{
    TestList* list = BuildList(3, R"(padding-x="0.1")");
    ASSERT_NE(list, nullptr);
    const std::vector<SResultListColumn>& columns = list->GetColumns();
    // 20 pixels of padding each side leave 160; the margin insets the left only.
    EXPECT_EQ(columns[0].pixelX, 20);
    EXPECT_EQ(columns[0].pixelWidth, 80);
    EXPECT_EQ(columns[0].textX, 28);
    EXPECT_EQ(columns[0].textWidth, 72);
    EXPECT_EQ(columns[1].pixelX, 100);
    EXPECT_EQ(columns[1].textX, 108);
    // Column numbers past either end have no width, so a caller needs no check of its own.
    EXPECT_EQ(list->GetColumnTextWidth(2), 0);
    EXPECT_EQ(list->GetColumnTextWidth(-1), 0);
    // Three rows and the empty one below them.
    EXPECT_EQ(list->getHeight(), 80);
    // The empty row answers with the row count, here 3, which is not an index into the rows. Only
    // positions outside the list's height give -1.
    EXPECT_EQ(list->GetRowAt(79), 3);
    EXPECT_EQ(list->GetRowAt(80), -1);
    EXPECT_EQ(list->GetRowAt(-1), -1);
}

TEST_F(ResultListTest, AClickIsCommittedLaterAndASecondReleaseMakesItADoubleClick)
{
    TestList* list = BuildList(5);
    ASSERT_NE(list, nullptr);
    int doubleClicks = 0;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(list->GetSignal("ListDoubleClicked", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)->connect([&] { ++doubleClicks; });

    // Selecting happens with the release, while the activation waits for the timer, because a
    // second release may still turn the click into a double click.
    Release(*list, 1);
    EXPECT_EQ(list->log, (std::vector<std::string>{"selection 1"}));
    EXPECT_TRUE(list->isTimerRunning(ResultList::kClickTimer));
    Release(*list, 1);
    EXPECT_EQ(list->log.size(), 1u) << "the second release only marks a double click";
    // JUCE delivers timer callbacks through the message loop, which does not run while this code
    // does. The commit is therefore called by hand.
    list->timerCallback(ResultList::kClickTimer);
    EXPECT_EQ(list->log, (std::vector<std::string>{"selection 1", "activated 1 0"}));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_FALSE(list->isTimerRunning(ResultList::kClickTimer));

    // Without deferred clicks the second release selects again and activates
    // at once as a double click.
    list->SetDeferSingleClick(false);
    list->log.clear();
    // Waits until the double-click time is over, so that the next release counts as a first click.
    juce::Thread::sleep(ResultList::kDoubleClickMs + 20);
    Release(*list, 2);
    Release(*list, 2);
    EXPECT_EQ(list->log,
              (std::vector<std::string>{"selection 2", "activated 2 1", "selection 2", "activated 2 0"}));
    EXPECT_EQ(doubleClicks, 2);
}

TEST_F(ResultListTest, CommandTogglesAndShiftExtendsFromTheLastSelectedRow)
{
    TestList* list = BuildList(10);
    ASSERT_NE(list, nullptr);
    list->SetDeferSingleClick(false);
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys command(juce::ModifierKeys::leftButtonModifier |
                                     juce::ModifierKeys::commandModifier);
    // The sequence continues from one click to the next. Shift from row 2 to 5 gives 2 to 5, then
    // Shift to 7 starts over from 5 and drops 2 to 4.
    Release(*list, 2);
    Release(*list, 5, shift);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{2, 3, 4, 5}));
    Release(*list, 7, shift);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{5, 6, 7})) << "from the larger end of the range";
    // A command click on a selected row takes out that row alone and leaves the others in place.
    Release(*list, 6, command);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{5, 7}));
    Release(*list, 0, command);
    // An added row goes to the end, so the selection is in the order of the clicks and not sorted.
    // Code that needs row order has to sort it.
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{5, 7, 0}));
    // Editing a multiple selection activates nothing as a single click (the
    // quick releases here count as double clicks, which do activate).
    for (const std::string& line : list->log)
        EXPECT_TRUE(line.size() < 2 || line.compare(line.size() - 2, 2, " 1") != 0 || line == "activated 2 1")
            << line;
}

TEST_F(ResultListTest, RowsThatCannotBeChosen)
{
    TestList* list = BuildList(0);
    ASSERT_NE(list, nullptr);
    // Row 1 has an empty first text and row 2 starts with a dash, the two ways in which a row can
    // refuse a click.
    list->SetRows({{"a", "1"}, {"", "2"}, {"-locked", "3"}});
    list->SetDeferSingleClick(false);
    list->log.clear();
    // An empty first text: nothing at all, not even a pending click.
    list->SetDeferSingleClick(true);
    Release(*list, 1);
    EXPECT_TRUE(list->log.empty());
    // A pending click would be committed later, so an empty log alone would not prove that the
    // click was ignored.
    EXPECT_FALSE(list->isTimerRunning(ResultList::kClickTimer));
    EXPECT_TRUE(list->GetSelection().empty());

    // Keeps the release on row 2 from being taken together with the earlier one as a double click.
    juce::Thread::sleep(ResultList::kDoubleClickMs + 20);
    list->SetDeferSingleClick(false);
    // A row that is not selectable ignores a plain click but can be added.
    Release(*list, 2);
    EXPECT_TRUE(list->GetSelection().empty());
    // The text after << is evaluated only when the check fails, and then the log has a first entry
    // to print.
    EXPECT_TRUE(list->log.empty()) << list->log.front();
    Release(*list, 2,
            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{2}));
    // A release on the empty row below the last one does nothing.
    juce::Thread::sleep(ResultList::kDoubleClickMs + 20);
    list->log.clear();
    // Three rows end at y = 60, so this release is at 70, inside the list's height but on no row.
    Release(*list, 3);
    EXPECT_TRUE(list->log.empty());
}

TEST_F(ResultListTest, PopupClicksActivateOnlyWhenAllowed)
{
    for (const bool allowed : {false, true})
    {
        TestList* list = BuildList(3);
        ASSERT_NE(list, nullptr);
        list->SetPopupClickActivates(allowed);
        // The right button selects the row in both cases. The setting decides only whether an
        // activation, marked 2, follows at the commit.
        Release(*list, 1, juce::ModifierKeys::rightButtonModifier);
        list->timerCallback(ResultList::kClickTimer);
        const std::vector<std::string> expected =
            allowed ? std::vector<std::string>{"selection 1", "activated 1 2"}
                    : std::vector<std::string>{"selection 1"};
        EXPECT_EQ(list->log, expected) << allowed;
        mRoot->RemoveAllAttachedComponents();
        juce::Thread::sleep(ResultList::kDoubleClickMs + 20);
    }
}

// The rows may change while a click waits for its commit (a search's
// answer arriving from its worker): the click answers the row it was made
// on wherever that row went, and nothing once the row is gone; never the
// row that took its place.
TEST_F(ResultListTest, ARowClickedBeforeTheRowsChangeIsTheOneAnswered)
{
    // Row 2, made of r2 and c, is the one clicked in every case below.
    const std::vector<Row> start = {{"r0", "a"}, {"r1", "b"}, {"r2", "c"}, {"r3", "d"}};
    struct Case
    {
        const char* mLabel;
        // Each set is compared with the clicked row by its full content, not by index or first
        // text: with r2, x at 2 and r2, c at 3 the answer is row 3.
        std::vector<Row> mRows; // the rows when the click is committed
        std::vector<std::string> mLog;
    };
    const Case cases[] = {
        {"unchanged", start, {"activated 2 1"}},
        {"a row came before it",
         {{"new", "x"}, {"r0", "a"}, {"r1", "b"}, {"r2", "c"}, {"r3", "d"}},
         {"activated 3 1"}},
        {"reordered", {{"r3", "d"}, {"r2", "c"}, {"r1", "b"}, {"r0", "a"}}, {"activated 1 1"}},
        {"its neighbour shares its name",
         {{"r0", "a"}, {"r1", "b"}, {"r2", "x"}, {"r2", "c"}},
         {"activated 3 1"}},
        {"it left the list", {{"r0", "a"}, {"r1", "b"}, {"r3", "d"}}, {}},
        {"the list emptied", {}, {}},
    };
    for (const juce::ModifierKeys button : {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                            juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.mLabel) + (button.isPopupMenu() ? ", right button" : ", left button"));
            TestList* list = BuildList(0);
            ASSERT_NE(list, nullptr);
            // Without this the right button would only select, and there would be no pending
            // activation to follow.
            list->SetPopupClickActivates(true);
            list->SetRows(start);
            Release(*list, 2, button);
            ASSERT_TRUE(list->isTimerRunning(ResultList::kClickTimer));
            // The rows change between the release and the commit, the moment this whole test is
            // about.
            list->SetRows(c.mRows);
            // Drops the selection entry of the click and whatever the new rows caused, so that
            // only the commit is compared.
            list->log.clear();
            // When the clicked row is gone, the list has already given up the pending click. The
            // callback runs only if one is still waiting.
            if (list->isTimerRunning(ResultList::kClickTimer))
                list->timerCallback(ResultList::kClickTimer);
            // The cases are written for the left button. For the right one the last character
            // changes, so "activated 3 1" becomes "activated 3 2". An empty list has no front and
            // is left alone.
            std::vector<std::string> expected = c.mLog;
            if (!expected.empty() && button.isPopupMenu())
                expected.front().back() = '2';
            EXPECT_EQ(list->log, expected);
            EXPECT_FALSE(list->isTimerRunning(ResultList::kClickTimer));
            // Row 0 must exist to be clicked, so the emptied list is left out.
            if (c.mLog.empty() && !c.mRows.empty())
            {
                // A dropped click is no first half of a double click.
                list->log.clear();
                Release(*list, 0, button);
                // If the dropped click were still remembered, this release could be taken for the
                // second half of a double click, and the entry would end in 0.
                ASSERT_TRUE(list->isTimerRunning(ResultList::kClickTimer))
                    << "the next click waits for its commit";
                list->timerCallback(ResultList::kClickTimer);
                EXPECT_EQ(list->log,
                          (std::vector<std::string>{"selection 0", button.isPopupMenu() ? "activated 0 2"
                                                                                        : "activated 0 1"}));
            }
            mRoot->RemoveAllAttachedComponents();
        }
}

// A click answered as the pointer left the list is over: a click of the same
// button on the pointer's way back, however soon, is a click of its own,
// not the second half of a double click.
TEST_F(ResultListTest, AClickAfterThePointerLeftAndCameBackIsAClickOfItsOwn)
{
    for (const juce::ModifierKeys button : {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                            juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)})
    {
        SCOPED_TRACE(button.isPopupMenu() ? "right button" : "left button");
        TestList* list = BuildList(4);
        ASSERT_NE(list, nullptr);
        list->SetPopupClickActivates(true);
        const std::string how = button.isPopupMenu() ? " 2" : " 1";
        Release(*list, 1, button);
        // y = 200 is below the list, which ends at 100 with four rows and the empty one. Leaving
        // commits the pending click at once, so the first activation is in the log without any
        // timer callback.
        list->mouseExit(MouseAt(*list, 10, 200, {}));
        // No pause comes before this release, so by time alone it would still count as a double
        // click.
        Release(*list, 2, button);
        ASSERT_TRUE(list->isTimerRunning(ResultList::kClickTimer)) << "the second click waits for its commit";
        list->timerCallback(ResultList::kClickTimer);
        EXPECT_EQ(list->log, (std::vector<std::string>{"selection 1", "activated 1" + how, "selection 2",
                                                       "activated 2" + how}));
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(ResultListTest, ArrowKeysWrapAndDeleteAsksTheListeners)
{
    TestList* list = BuildList(10);
    ASSERT_NE(list, nullptr);
    // The container is asserted here because the scroll position is read from it further down.
    ASSERT_NE(list->GetZoomable(), nullptr);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{0})) << "nothing selected: the first row";
    // A key selects at once but activates through the same timer as a click, and the entry is
    // marked 1 like a single click.
    list->timerCallback(ResultList::kClickTimer);
    EXPECT_EQ(list->log, (std::vector<std::string>{"selection 0", "activated 0 1"}));

    // Ten rows and the empty one are 220 pixels high in a view of 60. With true the view is
    // scrolled to the row, so its top is above 0 before the wrap.
    list->SetSelection({9}, true);
    const int bottom = list->GetZoomable()->GetViewArea().getY();
    EXPECT_GT(bottom, 0);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    // Down from the last row goes to row 0 and not to the empty row below it.
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{0}));
    EXPECT_EQ(list->GetZoomable()->GetViewArea().getY(), 0) << "a wrap scrolls at once";
    // A key the list does not use is reported as not handled, which in JUCE lets other components
    // have it.
    EXPECT_FALSE(list->keyPressed(juce::KeyPress('a')));

    list->SetSelection({3, 4}, false);
    list->log.clear();
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    // The delete key only passes the selected rows on. Removing them is left to the listener.
    EXPECT_EQ(list->log, (std::vector<std::string>{"delete 3,4"}));
    list->SetDeleteKeyAllowed(false);
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));

    TestList* empty = list;
    empty->SetRows({});
    EXPECT_FALSE(empty->keyPressed(juce::KeyPress(juce::KeyPress::downKey))) << "no rows, nothing to move to";
}

TEST_F(ResultListTest, HoverTellsTheRowAndScrollsOverlongTexts)
{
    TestList* list = BuildList(0);
    ASSERT_NE(list, nullptr);
    list->SetScrollLongTexts(true);
    // The 80 wide letters cannot fit into the 90 pixels of the first column's text, while the
    // single letters beside them do.
    list->SetRows({{"a", "b"}, {std::string(80, 'W'), "b"}});
    list->log.clear();
    list->mouseMove(MouseAt(*list, 10, 10, {}));
    EXPECT_EQ(list->log, (std::vector<std::string>{"hover 0"}));
    EXPECT_FALSE(list->isTimerRunning(ResultList::kTextScrollTimer)) << "texts that fit do not scroll";

    list->mouseMove(MouseAt(*list, 10, 30, {}));
    ASSERT_TRUE(list->isTimerRunning(ResultList::kTextScrollTimer));
    const int overflow = list->GetLargestOverflow();
    // The overflow is negative: it is the offset that brings the end of the text into view by
    // moving it left.
    ASSERT_LT(overflow, 0);
    // The text moves one pixel in 20 ms, so an overflow of -300 would take 6000 ms.
    EXPECT_FLOAT_EQ(list->GetScrollDuration(), -20.0f * static_cast<float>(overflow));
    // The first 500 ms hold the text still, then it moves to its end.
    const int ticksToEnd = static_cast<int>((500.0f + list->GetScrollDuration()) / 30.0f) + 2;
    // 500 / 30 is 16 in whole numbers, so the loop makes 17 ticks, or 510 ms. That is at most 10
    // ms of movement, less than a pixel at 20 ms each.
    for (int tick = 0; tick <= 500 / 30; ++tick)
        list->timerCallback(ResultList::kTextScrollTimer);
    // One offset for each column. A wrong size stops the test before the offsets are read.
    ASSERT_EQ(list->GetTextOffsets().size(), 2u);
    EXPECT_EQ(list->GetTextOffsets()[0], 0);
    // Continues the count where the first loop stopped, so that both loops together make
    // ticksToEnd ticks.
    for (int tick = 500 / 30 + 1; tick < ticksToEnd; ++tick)
        list->timerCallback(ResultList::kTextScrollTimer);
    EXPECT_EQ(list->GetTextOffsets()[0], overflow);
    EXPECT_EQ(list->GetTextOffsets()[1], 0) << "a text that fits stays";

    list->mouseMove(MouseAt(*list, 10, 50, {}));
    // Two rows end at y = 40, so 50 is on the empty row. Listeners get -1 and not the index 2,
    // which has no row behind it.
    EXPECT_EQ(list->log.back(), "hover -1") << "the empty row below the last one";
    list->mouseExit(MouseAt(*list, 10, 50, {}));
    EXPECT_EQ(list->GetHoverRow(), -1);
    EXPECT_FALSE(list->isTimerRunning(ResultList::kTextScrollTimer));
}

TEST_F(ResultListTest, DraggingTheSelectionStopsAboveTheLimit)
{
    DragHost host;
    host.setBounds(0, 0, 600, 400);
    host.addAndMakeVisible(*mRoot);
    // 128 rows is the largest selection that can be dragged. One more starts nothing.
    for (const int selected : {128, 129})
    {
        TestList* list = BuildList(140);
        ASSERT_NE(list, nullptr);
        list->SetRowsDraggable(true);
        std::vector<int> rows;
        // The rows are selected from the last to the first, which lets the checks below tell the
        // sorted drag order from the order of the selection.
        for (int i = 0; i < selected; ++i)
            rows.push_back(selected - 1 - i);
        list->SetSelection(rows, false);
        list->mouseDown(MouseAt(*list, 10, 30));
        // The press at y = 30 is on row 1, which is selected, and the 15 pixels down are enough to
        // start a drag.
        list->mouseDrag(MouseAt(*list, 10, 45, juce::ModifierKeys::leftButtonModifier, 1, {10, 30}));
        if (selected == 128)
        {
            // The image holds every dragged row; the pressed row 1 is second.
            EXPECT_EQ(list->log, (std::vector<std::string>{"drag 2560 -30"}));
            ASSERT_EQ(list->GetDraggedRows().size(), 128u);
            // The dragged rows are in list order although the selection began with row 127.
            EXPECT_EQ(list->GetDraggedRows().front(), 0);
        }
        else
            EXPECT_TRUE(list->log.empty()) << list->log.front();
        EXPECT_EQ(list->GetSelection(), rows) << "the selection is kept";
        list->mouseUp(MouseAt(*list, 10, 45));
        // A plain release on a row would select that row alone. After a movement it must not, even
        // with 129 rows, where no drag was started.
        EXPECT_EQ(list->GetSelection(), rows) << "the release ends the drag only";
        mRoot->RemoveAllAttachedComponents();
    }
    // The root belongs to the fixture and outlives the local host, so it is taken out before the
    // host is destroyed.
    host.removeChildComponent(mRoot.get());
}

TEST_F(ResultListTest, HeaderSortsSelectsAndChooses)
{
    // The buttons are found by their titles, which count from 1: Sort Button 2 belongs to column
    // 1. No child is given for the header component, so that pointer stays null.
    const std::string xml = R"(<testresultheader title="hdr" check-bounds="0" x="0" y="0" w="200" h="30" )" +
                            std::string(kResultListSettings) +
                            R"(><button title="hdr Sort Button 1" x="80" y="0" w="20" h="30"/>)"
                            R"(<button title="hdr Sort Button 2" x="180" y="0" w="20" h="30"/>)"
                            R"(<button title="hdr Sel Button 1" x="60" y="0" w="20" h="30"/>)"
                            R"(<button title="hdr Sel Button 2" x="160" y="0" w="20" h="30"/>)"
                            R"(</testresultheader>)";
    ASSERT_TRUE(Build(xml)) << mBuilder->GetLastError();
    auto* header = Widget<TestHeader>("hdr");
    ASSERT_NE(header, nullptr);
    const std::vector<SResultListColumn>& columns = header->GetColumns();
    ASSERT_NE(columns[1].sortButton, nullptr);
    ASSERT_NE(columns[1].selectionButton, nullptr);
    EXPECT_EQ(columns[0].headerComponent, nullptr) << "a missing child leaves the column without it";
    EXPECT_EQ(header->GetSelectedColumn(), 0);

    const juce::MouseEvent click = MouseAt(*columns[1].sortButton, 5, 5);
    // The first click on another column only selects it and announces the direction it already
    // had. The second click, on the column now selected, turns the direction round.
    header->ComponentClicked(columns[1].sortButton, click);
    EXPECT_EQ(header->GetSelectedColumn(), 1);
    EXPECT_FALSE(columns[1].sortDirection) << "selecting a column keeps its direction";
    header->ComponentClicked(columns[1].sortButton, click);
    EXPECT_TRUE(columns[1].sortDirection);
    EXPECT_EQ(columns[1].sortButton->GetText(), ResultListHeader::kSortUpGlyph);
    EXPECT_EQ(header->log, (std::vector<std::string>{"sort 1 0 down", "sort 1 0 up"}));

    // A column with fewer than two items (here one) opens no menu.
    header->ComponentClicked(columns[0].selectionButton, MouseAt(*columns[0].selectionButton, 5, 5));
    // JUCE answers true here if a menu was open, so false shows that the click opened none.
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ(header->log.size(), 2u);

    // The menu's answer chooses the column's item.
    header->log.clear();
    // The menu counts its entries from 1 and uses 0 for a dismissed menu, so answer 2 is item 1,
    // Size. The column's title changes with it.
    header->OnSelectionMenuResult(1, 2);
    EXPECT_EQ(header->GetSelectedItem(1), 1);
    EXPECT_EQ(columns[1].title, "Size");
    header->OnSelectionMenuResult(0, 0);
    // Answer 9 is beyond the two items, as can happen when the items change while the menu is
    // open.
    header->OnSelectionMenuResult(1, 9);
    EXPECT_EQ(header->log, (std::vector<std::string>{"item 1 1 1"}))
        << "dismissed or stale answers do nothing";
    // Column 2 is the first one past the end. A number out of range leaves the selected column as
    // it was.
    for (const int outside : {2, 5, -1})
    {
        header->SelectColumn(outside);
        EXPECT_EQ(header->GetSelectedColumn(), 1) << outside;
    }
    // A column that does not exist answers item 0, with no failure.
    EXPECT_EQ(header->GetSelectedItem(7), 0);
    header->SetSelectedItem(1, 7);
    EXPECT_EQ(header->GetSelectedItem(1), 0) << "an item out of range resets to the first";

    header->log.clear();
    // Giving a direction also selects the column, and the two changes are announced together in
    // one entry.
    header->SetSortDirection(0, true);
    EXPECT_EQ(header->GetSelectedColumn(), 0);
    EXPECT_EQ(header->log, (std::vector<std::string>{"sort 0 0 up"}));
}

} // namespace

namespace
{

// A row too wide for its cell ends at a word's end, never inside a name:
// one unit of width a character.
TEST(RowTextFit, ALongRowEndsAtAWordsEnd)
{
    // With one unit a character the widths can be counted by hand: the VOLUME text is exactly 27
    // long and fits a cell of 27.
    const auto measure = [](const std::string& text) { return static_cast<float>(text.size()); };
    // The dots count towards the width. In 22 units the text up to > would fit with its dots (18 +
    // 3 = 21), but it may not end on a separator, so it stops after dB. "Zone 2 Sample..." needs
    // 16 and fits 16, while at 15 the word Sample goes too. A single word that is too wide gets no
    // dots, as nothing was left out.
    const struct
    {
        const char* mText;
        float mWidth;
        const char* mShown;
    } cases[] = {
        {"VOLUME : 0.00 dB > -2.58 dB", 40.0f, "VOLUME : 0.00 dB > -2.58 dB"},
        {"VOLUME : 0.00 dB > -2.58 dB", 27.0f, "VOLUME : 0.00 dB > -2.58 dB"},
        // A separator never ends the shown part.
        {"VOLUME : 0.00 dB > -2.58 dB", 22.0f, "VOLUME : 0.00 dB..."},
        {"Zone 2 Sample modified", 16.0f, "Zone 2 Sample..."},
        {"Zone 2 Sample modified", 15.0f, "Zone 2..."},
        // A first word wider than the cell stays whole for the cell to cut.
        {"KeyboardZone2_UserSample modified", 10.0f, "KeyboardZone2_UserSample..."},
        {"KeyboardZone2_UserSample", 10.0f, "KeyboardZone2_UserSample"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mText) + " in " + std::to_string(c.mWidth));
        EXPECT_EQ(Velkaro::JuceVelkaroLib::FitRowTextAtWords(c.mText, c.mWidth, measure), c.mShown);
    }
}

} // namespace
