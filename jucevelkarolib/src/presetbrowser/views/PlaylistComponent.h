#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupListener.h"
#include "jucevelkarolib/src/project/IPlaylistPresetEditor.h"
#include "jucevelkarolib/src/widgets/lists/PlaylistViewBase.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class MessagePopup;
class PresetBrowserController;
class PresetSavePopup;
class ZoomableComponent;
class PlaylistComponent;

// An item of the playlist editor whose label is edited in place (a double
// click, or a new playlist). Return and a loss of focus confirm a text that
// is not empty, Escape leaves the label. A click never starts an edit: it
// selects.
class PlaylistComponentEditableButton : public EditableButton
{
public:
    PlaylistComponentEditableButton(const std::string& name, PlaylistComponent* owner);

    // Shows the editor over the label with text, all of it selected.
    void OpenEditor(const std::string& text);
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    // The text the user confirmed; what it leads to runs after the current
    // event, since it rebuilds the list and with it this item.
    virtual bool OnTextValidated(const std::string& text) = 0;

protected:
    PlaylistComponent* mOwner;

private:
    // The typed text; empty when no edit was open.
    std::string CloseEditor(bool keep);
};

// The header item of one playlist, with a copy of its record.
class PlaylistDetailComponent : public PlaylistComponentEditableButton
{
public:
    PlaylistDetailComponent(const std::string& name, PlaylistComponent* owner, PlaylistInfo info);
    bool OnTextValidated(const std::string& text) override;
    const PlaylistInfo& GetInfo() const noexcept { return mInfo; }

private:
    PlaylistInfo mInfo;
};

// The item of one entry of a playlist.
class PresetsDetailComponent : public PlaylistComponentEditableButton
{
public:
    PresetsDetailComponent(const std::string& name, PlaylistComponent* owner, int32_t playlistIndex,
                           PlaylistPresetEntry entry);
    bool OnTextValidated(const std::string& text) override;
    int32_t GetPlaylistIndex() const noexcept { return mPlaylistIndex; }
    const PlaylistPresetEntry& GetEntry() const noexcept { return mEntry; }

private:
    int32_t mPlaylistIndex;
    PlaylistPresetEntry mEntry;
};

