#include <gtest/gtest.h>

#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"
#include "wrapperlib/src/midi/OutputHWDisplay.h"
#include "wrapperlib/src/params/ReservedParamNames.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "tests/support/WaitUntil.h"
#include "tests/wrapperlib/PluginMessageThread.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::Testing;
using Velkaro::WrapperLib::ParamValue;

class OutputHWDisplayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ProgramTempRoot("tavorin-hwdisplay"); }
};

TEST_F(OutputHWDisplayTest, ParameterValuesAreShownAsNameAndHostText)
{
    ControllerHandle plugin(true);
    auto& display = plugin->GetOutputHWDisplay();
    // The helper's controller drives another parameter: it shows so.
    ParamValue mark(-1.0f);
    plugin->SetParamValue(Velkaro::WrapperLib::HostOrigin, FixtureIds::kFirstHelper + 5, mark);

    std::int32_t hardwareDisplay = -1;
    ASSERT_TRUE(plugin->GetReservedInternalParamId(Velkaro::WrapperLib::ReservedParamNames::kHardwareDisplay,
                                                   &hardwareDisplay, 0));
    ASSERT_NE(hardwareDisplay, -1);
    // Read on the message thread, where the refresh writes it.
    const auto shownOnHardware = [&]
    {
        std::string shown;
        Velkaro::Vst3::MessageThreadScope::runWithMessageLock(
            [&]
            {
                std::uint32_t size = 0;
                const void* data = nullptr;
                plugin->GetParamData(static_cast<std::uint32_t>(hardwareDisplay), &size, &data);
                const char* bytes = static_cast<const char*>(data);
                if (data != nullptr)
                    shown.assign(bytes, std::find(bytes, bytes + size, '\0'));
            });
        return shown;
    };

    struct Case
    {
        uint32_t id;
        float value;
        const char* shown;
        const char* message;
    };
    // A name line of 16 characters or more keeps its first 16, without the
    // line break: the display's second line takes what follows.
    const Case cases[] = {
        {FixtureIds::kWave, 1.0f / 3.0f, "Wave:\nSquare", "Wave Square"},
        {FixtureIds::kWave, 1.0f, "Wave:\nNoise", "Wave Noise"},
        {FixtureIds::kFirstHelper + 5, 0.5f, "MIDI CC helper 5Unassigned", "MIDI CC helper 5 Unassigned"},
        {FixtureIds::kMidiChannel, 3.0f, "MIDI Channel:\n3", "MIDI Channel 3"},
    };
    for (const Case& c : cases)
    {
        display.FormatParameterDisplay(c.id, c.value);
        EXPECT_EQ(display.GetDisplayText(), c.shown) << c.id;
        EXPECT_EQ(display.GetMessageText(), c.message) << c.id;
        // The text goes out through "Hardware Display" on the message
        // thread, once the edit's refresh is due.
        EXPECT_TRUE(WaitUntil([&] { return shownOnHardware() == c.shown; }))
            << c.id << ": " << shownOnHardware();
    }
    // Nothing is shown for an id outside the slots.
    display.FormatParameterDisplay(3000000, 0.5f);
    EXPECT_EQ(display.GetDisplayText(), "MIDI Channel:\n3");
    EXPECT_EQ(display.GetAwaitedTextParamId(), -1);
}

// Keeps what would have been spoken; spoken on the message thread, read by
// the test's.
class SpokenWords final : public Velkaro::JuceVelkaroLib::ITextToSpeechManager
{
public:
    struct Record
    {
        std::mutex mLock;
        std::vector<std::string> mWords;
    };
    explicit SpokenWords(Record& record) : mRecord(record) {}
    void SpeakText(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mRecord.mLock);
        mRecord.mWords.push_back(text);
    }

private:
    Record& mRecord;
};

TEST_F(OutputHWDisplayTest, WithSpeechOnAnEditSpeaksTheNameOfANewParameterThenItsValue)
{
    ControllerHandle plugin(true);
    Velkaro::WrapperLib::PresetManager* presets = plugin->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    TempRoot root{"tavorin-hwdisplay-speech"};
    SpokenWords::Record record;
    Velkaro::JuceVelkaroLib::PresetBrowserController* browser = nullptr;
    RunOnMessageThread(
        [&]
        {
            presets->SetPresetBrowserController(
                std::make_unique<Velkaro::JuceVelkaroLib::PresetBrowserController>(
                    (root.GetPath() / "db.db3").string(), presets, std::vector<std::string>{"Tavorin"}));
            browser = &presets->GetPresetBrowserController();
            browser->SetTextToSpeechManager(std::make_unique<SpokenWords>(record));
        });
    auto& display = plugin->GetOutputHWDisplay();
    const auto spoken = [&]
    {
        std::lock_guard<std::mutex> lock(record.mLock);
        return record.mWords;
    };
    using Words = std::vector<std::string>;
    const auto refreshesDone = [&]
    {
        return !display.isTimerRunning(Velkaro::WrapperLib::OutputHWDisplay::kBurstTimer) &&
               !display.isTimerRunning(Velkaro::WrapperLib::OutputHWDisplay::kSettleTimer);
    };

    // Speech off: the display shows the edit, nothing is said.
    display.FormatParameterDisplay(FixtureIds::kWave, 1.0f);
    ASSERT_TRUE(WaitUntil(refreshesDone)) << "the refreshes of the edit with speech off";
    EXPECT_EQ(spoken(), Words{});

    RunOnMessageThread([&] { browser->mSpeechOn = true; });
    const auto firstEdit = std::chrono::steady_clock::now();
    display.FormatParameterDisplay(FixtureIds::kWave, 1.0f / 3.0f);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return spoken() == Words{"Wave", "Square"};
        }))
        << "the name, then the value: " << testing::PrintToString(spoken());

    // The same parameter again: its value alone, unless the refreshes were
    // more than two seconds apart (the name is then said again).
    display.FormatParameterDisplay(FixtureIds::kWave, 1.0f);
    ASSERT_TRUE(WaitUntil([&] { return !spoken().empty() && spoken().back() == "Noise"; }))
        << testing::PrintToString(spoken());
    if (std::chrono::steady_clock::now() - firstEdit < std::chrono::seconds(2))
        EXPECT_EQ(spoken(), (Words{"Wave", "Square", "Noise"}));

    // Another parameter: its name is said before its value.
    display.FormatParameterDisplay(FixtureIds::kMidiChannel, 3.0f);
    ASSERT_TRUE(WaitUntil([&] { return spoken().back() == "3"; })) << testing::PrintToString(spoken());
    const Words words = spoken();
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words[words.size() - 2], "MIDI Channel");
    ASSERT_TRUE(WaitUntil(refreshesDone)) << "the refreshes of the last edit";
    RunOnMessageThread([&] { presets->SetPresetBrowserController(nullptr); });
}

} // namespace
