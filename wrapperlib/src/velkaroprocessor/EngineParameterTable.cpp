#include "wrapperlib/src/velkaroprocessor/EngineParameterTable.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace Velkaro::WrapperLib
{

using Processor::ParameterInfo;

EngineParameterTable::EngineParameterTable(std::vector<Report> reports) : mReports(std::move(reports))
{
    mNameMap.max_load_factor(1.0f);
    mNameMap.reserve(mReports.size());
    for (std::size_t i = 0; i < mReports.size(); ++i)
    {
        const Report& report = mReports[i];
        const auto [named, newName] = mNameMap.try_emplace(NameOf(report.mInfo), report.mKey);
        if (!newName)
        {
            named->second = report.mKey;
            mDuplicates.push_back(Duplicate{true, i});
        }
        const auto [keyed, newKey] = mByKey.try_emplace(report.mKey, &report.mInfo);
        if (!newKey)
        {
            keyed->second = &report.mInfo;
            mDuplicates.push_back(Duplicate{false, i});
        }
    }
    if (mByKey.empty() || mByKey.rbegin()->first > 4u * mByKey.size())
        return; // sparse keys: the map alone
    mInfoByKey.assign(static_cast<std::size_t>(mByKey.rbegin()->first) + 1, nullptr);
    mFactsByKey.assign(mInfoByKey.size(), KeyFacts{});
    for (const auto& [key, info] : mByKey)
    {
        mInfoByKey[key] = info;
        mFactsByKey[key] = KeyFacts{info->mValuesNb, true, info->mName[0] != '\0'};
    }
}

std::shared_ptr<const EngineParameterTable> EngineParameterTable::Share(std::vector<Report> reports)
{
    // Never destroyed: instances may close while the module's statics go.
    static std::mutex* const mutex = new std::mutex();
    static auto* const tables = new std::vector<std::weak_ptr<const EngineParameterTable>>();
    std::lock_guard<std::mutex> lock(*mutex);
    for (auto it = tables->begin(); it != tables->end();)
    {
        std::shared_ptr<const EngineParameterTable> held = it->lock();
        if (!held)
        {
            it = tables->erase(it);
            continue;
        }
        if (held->SameReports(reports))
            return held;
        ++it;
    }
    auto made = std::make_shared<const EngineParameterTable>(std::move(reports));
    tables->push_back(made);
    return made;
}

bool EngineParameterTable::SameReports(const std::vector<Report>& reports) const noexcept
{
    if (reports.size() != mReports.size())
        return false;
    for (std::size_t i = 0; i < reports.size(); ++i)
        if (reports[i].mKey != mReports[i].mKey ||
            std::memcmp(&reports[i].mInfo, &mReports[i].mInfo, sizeof(ParameterInfo)) != 0)
            return false;
    return true;
}

const ParameterInfo* EngineParameterTable::Find(uint32_t key) const noexcept
{
    if (key < mInfoByKey.size())
        return mInfoByKey[key];
    const auto found = mByKey.find(key);
    return found != mByKey.end() ? found->second : nullptr;
}

EngineParameterTable::KeyFacts EngineParameterTable::GetFacts(uint32_t key) const noexcept
{
    if (key < mFactsByKey.size())
        return mFactsByKey[key];
    if (const ParameterInfo* info = Find(key))
        return KeyFacts{info->mValuesNb, true, info->mName[0] != '\0'};
    return KeyFacts{};
}

bool EngineParameterTable::FindKey(std::string_view name, uint32_t& key) const
{
    const auto found = mNameMap.find(name);
    if (found == mNameMap.end())
        return false;
    key = found->second;
    return true;
}

std::string EngineParameterTable::NameOf(const ParameterInfo& info)
{
    return std::string(info.mName, strnlen(info.mName, sizeof(info.mName)));
}

} // namespace Velkaro::WrapperLib
