#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/Preset/PresetDataId.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class SavePopupListener;
class TextBox;

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// The in-window dialog in which the user names a preset before it is saved:
// a title, a name text box, Save and Cancel. Its look comes from the GUI XML
// (element "preset-save-popup"); its children are found by the popup's name
// followed by " Title", " Name", " Save" and " Cancel", all four required.
//
// Whoever saves prepares it with the identity to save and itself as
// listener, then shows it. Save (the button, or Return in the name box)
// hands the identity with the typed name to the listener, then hides; a
// name of only blanks is refused and the dialog stays open. Every hiding
// (Save, Cancel, Escape) tells the listener. The dialog never writes a file
// itself. GUI message thread only.
class PresetSavePopup : public VTopLevelComponent
{
public:
    // The name the dialog is found under in the GUI.
    static constexpr const char* kName = "PresetSavePopup";
    static constexpr const char* kSource = "jucevelkarolib/src/PresetBrowser/PresetSavePopup";
    // The pack a preset without one is saved into.
    static constexpr const char* kDefaultPack = "User";

    explicit PresetSavePopup(const std::string& name);
    ~PresetSavePopup() override;

    // The factory of the element "preset-save-popup".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Throws CException when a child is missing.
    void UpdateAfterChildrenLoading() override;

    // Fills the dialog with the identity to save and the listener to tell;
    // for a part above 0 (counted from 1) the title names that part of the
    // identity's instrument ("Save As (" + part name + ")"), else, and for
    // an instrument without part names, "Save As".
    void Prepare(const PresetDataId& id, SavePopupListener* listener, int part);
    // A listener that goes away before the dialog stops being told.
    void ForgetListener(const SavePopupListener* listener);

    // Hands the confirmed identity to the listener, then hides; false, and
    // the dialog left open, for a name of only blanks.
    bool Save();
    // Shows the dialog with the name box being edited.
    void Show(const std::string& reason) override;
    void Hide(const std::string& reason) override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void TextReturnPressed(DeclarativeUI::SmartComponent* component) override;

    // The identity Save hands over: the prepared one with the typed name
    // (outer blanks removed) and, when it had none, the default pack.
    PresetDataId BuildPresetId() const;

    const std::string& GetTitle() const { return mTitleText; }
    TextBox* GetNameBox() const { return mNameBox; }
    Button* GetSaveButton() const { return mSaveButton; }
    Button* GetCancelButton() const { return mCancelButton; }

private:
    SavePopupListener* mListener = nullptr;
    PresetDataId mIdentity;
    std::string mTitleText = "Save As";
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    TextBox* mNameBox = nullptr;
    Button* mSaveButton = nullptr;
    Button* mCancelButton = nullptr;
};

// Enters the element "preset-save-popup" into a dispatch table.
void RegisterPresetSavePopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
