/*
 * Drives real VelkaroDialog windows through the JUCE message queue and checks their layout, their
 * answers, their lifetime and their construction from XML. MakeDialog supplies a hidden dialog
 * owned by an editor component; a test adds controls to it, shows it, then plays the user by
 * triggering buttons or calling the window's close handler. Clicks and closes travel as queued
 * messages, so a test pumps the queue before it checks a result, or holds back when it wants a
 * message still pending. Destroying the editor destroys the dialog, which the lifetime tests use
 * to cut a show short. The XML tests swap the editor for a root component and a builder that reads
 * a fixture file.
 */
#include "jucevelkarolib/src/dialogs/VelkaroDialog.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"
#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/declarativeui/SmartComponentTestSupport.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"

namespace
{

using Velkaro::JuceVelkaroLib::VelkaroDialog;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ActionFactoryRegistry;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry;
using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalOf;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

// Handed to ExpectFailure as the place the error has to come from; the path is written without a
// file extension.
constexpr const char* kDialogSource = "jucevelkarolib/src/dialogs/VelkaroDialog";

// Long enough for posted clicks and close messages to arrive.
void SettleVelkaroDialog()
{
    // Tests that want a close message to stay in the queue call PumpMessages(0) themselves instead
    // of this helper.
    dialog_test::PumpMessages(30);
}

// Counts "ButtonClosePressed" emissions for as long as it lives.
struct CloseCounter
{
    // The slot keeps a pointer to this object, so a counter has to stay where it was built. If the
    // dialog has no such signal, nothing is connected and the count stays 0, which looks the same
    // as a signal that was not emitted.
    explicit CloseCounter(VelkaroDialog& dialog)
    {
        SignalSlotEntry entry;
        // The entry holds a type-erased pointer to the signal. The cast must name the exact
        // pointer type, since boost::any_cast throws on any other.
        if (dialog.GetSignal(VelkaroDialog::kCloseSignalName, entry))
            mConnection = boost::any_cast<SignalOf<e_void_void>*>(entry.value)->connect([this] { ++mCount; });
    }
    int mCount = 0;
    // Disconnects on destruction. Being declared after mCount it is destroyed first, so no
    // emission can reach a count that is already gone.
    boost::signals2::scoped_connection mConnection;
};

// Fixture for dialogs built in code. The editor is the single owner of what MakeDialog creates, so
// resetting mEditor is how a test destroys its dialog early.
class VelkaroDialogTest : public BuilderTest::Fixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the editor lives entirely inside
        // it.
        Fixture::SetUp();
        // Shown dialogs are real windows; Xvfb lacks some window-manager atoms.
        opengl_test::IgnoreXErrors();
        mEditor = std::make_unique<SmartComponent>("editor");
        mEditor->setBounds(0, 0, 500, 400);
    }

    void TearDown() override
    {
        // The editor goes before the queue is pumped, so messages still addressed to its dialog
        // arrive after the dialog is dead. That way each test using this fixture also exercises
        // late delivery. Resetting is harmless when the test has already emptied the pointer.
        mEditor.reset();
        SettleVelkaroDialog();
        Fixture::TearDown();
    }

    // A code-built dialog owned by the editor, as the editor's dialogs are.
    VelkaroDialog& MakeDialog(int width = 300, int height = 150)
    {
        auto dialog = std::make_unique<VelkaroDialog>("dialog", width, height, mEditor.get(), false);
        // Taken before the move below, because the unique_ptr is empty afterwards. The reference
        // dangles as soon as mEditor is reset.
        auto& ref = *dialog;
        mEditor->AttachComponent(std::move(dialog));
        // AttachComponent takes over ownership, while this call places the dialog in JUCE's
        // component tree. addChildComponent does not make the child visible, so the dialog stays
        // hidden until it is shown.
        mEditor->addChildComponent(ref);
        return ref;
    }

    std::unique_ptr<SmartComponent> mEditor;
};

