/*
 * Drives the slider widgets end to end: each test builds a widget from an XML element, feeds it
 * mouse or text-editor events directly, and then checks the parameter table, the event log or
 * pixels painted into an image. SliderTest supplies the shared state, namely the images on disk,
 * three parameters with known ranges and defaults, and the helpers that build and drag. Many tests
 * loop over a table of cases and clear the root before each build, since the next slider usually
 * takes the same title. Expected values follow from a component 40 wide and 100 high and from a
 * plain drag of 250 pixels for the whole range.
 */
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jucevelkarolib/midilearn/MidiLearnTestSupport.h"

#include "jucevelkarolib/src/widgets/sliders/DoubleSlider.h"
#include "jucevelkarolib/src/widgets/sliders/HoverableSlider.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"
#include "tests/jucevelkarolib/support/ThrowExpectations.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::DoubleSlider;
using Velkaro::JuceVelkaroLib::Slider;

const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;
// The modifier's meaning depends on the widget: with Ctrl a drag on a single knob is fine-tuned,
// while on a double slider Ctrl, like Shift, edits the second parameter.
const juce::ModifierKeys kCtrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys kShiftLeft(juce::ModifierKeys::leftButtonModifier |
                                    juce::ModifierKeys::shiftModifier);

// Fixture holding the images, parameters and helpers that the tests share. Parameters 10 and 11
// are continuous, and 12 is discrete with five items, so its neighbouring items lie 0.25 apart (0,
// 0.25, 0.5, 0.75, 1).
class SliderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use the resource
        // folder and the parameter table.
        WidgetFixture::SetUp();
        std::filesystem::create_directories(mResources / "gui");
        // A four-frame knob strip (frames knob_1.png .. knob_4.png), a fader
        // cursor 20 x 10 and a frame whose left half is transparent.
        for (int frame = 1; frame <= 4; ++frame)
            WritePng("knob_" + std::to_string(frame) + ".png", 40, 40, juce::Colours::white);
        WritePng("cursor.png", 20, 10, juce::Colours::white);
        // A strip is named by its file name without the frame number, which goes before the
        // extension: gui/k_3.png stands for k_31.png, k_32.png and k_33.png.
        for (int frame = 1; frame <= 3; ++frame)
            WritePng("k_3" + std::to_string(frame) + ".png", 40, 40, juce::Colours::white);
        // The last argument clears the new image to transparent, so filling the right half leaves
        // columns 0 to 19 with alpha 0.
        juce::Image half(juce::Image::ARGB, 40, 40, true);
        half.clear({20, 0, 20, 40}, juce::Colours::white);
        // These two pixels straddle the alpha limit of the hit test. The 64 sits further from the
        // opaque half than the 63, so a hit at 18 and a miss at 19 can only come from the pixel's
        // own alpha and not from its closeness to column 20.
        half.setPixelAt(19, 5, juce::Colour::fromRGBA(255, 255, 255, 63));
        half.setPixelAt(18, 5, juce::Colour::fromRGBA(255, 255, 255, 64));
        SavePng("half_1.png", half);
        mTable.parameters[10] = WidgetParam{"Cutoff"};
        mTable.parameters[10].defaultValue = 0.5f;
        mTable.parameters[11] = WidgetParam{"Resonance"};
        // The default is deliberately not 0.5: on a reversed slider 0.25 shows as 0.75, so a reset
        // that mixes up the two orientations ends on a different number.
        mTable.parameters[11].defaultValue = 0.25f;
        mTable.parameters[12] = WidgetParam{"Wave", {"Saw", "Square", "Triangle", "Sine", "Noise"}};
    }

    void WritePng(const std::string& name, int w, int h, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, w, h, true);
        image.clear(image.getBounds(), colour);
        SavePng(name, image);
    }
    void SavePng(const std::string& name, const juce::Image& image)
    {
        juce::File file((mResources / "gui" / name).string());
        // A juce::FileOutputStream opens an existing file at its end. Without the delete, a second
        // write would append a new PNG behind the old one, and readers would still see the old
        // picture.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }

    // Builds one element titled "s" of 40 x 100 pixels and looks it up by that title. The given
    // attributes are pasted in behind the fixed ones, so they must not repeat title, x, y, w, h or
    // unbounded-drag. Returns nullptr when the build fails.
    Slider* BuildSlider(const std::string& attributes, const std::string& element = "knob")
    {
        const std::string xml = "<" + element +
                                R"( title="s" x="0" y="0" w="40" h="100" unbounded-drag="0" )" + attributes +
                                "/>";
        if (!Build(xml))
        {
            // Written only on failure and not cleared by a later success, so the text means
            // something only right after BuildSlider has returned nullptr.
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<Slider>("s");
    }

    // A press at (x, y0), a drag to (x, y1) and the release.
    static void DragY(Slider& slider, float y0, float y1, juce::ModifierKeys mods = kLeft, float x = 20.0f)
    {
        // The handlers are called directly, so positions may lie outside the 100 pixel high
        // component. Y grows downwards, so a smaller y1 raises the value: 300 to 200 on a plain
        // knob adds 100 / 250 = 0.4. There is exactly one mouseDrag, which the test that counts
        // parameter writes relies on.
        slider.mouseDown(MouseAt(slider, x, y0, mods));
        slider.mouseDrag(MouseAt(slider, x, y1, mods, 1, {x, y0}));
        slider.mouseUp(MouseAt(slider, x, y1, mods));
    }

    // Reads the parameter table and not the widget, so the expectations see what the slider really
    // wrote.
    float Value(std::uint32_t id) { return mTable.parameters[id].value; }

    std::string mLastError;
};

TEST_F(SliderTest, ElementAttributesChooseStyleAndFrames)
{
    struct Case
    {
        std::string attributes;
        bool builds;
        Slider::SliderStyle style;
        // Frames counted in a strip. A single cursor image or no image at all counts as 0, and the
        // number is not looked at for a case that must not build.
        int frames;
    };
    const std::vector<Case> cases = {
        {R"(param="10" image="gui/knob_.png" image-nb="4")", true, Slider::kRotaryKnob, 4},
        {R"(param="10" image="gui/knob_.png" image-nb="4" style="kSpinner")", true, Slider::kRotaryKnob, 4},
        {R"(param="10" image="gui/k_3.png" style="kRotaryKnob")", true, Slider::kRotaryKnob, 3},
        {R"(param="10" image="gui/cursor.png")", false, Slider::kRotaryKnob, 0},
        {R"(param="10" image="gui/cursor.png" style="kVerticalFader")", true, Slider::kVerticalFader, 0},
        {R"(param="10" style="kHorizontalBar")", true, Slider::kHorizontalBar, 0},
    };
    for (const Case& c : cases)
    {
        // Removes the previous case's slider, so that the lookup by title can only find the one
        // built next.
        mRoot->RemoveAllAttachedComponents();
        Slider* slider = BuildSlider(c.attributes);
        EXPECT_EQ(slider != nullptr, c.builds) << c.attributes << " : " << mLastError;
        if (slider == nullptr)
            continue;
        EXPECT_EQ(slider->GetStyle(), c.style) << c.attributes;
        EXPECT_EQ(slider->GetImageCount(), c.frames) << c.attributes;
    }
    mRoot->RemoveAllAttachedComponents();
    // A knob needs a strip, so one plain image without image-nb is refused, and the error has to
    // name the attribute that would solve it. The same image is accepted above once the style is a
    // fader.
    EXPECT_EQ(BuildSlider(R"(param="10" image="gui/cursor.png")"), nullptr);
    EXPECT_NE(mLastError.find("image-nb"), std::string::npos) << mLastError;
    mRoot->RemoveAllAttachedComponents();
    // Parameter 10 has no item list, so an offset for discrete values makes the build fail instead
    // of being ignored.
    EXPECT_EQ(BuildSlider(R"(param="10" style="kVerticalBar" discrete-value-offset="1")"), nullptr);
    EXPECT_NE(mLastError.find(
                  "The slider attribute discrete-value-offset can be used only for discrete parameters."),
              std::string::npos)
        << mLastError;

    // An unknown style gives a knob and one warning line; no style, no line.
    for (const std::string style : {R"( style="kSpinner")", ""})
    {
        // The capture has to exist before the build, because the warning is written while the
        // slider is being built.
        Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ndescription debug\n");
        mRoot->RemoveAllAttachedComponents();
        ASSERT_NE(BuildSlider(R"(param="10" image="gui/knob_.png" image-nb="4")" + style), nullptr)
            << mLastError;
        EXPECT_EQ(log.Contains("description", "warning",
                               "unknown style :kSpinner, set it to default value kRotaryKnob"),
                  !style.empty())
            << style;
    }
}

// A fader or bar drawn from one image cannot be hit tested by its pixels:
// the test is switched off with an error line; a knob keeps it.
TEST_F(SliderTest, AOneImageFaderTurnsAlphaHitTestingOffAndSaysSo)
{
    // The expected line ends in a source position, which is matched as part of the text. If the
    // position that the widget reports changes, this string has to change with it.
    const std::string text = "The Fader/Bar slider s with only one image should have the attribute "
                             "alpha-hit-test to 0. The fader/bar is not supported in the hittest."
                             "jucevelkarolib/src/widgets/Slider:218";
    struct Case
    {
        const char* attributes;
        // Expected state after the build. The last case gives no alpha-hit-test attribute and
        // still expects true, so the test is on by default.
        bool alphaHitTest;
    };
    const Case cases[] = {
        {R"(param="10" image="gui/cursor.png" style="kVerticalFader")", false},
        {R"(param="10" style="kHorizontalBar")", false},
        {R"(param="10" image="gui/cursor.png" style="kVerticalFader" alpha-hit-test="0")", false},
        {R"(param="10" image="gui/cursor.png" image-nb="1" style="kVerticalFader")", false},
        {R"(param="10" image="gui/knob_.png" image-nb="4" style="kVerticalFader")", true},
        {R"(param="10" image="gui/knob_.png" image-nb="4")", true},
    };
    for (const Case& c : cases)
    {
        Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui debug\n");
        mRoot->RemoveAllAttachedComponents();
        Slider* slider = BuildSlider(c.attributes);
        ASSERT_NE(slider, nullptr) << c.attributes << " : " << mLastError;
        EXPECT_EQ(slider->GetAlphaHitTest(), c.alphaHitTest) << c.attributes;
        const bool logged = log.Contains("gui", "error", text);
        // The error line is due only when the slider itself switched the test off. In the third
        // case the attribute already says 0, so the result is the same but nothing is logged. An
        // image-nb of 1 still counts as one image and does log.
        EXPECT_EQ(logged,
                  std::string(c.attributes).find("alpha-hit-test") == std::string::npos && !c.alphaHitTest)
            << c.attributes;
    }
}

TEST_F(SliderTest, DragDistanceForTheWholeRange)
{
    struct Case
    {
        const char* what;
        std::string attributes;
        std::uint32_t param;
        juce::ModifierKeys mods;
        // Length of the upward drag. The value starts at 0, so the expected result is pixels
        // divided by the distance for the whole range: 125 / 250 = 0.5, with Ctrl 400 / 4000 =
        // 0.1, and with follow-mouse 50 / 100 = 0.5.
        float pixels;
        float value;
    };
    const std::vector<Case> cases = {
        {"knob: 250 pixels", R"(image="gui/knob_.png" image-nb="4")", 10, kLeft, 250.0f, 1.0f},
        {"knob: half of it", R"(image="gui/knob_.png" image-nb="4")", 10, kLeft, 125.0f, 0.5f},
        {"fine-tune: 4000 pixels", R"(image="gui/knob_.png" image-nb="4")", 10, kCtrlLeft, 400.0f, 0.1f},
        {"follow-mouse: the height", R"(image="gui/knob_.png" image-nb="4" follow-mouse="1")", 10, kLeft,
         50.0f, 0.5f},
        {"discrete fader: twice the height", R"(style="kVerticalFader" image="gui/cursor.png")", 12, kLeft,
         100.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        // Set before the build, so every case starts at the bottom and the result equals the
        // distance dragged.
        mTable.parameters[c.param].value = 0.0f;
        Slider* slider = BuildSlider("param=\"" + std::to_string(c.param) + "\" " + c.attributes);
        ASSERT_NE(slider, nullptr) << mLastError;
        // The press is on the cursor, so the fader does not jump.
        const float start = c.param == 12 ? 95.0f : 300.0f;
        // At value 0 the fader's cursor covers y 80 to 100, so the press at 95 hits it. The drag
        // of 100 pixels is half of twice the height, which gives 0.5, the third of the five items.
        // The knobs have no cursor to hit and start at 300.
        DragY(*slider, start, start - c.pixels, c.mods);
        EXPECT_NEAR(Value(c.param), c.value, 1e-5f) << c.what;
    }
}

TEST_F(SliderTest, SteppedCircularAndBoundedDrags)
{
    Slider* slider = BuildSlider(R"(param="10" image="gui/knob_.png" image-nb="4")");
    ASSERT_NE(slider, nullptr) << mLastError;
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("SetNbDiscretizationSteps", entry));
    // boost::any_cast by value throws when the stored type differs, so a changed slot signature
    // shows up here as an exception and not as a wrong call.
    const auto steps = boost::any_cast<Velkaro::JuceVelkaroLib::DeclarativeUI::SlotFunctionOf<
        Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_int>>(entry.value);
    // Five steps put the allowed values at 0, 0.25, 0.5, 0.75 and 1.
    steps(5);
    slider->mouseDown(MouseAt(*slider, 20, 300));
    slider->mouseDrag(MouseAt(*slider, 20, 280, kLeft, 1, {20, 300}));
    EXPECT_FLOAT_EQ(Value(10), 0.0f) << "20 pixels is less than a tenth of the range";
    // 26 pixels are 0.104 of the range, just over a tenth, and that is enough for the first step
    // of 0.25, although 0.104 is nearer to 0. The switch happens at a tenth of the range and not
    // half-way between two steps.
    slider->mouseDrag(MouseAt(*slider, 20, 274, kLeft, 1, {20, 300}));
    EXPECT_FLOAT_EQ(Value(10), 0.25f);
    slider->mouseUp(MouseAt(*slider, 20, 274));

    steps(2);
    // The drag above left the value at 0.25; starting from 0 makes the toggled result 1.
    mTable.parameters[10].value = 0.0f;
    slider->mouseDown(MouseAt(*slider, 20, 50));
    slider->mouseUp(MouseAt(*slider, 20, 50));
    EXPECT_FLOAT_EQ(Value(10), 1.0f) << "two steps: a click toggles";

    mRoot->RemoveAllAttachedComponents();
    mTable.parameters[10].value = 0.9f;
    slider = BuildSlider(R"(param="10" image="gui/knob_.png" image-nb="4" circular="1")");
    ASSERT_NE(slider, nullptr) << mLastError;
    // 50 pixels are 0.2 of the range: 0.9 + 0.2 = 1.1, which wraps to 0.1. The way back gives 0.1
    // - 0.2 = -0.1, which wraps to 0.9.
    DragY(*slider, 300, 250);
    EXPECT_NEAR(Value(10), 0.1f, 1e-5f) << "past 1 continues from 0";
    DragY(*slider, 250, 300);
    EXPECT_NEAR(Value(10), 0.9f, 1e-5f) << "below 0 continues from 1";

    mRoot->RemoveAllAttachedComponents();
    mTable.parameters[10].value = 0.6f;
    slider = BuildSlider(R"(param="10" image="gui/knob_.png" image-nb="4")");
    ASSERT_NE(slider, nullptr) << mLastError;
    // From 0.6, 100 pixels reach the top, 100 more go past it, 50 come back.
    slider->mouseDown(MouseAt(*slider, 20, 400));
    slider->mouseDrag(MouseAt(*slider, 20, 200, kLeft, 1, {20, 400}));
    slider->mouseDrag(MouseAt(*slider, 20, 250, kLeft, 1, {20, 400}));
    // The value follows the distance from the press and is limited only afterwards: 0.6 + 150 /
    // 250 = 1.2, so it stays at 1. Counting the way back from the limited value would give 0.8
    // instead.
    EXPECT_FLOAT_EQ(Value(10), 1.0f);
    slider->mouseUp(MouseAt(*slider, 20, 250));
    ExpectBalancedGestures(mTable.log);
}

// Breaks off three edits in different ways: the slider is disabled before the release, hidden
// while pressed, and removed while pressed. The log check at the end covers all three together.
TEST_F(SliderTest, GesturesCloseWhateverEndsTheDrag)
{
    Slider* slider = BuildSlider(R"(param="10" image="gui/knob_.png" image-nb="4")");
    ASSERT_NE(slider, nullptr) << mLastError;
    slider->mouseDown(MouseAt(*slider, 20, 300));
    slider->mouseDrag(MouseAt(*slider, 20, 250, kLeft, 1, {20, 300}));
    // Disabling comes between the drag and the release, so the release reaches a disabled slider
    // and must still end the edit.
    slider->setEnabled(false);
    slider->mouseUp(MouseAt(*slider, 20, 250));
    EXPECT_FALSE(slider->IsEditing());
    slider->setEnabled(true);
    slider->mouseDown(MouseAt(*slider, 20, 300));
    slider->setVisible(false);
    EXPECT_FALSE(slider->IsEditing());
    slider->setVisible(true);
    slider->mouseDown(MouseAt(*slider, 20, 300));
    // The slider is gone after this call, so only the parameter table's log may be looked at from
    // here on.
    mRoot->RemoveAllAttachedComponents();
    ExpectBalancedGestures(mTable.log);
}

TEST_F(SliderTest, DoubleClickResetsAndAutomaticResetGlides)
{
    Slider* slider = BuildSlider(R"(param="10" image="gui/knob_.png" image-nb="4" automatic-reset-ms="100")");
    ASSERT_NE(slider, nullptr) << mLastError;
    // Moved away from the default of 0.5, as otherwise the double click would have nothing visible
    // to reset.
    mTable.parameters[10].value = 0.9f;
    slider->mouseDoubleClick(MouseAt(*slider, 20, 20, kLeft, 2));
    EXPECT_FLOAT_EQ(Value(10), 0.5f);
    ExpectBalancedGestures(mTable.log);

    // Drops the double click's entries, so that the count below covers only the drag and the
    // glide.
    mTable.log.clear();
    // The release starts the glide: the drag takes 0.5 up by 0.4 to 0.9, and the value then
    // returns to 0.5 without further input.
    DragY(*slider, 300, 200);
    EXPECT_NEAR(Value(10), 0.9f, 1e-5f);
    // The glide needs the message loop to run, so the test pumps messages until the value arrives
    // instead of sleeping.
    EXPECT_TRUE(PumpUntil([&] { return std::abs(Value(10) - 0.5f) < 1e-6f; }))
        << "the glide ends on the default";
    EXPECT_FLOAT_EQ(Value(10), 0.5f);
    int glideWrites = 0;
    for (const std::string& line : mTable.log)
        glideWrites += line.rfind("set ", 0) == 0 ? 1 : 0;
    // The drag helper makes one write, and the 100 ms glide makes ten, the last of them on the
    // default. Only log lines that start with "set " are writes; the others are not counted.
    EXPECT_EQ(glideWrites, 1 + 10) << "the drag, then ten glide steps";
}

TEST_F(SliderTest, FaderJumpsOnlyBesideItsCursor)
{
    mTable.parameters[10].value = 0.5f;
    Slider* slider =
        BuildSlider(R"(param="10" style="kVerticalFader" image="gui/cursor.png" fader-cursor-size="20"
                                    alpha-hit-test="0")");
    ASSERT_NE(slider, nullptr) << mLastError;
    // At 0.5 the cursor covers y 40 to 60, so a press at 45 lands on it and must leave the value
    // alone.
    slider->mouseDown(MouseAt(*slider, 20, 45));
    slider->mouseUp(MouseAt(*slider, 20, 45));
    EXPECT_FLOAT_EQ(Value(10), 0.5f) << "on the cursor";
    slider->mouseDown(MouseAt(*slider, 20, 80));
    slider->mouseUp(MouseAt(*slider, 20, 80));
    // The pointer is mapped over the full height of 100 pixels: 1 - 80 / 100 = 0.2. The drawn
    // cursor, by contrast, travels only 80 pixels, the height less its own.
    EXPECT_NEAR(Value(10), 0.2f, 1e-5f) << "beside it";
    // Half the cursor's 20 pixels is a tenth of the travel: 0.11 away jumps.
    slider->mouseDown(MouseAt(*slider, 20, 69));
    slider->mouseUp(MouseAt(*slider, 20, 69));
    EXPECT_NEAR(Value(10), 0.31f, 1e-5f) << "just past half the cursor";
    // The cursor is as wide as the fader, keeps its ratio, and runs from the
    // bottom at 0 to the top at 1.
    const auto cursor =
        juce::ImageCache::getFromFile(juce::File((mResources / "gui" / "cursor.png").string()));
    // The 20 x 10 image is scaled by two to the width of 40, which makes it 20 high. Its top then
    // runs from 0 at value 1 to 100 - 20 = 80 at value 0.
    EXPECT_EQ(slider->GetFaderCursorBounds(cursor, 1.0f), juce::Rectangle<int>(0, 0, 40, 20));
    EXPECT_EQ(slider->GetFaderCursorBounds(cursor, 0.0f), juce::Rectangle<int>(0, 80, 40, 20));
}

// Cropping lets a fader's cursor travel past the component's top and bottom
// edges by that many pixels of the initial height.
TEST_F(SliderTest, CroppingTakesTheFaderCursorPastItsEdges)
{
    struct Case
    {
        // cropping-min moves the upper end of the travel and cropping-max the lower one, each on
        // its own: with 10 and 5 the cursor's top runs from -10 to 85 instead of from 0 to 80.
        const char* cropping;
        float value;
        int height;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        {R"(cropping-min="10")", 1.0f, 100, {0, -10, 40, 20}},
        {R"(cropping-min="10")", 0.0f, 100, {0, 80, 40, 20}},
        {R"(cropping-min="10" cropping-max="5")", 0.0f, 100, {0, 85, 40, 20}},
        {R"(cropping-max="5")", 1.0f, 100, {0, 0, 40, 20}},
        // Drawn at twice its initial height, twice as far.
        {R"(cropping-min="10")", 1.0f, 200, {0, -20, 40, 20}},
    };
    const auto cursor =
        juce::ImageCache::getFromFile(juce::File((mResources / "gui" / "cursor.png").string()));
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        Slider* slider = BuildSlider(
            std::string(R"(param="10" style="kVerticalFader" image="gui/cursor.png" )") + c.cropping);
        ASSERT_NE(slider, nullptr) << mLastError;
        // The cropping is given for the initial height of 100. At 200 it doubles, so 10 becomes 20
        // pixels, while the cursor's size follows the unchanged width and stays 40 x 20.
        slider->setSize(40, c.height);
        EXPECT_EQ(slider->GetFaderCursorBounds(cursor, c.value), c.bounds)
            << c.cropping << " at " << c.value << ", " << c.height << " high";
    }
}

