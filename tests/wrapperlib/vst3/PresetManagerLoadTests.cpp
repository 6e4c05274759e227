// ctest-labels: tsan
// The framework's preset manager on the real plug-in object: what a load
// leaves behind (wait state, display, missing browser), and saving the
// present values under a new name as one undoable step.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"
#include "tests/support/LogCapture.h"
#include "tests/wrapperlib/PluginMessageThread.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/UndoSystem.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/collaborators/PresetParamWrapper.h"

namespace
{

using namespace Velkaro;
using Testing::ControllerHandle;
using Testing::FixtureIds;
using Testing::RunOnMessageThread;

// Runs one real plug-in controller per test inside a temporary folder and drives its preset
// manager through loads, saves and conversions. SetUp borrows the manager from the controller
// handle. The test bodies run as lambdas on the message thread, so a failed ASSERT there leaves
// the lambda and not the test function around it. Several tests change parameter descriptors
// reached through a singleton, which outlives the fixture, and put them back before they end.
class PresetManagerLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer is borrowed from the controller in mHandle and must not be used after that
        // handle is gone. A failed ASSERT in SetUp keeps the test body from running, so the tests
        // use mManager without checking it again.
        mManager = mHandle->GetPresetManager();
        ASSERT_NE(mManager, nullptr);
        // This has to precede the first Load: the tests start no audio processing that a load
        // could wait for, and they check its results right after the call returns.
        mManager->SetWaitForAudio(false);
    }

    // Builds a preset in memory, with values keyed by parameter name. Cutoff and Wave are the same
    // in all of them, so tests tell presets apart by name and volume. The pack name "Tests" also
    // turns up as a folder when a preset is saved to disk.
    JuceVelkaroLib::PresetData Preset(const std::string& name, float volume)
    {
        JuceVelkaroLib::PresetData preset;
        preset.mId.mName = name;
        preset.mId.mPackName = "Tests";
        preset.mId.mInstrumentId = 53;
        preset.mParameterValues = {{"Volume", volume}, {"Cutoff", 0.5f}, {"Wave", 0.0f}};
        return preset;
    }

    // The manager takes ownership of the browser, and the browser gets a plain pointer back to
    // that manager. It is a separate step rather than part of SetUp because one test needs a
    // manager without a browser. The database file goes into the test's own folder.
    void AttachBrowser()
    {
        mManager->SetPresetBrowserController(std::make_unique<JuceVelkaroLib::PresetBrowserController>(
            (mRoot.GetPath() / "db.db3").string(), mManager, std::vector<std::string>{"Tavorin"}));
    }

    // Declared before mHandle so that it is destroyed after it: the controller, with a browser
    // whose database path lies in this folder, goes first.
    Testing::TempRoot mRoot{"tavorin-preset-load"};
    ControllerHandle mHandle{true};
    WrapperLib::PresetManager* mManager = nullptr;
};

// Two loads with the browser attached: one with its flags untouched, which gives the short display
// text, and one with filter browsing on, which gives the hardware layout.
TEST_F(PresetManagerLoadTest, ALoadLeavesTheWaitStateIdleAndShowsThePresetOnTheDisplay)
{
    RunOnMessageThread(
        [&]
        {
            AttachBrowser();
            // Set to a known 0 first, so the same check after the load tells whether the load left
            // another state behind.
            mHandle->GetSlot(0).mSwitchWaitState.store(0);
            JuceVelkaroLib::PresetData bright = Preset("Bright", 0.9f);
            {
                // The capture lives in its own block, so it covers the first load alone and has
                // ended before the display checks.
                Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\naudio_engine debug\n");
                ASSERT_TRUE(mManager->Load(bright, 0));
                // This instrument has no loading marker to set, so no line says it was set.
                EXPECT_FALSE(log.Contains("audio_engine", "notice", "set param PresetLoading"));
            }
            EXPECT_EQ(mHandle->GetSlot(0).mSwitchWaitState.load(), 0);
            EXPECT_FALSE(mHandle->IsLoadingPreset());
            EXPECT_EQ(mHandle->GetOutputHWDisplay().GetDisplayText(), "Preset:\n*Bright");

            // While the hardware browses its filters the load is shown in full.
            mManager->GetPresetBrowserController().mFilterBrowsing = true;
            // Another name and another volume than the first load, so neither the display text nor
            // the value 0.1 can be a leftover of "Bright" at 0.9.
            JuceVelkaroLib::PresetData dark = Preset("Dark", 0.1f);
            ASSERT_TRUE(mManager->Load(dark, 0));
            EXPECT_EQ(mHandle->GetOutputHWDisplay().GetDisplayText(),
                      WrapperLib::BaseController::FormatHardwareDisplayName({"Preset", "Dark"}, true, false));
            EXPECT_FLOAT_EQ(mHandle->GetParamValue(FixtureIds::kVolume), 0.1f);
        });
}

