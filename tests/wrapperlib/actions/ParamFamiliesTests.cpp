// ctest-labels: tsan
// The smaller action families over the fixture instrument: splitter,
// modulation-matrix manager, linked parameters, data loader and preset lock.

#include "actions/ActionsFixture.h"
#include "actions/PartSlotInstrument.h"

#include "tests/wrapperlib/PluginMessageThread.h"
#include "wrapperlib/src/actions/ModMatrixManager.h"
#include "wrapperlib/src/actions/ParamLinked.h"
#include "wrapperlib/src/actions/ParamSplitter.h"
#include "wrapperlib/src/actions/PresetParametersLock.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{

using Velkaro::Testing::ActionsFixture;
using Velkaro::Testing::FixtureIds;
using Velkaro::WrapperLib::ParamSplitter;

// Joining the test base with ActionsFixture lets test bodies call Build, Set, Value and Controller
// directly, on a new instrument for each test.
class ActionFamiliesTest : public ::testing::Test, public ActionsFixture
{
protected:
    // Builds the element in a fixture of its own, so several refusals can be checked in one test
    // without one failed build affecting the next. The expected text has to stand at the start of
    // the error, and more text may follow it.
    void ExpectError(const std::string& body, const std::string& expected)
    {
        ActionsFixture fixture;
        const std::string error = fixture.BuildError("<rootnode>" + body + "</rootnode>");
        EXPECT_NE(error.find(expected), std::string::npos) << body << "\n gave: " << error;
        EXPECT_EQ(error.find(expected), 0u) << "the text starts with the message: " << error;
    }
};

// --- splitter -----------------------------------------------------------

TEST(ParamSplitterPattern, ParsesFixedBitsAndVariables)
{
    struct Case
    {
        const char* pattern;
        std::uint32_t mask;
        std::uint32_t bits;
        char variable;
        int low;
        int high;
    };
    // The last character of a pattern is bit 0. Fixed digits go into the mask and their values
    // into the bits, while "?" and letters stay out of both. A letter's range excludes its upper
    // end: in "bb01" the letter b covers bits 2 and 3, given as 2 and 4. A variable of 0 in a row
    // means the pattern has none.
    const Case cases[] = {
        {"1??", 0b100, 0b100, 0, 0, 0},
        {"0aa", 0b100, 0b000, 'a', 0, 2},
        {"bb01", 0b0011, 0b0001, 'b', 2, 4},
        {"", 0, 0, 0, 0, 0},
        {"x", 0, 0, 'x', 0, 1},
    };
    for (const auto& c : cases)
    {
        ParamSplitter::SplitCase parsed;
        ParamSplitter::ParseBitPattern(c.pattern, parsed);
        EXPECT_EQ(parsed.mMask, c.mask) << c.pattern;
        EXPECT_EQ(parsed.mBits, c.bits) << c.pattern;
        if (c.variable != 0)
        {
            // Counted before the lookup because operator[] on a map would add a missing letter and
            // hide that it was never parsed.
            ASSERT_EQ(parsed.mVariables.count(c.variable), 1u) << c.pattern;
            EXPECT_EQ(parsed.mVariables[c.variable], std::make_pair(c.low, c.high)) << c.pattern;
        }
    }
    // A field of all 32 bits keeps every bit.
    ParamSplitter::SplitCase wide;
    // The full width is the edge case: shifting a 32-bit value by 32 is undefined in C++, so a
    // field mask can't be built that way in 32 bits.
    ParamSplitter::ParseBitPattern(std::string(32, 'w'), wide);
    EXPECT_EQ(wide.mVariables['w'], std::make_pair(0, 32));
    EXPECT_EQ(ParamSplitter::FieldOf(0xFFFFFFFFu, 0, 32), 0xFFFFFFFFull);
    // 13 is 0b1101, and bits 2 and 3 of it are 0b11, which is 3.
    EXPECT_EQ(ParamSplitter::FieldOf(13, 2, 4), 3u);

    struct Bad
    {
        std::string pattern;
        std::string error;
    };
    // One character more than 32 bits can hold, then a letter whose run is broken by a fixed bit
    // and by a free one. A variable has to be one unbroken run because it is kept as a single low
    // and high pair.
    const Bad bad[] = {
        {std::string(33, '1'), "[param_splitter] bit_pattern is too long: " + std::string(33, '1')},
        {"a0a", "[param_splitter] pattern for variable a is not continguous: a0a"},
        {"a?a", "[param_splitter] pattern for variable a is not continguous: a?a"},
    };
    for (const auto& b : bad)
    {
        ParamSplitter::SplitCase parsed;
        try
        {
            ParamSplitter::ParseBitPattern(b.pattern, parsed);
            ADD_FAILURE() << b.pattern;
        }
        catch (const std::exception& error)
        {
            // rfind with position 0 looks only at the start of the text, so this is a prefix test.
            EXPECT_EQ(std::string(error.what()).rfind(b.error, 0), 0u) << error.what();
        }
    }
}

