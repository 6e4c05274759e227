/*
 * Moves a pin's glide on at each tick and stops itself once a step reports the target reached.
 */
#include "jucevelkarolib/src/widgets/xypads/XYParameterPinTimer.h"

#include "jucevelkarolib/src/widgets/xypads/XYParameterPin.h"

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