// Keeps what would have been spoken.
class RecordingSpeech : public JuceVelkaroLib::ITextToSpeechManager
{
public:
    // Keeps a reference because the browser takes ownership of this object; the test reads the
    // texts from its own vector instead of reaching into the browser.
    explicit RecordingSpeech(std::vector<std::string>& spoken) : mSpoken(spoken) {}
    void SpeakText(const std::string& text) override { mSpoken.push_back(text); }
    std::vector<std::string>& mSpoken;
};

// Goes through the browser's flags one at a time and checks two results of a load: the exact texts
// spoken and the form of the display text.
TEST_F(PresetManagerLoadTest, OnlyALoadTheKeyboardAskedForIsSpokenAndShownInFull)
{
    RunOnMessageThread(
        [&]
        {
            AttachBrowser();
            auto& browser = mManager->GetPresetBrowserController();
            std::vector<std::string> spoken;
            browser.SetTextToSpeechManager(std::make_unique<RecordingSpeech>(spoken));
            struct Case
            {
                const char* mWhat;
                // A pointer to member lets a row name the one flag to raise; nullptr stands for a
                // load with no flag raised.
                bool JuceVelkaroLib::PresetBrowserController::*mFlag;
                bool mSpeechOn;
                std::string mName;
                // Compared as a whole list, so an empty one demands silence and a text spoken
                // twice would fail too.
                std::vector<std::string> mSpoken;
                // Either the exact display text or the marker "full", which is not compared as
                // text but selects the looser checks at the end of the loop.
                std::string mShown;
            };
            using Browser = JuceVelkaroLib::PresetBrowserController;
            // Each case loads a preset of its own name: a text is not spoken twice
            // within a few seconds.
            const std::vector<Case> cases{
                {"a load from the screen", nullptr, true, "Bright", {}, "Preset:\n*Bright"},
                {"next button", &Browser::mNextHeld, true, "Dark", {"Dark"}, "full"},
                {"previous button", &Browser::mPreviousHeld, true, "Warm", {"Warm"}, "full"},
                {"validated on the keyboard", &Browser::mValidateHeld, true, "Cold", {"Loaded Cold"}, "full"},
                {"filter browsing", &Browser::mFilterBrowsing, true, "Soft", {"Loaded Soft"}, "full"},
                {"speech switched off", &Browser::mNextHeld, false, "Hard", {}, "full"},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.mWhat);
                spoken.clear();
                // Without emptying the display, a load that showed nothing would be judged by the
                // text the previous case left there.
                mHandle->GetOutputHWDisplay().SendDisplayText("");
                // All four flags are lowered before one is raised, since the browser is shared by
                // the cases and a flag left up would decide the next one as well.
                browser.mNextHeld = browser.mPreviousHeld = browser.mValidateHeld = browser.mFilterBrowsing =
                    false;
                if (c.mFlag != nullptr)
                    browser.*(c.mFlag) = true;
                // The last case raises mNextHeld with speech off: nothing is spoken, yet the
                // display still takes the full form, so the two results do not depend on each
                // other.
                browser.mSpeechOn = c.mSpeechOn;
                JuceVelkaroLib::PresetData preset = Preset(c.mName, 0.9f);
                ASSERT_TRUE(mManager->Load(preset, 0));
                EXPECT_EQ(spoken, c.mSpoken);
                const std::string shown = mHandle->GetOutputHWDisplay().GetDisplayText();
                if (c.mShown == "full")
                {
                    // Both lines, laid out for the keyboard's display.
                    EXPECT_NE(shown, "Preset:\n*" + c.mName);
                    // The exact layout is not pinned here. The text must differ from the short
                    // form, contain the preset's name and have a line break.
                    EXPECT_NE(shown.find(c.mName), std::string::npos) << shown;
                    EXPECT_NE(shown.find('\n'), std::string::npos) << shown;
                }
                else
                {
                    EXPECT_EQ(shown, c.mShown);
                }
            }
        });
}

// Checks where GetLoadedPartName looks a name up: in the preset's own parts, or in the preset list
// belonging to the part being edited.
TEST_F(PresetManagerLoadTest, ALoadedPartIsToldByTheListOfThePartBeingEdited)
{
    RunOnMessageThread(
        [&]
        {
            const auto id = [](const std::string& name)
            {
                JuceVelkaroLib::PresetDataId part;
                part.mName = name;
                return part;
            };
            struct Case
            {
                const char* mWhat;
                uint32_t mInstrument;
                int mEditedPart;
                int mLoadedSlot;
                std::string mName;
            };
            // Slots count from 1. With instrument 53, slot 2 gives mSlots[1], "B", although part 1
            // is edited. With instrument 1 and no part edited, slot 1 gives mSlots[0], "A". With
            // part 1 edited, slot 2 is the second entry of the first list, "Y". Part 2's list is
            // empty and slot 3 lies past the two parts, so both give an empty name.
            const Case cases[] = {
                {"this product's parts", 53, 1, 2, "B"},
                {"a multi preset as a whole", 1, 0, 1, "A"},
                {"a multi preset with part 1 edited", 1, 1, 2, "Y"},
                {"a part whose list is empty", 1, 2, 1, ""},
                {"a slot past the parts", 53, 0, 3, ""},
            };
            for (const Case& c : cases)
            {
                // The present preset is edited in place through this reference. Instrument, parts
                // and lists are set anew for every row, so no row depends on the one before.
                JuceVelkaroLib::PresetData& current = mManager->GetCurrentPresetRef();
                current.mId.mInstrumentId = c.mInstrument;
                current.mSlots = {id("A"), id("B")};
                current.mSlotPresetLists = {{id("X"), id("Y")}, {}};
                // The qualified name calls the base class's own SetCurrentSlot, without virtual
                // dispatch, so the row just sets which part is edited.
                mManager->JuceVelkaroLib::IPresetManager::SetCurrentSlot(c.mEditedPart);
                EXPECT_EQ(mManager->GetLoadedPartName(c.mLoadedSlot), c.mName) << c.mWhat;
            }
        });
}

