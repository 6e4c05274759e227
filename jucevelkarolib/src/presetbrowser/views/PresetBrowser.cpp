/*
 * Connects the browser window's widgets to the PresetBrowserController: slots, clicks and list
 * selections become controller calls, and the controller's result rows flow back into the list and
 * the header's counter. The constructor registers signals and slots and joins the manager as a
 * listener; UpdateAfterChildrenLoading then finds the child widgets and claims the controller, and
 * InitAfterAllGUILoaded looks up the message popup from the root. RefreshResultList fills the
 * list, SelectCurrentPreset looks up the row of the current preset and SetSelectedRow applies it.
 * mActive marks a window that claimed the controller, and mNotifyingSelection keeps a load started
 * by a selection from selecting again.
 */
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowser.h"

#include <functional>
#include <iterator>
#include <stdexcept>

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultListHeader.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

namespace UI = DeclarativeUI;
namespace Names = PresetBrowserViewNames;

namespace
{

// The folder of the instruments' pictures; the image manager resolves the
// shared folder and the resolution.
constexpr const char* kInstrumentImageFolder = "__SHARED__/images/gen8_images/bmp/__SIZE__/instruments/";
constexpr const char* kBeautyShotImage = "bg-image";

// Gives null both when no child has that name and when the child is of another type, so callers
// need a single null test.
template <typename T> T* FindTyped(const UI::SmartComponent& from, const char* name)
{
    return dynamic_cast<T*>(from.FindChild(name, true, 0));
}

// A button the layout does not have counts as switched off.
bool IsOn(const Button* button)
{
    return button != nullptr && button->GetToggleState();
}

} // namespace

