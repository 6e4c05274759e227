#include "jucevelkarolib/src/presetbrowser/views/PlaylistComponent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace UI = DeclarativeUI;

namespace
{

// The label of an entry: its number, blanks that keep the names of up to
// three-digit numbers in one column, and the preset's name.
std::string PlaylistEntryLabel(int32_t position, const std::string& name)
{
    const int number = position + 1;
    const int digits = number > 0 ? static_cast<int>(std::floor(std::log10(number))) : 0;
    return std::to_string(number) + std::string(static_cast<size_t>(std::max(1, 4 - digits)), ' ') + name;
}

// Visible itself and in every parent: a panel hidden with its browser does
// not show notes.
bool PlaylistPanelIsShown(const juce::Component& component)
{
    for (const juce::Component* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- items

PlaylistComponentEditableButton::PlaylistComponentEditableButton(const std::string& name,
                                                                 PlaylistComponent* owner)
    : EditableButton(name, false), mOwner(owner)
{
}

void PlaylistComponentEditableButton::OpenEditor(const std::string& text)
{
    // The text box edits only while the button is editable; a click on an
    // item that is not being edited must still only select it.
    SetEditable(true);
    StartEditing();
    if (TextBox* box = GetTextBox())
    {
        box->SetText(text);
        box->SelectAll();
        box->GetEditor().grabKeyboardFocus();
    }
}

std::string PlaylistComponentEditableButton::CloseEditor(bool keep)
{
    if (!IsEditing())
        return {};
    TextBox* box = GetTextBox();
    std::string typed;
    if (keep)
    {
        box->CommitText();
        typed = box->GetValue();
    }
    box->giveAwayKeyboardFocus();
    UpdateEditorState();
    SetEditable(false);
    return typed;
}

void PlaylistComponentEditableButton::textEditorReturnKeyPressed(juce::TextEditor&)
{
    UI::GuardGuiCallback("textEditorReturnKeyPressed", this,
                         [&]
                         {
                             const std::string typed = CloseEditor(true);
                             if (!typed.empty())
                                 OnTextValidated(typed);
                         });
}

void PlaylistComponentEditableButton::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    UI::GuardGuiCallback("textEditorEscapeKeyPressed", this, [&] { CloseEditor(false); });
}

void PlaylistComponentEditableButton::textEditorFocusLost(juce::TextEditor&)
{
    UI::GuardGuiCallback("textEditorFocusLost", this,
                         [&]
                         {
                             // Return and Escape hand the focus back themselves.
                             const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
                             if (!IsEditing() ||
                                 (focused != nullptr && GetTextBox() != nullptr &&
                                  (focused == GetTextBox() || GetTextBox()->isParentOf(focused))))
                                 return;
                             const std::string typed = CloseEditor(true);
                             if (!typed.empty())
                                 OnTextValidated(typed);
                         });
}

PlaylistDetailComponent::PlaylistDetailComponent(const std::string& name, PlaylistComponent* owner,
                                                 PlaylistInfo info)
    : PlaylistComponentEditableButton(name, owner), mInfo(std::move(info))
{
}

bool PlaylistDetailComponent::OnTextValidated(const std::string& text)
{
    if (mOwner != nullptr)
        mOwner->PlaylistButtonTextValidated(mInfo.mIndex, text);
    return true;
}

PresetsDetailComponent::PresetsDetailComponent(const std::string& name, PlaylistComponent* owner,
                                               int32_t playlistIndex, PlaylistPresetEntry entry)
    : PlaylistComponentEditableButton(name, owner), mPlaylistIndex(playlistIndex), mEntry(std::move(entry))
{
}

bool PresetsDetailComponent::OnTextValidated(const std::string& text)
{
    if (text.empty() || mOwner == nullptr)
        return false;
    // The rename reloads the playlists and so destroys this item: it runs
    // once this editor callback has returned.
    mOwner->RenamePresetLater(mPlaylistIndex, mEntry.mIndex, text);
    return true;
}

// ---------------------------------------------------------------- panel

PlaylistComponent::PlaylistComponent(const std::string& name, IPresetManager& presetManager,
                                     PlaylistController& playlists, unsigned slot)
    : PlaylistViewBase(name), mPresetManager(presetManager),
      mBrowserController(
          presetManager.HasPresetBrowserController() ? &presetManager.GetPresetBrowserController() : nullptr),
      mSlot(slot), mDraggingLine(name + kDraggingLineSuffix), mPlaylistController(playlists)
{
    if (mBrowserController == nullptr)
        throw std::runtime_error(PresetBrowserViewNames::kNoController);
    addChildComponent(&mDraggingLine, -1);
    mDraggingLine.setInterceptsMouseClicks(false, false);
    RegisterSignal("ItemDropped", UI::e_void_void, &mItemDropped);
    RegisterSignal("PlaylistAdded", UI::e_void_void, &mPlaylistAdded);
    RegisterSignal("PlaylistNbChanged", UI::e_void_int, &mPlaylistNbChanged);
    RegisterSignal("DisplayPlaylistNotes", UI::e_void_int, &mDisplayPlaylistNotes);
    RegisterSignal("SetPlaylistNotesText", UI::e_void_string, &mSetPlaylistNotesText);
    RegisterSignal("SetPlaylistNotesLabel", UI::e_void_string, &mSetPlaylistNotesLabel);
    RegisterSlot<void()>("CreateNewPlaylist", UI::e_void_void,
                         [this]
                         {
                             if (!mPlaylistController.CreateUntitledPlaylist() || GetItemCount() == 0)
                                 return;
                             const int last = static_cast<int>(GetItemCount()) - 1;
                             AutoScrollToIndex(last);
                             SetSelection({last}, last);
                             UpdateChildBounds();
                             AnnounceSelection();
                             Post("CreateNewPlaylist",
                                  [](PlaylistComponent& panel)
                                  {
                                      if (panel.GetItemCount() == 0)
                                          return;
                                      if (auto* header = dynamic_cast<PlaylistDetailComponent*>(
                                              panel.GetItem(panel.GetItemCount() - 1)))
                                          header->OpenEditor(header->GetInfo().mName);
                                  });
                         });
    RegisterSlot<void()>(
        "DeleteCurrent", UI::e_void_void,
        [this] { UI::GuardGuiCallback("DeleteCurrent", this, [this] { DeleteCurrentSelection(); }); });
    RegisterSlot<void(const std::string&)>(
        "SetSelectedPlaylistNotes", UI::e_void_string,
        [this](const std::string& notes)
        {
            const std::set<int>& selection = GetSelection();
            if (selection.size() != 1 || !PlaylistPanelIsShown(*this))
                return;
            const int row = *selection.begin();
            const auto* header = dynamic_cast<PlaylistDetailComponent*>(GetItem(static_cast<size_t>(row)));
            if (header == nullptr)
                return;
            mPlaylistController.SetPlaylistNotes(header->GetInfo().mIndex, notes);
            SetSelection({row}, row);
            UpdateChildBounds();
            AnnounceSelection();
        });
    mPlaylistController.AddListener(this);
    setWantsKeyboardFocus(true);
}

PlaylistComponent::~PlaylistComponent()
{
    mPlaylistController.RemoveListener(this);
    if (mSavePopup != nullptr)
        mSavePopup->ForgetListener(this);
    removeChildComponent(&mDraggingLine);
}

std::unique_ptr<UI::SmartComponent> PlaylistComponent::Create(const Node* node, const std::string& name,
                                                              UI::SShared& shared)
{
    if (shared.mPresetManager == nullptr || !shared.mPresetManager->HasPresetBrowserController())
        throw std::runtime_error(PresetBrowserViewNames::kNoController);
    PresetBrowserController& browser = shared.mPresetManager->GetPresetBrowserController();
    auto panel =
        std::make_unique<PlaylistComponent>(name, *shared.mPresetManager, browser.GetPlaylistController(),
                                            static_cast<unsigned>(std::max(shared.mSlotIndex, 0)));
    panel->ReadPlaylistViewAttributes(node, shared);
    if (node != nullptr)
    {
        const UIBuilderUtils::ElementReader element(node, shared);
        if (const auto* colour = element.Find("dragging-line-color"))
            panel->mDraggingLine.SetBackgroundColour(VColour::GetColourFromAttribute(colour, shared));
    }
    return panel;
}

void PlaylistComponent::InitAfterAllGUILoaded(juce::Component* rootView)
{
    PlaylistViewBase::InitAfterAllGUILoaded(rootView);
    if (mSlot != 0)
        return;
    setVisible(true);
    auto* root = dynamic_cast<UI::SmartComponent*>(rootView);
    mMessagePopup =
        root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild(kMessagePopupName, true, 0)) : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kMessagePopupName + " not found");
    mSavePopup = dynamic_cast<PresetSavePopup*>(root->FindChild(kSavePopupName, true, 0));
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component preset save popup not found");
    mZoomable = dynamic_cast<ZoomableComponent*>(root->FindChild(kZoomableName, true, 0));
    if (mZoomable == nullptr)
        throw std::runtime_error("Mandatory component Playlist Zoomable not found");
    OnPlaylistsReloaded();
}

