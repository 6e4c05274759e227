/*
 * Checks the builder from a GUI file to a living component tree. Most tests build the fixture GUI
 * or a small file of their own and look components up by title; others hand a parsed fragment
 * straight to the builder, so that its exceptions reach the test. A build started with BuildUI
 * reports failure by returning false and leaving a text in GetLastError. Wiring is tested by
 * firing a source's signal and looking at the destination. Factory tables must be handed to a
 * builder before it meets the elements they make, and the slot number given to it decides whether
 * it acts as the main editor.
 */
#include <unistd.h>

#include <ostream>
#include <regex>
#include <stdexcept>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/MandatoryComponent.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::DeclarativeUI::FindMandatoryChildBySuffix;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalOf;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SShared;
namespace DUI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Gives an empty name for a component without a parent, so a comparison fails with a readable text
// instead of a crash.
std::string ParentName(const SmartComponent& component)
{
    const juce::Component* parent = component.getParentComponent();
    return parent != nullptr ? parent->getName().toStdString() : std::string();
}

// ---- The fixture GUI ----

using ComponentTreeTest = TreeFixture;

struct ExpectedComponent
{
    const char* name;
    const char* parent;
    // Relative to the parent: the footer button stands at 10, 5 inside a footer that itself starts
    // at y 160.
    juce::Rectangle<int> bounds;
};

TEST_F(ComponentTreeTest, FixtureGuiBuildsIntoTheExpectedTree)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetLastError(), "");

    // The three cells come from one rule repeated 50 apart, at x 10, 60 and 110. The last two rows
    // come from the included footer file.
    const ExpectedComponent expected[] = {
        {"panel", "root", {10, 10, 220, 100}},        {"cell_1", "panel", {10, 10, 40, 40}},
        {"cell_2", "panel", {60, 10, 40, 40}},        {"cell_3", "panel", {110, 10, 40, 40}},
        {"label_Volume", "panel", {10, 60, 110, 20}}, {"extra", "panel", {180, 60, 30, 30}},
        {"strip", "root", {10, 120, 220, 30}},        {"led_1", "strip", {5, 5, 10, 10}},
        {"led_2", "strip", {25, 5, 10, 10}},          {"picture", "strip", {60, 5, 20, 20}},
        {"footer", "root", {0, 160, 240, 30}},        {"footer_button", "footer", {10, 5, 40, 20}},
    };
    for (const ExpectedComponent& entry : expected)
    {
        SmartComponent* component = Component(entry.name);
        ASSERT_NE(component, nullptr) << entry.name;
        EXPECT_EQ(component->getName().toStdString(), entry.name);
        EXPECT_EQ(ParentName(*component), entry.parent) << entry.name;
        EXPECT_EQ(component->getBounds(), entry.bounds) << entry.name;
        EXPECT_TRUE(component->isVisible()) << entry.name;
    }
    // Every component plus the root view, nothing else: the "if" that is
    // false built nothing, and "graphics" children are drawables.
    EXPECT_EQ(mBuilder->GetShared().mComponents.size(), std::size(expected) + 1);
    EXPECT_EQ(Component("hidden"), nullptr);
    // The root view is registered under a fixed name of its own, not under its title; this is the
    // extra entry in the count above.
    EXPECT_EQ(Component(UIBuilder::kRootComponentName), mRoot.get());
    EXPECT_EQ(mRoot->getBounds(), juce::Rectangle<int>(0, 0, 240, 200));

    // The parent owns its children, in document order.
    SmartComponent& panel = *Component("panel");
    // Checked with an ASSERT because the loop below reads five children by index.
    ASSERT_EQ(panel.GetAttachedComponentCount(), 5u);
    const char* order[] = {"cell_1", "cell_2", "cell_3", "label_Volume", "extra"};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(panel.GetAttachedComponent(i)->getName().toStdString(), order[i]);

    // Drawables are found through the component that shows them; they have no entry in the
    // component table.
    EXPECT_NE(Component("extra")->FindDrawableImage("inner"), nullptr);
    EXPECT_NE(Component("extra")->FindDrawableImage("cross"), nullptr);
    EXPECT_NE(Component("picture")->FindDrawableImage("swatch"), nullptr);

    // The included file's style served only that file; the main file's stay.
    EXPECT_FALSE(mBuilder->GetShared().mStyles.Contains("footer_button_style"));
    EXPECT_TRUE(mBuilder->GetShared().mStyles.Contains("cell"));
    EXPECT_TRUE(mBuilder->GetShared().mStyles.Contains("led"));
    // The included file's constants stay.
    EXPECT_EQ(mBuilder->GetShared().mNumericConstants.at("FOOTER_H"), 30.0);
    ASSERT_EQ(mBuilder->GetResolutions().size(), 1u);
    EXPECT_EQ(mBuilder->GetResolutions()[0].width, 240);
}

// ---- Wiring ----

template <DUI::FunctionType Type, typename... Args>
void Fire(SmartComponent& source, const std::string& signal, Args&&... args)
{
    // Looks a signal up by name and calls it as the widget would. The ASSERTs leave only this
    // function, so after a failure here the calling test goes on with its own checks.
    SignalSlotEntry entry;
    ASSERT_TRUE(source.GetSignal(signal, entry)) << signal;
    // Must come before the cast below: a boost::any that holds another type makes any_cast throw.
    ASSERT_EQ(entry.type, Type);
    (*boost::any_cast<SignalOf<Type>*>(entry.value))(std::forward<Args>(args)...);
}

TEST_F(ComponentTreeTest, SignalsReachTheirSlotsAfterTheBuild)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();

    Fire<DUI::e_void_string>(*Component("cell_1"), "TextChanged", std::string("hello"));
    EXPECT_EQ(Component("label_Volume")->GetText(), "hello");

    // Hides "extra" first, so that finding it visible after the footer button's signal shows that
    // the second connection works as well.
    Fire<DUI::e_void_void>(*Component("cell_2"), "MouseDownVoid");
    EXPECT_FALSE(Component("extra")->isVisible());
    // Wired by the included file's own actions.
    Fire<DUI::e_void_void>(*Component("footer_button"), "MouseDownVoid");
    EXPECT_TRUE(Component("extra")->isVisible());

    // One "connect" per pass of the for directive.
    Fire<DUI::e_void_string>(*Component("footer_button"), "TextChanged", std::string("x"));
    EXPECT_EQ(Component("cell_1")->GetText(), "x");
    EXPECT_EQ(Component("cell_2")->GetText(), "x");
    EXPECT_NE(Component("cell_3")->GetText(), "x");

    // multi_connect without self connections: a opens b, never itself.
    Component("led_1")->setVisible(false);
    // Both are hidden before the signal, so whichever is visible afterwards was opened by it.
    Component("led_2")->setVisible(false);
    Fire<DUI::e_void_void>(*Component("led_1"), "MouseDownVoid");
    EXPECT_FALSE(Component("led_1")->isVisible());
    EXPECT_TRUE(Component("led_2")->isVisible());
    EXPECT_EQ(Component("led_1")->GetConnections().size(), 1u);
}

