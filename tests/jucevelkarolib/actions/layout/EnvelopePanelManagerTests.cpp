// The envelope panel switchers built from GUI XML: which panel each
// parameter change shows, selectors past their envelopes, synced and
// unsynced tabbed groups, and the creation errors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/EnvelopePanelManager.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::EnvelopePanelManager;
using Velkaro::JuceVelkaroLib::EnvelopeTabbedGroup;
using Velkaro::JuceVelkaroLib::MsegPanelManager;
using WidgetTest::GestureLog;
using WidgetTest::WidgetParam;

// A component starts visible and stays so until an action hides it. Panels that a test does not
// hand to its action therefore remain in the expected strings, as p3 and pre0 often do.
constexpr const char* kEnvPanels = R"(<smartcomponent title="holder" x="0" y="0" w="200" h="200">
      <smartcomponent title="p0" x="0" y="0" w="10" h="10"/>
      <smartcomponent title="p1" x="0" y="0" w="10" h="10"/>
      <smartcomponent title="p2" x="0" y="0" w="10" h="10"/>
      <smartcomponent title="p3" x="0" y="0" w="10" h="10"/>
      <smartcomponent title="pre0" x="0" y="0" w="10" h="10"/>
    </smartcomponent>)";

// Normalised value of discrete index i of n values.
float EnvIndexValue(int i, int n)
{
    // Aims at the middle of the index's band, away from the borders where rounding could pick a
    // neighbour: index 2 of 4 gives 2.5 / 4 = 0.625.
    return (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
}

class EnvelopePanelTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        // 1 the selector (none, env 1..3), 2..4 the envelopes' modes.
        mTable.parameters[1] = WidgetParam{"selector", {"none", "1", "2", "3", "4"}};
        // Four modes against at most three panels in an envelopepanelmanager, so that mode d has
        // no panel to show.
        for (std::uint32_t id = 2; id <= 4; ++id)
            mTable.parameters[id] = WidgetParam{"mode", {"a", "b", "c", "d"}};
        // The sync parameter has no list of values; the tests send it plain numbers such as 0, 0.5
        // and 1.
        mTable.parameters[5] = WidgetParam{"sync"};
    }

    // Writes one element per id, both ends included, in rising order. The order matters: the
    // managers take the first parameter as the selector and the following ones as envelopes 1, 2
    // and so on.
    static std::string Params(int first, int last)
    {
        std::string xml;
        for (int id = first; id <= last; ++id)
            xml += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        return xml;
    }

    bool BuildActions(const std::string& actions)
    {
        // Starts from a clean state, so that the panels can be created again under the same names
        // and are visible again.
        Reset();
        return Build(kEnvPanels, actions);
    }

    // Lists the visible components in a fixed order, separated by blanks, so one string comparison
    // covers them together. isVisible looks at the component's own flag and not at its parents or
    // a window, so no display is needed.
    std::string Shown() const
    {
        std::string shown;
        for (const char* name : {"p0", "p1", "p2", "p3", "pre0"})
            if (Component(name)->isVisible())
                shown += std::string(shown.empty() ? "" : " ") + name;
        return shown;
    }
};

TEST_F(EnvelopePanelTest, TheDisplayedEnvelopesModeChoosesThePanel)
{
    // Three envelopes need four parameters: the selector and one mode each.
    ASSERT_TRUE(
        BuildActions(R"(<envelopepanelmanager title="epm" nb-env="3">)" + Params(1, 4) +
                     R"(<panel name="p0"/><panel name="p1"/><panel name="p2"/></envelopepanelmanager>)"))
        << mBuilder->GetLastError();
    auto* epm = ActionAs<EnvelopePanelManager>("epm");
    ASSERT_NE(epm, nullptr);
    // The steps build on each other. A mode sent for an envelope that is not on display changes
    // nothing yet but is remembered: mode b of envelope 3 from the first step shows p1 once the
    // second step selects that envelope, and mode c of envelope 1 from the third shows p2 in the
    // fifth.
    const struct
    {
        std::uint32_t id;
        float value;
        std::string shown;
    } steps[] = {
        {4, EnvIndexValue(1, 4), "p0 p3 pre0"}, // envelope 3 is not on display
        {1, EnvIndexValue(3, 5), "p1 p3 pre0"}, // envelope 3, mode b
        {2, EnvIndexValue(2, 4), "p1 p3 pre0"}, // envelope 1 changes nothing
        {4, EnvIndexValue(3, 4), "p3 pre0"},    // mode d hides all three
        {1, EnvIndexValue(1, 5), "p2 p3 pre0"}, // envelope 1, mode c
        {1, EnvIndexValue(4, 5), "p2 p3 pre0"}, // past the envelopes: unchanged
    };
    for (const auto& step : steps)
    {
        mBuilder->Change(step.id, step.value);
        EXPECT_EQ(Shown(), step.shown) << step.id << " " << step.value;
    }
    // Counted from 0, so this is envelope 1: the last selector value, 4, did not replace it.
    EXPECT_EQ(epm->GetCurrentEnvelope(), 0);
}

