// ctest-labels: tsan
// The preset manager's own state: notifications and who hears them, which
// preset a slot announces, the single/multi conversions of part slots and
// loading through the parameter bridge.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

namespace juce
{
// Declared by hand so the worker test can pump the queue itself. The signature has to match JUCE's
// own definition or the program does not link. With true it returns at once when no message is
// waiting.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/IPresetParamWrapper.h"
#include "jucevelkarolib/src/preset/PresetData.h"

#include "BankParamWrapper.h"

using namespace Velkaro::JuceVelkaroLib;
using PresetTestSupport::BankWrapper;

namespace
{

// Installs the parameter bridge and the instrument by writing to the base class's members, so no
// notification is sent during construction.
class TestPresetManager : public IPresetManager
{
public:
    explicit TestPresetManager(std::map<std::string, float>& bank)
    {
        mPresetParamWrapper = std::make_unique<BankWrapper>(bank, *this);
        mCurrentPreset.mId.mInstrumentId = 53;
    }
    // The cast is unchecked and holds only because the constructor puts a BankWrapper in place and
    // nothing here replaces it.
    BankWrapper& Wrapper() { return static_cast<BankWrapper&>(*mPresetParamWrapper); }
};

// One notification as it was received. mWhat is "manager", "current" or "selected", and the other
// fields carry values only for "selected".
struct Heard
{
    std::string mWhat;
    std::string mName;
    int mSlot = 0;
    int mIndex = 0;
};

// Registers when constructed and unregisters when destroyed, so its scope in a test decides what
// it hears. The manager must outlive it, since the destructor calls back into it.
class RecordingListener : public IPresetManager::IListener
{
public:
    explicit RecordingListener(IPresetManager& manager) : mManager(manager) { mManager.AddListener(this); }
    ~RecordingListener() override { mManager.RemoveListener(this); }
    void PresetManagerChanged() override { mHeard.push_back({"manager", "", 0, 0}); }
    void CurrentPresetChanged() override { mHeard.push_back({"current", "", 0, 0}); }
    void PresetSelected(const PresetDataId& id, int slot, int index) override
    {
        mHeard.push_back({"selected", id.mName, slot, index});
    }
    IPresetManager& mManager;
    std::vector<Heard> mHeard;
};

// The pack name is filled in because a load is refused without one. Tests of the refusal clear it
// again.
PresetDataId Identity(const std::string& name, uint32_t instrument = 53, int32_t mode = 0)
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = "Pack";
    id.mInstrumentId = instrument;
    id.mMode = mode;
    return id;
}

class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }
    // Declared before the manager, which is constructed with it. "Volume" starts at 0.2, away from
    // its default of 0.5, so a reset to the default can be seen.
    std::map<std::string, float> mBank{{"Cutoff", 0.1f}, {"Volume", 0.2f}};
    TestPresetManager mManager{mBank};
};

TEST_F(PresetManagerTest, NotificationsReachEveryListenerAndNoneWithoutListeners)
{
    // No listener is registered yet. The call must simply return, and the name must not turn up
    // later in a listener added afterwards.
    mManager.NotifyPresetSelected(Identity("Nobody"), 0, -1);
    RecordingListener first(mManager);
    {
        RecordingListener second(mManager);
        mManager.PostMessage(IPresetManager::kCurrentPresetChanged);
        mManager.PostMessage(IPresetManager::kPresetManagerChanged);
        // 7 is neither of the two messages above, so it must reach no one. That is why two records
        // are expected and not three.
        mManager.PostMessage(7);
        ASSERT_EQ(second.mHeard.size(), 2u);
    }
    // Both listeners heard the same two messages, and the removal of the second left the first
    // registered.
    ASSERT_EQ(first.mHeard.size(), 2u);
    EXPECT_EQ(first.mHeard[0].mWhat, "current");
    EXPECT_EQ(first.mHeard[1].mWhat, "manager");
}

