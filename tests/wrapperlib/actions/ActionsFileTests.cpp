/*
 * Feeds small XML texts to the controller as slot 0's actions file and checks which actions come
 * out, which errors are thrown or logged, and which listeners stay on the parameters. Build writes
 * the text and creates the actions, while BuildError does the same and returns the text of the
 * exception, so "" means success. The actions stay with the controller, where Actions() looks at
 * them. Each test gets a fixture, and so a controller, of its own.
 */
#include "actions/ActionsFixture.h"

#include "wrapperlib/src/actions/ParamReseter.h"

#include <gtest/gtest.h>

namespace
{

using Velkaro::Testing::ActionsFixture;
using Velkaro::Testing::FixtureIds;
using Velkaro::WrapperLib::ParamReseter;

// A complete element that builds exactly one action, so the tests can use the number of actions to
// count how often it was read.
const char* const kReseter = R"(<param_reseter src="Wave">
  <child name="Saw"/><child name="Square"/><child name="Triangle"/><child name="Noise"/>
  <all><param name="Volume" defaultvalnorm="0.5"/></all>
</param_reseter>)";

class ActionsFileTest : public ::testing::Test, public ActionsFixture
{
};

TEST_F(ActionsFileTest, BuildsEveryElementInDocumentOrderFromTheRootnode)
{
    // The element in front of the rootnode is passed over and does not cause an error.
    EXPECT_EQ(BuildError("<first/><rootnode>" + std::string(kReseter) + kReseter + "</rootnode>"), "");
    ASSERT_EQ(Actions().size(), 2u);
    EXPECT_NE(Actions()[0].get(), Actions()[1].get());
}

TEST_F(ActionsFileTest, AnEmptyRootnodeBuildsNothingAndAMissingOneIsAnError)
{
    EXPECT_EQ(BuildError("<rootnode/>"), "");
    EXPECT_TRUE(Actions().empty());
    // rfind with position 0 tests for a beginning, which leaves the rest of the message free to
    // change.
    EXPECT_EQ(BuildError("<other/>").rfind("Node (rootnode) required not defined ", 0), 0u);
}

TEST_F(ActionsFileTest, AnUnknownElementFailsAfterTheEarlierOnesWereBuilt)
{
    const std::string error =
        BuildError("<rootnode>" + std::string(kReseter) + "<sample_slot_reseter/></rootnode>");
    EXPECT_EQ(error.rfind("Unknown action: sample_slot_reseter", 0), 0u) << error;
    // A failed build is not rolled back: the action made before the unknown element stays in the
    // slot.
    EXPECT_EQ(Actions().size(), 1u);
}

TEST_F(ActionsFileTest, IncludesFilesAtTheirPlaceAndSkipsMissingOnes)
{
    WriteFile("more_actions.xml", "<rootnode>" + std::string(kReseter) + "</rootnode>");
    EXPECT_EQ(BuildError(R"(<rootnode><xmlfile_actions filename="missing.xml"/>)" + std::string(kReseter) +
                         R"(<xmlfile_actions filename="more_actions.xml"/></rootnode>)"),
              "");
    EXPECT_EQ(Actions().size(), 1u) << "a name outside the resource folders is not found";
    EXPECT_TRUE(Logged("description", "error", "[XML] Could not get file: missing.xml"));

    // A second fixture starts without actions, so the 2 below is one action from the included file
    // and one from the text itself. This time the include gives the full path, which is found.
    ActionsFixture other;
    const std::string included =
        other.WriteFile("more_actions.xml", "<rootnode>" + std::string(kReseter) + "</rootnode>");
    EXPECT_EQ(other.BuildError("<rootnode><xmlfile_actions filename=\"" + included + "\"/>" + kReseter +
                               "</rootnode>"),
              "");
    EXPECT_EQ(other.Actions().size(), 2u);
}

TEST_F(ActionsFileTest, RefusesAnIncludeCycleAndAnIncludeWithoutFileName)
{
    // The file is written twice: first empty, to learn its full path, then with an include that
    // names that path.
    const std::string self = WriteFile("loop_actions.xml", "");
    WriteFile("loop_actions.xml", "<rootnode><xmlfile_actions filename=\"" + self + "\"/></rootnode>");
    const std::string error = BuildError("<rootnode><xmlfile_actions filename=\"" + self + "\"/></rootnode>");
    EXPECT_EQ(error.rfind("[XML] Actions file included in itself: ", 0), 0u) << error;

    EXPECT_EQ(BuildError("<rootnode><xmlfile_actions/></rootnode>")
                  .rfind("Attribute (filename) required not defined", 0),
              0u);
}

TEST_F(ActionsFileTest, RefusesArraysAndExpandsLoops)
{
    EXPECT_NE(
        BuildError("<rootnode><array/></rootnode>").find("<array> and <replace> nodes are not supported"),
        std::string::npos);
    ActionsFixture loops;
    // Both ends of the loop count, so 1 to 3 gives three actions.
    EXPECT_EQ(loops.BuildError(R"(<rootnode><for src="__K__" from="1" to="3">)" + std::string(kReseter) +
                               "</for></rootnode>"),
              "");
    EXPECT_EQ(loops.Actions().size(), 3u);
}

TEST_F(ActionsFileTest, RefusesSlotThreeAndNamesUnknownParameters)
{
    Controller().CreateAndAddAllParamActions(3, "anything");
    EXPECT_TRUE(Logged("internal", "error", "Bad slot id 3"));
    const auto nameToId = Controller().GetFunParamNameToId(0);
    EXPECT_EQ(nameToId("NoSuchParam"), 0xFFFFFFFFu);
    EXPECT_EQ(nameToId("Wave"), FixtureIds::kWave);
    EXPECT_EQ(nameToId("FixedData"), FixtureIds::kFixedData);
    // Even for a slot that does not exist the returned function can be called, and it answers the
    // same value as for an unknown name.
    EXPECT_EQ(Controller().GetFunParamNameToId(7)("Wave"), 0xFFFFFFFFu);
}

// Rebuilding a slot's actions withdraws every old listener first, and
// terminate leaves none behind either.
TEST_F(ActionsFileTest, ARebuildLeavesNoListenerBehind)
{
    Build("<rootnode>" + std::string(kReseter) + kReseter + "</rootnode>");
    std::vector<const void*> old;
    // Only the addresses are kept, because the actions are gone after DestroyParamActions. They
    // serve to ask for a leftover registration.
    for (auto& action : Actions())
        old.push_back(action.get());
    auto* wave = Controller().FindParameter(FixtureIds::kWave);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(ListenerCount(FixtureIds::kWave), 2u);

    Controller().DestroyParamActions(0);
    // The cast goes back through IParamAction, the type the address was taken from, since the
    // listener base may lie at another address within the object.
    for (const void* action : old)
        EXPECT_FALSE(wave->HasListener(
            static_cast<Velkaro::WrapperLib::IParamListener*>(const_cast<Velkaro::WrapperLib::IParamAction*>(
                static_cast<const Velkaro::WrapperLib::IParamAction*>(action)))));
    Build("<rootnode>" + std::string(kReseter) + "</rootnode>");
    EXPECT_EQ(Actions().size(), 1u);
    EXPECT_EQ(ListenerCount(FixtureIds::kWave), 1u);
    // Moving Wave makes the rebuilt action reset Volume to its default of 0.5, so the new listener
    // works and is not merely registered.
    Set(FixtureIds::kWave, 1.0f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.5f);
}

} // namespace
