#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class IPresetManager;
class ISavePopupCharacteristicList;
class ISavePopupSelector;
class MessagePopup;
class PresetBrowserController;
class SavePopupListener;
class TextBox;

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// The in-window dialog in which the user names and files a preset before it
// is saved: a title, the name, and, when the GUI XML gives them, the author,
// the pack, the subtype and the comment; Save and Cancel. Its look comes
// from the GUI XML (element "preset-save-popup"); its children are the
// title "Toolbar_Save_Title", the name box "Save Preset Name Editor" and the
// buttons "Save Buttons Ok" and "Save Buttons Cancel" (required), and the
// fields "Save Author Name Editor", "Save Pack Selector", "Save Type
// Selector" and "PresetSavePopup Comment" (optional: an absent field keeps
// the prepared identity's value). The pack and the type
// are combo boxes where the views registered their widgets (see
// SavePopupFields.h), else text boxes; the type box's text is the subtype,
// typed only through its menu. The optional lists "Save Viewer
// Characteristics Styles", "... Genres" and "... Characteristics" offer the
// index's characteristics of each kind, ending with an add item unless
// "editable-characteristics" is 0. The GUI's "MessagePopup" shows its
// refusals and questions.
//
// Whoever saves prepares it with the identity to save and itself as
// listener, then shows it; half a second later the name box has the
// keyboard focus. Save (the button, or Return in the name, author or
// comment box) checks the fields in order: a name, an author, a pack and a
// subtype that are not blank ("Missing information"), no pack named
// factory outside sound-design mode ("Reserved bank name"), pack and name
// that pass the name check ("Action canceled"), no existing file that
// differs from the typed name only in letter case ("Overwriting
// (Case-Sensitive)"); an existing preset of that name, pack and instrument
// is replaced only once the user confirms. The identity goes to the
// listener, then the dialog hides; every hiding (Save, Cancel, Escape, a
// question) tells the listener. The dialog never writes a file itself.
// GUI message thread only.
class PresetSavePopup : public VTopLevelComponent, private juce::Timer
{
public:
    // The name the dialog is found under in the GUI.
    static constexpr const char* kName = "PresetSavePopup";
    static constexpr const char* kSource = "jucevelkarolib/src/presetbrowser/PresetSavePopup";
    // The pack a preset is saved into when it has none a user may write.
    static constexpr const char* kDefaultPack = "User";
    static constexpr int kFocusDelayMs = 500;
    // The characteristic lists' children are this followed by their kind.
    static constexpr const char* kCharacteristicListPrefix = "Save Viewer Characteristics ";
    static constexpr int kCharacteristicMaxLength = 16;
    // The children, found anywhere below the dialog.
    static constexpr const char* kTitleChild = "Toolbar_Save_Title";
    static constexpr const char* kNameChild = "Save Preset Name Editor";
    static constexpr const char* kAuthorChild = "Save Author Name Editor";
    static constexpr const char* kPackChild = "Save Pack Selector";
    static constexpr const char* kTypeChild = "Save Type Selector";
    static constexpr const char* kCommentChild = "PresetSavePopup Comment";
    static constexpr const char* kOkChild = "Save Buttons Ok";
    static constexpr const char* kCancelChild = "Save Buttons Cancel";
    static constexpr const char* kMissingChild = "Missing mandatory button in PresetSavePopup";

    explicit PresetSavePopup(const std::string& name, IPresetManager* presetManager = nullptr);
    ~PresetSavePopup() override;

    // The factory of the element "preset-save-popup"; the builder's preset
    // manager answers the sound-design mode and which files exist.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The base's attributes, then "editable-characteristics" (element or
    // style; absent: unchanged).
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    // Throws CException when a required child is missing.
    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error without the GUI's "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    // Fills the dialog with the identity to save and the listener to tell;
    // for a part above 0 (counted from 1) the title names that part of the
    // identity's instrument ("Save As (" + part name + ")"), else, and for
    // an instrument without part names, "Save As". The pack box offers the
    // identity's pack when it is one the user may write, else "User"
    // ("Factory" in sound-design mode); without a pack box the identity's
    // pack is kept unless it is the factory one. Each characteristic list
    // offers the index's names of its kind with the identity's selected.
    void Prepare(const PresetDataId& id, SavePopupListener* listener, int part);
    // A listener that goes away before the dialog stops being told.
    void ForgetListener(const SavePopupListener* listener);

