/*
 * Keeps one record per item in mItems and refers to items by their index there, counted from 0,
 * with -1 for none. Clicks, navigation keys and the slot all end in changes to mSelected and
 * mActiveIndex, which are then reported through mLastActiveSignal. The list listens to its items,
 * so a resize restacks them in fit mode, a visibility change moves the visible count, and a
 * deletion shifts the stored indices. Code that adds or removes a record must keep mSelected and
 * mActiveIndex in step with mItems.
 */
#include "jucevelkarolib/src/widgets/lists/SCList.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;
using DeclarativeUI::SmartComponent;

SCList::SCList(const std::string& name, bool wantsKeyboard)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    setWantsKeyboardFocus(wantsKeyboard);
    // The signals are registered by the address of members, so the registrations are good only as
    // long as this list lives.
    RegisterSignal("SCList_LastActive", DeclarativeUI::e_void_string_int, &mLastActiveSignal);
    RegisterSignal("SCList_CleanItem", DeclarativeUI::e_void_string_int, &mCleanItemSignal);
    // The slot replaces the whole selection and, through SelectItem, answers with
    // SCList_LastActive. An index below -1 is clamped to -1, which reports that no item is active.
    RegisterSlot<void(int)>("SCList_UpdateLastActive", DeclarativeUI::e_void_int,
                            [this](int index)
                            {
                                GuardGuiCallback("SCList_UpdateLastActive", this,
                                                 [this, index]
                                                 {
                                                     ClearSelection();
                                                     SelectItem(index, true);
                                                 });
                            });
}

SCList::~SCList()
{
    // The slot's lambda holds this, so its connections go before the items are torn down.
    ReleaseSlotConnections();
    RemoveAllItems();
}

// Without a node the list keeps its member defaults. With one, an absent attribute leaves the
// matching default in place.
std::unique_ptr<SmartComponent> SCList::Create(const Node* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    auto list = std::make_unique<SCList>(name, true);
    if (node == nullptr)
        return list;
    const std::string element = xml_tools::NameOf(*node);
    if (const auto* a = node->first_attribute("fit-on-child-resize"))
        list->mFitOnChildResize = xml_tools::GetBool(a, element);
    if (const auto* a = node->first_attribute("allow-empty-selection"))
        list->mAllowEmptySelection = xml_tools::GetBool(a, element);
    if (const auto* a = node->first_attribute("allow-multiple-selection"))
        list->mAllowMultipleSelection = xml_tools::GetBool(a, element);
    // The attribute is stored inverted: true gives 0, so a command click that adds an item leaves
    // the active index where it was. False, like the default, gives 1 and makes the added item
    // active.
    if (const auto* a = node->first_attribute("multi-select-order"))
        list->mActiveFollowsAddedItem = xml_tools::GetBool(a, element) ? 0u : 1u;
    if (const auto* a = node->first_attribute("active-color"))
        list->SetActiveColour(VColour::GetColourFromAttribute(a, shared));
    return list;
}

// The child is looked up by the item's own name: for an item "Songs_Item_2" it is
// "Songs_Item_2_Clean". Null when the item is null or has no such child.
SmartComponent* SCList::FindCleanChild(const SmartComponent* component)
{
    if (component == nullptr)
        return nullptr;
    return component->FindChild(component->getName().toStdString() + "_Clean", false, 1);
}

void SCList::SetActiveColour(juce::Colour colour) noexcept
{
    // ARGB 0 means "no active colour" and turns HighlightItem and Unhighlight into no-ops. Another
    // colour with zero alpha, such as 0x00FFFFFF, still counts as set.
    mActiveColour = colour;
    mHasActiveColour = colour.getARGB() != 0u;
}

// Null for -1 and for indices past the end, so callers can pass an unchecked index and test the
// result.
SmartComponent* SCList::GetItem(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mItems.size())
        return nullptr;
    return mItems[static_cast<std::size_t>(index)].component;
}

// ---------------------------------------------------------------- items

void SCList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string prefix = getName().toStdString() + "_Item_";
    // Names count from 1 and records from 0, so "_Item_1" gets index 0. The search stops at the
    // first gap: with _Item_1, _Item_2 and _Item_4 present, two items are taken.
    for (int n = 1;; ++n)
    {
        SmartComponent* item = FindChild(prefix + std::to_string(n), false, 1);
        if (item == nullptr)
            break;
        // Loaded children are recorded as not owned, so RemoveAllItems detaches them but does not
        // delete them.
        mItems.push_back({true, item, false});
        ++mVisibleItemCount;
        item->AddListener(this);
        // The clean child needs its own listener entry for its clicks to reach ComponentClicked.
        if (SmartComponent* clean = FindCleanChild(item))
            clean->AddListener(this);
    }
}

