#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/actions/presets/LocalPresetManager.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/presetpickers/LocalPresetPopupItem.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
} // namespace DeclarativeUI

class Button;
class MessagePopup;
class TextBox;

// The combo-box-like front end of a local preset manager: shows the name of
// the preset last loaded or saved for one target of the manager and, when
// pressed, lists the manager's factory and user presets (with optional
// "Save", "Save As" and a custom entry). Choosing a preset loads it; a press
// on a user preset's cross asks for confirmation and deletes it; "Save As"
// opens the GUI's "LocalPresetSavePopup". The menu is shown asynchronously;
// its answer is checked against the browser's lifetime. GUI message thread
// only.
class LocalPresetComboboxBrowser : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public LocalPresetManager::GuiHandler
{
public:
    static constexpr const char* kSource = "widgets/LocalPresetComboboxBrowser";
    static constexpr const char* kDropDownGlyph = "\xEE\xA4\x88";

    explicit LocalPresetComboboxBrowser(const std::string& name);
    ~LocalPresetComboboxBrowser() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    void ReadAttributes(const Node& node, DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void Paint(juce::Graphics& g) override;

    // The menu of one opening (the manager's lists scanned again), kept
    // until OnMenuResult; ShowMenu opens it under the browser.
    LocalPresetMenuRecord& BuildMenu();
    void ShowMenu();
    // The menu's answer: 0 dismissed, else the chosen entry's id.
    void OnMenuResult(int result);

    void OnPresetChanged(std::size_t targetIndex, const std::string& name) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    const std::string& GetCurrentPresetName() const noexcept { return mCurrentPresetName; }
    std::int32_t GetSelectedIndex() const noexcept { return mSelectedIndex; }
    std::int64_t GetTargetIndex() const noexcept { return mTargetIndex; }
    bool IsSavePopupOpen() const noexcept { return mSavePopupOpen; }
    LocalPresetMenuRecord* GetMenuRecord() const noexcept { return mMenuRecord.get(); }
    int GetSaveId() const noexcept { return mSaveId; }
    int GetSaveAsId() const noexcept { return mSaveAsId; }
    int GetCustomId() const noexcept { return mCustomId; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    void RefreshDisplay(bool targetChanged);
    void SetTargetIndex(std::int64_t index) noexcept { mTargetIndex = index; }

private:
    void ShowPresetName(const std::string& name);
    void AddMenuEntry(LocalPresetMenuRecord& record, int id, const std::string& name, bool deletable,
                      std::string& lastSection);
    void SavePreset(const std::string& name, bool refuseExisting);
    void AskDeleteConfirmation(std::int32_t index);
    void OnDeleteConfirmed();
    void ShowError();
    float DropDownSize() const;

    std::string mCurrentPresetName;
    std::int32_t mSelectedIndex = -1;
    juce::Colour mBrowserTextColour{0x00000000u};
    juce::Colour mBrowserHoverColour{0x00000000u};
    std::string mBrowserHeader;
    bool mShowPresetName = false;
    bool mShowSave = false;
    std::string mNoneText = "None";
    std::string mCustomItemText;
    std::string mDropDownIcon = kDropDownGlyph;
    std::int64_t mTargetIndex = 0;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSavePopup;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    juce::Component::SafePointer<TextBox> mNameEditor;
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
    std::int32_t mPendingDeleteIndex = -1;
    bool mSavePopupOpen = false;
    bool mDisplayDropDown = false;
    juce::Colour mDropDownColour{0x00ffffffu};
    juce::Font mDropDownFont;
    float mDropDownSize = -1.0f;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mCustomItemClicked;

    std::unique_ptr<LocalPresetMenuRecord> mMenuRecord;
    int mSaveId = -1;
    int mSaveAsId = -1;
    int mCustomId = -1;
};

void RegisterLocalPresetBrowserComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