PresetBrowser::PresetBrowser(const std::string& name, IPresetManager& presetManager)
    : UI::SmartComponent(name), UI::ISmartComponentListener(name + Names::kListenerSuffix),
      mPresetManager(presetManager)
{
    // Checked before anything is registered, so a throw here leaves no trace of this window in the
    // manager.
    if (!presetManager.HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    // The controller is reached through the manager and not owned; the pointer is good only as
    // long as the manager is, which is why the destructor tests mManagerGone before using it.
    mController = &presetManager.GetPresetBrowserController();
    // No column is open until the GUI opens one.
    for (SmartFilledController* column : std::initializer_list<SmartFilledController*>{
             &mController->GetFilterVariationsController(), &mController->GetFilterTypesController(),
             &mController->GetFilterCharacteristicsController(), &mController->GetPacksController(),
             &mController->GetFilterDesignersController()})
        column->SetOpen(false);
    RegisterSignalsAndSlots();
    // Joins the manager last: a throw earlier in the constructor would skip the destructor, and
    // the manager would keep a pointer to a window that was never finished.
    presetManager.AddListener(this);
}

PresetBrowser::~PresetBrowser()
{
    // The buttons forget this listener themselves; the list does not.
    if (mResultList != nullptr)
        mResultList->RemoveListListener(&mSelectionBridge);
    // With the manager gone its controller must not be touched either, so the rest of the clean-up
    // is skipped.
    if (mManagerGone)
        return;
    mPresetManager.RemoveListener(this);
    // A window going away leaves the controller no view to call.
    if (mActive && mController->GetBrowserWindow() == static_cast<IPresetBrowserView*>(this))
    {
        // Reached only by the window that claimed the controller and is still its registered view;
        // without that test a closing inert window would cut the hooks of the one in use. Clearing
        // the attached state lets the next window claim the controller in
        // UpdateAfterChildrenLoading.
        DetachResultHooks();
        mController->SetViewsAttached(false);
    }
}

std::unique_ptr<PresetBrowser> PresetBrowser::Create(const std::string& name, IPresetManager& presetManager)
{
    return std::make_unique<PresetBrowser>(name, presetManager);
}

std::unique_ptr<UI::SmartComponent> PresetBrowser::Create(const Node*, const std::string& name,
                                                          UI::SShared& shared)
{
    // The manager is passed on as a reference, so a null one has to be refused here; the node is
    // not used.
    if (shared.mPresetManager == nullptr)
        throw std::runtime_error(Names::kNoController);
    return Create(name, *shared.mPresetManager);
}

void PresetBrowser::RegisterSignalsAndSlots()
{
    // Signals are registered by the address of a member, so those members have to live as long as
    // the registration does.
    RegisterSignal(Names::kNewPresetToDisplay, UI::e_void_string_int, &mNewPresetToDisplay);
    RegisterSignal(Names::kResultListSelectionChanged, UI::e_void_void, &mResultListSelectionChanged);
    RegisterSignal(Names::kShowHideBanksPanel, UI::e_void_int, &mShowHideBanksPanel);
    RegisterSignal(Names::kSetBankName, UI::e_void_string, &mSetBankName);
    RegisterSignal(Names::kSetBankImage, UI::e_void_string, &mSetBankImage);
    RegisterSignal(Names::kCloseFilterPanels, UI::e_void_void, &mCloseFilterPanels);
    RegisterSignal(Names::kOpenGuiPageLibrary, UI::e_void_void, &mOpenGuiPageLibrary);
    RegisterSignal(Names::kOpenGuiPageExplore, UI::e_void_void, &mOpenGuiPageExplore);
    RegisterSignal(Names::kShowHideResultButton, UI::e_void_int, &mShowHideResultButton);
    RegisterSignal(Names::kOpenSidePanelSettings, UI::e_void_void, &mOpenSidePanelSettings);
    RegisterSignal(Names::kCloseSidePanelSettings, UI::e_void_void, &mCloseSidePanelSettings);

    // Every slot comes from a signal the toolkit dispatches: nothing thrown
    // goes further than the guard.
    const auto voidSlot = [this](const char* slot, std::function<void()> work)
    {
        // The work is copied into the slot because the parameter ends with this call, while the
        // slot runs much later. The name is kept as a bare pointer and must therefore be a
        // constant that outlives the window.
        RegisterSlot<void()>(slot, UI::e_void_void,
                             [this, slot, work] { UI::GuardGuiCallback(slot, this, [&] { work(); }); });
    };
    const auto intSlot = [this](const char* slot, std::function<void(int)> work)
    {
        RegisterSlot<void(int)>(slot, UI::e_void_int,
                                [this, slot, work](int value)
                                { UI::GuardGuiCallback(slot, this, [&] { work(value); }); });
    };
    const auto textSlot = [this](const char* slot, std::function<void(const std::string&)> work)
    {
        RegisterSlot<void(const std::string&)>(slot, UI::e_void_string,
                                               [this, slot, work](const std::string& text)
                                               { UI::GuardGuiCallback(slot, this, [&] { work(text); }); });
    };

    // The text that comes with the signal is ignored; the index alone picks the row.
    RegisterSlot<void(const std::string&, int)>(Names::kSetSelectedPreset, UI::e_void_string_int,
                                                [this](const std::string&, int index)
                                                {
                                                    UI::GuardGuiCallback(Names::kSetSelectedPreset, this,
                                                                         [&]
                                                                         {
                                                                             LeaveSpecialBrowsing();
                                                                             mController->LoadResultRow(
                                                                                 index);
                                                                         });
                                                });
    // Special browsing is left before the filters are reset, and the list scrolls up last, once
    // the reset has been made.
    voidSlot(Names::kClearAllFilters,
             [this]
             {
                 LeaveSpecialBrowsing();
                 mController->ResetFilters(true);
                 ScrollResultsToTop();
             });
    voidSlot(Names::kUpdateSearchBar, [this] { UpdateSearchBar(); });
    voidSlot(Names::kUpdateResultListToCurrentPreset,
             [this]
             {
                 // The signal can come back while a selection made in this window is still being
                 // announced; that row is already selected and stays so.
                 if (mNotifyingSelection)
                     return;
                 FollowLoadedPreset();
             });
    textSlot(Names::kSelectPackInBrowser, [this](const std::string& pack) { SelectPackInBrowser(pack); });
    textSlot(Names::kSelectVariation,
             [this](const std::string& variation)
             {
                 // The name is set first, so that the check which follows works with the new
                 // variation.
                 mController->SetVariationName(variation);
                 mController->CheckVariationsOnDB();
             });
    // Unlike SelectCurrentPreset, which passes false, this asks the list to scroll to the row.
    voidSlot(Names::kScrollToCurrentPreset, [this] { SetSelectedRow(mController->GetCurrentIndex(), true); });
    intSlot(Names::kSetRandomPresetMode,
            [this](int value)
            {
                // Only values above zero switch random order on; zero and negative values switch
                // it off. The results are then updated so that the list shows the new order.
                mController->SetRandomOrder(value > 0);
                mController->UpdateResults(true, true);
            });
    voidSlot(Names::kSwitchToFilterModePreset, [this] { LeaveSpecialBrowsing(); });
    voidSlot(Names::kSetFavoriteMode,
             [this]
             {
                 CloseSidePanels();
                 mController->ShowFavorites();
             });
    voidSlot(Names::kSetRecentlyPlayedMode,
             [this]
             {
                 CloseSidePanels();
                 mController->ShowRecent();
             });
    voidSlot(Names::kSetUserPresetsMode, [this] { SetUserPresetsMode(); });
    voidSlot(Names::kSetHomeMode, [this] { SetHomeMode(); });
    voidSlot(Names::kSetExploreMode, [this] { SetExploreMode(); });
    intSlot(Names::kSetMyBanksMode, [this](int value) { mController->SetUserBanksOnly(value > 0); });
    voidSlot(Names::kSelectFirstPreset,
             [this]
             {
                 LeaveSpecialBrowsing();
                 mController->LoadResultRow(0);
             });
    // The position of a name in kFilterVisibleSlots is the index into the table of
    // SetFilterColumnVisible, so both must keep the same order and the names must not outnumber
    // that table. The column is captured by value because the loop variable changes and then ends.
    for (int column = 0; column < static_cast<int>(std::size(Names::kFilterVisibleSlots)); ++column)
        intSlot(Names::kFilterVisibleSlots[column],
                [this, column](int value) { SetFilterColumnVisible(column, value); });
}

PresetBrowserController& PresetBrowser::RequireController() const
{
    // Asks the manager again at each call instead of relying on mController, so a manager that no
    // longer has a controller gives an exception and not a stale pointer.
    if (!mPresetManager.HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    return mPresetManager.GetPresetBrowserController();
}

// ---------------------------------------------------------------- building

void PresetBrowser::UpdateAfterChildrenLoading()
{
    UI::SmartComponent::UpdateAfterChildrenLoading();
    // These two buttons are optional and are looked up in an inert window too.
    for (const char* name : {Names::kFilterButton, Names::kSortButton})
        if (auto* button = FindTyped<Button>(*this, name))
            button->AddListener(this);
    // One window at a time drives the controller; a second one stays inert.
    if (!mController->AreViewsAttached())
    {
        // An inert second window skips this whole block and keeps its child pointers null, which
        // is why the methods further down test the list, header and search bar before using them.
        mClearSearchButton = FindTyped<Button>(*this, Names::kClearSearchBarButton);
        if (mClearSearchButton != nullptr)
            mClearSearchButton->AddListener(this);
        mResultList = FindTyped<PresetBrowserResultList>(*this, Names::kResultListBody);
        // The list is the one child the window cannot do without here. The throw comes before
        // SetViewsAttached(true), so a failed window does not block the controller for the next
        // one.
        if (mResultList == nullptr)
            throw std::runtime_error(Names::kNoResultList);
        // The list tells the controller of clicks and favourites itself, and
        // the header its sorts and switches; the window hears selections.
        mResultList->AddListListener(&mSelectionBridge);
        mHeader = FindTyped<PresetBrowserResultListHeader>(*this, Names::kResultListHeader);
        mMessageButton = FindTyped<Button>(*this, Names::kResultListMessage);
        if (mMessageButton != nullptr)
            mMessageButton->AddListener(this);
        mSearchBar = FindTyped<SmartSearchBarPresetBrowser>(*this, Names::kSearchBar);
        mMyPresetsButton = FindTyped<Button>(*this, Names::kMyPresetsButton);
        mLikedSoundsButton = FindTyped<Button>(*this, Names::kLikedSoundsButton);
        mRecentlyPlayedButton = FindTyped<Button>(*this, Names::kRecentlyPlayedButton);
        mAllSoundsButton = FindTyped<Button>(*this, Names::kAllSoundsButton);
        mMyBanksButton = FindTyped<Button>(*this, Names::kMyBanksButton);
        mHomePageButton = FindTyped<Button>(*this, Names::kHomePageButton);
        mVariationsFilterButton = FindTyped<Button>(*this, Names::kVariationsFilterButton);
        mTypesFilterButton = FindTyped<Button>(*this, Names::kTypesFilterButton);
        mPacksFilterButton = FindTyped<Button>(*this, Names::kPacksFilterButton);

        // From here on the destructor has something to undo: the attached state, the view pointer
        // and the hooks are what it checks or clears when mActive is set.
        mController->SetViewsAttached(true);
        mController->SetPresetBrowser(this);
        AttachResultHooks();
        mActive = true;
        // Has to come before the first fill, since RefreshResultList reads the header's third
        // column to decide what text the rows show.
        RestoreHeaderFromPreferences();
        if (!mController->IsRefreshingResults())
        {
            // The flag marks a refresh in progress and is lowered on both ways out; left up after
            // a throw, it would make the next window skip its first fill. If a refresh is already
            // running, the fill is left to it.
            mController->SetRefreshingResults(true);
            try
            {
                // No selection is asked for because SelectCurrentPreset follows below, also when
                // this fill was skipped.
                RefreshResultList(false);
            }
            catch (...)
            {
                mController->SetRefreshingResults(false);
                throw;
            }
            mController->SetRefreshingResults(false);
        }
        SelectCurrentPreset();
    }
    // Only the first two columns go back to their first item; the third keeps the choice restored
    // from the preferences.
    if (mHeader != nullptr)
        for (int column = 0; column < 2; ++column)
            mHeader->SetSelectedItem(column, 0);
}

void PresetBrowser::RestoreHeaderFromPreferences()
{
    if (mHeader == nullptr)
        return;
    float value = 0.0f;
    auto& columns = mHeader->GetColumns();
    if (columns.size() >= 3)
    {
        const bool stored = mPresetManager.GetFloatPreference(Names::kColumn2Preference, value);
        // The test for a positive value comes before the cast because converting a negative float
        // to unsigned is undefined. A stored 2.0 gives choice 2, while -1.0 or a missing
        // preference gives 0.
        const auto choice = stored && value > 0.0f ? static_cast<unsigned>(value) : 0u;
        // A stored choice beyond the column's items is dropped and the header keeps the item it
        // has: with three items, 2 is accepted and 3 is not.
        if (choice < columns[2].items.size())
            mHeader->SetSelectedItem(2, static_cast<int>(choice));
    }
    // Set back to zero before each read, so the answer to one preference cannot pass for the
    // answer to the next.
    value = 0.0f;
    if (mPresetManager.GetFloatPreference(Names::kFavoritesPreference, value))
        mHeader->RestoreButton(true, value > 0.0f);
    value = 0.0f;
    // Featured presets come first unless the user switched that off.
    const bool featuredStored = mPresetManager.GetFloatPreference(Names::kFeaturedPreference, value);
    // Stored 1 gives on, stored 0 gives off, and nothing stored gives on through the second half
    // of the test.
    mHeader->RestoreButton(false, value > 0.0f || !featuredStored);
}

void PresetBrowser::InitAfterAllGUILoaded(juce::Component* rootView)
{
    UI::SmartComponent::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<UI::SmartComponent*>(rootView);
    // A null root view, or one that is not a SmartComponent, ends in the same exception as a
    // missing popup. Past that check root is known to be non-null, and the lookup below relies on
    // it.
    mMessagePopup = root != nullptr ? FindTyped<MessagePopup>(*root, Names::kMessagePopup) : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + Names::kMessagePopup +
                                 " not found  in PresetBrowser");
    // The picture is optional: without this child nothing is loaded. The path is the folder, the
    // instrument's name and .png put together.
    if (UI::SmartComponent* shot = root->FindChild(Names::kInfoBeautyShot, true, 0))
        shot->AddImage(kBeautyShotImage,
                       kInstrumentImageFolder + GetInstrumentName(InstrumentIds::kThisProduct) + ".png",
                       false);
    mPresetManager.SetReservedBrowserParameter(1.0f);
    mController->ApplyColumnStates();
}

// ---------------------------------------------------------------- rows and selection

std::string PresetBrowser::GetSecondColumnText(const PresetBrowserController::PresetResultRow& result)
{
    // For type Bass, an empty subtype gives "Bass", the subtype Other gives "Other Bass", and a
    // subtype Sub gives "Sub".
    const std::string& subtype = result.mId.mSubtype;
    if (subtype.empty())
        return result.mId.mType;
    if (subtype == "Other")
        return "Other " + result.mId.mType;
    return subtype;
}

void PresetBrowser::RefreshResultList(bool selectCurrent)
{
    if (mResultList == nullptr)
        return;
    const auto& results = mController->GetResultRows();
    // Without a header, or with fewer than three columns, the choice stays 0 and the third column
    // shows the sound designer; 1 shows the pack and 2 the instrument's base name.
    unsigned choice = 0;
    if (mHeader != nullptr && mHeader->GetColumns().size() >= 3)
        choice = mHeader->GetColumns()[2].selectedItem;
    std::vector<SBrowserRow> rows;
    if (choice <= 2)
    {
        rows.reserve(results.size());
        for (const auto& result : results)
        {
            std::string third = choice == 1   ? result.mId.mPackName
                                : choice == 2 ? PresetBrowserController::GetInstrumentBaseName(result.mId)
                                              : result.mId.mSoundDesigner;
            rows.emplace_back(result, GetSecondColumnText(result), std::move(third));
        }
    }
    // A row the keyboard's cursor selected stays the selection: a refresh
    // while the musician browses with the encoder (the index's pass ending,
    // another instance writing the library) does not throw the list back
    // to the preset playing.
    const std::vector<int>& selection = mResultList->GetSelection();
    // Worked out before the rows are replaced, because SetRows and SelectCurrentPreset can both
    // change the selection and the highlight state it is judged by.
    const bool cursorShown =
        selectCurrent && selection.size() == 1 && mController->IsHighlightShownAt(selection.front());
    mResultList->SetRows(std::move(rows));
    // The counter follows the new rows also when no row is selected again.
    if (selectCurrent)
    {
        SelectCurrentPreset();
        // Comes after SelectCurrentPreset, which would otherwise have the last word on the
        // selected row.
        if (cursorShown)
            mController->ShowHighlightAgain();
    }
    else if (mHeader != nullptr)
        mHeader->SetResultCounts(static_cast<int>(mResultList->GetSelection().size()),
                                 static_cast<int>(results.size()));
}

void PresetBrowser::SelectCurrentPreset()
{
    const PresetDataId current = RequireController().GetCurrentPresetId();
    const PresetDataId loaded = RequireController().GetLoadedPresetId();
    // Rows are matched by file path and not by id, and the first match wins. When no result has
    // the path the row stays -1 and the selection is cleared.
    const std::string path = RequireController().GetPresetFilePath(current, true);
    const auto& results = mController->GetResultRows();
    int row = -1;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].mPath == path)
        {
            row = static_cast<int>(i);
            break;
        }
    // A preset played from a playlist is not the browser's row.
    if (loaded.mPlaylistPreset != 0)
        row = -1;
    if (mHeader != nullptr)
        mHeader->SetResultCounts(0, static_cast<int>(results.size()));
    // Selects without scrolling, so a refresh does not move the list under the user.
    SetSelectedRow(row, false);
    ClearScrollAnchor();
    // The controller is told of the row only when it was found and the preset has both an
    // instrument and a path; otherwise its current result stays as it was.
    if (row != -1 && current.mInstrumentId != 0 && !path.empty())
        mController->SetCurrentResult(current, path, row);
}

