// ctest-labels: tsan
// The preset result list built from GUI XML over the browser controller's
// results: its column choice, the favourite zone before each name, loading
// through the controller, dragging the selected presets out (up to 128),
// the keys it hands on and its signals.

#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/views/DropPresetComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultListHeader.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"
#include "tests/support/LogCapture.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::PresetBrowserResultList;
using Velkaro::JuceVelkaroLib::PresetBrowserResultListHeader;
using Velkaro::JuceVelkaroLib::ResultList;
using Velkaro::JuceVelkaroLib::SBrowserRow;
using Columns = PresetBrowserResultList::ColumnsToDisplay;
using TextList = std::vector<std::string>;

// Looks shared by the list and the header elements. The row height of 20 is what the pixel
// positions in the tests rest on: the middle of row 2, for instance, is at 2.5 x 20 = 50.
const char* const kListSettings =
    R"(title-color="FFFFFFFF" header-color="FF202020" bar-color="FF808080" font="Velkaro.ttf" fontsize-title="12"
       fontsize="12" scrollbar-width="6" row-height="20" bg-hover-color="FF303030" bg-active-color="FF505050"
       text-hover-color="FFEEEEEE" text-active-color="FFFFFF00" text-color-grey="FF999999" padding-x="0.05")";

// Holds the GUI so that rows can be dragged out of the list.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
};

// Writes down activations and favourite changes as short texts in the order they arrive. The other
// callbacks are left empty, so a whole-journal comparison is not disturbed by selection or hover.
struct FavoriteJournal : PresetBrowserResultList::IListener
{
    // The second number tells the kind of click: 1 for a single left click, 2 for a right click
    // and 0 for a double click. A left click on row 2 is heard as "activated 2 1".
    void OnRowActivated(int row, int how) override
    {
        mHeard.push_back("activated " + std::to_string(row) + " " + std::to_string(how));
    }
    void OnDeleteRequested(const std::vector<int>&) override {}
    void OnCustomEvent(int, int, bool) override {}
    void OnSelectionChanged(const std::vector<int>&) override {}
    void OnRowHovered(int) override {}
    // The state noted is the record's at the time of the call, which the tests expect to be the
    // new one: the first toggle of a plain row is heard as "on".
    void OnFavoriteToggled(int row, SBrowserRow& record) override
    {
        mHeard.push_back("favorite " + std::to_string(row) + (record.mIsFavorite ? " on" : " off"));
    }
    TextList mHeard;
};

// Wraps the list in a zoomable view that names it as its attached component; the title "results"
// gives the view "results view". The view is 100 high, so it shows five rows of 20. The extra
// attributes are appended to the list's own and may be empty.
std::string ListElement(const std::string& title, const std::string& attributes)
{
    return std::string("<zoomablecomponent title=\"") + title + " view\" attached_comp=\"" + title +
           R"(" x="0" y="0" w="400" h="100" show-scrollbar="0"><)" + Views::kResultListElement + " title=\"" +
           title + R"(" check-bounds="0" x="0" y="0" w="400" h="100" )" + kListSettings + " " + attributes +
           "/></zoomablecomponent>";
}

// Adds to the view fixture a host that can carry drags, a list filled from the controller and
// synthetic mouse input. The input helpers call the list's handlers directly, so no message loop
// is involved. A click may therefore stay pending until a test fires the click timer by hand.
class PresetBrowserResultListTest : public PresetBrowserViewFixture
{
protected:
    void SetUp() override
    {
        PresetBrowserViewFixture::SetUp();
        mHost.setBounds(0, 0, 600, 400);
        // JUCE looks for the drag container among a component's parents, so the GUI has to sit
        // inside the host before any row can be dragged.
        mHost.addAndMakeVisible(*mRoot);
    }
    void TearDown() override
    {
        // The host does not own the GUI's root, so the root is taken out before the base fixture
        // clears up.
        mHost.removeChildComponent(mRoot.get());
        PresetBrowserViewFixture::TearDown();
    }

    // The list of the GUI filled with the controller's results, as the
    // browser fills it.
    PresetBrowserResultList* BuildList(const std::string& attributes = "")
    {
        // The text box is there for the list's search bar, which the test of Escape and Tab
        // requires to be found.
        if (!BuildBody(ListElement("results", attributes) +
                       R"(<textbox title="searchbar" x="0" y="300" w="100" h="20"/>)"))
        {
            // The fatal assertions of GoogleTest can be used only in functions returning void, so
            // the failure is recorded by hand and the caller has to check for a null list.
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        auto* list = dynamic_cast<PresetBrowserResultList*>(Component("results"));
        // The results must be brought up to date before they are read. The rows are then added in
        // the same order, so row i of the list shows result i of the controller.
        mController->UpdateResults(true, true);
        std::vector<SBrowserRow> rows;
        for (const auto& result : mController->GetResultRows())
            rows.emplace_back(result, result.mId.mPackName, result.mId.mSoundDesigner);
        list->SetRows(rows);
        return list;
    }

    // Presses and releases at the middle of a row at a given x. The list may hold the click back
    // to see whether a second one follows, so callers that need the outcome run the click timer
    // afterwards.
    static void Release(PresetBrowserResultList& list, int row, int x,
                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const float y = (static_cast<float>(row) + 0.5f) * static_cast<float>(list.GetRowHeight());
        list.mouseDown(MouseAt(list, {static_cast<float>(x), y}, mods));
        // At the release no mouse button is down any more, while keys such as Shift would stay in
        // the modifiers.
        list.mouseUp(MouseAt(list, {static_cast<float>(x), y}, mods.withoutMouseButtons()));
    }

    // Presses on row pressed and drags 15 pixels along it.
    static void Drag(PresetBrowserResultList& list, int pressed)
    {
        const float y = (static_cast<float>(pressed) + 0.5f) * static_cast<float>(list.GetRowHeight());
        const juce::Point<float> down(10.0f, y);
        const juce::Point<float> moved(25.0f, y);
        // There is no release in this helper: the drag is left under way so that tests can look at
        // it, and each caller ends it with its own mouseUp.
        list.mouseDown(MouseAt(list, down));
        // The event is built in full because it needs a start point apart from its position: 25 -
        // 10 = 15 pixels of movement. Its last argument says that the mouse has moved since the
        // press.
        list.mouseDrag(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), moved,
                                        juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                        &list, &list, juce::Time::getCurrentTime(), down,
                                        juce::Time::getCurrentTime(), 1, true));
    }

    // Counts over the life of the fixture, so a test compares the number before and after a click
    // instead of expecting a fixed one.
    int ClicksCounted() const
    {
        return static_cast<int>(
            std::count(mManager.mEvents.begin(), mManager.mEvents.end(), "Preset=Clicked"));
    }

    DragHost mHost;
};

