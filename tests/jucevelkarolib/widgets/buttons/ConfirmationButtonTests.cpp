/*
 * Drives a confirmation button bound to parameter 7 and checks that a press only asks a question,
 * while the answer given in the message popup decides whether the parameter is written. The tests
 * build their elements from a string, press with mouseDown and answer by clicking one of the
 * popup's own buttons. What was written, and in what order, is read back from the parameter table
 * and its log, which the fixture shares with the builder.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/widgets/buttons/ConfirmationButton.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ConfirmationButton;
using Velkaro::JuceVelkaroLib::MessagePopup;

class ConfirmationButtonTest : public WidgetFixture
{
protected:
    // Returns null when the build fails, so a test has to check the pointer before it presses.
    // Passing false for withPopup leaves the popup element out, which makes the build itself fail.
    ConfirmationButton* BuildButton(bool withPopup = true, const std::string& attributes = "")
    {
        mTable.parameters[7] = WidgetParam{"reset", {}, 0.0f};
        const std::string button =
            R"(<confirmationbutton title="reset" x="0" y="0" w="40" h="20" param="7" )" + attributes +
            R"( info-text="Reset every setting?"/>)";
        mBuilt = Build((withPopup ? std::string(WidgetTest::kMessagePopupXml) : std::string()) + button);
        if (!mBuilt)
            return nullptr;
        return Widget<ConfirmationButton>("reset");
    }

    MessagePopup* Popup() const { return Widget<MessagePopup>("MessagePopup"); }

    // Index 0 is Ok and 1 is Cancel. A failed ASSERT here ends only this helper, not the test that
    // called it.
    void Answer(std::size_t button)
    {
        MessagePopup* popup = Popup();
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->GetButton(button), nullptr);
        popup->ComponentClicked(popup->GetButton(button), MouseAt(*popup->GetButton(button), 5, 5));
    }

    bool mBuilt = false;
};

TEST_F(ConfirmationButtonTest, OnlyOkPerformsThePress)
{
    ConfirmationButton* button = BuildButton();
    ASSERT_NE(button, nullptr) << mBuilder->GetLastError();
    button->mouseDown(MouseAt(*button, 5, 5));
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_EQ(Popup()->GetMessageWidget()->GetText(), "Reset every setting?");
    EXPECT_EQ(Popup()->GetTitleWidget()->GetText(), "Warning");
    EXPECT_EQ(Popup()->GetButton(0)->GetText(), "Ok");
    EXPECT_EQ(Popup()->GetButton(1)->GetText(), "Cancel");
    EXPECT_FLOAT_EQ(mTable.parameters[7].value, 0.0f) << "nothing before the answer";
    Answer(1);
    EXPECT_FLOAT_EQ(mTable.parameters[7].value, 0.0f) << "cancel changes nothing";
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_TRUE(button->HasPendingPress()) << "until the next press replaces it";

    // Two presses before the answer: the later one is performed, once.
    button->mouseDown(MouseAt(*button, 5, 5));
    button->mouseDown(MouseAt(*button, 6, 6));
    Answer(0);
    // Starting from 0, one toggle gives 1 and a second would bring it back to 0, so 1 shows that
    // the two presses were not both performed.
    EXPECT_FLOAT_EQ(mTable.parameters[7].value, 1.0f);
    EXPECT_FALSE(button->HasPendingPress());
    EXPECT_FALSE(Popup()->isVisible());
    ExpectBalancedGestures(mTable.log);
}

// A momentary button confirmed goes on and off again, as the press and
// release it stands for: it never stays on.
TEST_F(ConfirmationButtonTest, OkPerformsAMomentaryPressAndItsRelease)
{
    ConfirmationButton* button = BuildButton(true, R"(monostable="1")");
    ASSERT_NE(button, nullptr) << mBuilder->GetLastError();
    button->mouseDown(MouseAt(*button, 5, 5));
    // Drops what the press itself logged, so that the writes below come from the answer.
    mTable.log.clear();
    Answer(0);
    std::vector<std::string> writes;
    // Keeps the writes to parameter 7 and skips other log lines. The space after the 7 keeps an id
    // such as 70 from matching.
    for (const std::string& line : mTable.log)
        if (line.rfind("set 7 ", 0) == 0)
            writes.push_back(line);
    EXPECT_EQ(writes, (std::vector<std::string>{"set 7 1.000", "set 7 0.000"}));
    EXPECT_FLOAT_EQ(mTable.parameters[7].value, 0.0f);
    EXPECT_FALSE(button->GetToggleState());
    ExpectBalancedGestures(mTable.log);
}

TEST_F(ConfirmationButtonTest, ADisabledButtonAsksNothing)
{
    ConfirmationButton* button = BuildButton();
    ASSERT_NE(button, nullptr) << mBuilder->GetLastError();
    // Hidden first, so that a visible popup at the end could only come from the press.
    Popup()->setVisible(false);
    button->setEnabled(false);
    button->mouseDown(MouseAt(*button, 5, 5));
    EXPECT_FALSE(button->HasPendingPress());
    EXPECT_FALSE(Popup()->isVisible());
}

TEST_F(ConfirmationButtonTest, TheEditorMustHaveAMessagePopup)
{
    EXPECT_EQ(BuildButton(false), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("Mandatory component MessagePopup not found"), std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