TEST_F(ActionFamiliesTest, SplitterWritesTheFirstMatchingCase)
{
    // Wave has four items, so its value picks a two-bit number. At 1/3 the item is 1, or 0b01: the
    // second case matches with a as 1, and "_a_ / 2" gives 0.5, a division that keeps its
    // fraction. The empty pattern matches any item, but the first two cases already cover all
    // four, so it has nothing left to catch.
    Build(R"(<rootnode><param_splitter param="Wave">
      <case bit_pattern="1?" param="Cutoff" value="1.7"/>
      <case bit_pattern="0a" param="Volume" value="_a_ / 2"/>
      <case bit_pattern="" param="Meter" value="0.9"/>
    </param_splitter></rootnode>)");
    struct Case
    {
        float wave;
        std::uint32_t id;
        float expected;
    };
    const Case cases[] = {
        {0.0f, FixtureIds::kVolume, 0.0f},
        {1.0f / 3.0f, FixtureIds::kVolume, 0.5f},
        {2.0f / 3.0f, FixtureIds::kCutoff, 1.0f}, // 1.7 clamped
        {1.0f, FixtureIds::kCutoff, 1.0f},
    };
    Set(FixtureIds::kNotInState, 0.25f);
    for (const auto& c : cases)
    {
        // Cutoff is moved away from 1 before each row; otherwise the last row would pass on the
        // value left by the row before it.
        Set(FixtureIds::kCutoff, 0.3f);
        Set(FixtureIds::kWave, c.wave);
        EXPECT_FLOAT_EQ(Value(c.id), c.expected) << c.wave;
    }
    EXPECT_FLOAT_EQ(Value(FixtureIds::kNotInState), 0.25f)
        << "the catch-all case is hidden behind the others";
    Set(FixtureIds::kVolume, 0.9f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kWave), 1.0f) << "a destination never drives the source";
}

// A discrete destination takes the case's value as an item number: item 2
// of Wave's four is 2 / 3. The case matches the first item only, so the
// write, which Wave itself hears, stops there.
TEST_F(ActionFamiliesTest, SplitterWritesAnItemNumberToADiscreteDestination)
{
    Build(R"(<rootnode><param_splitter param="Wave">
      <case bit_pattern="00" param="Wave" value="2"/>
    </param_splitter></rootnode>)");
    // 0.25 is not the first item, so no case matches and the value stays as written.
    Set(FixtureIds::kWave, 0.25f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kWave), 0.25f);
    Set(FixtureIds::kWave, 0.0f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kWave), 2.0f / 3.0f);
}

// The splitter passes the change's origin on to its write, so a host or
// preset change of the source stays the same kind of change downstream; a
// value outside 0..1 is clamped into it.
TEST_F(ActionFamiliesTest, SplitterWritesWithTheSourcesOriginInsideTheRange)
{
    Build(R"(<rootnode><param_splitter param="Wave">
      <case bit_pattern="00" param="Volume" value="-0.3"/>
      <case bit_pattern="01" param="Volume" value="0.25"/>
      <case bit_pattern="1?" param="Volume" value="1.7"/>
    </param_splitter></rootnode>)");
    // Records each write with its origin, so the test can check how many there were as well as
    // what they carried.
    struct Writes : Velkaro::WrapperLib::IParamListener
    {
        void ParamChanged(std::uint32_t, const Velkaro::WrapperLib::ParamValue& value,
                          std::int32_t origin) override
        {
            mWrites.emplace_back(value.GetFloat(), origin);
        }
        std::vector<std::pair<float, std::int32_t>> mWrites;
    } writes;
    // Set before the listener is added, so this write is not recorded, and different from the
    // three values the cases expect.
    Set(FixtureIds::kVolume, 0.5f);
    Controller().FindParameter(FixtureIds::kVolume)->AddListener(&writes);
    struct Case
    {
        float wave;
        std::uint32_t origin;
        float volume;
    };
    const Case cases[] = {
        {0.0f, 0, 0.0f},         // -0.3 clamped
        {1.0f / 3.0f, 5, 0.25f}, // a controller change
        {2.0f / 3.0f, 2, 1.0f},  // 1.7 clamped, the plug-in's own change
    };
    for (const auto& c : cases)
    {
        writes.mWrites.clear();
        Set(FixtureIds::kWave, c.wave, c.origin);
        // Exactly one write is expected for each change of the source. The check is an ASSERT
        // because the lines after it read the first record.
        ASSERT_EQ(writes.mWrites.size(), 1u) << c.wave;
        EXPECT_FLOAT_EQ(writes.mWrites[0].first, c.volume) << c.wave;
        EXPECT_EQ(writes.mWrites[0].second, static_cast<std::int32_t>(c.origin)) << c.wave;
    }
    // The listener is a local object while the parameter belongs to the fixture, which outlives
    // it, so it has to be taken off before the test returns.
    Controller().FindParameter(FixtureIds::kVolume)->RemoveListener(&writes);
}

TEST_F(ActionFamiliesTest, SplitterRefusesBadElements)
{
    // Three separate refusals: a source without items, whose value has no bits to match, an
    // unknown child element, and a case without its pattern.
    ExpectError(R"(<param_splitter param="Volume"/>)",
                "[param_splitter] source param must be discrete: Volume");
    ExpectError(R"(<param_splitter param="Wave"><rule/></param_splitter>)",
                "[param_splitter] unknown node 'rule'");
    ExpectError(R"(<param_splitter param="Wave"><case param="Volume" value="1"/></param_splitter>)",
                "Attribute (bit_pattern) required not defined");
}

