#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Velkaro::WrapperLib
{

class BaseController;

// The text command console a standalone host may ask for. It keeps, per
// processor slot, the table from parameter name to id through which console
// commands name parameters. No console endpoint is served yet: IsServing
// answers false and nothing listens on the service's socket.
class RemoteController
{
public:
    static constexpr uint32_t kSlotCount = 3;

    RemoteController(BaseController* owner, const std::string& serviceName);
    RemoteController(const RemoteController&) = delete;
    RemoteController& operator=(const RemoteController&) = delete;

    const std::string& GetServiceName() const { return mServiceName; }
    bool IsServing() const { return false; }

    // Emptied whenever the slot's instrument changes.
    void ClearSlotTable(uint32_t slot);
    void SetParamId(uint32_t slot, const std::string& name, uint32_t id);
    std::optional<uint32_t> FindParamId(uint32_t slot, const std::string& name) const;

private:
    [[maybe_unused]] BaseController* mOwner;
    std::string mServiceName;
    std::array<std::map<std::string, uint32_t>, kSlotCount> mParamTables;
};

} // namespace Velkaro::WrapperLib