// ---- Layout ----

struct ButtonRowCase
{
    const char* label;
    int dialogWidth;
    int buttonCount;
    // Width shared by the whole row of buttons.
    int expectedWidth;
    // Left edges in the order the buttons were added; needs one entry per button, because the test
    // indexes it up to buttonCount.
    std::vector<int> expectedX;
};

// WithParamInterface is mixed in because the base is already a gtest fixture; it is what gives
// TEST_P its GetParam.
class VelkaroDialogButtonRow : public VelkaroDialogTest, public ::testing::WithParamInterface<ButtonRowCase>
{
};

TEST_P(VelkaroDialogButtonRow, RightAlignsButtonsAndShrinksThemWhenTheRowIsTooWide)
{
    const auto& c = GetParam();
    auto& dialog = MakeDialog(c.dialogWidth, 150);
    for (int i = 0; i < c.buttonCount; ++i)
        dialog.AddButton("b" + std::to_string(i), {});
    // A fatal check, since the loop below indexes the buttons and must not run past the end.
    ASSERT_EQ(dialog.GetTextButtonCount(), static_cast<std::size_t>(c.buttonCount));
    for (int i = 0; i < c.buttonCount; ++i)
    {
        const auto bounds = dialog.GetTextButton(static_cast<std::size_t>(i))->getBounds();
        // The row has a fixed vertical place: in a dialog 150 high it starts at 123 and is 22
        // high, which leaves 5 pixels below it.
        EXPECT_EQ(bounds, juce::Rectangle<int>(c.expectedX[static_cast<std::size_t>(i)], 150 - 27,
                                               c.expectedWidth, 22))
            << c.label << " button " << i;
    }
}

// Buttons are 80 wide with 20 between them and 20 at the right edge, so a 400 wide dialog ends its
// last button at 300 + 80 = 380. Three such buttons do not fit in 250, so each gets 250 / 3 = 83
// less the gap of 20, which is 63, and the last ends at 167 + 63 = 230.
INSTANTIATE_TEST_SUITE_P(Widths, VelkaroDialogButtonRow,
                         ::testing::Values(ButtonRowCase{"roomy", 400, 3, 80, {100, 200, 300}},
                                           ButtonRowCase{"narrow", 250, 3, 63, {1, 84, 167}},
                                           ButtonRowCase{"single", 300, 1, 80, {200}}));

TEST_F(VelkaroDialogTest, MessageFillsAboveTheButtonRowOrCollapsesWhenEmpty)
{
    auto& dialog = MakeDialog(300, 150);
    // A height of -1 asks for the space that is left: the button row starts at 150 - 27 = 123, and
    // taking 5 pixels above and below the label leaves 113. The width is 300 less 10 on both
    // sides.
    dialog.SetMessage("Overwrite?", -1);
    EXPECT_EQ(dialog.GetDescriptionLabel().getBounds(), juce::Rectangle<int>(10, 5, 280, 113));
    // An empty text wins over the requested height of 40, and the label shrinks to nothing at its
    // usual corner.
    dialog.SetMessage("", 40);
    EXPECT_EQ(dialog.GetDescriptionLabel().getBounds(), juce::Rectangle<int>(10, 5, 0, 0));
}

TEST_F(VelkaroDialogTest, RowsStackBelowTheMessageInsideThePadding)
{
    auto& dialog = MakeDialog(300, 200);
    dialog.SetMessage("Name", 20);
    // Asking for the flag of an editor that does not exist yields false rather than failing.
    EXPECT_FALSE(dialog.GetEditorFlag(0)) << "no editor yet";
    dialog.AddTextEditor("name", "Name", "Init", 24, 32, {}, true);
    dialog.AddToggleButton("overwrite", "Overwrite", false, 20, {});
    // The message covers 5 to 25, so the editor starts 5 pixels lower at 30 and ends at 54, and
    // the toggle follows at 59. A padding of 100 on both sides leaves 300 - 200 = 100 for the row
    // width.
    EXPECT_EQ(dialog.GetTextEditor(0)->getBounds(), juce::Rectangle<int>(100, 30, 100, 24));
    EXPECT_EQ(dialog.GetToggleButton(0)->getBounds(), juce::Rectangle<int>(100, 59, 100, 20));
    EXPECT_EQ(dialog.GetEditLength(), 32);
    EXPECT_TRUE(dialog.GetEditorFlag(0));
}

