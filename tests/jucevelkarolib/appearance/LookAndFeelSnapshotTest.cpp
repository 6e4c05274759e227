/*
 * Paints six standard JUCE widgets with the product's look and feel into one image and compares it
 * with a stored PNG. The look and feel is a singleton that must be initialised from XML and given
 * its typeface before the widgets are drawn. Paint puts each widget at its own place in the image,
 * and WorstChannelDifference then reduces the two pictures to one number and a position. With no
 * stored picture the test writes one on request and counts as skipped, or else fails.
 */
#include <cstdlib>

#include "AppearanceFixture.h"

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

// Both tables stay empty: the XML used with them names no constants.
struct BuildContext
{
    VColour::ColourTable mColourConstants;
    VColour::TextConstants mTextConstants;
};

class LookAndFeelSnapshotTest : public Fixture
{
protected:
    VLookAndFeel& LookAndFeel() { return *CSingleton<VLookAndFeel>::GetInstance(); }

    // setOrigin adds to the current origin, so the state is saved and restored round each widget.
    // Otherwise the second one, at (110, 10), would land at (120, 20) after the first at (10, 10).
    static void Paint(juce::Graphics& g, juce::Component& component)
    {
        g.saveState();
        g.setOrigin(component.getPosition());
        component.paintEntireComponent(g, true);
        g.restoreState();
    }

    // Loops over the size of a, so both images must have equal bounds; the test asserts that
    // first. Channels of 200 and 170 differ by 30, which exceeds the tolerance of 24.
    static int WorstChannelDifference(const juce::Image& a, const juce::Image& b, juce::Point<int>& where)
    {
        int worst = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const juce::Colour p = a.getPixelAt(x, y);
                const juce::Colour q = b.getPixelAt(x, y);
                const int d = std::max({std::abs(p.getAlpha() - q.getAlpha()), std::abs(p.getRed() - q.getRed()),
                                        std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue())});
                // The strict comparison keeps the first of several equally bad pixels in row
                // order, and leaves where untouched when the images are equal.
                if (d > worst)
                {
                    worst = d;
                    where = {x, y};
                }
            }
        return worst;
    }

    static void WritePngFile(const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        // Removing the old file first matters because the stream would append to it.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(stream.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat png;
        ASSERT_TRUE(png.writeImageToStream(image, stream));
    }
};

TEST_F(LookAndFeelSnapshotTest, DrawsTheStandardWidgetsInTheProductStyle)
{
    BuildContext context;
    Xml xml("<lookandfeel><user_togglebutton/></lookandfeel>");
    ASSERT_TRUE(LookAndFeel().InitFromXML(xml.Root(), context));

    // Text is drawn with the embedded text font, never with whatever the
    // machine has installed, so the picture is the same everywhere.
    LookAndFeel().setDefaultSansSerifTypeface(
        CSingleton<VFont>::GetInstance()->GetFont("Inter-Regular.ttf").getTypefacePtr());
    // JUCE asks the default look and feel which typeface stands for a font, so the embedded font
    // set above reaches the drawn text through this call.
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

    juce::Image image(juce::Image::ARGB, 210, 170, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF27272D));
        for (juce::Component* widget : widgets)
            Paint(g, *widget);
    }
    for (juce::Component* widget : widgets)
        widget->setLookAndFeel(nullptr);

    const juce::File stored(juce::String(TAVORIN_TEST_DATA_DIR) + "/appearance/LookAndFeelWidgets.png");
    // The variable is read only when the picture is missing, so replacing an existing snapshot
    // means deleting it first.
    if (!stored.existsAsFile())
    {
        const char* update = std::getenv("TAVORIN_UPDATE_SNAPSHOTS");
        if (update != nullptr && std::string(update) == "1")
        {
            WritePngFile(image, stored);
            // Skipped rather than passed, since nothing has been compared.
            GTEST_SKIP() << "snapshot written to " << stored.getFullPathName();
        }
        FAIL() << "missing snapshot " << stored.getFullPathName()
               << " (run once with TAVORIN_UPDATE_SNAPSHOTS=1 to write it)";
    }

    const juce::Image expected = juce::ImageFileFormat::loadFrom(stored);
    ASSERT_TRUE(expected.isValid());
    ASSERT_EQ(expected.getBounds(), image.getBounds());
    juce::Point<int> where;
    const int worst = WorstChannelDifference(expected, image, where);
    if (worst > kChannelTolerance)
        WritePngFile(image, juce::File(juce::String(TAVORIN_BINARY_DIR) + "/LookAndFeelWidgets.actual.png"));
    EXPECT_LE(worst, kChannelTolerance) << "first worst pixel at " << where.x << "," << where.y
                                        << "; the drawing is in " << TAVORIN_BINARY_DIR
                                        << "/LookAndFeelWidgets.actual.png";
}

} // namespace