// The browser is optional for a load: the parameter values are still applied and the loading flag
// still comes down, while the display stays empty.
TEST_F(PresetManagerLoadTest, WithoutABrowserALoadStillCompletesAndShowsNothing)
{
    RunOnMessageThread(
        [&]
        {
            // Guards the premise of the test: if SetUp ever attached a browser, the empty display
            // expected below would no longer mean anything.
            ASSERT_FALSE(mManager->HasPresetBrowserController());
            JuceVelkaroLib::PresetData bright = Preset("Bright", 0.9f);
            EXPECT_TRUE(mManager->Load(bright, 0));
            EXPECT_FLOAT_EQ(mHandle->GetParamValue(FixtureIds::kVolume), 0.9f);
            EXPECT_EQ(mHandle->GetOutputHWDisplay().GetDisplayText(), "");
            EXPECT_FALSE(mHandle->IsLoadingPreset());
        });
}

// Loads one preset, changes a value, saves under another name, then reads the file back and undoes
// the save.
TEST_F(PresetManagerLoadTest, SavingUnderANewNameMakesItCurrentAsOneUndoableStep)
{
    RunOnMessageThread(
        [&]
        {
            namespace fs = std::filesystem;
            // Must be set before SavePresetAs, so that the file is written below the test's
            // folder, where it is read back later.
            mManager->mPresetsRootFolder = (mRoot.GetPath() / "Presets").string();
            JuceVelkaroLib::PresetData start = Preset("Start", 0.3f);
            ASSERT_TRUE(mManager->Load(start, 0));
            // Three different volumes are in play: 0.3 from the loaded preset, 0.6 set here and
            // 0.0 in the save target. The 0.6 found in the file can therefore come from the
            // present value alone.
            WrapperLib::ParamValue volume(0.6f);
            ASSERT_TRUE(mHandle->SetParamValue(12, FixtureIds::kVolume, volume));

            auto& undo = mHandle->GetUndoSystem();
            // Counted after the load and the volume change, so the difference seen later belongs
            // to the save.
            const std::size_t before = undo.GetTransactionCount();
            JuceVelkaroLib::PresetData target = Preset("Saved", 0.0f);
            // A transaction of its own, as a save long after the load would be.
            undo.BeginTransaction("", true);
            ASSERT_TRUE(mManager->SavePresetAs(target, 0, true));
            undo.EndTransaction(false);
            EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Saved");
            EXPECT_FALSE(mManager->IsModified());
            // The outer transaction and whatever the save records inside it must add up to one
            // entry; a save that opened a second one would need two undos.
            EXPECT_EQ(undo.GetTransactionCount(), before + 1);

            JuceVelkaroLib::PresetData saved;
            // The path shows how a saved preset is filed: presets root, instrument name, "User",
            // pack name, then the preset name without an extension.
            ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(
                (mRoot.GetPath() / "Presets" / "Tavorin" / "User" / "Tests" / "Saved").string(), saved,
                false));
            EXPECT_FLOAT_EQ(saved.mParameterValues.at("Volume"), 0.6f)
                << "the present value, not the target's";

            // A single undo has to take the current preset from "Saved" back to "Start".
            undo.Undo();
            EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Start");
        });
}