TEST_F(PresetManagerTest, AListenerThatThrowsDoesNotStopTheOthers)
{
    // Leaves PresetSelected to the base class and throws from the two other callbacks. It is
    // registered ahead of the recording listener, which still has to be reached.
    struct Throwing : IPresetManager::IListener
    {
        void PresetManagerChanged() override { throw std::runtime_error("broken listener"); }
        void CurrentPresetChanged() override { throw std::runtime_error("broken listener"); }
    } throwing;
    mManager.AddListener(&throwing);
    RecordingListener listener(mManager);
    EXPECT_NO_THROW(mManager.PostMessage(IPresetManager::kCurrentPresetChanged));
    EXPECT_EQ(listener.mHeard.size(), 1u);
    // Needed because the listener is a local that is destroyed before the fixture's manager, which
    // would otherwise keep a pointer to it.
    mManager.RemoveListener(&throwing);
}

TEST_F(PresetManagerTest, NotificationsPostedFromAWorkerCarryTheirOwnRecord)
{
    RecordingListener listener(mManager);
    std::thread worker(
        [this]
        {
            // Both calls are made before either is delivered. If they shared one record, the
            // listener would hear "Second" twice.
            mManager.NotifyPresetSelected(Identity("First"), 1, -1);
            mManager.NotifyPresetSelected(Identity("Second"), 2, -1);
        });
    // Joining first means that the check below cannot race with the worker, so the empty list
    // proves the messages were queued.
    worker.join();
    EXPECT_TRUE(listener.mHeard.empty()) << "delivered on the message thread, not the worker";
    // Delivery has no signal to wait for, so the queue is drained repeatedly for 50 milliseconds,
    // with a short sleep between rounds.
    const auto end = juce::Time::getMillisecondCounter() + 50;
    while (juce::Time::getMillisecondCounter() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        juce::Thread::sleep(1);
    }
    ASSERT_EQ(listener.mHeard.size(), 2u);
    EXPECT_EQ(listener.mHeard[0].mName, "First");
    EXPECT_EQ(listener.mHeard[0].mSlot, 1);
    EXPECT_EQ(listener.mHeard[1].mName, "Second");
}

TEST_F(PresetManagerTest, SelectPresetInSlotAnnouncesTheEditedPreset)
{
    struct Case
    {
        const char* mLabel;
        int32_t mMode;
        int32_t mPartMode;
        int mSlot;
        int mIndex;
        std::string mName; // empty: nothing announced
        int mAnnouncedIndex;
    };
    // Slot 0 is the whole preset and slots 1 and 2 are its parts, so slot 3 and -1 announce
    // nothing. For a multi preset, slot 0 with index 1 picks mSlots[1], "PartB". Slot 1 with index
    // 2 picks the third entry of the first part's list, "Child3", if that part is itself multi.
    // Otherwise the part is announced and the index becomes -1.
    const std::vector<Case> cases = {
        {"slot beyond the parts", 1, 0, 3, 0, "", 0},
        {"single preset, slot 0", 0, 0, 0, 1, "Whole", -1},
        {"multi preset, slot 0 index 1", 1, 0, 0, 1, "PartB", 1},
        {"part 1 multi, index 2", 1, 1, 1, 2, "Child3", 2},
        {"part 1 single, index 2", 1, 0, 1, 2, "PartA", -1},
        {"the last part", 1, 0, 2, 0, "PartB", -1},
        {"a negative slot", 1, 0, -1, 0, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        PresetData& current = mManager.GetCurrentPresetRef();
        current.mId = Identity("Whole", 60, c.mMode);
        current.mSlots = {Identity("PartA", 53, c.mPartMode), Identity("PartB")};
        current.mSlotPresetLists = {{Identity("Child1"), Identity("Child2"), Identity("Child3")}, {}};
        // Cleared for every case, because each call sets it again.
        mManager.SetModified(false);
        RecordingListener listener(mManager);
        mManager.SelectPresetInSlot(c.mSlot, c.mIndex);
        // Holds for the slots out of range too: the preset counts as modified even when nothing is
        // announced.
        EXPECT_TRUE(mManager.IsModified());
        if (c.mName.empty())
        {
            EXPECT_TRUE(listener.mHeard.empty());
            continue;
        }
        ASSERT_EQ(listener.mHeard.size(), 1u);
        EXPECT_EQ(listener.mHeard[0].mName, c.mName);
        EXPECT_EQ(listener.mHeard[0].mSlot, c.mSlot);
        EXPECT_EQ(listener.mHeard[0].mIndex, c.mAnnouncedIndex);
    }
}

TEST_F(PresetManagerTest, SetCurrentPresetIdMakesPartSlotsOnlyForAMultiHost)
{
    // Instrument 53 takes the identity as it is. Instrument 60 needs part slots, so below the same
    // single preset goes into the first slot with its own instrument and the second stays empty.
    mManager.SetCurrentPresetId(Identity("Lead"), 53);
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mInstrumentId, 53u);
    EXPECT_TRUE(mManager.GetCurrentPreset().mSlots.empty());

    mManager.SetCurrentPresetId(Identity("Lead"), 60);
    const PresetData& current = mManager.GetCurrentPreset();
    EXPECT_EQ(current.mId.mInstrumentId, 60u);
    EXPECT_EQ(current.mId.mMode, 0);
    ASSERT_EQ(current.mSlots.size(), 2u);
    EXPECT_EQ(current.mSlots[0].mInstrumentId, 53u);
    EXPECT_TRUE(current.mSlots[1].mName.empty());

    // One slot where a fresh set would have two, so the count shows that a multi identity leaves
    // the existing slots alone. The host's instrument still replaces the identity's own.
    mManager.GetCurrentPresetRef().mSlots = {Identity("Keep")};
    mManager.SetCurrentPresetId(Identity("Multi", 1, 1), 60);
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mInstrumentId, 60u);
    ASSERT_EQ(mManager.GetCurrentPreset().mSlots.size(), 1u);
}

