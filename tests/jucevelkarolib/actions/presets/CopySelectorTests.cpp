/*
 * Drives a "copyselector" action, built from GUI XML over a row of icons, through its cycle: a
 * first click copies, a second one pastes and PasteDone ends the paste. Parameter writes, the two
 * trigger signals and the undo calls are checked through one shared log and the parameter table,
 * the icons through their text, mode, timer and visibility. An undo transaction spans the time
 * from the paste click to PasteDone, so the order of these calls matters in nearly every test.
 * Other tests cover linked slots, a destroyed icon, selections outside the row and the creation
 * errors.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/presets/CopySelector.h"
#include "jucevelkarolib/src/widgets/buttons/CopyIcon.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::CopyIcon;
using Velkaro::JuceVelkaroLib::CopySelector;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Four icons over slots 1..4: parameter 1 the selection (five items), 2..5
// one per icon, 6..9 the link flags of slots 1..4.
class CopySelectorTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Five items give steps of a quarter in the normalised value: slot 3 is 3 / 4 = 0.75, and
        // "none" is 0.
        mTable.parameters[1] = WidgetParam{"selection", {"none", "1", "2", "3", "4"}};
        for (std::uint32_t id = 2; id <= 9; ++id)
            mTable.parameters[id] = WidgetParam{"p" + std::to_string(id)};
    }

    // Each icon's index equals the number in its title. The extra "label" is a component that
    // exists but is no CopyIcon, which one of the declaration errors needs.
    static std::string Icons()
    {
        std::string xml;
        for (int i = 1; i <= 4; ++i)
            xml += R"(<copyicon title="icon)" + std::to_string(i) + R"(" x=")" + std::to_string(30 * i) +
                   R"(" y="0" w="20" h="20" index=")" + std::to_string(i) + R"("/>)";
        return xml + R"(<smartcomponent title="label" x="0" y="40" w="20" h="20"/>)";
    }

    CopySelector* BuildWith(const std::string& attributes, const std::string& children, int params = 9)
    {
        // The old builder goes before the root it points to is replaced. Any selector from an
        // earlier call dies with it, so a test has to use the pointer returned last. After a
        // failed build the new builder stays, so that its last error can be read.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->mPresetManager = &mPresets;
        std::string list;
        // The position in this list gives a parameter its role: first the selection, then one per
        // icon, then the link flags. A smaller count leaves out the last ones.
        for (int id = 1; id <= params; ++id)
            list += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        if (!Build(Icons(), R"(<copyselector title="cs" nb-components="4" )" + attributes + ">" + list +
                                children + "</copyselector>"))
            return nullptr;
        auto* selector = dynamic_cast<CopySelector*>(mBuilder->GetShared().mActions.at("cs"));
        UI::SignalSlotEntry entry;
        for (const char* name : {"TrigCopy", "TrigPaste"})
            if (selector != nullptr && selector->GetSignal(name, entry))
                boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
                    ->connect([this, name] { mTable.log.push_back(name); });
        return selector;
    }

    static std::string AllIcons()
    {
        std::string xml;
        for (int i = 1; i <= 4; ++i)
            xml += R"(<component name="icon)" + std::to_string(i) + R"("/>)";
        return xml;
    }

    // Calls the selector's handler directly with a made-up mouse event, 5 pixels inside the 20
    // pixel icon, so no real mouse input is needed.
    void Click(const std::string& icon, CopySelector& selector)
    {
        auto* component = Component(icon);
        selector.ComponentClicked(component, MouseAt(*component, 5.0f, 5.0f));
    }

    std::vector<float> PerIcon()
    {
        return {mTable.parameters[2].value, mTable.parameters[3].value, mTable.parameters[4].value,
                mTable.parameters[5].value};
    }

    FakePresetManager mPresets{mTable.log};
};

TEST_F(CopySelectorTest, DeclarationErrors)
{
    // The last case declares three parameters where four icons need the selection plus one each, 1
    // + 4 = 5. The link flags are not part of that minimum.
    const struct
    {
        std::string children;
        int params;
        std::string message;
    } cases[] = {
        {R"(<component name="nobody"/>)", 9, "[Copy Selector] Component nobody does not exist."},
        {R"(<component name="label"/>)", 9, "[Copy Selector] Component label is not an CopyIcon."},
        {R"(<component/>)", 9, "[Copy Selector] cs: a component has no name."},
        {AllIcons(), 3, "[Copy Selector] cs: 4 icons need at least 5 parameters, got 3."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(BuildWith("", c.children, c.params), nullptr);
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(CopySelectorTest, TwoClicksCopyAndPasteAsOneUndoStep)
{
    // The raw strings use the delimiter x because the transaction name ends in a bracket followed
    // by a quote, which would close a plain raw string early.
    CopySelector* selector =
        BuildWith(R"x(transaction_name="Paste on @ (@)" copy-text="copy" copied-text="copied" )x"
                  R"x(paste-text="paste")x",
                  AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(Widget<CopyIcon>("icon1")->GetText(), "copy");
    mTable.log.clear();
    Click("icon3", *selector);
    // Third of the items 0 to 4, so 3 / 4. Only the third per-icon parameter is on, and the
    // selector is armed: the next click on another icon pastes.
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.75f);
    EXPECT_EQ(PerIcon(), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(selector->GetState(), CopySelector::State::kArmed);
    EXPECT_EQ(Widget<CopyIcon>("icon3")->GetText(), "copied");
    EXPECT_EQ(Widget<CopyIcon>("icon1")->GetText(), "paste");
    EXPECT_TRUE(Widget<CopyIcon>("icon3")->IsFlashing());
    EXPECT_EQ(Widget<CopyIcon>("icon2")->GetMode(), 1);
    ASSERT_FALSE(mTable.log.empty());
    EXPECT_EQ(mTable.log.back(), "TrigCopy");

    mTable.log.clear();
    Click("icon2", *selector);
    // The transaction stays open after the click, so that changes made until PasteDone belong to
    // the same undo step. "TrigPaste" is the last line in the log, so the step was begun before
    // the signal went out.
    EXPECT_TRUE(selector->IsTransactionOpen());
    EXPECT_EQ(mTable.log.back(), "TrigPaste");
    EXPECT_NE(std::find(mTable.log.begin(), mTable.log.end(), "undo begin"), mTable.log.end());
    mTable.parameters[7].value = 0.25f; // the paste itself, elsewhere
    selector->PasteDone();
    EXPECT_FALSE(selector->IsTransactionOpen());
    EXPECT_NE(std::find(mTable.log.begin(), mTable.log.end(), "undo end"), mTable.log.end());
    EXPECT_EQ(selector->GetState(), CopySelector::State::kIdle);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.0f);
    EXPECT_EQ(PerIcon(), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(Widget<CopyIcon>("icon2")->GetMode(), 0);
}

TEST_F(CopySelectorTest, LinkedSlotsArePastedTogether)
{
    CopySelector* selector = BuildWith("", AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    // The link flag of a slot is parameter slot + 5, so 7 links slot 2 and 9 links slot 4.
    mBuilder->Change(7, 1.0f);
    mBuilder->Change(9, 1.0f);
    EXPECT_TRUE(selector->IsLinked(2));
    EXPECT_TRUE(selector->IsLinked(4));
    EXPECT_FALSE(selector->IsLinked(0)) << "no slot 0";
    EXPECT_FALSE(selector->IsLinked(5)) << "no slot 5";
    Click("icon1", *selector);
    Click("icon2", *selector);
    EXPECT_EQ(PerIcon(), (std::vector<float>{0, 1, 0, 1}));
    // The clicks may have left these timers running. Stopped here, a running timer after PasteDone
    // can only have been started by it, for icon 4 too, which was never clicked.
    for (const char* icon : {"icon2", "icon4"})
        Widget<CopyIcon>(icon)->stopTimer();
    selector->PasteDone();
    EXPECT_TRUE(Widget<CopyIcon>("icon2")->isTimerRunning());
    EXPECT_TRUE(Widget<CopyIcon>("icon4")->isTimerRunning());
}

TEST_F(CopySelectorTest, AnUndoStepLeftOpenIsClosedByTheNextClickOrTheDestructor)
{
    CopySelector* selector = BuildWith("", AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    const auto count = [this](const char* line)
    { return std::count(mTable.log.begin(), mTable.log.end(), std::string(line)); };
    // The first click copies, the second opens a step, and the third closes that step and opens
    // its own: two begins and one end. Destroying the builder then has to add the second end, or
    // the history would be left with an open transaction.
    Click("icon1", *selector);
    Click("icon2", *selector);
    Click("icon3", *selector); // a second target before "PasteDone"
    EXPECT_EQ(count("undo begin"), 2);
    EXPECT_EQ(count("undo end"), 1);
    EXPECT_TRUE(mPresets.mUndo.IsTransactionOpen());
    mBuilder.reset();
    EXPECT_EQ(count("undo end"), 2);
    EXPECT_FALSE(mPresets.mUndo.IsTransactionOpen());
}

TEST_F(CopySelectorTest, ADestroyedIconMakesTheRowForgotten)
{
    CopySelector* selector = BuildWith(R"(copy-text="c" copied-text="d" paste-text="p")", AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    // Losing one icon empties the whole row, so the count is 0 and not 3. The click and the
    // PasteDone that follow check that the selector then does nothing with the icons that are
    // left.
    mRoot->RemoveAttachedComponent(Component("icon4"));
    EXPECT_EQ(selector->GetIconCount(), 0u);
    Click("icon1", *selector);
    EXPECT_EQ(Widget<CopyIcon>("icon1")->GetText(), "c") << "no longer driven";
    selector->PasteDone();
}

TEST_F(CopySelectorTest, PasteDoneFlashesThePastedIconsAndHidesTheOthers)
{
    const struct
    {
        std::string attributes;
        std::vector<std::uint32_t> linkParams; // set before the paste
        int stateThree;                        // icon in display state 3, 0: none
        std::vector<bool> flashing;
        std::vector<bool> visible;
    } cases[] = {
        // Into icon 3, not linked: only 3 flashes; 4 is in state 3 and stays.
        {R"(show-on-copy="1")", {}, 4, {false, false, true, false}, {false, false, true, true}},
        // Icon 3 linked with 1: every linked icon flashes and none is hidden.
        {R"(show-on-copy="1")", {6, 8}, 0, {true, false, true, false}, {true, false, true, false}},
        // Without show-on-copy nothing is hidden.
        {"", {}, 0, {false, false, true, false}, {true, true, true, true}},
    };
    for (const auto& c : cases)
    {
        // The table outlives each build and link flags are read when the selector is built, so
        // flags set by the case before would still count here.
        for (std::uint32_t id = 6; id <= 9; ++id)
            mTable.parameters[id].value = 0.0f;
        CopySelector* selector = BuildWith(c.attributes, AllIcons());
        ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
        for (std::uint32_t id : c.linkParams)
            mBuilder->Change(id, 1.0f);
        // Set before the clicks, so state 3 has to last through the copy and the paste for the
        // icon to stay visible.
        if (c.stateThree != 0)
            Widget<CopyIcon>("icon" + std::to_string(c.stateThree))->UpdateStatus(c.stateThree - 1, 3);
        Click("icon2", *selector);
        Click("icon3", *selector);
        for (int i = 1; i <= 4; ++i)
            Widget<CopyIcon>("icon" + std::to_string(i))->stopTimer();
        selector->PasteDone();
        for (int i = 1; i <= 4; ++i)
        {
            auto* icon = Widget<CopyIcon>("icon" + std::to_string(i));
            EXPECT_EQ(icon->isTimerRunning(), c.flashing[static_cast<std::size_t>(i - 1)])
                << c.attributes << " icon " << i;
            EXPECT_EQ(icon->isVisible(), c.visible[static_cast<std::size_t>(i - 1)])
                << c.attributes << " icon " << i;
        }
        EXPECT_EQ(selector->GetState(), CopySelector::State::kIdle);
    }
}

TEST_F(CopySelectorTest, ResetToFirstIndexZeroKeepsTheDestinationSelected)
{
    // With the reset off, PasteDone still returns to idle, but index 3 and its 0.75 stay selected
    // instead of going back to 0.
    CopySelector* selector = BuildWith(R"(reset-to-first-index="0")", AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    Click("icon1", *selector);
    Click("icon3", *selector);
    selector->PasteDone();
    EXPECT_EQ(selector->GetCurrentIndex(), 3u);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.75f);
    EXPECT_EQ(PerIcon(), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(selector->GetState(), CopySelector::State::kIdle);
}

TEST_F(CopySelectorTest, ATransactionTheSelectorDidNotOpenIsLeftOpen)
{
    CopySelector* selector = BuildWith("", AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    Click("icon1", *selector);
    // Opened between the two clicks, so the paste click finds a transaction already running. The
    // selector then opens none of its own, and PasteDone must not end one it does not own.
    mPresets.mUndo.BeginTransaction("someone else's", true);
    mTable.log.clear();
    Click("icon2", *selector);
    EXPECT_FALSE(selector->IsTransactionOpen());
    selector->PasteDone();
    EXPECT_TRUE(mPresets.mUndo.IsTransactionOpen());
    EXPECT_EQ(std::count(mTable.log.begin(), mTable.log.end(), std::string("undo end")), 0);
}

TEST_F(CopySelectorTest, SelectionsOutsideTheRowAreIgnored)
{
    CopySelector* selector = BuildWith(R"(show-on-copy="1")", AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    // "PasteDone" with nothing selected only returns to copying.
    for (int i = 1; i <= 4; ++i)
        Widget<CopyIcon>("icon" + std::to_string(i))->setVisible(true);
    selector->PasteDone();
    for (int i = 1; i <= 4; ++i)
    {
        EXPECT_FALSE(Widget<CopyIcon>("icon" + std::to_string(i))->IsFlashing()) << i;
        EXPECT_TRUE(Widget<CopyIcon>("icon" + std::to_string(i))->isVisible()) << i;
    }
    EXPECT_EQ(selector->GetState(), CopySelector::State::kIdle);
    // With five items, index 7 would come to 7 / 4 = 1.75; the parameter must stop at 1.
    selector->SelectIndex(7);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 1.0f) << "the selection parameter stays normalised";

    // A row of three whose last icon is numbered 4: its clicks name no slot.
    selector =
        BuildWith("", R"(<component name="icon1"/><component name="icon2"/><component name="icon4"/>)");
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    mTable.log.clear();
    // The row has three slots and this icon carries index 4, so the click must neither write a
    // parameter nor arm the selector.
    Click("icon4", *selector);
    EXPECT_TRUE(mTable.log.empty()) << mTable.log.front();
    EXPECT_EQ(selector->GetState(), CopySelector::State::kIdle);
}

// Linked slots are selected together only for the paste: the copy click
// selects its own slot alone.
TEST_F(CopySelectorTest, TheCopyClickSelectsALinkedSlotAlone)
{
    CopySelector* selector = BuildWith("", AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    mBuilder->Change(7, 1.0f);
    mBuilder->Change(9, 1.0f);
    // Slots 2 and 4 are linked as in the paste test, yet only slot 2 lights up here, where the
    // paste there gave 0, 1, 0, 1.
    Click("icon2", *selector);
    EXPECT_EQ(PerIcon(), (std::vector<float>{0, 1, 0, 0}));
}

TEST_F(CopySelectorTest, AnyLinkFlagAboveZeroLinksItsSlot)
{
    CopySelector* selector = BuildWith("", AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    // Linked and unlinked values alternate, so each case has to change the answer of the one
    // before. The test is "above zero", not "at least a half" or "not zero": 0.25 links and -0.5
    // does not.
    const struct
    {
        float flag;
        bool linked;
    } cases[] = {{0.25f, true}, {0.0f, false}, {1.0f, true}, {-0.5f, false}};
    for (const auto& c : cases)
    {
        mBuilder->Change(7, c.flag);
        EXPECT_EQ(selector->IsLinked(2), c.linked) << c.flag;
    }
}

TEST_F(CopySelectorTest, LinkFlagsSetBeforeTheEditorOpenedCount)
{
    // Written straight into the table with no notification, so the selector can only learn of it
    // by reading the flags while it is built. Parameter 8 is slot 3.
    mTable.parameters[8].value = 1.0f;
    CopySelector* selector = BuildWith("", AllIcons());
    ASSERT_NE(selector, nullptr) << mBuilder->GetLastError();
    EXPECT_TRUE(selector->IsLinked(3));
    EXPECT_FALSE(selector->IsLinked(2));
}

} // namespace
