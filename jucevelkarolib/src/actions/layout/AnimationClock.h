#pragma once

#include <cstdint>

namespace Velkaro::JuceVelkaroLib
{

// The one monotonic clock of the animated actions, in whole milliseconds.
// Animated moves follow the time it measures, so the timer's tick rate sets
// only the smoothness. Tests replace the source to drive timerCallback on a
// clock of their own; GUI message thread only.
class AnimationClock
{
public:
    using Source = std::int64_t (*)();

    static std::int64_t NowMs() noexcept { return sSource(); }

    // A null source restores the system's monotonic clock.
    static void SetSource(Source source) noexcept;

    // The shortest period the toolkit's timer ticks at: the interval an
    // "interval 0" request stands for.
    static constexpr int kFramePeriodMs = 16;

private:
    static std::int64_t SystemNowMs() noexcept;
    static inline Source sSource = &AnimationClock::SystemNowMs;
};

} // namespace Velkaro::JuceVelkaroLib
