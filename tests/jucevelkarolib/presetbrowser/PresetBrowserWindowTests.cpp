// The preset browser window built from GUI XML over the real browser
// controller: attaching to the controller (once), the rows it shows, the
// header restored from the preferences, the mode and column switches, the
// refresh guard, loading a clicked row, and the reset of filters and search.

#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"
#include "tests/jucevelkarolib/support/SnapshotComparison.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowser.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultListHeader.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::PresetBrowser;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetBrowserResultList;
using Velkaro::JuceVelkaroLib::PresetBrowserResultListHeader;
using Velkaro::JuceVelkaroLib::PresetDataId;
using Velkaro::JuceVelkaroLib::SmartFilledController;
using Velkaro::JuceVelkaroLib::SmartSearchBarPresetBrowser;
using TextList = std::vector<std::string>;

class PresetBrowserWindowTest : public PresetBrowserViewFixture
{
protected:
    // A new GUI, built by a new builder; the old window goes first.
    void FreshGui()
    {
        for (auto& connection : mConnections)
            connection.disconnect();
        mConnections.clear();
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
        mController->SetViewsAttached(false);
    }

    PresetBrowser* BuildWindow()
    {
        if (!BuildBody(WindowElement("Browser")))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        auto* window = dynamic_cast<PresetBrowser*>(Component("Browser"));
        if (window == nullptr)
            ADD_FAILURE() << "no window";
        else
            for (const char* signal :
                 {Views::kNewPresetToDisplay, Views::kShowHideBanksPanel, Views::kCloseFilterPanels,
                  Views::kShowHideResultButton, Views::kSetBankName, Views::kSetBankImage})
                Listen(*window, signal);
        return window;
    }

    PresetBrowserResultList& List() const
    {
        return *dynamic_cast<PresetBrowserResultList*>(Component(Views::kResultListBody));
    }
    PresetBrowserResultListHeader& Header() const
    {
        return *dynamic_cast<PresetBrowserResultListHeader*>(Component("PRL Header"));
    }
    SmartSearchBarPresetBrowser& SearchBar() const
    {
        return *dynamic_cast<SmartSearchBarPresetBrowser*>(Component(Views::kSearchBar));
    }

    TextList RowNames() const
    {
        TextList names;
        for (const auto& row : List().GetRows().GetRows())
            names.push_back(row.mPresetName);
        return names;
    }

    // Which of the five switchable columns are open, as "VTCPD" with "-"
    // for a closed one.
    std::string OpenColumns() const
    {
        const SmartFilledController* columns[] = {
            &mController->GetFilterVariationsController(), &mController->GetFilterTypesController(),
            &mController->GetFilterCharacteristicsController(), &mController->GetPacksController(),
            &mController->GetFilterDesignersController()};
        std::string open;
        for (std::size_t i = 0; i < std::size(columns); ++i)
            open += columns[i]->IsOpen() ? "VTCPD"[i] : '-';
        return open;
    }

    static const TextList& SidePanelsClosed()
    {
        static const TextList closed{"ShowHideBanksPanel(0)", "CloseFilterPanels()",
                                     "ShowHideResultButton(0)"};
        return closed;
    }
};

TEST_F(PresetBrowserWindowTest, AttachesItselfAndShowsTheResultsWithTheirCount)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsActive());
    EXPECT_TRUE(mController->AreViewsAttached());
    EXPECT_EQ(mController->GetPresetBrowser(), window);
    EXPECT_EQ(mController->GetBrowserWindow(), window);
    EXPECT_FALSE(window->GetShouldSaveBounds());
    // The banks column inside the window is bound to the controller.
    EXPECT_NE(mController->GetPacksController().GetView(), nullptr);

    mController->UpdateResults(true, false);
    EXPECT_EQ(RowNames(), (TextList{"Alpha", "Beta", "Delta", "Echo", "Fox", "Gamma"}));
    const auto& alpha = List().GetRows().GetRows().front();
    EXPECT_EQ(alpha.mSecondText, "Bass");
    EXPECT_EQ(alpha.mThirdText, "Ann") << "the third column shows the designer by default";
    EXPECT_EQ(Header().GetCountText(), "6 presets");
}

