#pragma once

#include <memory>
#include <set>
#include <string>

#include "jucevelkarolib/src/widgets/lists/ResultListHeader.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class MessagePopup;
class PresetBrowserController;

// The column titles above the preset result list, in two columns (name,
// type) or three (name, type, designer or bank), with a favourites and a
// featured button placed over the list's markers of the same kind. Its
// sort and label choices and the two buttons go to the browser controller
// (and to the listeners of this class); the browser shows its counts
// through "NumSelectedText" and "NumSelectedShowResultsText". GUI message
// thread only.
class PresetBrowserResultListHeader : public ResultListHeader
{
public:
    class IListener : public ResultListHeader::IListener
    {
    public:
        virtual void OnFavoritesButtonToggled(bool state, bool refresh) = 0;
        virtual void OnFeaturedButtonToggled(bool state, bool refresh) = 0;
    };

    static constexpr const char* kFavoritesButtonSuffix = " Favorites Button";
    static constexpr const char* kFeaturedButtonSuffix = " Featured Button";

    PresetBrowserResultListHeader(const std::string& name, const SResultListInfos& infos, bool twoColumns,
                                  PresetBrowserController& controller);
    ~PresetBrowserResultListHeader() override;

    // The factory of the element "presetbrowserresultlistheader"; throws
    // std::runtime_error without a browser controller.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Throws CException when a button is missing or no Button.
    void UpdateAfterChildrenLoading() override;
    // Throws when the GUI has no "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void UpdateChildBounds() override;
    void ComponentClicked(DeclarativeUI::SmartComponent* child, const juce::MouseEvent& event) override;

    void AddFilterListener(IListener* listener);
    void RemoveFilterListener(IListener* listener);

    // "N preset(s)", with " ( M selected )" for two or more selected.
    void SetResultCounts(int selectedCount, int resultCount);
    const std::string& GetCountText() const noexcept { return mCountText; }
    // Back to the first label and no sort on every column; the third column
    // takes thirdColumnChoice unless it is -1.
    void ResetColumns(int thirdColumnChoice);

    // Sets the favourites (or featured) button as a stored preference
    // says, and tells the listeners and the controller without running the
    // results again. Nothing without that button.
    void RestoreButton(bool favorites, bool state);
    // Turns the featured button off, telling the listeners and the
    // controller without running the results again; false without that
    // button.
    bool SwitchFeaturedOff();

    bool IsTwoColumns() const noexcept { return mTwoColumns; }
    Button* GetFavoritesButton() const noexcept { return mFavoritesButton; }
    Button* GetFeaturedButton() const noexcept { return mFeaturedButton; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    // Hands the base's sort and label notifications to the controller.
    struct ControllerBridge : ResultListHeader::IListener
    {
        explicit ControllerBridge(PresetBrowserController& controller) : mController(controller) {}
        void OnItemChosen(int column, int item, bool flag) override;
        void OnSortChanged(int column, int selectedItem, bool direction) override;
        PresetBrowserController& mController;
    };

    PresetBrowserController& mController;
    ControllerBridge mBridge;
    bool mTwoColumns;
    Button* mFavoritesButton = nullptr;
    Button* mFeaturedButton = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    std::set<IListener*> mFilterListeners;
    std::string mCountText;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mNumSelectedText;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mNumSelectedShowResultsText;
};

} // namespace Velkaro::JuceVelkaroLib
