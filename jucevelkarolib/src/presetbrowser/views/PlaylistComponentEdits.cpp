// The playlist editor's structural edits: its item menu, copy and paste,
// moves of entries and playlists, deletion with its confirmation, and drag
// and drop into and within the list.

#include <algorithm>
#include <utility>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistComponent.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace UI = DeclarativeUI;

// ---------------------------------------------------------------- menu

void PlaylistComponent::OnItemPopupMenu(UI::SmartComponent* item)
{
    ShowItemMenu(item);
}

// The paste row is worked out while the menu is built, because it decides whether Paste is enabled
// and is then handed to MakeItemMenuAnswer. Both use the same row, so what the menu offered is
// what runs.
juce::PopupMenu PlaylistComponent::BuildItemMenu(UI::SmartComponent* item, int& pasteTarget)
{
    pasteTarget = kNotAllowed;
    if (item != nullptr && !mClipboard.empty())
    {
        // The point is the bottom left pixel of the item, which falls in its lower half.
        // RowAtPoint then answers the item's own row, so entries are pasted just below the item
        // the menu was opened on.
        const juce::Point<int> at = getLocalPoint(item, juce::Point<int>(0, item->getHeight() - 1));
        pasteTarget = GetDropRow(SourceDetails(juce::var(kDragDescription), this, at), mClipboard, mCopyMode);
    }
    const std::set<int>& selection = GetSelection();
    const bool any = !selection.empty();
    juce::PopupMenu menu;
    menu.addItem(kMenuCopy, "Copy", any, false);
    // Paste needs an item to give it a target, so a menu opened without one leaves it out. With an
    // item it is shown but greyed when the clipboard is empty or GetDropRow refuses the place.
    if (item != nullptr)
        menu.addItem(kMenuPaste, "Paste", pasteTarget != kNotAllowed, false);
    menu.addItem(kMenuDelete, "Delete", any, false);
    menu.addItem(kMenuDuplicate, "Duplicate", any, false);
    // Saving as a preset works on one file, so it is offered for a single selected entry and not
    // for a playlist header. The size test comes first, which keeps begin() from being read on an
    // empty selection.
    if (selection.size() == 1 && IsEntryRow(*selection.begin()))
    {
        menu.addSeparator();
        menu.addItem(kMenuSaveAsPreset, "Save As Preset", true, false);
    }
    return menu;
}

// The answer is called after ShowItemMenu may have returned, so it holds a SafePointer and its own
// copy of the paste row instead of references to locals.
std::function<void(int)> PlaylistComponent::MakeItemMenuAnswer(int pasteTarget)
{
    juce::Component::SafePointer<PlaylistComponent> self(this);
    return [self, pasteTarget](int id)
    {
        // A panel gone while its menu was open hears nothing.
        PlaylistComponent* panel = self.getComponent();
        if (panel == nullptr)
            return;
        UI::GuardGuiCallback("ShowItemMenu", panel,
                             [&]
                             {
                                 switch (id)
                                 {
                                 case kMenuCopy:
                                     // The clipboard holds row numbers, not files or names. They
                                     // mean something just as long as the rows keep their places,
                                     // which is why MoveItems turns them into names and paths
                                     // before anything changes.
                                     panel->mClipboard = panel->GetSelection();
                                     panel->mCopyMode = true;
                                     break;
                                 case kMenuPaste:
                                     // A target of kNotAllowed is harmless here, since MoveItems
                                     // returns at once for a row below kBeforeFirstRow.
                                     panel->MoveItems(pasteTarget, panel->mClipboard, panel->mCopyMode, true);
                                     break;
                                 case kMenuDelete:
                                     panel->DeleteCurrentSelection();
                                     break;
                                 case kMenuDuplicate:
                                     panel->DuplicateCurrentSelection();
                                     break;
                                 case kMenuSaveAsPreset:
                                     panel->SavePresetAs();
                                     break;
                                 // A menu dismissed without a choice answers 0, which ends here.
                                 default:
                                     break;
                                 }
                             });
    };
}

