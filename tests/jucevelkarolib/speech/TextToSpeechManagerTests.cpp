/*
 * Runs the real TextToSpeechManager over a speaker that writes down texts instead of speaking
 * them, and a clock that moves when a test says so. Speaker, clock and test share one
 * SpeechRecord, which holds both the current time and what was said at which time. For delayed
 * speech the tests move the clock and then call timerCallback themselves, so the exact millisecond
 * limits can be checked without waiting. The lifetime test at the end lets the toolkit's own timer
 * run instead.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "declarativeui/SmartComponentTestSupport.h"
#include "dialogs/MessagePump.h"
#include "jucevelkarolib/src/speech/TextToSpeechManager.h"
#include "platform/speech/ISpeaker.h"

namespace
{

using std::chrono::milliseconds;
using Velkaro::JuceVelkaroLib::ITextToSpeechManager;
using Velkaro::JuceVelkaroLib::TextToSpeechManager;

// What would have been spoken, and at which time of the manual clock.
struct Utterance
{
    std::string text;
    long long atMilliseconds;
};

// Fake speaker and manager hold references to this, so it must outlive them both.
struct SpeechRecord
{
    std::vector<Utterance> said;
    // Milliseconds since the start of the test; Advance moves it and Say stamps utterances with
    // it.
    long long now = 0;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& u : said)
            texts.push_back(u.text);
        return texts;
    }
};

class FakeSpeaker : public Velkaro::Platform::ISpeaker
{
public:
    explicit FakeSpeaker(SpeechRecord& record) : mRecord(record) {}
    // An override of a noexcept function: an exception from push_back would end the program.
    void Say(const std::string& text) noexcept override { mRecord.said.push_back({text, mRecord.now}); }

private:
    SpeechRecord& mRecord;
};

// The real manager over the fake speaker, with a clock the test moves. The
// clock starts an hour into the epoch, so nothing counts as recent at first.
class ManualClockManager : public TextToSpeechManager
{
public:
    // The base class is constructed before mRecord is bound, so the speaker gets the parameter and
    // not the member.
    explicit ManualClockManager(SpeechRecord& record)
        : TextToSpeechManager(std::make_unique<FakeSpeaker>(record)), mRecord(record)
    {
    }

    // Moves the time but fires no timer; a test that expects delayed speech must call
    // timerCallback afterwards.
    void Advance(long long ms) { mRecord.now += ms; }

protected:
    Clock::time_point Now() const override
    {
        return Clock::time_point(std::chrono::hours(1)) + milliseconds(mRecord.now);
    }

private:
    SpeechRecord& mRecord;
};

class TextToSpeechManagerTest : public ::testing::Test
{
protected:
    // The order of these members matters. JUCE has to be up before the manager, which is a timer,
    // and the record must exist before the manager refers to it; destruction runs in reverse.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SpeechRecord mRecord;
    ManualClockManager mManager{mRecord};

    // A manager starts disabled and would drop the texts.
    void SetUp() override { mManager.SetEnabled(true); }
};

struct RepeatCase
{
    const char* label;
    // (milliseconds after the previous call, text)
    std::vector<std::pair<long long, std::string>> calls;
    std::vector<std::string> spoken;
};

class TextToSpeechRepeats : public TextToSpeechManagerTest, public ::testing::WithParamInterface<RepeatCase>
{
};

// Delays add up, as each one counts from the previous call.
TEST_P(TextToSpeechRepeats, SpeaksARepeatedTextOnlyAfterFiveSeconds)
{
    for (const auto& [delay, text] : GetParam().calls)
    {
        mManager.Advance(delay);
        mManager.Speak(text);
    }
    EXPECT_EQ(mRecord.Texts(), GetParam().spoken);
}

// 4999 and 5000 ms sit on either side of the limit. In the last row the calls come at 0, 3000 and
// 5500: the second is dropped, and the third is spoken because 5500 ms have passed since the
// first. Counting from the dropped call would leave 2500 ms and silence it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToSpeechRepeats,
    ::testing::Values(RepeatCase{"TwiceWithinFiveSeconds", {{0, "Cutoff"}, {4999, "Cutoff"}}, {"Cutoff"}},
                      RepeatCase{
                          "AgainAfterFiveSeconds", {{0, "Cutoff"}, {5000, "Cutoff"}}, {"Cutoff", "Cutoff"}},
                      RepeatCase{"ADifferentTextInBetweenResetsTheRule",
                                 {{0, "Cutoff"}, {100, "Resonance"}, {100, "Cutoff"}},
                                 {"Cutoff", "Resonance", "Cutoff"}},
                      // The window runs from the last time the text was
                      // spoken, not from the suppressed repetition.
                      RepeatCase{"SuppressedRepeatsDoNotExtendTheWindow",
                                 {{0, "Cutoff"}, {3000, "Cutoff"}, {2500, "Cutoff"}},
                                 {"Cutoff", "Cutoff"}}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.label); });

TEST_F(TextToSpeechManagerTest, SpeaksAPrefixOnceBeforeTheNextTextAndLogsTheTextAlone)
{
    smartcomponent_test::LogLines log("accessibility debug\n");
    mManager.SetPrefix("Preset browser");
    mManager.Speak("Init");
    mManager.Speak("Bass 1");
    // Setting the prefix that was already spoken does not bring it back, so "Bass 2" comes alone.
    mManager.SetPrefix("Preset browser");
    mManager.Speak("Bass 2");

    EXPECT_EQ(mRecord.Texts(), (std::vector<std::string>{"Preset browser Init", "Bass 1", "Bass 2"}));
    EXPECT_EQ(mManager.GetLastText(), "Bass 2");
    EXPECT_EQ(log.Count({"notice", "[Speak] Init"}), 1u);
    EXPECT_EQ(log.Count({"[Speak] Preset browser"}), 0u);
}

TEST_F(TextToSpeechManagerTest, SpeakLaterSpeaksOnlyTheLatestText)
{
    mManager.SpeakLater("Cutoff 10", 300);
    mManager.Advance(100);
    // Replaces the waiting text and starts the delay again, so the text is due at 100 + 300 = 400
    // ms.
    mManager.SpeakLater("Cutoff 12", 300);
    EXPECT_TRUE(mManager.isTimerRunning());
    EXPECT_EQ(mManager.getTimerInterval(), 300);
    EXPECT_TRUE(mRecord.said.empty());

    mManager.Advance(300);
    mManager.timerCallback();

    ASSERT_EQ(mRecord.said.size(), 1u);
    EXPECT_EQ(mRecord.said[0].text, "Cutoff 12");
    EXPECT_GE(mRecord.said[0].atMilliseconds, 400);
    EXPECT_FALSE(mManager.isTimerRunning());
}

TEST_F(TextToSpeechManagerTest, DelayedTextWaitsForTheEstimatedEndOfThePreviousOne)
{
    mManager.Speak("0123456789"); // 10 bytes: 85 × 10 + 300 = 1150 ms
    mManager.Advance(100);
    mManager.SpeakLater("Resonance", 50);
    mManager.Advance(50);
    // At 150 ms the delay is over, but the first text is estimated to last until 1150, so the
    // timer is set again for the remaining 1000 ms.
    mManager.timerCallback();

    EXPECT_EQ(mRecord.Texts(), (std::vector<std::string>{"0123456789"}));
    EXPECT_TRUE(mManager.isTimerRunning());
    EXPECT_EQ(mManager.getTimerInterval(), 1000);

    // One millisecond before the estimated end it still waits.
    mManager.Advance(999);
    mManager.timerCallback();
    EXPECT_EQ(mRecord.said.size(), 1u);
    EXPECT_EQ(mManager.getTimerInterval(), 1);

    mManager.Advance(1);
    mManager.timerCallback();
    ASSERT_EQ(mRecord.said.size(), 2u);
    EXPECT_EQ(mRecord.said[1].text, "Resonance");
    EXPECT_GE(mRecord.said[1].atMilliseconds, 1150);
    EXPECT_FALSE(mManager.isTimerRunning());
}

TEST_F(TextToSpeechManagerTest, WhileDisabledNothingIsSpokenLoggedOrRemembered)
{
    mManager.Speak("Before");
    mManager.SetEnabled(false);
    // Opened after "Before" was spoken, so that its log line is not counted.
    smartcomponent_test::LogLines log("accessibility debug\n");
    mManager.Speak("Cutoff");
    mManager.SpeakLater("Resonance", 10);

    EXPECT_EQ(mRecord.Texts(), (std::vector<std::string>{"Before"}));
    EXPECT_EQ(mManager.GetLastText(), "Before");
    EXPECT_FALSE(mManager.isTimerRunning());
    EXPECT_FALSE(mManager.GetPendingText().has_value());
    EXPECT_EQ(log.Count({"[Speak]"}), 0u);
}

TEST(TextToSpeechManagerLifetime, DestroyingTheManagerWithATextWaitingSpeaksNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Declared outside the block, so it is still there when the manager is gone and can be
    // checked.
    SpeechRecord record;
    {
        auto manager = std::make_unique<ManualClockManager>(record);
        manager->SetEnabled(true);
        // The short delay makes the real timer due almost at once, while the manager is destroyed
        // with the text still waiting.
        manager->SpeakLater("Cutoff", 1);
    }
    // Give the toolkit's timer thread the chance to fire into freed memory.
    dialog_test::PumpMessages(30);
    EXPECT_TRUE(record.said.empty());
}

TEST(TextToSpeechManagerLifetime, StartsDisabled)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SpeechRecord record;
    ManualClockManager manager(record);
    // The fixture is not used here because its SetUp would switch the manager on.
    EXPECT_FALSE(manager.IsEnabled());
    manager.Speak("Cutoff");
    EXPECT_TRUE(record.said.empty());
}

} // namespace
