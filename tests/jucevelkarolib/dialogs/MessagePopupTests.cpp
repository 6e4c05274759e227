/*
 * Drives a message popup through real child widgets and synthetic mouse clicks, and checks its
 * naming rule, its click handling and the way it fits its height to the message. The fixture owns
 * a parent, the parent owns the popup, and the shared rig fills in the children before the popup
 * is told that its tree is finished. A click test configures the popup first, then shows it, then
 * clicks, since a reset or a later setting would change what the click does. Destroying the parent
 * ends the popup too, which one case does from inside a callback.
 */
#include "jucevelkarolib/src/dialogs/MessagePopup.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Exception.h"
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"
#include "tests/jucevelkarolib/declarativeui/SmartComponentTestSupport.h"
#include "tests/jucevelkarolib/dialogs/MessagePopupRig.h"

namespace
{

using Velkaro::CException;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

using Testing::MessagePopupChildren;

// Calls mouseDown and mouseUp on the component directly, so the popup needs no window on a desktop
// to be clicked.
void MessagePopupClick(juce::Component& component)
{
    Testing::ClickMessagePopupPart(component);
}

class MessagePopupTest : public BuilderTest::Fixture
{
protected:
    // The parent is released here rather than with the fixture's members, because those are
    // destroyed only after the base fixture has been torn down.
    void TearDown() override
    {
        mParent.reset();
        Fixture::TearDown();
    }

    // A 400 x 200 popup with a 60-high message area, in a 800 x 600 parent,
    // built the way the builder builds it.
    MessagePopup& Build(const std::string& name = "Preset MessagePopup", MessagePopupChildren with = {})
    {
        // A second call in the same test replaces the parent, which destroys the popup returned by
        // the first call.
        mParent = std::make_unique<SmartComponent>("Root");
        mParent->setBounds(0, 0, 800, 600);
        mPopup = &Testing::BuildMessagePopup(*mParent, name, with);
        return *mPopup;
    }