TEST_F(PresetBrowserResultListTest, TheElementChoosesOneTwoOrThreeColumns)
{
    // The name-only attribute wins when both are set to "1", and a "0" counts the same as leaving
    // the attribute out. The widths are fractions: three columns add up to 0.96, two also to 0.96,
    // and a single one takes the whole.
    const struct
    {
        const char* attributes;
        Columns columns;
        std::vector<float> widths;
        int justification;
    } cases[] = {
        {"", Columns::ThreeColumns, {0.36f, 0.30f, 0.30f}, juce::Justification::centredLeft},
        {R"(display-only-two-columns="0")",
         Columns::ThreeColumns,
         {0.36f, 0.30f, 0.30f},
         juce::Justification::centredLeft},
        {R"(display-only-two-columns="1")",
         Columns::TwoColumns,
         {0.61f, 0.35f},
         juce::Justification::centredLeft},
        {R"(display-only-preset-name="1" display-only-two-columns="1")",
         Columns::PresetNameOnly,
         {1.0f},
         juce::Justification::centred},
        {R"(display-only-preset-name="0" display-only-two-columns="1")",
         Columns::TwoColumns,
         {0.61f, 0.35f},
         juce::Justification::centredLeft},
    };
    // All the lists go into one GUI under the titles list0 to list4, which is how each is found
    // again below.
    std::string body;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        body += ListElement("list" + std::to_string(i), cases[i].attributes);
    ASSERT_TRUE(BuildBody(body)) << mBuilder->GetLastError();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].attributes);
        auto* list = dynamic_cast<PresetBrowserResultList*>(Component("list" + std::to_string(i)));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetColumnsToDisplay(), cases[i].columns);
        ASSERT_EQ(list->GetColumns().size(), cases[i].widths.size());
        for (std::size_t c = 0; c < cases[i].widths.size(); ++c)
            EXPECT_FLOAT_EQ(list->GetColumns()[c].widthFraction, cases[i].widths[c]) << c;
        EXPECT_EQ(list->GetColumns()[0].justification, cases[i].justification);
        // The first column gives up a square of one row height, so its usable text is shorter than
        // the column's by that amount.
        EXPECT_EQ(list->GetColumnTextWidth(0), list->GetColumns()[0].textWidth - list->GetRowHeight())
            << "room for the markers";
        // No variant has a column 5. An index past the end gives a width of 0 instead of reading
        // beyond the columns.
        EXPECT_EQ(list->GetColumnTextWidth(5), 0);
    }
}

TEST_F(PresetBrowserResultListTest, WithoutABrowserControllerNoListIsBuilt)
{
    ViewTestManager bare;
    // The builder takes its manager from the shared data, so replacing it before the build is
    // enough to leave the list without a controller.
    mBuilder->GetShared().mPresetManager = &bare;
    EXPECT_FALSE(BuildBody(ListElement("results", "")));
    EXPECT_NE(mBuilder->GetLastError().find(Views::kNoController), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(PresetBrowserResultListTest, AClickBeforeTheNameTogglesTheFavouriteAndNoOtherClickDoes)
{
    PresetBrowserResultList* list = BuildList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRows().GetRows().size(), 6u);
    FavoriteJournal journal;
    list->AddFavoriteListener(&journal);
    const auto& first = list->GetColumns()[0];
    // Makes sure there is at least one pixel strictly between the column's start and the name.
    // Without that gap the two toggling cases below would have no place to click.
    ASSERT_LT(first.pixelX + 1, first.textX);
    // The zone is open at both ends: the column's first pixel and the name's first pixel lie
    // outside it. With a start of 10 and a name at 30, the positions 11 to 29 toggle, while 10 and
    // 30 activate the row.
    const struct
    {
        const char* what;
        int x;
        bool toggles;
    } cases[] = {
        {"at the column's start", first.pixelX, false},
        {"one pixel inside", first.pixelX + 1, true},
        {"one pixel before the name", first.textX - 1, true},
        {"at the name's start", first.textX, false},
        {"on the name", first.textX + 20, false},
    };
    // All cases click the same row of the same list, so the expected state carries over: on after
    // the first toggling case, off again after the second, and unchanged by the others.
    bool favorite = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Apart enough not to make a double click of two cases.
        juce::Thread::sleep(ResultList::kDoubleClickMs + 20);
        journal.mHeard.clear();
        const int clicks = ClicksCounted();
        Release(*list, 2, c.x);
        // Fires the timer directly, which settles a held-back click without waiting for the real
        // time to pass.
        list->timerCallback(ResultList::kClickTimer);
        if (c.toggles)
            favorite = !favorite;
        EXPECT_EQ(list->GetRows().GetRows()[2].mIsFavorite, favorite);
        // Exactly one entry is expected: a toggle must not activate the row as well, and an
        // activation must not touch the favourite.
        EXPECT_EQ(journal.mHeard, c.toggles
                                      ? TextList{std::string("favorite 2") + (favorite ? " on" : " off")}
                                      : TextList{"activated 2 1"});
        EXPECT_EQ(ClicksCounted(), clicks + (c.toggles ? 0 : 1))
            << "only an activation loads through the controller";
    }
    // The list belongs to the fixture and outlives this local journal, so the journal has to be
    // taken off its listeners.
    list->RemoveFavoriteListener(&journal);
}

