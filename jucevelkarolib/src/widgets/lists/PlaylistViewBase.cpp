/*
 * Stacks playlist headers and their rows in one flat list and handles selecting, filtering and
 * dragging them. mRows holds each header followed by its rows, and mGroupSizes the number of rows
 * under each header: sizes 2 and 3 mean headers at 0 and 3 and seven entries in all. IsHeader,
 * GroupStart and ApplyFilter derive positions from those sizes, so the two lists must change
 * together. Clicks and drags arrive through the listener set in SetUpRow, change mSelection and
 * are announced by EmitSelectionChanged. Adding or replacing rows does no layout;
 * UpdateChildBounds places them.
 */
#include "jucevelkarolib/src/widgets/lists/PlaylistViewBase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using DeclarativeUI::SmartComponent;

// A colour attribute that is present replaces target; an absent one leaves
// it.
void PlaylistReadColour(const char* name, const UIBuilderUtils::ElementReader& element, juce::Colour& target)
{
    if (const auto* attribute = element.Find(name))
        target = VColour::GetColourFromAttribute(attribute, element.GetShared());
}

} // namespace

PlaylistViewBase::PlaylistViewBase(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    using namespace DeclarativeUI;
    RegisterSignal("SelectionChanged", e_void_int, &mSelectionChanged);
    RegisterSlot<void(int)>("FilterPlaylist", e_void_int,
                            [this](int filter)
                            {
                                mFilter = filter;
                                ApplyFilter();
                            });
    RegisterSlot<void()>("ResetSelection", e_void_void,
                         [this]
                         {
                             // A reset wired to our own announcement must not
                             // undo the selection being announced.
                             if (mEmitting)
                                 return;
                             mSelection.clear();
                             mAnchor = -1;
                             RefreshItemColours();
                         });
}

PlaylistViewBase::~PlaylistViewBase()
{
    mHeldRow.reset();
    while (!mRows.empty())
        mRows.pop_back();
}

void PlaylistViewBase::ReadPlaylistViewAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        return;
    const UIBuilderUtils::ElementReader element(node, shared);
    mMinimumHeightName = element.String("minimum-height-component", "");
    PlaylistReadColour("item-hover-color", element, mHoverColour);
    PlaylistReadColour("text-color-active", element, mActiveTextColour);
    PlaylistReadColour("separator-color", element, mSeparatorColour);
    mChildrenOffsetX = element.Int("children-offset-x", mChildrenOffsetX);
    mRowIcon = GetIconAttribute(node, shared);
    mHasRowIcon = true;
}

bool PlaylistViewBase::IsHeader(int rowIndex) const
{
    // A negative index would turn into a huge unsigned one in the comparisons below.
    if (rowIndex < 0)
        return false;
    std::uint64_t first = 0;
    for (const std::uint64_t size : mGroupSizes)
    {
        if (static_cast<std::uint64_t>(rowIndex) == first)
            return true;
        if (static_cast<std::uint64_t>(rowIndex) < first)
            return false;
        first += size + 1;
    }
    return false;
}

int PlaylistViewBase::IndexOf(const SmartComponent* component) const
{
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].get() == component)
            return static_cast<int>(i);
    return -1;
}

void PlaylistViewBase::ApplyTextOffset(EditableButton& row) const
{
    row.SetTextX(std::max(row.GetTextX(), GetTextX()));
}

void PlaylistViewBase::AddItem(std::unique_ptr<EditableButton> row, bool isHeader)
{
    if (row == nullptr)
        return;
    // A row belongs to the last header added, so without a header it has no group; it is logged
    // and deleted with its pointer.
    if (!isHeader && mGroupSizes.empty())
    {
        GetLogger().Log("gui", CLog::Error, getName().toStdString(), ": row ", row->getName().toStdString(),
                        " added before any playlist header is ignored");
        return;
    }
    SetUpRow(*row, isHeader);
    mRows.push_back(std::move(row));
    if (isHeader)
        mGroupSizes.push_back(0);
    else
        ++mGroupSizes.back();
}

void PlaylistViewBase::SetUpRow(EditableButton& added, bool isHeader)
{
    addChildComponent(&added, -1);
    added.AddListener(this);
    // The row is never laid out by the builder: its icon size becomes a share
    // of its width at its first layout.
    added.SetIconSizeFollowsWidth(true);
    if (mHasRowIcon)
        added.SetIconAttributes(mRowIcon);
    added.SetToggle(false);
    // A row takes the pointer over its whole area: it draws no picture, and
    // its background is clear unless it is selected, which an alpha test
    // would read as nothing there.
    added.SetAlphaHitTest(false);
    added.SetJustification(GetJustification());
    SetItemTextColour(added, GetTextColour());
    added.setVisible(true);
    ApplyTextOffset(added);
    if (isHeader)
    {
        added.CreateExpandButton(0.4f);
        added.SetExpandButtonX(0);
        added.UpdateChildBounds();
        // The offset is applied again once the expand button has been laid out. It is a maximum,
        // so the second call does not add a second offset.
        ApplyTextOffset(added);
    }
}

