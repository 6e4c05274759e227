/*
 * Shows the rows of a row source as a scrolling list with hover, single or multiple selection,
 * arrow keys and row dragging. Geometry scales with the current width against the width found at
 * load time, so nothing is painted before UpdateAfterChildrenLoading has run. A click or arrow key
 * first changes mSelection and tells the listeners, then passes through StartClickCommit to
 * timerCallback, at once or after the double-click time, where ActivateSelectedRow reports the
 * row. Selection, hover and the waiting click are kept as row indices; Refresh, to be called when
 * the rows change, moves or drops the waiting click and resizes the list.
 */
#include "jucevelkarolib/src/widgets/lists/ResultList.h"
#include "jucevelkarolib/src/widgets/lists/RowTextFit.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/widgets/sliders/ISliderAttribute.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;

namespace
{

juce::Colour ResultListHalfAlpha(juce::Colour colour)
{
    // Rounded to the nearest step: an alpha of 255 gives 127.5 and so 128, and 128 gives 64.
    const int alpha = std::min(255, static_cast<int>(std::lround(colour.getAlpha() * 0.5)));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

juce::Font ResultListTypeface(const std::string& name, float height)
{
    try
    {
        return VFont::GetInstance()->GetFont(name).withHeight(height);
    }
    catch (const std::exception&)
    {
        // A missing font is logged by the font cache; the list keeps drawing.
        return juce::Font(height);
    }
}

} // namespace

// The font size is stored as given and becomes a fraction of the width only in
// UpdateAfterChildrenLoading; GetFont multiplies by the width, so its result has no meaning before
// that.
ResultList::ResultList(const std::string& name, const SResultListInfos& infos, ISRows& rows)
    : SmartComponent(name), mRowSource(rows), mTextHoverColour(infos.textHoverColour),
      mTextActiveColour(infos.textActiveColour), mTextGreyColour(infos.textGreyColour),
      mBgHoverColour(infos.bgHoverColour), mBgActiveColour(infos.bgActiveColour), mBarColour(infos.barColour),
      mFontName(infos.font), mFontSize(infos.fontSize), mRowHeight(infos.rowHeight), mPadding(infos.padding),
      mNonClickableIcon(infos.nonClickableIcon)
{
    // Without keyboard focus keyPressed would not receive the arrow and delete keys.
    setWantsKeyboardFocus(true);
}

ResultList::~ResultList()
{
    // The timers stop before the members go, so no callback can reach a half-destroyed list. A
    // click still waiting for its commit is dropped without an answer.
    stopTimer(kClickTimer);
    stopTimer(kTextScrollTimer);
    ReleaseSlotConnections();
}

void ResultList::AddListListener(IListener* listener)
{
    // The listeners form a set, so one added twice is told once and a single removal is enough.
    if (listener != nullptr)
        mListeners.insert(listener);
}

void ResultList::RemoveListListener(IListener* listener)
{
    mListeners.erase(listener);
}

// ---------------------------------------------------------------- geometry

int ResultList::GetRowHeight() const
{
    // Until loading has fixed the design width, the current width stands in for it and the row
    // height comes out unscaled. Afterwards it grows with the list: a height of 30 at a design
    // width of 400 becomes 600 * 30 / 400 = 45 at a width of 600. The fraction is cut off.
    const int design = mDesignWidth > 0 ? mDesignWidth : getWidth();
    if (design <= 0)
        return 0;
    return static_cast<int>(static_cast<float>(getWidth()) * mRowHeight / static_cast<float>(design));
}

int ResultList::GetRowAt(int y) const
{
    const int height = GetRowHeight();
    if (height <= 0 || y < 0)
        return -1;
    const int row = y / height;
    // Extra rows below the source's own count as hits, so a result can be equal to or above
    // GetRowCount. Callers that read or select a row must check for that themselves.
    return row < mRowSource.GetRowCount() + mExtraRows ? row : -1;
}

int ResultList::GetRowY(int row) const
{
    if (row >= 0 && row < mRowSource.GetRowCount() + mExtraRows)
        return row * GetRowHeight();
    // An unknown row yields the top of the list, which makes ScrollToRow(-1) a scroll towards the
    // start.
    return 0;
}

int ResultList::PaddingPixels() const
{
    // mPadding is a fraction of the width: 0.025 at a width of 400 gives 10 pixels.
    return static_cast<int>(static_cast<float>(getWidth()) * mPadding);
}

juce::Font ResultList::GetFont() const
{
    return ResultListTypeface(mFontName, static_cast<float>(getWidth()) * mFontSize);
}

int ResultList::GetFirstVisibleRow() const
{
    if (mZoomable == nullptr)
        return 0;
    const int height = GetRowHeight();
    if (height <= 0)
        return 0;
    const int q1 = mZoomable->GetViewArea().getY() / height;
    const int limit = mRowSource.GetRowCount() + mExtraRows;
    // Starts one row before the one at the view's top edge: with rows of 50 and a view starting at
    // 250, q1 is 5 and the result 4. At the very top this gives -1, which the clamp turns into 0.
    const int first = q1 >= 0 && q1 < limit ? q1 - 1 : 0;
    return std::clamp(first, 0, mRowSource.GetRowCount());
}

int ResultList::GetLastVisibleRow() const
{
    const int count = mRowSource.GetRowCount();
    if (mZoomable == nullptr)
        return count;
    const int height = GetRowHeight();
    if (height <= 0)
        return 0;
    const juce::Rectangle<int> view = mZoomable->GetViewArea();
    const int q2 = (view.getY() + view.getHeight() - 1) / height;
    const int limit = count + mExtraRows;
    // The result is one past the last row to draw, for loops of the form row < last. With rows of
    // 50 and a view from 250 to 450, q2 is 449 / 50 = 8 and the result 9. The clamp keeps extra
    // rows out, since the source has no texts for them.
    const int last = q2 >= 0 && q2 < limit ? q2 + 1 : 0;
    return std::clamp(last, 0, count);
}

int ResultList::GetColumnTextWidth(int column)
{
    if (column < 0 || column >= static_cast<int>(mColumns.size()))
        return 0;
    return mColumns[static_cast<std::size_t>(column)].textWidth;
}

void ResultList::ResizeToFitRows()
{
    // An empty list keeps the height of one row, so the component does not collapse to nothing.
    const int rows = std::max(1, mRowSource.GetRowCount() + mExtraRows);
    setBounds(getX(), getY(), getWidth(), GetRowHeight() * rows);
}

void ResultList::ScrollToRow(int row)
{
    // The border of three rows keeps neighbours of the target in view, and INT_MAX lets the view
    // get there in one step.
    ScrollToRow(row, 3 * GetRowHeight(), INT_MAX);
}

void ResultList::ScrollToRow(int row, int border, int maxSpeed)
{
    if (mZoomable == nullptr)
        return;
    const int target = GetRowY(row);
    const juce::Rectangle<int> view = mZoomable->GetViewArea();
    // autoScroll expects a pointer position inside the view and moves the content when that lies
    // within border of an edge; the row's top plays the pointer here. With a border of 150, a row
    // at 200 and a view starting at 160, the position is 40, so the view moves up by 110 and the
    // row ends 150 below the top edge. maxSpeed caps the distance of one call.
    mZoomable->GetViewport().autoScroll(-view.getX(), target - view.getY(), border, maxSpeed);
}

void ResultList::UpdateChildBounds()
{
    // The height has to be right before ScrollToRow, because the viewport limits scrolling to the
    // content's bounds.
    ResizeToFitRows();
    SmartComponent::UpdateChildBounds();
    // A layout change brings the first selected row back into view, or the top when nothing is
    // selected. Refresh switches this off, so that new rows do not pull the list away from where
    // the user has scrolled.
    if (!mSuppressScrollToSelection)
        ScrollToRow(mSelection.empty() ? 0 : mSelection.front());
    LayOutResultListColumns(mColumns, getWidth(), PaddingPixels());
}

void ResultList::Refresh()
{
    // The old hover index may now belong to another row; the next mouse move finds the hovered row
    // afresh.
    mHoverRow = -1;
    // Comes before the layout and the ListChanged signal, so that a waiting click already refers
    // to the new row numbers when others react to the change.
    FollowClickedRow();
    mSuppressScrollToSelection = true;
    UpdateChildBounds();
    mSuppressScrollToSelection = false;
    repaint();
    mListChanged();
}

void ResultList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mDesignWidth = getWidth();
    // Turns the font size into a fraction of the width: 14 at a width of 400 becomes 0.035, which
    // GetFont turns into 21 at a width of 600. This must happen once only, as a second call would
    // divide the fraction again.
    if (getWidth() > 0)
        mFontSize /= static_cast<float>(getWidth());
    mBuilt = true;
    UpdateChildBounds();
}

