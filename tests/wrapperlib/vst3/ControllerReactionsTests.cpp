// How the plug-in object reacts to its own reserved parameters: host
// notifications, the takeover mode, split learning from a key while the Live
// tab is held, the key lights of an NKS host, and map assignment from the
// parameter the user touched.

#include "tests/support/LogCapture.h"
#include "tests/support/RestartRecorder.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include "platform/vst2/src/NKSHostNotifier.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::ParamValue;

// A VST2 host that takes the NKS callbacks and keeps the messages it gets.
struct NksHostLog
{
    struct Message
    {
        int mSub;
        std::vector<std::uint8_t> mPayload;
    };
    std::vector<Message> mMessages;

    // The colour each key got last; 0 for a key that got none.
    std::array<int, 128> FinalColours() const
    {
        std::array<int, 128> colours{};
        for (const auto& m : mMessages)
            if (m.mSub == NKSHostNotifier::kKeyColour && m.mPayload.size() == 2 && m.mPayload[0] < 128)
                colours[m.mPayload[0]] = m.mPayload[1];
        return colours;
    }
};
NksHostLog gNksHost;

VstIntPtr NksHostCallback(AEffect*, int opcode, int index, VstIntPtr value, void* ptr, float)
{
    if (opcode == audioMasterCanDo)
        return ptr != nullptr &&
               std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0;
    if (opcode == 35 && (static_cast<std::uint32_t>(index) & 0xFFFF0000u) == NKSHostNotifier::kMessage)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(ptr);
        gNksHost.mMessages.push_back({index & 0xFFFF, std::vector<std::uint8_t>(bytes, bytes + value)});
        return 1;
    }
    return 0;
}

class ControllerReactions : public testing::Test
{
protected:
    void SetUp() override
    {
        mHandle->setComponentHandler(&mRestarts);
        gNksHost.mMessages.clear();
    }
    void TearDown() override { mHandle->setComponentHandler(nullptr); }

    std::uint32_t Id(const std::string& name)
    {
        std::uint32_t id = 0;
        EXPECT_TRUE(mHandle->GetDescriptorProxy().FindFullParamIdByName(0, name, id)) << name;
        return id;
    }
    void Set(const std::string& name, float value, std::int32_t origin = WrapperLib::HostOrigin)
    {
        ParamValue v(value);
        ASSERT_TRUE(mHandle->SetParamValue(static_cast<std::uint32_t>(origin), Id(name), v)) << name;
    }
    float Get(const std::string& name) { return mHandle->GetParamValue(Id(name)); }
    // Makes the object see an NKS host through a VST2 effect of its own.
    void UseNksHost()
    {
        mEffect.flags = effFlagsHasEditor;
        mNks.setEffect(&mEffect, &NksHostCallback);
        mHandle->SetNKSHostNotifier(&mNks);
    }
    void PressKey(int note, float velocity) { Set("KeyboardNote" + std::to_string(note + 1), velocity); }
    // A preset browser whose database lives in a scratch folder of its own;
    // the browser (and the index pass it starts) ends before the folder is
    // removed, so nothing it writes late is left behind.
    class ScratchBrowser
    {
    public:
        explicit ScratchBrowser(WrapperLib::PresetManager& presets) : mPresets(presets)
        {
            mPresets.SetPresetBrowserController(std::make_unique<JuceVelkaroLib::PresetBrowserController>(
                (mFolder.GetPath() / "presets.db").string(), &mPresets, std::vector<std::string>{}));
        }
        ~ScratchBrowser() { mPresets.SetPresetBrowserController(nullptr); }
        ScratchBrowser(const ScratchBrowser&) = delete;
        ScratchBrowser& operator=(const ScratchBrowser&) = delete;
        JuceVelkaroLib::PresetBrowserController& Get() { return mPresets.GetPresetBrowserController(); }

    private:
        TempRoot mFolder{"tavorin-browser"};
        WrapperLib::PresetManager& mPresets;
    };

    ControllerHandle mHandle{true};
    RestartRecorder mRestarts;
    AEffect mEffect{};
    NKSHostNotifier mNks;
};

