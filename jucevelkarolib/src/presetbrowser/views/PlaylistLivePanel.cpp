/*
 * Runs the stage screen: a column of song buttons, the preset list of the shown song, and the
 * slots, keys and clicks that step through them. Choosing a preset ends in the controller's
 * SelectPreset with a row number, and the controller's callbacks update the buttons and emit text
 * signals. Rows form one flat list, a header per song followed by its entries, whereas buttons use
 * a song and a position within it, so much of the code converts between the two. mCurrentSong is
 * the song shown, which may differ from the song of the selected row.
 */
#include "jucevelkarolib/src/presetbrowser/views/PlaylistLivePanel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace UI = DeclarativeUI;

PlaylistLivePanel::PlaylistLivePanel(const std::string& name, IPresetManager& presetManager)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(&presetManager),
      mBrowserController(
          presetManager.HasPresetBrowserController() ? &presetManager.GetPresetBrowserController() : nullptr),
      mPlaylistController(nullptr)
{
    if (mBrowserController == nullptr)
        throw std::runtime_error(PresetBrowserViewNames::kNoController);
    // Taken only after the check above, which is why the initialiser list leaves it null.
    mPlaylistController = &mBrowserController->GetPlaylistController();
    RegisterSignal("song-name-changed", UI::e_void_string, &mSongNameChanged);
    RegisterSignal("song-notes-changed", UI::e_void_string, &mSongNotesChanged);
    RegisterSignal("preset-name-changed", UI::e_void_string, &mPresetNameChanged);
    RegisterSignal("preset-comments-changed", UI::e_void_string, &mPresetCommentsChanged);
    RegisterSignal("song-preset-name-changed", UI::e_void_string, &mSongPresetNameChanged);
    RegisterSlot<void()>("previous-preset", UI::e_void_void,
                         [this]
                         { UI::GuardGuiCallback("previous-preset", this, [this] { PreviousPreset(); }); });
    RegisterSlot<void()>("next-preset", UI::e_void_void,
                         [this] { UI::GuardGuiCallback("next-preset", this, [this] { NextPreset(); }); });
    RegisterSlot<void()>("previous-song", UI::e_void_void,
                         [this] { UI::GuardGuiCallback("previous-song", this, [this] { PreviousSong(); }); });
    RegisterSlot<void()>("next-song", UI::e_void_void,
                         [this] { UI::GuardGuiCallback("next-song", this, [this] { NextSong(); }); });
    // Lets the panel take keyboard focus, so that arrow keys can reach keyPressed even when no
    // child holds the focus.
    setWantsKeyboardFocus(true);
}

PlaylistLivePanel::~PlaylistLivePanel()
{
    // Leaves the controller's listener list first, so that no callback reaches a panel whose song
    // buttons are going away.
    mPlaylistController->RemoveListener(this);
    for (const auto& button : mSongButtons)
        removeChildComponent(button.get());
    mSongButtons.clear();
}

std::unique_ptr<UI::SmartComponent> PlaylistLivePanel::Create(const Node* node, const std::string& name,
                                                              UI::SShared& shared)
{
    if (shared.mPresetManager == nullptr)
        throw std::runtime_error(PresetBrowserViewNames::kNoController);
    auto panel = std::make_unique<PlaylistLivePanel>(name, *shared.mPresetManager);
    panel->ApplyXmlAttributes(node, shared);
    return panel;
}