void PlaylistComponent::ShowMessage(const std::string& title, const std::string& message)
{
    if (mMessagePopup == nullptr)
    {
        GetLogger().Log("gui", CLog::Warning, getName().toStdString(), ": ", title, ": ", message);
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    mMessagePopup->Show("playlist message");
}

void PlaylistComponent::Post(const char* operation, std::function<void(PlaylistComponent&)> work)
{
    juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::MessageManager::callAsync(
        [self, operation, work = std::move(work)]
        {
            PlaylistComponent* panel = self.getComponent();
            if (panel == nullptr)
                return;
            UI::GuardGuiCallback(operation, panel, [&] { work(*panel); });
        });
}

// ---------------------------------------------------------------- rows

int PlaylistComponent::PlaylistOfRow(int row) const
{
    const auto& rows = mPlaylistController.GetEntries();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return -1;
    for (int r = row; r >= 0; --r)
        if (rows[static_cast<size_t>(r)].mPlaceholder)
            return rows[static_cast<size_t>(r)].mPlaylistIndex;
    return -1;
}

int PlaylistComponent::HeaderRowOf(int playlist) const
{
    const auto& rows = mPlaylistController.GetEntries();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].mPlaceholder && rows[r].mPlaylistIndex == playlist)
            return static_cast<int>(r);
    return -1;
}

