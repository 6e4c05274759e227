// ctest-labels: tsan
// Browsing presets and filters from a controller keyboard: the encoders'
// steps, the previous and next buttons and what the display shows.

#include "tests/wrapperlib/EngineLoadParam.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/CenterText.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"
#include "tests/wrapperlib/PluginMessageThread.h"

#include <cstring>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Velkaro::JuceVelkaroLib::HardwareDisplayName;
using Velkaro::Testing::RunOnMessageThread;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParamValue;

// Slot 0 holds only the browsing controls, host-visible, in this order.
namespace BrowsingIds
{
constexpr uint32_t kBrowsePreset = 0;
constexpr uint32_t kBrowseFilter = 1;
constexpr uint32_t kNextPreset = 2;
constexpr uint32_t kSelectPresetTimeout = 3;
constexpr uint32_t kValidatePreset = 4;
constexpr uint32_t kValidateFilter = 5;
constexpr uint32_t kSelectMultiFilter = 6;
constexpr uint32_t kActiveFilterPreset = 7;
constexpr uint32_t kActiveFilterCategory = 8;
constexpr uint32_t kSelectFilterSnapshot = 9;
constexpr uint32_t kClearFilters = 10;
constexpr uint32_t kOctPlus = 11;
constexpr uint32_t kBrowseBack = 12;
// A plain control and the MIDI CC helpers a keyboard's controllers move.
constexpr uint32_t kVolume = 13;
constexpr uint32_t kFirstHelper = 14;
// Then the internal settings.
constexpr uint32_t kTextToSpeech = 0x80000000u;
constexpr uint32_t kFilterDisplay = 0x80000001u;
constexpr uint32_t kLiveTab = 0x80000002u;
constexpr uint32_t kPart1Octave = 0x80000005u;
} // namespace BrowsingIds

int32_t BrowsingInstrument()
{
    static const int32_t index = []
    {
        auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        for (const char* name :
             {"Browse Preset", "Browse Filter", "Next Preset", "Select Preset Timeout", "Validate Preset",
              "Validate Filter", "Select Multi Filter", "Active Filter Preset", "Active Filter Category",
              "Select MyrvanMk2 Filter", "Clear Filters", "Oct Plus", "Browse Back"})
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(64.0f / 127.0f);
            tables.AddVstDescriptor(d, false);
        }
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = "Volume";
            d.mDefaultValue = ParamValue(0.8f);
            tables.AddVstDescriptor(d, false);
        }
        for (int i = 0; i < 2080; ++i)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = "MIDI CC helper " + std::to_string(i);
            d.mDefaultValue = ParamValue(0.0f);
            d.mSavedInState = 0;
            tables.AddVstDescriptor(d, true);
        }
        const auto internal = [&tables](const char* name, std::vector<std::string> items)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(0.0f);
            d.mSavedInState = d.mSavedInPreset = 0;
            if (!items.empty())
            {
                d.mIsList = true;
                d.CreateItemList(tables).mItemNames = std::move(items);
            }
            tables.AddInternalDescriptor(d);
        };
        internal("TextToSpeech", {});
        internal("Hardware MyrvanMk2 Filter Display", {"Bass", "Keys", "Pads", "Leads"});
        for (const char* name : {"ControllerTabSelect1", "ControllerTabSelect2", "ControllerTabSelect3"})
            internal(name, {});
        internal("Slot1_TransposeOctave", {"-1", "0", "+1"});
        Velkaro::Testing::AddEngineLoadParam(tables);
        return static_cast<int32_t>(at);
    }();
    return index;
}

class BrowsingController final : public Velkaro::WrapperLib::BaseController
{
public:
    Velkaro::WrapperLib::HostKind GetHostKind() const override { return mHostKind.load(); }
    // The message thread's tick reads it too.
    std::atomic<Velkaro::WrapperLib::HostKind> mHostKind{Velkaro::WrapperLib::HostKind::Unknown};

protected:
    bool LoadContents() override
    {
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, BrowsingInstrument());
    }
};

// Keeps what would have been spoken.
class BrowsingSpeech final : public Velkaro::JuceVelkaroLib::ITextToSpeechManager
{
public:
    explicit BrowsingSpeech(std::vector<std::string>& spoken) : mSpoken(spoken) {}
    void SpeakText(const std::string& text) override { mSpoken.push_back(text); }
    std::vector<std::string>& mSpoken;
};

// A browser with a fixed answer to every step, recording the steps.
class CannedBrowser final : public Velkaro::JuceVelkaroLib::PresetBrowserController
{
public:
    explicit CannedBrowser(Velkaro::JuceVelkaroLib::IPresetManager* presets)
        : PresetBrowserController("", presets, {})
    {
    }
    ~CannedBrowser() override { StopBackgroundWork(); }
    HardwareDisplayName BrowsePresets(int32_t step, float) override
    {
        mSteps.push_back(step);
        return {"Bass", "Deep " + std::to_string(step)};
    }
    HardwareDisplayName StepFilter(int32_t step, float) override
    {
        mSteps.push_back(10 * step);
        return {"Types", "Pads"};
    }
    std::pair<HardwareDisplayName, bool> SelectNextPreset(bool) override
    {
        ++mNext;
        return {};
    }
    HardwareDisplayName GetHighlightedDisplayName() const override { return {"Bass", "Deep"}; }
    bool IsPlaylistModeActive() const override { return mPlaylist; }
    void ValidateHighlighted() override { ++mValidated; }
    HardwareDisplayName ActivateFilter(bool) override
    {
        ++mValidated;
        return {"Types", "Pads"};
    }
    HardwareDisplayName ResetNavigation() override
    {
        ++mActivated;
        PresetBrowserController::ResetNavigation();
        return {mActiveTitle, "Piano"};
    }
    HardwareDisplayName ActivateFilterCategory() override
    {
        ++mActivated;
        PresetBrowserController::ActivateFilterCategory();
        return {"Category", "Keys"};
    }
    std::string GetPlaylistEntryLabel(bool numbered) override { return numbered ? "3 Deep" : "Deep"; }
    std::string GetPlaylistEntrySection() override { return "Set 1"; }
    bool SelectHardwareFilter(int32_t filterIndex, int32_t snapshot) override
    {
        mSnapshots.emplace_back(filterIndex, snapshot);
        return true;
    }
    void ResetFilters(bool) override { ++mCleared; }

