#pragma once

#include <string>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/preset/PresetPopupMenu.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// Shows a preset's name and, when pressed, offers the presets of the edited
// instrument in a menu. A choice is shown and announced ("ComponentChanged"
// with the component's name), never loaded here: the loader's owner or the
// receiver wired to that signal loads it.
// Until told otherwise the loader follows the preset manager: it shows the
// edited preset, from its creation and after every change of it (a load,
// a save, an undo), with the modified mark once it is edited. Element
// "presetloader" with "mode" ("single", "multi", "all"),
// "display-multi-child" and "display-preset-name". GUI message thread only.
class PresetLoaderComponent : public DeclarativeUI::SmartComponent, public IPresetManager::IListener
{
public:
    PresetLoaderComponent(const std::string& name, IPresetManager& manager, int32_t listMode,
                          bool displayMultiChild);
    ~PresetLoaderComponent() override;

    // The builder's factory; the build context must carry the plug-in's
    // preset manager.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    static std::unique_ptr<PresetLoaderComponent> Create(const Node* node, const std::string& name,
                                                         IPresetManager& manager,
                                                         const DeclarativeUI::SShared& shared);

    // Shows a preset; with notify, announces it.
    void SetPreset(const PresetDataId& id, bool notify);
    // A loader whose owner shows the presets (a voice of a multi-part
    // loader) stops following the preset manager.
    void SetFollowsCurrentPreset(bool follows) { mFollowsCurrentPreset = follows; }
    bool FollowsCurrentPreset() const { return mFollowsCurrentPreset; }
    // Shows the edited preset, marked when modified.
    void ShowEditedPreset();

    void PresetManagerChanged() override {}
    void CurrentPresetChanged() override;
    void CurrentPresetRestored() override { CurrentPresetChanged(); }
    void PresetSelected(const PresetDataId& id, int slot, int index) override;
    void PresetManagerGone(IPresetManager& manager) override;
    // Appends the manager's modified mark to the shown name, once.
    void UpdateModifiedMark();
    // The text a hover announces: the name, and the part for a multi preset.
    std::string GetHoverText() const;

    PresetPopupMenu& GetPopupMenu() { return mPopupMenu; }
    bool IsDisplayingPresetName() const { return mDisplayPresetName; }
    const std::string& GetShownText() const { return mShownText; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void enablementChanged() override;

private:
    void ShowText(const std::string& text);

    // Shows and announces the menu's current entry.
    void TakeChosenPreset();

    IPresetManager* mFollowedManager;
    bool mFollowsCurrentPreset = true;
    bool mDisplayPresetName = true;
    std::string mShownText;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mOpenPopupSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mHoveredSignal;
    PresetPopupMenu mPopupMenu;
};

// Adds "presetloader" to the builder's element table.
void RegisterPresetLoaderFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