void PlaylistComponent::ShowItemMenu(UI::SmartComponent* item)
{
    int pasteTarget = kNotAllowed;
    juce::PopupMenu menu = BuildItemMenu(item, pasteTarget);
    menu.setLookAndFeel(&getLookAndFeel());
    LaunchPopupMenu(menu,
                    juce::PopupMenu::Options().withTargetComponent(
                        item != nullptr ? item : static_cast<juce::Component*>(this)),
                    MakeItemMenuAnswer(pasteTarget));
}

// ---------------------------------------------------------------- copy, paste, move

void PlaylistComponent::MoveItems(int targetRow, const std::set<int>& rows, bool copy, bool markPasted)
{
    // kBeforeFirstRow is -1 and kNotAllowed is -2, so this lets the place before the first row
    // through and stops a refused drop.
    if (targetRow < kBeforeFirstRow)
        return;
    // Rows are translated now into playlist names and file paths, because their numbers shift as
    // soon as one item is moved or copied. The set is read in ascending order, so both lists
    // follow the order on screen.
    const auto& entries = mPlaylistController.GetEntries();
    std::vector<std::string> names;
    std::vector<std::string> paths;
    for (const int row : rows)
    {
        // A clipboard may be older than the current list, so rows outside it are skipped.
        if (row < 0 || row >= static_cast<int>(entries.size()))
            continue;
        const PlaylistRow& entry = entries[static_cast<size_t>(row)];
        // A placeholder row is the header of a playlist and stands for the playlist as a whole;
        // another row stands for its one file.
        if (entry.mPlaceholder)
            names.push_back(entry.mPlaylistName);
        else
            paths.push_back(entry.mFilePath);
    }
    const int targetPlaylist = PlaylistOfRow(targetRow);
    // The lambdas own copies of the lists. The rows parameter can be the panel's own selection or
    // clipboard, which may have changed by the time the posted work runs.
    if (copy)
        Post("MoveItems", [names, paths, targetRow, targetPlaylist, markPasted](PlaylistComponent& panel)
             { panel.RunCopy(names, paths, targetRow, targetPlaylist, markPasted); });
    else
        Post("MoveItems", [names, paths, targetRow, targetPlaylist](PlaylistComponent& panel)
             { panel.RunMove(names, paths, targetRow, targetPlaylist); });
}

void PlaylistComponent::RunCopy(const std::vector<std::string>& names, const std::vector<std::string>& paths,
                                int targetRow, int targetPlaylist, bool markPasted)
{
    // Presets never land before the first playlist (there is none there).
    if (!paths.empty() && targetPlaylist >= 0)
    {
        // The target row is the one to land below. Under an entry at position 2 the files go in at
        // position 3; under a header they go in at 0, the top of that playlist.
        const int position = IsEntryRow(targetRow) ? EntryPositionOf(targetRow) + 1 : 0;
        mPlaylistController.DropInConcert(paths, targetPlaylist, position);
    }
    // New playlists go right after the target one. With a target of -1 the first copy takes index
    // 0. The index advances after a successful creation, so a failed one leaves no hole and the
    // copies keep their order.
    int next = targetPlaylist + 1;
    bool failed = false;
    for (const std::string& name : names)
    {
        std::vector<std::string> files;
        bool found = false;
        for (const PlaylistInfo& info : mPlaylistController.GetPlaylists())
            if (info.mName == name)
            {
                // The file list is copied out before CreatePlaylist runs, since creating a
                // playlist can change the list being read here.
                files = info.mFilePaths;
                found = true;
                break;
            }
        // A playlist whose name is no longer there is passed over without counting as a failure.
        if (!found)
            continue;
        if (!mPlaylistController.CreatePlaylist(name, next, true))
        {
            failed = true;
            continue;
        }
        mPlaylistController.DropInConcert(files, next, -1);
        ++next;
    }
    // Failures are gathered so that one message is shown after the loop, however many playlists
    // could not be created.
    if (failed)
        ShowMessage("Copy/Paste Error", "An error occured while copying playlists.");
    if (!markPasted)
        return;
    // The list was rebuilt, and its clipboard emptied, by the copies: it
    // designates the copied items again, so another paste repeats this one.
    mClipboard.clear();
    // Rows are looked up afresh by path and by name, as the numbers from before the copy no longer
    // fit. Anything not found is left out of the clipboard.
    for (const std::string& path : paths)
        if (const int row = mPlaylistController.FindPresetIndex(path); row >= 0)
            mClipboard.insert(row);
    for (const std::string& name : names)
        for (const PlaylistInfo& info : mPlaylistController.GetPlaylists())
            if (info.mName == name)
            {
                if (const int header = HeaderRowOf(info.mIndex); header >= 0)
                    mClipboard.insert(header);
                break;
            }
}

