/*
 * Checks how ModuleContainer joins the parameters of its members and its own into one flat index
 * space, and how calls pass through it. Flat indices count through the members in order and then
 * the own parameters, and most expectations here are worked out from that layout. The tests follow
 * values, links, names, changed flags, resets, sample rates and termination down to the members.
 * The probe modules record what arrives, so the order of calls and refused calls can be checked
 * too.
 */
#include "FrameworkTestModules.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using Seven = test::ProbeModule<7>;
using Thirteen = test::ProbeModule<13>;
using Pair = test::ProbeContainer<Seven, Thirteen>;

std::vector<std::string> OwnNames()
{
    return {"Link", "Mirror", "Last"};
}

// Members "A" (7 parameters) and "B" (13), own parameters "Link", "Mirror",
// "Last" at flat 20, 21, 22.
class ModuleContainerTest : public ::testing::Test
{
protected:
    // Each tuple holds the constructor arguments of one member, in member order.
    // std::forward_as_tuple stores references, so the members have to be built within this same
    // expression.
    Pair mContainer{"Zone", 2, 2, OwnNames(), std::forward_as_tuple("A"), std::forward_as_tuple("B")};
    Seven& A() { return mContainer.GetMember<0>(); }
    Thirteen& B() { return mContainer.GetMember<1>(); }
};

// One flat index with its expected owner and the index within that owner. For -1 the local value
// is not used.
struct RouteCase
{
    uint32_t flat;
    int member; // 0 A, 1 B, 2 own, -1 nobody
    uint32_t local;
};

TEST_F(ModuleContainerTest, RoutesEveryFlatIndexToItsOwner)
{
    // The cases sit on both sides of each border: 6 is the last of A, 7 the first of B (7 - 7 =
    // 0), 19 the last of B (19 - 7 = 12), 20 the first own one. The largest uint32_t would expose
    // an index sum that wraps round.
    const RouteCase cases[] = {{0, 0, 0},  {6, 0, 6},   {7, 1, 0},     {19, 1, 12},         {20, 2, 0},
                               {22, 2, 2}, {23, -1, 0}, {5000, -1, 0}, {0xFFFFFFFFu, -1, 0}};
    EXPECT_EQ(Pair::kMemberParameterCount, 20u);
    EXPECT_EQ(mContainer.GetParameterCount(), 23u);
    for (const auto& c : cases)
    {
        // A fresh container per case keeps the flags of one write from showing up in the next.
        Pair container("Zone", 2, 2, OwnNames(), std::forward_as_tuple("A"), std::forward_as_tuple("B"));
        const bool owned = c.member >= 0;
        // The return value tells whether the index has an owner; an index without one reads back
        // as 0.
        EXPECT_EQ(container.SetParameter(c.flat, 0.25f), owned) << c.flat;
        EXPECT_FLOAT_EQ(container.GetParameter(c.flat), owned ? 0.25f : 0.0f) << c.flat;
        auto& a = container.GetMember<0>();
        auto& b = container.GetMember<1>();
        // All flags are compared, not just the expected one, so a write that also touches a
        // neighbour or another owner fails.
        for (uint32_t i = 0; i < 7; ++i)
            EXPECT_EQ(a.IsParameterChanged(i), c.member == 0 && i == c.local) << c.flat << " A " << i;
        for (uint32_t i = 0; i < 13; ++i)
            EXPECT_EQ(b.IsParameterChanged(i), c.member == 1 && i == c.local) << c.flat << " B " << i;
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_EQ(container.IsOwnParameterChanged(j), c.member == 2 && j == c.local)
                << c.flat << " own " << j;
        if (c.member == 0)
        {
            EXPECT_FLOAT_EQ(a.GetParameter(c.local), 0.25f);
        }
        if (c.member == 1)
        {
            EXPECT_FLOAT_EQ(b.GetParameter(c.local), 0.25f);
        }
    }
}

TEST_F(ModuleContainerTest, NamesMembersAndOwnParametersWithItsPrefix)
{
    // Index 23 is past the end and yields the bare prefix "Zone_", not an empty string.
    const struct
    {
        uint32_t flat;
        const char* name;
    } cases[] = {{0, "Zone_A_p0"},  {6, "Zone_A_p6"},  {7, "Zone_B_p0"}, {19, "Zone_B_p12"},
                 {20, "Zone_Link"}, {22, "Zone_Last"}, {23, "Zone_"}};
    for (const auto& c : cases)
        EXPECT_EQ(mContainer.GetParameterName(c.flat), c.name) << c.flat;
}

