#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wrapperlib/src/params/UndoSystem.h"
#include "wrapperlib/src/params/UndoableChange.h"

namespace
{

using Velkaro::WrapperLib::IUndoSystem;
using Velkaro::WrapperLib::UndoableChange;
using Velkaro::WrapperLib::UndoSystem;

constexpr int64_t kMs = 1000000;

// A parameter bank the changes write into, so undo and redo are seen in the
// values they leave behind.
using Values = std::map<uint32_t, float>;

// A value change of one parameter that merges with later changes of the
// same parameter, like a knob being turned.
class ValueChange : public UndoableChange
{
public:
    ValueChange(Values& values, uint32_t id, float oldValue, float newValue,
                std::vector<std::string>* trace = nullptr)
        : mValues(&values), mId(id), mOld(oldValue), mNew(newValue), mTrace(trace)
    {
        UpdateDescription();
    }

    bool Redo() override
    {
        (*mValues)[mId] = mNew;
        if (mTrace)
            mTrace->push_back("redo " + std::to_string(mId));
        return true;
    }
    bool Undo() override
    {
        (*mValues)[mId] = mOld;
        if (mTrace)
            mTrace->push_back("undo " + std::to_string(mId));
        return true;
    }
    bool Merge(const UndoableChange* newer) override
    {
        const auto* other = dynamic_cast<const ValueChange*>(newer);
        if (!other || other->mId != mId)
            return false;
        mNew = other->mNew;
        UpdateDescription();
        return true;
    }
    bool IsNoOp() const override { return mOld == mNew; }
    std::optional<uint32_t> GetParamId() const override { return mId; }

private:
    void UpdateDescription() { mDescription = "p" + std::to_string(mId) + " : " + std::to_string(mNew); }

    Values* mValues;
    uint32_t mId;
    float mOld;
    float mNew;
    std::vector<std::string>* mTrace;
};

class CountingListener : public IUndoSystem::Listener
{
public:
    void OnUndoSystemChanged() override { ++mCalls; }
    int mCalls = 0;
};

// An undo system on a hand-moved clock whose posted work waits in a queue
// until the test runs it, as the message thread would.
class UndoSystemTest : public testing::Test
{
protected:
    UndoSystemTest()
        : mUndo([this] { return mNow; },
                [this](std::function<void()> work) { mPosted.push_back(std::move(work)); })
    {
        mUndo.AddListener(&mListener);
    }

    void Advance(int64_t ms) { mNow += ms * kMs; }

    // Records p id: old -> new, then lets time pass.
    void Change(uint32_t id, float oldValue, float newValue, int64_t thenMs = 0)
    {
        mValues[id] = newValue;
        mUndo.RecordChange(std::make_unique<ValueChange>(mValues, id, oldValue, newValue, &mTrace));
        Advance(thenMs);
    }

    void RunPosted()
    {
        while (!mPosted.empty())
        {
            auto work = std::move(mPosted.front());
            mPosted.pop_front();
            work();
        }
    }

