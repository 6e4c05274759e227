#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/lists/ISRows.h"
#include "jucevelkarolib/src/widgets/lists/SResultListInfos.h"

namespace Velkaro::JuceVelkaroLib
{

class ZoomableComponent;

// A table of text rows read from an ISRows, one row per item. A release
// selects a row (command toggles it, shift extends from the last selected
// one); the click is committed after 400 ms so that a second release makes
// it a double click, and goes with its row when the rows change meanwhile
// (dropped when the row left); the arrow keys move the selection and the
// delete key asks the listeners to delete it. The hovered row is highlighted and its
// over-long texts scroll. The list grows to the height of its rows and the
// zoomable component holding it does the scrolling. Derived lists give the
// rows, the columns and what an activation means through the hooks.
// GUI message thread only.
class ResultList : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        // how: 0 double click, 1 click, 2 popup click.
        virtual void OnRowActivated(int row, int how) = 0;
        virtual void OnDeleteRequested(const std::vector<int>& rows) = 0;
        virtual void OnCustomEvent(int first, int second, bool flag) = 0;
        virtual void OnSelectionChanged(const std::vector<int>& rows) = 0;
        // -1 when the pointer left the rows.
        virtual void OnRowHovered(int row) = 0;
    };

    static constexpr int kClickTimer = 0;
    static constexpr int kTextScrollTimer = 1;
    static constexpr int kDoubleClickMs = 400;

    ResultList(const std::string& name, const SResultListInfos& infos, ISRows& rows);
    ~ResultList() override;

    void AddListListener(IListener* listener);
    void RemoveListListener(IListener* listener);

    // ---- Hooks of derived lists.
    virtual void ActivateSelectedRow(int how);
    virtual bool IsRowSelectable(int row);
    virtual void NotifyDeleteRequested(const std::vector<int>& rows);
    virtual void NotifyCustomEvent(int first, int second, bool flag);
    virtual void NotifyRowActivated(int row, int how);
    virtual void NotifySelectionChanged(const std::vector<int>& rows);
    virtual void NotifyRowHovered(int row);
    void timerCallback(int timerId) override;
    virtual void SetSelection(const std::vector<int>& rows, bool scrollToIt);
    virtual void SetHighlightedRow(int row);
    virtual int GetColumnTextWidth(int column);
    virtual void AdjustRowColours(juce::Colour& firstColumn, juce::Colour& otherColumns, int row);
    virtual void ResizeToFitRows();
    virtual int GetMaxDraggedRows();
    virtual void StartDrag(juce::DragAndDropContainer* container, const juce::Image& image,
                           juce::Point<int> offset);

    // ---- Component overrides.
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    // ---- Selection and rows, for owners and derived lists.
    void AddToSelection(int row);
    void RemoveFromSelection(int row);
    void ClearSelection();
    bool IsSelected(int row) const;
    const std::vector<int>& GetSelection() const noexcept { return mSelection; }
    int GetHighlightedRow() const noexcept { return mHighlightedRow; }
    int GetHoverRow() const noexcept { return mHoverRow; }
    int GetRowAt(int y) const;
    int GetRowHeight() const;
    int GetRowY(int row) const;
    int GetFirstVisibleRow() const;
    int GetLastVisibleRow() const;
    juce::Font GetFont() const;
    void ScrollToRow(int row);
    void ScrollToRow(int row, int border, int maxSpeed);
    // Forgets the hovered row, lays the rows out again (keeping the view),
    // repaints and sends "ListChanged".
    void Refresh();

    std::vector<SResultListColumn>& GetColumns() noexcept { return mColumns; }
    const std::vector<SResultListColumn>& GetColumns() const noexcept { return mColumns; }
    ZoomableComponent* GetZoomable() const noexcept { return mZoomable; }
    const std::vector<int>& GetDraggedRows() const noexcept { return mDraggedRows; }
    const std::vector<int>& GetTextOffsets() const noexcept { return mTextOffsets; }
    int GetLargestOverflow() const noexcept { return mLargestOverflow; }
    float GetScrollDuration() const noexcept { return mScrollDuration; }
    int GetClickedRow() const noexcept { return mClickedRow; }
    int GetClickX() const noexcept { return mClickX; }

    // ---- Behaviour switches of derived lists.
    void SetMultiSelection(bool on) noexcept { mMultiSelection = on; }
    void SetDeleteKeyAllowed(bool on) noexcept { mDeleteKeyAllowed = on; }
    void SetDeferSingleClick(bool on) noexcept { mDeferSingleClick = on; }
    void SetPopupClickActivates(bool on) noexcept { mPopupClickActivates = on; }
    void SetRowsDraggable(bool on) noexcept { mRowsDraggable = on; }
    void SetScrollLongTexts(bool on) noexcept { mScrollLongTexts = on; }
    void SetExtraRows(int rows) noexcept { mExtraRows = rows < 0 ? 0 : rows; }
    int GetExtraRows() const noexcept { return mExtraRows; }
    // Row texts too wide for their cell end in "..." (the default) or are cut.
    void SetRowTextEllipsis(bool on) noexcept { mRowTextEllipsis = on; }
    bool GetRowTextEllipsis() const noexcept { return mRowTextEllipsis; }
    // Row texts too wide for their cell end at a word's end, then "...",
    // never inside a word.
    void SetRowTextAtWords(bool on) noexcept { mRowTextAtWords = on; }
    bool GetRowTextAtWords() const noexcept { return mRowTextAtWords; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    ISRows& mRowSource;
    bool mPopupFlag = false;
    bool mCommandFlag = false;
    bool mShiftFlag = false;
    bool mDoubleClickFlag = false;

private:
    void FindZoomable();
    int PaddingPixels() const;
    void PrepareTextScroll();
    void ApplyTextOffset(int row, int offset);
    void ResetTextOffsets();
    void RepaintRow(int row);
    void StartClickCommit();
    void ForgetClick();
    void FollowClickedRow();
    // The row's identity where its rows give one, else its texts.
    std::vector<std::string> RowKey(int row) const;

    std::set<IListener*> mListeners;
    std::vector<SResultListColumn> mColumns;
    std::vector<int> mSelection;
    int mHoverRow = -1;
    int mHighlightedRow = -1;
    int mClickedRow = -1;
    int mClickX = 0;
    std::vector<std::string> mClickedKey; // of the row a waiting click was made on
    std::int64_t mLastClickMs = -1000000;
    bool mLastClickPopup = false; // whether that click was a popup-menu click
    bool mMultiSelection = true;
    bool mDeleteKeyAllowed = true;
    bool mDeferSingleClick = true;
    bool mPopupClickActivates = false;
    bool mRowsDraggable = false;
    bool mScrollLongTexts = false;
    bool mDragInProgress = false;
    bool mSuppressScrollToSelection = false;
    bool mBuilt = false;
    int mExtraRows = 1;
    bool mRowTextEllipsis = true;
    bool mRowTextAtWords = false;
    juce::Colour mTextHoverColour;
    juce::Colour mTextActiveColour;
    juce::Colour mTextGreyColour;
    juce::Colour mBgHoverColour;
    juce::Colour mBgActiveColour;
    juce::Colour mBarColour;
    std::string mFontName;
    float mFontSize = 0.0f;
    float mRowHeight = 0.0f;
    float mPadding = 0.0f;
    std::string mNonClickableIcon;
    int mDesignWidth = 0;
    int mScrolledRow = -1;
    std::vector<int> mTextOffsets;
    int mLargestOverflow = 0;
    float mScrollElapsed = 0.0f;
    float mScrollDuration = 0.0f;
    const float mScrollPauseMs = 500.0f;
    const int mScrollTickMs = 30;
    const float mScrollMsPerPixel = 20.0f;
    std::vector<int> mDraggedRows;
    ZoomableComponent* mZoomable = nullptr;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mListChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mListDoubleClicked;
};

} // namespace Velkaro::JuceVelkaroLib