// The controller's results can change before the list is told (a tool
// setting the results, a refresh under way): a click on a row goes to the
// preset the row shows wherever the results now hold it, and to nothing
// when they no longer do; the row's number alone would name another preset
// (a factory one, whose menu is empty) or none.
TEST_F(PresetBrowserResultListTest, AClickGoesToThePresetItsRowShowsAfterTheResultsChanged)
{
    using Result = Velkaro::JuceVelkaroLib::PresetResultRow;
    using Results = std::vector<Result>;
    PresetBrowserResultList* list = BuildList();
    ASSERT_NE(list, nullptr);
    Listen(*list, Views::kRowMenuRequested);
    // This is a copy, not a reference: the cases below replace the controller's rows and still
    // need the original ones.
    const Results shown = mController->GetResultRows();
    ASSERT_GE(shown.size(), 4u);
    const Result& clicked = shown[2];
    // The last check compares paths, and two empty paths would match without proving anything.
    ASSERT_FALSE(clicked.mPath.empty());
    // Each case says where the clicked preset, row 2, is found after the change. In reversed order
    // it is at size - 1 - 2, so with six results at 3; with the first row removed it moves to 1.
    const struct
    {
        const char* what;
        // A function and not a list, so each case makes its results from the untouched original
        // just when it needs them.
        std::function<Results()> results;
        int index; // of the clicked preset in the results; -1 without it
    } cases[] = {
        {"the results as shown", [&] { return shown; }, 2},
        {"the results in the other order", [&] { return Results(shown.rbegin(), shown.rend()); },
         static_cast<int>(shown.size()) - 3},
        {"an earlier row gone",
         [&]
         {
             Results fewer = shown;
             fewer.erase(fewer.begin());
             return fewer;
         },
         1},
        {"the clicked preset gone",
         [&]
         {
             Results fewer = shown;
             fewer.erase(fewer.begin() + 2);
             return fewer;
         },
         -1},
        {"a preset of the other kind with its bank and name in its place",
         [&]
         {
             // Bank and name stay the same while the kind and the path differ. The list must see
             // this as another preset, so matching by bank and name alone would fail here.
             Results other = shown;
             other[2].mId.mIsFactory = !other[2].mId.mIsFactory;
             other[2].mPath += " (other)";
             return other;
         },
         -1},
    };
    // Twenty pixels into the name, clear of the zone before it where a left click would toggle the
    // favourite.
    const float x = static_cast<float>(list->GetColumns()[0].textX + 20);
    const float y = 2.5f * static_cast<float>(list->GetRowHeight());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Puts the controller back first, since the previous case has changed its results and
        // perhaps its current preset.
        mController->SetResultRows(shown);
        std::vector<SBrowserRow> rows;
        for (const auto& result : shown)
            rows.emplace_back(result, result.mId.mPackName, result.mId.mSoundDesigner);
        list->SetRows(rows);
        // The controller changes after the list got its rows and the list is not told. This order
        // creates the mismatch that the test is about.
        mController->SetResultRows(c.results());
        // Read after the results were replaced, so for a preset that is gone the check below sees
        // only what the clicks themselves did.
        const int currentBefore = mController->GetCurrentIndex();
        mHeard.clear();
        // A right-click, then a click of the other button: two clicks of
        // their own, the menu's and the load's.
        for (const juce::ModifierKeys button : {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)})
        {
            list->mouseDown(MouseAt(*list, {x, y}, button));
            list->mouseUp(MouseAt(*list, {x, y}, button));
        }
        // A click that found no preset may leave nothing pending, so the timer is fired only when
        // it is running.
        if (list->isTimerRunning(ResultList::kClickTimer))
            list->timerCallback(ResultList::kClickTimer);
        // Only the right click asks for a menu, so one entry is expected in spite of the two
        // clicks. The index is the preset's place in the new results, not the row that was
        // clicked.
        EXPECT_EQ(mHeard, c.index < 0 ? TextList{}
                                      : TextList{std::string(Views::kRowMenuRequested) + "(" +
                                                 std::to_string(c.index) + ")"})
            << "the menu asked for is that of the row's preset";
        EXPECT_EQ(mController->GetCurrentIndex(), c.index < 0 ? currentBefore : c.index)
            << "the click loads the row's preset";
        if (c.index >= 0)
            EXPECT_EQ(mController->GetResultRows()[static_cast<std::size_t>(c.index)].mPath, clicked.mPath);
    }
}

// A right-click waits for the double-click time; new rows meanwhile (the
// library's index filling in a preset just saved) can show the clicked
// preset with other texts, elsewhere: its menu is asked for all the same,
// and none when it left.
TEST_F(PresetBrowserResultListTest, ARightClickFollowsItsPresetThroughNewRowsWithOtherTexts)
{
    using Result = Velkaro::JuceVelkaroLib::PresetResultRow;
    using Results = std::vector<Result>;
    PresetBrowserResultList* list = BuildList();
    ASSERT_NE(list, nullptr);
    Listen(*list, Views::kRowMenuRequested);
    const Results shown = mController->GetResultRows();
    // Row 2 is the one clicked, and row 3 serves as the pattern for an added row.
    ASSERT_GE(shown.size(), 4u);
    // Gives the same results to the controller and the list, unlike the test before. Type and
    // designer are the texts of the row here, so a change to either also changes what the row
    // shows.
    const auto show = [&](const Results& results)
    {
        mController->SetResultRows(results);
        std::vector<SBrowserRow> rows;
        for (const auto& result : results)
            rows.emplace_back(result, result.mId.mType, result.mId.mSoundDesigner);
        list->SetRows(rows);
    };
    const struct
    {
        const char* what;
        std::function<Results()> results;
        TextList heard;
    } cases[] = {
        {"its type and designer filled in",
         [&]
         {
             // Only displayed texts change; path, name and bank stay, so it is still the same
             // preset in the same place.
             Results next = shown;
             next[2].mId.mType += " Lead";
             next[2].mId.mSoundDesigner += " Someone";
             return next;
         },
         {std::string(Views::kRowMenuRequested) + "(2)"}},
        {"one row down with its type filled in",
         [&]
         {
             Results next = shown;
             next[2].mId.mType += " Lead";
             next.insert(next.begin(), shown[3]);
             // The added row is copied from row 3, so it gets a path and name of its own;
             // otherwise the results would hold the same preset twice. It goes in front, which
             // moves the clicked preset from 2 to 3.
             next.front().mPath += " (copy)";
             next.front().mId.mName += " copy";
             return next;
         },
         {std::string(Views::kRowMenuRequested) + "(3)"}},
        {"gone, another preset with its texts in its place",
         [&]
         {
             Results next = shown;
             // Here the opposite holds: name, type and designer are unchanged, so the row looks
             // the same, but path and bank belong to another preset. No menu may open for it.
             next[2].mPath += " (other)";
             next[2].mId.mPackName += " other";
             return next;
         },
         {}},
    };
    const float x = static_cast<float>(list->GetColumns()[0].textX + 20);
    const float y = 2.5f * static_cast<float>(list->GetRowHeight());
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        show(shown);
        list->mouseDown(MouseAt(*list, {x, y}, right));
        list->mouseUp(MouseAt(*list, {x, y}, right));
        // A running timer shows that the right click is still waiting. If it had been handled
        // already, the new rows below would come too late to matter.
        ASSERT_TRUE(list->isTimerRunning(ResultList::kClickTimer));
        // Cleared before the new rows are set, so a menu request raised while they are being set
        // is counted too.
        mHeard.clear();
        show(c.results());
        // For the preset that left, the pending click may have been dropped already or may come to
        // nothing now; the test accepts both.
        if (list->isTimerRunning(ResultList::kClickTimer))
            list->timerCallback(ResultList::kClickTimer);
        EXPECT_EQ(mHeard, c.heard);
    }
}