// --- modulation matrix --------------------------------------------------

// Two rows and two columns over 4 engine sources and 3 destinations, laid
// on the fixture's run of controller helpers: sources at helper 0, columns
// at 2, cells at 4, engine amounts from helper 10.
const char* const kMatrix =
    R"(<rootnode><modmatrixmanager nb-rows="2" nb-cols="2" engine-src="4" engine-dest="3">
  <first_amount param="MIDI CC helper 10"/>
  <first_gui_src param="MIDI CC helper 0"/>
  <first_gui_dest param="MIDI CC helper 2"/>
  <first_gui_amount param="MIDI CC helper 4"/>
</modmatrixmanager></rootnode>)";

// The helper parameters of that matrix: each row's source, each destination
// column, each cell, and the engine's amount of a source-destination pair.
std::uint32_t MatrixRowSource(int r)
{
    return FixtureIds::kFirstHelper + 0 + static_cast<std::uint32_t>(r);
}
std::uint32_t MatrixColumn(int c)
{
    return FixtureIds::kFirstHelper + 2 + static_cast<std::uint32_t>(c);
}
// Cells run row by row with two columns each, so cell (1, 0) is helper 6 and the four cells take
// helpers 4 to 7.
std::uint32_t MatrixCell(int r, int c)
{
    return FixtureIds::kFirstHelper + 4 + static_cast<std::uint32_t>(r * 2 + c);
}
// The source runs fastest, four to a destination: the pair (1, 2) is helper 10 + 1 + 8 = 19. The
// factor 4 has to agree with engine-src in the matrix above.
std::uint32_t MatrixAmount(int s, int d)
{
    return FixtureIds::kFirstHelper + 10 + static_cast<std::uint32_t>(s + d * 4);
}

TEST_F(ActionFamiliesTest, MatrixDrivesEnginePairsFromTheCellsThatShowThem)
{
    using Velkaro::WrapperLib::ModMatrixManager;
    // The range is cut into one more step than there are entries, with step 0 for no entry at all.
    // Over 4 entries 0.2 reaches step 1, and 1.0 is held at step 4 instead of running on to 5.
    EXPECT_EQ(ModMatrixManager::ChoiceOf(0.0f, 4), 0);
    EXPECT_EQ(ModMatrixManager::ChoiceOf(0.2f, 4), 1);
    EXPECT_EQ(ModMatrixManager::ChoiceOf(1.0f, 4), 4);

    Build(kMatrix);

    // The cells are set while no row or column shows anything, so they drive no pair yet. The
    // amounts change once a source and a destination are both chosen.
    Set(MatrixCell(0, 0), 0.4f);
    Set(MatrixCell(1, 0), 0.4f);
    Set(MatrixColumn(0), 0.8f);    // destination 2
    // 0.5 over 4 sources is step 2, which is source 1 counted from 0. The cell's 0.4 moves the
    // amount by half of itself from the neutral 0.5, giving 0.7.
    Set(MatrixRowSource(0), 0.5f); // source 1
    EXPECT_FLOAT_EQ(Value(MatrixAmount(1, 2)), 0.7f);
    Set(MatrixRowSource(1), 0.5f);
    // Both rows now show the same pair, and their cells add up: 0.5 + 0.2 + 0.2.
    EXPECT_FLOAT_EQ(Value(MatrixAmount(1, 2)), 0.9f);
    Set(MatrixRowSource(0), 0.0f);
    EXPECT_FLOAT_EQ(Value(MatrixAmount(1, 2)), 0.7f) << "recomputed from the row that still shows it";
    Set(MatrixRowSource(1), 0.6f); // source 2
    EXPECT_FLOAT_EQ(Value(MatrixAmount(1, 2)), 0.5f) << "a pair nobody shows goes back to neutral";
    // The row's old pair and its new one are both updated by a single change of the row's source.
    EXPECT_FLOAT_EQ(Value(MatrixAmount(2, 2)), 0.7f);
}

// The same rules with the columns moving: a pair shown by two columns is
// driven by both cells, one that loses a column is recomputed from the other,
// and one that no column shows any more goes back to neutral.
TEST_F(ActionFamiliesTest, MatrixFollowsItsDestinationColumns)
{
    Build(kMatrix);

    Set(MatrixCell(0, 0), 0.4f);
    Set(MatrixCell(0, 1), 0.4f);
    Set(MatrixRowSource(0), 0.5f); // source 1
    struct Step
    {
        int column;
        float value;
        int source;
        int destination;
        float expected;
        const char* what;
    };
    // The steps build on one another, so their order matters. Over 3 destinations 0.8 is step 3,
    // destination 2, and 0.5 is step 2, destination 1. The last step sets the same column value
    // again, only to look at the other pair that the move affected.
    const Step steps[] = {
        {0, 0.8f, 1, 2, 0.7f, "column 0 shows destination 2"},
        {1, 0.8f, 1, 2, 0.9f, "both columns show destination 2"},
        {0, 0.0f, 1, 2, 0.7f, "recomputed from the column that still shows it"},
        {1, 0.5f, 1, 2, 0.5f, "a pair no column shows goes back to neutral"},
        {1, 0.5f, 1, 1, 0.7f, "the column's new pair follows its cell"},
    };
    for (const auto& step : steps)
    {
        Set(MatrixColumn(step.column), step.value);
        EXPECT_FLOAT_EQ(Value(MatrixAmount(step.source, step.destination)), step.expected) << step.what;
    }
}

