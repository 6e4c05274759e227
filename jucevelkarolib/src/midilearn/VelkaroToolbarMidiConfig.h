#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/midi/MidiConfigManager.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class IMidiAssignmentManager;
class MessagePopup;
class TextBox;

// The toolbar's MIDI-configuration selector ("toolbar_midiconfig"): shows the
// current user configuration's name ("*" after it while the working copy has
// unsaved edits) and a menu to save, delete, import, export and choose
// configurations. Names are asked for in the GUI's "MidiSavePopup",
// confirmations in its "MessagePopup". When the current configuration
// changes it republishes every assignment through the assignment-data
// parameter, so every learnable widget shows its controller. Menus and file
// dialogs are asynchronous. GUI message thread only.
class VelkaroToolbarMidiConfig : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::IViewControlled,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public MidiConfigManager::IListener,
                                 public juce::TextEditor::Listener,
                                 public juce::Timer
{
public:
    static constexpr const char* kElement = "toolbar_midiconfig";
    // The menu's ids; configuration i of the list is kFirstConfigId + i.
    enum MenuId : int
    {
        kSaveAs = 1,
        kSave = 2,
        kDelete = 3,
        kImport = 4,
        kExport = 5,
        kFirstConfigId = 6,
    };

    VelkaroToolbarMidiConfig(const std::string& name, std::string extension, IMidiAssignmentManager& manager,
                             DeclarativeUI::SShared& shared);
    ~VelkaroToolbarMidiConfig() override;

    // Throws CException without the plug-in's assignment manager.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error "Mandatory component ..." without the save
    // popup or the message popup.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void OnParameterChanged(std::uint32_t paramId) override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void timerCallback() override;

    // The label follows the working copy alone: a replaced configuration
    // or a new learn selection leaves it as it is.
    void OnCurrentConfigChanged() override {}
    void OnLearnSelectionChanged(int32_t) override {}
    void OnAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, float min,
                             float max) override;
    void OnAssignmentRangeChanged(int32_t controller, int32_t channel, float minimum, float maximum) override;

    // The menu of the current state, then the choice carried out when the
    // menu returns.
    juce::PopupMenu BuildMenu();
    void onMidiConfigsButtonClicked();
    void HandleMenuChoice(int id);
    // Asks whether to keep the unsaved edits, then runs action.
    void OpenPopupSaveConfig(std::function<void()> action);
    void RestoreMidiSavePopupDefaultState();
    void CheckNameAndSave();
    bool SaveCurrentConfigAs();
    bool DeleteCurrentConfig();
    void UpdateConfigNameLabel();
    // The manager may notify from the host's thread: the label is only
    // touched on the message thread.
    void UpdateConfigNameLabelOnMessageThread();
    void PublishAssignments();
    void ClearAssignmentsDisplay();
    // The file pattern of the import and export dialogs.
    std::string GetFilePattern() const;
    // The configuration change of menu entry kFirstConfigId + i.
    void ChooseConfig(const std::string& name);

    DeclarativeUI::SmartComponent* GetSavePopup() const noexcept { return mSavePopup; }
    TextBox* GetNameEditor() const noexcept { return mNameEditor; }
    Button* GetDiscardButton() const noexcept { return mDiscardButton; }

private:
    bool IsReservedName(const std::string& name) const;
    void WriteAssignment(std::int32_t paramId, std::int32_t controller, std::int32_t channel, float minimum,
                         float maximum, bool relative);
    template <typename Visit> void ForEachAssignment(Visit&& visit) const;

    std::string mExtension;
    IMidiAssignmentManager* mAssignmentManager;
    Button* mMenuButton = nullptr;
    DeclarativeUI::SmartComponent* mConfigNameLabel = nullptr;
    DeclarativeUI::SmartComponent* mSavePopup = nullptr;
    Button* mDiscardButton = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    DeclarativeUI::SmartComponent* mSaveTitle = nullptr;
    std::string mDefaultSaveTitle;
    DeclarativeUI::SmartComponent* mSaveLabel = nullptr;
    std::string mDefaultSaveLabel;
    TextBox* mNameEditor = nullptr;
    std::function<void()> mAfterSaveAction = [] {};
    MessagePopup* mMessagePopup = nullptr;
    std::unique_ptr<juce::FileChooser> mFileChooser;
};

} // namespace Velkaro::JuceVelkaroLib