int PlaylistComponent::EntryPositionOf(int row) const
{
    return row - HeaderRowOf(PlaylistOfRow(row)) - 1;
}

bool PlaylistComponent::IsEntryRow(int row) const
{
    const auto& rows = mPlaylistController.GetEntries();
    return row >= 0 && row < static_cast<int>(rows.size()) && !rows[static_cast<size_t>(row)].mPlaceholder;
}

int PlaylistComponent::EntriesOf(int playlist) const
{
    const auto& playlists = mPlaylistController.GetPlaylists();
    if (playlist < 0 || playlist >= static_cast<int>(playlists.size()))
        return 0;
    return static_cast<int>(playlists[static_cast<size_t>(playlist)].mEntries.size());
}

// ---------------------------------------------------------------- following the controller

std::unique_ptr<EditableButton> PlaylistComponent::MakeHeaderRow(const PlaylistInfo& playlist, size_t row)
{
    auto header = std::make_unique<PlaylistDetailComponent>(RowName(row), this, playlist);
    header->SetText(playlist.mName);
    return header;
}

std::unique_ptr<EditableButton> PlaylistComponent::MakeEntryRow(const PlaylistInfo& playlist,
                                                                const PlaylistPresetEntry& entry, size_t row)
{
    auto item = std::make_unique<PresetsDetailComponent>(RowName(row), this, playlist.mIndex, entry);
    item->SetText(PlaylistEntryLabel(entry.mIndex, entry.mName));
    return item;
}