    int64_t mNow = 10000 * kMs;
    std::deque<std::function<void()>> mPosted;
    Values mValues;
    std::vector<std::string> mTrace;
    CountingListener mListener;
    UndoSystem mUndo;
};

TEST(UndoTransactionDescription, ItsNameElseAnEmptyMarkElseItsChangesJoined)
{
    Values values;
    const auto make = [&values](const std::string& name, std::initializer_list<uint32_t> ids)
    {
        Velkaro::WrapperLib::UndoTransaction transaction(name);
        for (uint32_t id : ids)
            transaction.AddChange(std::make_unique<ValueChange>(values, id, 0.0f, 0.5f));
        return transaction.Describe();
    };
    EXPECT_EQ(make("Load", {1}), "Load");
    EXPECT_EQ(make("", {}), "<Empty Transaction>");
    EXPECT_EQ(make("Named", {}), "Named");
    EXPECT_EQ(make("", {1, 2}), "p1 : 0.500000 | p2 : 0.500000");
}

TEST_F(UndoSystemTest, StartsEmptyWithRecordingOn)
{
    UndoSystem fresh;
    EXPECT_TRUE(fresh.IsEnabled());
    EXPECT_FALSE(fresh.CanUndo());
    EXPECT_FALSE(fresh.CanRedo());
    EXPECT_EQ(fresh.GetCurrentTransactionNumber(), 0);
    EXPECT_EQ(fresh.GetTransactionCount(), 0u);
    EXPECT_EQ(fresh.GetTransactionDescription(0), "Initial State");
    fresh.Undo();
    fresh.Redo();
    EXPECT_EQ(fresh.GetCurrentTransactionNumber(), 0);
}

// A walk that ends where the preset was loaded, or saved last, calls the
// clean-point handler; a save forgets the loads before it, a clear every
// point, and a step recorded over a point's redo tail that point.
TEST_F(UndoSystemTest, AWalkBackToALoadOrSavePointCallsTheCleanPointHandler)
{
    int calls = 0;
    mUndo.SetCleanPointHandler([&] { ++calls; });
    mUndo.MarkCleanPoint(true); // the start, as loaded
    Change(1, 0.0f, 0.5f, 500);
    Change(2, 0.0f, 0.5f, 500);
    mUndo.Undo();
    EXPECT_EQ(calls, 0) << "an edit is still in effect";
    mUndo.Undo();
    EXPECT_EQ(calls, 1) << "back at the load";
    mUndo.Redo();
    mUndo.Redo();
    mUndo.MarkCleanPoint(true); // saved with both edits
    Change(3, 0.0f, 0.5f, 500);
    mUndo.Undo();
    EXPECT_EQ(calls, 2) << "back at the save";
    mUndo.SetCurrentTransactionNumber(0);
    EXPECT_EQ(calls, 2) << "the load before the save holds the saved file no longer";

    mUndo.SetCurrentTransactionNumber(2);
    EXPECT_EQ(calls, 3);
    mUndo.Undo();
    Change(4, 0.0f, 0.5f, 500); // over the save's redo tail, which goes with its point
    mUndo.Redo();
    mUndo.Undo();
    mUndo.Redo();
    EXPECT_EQ(calls, 3) << "the step in the save's place is not the save";
    mUndo.ClearHistory();
    Advance(3100);
    Change(5, 0.0f, 0.5f, 500);
    mUndo.Undo();
    EXPECT_EQ(calls, 3) << "a clear forgets every point";
}

TEST_F(UndoSystemTest, CloseChangesOfOneParameterMergeAndUndoToTheFirstOldValue)
{
    Change(1, 0.1f, 0.2f, 50);
    Change(1, 0.2f, 0.3f, 500);
    ASSERT_EQ(mUndo.GetTransactionCount(), 1u);
    mUndo.Undo();
    EXPECT_FLOAT_EQ(mValues[1], 0.1f);
    EXPECT_TRUE(mUndo.CanRedo());
    mUndo.Redo();
    EXPECT_FLOAT_EQ(mValues[1], 0.3f);
    EXPECT_FALSE(mUndo.IsApplying());
}

TEST_F(UndoSystemTest, AChangeMergedBackToItsStartIsPurged)
{
    Change(2, 0.5f, 0.25f, 200);
    Change(1, 0.1f, 0.2f, 50);
    ASSERT_EQ(mUndo.GetTransactionCount(), 2u);
    Change(1, 0.2f, 0.1f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 1u);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 1);
}