    std::unique_ptr<SmartComponent> mParent;
    // Owned by mParent through the component tree, so it dangles once the parent is reset.
    MessagePopup* mPopup = nullptr;
};

// ---- Naming and children ----

struct MessagePopupNameCase
{
    const char* name;
    // Everything before the last "MessagePopup" of the name, the trailing space included.
    const char* prefix;
};

class MessagePopupNames : public MessagePopupTest, public ::testing::WithParamInterface<MessagePopupNameCase>
{
};

// The prefix decides which child names are looked up. "Big MessagePopup Small MessagePopup" gives
// "Big MessagePopup Small ", so the title is the child called "Big MessagePopup Small MessagePopup
// Title". Text after the last occurrence is dropped: "MessagePopup Extra" has an empty prefix.
TEST_P(MessagePopupNames, FindsItsChildrenUnderThePrefixBeforeTheLastOccurrence)
{
    auto& popup = Build(GetParam().name);
    EXPECT_EQ(popup.GetPrefix(), GetParam().prefix);
    // Asserted rather than expected, because the next check dereferences the title.
    ASSERT_NE(popup.GetTitleWidget(), nullptr);
    EXPECT_EQ(popup.GetTitleWidget()->getName().toStdString(),
              std::string(GetParam().prefix) + "MessagePopup Title");
    EXPECT_NE(popup.GetMessageWidget(), nullptr);
    EXPECT_NE(popup.GetSeparator(), nullptr);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(popup.GetButton(i), nullptr) << i;
}

INSTANTIATE_TEST_SUITE_P(Names, MessagePopupNames,
                         ::testing::Values(MessagePopupNameCase{"MessagePopup", ""},
                                           MessagePopupNameCase{"Preset MessagePopup", "Preset "},
                                           MessagePopupNameCase{"Big MessagePopup Small MessagePopup",
                                                                "Big MessagePopup Small "},
                                           MessagePopupNameCase{"MessagePopup Extra", ""}));

TEST_F(MessagePopupTest, NameWithoutTheTailIsRefused)
{
    try
    {
        // The name lacks the word "MessagePopup", so the constructor has to throw; the line after
        // it is reached only when the name was accepted.
        MessagePopup popup("Preset Popup");
        FAIL() << "constructed";
    }
    catch (const CException& error)
    {
        EXPECT_NE(std::string(error.what())
                      .find("Popup title must have the format \"<some optional string> MessagePopup\""),
                  std::string::npos)
            << error.what();
    }
}

struct MissingCase
{
    const char* label;
    // Positional flags in the order title, titleIsButton, message, checkbox.
    MessagePopupChildren with;
};

class MessagePopupMissing : public MessagePopupTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(MessagePopupMissing, MandatoryChildMissingFailsWhenTheTreeIsFinished)
{
    try
    {
        // The exception leaves Build before mPopup is assigned, but mParent is already set, so
        // TearDown still releases the half-finished tree.
        Build("MessagePopup", GetParam().with);
        FAIL() << GetParam().label;
    }
    catch (const CException& error)
    {
        // The same text is expected for all three trees, even where the missing child is the
        // message area and not a button.
        EXPECT_NE(std::string(error.what()).find("Missing mandatory button in MessagePopup"),
                  std::string::npos)
            << GetParam().label << ": " << error.what();
    }
}

// Each tree breaks one requirement: no title at all, a title that is a plain SmartComponent
// instead of a Button, or no message area. The separator and the three buttons are built in every
// case.
INSTANTIATE_TEST_SUITE_P(Trees, MessagePopupMissing,
                         ::testing::Values(MissingCase{"no title", {false, true, true, true}},
                                           MissingCase{"title not a button", {true, false, true, true}},
                                           MissingCase{"no message", {true, true, false, true}}));

TEST_F(MessagePopupTest, ButtonIndexThreeIsOutOfRange)
{
    auto& popup = Build();
    try
    {
        // Valid indices are 0 to 2.
        popup.SetButton(3, "x", {}, true, true);
        FAIL();
    }
    catch (const std::out_of_range& error)
    {
        // The text comes from the bounds check of std::array, so the index is refused there and
        // not by a message of the popup's own.
        EXPECT_NE(std::string(error.what()).find("array::at"), std::string::npos);
    }
    EXPECT_THROW(popup.GetButton(3), std::out_of_range);
}

// ---- Reset and clicks ----

TEST_F(MessagePopupTest, AfterResetOnlyOkShowsAndClosesWithoutRunningAnything)
{
    auto& popup = Build();
    // The title, a second button and the outside-click flag are changed first, so that the reset
    // has something to undo.
    popup.SetTitle("Warning");
    popup.SetButton(1, "Cancel", {}, true, false);
    popup.mIgnoreOutsideClick = true;
    popup.Reset();
    EXPECT_EQ(popup.GetTitleWidget()->GetText(), "Info");
    EXPECT_TRUE(popup.GetTitleWidget()->HasIcon());
    EXPECT_EQ(popup.GetButton(0)->GetText(), "Ok");
    EXPECT_TRUE(popup.GetButton(0)->isVisible());
    EXPECT_FALSE(popup.GetButton(1)->isVisible());
    EXPECT_FALSE(popup.GetButton(2)->isVisible());
    EXPECT_FALSE(popup.mIgnoreOutsideClick);
    EXPECT_FALSE(popup.GetCheckbox().mUsed);

    popup.Show("");
    ASSERT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.GetTransparentPanel().isVisible());
    // Ok has no callback after a reset, yet the click must still hide both the popup and the panel
    // behind it.
    MessagePopupClick(*popup.GetButton(0));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.GetTransparentPanel().isVisible());
}

struct ClickCase
{
    const char* label;
    bool ticked;
    // The buttons whose click also runs the checkbox's callback, provided the box is ticked.
    std::vector<std::int32_t> indices;
    int clicked; // 0..2 a button, 3 the background
    bool ignoreOutside;
    // Callback names in the order they must run, the button's before the checkbox's.
    std::vector<std::string> expectedRuns;
    bool expectedOpen;
};

class MessagePopupClicks : public MessagePopupTest, public ::testing::WithParamInterface<ClickCase>
{
};