void ResultList::FindZoomable()
{
    // Only the direct parent is considered, and only when its attached name is this list's name.
    // Without a zoomable component the scrolling methods do nothing and the visible range is the
    // whole list.
    if (auto* zoomable = dynamic_cast<ZoomableComponent*>(getParentComponent()))
        if (zoomable->GetAttachedName() == getName().toStdString())
            mZoomable = zoomable;
}

void ResultList::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    FindZoomable();
}

void ResultList::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    FindZoomable();
}

// ---------------------------------------------------------------- selection

bool ResultList::IsSelected(int row) const
{
    // mSelection is a vector in the order of selection, not sorted: its last entry serves as the
    // anchor for Shift-clicks and arrow keys, its first as the scroll target of UpdateChildBounds.
    return std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end();
}

void ResultList::AddToSelection(int row)
{
    // Keeps out duplicates and rows outside the source, extra rows included, so the range loops of
    // the Shift selection can call this without checks of their own.
    if (row < 0 || row >= mRowSource.GetRowCount() || IsSelected(row))
        return;
    mSelection.push_back(row);
    repaint();
}

void ResultList::RemoveFromSelection(int row)
{
    const auto found = std::find(mSelection.begin(), mSelection.end(), row);
    if (found != mSelection.end())
        mSelection.erase(found);
    repaint();
}