// An engine pair's amount lies source + destination x sources after the
// first amount; a pair outside the engine matrix is refused, the source
// checked first.
TEST_F(ActionFamiliesTest, MatrixAmountIdsStayInsideTheEngineMatrix)
{
    Build(kMatrix);
    ASSERT_EQ(Actions().size(), 1u);
    // The fixture holds its actions by their base type, and GetAmountParamId needs the matrix
    // type.
    const auto* matrix = dynamic_cast<const Velkaro::WrapperLib::ModMatrixManager*>(Actions().front().get());
    ASSERT_NE(matrix, nullptr);
    const std::uint32_t first = FixtureIds::kFirstHelper + 10;
    EXPECT_EQ(matrix->GetAmountParamId(0, 0), first);
    // Source 3 and destination 2 give 3 + 2 x 4 = 11, the last of the twelve amounts.
    EXPECT_EQ(matrix->GetAmountParamId(3, 2), first + 11);
    struct Case
    {
        int source;
        int destination;
        const char* expected;
    };
    // The upper bounds are the counts themselves, 4 sources and 3 destinations, so each is the
    // first index outside. The last row is wrong on both sides and shows which check comes first.
    const Case cases[] = {
        {-1, 0, "[ModMatrixManager] out of range src index."},
        {4, 0, "[ModMatrixManager] out of range src index."},
        {0, -1, "[ModMatrixManager] out of range dest index."},
        {0, 3, "[ModMatrixManager] out of range dest index."},
        {4, 3, "[ModMatrixManager] out of range src index."},
    };
    for (const Case& c : cases)
    {
        // Stays empty when nothing is thrown, and the prefix test below then fails, so a missing
        // exception is reported too.
        std::string error;
        try
        {
            matrix->GetAmountParamId(c.source, c.destination);
        }
        catch (const std::exception& e)
        {
            error = e.what();
        }
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.source << ", " << c.destination << " gave: " << error;
    }
}

// An element may lack several pieces at once, so these cases also fix the order in which they are
// reported. The last check names a parameter that does not exist; its id shows up in the message
// as 4294967295, the largest 32-bit value.
TEST_F(ActionFamiliesTest, MatrixRefusesMissingPiecesAndNegativeCounts)
{
    // Attributes are checked before the child elements, each in this order.
    const std::string counts = R"(nb-rows="1" nb-cols="1" engine-src="1" engine-dest="1")";
    const std::string amount = R"(<first_amount param="Volume"/>)";
    const std::string source = R"(<first_gui_src param="MIDI CC helper 0"/>)";
    const std::string destination = R"(<first_gui_dest param="MIDI CC helper 2"/>)";
    struct Case
    {
        std::string body;
        const char* expected;
    };
    // Each row supplies one more piece than the row before it, so the first missing piece is the
    // one that should be named. The row with -2 has all four counts present and fails on the value
    // instead.
    const Case cases[] = {
        {"<modmatrixmanager/>", "[ModMatrixManager] attribute nb-rows missing"},
        {R"(<modmatrixmanager nb-rows="1"/>)", "[ModMatrixManager] attribute nb-cols missing"},
        {R"(<modmatrixmanager nb-rows="1" nb-cols="1"/>)", "[ModMatrixManager] attribute engine-src missing"},
        {R"(<modmatrixmanager nb-rows="1" nb-cols="1" engine-src="1"/>)",
         "[ModMatrixManager] attribute engine-dest missing"},
        {R"(<modmatrixmanager nb-rows="-2" nb-cols="1" engine-src="1" engine-dest="1"/>)",
         "[ModMatrixManager] attribute nb-rows out of range: -2"},
        {"<modmatrixmanager " + counts + "/>", "[ModMatrixManager] node first_amount missing"},
        {"<modmatrixmanager " + counts + ">" + amount + "</modmatrixmanager>",
         "[ModMatrixManager] node first_gui_src missing"},
        {"<modmatrixmanager " + counts + ">" + amount + source + "</modmatrixmanager>",
         "[ModMatrixManager] node first_gui_dest missing"},
        {"<modmatrixmanager " + counts + ">" + amount + source + destination + "</modmatrixmanager>",
         "[ModMatrixManager] node first_gui_amount missing"},
    };
    for (const Case& c : cases)
        ExpectError(c.body, c.expected);
    // Written only, never listened to: without the check the amounts would
    // land on the slot's first parameters.
    ExpectError(R"(<modmatrixmanager nb-rows="1" nb-cols="1" engine-src="1" engine-dest="1">
      <first_amount param="NoSuchParam"/><first_gui_src param="MIDI CC helper 0"/>
      <first_gui_dest param="MIDI CC helper 2"/><first_gui_amount param="MIDI CC helper 4"/>
    </modmatrixmanager>)",
                "ParamInterface 4294967295 not found");
}

