// The standalone application's history keys on the shipped GUI: what an
// undo or a redo did is shown on the GUI's message line, not only logged.

#include "tests/support/NamedHostApplication.h"
#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/src/GUI/JucedBaseView.h"
#include "wrapperlib/src/GUI/JucedEditorContent.h"

#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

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
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    OnMessageThread(
        [&]
        {
            auto* view = dynamic_cast<WrapperLib::JucedBaseView*>(mView);
            ASSERT_NE(view, nullptr);
            auto* builder = mController->GetUIBuilder(0);
            ASSERT_NE(builder, nullptr);
            JuceVelkaroLib::MessageManager* messages = builder->GetShared().mMessageManager;
            ASSERT_NE(messages, nullptr) << "the shipped GUI has a message line";
            WrapperLib::JucedEditorContent content(*view, *mController, builder, nullptr, true);

            int value = 0;
            history.BeginTransaction("Renamed the macro", false);
            history.RecordFunctionChange([&value] { return (value = 1) == 1; },
                                         [&value] { return (value = 0) == 0; }, "Renamed the macro");
            history.EndTransaction(false);
            value = 1;
            ASSERT_TRUE(history.CanUndo());

            const auto description = [&](std::int32_t index)
            { return history.GetTransactionDescription(static_cast<std::uint32_t>(index)); };
            const std::string undone = WrapperLib::JucedEditorContent::MakeHistoryMessage(
                description(history.GetCurrentTransactionNumber() - 1), "Undone");
            EXPECT_TRUE(content.keyPressed(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0)));
            EXPECT_EQ(value, 0);
            EXPECT_TRUE(messages->GetNotificationLine().isVisible());
            EXPECT_EQ(messages->GetNotificationLine().GetText(), undone);

            const std::string redone = WrapperLib::JucedEditorContent::MakeHistoryMessage(
                description(history.GetCurrentTransactionNumber()), "Redone");
            EXPECT_TRUE(content.keyPressed(juce::KeyPress('y', juce::ModifierKeys::ctrlModifier, 0)));
            EXPECT_EQ(value, 1);
            EXPECT_EQ(messages->GetNotificationLine().GetText(), redone);
            EXPECT_NE(redone.find("Redone !"), std::string::npos);

            // The line hides itself again when its timer fires.
            messages->timerCallback(JuceVelkaroLib::MessageManager::kTimedNotificationTimer);
            EXPECT_FALSE(messages->GetNotificationLine().isVisible());
        });
}

} // namespace
} // namespace Velkaro::ZamTests
