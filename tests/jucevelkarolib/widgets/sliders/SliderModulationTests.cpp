// The modulation amount of a slider: its drag stops at the centre and where
// the modulated end meets the range, and its colour follows its slot.
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/widgets/sliders/SliderCreation.h"
#include "jucevelkarolib/src/widgets/sliders/SoftKnob.h"
#include "jucevelkarolib/src/widgets/sliders/WithModulationDisplay.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

namespace Velkaro::JuceVelkaroLib
{
// A knob that keeps what it is asked to draw along its track.
class AmountRecordingKnob : public SoftKnob
{
public:
    using SoftKnob::SoftKnob;
    // The arguments of one PaintValueSpan call, without the second colour.
    struct Span
    {
        juce::Colour colour;
        bool bothSides;
        float from;
        float length;
    };
    // Paints nothing and records the call instead, so a test can compare exact colours and
    // positions without reading pixels.
    void PaintValueSpan(juce::Graphics&, juce::Colour colour, juce::Colour, bool bothSides, float from,
                        float length) const override
    {
        spans.push_back({colour, bothSides, from, length});
    }
    // Mutable because the painting method that fills it is const. Calls add up until a test clears
    // it.
    mutable std::vector<Span> spans;
};
// A specialisation for SoftKnob does not apply to classes derived from it, so the recording knob
// needs its own, which takes over the members of SoftKnob's. It has to stand before the first use
// that would instantiate the general template for this knob.
template <> struct SliderViewTraits<AmountRecordingKnob> : SliderViewTraits<SoftKnob>
{
};
} // namespace Velkaro::JuceVelkaroLib

namespace SliderTest
{
namespace
{

// An amount of 0.5 is neutral; the distance from it, counted twice, is how far the modulation
// reaches from the base. So 0.75 reaches 0.5 upwards and 0.25 reaches 0.5 downwards.
constexpr std::uint32_t kAmountParam = 2;

// Builds softknobs of type modulation with the base on parameter 1 and the amount on parameter 2.
// Most tests build inside the tree and look at drag values, signals, tooltip lines or the
// parameter a gesture edits. The drawing tests use RecordingKnob, which puts the same feature on a
// knob that stores its spans. Table values are set before a knob is built, and
// SetModulationAssigned then plays the part of selecting a source.
class SliderModulationTest : public SliderFixture
{
protected:
    // Binds no activation parameter, so what is tested with this knob rests on the base and the
    // amount.
    ISlider* Knob(float base)
    {
        mTable.params[1].value = base;
        return Build("<softknob title='s' x='0' y='0' w='96' h='96' param='1' type='modulation'>"
                     "<multiple_params param='2' title='mod-amount'/></softknob>");
    }