void ResultList::ClearSelection()
{
    mSelection.clear();
    mHighlightedRow = -1;
    repaint();
}

void ResultList::SetSelection(const std::vector<int>& rows, bool scrollToIt)
{
    if (scrollToIt)
    {
        // Decided before mSelection is replaced, since it compares with the old selection: setting
        // the same single row again does not scroll. Several rows do not scroll either, and an
        // empty selection returns the view to the top while keeping its horizontal position.
        if (rows.size() == 1 && rows != mSelection)
            ScrollToRow(rows.front());
        else if (rows.empty() && mZoomable != nullptr)
            mZoomable->SetViewPosition(mZoomable->GetViewArea().getX(), 0);
    }
    mSelection.clear();
    for (int row : rows)
        if (!IsSelected(row))
            mSelection.push_back(row);
    // The highlight is drawn like a hovered row and gives way to a real selection; an empty
    // selection leaves it standing.
    if (!mSelection.empty())
        mHighlightedRow = -1;
    repaint();
}

void ResultList::SetHighlightedRow(int row)
{
    mHighlightedRow = row;
    if (row >= 0)
        ScrollToRow(row);
    repaint();
}

bool ResultList::IsRowSelectable(int)
{
    return true;
}

// ---------------------------------------------------------------- listeners

namespace
{

// Listeners may leave the set while they are told.
template <typename Call>
void ForEachResultListListener(const std::set<ResultList::IListener*>& set, Call call)
{
    // Iterates over a copy because a listener may remove itself or others during its call, which
    // would invalidate an iterator into the set. The lookup before each call skips those removed
    // meanwhile; one added meanwhile is first told next time.
    const std::vector<ResultList::IListener*> listeners(set.begin(), set.end());
    for (ResultList::IListener* listener : listeners)
        if (set.count(listener) != 0)
            call(*listener);
}

} // namespace

void ResultList::NotifyDeleteRequested(const std::vector<int>& rows)
{
    ForEachResultListListener(mListeners, [&](IListener& l) { l.OnDeleteRequested(rows); });
}

void ResultList::NotifyCustomEvent(int first, int second, bool flag)
{
    ForEachResultListListener(mListeners, [&](IListener& l) { l.OnCustomEvent(first, second, flag); });
}

void ResultList::NotifyRowActivated(int row, int how)
{
    ForEachResultListListener(mListeners, [&](IListener& l) { l.OnRowActivated(row, how); });
}

void ResultList::NotifySelectionChanged(const std::vector<int>& rows)
{
    ForEachResultListListener(mListeners, [&](IListener& l) { l.OnSelectionChanged(rows); });
}

void ResultList::NotifyRowHovered(int row)
{
    ForEachResultListListener(mListeners, [&](IListener& l) { l.OnRowHovered(row); });
}

// ---------------------------------------------------------------- clicks

void ResultList::StartClickCommit()
{
    // With deferral the commit waits kDoubleClickMs for a second click. The key is taken only in
    // this case, because only then can the rows change between the click and its commit. Without
    // deferral the commit runs before this method returns.
    if (mDeferSingleClick)
    {
        mClickedKey = RowKey(mClickedRow);
        startTimer(kClickTimer, kDoubleClickMs);
    }
    else
        timerCallback(kClickTimer);
}

void ResultList::ForgetClick()
{
    mDoubleClickFlag = false;
    mPopupFlag = false;
    mCommandFlag = false;
    mShiftFlag = false;
    mClickedRow = -1;
    mClickX = 0;
    mClickedKey.clear();
}

// Names a row by its content rather than its index: the source's identity if it has one, otherwise
// the texts of all columns. Rows without an identity but with equal texts cannot be told apart.
std::vector<std::string> ResultList::RowKey(int row) const
{
    std::string identity = mRowSource.GetRowIdentity(row);
    if (!identity.empty())
        return {std::move(identity)};
    std::vector<std::string> texts;
    texts.reserve(mColumns.size());
    for (std::size_t column = 0; column < mColumns.size(); ++column)
        texts.push_back(mRowSource.GetText(row, static_cast<int>(column)));
    return texts;
}

