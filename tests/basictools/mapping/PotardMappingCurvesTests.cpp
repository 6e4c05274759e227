/*
 * Compares the single-precision curves handed out by the mapping cache with double-precision
 * references, known points and refusal messages. Rows of case tables drive the parameterized
 * tests: a row gives a type number and two shape values, Curve fetches the object for them, and
 * the test body calls Map, Unmap or a query on it. The CurveCase table feeds two suites, one for
 * formulas and flags and one for round trips, the second without the rows that cannot be inverted.
 * All tests share one cache instance, so nothing here may depend on how many curves it already
 * holds.
 */
#include "basictools/Exception.h"
#include "basictools/math/mapping/PotardMappingCache.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace Velkaro::MappingTools
{
namespace
{

// Every curve is reached through the type table, so these cases check the
// table as well as the curve behind each type number.
const IPotardMapping& Curve(uint32_t type, float p, float q)
{
    // The cache hands back a pointer and the caller here gets a reference to that same object, not
    // a copy. For a refused type or shape GetMapping throws, so the dereference is not reached.
    return *PotardMappingCache::GetInstance().GetMapping(type, p, q);
}

double Sign(double u)
{
    // Exactly 0 yields 0, which makes the bipolar references land on 0.5 at the centre whatever
    // the rest of the formula gives.
    return u > 0.0 ? 1.0 : (u < 0.0 ? -1.0 : 0.0);
}

// Piecewise-linear interpolation through (xs[i], ys[i]), xs increasing.
double Through(const std::vector<double>& xs, const std::vector<double>& ys, double x)
{
    // Needs at least two points, since the first segment reads xs[0] and xs[1]. Below xs[0] the
    // first segment is extended, because there is no clamp.
    std::size_t i = 1;
    // Stops at the last segment, so a larger x extends that one. An x equal to a knot stays in the
    // segment below it with t = 1. With the meter's points, x = -25 stops at the segment from -30
    // to -20, t is 0.5 and bars 0.3 and 0.5 give 0.4.
    while (i + 1 < xs.size() && x > xs[i])
        ++i;
    const double t = (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
    return ys[i - 1] + t * (ys[i] - ys[i - 1]);
}

std::vector<double> EvenKnobPositions(std::size_t count)
{
    // Positions run from 0 to exactly 1, so 21 values lie 0.05 apart and 10 values 1/9 apart. A
    // count of 1 would divide 0 by 0.
    std::vector<double> xs;
    for (std::size_t i = 0; i < count; ++i)
        xs.push_back(static_cast<double>(i) / static_cast<double>(count - 1));
    return xs;
}

// The number of values sets the spacing, so adding or dropping one moves every inner point. With
// 21 values, index 10 (0.037835404) sits at knob position 0.5.
const std::vector<double> kEnvelopeTable = {
    0,          0.00027507564, 0.0010502888, 0.0021755984, 0.0035509765, 0.005501513, 0.008077221,
    0.01192828, 0.017554827,   0.025682062,  0.037835404,  0.049538624,  0.077971444, 0.09225037,
    0.15019131, 0.19727924,    0.29808196,   0.37982947,   0.5333717,    0.68578857,  1};
// Ten values leave nine segments: index 4 (0.019222703) belongs to knob position 4/9, which the
// point cases below rely on.
const std::vector<double> kMixerTable = {0,          0.0014065391, 0.0041949414, 0.0085872915, 0.019222703,
                                         0.03842073, 0.09179519,   0.28584823,   0.55262184,   1};

// A row serves several tests at once: the formula check, the plain-value queries and, when
// mInvertible is set, the round trip.
struct CurveCase
{
    const char* mName;
    uint32_t mType;
    float mP;
    float mQ;
    std::function<double(double)> mReference; // the curve in double precision
    bool mPlain;                              // Map yields plain values
    bool mInvertible;                         // Unmap(Map(x)) gives x back
};

// GoogleTest finds this overload through the argument's namespace and prints the name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const CurveCase& c, std::ostream* os)
{
    *os << c.mName;
}

std::vector<CurveCase> CurveCases()
{
    // Has to match the curve constant built into type 8, which the setup tests read back through
    // GetCurve. The lambda captures it by value because it is called long after this function has
    // returned.
    const double fixedA = 4.4294891357421875;
    return {
        {"Identity", 0, 1.0f, 0.5f, [](double x) { return x; }, false, true},
        {"Linear", 1, 1.0f, 0.5f, [](double x) { return x; }, false, true},
        {"PolynomialSquare", 2, 2.0f, 0.5f, [](double x) { return x * x; }, false, true},
        {"PolynomialFifth", 2, 5.0f, 0.5f, [](double x) { return std::pow(x, 5.0); }, false, true},
        {"PolynomialRoot", 2, 0.5f, 0.5f, [](double x) { return std::sqrt(x); }, false, true},
        {"InvPolynomial", 3, 3.0f, 0.5f, [](double x) { return 1.0 - std::pow(1.0 - x, 3.0); }, false, true},
        {"ExponentialRising", 4, 6.76f, 0.5f,
         [](double x) { return std::expm1(6.76f * x) / std::expm1(6.76f); }, false, true},
        {"ExponentialFalling", 4, -3.0f, 0.5f,
         [](double x) { return std::expm1(-3.0 * x) / std::expm1(-3.0); }, false, true},
        {"BipolarExp", 5, 3.0f, 0.5f,
         [](double x)
         {
             // Stretches the knob to -1..1, so that |u| is the distance from the centre and the
             // same exponential can serve both halves.
             const double u = 2.0 * x - 1.0;
             return 0.5 + 0.5 * Sign(u) * std::expm1(3.0 * std::fabs(u)) / std::expm1(3.0);
         },
         false, true},
        {"BipolarExpNegative", 5, -3.125f, 0.5f,
         [](double x)
         {
             const double a = -3.125;
             const double u = 2.0 * x - 1.0;
             // With a negative curve both expm1 results are negative and their quotient stays
             // positive, so Sign(u) alone picks the half. At x = 0.75, u is 0.5, the quotient is
             // about 0.827 and the result about 0.913.
             return 0.5 + 0.5 * Sign(u) * std::expm1(a * std::fabs(u)) / std::expm1(a);
         },
         false, true},
        // Small curves: e^(a x) - 1 in single precision turns these into a
        // staircase (half the value off at a = 1.2e-7).
        {"ExponentialTinyCurve", 4, 1.2e-7f, 0.5f,
         [](double x) { return std::expm1(double(1.2e-7f) * x) / std::expm1(double(1.2e-7f)); }, false, true},
        {"ExponentialSmallFallingCurve", 4, -1e-5f, 0.5f,
         [](double x) { return std::expm1(double(-1e-5f) * x) / std::expm1(double(-1e-5f)); }, false, true},
        {"ExponentialGentleCurve", 4, 0.3f, 0.5f,
         [](double x) { return std::expm1(double(0.3f) * x) / std::expm1(double(0.3f)); }, false, true},
        {"ExponentialBelowTheLinearLimit", 4, 1e-30f, 0.5f, [](double x) { return x; }, false, true},
        {"BipolarExpTinyCurve", 5, -2e-6f, 0.5f,
         [](double x)
         {
             // The float literal is widened, not rewritten as a double, so the reference uses the
             // very number the curve was given and the comparison shows no difference from
             // rounding the parameter.
             const double a = double(-2e-6f);
             const double u = 2.0 * x - 1.0;
             return 0.5 + 0.5 * Sign(u) * std::expm1(a * std::fabs(u)) / std::expm1(a);
         },
         false, true},
        {"BipolarPolynomialSquare", 6, 2.0f, 0.5f,
         [](double x)
         {
             const double u = 2.0 * x - 1.0;
             // Squaring loses the sign of u and Sign puts it back. At x = 0.25, u is -0.5 and the
             // result is 0.5 - 0.5 * 0.25 = 0.375.
             return 0.5 + 0.5 * Sign(u) * u * u;
         },
         false, true},
        {"BipolarPolynomialFractional", 6, 2.5f, 0.5f,
         [](double x)
         {
             const double u = 2.0 * x - 1.0;
             // The absolute value comes first because pow of a negative base with a fractional
             // exponent is NaN.
             return 0.5 + 0.5 * Sign(u) * std::pow(std::fabs(u), 2.5);
         },
         false, true},
        {"BipolarVariableCenter", 7, 2.0f, 0.3f,
         [](double x)
         {
             // Both halves meet at the centre, which maps to itself. With c = 0.3 and exponent 2,
             // x = 0.15 gives 0.3 * 0.25 = 0.075 and x = 0.65 gives 0.3 + 0.7 * 0.75 = 0.825.
             const double c = 0.3f;
             if (x > c)
                 return c + (1.0 - c) * (1.0 - std::pow((1.0 - x) / (1.0 - c), 2.0));
             return c * std::pow(x / c, 2.0);
         },
         false, true},
        {"FixedExponential", 8, 0.0f, 0.0f,
         [fixedA](double x) { return std::expm1(fixedA * x) / std::expm1(fixedA); }, false, true},
        {"EnveloppeTime", 9, 1.0f, 0.5f,
         [](double x) { return Through(EvenKnobPositions(21), kEnvelopeTable, x); }, false, true},
        {"MixerTime", 10, 1.0f, 0.5f, [](double x) { return Through(EvenKnobPositions(10), kMixerTable, x); },
         false, true},
        {"VuMeter", 11, 1.0f, 0.5f, [](double x) { return x == 1.0 ? 1.0 : 0.0; }, false, false},
        {"Harmonic", 12, 8.0f, 0.5f,
         [](double x)
         {
             // Reciprocal moves linearly from 8 to 1 over the lower half; the upper half is linear from 1
             // to 8.
             if (x < 0.5)
                 return 1.0 / (8.0 + (1.0 - 8.0) * 2.0 * x);
             // Positions equally far from the centre give reciprocal values: x = 0.25 yields 1 /
             // 4.5 through the branch above, and x = 0.75 yields 4.5 here. Both branches reach 1
             // at the centre.
             return 1.0 + (8.0 - 1.0) * (2.0 * x - 1.0);
         },
         true, true},
        {"Reverse", 13, 1.0f, 0.5f, [](double x) { return 1.0 - x; }, false, true},
        {"PiecewiseLinear", 14, 0.2f, 0.5f,
         [](double x) {
             // The knee sits at knob position 0.75 and the first shape value is its height, so x =
             // 0.375 gives 0.1. The second shape value plays no part.
             return Through({0, 0.75, 1}, {0, 0.2f, 1}, x);
         },
         false, true},
        {"InversePositive", 15, 20.0f, 20000.0f,
         [](double x)
         {
             // 1 / plain moves linearly from 1/hi to 1/lo.
             const double plain = 1.0 / (1.0 / 20000.0 + (1.0 / 20.0 - 1.0 / 20000.0) * x);
             // The curve yields a share of the range, so the plain value is scaled back to 0..1.
             // The result falls as the knob rises: x = 0 gives 20000 and thus 1, x = 0.5 gives
             // about 39.96 and thus roughly 0.001, x = 1 gives 20 and thus 0.
             return (plain - 20.0) / (20000.0 - 20.0);
         },
         false, true},
        {"InverseNegative", 15, -4.0f, -2.0f,
         [](double x)
         {
             // The same formula works below 0 as long as both ends have one sign. At x = 0.5 the
             // reciprocal is -0.375, the plain value about -2.667 and the share about 0.667.
             const double plain = 1.0 / (1.0 / -2.0 + (1.0 / -4.0 - 1.0 / -2.0) * x);
             return (plain - -4.0) / (-2.0 - -4.0);
         },
         false, true},
        {"SemiToneToFreq", 16, 440.0f, 25.0f, [](double x) { return 440.0 * std::pow(2.0, x * 24.0 / 12.0); },
         true, true},
    };
}

std::string PotardMappingCurvesCaseName(const testing::TestParamInfo<CurveCase>& info)
{
    // GoogleTest appends this to the test name, so mName must be unique within the table and
    // contain no spaces or punctuation.
    return info.param.mName;
}

// Kept apart from PotardMappingRoundTrip because an instantiation runs every TEST_P of its
// fixture, and the round trip must not get the rows that have no inverse.
class PotardMappingCurve : public testing::TestWithParam<CurveCase>
{
};

// Relative to the size of the value, absolute near 0.
void ExpectNear(double expected, float actual, double tolerance, const std::string& what)
{
    // The scale never drops below 1. At 1760 a tolerance of 2e-6 allows about 0.0035, while at 0.2
    // it stays 2e-6.
    EXPECT_NEAR(expected, actual, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

TEST_P(PotardMappingCurve, MapFollowsItsFormulaAcrossTheKnob)
{
    const CurveCase& c = GetParam();
    const IPotardMapping& curve = Curve(c.mType, c.mP, c.mQ);
    // Steps of 1/64 are exact in float, so reference and curve see the same input. They include
    // both ends and the centre, where the two-sided curves change branch.
    for (int i = 0; i <= 64; ++i)
    {
        const float x = static_cast<float>(i) / 64.0f;
        ExpectNear(c.mReference(x), curve.Map(x), 2e-6, "x = " + std::to_string(x));
    }
}

class PotardMappingRoundTrip : public testing::TestWithParam<CurveCase>
{
};

TEST_P(PotardMappingRoundTrip, UnmapInvertsMap)
{
    const CurveCase& c = GetParam();
    const IPotardMapping& curve = Curve(c.mType, c.mP, c.mQ);
    for (int i = 0; i <= 64; ++i)
    {
        const float x = static_cast<float>(i) / 64.0f;
        // Wider than the tolerance for Map because flat stretches magnify rounding. For 1 - (1 -
        // x)^3 at x = 63/64 the slope is about 0.0007, so a rounding error of 3e-8 in the value
        // becomes about 4e-5 on the knob.
        EXPECT_NEAR(x, curve.Unmap(curve.Map(x)), 1e-4) << "x = " << x;
    }
}

TEST_P(PotardMappingCurve, SaysWhetherItYieldsPlainValues)
{
    const CurveCase& c = GetParam();
    const IPotardMapping& curve = Curve(c.mType, c.mP, c.mQ);
    // These five queries must agree, since a caller that asks one of them and a caller that asks
    // another would otherwise scale the same curve differently.
    EXPECT_EQ(c.mPlain, curve.ReturnsPlainValues());
    EXPECT_EQ(c.mPlain, curve.ReturnsPlainValue());
    EXPECT_EQ(c.mPlain, curve.IsAbsolute());
    EXPECT_EQ(c.mPlain, curve.MapsPlainValues());
    EXPECT_EQ(c.mPlain, curve.HasOwnRange());
}

INSTANTIATE_TEST_SUITE_P(EveryType, PotardMappingCurve, testing::ValuesIn(CurveCases()),
                         PotardMappingCurvesCaseName);

// The meter curve is flat below the top of the knob, so it has no round trip.
std::vector<CurveCase> InvertibleCurveCases()
{
    // Starts from the full table so that a new curve joins both suites by itself, unless its row
    // clears mInvertible.
    std::vector<CurveCase> cases = CurveCases();
    std::erase_if(cases, [](const CurveCase& c) { return !c.mInvertible; });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(InvertibleTypes, PotardMappingRoundTrip, testing::ValuesIn(InvertibleCurveCases()),
                         PotardMappingCurvesCaseName);

// Values the curves are known by, at their ends and special points.
struct PointCase
{
    const char* mWhat;
    uint32_t mType;
    float mP;
    float mQ;
    bool mForward; // Map when true, Unmap otherwise
    float mInput;
    // A curve value when mForward is set, a knob position otherwise.
    float mExpected;
    // Absolute, unlike in ExpectNear. A tolerance of 0 demands the exact float, used for ends,
    // clamped inputs and centres that must not drift.
    float mTolerance;
};

void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << c.mWhat;
}

class PotardMappingPoint : public testing::TestWithParam<PointCase>
{
};

TEST_P(PotardMappingPoint, GivesTheKnownValue)
{
    const PointCase& c = GetParam();
    const IPotardMapping& curve = Curve(c.mType, c.mP, c.mQ);
    const float result = c.mForward ? curve.Map(c.mInput) : curve.Unmap(c.mInput);
    EXPECT_NEAR(c.mExpected, result, c.mTolerance) << c.mWhat;
}

// The semitone rows use 25 steps, which span 24 semitones or two octaves: 440 becomes 1760 at the
// top, and 880 lies at 0.5. The meter rows feed Unmap the level divided by -60 dB, so 1.0 means
// -60 dB, where the bar stands at 0.05 and the result is 0.95.
const PointCase kPointCases[] = {
    {"fixed exponential at 0", 8, 0, 0, true, 0.0f, 0.0f, 0.0f},
    {"fixed exponential at 1", 8, 0, 0, true, 1.0f, 1.0f, 1e-6f},
    {"fixed exponential at centre", 8, 0, 0, true, 0.5f, 0.0984f, 1e-4f},
    {"bipolar exp centre", 5, 4.0f, 0.5f, true, 0.5f, 0.5f, 0.0f},
    {"bipolar exp bottom", 5, 4.0f, 0.5f, true, 0.0f, 0.0f, 1e-6f},
    {"bipolar exp top", 5, 4.0f, 0.5f, true, 1.0f, 1.0f, 1e-6f},
    {"bipolar polynomial lower quarter", 6, 2.0f, 0.5f, true, 0.25f, 0.375f, 1e-7f},
    {"bipolar polynomial upper quarter", 6, 2.0f, 0.5f, true, 0.75f, 0.625f, 1e-7f},
    {"variable centre at the centre", 7, 3.0f, 0.3f, true, 0.3f, 0.3f, 1e-7f},
    {"variable centre bottom", 7, 3.0f, 0.3f, true, 0.0f, 0.0f, 0.0f},
    {"variable centre top", 7, 3.0f, 0.3f, true, 1.0f, 1.0f, 1e-7f},
    {"envelope top", 9, 1, 0.5f, true, 1.0f, 1.0f, 0.0f},
    {"envelope first step", 9, 1, 0.5f, true, 0.05f, 0.00027507564f, 1e-9f},
    {"envelope below the knob", 9, 1, 0.5f, true, -0.1f, 0.0f, 0.0f},
    {"envelope above the knob", 9, 1, 0.5f, true, 1.5f, 1.0f, 0.0f},
    {"envelope unmap below", 9, 1, 0.5f, false, -0.5f, 0.0f, 0.0f},
    {"envelope unmap above", 9, 1, 0.5f, false, 2.0f, 1.0f, 0.0f},
    {"mixer below the knob", 10, 1, 0.5f, true, -0.1f, 0.0f, 0.0f},
    {"mixer top", 10, 1, 0.5f, true, 1.0f, 1.0f, 0.0f},
    {"envelope unmap at a table point", 9, 1, 0.5f, false, 0.037835404f, 0.5f, 1e-7f},
    {"mixer unmap at a table point", 10, 1, 0.5f, false, 0.019222703f, 4 * 0.11111111f, 1e-7f},
    {"harmonic bottom", 12, 8.0f, 0.5f, true, 0.0f, 0.125f, 1e-7f},
    {"harmonic centre", 12, 8.0f, 0.5f, true, 0.5f, 1.0f, 0.0f},
    {"harmonic top", 12, 8.0f, 0.5f, true, 1.0f, 8.0f, 1e-6f},
    {"harmonic unmap unity", 12, 8.0f, 0.5f, false, 1.0f, 0.5f, 0.0f},
    {"semitones two octaves up", 16, 440.0f, 25.0f, true, 1.0f, 1760.0f, 1e-3f},
    {"semitones unmap one octave", 16, 440.0f, 25.0f, false, 880.0f, 0.5f, 1e-6f},
    {"inverse at 0", 15, 20.0f, 20000.0f, true, 0.0f, 1.0f, 1e-6f},
    {"inverse at 1", 15, 20.0f, 20000.0f, true, 1.0f, 0.0f, 1e-6f},
    {"piecewise unmap clamps below", 14, 0.2f, 0.5f, false, -1.0f, 0.0f, 0.0f},
    {"piecewise unmap clamps above", 14, 0.2f, 0.5f, false, 3.0f, 1.0f, 0.0f},
    {"vu map top", 11, 1, 0.5f, true, 1.0f, 1.0f, 0.0f},
    {"vu map just below top", 11, 1, 0.5f, true, 0.9999f, 0.0f, 0.0f},
    {"vu unmap 0 dB", 11, 1, 0.5f, false, 0.0f, 0.0f, 1e-6f},
    {"vu unmap -60 dB", 11, 1, 0.5f, false, 1.0f, 0.95f, 1e-6f},
    {"vu unmap below the scale", 11, 1, 0.5f, false, 1.2f, 1.0f, 0.0f},
};

INSTANTIATE_TEST_SUITE_P(KnownValues, PotardMappingPoint, testing::ValuesIn(kPointCases));

TEST(PotardMappingCurveShape, BipolarCurvesArePointSymmetricAboutTheCentre)
{
    // Covers a rising and a falling exponential, plus a fractional and an odd whole exponent, for
    // which a sign handled wrongly would show up in different ways.
    const struct
    {
        uint32_t mType;
        float mP;
        float mQ;
    } curves[] = {{5, 4.0f, 0.5f}, {5, -2.0f, 0.5f}, {6, 2.5f, 0.5f}, {6, 3.0f, 0.5f}};
    for (const auto& c : curves)
    {
        const IPotardMapping& curve = Curve(c.mType, c.mP, c.mQ);
        for (int i = 0; i <= 32; ++i)
        {
            // Both 0.5 + d and 0.5 - d are exact in float, so any asymmetry comes from the curve.
            // For exponent 3 and d = 0.25 the pair is 0.5625 and 0.4375. At d = 0 the check forces
            // the centre to 0.5.
            const float d = static_cast<float>(i) / 64.0f;
            EXPECT_NEAR(1.0f - curve.Map(0.5f + d), curve.Map(0.5f - d), 2e-6f)
                << "type " << c.mType << " p " << c.mP << " d " << d;
        }
    }
}

// The meter scale is linear in log10(gain) between the points where its
// pieces meet: (0 dB, 1), (-20, 0.5), (-30, 0.3), (-40, 0.15), (-50, 0.075),
// (-60, 0.05), (-70, 0), and 0 below; Unmap gives 1 - that bar position.
// Quarter-decibel steps put samples just inside every piece.
TEST(PotardMappingCurveShape, VuMeterUnmapFollowsTheMeterScale)
{
    const IPotardMapping& meter = Curve(11, 1.0f, 0.5f);
    // The point at -80 gives the flat part a segment of its own. Without it Through would extend
    // the slope from -60 to -70 and give a bar of -0.025 at -75 dB.
    const std::vector<double> decibels = {-80, -70, -60, -50, -40, -30, -20, 0};
    const std::vector<double> bars = {0, 0, 0.05, 0.075, 0.15, 0.3, 0.5, 1};
    for (int i = 0; i <= 300; ++i)
    {
        const float y = static_cast<float>(i) / 240.0f; // 0 .. -75 dB in 0.25 dB steps
        const double dB = -60.0 * y;
        // For y = 0.5 the level is -30 dB, the bar 0.3 and the expected result 0.7.
        const double expected = 1.0 - Through(decibels, bars, dB);
        EXPECT_NEAR(expected, meter.Unmap(y), 2e-5) << dB << " dB";
    }
}

TEST(PotardMappingCurveShape, TableCurvesTurnNaNIntoABoundInsteadOfAnIndex)
{
    // Comparisons with NaN are false and converting NaN to an integer is undefined, so the table
    // curves have to settle on a bound before they compute an index.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(0.0f, Curve(9, 1.0f, 0.5f).Map(nan));
    EXPECT_EQ(0.0f, Curve(10, 1.0f, 0.5f).Map(nan));
}

// Shapes whose curves would divide by zero, overflow or not be invertible.
struct RefusedCase
{
    const char* mWhat;
    uint32_t mType;
    float mP;
    float mQ;
    // Only the beginning of the exception text, so the curve may append details such as the
    // offending value.
    const char* mMessage;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.mWhat;
}

class PotardMappingRefusedShape : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(PotardMappingRefusedShape, ThrowsAndStoresNothing)
{
    const RefusedCase& c = GetParam();
    PotardMappingCache& cache = PotardMappingCache::GetInstance();
    // Measured per case, as the shared cache may already hold curves from other tests.
    const std::size_t before = cache.GetSize();
    try
    {
        cache.GetMapping(c.mType, c.mP, c.mQ);
        // FAIL returns from the test body, so an accepted shape is reported here and the size
        // check below is skipped.
        FAIL() << c.mWhat << " was accepted";
    }
    catch (const CException& e)
    {
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the text begins with mMessage.
        EXPECT_EQ(0u, std::string(e.what()).rfind(c.mMessage, 0)) << c.mWhat << ": " << e.what();
    }
    EXPECT_EQ(before, cache.GetSize()) << c.mWhat;
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Some rows pin down the order of the checks: the inverse range 1 to -1 is both reversed and
// across 0, and the crossing must be reported. Others probe float limits: e^100 is about 2.7e43,
// beyond the largest float, and 2000 semitone steps span more than 166 octaves while float ends
// just below 2^128.
const RefusedCase kRefusedCases[] = {
    {"type above the table", 17, 1.0f, 0.5f, "Potard Mapping not found."},
    {"large type", 1000, 1.0f, 0.5f, "Potard Mapping not found."},
    {"inverse crossing 0", 15, -1.0f, 1.0f, "Inverse Mapping range should not cross 0 value"},
    {"inverse touching 0", 15, 0.0f, 1.0f, "Inverse Mapping range should not cross 0 value"},
    {"inverse touching 0 from below", 15, -1.0f, 0.0f, "Inverse Mapping range should not cross 0 value"},
    {"inverse crossing and reversed", 15, 1.0f, -1.0f, "Inverse Mapping range should not cross 0 value"},
    {"inverse reversed", 15, 5.0f, 2.0f, "Max value must be bigger than min value"},
    {"inverse empty", 15, 5.0f, 5.0f, "Max value must be bigger than min value"},
    {"inverse infinite", 15, 1.0f, kInf, "Inverse Mapping range must be finite"},
    {"polynomial exponent 0", 2, 0.0f, 0.5f, "Polynomial Mapping exponent"},
    {"polynomial negative exponent", 2, -1.0f, 0.5f, "Polynomial Mapping exponent"},
    {"polynomial NaN exponent", 2, kNaN, 0.5f, "Polynomial Mapping exponent"},
    {"inverse polynomial exponent 0", 3, 0.0f, 0.5f, "Polynomial Mapping exponent"},
    {"bipolar polynomial exponent 0", 6, 0.0f, 0.5f, "Polynomial Mapping exponent"},
    {"variable centre exponent 0", 7, 0.0f, 0.3f, "Polynomial Mapping exponent"},
    {"variable centre at 0", 7, 2.0f, 0.0f, "Variable Center Mapping center"},
    {"variable centre at 1", 7, 2.0f, 1.0f, "Variable Center Mapping center"},
    {"exponential curve 0", 4, 0.0f, 0.5f, "Exponential Mapping curve must be finite and not 0"},
    {"exponential curve -0", 4, -0.0f, 0.5f, "Exponential Mapping curve must be finite and not 0"},
    {"exponential NaN curve", 4, kNaN, 0.5f, "Exponential Mapping curve must be finite and not 0"},
    {"exponential overflowing curve", 4, 100.0f, 0.5f, "Exponential Mapping curve is too steep"},
    // In double precision 1 - e^a rounds to 1 here, so Unmap reaches log(0).
    {"exponential steep falling curve", 4, -40.0f, 0.5f,
     "Potard Mapping shape gives infinite or NaN values."},
    {"bipolar exponential curve 0", 5, 0.0f, 0.5f, "Exponential Mapping curve must be finite and not 0"},
    {"harmonic ratio 1", 12, 1.0f, 0.5f, "Harmonic Mapping largest ratio"},
    {"harmonic ratio below 1", 12, 0.5f, 0.5f, "Harmonic Mapping largest ratio"},
    {"harmonic ratio 0", 12, 0.0f, 0.5f, "Harmonic Mapping largest ratio"},
    {"piecewise value 0", 14, 0.0f, 0.5f, "Piecewise Linear Mapping value"},
    {"piecewise value 1", 14, 1.0f, 0.5f, "Piecewise Linear Mapping value"},
    {"semitone base 0", 16, 0.0f, 25.0f, "SemiToneToFreq Mapping base frequency"},
    {"semitone one step", 16, 440.0f, 1.0f, "SemiToneToFreq Mapping step count"},
    {"semitone overflowing span", 16, 440.0f, 2000.0f, "Potard Mapping shape gives infinite or NaN values."},
};

// Uses GoogleTest's numbered test names, because the mWhat texts contain spaces. PrintTo still
// shows the text beside the number.
INSTANTIATE_TEST_SUITE_P(Shapes, PotardMappingRefusedShape, testing::ValuesIn(kRefusedCases));

TEST(PotardMappingAcceptedShape, NegativeInverseRangeIsAccepted)
{
    // The counterpart of the refused inverse rows: the range lies wholly below 0 and -2 is the
    // bigger end.
    EXPECT_NO_THROW(Curve(15, -4.0f, -2.0f));
}

} // namespace
} // namespace Velkaro::MappingTools
