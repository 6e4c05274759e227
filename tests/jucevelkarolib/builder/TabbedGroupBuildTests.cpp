// Tabbed groups completed by the builder from their "controller" and
// "default" children: pages shown by tab index, out-of-range indices, the
// single toggle and the refusals.

#include "jucevelkarolib/src/actions/layout/TabbedGroup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::TabbedGroup;

class TabbedGroupBuildTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        mComponents.Add("button", [](const Node*, const std::string& name, auto&)
                        { return std::unique_ptr<SmartComponent>(std::make_unique<Button>(name, true)); });
    }

    // Four buttons and four pages; the group's children go in groupBody.
    bool BuildGroup(const std::string& groupAttributes, const std::string& groupBody)
    {
        std::string components;
        for (int i = 0; i < 4; ++i)
        {
            const std::string n = std::to_string(i);
            components += "<button title='b" + n + "' x='0' y='0' w='5' h='5'/>";
            components += "<smartcomponent title='p" + n + "' x='0' y='10' w='5' h='5'/>";
        }
        components += "<smartcomponent title='extra' x='0' y='20' w='5' h='5'/>";
        components += "<smartcomponent title='off' x='0' y='30' w='5' h='5'/>";
        WriteGui("tabs_gui.xml", "<rootnode><components x='0' y='0' w='100' h='100'>" + components +
                                     "</components><actions><tabbed_group title='tabs' " + groupAttributes +
                                     ">" + groupBody + "</tabbed_group></actions></rootnode>");
        return Build("tabs_gui.xml");
    }

    static std::string Controllers(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text +=
                "<controller control='b" + std::to_string(i) + "' component='p" + std::to_string(i) + "'/>";
        return text;
    }

    TabbedGroup* Group() const
    {
        const auto found = mBuilder->GetShared().mActions.find("tabs");
        return found == mBuilder->GetShared().mActions.end() ? nullptr
                                                             : dynamic_cast<TabbedGroup*>(found->second);
    }
    bool Visible(const std::string& name) const { return Component(name)->isVisible(); }
    bool On(const std::string& name) const
    {
        return dynamic_cast<Button*>(Component(name))->GetToggleState();
    }

    // Index of the only visible page among p0..p(count-1); -1 otherwise.
    int VisiblePage(int count) const
    {
        int shown = -1;
        for (int i = 0; i < count; ++i)
            if (Visible("p" + std::to_string(i)))
            {
                if (shown != -1)
                    return -1;
                shown = i;
            }
        return shown;
    }
};

struct DefaultCase
{
    const char* name;
    const char* groupAttributes;
    const char* defaultElement;
    int expectedPage;
};

class TabbedGroupDefaultTest : public TabbedGroupBuildTest, public ::testing::WithParamInterface<DefaultCase>
{
};

TEST_P(TabbedGroupDefaultTest, ShowsThePageOfTheInitialSelection)
{
    const DefaultCase& c = GetParam();
    ASSERT_TRUE(BuildGroup(c.groupAttributes, Controllers(4) + c.defaultElement)) << mBuilder->GetLastError();
    EXPECT_EQ(VisiblePage(4), c.expectedPage);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(On("b" + std::to_string(i)), i == c.expectedPage) << i;
}

INSTANTIATE_TEST_SUITE_P(
    TabbedGroups, TabbedGroupDefaultTest,
    ::testing::Values(DefaultCase{"NoDefaultKeepsTheFirst", "", "", 0},
                      DefaultCase{"IndexSelectsThatPage", "", "<default idx='2'/>", 2},
                      DefaultCase{"OnlyTheFirstDefaultCounts", "", "<default idx='1'/><default idx='3'/>", 1},
                      DefaultCase{"ComponentSelectsItsPage", "", "<default component='p3'/>", 3},
                      DefaultCase{"SetActiveOnShowOffIgnoresTheDefault", "set-active-on-show='0'",
                                  "<default idx='2'/>", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabbedGroupBuildTest, ADefaultIndexTheGroupLacksFailsTheBuild)
{
    const struct
    {
        const char* what;
        std::string body;
        const char* index;
    } cases[] = {
        {"above the last", Controllers(4) + "<default idx='9'/>", "9"},
        {"negative", Controllers(4) + "<default idx='-4'/>", "-4"},
        {"neither component nor index", Controllers(4) + "<default/>", "-1"},
        {"an empty group", "<default idx='0'/>", "0"},
    };
    for (const auto& c : cases)
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        EXPECT_FALSE(BuildGroup("", c.body)) << c.what;
        EXPECT_NE(mBuilder->GetLastError().find(std::string("Idx ") + c.index +
                                                " not valid for tabbed button group tabs"),
                  std::string::npos)
            << c.what << ": " << mBuilder->GetLastError();
    }
}

TEST_F(TabbedGroupBuildTest, SelectTabSwitchesPagesAndRefusesIndicesOutsideTheGroup)
{
    ASSERT_TRUE(BuildGroup("", Controllers(3))) << mBuilder->GetLastError();
    TabbedGroup* group = Group();
    ASSERT_NE(group, nullptr);
    for (int index : {2, 0, 1})
    {
        group->SelectTab(index, false);
        EXPECT_EQ(VisiblePage(3), index);
    }
    for (int index : {-1, 3, 100})
        ExpectFailure([&] { group->SelectTab(index, false); },
                      "Idx " + std::to_string(index) + " not valid for tabbed button group tabs",
                      TabbedGroup::kSource);
    EXPECT_EQ(VisiblePage(3), 1); // a refused index changes nothing
}

TEST_F(TabbedGroupBuildTest, OneControllerWithSeveralComponentsMakesOnePageInAttributeOrder)
{
    ASSERT_TRUE(BuildGroup("", "<controller control='b0' component='p2' component='p0' component='extra'/>"
                               "<controller component='p1'/>"))
        << mBuilder->GetLastError();
    const auto& connections = Group()->GetConnections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].mPages,
              (std::vector<SmartComponent*>{Component("p2"), Component("p0"), Component("extra")}));
    EXPECT_EQ(connections[1].mButton, nullptr);
}

