// ctest-labels: tsan
// Undo through the real plug-in object: which edits enter the history, preset
// loads as one step, a state restore starting the history anew, and walks
// that outlive the object.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "platform/vst3/src/MessageThreadScope.h"
#include "tests/support/UndoClockAhead.h"
#include "tests/wrapperlib/PluginMessageThread.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"
#include "wrapperlib/interfaces/IParamListener.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ParameterUndoableChange.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/params/UndoSystem.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{

using namespace Velkaro;
using Velkaro::Testing::ControllerHandle;
using Velkaro::Testing::FixtureIds;

constexpr std::uint32_t kGuiOrigin = 12;

void PumpControllerMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    do
    {
        // The plug-in layer's own message thread, while it runs, is the only
        // one that may dispatch: two threads taking messages off the queue at
        // once corrupt it.
        if (!Vst3::MessageThreadScope::isPrivateThreadRunning())
            while (juce::dispatchNextMessageOnSystemQueue(true))
            {
            }
        juce::Thread::sleep(1);
    } while (juce::Time::getMillisecondCounter() < end);
}

// The fixture's values are preset values here; the flags the cases need are
// switched per case and put back after it.
struct DescriptorFlags
{
    explicit DescriptorFlags(WrapperLib::BaseController& controller, std::uint32_t id)
        : mDescriptor(controller.GetDescriptorProxy().GetDescriptor(id)), mSaved(mDescriptor)
    {
    }
    ~DescriptorFlags()
    {
        mDescriptor.mSavedInPreset = mSaved.mSavedInPreset;
        mDescriptor.mHistoryIgnoreFromUI = mSaved.mHistoryIgnoreFromUI;
        mDescriptor.mHistoryIgnoreFromProcessor = mSaved.mHistoryIgnoreFromProcessor;
        mDescriptor.mIsFileIndexer = mSaved.mIsFileIndexer;
        mDescriptor.mIsAudioSamplePath = mSaved.mIsAudioSamplePath;
    }
    WrapperLib::ParamDescriptor& mDescriptor;
    WrapperLib::ParamDescriptor mSaved;
};

// One change of Cutoff on a fresh plug-in object, with the descriptor flags
// the row sets, and how many steps the history holds after it.
struct HistoryEntryCase
{
    const char* mLabel;
    std::int32_t mOrigin;
    void (*mFlag)(WrapperLib::ParamDescriptor&);
    float mValue;
    std::uint32_t mRecorded;
};

template <typename Change>
void ExpectHistoryEntries(const std::vector<HistoryEntryCase>& cases, Change change)
{
    for (const HistoryEntryCase& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        ControllerHandle handle(true);
        DescriptorFlags flags(*handle.controller, FixtureIds::kCutoff);
        flags.mDescriptor.mSavedInPreset = 1;
        c.mFlag(flags.mDescriptor);
        change(handle, c);
        EXPECT_EQ(handle->GetUndoSystem().GetTransactionCount(), c.mRecorded);
    }
}

// A host's run loop that the test's thread drives itself (by pumping): while
// it is attached, the plug-in layer's private message thread is stopped and
// the attaching thread is the one message thread.
class TestThreadRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*,
                                                       Steinberg::Linux::FileDescriptor) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler*,
                                                Steinberg::Linux::TimerInterval) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Linux::IRunLoop)
        QUERY_INTERFACE(iid, obj, Steinberg::Linux::IRunLoop::iid, Steinberg::Linux::IRunLoop)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class ControllerUndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's thread is the message thread, as a host's is once it
        // offers its run loop: no other thread dispatches meanwhile.
        mHost.attachRunLoop(Steinberg::IPtr<Steinberg::Linux::IRunLoop>(&mLoop));
        for (std::uint32_t id : {FixtureIds::kVolume, FixtureIds::kCutoff, FixtureIds::kWave})
            mFlags.push_back(std::make_unique<DescriptorFlags>(*mHandle.controller, id));
        for (auto& flags : mFlags)
            flags->mDescriptor.mSavedInPreset = 1;
    }

    // One edit, in a transaction of its own.
    void Edit(std::uint32_t origin, std::uint32_t id, float value)
    {
        auto& undo = mHandle->GetUndoSystem();
        undo.BeginTransaction("", true);
        WrapperLib::ParamValue number(value);
        mHandle->SetParamValue(origin, id, number);
        undo.EndTransaction(false);
    }
    float Value(std::uint32_t id) { return mHandle->GetParamValue(id); }

    JuceVelkaroLib::PresetData Preset(const std::string& name, float volume, float cutoff)
    {
        JuceVelkaroLib::PresetData preset;
        preset.mId.mName = name;
        preset.mId.mPackName = "Tests";
        preset.mId.mInstrumentId = 53;
        preset.mParameterValues = {{"Volume", volume}, {"Cutoff", cutoff}, {"Wave", 0.0f}};
        return preset;
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-undo"};
    ControllerHandle mHandle{true};
    TestThreadRunLoop mLoop;
    Vst3::MessageThreadScope mHost;
    std::vector<std::unique_ptr<DescriptorFlags>> mFlags;
};