TEST(ModuleContainer, WithAnEmptyNameReportsMemberNamesUnchanged)
{
    // With no container name there is no prefix or underscore, so the index past the end, 21,
    // gives an empty string.
    Pair container("", 0, 2, {"Own"}, std::forward_as_tuple("A"), std::forward_as_tuple("B"));
    EXPECT_EQ(container.GetParameterName(3), container.GetMember<0>().GetParameterName(3));
    EXPECT_EQ(container.GetParameterName(3), "A_p3");
    EXPECT_EQ(container.GetParameterName(20), "Own");
    EXPECT_EQ(container.GetParameterName(21), "");
}

TEST_F(ModuleContainerTest, LinkedOwnParameterFansOutInNormalisedTerms)
{
    // Own parameter 1 is flat 21. Its links go to flat 3, which is A local 3, and flat 8, which is
    // B local 1 (8 - 7).
    mContainer.GetOwnParameterRecord(1).SetMapping(1, false, 0.0f, 10.0f);
    mContainer.AddLinkedIndex(1, 3);
    mContainer.AddLinkedIndex(1, 8);

    EXPECT_TRUE(mContainer.SetParameter(21, 0.3f));
    EXPECT_FLOAT_EQ(A().GetParameter(3), 0.3f);
    EXPECT_FLOAT_EQ(B().GetParameter(1), 0.3f);
    EXPECT_TRUE(A().IsParameterChanged(3));
    EXPECT_TRUE(B().IsParameterChanged(1));

    // A plain value on the own record reaches the links as its normalised value.
    EXPECT_TRUE(mContainer.SetParameterPlain(21, 5.0f));
    EXPECT_EQ(mContainer.GetOwnParameterRecord(1).GetState(), ModuleParameter::kStateValid);
    EXPECT_FLOAT_EQ(A().GetParameter(3), 0.5f);
    EXPECT_FLOAT_EQ(B().GetParameter(1), 0.5f);
    EXPECT_FLOAT_EQ(mContainer.GetParameter(21), 0.5f);
}

TEST_F(ModuleContainerTest, LinksChainThroughOtherOwnParameters)
{
    mContainer.AddLinkedIndex(0, 21); // Link -> Mirror
    mContainer.AddLinkedIndex(1, 10); // Mirror -> B local 3
    // One write to flat 20 passes to flat 21 and from there to flat 10, which is B local 3. The
    // middle parameter is flagged as well.
    mContainer.SetParameter(20, 0.7f);
    EXPECT_FLOAT_EQ(mContainer.GetParameter(21), 0.7f);
    EXPECT_FLOAT_EQ(B().GetParameter(3), 0.7f);
    EXPECT_TRUE(mContainer.IsOwnParameterChanged(1));
}

TEST_F(ModuleContainerTest, RefusesLinksThatWouldNeverEnd)
{
    mContainer.AddLinkedIndex(0, 21);
    // Own 0 already leads to own 1 (flat 21), so a link from own 1 back to flat 20 would close a
    // loop. The next three are a parameter linked to itself, a target past the last flat index 22,
    // and a source past the last own index 2.
    EXPECT_THROW(mContainer.AddLinkedIndex(1, 20), CException);
    EXPECT_THROW(mContainer.AddLinkedIndex(2, 22), CException);
    EXPECT_THROW(mContainer.AddLinkedIndex(0, 23), CException);
    EXPECT_THROW(mContainer.AddLinkedIndex(3, 0), CException);
    EXPECT_EQ(mContainer.GetLinkedIndices(1).size(), 0u);
    // The set-up that failed changed nothing; setting still terminates.
    EXPECT_TRUE(mContainer.SetParameter(20, 0.1f));
}