// Runs the wrapper's selection methods one after another and compares the flag mask each leaves
// behind with the parameters it then lists.
TEST_F(PresetManagerLoadTest, EachSelectionListsTheParametersCarryingItsFlag)
{
    RunOnMessageThread(
        [&]
        {
            using WrapperLib::ParamDescriptor;
            using Wrapper = WrapperLib::PresetParamWrapper;
            auto* wrapper = dynamic_cast<Wrapper*>(mManager->GetPresetParamWrapper());
            ASSERT_NE(wrapper, nullptr);
            auto& proxy = mHandle->GetDescriptorProxy();
            const struct
            {
                const char* what;
                // A pointer to member function, so the rows can differ by the method called.
                // Loading, saving, reading a file and copying a part are four methods that end in
                // the same mask.
                void (Wrapper::*select)();
                uint32_t mask;
            } cases[] = {
                {"host state", &Wrapper::SelectStateParameters, ParamDescriptor::kSavedInState},
                {"preset load", &Wrapper::SelectPresetParametersForLoad, ParamDescriptor::kSavedInPreset},
                {"preset save", &Wrapper::SelectPresetParametersForSave, ParamDescriptor::kSavedInPreset},
                {"preset file", &Wrapper::SelectPresetParametersFromFile, ParamDescriptor::kSavedInPreset},
                {"part copy", &Wrapper::SelectForChildCopy, ParamDescriptor::kSavedInPreset},
                {"preferences", &Wrapper::SelectForStorage, ParamDescriptor::kSavedInPrefFile},
                {"MIDI assignable", &Wrapper::SelectMidiAssignableParameters,
                 ParamDescriptor::kMidiAssignable},
                {"nothing", &Wrapper::ClearSelection, 0},
            };
            for (const auto& c : cases)
            {
                SCOPED_TRACE(c.what);
                (wrapper->*c.select)();
                EXPECT_EQ(wrapper->GetFlagMask(), c.mask);
                // The list is read from the selection just made. Any id in it must carry the flags
                // of the mask, and clearing the selection must leave the list empty.
                const std::vector<uint32_t> ids = wrapper->GetSelectedParameterIds(0);
                if (c.mask == 0)
                    EXPECT_TRUE(ids.empty());
                for (const uint32_t id : ids)
                    EXPECT_TRUE(proxy.GetDescriptor(id).HasAllFlags(c.mask)) << id;
            }

            // The MIDI learn list asks the same selection.
            auto& cutoff =
                CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(0).GetDescriptor(
                    FixtureIds::kCutoff);
            auto& fixed =
                CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(0).GetDescriptor(
                    FixtureIds::kFixedData);
            // These descriptors come from the singleton, so the change reaches beyond this
            // controller. The flags are off just long enough to read the list and are set again
            // before the expectations, so a failing check cannot leave them off.
            cutoff.mMidiAssignable = 0;
            fixed.mMidiAssignable = 0;
            const std::vector<uint32_t> assignable = mHandle->GetMidiAssignableParamIds(0);
            cutoff.mMidiAssignable = 1;
            fixed.mMidiAssignable = 1;
            const auto listed = [&assignable](uint32_t id)
            { return std::find(assignable.begin(), assignable.end(), id) != assignable.end(); };
            // Volume's flag was not touched, so its presence shows that the list is filled and
            // that the other two are absent because of their flags.
            EXPECT_TRUE(listed(FixtureIds::kVolume));
            EXPECT_FALSE(listed(FixtureIds::kCutoff));
            EXPECT_FALSE(listed(FixtureIds::kFixedData));
            // The last row of the table left the mask at 0, so this value shows that asking for
            // the MIDI list made its own selection in the same wrapper.
            EXPECT_EQ(wrapper->GetFlagMask(), ParamDescriptor::kMidiAssignable);
        });
}

} // namespace

namespace
{

// Loads a multi preset into a slot for which it has no part: the slot must end up empty and idle
// instead of staying in a loading state.
TEST_F(PresetManagerLoadTest, APartMissingFromAMultiPresetPreloadsItsSlotEmpty)
{
    RunOnMessageThread(
        [&]
        {
            JuceVelkaroLib::PresetData multi = Preset("Layered", 0.7f);
            multi.mId.mInstrumentId = 60;
            multi.mId.mMode = 1;
            JuceVelkaroLib::PresetDataId part;
            part.mName = "Only";
            part.mPackName = "Tests";
            // One part for a load into slot 2, which would need a second entry; the log line gives
            // both numbers.
            multi.mSlots = {part};
            Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset info\n");
            // The return value is left alone here; the test is about the log line and the state of
            // slot 2 afterwards.
            mManager->Load(multi, 2);
            EXPECT_TRUE(
                log.Contains("preset", "info", "Cannot get instrument on slot 2 - only 1 slots availables"));
            EXPECT_TRUE(mHandle->GetSlot(2).mInstrumentName.empty());
            EXPECT_EQ(mHandle->GetSlot(2).mSwitchWaitState.load(), 0);
            EXPECT_FALSE(mHandle->IsLoadingPreset());
        });
}

} // namespace

