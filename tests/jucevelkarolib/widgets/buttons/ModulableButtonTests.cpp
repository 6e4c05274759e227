/*
 * Checks a button that switches its own on/off parameter while unmodulated and a separate amount
 * parameter once modulation is assigned. The order of the bound parameters gives them their roles:
 * on/off first, amount second and an optional four-value feedback third. Tests build the button
 * from that list, click it, and compare the parameter table, the gesture log and the values sent
 * by the HasModulation signal, which the fixture collects.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/widgets/buttons/ModulableButton.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ModulableButton;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

class ModulableButtonTest : public WidgetFixture
{
protected:
    // The item lists matter to the binding checks: parameter 2 has the two values an amount needs,
    // 3 the four values feedback needs, and 4 has no list, so it is refused as an amount.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[1] = WidgetParam{"Retrig"};
        mTable.parameters[2] = WidgetParam{"Mod Amount", {"Off", "On"}};
        mTable.parameters[3] = WidgetParam{"Assigned", {"Off", "Not Assigned Off", "Not Assigned On", "On"}};
        mTable.parameters[4] = WidgetParam{"Continuous"};
    }

    static std::string Element(const std::vector<int>& params, const std::string& extra = "")
    {
        std::string text = R"(<modbutton title="mb" x="0" y="0" w="40" h="20" )" + extra + ">";
        for (int id : params)
            text += R"(<multiple_params param=")" + std::to_string(id) + R"(" title="p)" +
                    std::to_string(id) + R"("/>)";
        return text + "</modbutton>";
    }

    // Connects to HasModulation once the build is done, so mSignals holds nothing sent during the
    // build. The cast must name the exact signal type, since boost::any_cast throws on another
    // one. Returns null when the build fails.
    ModulableButton* BuildButton(const std::vector<int>& params, const std::string& extra = "")
    {
        if (!Build(Element(params, extra)))
            return nullptr;
        auto* button = Widget<ModulableButton>("mb");
        UI::SignalSlotEntry entry;
        if (button != nullptr && button->GetSignal("HasModulation", entry))
            boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
                ->connect([this](int value) { mSignals.push_back(value); });
        return button;
    }

    static void Click(ModulableButton& button)
    {
        button.mouseDown(MouseAt(button, 5.0f, 5.0f));
        button.mouseUp(MouseAt(button, 5.0f, 5.0f));
    }

    std::vector<int> mSignals;
};

TEST_F(ModulableButtonTest, BindingsAreChecked)
{
    struct Case
    {
        std::vector<int> params;
        const char* message;
    };
    // The cases are one parameter too few, an amount without two values, and a feedback parameter
    // with two values instead of four. "Mod Amount" in the second message is the role, as the
    // refused parameter is called Continuous.
    const Case cases[] = {
        {{1}, "ModulableButton need a param for the on/off value and a param for the modulation."},
        {{1, 4}, "ModulableButton: Mod Amount must be a On/Off parameter."},
        {{1, 2, 2},
         "ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned Off, Note "
         "Assigned On, and On."},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(Element(c.params))) << c.message;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
    ModulableButton* button = BuildButton({1, 2}, R"(mod-color="FF112233")");
    ASSERT_NE(button, nullptr) << mBuilder->GetLastError();
    EXPECT_FALSE(button->HasFeedback());
    EXPECT_EQ(button->GetModulationColour().getARGB(), 0xFF112233u);
    // This is a position in the button's own parameter list, not a parameter id: id 2 sits at
    // index 1.
    EXPECT_EQ(button->GetAmountParamIdx(), 1);
    EXPECT_EQ(button->GetNeutralAmount(), 0.0f);
}

TEST_F(ModulableButtonTest, WhileModulatedClicksSwitchTheAmountNotTheButton)
{
    ModulableButton* button = BuildButton({1, 2});
    ASSERT_NE(button, nullptr) << mBuilder->GetLastError();
    Click(*button);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 1.0f) << "unmodulated, the button switches itself";
    mTable.log.clear();

    button->SetModulationAssigned(true);
    EXPECT_TRUE(button->IsModulated());
    Click(*button);
    EXPECT_FLOAT_EQ(mTable.parameters[2].value, 1.0f);
    Click(*button);
    EXPECT_FLOAT_EQ(mTable.parameters[2].value, 0.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 1.0f) << "the on/off parameter is left alone";
    // The whole log is compared, so the amount is written with plain sets and no begin or end
    // entries around them.
    EXPECT_EQ(mTable.log, (GestureLog{"set 2 1.000", "set 2 0.000"}));
    // Covers everything sent since the build, the first unmodulated click included, because the
    // list has not been cleared yet.
    EXPECT_EQ(mSignals, (std::vector<int>{0, 1, 0}));

    mSignals.clear();
    // SetModulationAssigned(true) has already put the button in state 1, so this call repeats the
    // current state.
    button->SetModulationState(1);
    EXPECT_TRUE(mSignals.empty()) << "the same state changes nothing";
    button->SetModulationState(0);
    EXPECT_EQ(mSignals, (std::vector<int>{0}));
    mTable.log.clear();
    // With the state back at 0, the click goes to the on/off parameter again and takes it from 1
    // to 0.
    Click(*button);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.0f);
}

TEST_F(ModulableButtonTest, AnUnmodulatedClickAnnouncesTheWrittenValueAsEveryBoundButtonDoes)
{
    ModulableButton* button = BuildButton({1, 2});
    ASSERT_NE(button, nullptr) << mBuilder->GetLastError();
    std::vector<std::pair<int, float>> announced;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(button->GetSignal("ParameterValueChangedWithParamId", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_int_float>*>(entry.value)
        ->connect([&](int id, float value) { announced.emplace_back(id, value); });
    Click(*button);
    Click(*button);
    EXPECT_EQ(announced, (std::vector<std::pair<int, float>>{{1, 1.0f}, {1, 0.0f}}));
    EXPECT_FLOAT_EQ(mTable.parameters[2].value, 0.0f) << "the amount is not the button's value";
}

TEST_F(ModulableButtonTest, MonostableButtonsSwitchTheAmountOnThePress)
{
    ModulableButton* button = BuildButton({1, 2}, R"(monostable="1")");
    ASSERT_NE(button, nullptr) << mBuilder->GetLastError();
    button->SetModulationState(1);
    button->mouseDown(MouseAt(*button, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(mTable.parameters[2].value, 1.0f);
    // The release must leave the amount alone: it was switched by the press and stays on, although
    // the button is monostable.
    button->mouseUp(MouseAt(*button, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(mTable.parameters[2].value, 1.0f);
}

TEST_F(ModulableButtonTest, AnEngineAssignmentDisablesTheButtonUntilModulated)
{
    ModulableButton* button = BuildButton({1, 2, 3});
    ASSERT_NE(button, nullptr) << mBuilder->GetLastError();
    EXPECT_TRUE(button->HasFeedback());
    EXPECT_TRUE(button->isEnabled());
    struct Case
    {
        float value;
        int state;
        bool enabled;
    };
    // With four items a value v selects item v * 3, rounded: 0.3 gives 0.9 and so 1, 0.6 gives 1.8
    // and so 2, 0.9 gives 2.7 and so 3. The two "Not Assigned" states disable the unmodulated
    // button, and the last case shows that it is enabled again.
    const Case cases[] = {{0.3f, 1, false}, {0.6f, 2, false}, {0.9f, 3, true}, {0.0f, 0, true}};
    for (const Case& c : cases)
    {
        mBuilder->Change(3, c.value);
        EXPECT_EQ(button->GetFeedbackState(), c.state);
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.state;
    }

    // Back to feedback state 1, which disables the button. The snapshot then lists just the on/off
    // parameter, with a note on what controls it.
    mBuilder->Change(3, 0.3f);
    std::vector<Velkaro::JuceVelkaroLib::ParamTooltipEntry> entries;
    button->CollectParamSnapshot(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].paramId, 1u);
    EXPECT_EQ(entries[0].text, "Off (Controlled by an ASSIGN source)");

    // Feedback is still in state 1 here: being modulated is enough to enable the button and to
    // drop the note from the tooltip text.
    button->SetModulationState(1);
    EXPECT_TRUE(button->isEnabled());
    // Written straight into the table without a notification, so the snapshot has to read the
    // value when it is asked.
    mTable.parameters[2].value = 1.0f;
    button->CollectParamSnapshot(entries);
    // The same vector is passed a second time without being cleared. Two entries, not three, show
    // that the call replaces the old contents.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Off");
    EXPECT_EQ(entries[1].paramId, 2u);
    EXPECT_EQ(entries[1].text, "On");
}

} // namespace
