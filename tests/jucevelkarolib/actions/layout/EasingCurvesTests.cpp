/*
 * Compares ApplyEasing with reference formulas in double precision, sampled over the whole range,
 * and pins the back curves by a table. Further tests cover what sampling with a tolerance would
 * miss: exact end values, the seams between pieces, overshoot and indices outside the curves. The
 * last test checks the name look-up, whose names are also used to label failures. The tests share
 * only constant tables and pure functions, so their order does not matter.
 */
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/EasingCurves.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;

// The classic published forms of the curves, in double precision and written
// differently from the implementation where a classic form exists (the
// mirrored In/Out pairs, the bounce's rational coefficients).
double EasingRefBounce(double x)
{
    // The pieces meet at height 1: at x = 4/11 the first gives 121 * (16/121) / 16 = 1. At x = 0.5
    // the second gives 2.26875 - 4.95 + 3.4 = 0.71875, the value pinned further down.
    if (x < 4.0 / 11.0)
        return 121.0 * x * x / 16.0;
    if (x < 8.0 / 11.0)
        return 363.0 / 40.0 * x * x - 99.0 / 10.0 * x + 17.0 / 5.0;
    if (x < 0.9)
        return 4356.0 / 361.0 * x * x - 35442.0 / 1805.0 * x + 16061.0 / 1805.0;
    return 54.0 / 5.0 * x * x - 513.0 / 25.0 * x + 268.0 / 25.0;
}

// Joins two curves, each squeezed into half the time and half the height. The middle belongs to
// the second one: t = 0.5 gives 0.5 * out(0) + 0.5, which is 0.5 for a curve that starts at 0.
double EasingRefInOut(const std::function<double(double)>& in, const std::function<double(double)>& out,
                      double t)
{
    return t < 0.5 ? 0.5 * in(2.0 * t) : 0.5 * out(2.0 * t - 1.0) + 0.5;
}

double EasingRefElasticIn(double t)
{
    // At t = 1 the sine is sin(6.5 pi) = 1 and the power is 1, so the curve ends on 1. Before that
    // the sine changes sign several times, which takes the curve below 0.
    return std::sin(13.0 * std::numbers::pi / 2.0 * t) * std::pow(2.0, 10.0 * (t - 1.0));
}

double EasingRefExpoIn(double t)
{
    // The power alone would give 2^-10, about 0.00098, at t = 0. That is far above the test's
    // tolerance, so the start is set to 0 explicitly.
    return t == 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0));
}

// Pairs a curve with its reference. The std::function member accepts both the lambdas and the
// named functions used in the table.
struct EasingRefCurve
{
    EasingType type;
    std::function<double(double)> reference;
};

