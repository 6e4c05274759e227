/*
 * Asks the user for a name in a small popup and hands the typed text to a callback.
 * UpdateAfterChildrenLoading binds the child widgets, and Open then shows the popup, stores the
 * callback and puts the keyboard in the name box. The Ok button and a validated text edit both end
 * in Validate, which runs the callback and then hides; Cancel and an abandoned edit only hide.
 * ValidateName is a separate check of a name's length and characters that reports its reason as
 * text.
 */
#include "jucevelkarolib/src/project/ProjectSavePopup.h"

#include <cstring>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/MandatoryComponent.h"
#include "jucevelkarolib/src/project/ProjectComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

namespace Velkaro::JuceVelkaroLib
{

ProjectSavePopup::ProjectSavePopup(const std::string& name)
    : VTopLevelComponent(name, CloseOnClick | CloseOnEscape | DarkenParent | CenterOnOpening)
{
}

// The pointers are null when the children were never bound or binding failed, hence a check before
// each listener is removed.
ProjectSavePopup::~ProjectSavePopup()
{
    if (mCancelButton != nullptr)
        mCancelButton->RemoveListener(this);
    if (mOkButton != nullptr)
        mOkButton->RemoveListener(this);
    if (mNameEditor != nullptr)
        mNameEditor->RemoveListener(this);
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
ProjectSavePopup::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    auto popup = std::make_unique<ProjectSavePopup>(name);
    popup->SetResizeMode(kResizeScale);
    if (node != nullptr)
        popup->SetSpecificAttributes(node, shared);
    return popup;
}

// Binds the four children by name, and all of them are mandatory. Listeners are added only once
// every one is found.
void ProjectSavePopup::UpdateAfterChildrenLoading()
{
    VTopLevelComponent::UpdateAfterChildrenLoading();
    mNameEditor = dynamic_cast<TextBox*>(FindChild("Project Save Name Editor", true, 0));
    mCancelButton = dynamic_cast<Button*>(FindChild("Project Save Button Cancel", true, 0));
    mOkButton = dynamic_cast<Button*>(FindChild("Project Save Button Ok", true, 0));
    mTitle = dynamic_cast<Button*>(FindChild("Project Save Title", true, 0));
    if (mNameEditor == nullptr || mCancelButton == nullptr || mOkButton == nullptr || mTitle == nullptr)
    {
        // Cleared together before throwing, so the destructor does not touch children on which
        // this popup never registered as a listener.
        mNameEditor = nullptr;
        mCancelButton = nullptr;
        mOkButton = nullptr;
        mTitle = nullptr;
        ThrowCException("Missing mandatory button in ProjectSavePopup");
    }
    // The title from the layout is kept, so that SetTexts can restore it when given an empty
    // title.
    mDefaultTitle = mTitle->GetText();
    mNameEditor->SetEditable(true);
    mNameEditor->SetInputRestrictions(kMaxTypedLength, kAllowedCharacters);
    mNameEditor->AddListener(this);
    mCancelButton->AddListener(this);
    mOkButton->AddListener(this);
}

// Only checks that the main panel exists under the root and is a ProjectComponent; the pointer is
// not kept.
void ProjectSavePopup::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    if (root == nullptr ||
        dynamic_cast<ProjectComponent*>(root->FindChild("Project Main Panel", true, 0)) == nullptr)
        throw std::runtime_error("Mandatory component Project Main Panel not found");
}

void ProjectSavePopup::SetTexts(const std::string& name, const std::string& title)
{
    if (mNameEditor != nullptr)
        mNameEditor->SetText(name);
    if (mTitle != nullptr)
        mTitle->SetText(title.empty() ? mDefaultTitle : title);
}

void ProjectSavePopup::Open(std::function<void(const std::string&)> onValidate, const std::string& reason)
{
    // Calls the base version explicitly, because this class's own Show does nothing.
    VTopLevelComponent::Show(reason);
    // Keys typed at once go to the name, which they replace.
    if (mNameEditor != nullptr)
    {
        mNameEditor->SetEditMode(true);
        mNameEditor->SelectAll();
    }
    // Second focus attempt half a second later, in case the box loses the keyboard while the popup
    // opens. FocusNameEditor stops the timer, so it fires once per opening.
    startTimer(500);
    mOnValidate = std::move(onValidate);
}