std::string PlaylistComponent::RowName(size_t row) const
{
    return getName().toStdString() + kItemInfix + std::to_string(row);
}

void PlaylistComponent::OnPlaylistsReloaded()
{
    Clear();
    for (const PlaylistInfo& playlist : mPlaylistController.GetPlaylists())
    {
        AddItem(MakeHeaderRow(playlist, GetItemCount()), true);
        for (const PlaylistPresetEntry& entry : playlist.mEntries)
            AddItem(MakeEntryRow(playlist, entry, GetItemCount()), false);
    }
    FinishRowsUpdate();
}

void PlaylistComponent::OnPlaylistsChanged(const std::vector<int32_t>& changed)
{
    const std::vector<PlaylistInfo>& playlists = mPlaylistController.GetPlaylists();
    // Rows that no longer mirror the model as it was (the panel was never
    // built, or a drag holds one of them) are all built again.
    if (!CanReplaceGroups() || GetGroupSizes().size() != playlists.size())
    {
        OnPlaylistsReloaded();
        return;
    }
    // What a rebuild does besides the rows: nothing stays selected and the
    // clipboard's rows are gone.
    mClipboard.clear();
    ClearSelection();
    size_t start = 0;
    for (size_t p = 0; p < playlists.size(); ++p)
    {
        const PlaylistInfo& playlist = playlists[p];
        const auto* header = dynamic_cast<const PlaylistDetailComponent*>(GetItem(start));
        const bool listed = std::binary_search(changed.begin(), changed.end(), static_cast<int32_t>(p));
        // A header holds the record its rows were built from: rows built
        // from another record than the model's are built again too.
        if (listed || header == nullptr || !(header->GetInfo() == playlist) ||
            GetGroupSizes()[p] != playlist.mEntries.size())
        {
            std::vector<std::unique_ptr<EditableButton>> rows;
            rows.reserve(playlist.mEntries.size());
            for (size_t e = 0; e < playlist.mEntries.size(); ++e)
                rows.push_back(MakeEntryRow(playlist, playlist.mEntries[e], start + 1 + e));
            ReplaceGroup(p, MakeHeaderRow(playlist, start), std::move(rows));
        }
        else
        {
            // Kept rows are named by their row and shown, as new ones are.
            for (size_t r = start; r <= start + playlist.mEntries.size(); ++r)
            {
                EditableButton& row = *GetItem(r);
                const std::string name = RowName(r);
                if (row.GetTitle() != name)
                    row.Rename(name);
                row.setVisible(true);
            }
        }
        start += playlist.mEntries.size() + 1;
    }
    FinishRowsUpdate();
}

void PlaylistComponent::FinishRowsUpdate()
{
    OnCurrentRowChanged(mPlaylistController.GetSelectedEntry());
    RefreshItemColours();
    ApplyFilter();
    mPlaylistNbChanged(static_cast<int>(mPlaylistController.GetPlaylists().size()));
}

void PlaylistComponent::OnCurrentRowChanged(int row)
{
    const juce::Colour normal = GetTextColour();
    const juce::Colour current = GetActiveTextColour();
    for (size_t i = 0; i < GetItemCount(); ++i)
        SetItemTextColour(*GetItem(i), normal);
    if (row >= 0)
        if (auto* item = dynamic_cast<PresetsDetailComponent*>(GetItem(static_cast<size_t>(row))))
            SetItemTextColour(*item, current);
    const int playlist = PlaylistOfRow(row);
    for (const PlaylistInfo& info : mPlaylistController.GetPlaylists())
    {
        const int header = HeaderRowOf(info.mIndex);
        if (header >= 0)
            if (EditableButton* item = GetItem(static_cast<size_t>(header)))
                SetItemTextColour(*item, info.mIndex == playlist ? current : normal);
    }
    repaint();
}

