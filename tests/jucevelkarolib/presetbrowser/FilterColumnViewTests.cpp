// The filter columns built from GUI XML: their settings, the grid and flow
// layouts, paging, the wiring slots and signals, clicks with the mouse on a
// column bound to the browser's filter controller, the highlighted item and
// the hover delay.

#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/graphics/DrawableLine.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/views/ActiveFiltersComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowser.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledTypes.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledVariants.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::EditableButton;
using Velkaro::JuceVelkaroLib::SimpleFilledComponent;
using Velkaro::JuceVelkaroLib::SmartFilledComponent;
using NamesList = std::vector<std::string>;

// Writes one self-closing element of 300 by 20 pixels, and the pixel figures in the tests below
// are worked out from that width. The attributes are pasted in as they are, so they must already
// be name="value" pairs. A column with child elements or another width has to be written out by
// hand.
std::string Column(const std::string& element, const std::string& title, const std::string& attributes)
{
    return "<" + element + " title=\"" + title + "\" x=\"0\" y=\"0\" w=\"300\" h=\"20\" " + attributes + "/>";
}

// Adds to the browser fixture typed lookups by title and two readers that turn a column's items
// into lists of names. The readers take the plain column type, so they serve the smart, icon,
// editable and active filter columns as well.
class FilterColumnViewTest : public PresetBrowserViewFixture
{
protected:
    // Gives null both when no component has that title and when it is of another kind, since
    // dynamic_cast passes null through. It also finds the columns derived from
    // SimpleFilledComponent, such as the icon column.
    SimpleFilledComponent* Plain(const std::string& title) const
    {
        return dynamic_cast<SimpleFilledComponent*>(Component(title));
    }
    SmartFilledComponent* Smart(const std::string& title) const
    {
        return dynamic_cast<SmartFilledComponent*>(Component(title));
    }
    // Reads the visible flag of each item in item order. Items that are scrolled away or left over
    // from a longer list can still exist as hidden objects, so counting the items would not tell
    // what a user sees. The flag is JUCE's own for that component and needs no window on the
    // screen.
    static NamesList Shown(const SimpleFilledComponent& column)
    {
        NamesList names;
        for (int i = 0; i < column.GetItemCount(); ++i)
            if (column.GetItem(i)->isVisible())
                names.push_back(column.GetItem(i)->GetText());
        return names;
    }
    // Unlike Shown this does not look at visibility, so an item that was hidden but kept its
    // toggle state would turn up here and fail the comparison.
    static NamesList Toggled(const SimpleFilledComponent& column)
    {
        NamesList names;
        for (int i = 0; i < column.GetItemCount(); ++i)
            if (column.GetItem(i)->GetToggleState())
                names.push_back(column.GetItem(i)->GetText());
        return names;
    }
    // A new root and builder, for the next case of a table.
    void StartAgain()
    {
        // The builder holds a raw pointer to the root, so it goes before the root is replaced. The
        // new builder gets 0 as its second argument, the value for the main editor; the test for
        // the browser outside it passes 1.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        // A new builder has been told nothing yet, so the fixture's registries and preset manager
        // are handed over again before the next BuildBody.
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
    }
};

TEST_F(FilterColumnViewTest, SettingsAreReadFromTheElement)
{
    // One build holds four columns so that each shows another mix: "a" has the bare minimum and
    // gives the defaults, "b" valid values, "c" values that are odd or incomplete, and "d" the
    // remaining mode.
    ASSERT_TRUE(BuildBody(
        Column(Views::kSimpleFilledElement, "a", R"(item-h="20")") +
        Column(Views::kSimpleFilledElement, "b",
               R"(item-h="20" not-matching="hide" max-rows="2" title-bounds="1,2,3,4")") +
        Column(Views::kSimpleFilledElement, "c",
               R"(item-h="10*2" not-matching="blur" title-bounds="1,2,3" element-bounds="1,,2,3,4")") +
        Column(Views::kSimpleFilledElement, "d", R"(item-h="20" not-matching="show" separator="0")")))
        << mBuilder->GetLastError();
    // A missing "not-matching" and the word "blur" both come out as kObscure. A column without
    // "max-rows" has scroll start -1 and shows everything, while a paged one starts at 0. Three
    // numbers are too few for bounds, so "c" has no title bounds, but "1,,2,3,4" still leaves four
    // parts once the empty one is dropped.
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
        // Column "c" writes its height as "10*2", so this also checks that the attribute is worked
        // out as an expression: the product has to come out as 20 like the plain number of the
        // others.
        EXPECT_EQ(column->GetData().mItemHeight, 20);
        EXPECT_EQ(column->GetData().mNotMatching, c.mode);
        EXPECT_EQ(column->GetScrollStart(), c.scrollStart);
        EXPECT_EQ(column->IsShowingAll(), c.showAll);
        EXPECT_EQ(column->GetTitleBounds().has_value(), c.titleBounds);
        EXPECT_EQ(column->GetElementBounds().has_value(), c.elementBounds);
    }
    EXPECT_EQ(*Plain("b")->GetTitleBounds(), (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(*Plain("c")->GetElementBounds(), (std::array<int, 4>{1, 2, 3, 4}))
        << "an empty part is dropped";
}

TEST_F(FilterColumnViewTest, ItemsShowLongNamesShortenedAndKeepThemWhole)
{
    ASSERT_TRUE(BuildBody(
        Column(Views::kSimpleFilledElement, "whole", R"(item-h="20")") +
        Column(Views::kSimpleFilledElement, "short", R"(item-h="20" nb-char-before-ellipsize="10")")))
        << mBuilder->GetLastError();
    // With a limit of 10 the 20 characters of "Atmospheric Textures" are cut to the first six and
    // the last four, with three dots between: "Atmosp" + "..." + "ures". The limit counts the
    // letters kept, so the shown text is 13 characters long. "Pad" is under the limit and stays as
    // it is.
    const struct
    {
        const char* column;
        const char* shown;
    } cases[] = {
        {"whole", "Atmospheric Textures"},
        {"short", "Atmosp...ures"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.column);
        SimpleFilledComponent* column = Plain(c.column);
        ASSERT_NE(column, nullptr);
        column->SetItems({"Pad", "Atmospheric Textures"}, false, true);
        EXPECT_EQ(column->GetItem(0)->GetDisplayedText(), "Pad");
        EXPECT_EQ(column->GetItem(1)->GetDisplayedText(), c.shown);
        // Selecting uses the full name although the item displays a shortened one. If the lookup
        // went by the displayed text, the "short" column would find no item here.
        column->SetSelectedNames({"Atmospheric Textures"}, false);
        EXPECT_EQ(column->GetSelectedNames(), NamesList{"Atmospheric Textures"})
            << "the selection is of whole names";
    }
}

TEST_F(FilterColumnViewTest, ANewActiveColourLightsTheFramesOfFramedItems)
{
    // The three columns share these attributes and add their own after them, so any difference in
    // the results comes from "border-color-active" and "highlight-alpha" alone.
    const std::string framed = R"(item-h="20" border="1" border-thickness="1" border-color="FF101010")";
    ASSERT_TRUE(
        BuildBody(Column(Views::kSimpleFilledElement, "framed", framed) +
                  Column(Views::kSimpleFilledElement, "own", framed + R"( border-color-active="FF0000FF")") +
                  Column(Views::kSimpleFilledElement, "nearly",
                         framed + R"( border-color-active="FF0000FF" highlight-alpha="0.999")")))
        << mBuilder->GetLastError();
    const struct
    {
        const char* column;
        juce::uint32 active;
        // The alpha is worked out in 255ths: 0.6 x 255 = 153, which is 0x99. For 0.999 the product
        // is 254.7, which has to be rounded to 255; cutting it off would give 0xFE.
        juce::uint32 hover;
    } cases[] = {
        // The hover frame is the active one at "highlight-alpha" (0.6: 0x99;
        // just under 1 still all of it).
        {"framed", 0xFF00FF00u, 0x9900FF00u},
        {"own", 0xFF0000FFu, 0x990000FFu},
        {"nearly", 0xFF0000FFu, 0xFF0000FFu},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.column);
        SimpleFilledComponent* column = Plain(c.column);
        ASSERT_NE(column, nullptr);
        column->SetItems({"a", "b"}, false, true);
        column->SetSelectedNames({"a"}, false);
        // The slot sets the active text colour, and a column with no active border colour of its
        // own takes that for its frames too. "own" and "nearly" name their colour in the XML, so
        // the green must not reach their frames.
        CallSlot<UI::e_void_string>(*column, Views::kSetTextColorActive, std::string("FF00FF00"));
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(column->GetItem(i)->GetBorderColourActive().getARGB(), c.active) << i;
            EXPECT_EQ(column->GetItem(i)->GetBorderColourHover().getARGB(), c.hover) << i;
        }
        // The item was selected before the colour changed, so the new colour has to be put on a
        // frame already drawn as active, not just stored for the next selection.
        EXPECT_EQ(column->GetItem(0)->GetBorderColour().getARGB(), c.active)
            << "the selected item shows it now";
    }
}