TEST_F(ControllerUndoTest, OnlyUndoableOriginsAndParametersEnterTheHistory)
{
    const auto none = [](WrapperLib::ParamDescriptor&) {};
    const std::vector<HistoryEntryCase> cases = {
        {"a GUI edit", kGuiOrigin, none, 0.3f, 1},
        {"a host edit", 0, none, 0.3f, 0},
        {"a macro edit", 8, none, 0.3f, 0},
        {"a macro target's change", 9, none, 0.3f, 0},
        {"the first id a listener is given", 10, none, 0.3f, 1},
        {"the plug-in itself", 2, none, 0.3f, 0},
        {"an engine change", 3, none, 0.3f, 1},
        {"a GUI edit ignored from the UI", kGuiOrigin,
         [](WrapperLib::ParamDescriptor& d) { d.mHistoryIgnoreFromUI = 1; }, 0.3f, 0},
        {"an engine change ignored from the UI", 3,
         [](WrapperLib::ParamDescriptor& d) { d.mHistoryIgnoreFromUI = 1; }, 0.3f, 1},
        {"an engine change ignored from the processor", 3,
         [](WrapperLib::ParamDescriptor& d) { d.mHistoryIgnoreFromProcessor = 1; }, 0.3f, 0},
        {"a file indexer", kGuiOrigin, [](WrapperLib::ParamDescriptor& d) { d.mIsFileIndexer = 1; }, 0.3f, 0},
        {"not kept in presets", kGuiOrigin, [](WrapperLib::ParamDescriptor& d) { d.mSavedInPreset = 0; },
         0.3f, 0},
        {"a sample path not kept in presets", kGuiOrigin,
         [](WrapperLib::ParamDescriptor& d)
         {
             d.mSavedInPreset = 0;
             d.mIsAudioSamplePath = 1;
         },
         0.3f, 1},
        {"the value it already has", kGuiOrigin, none, 0.5f, 0},
    };
    ExpectHistoryEntries(cases,
                         [](ControllerHandle& handle, const HistoryEntryCase& c)
                         {
                             WrapperLib::ParamValue number(c.mValue);
                             handle->SetParamValue(static_cast<std::uint32_t>(c.mOrigin), FixtureIds::kCutoff,
                                                   number);
                         });
}

// A forced change (the sample-slot resetter's, some of the macros') enters
// the history whatever its origin and flags; one that changes nothing still
// does not.
TEST_F(ControllerUndoTest, AForcedChangeIsRecordedWhateverItsOriginAndFlags)
{
    const auto none = [](WrapperLib::ParamDescriptor&) {};
    const std::vector<HistoryEntryCase> cases = {
        {"a host change", WrapperLib::HostOrigin, none, 0.3f, 1},
        {"the plug-in's own change", WrapperLib::InternalOrigin, none, 0.3f, 1},
        {"a GUI edit ignored from the UI", kGuiOrigin,
         [](WrapperLib::ParamDescriptor& d) { d.mHistoryIgnoreFromUI = 1; }, 0.3f, 1},
        {"a parameter not kept in presets", WrapperLib::InternalOrigin,
         [](WrapperLib::ParamDescriptor& d) { d.mSavedInPreset = 0; }, 0.3f, 1},
        {"the value it already has", WrapperLib::HostOrigin, none, 0.5f, 0},
    };
    ExpectHistoryEntries(cases,
                         [](ControllerHandle& handle, const HistoryEntryCase& c) {
                             handle->ApplyParamChange(c.mOrigin, FixtureIds::kCutoff,
                                                      WrapperLib::ParamValue(c.mValue), true);
                         });
}