    std::vector<int32_t> mSteps;
    int mNext = 0;
    bool mPlaylist = false;
    int mValidated = 0;
    int mActivated = 0;
    int mCleared = 0;
    std::string mActiveTitle = "Keys";
    std::vector<std::pair<int32_t, int32_t>> mSnapshots;
};

class HardwareBrowsingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Velkaro::Testing::ProgramTempRoot("tavorin-browsing"); }

    void SetUp() override
    {
        mPlugin = new BrowsingController();
        ASSERT_EQ(mPlugin->initialize(nullptr), Steinberg::kResultOk);
        // The browser's timers run on the message thread: it is made, and
        // every case runs, there too, as in an editor.
        RunOnMessageThread(
            [this]
            {
                auto* presets = mPlugin->GetPresetManager();
                ASSERT_NE(presets, nullptr);
                auto browser = std::make_unique<CannedBrowser>(presets);
                mBrowser = browser.get();
                presets->SetPresetBrowserController(std::move(browser));
                mBrowser->SetTextToSpeechManager(std::make_unique<BrowsingSpeech>(mSpoken));
                mBrowser->mSpeechOn = true;
            });
        ASSERT_NE(mBrowser, nullptr);
    }
    void TearDown() override
    {
        mPlugin->terminate();
        mPlugin->release();
    }
    void Turn(uint32_t id, float value)
    {
        ParamValue v(value);
        mPlugin->SetParamValue(Velkaro::WrapperLib::MidiControllerOrigin, id, v);
    }
    std::string Shown() const { return mPlugin->GetOutputHWDisplay().GetDisplayText(); }
    // The user folder the tests write their presets into, emptied first: the
    // presets folder lives as long as the test program, so a folder another
    // case filled would add to this case's results.
    std::string FreshUserPresetFolder(const std::string& instrument) const
    {
        const std::string folder =
            mPlugin->GetPresetManager()->mPresetsRootFolder + "/" + instrument + "/User/Tests";
        std::filesystem::remove_all(folder);
        return folder;
    }
    void UseControllers(const std::string& xml)
    {
        const std::string path = mRoot.GetPath().string() + "/models.prefmidi.xml";
        std::ofstream(path) << xml;
        ASSERT_TRUE(
            mPlugin->GetOutputMidiManager()->LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-browsing-files"};
    BrowsingController* mPlugin = nullptr;
    CannedBrowser* mBrowser = nullptr;
    std::vector<std::string> mSpoken;
};

TEST_F(HardwareBrowsingTest, EncoderTurnsStepTheBrowserAndRestAgain)
{
    RunOnMessageThread(
        [&]
        {
            const float centre = 64.0f / 127.0f;
            struct Case
            {
                uint32_t id;
                float value;
                std::vector<int32_t> steps;
                std::string shown;
            };
            const std::string filterText = "<" + Velkaro::WrapperLib::CenterText("Types", 14) + ">\n" +
                                           Velkaro::WrapperLib::CenterText("Pads", 16);
            const Case cases[] = {
                {BrowsingIds::kBrowsePreset, 66.0f / 127.0f, {1}, "Preset:\n Deep 1"},
                {BrowsingIds::kBrowsePreset, 60.0f / 127.0f, {-1}, "Preset:\n Deep -1"},
                {BrowsingIds::kBrowsePreset, centre, {}, ""},
                {BrowsingIds::kBrowseFilter, 70.0f / 127.0f, {10}, filterText},
            };
            for (const Case& c : cases)
            {
                mBrowser->mSteps.clear();
                mPlugin->GetOutputHWDisplay().SendDisplayText("");
                Turn(c.id, c.value);
                EXPECT_EQ(mBrowser->mSteps, c.steps) << c.value;
                EXPECT_EQ(Shown(), c.shown) << c.value;
                // The encoder's parameter is back at rest for the next turn.
                EXPECT_FLOAT_EQ(mPlugin->GetParamValue(c.id), centre) << c.value;
            }
        });
}

TEST_F(HardwareBrowsingTest, GenericControllersStepByTheDirectionOfTheirControl)
{
    RunOnMessageThread(
        [&]
        {
            const std::string path = mRoot.GetPath().string() + "/controllers.prefmidi.xml";
            std::ofstream(path) << R"(<rootnode><defaultcontroller name="Generic MIDI Controller"/>
                <controller name="KB" midiname="KB"/></rootnode>)";
            ASSERT_TRUE(
                mPlugin->GetOutputMidiManager()->LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
            ASSERT_EQ(mPlugin->GetOutputMidiManager()->GetCurrentControllerName(), "Generic MIDI Controller");
            struct Case
            {
                float value;
                std::vector<int32_t> steps;
            };
            // The last values are kept for the whole process: the first turn here
            // may step or only set the reference.
            Turn(BrowsingIds::kBrowseFilter, 0.3f);
            const Case cases[] = {{0.5f, {1}}, {0.2f, {-1}}, {0.2f, {-1}}, {0.9f, {1}}};
            for (const Case& c : cases)
            {
                mBrowser->mSteps.clear();
                Turn(BrowsingIds::kBrowseFilter, c.value);
                EXPECT_EQ(mBrowser->mSteps.size(), c.steps.size()) << c.value;
                if (!c.steps.empty() && !mBrowser->mSteps.empty())
                    EXPECT_EQ(mBrowser->mSteps[0], 10 * c.steps[0]) << c.value;
            }
        });
}

TEST_F(HardwareBrowsingTest, OneEncoderControllersBrowseWhatTheBrowserBrowses)
{
    RunOnMessageThread(
        [&]
        {
            const std::string path = mRoot.GetPath().string() + "/controllers.prefmidi.xml";
            std::ofstream(path) << R"(<rootnode><defaultcontroller name="One"/>
                <controller name="One" midiname="One"><flags fix_browsing_params="1"/></controller>
                <controller name="Two" midiname="Two"/></rootnode>)";
            auto& hardware = *mPlugin->GetOutputMidiManager();
            ASSERT_TRUE(hardware.LoadControllersFile(path, mPlugin->GetFunParamNameToId(0)));
            struct Case
            {
                const char* controller;
                bool filterBrowsing;
                uint32_t id;
                int32_t step; // 1: presets stepped, 10: filters stepped
            };
            const Case cases[] = {
                {"One", false, BrowsingIds::kBrowseFilter, 1},  {"One", false, BrowsingIds::kBrowsePreset, 1},
                {"One", true, BrowsingIds::kBrowsePreset, 10},  {"One", true, BrowsingIds::kBrowseFilter, 10},
                {"Two", false, BrowsingIds::kBrowseFilter, 10}, {"Two", true, BrowsingIds::kBrowsePreset, 1},
            };
            int turn = 0;
            for (const Case& c : cases)
            {
                SCOPED_TRACE(testing::Message()
                             << c.controller << " filters " << c.filterBrowsing << " id " << c.id);
                hardware.SetCurrentControllerByName(c.controller);
                mBrowser->mFilterBrowsing = c.filterBrowsing;
                mBrowser->mSteps.clear();
                // A new value each time, so that every turn is a change.
                Turn(c.id, static_cast<float>(65 + turn++ % 8) / 127.0f);
                EXPECT_EQ(mBrowser->mSteps, std::vector<int32_t>{c.step});
            }
        });
}

