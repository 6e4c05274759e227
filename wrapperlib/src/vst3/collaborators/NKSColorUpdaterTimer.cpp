#include "wrapperlib/src/vst3/collaborators/NKSColorUpdaterTimer.h"

#include "wrapperlib/src/gui/IEditorHost.h"
#include "wrapperlib/src/params/ControllerIds.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <exception>

namespace Velkaro::WrapperLib
{

void NKSColorUpdaterTimer::timerCallback()
{
    stopTimer();
    // Nothing may throw into the toolkit's timer dispatch.
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "timerCallback", nullptr, [this] { mController.RefreshSlotParameters(0, InternalOrigin); });
}

} // namespace Velkaro::WrapperLib