TEST_F(SliderTest, TypedValuesAndDiscreteOffsets)
{
    Slider* slider =
        BuildSlider(R"(param="12" style="kDraggableText" type-value="1" discrete-value-offset="1")", "fader");
    ASSERT_NE(slider, nullptr) << mLastError;
    EXPECT_EQ(slider->GetValueText(-1), "1") << "item 0 shows as 1";
    // 0.5 is item 2 of 0 to 4. A refused text has to leave exactly this value behind.
    mTable.parameters[12].value = 0.5f;
    // With type-value on, a double click opens the editor and does not reset the parameter.
    slider->mouseDoubleClick(MouseAt(*slider, 20, 20, kLeft, 2));
    ASSERT_TRUE(slider->IsValueEditorShown());
    // The editor stays the slider's first child while it is closed, so this pointer remains valid
    // through all the openings below.
    auto* editor = dynamic_cast<juce::TextEditor*>(slider->getChildComponent(0));
    ASSERT_NE(editor, nullptr);
    editor->setText("abc");
    slider->textEditorReturnKeyPressed(*editor);
    EXPECT_FLOAT_EQ(Value(12), 0.5f) << "no number, no change";
    EXPECT_FALSE(slider->IsValueEditorShown());
    // A text that only starts as a number is none either.
    for (const char* typed : {"2-1", "1.5", "1 2"})
    {
        slider->mouseDoubleClick(MouseAt(*slider, 20, 20, kLeft, 2));
        // setText does not pass through the editor's input filter, so the slider's own parsing has
        // to refuse these texts. "1.5" is refused because the parameter is discrete.
        editor->setText(typed);
        slider->textEditorReturnKeyPressed(*editor);
        EXPECT_FLOAT_EQ(Value(12), 0.5f) << "\"" << typed << "\" changed the value";
    }

    slider->mouseDoubleClick(MouseAt(*slider, 20, 20, kLeft, 2));
    editor->setText("1");
    // The offset is taken off the typed number: 1 - 1 = 0, which is item 0 and value 0.
    slider->textEditorReturnKeyPressed(*editor);
    EXPECT_FLOAT_EQ(Value(12), 0.0f) << "typing 1 selects item 0";
    ExpectBalancedGestures(mTable.log);
}