void PlaylistLivePanel::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    setVisible(true);
    auto* root = dynamic_cast<UI::SmartComponent*>(rootView);
    // A root of another type makes each search return null, so it fails with the same messages as
    // a missing component.
    const auto find = [root](const char* name)
    { return root != nullptr ? root->FindChild(name, true, 0) : nullptr; };
    mSongViewport = dynamic_cast<ZoomableComponent*>(find(kViewportName));
    if (mSongViewport == nullptr)
        ThrowCException("Cannot find zoomable parent of PlaylistLivePanel.", {"InitAfterAllGUILoaded"});
    mLiveList = dynamic_cast<PlaylistLiveComponent*>(find(kLiveListName));
    if (mLiveList == nullptr)
        ThrowCException("Cannot find \"Live Playlist Component\" for PlaylistLivePanel.",
                        {"InitAfterAllGUILoaded"});
    mLiveList->AddListener(this);
    mConcertMenuButton = find(kConcertMenuButtonName);
    if (mConcertMenuButton == nullptr)
        ThrowCException("Cannot find \"Stage Choose Concert Menu Button\" button for PlaylistLivePanel.",
                        {"InitAfterAllGUILoaded"});
    mConcertMenuButton->AddListener(this);
    // Joined last: a search that throws above leaves the panel unregistered, and callbacks find
    // the viewport, list and menu button already set.
    mPlaylistController->AddListener(this);
}

void PlaylistLivePanel::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // Song buttons get their width and scaled height when they are built, so a new layout rebuilds
    // them, along with the preset list.
    OnPlaylistsReloaded();
}

// ---------------------------------------------------------------- rows

void PlaylistLivePanel::MapRow(int row, int& song, int& position) const
{
    // Both results stay -1 for a negative row or when there are no playlists.
    song = -1;
    position = -1;
    const auto& playlists = mPlaylistController->GetPlaylists();
    if (row < 0 || playlists.empty())
        return;
    // running is the last row of the songs passed so far, -1 before the first. With songs of 3 and
    // 2 entries the rows are 0 to 3 and 4 to 6: row 5 exceeds last 3, then fits under last 6,
    // giving song 1 and position 5 - 3 - 2 = 0. Row 4, the header, gives position -1.
    int running = -1;
    for (size_t i = 0; i < playlists.size(); ++i)
    {
        const int last = running + 1 + static_cast<int>(playlists[i].mEntries.size());
        if (last >= row)
        {
            song = static_cast<int>(i);
            position = row - running - 2;
            return;
        }
        running = last;
    }
    // A row past the end maps to the last song and position 0.
    song = static_cast<int>(playlists.size()) - 1;
    position = 0;
}

// ---------------------------------------------------------------- moving

void PlaylistLivePanel::StepPreset(bool forward)
{
    const auto& rows = mPlaylistController->GetEntries();
    const int current = mPlaylistController->GetSelectedEntry();
    // Nothing lies before row 0, and with no selection there is no place to step back from; a
    // forward step without one starts at row 0.
    if (!forward && current <= 0)
        return;
    // The first entry on the way is loaded straight away (the headers passed
    // are never made current first: that would skip the autosave of the
    // preset being left); with only headers on the way the selection stays
    // and is highlighted again.
    int header = -1;
    // With rows header, A, B, header, C and B selected at row 2, a forward step passes row 3 and
    // selects row 4; from there a backward step passes row 3 and selects row 2.
    for (int r = forward ? current + 1 : current - 1; r >= 0 && r < static_cast<int>(rows.size());
         r += forward ? 1 : -1)
    {
        if (!rows[static_cast<size_t>(r)].mPlaceholder)
        {
            mPlaylistController->SelectPreset(r, false, false);
            return;
        }
        header = r;
    }
    if (header >= 0)
        mPlaylistController->SelectPreset(header, false, false);
}

void PlaylistLivePanel::NextPreset()
{
    StepPreset(true);
}

void PlaylistLivePanel::PreviousPreset()
{
    StepPreset(false);
}

void PlaylistLivePanel::NextSong()
{
    if (mCurrentSong + 1 < static_cast<int>(mPlaylistController->GetPlaylists().size()))
        SelectSong(mCurrentSong + 1);
}

void PlaylistLivePanel::PreviousSong()
{
    if (mCurrentSong > 0)
        SelectSong(mCurrentSong - 1);
}