// ReplaceGroup deletes the old rows at once and does not ask this itself, so its caller has to: a
// row under a pressed pointer may still be receiving mouse events.
bool PlaylistViewBase::CanReplaceGroups() const
{
    return mHeldRow == nullptr && !juce::Desktop::getInstance().getMainMouseSource().isDragging();
}

// Gives the index of the group's header, or the end of mRows for a group that does not exist. With
// sizes 2 and 3, group 1 starts at 2 + 1 = 3.
std::size_t PlaylistViewBase::GroupStart(std::size_t group) const
{
    if (group >= mGroupSizes.size())
        return mRows.size();
    std::size_t start = 0;
    for (std::size_t g = 0; g < group; ++g)
        start += static_cast<std::size_t>(mGroupSizes[g]) + 1;
    return start;
}

void PlaylistViewBase::ReplaceGroup(std::size_t group, std::unique_ptr<EditableButton> header,
                                    std::vector<std::unique_ptr<EditableButton>> rows)
{
    if (group >= mGroupSizes.size() || header == nullptr)
        return;
    const std::size_t start = GroupStart(group);
    const std::size_t end = std::min(mRows.size(), start + static_cast<std::size_t>(mGroupSizes[group]) + 1);
    for (std::size_t i = start; i < end; ++i)
        removeChildComponent(mRows[i].get());
    std::vector<std::unique_ptr<EditableButton>> replacement;
    replacement.reserve(rows.size() + 1);
    SetUpRow(*header, true);
    replacement.push_back(std::move(header));
    for (auto& row : rows)
        if (row != nullptr)
        {
            SetUpRow(*row, false);
            replacement.push_back(std::move(row));
        }
    // Null rows were skipped, so the size comes from what was kept, less the header.
    mGroupSizes[group] = replacement.size() - 1;
    const auto first = mRows.begin() + static_cast<std::ptrdiff_t>(start);
    mRows.erase(first, mRows.begin() + static_cast<std::ptrdiff_t>(end));
    // The position is taken anew because the erase invalidated the iterators from there on.
    mRows.insert(mRows.begin() + static_cast<std::ptrdiff_t>(start),
                 std::make_move_iterator(replacement.begin()), std::make_move_iterator(replacement.end()));
}

bool PlaylistViewBase::IsSelected(int rowIndex) const
{
    return mSelection.count(rowIndex) != 0;
}

// Headers can be selected too, for instance within a shift range, and are left out here; the count
// sent with SelectionChanged includes them.
int PlaylistViewBase::GetSelectedPresetCount() const
{
    return static_cast<int>(
        std::count_if(mSelection.begin(), mSelection.end(), [this](int index) { return !IsHeader(index); }));
}

void PlaylistViewBase::RefreshItemColours()
{
    for (std::size_t i = 0; i < mRows.size(); ++i)
    {
        EditableButton& row = *mRows[i];
        row.SetBackgroundColour(IsItemHighlighted(static_cast<int>(i)) ? mHoverColour
                                                                       : GetBackgroundColour());
        row.SetHoverColour(mHoverColour);
        // With a fully clear hover colour the pointer changes nothing in the row's background, so
        // no repaint is asked for.
        row.setRepaintsOnMouseActivity(mHoverColour.getAlpha() != 0);
        row.repaint();
    }
}

void PlaylistViewBase::SetItemTextColour(Button& row, juce::Colour colour)
{
    row.SetTextColours(colour, colour, colour);
    row.SetDisabledTextColour(colour);
    row.SetTextColour(colour);
}

// A valid filter shows the rows of one group and hides every header: sizes 2 and 3 with filter 1
// leave entries 4 to 6. Any other value, such as -1, changes no visibility and only lays out
// again.
void PlaylistViewBase::ApplyFilter()
{
    if (mFilter >= 0 && static_cast<std::size_t>(mFilter) < mGroupSizes.size())
    {
        std::size_t index = 0;
        for (std::size_t group = 0; group < mGroupSizes.size(); ++group)
        {
            if (index < mRows.size())
                mRows[index]->setVisible(false);
            ++index;
            for (std::uint64_t r = 0; r < mGroupSizes[group] && index < mRows.size(); ++r, ++index)
                mRows[index]->setVisible(group == static_cast<std::size_t>(mFilter));
        }
    }
    UpdateChildBounds();
}