// The value editor takes at most six characters of a signed decimal number
// and is drawn in its own colours; only the other styles pop their tooltip.
TEST_F(SliderTest, TheValueEditorTakesSixCharactersOfANumber)
{
    Slider* slider = BuildSlider(R"(param="10" style="kDraggableText" type-value="1")", "fader");
    ASSERT_NE(slider, nullptr) << mLastError;
    auto* editor = dynamic_cast<juce::TextEditor*>(slider->getChildComponent(0));
    ASSERT_NE(editor, nullptr);
    // Unlike setText, insertTextAtCaret applies the input filter. Letters are dropped first,
    // leaving "12-3.45678", and the first six characters are then kept. The filter limits
    // characters, not form, so "12-3.4" passes although it is no number.
    editor->insertTextAtCaret("1a2-3.x45678");
    EXPECT_EQ(editor->getText(), "12-3.4");
    EXPECT_EQ(editor->findColour(juce::TextEditor::textColourId).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(editor->findColour(juce::TextEditor::highlightColourId).getARGB(), 0x66FF9900u);
    EXPECT_EQ(editor->findColour(juce::TextEditor::outlineColourId).getARGB(), 0x00000000u);
    EXPECT_FALSE(slider->GetParamTooltipPopup());
    mRoot->RemoveAllAttachedComponents();
    slider = BuildSlider(R"(param="10" image="gui/cursor.png" style="kVerticalFader")", "fader");
    ASSERT_NE(slider, nullptr) << mLastError;
    EXPECT_TRUE(slider->GetParamTooltipPopup());
}

// The open value editor takes the focused background only when both focused
// colours are given.
TEST_F(SliderTest, TheFocusedColoursComeAsAPair)
{
    struct Case
    {
        const char* colours;
        // Whether the open editor must show the focused background; with only one colour of the
        // pair that colour is ignored.
        bool focused;
    };
    const Case cases[] = {
        {R"(focused-bg-color="ff112233" focused-border-color="ff445566")", true},
        {R"(focused-bg-color="ff112233")", false},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        Slider* slider = BuildSlider(
            std::string(R"(param="10" style="kDraggableText" type-value="1" )") + c.colours, "fader");
        ASSERT_NE(slider, nullptr) << mLastError;
        slider->mouseDoubleClick(MouseAt(*slider, 20, 20, kLeft, 2));
        ASSERT_TRUE(slider->IsValueEditorShown()) << c.colours;
        auto* editor = dynamic_cast<juce::TextEditor*>(slider->getChildComponent(0));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId).getARGB() == 0xFF112233u,
                  c.focused)
            << c.colours;
        // Closes the editor and with it the modal state before the next case removes the slider.
        slider->textEditorEscapeKeyPressed(*editor);
    }
}

