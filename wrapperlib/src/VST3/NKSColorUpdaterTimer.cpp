#include "wrapperlib/src/VST3/NKSColorUpdaterTimer.h"

#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <exception>

namespace Velkaro::WrapperLib
{

void NKSColorUpdaterTimer::timerCallback()
{
    stopTimer();
    // Nothing may throw into the toolkit's timer dispatch.
    try
    {
        mController.RefreshSlotParameters(0, InternalOrigin);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "NKS colour refresh failed: ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "NKS colour refresh failed");
    }
}

} // namespace Velkaro::WrapperLib