// A click of the other button soon after a click is a click of its own, not
// the second of a double click: a preset clicked and at once right-clicked
// plays and then shows its menu; a right-click at once followed by a click
// shows the menu and then plays.
struct SClickPair
{
    // Used as the last part of the generated test's name, where GoogleTest takes only letters,
    // digits and underscores.
    const char* what;
    juce::ModifierKeys first;
    juce::ModifierKeys second;
    TextList heard;
};

// Joins the list fixture with a parameter, so that each pair of clicks runs as a test of its own
// with a fresh list.
class PresetBrowserResultListClickPairTest : public PresetBrowserResultListTest,
                                             public ::testing::WithParamInterface<SClickPair>
{
};

TEST_P(PresetBrowserResultListClickPairTest, AClickOfTheOtherButtonSoonAfterIsNotADoubleClick)
{
    PresetBrowserResultList* list = BuildList();
    ASSERT_NE(list, nullptr);
    FavoriteJournal journal;
    list->AddFavoriteListener(&journal);
    const float x = static_cast<float>(list->GetColumns()[0].textX + 20);
    const float y = 2.5f * static_cast<float>(list->GetRowHeight());
    // No pause and no timer call comes between the two clicks, so both fall within the
    // double-click time. The first must then be settled by the arrival of the second.
    for (const juce::ModifierKeys button : {GetParam().first, GetParam().second})
    {
        list->mouseDown(MouseAt(*list, {x, y}, button));
        list->mouseUp(MouseAt(*list, {x, y}, button));
    }
    // Settles the second click, which may still be waiting for a possible third.
    if (list->isTimerRunning(ResultList::kClickTimer))
        list->timerCallback(ResultList::kClickTimer);
    EXPECT_EQ(journal.mHeard, GetParam().heard);
    list->RemoveFavoriteListener(&journal);
}

// Mixed buttons give two entries in the order of the clicks. Two left clicks give the single entry
// "activated 2 0", without a separate activation for the first one.
INSTANTIATE_TEST_SUITE_P(Buttons, PresetBrowserResultListClickPairTest,
                         ::testing::Values(SClickPair{"ClickThenRightClick",
                                                      juce::ModifierKeys::leftButtonModifier,
                                                      juce::ModifierKeys::rightButtonModifier,
                                                      {"activated 2 1", "activated 2 2"}},
                                           SClickPair{"RightClickThenClick",
                                                      juce::ModifierKeys::rightButtonModifier,
                                                      juce::ModifierKeys::leftButtonModifier,
                                                      {"activated 2 2", "activated 2 1"}},
                                           SClickPair{"TwoClicks",
                                                      juce::ModifierKeys::leftButtonModifier,
                                                      juce::ModifierKeys::leftButtonModifier,
                                                      {"activated 2 0"}}),
                         [](const ::testing::TestParamInfo<SClickPair>& info)
                         { return std::string(info.param.what); });

TEST_F(PresetBrowserResultListTest, DraggingOffersTheSelectedPresetsUpTo128)
{
    PresetBrowserResultList* list = BuildList();
    ASSERT_NE(list, nullptr);
    Listen(*list, Views::kStartDraggingPreset);
    Listen(*list, Views::kStartDraggingPresetList);
    Listen(*list, Views::kPresetDropped);
    // One preset of the results has its file; the others have none.
    const auto& results = mController->GetResultRows();
    // Only the identity is filled in, which is enough for the file to be read back and its name
    // compared below.
    Velkaro::JuceVelkaroLib::PresetData data;
    data.mId = results[0].mId;
    ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile(results[0].mPath, data));

    mHeard.clear();
    // Nothing is selected yet, so the press itself has to select row 0 before the drag can offer
    // it.
    Drag(*list, 0);
    // A drag of one preset raises both signals, the one for the list first. With several presets
    // only the list signal is raised, as the second part of the test shows.
    EXPECT_EQ(mHeard, (TextList{"StartDraggingPresetList(1)", "StartDraggingPreset()"}));
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(list->GetSingleSelectedPreset(), results[0].mPath);
    ASSERT_EQ(list->GetSelectedPresets().size(), 1u);
    EXPECT_EQ(list->GetSelectedPresets().front().mId.mName, results[0].mId.mName);
    mHeard.clear();
    // The release is at y 25, in row 1 and not in row 0 where the drag began: any release ends the
    // drag, wherever it happens.
    list->mouseUp(MouseAt(*list, {10.0f, 25.0f}));
    EXPECT_EQ(mHeard, TextList{"PresetDropped()"});
    EXPECT_FALSE(list->IsRowDragStarted());

    list->SetSelection({0, 1, 2}, false);
    mHeard.clear();
    // Row 1 is part of the selection, so pressing on it keeps all three rows selected instead of
    // reducing the selection to itself.
    Drag(*list, 1);
    EXPECT_EQ(mHeard, TextList{"StartDraggingPresetList(3)"});
    // The single preset's path is given only when exactly one row is selected; with three it is
    // empty.
    EXPECT_EQ(list->GetSingleSelectedPreset(), "");
    EXPECT_EQ(list->GetSelectedPresets().size(), 1u) << "the rows without a readable file are left out";
    EXPECT_EQ(list->GetDraggedPresets().size(), 1u) << "taken when the drag began";
    list->mouseUp(MouseAt(*list, {10.0f, 25.0f}));

    // 128 rows can be dragged, 129 cannot.
    std::vector<SBrowserRow> many;
    // More rows than the larger of the two selections. They carry only a name, so the limit shows
    // itself as a matter of selected rows, whether or not their presets can be read.
    for (int i = 0; i < 140; ++i)
    {
        SBrowserRow row;
        row.mPresetName = "p" + std::to_string(i);
        many.push_back(row);
    }
    list->SetRows(many);
    for (const int selected : {128, 129})
    {
        SCOPED_TRACE(selected);
        std::vector<int> rows;
        for (int i = 0; i < selected; ++i)
            rows.push_back(i);
        list->SetSelection(rows, false);
        mHeard.clear();
        Drag(*list, 1);
        // One row too many cancels the drag altogether: no signal is raised, and the selection is
        // not cut down to 128.
        EXPECT_EQ(mHeard, selected == 128 ? TextList{"StartDraggingPresetList(128)"} : TextList{});
        list->mouseUp(MouseAt(*list, {10.0f, 25.0f}));
    }
}

