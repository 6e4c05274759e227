// The "abcomparison" action built from GUI XML over parameters of the
// widget table and an edit history that runs its steps: switching,
// duplicating, undo and redo with "ABView", data of different lengths, the
// parameters left out of the comparison and the creation errors.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/presets/ABComparison.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"
#include "tests/support/NullUndoSystem.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::ABComparison;
using WidgetTest::GestureLog;
using WidgetTest::WidgetParam;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// A history of function steps with a position: undo and redo run the
// steps' functions while it reports itself applying, as the plug-in's does.
class StepHistory final : public Velkaro::Testing::NullUndoSystem
{
public:
    // The owner is only compared by address in PurgeChangesOwnedBy and never dereferenced, so null
    // is allowed and stands for a step without an owner.
    struct Step
    {
        ChangeFunction redo;
        ChangeFunction undo;
        std::string name;
        const void* owner = nullptr;
    };

    void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo, const std::string& name) override
    {
        RecordFunctionChange(std::move(redo), std::move(undo), name, nullptr);
    }
    void RecordFunctionChange(ChangeFunction redo, ChangeFunction undo, const std::string& name,
                              const void* owner) override
    {
        // Recording cuts off the steps that could still be redone: with three steps and position
        // 1, the first is kept and the new one becomes the second. mEnabled is not looked at, so
        // whoever records has to ask IsEnabled first.
        mSteps.resize(mPosition);
        mSteps.push_back({std::move(redo), std::move(undo), name, owner});
        mPosition = mSteps.size();
    }
    void PurgeChangesOwnedBy(const void* owner) override
    {
        // Destroys the functions of the owner's steps, so none can be called once the owner is
        // gone. If both of two steps match, the position drops from 2 to 0 and CanUndo turns
        // false.
        mSteps.erase(
            std::remove_if(mSteps.begin(), mSteps.end(), [&](const Step& s) { return s.owner == owner; }),
            mSteps.end());
        mPosition = std::min(mPosition, mSteps.size());
    }
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    std::int32_t GetCurrentTransactionNumber() const override { return static_cast<std::int32_t>(mPosition); }
    std::uint32_t GetTransactionCount() const override { return static_cast<std::uint32_t>(mSteps.size()); }
    std::string GetTransactionDescription(std::uint32_t index) const override
    {
        // Index 0 is the state before any step, so index n names the step at n - 1. With two
        // steps, index 2 gives the second name and index 3 falls back to "Initial State".
        return index == 0 || index > mSteps.size() ? "Initial State" : mSteps[index - 1].name;
    }
    void Undo() override
    {
        if (mPosition == 0)
            return;
        mApplying = true;
        // At position 2 the step at index 1 is undone, and the position is already 1 while it
        // runs. The function must not record, because the resize in RecordFunctionChange would
        // destroy the step being run.
        mSteps[--mPosition].undo();
        mApplying = false;
    }
    bool CanUndo() const override { return mPosition > 0; }
    void Redo() override
    {
        if (mPosition == mSteps.size())
            return;
        mApplying = true;
        // The position goes up before the call, so a step recorded from inside the second one
        // would be appended as a third, and the step count in the undo test would show it.
        mSteps[mPosition++].redo();
        mApplying = false;
    }
    bool CanRedo() const override { return mPosition < mSteps.size(); }
    bool IsApplying() const override { return mApplying; }
    void ClearHistory() override
    {
        mSteps.clear();
        mPosition = 0;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Step& step : mSteps)
            names.push_back(step.name);
        return names;
    }

    std::vector<Step> mSteps;
    // Number of steps applied, from 0 to mSteps.size(): those below it can be undone, those from
    // it on redone.
    std::size_t mPosition = 0;
    bool mEnabled = true;
    bool mApplying = false;
};

class HistoryPresets : public Velkaro::JuceVelkaroLib::IPresetManager
{
public:
    Velkaro::WrapperLib::IUndoSystem* GetUndoSystem() const override { return &mHistory; }
    mutable StepHistory mHistory;
};

// Bit 31 marks an internal id. Read as signed 32-bit numbers these two are -2147483648 and
// -2147483647.
constexpr std::uint32_t kABInternal0 = 0x80000000u;
constexpr std::uint32_t kABInternal1 = 0x80000001u;
constexpr std::uint32_t kABView = 9;