TEST_F(FilterColumnViewTest, AColumnWithoutItemHeightIsNotBuilt)
{
    // The missing height makes the whole build fail rather than giving the column some default.
    // The message is looked for as a part of the error text, so other words around it do not
    // matter.
    EXPECT_FALSE(BuildBody(Column(Views::kSmartFilledElement, "Types Filter", "")));
    EXPECT_NE(
        mBuilder->GetLastError().find("Attribute (item-h) required not defined(SmartFilledComponent:1192)"),
        std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(FilterColumnViewTest, GridCellsShareTheWidthAndTheGapTakesTheRest)
{
    // A cell's width is cut to a whole pixel, but the gap keeps its fraction. In the first case
    // the second cell starts at 93 + 10.5 = 103.5, cut to 103, and the third at 2 x 103.5 = 207;
    // adding up whole numbers would give 206. The fourth item wraps to x 0 on the next row.
    const struct
    {
        const char* attributes;
        int count;
        std::vector<int> xs;
        std::vector<int> ys;
        int width;
        // The height is the rows plus the padding once more than there are rows, but at least down
        // to the last row's bottom. Two rows without padding would give 40, yet the second row
        // starts at 21 and ends at 41, so 41 is used. Bottom padding adds 10 pixels in the last
        // case.
        int height;
    } cases[] = {
        // (300 - 2 x 10) / 3 = 93, the gap (300 - 279) / 2 = 10.5.
        {R"(item-h="20" elem-by-row="3" padding="10")",
         4,
         {0, 103, 207, 0},
         {0, 0, 0, 30},
         93,
         2 * 20 + 3 * 10},
        // Rows a pixel apart at least: the column reaches the last row's bottom.
        {R"(item-h="20" elem-by-row="1" padding="0")", 2, {0, 0}, {0, 21}, 300, 41},
        // The gap is one pixel at least, which the second cell makes up.
        {R"(item-h="20" elem-by-row="2" padding="0" bottom-padding="1")", 2, {0, 151}, {0, 0}, 149, 20 + 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // Each case uses the title "grid" again. StartAgain at the end of the loop body gives a
        // fresh root, so that the lookup by title cannot meet the column of the case before.
        ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "grid", c.attributes)))
            << mBuilder->GetLastError();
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
        StartAgain();
    }
}

// A separator two pixels thick lies just above the first item of each row
// after the first, and only where such a row has an item.
TEST_F(FilterColumnViewTest, SeparatorsLieJustAboveEachFollowingRow)
{
    ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "rows",
                                 R"(item-h="20" elem-by-row="2" padding="0" separator="1")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("rows");
    // Five items at two per row make three rows, the last one half full. That row still gets its
    // separator, as one item in it is enough.
    column->SetItems({"a", "b", "c", "d", "e"}, false, true);
    column->PlaceSeparators();
    // Rows of 20 pixels, 2 apart: the rows start at 0, 22 and 44.
    const auto& separators = column->GetSeparators();
    ASSERT_EQ(separators.size(), 2u);
    EXPECT_EQ(separators[0]->getBounds(), juce::Rectangle<int>(0, 20, 300, 2));
    EXPECT_EQ(separators[1]->getBounds(), juce::Rectangle<int>(0, 42, 300, 2));
    EXPECT_TRUE(separators[1]->isVisible());
    // One item fewer leaves two full rows. The second separator stays in the list and is merely
    // hidden, which is why the reference taken above can still be read at index 1.
    column->SetItems({"a", "b", "c", "d"}, false, true);
    column->PlaceSeparators();
    EXPECT_TRUE(separators[0]->isVisible());
    EXPECT_FALSE(separators[1]->isVisible()) << "no third row";
}

TEST_F(FilterColumnViewTest, FlowRowsWrapAndNoItemIsNarrowerThanTwiceItsHeight)
{
    // No "elem-by-row" is given, which selects the flow layout: items get their own widths and
    // rows break where the width runs out.
    ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "flow", R"(item-h="20" padding="4")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("flow");
    column->SetItems({"a", "b"}, false, true);
    EXPECT_EQ(column->GetRowCount(), 1);
    // One letter needs far less than 40 pixels, so the minimum applies. The second item follows at
    // 40 + 4 = 44, and the column is one row with the padding above and below counted into its
    // height.
    EXPECT_EQ(column->GetItem(0)->getWidth(), 40) << "twice the height";
    EXPECT_EQ(column->GetItem(1)->getX(), 44);
    EXPECT_EQ(column->getHeight(), 20 + 2 * 4);

    column->SetItems({std::string(80, 'w'), "b"}, false, true);
    // Eighty letters do not fit in 300 pixels, so the item breaks the row even though it is the
    // first one. The empty row it leaves behind still counts: the long item lies at 20 + 4 = 24,
    // "b" at 48, and there are three rows.
    EXPECT_GT(column->GetItem(0)->getWidth(), 300);
    EXPECT_EQ(column->GetItem(0)->getY(), 24) << "wider than the column: it starts a new row";
    EXPECT_EQ(column->GetItem(1)->getY(), 48);
    EXPECT_EQ(column->GetRowCount(), 3);

    column->SetItems({}, false, true);
    EXPECT_EQ(column->GetRowCount(), 0);
    // An empty column keeps a height of one pixel instead of shrinking to nothing, although it has
    // no rows.
    EXPECT_EQ(column->getHeight(), 1);
}

// A flow item is as wide as its name and 10 pixels, and the corner size of
// a column with rounded corners; with delete crosses 30 pixels more, its text
// moved 24 pixels to the left. A row ends where the next item and the gap
// after it no longer fit.
TEST_F(FilterColumnViewTest, FlowItemsAreAsWideAsTheirNamesAndTheirGap)
{
    const struct
    {
        const char* attributes;
        bool rounded;
        int cross;
        int textX;
    } cases[] = {
        {R"(item-h="20")", false, 0, 0},
        {R"(item-h="20" rounded-corners-size="6")", true, 0, 0},
        {R"(item-h="20" cross="1")", false, 30, -24},
    };
    // Eight wide letters push the item well past the minimum of 40 pixels, so that the additions
    // for corners and crosses can be measured.
    const std::string name(8, 'w');
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "flow", c.attributes)))
            << mBuilder->GetLastError();
        SimpleFilledComponent* column = Plain("flow");
        column->SetItems({name}, false, true);
        const auto* item = column->GetItem(0);
        // The text is measured with the item's own font and rounded up to whole pixels, so the
        // expected width does not depend on which font the machine provides.
        const int text = static_cast<int>(std::ceil(item->GetFont().getStringWidthFloat(juce::String(name))));
        // If the name were too short, the minimum width would hide the sum checked below, so the
        // test stops here rather than passing or failing for the wrong reason.
        ASSERT_GT(text + 10, 40) << "wider than twice the height";
        const int corner = c.rounded ? static_cast<int>(column->GetCornerSize()) : 0;
        if (c.rounded)
            EXPECT_GT(corner, 0);
        EXPECT_EQ(item->getWidth(), text + 10 + corner + c.cross);
        EXPECT_EQ(item->GetTextX(), c.textX);
        StartAgain();
    }

    // Two items of 40 pixels and a gap of 4: the second one and its gap
    // need 88 pixels.
    for (const int width : {88, 87})
    {
        SCOPED_TRACE(width);
        // Written out by hand because the helper fixes the width at 300, and this case is about a
        // width that fits exactly and one that is a pixel short.
        ASSERT_TRUE(BuildBody("<" + std::string(Views::kSimpleFilledElement) +
                              R"( title="narrow" x="0" y="0" w=")" + std::to_string(width) +
                              R"(" h="20" item-h="20" padding="4"/>)"))
            << mBuilder->GetLastError();
        SimpleFilledComponent* column = Plain("narrow");
        column->SetItems({"a", "b"}, false, true);
        // The sum is 40 + 4 + 40 + 4 = 88. The gap after the last item counts as well, so at 87
        // the second item moves to the next row at 20 + 4 = 24 although its own 40 pixels would
        // still fit.
        EXPECT_EQ(column->GetItem(1)->getY(), width == 88 ? 0 : 24);
        EXPECT_EQ(column->GetRowCount(), width == 88 ? 1 : 2);
        StartAgain();
    }
}

