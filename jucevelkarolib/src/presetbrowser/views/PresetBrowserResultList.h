#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/IPresetDragSource.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/widgets/lists/ResultList.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;

// One row of the preset result list, made from a result of the browser
// controller; it keeps what tells that preset apart (bank, name, kind,
// file), so that a click goes to the preset the row shows even when the
// controller's results changed since the list was filled.
struct SBrowserRow
{
    SBrowserRow() = default;
    SBrowserRow(const PresetBrowserController::PresetResultRow& result, std::string secondText,
                std::string thirdText);

    std::string mPresetName;
    std::string mSecondText;
    std::string mThirdText;
    bool mIsFavorite = false;
    bool mIsFeatured = false;
    std::string mPackName;
    std::string mPath;
    bool mIsFactory = false;
};

// The list's row store: the browser replaces the rows whole, then tells
// the list (OnRowsChanged).
class SBrowserRows final : public SRows<SBrowserRow>
{
public:
    explicit SBrowserRows(std::function<void()> onRowsChanged) : mOnRowsChanged(std::move(onRowsChanged))
    {
        mRows.emplace_back();
    }
    ~SBrowserRows() = default;
    std::string GetText(int row, int column) const override;
    // The row's preset: bank, name, kind and file; empty for a row that
    // names no bank or file.
    std::string GetRowIdentity(int row) const override;
    void OnRowsChanged() override
    {
        if (mOnRowsChanged)
            mOnRowsChanged();
    }
    void SetRows(std::vector<SBrowserRow> rows) { mRows = std::move(rows); }
    std::vector<SBrowserRow>& GetRows() noexcept { return mRows; }
    const std::vector<SBrowserRow>& GetRows() const noexcept { return mRows; }

private:
    std::function<void()> mOnRowsChanged;
};

namespace detail
{
// Holds the row store ahead of the list that reads it.
struct RowStoreHolder
{
    explicit RowStoreHolder(std::function<void()> onRowsChanged) : mStore(std::move(onRowsChanged)) {}
    SBrowserRows mStore;
};
} // namespace detail

// The presets the browser's filters and search leave, one row per result
// of the browser controller, in one to three columns. A click in the space
// before a name toggles the preset's favourite flag; a context click asks
// for the menu of the row's preset; any other activation (click after the
// double-click time, double click, arrow keys) has the controller load it.
// The selected rows (up to 128) can be dragged to playlists and drop
// targets; Tab hands the keyboard to the search bar. GUI message thread
// only.
class PresetBrowserResultList : private detail::RowStoreHolder,
                                public ResultList,
                                public juce::DragAndDropTarget,
                                public IPresetDragSource
{
public:
    enum class ColumnsToDisplay : int
    {
        PresetNameOnly = 0,
        TwoColumns = 1,
        ThreeColumns = 2,
    };

    // Told after the list toggled a row's favourite flag.
    class IListener : public ResultList::IListener
    {
    public:
        virtual void OnFavoriteToggled(int row, SBrowserRow& rowRecord) = 0;
    };

    static constexpr const char* kIconFont = "Velkaro.ttf";
    static constexpr const char* kNewTooltipMessage = "NewTooltipMessage";
    static constexpr const char* kFeaturedGlyph = "\xEE\xA4\x80";
    static constexpr const char* kFavoriteGlyph = "\xEE\xA8\xBD";
    static constexpr const char* kFavoriteOutlineGlyph = "\xEE\xA8\xBC";

    PresetBrowserResultList(const std::string& name, PresetBrowserController& controller,
                            const SResultListInfos& infos, ColumnsToDisplay columns);
    ~PresetBrowserResultList() override;

    // The factory of the element "presetbrowserresultlist"; throws
    // std::runtime_error without a browser controller.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    static ColumnsToDisplay ReadColumnsToDisplay(const Node* node, DeclarativeUI::SShared& shared);

    // Listeners told of favourite toggles, and of everything the list's
    // listeners are told.
    void AddFavoriteListener(IListener* listener);
    void RemoveFavoriteListener(IListener* listener);
    bool IsRowDragStarted() const noexcept { return mRowDragStarted; }

    // ---- Rows.
    SBrowserRows& GetRows() noexcept { return mStore; }
    void SetRows(std::vector<SBrowserRow> rows);
    virtual void OnRowsChanged();
    ColumnsToDisplay GetColumnsToDisplay() const noexcept { return mColumnsToDisplay; }
    bool IsDragEntered() const noexcept { return mDragEntered; }
    DeclarativeUI::SmartComponent* GetSearchBar() const noexcept { return mSearchBar; }

    // ---- ResultList and component overrides.
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void Paint(juce::Graphics& g) override;
    void ActivateSelectedRow(int how) override;
    void NotifyRowActivated(int row, int how) override;
    int GetColumnTextWidth(int column) override;
    void StartDrag(juce::DragAndDropContainer* container, const juce::Image& image,
                   juce::Point<int> offset) override;

    // ---- Playlist entries dragged back onto the list.
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;

    // ---- IPresetDragSource: the dragged rows.
    int GetSelectedCount() override;
    std::vector<PresetData> GetSelectedPresets() override;
    std::string GetSingleSelectedPreset() override;

    // The slot "OpenRecommendation".
    void OpenRecommendation();

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    // The index among the controller's results of the preset the row shows,
    // -1 when the results no longer hold it: they can have changed since
    // the rows were set (the row's own index is tried first).
    int ResultIndexOf(int row) const;
    // The result of a dragged row; null when the controller has none.
    const PresetBrowserController::PresetResultRow* ResultOf(int row) const;
    // Whether the press x lies strictly inside the favourite zone.
    bool IsInFavoriteZone(int x) const;

    PresetBrowserController& mController;
    ColumnsToDisplay mColumnsToDisplay;
    DeclarativeUI::SmartComponent* mSearchBar = nullptr;
    std::set<IListener*> mFavoriteListeners;
    juce::Colour mTextHoverColour;
    juce::Colour mTextActiveColour;
    bool mDragEntered = false;
    // From the start of a row drag to the release that ends it.
    bool mRowDragStarted = false;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mStartDraggingPreset;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mStartDraggingPresetList;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mPresetDropped;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mOpenRecommendation;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mEscapePressed;
    // A context click on a row, with the row: its preset's menu.
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mRowMenuRequested;
};

} // namespace Velkaro::JuceVelkaroLib