void PlaylistLivePanel::SelectSong(int song)
{
    const auto& rows = mPlaylistController->GetEntries();
    const int current = mPlaylistController->GetSelectedEntry();
    // The song of the selected row, which need not be mCurrentSong: the panel may show one song
    // while a preset of another is selected.
    const int currentSong = current >= 0 && current < static_cast<int>(rows.size())
                                ? rows[static_cast<size_t>(current)].mPlaylistIndex
                                : -1;
    const auto& playlists = mPlaylistController->GetPlaylists();
    // A preset is loaded only when the selection lies in another song, so returning to the song of
    // the selected preset keeps that preset. A song without entries is still shown below, but has
    // nothing to load.
    if (song >= 0 && song != currentSong && song < static_cast<int>(playlists.size()) &&
        !playlists[static_cast<size_t>(song)].mEntries.empty())
    {
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].mPlaceholder && rows[r].mPlaylistIndex == song)
            {
                // The row after a song's header is its first entry, which exists because empty
                // songs were ruled out above.
                mPlaylistController->SelectPreset(static_cast<int32_t>(r) + 1, false, false);
                break;
            }
    }
    if (song == mCurrentSong)
        return;
    mCurrentSong = song;
    OnPlaylistsReloaded();
}

bool PlaylistLivePanel::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    if (key.getKeyCode() == juce::KeyPress::downKey)
    {
        UI::GuardGuiCallback("keyPressed", this, [&] { NextPreset(); });
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::upKey)
    {
        UI::GuardGuiCallback("keyPressed", this, [&] { PreviousPreset(); });
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- clicks

juce::PopupMenu PlaylistLivePanel::BuildConcertMenu(const std::vector<std::string>& projects) const
{
    const std::string current = mBrowserController->GetProjectController().GetCurrentProjectName();
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE reports 0 for a menu dismissed without a choice; the third
    // project has id 3 and is read back as projects[2].
    for (size_t i = 0; i < projects.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(projects[i].c_str()), true,
                     projects[i] == current);
    return menu;
}

std::function<void(int)> PlaylistLivePanel::MakeConcertMenuAnswer(std::vector<std::string> projects)
{
    // The answer comes after the menu closes, when the panel may be gone, so it holds a pointer
    // that turns null on deletion. It keeps the project list the menu was built from, so ids still
    // match if the stored list changes meanwhile.
    juce::Component::SafePointer<PlaylistLivePanel> self(this);
    return [self, projects = std::move(projects)](int id)
    {
        PlaylistLivePanel* panel = self.getComponent();
        if (panel == nullptr || id < 1 || id > static_cast<int>(projects.size()))
            return;
        UI::GuardGuiCallback("ConcertMenu", panel,
                             [&]
                             {
                                 ProjectController& store = panel->mBrowserController->GetProjectController();
                                 const std::string& chosen = projects[static_cast<size_t>(id - 1)];
                                 if (chosen != store.GetCurrentProjectName())
                                     store.LoadProject(chosen, false, false, true);
                             });
    };
}

void PlaylistLivePanel::ComponentClicked(UI::SmartComponent* component, const juce::MouseEvent& event)
{
    UI::GuardGuiCallback("onSmartComponentClicked", this, [&] { HandleClick(component, event); });
}

void PlaylistLivePanel::HandleClick(UI::SmartComponent* component, const juce::MouseEvent&)
{
    // Needed before the next test: mConcertMenuButton is null once its component is deleted, and a
    // null argument would match it.
    if (component == nullptr)
        return;
    if (component == mConcertMenuButton)
    {
        std::vector<std::string> projects = mBrowserController->GetProjectController().GetProjectList();
        juce::PopupMenu menu = BuildConcertMenu(projects);
        LaunchPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(component),
                        MakeConcertMenuAnswer(std::move(projects)));
        return;
    }
    if (auto* preset = dynamic_cast<PresetLiveComponent*>(component))
    {
        const auto& playlists = mPlaylistController->GetPlaylists();
        const auto& rows = mPlaylistController->GetEntries();
        // The button carries indices from when its list was filled, so they are checked against
        // the playlists as they are now.
        if (preset->mSongIndex < 0 || preset->mEntryPosition < 0 ||
            preset->mSongIndex >= static_cast<int>(playlists.size()) ||
            preset->mEntryPosition >=
                static_cast<int>(playlists[static_cast<size_t>(preset->mSongIndex)].mEntries.size()))
            return;
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].mPlaceholder && rows[r].mPlaylistIndex == preset->mSongIndex)
            {
                // Header row, plus one, plus position: a header at row 4 and position 2 select row
                // 7.
                mPlaylistController->SelectPreset(static_cast<int32_t>(r) + 1 + preset->mEntryPosition, false,
                                                  false);
                return;
            }
        return;
    }
    for (size_t i = 0; i < mSongButtons.size(); ++i)
        if (mSongButtons[i].get() == component)
        {
            // The choice rebuilds the song buttons, the clicked one too.
            juce::Component::SafePointer<PlaylistLivePanel> self(this);
            const int song = static_cast<int>(i);
            juce::MessageManager::callAsync(
                [self, song]
                {
                    if (PlaylistLivePanel* panel = self.getComponent())
                        UI::GuardGuiCallback("SelectSong", panel, [&] { panel->SelectSong(song); });
                });
            return;
        }
}