std::vector<std::uint8_t> ABBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Host-visible 0..5 (2 data, 3 a meter, 4 the bypass), internal 0x80000000
// (value) and 0x80000001 (data), "ABView" 9.
class ABComparisonTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        auto& p = mTable.parameters;
        p[0] = WidgetParam{"p0"};
        // Differs from the current value, so a stored 0.1 after the build shows that the version
        // was taken from the value and not from the default.
        p[0].defaultValue = 0.2f;
        p[0].value = 0.1f;
        p[1] = WidgetParam{"p1"};
        p[1].value = 0.5f;
        p[2] = WidgetParam{"d2"};
        p[2].isData = true;
        p[2].data = ABBytes("ab");
        p[3] = WidgetParam{"meter"};
        p[3].meter = true;
        p[4] = WidgetParam{"bypass"};
        p[4].bypass = true;
        p[5] = WidgetParam{"p5"};
        p[kABInternal0] = WidgetParam{"i0"};
        p[kABInternal0].value = 0.25f;
        p[kABInternal1] = WidgetParam{"i1"};
        p[kABInternal1].isData = true;
        p[kABInternal1].data = ABBytes("xyz");
        p[kABView] = WidgetParam{"view"};
    }

    // The last internal id is signed text: "-2147483647" is 0x80000001 and takes in both internal
    // parameters, while "1" has bit 31 clear and takes in none.
    static std::string Declared(const std::string& lastInternal = "-2147483647", bool withView = true)
    {
        std::string xml = R"(<abcomparison title="ab">)"
                          R"(<multiple_params param="5" title="LastVSTParam"/>)"
                          R"(<multiple_params param=")" +
                          lastInternal + R"(" title="LastInternalParam"/>)";
        if (withView)
            xml += R"(<multiple_params param="9" title="ABView"/>)";
        return xml + "</abcomparison>";
    }

    ABComparison* BuildAB(const std::string& declared = Declared())
    {
        Reset();
        // Has to be set before Build, since the action records its first "Duplicate A / B" step
        // while it is being built.
        mBuilder->mPresetManager = &mPresets;
        if (!Build(R"(<smartcomponent title="panel" x="0" y="0" w="10" h="10"/>)", declared))
            return nullptr;
        auto* ab = ActionAs<ABComparison>("ab");
        if (ab == nullptr)
            return nullptr;
        UI::SignalSlotEntry entry;
        // The signal goes into the same log as the parameter writes, so one list shows which
        // writes fall between "switching 1" and "switching 0". The cast throws if the entry holds
        // a signal of another type.
        if (ab->GetSignal("StartSwitchingStates", entry))
            boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
                ->connect([this](int on) { mTable.log.push_back("switching " + std::to_string(on)); });
        mTable.log.clear();
        return ab;
    }

    void Edit(std::uint32_t id, float value) { mBuilder->Change(id, value); }
    void EditData(std::uint32_t id, const std::string& text)
    {
        // The bytes go into the table before Notify, so anything that reads the parameter on the
        // notification finds the new block.
        mTable.parameters[id].data = ABBytes(text);
        mBuilder->Notify(id);
    }
    std::string Data(std::uint32_t id) const
    {
        const auto& data = mTable.parameters.at(id).data;
        return {data.begin(), data.end()};
    }
    float Value(std::uint32_t id) const { return mTable.parameters.at(id).value; }

    // Through the slots, as a connected button would.
    static void Switch(ABComparison& ab) { ASSERT_TRUE(CallSlot<UI::e_void_void>(ab, "SwitchStates")); }
    static void Duplicate(ABComparison& ab) { ASSERT_TRUE(CallSlot<UI::e_void_void>(ab, "DuplicateState")); }

    HistoryPresets mPresets;
};

TEST_F(ABComparisonTest, TheSetIsTheSlotsParametersLessMetersAndBypassWithTheViewBoundLast)
{
    ABComparison* ab = BuildAB();
    ASSERT_NE(ab, nullptr) << mBuilder->GetLastError();
    // 0, 1, 5 and internal 0 hold values; 2 and internal 1 data.
    EXPECT_EQ(ab->GetValueCount(), 4u);
    EXPECT_EQ(ab->GetDataCount(), 2u);
    EXPECT_EQ(ab->GetABViewParamId(), kABView);
    float stored = -1.0f;
    EXPECT_FALSE(ab->GetStoredValue(3, stored));
    EXPECT_FALSE(ab->GetStoredValue(4, stored));
    EXPECT_FALSE(ab->GetStoredValue(kABView, stored));
    // After the build both versions are the loaded sound, as one step.
    ASSERT_TRUE(ab->GetStoredValue(0, stored));
    EXPECT_FLOAT_EQ(stored, 0.1f);
    EXPECT_EQ(mPresets.mHistory.Names(), (std::vector<std::string>{"Duplicate A / B"}));

    // Without an internal last id (bit 31 clear) no internal parameter
    // takes part.
    ab = BuildAB(Declared("1"));
    ASSERT_NE(ab, nullptr) << mBuilder->GetLastError();
    EXPECT_FALSE(ab->GetStoredValue(kABInternal0, stored));
    EXPECT_EQ(ab->GetDataCount(), 1u);
}

