// ctest-labels: tsan
// The parameter selector of the macro screens: built from the GUI XML,
// registered with the mapping manager, its menu per edited part, what a
// choice does, the macro shortcut and its arrow.

#include "tests/wrapperlib/macros/MacroGuiFixture.h"

#include <tuple>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Exception.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/NamedSignal.h"
#include "tests/wrapperlib/PluginMessageThread.h"

namespace Velkaro::Testing::MacroGui
{
namespace
{

using WrapperLib::MacroContentPanel;
using WrapperLib::ParamSelector;

// The menu's items, submenus as "Name:" followed by their items' texts.
std::vector<std::string> MenuShape(const juce::PopupMenu& menu)
{
    // The result has one string per top-level item, in menu order. A submenu "Main" holding Cutoff
    // and a ticked Drive becomes "Main: Cutoff Drive*".
    std::vector<std::string> shape;
    // The iterator does not descend into submenus by default, so the inner loop below walks them.
    // It starts before the first item, hence next() has to come before getItem().
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
    {
        const juce::PopupMenu::Item& entry = item.getItem();
        std::string text = entry.text.toStdString();
        // A submenu without items still yields its name and colon, which is how the tests see an
        // empty "Main:". A tick on the submenu entry itself is not recorded; the star goes to its
        // ticked items or to a plain ticked entry.
        if (entry.subMenu != nullptr)
        {
            text += ":";
            for (juce::PopupMenu::MenuItemIterator sub(*entry.subMenu); sub.next();)
                text += " " + sub.getItem().text.toStdString() + (sub.getItem().isTicked ? "*" : "");
        }
        else if (entry.isTicked)
            text += "*";
        shape.push_back(text);
    }
    return shape;
}

// Counts the emissions of one of the selector's int signals.
struct SignalLog
{
    SignalLog(ParamSelector& selector, const std::string& name)
    {
        auto* signal = NamedSignal<JuceVelkaroLib::DeclarativeUI::e_void_int>(selector, name);
        // ASSERT_NE returns from its function and cannot be used in a constructor, so a missing
        // signal is reported here and the log stays empty. Tests that read back() therefore first
        // assert that mValues is not empty.
        EXPECT_NE(signal, nullptr) << name;
        if (signal != nullptr)
            mConnection = signal->connect([this](int value) { mValues.push_back(value); });
    }
    // Declared before the connection so that it is destroyed after it: the signal is disconnected
    // first and cannot push into a vector that is gone.
    std::vector<int> mValues;
    boost::signals2::scoped_connection mConnection;
};

// Three selectors cover the three kinds of name: Proxy1 is a mappable, Cutoff a plain parameter,
// and Nothing no parameter at all. FindSelectors answers with a null pointer where there is no
// entry, which is different from an entry whose list is empty.
TEST_F(MacroGuiTest, SelectorsRegisterUnderTheirMappableWhileTheyLive)
{
    OnGui(
        [this]
        {
            ASSERT_TRUE(BuildGui(PanelGui({}, Selector("Proxy Selector", "Proxy1") +
                                                  Selector("Plain Selector", "Cutoff") +
                                                  Selector("Ghost Selector", "Nothing"))))
                << mError;
            auto* selector = Find<ParamSelector>("Proxy Selector");
            ASSERT_NE(selector, nullptr);
            EXPECT_EQ(selector->GetParamName(), "Proxy1");
            // No mapping-index attribute was given, and -1 stands for that. Selectors of a single
            // macro line pass 0 or more.
            EXPECT_EQ(selector->GetMappingIndex(), -1);
            const auto* registered = Mapping().FindSelectors(IdOf("Proxy1"));
            ASSERT_NE(registered, nullptr);
            EXPECT_EQ(*registered, std::vector<ParamSelector*>{selector});
            EXPECT_EQ(Mapping().FindSelectors(IdOf("Cutoff")), nullptr) << "not a mappable: no entry";
            ASSERT_NE(Find<ParamSelector>("Ghost Selector"), nullptr) << "an unknown name still builds";

            // The selector pointer must not be used after this. The list is looked up again by the
            // mappable's id, and its being empty shows that the destroyed selector took itself
            // out.
            ReleaseGui();
            registered = Mapping().FindSelectors(IdOf("Proxy1"));
            ASSERT_NE(registered, nullptr) << "the entry stays";
            EXPECT_TRUE(registered->empty());
        });
}

// Create is called directly with a hand-made shared state, because a GUI built by the fixture
// would bring the right kind of root view.
TEST_F(MacroGuiTest, SelectorNeedsThePluginsRootView)
{
    OnGui(
        [this]
        {
            JuceVelkaroLib::DeclarativeUI::SShared shared;
            JuceVelkaroLib::DeclarativeUI::SmartComponent plainRoot("root");
            // A plain SmartComponent is a valid root view as far as the pointer type goes, but not
            // the kind the selector asks for. The refusal thus comes from the check on the actual
            // type, not from a null pointer.
            shared.mRootView = &plainRoot;
            std::string text = "<param-selector title='s' param='Proxy1'/>";
            rapidxml::xml_document<char> xml;
            // rapidxml parses in place: it writes into the buffer, and the nodes point into it.
            // The text therefore has to be a modifiable string that outlives the document.
            xml.parse<0>(text.data());
            try
            {
                ParamSelector::Create(xml.first_node(), "s", Mapping(), shared);
                ADD_FAILURE() << "no exception";
            }
            catch (const CException& error)
            {
                // rfind with position 0 can match at the very start only, so comparing with 0 is a
                // "starts with" test. Whatever the message adds after this prefix does not matter.
                EXPECT_EQ(std::string(error.what())
                              .rfind("[ParamSelector] RootComponent should be a JucedViewComp", 0),
                          0u)
                    << error.what();
            }
            // The result is dereferenced directly, so the test counts on Proxy1 having an entry
            // before any selector was built. The empty list shows that the failed Create left no
            // pointer behind.
            EXPECT_TRUE(Mapping().FindSelectors(IdOf("Proxy1"))->empty()) << "nothing registered";
        });
}

// The work is in two steps: BuildEntries collects the candidates of all parts with their group
// number, and BuildMenu then picks the groups that suit the current tab. One list of entries can
// thus serve all three tabs.
TEST_F(MacroGuiTest, TheMenuGroupsTheCandidatesByTheEditedPart)
{
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Proxy Selector", "Proxy1");
            ASSERT_NE(selector, nullptr);
            const std::vector<ParamSelector::Entry> entries = selector->BuildEntries();
            std::vector<std::string> listed;
            for (const auto& entry : entries)
                listed.push_back(std::to_string(entry.group) + " " + entry.text);
            // Disabled, "-" and unknown candidates are left out; the odd
            // part number stays in the list and is refused by the menu.
            EXPECT_EQ(listed, (std::vector<std::string>{"0 Cutoff", "0 Drive", "1 Part1 Macro",
                                                        "2 Part2 Macro", "5 Odd Macro"}));
            // Tab 0, the main part, offers the submenus of both parts; tab 1 or 2 offers Main and
            // its own part. The dash and "Assign" close the menu in all three cases.
            const struct
            {
                uint32_t part;
                std::vector<std::string> shape;
            } cases[] = {
                {0, {"Main: Cutoff Drive*", "Part 1: Part1 Macro", "Part 2: Part2 Macro", "-", "Assign"}},
                {1, {"Main: Cutoff Drive*", "Part 1: Part1 Macro", "-", "Assign"}},
                {2, {"Main: Cutoff Drive*", "Part 2: Part2 Macro", "-", "Assign"}},
            };
            for (const auto& c : cases)
            {
                // Without clearing, the message logged for an earlier tab would satisfy the check
                // for the later ones.
                mLog.Clear();
                Mapping().SetCurrentTab(c.part);
                // The second argument is the text the selector shows now, and the entry with that
                // text gets the tick. The tick on Drive appears on all three tabs, as Main is
                // offered on each.
                EXPECT_EQ(MenuShape(selector->BuildMenu(entries, "Drive")), c.shape) << c.part;
                EXPECT_TRUE(mLog.Contains("gui", "error", "Slot id = 5, should never happened")) << c.part;
            }
            Mapping().SetCurrentTab(0);
            // Main, Part 1 and Part 2 take the positions 0 to 2, so the dash is item 3. It is
            // ticked like a choice when the selector shows "-".
            EXPECT_EQ(MenuShape(selector->BuildMenu(entries, "-")).at(3), "-*");
            EXPECT_EQ(MenuShape(selector->BuildMenu({}, "")),
                      (std::vector<std::string>{"Main:", "Part 1:", "Part 2:", "-", "Assign"}))
                << "Main is there even without entries";
        });
}

