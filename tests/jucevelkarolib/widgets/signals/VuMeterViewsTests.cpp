/*
 * Covers the soft meter, the image meter and the clip light. Each meter maps a parameter to a
 * position along its length, lets level and peak fall in ticks and draws the result. The fixtures
 * build every widget into a fresh tree and stop the meters' timers, so a tick is either an
 * UpdateLevels call or the one a parameter change brings with it. Drawing is checked by painting
 * into an image and reading single pixels. The clip light keeps its own timer, which decides how
 * long it stays lit.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/signals/VuMeterViews.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ImageVuMeter;
using Velkaro::JuceVelkaroLib::IVuMeter;
using Velkaro::JuceVelkaroLib::SoftVuMeter;

// Opaque and clearly different colours, so that one pixel tells which part of the meter was drawn
// there.
constexpr std::uint32_t kZone1 = 0xFF00FF00u;
constexpr std::uint32_t kZone2 = 0xFFFFFF00u;
constexpr std::uint32_t kClip = 0xFFFF0000u;
constexpr std::uint32_t kFore = 0xFF0000FFu;
constexpr std::uint32_t kBack = 0xFF202020u;

// The amplitude whose meter position is p (above -20 dB).
float AmplitudeAt(float position)
{
    return std::pow(10.0f, (position - 1.0f) * 2.0f);
}

// Builds on a fresh tree each time, so one test can build several widgets
// of the same name.
class FreshTreeFixture : public WidgetFixture
{
protected:
    bool BuildFresh(const std::string& element)
    {
        // The builder holds a pointer to the root, so it goes before the old root does. Replacing
        // the root destroys its widgets, and pointers from an earlier build must not be used
        // afterwards.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        return Build(element);
    }
};

class LevelMeterTest : public FreshTreeFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[2] = WidgetParam{"Out"};
    }

    // Returns null after recording a failure, so callers assert on the pointer. Stopping the timer
    // leaves the tests in charge of each tick.
    template <class T> T* BuildMeter(const std::string& element)
    {
        if (!BuildFresh(element))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        T* meter = Widget<T>("m");
        if (meter != nullptr)
            meter->stopTimer();
        return meter;
    }

    // The image starts transparent and has the meter's size, so pixel coordinates are the meter's
    // own. No window is needed for it.
    juce::Image Painted(SmartComponent& meter)
    {
        juce::Image image(juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g(image);
        meter.Paint(g);
        return image;
    }

    void WritePicture(const std::string& name, int w, int h, std::uint32_t argb)
    {
        juce::Image picture(juce::Image::ARGB, w, h, true);
        picture.clear(picture.getBounds(), juce::Colour(argb));
        // WriteFile creates the file at its place and it is deleted again right away, because a
        // JUCE FileOutputStream appends to a file that exists. The PNG then starts in an empty
        // one.
        ToolkitTest::WriteFile(mResources / "gui" / name, "");
        juce::File file((mResources / "gui" / name).string());
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(picture, stream);
    }
};

TEST_F(LevelMeterTest, TimesBecomeWholeTicksAndPeakNeedsACursor)
{
    struct Case
    {
        const char* attributes;
        int release;
        int peakRelease;
        int hold;
        bool peak;
    };
    // A tick is 40 ms and parts of a tick are dropped: 430 gives 10, 390 gives 9, 30 gives 0. The
    // peak's release follows the level's unless it is set. A cursor alone is not enough for a
    // peak: with neither hold nor release there would be nothing to show.
    const Case cases[] = {
        {"", 10, 10, 10, false},
        {R"(release-time="430" peak-cursor-size="3")", 10, 10, 10, true},
        {R"(release-time="30" peak-hold-time="30" peak-cursor-size="3")", 0, 0, 0, false},
        {R"(release-time="390" peak-cursor-size="2")", 9, 9, 10, true},
        {R"(release-time="390" peak-release-time="1000" peak-hold-time="80")", 9, 25, 2, false},
    };
    for (const Case& c : cases)
    {
        auto* meter = BuildMeter<SoftVuMeter>(std::string(R"(<softvumeter title="m" param="2" )") +
                                              c.attributes + R"( x="0" y="0" w="10" h="100"/>)");
        ASSERT_NE(meter, nullptr) << c.attributes;
        EXPECT_EQ(meter->GetReleaseSteps(), c.release) << c.attributes;
        EXPECT_EQ(meter->GetPeakReleaseSteps(), c.peakRelease) << c.attributes;
        EXPECT_EQ(meter->GetPeakHoldTicks(), c.hold) << c.attributes;
        EXPECT_EQ(meter->IsPeakEnabled(), c.peak) << c.attributes;
        EXPECT_EQ(meter->GetMapping(), IVuMeter::kPpmMapping);
    }
}

TEST_F(LevelMeterTest, AnUnknownMappingFailsTheBuild)
{
    // Mapping names are matched exactly, so capitals and the empty string are refused instead of
    // falling back to the default.
    for (const char* mapping : {"PPM", "", "db"})
    {
        EXPECT_FALSE(Build(std::string(R"(<softvumeter title="m" param="2" vu-mapping=")") + mapping +
                           R"(" x="0" y="0" w="10" h="100"/>)"))
            << mapping;
        EXPECT_NE(mBuilder->GetLastError().find(
                      "vu-mappingargument for component mis not a valid vu-meter mapping."),
                  std::string::npos)
            << mBuilder->GetLastError();
    }
}

TEST_F(LevelMeterTest, PpmPositionsFollowTheDecibelTable)
{
    auto* meter = BuildMeter<SoftVuMeter>(R"(<softvumeter title="m" param="2" x="0" y="0" w="10" h="100"/>)");
    ASSERT_NE(meter, nullptr);
    // 0.000316 is -70 dB, where the scale ends at 0. 2.0 is +6.02 dB, and the top slope carries on
    // past full scale: 1 + 6.02 / 40 = 1.1505.
    const std::pair<float, float> cases[] = {{1.0f, 1.0f},    {0.1f, 0.5f},           {0.01f, 0.15f},
                                             {0.001f, 0.05f}, {0.00031622776f, 0.0f}, {0.0f, 0.0f},
                                             {-1.0f, 0.0f},   {2.0f, 1.1505f}};
    for (const auto& [value, position] : cases)
        EXPECT_NEAR(meter->MapLevel(value), position, 1e-3f) << value;
}

TEST_F(LevelMeterTest, ParamPositionIsThePlainValuesPlaceInItsRange)
{
    struct Case
    {
        float min;
        float max;
        bool inverted;
        float value;
        float position;
    };
    const Case cases[] = {
        {0.0f, 1.0f, true, 0.2f, 0.8f},       // reversed: the mapping sees 0.8
        {-10.0f, 10.0f, false, 0.75f, 0.75f}, // a range below zero still starts at its minimum
        {0.0f, 10.0f, false, 1.5f, 1.0f},     // the value is clamped first
        {5.0f, 5.0f, false, 0.5f, 0.0f},      // an empty range gives no level
    };
    for (const Case& c : cases)
    {
        // The range is put into the table before the build, and each case builds its meter anew.
        mTable.parameters[2].mapping.mMin = c.min;
        mTable.parameters[2].mapping.mMax = c.max;
        mTable.parameters[2].mapping.mInverted = c.inverted;
        auto* meter = BuildMeter<SoftVuMeter>(
            R"(<softvumeter title="m" param="2" vu-mapping="param" x="0" y="0" w="10" h="100"/>)");
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->GetMapping(), IVuMeter::kParamMapping);
        EXPECT_NEAR(meter->MapLevel(c.value), c.position, 1e-5f) << c.min << ".." << c.max;
    }
}

TEST_F(LevelMeterTest, LevelRisesAtOnceAndFallsLinearlyFromAboveFullScale)
{
    auto* meter = BuildMeter<SoftVuMeter>(R"(<softvumeter title="m" param="2" x="0" y="0" w="10" h="100"/>)");
    ASSERT_NE(meter, nullptr);
    mBuilder->Change(2, 2.0f);
    EXPECT_NEAR(meter->GetLevel(), 1.1505f, 1e-3f) << "a rise is immediate and not clamped";
    // Ten release steps take 0.1 each. 1.1505 - 0.1 would be 1.0505, so the limit of 1.0 decides
    // the first step and the following one gives 0.9.
    mBuilder->Change(2, 0.0f); // one tick
    EXPECT_FLOAT_EQ(meter->GetLevel(), 1.0f) << "the first fall step is capped at full scale";
    meter->UpdateLevels();
    EXPECT_NEAR(meter->GetLevel(), 0.9f, 1e-5f);
    for (int tick = 0; tick < 20; ++tick)
        meter->UpdateLevels();
    EXPECT_FLOAT_EQ(meter->GetLevel(), 0.0f) << "never below the target";

    // 20 ms is less than one tick, so there are no release steps and the level drops to the new
    // target within the change itself.
    auto* instant = BuildMeter<SoftVuMeter>(
        R"(<softvumeter title="m" param="2" release-time="20" x="0" y="0" w="10" h="100"/>)");
    ASSERT_NE(instant, nullptr);
    EXPECT_FALSE(instant->isTimerRunning()) << "nothing to tick";
    mBuilder->Change(2, 1.0f);
    mBuilder->Change(2, 0.1f);
    EXPECT_FLOAT_EQ(instant->GetLevel(), 0.5f);
}

TEST_F(LevelMeterTest, PeakHoldsThenFallsAndAnEqualTargetRestartsTheHold)
{
    auto* meter = BuildMeter<SoftVuMeter>(
        R"(<softvumeter title="m" param="2" peak-cursor-size="4" x="0" y="0" w="10" h="100"/>)");
    ASSERT_NE(meter, nullptr);
    mBuilder->Change(2, 1.0f);
    EXPECT_FLOAT_EQ(meter->GetPeak(), 1.0f);
    mBuilder->Change(2, 0.0f); // the first of ten held ticks
    // The change was the first held tick and these nine complete the ten. The next tick is the
    // first on which the peak falls.
    for (int tick = 1; tick < 10; ++tick)
        meter->UpdateLevels();
    EXPECT_FLOAT_EQ(meter->GetPeak(), 1.0f) << "held for ten ticks";
    meter->UpdateLevels();
    EXPECT_NEAR(meter->GetPeak(), 0.9f, 1e-5f);
    meter->UpdateLevels();
    EXPECT_NEAR(meter->GetPeak(), 0.8f, 1e-5f);

    // The target equals the peak, which starts the hold over. Without that the peak would lose 0.1
    // with each tick on silence and would not still read 0.8 at the end.
    mBuilder->Change(2, AmplitudeAt(0.8f)); // target meets the peak: hold again
    for (int tick = 0; tick < 5; ++tick)
        meter->UpdateLevels();
    mBuilder->Change(2, 0.0f);
    EXPECT_NEAR(meter->GetPeak(), 0.8f, 1e-4f);
}

TEST_F(LevelMeterTest, ZonesAndClippingReadThroughTheMapping)
{
    auto* meter = BuildMeter<SoftVuMeter>(R"(<softvumeter title="m" param="2" x="0" y="0" w="10" h="100">
        <optionnalcolor color="FF00FF00" threshold="-18"/>
        <optionnalcolor color="FFFFFF00" threshold="-6"/>
        <optionnalclippingcolor color="FFFF0000"/>
      </softvumeter>)");
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->GetColourZones().size(), 2u);
    // Thresholds are given in decibels and stored as positions: 1 - 18 / 40 = 0.55 and 1 - 6 / 40
    // = 0.85.
    EXPECT_NEAR(meter->GetColourZones()[0].position, 0.55f, 1e-5f);
    EXPECT_NEAR(meter->GetColourZones()[1].position, 0.85f, 1e-5f);
    EXPECT_EQ(meter->GetColourZones()[1].colour.getARGB(), kZone2);
    EXPECT_FLOAT_EQ(meter->GetClipPosition(), 1.0f);
    EXPECT_EQ(meter->GetClipColour().getARGB(), kClip);

    auto* plain = BuildMeter<SoftVuMeter>(R"(<softvumeter title="m" param="2" x="0" y="0" w="10" h="100"/>)");
    ASSERT_NE(plain, nullptr);
    // The clip position is set even if the element names no clipping colour. The transparent
    // colour is what marks it as absent.
    EXPECT_FLOAT_EQ(plain->GetClipPosition(), 1.0f);
    EXPECT_EQ(plain->GetClipColour().getARGB(), 0x00FFFFFFu) << "no clipping colour";

    // The colour of a zone is required, so a threshold on its own fails the whole build.
    EXPECT_FALSE(Build(R"(<softvumeter title="m" param="2" x="0" y="0" w="10" h="100">
        <optionnalcolor threshold="-18"/></softvumeter>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (color) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(LevelMeterTest, BarIsDrawnInZoneColoursAndTurnsToTheClipColourWhilePeakHolds)
{
    const std::string element = R"(<softvumeter title="m" param="2" fg-color="FF0000FF" bg-color="FF202020"
        release-time="0" peak-cursor-size="4" x="0" y="0" w="10" h="100">
        <optionnalcolor color="FF00FF00" threshold="-18"/>
        <optionnalcolor color="FFFFFF00" threshold="-6"/>
        <optionnalclippingcolor color="FFFF0000"/>
      </softvumeter>)";
    auto* meter = BuildMeter<SoftVuMeter>(element);
    ASSERT_NE(meter, nullptr);
    mBuilder->Change(2, AmplitudeAt(0.7f));
    // On 100 rows a position p lies at row 100 x (1 - p). The level 0.7 ends at row 30 and the
    // zone edge 0.55 is at row 45, so row 37 is inside the first zone, row 44 in the gap and row
    // 20 above the bar.
    juce::Image image = Painted(*meter);
    EXPECT_EQ(image.getPixelAt(5, 70).getARGB(), kFore) << "below the first zone";
    EXPECT_EQ(image.getPixelAt(5, 37).getARGB(), kZone1) << "between 0.55 and 0.7";
    EXPECT_EQ(image.getPixelAt(5, 44).getARGB(), kBack) << "the gap at the zone boundary";
    EXPECT_EQ(image.getPixelAt(5, 20).getARGB(), kBack) << "above the level: the track";

    mBuilder->Change(2, 1.0f);
    // With no release time the level goes straight to 0.6, row 40, while the peak is still in its
    // hold at the top. As long as that lasts the whole bar is drawn in the clip colour, not just
    // its upper part.
    mBuilder->Change(2, AmplitudeAt(0.6f)); // the level drops, the peak holds at full scale
    image = Painted(*meter);
    EXPECT_EQ(image.getPixelAt(5, 70).getARGB(), kClip);
    EXPECT_EQ(image.getPixelAt(5, 42).getARGB(), kClip);
    EXPECT_EQ(image.getPixelAt(5, 1).getARGB(), kZone2) << "the cursor keeps the zone colour of its height";
}

// The backlight lightens the middle of the bar: with strength 1 a black bar
// is half grey there and black at both edges.
TEST_F(LevelMeterTest, TheBacklightLightensTheMiddleOfTheBar)
{
    auto* meter = BuildMeter<SoftVuMeter>(R"(<softvumeter title="m" param="2" fg-color="FF000000"
        bg-color="FF202020" backlight="1" x="0" y="0" w="21" h="100"/>)");
    ASSERT_NE(meter, nullptr);
    mBuilder->Change(2, 1.0f);
    // The bar itself is black, so any red or blue in the picture comes from the backlight. Column
    // 10 is the exact middle of the 21.
    const juce::Image image = Painted(*meter);
    EXPECT_NEAR(image.getPixelAt(10, 50).getRed(), 127, 4);
    EXPECT_NEAR(image.getPixelAt(10, 50).getBlue(), 127, 4);
    EXPECT_LT(image.getPixelAt(0, 50).getRed(), 20);
}

TEST_F(LevelMeterTest, RepaintOnlyWhenTheDrawnRowChanges)
{
    auto* meter = BuildMeter<SoftVuMeter>(R"(<softvumeter title="m" param="2" x="0" y="0" w="10" h="100"/>)");
    ASSERT_NE(meter, nullptr);
    // On 100 rows these are 50.1 and 50.15, the same row, while 0.50 and 0.52 are two rows apart.
    EXPECT_FALSE(meter->NeedsRepaint(false, 0.501f, 0.5015f)) << "same pixel row";
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.50f, 0.52f));
    // The difference is a tenth of a row. A return to exactly 0 is still let through, so that no
    // remainder of the bar stays on screen.
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.001f, 0.0f)) << "back to silence always repaints";
}

TEST_F(LevelMeterTest, AnImageMetersComponentsAreBuiltAsItsChildren)
{
    WritePicture("m.png", 10, 90, 0xFF000001u);
    auto* meter = BuildMeter<ImageVuMeter>(R"(<imagevumeter title="m" param="2" fg-image="gui/m.png"
        x="0" y="0" w="10" h="90"><smartcomponent title="inner" x="0" y="0" w="10" h="10"/></imagevumeter>)");
    ASSERT_NE(meter, nullptr);
    SmartComponent* inner = Component("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getParentComponent(), meter);
}

TEST_F(LevelMeterTest, ImageStripShowsOnePicturePerStepAndCutsThePeakFromTheLast)
{
    // Each picture carries its own number in the blue channel, so a painted pixel tells which
    // picture it came from.
    for (int n = 1; n <= 10; ++n)
        WritePicture("m" + std::to_string(n) + ".png", 10, 90, 0xFF000000u | static_cast<std::uint32_t>(n));
    // The element names m.png, and the number is put before the extension: m1.png to m10.png.
    auto* meter = BuildMeter<ImageVuMeter>(R"(<imagevumeter title="m" param="2" fg-image="gui/m.png"
        image-nb="10" release-time="0" x="0" y="0" w="10" h="90"/>)");
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->IsPeakEnabled()) << "an image meter tracks its peak without a cursor size";
    EXPECT_TRUE(meter->GetPeakFrames().empty()) << "m10.png is a single peak picture";
    mBuilder->Change(2, AmplitudeAt(0.75f)); // peak step 7
    // 0.35 lies below the segment that AmplitudeAt inverts, so the real position is a little
    // different. It is still well inside step 3.
    mBuilder->Change(2, AmplitudeAt(0.35f)); // level step 3, the peak held
    ASSERT_EQ(meter->GetPeakFrame(), 7);
    ASSERT_EQ(meter->GetLevelFrame(), 3);
    // Ten pictures have nine steps between them, 10 rows each on a height of 90. Peak step 7
    // starts (9 - 7) x 10 = 20 rows from the top.
    EXPECT_EQ(meter->PeakArea(), juce::Rectangle<int>(0, 20, 10, 10)) << "between 2/9 and 3/9 from the top";
    juce::Image image = Painted(*meter);
    // Row 25 is inside the peak area and comes from the last picture. Row 60 is outside and shows
    // the level picture; steps count from 0, so step 3 is picture 4.
    EXPECT_EQ(image.getPixelAt(5, 25).getARGB(), 0xFF00000Au) << "cut from m10.png";
    EXPECT_EQ(image.getPixelAt(5, 60).getARGB(), 0xFF000004u) << "level picture 4, whole";

    mBuilder->Change(2, AmplitudeAt(0.55f));
    EXPECT_EQ(meter->GetLevelFrame(), 5);
    // The position is above 1 here, so the step has to be limited to the last picture.
    mBuilder->Change(2, 2.0f);
    EXPECT_EQ(meter->GetLevelFrame(), 9) << "full scale and above: picture 10";
}

TEST_F(LevelMeterTest, PerStepPeakPicturesSpanTheLengthLoudestFirst)
{
    WritePicture("s1.png", 10, 10, 0xFF000001u);
    WritePicture("s2.png", 10, 10, 0xFF000002u);
    WritePicture("s3.png", 10, 10, 0xFF000003u);
    WritePicture("p1.png", 10, 10, 0xFF000011u);
    WritePicture("p2.png", 10, 30, 0xFF000012u);
    auto* meter = BuildMeter<ImageVuMeter>(R"(<imagevumeter title="m" param="2" fg-image="gui/s.png"
        image-nb="3" peak-image="gui/p.png" x="0" y="0" w="10" h="40"/>)");
    ASSERT_NE(meter, nullptr);
    const auto& frames = meter->GetPeakFrames();
    // Three level pictures have two peak pictures, since the lowest step needs none.
    ASSERT_EQ(frames.size(), 2u);
    // The heights 10 and 30 add up to 40 and are stored as fractions of that sum. The loudest
    // picture comes first from the top with 30 / 40 = 0.75, and the quieter one fills the rest.
    EXPECT_FLOAT_EQ(frames[1].offset, 0.0f);
    EXPECT_FLOAT_EQ(frames[1].size, 0.75f);
    EXPECT_FLOAT_EQ(frames[0].offset, 0.75f);
    EXPECT_FLOAT_EQ(frames[0].size, 0.25f);
}

TEST_F(LevelMeterTest, MissingPicturesFailTheBuildWithTheirPath)
{
    // The last case needs a level picture that exists, so that the build gets as far as the
    // missing peak picture.
    WritePicture("only.png", 10, 10, 0xFF000001u);
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    const Case cases[] = {
        {R"(fg-image="gui/gone.png")", "Can't find image gui/gone.png for vumeter m"},
        {R"(fg-image="gui/gone.png" image-nb="4")", "Can't find image strip gui/gone.png for vumeter m"},
        {R"(fg-image="gui/only.png" peak-image="gui/nope.png")",
         "Can't find image gui/nope.png for vumeter m"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(std::string(R"(<imagevumeter title="m" param="2" )") + c.attributes +
                           R"( x="0" y="0" w="10" h="100"/>)"))
            << c.attributes;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

} // namespace

namespace
{

using Velkaro::JuceVelkaroLib::VuMeterClip;

class ClipLightTest : public FreshTreeFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[2] = WidgetParam{"Out"};
        WidgetParam mode{"Mode"};
        mode.items = {"fast", "click", "slow", "slower"};
        mTable.parameters[3] = mode;
    }

    VuMeterClip* BuildLight(const std::string& attributes, bool withMode = true)
    {
        // The light finds its parameters by the titles Peak and Reset Mode. Leaving the second out
        // builds a light whose reset is decided by the element alone.
        const std::string element = R"(<vumeterclip title="c" x="0" y="0" w="50" h="20" )" + attributes +
                                    R"(><multiple_params param="2" title="Peak"/>)" +
                                    (withMode ? R"(<multiple_params param="3" title="Reset Mode"/>)" : "") +
                                    "</vumeterclip>";
        if (!BuildFresh(element))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<VuMeterClip>("c");
    }

    // The reset step as the mode parameter's value.
    void SelectResetStep(int step) { mBuilder->Change(3, (static_cast<float>(step) + 0.5f) / 4.0f); }
};

TEST_F(ClipLightTest, ResetStepsChooseTheDelayOrAClickOnly)
{
    struct Case
    {
        int step;
        bool timed;
        int delayMs;
    };
    // Step 1 has no delay at all: the light then waits for a click.
    const Case cases[] = {{0, true, 200}, {1, false, 0}, {2, true, 1500}, {3, true, 3000}};
    auto* light = BuildLight("");
    ASSERT_NE(light, nullptr);
    for (const Case& c : cases)
    {
        SelectResetStep(c.step);
        EXPECT_EQ(light->IsAutoReset(), c.timed) << c.step;
        EXPECT_EQ(light->GetResetDelayMs(), c.delayMs) << c.step;
    }
}

TEST_F(ClipLightTest, LatchesAtFullScaleAndTheTimedResetRestartsAtTheNextLowerValue)
{
    auto* light = BuildLight("");
    ASSERT_NE(light, nullptr);
    SelectResetStep(0);
    EXPECT_TRUE(light->isTimerRunning()) << "a change of mode clears the light at the next tick";
    // Runs out the timer started by the change of mode, so that the timer checks below see only
    // what the peak values cause.
    light->timerCallback();
    mBuilder->Change(2, 0.9989f);
    EXPECT_FALSE(light->IsClipped());
    // The light latches from 0.999 on, not only at 1.0.
    mBuilder->Change(2, 0.999f);
    EXPECT_TRUE(light->IsClipped());
    EXPECT_TRUE(light->GetToggleState());
    EXPECT_FALSE(light->isTimerRunning());
    // The delay counts from the first value below full scale, not from the clipping itself, so a
    // signal that keeps clipping never lets the light go out.
    mBuilder->Change(2, 0.5f);
    EXPECT_TRUE(light->isTimerRunning());
    EXPECT_EQ(light->getTimerInterval(), 200);
    mBuilder->Change(2, 1.0f);
    EXPECT_FALSE(light->isTimerRunning()) << "full scale again keeps it on";
    mBuilder->Change(2, 0.5f);
    EXPECT_TRUE(light->isTimerRunning());
    light->timerCallback();
    EXPECT_FALSE(light->IsClipped());
    EXPECT_FALSE(light->GetToggleState());
}

TEST_F(ClipLightTest, ClickOnlyLightsStayOnUntilClicked)
{
    // Two ways lead to a light without a timed reset: mode step 1, or neither a mode parameter nor
    // a reset time.
    for (const bool withMode : {true, false})
    {
        auto* light = BuildLight("", withMode);
        ASSERT_NE(light, nullptr);
        if (withMode)
            SelectResetStep(1);
        mBuilder->Change(2, 1.0f);
        mBuilder->Change(2, 0.2f);
        EXPECT_FALSE(light->isTimerRunning()) << withMode;
        EXPECT_TRUE(light->IsClipped()) << withMode;
        // Press and release together make the click. A plain toggle button would flip its state
        // here, whereas this one may only be switched off.
        light->mouseDown(MouseAt(*light, 5.0f, 5.0f));
        light->mouseUp(MouseAt(*light, 5.0f, 5.0f));
        EXPECT_FALSE(light->IsClipped()) << withMode;
        EXPECT_FALSE(light->GetToggleState()) << "a click never lights it";
    }
}

TEST_F(ClipLightTest, ResetTimeAndGlowMarginsFromTheElement)
{
    auto* light = BuildLight(R"(reset-time="300" glow-margin-vertical="0.1")", false);
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->IsAutoReset());
    EXPECT_EQ(light->GetResetDelayMs(), 300);
    // The vertical margin belongs to the vertical edges: 0.1 x 50 = 5 pixels go left and right,
    // and the height of 20 is untouched.
    EXPECT_EQ(light->PictureArea(), juce::Rectangle<int>(5, 0, 40, 20));
    auto* flat = BuildLight(R"(glow-margin-horizontal="0.25")", false);
    ASSERT_NE(flat, nullptr);
    EXPECT_FALSE(flat->IsAutoReset());
    // The horizontal margin takes 0.25 x 20 = 5 pixels at the top and at the bottom and leaves the
    // width alone.
    EXPECT_EQ(flat->PictureArea(), juce::Rectangle<int>(0, 5, 50, 10));
}

} // namespace