TEST_F(VelkaroDialogTest, ErrorMessageIsBoldRedAndThirtyHigh)
{
    auto& dialog = MakeDialog();
    // No height is passed here, so the 30 checked below is chosen by ShowError itself, as are the
    // bold font and the colour.
    dialog.ShowError("Name already used");
    const auto& label = dialog.GetDescriptionLabel();
    EXPECT_EQ(label.getHeight(), 30);
    EXPECT_TRUE(label.getFont().isBold());
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xffff0000));
    EXPECT_EQ(label.getText(), "Name already used");
}

// ---- Showing, answering, closing ----

struct VelkaroDialogAnswerCase
{
    const char* label;
    // What the Ok callback returns: true accepts the click and closes a modal dialog, false
    // refuses it and leaves the dialog up.
    bool okAccepts;
    bool closeWithWindowButton;
    std::optional<int> expectedAnswer; // nullopt: still open
    // Counts closes made through the window's own button; an accepted Ok closes the dialog without
    // emitting the signal.
    int expectedCloseSignals;
};

class VelkaroDialogAnswer : public VelkaroDialogTest,
                            public ::testing::WithParamInterface<VelkaroDialogAnswerCase>
{
};

TEST_P(VelkaroDialogAnswer, ModalShowReportsTheAnswerThroughItsCallbackWithoutALoop)
{
    const auto& c = GetParam();
    auto& dialog = MakeDialog();
    // These names are the keys under which GetAttributeValue returns the contents after the close.
    dialog.AddTextEditor("name", "Name", "", 24, 64, {}, false);
    dialog.AddToggleButton("overwrite", "Overwrite", false, 20, {});
    // Added first, so Cancel is button 0 and Ok is button 1. The index of the accepted button is
    // the answer the callback receives.
    dialog.AddButton("Cancel", [](VelkaroDialog&) { return true; });
    dialog.AddButton("Ok", [&c](VelkaroDialog&) { return c.okAccepts; });
    CloseCounter closes(dialog);

    std::vector<int> answers;
    // The callback refers to locals of this test. When Ok refuses, the dialog is still open as the
    // body ends, so teardown has to destroy it without delivering an answer.
    dialog.ShowModal([&](int result) { answers.push_back(result); });
    // The call returned while the dialog is up: no nested loop ran.
    ASSERT_TRUE(dialog.IsShown());
    // Fatal, because the lines after it dereference the window.
    ASSERT_NE(dialog.GetWindow(), nullptr);
    EXPECT_TRUE(dialog.GetWindow()->isOnDesktop());
    EXPECT_TRUE(dialog.GetWindow()->isCurrentlyModal(false));
    EXPECT_EQ(dialog.GetWindow()->getName(), "dialog");

    // The control values are changed while the dialog is up, so the checks at the end prove that
    // the user's input survives the closing of the window.
    dialog.GetTextEditor(0)->setText("Bright Pad", true);
    dialog.GetToggleButton(0)->setToggleState(true, juce::dontSendNotification);
    if (c.closeWithWindowButton)
        dialog.GetWindow()->closeButtonPressed();
    else
        dialog.GetTextButton(1)->triggerClick();
    // Nothing is decided until this runs: triggerClick posts its click, and the close itself is a
    // later message.
    SettleVelkaroDialog();

    if (!c.expectedAnswer)
    {
        EXPECT_TRUE(answers.empty()) << c.label;
        EXPECT_TRUE(dialog.IsShown()) << c.label;
    }
    else
    {
        // Comparing with a one-element vector checks the value and also that the callback ran
        // exactly once.
        EXPECT_EQ(answers, std::vector<int>{*c.expectedAnswer}) << c.label;
        EXPECT_FALSE(dialog.IsShown()) << c.label;
        EXPECT_FALSE(dialog.isVisible()) << c.label;
        // Once closed, the dialog is a hidden child of the editor again, ready for another show.
        EXPECT_EQ(dialog.getParentComponent(), mEditor.get()) << c.label;
        EXPECT_EQ(dialog.GetAttributeValue("name"), "Bright Pad") << c.label;
        EXPECT_EQ(dialog.GetAttributeValue("overwrite"), "1") << c.label;
    }
    EXPECT_EQ(closes.mCount, c.expectedCloseSignals) << c.label;
}