// Takes ownership: the component is released to a raw pointer and its record marked as owned,
// which makes RemoveAllItems delete it. The item goes below the last record and gets the list's
// width but keeps its own height.
void SCList::AddItem(std::unique_ptr<SmartComponent> component, bool shown)
{
    if (component == nullptr)
    {
        GetLogger().Log("gui", CLog::Warning, "Attemp to insert a nullptr in SCList ", GetListenerName());
        return;
    }
    int y = 0;
    if (!mItems.empty() && mItems.back().component != nullptr)
        y = mItems.back().component->getBottom();
    SmartComponent* item = component.release();
    item->setBounds(0, y, getWidth(), item->getHeight());
    item->setVisible(shown);
    addChildComponent(item);
    mItems.push_back({shown, item, true});
    item->AddListener(this);
    // The list only grows here. With a height of 100 and a last item ending at 90, a shown item 30
    // high ends at 120, and the list becomes 120 high.
    if (mFitOnChildResize && shown && item->getBottom() > getHeight())
        setBounds(getX(), getY(), getWidth(), item->getBottom());
}

void SCList::RemoveAllItems()
{
    // The records go first: deleting an item reports back to this list.
    std::vector<Item> items;
    items.swap(mItems);
    for (const Item& item : items)
    {
        if (item.component == nullptr)
            continue;
        // Listeners come off while the item still exists, since the clean child is found through
        // it and may go with it.
        item.component->RemoveListener(this);
        removeChildComponent(item.component);
        if (SmartComponent* clean = FindCleanChild(item.component))
            clean->RemoveListener(this);
        if (item.owned)
            delete item.component;
    }
    mSelected.clear();
}

// Stacks the visible items from index first downwards, starting at the bottom edge of the item
// before it, and ends the list at the last one. With heights 20, 30 and 40 and the middle item
// hidden, a call with 0 puts the third at y 20 and makes the list 60 high.
void SCList::ReorganizeToFit(std::int32_t first)
{
    if (first < 0 || mReorganizing)
        return;
    // Set until the list's own setBounds has returned: moving items and resizing the list can
    // report resizes back to ComponentResized, which would otherwise start another pass inside
    // this one.
    mReorganizing = true;
    mVisibleItemCount = 0;
    int y = 0;
    if (first > 0)
    {
        const SmartComponent* previous = GetItem(first - 1);
        if (previous == nullptr)
        {
            GetLogger().Log(
                "gui", CLog::Error, DeclarativeUI::GuiLogLocation("SCList", __LINE__, "ReorganizeToFit"),
                "SCList: ReorganizeToFit called with invalid index ", first, " (size = ", mItems.size(), ")");
            // The early return has to clear the flag itself. Left set, it would make later calls
            // return at once.
            mReorganizing = false;
            return;
        }
        y = previous->getBottom();
    }
    for (std::size_t i = static_cast<std::size_t>(first); i < mItems.size(); ++i)
    {
        const Item& item = mItems[i];
        // isVisible is the item's own flag, not that of its parents, so the layout also works
        // while the list itself is hidden.
        if (!item.shown || item.component == nullptr || !item.component->isVisible())
            continue;
        ++mVisibleItemCount;
        if (item.component->getY() != y)
            item.component->setBounds(item.component->getX(), y, item.component->getWidth(),
                                      item.component->getHeight());
        y += item.component->getHeight();
    }
    setBounds(getX(), getY(), getWidth(), y);
    mReorganizing = false;
}

void SCList::UpdateChildBounds()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::UpdateChildBounds();
        return;
    }
    // In fit mode items take over only the list's width. Their position and height stay, because
    // ReorganizeToFit derives the list's height from them.
    for (const Item& item : mItems)
        if (item.component != nullptr)
            item.component->setBounds(item.component->getX(), item.component->getY(), getWidth(),
                                      item.component->getHeight());
    ResizeDrawables();
    DeclarativeUI::SignalSlotEntry entry;
    // A slot connected to the first signal may delete the list, so the pointer is tested before
    // each lookup.
    const juce::Component::SafePointer<SCList> self(this);
    for (const char* name : {"HeightChanged", "WidthChanged"})
        if (self != nullptr && GetSignal(name, entry))
            if (auto* signal =
                    boost::any_cast<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>*>(&entry.value))
                (**signal)(std::string(name) == "HeightChanged" ? getHeight() : getWidth());
}