// The playlist editor of the preset browser: every playlist as a header
// item followed by one item per entry, mirroring the PlaylistController it
// listens to (item i shows the controller's row i). The user selects,
// renames in place, creates, duplicates, copies and pastes, moves, deletes
// and drops presets. Every change goes through the controller, which
// rebuilds the list; work started from a menu, a key, an editor or a drop
// runs after the current event, on the message thread, and finds the panel
// gone when it was destroyed meanwhile. Nothing throws out of a callback.
class PlaylistComponent : public PlaylistViewBase,
                          public PlaylistController::IListener,
                          public SavePopupListener,
                          public IPlaylistPresetEditor
{
public:
    static constexpr const char* kElement = "playlistcomponent";
    static constexpr const char* kMessagePopupName = "MessagePopup";
    static constexpr const char* kSavePopupName = "PresetSavePopup";
    static constexpr const char* kZoomableName = "Playlists Zoomable";
    static constexpr const char* kDraggingLineSuffix = "_DraggingLine";
    static constexpr const char* kItemInfix = "_Item_";
    static constexpr const char* kDragDescription = "DRAG_PRESETS_FROM_PLAYLISTS";
    static constexpr const char* kWarnDuplicationPreference = "Pref_WarnAboutPresetDuplication";
    static constexpr const char* kHeaderHint = "Drag & Drop presets from the presets list";
    static constexpr const char* kPresetNameRefused = "This preset name is not allowed.";
    static constexpr int kDraggingLineHeight = 5;
    // Ids of the item menu.
    static constexpr int kMenuCopy = 2;
    static constexpr int kMenuPaste = 3;
    static constexpr int kMenuDelete = 4;
    static constexpr int kMenuDuplicate = 5;
    static constexpr int kMenuSaveAsPreset = 6;
    // Drop rows: before the first row, and not allowed.
    static constexpr int kBeforeFirstRow = -1;
    static constexpr int kNotAllowed = -2;

    // Throws std::runtime_error without a preset browser controller.
    PlaylistComponent(const std::string& name, IPresetManager& presetManager, PlaylistController& playlists,
                      unsigned slot);
    ~PlaylistComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void ShowMessage(const std::string& title, const std::string& message);

    // ---- Following the controller.
    // Every row built again.
    void OnPlaylistsReloaded() override;
    // The rows of the changed playlists built again, the others kept.
    void OnPlaylistsChanged(const std::vector<int32_t>& changed) override;
    void OnCurrentRowChanged(int32_t row) override;
    void AutoScrollToIndex(int32_t row) override;
    void OnHighlightChanged(int32_t row) override;
    // Says that the entry left lost its edits, why, and that UNDO brings
    // them back.
    void OnEditsDropped(const std::string& entryName) override;

    // ---- List hooks.
    void Clear() override;
    bool IsItemHighlighted(int row) const override;
    std::string GetDragDescription() override { return kDragDescription; }
    void EmitSelectionChanged() override;
    void OnItemActivated(int row) override;
    void OnItemPopupMenu(DeclarativeUI::SmartComponent* item) override;
    void NotifyVisibilityChanged(bool showing) override;
    void MouseEntered(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseExited(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void OnSaveValidated(const PresetDataId& id) override;

    // ---- Renames, copies, imports.
    void PlaylistButtonTextValidated(int index, const std::string& name);
    void RenamePresetLater(int playlistIndex, int entryIndex, const std::string& name);
    void OpenPopupPresetDuplication();
    void DuplicateCurrentSelection();
    void SavePresetAs();
    void ImportInPlaylists();
    // ---- The project menu's preset entries.
    void ImportPreset() override { ImportInPlaylists(); }
    bool CanSaveSelectedPresetAs() const override;
    void SaveSelectedPresetAs() override { SavePresetAs(); }
    // True once an import has asked for a file.
    bool HasAskedForImportFile() const noexcept { return mChooser != nullptr; }
    // The import of a chosen file (the chooser's answer).
    void ImportFile(const std::string& path);

    // ---- Menu, copy and paste, moves, deletes.
    void ShowItemMenu(DeclarativeUI::SmartComponent* item);
    juce::PopupMenu BuildItemMenu(DeclarativeUI::SmartComponent* item, int& pasteTarget);
    // The menu's answer; it does nothing once the panel is gone.
    std::function<void(int)> MakeItemMenuAnswer(int pasteTarget);
    void MoveItems(int targetRow, const std::set<int>& rows, bool copy, bool markPasted);
    void DeleteCurrentSelection();
    // The question DeleteCurrentSelection asks for these counts.
    std::string BuildDeleteQuestion(size_t playlists, size_t presets) const;

    // ---- Drag and drop.
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    int RowAtPoint(int x, int y, bool upperHalfBefore) const;
    int GetDropRow(const SourceDetails& details, const std::set<int>& rows, bool copy) const;
    void ShowDraggingLine(int y);
    std::vector<PresetData> GetSelectedPresets() override;
    std::string GetSingleSelectedPreset() override;

    // ---- Rows of the controller.
    int PlaylistOfRow(int row) const;
    int HeaderRowOf(int playlist) const;
    int EntryPositionOf(int row) const;
    bool IsEntryRow(int row) const;

    PlaylistController& GetPlaylistController() const noexcept { return mPlaylistController; }
    const std::set<int>& GetClipboard() const noexcept { return mClipboard; }
    bool GetCopyMode() const noexcept { return mCopyMode; }
    int GetDropHighlightRow() const noexcept { return mDropRow; }
    DeclarativeUI::SmartComponent& GetDraggingLine() noexcept { return mDraggingLine; }
    unsigned GetSlot() const noexcept { return mSlot; }
    const PresetData& GetPresetToSave() const noexcept { return mPresetToSave; }

private:
    // Posts work to run after the current event; it is skipped when the
    // panel is gone by then, and what it throws is logged.
    void Post(const char* operation, std::function<void(PlaylistComponent&)> work);
    void AnnounceSelection();
    std::unique_ptr<EditableButton> MakeHeaderRow(const PlaylistInfo& playlist, size_t row);
    std::unique_ptr<EditableButton> MakeEntryRow(const PlaylistInfo& playlist,
                                                 const PlaylistPresetEntry& entry, size_t row);
    std::string RowName(size_t row) const;
    // After the rows were built: the current row, the colours, the filter.
    void FinishRowsUpdate();
    void RunRenamePlaylist(int index, const std::string& name);
    void RunDuplicate(const std::vector<std::string>& paths, const std::vector<int>& playlists);
    void RunSaveAs(int row);
    void RunCopy(const std::vector<std::string>& names, const std::vector<std::string>& paths, int targetRow,
                 int targetPlaylist, bool markPasted);
    void RunMove(const std::vector<std::string>& names, const std::vector<std::string>& paths, int targetRow,
                 int targetPlaylist);
    void DeleteItems(const std::vector<std::string>& paths, std::vector<int32_t> playlists);
    int DraggedCount(IPresetDragSource& source) const;
    void SetDropRow(int row);
    void EmitTooltip(const std::string& text);
    int EntriesOf(int playlist) const;

    IPresetManager& mPresetManager;
    PresetBrowserController* mBrowserController;
    unsigned mSlot;
    int mDropRow = -1;
    std::set<int> mClipboard;
    bool mCopyMode = true;
    DeclarativeUI::SmartComponent mDraggingLine;
    MessagePopup* mMessagePopup = nullptr;
    // The popup may go first when the GUI is torn down.
    juce::Component::SafePointer<PresetSavePopup> mSavePopup;
    PresetData mPresetToSave;
    ZoomableComponent* mZoomable = nullptr;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mItemDropped;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mPlaylistAdded;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mPlaylistNbChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mDisplayPlaylistNotes;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSetPlaylistNotesText;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSetPlaylistNotesLabel;
    PlaylistController& mPlaylistController;
    std::unique_ptr<juce::FileChooser> mChooser;
};

} // namespace Velkaro::JuceVelkaroLib
