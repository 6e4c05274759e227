/*
 * Compares the tube effect with its closed-form soft-clipping curve in double precision. Shape and
 * MonoRig send chosen input values through a tube, and because the curve has no memory, each
 * output sample can be checked against Reference for the input at the same index. Other tests use
 * properties of the curve instead, such as its symmetry about the work point, exact silence for
 * silence and its slopes far out. The rest cover parameter ranges, changes between blocks and
 * out-of-range values.
 */
#include "dsplib/effects/Tube.h"

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// The curve in double precision: u / (1 - e^(-D u)) + Q / (1 - e^(D Q)).
double Reference(double x, double q, double d)
{
    const double u = x - q;
    // At the work point the quotient is 0 / 0; its limit there is 1 / D.
    const double y = u == 0.0 ? 1.0 / d : u / (1.0 - std::exp(-d * u));
    // This offset cancels the first term at x = 0, where u = -q, so silence maps to 0. It is
    // undefined for q = 0, so callers pass 1e-6 instead.
    return y + q / (1.0 - std::exp(d * q));
}

// The rig drives two input channels; the tube takes the first only.
struct MonoRig : EffectRig
{
    // The base rig is set up with two inputs, then the block is narrowed to what the tube takes.
    // The right output is removed too, so only the left result counts.
    MonoRig() : EffectRig(2, 48000.0f)
    {
        Block().mNumInputs = Tube::kNumInputs;
        RemoveRightOutput();
    }
};

// Each call uses a new tube with its parameters set before the rate, so results for different
// settings are independent.
std::vector<float> Shape(float q, float d, const std::vector<float>& x)
{
    Tube tube;
    tube.SetParameterPlain(Tube::kThresh, q);
    tube.SetParameterPlain(Tube::kDrive, d);
    tube.SetSampleRate(48000.0f);
    MonoRig rig;
    return rig.Run(tube, x).left;
}

// Includes both ends, so count must be at least 2; a count of 1 would divide 0 by 0.
std::vector<float> Ramp(float from, float to, size_t count)
{
    std::vector<float> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = from + (to - from) * static_cast<float>(i) / static_cast<float>(count - 1);
    return x;
}

TEST(TubeParameters, NamesInitialValuesAndRanges)
{
    const struct
    {
        uint32_t index;
        const char* name;
        float initial, atZero, atHalf, atOne;
    } cases[] = {
        {Tube::kThresh, "Tube_Thresh", -1.0f, -1.0f, 0.0f, 1.0f},
        {Tube::kDrive, "Tube_Drive", 1.0f, 1.0f, 500.5f, 1000.0f},
    };
    Tube tube;
    for (const auto& c : cases)
    {
        EXPECT_EQ(tube.GetParameterName(c.index), c.name);
        EXPECT_FLOAT_EQ(tube.GetParamValue(c.index), c.initial) << c.name;
        tube.SetParameter(c.index, 0.0f);
        EXPECT_FLOAT_EQ(tube.GetParamValue(c.index), c.atZero) << c.name;
        tube.SetParameter(c.index, 0.5f);
        // Both ranges are linear, so half way for the drive is 1 + 0.5 x 999 = 500.5. The added 1
        // keeps the tolerance above zero for the threshold, whose middle is 0.
        EXPECT_NEAR(tube.GetParamValue(c.index), c.atHalf, 1e-6f * (1.0f + std::fabs(c.atHalf))) << c.name;
        tube.SetParameter(c.index, 1.0f);
        EXPECT_FLOAT_EQ(tube.GetParamValue(c.index), c.atOne) << c.name;
    }
}

struct TubeCurveCase
{
    float q;
    float d;
};

class TubeCurve : public ::testing::TestWithParam<TubeCurveCase>
{
};

TEST_P(TubeCurve, MatchesTheExponentialSoftClipper)
{
    const auto [q, d] = GetParam();
    const std::vector<float> x = Ramp(-4.0f, 4.0f, 1024);
    const std::vector<float> y = Shape(q, d, x);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double expected = Reference(x[i], q == 0.0f ? 1e-6 : q, d);
        ASSERT_NEAR(y[i], expected, 1e-5 * std::max(1.0, std::fabs(expected))) << "x " << x[i];
    }
}

// g(u) - g(-u) = u for g(u) = u / (1 - e^(-D u)): about the work point the
// curve is an even function plus half the identity.
TEST_P(TubeCurve, IsHalfIdentityPlusEvenAboutTheWorkPoint)
{
    const auto [q, d] = GetParam();
    std::vector<float> x;
    const std::vector<float> offsets = Ramp(0.01f, 3.0f, 64);
    for (const float u : offsets)
    {
        // Pairs lie side by side, q + u at even and q - u at odd indices; the check below relies
        // on this order.
        x.push_back(q + u);
        x.push_back(q - u);
    }
    const std::vector<float> y = Shape(q, d, x);
    for (size_t k = 0; k < offsets.size(); ++k)
    {
        // The distances are taken back from the stored inputs, because q + u and q - u round in
        // single precision. The offset drops out of the difference of the two outputs.
        const float u = x[2 * k] - q;
        const float v = q - x[2 * k + 1];
        EXPECT_NEAR(y[2 * k] - y[2 * k + 1], 0.5f * (u + v), 2e-4f * std::max(1.0f, u)) << "u " << offsets[k];
    }
}

