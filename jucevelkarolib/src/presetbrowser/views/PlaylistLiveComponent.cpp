/*
 * Fills the stage screen's list of one song's presets with buttons and keeps the list as tall as
 * they are. The item look is read from XML first, since SetSong takes item height, font and
 * colours from it. SetSong then discards the old buttons and stacks new ones from the top, and
 * FitToButtons sizes the component to the last of them. A later layout pass changes button widths
 * and fits the list again without rebuilding it. The enclosing viewport is looked up by name once
 * the GUI is loaded.
 */
#include "jucevelkarolib/src/presetbrowser/views/PlaylistLiveComponent.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace UI = DeclarativeUI;

// ---------------------------------------------------------------- item look

void PlaylistLiveItemAttributes::ApplyXmlAttributes(const UI::SmartComponent::Node* node, UI::SShared& shared)
{
    if (node == nullptr)
        return;
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto colour = [&](const char* name, juce::Colour& target)
    {
        if (const auto* attribute = element.Find(name))
            target = VColour::GetColourFromAttribute(attribute, shared);
    };
    colour("item-text-color-active", mItemTextColourActive);
    colour("item-text-color-inactive", mItemTextColourInactive);
    colour("item-bg-color-active", mItemBgColourActive);
    colour("item-hover-color", mItemHoverColour);
    mItemHeight = element.Int("item-height", mItemHeight);
    mItemTextX = element.Int("item-text-x-pos", mItemTextX);
}

int PlaylistLiveItemAttributes::ScaledItemHeight(float scale) const
{
    // The cast drops the fraction: a height of 45 at scale 1.5 gives 67, not 67.5.
    return static_cast<int>(static_cast<float>(mItemHeight) * scale);
}

float PlaylistLiveItemAttributes::ItemFontHeight(int itemHeight)
{
    // An item 60 high gets a font of 26.4; the lower bound keeps the font height above zero when a
    // tiny scale brings the item height down to 0.
    return std::clamp(static_cast<float>(itemHeight) * 0.44f, 0.1f, 10000.0f);
}

void PlaylistLiveItemAttributes::ConfigureItemButton(Button& button, float scale) const
{
    ButtonToggleAttributes record;
    record.mTextColourActive = mItemTextColourActive;
    // Hovered text takes the active colour, here and in SetTextColours below, as the look has no
    // hover text colour of its own.
    record.mTextColourHover = mItemTextColourActive;
    record.mBgColourActive = mItemBgColourActive;
    button.SetToggleAttributes(record);
    button.SetTextColours(mItemTextColourInactive, mItemTextColourActive, mItemTextColourActive);
    button.SetHoverColour(mItemHoverColour);
    button.SetTextX(static_cast<int>(static_cast<float>(mItemTextX) * scale));
    // The item is all text on a clear background, and is clicked anywhere
    // on it.
    button.SetAlphaHitTest(false);
}

// ---------------------------------------------------------------- the list

PlaylistLiveComponent::~PlaylistLiveComponent()
{
    // removeAllChildren only detaches the buttons; mButtons owns them, so clearing it is what
    // deletes them.
    removeAllChildren();
    mButtons.clear();
}

std::unique_ptr<UI::SmartComponent> PlaylistLiveComponent::Create(const Node* node, const std::string& name,
                                                                  UI::SShared& shared)
{
    auto component = std::make_unique<PlaylistLiveComponent>(name);
    component->ApplyXmlAttributes(node, shared);
    return component;
}

void PlaylistLiveComponent::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<UI::SmartComponent*>(rootView);
    // A root that is no SmartComponent, a missing name and a component of another type all end as
    // null and reach the throw below.
    mViewport =
        root != nullptr ? dynamic_cast<ZoomableComponent*>(root->FindChild(kViewportName, true, 0)) : nullptr;
    if (mViewport == nullptr)
        ThrowCException("Cannot find zoomable parent of PlaylistLiveComponent(" + getName().toStdString() +
                            ") named Playlist Content Viewport",
                        {"InitAfterAllGUILoaded"});
}

void PlaylistLiveComponent::SetSong(const std::string& songName, int32_t songIndex,
                                    const std::vector<PlaylistPresetEntry>& entries)
{
    mSongName = songName;
    if (&entries != &mEntries)
        mEntries = entries;
    removeAllChildren();
    mButtons.clear();
    const float scale = GetScale();
    const int height = ScaledItemHeight(scale);
    const juce::Font font = GetFont().withHeight(ItemFontHeight(height));
    int top = 0;
    for (const PlaylistPresetEntry& entry : mEntries)
    {
        // An entry without its preset takes no place.
        if (entry.mName.empty() || entry.mFilePath.empty())
            continue;
        // The name counts the buttons made, while the position comes from the entry: if the second
        // of three entries is skipped, the third is named _Preset_1 but still carries its own
        // mIndex, which a click uses to find its row.
        auto button = std::make_unique<PresetLiveComponent>(
            getName().toStdString() + "_Preset_" + std::to_string(mButtons.size()), songIndex, entry.mIndex);
        button->SetText(entry.mName);
        button->setVisible(true);
        button->setBounds(0, top, getWidth(), height);
        button->SetToggleState(false);
        button->SetFont(font);
        ConfigureItemButton(*button, scale);
        addAndMakeVisible(button.get());
        top = button->getBottom();
        mButtons.push_back(std::move(button));
    }
    FitToButtons();
}

void PlaylistLiveComponent::FitToButtons()
{
    // The buttons are stacked without gaps, so the last bottom is the full height: five of 60 give
    // 300.
    const int bottom = mButtons.empty() ? 0 : mButtons.back()->getBottom();
    if (bottom > 0)
    {
        setBounds(0, 0, getWidth(), bottom);
        setVisible(true);
        return;
    }
    const juce::Component* parent = getParentComponent();
    setBounds(0, 0, parent != nullptr ? parent->getWidth() : getWidth(), 1);
    setVisible(false);
}

void PlaylistLiveComponent::UpdateChildBounds()
{
    // The list may have been filled before its own re-layout at another
    // size: its buttons take its present width.
    for (const auto& button : mButtons)
    {
        // This call changes only the width; the height remains the one SetSong computed from the
        // scale at that time.
        button->setSize(getWidth(), button->getHeight());
        button->UpdateChildBounds();
    }
    SmartComponent::UpdateChildBounds();
    FitToButtons();
}

} // namespace Velkaro::JuceVelkaroLib
