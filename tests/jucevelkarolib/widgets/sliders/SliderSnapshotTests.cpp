// Every view and feature drawn once, side by side in one picture checked
// against the stored one.
#include "jucevelkarolib/src/widgets/sliders/SliderTypes.h"
#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/jucevelkarolib/widgets/sliders/SliderTestSupport.h"

namespace SliderTest
{
namespace
{

using namespace Velkaro::JuceVelkaroLib;

class SliderSnapshotTest : public SliderFixture
{
};

// The cells share one parameter table. ResetTree replaces only the root and the builder, so the
// values set before the loop hold for each cell drawn.
TEST_F(SliderSnapshotTest, ViewsAndFeaturesDrawAsStored)
{
    // Writes strip_31.png to strip_33.png with hues 0.25, 0.5 and 0.75, so a wrong frame shows up
    // as a wrong colour. Cell c5 names strip_3.png, which is not itself one of the files written.
    for (int frame = 1; frame <= 3; ++frame)
        WritePng("strip_3" + std::to_string(frame) + ".png", 8, 8,
                 juce::Colour::fromHSV(static_cast<float>(frame) / 4.0f, 0.8f, 0.9f, 1.0f));
    for (int frame = 0; frame <= 11; ++frame)
        WritePng("digits" + std::to_string(frame) + ".png", 6, 10,
                 juce::Colour::fromHSV(static_cast<float>(frame) / 12.0f, 0.7f, 0.9f, 1.0f));
    WritePng("centre.png", 24, 24, juce::Colours::steelblue);
    WritePng("switch.png", 8, 8, juce::Colours::orange);

    mTable.params[1].value = 0.7f;
    mTable.params[2].value = 0.25f;
    mTable.params[3].value = 0.8f;
    mTable.params[4].value = 0.4f;
    mTable.params[5].value = 0.0f;
    // With four items a value of 0.1 gives index int(0.1 * 4) = 0, so c7 has "-7" selected, an
    // item with a sign as well as a digit.
    mTable.params[8].items = {"-7", "0", "5", "12"};
    mTable.params[8].value = 0.1f;
    mTable.params[6].data = true;
    mTable.params[6].bytes.assign(8, 0);
    // The region travels as the raw bytes of two floats, 0.2 and 0.5. The buffer is sized to 8
    // bytes first because memcpy does not grow it.
    const float region[2] = {0.2f, 0.5f};
    std::memcpy(mTable.params[6].bytes.data(), region, 8);

    const std::string colours = " fg-color='ffe0a020' bg-color='ff303840' border-color='ff909090' ";
    const std::string params = "<multiple_params param='1' title='main'/>"
                               "<multiple_params param='2' title='secondary'/>"
                               "<multiple_params param='3' title='mod-amount'/>"
                               "<multiple_params param='4' title='feedback'/>"
                               "<multiple_params param='5' title='Switch'/>"
                               "<multiple_params param='6' title='highlighted-region'/>";
    // A cell's place in this array must equal the number in its title, because the loop looks up
    // "c" plus the index. Where PARAMS stands, the shared child elements are put in.
    const char* const cells[] = {
        "<softbar title='c0' w='24' h='48' param='1' border='1' center-color='ffffffff'/>",
        "<softbar title='c1' w='48' h='24' param='1' horizontal='1' bipolar='1'/>",
        "<softknob title='c2' w='48' h='48' param='1' center-color='ff505860' "
        "center-value-color='ffffffff'/>",
        "<softimageknob title='c3' w='48' h='48' param='1' center-image='centre.png' center-image-x='12' "
        "center-image-y='12'/>",
        "<slidingknob title='c4' w='48' h='48' param='1' thumb-position='centered'/>",
        "<imageslider title='c5' w='24' h='24' param='1' image='strip_3.png'/>",
        "<textslider title='c6' w='48' h='20' param='1' text-color='ffffffff' display-mapping='0'/>",
        "<imagetextslider title='c7' w='48' h='20' param='8' image='digits.png'/>",
        "<softbar title='c8' w='24' h='48' param='1' type='fader' fader-size='6' fader-color='ffffffff'/>",
        "<softknob title='c9' w='48' h='48' param='1' type='modulation' "
        "mod-assign-always-on='1'>PARAMS</softknob>",
        "<softknob title='c10' w='48' h='48' param='1' type='feedback'>PARAMS</softknob>",
        "<softknob title='c11' w='48' h='48' param='1' type='highlight'>PARAMS"
        "<multiple_params param='7' title='highlight-on'/></softknob>",
        "<softbar title='c12' w='24' h='48' param='1' type='double' show-both-params='1'>PARAMS</softbar>",
        "<softknob title='c13' w='48' h='48' param='5' type='switch' switch-img='switch.png'>"
        "<multiple_params param='5' title='main'/><multiple_params param='9' title='Switch'/></softknob>",
        "<softbar title='c14' w='24' h='48' param='4' type='hiddenandvarying'/>",
        "<softknob title='c15' w='48' h='48' param='1' type='ghost'/>",
    };
    mTable.params[7].value = 1.0f;
    mTable.params[9].value = 1.0f;
    // Puts the default of parameter 4, which drives c14, exactly on its current value of 0.4.
    mTable.params[4].defaultValue = 0.4f;

    // The largest slider is 48 pixels, which leaves a margin of 4 on each side. Two rows of eight
    // hold the 16 cells; a 17th would start at y = 116, below the 112 pixel picture, and go
    // unseen.
    constexpr int kCell = 56;
    juce::Image picture(juce::Image::ARGB, kCell * 8, kCell * 2, true);
    juce::Graphics g(picture);
    g.fillAll(juce::Colour(0xff101418));
    int index = 0;
    for (const char* cell : cells)
    {
        std::string xml = cell;
        const std::size_t marker = xml.find("PARAMS");
        if (marker != std::string::npos)
            xml.replace(marker, 6, params);
        // The position and colours go in after the first space, right behind the tag name, so a
        // cell must have a space there. They land on the outer element, not on its children.
        xml.insert(xml.find(' ') + 1, "x='0' y='0' " + colours);
        ResetTree();
        const std::string title = "c" + std::to_string(index);
        ISlider* slider = Build(xml, title);
        ASSERT_NE(slider, nullptr) << xml;
        // The ghost value is set by a call after the build, for c15 alone. At 0.2 it lies well
        // away from the parameter's 0.7, so the two can be told apart.
        if (index == 15)
            slider->SetGhostValue(0.2f);
        const juce::Image image = Render(*slider);
        // Index 9, for example, is column 1 of row 1 and is drawn at (60, 60).
        g.drawImageAt(image, (index % 8) * kCell + 4, (index / 8) * kCell + 4);
        ++index;
    }
    const juce::File stored =
        juce::File(TAVORIN_TEST_DATA_DIR).getChildFile("widgets/sliders/golden/SliderViewsAndFeatures.png");
    SnapshotComparison::ExpectMatchesStoredPicture(picture, stored, "SliderViewsAndFeatures", 24);
}

} // namespace
} // namespace SliderTest
