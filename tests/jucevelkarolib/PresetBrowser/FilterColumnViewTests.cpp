// The filter columns built from GUI XML: their settings, the grid and flow
// layouts, paging, the wiring slots and signals, clicks with the mouse on a
// column bound to the browser's filter controller, the highlighted item and
// the hover delay.

#include "tests/jucevelkarolib/PresetBrowser/PresetBrowserViewFixture.h"

#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/PresetBrowser/EditableButton.h"
#include "jucevelkarolib/src/PresetBrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/PresetBrowser/views/SimpleFilledComponent.h"
#include "jucevelkarolib/src/PresetBrowser/views/SmartFilledComponent.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::EditableButton;
using Velkaro::JuceVelkaroLib::SimpleFilledComponent;
using Velkaro::JuceVelkaroLib::SmartFilledComponent;
using NamesList = std::vector<std::string>;

// The width of 300 is the figure the grid and flow expectations are worked out from. The title is
// how the tests find the column again, and the attributes are pasted in as they are, so they must
// already be valid XML.
std::string Column(const std::string& element, const std::string& title, const std::string& attributes)
{
    return "<" + element + " title=\"" + title + "\" x=\"0\" y=\"0\" w=\"300\" h=\"20\" " + attributes + "/>";
}

class FilterColumnViewTest : public PresetBrowserViewFixture
{
protected:
    // Gives null when the component found is of another type, so a test should check the result
    // before using it.
    SimpleFilledComponent* Plain(const std::string& title) const
    {
        return dynamic_cast<SimpleFilledComponent*>(Component(title));
    }
    SmartFilledComponent* Smart(const std::string& title) const
    {
        return dynamic_cast<SmartFilledComponent*>(Component(title));
    }
    // Goes by each item's own visible flag, which makes this the current page when the column is
    // paged.
    static NamesList Shown(const SimpleFilledComponent& column)
    {
        NamesList names;
        for (int i = 0; i < column.GetItemCount(); ++i)
            if (column.GetItem(i)->isVisible())
                names.push_back(column.GetItem(i)->GetText());
        return names;
    }
    // Looks at all items, including those hidden by paging or filtering.
    static NamesList Toggled(const SimpleFilledComponent& column)
    {
        NamesList names;
        for (int i = 0; i < column.GetItemCount(); ++i)
            if (column.GetItem(i)->GetToggleState())
                names.push_back(column.GetItem(i)->GetText());
        return names;
    }
};

