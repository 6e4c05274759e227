#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/IPresetDragSource.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

// Base of the playlist views: a vertical list of rows grouped into
// playlists, each group one header row (the playlist's name) followed by its
// ordinary rows. It lays the rows out at a fixed height scaled by the GUI
// scale, draws separators, keeps a multiple selection (click, Shift-click,
// Ctrl-click), paints selected rows in the hover colour, starts a drag of
// the selected rows with one picture of them, can show one group only and
// announces selection changes through "SelectionChanged" (int, the number of
// selected rows). What a row means, a click loads or a drop does belongs to
// the derived view. GUI message thread only.
class PlaylistViewBase : public DeclarativeUI::SmartComponent,
                         public juce::DragAndDropTarget,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetDragSource
{
public:
    static constexpr int kRowHeight = 87;
    static constexpr int kHeaderGap = 92;
    static constexpr int kEmptyHeight = 10;
    static constexpr float kHeaderFontFactor = 1.3f;
    static constexpr float kDragImageAlpha = 0.7f;
    // A drag of pixels distance below this is no drag yet.
    static constexpr int kDragThreshold = 7;
    // The tallest drag picture; rows beyond it are left out of the picture.
    static constexpr int kMaxDragImageHeight = 2048;

    explicit PlaylistViewBase(const std::string& name);
    ~PlaylistViewBase() override;

    // For the derived view's factory: the view's attributes and the icon of
    // every row.
    void ReadPlaylistViewAttributes(const Node* node, DeclarativeUI::SShared& shared);

    // Takes the row. An ordinary row before any header has no group and is
    // dropped.
    void AddItem(std::unique_ptr<EditableButton> row, bool isHeader);
    // Whether the rows may be replaced group by group: not while the pointer
    // holds a row (a drag), which only Clear keeps alive.
    bool CanReplaceGroups() const;
    // Replaces the rows of group (its header and its ordinary rows) by
    // header and rows, set up as AddItem sets them up; the rows of the
    // other groups stay as they are. Nothing for a group that is not there
    // or a missing header.
    void ReplaceGroup(std::size_t group, std::unique_ptr<EditableButton> header,
                      std::vector<std::unique_ptr<EditableButton>> rows);
    // The row of group's header; the row count for a group that is not there.
    std::size_t GroupStart(std::size_t group) const;
    std::size_t GetItemCount() const noexcept { return mRows.size(); }
    EditableButton* GetItem(std::size_t index) const
    {
        return index < mRows.size() ? mRows[index].get() : nullptr;
    }
    bool IsHeader(int rowIndex) const;
    const std::vector<std::uint64_t>& GetGroupSizes() const noexcept { return mGroupSizes; }
    const std::set<int>& GetSelection() const noexcept { return mSelection; }
    int GetAnchor() const noexcept { return mAnchor; }
    int GetFilter() const noexcept { return mFilter; }
    void SetFilter(int filter) noexcept { mFilter = filter; }
    EditableButton* GetHeldRow() const noexcept { return mHeldRow.get(); }

    void RefreshItemColours();
    void SetItemTextColour(Button& row, juce::Colour colour);
    void ApplyFilter();

    const juce::Colour& GetItemHoverColour() const noexcept { return mHoverColour; }
    const juce::Colour& GetActiveTextColour() const noexcept { return mActiveTextColour; }
    const juce::Colour& GetSeparatorColour() const noexcept { return mSeparatorColour; }
    int GetChildrenOffsetX() const noexcept { return mChildrenOffsetX; }

    virtual void Clear();
    virtual bool IsSelected(int rowIndex) const;
    // Drawn in the hover colour: the selected rows, and whatever else the
    // derived view marks.
    virtual bool IsItemHighlighted(int rowIndex) const { return IsSelected(rowIndex); }
    virtual std::string GetDragDescription() = 0;
    // Selected rows that are not headers.
    virtual int GetSelectedPresetCount() const;
    virtual void EmitSelectionChanged();
    // A plain click on an ordinary row.
    virtual void OnItemActivated(int rowIndex);
    virtual void OnItemPopupMenu(DeclarativeUI::SmartComponent* component);

    int GetSelectedCount() override { return GetSelectedPresetCount(); }

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void PaintDebugFrame(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    // The picture a drag of the selection shows, and where the dragged row
    // starts in it.
    juce::Image CreateDragImage(int rowIndex, int& yBefore);

protected:
    // For views that follow a selection made elsewhere; announces nothing.
    void SetSelection(std::set<int> selection, int anchor)
    {
        mSelection = std::move(selection);
        mAnchor = anchor;
    }
    int IndexOf(const DeclarativeUI::SmartComponent* component) const;
    // What Clear does to the selection, for a view that keeps its rows.
    void ClearSelection();

private:
    void ApplyTextOffset(EditableButton& row) const;
    // Makes row a child of the view, set up as a header or an ordinary row.
    void SetUpRow(EditableButton& row, bool isHeader);

    std::vector<std::unique_ptr<EditableButton>> mRows;
    std::vector<std::uint64_t> mGroupSizes;
    int mFilter = -1;
    std::set<int> mSelection;
    int mAnchor = -1;
    juce::Colour mHoverColour{0u};
    juce::Colour mActiveTextColour{0u};
    juce::Colour mSeparatorColour{0u};
    ButtonIconAttributes mRowIcon;
    bool mHasRowIcon = false;
    int mChildrenOffsetX = 0;
    std::string mMinimumHeightName;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMinimumHeightComponent;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSelectionChanged;
    bool mEmitting = false;
    std::unique_ptr<EditableButton> mHeldRow;
};

} // namespace Velkaro::JuceVelkaroLib