// The formula test walks just these rows, so a new curve is not compared with a formula until it
// gets a row here.
const EasingRefCurve kEasingRefCurves[] = {
    {kLinear, [](double t) { return t; }},
    {kInQuad, [](double t) { return t * t; }},
    {kOutQuad, [](double t) { return -t * (t - 2.0); }},
    {kInOutQuad, [](double t) { return t < 0.5 ? 2.0 * t * t : -2.0 * t * t + 4.0 * t - 1.0; }},
    {kInCubic, [](double t) { return std::pow(t, 3.0); }},
    {kOutCubic, [](double t) { return 1.0 - std::pow(1.0 - t, 3.0); }},
    {kInOutCubic,
     [](double t) { return t < 0.5 ? 4.0 * std::pow(t, 3.0) : 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0; }},
    {kInQuart, [](double t) { return std::pow(t, 4.0); }},
    {kOutQuart, [](double t) { return 1.0 - std::pow(1.0 - t, 4.0); }},
    {kInOutQuart,
     [](double t) { return t < 0.5 ? 8.0 * std::pow(t, 4.0) : 1.0 - std::pow(-2.0 * t + 2.0, 4.0) / 2.0; }},
    {kInQuint, [](double t) { return std::pow(t, 5.0); }},
    {kOutQuint, [](double t) { return 1.0 - std::pow(1.0 - t, 5.0); }},
    {kInOutQuint,
     [](double t) { return t < 0.5 ? 16.0 * std::pow(t, 5.0) : 1.0 - std::pow(-2.0 * t + 2.0, 5.0) / 2.0; }},
    {kSineEaseIn, [](double t) { return 1.0 - std::cos(t * std::numbers::pi / 2.0); }},
    {kSineEaseOut, [](double t) { return std::sin(t * std::numbers::pi / 2.0); }},
    {kSineEaseInOut, [](double t) { return -(std::cos(std::numbers::pi * t) - 1.0) / 2.0; }},
    {kCircularEaseIn, [](double t) { return 1.0 - std::sqrt(1.0 - t * t); }},
    {kCircularEaseOut, [](double t) { return std::sqrt(1.0 - (t - 1.0) * (t - 1.0)); }},
    {kCircularEaseInOut,
     [](double t)
     {
         return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                        : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2.0)) + 1.0) / 2.0;
     }},
    {kExponentialEaseIn, EasingRefExpoIn},
    {kExponentialEaseOut, [](double t) { return t == 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t); }},
    {kExponentialEaseInOut,
     [](double t)
     {
         // Both ends are special: the first piece would give 2^-10 / 2, about 0.0005, at t = 0,
         // and the second would miss 1 by the same amount at t = 1.
         if (t == 0.0 || t == 1.0)
             return t;
         return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0
                        : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
     }},
    {kElasticEaseIn, EasingRefElasticIn},
    {kElasticEaseOut, [](double t) { return 1.0 - EasingRefElasticIn(1.0 - t); }},
    {kElasticEaseInOut,
     [](double t)
     {
         // The second half uses the mirrored curve, 1 - in(1 - u), the same form as the
         // kElasticEaseOut row.
         return EasingRefInOut(
             EasingRefElasticIn, [](double u) { return 1.0 - EasingRefElasticIn(1.0 - u); }, t);
     }},
    {kBounceEaseIn, [](double t) { return 1.0 - EasingRefBounce(1.0 - t); }},
    {kBounceEaseOut, EasingRefBounce},
    {kBounceEaseInOut, [](double t)
     { return EasingRefInOut([](double u) { return 1.0 - EasingRefBounce(1.0 - u); }, EasingRefBounce, t); }},
};

TEST(EasingCurvesTest, CurvesFollowTheirPublishedFormulas)
{
    for (const EasingRefCurve& curve : kEasingRefCurves)
        for (int i = 0; i <= 200; ++i)
        {
            // The 201 points include both ends and, at i = 100, the exact middle, where the In/Out
            // curves change pieces. The reference gets the same float widened to double, so the
            // two sides do not differ in their input.
            const float t = static_cast<float>(i) / 200.0f;
            EXPECT_NEAR(ApplyEasing(curve.type, t), curve.reference(t), 2e-5)
                << kEasingTypeNames[curve.type] << " at t=" << t;
        }
}

// The back curves carry their own swing term (a sixth of it for In and Out),
// so they are pinned by a table rather than a textbook formula.
TEST(EasingCurvesTest, BackCurvesFollowTheirTables)
{
    // The in column fits t^3 - t * sin(pi * t) / 6: at 0.5 that is 0.125 - 0.083333 = 0.041667.
    // The inOut column has the full swing: at 0.25 it is half of 0.125 - 0.5, or -0.1875. The out
    // column mirrors in, so out at 0.75 is 1 + 0.0138378.
    const struct
    {
        float t, in, out, inOut;
    } cases[] = {
        {0.00f, 0.0000000f, 0.0000000f, 0.0000000f},   {0.10f, -0.0041503f, 0.3173525f, -0.0547785f},
        {0.25f, -0.0138378f, 0.6665133f, -0.1875000f}, {0.40f, 0.0005962f, 0.8791057f, 0.0208859f},
        {0.50f, 0.0416667f, 0.9583333f, 0.5000000f},   {0.60f, 0.1208943f, 0.9994038f, 0.9791141f},
        {0.75f, 0.3334867f, 1.0138378f, 1.1875000f},   {0.90f, 0.6826475f, 1.0041503f, 1.0547785f},
        {1.00f, 1.0000000f, 1.0000000f, 1.0000000f},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(ApplyEasing(kBackEaseIn, c.t), c.in, 1e-6) << c.t;
        EXPECT_NEAR(ApplyEasing(kBackEaseOut, c.t), c.out, 1e-6) << c.t;
        EXPECT_NEAR(ApplyEasing(kBackEaseInOut, c.t), c.inOut, 1e-6) << c.t;
    }
}

