/*
 * Runs the OK/Cancel dialog as a modal window and checks its captions, answers, name check, keys,
 * lifetime and creation from XML. The fixture's editor owns the dialog, as a parent component
 * would, so destroying the editor destroys the dialog with it. Showing the dialog returns at once
 * and the answer arrives later in a result callback. Button clicks are posted to the message
 * queue, so a test that triggers one pumps messages with Settle before it reads the outcome. An
 * answer is the index of the clicked button: 0 for don't show again, 1 for Cancel, 2 for OK.
 */
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"
#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/declarativeui/SmartComponentTestSupport.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"

namespace
{

using Velkaro::JuceVelkaroLib::OkCancelDialog;
using Velkaro::JuceVelkaroLib::VelkaroDialog;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

// Lists the same punctuation that CheckName accepts, and must change together with it.
constexpr const char* kAlphanumeric = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
constexpr const char* kEmpty = "Please enter a name for this config";

// Long enough for posted clicks and close messages to arrive.
void Settle()
{
    // Cases that expect no answer have no event to wait for, so a fixed time is pumped instead of
    // waiting for a condition.
    dialog_test::PumpMessages(30);
}

// A stand-in for the project subsystem's name check, with its messages.
std::string CheckName(const std::string& text, int maxLength)
{
    // The first failing rule gives the message: empty, then length, then characters. An empty
    // result means that the name is accepted.
    if (text.empty())
        return kEmpty;
    // Counts bytes, not characters, so a letter that takes two bytes in UTF-8 counts twice.
    if (static_cast<int>(text.size()) > maxLength)
        return "The name's length cannot exceed " + std::to_string(maxLength) + " characters";
    // Stops at the first character that is neither a letter, a digit nor in the list;
    // "Pads/Bright" is refused at the slash.
    for (const char c : text)
        if (!juce::CharacterFunctions::isLetterOrDigit(c) &&
            std::string(" _-.&(){}[]").find(c) == std::string::npos)
            return kAlphanumeric;
    return {};
}

class OkCancelDialogTest : public BuilderTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Shown dialogs are real windows; Xvfb lacks some window-manager atoms.
        opengl_test::IgnoreXErrors();
        mEditor = std::make_unique<SmartComponent>("editor");
        mEditor->setBounds(0, 0, 800, 600);
    }

    void TearDown() override
    {
        // Takes any dialog still attached with it; Settle then delivers what is left in the queue
        // before the base fixture is torn down.
        mEditor.reset();
        Settle();
        Fixture::TearDown();
    }

    // Owned by the editor, as the editor's dialogs are; OK runs okCallback.
    OkCancelDialog& MakeDialog(VelkaroDialog::Callback okCallback = &OkCancelDialog::DefaultCallback,
                               bool showDontShowAgain = false, const std::string& okText = "",
                               const std::string& cancelText = "", const std::string& dontShowText = "")
    {
        auto dialog = std::make_unique<OkCancelDialog>(
            "Rename bank", "Enter the bank's new name", std::move(okCallback), okText, cancelText,
            showDontShowAgain,
            [this](VelkaroDialog&)
            {
                // Returning true accepts the click, so the dialog closes with answer 0.
                ++mDontShowClicks;
                return true;
            },
            dontShowText);
        // Taken before the move empties the pointer; the dialog itself stays at the same address
        // under its new owner.
        auto& ref = *dialog;
        mEditor->AttachComponent(std::move(dialog));
        // Attaching hands over ownership, while this puts the dialog in the component tree without
        // making it visible. UpdateAfterChildrenLoading follows once both are done.
        mEditor->addChildComponent(ref);
        ref.UpdateAfterChildrenLoading();
        return ref;
    }

    std::unique_ptr<SmartComponent> mEditor;
    // Clicks on the don't-show-again button, counted by the callback that MakeDialog installs.
    int mDontShowClicks = 0;
};

// ---- Buttons ----

struct CaptionCase
{
    const char* label;
    const char* okText;
    const char* cancelText;
    const char* dontShowText;
    bool showDontShowAgain;
    // In button index order: don't show again, Cancel, OK.
    std::vector<std::string> expectedCaptions;
};

