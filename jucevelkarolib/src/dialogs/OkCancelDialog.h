#pragma once

#include <functional>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/dialogs/VelkaroDialog.h"

namespace Velkaro::JuceVelkaroLib
{

// The ready-made confirmation and name-entry dialog: a message, "Ok",
// "Cancel" and an optional "Don't show this again" button, and optional text
// fields whose contents must pass the name check before OK is accepted.
// Built in code or from the GUI XML element "okcanceldialog".
//
// Shown like every VelkaroDialog: ShowModal returns at once and the answer
// (the accepting button's index) arrives through its callback; a dialog
// destroyed before then runs no callback. Every toolkit callback catches
// what the dialog's callbacks (and the name check) throw and logs it.
// GUI message thread only.
class OkCancelDialog : public VelkaroDialog
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/dialogs/OkCancelDialog";
    // The buttons' indices, which are also the answers they close with.
    static constexpr std::size_t kDontShowAgainButton = 0;
    static constexpr std::size_t kCancelButton = 1;
    static constexpr std::size_t kOkButton = 2;
    // Longest name a field added with AddTextField takes.
    static constexpr int kTextFieldLength = 32;

    // The name check of user-typed names: the message to show for a text that
    // fails (for example "Please enter a name for this config"), empty for one
    // that passes. maxLength is the dialog's maximum name length.
    using NameValidator = std::function<std::string(const std::string& text, int maxLength)>;

    // Accepts: the library's default button callback.
    static bool DefaultCallback(VelkaroDialog&) { return true; }

    OkCancelDialog(const std::string& name, const juce::String& message, Callback okCallback,
                   const std::string& okText, const std::string& cancelText, bool showDontShowAgain,
                   Callback dontShowAgainCallback, const std::string& dontShowAgainText);

    // The factory of the element "okcanceldialog"; "window-title" is required.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    using VelkaroDialog::ShowError;
    // Enables or disables OK, then shows the message as the dialog's error.
    virtual void ShowError(const std::string& message, bool okEnabled);
    // Replaces the message (and an error shown before) in the normal style.
    virtual void SetMessageText(const juce::String& message);
    // A checked field of at most kTextFieldLength characters, label on its
    // left.
    virtual void AddTextField(const std::string& name, const std::string& label, const std::string& text);

    // Without a check every name passes. The check belongs to the project
    // subsystem; the creator hands it in.
    void SetNameValidator(NameValidator validator) { mValidator = std::move(validator); }

    juce::Button* GetOkButton() const { return GetTextButton(kOkButton); }
    juce::Button* GetCancelButton() const { return GetTextButton(kCancelButton); }
    juce::Button* GetDontShowAgainButton() const { return GetTextButton(kDontShowAgainButton); }

    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;

private:
    void OnOkClicked(juce::Button* button);
    // True when text passes; otherwise the error is shown and OK disabled.
    bool CheckName(const juce::String& text);
    void EnableOk();

    NameValidator mValidator;
    juce::Font mMessageFont;
    juce::Colour mMessageColour;
};

// Enters the element "okcanceldialog" into a dispatch table.
void RegisterOkCancelDialogFactory(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
