/*
 * Checks how the look and feel singleton takes its constants and colours from XML, how it shares
 * them with the VColour and VFont singletons, and what it draws. The tests reach it through one
 * accessor that fetches the singleton anew, so an instance destroyed mid-test is replaced by one
 * with default values at the next access. XML runs through a helper that turns a thrown exception
 * into text, which lets good and bad documents share one table. Drawing is checked by painting
 * into cleared images and reading back alpha values.
 */
#include "AppearanceFixture.h"
#include "basictools/Exception.h"

#include <algorithm>

using Velkaro::JuceVelkaroLib::VColour;
using Velkaro::JuceVelkaroLib::VFont;
using Velkaro::JuceVelkaroLib::VLookAndFeel;
using namespace AppearanceTest;

namespace
{

// Handed to InitFromXML with the node. A name in the colour table can stand in for a hex value in
// the XML, as ACCENT does further down.
struct VLookAndFeelBuildContext
{
    VColour::ColourTable mColourConstants;
    VColour::TextConstants mTextConstants;
};

class VLookAndFeelTest : public Fixture
{
protected:
    // The reference dies with DestroyInstance, so tests call this again rather than keep the
    // result.
    VLookAndFeel& LookAndFeel() { return *CSingleton<VLookAndFeel>::GetInstance(); }

