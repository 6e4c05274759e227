/*
 * Builds a group_dispatcher action from GUI XML with up to three member nodes, then drives it by
 * clicks, by its slot methods and by parameter changes. Results are read in three places: the
 * parameter table, the border and mouse settings of the components, and mSignals, where the
 * action's signals are noted in order. Group 0 means ungrouped, and a member's group is the item
 * its parameter stands on. Clicks only count in edit mode, and a test that needs the components
 * enabled has to change the current group after switching edit mode on.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/dispatch/GroupDispatcher.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::GroupDispatcher;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Three members, parameters 1..3 of five items (groups 0..4), each shown by
// one component m1..m3.
class GroupDispatcherTest : public WidgetFixture
{
protected:
    // Five items give groups 0 to 4, and a value v falls in group floor(v * 5): 0.3 is group 1 and
    // 0.7 is group 3.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 1; id <= 3; ++id)
            mTable.parameters[id] = WidgetParam{"g" + std::to_string(id), {"0", "1", "2", "3", "4"}};
    }

    // Root and builder are made anew, so one test can build several times with the same names. The
    // old builder goes first because it was given a pointer to the old root. Null means a failed
    // build or an action of another type.
    GroupDispatcher* BuildWith(const std::string& nodes)
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        std::string components;
        for (int i = 1; i <= 3; ++i)
            components += R"(<smartcomponent title="m)" + std::to_string(i) + R"(" x=")" +
                          std::to_string(30 * i) + R"(" y="0" w="20" h="20"/>)";
        if (!Build(components, R"(<group_dispatcher title="gd">)" + nodes + "</group_dispatcher>"))
            return nullptr;
        auto* action = dynamic_cast<GroupDispatcher*>(mBuilder->GetShared().mActions.at("gd"));
        if (action == nullptr)
            return nullptr;
        // The signals are connected after the build, so anything sent while building is not in
        // mSignals. The casts name the exact signature, and boost::any_cast throws if a signal was
        // registered with another.
        UI::SignalSlotEntry entry;
        action->GetSignal("GroupChanged", entry);
        boost::any_cast<UI::SignalOf<UI::e_void_int_int>*>(entry.value)
            ->connect([this](int m, int g)
                      { mSignals.push_back("changed " + std::to_string(m) + " " + std::to_string(g)); });
        for (const char* name : {"SelectGroup", "GroupIsNonEmpty", "GroupIsEmpty"})
        {
            action->GetSignal(name, entry);
            // name is captured by value: it points to a string literal, so it stays valid after
            // the loop.
            boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
                ->connect([this, name](int g)
                          { mSignals.push_back(std::string(name) + " " + std::to_string(g)); });
        }
        return action;
    }

    // Parameters count from 1 but the signals number the members from 0, so the member of m1 on
    // parameter 1 appears as "changed 0".
    static std::string Members()
    {
        std::string xml;
        for (int i = 1; i <= 3; ++i)
            xml += R"(<node name="n)" + std::to_string(i) + R"(" param=")" + std::to_string(i) +
                   R"("><component name="m)" + std::to_string(i) + R"("/></node>)";
        return xml;
    }

    // The action is called directly, past JUCE's mouse handling, so a disabled component does not
    // stop the click and the action's own check of edit mode is what gets tested.
    void Click(const std::string& name, GroupDispatcher& action)
    {
        auto* component = Component(name);
        action.ComponentClicked(component, MouseAt(*component, 5.0f, 5.0f));
    }

    std::vector<std::string> mSignals;
};

TEST_F(GroupDispatcherTest, DeclarationErrors)
{
    // The second node has a parameter, so that it gets as far as the check of its component.
    const struct
    {
        const char* nodes;
        const char* message;
    } cases[] = {
        {R"(<node name="lonely"/>)", "[Group Dispatcher] gd : The node lonely does not have a parameter "},
        {R"(<node name="n" param="1"><component name="nobody"/></node>)",
         "[Group Dispatcher] gd : Child component nobody of node n does not exist."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(BuildWith(c.nodes), nullptr);
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(GroupDispatcherTest, EditModeClicksPutMembersInAndOutOfTheCurrentGroup)
{
    GroupDispatcher* action = BuildWith(Members());
    ASSERT_NE(action, nullptr) << mBuilder->GetLastError();
    Click("m1", *action);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.0f) << "outside edit mode nothing toggles";
    action->EditModeChanged(1);
    // The group change comes after edit mode is on, which enables the component.
    action->CurrentGroupNumberChanged(2);
    EXPECT_TRUE(Component("m1")->isEnabled());
    // Drops what the two switches sent, so the list below holds the signals of one click only.
    mSignals.clear();
    Click("m1", *action);
    // Group 2 of five items is written as 2 / (5 - 1) = 0.5, which reads back as item floor(0.5 *
    // 5) = 2.
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.5f);
    EXPECT_EQ(Component("m1")->GetBorderColour().getARGB(), 0xFFEC9CF9u);
    // The change comes first, then the state of groups 1 to 4 in order. Group 0 is not reported,
    // as it only stands for having no group.
    EXPECT_EQ(mSignals, (std::vector<std::string>{"changed 0 2", "GroupIsEmpty 1", "GroupIsNonEmpty 2",
                                                  "GroupIsEmpty 3", "GroupIsEmpty 4"}));
    // The member is already in the current group, so the same click takes it out again.
    Click("m1", *action);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.0f);
    EXPECT_EQ(Component("m1")->GetBorderColour().getARGB(), 0xFFFFFFFFu) << "ungrouped in edit mode: white";
    action->EditModeChanged(0);
    EXPECT_FALSE(Component("m1")->isEnabled());
    EXPECT_EQ(Component("m1")->GetBorderColour().getARGB(), 0xFF5E5E62u);
}

// A click maps the current group over item count - 1, and a parameter of a
// single item can only be set to 0.
TEST_F(GroupDispatcherTest, AClickOnASingleItemMemberSetsItToNone)
{
    // The value starts at 0.9 so that the 0 expected after the click must have been written by it.
    mTable.parameters[4] = WidgetParam{"single", {"only"}, 0.9f};
    GroupDispatcher* action = BuildWith(R"(<node name="s" param="4"><component name="m1"/></node>)");
    ASSERT_NE(action, nullptr) << mBuilder->GetLastError();
    action->EditModeChanged(1);
    action->CurrentGroupNumberChanged(2);
    Click("m1", *action);
    EXPECT_FLOAT_EQ(mTable.parameters[4].value, 0.0f);
}

// Each group number has its own border colour; a grouped member's border is
// not stroked, an ungrouped one is stroked 2 pixels wide.
TEST_F(GroupDispatcherTest, EachGroupColoursItsMembersBorders)
{
    GroupDispatcher* action = BuildWith(Members());
    ASSERT_NE(action, nullptr) << mBuilder->GetLastError();
    // Thicknesses kept in pixels, as the action gives them.
    Component("m2")->SetBorderResize(false);
    // Group 0 comes last, so the member arrives there from group 4 and the grouped border has to
    // be undone. A thickness of -1 stands for a border that is not stroked.
    const struct
    {
        int group;
        std::uint32_t colour;
        float thickness;
    } cases[] = {
        {1, 0xFF28C897u, -1.0f}, {2, 0xFFEC9CF9u, -1.0f}, {3, 0xFF46C6F5u, -1.0f},
        {4, 0xFFFF9187u, -1.0f}, {0, 0xFF5E5E62u, 2.0f},
    };
    for (const auto& c : cases)
    {
        mSignals.clear();
        // The middle of the item's band, away from rounding at its edges: group 3 gives 3.5 / 5 =
        // 0.7.
        mBuilder->Change(2, (static_cast<float>(c.group) + 0.5f) / 5.0f);
        EXPECT_EQ(Component("m2")->GetBorderColour().getARGB(), c.colour) << c.group;
        EXPECT_FLOAT_EQ(Component("m2")->GetEffectiveBorderThickness(), c.thickness) << c.group;
        ASSERT_FALSE(mSignals.empty());
        EXPECT_EQ(mSignals.front(), "changed 1 " + std::to_string(c.group));
    }
}

// In edit mode a member's component takes the clicks itself, none reach its
// children; outside it the component is disabled and lets clicks through.
TEST_F(GroupDispatcherTest, EditModeDecidesWhoTakesTheClicks)
{
    GroupDispatcher* action = BuildWith(Members());
    ASSERT_NE(action, nullptr) << mBuilder->GetLastError();
    const struct
    {
        int editMode;
        bool enabled;
        bool self;
        bool children;
    } cases[] = {{1, true, true, false}, {0, false, false, true}};
    // Switching edit mode on only stores it: the next group change applies it.
    action->EditModeChanged(0);
    action->EditModeChanged(1);
    EXPECT_FALSE(Component("m3")->isEnabled());
    for (const auto& c : cases)
    {
        action->EditModeChanged(c.editMode);
        // The first pass needs this call to enable the component; leaving edit mode in the second
        // works without it.
        action->CurrentGroupNumberChanged(1);
        bool self = false;
        bool children = false;
        // JUCE returns both settings through its reference arguments.
        Component("m3")->getInterceptsMouseClicks(self, children);
        EXPECT_EQ(Component("m3")->isEnabled(), c.enabled) << c.editMode;
        EXPECT_EQ(self, c.self) << c.editMode;
        EXPECT_EQ(children, c.children) << c.editMode;
    }
}

TEST_F(GroupDispatcherTest, ClearingAndRefreshing)
{
    GroupDispatcher* action = BuildWith(Members());
    ASSERT_NE(action, nullptr) << mBuilder->GetLastError();
    mBuilder->Change(1, 0.7f); // group 3
    mBuilder->Change(2, 0.7f);
    mBuilder->Change(3, 0.3f); // group 1
    mSignals.clear();
    // Members 0 and 1 are in group 3 and member 2 in group 1, so groups 2 and 4 are the empty
    // ones.
    action->RefreshEmptyness();
    EXPECT_EQ(mSignals, (std::vector<std::string>{"GroupIsNonEmpty 1", "GroupIsEmpty 2", "GroupIsNonEmpty 3",
                                                  "GroupIsEmpty 4"}));
    mSignals.clear();
    action->ClearGroup(3);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[2].value, 0.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[3].value, 0.3f);
    // Clearing two members also sends their own changes first, so only the last two signals are
    // compared.
    ASSERT_GE(mSignals.size(), 2u);
    EXPECT_EQ(mSignals[mSignals.size() - 2], "GroupIsEmpty 3");
    EXPECT_EQ(mSignals.back(), "SelectGroup 0");

    mSignals.clear();
    // RefreshGroup takes a member index despite its name, so with three members -1 and 3 are just
    // outside 0 to 2. Groups 7 and 9 lie beyond group 4, and none of these calls may send a
    // signal.
    for (int outside : {-1, 3})
        action->RefreshGroup(outside);
    action->ClearGroup(7);
    action->CurrentGroupNumberChanged(9);
    EXPECT_TRUE(mSignals.empty());
    EXPECT_EQ(action->GetCurrentGroup(), 0);
    // Member 2 is still in group 1, and refreshing it reports that alone, without the empty or
    // non-empty signals.
    action->RefreshGroup(2);
    EXPECT_EQ(mSignals, std::vector<std::string>{"changed 2 1"});
}

// There is nothing to compare: the test passes if an edit mode switch, a parameter change and the
// teardown all run while one member's component is gone.
TEST_F(GroupDispatcherTest, AComponentDestroyedFirstIsSkipped)
{
    GroupDispatcher* action = BuildWith(Members());
    ASSERT_NE(action, nullptr) << mBuilder->GetLastError();
    mRoot->RemoveAttachedComponent(Component("m2"));
    action->EditModeChanged(0);
    mBuilder->Change(2, 0.5f);
    mBuilder.reset();
}

} // namespace
