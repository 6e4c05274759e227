/*
 * Runs and draws the header strip of a list: column titles, sort arrows and popup menus that
 * change what a column shows. Once the children are loaded they are looked up by name and this
 * object listens to them, so a click arrives in ComponentClicked, is mapped to a column by
 * ColumnOf, changes that column's record and is then reported to the header listeners. Layout,
 * painting and click handling share the column records in mColumns and the index mSelectedColumn.
 * The columns must be filled in before the children are loaded, and nothing is painted until that
 * step has finished.
 */
#include "jucevelkarolib/src/widgets/lists/ResultListHeader.h"

#include <algorithm>

#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/sliders/ISliderAttribute.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// A font lookup that throws falls back to JUCE's default typeface at the same height, so a missing
// font doesn't stop the painting.
juce::Font HeaderTypeface(const std::string& name, float height)
{
    try
    {
        return VFont::GetInstance()->GetFont(name).withHeight(height);
    }
    catch (const std::exception&)
    {
        return juce::Font(height);
    }
}

// Values for the `which` argument of ColumnOf, naming the child pointer of a column to compare.
enum HeaderChildKind
{
    kHeaderSortButton,
    kHeaderSelButton,
    kHeaderComponent
};

} // namespace

// Only copies the settings. The font sizes are plain sizes here and become fractions of the width
// in UpdateAfterChildrenLoading, whereas mPadding is used as a fraction of the width from the
// start.
ResultListHeader::ResultListHeader(const std::string& name, const SResultListInfos& infos)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mDisplayTitle(infos.displayTitle),
      mTitleColour(infos.titleColour), mHeaderColour(infos.headerColour), mBarColour(infos.barColour),
      mTextActiveColour(infos.textActiveColour), mTextGreyColour(infos.textGreyColour),
      mTitleFont(infos.titleFont), mFont(infos.font), mTitleFontSize(infos.titleFontSize),
      mFontSize(infos.fontSize), mScrollbarWidth(infos.scrollbarWidth), mPadding(infos.padding)
{
}

// Stops listening to the children that still exist. Those deleted earlier were set to null by
// ComponentBeingDeleted, so no stale pointer is followed.
ResultListHeader::~ResultListHeader()
{
    for (SResultListColumn& column : mColumns)
    {
        if (column.sortButton != nullptr)
            column.sortButton->RemoveListener(this);
        if (column.selectionButton != nullptr)
            column.selectionButton->RemoveListener(this);
        if (column.headerComponent != nullptr)
            column.headerComponent->RemoveListener(this);
    }
    // The colour slots hold `this` and references to colour members, so their connections are
    // released while those members still exist.
    ReleaseSlotConnections();
}

// Compares addresses only and clears the matching pointer. Layout, selection and the destructor
// test these pointers for null before using them, so a child may go before the header does.
void ResultListHeader::ComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    for (SResultListColumn& column : mColumns)
    {
        if (column.sortButton == component)
            column.sortButton = nullptr;
        if (column.selectionButton == component)
            column.selectionButton = nullptr;
        if (column.headerComponent == component)
            column.headerComponent = nullptr;
    }
}

// Null is dropped here, which lets the notify loops call their entries without testing them.
void ResultListHeader::AddHeaderListener(IListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void ResultListHeader::RemoveHeaderListener(IListener* listener)
{
    mListeners.erase(listener);
}

// Walks a copy of the listeners because a callback may add or remove some. The count test skips
// one that an earlier callback removed, and one added meanwhile waits for the next notification.
// The column index isn't checked, so callers must pass a valid one.
void ResultListHeader::NotifySortChanged(int column)
{
    const SResultListColumn& c = mColumns[static_cast<std::size_t>(column)];
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnSortChanged(column, static_cast<int>(c.selectedItem), c.sortDirection);
}

// Uses the same copy and membership test as NotifySortChanged. It changes nothing in the column
// itself.
void ResultListHeader::NotifyItemChosen(int column, int item)
{
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnItemChosen(column, item, true);
}

// ---------------------------------------------------------------- build and layout

void ResultListHeader::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Turns the font sizes into fractions of the width so that the text scales with the header: 14
    // at a width of 700 becomes 0.02, which Paint turns into 21 at a width of 1050. Running this
    // twice would divide twice. The test avoids a division by zero.
    if (getWidth() > 0)
    {
        mTitleFontSize /= static_cast<float>(getWidth());
        mFontSize /= static_cast<float>(getWidth());
    }
    const std::string self = getName().toStdString();
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        SResultListColumn& column = mColumns[i];
        // Child names count from 1 while mColumns counts from 0, so a header named "Results" looks
        // for "Results Sort Button 1" for mColumns[0]. A child that isn't found, or a button of
        // another type, leaves a null pointer, which later code accepts.
        const std::string number = std::to_string(i + 1);
        column.sortButton = dynamic_cast<Button*>(FindChild(self + " Sort Button " + number, true, 0));
        column.selectionButton = dynamic_cast<Button*>(FindChild(self + " Sel Button " + number, true, 0));
        column.headerComponent = FindChild(self + " Header Component " + number, true, 0);
        for (DeclarativeUI::SmartComponent* child :
             {static_cast<DeclarativeUI::SmartComponent*>(column.sortButton),
              static_cast<DeclarativeUI::SmartComponent*>(column.selectionButton), column.headerComponent})
            if (child != nullptr)
                child->AddListener(this);
    }
    // The first column starts out selected without any listener being told. With no columns the
    // call does nothing.
    SelectColumn(0);
    mBuilt = true;
}

