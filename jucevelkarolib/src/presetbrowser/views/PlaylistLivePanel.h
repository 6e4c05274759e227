#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistLiveComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class PresetBrowserController;
class ZoomableComponent;

// The button of one song on the stage screen.
class PlaylistLiveItem : public Button
{
public:
    explicit PlaylistLiveItem(const std::string& name) : Button(name, true) {}
};

// The stage screen for performing from playlists (songs; the playlists of
// a project are a concert): one button per song, the presets of the song
// shown in the live preset list, and a menu button that loads another
// concert. Clicks, the arrow keys and four slots move through presets and
// songs, each move making an entry current in the PlaylistController, which
// loads its preset; the panel follows the controller, marks the current
// preset and keeps the current song and preset in view. Everything runs on
// the message thread; nothing throws out of a callback.
class PlaylistLivePanel : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public PlaylistController::IListener,
                          public PlaylistLiveItemAttributes
{
public:
    static constexpr const char* kElement = "liveplaylistpanel";
    static constexpr const char* kViewportName = "Playlist Live Viewport";
    static constexpr const char* kLiveListName = "Live Playlist Component";
    static constexpr const char* kConcertMenuButtonName = "Stage Choose Concert Menu Button";

    // Throws std::runtime_error without a preset browser controller.
    PlaylistLivePanel(const std::string& name, IPresetManager& presetManager);
    ~PlaylistLivePanel() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Throws CException when a child it needs is missing.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void UpdateChildBounds() override;
    bool keyPressed(const juce::KeyPress& key) override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    void OnPlaylistsReloaded() override;
    void OnCurrentRowChanged(int32_t row) override;
    void AutoScrollToIndex(int32_t row) override;
    void OnHighlightChanged(int32_t row) override;

    void SelectSong(int song);
    void NextPreset();
    void PreviousPreset();
    void NextSong();
    void PreviousSong();

    // The song and the position in it of a row: -1 for a header, the last
    // song for a row after every playlist.
    void MapRow(int row, int& song, int& position) const;

    // The concert menu for these projects, and what it does on a choice
    // (nothing once the panel is gone).
    juce::PopupMenu BuildConcertMenu(const std::vector<std::string>& projects) const;
    std::function<void(int)> MakeConcertMenuAnswer(std::vector<std::string> projects);

    int GetCurrentSong() const noexcept { return mCurrentSong; }
    bool IsHighlightPending() const noexcept { return mHighlightPending; }
    const std::vector<std::unique_ptr<PlaylistLiveItem>>& GetSongButtons() const noexcept
    {
        return mSongButtons;
    }
    PlaylistLiveComponent* GetLiveList() const noexcept { return mLiveList; }

private:
    void HandleClick(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event);
    void StepPreset(bool forward);
    void ListenToPresetButtons(bool listen);
    static void ScrollIntoView(ZoomableComponent& container, juce::Component& item);

    IPresetManager* mPresetManager;
    PresetBrowserController* mBrowserController;
    PlaylistController* mPlaylistController;
    ZoomableComponent* mSongViewport = nullptr;
    DeclarativeUI::SmartComponent* mConcertMenuButton = nullptr;
    PlaylistLiveComponent* mLiveList = nullptr;
    int mCurrentSong = 0;
    bool mHighlightPending = false;
    bool mRebuilding = false;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSongNameChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSongNotesChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mPresetNameChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mPresetCommentsChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mSongPresetNameChanged;
    std::vector<std::unique_ptr<PlaylistLiveItem>> mSongButtons;
};

} // namespace Velkaro::JuceVelkaroLib
