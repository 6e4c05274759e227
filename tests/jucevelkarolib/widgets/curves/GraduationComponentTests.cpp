/*
 * Builds graduation scales from XML attributes through the widget builder and compares their
 * ticks, pairs of pixel position and label value, with lists worked out by hand. The looping tests
 * call Restart before each build and then read ticks, labels or the builder's last error. Restart
 * leaves the fixture's parameter table alone, so a parameter set before a loop is still there for
 * each of its cases.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucevelkarolib/src/widgets/curves/GraduationComponent.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::GraduationComponent;
using Ticks = std::vector<GraduationComponent::Tick>;

class GraduationTest : public WidgetFixture
{
protected:
    // Returns null when the build fails, after reporting the builder's message. Callers check that
    // with ASSERT_NE, because a fatal assertion can't be used in a function that returns a value.
    GraduationComponent* BuildScale(const std::string& attributes, int w = 40, int h = 100)
    {
        const bool built = Build(R"(<graduation title="g" x="0" y="0" w=")" + std::to_string(w) + R"(" h=")" +
                                 std::to_string(h) + "\" " + attributes + "/>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<GraduationComponent>("g") : nullptr;
    }

    // A fresh root and builder, for one more GUI in the same test.
    void Restart()
    {
        // The old builder goes before its root, since it was made with a raw pointer to that root.
        // The factory registries were set on the old builder, so the new one has to get them
        // again.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    static void ExpectTicks(const Ticks& actual, const Ticks& expected, const std::string& what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(actual[i].first, expected[i].first, 1e-3f) << what << " position " << i;
            // Labels near 200 must match exactly: neighbouring floats there are about 1.5e-5
            // apart, more than the tolerance.
            EXPECT_NEAR(actual[i].second, expected[i].second, 1e-5f) << what << " value " << i;
        }
    }
};

TEST_F(GraduationTest, TicksFallOnRoundStepsThinnedAndFramedByBothEnds)
{
    struct Case
    {
        const char* what;
        std::string attributes;
        int w;
        int h;
        Ticks ticks;
    };
    // By default the scale runs bottom to top, so 0 sits at 100 and 1 at 0. In the first case
    // tenths are 10 pixels apart: 0.1 at 90 is dropped, 0.2 at 80 is kept, and so on up to 0.8 at
    // 20. With step 0.3 the tick 0.9 at 90 is 30 from the last kept one, yet it goes because the
    // end label at 100 is only 10 away.
    const Case cases[] = {
        {"every other tenth is too close to the last kept one",
         "",
         40,
         100,
         {{100, 0}, {80, 0.2f}, {60, 0.4f}, {40, 0.6f}, {20, 0.8f}, {0, 1}}},
        {"top to bottom with padding",
         R"(style="top-to-bottom" padding="10" graduation-step="0.25")",
         40,
         100,
         {{10, 0}, {30, 0.25f}, {50, 0.5f}, {70, 0.75f}, {90, 1}}},
        {"a kept tick too close to the end label goes",
         R"(style="left-to-right" graduation-step="0.3" min-distance="15")",
         100,
         20,
         {{0, 0}, {30, 0.3f}, {60, 0.6f}, {100, 1}}},
        {"a tick exactly the minimum distance from the last kept one goes",
         R"(style="left-to-right" graduation-step="0.25" min-distance="25")",
         100,
         20,
         {{0, 0}, {50, 0.5f}, {100, 1}}},
        {"ticks 16 pixels apart are more than the default 15",
         R"(graduation-step="0.16")",
         40,
         100,
         {{100, 0}, {84, 0.16f}, {68, 0.32f}, {52, 0.48f}, {36, 0.64f}, {20, 0.8f}, {0, 1}}},
        {"ticks 15 pixels apart are not",
         R"(graduation-step="0.15")",
         40,
         100,
         {{100, 0}, {70, 0.3f}, {40, 0.6f}, {0, 1}}},
        {"a reversed range counts down",
         R"(style="right-to-left" mapping-min="10" mapping-max="0" graduation-step="5" min-distance="1")",
         100,
         20,
         {{100, 10}, {50, 5}, {0, 0}}},
        {"an empty range: both labels at the start",
         R"(mapping-min="3" mapping-max="3")",
         40,
         100,
         {{100, 3}, {100, 3}}},
        {"a factor scales the labels, not the places",
         R"(factor="100" graduation-step="0.5")",
         40,
         100,
         {{100, 0}, {50, 50}, {0, 100}}},
    };
    for (const Case& c : cases)
    {
        Restart();
        GraduationComponent* scale = BuildScale(c.attributes, c.w, c.h);
        ASSERT_NE(scale, nullptr) << c.what;
        ExpectTicks(scale->GetTicks(), c.ticks, c.what);
    }
}

TEST_F(GraduationTest, AParameterGivesTheMappingAndResizingScalesPaddingNotThinning)
{
    WidgetParam cutoff{"cutoff"};
    Velkaro::MappingTools::PotardMappingUtils::SetupMapping(
        cutoff.mapping, Velkaro::MappingTools::PotardMappingType::Linear, 0, 0.0f, 200.0f, 1.0f, 0.5f);
    mTable.parameters[12] = cutoff;
    // The tag names no range, so 0 to 200 has to come from the parameter. Height 110 less padding
    // 5 at both ends leaves 100 pixels, which puts 50 at 105 - 25 = 80.
    GraduationComponent* scale = BuildScale(R"(param="12" graduation-step="50" padding="5")", 40, 110);
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale->GetMapping().mMax, 200.0f);
    ExpectTicks(scale->GetTicks(), {{105, 0}, {80, 50}, {55, 100}, {30, 150}, {5, 200}}, "built");
    EXPECT_EQ(scale->LabelOf(50.0f), "50") << "the parameter's decimals";

    // Twice the height doubles the padding to 10 and leaves 200 pixels, so 50 moves to 210 - 50 =
    // 160 without a rebuild.
    scale->setSize(40, 220);
    ExpectTicks(scale->GetTicks(), {{210, 0}, {160, 50}, {110, 100}, {60, 150}, {10, 200}},
                "twice the height");

    // Drawn: ticks in the text colour at both sides when centred.
    juce::Image image(juce::Image::ARGB, 40, 220, true);
    scale->SetTextColour(juce::Colours::white);
    {
        juce::Graphics g(image);
        scale->Paint(g);
    }
    // Row 160 holds the tick for 50, and columns 1 and 38 lie next to the two edges of the 40
    // pixel width. Row 135 is halfway to the next tick at 110.
    EXPECT_EQ(image.getPixelAt(1, 160).getARGB(), 0xffffffffu);
    EXPECT_EQ(image.getPixelAt(38, 160).getARGB(), 0xffffffffu);
    EXPECT_EQ(image.getPixelAt(20, 135).getAlpha(), 0) << "nothing between two labels";
}

TEST_F(GraduationTest, LabelsUseThePrecision)
{
    struct Case
    {
        std::string attributes;
        float value;
        const char* text;
    };
    // Without mapping-precision the decimals depend on the value: 0.2 shows three of them and 20
    // shows one. Precision 0 rounds 0.2 to "0".
    const Case cases[] = {{R"(mapping-precision="0")", 0.2f, "0"},
                          {"", 0.2f, "0.200"},
                          {"", 20.0f, "20.0"},
                          {R"(mapping-precision="2")", 0.25f, "0.25"}};
    for (const Case& c : cases)
    {
        Restart();
        GraduationComponent* scale = BuildScale(c.attributes);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->LabelOf(c.value), c.text) << c.attributes;
    }
}

TEST_F(GraduationTest, BadAttributesRefuseTheScale)
{
    mTable.parameters[12] = WidgetParam{"cutoff"};
    struct Case
    {
        std::string attributes;
        const char* message;
    };
    const Case cases[] = {
        {R"(mapping-min="1" param="12")", "Graduation component g: can't define mapping-type, mapping-min or "
                                          "mapping-max if param is defined."},
        {R"(param="12" mapping-type="linear")", "can't define"},
        {R"(style="sideways")", "Graduation component g: unknown style 'sideways'."},
        {R"(mapping-type="NoSuchCurve")", "Potard Mapping not found NoSuchCurve"},
        {R"(graduation-step="0")", "graduation-step must be above 0"},
        {R"(graduation-step="-1")", "graduation-step must be above 0"},
    };
    for (const Case& c : cases)
    {
        Restart();
        EXPECT_FALSE(Build(R"(<graduation title="g" x="0" y="0" w="10" h="10" )" + c.attributes + "/>"))
            << c.attributes;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(GraduationTest, ATinyStepEndsAtTheEndLabel)
{
    GraduationComponent* scale =
        BuildScale(R"(mapping-min="1000" mapping-max="2000" graduation-step="0.00001")");
    ASSERT_NE(scale, nullptr);
    const Ticks& ticks = scale->GetTicks();
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_FLOAT_EQ(ticks.front().second, 1000.0f);
    EXPECT_FLOAT_EQ(ticks.back().second, 2000.0f);
    EXPECT_FLOAT_EQ(ticks.back().first, 0.0f);
}

} // namespace