TEST(EasingCurvesTest, EveryCurveRunsFromZeroToOne)
{
    // Goes by index up to kEasingTypeCount, so a curve added to the enum is covered without a
    // change here.
    for (int i = 0; i < kEasingTypeCount; ++i)
    {
        const auto type = static_cast<EasingType>(i);
        EXPECT_NEAR(ApplyEasing(type, 0.0f), 0.0f, 1e-6) << kEasingTypeNames[i];
        EXPECT_NEAR(ApplyEasing(type, 1.0f), 1.0f, 1e-5) << kEasingTypeNames[i];
    }
    // The exponential curves must hit their ends exactly. A power of two only comes near them, so
    // these checks fail if the special cases for 0 and 1 are lost.
    EXPECT_EQ(ApplyEasing(kExponentialEaseIn, 0.0f), 0.0f);
    EXPECT_EQ(ApplyEasing(kExponentialEaseOut, 1.0f), 1.0f);
    EXPECT_EQ(ApplyEasing(kExponentialEaseInOut, 0.0f), 0.0f);
    EXPECT_EQ(ApplyEasing(kExponentialEaseInOut, 1.0f), 1.0f);
}

TEST(EasingCurvesTest, InOutCurvesTakeTheirSecondPieceAtTheMiddle)
{
    EXPECT_FLOAT_EQ(ApplyEasing(kInOutQuad, 0.5f), 0.5f);
    // At 0.5 the bounce is already in its second piece; the first piece would give 121 * 0.25 /
    // 16, about 1.89.
    EXPECT_FLOAT_EQ(ApplyEasing(kBounceEaseOut, 0.5f), 0.71875f);
    for (const float x : {4.0f / 11.0f, 8.0f / 11.0f, 0.9f, 1.0f})
        EXPECT_NEAR(ApplyEasing(kBounceEaseOut, x), 1.0f, 1e-5) << "bounce pieces meet at " << x;
}

TEST(EasingCurvesTest, ElasticAndBackCurvesOvershoot)
{
    for (const EasingType type :
         {kElasticEaseIn, kElasticEaseOut, kElasticEaseInOut, kBackEaseIn, kBackEaseOut, kBackEaseInOut})
    {
        // One sample outside 0..1 is enough. The ends are left out of the loop, so a rounding
        // error at 0 or 1 cannot pass for an overshoot.
        bool outside = false;
        for (int i = 1; i < 100; ++i)
        {
            const float v = ApplyEasing(type, static_cast<float>(i) / 100.0f);
            outside = outside || v < 0.0f || v > 1.0f;
        }
        EXPECT_TRUE(outside) << kEasingTypeNames[type];
    }
}

TEST(EasingCurvesTest, IndicesOutsideTheCurvesLeaveThePositionUnchanged)
{
    // The position comes back exactly and is not clamped: -0.5 and 1.7 are returned as they are.
    for (const int index : {0, -1, 31})
        for (const float t : {-0.5f, 0.3f, 1.7f})
            EXPECT_EQ(ApplyEasing(static_cast<EasingType>(index), t), t) << index;
}

TEST(EasingCurvesTest, NamesAreLookedUpExactly)
{
    // A name that is not found gives kLinear. Case counts and blanks are not trimmed. The last
    // text is 8 characters long with a zero byte after InQuad, so a comparison that stops at the
    // zero byte would wrongly find kInQuad.
    const struct
    {
        std::string text;
        EasingType expected;
    } cases[] = {{"BounceEaseInOut", kBounceEaseInOut},
                 {"Linear", kLinear},
                 {"bounceeaseinout", kLinear},
                 {"", kLinear},
                 {" InQuad", kLinear},
                 {"InQuad", kInQuad},
                 {"ElasticEaseOut", kElasticEaseOut},
                 {"InQuad ", kLinear},
                 {std::string("InQuad\0x", 8), kLinear}};
    for (const auto& c : cases)
        EXPECT_EQ(EasingTypeFromName(c.text), c.expected) << '"' << c.text << '"';
    // The round trip holds only if the names are distinct and stand in the order of the enum.
    for (int i = 0; i < kEasingTypeCount; ++i)
        EXPECT_EQ(EasingTypeFromName(kEasingTypeNames[i]), i);
}

} // namespace