// The calls build on each other: each one starts from the text and the stored target that the one
// before left. StoredTarget reads the line's parameter, so the tests see what was really assigned
// and not just what is shown.
TEST_F(MacroGuiTest, AChoiceAssignsTheLineAndAFailureOrTheDashResetsIt)
{
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Proxy Selector", "Proxy1");
            ASSERT_NE(selector, nullptr);
            const std::vector<ParamSelector::Entry> entries = selector->BuildEntries();
            ASSERT_GE(entries.size(), 2u);

            // Menu results count from 1, as JUCE keeps 0 for a dismissed menu. Result 2 is
            // therefore entries[1], which is Drive; the size check above keeps that index valid.
            selector->OnMenuResult(2, entries, "");
            EXPECT_EQ(selector->GetText(), "Drive");
            EXPECT_EQ(StoredTarget("__Mapped__1"), static_cast<int32_t>(IdOf("Drive")));
            EXPECT_TRUE(mLog.Contains("gui", "notice", "[param selector] update text to  Drive"));

            // Resetting changes both sides: the text becomes a dash and the stored target -1, the
            // value for "no target".
            selector->OnMenuResult(ParamSelector::kResetItem, entries, "Drive");
            EXPECT_EQ(selector->GetText(), "-");
            EXPECT_EQ(StoredTarget("__Mapped__1"), -1);
            EXPECT_TRUE(mLog.Contains("gui", "notice", "[param selector] reset"));

            // Gives the line a real target again. Otherwise the failed assignment below would find
            // -1 already stored, and its reset could not be told from doing nothing.
            selector->OnMenuResult(1, entries, "-");
            ASSERT_EQ(StoredTarget("__Mapped__1"), static_cast<int32_t>(IdOf("Cutoff")));
            // An entry that names no existing parameter, so that assigning it has to fail. The
            // list has one element, which makes 1 the valid result for it.
            const std::vector<ParamSelector::Entry> gone = {{0, "No Such Parameter", "Gone"}};
            selector->OnMenuResult(1, gone, "Cutoff");
            EXPECT_EQ(selector->GetText(), "-") << "a failed assignment resets";
            EXPECT_EQ(StoredTarget("__Mapped__1"), -1);

            // Result 0 selects no entry and must not be turned into the index -1.
            selector->OnMenuResult(0, entries, "-");
            EXPECT_EQ(selector->GetText(), "-") << "a dismissed menu changes nothing";
        });
}