void PlaylistComponent::AutoScrollToIndex(int row)
{
    // A change elsewhere in the list keeps the same entry current: the view
    // stays on the rows the musician is working on.
    if (mPlaylistController.IsReselectingCurrent())
        return;
    EditableButton* item = row >= 0 ? GetItem(static_cast<size_t>(row)) : nullptr;
    if (item == nullptr || mZoomable == nullptr)
        return;
    juce::Viewport& viewport = mZoomable->GetViewport();
    juce::Component* content = viewport.getViewedComponent();
    if (content == nullptr)
        return;
    const juce::Rectangle<int> bounds = content->getLocalArea(item, item->getLocalBounds());
    const juce::Rectangle<int> visible = viewport.getViewArea();
    if (bounds.getY() >= visible.getY() && bounds.getBottom() <= visible.getBottom())
        return;
    const int visibleHeight = viewport.getViewHeight();
    const int top = std::max(std::min(0, visibleHeight - content->getHeight()),
                             std::min(0, -(bounds.getY() + bounds.getHeight() / 2 - visibleHeight / 2)));
    viewport.setViewPosition(0, -top);
}

void PlaylistComponent::OnHighlightChanged(int row)
{
    SetSelection({}, row);
    AnnounceSelection();
    if (row != -1)
    {
        SetSelection({row}, row);
        AnnounceSelection();
    }
    UpdateChildBounds();
}

void PlaylistComponent::OnEditsDropped(const std::string& entryName)
{
    ShowMessage("Edits not kept",
                "The edits to \"" + entryName +
                    "\" were not kept: \"Revert changes when switching Preset\" is ticked. UNDO brings them "
                    "back.");
}

// ---------------------------------------------------------------- list hooks

void PlaylistComponent::Clear()
{
    mClipboard.clear();
    PlaylistViewBase::Clear();
}

bool PlaylistComponent::IsItemHighlighted(int row) const
{
    return (row >= 0 && row == mDropRow) || IsSelected(row);
}

void PlaylistComponent::AnnounceSelection()
{
    EmitSelectionChanged();
    RefreshItemColours();
}

void PlaylistComponent::EmitSelectionChanged()
{
    PlaylistViewBase::EmitSelectionChanged();
    const std::set<int>& selection = GetSelection();
    const PlaylistDetailComponent* header =
        selection.size() == 1 && *selection.begin() >= 0
            ? dynamic_cast<const PlaylistDetailComponent*>(GetItem(static_cast<size_t>(*selection.begin())))
            : nullptr;
    if (header != nullptr && PlaylistPanelIsShown(*this))
    {
        mDisplayPlaylistNotes(1);
        mSetPlaylistNotesText(header->GetInfo().mNotes);
        mSetPlaylistNotesLabel(header->GetInfo().mName);
        return;
    }
    mDisplayPlaylistNotes(0);
    mSetPlaylistNotesText(std::string());
    mSetPlaylistNotesLabel(std::string());
}

void PlaylistComponent::OnItemActivated(int row)
{
    UI::GuardGuiCallback("OnItemActivated", this,
                         [&]
                         {
                             if (row != mPlaylistController.GetSelectedEntry())
                                 mPlaylistController.SelectPreset(row, false, false);
                         });
}

void PlaylistComponent::NotifyVisibilityChanged(bool showing)
{
    PlaylistViewBase::NotifyVisibilityChanged(showing);
    EmitSelectionChanged();
}

void PlaylistComponent::EmitTooltip(const std::string& text)
{
    UI::SignalSlotEntry entry;
    if (GetSignal("NewTooltipMessage", entry))
        (*boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value))(text);
}