// Ok has index 1, so accepting it answers 1, while the window button answers -1 and is the one row
// that emits the close signal. In that row okAccepts has no effect, because Ok is not clicked.
INSTANTIATE_TEST_SUITE_P(Outcomes, VelkaroDialogAnswer,
                         ::testing::Values(VelkaroDialogAnswerCase{"ok refuses", false, false, std::nullopt,
                                                                   0},
                                           VelkaroDialogAnswerCase{"ok accepts", true, false, 1, 0},
                                           VelkaroDialogAnswerCase{"window closed", true, true, -1, 1}));

TEST_F(VelkaroDialogTest, NonModalShowStaysOpenAfterAcceptedClicksAndClosesOnHide)
{
    auto& dialog = MakeDialog();
    // Has to come before Show. In this mode an accepted click runs its callback but does not close
    // the dialog, so Hide is needed to end the show.
    dialog.SetModal(false);
    int clicks = 0;
    dialog.AddButton("Apply",
                     [&](VelkaroDialog&)
                     {
                         ++clicks;
                         return true;
                     });
    dialog.AddToggleButton("loop", "Loop", true, 20, {});
    dialog.Show("");
    ASSERT_TRUE(dialog.IsShown());
    EXPECT_FALSE(dialog.GetWindow()->isCurrentlyModal(false));

    dialog.GetTextButton(0)->triggerClick();
    SettleVelkaroDialog();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(dialog.IsShown());

    // Changed before Hide, so the "0" read after the window is gone proves that the last state was
    // kept and not the initial true.
    dialog.GetToggleButton(0)->setToggleState(false, juce::dontSendNotification);
    dialog.Hide("");
    // Torn down on the next message, not inside the call.
    EXPECT_TRUE(dialog.IsShown());
    SettleVelkaroDialog();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetAttributeValue("loop"), "0");
}

TEST_F(VelkaroDialogTest, ShowingAgainReplacesTheWindowAndDropsTheEarlierAnswer)
{
    auto& dialog = MakeDialog();
    dialog.AddButton("Ok", [](VelkaroDialog&) { return true; });
    std::vector<std::string> answers;
    // Both callbacks write into one vector with their own prefix, so the last entry tells which
    // show produced it.
    dialog.ShowModal([&](int r) { answers.push_back("first " + std::to_string(r)); });
    dialog.GetTextButton(0)->triggerClick();
    // The first show's close message is still queued when the second starts.
    dialog_test::PumpMessages(0);
    dialog.ShowModal([&](int r) { answers.push_back("second " + std::to_string(r)); });
    SettleVelkaroDialog();
    // The second show may already have ended through the click left over from the first, so the
    // button is clicked again just when the dialog is still up.
    if (dialog.IsShown())
    {
        dialog.GetTextButton(0)->triggerClick();
        SettleVelkaroDialog();
    }
    ASSERT_FALSE(answers.empty());
    // Button 0 was accepted, hence the 0. The check looks at the last entry, so it holds whether
    // or not the first callback ran as well.
    EXPECT_EQ(answers.back(), "second 0");
    EXPECT_FALSE(dialog.IsShown());
}

