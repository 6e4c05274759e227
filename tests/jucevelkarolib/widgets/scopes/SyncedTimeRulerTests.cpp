/*
 * Checks the bar-and-beat ruler through its static graduation functions, through the state of
 * built widgets, and by painting into an image and reading pixels back. The fixture builds a ruler
 * from XML against a small parameter table; a failed build yields null and keeps the builder's
 * message for the assertions. Binding tests then send values through the same builder, so the
 * ruler they look at has to come from the latest build. Pixel positions rest on the 400 x 40 size
 * and the 20-pixel band.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/scopes/SyncedTimeRuler.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::SyncableTimeRuler;
using Velkaro::JuceVelkaroLib::SyncedTimeRuler;
using Velkaro::JuceVelkaroLib::SyncedTimeRulerControlled;

// A 400 x 40 ruler with a 20-pixel band in a clipping parent of its size.
// Parameter 30 chooses one of the seven resolutions, 31 switches the
// graduations.
class SyncedTimeRulerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The resolution tests rely on this order: index 0 is 32 steps a bar, index 2 is 16 and
        // index 6 is 4.
        mTable.parameters[30] = WidgetParam{"resolution", {"32", "24", "16", "12", "8", "6", "4"}};
        mTable.parameters[31] = WidgetParam{"sync", {"off", "on"}};
    }

    // Returns null on a refused element and leaves the reason in mLastError. Another call replaces
    // the builder and empties the root, so a pointer from an earlier call must not be used
    // afterwards.
    SyncedTimeRuler* BuildRuler(const std::string& attributes, const std::string& children = "")
    {
        mLastError.clear();
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        const std::string xml = R"(<smartcomponent title="clip" x="0" y="0" w="400" h="40">)"
                                R"(<syncedtimeruler title="ruler" x="0" y="0" w="400" h="40" )" +
                                attributes + ">" + children + "</syncedtimeruler></smartcomponent>";
        if (!Build(xml))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<SyncedTimeRuler>("ruler");
    }

    // The value whose discrete index among count items is index.
    static float IndexValue(int index, int count) { return (static_cast<float>(index) + 0.5f) / count; }

    std::string mLastError;
};

TEST_F(SyncedTimeRulerTest, CreationNeedsHeightLengthAndAKnownResolution)
{
    // Each element has one thing missing or wrong, so the message must be about that one. The
    // check looks for a part of the text, which may have more around it.
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    const Case cases[] = {
        {R"(length="64" resolution="16")", "Time Ruler - undefined ruler height"},
        {R"(ruler_height="20" resolution="16")", "Synced Time Ruler - undefined length"},
        {R"(ruler_height="20" length="64")", "Synced Time Ruler - undefined resolution"},
        {R"(ruler_height="20" length="64" resolution="5")", "Synced Time Ruler - unsupported resolution 5"},
        {R"(ruler_height="20" length="64" resolution="0")", "Synced Time Ruler - unsupported resolution 0"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuildRuler(c.attributes), nullptr) << c.attributes;
        EXPECT_NE(mLastError.find(c.message), std::string::npos) << c.attributes << " -> " << mLastError;
    }
    // The child element binds the switch and makes the result a SyncableTimeRuler. dynamic_cast
    // passes null through, so the assertion below catches both a refused build and a wrong type.
    SyncableTimeRuler* bound = dynamic_cast<SyncableTimeRuler*>(
        BuildRuler(R"(ruler_height="20" length="64")", R"(<multiple_params param="31" title="sync"/>)"));
    ASSERT_NE(bound, nullptr) << mLastError;
    EXPECT_EQ(bound->GetResolution(), 16) << "a bound ruler without resolution graduates sixteenths";
}

// A level is a rank: 0 starts a bar, 1 a beat, and larger numbers are finer. Ranks can be skipped:
// with 16 steps a bar, step 4 is a beat and steps 1 to 3 are level 3. With 32, the even steps
// inside a beat are level 3 and the odd ones level 4.
TEST(SyncedTimeRulerGraduation, LevelsOfTheFirstStepsOfABar)
{
    struct Case
    {
        int resolution;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {16, {0, 3, 3, 3, 1, 3}},   {32, {0, 4, 3, 4, 3, 4, 3, 4, 1}}, {8, {0, 2, 1, 2, 1}},
        {12, {0, 3, 3, 1, 3}},      {24, {0, 4, 3, 4, 3, 4, 1}},       {4, {0, 1, 1, 1, 0}},
        {6, {0, 1, 1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases)
        for (std::size_t step = 0; step < c.levels.size(); ++step)
            EXPECT_EQ(SyncedTimeRuler::GraduationLevel(c.resolution, static_cast<int>(step)), c.levels[step])
                << c.resolution << " step " << step;
}

// Bar, beat and subdivision come from dividing the step, each plus one. Step 10 of 32 a bar is in
// bar 0, beat 10 / 8 = 1, with 2 steps left that make one sixteenth, hence "1.2.2". Steps too fine
// for a number, such as step 9 there, get an empty label, and so does the unknown resolution 5.
TEST(SyncedTimeRulerGraduation, LabelsCountBarsBeatsAndSubdivisionsFromOne)
{
    struct Case
    {
        int resolution;
        int step;
        const char* label;
    };
    const Case cases[] = {
        {16, 0, "1"}, {16, 4, "1.2"}, {16, 5, "1.2.2"}, {16, 16, "2"},    {32, 10, "1.2.2"}, {32, 9, ""},
        {32, 33, ""}, {8, 1, ""},     {8, 2, "1.2"},    {4, 1, "1.2"},    {4, 9, "3.2"},     {6, 3, ""},
        {6, 6, "2"},  {12, 3, "1.2"}, {12, 4, "1.2.2"}, {24, 2, "1.1.2"}, {24, 1, ""},       {5, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncedTimeRuler::FormatStepLabel(c.resolution, c.step), c.label)
            << c.resolution << " step " << c.step;
}

TEST_F(SyncedTimeRulerTest, ZoomingInAddsFinerLevels)
{
    // 64 steps at 16 a bar are 4 bars. Ticks may take 70 % of 400 pixels, which is 280, while 16
    // beats need 16 x 30 = 480.
    SyncedTimeRuler* ruler = BuildRuler(R"(ruler_height="20" length="64" resolution="16")");
    ASSERT_NE(ruler, nullptr) << mLastError;
    EXPECT_EQ(ruler->GetMaxTime(), 64.0f);
    EXPECT_EQ(ruler->GetMaxZoom(), 64);
    EXPECT_TRUE(ruler->IsLabelLevelOn(0)) << "four bar numbers fit 400 pixels";
    EXPECT_FALSE(ruler->IsTickLevelOn(1)) << "16 beats 30 pixels apart do not";
    EXPECT_FALSE(ruler->IsTickLevelOn(3));

    // The first argument is the visible fraction of the content, so 1/8 widens the ruler
    // eightfold. Ticks then have 2240 pixels, enough for 64 x 30 = 1920.
    ruler->NewZoom(1.0 / 8.0, 0.0);
    EXPECT_EQ(ruler->getWidth(), 3200);
    EXPECT_TRUE(ruler->IsTickLevelOn(1));
    EXPECT_TRUE(ruler->IsTickLevelOn(3)) << "64 sixteenths in 70 % of 3200 pixels";
    EXPECT_TRUE(ruler->IsLabelLevelOn(1));

    ruler->NewZoom(1.0, 0.0);
    EXPECT_FALSE(ruler->IsTickLevelOn(1)) << "zooming out takes them away again";
}

// Shows the label widths the room of each level is measured in.
class LabelWidthRuler : public SyncedTimeRuler
{
public:
    using SyncedTimeRuler::LabelWidths;
    using SyncedTimeRuler::SyncedTimeRuler;
};

TEST_F(SyncedTimeRulerTest, EachLevelShowsOnceItsGraduationsFitTheirShareOfTheWidth)
{
    // 64 steps: two bars of 32 or eight bars of 8. Labels measure in the
    // short ("XX.X") or long ("X.X.X") label width, ticks 30 pixels apart.
    enum Unit
    {
        kShort,
        kLong,
        kTick
    };
    struct Case
    {
        int resolution;
        int level;
        // Graduations of this level together with the coarser ones: 8 beats include the 2 bar
        // starts.
        int count;
        Unit unit;
        // The part of the width they may fill: 0.85 for bar numbers, 0.3 for finer labels, 0.7 for
        // ticks.
        double share;
    };
    const Case cases[] = {
        {32, 0, 2, kShort, 0.85}, {32, 1, 8, kShort, 0.3}, {32, 3, 32, kLong, 0.3},
        {32, 4, 64, kLong, 0.3},  {8, 2, 64, kShort, 0.3}, {32, 1, 8, kTick, 0.7},
        {32, 3, 32, kTick, 0.7},  {32, 4, 64, kTick, 0.7}, {8, 2, 64, kTick, 0.7},
    };
    for (const Case& c : cases)
    {
        LabelWidthRuler ruler("probe", 20, 1.0f, c.resolution, 64);
        // Asked of the ruler at run time, since text widths depend on the font in use.
        const auto [shortWidth, longWidth] = ruler.LabelWidths();
        const double unit = c.unit == kTick ? 30.0 : c.unit == kLong ? longWidth : shortWidth;
        // The width at which the graduations exactly fill their share. For 8 beat ticks it is 8 x
        // 30 / 0.7 = 342.86, so 342 pixels must hide them and 343 must show them.
        const double edge = c.count * unit / c.share;
        for (const bool fits : {false, true})
        {
            // The 0.01 keeps off the edge itself: if the edge is a whole number, the widths are
            // one pixel less and one more, and float rounding cannot decide the result.
            const int width = static_cast<int>(fits ? std::ceil(edge + 0.01) : std::floor(edge - 0.01));
            ruler.setSize(width, 40);
            ruler.UpdateLabelLevels();
            ruler.UpdateTickLevels(width);
            EXPECT_EQ(c.unit == kTick ? ruler.IsTickLevelOn(c.level) : ruler.IsLabelLevelOn(c.level), fits)
                << c.resolution << " steps a bar, level " << c.level
                << (c.unit == kTick ? " ticks" : " labels") << ", width " << width;
        }
    }
}

TEST_F(SyncedTimeRulerTest, EveryFourthBarKeepsItsNumberWhenBarNumbersDoNotFit)
{
    // 16 bars of 4 steps, 25 pixels apart.
    SyncedTimeRuler* ruler =
        BuildRuler(R"(ruler_height="20" length="64" resolution="4" fg-color="FFFFFFFF")");
    ASSERT_NE(ruler, nullptr) << mLastError;
    // Guards the premise: if all 16 numbers fitted, the pixels below would say nothing about
    // thinning them out.
    ASSERT_FALSE(ruler->IsLabelLevelOn(0));
    juce::Image image(juce::Image::ARGB, 400, 40, true);
    {
        juce::Graphics g(image);
        ruler->Paint(g);
    }
    // Counts painted pixels in a strip of the band. It starts at row 6, under the ticks in the top
    // quarter, and stops before row 20, where the band ends.
    const auto inked = [&](int x0, int x1)
    {
        int count = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 6; y < 20; ++y)
                count += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };
    // Bar 5 starts at 4 x 25 = 100. Columns 101 to 123 leave out its own tick and that of bar 6 at
    // 125.
    EXPECT_GT(inked(101, 124), 0) << "bar 5";
    EXPECT_GT(inked(201, 224), 0) << "bar 9";
    EXPECT_EQ(inked(151, 174), 0) << "bar 7 has no number";
}

// A step's tick is solid; the grid line below the band fades with the
// step's level: 0.5 for a bar, 0.4 a beat, 0.3 an eighth, 0.25 and 0.2 the
// finer subdivisions.
TEST_F(SyncedTimeRulerTest, GridLinesFadeWithTheirLevel)
{
    struct Case
    {
        int resolution;
        int step; // of 8 steps, 50 pixels apart
        int alpha;
    };
    // The alphas are the opacities times 255, cut to whole numbers: 0.5 gives 127.5 and so 127,
    // 0.25 gives 63.
    const Case cases[] = {{8, 0, 127}, {8, 2, 102}, {8, 1, 76}, {16, 1, 63}, {32, 2, 63}, {32, 1, 51}};
    for (const Case& c : cases)
    {
        SyncedTimeRuler* ruler =
            BuildRuler(R"(ruler_height="20" length="8" fg-color="FFFFFFFF" resolution=")" +
                       std::to_string(c.resolution) + R"(")");
        ASSERT_NE(ruler, nullptr) << mLastError;
        juce::Image image(juce::Image::ARGB, 400, 40, true);
        {
            juce::Graphics g(image);
            ruler->Paint(g);
        }
        EXPECT_EQ(image.getPixelAt(c.step * 50, 30).getAlpha(), c.alpha)
            << c.resolution << " steps a bar, step " << c.step;
        EXPECT_EQ(image.getPixelAt(c.step * 50, 2).getAlpha(), 255)
            << "the tick in the top quarter of the band, " << c.resolution << " steps a bar, step " << c.step;
    }
}

TEST_F(SyncedTimeRulerTest, ResolutionParameterSetsTheStepsShown)
{
    SyncedTimeRuler* ruler = BuildRuler(R"(ruler_height="20" length="32" param="30" max-synced-zoom="8")");
    auto* controlled = dynamic_cast<SyncedTimeRulerControlled*>(ruler);
    ASSERT_NE(controlled, nullptr) << mLastError;
    EXPECT_EQ(ruler->GetResolution(), 32);
    EXPECT_EQ(ruler->GetMaxTime(), 32.0f);
    EXPECT_EQ(ruler->GetMaxZoom(), 8) << "set before the first change";
    struct Case
    {
        float value;
        int resolution;
        float steps;
    };
    const Case cases[] = {
        {IndexValue(2, 7), 16, 16.0f}, {IndexValue(6, 7), 4, 4.0f}, {IndexValue(1, 7), 24, 24.0f}};
    for (const Case& c : cases)
    {
        // A change also makes the length one bar, so the step count equals the resolution. The
        // maximum zoom becomes 32 for 4 steps as well as for 24.
        mBuilder->Change(30, c.value);
        EXPECT_EQ(ruler->GetResolution(), c.resolution);
        EXPECT_EQ(ruler->GetMaxTime(), c.steps);
        EXPECT_EQ(ruler->GetMaxZoom(), 32);
    }
    // The ruler stands at 24 here, so the 4 expected below cannot be left over from an earlier
    // change.
    mTable.parameters[30].items.assign(10, "r");
    mBuilder->Change(30, IndexValue(9, 10));
    EXPECT_EQ(ruler->GetResolution(), 4) << "an index past the table takes its last entry";
}

TEST_F(SyncedTimeRulerTest, TheSwitchChoosesMusicalOrPlainGraduations)
{
    mTable.parameters[31].value = 0.0f;
    auto* ruler = dynamic_cast<SyncableTimeRuler*>(BuildRuler(
        R"(ruler_height="20" length="64" resolution="16")", R"(<multiple_params param="31" title="sync"/>)"));
    ASSERT_NE(ruler, nullptr) << mLastError;
    // Each call paints into a fresh transparent image, so nothing of the previous state shows.
    // Column 0 is where the first bar starts.
    const auto gridLine = [&]
    {
        juce::Image image(juce::Image::ARGB, 400, 40, true);
        juce::Graphics g(image);
        ruler->Paint(g);
        return image.getPixelAt(0, 30).getAlpha();
    };
    EXPECT_FALSE(ruler->IsSynced());
    EXPECT_EQ(gridLine(), 0) << "the plain graduations draw nothing below the band";
    // Index 1 of 2 is sent as 0.75, the middle of the upper half of the range.
    mBuilder->Change(31, IndexValue(1, 2));
    EXPECT_TRUE(ruler->IsSynced());
    EXPECT_EQ(gridLine(), 127) << "the bar line below the band, at half opacity";
    mBuilder->Change(31, 0.0f);
    EXPECT_FALSE(ruler->IsSynced());
}

} // namespace
