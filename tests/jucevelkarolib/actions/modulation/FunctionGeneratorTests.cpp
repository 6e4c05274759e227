// The "function-generator" action built from GUI XML: its creation checks,
// the values of each shape tick by tick, the period set by a second
// parameter, and writes kept to 0..1 outside the edit history.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/actions/modulation/FunctionGenerator.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::FunctionGenerator;

class FunctionGeneratorTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        // Parameter 1 receives the values and 2 can set the period; 3 exists only so that a
        // generator can be given one too many.
        mTable.parameters[1].name = "out";
        mTable.parameters[2].name = "period";
        mTable.parameters[3].name = "third";
    }

    // The output parameter is named by the param attribute when there are no children; otherwise
    // the children name the parameters and the attribute is left out. Returns nullptr when the
    // build fails, with the reason in mBuilder->GetLastError().
    FunctionGenerator* BuildGenerator(const std::string& attributes, const std::string& children = "")
    {
        Reset();
        const std::string param = children.empty() ? R"( param="1")" : "";
        if (!Build("", R"(<function-generator title="gen")" + param + " " + attributes + ">" + children +
                           "</function-generator>"))
            return nullptr;
        return ActionAs<FunctionGenerator>("gen");
    }

    // The values the next ticks write to the first parameter.
    std::vector<float> Ticks(FunctionGenerator& generator, int count)
    {
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
        {
            // Called by hand, so a test steps through the shape without waiting for a timer.
            generator.timerCallback();
            values.push_back(mTable.parameters[1].value);
        }
        return values;
    }
};

TEST_F(FunctionGeneratorTest, CreationRefusesBadSettingsWithTheirMessages)
{
    struct Case
    {
        const char* attributes;
        const char* children;
        const char* error;
    };
    // The first row has an increment of exactly half the period, which is refused, while 1002 with
    // the same increment passes further down. Shape names are matched with their case, and a
    // minimum given alone asks for a maximum.
    const Case cases[] = {
        {R"(increment-time="500" function-time="1000" function-type="linear")", "",
         "Invalid increment time for this action"},
        {R"(increment-time="0" function-time="1000" function-type="linear")", "",
         "Invalid increment time for this action"},
        {R"(increment-time="-5" function-time="1000" function-type="linear")", "",
         "Invalid increment time for this action"},
        {R"(increment-time="100" function-time="1000" function-type="Linear")", "",
         "Invalid function type : Linear"},
        {R"(increment-time="100" function-time="1000" function-type="linear" min-val="0.6" max-val="0.4")",
         "", "Invalid range : min is higher than max"},
        {R"(increment-time="100" function-time="1000" function-type="linear" min-val="0.2")", "",
         "Attribute (max-val) required not defined"},
        {R"(function-time="1000" function-type="linear")", "",
         "Attribute (increment-time) required not defined"},
        {R"(increment-time="100" function-time="1000")", "",
         "Attribute (function-type) required not defined"},
        {R"(increment-time="100" function-time="1000" function-type="sine" reverse="yes")", "", "reverse"},
        {R"(increment-time="100" function-time="1000" function-type="sine")",
         R"(<multiple_params param="1"/><multiple_params param="2"/><multiple_params param="3"/>)",
         "Too many parameters attached to this function, only 2 parameters can be used"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuildGenerator(c.attributes, c.children), nullptr) << c.attributes;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << c.attributes << "\n"
                                                                             << mBuilder->GetLastError();
    }
    FunctionGenerator* passing =
        BuildGenerator(R"(increment-time="500" function-time="1002" function-type="linear")");
    ASSERT_NE(passing, nullptr) << mBuilder->GetLastError();
    // 1002 / 500 leaves two whole steps; the remaining 2 are dropped.
    EXPECT_EQ(passing->GetStepCount(), 2);

    // Made without its element, the generator refuses the same increment.
    FunctionGenerator::Settings settings;
    // The increment is not set, so the constructor sees the one Settings starts with.
    settings.mFunctionTime = 1000;
    const std::vector<std::uint32_t> ids = {1};
    EXPECT_THROW({ FunctionGenerator direct("direct", mBuilder->GetShared().mGenerator, ids, settings); },
                 Velkaro::CException);
}

// Each row runs with 400 / 100 = 4 steps. A cycle visits s = 0 to 4, both ends included, so a
// shape returns to its first value on the sixth tick: linear writes s / 4, giving 0, 0.25, 0.5,
// 0.75, 1 and then 0. The square is the exception and alternates at every tick.
TEST_F(FunctionGeneratorTest, EachShapeWritesItsValuesTickByTick)
{
    struct Case
    {
        const char* attributes;
        std::vector<float> expected;
    };
    // The exponential is 1 - exp(-5 s / 4), so its top is about 0.993 and not 1.
    const float e5 = 1.0f - std::exp(-5.0f);
    // In the sine row the middle is 0.5 and the swing 0.3; it shows 0.5 twice in a row, since s =
    // 4 and the next s = 0 are the same point of the curve. With bounds -1 and 2 it is the bounds
    // that are limited before scaling: limiting the written value instead would give 0, 0, 0.5, 1,
    // 1.
    const Case cases[] = {
        {R"(function-type="linear")", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.25f}},
        {R"(function-type="linear" reverse="1")", {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 1.0f, 0.75f}},
        {R"(function-type="square")", {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}},
        {R"(function-type="sine" min-val="0.2" max-val="0.8")", {0.5f, 0.8f, 0.5f, 0.2f, 0.5f, 0.5f, 0.8f}},
        {R"(function-type="cosine")", {1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 0.5f}},
        {R"(function-type="exponential")",
         {0.0f, 1.0f - std::exp(-1.25f), 1.0f - std::exp(-2.5f), 1.0f - std::exp(-3.75f), e5, 0.0f}},
        // Widened bounds are brought back to the parameter range.
        {R"(function-type="linear" min-val="-1" max-val="2")", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f}},
        // The pure curves swing below 0; the parameter takes no such value.
        {R"(function-type="pure-sine")", {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        // A minimum above 1 passes the checks but the written value stays 1.
        {R"(function-type="linear" min-val="2" max-val="3")", {1.0f, 1.0f, 1.0f}},
        // Equal bounds are a range too: a flat line.
        {R"(function-type="linear" min-val="0.4" max-val="0.4")", {0.4f, 0.4f, 0.4f}},
    };
    for (const Case& c : cases)
    {
        FunctionGenerator* generator =
            BuildGenerator(std::string(R"(increment-time="100" function-time="400" )") + c.attributes);
        ASSERT_NE(generator, nullptr) << c.attributes << ": " << mBuilder->GetLastError();
        ASSERT_EQ(generator->GetStepCount(), 4);
        const std::vector<float> values = Ticks(*generator, static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-5f) << c.attributes << " tick " << i;
    }
}