// Restacks from the resized item on, as the items above it keep their places. Components that are
// not items, such as a clean child, match no record and change nothing.
void SCList::ComponentResized(SmartComponent* component)
{
    if (component == nullptr || !mFitOnChildResize || mReorganizing)
        return;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].component == component)
        {
            ReorganizeToFit(static_cast<std::int32_t>(i));
            return;
        }
}

// Uses the request to keep the visible count and never refuses it. A request that changes nothing
// is not counted, and the test for zero keeps the unsigned count from wrapping.
bool SCList::AllowVisibilityChange(SmartComponent* component, bool visible)
{
    if (component != nullptr && visible != component->isVisible())
    {
        if (visible)
            ++mVisibleItemCount;
        else if (mVisibleItemCount > 0)
            --mVisibleItemCount;
    }
    return true;
}

void SCList::ComponentBeingDeleted(SmartComponent* component)
{
    // Only the deleted item's record goes; the indices after it move up.
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        if (mItems[i].component != component)
            continue;
        const auto index = static_cast<std::int32_t>(i);
        mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(i));
        // Selected indices above the deleted one drop by one. With 1, 3 and 4 selected and 3
        // active, deleting item 3 leaves 1 and 3 selected and no active item. No signal is sent.
        std::vector<std::int32_t> kept;
        for (std::int32_t selected : mSelected)
            if (selected != index)
                kept.push_back(selected > index ? selected - 1 : selected);
        mSelected = kept;
        if (mActiveIndex == index)
            mActiveIndex = -1;
        else if (mActiveIndex > index)
            --mActiveIndex;
        return;
    }
}

// ---------------------------------------------------------------- selection

void SCList::HighlightItem(std::int32_t index)
{
    SmartComponent* item = GetItem(index);
    if (!mHasActiveColour || item == nullptr)
        return;
    // Unless SetNormalColour gave one, the normal colour is read from the item before it is
    // painted active. Read afterwards, it would be the active colour, and Unhighlight would have
    // nothing to go back to. One normal colour serves all items.
    if (mNormalColour.getARGB() == 0u)
        mNormalColour = item->GetBackgroundColour();
    item->SetBackgroundColour(mActiveColour);
    item->repaint();
}

void SCList::Unhighlight(std::int32_t index)
{
    SmartComponent* item = GetItem(index);
    if (!mHasActiveColour || item == nullptr)
        return;
    item->SetBackgroundColour(mNormalColour);
    item->repaint();
}

void SCList::EmitLastActive()
{
    mLastActiveSignal(getName().toStdString(), mActiveIndex);
}

// Adds to the selection without clearing it or looking for duplicates, so a caller that wants a
// single selection runs ClearSelection first. Passing false for notify lets a caller select
// several items and send one signal at the end.
void SCList::SelectItem(std::int32_t index, bool notify)
{
    HighlightItem(index);
    mActiveIndex = std::clamp(index, -1, static_cast<std::int32_t>(mItems.size()));
    mSelected.push_back(mActiveIndex);
    if (notify)
        EmitLastActive();
}

// Sends no signal. The colours are reset first because mSelected is the only record of which items
// were highlighted.
void SCList::ClearSelection()
{
    for (std::int32_t index : mSelected)
        Unhighlight(index);
    mSelected.clear();
    mActiveIndex = -1;
}

// Adds an unselected index or takes a selected one out. When the last one goes, the selection is
// cleared without a signal; the other changes report the active index.
void SCList::Toggle(std::int32_t index)
{
    const auto found = std::find(mSelected.begin(), mSelected.end(), index);
    if (found == mSelected.end())
    {
        if (mActiveFollowsAddedItem == 1)
            SelectItem(index, true);
        else
        {
            mSelected.push_back(index);
            EmitLastActive();
        }
        return;
    }
    // With empty selections disallowed, the only selected item stays selected.
    if (mSelected.size() == 1 && !mAllowEmptySelection)
        return;
    Unhighlight(index);
    mSelected.erase(found);
    if (mSelected.empty())
    {
        ClearSelection();
        return;
    }
    // The active place passes to the most recently added of the remaining items: with 2, 5 and 7
    // selected in that order and 7 active, removing 7 makes 5 active.
    if (index == mActiveIndex || mActiveFollowsAddedItem == 1)
        mActiveIndex = mSelected.back();
    EmitLastActive();
}