void PlaylistComponent::MouseEntered(UI::SmartComponent* component, const juce::MouseEvent&)
{
    if (dynamic_cast<PlaylistDetailComponent*>(component) != nullptr)
        EmitTooltip(kHeaderHint);
}

void PlaylistComponent::MouseExited(UI::SmartComponent* component, const juce::MouseEvent&)
{
    if (dynamic_cast<PlaylistDetailComponent*>(component) != nullptr)
        EmitTooltip(std::string());
}

void PlaylistComponent::MouseDoubleClicked(UI::SmartComponent* component, const juce::MouseEvent&)
{
    if (mPlaylistController.HasFixedPlaylists())
        return;
    juce::Component::SafePointer<UI::SmartComponent> clicked(component);
    Post("onSmartComponentDoubleClicked",
         [clicked](PlaylistComponent&)
         {
             UI::SmartComponent* target = clicked.getComponent();
             if (auto* preset = dynamic_cast<PresetsDetailComponent*>(target))
                 preset->OpenEditor(preset->GetEntry().mName);
             else if (auto* header = dynamic_cast<PlaylistDetailComponent*>(target))
                 header->OpenEditor(header->GetInfo().mName);
         });
}

bool PlaylistComponent::keyPressed(const juce::KeyPress& key)
{
    bool consumed = false;
    UI::GuardGuiCallback(
        "keyPressed", this,
        [&]
        {
            const auto& rows = mPlaylistController.GetEntries();
            const int current = mPlaylistController.GetSelectedEntry();
            const int last = static_cast<int>(rows.size()) - 1;
            const bool up = key.getKeyCode() == juce::KeyPress::upKey;
            if (up || key.getKeyCode() == juce::KeyPress::downKey)
            {
                if (current == -1)
                    return;
                consumed = true;
                if ((up && current <= 0) || (!up && current >= last))
                    return;
                // The first entry on the way is loaded straight away: making
                // a header current on the way would skip the autosave of the
                // preset being left.
                int header = -1;
                for (int r = up ? current - 1 : current + 1; r >= 0 && r <= last; r += up ? -1 : 1)
                {
                    if (!rows[static_cast<size_t>(r)].mPlaceholder)
                    {
                        mPlaylistController.SelectPreset(r, false, false);
                        return;
                    }
                    header = r;
                }
                if (header >= 0)
                    mPlaylistController.SelectPreset(header, false, false);
                return;
            }
            const std::set<int> selection = GetSelection();
            if (selection.empty())
                return;
            const juce::ModifierKeys mods = key.getModifiers();
            const int code =
                juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode()));
            if (key.getKeyCode() == juce::KeyPress::deleteKey && !mods.isAnyModifierKeyDown())
            {
                DeleteCurrentSelection();
                consumed = true;
            }
            else if (mods.isCommandDown() && code == 'V')
            {
                MoveItems(*selection.rbegin(), mClipboard, mCopyMode, true);
                consumed = true;
            }
            else if (mods.isCommandDown() && code == 'D')
            {
                DuplicateCurrentSelection();
                consumed = true;
            }
            else if (mods.isCommandDown() && code == 'C')
            {
                mClipboard = selection;
                mCopyMode = true;
                consumed = true;
            }
        });
    return consumed;
}

void PlaylistComponent::OnSaveValidated(const PresetDataId& id)
{
    mPresetToSave.mId = id;
    mPresetToSave.mId.mIsFactory = false;
    mPresetToSave.mId.mPlaylistPreset = 0;
    if (mPresetManager.SaveToFileFromFullPath(mPresetToSave, 0, true, false))
        return;
    GetLogger().Log("preset", CLog::Error, "PlaylistComponent.cpp:337 [ PopupSaveOk ] ",
                    "could not save preset ... ", PresetDataId::ToString(id));
    // The musician asked for a preset of their own: a save that did not
    // happen is said.
    ShowMessage("Error", "An error occured while saving preset file.");
}

// ---------------------------------------------------------------- renames, copies, imports

