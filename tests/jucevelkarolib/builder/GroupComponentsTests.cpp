/*
 * Drives mouse groups and drag groups with hand-made events and checks what they signal, then
 * paints overlay components and checks single pixels. In the mouse tests the fixture builds a
 * group with two children and connects the group's signals to a journal; Deliver feeds pointer
 * events in, Pump runs the message loop, and the journal shows what came out. Pointer reports are
 * made during that pass, so a test has to pump before it looks. Drag signals and the report after
 * the build arrive within the call itself and are checked without pumping.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/DropComponentMouseGroup.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentMouseGroup.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentOver.h"
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"
#include "tests/jucevelkarolib/builder/GroupComponentsTestSupport.h"

namespace
{

using namespace group_test;
using Velkaro::JuceVelkaroLib::DeclarativeUI::DropComponentMouseGroup;
using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_int;
using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponentMouseGroup;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponentOver;

// A mouse group with two children, its signals recorded in a journal.
class GroupComponentsMouseTest : public BuilderTest::Fixture
{
protected:
    // Leaves a 200 by 100 group whose children split it in half, with the journal already
    // connected, so the tests start from a pointer that is over nothing.
    void SetUp() override
    {
        Fixture::SetUp();
        mGroup = std::make_unique<SmartComponentMouseGroup>("group");
        mGroup->setBounds(0, 0, 200, 100);
        for (const char* name : {"a", "b"})
        {
            auto child = std::make_unique<SmartComponent>(name);
            // The reference is taken before the pointer is moved into the group, because child is
            // null afterwards.
            SmartComponent& added = *child;
            mGroup->addAndMakeVisible(added);
            mGroup->AttachComponent(std::move(child));
            // Child a covers x 0 to 99 and child b x 100 to 199, so together they leave no bare
            // part of the group.
            added.setBounds(name[0] == 'a' ? 0 : 100, 0, 100, 100);
        }
        Listen();
    }

    // The group goes first and the loop runs once more, so that anything still queued is handled
    // before the base fixture is taken down. A test that has already destroyed the group is fine
    // here, as resetting an empty pointer does nothing.
    void TearDown() override
    {
        mGroup.reset();
        Pump();
        Fixture::TearDown();
    }

    // Each signal appends one entry, so the journal keeps the order between signals as well as
    // their number. One full entry of the pointer reads "enter" followed by "over:1".
    void Listen()
    {
        NamedSignal<e_void_void>(*mGroup, "MouseEnterVoid")->connect([this] { mJournal.push_back("enter"); });
        NamedSignal<e_void_void>(*mGroup, "MouseExitVoid")->connect([this] { mJournal.push_back("exit"); });
        NamedSignal<e_void_int>(*mGroup, "MouseIsOverGroup")
            ->connect([this](int value) { mJournal.push_back("over:" + std::to_string(value)); });
    }

    // Accepts "group", "a" or "b". The result of the lookup is dereferenced unchecked, so a step
    // must not name a child that SetUp did not add.
    SmartComponent& Part(const std::string& name)
    {
        if (name == "group")
            return *mGroup;
        return *mGroup->FindChild(name, false, 0);
    }

    // Calls the slot the way a connected signal would, with its value. The type is asserted before
    // the cast because any_cast throws when the stored function has another signature. A failed
    // assertion leaves this helper but not the test that called it.
    void Mute(int value)
    {
        Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(mGroup->GetSlot("DisableMouseEvents", entry));
        ASSERT_EQ(entry.type, e_void_int);
        boost::any_cast<SlotFunctionOf<e_void_int>>(entry.value)(value);
    }

    // "+a" the pointer enters a, "-a" it leaves a, "|" one pass of the
    // message loop, "mute:N" the slot with N.
    void Run(const std::vector<std::string>& steps)
    {
        for (const std::string& step : steps)
        {
            // The single "|" has to be tested first, since the last branch would take it for a
            // pointer step with an empty name. For "mute:5" the text from index 5 is "5"; for "+a"
            // the text from index 1 is "a" and the plus sign means entering.
            if (step == "|")
                Pump();
            else if (step.rfind("mute:", 0) == 0)
                Mute(std::stoi(step.substr(5)));
            else
                Deliver(Part(step.substr(1)), step[0] == '+');
        }
    }

    // Held by pointer so that a test can destroy the group while a report is still pending.
    std::unique_ptr<SmartComponentMouseGroup> mGroup;
    // The slots connected in Listen write here through this. Members are destroyed in reverse
    // order, so the journal would go before the group if TearDown did not reset the group earlier.
    Journal mJournal;
};

// One row of the pointer table: the steps for Run, the whole journal they must leave, and whether
// the group still counts the pointer as over it.
struct PointerCase
{
    const char* name;
    std::vector<std::string> steps;
    Journal expected;
    bool overAtEnd;
};

class GroupComponentsPointerTest : public GroupComponentsMouseTest,
                                   public ::testing::WithParamInterface<PointerCase>
{
};

// The journal is compared as a whole, so an extra report fails the case just as a missing one
// does. The state is checked separately because a muted group can change it without a signal.
TEST_P(GroupComponentsPointerTest, ReportsOnlyEnteringAndLeavingTheWholeGroup)
{
    const PointerCase& c = GetParam();
    Run(c.steps);
    EXPECT_EQ(mJournal, c.expected);
    EXPECT_EQ(mGroup->IsMouseOverGroup(), c.overAtEnd);
}

// What counts is the state at each "|" compared with the state at the one before. In
// ChildToChildIsSilent the exit from a and the entry into b fall into the same pass, so the group
// is over before and after and says nothing. InAndOutWithinOnePassIsSilent ends its pass where it
// began. In the last case the change to over happens while muted, the move from a to b changes
// nothing, and leaving b gives the first entries.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GroupComponentsPointerTest,
    ::testing::Values(
        PointerCase{"EnteringAChild", {"+a", "|"}, {"enter", "over:1"}, true},
        PointerCase{"EnteringTheGroupItself", {"+group", "|"}, {"enter", "over:1"}, true},
        PointerCase{"ChildToChildIsSilent", {"+a", "|", "-a", "+b", "|"}, {"enter", "over:1"}, true},
        PointerCase{"GroupToChildIsSilent", {"+group", "|", "-group", "+a", "|"}, {"enter", "over:1"}, true},
        PointerCase{"LeavingTheGroup",
                    {"+a", "|", "-a", "+b", "|", "-b", "|"},
                    {"enter", "over:1", "exit", "over:0"},
                    false},
        PointerCase{"InAndOutWithinOnePassIsSilent", {"+a", "-a", "|"}, {}, false},
        PointerCase{"MutedGroupStaysSilent", {"mute:5", "+a", "|", "-a", "|"}, {}, false},
        PointerCase{"UnmutedGroupSpeaksAgain",
                    {"mute:5", "+a", "|", "-a", "|", "mute:0", "+b", "|"},
                    {"enter", "over:1"},
                    true},
        // Muting keeps the group's own state: unmuted while the pointer is
        // still over it, it tells nothing until the pointer leaves.
        PointerCase{"UnmutedWhileOverWaitsForTheNextChange",
                    {"mute:1", "+a", "|", "mute:0", "-a", "+b", "|", "-b", "|"},
                    {"exit", "over:0"},
                    false}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

// The initial report comes even though the group is muted, and without a pass of the message loop.
// It is the over value alone, with no "exit" beside it.
TEST_F(GroupComponentsMouseTest, AfterTheBuildTellsOnceThatThePointerIsNotOver)
{
    Mute(1);
    mGroup->InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(mJournal, Journal({"over:0"}));
}

// The press is handed straight to the child with no enter event before it, so the group has
// nothing to report even after the loop has run.
TEST_F(GroupComponentsMouseTest, ClicksOnChildrenReachTheirOwnSignalsNotTheGroupReport)
{
    SmartComponent& a = Part("a");
    int presses = 0;
    NamedSignal<e_void_void>(a, "MouseDownVoid")->connect([&] { ++presses; });
    a.mouseDown(MakeEvent(a));
    a.mouseUp(MakeEvent(a));
    Pump();
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(mJournal.empty());
}

// The slot runs while the loop delivers the report, so an exception that escaped would come out of
// Pump and not out of Deliver. The group must still count the pointer as over it afterwards.
TEST_F(GroupComponentsMouseTest, ASlotThatThrowsNeverReachesTheMessageLoop)
{
    NamedSignal<e_void_void>(*mGroup, "MouseEnterVoid")
        ->connect([] { throw std::runtime_error("slot failed"); });
    Deliver(Part("a"), true);
    EXPECT_NO_THROW(Pump());
    EXPECT_TRUE(mGroup->IsMouseOverGroup());
}

// Deliver leaves a report queued and the group is destroyed before the loop gets to it. The pass
// must then neither throw nor write to the journal.
TEST_F(GroupComponentsMouseTest, DestroyingTheGroupCancelsItsPendingReport)
{
    Deliver(Part("a"), true);
    mGroup.reset();
    EXPECT_NO_THROW(Pump());
    EXPECT_TRUE(mJournal.empty());
}

// Uses a group of its own because the fixture's group already has slots connected. Both ways of
// reporting are taken with nobody listening, and the over state must survive the report after the
// build.
TEST_F(GroupComponentsMouseTest, WorksWithoutAnyConnectedSignal)
{
    SmartComponentMouseGroup quiet("quiet");
    auto child = std::make_unique<SmartComponent>("c");
    SmartComponent& added = *child;
    quiet.addAndMakeVisible(added);
    quiet.AttachComponent(std::move(child));
    Deliver(added, true);
    Pump();
    quiet.InitAfterAllGUILoaded(nullptr);
    EXPECT_TRUE(quiet.IsMouseOverGroup());
}

// A bare group that keeps where each report says the pointer was.
class PositionGroup : public juce::Component, public MouseEnterGroup
{
public:
    // Component is the first base and so is fully constructed by the time MouseEnterGroup receives
    // the reference to it.
    PositionGroup() : MouseEnterGroup(static_cast<juce::Component&>(*this)) {}
    // The flag is true for an enter report and false for an exit report; the point is the position
    // the event carried.
    std::vector<std::pair<bool, juce::Point<float>>> mReports;

protected:
    void OnMouseEnterGroup(const juce::MouseEvent& event) override
    {
        mReports.emplace_back(true, event.position);
    }
    void OnMouseExitGroup(const juce::MouseEvent& event) override
    {
        mReports.emplace_back(false, event.position);
    }
};

// The report carries the last enter or exit of the pass, in the group's
// own coordinates, whichever child it came from.
TEST_F(GroupComponentsMouseTest, AReportHandsOverTheLastEventInTheGroupsCoordinates)
{
    PositionGroup group;
    group.setBounds(0, 0, 200, 100);
    juce::Component left;
    juce::Component right;
    group.addAndMakeVisible(left);
    group.addAndMakeVisible(right);
    left.setBounds(0, 0, 100, 100);
    right.setBounds(100, 20, 100, 80);
    // The events go directly to the group's listener, so the children can be plain components and
    // each position can be chosen freely.
    juce::MouseListener& listener = group.GetGroupMouseListener();
    // These three events fall into one pass and give a single enter report, which carries the
    // third event and not the first.
    listener.mouseEnter(MakeEvent(left, {5.0f, 5.0f}));
    listener.mouseExit(MakeEvent(left, {99.0f, 5.0f}));
    listener.mouseEnter(MakeEvent(right, {3.0f, 4.0f}));
    Pump();
    listener.mouseExit(MakeEvent(right, {99.0f, 7.0f}));
    Pump();
    using Report = std::pair<bool, juce::Point<float>>;
    // The right child sits at (100, 20), so (3, 4) in it becomes (103, 24) in the group and (99,
    // 7) becomes (199, 27).
    EXPECT_EQ(group.mReports, (std::vector<Report>{{true, {103.0f, 24.0f}}, {false, {199.0f, 27.0f}}}));
}

// ---- drag group

struct DragCase
{
    const char* name;
    // "enter", "exit@x,y", "drop"
    std::vector<std::string> steps;
    Journal expected;
    bool dragOverAtEnd;
};

class GroupComponentsDragTest : public BuilderTest::Fixture, public ::testing::WithParamInterface<DragCase>
{
};

// Replays the steps on a fresh group and reads the journal without running the message loop, so
// the drag signals must be emitted inside the calls.
TEST_P(GroupComponentsDragTest, SignalsADragEnteringAndReallyLeaving)
{
    const DragCase& c = GetParam();
    DropComponentMouseGroup drop("drop");
    SmartComponent source("source");
    Journal journal;
    NamedSignal<e_void_void>(drop, "ItemDragEnterVoid")->connect([&] { journal.push_back("enter"); });
    NamedSignal<e_void_void>(drop, "ItemDragExitVoid")->connect([&] { journal.push_back("exit"); });
    NamedSignal<e_void_int>(drop, "ItemDragIsOverGroup")
        ->connect([&](int value) { journal.push_back("over:" + std::to_string(value)); });

    for (const std::string& step : c.steps)
    {
        juce::Point<int> position;
        // In "exit@5,7" the at sign is at index 4 and the comma at 6, which gives "5" and "7". A
        // step without a position keeps the default point (0, 0).
        if (const auto at = step.find('@'); at != std::string::npos)
        {
            const auto comma = step.find(',', at);
            position = {std::stoi(step.substr(at + 1, comma - at - 1)), std::stoi(step.substr(comma + 1))};
        }
        const juce::DragAndDropTarget::SourceDetails details(juce::var("item"), &source, position);
        ASSERT_TRUE(drop.isInterestedInDragSource(details));
        // An exit step carries its position in the same string, so it can't be matched by equality
        // and is what remains after the other two.
        if (step == "enter")
            drop.itemDragEnter(details);
        else if (step == "drop")
            drop.itemDropped(details);
        else
            drop.itemDragExit(details);
    }
    EXPECT_EQ(journal, c.expected);
    EXPECT_EQ(drop.IsDragOver(), c.dragOverAtEnd);
}

// An exit ends the drag when its position is (0, 0). At (5, 7) the group stays over, which is why
// the enter that follows adds nothing. A drop emits nothing and leaves the over state set.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GroupComponentsDragTest,
    ::testing::Values(
        DragCase{"EnterOnce", {"enter"}, {"enter", "over:1"}, true},
        DragCase{"EnteringTwiceEmitsOnce", {"enter", "enter"}, {"enter", "over:1"}, true},
        DragCase{"ExitAtTheOrigin", {"enter", "exit@0,0"}, {"enter", "over:1", "exit", "over:0"}, false},
        DragCase{"ExitElsewhereChangesNothing", {"enter", "exit@5,7", "enter"}, {"enter", "over:1"}, true},
        DragCase{"ExitWithoutEnter", {"exit@0,0"}, {}, false},
        DragCase{"DropEmitsNothing", {"enter", "drop"}, {"enter", "over:1"}, true}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

class GroupComponentsDropBuildTest : public BuilderTest::Fixture
{
};

TEST_F(GroupComponentsDropBuildTest, TellsAfterTheBuildThatNoDragIsOver)
{
    DropComponentMouseGroup drop("drop");
    Journal journal;
    NamedSignal<e_void_int>(drop, "ItemDragIsOverGroup")
        ->connect([&](int value) { journal.push_back("over:" + std::to_string(value)); });
    drop.InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(journal, Journal({"over:0"}));
}

// ---- overlay

struct OverlayCase
{
    const char* name;
    bool over;
    juce::uint32 expected;
};

class GroupComponentsOverlayTest : public BuilderTest::Fixture,
                                   public ::testing::WithParamInterface<OverlayCase>
{
};

// The child fills pixels 5 to 14 in both directions, so (10, 10) lies inside it and (1, 1)
// outside. Both fills are opaque, so the pixel at (10, 10) is exactly the colour of whichever was
// painted last: the parent's blue for the overlay, the child's red for the plain component.
TEST_P(GroupComponentsOverlayTest, OwnDrawingLiesOverOrUnderTheChildren)
{
    const OverlayCase& c = GetParam();
    std::unique_ptr<SmartComponent> parent =
        c.over ? std::make_unique<SmartComponentOver>("parent") : std::make_unique<SmartComponent>("parent");
    parent->setBounds(0, 0, 20, 20);
    parent->SetBackgroundColour(juce::Colour(0xFF0000FFu));
    auto child = std::make_unique<SmartComponent>("child");
    SmartComponent& added = *child;
    parent->addAndMakeVisible(added);
    parent->AttachComponent(std::move(child));
    added.setBounds(5, 5, 10, 10);
    added.SetBackgroundColour(juce::Colour(0xFFFF0000u));

    const juce::Image image = parent->createComponentSnapshot(parent->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), c.expected);
    // Outside the child the parent's fill shows either way.
    EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), 0xFF0000FFu);
}

INSTANTIATE_TEST_SUITE_P(Painting, GroupComponentsOverlayTest,
                         ::testing::Values(OverlayCase{"PlainComponentUnderItsChild", false, 0xFFFF0000u},
                                           OverlayCase{"OverlayOverItsChild", true, 0xFF0000FFu}),
                         [](const ::testing::TestParamInfo<OverlayCase>& info)
                         { return std::string(info.param.name); });

} // namespace