void SCList::ComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    GuardGuiCallback("ComponentClicked", this,
                     [this, component, &event]
                     {
                         // The walk goes on after a match: a component may be an item and
                         // another item's clean child.
                         for (std::size_t i = 0; i < mItems.size(); ++i)
                         {
                             const auto index = static_cast<std::int32_t>(i);
                             SmartComponent* item = mItems[i].component;
                             if (item == nullptr)
                                 continue;
                             if (component == FindCleanChild(item))
                             {
                                 // A click on the clean child reports the item's index and leaves
                                 // the selection alone.
                                 mCleanItemSignal(getName().toStdString(), index);
                                 continue;
                             }
                             if (component != item)
                                 continue;
                             // Copied because ClearSelection resets mActiveIndex to -1 while the
                             // shift range still needs the old value.
                             const std::int32_t active = mActiveIndex;
                             if (event.mods.isCommandDown() && mAllowMultipleSelection)
                                 Toggle(index);
                             else if (event.mods.isShiftDown() && mAllowMultipleSelection && active >= 0)
                             {
                                 ClearSelection();
                                 for (std::int32_t j = std::min(index, active); j <= std::max(index, active);
                                      ++j)
                                     if (j != active)
                                         SelectItem(j, false);
                                 // The anchor is selected last, so it stays active and the next
                                 // shift click extends from the same item. With 2 active and 5
                                 // clicked, 3, 4 and 5 are selected silently, then 2 with the one
                                 // signal.
                                 SelectItem(active, true);
                             }
                             else
                             {
                                 ClearSelection();
                                 SelectItem(index, true);
                             }
                             // A slot connected to the signal may have changed the items.
                             if (i >= mItems.size())
                                 return;
                         }
                     });
}

bool SCList::keyPressed(const juce::KeyPress&)
{
    // The key argument is ignored: the keys' current state is polled, and the first one found down
    // in this order wins. False lets JUCE offer the key to the parent component.
    for (int code : {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey,
                     juce::KeyPress::pageDownKey})
        if (juce::KeyPress::isKeyCurrentlyDown(code))
            return NavigateWithKey(code);
    return false;
}

bool SCList::NavigateWithKey(int keyCode)
{
    const std::int32_t a = mActiveIndex;
    // Downward moves stop at the smaller of the record count and the visible count. A page is a
    // tenth of that, rounded up: with 25 items the step is 3, so page down goes from 4 to 7.
    const auto m = static_cast<std::int32_t>(std::min<std::uint64_t>(mItems.size(), mVisibleItemCount));
    const auto step = static_cast<std::int32_t>(std::ceil(static_cast<float>(m) * 0.1f));
    std::int32_t next = 0;
    const char* word = nullptr;
    if (keyCode == juce::KeyPress::upKey)
    {
        // With nothing active, a is -1, and both the up and the down key lead to item 0 of a
        // non-empty list.
        next = std::max(a - 1, 0);
        word = "Upkey";
    }
    else if (keyCode == juce::KeyPress::downKey)
    {
        next = std::min(a + 1, m - 1);
        word = "Downkey";
    }
    else if (keyCode == juce::KeyPress::pageUpKey)
    {
        next = std::max(a - step, 0);
        word = "pageUpKey";
    }
    else if (keyCode == juce::KeyPress::pageDownKey)
    {
        next = std::min(a + step, m - 1);
        word = "pageDownKey";
    }
    else
        return false;
    // An empty list has nothing to select, whichever way the key points.
    if (m == 0)
        next = -1;
    GuardGuiCallback("keyPressed", this,
                     [this, next]
                     {
                         // Navigation collapses a multiple selection to the one new item.
                         ClearSelection();
                         SelectItem(next, true);
                     });
    // Logged after the selection, so the index shown is the one moved to rather than the one left.
    GetLogger().Log("gui", CLog::Notice, word, " pressed on SCList ", getName().toStdString(),
                    ", current idx = ", mActiveIndex);
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