TEST_F(ModuleContainerTest, DiscreteSetUpReachesMembersAndLinks)
{
    EXPECT_TRUE(mContainer.SetParameterDiscrete(2, 5, 0, 1));
    EXPECT_EQ(A().GetParameterRecord(2).GetKind(), ModuleParameter::kDiscrete);
    EXPECT_TRUE(A().IsParameterChanged(2));

    mContainer.AddLinkedIndex(2, 9);
    // Three values starting at 10 with a step of -2 are 10, 8 and 6, so the record's high is 10
    // and its low is 6. The link to flat 9 carries the same set-up to B local 2.
    EXPECT_TRUE(mContainer.SetStepped(22, 3, 10, -2));
    EXPECT_FLOAT_EQ(mContainer.GetOwnParameterRecord(2).GetHigh(), 10.0f);
    EXPECT_EQ(B().GetParameterRecord(2).GetKind(), ModuleParameter::kDiscrete);
    EXPECT_FLOAT_EQ(B().GetParameterRecord(2).GetLow(), 6.0f);
    EXPECT_TRUE(mContainer.IsOwnParameterChanged(2));
    EXPECT_FALSE(mContainer.SetParameterDiscrete(23, 2, 0, 1));

    // A later mapping replaces the discrete set-up on the linked record too, in its kind as well
    // as its range.
    EXPECT_TRUE(mContainer.SetParameterMapping(22, 1, false, -1.0f, 1.0f));
    EXPECT_FLOAT_EQ(B().GetParameterRecord(2).GetLow(), -1.0f);
    EXPECT_EQ(B().GetParameterRecord(2).GetKind(), 1u);
    EXPECT_THROW(mContainer.SetParameterMapping(0, 77, false, 0, 1), CException);
}

TEST_F(ModuleContainerTest, FullResetMarksAllFlagsAndProcessClearsOnlyItsOwn)
{
    mContainer.Reset(true);
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_TRUE(A().IsParameterChanged(i));
    for (uint32_t j = 0; j < 3; ++j)
        EXPECT_TRUE(mContainer.IsOwnParameterChanged(j));
    EXPECT_TRUE(mContainer.IsFirstBlock());

    ProcessBlock block;
    // A default block without channels is accepted, which is enough to run the flag handling.
    EXPECT_TRUE(mContainer.Process(block));
    for (uint32_t j = 0; j < 3; ++j)
        EXPECT_FALSE(mContainer.IsOwnParameterChanged(j));
    // The members were not processed here, so their flags stand.
    EXPECT_TRUE(A().IsParameterChanged(0));
    EXPECT_TRUE(B().IsParameterChanged(12));
    EXPECT_FALSE(mContainer.IsFirstBlock());
}

TEST_F(ModuleContainerTest, RefusedBlockStillClearsOwnFlags)
{
    mContainer.SetParameter(20, 1.0f);
    ProcessBlock block;
    // Three outputs exceed the container's maximum of two, so the block is refused before
    // ProcessImpl. The own flags are cleared all the same, but the first-block state remains.
    block.mNumOutputs = 3;
    EXPECT_FALSE(mContainer.Process(block));
    EXPECT_EQ(mContainer.mProcessCalls, 0);
    EXPECT_FALSE(mContainer.IsOwnParameterChanged(0));
    EXPECT_TRUE(mContainer.IsFirstBlock());
}

TEST_F(ModuleContainerTest, RefusedPrepareKeepsOwnFlags)
{
    mContainer.SetParameter(20, 1.0f);
    mContainer.mPrepareResult = false;
    ProcessBlock block;
    EXPECT_FALSE(mContainer.Process(block));
    // Unlike a block refused for its channel count, a false Prepare leaves the change pending for
    // a later block.
    EXPECT_TRUE(mContainer.IsOwnParameterChanged(0));
}