void PresetBrowser::SetSelectedRow(int row, bool scroll)
{
    // A row the results do not have (a current row kept from a longer
    // list) selects nothing rather than a row that is not there.
    if (row < 0 || row >= static_cast<int>(mController->GetResultRows().size()))
        row = -1;
    // With 10 results, row 3 gives a selection of one and a counter of 1 of 10; row 12 was turned
    // into -1 above and gives an empty selection and 0 of 10.
    std::vector<int> selection;
    if (row != -1)
        selection.push_back(row);
    if (mResultList != nullptr)
        mResultList->SetSelection(selection, scroll);
    if (mHeader != nullptr)
        mHeader->SetResultCounts(static_cast<int>(selection.size()),
                                 static_cast<int>(mController->GetResultRows().size()));
    // A row of the results is current: no playlist entry is. Without
    // playlists there is no highlight to clear.
    if (row != -1 && mController->HasPlaylistController())
        mController->GetPlaylistController().SelectPreset(-1, false, false);
}

void PresetBrowser::SelectionBridge::OnSelectionChanged(const std::vector<int>&)
{
    // The list calls the bridge directly and not through a guarded slot, so the guard is put here.
    UI::GuardGuiCallback("OnSelectionChanged", &mOwner, [&] { mOwner.OnResultSelectionChanged(); });
}

