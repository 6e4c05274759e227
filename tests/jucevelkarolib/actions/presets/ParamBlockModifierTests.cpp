/*
 * Builds a param_block_modifier from XML over a table of parameters, runs its copy, cut, swap and
 * reset operations, and compares the table afterwards with values worked out by hand. The fixture
 * gives each parameter a value derived from its id, so a result shows which parameter it came
 * from. Data flows from the table through the modifier and back into the same table, which
 * outlives the rebuilt modifiers. Operations within a test therefore build on each other unless
 * the table is restored between them. Declaration failures, log lines and paste signals are
 * checked along the same route.
 */
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/presets/ParamBlockModifier.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ParamBlockModifier;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Pattern "BLOCK_IDX0" with four blocks: ids 10..13, 20..23, 30..33,
// 40..43; parameter t of block k is id 10 (k + 1) + t, 13 being data.
class ParamBlockModifierTest : public WidgetFixture
{
protected:
    // Value and default are chosen to be told apart: id 32 starts at 0.32 and a reset takes it to
    // 0.5. The byte of a data parameter depends on its block alone, so id 13 holds 'b', 23 'c', 33
    // 'd' and 43 'e'.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Five blocks are filled although the modifier normally gets max-block 4. Ids 50..59 thus
        // exist, and an operation on index 4 has to be stopped by the index limit, not by a
        // missing parameter.
        for (std::uint32_t block = 1; block <= 5; ++block)
            for (std::uint32_t t = 0; t < 10; ++t)
            {
                const std::uint32_t id = block * 10 + t;
                WidgetParam p{"p" + std::to_string(id), {}, static_cast<float>(id) / 100.0f, 0.5f};
                if (t == 3)
                {
                    p.isData = true;
                    p.data = {static_cast<std::uint8_t>('a' + block)};
                }
                mTable.parameters[id] = p;
            }
    }

    // Returns nullptr when the declaration is refused, and the reason is then in
    // mBuilder->GetLastError(). The inner text becomes the child elements, such as the ignore
    // lists. The attributes text replaces the default max-block, so a caller passing its own must
    // include max-block if it wants one. The returned pointer is valid until the next build.
    ParamBlockModifier* BuildWith(const std::string& inner = "",
                                  const std::string& attributes = R"(max-block="4")")
    {
        // The old builder goes before the root is replaced, because it was constructed with a raw
        // pointer to that root.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        if (!Build("", R"(<param_block_modifier title="m" block-start-param="BLOCK_IDX0" )" + attributes +
                           ">" + inner + "</param_block_modifier>"))
            return nullptr;
        // The lookup uses the title "m" given in the XML above; a failed cast would also yield
        // nullptr.
        return dynamic_cast<ParamBlockModifier*>(mBuilder->GetShared().mActions.at("m"));
    }

    // Runs each case's operation on a modifier built afresh over the table as
    // it stands at the call, so that no case sees what another wrote; check
    // then reads the case's outcome.
    template <typename Case, std::size_t N>
    void RunEachFromTheSameTable(const Case (&cases)[N], const std::function<void(const Case&)>& check)
    {
        // The snapshot is taken here and not in SetUp, so changes a test made to the table
        // beforehand, such as clearing resetable, are part of what every case starts from.
        const auto initial = mTable.parameters;
        for (const Case& c : cases)
        {
            // Whole entries are put back, which covers values, bytes and the count of notified
            // writes. This has to happen before the build so that the new modifier starts from the
            // restored table.
            for (const auto& [id, parameter] : initial)
                mTable.parameters[id] = parameter;
            ParamBlockModifier* modifier = BuildWith();
            ASSERT_NE(modifier, nullptr) << mBuilder->GetLastError();
            c.run(*modifier);
            check(c);
        }
    }

    // Two overlapping targets, "BLOCK_IDX0" (ids 10..29) and "BLOCK_IDX5"
    // (ids 15..34), two blocks each.
    ParamBlockModifier* BuildTwoTargets()
    {
        // Same teardown order as in BuildWith: the builder is dropped while the root it points to
        // still exists.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        // Repeating block-start-param in one element adds one target per occurrence, in the order
        // written. Both strides are 10, so the data parameters 13, 23 and 33 are paired with each
        // other in either target.
        if (!Build("", R"(<param_block_modifier title="m" block-start-param="BLOCK_IDX0" )"
                       R"(block-start-param="BLOCK_IDX5" max-block="2"/>)"))
            return nullptr;
        return dynamic_cast<ParamBlockModifier*>(mBuilder->GetShared().mActions.at("m"));
    }

    float Value(std::uint32_t id) { return mTable.parameters[id].value; }
    std::uint8_t Byte(std::uint32_t id)
    {
        // Zero stands for empty data. It can't be mistaken for a fixture byte, since those begin
        // at 'b'.
        return mTable.parameters[id].data.empty() ? 0 : mTable.parameters[id].data[0];
    }
};