TEST_F(HardwareBrowsingTest, NextButtonSelectsAndShowsTheHighlightedPreset)
{
    RunOnMessageThread(
        [&]
        {
            Turn(BrowsingIds::kNextPreset, 1.0f);
            EXPECT_EQ(mBrowser->mNext, 1);
            EXPECT_TRUE(mBrowser->mNextHeld);
            EXPECT_EQ(Shown(), "<" + Velkaro::WrapperLib::CenterText("Bass", 14) + ">\n" +
                                   Velkaro::WrapperLib::CenterText("Deep", 16));
            Turn(BrowsingIds::kNextPreset, 0.0f);
            EXPECT_EQ(mBrowser->mNext, 1);
            EXPECT_FALSE(mBrowser->mNextHeld);
        });
}

std::string DisplayLines(const std::string& title, const std::string& name, bool bracketed)
{
    using Velkaro::WrapperLib::CenterText;
    return (bracketed ? "<" + CenterText(title, 14) + ">" : CenterText(title, 16)) + "\n" +
           CenterText(name, 16);
}

TEST_F(HardwareBrowsingTest, TimedSelectionStepsTheHighlightAndRests)
{
    RunOnMessageThread(
        [&]
        {
            const float centre = 64.0f / 127.0f;
            struct Case
            {
                float value;
                std::vector<int32_t> steps;
            };
            const Case cases[] = {{70.0f / 127.0f, {1}}, {10.0f / 127.0f, {-1}}, {centre, {}}, {0.0f, {}}};
            for (const Case& c : cases)
            {
                mBrowser->mSteps.clear();
                Turn(BrowsingIds::kSelectPresetTimeout, c.value);
                EXPECT_EQ(mBrowser->mSteps, c.steps) << c.value;
                EXPECT_FLOAT_EQ(mPlugin->GetParamValue(BrowsingIds::kSelectPresetTimeout),
                                c.steps.empty() ? c.value : centre)
                    << c.value;
            }
        });
}

TEST_F(HardwareBrowsingTest, PlaylistBrowsingShowsTheEntryUnderItsSection)
{
    RunOnMessageThread(
        [&]
        {
            mBrowser->mPlaylist = true;
            Turn(BrowsingIds::kBrowsePreset, 66.0f / 127.0f);
            EXPECT_EQ(Shown(), DisplayLines("Bass", "Deep 1", false));
        });
}