struct HostNoticeCase
{
    const char* mLabel;
    const char* mParameter;
    Steinberg::int32 mFlag;
    std::vector<float> mValues;
    int mNotices;
};

class ControllerHostNotices : public ControllerReactions, public testing::WithParamInterface<HostNoticeCase>
{
};

TEST_P(ControllerHostNotices, TellTheHostOncePerChange)
{
    const auto& c = GetParam();
    for (float v : c.mValues)
        Set(c.mParameter, v);
    EXPECT_EQ(mRestarts.Count(c.mFlag), c.mNotices);
}

const HostNoticeCase kHostNotices[] = {
    // Latency: once per rise of the mark.
    {"LatencyRises", "LatencyUpdated", Steinberg::Vst::kLatencyChanged, {1, 1, 0, 1}, 2},
    {"LatencyNeverRises", "LatencyUpdated", Steinberg::Vst::kLatencyChanged, {0.3f, 0.5f, 0}, 0},
    // MPE: every change of value re-reads the controller routing.
    {"MpeToggled", "MPE_Enabled", Steinberg::Vst::kMidiCCAssignmentChanged, {1, 0, 1}, 3},
};

INSTANTIATE_TEST_SUITE_P(Reserved, ControllerHostNotices, testing::ValuesIn(kHostNotices),
                         [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(ControllerReactions, TakeoverModeFollowsOnlyTheFirstThreeItems)
{
    Set("MIDITakeOverMode", 0.3f); // item 1 of 4
    EXPECT_EQ(mHandle->GetCurrentConfig(false).mGlobalTakeoverMode, 1);
    Set("MIDITakeOverMode", 0.9f); // item 3: no such mode
    EXPECT_EQ(mHandle->GetCurrentConfig(false).mGlobalTakeoverMode, 1);
}

TEST_F(ControllerReactions, AKeyPressedWhileLiveIsHeldSetsThenClearsTheSplit)
{
    mHandle->GetParamMappingMgr().SetSlotButtonHeld(0, true);
    PressKey(60, 0.8f);
    EXPECT_FLOAT_EQ(Get("Slot1_LowNote"), 0.0f);
    EXPECT_FLOAT_EQ(Get("Slot1_HighNote"), 59.0f / 127.0f);
    EXPECT_FLOAT_EQ(Get("Slot2_LowNote"), 60.0f / 127.0f);
    EXPECT_FLOAT_EQ(Get("Slot2_HighNote"), 1.0f);
    EXPECT_EQ(mHandle->GetOutputHWDisplay().GetDisplayText(), "Split Point:\nC3");
    EXPECT_TRUE(mHandle->GetParamMappingMgr().IsSlotTransferDone());

    // The same key again, another velocity: both parts span the keyboard.
    PressKey(60, 0.5f);
    EXPECT_FALSE(mHandle->GetSplitLearning().IsSet());
    EXPECT_FLOAT_EQ(Get("Slot1_HighNote"), 1.0f);
    EXPECT_FLOAT_EQ(Get("Slot2_LowNote"), 0.0f);
    EXPECT_EQ(mHandle->GetOutputHWDisplay().GetDisplayText(), "Split Point:\nOff");

    // The same key with the same velocity is a repeat: nothing changes.
    PressKey(60, 0.5f);
    EXPECT_FALSE(mHandle->GetSplitLearning().IsSet());
    EXPECT_FLOAT_EQ(Get("Slot2_LowNote"), 0.0f);
}

TEST_F(ControllerReactions, SpeechReachesThePresetBrowserWhenThereIsOne)
{
    auto* presets = mHandle->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    ASSERT_FALSE(presets->HasPresetBrowserController());
    Set("TextToSpeech", 1.0f); // nothing to tell, and nothing thrown

    ScratchBrowser browser(*presets);
    Set("TextToSpeech", 0.8f);
    EXPECT_TRUE(browser.Get().mSpeechOn);
    Set("TextToSpeech", 0.2f);
    EXPECT_FALSE(browser.Get().mSpeechOn);
}

TEST(ControllerKeyboardDisplay, BrowseResultsFillTwoLinesOfSixteen)
{
    using Name = JuceVelkaroLib::HardwareDisplayName;
    const struct
    {
        const char* what;
        Name record;
        bool modified, bracketed;
        std::string expected;
    } cases[] = {
        {"plain", {"Keys", "Piano"}, false, false, "      Keys      \n     Piano      "},
        {"bracketed", {"Keys", "Piano"}, false, true, "<     Keys     >\n     Piano      "},
        {"long title cut to fit the brackets",
         {"ABCDEFGHIJKLMNOPQRST", "P"},
         false,
         true,
         "<ABCDEFGHIJKLMN>\n       P        "},
        {"modified long name", {"", "0123456789abcdef"}, true, false, "                \n*0123456789abcde"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapperLib::BaseController::FormatHardwareDisplayName(c.record, c.modified, c.bracketed),
                  c.expected)
            << c.what;
}

TEST_F(ControllerReactions, TabButtonsOfTheKeyboardReachTheBrowser)
{
    auto* presets = mHandle->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    ScratchBrowser scratch(*presets);
    auto& browser = scratch.Get();
    Set("ControllerTabSelect2", 1.0f, WrapperLib::MidiControllerOrigin);
    EXPECT_TRUE(browser.mPart1TabHeld);
    EXPECT_FALSE(browser.mLiveTabHeld);
    Set("ControllerTabSelect2", 0.0f, WrapperLib::MidiControllerOrigin);
    EXPECT_FALSE(browser.mPart1TabHeld);
    // The same change from the GUI is no keyboard button.
    Set("ControllerTabSelect1", 1.0f, WrapperLib::HostOrigin);
    EXPECT_FALSE(browser.mLiveTabHeld);
}

TEST_F(ControllerReactions, PartOctavesMoveWithinTheirListAndShowOnTheDisplay)
{
    // Items -2 -1 0 +1 +2, at "-2" to begin with.
    mHandle->ShiftPartOctave(1, 1);
    EXPECT_FLOAT_EQ(Get("Slot1_TransposeOctave"), 0.25f);
    EXPECT_EQ(mHandle->GetOutputHWDisplay().GetDisplayText(), "Part 1 Oct:\n-1");
    EXPECT_TRUE(mHandle->GetParamMappingMgr().IsSlotTransferDone());
    for (int i = 0; i < 6; ++i)
        mHandle->ShiftPartOctave(1, 1);
    EXPECT_FLOAT_EQ(Get("Slot1_TransposeOctave"), 1.0f) << "the octave left its list";
    mHandle->ShiftPartOctave(1, -10);
    EXPECT_FLOAT_EQ(Get("Slot1_TransposeOctave"), 0.0f);
    // Part 2 has no octave parameter here: nothing changes, nothing fails.
    mHandle->ShiftPartOctave(2, 1);
    EXPECT_EQ(mHandle->GetOutputHWDisplay().GetDisplayText(), "Part 1 Oct:\n-2");
}

TEST_F(ControllerReactions, ASplitAtTheLowestKeyStaysOnTheKeyboard)
{
    mHandle->GetParamMappingMgr().SetSlotButtonHeld(0, true);
    PressKey(0, 0.8f);
    EXPECT_FLOAT_EQ(Get("Slot1_HighNote"), 0.0f);
    EXPECT_FLOAT_EQ(Get("Slot2_LowNote"), 0.0f);
    EXPECT_EQ(mHandle->GetOutputHWDisplay().GetDisplayText(), "Split Point:\nC-2");
}

TEST_F(ControllerReactions, KeysLearnNoSplitWithoutLiveHeldOrWhileMidiLearning)
{
    PressKey(60, 0.8f);
    EXPECT_FALSE(mHandle->GetSplitLearning().IsSet());

    mHandle->GetParamMappingMgr().SetSlotButtonHeld(0, true);
    mHandle->SetMidiLearnOn(true);
    PressKey(48, 0.8f);
    EXPECT_FALSE(mHandle->GetSplitLearning().IsSet()) << "a key learned a split while MIDI learn was on";
    EXPECT_FLOAT_EQ(Get("Slot2_LowNote"), 0.0f);
}

TEST_F(ControllerReactions, KeysSendTheirStateToAnNksHost)
{
    UseNksHost();
    PressKey(60, 1.0f);
    PressKey(60, 0.0f);
    ASSERT_EQ(gNksHost.mMessages.size(), 2u);
    EXPECT_EQ(gNksHost.mMessages[0].mSub, NKSHostNotifier::kKeyState);
    EXPECT_EQ(gNksHost.mMessages[0].mPayload, (std::vector<std::uint8_t>{60, 1}));
    EXPECT_EQ(gNksHost.mMessages[1].mPayload, (std::vector<std::uint8_t>{60, 0}));
}

struct KeyLightCase
{
    const char* mLabel;
    // Set in order; only the last change's messages are looked at.
    std::vector<std::pair<const char*, float>> mChanges;
    // Colour per key range [first, last].
    std::vector<std::array<int, 3>> mColours;
};

class ControllerKeyLights : public ControllerReactions, public testing::WithParamInterface<KeyLightCase>
{
};

TEST_P(ControllerKeyLights, ColourTheKeysByZone)
{
    const auto& c = GetParam();
    UseNksHost();
    for (std::size_t i = 0; i < c.mChanges.size(); ++i)
    {
        if (i + 1 == c.mChanges.size())
            gNksHost.mMessages.clear();
        Set(c.mChanges[i].first, c.mChanges[i].second);
    }
    const auto colours = gNksHost.FinalColours();
    for (const auto& range : c.mColours)
        for (int key = range[0]; key <= range[1]; ++key)
            EXPECT_EQ(colours[static_cast<std::size_t>(key)], range[2]) << "key " << key;
}

const KeyLightCase kKeyLights[] = {
    {"SplitAtMiddle", {{"Split Mode", 1.0f}, {"Split Point", 0.5f}}, {{0, 63, 1}, {64, 127, 6}}},
    {"SplitOff", {{"Split Point", 0.5f}, {"Split Mode", 0.0f}}, {{0, 127, 16}}},
    // A lower split at 0 wraps past every key: only the bass keys light.
    {"BassModeWithoutSplits",
     {{"Lower Split", 0.0f}, {"Upper Split", 1.0f}, {"MIDI Mode", 0.25f}},
     {{0, 35, 17}, {36, 48, 10}, {49, 127, 17}}},
    {"BassModeWithSplits",
     {{"Lower Split", 0.3f}, {"Upper Split", 0.5f}, {"MIDI Mode", 0.25f}},
     {{0, 35, 17}, {36, 37, 10}, {38, 63, 1}, {64, 84, 6}, {85, 127, 17}}},
    {"SingleZoneMode", {{"MIDI Mode", 0.75f}}, {{0, 35, 17}, {36, 84, 1}, {85, 127, 17}}},
    {"BassAndGreyKeys",
     {{"Grey Keys", 1.0f}, {"Bass On/Off", 1.0f}},
     {{0, 20, 17}, {21, 59, 1}, {60, 108, 6}, {109, 127, 17}}},
    {"NoteColour", {{"NoteColor6", 3.7f}}, {{5, 5, 3}}},
    // Any split mode other than 0 splits.
    {"SplitModeBelowHalf", {{"Split Point", 0.5f}, {"Split Mode", 0.25f}}, {{0, 63, 1}, {64, 127, 6}}},
    {"BassWithoutGreyKeys",
     {{"Grey Keys", 0.0f}, {"Bass On/Off", 1.0f}},
     {{0, 20, 17}, {21, 47, 1}, {48, 108, 6}, {109, 127, 17}}},
    {"BassOff", {{"Grey Keys", 1.0f}, {"Bass On/Off", 0.0f}}, {{0, 20, 17}, {21, 108, 16}, {109, 127, 17}}},
    // An upper split below the bass keys: the upper zone starts at them.
    {"BassModeWithALowUpperSplit",
     {{"Lower Split", 0.3f}, {"Upper Split", 0.2f}, {"MIDI Mode", 0.25f}},
     {{0, 35, 17}, {36, 84, 6}, {85, 127, 17}}},
    {"PedalMode", {{"MIDI Mode", 0.5f}}, {{0, 35, 17}, {36, 48, 10}, {49, 127, 17}}},
    {"WholeRangeModeAtTheTop", {{"MIDI Mode", 1.0f}}, {{0, 35, 17}, {36, 84, 6}, {85, 127, 17}}},
    {"WholeRangeModeAtTheBottom",
     {{"MIDI Mode", 0.5f}, {"MIDI Mode", 0.0f}},
     {{0, 35, 17}, {36, 84, 6}, {85, 127, 17}}},
};

INSTANTIATE_TEST_SUITE_P(Nks, ControllerKeyLights, testing::ValuesIn(kKeyLights),
                         [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(ControllerReactions, KeyLightsNeedAnNksHost)
{
    mEffect.flags = 0; // an effect without editor is no NKS host
    mNks.setEffect(&mEffect, &NksHostCallback);
    mHandle->SetNKSHostNotifier(&mNks);
    Set("Split Point", 0.5f);
    EXPECT_TRUE(gNksHost.mMessages.empty());
}

// The first playable note's list has no items: it selects the first
// (index 0), so no key is marked unplayable by any change.
TEST_F(ControllerReactions, AFirstPlayableNoteWithoutItemsMarksNoKeyUnplayable)
{
    UseNksHost();
    Set("Cutoff", 0.3f);
    Set("FirstPlayableNote", 1.0f, WrapperLib::InternalOrigin);
    EXPECT_TRUE(gNksHost.mMessages.empty()) << gNksHost.mMessages.size() << " key lights sent";
}

// A data value still ends in the key lights; a note's own colour reads it
// as 0 and says so.
TEST_F(ControllerReactions, ADataValueStillReachesTheKeyLights)
{
    TempRoot root{"tavorin-keylights"};
    LogCapture log(root.GetPath(), "LogInRelease 1\ninternal error\n");
    UseNksHost();
    Set("NoteColor6", 3.0f);
    gNksHost.mMessages.clear();
    mHandle->ParamChanged(Id("NoteColor6"), ParamValue("ab", 2), WrapperLib::HostOrigin);
    ASSERT_EQ(gNksHost.mMessages.size(), 1u);
    EXPECT_EQ(gNksHost.mMessages[0].mPayload, (std::vector<std::uint8_t>{5, 0}));
    EXPECT_TRUE(log.Contains("internal", "error", "GetFloat called on a ParamValue containing data."));
}

TEST_F(ControllerReactions, TouchingAParameterInMapAssignModeCompletesTheAssignment)
{
    auto& mapping = mHandle->GetParamMappingMgr();
    mapping.SetMappingMode(true);
    Set("MapAssignModeOn", 1.0f, WrapperLib::InternalOrigin);
    Set("CurrentMapAssignTargetParamId", -1.0f, WrapperLib::InternalOrigin);

    // A stepped source goes to the edited macro instead: none is edited
    // here, so nothing is assigned.
    mapping.SetMappingSource(static_cast<std::int32_t>(FixtureIds::kWave));
    mHandle->SetLastSelectedParameterId(FixtureIds::kCutoff, false, false);
    EXPECT_FLOAT_EQ(Get("CurrentMapAssignTargetParamId"), -1.0f);
    EXPECT_FLOAT_EQ(Get("MapAssignModeOn"), 1.0f);

    // Touching the mode switch itself assigns nothing.
    mapping.SetMappingSource(static_cast<std::int32_t>(FixtureIds::kVolume));
    mHandle->SetLastSelectedParameterId(Id("MapAssignModeOn"), false, false);
    EXPECT_FLOAT_EQ(Get("MapAssignModeOn"), 1.0f);

    mHandle->SetLastSelectedParameterId(FixtureIds::kCutoff, false, false);
    EXPECT_FLOAT_EQ(Get("CurrentMapAssignTargetParamId"), static_cast<float>(FixtureIds::kCutoff));
    EXPECT_FLOAT_EQ(Get("MapAssignModeOn"), 0.0f) << "map-assign mode stayed on";
    EXPECT_EQ(mapping.GetCurrentTargetId(), static_cast<std::int32_t>(FixtureIds::kCutoff));
}

} // namespace
} // namespace Velkaro::Testing