void PlaylistViewBase::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    const float s = GetScale();
    const int indent = static_cast<int>(s * static_cast<float>(mChildrenOffsetX));
    const int rowHeight = static_cast<int>(s * kRowHeight);
    const juce::Font font = GetFont();
    int y = 0;
    for (std::size_t i = 0; i < mRows.size(); ++i)
    {
        EditableButton& row = *mRows[i];
        if (!row.isVisible())
            continue;
        const bool header = IsHeader(static_cast<int>(i));
        // The gap sets a header apart from the group above it, so the first entry gets none.
        if (header && i > 0)
            y += static_cast<int>(s * kHeaderGap);
        const float height = s * font.getHeight() * (header ? kHeaderFontFactor : 1.0f);
        row.SetFont(font.withHeight(std::clamp(height, 0.1f, 10000.0f)));
        row.setBounds(indent, y, getWidth() - indent, rowHeight);
        row.repaint();
        y += rowHeight;
    }
    const int minimum =
        mMinimumHeightComponent != nullptr ? mMinimumHeightComponent->getHeight() : kEmptyHeight;
    // The view grows with its visible rows but does not fall below the minimum. Resizing only on a
    // change keeps a layout set off by setSize from resizing again.
    const int height = std::max(y, minimum);
    if (height != getHeight())
    {
        setSize(getWidth(), height);
        repaint();
    }
}

void PlaylistViewBase::PaintDebugFrame(juce::Graphics& g)
{
    SmartComponent::PaintDebugFrame(g);
    const float s = GetScale();
    const int indent = static_cast<int>(s * static_cast<float>(mChildrenOffsetX));
    // Cut to whole pixels, a scale below 1 would give 0 and no line at all.
    const int thickness = std::max(static_cast<int>(s), 1);
    g.setColour(mSeparatorColour);
    for (const auto& row : mRows)
        if (row->isVisible())
            g.fillRect(indent, row->getBottom() - thickness, getWidth() - indent, thickness);
}

// Shift takes the range from the anchor, command toggles one row, and a click with neither selects
// that row alone. The selection is announced and recoloured before OnItemPopupMenu or
// OnItemActivated runs, so both work on the new state.
void PlaylistViewBase::ComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    const int i = IndexOf(component);
    const bool popup = event.mods.isPopupMenu();
    // A component that is not one of the rows has index -1 and counts as a plain click, so
    // OnItemActivated must expect -1.
    bool plain = i < 0;
    if (i >= 0)
    {
        if (event.mods.isShiftDown() && mAnchor >= 0)
        {
            if (!event.mods.isCommandDown())
                mSelection.clear();
            for (int r = std::min(mAnchor, i); r <= std::max(mAnchor, i); ++r)
                mSelection.insert(r);
            // The anchor moves to the clicked end: with anchor 2, shift on 5 selects 2 to 5, and
            // shift on 7 after that selects 5 to 7 and drops 2 to 4.
            mAnchor = i;
        }
        else if (event.mods.isCommandDown())
        {
            if (IsSelected(i))
            {
                if (!popup)
                {
                    mSelection.erase(i);
                    // With no anchor left, the next shift click is handled as if shift were not
                    // held.
                    mAnchor = -1;
                }
                else
                {
                    mAnchor = i;
                }
            }
            else
            {
                mSelection.insert(i);
                mAnchor = i;
            }
        }
        else
        {
            plain = true;
            // A menu click inside the selection keeps it, so the menu can act on all the selected
            // rows.
            if (!(popup && IsSelected(i)))
                mSelection = {i};
            mAnchor = i;
        }
        EmitSelectionChanged();
        RefreshItemColours();
    }
    if (popup)
    {
        if (dynamic_cast<EditableButton*>(component) != nullptr)
            OnItemPopupMenu(component);
        return;
    }
    // A header is selected but not activated, and a row is not activated by the release that ends
    // a drag.
    if (plain && !IsHeader(i) && !event.mouseWasDraggedSinceMouseDown())
        OnItemActivated(i);
}

