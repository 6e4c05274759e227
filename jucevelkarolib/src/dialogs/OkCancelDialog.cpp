/*
 * Builds a message dialog with three buttons on top of VelkaroDialog and keeps a name that fails
 * the check from being accepted. A click on OK, or Return in a non-empty field, ends in
 * OnOkClicked, which runs the texts through CheckName and passes the click to the base class if
 * all of them pass. A failed check shows the error and disables OK; typing text or picking a
 * passing combo box entry enables it again. The button getters rely on the order in which the
 * constructor adds the buttons.
 */
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"

#include <exception>
#include <utility>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{
constexpr int kWidth = 600;
constexpr int kHeight = 130;
constexpr int kMessageHeight = 50;
constexpr int kSideMargin = 20;
constexpr int kTextFieldHeight = 25;
// Source line the missing "window-title" has always been reported with.
constexpr int kOkCancelDialogMissingTitleLine = 149;

std::string OrDefault(const std::string& text, const char* fallback)
{
    return text.empty() ? std::string(fallback) : text;
}
} // namespace

// The order of the AddButton calls fixes the indices: "don't show again" is 0, Cancel 1 and OK 2,
// matching the constants in the header. The first button is added even when it is not wanted and
// then hidden, so the other two keep their indices.
OkCancelDialog::OkCancelDialog(const std::string& name, const juce::String& message, Callback okCallback,
                               const std::string& okText, const std::string& cancelText,
                               bool showDontShowAgain, Callback dontShowAgainCallback,
                               const std::string& dontShowAgainText)
    : VelkaroDialog(name, kWidth, kHeight, nullptr, true)
{
    // Saved before any error can restyle the label, so that SetMessageText can restore the look.
    mMessageFont = GetDescriptionLabel().getFont();
    mMessageColour = GetDescriptionLabel().findColour(juce::Label::textColourId);
    SetMarginX(kSideMargin);
    SetMessage(message.toStdString(), kMessageHeight);
    AddButton(OrDefault(dontShowAgainText, "Don't show this again"), std::move(dontShowAgainCallback));
    AddButton(OrDefault(cancelText, "Cancel"), &DefaultCallback);
    AddButton(OrDefault(okText, "Ok"), std::move(okCallback));
    GetDontShowAgainButton()->setVisible(showDontShowAgain);
}

std::unique_ptr<SmartComponent> OkCancelDialog::Create(const Node* node, const std::string& name,
                                                       DeclarativeUI::SShared&)
{
    // A null node yields a null title, so a missing element and a missing attribute meet the same
    // required-attribute check.
    const auto* title = node != nullptr ? node->first_attribute("window-title") : nullptr;
    UIBuilderUtils::CheckRequiredAttribute(title, kSource, kOkCancelDialogMissingTitleLine, "window-title",
                                           "");
    const auto* label = node->first_attribute("label");
    // The length is passed explicitly, so the conversion does not depend on a terminating zero;
    // without a label the message is empty.
    const juce::String message =
        label != nullptr ? juce::String::fromUTF8(label->value(), static_cast<int>(label->value_size())) : "";
    auto dialog = std::make_unique<OkCancelDialog>(name, message, &DefaultCallback, "", "", false,
                                                   &DefaultCallback, "");
    dialog->SetTitle(xml_tools::ValueOf(*title));
    return dialog;
}

void OkCancelDialog::ShowError(const std::string& message, bool okEnabled)
{
    GetOkButton()->setEnabled(okEnabled);
    VelkaroDialog::ShowError(message);
}

void OkCancelDialog::SetMessageText(const juce::String& message)
{
    // An error shown before left the label bold and red.
    GetDescriptionLabel().setFont(mMessageFont);
    GetDescriptionLabel().setColour(juce::Label::textColourId, mMessageColour);
    SetMarginX(kSideMargin);
    SetMessage(message.toStdString(), kMessageHeight);
}

void OkCancelDialog::AddTextField(const std::string& name, const std::string& label, const std::string& text)
{
    AddTextEditor(name, label, text, kTextFieldHeight, kTextFieldLength, &DefaultCallback, true);
}

// Asks the validator and treats an empty answer as a pass. On failure OK stays disabled until
// EnableOk runs.
bool OkCancelDialog::CheckName(const juce::String& text)
{
    if (!mValidator)
        return true;
    const std::string problem = mValidator(text.toStdString(), GetEditLength());
    if (problem.empty())
        return true;
    ShowError(problem, false);
    return false;
}

void OkCancelDialog::EnableOk()
{
    if (auto* ok = GetOkButton(); ok != nullptr && !ok->isEnabled())
        ok->setEnabled(true);
}

// Clicks on other buttons, and a null button, go straight to the base class. OK takes the guarded
// path because the name check may throw.
void OkCancelDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr || button != GetOkButton())
    {
        VelkaroDialog::buttonClicked(button);
        return;
    }
    DeclarativeUI::GuardGuiCallback("buttonClicked", this, [&] { OnOkClicked(button); });
}

void OkCancelDialog::OnOkClicked(juce::Button* button)
{
    // The base class click can close and destroy the dialog, so no member may be touched
    // afterwards until this pointer has been tested.
    const juce::Component::SafePointer<OkCancelDialog> self(this);
    CollectValues();
    bool passed = true;
    // Both loops stop at the first failure, which leaves that text's error on display. Editors
    // without the flag are skipped, and the combo box loop ends at the first index that returns
    // null.
    for (std::size_t i = 0; passed && i < GetTextEditorCount(); ++i)
        if (GetEditorFlag(i))
            passed = CheckName(GetTextEditor(i)->getText());
    for (std::size_t i = 0; passed && GetComboBox(i) != nullptr; ++i)
        passed = CheckName(GetComboBox(i)->getText());
    if (passed)
    {
        VelkaroDialog::buttonClicked(button);
        if (self == nullptr)
            return;
    }
    if (GetContent() != nullptr)
        RunContentCallback();
}

void OkCancelDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    const juce::Component::SafePointer<OkCancelDialog> self(this);
    VelkaroDialog::textEditorTextChanged(editor);
    if (self == nullptr)
        return;
    DeclarativeUI::GuardGuiCallback("textEditorTextChanged", this,
                                    [&]
                                    {
                                        // No name check runs while typing; it waits for the OK
                                        // click.
                                        if (editor.getText().isNotEmpty())
                                            EnableOk();
                                    });
}

void OkCancelDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    DeclarativeUI::GuardGuiCallback("textEditorReturnKeyPressed", this,
                                    [&]
                                    {
                                        if (editor.getText().isEmpty())
                                            return;
                                        // OK must be enabled first, because a JUCE button ignores
                                        // a triggered click while it is disabled.
                                        EnableOk();
                                        // Posted: the click arrives later and goes through the OK checks.
                                        GetOkButton()->triggerClick();
                                    });
}

void OkCancelDialog::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    DeclarativeUI::GuardGuiCallback("textEditorEscapeKeyPressed", this,
                                    [&] { GetCancelButton()->triggerClick(); });
}

void OkCancelDialog::comboBoxChanged(juce::ComboBox* comboBox)
{
    DeclarativeUI::GuardGuiCallback("comboBoxChanged", this,
                                    [&]
                                    {
                                        // Unlike typed text, a picked entry is checked at once, so
                                        // a bad choice disables OK immediately.
                                        if (comboBox != nullptr && CheckName(comboBox->getText()))
                                            EnableOk();
                                    });
}

void RegisterOkCancelDialogFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("okcanceldialog", &OkCancelDialog::Create);
}

} // namespace Velkaro::JuceVelkaroLib
