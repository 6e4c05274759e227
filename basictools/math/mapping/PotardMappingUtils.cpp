#include "basictools/math/mapping/PotardMappingUtils.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/PotardMappingCache.h"

#include <mutex>
#include <unordered_map>

namespace Velkaro::MappingTools
{

namespace
{

// The registry of table curves. Its loads normally run under the content
// loader's own lock, but the image-strip slider and other code build tables
// on other threads, so it keeps a lock of its own. Never destroyed, for the
// same reason as the curve cache: records point into it until process exit.
struct TableRegistry
{
    std::mutex mMutex;
    std::unordered_map<std::string, std::unique_ptr<TablePotardMapping>> mTables;
};

TableRegistry& GetTableRegistry()
{
    static TableRegistry* const registry = new TableRegistry();
    return *registry;
}

} // namespace

namespace PotardMappingUtils
{

void SetupMapping(ParamMapping& record, uint32_t type, int32_t steps, float min, float max, float p, float q)
{
    record.mMin = min;
    record.mMax = max;
    record.mSteps = steps;
    record.mFineSteps = steps;
    record.mMapping = PotardMappingCache::GetInstance().GetMapping(type, p, q);
    record.mInverted = false;
    if (type == PotardMappingType::Identity)
    {
        record.mMin = 0.0f;
        record.mMax = 1.0f;
    }
}

void RegisterTableMapping(const std::string& name, std::unique_ptr<TablePotardMapping> mapping)
{
    TableRegistry& registry = GetTableRegistry();
    std::lock_guard lock(registry.mMutex);
    if (registry.mTables.count(name) != 0)
        ThrowCException("TablePotardMapping '" + name + "' already exists.");
    registry.mTables.emplace(name, std::move(mapping));
}

const TablePotardMapping* FindTableMapping(const std::string& name)
{
    TableRegistry& registry = GetTableRegistry();
    std::lock_guard lock(registry.mMutex);
    const auto found = registry.mTables.find(name);
    return found == registry.mTables.end() ? nullptr : found->second.get();
}

} // namespace PotardMappingUtils

} // namespace Velkaro::MappingTools
