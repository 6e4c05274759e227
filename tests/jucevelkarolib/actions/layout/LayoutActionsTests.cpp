// The actions that watch, place and forward to components: the multi-component
// listener, both positionners and the mouse dispatcher.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/dispatch/MouseDispatcher.h"
#include "jucevelkarolib/src/actions/dispatch/MultiComponentListener.h"
#include "jucevelkarolib/src/actions/layout/Positionner.h"
#include "jucevelkarolib/src/actions/layout/RelativePositionner.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::MouseDispatcher;
using Velkaro::JuceVelkaroLib::Positionner;
using Velkaro::JuceVelkaroLib::RelativePositionner;

// Builds small editors from XML and checks how four actions respond: reporting the first visible
// component, placing by named layout, docking against a reference and passing mouse events on. The
// tests build an editor, change a component or a parameter, and then read bounds, visibility or
// the journal. Signals and mouse events land in the same journal, and TakeJournal empties it as it
// returns it, so a check sees only what happened since the one before. The 400 x 300 holder is the
// parent whose size the layout fractions refer to.
constexpr const char* kPanels = R"(<smartcomponent title="holder" x="0" y="0" w="400" h="300">
      <smartcomponent title="a" x="0" y="0" w="40" h="20"/>
      <smartcomponent title="b" x="0" y="0" w="40" h="20"/>
      <smartcomponent title="c" x="0" y="0" w="40" h="20"/>
    </smartcomponent>)";

class LayoutActionsTest : public ActionFixture
{
};

// Every row has to fail to build, and its message must appear somewhere in the error. Names that
// do exist help to isolate a check: one listener is pointed at a probe, which is an action and
// therefore not found among the components.
TEST_F(LayoutActionsTest, DeclarationErrorsNameTheFault)
{
    const struct
    {
        const char* actions;
        const char* message;
    } cases[] = {
        {R"(<multicomponentlistener title="m"><target title="a"/></multicomponentlistener>)",
         "[MultiComponentListener] Unknown node target(Create"},
        {R"(<multicomponentlistener title="m"><smartcomponent/></multicomponentlistener>)",
         "Attribute (title) required not defined"},
        {R"(<probe title="p"/><multicomponentlistener title="m"><smartcomponent title="p"/></multicomponentlistener>)",
         "The component p has not been found."},
        {R"(<positionner title="l" parent="nobody"><layouts/></positionner>)",
         "l: Component nobody not found."},
        {R"(<positionner title="l" parent="holder"><layout name="x"/><layout name="x"/><layouts/></positionner>)",
         "[Positionner] l - layout x already found"},
        {R"(<positionner title="l" parent="holder"><layout name="x"><component name="a" x="1" y="1"/>
            <component name="a" x="1" y="1"/></layout><layouts/></positionner>)",
         "[Positionner] l - layout x - component a already found"},
        {R"(<positionner title="l" parent="holder"><layout name="x"><component name="zz" x="1" y="1"/></layout>
            <layouts/></positionner>)",
         "Component zz not found for Positionner l"},
        {R"(<positionner title="l" parent="holder"><layout name="x"><component name="a" y="1"/></layout>
            <layouts/></positionner>)",
         "Attribute (x) required not defined"},
        {R"(<positionner title="l" parent="holder"><layout name="x"/></positionner>)",
         "Node (layouts) required"},
        {R"(<positionner title="l" parent="holder"><layout name="x"/><layouts><item name="y"/></layouts></positionner>)",
         "[Positionner] l - layout y not found"},
        {R"(<positionner title="l" parent="holder" param="1"><layout name="x"/>
            <layouts><item name="x"/><item name="x"/></layouts></positionner>)",
         "[Positionner] l : expected 3 layouts children"},
        {R"(<positionner title="l" parent="holder" param="2"><layout name="x"/><layouts><item name="x"/></layouts>
            </positionner>)",
         "[Positionner] l : associated parameter should be discrete"},
        {R"(<relative-positionner title="r" comp="zz" reference_comp="a"/>)",
         "Component zz not found for Positionner r"},
        {R"(<relative-positionner title="r" comp="a"/>)", "reference_comp is mandatory for repositionner r"},
        {R"(<relative-positionner title="r" comp="a" reference_comp="b" direction="Top"/>)",
         "Direction Top unknown for Positionner r"},
        {R"(<relative-positionner title="r" comp="a" reference_comp="b" if_comp="zz"/>)",
         "Component zz not found for Positionner r"},
        {R"(<mouse_dispatcher title="md" mask-name="zz"/>)",
         "Maskcomponent zz not found for MouseDispatcher md"},
        {R"(<mouse_dispatcher title="md" mask-name="a"><component title="b" event_type="x"/></mouse_dispatcher>)",
         "[MOUSE DISPATCHER] Unknown node component"},
        {R"(<mouse_dispatcher title="md" mask-name="a"><smartcomponent title="zz" event_type="x"/></mouse_dispatcher>)",
         "The MouseDispatcher target component zz has not been found."},
        {R"(<mouse_dispatcher title="md" mask-name="a"><smartcomponent title="b"/></mouse_dispatcher>)",
         "Attribute (event_type) required not defined"},
    };
    // Parameter 1 has three items, so the row that lists two layouts for it is refused with
    // "expected 3". Parameter 2 has no items and serves as the one that is not discrete. Both are
    // set before the loop because the builds depend on them.
    mTable.parameters[1] = {"Mode", {"A", "B", "C"}};
    mTable.parameters[2] = {"Level"};
    for (const auto& c : cases)
    {
        const std::string error = BuildError(kPanels, c.actions);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.actions << "\n -> " << error;
    }

    // A fraction of a parent without width places nothing: the action before
    // the positionner takes the holder's width.
    mActions.Add("shrink",
                 [this](const rapidxml::xml_node<char>*, const std::string& name, SShared&)
                 {
                     // The components exist before the actions are created, so the holder can
                     // already be found here. Actions are created in document order, which lets
                     // this one act before the positionner works out its fractions; a zero width
                     // leaves nothing to take a fraction of.
                     Component("holder")->setSize(0, 300);
                     // The factory has to return a listener, and an idle probe is enough.
                     return std::unique_ptr<ISmartComponentListener>(std::make_unique<Probe>(name, mJournal));
                 });
    Reset();
    EXPECT_FALSE(Build(kPanels, R"(<shrink title="s"/><positionner title="l" parent="holder"><layout name="x">
        <component name="a" x="0.5" y="0.5"/></layout><layouts/></positionner>)"));
    const std::string error = mBuilder->GetLastError();
    EXPECT_NE(error.find("[Positionner] l - component a has no parent of a size to place it in"),
              std::string::npos)
        << error;
}