TEST_F(TabbedGroupBuildTest, ForDirectiveMakesOneControllerPerPass)
{
    ASSERT_TRUE(BuildGroup("", "<for src='K' from='0' to='3'><controller control='bK' component='pK'/></for>"
                               "<default idx='3'/>"))
        << mBuilder->GetLastError();
    EXPECT_EQ(Group()->GetConnections().size(), 4u);
    EXPECT_EQ(VisiblePage(4), 3);
}

struct ToggleCase
{
    const char* name;
    const char* defaultElement;
    bool on;
};

class SingleToggleTest : public TabbedGroupBuildTest, public ::testing::WithParamInterface<ToggleCase>
{
};

TEST_P(SingleToggleTest, TheDefaultComponentSetsTheToggle)
{
    ASSERT_TRUE(BuildGroup("", std::string("<controller control='b0' component='p0' component_off='off'/>") +
                                   GetParam().defaultElement))
        << mBuilder->GetLastError();
    EXPECT_EQ(On("b0"), GetParam().on);
    EXPECT_EQ(Visible("p0"), GetParam().on);
    EXPECT_EQ(Visible("off"), !GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(
    TabbedGroups, SingleToggleTest,
    ::testing::Values(ToggleCase{"OffComponentStartsOff", "<default component='off'/>", false},
                      ToggleCase{"PageComponentStartsOn", "<default component='p0'/>", true},
                      ToggleCase{"IndexZeroIsOff", "<default idx='0'/>", false},
                      ToggleCase{"IndexAboveZeroIsOn", "<default idx='5'/>", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct GroupRefusalCase
{
    const char* name;
    const char* body;
    const char* message;
    const char* source;
};

class TabbedGroupRefusalTest : public TabbedGroupBuildTest,
                               public ::testing::WithParamInterface<GroupRefusalCase>
{
};

TEST_P(TabbedGroupRefusalTest, FailsTheBuildWithItsMessage)
{
    EXPECT_FALSE(BuildGroup("", GetParam().body));
    const std::string expected = std::string(GetParam().message) + "(" + GetParam().source + ":";
    EXPECT_NE(mBuilder->GetLastError().find(expected), std::string::npos) << mBuilder->GetLastError();
}

INSTANTIATE_TEST_SUITE_P(
    TabbedGroups, TabbedGroupRefusalTest,
    ::testing::Values(
        GroupRefusalCase{"ControlThatIsNoButton", "<controller control='p1' component='p0'/>",
                         "Controller (p1) on group tabs should be a toggle button", kBuilderSource},
        GroupRefusalCase{"UnknownPage", "<controller control='b0' component='nowhere'/>",
                         "Widget (nowhere) not found on node tabs", kBuilderSource},
        GroupRefusalCase{"UnknownDefaultComponent",
                         "<controller control='b0' component='p0'/><default component='x'/>",
                         "Widget (x) not found on node tabs", kBuilderSource},
        GroupRefusalCase{
            "ControllerAfterASingleToggle",
            "<controller control='b0' component='p0' component_off='off'/>"
            "<controller control='b1' component='p1'/>",
            "Cannot add another connection when using a tabbed group controlled by one toggle for "
            "component tabs",
            TabbedGroup::kSource}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabbedGroupBuildTest, ForgetsItsPagesWhenOneOfThemIsDestroyed)
{
    ASSERT_TRUE(BuildGroup("", Controllers(2))) << mBuilder->GetLastError();
    TabbedGroup* group = Group();
    mRoot->RemoveAllAttachedComponents();
    EXPECT_TRUE(group->GetConnections().empty());
    EXPECT_EQ(group->GetOffComponent(), nullptr);
}

} // namespace
} // namespace BuilderTest