// An edit gesture holds the edits made inside it in one step however far
// apart they come, but only a gesture of an origin whose edits are undoable
// opens one: the host's gestures leave the history's steps as they are.
TEST_F(ControllerUndoTest, OnlyAGestureOfAnUndoableOriginHoldsItsEditsTogether)
{
    struct Case
    {
        const char* mLabel;
        std::uint32_t mGestureOrigin;
        std::uint32_t mSteps;
    };
    for (const Case& c : {Case{"the editor's gesture", kGuiOrigin, 1}, Case{"the engine's gesture", 3, 1},
                          Case{"the host's gesture", WrapperLib::HostOrigin, 2}})
    {
        SCOPED_TRACE(c.mLabel);
        ControllerHandle handle(true);
        DescriptorFlags flags(*handle.controller, FixtureIds::kCutoff);
        flags.mDescriptor.mSavedInPreset = 1;
        auto& undo = handle->GetUndoSystem();
        std::int64_t now = 0;
        undo.SetClock([&now] { return now; });
        handle->BeginEdit(c.mGestureOrigin, FixtureIds::kCutoff);
        for (const float value : {0.3f, 0.9f})
        {
            WrapperLib::ParamValue number(value);
            handle->SetParamValue(kGuiOrigin, FixtureIds::kCutoff, number);
            now += 1'000'000'000; // a second between the edits: no merge by time
        }
        handle->EndEdit(c.mGestureOrigin, FixtureIds::kCutoff);
        EXPECT_EQ(undo.GetTransactionCount(), c.mSteps);
    }
}

// While a state is applied, nothing is undoable and no gesture opens: the
// state's values are no edits, nor is what a listener does on hearing them.
TEST_F(ControllerUndoTest, NothingIsUndoableWhileAStateIsApplied)
{
    Edit(kGuiOrigin, FixtureIds::kVolume, 0.4f);
    const std::string state = Velkaro::Testing::StateOf(*mHandle.controller);
    struct Probe : WrapperLib::IParamListener
    {
        explicit Probe(WrapperLib::BaseController& controller) : mController(controller) {}
        void ParamChanged(std::uint32_t, const WrapperLib::ParamValue&, std::int32_t) override
        {
            if (!mController.IsApplyingState())
                return;
            ++mHeard;
            mTracked = mTracked || mController.IsUndoTracked(kGuiOrigin, FixtureIds::kCutoff) ||
                       mController.IsUndoTracked(3, FixtureIds::kCutoff);
        }
        WrapperLib::BaseController& mController;
        int mHeard = 0;
        bool mTracked = false;
    } probe(*mHandle.controller);
    ASSERT_TRUE(mHandle->IsUndoTracked(kGuiOrigin, FixtureIds::kCutoff));
    mHandle->AddParamListener(FixtureIds::kVolume, &probe);
    EXPECT_EQ(Velkaro::Testing::SetStateFrom(*mHandle.controller, state), Steinberg::kResultOk);
    mHandle->RemoveParamListener(FixtureIds::kVolume, &probe);
    ASSERT_GT(probe.mHeard, 0);
    EXPECT_FALSE(probe.mTracked);
    EXPECT_TRUE(mHandle->IsUndoTracked(kGuiOrigin, FixtureIds::kCutoff));
}

// The "before" of an edit of a parameter kept in presets is the value the
// preset last had by its name, even when the live value was moved since
// without passing the history; the first edit takes the live value.
TEST_F(ControllerUndoTest, AnEditsBeforeIsThePresetsLastValueOfItsName)
{
    auto& undo = mHandle->GetUndoSystem();
    Edit(kGuiOrigin, FixtureIds::kCutoff, 0.3f);
    ASSERT_EQ(undo.GetTransactionCount(), 1u);
    EXPECT_EQ(undo.GetTransactionDescription(1), "Cutoff : 0.500 > 0.300");
    // The parameter object alone moves: no change passes the history.
    mHandle->GetParameterById(FixtureIds::kCutoff)
        ->SetValue(WrapperLib::ParamValue(0.1f), WrapperLib::HostOrigin);
    ASSERT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.1f);
    Edit(kGuiOrigin, FixtureIds::kCutoff, 0.9f);
    ASSERT_EQ(undo.GetTransactionCount(), 2u);
    EXPECT_EQ(undo.GetTransactionDescription(2), "Cutoff : 0.300 > 0.900");
}