TEST_F(EnvelopePanelTest, MsegPanelsFollowTheEnvelopeOnOffValue)
{
    // Without its list of values, parameter 3 takes any number from 0 to 1, as the on/off test
    // below needs.
    mTable.parameters[3].items.clear();
    ASSERT_TRUE(
        BuildActions(R"(<msegpanelmanager title="mpm" nb-envs="2">)" + Params(1, 3) +
                     R"(<panel name="p0"/><panel name="p1"/><presets name="pre0"/></msegpanelmanager>)"))
        << mBuilder->GetLastError();
    // Index 2 selects envelope 2, whose value is parameter 3, the second one after the selector.
    mBuilder->Change(1, EnvIndexValue(2, 5));
    mBuilder->Change(3, 0.0f);
    EXPECT_EQ(Shown(), "p0 p2 p3 pre0");
    // Anything above 0 counts as on, so 0.01 is enough to swap p0 for p1. The presets component is
    // shown only together with the first panel.
    mBuilder->Change(3, 0.01f);
    EXPECT_EQ(Shown(), "p1 p2 p3");
    EXPECT_TRUE(ActionAs<MsegPanelManager>("mpm")->IsSecondShown());
    // Another envelope than the one shown changes nothing.
    mBuilder->Change(2, 0.0f);
    EXPECT_EQ(Shown(), "p1 p2 p3");
}

TEST_F(EnvelopePanelTest, ASyncedGroupSplitsItsThirdPage)
{
    // Parameter 2 chooses the page and parameter 5 is the sync switch. The third page has two
    // versions: p2 with sync off and p3 with sync on.
    ASSERT_TRUE(
        BuildActions(R"(<env_tabbed_group title="etg"><multiple_params param="2"/>)"
                     R"(<multiple_params param="5"/><envelope component="p0"/><envelope component="p1"/>)"
                     R"(<envelope component="p2"/><envelope component="p3"/></env_tabbed_group>)"))
        << mBuilder->GetLastError();
    auto* group = ActionAs<EnvelopeTabbedGroup>("etg");
    ASSERT_NE(group, nullptr);
    // The first page is already shown after the build, before any parameter has changed.
    EXPECT_EQ(Shown(), "p0 pre0");
    mBuilder->Change(5, 1.0f);
    // Index 2 with sync on leads to p3, and GetCurrentPage reports 3, the component actually
    // shown, not the index sent.
    mBuilder->Change(2, EnvIndexValue(2, 4));
    EXPECT_EQ(Shown(), "p3 pre0");
    EXPECT_EQ(group->GetCurrentPage(), 3);
    // Turning sync off swaps p3 for p2 at once, without a new value for the page parameter.
    mBuilder->Change(5, 0.0f);
    EXPECT_EQ(Shown(), "p2 pre0");
    mBuilder->Change(2, EnvIndexValue(3, 4)); // past the split page: unchanged
    EXPECT_EQ(Shown(), "p2 pre0");
    // On the first two pages the switch changes nothing shown, and a value
    // past the split page does not leave them either.
    mBuilder->Change(2, EnvIndexValue(1, 4));
    EXPECT_EQ(Shown(), "p1 pre0");
    mBuilder->Change(5, 1.0f);
    EXPECT_EQ(Shown(), "p1 pre0");
    mBuilder->Change(2, EnvIndexValue(3, 4));
    EXPECT_EQ(Shown(), "p1 pre0");
    EXPECT_EQ(group->GetCurrentPage(), 1);
    // Half way is on.
    mBuilder->Change(5, 0.5f);
    mBuilder->Change(2, EnvIndexValue(2, 4));
    EXPECT_EQ(Shown(), "p3 pre0");
}