// Without "self_connection" a multi_connect also wires each component that
// is both a source and a destination to itself.
TEST_F(ComponentTreeTest, MultiConnectWiresAComponentToItselfUnlessTold)
{
    struct Case
    {
        // Added to the multi_connect tag. The empty text leaves the attribute out and so shows the
        // default.
        const char* attribute;
        bool selfOpened;
        std::size_t connections;
    };
    for (const Case& c : {Case{"", true, 2u}, Case{" self_connection='0'", false, 1u}})
    {
        SCOPED_TRACE(c.attribute);
        // The builder holds a plain pointer to the root, so it goes before the root is replaced.
        // Each case then starts from a fresh pair.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        // The new builder was handed no tables, so it gets the fixture's here.
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        WriteGui("self_gui.xml",
                 std::string("<rootnode><components x='0' y='0' w='50' h='50'>"
                             "<smartcomponent title='a' x='0' y='0' w='5' h='5'/>"
                             "<smartcomponent title='b' x='5' y='0' w='5' h='5'/></components>"
                             "<actions><multi_connect title='m' signal='MouseDownVoid' "
                             "slot='OpenComponentVoid'") +
                     c.attribute +
                     "><src name='a'/><dest name='a'/><dest name='b'/></multi_connect>"
                     "</actions></rootnode>");
        ASSERT_TRUE(Build("self_gui.xml")) << mBuilder->GetLastError();
        // Both start hidden, so the signal from "a" is the only thing that can show them.
        Component("a")->setVisible(false);
        Component("b")->setVisible(false);
        Fire<DUI::e_void_void>(*Component("a"), "MouseDownVoid");
        EXPECT_EQ(Component("a")->isVisible(), c.selfOpened);
        EXPECT_TRUE(Component("b")->isVisible());
        // By default "a" is wired to itself and to "b", which makes two connections; without self
        // connections only the one to "b" is left.
        EXPECT_EQ(Component("a")->GetConnections().size(), c.connections);
    }
}

TEST_F(ComponentTreeTest, ConnectionsNeverOutliveTheirDestinationOrSource)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    SmartComponent& panel = *Component("panel");

    // Destination gone: the table forgets it and the signal calls nothing.
    panel.RemoveAttachedComponent(Component("label_Volume"));
    // Removing the child destroys it and also takes its title out of the builder's table, so the
    // lookup gives null instead of a dangling pointer.
    EXPECT_EQ(Component("label_Volume"), nullptr);
    Fire<DUI::e_void_string>(*Component("cell_1"), "TextChanged", std::string("after"));
    EXPECT_TRUE(Component("cell_1")->GetConnections().empty());

    // Source gone: its destination keeps working and can be wired again.
    panel.RemoveAttachedComponent(Component("cell_2"));
    EXPECT_EQ(Component("cell_2"), nullptr);
    // Hidden again so that the next signal has something to change. The footer button is a
    // different source from the one just removed and must still reach "extra".
    Component("extra")->Hide("");
    Fire<DUI::e_void_void>(*Component("footer_button"), "MouseDownVoid");
    EXPECT_TRUE(Component("extra")->isVisible());

    // A listener set after widgets died reaches only the living ones.
    struct Counter : DUI::ISmartComponentListener
    {
        Counter() : ISmartComponentListener("counter") {}
        void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    } counter;
    mBuilder->SetGlobalListener(&counter);
    // The listener watches as many components as the table holds after the two removals, the root
    // view included.
    EXPECT_EQ(counter.GetWatchedComponents().size(), mBuilder->GetShared().mComponents.size());
    // Taken away before the test ends, because the counter lives on the stack while the fixture's
    // builder outlives it.
    mBuilder->SetGlobalListener(nullptr);
    EXPECT_TRUE(counter.GetWatchedComponents().empty());
}

TEST_F(ComponentTreeTest, SubstringConnectReachesEveryComponentWhoseNameContainsTheDestination)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    // No component is titled just "cell_"; with subname set to 1 it is matched as a part of the
    // title and reaches all three cells.
    Xml xml("<actions><connect title='to_cells' src='label_Volume' signal='TextChanged' slot='SetText' "
            "dest='cell_'"
            " subname='1'/></actions>");
    mBuilder->BuildActionsNode(*xml.Root());
    Fire<DUI::e_void_string>(*Component("label_Volume"), "TextChanged", std::string("all"));
    for (const char* cell : {"cell_1", "cell_2", "cell_3"})
        EXPECT_EQ(Component(cell)->GetText(), "all") << cell;
    // The panel holds the cells, but its own title does not contain the text, so it must not be
    // reached.
    EXPECT_NE(Component("panel")->GetText(), "all");
}

struct BadConnectCase
{
    const char* name;
    // One action element; the test puts the "actions" element around it.
    const char* xml;
    const char* message;
};

class BadConnectTest : public TreeFixture, public ::testing::WithParamInterface<BadConnectCase>
{
};

TEST_P(BadConnectTest, IsRefusedWithItsMessage)
{
    // The whole fixture is built first because the cases name its components.
    // "SameConnectionTwice" also counts on the connection that the fixture makes from cell_1 to
    // label_Volume.
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    Xml xml(std::string("<actions>") + GetParam().xml + "</actions>");
    // Calls the builder's node method directly, so the exception arrives here instead of being
    // turned into a last error.
    ExpectFailure([&] { mBuilder->BuildActionsNode(*xml.Root()); }, GetParam().message, kBuilderSource);
}