class OkCancelDialogCaptions : public OkCancelDialogTest, public ::testing::WithParamInterface<CaptionCase>
{
};

TEST(OkCancelDialogLayout, KeepsItsSideMarginOfTwentyAcrossMessageChanges)
{
    // This test does not use the fixture, so it has to start JUCE itself, before the first
    // component is made and until after the last is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    OkCancelDialog dialog("okcancel", "first message", nullptr, "", "", false, nullptr, "");
    EXPECT_EQ(dialog.GetMarginX(), 20);
    // An error followed by a new message changes the label's text and style twice; neither step
    // may shift the layout.
    dialog.ShowError("broken name");
    dialog.SetMessageText("second message");
    EXPECT_EQ(dialog.GetMarginX(), 20);
    // The base width of 600 less a margin of 20 on each side leaves 560 for the label.
    EXPECT_EQ(dialog.GetDescriptionLabel().getBounds(), juce::Rectangle<int>(20, 5, 560, 50));
}

TEST(OkCancelDialogLayout, ATextFieldIsTwentyFivePixelsHighAndTakesThirtyTwoTypedCharacters)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OkCancelDialog dialog("okcancel", "name it", nullptr, "", "", false, nullptr, "");
    dialog.AddTextField("name", "Name", "");
    juce::TextEditor& field = *dialog.GetTextEditor(0);
    EXPECT_EQ(field.getHeight(), 25);
    EXPECT_EQ(dialog.GetEditLength(), 32);
    // Inserting at the caret goes through the field's input limit as typing does, so the last 8 of
    // the 40 characters are dropped.
    field.insertTextAtCaret(juce::String::repeatedString("a", 40));
    EXPECT_EQ(field.getText().length(), 32);
}

TEST_P(OkCancelDialogCaptions, ButtonsKeepTheirIndicesAndFallBackToTheDefaultTexts)
{
    const auto& c = GetParam();
    auto& dialog = MakeDialog(&OkCancelDialog::DefaultCallback, c.showDontShowAgain, c.okText, c.cancelText,
                              c.dontShowText);
    // The don't-show-again button exists even when it is not offered and is merely hidden, which
    // keeps OK at index 2 in both cases. The loop below relies on the count.
    ASSERT_EQ(dialog.GetTextButtonCount(), 3u) << c.label;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dialog.GetTextButton(i)->getButtonText().toStdString(), c.expectedCaptions[i]) << c.label;
    EXPECT_EQ(dialog.GetDontShowAgainButton()->isVisible(), c.showDontShowAgain) << c.label;
    EXPECT_TRUE(dialog.GetOkButton()->isVisible()) << c.label;
    EXPECT_TRUE(dialog.GetCancelButton()->isVisible()) << c.label;
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled()) << c.label;
    EXPECT_EQ(dialog.GetBaseWidth(), 600) << c.label;
    EXPECT_EQ(dialog.GetBaseHeight(), 130) << c.label;
    EXPECT_EQ(dialog.GetDescriptionLabel().getText(), "Enter the bank's new name") << c.label;
}

// An empty text selects the default caption, and a given one replaces it.
INSTANTIATE_TEST_SUITE_P(
    Texts, OkCancelDialogCaptions,
    ::testing::Values(CaptionCase{"defaults", "", "", "", false, {"Don't show this again", "Cancel", "Ok"}},
                      CaptionCase{
                          "given", "Save", "Discard", "Never ask", true, {"Never ask", "Discard", "Save"}}));

// ---- Answers ----

struct AnswerCase
{
    const char* label;
    std::size_t clicked;
    // What the OK callback returns; false refuses the click and keeps the dialog open.
    bool okAccepts;
    // Empty when the dialog must stay open without reporting anything.
    std::optional<int> expectedAnswer;
    int expectedOkRuns;
    int expectedDontShowClicks;
};

class OkCancelDialogAnswers : public OkCancelDialogTest, public ::testing::WithParamInterface<AnswerCase>
{
};