    // The text of the exception InitFromXML throws, empty when it succeeds.
    std::string Init(const std::string& xml)
    {
        // Has to outlive the InitFromXML call, which works on a node inside this document.
        Xml document(xml);
        try
        {
            // A plain false return is reported here as a test failure, while a throw skips this
            // check and ends in the handler. An empty result therefore means that nothing was
            // thrown.
            EXPECT_TRUE(LookAndFeel().InitFromXML(document.Root(), mContext));
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        return {};
    }

    // Empty at the start of a test, because googletest builds a new fixture object for each one.
    VLookAndFeelBuildContext mContext;
};

TEST_F(VLookAndFeelTest, StartsWithTheDefaultConstantsAndColours)
{
    struct ConstantCase
    {
        const char* mKey;
        float mValue;
    };
    const ConstantCase constants[] = {{"combo-roundedcorner", 5.0f},   {"combo-two-triangles", 0.0f},
                                      {"combo-txt-padding", 2.0f},     {"scrollbar-roundedcorner", 0.0f},
                                      {"scrollbar-thumbindent", 2.0f}, {"popupmenu-item-height", 32.0f}};
    for (const ConstantCase& c : constants)
        EXPECT_FLOAT_EQ(LookAndFeel().GetConstant(c.mKey), c.mValue) << c.mKey;

    struct ColourCase
    {
        int mId;
        juce::uint32 mArgb;
    };
    // Values are ARGB with alpha in the top byte, so 0xFF2E3033 is opaque and the slider's
    // 0x00000000 is fully transparent.
    const ColourCase colours[] = {
        {juce::PopupMenu::backgroundColourId, 0xFF2E3033}, {juce::PopupMenu::textColourId, 0xFFBCBCD1},
        {juce::ComboBox::backgroundColourId, 0xFF050505},  {juce::ComboBox::arrowColourId, 0xFFFFFFFF},
        {juce::TextButton::textColourOnId, 0xFF99B9E7},    {juce::TooltipWindow::outlineColourId, 0xFF9AE6FF},
        {juce::Slider::textBoxOutlineColourId, 0x00000000}};
    for (const ColourCase& c : colours)
        EXPECT_EQ(LookAndFeel().findColour(c.mId).getARGB(), c.mArgb) << std::hex << c.mId;
    EXPECT_TRUE(LookAndFeel().UsesDefaultToggleButton());
}

// One document and its expected outcome. With mConstant null the constant check is skipped and
// mConstantValue is not looked at.
struct InitCase
{
    const char* mLabel;
    const char* mXml;
    const char* mError; // beginning of the expected exception text, or null
    const char* mConstant;
    float mConstantValue;
};

// Numbers are read from the leading digits, so "3.5px" gives 3.5, while "round" and "nan" both
// give 0. In the failing rows, 5.0 is the built-in value of combo-roundedcorner: the bad entry
// threw before anything replaced it, and the 9 that follows combo-radius is not reached. The error
// texts are compared with their bracketed source positions, so a changed position in a message has
// to be changed here too.
const InitCase kInitCases[] = {
    {"constant set", R"(<lookandfeel><constants name="combo-roundedcorner" value="8"/></lookandfeel>)",
     nullptr, "combo-roundedcorner", 8.0f},
    {"constant from leading digits",
     R"(<lookandfeel><constants name="combo-txt-padding" value="3.5px"/></lookandfeel>)", nullptr,
     "combo-txt-padding", 3.5f},
    {"constant not a number",
     R"(<lookandfeel><constants name="combo-roundedcorner" value="round"/></lookandfeel>)", nullptr,
     "combo-roundedcorner", 0.0f},
    {"constant nan", R"(<lookandfeel><constants name="combo-roundedcorner" value="nan"/></lookandfeel>)",
     nullptr, "combo-roundedcorner", 0.0f},
    {"unknown constant stops the reading",
     R"(<lookandfeel><constants name="combo-radius" value="8"/><constants name="combo-roundedcorner" value="9"/></lookandfeel>)",
     "Attribute combo-radius not initialized on lookandfeel CTOR(InitFromXML:92)", "combo-roundedcorner",
     5.0f},
    {"constant without value", R"(<lookandfeel><constants name="combo-roundedcorner"/></lookandfeel>)",
     "Attribute (value) required not defined(jucevelkarolib/src/VLookAndFeel:89)", "combo-roundedcorner",
     5.0f},
    {"misspelt element", R"(<lookandfeel><color name="popupmenu-bg" value="ff0000"/></lookandfeel>)",
     "[XML] Invalid Node in LookAndFeel: color(jucevelkarolib/src/VLookAndFeel:102)", nullptr, 0.0f},
    {"unknown colour key", R"(<lookandfeel><colour name="popup-bg" value="ff0000"/></lookandfeel>)",
     "Colour popup-bg not defined.", nullptr, 0.0f},
    {"malformed colour", R"(<lookandfeel><colour name="popupmenu-bg" value="f00"/></lookandfeel>)",
     "Attribute color malformed f00", nullptr, 0.0f},
    {"skin without name", R"(<lookandfeel><skin><style name="fg" color="ff0000"/></skin></lookandfeel>)",
     "Attribute (name) required not defined(jucevelkarolib/src/VLookAndFeel:97)", nullptr, 0.0f},
};

TEST_F(VLookAndFeelTest, ReadsTheLookAndFeelNode)
{
    for (const InitCase& c : kInitCases)
    {
        const std::string error = Init(c.mXml);
        if (c.mError == nullptr)
        {
            EXPECT_EQ(error, "") << c.mLabel;
        }
        else
        {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // "begins with" test. Text after the expected beginning is ignored, and an empty error
            // fails.
            EXPECT_EQ(error.rfind(c.mError, 0), 0u) << c.mLabel << ": " << error;
        }
        if (c.mConstant != nullptr)
        {
            EXPECT_FLOAT_EQ(LookAndFeel().GetConstant(c.mConstant), c.mConstantValue) << c.mLabel;
        }
        // Without this the next row would inherit the constants of the previous one: the 8 set by
        // the first row would break later rows that expect the default 5.
        CSingleton<VLookAndFeel>::DestroyInstance();
    }
}

TEST_F(VLookAndFeelTest, ColourChildrenReachTheToolkitColourIds)
{
    mContext.mColourConstants = {{"ACCENT", juce::Colour(0xFF00BCFA)}};
    // The adjacent literals join into one document. It mixes a hex colour, a named constant, the
    // toggle button switch and a skin, so one pass covers all four kinds of child.
    EXPECT_EQ(Init(R"(<lookandfeel><colour name="popupmenu-bg" value="ff0000"/>)"
                   R"(<colour name="combobox-text" value="ACCENT"/><user_togglebutton/>)"
                   R"(<skin name="dark"><style name="fg" color="00ff00"/></skin></lookandfeel>)"),
              "");
    // Six hex digits carry no alpha and come out opaque: ff0000 becomes 0xFFFF0000.
    EXPECT_EQ(LookAndFeel().findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(LookAndFeel().findColour(juce::ComboBox::textColourId).getARGB(), 0xFF00BCFAu);
    // The single key combobox-text feeds two toolkit ids, the text and the arrow of the combo box.
    EXPECT_EQ(LookAndFeel().findColour(juce::ComboBox::arrowColourId).getARGB(), 0xFF00BCFAu);
    EXPECT_FALSE(LookAndFeel().UsesDefaultToggleButton());
    EXPECT_EQ(CSingleton<VColour>::GetInstance()->GetSkinColour("dark", "fg").getARGB(), 0xFF00FF00u);

    // Without a node only the current named colours are applied again.
    CSingleton<VColour>::GetInstance()->SetColour("scrollbar-thumb", juce::Colour(0xFF0000FF));
    // SetColour alone changes only the named table; this call carries the new value over to the
    // toolkit id. A null node counts as success, and the toggle button choice made by the earlier
    // document survives it.
    EXPECT_TRUE(LookAndFeel().InitFromXML(nullptr, mContext));
    EXPECT_EQ(LookAndFeel().findColour(juce::ScrollBar::thumbColourId).getARGB(), 0xFF0000FFu);
    EXPECT_FALSE(LookAndFeel().UsesDefaultToggleButton());
}

TEST_F(VLookAndFeelTest, DestroyingTheLookAndFeelResetsColoursAndFonts)
{
    // Changed from its default so that the last check can tell a rebuilt colour table from the old
    // one.
    CSingleton<VColour>::GetInstance()->SetColour("popupmenu-bg", juce::Colour(0xFF123456));
    CSingleton<VFont>::GetInstance();
    LookAndFeel();
    CSingleton<VLookAndFeel>::DestroyInstance();

    // Peeking does not create an instance, so these two checks must come before the GetInstance
    // call below, which does.
    EXPECT_EQ(CSingleton<VColour>::PeekInstance(), nullptr);
    EXPECT_EQ(CSingleton<VFont>::PeekInstance(), nullptr);
    EXPECT_EQ(CSingleton<VColour>::GetInstance()->GetColour("popupmenu-bg").getARGB(), 0xFF2E3033u);
}

TEST_F(VLookAndFeelTest, StopsBeingTheDefaultLookAndFeelBeforeItDies)
{
    // Has no look and feel of its own and outlives the singleton, so it falls back to whatever the
    // default is at the time.
    juce::Component component;
    juce::LookAndFeel::setDefaultLookAndFeel(&LookAndFeel());
    ASSERT_EQ(&component.getLookAndFeel(), &LookAndFeel());

    // Otherwise every component without a look and feel of its own would
    // draw through the deleted object.
    CSingleton<VLookAndFeel>::DestroyInstance();
    EXPECT_EQ(dynamic_cast<VLookAndFeel*>(&component.getLookAndFeel()), nullptr);
    EXPECT_EQ(dynamic_cast<VLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F(VLookAndFeelTest, HandsOutTheShippedFonts)
{
    EXPECT_EQ(LookAndFeel().GetIconFont().getTypefaceName(), "Velkaro Icons");
    EXPECT_EQ(LookAndFeel().GetWebIconFont().getTypefaceName(), "FontAwesome");
    const juce::Font popup = LookAndFeel().GetDefaultPopupMenuFont();
    EXPECT_EQ(popup.getTypefaceName(), "Inter");
    // Points differ from the pixel height that getHeight reports, and the conversion rounds, hence
    // the tolerance.
    EXPECT_NEAR(popup.getHeightInPoints(), 32.0f, 0.01f);

    const juce::Font smaller = popup.withHeight(10.0f);
    LookAndFeel().SetPopupMenuFont(smaller);
    EXPECT_EQ(LookAndFeel().getPopupMenuFont(), smaller);
}

TEST_F(VLookAndFeelTest, CloseButtonShowsTheIconFontCross)
{
    // The toolkit hands over a newly made button that the caller must delete. The pointers taken
    // below only look into it and are valid as long as this owner lives.
    std::unique_ptr<juce::Button> close(
        LookAndFeel().createDocumentWindowButton(juce::DocumentWindow::closeButton));
    auto* drawable = dynamic_cast<juce::DrawableButton*>(close.get());
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->getName(), "Close");
    auto* normal = dynamic_cast<juce::DrawableText*>(drawable->getNormalImage());
    auto* over = dynamic_cast<juce::DrawableText*>(drawable->getOverImage());
    auto* down = dynamic_cast<juce::DrawableText*>(drawable->getDownImage());
    ASSERT_TRUE(normal != nullptr && over != nullptr && down != nullptr);
    // The code lies in Unicode's private use area, where only the icon font gives it a shape. That
    // is why the typeface is checked as well as the text.
    EXPECT_EQ(normal->getText(), juce::String::charToString(0xE905));
    EXPECT_EQ(normal->getColour().getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(over->getColour().getARGB(), 0xFFC4C4C4u);
    EXPECT_EQ(down->getColour().getARGB(), 0xFF9F9F9Fu);
    EXPECT_EQ(normal->getFont().getTypefaceName(), "Velkaro Icons");
}

// Pixels of a 10 x 100 vertical scroll bar thumb drawn alone.
TEST_F(VLookAndFeelTest, ScrollbarThumbIsInsetByTheIndentConstant)
{
    juce::ScrollBar bar(true);
    // An opaque colour set on the bar itself makes covered pixels read exactly 255, whatever the
    // default thumb colour is.
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colours::white);
    juce::Image image(juce::Image::ARGB, 10, 100, true);
    {
        // The inner scope ends the Graphics object, and with it the drawing, before pixels are
        // read.
        juce::Graphics g(image);
        LookAndFeel().drawScrollbar(g, bar, 0, 0, 10, 100, true, 20, 40, false, false);
    }
    // Thumb from x 2 to 7, y 22 to 57; the track stays clear (alpha 0 background).
    EXPECT_EQ(image.getPixelAt(1, 40).getAlpha(), 0);
    // The default indent of 2 is taken off all four sides. Across, 10 - 2 * 2 leaves 6 pixels, 2
    // to 7; along, a thumb from 20 with length 40 shrinks to 22 up to, but not including, 58.
    EXPECT_EQ(image.getPixelAt(2, 40).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(7, 40).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(8, 40).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 21).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 22).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(5, 57).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(5, 58).getAlpha(), 0);
}

// The densest pixel of an item's text: an inactive item is drawn at 30 %.
TEST_F(VLookAndFeelTest, InactivePopupMenuItemsAreDrawnAtThirtyPercent)
{
    const auto densest = [this](bool active)
    {
        juce::Image image(juce::Image::ARGB, 200, 40, true);
        {
            juce::Graphics g(image);
            const juce::Colour white = juce::Colours::white;
            // Passing white explicitly keeps the alpha of the default text colour out of the
            // measurement.
            LookAndFeel().drawPopupMenuItem(g, {0, 0, 200, 40}, false, active, false, false, false, "MMMM",
                                            {}, nullptr, &white);
        }
        int most = 0;
        // Glyph edges are antialiased, so only the maximum over the image shows the alpha used for
        // the text.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = std::max(most, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return most;
    };
    EXPECT_EQ(densest(true), 255);
    // 0.3 * 255 is 76.5; the tolerance leaves room for rounding in the renderer.
    EXPECT_NEAR(densest(false), 77, 2);
}

TEST_F(VLookAndFeelTest, GlowIsFaintWideStrokesUnderTheLine)
{
    juce::Path line;
    // A horizontal line makes the distance from the stroke simply the difference in y from 50.
    line.startNewSubPath(10.0f, 50.0f);
    line.lineTo(90.0f, 50.0f);
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(image);
        LookAndFeel().StrokePathWithGlow(g, line, juce::Colours::white, 2.0f, 40.0f);
    }
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 255);
    // Inside the widest stroke only (19 px from the line): alpha x 0.02 of 255.
    EXPECT_NEAR(image.getPixelAt(50, 69).getAlpha(), 5, 1);
    // Inside all four glow strokes (7 px away) but outside the line itself.
    const int near = image.getPixelAt(50, 43).getAlpha();
    // Overlapping strokes add up, so alpha here must be well above the 5 of a single faint one,
    // yet far from the solid line.
    EXPECT_GT(near, 40);
    EXPECT_LT(near, 80);
    EXPECT_EQ(image.getPixelAt(50, 75).getAlpha(), 0);
}

} // namespace