// A bar width outside 0..1, or no number, is the whole width.
TEST_F(SliderTest, AnInnerWidthOutsideTheUnitIsTheWholeWidth)
{
    struct Case
    {
        const char* width;
        float kept;
    };
    // Both limits belong to the range, so 0 is kept as a width of nothing. "nan" needs its own
    // case because every ordered comparison with it is false, so a check for below 0 or above 1
    // would let it through.
    const Case cases[] = {{"0.5", 0.5f}, {"0", 0.0f},    {"1", 1.0f},
                          {"1.2", 1.0f}, {"-0.1", 1.0f}, {"nan", 1.0f}};
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        Slider* slider = BuildSlider(
            std::string(R"(param="10" style="kVerticalBar" inner-width=")") + c.width + "\"", "fader");
        ASSERT_NE(slider, nullptr) << mLastError;
        EXPECT_FLOAT_EQ(slider->GetInnerWidth(), c.kept) << c.width;
    }
}

// The open editor holds the modal state, so a click elsewhere reaches the
// slider; every way out closes the editor and gives the modal state back.
TEST_F(SliderTest, ValueEditorClosesOnEveryWayOut)
{
    struct Case
    {
        // Not only a label for messages: the test compares it with "return" to choose the expected
        // value.
        const char* name;
        void (*close)(Slider&, juce::TextEditor&);
    };
    const Case cases[] = {
        {"escape", [](Slider& s, juce::TextEditor& e) { s.textEditorEscapeKeyPressed(e); }},
        {"focus lost", [](Slider& s, juce::TextEditor& e) { s.textEditorFocusLost(e); }},
        {"click outside", [](Slider& s, juce::TextEditor&) { s.inputAttemptWhenModal(); }},
        {"return", [](Slider& s, juce::TextEditor& e) { s.textEditorReturnKeyPressed(e); }},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        mTable.parameters[10].value = 0.5f;
        Slider* slider = BuildSlider(R"(param="10" style="kDraggableText" type-value="1" mapping="linear"
                                        mapping-min="0" mapping-max="100")",
                                     "fader");
        ASSERT_NE(slider, nullptr) << mLastError;
        slider->mouseDoubleClick(MouseAt(*slider, 20, 20, kLeft, 2));
        ASSERT_TRUE(slider->IsValueEditorShown()) << c.name;
        // The slider, not its editor, is the modal component. Passing false asks whether it is
        // modal at all and not whether it is the foremost modal one, so the later check also
        // proves that nothing is left behind.
        EXPECT_TRUE(slider->isCurrentlyModal(false)) << c.name;
        auto* editor = dynamic_cast<juce::TextEditor*>(slider->getChildComponent(0));
        ASSERT_NE(editor, nullptr);
        editor->setText("20");
        c.close(*slider, *editor);
        EXPECT_FALSE(slider->IsValueEditorShown()) << c.name;
        EXPECT_FALSE(slider->isCurrentlyModal(false)) << c.name;
        const bool typed = std::string(c.name) == "return";
        // On the mapping from 0 to 100 the typed 20 is 0.2. The other ways out discard the text
        // and keep 0.5.
        EXPECT_NEAR(Value(10), typed ? 0.2f : 0.5f, 1e-5f) << c.name << ": only Return takes the text";
    }
}