TEST_F(EnvelopePanelTest, AnUnsyncedGroupWithTwoPagesSkipsTheMissingOne)
{
    // With synced-param="0" the group takes the page parameter alone. It has two pages while the
    // parameter has four values.
    ASSERT_TRUE(BuildActions(R"(<env_tabbed_group title="etg" synced-param="0"><multiple_params param="2"/>)"
                             R"(<envelope component="p0"/><envelope component="p1"/></env_tabbed_group>)"))
        << mBuilder->GetLastError();
    // Index 2 has no page here: p0 and p1 are both hidden and nothing takes their place. The names
    // left over are components that the group does not own.
    mBuilder->Change(2, EnvIndexValue(2, 4));
    EXPECT_EQ(Shown(), "p2 p3 pre0");
    mBuilder->Change(2, EnvIndexValue(1, 4));
    EXPECT_EQ(Shown(), "p1 p2 p3 pre0");
}

TEST_F(EnvelopePanelTest, CreationErrors)
{
    // The expected counts follow from the attributes: both managers need one parameter more than
    // they have envelopes, so nb-env="3" expects 4. A tabbed group expects 2, or 1 with
    // synced-param="0".
    const struct
    {
        std::string actions;
        std::string message;
    } cases[] = {
        {R"(<envelopepanelmanager title="e" nb-env="3">)" + Params(1, 3) + "</envelopepanelmanager>",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 4, actual : 3"},
        {R"(<envelopepanelmanager title="e" nb-env="1">)" + Params(1, 2) +
             R"(<panel name="nobody"/></envelopepanelmanager>)",
         "[Env Panel Manager] Component nobody does not exist."},
        {R"(<envelopepanelmanager title="e" nb-env="1">)" + Params(1, 2) +
             R"(<panel/></envelopepanelmanager>)",
         "without its \"name\" attribute"},
        {R"(<envelopepanelmanager title="e" nb-env="1">)" + Params(1, 2) +
             R"(<panel name="p0"/><panel name="p1"/><panel name="p2"/><panel name="p3"/></envelopepanelmanager>)",
         "[Envelope Panel Manager] Trying to have more than 3 panels."},
        {R"(<msegpanelmanager title="m" nb-envs="2">)" + Params(1, 2) + "</msegpanelmanager>",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 3, actual : 2"},
        {R"(<msegpanelmanager title="m" nb-envs="1">)" + Params(1, 2) +
             R"(<presets name="nobody"/></msegpanelmanager>)",
         "[Mseg Panel Manager] Component nobody does not exist."},
        {R"(<msegpanelmanager title="m" nb-envs="1">)" + Params(1, 2) +
             R"(<panel name="p0"/><panel name="p1"/><panel name="p2"/></msegpanelmanager>)",
         "[Envelope Panel Manager] Trying to have more than 2 panels."},
        {R"(<msegpanelmanager title="m" nb-envs="1">)" + Params(1, 2) +
             R"(<presets name="p0"/><presets name="p1"/><presets name="p2"/></msegpanelmanager>)",
         "[Envelope Panel Manager] Trying to have more than 2 presets."},
        {R"(<env_tabbed_group title="g">)" + Params(2, 2) + "</env_tabbed_group>",
         "[Envelope tabbed group] Wrong number of parameters, expected : 2, actual : 1"},
        {R"(<env_tabbed_group title="g" synced-param="0">)" + Params(1, 2) + "</env_tabbed_group>",
         "[Envelope tabbed group] Wrong number of parameters, expected : 1, actual : 2"},
        {R"(<env_tabbed_group title="g" synced-param="0">)" + Params(2, 2) +
             R"(<envelope component="ghost"/></env_tabbed_group>)",
         "[EnvTabbedGroup] Component ghost does not exist."},
    };
    // An empty error fails too, since each message has some text to find. The streamed part is
    // evaluated only on a failure, so BuildError normally runs once per case.
    for (const auto& c : cases)
        EXPECT_NE(BuildError(kEnvPanels, c.actions).find(c.message), std::string::npos)
            << BuildError(kEnvPanels, c.actions);
}

} // namespace
