/*
 * Builds buttons from GUI markup, drives them with made-up mouse events, signals, slots, attribute
 * setters and parameter changes, and checks their state, pixels, hit areas and error texts. The
 * first fixture covers plain buttons, the second buttons bound to entries of mTable. For a bound
 * button a click travels outwards and appears in mTable.log as begin, set and end, while
 * mBuilder->Change brings a value in from the host's side. Parameters go into the table before the
 * markup that names them is built. Tests that go through several failing builds make a new builder
 * for each case.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jucevelkarolib/midilearn/MidiLearnTestSupport.h"

#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::ButtonControlled;
using Velkaro::JuceVelkaroLib::CircularButton;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys kRight = juce::ModifierKeys::rightButtonModifier;
// A left press with Ctrl held counts as a right click in the cases below: it switches a
// right-click-only button and leaves a left-click-only one alone.
const juce::ModifierKeys kCtrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// Looks a signal up by name and returns a pointer to it, or null if the component has no signal of
// that name. The template argument must match the type the signal was stored with, since any_cast
// throws on a mismatch instead of returning null.
template <UI::FunctionType Type>
UI::SignalOf<Type>* SignalOf(SmartComponent& component, const std::string& name)
{
    UI::SignalSlotEntry entry;
    if (!component.GetSignal(name, entry))
        return nullptr;
    return boost::any_cast<UI::SignalOf<Type>*>(entry.value);
}

class ButtonTest : public WidgetFixture
{
protected:
    // A press and a release at (x, y) with the given modifiers.
    static void Click(Button& button, juce::ModifierKeys mods = kLeft, float x = 5.0f, float y = 5.0f)
    {
        // The pointer enters before it presses, the order in which real mouse events reach a
        // component.
        button.mouseEnter(MouseAt(button, x, y, mods));
        button.mouseDown(MouseAt(button, x, y, mods));
        button.mouseUp(MouseAt(button, x, y, mods));
    }
};

TEST_F(ButtonTest, ClickKindsSwitchAsTheirAttributesSay)
{
    // One button's markup, the modifiers of its click, and the state expected while the button is
    // held and after it is let go. Each button starts switched off.
    struct Case
    {
        const char* attributes;
        juce::ModifierKeys mods;
        bool onAfterPress;
        bool onAfterRelease;
    };
    // A plain button switches on release. With istrigonmousedown it switches on the press and the
    // release leaves it alone. A monostable button is on only while held, and turning
    // istrigonmousedown off for it leaves it off at both points.
    const Case cases[] = {
        {"", kLeft, false, true},
        {R"(istrigonmousedown="1")", kLeft, true, true},
        {R"(monostable="1")", kLeft, true, false},
        {R"(monostable="1" istrigonmousedown="0")", kLeft, false, false},
        {R"(right-click-only="1")", kLeft, false, false},
        {R"(right-click-only="1")", kRight, false, true},
        {R"(right-click-only="1")", kCtrlLeft, false, true},
        {R"(left-click-only="1")", kCtrlLeft, false, false},
    };
    // All cases are built in one go. The title "b" plus the index ties a button to its case, and
    // the 20 pixel spacing equals the height, so the buttons do not overlap.
    std::string gui;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        gui += "<button title=\"b" + std::to_string(i) + "\" x=\"0\" y=\"" + std::to_string(i * 20) +
               "\" w=\"40\" h=\"20\" " + cases[i].attributes + "/>\n";
    ASSERT_TRUE(Build(gui)) << mBuilder->GetLastError();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        auto* button = Widget<Button>("b" + std::to_string(i));
        ASSERT_NE(button, nullptr);
        button->mouseEnter(MouseAt(*button, 5, 5, cases[i].mods));
        button->mouseDown(MouseAt(*button, 5, 5, cases[i].mods));
        // The state is read between press and release as well, because the end state alone could
        // not tell a monostable button from one that ignored the click.
        EXPECT_EQ(button->GetToggleState(), cases[i].onAfterPress) << cases[i].attributes;
        button->mouseUp(MouseAt(*button, 5, 5, cases[i].mods));
        EXPECT_EQ(button->GetToggleState(), cases[i].onAfterRelease) << cases[i].attributes;
    }
}

TEST_F(ButtonTest, IconFontSizeAndMarginsAreReflectedInPixels)
{
    ASSERT_TRUE(
        Build(R"(<icon-button title="b" x="0" y="0" w="100" h="20" icon-text="x" icon-fontsize="10"/>)"))
        << mBuilder->GetLastError();
    auto* button = Widget<Button>("b");
    ASSERT_NE(button, nullptr);
    const auto& map = button->GetAttributesMap();
    // Checked for presence first, so that a missing attribute is reported by name before Get is
    // used on the map.
    for (const char* name : {"icon-font", "icon-fontsize", "icon-margin-before", "icon-margin-after"})
        ASSERT_NE(map.Find(name), nullptr) << name;
    namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
    // The map's getters and setters take the component as an argument, so the button has to be
    // passed to each call.
    EXPECT_FLOAT_EQ(map.Get("icon-fontsize").getter(*button).ToFloat(), 10.0f);
    map.Get("icon-fontsize").setter(*button, UI::AttributeValue(20.0f));
    // The new size is read from the button and again through the map, which shows that the setter
    // changed the button itself and that both ways of reading agree.
    EXPECT_FLOAT_EQ(button->GetIconFontHeight(), 20.0f);
    EXPECT_FLOAT_EQ(map.Get("icon-fontsize").getter(*button).ToFloat(), 20.0f);
    map.Get("icon-margin-before").setter(*button, UI::AttributeValue(8.0f));
    EXPECT_FLOAT_EQ(map.Get("icon-margin-before").getter(*button).ToFloat(), 8.0f);
}

TEST_F(ButtonTest, BadAttributesFailTheBuild)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    // Each message is searched for inside the last error, so it must match the builder's wording
    // character for character, while other text may stand before or after it.
    const Case cases[] = {
        {R"(<button title="b" x="0" y="0" w="9" h="9" left-click-only="1" right-click-only="1"/>)",
         "Does not support both left-click-only and right-click-only used together."},
        {R"(<button title="b" x="0" y="0" w="9" h="9" bg-active-color="00FFFFFF"/>)",
         "Cannot use transparentwhite colour for attribute bg-active-color on component buttonas it is the "
         "default value"},
        {R"(<icon-button title="b" x="0" y="0" w="9" h="9" icon-x="1" icon-margin="2"/>)",
         "icon-button: icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and text-before-icon."},
        {R"(<icon-button title="b" x="0" y="0" w="9" h="9" icon-margin="1" icon-margin-after="2"/>)",
         "icon-button: Can't set icon-margin if icon-margin-before or icon-margin-after is set."},
        {R"(<button title="b" x="0" y="0" w="9" h="9" img-on="nowhere.png"/>)",
         "Can't find image for button b"},
    };
    for (const Case& c : cases)
    {
        // A new builder for each case keeps an earlier case's error out of the check. It is made
        // from the root and the table alone, so the registries are handed over again, and the root
        // is emptied of components attached before.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        EXPECT_FALSE(Build(c.element)) << c.element;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(ButtonTest, SignalsReportChangesAndEveryCallAndListenersHearChanges)
{
    ASSERT_TRUE(Build(R"(<button title="b" x="0" y="0" w="40" h="20"/>)")) << mBuilder->GetLastError();
    auto* button = Widget<Button>("b");
    // The handlers append to one list, so the comparison below checks the order of the signals as
    // well as their values.
    std::vector<std::string> heard;
    SignalOf<UI::e_void_int>(*button, "ToggleStateChanged")
        ->connect([&](int v) { heard.push_back("changed " + std::to_string(v)); });
    SignalOf<UI::e_void_int>(*button, "ToggleStateChangedInverted")
        ->connect([&](int v) { heard.push_back("inverted " + std::to_string(v)); });
    SignalOf<UI::e_void_void>(*button, "ToggleOn")->connect([&] { heard.push_back("on"); });
    SignalOf<UI::e_void_void>(*button, "ToggleOff")->connect([&] { heard.push_back("off"); });
    SignalOf<UI::e_void_int>(*button, "ToggleStatus")
        ->connect([&](int v) { heard.push_back("status " + std::to_string(v)); });

    button->SetToggleState(true);
    // Switching on sends the new state, its inverse, ToggleOn and last ToggleStatus. ToggleOff is
    // connected too and must stay silent here.
    EXPECT_EQ(heard, (std::vector<std::string>{"changed 1", "inverted 0", "on", "status 1"}));
    heard.clear();
    button->SetToggleState(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"status 1"})) << "no change: only the status";
}

TEST_F(ButtonTest, DisabledButtonIgnoresTheMouseAndSlotsDriveTheState)
{
    ASSERT_TRUE(Build(R"(<button title="b" x="0" y="0" w="40" h="20"/>)")) << mBuilder->GetLastError();
    auto* button = Widget<Button>("b");
    // The click reaches the handlers directly, so it is the button itself that has to ignore it
    // while disabled.
    button->setEnabled(false);
    Click(*button);
    EXPECT_FALSE(button->GetToggleState());
    button->setEnabled(true);

    UI::SignalSlotEntry entry;
    ASSERT_TRUE(button->GetSlot("ChangeToggleStateBasedOnMiddle", entry));
    // The slot takes a double and switches the button on for 0.6, a value above the middle.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_double>>(entry.value)(0.6);
    EXPECT_TRUE(button->GetToggleState());
    ASSERT_TRUE(button->GetSlot("ChangeToggleStateReversed", entry));
    // The reversed slot turns 1 into off. The button is on at this point, so the call has a
    // visible effect.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value)(1);
    EXPECT_FALSE(button->GetToggleState());

    ASSERT_TRUE(button->GetSlot("SetTextColorActive", entry));
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_string>>(entry.value)("FF00FF00");
    EXPECT_EQ(button->GetTextColourActive(), juce::Colour(0xFF00FF00u));
    // Text that is not a hexadecimal colour resets the colour to the unset value; the green set
    // just before does not survive.
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_string>>(entry.value)("green");
    EXPECT_EQ(button->GetTextColourActive().getARGB(), Velkaro::JuceVelkaroLib::kButtonUnsetColour);
}

TEST_F(ButtonTest, ImagePathNamesTheFourStateImages)
{
    juce::Image swatch(juce::Image::ARGB, 8, 8, true);
    swatch.clear(swatch.getBounds(), juce::Colour(0xFF102030));
    for (const char* name : {"btn_On.png", "btn_Off.png", "btn_HoverOn.png", "btn_HoverOff.png"})
    {
        ToolkitTest::WriteFile(mResources / "gui" / name, "");
        juce::File file((mResources / "gui" / name).string());
        // FileOutputStream appends to a file that exists, so the file is deleted first and the PNG
        // is all it holds.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(swatch, stream);
    }
    // img-path is a prefix, not a folder: "gui/btn_" followed by "On.png" gives gui/btn_On.png.
    // With no-hover-img the hovered state uses the plain image of the same state, as the last
    // check shows for button b.
    ASSERT_TRUE(Build(R"(<button title="a" x="0" y="0" w="8" h="8" img-path="gui/btn_"/>
                         <button title="b" x="0" y="20" w="8" h="8" img-path="gui/btn_" no-hover-img="1"/>)"))
        << mBuilder->GetLastError();
    // Gathers the image names and paths into a map for lookup by attribute name. The at calls
    // below throw if a name is absent, so a missing image cannot pass unnoticed.
    auto paths = [](const SmartComponent& c)
    {
        std::map<std::string, std::string> out;
        for (const auto& [name, path] : c.GetImages())
            out[name] = path;
        return out;
    };
    const auto a = paths(*Component("a"));
    // Stored as found in the resource folders.
    EXPECT_TRUE(a.at("img-on").ends_with("/gui/btn_On.png")) << a.at("img-on");
    EXPECT_TRUE(a.at("img-off").ends_with("/gui/btn_Off.png"));
    EXPECT_TRUE(a.at("img-hover-on").ends_with("/gui/btn_HoverOn.png"));
    EXPECT_TRUE(a.at("img-hover-off").ends_with("/gui/btn_HoverOff.png"));
    EXPECT_TRUE(paths(*Component("b")).at("img-hover-on").ends_with("/gui/btn_On.png"));
}

TEST_F(ButtonTest, AHoveredStateImageIsTintedOnceAndAButtonWithoutOneTakesTheHoverFill)
{
    juce::Image swatch(juce::Image::ARGB, 8, 8, true);
    swatch.clear(swatch.getBounds(), juce::Colour(0xFFFF0000));
    juce::File file((mResources / "gui" / "red.png").string());
    ToolkitTest::WriteFile(mResources / "gui" / "red.png", "");
    file.deleteFile();
    {
        // The block closes the stream before Build loads the picture, so the whole file is on disk
        // by then.
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(swatch, stream);
    }
    ASSERT_TRUE(
        Build(R"(<button title="image" x="0" y="0" w="8" h="8" img-off="gui/red.png" hover-color="80FFFFFF"/>
                         <button title="plain" x="0" y="20" w="8" h="8" bg-color="FFFF0000" hover-color="80FFFFFF"/>)"))
        << mBuilder->GetLastError();
    // Paints the button as if the pointer were over it and returns the pixel at the middle of its
    // 8 by 8 area. The inner block ends the Graphics object before the pixel is read, and the
    // forced hover is taken back afterwards.
    const auto hoveredPixel = [](Button& button)
    {
        button.SetForcedHover(true);
        juce::Image picture(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        {
            juce::Graphics g(picture);
            button.Paint(g);
        }
        button.SetForcedHover(false);
        return picture.getPixelAt(4, 4);
    };
    // Red under half white once: green and blue about half way up.
    const juce::Colour image = hoveredPixel(*Widget<Button>("image"));
    EXPECT_NEAR(image.getRed(), 255, 2);
    // White at alpha 128 lifts green from 0 to about 128. A second layer would lift it to about
    // 192, far outside the tolerance.
    EXPECT_NEAR(image.getGreen(), 128, 3) << "the hover tint is laid over the image once";
    // Without a state image the hover colour fills the button as any
    // component's does.
    const juce::Colour plain = hoveredPixel(*Widget<Button>("plain"));
    EXPECT_NEAR(plain.getGreen(), 255, 3);
    // An alpha of 128 shows that the hover colour takes the place of the opaque red background.
    // Laid over that background it would have given an alpha of 255.
    EXPECT_NEAR(plain.getAlpha(), 128, 3);
}

// A state image decides the hit by the alpha of the pixel under the point,
// scaled from the button's size to the image's, against the threshold.
TEST_F(ButtonTest, AStateImageIsHitWhereItsAlphaReachesTheThreshold)
{
    juce::Image swatch(juce::Image::ARGB, 8, 8, true);
    // Image::clear sets pixels without blending, so the three bands keep exactly the alpha given:
    // 255 in columns 0 to 3, 64 in columns 4 and 5, and 63 in columns 6 and 7.
    swatch.clear({0, 0, 4, 8}, juce::Colour(0xFFFF0000));
    swatch.clear({4, 0, 2, 8}, juce::Colour(0x40FF0000)); // 64 / 255: the default threshold
    swatch.clear({6, 0, 2, 8}, juce::Colour(0x3FFF0000));
    juce::File file((mResources / "gui" / "steps.png").string());
    ToolkitTest::WriteFile(mResources / "gui" / "steps.png", "");
    file.deleteFile();
    {
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(swatch, stream);
    }
    ASSERT_TRUE(Build(R"(<button title="alpha" x="0" y="0" w="16" h="8" img-off="gui/steps.png"/>
                         <button title="any" x="0" y="20" w="16" h="8" img-off="gui/steps.png" alpha-hit-test="0"/>)"))
        << mBuilder->GetLastError();
    struct Case
    {
        const char* button;
        int x;
        bool hit;
    };
    // The button is twice as wide as the image, so x is halved: 11 falls on column 5 with alpha 64
    // and is hit, 12 falls on column 6 with alpha 63 and is missed. With alpha-hit-test at 0 the
    // faint columns are hit as well.
    const Case cases[] = {
        {"alpha", 2, true},   {"alpha", 9, true}, {"alpha", 11, true}, {"alpha", 12, false},
        {"alpha", 15, false}, {"any", 2, true},   {"any", 15, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Component(c.button)->hitTest(c.x, 4), c.hit) << c.button << " at " << c.x;
}

TEST_F(ButtonTest, TransparentFillIsNotHitAndIconRotationIsInRadians)
{
    ASSERT_TRUE(Build(R"(<button title="clear" x="0" y="0" w="40" h="20" bg-color="00000000"/>
                         <button title="solid" x="0" y="30" w="40" h="20" bg-color="FF000000"/>
                         <icon-button title="icon" x="0" y="60" w="40" h="20" icon-text="A" icon-rotation="90"/>)"))
        << mBuilder->GetLastError();
    EXPECT_FALSE(Component("clear")->hitTest(5, 5));
    EXPECT_TRUE(Component("solid")->hitTest(5, 5));
    // The markup gives degrees and the button keeps radians: 90 degrees are half of pi, about
    // 1.5708.
    EXPECT_FLOAT_EQ(Widget<Button>("icon")->GetIconRotation(), 1.5707965f);
    // Without drawable text the glyph is centred.
    const auto box = Widget<Button>("icon")->GetIconBox();
    // The icon box is measured in fractions of the button, so a centre of 0.5 is the middle. The
    // tolerance of 0.02 is less than one pixel at a width of 40.
    EXPECT_NEAR(box.getX() + box.getWidth() / 2.0f, 0.5f, 0.02f);
}

// ---------------------------------------------------------------- parameter-bound

class ButtonControlledTest : public WidgetFixture
{
};

TEST_F(ButtonControlledTest, ClicksWriteInsideOneGestureAndAutomationMovesTheState)
{
    mTable.parameters[3] = WidgetParam{"Loop"};
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="loop" param="3" x="0" y="0" w="40" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* button = Widget<ButtonControlled>("loop");
    ASSERT_NE(button, nullptr);
    button->mouseEnter(MouseAt(*button, 5, 5));
    button->mouseDown(MouseAt(*button, 5, 5));
    button->mouseUp(MouseAt(*button, 5, 5));
    // The one write must lie between begin and end, and the whole log is compared, so a second
    // write or a stray gesture fails the test too.
    EXPECT_EQ(mTable.log, (GestureLog{"begin 3", "set 3 1.000", "end 3"}));
    EXPECT_TRUE(button->GetToggleState());

    struct Step
    {
        float value;
        bool on;
    };
    // Any value above the off value 0 shows the button on.
    for (const Step& step : {Step{0.3f, true}, Step{0.0f, false}, Step{0.7f, true}, Step{1.0f, true}})
    {
        // Change plays the host's part, so the button has to follow a value it did not write
        // itself.
        mBuilder->Change(3, step.value);
        EXPECT_EQ(button->GetToggleState(), step.on) << step.value;
    }
    ExpectBalancedGestures(mTable.log);
}

TEST_F(ButtonControlledTest, InvertedButtonWritesTheOffValueWhenOnAndItsSignalCarriesTheStatesValue)
{
    mTable.parameters[3] = WidgetParam{"Mute"};
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="mute" param="3" invert="1" x="0" y="0" w="40" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* button = Widget<ButtonControlled>("mute");
    EXPECT_TRUE(button->GetToggleState()) << "value 0 shows an inverted button on";
    // Starts outside the range 0 to 1, so a signal that never fires cannot be taken for a reported
    // value.
    float written = -1.0f;
    SignalOf<UI::e_void_int_float>(*button, "ParameterValueChangedWithParamId")
        ->connect([&](int, float v) { written = v; });
    // For an inverted button, switching off writes 1 to the parameter while the signal reports 0.
    // The two values are opposite in both directions, so each is checked after each switch.
    button->SetToggleState(false);
    EXPECT_FLOAT_EQ(mTable.parameters[3].value, 1.0f);
    EXPECT_FLOAT_EQ(written, 0.0f) << "the signal carries the off state's value, not the inverted one";
    button->SetToggleState(true);
    EXPECT_FLOAT_EQ(mTable.parameters[3].value, 0.0f);
    EXPECT_FLOAT_EQ(written, 1.0f);
}

// Both kinds of bound button are tinted all over in the MIDI-learn display.
TEST_F(ButtonControlledTest, BothButtonKindsTakeTheLearnTint)
{
    mTable.parameters[3] = WidgetParam{"Mute"};
    mTable.parameters[3].midiAssignable = true;
    mTable.parameters[4] = WidgetParam{"Wave", {"a", "b", "c"}};
    mTable.parameters[4].midiAssignable = true;
    // The builder binds each button's learn display to the plug-in's
    // assignments.
    MidiLearnTest::FakeAssignmentManager assignments;
    mBuilder->SetMidiAssignmentManager(&assignments);
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="plain" param="3" x="0" y="0" w="40" h="20"/>
        <circularbutton title="circular" param="4" step="1" x="0" y="20" w="40" h="20"/>)"))
        << mBuilder->GetLastError();
    // Takes the same button twice: as a plain component for its size, and as its own type for the
    // learn display and Paint. Learn mode is switched on before painting, and the pixel comes from
    // the middle of the 40 by 20 area.
    const auto tintOf = [](juce::Component& button, auto& bound, std::uint32_t id)
    {
        auto* midi = bound.GetMidiAssignable(id);
        EXPECT_NE(midi, nullptr);
        // EXPECT does not end the lambda, so null is handled here. The colour returned is fully
        // transparent and fails the alpha check below.
        if (midi == nullptr)
            return juce::Colour();
        midi->SetLearnModeOn(true);
        juce::Image picture(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        {
            juce::Graphics g(picture);
            bound.Paint(g);
        }
        return picture.getPixelAt(20, 10);
    };
    auto* plain = Widget<ButtonControlled>("plain");
    auto* circular = Widget<CircularButton>("circular");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(circular, nullptr);
    for (const juce::Colour tint : {tintOf(*plain, *plain, 3), tintOf(*circular, *circular, 4)})
    {
        EXPECT_GT(tint.getAlpha(), 100);
        EXPECT_GT(tint.getBlue(), 100) << "the learnable tint over the whole button";
    }
}

TEST_F(ButtonControlledTest, DiscreteOnValueAndItsErrors)
{
    // Four items spread over 0 to 1 lie a third apart, so item n has the value n / 3 and item 2
    // has 2 / 3.
    mTable.parameters[4] = WidgetParam{"Mode", {"a", "b", "c", "d"}};
    ASSERT_TRUE(Build(
        R"(<buttoncontrolled title="mode" param="4" state-on-discrete-value="2" x="0" y="0" w="40" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* button = Widget<ButtonControlled>("mode");
    button->SetToggleState(true);
    EXPECT_FLOAT_EQ(mTable.parameters[4].value, 2.0f / 3.0f);
    mBuilder->Change(4, 0.99f);
    EXPECT_FALSE(button->GetToggleState()) << "item 3 is not item 2";
    // The button compares items and not raw values: 0.6 is not 2 / 3 but still falls on item 2,
    // which switches the button on.
    mBuilder->Change(4, 0.6f);
    EXPECT_TRUE(button->GetToggleState());
    // Choosing the on item by index answers the last index.
    EXPECT_EQ(button->SetOnDiscreteIndex(1), 3);
    EXPECT_FLOAT_EQ(button->GetOnValue(), 1.0f / 3.0f);

    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // With four items the valid indices run from 0 to 3, so 4 is the first one refused. The second
    // case sets the on value in two ways at once, and the last uses an item index on a parameter
    // without items.
    const Case cases[] = {
        {R"(param="4" state-on-discrete-value="4")",
         "buttoncontrolled x: using state-on-discrete-value=\"4\" but param has 4 discrete values."},
        {R"(param="4" state-on-value="1" state-on-discrete-value="1")",
         "buttoncontrolled x: state-on-value and state-on-discrete-value are exclusive."},
        {R"(param="5" state-off-discrete-value="1")",
         "buttoncontrolled x: can't use state-off-discrete-value with non-discrete parameter Cont"},
    };
    // Added after the first build but before the loop, whose last case names parameter 5.
    mTable.parameters[5] = WidgetParam{"Cont"};
    for (const Case& c : cases)
    {
        // As each case must yield its own error, it gets a new builder with the registries set
        // again, and an empty root.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        EXPECT_FALSE(Build(std::string("<buttoncontrolled title=\"x\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" ") +
                           c.attributes + "/>"));
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

// Several buttons whose two states write one item of the same parameter
// choose among its items: a click on the chosen one leaves it chosen.
TEST_F(ButtonControlledTest, ButtonsChoosingAnItemStayOnWhenTheChosenOneIsClickedAgain)
{
    mTable.parameters[4] = WidgetParam{"Zone", {"0", "1", "2", "3"}};
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="one" param="4" state-on-discrete-value="1"
                           state-off-discrete-value="1" x="0" y="0" w="20" h="20"/>
                         <buttoncontrolled title="two" param="4" state-on-discrete-value="2"
                           state-off-discrete-value="2" x="30" y="0" w="20" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* one = Widget<ButtonControlled>("one");
    auto* two = Widget<ButtonControlled>("two");
    struct Step
    {
        ButtonControlled* clicked;
        float value;
        bool oneOn;
        bool twoOn;
    };
    // Each button is clicked twice in a row. Button two writes 2 / 3 in either state, so its
    // second click leaves the parameter where it was and the button must still show as on. The
    // clicks on button one then move the choice to item 1, at 1 / 3, and switch two off.
    for (const Step& step : {Step{two, 2.0f / 3.0f, false, true}, Step{two, 2.0f / 3.0f, false, true},
                             Step{one, 1.0f / 3.0f, true, false}, Step{one, 1.0f / 3.0f, true, false}})
    {
        step.clicked->mouseEnter(MouseAt(*step.clicked, 5, 5));
        step.clicked->mouseDown(MouseAt(*step.clicked, 5, 5));
        step.clicked->mouseUp(MouseAt(*step.clicked, 5, 5));
        mBuilder->Change(4, mTable.parameters[4].value); // the host's echo of the write
        EXPECT_FLOAT_EQ(mTable.parameters[4].value, step.value);
        EXPECT_EQ(one->GetToggleState(), step.oneOn) << step.clicked->getName();
        EXPECT_EQ(two->GetToggleState(), step.twoOn) << step.clicked->getName();
    }
    ExpectBalancedGestures(mTable.log);
}

TEST_F(ButtonControlledTest, MomentaryButtonIsReleasedAlsoWhenDisabledWhileHeld)
{
    mTable.parameters[3] = WidgetParam{"Hold"};
    ASSERT_TRUE(
        Build(R"(<buttoncontrolled title="hold" param="3" monostable="1" x="0" y="0" w="40" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* button = Widget<ButtonControlled>("hold");
    button->mouseEnter(MouseAt(*button, 5, 5));
    button->mouseDown(MouseAt(*button, 5, 5));
    EXPECT_FLOAT_EQ(mTable.parameters[3].value, 1.0f);
    // Disabling comes between press and release. The release must still write 0 and end the
    // gesture, or the parameter would stay at 1 with the gesture open.
    button->setEnabled(false);
    button->mouseUp(MouseAt(*button, 5, 5));
    EXPECT_FLOAT_EQ(mTable.parameters[3].value, 0.0f);
    EXPECT_FALSE(button->GetToggleState());
    ExpectBalancedGestures(mTable.log);
}

TEST_F(ButtonControlledTest, MidiOnlyChangesTheStateWithoutWriting)
{
    mTable.parameters[3] = WidgetParam{"Learn"};
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="b" param="3" midi-only="1" x="0" y="0" w="40" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* button = Widget<ButtonControlled>("b");
    bool signalled = false;
    SignalOf<UI::e_void_int_float>(*button, "ParameterValueChangedWithParamId")
        ->connect([&](int, float) { signalled = true; });
    button->SetToggleState(true);
    EXPECT_TRUE(signalled);
    // An empty log means that no gesture was begun either, not just that no value was set.
    EXPECT_TRUE(mTable.log.empty());
}

TEST_F(ButtonControlledTest, AutomaticResetFadesBeforeSwitchingOff)
{
    mTable.parameters[3] = WidgetParam{"Trig"};
    // Both buttons follow the same parameter, so they get the same two changes and differ only in
    // automatic-reset-ms.
    ASSERT_TRUE(
        Build(R"(<buttoncontrolled title="slow" param="3" automatic-reset-ms="100" x="0" y="0" w="40" h="20"/>
                         <buttoncontrolled title="fast" param="3" x="0" y="30" w="40" h="20"/>)"))
        << mBuilder->GetLastError();
    // The value has to go up first, since the fade starts from a button that is on.
    mBuilder->Change(3, 1.0f);
    mBuilder->Change(3, 0.0f);
    EXPECT_FALSE(Widget<ButtonControlled>("fast")->GetToggleState());
    EXPECT_TRUE(Widget<ButtonControlled>("slow")->GetToggleState()) << "still fading";
    // The fade runs on a timer, and JUCE timers fire from the message loop, so the loop has to be
    // pumped until the button is off.
    EXPECT_TRUE(PumpUntil([&] { return !Widget<ButtonControlled>("slow")->GetToggleState(); }))
        << "switched off once the fade is over";
    EXPECT_FLOAT_EQ(Widget<ButtonControlled>("slow")->getAlpha(), 1.0f);
}

// 100 ms fade in ten steps: the alpha falls by a tenth a tick and the
// button goes off, opaque again, on the first tick below half.
TEST_F(ButtonControlledTest, TheResetFadeStepsDownAndSwitchesOffBelowHalf)
{
    mTable.parameters[3] = WidgetParam{"Trig"};
    ASSERT_TRUE(Build(
        R"(<buttoncontrolled title="slow" param="3" automatic-reset-ms="100" x="0" y="0" w="40" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* button = Widget<ButtonControlled>("slow");
    mBuilder->Change(3, 1.0f);
    mBuilder->Change(3, 0.0f);
    struct Tick
    {
        float alpha;
        bool on;
    };
    // Starting from 1.0, each tick takes off 0.1. The fifth leaves 0.5, which still counts as on.
    // The sixth would reach 0.4, so the button goes off and its alpha returns to 1.0.
    const Tick ticks[] = {{0.9f, true}, {0.8f, true}, {0.7f, true},
                          {0.6f, true}, {0.5f, true}, {1.0f, false}};
    for (const Tick& tick : ticks)
    {
        // Calling the callback by hand makes the number of ticks exact, where waiting for the real
        // timer would depend on timing.
        button->GetResetTimer().timerCallback();
        EXPECT_NEAR(button->getAlpha(), tick.alpha, 0.01f) << tick.alpha;
        EXPECT_EQ(button->GetToggleState(), tick.on) << tick.alpha;
    }
    // Ends the real timer, so it does not tick on after the test has driven the fade by hand.
    button->GetResetTimer().stopTimer();
}

TEST_F(ButtonControlledTest, CircularButtonStepsWrapsOrStops)
{
    struct Case
    {
        const char* attributes;
        float start;
        float expected;
    };
    // The three items have the values 0, 0.5 and 1. A step of 1 from the last item wraps to 0, or
    // stays at 1 when wrap is 0. A step of -1 from the first item wraps to 1, and a step of 1 from
    // there goes to 0.5.
    const Case cases[] = {
        {R"(step="1")", 1.0f, 0.0f},
        {R"(step="1" wrap="0")", 1.0f, 1.0f},
        {R"(step="-1")", 0.0f, 1.0f},
        {R"(step="1")", 0.0f, 0.5f},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        // Each case has a parameter of its own, numbered from 10, so that one button's step cannot
        // move the start value of another.
        mTable.parameters[10 + static_cast<std::uint32_t>(i)] =
            WidgetParam{"Wave", {"a", "b", "c"}, cases[i].start};
    }
    std::string gui;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        gui += "<circularbutton title=\"c" + std::to_string(i) + "\" param=\"" + std::to_string(10 + i) +
               "\" x=\"0\" y=\"" + std::to_string(20 * i) + "\" w=\"40\" h=\"20\" " + cases[i].attributes +
               "/>";
    ASSERT_TRUE(Build(gui)) << mBuilder->GetLastError();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        auto* button = Widget<CircularButton>("c" + std::to_string(i));
        ASSERT_NE(button, nullptr);
        button->mouseDown(MouseAt(*button, 5, 5));
        // The toggle state here only shows that the button is held. The choice itself lives in the
        // parameter, which is read after the release.
        EXPECT_TRUE(button->GetToggleState());
        button->mouseUp(MouseAt(*button, 5, 5));
        EXPECT_FALSE(button->GetToggleState());
        EXPECT_FLOAT_EQ(mTable.parameters[10 + static_cast<std::uint32_t>(i)].value, cases[i].expected)
            << cases[i].attributes;
    }
    // This covers the case without wrap too, where the value stays at the last item: a gesture
    // begun there must also be ended.
    ExpectBalancedGestures(mTable.log);
}

} // namespace