void ResultListHeader::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    mBuiltWidth = getWidth();
}

void ResultListHeader::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    for (SResultListColumn& column : mColumns)
    {
        if (column.sortButton != nullptr)
            column.sortButton->UpdateChildBounds();
        if (column.selectionButton != nullptr)
            column.selectionButton->UpdateChildBounds();
    }
    // The padding is cut to whole pixels just as in Paint, so both use the same margin: 810 wide
    // with a padding of 0.02 gives 16.
    LayOutResultListColumns(mColumns, getWidth(),
                            static_cast<int>(static_cast<float>(getWidth()) * mPadding));
}

// ---------------------------------------------------------------- columns

void ResultListHeader::SelectColumn(int column)
{
    // An index out of range leaves the current selection alone. This method changes only the
    // selection and the looks of the children; telling the listeners is left to the callers.
    if (column < 0 || column >= static_cast<int>(mColumns.size()))
        return;
    mSelectedColumn = column;
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        SResultListColumn& c = mColumns[i];
        const juce::Colour colour = static_cast<int>(i) == column ? GetTextColour() : mTextGreyColour;
        if (c.sortButton != nullptr)
        {
            c.sortButton->SetTextColours(colour, colour, juce::Colour(kButtonUnsetColour));
            // In a column with a header component the arrow shows only while that column is
            // selected. A column without one keeps its button's visibility and just changes
            // colour.
            if (c.headerComponent != nullptr)
                c.sortButton->setVisible(static_cast<int>(i) == column);
            c.sortButton->repaint();
        }
        if (c.headerComponent != nullptr)
        {
            c.headerComponent->SetTextColour(colour);
            c.headerComponent->repaint();
        }
    }
}

void ResultListHeader::SetSortGlyph(SResultListColumn& column)
{
    if (column.sortButton == nullptr)
        return;
    // True shows the up glyph and false the down glyph. The button lays out its children again
    // because its text has changed.
    column.sortButton->SetText(column.sortDirection ? kSortUpGlyph : kSortDownGlyph);
    column.sortButton->UpdateChildBounds();
}

// Also selects the column, and notifies even when the direction stays the same. The selection
// comes first, so listeners are called with the new column already current.
void ResultListHeader::SetSortDirection(int column, bool direction)
{
    if (column < 0 || column >= static_cast<int>(mColumns.size()))
        return;
    SResultListColumn& c = mColumns[static_cast<std::size_t>(column)];
    c.sortDirection = direction;
    SetSortGlyph(c);
    SelectColumn(column);
    NotifySortChanged(column);
}

// Sets the item silently, with neither a notification nor a repaint. A column without items gets
// item 0 and keeps its fixed title.
void ResultListHeader::SetSelectedItem(int column, int item)
{
    if (column < 0 || column >= static_cast<int>(mColumns.size()))
        return;
    SResultListColumn& c = mColumns[static_cast<std::size_t>(column)];
    c.selectedItem = 0;
    if (item >= 0 && item < static_cast<int>(c.items.size()))
    {
        c.selectedItem = static_cast<unsigned>(item);
        c.title = c.items[static_cast<std::size_t>(item)];
    }
}

// An invalid column gives 0, which a caller can't tell from the first item.
int ResultListHeader::GetSelectedItem(int column) const
{
    if (column < 0 || column >= static_cast<int>(mColumns.size()))
        return 0;
    return static_cast<int>(mColumns[static_cast<std::size_t>(column)].selectedItem);
}