TEST_F(FilterColumnViewTest, SettingsAreReadFromTheElement)
{
    // Column a sets only the required height and so shows the defaults. Column c uses a product
    // for its height, gives title-bounds one number too few, and puts an empty part into
    // element-bounds.
    ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "a", R"(item-h="20")") +
                          Column(Views::kSimpleFilledElement, "b",
                                 R"(item-h="20" not-matching="hide" max-rows="2" title-bounds="1,2,3,4")") +
                          Column(Views::kSimpleFilledElement, "c",
                                 R"(item-h="10*2" not-matching="blur" title-bounds="1,2,3" element-bounds="1,,2,3,4")") +
                          Column(Views::kSimpleFilledElement, "d", R"(item-h="20" not-matching="show" separator="0")")))
        << mBuilder->GetLastError();
    // A scroll start of -1 goes with a column that has no max-rows and shows everything; with
    // max-rows, as in b, it starts at 0. The title bounds of c, "1,2,3", count as not set, while
    // its "1,,2,3,4" still yields four numbers. An unset not-matching and "blur" both end up as
    // kObscure.
    const struct
    {
        const char* column;
        SimpleFilledComponent::NotMatching mode;
        int scrollStart;
        bool showAll;
        bool titleBounds;
        bool elementBounds;
    } cases[] = {
        {"a", SimpleFilledComponent::NotMatching::kObscure, -1, true, false, false},
        {"b", SimpleFilledComponent::NotMatching::kHide, 0, false, true, false},
        {"c", SimpleFilledComponent::NotMatching::kObscure, -1, true, false, true},
        {"d", SimpleFilledComponent::NotMatching::kShow, -1, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.column);
        SimpleFilledComponent* column = Plain(c.column);
        ASSERT_NE(column, nullptr);
        // Holds for c as well, where "10*2" is worked out to 20.
        EXPECT_EQ(column->GetData().mItemHeight, 20);
        EXPECT_EQ(column->GetData().mNotMatching, c.mode);
        EXPECT_EQ(column->GetScrollStart(), c.scrollStart);
        EXPECT_EQ(column->IsShowingAll(), c.showAll);
        EXPECT_EQ(column->GetTitleBounds().has_value(), c.titleBounds);
        EXPECT_EQ(column->GetElementBounds().has_value(), c.elementBounds);
    }
    EXPECT_EQ(*Plain("b")->GetTitleBounds(), (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(*Plain("c")->GetElementBounds(), (std::array<int, 4>{1, 2, 3, 4})) << "an empty part is dropped";
}

TEST_F(FilterColumnViewTest, AColumnWithoutItemHeightIsNotBuilt)
{
    // The missing attribute fails the build as a whole, and the error names it.
    EXPECT_FALSE(BuildBody(Column(Views::kSmartFilledElement, "Types Filter", "")));
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (item-h) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(FilterColumnViewTest, GridCellsShareTheWidthAndTheGapTakesTheRest)
{
    // In the first case the columns start at 0, 103.5 and 207, cut to whole pixels, and the fourth
    // item wraps to y = 20 + 10 = 30. Its height of 70 counts padding above, between and below the
    // two rows. In the second, rows are 21 apart even with no padding. In the third,
    // bottom-padding adds 10 to a single row of 20.
    const struct
    {
        const char* attributes;
        int count;
        std::vector<int> xs;
        std::vector<int> ys;
        int width;
        int height;
    } cases[] = {
        // (300 - 2 x 10) / 3 = 93, the gap (300 - 279) / 2 = 10.5.
        {R"(item-h="20" elem-by-row="3" padding="10")", 4, {0, 103, 207, 0}, {0, 0, 0, 30}, 93, 2 * 20 + 3 * 10},
        {R"(item-h="20" elem-by-row="1" padding="0")", 2, {0, 0}, {0, 21}, 300, 40},
        {R"(item-h="20" elem-by-row="2" padding="0" bottom-padding="1")", 2, {0, 150}, {0, 0}, 150, 20 + 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "grid", c.attributes))) << mBuilder->GetLastError();
        SimpleFilledComponent* column = Plain("grid");
        NamesList names;
        for (int i = 0; i < c.count; ++i)
            names.push_back("n" + std::to_string(i));
        column->SetItems(names, false, true);
        for (int i = 0; i < c.count; ++i)
        {
            EXPECT_EQ(column->GetItem(i)->getX(), c.xs[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(column->GetItem(i)->getY(), c.ys[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(column->GetItem(i)->getWidth(), c.width) << i;
        }
        EXPECT_EQ(column->getHeight(), c.height);
        // Each case builds a column with the same title, so it needs a fresh tree. The builder
        // goes first because it was given a plain pointer to the root that is about to be
        // replaced. The new builder then needs its registries and preset manager set again, and
        // the column pointer from this pass must not be used any more.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
    }
}

TEST_F(FilterColumnViewTest, FlowRowsWrapAndNoItemIsNarrowerThanTwiceItsHeight)
{
    ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "flow", R"(item-h="20" padding="4")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("flow");
    // Short names get the minimum width of 2 x 20 = 40, so the second item starts at 40 + 4 = 44
    // and both fit in one row.
    column->SetItems({"a", "b"}, false, true);
    EXPECT_EQ(column->GetRowCount(), 1);
    EXPECT_EQ(column->GetItem(0)->getWidth(), 40) << "twice the height";
    EXPECT_EQ(column->GetItem(1)->getX(), 44);
    EXPECT_EQ(column->getHeight(), 20 + 2 * 4);

    // The long name does not fit even in an empty row, yet it still moves down one. The rows are
    // 20 + 4 = 24 apart, so it sits at 24 and the next item at 48, and the unused first row is
    // included in the count of three.
    column->SetItems({std::string(80, 'w'), "b"}, false, true);
    EXPECT_GT(column->GetItem(0)->getWidth(), 300);
    EXPECT_EQ(column->GetItem(0)->getY(), 24) << "wider than the column: it starts a new row";
    EXPECT_EQ(column->GetItem(1)->getY(), 48);
    EXPECT_EQ(column->GetRowCount(), 3);

    // An empty column has no rows but keeps a height of 1 rather than 0.
    column->SetItems({}, false, true);
    EXPECT_EQ(column->GetRowCount(), 0);
    EXPECT_EQ(column->getHeight(), 1);
}

TEST_F(FilterColumnViewTest, PagingMovesAWholePageAndSaysWhichWayIsLeft)
{
    // Two items by two rows make a page of four, so eleven items give pages starting at 0, 4 and
    // 8, the last with three items.
    ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "pages", R"(item-h="20" elem-by-row="2" max-rows="2")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("pages");
    Listen(*column, Views::kDisablePrevious);
    Listen(*column, Views::kDisableNext);
    NamesList names;
    for (int i = 0; i < 11; ++i)
        names.push_back("n" + std::to_string(i));
    column->SetItems(names, false, true);
    EXPECT_EQ(Shown(*column), (NamesList{"n0", "n1", "n2", "n3"}));
    // The height follows the rows on the page, not all eleven items.
    EXPECT_EQ(column->getHeight(), 2 * 20);
    // The steps build on each other and must stay in this order. The third asks for a page past
    // the end: the start stays at 8, but both signals are still sent. A 1 means that direction has
    // nothing left.
    const struct
    {
        const char* slot;
        int start;
        NamesList shown;
        NamesList heard;
    } steps[] = {
        {Views::kScrollNext, 4, {"n4", "n5", "n6", "n7"}, {"DisablePrevious(0)", "DisableNext(0)"}},
        {Views::kScrollNext, 8, {"n8", "n9", "n10"}, {"DisablePrevious(0)", "DisableNext(1)"}},
        {Views::kScrollNext, 8, {"n8", "n9", "n10"}, {"DisablePrevious(0)", "DisableNext(1)"}},
        {Views::kScrollPrevious, 4, {"n4", "n5", "n6", "n7"}, {"DisablePrevious(0)", "DisableNext(0)"}},
        {Views::kScrollPrevious, 0, {"n0", "n1", "n2", "n3"}, {"DisablePrevious(1)", "DisableNext(0)"}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::string(step.slot) + " to " + std::to_string(step.start));
        // Signals pile up in mHeard, so it is emptied to compare those of this step alone.
        mHeard.clear();
        CallSlot<UI::e_void_void>(*column, step.slot);
        EXPECT_EQ(column->GetScrollStart(), step.start);
        EXPECT_EQ(Shown(*column), step.shown);
        EXPECT_EQ(mHeard, step.heard);
    }
    // Showing everything drops the paging: eleven items at two in a row need six rows, the last
    // half filled.
    CallSlot<UI::e_void_int>(*column, Views::kShowAll, 1);
    EXPECT_EQ(Shown(*column).size(), 11u);
    EXPECT_EQ(column->GetRowCount(), 6);
}

TEST_F(FilterColumnViewTest, WiredNamesFillAndSelectAndTheSelectionIsSentOnce)
{
    ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "names", R"(item-h="20")"))) << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("names");
    Listen(*column, Views::kSelectedNamesSignal);
    // Filling also selects every name it brings in, while the selection slot keeps the items and
    // only changes which are toggled, so the second case depends on the first. The unknown name x
    // is ignored. Empty parts between commas are dropped, spaces are kept as part of a name, and
    // empty text clears the column.
    const struct
    {
        const char* slot;
        const char* text;
        NamesList shown;
        NamesList toggled;
    } cases[] = {
        {Views::kFillWithNames, "a,b,c", {"a", "b", "c"}, {"a", "b", "c"}},
        {Views::kSelectedNamesSlot, "b,x", {"a", "b", "c"}, {"b"}},
        {Views::kFillWithNames, "a,,b,", {"a", "b"}, {"a", "b"}},
        {Views::kFillWithNames, " a", {" a"}, {" a"}},
        {Views::kFillWithNames, "", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.slot) + " " + c.text);
        CallSlot<UI::e_void_string>(*column, c.slot, std::string(c.text));
        EXPECT_EQ(Shown(*column), c.shown);
        EXPECT_EQ(Toggled(*column), c.toggled);
    }
    EXPECT_TRUE(mHeard.empty()) << "the slots never send the selection";

    // Setting the items must stay silent too, since exactly one signal is expected after both
    // calls. The names are given as c, a and come out as a, c.
    column->SetItems({"a", "b", "c", "d"}, false, true);
    column->SetSelectedNames({"c", "a"}, true);
    EXPECT_EQ(mHeard, NamesList{"SelectedNames(a,c)"}) << "once, with the whole selection";
}

