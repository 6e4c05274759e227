/*
 * Draws a table of text rows taken from a row source and turns mouse clicks into a selection that
 * listeners hear about. Row geometry comes from one scaled row height, which layout, painting, hit
 * testing and scrolling share, so a change to it must suit all four. The list makes itself as tall
 * as its rows, and an enclosing zoomable component shows part of it. That component is looked up
 * once the whole GUI is loaded; until then scrolling requests have no effect. After the source's
 * rows change, Refresh brings height and columns up to date.
 */
#include "jucevelkarolib/src/widgets/ResultList.h"

#include <algorithm>
#include <cmath>

#include "jucevelkarolib/src/DeclarativeUI/GuiCallbackGuard.h"
#include "jucevelkarolib/src/widgets/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;

ResultList::ResultList(const std::string& name, const SResultListInfos& infos, ISRows& rows)
    : SmartComponent(name), mRowSource(rows), mInfos(infos)
{
    // One default column, so a list that sets up no columns of its own still has one to draw.
    mColumns.push_back(SResultListColumn{});
}

ResultList::~ResultList()
{
    ReleaseSlotConnections();
}

void ResultList::AddListListener(IListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void ResultList::RemoveListListener(IListener* listener)
{
    mListeners.erase(listener);
}

void ResultList::OnRowsSelected(const std::vector<int>& rows)
{
    // The loop runs over a copy, because a listener may add or remove listeners while being
    // called. The lookup before each call skips one that an earlier listener has just removed.
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnRowsSelected(*this, rows);
}

void ResultList::AdjustRowColour(juce::Colour&, juce::Colour&, int) {}

void ResultList::SetSelectedRows(const std::vector<int>& rows, bool scroll)
{
    mSelection.clear();
    // Duplicates are dropped and the order kept: the last entry serves as the anchor of a shift
    // click.
    for (int row : rows)
        if (std::find(mSelection.begin(), mSelection.end(), row) == mSelection.end())
            mSelection.push_back(row);
    // Scrolls by the least amount needed. With 20-pixel rows and a view from 0 to 100, row 10
    // spans 200 to 220, so the view moves to 220 - 100 = 120. A row already in view causes no
    // move.
    if (scroll && mSelection.size() == 1 && mZoomable != nullptr)
    {
        const juce::Rectangle<int> view = mZoomable->GetViewArea();
        const int top = static_cast<int>(static_cast<float>(mSelection.front()) * GetRowHeight());
        const int bottom = static_cast<int>(static_cast<float>(mSelection.front() + 1) * GetRowHeight());
        if (top < view.getY())
            mZoomable->SetViewPosition(view.getX(), top);
        else if (bottom > view.getBottom())
            mZoomable->SetViewPosition(view.getX(), bottom - view.getHeight());
    }
    repaint();
}

void ResultList::Refresh()
{
    mHoverRow = -1;
    LayOutRows();
    repaint();
    mListChanged();
}

void ResultList::SetExtraRows(int rows)
{
    // Only stored here; the list's height follows at the next layout. Negative counts become 0.
    mExtraRows = std::max(0, rows);
}

float ResultList::WidthScale() const
{
    // Sizes are GUI units of the list as it was built; they follow its width.
    return mDesignWidth > 0 && getWidth() > 0
               ? static_cast<float>(getWidth()) / static_cast<float>(mDesignWidth)
               : 1.0f;
}

float ResultList::GetRowHeight() const
{
    // The floor of one pixel keeps the divisions in GetRowAt and Paint away from zero. A list
    // built 400 wide and now 600 wide scales by 1.5, so a row height of 20 becomes 30.
    return std::max(1.0f, mInfos.rowHeight * WidthScale());
}

int ResultList::GetRowAt(int y) const
{
    // Without this check a slightly negative y would be truncated towards zero and count as row 0.
    if (y < 0)
        return -1;
    const int row = static_cast<int>(static_cast<float>(y) / GetRowHeight());
    // The extra rows count as hits, so the result can be at or past the source's row count. Check
    // it before asking the source for text.
    return row < mRowSource.GetRowCount() + mExtraRows ? row : -1;
}

void ResultList::LayOutRows()
{
    // setSize below can lead back here through UpdateChildBounds; the flag ends that inner call.
    if (mInLayout)
        return;
    mInLayout = true;
    const int height = static_cast<int>(
        std::ceil(GetRowHeight() * static_cast<float>(mRowSource.GetRowCount() + mExtraRows)));
    if (getWidth() > 0 && height != getHeight())
        setSize(getWidth(), height);
    // Padding, widths and margins are fractions. At width 400 with padding 0.05, x is 20 and 360
    // pixels are usable; a column of width 0.5 and margin 0.02 gets 180 pixels, its text starting
    // at 27 and 166 wide.
    int x = static_cast<int>(mInfos.padding * static_cast<float>(getWidth()));
    const int usable = std::max(0, getWidth() - 2 * x);
    for (SResultListColumn& column : mColumns)
    {
        column.pixelX = x;
        column.pixelWidth = static_cast<int>(column.widthFraction * static_cast<float>(usable));
        const int margin = static_cast<int>(column.marginFraction * static_cast<float>(usable));
        column.textX = x + margin;
        column.textWidth = std::max(0, column.pixelWidth - 2 * margin);
        x += column.pixelWidth;
    }
    mInLayout = false;
}

void ResultList::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    LayOutRows();
}