void PlaylistComponent::PlaylistButtonTextValidated(int index, const std::string& name)
{
    if (name == mPlaylistController.GetPlaylist(index).mName)
        return;
    GetLogger().Log("gui", CLog::Notice, "PlaylistComponent:156 [ PlaylistButtonTextValidated ] ",
                    "Update Playlist ", name, " in index ", std::to_string(index));
    Post("PlaylistButtonTextValidated",
         [index, name](PlaylistComponent& panel) { panel.RunRenamePlaylist(index, name); });
}

void PlaylistComponent::RunRenamePlaylist(int index, const std::string& name)
{
    std::string message;
    if (!mPlaylistController.RenamePlaylist(index, name, message))
    {
        ShowMessage("Action canceled", message);
        return;
    }
    mPlaylistAdded();
}

void PlaylistComponent::RenamePresetLater(int playlistIndex, int entryIndex, const std::string& name)
{
    Post("OnTextValidated",
         [playlistIndex, entryIndex, name](PlaylistComponent& panel)
         {
             if (!panel.mPlaylistController.RenamePreset(playlistIndex, entryIndex, name))
                 panel.ShowMessage("Action canceled", kPresetNameRefused);
         });
}

void PlaylistComponent::OpenPopupPresetDuplication()
{
    float warn = 1.0f;
    if ((mPresetManager.GetFloatPreference(kWarnDuplicationPreference, warn) && warn == 0.0f) ||
        mMessagePopup == nullptr)
        return;
    const std::string word = mBrowserController != nullptr
                                 ? mBrowserController->GetProjectController().GetItemWord()
                                 : "playlists";
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Add to " + word);
    mMessagePopup->SetMessage("Adding a preset to a " + word +
                              " will make a copy.\nAny change you make in the " + word +
                              " won't affect the original preset.");
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    IPresetManager* manager = &mPresetManager;
    mMessagePopup->SetCheckbox(
        "Do not warn me again",
        [manager]
        {
            manager->SetFloatPreference(kWarnDuplicationPreference, true, 0.0f);
            return true;
        },
        {0}, false);
    mMessagePopup->Show("preset duplication");
}

void PlaylistComponent::DuplicateCurrentSelection()
{
    const auto& rows = mPlaylistController.GetEntries();
    std::vector<std::string> paths;
    std::vector<int> playlists;
    for (const int row : GetSelection())
    {
        if (row < 0 || row >= static_cast<int>(rows.size()))
            continue;
        if (rows[static_cast<size_t>(row)].mPlaceholder)
            playlists.push_back(rows[static_cast<size_t>(row)].mPlaylistIndex);
        else
            paths.push_back(rows[static_cast<size_t>(row)].mFilePath);
    }
    Post("DuplicateCurrentSelection",
         [paths, playlists](PlaylistComponent& panel) { panel.RunDuplicate(paths, playlists); });
}

void PlaylistComponent::RunDuplicate(const std::vector<std::string>& paths, const std::vector<int>& playlists)
{
    for (const std::string& path : paths)
    {
        // An entry gone meanwhile is not duplicated into some other playlist.
        const int row = mPlaylistController.FindPresetIndex(path);
        if (row < 0)
            continue;
        const int playlist = PlaylistOfRow(row);
        mPlaylistController.DropInConcert({path}, playlist, row - HeaderRowOf(playlist) - 1);
    }
    auto next = static_cast<int32_t>(mPlaylistController.GetPlaylists().size());
    bool failed = false;
    for (const int index : playlists)
    {
        if (index < 0 || index >= static_cast<int>(mPlaylistController.GetPlaylists().size()))
        {
            failed = true;
            continue;
        }
        // A copy: the creation below rebuilds the model.
        const PlaylistInfo source = mPlaylistController.GetPlaylist(index);
        if (!mPlaylistController.CreatePlaylist(source.mName, next, true))
        {
            failed = true;
            continue;
        }
        mPlaylistController.DropInConcert(source.mFilePaths, next, -1);
        ++next;
    }
    if (failed)
        ShowMessage("Duplicate Error", "An error occured while duplicating playlists.");
}