    // The checks above; true when the identity went to the listener at once,
    // false for a refusal (the dialog stays open) or a question asked (the
    // dialog hides until the answer).
    bool Save();
    // The answers to the overwrite question: Ok hands the identity over (the
    // dialog stays hidden), Cancel shows the dialog again as it was.
    bool ConfirmOverwrite();
    bool CancelOverwrite();
    void Show(const std::string& reason) override;
    void Hide(const std::string& reason) override;
    // The name box in edit mode with the keyboard focus.
    void FocusNameEditor();

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void TextReturnPressed(DeclarativeUI::SmartComponent* component) override;

    // The identity Save hands over: the prepared one with the fields' texts
    // (trailing spaces removed), the type of the subtype ("Custom" for a
    // subtype no built-in type holds), the save time, the factory flag of
    // sound-design mode, and, for a factory preset saved outside it, its
    // original pack and name. With a type selector, its chosen type wins
    // over the subtype's. With characteristic lists, their selections are
    // the characteristics (a dialog without lists keeps the identity's).
    PresetDataId BuildPresetId() const;

    const std::string& GetTitle() const { return mTitleText; }
    TextBox* GetNameBox() const { return mNameBox; }
    TextBox* GetAuthorBox() const { return mAuthorBox; }
    TextBox* GetPackBox() const { return mPackBox; }
    TextBox* GetTypeBox() const { return mTypeBox; }
    TextBox* GetCommentBox() const { return mCommentBox; }
    ISavePopupSelector* GetPackSelector() const { return mPackSelector.get(); }
    ISavePopupSelector* GetTypeSelector() const { return mTypeSelector.get(); }
    // The lists the GUI gives, in the order Styles, Genres, Characteristics.
    std::vector<std::string> GetCharacteristicKinds() const;
    bool GetEditableCharacteristics() const { return mEditableCharacteristics; }
    Button* GetSaveButton() const { return mSaveButton; }
    Button* GetCancelButton() const { return mCancelButton; }
    const PresetDataId& GetPreparedId() const { return mIdentity; }

private:
    void timerCallback() override;
    bool IsSoundDesignMode() const;
    PresetBrowserController* GetController() const;
    // The file of a listed preset of the identity's name, pack, instrument
    // and factory flag; empty without a controller.
    std::string FindListedPreset(const PresetDataId& id) const;
    void ShowMessage(const std::string& first, const std::string& title, const std::string& second);
    void AskOverwrite(const std::string& title, const std::string& message);
    std::string FieldText(const TextBox* box, const std::string& fallback) const;
    std::string PackText() const;
    void SetPackText(const std::string& text);
    std::string TypeText() const;
    void SetTypeText(const std::string& text);
    void LockTypeText();

    IPresetManager* mPresetManager = nullptr;
    SavePopupListener* mListener = nullptr;
    PresetDataId mIdentity;
    std::string mTitleText = "Save As";
    // The pack to save into while the GUI has no pack box.
    std::string mPackText;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    TextBox* mNameBox = nullptr;
    TextBox* mAuthorBox = nullptr;
    TextBox* mPackBox = nullptr;
    TextBox* mTypeBox = nullptr;
    TextBox* mCommentBox = nullptr;
    // The views' widgets behind the pack and type children, when they are such;
    // the boxes above are then their text boxes.
    std::unique_ptr<ISavePopupSelector> mPackSelector;
    std::unique_ptr<ISavePopupSelector> mTypeSelector;
    std::vector<std::pair<std::string, std::unique_ptr<ISavePopupCharacteristicList>>> mCharacteristicLists;
    bool mEditableCharacteristics = true;
    Button* mSaveButton = nullptr;
    Button* mCancelButton = nullptr;
    MessagePopup* mMessagePopup = nullptr;
};

// Enters the element "preset-save-popup" into a dispatch table.
void RegisterPresetSavePopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