// "Assign" starts the assign mode for the selector's mappable; MIDI learn
// then applies to the line's target when it has one.
TEST_F(MacroGuiTest, TurningTheAssignModeOnForgetsTheParameterMidiLearnWasAbout)
{
    // A parameter id is kept here as a float. -1 means that no parameter is selected, which is
    // what switching the mode on must leave behind.
    Set("CurrentParamIdSelectedForMidiCCAssignment", static_cast<float>(IdOf("Cutoff")));
    Set("MapAssignModeOn", 1.0f);
    EXPECT_EQ(Value("CurrentParamIdSelectedForMidiCCAssignment"), -1.0f);
}

TEST_F(MacroGuiTest, TheUsersChoiceOfAnEditedMacroIsCounted)
{
    // Reads the counter of edits afresh on each call. The statistics hold text, so a missing
    // category or a missing counter gives an empty string and the first counted edit gives "1".
    const auto edits = [this]
    {
        const auto& statistics =
            static_cast<Velkaro::WrapperLib::PresetManager*>(mPlugin->GetPresetManager())->GetStatistics();
        const auto category = statistics.find("Macro");
        if (category == statistics.end())
            return std::string();
        const auto count = category->second.find("Edit");
        return count == category->second.end() ? std::string() : count->second;
    };
    Set("Macro Edited", 1.0f);
    EXPECT_EQ(edits(), "") << "the mappings' own choice is no edit";
    ParamValue chosen(0.0f);
    // The same parameter is written once more, this time with a listener id of its own as the
    // source of the change. That source is what makes it count as the user's choice; the write
    // through Set above left the counter untouched.
    mPlugin->SetParamValue(Velkaro::WrapperLib::kFirstListenerId, IdOf("Macro Edited"), chosen);
    EXPECT_EQ(edits(), "1");
}

// Two cases: a line without a target and one that leads to Cutoff. In both the assign mode has to
// start and the stored target has to stay as it was.
TEST_F(MacroGuiTest, AssignStartsTheAssignModeOnTheLinesTarget)
{
    const struct
    {
        const char* target;
        const char* shown;
        const char* textAfter;
    } cases[] = {{"", "", ""}, {"Cutoff", "Cutoff", "Cutoff"}};
    for (const auto& c : cases)
        OnGui(
            [&]
            {
                auto* selector = BuildSelector("Proxy Selector", "Proxy1");
                ASSERT_NE(selector, nullptr);
                const bool targeted = *c.target != 0;
                // An empty target skips the assignment, so the line keeps its -1 and MIDI learn is
                // expected to have no parameter either.
                if (targeted)
                    ASSERT_TRUE(Mapping().AssignMappingByName("Proxy1", c.target, -1, 0));
                selector->ShowText(c.shown);

                // The entries can be empty because "Assign" is not looked up among them; it has an
                // item number of its own.
                selector->OnMenuResult(ParamSelector::kAssignItem, {}, c.shown);
                EXPECT_EQ(selector->GetText(), c.textAfter) << c.target;
                EXPECT_FLOAT_EQ(Value("MapAssignModeOn"), 1.0f) << c.target;
                const float expected = targeted ? static_cast<float>(IdOf(c.target)) : -1.0f;
                // Switching the assign mode on sets this parameter to -1, as an earlier test
                // shows. Finding the target's id here means that it was written after the mode was
                // switched on; the other order would lose it.
                EXPECT_FLOAT_EQ(Value("CurrentParamIdSelectedForMidiCCAssignment"), expected) << c.target;
                EXPECT_EQ(StoredTarget("__Mapped__1"), targeted ? static_cast<int32_t>(IdOf(c.target)) : -1);
                if (targeted)
                {
                    // The source of the pending assignment is the mappable, Proxy1, while the
                    // target parameter below holds Cutoff. Mixing up the two ids would make the
                    // next assignment change the wrong line.
                    EXPECT_EQ(Mapping().GetMappingSource(), static_cast<int32_t>(IdOf("Proxy1")));
                    EXPECT_FLOAT_EQ(Value("CurrentMapAssignTargetParamId"), expected);
                }
                Mapping().SetMappingEditParam(false);
            });
}

