/*
 * Turns a curve name into an index once and then maps a linear position to an eased one through a
 * switch on that index. Up to float rounding, each curve takes 0 to 0 and 1 to 1, and the two-part
 * curves meet at 0.5 in the middle. Nothing is stored between calls.
 */
#include "jucevelkarolib/src/actions/layout/EasingCurves.h"

#include <cmath>

namespace Velkaro::JuceVelkaroLib
{

// The order must match EasingType, because the index found here is cast to it: entry 4, "InCubic",
// is kInCubic. A missing string would leave a null pointer for the name comparison to read.
const char* const kEasingTypeNames[kEasingTypeCount] = {
    "Linear",
    "InQuad",
    "OutQuad",
    "InOutQuad",
    "InCubic",
    "OutCubic",
    "InOutCubic",
    "InQuart",
    "OutQuart",
    "InOutQuart",
    "InQuint",
    "OutQuint",
    "InOutQuint",
    "SineEaseIn",
    "SineEaseOut",
    "SineEaseInOut",
    "CircularEaseIn",
    "CircularEaseOut",
    "CircularEaseInOut",
    "ExponentialEaseIn",
    "ExponentialEaseOut",
    "ExponentialEaseInOut",
    "ElasticEaseIn",
    "ElasticEaseOut",
    "ElasticEaseInOut",
    "BackEaseIn",
    "BackEaseOut",
    "BackEaseInOut",
    "BounceEaseIn",
    "BounceEaseOut",
    "BounceEaseInOut",
};

namespace
{

// Single-precision constants, so every curve computes the same float values
// on every build.
constexpr float kEasingHalfPi = 1.5707964f;
constexpr float kEasingPi = 3.1415927f;
// This is 6.5 pi, whose sine is 1, so the elastic ease-in arrives at 1 when t is 1.
constexpr float kEasingThirteenHalfPi = 20.420353f;
constexpr float kEasingThirteenPi = 40.840706f;
constexpr float kEasingOneSixth = 0.16666667f;

// The bounce in four parabolic pieces that meet at 1; the thresholds are
// compared in double precision against the float argument.
float EasingBounce(float x) noexcept
{
    // The first piece reaches 7.5625 * 16 / 121 = 1 at 4/11. The second dips to 0.7 at 6/11 and is
    // back at 1 at 8/11.
    const double d = x;
    if (d < 4.0 / 11.0)
        return 7.5625f * x * x;
    if (d < 8.0 / 11.0)
        return 9.075f * x * x - 9.9f * x + 3.4f;
    if (d < 0.9)
        return 12.066482f * x * x - 19.635458f * x + 8.898061f;
    return 10.8f * x * x - 20.52f * x + 10.72f;
}

// The back curves of In and Out carry a sixth of the back-swing term.
float EasingBackIn(float f) noexcept
{
    return f * f * f - f * std::sin(kEasingPi * f) * kEasingOneSixth;
}

float EasingBackSwing(float f) noexcept
{
    // At 0.5 this gives 0.125 - 0.5 = -0.375, so the position runs backwards past the start before
    // moving on. Users of the back curves must accept values outside 0 to 1.
    return f * f * f - f * std::sin(kEasingPi * f);
}

} // namespace

EasingType EasingTypeFromName(std::string_view text) noexcept
{
    for (int i = 0; i < kEasingTypeCount; ++i)
        if (text == kEasingTypeNames[i])
            return static_cast<EasingType>(i);
    // The result does not tell an unknown name from "Linear"; a caller that wants to report a
    // misspelling has to compare the text itself.
    return kLinear;
}

float ApplyEasing(EasingType type, float t) noexcept
{
    switch (type)
    {
    case kInQuad:
        return t * t;
    case kOutQuad:
        return (2.0f - t) * t;
    case kInOutQuad:
        // Both halves give 0.5 at t = 0.5, and 0.75 gives 3 - 1 - 1.125 = 0.875.
        return t < 0.5f ? 2.0f * t * t : 4.0f * t - 1.0f - 2.0f * t * t;
    case kInCubic:
        return t * t * t;
    case kOutCubic:
    {
        const float f = t - 1.0f;
        return f * f * f + 1.0f;
    }
    case kInOutCubic:
    {
        if (t < 0.5f)
            return 4.0f * t * t * t;
        const float f = 2.0f * t - 2.0f;
        return 0.5f * f * f * f + 1.0f;
    }
    case kInQuart:
        return t * t * t * t;
    case kOutQuart:
    {
        const float f = t - 1.0f;
        // The fourth power loses the sign of f, so it is subtracted; the odd powers of the cubic
        // and quintic curves stay negative and are added.
        return 1.0f - f * f * f * f;
    }
    case kInOutQuart:
    {
        if (t < 0.5f)
            return 8.0f * t * t * t * t;
        const float f = t - 1.0f;
        return 1.0f - 8.0f * f * f * f * f;
    }
    case kInQuint:
        return t * t * t * t * t;
    case kOutQuint:
    {
        const float f = t - 1.0f;
        return f * f * f * f * f + 1.0f;
    }
    case kInOutQuint:
    {
        if (t < 0.5f)
            return 16.0f * t * t * t * t * t;
        const float f = 2.0f * t - 2.0f;
        return 0.5f * f * f * f * f * f + 1.0f;
    }
    case kSineEaseIn:
        return std::sin((t - 1.0f) * kEasingHalfPi) + 1.0f;
    case kSineEaseOut:
        return std::sin(t * kEasingHalfPi);
    case kSineEaseInOut:
        return 0.5f * (1.0f - std::cos(kEasingPi * t));
    case kCircularEaseIn:
        // Beyond t = 1 the root is of a negative number and the result is NaN, so t must stay in
        // range here.
        return 1.0f - std::sqrt(1.0f - t * t);
    case kCircularEaseOut:
        return std::sqrt((2.0f - t) * t);
    case kCircularEaseInOut:
        if (t < 0.5f)
            return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
        return 0.5f * (std::sqrt(-(2.0f * t - 3.0f) * (2.0f * t - 1.0f)) + 1.0f);
    case kExponentialEaseIn:
        // The formula alone would give 2^-10, about 0.001, at t = 0, so the start is returned
        // exactly. The other exponential curves treat their ends the same way.
        return t == 0.0f ? t : std::exp2(10.0f * (t - 1.0f));
    case kExponentialEaseOut:
        return t == 1.0f ? t : 1.0f - std::exp2(-10.0f * t);
    case kExponentialEaseInOut:
        if (t == 0.0f || t == 1.0f)
            return t;
        if (t < 0.5f)
            return 0.5f * std::exp2(20.0f * t - 10.0f);
        return 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
    case kElasticEaseIn:
        return std::sin(kEasingThirteenHalfPi * t) * std::exp2(10.0f * (t - 1.0f));
    case kElasticEaseOut:
        return std::sin(-kEasingThirteenHalfPi * (t + 1.0f)) * std::exp2(-10.0f * t) + 1.0f;
    case kElasticEaseInOut:
        if (t < 0.5f)
            return 0.5f * std::sin(kEasingThirteenPi * t) * std::exp2(10.0f * (2.0f * t - 1.0f));
        // At t = 0.5 the sine is -1 and the power 1, giving 0.5 * (-1 + 2) = 0.5, where the first
        // half ends.
        return 0.5f * (std::sin(-kEasingThirteenPi * t) * std::exp2(-10.0f * (2.0f * t - 1.0f)) + 2.0f);
    case kBackEaseIn:
        return EasingBackIn(t);
    case kBackEaseOut:
        // The ease-out is the ease-in turned round in both time and value; the bounce below does
        // the reverse and derives its ease-in from the ease-out.
        return 1.0f - EasingBackIn(1.0f - t);
    case kBackEaseInOut:
        if (t < 0.5f)
            return 0.5f * EasingBackSwing(2.0f * t);
        return 1.0f - 0.5f * EasingBackSwing(2.0f - 2.0f * t);
    case kBounceEaseIn:
        return 1.0f - EasingBounce(1.0f - t);
    case kBounceEaseOut:
        return EasingBounce(t);
    case kBounceEaseInOut:
        if (t < 0.5f)
            return 0.5f - 0.5f * EasingBounce(1.0f - 2.0f * t);
        return 0.5f * EasingBounce(2.0f * t - 1.0f) + 0.5f;
    case kLinear:
    default:
        return t;
    }
}

} // namespace Velkaro::JuceVelkaroLib