// Entries are moved first, one by one, then playlists. The anchor is the row below which the next
// entry goes, and target plays the same part for playlists.
void PlaylistComponent::RunMove(const std::vector<std::string>& names, const std::vector<std::string>& paths,
                                int targetRow, int targetPlaylist)
{
    // Every move reloads the rows, so each step reads them afresh.
    int anchor = targetRow;
    for (const std::string& path : paths)
    {
        const int source = mPlaylistController.FindPresetIndex(path);
        if (source < 0 || source == anchor + 1)
            continue;
        const int sourcePlaylist = PlaylistOfRow(source);
        const int destinationPlaylist = PlaylistOfRow(anchor);
        if (sourcePlaylist < 0 || destinationPlaylist < 0)
            continue;
        const int sourceHeader = HeaderRowOf(sourcePlaylist);
        const int destinationHeader = HeaderRowOf(destinationPlaylist);
        // An entry coming from below the anchor lands on the row after it, so the anchor moves
        // down by one. One coming from above leaves a gap that pulls the rows up, so it ends on
        // the anchor's own row and the anchor stays.
        const int step = anchor < source ? 1 : 0;
        // Positions count from 0 below the header, hence the minus 1. Within a playlist with its
        // header on row 0, moving row 5 below row 2 gives source 4 and destination 2 + 1 - 0 - 1 =
        // 2. Coming from an earlier playlist, the removal does not shift positions inside the
        // destination, so 1 is added back: source row 2, anchor 5 and destination header 4 give 5
        // + 0 + 1 - 4 - 1 = 1, just after the entry at 0.
        mPlaylistController.MovePreset(sourcePlaylist, source - sourceHeader - 1, destinationPlaylist,
                                       anchor + step + (sourcePlaylist < destinationPlaylist ? 1 : 0) -
                                           destinationHeader - 1);
        anchor += step;
    }
    int target = targetPlaylist;
    for (const std::string& name : names)
    {
        const auto& playlists = mPlaylistController.GetPlaylists();
        // The index is searched again by name for each playlist, because the previous move may
        // have shifted it. It stays -1 when the name is gone, and the range test below then
        // prevents a move.
        int moving = -1;
        for (size_t i = 0; i < playlists.size(); ++i)
            if (playlists[i].mName == name)
            {
                moving = static_cast<int>(i);
                break;
            }
        if (moving == target)
            continue;
        // Taking a playlist from above the target shifts the target up by one, so its old index is
        // the place right after it. With A B C D and target 1, moving A goes to 1 and gives B A C
        // D; moving D goes to 2 and gives A B D C.
        const int to = moving < target ? target : target + 1;
        const int count = static_cast<int>(playlists.size());
        if (moving != to && moving >= 0 && to >= 0 && moving < count && to < count)
            mPlaylistController.MovePlaylist(moving, to);
        // A playlist brought up from below now sits at target + 1, so the next one must follow it.
        // This also counts when it was already there and no move was needed.
        if (moving > target)
            ++target;
    }
}

// ---------------------------------------------------------------- delete

std::string PlaylistComponent::BuildDeleteQuestion(size_t playlists, size_t presets) const
{
    // One playlist and three presets read as "1", the controller's singular item name, then "and 3
    // Presets ?". The joining word appears when both counts are above zero, and the caller does
    // not ask when both are zero.
    std::string question = "Are you sure you want to delete ";
    if (playlists > 0)
    {
        question += std::to_string(playlists) + " " + mPlaylistController.GetItemName(playlists > 1);
        if (presets > 0)
            question += " and ";
    }
    if (presets > 0)
        question += std::to_string(presets) + (presets > 1 ? " Presets" : " Preset");
    return question + " ?";
}