// --- linked parameters --------------------------------------------------

TEST_F(ActionFamiliesTest, LinkedParametersMoveTogetherOnce)
{
    Build(
        R"(<rootnode><param_linked><param name="CPU"/><param name="SlotActive2"/></param_linked></rootnode>)");
    // The second half moves the other member, so the link has to work in both directions,
    // whichever parameter is listed first.
    Set(FixtureIds::kCpu, 0.3f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive2), 0.3f);
    Set(FixtureIds::kSlotActive2, 0.6f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCpu), 0.6f);
}

// The other members are written with the origin of the change that moved
// the group, so a controller or host change stays one downstream.
TEST_F(ActionFamiliesTest, LinkedWritesCarryTheOriginOfTheChange)
{
    Build(
        R"(<rootnode><param_linked><param name="CPU"/><param name="SlotActive2"/></param_linked></rootnode>)");
    // Keeps only the origins, in order, so comparing the whole list also checks that there was a
    // single write.
    struct Origins : Velkaro::WrapperLib::IParamListener
    {
        void ParamChanged(std::uint32_t, const Velkaro::WrapperLib::ParamValue&, std::int32_t origin) override
        {
            mOrigins.push_back(origin);
        }
        std::vector<std::int32_t> mOrigins;
    } writes;
    Controller().FindParameter(FixtureIds::kSlotActive2)->AddListener(&writes);
    struct Case
    {
        float value;
        std::uint32_t origin;
    };
    // The three values differ from one another, so each row is a real change of the group.
    const Case cases[] = {{0.3f, 5}, {0.4f, 0}, {0.5f, 2}};
    for (const auto& c : cases)
    {
        writes.mOrigins.clear();
        Set(FixtureIds::kCpu, c.value, c.origin);
        EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive2), c.value);
        // A second write, for example an echo from the other member, would make the list longer
        // and fail here.
        EXPECT_EQ(writes.mOrigins, (std::vector<std::int32_t>{static_cast<std::int32_t>(c.origin)}))
            << c.value;
    }
    Controller().FindParameter(FixtureIds::kSlotActive2)->RemoveListener(&writes);
}

// A reversed member moves against the others and with the other reversed
// ones.
TEST_F(ActionFamiliesTest, ReversedLinkedMembersMoveAgainstTheOthersAndWithEachOther)
{
    Build(R"(<rootnode><param_linked><param name="CPU"/><param name="SlotActive1" reverse="1"/>)"
          R"(<param name="SlotActive2" reverse="1"/></param_linked></rootnode>)");
    // A reversed member takes 1 minus the value, so 0.25 becomes 0.75 on both.
    Set(FixtureIds::kCpu, 0.25f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive1), 0.75f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive2), 0.75f);
    // The change now comes from a reversed member: CPU gets 1 - 0.125 = 0.875, while the other
    // reversed member takes 0.125 unchanged, since two reversals cancel out.
    Set(FixtureIds::kSlotActive2, 0.125f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCpu), 0.875f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive1), 0.125f);
}

// A member holding data moves the others as a value of 0, after the log
// line that says data was read as a number.
TEST_F(ActionFamiliesTest, ADataMemberMovesTheGroupAsZero)
{
    Build(
        R"(<rootnode><param_linked><param name="SamplePath"/><param name="CPU"/></param_linked></rootnode>)");
    // CPU starts away from 0, so the 0 it receives below is a visible change.
    Set(FixtureIds::kCpu, 0.6f);
    Velkaro::WrapperLib::ParamValue path("abc", 3);
    ASSERT_TRUE(Controller().SetParamValue(2, FixtureIds::kSamplePath, path));
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCpu), 0.0f);
    EXPECT_TRUE(Logged("internal", "error", "GetFloat called on a ParamValue containing data."));
}

// The link switch turning on copies the first member: an internal one is
// read from its data as a float when it holds exactly four bytes, and as
// -1 when it holds anything else.
TEST_F(ActionFamiliesTest, ALinkSwitchReadsAnInternalFirstMemberFromItsFourBytes)
{
    struct Case
    {
        const char* first;
        std::uint32_t id;
        std::string bytes;
        float copied;
    };
    const float quarter = 0.25f;
    // The float's bytes are given with an explicit length, since 0.25 contains zero bytes that
    // would otherwise end the string. The other rows hold 3 and 5 bytes, just below and just above
    // the four that count as a float.
    const Case cases[] = {
        {"FixedData", FixtureIds::kFixedData, std::string(reinterpret_cast<const char*>(&quarter), 4), 0.25f},
        {"SamplePath", FixtureIds::kSamplePath, "abc", -1.0f},
        {"SamplePath", FixtureIds::kSamplePath, "abcde", -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.first) + " holding " + std::to_string(c.bytes.size()) + " bytes");
        ActionsFixture fixture;
        fixture.Build(std::string(R"(<rootnode><param_linked link="Volume"><param name=")") + c.first +
                      R"("/><param name="CPU"/></param_linked></rootnode>)");
        // The switch is off while CPU and the first member get their values, so nothing passes
        // between them until the switch turns on at 0.8. CPU's 0.6 is neither of the two results
        // expected.
        fixture.Set(FixtureIds::kVolume, 0.0f);
        fixture.Set(FixtureIds::kCpu, 0.6f);
        Velkaro::WrapperLib::ParamValue data(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(fixture.Controller().SetParamValue(2, c.id, data));
        fixture.Set(FixtureIds::kVolume, 0.8f);
        // The -1 arrives as it is: the copy does not clamp it into 0 to 1.
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kCpu), c.copied);
    }
}