// ---- Lifetime ----

enum class Destroyed
{
    BeforeAnyClick,       // the editor closes while the dialog waits
    AfterAcceptedClick,   // the answer is queued when the editor goes
    InsideButtonCallback, // the callback itself closes the editor
};

class VelkaroDialogLifetime : public VelkaroDialogTest, public ::testing::WithParamInterface<Destroyed>
{
};

TEST_P(VelkaroDialogLifetime, NoCallbackRunsOnADialogWhoseOwnerIsGone)
{
    auto& dialog = MakeDialog();
    // The plain reference dangles once the editor is reset, so the later checks go through
    // SafePointers, which JUCE clears when the component is deleted.
    const juce::Component::SafePointer<VelkaroDialog> alive(&dialog);
    const bool destroyInCallback = GetParam() == Destroyed::InsideButtonCallback;
    dialog.AddButton("Ok",
                     [this, destroyInCallback](VelkaroDialog&)
                     {
                         // The reset destroys the dialog whose click is being handled, so the
                         // callback must not touch its argument or its captures afterwards;
                         // returning a constant is fine.
                         if (destroyInCallback)
                             mEditor.reset();
                         return true;
                     });
    int answers = 0;
    dialog.ShowModal([&](int) { ++answers; });
    // Kept apart from the dialog so that the test can prove the desktop window has gone too.
    juce::Component::SafePointer<juce::Component> window(dialog.GetWindow());

    if (GetParam() == Destroyed::BeforeAnyClick)
        mEditor.reset();
    else
    {
        dialog.GetTextButton(0)->triggerClick();
        dialog_test::PumpMessages(0);
        if (GetParam() == Destroyed::AfterAcceptedClick)
        {
            // The click may have been delivered with the close still queued.
            mEditor.reset();
        }
    }
    SettleVelkaroDialog();
    EXPECT_EQ(alive, nullptr);
    EXPECT_EQ(window, nullptr);
    // In the excluded case the pump may have delivered the answer before the editor went, so
    // either count is valid there. QueuedAnswerIsNotDeliveredToADestroyedDialog covers the pending
    // close without that doubt.
    if (GetParam() != Destroyed::AfterAcceptedClick)
        EXPECT_EQ(answers, 0);
    // A modal entry left behind would go on blocking input to other windows after its dialog has
    // died.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, VelkaroDialogLifetime,
                         ::testing::Values(Destroyed::BeforeAnyClick, Destroyed::AfterAcceptedClick,
                                           Destroyed::InsideButtonCallback));

TEST_F(VelkaroDialogTest, QueuedAnswerIsNotDeliveredToADestroyedDialog)
{
    auto& dialog = MakeDialog();
    dialog.AddButton("Ok", [](VelkaroDialog&) { return true; });
    int answers = 0;
    // The dialog has to be shown first, since the answer under test belongs to a running show.
    dialog.ShowModal([&](int) { ++answers; });
    // Straight into the click handler: the close message is now queued.
    dialog.buttonClicked(dialog.GetTextButton(0));
    // Proves that the handler merely queued the close; otherwise the reset below would not hit the
    // moment this test is about.
    ASSERT_TRUE(dialog.IsShown());
    mEditor.reset();
    SettleVelkaroDialog();
    EXPECT_EQ(answers, 0);
}

