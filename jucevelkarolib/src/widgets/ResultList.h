#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelkarolib/src/widgets/ISRows.h"
#include "jucevelkarolib/src/widgets/SResultListInfos.h"

namespace Velkaro::JuceVelkaroLib
{

class ZoomableComponent;

// A table of text rows read from an ISRows, one row per item: a click
// selects a row (command toggles it, shift extends to it), the hovered row
// is highlighted, and the list grows to the height of its rows so that the
// zoomable component holding it does the scrolling. Derived lists give the
// rows, the columns and what a selection means. "ListChanged" is sent on
// each refresh. GUI message thread only.
class ResultList : public DeclarativeUI::SmartComponent
{
public:
    class IListener
    {
    public:
        virtual void OnRowsSelected(ResultList& list, const std::vector<int>& rows) = 0;

    protected:
        ~IListener() = default;
    };

    ResultList(const std::string& name, const SResultListInfos& infos, ISRows& rows);
    ~ResultList() override;

    void AddListListener(IListener* listener);
    void RemoveListListener(IListener* listener);

    // The user selected rows; the base tells the listeners.
    virtual void OnRowsSelected(const std::vector<int>& rows);
    // Called by the paint for each row with its text and background colours.
    virtual void AdjustRowColour(juce::Colour& colour, juce::Colour& secondColour, int row);
    // Replaces the selection; with scroll and a single row the enclosing
    // zoomable component scrolls that row into view.
    virtual void SetSelectedRows(const std::vector<int>& rows, bool scroll);
    const std::vector<int>& GetSelectedRows() const noexcept { return mSelection; }
    // Forgets the hovered row, lays the rows out again, repaints and sends
    // "ListChanged".
    void Refresh();

    std::vector<SResultListColumn>& GetColumns() noexcept { return mColumns; }
    void SetExtraRows(int rows);
    void SetIgnoreQuickSecondClick(bool ignore) noexcept { mIgnoreQuickSecondClick = ignore; }
    void SetEllipsis(bool on) noexcept { mEllipsis = on; }
    // Pixels, at the list's current width.
    float GetRowHeight() const;
    int GetRowAt(int y) const;
    int GetHoverRow() const noexcept { return mHoverRow; }
    ZoomableComponent* GetZoomable() const noexcept { return mZoomable; }

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    // Finds the zoomable component whose content is this list.
    void OnBuildFinished();

private:
    void LayOutRows();
    float WidthScale() const;
    void ClickRow(int row, const juce::ModifierKeys& mods);

    ISRows& mRowSource;
    SResultListInfos mInfos;
    std::set<IListener*> mListeners;
    std::vector<SResultListColumn> mColumns;
    std::vector<int> mSelection;
    int mHoverRow = -1;
    int mExtraRows = 1;
    bool mIgnoreQuickSecondClick = true;
    bool mEllipsis = true;
    bool mInLayout = false;
    int mDesignWidth = 0;
    std::int64_t mLastClickMs = 0;
    ZoomableComponent* mZoomable = nullptr;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mListChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mListDoubleClicked;
};

} // namespace Velkaro::JuceVelkaroLib