TEST_F(ActionFamiliesTest, ALinkSwitchCopiesTheFirstMemberWhenItTurnsOn)
{
    Build(
        R"(<rootnode><param_linked link="Volume"><param name="CPU"/><param name="SlotActive2"/></param_linked></rootnode>)");
    // The link starts off, so the two members can be given different values before it turns on.
    Set(FixtureIds::kVolume, 0.0f);
    Set(FixtureIds::kCpu, 0.25f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive2), 0.0f) << "switch off: nothing passes";
    // The switch is the slot's parameter 0: turning it on writes each member
    // once, the members' own notifications passing nothing on.
    struct Counter : Velkaro::WrapperLib::IParamListener
    {
        int writes = 0;
        void ParamChanged(std::uint32_t, const Velkaro::WrapperLib::ParamValue&, std::int32_t) override
        {
            ++writes;
        }
    } cpu, slotActive;
    // The counters are added only now, so they count the writes made by the switch and not the
    // setup before it.
    Controller().FindParameter(FixtureIds::kCpu)->AddListener(&cpu);
    Controller().FindParameter(FixtureIds::kSlotActive2)->AddListener(&slotActive);
    Set(FixtureIds::kVolume, 0.6f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive2), 0.25f);
    // The first member is written as well, although it is the one copied from, so its listeners
    // hear one change too.
    EXPECT_EQ(cpu.writes, 1);
    EXPECT_EQ(slotActive.writes, 1);
    Controller().FindParameter(FixtureIds::kCpu)->RemoveListener(&cpu);
    Controller().FindParameter(FixtureIds::kSlotActive2)->RemoveListener(&slotActive);
    // Once the link is on, the second member drives the first as well; the copy goes from the
    // first member only at the moment of switching on.
    Set(FixtureIds::kSlotActive2, 0.75f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCpu), 0.75f);
    Set(FixtureIds::kCpu, 0.1f);
    Set(FixtureIds::kVolume, 0.9f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive2), 0.1f) << "0.6 to 0.9 is no change of the switch";
    // A member changed behind the link's back keeps its value while the
    // switch stays on.
    Controller().FindParameter(FixtureIds::kSlotActive2)->StoreValue(Velkaro::WrapperLib::ParamValue(0.4f));
    // The first member still holds 0.1, so a second copy would show up as 0.1 here.
    Set(FixtureIds::kVolume, 0.95f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive2), 0.4f)
        << "still on: the first member is not copied again";
}

// While a preset loads, only a master member drives the group, and the link
// switch still turns the link on and off (above 0 is on) without copying.
TEST_F(ActionFamiliesTest, DuringAPresetLoadOnlyMastersDriveTheGroup)
{
    Build(R"(<rootnode><param_linked link="Volume"><param name="CPU" master="1"/>)"
          R"(<param name="SlotActive2"/></param_linked></rootnode>)");
    // Turning the link on before the load copies CPU's 0.1, which gives both members a known
    // start. It has to come before the loading flag, since during a load the switch copies
    // nothing.
    Set(FixtureIds::kCpu, 0.1f);
    Set(FixtureIds::kVolume, 0.6f);
    ASSERT_FLOAT_EQ(Value(FixtureIds::kSlotActive2), 0.1f);
    Controller().SetLoadingPreset(true);
    struct Step
    {
        std::uint32_t id;
        float value;
        float cpu;
        float slotActive;
        const char* what;
    };
    // Each row starts from the state the row before it left, so the expected pairs only hold in
    // this order. After the fourth row the members differ, 0.7 and 0.3, which is what lets the
    // fifth show that nothing is copied.
    const Step steps[] = {
        {FixtureIds::kSlotActive2, 0.2f, 0.1f, 0.2f, "a member that is no master passes nothing on"},
        {FixtureIds::kCpu, 0.3f, 0.3f, 0.3f, "the master drives the group"},
        {FixtureIds::kVolume, 0.0f, 0.3f, 0.3f, "the switch at 0 turns the link off"},
        {FixtureIds::kCpu, 0.7f, 0.7f, 0.3f, "with the link off the master moves alone"},
        {FixtureIds::kVolume, 0.8f, 0.7f, 0.3f, "turning the link on copies nothing during a load"},
        {FixtureIds::kCpu, 0.5f, 0.5f, 0.5f, "the link is on again"},
    };
    for (const auto& step : steps)
    {
        Set(step.id, step.value);
        EXPECT_FLOAT_EQ(Value(FixtureIds::kCpu), step.cpu) << step.what;
        EXPECT_FLOAT_EQ(Value(FixtureIds::kSlotActive2), step.slotActive) << step.what;
    }
    // Ends the load state on the fixture's controller before the test returns.
    Controller().SetLoadingPreset(false);
}

