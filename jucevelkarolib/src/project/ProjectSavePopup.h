#pragma once

#include <functional>
#include <memory>
#include <string>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"
#include "wrapperlib/interfaces/NameCharacters.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
}

namespace Velkaro::JuceVelkaroLib
{

class Button;
class TextBox;

// The small popup in which the user names a project (new, save as, rename).
// The opener puts a proposed name and a title in, then opens it with a
// callback; half a second later the name is selected so that typing replaces
// it. OK, or Return in the name box, hands the typed text (as typed, maybe
// empty) to the callback and hides; Cancel, Escape or a cancelled edit hide
// without a call. The popup judges nothing beyond the box's input
// restriction: the callbacks check the name. Built from the element
// "project-save-popup", named "ProjectSavePopup". GUI message thread only.
class ProjectSavePopup : public VTopLevelComponent, private juce::Timer
{
public:
    static constexpr const char* kName = "ProjectSavePopup";
    static constexpr const char* kElement = "project-save-popup";
    // What a project name may hold, in the box and in ValidateName.
    static constexpr const char* kAllowedCharacters = WrapperLib::AllowedPresetNameChars.data();
    static constexpr int kMaxTypedLength = 40;

    explicit ProjectSavePopup(const std::string& name);
    ~ProjectSavePopup() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Throws CException "Missing mandatory button in ProjectSavePopup" when
    // one of its four children is missing or of another class.
    void UpdateAfterChildrenLoading() override;
    // Throws "Mandatory component Project Main Panel not found" when the GUI
    // has no project panel.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    // The proposed name, and the title (empty: the title the GUI gave).
    void SetTexts(const std::string& name, const std::string& title);
    // The only way to show the popup; each call replaces the callback.
    void Open(std::function<void(const std::string&)> onValidate, const std::string& reason);
    void FocusNameEditor();
    // A "show" connection of the GUI description cannot open the popup.
    void Show(const std::string& reason) override;
    void Hide(const std::string& reason) override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void TextEditEnded(DeclarativeUI::SmartComponent* component, bool validated) override;

    // Whether a typed name is acceptable: at most maxLength bytes, not
    // empty, only kAllowedCharacters; otherwise false with error filled.
    static bool ValidateName(const std::string& name, int maxLength, std::string& error);

    TextBox* GetNameEditor() const { return mNameEditor; }
    Button* GetCancelButton() const { return mCancelButton; }
    Button* GetOkButton() const { return mOkButton; }
    Button* GetTitle() const { return mTitle; }
    bool IsSelectionPending() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    void Validate();

    TextBox* mNameEditor = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    Button* mTitle = nullptr;
    std::function<void(const std::string&)> mOnValidate;
    std::string mDefaultTitle;
};

void RegisterProjectSavePopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
