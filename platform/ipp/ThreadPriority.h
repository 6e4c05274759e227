#pragma once

namespace Velkaro::Platform
{

// Puts the calling thread under the time-sliced real-time policy (SCHED_RR)
// at a level on the 0 to 10 scale: the policy's minimum priority plus level
// tenths of the span to its maximum (levels outside 0..10 are clamped).
// Returns false, leaving the thread as it was, when the system refuses (no
// privilege or rtprio limit); the caller logs and carries on.
bool TrySetRealtimePriority(int level) noexcept;

} // namespace Velkaro::Platform