TEST_F(PresetBrowserWindowTest, TheThirdColumnShowsWhatTheStoredChoiceSays)
{
    const struct
    {
        bool stored;
        float choice;
        unsigned selected;
        const char* alphaThird;
    } cases[] = {
        {false, 0.0f, 0, "Ann"},
        {true, 1.0f, 1, "Factory"},
        // The header offers the designer and the bank only.
        {true, 2.0f, 0, "Ann"},
        {true, 3.0f, 0, "Ann"},
        {true, 40.0f, 0, "Ann"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.choice);
        FreshGui();
        mManager.mPreferences.clear();
        if (c.stored)
            mManager.mPreferences[Views::kColumn2Preference] = c.choice;
        ASSERT_NE(BuildWindow(), nullptr);
        ASSERT_GE(Header().GetColumns().size(), 3u);
        EXPECT_EQ(Header().GetColumns()[2].selectedItem, c.selected);
        mController->UpdateResults(true, false);
        ASSERT_FALSE(List().GetRows().GetRows().empty());
        EXPECT_EQ(List().GetRows().GetRows().front().mThirdText, c.alphaThird);
    }
}

TEST_F(PresetBrowserWindowTest, TheHeaderButtonsFollowTheStoredSwitches)
{
    const struct
    {
        const char* name;
        bool storeFavorites;
        float favorites;
        bool storeFeatured;
        float featured;
        bool favoritesOn, featuredOn;
    } cases[] = {
        {"nothing stored: featured on", false, 0, false, 0, false, true},
        {"both stored on", true, 1, true, 1, true, true},
        {"featured switched off", true, 0, true, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FreshGui();
        mManager.mPreferences.clear();
        if (c.storeFavorites)
            mManager.mPreferences[Views::kFavoritesPreference] = c.favorites;
        if (c.storeFeatured)
            mManager.mPreferences[Views::kFeaturedPreference] = c.featured;
        ASSERT_NE(BuildWindow(), nullptr);
        ASSERT_NE(Header().GetFavoritesButton(), nullptr);
        EXPECT_EQ(Header().GetFavoritesButton()->GetToggleState(), c.favoritesOn);
        EXPECT_EQ(Header().GetFeaturedButton()->GetToggleState(), c.featuredOn);
        EXPECT_EQ(mController->GetResultOptions().mFavoritesFirst, c.favoritesOn);
        EXPECT_EQ(mController->GetResultOptions().mFeaturedOrder, c.featuredOn);
    }
}

TEST_F(PresetBrowserWindowTest, ABuildWithoutItsMandatoryPartsFailsNamingThem)
{
    EXPECT_FALSE(BuildBody(WindowElement("Browser", false)));
    EXPECT_NE(mBuilder->GetLastError().find(Views::kNoResultList), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_FALSE(mController->AreViewsAttached());

    FreshGui();
    WriteGui("no_popup.xml", std::string("<rootnode><components x=\"0\" y=\"0\" w=\"600\" h=\"400\"><") +
                                 Views::kPresetBrowserElement +
                                 R"( title="Browser" x="0" y="0" w="600" h="400">)" +
                                 SearchResultListElement() + "</" + Views::kPresetBrowserElement +
                                 "></components></rootnode>");
    EXPECT_FALSE(Build("no_popup.xml"));
    EXPECT_NE(mBuilder->GetLastError().find("Mandatory component MessagePopup not found  in PresetBrowser"),
              std::string::npos)
        << mBuilder->GetLastError();
    FreshGui();
    mBuilder->GetShared().mPresetManager = nullptr;
    EXPECT_FALSE(BuildBody(WindowElement("Browser")));
    EXPECT_NE(mBuilder->GetLastError().find(Views::kNoController), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(PresetBrowserWindowTest, ASecondWindowStaysInertAndTheFirstKeepsTheController)
{
    ASSERT_TRUE(BuildBody(
        WindowElement("Browser") + R"(<smartcomponent title="Other" x="0" y="0" w="600" h="400">)" + "<" +
        Views::kPresetBrowserElement + R"( title="Second" x="0" y="0" w="600" h="400"/></smartcomponent>)"))
        << mBuilder->GetLastError();
    auto* first = dynamic_cast<PresetBrowser*>(Component("Browser"));
    auto* second = dynamic_cast<PresetBrowser*>(Component("Second"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ(mController->GetBrowserWindow(), first);
    EXPECT_EQ(second->GetResultList(), nullptr);
}

TEST_F(PresetBrowserWindowTest, AWindowGoingAwayDetachesItself)
{
    ASSERT_NE(BuildWindow(), nullptr);
    mBuilder.reset();
    mRoot.reset();
    EXPECT_FALSE(mController->AreViewsAttached());
    EXPECT_EQ(mController->GetBrowserWindow(), nullptr);
    // The controller reaches no view any more.
    mController->ResetFilters(true);
    mController->UpdateResults(true, true);
}

TEST_F(PresetBrowserWindowTest, AWindowOutlivingItsPresetManagerLeavesItAlone)
{
    auto manager = std::make_unique<ViewTestManager>();
    manager->SetPresetBrowserController(std::make_unique<PresetBrowserController>(
        (mDataRoot.GetPath() / "other.db3").string(), manager.get(), std::vector<std::string>{"Tavorin"}));
    std::unique_ptr<PresetBrowser> window = PresetBrowser::Create("Late", *manager);
    manager.reset();
    // The manager's end told the window; its own end reaches neither (the
    // sanitizer build reports any use of the freed manager).
    window.reset();
}

TEST_F(PresetBrowserWindowTest, OneColumnIsOpenAtATime)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(OpenColumns(), "-----") << "the window opens with every column closed";
    const struct
    {
        int column;
        int value;
        const char* open;
    } steps[] = {
        {1, 1, "-T---"}, {3, 1, "---P-"}, {3, 0, "-----"}, {4, 5, "----D"},
        {0, 1, "V----"}, {1, 0, "V----"}, {2, 1, "--C--"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::string(Views::kFilterVisibleSlots[step.column]) + "(" + std::to_string(step.value) +
                     ")");
        CallSlot<UI::e_void_int>(*window, Views::kFilterVisibleSlots[step.column], step.value);
        EXPECT_EQ(OpenColumns(), step.open);
    }
    // The open column hears which of its items still lead to presets.
    CallSlot<UI::e_void_int>(*window, Views::kFilterVisibleSlots[3], 1);
    EXPECT_FALSE(mController->GetPacksController().GetMatchingNames().empty());
}

TEST_F(PresetBrowserWindowTest, TheRefreshGuardKeepsTheRowsFromBeingBuiltTwice)
{
    // Without the guard the window shows the six results as it is built.
    mController->UpdateResults(true, false);
    ASSERT_EQ(mController->GetResultRows().size(), 6u);
    mController->SetRefreshingResults(true);
    ASSERT_NE(BuildWindow(), nullptr);
    EXPECT_NE(RowNames().size(), 6u) << "a refresh running meanwhile fills the rows itself";
    mController->UpdateResults(true, false);
    EXPECT_NE(RowNames().size(), 6u) << "no refresh re-enters a running one";
    mController->SetRefreshingResults(false);
    mController->UpdateResults(true, false);
    EXPECT_EQ(RowNames().size(), 6u);
}

TEST_F(PresetBrowserWindowTest, BuiltAfterAQueryTheWindowShowsItsRowsAtOnce)
{
    mController->UpdateResults(true, false);
    ASSERT_NE(BuildWindow(), nullptr);
    EXPECT_EQ(RowNames().size(), 6u);
}

TEST_F(PresetBrowserWindowTest, OnlyARowOfTheResultsCanBeSelected)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    mController->UpdateResults(true, false);
    const struct
    {
        int row;
        std::vector<int> selection;
    } cases[] = {{3, {3}}, {-1, {}}, {5, {5}}, {6, {}}, {-7, {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.row);
        window->SetSelectedRow(c.row, true);
        EXPECT_EQ(List().GetSelection(), c.selection);
        EXPECT_EQ(Header().GetCountText(), "6 presets");
    }
}

TEST_F(PresetBrowserWindowTest, AClickedRowIsLoadedAndBecomesCurrent)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    mController->UpdateResults(true, false);
    const float y = 2.5f * static_cast<float>(List().GetRowHeight());
    // On the name, past the favourite zone before it.
    const float x = static_cast<float>(List().GetColumns()[0].textX + 20);
    List().mouseDown(MouseAt(List(), {x, y}));
    List().mouseUp(MouseAt(List(), {x, y}, juce::ModifierKeys()));
    List().timerCallback(PresetBrowserResultList::kClickTimer);
    EXPECT_EQ(mController->GetCurrentIndex(), 2);
    EXPECT_EQ(mController->GetCurrentPresetPath(), (mDataRoot.GetPath() / "Delta").string());
    EXPECT_EQ(std::count(mManager.mEvents.begin(), mManager.mEvents.end(), "Preset=Clicked"), 1);

    const struct
    {
        const char* slot;
        int index;
        int current;
    } slots[] = {{Views::kSetSelectedPreset, 4, 4}, {Views::kSelectFirstPreset, 0, 0}};
    for (const auto& s : slots)
    {
        SCOPED_TRACE(s.slot);
        if (std::string(s.slot) == Views::kSetSelectedPreset)
            CallSlot<UI::e_void_string_int>(*window, s.slot, std::string("ignored"), s.index);
        else
            CallSlot<UI::e_void_void>(*window, s.slot);
        EXPECT_EQ(mController->GetCurrentIndex(), s.current);
    }
}

TEST_F(PresetBrowserWindowTest, TheLoadedPresetsRowIsSelectedUnlessItCameFromAPlaylist)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    mController->UpdateResults(true, false);
    const struct
    {
        const char* name;
        const char* pack;
        int playlist;
        std::vector<int> selection;
    } cases[] = {
        {"Beta", "Basics", 0, {1}},
        {"Nowhere", "Basics", 0, {}},
        {"Gamma", "Basics", 1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PresetDataId id;
        id.mName = c.name;
        id.mPackName = c.pack;
        id.mInstrumentId = 53;
        id.mIsFactory = true;
        id.mPlaylistPreset = c.playlist;
        mManager.GetCurrentPresetRef().mId = id;
        mHeard.clear();
        CallSlot<UI::e_void_void>(*window, Views::kUpdateResultListToCurrentPreset);
        EXPECT_EQ(List().GetSelection(), c.selection);
        EXPECT_EQ(mHeard, (TextList{"NewPresetToDisplay(,0)"}));
        EXPECT_EQ(Header().GetCountText(), "6 presets") << "the counter follows whatever was found";
    }
    EXPECT_EQ(mController->GetCurrentIndex(), 1) << "only a row found becomes the current result";
}

TEST_F(PresetBrowserWindowTest, TheWindowIgnoresTheEchoOfItsOwnSelectionNotice)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(window->GetSignal(Views::kResultListSelectionChanged, entry));
    mConnections.push_back(
        boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
            ->connect([&] { CallSlot<UI::e_void_void>(*window, Views::kUpdateResultListToCurrentPreset); }));
    mHeard.clear();
    window->OnResultSelectionChanged();
    EXPECT_EQ(mHeard, (TextList{"NewPresetToDisplay(,0)"}));
}

TEST_F(PresetBrowserWindowTest, TheToolbarsStepsSelectTheirRowInTheWindow)
{
    ASSERT_NE(BuildWindow(), nullptr);
    mController->UpdateResults(true, false);
    const std::vector<int> steps[] = {{0}, {1}, {2}};
    for (const auto& selection : steps)
    {
        mController->SelectNextResult();
        EXPECT_EQ(List().GetSelection(), selection);
        EXPECT_EQ(mController->GetCurrentIndex(), selection.front());
    }
}

TEST_F(PresetBrowserWindowTest, LeavingTheSpecialBrowsingStateNamesTheCurrentPresetAndClosesThePanels)
{
    ASSERT_NE(BuildWindow(), nullptr);
    PresetDataId id;
    id.mName = "Gamma";
    id.mPackName = "Basics";
    mManager.GetCurrentPresetRef().mId = id;
    mHeard.clear();
    EXPECT_EQ(mController->SwitchToFilterMode(), (std::pair<std::string, std::string>{"Gamma", "Basics"}));
    EXPECT_EQ(mHeard, SidePanelsClosed());
    EXPECT_EQ(mController->GetCurrentPresetId().mName, "Gamma");
    EXPECT_EQ(mController->GetLoadedPresetId().mName, "Gamma");
}

TEST_F(PresetBrowserWindowTest, TheModeSlotsCloseTheSidePanelsAndSetTheLibrarySwitches)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    const struct
    {
        const char* slot;
        bool favorites, recent, user;
    } cases[] = {
        {Views::kSetFavoriteMode, true, false, false},    {Views::kSetRecentlyPlayedMode, false, true, false},
        {Views::kSetUserPresetsMode, false, false, true}, {Views::kSetFavoriteMode, true, false, false},
        {Views::kSetUserPresetsMode, false, false, true}, {Views::kSetHomeMode, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        mHeard.clear();
        CallSlot<UI::e_void_void>(*window, c.slot);
        ASSERT_GE(mHeard.size(), 3u);
        EXPECT_EQ(TextList(mHeard.begin(), mHeard.begin() + 3), SidePanelsClosed());
        const auto& options = mController->GetResultOptions();
        EXPECT_EQ(options.mFavoritesOnly, c.favorites);
        EXPECT_EQ(options.mRecentlyOpenedOnly, c.recent);
        EXPECT_EQ(options.mUserPresetsOnly, c.user);
    }
    // The user presets show their banks; leaving them the designers again.
    CallSlot<UI::e_void_void>(*window, Views::kSetUserPresetsMode);
    EXPECT_EQ(Header().GetColumns()[2].selectedItem, 1u);
    CallSlot<UI::e_void_void>(*window, Views::kSetHomeMode);
    EXPECT_EQ(Header().GetColumns()[2].selectedItem, 0u);
}

TEST_F(PresetBrowserWindowTest, ExploreModeStaysOnTheHomePageAndResetsFromMyBanks)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    auto* home = dynamic_cast<Button*>(Component(Views::kHomePageButton));
    auto* banks = dynamic_cast<Button*>(Component(Views::kMyBanksButton));
    ASSERT_NE(home, nullptr);
    ASSERT_NE(banks, nullptr);

    CallSlot<UI::e_void_void>(*window, Views::kSetFavoriteMode);
    home->SetToggleState(true);
    mHeard.clear();
    CallSlot<UI::e_void_void>(*window, Views::kSetExploreMode);
    EXPECT_EQ(mHeard, SidePanelsClosed());
    EXPECT_TRUE(mController->GetResultOptions().mFavoritesOnly) << "the home page keeps its mode";

    home->SetToggleState(false);
    banks->SetToggleState(true);
    mController->GetPacksController().SelectItem("Mine", false, true);
    CallSlot<UI::e_void_void>(*window, Views::kSetExploreMode);
    EXPECT_FALSE(mController->GetResultOptions().mFavoritesOnly);
    EXPECT_TRUE(mController->GetPacksController().GetSelection().empty()) << "my banks: every filter reset";
    EXPECT_EQ(RowNames().size(), 6u);
}

TEST_F(PresetBrowserWindowTest, SelectingAPackInTheBrowserNamesItsBankOnlyWhenThereIsOne)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    const struct
    {
        const char* pack;
        std::set<std::string> selection;
        TextList tail;
    } cases[] = {
        {"Mine", {"Mine"}, {"ShowHideBanksPanel(1)", "SetBankName(Mine)"}},
        {"", {}, {"ShowHideBanksPanel(0)"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pack);
        CallSlot<UI::e_void_void>(*window, Views::kSetFavoriteMode);
        mHeard.clear();
        CallSlot<UI::e_void_string>(*window, Views::kSelectPackInBrowser, std::string(c.pack));
        EXPECT_EQ(mController->GetPacksController().GetSelection(), c.selection);
        EXPECT_EQ(RowNames().size(), c.selection.empty() ? 6u : 2u) << "no bank named: every preset";
        EXPECT_FALSE(mController->GetResultOptions().mFavoritesOnly);
        // The bank's image comes last; its path is the column's business.
        TextList heard = mHeard;
        const bool named = !std::string(c.pack).empty();
        if (named)
        {
            ASSERT_FALSE(heard.empty());
            EXPECT_EQ(heard.back().rfind("SetBankImage(", 0), 0u) << heard.back();
            heard.pop_back();
        }
        ASSERT_GE(heard.size(), c.tail.size());
        EXPECT_EQ(TextList(heard.end() - static_cast<std::ptrdiff_t>(c.tail.size()), heard.end()), c.tail);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "SetBankName(Mine)"), named ? 1 : 0);
    }
}