TEST_F(PresetManagerTest, LoadAppliesValuesAndARefusedLoadChangesNothing)
{
    RecordingListener listener(mManager);
    PresetData noPack;
    noPack.mId = Identity("Nameless");
    // A missing pack name is what gets the load refused. The value 0.9 must then not reach the
    // bank, and no listener may be told.
    noPack.mId.mPackName.clear();
    noPack.mParameterValues = {{"Cutoff", 0.9f}};
    EXPECT_FALSE(mManager.Load(noPack, 0));
    EXPECT_FLOAT_EQ(mBank["Cutoff"], 0.1f);
    EXPECT_TRUE(listener.mHeard.empty());

    // Marks the preset as modified, so that the empty marker after the load proves that loading
    // clears it.
    mManager.SelectPresetInSlot(0, -1);
    EXPECT_EQ(mManager.GetModifiedMarker(), "*");
    PresetData preset;
    preset.mId = Identity("Bright");
    preset.mParameterValues = {{"Cutoff", 0.9f}};
    ASSERT_TRUE(mManager.Load(preset, 0));
    EXPECT_EQ(mManager.Wrapper().mSelection, "load");
    EXPECT_EQ(mManager.Wrapper().mConverted, 2);
    EXPECT_FLOAT_EQ(mBank["Cutoff"], 0.9f);
    EXPECT_FLOAT_EQ(mBank["Volume"], 0.5f) << "a value the preset lacks takes its default";
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Bright");
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mInstrumentVersion, "1.1.0.1552");
    EXPECT_EQ(mManager.GetModifiedMarker(), "");
    EXPECT_FALSE(mManager.IsLoading());
    EXPECT_EQ(listener.mHeard.back().mWhat, "current");

    // Captures the edited state as a preset again. The loaded value and the name must both come
    // back.
    const PresetData captured = mManager.GetCurrentPresetData();
    EXPECT_FLOAT_EQ(captured.mParameterValues.at("Cutoff"), 0.9f);
    EXPECT_EQ(captured.mId.mName, "Bright");
}