TEST_F(HardwareBrowsingTest, ValidateButtonsLoadOnPressAndTellOnRelease)
{
    RunOnMessageThread(
        [&]
        {
            struct Case
            {
                const char* what;
                uint32_t id;
                float value;
                bool playlist;
                int validated;
                std::string shown;
            };
            const std::string loaded = mBrowser->GetLoadedPresetDisplayText();
            const Case cases[] = {
                {"preset press", BrowsingIds::kValidatePreset, 1.0f, false, 1, ""},
                {"preset release", BrowsingIds::kValidatePreset, 0.0f, false, 0, loaded},
                {"preset release in a playlist", BrowsingIds::kValidatePreset, 0.0f, true, 0,
                 DisplayLines("Set 1", "3 Deep", false)},
                {"filter press", BrowsingIds::kValidateFilter, 1.0f, false, 1,
                 DisplayLines("Types", "Pads", true)},
                {"filter release", BrowsingIds::kValidateFilter, 0.0f, false, 0,
                 DisplayLines("Bass", "Deep", true)},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.what);
                mBrowser->mValidated = 0;
                mBrowser->mPlaylist = c.playlist;
                mPlugin->GetOutputHWDisplay().SendDisplayText("");
                Turn(c.id, c.value);
                EXPECT_EQ(mBrowser->mValidated, c.validated);
                EXPECT_EQ(Shown(), c.shown);
                if (c.id == BrowsingIds::kValidatePreset)
                    EXPECT_EQ(mBrowser->mValidateHeld, c.value > 0.0f);
            }
            // A validated filter is announced with its title as the context.
            EXPECT_EQ(mBrowser->mSpokenPrefix, "Browsing Types, ");
            EXPECT_NE(std::find(mSpoken.begin(), mSpoken.end(), "Browsing Types,  Pads"), mSpoken.end());
        });
}

TEST_F(HardwareBrowsingTest, HoldingAValidateButtonLikesOrUnlikesTheCurrentPreset)
{
    RunOnMessageThread(
        [&]
        {
            auto* presets = mPlugin->GetPresetManager();
            presets->GetCurrentPresetRef().mId.mName = "Warm Pad";
            struct Case
            {
                const char* what;
                bool press;
                std::chrono::milliseconds hold;
                bool filterBrowsing;
                bool liked;
                std::vector<std::string> spoken;
            };
            const Case cases[] = {
                {"short press", true, std::chrono::milliseconds(0), false, false, {}},
                {"release without a press", false, std::chrono::milliseconds(0), false, false, {}},
                {"long press", true, std::chrono::milliseconds(1050), false, true, {"Preset Warm Pad liked"}},
                {"long press while browsing filters", true, std::chrono::milliseconds(1050), true, true, {}},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.what);
                mSpoken.clear();
                mBrowser->mFilterBrowsing = c.filterBrowsing;
                if (c.press)
                    Turn(BrowsingIds::kValidateFilter, 1.0f);
                std::this_thread::sleep_for(c.hold);
                Turn(BrowsingIds::kValidateFilter, 0.0f);
                EXPECT_EQ(presets->IsCurrentPresetLiked(), c.liked);
                std::vector<std::string> liking;
                for (const std::string& text : mSpoken)
                    if (text.find("liked") != std::string::npos)
                        liking.push_back(text);
                EXPECT_EQ(liking, c.spoken);
            }
        });
}

TEST_F(HardwareBrowsingTest, BothActiveFilterButtonsOpenTheSpeechMenu)
{
    RunOnMessageThread(
        [&]
        {
            int opened = 0;
            int closed = 0;
            mBrowser->mOpenSpeechMenuSignal.connect([&opened] { ++opened; });
            mBrowser->mCloseSpeechMenuSignal.connect([&closed] { ++closed; });
            const uint32_t preset = BrowsingIds::kActiveFilterPreset;
            const uint32_t category = BrowsingIds::kActiveFilterCategory;
            const uint32_t browse = BrowsingIds::kBrowsePreset;
            const uint32_t validate = BrowsingIds::kValidatePreset;
            const float up = 66.0f / 127.0f;
            const float down = 60.0f / 127.0f;
            struct Step
            {
                const char* what;
                uint32_t id;
                float value;
                bool open;
                bool armed;
                float speech; // the "TextToSpeech" value after the step
                std::string shown;
            };
            const Step steps[] = {
                {"one button alone", preset, 1.0f, false, false, 0.0f, "Preset:\n Keys"},
                {"the other one with it", category, 1.0f, true, false, 0.0f, "BS Settings\nSpeech"},
                {"a turn while waiting", browse, up, true, false, 0.0f, "BS Settings\nSpeech"},
                {"validate pressed", validate, 1.0f, true, false, 0.0f, "BS Settings\nSpeech"},
                {"validate released: editing", validate, 0.0f, true, true, 0.0f, "BS Settings\nSpeech: Off"},
                {"turned up", browse, up, true, true, 1.0f, "BS Settings\nSpeech: On"},
                {"turned down", browse, down, true, true, 0.0f, "BS Settings\nSpeech: Off"},
                {"validate pressed again", validate, 1.0f, true, true, 0.0f, "BS Settings\nSpeech: Off"},
                {"validate released: closed", validate, 0.0f, false, false, 0.0f, "loaded"},
                {"buttons released", preset, 0.0f, false, false, 0.0f, "loaded"},
                {"", category, 0.0f, false, false, 0.0f, "loaded"},
                {"category alone", category, 1.0f, false, false, 0.0f,
                 DisplayLines("Category", "Keys", true)},
                {"preset with it", preset, 1.0f, true, false, 0.0f, "BS Settings\nSpeech"},
                {"preset released", preset, 0.0f, true, false, 0.0f, "BS Settings\nSpeech"},
                {"a press closes it", preset, 1.0f, false, false, 0.0f, "BS Settings\nSpeech"},
            };
            int activated = 0;
            for (const Step& s : steps)
            {
                SCOPED_TRACE(s.what);
                const int before = mBrowser->mActivated;
                Turn(s.id, s.value);
                EXPECT_EQ(mPlugin->GetHardwareBrowsing().IsSpeechMenuOpen(), s.open);
                EXPECT_EQ(mPlugin->GetHardwareBrowsing().IsSpeechMenuArmed(), s.armed);
                EXPECT_FLOAT_EQ(mPlugin->GetParamValue(BrowsingIds::kTextToSpeech), s.speech);
                EXPECT_EQ(Shown(), s.shown == "loaded" ? mBrowser->GetLoadedPresetDisplayText() : s.shown);
                activated += mBrowser->mActivated - before;
            }
            // The menu's own turns never browse.
            EXPECT_TRUE(mBrowser->mSteps.empty());
            EXPECT_EQ(activated, 4);
            EXPECT_EQ(opened, 2);
            EXPECT_EQ(closed, 2);
        });
}