void PresetBrowser::OnResultSelectionChanged()
{
    // A new selection ends the state in which RefreshResultList would bring the keyboard's
    // highlight back.
    mController->ForgetShownHighlight();
    if (mHeader != nullptr && mResultList != nullptr)
        mHeader->SetResultCounts(static_cast<int>(mResultList->GetSelection().size()),
                                 static_cast<int>(mController->GetResultRows().size()));
    mNewPresetToDisplay("", 0);
    // Raises the flag for as long as the signal below runs. A handler that loads the preset may
    // come back through FollowLoadedPreset, which then returns at once and leaves the selection
    // alone. The destructor lowers the flag even when a handler throws; otherwise the window would
    // stop following loaded presets.
    struct Mark
    {
        bool& mFlag;
        explicit Mark(bool& flag) : mFlag(flag) { mFlag = true; }
        ~Mark() { mFlag = false; }
    } mark(mNotifyingSelection);
    mResultListSelectionChanged();
}

void PresetBrowser::CloseSidePanels()
{
    mShowHideBanksPanel(0);
    mCloseFilterPanels();
    mShowHideResultButton(0);
}

void PresetBrowser::EmitShowHideResultButton(int value)
{
    mShowHideResultButton(value);
}

void PresetBrowser::ClearScrollAnchor()
{
    // Row -1 stands for no highlighted row.
    if (mResultList != nullptr)
        mResultList->SetHighlightedRow(-1);
}