void PlaylistComponent::DeleteCurrentSelection()
{
    const auto& rows = mPlaylistController.GetEntries();
    // The playlists to delete are collected in a first pass, so the second pass can tell which
    // selected entries already go with their playlist and must not be counted or removed
    // separately.
    std::vector<int32_t> playlists;
    for (const int row : GetSelection())
        if (row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<size_t>(row)].mPlaceholder)
            playlists.push_back(rows[static_cast<size_t>(row)].mPlaylistIndex);
    // An entry of a playlist being deleted goes with it.
    std::vector<std::string> paths;
    for (const int row : GetSelection())
        if (IsEntryRow(row) && std::find(playlists.begin(), playlists.end(),
                                         rows[static_cast<size_t>(row)].mPlaylistIndex) == playlists.end())
            paths.push_back(rows[static_cast<size_t>(row)].mFilePath);
    if ((playlists.empty() && paths.empty()) || mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete");
    mMessagePopup->SetMessage(BuildDeleteQuestion(playlists.size(), paths.size()));
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    // The button keeps its own copies of the paths and indexes, so confirming deletes what the
    // question counted even if the selection has changed since. The SafePointer covers a panel
    // destroyed while the question is open.
    juce::Component::SafePointer<PlaylistComponent> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self, paths, playlists]
        {
            if (PlaylistComponent* panel = self.getComponent())
                panel->DeleteItems(paths, playlists);
            return true;
        },
        true, true);
    mMessagePopup->Show("delete playlist items");
}

void PlaylistComponent::DeleteItems(const std::vector<std::string>& paths, std::vector<int32_t> playlists)
{
    // Single entries go first, while the playlist indexes gathered for the question still fit.
    if (!paths.empty())
        mPlaylistController.RemovePresetFromPlaylists(paths);
    // Highest index first: deleting in the order 4, 2, 1 leaves the indexes still to come
    // unchanged, where 1, 2, 4 would shift them.
    std::sort(playlists.begin(), playlists.end(), [](int32_t a, int32_t b) { return a > b; });
    for (const int32_t index : playlists)
        GetLogger().Log("gui", CLog::Notice, "PlaylistComponent.cpp:706 [ operator() ] ", "Delete Playlist ",
                        std::to_string(index));
    if (!playlists.empty())
        mPlaylistController.DeletePlaylists(playlists);
}

// ---------------------------------------------------------------- drag and drop

int PlaylistComponent::RowAtPoint(int x, int y, bool upperHalfBefore) const
{
    // With upperHalfBefore the answer is an insertion place, the row to land below. For an item 3
    // that spans y 60 to 80, a point at 65 gives 2 and one at 75 gives 3. Without it the answer is
    // the row under the point.
    const auto count = static_cast<int>(GetItemCount());
    if (count == 0)
        return -1;
    bool first = true;
    int previousBottom = 0;
    for (int i = 0; i < count; ++i)
    {
        const EditableButton* item = GetItem(static_cast<size_t>(i));
        // Items hidden by the filter take no space and cannot be hit, but they keep their row
        // numbers, so the i - 1 returned below may be a hidden row.
        if (item == nullptr || !item->isVisible())
            continue;
        const juce::Rectangle<int> bounds = item->getBounds();
        // The gap above an item belongs to it.
        const int top = first ? bounds.getY() : previousBottom;
        // The max keeps the range from turning inside out when an item ends above the previous
        // one.
        const int bottom = std::max(top, bounds.getBottom());
        first = false;
        previousBottom = bounds.getBottom();
        if (x >= bounds.getX() && x < bounds.getRight() && y >= top && y < bottom)
            return (upperHalfBefore && y < bounds.getY() + bounds.getHeight() / 2) ? i - 1 : i;
    }
    const EditableButton* last = GetItem(static_cast<size_t>(count - 1));
    // A point below the last item counts as the last row, so dropping in the empty space under the
    // list appends. What is left, such as a point beside the items, gives -1, the same value as
    // before the first row.
    if (y >= getHeight() || (last != nullptr && y >= last->getBottom()))
        return count - 1;
    return -1;
}