TEST_F(PresetBrowserWindowTest, TheSearchIsRunAndClearedWithItsButton)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    SearchBar().SetText("Alp");
    CallSlot<UI::e_void_void>(*window, Views::kUpdateSearchBar);
    EXPECT_EQ(RowNames(), (TextList{"Alpha"}));
    EXPECT_EQ(mController->GetSearchText(), "Alp");
    EXPECT_NE(std::find(mManager.mEvents.begin(), mManager.mEvents.end(), "Filter Search=Alp"),
              mManager.mEvents.end());

    // The button empties the text and the filters in force.
    mController->GetPacksController().SelectItem("Factory", false, true);
    ASSERT_FALSE(mController->GetActiveFilters().empty());
    Click(*Component(Views::kClearSearchBarButton));
    EXPECT_EQ(SearchBar().GetText(), "");
    EXPECT_EQ(mController->GetSearchText(), "") << "the cleared search is no longer applied";
    EXPECT_TRUE(mController->GetActiveFilters().empty());
    EXPECT_FALSE(mController->GetPacksController().HasSelection());
    EXPECT_EQ(RowNames().size(), 6u);
}

// A new search, and following the loaded preset, leave no row marked as
// the one the arrow keys scroll from.
TEST_F(PresetBrowserWindowTest, ASearchAndTheLoadedPresetClearTheScrollAnchor)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    const struct
    {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"a search", [&] { CallSlot<UI::e_void_void>(*window, Views::kUpdateSearchBar); }},
        {"the loaded preset",
         [&] { CallSlot<UI::e_void_void>(*window, Views::kUpdateResultListToCurrentPreset); }},
        {"the current preset selected", [&] { window->SelectCurrentPreset(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        List().SetHighlightedRow(2);
        ASSERT_EQ(List().GetHighlightedRow(), 2);
        c.act();
        EXPECT_EQ(List().GetHighlightedRow(), -1);
    }
}

TEST_F(PresetBrowserWindowTest, ClearingAllFiltersEmptiesSearchAndColumnsAndClosesTheBanksPanel)
{
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    SearchBar().SetText("a");
    CallSlot<UI::e_void_void>(*window, Views::kUpdateSearchBar);
    mController->GetPacksController().SelectItem("Basics", false, true);
    ASSERT_EQ(RowNames(), (TextList{"Beta", "Gamma"}));
    ASSERT_FALSE(mController->GetActiveFilters().empty());
    mController->LoadResultRow(1);

    mHeard.clear();
    CallSlot<UI::e_void_void>(*window, Views::kClearAllFilters);
    EXPECT_EQ(SearchBar().GetText(), "");
    EXPECT_EQ(mController->GetSearchText(), "");
    EXPECT_TRUE(mController->GetPacksController().GetSelection().empty());
    EXPECT_TRUE(mController->GetActiveFilters().empty());
    EXPECT_EQ(RowNames().size(), 6u);
    EXPECT_NE(std::find(mHeard.begin(), mHeard.end(), "ShowHideBanksPanel(0)"), mHeard.end());
    // The current row is selected again, as the controller keeps it.
    EXPECT_EQ(List().GetSelection(), (std::vector<int>{mController->GetCurrentIndex()}));
}

TEST_F(PresetBrowserWindowTest, RowsSetFromElsewhereReachTheWindowThroughTheControllerHooks)
{
    EXPECT_FALSE(mController->mResultListRefresher);
    EXPECT_FALSE(mController->mResultCountRefresher);
    PresetBrowser* window = BuildWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(mController->mResultListRefresher);
    ASSERT_TRUE(mController->mResultCountRefresher);
    mController->UpdateResults(true, false);

    // A tool's own selection of rows, as the sound-design tool makes it.
    std::vector<PresetBrowserController::PresetResultRow> rows(mController->GetResultRows().begin() + 3,
                                                               mController->GetResultRows().begin() + 5);
    mController->SetResultRows(rows);
    mController->RefreshResultList(false);
    EXPECT_EQ(RowNames(), (TextList{"Echo", "Fox"}));
    window->SetSelectedRow(-1, false);
    mController->RefreshResultCount();
    EXPECT_EQ(Header().GetCountText(), "2 presets");

    // Detached, the hooks go with the window: nothing calls into it.
    mBuilder.reset();
    mRoot.reset();
    EXPECT_FALSE(mController->mResultListRefresher);
    EXPECT_FALSE(mController->mResultCountRefresher);
    mController->RefreshResultList(false);
    mController->RefreshResultCount();
}

TEST_F(PresetBrowserWindowTest, TheControllerDetachingClearsTheHooksItHeld)
{
    ASSERT_NE(BuildWindow(), nullptr);
    mController->SetViewsAttached(false);
    EXPECT_FALSE(mController->mResultListRefresher);
    EXPECT_FALSE(mController->mResultCountRefresher);
}

TEST_F(PresetBrowserWindowTest, AColumnSortEndsTheFeaturedOrderAndTheFeaturedOrderEndsTheSort)
{
    ASSERT_NE(BuildWindow(), nullptr);
    ASSERT_NE(Header().GetFeaturedButton(), nullptr);
    ASSERT_TRUE(Header().GetFeaturedButton()->GetToggleState()) << "featured is on by default";
    ASSERT_TRUE(mController->GetResultOptions().mFeaturedOrder);

    mController->SortByColumn(1, 0, false);
    const auto& options = mController->GetResultOptions();
    EXPECT_FALSE(Header().GetFeaturedButton()->GetToggleState());
    EXPECT_FALSE(options.mFeaturedOrder);
    EXPECT_EQ(mManager.mPreferences[Views::kFeaturedPreference], 0.0f);
    EXPECT_EQ(options.mSortKey, PresetBrowserController::kSortByType);
    EXPECT_TRUE(options.mSortDescending);
    EXPECT_EQ(options.mSecondSortKey, PresetBrowserController::kSortByName);

    // Back to featured: the type sort becomes the second key, by name first.
    mController->SetFeaturedOrder(true);
    EXPECT_TRUE(options.mFeaturedOrder);
    EXPECT_EQ(options.mSortKey, PresetBrowserController::kSortByName);
    EXPECT_FALSE(options.mSortDescending);
    EXPECT_EQ(options.mSecondSortKey, PresetBrowserController::kSortByType);
    EXPECT_TRUE(options.mSecondSortDescending);
    for (std::size_t i = 0; i < 2 && i < Header().GetColumns().size(); ++i)
    {
        EXPECT_EQ(Header().GetColumns()[i].selectedItem, 0u);
        if (Header().GetColumns()[i].sortButton != nullptr)
            EXPECT_FALSE(Header().GetColumns()[i].sortButton->GetToggleState());
    }

    // A name sort keeps the featured order off once it is off.
    mController->SetFeaturedOrder(false);
    mController->SortByColumn(0, 0, true);
    EXPECT_FALSE(options.mFeaturedOrder);
    EXPECT_EQ(options.mSortKey, PresetBrowserController::kSortByName);
}

TEST_F(PresetBrowserWindowTest, ArrowKeysOutsideAPlaylistStayTheListsOwn)
{
    ASSERT_NE(BuildWindow(), nullptr);
    mController->UpdateResults(true, false);
    for (const int key : {juce::KeyPress::upKey, juce::KeyPress::downKey})
        EXPECT_FALSE(mController->HandleKeyPress(juce::KeyPress(key))) << key;
    EXPECT_FALSE(mController->HandleKeyPress(juce::KeyPress('a')));
    List().SetSelection({1}, false);
    List().keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(List().GetSelection(), (std::vector<int>{2})) << "the list steps its own selection";
}

TEST_F(PresetBrowserWindowTest, TheOpenBrowserPaintsAsTheStoredPicture)
{
    // Every text in the embedded text font, never one the machine has.
    juce::LookAndFeel& look = juce::LookAndFeel::getDefaultLookAndFeel();
    look.setDefaultSansSerifTypeface(::CSingleton<Velkaro::JuceVelkaroLib::VFont>::GetInstance()
                                         ->GetFont("Inter-Regular.ttf")
                                         .getTypefacePtr());
    struct RestoreTypeface
    {
        juce::LookAndFeel& mLook;
        ~RestoreTypeface() { mLook.setDefaultSansSerifTypeface(nullptr); }
    } restore{look};
    std::string body = WindowElement("Browser");
    for (std::size_t at = body.find("Velkaro.ttf"); at != std::string::npos;
         at = body.find("Velkaro.ttf", at))
        body.replace(at, 11, "Inter-Regular.ttf");
    ASSERT_TRUE(BuildBody(body)) << mBuilder->GetLastError();
    mController->UpdateResults(true, false);
    List().SetSelection({2}, false);
    mRoot->setVisible(true);
    auto* window = Component("Browser");
    ASSERT_NE(window, nullptr);
    const juce::Image image =
        SnapshotComparison::PaintWithNothingHovered(*window, true, juce::Colour(0xFF27272D));
    SnapshotComparison::ExpectMatchesStoredPicture(
        image,
        juce::File(juce::String(TAVORIN_TEST_DATA_DIR) + "/presetbrowser/snapshots/PresetBrowserWindow.png"),
        "PresetBrowserWindow.actual.png", 8);
}

TEST(PresetBrowserWindowText, TheSecondColumnShowsTheSubtypeOrTheType)
{
    const struct
    {
        const char* type;
        const char* subtype;
        const char* text;
    } cases[] = {
        {"Bass", "", "Bass"},
        {"Bass", "Other", "Other Bass"},
        {"Bass", "Synth", "Synth"},
        {"Bass", "Others", "Others"},
    };
    for (const auto& c : cases)
    {
        PresetBrowserController::PresetResultRow row;
        row.mId.mType = c.type;
        row.mId.mSubtype = c.subtype;
        EXPECT_EQ(PresetBrowser::GetSecondColumnText(row), c.text) << c.subtype;
    }
}

TEST(PresetBrowserWindowText, TheInstrumentColumnShowsTheTablesBaseNameAndNothingPastTheTable)
{
    struct Case
    {
        uint32_t instrument;
        const char* name;
    };
    // 21 and 26 are shown elsewhere with their generation ("... V2"); the
    // column gives the table's name alone.
    const Case cases[] = {{53, "Tavorin"},
                          {21, "Velkaro Organ"},
                          {26, "Velkaro Voices"},
                          {66, "Velkaro Instrument 66"},
                          {67, ""},
                          {70, ""}};
    for (const Case& c : cases)
    {
        PresetDataId id;
        id.mInstrumentId = c.instrument;
        EXPECT_EQ(PresetBrowserController::GetInstrumentBaseName(id), c.name) << c.instrument;
    }
}

} // namespace
} // namespace BuilderTest