TEST_F(UndoSystemTest, SpacedChangesAreSeparateSteps)
{
    Change(1, 0.0f, 0.1f, 200);
    Change(2, 0.0f, 0.2f, 200);
    Change(1, 0.1f, 0.3f, 200);
    ASSERT_EQ(mUndo.GetTransactionCount(), 3u);
    mUndo.SetCurrentTransactionNumber(1);
    EXPECT_FLOAT_EQ(mValues[1], 0.1f);
    EXPECT_FLOAT_EQ(mValues[2], 0.0f);
    mUndo.SetCurrentTransactionNumber(0);
    EXPECT_FLOAT_EQ(mValues[1], 0.0f);
    mUndo.SetCurrentTransactionNumber(3);
    EXPECT_FLOAT_EQ(mValues[1], 0.3f);
    EXPECT_FLOAT_EQ(mValues[2], 0.2f);
    // Beyond the history: ignored.
    mUndo.SetCurrentTransactionNumber(4);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 3);
}

// A change joins the step before it when it comes less than 120 ms after
// the last one; from 120 ms on it is a step of its own.
TEST_F(UndoSystemTest, ChangesJoinTheStepBeforeThemWithinAHundredAndTwentyMilliseconds)
{
    struct Case
    {
        int64_t gapMs;
        uint32_t steps;
    };
    for (const Case& c : {Case{0, 1}, Case{119, 1}, Case{120, 2}, Case{150, 2}})
    {
        SCOPED_TRACE(c.gapMs);
        UndoSystem undo([this] { return mNow; }, [](std::function<void()>) {});
        Values values;
        Advance(4000);
        undo.RecordChange(std::make_unique<ValueChange>(values, 1, 0.0f, 0.1f));
        Advance(c.gapMs);
        undo.RecordChange(std::make_unique<ValueChange>(values, 2, 0.0f, 0.2f));
        EXPECT_EQ(undo.GetTransactionCount(), c.steps);
    }
}

// A knob taken hold of after the window opens a step with its first
// movement, though its edit stays open for the rest of the gesture.
TEST_F(UndoSystemTest, AGestureBegunAfterTheWindowStartsAStepOfItsOwn)
{
    Change(2, 0.0f, 0.5f, 300);
    mUndo.BeginEdit(1);
    Change(1, 0.0f, 0.1f, 300);
    Change(1, 0.1f, 0.2f, 300);
    mUndo.EndEdit(1);
    ASSERT_EQ(mUndo.GetTransactionCount(), 2u);
    mUndo.Undo();
    EXPECT_FLOAT_EQ(mValues[1], 0.0f);
    EXPECT_FLOAT_EQ(mValues[2], 0.5f);
}

// A change after an undo, while a knob's edit is still open, cuts the redo
// tail and becomes the newest step; it never joins the step that is still
// in effect.
TEST_F(UndoSystemTest, AChangeAfterAnUndoDuringAnOpenEditCutsTheRedoTail)
{
    Change(2, 0.0f, 0.5f, 300);
    mUndo.BeginEdit(1);
    Change(1, 0.0f, 0.1f, 50);
    ASSERT_EQ(mUndo.GetTransactionCount(), 2u);
    mUndo.Undo();
    ASSERT_TRUE(mUndo.CanRedo());
    Advance(200);
    Change(1, 0.0f, 0.3f);
    mUndo.EndEdit(1);
    EXPECT_FALSE(mUndo.CanRedo());
    EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 2);
    mUndo.Undo();
    EXPECT_FLOAT_EQ(mValues[1], 0.0f);
    EXPECT_FLOAT_EQ(mValues[2], 0.5f);
}