TEST_F(PresetBrowserResultListTest, EscapeAndTabLeaveTheListAsTheirModifiersSay)
{
    PresetBrowserResultList* list = BuildList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetSearchBar(), nullptr);
    Listen(*list, Views::kEscapePressed);
    // The result of keyPressed and the signal are independent. Plain Escape raises its signal and
    // still returns false, so JUCE offers the key to the components above. Tab and Shift+Tab are
    // taken by the list, while Ctrl+Tab is left to others.
    const struct
    {
        const char* what;
        juce::KeyPress key;
        bool handled;
        TextList heard;
    } cases[] = {
        {"Escape", juce::KeyPress(juce::KeyPress::escapeKey), false, {"EscapePressed()"}},
        {"Shift+Escape",
         juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
         false,
         {}},
        {"Tab", juce::KeyPress(juce::KeyPress::tabKey), true, {}},
        {"Shift+Tab", juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0), true, {}},
        {"Ctrl+Tab", juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0), false, {}},
        {"Down", juce::KeyPress(juce::KeyPress::downKey), true, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mHeard.clear();
        EXPECT_EQ(list->keyPressed(c.key), c.handled);
        EXPECT_EQ(mHeard, c.heard);
    }
    // Down was the last key and the only one here that selects. With no selection before it, it
    // lands on the first row.
    EXPECT_EQ(list->GetSelection(), std::vector<int>{0}) << "Down went to the list";
}

TEST_F(PresetBrowserResultListTest, OnlyPlaylistEntriesAreAcceptedAndOnlyAfterTheyEntered)
{
    PresetBrowserResultList* list = BuildList();
    ASSERT_NE(list, nullptr);
    // Any component will do as the source, since the list is shown to decide by the drag's
    // description.
    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails playlist(juce::var(Views::kPlaylistPresetsDrag), &source,
                                                          {});
    const juce::DragAndDropTarget::SourceDetails rows(juce::var(Views::kRowPresetDrag), &source, {});
    EXPECT_TRUE(list->isInterestedInDragSource(playlist));
    EXPECT_FALSE(list->isInterestedInDragSource(rows));
    // A drop without an entry before it must change nothing. The entry state then goes through its
    // steps: it is set by entering, kept through a drop of the other kind and cleared by the
    // matching drop.
    list->itemDropped(playlist);
    EXPECT_FALSE(list->IsDragEntered());
    list->itemDragEnter(playlist);
    EXPECT_TRUE(list->IsDragEntered());
    list->itemDropped(rows);
    EXPECT_TRUE(list->IsDragEntered()) << "another drag leaves the entry as it was";
    list->itemDropped(playlist);
    EXPECT_FALSE(list->IsDragEntered());
}

TEST_F(PresetBrowserResultListTest, TheRecommendationSlotSignalsAndShowsTheSelectionAtTheTop)
{
    PresetBrowserResultList* list = BuildList();
    ASSERT_NE(list, nullptr);
    Listen(*list, PresetBrowserResultList::kNewTooltipMessage);
    Listen(*list, Views::kOpenRecommendation);
    Listen(*list, "ListChanged");
    // Calls the slot by its name, as a connection from the GUI would, and not through a method of
    // the list.
    CallSlot<UI::e_void_void>(*list, Views::kOpenRecommendation);
    EXPECT_EQ(mHeard, (TextList{"NewTooltipMessage()", "OpenRecommendation()"}))
        << "the tooltip is cleared first";
    ASSERT_NE(list->GetZoomable(), nullptr);
    // With no row selected there is nothing to scroll to, so the view stays at the top.
    EXPECT_EQ(list->GetZoomable()->GetViewport().getViewPositionY(), 0);

    // Row 4 begins at 4 x 20 = 80, further down than the view can scroll, so this also tests the
    // limit at the end of the list.
    list->SetSelection({4}, false);
    mHeard.clear();
    CallSlot<UI::e_void_void>(*list, Views::kOpenRecommendation);
    // Seven rows of 20 in a view of 100: row 4 can come no higher than 40.
    EXPECT_EQ(list->GetZoomable()->GetViewport().getViewPositionY(), 40);
    mHeard.clear();
    // Even an empty set of rows is announced as a change, so whoever shows the list's state is
    // told when it has been cleared.
    list->SetRows({});
    EXPECT_EQ(mHeard, TextList{"ListChanged()"});
}

// Places three drop targets beside the list, together covering the attributes: a full one for slot
// 2, one marked as drag-only and one with nothing but its title and bounds. The list stays the
// source of the drags, since a target asks it which presets are under way.
class DropPresetTest : public PresetBrowserResultListTest
{
protected:
    // The result list with two drop targets: one for slot 2, one drag-only.
    PresetBrowserResultList* BuildWithTargets()
    {
        const std::string targets =
            std::string("<") + Views::kDropPresetElement +
            R"( title="part" x="0" y="200" w="50" h="50" slot="2" fg-color="FF111111" fg_drag_color="80FF0000"/>)" +
            "<" + Views::kDropPresetElement +
            R"( title="any" x="60" y="200" w="50" h="50" drag_only="false" fg_drag_color="FF00FF00"/>)" +
            "<" + Views::kDropPresetElement + R"( title="plain" x="120" y="200" w="50" h="50"/>)";
        if (!BuildBody(ListElement("results", "") + targets))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        auto* list = dynamic_cast<PresetBrowserResultList*>(Component("results"));
        mController->UpdateResults(true, true);
        std::vector<SBrowserRow> rows;
        for (const auto& result : mController->GetResultRows())
            rows.emplace_back(result, "", "");
        list->SetRows(rows);
        return list;
    }
    // Gives null for a title that is not in the GUI or belongs to another kind of component.
    Velkaro::JuceVelkaroLib::DropPresetComponent* Target(const std::string& name) const
    {
        return dynamic_cast<Velkaro::JuceVelkaroLib::DropPresetComponent*>(Component(name));
    }
};