// "Any own parameter changed" is kept beside the flags, so each road that
// flags one must set it, and only a block that clears the flags clears it.
TEST_F(ModuleContainerTest, AnyOwnChangeFollowsEveryRoadThatFlagsOne)
{
    // Each road is a captureless lambda, which converts to the plain function pointer stored
    // beside the expected result. Writing the value a parameter already holds, here 0, succeeds
    // but flags nothing.
    const struct
    {
        const char* road;
        bool (*apply)(Pair&);
        bool flagged;
    } cases[] = {
        {"nothing", [](Pair&) { return true; }, false},
        {"normalised", [](Pair& c) { return c.SetParameter(21, 0.4f); }, true},
        {"the same normalised value", [](Pair& c) { return c.SetParameter(21, 0.0f); }, false},
        {"plain", [](Pair& c) { return c.SetParameterPlain(22, 0.6f); }, true},
        {"discrete", [](Pair& c) { return c.SetParameterDiscrete(20, 3, 0, 1); }, true},
        {"mapping", [](Pair& c) { return c.SetParameterMapping(20, 1, false, 0.0f, 2.0f); }, true},
        {"full reset",
         [](Pair& c)
         {
             c.Reset(true);
             return true;
         },
         true},
        {"a member's value only", [](Pair& c) { return c.SetParameter(3, 0.5f); }, false},
    };
    for (const auto& c : cases)
    {
        Pair container("Zone", 2, 2, OwnNames(), std::forward_as_tuple("A"), std::forward_as_tuple("B"));
        ProcessBlock block;
        container.Process(block);
        ASSERT_FALSE(container.IsAnyOwnParameterChanged()) << c.road;
        ASSERT_TRUE(c.apply(container)) << c.road;
        // Works the answer out again from the single flags, so the kept summary is compared with
        // them and not just with the table.
        bool any = false;
        for (uint32_t j = 0; j < container.GetOwnParameterCount(); ++j)
            any = any || container.IsOwnParameterChanged(j);
        EXPECT_EQ(any, c.flagged) << c.road;
        EXPECT_EQ(container.IsAnyOwnParameterChanged(), c.flagged) << c.road;
        // A refused Prepare keeps the flags, a processed block clears them.
        container.mPrepareResult = false;
        // The refused block has to come first, since the processed one clears the flags it is
        // meant to have kept.
        container.Process(block);
        EXPECT_EQ(container.IsAnyOwnParameterChanged(), c.flagged) << c.road;
        container.mPrepareResult = true;
        container.Process(block);
        EXPECT_FALSE(container.IsAnyOwnParameterChanged()) << c.road;
        EXPECT_FALSE(container.IsOwnParameterChanged(0) || container.IsOwnParameterChanged(1) ||
                     container.IsOwnParameterChanged(2))
            << c.road;
    }
}

TEST(ModuleContainer, SampleRateReachesMembersInOrderThenItself)
{
    // Declared before the container, so the log outlives the modules that hold its address.
    std::vector<std::string> log;
    Pair container("Zone", 0, 2, {}, std::forward_as_tuple("A", 2u, 2u, &log),
                   std::forward_as_tuple("B", 2u, 2u, &log));
    container.mLog = &log;
    container.SetSampleRate(48000.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"A:rate", "B:rate", "Zone:rate"}));
    EXPECT_EQ(container.GetMember<0>().mSampleRate, 48000.0f);
    EXPECT_EQ(container.GetMember<1>().mSampleRate, 48000.0f);
    // Each member is reset by its own rate change and again by the container's.
    EXPECT_EQ(container.GetMember<0>().mResetCalls, 2);
    EXPECT_EQ(container.mResetCalls, 1);

    log.clear();
    // This rate is refused as a whole: no rate hook runs, no member is reset again, and the
    // earlier 48000 remains everywhere.
    container.SetSampleRate(200000.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(container.mSampleRate, 48000.0f);
    EXPECT_EQ(container.GetMember<1>().mSampleRate, 48000.0f);
    EXPECT_EQ(container.GetMember<1>().mResetCalls, 2);
}

TEST(ModuleContainer, TerminateReachesEveryMemberBeforeItsOwnHook)
{
    std::vector<std::string> log;
    Pair container("Zone", 0, 2, {}, std::forward_as_tuple("A", 2u, 2u, &log),
                   std::forward_as_tuple("B", 2u, 2u, &log));
    container.mLog = &log;
    container.Terminate();
    // Members come first, in order, so the container's own hook runs when they have already been
    // terminated.
    EXPECT_EQ(log, (std::vector<std::string>{"A:terminate", "B:terminate", "Zone:terminate"}));
}

// A container used as a member of another: its flat space, names, rate and
// reset all pass through.
class Inner : public test::ProbeContainer<test::ProbeModule<2>, test::ProbeModule<3>>
{
public:
    // An outer container needs this count to lay out its indices: 2 + 3 member parameters and 1
    // own make 6.
    static constexpr uint32_t kParameterCount = kMemberParameterCount + 1;
    explicit Inner(std::string name)
        : ProbeContainer(std::move(name), 0, 2, {"Own"}, std::forward_as_tuple("X"),
                         std::forward_as_tuple("Y"))
    {
    }
};