// The signal carries a zero-based place in the watch list a, b, c, b, that of the first visible
// entry. Component b is listed twice but counts at its first place, 1.
TEST_F(LayoutActionsTest, TheFirstVisibleWatchedComponentIsReported)
{
    ASSERT_TRUE(Build(kPanels, R"(<probe title="p"/><multicomponentlistener title="m">
        <smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c"/><smartcomponent title="b"/>
        </multicomponentlistener><connect title="k" src="m" signal="sendfirstvisible" dest="p" slot="Int"/>)"))
        << mBuilder->GetLastError();
    Component("a")->setVisible(false);
    Component("c")->setVisible(false);
    // Drops whatever the two hides sent, so the next check holds only the reaction to c.
    TakeJournal();
    // Showing c triggers a report even though the first visible entry stays b at place 1.
    Component("c")->setVisible(true);
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 1"})) << "b still comes first";
    // With a and b hidden, c at place 2 comes first. One entry is expected although b stands in
    // the list twice.
    Component("b")->setVisible(false);
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 2"}));
    Component("c")->setVisible(false);
    EXPECT_TRUE(TakeJournal().empty()) << "nothing visible, nothing sent";

    // One watched component gone: the survivors report nothing any more.
    Destroy("a");
    Component("c")->setVisible(true);
    EXPECT_TRUE(TakeJournal().empty());
    // Losing one component empties the whole list, so no search can run into a destroyed entry.
    EXPECT_TRUE(ActionAs<Velkaro::JuceVelkaroLib::MultiComponentListener>("m")->GetComponents().empty());
}

// Positions are kept as fractions of the holder's size at build time: in 400 x 300, PW/2 becomes
// 0.5, y 30 becomes 0.1 and PH-60 becomes 0.8. The slot's index picks from the layouts list, not
// from the layout nodes, so 0 and 2 both mean left.
TEST_F(LayoutActionsTest, LayoutsAreFractionsOfTheParent)
{
    ASSERT_TRUE(Build(kPanels, R"(<positionner title="l" parent="holder">
        <layout name="left"><component name="a" x="PW/2" y="30"/><component name="b" x="0" y="0" hide="1"/></layout>
        <layout name="right"><component name="a" x="100" y="PH-60"/></layout>
        <layouts><item name="left"/><item name="right"/><item name="left"/></layouts></positionner>)"))
        << mBuilder->GetLastError();
    auto* l = ActionAs<Positionner>("l");
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->HasRegisteredSlot("UseLayout")) << "made only when asked for";
    // A wrong name must neither succeed nor create the real slot as a side effect.
    EXPECT_FALSE(CallSlot<e_void_int>(*l, "UseLayouts", 0)) << "no other name makes a slot";
    EXPECT_FALSE(l->HasRegisteredSlot("UseLayout"));
    ASSERT_TRUE(CallSlot<e_void_int>(*l, "UseLayout", 0));
    // 0.5 * 400 = 200 and 0.1 * 300 = 30; the size stays as declared, since the layout gives only
    // a position.
    EXPECT_EQ(Component("a")->getBounds(), juce::Rectangle<int>(200, 30, 40, 20));
    EXPECT_FALSE(Component("b")->isVisible());
    CallSlot<e_void_int>(*l, "UseLayout", 1);
    EXPECT_EQ(Component("a")->getPosition(), juce::Point<int>(100, 240));
    EXPECT_FALSE(Component("b")->isVisible()) << "a layout that does not list b leaves it";

    Component("holder")->setSize(600, 150);
    CallSlot<e_void_int>(*l, "UseLayout", 2);
    // Even the plain number follows: y 30 of 300 is 0.1, and 0.1 * 150 = 15.
    EXPECT_EQ(Component("a")->getPosition(), juce::Point<int>(300, 15)) << "fractions follow the resize";
    // The valid indexes are 0 to 2, so these are the nearest on either side. Moving a to 7, 7
    // first makes an unwanted placement visible, since neither layout puts it there.
    for (const int index : {-1, 3})
    {
        Component("a")->setTopLeftPosition(7, 7);
        CallSlot<e_void_int>(*l, "UseLayout", index);
        EXPECT_EQ(Component("a")->getPosition(), juce::Point<int>(7, 7)) << index;
    }
}

// With a param attribute the parameter chooses the layout. Its two items divide the range 0 to 1,
// so 0.75 gives index 1, layout two, and 0.1 gives index 0, layout one.
TEST_F(LayoutActionsTest, AControlledPositionnerFollowsItsParameter)
{
    mTable.parameters[1] = {"Mode", {"A", "B"}};
    ASSERT_TRUE(Build(kPanels, R"(<positionner title="l" parent="holder" param="1">
        <layout name="one"><component name="a" x="0" y="0"/></layout>
        <layout name="two"><component name="a" x="PW/4" y="PH/2"/></layout>
        <layouts><item name="one"/><item name="two"/></layouts></positionner>)"))
        << mBuilder->GetLastError();
    auto* l = ActionAs<Positionner>("l");
    ASSERT_NE(l, nullptr);
    SignalSlotEntry entry;
    EXPECT_FALSE(l->GetSlot("UseLayout", entry)) << "no slot on the controlled kind";
    mBuilder->Change(1, 0.75f);
    // 400 / 4 = 100 and 300 / 2 = 150.
    EXPECT_EQ(Component("a")->getPosition(), juce::Point<int>(100, 150));
    // No parameter change or slot call comes with it: the resize alone must place a again, at 800
    // / 4 = 200 and 100 / 2 = 50.
    Component("holder")->setSize(800, 100);
    EXPECT_EQ(Component("a")->getPosition(), juce::Point<int>(200, 50))
        << "re-applied on the parent's resize";
    mBuilder->Change(1, 0.1f);
    EXPECT_EQ(Component("a")->getPosition(), juce::Point<int>(0, 0));
}

// The reference covers x 10 to 310 and y 200 to 250; the docked component is 100 x 40. Top gives
// 200 - 40 = 160, bottom 250, left 10 - 100 = -90 and right 310. Without adapt_size the other axis
// is left alone; with it, position and length there come from the reference. The offset is a
// fraction of the docked component's own length, added to the coordinate: 0.25 * 40 = 10 gives
// 260, and -0.5 * 100 = -50 turns -90 into -140.
TEST_F(LayoutActionsTest, ARelativePositionnerDocksAgainstTheFirstGuardedReference)
{
    const struct
    {
        const char* attributes;
        juce::Rectangle<int> expected;
    } cases[] = {
        {R"(direction="top" adapt_size="1")", {10, 160, 300, 40}},
        {R"(direction="top")", {5, 160, 100, 40}},
        {R"(direction="bottom" offset="0.25")", {5, 260, 100, 40}},
        {R"(direction="bottom" offset="0.0125")", {5, 251, 100, 40}}, // half a pixel rounds up
        {R"(direction="left" offset="-0.5" adapt_size="1")", {-140, 200, 100, 50}},
        {R"(direction="right")", {310, 7, 100, 40}},
        {R"(direction="bottom" offset="half")", {5, 250, 100, 40}}, // not a number: flush
    };
    const std::string components = R"(<smartcomponent title="holder" x="0" y="0" w="600" h="400">
        <smartcomponent title="ref" x="10" y="200" w="300" h="50"/>
        <smartcomponent title="comp" x="5" y="7" w="100" h="40"/>
        <smartcomponent title="guard" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="ref2" x="0" y="350" w="50" h="20"/></smartcomponent>)";
    for (const auto& c : cases)
    {
        // A fresh editor for each row puts comp back at 5, 7, the numbers that must show through
        // on an axis that docking leaves alone.
        Reset();
        ASSERT_TRUE(Build(
            components, std::string(R"(<relative-positionner title="r" comp="comp" reference_comp="ref" )") +
                            c.attributes + "/>"))
            << mBuilder->GetLastError();
        ActionAs<RelativePositionner>("r")->Reposition();
        EXPECT_EQ(Component("comp")->getBounds(), c.expected) << c.attributes;
    }

    // Two conditions, the first guarded: the guard's visibility decides.
    Reset();
    // The reference ref applies only while guard is visible; ref2 has no if_comp, so it catches
    // the rest. Order matters, as the first condition that applies wins.
    ASSERT_TRUE(Build(components, R"(<relative-positionner title="r" comp="comp">
        <condition reference_comp="ref" if_comp="guard" direction="bottom"/>
        <condition reference_comp="ref2" direction="top"/></relative-positionner>)"))
        << mBuilder->GetLastError();
    // Hiding the guard is enough to start a pass. ref2 begins at y 350, so docking on top gives
    // 350 - 40 = 310.
    Component("guard")->setVisible(false);
    EXPECT_EQ(Component("comp")->getY(), 310) << "the second condition, after the guard hid";
    Component("guard")->setVisible(true);
    EXPECT_EQ(Component("comp")->getY(), 250);
    Component("ref")->setVisible(false);
    EXPECT_FALSE(Component("comp")->isVisible()) << "the reference's visibility is taken by default";
    // Docked to the moved reference, comp would land at 100 + 50 = 150; staying at 250 shows that
    // being hidden stops the move.
    Component("ref")->setBounds(10, 100, 300, 50);
    EXPECT_EQ(Component("comp")->getY(), 250) << "a hidden component is not moved";

    // Losing the guard detaches the whole action, not just the condition that used it. Showing ref
    // would otherwise bring comp back, so both that change and the slot call are tried.
    Destroy("guard");
    auto* r = ActionAs<RelativePositionner>("r");
    EXPECT_TRUE(r->IsDetached());
    Component("ref")->setVisible(true);
    CallSlot<e_void_void>(*r, "reposition");
    EXPECT_FALSE(Component("comp")->isVisible()) << "detached: nothing more happens";
}

// The first condition has no if_comp, so it always applies, and the pass must stop there even when
// comp is hidden and nothing is moved. If it went on to ref2, that visible reference would show
// comp and pull it to 350 - 40 = 310.
TEST_F(LayoutActionsTest, AHiddenComponentEndsThePassWhereItsConditionApplies)
{
    const std::string components = R"(<smartcomponent title="holder" x="0" y="0" w="600" h="400">
        <smartcomponent title="ref" x="10" y="200" w="300" h="50"/>
        <smartcomponent title="comp" x="5" y="7" w="100" h="40"/>
        <smartcomponent title="ref2" x="0" y="350" w="50" h="20"/></smartcomponent>)";
    // Setting adapt_visibility to 0 keeps ref's visible state from being copied to comp, so the
    // hide below lasts.
    ASSERT_TRUE(Build(components, R"(<relative-positionner title="r" comp="comp">
        <condition reference_comp="ref" direction="bottom" adapt_visibility="0"/>
        <condition reference_comp="ref2" direction="top"/></relative-positionner>)"))
        << mBuilder->GetLastError();
    EXPECT_EQ(Component("comp")->getY(), 250) << "placed once the editor is built";
    Component("comp")->setVisible(false);
    // Moving ref starts a new pass, which would put a visible comp at 150.
    Component("ref")->setBounds(10, 100, 300, 50);
    EXPECT_FALSE(Component("comp")->isVisible()) << "the second condition is not tried";
    EXPECT_EQ(Component("comp")->getY(), 250) << "a hidden component is not moved";
}

// Records what reaches it.
class Target : public SmartComponent
{
public:
    Target(const std::string& name, Journal& journal) : SmartComponent(name), mJournal(journal) {}
    // The handlers append in order of delivery and ignore the event's content, so the journal
    // shows which targets were reached and in what sequence.
    void mouseDown(const juce::MouseEvent&) override
    {
        mJournal.push_back(getName().toStdString() + " down");
    }
    void mouseUp(const juce::MouseEvent&) override { mJournal.push_back(getName().toStdString() + " up"); }
    void mouseDrag(const juce::MouseEvent&) override
    {
        mJournal.push_back(getName().toStdString() + " drag");
    }

private:
    // Held by reference and shared with the fixture, so the journal must outlive the component.
    Journal& mJournal;
};

// The targets and the mask cover the same area, and events are given to the mask only. The exact
// word right_click selects the right button; Right_Click differs in case, so left2 is treated as a
// left target.
TEST_F(LayoutActionsTest, TheMaskRoutesMouseEventsByButton)
{
    // The custom element has to be registered before Build meets a target node.
    mComponents.Add("target", [this](const rapidxml::xml_node<char>*, const std::string& name, SShared&)
                    { return std::unique_ptr<SmartComponent>(std::make_unique<Target>(name, mJournal)); });
    ASSERT_TRUE(Build(
        R"(<target title="menu" x="0" y="0" w="50" h="50"/><target title="left1" x="0" y="0" w="50" h="50"/>
        <target title="left2" x="0" y="0" w="50" h="50"/><smartcomponent title="mask" x="0" y="0" w="50" h="50"/>)",
        R"(<mouse_dispatcher title="md" mask-name="mask">
        <smartcomponent title="left1" event_type="left"/><smartcomponent title="menu" event_type="right_click"/>
        <smartcomponent title="left2" event_type="Right_Click"/></mouse_dispatcher>)"))
        << mBuilder->GetLastError();
    SmartComponent* mask = Component("mask");
    using Keys = juce::ModifierKeys;
    // Ctrl with the left button counts as both kinds of press. Right targets are served first, so
    // menu comes before left1 although it is declared after it. The middle button reaches nobody.
    const struct
    {
        int modifiers;
        Journal expected;
    } presses[] = {
        {Keys::leftButtonModifier, {"left1 down", "left2 down"}},
        {Keys::rightButtonModifier, {"menu down"}},
        {Keys::leftButtonModifier | Keys::ctrlModifier, {"menu down", "left1 down", "left2 down"}},
        {Keys::middleButtonModifier, {}},
    };
    for (const auto& c : presses)
    {
        mask->mouseDown(WidgetTest::MouseAt(*mask, 5, 5, Keys(c.modifiers)));
        EXPECT_EQ(TakeJournal(), c.expected) << c.modifiers;
    }
    // Up and drag are routed by the buttons carried in the event itself, the same way as down.
    mask->mouseUp(WidgetTest::MouseAt(*mask, 5, 5, Keys(Keys::rightButtonModifier)));
    EXPECT_EQ(TakeJournal(), (Journal{"menu up"}));
    mask->mouseDrag(WidgetTest::MouseAt(*mask, 6, 6, Keys(Keys::leftButtonModifier)));
    EXPECT_EQ(TakeJournal(), (Journal{"left1 drag", "left2 drag"}));
    // JUCE keeps the frontmost child last, so the mask has to end up there or the targets would
    // cover it and take the mouse themselves.
    EXPECT_EQ(mRoot->getChildComponent(mRoot->getNumChildComponents() - 1), mask)
        << "the mask is in front again";
}

} // namespace
