// The fader cap: how its element sets it up, what a press on or beside it
// does, and its colour slot.
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/widgets/sliders/WithFader.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

namespace SliderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::WithFader;

class SliderFaderTest : public SliderFixture
{
protected:
    ISlider* Fader(const std::string& extra)
    {
        return Build("<softbar title='s' x='0' y='0' w='20' h='100' param='1' unbounded-drag='0' "
                     "type='fader' " +
                     extra + "/>");
    }
    std::string BuildError(const std::string& extra)
    {
        ResetTree();
        ToolkitTest::Xml xml(
            "<components><softbar title='s' x='0' y='0' w='20' h='100' param='1' type='fader' " + extra +
            "/></components>");
        try
        {
            mBuilder->BuildComponentsNode(*xml.Root(), *mRoot, 0);
        }
        catch (const Velkaro::CException& error)
        {
            return error.what();
        }
        return {};
    }
};

TEST_F(SliderFaderTest, TheElementSetsTheCapSizeAndGlow)
{
    WritePng("cap.png", 8, 6, juce::Colours::white);
    struct Case
    {
        const char* label;
        std::string extra;
        float size;
        bool glow;
        float glowSize;
    };
    const Case cases[] = {
        {"size only", "fader-size='10'", 10.0f, false, 17.0f},
        {"glow size switches the glow on", "fader-size='10' fader-glow-size='5'", 10.0f, true, 5.0f},
        {"glow off wins", "fader-size='10' fader-glow-size='5' fader-glow='0'", 10.0f, false, 5.0f},
        {"glow alone", "fader-size='10' fader-glow='1'", 10.0f, true, 17.0f},
        {"glow with a zero shadow", "fader-size='10' fader-glow='1' fader-inner-shadow-radius='0'", 10.0f,
         true, 17.0f},
        {"image height on a vertical fader", "fader-image='cap.png'", 6.0f, false, 17.0f},
        {"image width on a horizontal fader", "fader-image='cap.png' horizontal='1'", 8.0f, false, 17.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        auto* fader = dynamic_cast<WithFader*>(Fader(c.extra));
        ASSERT_NE(fader, nullptr);
        EXPECT_FLOAT_EQ(fader->mFaderSize, c.size);
        EXPECT_EQ(fader->mGlow, c.glow);
        EXPECT_FLOAT_EQ(fader->mGlowSize, c.glowSize);
    }
}

TEST_F(SliderFaderTest, RefusesElementsThatCannotMakeACap)
{
    // Each refusal names the features' source and its own fixed line.
    struct Case
    {
        std::string extra;
        const char* message;
        const char* site;
    };
    const Case cases[] = {
        {"fader-size='10' fader-glow='1' fader-inner-shadow-radius='2'",
         "s: fader-glow and fader-inner-shadow-radius are exclusive.",
         "(jucevelkarolib/src/widgets/sliders/SliderFeatures:94)"},
        {"fader-size='10' fader-shape='hexagon'", "s: Fader shape hexagon doesn't exists.",
         "(jucevelkarolib/src/widgets/sliders/SliderFeatures:39)"},
        {"fader-image='missing.png'", "Fader image missing.png doesn't exists.",
         "(jucevelkarolib/src/widgets/sliders/SliderFeatures:56)"},
        {"", "Fader s needs a fader-image or a fader-size",
         "(jucevelkarolib/src/widgets/sliders/SliderFeatures:59)"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildError(c.extra);
        EXPECT_NE(error.find(std::string(c.message) + c.site), std::string::npos)
            << c.extra << "\n gave: " << error;
        EXPECT_EQ(mBuilder->FindComponent("s"), nullptr) << c.extra;
    }
}

TEST_F(SliderFaderTest, APressOnTheCapKeepsTheValueAndBesideItJumps)
{
    struct Case
    {
        const char* label;
        float y;
        float expected;
    };
    // The cap of 10 pixels at 0.5 covers 45..55.
    const Case cases[] = {{"on the cap", 50.0f, 0.5f}, {"below it", 80.0f, 0.2f}, {"above it", 10.0f, 0.9f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].value = 0.5f;
        ISlider* slider = Fader("fader-size='10'");
        ASSERT_NE(slider, nullptr);
        slider->mouseDown(MouseAt(*slider, 10, c.y, juce::ModifierKeys::leftButtonModifier));
        slider->mouseUp(MouseAt(*slider, 10, c.y));
        EXPECT_NEAR(mTable.params[1].value, c.expected, 1e-5f);
        EXPECT_TRUE(mTable.Balanced());
    }
}

// The jump seen from the feature itself: only a press, only with jumping on,
// and only outside the cap, whose far edge is outside; a horizontal fader
// jumps along its width.
TEST_F(SliderFaderTest, OnlyAPressBesideTheCapJumpsAlongTheFadersLength)
{
    using Velkaro::JuceVelkaroLib::kSliderMouseDown;
    using Velkaro::JuceVelkaroLib::kSliderMouseDrag;
    struct Case
    {
        const char* label;
        std::string extra;
        int kind;
        float x;
        float y;
        float expected;
    };
    const Case cases[] = {
        {"on the cap's top edge", "", kSliderMouseDown, 10.0f, 45.0f, 0.5f},
        {"just below the cap", "", kSliderMouseDown, 10.0f, 55.0f, 0.45f},
        {"a drag", "", kSliderMouseDrag, 10.0f, 80.0f, 0.5f},
        {"jumping off", "jump-to-mouse='0'", kSliderMouseDown, 10.0f, 80.0f, 0.5f},
        {"horizontal, beside the cap", "horizontal='1'", kSliderMouseDown, 80.0f, 10.0f, 0.8f},
        {"horizontal, on the cap", "horizontal='1'", kSliderMouseDown, 50.0f, 10.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].value = 0.5f;
        const bool horizontal = c.extra.find("horizontal") != std::string::npos;
        ISlider* slider =
            Build(std::string("<softbar title='s' x='0' y='0' ") +
                  (horizontal ? "w='100' h='20'" : "w='20' h='100'") +
                  " param='1' unbounded-drag='0' type='fader' fader-size='10' " + c.extra + "/>");
        auto* fader = dynamic_cast<WithFader*>(slider);
        ASSERT_NE(fader, nullptr);
        int id = 1;
        fader->OnMouseEventFeature(c.kind, MouseAt(*slider, c.x, c.y), id);
        EXPECT_NEAR(mTable.params[1].value, c.expected, 1e-5f);
        EXPECT_EQ(id, 1);
    }
}

TEST_F(SliderFaderTest, AnUnsetColourDrawsNoCapUntilTheSlotGivesOne)
{
    mTable.params[1].value = 0.5f;
    ISlider* slider = Fader("fader-size='10' bg-color='00000000'");
    ASSERT_NE(slider, nullptr);
    EXPECT_NE(Render(*slider).getPixelAt(10, 50), juce::Colour(0xff00ff00u));
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry slot;
    ASSERT_TRUE(slider->GetSlot("SetFaderColor", slot));
    using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_string;
    boost::any_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf<e_void_string>>(slot.value)(
        "FF00FF00");
    EXPECT_EQ(Render(*slider).getPixelAt(10, 50), juce::Colour(0xff00ff00u));
}

// The slot reads leading hexadecimal digits; a text with none keeps the
// colour the cap has.
TEST_F(SliderFaderTest, TheColourSlotReadsLeadingHexDigitsAndKeepsTheColourOtherwise)
{
    mTable.params[1].value = 0.5f;
    ISlider* slider = Fader("fader-size='10' bg-color='00000000' fader-color='ff0000ff'");
    ASSERT_NE(slider, nullptr);
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry slot;
    ASSERT_TRUE(slider->GetSlot("SetFaderColor", slot));
    using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_string;
    const auto set =
        boost::any_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf<e_void_string>>(slot.value);
    struct Case
    {
        const char* text;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"FF00FF00", 0xff00ff00u},
        {"zz", 0xff00ff00u},            // no digit: unchanged
        {"", 0xff00ff00u},              // nothing: unchanged
        {"  ffff0000 px", 0xffff0000u}, // blanks skipped, the rest ignored
        {"1ff00ff00", 0xff00ff00u},     // the low 32 bits
        {"ff0000ffzz12", 0xff0000ffu},
    };
    for (const Case& c : cases)
    {
        set(c.text);
        EXPECT_EQ(Render(*slider).getPixelAt(10, 50), juce::Colour(c.expected)) << "'" << c.text << "'";
    }
}

// A styled fader that names no release position takes one by its reset; an
// unstyled one, or one that names it, keeps what the slider read.
TEST_F(SliderFaderTest, AStyledFaderChoosesWhereThePointerReappears)
{
    using Attr = Velkaro::JuceVelkaroLib::ISliderAttribute;
    ToolkitTest::Xml styles(
        "<styles><s title='plain' w='20'/><s title='named' drag-release-pos='click'/></styles>");
    struct Case
    {
        const char* label;
        std::string extra;
        Attr::DragReleasePos expected;
    };
    const Case cases[] = {
        {"style, no reset", "predefined-style='plain'", Attr::Value},
        {"style, with a reset", "predefined-style='plain' automatic-reset-ms='100'", Attr::Middle},
        {"no style", "", Attr::Click},
        {"named on the element", "predefined-style='plain' drag-release-pos='click'", Attr::Click},
        {"named on the style", "predefined-style='named'", Attr::Click},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        auto& table = mBuilder->GetShared().mStyles;
        table.Insert("plain", *styles.Root()->first_node());
        table.Insert("named", *styles.Root()->first_node()->next_sibling());
        ISlider* slider = Fader("fader-size='10' " + c.extra);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->mDragReleasePos, c.expected);
    }
}