TEST_F(DropPresetTest, TheElementGivesTheSlotTheModeAndTheColour)
{
    ASSERT_NE(BuildWithTargets(), nullptr);
    // Without attributes a target has slot 0, accepts drops and has a fully transparent highlight.
    // The colours are read with the alpha in front, so "80FF0000" is red at alpha 128.
    const struct
    {
        const char* name;
        unsigned slot;
        bool dragOnly;
        juce::uint32 colour;
    } cases[] = {
        {"part", 2, false, 0x80FF0000u},
        {"any", 0, true, 0xFF00FF00u}, // drag_only="false" is there: drag-only all the same
        {"plain", 0, false, 0x00FFFFFFu},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Target(c.name), nullptr);
        EXPECT_EQ(Target(c.name)->GetSlot(), c.slot);
        EXPECT_EQ(Target(c.name)->IsDragOnly(), c.dragOnly);
        EXPECT_EQ(Target(c.name)->GetDragColour().getARGB(), c.colour);
    }
}

TEST_F(DropPresetTest, OnePresetDropsOnASlotAndSeveralOnlyEnterADragOnlyTarget)
{
    PresetBrowserResultList* list = BuildWithTargets();
    ASSERT_NE(list, nullptr);
    auto* part = Target("part");
    auto* any = Target("any");
    // Both targets write into the same record, so the expected lists below also fix the order in
    // which the signals come.
    for (auto* target : {part, any})
        for (const char* signal : {Views::kSlotToLoad, Views::kDragEnter, Views::kDragExit,
                                   Views::kDragIsOver, Views::kDragEnteredOnDragOnly})
            Listen(*target, signal);
    const juce::DragAndDropTarget::SourceDetails fromList(juce::var(Views::kRowPresetDrag), list, {});
    juce::Component stranger;
    // The description is the right one, but a plain component has no presets to offer, so the
    // target refuses it.
    EXPECT_FALSE(part->isInterestedInDragSource({juce::var(Views::kRowPresetDrag), &stranger, {}}))
        << "only a preset drag source";

    // Selecting rows 0 and 1 and then dragging row 0 takes both along, which gives the drag of
    // several presets for the first half of the test.
    list->SetSelection({0, 1}, false);
    Drag(*list, 0);
    EXPECT_FALSE(part->isInterestedInDragSource(fromList)) << "two presets for one slot";
    EXPECT_TRUE(any->isInterestedInDragSource(fromList));
    mHeard.clear();
    any->itemDragEnter(fromList);
    // Entering and dropping together raise these three signals and no SlotToLoad, so nothing is
    // loaded through a drag-only target.
    any->itemDropped(fromList);
    EXPECT_EQ(mHeard, (TextList{"DragEnter()", "DragIsOver(1)", "DragEnteredOnDragOnly(1)"}))
        << "and no drop";
    EXPECT_EQ(any->GetCurrentColour().getARGB(), 0x00FFFFFFu) << "drag-only targets keep their colour";
    list->mouseUp(MouseAt(*list, {25.0f, 10.0f}));

    // The selection is emptied first. Otherwise a press on row 1, still selected, would drag both
    // rows again, and the slot would refuse them.
    list->SetSelection({}, false);
    Drag(*list, 1);
    ASSERT_TRUE(part->isInterestedInDragSource(fromList));
    mHeard.clear();
    part->itemDragEnter(fromList);
    EXPECT_EQ(part->GetCurrentColour().getARGB(), 0x80FF0000u);
    part->itemDragExit(fromList);
    // Leaving brings back the colour of the fg-color attribute, so the highlight lasts only while
    // the drag is over the target.
    EXPECT_EQ(part->GetCurrentColour().getARGB(), 0xFF111111u) << "the rest colour";
    // The target is entered again, so that the drop happens with the highlight showing and its
    // removal can be checked.
    part->itemDragEnter(fromList);
    Velkaro::Testing::LogCapture log(mDataRoot.GetPath(), "LogInRelease 1\ngui notice\n");
    part->itemDropped(fromList);
    const std::string path = mController->GetResultRows()[1].mPath;
    EXPECT_TRUE(log.Contains("gui", "notice", "drop on slot 2 preset " + path));
    // The drop adds one signal with the path and the slot. No DragExit follows it, so a listener
    // that tracks the hovering must take SlotToLoad as its end as well.
    EXPECT_EQ(mHeard, (TextList{"DragEnter()", "DragIsOver(1)", "DragExit()", "DragIsOver(0)", "DragEnter()",
                                "DragIsOver(1)", "SlotToLoad(" + path + ",2)"}));
    // The drop itself puts the colour back, as no exit comes afterwards to do it.
    EXPECT_EQ(part->GetCurrentColour().getARGB(), 0xFF111111u);
    list->mouseUp(MouseAt(*list, {25.0f, 30.0f}));
}