void PresetBrowser::ClearSearchBox()
{
    if (mSearchBar != nullptr)
        mSearchBar->SetText("");
}

void PresetBrowser::ResetResultListHeader(int thirdColumnChoice)
{
    if (mHeader != nullptr)
        mHeader->ResetColumns(thirdColumnChoice);
}

bool PresetBrowser::SwitchFeaturedOrderOff()
{
    // Without a header nothing is switched and the answer is false.
    return mHeader != nullptr && mHeader->SwitchFeaturedOff();
}

void PresetBrowser::AttachResultHooks()
{
    // Rows set from elsewhere (the sound-design tool's selections) reach the
    // list and its counter through these; a window gone is not reached.
    const juce::Component::SafePointer<PresetBrowser> self(this);
    // The argument becomes selectCurrent: true selects the current preset's row again, false
    // replaces the rows and updates the counter only. The safe pointer turns null when the window
    // is deleted, so a late call does nothing.
    mController->mResultListRefresher = [self](bool keepSelection)
    {
        if (self != nullptr)
            self->RefreshResultList(keepSelection);
    };
    mController->mResultCountRefresher = [self]
    {
        if (self != nullptr)
            self->RefreshResultCount();
    };
}

void PresetBrowser::DetachResultHooks()
{
    mController->mResultListRefresher = nullptr;
    mController->mResultCountRefresher = nullptr;
}