TEST_F(PresetManagerTest, WithoutABrowserControllerItsAccessThrowsAndTheQueryAnswersNo)
{
    EXPECT_FALSE(mManager.HasPresetBrowserController());
    // Written out instead of using a throw assertion so that the message can be compared as well
    // as the type.
    try
    {
        mManager.GetPresetBrowserController();
        FAIL() << "expected an exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
}

TEST_F(PresetManagerTest, LoadingACarrierMergesOnePartAndASingleReplacesEverything)
{
    PresetData carrier;
    carrier.mId = Identity("Pad");
    carrier.mParameterValues = {{"Cutoff", 0.3f}};
    // Turns the single preset into a carrier for part 2: its values get the prefix of that slot,
    // as "_Slot2_Cutoff" below shows.
    ASSERT_TRUE(carrier.ConvertPresetToBrimselSlot(2, 2));
    // Set beforehand because the two loads treat it differently: merging the carrier keeps it, and
    // the single preset clears it.
    mManager.SetModified(true);
    mManager.LoadPresetOnSlot(carrier, 2);
    const PresetData& current = mManager.GetCurrentPreset();
    ASSERT_EQ(current.mSlots.size(), 2u);
    EXPECT_TRUE(current.mSlots[0].mName.empty());
    EXPECT_EQ(current.mSlots[1].mName, "Pad");
    EXPECT_EQ(current.mId.mMode, 2);
    EXPECT_FLOAT_EQ(current.mParameterValues.at("_Slot2_Cutoff"), 0.3f);
    EXPECT_EQ(current.mId.mInstrumentPart2, 53u);
    EXPECT_TRUE(mManager.IsModified()) << "merging a part keeps the mark";

    PresetData single;
    single.mId = Identity("Solo");
    // The slot number does not make this a merge. A plain single preset replaces the whole edited
    // preset, including the values merged before.
    mManager.LoadPresetOnSlot(single, 1);
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Solo");
    EXPECT_TRUE(mManager.GetCurrentPreset().mParameterValues.empty());
    EXPECT_FALSE(mManager.IsModified());
}

TEST_F(PresetManagerTest, TurningAMultiBackToSingleTakesTheRemainingPartsName)
{
    // Slots are numbered from one here: removing 1 leaves the second part, "P2", and removing 2
    // leaves "P1".
    for (const auto& [removed, expected] : std::vector<std::pair<int, std::string>>{{1, "P2"}, {2, "P1"}})
    {
        // Set up again in each round, since the call changes both the name and the mode.
        PresetData& current = mManager.GetCurrentPresetRef();
        current.mId = Identity("A", 60, 1);
        current.mSlots = {Identity("P1"), Identity("P2")};
        EXPECT_TRUE(mManager.TurnMultiToSingleByRemovingSlot(removed));
        EXPECT_EQ(current.mId.mName, expected);
        EXPECT_EQ(current.mId.mMode, 0);
        EXPECT_EQ(current.mSlots.size(), 2u) << "the part records stay";
    }
}

TEST_F(PresetManagerTest, ConvertingTheEditedPresetToMultiFillsItsListOnce)
{
    PresetData& current = mManager.GetCurrentPresetRef();
    // Instrument 7 in single mode, so the first conversion has to create the two parts, and the
    // preset's own name goes into the second.
    current.mId = Identity("Kit", 7);
    mManager.ConvertCurrentEditedPresetFromSingleToMulti(false);
    EXPECT_EQ(current.mId.mMode, 1);
    ASSERT_EQ(current.mSlots.size(), 2u);
    EXPECT_EQ(current.mSlots[1].mName, "Kit");
    // A hand edit that a second conversion would overwrite with "Kit" if it filled the list again.
    current.mSlots[1].mName = "Changed";
    mManager.ConvertCurrentEditedPresetFromSingleToMulti(false);
    EXPECT_EQ(current.mSlots[1].mName, "Changed") << "an edited identity already multi is left alone";
    mManager.ConvertCurrentEditedPresetFromMultiToSingle();
    EXPECT_EQ(current.mId.mMode, 0);
}

} // namespace
