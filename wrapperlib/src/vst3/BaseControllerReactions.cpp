// The plug-in object as the listener of its own reserved parameters: a change
// sets off its reactions (ReservedParamReactions), whose failure never reaches
// whoever set the value; and what the NKS host and the keyboard's display are
// told.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

#include "platform/vst2/src/NKSHostNotifier.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <exception>

namespace Velkaro::WrapperLib
{

// A notifier is set and its host takes the NKS callbacks.
bool BaseController::IsNksHost() const
{
    return mNKSHostNotifier != nullptr && mNKSHostNotifier->HostSupportsNKSCallbacks();
}

// Shows a text on the current hardware controller's display.
void BaseController::ShowHardwareDisplayText(const std::string& text)
{
    mOutputHWDisplay.SendDisplayText(text);
}

// IParamListener: the object's own reserved parameters (ReservedParamReactions);
// a failure is logged, nothing throws out of a reaction.
void BaseController::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin)
{
    // The change came from whoever set the parameter; a failing reaction
    // must not reach them (the host, the GUI, a controller).
    try
    {
        mCollab->mReservedReactions.React(paramId, value, origin);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "reaction to parameter ", paramId,
                        " failed: ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "reaction to parameter ", paramId, " failed");
    }
}

} // namespace Velkaro::WrapperLib