void PlaylistLivePanel::ComponentBeingDeleted(UI::SmartComponent* component)
{
    // The list tells this from its base's destructor: its own part is gone
    // by then, so nothing of it is asked for; its buttons go with it and
    // tell their own deletion.
    if (component == mLiveList)
        mLiveList = nullptr;
    if (component == mConcertMenuButton)
        mConcertMenuButton = nullptr;
}

void PlaylistLivePanel::ListenToPresetButtons(bool listen)
{
    // Called with false before SetSong discards the buttons and with true after it makes new ones;
    // once the list is deleted there is nothing to do.
    if (mLiveList == nullptr)
        return;
    for (const auto& button : mLiveList->GetButtons())
    {
        if (listen)
            button->AddListener(this);
        else
            button->RemoveListener(this);
    }
}

// ---------------------------------------------------------------- following the controller

void PlaylistLivePanel::OnPlaylistsReloaded()
{
    // Laying the buttons out resizes the panel, which lays it out again.
    if (mRebuilding)
        return;
    mRebuilding = true;
    // Clears the flag on any way out, an exception included; otherwise later rebuilds would be
    // refused.
    struct Done
    {
        bool& mFlag;
        ~Done() { mFlag = false; }
    } done{mRebuilding};

    ListenToPresetButtons(false);
    for (const auto& button : mSongButtons)
    {
        button->RemoveListener(this);
        removeChildComponent(button.get());
    }
    mSongButtons.clear();

    const float scale = GetScale();
    const int height = ScaledItemHeight(scale);
    const juce::Font font = GetFont().withHeight(ItemFontHeight(height));
    const auto& playlists = mPlaylistController->GetPlaylists();
    // Serves as the top of the next button and ends as the full height: three songs of 60 give
    // tops 0, 60 and 120 and a total of 180.
    int total = 0;
    for (size_t i = 0; i < playlists.size(); ++i)
    {
        auto button =
            std::make_unique<PlaylistLiveItem>(getName().toStdString() + "_Song_" + std::to_string(i));
        button->SetText(playlists[i].mName);
        button->setVisible(true);
        button->setBounds(0, total, getWidth(), height);
        button->SetFont(font);
        ConfigureItemButton(*button, scale);
        button->SetToggleState(static_cast<int>(i) == mCurrentSong);
        button->AddListener(this);
        addAndMakeVisible(button.get());
        total += height;
        mSongButtons.push_back(std::move(button));
    }

    if (mLiveList != nullptr)
    {
        // mCurrentSong can fall outside the list, as when a reload brings fewer songs; the preset
        // list and the song texts are then emptied.
        if (mCurrentSong >= 0 && mCurrentSong < static_cast<int>(playlists.size()))
        {
            const PlaylistInfo& song = playlists[static_cast<size_t>(mCurrentSong)];
            mLiveList->SetSong(song.mName, mCurrentSong, song.mEntries);
            mSongNameChanged(song.mName);
            mSongNotesChanged(song.mNotes);
            // A highlight for a song not yet shown was put off by OnHighlightChanged; the buttons
            // it needs exist once SetSong has run.
            if (mHighlightPending)
            {
                OnHighlightChanged(mPlaylistController->GetHighlightedEntry());
                mHighlightPending = false;
            }
        }
        else
        {
            mLiveList->SetSong(std::string(), -1, {});
            mSongNameChanged(std::string());
            mSongNotesChanged(std::string());
        }
        ListenToPresetButtons(true);
    }
    // SetSong creates its buttons untoggled, so the selected one is marked again here and the
    // preset texts are sent anew.
    OnCurrentRowChanged(mPlaylistController->GetSelectedEntry());

    if (total > 0)
    {
        setBounds(0, 0, getWidth(), total);
        setVisible(true);
    }
    else
    {
        const juce::Component* parent = getParentComponent();
        setBounds(0, 0, parent != nullptr ? parent->getWidth() : getWidth(), 1);
        setVisible(false);
    }
}