// The rows changed while a click waits for its commit (a search's answer
// came in): the click goes with the row it was made on, which the rows'
// identities (or texts) tell apart, also when its texts changed, and is
// dropped when that row left; the row now in its place was never clicked.
void ResultList::FollowClickedRow()
{
    if (!isTimerRunning(kClickTimer) || RowKey(mClickedRow) == mClickedKey)
        return;
    // The first row with the key wins. If row 5 was clicked and three rows were inserted above it,
    // the match is found at 8 and the commit goes there.
    const int count = mRowSource.GetRowCount();
    for (int row = 0; row < count; ++row)
        if (RowKey(row) == mClickedKey)
        {
            mClickedRow = row;
            return;
        }
    stopTimer(kClickTimer);
    ForgetClick();
}

void ResultList::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    GuardGuiCallback("mouseUp", this,
                     [this, &event]
                     {
                         // The release that ends a drag is not a click; it only makes the list
                         // ready for the next gesture.
                         if (mDragInProgress)
                         {
                             mDragInProgress = false;
                             return;
                         }
                         const int row = GetRowAt(event.getPosition().y);
                         const std::int64_t now = juce::Time::currentTimeMillis();
                         // A click of the other button is a click of its own,
                         // never the second of a double click: one still
                         // waiting for its second is answered first. Where
                         // clicks wait for a second, one answered already
                         // (the pointer left the list) is no first click for
                         // either button.
                         const bool popup = event.mods.isPopupMenu();
                         const bool otherButton = popup != mLastClickPopup;
                         if (otherButton && isTimerRunning(kClickTimer))
                             timerCallback(kClickTimer);
                         const bool firstWaits = !mDeferSingleClick || isTimerRunning(kClickTimer);
                         if (!otherButton && firstWaits && now - mLastClickMs < kDoubleClickMs)
                         {
                             // With deferral the first click's timer is still running and will
                             // report the double click for the row clicked first, so this release
                             // ends here. Without it the first click is already answered, and this
                             // one continues below as a click of its own, whose immediate commit
                             // carries the flag.
                             mDoubleClickFlag = true;
                             if (row == -1 || mDeferSingleClick)
                                 return;
                         }
                         else if (row == -1)
                             return;
                         // The extra rows below the source's own take no clicks.
                         if (row >= mRowSource.GetRowCount())
                             return;
                         // The click is kept in members rather than passed along, because its
                         // commit may run later from the timer, when the event is gone.
                         mLastClickMs = now;
                         mLastClickPopup = popup;
                         mPopupFlag = popup;
                         mClickedRow = row;
                         mClickX = event.getPosition().x;
                         // A modifier counts if it is down now or was down in the event, so a key
                         // released just before this code runs is not missed.
                         const juce::ModifierKeys current = juce::ModifierKeys::getCurrentModifiersRealtime();
                         mCommandFlag = current.isCommandDown() || event.mods.isCommandDown();
                         mShiftFlag = current.isShiftDown() || event.mods.isShiftDown();

                         if (mMultiSelection && mCommandFlag)
                         {
                             if (IsSelected(row))
                                 RemoveFromSelection(row);
                             else
                                 AddToSelection(row);
                         }
                         else if (mMultiSelection && mShiftFlag && !mSelection.empty())
                         {
                             // The row selected last is the anchor. With row 2 selected, a
                             // Shift-click on 5 gives 2 to 5, after which 5 is the anchor and a
                             // Shift-click on 7 gives 5 to 7. Going upwards from 5 to 2 also adds
                             // in ascending order, so 5 stays the anchor.
                             const int anchor = mSelection.back();
                             mSelection.clear();
                             for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
                                 AddToSelection(r);
                             repaint();
                         }
                         else
                         {
                             // Such a row leaves the selection alone and announces no change. Its
                             // commit still runs, where ActivateSelectedRow stops short of the
                             // listeners, but a double click on it still sends ListDoubleClicked.
                             if (!IsRowSelectable(row))
                             {
                                 StartClickCommit();
                                 return;
                             }
                             // A row with an empty first column counts as a blank line: a plain
                             // click neither selects nor commits it.
                             if (mRowSource.GetText(row, 0).empty())
                                 return;
                             ClearSelection();
                             AddToSelection(row);
                         }
                         // Listeners hear of the new selection before they hear of the activation
                         // that follows from it.
                         NotifySelectionChanged(mSelection);
                         StartClickCommit();
                     });
}