// After three ticks s is 2, half of the four steps, where the cosine is -1. GetValue() reports
// that raw value, while the write to the parameter is limited to 0.
TEST_F(FunctionGeneratorTest, PureCurvesKeepTheirOwnValueWhileTheParameterStaysInRange)
{
    FunctionGenerator* generator =
        BuildGenerator(R"(increment-time="100" function-time="400" function-type="pure-cosine")");
    ASSERT_NE(generator, nullptr) << mBuilder->GetLastError();
    Ticks(*generator, 3); // s = 0, 1, 2
    EXPECT_NEAR(generator->GetValue(), -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(mTable.parameters[1].value, 0.0f);
}

// The draws are not predictable, so just the bounds are checked, both ends allowed.
TEST_F(FunctionGeneratorTest, RandomValuesStayWithinTheRange)
{
    FunctionGenerator* generator = BuildGenerator(
        R"(increment-time="100" function-time="400" function-type="random" min-val="0.3" max-val="0.6")");
    ASSERT_NE(generator, nullptr) << mBuilder->GetLastError();
    for (float value : Ticks(*generator, 40))
    {
        EXPECT_GE(value, 0.3f);
        EXPECT_LE(value, 0.6f);
    }
}

// The period is max-time + value * (increment - max-time): 1000 at 0, 550 at 0.5 and 100 at 1. It
// replaces function-time, so the 400 of the XML has no part in the results.
TEST_F(FunctionGeneratorTest, ASecondParameterSetsThePeriodAtEveryTick)
{
    // Set before the build, because the period is already 100 before the first tick.
    mTable.parameters[2].value = 1.0f;
    FunctionGenerator* generator =
        BuildGenerator(R"(increment-time="100" function-time="400" function-type="linear" max-time="1000")",
                       R"(<multiple_params param="1"/><multiple_params param="2"/>)");
    ASSERT_NE(generator, nullptr) << mBuilder->GetLastError();
    // At 1 the period is one increment: the shape becomes the toggle.
    EXPECT_EQ(generator->GetFunctionTime(), 100);
    EXPECT_EQ(Ticks(*generator, 3), (std::vector<float>{1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(generator->GetActiveShape(), Velkaro::JuceVelkaroLib::SquareShape);

    // At 0 the period is "max-time"; at 0.5 halfway.
    mTable.parameters[2].value = 0.0f;
    // A changed parameter is taken up at the next tick, so one is needed before the getters are
    // read.
    generator->timerCallback();
    EXPECT_EQ(generator->GetFunctionTime(), 1000);
    EXPECT_EQ(generator->GetStepCount(), 10);
    EXPECT_EQ(generator->GetActiveShape(), Velkaro::JuceVelkaroLib::LinearShape);
    mTable.parameters[2].value = 0.5f;
    generator->timerCallback();
    EXPECT_EQ(generator->GetFunctionTime(), 550);
    // 550 / 100 is cut to 5 whole steps.
    EXPECT_EQ(generator->GetStepCount(), 5);
}

// 10 / 100 gives no whole step at all. The step count is held at 1, as a shape that divides its
// position by 0 steps would write a value that is not finite.
TEST_F(FunctionGeneratorTest, AMaximumTimeBelowTheIncrementNeverDividesByZero)
{
    mTable.parameters[2].value = 0.0f;
    FunctionGenerator* generator =
        BuildGenerator(R"(increment-time="100" function-time="400" function-type="linear" max-time="10")",
                       R"(<multiple_params param="1"/><multiple_params param="2"/>)");
    ASSERT_NE(generator, nullptr) << mBuilder->GetLastError();
    for (float value : Ticks(*generator, 4))
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(generator->GetStepCount(), 1);
}

TEST_F(FunctionGeneratorTest, WritesEnterNoEditHistory)
{
    FunctionGenerator* generator =
        BuildGenerator(R"(increment-time="100" function-time="400" function-type="linear")");
    ASSERT_NE(generator, nullptr) << mBuilder->GetLastError();
    // The log is emptied after the build, so it holds the writes of the two ticks alone; "quiet"
    // is the table's mark for a write outside the edit history.
    mTable.log.clear();
    Ticks(*generator, 2);
    EXPECT_EQ(mTable.log, (std::vector<std::string>{"quiet 1 0.000", "quiet 1 0.250"}));
}

} // namespace
