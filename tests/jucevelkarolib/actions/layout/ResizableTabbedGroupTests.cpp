// Resizable tabbed groups: the base component follows the visible page.

#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroup.h"
#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroupControlled.h"
#include "tests/jucevelkarolib/actions/layout/TabbedGroupTestSupport.h"

namespace
{

using namespace tabs_test;
using Velkaro::JuceVelkaroLib::ResizableTabbedGroup;
using Velkaro::JuceVelkaroLib::ResizableTabbedGroupControlled;

// Base() is what these cases compare. The component starts at x 5, y 200 with 50 x 50, and each
// expected rectangle keeps that x and y, so only the size is the group's doing.
class ResizableTabbedGroupTest : public TabbedGroupFixture
{
public:
    juce::Rectangle<int> Base() const { return Component("base")->getBounds(); }
};

TEST_F(ResizableTabbedGroupTest, ByDefaultOnlyTheHeightFollows)
{
    ASSERT_TRUE(BuildGroup(3, "resizable_tabbed_group", "base-component=\"base\"", Controllers(3)))
        << mBuilder->GetLastError();
    ASSERT_NE(Group<ResizableTabbedGroup>(), nullptr);
    // p1 is also wider than the base, so a base that followed the width as well would end at 300
    // and not at its own 50.
    Component("p1")->setSize(300, 120);
    CallInt("SetActive", 1);
    EXPECT_EQ(Base(), juce::Rectangle<int>(5, 200, 50, 120));
}

TEST_F(ResizableTabbedGroupTest, MarginsAndFlagsFromExpressions)
{
    // With these flags both sides follow, and the margins are added to the page's size: p0 is 200
    // x 100, so the base gets 200 + 10 by 100 + 2*5. The default element selects page 0 during the
    // build, so the base is sized before any slot is called.
    ASSERT_TRUE(BuildGroup(3, "resizable_tabbed_group",
                           "base-component=\"base\" resize-flags=\"3\" base-w=\"10\" base-h=\"2*5\"",
                           Controllers(3) + "<default idx=\"0\"/>"))
        << mBuilder->GetLastError();
    EXPECT_EQ(Base(), juce::Rectangle<int>(5, 200, 210, 110));
    // Resizing the page on show reaches the base without a new selection: 250 + 10 = 260.
    Component("p0")->setSize(250, 100);
    EXPECT_EQ(Base(), juce::Rectangle<int>(5, 200, 260, 110));
    Component("p2")->setSize(400, 300); // hidden: ignored
    EXPECT_EQ(Base(), juce::Rectangle<int>(5, 200, 260, 110));
    // A click switches without resizing; a slot selection resizes.
    Click(2);
    EXPECT_EQ(VisiblePage(3), 2);
    EXPECT_EQ(Base(), juce::Rectangle<int>(5, 200, 260, 110));
    // Page 2 is already on show from the click, yet selecting it through the slot still sizes the
    // base, to 400 + 10 by 300 + 10.
    CallInt("SetActive", 2);
    EXPECT_EQ(Base(), juce::Rectangle<int>(5, 200, 410, 310));
}

TEST_F(ResizableTabbedGroupTest, ASingleToggleSizesAfterPageOrOffComponent)
{
    ASSERT_TRUE(BuildGroup(1, "resizable_tabbed_group", "base-component=\"base\"",
                           "<controller control=\"b0\" component=\"p0\" component_off=\"off\"/>"))
        << mBuilder->GetLastError();
    Component("p0")->setSize(200, 90);
    // With a single connection the number in the slot name is the on or off state, not a page
    // index: 1 shows p0 and 0 shows the off component.
    CallVoid("SetActivePage_1");
    EXPECT_EQ(Base().getHeight(), 90);
    // The shown one of page and off component is followed, the hidden one not.
    Component("p0")->setSize(200, 120);
    EXPECT_EQ(Base().getHeight(), 120) << "the page is shown, the off component hidden";
    CallVoid("SetActivePage_0");
    // 40 is the height the off component was built with.
    EXPECT_EQ(Base().getHeight(), 40);
    Component("p0")->setSize(200, 60);
    EXPECT_EQ(Base().getHeight(), 40) << "the page is hidden";
    Component("off")->setSize(200, 50);
    EXPECT_EQ(Base().getHeight(), 50);
}

TEST_F(ResizableTabbedGroupTest, AConnectionWithoutPagesLeavesTheMargins)
{
    ASSERT_TRUE(BuildGroup(2, "resizable_tabbed_group",
                           "base-component=\"base\" resize-flags=\"3\" base-w=\"7\" base-h=\"3\"",
                           Controllers(1) + "<controller control=\"b1\"/>"))
        << mBuilder->GetLastError();
    // The second controller names no component, so nothing is added to the margins and the base
    // shrinks to 7 x 3.
    CallInt("SetActive", 1);
    EXPECT_EQ(Base(), juce::Rectangle<int>(5, 200, 7, 3));
}

TEST_F(ResizableTabbedGroupTest, AnUnknownBaseResizesNothing)
{
    ASSERT_TRUE(BuildGroup(2, "resizable_tabbed_group", "base-component=\"nowhere\"", Controllers(2)))
        << mBuilder->GetLastError();
    // The unknown name does not fail the build. Pages still switch, and the component titled base,
    // which the group was not given, keeps its 50 x 50.
    CallInt("SetActive", 1);
    EXPECT_EQ(VisiblePage(2), 1);
    EXPECT_EQ(Base(), juce::Rectangle<int>(5, 200, 50, 50));
}

TEST_F(ResizableTabbedGroupTest, TwoPagesOnAControllerFailTheBuild)
{
    // The refusal comes from the group while it reads its first controller's two components; the
    // second controller is well formed.
    EXPECT_FALSE(BuildGroup(2, "resizable_tabbed_group", "",
                            "<controller control=\"b0\" component=\"p0\" component=\"p1\"/>"
                            "<controller control=\"b1\" component=\"p1\"/>"));
    EXPECT_NE(
        mBuilder->GetLastError().find("ResizableTabbedGroup can only deal with 1 component per controller. "
                                      "Name:tabs"),
        std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(ResizableTabbedGroupTest, TheBoundVariantSizesAfterTheParameterEvenWhenLocked)
{
    mTable.parameters[1] = WidgetParam{"page", {"a", "b", "c"}, 1.0f};
    ASSERT_TRUE(BuildGroup(3, "resizable_tabbed_group", "no-change-after-init=\"1\"",
                           Controllers(3) + "<default param=\"1\"/>"))
        << mBuilder->GetLastError();
    auto* group = Group<ResizableTabbedGroupControlled>();
    ASSERT_NE(group, nullptr);
    // The element has no base-component attribute, so the base and its margins 4 and 6 are handed
    // over here.
    group->SetBaseComponent(Component("base"), 4, 6);
    Component("p0")->setSize(120, 80);
    EXPECT_EQ(VisiblePage(3), 2);
    // Value 0 stands for p0. The lock holds p2 on show, but the base is still sized after p0: 80 +
    // 6 = 86. The width stays 50 because only the height follows by default, which leaves the
    // margin of 4 without effect.
    mBuilder->Change(1, 0.0f);
    EXPECT_EQ(VisiblePage(3), 2); // locked: the page stays
    EXPECT_EQ(Base(), juce::Rectangle<int>(5, 200, 50, 86));
}

TEST_F(ResizableTabbedGroupTest, ADestroyedBaseStopsTheResizingOnly)
{
    ASSERT_TRUE(BuildGroup(3, "resizable_tabbed_group", "base-component=\"base\"", Controllers(3)))
        << mBuilder->GetLastError();
    auto* group = Group<ResizableTabbedGroup>();
    SmartComponent* base = Component("base");
    auto* parent = dynamic_cast<SmartComponent*>(base->getParentComponent());
    ASSERT_NE(parent, nullptr);
    // The local pointer base must not be used after this call. The group has to forget the
    // component by itself, so that the selection below switches pages without reaching for it.
    parent->RemoveAttachedComponent(base);
    EXPECT_EQ(group->GetBaseComponent(), nullptr);
    CallInt("SetActive", 2);
    EXPECT_EQ(VisiblePage(3), 2);
}

} // namespace