void ResultList::timerCallback(int timerId)
{
    if (timerId == kClickTimer)
    {
        // Also called directly to commit a click early, so the timer has to stop or the same click
        // would be committed twice. Stopping it first also means that a Refresh made by a listener
        // finds no waiting click to follow.
        stopTimer(kClickTimer);
        const bool doubleClick = mDoubleClickFlag;
        // The codes passed on are 0 for a double click, 1 for a plain click or an arrow key and 2
        // for a popup click.
        ActivateSelectedRow(doubleClick ? 0 : (mPopupFlag ? 2 : 1));
        if (doubleClick)
            mListDoubleClicked();
        // Comes last because ActivateSelectedRow still reads the clicked row and the modifier
        // flags.
        ForgetClick();
        return;
    }
    if (timerId == kTextScrollTimer)
    {
        // One round is a pause, the movement and a second pause at the end. With a pause of 500, a
        // duration of 800 and an overflow of -40, an elapsed time of 900 gives a progress of 0.5
        // and an offset of -20; past 1800 the round starts again at 0.
        const float progress =
            mScrollDuration > 0.0f
                ? std::clamp((mScrollElapsed - mScrollPauseMs) / mScrollDuration, 0.0f, 1.0f)
                : 0.0f;
        ApplyTextOffset(mScrolledRow, static_cast<int>(progress * static_cast<float>(mLargestOverflow)));
        mScrollElapsed += static_cast<float>(mScrollTickMs);
        if (mScrollElapsed > mScrollPauseMs + mScrollPauseMs + mScrollDuration)
            mScrollElapsed = 0.0f;
    }
}

void ResultList::ActivateSelectedRow(int how)
{
    const int row = mClickedRow;
    if (mRowSource.GetText(row, 0).empty())
        return;
    if (how == 0)
    {
        if (IsRowSelectable(row))
            NotifyRowActivated(row, 0);
        return;
    }
    // Popup clicks reach the listeners as activations only where the list allows it; the selection
    // has already changed by then.
    if (how == 2 && !mPopupClickActivates)
        return;
    // A click that builds up a multiple selection activates nothing. A double click has been
    // handled above and is not held back by modifiers.
    if (mMultiSelection && (mCommandFlag || (mShiftFlag && !mSelection.empty())))
        return;
    if (!IsRowSelectable(row))
        return;
    // The long text of the row starts over with its pause.
    mScrollElapsed = 0.0f;
    NotifyRowActivated(row, how);
}

// ---------------------------------------------------------------- keyboard

bool ResultList::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        if (!mDeleteKeyAllowed)
            return false;
        // A copy, because a listener that deletes rows may change mSelection while others still
        // have to be told.
        const std::vector<int> rows = mSelection;
        NotifyDeleteRequested(rows);
        return true;
    }
    const bool up = key.getKeyCode() == juce::KeyPress::upKey;
    const bool down = key.getKeyCode() == juce::KeyPress::downKey;
    if (!up && !down)
        return false;
    const int count = mRowSource.GetRowCount();
    if (count <= 0)
        return false;
    int row = 0;
    if (!mSelection.empty())
    {
        // Moves on from the row selected last and wraps at both ends. With 10 rows, down from 9
        // gives 10 unwrapped, row 0 and a jump of 10, so the scroll limit is ten rows. An ordinary
        // step has a jump of 0 and is limited to one and a half rows, which keeps the movement
        // smooth.
        const int unwrapped = mSelection.back() + (up ? -1 : 1);
        row = unwrapped < 0 ? count - 1 : (unwrapped >= count ? 0 : unwrapped);
        const int jump = std::abs(unwrapped - row);
        const float factor = jump < 2 ? 1.5f : static_cast<float>(jump);
        const int height = GetRowHeight();
        ScrollToRow(row, 3 * height, static_cast<int>(factor * static_cast<float>(height)));
    }
    // Modifiers left from an earlier click would make ActivateSelectedRow take the key for a
    // multiple selection step and stay silent.
    mPopupFlag = false;
    mCommandFlag = false;
    mShiftFlag = false;
    mClickedRow = row;
    mClickX = 0;
    mSelection = {row};
    mHighlightedRow = -1;
    NotifySelectionChanged(mSelection);
    // Drops the commit of the previous step. With deferral, quick presses therefore activate only
    // the row where they come to rest.
    stopTimer(kClickTimer);
    StartClickCommit();
    repaint();
    return true;
}

// ---------------------------------------------------------------- hover

void ResultList::RepaintRow(int row)
{
    const int height = GetRowHeight();
    if (row >= 0 && height > 0)
        repaint(0, row * height, getWidth(), height);
}

void ResultList::ResetTextOffsets()
{
    std::fill(mTextOffsets.begin(), mTextOffsets.end(), 0);
}