TEST_F(HardwareBrowsingTest, ActivatingPresetsShowsTheLabelAndACutTitle)
{
    RunOnMessageThread(
        [&]
        {
            struct Case
            {
                std::string title;
                bool playlist;
                std::string shown;
            };
            const Case cases[] = {
                {"Keys", false, "Preset:\n Keys"},
                {"Seventeen Letters", false, "Preset:\n Seventeen Lette"},
                {"Keys", true, ""},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.title);
                mBrowser->mActiveTitle = c.title;
                mBrowser->mPlaylist = c.playlist;
                mPlugin->GetOutputHWDisplay().SendDisplayText("");
                Turn(BrowsingIds::kActiveFilterPreset, 1.0f);
                Turn(BrowsingIds::kActiveFilterPreset, 0.0f);
                EXPECT_EQ(Shown(), c.shown);
                EXPECT_FALSE(mBrowser->mFilterBrowsing);
            }
        });
}

TEST_F(HardwareBrowsingTest, SnapshotButtonsSelectTheFilterOfTheKeyboardDisplay)
{
    RunOnMessageThread(
        [&]
        {
            struct Case
            {
                float value;
                float display;
                std::vector<std::pair<int32_t, int32_t>> selected; // (filter item, snapshot)
            };
            const Case cases[] = {
                {3.0f / 128.0f, 0.6f, {{2, 2}}},
                {2.0f / 128.0f, 0.6f, {}},
                {1.0f / 128.0f, 1.0f, {{3, 1}}},
                {1.0f, 0.0f, {{0, 64}}},
            };
            for (const Case& c : cases)
            {
                mBrowser->mSnapshots.clear();
                ParamValue display(c.display);
                mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, BrowsingIds::kFilterDisplay,
                                       display);
                Turn(BrowsingIds::kSelectFilterSnapshot, c.value);
                EXPECT_EQ(mBrowser->mSnapshots, c.selected) << c.value;
            }
        });
}

// The keyboard's filter display shows an item by its place in the list of
// four: first 0, last 1.
TEST_F(HardwareBrowsingTest, TheFilterDisplayTakesTheItemsPlaceInItsList)
{
    RunOnMessageThread(
        [&]
        {
            const struct
            {
                int item;
                float value;
            } cases[] = {{0, 0.0f}, {1, 1.0f / 3.0f}, {3, 1.0f}};
            for (const auto& c : cases)
            {
                mPlugin->GetPresetManager()->SetHardwareFilterDisplay(c.item);
                std::uint32_t size = 0;
                const void* data = nullptr;
                mPlugin->GetParamData(BrowsingIds::kFilterDisplay, &size, &data);
                ASSERT_EQ(size, sizeof(float));
                float value = 0.0f;
                std::memcpy(&value, data, sizeof(float));
                EXPECT_FLOAT_EQ(value, c.value) << c.item;
            }
        });
}

TEST_F(HardwareBrowsingTest, AMultiFilterSwitchTheBrowserRefusesSpringsBack)
{
    RunOnMessageThread(
        [&]
        {
            struct Case
            {
                float value;
                float after;
            };
            for (const Case& c : {Case{1.0f, 0.0f}, Case{0.7f, 0.0f}, Case{0.3f, 0.3f}})
            {
                Turn(BrowsingIds::kSelectMultiFilter, c.value);
                EXPECT_FLOAT_EQ(mPlugin->GetParamValue(BrowsingIds::kSelectMultiFilter), c.after) << c.value;
            }
        });
}

TEST_F(HardwareBrowsingTest, ABrowserDialogStopsBrowsingButNotTheOtherButtons)
{
    RunOnMessageThread(
        [&]
        {
            juce::Component dialog;
            mBrowser->SetBlockingPopups(nullptr, &dialog);
            struct Case
            {
                bool showing;
                int browsed; // steps, validations and activations
                int cleared;
            };
            for (const Case& c : {Case{true, 0, 1}, Case{false, 3, 1}})
            {
                SCOPED_TRACE(c.showing);
                dialog.setVisible(c.showing);
                mBrowser->mSteps.clear();
                mBrowser->mValidated = mBrowser->mActivated = mBrowser->mCleared = 0;
                Turn(BrowsingIds::kBrowsePreset, 66.0f / 127.0f);
                Turn(BrowsingIds::kValidatePreset, 1.0f);
                Turn(BrowsingIds::kValidatePreset, 0.0f);
                Turn(BrowsingIds::kActiveFilterCategory, 1.0f);
                Turn(BrowsingIds::kActiveFilterCategory, 0.0f);
                Turn(BrowsingIds::kClearFilters, 1.0f);
                Turn(BrowsingIds::kClearFilters, 0.0f);
                EXPECT_EQ(static_cast<int>(mBrowser->mSteps.size()) + mBrowser->mValidated +
                              mBrowser->mActivated,
                          c.browsed);
                EXPECT_EQ(mBrowser->mCleared, c.cleared);
            }
            // Views detached, the dialog is forgotten.
            dialog.setVisible(true);
            mBrowser->SetViewsAttached(false);
            EXPECT_FALSE(mBrowser->IsPopupShowing());
        });
}

