#pragma once

#include <algorithm>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Keeps frames once a period on a display that refreshes refreshHz times a
// second, where a frame can only wait a whole number of refreshes: each
// frame waits the refreshes it is due, the fractions carried on, so that 50
// frames a second on a 60 Hz display wait 1, 1, 1, 1, 2 refreshes. A frame
// waits at least one refresh. Used by one thread.
class FramePacer
{
public:
    // A period or rate of 0 or less waits one refresh a frame.
    void SetPeriod(int periodMs, double refreshHz) noexcept
    {
        mRefreshesPerFrame =
            periodMs > 0 && refreshHz > 0.0 ? static_cast<double>(periodMs) * refreshHz / 1000.0 : 1.0;
        mCarry = 0.0;
    }

    // The refreshes the next frame waits (the swap interval).
    int NextSwapInterval() noexcept
    {
        // The fraction carried is kept off its last bit so that a whole
        // number of refreshes a frame never rounds down by one.
        const double due = mCarry + mRefreshesPerFrame + 1e-9;
        const int swaps = std::max(1, static_cast<int>(due));
        mCarry = std::max(0.0, due - 1e-9 - swaps);
        return swaps;
    }

private:
    double mRefreshesPerFrame = 1.0;
    double mCarry = 0.0;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
