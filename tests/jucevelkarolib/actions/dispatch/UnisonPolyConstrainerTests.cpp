// The "unisonpolyconstrainer" action built from GUI XML: the voice budget
// for each unison count, lowering and giving back the poly voice count,
// the "DisableItem" signal, loading presets and the creation errors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/dispatch/UnisonPolyConstrainer.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::UnisonPolyConstrainer;
using WidgetTest::GestureLog;
using WidgetTest::WidgetParam;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Stands in for the preset manager: a test flips mLoading to tell the action that a preset load is
// under way. The fixture owns the object and gives the builder its address.
class LoadingPresets : public Velkaro::JuceVelkaroLib::IPresetManager
{
public:
    bool IsPresetLoading() const override { return mLoading; }
    bool mLoading = false;
};

// The ids run from 1 in the order BuildConstrainer lists them, and the action tells its four
// parameters apart by that position: mode, unison count, poly count, switch. Renumbering one would
// give its values another role.
constexpr std::uint32_t kUnisonMode = 1;
constexpr std::uint32_t kUnisonCount = 2;
constexpr std::uint32_t kUnisonPoly = 3;
constexpr std::uint32_t kUnisonSwitch = 4;

// Normalised value of discrete index i of n values (the middle of its step).
float UnisonIndexValue(int i, int n)
{
    // Index 3 of 6 gives 3.5 / 6 = 0.583, half a step from either neighbour, so rounding cannot
    // tip it into the wrong entry. The action writes index / (n - 1) instead: index 8 of 10 is
    // 0.85 when set here and 8 / 9 when the action writes it.
    return (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
}

// Builds the action over a table of four parameters, moves them through Set and keeps what
// "DisableItem" emits in mDisabled, so a test can compare the voice count, the written parameter
// and the marked entries after each move.
class UnisonPolyTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        mTable.parameters[kUnisonMode] = WidgetParam{"mode"};
        // Tests choose entries by index, so the order matters: index 2 is 3 voices, 3 is 4, 4 is
        // the edge value 0 and 5 is 64. Adding an entry also changes the n that UnisonIndexValue
        // needs.
        mTable.parameters[kUnisonCount] = WidgetParam{"unison", {"1", "2", "3", "4", "0", "64"}};
        // Index 7 is 8 voices, 8 is 16 and 9 is 32. The steps between entries are uneven at the
        // end, which is why a budget can fall between two of them.
        mTable.parameters[kUnisonPoly] =
            WidgetParam{"poly", {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"}};
        mTable.parameters[kUnisonSwitch] = WidgetParam{"switch"};
        mTable.parameters[kUnisonSwitch].value = 1.0f;
    }

    // Returns null when the build fails; the reason is then in the builder's GetLastError. The
    // preset manager is set before Build, so it is in place when the action is created. A params
    // value below 4 drops parameters from the end, the switch first.
    UnisonPolyConstrainer* BuildConstrainer(const std::string& attributes = "", int params = 4)
    {
        Reset();
        mBuilder->mPresetManager = &mPresets;
        std::string list;
        for (int id = 1; id <= params; ++id)
            list += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        if (!Build(R"(<smartcomponent title="panel" x="0" y="0" w="10" h="10"/>)",
                   R"(<unisonpolyconstrainer title="upc" )" + attributes + ">" + list +
                       "</unisonpolyconstrainer>"))
            return nullptr;
        auto* action = ActionAs<UnisonPolyConstrainer>("upc");
        UI::SignalSlotEntry entry;
        // One int carries both arguments: a disabled item is stored as itself, an enabled one as
        // -1 - item. Item 0 enabled becomes -1 and so stays distinct from item 0 disabled. The
        // size of mDisabled therefore counts all emissions.
        if (action != nullptr && action->GetSignal("DisableItem", entry))
            boost::any_cast<UI::SignalOf<UI::e_void_int_int>*>(entry.value)
                ->connect([this](int item, int off) { mDisabled.push_back(off != 0 ? item : -1 - item); });
        return action;
    }

    // The entries "DisableItem" marked disabled by the last evaluation.
    std::vector<int> Disabled() const
    {
        std::vector<int> off;
        for (int mark : mDisabled)
            if (mark >= 0)
                off.push_back(mark);
        return off;
    }

    void Set(std::uint32_t id, float value)
    {
        // Cleared before the change, so the marks left afterwards come from this move alone.
        mDisabled.clear();
        mBuilder->Change(id, value);
    }

    LoadingPresets mPresets;
    std::vector<int> mDisabled;
};

TEST_F(UnisonPolyTest, TheBudgetForEachUnisonCount)
{
    UnisonPolyConstrainer* upc = BuildConstrainer();
    ASSERT_NE(upc, nullptr) << mBuilder->GetLastError();
    // The position is an index into the poly list and the limit is the entry found there. With 2
    // unison voices, 32 / 2 = 16 is entry 8; with 64, 32 / 64 is 0 in whole numbers and entry 0 is
    // taken.
    const struct
    {
        int unison;
        std::size_t position;
        int limit;
    } cases[] = {
        {1, 9, 32},             // the whole list
        {2, 8, 16}, {3, 7, 8},  // 32 / 3 = 10 lies between 8 and 16
        {4, 7, 8},  {0, 9, 32}, // no unison voices: no division, the whole list
        {64, 0, 1},             // below the smallest entry: the smallest
    };
    for (const auto& c : cases)
    {
        const auto reach = upc->ReachFor(c.unison);
        EXPECT_EQ(reach.position, c.position) << c.unison;
        EXPECT_EQ(reach.limit, c.limit) << c.unison;
    }
}

TEST_F(UnisonPolyTest, UnisonLowersThePolyCountAndGivesTheRequestedOneBack)
{
    UnisonPolyConstrainer* upc = BuildConstrainer();
    ASSERT_NE(upc, nullptr) << mBuilder->GetLastError();
    // Poly mode has to be on first, since a new unison count is not evaluated while it is off.
    Set(kUnisonMode, 1.0f);
    Set(kUnisonPoly, UnisonIndexValue(8, 10)); // 16 voices
    Set(kUnisonCount, UnisonIndexValue(3, 6)); // 4 unison voices
    // 32 / 4 = 8 voices, entry 7 of ten, hence 7 / 9 in the parameter. Entries 8 and 9 (16 and 32
    // voices) lie above the limit and are marked disabled.
    EXPECT_EQ(upc->GetPolyVoices(), 8);
    EXPECT_EQ(upc->GetRequestedPolyVoices(), 16) << "the echo of the write is not the user's choice";
    EXPECT_FLOAT_EQ(mTable.parameters[kUnisonPoly].value, 7.0f / 9.0f);
    EXPECT_EQ(Disabled(), (std::vector<int>{8, 9}));

    // Another budget with the same limit: the count in force is already
    // there, and the user's choice must outlive it.
    Set(kUnisonCount, UnisonIndexValue(2, 6)); // 3 unison voices
    EXPECT_EQ(upc->GetPolyVoices(), 8);
    EXPECT_EQ(upc->GetRequestedPolyVoices(), 16) << "a count at the limit is not lowered again";
    EXPECT_FLOAT_EQ(mTable.parameters[kUnisonPoly].value, 7.0f / 9.0f);

    Set(kUnisonSwitch, 0.0f);
    EXPECT_EQ(upc->GetPolyVoices(), 16);
    EXPECT_FLOAT_EQ(mTable.parameters[kUnisonPoly].value, 8.0f / 9.0f);
    EXPECT_TRUE(Disabled().empty());
    // Ten marks, one for each entry, show that the evaluation ran and enabled them all. An empty
    // Disabled() would also result from no signal at all.
    EXPECT_EQ(mDisabled.size(), 10u);

    // 64 unison voices leave only the smallest entry.
    Set(kUnisonSwitch, 1.0f);
    Set(kUnisonCount, UnisonIndexValue(5, 6));
    EXPECT_EQ(upc->GetPolyVoices(), 1);
    EXPECT_FLOAT_EQ(mTable.parameters[kUnisonPoly].value, 0.0f);
    EXPECT_EQ(Disabled(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(UnisonPolyTest, WithPolyModeOffOnlyTheSwitchEvaluates)
{
    UnisonPolyConstrainer* upc = BuildConstrainer("invert-poly-mode=\"1\"");
    ASSERT_NE(upc, nullptr) << mBuilder->GetLastError();
    Set(kUnisonMode, 0.5f); // inverted: exactly 0.5 is inactive
    EXPECT_FALSE(upc->IsPolyActive());
    Set(kUnisonPoly, UnisonIndexValue(9, 10));
    Set(kUnisonCount, UnisonIndexValue(3, 6));
    // Set clears the marks, so this covers the change of the unison count. The poly count below is
    // still followed with the mode off: it reads 32.
    EXPECT_TRUE(mDisabled.empty());
    EXPECT_EQ(upc->GetPolyVoices(), 32);
    // The switch already holds 1.0, yet the notification alone brings the evaluation that the
    // count change did not: 32 / 4 = 8.
    Set(kUnisonSwitch, 1.0f);
    EXPECT_EQ(upc->GetPolyVoices(), 8);
    EXPECT_EQ(Disabled(), (std::vector<int>{8, 9}));
}

TEST_F(UnisonPolyTest, WhileAPresetLoadsTheSwitchGivesNothingBack)
{
    UnisonPolyConstrainer* upc = BuildConstrainer();
    ASSERT_NE(upc, nullptr) << mBuilder->GetLastError();
    Set(kUnisonMode, 1.0f);
    Set(kUnisonPoly, UnisonIndexValue(8, 10));
    Set(kUnisonCount, UnisonIndexValue(3, 6));
    ASSERT_EQ(upc->GetPolyVoices(), 8);
    // Set only after the count was lowered from 16 to 8, so there is a requested count that could
    // be given back.
    mPresets.mLoading = true;
    const float written = mTable.parameters[kUnisonPoly].value;
    Set(kUnisonSwitch, 0.0f);
    EXPECT_EQ(upc->GetPolyVoices(), 8);
    EXPECT_FLOAT_EQ(mTable.parameters[kUnisonPoly].value, written);
    // Loading holds back the write to the poly parameter, not the signal: all ten entries are
    // still reported as enabled.
    EXPECT_TRUE(Disabled().empty());
    EXPECT_EQ(mDisabled.size(), 10u);
}

TEST_F(UnisonPolyTest, ThePolyListIsSortedAndAnIndexPastItReadsItsLastEntry)
{
    UnisonPolyConstrainer* upc = BuildConstrainer("poly-voices=\"8,2,4\"");
    ASSERT_NE(upc, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(upc->GetPolyVoiceCounts(), (std::vector<int>{2, 4, 8}));
    Set(kUnisonPoly, UnisonIndexValue(9, 10)); // the parameter has ten values, the list three
    EXPECT_EQ(upc->GetPolyVoices(), 8);
}

TEST_F(UnisonPolyTest, CreationErrors)
{
    const std::string panel = R"(<smartcomponent title="panel" x="0" y="0" w="10" h="10"/>)";
    // Returns the XML instead of building it, because BuildError takes the element as text.
    const auto declare = [](int params, const std::string& attributes)
    {
        std::string list;
        for (int id = 1; id <= params; ++id)
            list += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        return R"(<unisonpolyconstrainer title="upc" )" + attributes + ">" + list +
               "</unisonpolyconstrainer>";
    };
    EXPECT_NE(BuildError(panel, declare(3, "")).find("needs four parameters"), std::string::npos);
    EXPECT_NE(BuildError(panel, declare(4, "poly-voices=\"\"")).find("poly-voices lists no voice count"),
              std::string::npos);
    // The table belongs to the fixture, so this edit lasts into the next build. One entry that is
    // no number is enough for the refusal, although "1" converts.
    mTable.parameters[kUnisonCount].items = {"1", "two"};
    EXPECT_NE(
        BuildError(panel, declare(4, ""))
            .find("[UnisonPolyConstrainer] Error converting unison voices parameter list to number, ensure "
                  "strings can be cast to integers."),
        std::string::npos);
    // Without items the parameter has no discrete values to read unison counts from.
    mTable.parameters[kUnisonCount].items.clear();
    EXPECT_NE(BuildError(panel, declare(4, ""))
                  .find("[UnisonPolyConstrainer] Unison voices parameter must be discrete."),
              std::string::npos);
}

} // namespace