int ResultListHeader::ColumnOf(const DeclarativeUI::SmartComponent* child, int which) const
{
    // Columns lacking this kind of child hold null, so a null argument would otherwise match the
    // first of them.
    if (child == nullptr)
        return -1;
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        const SResultListColumn& c = mColumns[i];
        // Any value other than the two button kinds selects the header component.
        const DeclarativeUI::SmartComponent* candidate = which == kHeaderSortButton  ? c.sortButton
                                                         : which == kHeaderSelButton ? c.selectionButton
                                                                                     : c.headerComponent;
        if (candidate == child)
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- clicks and hover

void ResultListHeader::ComponentClicked(DeclarativeUI::SmartComponent* child, const juce::MouseEvent&)
{
    DeclarativeUI::GuardGuiCallback(
        "ComponentClicked", this,
        [this, child]
        {
            if (const int column = ColumnOf(child, kHeaderSortButton); column >= 0)
            {
                SResultListColumn& c = mColumns[static_cast<std::size_t>(column)];
                // Only a click on the column already selected reverses the direction; a click on
                // another column selects it with the direction it had. The comparison must come
                // before SelectColumn, which would otherwise make the two equal and flip the
                // direction on the first click too.
                if (column == mSelectedColumn)
                    c.sortDirection = !c.sortDirection;
                SetSortGlyph(c);
                NotifySortChanged(column);
                SelectColumn(column);
                return;
            }
            if (const int column = ColumnOf(child, kHeaderSelButton); column >= 0)
            {
                const SResultListColumn& c = mColumns[static_cast<std::size_t>(column)];
                // With fewer than two items there is nothing to choose, so no menu opens.
                if (c.items.size() < 2)
                    return;
                juce::PopupMenu menu;
                // Menu ids start at 1 because JUCE reports 0 for a menu closed without a choice.
                // The current item is ticked.
                for (std::size_t i = 0; i < c.items.size(); ++i)
                    menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(c.items[i].c_str()), true,
                                 i == c.selectedItem);
                // The header may be deleted while the menu is open; the safe pointer then yields
                // null and the result is dropped. The column is captured by index, not by
                // reference, so that it can be checked again on return.
                juce::Component::SafePointer<ResultListHeader> self(this);
                LaunchPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(c.selectionButton),
                                [self, column](int id)
                                {
                                    if (ResultListHeader* header = self.getComponent())
                                        header->OnSelectionMenuResult(column, id);
                                });
                return;
            }
            if (const int column = ColumnOf(child, kHeaderComponent); column >= 0)
            {
                SResultListColumn& c = mColumns[static_cast<std::size_t>(column)];
                // Follows the same rule as the sort button: reverse when already selected,
                // otherwise just select. Selecting another column sends OnItemChosen before
                // OnSortChanged, while reversing sends only OnSortChanged.
                if (column == mSelectedColumn)
                {
                    c.sortDirection = !c.sortDirection;
                    SetSortGlyph(c);
                }
                else
                {
                    SelectColumn(column);
                    NotifyItemChosen(column, 0);
                }
                NotifySortChanged(column);
                repaint();
            }
        });
}

void ResultListHeader::OnSelectionMenuResult(int column, int id)
{
    DeclarativeUI::GuardGuiCallback("OnSelectionMenuResult", this,
                                    [this, column, id]
                                    {
                                        // The columns may have changed while the menu was open.
                                        if (id <= 0 || column < 0 ||
                                            column >= static_cast<int>(mColumns.size()))
                                            return;
                                        SResultListColumn& c = mColumns[static_cast<std::size_t>(column)];
                                        // The item list may have become shorter than the menu that
                                        // was shown, so the id is checked against its present
                                        // size.
                                        if (id > static_cast<int>(c.items.size()))
                                            return;
                                        // Id 3 stands for item 2. The choice is stored before any
                                        // listener is called, so NotifySortChanged below passes
                                        // the new item along.
                                        c.selectedItem = static_cast<unsigned>(id - 1);
                                        c.title = c.items[c.selectedItem];
                                        NotifyItemChosen(column, id - 1);
                                        // Choosing an item in the selected column sends
                                        // OnItemChosen alone. For another column, say 1 while 0 is
                                        // selected, OnSortChanged for column 1 follows.
                                        if (column != mSelectedColumn)
                                        {
                                            SelectColumn(column);
                                            NotifySortChanged(column);
                                        }
                                        repaint();
                                    });
}

// Only header components light up under the pointer; the buttons are ignored.
void ResultListHeader::MouseEntered(DeclarativeUI::SmartComponent* child, const juce::MouseEvent&)
{
    if (ColumnOf(child, kHeaderComponent) < 0)
        return;
    child->SetTextColour(GetTextColour());
    child->repaint();
}

