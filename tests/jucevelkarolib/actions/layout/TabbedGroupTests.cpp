// Tabbed groups built from GUI XML and driven as a user and the other
// actions drive them: clicks, hovering, the slots, and the signals they send.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "tests/jucevelkarolib/actions/layout/TabbedGroupTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace tabs_test;

// One row of the table below: a group is built from count, attributes and body, act drives it, and
// the remaining fields say how it must end.
struct EdgeCase
{
    // Becomes the last part of the test's name, so GoogleTest wants it unique in the table and
    // made of letters and digits without blanks.
    const char* name;
    int count; // buttons and pages built
    const char* attributes;
    // Only the pointer is kept, so the text must outlive the suite: rows pass literals or the
    // c_str() of the constants below.
    const char* body;
    std::function<void(TabbedGroupFixture&)> act;
    int page;            // the page shown afterwards (-1: none or several)
    // One digit per button, the first button first: "010" is three buttons with the second on.
    const char* buttons; // on states afterwards
    const char* signals; // sent by act
    // -1 stands for nothing to go back to.
    int previous;        // the remembered index afterwards
};

class TabbedGroupEdgeTest : public TabbedGroupFixture, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P(TabbedGroupEdgeTest, EndsInTheExpectedState)
{
    const EdgeCase& c = GetParam();
    ASSERT_TRUE(BuildGroup(c.count, "tabbed_group", c.attributes, c.body)) << mBuilder->GetLastError();
    // Recording starts after the build, so the signals expected in a row are those of act alone
    // and not those of the first selection.
    Record();
    c.act(*this);
    EXPECT_EQ(VisiblePage(c.count), c.page);
    EXPECT_EQ(Buttons(c.count), c.buttons);
    EXPECT_EQ(Signals(), c.signals);
    EXPECT_EQ(Group()->GetPreviousIndex(), c.previous);
}

// Without a default element the group starts on index 0 and remembers nothing: a row that changes
// nothing ends on page 0 with -1.
const std::string kThree = "<controller control=\"b0\" component=\"p0\"/>"
                           "<controller control=\"b1\" component=\"p1\"/>"
                           "<controller control=\"b2\" component=\"p2\"/>";
// The default moves the group from 0 to 1 while it is built, which is why a row that changes
// nothing ends with 0 remembered.
const std::string kThreeOnSecond = kThree + "<default idx=\"1\"/>";
// One connection with a component_off makes the group a two-state toggle. Its default index is a
// state rather than a page: 1 starts it on, 0 off, and the slots SetActivePage_1 and
// SetActivePage_0 follow the same numbering.
const std::string kToggle =
    "<controller control=\"b0\" component=\"p0\" component_off=\"off\"/><default idx=\"1\"/>";