// The history's line for a parameter's change: the editor's name for it (or
// its own), and both values, or only " modified" for data.
TEST_F(ControllerUndoTest, AParameterChangeIsDescribedByItsNameAndValues)
{
    const auto& descriptor = mHandle->GetDescriptorProxy().GetDescriptor(FixtureIds::kCutoff);
    struct Case
    {
        const char* mLabel;
        WrapperLib::ParamValue mOld;
        WrapperLib::ParamValue mNew;
        std::string mShownName;
        std::string mLine;
    };
    const std::vector<Case> cases = {
        {"two floats", WrapperLib::ParamValue(0.5f), WrapperLib::ParamValue(0.25f), "",
         "Cutoff : 0.500 > 0.250"},
        {"the editor's name", WrapperLib::ParamValue(0.5f), WrapperLib::ParamValue(0.75f), "Filter",
         "Filter : 0.500 > 0.750"},
        {"data", WrapperLib::ParamValue("ab", 2), WrapperLib::ParamValue("cd", 2), "", "Cutoff modified"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        const WrapperLib::ParameterUndoableChange change(*mHandle.controller, FixtureIds::kCutoff, c.mOld,
                                                         c.mNew, descriptor, {}, c.mShownName);
        EXPECT_EQ(WrapperLib::UndoSystem::DescribeParameterChange(change), c.mLine);
        EXPECT_EQ(change.GetDescription(), c.mLine);
    }
}

// Edits of one parameter within one step become one change from the first
// old value to the last new one, described by the parameter's name and both
// values; an edit of another parameter stays a change of its own.
TEST_F(ControllerUndoTest, EditsOfOneParameterMergeIntoOneDescribedChange)
{
    ControllerHandle handle(true);
    DescriptorFlags cutoff(*handle.controller, FixtureIds::kCutoff);
    cutoff.mDescriptor.mSavedInPreset = 1;
    DescriptorFlags volume(*handle.controller, FixtureIds::kVolume);
    volume.mDescriptor.mSavedInPreset = 1;
    auto& undo = handle->GetUndoSystem();
    undo.SetClock([] { return std::int64_t{0}; }); // every edit inside the merge window
    for (const float value : {0.3f, 0.9f})
    {
        WrapperLib::ParamValue number(value);
        handle->SetParamValue(kGuiOrigin, FixtureIds::kCutoff, number);
    }
    ASSERT_EQ(undo.GetTransactionCount(), 1u);
    EXPECT_EQ(undo.GetTransactionDescription(1), "Cutoff : 0.500 > 0.900");
    WrapperLib::ParamValue louder(0.2f);
    handle->SetParamValue(kGuiOrigin, FixtureIds::kVolume, louder);
    ASSERT_EQ(undo.GetTransactionCount(), 1u);
    EXPECT_NE(undo.GetTransactionDescription(1).find("Volume : "), std::string::npos)
        << undo.GetTransactionDescription(1);
    undo.Undo();
    EXPECT_FLOAT_EQ(handle->GetParamValue(FixtureIds::kCutoff), 0.5f);
    EXPECT_FLOAT_EQ(handle->GetParamValue(FixtureIds::kVolume), 0.8f);
}

TEST_F(ControllerUndoTest, EditSequencesAcrossPresetLoadsUndoAndRedoInOrder)
{
    auto* manager = mHandle->GetPresetManager();
    ASSERT_NE(manager, nullptr);
    auto& undo = mHandle->GetUndoSystem();
    Edit(kGuiOrigin, FixtureIds::kCutoff, 0.2f);
    JuceVelkaroLib::PresetData bright = Preset("Bright", 0.9f, 0.95f);
    ASSERT_TRUE(manager->Load(bright, 0));
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.9f);
    Edit(kGuiOrigin, FixtureIds::kVolume, 0.4f);
    ASSERT_EQ(undo.GetTransactionCount(), 3u);
    EXPECT_EQ(undo.GetTransactionDescription(2), "Preset Load : Bright");
    EXPECT_EQ(manager->GetModifiedMarker(), "*");

    struct Step
    {
        const char* mAction;
        float mVolume;
        float mCutoff;
        const char* mName;
    };
    const std::vector<Step> steps = {
        {"undo", 0.9f, 0.95f, "Bright"}, // the edit after the load
        {"undo", 0.8f, 0.2f, ""},        // the load: the preset of before comes back
        {"undo", 0.8f, 0.5f, ""},        // the first edit
        {"redo", 0.8f, 0.2f, ""},        {"redo", 0.9f, 0.95f, "Bright"}, {"redo", 0.4f, 0.95f, "Bright"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.mAction) + " to " + std::to_string(step.mVolume));
        if (std::string(step.mAction) == "undo")
            undo.Undo();
        else
            undo.Redo();
        EXPECT_FALSE(undo.IsApplying());
        EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), step.mVolume);
        EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), step.mCutoff);
        EXPECT_EQ(manager->GetCurrentPreset().mId.mName, step.mName);
    }
    EXPECT_EQ(undo.GetTransactionCount(), 3u) << "replays record nothing";
}