// Answers the row below which the given rows would land, -1 for before the first row, or
// kNotAllowed. Paste, the line drawn during a drag and the drop itself all ask here, so they agree
// on what is allowed.
int PlaylistComponent::GetDropRow(const SourceDetails& details, const std::set<int>& rows, bool copy) const
{
    const int x = details.localPosition.x;
    const int y = details.localPosition.y;
    int r = RowAtPoint(x, y, true);
    const int t = PlaylistOfRow(r);
    const int rowCount = static_cast<int>(mPlaylistController.GetEntries().size());
    std::vector<int> entries;
    std::vector<int> headers;
    for (const int row : rows)
    {
        if (row < 0 || row >= rowCount)
            continue;
        (IsEntryRow(row) ? entries : headers).push_back(row);
    }
    // Entries must land inside a playlist, and there is none before the first row. Headers may go
    // there.
    bool allowed = r != -1 || entries.empty();
    if (t >= 0)
    {
        // A copy adds each entry to the target, while a move adds just those coming from other
        // playlists. With a limit of 10 and 9 entries in place, moving two rows of which one is
        // already there gives 10 and passes; copying both gives 11 and is refused.
        const auto added =
            copy ? static_cast<int>(entries.size())
                 : static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                                  [&](int e) { return PlaylistOfRow(e) != t; }));
        allowed = allowed && added + EntriesOf(t) <= mPlaylistController.GetMaxPresetsPerPlaylist();
    }
    else
        allowed = allowed && entries.empty();
    if (copy)
        return allowed ? r : kNotAllowed;
    if (headers.empty())
    {
        // Rows 4, 5 and 6 are a block because 6 - 4 + 1 equals their count. Landing below row 3,
        // 4, 5 or 6 would leave that block where it is, so those targets are refused.
        const bool consecutive =
            !entries.empty() && entries.back() - entries.front() + 1 == static_cast<int>(entries.size());
        // Dropped onto itself or just after the row above it: nothing moves.
        if (consecutive && entries.front() - 1 <= r && r <= entries.back())
            allowed = false;
        return allowed ? r : kNotAllowed;
    }
    // With headers and entries mixed, the row is kept as it is, without the rounding to playlist
    // borders done below.
    if (!entries.empty())
        return allowed ? r : kNotAllowed;

    // Playlists only: they land between playlists, whichever half of one
    // the pointer is over.
    if (r >= 0)
    {
        const int u = HeaderRowOf(t);
        const int v = HeaderRowOf(t + 1);
        const EditableButton* uItem = GetItem(static_cast<size_t>(u));
        const EditableButton* vItem = v >= 0 ? GetItem(static_cast<size_t>(v)) : nullptr;
        const EditableButton* lastItem = GetItem(GetItemCount() - 1);
        // The pointed playlist ends where the next header begins or, for the last playlist, at the
        // bottom of the last item.
        const int boundary =
            vItem != nullptr ? vItem->getY() : (lastItem != nullptr ? lastItem->getBottom() : 0);
        // The middle is that of the whole playlist, not of one row. With its header at y 100 and
        // the next at 220, mid is 160: a point at 120 gives the row above the header, one at 200
        // the playlist's last row.
        const int mid = (uItem != nullptr ? uItem->getY() : 0) / 2 + boundary / 2;
        r = y < mid ? u - 1 : (v >= 0 ? v - 1 : rowCount - 1);
    }
    // Selected playlists that do not follow each other can be gathered at any border, so the test
    // against dropping in place applies to a single playlist or an unbroken block.
    bool consecutive = true;
    const int firstPlaylist = PlaylistOfRow(headers.front());
    for (size_t k = 0; k < headers.size(); ++k)
        consecutive = consecutive && PlaylistOfRow(headers[k]) == firstPlaylist + static_cast<int>(k);
    if (!consecutive && headers.size() > 1)
        return allowed ? r : kNotAllowed;
    const int next = HeaderRowOf(PlaylistOfRow(headers.back()) + 1);
    // A block dropped onto itself must move past at least the next playlist.
    if (r >= headers.front() - 1)
        allowed = allowed && next >= 0 && next <= r;
    return allowed ? r : kNotAllowed;
}