void ResultListHeader::MouseExited(DeclarativeUI::SmartComponent* child, const juce::MouseEvent&)
{
    const int column = ColumnOf(child, kHeaderComponent);
    if (column < 0)
        return;
    // Restores the colour that SelectColumn gives, so the selected column stays lit after the
    // pointer has left.
    child->SetTextColour(column == mSelectedColumn ? GetTextColour() : mTextGreyColour);
    child->repaint();
}

// ---------------------------------------------------------------- painting

void ResultListHeader::Paint(juce::Graphics& g)
{
    // Before the build step the font sizes aren't yet fractions of the width, and multiplying them
    // by the width would give huge text.
    if (!mBuilt)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const int p = static_cast<int>(static_cast<float>(w) * mPadding);
    const int inner = w - 2 * p;
    const float scale = GetScale();
    // The title takes the second quarter of the height and the column titles the lower half: a
    // height of 80 puts the title at 20 to 40 and the columns at 40 to 80. Without a title, band
    // is 0 and the columns get the full height.
    const int t = mTitleText.empty() ? 0 : h / 4;
    const int band = 2 * t;
    g.setColour(GetBackgroundColour());
    g.fillRect(g.getClipBounds());
    if (mDisplayTitle)
    {
        if (!mTitleText.empty())
        {
            g.setFont(HeaderTypeface(mTitleFont, mTitleFontSize * static_cast<float>(w)));
            g.setColour(mTitleColour);
            g.drawText(juce::String::fromUTF8(mTitleText.c_str()), p, t, inner, t,
                       juce::Justification::centredLeft, false);
        }
        if (!mSecondText.empty())
        {
            // The second text starts at a quarter of the inner width, counted from the left edge
            // of the header: an inner width of 768 starts it at 192 and leaves 576 for it.
            const int quarter = static_cast<int>(static_cast<float>(inner) * 0.25f);
            g.setFont(HeaderTypeface(mFont, mTitleFontSize * static_cast<float>(w)));
            g.setColour(mTextActiveColour);
            g.drawText(juce::String::fromUTF8(mSecondText.c_str()), quarter, t, inner - quarter, t,
                       juce::Justification::centredLeft, false);
        }
    }
    g.setFont(HeaderTypeface(mFont, mFontSize * static_cast<float>(w)));
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        SResultListColumn& c = mColumns[i];
        // A header component draws the title itself. Handing it over at each paint means that code
        // changing c.title needs only a repaint to show it.
        if (c.headerComponent != nullptr)
        {
            c.headerComponent->SetText(c.title);
            continue;
        }
        g.setColour(static_cast<int>(i) == mSelectedColumn ? GetTextColour() : mHeaderColour);
        g.drawText(juce::String::fromUTF8(c.title.c_str()), c.textX, band, c.textWidth, h - band,
                   juce::Justification(c.justification), false);
    }
    if (band < h)
    {
        g.setColour(GetBackgroundColour());
        // One-pixel separators at the left edge of the columns, starting with the second since the
        // first has no neighbour on its left. They are drawn after the titles and so cut through
        // text that crosses them.
        for (std::size_t i = 1; i < mColumns.size(); ++i)
            g.fillRect(juce::Rectangle<float>(static_cast<float>(mColumns[i].pixelX),
                                              static_cast<float>(band), 1.0f, static_cast<float>(h - band)));
    }
    if (p < w)
    {
        g.setColour(mBarColour);
        // The line runs from the left padding to the right edge, 4 scaled pixels above the bottom:
        // a height of 60 at scale 1.5 puts it at 54.
        g.fillRect(juce::Rectangle<float>(
            static_cast<float>(p), static_cast<float>(static_cast<int>(static_cast<float>(h) - 4.0f * scale)),
            static_cast<float>(w - p), 1.0f));
    }
}

bool ResultListHeader::RegisterSlotImpl(const std::string& name)
{
    // The slot outlives this call, so it must refer to a member of the header and never to a local
    // colour. The member is named when the slot is registered, and each signal then parses the
    // text, stores the colour and repaints.
    auto colourSlot = [&](juce::Colour& target)
    {
        return RegisterSlot<void(const std::string&)>(name, DeclarativeUI::e_void_string,
                                                      [this, &target](const std::string& text)
                                                      {
                                                          target = juce::Colour(ParseHexColourOrUnset(text));
                                                          repaint();
                                                      });
    };
    if (name == "SetTitleColor")
        return colourSlot(mTitleColour);
    if (name == "SetTextActiveColor")
        return colourSlot(mTextActiveColour);
    // Other names go to the base class, whose result tells whether the slot exists.
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