TEST_F(ControllerUndoTest, ARefusedLoadLeavesParametersAndHistoryAlone)
{
    auto* manager = mHandle->GetPresetManager();
    JuceVelkaroLib::PresetData nameless = Preset("", 0.1f, 0.1f);
    EXPECT_FALSE(manager->Load(nameless, 0));
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.8f);
    EXPECT_EQ(mHandle->GetUndoSystem().GetTransactionCount(), 0u);
    EXPECT_TRUE(mHandle->GetUndoSystem().IsEnabled());
    EXPECT_FALSE(mHandle->IsLoadingPreset());
    EXPECT_FALSE(mHandle->GetUndoRecording().IsPresetLoadRecordPending());
}

TEST_F(ControllerUndoTest, AStateRestoreStartsTheHistoryAnew)
{
    Edit(kGuiOrigin, FixtureIds::kCutoff, 0.2f);
    Edit(kGuiOrigin, FixtureIds::kCutoff, 0.3f);
    const std::string state = Velkaro::Testing::StateOf(*mHandle.controller);
    ASSERT_FALSE(state.empty());
    Edit(kGuiOrigin, FixtureIds::kCutoff, 0.7f);
    ASSERT_EQ(Velkaro::Testing::SetStateFrom(*mHandle.controller, state), Steinberg::kResultOk);
    auto& undo = mHandle->GetUndoSystem();
    EXPECT_EQ(undo.GetTransactionCount(), 0u);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.3f);
    // The engine's answers to the restored values are not edits; after the
    // quiet time a user edit is undoable back to the restored value.
    Velkaro::Testing::RunUndoClockAhead(undo, std::chrono::milliseconds(3100));
    Edit(kGuiOrigin, FixtureIds::kCutoff, 0.6f);
    ASSERT_EQ(undo.GetTransactionCount(), 1u);
    undo.Undo();
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.3f);
}