// An accepted OK runs its callback once and reports 2. A refused OK also runs the callback once,
// but reports nothing and the dialog remains shown. Cancel and don't show again never reach the OK
// callback.
TEST_P(OkCancelDialogAnswers, ReportsTheClickedButtonThroughTheResultCallback)
{
    const auto& c = GetParam();
    int okRuns = 0;
    auto& dialog = MakeDialog(
        [&](VelkaroDialog&)
        {
            ++okRuns;
            return c.okAccepts;
        },
        true);
    std::vector<int> answers;
    // Does not block: the dialog is shown, the call returns, and the result is delivered while
    // messages are pumped. The vector also reveals an answer that is reported twice.
    dialog.ShowModal([&](int result) { answers.push_back(result); });
    ASSERT_TRUE(dialog.IsShown()) << c.label;

    dialog.GetTextButton(c.clicked)->triggerClick();
    Settle();
    EXPECT_EQ(okRuns, c.expectedOkRuns) << c.label;
    EXPECT_EQ(mDontShowClicks, c.expectedDontShowClicks) << c.label;
    if (c.expectedAnswer)
    {
        EXPECT_EQ(answers, std::vector<int>{*c.expectedAnswer}) << c.label;
        EXPECT_FALSE(dialog.IsShown()) << c.label;
    }
    else
    {
        EXPECT_TRUE(answers.empty()) << c.label;
        EXPECT_TRUE(dialog.IsShown()) << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, OkCancelDialogAnswers,
    ::testing::Values(AnswerCase{"ok", OkCancelDialog::kOkButton, true, 2, 1, 0},
                      AnswerCase{"ok refused", OkCancelDialog::kOkButton, false, std::nullopt, 1, 0},
                      AnswerCase{"cancel", OkCancelDialog::kCancelButton, true, 1, 0, 0},
                      AnswerCase{"don't show again", OkCancelDialog::kDontShowAgainButton, true, 0, 0, 1}));

// ---- Name check ----

struct OkCancelDialogNameCase
{
    const char* label;
    const char* text;
    // Chooses how the field is added: AddTextField makes one that is checked, AddTextEditor with a
    // last argument of false makes one that is not.
    bool validated;
    const char* expectedError; // empty: accepted
};

class OkCancelDialogNames : public OkCancelDialogTest,
                            public ::testing::WithParamInterface<OkCancelDialogNameCase>
{
};

TEST_P(OkCancelDialogNames, OkIsAcceptedOnlyForNamesThatPassTheCheck)
{
    const auto& c = GetParam();
    int okRuns = 0;
    auto& dialog = MakeDialog(
        [&](VelkaroDialog&)
        {
            ++okRuns;
            return true;
        });
    // One entry for each run of the check, so that both the number of runs and the limit passed to
    // it can be verified.
    std::vector<int> checkedLengths;
    dialog.SetNameValidator(
        [&](const std::string& text, int maxLength)
        {
            checkedLengths.push_back(maxLength);
            return CheckName(text, maxLength);
        });
    if (c.validated)
        dialog.AddTextField("name", "Name", "");
    else
        dialog.AddTextEditor("name", "Name", "", 25, 32, {}, false);
    // Set programmatically, past the field's own input limit.
    dialog.GetTextEditor(0)->setText(juce::String::fromUTF8(c.text), false);
    std::vector<int> answers;
    dialog.ShowModal([&](int result) { answers.push_back(result); });

    dialog.GetOkButton()->triggerClick();
    Settle();
    if (std::string(c.expectedError).empty())
    {
        EXPECT_EQ(answers, std::vector<int>{2}) << c.label;
        EXPECT_EQ(okRuns, 1) << c.label;
        // The accepted text is still readable by the field's name after the dialog has closed.
        EXPECT_EQ(dialog.GetAttributeValue("name"), c.text) << c.label;
    }
    else
    {
        // A failed check stops the click before the OK callback. The dialog stays open with OK
        // disabled, and its description is replaced by the check's message in red.
        EXPECT_TRUE(answers.empty()) << c.label;
        EXPECT_EQ(okRuns, 0) << c.label;
        EXPECT_TRUE(dialog.IsShown()) << c.label;
        EXPECT_FALSE(dialog.GetOkButton()->isEnabled()) << c.label;
        EXPECT_EQ(dialog.GetDescriptionLabel().getText().toStdString(), c.expectedError) << c.label;
        EXPECT_EQ(dialog.GetDescriptionLabel().findColour(juce::Label::textColourId),
                  juce::Colour(0xffff0000u))
            << c.label;
    }
    // One click means one check, with the field's limit of 32. The text was set without a change
    // notification, so that step adds no check of its own.
    if (c.validated)
        EXPECT_EQ(checkedLengths, std::vector<int>{32}) << c.label;
    else
        EXPECT_TRUE(checkedLengths.empty()) << c.label;
}

// The two long names sit on either side of the limit: 26 letters and 7 digits make 33 and are
// refused, 26 and 6 make 32 and pass. The unchecked field accepts even an empty name.
INSTANTIATE_TEST_SUITE_P(
    Texts, OkCancelDialogNames,
    ::testing::Values(OkCancelDialogNameCase{"letters digits space", "Bright Pad 2", true, ""},
                      OkCancelDialogNameCase{"slash", "Pads/Bright", true, kAlphanumeric},
                      OkCancelDialogNameCase{"empty", "", true, kEmpty},
                      OkCancelDialogNameCase{"33 characters", "abcdefghijklmnopqrstuvwxyz0123456", true,
                                             "The name's length cannot exceed 32 characters"},
                      OkCancelDialogNameCase{"32 characters", "abcdefghijklmnopqrstuvwxyz012345", true, ""},
                      OkCancelDialogNameCase{"unchecked empty", "", false, ""}));

TEST_F(OkCancelDialogTest, CancelClosesWhateverTheNameFieldHolds)
{
    auto& dialog = MakeDialog();
    dialog.SetNameValidator(&CheckName);
    // This text would fail the check on OK; Cancel must close with answer 1 without asking.
    dialog.AddTextField("name", "Name", "Pads/Bright");
    std::vector<int> answers;
    dialog.ShowModal([&](int result) { answers.push_back(result); });
    dialog.GetCancelButton()->triggerClick();
    Settle();
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(OkCancelDialogTest, TypingAfterAFailedCheckEnablesOkAndNewMessageRestoresTheStyle)
{
    auto& dialog = MakeDialog();
    dialog.SetNameValidator(&CheckName);
    dialog.AddTextField("name", "Name", "a/b");
    // Read before the failed check turns the label red, to compare with at the end.
    const auto normalColour = dialog.GetDescriptionLabel().findColour(juce::Label::textColourId);
    dialog.ShowModal();
    dialog.GetOkButton()->triggerClick();
    Settle();
    ASSERT_FALSE(dialog.GetOkButton()->isEnabled());

    // Emptying the field does not enable OK; typing a character does,
    // without a new check.
    dialog.GetTextEditor(0)->setText("", true);
    // The editor posts its change notification, so the button's state is read only after the queue
    // has been emptied.
    Settle();
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
    // The slash is still there and would fail again. OK being enabled shows that typing only
    // unlocks the button and leaves the check to the next click.
    dialog.GetTextEditor(0)->setText("a/bc", true);
    Settle();
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());

    dialog.SetMessageText("Enter another name");
    EXPECT_EQ(dialog.GetDescriptionLabel().getText(), "Enter another name");
    EXPECT_EQ(dialog.GetDescriptionLabel().findColour(juce::Label::textColourId), normalColour);
}

// Unlike typing in a text field, picking an item runs the check at once: "Hard/Fast" disables OK
// and shows the error, and going back to "Soft" enables it.
TEST_F(OkCancelDialogTest, ComboBoxChangeChecksItsText)
{
    auto& dialog = MakeDialog();
    dialog.SetNameValidator(&CheckName);
    dialog.AddComboBox("curve", juce::StringArray{"Soft", "Hard/Fast"}, 0, 25);
    // The synchronous notification runs the handler inside this call, so no messages need pumping.
    dialog.GetComboBox(0)->setSelectedItemIndex(1, juce::sendNotificationSync);
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
    EXPECT_EQ(dialog.GetDescriptionLabel().getText().toStdString(), kAlphanumeric);
    dialog.GetComboBox(0)->setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
}

// ---- Keys ----

struct KeyCase
{
    const char* label;
    const char* text;
    bool escape;
    // Empty when the key must leave the dialog without an answer.
    std::vector<int> expectedAnswers;
};

class OkCancelDialogKeys : public OkCancelDialogTest, public ::testing::WithParamInterface<KeyCase>
{
};

// The key handlers are called directly, so the result does not depend on the window having
// keyboard focus. No validator is set here, yet Return on an empty field gives no answer, while
// Escape answers 1 whatever the field holds.
TEST_P(OkCancelDialogKeys, ReturnClicksOkOnANonEmptyFieldAndEscapeCancels)
{
    const auto& c = GetParam();
    auto& dialog = MakeDialog();
    dialog.AddTextField("name", "Name", c.text);
    std::vector<int> answers;
    dialog.ShowModal([&](int result) { answers.push_back(result); });
    auto& editor = *dialog.GetTextEditor(0);
    if (c.escape)
        dialog.textEditorEscapeKeyPressed(editor);
    else
        dialog.textEditorReturnKeyPressed(editor);
    Settle();
    EXPECT_EQ(answers, c.expectedAnswers) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Keys, OkCancelDialogKeys,
                         ::testing::Values(KeyCase{"return", "Bank A", false, {2}},
                                           KeyCase{"return on empty", "", false, {}},
                                           KeyCase{"escape", "Bank A", true, {1}},
                                           KeyCase{"escape on empty", "", true, {1}}));

// ---- Lifetime and faults ----

enum class Gone
{
    BeforeAnyClick,
    // The dialog dies while its own click is being handled.
    InsideOkCallback,
    // Return has posted an OK click that has not been delivered yet.
    WhileReturnClickIsQueued,
};

class OkCancelDialogLifetime : public OkCancelDialogTest, public ::testing::WithParamInterface<Gone>
{
};

// Whenever the editor goes, the dialog goes too and no result is reported, even when the OK
// callback has returned true. The callback runs only in the case that destroys the editor from
// within it.
TEST_P(OkCancelDialogLifetime, SurvivesItsOwnerBeingDestroyedFirst)
{
    int okRuns = 0;
    auto& dialog = MakeDialog(
        [this, &okRuns](VelkaroDialog&)
        {
            ++okRuns;
            // This lambda belongs to the dialog being destroyed, so its captures must not be used
            // after the reset; the count is therefore raised before it.
            if (GetParam() == Gone::InsideOkCallback)
                mEditor.reset();
            return true;
        });
    dialog.AddTextField("name", "Name", "Bank A");
    // Turns null when the dialog is deleted, so it can be read where the dialog reference no
    // longer can.
    const juce::Component::SafePointer<OkCancelDialog> alive(&dialog);
    int answers = 0;
    dialog.ShowModal([&](int) { ++answers; });

    switch (GetParam())
    {
    case Gone::BeforeAnyClick:
        mEditor.reset();
        break;
    case Gone::InsideOkCallback:
        dialog.GetOkButton()->triggerClick();
        break;
    case Gone::WhileReturnClickIsQueued:
        dialog.textEditorReturnKeyPressed(*dialog.GetTextEditor(0));
        // Has to come before Settle, which would otherwise deliver the queued click to a living
        // dialog.
        mEditor.reset();
        break;
    }
    Settle();
    EXPECT_EQ(alive, nullptr);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(okRuns, GetParam() == Gone::InsideOkCallback ? 1 : 0);
    // A modal entry left behind would keep blocking input to other components.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, OkCancelDialogLifetime,
                         ::testing::Values(Gone::BeforeAnyClick, Gone::InsideOkCallback,
                                           Gone::WhileReturnClickIsQueued));

TEST_F(OkCancelDialogTest, ThrowingCheckIsLoggedAndLeavesTheDialogOpen)
{
    smartcomponent_test::LogLines log("gui debug\n");
    int okRuns = 0;
    auto& dialog = MakeDialog([&](VelkaroDialog&) { return ++okRuns > 0; });
    // The return type is needed because the body only throws and would otherwise be deduced as
    // void.
    dialog.SetNameValidator([](const std::string&, int) -> std::string
                            { throw std::runtime_error("check broke"); });
    dialog.AddTextField("name", "Name", "Bank A");
    dialog.AddComboBox("curve", juce::StringArray{"Soft", "Hard"}, 0, 25);
    int answers = 0;
    dialog.ShowModal([&](int) { ++answers; });
    // Called directly instead of through a posted click, so that an exception leaving the handler
    // would reach this check.
    EXPECT_NO_THROW(dialog.buttonClicked(dialog.GetOkButton()));
    EXPECT_NO_THROW(dialog.GetComboBox(0)->setSelectedItemIndex(1, juce::sendNotificationSync));
    Settle();
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(okRuns, 0);
    EXPECT_EQ(answers, 0);
    // Both ways into the check must log the failure: the OK click and the combo box change.
    EXPECT_GE(log.Count({"check broke"}), 2u);
}

// ---- XML ----

struct XmlCase
{
    const char* label;
    const char* element;
    const char* expectedTitle; // null: refused
    const char* expectedMessage;
};

class OkCancelDialogXml : public OkCancelDialogTest, public ::testing::WithParamInterface<XmlCase>
{
};

TEST_P(OkCancelDialogXml, BuildsFromTheElementOrNamesTheMissingTitle)
{
    const auto& c = GetParam();
    // rapidxml parses in place, writing into the buffer and keeping pointers to it. It therefore
    // needs a writable copy, declared before the document so that it outlives it.
    std::string text = c.element;
    rapidxml::xml_document<char> document;
    document.parse<0>(text.data());
    Velkaro::JuceVelkaroLib::DeclarativeUI::SShared shared;
    if (c.expectedTitle == nullptr)
    {
        try
        {
            OkCancelDialog::Create(document.first_node(), "confirm", shared);
            FAIL() << c.label;
        }
        catch (const Velkaro::CException& error)
        {
            // The message has to name the attribute that is missing.
            EXPECT_NE(std::string(error.what()).find("window-title"), std::string::npos) << error.what();
        }
        return;
    }
    auto built = OkCancelDialog::Create(document.first_node(), "confirm", shared);
    // Create returns a pointer to a base type, so the cast also proves which type was built.
    auto* dialog = dynamic_cast<OkCancelDialog*>(built.get());
    ASSERT_NE(dialog, nullptr) << c.label;
    EXPECT_EQ(dialog->GetTitle(), c.expectedTitle) << c.label;
    EXPECT_EQ(dialog->GetDescriptionLabel().getText().toStdString(), c.expectedMessage) << c.label;
    EXPECT_FALSE(dialog->GetDontShowAgainButton()->isVisible()) << c.label;
    EXPECT_EQ(dialog->GetOkButton()->getButtonText(), "Ok") << c.label;
    EXPECT_EQ(dialog->GetCancelButton()->getButtonText(), "Cancel") << c.label;
}

// The title is required. A missing label is accepted and leaves the description empty, and the
// button captions fall back to their defaults.
INSTANTIATE_TEST_SUITE_P(
    Elements, OkCancelDialogXml,
    ::testing::Values(XmlCase{"full", "<okcanceldialog window-title=\"Delete bank\" label=\"Delete it?\"/>",
                              "Delete bank", "Delete it?"},
                      XmlCase{"no label", "<okcanceldialog window-title=\"Delete bank\"/>", "Delete bank",
                              ""},
                      XmlCase{"no title", "<okcanceldialog label=\"Delete it?\"/>", nullptr, ""}));

} // namespace
