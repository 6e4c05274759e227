// ctest-labels: tsan
// The status bar's timer polls the controller's task from the message
// thread while the worker runs it: the bar draws again only when what it
// shows changes, and a validation on the worker runs to its verdict under
// that polling.

#include <atomic>
#include <chrono>
#include <thread>

#include "jucevelkarolib/src/sounddesign/SoundDesignerWindow.h"
#include "tests/jucevelkarolib/sounddesign/SoundDesignFixture.h"
#include "tests/support/IgnoreXErrors.h"

namespace sound_design_test
{
namespace
{

using Controller = SoundDesignerModeController;
using Velkaro::JuceVelkaroLib::BottomInfoBar;

// Counts the repaints of the component it is cached for: a component with a
// cached image tells it of every repaint before anything is drawn, so no
// window or screen is needed.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++mRepaints;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++mRepaints;
        return false;
    }
    void releaseResources() override {}
    int mRepaints = 0;
};

class BottomBarTest : public SoundDesignTree
{
protected:
    void SetUp() override
    {
        Velkaro::Testing::IgnoreXErrors();
        SoundDesignTree::SetUp();
    }
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(BottomBarTest, RepaintsWhileATaskRunsOnlyWhenTheProgressMoves)
{
    MakeTree({{"Keys", "Alpha"}});
    Controller controller(mManager, nullptr);
    BottomInfoBar bar(controller);
    bar.setBounds(0, 0, 1000, 33);
    bar.setVisible(true);
    auto* counter = new RepaintCounter;
    bar.setCachedComponentImage(counter);

    // The task moves its progress when the test says so, and holds still
    // in between.
    std::atomic<double> target{0.25};
    std::atomic<bool> release{false};
    controller.RunTask(
        [&]
        {
            controller.SetStatus("working", Controller::kStatusNotice);
            while (!release && !controller.IsCancelRequested())
            {
                controller.SetProgress(target.load());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    ASSERT_TRUE(dialog_test::PumpUntil(
        [&] { return bar.mStatusLabel.getText() == "working" && controller.GetProgress() == 0.25; }));
    dialog_test::PumpMessages(20);

    const struct
    {
        double progress;
        bool moves;
    } steps[] = {
        {0.25, false},   // nothing new: a timer tick every 3 ms draws nothing
        {0.5, true},     // the rectangle grows from 188 to 375 pixels
        {0.5001, false}, // the same 375 pixels
        {0.1, true},
    };
    for (const auto& step : steps)
    {
        target = step.progress;
        counter->mRepaints = 0;
        if (step.moves)
            EXPECT_TRUE(dialog_test::PumpUntil([&] { return counter->mRepaints > 0; })) << step.progress;
        dialog_test::PumpMessages(150);
        if (!step.moves)
            EXPECT_EQ(counter->mRepaints, 0) << step.progress;
        else
            EXPECT_LE(counter->mRepaints, 2) << step.progress;
    }

    // The end is shown (the fade starts), and taken in.
    counter->mRepaints = 0;
    release = true;
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kIdle; }));
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return counter->mRepaints > 0; }));
    bar.setCachedComponentImage(nullptr);
}

// Without a task each tick shows the status in the colour of its kind and
// darkens it; a kind the bar has no colour for keeps the last colour.
TEST_F(BottomBarTest, IdleTicksColourTheStatusByItsKindAndFadeIt)
{
    Controller controller(mManager, nullptr);
    BottomInfoBar bar(controller);
    bar.setBounds(0, 0, 1000, 33);
    const struct
    {
        int32_t kind;
        juce::Colour colour;
    } kinds[] = {
        {Controller::kStatusFailure, juce::Colour(0xFFFF0000)}, {3, juce::Colour(0xFFFF0000)},
        {Controller::kStatusSuccess, juce::Colour(0xFF008000)}, {-1, juce::Colour(0xFF008000)},
        {Controller::kStatusNotice, juce::Colour(0xFFFFA500)},
    };
    for (const auto& k : kinds)
    {
        controller.SetStatus("kind " + std::to_string(k.kind), k.kind);
        bar.timerCallback();
        EXPECT_EQ(bar.mStatusLabel.getText().toStdString(), "kind " + std::to_string(k.kind));
        EXPECT_EQ(bar.mStatusColour, k.colour) << k.kind;
    }

    int32_t tab = 0;
    bar.OnStateChanged(tab);
    EXPECT_TRUE(bar.mCancelButton.isVisible());
    EXPECT_EQ(bar.mFade, 0.0f);
    bar.timerCallback();
    EXPECT_FALSE(bar.mCancelButton.isVisible());
    EXPECT_EQ(bar.mStatusLabel.getBounds(), juce::Rectangle<int>(0, 0, 1000, 33));
    EXPECT_EQ(bar.mFade, 0.0075f);
    int ticks = 1;
    while (bar.isTimerRunning() && ticks < 1000)
    {
        bar.timerCallback();
        ++ticks;
    }
    // The fade turns black once it reaches three quarters; a hundred float
    // steps fall just short of it, so it takes one more.
    EXPECT_FALSE(bar.isTimerRunning());
    EXPECT_EQ(bar.mFade, 1.0f);
    EXPECT_EQ(ticks, 101);
}