TEST_F(ActionFamiliesTest, LinkedParametersRefuseBadElements)
{
    // With brimsel set to 1 the element is skipped as a whole: its unknown child raises no error,
    // and no action is made.
    ActionsFixture brimsel;
    EXPECT_EQ(
        brimsel.BuildError(R"(<rootnode><param_linked brimsel="1"><nonsense/></param_linked></rootnode>)"),
        "");
    EXPECT_TRUE(brimsel.Actions().empty());

    ExpectError(R"(<param_linked><parameter name="CPU"/></param_linked>)",
                "[ParamLinked] Unknown node parameter");
    ExpectError(R"(<param_linked/>)", "[ParamLinked] Found no parameters to link ");
    // Volume is not an internal parameter, so it can act as the link switch in the tests above but
    // not as a member.
    ExpectError(R"(<param_linked><param name="Volume"/></param_linked>)",
                "ParamLinked must be used with internal parameters only");
    // "1" is accepted for master in other tests; a word such as "yes" is refused and not read as
    // false.
    ExpectError(R"(<param_linked><param name="CPU" master="yes"/></param_linked>)",
                "Invalid argument for attribute master");
    ExpectError(R"(<param_linked link="FixedData"><param name="CPU"/></param_linked>)",
                "[ParamLinked] Link param must be a float param");
    ExpectError(R"(<param_linked><param name="CPU"/><param name="NoSuch"/></param_linked>)",
                "ParamInterface");
}

TEST_F(ActionFamiliesTest, ReversedLinksNeedANonTransmittedMemberOfAPartSlot)
{
    // The part slot's parameters have to exist before its element is built, because the members
    // are looked up by name. Otherwise the build would fail on the names and not on the reversed
    // link.
    Controller().CreateAndAddAllParameters(1, Velkaro::Testing::PartSlotInstrumentIndex());
    const std::string error = BuildPartSlot(
        R"(<param_linked><param name="Polyphony" master="1"/><param name="Level" reverse="1"/></param_linked>)");
    EXPECT_EQ(error.rfind("Reversed ParamLinked must be used with vst non transmitted to processor only", 0),
              0u)
        << error;
}

// --- preset lock ---------------------------------------------------------

TEST_F(ActionFamiliesTest, PresetLockKeepsEditsAndWritesThemBackWhenLocked)
{
    // Unlike a linked group, the lock ignores a child element it does not know, here "other".
    Build(
        R"(<rootnode><preset_parameters_lock lock="Cutoff"><param name="Volume"/><param name="Volume"/><other/></preset_parameters_lock></rootnode>)");
    ASSERT_EQ(Actions().size(), 1u);
    auto* lock = dynamic_cast<Velkaro::WrapperLib::PresetParametersLock*>(Actions().front().get());
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetSavedValues().size(), 1u) << "a parameter named twice is one entry";

    // Changes Volume on both sides of a switch position that still counts as off, so the restore
    // has an older value it could wrongly bring back.
    Set(FixtureIds::kVolume, 0.3f);
    Set(FixtureIds::kCutoff, 0.5f); // exactly 0.5 is off
    Set(FixtureIds::kVolume, 0.9f);
    Controller().RestoreLockedPresetValues(0);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.9f);
    // Off, the restore writes nothing: a value a preset brought stays.
    Velkaro::WrapperLib::ParamValue brought(0.2f);
    // Written as a preset's value, with 4 as the first argument where the plug-in's own changes
    // use 2. If the lock were on, the restore would put back the edited value instead.
    Controller().SetParamValue(4, FixtureIds::kVolume, brought);
    Controller().RestoreLockedPresetValues(0);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.2f) << "a switch at exactly 0.5 is off";

    Set(FixtureIds::kCutoff, 0.8f);
    Set(FixtureIds::kVolume, 0.4f); // an edit outside a preset load is what the lock keeps
    // Hands the edit to the lock directly, so the saved value does not depend on when the
    // parameter's own notification arrives.
    lock->ParamChanged(FixtureIds::kVolume, Velkaro::WrapperLib::ParamValue(0.4f), 2);
    Velkaro::WrapperLib::ParamValue preset(0.1f);
    Controller().SetParamValue(4, FixtureIds::kVolume, preset);
    // The preset has just written 0.1; the restore puts back the 0.4 the lock saved, which is why
    // it has to run after the preset's values.
    Controller().RestoreLockedPresetValues(0);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.4f);
}

