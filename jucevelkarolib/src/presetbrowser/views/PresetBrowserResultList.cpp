/*
 * Fills, paints and drives the browser's list of presets. Rows are copies of the controller's
 * results, so each action that concerns a preset first finds its result again through
 * ResultIndexOf instead of relying on the row number. Clicks arrive in ActivateSelectedRow, which
 * keeps those in the favourite zone for itself and passes the others to the base list; activations
 * reach the controller through NotifyRowActivated. A row drag runs from StartDrag to mouseUp, with
 * mRowDragStarted set in between, and drop targets read the dragged presets through the
 * GetSelected methods. The signals registered at the end tell the rest of the GUI.
 */
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistComponent.h"

#include <algorithm>
#include <stdexcept>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

// Copies what it needs out of the result, so the row stays usable after the controller replaces
// its results. The second and third texts are prepared by the caller and moved in.
SBrowserRow::SBrowserRow(const PresetBrowserController::PresetResultRow& result, std::string secondText,
                         std::string thirdText)
    : mPresetName(result.mId.mName), mSecondText(std::move(secondText)), mThirdText(std::move(thirdText)),
      mIsFavorite(result.mId.mIsFavorite), mIsFeatured(result.mFeatured), mPackName(result.mId.mPackName),
      mPath(result.mPath), mIsFactory(result.mId.mIsFactory)
{
}

// Column 0 is the name and column 1 the second text; any other column number gives the third text.
// A row out of range gives an empty string.
std::string SBrowserRows::GetText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return {};
    const SBrowserRow& record = mRows[static_cast<std::size_t>(row)];
    return column == 0 ? record.mPresetName : (column == 1 ? record.mSecondText : record.mThirdText);
}

// Joins the four fields with line breaks, so that neighbouring fields can't run together: a
// factory preset "Soft" of bank "Keys" without a file gives "Keys", "Soft", "factory" and an empty
// last part. The favourite flag stays out, so toggling it doesn't change the identity.
std::string SBrowserRows::GetRowIdentity(int row) const
{
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return {};
    const SBrowserRow& record = mRows[static_cast<std::size_t>(row)];
    // Both must be empty: a row with only a bank or only a file still has an identity. The blank
    // row the store starts with has neither.
    if (record.mPackName.empty() && record.mPath.empty())
        return {};
    return record.mPackName + '\n' + record.mPresetName + '\n' + (record.mIsFactory ? "factory" : "user") +
           '\n' + record.mPath;
}

// The RowStoreHolder base is built before ResultList, so mStore already exists when the list
// receives its reference; swapping the two bases would hand over an unbuilt store. The callback
// only captures this and runs later, when the store's OnRowsChanged is called.
PresetBrowserResultList::PresetBrowserResultList(const std::string& name, PresetBrowserController& controller,
                                                 const SResultListInfos& infos, ColumnsToDisplay columns)
    : RowStoreHolder([this] { OnRowsChanged(); }), ResultList(name, infos, mStore), mController(controller),
      mColumnsToDisplay(columns), mTextHoverColour(infos.textHoverColour),
      mTextActiveColour(infos.textActiveColour)
{
    SetRowsDraggable(true);
    // Context clicks have to arrive as activations, because NotifyRowActivated is where they turn
    // into the menu request.
    SetPopupClickActivates(true);
    struct Record
    {
        float width;
        float padding;
        int justification;
    };
    constexpr int left = juce::Justification::centredLeft;
    // One record per column: width and margin as fractions, then the justification. With two
    // columns the widths add up to 0.61 + 0.35 = 0.96, with three to 0.36 + 0.30 + 0.30 = 0.96.
    // The number of records also sets the number of columns.
    std::vector<Record> records;
    switch (columns)
    {
    case ColumnsToDisplay::PresetNameOnly:
        records = {{1.0f, 0.0f, juce::Justification::centred}};
        break;
    case ColumnsToDisplay::TwoColumns:
        records = {{0.61f, 0.07f, left}, {0.35f, 0.0f, left}};
        break;
    case ColumnsToDisplay::ThreeColumns:
        records = {{0.36f, 0.07f, left}, {0.30f, 0.02f, left}, {0.30f, 0.02f, left}};
        break;
    }
    std::vector<SResultListColumn>& layout = GetColumns();
    layout.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        layout[i].widthFraction = records[i].width;
        layout[i].marginFraction = records[i].padding;
        layout[i].justification = records[i].justification;
    }
}