// The glide runs in display orientation, so a reversed slider still lands on
// the parameter's own default, and a slider deleted mid-glide stops its timer.
TEST_F(SliderTest, AutomaticResetLandsOnTheDefaultEitherWayRound)
{
    for (const bool reversed : {false, true})
    {
        mRoot->RemoveAllAttachedComponents();
        mTable.parameters[11].value = 0.25f;
        Slider* slider = BuildSlider(std::string(R"(param="11" image="gui/knob_.png" image-nb="4"
                                                    automatic-reset-ms="50" style-reverse=")") +
                                     (reversed ? "1" : "0") + "\"");
        ASSERT_NE(slider, nullptr) << mLastError;
        DragY(*slider, 300, 200);
        // The usual way round gives 0.25 + 0.4 = 0.65. Reversed, 0.25 shows as 0.75, the drag
        // takes it to 1.15, the limit makes that 1, and the parameter ends at 0.
        EXPECT_NEAR(Value(11), reversed ? 0.0f : 0.65f, 1e-5f) << reversed;
        EXPECT_TRUE(PumpUntil([&] { return std::abs(Value(11) - 0.25f) < 1e-6f; })) << reversed;
        EXPECT_FLOAT_EQ(Value(11), 0.25f) << reversed;
    }
    mRoot->RemoveAllAttachedComponents();
    Slider* slider = BuildSlider(R"(param="11" image="gui/knob_.png" image-nb="4" automatic-reset-ms="500")");
    ASSERT_NE(slider, nullptr) << mLastError;
    DragY(*slider, 300, 250);
    // Removed straight after the release, while the 500 ms glide is still under way.
    mRoot->RemoveAllAttachedComponents();
    // Runs the message loop long enough for a leftover timer to fire. There is no expectation to
    // check: the test passes if nothing touches the deleted slider.
    Pump(100);
}

