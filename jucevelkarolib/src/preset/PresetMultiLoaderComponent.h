#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupListener.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class MessagePopup;
class PresetLoaderComponent;
class PresetSavePopup;

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
struct SShared;
} // namespace DeclarativeUI

// What the element "presetmultiloader" says.
struct PresetMultiLoaderAttributes
{
    // "nb-child": the number of voices (child rows).
    int32_t mVoiceCount = 0;
    // "single-type": the word naming one voice in the reset question.
    std::string mSingleWord = "single";
    // "reset-preset-name": the factory preset a reset loads; empty returns
    // the voice's parameters to their defaults.
    std::string mResetPresetName;
};

// Edits the voices (children) of a multi preset: one row of child
// components per voice, found by name ("PresetMultiLoader_Preset_Single" n,
// the loader, and optional previous, next, save, reset and "Single" buttons
// and a "PresetMultiLoader_SC_Group" n label). Voices holding the same
// preset form a group: a load into one voice loads the whole group, and a
// voice can move into another group or one of its own. The first voice's
// group is current after every change of the preset; named signals tell
// which voices belong to it and its number and name. Slot 0 edits the
// children of the current preset, slot n the list of its part slot n.
// GUI message thread only.
class PresetMultiLoaderComponent : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public IPresetManager::IListener,
                                   public SavePopupListener,
                                   public PresetMultiLoaderAttributes
{
public:
    struct Voice
    {
        int32_t mIndex = 0;
        Button* mNext = nullptr;
        Button* mPrevious = nullptr;
        Button* mSave = nullptr;
        Button* mReset = nullptr;
        // A toggle: the voice counts as enabled while it is on.
        Button* mSingle = nullptr;
        PresetLoaderComponent* mLoader = nullptr;
        PresetDataId mIdentity;
        DeclarativeUI::SmartComponent* mGroupLabel = nullptr;
        int32_t mGroupId = -1;
        // A group suffix " (" id ")" was appended to the identity's name;
        // the suffix is kept so that the next one replaces it whole.
        bool mSuffixed = false;
        std::string mSuffix;
    };

    PresetMultiLoaderComponent(const std::string& name, IPresetManager& manager,
                               const PresetMultiLoaderAttributes& attributes, uint32_t slot);
    ~PresetMultiLoaderComponent() override;

    // The builder's factory; the build context must carry the preset
    // manager. Throws for a missing or too large "nb-child".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    static std::unique_ptr<PresetMultiLoaderComponent> Create(const Node* node, const std::string& name,
                                                              IPresetManager& manager,
                                                              DeclarativeUI::SShared& shared);

    // Finds the voices' components, once. Throws when a voice has no loader.
    void UpdateAfterChildrenLoading() override;
    // Finds the message popup (required with reset buttons), then refreshes.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    void PresetManagerChanged() override;
    void CurrentPresetChanged() override;
    void CurrentPresetRestored() override { CurrentPresetChanged(); }
    void PresetSelected(const PresetDataId& id, int slot, int index) override;
    void PresetManagerGone(IPresetManager& manager) override;
    void OnSaveValidated(const PresetDataId& id) override;

    // Moves a voice into a 0-based group (a free one: a group of its own);
    // one undo step.
    void AssignGroupId(int32_t voice, int32_t group);
    // Renames the preset of the voice's whole group; undo steps.
    void SetSingleName(const std::string& name, int32_t voice);
    // -1 previous, 1 next, 0 keep the current group when it is enabled.
    void ChangeCurrentGroup(int32_t direction);
    // Loads the preset the named loader shows into every voice of its group.
    void CopyLoaderPresetToGroup(const std::string& loaderName);
    // Steps voice v's loader to the previous (-1) or next (1) preset of its
    // list and loads it into the group.
    void StepVoice(int32_t voice, int32_t direction);
    // The reset of voice i, as its question's "Reset" button runs it.
    void ResetVoice(int32_t voice);
    // The "Assign To" menu of voice i's group label: item j + 1 moves it to
    // group j, the last item makes a new group.
    juce::PopupMenu BuildGroupMenu(int32_t voice) const;

    const std::vector<Voice>& GetVoices() const { return mVoices; }
    int32_t GetCurrentGroupId() const { return mCurrentGroupId; }
    int32_t GetSaveVoice() const { return mSaveVoice; }
    uint32_t GetLevelSlot() const { return mSlot; }

private:
    // The group table: entry g stands for group g (blank when no voice has
    // it).
    std::vector<Voice> BuildGroupTable() const;
    static bool IsEnabledGroup(const Voice& entry);
    void SelectGroup(const Voice& entry);
    void SendSingleStateChanged();
    void UpdateModifiedMarks(int32_t voice);
    void SyncVoicesToPresetManager();
    PresetDataId GetVoicePresetId(int32_t voice) const;
    bool IsVoice(int32_t voice) const { return voice >= 0 && voice < static_cast<int32_t>(mVoices.size()); }
    // The identity and list the component edits at its slot's level.
    PresetDataId GetLevelIdentity() const;
    std::vector<PresetDataId> GetLevelList() const;
    bool IsLevelMulti() const { return GetLevelIdentity().mMode != 0; }
    void ShowResetQuestion(int32_t voice);
    void ShowGroupMenu(int32_t voice);
    void OpenSavePopup(int32_t voice);
    void RecordChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name);
    void StopListening();

    IPresetManager* mManager;
    MessagePopup* mMessagePopup = nullptr;
    // Found once the whole GUI is built; told to forget this listener when
    // this component goes first.
    juce::Component::SafePointer<PresetSavePopup> mSavePopup;
    int32_t mSaveVoice = -1;
    uint32_t mSlot;
    std::vector<Voice> mVoices;
    int32_t mCurrentGroupId = -1;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mChildrenStateChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mCurrentGroupName;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mCurrentGroupNumber;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSingleWasReset;
};

// Adds "presetmultiloader" to the builder's element table.
void RegisterPresetMultiLoaderFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