// "Assign" on a selector that shows nothing, in the main part, first
// clears the line it stands for.
TEST_F(MacroGuiTest, AssignOnAnEmptyTextInTheMainPartClearsTheLineFirst)
{
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Proxy Selector", "Proxy1");
            ASSERT_NE(selector, nullptr);
            ASSERT_TRUE(Mapping().AssignMappingByName("Proxy1", "Cutoff", -1, 0));
            // Puts the display and the line at odds: the line still stores Cutoff while the
            // selector shows nothing. The blank text decides, and the stored target is cleared.
            // With "Cutoff" shown, as in the test before, the same choice keeps it.
            selector->ShowText("");
            selector->OnMenuResult(ParamSelector::kAssignItem, {}, "");
            EXPECT_EQ(StoredTarget("__Mapped__1"), -1);
            Mapping().SetMappingEditParam(false);
        });
}

TEST_F(MacroGuiTest, AMacroWithoutALineOpensTheMacroPanelInsteadOfAMenu)
{
    OnGui(
        [this]
        {
            // There is no mapping-index here, so the selector stands for Macro2 as a whole and a
            // press on it acts as a shortcut.
            auto* selector = BuildSelector("Macro Selector", "Macro2");
            auto* panel = Find<MacroContentPanel>("MacroContent");
            ASSERT_NE(selector, nullptr);
            ASSERT_NE(panel, nullptr);
            int opened = 0;
            std::vector<int> parts;
            auto* openMacroPanel =
                NamedSignal<JuceVelkaroLib::DeclarativeUI::e_void_void>(*panel, "OpenMacroPanel");
            auto* openEditView =
                NamedSignal<JuceVelkaroLib::DeclarativeUI::e_void_int>(*panel, "OpenEditViewPanel");
            ASSERT_NE(openMacroPanel, nullptr);
            ASSERT_NE(openEditView, nullptr);
            // Both slots write to locals of this lambda by reference. The scoped connections are
            // declared after those locals and so are cut before the locals go away.
            boost::signals2::scoped_connection open = openMacroPanel->connect([&] { ++opened; });
            boost::signals2::scoped_connection edit =
                openEditView->connect([&](int part) { parts.push_back(part); });
            // Switched on beforehand so that the 0 expected after the press can only come from the
            // press.
            Set("MapAssignModeOn", 1.0f);

            selector->mouseDown(MouseAt(*selector, 5.0f, 5.0f));
            EXPECT_EQ(opened, 1);
            // The edit view is asked for once, with part 0. Comparing the whole vector would also
            // catch a second emission.
            EXPECT_EQ(parts, std::vector<int>{0});
            // The parameter counts macros from 0, so Macro2 is stored as 1.
            EXPECT_FLOAT_EQ(Value("Macro Edited"), 1.0f) << "the second macro is edited";
            EXPECT_FLOAT_EQ(Value("MapAssignModeOn"), 0.0f);
            // dismissAllActiveMenus returns true if a menu was open, so it serves as the check
            // that none was.
            EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "no menu";
        });
}

// A selector of one of a macro's lines (its mapping index 0 or more) is no
// shortcut to the macro.
TEST_F(MacroGuiTest, ASelectorOfAMacroLineDoesNotEditTheMacro)
{
    OnGui(
        [this]
        {
            auto* line = BuildSelector("Line Selector", "Macro2", "mapping-index='0'");
            ASSERT_NE(line, nullptr);
            // Starts from macro 0. If the press were taken for the shortcut, it would store 1 for
            // Macro2, so a value that is still 0 proves that it was not.
            Mapping().SelectEditedMacro(0);
            line->mouseDown(MouseAt(*line, 5.0f, 5.0f));
            // A line's selector may open its menu; the answer is ignored here and the call just
            // closes what is open.
            juce::PopupMenu::dismissAllActiveMenus();
            EXPECT_FLOAT_EQ(Value("Macro Edited"), 0.0f);
        });
}

