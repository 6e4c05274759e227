/*
 * Steps the pin's animation on each tick and stops once StepAnimation returns true or the timer is
 * destroyed.
 */
#include "jucevelkarolib/src/widgets/XYParameterPinTimer.h"

#include "jucevelkarolib/src/widgets/XYParameterPin.h"

namespace Velkaro::JuceVelkaroLib
{

XYParameterPinTimer::~XYParameterPinTimer()
{
    stopTimer();
}

void XYParameterPinTimer::timerCallback()
{
    if (mPin != nullptr && mPin->StepAnimation())
        stopTimer();
}

} // namespace Velkaro::JuceVelkaroLib