TEST_F(ABComparisonTest, ASwitchWritesTheOtherVersionBetweenItsSignalsAndKeepsEachDataLength)
{
    ABComparison* ab = BuildAB();
    ASSERT_NE(ab, nullptr) << mBuilder->GetLastError();
    // Version B: three edits, one of them a longer block of data.
    Edit(0, 0.9f);
    Edit(kABInternal0, 0.75f);
    // Eleven bytes against the two of "ab": each version has to keep its own length, or the block
    // would come back cut or padded.
    EditData(2, "longer-data");
    Edit(3, 0.6f); // the meter moves on its own
    mTable.log.clear();

    Switch(*ab);
    // Values come first and data after them, each by rising id; 2147483648 is kABInternal0 printed
    // unsigned. Parameters 1 and 5 are missing because both versions agree on them, the meter
    // because it is not compared.
    const GestureLog expected = {"switching 1", "set 0 0.100",         "set 2147483648 0.250",
                                 "data 2 ab",   "data 2147483649 xyz", "switching 0"};
    EXPECT_EQ(mTable.log, expected);
    EXPECT_EQ(Data(2), "ab");
    EXPECT_FLOAT_EQ(Value(3), 0.6f);
    EXPECT_FLOAT_EQ(Value(kABView), 0.0f) << "a plain switch leaves ABView alone";
    std::vector<std::uint8_t> kept;
    ASSERT_TRUE(ab->GetStoredData(2, kept));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "longer-data");
    EXPECT_EQ(mPresets.mHistory.Names(), (std::vector<std::string>{"Duplicate A / B", "Switch A / B"}));
    EXPECT_TRUE(mPresets.mHistory.IsEnabled()) << "recording resumes after the switch";

    // Back to B: the longer block comes back whole.
    mTable.log.clear();
    Switch(*ab);
    EXPECT_EQ(Data(2), "longer-data");
    EXPECT_FLOAT_EQ(Value(0), 0.9f);
    EXPECT_FLOAT_EQ(Value(kABInternal0), 0.75f);
    EXPECT_EQ(std::count(mTable.log.begin(), mTable.log.end(), "set 1 0.500"), 0)
        << "an unchanged parameter is not written";
}

// A block of data longer than the comparison's buffers keeps what one holds.
TEST_F(ABComparisonTest, DataLongerThanABufferKeepsWhatABufferHolds)
{
    ABComparison* ab = BuildAB();
    ASSERT_NE(ab, nullptr) << mBuilder->GetLastError();
    // The first size fills a buffer exactly and the second is one byte over; both leave 5120
    // bytes. The second Switch of each round goes back to the version that was edited.
    for (const std::size_t size : {std::size_t{5120}, std::size_t{5121}})
    {
        EditData(2, std::string(size, 'z'));
        Switch(*ab);
        std::vector<std::uint8_t> kept;
        ASSERT_TRUE(ab->GetStoredData(2, kept));
        EXPECT_EQ(kept.size(), 5120u) << size;
        Switch(*ab);
    }
}

TEST_F(ABComparisonTest, UndoAndRedoOfASwitchFlipTheViewAndAddNoStep)
{
    ABComparison* ab = BuildAB();
    ASSERT_NE(ab, nullptr) << mBuilder->GetLastError();
    Edit(0, 0.9f);
    EditData(2, "longer-data");
    Switch(*ab);
    ASSERT_FLOAT_EQ(Value(0), 0.1f);

    // The switch is the second step, above the build's "Duplicate A / B", so it alone is undone
    // here. Unlike a plain switch, its undo sets the view to 1 and its redo sets it back to 0.
    mPresets.mHistory.Undo();
    EXPECT_FLOAT_EQ(Value(0), 0.9f);
    EXPECT_EQ(Data(2), "longer-data");
    EXPECT_FLOAT_EQ(Value(kABView), 1.0f);
    EXPECT_EQ(mPresets.mHistory.mSteps.size(), 2u);

    mPresets.mHistory.Redo();
    EXPECT_FLOAT_EQ(Value(0), 0.1f);
    EXPECT_EQ(Data(2), "ab");
    EXPECT_FLOAT_EQ(Value(kABView), 0.0f);
    EXPECT_EQ(mPresets.mHistory.mSteps.size(), 2u);
    EXPECT_TRUE(mPresets.mHistory.IsEnabled());
}

