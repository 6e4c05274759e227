#pragma once

#include <cstdint>

namespace Velkaro::JuceVelkaroLib
{

// One timed straight-line move of a component, shared by the animated layout
// and the component animator. The position follows the elapsed time, not the
// number of ticks.
struct MoveAnimation
{
    int mStartX = 0;
    int mStartY = 0;
    int mEndX = 0;
    int mEndY = 0;
    int mStep = 0;              // ticks taken; -1 once finished
    int mItem = -1;             // index in the layout's items; -1 once finished
    std::int64_t mLastTick = 0; // monotonic ms of the previous tick; 0 = not started
    double mElapsedMs = 0;

    bool IsFinished() const noexcept { return mStep < 0; }

    // Advances the move to now (whole milliseconds since its last tick) and
    // gives the point the component takes, never beyond the end point. A
    // duration of 0 or less ends the move at once. Returns true when this
    // tick finished it with a real displacement; the move's fields are then
    // cleared, so x and y carry the end point.
    bool Step(std::int64_t nowMs, int durationMs, int& x, int& y) noexcept;

    // Runs back from where it is now, taking as long as it has travelled.
    void Reverse(int durationMs) noexcept;

private:
    void Finish() noexcept;
};

} // namespace Velkaro::JuceVelkaroLib