void PresetBrowser::RefreshResultCount()
{
    // Touches neither rows nor selection, so it is enough when only the numbers changed.
    if (mHeader == nullptr)
        return;
    const int selected = mResultList != nullptr ? static_cast<int>(mResultList->GetSelection().size()) : 0;
    mHeader->SetResultCounts(selected, static_cast<int>(mController->GetResultRows().size()));
}

void PresetBrowser::ScrollResultsToTop()
{
    if (mResultList != nullptr)
        mResultList->ScrollToRow(0);
}

// ---------------------------------------------------------------- clicks and slots

void PresetBrowser::ComponentClicked(UI::SmartComponent* component, const juce::MouseEvent&)
{
    UI::GuardGuiCallback("ComponentClicked", this,
                         [&]
                         {
                             // Needed before the comparison below: FindChild gives null when there
                             // is no filter button, and a null component would then count as a
                             // click on it.
                             if (component == nullptr)
                                 return;
                             if (component == FindChild(Names::kFilterButton, true, 0))
                                 mController->UpdateResults(true, true);
                             else if (component == mClearSearchButton && mClearSearchButton != nullptr)
                                 ClearSearchBar();
                         });
}

void PresetBrowser::ClearSearchBar()
{
    if (mSearchBar != nullptr)
        mSearchBar->SetText("");
    // The list runs again at once without the text; the bar's own search,
    // one refresh delay later, finds it empty as well.
    mController->SetSearchText("");
    // The active filters are cleared before their views are rebuilt and the results updated, so
    // both work from the cleared state.
    mController->ClearActiveFilters();
    mController->RebuildFilterViews();
    mController->UpdateResults(true, true);
    if (mResultList != nullptr && mSearchBar != nullptr)
    {
        // The list takes the focus last, so the arrow keys go to the results and not to the search
        // text.
        mSearchBar->SetEditMode(false);
        mSearchBar->FocusEditor();
        mResultList->grabKeyboardFocus();
    }
}