namespace
{

// Both conversions must be refused in two separate situations, a running load and a preset waiting
// in the loader, and must work again once neither holds.
TEST_F(PresetManagerLoadTest, SingleAndMultiSwitchesAreRefusedWhileAPresetLoadsOrWaitsToLoad)
{
    // The waiting case needs a real file, because the loader is given a path and has to answer
    // kLoadable for it.
    const std::string waiting = (mRoot.GetPath() / "Waiting.vpreset").string();
    JuceVelkaroLib::PresetData stored = Preset("Waiting", 0.3f);
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(waiting, stored));
    RunOnMessageThread(
        [&]
        {
            JuceVelkaroLib::PresetData& current = mManager->GetCurrentPresetRef();
            JuceVelkaroLib::PresetLoader& loader = mManager->GetPresetLoader();
            Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset debug\n");
            // A load running, then a checked preset waiting for its load.
            for (const bool pending : {false, true})
            {
                SCOPED_TRACE(pending ? "waiting preset" : "load running");
                if (pending)
                    ASSERT_EQ(loader.InitPresetToLoad(0, waiting, 0, 0),
                              JuceVelkaroLib::PresetLoader::kLoadable);
                else
                    mHandle->SetLoadingPreset(true);
                // The mode is set before each call to the one the conversion would leave, single
                // before going to multi and multi before going to single, so a refusal shows as an
                // unchanged mode as well as a false result.
                current.mId.mMode = 0;
                EXPECT_FALSE(mManager->ConvertSingleOnSlot1ToMulti());
                EXPECT_EQ(current.mId.mMode, 0);
                current.mId.mMode = 1;
                EXPECT_FALSE(mManager->TurnMultiToSingleByRemovingSlot(2));
                EXPECT_EQ(current.mId.mMode, 1);
                // Both states are cleared whichever one this pass set up. The second pass is then
                // refused by the waiting preset alone, and the conversions after the loop are not
                // refused at all.
                mHandle->SetLoadingPreset(false);
                loader.Reset();
            }
            EXPECT_TRUE(log.Contains("preset", "warning", "Cannot convert to multi during a preset load"));
            EXPECT_TRUE(log.Contains("preset", "warning", "Cannot come back to single during a preset load"));

            // Back to single keeps the part that stays, by name, and both
            // part records.
            current.mId.mName = "A";
            // The mode is still 1 from the end of the loop, so this is a multi preset with two
            // named parts. Removing slot 2 keeps part 1, and the preset's name goes from "A" to
            // "P1".
            current.mSlots.resize(2);
            current.mSlots[0].mName = "P1";
            current.mSlots[1].mName = "P2";
            EXPECT_TRUE(mManager->TurnMultiToSingleByRemovingSlot(2));
            EXPECT_EQ(current.mId.mMode, 0);
            EXPECT_EQ(current.mId.mName, "P1");
            EXPECT_EQ(current.mSlots.size(), 2u);
            EXPECT_TRUE(log.Contains("preset", "notice", "Turn Multi to Single By removing slot 2"));
            // Even with no part records left, a single preset can be turned into a multi.
            current.mSlots.clear();
            EXPECT_TRUE(mManager->ConvertSingleOnSlot1ToMulti());
            EXPECT_EQ(current.mId.mMode, 1);
        });
}

// Covers several lookups of the manager, some of them both directly and through its interface, to
// show that the two ways give the same answer.
TEST_F(PresetManagerLoadTest, GlobalChangesAndNamesByDisplayName)
{
    RunOnMessageThread(
        [&]
        {
            JuceVelkaroLib::PresetData& current = mManager->GetCurrentPresetRef();
            current.mSlots.clear();
            {
                // The log block covers the first call alone: with no parts, HasGlobalChanges looks
                // up the global settings by name, and each name this instrument lacks leaves an
                // error line.
                Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\nparameters error\n");
                EXPECT_FALSE(mManager->HasGlobalChanges())
                    << "this instrument has none of the global settings";
                for (const char* name : {"FX1_SELECTOR", "FX2_SELECTOR", "Master_ParamEq_LFShelvGain",
                                         "Master_ParamEq_PeakGain1", "Master_ParamEq_HFShelvGain", "MASTER"})
                    EXPECT_TRUE(log.Contains("parameters", "error", std::string("Unknown parameter ") + name))
                        << name;
            }
            current.mSlots.resize(2);
            EXPECT_FALSE(mManager->HasGlobalChanges()) << "a second part without an instrument";
            // The part count stays at two; giving the second part an instrument is what turns the
            // answer from false to true.
            current.mSlots[1].mInstrumentId = 53;
            EXPECT_TRUE(mManager->HasGlobalChanges());
            const JuceVelkaroLib::IPresetManager& asInterface = *mManager;
            EXPECT_TRUE(asInterface.HasGlobalSettings()) << "the interface reaches the plug-in's answer";
            EXPECT_EQ(asInterface.GetParameterNameFromDisplayName("Cutoff"), "Cutoff");
            EXPECT_EQ(asInterface.GetParameterNameFromDisplayName("none"), "");
            current.mSlots.clear();

            // The lookup is exact and tells upper from lower case: "Cutoff" is found, "cutoff" is
            // not, and a miss gives an empty name.
            const struct
            {
                const char* shown;
                const char* name;
            } cases[] = {{"Cutoff", "Cutoff"}, {"Wave", "Wave"}, {"cutoff", ""}, {"", ""}};
            for (const auto& c : cases)
                EXPECT_EQ(mManager->GetParamNameFromDisplayName(c.shown), c.name) << c.shown;
            EXPECT_FALSE(mManager->CanImportSysexBank("bank.syx")) << "the framework reads no bank";
            std::vector<JuceVelkaroLib::PresetData> none;
            EXPECT_FALSE(mManager->ImportSysexBank("bank.syx", none, "Bank"));
            EXPECT_TRUE(none.empty());
            // The cast makes the call go through the interface's ImportSysex. The list must still
            // be empty afterwards.
            static_cast<JuceVelkaroLib::IPresetManager&>(*mManager).ImportSysex("bank.syx", none, "bank.syx");
            EXPECT_TRUE(none.empty()) << "the interface reaches the same reader";
            EXPECT_EQ(asInterface.FormatHardwareDisplayName("Live", "1 Pad", true, false),
                      WrapperLib::BaseController::FormatHardwareDisplayName({"Live", "1 Pad"}, true, false));
            EXPECT_EQ(asInterface.FormatHardwareDisplayName("Types", "Pad", false, true),
                      WrapperLib::BaseController::FormatHardwareDisplayName({"Types", "Pad"}, false, true));
        });
}

