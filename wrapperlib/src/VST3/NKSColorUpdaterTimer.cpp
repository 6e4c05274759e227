/*
 * Turns a timer tick into one refresh of slot 0's parameters through the controller, marked with
 * InternalOrigin.
 */
#include "wrapperlib/src/VST3/NKSColorUpdaterTimer.h"

#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/DeclarativeUI/GuiCallbackGuard.h"

#include <exception>

namespace Velkaro::WrapperLib
{

void NKSColorUpdaterTimer::timerCallback()
{
    // Stopped before the refresh, so a start made during it is not cancelled.
    stopTimer();
    // Nothing may throw into the toolkit's timer dispatch.
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "timerCallback", nullptr, [this] { mController.RefreshSlotParameters(0, InternalOrigin); });
}

} // namespace Velkaro::WrapperLib