// An internal lock switch is read from its four bytes as a float; one whose
// data is of another size reads as -1 and leaves the lock off.
TEST_F(ActionFamiliesTest, AnInternalLockSwitchIsReadFromItsFloatBytes)
{
    struct Case
    {
        const char* lockSwitch;
        std::uint32_t id; // 0: the switch is left as it is
        float value;
        bool locked;
    };
    // The first two rows sit on either side of the 0.5 threshold. The third leaves SamplePath as
    // it starts, and its data is not read as a float.
    const Case cases[] = {
        {"CPU", FixtureIds::kCpu, 0.9f, true},
        {"CPU", FixtureIds::kCpu, 0.2f, false},
        {"SamplePath", 0, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.lockSwitch) + " at " + std::to_string(c.value));
        ActionsFixture fixture;
        fixture.Build(std::string(R"(<rootnode><preset_parameters_lock lock=")") + c.lockSwitch +
                      R"("><param name="Volume"/></preset_parameters_lock></rootnode>)");
        ASSERT_EQ(fixture.Actions().size(), 1u);
        auto* lock =
            dynamic_cast<Velkaro::WrapperLib::PresetParametersLock*>(fixture.Actions().front().get());
        ASSERT_NE(lock, nullptr);
        // The switch is set before the edit and before the preset's value, so the lock is in its
        // final state when both arrive.
        if (c.id != 0)
            fixture.Set(c.id, c.value);
        // Checks the switch by itself first; the value at the end then shows that the restore
        // obeys it.
        EXPECT_EQ(lock->IsLocked(), c.locked);
        fixture.Set(FixtureIds::kVolume, 0.4f);
        lock->ParamChanged(FixtureIds::kVolume, Velkaro::WrapperLib::ParamValue(0.4f), 2);
        Velkaro::WrapperLib::ParamValue preset(0.1f);
        fixture.Controller().SetParamValue(4, FixtureIds::kVolume, preset);
        fixture.Controller().RestoreLockedPresetValues(0);
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kVolume), c.locked ? 0.4f : 0.1f);
    }
}

// A load whose preset brings another value for a locked parameter leaves
// the preset modified: the locked value is what plays, not the preset's.
TEST_F(ActionFamiliesTest, ALockedLoadThatBroughtAnotherValueLeavesThePresetModified)
{
    struct Case
    {
        const char* what;
        float lockSwitch;
        float presetVolume;
        bool modified;
        float volumeAfter;
    };
    // The second row has the lock on but a preset that agrees with the locked value, so a lock
    // alone must not mark the preset as modified. The third has another value but no lock, so the
    // preset's value simply wins.
    const Case cases[] = {
        {"locked, another value", 0.9f, 0.1f, true, 0.4f},
        {"locked, the same value", 0.9f, 0.4f, false, 0.4f},
        {"unlocked", 0.2f, 0.1f, false, 0.1f},
    };
    // A lock's load is handled at once on the message thread, which the
    // plug-in object's own thread is while it runs: the cases run there.
    Velkaro::Testing::RunOnMessageThread(
        [&]
        {
            // An ASSERT that fails in here leaves only the lambda, which skips the remaining
            // cases.
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.what);
                ActionsFixture fixture;
                fixture.Build(
                    R"(<rootnode><preset_parameters_lock lock="Cutoff"><param name="Volume"/></preset_parameters_lock></rootnode>)");
                // Volume is edited while the lock is still off, and that value is the one kept
                // once the switch turns on.
                fixture.Set(FixtureIds::kVolume, 0.4f);
                fixture.Set(FixtureIds::kCutoff, c.lockSwitch);
                Velkaro::WrapperLib::PresetManager* presets = fixture.Controller().GetPresetManager();
                ASSERT_NE(presets, nullptr);
                // The results are read straight after Load, so the load must not hold back for
                // audio processing.
                presets->SetWaitForAudio(false);
                Velkaro::JuceVelkaroLib::PresetData preset;
                preset.mId.mName = "Locked";
                preset.mId.mPackName = "Tests";
                preset.mId.mInstrumentId = 53;
                // The preset carries the same switch value the fixture already has, so loading it
                // does not turn the lock on or off midway.
                preset.mParameterValues = {
                    {"Volume", c.presetVolume}, {"Cutoff", c.lockSwitch}, {"Wave", 0.0f}};
                ASSERT_TRUE(presets->Load(preset, 0));
                EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kVolume), c.volumeAfter);
                EXPECT_EQ(presets->IsModified(), c.modified);
                // The manager and the controller state each report the modified mark, and the two
                // have to agree.
                EXPECT_EQ(fixture.Controller().GetControllerState().IsPresetModified(), c.modified);
            }
        });
}

TEST_F(ActionFamiliesTest, PresetLockRefusesBadElements)
{
    // Both the switch and the locked parameters are looked up while the element is built, so a
    // wrong name fails there and not at the first preset load. FixedData exists but holds data,
    // and the lock accepts only float parameters.
    ExpectError(R"(<preset_parameters_lock lock="NoSuch"/>)",
                "[PresetParametersLock] Lock parameter not found");
    ExpectError(R"(<preset_parameters_lock lock="Cutoff"><param name="NoSuch"/></preset_parameters_lock>)",
                "[PresetParametersLock] Lockable parameter not found: NoSuch");
    ExpectError(R"(<preset_parameters_lock lock="Cutoff"><param name="FixedData"/></preset_parameters_lock>)",
                "[PresetParametersLock] Lockable parameters must be floats: FixedData");
    ExpectError(R"(<preset_parameters_lock/>)", "Attribute (lock) required not defined");
}

} // namespace