TEST_F(UndoSystemTest, AGestureIsOneStepAndTheNextEditStartsAnother)
{
    mUndo.BeginEdit(1);
    Change(1, 0.0f, 0.1f, 200);
    Change(1, 0.1f, 0.2f, 200);
    Change(1, 0.2f, 0.3f, 200);
    mUndo.EndEdit(1);
    Advance(100);
    Change(1, 0.3f, 0.4f, 300);
    EXPECT_EQ(mUndo.GetTransactionCount(), 1u);
    Change(2, 0.0f, 0.5f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
}

TEST_F(UndoSystemTest, OnlyEchoesRightAfterAnUndoStepAreDroppedLaterChangesCutTheRedoTail)
{
    Change(1, 0.0f, 0.1f, 200);
    Change(2, 0.0f, 0.2f, 200);
    mUndo.Undo();
    Advance(50);
    // The engine answering the value the undo just set: an echo.
    Change(2, 0.2f, 0.0f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
    EXPECT_TRUE(mUndo.CanRedo());
    Advance(200);
    Change(3, 0.0f, 0.3f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
    EXPECT_FALSE(mUndo.CanRedo());
    EXPECT_EQ(mUndo.GetTransactionDescription(2), "p3 : 0.300000");
}

TEST_F(UndoSystemTest, AFunctionChangeRightAfterAnUndoStepIsDroppedALaterOneCutsTheRedoTail)
{
    Change(1, 0.0f, 0.1f, 200);
    Change(2, 0.0f, 0.2f, 200);
    mUndo.Undo();
    Advance(50);
    const auto nothing = [] { return true; };
    mUndo.RecordFunctionChange(nothing, nothing, "late reaction", nullptr);
    EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
    EXPECT_TRUE(mUndo.CanRedo());
    Advance(200);
    mUndo.RecordFunctionChange(nothing, nothing, "edit", nullptr);
    EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
    EXPECT_FALSE(mUndo.CanRedo());
}

TEST_F(UndoSystemTest, NothingIsRecordedForThreeSecondsAfterAClearOrWhileDisabled)
{
    Change(1, 0.0f, 0.1f, 200);
    mUndo.ClearHistory();
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u);
    Advance(2900);
    Change(1, 0.1f, 0.2f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u);
    Advance(200);
    mUndo.SetEnabled(false);
    Change(1, 0.2f, 0.3f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u);
    mUndo.SetEnabled(true);
    Change(1, 0.3f, 0.4f);
    EXPECT_EQ(mUndo.GetTransactionCount(), 1u);
}

// A preset load: never merged, a step of its own.
class LoadChange : public ValueChange
{
public:
    using ValueChange::ValueChange;
    bool IsPresetLoad() const override { return true; }
};

// For a while after a clear the history drops what follows by itself (the
// engine's answers), not what the musician does: a gesture is recorded whole
// from its press on, also one that outlasts the quiet, and a preset load is
// a step, as is a change that sets the whole sound.
TEST_F(UndoSystemTest, TheQuietAfterAClearKeepsGesturesAndPresetLoads)
{
    struct Case
    {
        const char* what;
        int64_t startMs; // after the clear
        bool gesture;    // the two changes inside one edit gesture
        bool presetLoad;
        std::size_t transactions;
        float undoneTo;     // parameter 1 once every step is undone
        bool sound = false; // recorded as functions that set the whole sound
    };
    const Case cases[] = {
        {"a drag inside the quiet", 100, true, false, 1, 0.0f},
        {"a drag that outlasts the quiet", 2800, true, false, 1, 0.0f},
        {"preset loads inside the quiet", 100, false, true, 2, 0.0f},
        {"the engine's answers inside the quiet", 100, false, false, 0, 0.2f},
        {"the engine's answers as the quiet ends", 2800, false, false, 1, 0.1f},
        {"whole sounds set inside the quiet", 100, false, false, 2, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Advance(4000);
        mUndo.ClearHistory();
        mValues[1] = 0.0f;
        Advance(c.startMs);
        if (c.gesture)
            mUndo.BeginEdit(1);
        // 0 -> 0.1, 300 ms later 0.1 -> 0.2.
        for (const float value : {0.1f, 0.2f})
        {
            const float old = mValues[1];
            mValues[1] = value;
            if (c.sound)
                mUndo.RecordSoundChange(
                    [this, value]
                    {
                        mValues[1] = value;
                        return true;
                    },
                    [this, old]
                    {
                        mValues[1] = old;
                        return true;
                    },
                    "sound");
            else if (c.presetLoad)
                mUndo.RecordChange(std::make_unique<LoadChange>(mValues, 1, old, value));
            else
                mUndo.RecordChange(std::make_unique<ValueChange>(mValues, 1, old, value));
            Advance(300);
        }
        if (c.gesture)
            mUndo.EndEdit(1);
        EXPECT_EQ(mUndo.GetTransactionCount(), c.transactions);
        Advance(300);
        while (mUndo.CanUndo())
            mUndo.Undo();
        EXPECT_FLOAT_EQ(mValues[1], c.undoneTo);
    }
}

// A preset load is a step of its own: a gesture the musician begins right
// after it is the next step, however soon it comes, and a load right after
// an edit is a step apart from the edit, so that one undo of the load gives
// the edit back; what follows the load by itself within the merge window
// still joins it, as does a gesture close after another gesture (a quick
// turn of the wheel, notch by notch).
TEST_F(UndoSystemTest, AGestureRightAfterAPresetLoadIsAStepOfItsOwn)
{
    struct Case
    {
        const char* what;
        bool firstIsLoad;
        bool secondIsGesture;
        std::size_t transactions;
        float undoneOnceTo;        // parameter 1 after one undo
        bool secondIsLoad = false; // the first change of the second step is a load
    };
    const Case cases[] = {
        {"a drag 50 ms after a load", true, true, 2, 0.1f},
        {"a change 50 ms after a load", true, false, 1, 0.0f},
        {"a wheel notch 50 ms after another", false, true, 1, 0.0f},
        {"a load 50 ms after a wheel notch", false, false, 2, 0.1f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Advance(4000);
        mUndo.ClearHistory();
        Advance(4000);
        mValues[1] = 0.1f;
        if (c.firstIsLoad)
            mUndo.RecordChange(std::make_unique<LoadChange>(mValues, 1, 0.0f, 0.1f));
        else
        {
            mUndo.BeginEdit(1);
            mUndo.RecordChange(std::make_unique<ValueChange>(mValues, 1, 0.0f, 0.1f));
            mUndo.EndEdit(1);
        }
        Advance(50);
        if (c.secondIsGesture)
            mUndo.BeginEdit(1);
        if (c.secondIsLoad)
        {
            mValues[1] = 0.2f;
            mUndo.RecordChange(std::make_unique<LoadChange>(mValues, 1, 0.1f, 0.2f));
            Advance(30);
        }
        else
            Change(1, 0.1f, 0.2f, 30);
        Change(1, 0.2f, 0.3f);
        if (c.secondIsGesture)
            mUndo.EndEdit(1);
        EXPECT_EQ(mUndo.GetTransactionCount(), c.transactions);
        Advance(300);
        mUndo.Undo();
        EXPECT_FLOAT_EQ(mValues[1], c.undoneOnceTo);
    }
}

TEST_F(UndoSystemTest, NamedTransactionGathersSpreadChangesAndUndoesInItsOrder)
{
    for (const bool reverse : {true, false})
    {
        SCOPED_TRACE(reverse);
        Advance(4000);
        mUndo.ClearHistory();
        Advance(4000);
        mTrace.clear();
        mUndo.BeginTransaction("Randomise", reverse);
        Change(1, 0.0f, 0.1f, 1000);
        Change(2, 0.0f, 0.2f, 1000);
        Change(3, 0.0f, 0.3f, 1000);
        mUndo.EndTransaction(false);
        ASSERT_EQ(mUndo.GetTransactionCount(), 1u);
        EXPECT_EQ(mUndo.GetTransactionDescription(1), "Randomise");
        mTrace.clear();
        mUndo.Undo();
        const std::vector<std::string> expected =
            reverse ? std::vector<std::string>{"undo 3", "undo 2", "undo 1"}
                    : std::vector<std::string>{"undo 1", "undo 2", "undo 3"};
        EXPECT_EQ(mTrace, expected);
        mUndo.Redo();
        Advance(200);
        Change(4, 0.0f, 0.4f);
        EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
    }
}

TEST_F(UndoSystemTest, PendingNameNamesTheTransactionOpenedWithinTheWindow)
{
    Change(1, 0.0f, 0.1f, 50);
    mUndo.SetPendingTransactionName("Load sample");
    EXPECT_TRUE(mUndo.HasPendingTransactionName());
    Change(1, 0.1f, 0.2f);
    ASSERT_EQ(mUndo.GetTransactionCount(), 2u);
    EXPECT_EQ(mUndo.GetTransactionDescription(2), "Load sample");
    mUndo.SetPendingTransactionName("Too late");
    Advance(200);
    EXPECT_FALSE(mUndo.HasPendingTransactionName());
}

TEST_F(UndoSystemTest, WillStartNewTransactionPredictsRecording)
{
    EXPECT_TRUE(mUndo.WillStartNewTransaction());
    Change(1, 0.0f, 0.1f, 50);
    EXPECT_FALSE(mUndo.WillStartNewTransaction());
    Advance(200);
    EXPECT_TRUE(mUndo.WillStartNewTransaction());
    mUndo.SetEnabled(false);
    EXPECT_FALSE(mUndo.WillStartNewTransaction());
}

TEST_F(UndoSystemTest, AChangeThatMustWaitIsRetriedFromTheMessageThread)
{
    int undoCalls = 0;
    mUndo.RecordFunctionChange([] { return true; }, [&undoCalls] { return ++undoCalls >= 3; }, "Swap");
    ASSERT_EQ(mUndo.GetTransactionDescription(1), "Swap");
    Advance(200);
    const int notified = mListener.mCalls;
    mUndo.Undo();
    EXPECT_TRUE(mUndo.IsApplying());
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 1);
    // A second request during the walk is ignored.
    mUndo.SetCurrentTransactionNumber(1);
    RunPosted();
    EXPECT_EQ(undoCalls, 3);
    EXPECT_FALSE(mUndo.IsApplying());
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 0);
    EXPECT_EQ(mListener.mCalls, notified + 1);
}

TEST_F(UndoSystemTest, AClearDuringAWaitingWalkEndsIt)
{
    mUndo.RecordFunctionChange([] { return true; }, [] { return false; }, "Never");
    Advance(200);
    mUndo.Undo();
    ASSERT_TRUE(mUndo.IsApplying());
    ASSERT_EQ(mPosted.size(), 1u);
    mUndo.ClearHistory();
    RunPosted();
    EXPECT_FALSE(mUndo.IsApplying());
    EXPECT_EQ(mUndo.GetTransactionCount(), 0u);
}

TEST_F(UndoSystemTest, AWalkPostedBeforeDestructionDoesNothingAfterIt)
{
    std::deque<std::function<void()>> posted;
    {
        UndoSystem undo([this] { return mNow; },
                        [&posted](std::function<void()> work) { posted.push_back(work); });
        undo.RecordFunctionChange([] { return true; }, [] { return false; }, "Never");
        Advance(200);
        undo.Undo();
    }
    ASSERT_EQ(posted.size(), 1u);
    posted.front()();
}

TEST_F(UndoSystemTest, EmptyFunctionThrowsOutOfTheWalk)
{
    mUndo.RecordFunctionChange(nullptr, nullptr, "Broken");
    Advance(200);
    EXPECT_THROW(mUndo.Undo(), std::bad_function_call);
}

} // namespace

namespace
{

// A whole-preset load as the history sees it: it says so, and its replays
// are traced.
class PresetLoadChange : public UndoableChange
{
public:
    PresetLoadChange(std::string name, std::vector<std::string>& trace)
        : mName(std::move(name)), mTrace(&trace)
    {
        mDescription = "Preset Load : " + mName;
    }
    bool Redo() override
    {
        mTrace->push_back("redo " + mName);
        return true;
    }
    bool Undo() override
    {
        mTrace->push_back("undo " + mName);
        return true;
    }
    bool IsPresetLoad() const override { return true; }

private:
    std::string mName;
    std::vector<std::string>* mTrace;
};

// Edit sequences written as words: "cN=v" sets parameter N to v (spaced so
// each is its own step), "u" undo, "r" redo, "gN" jumps to state N.
struct EditSequenceCase
{
    const char* mLabel;
    std::vector<std::string> mSteps;
    std::map<uint32_t, float> mExpected;
    uint32_t mTransactions;
    int32_t mCurrent;
};

} // namespace

TEST_F(UndoSystemTest, EditSequencesLeaveTheValuesTheirHistorySays)
{
    const std::vector<EditSequenceCase> cases = {
        {"undo twice then redo once", {"c1=0.5", "c2=0.7", "u", "u", "r"}, {{1, 0.5f}, {2, 0.0f}}, 2, 1},
        {"a new edit after undo cuts the tail",
         {"c1=0.5", "c1=0.6", "u", "c2=0.9", "r"},
         {{1, 0.5f}, {2, 0.9f}},
         2,
         2},
        {"jump back to the start and forward",
         {"c1=0.1", "c2=0.2", "c3=0.3", "g0", "g3"},
         {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}},
         3,
         3},
        {"undo beyond the start does nothing", {"c1=0.4", "u", "u", "u"}, {{1, 0.0f}}, 1, 0},
        {"redo beyond the end does nothing", {"c1=0.4", "r", "r"}, {{1, 0.4f}}, 1, 1},
    };
    for (const EditSequenceCase& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        UndoSystem undo([this] { return mNow; }, [](std::function<void()>) {});
        Values values;
        for (const std::string& step : c.mSteps)
        {
            mNow += 500 * kMs;
            if (step[0] == 'c')
            {
                const auto equals = step.find('=');
                const uint32_t id = static_cast<uint32_t>(std::stoul(step.substr(1, equals - 1)));
                const float value = std::stof(step.substr(equals + 1));
                const float old = values.count(id) != 0 ? values[id] : 0.0f;
                values[id] = value;
                undo.RecordChange(std::make_unique<ValueChange>(values, id, old, value));
            }
            else if (step == "u")
                undo.Undo();
            else if (step == "r")
                undo.Redo();
            else
                undo.SetCurrentTransactionNumber(static_cast<uint32_t>(std::stoul(step.substr(1))));
        }
        for (const auto& [id, value] : c.mExpected)
            EXPECT_FLOAT_EQ(values[id], value) << "p" << id;
        EXPECT_EQ(undo.GetTransactionCount(), c.mTransactions);
        EXPECT_EQ(undo.GetCurrentTransactionNumber(), c.mCurrent);
    }
}