TEST_F(VelkaroDialogTest, ThrowingCallbacksAreLoggedAndLeaveTheDialogOpen)
{
    // Created before the dialog so that it is in place for whatever the callbacks cause to be
    // logged.
    smartcomponent_test::LogLines log("gui debug\n");
    auto& dialog = MakeDialog();
    dialog.AddTextEditor(
        "name", "Name", "", 24, 16, [](VelkaroDialog&) -> bool { throw std::runtime_error("typing"); },
        false);
    // The explicit bool is needed because a body that just throws would be deduced as returning
    // void, which does not fit a callback returning bool.
    dialog.AddButton("Ok", [](VelkaroDialog&) -> bool { throw std::runtime_error("clicking"); });
    int answers = 0;
    dialog.ShowModal([&](int) { ++answers; });
    // Called directly, not through triggerClick, so an escaping exception would surface inside
    // this check instead of in the message loop.
    EXPECT_NO_THROW(dialog.buttonClicked(dialog.GetTextButton(0)));
    EXPECT_NO_THROW(dialog.GetTextEditor(0)->setText("x", true));
    SettleVelkaroDialog();
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(answers, 0);
    EXPECT_GE(log.Count({"clicking"}), 1u);
    EXPECT_GE(log.Count({"typing"}), 1u);
}

TEST_F(VelkaroDialogTest, MissingValueIsEmptyAndLogged)
{
    smartcomponent_test::LogLines log("gui debug\n");
    auto& dialog = MakeDialog();
    // The lookup does not throw for an unknown name: it returns an empty string, and the log line
    // is what tells this apart from a value that is really empty.
    EXPECT_EQ(dialog.GetAttributeValue("nothing"), "");
    EXPECT_EQ(
        log.Count({"VelkaroDialog:109 [ GetAttributeValue ] Attribute nothing not found for dialog dialog"}),
        1u);
}

TEST_F(VelkaroDialogTest, ParentThatIsNotASmartComponentFailsWhenTheTreeIsFinished)
{
    juce::Component plain;
    // Both components live on the stack, which works because addChildComponent takes no ownership.
    // The dialog is declared second and so is destroyed before its parent.
    VelkaroDialog dialog("lonely", 100, 100, nullptr, false);
    plain.addChildComponent(dialog);
    // Adding the dialog to a plain component is accepted; the parent's type is checked in this
    // later call, which the test makes by hand.
    BuilderTest::ExpectFailure([&] { dialog.UpdateAfterChildrenLoading(); },
                               "The parent component of toplevel lonely should be a smartcomponent",
                               kDialogSource);
    plain.removeChildComponent(&dialog);
}

// ---- Built from the GUI XML ----

class VelkaroDialogXmlTest : public BuilderTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        opengl_test::IgnoreXErrors();
        // Both registrations fill the registry before any BuildUI call, so the builder can create
        // the library's components as well as the dialog.
        Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryComponentFactories(mComponents);
        Velkaro::JuceVelkaroLib::RegisterVelkaroDialogFactory(mComponents);
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    void TearDown() override
    {
        // The builder was given a raw pointer to the root, so it goes first. The pump then
        // delivers what the dead components left in the queue, before the base fixture is taken
        // down.
        mBuilder.reset();
        mRoot.reset();
        SettleVelkaroDialog();
        Fixture::TearDown();
    }

    // The fixture GUI, optionally edited, written into the resources folder.
    bool Build(const std::string& from = {}, const std::string& to = {})
    {
        juce::String text =
            juce::File(std::string(TAVORIN_TEST_DATA_DIR) + "/dialogs/fixtures/velkaro_dialog_gui.xml")
                .loadFileAsString();
        // With no text to look for, the fixture is used unchanged. A search text that does not
        // occur also leaves it unchanged, so the rows of the table must quote the fixture exactly.
        if (!from.empty())
            text = text.replace(from, to);
        const auto path = mResources / "velkaro_dialog_gui.xml";
        BuilderTest::WriteFile(path, text.toStdString());
        return mBuilder->BuildUI(path.string(), "", true);
    }

    VelkaroDialog* Dialog() const
    {
        // Null when the builder has no component of that name or it is of another type, which is
        // how the failing cases see that no dialog was built.
        return dynamic_cast<VelkaroDialog*>(mBuilder->FindComponent("rename_dialog"));
    }

    // The builder gets the addresses of both registries. They are declared ahead of it, so they
    // also outlive it when members are destroyed.
    ComponentFactoryRegistry mComponents;
    ActionFactoryRegistry mActions;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