// show-popup='0' suppresses the menu but not the rest of the press: the assign mode, switched on
// first, must still be ended.
TEST_F(MacroGuiTest, WithoutPopupAPressLogsAndStillEndsTheAssignMode)
{
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Quiet Selector", "Proxy1", "show-popup='0'");
            ASSERT_NE(selector, nullptr);
            Set("MapAssignModeOn", 1.0f);
            selector->mouseDown(MouseAt(*selector, 5.0f, 5.0f));
            EXPECT_TRUE(mLog.Contains("gui", "notice", "[param selector] do not show popup"));
            EXPECT_FLOAT_EQ(Value("MapAssignModeOn"), 0.0f);
            EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
        });
}

// A press while a one-line mappable waits for its target only ends the
// assign mode; any other pending assignment ends too, and the menu opens.
TEST_F(MacroGuiTest, APressEndsAPendingAssignmentAndOpensTheMenuUnlessAProxyWaits)
{
    // In the first case Proxy1 is the pending source and no menu may open. In the second the mode
    // is on without a source, and the press both ends the mode and opens the menu.
    const struct
    {
        const char* waiting;
        bool menu;
    } cases[] = {{"Proxy1", false}, {"", true}};
    IgnoreXErrors();
    for (const auto& c : cases)
        OnGui(
            [&]
            {
                auto* selector = BuildSelector("Proxy Selector", "Proxy1");
                ASSERT_NE(selector, nullptr);
                // The view gets a size and a window on the desktop, because one of the cases opens
                // a real menu from the selector.
                mView->setSize(800, 600);
                mView->addToDesktop(0);
                mView->setVisible(true);
                Set("MapAssignModeOn", 1.0f);
                Mapping().SetMappingSource(*c.waiting != 0 ? static_cast<int32_t>(IdOf(c.waiting))
                                                           : ParamMappingMgr::kNoParam);
                selector->mouseDown(MouseAt(*selector, 5.0f, 5.0f));
                EXPECT_FLOAT_EQ(Value("MapAssignModeOn"), 0.0f) << c.waiting;
                // This call answers whether a menu was open and also closes it, so a second call
                // would return false. The result has to be compared right here.
                EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), c.menu) << c.waiting;
                // The dismissed menu's answer reaches the message thread
                // later, after the selector is gone.
                ReleaseGui();
            });
    // Runs after the loop and outside OnGui, so that the message thread is free to handle the
    // answers still queued from both cases.
    EXPECT_TRUE(DrainMessageThread()) << "the dismissed menus' answers did not reach the message thread";
}

TEST_F(MacroGuiTest, AReloadRewritesTheSelectorsAndTheirDecorations)
{
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Proxy Selector", "Proxy1");
            ASSERT_NE(selector, nullptr);
            // The logs are connected before the reload, since they record just what is emitted
            // from then on.
            SignalLog steps(*selector, "SetNbDiscretizationSteps");
            SignalLog clicks(*selector, "EnableClick");
            SignalLog defined(*selector, "SetParamDefined");
            const auto drive = static_cast<int32_t>(IdOf("Drive"));
            // A line stores its target as the raw bytes of a signed 32-bit id, not as a number in
            // a float. The variable has to be an int32_t for the size to fit.
            ParamValue stored(&drive, sizeof drive);
            mPlugin->SetParamValue(2, IdOf("__Mapped__1"), stored);

            Mapping().ReloadMappingForCurrentSlot();
            EXPECT_EQ(selector->GetText(), "Drive");
            EXPECT_TRUE(selector->IsParamDefined());
            ASSERT_FALSE(defined.mValues.empty());
            // A reload may emit more than once, so the last value counts: it is the state the
            // display is left in.
            EXPECT_EQ(defined.mValues.back(), 1);
            // The hardware decorations belong to the controls a MIDI
            // controller moves onto a hardware target: a proxy's row shows
            // none of them.
            EXPECT_EQ(std::count(steps.mValues.begin(), steps.mValues.end(), 2), 0);
            EXPECT_TRUE(clicks.mValues.empty());
        });
}