TEST_F(DropPresetTest, AStartingDragFlashesTheHighlightWhichFadesInTenthsOfItsAlpha)
{
    ASSERT_NE(BuildWithTargets(), nullptr);
    auto* part = Target("part");
    CallSlot<UI::e_void_void>(*part, Views::kStartDraggingPreset);
    ASSERT_TRUE(part->IsFading());
    std::vector<int> alphas;
    // Eleven ticks, because the first shows the full colour before any fading. The start is alpha
    // 128, a tenth of which is 12.8, so the steps are 12 or 13 depending on rounding, down to 0 on
    // the last.
    for (int tick = 0; tick < 11; ++tick)
    {
        part->TickFade();
        alphas.push_back(part->GetCurrentColour().getAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{128, 115, 102, 89, 77, 64, 51, 38, 25, 12, 0}));
    EXPECT_TRUE(part->IsFading());
    // The fade still counts as running when the alpha reaches 0, and one more tick, the twelfth,
    // is needed to end it.
    part->TickFade();
    EXPECT_FALSE(part->IsFading()) << "the fade ends after alpha 0";

    part->OnStartDraggingPreset();
    part->TickFade();
    part->TickFade();
    // Two ticks have brought the alpha down to 115. Starting again must not go on from there: the
    // next tick shows 128.
    part->OnStartDraggingPreset();
    part->TickFade();
    EXPECT_EQ(part->GetCurrentColour().getAlpha(), 128) << "a second start begins again at the full colour";

    auto* any = Target("any");
    any->OnStartDraggingPreset();
    // A fade would change the colour of a target that is meant to keep it, so the start is ignored
    // here.
    EXPECT_FALSE(any->IsFading()) << "drag-only targets never flash";
}

// Notes the header's callbacks as texts, in order. A choice in column 2 of item 1 without the flag
// reads "item 2 1 0". Button changes carry "refresh" when the listener is asked for one.
struct HeaderJournal : PresetBrowserResultListHeader::IListener
{
    void OnItemChosen(int column, int item, bool flag) override
    {
        mHeard.push_back("item " + std::to_string(column) + " " + std::to_string(item) +
                         (flag ? " 1" : " 0"));
    }
    // The flag is not written down, so a sort reads the same whichever way it is set.
    void OnSortChanged(int column, int item, bool) override
    {
        mHeard.push_back("sort " + std::to_string(column) + " " + std::to_string(item));
    }
    void OnFavoritesButtonToggled(bool state, bool refresh) override
    {
        mHeard.push_back(std::string("favorites ") + (state ? "on" : "off") + (refresh ? " refresh" : ""));
    }
    void OnFeaturedButtonToggled(bool state, bool refresh) override
    {
        mHeard.push_back(std::string("featured ") + (state ? "on" : "off") + (refresh ? " refresh" : ""));
    }
    TextList mHeard;
};

// The header with its two buttons, each of the element given (none when
// empty).
std::string HeaderElement(const std::string& attributes, const std::string& favorites = "button",
                          const std::string& featured = "button")
{
    // An empty element name leaves the child out entirely, while another element gives a child
    // with the right title but the wrong type. The test of missing buttons uses both.
    const auto child = [](const std::string& element, const char* title)
    {
        return element.empty() ? std::string()
                               : "<" + element + " title=\"" + title + R"(" x="0" y="0" w="20" h="20"/>)";
    };
    // The two titles have to match what the header searches for, because it finds its buttons by
    // title.
    return std::string("<") + Views::kResultListHeaderElement +
           R"( title="PRL Header" x="0" y="0" w="400" h="30" )" + kListSettings + " " + attributes + ">" +
           child(favorites, "PRL Header Favorites Button") + child(featured, "PRL Header Featured Button") +
           "</" + Views::kResultListHeaderElement + ">";
}

class PresetBrowserResultListHeaderTest : public PresetBrowserViewFixture
{
protected:
    // Looked up anew on each call, since some tests throw away the whole GUI and build another.
    PresetBrowserResultListHeader* Header() const
    {
        return dynamic_cast<PresetBrowserResultListHeader*>(Component("PRL Header"));
    }
};

TEST_F(PresetBrowserResultListHeaderTest, TwoOrThreeColumnsWithTheirLabels)
{
    for (const bool two : {false, true})
    {
        SCOPED_TRACE(two);
        ASSERT_TRUE(BuildBody(HeaderElement(two ? R"(display-only-two-columns="1")" : "")))
            << mBuilder->GetLastError();
        PresetBrowserResultListHeader* header = Header();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->IsTwoColumns(), two);
        std::vector<TextList> labels;
        for (const auto& column : header->GetColumns())
            labels.push_back(column.items);
        // Only the third column has two choices, designer and bank. In the two-column form it is
        // missing, and with it the choice.
        const std::vector<TextList> expected =
            two ? std::vector<TextList>{{"NAME"}, {"TYPE"}}
                : std::vector<TextList>{{"NAME"}, {"TYPE"}, {"DESIGNER", "BANK"}};
        EXPECT_EQ(labels, expected);
        // Width and padding of each column, as shares of the usable width;
        // the header's paddings are not the list's.
        std::vector<std::pair<float, float>> shares;
        for (const auto& column : header->GetColumns())
            shares.emplace_back(column.widthFraction, column.marginFraction);
        // The width shares are those of the list, so the header's columns line up with the rows
        // under them; only the second numbers, the margins, are its own.
        const std::vector<std::pair<float, float>> expectedShares =
            two ? std::vector<std::pair<float, float>>{{0.61f, 0.07f}, {0.35f, 0.0f}}
                : std::vector<std::pair<float, float>>{{0.36f, 0.067f}, {0.30f, 0.021f}, {0.30f, 0.046f}};
        EXPECT_EQ(shares, expectedShares);
        // Over the list's favourite marker: the middle of the space before
        // the names, less half the button.
        const auto& first = header->GetColumns()[0];
        // The button is 20 wide, so half of it is 10. With a column start of 10 and a name at 40,
        // the middle is 25 and the button begins at 15.
        EXPECT_EQ(header->GetFavoritesButton()->getX(), first.pixelX + (first.textX - first.pixelX) / 2 - 10);
        // The button's middle is 40 pixels left of the end of the name column, so its left edge is
        // 10 + 40 = 50 pixels before that end.
        EXPECT_EQ(header->GetFeaturedButton()->getX(), first.pixelX + first.pixelWidth - 10 - 40);
        // The builder works on the old root, so it is dropped before the root is replaced. The new
        // builder knows nothing yet and needs the registries and the manager again before the next
        // pass can build.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
    }
}