void PlaylistComponent::ShowDraggingLine(int y)
{
    mDraggingLine.setVisible(true);
    // The line is 5 high and centred on y, so y 40 puts its top at 38. It is kept inside the
    // panel: near the top it starts at 0, and with a height of 300 a y of 300 starts it at 295.
    const int top = y - 2 < 0 ? 0 : std::min(y - 2, getHeight() - kDraggingLineHeight);
    mDraggingLine.setBounds(0, top, getWidth(), kDraggingLineHeight);
    mDraggingLine.toFront(false);
}

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& details)
{
    // The source is held weakly and may be null by now. The cast then gives null and the drag is
    // declined.
    juce::Component* source = details.sourceComponent.get();
    if (source == this)
        return true;
    // Items of another playlist panel are not taken: only presets.
    return dynamic_cast<IPresetDragSource*>(source) != nullptr &&
           details.description.toString() != juce::String(kDragDescription);
}

int PlaylistComponent::DraggedCount(IPresetDragSource& source) const
{
    // During a drag the presets were set aside when it began, so they are counted instead of the
    // selection, which may differ.
    return source.mDragging ? static_cast<int>(source.mDraggedPresets.size()) : source.GetSelectedCount();
}

void PlaylistComponent::itemDragMove(const SourceDetails& details)
{
    UI::GuardGuiCallback(
        "itemDragMove", this,
        [&]
        {
            juce::Component* source = details.sourceComponent.get();
            const int count = static_cast<int>(GetItemCount());
            if (source == this)
            {
                const int r = GetDropRow(details, GetSelection(), false);
                // A refused place shows no line, which is how the user learns that a drop there
                // does nothing.
                if (r == kNotAllowed)
                    mDraggingLine.setVisible(false);
                else if (r < count)
                    ShowDraggingLine(r == -1 ? 0 : GetItem(static_cast<size_t>(r))->getBottom());
            }
            else if (auto* presets = dynamic_cast<IPresetDragSource*>(source))
            {
                const int n = DraggedCount(*presets);
                const int r = RowAtPoint(details.localPosition.x, details.localPosition.y, true);
                const int t = PlaylistOfRow(r);
                if (r >= 0 && t >= 0 && EntriesOf(t) + n <= mPlaylistController.GetMaxPresetsPerPlaylist())
                {
                    // The header of the receiving playlist is marked, whichever of its rows the
                    // pointer is over.
                    SetDropRow(HeaderRowOf(t));
                    ShowDraggingLine(r + 1 < count ? GetItem(static_cast<size_t>(r + 1))->getY()
                                                   : GetItem(static_cast<size_t>(count - 1))->getBottom());
                }
                else
                {
                    SetDropRow(-1);
                    // With no playlist at all the line is still shown, at the top, because
                    // itemDropped creates one to take the presets.
                    if (mPlaylistController.GetPlaylists().empty())
                        ShowDraggingLine(0);
                    else
                        mDraggingLine.setVisible(false);
                }
                repaint();
            }
            if (mZoomable != nullptr)
                if (juce::Component* content = mZoomable->GetViewport().getViewedComponent())
                {
                    // The pointer is converted to the coordinates of the scrolled content before
                    // scrolling. This runs for both kinds of source, even over a refused place, so
                    // a drag can reach rows out of view.
                    const juce::Point<int> at = content->getLocalPoint(this, details.localPosition);
                    mZoomable->AutoScroll(at.x, at.y, 20, 10);
                }
        });
}

void PlaylistComponent::SetDropRow(int row)
{
    // A drag moves over thousands of rows many times a second: only the two
    // headers whose mark changes are drawn again.
    if (row == mDropRow)
        return;
    const int previous = mDropRow;
    // Stored before the loop, so that the colours are chosen with the new row in place. Going from
    // -1 to 4 redraws row 4 alone.
    mDropRow = row;
    for (const int changed : {previous, row})
        if (changed >= 0)
            if (EditableButton* item = GetItem(static_cast<size_t>(changed)))
            {
                item->SetBackgroundColour(IsItemHighlighted(changed) ? GetItemHoverColour()
                                                                     : GetBackgroundColour());
                item->repaint();
            }
}