void PresetBrowser::UpdateSearchBar()
{
    // A missing search bar counts as empty text; the search still runs and the usage statistic is
    // still raised.
    const std::string text = mSearchBar != nullptr ? mSearchBar->GetText() : std::string();
    mController->SetSearchText(text);
    mPresetManager.IncrementUsageStatistic(Names::kSearchStatistic, text);
    mController->UpdateResults(true, true);
    ClearScrollAnchor();
}

void PresetBrowser::LeaveSpecialBrowsing()
{
    // Whether the mode really changed does not matter to the callers here, so the result is
    // dropped on purpose.
    static_cast<void>(mController->SwitchToFilterMode());
}

void PresetBrowser::SelectPackInBrowser(const std::string& pack)
{
    LeaveSpecialBrowsing();
    PacksController& packs = mController->GetPacksController();
    // Without a view for the packs there is nothing to select in; by then only special browsing
    // has been left.
    if (packs.GetView() == nullptr)
        return;
    mController->LeaveModes();
    mController->ResetFilters(false);
    // Must come before the banks panel is shown below, because CloseSidePanels sends 0 to that
    // same signal and would hide it again.
    CloseSidePanels();
    // No bank is no filter: selecting the empty name would match nothing.
    if (!pack.empty())
        packs.SelectItem(pack, false, true);
    else
        mController->UpdateResults(true, true);
    // A named pack opens the panel and then sends its name and picture; an empty name keeps the
    // panel closed and sends neither.
    mShowHideBanksPanel(pack.empty() ? 0 : 1);
    if (pack.empty())
        return;
    mSetBankName(pack);
    mSetBankImage(packs.GetItemImagePath(pack));
}