// The window moves by a row's items less one, so one item stays in view,
// and stops where it ends on the last item; a column of one item a row
// moves by one.
TEST_F(FilterColumnViewTest, PagingKeepsAnItemInViewAndSaysWhichWayIsLeft)
{
    // One press on a paging button: the slot to call, then the scroll start, the visible names and
    // the full list of signals expected after it.
    struct Step
    {
        const char* mSlot;
        // The index of the first item in the window, counted in items and not in rows or pages, so
        // a row can begin in the middle of what was a row before.
        int mStart;
        NamesList mShown;
        // Both signals are expected after each press, previous before next, even when the window
        // did not move.
        NamesList mHeard;
    };
    const struct
    {
        const char* mColumn;
        const char* mAttributes;
        int mCount;
        NamesList mFirstShown;
        // The steps run one after another on the same column, so each expects what the one before
        // left. With three in a row the window moves by two: 0, 2, 4, 6, and then 7 instead of 8,
        // as 10 - 3 = 7 is the last start. Backwards it goes 7, 5, 3, 1 and stops at 0. For the
        // single column the last start is 3 - 1 = 2, so "n2" stands alone there.
        std::vector<Step> mSteps;
    } cases[] = {
        {"row",
         R"(item-h="20" elem-by-row="3" max-rows="1")",
         10,
         {"n0", "n1", "n2"},
         {
             {Views::kScrollNext, 2, {"n2", "n3", "n4"}, {"DisablePrevious(0)", "DisableNext(0)"}},
             {Views::kScrollNext, 4, {"n4", "n5", "n6"}, {"DisablePrevious(0)", "DisableNext(0)"}},
             {Views::kScrollNext, 6, {"n6", "n7", "n8"}, {"DisablePrevious(0)", "DisableNext(0)"}},
             {Views::kScrollNext, 7, {"n7", "n8", "n9"}, {"DisablePrevious(0)", "DisableNext(1)"}},
             {Views::kScrollNext, 7, {"n7", "n8", "n9"}, {"DisablePrevious(0)", "DisableNext(1)"}},
             {Views::kScrollPrevious, 5, {"n5", "n6", "n7"}, {"DisablePrevious(0)", "DisableNext(0)"}},
             {Views::kScrollPrevious, 3, {"n3", "n4", "n5"}, {"DisablePrevious(0)", "DisableNext(0)"}},
             {Views::kScrollPrevious, 1, {"n1", "n2", "n3"}, {"DisablePrevious(0)", "DisableNext(0)"}},
             {Views::kScrollPrevious, 0, {"n0", "n1", "n2"}, {"DisablePrevious(1)", "DisableNext(0)"}},
         }},
        {"single",
         R"(item-h="20" elem-by-row="1" max-rows="2")",
         3,
         {"n0", "n1"},
         {
             {Views::kScrollNext, 1, {"n1", "n2"}, {"DisablePrevious(0)", "DisableNext(0)"}},
             {Views::kScrollNext, 2, {"n2"}, {"DisablePrevious(0)", "DisableNext(1)"}},
             {Views::kScrollPrevious, 1, {"n1", "n2"}, {"DisablePrevious(0)", "DisableNext(0)"}},
         }},
    };
    // The column without "max-rows" shares the build with the paged ones, so it gets the same
    // calls under the same conditions and differs just in not being paged.
    std::string body = Column(Views::kSimpleFilledElement, "unpaged", R"(item-h="20" elem-by-row="3")");
    for (const auto& c : cases)
        body += Column(Views::kSimpleFilledElement, c.mColumn, c.mAttributes);
    ASSERT_TRUE(BuildBody(body)) << mBuilder->GetLastError();
    {
        SimpleFilledComponent* unpaged = Plain("unpaged");
        ASSERT_NE(unpaged, nullptr);
        Listen(*unpaged, Views::kDisablePrevious);
        Listen(*unpaged, Views::kDisableNext);
        // This is the call a finished build makes on its components. It is made by hand here
        // because the listeners were attached after the build, when its signals would already have
        // been missed.
        unpaged->InitAfterAllGUILoaded(mRoot.get());
        EXPECT_TRUE(mHeard.empty()) << "a column that does not page says nothing";
    }
    for (const auto& c : cases)
    {
        SimpleFilledComponent* column = Plain(c.mColumn);
        ASSERT_NE(column, nullptr) << c.mColumn;
        Listen(*column, Views::kDisablePrevious);
        Listen(*column, Views::kDisableNext);
        NamesList names;
        for (int i = 0; i < c.mCount; ++i)
            names.push_back("n" + std::to_string(i));
        column->SetItems(names, false, true);
        EXPECT_EQ(Shown(*column), c.mFirstShown) << c.mColumn;
        // A finished GUI tells a paged column's buttons where the window is.
        mHeard.clear();
        column->InitAfterAllGUILoaded(mRoot.get());
        // At the start of ten or three items there is nothing before the window and something
        // after it, so "previous" is disabled with 1 and "next" enabled with 0.
        EXPECT_EQ(mHeard, (NamesList{"DisablePrevious(1)", "DisableNext(0)"})) << c.mColumn;
        for (const Step& step : c.mSteps)
        {
            SCOPED_TRACE(std::string(c.mColumn) + ": " + step.mSlot + " to " + std::to_string(step.mStart));
            mHeard.clear();
            CallSlot<UI::e_void_void>(*column, step.mSlot);
            EXPECT_EQ(column->GetScrollStart(), step.mStart);
            EXPECT_EQ(Shown(*column), step.mShown);
            EXPECT_EQ(mHeard, step.mHeard);
        }
    }
}

