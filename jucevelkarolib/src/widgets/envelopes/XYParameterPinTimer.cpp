/*
 * Steps a pin's animation on every timer tick and stops once StepAnimation returns true; without a
 * pin, ticks do nothing.
 */
#include "jucevelkarolib/src/widgets/envelopes/XYParameterPinTimer.h"

#include "jucevelkarolib/src/widgets/envelopes/XYParameterPin.h"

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