TEST_F(UndoSystemTest, APresetLoadInTheWayIsTheOnlyStepWalkedPast)
{
    // Transactions 0..4; transaction 2 holds edits around a preset load, in
    // a named transaction (outside one a load is a step of its own).
    Change(1, 0.0f, 0.1f, 500);
    mUndo.BeginTransaction("", true);
    Change(2, 0.0f, 0.2f, 100);
    mUndo.RecordChange(std::make_unique<PresetLoadChange>("Bright", mTrace));
    Advance(100);
    Change(3, 0.0f, 0.3f, 500);
    mUndo.EndTransaction(false);
    Change(4, 0.0f, 0.4f, 500);
    Change(5, 0.0f, 0.5f, 500);
    ASSERT_EQ(mUndo.GetTransactionCount(), 4u);
    mUndo.Redo();
    mTrace.clear();
    mUndo.SetCurrentTransactionNumber(0);
    // The load restores what came before it: the edits after it are not
    // reverted one by one, those before it are.
    EXPECT_EQ(mTrace, (std::vector<std::string>{"undo Bright", "undo 2", "undo 1"}));
    mTrace.clear();
    mUndo.SetCurrentTransactionNumber(4);
    EXPECT_EQ(mTrace, (std::vector<std::string>{"redo Bright", "redo 3", "redo 4", "redo 5"}));
}