// Until the speech menu first closes its switch stays armed, and every
// controller shows the parameters it moves; afterwards only one whose
// description asks for it.
TEST_F(HardwareBrowsingTest, MovedParametersShowWhileTheSpeechSwitchIsArmedOrTheControllerAsks)
{
    RunOnMessageThread(
        [&]
        {
            struct Case
            {
                bool displayValues;
                bool closeSpeechMenu; // press one active-filter button alone first
                bool shown;
            };
            const Case cases[] = {
                {false, false, true},
                {false, true, false},
                {true, true, true},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(testing::Message() << c.displayValues << c.closeSpeechMenu);
                UseControllers(
                    std::string("<rootnode><defaultcontroller name=\"KB\"/><controller name=\"KB\" "
                                "midiname=\"KB out\"><flags display_values=\"") +
                    (c.displayValues ? "1" : "0") + "\"/></controller></rootnode>");
                mPlugin->GetOutputMidiManager()->SetCurrentControllerByName("KB");
                if (c.closeSpeechMenu)
                {
                    Turn(BrowsingIds::kActiveFilterCategory, 1.0f);
                    Turn(BrowsingIds::kActiveFilterCategory, 0.0f);
                }
                EXPECT_EQ(mPlugin->GetHardwareBrowsing().IsSpeechMenuArmed(), !c.closeSpeechMenu);
                ASSERT_TRUE(mPlugin->SetMIDICCAssigned(BrowsingIds::kVolume, 7, 0, false, true));
                mPlugin->GetOutputHWDisplay().SendDisplayText("");
                mPlugin->setParamNormalized(BrowsingIds::kFirstHelper + 7, 0.25);
                EXPECT_EQ(Shown().rfind("Volume:\n", 0) == 0, c.shown) << Shown();
            }
        });
}

// A keyboard's browsing control reaches the plug-in as a MIDI controller the
// host passes on: the display keeps what the control browsed to, not the
// control's own name and value.
TEST_F(HardwareBrowsingTest, ABrowsingControlMovedByItsControllerKeepsItsResultOnTheDisplay)
{
    RunOnMessageThread(
        [&]
        {
            UseControllers(R"(<rootnode><defaultcontroller name="KB"/>
                <controller name="KB" midiname="KB out"><flags display_values="1"/></controller></rootnode>)");
            struct Case
            {
                uint32_t id;
                int32_t controller;
                double value;
                std::string shown;
            };
            const std::string filterText = "<" + Velkaro::WrapperLib::CenterText("Types", 14) + ">\n" +
                                           Velkaro::WrapperLib::CenterText("Pads", 16);
            const Case cases[] = {
                {BrowsingIds::kBrowsePreset, 20, 66.0 / 127.0, "Preset:\n Deep 1"},
                {BrowsingIds::kBrowseFilter, 21, 70.0 / 127.0, filterText},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.controller);
                ASSERT_TRUE(mPlugin->SetMIDICCAssigned(c.id, c.controller, 0, false, true));
                mPlugin->GetOutputHWDisplay().SendDisplayText("");
                mPlugin->setParamNormalized(BrowsingIds::kFirstHelper + static_cast<uint32_t>(c.controller),
                                            c.value);
                EXPECT_EQ(Shown(), c.shown);
                EXPECT_EQ(mPlugin->GetOutputHWDisplay().GetAwaitedTextParamId(), -1);
            }
            // Any other control the keyboard moves is still shown by name and value.
            ASSERT_TRUE(mPlugin->SetMIDICCAssigned(BrowsingIds::kVolume, 7, 0, false, true));
            mPlugin->setParamNormalized(BrowsingIds::kFirstHelper + 7, 0.25);
            EXPECT_EQ(Shown().rfind("Volume:\n", 0), 0u) << Shown();
        });
}

TEST_F(HardwareBrowsingTest, SlowEncoderModelsNeedFiveStepsOneWay)
{
    RunOnMessageThread(
        [&]
        {
            UseControllers(R"(<rootnode><defaultcontroller name="Fast"/>
                <controller name="Slow" midiname="Slow"><flags slow_browse_encoder="1"/></controller>
                <controller name="Fast" midiname="Fast"/></rootnode>)");
            struct Case
            {
                const char* controller;
                std::vector<int32_t> deltas;
                std::vector<int32_t> steps;
            };
            const Case cases[] = {
                {"Slow", {1, 1, 1, 1, 1}, {0, 0, 0, 0, 1}},
                {"Slow", {1, 1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, -1}},
                {"Slow", {-3, -1, -1, -1, -1, 5, 1, 1, 1, 1}, {0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
                {"Fast", {1, -5, 0}, {1, -1, 0}},
            };
            auto& hardware = *mPlugin->GetOutputMidiManager();
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.controller);
                hardware.SetCurrentControllerByName(c.controller);
                std::vector<int32_t> steps;
                for (const int32_t delta : c.deltas)
                    steps.push_back(mPlugin->GetHardwareBrowsing().GetEncoderSteps(delta));
                EXPECT_EQ(steps, c.steps);
            }
            // Through the encoder: only the fifth turn browses.
            hardware.SetCurrentControllerByName("Slow");
            mBrowser->mSteps.clear();
            for (int turn = 0; turn < 5; ++turn)
                Turn(BrowsingIds::kBrowsePreset, 65.0f / 127.0f);
            EXPECT_EQ(mBrowser->mSteps, std::vector<int32_t>{1});
        });
}

