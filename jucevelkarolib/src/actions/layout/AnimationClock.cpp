#include "jucevelkarolib/src/actions/layout/AnimationClock.h"

#include <chrono>

namespace Velkaro::JuceVelkaroLib
{

std::int64_t AnimationClock::SystemNowMs() noexcept
{
    using namespace std::chrono;
    // Starts above 0: a last tick of 0 means "not started" to the moves.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

void AnimationClock::SetSource(Source source) noexcept
{
    sSource = source != nullptr ? source : &AnimationClock::SystemNowMs;
}

} // namespace Velkaro::JuceVelkaroLib