TEST(ModuleContainer, NestedContainersJoinNamesAndPassEverythingDown)
{
    test::ProbeContainer<test::ProbeModule<4>, Inner> outer(
        "Outer", 0, 2, {"Top"}, std::forward_as_tuple("P"), std::forward_as_tuple("Inner"));
    // P takes flat 0 to 3, Inner 4 to 9 and "Top" 10. Flat 8 is therefore Inner's 4, which is
    // local 2 of Y after the two of X.
    EXPECT_EQ(outer.GetParameterCount(), 4u + 6u + 1u);
    EXPECT_EQ(outer.GetParameterName(3), "Outer_P_p3");
    EXPECT_EQ(outer.GetParameterName(4), "Outer_Inner_X_p0");
    EXPECT_EQ(outer.GetParameterName(8), "Outer_Inner_Y_p2");
    EXPECT_EQ(outer.GetParameterName(9), "Outer_Inner_Own");
    EXPECT_EQ(outer.GetParameterName(10), "Outer_Top");

    // Flat 7 is Inner's 3 (7 - 4), which is local 1 of Y (3 - 2).
    EXPECT_TRUE(outer.SetParameter(7, 0.5f));
    EXPECT_FLOAT_EQ(outer.GetMember<1>().GetMember<1>().GetParameter(1), 0.5f);
    EXPECT_FALSE(outer.SetParameter(11, 0.5f));

    outer.SetSampleRate(96000.0f);
    EXPECT_EQ(outer.GetMember<1>().mSampleRate, 96000.0f);
    EXPECT_EQ(outer.GetMember<1>().GetMember<0>().mSampleRate, 96000.0f);
    // No value was set on it: the reset that comes with a rate change flags it.
    EXPECT_TRUE(outer.GetMember<1>().IsOwnParameterChanged(0));
}

TEST(ModuleContainer, MembersMayRepeatAClass)
{
    test::ProbeContainer<Seven, Seven> twins("T", 0, 0, {}, std::forward_as_tuple("L"),
                                             std::forward_as_tuple("R"));
    // Members are picked by position, not by type, so flat 7 reaches the second twin and leaves
    // the first at 0.
    twins.SetParameter(7, 0.9f);
    EXPECT_FLOAT_EQ(twins.GetMember<0>().GetParameter(0), 0.0f);
    EXPECT_FLOAT_EQ(twins.GetMember<1>().GetParameter(0), 0.9f);
    EXPECT_EQ(twins.GetParameterName(7), "T_R_p0");
}

// Declares more parameters than it builds.
class Liar : public test::ProbeModule<3>
{
public:
    // Hides the inherited value of 3, so a container reads 5 while the constructor still builds
    // three parameters.
    static constexpr uint32_t kParameterCount = 5;
    Liar() : ProbeModule("Liar") {}
};

TEST(ModuleContainer, RefusesAMemberWhoseCountDiffersFromItsDeclaration)
{
    EXPECT_THROW((test::ProbeContainer<Liar>("C", 0, 0, {})), CException);
}

TEST(ModuleContainer, OwnParametersCanBeAddedAsReadyRecords)
{
    test::ProbeContainer<Seven> container("", 0, 2, {"First"});
    // Returns the own index, not the flat one: "Bend" is own 1 and flat 8, after the seven member
    // parameters and "First".
    EXPECT_EQ(container.AddOwnParameter(ModuleParameter("Bend", 1, false, -1.0f, 1.0f)), 1u);
    EXPECT_EQ(container.GetParameterCount(), 9u);
    EXPECT_EQ(container.GetParameterName(8), "Bend");
    // A new record starts at normalised 0, the low end of its range, which is -1 here.
    EXPECT_FLOAT_EQ(container.GetOwnParameterRecord(1).GetPlainValue(), -1.0f);
    // A bipolar record that must start neutral is set so by its owner and
    // reads back at the centre in both forms.
    container.SetParameterPlain(8, 0.0f);
    // Plain 0 on the range -1 to 1 gives (0 + 1) / 2 = 0.5.
    EXPECT_FLOAT_EQ(container.GetParameter(8), 0.5f);
    EXPECT_FLOAT_EQ(container.GetOwnParameterRecord(1).GetPlainValue(), 0.0f);
}

} // namespace
} // namespace Velkaro::dsp