// The paged window of a grid of several rows is as many rows high; "ShowAll"
// lays out every item.
TEST_F(FilterColumnViewTest, APagedGridShowsItsRowsAndShowAllEveryItem)
{
    ASSERT_TRUE(BuildBody(
        Column(Views::kSimpleFilledElement, "pages", R"(item-h="20" elem-by-row="2" max-rows="2")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("pages");
    NamesList names;
    for (int i = 0; i < 11; ++i)
        names.push_back("n" + std::to_string(i));
    column->SetItems(names, false, true);
    // Two rows of two make a window of four items out of eleven.
    EXPECT_EQ(Shown(*column), (NamesList{"n0", "n1", "n2", "n3"}));
    // (300 - 1) / 2 = 149 wide, the rows as far apart as the cells: 2.
    EXPECT_EQ(column->GetItem(2)->getY(), 22);
    EXPECT_EQ(column->getHeight(), 2 * 20 + 2) << "down to the second row's bottom";
    CallSlot<UI::e_void_void>(*column, Views::kScrollNext);
    // The step is a row's items less one, 2 - 1 = 1, and not the size of the window. So the names
    // shift by one cell and three of the four stay in view.
    EXPECT_EQ(Shown(*column), (NamesList{"n1", "n2", "n3", "n4"}));
    CallSlot<UI::e_void_int>(*column, Views::kShowAll, 1);
    // Showing all sets the window aside, including the scroll step just made: "n0" is back and
    // nothing is cut off. Eleven items at two per row fill five rows and start a sixth.
    EXPECT_EQ(Shown(*column).size(), 11u);
    EXPECT_EQ(column->GetRowCount(), 6);
}

TEST_F(FilterColumnViewTest, WiredNamesFillAndSelectAndTheSelectionIsSentOnce)
{
    ASSERT_TRUE(BuildBody(Column(Views::kSimpleFilledElement, "names", R"(item-h="20")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("names");
    Listen(*column, Views::kSelectedNamesSignal);
    // The rows share one column and build on each other: "b,x" finds "b" because "a,b,c" was
    // filled in before it. Filling also selects each name. Selecting replaces the old selection
    // and passes over "x", which the column does not have. Empty parts between or after commas are
    // dropped, but a leading blank belongs to the name.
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
        // The last row fills with an empty text, so this also checks that items hidden by a
        // shorter list lose their toggle state.
        EXPECT_EQ(Toggled(*column), c.toggled);
    }
    EXPECT_TRUE(mHeard.empty()) << "the slots never send the selection";

    column->SetItems({"a", "b", "c", "d"}, false, true);
    // The names are given as "c,a" but sent as "a,c", in the order of the items. One signal for
    // the whole change spares a listener from seeing the selection half applied.
    column->SetSelectedNames({"c", "a"}, true);
    EXPECT_EQ(mHeard, NamesList{"SelectedNames(a,c)"}) << "once, with the whole selection";
}

TEST_F(FilterColumnViewTest, ABoundColumnSelectsThroughItsControllerOnMousePress)
{
    ASSERT_TRUE(
        BuildBody(Column(Views::kSmartFilledElement, "Types Filter", R"(item-h="20" not-matching="show")")))
        << mBuilder->GetLastError();
    SmartFilledComponent* column = Smart("Types Filter");
    // The browser binds columns to its controllers by their titles, so "Types Filter" is what
    // connects this column to the types controller. After this call its items are the controller's
    // names.
    AttachBrowser();
    Velkaro::JuceVelkaroLib::FilterTypesController& types = mController->GetFilterTypesController();
    ASSERT_EQ(column->GetController(), &types);
    EXPECT_EQ(Shown(*column), (NamesList{"Bass", "Keys", "Pad"}));
    Listen(*column, Views::kAddOrRemoveNames);
    Listen(*column, Views::kSelectedNamesSignal);
    Listen(*column, Views::kElementClicked);

    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys ctrlLeft(juce::ModifierKeys::leftButtonModifier |
                                      juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    // The clicks build on each other and must stay in this order: "Keys" is added to the "Bass" of
    // the second click, then taken off again. The Ctrl click on a selected item reports 0 for
    // removed.
    const struct
    {
        const char* what;
        int item;
        juce::ModifierKeys mods;
        std::set<std::string> selection;
        NamesList toggled;
        // A click first reports the one name that changed, then the whole selection, then that an
        // element was clicked. A right click sends none of the three, which an empty list checks.
        NamesList heard;
    } clicks[] = {
        {"a click selects",
         2,
         left,
         {"Pad"},
         {"Pad"},
         {"AddOrRemoveNames(Pad,1)", "SelectedNames(Pad)", "ElementClicked()"}},
        {"another click replaces",
         0,
         left,
         {"Bass"},
         {"Bass"},
         {"AddOrRemoveNames(Bass,1)", "SelectedNames(Bass)", "ElementClicked()"}},
        {"with Ctrl it adds",
         1,
         ctrlLeft,
         {"Bass", "Keys"},
         {"Bass", "Keys"},
         {"AddOrRemoveNames(Keys,1)", "SelectedNames(Bass,Keys)", "ElementClicked()"}},
        {"again it removes",
         1,
         ctrlLeft,
         {"Bass"},
         {"Bass"},
         {"AddOrRemoveNames(Keys,0)", "SelectedNames(Bass)", "ElementClicked()"}},
        {"a context click leaves the selection", 2, right, {"Bass"}, {"Bass"}, {}},
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(c.what);
        mHeard.clear();
        Click(*column->GetItem(c.item), c.mods);
        EXPECT_EQ(types.GetSelection(), c.selection);
        EXPECT_EQ(Toggled(*column), c.toggled);
        EXPECT_EQ(mHeard, c.heard);
    }
    // The results are read after the last click, when "Bass" alone is selected, so they also show
    // that the right click on "Pad" did not run a new search.
    NamesList results;
    for (const auto& row : mController->GetResultRows())
        results.push_back(row.mId.mName);
    EXPECT_EQ(results, (NamesList{"Alpha", "Echo"})) << "the controller ran the results for Bass";
    // The oldest event is the one for the first click. That it is the front one shows as well that
    // attaching the browser and filling the column recorded nothing before it.
    EXPECT_EQ(mManager.mEvents.front(), "Filter Types=Pad");
}

TEST_F(FilterColumnViewTest, ElementPlacementStartsFromTheCellEveryTime)
{
    ASSERT_TRUE(BuildBody(
        Column(Views::kSimpleFilledElement, "cells",
               R"(item-h="20" elem-by-row="2" padding="0" element-resize="1" element-bounds="5,3,40,10")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("cells");
    column->SetItems({"a", "b", "c"}, false, true);
    // Cells of 149 with a gap of 2 (one pixel at least, plus the rest),
    // between the rows too.
    const juce::Rectangle<int> expected[] = {{5, 3, 40, 10}, {156, 3, 40, 10}, {5, 25, 40, 10}};
    // Placing an item again must not add the offset to where it already is. If it did, the first
    // item would move from 5 to 10 and then to 15 over these rounds.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3; ++i)
        {
            column->UpdateItem(i);
            column->PlaceItemDecorations(i);
            EXPECT_EQ(column->GetItem(i)->getBounds(), expected[i]) << i;
        }
    }
}

TEST_F(FilterColumnViewTest, ItemsThatLeadToNoPresetAreObscuredOrHidden)
{
    ASSERT_TRUE(BuildBody(
        Column(Views::kSmartFilledElement, "Types Filter", R"(item-h="20")") +
        Column(Views::kSmartFilledElement, "Home Types Filter", R"(item-h="20" not-matching="hide")")))
        << mBuilder->GetLastError();
    AttachBrowser();
    Velkaro::JuceVelkaroLib::FilterTypesController& types = mController->GetFilterTypesController();
    // "Keys" is selected and then left out of the matching names, which gives the three states the
    // table needs: matching, selected but not matching, and neither.
    types.SetSelectedItems({"Keys"}, false);
    types.SetMatchingNames(NamesList{"Bass"});
    SmartFilledComponent* obscured = Smart("Types Filter");
    SmartFilledComponent* hidden = Smart("Home Types Filter");
    // Both columns follow the same controller, so the differences below come from their
    // "not-matching" modes and not from different data.
    ASSERT_EQ(hidden->GetController(), &types);
    const juce::Colour text = obscured->GetTextColour();
    // A selected item stays enabled and in full colour when it does not match, so it can still be
    // clicked off, yet the hiding column hides it as well. The text of "Pad" drops to alpha 0x66,
    // which is 102 of 255 or 0.4. The cast picks the byte version of withAlpha; a plain int would
    // fit the float one equally well and not compile.
    const struct
    {
        int item;
        bool enabled;
        juce::Colour colour;
        bool shownWhenHidden;
    } cases[] = {
        {0, true, text, true},                                             // Bass: matching
        {1, true, text, false},                                            // Keys: selected, not matching
        {2, false, text.withAlpha(static_cast<juce::uint8>(0x66)), false}, // Pad: neither
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        EditableButton* item = obscured->GetItem(c.item);
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(item->isEnabled(), c.enabled);
        EXPECT_EQ(item->GetTextColourInactive(), c.colour);
        EXPECT_EQ(hidden->GetItem(c.item)->isVisible(), c.shownWhenHidden);
    }
    EXPECT_TRUE(obscured->GetItem(1)->GetToggleState());
    // The toggle state belongs to the button on display and not to the selection: "Keys" is still
    // selected in the controller while its hidden item is not toggled.
    EXPECT_FALSE(hidden->GetItem(1)->GetToggleState()) << "a hidden item shows no selection";
}

TEST_F(FilterColumnViewTest, TheHighlightedItemTakesTheHoverColourEvenWhenSelected)
{
    ASSERT_TRUE(BuildBody(
        Column(Views::kSmartFilledElement, "Types Filter",
               R"(item-h="20" item-bg-color="FF101010" item-active-color="FF202020")") +
        Column(
            Views::kSmartFilledElement, "Packs Filter",
            R"(item-h="20" item-bg-color="FF101010" item-active-color="FF202020" item-hover-color="FF0000FF")")))
        << mBuilder->GetLastError();
    AttachBrowser();
    mController->GetFilterTypesController().SetSelectedItems({"Keys"}, false);
    // The highlight is put on "Keys", which is also selected, so the test can tell which of the
    // two colours wins. In the packs column the highlighted item is not selected.
    mController->GetFilterTypesController().SetCursorIndex(1, 0.0f);
    mController->GetPacksController().SetCursorIndex(0, 0.0f);
    // Without a hover colour of its own the column highlights with white at alpha 0x66. A hover
    // colour from the XML is used as it is written. The other items keep the background, so the
    // highlight does not spread.
    const struct
    {
        const char* column;
        int item;
        juce::uint32 colour;
    } cases[] = {
        {"Types Filter", 1, 0x66FFFFFFu}, // highlighted and selected, no hover colour
        {"Types Filter", 0, 0xFF101010u}, {"Types Filter", 2, 0xFF101010u},
        {"Packs Filter", 0, 0xFF0000FFu}, {"Packs Filter", 1, 0xFF101010u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.item));
        SmartFilledComponent* column = Smart(c.column);
        EXPECT_EQ(column->ItemBackgroundColour(c.item, column->GetItem(c.item)->GetToggleState()).getARGB(),
                  c.colour);
    }
    // An index of -1 takes the highlight away. The same selected item then falls back to
    // "item-active-color", which shows that the highlight had covered that colour and not replaced
    // it.
    mController->GetFilterTypesController().SetCursorIndex(-1, 0.0f);
    EXPECT_EQ(Smart("Types Filter")->ItemBackgroundColour(1, true).getARGB(), 0xFF202020u)
        << "selected in obscure mode: the active colour";
}

TEST_F(FilterColumnViewTest, RestingOnAnItemAsksForItsDescriptionOnce)
{
    ASSERT_TRUE(
        BuildBody(Column(Views::kSmartFilledElement, "Types Filter",
                         R"(item-h="20" elem-by-row="3" max-rows="1" hover-panel="1")") +
                  Column(Views::kSmartFilledElement, "Packs Filter", R"(item-h="20" hover-panel="1")") +
                  Column(Views::kSmartFilledElement, "Designers Filter",
                         R"(item-h="20" elem-by-row="1" max-rows="1")")))
        << mBuilder->GetLastError();
    SmartFilledComponent* types = Smart("Types Filter");
    // Calls the column's handler directly with an event near the item's corner, so no real mouse
    // is needed. A failing ASSERT_NE returns from this lambda and not from the test.
    const auto enter = [](SmartFilledComponent& column, int item)
    {
        auto* hovered = column.GetItem(item);
        ASSERT_NE(hovered, nullptr) << "item " << item;
        column.MouseEntered(hovered, MouseAt(*hovered, {1.0f, 1.0f}));
    };
    // Without a controller a column holds no items, so there is nothing to
    // rest on: the delay is never started.
    EXPECT_EQ(types->GetItem(0), nullptr);
    EXPECT_FALSE(types->IsHoverDelayRunning()) << "no controller yet";
    AttachBrowser();
    // Columns that never start the delay: one not paged, one without a hover
    // panel; each is rested on wherever it holds an item.
    for (const char* quiet : {"Packs Filter", "Designers Filter"})
    {
        // The designers column is given a name by hand so that the loop below has an item to rest
        // on; with no items it would pass without testing anything.
        if (std::string(quiet) == "Designers Filter")
            mController->GetFilterDesignersController().LoadNames({"Ann"});
        SmartFilledComponent* column = Smart(quiet);
        // GetItem gives null past the last item, which ends the loop without asking for a count.
        for (int item = 0; column->GetItem(item) != nullptr; ++item)
            column->MouseEntered(column->GetItem(item), MouseAt(*column->GetItem(item), {1.0f, 1.0f}));
        EXPECT_FALSE(column->IsHoverDelayRunning()) << quiet;
    }

    // The first row enters two items, and the second takes the place of the first, so just "Pad"
    // is reported. The two flags tell whether the item is the first or last of the column: "Bass"
    // is first, "Pad" last, and "Keys" in the middle neither.
    const struct
    {
        std::vector<int> entered;
        bool leave;
        // Null in the row that leaves the item. That row ends with the continue below and so never
        // reaches the comparison, where building a string from a null pointer would be undefined
        // behaviour.
        const char* reported;
        bool first;
        bool last;
    } hovers[] = {
        {{0, 2}, false, "Pad", false, true},
        {{1}, false, "Keys", false, false},
        {{0}, false, "Bass", true, false},
        {{2}, true, nullptr, false, false},
    };
    for (const auto& h : hovers)
    {
        SCOPED_TRACE(h.entered.back());
        for (const int item : h.entered)
            enter(*types, item);
        EXPECT_TRUE(types->IsHoverDelayRunning());
        EXPECT_EQ(types->GetHoveredItem(), types->GetItem(h.entered.back())) << "the last entered item";
        if (h.leave)
        {
            // Leaving the item before the delay is over stops it. No new report is made, so the
            // last one is still that of the row before and is not looked at.
            types->MouseExited(types->GetItem(2), MouseAt(*types->GetItem(2), {1.0f, 1.0f}));
            EXPECT_FALSE(types->IsHoverDelayRunning());
            continue;
        }
        // Runs what happens when the delay is over, so the test does not have to wait for a timer.
        types->FireHoverDelay();
        EXPECT_FALSE(types->IsHoverDelayRunning());
        // The hovered item is forgotten once it was reported. Staying on it therefore asks no
        // second time; the pointer has to enter an item again.
        EXPECT_EQ(types->GetHoveredItem(), nullptr);
        ASSERT_TRUE(types->GetLastHoveredInfo().has_value());
        EXPECT_EQ(types->GetLastHoveredInfo()->mDescription.mName, h.reported);
        EXPECT_EQ(types->GetLastHoveredInfo()->mFirst, h.first);
        EXPECT_EQ(types->GetLastHoveredInfo()->mLast, h.last);
        EXPECT_FLOAT_EQ(types->GetLastHoveredInfo()->mSize, 10.0f);
    }
}

TEST_F(FilterColumnViewTest, ColumnAndControllerForgetEachOtherWhicheverGoesFirst)
{
    ASSERT_TRUE(BuildBody(Column(Views::kSmartFilledElement, "Types Filter", R"(item-h="20")") +
                          Column(Views::kSmartFilledElement, "Loose", R"(item-h="20")")))
        << mBuilder->GetLastError();
    AttachBrowser();
    SmartFilledComponent* loose = Smart("Loose");
    {
        // A controller on the stack in its own block: it is destroyed at the closing brace while
        // the column lives on, which is the first of the two orders tested.
        Velkaro::JuceVelkaroLib::SmartFilledController column;
        column.LoadNames({"x", "y"});
        // The names are loaded before the column is bound, so binding alone has to bring them into
        // the view.
        column.BindView(loose);
        EXPECT_EQ(loose->GetController(), &column);
        EXPECT_EQ(Shown(*loose), (NamesList{"x", "y"}));
    }
    // The controller's destructor has to clear the column's pointer to it. Otherwise the call
    // below would go through a destroyed object, because a bound column asks its controller for
    // the names.
    EXPECT_EQ(loose->GetController(), nullptr);
    EXPECT_EQ(loose->GetItemNames(), (NamesList{"x", "y"})) << "the plain column's own items again";

    Velkaro::JuceVelkaroLib::FilterTypesController& types = mController->GetFilterTypesController();
    ASSERT_NE(types.GetView(), nullptr);
    // The other order: the root takes the column with it while the browser's controller stays. The
    // builder goes first because it points to the root.
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(types.GetView(), nullptr);
    // Selecting would normally update the view, so this call would touch the destroyed column if
    // the controller still held it.
    types.SetSelectedItems({"Pad"}, true);
    EXPECT_EQ(types.GetSelection(), (std::set<std::string>{"Pad"}))
        << "the controller goes on without a view";
}

TEST_F(FilterColumnViewTest, AddedNamesAndDefaultSelectionGoThroughTheController)
{
    ASSERT_TRUE(BuildBody(
        Column(Views::kSmartFilledElement, "Types Filter", R"(item-h="20" default-selected="Pad")") +
        Column(Views::kSmartFilledElement, "Packs Filter", R"(item-h="20")")))
        << mBuilder->GetLastError();
    AttachBrowser();
    // The default selection is applied once the GUI is built; here the
    // columns were bound after, so it is applied again as the builder would.
    Velkaro::JuceVelkaroLib::FilterTypesController& types = mController->GetFilterTypesController();
    Smart("Types Filter")->InitAfterAllGUILoaded(mRoot.get());
    EXPECT_EQ(types.GetSelection(), (std::set<std::string>{"Pad"}));
    EXPECT_EQ(Toggled(*Smart("Types Filter")), NamesList{"Pad"});

    // Starting a single-selection column afresh replaces its selection as a
    // plain click does: the types' subtypes go too, and the active filters
    // are listed again.
    mController->GetFilterSubtypesController().SetSelectedItems({"Warm"}, false);
    mController->RebuildFilterViews();
    ASSERT_EQ(mController->GetActiveFilters().size(), 1u);
    // An empty list with the last argument true adds nothing but still starts afresh, so the old
    // selection has to go even though no new name replaces it.
    Smart("Types Filter")->AddNames({}, false, true);
    EXPECT_TRUE(types.GetSelection().empty()) << "a single-selection column starts from nothing";
    EXPECT_FALSE(mController->GetFilterSubtypesController().HasSelection());
    EXPECT_TRUE(mController->GetActiveFilters().empty()) << "the type left the active filters";
    Smart("Types Filter")->AddNames({"Bass"}, false, true);
    EXPECT_EQ(types.GetSelection(), (std::set<std::string>{"Bass"}));
    EXPECT_EQ(types.GetSelection().count(""), 0u) << "the empty name is never selected";

    // A typed name joins the end of the list as it is typed, whatever order
    // the column gives the names it loads (the types column keeps only the
    // built-in types when it loads).
    struct Added
    {
        const char* mColumn;
        Velkaro::JuceVelkaroLib::SmartFilledController* mController;
        const char* mName;
    };
    // The pack name shows the order best: "Fresh" goes after "Zed's" at the end, where sorting
    // would have put it further up.
    const Added added[] = {
        {"Packs Filter", &mController->GetPacksController(), "Fresh"},
        {"Types Filter", &types, "Zither"},
    };
    for (const Added& a : added)
    {
        SmartFilledComponent* column = Smart(a.mColumn);
        // This copy is taken before the name is added. Read afterwards, the list would already
        // contain the name and the comparison would prove nothing.
        NamesList expected = a.mController->GetItems();
        expected.push_back(a.mName);
        column->AddName(a.mName);
        EXPECT_EQ(a.mController->GetItems(), expected) << a.mColumn;
        EXPECT_TRUE(a.mController->IsSelected(a.mName)) << a.mColumn;
        // A typed name must count as matching at once. The column would otherwise obscure the very
        // item the user has just made, as no preset has led to it yet.
        EXPECT_TRUE(column->IsMatching(a.mName)) << a.mColumn;
        EXPECT_EQ(Shown(*column), expected) << a.mColumn;
    }
    SmartFilledComponent* packs = Smart("Packs Filter");
    Velkaro::JuceVelkaroLib::PacksController& packsController = mController->GetPacksController();
    // Both calls ask for a state of 1 for something that is not a real name. The selection made by
    // the loop above, "Fresh", has to be all that is left afterwards.
    packs->SetNameState(1, Views::kAddItemName, false, true);
    packs->SetNameState(1, "", false, true);
    EXPECT_EQ(packsController.GetSelection(), (std::set<std::string>{"Fresh"}))
        << "the add item and no name do nothing";
}

TEST_F(FilterColumnViewTest, PlainColumnsKeepTheirOwnNamesAndLastElement)
{
    ASSERT_TRUE(BuildBody(
        Column(Views::kSimpleFilledElement, "plain",
               R"(item-h="20" last-element="1" last-element-name="More" text-color-active="FFFF0000")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("plain");
    Listen(*column, Views::kLastAdditionalElementClicked);
    Listen(*column, Views::kElementClicked);
    Listen(*column, Views::kUpdateListenersColor);
    column->SetItems({"a", "b"}, true, true);
    // The last element is added behind the items by the column itself and is not part of the list
    // passed in, so it takes index 2 here.
    EXPECT_EQ(Shown(*column), (NamesList{"a", "b", "More"}));
    mHeard.clear();
    // All three signals are being listened to, so the single entry below shows that a click on the
    // last element is not reported as a click on an ordinary item too.
    Click(*column->GetItem(2));
    EXPECT_EQ(mHeard, NamesList{"LastAdditionalElementClicked()"});
    EXPECT_EQ(column->GetSelectedNames(), NamesList{}) << "the last element is never selected";

    // Collecting: one pending entry per name, with its last state.
    Click(*column->GetItem(0));
    // The second click takes the first one back. The pending list then holds one pair for "a" with
    // state 0, and not one entry for 1 and another for 0.
    Click(*column->GetItem(0));
    EXPECT_EQ(column->GetPendingNames(), (std::vector<std::pair<std::string, int>>{{"a", 0}}));

    // The typed name is already the last item when AddName is called. If it repeats an earlier
    // one, it is dropped and the add item takes its place: "a, b, a" becomes "a, b" and the add
    // item. If it is new, the add item goes behind it. When the list already ends in the add item,
    // nothing changes.
    const struct
    {
        NamesList items;
        const char* typed;
        NamesList after;
    } adds[] = {
        {{"a", "b", "a"}, "a", {"a", "b", Views::kAddItemName}},
        {{"a", "b", "c"}, "c", {"a", "b", "c", Views::kAddItemName}},
        {{"a", Views::kAddItemName}, "x", {"a", Views::kAddItemName}},
    };
    for (const auto& add : adds)
    {
        SCOPED_TRACE(add.typed);
        column->SetItems(add.items, false, true);
        column->AddName(add.typed);
        NamesList shown = Shown(*column);
        // The column still has its "More" element behind the add item, and the table leaves that
        // out.
        shown.pop_back(); // the last element
        EXPECT_EQ(shown, add.after);
    }

    column->SetItems({"a"}, false, true);
    column->SetSelectedNames({"a"}, false);
    mHeard.clear();
    column->UpdateListenersColour();
    EXPECT_EQ(mHeard, NamesList{"UpdateListenersColor(FFFF0000)"})
        << "the active colour while something is selected";
    // The text is read as hexadecimal ARGB, with or without "0x" in front. A colour name is not
    // understood and gives white with alpha 0, so it is invisible and not an error.
    const struct
    {
        const char* text;
        juce::uint32 colour;
    } colours[] = {{"FF00FF00", 0xFF00FF00u}, {"0x8000FF00", 0x8000FF00u}, {"green", 0x00FFFFFFu}};
    for (const auto& c : colours)
    {
        CallSlot<UI::e_void_string>(*column, Views::kSetTextColorActive, std::string(c.text));
        EXPECT_EQ(column->GetData().mTextColourActive.getARGB(), c.colour) << c.text;
    }
}

TEST_F(FilterColumnViewTest, ActiveFiltersListTheSelectionsAndAClickDropsOne)
{
    ASSERT_TRUE(BuildBody(Column(Views::kActiveFiltersElement, Views::kActiveFilters,
                                 R"(item-h="20" cross="1" last-element="1" last-element-name="Clear all")") +
                          Column(Views::kSmartFilledElement, "Types Filter", R"(item-h="20")") +
                          Column(Views::kSmartFilledElement, "Packs Filter", R"(item-h="20")")))
        << mBuilder->GetLastError();
    auto* active =
        dynamic_cast<Velkaro::JuceVelkaroLib::ActiveFiltersComponent*>(Component(Views::kActiveFilters));
    ASSERT_NE(active, nullptr);
    active->SetItems({"Pad"}, false, true);
    // The click finds no controller to take a filter from. The list filled by hand has to stay as
    // it was, with the last element behind it.
    Click(*active->GetItem(0));
    EXPECT_FALSE(active->IsBound()) << "inert before the browser is attached";
    EXPECT_EQ(Shown(*active), (NamesList{"Pad", "Clear all"}));
    AttachBrowser();
    ASSERT_TRUE(active->IsBound());
    Listen(*active, Views::kIsEmpty);
    EXPECT_EQ(Shown(*active), NamesList{}) << "no filter: the last element hides too";

    // Item 2 of the types is "Pad" and item 1 of the packs is "Basics". The strip is not touched
    // directly: the clicks go through the controllers, which fill it.
    Click(*Smart("Types Filter")->GetItem(2));
    Click(*Smart("Packs Filter")->GetItem(1));
    EXPECT_EQ(Shown(*active), (NamesList{"Pad", "Basics", "Clear all"}));
    EXPECT_EQ(Toggled(*active), NamesList{}) << "drawn as filters, not as a selection";
    for (int i = 0; i < 2; ++i)
    {
        EditableButton* item = active->GetItem(i);
        // The strip is filled again after each click, so an item is decorated more than once. The
        // count shows that its delete mark is reused or replaced and does not pile up.
        EXPECT_EQ(item->GetAttachedComponentCount(), 1u) << "one delete mark however often it is decorated";
        EXPECT_NE(item->FindChild(item->getName().toStdString() + " delete", false, 0), nullptr);
    }
    EXPECT_EQ(active->GetItem(2)->GetAttachedComponentCount(), 0u);

    mHeard.clear();
    // Clicking "Basics" in the strip has to clear it in the packs controller, and the strip then
    // follows from there. The button at index 1 is used again for "Clear all", so the mark it
    // carried as a filter must be taken off.
    Click(*active->GetItem(1));
    EXPECT_TRUE(mController->GetPacksController().GetSelection().empty());
    EXPECT_EQ(Shown(*active), (NamesList{"Pad", "Clear all"}));
    EXPECT_EQ(active->GetItem(1)->GetAttachedComponentCount(), 0u)
        << "the item that showed a filter is the last element now: no delete mark";
    EXPECT_EQ(
        active->GetItem(1)->FindChild(active->GetItem(1)->getName().toStdString() + " delete", false, 0),
        nullptr);
    Click(*active->GetItem(0));
    EXPECT_TRUE(mController->GetFilterTypesController().GetSelection().empty());
    EXPECT_EQ(Shown(*active), NamesList{});
    ASSERT_FALSE(mHeard.empty());
    // The last entry is looked at because both clicks may have sent the signal; what counts is the
    // state after the last filter went.
    EXPECT_EQ(mHeard.back(), "IsEmpty(1)");

    // The GUI going first leaves the controller with no pointer to the strip.
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(mController->GetActiveFiltersView(), nullptr);
    // The controller still selects the type, but with the strip destroyed it must neither draw to
    // it nor list a filter.
    mController->GetFilterTypesController().SelectItem("Pad", false, true);
    EXPECT_TRUE(mController->GetActiveFilters().empty()) << "nothing to show the filters on";
}

TEST_F(FilterColumnViewTest, TitlesOutsideTheItemsFollowTheirNames)
{
    ASSERT_TRUE(BuildBody(Column(
        Views::kSimpleFilledElement, "titled",
        R"(item-h="20" elem-by-row="2" padding="0" display-title-out-of-element="1" title-bounds="0,20,60,10" text-color-active="FFFF0000")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("titled");
    column->SetItems({"a", "b"}, false, true);
    column->SetSelectedNames({"b"}, false);
    column->UpdateItem(1);
    // Title bounds count from the cell like element bounds, so the second title starts at 151,
    // where the second cell does. At y 20 it lies right below an item 20 pixels high. Its name is
    // the column's title, the word "title" and the item's name, and the selected item's title has
    // the active text colour.
    const struct
    {
        int item;
        const char* name;
        juce::Rectangle<int> bounds;
        juce::uint32 colour;
    } cases[] = {
        {0, "titled title a", {0, 20, 60, 10}, column->GetTextColour().getARGB()},
        {1, "titled title b", {151, 20, 60, 10}, 0xFFFF0000u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UI::SmartComponent* title = column->GetItemTitle(c.item);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getName().toStdString(), c.name);
        EXPECT_EQ(title->getBounds(), c.bounds);
        EXPECT_EQ(title->GetTextColour().getARGB(), c.colour);
        EXPECT_TRUE(title->isVisible());
        // Both flags start as true, so the check fails if the call does not write them. Clicks
        // have to pass through the title to whatever lies behind it.
        bool self = true;
        bool children = true;
        title->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self || children) << "clicks pass through";
    }
    // The items and their titles are kept and used again: the first title is renamed for "c", and
    // the second still exists but is hidden with its item.
    column->SetItems({"c"}, false, true);
    EXPECT_EQ(column->GetItemTitle(0)->getName().toStdString(), "titled title c");
    EXPECT_FALSE(column->GetItemTitle(1)->isVisible()) << "a hidden item's title hides too";
}

// Outside the main editor the browser stands as a plain component whose
// children are not built, while filter columns of their own are real ones.
TEST_F(FilterColumnViewTest, OutsideTheMainEditorOnlyTheBrowserIsAPlainComponent)
{
    // The fixture's builder was made for the main editor, so it is replaced by one with 1 as its
    // second argument. That argument decides what the browser element becomes.
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("root");
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 1);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    mBuilder->GetShared().mPresetManager = &mManager;
    // A browser with a child and two columns beside it, so that the one build shows both the
    // element that is replaced and those that are not.
    ASSERT_TRUE(
        BuildBody(R"(<presetbrowser title="Browser" x="0" y="0" w="100" h="100">)"
                  R"(<smartcomponent title="Browser Child" x="0" y="0" w="10" h="10"/></presetbrowser>)" +
                  Column(Views::kSmartFilledElement, "Types Filter", R"(item-h="20")") +
                  Column(Views::kActiveFiltersElement, Views::kActiveFilters, R"(item-h="20")")))
        << mBuilder->GetLastError();
    ASSERT_NE(Component("Browser"), nullptr);
    EXPECT_EQ(dynamic_cast<Velkaro::JuceVelkaroLib::PresetBrowser*>(Component("Browser")), nullptr);
    EXPECT_EQ(Component("Browser Child"), nullptr);
    for (const char* name : {"Types Filter", Views::kActiveFilters})
        EXPECT_NE(dynamic_cast<SimpleFilledComponent*>(Component(name)), nullptr) << name;
}

TEST_F(FilterColumnViewTest, IconItemsShowTheImageTheirNameIsAndImageItemsTheControllers)
{
    const std::string folder = (mResources / "packs").string() + "/";
    fs::create_directories(folder);
    // The picture is named after the pack "Basics", because the images are looked up as the
    // folder, the item's name and ".png". The folder ends in a slash since the parts are simply
    // joined.
    fs::copy_file(mResources / "bitmap" / "swatch.png", folder + "Basics.png");
    ASSERT_TRUE(BuildBody(
        Column(Views::kSmartFilledIconElement, "icons", R"(item-h="20")") +
        Column(
            Views::kSmartFilledWithImageElement, "Packs Filter",
            R"(item-h="80" elem-by-row="4" image-horizontal-padding="5" image-top-padding="4" image-path=")" +
                folder + R"(")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* icons = Plain("icons");
    const std::string swatch = (mResources / "bitmap" / "swatch.png").string();
    // In an icon column the names themselves are the paths of the pictures, so the first item
    // finds its file and the second does not.
    icons->SetItems({swatch, (mResources / "missing.png").string()}, false, true);
    EXPECT_TRUE(icons->GetItem(0)->HasImage("bg-image"));
    EXPECT_FALSE(icons->GetItem(1)->HasImage("bg-image"));
    // The first button showed the swatch a moment ago and is now used for a missing file. Without
    // clearing, it would go on showing the old picture under the new name.
    icons->SetItems({(mResources / "missing.png").string()}, false, true);
    EXPECT_FALSE(icons->GetItem(0)->HasImage("bg-image")) << "an item whose name is no file loses its image";

    auto* packs = dynamic_cast<Velkaro::JuceVelkaroLib::SmartFilledWithImage*>(Component("Packs Filter"));
    ASSERT_NE(packs, nullptr);
    // "Basics" has its picture in the folder, so what is missing here is the controller: the
    // images of this column come through it.
    packs->SetItems({"Basics"}, false, true);
    EXPECT_EQ(packs->GetItemImage(0), nullptr) << "no controller, no images";
    AttachBrowser();
    ASSERT_EQ(Shown(*packs), (NamesList{"Factory", "Basics", "Mine", "Zed's"}));
    EXPECT_EQ(packs->GetItemImage(0), nullptr) << "no image for that pack";
    UI::SmartComponent* image = packs->GetItemImage(1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getName().toStdString(), "Packs Filter image Basics");
    EXPECT_TRUE(image->HasImage("bg-image"));
    // A cell of (300 - 3 one-pixel gaps) / 4 = 74, less 5 on each side.
    EXPECT_EQ(image->getBounds(), juce::Rectangle<int>(5, 4, 64, 64));

    // "Factory", which has no picture, now stands in the place where "Basics" was. The button is
    // used again, so its image has to be detached.
    packs->SetItems({"Mine", "Factory"}, false, true);
    EXPECT_EQ(packs->GetItem(1)->GetAttachedComponentCount(), 0u) << "the image of the former name went";
}

TEST_F(FilterColumnViewTest, AWiderColumnScalesItsItems)
{
    ASSERT_TRUE(BuildBody(
        Column(Views::kSimpleFilledElement, "scaled", R"(item-h="20" elem-by-row="3" padding="10")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("scaled");
    column->SetItems({"a", "b", "c", "d"}, false, true);
    ASSERT_FLOAT_EQ(column->GetScaleFactor(), 1.0f);
    // The scale is the new width over the width from the XML, 600 / 300 = 2. The height is passed
    // unchanged, and the column then sets its own from the scaled rows.
    column->setSize(600, column->getHeight());
    EXPECT_FLOAT_EQ(column->GetScaleFactor(), 2.0f);
    EXPECT_EQ(column->GetItem(0)->getHeight(), 40);
    // (600 - 2 x 20) / 3 = 186, the gap (600 - 558) / 2 = 21.
    EXPECT_EQ(column->GetItem(1)->getX(), 207);
    EXPECT_EQ(column->GetItem(3)->getY(), 40 + 21);
    // Item height and padding are both doubled, so two rows make 2 x 70 = 140 pixels. The cells
    // are computed anew from the scaled padding, not by doubling the old positions, so the second
    // one starts at 186 + 21 = 207 and not at 206.
    EXPECT_EQ(column->getHeight(), 2 * (2 * 20 + 3 * 10));
}

TEST_F(FilterColumnViewTest, TheColumnsDrawablesBecomeTheLookOfEveryItemMeasuredInItsCell)
{
    // Written out by hand because the line has to be a child of the column. Its coordinates are
    // meant for one item, as the loop below checks.
    ASSERT_TRUE(BuildBody(
        std::string("<") + Views::kSimpleFilledElement +
        R"( title="lined" x="0" y="0" w="300" h="20" item-h="20" elem-by-row="3" padding="10">)"
        R"(<graphics><line title="under" x1="0" x2="60" y1="18" y2="18" line-color="FFFF0000"/></graphics>)" +
        "</" + Views::kSimpleFilledElement + ">"))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("lined");
    EXPECT_TRUE(column->GetDrawableImages().empty()) << "the column paints the line no more";
    // The line is moved out of the column into a list of templates before any item exists. Items
    // made later take their look from it.
    ASSERT_EQ(column->GetItemTemplates().size(), 1u);
    column->SetItems({"a", "b", "c", "d"}, false, true);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EditableButton& item = *column->GetItem(i);
        ASSERT_EQ(item.GetDrawableImages().size(), 1u);
        const auto* line =
            dynamic_cast<const Velkaro::JuceVelkaroLib::DrawableLine*>(item.GetDrawableImages()[0].get());
        ASSERT_NE(line, nullptr);
        // The cell is int((300 - 2 x 10) / 3) = 93 wide: the line keeps its 60 pixels there.
        EXPECT_NEAR(line->GetX2() * 93.0f, 60.0f, 0.01f);
        // The line's ends are stored as fractions of the cell, so multiplying by its size gives
        // the pixels back. Measured against the whole column instead, 60 of 300 pixels would come
        // out as 0.2 x 93 = 18.6 in the cell.
        EXPECT_NEAR(line->GetY1() * 20.0f, 18.0f, 0.01f);
    }
}

TEST_F(FilterColumnViewTest, TheAddItemOfAnEditableColumnIsTypedIntoInPlace)
{
    ASSERT_TRUE(
        BuildBody(Column(Views::kEditableSmartFilledElement, "editable", R"(item-h="20" edit-width="120")")))
        << mBuilder->GetLastError();
    auto* column =
        dynamic_cast<Velkaro::JuceVelkaroLib::EditableSmartFilledComponent*>(Component("editable"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetEditWidth(), 120);
    column->SetItems({"a", Views::kAddItemName}, false, true);
    EXPECT_FALSE(column->GetItem(0)->IsEditable());
    EditableButton& add = *column->GetItem(1);
    EXPECT_TRUE(add.IsEditable()) << "only the add item is typed into";

    // Toggling the add item on opens it for typing, and toggling it off takes over the text. The
    // calls below have to come in that order, with SetText between them.
    add.SetToggleState(true);
    EXPECT_EQ(add.getWidth(), 120) << "the field opens at the edit width";
    add.SetText("New");
    add.SetToggleState(false);
    EXPECT_EQ(Shown(*column), (NamesList{"a", "New", Views::kAddItemName})) << "a new add item follows";
    // The role of add item moves to a new item at the end. Without that a user could add just one
    // name.
    EXPECT_TRUE(column->GetItem(2)->IsEditable());
    EXPECT_FALSE(column->GetItem(1)->IsEditable()) << "the typed name is an item like the others";

    EditableButton& next = *column->GetItem(2);
    next.SetToggleState(true);
    next.SetText("");
    next.SetToggleState(false);
    // The second round opens the new add item and leaves it empty. No item without a name may
    // appear, and the add item must get its own text back so that it can be used again.
    EXPECT_EQ(Shown(*column), (NamesList{"a", "New", Views::kAddItemName}))
        << "an empty text gives the add item back";
}

// The text limits a column's user sets reach the items made afterwards, so
// a name typed into the add item is held to them.
TEST_F(FilterColumnViewTest, TheColumnsTextLimitsBoundWhatIsTypedIntoItsItems)
{
    ASSERT_TRUE(BuildBody(Column(Views::kEditableSmartFilledElement, "limited", R"(item-h="20")")))
        << mBuilder->GetLastError();
    auto* column = dynamic_cast<SimpleFilledComponent*>(Component("limited"));
    ASSERT_NE(column, nullptr);
    // Set before the column has items, since the limits are handed to each item as it is made.
    column->SetItemTextLimits(16, "abc");
    column->SetItems({"a", Views::kAddItemName}, false, true);
    // Both the plain item and the add item are checked: the limits belong to the column and do not
    // depend on which item can be typed into.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(column->GetItem(i)->GetEditorMaxLength(), 16) << i;
        EXPECT_EQ(column->GetItem(i)->GetEditorAllowedCharacters(), "abc") << i;
    }
}

TEST_F(FilterColumnViewTest, ItemImagesFallBackOnTheDefaultAndOnlyFoundOnesAreKept)
{
    const std::string folder = (mResources / "images").string() + "/";
    // This makes the outer folder along with "hover" in it; the copies that follow need both to
    // exist. There is no default picture under "hover" at first, which the last row of the table
    // relies on.
    fs::create_directories(folder + "hover");
    fs::copy_file(mResources / "bitmap" / "swatch.png", folder + "Bass.png");
    fs::copy_file(mResources / "bitmap" / "swatch.png", folder + "default.png");
    fs::copy_file(mResources / "bitmap" / "swatch.png", folder + "hover/Bass.png");
    ASSERT_TRUE(BuildBody(
        Column(Views::kSimpleFilledElement, "images", R"(item-h="20" image-path=")" + folder + R"(")")))
        << mBuilder->GetLastError();
    SimpleFilledComponent* column = Plain("images");
    // The order of the rows matters, since answers are kept. "Pad" is first asked for without the
    // default and finds nothing, then gets the default. "Keys" asks for a hover picture and comes
    // back empty, because the hover folder does not fall back on the default of the folder above.
    const struct
    {
        const char* name;
        bool hover;
        bool tryDefault;
        std::string found;
    } cases[] = {
        {"Bass", false, true, folder + "Bass.png"},
        {"Bass", true, false, folder + "hover/Bass.png"},
        {"Pad", false, false, ""},
        {"Pad", false, true, folder + "default.png"},
        {"Keys", true, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(column->GetItemImagePath(c.name, c.hover, c.tryDefault), c.found) << c.name << c.hover;
    // Removing one default and adding another tells a kept answer from a new search. "Pad" still
    // gives the path found in the loop, though its file is gone and no default is asked for.
    // "Keys" had found nothing, so it is looked up again and now meets the new hover default.
    fs::remove(folder + "default.png");
    fs::copy_file(mResources / "bitmap" / "swatch.png", folder + "hover/default.png");
    EXPECT_EQ(column->GetItemImagePath("Pad", false, false), folder + "default.png") << "kept once found";
    EXPECT_EQ(column->GetItemImagePath("Keys", true, true), folder + "hover/default.png")
        << "a miss is not kept";
}

TEST_F(FilterColumnViewTest, TheTypesTitlesAreButtonsThatSelectTheirType)
{
    ASSERT_TRUE(BuildBody(
        Column(Views::kSmartFilledElement, Views::kTypesFilter,
               R"(item-h="20" elem-by-row="3" display-title-out-of-element="1" title-bounds="0,20,60,10")")))
        << mBuilder->GetLastError();
    SmartFilledComponent* types = Smart(Views::kTypesFilter);
    AttachBrowser();
    // In the types column a title is a real button and not just text, which this cast checks.
    // Index 2 is "Pad", the third of the three types.
    auto* title = dynamic_cast<Velkaro::JuceVelkaroLib::Button*>(types->GetItemTitle(2));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getName().toStdString(), "Types Filter title Pad");
    // The bounds in the XML give 60 pixels, but the button is narrowed to its name, so the empty
    // space beside a short name is not part of it.
    EXPECT_LT(title->getWidth(), 60) << "as wide as the name";
    Listen(*types, Views::kElementClicked);
    // A click on the title has to do the same as one on the item: select through the controller,
    // toggle both, and report one click and not one for each of them.
    Click(*title);
    EXPECT_EQ(mController->GetFilterTypesController().GetSelection(), (std::set<std::string>{"Pad"}));
    EXPECT_TRUE(title->GetToggleState());
    EXPECT_EQ(Toggled(*types), NamesList{"Pad"});
    EXPECT_EQ(mHeard, NamesList{"ElementClicked()"});
    Click(*types->GetItem(0));
    EXPECT_FALSE(title->GetToggleState()) << "the title shows the selection";
}

TEST_F(FilterColumnViewTest, EveryTypeCarriesItsSubtypeListWhileItIsMatching)
{
    Velkaro::JuceVelkaroLib::Database& db = mController->GetModel().GetDatabase();
    // Links subtypes to types by key: one for type 1, two for type 2 and none for the type "Keys".
    // Each also gets a preset, so that it leads to something. The call returns 0 when all the
    // statements succeeded.
    ASSERT_EQ(db.execute("INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (1, 'Sub Bass', 1),"
                         " (2, 'Ambient Pad', 2), (3, 'Bright Pad', 2);"
                         "UPDATE Preset_Id SET subtype_v2 = 1 WHERE name = 'Alpha';"
                         "UPDATE Preset_Id SET subtype_v2 = 2 WHERE name = 'Beta';"
                         "UPDATE Preset_Id SET subtype_v2 = 3 WHERE name = 'Gamma';"),
              0);
    // The controllers were filled before the tables were changed behind their back, so they have
    // to read the names again before the columns are attached.
    mController->UpdateSmartFilledControllers(false);
    ASSERT_TRUE(BuildBody(Column(
        Views::kSmartFilledTypesElement, Views::kTypesFilter,
        R"(item-h="40" elem-by-row="1" padding="0" element-resize="1" display-title-out-of-element="1" title-bounds="0,0,60,10" not-matching="show" border-color-active="FF123456")")))
        << mBuilder->GetLastError();
    auto* types = dynamic_cast<Velkaro::JuceVelkaroLib::SmartFilledTypes*>(Component(Views::kTypesFilter));
    ASSERT_NE(types, nullptr);
    // The settings for the lists inside the types. The outer column lays out one item per row and
    // sets "element-resize" and the titles to 1, and none of that may carry over: the lists flow,
    // with a padding of their own.
    const SimpleFilledComponent::SFilledComponentData& data = types->GetSubtypesData();
    EXPECT_EQ(data.mElemByRow, 0);
    EXPECT_EQ(data.mPadding, 2);
    EXPECT_EQ(data.mItemHeight, 25);
    EXPECT_FALSE(data.mElementResize || data.mTitleOutOfElement || data.mBottomPadding);
    AttachBrowser();
    Velkaro::JuceVelkaroLib::FilterSubtypesController& subtypes = mController->GetFilterSubtypesController();
    ASSERT_EQ(Shown(*types), (NamesList{"Bass", "Keys", "Pad"}));

    const struct
    {
        int item;
        const char* type;
        NamesList subtypes;
    } lists[] = {{0, "Bass", {"Sub Bass"}}, {1, "Keys", {}}, {2, "Pad", {"Ambient Pad", "Bright Pad"}}};
    // Keeps the lists as first made, so that later steps can check that the very same objects are
    // still in use.
    std::vector<SmartFilledComponent*> made;
    for (const auto& c : lists)
    {
        SCOPED_TRACE(c.type);
        // "Keys" has no subtypes but gets a list and a container all the same, so neither pointer
        // is null for any of the three types.
        SmartFilledComponent* list = types->GetSubtypesColumn(c.item);
        Velkaro::JuceVelkaroLib::ZoomableComponent* container = types->GetSubtypesContainer(c.item);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(container, nullptr);
        made.push_back(list);
        EXPECT_EQ(list->getName().toStdString(), std::string("Types Filter subtypes filter ") + c.type);
        EXPECT_EQ(container->getName().toStdString(),
                  std::string("Types Filter subtypes filter zoomable ") + c.type);
        EXPECT_EQ(container->getParentComponent(), types) << "drawn by the types column";
        EXPECT_EQ(list->GetController(), &subtypes);
        EXPECT_EQ(list->GetItemNames(), subtypes.GetItems()) << "answered by the subtypes controller";
        // Each list is bound to the one subtypes controller and answers with all its names, yet
        // shows just those of its own type. So the full list of names must not be taken for what
        // is on display.
        EXPECT_EQ(Shown(*list), c.subtypes);
        EXPECT_EQ(list->GetData().mItemHeight, 15);
        EXPECT_EQ(list->GetData().mPadding, 2);
        EXPECT_FLOAT_EQ(list->GetFont().getHeight(), 10.0f);
        EXPECT_EQ(list->GetJustification().getFlags(), juce::Justification::centred);
        EXPECT_TRUE(list->HasBorder()) << "outlined";
        EXPECT_EQ(list->GetBorderColour(), juce::Colour(0xFF123456u))
            << "in the types column's active border colour";
        const EditableButton& item = *types->GetItem(c.item);
        // The container starts at the title's left edge, 10 pixels below the middle of the item,
        // 80 pixels narrower than the item and 200 high. For an item 300 wide that gives 220, and
        // the list inside takes 15 less, 205.
        const juce::Rectangle<int> expected(types->GetItemTitle(c.item)->getX(),
                                            item.getY() + item.getHeight() / 2 + 10, item.getWidth() - 80,
                                            200);
        EXPECT_EQ(container->getBounds(), expected);
        // As wide as its container leaves; as high as its rows, scrolled in it.
        EXPECT_EQ(list->getBounds().withHeight(0), juce::Rectangle<int>(0, 0, expected.getWidth() - 15, 0));
        EXPECT_TRUE(container->isVisible() && list->isVisible());
    }
    // Each list registers with the subtypes controller under the name of its type, in the order of
    // the types. The cast to the interface gives both pairs the same type, so they can be
    // compared.
    ASSERT_EQ(subtypes.GetGroupViews().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(subtypes.GetGroupViews()[i],
                  std::make_pair(std::string(lists[i].type),
                                 static_cast<Velkaro::JuceVelkaroLib::IFilterColumnView*>(made[i])));

    // A click in a list selects its subtype through the controller.
    Click(*made[2]->GetItem(1));
    EXPECT_EQ(subtypes.GetSelection(), (std::set<std::string>{"Bright Pad"}));
    // Clears the selection again, so that the steps on matching below do not start with a subtype
    // selected.
    subtypes.SetSelectedItems({}, false);

    // Not matching hides a list; matching again shows the same one.
    mController->GetFilterTypesController().SetMatchingNames(NamesList{"Pad"});
    // The column is set to show items that do not match, so "Bass" and "Keys" stay while their
    // lists are hidden.
    EXPECT_FALSE(types->GetSubtypesContainer(0)->isVisible() || types->GetSubtypesColumn(0)->isVisible());
    EXPECT_FALSE(types->GetSubtypesContainer(1)->isVisible());
    EXPECT_TRUE(types->GetSubtypesContainer(2)->isVisible());
    mController->GetFilterTypesController().SetMatchingNames(NamesList{"Bass", "Keys", "Pad"});
    for (int i = 0; i < 3; ++i)
    {
        // Matching again decorates each item once more. The pointers, the single attached
        // component and the three registered lists together show that nothing was made or
        // registered a second time.
        EXPECT_EQ(types->GetSubtypesColumn(i), made[static_cast<std::size_t>(i)])
            << "decorated again, not made again";
        EXPECT_TRUE(types->GetSubtypesContainer(i)->isVisible());
        EXPECT_EQ(types->GetItem(i)->GetAttachedComponentCount(), 1u);
    }
    EXPECT_EQ(subtypes.GetGroupViews().size(), 3u);

    // The titles follow the highlight; the same index again sends no exit.
    types->SetHoveredItem(1);
    // Moving from 1 to 2 has to take the forced hover off the old title before or after giving it
    // to the new one; the column must therefore remember the index it had.
    types->SetHoveredItem(2);
    EXPECT_FALSE(types->GetItemTitle(1)->GetForcedHover());
    EXPECT_TRUE(types->GetItemTitle(2)->GetForcedHover());
    // If a repeated index were treated as a move, the title would be sent the exit meant for the
    // old item and lose its hover while still highlighted.
    types->SetHoveredItem(2);
    EXPECT_TRUE(types->GetItemTitle(2)->GetForcedHover());
    types->SetHoveredItem(7);
    EXPECT_TRUE(types->GetItemTitle(2)->GetForcedHover()) << "an index past the items changes nothing";

    // At scale 2 a container is 400 high, 10 below the middle of its item.
    types->setSize(types->getWidth() * 2, types->getHeight());
    ASSERT_FLOAT_EQ(types->GetScaleFactor(), 2.0f);
    const EditableButton& pad = *types->GetItem(2);
    EXPECT_EQ(types->GetSubtypesContainer(2)->getHeight(), 400);
    EXPECT_EQ(types->GetSubtypesContainer(2)->getY(), pad.getY() + pad.getHeight() / 2 + 10);
    EXPECT_EQ(types->GetSubtypesColumn(2)->getWidth(), types->GetSubtypesContainer(2)->getWidth() - 15);
}

TEST_F(FilterColumnViewTest, ATypesColumnWithoutABrowserMakesEmptyUnboundLists)
{
    // Both columns are filled by hand and no browser is attached. They differ in their titles:
    // just the first has "display-title-out-of-element" and so a title to place a list by.
    ASSERT_TRUE(BuildBody(
        Column(Views::kSmartFilledTypesElement, "lone types",
               R"(item-h="40" elem-by-row="1" display-title-out-of-element="1" title-bounds="0,0,60,10")") +
        Column(Views::kSmartFilledTypesElement, "untitled types", R"(item-h="40")")))
        << mBuilder->GetLastError();
    auto* lone = dynamic_cast<Velkaro::JuceVelkaroLib::SmartFilledTypes*>(Component("lone types"));
    auto* untitled = dynamic_cast<Velkaro::JuceVelkaroLib::SmartFilledTypes*>(Component("untitled types"));
    ASSERT_TRUE(lone != nullptr && untitled != nullptr);
    lone->SetItems({"Bass"}, false, true);
    untitled->SetItems({"Bass"}, false, true);
    // The list is made even without a controller. It stays empty because its names could come from
    // nowhere else.
    ASSERT_NE(lone->GetSubtypesColumn(0), nullptr);
    EXPECT_EQ(lone->GetSubtypesColumn(0)->GetController(), nullptr);
    EXPECT_EQ(lone->GetSubtypesColumn(0)->GetItemCount(), 0);
    EXPECT_EQ(untitled->GetSubtypesColumn(0), nullptr) << "an item without its title carries no list";
    // The controller exists in the fixture but was never connected to these columns, so a list
    // made without a browser must not have registered with it.
    EXPECT_TRUE(mController->GetFilterSubtypesController().GetGroupViews().empty());
}

} // namespace
} // namespace BuilderTest