// A keyboard's control that leads through a proxy to a two-state target shows
// that target's two states, and takes clicks, only while a MIDI controller
// moves the control.
TEST_F(MacroGuiTest, AHardwareControlShowsItsTargetOnlyWhileAControllerMovesIt)
{
    // Two hops are set up: HW Knob leads to Proxy1 through __HW_Mapped__1, and Proxy1 leads to
    // Drive through __Mapped__1. The knob's decoration depends on the end of this chain, so
    // changing the second hop alone is enough to change it.
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Knob Selector", "HW Knob");
            ASSERT_NE(selector, nullptr);
            SignalLog steps(*selector, "SetNbDiscretizationSteps");
            SignalLog clicks(*selector, "EnableClick");
            const auto proxy = static_cast<int32_t>(IdOf("Proxy1"));
            const auto drive = static_cast<int32_t>(IdOf("Drive"));
            ParamValue toProxy(&proxy, sizeof proxy);
            ParamValue toDrive(&drive, sizeof drive);
            mPlugin->SetParamValue(2, IdOf("__HW_Mapped__1"), toProxy);
            mPlugin->SetParamValue(2, IdOf("__Mapped__1"), toDrive);

            Mapping().ReloadMappingForCurrentSlot();
            EXPECT_EQ(std::count(steps.mValues.begin(), steps.mValues.end(), 2), 0) << "no controller yet";
            EXPECT_TRUE(clicks.mValues.empty());

            ASSERT_TRUE(mPlugin->SetMIDICCAssigned(IdOf("HW Knob"), 20, 0, false, false));
            // Drops what the first reload emitted, so that the values below belong to the reload
            // with a controller assigned.
            steps.mValues.clear();
            Mapping().ReloadMappingForCurrentSlot();
            // Guards the end() - 2 below, which would be out of range with fewer than two values.
            // Earlier emissions are left open; the last two have to be 0 and then 2.
            ASSERT_GE(steps.mValues.size(), 2u);
            EXPECT_EQ(std::vector<int>(steps.mValues.end() - 2, steps.mValues.end()),
                      (std::vector<int>{0, 2}))
                << "reset, then the two states of the target";
            // This log was not cleared, but it was empty before the controller was assigned, so
            // its values have come since then.
            ASSERT_FALSE(clicks.mValues.empty());
            EXPECT_EQ(clicks.mValues.back(), 1);

            // A target of three states is no switch.
            const auto shape = static_cast<int32_t>(IdOf("Shape"));
            ParamValue toShape(&shape, sizeof shape);
            // The knob still leads to Proxy1 and keeps its controller; what changes is the target
            // behind the proxy.
            mPlugin->SetParamValue(2, IdOf("__Mapped__1"), toShape);
            steps.mValues.clear();
            Mapping().ReloadMappingForCurrentSlot();
            // Without this check, a reload that emitted nothing at all would also pass the count
            // of zero.
            ASSERT_FALSE(steps.mValues.empty());
            EXPECT_EQ(std::count(steps.mValues.begin(), steps.mValues.end(), 2), 0);
        });
}

// Every line of the current slot as (source, target, hardware target,
// index), families in name order: a macro's lines by position, a hardware
// control with its target and what that target drives; the proxies' family
// is left out.
TEST_F(MacroGuiTest, TheMappingEntriesListEveryLineButTheProxies)
{
    OnGui(
        [this]
        {
            // Ids are turned into signed values because targets use -1 for "none". The source of a
            // record stays unsigned.
            const auto id = [this](const char* name) { return static_cast<int32_t>(IdOf(name)); };
            const auto store = [this, &id](const char* line, const char* target)
            {
                const int32_t stored = id(target);
                ParamValue data(&stored, sizeof stored);
                mPlugin->SetParamValue(2, IdOf(line), data);
            };
            store("__HW_Mapped__1", "Proxy1");
            store("__Mapped__1", "Drive");
            store("Macro1_Mapped2", "Cutoff");
            store("Macro2_Mapped1", "Volume");
            Mapping().ReloadMappingForCurrentSlot();

            using Record = std::tuple<uint32_t, int32_t, int32_t, int32_t>;
            std::vector<Record> records;
            for (const auto& record : Mapping().GetAllMappingEntries())
                records.emplace_back(record.source, record.target, record.hardwareTarget, record.index);
            // Line names count from 1 and the index from 0: Macro1_Mapped2 gives index 1, and the
            // unused first line is still listed with target -1. HW Knob has Proxy1 as its target
            // and Drive as hardware target, read from __Mapped__1. The proxy's own line adds no
            // record.
            EXPECT_EQ(records, (std::vector<Record>{{IdOf("Macro1"), -1, -1, 0},
                                                    {IdOf("Macro1"), id("Cutoff"), -1, 1},
                                                    {IdOf("Macro2"), id("Volume"), -1, 0},
                                                    {IdOf("Macro2"), -1, -1, 1},
                                                    {IdOf("HW Knob"), id("Proxy1"), id("Drive"), 0}}));

            // A hardware control that drives nothing has no further target.
            store("__HW_Mapped__1", "Cutoff");
            Mapping().ReloadMappingForCurrentSlot();
            const auto after = Mapping().GetAllMappingEntries();
            ASSERT_FALSE(after.empty());
            // The hardware family sorts last, so back() is the knob's record. Cutoff is a plain
            // parameter and leads nowhere further, hence the -1.
            EXPECT_EQ(after.back().target, id("Cutoff"));
            EXPECT_EQ(after.back().hardwareTarget, -1);
        });
}