void PresetBrowser::FollowLoadedPreset()
{
    // A load the window's own selection started finds that row selected.
    if (mNotifyingSelection)
        return;
    // The selection is moved before the display is told, so its handlers find the new row in
    // place.
    SelectCurrentPreset();
    mNewPresetToDisplay("", 0);
}

void PresetBrowser::EmitBankNameAndImage(const std::string& pack)
{
    mSetBankName(pack);
    mSetBankImage(mController->GetPacksController().GetItemImagePath(pack));
}

void PresetBrowser::SetUserPresetsMode()
{
    // Filters and the two other modes are cleared before the user presets are shown, so that they
    // do not narrow the list.
    CloseSidePanels();
    mController->ResetFilters(false);
    mController->SetFavoritesOnly(false);
    mController->SetRecentlyOpenedOnly(false);
    mController->ShowUserPresets();
}

void PresetBrowser::SetHomeMode()
{
    CloseSidePanels();
    mController->LeaveModes();
    mController->ResetFilters(true);
}

void PresetBrowser::SetExploreMode()
{
    CloseSidePanels();
    // With the home page button on, only the side panels are closed; mode, filters and results
    // stay as they are.
    if (IsOn(mHomePageButton))
        return;
    // Read before LeaveModes so that it tells which mode is being left, whatever that call does to
    // the buttons. Coming from the user's banks the filters are reset; otherwise they are kept and
    // the list starts again from the top.
    const bool myBanks = IsOn(mMyBanksButton);
    mController->LeaveModes();
    if (myBanks)
    {
        mController->ResetFilters(true);
        return;
    }
    ScrollResultsToTop();
    mController->UpdateResults(true, true);
}

void PresetBrowser::SetFilterColumnVisible(int column, int value)
{
    // The order fixes what each index means: 0 variations, 1 types, 2 characteristics, 3 packs, 4
    // designers. The index is not checked, so callers must stay within 0 to 4.
    SmartFilledController* const columns[] = {
        &mController->GetFilterVariationsController(), &mController->GetFilterTypesController(),
        &mController->GetFilterCharacteristicsController(), &mController->GetPacksController(),
        &mController->GetFilterDesignersController()};
    SmartFilledController& chosen = *columns[column];
    // Zero closes the chosen column alone and leaves the others as they are; a value other than
    // zero opens it.
    if (value == 0)
    {
        chosen.SetOpen(false);
        return;
    }
    // At most one of the five columns is open after this: with column 3, packs opens and the other
    // four close.
    for (SmartFilledController* other : columns)
        other->SetOpen(other == &chosen);
    // The matching names are updated after the open states are set, and skipped for a column that
    // has no owner.
    if (PresetBrowserController* owner = chosen.GetOwner())
        owner->UpdateSmartFilledMatchingNames();
}

} // namespace Velkaro::JuceVelkaroLib