// The preset manager's current preset is the restored state's values,
// whether the state names the parameters the record held before (its values
// are taken in place) or other ones (the record is replaced).
TEST_F(ControllerUndoTest, AStateRestoreBecomesTheCurrentPresetsValues)
{
    auto* manager = mHandle->GetPresetManager();
    Edit(kGuiOrigin, FixtureIds::kCutoff, 0.3f);
    const std::string state = Velkaro::Testing::StateOf(*mHandle.controller);
    JuceVelkaroLib::PresetData saved;
    JuceVelkaroLib::ReadPresetDataFromString(saved, state);
    ASSERT_FALSE(saved.mParameterValues.empty());
    saved.mStringValues.erase(WrapperLib::BaseController::kStateModifiedKey);
    saved.mStringValues.erase(WrapperLib::ControllerState::kStateBuildKey);

    JuceVelkaroLib::PresetData fewer = saved;
    fewer.mParameterValues.erase("Wave");
    fewer.mParameterValues["Cutoff"] = 0.55f;
    JuceVelkaroLib::PresetData moved = saved;
    for (auto& [name, value] : moved.mParameterValues)
        value = value > 0.5f ? value - 0.25f : value + 0.25f;

    struct Case
    {
        const char* what;
        const JuceVelkaroLib::PresetData& state;
    };
    // The record holds the first state's names when the second comes, then
    // fewer names, then the first names again.
    for (const Case& row : {Case{"saved", saved}, Case{"moved", moved}, Case{"fewer", fewer},
                            Case{"moved after fewer", moved}, Case{"saved again", saved}})
    {
        SCOPED_TRACE(row.what);
        Edit(kGuiOrigin, FixtureIds::kCutoff, 0.9f);
        JuceVelkaroLib::PresetData copy = row.state;
        ASSERT_EQ(Velkaro::Testing::SetStateFrom(*mHandle.controller,
                                                 JuceVelkaroLib::WritePresetDataToString(copy)),
                  Steinberg::kResultOk);
        EXPECT_EQ(manager->GetCurrentPreset().mParameterValues, row.state.mParameterValues);
        EXPECT_EQ(manager->GetCurrentPreset().mStringValues, row.state.mStringValues);
        EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), row.state.mParameterValues.at("Cutoff"));
    }
}

// A database of one preset file, and the notifications an open editor gets.
class UndoTestOneFileBrowser : public JuceVelkaroLib::PresetBrowserController
{
public:
    UndoTestOneFileBrowser(JuceVelkaroLib::IPresetManager* manager, std::string path)
        : PresetBrowserController("", manager, {}), mPath(std::move(path))
    {
    }
    ~UndoTestOneFileBrowser() override { StopBackgroundWork(); }
    std::string GetPresetFilePath(const JuceVelkaroLib::PresetDataId&, bool) const override { return mPath; }
    std::string mPath;
};

struct UndoTestShownPresets : JuceVelkaroLib::IPresetManager::IListener
{
    explicit UndoTestShownPresets(JuceVelkaroLib::IPresetManager& manager) : mManager(manager)
    {
        mManager.AddListener(this);
    }
    ~UndoTestShownPresets() override { mManager.RemoveListener(this); }
    void PresetManagerChanged() override {}
    void CurrentPresetChanged() override { mShown.push_back(mManager.GetEditedPresetId().mName); }
    void CurrentPresetRestored() override { mRestored.push_back(mManager.GetEditedPresetId().mName); }
    JuceVelkaroLib::IPresetManager& mManager;
    std::vector<std::string> mShown;
    std::vector<std::string> mRestored;
};

TEST_F(ControllerUndoTest, APresetFromTheBrowserLoadsAsOneUndoableStepAndIsShown)
{
    auto* manager = mHandle->GetPresetManager();
    const std::string path = mRoot.File("Presets/Tavorin/User/Tests/Bright");
    JuceVelkaroLib::PresetData stored = Preset("Bright", 0.9f, 0.95f);
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(path, stored));
    manager->SetPresetBrowserController(std::make_unique<UndoTestOneFileBrowser>(manager, path));
    UndoTestShownPresets shown(*manager);

    ASSERT_TRUE(manager->LoadPresetFromBrowser(Preset("Bright", 0.0f, 0.0f).mId, 0));
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.9f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.95f);
    EXPECT_EQ(shown.mShown, std::vector<std::string>{"Bright"});
    auto& undo = mHandle->GetUndoSystem();
    ASSERT_EQ(undo.GetTransactionCount(), 1u);
    EXPECT_EQ(undo.GetTransactionDescription(1), "Preset Load : Bright");
    undo.Undo();
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.8f);
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "");

    // A preset whose file is gone changes nothing and records nothing.
    static_cast<UndoTestOneFileBrowser&>(manager->GetPresetBrowserController()).mPath = path + ".gone";
    EXPECT_FALSE(manager->LoadPresetFromBrowser(Preset("Bright", 0.0f, 0.0f).mId, 0));
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.8f);
    EXPECT_EQ(undo.GetTransactionCount(), 1u);
    EXPECT_FALSE(mHandle->IsLoadingPreset());
}