// A playlist row sets the keyboard's browsing switch over its items: the
// first item for row 0, the last for any row past it; a negative row
// changes nothing.
TEST_F(PresetManagerLoadTest, TheBrowsingParameterTakesThePlaylistRowOverItsItems)
{
    RunOnMessageThread(
        [&]
        {
            // The parameter is found by its name for slot 0, and the later checks read the value
            // by this id.
            std::uint32_t id = 0;
            ASSERT_TRUE(
                mHandle->GetDescriptorProxy().FindFullParamIdByName(0, "Hardware MyrvanMk2 Filter Mode", id));
            JuceVelkaroLib::IPresetManager& asInterface = *mManager;
            // The order matters. Row -1 follows row 1, so an unchanged value reads 1.0 and not the
            // 0.0 of the first item; row 7 follows row 0, so reaching 1.0 again needs a real
            // change.
            const struct
            {
                int32_t row;
                float value;
            } steps[] = {{0, 0.0f}, {1, 1.0f}, {-1, 1.0f}, {0, 0.0f}, {7, 1.0f}};
            for (const auto& step : steps)
            {
                asInterface.SetBrowsingParameter(step.row);
                EXPECT_FLOAT_EQ(mHandle->GetParamValue(id), step.value) << step.row;
            }
        });
}

// Two checks on one wrapper: when a value bound to macro edits is stored, and what an emptied data
// entry gives the parameter.
TEST_F(PresetManagerLoadTest, MacroSetValuesAreSavedOnlyAfterAMacroEditAndEmptiedDataLoadsAsZeros)
{
    RunOnMessageThread(
        [&]
        {
            auto* wrapper = dynamic_cast<WrapperLib::PresetParamWrapper*>(mManager->GetPresetParamWrapper());
            ASSERT_NE(wrapper, nullptr);
            auto& cutoff =
                CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(0).GetDescriptor(
                    FixtureIds::kCutoff);
            auto& macros = mHandle->GetParamMappingMgr();
            // A parameter without the condition is stored whatever the macros did. With the
            // condition, it is stored only when the macros are marked as changed.
            const struct
            {
                bool onlyAfterMacroEdit, macroEdited, saved;
            } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
            for (const auto& c : cases)
            {
                SCOPED_TRACE(testing::Message() << c.onlyAfterMacroEdit << c.macroEdited);
                cutoff.mSavedInPresetIfUserChangeMacro = c.onlyAfterMacroEdit ? 1 : 0;
                macros.SetMacroChanged(c.macroEdited);
                // Preset already puts a Cutoff entry in the map, so a count of 0 means that
                // storing took the entry out, not just that it added none.
                JuceVelkaroLib::PresetData preset = Preset("Saved", 0.5f);
                wrapper->SelectPresetParametersForSave();
                wrapper->StoreParameterInPreset(preset, FixtureIds::kCutoff);
                EXPECT_EQ(preset.mParameterValues.count("Cutoff"), c.saved ? 1u : 0u);
            }
            // The descriptor is shared through the singleton, so the condition is taken off again
            // for the tests that follow.
            cutoff.mSavedInPresetIfUserChangeMacro = 0;
            macros.SetMacroChanged(false);

            JuceVelkaroLib::PresetData preset = Preset("Emptied", 0.5f);
            preset.mStringValues["FixedData"] = "";
            Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset info\n");
            wrapper->ApplyParameterFromPreset(preset, FixtureIds::kFixedData);
            // The expected bytes are built by count, because a literal of zero characters
            // converted to a string would come out empty.
            EXPECT_EQ(Testing::DataOf(*mHandle.controller, FixtureIds::kFixedData), std::string(4, '\0'));
            EXPECT_FALSE(log.Contains("preset", "warning", "Unexpected data size"))
                << "an emptied value is not damage";
        });
}