TEST_F(PresetBrowserResultListHeaderTest, AHeaderWithoutEitherOfItsButtonsIsNotBuilt)
{
    // A child of the wrong type is reported just like one that is absent, and the message names
    // the button concerned.
    const struct
    {
        const char* favorites;
        const char* featured;
        const char* message;
    } cases[] = {
        {"smartcomponent", "button", "PRL component is missing : PRL Header Favorites Button"},
        {"", "button", "PRL component is missing : PRL Header Favorites Button"},
        {"button", "smartcomponent", "PRL component is missing : PRL Header Featured Button"},
        {"button", "", "PRL component is missing : PRL Header Featured Button"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.favorites) + " / " + c.featured);
        // Each case begins with a new root and builder, so neither an earlier error text nor an
        // earlier component can make it pass.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
        EXPECT_FALSE(BuildBody(HeaderElement("", c.favorites, c.featured)));
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

// The featured button keeps 40 pixels of the render scale left of the
// name column's end.
TEST_F(PresetBrowserResultListHeaderTest, AtRenderScaleTwoTheFeaturedButtonSits40PixelsFurtherLeft)
{
    ASSERT_TRUE(BuildBody(HeaderElement(""))) << mBuilder->GetLastError();
    PresetBrowserResultListHeader* header = Header();
    const int atOne = header->GetFeaturedButton()->getX();
    UI::RenderContext context;
    context.scale = 2.0f;
    header->SetRenderContext(&context);
    // The children keep their old places until their bounds are worked out again, so this has to
    // follow the change of scale.
    header->UpdateChildBounds();
    const int atTwo = header->GetFeaturedButton()->getX();
    // The context is a local of this test and the header was given its address, so it is taken
    // back before it goes out of scope.
    header->SetRenderContext(nullptr);
    // The distance grows from 40 x 1 to 40 x 2 pixels while the column's end stays where it is,
    // which moves the button by 80 - 40 = 40.
    EXPECT_EQ(atOne - atTwo, 40);
}

// The third column takes the choice asked for, the first when it has no
// such choice, and the listeners hear the choice asked for; -1 leaves it.
TEST_F(PresetBrowserResultListHeaderTest, ResettingTheColumnsSetsTheThirdColumnsChoice)
{
    ASSERT_TRUE(BuildBody(HeaderElement(""))) << mBuilder->GetLastError();
    PresetBrowserResultListHeader* header = Header();
    HeaderJournal journal;
    header->AddFilterListener(&journal);
    // The column has the choices 0 and 1. A request for 2 therefore selects 0, yet the listeners
    // hear the 2 that was asked for. With -1 the earlier choice stays and nobody is told.
    const struct
    {
        int choice;
        int selected;
        TextList heard;
    } cases[] = {
        {0, 0, {"item 2 0 0"}},
        {1, 1, {"item 2 1 0"}},
        {-1, 1, {}},
        {2, 0, {"item 2 2 0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.choice);
        // Every case starts with the third column on its second choice and column 1 selected, so
        // both the new choice and the return to column 0 are real changes.
        header->SetSelectedItem(2, 1);
        header->SetSelectedItem(0, 0);
        header->SelectColumn(1);
        // Setting up the case may itself be heard, so the journal is emptied just before the call
        // under test.
        journal.mHeard.clear();
        header->ResetColumns(c.choice);
        EXPECT_EQ(header->GetSelectedItem(2), c.selected);
        EXPECT_EQ(journal.mHeard, c.heard);
        // The selection goes back to the name column in every case, also for -1.
        EXPECT_EQ(header->GetSelectedColumn(), 0);
    }
    header->RemoveFilterListener(&journal);
}

TEST_F(PresetBrowserResultListHeaderTest, TheButtonsSwitchTheControllersOrderAndTellTheListeners)
{
    ASSERT_TRUE(BuildBody(HeaderElement(""))) << mBuilder->GetLastError();
    PresetBrowserResultListHeader* header = Header();
    HeaderJournal journal;
    header->AddFilterListener(&journal);
    Click(*header->GetFavoritesButton());
    EXPECT_EQ(journal.mHeard, TextList{"favorites on refresh"}) << "and no sort";
    EXPECT_TRUE(mController->GetResultOptions().mFavoritesFirst);
    Click(*header->GetFeaturedButton());
    Click(*header->GetFavoritesButton());
    // The two buttons are independent: switching the featured one on does not switch the
    // favourites off. That happens only with the third click, on the favourites button itself.
    EXPECT_EQ(journal.mHeard,
              (TextList{"favorites on refresh", "featured on refresh", "favorites off refresh"}));
    // The controller has followed the buttons without help from the listener, which here only
    // takes notes.
    EXPECT_FALSE(mController->GetResultOptions().mFavoritesFirst);
    EXPECT_TRUE(mController->GetResultOptions().mFeaturedOrder);

    journal.mHeard.clear();
    header->ResetColumns(1);
    // Resetting the columns says nothing about the buttons, although the featured one is still on
    // at this point.
    EXPECT_EQ(journal.mHeard, TextList{"item 2 1 0"});
    // The column's title follows its choice: item 1 of DESIGNER and BANK.
    EXPECT_EQ(header->GetColumns()[2].title, "BANK");
    EXPECT_EQ(header->GetSelectedColumn(), 0);
    header->RemoveFilterListener(&journal);
}

TEST_F(PresetBrowserResultListHeaderTest, TheCountsReadAsTheBrowserShowsThem)
{
    ASSERT_TRUE(BuildBody(HeaderElement(""))) << mBuilder->GetLastError();
    PresetBrowserResultListHeader* header = Header();
    Listen(*header, Views::kNumSelectedText);
    Listen(*header, Views::kNumSelectedShowResultsText);
    // The plural follows the number of results, and both 0 and 1 take the singular. The selected
    // number appears only from two on, so one selected of two reads "2 presets".
    const struct
    {
        int selected;
        int results;
        const char* text;
    } cases[] = {
        {0, 0, "0 preset"},
        {1, 1, "1 preset"},
        {1, 2, "2 presets"},
        {2, 5, "5 presets ( 2 selected )"},
    };
    for (const auto& c : cases)
    {
        mHeard.clear();
        header->SetResultCounts(c.selected, c.results);
        EXPECT_EQ(header->GetCountText(), c.text);
        // Each update raises two signals. The second carries just the number of results, so 2
        // selected of 5 gives "Show results (5)".
        EXPECT_EQ(mHeard,
                  (TextList{std::string("NumSelectedText(") + c.text + ")",
                            "NumSelectedShowResultsText(Show results (" + std::to_string(c.results) + "))"}));
    }
}

} // namespace
} // namespace BuilderTest