void ResultList::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    const int under = GetRowAt(event.getPosition().y);
    const int hovered = under < 0 ? 0 : std::min(under, mRowSource.GetRowCount());
    if (hovered == mHoverRow)
        return;
    // The offsets belong to mScrolledRow, so they are cleared before it changes; otherwise the
    // newly hovered row would be drawn with the shift of the old one.
    stopTimer(kTextScrollTimer);
    ResetTextOffsets();
    mScrolledRow = hovered;
    RepaintRow(mHoverRow);
    RepaintRow(hovered);
    mHoverRow = hovered;
    PrepareTextScroll();
    // The first extra row is hovered under the index GetRowCount, which is no row of the source,
    // so listeners get -1 for it.
    NotifyRowHovered(under == mRowSource.GetRowCount() ? -1 : under);
}

void ResultList::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    // A click waiting to learn whether a second one follows is answered
    // once the pointer leaves: no second click on this list can come before
    // the pointer's next gesture elsewhere (closing the list, a knob's drag),
    // which the row's load would otherwise land after and undo.
    if (isTimerRunning(kClickTimer))
        GuardGuiCallback("mouseExit", this, [this] { timerCallback(kClickTimer); });
    if (mHoverRow == -1)
        return;
    stopTimer(kTextScrollTimer);
    ResetTextOffsets();
    RepaintRow(mHoverRow);
    mHoverRow = -1;
    NotifyRowHovered(-1);
}

void ResultList::PrepareTextScroll()
{
    mLargestOverflow = 0;
    const juce::Font font = GetFont();
    for (int column = 0; column < static_cast<int>(mColumns.size()); ++column)
    {
        const int width =
            static_cast<int>(std::ceil(font.getStringWidthFloat(mRowSource.GetText(mScrolledRow, column))));
        // Stays at 0 while all texts fit and otherwise holds the largest overflow as a negative
        // number: 100 available for a text of 140 gives -40, and a second column short by 10 does
        // not change that. The column that needs the longest way sets the duration for the whole
        // row.
        mLargestOverflow = std::min(mLargestOverflow, GetColumnTextWidth(column) - width);
    }
    if (mLargestOverflow != 0)
    {
        mScrollElapsed = 0.0f;
        mScrollDuration = static_cast<float>(-mLargestOverflow) * mScrollMsPerPixel;
        startTimer(kTextScrollTimer, mScrollTickMs);
    }
}

void ResultList::ApplyTextOffset(int row, int offset)
{
    // The scroll timer keeps running through a Refresh, so the scrolled row may no longer exist
    // when it ticks.
    if (!mScrollLongTexts || row < 0 || row >= mRowSource.GetRowCount())
        return;
    mTextOffsets.resize(mColumns.size(), 0);
    const juce::Font font = GetFont();
    for (int column = 0; column < static_cast<int>(mColumns.size()); ++column)
    {
        const int available = GetColumnTextWidth(column);
        const int width =
            static_cast<int>(std::ceil(font.getStringWidthFloat(mRowSource.GetText(row, column))));
        // Each column stops at its own end: with an offset of -20, a text that is only 10 too long
        // stays at -10 while a longer one moves on. Columns whose text is narrower than the space
        // keep their 0.
        if (width >= available)
            mTextOffsets[static_cast<std::size_t>(column)] = std::max(available - width, offset);
    }
    RepaintRow(mHoverRow);
}

// ---------------------------------------------------------------- dragging

int ResultList::GetMaxDraggedRows()
{
    return 128;
}

// Receives the picture that mouseDrag has prepared and its offset from the pointer; this
// implementation starts no drag.
void ResultList::StartDrag(juce::DragAndDropContainer*, const juce::Image&, juce::Point<int>) {}