// The signals tell the cause: a click or a hover sends SwitchVisibleByClick before SwitchVisible
// and ChangeFinishedForComponent, a slot sends the last two, and a single toggle sends
// ChangeFinished alone.
INSTANTIATE_TEST_SUITE_P(
    TabbedGroups, TabbedGroupEdgeTest,
    ::testing::Values(
        EdgeCase{"ClickSelectsAndRemembersThePrevious", 3, "", kThreeOnSecond.c_str(),
                 [](TabbedGroupFixture& f) { f.Click(0); }, 0, "100",
                 "SwitchVisibleByClick(0) SwitchVisible(0) ChangeFinishedForComponent(0)", 1},
        EdgeCase{"SetPreviousGoesBackOnce", 3, "", kThreeOnSecond.c_str(),
                 [](TabbedGroupFixture& f)
                 {
                     // The click makes 1 the remembered index. Reading Signals() empties the
                     // record, so the row compares just what the two SetPrevious calls send.
                     f.Click(0);
                     f.Signals();
                     f.CallVoid("SetPrevious");
                     f.CallVoid("SetPrevious"); // nothing left to go back to
                 },
                 1, "010", "SwitchVisible(1) ChangeFinishedForComponent(1)", -1},
        EdgeCase{"ActiveButtonClickedOffSelectsTheAllOffIndex", 3, "all-off-idx=\"2\"", kThree.c_str(),
                 [](TabbedGroupFixture& f) { f.Click(0); }, 2, "001",
                 "SwitchVisibleByClick(2) SwitchVisible(2) ChangeFinishedForComponent(2)", -1},
        EdgeCase{"ActiveButtonClickedOffWithoutAllOffIndexStaysOn", 3, "", kThree.c_str(),
                 [](TabbedGroupFixture& f) { f.Click(0); }, 0, "100",
                 "SwitchVisibleByClick(0) SwitchVisible(0) ChangeFinishedForComponent(0)", -1},
        EdgeCase{"SetActiveOutsideTheConnectionsChangesNothing", 3, "", kThreeOnSecond.c_str(),
                 [](TabbedGroupFixture& f)
                 {
                     // The nearest indices on either side of 0..2.
                     f.CallInt("SetActive", -1);
                     f.CallInt("SetActive", 3);
                 },
                 1, "010", "", 0},
        EdgeCase{
            "SetActiveAndResetActiveSelect", 3, "", kThree.c_str(),
            [](TabbedGroupFixture& f)
            {
                // From 0 to 2 and back: ResetActive selects 0 and leaves 2 as the remembered
                // index.
                f.CallInt("SetActive", 2);
                f.CallVoid("ResetActive");
            },
            0, "100",
            "SwitchVisible(2) ChangeFinishedForComponent(2) SwitchVisible(0) ChangeFinishedForComponent(0)",
            2},
        EdgeCase{"SingleToggleSwitchesOffBySlot", 1, "", kToggle.c_str(),
                 [](TabbedGroupFixture& f) { f.CallVoid("SetActivePage_0"); }, -1, "0", "ChangeFinished", -1},
        EdgeCase{"SingleToggleSwitchesOnBySlot", 1, "",
                 "<controller control=\"b0\" component=\"p0\" component_off=\"off\"/><default idx=\"0\"/>",
                 [](TabbedGroupFixture& f) { f.CallVoid("SetActivePage_1"); }, 0, "1", "ChangeFinished", -1},
        EdgeCase{"SingleToggleSetActiveNeverThrows", 1, "", kToggle.c_str(),
                 [](TabbedGroupFixture& f)
                 {
                     // A toggle takes an index outside its two states as off and answers each call
                     // with ChangeFinished, the second one too, although the state stays off.
                     f.CallInt("SetActive", 7);
                     f.CallInt("SetActive", -1);
                 },
                 -1, "0", "ChangeFinished ChangeFinished", -1},
        EdgeCase{"SingleToggleFollowsItsButton", 1, "", kToggle.c_str(),
                 [](TabbedGroupFixture& f) { f.Click(0); }, -1, "0", "ChangeFinished", -1},
        EdgeCase{"HidePageOutsideChangesNothing", 3, "", kThree.c_str(),
                 [](TabbedGroupFixture& f) { f.CallInt("HidePage", 5); }, 0, "100", "", -1},
        EdgeCase{"SlotsByButtonName", 3, "", kThree.c_str(),
                 [](TabbedGroupFixture& f) { f.CallVoid("SetActivePage_b2"); }, 2, "001",
                 "SwitchVisible(2) ChangeFinishedForComponent(2)", 0},
        EdgeCase{"AButtonOfTwoConnectionsHasOneSlot", 3, "",
                 "<controller control=\"b0\" component=\"p0\"/><controller control=\"b0\" component=\"p1\"/>"
                 "<controller control=\"b2\" component=\"p2\"/><default idx=\"2\"/>",
                 [](TabbedGroupFixture& f) { f.CallVoid("SetActivePage_b0"); }, 0, "100",
                 "SwitchVisible(0) ChangeFinishedForComponent(0)", 2},
        EdgeCase{"HoveringSelectsAButtonsConnection", 3, "select-on-mouse-entry=\"1\"", kThree.c_str(),
                 [](TabbedGroupFixture& f)
                 {
                     f.Enter("p1"); // not a button: nothing
                     f.Enter("b2");
                 },
                 2, "001", "SwitchVisibleByClick(2) SwitchVisible(2) ChangeFinishedForComponent(2)", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabbedGroupFixture, HidePageAndShowPageLeaveTheSelection)
{
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui error\n");
    ASSERT_TRUE(BuildGroup(3, "tabbed_group", "", kThree)) << mBuilder->GetLastError();
    CallInt("HidePage", 0);
    EXPECT_FALSE(Visible("b0"));
    EXPECT_FALSE(Visible("p0"));
    // Hiding the selected page takes its button out of sight but leaves it on.
    EXPECT_TRUE(On(0));
    CallInt("HidePage", 5);
    CallInt("ShowPage", -1);
    // Each line names its operation, then the index and the group on lines
    // of their own.
    for (const char* text :
         {"[ HidePage ] Inavlid index for TabbedGroup::HidePage \n[LOG] ## inIdx = 5\n[LOG] ## mName = tabs",
          "[ ShowPage ] Invalid index for TabbedGroup::ShowPage \n[LOG] ## inIdx = -1\n[LOG] ## mName = "
          "tabs"})
        EXPECT_TRUE(log.Contains("gui", "error", text)) << text << "\n" << log.GetLines().size();
    CallInt("ShowPage", 0);
    EXPECT_TRUE(Visible("p0"));
    CallVoid("AllVisible");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Visible("p" + std::to_string(i)) && Visible("b" + std::to_string(i))) << i;
}

TEST_F(TabbedGroupFixture, AConnectionAfterASingleToggleIsRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(Build(Components(2))) << mBuilder->GetLastError();
    // A local group goes away at the end of the test, before the fixture's widgets it is connected
    // to.
    TabbedGroup group("g");
    auto* b0 = Widget<Button>("b0");
    auto* b1 = Widget<Button>("b1");
    // b1 is switched on here, and p1 shown further down, so that a refusal that came after the
    // button or page had been touched would show up in the checks.
    b1->SetToggleState(true);
    group.AddConnection(b0, {Component("p0")}, Component("off"));
    Component("p1")->setVisible(true);
    EXPECT_THROW(group.AddConnection(b1, {Component("p1")}, nullptr), Velkaro::CException);
    EXPECT_EQ(group.GetConnections().size(), 1u);
    EXPECT_TRUE(b1->GetToggleState());
    EXPECT_TRUE(Visible("p1"));
    EXPECT_FALSE(group.HasRegisteredSlot("SetActivePage_b1"));
}

} // namespace