// The status colour darkens by the fade rounded down, so the first tick
// already shows (alpha 1 of 255) and half way is 127, not 128.
TEST_F(BottomBarTest, TheFadeLaysBlackOverTheStatusColourRoundedDown)
{
    const struct
    {
        float fade;
        int alpha;
    } fades[] = {{-0.5f, 0}, {0.0f, 0}, {0.0075f, 1}, {0.5f, 127}, {0.999f, 255}, {1.0f, 255}, {1.5f, 255}};
    for (const auto& f : fades)
        EXPECT_EQ(BottomInfoBar::GetFadeAlpha(f.fade), f.alpha) << f.fade;

    Controller controller(mManager, nullptr);
    BottomInfoBar bar(controller);
    bar.setBounds(0, 0, 40, 10);
    bar.mStatusColour = juce::Colour(0xFFFF0000);
    bar.mFade = 0.5f;
    juce::Image image(juce::Image::ARGB, 40, 10, true);
    {
        juce::Graphics g(image);
        bar.paint(g);
    }
    EXPECT_EQ(
        image.getPixelAt(20, 5),
        juce::Colour(0xFFFF0000).overlaidWith(juce::Colours::black.withAlpha(static_cast<juce::uint8>(127))));
}

TEST_F(BottomBarTest, ValidationOnTheWorkerWhileTheBarPolls)
{
    std::vector<PresetRecipe> recipes;
    for (int i = 0; i < 24; ++i)
    {
        PresetRecipe recipe{"Keys", "Preset " + std::to_string(i)};
        for (int p = 0; p < 200; ++p)
            recipe.values["Parameter_" + std::to_string(p)] = 0.01f * static_cast<float>(p % 100);
        recipes.push_back(recipe);
    }
    MakeTree(recipes);
    Controller controller(mManager, nullptr);
    BottomInfoBar bar(controller);
    bar.setBounds(0, 0, 1000, 33);
    bar.setVisible(true);
    controller.SetPack("Keys");

    // Twice: the second run starts from the first one's acknowledged end.
    for (int run = 0; run < 2; ++run)
    {
        controller.RunTask(controller.mValidationTask);
        EXPECT_TRUE(controller.IsTaskActive());
        ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kIdle; }));
        const std::string status = controller.GetStatusMessage();
        EXPECT_TRUE(status == "Keys is valid !" || status == "Keys is not valid") << status;
        EXPECT_EQ(controller.GetProgress(), 1.0);
        EXPECT_EQ(controller.errorResults.Count() + controller.warningResults.Count() > 0,
                  status == "Keys is not valid");
        ASSERT_TRUE(
            dialog_test::PumpUntil([&] { return bar.mStatusLabel.getText() == juce::String(status); }));
    }
}

TEST_F(BottomBarTest, CancelFromTheBarStopsAValidationOnTheWorker)
{
    std::vector<PresetRecipe> recipes;
    for (int i = 0; i < 40; ++i)
        recipes.push_back({"Keys", "Preset " + std::to_string(i)});
    MakeTree(recipes);
    Controller controller(mManager, nullptr);
    BottomInfoBar bar(controller);
    bar.setBounds(0, 0, 1000, 33);
    bar.setVisible(true);
    controller.SetPack("Keys");
    controller.RunTask(controller.mValidationTask);
    bar.mCancelButton.triggerClick();
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kIdle; }));
    // Either the cancel came in time or the run had already ended.
    const std::string status = controller.GetStatusMessage();
    EXPECT_TRUE(status == "Validation cancelled" || status == "Keys is valid !" ||
                status == "Keys is not valid")
        << status;
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !bar.mCancelButton.isVisible(); }));
}

} // namespace
} // namespace sound_design_test