// With the box ticked and the list {0}, a click on button 0 runs "button 0", then "checkbox", and
// closes the popup. A click on button 1 runs only "button 1" and leaves it open, although that
// callback returns true as well.
TEST_P(MessagePopupClicks, RunsTheCallbacksInOrderAndClosesAsConfigured)
{
    const auto& c = GetParam();
    auto& popup = Build();
    std::vector<std::string> runs;
    // The name is captured by value because it is a parameter that ends with this call, while the
    // returned callback runs later; runs outlives the click and is shared by reference.
    const auto record = [&runs](std::string what)
    {
        return [&runs, what]
        {
            runs.push_back(what);
            return true;
        };
    };
    // Has to come before the settings below, since it puts the buttons, the checkbox and the
    // outside-click flag back to their defaults.
    popup.Reset();
    popup.SetTitle("Delete");
    popup.SetMessage("Delete the preset?");
    // The last flag of SetButton decides whether the click closes the popup: true for "Yes", false
    // for "Cancel".
    popup.SetButton(0, "Yes", record("button 0"), true, true);
    popup.SetButton(1, "Cancel", record("button 1"), true, false);
    popup.SetCheckbox("Do not warn me again", record("checkbox"), c.indices, false);
    popup.mIgnoreOutsideClick = c.ignoreOutside;
    EXPECT_TRUE(popup.GetButton(1)->isVisible()) << c.label;
    EXPECT_TRUE(popup.GetCheckbox().mButton->isVisible()) << c.label;
    popup.Show("");
    // Headless clicks do not toggle (no window to hit-test against).
    if (c.ticked)
        popup.GetCheckbox().mButton->SetToggleState(true);
    // The expected runs depend on the tick, so the case stops here if the box is not in the state
    // it names.
    ASSERT_EQ(popup.GetCheckbox().mButton->GetToggleState(), c.ticked) << c.label;

    if (c.clicked < 3)
        MessagePopupClick(*popup.GetButton(static_cast<std::size_t>(c.clicked)));
    else
        MessagePopupClick(popup.GetTransparentPanel());
    EXPECT_EQ(runs, c.expectedRuns) << c.label;
    EXPECT_EQ(popup.isVisible(), c.expectedOpen) << c.label;
}

// A ticked box with an empty list belongs to no button, so its callback stays silent. A background
// click runs no callback, and closes the popup unless mIgnoreOutsideClick is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessagePopupClicks,
    ::testing::Values(
        ClickCase{"ticked, listed button", true, {0}, 0, false, {"button 0", "checkbox"}, false},
        ClickCase{"ticked, unlisted button", true, {0}, 1, false, {"button 1"}, true},
        ClickCase{"not ticked", false, {0}, 0, false, {"button 0"}, false},
        ClickCase{"ticked, empty list", true, {}, 0, false, {"button 0"}, false},
        ClickCase{"background closes", true, {0}, 3, false, {}, false},
        ClickCase{"background ignored", false, {0}, 3, true, {}, true}));

// The checkbox is the optional child: the tree without it builds normally, and asking for it later
// logs one warning and leaves mUsed false instead of throwing.
TEST_F(MessagePopupTest, CheckboxOnAPopupWithoutOneIsRefusedWithAWarning)
{
    smartcomponent_test::LogLines log("gui debug\n");
    auto& popup = Build("MessagePopup", {true, true, true, false});
    popup.SetCheckbox(
        "Do not warn me again", [] { return true; }, {0}, true);
    EXPECT_FALSE(popup.GetCheckbox().mUsed);
    EXPECT_EQ(log.Count({"Trying to use a checkbox in a popup that does not have it."}), 1u);
}

TEST_F(MessagePopupTest, ThrowingCallbackIsLoggedAndLeavesThePopupOpen)
{
    smartcomponent_test::LogLines log("gui debug\n");
    auto& popup = Build();
    bool checkboxRan = false;
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit a callback that returns bool.
    popup.SetButton(
        0, "Ok", []() -> bool { throw std::runtime_error("broken answer"); }, true, true);
    popup.SetCheckbox(
        "Do not warn me again", [&] { return checkboxRan = true; }, {0}, true);
    popup.Show("");
    // The handler is called directly so that an exception escaping it would reach this check. The
    // button is set to close and is listed for the checkbox, but its callback never returns an
    // answer, so neither happens.
    EXPECT_NO_THROW(popup.ComponentClicked(
        popup.GetButton(0), juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                             0.0f, 0.0f, 0.0f, 0.0f, popup.GetButton(0), popup.GetButton(0),
                                             juce::Time(), {}, juce::Time(), 1, false)));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_FALSE(checkboxRan);
    EXPECT_GE(log.Count({"broken answer"}), 1u);
}

TEST_F(MessagePopupTest, CallbackThatDestroysTheOwnerEndsTheClickHandling)
{
    auto& popup = Build();
    // Becomes null when the popup is deleted, which makes it the one thing that can be read after
    // the click; the popup reference dangles by then.
    const juce::Component::SafePointer<MessagePopup> alive(&popup);
    popup.SetButton(
        0, "Quit",
        [this]
        {
            // Destroys the popup while it is still handling this click, so the handler must not
            // touch its members once the callback returns.
            mParent.reset();
            return true;
        },
        true, true);
    popup.SetCheckbox(
        "Do not warn me again", [] { return true; }, {0}, true);
    popup.Show("");
    MessagePopupClick(*popup.GetButton(0));
    EXPECT_EQ(alive, nullptr);
}