// Another controller keyboard brings its own hardware rows: the mappings
// are refreshed from the preset, which resets them to the mapping file's.
// A keyboard name that a preset or state brings is followed by the refresh
// that restore runs itself.
TEST_F(MacroGuiTest, ANewControllerKeyboardRefreshesTheMappingsUnlessARestoreBringsIt)
{
    Mapping().SetEnabled(true);
    // Both cases store Drive in the knob's row first. A change that comes with a preset leaves
    // Drive alone; an internal one refreshes the row to Proxy1, the target the mapping file gives
    // it.
    const struct
    {
        int32_t origin;
        const char* hardwareTarget;
    } cases[] = {
        {WrapperLib::PresetLoadOrigin, "Drive"},
        {WrapperLib::InternalOrigin, "Proxy1"},
    };
    for (const auto& c : cases)
    {
        const auto drive = static_cast<int32_t>(IdOf("Drive"));
        ParamValue stored(&drive, sizeof drive);
        mPlugin->SetParamValue(2, IdOf("__HW_Mapped__1"), stored);
        // The name is passed as a block of 32 bytes, "KB" followed by zeros. Its full size is
        // handed over, not the length of the text.
        std::string name(32, '\0');
        name.replace(0, 2, "KB");
        ParamValue keyboard(name.data(), name.size());
        // As the keyboard's name parameter tells its listeners.
        Mapping().ParamChanged(IdOf("MidiControllerName"), keyboard, c.origin);
        EXPECT_EQ(StoredTarget("__HW_Mapped__1"), static_cast<int32_t>(IdOf(c.hardwareTarget))) << c.origin;
    }
}

// Resetting the slot's mappings: a proxy row whose family takes no default
// leads nowhere and says so, whatever it showed before.
TEST_F(MacroGuiTest, AResetRowWithoutADefaultShowsADash)
{
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Proxy Selector", "Proxy1");
            ASSERT_NE(selector, nullptr);
            const auto drive = static_cast<int32_t>(IdOf("Drive"));
            ParamValue stored(&drive, sizeof drive);
            mPlugin->SetParamValue(2, IdOf("__Mapped__1"), stored);
            Mapping().ReloadMappingForCurrentSlot();
            // Makes sure the row really showed a target, so that the dash below comes from the
            // reset and not from the selector's initial text.
            ASSERT_EQ(selector->GetText(), "Drive");
            Mapping().LoadCurrentSlot(2, true, true, 0, false);
            EXPECT_EQ(selector->GetText(), "-");
        });
}

TEST_F(MacroGuiTest, MapAssignModeShowsTheMacroSelectorsDefinedWhileItLasts)
{
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Macro Selector", "Macro1", "mapping-index='0'");
            ASSERT_NE(selector, nullptr);
            // As it shows a free row.
            selector->SetParamDefined(false);
            // Connected after the call above, so the log does not contain that emission and a
            // first value can only come from switching the mode.
            SignalLog defined(*selector, "SetParamDefined");
            Set("MapAssignModeOn", 1.0f);
            ASSERT_FALSE(defined.mValues.empty());
            EXPECT_EQ(defined.mValues.back(), 1);
            // Cleared so that the value checked next was emitted by switching the mode off. It
            // must be the undefined state set at the start, not a fixed default.
            defined.mValues.clear();
            Set("MapAssignModeOn", 0.0f);
            ASSERT_FALSE(defined.mValues.empty());
            EXPECT_EQ(defined.mValues.back(), 0) << "its own state again";
        });
}

TEST_F(MacroGuiTest, StartingAGuiBuildRewritesTheSelectorsAtOnce)
{
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Proxy Selector", "Proxy1");
            ASSERT_NE(selector, nullptr);
            const auto drive = static_cast<int32_t>(IdOf("Drive"));
            ParamValue stored(&drive, sizeof drive);
            mPlugin->SetParamValue(2, IdOf("__Mapped__1"), stored);
            // A deliberately wrong text: it differs from the stored target, so seeing Drive again
            // proves that the selector was rewritten by the call itself, with no reload in
            // between.
            selector->ShowText("stale");
            Mapping().ApplyModeToAllMappings(true);
            EXPECT_EQ(selector->GetText(), "Drive");
            Mapping().ApplyModeToAllMappings(false);
            EXPECT_EQ(selector->GetText(), "Drive");
        });
}

TEST_F(MacroGuiTest, AResetSlotBlanksOnlyItsOwnSelectors)
{
    OnGui(
        [this]
        {
            auto* selector = BuildSelector("Proxy Selector", "Proxy1");
            ASSERT_NE(selector, nullptr);
            const auto drive = static_cast<int32_t>(IdOf("Drive"));
            ParamValue stored(&drive, sizeof drive);
            mPlugin->SetParamValue(2, IdOf("__Mapped__1"), stored);
            Mapping().ReloadMappingForCurrentSlot();
            ASSERT_EQ(selector->GetText(), "Drive");

            // The edited part is 0, so resetting slot 2 must not touch this selector. Resetting
            // slot 0 blanks it, which is not the same as the dash of a row that was reset to no
            // target.
            Mapping().ResetSlot(2);
            EXPECT_EQ(selector->GetText(), "Drive") << "another part's reset";
            Mapping().ResetSlot(0);
            EXPECT_EQ(selector->GetText(), "") << "the slot's parameters are made again";
        });
}

