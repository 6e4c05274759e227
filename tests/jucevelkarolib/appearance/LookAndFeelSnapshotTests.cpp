/*
 * Draws a fixed scene of buttons, sliders, a combo box and a toggle with the shared look and feel,
 * then hands the image to SnapshotComparison together with the stored file, a name for the actual
 * picture and the tolerance. The singleton is set up first, the widgets are created and attached
 * next, and painting comes last. Since each widget is painted at the position in its own bounds,
 * moving one changes the picture.
 */
#include "AppearanceFixture.h"
#include "tests/jucevelkarolib/support/SnapshotComparison.h"

using Velkaro::JuceVelkaroLib::VColour;
using Velkaro::JuceVelkaroLib::VFont;
using Velkaro::JuceVelkaroLib::VLookAndFeel;
using namespace AppearanceTest;

namespace
{

// Largest difference allowed on any channel of any pixel: room for
// anti-aliasing differences between rasteriser builds, far below what a
// changed colour, shape or position gives.
constexpr int kChannelTolerance = 24;

struct LookAndFeelSnapshotBuildContext
{
    VColour::ColourTable mColourConstants;
    VColour::TextConstants mTextConstants;
};

class LookAndFeelSnapshotTest : public Fixture
{
protected:
    VLookAndFeel& LookAndFeel() { return *CSingleton<VLookAndFeel>::GetInstance(); }

    // paintEntireComponent draws with the component's own top left at the origin, so its position
    // in the scene has to be applied here; restoring afterwards stops the offsets adding up.
    static void Paint(juce::Graphics& g, juce::Component& component)
    {
        SnapshotComparison::TakePointerOffWindow(component);
        g.saveState();
        g.setOrigin(component.getPosition());
        component.paintEntireComponent(g, true);
        g.restoreState();
    }
};

TEST_F(LookAndFeelSnapshotTest, DrawsTheStandardWidgetsInTheProductStyle)
{
    LookAndFeelSnapshotBuildContext context;
    Xml xml("<lookandfeel><user_togglebutton/></lookandfeel>");
    ASSERT_TRUE(LookAndFeel().InitFromXML(xml.Root(), context));

    // Text is drawn with the embedded text font, never with whatever the
    // machine has installed, so the picture is the same everywhere.
    LookAndFeel().setDefaultSansSerifTypeface(
        CSingleton<VFont>::GetInstance()->GetFont("Inter-Regular.ttf").getTypefacePtr());
    // Besides being set on the widgets, the object is made the default, because JUCE resolves the
    // typeface of a font through the default look and feel.
    juce::LookAndFeel::setDefaultLookAndFeel(&LookAndFeel());

    juce::TextButton button("Play");
    button.setBounds(10, 10, 90, 28);
    juce::TextButton disabled("Stop");
    disabled.setBounds(110, 10, 90, 28);
    disabled.setEnabled(false);

    juce::Slider bar(juce::Slider::LinearBar, juce::Slider::NoTextBox);
    bar.setRange(0.0, 1.0);
    bar.setValue(0.4, juce::dontSendNotification);
    bar.setColour(juce::Slider::thumbColourId, juce::Colour(0xFF008FF7));
    bar.setBounds(10, 50, 190, 16);

    juce::Slider horizontal(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    horizontal.setRange(0.0, 1.0);
    horizontal.setValue(0.7, juce::dontSendNotification);
    horizontal.setBounds(10, 72, 190, 20);

    juce::ComboBox combo;
    combo.addItem("Chorus", 1);
    combo.addItem("Delay", 2);
    combo.setSelectedId(2, juce::dontSendNotification);
    combo.setBounds(10, 100, 190, 24);

    juce::ToggleButton toggle("Loop");
    toggle.setToggleState(true, juce::dontSendNotification);
    toggle.setBounds(10, 132, 120, 30);

    juce::Component* widgets[] = {&button, &disabled, &bar, &horizontal, &combo, &toggle};
    for (juce::Component* widget : widgets)
    {
        widget->setLookAndFeel(&LookAndFeel());
        widget->setVisible(true);
    }

    // The lowest widget ends at y = 132 + 30 = 162 and the widest at x = 10 + 190 = 200, so all
    // fit in 210 by 170.
    juce::Image image(juce::Image::ARGB, 210, 170, true);
    {
        // The inner block ends the graphics context before the image is compared.
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF27272D));
        for (juce::Component* widget : widgets)
            Paint(g, *widget);
    }
    for (juce::Component* widget : widgets)
        widget->setLookAndFeel(nullptr);

    SnapshotComparison::ExpectMatchesStoredPicture(
        image, juce::File(juce::String(TAVORIN_TEST_DATA_DIR) + "/appearance/LookAndFeelWidgets.png"),
        "LookAndFeelWidgets.actual.png", kChannelTolerance);
}

} // namespace