// Paints the selected rows into one picture. yBefore gets the height of the selected rows above
// the dragged one: rows 1, 2 and 4, each 20 high, with 4 dragged give 40 out of a total of 60.
juce::Image PlaylistViewBase::CreateDragImage(int rowIndex, int& yBefore)
{
    yBefore = 0;
    int total = 0;
    for (const int index : mSelection)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= mRows.size())
            continue;
        if (index < rowIndex)
            yBefore += mRows[static_cast<std::size_t>(index)]->getHeight();
        total += mRows[static_cast<std::size_t>(index)]->getHeight();
    }
    const EditableButton* dragged = GetItem(static_cast<std::size_t>(std::max(rowIndex, 0)));
    const int width = dragged != nullptr ? dragged->getWidth() : 0;
    // A selection of thousands of rows would ask for a picture no graphics
    // memory holds; the picture stops at a fixed height.
    const int height = std::min(total, kMaxDragImageHeight);
    if (width <= 0 || height <= 0)
        return {};
    juce::Image image(juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g(image);
        int y = 0;
        for (const int index : mSelection)
        {
            if (index < 0 || static_cast<std::size_t>(index) >= mRows.size() || y >= height)
                continue;
            EditableButton& row = *mRows[static_cast<std::size_t>(index)];
            juce::Graphics::ScopedSaveState state(g);
            // The clip is set first because its rectangle is in the picture's coordinates; after
            // setOrigin the row paints as if it stood at 0, 0.
            g.reduceClipRegion(0, y, width, row.getHeight());
            g.setOrigin(0, y);
            row.Paint(g);
            y += row.getHeight();
        }
    }
    image.multiplyAllAlphas(kDragImageAlpha);
    return image;
}

void PlaylistViewBase::MouseDragged(SmartComponent* component, const juce::MouseEvent& event)
{
    const float distance = event.position.getDistanceFrom(event.mouseDownPosition);
    if (std::nearbyint(distance) < static_cast<float>(kDragThreshold))
        return;
    juce::DragAndDropContainer* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Drag events keep coming while the pointer moves; the second test keeps them from starting
    // another drag during this one.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    const int i = IndexOf(component);
    if (i < 0)
        return;
    if (!IsSelected(i))
    {
        if (!event.mods.isCommandDown())
            mSelection.clear();
        mSelection.insert(i);
        mAnchor = i;
        EmitSelectionChanged();
        RefreshItemColours();
    }
    ClearDraggedPresets();
    int yBefore = 0;
    const juce::Image image = CreateDragImage(i, yBefore);
    // The offset is negative because it runs from the pointer back to the picture's corner. A
    // pointer at 10, 5 in the row with 40 above it gives -10, -45, which keeps the dragged row
    // where it was grabbed.
    const juce::Point<int> offset(-static_cast<int>(event.position.x),
                                  -(yBefore + static_cast<int>(event.position.y)));
    container->startDragging(juce::String(GetDragDescription()), this, juce::ScaledImage(image), false,
                             &offset);
}

// Removes the rows and groups, except that a row under a pressed pointer moves to mHeldRow. It
// stays there, hidden, until a later Clear finds the button up or the view is destroyed.
void PlaylistViewBase::Clear()
{
    const juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    if (source.isDragging() && mHeldRow == nullptr)
    {
        // The row the pointer holds lives on until it is released: the
        // toolkit is still delivering its mouse events.
        const int i = IndexOf(dynamic_cast<SmartComponent*>(source.getComponentUnderMouse()));
        if (i >= 0)
        {
            mHeldRow = std::move(mRows[static_cast<std::size_t>(i)]);
            // The move left a null entry, which the loops over mRows would dereference.
            mRows.erase(mRows.begin() + i);
            mHeldRow->setVisible(false);
        }
    }
    else if (!source.isDragging() && mHeldRow != nullptr)
    {
        // Back in the list, the held row is removed and deleted by the loop below like the others.
        mRows.push_back(std::move(mHeldRow));
    }
    while (!mRows.empty())
    {
        removeChildComponent(mRows.back().get());
        mRows.pop_back();
    }
    mGroupSizes.clear();
    ClearSelection();
}

// Unlike the ResetSelection slot, this announces the change, with a count of 0.
void PlaylistViewBase::ClearSelection()
{
    mSelection.clear();
    mAnchor = -1;
    EmitSelectionChanged();
    repaint();
}

void PlaylistViewBase::EmitSelectionChanged()
{
    // While this is set, the ResetSelection slot does nothing. The local guard clears it in its
    // destructor, so a connected slot that throws cannot leave it set.
    mEmitting = true;
    struct ClearEmitting
    {
        bool& flag;
        ~ClearEmitting() { flag = false; }
    } clear{mEmitting};
    mSelectionChanged(static_cast<int>(mSelection.size()));
}

void PlaylistViewBase::OnItemActivated(int) {}

void PlaylistViewBase::OnItemPopupMenu(SmartComponent*) {}

void PlaylistViewBase::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    // The component is looked up by name once the whole GUI is loaded. Without a name or a
    // SmartComponent as root it stays null, and UpdateChildBounds falls back to kEmptyHeight.
    mMinimumHeightComponent = nullptr;
    if (mMinimumHeightName.empty())
        return;
    if (auto* root = dynamic_cast<SmartComponent*>(rootView))
        mMinimumHeightComponent = root->FindChild(mMinimumHeightName, true, 0);
}

} // namespace Velkaro::JuceVelkaroLib
