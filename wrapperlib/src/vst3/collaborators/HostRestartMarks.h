#pragma once

namespace Velkaro::WrapperLib
{

// The last values of the reserved marks that make the object ask the host
// to read something again: the MPE switch (the host's controllers then reach
// other parameters) and the latency mark (the host is asked once per rise).
// Message thread.
class HostRestartMarks
{
public:
    // true when the switch's value differs from the last one seen.
    bool MpeChanged(float present)
    {
        const bool changed = present != mLastMpeEnabledValue;
        mLastMpeEnabledValue = present;
        return changed;
    }
    // true when the mark rose since the last value seen.
    bool LatencyRose(bool high)
    {
        const bool rose = !mLatencyUpdatedLatch && high;
        mLatencyUpdatedLatch = high;
        return rose;
    }

private:
    float mLastMpeEnabledValue{0.0f};
    bool mLatencyUpdatedLatch{false};
};

} // namespace Velkaro::WrapperLib