// A copy about to take a slot's present values loses the entries of the
// parameters outside the selection: a number's from the values, data's from
// the texts; nothing goes without a selection.
TEST_F(PresetManagerLoadTest, UnselectedParametersLeaveTheMapOfTheirKind)
{
    RunOnMessageThread(
        [&]
        {
            auto* wrapper = dynamic_cast<WrapperLib::PresetParamWrapper*>(mManager->GetPresetParamWrapper());
            ASSERT_NE(wrapper, nullptr);
            // Puts both names into both maps, one entry too many for each kind, so the test can
            // see from which map an entry is removed. Calling it again gives an unchanged copy to
            // compare with.
            const auto filled = [this]
            {
                JuceVelkaroLib::PresetData preset = Preset("Copy", 0.5f);
                for (const char* key : {"Meter", "Hardware Display"})
                {
                    preset.mParameterValues[key] = 0.5f;
                    preset.mStringValues[key] = "x";
                }
                return preset;
            };
            JuceVelkaroLib::PresetData copy = filled();
            wrapper->ClearSelection();
            // With the selection cleared, both maps must equal those of a fresh preset, so the
            // same copy can be used again for the next step.
            wrapper->RemoveUnselectedParameters(copy, 0);
            EXPECT_EQ(copy.mParameterValues, filled().mParameterValues);
            EXPECT_EQ(copy.mStringValues, filled().mStringValues);

            wrapper->SelectStateParameters();
            wrapper->RemoveUnselectedParameters(copy, 0);
            EXPECT_EQ(copy.mParameterValues.count("Volume"), 1u) << "kept in a state";
            // Meter is a number, so it leaves the values and its text stays; Hardware Display is
            // data, so it leaves the texts and its value stays.
            EXPECT_EQ(copy.mParameterValues.count("Meter"), 0u);
            EXPECT_EQ(copy.mStringValues.count("Meter"), 1u);
            EXPECT_EQ(copy.mStringValues.count("Hardware Display"), 0u);
            EXPECT_EQ(copy.mParameterValues.count("Hardware Display"), 1u);
        });
}

// Data of the wrong size is logged, error when too long and warning when too
// short, and fitted to the four bytes the parameter holds; a preset without
// the key gives the parameter its default bytes.
TEST_F(PresetManagerLoadTest, DataOfTheWrongSizeIsLoggedAndFittedToTheParametersSize)
{
    RunOnMessageThread(
        [&]
        {
            auto* wrapper = dynamic_cast<WrapperLib::PresetParamWrapper*>(mManager->GetPresetParamWrapper());
            ASSERT_NE(wrapper, nullptr);
            const struct
            {
                const char* stored; // nullptr: no key
                const char* level;
                const char* line;
                // A std::string and not a char pointer, since the padded row ends in two zero
                // bytes that must count in the comparison.
                std::string applied;
            } cases[] = {
                {"ABCDEF", "error",
                 "Data size too big for parameter FixedData in preset: Sized, in bank: Tests, expected:4, "
                 "received: 6",
                 "ABCD"},
                {"AB", "warning",
                 "Unexpected data size for parameter FixedData in preset: Sized, in bank: Tests, expected:4, "
                 "received: 2",
                 std::string("AB\0\0", 4)},
                {"WXYZ", nullptr, nullptr, "WXYZ"},
                {nullptr, nullptr, nullptr, "abcd"},
            };
            // "ABCDEF" has 6 bytes for 4 places and is cut to "ABCD"; "AB" is filled up with
            // zeros. "WXYZ" fits and is taken as it is, and without a key the parameter shows its
            // default "abcd".
            for (const auto& c : cases)
            {
                SCOPED_TRACE(c.stored != nullptr ? c.stored : "no key");
                JuceVelkaroLib::PresetData preset = Preset("Sized", 0.5f);
                if (c.stored != nullptr)
                    preset.mStringValues["FixedData"] = c.stored;
                // A new capture for each row, so a size message from one row is not taken for one
                // from the next.
                Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset info\n");
                wrapper->ApplyParameterFromPreset(preset, FixtureIds::kFixedData);
                EXPECT_EQ(Testing::DataOf(*mHandle.controller, FixtureIds::kFixedData), c.applied);
                if (c.line != nullptr)
                    EXPECT_TRUE(log.Contains("preset", c.level, c.line));
                else
                    EXPECT_FALSE(log.Contains("preset", "warning", "data size"));
            }
            // A preset of this instrument is stamped with the build's own version.
            EXPECT_EQ(wrapper->GetInstrumentVersion(53), WrapperLib::BaseController::GetPluginVersion());
            // Instrument id 0 has no version to give, and the answer is an empty string.
            EXPECT_EQ(wrapper->GetInstrumentVersion(0), "");
        });
}

} // namespace