PresetBrowserResultList::~PresetBrowserResultList() = default;

// The name-only attribute wins when it is true; when it is false it counts as absent. After that
// the two-columns attribute decides by its value, so an explicit false gives three columns, as
// does having neither attribute.
PresetBrowserResultList::ColumnsToDisplay PresetBrowserResultList::ReadColumnsToDisplay(const Node* node,
                                                                                        UI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    if (element.Has("display-only-preset-name") && element.Bool("display-only-preset-name", false))
        return ColumnsToDisplay::PresetNameOnly;
    if (element.Has("display-only-two-columns"))
        return element.Bool("display-only-two-columns", false) ? ColumnsToDisplay::TwoColumns
                                                               : ColumnsToDisplay::ThreeColumns;
    return ColumnsToDisplay::ThreeColumns;
}

std::unique_ptr<UI::SmartComponent> PresetBrowserResultList::Create(const Node* node, const std::string& name,
                                                                    UI::SShared& shared)
{
    const SResultListInfos infos = GetResultListInfos(node, name, shared);
    const ColumnsToDisplay columns = ReadColumnsToDisplay(node, shared);
    // Checked before the controller is fetched, since the list keeps a reference to it and can't
    // exist without one.
    if (shared.mPresetManager == nullptr || !shared.mPresetManager->HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    return std::make_unique<PresetBrowserResultList>(
        name, shared.mPresetManager->GetPresetBrowserController(), infos, columns);
}

// ---------------------------------------------------------------- rows

void PresetBrowserResultList::SetRows(std::vector<SBrowserRow> rows)
{
    // The store only swaps its rows here; the list learns of it through the next call, which comes
    // back to OnRowsChanged by way of the store's callback. Code that changes the store directly
    // has to make that second call itself.
    mStore.SetRows(std::move(rows));
    mStore.OnRowsChanged();
}

void PresetBrowserResultList::OnRowsChanged()
{
    Refresh();
}

// Keeps one row height free of text, which is also the side of the square Paint uses for a marker:
// 200 pixels in the base list with rows of 24 leave 176. An unknown column has width 0.
int PresetBrowserResultList::GetColumnTextWidth(int column)
{
    if (column < 0 || column >= static_cast<int>(GetColumns().size()))
        return 0;
    return ResultList::GetColumnTextWidth(column) - GetRowHeight();
}

// A preset matches when name, bank, factory flag and file all agree. Example: row 3 shows a preset
// and result 1 has since been removed; index 3 now holds another preset or nothing, so the scan
// finds the match at 2.
int PresetBrowserResultList::ResultIndexOf(int row) const
{
    const std::vector<SBrowserRow>& rows = mStore.GetRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return -1;
    const SBrowserRow& shown = rows[static_cast<std::size_t>(row)];
    const auto& results = mController.GetResultRows();
    const auto isShown = [&](std::size_t index)
    {
        const PresetBrowserController::PresetResultRow& result = results[index];
        return result.mId.mName == shown.mPresetName && result.mId.mPackName == shown.mPackName &&
               result.mId.mIsFactory == shown.mIsFactory && result.mPath == shown.mPath;
    };
    // The usual case, without a scan. It also keeps equal entries apart: if two results match, the
    // row's own index is preferred over the first match.
    if (static_cast<std::size_t>(row) < results.size() && isShown(static_cast<std::size_t>(row)))
        return row;
    for (std::size_t index = 0; index < results.size(); ++index)
        if (isShown(index))
            return static_cast<int>(index);
    return -1;
}

// The pointer leads into the controller's own results, so use it before they are replaced and
// don't store it.
const PresetBrowserController::PresetResultRow* PresetBrowserResultList::ResultOf(int row) const
{
    const int index = ResultIndexOf(row);
    return index >= 0 ? &mController.GetResultRows()[static_cast<std::size_t>(index)] : nullptr;
}

// Both ends are excluded: with pixelX 10 and textX 40 the zone covers 11 to 39. When the text
// starts at the column's edge, no x lies in the zone.
bool PresetBrowserResultList::IsInFavoriteZone(int x) const
{
    const std::vector<SResultListColumn>& columns = GetColumns();
    return !columns.empty() && x > columns[0].pixelX && x < columns[0].textX;
}

// ---------------------------------------------------------------- painting

void PresetBrowserResultList::Paint(juce::Graphics& g)
{
    // The base list paints first, so that the markers land on top of its rows.
    ResultList::Paint(g);
    const int rowHeight = GetRowHeight();
    const std::vector<SResultListColumn>& columns = GetColumns();
    if (rowHeight <= 0 || columns.empty())
        return;
    juce::Font font;
    try
    {
        font = VFont::GetInstance()->GetFont(kIconFont);
    }
    catch (const std::exception&)
    {
        // Without the icon font the markers stay away; the names still show.
        return;
    }
    font.setHeight(1.3f * GetFont().getHeight());
    g.setFont(font);
    const SResultListColumn& first = columns[0];
    const float renderScale = GetRenderContext() != nullptr ? GetRenderContext()->scale : 1.0f;
    const int last = GetLastVisibleRow();
    const auto& rows = mStore.GetRows();
    // The last visible row is exclusive here, and the store's size is a second limit, so the row
    // lookup stays in range.
    for (int i = GetFirstVisibleRow(); i < last && i < static_cast<int>(rows.size()); ++i)
    {
        const SBrowserRow& row = rows[static_cast<std::size_t>(i)];
        // Selection takes precedence over hover and highlight, so a selected row keeps the active
        // colour under the mouse.
        const juce::Colour colour = IsSelected(i)                                      ? mTextActiveColour
                                    : (i == GetHoverRow() || i == GetHighlightedRow()) ? mTextHoverColour
                                                                                       : GetTextColour();
        const int top = i * rowHeight;
        if (row.mIsFeatured)
        {
            g.setColour(colour);
            // Places the marker's square near the right end of the first column. With pixelX 0,
            // width 300, rows of 30 and scale 1 it starts at 300 - 15 - 40 = 245; at scale 2 the
            // shift doubles and it starts at 205.
            const int x = static_cast<int>(
                static_cast<float>(first.pixelX + first.pixelWidth - rowHeight / 2) + renderScale * -40.0f);
            g.drawText(juce::String::fromUTF8(kFeaturedGlyph), x, top, rowHeight, rowHeight,
                       juce::Justification::centred, false);
        }
        // Centres the square in the favourite zone, where IsInFavoriteZone accepts the click:
        // pixelX 0, textX 40 and rows of 30 give 20 - 15 = 5, so it spans 5 to 35.
        const int favoriteX = first.pixelX + (first.textX - first.pixelX) / 2 - rowHeight / 2;
        if (row.mIsFavorite)
        {
            g.setColour(colour);
            g.drawText(juce::String::fromUTF8(kFavoriteGlyph), favoriteX, top, rowHeight, rowHeight,
                       juce::Justification::centred, false);
        }
        else if (i == GetHoverRow())
        {
            // A faint outline, 0x33 of 0xFF or one fifth opaque, shows under the mouse where a
            // click would set the flag. A row that is merely highlighted doesn't get it.
            g.setColour(mTextHoverColour.withAlpha(static_cast<juce::uint8>(0x33)));
            g.drawText(juce::String::fromUTF8(kFavoriteOutlineGlyph), favoriteX, top, rowHeight, rowHeight,
                       juce::Justification::centred, false);
        }
    }
}

// ---------------------------------------------------------------- clicks and keys

void PresetBrowserResultList::AddFavoriteListener(IListener* listener)
{
    // A null listener is ignored. Others go into both collections, so they must be taken out with
    // RemoveFavoriteListener, and before they are destroyed, as the set holds bare pointers.
    if (listener == nullptr)
        return;
    mFavoriteListeners.insert(listener);
    AddListListener(listener);
}

void PresetBrowserResultList::RemoveFavoriteListener(IListener* listener)
{
    mFavoriteListeners.erase(listener);
    RemoveListListener(listener);
}

// A click in the favourite zone toggles the flag and ends here, so it neither loads the preset nor
// opens its menu. Everything else goes on to the base list.
void PresetBrowserResultList::ActivateSelectedRow(int how)
{
    const int row = GetClickedRow();
    if (row >= 0 && row < static_cast<int>(mStore.GetRows().size()) && IsInFavoriteZone(GetClickX()))
    {
        SBrowserRow& record = mStore.GetRows()[static_cast<std::size_t>(row)];
        record.mIsFavorite = !record.mIsFavorite;
        repaint();
        // Walks a copy of the set, since a listener may add or remove listeners while it is told;
        // the count check skips one that was removed meanwhile.
        for (IListener* listener :
             std::vector<IListener*>(mFavoriteListeners.begin(), mFavoriteListeners.end()))
            if (mFavoriteListeners.count(listener) != 0)
                listener->OnFavoriteToggled(row, record);
        // The controller takes a result index, not a row. The lookup doesn't compare the favourite
        // flag, so the toggle above can't spoil the match; if the results no longer hold the
        // preset, the controller isn't told.
        if (const int index = ResultIndexOf(row); index >= 0)
            mController.OnResultFavoriteChanged(index, record.mIsFavorite);
        return;
    }
    ResultList::ActivateSelectedRow(how);
}

void PresetBrowserResultList::NotifyRowActivated(int row, int how)
{
    // The base handling runs for every activation, even when the row's preset has left the results
    // and nothing is loaded.
    ResultList::NotifyRowActivated(row, how);
    // The controller's results and the rows shown can differ (results
    // replaced and the list not yet told): the click goes to the preset the
    // row shows, and to nothing when the results no longer hold it.
    const int index = ResultIndexOf(row);
    if (index < 0)
        return;
    // A context click asks for the row's preset menu and loads nothing: the
    // sound playing stays while the preset is renamed or deleted.
    if (how == 2)
    {
        // The signal carries the index among the controller's results, which can differ from the
        // row clicked.
        mRowMenuRequested(index);
        return;
    }
    // Loading is the controller's: it loads the row and counts the click.
    mController.OnResultClicked(index);
}

// The order decides who gets a key: Tab to the search bar, then the controller, then Escape, then
// the base list. A key taken by an earlier step doesn't reach the later ones.
bool PresetBrowserResultList::keyPressed(const juce::KeyPress& key)
{
    bool handled = false;
    UI::GuardGuiCallback(
        "keyPressed", this,
        [&]
        {
            const juce::ModifierKeys mods = key.getModifiers();
            const bool plain =
                !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
            const bool shiftOnly = mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() &&
                                   !mods.isCommandDown() && !mods.isAnyMouseButtonDown();
            // Only Tab alone or with Shift moves the keyboard; without a search bar, Tab goes on
            // to the steps below.
            if (mSearchBar != nullptr && key.getKeyCode() == juce::KeyPress::tabKey && (plain || shiftOnly))
            {
                if (auto* search = dynamic_cast<SmartSearchBarPresetBrowser*>(mSearchBar))
                    search->TakeKeyboardBack();
                else
                    mSearchBar->grabKeyboardFocus();
                handled = true;
                return;
            }
            // While a playlist entry is current the arrows step the playlist.
            if (mController.HandleKeyPress(key))
            {
                handled = true;
                return;
            }
            // Escape is announced but not used up: the base list still receives it and its answer
            // is returned.
            if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
                mEscapePressed();
            handled = ResultList::keyPressed(key);
        });
    return handled;
}

void PresetBrowserResultList::InitAfterAllGUILoaded(juce::Component* rootView)
{
    ResultList::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<UI::SmartComponent*>(rootView);
    // Stays null when the root isn't a SmartComponent; keyPressed tests for that.
    mSearchBar = root != nullptr ? root->FindChild(Names::kSearchBar, true, 0) : nullptr;
}

// ---------------------------------------------------------------- dragging out

void PresetBrowserResultList::StartDrag(juce::DragAndDropContainer* container, const juce::Image& image,
                                        juce::Point<int> offset)
{
    // Nothing starts when the first dragged row has no name, as with the blank row of a list not
    // yet filled.
    const std::vector<int>& dragged = GetDraggedRows();
    if (dragged.empty() || mStore.GetText(dragged.front(), 0).empty())
        return;
    mRowDragStarted = true;
    // A new drag offers what is selected now, not what an earlier drag took.
    ClearDraggedPresets();
    BeginDrag();
    if (container != nullptr)
        container->startDragging(Names::kRowPresetDrag, this, juce::ScaledImage(image), false, &offset);
    const int count = static_cast<int>(dragged.size());
    // The list signal goes out for every drag, the single-preset signal only for one row: three
    // rows send the count 3 alone, one row sends the count 1 and then the second signal. Both go
    // out even without a container.
    mStartDraggingPresetList(count);
    if (count == 1 && dragged.front() >= 0 && dragged.front() < mStore.GetRowCount())
        mStartDraggingPreset();
}

void PresetBrowserResultList::mouseUp(const juce::MouseEvent& event)
{
    // JUCE sends the release to the component where the press began, so this also ends a drag
    // released elsewhere. The flag is cleared before the signals, so receivers already see the
    // drag as over.
    if (mRowDragStarted)
    {
        mRowDragStarted = false;
        UI::GuardGuiCallback("mouseUp", this,
                             [&]
                             {
                                 mPresetDropped();
                                 if (mOnDragEnded)
                                     DragEnded();
                             });
    }
    ResultList::mouseUp(event);
}

// Counts the dragged rows. GetSelectedPresets can return fewer, as it leaves out presets it can't
// read.
int PresetBrowserResultList::GetSelectedCount()
{
    return static_cast<int>(GetDraggedRows().size());
}

std::string PresetBrowserResultList::GetSingleSelectedPreset()
{
    const std::vector<int>& dragged = GetDraggedRows();
    if (dragged.size() != 1)
        return {};
    const PresetBrowserController::PresetResultRow* result = ResultOf(dragged.front());
    if (result == nullptr)
        return {};
    // The result's own file comes first; only without one is the controller asked to find it from
    // the preset's identity.
    return !result->mPath.empty() ? result->mPath : mController.GetPresetFilePath(result->mId, true);
}

// Reads each dragged preset from its file, in row order of the drag. Rows no longer among the
// results, or without name or bank, are passed over silently; a missing path or failed read is
// logged, and the remaining presets are still returned.
std::vector<PresetData> PresetBrowserResultList::GetSelectedPresets()
{
    std::vector<PresetData> presets;
    for (const int row : GetDraggedRows())
    {
        const PresetBrowserController::PresetResultRow* result = ResultOf(row);
        if (result == nullptr || result->mId.mName.empty() || result->mId.mPackName.empty())
            continue;
        const std::string path =
            !result->mPath.empty() ? result->mPath : mController.GetPresetFilePath(result->mId, true);
        PresetData data;
        if (!path.empty() && IPresetManager::ReadPresetFile(path, data, true))
            presets.push_back(std::move(data));
        else
            GetLogger().Log("internal", CLog::Error, "Preset " + path + " could not be read");
    }
    return presets;
}

// ---------------------------------------------------------------- dropping back

bool PresetBrowserResultList::isInterestedInDragSource(const SourceDetails& details)
{
    return details.description.toString() == Names::kPlaylistPresetsDrag;
}

void PresetBrowserResultList::itemDragEnter(const SourceDetails&)
{
    mDragEntered = true;
}

void PresetBrowserResultList::itemDragMove(const SourceDetails&) {}

void PresetBrowserResultList::itemDropped(const SourceDetails& details)
{
    // Checks the description again and requires an earlier itemDragEnter; a drop during the list's
    // own row drag is ignored.
    if (details.description.toString() != Names::kPlaylistPresetsDrag || mRowDragStarted || !mDragEntered)
        return;
    // Entries dragged out of a playlist and dropped here are to leave it:
    // the playlist editor asks the user and removes them.
    mDragEntered = false;
    // The cast gives null if the source component is gone or isn't a playlist, and then nothing is
    // deleted.
    if (auto* playlists = dynamic_cast<PlaylistComponent*>(details.sourceComponent.get()))
        playlists->DeleteCurrentSelection();
}

// ---------------------------------------------------------------- wiring

void PresetBrowserResultList::OpenRecommendation()
{
    // The tooltip the list showed goes.
    UI::SignalSlotEntry tooltip;
    if (GetSignal(kNewTooltipMessage, tooltip))
        (*boost::any_cast<UI::SignalOf<UI::e_void_string>*>(tooltip.value))(std::string());
    // Emitted before the scrolling, so receivers are told even when nothing is selected.
    mOpenRecommendation();
    ZoomableComponent* zoomable = GetZoomable();
    if (GetSelection().empty() || zoomable == nullptr)
        return;
    const int first = GetSelection().front();
    const int y = first < mStore.GetRowCount() + 1 ? -(first * GetRowHeight()) : 0;
    const int viewHeight = zoomable->GetViewport().getViewHeight();
    // Works with the content's offset, zero or negative, and keeps it from scrolling past either
    // end. Rows of 20, a view of 100 and a list of 500: row 10 wants -200 and gets it, so the view
    // moves to 200; row 24 wants -480 but is held at -400. A list shorter than the view stays at
    // 0.
    const int contentY = std::max(std::min(y, 0), std::min(viewHeight - getHeight(), 0));
    zoomable->GetViewport().setViewPosition(0, -contentY);
}

// Signals are registered on request by name, each with the address of its member; names not known
// here go to the base list.
bool PresetBrowserResultList::RegisterSignalImpl(const std::string& name)
{
    if (name == Names::kStartDraggingPreset)
        return RegisterSignal(name, UI::e_void_void, &mStartDraggingPreset);
    if (name == Names::kStartDraggingPresetList)
        return RegisterSignal(name, UI::e_void_int, &mStartDraggingPresetList);
    if (name == Names::kPresetDropped)
        return RegisterSignal(name, UI::e_void_void, &mPresetDropped);
    if (name == Names::kOpenRecommendation)
        return RegisterSignal(name, UI::e_void_void, &mOpenRecommendation);
    if (name == Names::kEscapePressed)
        return RegisterSignal(name, UI::e_void_void, &mEscapePressed);
    if (name == Names::kRowMenuRequested)
        return RegisterSignal(name, UI::e_void_int, &mRowMenuRequested);
    return ResultList::RegisterSignalImpl(name);
}

bool PresetBrowserResultList::RegisterSlotImpl(const std::string& name)
{
    // The same name also stands for a signal: the slot runs OpenRecommendation, which emits it and
    // then scrolls to the selected row.
    if (name == Names::kOpenRecommendation)
        return RegisterSlot<void()>(
            name, UI::e_void_void,
            [this] { UI::GuardGuiCallback("OpenRecommendation", this, [&] { OpenRecommendation(); }); });
    return ResultList::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
