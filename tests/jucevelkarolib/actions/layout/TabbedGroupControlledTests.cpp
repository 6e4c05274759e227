// Tabbed groups bound to a parameter: clicks write it, automation and
// presets select its page, the lock after loading and the strict check.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/TabbedGroupControlled.h"
#include "tests/jucevelkarolib/actions/layout/TabbedGroupTestSupport.h"

namespace
{

using namespace tabs_test;
using Velkaro::JuceVelkaroLib::TabbedGroupControlled;

// Binds a plain tabbed group to parameter 1 and watches both directions: what the group writes is
// read back from the table's log through Writes(), and what it shows is read from the pages and
// buttons after the builder passes on a change.
class TabbedGroupControlledTest : public TabbedGroupFixture
{
public:
    void SetUp() override
    {
        TabbedGroupFixture::SetUp();
        // Four items, one for each page of the groups built with BuildBound(4).
        SetItems(4);
    }
    // Replaces the parameter as a whole, so its value and default go back to those of a new
    // WidgetParam. Call it before the build and before setting either of them.
    void SetItems(int count)
    {
        WidgetParam parameter{"page"};
        for (int i = 0; i < count; ++i)
            parameter.items.push_back("item " + std::to_string(i));
        mTable.parameters[1] = parameter;
    }
    // The param attribute on the default element is what makes the tabbed_group element yield a
    // TabbedGroupControlled.
    bool BuildBound(int count, const std::string& attributes = "", const std::string& defaultExtra = "")
    {
        return BuildGroup(count, "tabbed_group", attributes,
                          Controllers(count) + "<default param=\"1\" " + defaultExtra + "/>");
    }
    // The stored value at full precision, where the log holds three decimals.
    float Value() { return mTable.parameters[1].value; }
    // Returns the values written to parameter 1 since the last call, oldest first, as logged text.
    // The space after the 1 in the prefix keeps out ids such as 10, and six characters are cut
    // because the prefix is that long.
    std::vector<std::string> Writes()
    {
        std::vector<std::string> writes;
        for (const std::string& line : mTable.log)
            if (line.rfind("set 1 ", 0) == 0)
                writes.push_back(line.substr(6));
        // Empties the whole log, not just the matched lines, so whatever else it held is gone
        // after this call.
        mTable.log.clear();
        return writes;
    }
};

TEST_F(TabbedGroupControlledTest, ClicksWriteTheItemAndAutomationSelectsItsPage)
{
    ASSERT_TRUE(BuildBound(4)) << mBuilder->GetLastError();
    ASSERT_NE(Group<TabbedGroupControlled>(), nullptr);
    // A click writes the item's index over the last index, so page 3 of 4 gives 3 / 3 = 1.000 and
    // page 1 gives 1 / 3 = 0.333.
    Click(3);
    EXPECT_EQ(Writes(), std::vector<std::string>{"1.000"});
    EXPECT_EQ(VisiblePage(4), 3);
    Click(1);
    EXPECT_EQ(Writes(), std::vector<std::string>{"0.333"});
    EXPECT_FLOAT_EQ(Value(), 1.0f / 3.0f);
    EXPECT_EQ(VisiblePage(4), 1);
    ExpectBalancedGestures(mTable.log);

    // The pages fit a range cut into four equal parts: 0.26 x 4 = 1.04 gives page 1 and 0.9999 x 4
    // = 3.9996 gives page 3. The top value 1.0 would give 4 and has to stay on the last page.
    const struct
    {
        float value;
        int page;
    } automation[] = {{0.5f, 2}, {1.0f, 3}, {0.0f, 0}, {0.26f, 1}, {0.9999f, 3}};
    for (const auto& a : automation)
    {
        mBuilder->Change(1, a.value);
        EXPECT_EQ(VisiblePage(4), a.page) << a.value;
        // Exactly one button may be on, the one of the page: for page 2 the text is 0010.
        EXPECT_EQ(Buttons(4), std::string(4, '0').replace(static_cast<std::size_t>(a.page), 1, "1"))
            << a.value;
    }
}

// With an all-off index, a click that turns its button on writes its own
// item; one that turns it off writes the all-off item.
TEST_F(TabbedGroupControlledTest, OnlyAClickTurningItsButtonOffWritesTheAllOffItem)
{
    ASSERT_TRUE(BuildBound(4, "all-off-idx=\"2\"")) << mBuilder->GetLastError();
    Click(3);
    EXPECT_EQ(Writes(), std::vector<std::string>{"1.000"});
    EXPECT_EQ(VisiblePage(4), 3);
    // The same button again, now turning off: the group writes item 2 in its place, 2 / 3 = 0.667,
    // and shows that item's page.
    Click(3);
    EXPECT_EQ(Writes(), std::vector<std::string>{"0.667"});
    EXPECT_EQ(VisiblePage(4), 2);
}

// A block selector re-points the group (the selected zone's effect type):
// clicks then write the new parameter, and its changes, not the old one's,
// select the page.
TEST_F(TabbedGroupControlledTest, ARePointedGroupFollowsItsNewParameter)
{
    WidgetParam other = mTable.parameters[1];
    other.name = "other page";
    // Item 2 of 4 differs from the page of parameter 1, so the switch after the offset can be
    // seen.
    other.value = 2.0f / 3.0f;
    mTable.parameters[2] = other;
    ASSERT_TRUE(BuildBound(4)) << mBuilder->GetLastError();
    auto* group = Group<TabbedGroupControlled>();
    ASSERT_NE(group, nullptr);
    // The offset is added to the present id, 1 + 1 = 2, and the group shows the new parameter's
    // page at once, without waiting for a change.
    group->OffsetParamIds(1);
    EXPECT_EQ(group->GetParamId(), 2u);
    EXPECT_EQ(VisiblePage(4), 2) << "the new parameter's page";
    mTable.log.clear();
    Click(3);
    EXPECT_TRUE(Writes().empty()) << "the old parameter was written";
    EXPECT_FLOAT_EQ(mTable.parameters[2].value, 1.0f);
    EXPECT_EQ(VisiblePage(4), 3);
    mBuilder->Change(2, 0.0f);
    EXPECT_EQ(VisiblePage(4), 0);
}

TEST_F(TabbedGroupControlledTest, SelectionsByIndexShowTheParametersPage)
{
    ASSERT_TRUE(BuildBound(4)) << mBuilder->GetLastError();
    // A valid index, a negative one and one past the end are treated alike: the page comes from
    // the parameter, still at its first item, and nothing is written.
    for (int index : {2, -1, 99})
    {
        CallInt("SetActive", index);
        EXPECT_EQ(VisiblePage(4), 0) << index;
    }
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TabbedGroupControlledTest, TheLockAfterLoadingKeepsThePageButNotTheClicks)
{
    ASSERT_TRUE(BuildBound(4, "no-change-after-init=\"1\"")) << mBuilder->GetLastError();
    auto* group = Group<TabbedGroupControlled>();
    EXPECT_TRUE(group->IsLocked()); // the build ends with the loaded notification
    mBuilder->Change(1, 0.5f);
    EXPECT_EQ(VisiblePage(4), 0);
    // The refresh passes the lock and picks up the 0.5 that the change above left in the
    // parameter: 0.5 x 4 = 2.
    CallVoid("RefreshParameter");
    EXPECT_EQ(VisiblePage(4), 2);
    Click(3);
    EXPECT_EQ(VisiblePage(4), 3);
    EXPECT_EQ(Writes(), std::vector<std::string>{"1.000"});
}

TEST_F(TabbedGroupControlledTest, ParameterSlotsWriteAndSwitch)
{
    // 0.7 lies between two items, which shows that a reset writes the default as it is and does
    // not move it to the item's own 0.667.
    mTable.parameters[1].defaultValue = 0.7f;
    ASSERT_TRUE(BuildBound(4)) << mBuilder->GetLastError();
    // The index is part of the slot's name, so the slot takes no argument; item 2 of 4 is written
    // as 2 / 3.
    CallVoid("ActivateParameterIdx_2");
    EXPECT_EQ(Writes(), std::vector<std::string>{"0.667"});
    EXPECT_EQ(VisiblePage(4), 2);
    CallVoid("ResetParameter");
    EXPECT_EQ(Writes(), std::vector<std::string>{"0.700"});
    EXPECT_EQ(VisiblePage(4), 2); // trunc(0.7 x 4)
    // An item past the list: the value written stays normalised, and the
    // page it has not is refused without leaving the slot.
    CallInt("ActivateParameter", 7);
    EXPECT_EQ(Writes(), std::vector<std::string>{"1.000"});
    EXPECT_EQ(VisiblePage(4), 3);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(TabbedGroupControlledTest, ASingleToggleWritesOnAndOff)
{
    // One button stands for two items, off and on, written as 0 / 1 and 1 / 1.
    SetItems(2);
    ASSERT_TRUE(BuildGroup(
        1, "tabbed_group", "",
        "<controller control=\"b0\" component=\"p0\" component_off=\"off\"/><default param=\"1\"/>"))
        << mBuilder->GetLastError();
    Click(0);
    EXPECT_EQ(Writes(), std::vector<std::string>{"1.000"});
    EXPECT_TRUE(Visible("p0"));
    EXPECT_FALSE(Visible("off"));
    Click(0);
    EXPECT_EQ(Writes(), std::vector<std::string>{"0.000"});
    // The same state reached from the parameter's side: the button has to follow along with the
    // page.
    mBuilder->Change(1, 1.0f);
    EXPECT_TRUE(On(0));
    EXPECT_TRUE(Visible("p0"));
    EXPECT_FALSE(Visible("off"));
}

TEST_F(TabbedGroupControlledTest, LoadingAnnouncesTheParametersPageOnly)
{
    // Set before the build, so the group loads on page 2 and not on the first one.
    mTable.parameters[1].value = 0.5f;
    ASSERT_TRUE(BuildBound(4)) << mBuilder->GetLastError();
    Record();
    // The build has already sent its own loaded notification, before recording began. Sending it
    // again lets the signal be heard: the page is announced, with no click or finish signal beside
    // it.
    Group()->InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(Signals(), "SwitchVisible(2)");
}

TEST_F(TabbedGroupControlledTest, TheStrictCheckComparesButtonsAndItems)
{
    // A single connection counts as two elements, on and off, so it needs two items and three are
    // refused. From there on each button needs one item: three buttons with four items fail, three
    // with three pass.
    const struct
    {
        int items;
        int connections;
        const char* message;
    } cases[] = {
        {3, 1, "Parameter used for tabbed group 'tabs' with 2 elements should have 2 items instead of 3"},
        {4, 3, "There is not as many parameter id as buttons in the tabbed group 'tabs'. comp: 3 param: 4"},
        {3, 3, nullptr},
    };
    for (const auto& c : cases)
    {
        SetItems(c.items);
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        // Has to be set on each new builder and before the build, as the comparison is made while
        // the group is built.
        mBuilder->SetBuildFlags(2u);
        const bool built = BuildBound(c.connections);
        if (c.message == nullptr)
            EXPECT_TRUE(built) << mBuilder->GetLastError();
        else
        {
            EXPECT_FALSE(built);
            EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos)
                << mBuilder->GetLastError();
        }
    }
}

} // namespace