TEST_P(TubeCurve, SilenceStaysSilentAndTheWorkPointGivesOneOverDrive)
{
    const auto [q, d] = GetParam();
    Tube tube;
    tube.SetParameterPlain(Tube::kThresh, q);
    tube.SetParameterPlain(Tube::kDrive, d);
    tube.SetSampleRate(48000.0f);
    MonoRig rig;
    EXPECT_EQ(rig.Run(tube, std::vector<float>(rig.Frames(), 0.0f)).left.front(), 0.0f);
    // Asked from the tube instead of using q, because a threshold of 0 is moved to 1e-6. For Q 0.3
    // and D 10 the offset is 0.3 / (1 - e^3) = -0.0157, so the output here is 0.0843.
    const float workPoint = tube.GetWorkPoint();
    EXPECT_NEAR(rig.Run(tube, std::vector<float>(rig.Frames(), workPoint)).left.front(),
                1.0f / d + tube.GetOffset(), 1e-6f);
}

// A "Thresh" of exactly 0 works as 0.000001 (0 would make the offset 0 / 0):
// far below the work point the output is that offset, close to -1/D.
TEST(TubeWorkPoint, ZeroThreshWorksAsOneMillionth)
{
    for (const float d : {1.0f, 40.0f, 1000.0f})
    {
        const std::vector<float> x = {-8.0f, -1.0f, -0.01f, 0.0f, 0.01f, 2.0f};
        const std::vector<float> y = Shape(0.0f, d, std::vector<float>(x.begin(), x.end()));
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(y[i], Reference(x[i], 1e-6, d), 1e-6) << "drive " << d << ", x " << x[i];
    }
}

// Either parameter changed alone between blocks reshapes the curve.
TEST(TubeWorkPoint, EitherParameterChangedAloneReshapesTheCurve)
{
    const struct
    {
        Tube::Parameter parameter;
        float value;
        float q, d; // the curve after the change
    } cases[] = {{Tube::kDrive, 50.0f, -0.2f, 50.0f}, {Tube::kThresh, 0.4f, 0.4f, 5.0f}};
    for (const auto& c : cases)
    {
        Tube tube;
        tube.SetParameterPlain(Tube::kThresh, -0.2f);
        tube.SetParameterPlain(Tube::kDrive, 5.0f);
        tube.SetSampleRate(48000.0f);
        MonoRig rig;
        const std::vector<float> x = Ramp(-2.0f, 2.0f, rig.Frames());
        rig.Run(tube, x);
        // No SetSampleRate follows, and the comparison starts at the first sample, so the new
        // curve has to apply in full from the start of the next block.
        tube.SetParameterPlain(c.parameter, c.value);
        const std::vector<float> y = rig.Run(tube, x).left;
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(y[i], Reference(x[i], c.q, c.d), 1e-5 * std::max(1.0f, std::fabs(y[i])))
                << "parameter " << c.parameter << ", x " << x[i];
    }
}

// The last case reaches far past the range of the exponential: at x = -4 the exponent is 4000,
// which overflows even double. Reference then divides by minus infinity and gives the flat floor.
INSTANTIATE_TEST_SUITE_P(Tube, TubeCurve,
                         ::testing::Values(TubeCurveCase{-1.0f, 1.0f}, TubeCurveCase{-0.2f, 5.0f},
                                           TubeCurveCase{0.0f, 2.0f}, TubeCurveCase{0.3f, 10.0f},
                                           TubeCurveCase{1.0f, 1.0f}, TubeCurveCase{-0.5f, 50.0f},
                                           TubeCurveCase{0.0f, 1000.0f}));

TEST(TubeClipping, PositiveSidePassesNegativeSideFlattensAndDriveSharpensTheKnee)
{
    const float q = -0.2f;
    const std::vector<float> probe = {-30.0f, -29.0f, 29.0f, 30.0f, -0.5f};
    // At -0.5 the distance above the floor is about 0.36 for drive 2 and 0.0007 for drive 20,
    // which is the sharper knee the last check looks for.
    const std::vector<float> soft = Shape(q, 2.0f, probe);
    const std::vector<float> hard = Shape(q, 20.0f, probe);
    Tube tube;
    tube.SetParameterPlain(Tube::kThresh, q);
    tube.SetParameterPlain(Tube::kDrive, 2.0f);
    tube.SetSampleRate(48000.0f);
    MonoRig rig;
    rig.Run(tube, {0.0f});
    EXPECT_NEAR(soft[3] - soft[2], 1.0f, 1e-4f);   // slope 1
    EXPECT_NEAR(soft[0], tube.GetOffset(), 1e-4f); // flat towards k
    EXPECT_NEAR(soft[1] - soft[0], 0.0f, 1e-4f);
    // Just below the work point a sharper knee is closer to its flat floor.
    EXPECT_LT(std::fabs(hard[4] - hard[0]), std::fabs(soft[4] - soft[0]));
}

TEST(TubeRange, ParameterEndsAndOutOfRangeValuesStayFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Drive 0 would make 1 / D infinite, and a NaN passes through ordinary comparisons as false,
    // so limiting has to catch both before the curve is computed. Each threshold is paired with
    // each drive.
    for (const float q : {-1.0f, 0.0f, 1.0f, -50.0f, 50.0f, nan})
        for (const float d : {1.0f, 1000.0f, 0.0f, -5.0f, 1e9f, nan})
        {
            const std::vector<float> y = Shape(q, d, Ramp(-2.0f, 2.0f, 256));
            ASSERT_TRUE(AllFinite(y)) << "Q " << q << " D " << d;
        }
}

} // namespace
} // namespace Velkaro::dsp
