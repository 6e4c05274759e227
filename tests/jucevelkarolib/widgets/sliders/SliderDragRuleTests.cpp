// The features that change how a drag or a reset lands: a sensitivity that
// follows the value, bounds that follow other parameters, a reset value of
// the slider's own, snapping to steps and a copy made at the release.
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

#include <cmath>

namespace SliderTest
{
namespace
{

class SliderDragRuleTest : public SliderFixture
{
protected:
    ISlider* Knob(const std::string& type, const std::string& extra, const std::string& children = "")
    {
        return Build("<softknob title='s' x='0' y='0' w='100' h='100' param='1' unbounded-drag='0' type='" +
                     type + "' " + extra + ">" + children + "</softknob>");
    }
    void Drag(ISlider& slider, float fromY, float toY)
    {
        const int left = juce::ModifierKeys::leftButtonModifier;
        slider.mouseDown(MouseAt(slider, 50, fromY, left));
        slider.mouseDrag(MouseAt(slider, 50, toY, left, 50, fromY, true));
        slider.mouseUp(MouseAt(slider, 50, toY, 0, 50, fromY, true));
    }
    std::string BuildError(const std::string& xml)
    {
        ResetTree();
        ToolkitTest::Xml document("<components>" + xml + "</components>");
        try
        {
            mBuilder->BuildComponentsNode(*document.Root(), *mRoot, 0);
        }
        catch (const Velkaro::CException& error)
        {
            return error.what();
        }
        return {};
    }
};

TEST_F(SliderDragRuleTest, MappedSensitivityFollowsTheValueOrItsDistanceFromTheDefault)
{
    struct Case
    {
        const char* label;
        std::string extra;
        float defaultValue;
        bool resettable;
        float value;
        int mods;
        float expected;
    };
    const std::string range = "min-sensitivity='0.001' max-sensitivity='0.01' sensitivity-mapping='linear' ";
    const std::string bipolar = range + "bipolar-sensitivity='1' ";
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    const Case cases[] = {
        {"defaults", "", 0.5f, true, 0.3f, 0, 0.004f},
        {"defaults, fine", "", 0.5f, true, 0.3f, ctrl, 0.00025f},
        {"defaults, fine with the right button", "", 0.5f, true, 0.3f,
         juce::ModifierKeys::rightButtonModifier, 0.00025f},
        {"range at 0", range, 0.5f, true, 0.0f, 0, 0.001f},
        {"range at 0.5", range, 0.5f, true, 0.5f, 0, 0.0055f},
        {"range at 1", range, 0.5f, true, 1.0f, 0, 0.01f},
        {"bipolar at the default", bipolar, 0.5f, true, 0.5f, 0, 0.001f},
        {"bipolar below", bipolar, 0.5f, true, 0.25f, 0, 0.0055f},
        {"bipolar above", bipolar, 0.5f, true, 0.75f, 0, 0.0055f},
        {"bipolar at 0", bipolar, 0.5f, true, 0.0f, 0, 0.01f},
        {"bipolar at 1", bipolar, 0.5f, true, 1.0f, 0, 0.01f},
        {"bipolar, low default, below", bipolar, 0.2f, true, 0.1f, 0, 0.0055f},
        {"bipolar, low default, above", bipolar, 0.2f, true, 0.6f, 0, 0.0055f},
        {"bipolar without a default", bipolar, 0.5f, false, 0.5f, 0, 0.0055f},
        {"bipolar reversed, at the default", bipolar + "reverse='1'", 0.2f, true, 0.2f, 0, 0.001f},
        {"bipolar at a default of 1", bipolar, 1.0f, true, 1.0f, 0, 0.001f},
        {"falling", "min-sensitivity='0.01' max-sensitivity='0.001' sensitivity-mapping='linear'", 0.5f, true,
         1.0f, 0, 0.001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1] = SliderParam{};
        mTable.params[1].defaultValue = c.defaultValue;
        mTable.params[1].resettable = c.resettable;
        mTable.params[1].value = c.value;
        ISlider* slider = Knob("mapped_sensitivity", c.extra);
        ASSERT_NE(slider, nullptr);
        const float step = slider->GetDragStep(MouseAt(*slider, 50, 50, c.mods), 1);
        EXPECT_TRUE(std::isfinite(step));
        EXPECT_NEAR(step, c.expected, 1e-6f);
    }
}

TEST_F(SliderDragRuleTest, SensitivityAndConstraintElementsAreRefusedWithTheirTexts)
{
    struct Case
    {
        std::string xml;
        const char* message;
    };
    const Case cases[] = {
        {"<softknob title='s' param='1' type='mapped_sensitivity' min-sensitivity='0'/>",
         "(s) WithMappedSensitivity: Invalid min sensitivity"},
        {"<softknob title='s' param='1' type='mapped_sensitivity' min-sensitivity='-1'/>",
         "(s) WithMappedSensitivity: Invalid min sensitivity"},
        {"<softknob title='s' param='1' type='mapped_sensitivity' max-sensitivity='0'/>",
         "(s) WithMappedSensitivity: Invalid max sensitivity"},
        {"<softknob title='s' param='1' type='constrained'/>",
         "(s) WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" or "
         "\"constrain-lower\""},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildError(c.xml);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.xml << "\n gave: " << error;
        EXPECT_EQ(mBuilder->FindComponent("s"), nullptr) << c.xml;
    }
}

TEST_F(SliderDragRuleTest, ConstrainedDragsStayBetweenTheBoundParameters)
{
    struct Case
    {
        const char* label;
        std::string extra;
        std::string children;
        float lower;
        float upper;
        float from;
        float pixels; // upward
        float expected;
    };
    const std::string both = "<multiple_params param='2' title='constrain-lower'/>"
                             "<multiple_params param='3' title='constrain-upper'/>";
    const Case cases[] = {
        {"lower only, down", "constrain-lower-margin='0.05'",
         "<multiple_params param='2' title='constrain-lower'/>", 0.3f, 0.0f, 0.5f, -200.0f, 0.35f},
        {"lower only, up", "constrain-lower-margin='0.05'",
         "<multiple_params param='2' title='constrain-lower'/>", 0.3f, 0.0f, 0.5f, 400.0f, 1.0f},
        {"upper with margin", "constrain-upper-margin='0.1'",
         "<multiple_params param='3' title='constrain-upper'/>", 0.0f, 0.6f, 0.2f, 400.0f, 0.5f},
        {"crossing bounds give the lower", "", both, 0.7f, 0.4f, 0.5f, 25.0f, 0.7f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].value = c.from;
        mTable.params[2].value = c.lower;
        mTable.params[3].value = c.upper;
        ISlider* slider = Knob("constrained", c.extra, c.children);
        ASSERT_NE(slider, nullptr);
        Drag(*slider, 300.0f, 300.0f - c.pixels);
        EXPECT_NEAR(mTable.params[1].value, c.expected, 1e-5f);
        EXPECT_TRUE(mTable.Balanced());
    }
}

TEST_F(SliderDragRuleTest, TheBoundParameterItselfMovesFreely)
{
    mTable.params[1].value = 0.2f;
    mTable.params[3].value = 0.6f;
    ISlider* slider = Knob("constrained", "constrain-upper-margin='0.1'",
                           "<multiple_params param='3' title='constrain-upper'/>");
    ASSERT_NE(slider, nullptr);
    EXPECT_NEAR(slider->ComputeDragValue(3, 0.6f, 0.3f).value, 0.9f, 1e-6f) << "not held by its own bound";
    EXPECT_NEAR(slider->ComputeDragValue(1, 0.2f, 0.6f).value, 0.5f, 1e-6f);
}

TEST_F(SliderDragRuleTest, ACustomResetValueReplacesTheDefaultWhileSwitchedOn)
{
    struct Case
    {
        const char* label;
        std::string extra;
        int useCustomReset; // -2: slot not called
        int mods;
        float expected;
    };
    const Case cases[] = {
        {"custom value", "custom-reset-value='0.3'", -2, 0, 0.3f},
        {"switched off with 0", "custom-reset-value='0.3'", 0, 0, 0.5f},
        {"switched off with a negative", "custom-reset-value='0.3'", -4, 0, 0.5f},
        {"switched on with 1", "custom-reset-value='0.3'", 1, 0, 0.3f},
        {"reversed", "custom-reset-value='0.3' reverse='1'", -2, 0, 0.7f},
        // Ctrl leaves the double-click to the view, which keeps the value.
        {"ctrl held", "custom-reset-value='0.3'", -2, juce::ModifierKeys::ctrlModifier, 0.9f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].value = 0.9f;
        mTable.params[1].defaultValue = 0.5f;
        mTable.log.clear();
        ISlider* slider = Knob("customreset", c.extra);
        ASSERT_NE(slider, nullptr);
        if (c.useCustomReset != -2)
        {
            Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry slot;
            ASSERT_TRUE(slider->GetSlot("UseCustomReset", slot));
            using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_int;
            boost::any_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf<e_void_int>>(slot.value)(
                c.useCustomReset);
        }
        slider->mouseDoubleClick(MouseAt(*slider, 50, 50, c.mods));
        EXPECT_NEAR(mTable.params[1].value, c.expected, 1e-5f);
        EXPECT_TRUE(mTable.Balanced());
    }
    // A parameter without a default of its own is not reset at all.
    ResetTree();
    mTable.params[1].value = 0.9f;
    mTable.params[1].resettable = false;
    ISlider* fixed = Knob("customreset", "custom-reset-value='0.3'");
    ASSERT_NE(fixed, nullptr);
    fixed->mouseDoubleClick(MouseAt(*fixed, 50, 50));
    EXPECT_NEAR(mTable.params[1].value, 0.9f, 1e-5f);
    mTable.params[1].resettable = true;
    // Left out, the custom value is the middle, whatever the parameter's default.
    ResetTree();
    mTable.params[1].value = 0.9f;
    mTable.params[1].defaultValue = 0.2f;
    ISlider* slider = Knob("customreset", "");
    ASSERT_NE(slider, nullptr);
    slider->mouseDoubleClick(MouseAt(*slider, 50, 50));
    EXPECT_NEAR(mTable.params[1].value, 0.5f, 1e-5f);
}

TEST_F(SliderDragRuleTest, DiscretizationSnapsOnlyFromTwoStepsAndFollowsItsSlot)
{
    struct Case
    {
        const char* label;
        std::string extra;
        int slotSteps; // -2: slot not called
        float start;
        float delta;
        float expected;
    };
    const Case cases[] = {
        {"absent", "", -2, 0.0f, 0.3f, 0.3f},
        {"zero", "steps='0'", -2, 0.0f, 0.3f, 0.3f},
        {"one", "steps='1'", -2, 0.0f, 0.3f, 0.3f},
        {"two below half", "steps='2'", -2, 0.0f, 0.49f, 0.0f},
        {"two past half", "steps='2'", -2, 0.0f, 0.51f, 1.0f},
        {"switched off by the slot", "steps='2'", 0, 0.0f, 0.3f, 0.3f},
        {"five by the slot", "", 5, 0.0f, 0.3f, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1] = SliderParam{};
        ISlider* slider = Knob("discretized", c.extra);
        ASSERT_NE(slider, nullptr);
        if (c.slotSteps != -2)
        {
            Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry slot;
            ASSERT_TRUE(slider->GetSlot("SetNbDiscretizationSteps", slot));
            using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_int;
            boost::any_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf<e_void_int>>(slot.value)(
                c.slotSteps);
        }
        EXPECT_NEAR(slider->ComputeDragValue(1, c.start, c.delta).value, c.expected, 1e-5f);
    }
}

TEST_F(SliderDragRuleTest, AReleaseNotifierResetsTheCopyThenItsOwnParameterOnDoubleClick)
{
    mTable.params[1].value = 0.9f;
    mTable.params[1].defaultValue = 0.3f;
    mTable.params[2].value = 0.9f;
    mTable.params[2].defaultValue = 0.6f;
    ISlider* slider =
        Knob("mouseupnotifier", "reverse='1'", "<multiple_params param='2' title='secondary'/>");
    ASSERT_NE(slider, nullptr);
    slider->mouseDoubleClick(MouseAt(*slider, 50, 50));
    EXPECT_NEAR(mTable.params[2].value, 0.3f, 1e-5f) << "the slider parameter's default, not its own";
    EXPECT_NEAR(mTable.params[1].value, 0.3f, 1e-5f);
    std::vector<std::string> writes;
    for (const auto& line : mTable.log)
        if (line[0] == 'S')
            writes.push_back(line.substr(0, 3));
    EXPECT_EQ(writes, (std::vector<std::string>{"S 2", "S 1"}));
    EXPECT_TRUE(mTable.Balanced());
}

} // namespace
} // namespace SliderTest