void PlaylistLivePanel::OnCurrentRowChanged(int)
{
    // The argument is ignored and the selection read afresh, so a call from OnPlaylistsReloaded
    // and one from the controller give the same result.
    const auto& rows = mPlaylistController->GetEntries();
    const int current = mPlaylistController->GetSelectedEntry();
    int song = -1;
    int position = -1;
    if (current >= 0 && current < static_cast<int>(rows.size()))
    {
        song = rows[static_cast<size_t>(current)].mPlaylistIndex;
        // Walks up to the header to count the entries between: row 6 under a header at row 4 gives
        // position 1. A selected header keeps position -1.
        if (!rows[static_cast<size_t>(current)].mPlaceholder)
            for (int r = current; r >= 0; --r)
                if (rows[static_cast<size_t>(r)].mPlaceholder)
                {
                    position = current - r - 1;
                    break;
                }
    }
    std::string presetName;
    if (mLiveList != nullptr)
    {
        for (const auto& button : mLiveList->GetButtons())
            if (button->GetToggleState())
                button->SetToggleState(false);
        // Either no entry is selected or it lies in a song that is not shown: no button is marked,
        // and the name and comment texts go out empty.
        if (position == -1 || song != mCurrentSong)
            mPresetCommentsChanged(std::string());
        else
        {
            const auto& buttons = mLiveList->GetButtons();
            if (position < static_cast<int>(buttons.size()))
                buttons[static_cast<size_t>(position)]->SetToggleState(true);
            presetName = mPlaylistController->GetCurrentPresetInfo().mName;
            mPresetCommentsChanged(mPresetManager->GetCurrentPreset().mId.mComment);
        }
    }
    mPresetNameChanged(presetName);
    const auto& playlists = mPlaylistController->GetPlaylists();
    const std::string songName = mCurrentSong >= 0 && mCurrentSong < static_cast<int>(playlists.size())
                                     ? playlists[static_cast<size_t>(mCurrentSong)].mName
                                     : std::string();
    // The separator is sent even when a part is empty, so a song named Encore without a shown
    // preset gives "Encore : ".
    mSongPresetNameChanged(songName + " : " + presetName);
}