TEST_F(SliderTest, QuantisedToTheDisplayPrecision)
{
    struct Case
    {
        int precision;
        float dragPixels;
        float plain;
    };
    // Plain values 0..100 over 250 pixels: 0.4 per pixel.
    for (const Case& c : {Case{0, 101.0f, 40.0f}, Case{1, 101.0f, 40.4f}, Case{-1, 101.0f, 40.4f}})
    {
        mRoot->RemoveAllAttachedComponents();
        mTable.parameters[10].value = 0.0f;
        Slider* slider =
            BuildSlider(R"(param="10" image="gui/knob_.png" image-nb="4" mapping="linear" mapping-min="0"
                                        mapping-max="100" mapping-precision=")" +
                        std::to_string(c.precision) + "\"");
        ASSERT_NE(slider, nullptr) << mLastError;
        DragY(*slider, 300, 300 - c.dragPixels);
        // 101 pixels are 40.4 plain units. Precision 0 rounds them to 40, one decimal keeps 40.4,
        // and -1 gives 40.4 as well.
        EXPECT_NEAR(Value(10) * 100.0f, c.plain, 1e-3f) << c.precision;
    }
}

TEST_F(SliderTest, StylesPaintInsideTheirBounds)
{
    struct Case
    {
        std::string attributes;
        float value;
        // Columns (vertical bars) or rows (horizontal bars) expected filled.
        int from;
        int to;
        bool horizontal;
    };
    const std::vector<Case> cases = {
        {R"(style="kVerticalBar" inner-width="0.5")", 1.0f, 10, 30, false},
        {R"(style="kVerticalBar")", 1.0f, 0, 40, false},
        {R"(style="kHorizontalBar" origin="0.5")", 0.25f, 10, 20, true},
        {R"(style="kHorizontalBar" origin="0.5")", 0.75f, 20, 30, true},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        mTable.parameters[10].value = c.value;
        Slider* slider = BuildSlider(R"(param="10" bg-color="FF000000" fg-color="FFFF0000" )" + c.attributes);
        ASSERT_NE(slider, nullptr) << mLastError;
        juce::Image picture(juce::Image::ARGB, 40, 100, true);
        {
            // The inner block ends the Graphics before any pixel is read, so its drawing is
            // complete by then.
            juce::Graphics g(picture);
            slider->Paint(g);
        }
        for (int i = 0; i < 40; ++i)
        {
            const juce::Colour pixel = c.horizontal ? picture.getPixelAt(i, 50) : picture.getPixelAt(i, 50);
            const bool red = pixel.getRed() > 200 && pixel.getGreen() < 50;
            EXPECT_EQ(red, i >= c.from && i < c.to) << c.attributes << " value " << c.value << " at " << i;
        }
    }
}

