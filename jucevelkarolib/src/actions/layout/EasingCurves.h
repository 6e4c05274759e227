#pragma once

#include <string_view>

namespace Velkaro::JuceVelkaroLib
{

// The named easing curves of the animating actions. The values are the
// indices actions store after reading their "easing" attribute once.
enum EasingType : int
{
    kLinear = 0,
    kInQuad,
    kOutQuad,
    kInOutQuad,
    kInCubic,
    kOutCubic,
    kInOutCubic,
    kInQuart,
    kOutQuart,
    kInOutQuart,
    kInQuint,
    kOutQuint,
    kInOutQuint,
    kSineEaseIn,
    kSineEaseOut,
    kSineEaseInOut,
    kCircularEaseIn,
    kCircularEaseOut,
    kCircularEaseInOut,
    kExponentialEaseIn,
    kExponentialEaseOut,
    kExponentialEaseInOut,
    kElasticEaseIn,
    kElasticEaseOut,
    kElasticEaseInOut,
    kBackEaseIn,
    kBackEaseOut,
    kBackEaseInOut,
    kBounceEaseIn,
    kBounceEaseOut,
    kBounceEaseInOut,
};

inline constexpr int kEasingTypeCount = 31;

// The exact, case-sensitive names of the curves, in index order.
extern const char* const kEasingTypeNames[kEasingTypeCount];

// The first name equal to text (byte by byte, no trimming); any other text,
// the empty one included, gives kLinear.
EasingType EasingTypeFromName(std::string_view text) noexcept;

// The eased position of the linear position t, in single precision. t is not
// clamped; an index outside the curves returns t unchanged. Pure: called on
// every animation tick.
float ApplyEasing(EasingType type, float t) noexcept;

} // namespace Velkaro::JuceVelkaroLib