TEST_F(UndoSystemTest, AQueuedResumptionOfAClearedWalkCannotDriveANewOne)
{
    int calls = 0;
    mUndo.RecordFunctionChange([] { return true; }, [&calls] { return ++calls > 100; }, "Slow");
    Advance(200);
    mUndo.Undo();
    ASSERT_EQ(mPosted.size(), 1u);
    mUndo.ClearHistory();
    Advance(4000);
    Change(1, 0.0f, 0.5f, 500);
    mUndo.Undo();
    EXPECT_FALSE(mUndo.IsApplying());
    const int before = calls;
    RunPosted();
    EXPECT_EQ(calls, before) << "the old walk's change is not asked again";
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 0);
}

TEST_F(UndoSystemTest, AWalkThatKeepsWaitingIsGivenUp)
{
    mUndo.RecordFunctionChange([] { return true; }, [] { return false; }, "Never");
    Advance(200);
    mUndo.Undo();
    int rounds = 0;
    while (!mPosted.empty() && rounds < UndoSystem::kMaxWalkRetries + 10)
    {
        auto work = std::move(mPosted.front());
        mPosted.pop_front();
        work();
        ++rounds;
    }
    EXPECT_FALSE(mUndo.IsApplying());
    EXPECT_LE(rounds, UndoSystem::kMaxWalkRetries);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 1) << "nothing was undone";
}