namespace
{

// Needs no controller, because the name is worked out by a static function from the position, the
// bank's size, the name read and the bank's path.
TEST(PresetManagerSysexBank, PresetsAreNumberedUnlessTheBankHoldsOneAndKeepOnlySafeCharacters)
{
    using WrapperLib::PresetManager;
    // The index counts from 0 and the number shown from 1, with at least two digits: 0 becomes
    // "01", 11 becomes "12" and 99 becomes "100". A bank of one gets no number. The characters / :
    // * ? \" < > | and the backslash are dropped; if nothing is left, the bank's file name without
    // its extension is used.
    const struct
    {
        std::size_t index, count;
        const char* read;
        const char* expected;
    } cases[] = {
        {0, 12, "Brass", "01 Brass"},
        {11, 12, "Pad", "12 Pad"},
        {99, 120, "Choir", "100 Choir"},
        {0, 1, "Alone", "Alone"},
        {2, 5, "A/B:C*D?E\"F<G>H|I\\J", "03 ABCDEFGHIJ"},
        {0, 1, "/:*?", "Factory Bank"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetManager::GetSysexPresetName(c.index, c.count, c.read, "/banks/Factory Bank.syx"),
                  c.expected)
            << c.read;
}

// A list value saved by an older instrument version named an item of that
// version's list: the item keeps its name in today's list. An item today's
// list lost is logged and the value falls back to the default; a reset on
// load replaces the stored value before it is read.
TEST_F(PresetManagerLoadTest, AnOlderPresetsListItemKeepsItsName)
{
    RunOnMessageThread(
        [&]
        {
            auto* wrapper = dynamic_cast<WrapperLib::PresetParamWrapper*>(mManager->GetPresetParamWrapper());
            ASSERT_NE(wrapper, nullptr);
            auto& wave =
                CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(0).GetDescriptor(
                    FixtureIds::kWave);
            WrapperLib::ItemList older;
            // An item's value is its index divided by the last index, so in this list Square is
            // 0.0, Noise 0.5 and Sine 1.0.
            older.mItemNames = {"Square", "Noise", "Sine"};
            WrapperLib::ItemList today;
            today.mItemNames = wave.GetItemNames();
            WrapperLib::VersionedItemList first;
            first.mMajor = 1;
            // The version entries hold plain pointers to the two local lists, so the descriptor
            // must be given its former lists back before those locals go out of scope.
            first.mItemList = &older;
            WrapperLib::VersionedItemList newest;
            newest.mMajor = 2;
            newest.mItemList = &today;
            // A copy, not a reference, as the next lines replace the descriptor's lists.
            const auto kept = wave.mVersionedItemLists;
            const float keptReset = wave.mResetValue;
            wave.mVersionedItemLists = {first, newest};

            struct Case
            {
                const char* version;
                float stored;
                bool reset;
                float expected;
                const char* lost; // the old item logged as lost, or null
            };
            // Version 1.5.0 falls under major 1 and 2.0.0 under major 2, while 0.5.0 is older than
            // both. Noise goes from 0.5 to 1.0 because it is the last item today; Square goes from
            // 0.0 to a third. The stored 0.9 is taken as Sine, which today's list lacks, so the
            // value becomes 0.0.
            const Case cases[] = {
                {"1.5.0", 0.5f, false, 1.0f, nullptr},               // Noise
                {"1.5.0", 0.0f, false, 1.0f / 3.0f, nullptr},        // Square
                {"1.5.0", 0.9f, false, 0.0f, "Sine"},                // gone today
                {"2.0.0", 2.0f / 3.0f, false, 2.0f / 3.0f, nullptr}, // today's Triangle
                {"0.5.0", 0.5f, false, 0.0f, ""},                    // no list applies
                {"1.5.0", 0.9f, true, 1.0f / 3.0f, nullptr},         // reset to 0: Square
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.stored) +
                             (c.reset ? " reset" : ""));
                wave.mResetOnLoad = c.reset ? 1 : 0;
                // With reset on, 0.0 replaces the stored 0.9 before conversion and is still read
                // in the old list, as Square, giving a third. A reset after conversion would give
                // 0.0.
                wave.mResetValue = 0.0f;
                JuceVelkaroLib::PresetData preset = Preset("Old", 0.5f);
                preset.mId.mInstrumentVersion = c.version;
                preset.mParameterValues["Wave"] = c.stored;
                Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset debug\n");
                wrapper->ConvertVersionedValue(preset, FixtureIds::kWave);
                // Compared with a tolerance because thirds have no exact float value.
                EXPECT_NEAR(preset.mParameterValues.at("Wave"), c.expected, 1e-6f);
                if (c.lost != nullptr)
                    EXPECT_TRUE(log.Contains("preset", "error",
                                             std::string("This preset [Old] Had value [") + c.lost +
                                                 "] for parameter [Wave] which does not exist anymore."));
            }
            // Puts the shared descriptor back: the saved lists and reset value return, and reset
            // on load is switched off. The older and today lists end with this lambda.
            wave.mVersionedItemLists = kept;
            wave.mResetOnLoad = 0;
            wave.mResetValue = keptReset;
        });
}

} // namespace