TEST_F(VelkaroDialogXmlTest, ReadsItsAttributesAndCoversTheEditorWhileShown)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    VelkaroDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Rename preset");
    EXPECT_EQ(dialog->GetPaddingW(), 40);
    EXPECT_EQ(dialog->GetEditLength(), 64);
    EXPECT_FLOAT_EQ(dialog->GetCompH(), 12.5f);
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_NE(dialog->FindChild("rename_hint", false, 0), nullptr);
    auto& panel = dialog->GetTransparentPanel();
    EXPECT_EQ(panel.getParentComponent(), mRoot.get());
    EXPECT_EQ(panel.GetBackgroundColour(), juce::Colour(0x7f000000));
    EXPECT_FALSE(panel.isVisible());

    bool accepted = false;
    // The assignment doubles as the return value, so the callback both records the click and
    // accepts it.
    dialog->AddButton("Ok", [&](VelkaroDialog&) { return accepted = true; });
    dialog->Show("");
    ASSERT_TRUE(dialog->IsShown());
    EXPECT_TRUE(panel.isVisible());
    // The panel belongs to the root and not to the dialog, so it spans the root's width while the
    // dialog is up and is hidden again after the close.
    EXPECT_EQ(panel.getWidth(), mRoot->getWidth());
    EXPECT_EQ(dialog->GetWindow()->getName(), "Rename preset");
    dialog->GetTextButton(0)->triggerClick();
    SettleVelkaroDialog();
    EXPECT_TRUE(accepted);
    // The fixture's dialog is not modal, so the accepted click above left it open and the window
    // button has to end the show.
    dialog->GetWindow()->closeButtonPressed();
    SettleVelkaroDialog();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(dialog->getParentComponent(), mRoot.get());
}

struct VelkaroDialogXmlCase
{
    const char* label;
    const char* from;
    const char* to;
    const char* expectedError; // empty: builds
    // Read just for rows that build; the failing rows carry 0 as a filler.
    std::uint32_t expectedPanel;
};

class VelkaroDialogXmlCases : public VelkaroDialogXmlTest,
                              public ::testing::WithParamInterface<VelkaroDialogXmlCase>
{
};

TEST_P(VelkaroDialogXmlCases, BuildsOrReportsTheFault)
{
    const auto& c = GetParam();
    const bool built = Build(c.from, c.to);
    // An empty expected error selects the success branch, which returns early so that the error
    // checks after it are left to the failing rows.
    if (std::string(c.expectedError).empty())
    {
        ASSERT_TRUE(built) << c.label << ": " << mBuilder->GetLastError();
        ASSERT_NE(Dialog(), nullptr) << c.label;
        EXPECT_EQ(Dialog()->GetTransparentPanel().GetBackgroundColour(), juce::Colour(c.expectedPanel))
            << c.label;
        return;
    }
    // Matched as a substring, so a row may give a whole message or a single word such as "modal".
    EXPECT_NE(mBuilder->GetLastError().find(c.expectedError), std::string::npos)
        << c.label << ": " << mBuilder->GetLastError();
    EXPECT_EQ(Dialog(), nullptr) << c.label;
}

// The rows replace one attribute of the fixture at a time: a different value, a removed required
// attribute and a value that cannot be read.
INSTANTIATE_TEST_SUITE_P(Elements, VelkaroDialogXmlCases,
                         ::testing::Values(VelkaroDialogXmlCase{"clear panel", "darkening-parent=\"DARKEN\"",
                                                                "darkening-parent=\"0\"", "", 0x00ffffffu},
                                           VelkaroDialogXmlCase{
                                               "missing title", "window-title=\"Rename preset\"", "",
                                               "Attribute (window-title) required not defined"
                                               "(jucevelkarolib/src/dialogs/VelkaroDialog:480)",
                                               0},
                                           VelkaroDialogXmlCase{"unreadable modal", "modal=\"0\"",
                                                                "modal=\"maybe\"", "modal", 0}));

} // namespace