    using Composed =
        Velkaro::JuceVelkaroLib::SliderTags::Modulation::Class<Velkaro::JuceVelkaroLib::AmountRecordingKnob>;
    // A modulation knob, outside the tree, that keeps the spans it draws;
    // parameter 3 is its activation.
    std::unique_ptr<ISlider> RecordingKnob(const std::string& extra)
    {
        // Kept in the fixture and not in a local, so the elements the knob is created from outlive
        // this call and the knob, which is a local of the test body. A second call replaces them,
        // so the earlier knob has to be gone by then.
        mKnobXml = std::make_unique<ToolkitTest::Xml>(
            "<softknob x='0' y='0' w='96' h='96' param='1' type='modulation' " + extra +
            "><multiple_params param='1'/><multiple_params param='2' title='mod-amount'/>"
            "<multiple_params param='3' title='mod-activated'/></softknob>");
        // Naming the construction function for Composed puts the modulation feature on top of the
        // recording knob, where a type read from the element would know nothing of that class. The
        // caller owns the result.
        return Velkaro::JuceVelkaroLib::CreateComposedSlider(
            &Velkaro::JuceVelkaroLib::ConstructComposedSlider<Composed>, true, *mKnobXml->Root(), "s",
            nullptr, mBuilder->GetShared());
    }
    std::unique_ptr<ToolkitTest::Xml> mKnobXml;
};

TEST_F(SliderModulationTest, AmountDragsHoldAtTheCentreAndAtTheRangesEnd)
{
    struct Case
    {
        const char* label;
        float base;
        float start;
        float delta;
        float expected;
        bool reanchor;
    };
    // The modulated end is the base plus twice the amount's distance from 0.5: on a base of 0.9 it
    // meets 1 at an amount of 0.55, on a base of 0.1 it meets 0 at 0.45. A hold uses up 0.075 of
    // the travel. From 0.6, a delta of -0.12 leads to 0.48, within the hold, and gives 0.5; a
    // delta of -0.2 leads to 0.4 and comes out at 0.475.
    const Case cases[] = {
        {"inside the dead zone", 0.5f, 0.6f, -0.12f, 0.5f, false},
        {"past the dead zone", 0.5f, 0.6f, -0.2f, 0.475f, true},
        {"the end meets the top", 0.9f, 0.5f, 0.06f, 0.55f, true},
        {"held at the top", 0.9f, 0.55f, 0.05f, 0.55f, false},
        {"past the hold", 0.9f, 0.55f, 0.1f, 0.575f, true},
        {"up into the dead zone", 0.5f, 0.4f, 0.12f, 0.5f, false},
        {"up past the dead zone", 0.5f, 0.4f, 0.2f, 0.525f, true},
        // A base at the end of its range leaves only the centre hold.
        {"from the centre on a base at the bottom", 0.01f, 0.5f, -0.1f, 0.4f, true},
        {"from the centre on a base just above the bottom", 0.025f, 0.5f, -0.1f, 0.475f, true},
        {"just short of leaving the centre", 0.5f, 0.6f, -0.18f, 0.495f, false},
        {"the end meets the bottom", 0.1f, 0.48f, -0.06f, 0.45f, false},
        {"past the bottom hold", 0.1f, 0.48f, -0.14f, 0.415f, true},
        {"the end short of the bottom by less than the margin", 0.1f, 0.48f, -0.11f, 0.445f, false},
        {"below the bottom", 0.1f, 0.4f, 0.04f, 0.44f, false},
        {"back up to the bottom", 0.1f, 0.4f, 0.08f, 0.45f, false},
        {"back down to the top", 0.9f, 0.6f, -0.08f, 0.55f, false},
        {"down from beyond the top, not yet at it", 0.6f, 0.95f, -0.35f, 0.675f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        ISlider* slider = Knob(c.base);
        ASSERT_NE(slider, nullptr);
        // One question to a fresh slider per case, so no earlier drag step has a part in the
        // answer. No source is selected, and the holds are expected all the same.
        const auto value = slider->ComputeDragValue(kAmountParam, c.start, c.delta);
        EXPECT_NEAR(value.value, c.expected, 1e-5f);
        // Leaving a hold does not ask for a new anchor at once: 0.495 and 0.445 lie 0.005 beyond
        // their holds and keep the old one, while 0.475 and 0.415 lie further out and ask for it.
        EXPECT_EQ(value.reanchor, c.reanchor);
    }
}

// "HasModulation" tells whether the selected source moves the slider: on
// selection from the amount alone, on later changes of the amount or of the
// activation from both; other parameters and an unselected source say nothing.
TEST_F(SliderModulationTest, HasModulationFollowsTheAmountAndItsActivation)
{
    using Velkaro::JuceVelkaroLib::WithModulationDisplay;
    namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
    constexpr std::uint32_t kActivation = 3;
    struct Case
    {
        const char* label;
        bool assigned;
        float amount;
        float activation;
        std::uint32_t changed;
        float newValue;
        std::vector<int> expected;
    };
    // A changed parameter of 0 means that nothing changes after the selection. The activation
    // counts from above 0.5, so exactly 0.5 turns the answer to 0. Where it rises from 0 to 0.6
    // the signal comes twice with 1: selection had ignored the activation, and the later change
    // reports again although the answer is the same.
    const Case cases[] = {
        {"selected without an amount", true, 0.5f, 1.0f, 0, 0.0f, {0}},
        {"selected with an amount", true, 0.7f, 1.0f, 0, 0.0f, {1}},
        {"selection ignores the activation", true, 0.7f, 0.2f, 0, 0.0f, {1}},
        {"the amount goes back to neutral", true, 0.7f, 1.0f, kAmountParam, 0.5f, {1, 0}},
        {"the amount is set", true, 0.5f, 1.0f, kAmountParam, 0.25f, {0, 1}},
        {"the activation drops to the middle", true, 0.7f, 1.0f, kActivation, 0.5f, {1, 0}},
        {"the activation rises past the middle", true, 0.7f, 0.0f, kActivation, 0.6f, {1, 1}},
        {"the base moves", true, 0.7f, 1.0f, 1, 0.3f, {1}},
        {"no source selected", false, 0.7f, 1.0f, kAmountParam, 0.2f, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].value = 0.5f;
        mTable.params[kAmountParam].value = c.amount;
        mTable.params[kActivation].value = c.activation;
        ISlider* slider = Build("<softknob title='s' x='0' y='0' w='96' h='96' param='1' type='modulation'>"
                                "<multiple_params param='1'/><multiple_params param='2' title='mod-amount'/>"
                                "<multiple_params param='3' title='mod-activated'/></softknob>");
        auto* feature = dynamic_cast<WithModulationDisplay*>(slider);
        ASSERT_NE(feature, nullptr);
        std::vector<int> signals;
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(slider->GetSignal("HasModulation", entry));
        // Connected before the source is selected, because the selection itself already emits. The
        // cast has to name the exact stored pointer type; another type makes boost throw.
        boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
            ->connect([&signals](int value) { signals.push_back(value); });
        feature->SetModulationAssigned(c.assigned);
        // The change goes through the slider's own controller and not straight into the table, so
        // that the slider hears of it.
        if (c.changed != 0)
            slider->GetParameterController(c.changed)->SetValue(true, c.newValue);
        // Comparing the whole list also catches a signal too many, such as one sent when the base
        // moves.
        EXPECT_EQ(signals, c.expected);
    }
}

// While a source is selected the knob draws the amount from its base value:
// scaled by the range multiplier, flipped by "mod-reverse", in the colour of
// its state; a neutral amount is drawn only on request.
TEST_F(SliderModulationTest, TheAmountIsDrawnFromTheBaseInTheColourOfItsState)
{
    // Three different colours, so the recorded one tells which state the knob took itself to be
    // in.
    constexpr juce::uint32 kActive = 0xff112233u;
    constexpr juce::uint32 kInactive = 0xff445566u;
    constexpr juce::uint32 kNoAmount = 0xff778899u;
    struct Case
    {
        const char* label;
        const char* extra;
        bool assigned;
        float amount;
        float activation;
        bool drawn;
        juce::uint32 colour;
        float from;
        float length;
    };
    // The plain length is 2 * (0.75 - 0.5) = 0.5, and the multiplier makes it 1.0. From a base of
    // 0.3 that would end at 1.3, yet the span is handed on uncut. On a reversed slider the base
    // reads as 0.7 and the amount as 0.25, which gives a length of -0.5; a negative length runs
    // down from the base.
    const Case cases[] = {
        {"plain", "", true, 0.75f, 1.0f, true, kActive, 0.3f, 0.5f},
        {"doubled range", "mod-range-multiplier='2'", true, 0.75f, 1.0f, true, kActive, 0.3f, 1.0f},
        {"doubled and reversed", "mod-range-multiplier='2' mod-reverse='1'", true, 0.75f, 1.0f, true, kActive,
         0.3f, -1.0f},
        // A reversed slider reads every parameter reversed, the activation too.
        {"reversed slider", "reverse='1'", true, 0.75f, 0.0f, true, kActive, 0.7f, -0.5f},
        {"reversed slider, activation read reversed", "reverse='1'", true, 0.75f, 1.0f, true, kInactive, 0.7f,
         -0.5f},
        {"neutral amount", "", true, 0.5f, 1.0f, false, 0, 0.0f, 0.0f},
        {"neutral amount shown", "show-empty-amount='1'", true, 0.5f, 1.0f, true, kNoAmount, 0.3f, 0.0f},
        {"activation at the middle", "", true, 0.75f, 0.5f, true, kInactive, 0.3f, 0.5f},
        {"activation past the middle", "", true, 0.75f, 0.51f, true, kActive, 0.3f, 0.5f},
        {"no source selected", "", false, 0.75f, 1.0f, false, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].value = 0.3f;
        mTable.params[kAmountParam].value = c.amount;
        mTable.params[3].value = c.activation;
        auto slider = RecordingKnob(std::string("mod-color='ff112233' mod-inactive-color='ff445566' "
                                                "mod-no-amount-color='ff778899' ") +
                                    c.extra);
        auto* knob = dynamic_cast<Composed*>(slider.get());
        ASSERT_NE(knob, nullptr);
        // The knob is outside the tree, so it gets its size here.
        knob->setBounds(0, 0, 96, 96);
        knob->SetModulationAssigned(c.assigned);
        // Drops whatever was recorded up to now, so that the count below belongs to the one
        // PaintFeature call.
        knob->spans.clear();
        juce::Image image(juce::Image::ARGB, 96, 96, true);
        juce::Graphics g(image);
        // Calling the feature's painting by itself keeps the knob's own value track out of the
        // recording.
        knob->PaintFeature(g);
        ASSERT_EQ(knob->spans.size(), c.drawn ? 1u : 0u);
        if (!c.drawn)
            continue;
        const auto& span = knob->spans.front();
        EXPECT_EQ(span.colour.getARGB(), c.colour);
        EXPECT_FALSE(span.bothSides);
        EXPECT_NEAR(span.from, c.from, 1e-6f);
        EXPECT_NEAR(span.length, c.length, 1e-6f);
    }
}

// The amount slots choose whether the amount is drawn to both sides of the
// base; a knob made assigned by "mod-assign-always-on" draws without a source.
TEST_F(SliderModulationTest, TheBipolarSlotsDrawTheAmountToBothSides)
{
    namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
    mTable.params[1].value = 0.3f;
    mTable.params[kAmountParam].value = 0.75f;
    mTable.params[3].value = 1.0f;
    // SetModulationAssigned is not called in this test; this attribute alone has to make the
    // amount appear.
    auto slider = RecordingKnob("mod-assign-always-on='1'");
    auto* knob = dynamic_cast<Composed*>(slider.get());
    ASSERT_NE(knob, nullptr);
    knob->setBounds(0, 0, 96, 96);
    juce::Image image(juce::Image::ARGB, 96, 96, true);
    juce::Graphics g(image);
    // The order matters: a knob starts with one-sided drawing, so the bipolar slot has to change
    // something first, and the unipolar slot then has to undo it.
    for (const auto& [slotName, bothSides] :
         {std::pair{"SetAmountBipolar", true}, std::pair{"SetAmountUnipolar", false}})
    {
        SCOPED_TRACE(slotName);
        UI::SignalSlotEntry slot;
        ASSERT_TRUE(knob->GetSlot(slotName, slot));
        // The slot takes effect on the next painting, so the spans are cleared and painted again
        // after the call.
        boost::any_cast<UI::SlotFunctionOf<UI::e_void_void>>(slot.value)();
        knob->spans.clear();
        knob->PaintFeature(g);
        ASSERT_EQ(knob->spans.size(), 1u);
        EXPECT_EQ(knob->spans.front().bothSides, bothSides);
    }
}

TEST_F(SliderModulationTest, TheColourSlotTakesHexadecimalText)
{
    ISlider* slider = Knob(0.5f);
    ASSERT_NE(slider, nullptr);
    auto* feature = dynamic_cast<Velkaro::JuceVelkaroLib::WithModulationDisplay*>(slider);
    ASSERT_NE(feature, nullptr);
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry slot;
    ASSERT_TRUE(slider->GetSlot("SetModColor", slot));
    using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_string;
    // The slot is taken out once and called several times, so the texts below act on the colour
    // left by the calls before them.
    const auto set =
        boost::any_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf<e_void_string>>(slot.value);
    set("FF00FF00");
    // Eight digits with the alpha first: opaque green.
    EXPECT_EQ(feature->mModColour, juce::Colour(0xff00ff00u));
    // A text that does not convert keeps the colour the amount has.
    for (const char* text : {"zz1", "", "fffffffffffffffffff"})
    {
        set(text);
        // The three texts fail in different ways: one starts with a letter that is no hexadecimal
        // digit, one is empty, and one has far more digits than the eight a colour holds.
        EXPECT_EQ(feature->mModColour, juce::Colour(0xff00ff00u)) << "'" << text << "'";
    }
}

// While a source is selected the tooltip gains the amount's line, in the
// modulation colour and never active; "mod-reverse" flips the sign of its text.
TEST_F(SliderModulationTest, TheAmountsTooltipLineCarriesTheModulationColour)
{
    for (const bool reverse : {false, true})
    {
        SCOPED_TRACE(reverse ? "reversed" : "plain");
        ResetTree();
        mTable.params[1].value = 0.5f;
        mTable.params[kAmountParam].value = 0.75f;
        ISlider* slider =
            Build(std::string("<softknob title='s' x='0' y='0' w='96' h='96' param='1' "
                              "type='modulation' mod-color='ff112233' mod-reverse='") +
                  (reverse ? "1" : "0") + "'><multiple_params param='2' title='mod-amount'/></softknob>");
        ASSERT_NE(slider, nullptr);
        auto* feature = dynamic_cast<Velkaro::JuceVelkaroLib::WithModulationDisplay*>(slider);
        ASSERT_NE(feature, nullptr);
        std::vector<Velkaro::JuceVelkaroLib::ParamTooltipEntry> entries;
        slider->CollectParamSnapshot(entries);
        // Counted before a source is selected, so the test does not depend on how many lines the
        // knob shows by itself.
        const std::size_t unassigned = entries.size();
        feature->SetModulationAssigned(true);
        // The same vector goes in again without being emptied, and the size expected below is that
        // of one collection plus the amount's line.
        slider->CollectParamSnapshot(entries);
        ASSERT_EQ(entries.size(), unassigned + 1);
        const auto& line = entries.back();
        EXPECT_EQ(line.paramId, kAmountParam);
        // The kind of this line carries the ARGB value of mod-color as a number; the cast makes it
        // comparable with the unsigned constant.
        EXPECT_EQ(static_cast<std::uint32_t>(line.kind), 0xff112233u);
        EXPECT_EQ(line.spare, 0);
        const std::string plain = slider->GetParamValueText(kAmountParam);
        // GetParamValueText does not know of mod-reverse, so its text serves as the reference for
        // both rounds. The amount of 0.75 lies above neutral, so reversing puts a minus in front.
        EXPECT_EQ(line.text, reverse ? "-" + plain : plain);
    }
}

// While a source is selected a gesture edits the amount unless its modifiers
// hold the base's set and that set is at least as specific (a tie goes to the
// base); without a source every gesture edits the base.
TEST_F(SliderModulationTest, ModifiersChooseBetweenAmountAndBase)
{
    using Velkaro::JuceVelkaroLib::WithModulationDisplay;
    const int shift = juce::ModifierKeys::shiftModifier;
    const int alt = juce::ModifierKeys::altModifier;
    const int left = juce::ModifierKeys::leftButtonModifier;
    struct Case
    {
        const char* clicks;
        bool assigned;
        int mods;
        int expected;
    };
    // Without attributes the base answers to Shift and the amount to a plain click. With Shift and
    // Alt held, the base's set is held too, but the amount's two modifiers are more specific than
    // its one, so the amount wins. Shift alone does not complete the amount's set and leaves the
    // gesture to the base.
    const Case cases[] = {
        {"", true, 0, kAmountParam},
        {"", true, shift, 1},
        {"", false, 0, 1},
        {"mod-amount-click='shift' mod-base-click='shift'", true, shift, 1},
        {"mod-amount-click='shift+alt'", true, shift | alt, kAmountParam},
        {"mod-amount-click='shift+alt'", true, shift, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.clicks) + " " + std::to_string(c.mods));
        ResetTree();
        mTable.params[1].value = 0.5f;
        ISlider* slider =
            Build(std::string("<softknob title='s' x='0' y='0' w='96' h='96' param='1' type='modulation' ") +
                  c.clicks +
                  "><multiple_params param='1'/><multiple_params param='2' title='mod-amount'/>"
                  "</softknob>");
        auto* feature = dynamic_cast<WithModulationDisplay*>(slider);
        ASSERT_NE(feature, nullptr);
        feature->SetModulationAssigned(c.assigned);
        // Passed by reference: it goes in as the base and comes back as the parameter the gesture
        // edits.
        int id = 1;
        // The left button is added to the modifiers of each case and must not count as one of them
        // when the sets are compared.
        slider->HandleMouseEvent(0, MouseAt(*slider, 48, 48, c.mods | left), id);
        EXPECT_EQ(id, c.expected);
    }
}

// An assigned amount crosses its range over 375 pixels (backwards when
// reversed); fine-tuning, the base and an unassigned amount keep the
// slider's own step.
TEST_F(SliderModulationTest, AnAssignedAmountHasItsOwnDragStep)
{
    using Velkaro::JuceVelkaroLib::WithModulationDisplay;
    struct Case
    {
        const char* extra;
        bool assigned;
        int mods;
        std::uint32_t param;
        float expected;
    };
    // The mark for keeping the slider's own step. With mod-reverse it comes back negated, as the
    // fourth case expects, so code that tests for the mark has to reckon with both signs.
    const float none = ISlider::kNoOverride;
    // One pixel is 1/375 of the range, about 0.0027. Control stands for fine-tuning and takes the
    // override away even from an assigned amount; the last case asks for the base, which has no
    // step of its own here.
    const Case cases[] = {
        {"", true, 0, kAmountParam, 1.0f / 375.0f},
        {"mod-reverse='1'", true, 0, kAmountParam, -1.0f / 375.0f},
        {"", true, juce::ModifierKeys::ctrlModifier, kAmountParam, none},
        {"mod-reverse='1'", true, juce::ModifierKeys::ctrlModifier, kAmountParam, -none},
        {"", false, 0, kAmountParam, none},
        {"", true, 0, 1, none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.extra) + " " + std::to_string(c.mods) + " " + std::to_string(c.param));
        ResetTree();
        ISlider* slider =
            Build(std::string("<softknob title='s' x='0' y='0' w='96' h='96' param='1' type='modulation' ") +
                  c.extra +
                  "><multiple_params param='1'/><multiple_params param='2' title='mod-amount'/>"
                  "</softknob>");
        auto* feature = dynamic_cast<WithModulationDisplay*>(slider);
        ASSERT_NE(feature, nullptr);
        feature->SetModulationAssigned(c.assigned);
        // The parameter is an argument of its own, so the answer does not hang on which one the
        // modifiers would choose.
        EXPECT_FLOAT_EQ(
            slider->GetDragStepOverride(MouseAt(*slider, 48, 48, c.mods), static_cast<int>(c.param)),
            c.expected);
    }
}

TEST_F(SliderModulationTest, ADestinationIndexMovesTheFeedbackReadToItsBlock)
{
    using Velkaro::JuceVelkaroLib::WithModulationDisplay;
    for (const bool useIndex : {false, true})
    {
        ResetTree();
        ISlider* slider =
            Build(std::string("<softknob title='s' x='0' y='0' w='96' h='96' param='1' "
                              "type='modulation' feedback-data-size='4' feedback-data-offset='8' "
                              "use-dest-index-as-feedback-offset='") +
                  (useIndex ? "1" : "0") +
                  "'><multiple_params param='1'/>"
                  "<multiple_params param='2' title='mod-amount'/></softknob>");
        auto* feature = dynamic_cast<WithModulationDisplay*>(slider);
        ASSERT_NE(feature, nullptr);
        feature->SetDestIndex(3);
        // Index 3 with blocks of 4 bytes moves the read by 12, from the offset of 8 to 20. Without
        // the attribute the same call leaves the offset at 8.
        EXPECT_EQ(feature->mDataOffset, useIndex ? 20u : 8u);
    }
}
} // namespace
} // namespace SliderTest
