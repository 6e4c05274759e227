/*
 * Builds a modulation manager from GUI XML over five sources and six destinations and checks how
 * selecting, hovering, clicking and answering its menus change the widgets, the parameters and the
 * signals sent. SetUp fills mTable before a build, because the manager takes its starting
 * selection from there. A test then acts through the builder, through mouse events or by calling a
 * slot by name. The results are read from the widgets, from mTable and from mJournal, in which a
 * probe connected to the manager notes the signals; the journal keeps growing, so it is emptied
 * before the step under test.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/modulation/ModulationManager.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/widgets/buttons/ModulableButton.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::ButtonControlled;
using Velkaro::JuceVelkaroLib::ModulableButton;
using Velkaro::JuceVelkaroLib::ModulationManager;
using WidgetTest::MouseAt;
using WidgetTest::WidgetParam;
namespace DeclarativeUI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Expected texts and numbers below are written out for 5 and 6, such as "6 discrete values" and
// the last amount id 129, so a new size means going through them too.
constexpr int kSrcs = 5;
constexpr int kDests = 6;
// Both selections are discrete parameters whose item 0 means none, so source or destination i is
// item i + 1.
constexpr std::uint32_t kCurrentSrc = 1;
constexpr std::uint32_t kCurrentDest = 2;
// Each matrix block takes kSrcs * kDests = 30 ids, here 100 to 129, and the blocks must not
// overlap. The ids are also written as plain numbers in Params().
constexpr std::uint32_t kFirstAmount = 100;
constexpr std::uint32_t kFirstActivated = 300;
constexpr std::uint32_t kFirstSidechain = 400;
constexpr std::uint32_t kFirstSidechainAmount = 500;
// One per destination, 200 to 205: the button's own value beside its amount.
constexpr std::uint32_t kFirstOnOff = 200;
// The same colours as the src-color attributes in Manager().
constexpr std::uint32_t kAssignedColour = 0xFF00FF00u;
constexpr std::uint32_t kDefaultColour = 0xFF808080u;

// All the sources of one destination lie side by side: Cell(kFirstAmount, 1, 3) is 100 + 3 * 5 + 1
// = 116. The arithmetic is repeated here rather than taken from the manager's CellId, which is
// itself under test.
std::uint32_t Cell(std::uint32_t first, int s, int d)
{
    return first + static_cast<std::uint32_t>(d * kSrcs + s);
}

// Five sources (a button and an amount knob each) and six destinations
// (modulable buttons, whose neutral amount is 0, each with a select area)
// over a 5 x 6 matrix of amounts, on/off cells and side-chain cells.
class ModulationManagerTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        // "None" takes item 0, which gives six items for five sources; the build compares this
        // count with the number of src elements.
        std::vector<std::string> srcItems{"None"};
        for (int s = 0; s < kSrcs; ++s)
            srcItems.push_back("Lfo " + std::to_string(s + 1));
        std::vector<std::string> destItems{"None"};
        for (int d = 0; d < kDests; ++d)
            destItems.push_back("Dest " + std::to_string(d + 1));
        mTable.parameters[kCurrentSrc] = WidgetParam{"current-mod-src", srcItems};
        mTable.parameters[kCurrentDest] = WidgetParam{"current-mod-dest", destItems};
        for (int i = 0; i < kSrcs * kDests; ++i)
        {
            const auto n = static_cast<std::uint32_t>(i);
            mTable.parameters[kFirstAmount + n] = WidgetParam{"amount" + std::to_string(i), {"Off", "On"}};
            // Cells start switched on, the state that removing a modulation returns them to.
            mTable.parameters[kFirstActivated + n] = WidgetParam{"activated" + std::to_string(i), {}, 1.0f};
            // A side-chain cell holds an item of the source list, so its value names a source or
            // none.
            mTable.parameters[kFirstSidechain + n] = WidgetParam{"sidechain" + std::to_string(i), srcItems};
            mTable.parameters[kFirstSidechainAmount + n] = WidgetParam{"scamount" + std::to_string(i)};
        }
        for (int d = 0; d < kDests; ++d)
            mTable.parameters[kFirstOnOff + static_cast<std::uint32_t>(d)] = WidgetParam{"onoff"};
    }

    // All source buttons share parameter 1, the current source, as the manager requires. The knobs
    // and the destinations' amounts start on the first cell, 100; the manager points them to other
    // cells when a selection or a hover changes.
    static std::string Components(int srcs = kSrcs)
    {
        std::string xml;
        for (int s = 0; s < srcs; ++s)
        {
            const std::string n = std::to_string(s);
            xml += R"(<buttoncontrolled title="src)" + n + R"(" param="1" x="0" y="0" w="10" h="10"/>)";
            xml += R"(<buttoncontrolled title="amt)" + n + R"(" param=")" + std::to_string(kFirstAmount) +
                   R"(" x="0" y="20" w="10" h="10"/>)";
        }
        for (int d = 0; d < kDests; ++d)
        {
            const std::string n = std::to_string(d);
            // The order matters: the on/off value is index 0 and the amount index 1, the one
            // ShownAmount() reads.
            xml += R"(<modbutton title="dst)" + n + R"(" x="20" y="0" w="10" h="10">)" +
                   R"(<multiple_params param=")" +
                   std::to_string(kFirstOnOff + static_cast<std::uint32_t>(d)) +
                   R"(" title="v"/><multiple_params param=")" + std::to_string(kFirstAmount) +
                   R"(" title="a"/></modbutton>)";
            xml += R"(<smartcomponent title="sel)" + n + R"(" x="40" y="0" w="10" h="10"/>)";
        }
        xml += R"(<smartcomponent title="label" x="0" y="50" w="10" h="10"/>)";
        return xml;
    }

    // The two side-chain blocks are added on request; without them the manager works on amounts
    // and on/off cells alone.
    static std::string Params(bool sidechain)
    {
        std::string xml = R"(<multiple_params param="100" title="first-amount"/>)"
                          R"(<multiple_params param="1" title="current-mod-src"/>)"
                          R"(<multiple_params param="2" title="current-mod-dest"/>)"
                          R"(<multiple_params param="300" title="first-activated"/>)";
        if (sidechain)
            xml += R"(<multiple_params param="400" title="first-sidechain"/>)"
                   R"(<multiple_params param="500" title="first-sidechain-amount"/>)";
        return xml;
    }

    // An element's position gives its index, so the titles are numbered in the same order; every
    // source gets its knob and every destination its select area.
    static std::string Children()
    {
        std::string xml;
        for (int s = 0; s < kSrcs; ++s)
            xml +=
                R"(<src title="src)" + std::to_string(s) + R"(" amount="amt)" + std::to_string(s) + R"("/>)";
        for (int d = 0; d < kDests; ++d)
            xml +=
                R"(<dest title="dst)" + std::to_string(d) + R"(" select="sel)" + std::to_string(d) + R"("/>)";
        return xml;
    }

    // Kept apart from the other attributes so that the popup tests can put their own set in place.
    static constexpr const char* kFlags =
        R"(hover-on-src="1" signal-assigned-to-dst="1" allow-rm-popup="1" )";

    // The text in extra ends up inside the opening tag as further attributes. The probe stands
    // next to the manager so that BuildManager() can connect the two.
    static std::string Manager(const std::string& extra = "", bool sidechain = false,
                               const std::string& children = Children(), const std::string& flags = kFlags)
    {
        return R"(<modulationmanager title="mm" src-color-assigned="FF00FF00" src-color-default="FF808080" )" +
               flags + extra + ">" + Params(sidechain) + children +
               "</modulationmanager><probe title=\"p\"/>";
    }

    // Both Int signals reach the probe's one Int slot and appear as "p.Int n", with n the index
    // plus one and 0 for none, so a test tells FocusedSrc from HoveredDest by its place in the
    // journal. SrcAssignedToCurrentDst appears as "p.IntInt" with a flag and the source index.
    ModulationManager* BuildManager(const std::string& extra = "", bool sidechain = false,
                                    const std::string& flags = kFlags)
    {
        // Values that a test put into mTable before the call are kept and seen by the build, a
        // stored selection for instance.
        Reset();
        if (!Build(Components(), Manager(extra, sidechain, Children(), flags)))
            return nullptr;
        auto* manager = ActionAs<ModulationManager>("mm");
        if (manager == nullptr)
            return nullptr;
        for (const char* signal : {"FocusedSrc", "HoveredDest"})
            DeclarativeUI::SignalConnector(manager, ActionAs<Probe>("p")).Connect(signal, "Int");
        DeclarativeUI::SignalConnector(manager, ActionAs<Probe>("p"))
            .Connect("SrcAssignedToCurrentDst", "IntInt");
        // What the build itself sent and wrote is dropped, so a test starts with both records
        // empty.
        mJournal.clear();
        mTable.log.clear();
        return manager;
    }

    // Selects from the plug-in side, as the host would.
    void Select(std::uint32_t id, int item, int count)
    {
        // Item k of n starts at k / n: source 2 is item 3 of 6 and gives 0.5.
        mBuilder->Change(id, static_cast<float>(item) / static_cast<float>(count));
    }
    // An index of -1 gives item 0 and so selects none.
    void SelectSrc(int s) { Select(kCurrentSrc, s + 1, kSrcs + 1); }
    void SelectDest(int d) { Select(kCurrentDest, d + 1, kDests + 1); }

    // The cell a destination is showing now, as a parameter id, which tests compare with Cell().
    std::uint32_t ShownAmount(int d) const
    {
        return Widget<ModulableButton>("dst" + std::to_string(d))->GetParamIdFromIdx(1);
    }
    // The manager shows whether a source is assigned in the text colour of its button's off state.
    juce::uint32 OffColour(int s) const
    {
        return Widget<ButtonControlled>("src" + std::to_string(s))->GetTextColourInactive().getARGB();
    }
};

// Each build must fail with the expected text in its error. Elements are checked before they are
// counted: a row that adds a sixth source with an unknown title expects the error about the title,
// whereas an empty src element gets as far as the count.
TEST_F(ModulationManagerTest, DeclarationErrorsStopTheBuildWithTheirMessage)
{
    const std::string children = Children();
    // Sources 2.. and the destinations, after two sources a case declares.
    const std::string rest = children.substr(children.find(R"(<src title="src2")"));
    // The actions text is the whole actions section, the message a part of the expected error. The
    // counts in the messages include item 0: two sources call for three values, seven destinations
    // for eight.
    const struct
    {
        std::string actions;
        const char* message;
    } cases[] = {
        {R"(<modulationmanager title="mm" param="100"/>)",
         "mm: ModulationManager requires at least 2 parameters: first mod amount and current mod src"},
        {R"(<modulationmanager title="mm" src-color-default="00FFFFFF">)" + Params(false) + children +
             "</modulationmanager>",
         "Cannot use transparentwhite colour for attribute src-color-default on component mmas it is the "
         "default value"},
        {Manager("", false, R"(<src title="src0"/><src title="src1"/>)"),
         "mm: modulationmanager has 2 sources, but the param for current mod source has 6 discrete values. "
         "It "
         "should have 3 values. (counting the value 0 for no src)"},
        {Manager("", false, children + R"(<dest title="dst0"/>)"),
         "mm: modulationmanager has 7 destinations, but the param for current mod dest has 7 discrete "
         "values. "
         "It should have 8 values. (counting the value 0 for no dest)"},
        {Manager("", false, children + "<src/>"),
         "mm: modulationmanager has 6 sources, but the param for current mod source has 6 discrete values. "
         "It should have 7 values. (counting the value 0 for no src)"},
        {Manager("", false, R"(<src title="nobody"/>)" + children), "mm: src: Component nobody not found."},
        {Manager("", false, R"(<src title="label"/>)" + children),
         "mm: src: Component label not a buttoncontrolled."},
        {Manager("", false, R"(<src amount="nobody"/>)" + children),
         "mm: Amount Component nobody not found."},
        {Manager("", false, R"(<src sc-amount="nobody"/>)" + children),
         "mm: sc-amount Component nobody not found."},
        {Manager("", false, R"(<src sc-amount="label"/>)" + children),
         "mm: sc-amount Component label doesn't control a parameter."},
        {Manager("", false, R"(<src sidechain="nobody"/>)" + children),
         "mm: sidechain Component nobody not found."},
        {Manager("", false, R"(<src sidechain="label"/>)" + children),
         "mm: sidechain Component label doesn't control a parameter."},
        {Manager("", false, R"(<src activated="nobody"/>)" + children),
         "mm: activated Component nobody not found."},
        {Manager("", false, R"(<src activated="label"/>)" + children),
         "mm: activated Component label doesn't control a parameter."},
        // The kinds are checked in their fixed order, whatever the order of
        // the attributes.
        {Manager("", false, R"(<src activated="nobody" amount="label"/>)" + children),
         "mm: Amount Component label doesn't control a parameter."},
        {Manager("", false, R"(<src amount="label"/>)" + children),
         "mm: Amount Component label doesn't control a parameter."},
        {Manager("", false, "<src title=\"amt0\"/>" + children.substr(children.find("<src", 1))),
         "mm: src 0: component amt0 should be a buttoncontrolled connected to the current-mod-src param."},
        // A control whose value signal is already tied to the manager's slot
        // cannot be tied again.
        {Manager("", false, R"(<src title="src0" amount="amt0"/><src title="src1" amount="amt0"/>)" + rest),
         "ModulationManager: Src Amount component should have a signal ParameterValueChangedWithParamId"},
        {Manager("", false,
                 R"(<src title="src0" amount="amt0" activated="amt1"/>)"
                 R"(<src title="src1" amount="amt1" activated="amt1"/>)" +
                     rest),
         "ModulationManager: Src Activated component should have a signal ParameterValueChangedWithParamId"},
        {Manager("", false, children + R"(<dest title="nobody"/>)"), "mm: Component nobody not found."},
        {Manager("", false, children + R"(<dest title="src0"/>)"),
         "mm: Component src0 doesn't have a parameter for modulation amount."},
        {Manager("", false, children + R"(<dest title="label"/>)"),
         "mm: Component label doesn't control a parameter."},
        {Manager("", false, children + R"(<dest title="dst0" group="1,2,3,4"/>)"),
         "mm: dests are currently limited to 3 groups maximum."},
        {Manager("", false, children + R"(<dest select="nobody"/>)"), "mm: Component nobody not found."},
        {Manager("", false, children + R"(<misc title="nobody" group="1"/>)"),
         "mm: src: Component nobody not found."},
        {Manager("", false, children + R"(<misc group="1"/>)"),
         "misc: Attribute (title) required not defined"},
        {Manager("", false, children + R"(<misc title="dst0"/>)"),
         "misc: Attribute (group) required not defined"},
        {Manager("", false, children + R"(<slot title="t" transfer-to-group="1" slot="x" type="float"/>)"),
         "mm: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        {Manager("", false,
                 children + R"(<signal title="t" from-group="1" signal="x" type="void" combine="Or"/>)"),
         "mm: signal \"type\" only supports \"int\"."},
        {Manager("", false,
                 children + R"(<signal title="t" from-group="1" signal="x" type="int" combine="Xor"/>)"),
         "mm: signal \"combine\" method must be \"Or\" or \"And\"."},
    };
    for (const auto& c : cases)
    {
        const std::string error = BuildError(Components(), c.actions);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << "\n got: " << error;
    }
}

// The smallest manager that builds. Without a current destination, colours, flags or on/off cells,
// selecting a source still moves the destinations to its cells, here 100 + 3 * 5 + 1 = 116.
TEST_F(ModulationManagerTest, TheFirstAmountAndTheCurrentSourceAreEnough)
{
    Reset();
    ASSERT_TRUE(Build(Components(), R"(<modulationmanager title="mm">)"
                                    R"(<multiple_params param="100" title="first-amount"/>)"
                                    R"(<multiple_params param="1" title="current-mod-src"/>)" +
                                        Children() + "</modulationmanager>"))
        << mBuilder->GetLastError();
    ModulationManager* manager = ActionAs<ModulationManager>("mm");
    ASSERT_NE(manager, nullptr);
    SelectSrc(1);
    EXPECT_EQ(manager->GetCurrentSrc(), 1);
    EXPECT_EQ(ShownAmount(3), Cell(kFirstAmount, 1, 3));
}

// Covers the two mappings between a value and an item. A button's on value spreads the six items
// over 0..1 as item / 5, and the current source is read back as the step the value falls in:
// source 2 has 3 / 5 = 0.6, and 0.6 * 6 = 3.6 lies in item 3.
TEST_F(ModulationManagerTest, SourceButtonsStandForTheirItemAndStartFromTheStoredSelection)
{
    // Has to be set before the build, which is when the starting selection is read.
    mTable.parameters[kCurrentSrc].value = 3.0f / 6.0f; // source 2
    ModulationManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(manager->GetCurrentSrc(), 2);
    EXPECT_EQ(manager->GetCurrentDest(), -1);
    for (int s = 0; s < kSrcs; ++s)
        EXPECT_FLOAT_EQ(Widget<ButtonControlled>("src" + std::to_string(s))->GetOnValue(),
                        static_cast<float>(s + 1) / 5.0f);
    for (int d = 0; d < kDests; ++d)
        EXPECT_EQ(ShownAmount(d), Cell(kFirstAmount, 2, d)) << "destination " << d;

    // The item of a value is its step, the top value in the last step.
    const struct
    {
        float value;
        std::int64_t src;
    } items[] = {{0.0f, -1}, {0.99f / 6.0f, -1}, {1.2f / 6.0f, 0}, {5.5f / 6.0f, 4}, {1.0f, 4}};
    // Worked through: 0.99 / 6 is still in item 0, none; 1.2 / 6 is item 1, source 0; 5.5 / 6 is
    // item 5, source 4. At 1.0 the product is 6, one past the last item, and is held at 5.
    for (const auto& item : items)
    {
        mBuilder->Change(kCurrentSrc, item.value);
        EXPECT_EQ(manager->GetCurrentSrc(), item.src) << item.value;
    }
}

// Goes through all 30 cells, so a swap of source and destination or a wrong row length would show.
TEST_F(ModulationManagerTest, CellsAreFirstPlusDestTimesSourcesPlusSource)
{
    ModulationManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    for (int s = 0; s < kSrcs; ++s)
    {
        SelectSrc(s);
        for (int d = 0; d < kDests; ++d)
        {
            EXPECT_EQ(ShownAmount(d), Cell(kFirstAmount, s, d)) << s << "," << d;
            EXPECT_TRUE(Widget<ModulableButton>("dst" + std::to_string(d))->IsModulated());
        }
    }
    {
        // In a scope of its own, so the capture covers the CellId calls alone.
        declarativeui_test::LogCapture log("param debug");
        // 100 + 5 * 5 + 4, the last amount cell.
        EXPECT_EQ(manager->CellId(kFirstAmount, 4, 5), 129);
        EXPECT_EQ(manager->CellId(kFirstAmount, 5, 0), -1) << "source out of range";
        EXPECT_EQ(manager->CellId(kFirstAmount, 0, 6), -1) << "destination out of range";
        // A first id of -1 means there is no such block; it gives -1 without a log line, unlike
        // the two calls before it.
        EXPECT_EQ(manager->CellId(-1, 0, 0), -1) << "no block";
        EXPECT_EQ(log.Count("param", "error", "ModulationManager: out of range src index."), 1u);
        EXPECT_EQ(log.Count("param", "error", "ModulationManager: out of range dest index."), 1u);
        EXPECT_EQ(log.Lines().size(), 2u) << "a cell in range, or no block, is not an error";
    }

    // Back to none: the signal carries 0 and the destinations stop showing a modulation.
    SelectSrc(-1);
    EXPECT_EQ(manager->GetCurrentSrc(), -1);
    EXPECT_EQ(TakeJournal().back(), "p.Int 0");
    for (int d = 0; d < kDests; ++d)
        EXPECT_FALSE(Widget<ModulableButton>("dst" + std::to_string(d))->IsModulated());
}

// The two selections exclude each other. Choosing one writes item 0 to the other's parameter and
// does not just change the manager's own state, which is why the table is checked too.
TEST_F(ModulationManagerTest, SelectingASourceDeselectsTheDestinationAndTheOtherWayRound)
{
    ModulationManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    SelectDest(1);
    EXPECT_EQ(manager->GetCurrentDest(), 1);
    // Drops the signals of selecting destination 1, so that the 0 found below comes from its
    // deselection.
    mJournal.clear();
    SelectSrc(2);
    EXPECT_EQ(manager->GetCurrentSrc(), 2);
    EXPECT_EQ(manager->GetCurrentDest(), -1);
    EXPECT_FLOAT_EQ(mTable.parameters[kCurrentDest].value, 0.0f);
    const Journal journal = TakeJournal();
    // Where the 0 stands in the journal is left open; only the focus on source 2, sent as 3, must
    // come last.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "p.Int 0"), journal.end()) << "HoveredDest";
    EXPECT_EQ(journal.back(), "p.Int 3") << "FocusedSrc";
    for (int d = 0; d < kDests; ++d)
        EXPECT_EQ(ShownAmount(d), Cell(kFirstAmount, 2, d));

    SelectDest(4);
    EXPECT_EQ(manager->GetCurrentDest(), 4);
    EXPECT_EQ(manager->GetCurrentSrc(), -1);
    EXPECT_FLOAT_EQ(mTable.parameters[kCurrentSrc].value, 0.0f);
    // The knobs edit the cells of destination 4.
    for (int s = 0; s < kSrcs; ++s)
        EXPECT_EQ(Widget<ButtonControlled>("amt" + std::to_string(s))->GetParamIdFromIdx(0),
                  Cell(kFirstAmount, s, 4));
}

// A source is marked when its amount differs from the destination's neutral amount, which is 0 for
// these buttons. Choosing a destination sends one pair per source in index order, flag first:
// "p.IntInt 1 4" says that source 4 is assigned.
TEST_F(ModulationManagerTest, ShownDestinationColoursAndSignalsItsSources)
{
    ModulationManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    // Written straight into the table before the selection; the cells are read when destination 3
    // is selected.
    mTable.parameters[Cell(kFirstAmount, 1, 3)].value = 0.7f;
    mTable.parameters[Cell(kFirstAmount, 4, 3)].value = 0.2f;
    mTable.parameters[Cell(kFirstAmount, 0, 2)].value = 0.9f; // another destination
    SelectDest(3);
    for (int s = 0; s < kSrcs; ++s)
        EXPECT_EQ(OffColour(s), s == 1 || s == 4 ? kAssignedColour : kDefaultColour) << "source " << s;
    Journal journal = TakeJournal();
    const Journal expected{"p.IntInt 0 0", "p.IntInt 1 1", "p.IntInt 0 2", "p.IntInt 0 3", "p.IntInt 1 4"};
    ASSERT_GE(journal.size(), expected.size());
    // Signals of the selection itself come earlier in the journal, so just its end is compared.
    EXPECT_EQ(Journal(journal.end() - 5, journal.end()), expected);

    // An amount knob moved: the source's colour and signal follow at once.
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int_float>(
        *manager, "SrcAmountChanged", static_cast<int>(Cell(kFirstAmount, 1, 3)), 0.0f)));
    // The slot goes by the value handed to it: the table still holds 0.7 for this cell.
    EXPECT_EQ(OffColour(1), kDefaultColour);
    EXPECT_EQ(TakeJournal(), (Journal{"p.IntInt 0 1"}));
    // Ids outside the amount block, or of another destination, change nothing.
    for (int id : {-1, 0, 99, 130, 1000})
        EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int_float>(*manager, "SrcAmountChanged", id, 0.5f)));
    // 99 and 130 are the ids just outside the amount block of 100 to 129.
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(OffColour(4), kAssignedColour);

    // With no destination shown there is nothing to be assigned to, so the marks go.
    SelectDest(-1);
    for (int s = 0; s < kSrcs; ++s)
        EXPECT_EQ(OffColour(s), kDefaultColour);
}

// A source also counts as assigned when another source's side-chain cell on the current
// destination names it and the amount of that side-chain is not zero, even if its own amount is
// neutral. Here source 0 names source 3 with 0.4, which marks it, and source 1 names source 2 with
// 0, which does not.
TEST_F(ModulationManagerTest, SidechainSourcesMarkTheSourceTheyName)
{
    ModulationManager* manager = BuildManager("", true);
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    // Source 0's side-chain on destination 2 names source 3 (item 4) with an amount.
    mTable.parameters[Cell(kFirstSidechain, 0, 2)].value = 4.5f / 6.0f;
    mTable.parameters[Cell(kFirstSidechainAmount, 0, 2)].value = 0.4f;
    // Source 1's names source 2 without an amount.
    mTable.parameters[Cell(kFirstSidechain, 1, 2)].value = 3.5f / 6.0f;
    SelectDest(2);
    const Journal journal = TakeJournal();
    const Journal expected{"p.IntInt 0 0", "p.IntInt 0 1", "p.IntInt 0 2", "p.IntInt 1 3", "p.IntInt 0 4"};
    ASSERT_GE(journal.size(), expected.size());
    EXPECT_EQ(Journal(journal.end() - 5, journal.end()), expected);

    // A bipolar amount below its centre is an amount too.
    const std::uint32_t bipolar = Cell(kFirstSidechainAmount, 1, 2);
    mTable.parameters[bipolar].mapping.mMin = -1.0f;
    mTable.parameters[bipolar].mapping.mMax = 1.0f;
    // In the range -1 to 1 the stored 0.25 stands for -1 + 2 * 0.25 = -0.5: the distance from zero
    // counts and not the sign. Source 2, which source 1 names, becomes assigned.
    mTable.parameters[bipolar].value = 0.25f;
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int_float>(*manager, "SrcSCAmountChanged",
                                                           static_cast<int>(bipolar), 0.25f)));
    // One side-chain amount can change the mark of a source other than its own, so all five are
    // reported again and not just source 1.
    EXPECT_EQ(TakeJournal(),
              (Journal{"p.IntInt 0 0", "p.IntInt 0 1", "p.IntInt 1 2", "p.IntInt 1 3", "p.IntInt 0 4"}));
}

// Entering or leaving a widget starts a timer, and the display follows when it fires, so a sweep
// over several widgets ends in one update. The test calls timerCallback itself with the timer's id
// instead of waiting.
TEST_F(ModulationManagerTest, HoverUpdatesComeOnceAfterTheTimer)
{
    ModulationManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    for (int s : {0, 1, 2})
    {
        auto* button = Component("src" + std::to_string(s));
        button->mouseEnter(MouseAt(*button, 2, 2));
        // The pointer stays on src2, the one button that is entered but not left.
        if (s < 2)
            button->mouseExit(MouseAt(*button, 2, 2));
    }
    EXPECT_TRUE(manager->isTimerRunning(ModulationManager::kSrcHoverTimer));
    EXPECT_TRUE(TakeJournal().empty()) << "nothing before the timer";
    manager->timerCallback(ModulationManager::kSrcHoverTimer);
    EXPECT_FALSE(manager->isTimerRunning(ModulationManager::kSrcHoverTimer)) << "one shot";
    // Sources 0 and 1 were passed over without a signal; 3 stands for source 2.
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 3"}));
    for (int d = 0; d < kDests; ++d)
        EXPECT_EQ(ShownAmount(d), Cell(kFirstAmount, 2, d));

    // Leaving returns the display to the selection (none).
    auto* button = Component("src2");
    button->mouseExit(MouseAt(*button, 2, 2));
    manager->timerCallback(ModulationManager::kSrcHoverTimer);
    EXPECT_EQ(TakeJournal().front(), "p.Int 0");

    // A knob hovered with no destination selected changes nothing.
    auto* knob = Component("amt1");
    knob->mouseEnter(MouseAt(*knob, 2, 2));
    // A knob stands for a source on the current destination, and there is none, so no timer
    // starts.
    EXPECT_FALSE(manager->isTimerRunning(ModulationManager::kSrcOnDestTimer));
    EXPECT_EQ(manager->GetHoveredSrc(), -1);
    knob->mouseExit(MouseAt(*knob, 2, 2));

    // A hovered destination is shown after its timer.
    auto* select = Component("sel5");
    select->mouseEnter(MouseAt(*select, 2, 2));
    // The hovered index is known at once; only the display waits for the timer.
    EXPECT_EQ(manager->GetHoveredDest(), 5);
    mJournal.clear();
    manager->timerCallback(ModulationManager::kDestHoverTimer);
    EXPECT_EQ(TakeJournal().front(), "p.Int 6") << "HoveredDest";
    EXPECT_EQ(Widget<ButtonControlled>("amt0")->GetParamIdFromIdx(0), Cell(kFirstAmount, 0, 5));

    // With destination 1 selected, a hovered knob focuses its source there.
    select->mouseExit(MouseAt(*select, 2, 2));
    SelectDest(1);
    knob->mouseEnter(MouseAt(*knob, 2, 2));
    EXPECT_TRUE(manager->isTimerRunning(ModulationManager::kSrcOnDestTimer));
    // Drops the signals of the selection, leaving only what the timer sends.
    mJournal.clear();
    manager->timerCallback(ModulationManager::kSrcOnDestTimer);
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 2"}));
    // 100 + 1 * 5 + 1 = 106: destination 1 shows the amount of the source whose knob is under the
    // pointer.
    EXPECT_EQ(ShownAmount(1), Cell(kFirstAmount, 1, 1));
}

// Writes a menu as one line per entry so that it can be compared as a whole: "# " marks a section
// header and "--" a separator; other lines start with the id that an answer will carry, followed
// by "(off)" if the entry is disabled, and the text.
std::vector<std::string> Describe(const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    // next() has to be called before the first getItem(), and submenus are not entered.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.push_back("# " + item.text.toStdString());
        else if (item.isSeparator)
            lines.push_back("--");
        else
            lines.push_back(std::to_string(item.itemID) + (item.isEnabled ? " " : " (off) ") +
                            item.text.toStdString());
    }
    return lines;
}

// An entry's id is its place in the list counted from 1, and the id one past the sources removes
// them all. The answer gets the same source list as the menu, so an id keeps its meaning even when
// the amounts have changed in the meantime.
TEST_F(ModulationManagerTest, RemovalMenuListsAndClearsTheAssignedSources)
{
    ModulationManager* manager = BuildManager("", true);
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    // With nothing assigned the menu still has one entry, a disabled one, instead of being empty.
    EXPECT_EQ(Describe(manager->BuildRemovalMenu(0, nullptr).menu),
              (std::vector<std::string>{"1 (off) No modulation assigned"}));

    mTable.parameters[Cell(kFirstAmount, 1, 0)].value = 0.6f;
    // Switched off, yet source 1 is listed: the amount decides, not the on/off cell.
    mTable.parameters[Cell(kFirstActivated, 1, 0)].value = 0.0f;
    mTable.parameters[Cell(kFirstSidechain, 1, 0)].value = 0.5f;
    mTable.parameters[Cell(kFirstSidechainAmount, 1, 0)].value = 0.3f;
    auto single = manager->BuildRemovalMenu(0, nullptr);
    EXPECT_EQ(Describe(single.menu), (std::vector<std::string>{"# Modulators", "1 Remove Lfo 2"}));
    // The answer is called with the chosen id, as the closing menu would do. Removing resets all
    // four cells: the amount to its neutral value, on/off to 1, the side-chain to none and its
    // amount to 0.
    manager->RemovalMenuCallback(0, Component("sel0"), single.sources)(1);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 1, 0)].value, 0.0f) << "neutral of a button";
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstActivated, 1, 0)].value, 1.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstSidechain, 1, 0)].value, 0.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstSidechainAmount, 1, 0)].value, 0.0f);

    // Set in the opposite order to the menu, which lists by source index: source 0 as Lfo 1, then
    // source 3 as Lfo 4.
    mTable.parameters[Cell(kFirstAmount, 3, 0)].value = 0.6f;
    mTable.parameters[Cell(kFirstAmount, 0, 0)].value = 0.1f;
    auto both = manager->BuildRemovalMenu(0, nullptr);
    EXPECT_EQ(Describe(both.menu), (std::vector<std::string>{"# Modulators", "1 Remove Lfo 1",
                                                             "2 Remove Lfo 4", "--", "3 Remove All"}));
    auto answer = manager->RemovalMenuCallback(0, Component("sel0"), both.sources);
    // 0 is what JUCE reports for a menu closed without a choice; 4 is one past "Remove All".
    for (int bad : {0, -1, 4, 99})
        answer(bad);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 0, 0)].value, 0.1f) << "bad answers are ignored";
    answer(2);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 3, 0)].value, 0.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 0, 0)].value, 0.1f) << "the listed order is kept";
    // Assigned again so that "Remove All" has two sources to clear; the same answer can be called
    // more than once.
    mTable.parameters[Cell(kFirstAmount, 3, 0)].value = 0.6f;
    answer(3);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 0, 0)].value, 0.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 3, 0)].value, 0.0f);
}

// The click is handed to ComponentClicked directly, so what is tested is how the manager reads the
// modifiers. The right button, or the left one with control held, opens the menu and selects the
// destination; a plain left click does neither.
TEST_F(ModulationManagerTest, PopupClickIsTheRightButtonOrControlHeld)
{
    const struct
    {
        juce::ModifierKeys mods;
        bool popup;
    } cases[] = {
        {juce::ModifierKeys::rightButtonModifier, true},
        {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), true},
        {juce::ModifierKeys::leftButtonModifier, false},
    };
    for (const auto& c : cases)
    {
        // The row before may have left destination 3 stored in the table, and the next build would
        // start from it.
        mTable.parameters[kCurrentDest].value = 0.0f;
        ModulationManager* manager = BuildManager();
        ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
        // The menu opens for a widget on screen, so the root is on the desktop for the length of
        // the row and is taken off again at its end.
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        manager->ComponentClicked(Component("sel3"), MouseAt(*Component("sel3"), 2, 2, c.mods));
        // Returns true if a menu was open, so this one call both tells whether the click opened
        // one and closes it.
        EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), c.popup);
        EXPECT_EQ(manager->GetCurrentDest(), c.popup ? 3 : -1) << "the popup selects its destination";
        // Lets the closing of the menu run its course before the root leaves the desktop.
        Pump(20);
        mRoot->removeFromDesktop();
    }
}

// An attribute that is left out counts as 0. Where the popup is not allowed, the right click does
// not select the destination either.
TEST_F(ModulationManagerTest, ARightClickOpensTheRemovalMenuOnlyWhereTheElementAllowsIt)
{
    const struct
    {
        // Replaces kFlags as a whole; the first row is kFlags without allow-rm-popup.
        const char* flags;
        bool popup;
    } cases[] = {
        {R"(hover-on-src="1" signal-assigned-to-dst="1" )", false},
        {R"(allow-rm-popup="0" )", false},
        {R"(allow-rm-popup="1" )", true},
    };
    for (const auto& c : cases)
    {
        mTable.parameters[kCurrentDest].value = 0.0f;
        ModulationManager* manager = BuildManager("", false, c.flags);
        ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        manager->ComponentClicked(Component("sel1"),
                                  MouseAt(*Component("sel1"), 2, 2, juce::ModifierKeys::rightButtonModifier));
        EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), c.popup) << c.flags;
        EXPECT_EQ(manager->GetCurrentDest(), c.popup ? 1 : -1) << c.flags;
        Pump(20);
        mRoot->removeFromDesktop();
    }
}

// A menu answers later, when its widget or the manager may be gone, so the answer has to notice
// this before it writes. Three answers are tried: one for a destroyed select area, one for a
// component that is not the destination's select area, and one for a destroyed manager.
TEST_F(ModulationManagerTest, MenuAnsweringAfterItsWidgetOrManagerDiedDoesNothing)
{
    ModulationManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    mTable.parameters[Cell(kFirstAmount, 2, 1)].value = 0.6f;
    auto menu = manager->BuildRemovalMenu(1, nullptr);
    auto answer = manager->RemovalMenuCallback(1, Component("sel1"), menu.sources);
    // Detaching hands the ownership to the test, and reset() then destroys the widget while the
    // answer still exists.
    std::unique_ptr<SmartComponent> gone = mRoot->DetachComponent("sel1");
    gone.reset();
    answer(1);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 2, 1)].value, 0.6f);

    auto other = manager->RemovalMenuCallback(1, Component("dst1"), menu.sources);
    other(1);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 2, 1)].value, 0.6f) << "not the select of dest 1";

    // The source list is given by hand, with source 2, since no menu is needed for this.
    auto late = manager->RemovalMenuCallback(2, Component("sel2"), {2});
    // Takes the manager away with the builder; mTable belongs to the fixture and can still be
    // read.
    mBuilder.reset();
    late(1);
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 2, 2)].value, 0.0f);
}

// With only-one-src a click on the destination keeps the amount of the selected source and returns
// the others to neutral. The option belongs to the one dest element, and the cells of other
// destinations stay as they are.
TEST_F(ModulationManagerTest, OnlyOneSourceClickResetsTheOtherSources)
{
    std::string children;
    for (int s = 0; s < kSrcs; ++s)
        children += R"(<src title="src)" + std::to_string(s) + R"("/>)";
    children += R"(<dest title="dst0" only-one-src="1"/>)";
    for (int d = 1; d < kDests; ++d)
        children += R"(<dest title="dst)" + std::to_string(d) + R"("/>)";
    Reset();
    ASSERT_TRUE(Build(Components(), Manager("", false, children))) << mBuilder->GetLastError();
    auto* manager = ActionAs<ModulationManager>("mm");
    ASSERT_NE(manager, nullptr);
    for (int s = 0; s < kSrcs; ++s)
        mTable.parameters[Cell(kFirstAmount, s, 0)].value = 0.8f;
    // One of the sources to be reset, but on destination 1: its amount there must stay.
    mTable.parameters[Cell(kFirstAmount, 0, 1)].value = 0.8f;
    // The source has to be selected before the click, since it decides which amount is kept.
    SelectSrc(2);
    manager->ComponentClicked(Component("dst0"), MouseAt(*Component("dst0"), 2, 2));
    for (int s = 0; s < kSrcs; ++s)
        EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, s, 0)].value, s == 2 ? 0.8f : 0.0f) << s;
    EXPECT_FLOAT_EQ(mTable.parameters[Cell(kFirstAmount, 0, 1)].value, 0.8f) << "other destination";
}

// A destroyed source button or destination takes its entry along, while a destroyed knob only
// clears the pointer in its source's entry. The indices of the others stay: destination 4 still
// shows cell 100 + 4 * 5 + 0 = 120 although only five entries are left.
TEST_F(ModulationManagerTest, DestroyedComponentsLeaveTheirEntries)
{
    ModulationManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    std::unique_ptr<SmartComponent> button = mRoot->DetachComponent("src1");
    std::unique_ptr<SmartComponent> knob = mRoot->DetachComponent("amt3");
    std::unique_ptr<SmartComponent> dest = mRoot->DetachComponent("dst2");
    // Destroying the widgets is what the manager has to notice; detaching only passed their
    // ownership to the test.
    button.reset();
    knob.reset();
    dest.reset();
    EXPECT_EQ(manager->GetSrcs().size(), 4u);
    // With source 1 gone, place 2 holds source 3, whose knob amt3 was destroyed.
    EXPECT_EQ(manager->GetSrcs()[2].amount, nullptr);
    EXPECT_EQ(manager->GetDests().size(), 5u);
    mTable.parameters[Cell(kFirstAmount, 0, 4)].value = 0.5f;
    SelectDest(4);
    EXPECT_EQ(OffColour(0), kAssignedColour);
    SelectSrc(0);
    EXPECT_EQ(ShownAmount(4), Cell(kFirstAmount, 0, 4));
}

// A slot element gives the manager a slot that passes its call on to the members of the listed
// groups. A signal element gives it a signal fed by the members of its group, together with a slot
// of the same name.
TEST_F(ModulationManagerTest, TransferSlotsAndSignalsReachTheirGroups)
{
    std::string children;
    // Sources 0, 2 and 4 go to group 1, sources 1 and 3 to group 2.
    for (int s = 0; s < kSrcs; ++s)
        children +=
            R"(<src title="src)" + std::to_string(s) + R"(" group=")" + std::to_string(s % 2 + 1) + R"("/>)";
    // Each destination is in two groups, 0 and 3, and in neither of those that Enable reaches.
    for (int d = 0; d < kDests; ++d)
        children += R"(<dest title="dst)" + std::to_string(d) + R"(" group="0,3"/>)";
    children += R"(<misc title="label" group="2"/>)";
    // The pieces of the list are expressions: "1, 1 + 1" is groups 1 and 2.
    children += R"(<slot title="Enable" transfer-to-group="1, 1 + 1" slot="SetEnabled" type="int"/>)";
    children += R"(<signal title="AnyOn" from-group="3" signal="DiscreteParameterValueChanged" type="int" )"
                R"(combine="Or"/>)";
    Reset();
    ASSERT_TRUE(Build(Components(), Manager("", false, children))) << mBuilder->GetLastError();
    auto* manager = ActionAs<ModulationManager>("mm");
    ASSERT_NE(manager, nullptr);
    // Sources of groups 1 and 2 and the misc label of group 2; no destination.
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int>(*manager, "Enable", 0)));
    for (int s = 0; s < kSrcs; ++s)
        EXPECT_FALSE(Component("src" + std::to_string(s))->isEnabled()) << s;
    EXPECT_FALSE(Component("label")->isEnabled());
    EXPECT_TRUE(Component("dst0")->isEnabled());
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int>(*manager, "Enable", 1)));
    EXPECT_TRUE(Component("src3")->isEnabled());
    // A target that is gone is left out; the others still hear the call.
    std::unique_ptr<SmartComponent> gone = mRoot->DetachComponent("label");
    gone.reset();
    // The label was a target of Enable. The manager has to drop it when it dies, or this call
    // would go to a destroyed component.
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int>(*manager, "Enable", 0)));
    EXPECT_FALSE(Component("src3")->isEnabled());

    // The signal's own slot re-emits its value.
    ASSERT_TRUE(DeclarativeUI::SignalConnector(manager, ActionAs<Probe>("p")).Connect("AnyOn", "Int"));
    mJournal.clear();
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int>(*manager, "AnyOn", 1)));
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 1"}));
}

// The titles of one dest element share one matrix index, so six elements give seven entries here.
// A select area is paired with the component at the same place in the element, and an element with
// a select alone still takes an index.
TEST_F(ModulationManagerTest, DestinationTitlesSplitAndSelectsPairInOrder)
{
    std::string children;
    for (int s = 0; s < kSrcs; ++s)
        children += R"(<src title="src)" + std::to_string(s) + R"("/>)";
    // Two components and one select, then a select-only destination.
    children += R"(<dest title="dst0;dst1" select="sel0" group="2"/><dest select="sel1"/>)";
    for (int d = 2; d < kDests; ++d)
        children += R"(<dest title="dst)" + std::to_string(d) + R"("/>)";
    Reset();
    ASSERT_TRUE(Build(Components(), Manager("", false, children))) << mBuilder->GetLastError();
    auto* manager = ActionAs<ModulationManager>("mm");
    ASSERT_NE(manager, nullptr);
    const auto& dests = manager->GetDests();
    // Two entries for the first element, one for the second, and one for each of dst2 to dst5.
    ASSERT_EQ(dests.size(), 7u);
    EXPECT_EQ(dests[0].index, 0u);
    EXPECT_EQ(dests[0].select, Component("sel0"));
    EXPECT_EQ((std::vector<int>{dests[0].groups[0], dests[0].groups[1], dests[0].groups[2]}),
              (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(dests[1].index, 0u);
    EXPECT_EQ(dests[1].component, Component("dst1"));
    EXPECT_EQ(dests[1].select, nullptr) << "the one select goes with the first component";
    EXPECT_EQ(dests[2].index, 1u);
    EXPECT_EQ(dests[2].component, nullptr);
    EXPECT_EQ(dests[2].select, Component("sel1"));
    EXPECT_EQ(dests[3].index, 2u);
    SelectSrc(3);
    // 100 + 0 * 5 + 3 = 103 although the widget is called dst1: the element's place counts, not
    // the title.
    EXPECT_EQ(ShownAmount(1), Cell(kFirstAmount, 3, 0)) << "both components show destination 0";
    EXPECT_EQ(ShownAmount(2), Cell(kFirstAmount, 3, 2));
}

// The sources src0..src4 as plain title elements, for declarations that vary
// only the destinations.
std::string PlainSources(int from = 0)
{
    // A caller that starts past 0 has to declare the earlier sources itself, ahead of these, to
    // keep the indices and the count of five.
    std::string xml;
    for (int s = from; s < kSrcs; ++s)
        xml += R"(<src title="src)" + std::to_string(s) + R"("/>)";
    return xml;
}

std::string PlainDests(int from)
{
    std::string xml;
    for (int d = from; d < kDests; ++d)
        xml += R"(<dest title="dst)" + std::to_string(d) + R"("/>)";
    return xml;
}

// A group list is split at commas, and its empty pieces are dropped before the limit of three
// applies: "1,,2,,3," is three groups. Each piece gives its leading integer, so "2x" is 2 and "x"
// is 0, and places that are not filled are 0.
TEST_F(ModulationManagerTest, DestinationGroupsAreLeadingIntegersPaddedToThree)
{
    const struct
    {
        // The whole attribute with its leading blank, so that the empty string stands for a dest
        // without one.
        const char* group;
        std::vector<int> groups;
    } cases[] = {
        {R"( group="1,2")", {1, 2, 0}},    {"", {0, 0, 0}},
        {R"( group="")", {0, 0, 0}},       {R"( group="x")", {0, 0, 0}},
        {R"( group="2x")", {2, 0, 0}},     {R"( group=",,3,")", {3, 0, 0}},
        {R"( group="-4, 5")", {-4, 5, 0}}, {R"( group="1,,2,,3,")", {1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        Reset();
        const std::string children =
            PlainSources() + R"(<dest title="dst0")" + c.group + "/>" + PlainDests(1);
        ASSERT_TRUE(Build(Components(), Manager("", false, children))) << c.group << mBuilder->GetLastError();
        // dst0 is declared first, so its entry is the front one.
        const auto& entry = ActionAs<ModulationManager>("mm")->GetDests().front();
        EXPECT_EQ((std::vector<int>{entry.groups[0], entry.groups[1], entry.groups[2]}), c.groups) << c.group;
    }
}

// An index is counted per element and an entry is made per widget, so the two drift apart: an
// empty element uses up an index without an entry, and an element with more selects than
// components gives the extra select an entry of its own.
TEST_F(ModulationManagerTest, EmptyPiecesAndEmptyElementsKeepTheIndicesInOrder)
{
    // Source 0 has only a knob, source 1 nothing; destination 0 names two
    // components between empty pieces and three selects, destination 1
    // nothing, destination 2 a select alone.
    const std::string children =
        R"(<src amount="amt0" group="-2"/><src/>)" + PlainSources(2) +
        R"(<dest title=";dst0;;dst1;" select="sel0" select="sel1" select="sel2" group="4"/>)"
        R"(<dest/><dest select="sel3"/>)" +
        PlainDests(3);
    Reset();
    ASSERT_TRUE(Build(Components(), Manager("", false, children))) << mBuilder->GetLastError();
    auto* manager = ActionAs<ModulationManager>("mm");
    ASSERT_NE(manager, nullptr);

    const auto& srcs = manager->GetSrcs();
    ASSERT_EQ(srcs.size(), 4u) << "the empty source makes no entry";
    EXPECT_EQ(srcs[0].index, 0u);
    EXPECT_EQ(srcs[0].button, nullptr);
    EXPECT_EQ(srcs[0].amount, Component("amt0"));
    EXPECT_EQ(srcs[0].group, -2) << "a source group is a signed expression";
    EXPECT_EQ(srcs[0].scAmountParamIndex, 0) << "the sidechain amount's parameter index defaults to 0";
    EXPECT_EQ(srcs[1].index, 2u) << "the empty source still took index 1";
    EXPECT_EQ(srcs[1].button, Component("src2"));

    // The rows are in entry order: by element, and within an element by place in its lists. Where
    // the components run out, component and dest are null and the group is 0 instead of the
    // element's 4.
    const struct
    {
        std::size_t index;
        SmartComponent* component;
        SmartComponent* select;
        int group;
    } expected[] = {
        {0, Component("dst0"), Component("sel0"), 4}, {0, Component("dst1"), Component("sel1"), 4},
        {0, nullptr, Component("sel2"), 0},           {2, nullptr, Component("sel3"), 0},
        {3, Component("dst3"), nullptr, 0},           {4, Component("dst4"), nullptr, 0},
        {5, Component("dst5"), nullptr, 0},
    };
    const auto& dests = manager->GetDests();
    ASSERT_EQ(dests.size(), std::size(expected));
    for (std::size_t i = 0; i < dests.size(); ++i)
    {
        EXPECT_EQ(dests[i].index, expected[i].index) << i;
        EXPECT_EQ(dests[i].component, expected[i].component) << i;
        EXPECT_EQ(dests[i].select, expected[i].select) << i;
        // dest has to be set exactly where there is a component.
        EXPECT_EQ(dests[i].dest == nullptr, expected[i].component == nullptr) << i;
        EXPECT_EQ(dests[i].groups[0], expected[i].group) << "select-only entries have no group; " << i;
    }

    // Destination 1 has no entry, so its neutral amount is 0.5 rather than
    // the modulable buttons' 0.
    const int cell = static_cast<int>(Cell(kFirstAmount, 2, 1));
    // 100 + 1 * 5 + 2 = 107 belongs to destination 1. There 0.5 counts as no modulation and 0 as
    // one, the reverse of what holds for a destination with a modulable button.
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int_float>(*manager, "SrcAmountChanged", cell, 0.5f)));
    EXPECT_EQ(OffColour(2), kDefaultColour);
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int_float>(*manager, "SrcAmountChanged", cell, 0.0f)));
    EXPECT_EQ(OffColour(2), kAssignedColour);
}

// The element's sources or destinations may be given by its predefined style
// instead, but one kind may not come from both: the order would be ambiguous.
TEST_F(ModulationManagerTest, StyleGivesSourcesOrDestinationsWhereTheElementGivesNone)
{
    // The own text goes into the manager's element, the styled text into its style. In the failing
    // rows one element of a kind is in the manager and the rest are in the style, so the totals
    // are right and the mixture alone is refused.
    const struct
    {
        // Searching from position 1 looks past the first element, so the substr in the failing
        // rows keeps just that one.
        std::string own;
        std::string styled;
        const char* error; // nullptr: it builds
    } cases[] = {
        {PlainSources(), PlainDests(0), nullptr},
        {PlainDests(0), PlainSources(), nullptr},
        {PlainSources() + PlainDests(0).substr(0, PlainDests(0).find("<dest", 1)), PlainDests(1),
         "mm: can't have dest nodes in the predefined-style if there are dests in the modulationmanager "
         "node. (the order would be ambiguous)"},
        {PlainSources().substr(0, PlainSources().find("<src", 1)) + PlainDests(0), PlainSources(1),
         "mm: can't have src nodes in the predefined-style if there are srcs in the modulationmanager "
         "node. (the order would be ambiguous)"},
    };
    for (const auto& c : cases)
    {
        Reset();
        // The file is put together here because it needs a predefined-styles section, and Build()
        // is given components and actions only.
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n<predefined-styles>"
            R"(<predefined-style title="mmlook">)" +
            c.styled + "</predefined-style></predefined-styles>\n<components x=\"0\" y=\"0\" w=\"600\" " +
            "h=\"400\">\n" + Components() + "\n</components>\n<actions>" +
            Manager(R"(predefined-style="mmlook" )", false, c.own) + "</actions>\n</rootnode>\n";
        ToolkitTest::WriteFile(mResources / "widgets_gui.xml", text);
        const bool built = mBuilder->BuildUI((mResources / "widgets_gui.xml").string(), "", true);
        if (c.error != nullptr)
        {
            EXPECT_FALSE(built) << c.error;
            EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos)
                << c.error << "\n got: " << mBuilder->GetLastError();
            // There is no manager to look at after a refused build.
            continue;
        }
        ASSERT_TRUE(built) << c.styled << ": " << mBuilder->GetLastError();
        auto* manager = ActionAs<ModulationManager>("mm");
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->GetSrcs().size(), static_cast<std::size_t>(kSrcs)) << c.styled;
        ASSERT_EQ(manager->GetDests().size(), static_cast<std::size_t>(kDests)) << c.styled;
        for (std::size_t i = 0; i < manager->GetSrcs().size(); ++i)
            EXPECT_EQ(manager->GetSrcs()[i].index, i) << "the style's count starts at 0; " << c.styled;
        for (std::size_t i = 0; i < manager->GetDests().size(); ++i)
            EXPECT_EQ(manager->GetDests()[i].index, i) << "the style's count starts at 0; " << c.styled;
    }
}

// The order of the checks decides which error is reported when a declaration has several: the
// attributes are all read first, then the type is judged, then the combine method. A signal of
// type "void" without combine thus reports the attribute, and with combine "or" it reports the
// type.
TEST_F(ModulationManagerTest, MemberSlotAndSignalDeclarationsAreCheckedInReadingOrder)
{
    // A full set of sources and destinations, so that the row's own element is the only one to be
    // refused.
    const std::string sources = Children();
    const struct
    {
        std::string children;
        const char* message;
    } cases[] = {
        {R"(<misc title="nobody" group="1"/>)", "mm: src: Component nobody not found."},
        {R"(<misc group="1"/>)", "misc: Attribute (title) required not defined"},
        {R"(<misc title="label"/>)", "misc: Attribute (group) required not defined"},
        {R"(<slot title="t" slot="x" type="void"/>)",
         "t: Attribute (transfer-to-group) required not defined"},
        {R"(<signal title="t" signal="x" type="int" combine="Or"/>)",
         "t: Attribute (from-group) required not defined"},
        {R"(<slot transfer-to-group="1" slot="x" type="void"/>)",
         "mm: Attribute (title) required not defined"},
        {R"(<slot title="t" transfer-to-group="1" slot="x" type="Int"/>)",
         "mm: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        {R"(<slot title="t" transfer-to-group="1" slot="x" type="VOID"/>)",
         "mm: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        {R"(<signal title="t" from-group="1" signal="x" type="int" combine="or"/>)",
         "mm: signal \"combine\" method must be \"Or\" or \"And\"."},
        // Every attribute is read before the type is judged.
        {R"(<signal title="t" from-group="1" signal="x" type="void"/>)",
         "mm: Attribute (combine) required not defined"},
        {R"(<signal title="t" from-group="1" signal="x" type="void" combine="or"/>)",
         "mm: signal \"type\" only supports \"int\"."},
        {R"(<slot title="t" transfer-to-group="1, 2 +" slot="x" type="void"/>)", "expression"},
    };
    for (const auto& c : cases)
    {
        const std::string error = BuildError(Components(), Manager("", false, sources + c.children));
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << "\n got: " << error;
    }
    // Here the refused element takes the place of source 0, so the counts stay at five and six.
    const struct
    {
        std::string src;
        const char* message;
    } controls[] = {
        {R"(<src title="src0" sc-amount="nobody"/>)", "mm: sc-amount Component nobody not found."},
        {R"(<src title="src0" sidechain="label"/>)",
         "mm: sidechain Component label doesn't control a parameter."},
        {R"(<src title="src0" activated="nobody"/>)", "mm: activated Component nobody not found."},
        {R"(<src title="src0" amount="nobody"/>)", "mm: Amount Component nobody not found."},
    };
    for (const auto& c : controls)
    {
        const std::string error =
            BuildError(Components(),
                       Manager("", false, c.src + PlainSources(1) + sources.substr(sources.find("<dest"))));
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << "\n got: " << error;
    }
}

TEST_F(ModulationManagerTest, GroupListsAreEvaluatedPieceByPieceAndMayBeEmpty)
{
    const std::string children =
        PlainSources() + PlainDests(0) +
        R"(<misc title="label" group="1 - 3"/><misc title="amt1" group="2"/>)" +
        R"(<slot title="None" transfer-to-group="" slot="SetEnabled" type="int"/>)"
        R"(<slot title="Minus" transfer-to-group="-1.5,,7" slot="SetEnabled" type="int"/>)"
        R"(<slot title="Two" transfer-to-group="2.7" slot="SetEnabled" type="int"/>)"
        R"(<slot title="MinusTwo" transfer-to-group="-2" slot="SetEnabled" type="int"/>)";
    Reset();
    ASSERT_TRUE(Build(Components(), Manager("", false, children))) << mBuilder->GetLastError();
    auto* manager = ActionAs<ModulationManager>("mm");
    ASSERT_NE(manager, nullptr);
    // Calls with 0 disable whatever they reach, so the order below counts: the label must stay
    // enabled until MinusTwo, the first call meant for it.
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int>(*manager, "None", 0))) << "registered, reaching nobody";
    EXPECT_TRUE(Component("label")->isEnabled());
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int>(*manager, "Minus", 0)));
    EXPECT_TRUE(Component("label")->isEnabled()) << "-1.5 is group -1, not -2";
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int>(*manager, "Two", 0)));
    EXPECT_FALSE(Component("amt1")->isEnabled()) << "2.7 is group 2";
    EXPECT_TRUE(Component("label")->isEnabled());
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int>(*manager, "MinusTwo", 0)));
    EXPECT_FALSE(Component("label")->isEnabled()) << "the misc group 1 - 3";
}

// Two misc members (the knobs amt0 and amt1) in group 7 feed one combined
// signal; the test fires their value signals itself.
class ModulationCombineTest : public ModulationManagerTest
{
protected:
    // A failed ASSERT leaves just this helper and not the calling test. The manager is built anew
    // on each call, so nothing remembered about the members carries over to the next case.
    void BuildCombined(const char* combine)
    {
        const std::string children =
            Children() + R"(<misc title="amt0" group="7"/><misc title="amt1" group="7"/>)" +
            R"(<signal title="Both" from-group="7" signal="DiscreteParameterValueChanged" type="int" combine=")" +
            combine + R"("/>)";
        Reset();
        ASSERT_TRUE(Build(Components(), Manager("", false, children))) << mBuilder->GetLastError();
        auto* manager = ActionAs<ModulationManager>("mm");
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(DeclarativeUI::SignalConnector(manager, ActionAs<Probe>("p")).Connect("Both", "Int"));
        mJournal.clear();
    }

    // Fires the member's own signal, found by name, as the widget would on a change. The entry
    // holds a pointer to the signal in a boost::any, so the cast has to name its exact type: one
    // int and no result.
    void Emit(const char* member, int value)
    {
        DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(Component(member)->GetSignal("DiscreteParameterValueChanged", entry)) << member;
        (*boost::any_cast<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>*>(entry.value))(value);
    }
};

// A member counts as on when its last value is above 0. The manager sends the combined result only
// when it differs from the one sent before; the first result is sent in either mode, even when it
// is 0.
TEST_F(ModulationCombineTest, CombinedSignalsEmitOnlyWhenTheResultChanges)
{
    const struct
    {
        const char* combine;
        // With Or, amt0 = 0 sends the first 0, amt1 = 1 sends 1, amt1 = 2 changes nothing, amt1 =
        // 0 sends 0, and amt0 = -3 is still off. With And, amt0 = 1 sends 0, since amt1 has not
        // been heard and counts as off; then amt1 = 1 sends 1, 5 changes nothing, and amt0 = -1
        // sends 0.
        std::vector<std::pair<const char*, int>> emissions;
        Journal expected;
    } cases[] = {
        {"Or",
         {{"amt0", 0}, {"amt1", 1}, {"amt1", 2}, {"amt1", 0}, {"amt0", -3}},
         {"p.Int 0", "p.Int 1", "p.Int 0"}},
        {"And", {{"amt0", 1}, {"amt1", 1}, {"amt1", 5}, {"amt0", -1}}, {"p.Int 0", "p.Int 1", "p.Int 0"}},
    };
    for (const auto& c : cases)
    {
        BuildCombined(c.combine);
        for (const auto& [member, value] : c.emissions)
            Emit(member, value);
        EXPECT_EQ(TakeJournal(), c.expected) << c.combine;
    }
}

// The button colour follows a change in the amount block for whichever destination it is, the
// signal only one for the current destination. Ids 99 and 130 lie just outside the block and must
// cause neither.
TEST_F(ModulationManagerTest, AmountFeedbackReadsOnlyItsOwnBlock)
{
    ModulationManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    SelectDest(2);
    mJournal.clear();
    const int first = static_cast<int>(kFirstAmount);
    const struct
    {
        int id;
        float value;
        int colouredSource; // -1: none
        Journal journal;
    } cases[] = {
        {first - 1, 0.7f, -1, {}},
        {first + kSrcs * kDests, 0.7f, -1, {}},
        // Destination 2, source 1: the current destination reports it.
        {static_cast<int>(Cell(kFirstAmount, 1, 2)), 0.7f, 1, {"p.IntInt 1 1"}},
        // Another destination colours but stays silent.
        {static_cast<int>(Cell(kFirstAmount, 3, 4)), 0.7f, 3, {}},
    };
    for (const auto& c : cases)
    {
        // Black is neither of the manager's two colours, so a button that the slot leaves alone
        // can be told from one reset to the default.
        for (int s = 0; s < kSrcs; ++s)
            Widget<ButtonControlled>("src" + std::to_string(s))
                ->SetTextColours(juce::Colours::black, juce::Colours::black, juce::Colours::black);
        EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int_float>(*manager, "SrcAmountChanged", c.id, c.value)));
        for (int s = 0; s < kSrcs; ++s)
            EXPECT_EQ(OffColour(s), s == c.colouredSource ? kAssignedColour : 0xFF000000u)
                << c.id << " " << s;
        EXPECT_EQ(TakeJournal(), c.journal) << c.id;
    }
    // The modulable buttons' neutral amount is 0: exactly 0 is the default colour.
    EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int_float>(
        *manager, "SrcAmountChanged", static_cast<int>(Cell(kFirstAmount, 1, 2)), 0.0f)));
    EXPECT_EQ(OffColour(1), kDefaultColour);
    EXPECT_EQ(TakeJournal(), (Journal{"p.IntInt 0 1"}));
}

// A side-chain cell may mark another source than its own, so a change on the current destination
// reports all five, whichever source's cell it was. Changes for another destination or below the
// slot's block stay silent.
TEST_F(ModulationManagerTest, SidechainChangesReportEverySourceOfTheCurrentDestinationOnly)
{
    ModulationManager* manager = BuildManager("", true);
    ASSERT_NE(manager, nullptr) << mBuilder->GetLastError();
    SelectDest(2);
    mJournal.clear();
    for (const char* slot : {"SrcSCChanged", "SrcSCAmountChanged"})
    {
        // Each slot is tested with ids of its own block: 400 for the choice of a source, 500 for
        // its amount.
        const std::uint32_t first =
            std::string(slot) == "SrcSCChanged" ? kFirstSidechain : kFirstSidechainAmount;
        EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int_float>(*manager, slot,
                                                               static_cast<int>(Cell(first, 0, 3)), 0.5f)));
        EXPECT_TRUE(TakeJournal().empty()) << slot << ": another destination";
        EXPECT_TRUE(
            (CallSlot<DeclarativeUI::e_void_int_float>(*manager, slot, static_cast<int>(first) - 1, 0.5f)));
        EXPECT_TRUE(TakeJournal().empty()) << slot << ": below the block";
        // For the block at 400 this is 400 + 2 * 5 + 4 = 414, a cell of the selected destination
        // 2.
        EXPECT_TRUE((CallSlot<DeclarativeUI::e_void_int_float>(*manager, slot,
                                                               static_cast<int>(Cell(first, 4, 2)), 0.5f)));
        EXPECT_EQ(TakeJournal().size(), static_cast<std::size_t>(kSrcs)) << slot << ": every source";
    }
}

} // namespace