void ResultList::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (!mRowsDraggable || mDragInProgress)
        return;
    GuardGuiCallback(
        "mouseDrag", this,
        [this, &event]
        {
            // Small movements during a press remain a click.
            if (juce::roundToInt(event.getDistanceFromDragStart()) < 7)
                return;
            juce::DragAndDropContainer* container =
                juce::DragAndDropContainer::findParentDragContainerFor(this);
            if (container == nullptr)
                return;
            const int count = mRowSource.GetRowCount();
            // The row pressed: a quick pull has often left it by the time
            // the pointer has gone far enough to start the drag.
            const int row = GetRowAt(event.getMouseDownY());
            if (row < 0 || row >= count)
                return;
            // Set before the remaining checks, so a pull that is given up below is not tried again
            // with every further move, and its release does not count as a click.
            mDragInProgress = true;
            // The modifiers are applied to mSelection only to work out which rows to drag. It is
            // put back before StartDrag, so dragging an unselected row leaves the selection as it
            // was and announces nothing.
            const std::vector<int> saved = mSelection;
            const juce::ModifierKeys mods = event.mods;
            if (mods.isCommandDown())
            {
                if (IsSelected(row))
                    RemoveFromSelection(row);
                else
                    AddToSelection(row);
            }
            else if (mods.isShiftDown() && !mSelection.empty())
            {
                const int anchor = mSelection.back();
                mSelection.clear();
                for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
                    AddToSelection(r);
                repaint();
            }
            else if (!IsSelected(row))
            {
                ClearSelection();
                AddToSelection(row);
            }
            if (GetMaxDraggedRows() < static_cast<int>(mSelection.size()) || mSelection.empty() || count <= 0)
                return;
            mDraggedRows = mSelection;
            // The selection is in the order of clicking; the picture and the dragged rows follow
            // the order of the list.
            std::sort(mDraggedRows.begin(), mDraggedRows.end());
            const int pressed = std::clamp(GetRowAt(event.getMouseDownY()), 0, count);
            const auto found = std::find(mDraggedRows.begin(), mDraggedRows.end(), pressed);
            const int dragged = static_cast<int>(mDraggedRows.size());
            const int k = static_cast<int>(found - mDraggedRows.begin());
            const int w = getWidth();
            const int h = GetRowHeight();
            // At a width of 400 the inset is 10 and the picture 390 wide: the first text spans 10
            // to 200, the second 200 to 390. The sizes are at least 1 because an image cannot be
            // empty.
            const int inset = static_cast<int>(static_cast<float>(w) * 0.025f);
            juce::Image image(juce::Image::ARGB, std::max(1, w - inset), std::max(1, dragged * h), true);
            {
                juce::Graphics g(image);
                g.fillAll(mBgActiveColour.withMultipliedAlpha(0.5f));
                g.setFont(GetFont());
                g.setColour(mTextActiveColour.withMultipliedAlpha(0.6f));
                for (int i = 0; i < dragged; ++i)
                {
                    const int r = mDraggedRows[static_cast<std::size_t>(i)];
                    const int textWidth = w / 2 - inset;
                    g.drawText(mRowSource.GetText(r, 0), inset, i * h, textWidth, h,
                               juce::Justification::centredLeft, true);
                    g.drawText(mRowSource.GetText(r, 1), w / 2, i * h, textWidth, h,
                               juce::Justification::centredLeft, true);
                }
            }
            mSelection = saved;
            repaint();
            // Places the pointer at the middle of the pressed row in the picture: with rows of 50
            // and the pressed row third, k is 2 and the offset 25 - 150 = -125. If a Ctrl-drag has
            // just deselected the pressed row, it is not found, and the last row of the picture is
            // used.
            const int offsetRows = k < dragged ? k + 1 : k;
            StartDrag(container, image,
                      {-juce::roundToInt(event.mouseDownPosition.x), h / 2 - offsetRows * h});
        });
}

// ---------------------------------------------------------------- painting

void ResultList::AdjustRowColours(juce::Colour&, juce::Colour&, int) {}

