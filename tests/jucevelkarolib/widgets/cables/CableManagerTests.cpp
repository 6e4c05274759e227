/*
 * Exercises the cable manager through its whole range: cables that follow parameter values, drags,
 * connection menus, jacks that are hidden, and elements that must be refused. Most tests build the
 * standard manager from the fixture, change a parameter or simulate the mouse, and then compare
 * the shared log of undo steps and writes. Menus are inspected as text through DescribeMenu and
 * their results are fed back by number, so most menu tests open no window. The refusal tests rely
 * on a fresh name or a fresh root for each case.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/cables/CableInput.h"
#include "jucevelkarolib/src/widgets/cables/CableManager.h"
#include "jucevelkarolib/src/widgets/cables/CableOutput.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/jucevelkarolib/widgets/cables/CableManagerFixture.h"

namespace
{

using namespace WidgetTest;
using CableTest::CableManagerTest;
using CableTest::kMenus;
using Velkaro::JuceVelkaroLib::CableInput;
using Velkaro::JuceVelkaroLib::CableManager;

TEST_F(CableManagerTest, ConnectedInputsShowCablesInTheirOutputsColour)
{
    CableManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->GetInputCable(0)->GetStyle().isVisible());
    mBuilder->Change(300, 0.5f); // item 1: LFO
    EXPECT_TRUE(manager->GetInputCable(0)->GetStyle().isVisible());
    EXPECT_EQ(manager->ConnectedOutput(0), 1);
    // The ends of the cable sit at the centres of the two jacks. The input at (10, 10) is 20 wide,
    // which gives (20, 20). Output 1 is at (0, 10) inside the box at x = 300, which gives (310,
    // 20).
    const auto& particles = manager->GetInputCable(0)->GetParticles();
    EXPECT_EQ(juce::Point<double>(particles.front().GetPosition().x, particles.front().GetPosition().y),
              juce::Point<double>(20, 20));
    EXPECT_EQ(juce::Point<double>(particles.back().GetPosition().x, particles.back().GetPosition().y),
              juce::Point<double>(310, 20));
    mBuilder->Change(300, 0.0f);
    EXPECT_FALSE(manager->GetInputCable(0)->GetStyle().isVisible());
}

TEST_F(CableManagerTest, DragsConnectInOneUndoStepAndADropOnNothingDisconnects)
{
    CableManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    struct Case
    {
        const char* name;
        const char* from;
        juce::Point<int> to;
        float before;
        std::vector<std::string> log;
    };
    // Dragging from an input writes none to it first, even if nothing was plugged in, and then
    // makes the new connection inside the same undo step. In the third case the cable carries Env,
    // item 2 of 0 to 2, so input 2 gets 2 / 2 = 1.000. A drag from the LFO output writes 1 / 2 =
    // 0.500.
    const Case cases[] = {
        {"input to output",
         "cm In 1",
         {310, 210},
         0.0f,
         {"undo begin", "set 300 0.000", "set 300 1.000", "undo end"}},
        {"connected input to empty space",
         "cm In 1",
         {150, 150},
         0.5f,
         {"undo begin", "set 300 0.000", "undo end"}},
        {"connected input to the other input",
         "cm In 1",
         {20, 110},
         1.0f,
         {"undo begin", "set 300 0.000", "set 301 1.000", "undo end"}},
        {"output to input, no undo step of its own", "cm Out 1", {20, 110}, 0.0f, {"set 301 0.500"}},
    };
    for (const Case& c : cases)
    {
        // Values set straight in the table reach the manager only through the notifications, so
        // both inputs are announced before the log is cleared and the drag begins.
        mTable.parameters[300].value = c.before;
        mTable.parameters[301].value = 0.0f;
        mBuilder->Notify(300);
        mBuilder->Notify(301);
        mTable.log.clear();
        DragFrom(c.from, c.to);
        EXPECT_EQ(mTable.log, c.log) << c.name;
        EXPECT_EQ(manager->GetDragState(), 0) << c.name;
        EXPECT_FALSE(manager->GetCurrentCable().GetStyle().isVisible()) << c.name;
    }
    // Input 2 dropped on the Env output would connect in a plain drag, so an empty log shows that
    // ctrl alone prevents it.
    mTable.log.clear();
    DragFrom("cm In 2", {310, 210}, true);
    EXPECT_TRUE(mTable.log.empty()) << "a ctrl drag moves no cable";
}

TEST_F(CableManagerTest, ADraggedCableReportsTheMousesHeightInTheManager)
{
    CableManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
    std::vector<int> heights;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(manager->GetSignal("ComponentDraggedY", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
        ->connect([&heights](int y) { heights.push_back(y); });
    // DragFrom sends two drag events at the same point, hence two equal heights. They are 110, the
    // height in the manager, and not the height in the jack's own coordinates.
    DragFrom("cm Out 1", {20, 110});
    EXPECT_EQ(heights, (std::vector<int>{110, 110}))
        << "one report per drag step, in the manager's coordinates";
    heights.clear();
    DragFrom("cm In 2", {310, 210}, true);
    EXPECT_TRUE(heights.empty()) << "a ctrl drag is ignored";
}

// The cable that follows a drag is held by the mouse from the start and,
// from then on, exactly while a mouse button is down, so that it never fades
// under the pointer that drags it.
TEST_F(CableManagerTest, TheCurrentCableIsHeldWhileAMouseButtonIsDown)
{
    CableManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GetCurrentCable().IsMouseHeld()) << "held before the first tick";
    // The cable starts out held, so the first false shows that a tick releases it, and the later
    // true that a tick takes hold of it again.
    for (const bool buttonDown : {false, true, false})
    {
        mMouse = {{200, 150}, buttonDown};
        manager->timerCallback();
        EXPECT_EQ(manager->GetCurrentCable().IsMouseHeld(), buttonDown);
    }
}

TEST_F(CableManagerTest, HiddenJacksDisconnectUnlessAPresetLoads)
{
    CableManager* manager = BuildManager(true);
    ASSERT_NE(manager, nullptr);
    // In JUCE a component counts as showing only when its top-level parent is visible and on the
    // desktop, so without these two lines hiding the box would not change whether the jack is
    // showing.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // Both inputs are plugged into LFO, whose jack is the one inside the box.
    mBuilder->Change(300, 0.5f);
    mBuilder->Change(301, 0.5f);
    mTable.parameters[302].value = 1.0f;
    Component("box")->setVisible(false);
    EXPECT_FLOAT_EQ(mTable.parameters[300].value, 0.5f) << "loading a preset: nothing disconnected";
    // The box is shown again so that the second hiding is a real change, this time with the
    // preset-loading parameter at 0.
    Component("box")->setVisible(true);
    mTable.parameters[302].value = 0.0f;
    Component("box")->setVisible(false);
    EXPECT_FLOAT_EQ(mTable.parameters[300].value, 0.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[301].value, 0.0f);
    mRoot->removeFromDesktop();
}

TEST_F(CableManagerTest, UnknownItemsAndBadElementsAreRefusedOrShowNothing)
{
    CableManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    // A fourth item is added after the manager was built. The value 1.0 now means item 3, for
    // which no output jack exists.
    mTable.parameters[300].items.push_back("Bypass");
    mBuilder->Change(300, 1.0f); // item 3 has no output jack
    EXPECT_EQ(manager->ConnectedOutput(0), -1);
    EXPECT_FALSE(manager->GetInputCable(0)->GetStyle().isVisible());
    mTable.log.clear();
    DragFrom("cm In 1", {150, 150});
    EXPECT_EQ(mTable.log.front(), "undo begin");

    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // In order: more inputs than parameters, a required attribute left out, text where a number
    // belongs, a flag that is neither 0 nor 1, and one parameter more than inputs that is not
    // titled PresetLoading.
    const Case cases[] = {
        {R"(nb-inputs="3" nb-outputs="0" none-index="0")",
         "Cable Manager - The number of cable inputs does not match the number of parameters"},
        {R"(nb-outputs="0" none-index="0")", "Attribute (nb-inputs) required"},
        {R"(nb-inputs="2" nb-outputs="0" none-index="0" gravity="heavy")", "not a number"},
        {R"(nb-inputs="2" nb-outputs="0" none-index="0" finger_active="true")",
         "Invalid argument for attribute finger_active in node bad4: required 0 or 1 instead of : true"},
        {R"(nb-inputs="1" nb-outputs="0" none-index="0")",
         "Cable Manager - If you define an additional parameter, it must be at the end, be PresetLoading "
         "param and have the title PresetLoading"},
    };
    // Numbers the titles so that each case has its own. The finger_active case is the fourth,
    // which is why its message names bad4.
    int round = 0;
    for (const Case& c : cases)
    {
        EXPECT_FALSE(
            Build(R"(<cablemanager title="bad)" + std::to_string(++round) +
                  R"(" x="0" y="0" w="10" h="10" )" + c.attributes +
                  R"(><multiple_params param="300"/><multiple_params param="301"/></cablemanager>)"));
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

// One parameter more than inputs must be the preset-loading one. The jacks
// are checked once the children are built: each must exist, an input must be
// bound to one of the manager's parameters and an output must name one of
// their items.
TEST_F(CableManagerTest, MissingOrStrayJacksAreRefusedByName)
{
    // "@" stands for the manager's name, a new one per case.
    const std::string input = R"(<cableinput title="@ In 1" param="300" x="0" y="0" w="5" h="5"/>)";
    struct Case
    {
        std::string children;
        std::string message;
    };
    // The first case lacks both jacks and reports the input, so inputs are checked before outputs.
    // The third input exists but is bound to 301, which this manager does not list, and the last
    // output names a target that is not among the items of parameter 300.
    const Case cases[] = {
        {"", "Cable Manager - Cable input not found: @ In 1"},
        {R"(<multiple_params param="301" title="b"/>)",
         "Cable Manager - If you define an additional parameter, it must be at the end, be PresetLoading "
         "param "
         "and have the title PresetLoading"},
        {R"(<cableinput title="@ In 1" param="301" x="0" y="0" w="5" h="5"/>)",
         "Cable Manager - Param id for cable input: @ In 1 not found in the cable manager param list"},
        {input, "Cable Manager - Cable output not found: @ Out 1"},
        {input + R"(<cableoutput title="@ Out 1" out-target="Noise" x="0" y="9" w="5" h="5"/>)",
         "Cable Manager - Target : Noise, for cable ouput: @ Out 1 not found in the cable manager out target "
         "list"},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        const std::string name = "jacks" + std::to_string(++round);
        // Puts the manager's name in place of each "@", in the children and in the expected
        // message alike. The search goes on from the spot just replaced, so the name itself must
        // not contain an "@" or the loop would not end.
        auto named = [&name](std::string text)
        {
            for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
                text.replace(at, 1, name);
            return text;
        };
        EXPECT_FALSE(Build(R"(<cablemanager title=")" + name +
                           R"(" x="0" y="0" w="20" h="20" nb-inputs="1" nb-outputs="1" none-index="0">)"
                           R"(<multiple_params param="300" title="a"/>)" +
                           named(c.children) + "</cablemanager>"));
        EXPECT_NE(mBuilder->GetLastError().find(named(c.message)), std::string::npos)
            << mBuilder->GetLastError();
    }
}

// Each settings attribute replaces its own default only, read at single
// precision with text after the number ignored.
TEST_F(CableManagerTest, CableSettingsReplaceOnlyTheirOwnDefaults)
{
    using Velkaro::WrapperLib::SCablePhysics;
    struct Case
    {
        const char* attributes;
        // A pointer to a member lets each case name the one field its attribute should change, and
        // lets the loop below compare the others with their defaults.
        double SCablePhysics::*field;
        double expected;
    };
    // The comparison is exact. 1.3 read as a float and widened again is not the same double as
    // 1.3, so the second case tells a value that was read from the default left in place. The
    // others cover trailing text, zero, a leading space and a negative number.
    const Case cases[] = {
        {"", &SCablePhysics::mCableTension, 1.3},
        {R"(cable_tension="1.3")", &SCablePhysics::mCableTension, static_cast<double>(1.3f)},
        {R"(gravity="250px")", &SCablePhysics::mGravity, 250.0},
        {R"(mass="0")", &SCablePhysics::mMass, 0.0},
        {R"(delta_time=" 0.1")", &SCablePhysics::mDeltaTime, static_cast<double>(0.1f)},
        {R"(finger_size="-3")", &SCablePhysics::mFingerSize, -3.0},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        const std::string title = "cables" + std::to_string(++round);
        ASSERT_TRUE(Build(R"(<cablemanager title=")" + title +
                          R"(" x="0" y="0" w="100" h="100" nb-inputs="2" nb-outputs="0" none-index="0" )" +
                          c.attributes + R"(><multiple_params param="300"/><multiple_params param="301"/>)" +
                          R"(<cableinput title=")" + title +
                          R"( In 1" param="300" x="10" y="10" w="20" h="20"/>)" + R"(<cableinput title=")" +
                          title + R"( In 2" param="301" x="10" y="50" w="20" h="20"/>)" + "</cablemanager>"))
            << mBuilder->GetLastError();
        const SCablePhysics& physics = Widget<CableManager>(title)->GetPhysics();
        EXPECT_EQ(physics.*c.field, c.expected) << c.attributes;
        const SCablePhysics defaults;
        // Checks that setting one field has not disturbed the others; the field under test is left
        // out because it was compared above.
        for (double SCablePhysics::*other :
             {&SCablePhysics::mGravity, &SCablePhysics::mSpringDamping, &SCablePhysics::mAirDamping,
              &SCablePhysics::mSpringStrength, &SCablePhysics::mDeltaTime, &SCablePhysics::mMass,
              &SCablePhysics::mFingerStrength, &SCablePhysics::mFingerSize, &SCablePhysics::mCableTension})
            if (other != c.field)
                EXPECT_EQ(physics.*other, defaults.*other) << c.attributes;
        EXPECT_TRUE(physics.mFingerActive);
    }
}

// A menu as lines: "# header", "> sub-menu", "  id text", "--" for a
// separator; "(off)" marks a disabled entry, "(x)" a ticked one.
std::vector<std::string> DescribeMenu(const juce::PopupMenu& menu, const std::string& indent = "")
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        std::string line = indent;
        if (item.isSectionHeader)
            line += "# " + item.text.toStdString();
        else if (item.isSeparator)
            line += "--";
        else if (item.subMenu != nullptr)
            line += "> " + item.text.toStdString();
        else
            line += std::to_string(item.itemID) + " " + item.text.toStdString();
        // Headers and separators cannot be chosen, so their enabled state is not reported.
        if (!item.isSeparator && !item.isSectionHeader && !item.isEnabled)
            line += " (off)";
        if (item.isTicked)
            line += " (x)";
        lines.push_back(line);
        // Entries of a sub-menu follow its own line, indented by two more spaces for each level.
        if (item.subMenu != nullptr)
            for (const std::string& inner : DescribeMenu(*item.subMenu, indent + "  "))
                lines.push_back(inner);
    }
    return lines;
}

TEST_F(CableManagerTest, ConnectionMenusListTheirChoicesAndActOnThem)
{
    CableManager* manager = BuildManager(false, kMenus);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetInputSubMenus().size(), 1u) << "a sub-menu without a title is skipped";
    mBuilder->Change(300, 0.5f); // input 1 on LFO

    // An entry's number is 10 plus the index of the input, so In301 is 11 and In300 is 10. They
    // appear as 1_0 asks, not in index order. The remove entry is there because input 1 is plugged
    // into LFO.
    EXPECT_EQ(DescribeMenu(manager->BuildOutputMenu(1)),
              (std::vector<std::string>{"# LFO", "> Inputs", "  11 In301", "  10 In300", "--",
                                        "2 Remove Connections"}));
    EXPECT_EQ(DescribeMenu(manager->BuildOutputMenu(2)),
              (std::vector<std::string>{"# Env", "> Inputs", "  11 In301", "  10 In300"}))
        << "nothing plugged into Env: nothing to remove";
    // Here the number is 10 plus the item index: LFO is 11 and Env is 12. The tick appears on the
    // current source and also on the sub-menu that contains it.
    EXPECT_EQ(DescribeMenu(manager->BuildInputMenu(0)),
              (std::vector<std::string>{"# In300", "> Sources (x)", "  11 LFO (x)", "  12 Env", "--",
                                        "2 Remove Connection"}));

    mTable.log.clear();
    // Output 2 is Env, item 2 of 0 to 2, and choice 11 is the input at index 1, so parameter 301
    // gets 2 / 2 = 1.
    manager->OnOutputMenuResult(2, 11);
    EXPECT_EQ(mTable.log, (GestureLog{"set 301 1.000"})) << "input 2 to Env";
    mTable.log.clear();
    // Input 1 is still on LFO and is the only one there, since input 2 has just gone to Env, so
    // one write is enough.
    manager->OnOutputMenuResult(1, CableManager::kRemoveItem);
    EXPECT_EQ(mTable.log, (GestureLog{"set 300 0.000"}));
    mTable.log.clear();
    manager->OnInputMenuResult(0, 12);
    manager->OnInputMenuResult(0, CableManager::kRemoveItem);
    // JUCE reports 0 when a menu is closed without a choice, and the log below has no write for
    // it.
    manager->OnInputMenuResult(0, 0);
    EXPECT_EQ(mTable.log, (GestureLog{"set 300 1.000", "set 300 0.000"}));
}

// A click on a jack, pressed and released as the mouse does it: the right
// button or the left one with ctrl opens the jack's connection menu; a plain
// left click does not.
TEST_F(CableManagerTest, APopupClickOnAJackOpensItsConnectionMenu)
{
    const struct
    {
        const char* label;
        juce::ModifierKeys mods;
        bool menu;
    } cases[] = {
        {"right button", juce::ModifierKeys::rightButtonModifier, true},
        {"ctrl and left button",
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), true},
        {"left button", juce::ModifierKeys::leftButtonModifier, false},
    };
    // The sub-menus in kMenus give both kinds of jack something to offer.
    ASSERT_NE(BuildManager(false, kMenus), nullptr);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    for (const auto& c : cases)
        for (const char* jack : {"cm In 1", "cm Out 2"})
        {
            SCOPED_TRACE(std::string(c.label) + " on " + jack);
            SmartComponent& component = *Component(jack);
            component.mouseDown(MouseAt(component, 5, 5, c.mods));
            component.mouseUp(MouseAt(component, 5, 5, c.mods, 1, {5, 5}));
            // The call returns whether a menu was open and closes it as well, so it is both the
            // check and the clean-up before the next click.
            EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), c.menu);
            Pump(20);
        }
    mRoot->removeFromDesktop();
}

TEST_F(CableManagerTest, TheGuiSwitchesMenuChoicesAndSubMenus)
{
    CableManager* manager = BuildManager(false, R"(<input-submenu title="A" display-order="0_1"/>
                                                   <input-submenu title="B" display-order="1_0"/>)");
    ASSERT_NE(manager, nullptr);
    // Looks a slot up by name and calls it as the GUI would. The cast must name the exact function
    // type, because boost::any_cast throws on a mismatch. A failed ASSERT leaves only this lambda.
    auto call = [manager](const std::string& slot, int index, int enabled)
    {
        Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(manager->GetSlot(slot, entry)) << slot;
        boost::any_cast<std::function<void(int, int)>>(entry.value)(index, enabled);
    };
    // Choices are counted from 0 through the sub-menus in turn: A holds 0 and 1, B holds 2 and 3.
    // Choice 3 is therefore In300 inside B, while the same input inside A stays enabled. The
    // indexes 4 and -1, and sub-menu 2 further down, are out of range and change nothing.
    call("SetInputMenuItemEnabled", 3, 0);
    call("SetInputMenuItemEnabled", 4, 0);
    call("SetInputMenuItemEnabled", -1, 0);
    call("SetInputSubMenuEnabled", 0, 0);
    call("SetInputSubMenuEnabled", 2, 0);
    EXPECT_EQ(DescribeMenu(manager->BuildOutputMenu(1)),
              (std::vector<std::string>{"# LFO", "> A (off)", "  10 In300", "  11 In301", "> B", "  11 In301",
                                        "  10 In300 (off)"}))
        << "the fourth choice counted across the sub-menus";
}

TEST_F(CableManagerTest, AnUnconnectedInputWithABypassOffersIt)
{
    // The builder holds a pointer to the root, so it is dropped before the root is replaced.
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("root");
    mRoot->setBounds(0, 0, 600, 400);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    ASSERT_TRUE(
        Build(R"(<cablemanager title="by" x="0" y="0" w="400" h="300" nb-inputs="1" nb-outputs="1")"
              R"( none-index="0"><multiple_params param="300"/>)"
              R"(<cableinput title="by In 1" param="300" bypass-index="2" x="10" y="10" w="20" h="20"/>)"
              R"(<cableoutput title="by Out 1" out-target="LFO" x="300" y="10" w="20" h="20"/>)"
              "</cablemanager>"))
        << mBuilder->GetLastError();
    auto* manager = Widget<CableManager>("by");
    ASSERT_NE(manager, nullptr);
    // The element declares no sub-menus, so the menu has just its header, a separator and the
    // bypass entry.
    EXPECT_EQ(DescribeMenu(manager->BuildInputMenu(0)),
              (std::vector<std::string>{"# In300", "--", "1 Bypass Default Connection"}))
        << "unplugged: nothing to remove";
    mTable.log.clear();
    manager->OnInputMenuResult(0, CableManager::kBypassItem);
    // The bypass is item 2 of the items 0 to 2, which is written as 2 / 2 = 1.
    EXPECT_EQ(mTable.log, (GestureLog{"set 300 1.000"}));
    mBuilder->Change(300, 0.5f); // plugged into LFO
    EXPECT_EQ(DescribeMenu(manager->BuildInputMenu(0)),
              (std::vector<std::string>{"# In300", "--", "2 Remove Connection"}))
        << "plugged: no bypass to offer";
}

// A display order may name as many choices as its limit: the inputs' items
// for an input sub-menu, the inputs for an output one. A sub-menu without a
// display order is skipped, as one without a title is.
TEST_F(CableManagerTest, DisplayOrdersAsLongAsTheirLimitBuild)
{
    // 0_1_1 has three entries, the number of items an input has, though its indexes may only be 0
    // or 1; repeating one is allowed. 2_1 has two entries, the number of inputs.
    const struct
    {
        const char* menus;
        std::size_t inputMenus;
        std::size_t outputMenus;
    } cases[] = {
        {R"(<input-submenu title="t" display-order="0_1_1"/>)", 1, 0},
        {R"(<output-submenu title="t" display-order="2_1"/>)", 0, 1},
        {R"(<input-submenu title="t"/><output-submenu title="u"/>)", 0, 0},
    };
    for (const auto& c : cases)
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        // BuildManager uses the title cm every time, so each case gets a new root on which that
        // name is still free. With mustBuild false, the check below reports the failure together
        // with the menu that caused it.
        CableManager* manager = BuildManager(false, c.menus, false);
        ASSERT_NE(manager, nullptr) << c.menus << ": " << mBuilder->GetLastError();
        EXPECT_EQ(manager->GetInputSubMenus().size(), c.inputMenus) << c.menus;
        EXPECT_EQ(manager->GetOutputSubMenus().size(), c.outputMenus) << c.menus;
    }
}

TEST_F(CableManagerTest, MalformedDisplayOrdersStopTheBuild)
{
    struct Case
    {
        const char* menu;
        const char* message;
    };
    // The first and last cases are too long: four entries where three are allowed, and three where
    // two are. The others hold an index out of range: 2 with two inputs, and 3 with three items.
    // -1 is read as an unsigned 32-bit number and so shows up as 4294967295.
    const Case cases[] = {
        {R"(<input-submenu title="t" display-order="0_1_0_1"/>)",
         "display-order 0_1_0_1 attribute on component cm not well formed (idxVstX_idxVstY_...)"},
        {R"(<input-submenu title="t" display-order="0_2"/>)",
         "display-order 0_2 attribute on component cm out of order for indexParam 2"},
        {R"(<input-submenu title="t" display-order="-1"/>)", "out of order for indexParam 4294967295"},
        {R"(<output-submenu title="t" display-order="0_3"/>)", "out of order for indexParam 3"},
        {R"(<output-submenu title="t" display-order="0_1_2"/>)", "not well formed"},
    };
    for (const Case& c : cases)
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        EXPECT_EQ(BuildManager(false, c.menu, false), nullptr) << c.menu;
        // The message is compared by searching within the last error, so a case may give just the
        // part that matters.
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

} // namespace