// The fader-and-bar styles draw the bar and then the fader's cursor on it.
TEST_F(SliderTest, FaderAndBarStylesDrawTheCursorOverTheBar)
{
    mTable.parameters[10].value = 0.5f;
    Slider* slider = BuildSlider(
        R"(param="10" style="kVerticalFaderAndBar" image="gui/cursor.png" bg-color="FF000000" fg-color="FFFF0000")");
    ASSERT_NE(slider, nullptr) << mLastError;
    juce::Image picture(juce::Image::ARGB, 40, 100, true);
    {
        juce::Graphics g(picture);
        slider->Paint(g);
    }
    // The 20 x 10 cursor at the component's width is 20 high; at half its
    // travel of 80 pixels its top is at 40.
    EXPECT_EQ(picture.getPixelAt(20, 45).getARGB(), 0xFFFFFFFFu) << "the cursor";
    EXPECT_EQ(picture.getPixelAt(20, 70).getARGB(), 0xFFFF0000u) << "the bar below it";
    EXPECT_EQ(picture.getPixelAt(20, 20).getARGB(), 0xFF000000u) << "the background above";
}

// In the MIDI-learn display a draggable text field is tinted all over, not
// only framed.
TEST_F(SliderTest, DraggableTextTakesTheLearnTint)
{
    // Set before the build, so that the slider finds the parameter assignable when it is created.
    mTable.parameters[10].midiAssignable = true;
    Slider* slider = BuildSlider(R"(param="10" style="kDraggableText" bg-color="FF000000")", "fader");
    ASSERT_NE(slider, nullptr) << mLastError;
    auto* midi = slider->GetMidiAssignable(10);
    ASSERT_NE(midi, nullptr);
    const auto inside = [slider]
    {
        juce::Image picture(juce::Image::ARGB, 40, 100, true);
        {
            juce::Graphics g(picture);
            slider->Paint(g);
        }
        // Five pixels in from the left and ten from the bottom, so a frame along the edge alone
        // would not colour this point.
        return picture.getPixelAt(5, 90);
    };
    EXPECT_EQ(inside().getARGB(), 0xFF000000u) << "no learn display: the background";
    // The learn record reads the parameter's answers once it is bound to
    // the plug-in's assignments.
    MidiLearnTest::FakeAssignmentManager assignments;
    midi->Init(&assignments, slider, slider->GetParameterController(10));
    midi->SetLearnModeOn(true);
    ASSERT_EQ(midi->GetLearnOverlayColour(), 0x7F8A2BE2u);
    const juce::Colour tinted = inside();
    // The overlay's alpha 0x7F is about one half. Over black, the blue 226 becomes about 112 and
    // the red 138 about 68, so the limits of 100 and 50 leave room for rounding.
    EXPECT_GT(tinted.getBlue(), 100) << "the learnable tint over the whole field";
    EXPECT_GT(tinted.getRed(), 50);
}

TEST_F(SliderTest, KnobFramesGhostAndAlphaHitTest)
{
    mTable.parameters[10].value = 0.0f;
    Slider* slider = BuildSlider(R"(param="10" image="gui/knob_.png" image-nb="4" show-ghost="1")");
    ASSERT_NE(slider, nullptr) << mLastError;
    // Frames are numbered from 1, so value 0 shows frame 1 and value 1 shows frame 4. The ghost's
    // frame comes from its own value, not from the parameter's.
    EXPECT_EQ(slider->GetFrameIndex(), 1);
    mBuilder->Change(10, 1.0f);
    EXPECT_EQ(slider->GetFrameIndex(), 4);
    slider->SetGhostValue(0.3f);
    EXPECT_EQ(slider->GetGhostFrameIndex(), 2);

    const juce::Colour white = Slider::GhostColour(juce::Colours::white);
    // Both ghosts have alpha 0x8C (140). White drops from 255 to 207 and black rises from 0 to 47,
    // so the ghost stands out from very bright and very dark images alike.
    EXPECT_EQ(white.getARGB(), 0x8CCFCFCFu) << "a bright colour gets darker";
    const juce::Colour black = Slider::GhostColour(juce::Colours::black);
    EXPECT_EQ(black.getARGB(), 0x8C2F2F2Fu) << "a dark one lighter";

    mRoot->RemoveAllAttachedComponents();
    slider = BuildSlider(R"(param="10" image="gui/half_1.png" image-nb="1" alpha-hit-test="1")");
    ASSERT_NE(slider, nullptr) << mLastError;
    // Makes the component as large as the 40 x 40 image, so that the hit test's coordinates are
    // the image's pixel coordinates.
    slider->setSize(40, 40);
    EXPECT_FALSE(slider->hitTest(5, 5)) << "transparent";
    EXPECT_FALSE(slider->hitTest(19, 5)) << "alpha 63";
    EXPECT_TRUE(slider->hitTest(18, 5)) << "alpha 64";
    EXPECT_TRUE(slider->hitTest(30, 5));
}

