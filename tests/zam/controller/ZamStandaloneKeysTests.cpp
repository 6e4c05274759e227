// The standalone application's history keys on the shipped GUI: what an
// undo or a redo did is shown on the GUI's message line, not only logged.

#include "tests/support/NamedHostApplication.h"
#include "tests/support/WaitUntil.h"
#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/src/gui/JucedBaseView.h"
#include "wrapperlib/src/gui/JucedEditorContent.h"

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Velkaro::ZamTests
{
namespace
{

class ZamStandaloneKeys : public ZamControllerFixture
{
protected:
    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        // Again under the standalone application's name, whose keys undo.
        mController->terminate();
        ASSERT_EQ(mController->initialize(&mHost), Steinberg::kResultOk);
        mView = mController->createView("editor");
        ASSERT_NE(mView, nullptr);
    }
    void TearDown() override
    {
        if (mView != nullptr)
            mView->release();
        ZamControllerFixture::TearDown();
    }

    // The host context the standalone application hands over.
    Testing::NamedHostApplication mHost{WrapperLib::kStandaloneHostName};
    Steinberg::IPlugView* mView = nullptr;
};

TEST_F(ZamStandaloneKeys, UndoAndRedoKeysShowWhatTheyDidOnTheMessageLine)
{
    auto& history = mController->GetUndoSystem();
    // A cleared history records nothing for a short quiet time.
    OnMessageThread([&] { history.ClearHistory(); });
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            bool records = false;
            OnMessageThread([&] { records = history.WillStartNewTransaction(); });
            return records;
        }))
        << "the history never records again after being cleared";
    OnMessageThread(
        [&]
        {
            auto* view = dynamic_cast<WrapperLib::JucedBaseView*>(mView);
            ASSERT_NE(view, nullptr);
            auto* builder = mController->GetUIBuilder(0);
            ASSERT_NE(builder, nullptr);
            JuceVelkaroLib::MessageManager* messages = builder->GetShared().mMessageManager;
            ASSERT_NE(messages, nullptr) << "the shipped GUI has a message line";
            WrapperLib::JucedEditorContent content(*view, mController->GetEditorHost(), builder, nullptr,
                                                   true);

            int value = 0;
            history.BeginTransaction("Renamed the macro", false);
            history.RecordFunctionChange([&value] { return (value = 1) == 1; },
                                         [&value] { return (value = 0) == 0; }, "Renamed the macro");
            history.EndTransaction(false);
            value = 1;
            ASSERT_TRUE(history.CanUndo());

            const std::string undone = "\"Renamed the macro\" Undone !";
            EXPECT_TRUE(content.keyPressed(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0)));
            EXPECT_EQ(value, 0);
            EXPECT_TRUE(messages->GetNotificationLine().isVisible());
            EXPECT_EQ(messages->GetNotificationLine().GetText(), undone);

            EXPECT_TRUE(content.keyPressed(juce::KeyPress('y', juce::ModifierKeys::ctrlModifier, 0)));
            EXPECT_EQ(value, 1);
            EXPECT_EQ(messages->GetNotificationLine().GetText(), "\"Renamed the macro\" Redone !");

            // The line hides itself again when its timer fires.
            messages->timerCallback(JuceVelkaroLib::MessageManager::kTimedNotificationTimer);
            EXPECT_FALSE(messages->GetNotificationLine().isVisible());
        });
}

// The shipped GUI's builder knows it runs in the standalone application:
// the dialogs it builds are then ordinary windows, not kept above all others.
TEST_F(ZamStandaloneKeys, TheShippedGuisBuilderKnowsItRunsInTheStandaloneApplication)
{
    OnMessageThread(
        [&]
        {
            auto* builder = mController->GetUIBuilder(0);
            ASSERT_NE(builder, nullptr);
            EXPECT_TRUE(builder->GetShared().mStandalone);
        });
}

// The message is a quote, the description and a closing quote with the verb;
// a text of 151 characters or more with its opening quote keeps its first
// 147 and ends in "...", never inside a character of several bytes.
TEST(ZamStandaloneKeysMessage, LongDescriptionsAreCutBeforeTheClosingQuote)
{
    const std::string kept146(146, 'a');
    const std::string accented = std::string(145, 'a') + "\xC3\xA9" + "tail";
    const struct
    {
        const char* what;
        std::string description;
        std::string expected;
    } cases[] = {
        {"short", "Renamed the macro", "\"Renamed the macro\" Undone !"},
        {"150 with its quote: whole", std::string(149, 'a'), "\"" + std::string(149, 'a') + "\" Undone !"},
        {"151 with its quote: cut", std::string(150, 'a'), "\"" + kept146 + "...\" Undone !"},
        {"a cut inside a character keeps it out", accented, "\"" + std::string(145, 'a') + "...\" Undone !"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapperLib::JucedEditorContent::MakeHistoryMessage(c.description, "Undone"), c.expected)
            << c.what;
}

} // namespace
} // namespace Velkaro::ZamTests