// The first three leave out an attribute. "MismatchedTypes" joins a signal without arguments to a
// slot that takes a string, and gets the same kind of message as a name that does not exist or a
// connection made twice. A destination of "*" appears in the message as "View Component". A
// connection's title may not be that of a component either.
INSTANTIATE_TEST_SUITE_P(
    Actions, BadConnectTest,
    ::testing::Values(
        BadConnectCase{"NoTitle", "<connect src='cell_1' signal='TextChanged' slot='SetText' dest='cell_2'/>",
                       "Attribute (title) required not defined"},
        BadConnectCase{"NoSource", "<connect title='t' signal='TextChanged' slot='SetText' dest='cell_2'/>",
                       "Attribute (src) required not defined"},
        BadConnectCase{"NoSignal", "<connect title='t' src='cell_1' slot='SetText' dest='cell_2'/>",
                       "Attribute (signal) required not defined"},
        BadConnectCase{"UnknownSource",
                       "<connect title='t' src='nobody' signal='TextChanged' slot='SetText' dest='cell_2'/>",
                       "Connector src (nobody) not found on component or listener"},
        BadConnectCase{"UnknownDestination",
                       "<connect title='t' src='cell_1' signal='TextChanged' slot='SetText' dest='nobody'/>",
                       "Component dest (nobody) not found on component or listener"},
        BadConnectCase{
            "MismatchedTypes",
            "<connect title='t' src='cell_1' signal='MouseDownVoid' slot='SetText' dest='cell_2'/>",
            "Cannot connect signal MouseDownVoid from component  (cell_1) to slot SetText for component "
            "(cell_2)"},
        BadConnectCase{
            "UnknownSignal", "<connect title='t' src='cell_1' signal='Nope' slot='SetText' dest='cell_2'/>",
            "Cannot connect signal Nope from component  (cell_1) to slot SetText for component (cell_2)"},
        BadConnectCase{
            "UnknownSlot", "<connect title='t' src='cell_1' signal='TextChanged' slot='Nope' dest='*'/>",
            "Cannot connect signal TextChanged from component  (cell_1) to slot Nope for component "
            "(View Component)"},
        BadConnectCase{
            "SameConnectionTwice",
            "<connect title='t' src='cell_1' signal='TextChanged' slot='SetText' dest='label_Volume'/>",
            "Cannot connect signal TextChanged from component  (cell_1) to slot SetText for component "
            "(label_Volume)"},
        BadConnectCase{
            "TitleOfAComponent",
            "<connect title='panel' src='cell_1' signal='TextChanged' slot='SetText' dest='cell_3'/>",
            "Name already used for component panel."},
        BadConnectCase{
            "MultiConnectWithoutDestinations",
            "<multi_connect title='m' signal='MouseDownVoid' slot='OpenComponentVoid'><src name='cell_1'/>"
            "</multi_connect>",
            "[multi_connect] Missing sources or destinations"},
        BadConnectCase{
            "MultiConnectWithAStrangeChild",
            "<multi_connect title='m' signal='MouseDownVoid' slot='OpenComponentVoid'><from name='cell_1'/>"
            "</multi_connect>",
            "[multi_connect] Unknown node from, or missing name attribute"},
        BadConnectCase{
            "MultiConnectToNobody",
            "<multi_connect title='m' signal='MouseDownVoid' slot='OpenComponentVoid'><src name='cell_1'/>"
            "<dest name='nobody'/></multi_connect>",
            "[multi_connect] Component dest (nobody) not found on component or listener"},
        BadConnectCase{"UnknownActionElement", "<frobnicator title='f'/>",
                       "Actions - Node not existing frobnicator title = f"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentTreeTest, OutsideTheMainEditorMainEditorSourcesAreSkippedSilently)
{
    SmartComponent root("root");
    // Slot 1 makes this a builder for another editor; the one with slot 0 further down acts as the
    // main editor.
    TestBuilder builder(&root, 1);
    // No "Tutorial" exists and the signal is missing: nothing is read.
    Xml xml("<actions><connect title='t' src='Tutorial' slot='SetText' dest='x'/></actions>");
    EXPECT_NO_THROW(builder.BuildActionsNode(*xml.Root()));
    // The same fragment now fails on its unknown source, which shows that the silence above came
    // from the slot number and not from the XML.
    TestBuilder mainEditor(&root, 0);
    ExpectFailure([&] { mainEditor.BuildActionsNode(*xml.Root()); },
                  "Connector src (Tutorial) not found on component or listener", kBuilderSource);
}

TEST_F(ComponentTreeTest, ActionsAreMadeByTheirTableAndTheirTitlesAreUnique)
{
    // Takes part in wiring through its slots only. It has no signals, which the refusal further
    // down depends on.
    struct Action : DUI::ISmartComponentListener, DUI::Slots
    {
        explicit Action(const std::string& title) : ISmartComponentListener(title)
        {
            // The type tag has to agree with the signal's: MouseDownVoid is fired as e_void_void
            // too, so the two can be joined.
            RegisterSlot<void()>("Count", DUI::e_void_void, [this] { ++mCount; });
        }
        void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
        int mCount = 0;
    };
    // The name given here is the element name that the XML below uses. The factory receives the
    // element's title and passes it on as the listener's name.
    ASSERT_TRUE(mActions.Add("counter", [](const Node*, const std::string& title, SShared&)
                             { return std::make_unique<Action>(title); }));
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    Xml xml("<actions><counter title='clicks'/>"
            "<connect title='c' src='cell_3' signal='MouseDownVoid' slot='Count' dest='clicks'/></actions>");
    mBuilder->BuildActionsNode(*xml.Root());
    auto* action = dynamic_cast<Action*>(mBuilder->GetShared().mActions.at("clicks"));
    ASSERT_NE(action, nullptr);
    Fire<DUI::e_void_void>(*Component("cell_3"), "MouseDownVoid");
    EXPECT_EQ(action->mCount, 1);
    // The cast matters: the Slots part lies inside the object, maybe at another address than the
    // object itself, so the comparison is made with a pointer of that type.
    EXPECT_EQ(&UIBuilder::GetSlots(mBuilder->GetShared(), "clicks"), static_cast<DUI::Slots*>(action));
    ExpectFailure([&] { UIBuilder::GetSignals(mBuilder->GetShared(), "clicks"); },
                  "Action 'clicks' can't send signals.", kBuilderSource);

    // Titles are unique across both tables: "clicks" is taken by an action and "panel" by a
    // component, and each gives its own message.
    Xml again("<actions><counter title='clicks'/></actions>");
    ExpectFailure([&] { mBuilder->BuildActionsNode(*again.Root()); },
                  "ComponentListener clicks already found.", kBuilderSource);
    Xml named("<actions><counter title='panel'/></actions>");
    ExpectFailure([&] { mBuilder->BuildActionsNode(*named.Root()); },
                  "Name already used for component panel.", kBuilderSource);
}

// ---- Element dispatch failures ----

struct ElementFailureCase
{
    const char* name;
    const char* xml;
    const char* message; // the start of the text
    const char* location;
    int line; // the fixed line the text names after its location
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const ElementFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ElementFailureTest : public TreeFixture, public ::testing::WithParamInterface<ElementFailureCase>
{
};

TEST_P(ElementFailureTest, IsRefusedWithItsMessageAtItsFixedLine)
{
    // Written for every case, though only the last one includes it.
    WriteGui("gui_xml/tree_without_root.xml", "<components/>");
    Xml xml(GetParam().xml);
    mRoot->setBounds(0, 0, 100, 100);
    // Forms the end of the message, for example "(BuildComponentNode:1749)".
    const std::string site =
        std::string("(") + GetParam().location + ":" + std::to_string(GetParam().line) + ")";
    try
    {
        // Skips BuildUI, which would catch the exception and wrap its text.
        mBuilder->BuildComponentsNode(*xml.Root(), *mRoot, 0);
        ADD_FAILURE() << "no exception; expected: " << GetParam().message;
    }
    catch (const Velkaro::CException& error)
    {
        const std::string text = error.what();
        // Only the start and the end are compared, because a message may hold a path in between
        // that depends on the machine.
        EXPECT_TRUE(text.starts_with(GetParam().message)) << text;
        EXPECT_TRUE(text.ends_with(site)) << text << " does not end with " << site;
    }
}

// The number in brackets is the depth: 0 directly under "components", 2 inside two nested
// components, with four more spaces of indent for each level. "SameTitleInTwoParents" shows that a
// title has to be unique in the whole tree, not just among brothers and sisters.
INSTANTIATE_TEST_SUITE_P(
    Components, ElementFailureTest,
    ::testing::Values(
        ElementFailureCase{"UnknownElementAtTheTop", "<components><bogus title='b'/></components>",
                           "[XML] (0) Node not existing bogus title = b(", "BuildComponentNode", 1749},
        ElementFailureCase{
            "UnknownElementTwoLevelsDown",
            "<components><smartcomponent title='a' x='0' y='0' w='10' h='10'>"
            "<smartcomponent title='b' x='0' y='0' w='5' h='5'><bogus title='c'/></smartcomponent>"
            "</smartcomponent></components>",
            "[XML]         (2) Node not existing bogus title = c(", "BuildComponentNode", 1749},
        // Only the seven names a widget reads itself are passed over; an
        // equaliser's "band" elements are its own because its children are
        // left to it.
        ElementFailureCase{"BandOutsideAnEqualiser", "<components><band title='b'/></components>",
                           "[XML] (0) Node not existing band title = b(", "BuildComponentNode", 1749},
        ElementFailureCase{"ElementWithoutTitle", "<components><smartcomponent x='0'/></components>",
                           "smartcomponent: Attribute (title) required not defined. Parent: root(",
                           kBuilderSource, 1739},
        ElementFailureCase{"SameTitleInTwoParents",
                           "<components><smartcomponent title='a' x='0' y='0' w='10' h='10'>"
                           "<smartcomponent title='dup' x='0' y='0' w='1' h='1'/></smartcomponent>"
                           "<smartcomponent title='dup' x='0' y='0' w='1' h='1'/></components>",
                           "Component dup already found.(", kBuilderSource, 1533},
        ElementFailureCase{"IncludeWithChildren",
                           "<components><xmlfile_component title='inc' filename='gui_xml/tree_footer.xml'>"
                           "<smartcomponent title='x'/></xmlfile_component></components>",
                           "XML File component inc Should not have children(", "BuildXMLFileComponentNode",
                           1576},
        ElementFailureCase{"IncludeWithoutTitle",
                           "<components><xmlfile_component filename='gui_xml/tree_footer.xml'/></components>",
                           "Attribute (title) required not defined(", kBuilderSource, 1571},
        ElementFailureCase{"IncludedFileMissing",
                           "<components><xmlfile_component title='inc' filename='gui_xml/tree_absent.xml'/>"
                           "</components>",
                           "File \"gui_xml/tree_absent.xml\" not found. Absolute path : ",
                           "BuildXMLFileComponentNode", 1687},
        ElementFailureCase{
            "IncludedFileWithoutRootnode",
            "<components><xmlfile_component title='inc' filename='gui_xml/tree_without_root.xml'/>"
            "</components>",
            "Node (rootnode in file ", kBuilderSource, 1630}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentTreeTest, UnknownElementEndsTheBuildButKeepsWhatWasBuilt)
{
    // The unknown element stands between two good ones, so the result shows both that the earlier
    // one stays and that the later one is not reached.
    WriteGui("bad_gui.xml",
             "<rootnode><components x='0' y='0' w='50' h='50'>"
             "<smartcomponent title='first' x='0' y='0' w='5' h='5'/><bogus title='b'/>"
             "<smartcomponent title='never' x='0' y='0' w='5' h='5'/></components></rootnode>");
    EXPECT_FALSE(Build("bad_gui.xml"));
    // The whole build puts its own prefix with the file's path before the message of the inner
    // failure. Only this much is compared, since more text may follow.
    const std::string prefix = "[XML] Error on parse file " + GuiPath("bad_gui.xml") +
                               " : [XML] (0) Node not existing bogus title = b";
    EXPECT_EQ(mBuilder->GetLastError().substr(0, prefix.size()), prefix) << mBuilder->GetLastError();
    EXPECT_NE(Component("first"), nullptr);
    EXPECT_EQ(Component("never"), nullptr);
}

TEST_F(ComponentTreeTest, IncludeCycleIsRefusedInsteadOfRecursing)
{
    WriteGui("cycle_gui.xml", "<rootnode><components x='0' y='0' w='50' h='50'>"
                              "<xmlfile_component title='loop' filename='gui_xml/tree_cycle.xml'/>"
                              "</components></rootnode>");
    // The failure has to come back as a normal failed build; following the includes without a
    // check would go on until the stack ran out.
    EXPECT_FALSE(Build("cycle_gui.xml"));
    EXPECT_NE(mBuilder->GetLastError().find("Include cycle"), std::string::npos) << mBuilder->GetLastError();
}

// Included files with options are read in full by the main editor; another
// slot's editor reads a skipped one not at all (a bare, unregistered stand-in
// takes its title) and a partial one without its actions.
TEST_F(ComponentTreeTest, IncludeOptionsHoldOnlyOutsideTheMainEditor)
{
    // Does nothing when clicked; it only has to exist, so that its title in the action table shows
    // that a file's actions were read.
    struct Action : DUI::ISmartComponentListener
    {
        explicit Action(const std::string& title) : ISmartComponentListener(title) {}
        void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    };
    ASSERT_TRUE(mActions.Add("marker", [](const Node*, const std::string& title, SShared&)
                             { return std::make_unique<Action>(title); }));
    // The option belongs to a file name, spelled here as the include elements below spell it.
    ASSERT_TRUE(mComponents.AddIncludeOptions("gui_xml/opt_skipped.xml",
                                              ComponentFactoryRegistry::kSkippedOutsideMainEditor));
    ASSERT_TRUE(mComponents.AddIncludeOptions("gui_xml/opt_partial.xml",
                                              ComponentFactoryRegistry::kActionsSkippedOutsideMainEditor));
    // Each file holds one component and one action with matching names, such as in_plain and
    // act_plain, so the two halves of a file can be checked apart.
    for (const char* file : {"skipped", "partial", "plain"})
        WriteGui(std::string("gui_xml/opt_") + file + ".xml",
                 std::string("<rootnode><components><smartcomponent title='in_") + file +
                     "' x='0' y='0' w='5' h='5'/></components><actions><marker title='act_" + file +
                     "'/></actions></rootnode>");
    Xml xml("<components><xmlfile_component title='inc_skipped' filename='gui_xml/opt_skipped.xml'/>"
            "<xmlfile_component title='inc_partial' filename='gui_xml/opt_partial.xml'/>"
            "<xmlfile_component title='inc_plain' filename='gui_xml/opt_plain.xml'/></components>");

    struct Case
    {
        int slot;
        bool skippedRead;
        bool partialActions;
    };
    // Slot 0 is the main editor. Slot -1 behaves like slot 1, so it is not only numbers above zero
    // that count as outside.
    for (const Case c : {Case{0, true, true}, Case{1, false, false}, Case{-1, false, false}})
    {
        SmartComponent root("root");
        root.setBounds(0, 0, 100, 100);
        TestBuilder builder(&root, c.slot);
        // The tables carry the include options as well as the factories, so the builder needs them
        // before it reads the includes.
        builder.SetFactoryRegistries(&mComponents, &mActions);
        ASSERT_TRUE(builder.BuildComponentsNode(*xml.Root(), root, 0)) << c.slot;
        const auto& actions = builder.GetShared().mActions;
        EXPECT_EQ(builder.FindComponent("in_skipped") != nullptr, c.skippedRead) << c.slot;
        EXPECT_EQ(actions.count("act_skipped"), c.skippedRead ? 1u : 0u) << c.slot;
        EXPECT_NE(builder.FindComponent("in_partial"), nullptr) << c.slot;
        EXPECT_EQ(actions.count("act_partial"), c.partialActions ? 1u : 0u) << c.slot;
        EXPECT_NE(builder.FindComponent("in_plain"), nullptr) << c.slot;
        EXPECT_EQ(actions.count("act_plain"), 1u) << c.slot;
        // The stand-ins are owned children that nothing registers or shows.
        for (const char* standIn : {"inc_skipped", "inc_partial"})
        {
            EXPECT_EQ(builder.FindComponent(standIn), nullptr) << standIn;
            const SmartComponent* child = root.FindChild(standIn, false, 0);
            EXPECT_EQ(child != nullptr, c.slot != 0) << standIn << " " << c.slot;
            if (child != nullptr)
                EXPECT_EQ(child->getParentComponent(), nullptr) << standIn;
        }
        EXPECT_EQ(root.FindChild("inc_plain", false, 0), nullptr);
    }
}

// A broken UTF-8 sequence in an included file would reach the toolkit's
// strings, which read it past its end: the include ends the build instead.
TEST_F(ComponentTreeTest, IncludedFileThatIsNotUtf8EndsTheBuild)
{
    // The byte F0 announces a sequence of four bytes, but a quote follows it.
    WriteGui("not_utf8_constants.xml",
             "<rootnode><constants><color name='C' value='F\xF0'/></constants></rootnode>");
    // The broken file comes in through the constants, so the check has to cover those includes and
    // not just the ones that bring components.
    WriteGui("includes_gui.xml",
             "<rootnode><constants><xmlfile filename='not_utf8_constants.xml'/></constants>"
             "<components x='0' y='0' w='5' h='5'/></rootnode>");
    EXPECT_FALSE(Build("includes_gui.xml"));
    EXPECT_NE(
        mBuilder->GetLastError().find("The file is not UTF-8 text: " + GuiPath("not_utf8_constants.xml")),
        std::string::npos)
        << mBuilder->GetLastError();
}

// ---- Failures of a whole build ----

struct FileFailureCase
{
    const char* name;
    const char* text;  // null: no file at all
    const char* error; // what follows "[XML] Error on parse file <path> : ", or the whole message
};

class FileFailureTest : public TreeFixture, public ::testing::WithParamInterface<FileFailureCase>
{
};

TEST_P(FileFailureTest, FailsWithItsMessage)
{
    const std::string path = GuiPath("broken_gui.xml");
    // A null text leaves the file unwritten, which is how the missing file is tested.
    if (GetParam().text != nullptr)
        WriteGui("broken_gui.xml", GetParam().text);
    EXPECT_FALSE(Build("broken_gui.xml"));
    const std::string expected = GetParam().text == nullptr
                                     ? "[XML] File not existing " + path
                                     : "[XML] Error on parse file " + path + " : " + GetParam().error;
    // Compares only as much as is expected, since the parser or the location may add text at the
    // end.
    EXPECT_EQ(mBuilder->GetLastError().substr(0, expected.size()), expected) << mBuilder->GetLastError();
}

// The file with an unknown shared component fails only at the unknown element in its "components",
// which shows that the build got past the shared one without complaint.
INSTANTIATE_TEST_SUITE_P(
    BuildUI, FileFailureTest,
    ::testing::Values(
        FileFailureCase{"MissingFile", nullptr, ""},
        FileFailureCase{"NoRootNode", "<other/>", "Node (rootnode) required not defined "},
        FileFailureCase{"NoComponents", "<rootnode><constants/></rootnode>",
                        "Node (components) required not defined "},
        FileFailureCase{"OneClosingTagTooMany", "<rootnode><components></components></a></rootnode>",
                        "Failed to parse file"},
        // A lead byte without its continuation.
        FileFailureCase{"TextThatIsNotUtf8", "<rootnode><components x='0' y='0' w='1' h='1'/>\xC3</rootnode>",
                        "The file is not UTF-8 text"},
        FileFailureCase{"UnknownSharedComponentIsAcceptedByTheLibrary",
                        "<rootnode><sharedcomponents><whatever/></sharedcomponents>"
                        "<components x='0' y='0' w='1' h='1'><bogus title='z'/></components></rootnode>",
                        "[XML] (0) Node not existing bogus title = z"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Log lines of a build ----

std::string Escaped(const std::string& text)
{
    // Puts a backslash before each character that has a meaning in a regular expression, so
    // "a.xml" becomes "a\.xml" and a path matches only itself. In the replacement, $& stands for
    // the character found.
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

struct ExpectedLine
{
    const char* category;
    const char* level;
    std::string message; // a regular expression
};

// Each expected line is among those of its category and level.
void ExpectLines(const declarativeui_test::LogCapture& log, const std::vector<ExpectedLine>& expected)
{
    // The order of the lines and any extra lines do not matter, but a pattern has to fit a whole
    // message, not just a part of it.
    for (const ExpectedLine& line : expected)
    {
        const std::vector<std::string> messages = log.Messages(line.category, line.level);
        const std::regex pattern(line.message);
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                                [&](const std::string& message)
                                { return std::regex_match(message, pattern); }))
            << line.category << " " << line.level << ": " << line.message << "\namong "
            << ::testing::PrintToString(messages);
    }
}

TEST_F(ComponentTreeTest, BuildLogsWhatItParsedAndItsTimes)
{
    // The timing category is opened down to debug, so that the info lines expected below are
    // captured as well as the notices.
    declarativeui_test::LogCapture log("timing debug\n");
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    // Taken from the table after the build, so the number in the log has to include the root view.
    const std::string count = std::to_string(mBuilder->GetShared().mComponents.size());
    ExpectLines(log, {
                         {"gui", "notice", "\\[XML\\] Parse file " + Escaped(GuiPath())},
                         {"timing", "info", "\\[smartcomponent\\] BuildUI Loading time : [0-9]+ ms\\."},
                         {"timing", "info", "\\[CONSTANTS\\] BuildUI Loading time : [0-9]+ ms\\."},
                         {"timing", "info", "\\[COMPONENTS\\+ACTIONS\\] BuildUI Loading time : [0-9]+ ms\\."},
                         {"timing", "notice", "\\[IMAGES\\] BuildUI Loading time : [0-9]+ ms\\."},
                         {"timing", "notice", "\\[XML\\] Parse file OK\\. \\(" + count + " Components\\)"},
                         {"timing", "notice", "BuildUI : [0-9]+ ms"},
                         {"timing", "notice", "BuildSharedComponentsNode : [0-9]+ ms"},
                         {"timing", "notice", "BuildComponentsNode : [0-9]+ ms"},
                         {"timing", "notice", "InitAfterAllGUILoaded : [0-9]+ ms"},
                         {"timing", "notice",
                          "InitAsynchronouslyAtTheEnd \\(not asynchronous for now\\) : [0-9]+ ms"},
                     });
    // A successful build must not log an error under "gui" on the way.
    EXPECT_TRUE(log.Messages("gui", "error").empty())
        << ::testing::PrintToString(log.Messages("gui", "error"));
}

TEST_F(ComponentTreeTest, FailedBuildLogsItsErrorsWithWhereTheBuildStopped)
{
    struct Case
    {
        const char* text;                // null: no file at all
        std::vector<std::string> errors; // after the location, in order
    };
    const std::string path = Escaped(GuiPath("logged_gui.xml"));
    // The tails use [\s\S]* because a dot does not match a line break in these expressions and the
    // message may contain one. A file that opens but fails gives two lines: the cause first, then
    // the build's summary.
    const Case cases[] = {
        {nullptr, {"\\[XML\\] File not existing " + path}},
        {"<other/>",
         {" Error on opening XML document " + path,
          "\\[XML\\] Error on parse file " + path + " : Node \\(rootnode\\) required not defined [\\s\\S]*"}},
        {"<rootnode><components></components></a></rootnode>",
         {" Error parsing the XML document, you might have too many closing brackets " + path,
          "\\[XML\\] Error on parse file " + path + " : [\\s\\S]*\"expected element name\"[\\s\\S]*"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "no file");
        // Removes what the case before it wrote, so that the case without a file really finds
        // none.
        fs::remove(mResources / "logged_gui.xml");
        if (c.text != nullptr)
            WriteGui("logged_gui.xml", c.text);
        // A new capture for each case, so errors of an earlier build are not counted again.
        declarativeui_test::LogCapture log;
        EXPECT_FALSE(Build("logged_gui.xml"));
        const std::vector<std::string> errors = log.Messages("gui", "error");
        // The exact count matters here, unlike in ExpectLines, and the loop below also checks the
        // order.
        ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(
                std::regex_match(errors[i], std::regex("UIBuilder:[0-9]+ \\[ BuildUI \\] " + c.errors[i])))
                << errors[i];
    }
}

// With an instrument folder the build adds two resource folders beside the
// GUI's: the instrument's folder in the tree above the GUI's own (found
// first), then the one beside the tree's parent.
TEST_F(ComponentTreeTest, InstrumentFolderAddsItsResourceFoldersAndSaysWhich)
{
    const fs::path gui = mResources / "tree" / "gui" / "xml" / "instrument_gui.xml";
    WriteFile(gui, "<rootnode><components x='0' y='0' w='1' h='1'/></rootnode>");
    // The GUI file lies in tree/gui/xml, so this folder is inside the tree above it, and the next
    // one is beside the tree's parent.
    const fs::path near = mResources / "tree" / "strings" / "resources";
    const fs::path far = mResources.parent_path() / "strings" / "resources";
    // Both folders hold this name with different contents, so the path found tells which one is
    // searched first. The other file exists only in the far folder and shows that this one is
    // searched too.
    WriteFile(near / "instrument_marker.txt", "near");
    WriteFile(far / "instrument_marker.txt", "far");
    WriteFile(far / "instrument_far_only.txt", "far");

    declarativeui_test::LogCapture log("init debug\n");
    ASSERT_TRUE(mBuilder->BuildUI(gui.string(), "strings", true)) << mBuilder->GetLastError();
    ExpectLines(log, {{"init", "notice",
                       "\\[BuildUI Slot\\] Brimsel : instrument_resources_path : " + Escaped(far.string())}});
    auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
    std::string found;
    ASSERT_TRUE(resources->FindFile("instrument_marker.txt", found));
    // Both sides are brought to one form, since the same file may be reached by differently
    // written paths.
    EXPECT_EQ(fs::weakly_canonical(found), fs::weakly_canonical(near / "instrument_marker.txt"));
    ASSERT_TRUE(resources->FindFile("instrument_far_only.txt", found));
    EXPECT_EQ(fs::weakly_canonical(found), fs::weakly_canonical(far / "instrument_far_only.txt"));
}

// A widget whose factory or hooks fail in the ways a real widget might.
class FailingWidget : public SmartComponent
{
public:
    // One failure for each mode: a standard exception, a thrown value that is no exception class,
    // and a child that has to be there.
    enum Mode
    {
        kInitThrowsStd,
        kInitThrowsOther,
        kNeedsLabel,
    };
    FailingWidget(const std::string& name, Mode mode) : SmartComponent(name), mMode(mode) {}
    // Runs once the element's children exist, so the label can be looked for here; in the
    // constructor there would be none yet.
    void UpdateAfterChildrenLoading() override
    {
        if (mMode == kNeedsLabel)
            FindMandatoryChildBySuffix(*this, "_Label");
    }
    void InitAfterAllGUILoaded(juce::Component*) override
    {
        if (mMode == kInitThrowsStd)
            throw std::runtime_error("init failed");
        // An int has no what(), so the build has to catch it separately and has no text to add.
        if (mMode == kInitThrowsOther)
            throw 42;
    }

private:
    Mode mMode;
};

struct ThrowingCase
{
    const char* name;
    const char* element;
    // Child elements placed inside the failing widget; empty where the failure does not depend on
    // children.
    const char* body;
    const char* error; // empty: the message has no ": " part
};

class ThrowingWidgetTest : public TreeFixture, public ::testing::WithParamInterface<ThrowingCase>
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        mComponents.Add("throws_in_create",
                        [](const Node*, const std::string&, SShared&) -> std::unique_ptr<SmartComponent> {
                            // The location given here ends up in the text, as "bad
                            // attribute(Factory:7)".
                            Velkaro::ThrowCException("bad attribute", {"Factory", 7});
                        });
        mComponents.Add("throws_other_in_create",
                        [](const Node*, const std::string&, SShared&) -> std::unique_ptr<SmartComponent>
                        { throw 1; });
        mComponents.Add("throws_in_init", [](const Node*, const std::string& name, SShared&)
                        { return std::make_unique<FailingWidget>(name, FailingWidget::kInitThrowsStd); });
        mComponents.Add("throws_other_in_init", [](const Node*, const std::string& name, SShared&)
                        { return std::make_unique<FailingWidget>(name, FailingWidget::kInitThrowsOther); });
        mComponents.Add("needs_label", [](const Node*, const std::string& name, SShared&)
                        { return std::make_unique<FailingWidget>(name, FailingWidget::kNeedsLabel); });
    }
};

TEST_P(ThrowingWidgetTest, FailureIsReportedByTheBuildNeverThrownToTheCaller)
{
    WriteGui("throwing_gui.xml", std::string("<rootnode><components x='0' y='0' w='50' h='50'><") +
                                     GetParam().element + " title='box' x='0' y='0' w='20' h='20'>" +
                                     GetParam().body + "</" + GetParam().element +
                                     "></components></rootnode>");
    // Starts as true so that the check below depends on what Build returned.
    bool result = true;
    ASSERT_NO_THROW(result = Build("throwing_gui.xml"));
    EXPECT_FALSE(result);
    std::string expected = "[XML] Error on parse file " + GuiPath("throwing_gui.xml");
    // Without an error text the message stops after the path; not even the colon is added.
    if (*GetParam().error != '\0')
        expected += std::string(" : ") + GetParam().error;
    // The whole message is compared, so nothing may follow the text of the exception.
    EXPECT_EQ(mBuilder->GetLastError(), expected);
}

// The last case does have a child, but "Volume_Knob" does not end in "_Label". The message names
// the suffix looked for and the widget that wanted it.
INSTANTIATE_TEST_SUITE_P(
    BuildUI, ThrowingWidgetTest,
    ::testing::Values(ThrowingCase{"FactoryException", "throws_in_create", "", "bad attribute(Factory:7)"},
                      ThrowingCase{"FactoryThrowsSomethingElse", "throws_other_in_create", "", ""},
                      ThrowingCase{"InitAfterAllGUILoadedException", "throws_in_init", "", "init failed"},
                      ThrowingCase{"InitAfterAllGUILoadedThrowsSomethingElse", "throws_other_in_init", "",
                                   ""},
                      ThrowingCase{"MandatoryChildMissing", "needs_label",
                                   "<smartcomponent title='Volume_Knob' x='0' y='0' w='5' h='5'/>",
                                   "Mandatory component _Label not found in box"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentTreeTest, MandatoryChildFoundByItsNameSuffix)
{
    mComponents.Add("needs_label", [](const Node*, const std::string& name, SShared&)
                    { return std::make_unique<FailingWidget>(name, FailingWidget::kNeedsLabel); });
    // The label lies inside a group within the widget, so the search has to go below the direct
    // children. Only the end of its title counts: "Volume_Label" fits "_Label".
    WriteGui("label_gui.xml", "<rootnode><components x='0' y='0' w='50' h='50'>"
                              "<needs_label title='box' x='0' y='0' w='20' h='20'>"
                              "<smartcomponent title='group' x='0' y='0' w='20' h='20'>"
                              "<label title='Volume_Label' x='0' y='0' w='5' h='5'/></smartcomponent>"
                              "</needs_label></components></rootnode>");
    EXPECT_TRUE(Build("label_gui.xml")) << mBuilder->GetLastError();
}

// ---- Dispatch order and hooks ----

class HookBuilder : public TestBuilder
{
public:
    using TestBuilder::TestBuilder;

protected:
    // Adds an ending to the title, so that finding "g_custom" for the element titled "g" shows
    // that this hook made the component and not a table.
    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node&, const std::string& name) override
    {
        return std::make_unique<SmartComponent>(name + "_custom");
    }
};

TEST_F(ComponentTreeTest, TableThenCustomHookWithTheirChildRules)
{
    // With this option the factory still makes the widget, but the builder does not go into its
    // children.
    mComponents.Add("shell", &SmartComponent::Create, ComponentFactoryRegistry::kChildrenNotWalked);
    mComponents.Add("main_only", &SmartComponent::Create,
                    ComponentFactoryRegistry::kPlaceholderOutsideMainEditor);
    // "gadget" is in no table, so it falls to the custom hook. "s_child" has no bounds, which does
    // not matter because it is not meant to be built.
    const char* xml = "<components>"
                      "<shell title='s' x='0' y='0' w='5' h='5'><smartcomponent title='s_child'/></shell>"
                      "<gadget title='g' x='0' y='0' w='5' h='5'>"
                      "<smartcomponent title='g_child' x='0' y='0' w='1' h='1'/></gadget>"
                      "<main_only title='m' x='0' y='0' w='5' h='5'>"
                      "<smartcomponent title='m_child' x='0' y='0' w='1' h='1'/></main_only>"
                      "</components>";
    struct Case
    {
        int slot;
        bool mainOnlyChildBuilt;
    };
    for (const Case c : {Case{0, true}, Case{1, false}})
    {
        SmartComponent root("root");
        root.setBounds(0, 0, 50, 50);
        HookBuilder builder(&root, c.slot);
        builder.SetFactoryRegistries(&mComponents, &mActions);
        Xml parsed(xml);
        builder.BuildComponentsNode(*parsed.Root(), root, 0);
        EXPECT_NE(builder.FindComponent("s"), nullptr);
        EXPECT_EQ(builder.FindComponent("s_child"), nullptr);
        EXPECT_NE(builder.FindComponent("g_custom"), nullptr);
        // Children of a component made by the hook are built like any others.
        EXPECT_NE(builder.FindComponent("g_child"), nullptr);
        // The component itself is there in both slots; only its child depends on the slot.
        EXPECT_NE(builder.FindComponent("m"), nullptr);
        EXPECT_EQ(builder.FindComponent("m_child") != nullptr, c.mainOnlyChildBuilt) << "slot " << c.slot;
    }
}

// The core keeps no table of its own beyond its own elements: a builder
// that was handed none (or handed null) knows no widget family's element,
// which the library's tables build.
TEST_F(ComponentTreeTest, ABuilderHandedNoTablesKnowsTheCoresElementsOnly)
{
    struct Case
    {
        const char* element;
        // Whether the builder knows the element without being handed a table.
        bool core;
    };
    enum Tables
    {
        // The three ways to set up a builder: no call at all, a call with null after the real
        // tables, and the real tables alone.
        kNone,
        kNull,
        kLibrary,
    };
    for (const Tables tables : {kNone, kNull, kLibrary})
        for (const Case c :
             {Case{"smartcomponent", true}, Case{"label", true}, Case{"smartcomponentover", true},
              Case{"button", false}, Case{"progressbar", false}})
        {
            SmartComponent root("root");
            root.setBounds(0, 0, 50, 50);
            TestBuilder builder(&root, 0);
            if (tables != kNone)
                builder.SetFactoryRegistries(&mComponents, &mActions);
            // Follows the real tables on purpose: null has to take them away again, not leave the
            // earlier ones in use.
            if (tables == kNull)
                builder.SetFactoryRegistries(nullptr, nullptr);
            Xml parsed("<components><" + std::string(c.element) +
                       " title='w' x='0' y='0' w='5' h='5'/></components>");
            const std::string label = std::string(c.element) + " with tables " + std::to_string(tables);
            // The core's own elements build in all three set-ups; "button" and "progressbar" need
            // the library's tables and are refused without them.
            if (c.core || tables == kLibrary)
            {
                EXPECT_NO_THROW(builder.BuildComponentsNode(*parsed.Root(), root, 0)) << label;
                EXPECT_NE(builder.FindComponent("w"), nullptr) << label;
            }
            else
                EXPECT_THROW(builder.BuildComponentsNode(*parsed.Root(), root, 0), Velkaro::CException)
                    << label;
        }
}

// ---- Files ----

TEST_F(ComponentTreeTest, RelativeGuiNamesAreLookedUpInTheResourcesNeverTheWorkingFolder)
{
    // This folder holds a file that the resources do not have, so a build that succeeds with that
    // name would have to come from the working folder.
    const fs::path work = TestRoot() / "working-folder";
    fs::create_directories(work);
    WriteFile(work / "cwd_gui.xml", "<rootnode><components x='0' y='0' w='1' h='1'/></rootnode>");
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // Applies to the whole process, so the old folder is saved first and put back at the end.
    ASSERT_EQ(::chdir(work.c_str()), 0);

    struct Case
    {
        const char* name;
        bool builds;
    };
    // The second name exists in the resources and not in the working folder, which shows that
    // relative names do work as such.
    for (const Case c : {Case{"cwd_gui.xml", false}, Case{"tree_gui.xml", true}})
    {
        SmartComponent root("root");
        TestBuilder builder(&root, 0);
        EXPECT_EQ(builder.BuildUI(c.name, "", false), c.builds) << c.name << ": " << builder.GetLastError();
        if (!c.builds)
            EXPECT_EQ(builder.GetLastError(), std::string("[XML] File not existing ") + c.name);
    }
    // The checks in the loop are EXPECTs, so a failed one does not keep the folder from being put
    // back.
    ASSERT_EQ(::chdir(previous), 0);
}

TEST_F(ComponentTreeTest, RecordModeListsEveryElementNameMetBesideTheGuiFile)
{
    // Set before the build, because the names are gathered while the elements are read.
    mBuilder->SetBuildFlags(6);
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    // The name is made from the GUI file's own: tree_gui.xml gives usedcomponents_tree_gui.csv, in
    // the same folder.
    std::ifstream in(mResources / "usedcomponents_tree_gui.csv", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ostringstream text;
    text << in.rdbuf();
    // Sorted names, each followed by ","; the attribute readers may record
    // names of their own among them.
    std::vector<std::string> names;
    std::string name;
    // Splits at each comma; std::exchange moves the finished name out and leaves an empty one for
    // the next. Since the last name also ends with a comma, nothing may be left over after the
    // loop.
    for (const char c : text.str())
        if (c == ',')
            names.push_back(std::exchange(name, std::string()));
        else
            name += c;
    EXPECT_TRUE(name.empty()) << "text after the last comma: " << name;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Covers more than components: actions such as "connect" and the include element are recorded
    // too.
    for (const char* met : {"connect", "graphics", "label", "multi_connect", "smartcomponent", "tuto_title",
                            "xmlfile_component"})
        EXPECT_NE(std::find(names.begin(), names.end(), met), names.end()) << met;
    // The fixture does use the "for" directive, but it only repeats its contents and is not
    // listed.
    EXPECT_EQ(std::find(names.begin(), names.end(), "for"), names.end());
}

} // namespace
} // namespace BuilderTest
