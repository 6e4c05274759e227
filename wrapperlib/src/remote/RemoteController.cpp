#include "wrapperlib/src/remote/RemoteController.h"

#include "basictools/Log.h"

namespace Velkaro::WrapperLib
{

RemoteController::RemoteController(BaseController* owner, const std::string& serviceName)
    : mOwner(owner), mServiceName(serviceName)
{
    LogNotice("remote", "Remote console not available yet for service " + serviceName);
}

void RemoteController::ClearSlotTable(uint32_t slot)
{
    if (slot < kSlotCount)
        mParamTables[slot].clear();
}

void RemoteController::SetParamId(uint32_t slot, const std::string& name, uint32_t id)
{
    if (slot < kSlotCount)
        mParamTables[slot][name] = id;
}

std::optional<uint32_t> RemoteController::FindParamId(uint32_t slot, const std::string& name) const
{
    if (slot >= kSlotCount)
        return std::nullopt;
    const auto found = mParamTables[slot].find(name);
    if (found == mParamTables[slot].end())
        return std::nullopt;
    return found->second;
}

} // namespace Velkaro::WrapperLib