TEST_F(ControllerUndoTest, APresetTheUserSavedLoadsFromTheBrowserWithoutADatabase)
{
    auto* manager = mHandle->GetPresetManager();
    const JuceVelkaroLib::PresetData stored = Preset("Warm", 0.4f, 0.45f);
    ASSERT_TRUE(manager->SaveToFileFromFullPath(stored, 0, true, false));
    manager->SetPresetBrowserController(std::make_unique<JuceVelkaroLib::PresetBrowserController>(
        "", manager, std::vector<std::string>{"Tavorin"}));

    ASSERT_TRUE(manager->LoadPresetFromBrowser(stored.mId, 0));
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.4f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.45f);
    EXPECT_EQ(manager->GetCurrentPreset().mId.mName, "Warm");
    EXPECT_EQ(mHandle->GetUndoSystem().GetTransactionCount(), 1u);
}

TEST_F(ControllerUndoTest, AStateRestoreIsShownWithoutTellingTheFollowersOfALoad)
{
    const std::string state = Velkaro::Testing::StateOf(*mHandle.controller);
    ASSERT_FALSE(state.empty());
    ControllerHandle other(true);
    UndoTestShownPresets shown(*other->GetPresetManager());
    ASSERT_EQ(Velkaro::Testing::SetStateFrom(*other.controller, state), Steinberg::kResultOk);
    EXPECT_EQ(shown.mRestored, std::vector<std::string>{"STATE"});
    // A load's notification would make the samples managers rewrite the
    // restored slots.
    EXPECT_TRUE(shown.mShown.empty());
}

// The plug-in layer's own message thread, while it runs, becomes the message
// thread again, as for a host that gives no run loop and calls from a thread
// of its own. False when there is no such thread.
bool HandTheMessageThreadToThePrivateOne()
{
    if (!Vst3::MessageThreadScope::isPrivateThreadRunning())
        return false;
    juce::WaitableEvent handed;
    juce::MessageManager::callAsync(
        [&handed]
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            handed.signal();
        });
    return handed.wait(5000);
}

TEST_F(ControllerUndoTest, AWalkPostedBeforeTheObjectIsGoneDoesNothingAfterwards)
{
    // The walk runs on the private message thread: the host's loop goes.
    mHost.detachRunLoop();
    const bool privateThread = HandTheMessageThreadToThePrivateOne();
    auto* handle = new ControllerHandle(true);
    std::atomic<int> calls{0};
    std::atomic<bool> resumed{false};
    auto& undo = (*handle)->GetUndoSystem();
    // Every resumed attempt lingers, so that on the private message thread
    // the object is released while a walk step runs there. The history is
    // the message thread's: the entry goes in under its lock.
    Vst3::MessageThreadScope::runWithMessageLock(
        [&]
        {
            undo.RecordFunctionChange([] { return true; },
                                      [&calls, &resumed]
                                      {
                                          if (++calls >= 2)
                                          {
                                              resumed = true;
                                              std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                          }
                                          return calls.load() > 1000000;
                                      },
                                      "Waits");
        });
    // What the new object posted at its start has run before the walk.
    if (privateThread)
        ASSERT_TRUE(Velkaro::Testing::DrainMessageThread())
            << "the message thread did not run what was posted";
    bool applying = false;
    Vst3::MessageThreadScope::runWithMessageLock(
        [&]
        {
            undo.Undo();
            applying = undo.IsApplying();
        });
    ASSERT_TRUE(applying);
    if (privateThread)
        for (int waited = 0; !resumed && waited < 5000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    delete handle;
    const int before = calls;
    EXPECT_NO_THROW(PumpControllerMessages(30));
    EXPECT_EQ(calls, before);
}

TEST_F(ControllerUndoTest, PreferencesOfTheInstanceLiveInTheUsersConfigurationFolder)
{
    auto* manager = mHandle->GetPresetManager();
    manager->SetGuiPref("zoom", true, 1.5f);
    float zoom = 0.0f;
    EXPECT_TRUE(manager->GetGuiPref("zoom", zoom));
    EXPECT_EQ(zoom, 1.5f);
    const std::string path = mHandle->GetPreferenceStores().GetPreferences(0).GetFilePath();
    EXPECT_EQ(path.rfind(mRoot.GetPath().string(), 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::exists(path));

    ControllerHandle second(true);
    EXPECT_TRUE(second->GetPresetManager()->GetGuiPref("zoom", zoom));
}

} // namespace