void PlaylistLivePanel::OnHighlightChanged(int row)
{
    int song = -1;
    int position = -1;
    MapRow(row, song, position);
    if (mLiveList == nullptr)
        return;
    const auto& buttons = mLiveList->GetButtons();
    for (const auto& button : buttons)
        button->SetToggleState(button->GetToggleState());
    if (song < 0)
        return;
    // The row belongs to a song not shown, so the next rebuild that fills the preset list asks for
    // the highlight again.
    if (song != mCurrentSong)
        mHighlightPending = true;
    if (position >= 0 && position < static_cast<int>(buttons.size()))
    {
        PresetLiveComponent& button = *buttons[static_cast<size_t>(position)];
        // A highlighted button that is also the selected one gets the active colour; another gets
        // the hover colour.
        button.SetBackgroundColour(button.GetToggleState() ? mItemBgColourActive : mItemHoverColour);
        button.repaint();
    }
}

void PlaylistLivePanel::AutoScrollToIndex(int row)
{
    if (mSongViewport == nullptr)
        return;
    int song = -1;
    int position = -1;
    MapRow(row, song, position);
    if (song < 0 || song >= static_cast<int>(mSongButtons.size()))
        return;
    // The row is mapped now but applied from the message loop, by which time the panel may be
    // deleted or its buttons rebuilt, hence the fresh checks inside.
    juce::Component::SafePointer<PlaylistLivePanel> self(this);
    juce::MessageManager::callAsync(
        [self, song, position]
        {
            PlaylistLivePanel* panel = self.getComponent();
            if (panel == nullptr)
                return;
            UI::GuardGuiCallback("AutoScrollToIndex", panel,
                                 [&]
                                 {
                                     // Changes the shown song without SelectSong, so scrolling
                                     // does not load a preset.
                                     if (song != panel->mCurrentSong)
                                     {
                                         panel->mCurrentSong = song;
                                         panel->OnPlaylistsReloaded();
                                     }
                                     if (panel->mSongViewport != nullptr &&
                                         song < static_cast<int>(panel->mSongButtons.size()))
                                         ScrollIntoView(*panel->mSongViewport,
                                                        *panel->mSongButtons[static_cast<size_t>(song)]);
                                     // Read after a possible rebuild, so the buttons tested and
                                     // scrolled to are those of the song now shown.
                                     PlaylistLiveComponent* list = panel->mLiveList;
                                     // The first preset stays where it is: the list starts with it.
                                     if (position >= 1 && list != nullptr && list->GetViewport() != nullptr &&
                                         static_cast<int>(list->GetButtons().size()) > position)
                                         ScrollIntoView(*list->GetViewport(),
                                                        *list->GetButtons()[static_cast<size_t>(position)]);
                                 });
        });
}

void PlaylistLivePanel::ScrollIntoView(ZoomableComponent& container, juce::Component& item)
{
    juce::Viewport& viewport = container.GetViewport();
    juce::Component* content = viewport.getViewedComponent();
    if (content == nullptr || !content->isParentOf(&item))
        return;
    const juce::Rectangle<int> bounds = content->getLocalArea(&item, item.getLocalBounds());
    const juce::Rectangle<int> visible = viewport.getViewArea();
    if (bounds.getY() >= visible.getY() && bounds.getBottom() <= visible.getBottom())
        return;
    const int viewHeight = viewport.getViewHeight();
    // y is the content's offset, zero or negative. For a view 300 high and an item 60 high at 600,
    // 150 - 600 - 30 = -480 centres it; an item near the top would give a positive offset and is
    // held at 0.
    int y = std::min(0, viewHeight / 2 - bounds.getY() - bounds.getHeight() / 2);
    // Stops at the last screenful: content 900 high allows no offset below -600, so an item at
    // 840, wanting -720, is shown at -600.
    if (viewHeight - content->getHeight() < 0)
        y = std::max(y, viewHeight - content->getHeight());
    viewport.setViewPosition(0, -y);
}

} // namespace Velkaro::JuceVelkaroLib
