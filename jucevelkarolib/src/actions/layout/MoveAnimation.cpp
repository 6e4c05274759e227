#include "jucevelkarolib/src/actions/layout/MoveAnimation.h"

#include <algorithm>
#include <utility>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// start + (end - start) * p, truncated toward zero and held at the end.
int MoveCoordinateAt(int start, int end, double p) noexcept
{
    const int value = static_cast<int>(start + static_cast<double>(end - start) * p);
    return start <= end ? std::min(value, end) : std::max(value, end);
}

} // namespace

bool MoveAnimation::Step(std::int64_t nowMs, int durationMs, int& x, int& y) noexcept
{
    x = mEndX;
    y = mEndY;
    if (IsFinished())
        return false;
    if (mStartX == mEndX && mStartY == mEndY)
    {
        Finish();
        return false;
    }
    if (mLastTick == 0)
        mLastTick = nowMs;
    // A clock that stepped back adds nothing.
    mElapsedMs += static_cast<double>(std::max<std::int64_t>(0, nowMs - mLastTick));
    mLastTick = nowMs;
    if (durationMs <= 0)
    {
        Finish();
        return true;
    }
    const double p = mElapsedMs / durationMs;
    x = MoveCoordinateAt(mStartX, mEndX, p);
    y = MoveCoordinateAt(mStartY, mEndY, p);
    if (mElapsedMs <= durationMs)
    {
        ++mStep;
        return false;
    }
    Finish();
    return true;
}

void MoveAnimation::Reverse(int durationMs) noexcept
{
    std::swap(mStartX, mEndX);
    std::swap(mStartY, mEndY);
    mElapsedMs = std::max(0.0, durationMs - mElapsedMs);
}

void MoveAnimation::Finish() noexcept
{
    mStartX = mStartY = mEndX = mEndY = -1;
    mStep = -1;
    mItem = -1;
    mElapsedMs = 0;
}

} // namespace Velkaro::JuceVelkaroLib