TEST_F(HardwareBrowsingTest, ToggleModelsUnderTheirHostTurnEveryMessageIntoAToggle)
{
    RunOnMessageThread(
        [&]
        {
            UseControllers(R"(<rootnode><defaultcontroller name="Plain"/>
                <controller name="Toggle" midiname="Toggle"><flags emulate_toggle_buttons="1"/></controller>
                <controller name="Plain" midiname="Plain"/></rootnode>)");
            using Velkaro::WrapperLib::HostKind;
            struct Case
            {
                const char* controller;
                HostKind host;
                uint32_t button; // a button of its own for each case: the states are the process's
                std::vector<float> values;
                std::vector<float> seen;
            };
            const Case cases[] = {
                {"Toggle", HostKind::Bitwig, 9001, {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 0.0f}},
                {"Toggle", HostKind::Unknown, 9002, {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
                {"Plain", HostKind::Bitwig, 9003, {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
            };
            auto& hardware = *mPlugin->GetOutputMidiManager();
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.controller);
                hardware.SetCurrentControllerByName(c.controller);
                mPlugin->mHostKind = c.host;
                std::vector<float> seen;
                for (const float value : c.values)
                    seen.push_back(mPlugin->EmulateToggleButton(c.button, value));
                EXPECT_EQ(seen, c.seen);
            }
            // A validate button sending only presses: press, then release.
            hardware.SetCurrentControllerByName("Toggle");
            mPlugin->mHostKind = HostKind::Bitwig;
            mBrowser->mValidated = 0;
            Turn(BrowsingIds::kValidateFilter, 1.0f);
            Turn(BrowsingIds::kValidateFilter, 1.0f);
            EXPECT_EQ(mBrowser->mValidated, 1);
            EXPECT_EQ(Shown(), DisplayLines("Bass", "Deep", true));
        });
}

TEST_F(HardwareBrowsingTest, TabButtonsAndSteppedPresetsAreSpoken)
{
    RunOnMessageThread(
        [&]
        {
            Turn(BrowsingIds::kLiveTab, 1.0f);
            EXPECT_TRUE(mBrowser->mLiveTabHeld);
            Turn(BrowsingIds::kLiveTab, 0.0f);
            EXPECT_FALSE(mBrowser->mLiveTabHeld);
            Turn(BrowsingIds::kNextPreset, 1.0f);
            EXPECT_EQ(mSpoken, (std::vector<std::string>{"Select Live", "Browsing Bass,  Deep"}));
        });
}

TEST_F(HardwareBrowsingTest, OctaveButtonsMoveOnlyThePartWhoseTabIsHeld)
{
    RunOnMessageThread(
        [&]
        {
            struct Case
            {
                bool part1Held;
                float octave;
                std::vector<std::string> spoken;
            };
            const Case cases[] = {
                {false, 0.0f, {}}, {true, 0.5f, {"Octave Part 1 0"}}, {true, 1.0f, {"Octave Part 1 +1"}}};
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.octave);
                mSpoken.clear();
                mPlugin->GetParamMappingMgr().SetSlotButtonHeld(1, c.part1Held);
                Turn(BrowsingIds::kOctPlus, 1.0f);
                Turn(BrowsingIds::kOctPlus, 0.0f);
                EXPECT_FLOAT_EQ(mPlugin->GetParamValue(BrowsingIds::kPart1Octave), c.octave);
                EXPECT_EQ(mSpoken, c.spoken);
            }
        });
}

// The plug-in object's own browser over presets on disk: the keyboard
// browses, loads what it validates, steps to the next preset, and a load
// into a part slot stops its timed selection.
TEST_F(HardwareBrowsingTest, TheKeyboardBrowsesAndLoadsThePresetsOnDisk)
{
    using namespace Velkaro::JuceVelkaroLib;
    RunOnMessageThread(
        [&]
        {
            auto* presets = mPlugin->GetPresetManager();
            const std::string instrument = GetInstrumentName(53);
            const std::string folder = FreshUserPresetFolder(instrument);
            for (const auto& [name, volume] : {std::pair{"Amber", 0.2f}, std::pair{"Birch", 0.6f}})
            {
                PresetData preset;
                preset.mId.mName = name;
                preset.mId.mInstrumentId = 53;
                preset.mParameterValues = {{"Volume", volume}};
                ASSERT_TRUE(IPresetManager::WritePresetFile(folder + "/" + name, preset));
            }
            presets->SetPresetBrowserController(
                std::make_unique<PresetBrowserController>("", presets, std::vector<std::string>{instrument}));
            mBrowser = nullptr;
            auto& browser = presets->GetPresetBrowserController();
            ASSERT_TRUE(browser.WaitForDatabase(Velkaro::Testing::kWaitBound));
            ASSERT_EQ(browser.GetResultIds().size(), 2u);

            // From no highlight the walk starts on the first result and
            // goes round past the last.
            Turn(BrowsingIds::kBrowsePreset, 66.0f / 127.0f);
            EXPECT_EQ(Shown(), "Preset:\n Birch");
            Turn(BrowsingIds::kBrowsePreset, 66.0f / 127.0f);
            EXPECT_EQ(Shown(), "Preset:\n Amber");
            Turn(BrowsingIds::kValidatePreset, 1.0f);
            EXPECT_EQ(presets->GetCurrentPreset().mId.mName, "Amber");
            EXPECT_FLOAT_EQ(mPlugin->GetParamValue(BrowsingIds::kVolume), 0.2f);
            Turn(BrowsingIds::kValidatePreset, 0.0f);
            EXPECT_EQ(Shown(), instrument + "\nAmber");

            Turn(BrowsingIds::kNextPreset, 1.0f);
            Turn(BrowsingIds::kNextPreset, 0.0f);
            EXPECT_EQ(presets->GetCurrentPreset().mId.mName, "Birch");
            EXPECT_FLOAT_EQ(mPlugin->GetParamValue(BrowsingIds::kVolume), 0.6f);
            EXPECT_EQ(Shown(), DisplayLines("Tests", "Birch", true));

            Turn(BrowsingIds::kSelectPresetTimeout, 10.0f / 127.0f);
            EXPECT_EQ(browser.GetHighlightedDisplayName().name, "Amber");
            EXPECT_TRUE(browser.isTimerRunning(PresetBrowserController::kSelectionTimer));
            presets->SetCurrentSlot(1);
            mPlugin->NotifySlotChanged(Velkaro::WrapperLib::PresetLoadOrigin, 1);
            presets->SetCurrentSlot(0);
            EXPECT_FALSE(browser.isTimerRunning(PresetBrowserController::kSelectionTimer));
            EXPECT_EQ(presets->GetCurrentPreset().mId.mName, "Birch");
        });
}