TEST_F(MacroGuiTest, OnlyAVisibleArrowColourNarrowsTheTextAndDrawsTheArrow)
{
    const struct
    {
        // The first two digits of the colour are its alpha: 00 is fully transparent and counts as
        // no arrow, ff is opaque. A missing attribute behaves like the transparent colour.
        const char* attribute;
        bool arrow;
    } cases[] = {{"", false}, {"arrow-color='00ff0000'", false}, {"arrow-color='ffff0000'", true}};
    for (const auto& c : cases)
        OnGui(
            [&]
            {
                auto* selector = BuildSelector("Arrow Selector", "Proxy1", c.attribute);
                ASSERT_NE(selector, nullptr);
                selector->setSize(200, 24);
                // The text width and the arrow path are worked out here from the current size, so
                // the call has to follow each setSize before either is read.
                selector->UpdateChildBounds();
                EXPECT_EQ(!selector->GetArrowPath().isEmpty(), c.arrow) << c.attribute;
                // Leaves the lambda for this case, not the test; the loop goes on with the next
                // attribute.
                if (!c.arrow)
                    return;
                EXPECT_EQ(selector->GetTextWidth(), 180) << "90 % of the width";
                // a = 16, b = 4, y = 12 - 2: corners at x 182, 198, 190.
                const juce::Rectangle<float> box = selector->GetArrowPath().getBounds();
                // The text takes 180 of 200 pixels, and the arrow is centred in the strip from 180
                // to 200, at 190. With a width of 16 it reaches 8 to either side: 182 and 198. Its
                // height is 24 / 6 = 4, centred on 12, which gives 10 to 14.
                EXPECT_FLOAT_EQ(box.getX(), 182.0f);
                EXPECT_FLOAT_EQ(box.getRight(), 198.0f);
                EXPECT_FLOAT_EQ(box.getY(), 10.0f);
                EXPECT_FLOAT_EQ(box.getBottom(), 14.0f);
                // Taller: y = 66 - 11, the tip H / 6 = 22 below.
                selector->setSize(200, 132);
                selector->UpdateChildBounds();
                EXPECT_FLOAT_EQ(selector->GetArrowPath().getBounds().getY(), 55.0f);
                EXPECT_FLOAT_EQ(selector->GetArrowPath().getBounds().getBottom(), 77.0f);
            });
}

TEST_F(MacroGuiTest, SelectorsFollowTheirLinesAndTheMacrosNames)
{
    OnGui(
        [this]
        {
            ASSERT_TRUE(BuildGui(PanelGui({}, Selector("Proxy Selector", "Proxy1", "show-prefix='1'") +
                                                  Selector("Macro Selector", "Macro1"))))
                << mError;
            auto* proxy = Find<ParamSelector>("Proxy Selector");
            auto* macro = Find<ParamSelector>("Macro Selector");
            ASSERT_NE(proxy, nullptr);
            ASSERT_NE(macro, nullptr);
            SignalLog defined(*proxy, "SetParamDefined");

            // The refresh is given the target directly and nothing is stored, so this checks the
            // display path alone. show-prefix='1' is what puts "Main" before the name.
            Mapping().RefreshSelectors(IdOf("Proxy1"), static_cast<int32_t>(IdOf("Cutoff")), -1);
            EXPECT_EQ(proxy->GetText(), "Main Cutoff") << "the family's prefix of the target's slot";
            EXPECT_TRUE(proxy->IsParamDefined());
            // No target gives a blank text here, not a dash, and marks the parameter as undefined.
            Mapping().RefreshSelectors(IdOf("Proxy1"), ParamMappingMgr::kNoParam, -1);
            EXPECT_EQ(proxy->GetText(), "");
            EXPECT_FALSE(proxy->IsParamDefined());
            // Comparing the whole log also shows that each refresh emitted exactly once: 1 for the
            // target, then 0 for none.
            EXPECT_EQ(defined.mValues, (std::vector<int>{1, 0}));

            // A renamed macro shows its new name.
            const std::string name = "Bright";
            ParamValue text(name.data(), name.size());
            // The selector has no mapping index and so shows the macro's own name. It follows the
            // name parameter at once, without a reload or a refresh call.
            mPlugin->SetParamValue(2, IdOf("Macro1 Name"), text);
            EXPECT_EQ(macro->GetText(), "Bright");
        });
}

} // namespace
} // namespace Velkaro::Testing::MacroGui
