// The plug-in object as the host of its controller keyboard's controls: the
// few things of it that ControllerHardwareBrowsing reaches.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/Params/ParamDescriptor.h"

namespace Velkaro::WrapperLib
{

std::int32_t BaseController::BrowsingReservedId(std::size_t row) const
{
    return mReservedParamIds[0].at(row);
}

std::int32_t BaseController::BrowsingReservedVstId(std::size_t row) const
{
    return mReservedVstParamIds[0].at(row);
}

std::int32_t BaseController::BrowsingReservedInternalId(std::size_t row) const
{
    return mReservedInternalParamIds[0].at(row);
}

const ParamDescriptor& BaseController::BrowsingDescriptor(std::uint32_t id) const
{
    return mDescProxy.GetDescriptor(id);
}

void BaseController::BrowsingSetValue(std::uint32_t id, float value)
{
    ParamValue changed(value);
    SetParamValue(InternalOrigin, id, changed);
}

bool BaseController::BrowsingTabHeld(std::uint32_t part)
{
    return mParamMappingMgr.IsTabHeld(part);
}

void BaseController::BrowsingConsumeTabGesture()
{
    mParamMappingMgr.SetTabGestureConsumed(true);
}

} // namespace Velkaro::WrapperLib
