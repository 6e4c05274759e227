#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/widgets/lists/ResultList.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}
class Button;
class MessagePopup;
class PresetBrowserResultListHeader;
class SmartSearchBarPresetBrowser;

// The preset browser window: the root under which the GUI XML places the
// filter columns, the search bar, the result list with its header and the
// mode buttons. It keeps no browsing state: once its children are built it
// attaches itself to the browser controller, which from then on reaches
// its children and signals through it, and it turns the slots the XML
// connects into controller calls. It fills the result list's rows from the
// controller's results, keeps the header's counter and selects the row of
// the loaded preset. A second window built while one is attached stays
// inert. GUI message thread only; no slot or click lets an exception out.
class PresetBrowser : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public IPresetManager::IListener,
                      public IPresetBrowserView
{
public:
    // Throws std::runtime_error without a browser controller.
    PresetBrowser(const std::string& name, IPresetManager& presetManager);
    ~PresetBrowser() override;

    static std::unique_ptr<PresetBrowser> Create(const std::string& name, IPresetManager& presetManager);
    // The factory of the element "presetbrowser".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Throws std::runtime_error without the result list "PRL Body".
    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error without the GUI's "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    // The window's bounds follow the editor: never saved.
    bool GetShouldSaveBounds() const override { return false; }
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // ---- IPresetManager::IListener: only the manager's end matters here.
    void PresetManagerChanged() override {}
    void CurrentPresetChanged() override {}
    void PresetManagerGone(IPresetManager&) override { mManagerGone = true; }

    // ---- What the controller asks of the window.
    void RefreshResultList(bool selectCurrent) override;
    void SelectCurrentPreset() override;
    void SetSelectedRow(int row, bool scroll) override;
    void CloseSidePanels() override;
    void EmitShowHideResultButton(int value) override;
    void OnResultSelectionChanged() override;
    void OnCurrentPresetIndexChanged(int) override {}
    void ClearSearchBox() override;
    void EmitShowHideBanksPanel(int value) override { mShowHideBanksPanel(value); }
    void ResetResultListHeader(int thirdColumnChoice) override;
    void ScrollResultsToTop() override;
    bool HasResultListHeader() const override { return mHeader != nullptr; }
    bool SwitchFeaturedOrderOff() override;
    void EmitBankNameAndImage(const std::string& pack) override;
    void FollowLoadedPreset() override;
    // The filter columns' item-information hook: nothing here.
    virtual void ShowFilterItemInfo() {}

    // The second column of a result: its subtype, else its type; "Other"
    // is followed by the type ("Other Bass").
    static std::string GetSecondColumnText(const PresetBrowserController::PresetResultRow& result);

    // Whether this window is the one attached to the controller (a window
    // built while another was attached stays inert).
    bool IsActive() const noexcept { return mActive; }
    PresetBrowserResultList* GetResultList() const noexcept { return mResultList.getComponent(); }
    PresetBrowserResultListHeader* GetHeader() const noexcept { return mHeader; }

private:
    // The result list's selection changes reach the window through this.
    struct SelectionBridge : ResultList::IListener
    {
        explicit SelectionBridge(PresetBrowser& owner) : mOwner(owner) {}
        void OnRowActivated(int, int) override {}
        void OnDeleteRequested(const std::vector<int>&) override {}
        void OnCustomEvent(int, int, bool) override {}
        void OnSelectionChanged(const std::vector<int>& rows) override;
        void OnRowHovered(int) override {}
        PresetBrowser& mOwner;
    };

    // The controller of the preset manager; throws without one.
    PresetBrowserController& RequireController() const;
    void RegisterSignalsAndSlots();
    void RestoreHeaderFromPreferences();
    // Leaves the special browsing state (the controller's answer unused).
    void LeaveSpecialBrowsing();
    void SelectPackInBrowser(const std::string& pack);
    void SetExploreMode();
    void SetHomeMode();
    void SetUserPresetsMode();
    void UpdateSearchBar();
    // No row of the result list is its scroll anchor any more.
    void ClearScrollAnchor();
    void SetFilterColumnVisible(int column, int value);
    void ClearSearchBar();
    // The controller's hooks to rebuild the result list and its counter.
    void AttachResultHooks();
    void DetachResultHooks();
    // The header's counter from the list's selection and the results.
    void RefreshResultCount();

    IPresetManager& mPresetManager;
    PresetBrowserController* mController = nullptr;
    // Set when the preset manager (and with it the controller) goes before
    // the window: neither is reached any more.
    bool mManagerGone = false;
    MessagePopup* mMessagePopup = nullptr;
    Button* mMessageButton = nullptr;
    juce::Component::SafePointer<PresetBrowserResultList> mResultList;
    PresetBrowserResultListHeader* mHeader = nullptr;
    Button* mClearSearchButton = nullptr;
    SmartSearchBarPresetBrowser* mSearchBar = nullptr;
    Button* mVariationsFilterButton = nullptr;
    Button* mTypesFilterButton = nullptr;
    Button* mPacksFilterButton = nullptr;
    Button* mMyPresetsButton = nullptr;
    Button* mLikedSoundsButton = nullptr;
    Button* mRecentlyPlayedButton = nullptr;
    Button* mAllSoundsButton = nullptr;
    Button* mMyBanksButton = nullptr;
    Button* mHomePageButton = nullptr;
    SelectionBridge mSelectionBridge{*this};

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mNewPresetToDisplay;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mResultListSelectionChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mShowHideBanksPanel;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSetBankName;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSetBankImage;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mCloseFilterPanels;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mOpenGuiPageLibrary;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mOpenGuiPageExplore;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mShowHideResultButton;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mOpenSidePanelSettings;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mCloseSidePanelSettings;
    // Set while the window itself tells of a selection change, so that the
    // echo through "UpdateResultListToCurrentPreset" is ignored.
    bool mNotifyingSelection = false;
    bool mActive = false;
};

} // namespace Velkaro::JuceVelkaroLib