TEST_F(UndoSystemTest, AFailingChangeEndsTheWalkAndNeverEscapesAPostedResumption)
{
    int calls = 0;
    mUndo.RecordFunctionChange([] { return true; },
                               [&calls]() -> bool
                               {
                                   if (++calls == 1)
                                       return false;
                                   throw std::runtime_error("gone");
                               },
                               "Fragile");
    Advance(200);
    mUndo.Undo();
    ASSERT_TRUE(mUndo.IsApplying());
    EXPECT_NO_THROW(RunPosted());
    EXPECT_FALSE(mUndo.IsApplying());

    Advance(4000);
    mUndo.RecordFunctionChange(nullptr, nullptr, "Broken");
    Advance(200);
    EXPECT_THROW(mUndo.Undo(), std::bad_function_call);
    EXPECT_FALSE(mUndo.IsApplying()) << "the history stays usable after a synchronous failure";
}

TEST_F(UndoSystemTest, TheHistoryKeepsTheNewestTransactionsWithinItsCap)
{
    const uint32_t extra = 7;
    for (uint32_t i = 0; i < UndoSystem::kMaxTransactions + extra; ++i)
        Change(i, 0.0f, 1.0f, 200);
    EXPECT_EQ(mUndo.GetTransactionCount(), UndoSystem::kMaxTransactions);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), static_cast<int32_t>(UndoSystem::kMaxTransactions));
    EXPECT_EQ(mUndo.GetTransactionDescription(1), "p" + std::to_string(extra) + " : 1.000000");
}

TEST_F(UndoSystemTest, ChangesOfAClosedEditorArePurged)
{
    int editor = 0;
    Change(1, 0.0f, 0.1f, 200);
    mUndo.RecordFunctionChange([] { return true; }, [] { return true; }, "Move panel", &editor);
    Advance(200);
    Change(2, 0.0f, 0.2f, 200);
    ASSERT_EQ(mUndo.GetTransactionCount(), 3u);
    mUndo.PurgeChangesOwnedBy(&editor);
    EXPECT_EQ(mUndo.GetTransactionCount(), 2u);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 2);
    EXPECT_EQ(mUndo.GetTransactionDescription(2), "p2 : 0.200000");
}