void ResultList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // From here on sizes scale against this width; before it is set the scale is 1.
    mDesignWidth = getWidth();
    LayOutRows();
}

void ResultList::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    OnBuildFinished();
}

void ResultList::OnBuildFinished()
{
    mZoomable = nullptr;
    for (juce::Component* parent = getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(parent))
        {
            if (zoomable->GetAttachedName() == getName().toStdString())
                mZoomable = zoomable;
            // The search ends at the nearest zoomable ancestor even if it is attached to another
            // name, in which case mZoomable stays null.
            break;
        }
    LayOutRows();
}

void ResultList::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    const float rowHeight = GetRowHeight();
    const int count = mRowSource.GetRowCount();
    const juce::Rectangle<int> clip = g.getClipBounds();
    const int first = std::max(0, static_cast<int>(static_cast<float>(clip.getY()) / rowHeight));
    // Only rows touching the clip area are drawn: with 20-pixel rows and a clip from 50 to 130,
    // rows 2 to 6. An empty source gives last = -1, so the loop does not run.
    const int last = std::min(count - 1, static_cast<int>(static_cast<float>(clip.getBottom()) / rowHeight));
    g.setFont(juce::Font(mInfos.font, std::max(1.0f, mInfos.fontSize * WidthScale()), juce::Font::plain));
    for (int row = first; row <= last; ++row)
    {
        const bool selected = std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end();
        const bool hovered = row == mHoverRow;
        // Selection wins over hover, and AdjustRowColour then has the final say on both colours.
        juce::Colour text = selected  ? mInfos.textActiveColour
                            : hovered ? mInfos.textHoverColour
                                      : GetTextColour();
        juce::Colour background = selected  ? mInfos.bgActiveColour
                                  : hovered ? mInfos.bgHoverColour
                                            : juce::Colours::transparentBlack;
        AdjustRowColour(text, background, row);
        const juce::Rectangle<float> area(0.0f, static_cast<float>(row) * rowHeight,
                                          static_cast<float>(getWidth()), rowHeight);
        if (!background.isTransparent())
        {
            g.setColour(background);
            g.fillRect(area);
        }
        g.setColour(text);
        for (std::size_t c = 0; c < mColumns.size(); ++c)
        {
            const SResultListColumn& column = mColumns[c];
            g.drawText(mRowSource.GetText(row, static_cast<int>(c)),
                       juce::Rectangle<float>(static_cast<float>(column.textX), area.getY(),
                                              static_cast<float>(column.textWidth), rowHeight),
                       juce::Justification(column.justification), mEllipsis);
        }
    }
}

void ResultList::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    const int row = GetRowAt(event.getPosition().y);
    if (row != mHoverRow)
    {
        mHoverRow = row;
        repaint();
    }
}

void ResultList::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    if (mHoverRow != -1)
    {
        mHoverRow = -1;
        repaint();
    }
}

void ResultList::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    GuardGuiCallback("mouseUp", this,
                     [this, &event]
                     {
                         const std::int64_t now = juce::Time::currentTimeMillis();
                         const bool quick = now - mLastClickMs < juce::MouseEvent::getDoubleClickTimeout();
                         // A quick second click sends the double-click signal and leaves the
                         // selection alone. It does not renew the stored time: with a 500 ms
                         // limit, clicks at 0, 200 and 400 ms give one selection and two signals.
                         // With the flag off, a quick click is handled like any other.
                         if (quick && mIgnoreQuickSecondClick)
                         {
                             mListDoubleClicked();
                             return;
                         }
                         mLastClickMs = now;
                         const int row = GetRowAt(event.getPosition().y);
                         if (row >= 0 && row < mRowSource.GetRowCount())
                             ClickRow(row, event.mods);
                     });
}

void ResultList::ClickRow(int row, const juce::ModifierKeys& mods)
{
    std::vector<int> rows = mSelection;
    if (mods.isCommandDown())
    {
        const auto found = std::find(rows.begin(), rows.end(), row);
        if (found != rows.end())
            rows.erase(found);
        else
            rows.push_back(row);
    }
    else if (mods.isShiftDown() && !rows.empty())
    {
        // The range runs from the last selected row to the clicked one, both included, in either
        // direction. With 2 selected, a shift click on 5 gives 2, 3, 4, 5, and 5 is the next
        // anchor.
        const int anchor = rows.back();
        rows.clear();
        const int step = row >= anchor ? 1 : -1;
        for (int r = anchor; r != row + step; r += step)
            rows.push_back(r);
    }
    else
        rows = {row};
    SetSelectedRows(rows, false);
    // Listeners are told here and not in SetSelectedRows, so a selection set from code stays
    // silent.
    OnRowsSelected(mSelection);
}

bool ResultList::RegisterSignalImpl(const std::string& name)
{
    if (name == "ListChanged")
        return RegisterSignal(name, DeclarativeUI::e_void_void, &mListChanged);
    if (name == "ListDoubleClicked")
        return RegisterSignal(name, DeclarativeUI::e_void_void, &mListDoubleClicked);
    return SmartComponent::RegisterSignalImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
