#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

class ZoomableComponent;

// The look of the stage screen's items, shared by its list of songs and its
// list of presets.
struct PlaylistLiveItemAttributes
{
    juce::Colour mItemTextColourActive{0u};
    juce::Colour mItemTextColourInactive{0u};
    juce::Colour mItemBgColourActive{0u};
    juce::Colour mItemHoverColour{0u};
    int mItemHeight = 60;
    int mItemTextX = 0;

    // Reads the attributes given on the element or on its predefined style;
    // an absent one keeps its value.
    void ApplyXmlAttributes(const DeclarativeUI::SmartComponent::Node* node, DeclarativeUI::SShared& shared);
    // The height of an item and of its font at a scale.
    int ScaledItemHeight(float scale) const;
    static float ItemFontHeight(int itemHeight);
    // Gives an item button the look: text colours of both states, hover,
    // active background, text position.
    void ConfigureItemButton(Button& button, float scale) const;
};

// The button of one preset of the song shown on stage.
class PresetLiveComponent : public Button
{
public:
    PresetLiveComponent(const std::string& name, int32_t songIndex, int32_t entryPosition)
        : Button(name, true), mSongIndex(songIndex), mEntryPosition(entryPosition)
    {
    }
    int32_t mSongIndex;
    int32_t mEntryPosition;
};

// The presets of one song on the stage screen, one button per entry stacked
// from the top; it lays out and draws, the live panel chooses. It needs its
// scrolling container "Playlist Content Viewport" in the GUI.
class PlaylistLiveComponent : public DeclarativeUI::SmartComponent, public PlaylistLiveItemAttributes
{
public:
    static constexpr const char* kElement = "liveplaylistcomponent";
    static constexpr const char* kViewportName = "Playlist Content Viewport";

    explicit PlaylistLiveComponent(const std::string& name) : SmartComponent(name) {}
    ~PlaylistLiveComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Throws CException without the scrolling container.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    // Replaces the content; entries without a name or a file get no button.
    void SetSong(const std::string& songName, int32_t songIndex,
                 const std::vector<PlaylistPresetEntry>& entries);
    void UpdateChildBounds() override;

    const std::string& GetSongName() const noexcept { return mSongName; }
    const std::vector<std::unique_ptr<PresetLiveComponent>>& GetButtons() const noexcept { return mButtons; }
    ZoomableComponent* GetViewport() const noexcept { return mViewport; }

private:
    void FitToButtons();

    std::string mSongName;
    std::vector<PlaylistPresetEntry> mEntries;
    std::vector<std::unique_ptr<PresetLiveComponent>> mButtons;
    ZoomableComponent* mViewport = nullptr;
};

} // namespace Velkaro::JuceVelkaroLib