// The plug-in object's own browser filtering presets on disk by type: the
// keyboard's filter controls walk the browse tree's types and subtypes,
// selecting them in the filter columns, the display shows each level's
// name and entry, and back climbs out again.
TEST_F(HardwareBrowsingTest, TheFilterControlsNarrowThePresetsOnDiskByType)
{
    RunOnMessageThread(
        [&]
        {
            using namespace Velkaro::JuceVelkaroLib;
            auto* presets = mPlugin->GetPresetManager();
            const std::string instrument = GetInstrumentName(53);
            const struct
            {
                const char* name;
                const char* type;
                const char* subtype;
            } files[] = {{"Amber", "Bass", "Sub Bass"}, {"Birch", "Pad", ""}, {"Cedar", "Bass", "Hard Bass"}};
            const std::string folder = FreshUserPresetFolder(instrument);
            for (const auto& f : files)
            {
                PresetData preset;
                preset.mId.mName = f.name;
                preset.mId.mInstrumentId = 53;
                preset.mId.mType = preset.mId.mLegacyType = f.type;
                preset.mId.mSubtype = f.subtype;
                preset.mParameterValues = {{"Volume", 0.5f}};
                ASSERT_TRUE(IPresetManager::WritePresetFile(folder + "/" + f.name, preset));
            }
            presets->SetPresetBrowserController(
                std::make_unique<PresetBrowserController>("", presets, std::vector<std::string>{instrument}));
            mBrowser = nullptr;
            auto& browser = presets->GetPresetBrowserController();
            ASSERT_TRUE(browser.WaitForDatabase(Velkaro::Testing::kWaitBound));
            // The columns list what the pass indexed (the database timer's work).
            browser.UpdateSmartFilledControllers(false);
            browser.SetTextToSpeechManager(std::make_unique<BrowsingSpeech>(mSpoken));
            browser.mSpeechOn = true;

            const float up = 66.0f / 127.0f;
            const float down = 60.0f / 127.0f;
            struct Step
            {
                const char* what;
                uint32_t id;
                float value;
                std::string shown;
                std::size_t results;
            };
            const Step steps[] = {
                {"category pressed", BrowsingIds::kActiveFilterCategory, 1.0f,
                 DisplayLines("Types", "Bass", true), 3},
                {"category released", BrowsingIds::kActiveFilterCategory, 0.0f,
                 DisplayLines("Types", "Bass", true), 3},
                {"turned up", BrowsingIds::kBrowseFilter, up, DisplayLines("Types", "Pad", true), 3},
                {"turned down", BrowsingIds::kBrowseFilter, down, DisplayLines("Types", "Bass", true), 3},
                {"type validated", BrowsingIds::kValidateFilter, 1.0f,
                 DisplayLines("Bass", "Hard Bass", true), 2},
                {"validate released", BrowsingIds::kValidateFilter, 0.0f,
                 DisplayLines("Bass", "Hard Bass", true), 2},
                // A list of presets: the preset encoder walks it.
                {"subtype validated", BrowsingIds::kValidateFilter, 1.0f, DisplayLines("Hard Bass", "", true),
                 1},
                {"", BrowsingIds::kValidateFilter, 0.0f, DisplayLines("Hard Bass", "", true), 1},
                {"back to the subtypes", BrowsingIds::kBrowseBack, 1.0f,
                 DisplayLines("Bass", "Hard Bass", true), 2},
                {"back released", BrowsingIds::kBrowseBack, 0.0f, DisplayLines("Bass", "Hard Bass", true), 2},
                {"back to the types", BrowsingIds::kBrowseBack, 1.0f, DisplayLines("Types", "Bass", true), 3},
            };
            for (const Step& s : steps)
            {
                SCOPED_TRACE(s.what);
                Turn(s.id, s.value);
                EXPECT_EQ(Shown(), s.shown);
                EXPECT_EQ(browser.GetResultIds().size(), s.results);
            }
            // A list of presets counts them in its spoken context.
            EXPECT_NE(std::find(mSpoken.begin(), mSpoken.end(), "Browsing Hard Bass, 1 preset,  "),
                      mSpoken.end());
            EXPECT_TRUE(browser.mFilterBrowsing);
            Turn(BrowsingIds::kActiveFilterPreset, 1.0f);
            EXPECT_FALSE(browser.mFilterBrowsing);
        });
}

} // namespace