// A fader's ghost cursor shows for a ghost value of 0 too; a negative one
// hides it.
TEST_F(SliderTest, AFadersGhostCursorShowsAtZeroAndHidesBelow)
{
    // Keeps the real cursor at the top, y 0 to 20, so that only the ghost at 0, y 80 to 100, can
    // colour the pixel read at y 95.
    mTable.parameters[10].value = 1.0f;
    Slider* slider =
        BuildSlider(R"(param="10" image="gui/cursor.png" style="kVerticalFader" show-ghost="1")");
    ASSERT_NE(slider, nullptr) << mLastError;
    for (const auto& [ghost, drawn] : {std::pair{0.0f, true}, std::pair{-1.0f, false}})
    {
        slider->SetGhostValue(ghost);
        juce::Image image(juce::Image::ARGB, slider->getWidth(), slider->getHeight(), true);
        {
            juce::Graphics g(image);
            // Paints through JUCE's complete route, children included, instead of calling Paint
            // alone.
            slider->paintEntireComponent(g, false);
        }
        EXPECT_EQ(image.getPixelAt(20, 95).getAlpha() > 0, drawn) << ghost;
    }
}

TEST_F(SliderTest, AMissingImageIsRefusedWithTheWidgetsOwnSite)
{
    struct Case
    {
        std::string xml;
        // Text that the build error must contain, source position included. Strips and single
        // images are reported from different positions, and the double slider reports its own.
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"(<knob title="s" x="0" y="0" w="40" h="100" param="10" image="gui/gone_.png" image-nb="4"/>)",
         "Can't find image strip gui/gone_.png for slider s(jucevelkarolib/src/widgets/Slider:1331)"},
        {R"(<knob title="s" x="0" y="0" w="40" h="100" param="10" image="gui/gone.png" style="kVerticalFader"/>)",
         "Can't find image gui/gone.png for slider s(jucevelkarolib/src/widgets/Slider:1335)"},
        {R"(<double_knob title="s" x="0" y="0" w="40" h="100" image="gui/gone_.png" image-nb="4">)"
         R"(<multiple_params param="10"/><multiple_params param="11"/></double_knob>)",
         "Can't find image strip gui/gone_.png for double slider "
         "s(jucevelkarolib/src/widgets/DoubleSlider:124)"},
        {R"(<double_knob title="s" x="0" y="0" w="40" h="100" image="gui/gone.png" style="kVerticalFader">)"
         R"(<multiple_params param="10"/><multiple_params param="11"/></double_knob>)",
         "Can't find image gui/gone.png for double slider s(jucevelkarolib/src/widgets/DoubleSlider:128)"},
    };
    for (const Case& c : cases)
    {
        mRoot->RemoveAllAttachedComponents();
        EXPECT_FALSE(Build(c.xml)) << c.xml;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

// Each slider factory asked for a widget without its element refuses,
// naming the kind of widget and its name.
TEST_F(SliderTest, AFactoryWithoutAnElementNamesItsWidget)
{
    using Factory = std::unique_ptr<Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent> (*)(
        const Slider::Node*, const std::string&, Velkaro::JuceVelkaroLib::DeclarativeUI::SShared&);
    struct Case
    {
        Factory create;
        std::string message;
    };
    // All three Create functions share one signature, which lets a single pointer type hold them.
    const Case cases[] = {
        {&Slider::Create, "No element for slider s"},
        {&DoubleSlider::Create, "No element for double slider s"},
        {&Velkaro::JuceVelkaroLib::HoverableSlider::Create, "No element for hoverable_knob s"},
    };
    for (const Case& c : cases)
        ThrowExpectations::ExpectThrowsStartingWith([&] { c.create(nullptr, "s", mBuilder->GetShared()); },
                                                    c.message);
}

TEST_F(SliderTest, DoubleSliderEditsTheSecondWithShiftAndResetsBoth)
{
    // Both start at 0, away from their defaults of 0.5 and 0.25, so each drag's effect can be read
    // off directly.
    mTable.parameters[10].value = 0.0f;
    mTable.parameters[11].value = 0.0f;
    ASSERT_TRUE(
        Build(R"(<double_knob title="d" x="0" y="0" w="40" h="100" unbounded-drag="0" image="gui/knob_.png"
                           image-nb="4" follow-mouse="1"><multiple_params param="10"/><multiple_params param="11"/>
                         </double_knob>)"))
        << mBuilder->GetLastError();
    auto* slider = Widget<DoubleSlider>("d");
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->GetBindingCount(), 2u);
    DragY(*slider, 300, 175);
    // 125 pixels of 250 give 0.5. If follow-mouse counted here, the drag would be longer than the
    // height of 100 and the value would reach 1.
    EXPECT_NEAR(Value(10), 0.5f, 1e-5f) << "250 pixels for the range, follow-mouse or not";
    EXPECT_FLOAT_EQ(Value(11), 0.0f);
    DragY(*slider, 300, 175, kShiftLeft);
    EXPECT_NEAR(Value(11), 0.5f, 1e-5f);
    EXPECT_NEAR(Value(10), 0.5f, 1e-5f);
    EXPECT_EQ(slider->GetCurrentParamIndex(), 0) << "the first is current again after the release";
    slider->mouseDoubleClick(MouseAt(*slider, 20, 20, kLeft, 2));
    EXPECT_FLOAT_EQ(Value(10), 0.5f);
    // The first parameter already stood at its default of 0.5, so the reset shows on the second
    // one, which goes from 0.5 to 0.25.
    EXPECT_FLOAT_EQ(Value(11), 0.25f);
    // Control edits the second too, and there the slider's own rules apply:
    // with follow-mouse the drag follows the pointer over the height.
    DragY(*slider, 300, 275, kCtrlLeft);
    // 25 of the height's 100 pixels add 0.25 to the reset value of 0.25. Over 250 pixels the
    // result would be 0.35, and fine-tuned over 4000 it would hardly move.
    EXPECT_NEAR(Value(11), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(10), 0.5f);
    EXPECT_EQ(slider->GetCurrentParamIndex(), 0);
    ExpectBalancedGestures(mTable.log);
}

} // namespace