TEST_F(ParamBlockModifierTest, DeclarationErrors)
{
    const struct
    {
        std::string inner;
        std::string attributes;
        std::string message;
    } cases[] = {
        {"", "", "Attribute (max-block) required not defined"},
        {R"(<copy_ignore block-start-param="BLOCK_IDX1"><multiple_params param="11"/></copy_ignore>)",
         R"(max-block="4")", "BLOCK_IDX1 is not a valid param name"},
        {R"(<swap_ignore block-start-param="BLOCK_IDX0"/>)", R"(max-block="4")",
         "No parameters found to add to the list of parameters to ignore"},
        // 10 + 10 x 429496729 is the last id below 2^32; one block more goes past.
        {"", R"(max-block="429496730")", "m: max-block 429496730 goes past the parameter ids."},
    };
    // Each build replaces the builder, so the error text read below belongs to the current case.
    for (const auto& c : cases)
    {
        EXPECT_EQ(BuildWith(c.inner, c.attributes), nullptr);
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(ParamBlockModifierTest, CopyCutSwapAndResetWriteTheRightValues)
{
    // Parameter 1 is left out of copies and parameter 2 out of swaps, so the two lists can be seen
    // to act separately on the same modifier.
    ParamBlockModifier* modifier = BuildWith(
        R"(<copy_ignore block-start-param="BLOCK_IDX0"><multiple_params param="BLOCK_IDX1"/></copy_ignore>)"
        R"(<swap_ignore block-start-param="BLOCK_IDX0"><multiple_params param="BLOCK_IDX2"/></swap_ignore>)");
    ASSERT_NE(modifier, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(modifier->GetMaxIndex(), 3);
    ASSERT_EQ(modifier->GetBlockTargets().size(), 1u);
    // The ignored parameter is stored as the id it has in the first block: BLOCK_IDX1 resolves to
    // 11.
    EXPECT_EQ(modifier->GetBlockTargets()[0].mCopyIgnore, std::vector<std::uint32_t>{11});
    // Four blocks of ten parameters, with the ignored ones still bound.
    EXPECT_EQ(modifier->GetBindingCount(), 40u);

    // Block 0 starts at id 10 and block 2 at id 30, so 30 takes the 0.10 of 10 while 31 keeps its
    // own 0.31.
    modifier->CopyPasteBlock(0, 2);
    EXPECT_FLOAT_EQ(Value(30), 0.10f);
    EXPECT_FLOAT_EQ(Value(31), 0.31f) << "ignored by copies";
    EXPECT_FLOAT_EQ(Value(32), 0.12f);
    EXPECT_EQ(Byte(33), 'b');

    // The copy ignore list also governs the paste half of a cut: 41 keeps 0.41. It does not
    // protect the source, where 21 is reset with the rest.
    modifier->CutPasteBlock(1, 3);
    EXPECT_FLOAT_EQ(Value(40), 0.20f);
    EXPECT_FLOAT_EQ(Value(41), 0.41f);
    EXPECT_FLOAT_EQ(Value(20), 0.5f) << "the source of a cut is reset";
    EXPECT_FLOAT_EQ(Value(21), 0.5f) << "ignored or not";
    EXPECT_TRUE(mTable.parameters[23].data.empty());

    mTable.log.clear();
    // Parameters 10 and 30 both hold 0.10 since the copy, so the exchange shows in parameter 1,
    // which that copy skipped: 11 and 31 trade 0.11 and 0.31.
    modifier->SwapBlock(0, 2);
    EXPECT_FLOAT_EQ(Value(10), 0.10f);
    EXPECT_FLOAT_EQ(Value(11), 0.31f);
    EXPECT_FLOAT_EQ(Value(31), 0.11f);
    EXPECT_FLOAT_EQ(Value(12), 0.12f) << "ignored by swaps";
    EXPECT_FLOAT_EQ(Value(32), 0.12f);

    // Neither ignore list applies to a reset, so 31 and 32 go to the default as well.
    modifier->ResetBlock(2);
    for (std::uint32_t id : {30u, 31u, 32u})
        EXPECT_FLOAT_EQ(Value(id), 0.5f) << id;
}

// An ignore list may name its parameters in any order.
TEST_F(ParamBlockModifierTest, AnIgnoreListIsKeptInIdOrder)
{
    // The list names 13 before 11, and the stored vector is expected as 11, 13. The copy then has
    // to skip both, which covers a value parameter and a data parameter.
    ParamBlockModifier* modifier =
        BuildWith(R"(<copy_ignore block-start-param="BLOCK_IDX0"><multiple_params param="BLOCK_IDX3"/>)"
                  R"(<multiple_params param="BLOCK_IDX1"/></copy_ignore>)");
    ASSERT_NE(modifier, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(modifier->GetBlockTargets()[0].mCopyIgnore, (std::vector<std::uint32_t>{11, 13}));
    modifier->CopyPasteBlock(0, 2);
    EXPECT_FLOAT_EQ(Value(30), 0.10f);
    EXPECT_FLOAT_EQ(Value(31), 0.31f) << "ignored";
    EXPECT_FLOAT_EQ(Value(32), 0.12f);
    EXPECT_EQ(Byte(33), 'd') << "ignored";
}

TEST_F(ParamBlockModifierTest, BadIndicesChangeNothing)
{
    ParamBlockModifier* modifier = BuildWith();
    ASSERT_NE(modifier, nullptr) << mBuilder->GetLastError();
    // Cleared after the build, so whatever is in the log at the end was put there by the calls
    // below.
    mTable.log.clear();
    // With max-block 4 the valid indices are 0..3, so 4 is the first one past the end. Equal
    // source and destination are refused too, even when the index itself is valid.
    modifier->ResetBlock(4);
    modifier->ResetBlock(-1);
    modifier->CopyPasteBlock(1, 1);
    modifier->CopyPasteBlock(0, 4);
    modifier->CutPasteBlock(-1, 0);
    modifier->SwapBlock(2, 2);
    modifier->SwapBlock(0, 9);
    // The streamed front() is evaluated only when the expectation fails, and then the log has an
    // entry to show.
    EXPECT_TRUE(mTable.log.empty()) << mTable.log.front();

    // No block at all binds no parameter, which a binding refuses.
    EXPECT_EQ(BuildWith("", R"(max-block="0")"), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("no param id defined"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(ParamBlockModifierTest, PasteSignalsExistOnlyWhenAskedForAndFrameACopy)
{
    ParamBlockModifier* modifier = BuildWith();
    ASSERT_NE(modifier, nullptr) << mBuilder->GetLastError();
    UI::SignalSlotEntry entry;
    // An unknown name is reported by the return value, so callers must test it before they read
    // the entry.
    EXPECT_FALSE(modifier->GetSignal("Unknown", entry));
    std::vector<std::string> seen;
    ASSERT_TRUE(modifier->GetSignal("BeforePaste", entry));
    // The any holds a pointer to the signal, and any_cast needs exactly that pointer type; a
    // different signature would throw boost::bad_any_cast.
    boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)->connect([&] { seen.push_back("before"); });
    ASSERT_TRUE(modifier->GetSignal("AfterPaste", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)->connect([&] { seen.push_back("after"); });
    // A cut writes its destination like a copy, yet neither it nor a swap emits the paste signals.
    // They belong to CopyPasteBlock alone among these three.
    modifier->CutPasteBlock(0, 1);
    modifier->SwapBlock(0, 1);
    EXPECT_TRUE(seen.empty());
    modifier->CopyPasteBlock(0, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "after"}));
}

TEST_F(ParamBlockModifierTest, RefusedIndicesAreLoggedWithTheirValues)
{
    ParamBlockModifier* modifier = BuildWith();
    ASSERT_NE(modifier, nullptr) << mBuilder->GetLastError();
    // Created after the build, and cleared before each case, so a count of one refers to a single
    // refused call.
    declarativeui_test::LogCapture log;
    std::vector<std::string> seen;
    UI::SignalSlotEntry entry;
    for (const char* name : {"BeforePaste", "AfterPaste"})
    {
        ASSERT_TRUE(modifier->GetSignal(name, entry));
        // The name is captured by value because the loop variable is gone when the signal fires;
        // seen outlives the connections' use in this test.
        boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
            ->connect([&seen, name] { seen.push_back(name); });
    }
    // The expected lines are compared as text, including the missing space in "2must". The last
    // two cases give only the tail, which names the offending index whether it was the first or
    // the second argument.
    const struct
    {
        std::function<void()> call;
        std::string line;
    } cases[] = {
        {[&] { modifier->ResetBlock(-1); }, "Trying to reset slot: -1 whereas mMaxIndex=3"},
        {[&] { modifier->ResetBlock(4); }, "Trying to reset slot: 4 whereas mMaxIndex=3"},
        {[&] { modifier->CopyPasteBlock(2, 2); }, "inSrcIdx: 2must be different than inDestIdx:2"},
        {[&] { modifier->CutPasteBlock(1, 1); }, "inSrcIdx: 1must be different than inDestIdx:1"},
        {[&] { modifier->SwapBlock(3, 3); }, "inLIdx: 3must be different than inRIdx:3"},
        {[&] { modifier->CopyPasteBlock(0, 4); }, "4 whereas mMaxIndex=3"},
        {[&] { modifier->SwapBlock(-2, 0); }, "-2 whereas mMaxIndex=3"},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        mTable.log.clear();
        c.call();
        EXPECT_EQ(log.Count("gui", "error", c.line), 1u) << c.line;
        EXPECT_TRUE(mTable.log.empty()) << c.line;
    }
    EXPECT_TRUE(seen.empty()) << "a refused copy frames nothing";
}

TEST_F(ParamBlockModifierTest, WrittenValuesStayNormalised)
{
    // Block 0 holds values outside 0..1, and the defaults are outside too.
    mTable.parameters[10].value = 1.7f;
    // The table is changed before the build, and the out-of-range numbers are accepted there; it
    // is the writes of the modifier that bring them into 0..1.
    mTable.parameters[11].value = -0.4f;
    mTable.parameters[10].defaultValue = -2.0f;
    mTable.parameters[11].defaultValue = 3.0f;
    ParamBlockModifier* modifier = BuildWith();
    ASSERT_NE(modifier, nullptr) << mBuilder->GetLastError();
    // These cases run in order on one modifier and depend on each other. The copy leaves 20 at 1.0
    // and 21 at 0.0, which the final cut moves on to 40 and 41. The swap likewise puts a clamped
    // 1.0 into 30 while 10 receives the 0.30 that 30 held.
    const struct
    {
        std::function<void()> call;
        std::vector<std::pair<std::uint32_t, float>> expected;
    } cases[] = {
        {[&] { modifier->CopyPasteBlock(0, 1); }, {{20, 1.0f}, {21, 0.0f}}},
        {[&] { modifier->SwapBlock(0, 2); }, {{30, 1.0f}, {31, 0.0f}, {10, 0.30f}}},
        {[&] { modifier->ResetBlock(2); }, {{30, 0.5f}}},
        {[&] { modifier->CutPasteBlock(1, 3); }, {{40, 1.0f}, {41, 0.0f}}},
    };
    for (const auto& c : cases)
    {
        c.call();
        for (const auto& [id, value] : c.expected)
            EXPECT_FLOAT_EQ(Value(id), value) << id;
    }
    mTable.parameters[10].value = 0.9f;
    // Defaults are clamped like values: -2.0 is written as 0.0 and 3.0 as 1.0.
    modifier->ResetBlock(0);
    EXPECT_FLOAT_EQ(Value(10), 0.0f) << "a default below 0";
    EXPECT_FLOAT_EQ(Value(11), 1.0f) << "a default above 1";
}

// Copies and cuts tell every write; a swap writes both blocks silently.
TEST_F(ParamBlockModifierTest, OnlyCopiesAndCutsNotifyTheirWrites)
{
    struct Case
    {
        const char* operation;
        std::function<void(ParamBlockModifier&)> run;
        int notified;
    };
    // The three operations share source and destination, so the same values are expected of them
    // and only the count of notified writes differs.
    const Case cases[] = {
        {"copy", [](ParamBlockModifier& m) { m.CopyPasteBlock(0, 2); }, 1},
        {"cut", [](ParamBlockModifier& m) { m.CutPasteBlock(0, 2); }, 1},
        {"swap", [](ParamBlockModifier& m) { m.SwapBlock(0, 2); }, 0},
    };
    // Case is named explicitly because a lambda can't be used to deduce the argument of
    // std::function; the array length is still deduced.
    RunEachFromTheSameTable<Case>(cases,
                                  [this](const Case& c)
                                  {
                                      EXPECT_FLOAT_EQ(Value(30), 0.10f) << c.operation;
                                      EXPECT_EQ(Byte(33), 'b') << c.operation;
                                      // One value parameter and one data parameter are checked, as
                                      // both kinds of write have to follow the same rule.
                                      for (std::uint32_t id : {30u, 33u})
                                          EXPECT_EQ(mTable.parameters[id].notifiedWrites, c.notified)
                                              << c.operation << " " << id;
                                  });
}

TEST_F(ParamBlockModifierTest, SwapExchangesValuesAndBytesButNotIgnoredParameters)
{
    ParamBlockModifier* modifier = BuildWith(
        R"(<swap_ignore block-start-param="BLOCK_IDX0"><multiple_params param="BLOCK_IDX1"/></swap_ignore>)");
    ASSERT_NE(modifier, nullptr) << mBuilder->GetLastError();
    // Blocks 1 and 3 start at 20 and 40 and are untouched so far, so each side holds distinct
    // values and a skipped parameter is visible on both.
    modifier->SwapBlock(1, 3);
    EXPECT_FLOAT_EQ(Value(20), 0.40f);
    EXPECT_FLOAT_EQ(Value(40), 0.20f);
    EXPECT_FLOAT_EQ(Value(21), 0.21f) << "swap_ignore";
    EXPECT_FLOAT_EQ(Value(41), 0.41f) << "swap_ignore";
    EXPECT_EQ(Byte(23), 'e');
    EXPECT_EQ(Byte(43), 'c');
}

// Every target takes part, in document order, and a swap writes one target
// whole before it reads the next: where the second target overlaps the
// first it exchanges what the first one wrote.
TEST_F(ParamBlockModifierTest, EveryTargetTakesPartInDocumentOrder)
{
    struct Case
    {
        const char* operation;
        std::function<void(ParamBlockModifier&)> run;
        std::vector<std::pair<std::uint32_t, float>> expected;
    };
    // Traced for id 20 in the swap: the first target gives it 0.10 from 10, then the second
    // exchanges 20 with 30, leaving 0.30 in 20 and 0.10 in 30. Ids 15 and 25 are exchanged by both
    // targets and end where they began. The reset covers 20..29 and 25..34, so 19 is the last id
    // left alone.
    const Case cases[] = {
        // First target: 10..19 <-> 20..29; second: 15..24 <-> 25..34 after it.
        {"swap",
         [](ParamBlockModifier& m) { m.SwapBlock(0, 1); },
         {{10, 0.20f}, {20, 0.30f}, {30, 0.10f}, {15, 0.15f}, {25, 0.25f}, {24, 0.34f}, {34, 0.14f}}},
        {"reset", [](ParamBlockModifier& m) { m.ResetBlock(1); }, {{19, 0.19f}, {20, 0.5f}, {34, 0.5f}}},
        // The second target copies 15..24 to 25..34 after 20..29 took 10..19.
        {"copy",
         [](ParamBlockModifier& m) { m.CopyPasteBlock(0, 1); },
         {{20, 0.10f}, {25, 0.15f}, {30, 0.10f}}},
    };
    const auto initial = mTable.parameters;
    for (const Case& c : cases)
    {
        // The table is restored before the build, since the previous case has overwritten the
        // overlapping range.
        mTable.parameters = initial;
        ParamBlockModifier* modifier = BuildTwoTargets();
        ASSERT_NE(modifier, nullptr) << mBuilder->GetLastError();
        ASSERT_EQ(modifier->GetBlockTargets().size(), 2u);
        EXPECT_EQ(modifier->GetBlockTargets()[1].mFirstParamId, 15u);
        c.run(*modifier);
        for (const auto& [id, value] : c.expected)
            EXPECT_FLOAT_EQ(Value(id), value) << c.operation << " " << id;
    }
}

// A parameter its controller marks as not resettable keeps its value when its
// block is reset, and in the source of a cut, value and bytes alike.
TEST_F(ParamBlockModifierTest, ParametersThatCannotBeResetKeepTheirValues)
{
    // Set before the helper is called, so its snapshot carries the flags into both cases. One is a
    // value parameter and the other a data parameter.
    mTable.parameters[22].resetable = false;
    mTable.parameters[23].resetable = false;
    struct Case
    {
        const char* operation;
        std::function<void(ParamBlockModifier&)> run;
        float moved;
    };
    // The last number is what id 42 ends up with. A reset of block 1 leaves block 3 alone, so it
    // stays 0.42; the cut still copies 0.22 there even though 22 itself can't be reset.
    const Case cases[] = {
        {"reset", [](ParamBlockModifier& m) { m.ResetBlock(1); }, 0.42f},
        {"cut", [](ParamBlockModifier& m) { m.CutPasteBlock(1, 3); }, 0.22f},
    };
    RunEachFromTheSameTable<Case>(cases,
                                  [this](const Case& c)
                                  {
                                      EXPECT_FLOAT_EQ(Value(20), 0.5f)
                                          << c.operation << ": a resettable value goes to its default";
                                      EXPECT_FLOAT_EQ(Value(22), 0.22f) << c.operation;
                                      EXPECT_EQ(Byte(23), 'c') << c.operation;
                                      EXPECT_FLOAT_EQ(Value(42), c.moved) << c.operation;
                                  });
}

} // namespace