void PlaylistComponent::itemDragExit(const SourceDetails&)
{
    UI::GuardGuiCallback("itemDragExit", this,
                         [&]
                         {
                             mDropRow = -1;
                             RefreshItemColours();
                             UpdateChildBounds();
                             mDraggingLine.setVisible(false);
                             repaint();
                         });
}

void PlaylistComponent::itemDropped(const SourceDetails& details)
{
    UI::GuardGuiCallback(
        "itemDropped", this,
        [&]
        {
            mItemDropped();
            juce::Component* source = details.sourceComponent.get();
            if (source == this)
            {
                // The row is computed again from the point of release, with the same rules as the
                // line shown during the drag.
                const int r = GetDropRow(details, GetSelection(), false);
                if (r >= kBeforeFirstRow)
                    MoveItems(r, GetSelection(), false, false);
            }
            else if (auto* presets = dynamic_cast<IPresetDragSource*>(source))
            {
                // The count is taken before the dragged list is moved out below, which would leave
                // it at zero.
                const int n = DraggedCount(*presets);
                int r = RowAtPoint(details.localPosition.x, details.localPosition.y, true);
                bool go = true;
                if (mPlaylistController.GetPlaylists().empty())
                {
                    go = mPlaylistController.CreateUntitledPlaylist();
                    // An empty list gives row -1, so this becomes 0, the header of the playlist
                    // just created, and the presets go in at its top.
                    r = r + 1;
                }
                if (go)
                {
                    const int t = PlaylistOfRow(r);
                    // On the header the position is 0, the first place. On the third entry, three
                    // rows below the header, it is 3, just after that entry.
                    const int position = r - HeaderRowOf(t);
                    if (t >= 0 && EntriesOf(t) + n <= mPlaylistController.GetMaxPresetsPerPlaylist())
                    {
                        OpenPopupPresetDuplication();
                        std::vector<PresetData> dropped;
                        if (presets->mDragging)
                        {
                            // The drag's presets are taken over from the source and its flag is
                            // cleared, so it goes back to answering with its selection. The clear
                            // leaves the moved-from list definitely empty.
                            presets->mDragging = false;
                            dropped = std::move(presets->mDraggedPresets);
                            presets->mDraggedPresets.clear();
                        }
                        else
                            dropped = presets->GetSelectedPresets();
                        for (const PresetData& preset : dropped)
                            mPresetManager.IncrementUsageStatistic(
                                "Preset", "[DropInPlaylist] " + PresetDataId::ToShortString(preset.mId));
                        mPlaylistController.AddPresetsToPlaylist(dropped, t, position);
                        repaint();
                    }
                    else
                        GetLogger().Log("preset", CLog::Warning,
                                        "Cannot add " + std::to_string(n) + "preset on playlist " +
                                            std::to_string(t) + " because it already has " +
                                            std::to_string(EntriesOf(t)) + " presets.");
                }
            }
        });
    // Placed outside the guarded block so that the line and the header mark are removed whether or
    // not anything landed.
    itemDragExit(details);
}

std::vector<PresetData> PlaylistComponent::GetSelectedPresets()
{
    std::vector<PresetData> presets;
    const auto& rows = mPlaylistController.GetEntries();
    for (const int row : GetSelection())
    {
        // A selected header has no file, so it gets an empty path and is logged and left out like
        // an unreadable file. The result can therefore be shorter than the selection.
        const std::string path = IsEntryRow(row) ? rows[static_cast<size_t>(row)].mFilePath : std::string();
        PresetData preset;
        if (!path.empty() && IPresetManager::ReadPresetFile(path, preset, true, false))
            presets.push_back(std::move(preset));
        else
            GetLogger().Log("internal", CLog::Error, "Preset " + path + " could not be read");
    }
    return presets;
}

std::string PlaylistComponent::GetSingleSelectedPreset()
{
    // The count may come from a drag rather than from the selection, so the selection is tested
    // too before its first row is read.
    if (DraggedCount(*this) != 1 || GetSelection().empty())
        return {};
    const int first = *GetSelection().begin();
    return IsEntryRow(first) ? mPlaylistController.GetEntries()[static_cast<size_t>(first)].mFilePath
                             : std::string();
}

} // namespace Velkaro::JuceVelkaroLib