void ProjectSavePopup::FocusNameEditor()
{
    stopTimer();
    if (mNameEditor == nullptr)
        return;
    // Keys typed since the popup opened stay where they went; a box that
    // lost the focus meanwhile gets it back with its name selected.
    const bool typing = mNameEditor->GetEditor().hasKeyboardFocus(true);
    mNameEditor->SetEditMode(true);
    if (!typing)
        mNameEditor->SelectAll();
}

void ProjectSavePopup::timerCallback()
{
    DeclarativeUI::GuardGuiCallback("timerCallback", this, [&] { FocusNameEditor(); });
}

// Deliberately empty: a plain Show has no callback to deliver the name to, so the popup appears
// through Open only.
void ProjectSavePopup::Show(const std::string&) {}

void ProjectSavePopup::Hide(const std::string& reason)
{
    // Without this, a popup closed within 500 ms of opening would still have its name box put back
    // into edit mode.
    stopTimer();
    // The base Hide may end in this popup's deletion, so members are read afterwards only if the
    // pointer is still set.
    const juce::Component::SafePointer<ProjectSavePopup> self(this);
    VTopLevelComponent::Hide(reason);
    // A hidden popup keeps no editor waiting for keys.
    if (self != nullptr && mNameEditor != nullptr && mNameEditor->IsEditing())
        mNameEditor->SetEditMode(false);
}

void ProjectSavePopup::Validate()
{
    const std::string text = mNameEditor != nullptr ? mNameEditor->GetValue() : std::string();
    // The callback may rebuild the GUI; the popup hides only if it is still
    // there.
    const juce::Component::SafePointer<ProjectSavePopup> self(this);
    // A local copy keeps the function alive while it runs, even if the callback destroys the popup
    // or calls Open with a new one.
    const auto callback = mOnValidate;
    if (callback)
        callback(text);
    if (self != nullptr)
        Hide({});
}

void ProjectSavePopup::ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    DeclarativeUI::GuardGuiCallback("ComponentClicked", this,
                                    [&]
                                    {
                                        if (component == nullptr)
                                            return;
                                        if (component == mCancelButton)
                                            Hide({});
                                        else if (component == mOkButton)
                                        {
                                            if (mNameEditor != nullptr && mNameEditor->IsEditing())
                                                mNameEditor->CommitText();
                                            Validate();
                                        }
                                    });
}

// Ends of edits that arrive while the popup is hidden are ignored, so closing the editor in Hide
// cannot trigger a second validation or hide.
void ProjectSavePopup::TextEditEnded(DeclarativeUI::SmartComponent* component, bool validated)
{
    DeclarativeUI::GuardGuiCallback("TextEditEnded", this,
                                    [&]
                                    {
                                        if (component != mNameEditor || mNameEditor == nullptr ||
                                            !isVisible())
                                            return;
                                        if (validated)
                                            Validate();
                                        else
                                            Hide({});
                                    });
}

// Tests length, then emptiness, then characters, and reports only the first failure; error is left
// untouched on success. Length counts bytes, not letters: with maxLength 3, "abc" passes and
// "abcd" is refused, and a UTF-8 accented letter uses two.
bool ProjectSavePopup::ValidateName(const std::string& name, int maxLength, std::string& error)
{
    // Both sides are widened to a signed type; compared as unsigned, a negative maxLength would
    // turn into a huge limit.
    if (static_cast<long long>(name.size()) > static_cast<long long>(maxLength))
    {
        error = "The name's length cannot exceed " + std::to_string(maxLength) + " characters";
        return false;
    }
    if (name.empty())
    {
        error = "Please enter a name for this config";
        return false;
    }
    // The zero byte needs its own test because strchr also matches the terminator of the allowed
    // list and would accept it.
    for (const char c : name)
        if (c == '\0' || std::strchr(kAllowedCharacters, c) == nullptr)
        {
            error = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
            return false;
        }
    return true;
}

void RegisterProjectSavePopupFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // Outside the main editor the popup stands as a plain component.
    registry.Add(ProjectSavePopup::kElement, &ProjectSavePopup::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kPlaceholderOutsideMainEditor);
}

} // namespace Velkaro::JuceVelkaroLib