TEST_F(ABComparisonTest, UndoOfADuplicateGivesTheKeptVersionBack)
{
    ABComparison* ab = BuildAB();
    ASSERT_NE(ab, nullptr) << mBuilder->GetLastError();
    Edit(0, 0.9f);
    EditData(2, "longer-data");
    // The build left both versions at 0.1; the duplicate now copies the 0.9 on display over the
    // kept one. Undoing it has to bring back the kept 0.1 and the two-byte block without touching
    // the parameters.
    Duplicate(*ab);
    float stored = 0.0f;
    ASSERT_TRUE(ab->GetStoredValue(0, stored));
    EXPECT_FLOAT_EQ(stored, 0.9f);

    mPresets.mHistory.Undo();
    ASSERT_TRUE(ab->GetStoredValue(0, stored));
    EXPECT_FLOAT_EQ(stored, 0.1f);
    std::vector<std::uint8_t> kept;
    ASSERT_TRUE(ab->GetStoredData(2, kept));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "ab");
    EXPECT_FLOAT_EQ(Value(0), 0.9f) << "the version on display is untouched";
    EXPECT_EQ(Data(2), "longer-data");

    // A switch now brings the restored kept version.
    Switch(*ab);
    EXPECT_FLOAT_EQ(Value(0), 0.1f);
    EXPECT_EQ(Data(2), "ab");
}

TEST_F(ABComparisonTest, AHistoryThatDoesNotRecordGetsNoSwitchStep)
{
    ABComparison* ab = BuildAB();
    ASSERT_NE(ab, nullptr) << mBuilder->GetLastError();
    // StepHistory stores what it is given even when disabled, so the missing step shows that the
    // switch did not try to record one. The flag must still be false afterwards: a switch puts
    // back the state it found.
    mPresets.mHistory.SetEnabled(false);
    Edit(0, 0.9f);
    Switch(*ab);
    EXPECT_FLOAT_EQ(Value(0), 0.1f);
    EXPECT_EQ(mPresets.mHistory.Names(), (std::vector<std::string>{"Duplicate A / B"}));
    EXPECT_FALSE(mPresets.mHistory.IsEnabled());
}

TEST_F(ABComparisonTest, DataIsKeptUpToTheBufferSize)
{
    // Set before the build, so the cut happens when the action first takes the sound and not in a
    // later switch.
    mTable.parameters[2].data.assign(ABComparison::kMaxDataBytes + 900, 'q');
    ABComparison* ab = BuildAB();
    ASSERT_NE(ab, nullptr) << mBuilder->GetLastError();
    std::vector<std::uint8_t> kept;
    ASSERT_TRUE(ab->GetStoredData(2, kept));
    EXPECT_EQ(kept.size(), ABComparison::kMaxDataBytes);
}

TEST_F(ABComparisonTest, TheStepsGoWithTheAction)
{
    ABComparison* ab = BuildAB();
    ASSERT_NE(ab, nullptr) << mBuilder->GetLastError();
    Switch(*ab);
    ASSERT_EQ(mPresets.mHistory.mSteps.size(), 2u);
    // Destroying the builder destroys the action while the history in mPresets lives on. Both
    // steps, the build's and the switch's, have to be purged then, as their functions would call
    // into the dead action.
    mBuilder.reset();
    EXPECT_TRUE(mPresets.mHistory.mSteps.empty()) << "no step may call a destroyed action";
}

TEST_F(ABComparisonTest, DeclarationErrors)
{
    const std::string panel = R"(<smartcomponent title="panel" x="0" y="0" w="10" h="10"/>)";
    std::string untitled = Declared();
    // Goes in just before the closing tag, so the other declarations stay valid and the missing
    // title is what fails.
    untitled.insert(untitled.find("</abcomparison>"), R"(<multiple_params param="1"/>)");
    const struct
    {
        std::string declared;
        std::string message;
    } cases[] = {
        {Declared("-2147483647", false),
         "[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined."},
        {untitled, "[AB Comparison] ab: every declared parameter needs its title."},
    };
    for (const auto& c : cases)
        EXPECT_NE(BuildError(panel, c.declared).find(c.message), std::string::npos)
            << BuildError(panel, c.declared);
}

} // namespace