bool PlaylistComponent::CanSaveSelectedPresetAs() const
{
    const std::set<int>& selection = GetSelection();
    return selection.size() == 1 && IsEntryRow(*selection.begin());
}

void PlaylistComponent::SavePresetAs()
{
    const std::set<int>& selection = GetSelection();
    if (selection.size() != 1 || !IsEntryRow(*selection.begin()))
        return;
    const int row = *selection.begin();
    Post("SavePresetAs", [row](PlaylistComponent& panel) { panel.RunSaveAs(row); });
}

void PlaylistComponent::RunSaveAs(int row)
{
    mPresetToSave = PresetData();
    if (IsEntryRow(row))
    {
        if (row == mPlaylistController.GetSelectedEntry())
            mPresetToSave = mPresetManager.GetCurrentPresetData();
        else
            IPresetManager::ReadPresetFile(
                mPlaylistController.GetEntries()[static_cast<size_t>(row)].mFilePath, mPresetToSave, true,
                false);
    }
    if (mPresetToSave.mId.mName.empty() || mPresetToSave.mId.mPackName.empty() || mSavePopup == nullptr)
    {
        ShowMessage("Error", "An error occured while reading preset file.");
        return;
    }
    mSavePopup->Prepare(mPresetToSave.mId, this, 0);
    mSavePopup->Show("save playlist preset as");
}

void PlaylistComponent::ImportInPlaylists()
{
    std::string pattern = "*";
    if (mBrowserController != nullptr && mBrowserController->GetToolbarBrowser() != nullptr)
        pattern = mBrowserController->GetToolbarBrowser()->GetPresetFilePattern();
    mChooser = std::make_unique<juce::FileChooser>("Import", juce::File(), juce::String(pattern));
    juce::Component::SafePointer<PlaylistComponent> self(this);
    LaunchFileChooser(*mChooser,
                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                      [self](const juce::FileChooser& chooser)
                      {
                          PlaylistComponent* panel = self.getComponent();
                          if (panel == nullptr)
                              return;
                          const juce::File chosen = chooser.getResult();
                          UI::GuardGuiCallback("ImportInPlaylists", panel,
                                               [&]
                                               {
                                                   if (chosen == juce::File())
                                                   {
                                                       if (panel->mMessagePopup != nullptr)
                                                           panel->mMessagePopup->Hide("import cancelled");
                                                       return;
                                                   }
                                                   panel->ImportFile(chosen.getFullPathName().toStdString());
                                               });
                      });
}

void PlaylistComponent::ImportFile(const std::string& path)
{
    const std::string failure = "An error occured while importing " + path;
    const juce::String extension = juce::File(juce::String::fromUTF8(path.c_str())).getFileExtension();
    if (extension.equalsIgnoreCase(BrowserToolbarPreset::kPlaylistBundleExtension))
    {
        if (!BrowserToolbarPreset::ImportPlaylistBundle(mPlaylistController, path))
        {
            GetLogger().Log("playlist", CLog::Error, "PlaylistComponent:363 [ ImportInPlaylists ] ", failure);
            ShowMessage("Error", failure);
        }
        return;
    }
    std::vector<PresetData> presets;
    if (!mPresetManager.Import(path, presets) ||
        (mPlaylistController.GetPlaylists().empty() && !mPlaylistController.CreateUntitledPlaylist()))
    {
        GetLogger().Log("preset", CLog::Error, "PlaylistComponent:380 [ ImportInPlaylists ] ", failure);
        ShowMessage("Error", failure);
        return;
    }
    for (const PresetData& preset : presets)
        mPlaylistController.AddPresetsToPlaylist({preset}, -1, -1);
}

} // namespace Velkaro::JuceVelkaroLib