// ---- Fitting ----

TEST_F(MessagePopupTest, FitsItsHeightToTheMessageWithButtonsAnchoredToTheBottom)
{
    auto& popup = Build();
    // The part of the popup that is not message area: 200 - 60 = 140.
    ASSERT_EQ(popup.GetExtraHeight(), 140);
    const int okDistance = popup.getHeight() - popup.GetButton(0)->getY();

    // Empty: the margin alone, 15 % of the rest of the popup.
    popup.SetMessage("");
    // 15 % of 140 is 21, and 140 + 21 makes the popup 161 high.
    EXPECT_EQ(popup.GetMessageWidget()->getHeight(), 21);
    EXPECT_EQ(popup.getHeight(), 161);
    EXPECT_EQ(popup.getHeight() - popup.GetButton(0)->getY(), okDistance);

    popup.SetMessage("One short line.");
    const int oneLine = popup.getHeight();
    EXPECT_GT(oneLine, 161);
    popup.SetMessage(
        "A message that is long enough to wrap onto several lines inside the message area of the "
        "popup, which is 380 pixels wide.");
    EXPECT_GT(popup.getHeight(), oneLine);
    // Only the message area grows; the 140 around it must survive repeated fitting, or each new
    // message would start from a wrong base.
    EXPECT_EQ(popup.getHeight() - popup.GetMessageWidget()->getHeight(), 140);
    EXPECT_EQ(popup.GetExtraHeight(), 140);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(popup.getHeight() - popup.GetButton(i)->getY(), okDistance) << i;
    // The title and the top of the message stay where they were, so all the growth goes downwards.
    EXPECT_EQ(popup.GetTitleWidget()->getY(), 0);
    EXPECT_EQ(popup.GetMessageWidget()->getY(), 40);
    EXPECT_TRUE(popup.GetMessageWidget()->IsTextMultiline());
    EXPECT_FALSE(popup.IsMessageScrolling());

    // A later layout pass by the parent keeps the fitted size.
    mParent->UpdateChildBounds();
    EXPECT_EQ(popup.getHeight() - popup.GetMessageWidget()->getHeight(), 140);
}

TEST_F(MessagePopupTest, LongMessageScrollsAndThePopupStaysOnScreenAndClosable)
{
    auto& popup = Build();
    juce::String text;
    for (int i = 0; i < 200; ++i)
        text << "Sample " << i << " could not be found in any of the folders searched.\n";
    popup.SetMessage(text.toStdString());
    popup.Show("");

    EXPECT_TRUE(popup.IsMessageScrolling());
    // 200 lines are far taller than the 600-high parent, so the height has to stop at the parent's
    // and the rest of the text must scroll.
    EXPECT_LE(popup.getHeight(), mParent->getHeight());
    EXPECT_TRUE(mParent->getLocalBounds().contains(popup.getBounds()));
    auto* ok = popup.GetButton(0);
    EXPECT_TRUE(popup.getLocalBounds().contains(ok->getBounds()));
    // Every line can be reached: the viewport holds the whole text.
    auto& viewport = popup.GetMessageViewport();
    EXPECT_TRUE(viewport.isVisible());
    EXPECT_EQ(viewport.getBounds(), popup.GetMessageWidget()->getBounds());
    ASSERT_NE(viewport.getViewedComponent(), nullptr);
    EXPECT_GT(viewport.getViewedComponent()->getHeight(), viewport.getHeight() * 10);
    // The viewport covers the same bounds and shows the text itself; with the widget's own text
    // left on, both would draw in one place.
    EXPECT_FALSE(popup.GetMessageWidget()->GetTextDisplay());

    MessagePopupClick(*ok);
    EXPECT_FALSE(popup.isVisible());

    // Scrolling must not stick: the same viewport is hidden again, the widget shows its own text,
    // and the popup shrinks back.
    popup.Reset();
    popup.SetMessage("Short again.");
    EXPECT_FALSE(popup.IsMessageScrolling());
    EXPECT_FALSE(viewport.isVisible());
    EXPECT_TRUE(popup.GetMessageWidget()->GetTextDisplay());
    EXPECT_LT(popup.getHeight(), 300);
}

} // namespace