void ResultList::Paint(juce::Graphics& g)
{
    if (!mBuilt)
        return;
    const int w = getWidth();
    const int h = GetRowHeight();
    const int p = PaddingPixels();
    const int first = GetFirstVisibleRow();
    const int last = GetLastVisibleRow();
    const juce::Rectangle<int> clip = g.getClipBounds();
    g.setColour(GetBackgroundColour());
    g.fillRect(clip);
    if (h <= 0 || w <= 0)
        return;
    // The visible range reaches a little beyond the view, and a hover change invalidates only one
    // row; this test spares the text work for rows that need no drawing.
    auto meetsClip = [&](int row) { return clip.intersects(juce::Rectangle<int>(0, row * h, w, h)); };
    for (int row = first; row < last; ++row)
    {
        if (!meetsClip(row))
            continue;
        if (IsSelected(row))
            g.setColour(mBgActiveColour);
        else if (row == mHoverRow || row == mHighlightedRow)
            g.setColour(mBgHoverColour);
        else
            continue;
        g.fillRect(p, row * h, w, h);
    }
    const juce::Colour text = GetTextColour();
    // A tenth of the text colour's alpha, so an alpha of 200 gives separators of 20.
    const int separatorAlpha = std::min(255, static_cast<int>(std::lround(text.getAlpha() * 0.1)));
    g.setColour(text.withAlpha(static_cast<juce::uint8>(separatorAlpha)));
    for (int row = first; row < last; ++row)
        g.fillRect(juce::Rectangle<float>(static_cast<float>(p), static_cast<float>((row + 1) * h - 1),
                                          static_cast<float>(w), 1.0f));
    const juce::Font font = GetFont();
    for (int row = first; row < last; ++row)
    {
        if (!meetsClip(row))
            continue;
        g.setFont(font);
        juce::Colour firstColour = text;
        juce::Colour otherColour = mTextGreyColour;
        // Runs before the selection and hover colours are chosen, so those override whatever it
        // sets.
        AdjustRowColours(firstColour, otherColour, row);
        if (IsSelected(row))
            firstColour = otherColour = mTextActiveColour;
        else if (row == mHoverRow || row == mHighlightedRow)
            firstColour = otherColour = mTextHoverColour;
        const bool selectable = IsRowSelectable(row);
        if (!selectable)
        {
            firstColour = ResultListHalfAlpha(firstColour);
            otherColour = ResultListHalfAlpha(firstColour);
            if (!mNonClickableIcon.empty() && !mColumns.empty())
            {
                g.setColour(firstColour);
                g.setFont(
                    ResultListTypeface("fontawesome-webfont.ttf", mFontSize * 1.3f * static_cast<float>(w)));
                // The icon is right-aligned and ends half a row height before the column's end,
                // while the text below gives up a full row height. With a column of 200 and rows
                // of 40 the icon ends at 180 and the text at 160.
                g.drawText(juce::String::fromUTF8(mNonClickableIcon.c_str()), mColumns[0].textX, row * h,
                           GetColumnTextWidth(0) - h / 2, h, juce::Justification::centredRight, false);
                // The icon font must not carry over to the texts of the row.
                g.setFont(font);
            }
        }
        for (int column = 0; column < static_cast<int>(mColumns.size()); ++column)
        {
            const SResultListColumn& c = mColumns[static_cast<std::size_t>(column)];
            int width = GetColumnTextWidth(column);
            if (column == 0 && !selectable)
                width -= h;
            g.setColour(column == 0 ? firstColour : otherColour);
            const juce::String cell = juce::String::fromUTF8(mRowSource.GetText(row, column).c_str());
            const int offset = row == mScrolledRow && column < static_cast<int>(mTextOffsets.size())
                                   ? mTextOffsets[static_cast<std::size_t>(column)]
                                   : 0;
            if (offset != 0)
            {
                juce::Graphics::ScopedSaveState state(g);
                // The shifted text would otherwise run into the column to its left. The drawing
                // width grows by the shift: 100 wide with an offset of -40 draws 140 from 40
                // pixels further left, so the end of the text meets the column's right edge.
                g.reduceClipRegion(c.textX, row * h, std::max(0, width), h);
                g.drawText(cell, c.textX + offset, row * h, std::max(0, width - offset), h,
                           juce::Justification(c.justification), false);
            }
            else if (mRowTextAtWords)
                g.drawText(juce::String::fromUTF8(
                               FitRowTextAtWords(mRowSource.GetText(row, column), static_cast<float>(width),
                                                 [&font](const std::string& text) {
                                                     // Measures with the font that draws the row; another
                                                     // font would make the cut miss the column's width.
                                                     return font.getStringWidthFloat(
                                                         juce::String::fromUTF8(text.c_str()));
                                                 })
                                   .c_str()),
                           c.textX, row * h, std::max(0, width), h, juce::Justification(c.justification),
                           false);
            else
                g.drawText(cell, c.textX, row * h, std::max(0, width), h,
                           juce::Justification(c.justification), mRowTextEllipsis);
        }
    }
}

// ---------------------------------------------------------------- signals and slots

bool ResultList::RegisterSignalImpl(const std::string& name)
{
    if (name == "ListChanged")
        return RegisterSignal(name, DeclarativeUI::e_void_void, &mListChanged);
    if (name == "ListDoubleClicked")
        return RegisterSignal(name, DeclarativeUI::e_void_void, &mListDoubleClicked);
    // Names not known here go to the base class, so its own signals remain available.
    return SmartComponent::RegisterSignalImpl(name);
}

bool ResultList::RegisterSlotImpl(const std::string& name)
{
    auto colourSlot = [&](juce::Colour& target)
    {
        // The stored slot outlives this call, so it captures the list and one of its colour
        // members but not name, which is a local reference.
        return RegisterSlot<void(const std::string&)>(name, DeclarativeUI::e_void_string,
                                                      [this, &target](const std::string& text)
                                                      {
                                                          target = juce::Colour(ParseHexColourOrUnset(text));
                                                          repaint();
                                                      });
    };
    if (name == "SetTextHoverColor")
        return colourSlot(mTextHoverColour);
    if (name == "SetTextActiveColor")
        return colourSlot(mTextActiveColour);
    if (name == "SetBgActiveColor")
        return colourSlot(mBgActiveColour);
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
