/*
 * Checks the circular band view in y-up pixels around the centre (100, 50) of a 200 by 100 widget.
 * Levels are written to the parameter table, a Notify makes the viewer rebuild, and the band
 * points, overall level and stroke vertices are then compared with circle geometry.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/signals/CircularBandsViewer.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::CircularBandsViewer;

class BandsViewerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 10; id < 14; ++id)
            mTable.parameters[id] = WidgetParam{"Level " + std::to_string(id)};
    }

    // The number of bound parameters is separate from the nb-bands attribute, so a test can
    // declare more bands than it binds. Ids count up from 10 and must exist in the table.
    static std::string Element(const std::string& attributes, int bound = 4)
    {
        std::string text =
            R"(<circular-bands-view title="b" x="0" y="0" w="200" h="100" )" + attributes + ">";
        for (int i = 0; i < bound; ++i)
            text += R"(<multiple_params param=")" + std::to_string(10 + i) + R"(" title="Band)" +
                    std::to_string(i) + R"("/>)";
        return text + "</circular-bands-view>";
    }
};

TEST_F(BandsViewerTest, TooFewOrUnboundBandsFailTheBuild)
{
    // Three bands are declared and three bound, so the minimum of four is the rule broken here.
    // The second build declares four and leaves one unbound.
    EXPECT_FALSE(Build(Element(R"(nb-bands="3")", 3)));
    EXPECT_NE(mBuilder->GetLastError().find("b: You must have at least 4 bands"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_FALSE(Build(Element(R"(nb-bands="4")", 3)));
    EXPECT_NE(mBuilder->GetLastError().find("Missing required parameter"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(BandsViewerTest, LevelsSetTheRadiusAtEachBandAndTheOverallLevel)
{
    struct Case
    {
        float levels[4];
        float radius[4];
        float overall;
    };
    // Level 0 keeps a radius of 3.5 and level 1 reaches 46. The overall values fit 1 - (1 -
    // mean)^3: one full band of four has a mean of 0.25 and gives 0.578125.
    const Case cases[] = {
        {{0, 0, 0, 0}, {3.5f, 3.5f, 3.5f, 3.5f}, 0.0f},
        {{1, 1, 1, 1}, {46, 46, 46, 46}, 1.0f},
        {{1, 0, 0, 0}, {46, 3.5f, 3.5f, 3.5f}, 1.0f - 0.75f * 0.75f * 0.75f},
    };
    ASSERT_TRUE(Build(Element(R"(nb-bands="4")"))) << mBuilder->GetLastError();
    auto* viewer = Widget<CircularBandsViewer>("b");
    EXPECT_EQ(viewer->GetCurveColour().getARGB(), 0xFFFF0000u);
    EXPECT_NEAR(viewer->GetAngles()[0], 3.14159265f / 4.0f, 1e-6f) << "half a step from straight down";
    for (const Case& c : cases)
    {
        for (int i = 0; i < 4; ++i)
            mTable.parameters[10 + static_cast<std::uint32_t>(i)].value = c.levels[i];
        // One notification has to refresh all four bands: between the last two cases bands 1 to 3
        // drop from 1 to 0 and only parameter 10 is announced.
        mBuilder->Notify(10);
        for (int i = 0; i < 4; ++i)
        {
            const auto p = viewer->GetBandPoints()[static_cast<std::size_t>(i)];
            EXPECT_NEAR(p.getDistanceFrom({100.0f, 50.0f}), c.radius[i], 1e-3f) << i;
        }
        EXPECT_NEAR(viewer->GetOverallLevel(), c.overall, 1e-5f);
        EXPECT_FALSE(viewer->GetCurveStrip().empty());
    }
    // Band 0 sits below and right of the centre in y-up pixels: down, then right.
    EXPECT_GT(viewer->GetBandPoints()[0].x, 100.0f);
    // The last case left band 0 at radius 46, so at 45 degrees it lies near (132.5, 17.5).
    EXPECT_LT(viewer->GetBandPoints()[0].y, 50.0f);
}

// Equal levels make the closed curve through the band points a circle: the
// Bezier handles of 4/3 tan(pi / 2n) of the radius keep every point of it on
// the radius, and the stroke is 2 pixels wide around it.
TEST_F(BandsViewerTest, EqualLevelsDrawACircleStrokedTwoPixelsWide)
{
    for (std::uint32_t id = 14; id < 16; ++id)
        mTable.parameters[id] = WidgetParam{"Level " + std::to_string(id)};
    // The handles are about 0.552 of the radius for 4 bands and 0.357 for 6, so a factor fixed for
    // one count would fail the other.
    for (const int bands : {4, 6})
    {
        ASSERT_TRUE(Build(Element("nb-bands=\"" + std::to_string(bands) + "\"", bands)))
            << mBuilder->GetLastError();
        auto* viewer = Widget<CircularBandsViewer>("b");
        ASSERT_NE(viewer, nullptr);
        for (int i = 0; i < bands; ++i)
            mTable.parameters[10 + static_cast<std::uint32_t>(i)].value = 1.0f;
        mBuilder->Notify(10);
        const std::vector<float>& strip = viewer->GetCurveStrip();
        ASSERT_GE(strip.size(), 4u);
        float nearest = 1e9f;
        float farthest = 0.0f;
        // The strip holds x and y in turn, hence the step of 2. Its vertices lie on the two edges
        // of the stroke, at 46 - 1 and 46 + 1.
        for (std::size_t v = 0; v + 1 < strip.size(); v += 2)
        {
            const float d = juce::Point<float>(strip[v], strip[v + 1]).getDistanceFrom({100.0f, 50.0f});
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        EXPECT_NEAR(nearest, 45.0f, 0.05f) << bands << " bands";
        EXPECT_NEAR(farthest, 47.0f, 0.05f) << bands << " bands";
        mRoot->RemoveAllAttachedComponents();
    }
}

} // namespace