// A vertical fader on a discrete parameter crosses its range over twice its
// height unless fine-tuned; other faders keep the slider's own step.
TEST_F(SliderFaderTest, ADiscreteVerticalFaderStepsOverTwiceItsHeight)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> items;
        std::string extra;
        int mods;
        bool override;
    };
    const Case cases[] = {
        {"discrete vertical", {"a", "b", "c"}, "", 0, true},
        {"fine-tuned with ctrl", {"a", "b", "c"}, "", juce::ModifierKeys::ctrlModifier, false},
        {"fine-tuned with the right button",
         {"a", "b", "c"},
         "",
         juce::ModifierKeys::rightButtonModifier,
         false},
        {"continuous", {}, "", 0, false},
        {"horizontal", {"a", "b", "c"}, "horizontal='1'", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetTree();
        mTable.params[1].items = c.items;
        ISlider* slider = Fader("fader-size='10' " + c.extra);
        ASSERT_NE(slider, nullptr);
        const float step = slider->GetDragStepOverride(MouseAt(*slider, 10, 50, c.mods), 1);
        if (c.override)
            EXPECT_FLOAT_EQ(step, 0.5f / 100.0f);
        else
            EXPECT_FLOAT_EQ(step, ISlider::kNoOverride);
    }
}

} // namespace
} // namespace SliderTest