TEST_F(FilterColumnViewTest, ABoundColumnSelectsThroughItsControllerOnMousePress)
{
    ASSERT_TRUE(BuildBody(Column(Views::kSmartFilledElement, "Types Filter", R"(item-h="20" not-matching="show")")))
        << mBuilder->GetLastError();
    SmartFilledComponent* column = Smart("Types Filter");
    // The column was built without items; attaching the browser binds it to the types controller,
    // which supplies its names.
    AttachBrowser();
    Velkaro::JuceVelkaroLib::FilterTypesController& types = mController->GetFilterTypesController();
    ASSERT_EQ(column->GetController(), &types);
    EXPECT_EQ(Shown(*column), (NamesList{"Bass", "Keys", "Pad"}));
    // Listening starts only after the browser is attached, so nothing sent during the binding ends
    // up in the first comparison.
    Listen(*column, Views::kAddOrRemoveNames);
    Listen(*column, Views::kSelectedNamesSignal);
    Listen(*column, Views::kElementClicked);

    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys ctrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    // Each click starts from the selection the previous one left, so the order matters. Items 0, 1
    // and 2 are Bass, Keys and Pad. When Bass replaces Pad, AddOrRemoveNames reports only the
    // added name, with no separate message for the one that went. The context click sends none of
    // the three signals.
    const struct
    {
        const char* what;
        int item;
        juce::ModifierKeys mods;
        std::set<std::string> selection;
        NamesList toggled;
        NamesList heard;
    } clicks[] = {
        {"a click selects", 2, left, {"Pad"}, {"Pad"},
         {"AddOrRemoveNames(Pad,1)", "SelectedNames(Pad)", "ElementClicked()"}},
        {"another click replaces", 0, left, {"Bass"}, {"Bass"},
         {"AddOrRemoveNames(Bass,1)", "SelectedNames(Bass)", "ElementClicked()"}},
        {"with Ctrl it adds", 1, ctrlLeft, {"Bass", "Keys"}, {"Bass", "Keys"},
         {"AddOrRemoveNames(Keys,1)", "SelectedNames(Bass,Keys)", "ElementClicked()"}},
        {"again it removes", 1, ctrlLeft, {"Bass"}, {"Bass"},
         {"AddOrRemoveNames(Keys,0)", "SelectedNames(Bass)", "ElementClicked()"}},
        {"a context click leaves the selection", 2, right, {"Bass"}, {"Bass"}, {}},
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(c.what);
        mHeard.clear();
        Click(*column->GetItem(c.item), c.mods);
        // Checks the controller's selection and the buttons' toggle state separately, because
        // either could change without the other.
        EXPECT_EQ(types.GetSelection(), c.selection);
        EXPECT_EQ(Toggled(*column), c.toggled);
        EXPECT_EQ(mHeard, c.heard);
    }
    // After the last click Bass alone is still selected, so the rows are those for Bass.
    NamesList results;
    for (const auto& row : mController->GetResultRows())
        results.push_back(row.mId.mName);
    EXPECT_EQ(results, (NamesList{"Alpha", "Echo"})) << "the controller ran the results for Bass";
    // The first event recorded belongs to the first click, so attaching and binding the column
    // logged no event before it.
    EXPECT_EQ(mManager.mEvents.front(), "Filter Types=Pad");
}

} // namespace
} // namespace BuilderTest
