/*
 * Builds lookups by key and by name over an engine's reported records, and keeps a list of live
 * tables so that equal reports end in one shared object. The constructor fills the name slots and
 * either a key vector or a key map; Find, GetFacts and FindKey then only read. The key lookups
 * point into the table's own report list, so that list must not grow or move after construction.
 * Share and ShareRead finish in ShareLocked, which searches the list of weak references under one
 * lock and constructs a table only when none matches.
 */
#include "wrapperlib/src/velkaroprocessor/EngineParameterTable.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

namespace Velkaro::WrapperLib
{

using Processor::ParameterInfo;

EngineParameterTable::EngineParameterTable(std::vector<Report> reports) : mReports(std::move(reports))
{
    // At least half of the slots stay empty: 8 reports get 16 slots, 9 get 32 and 1000 get 2048.
    std::size_t slots = 16;
    while (slots < 2 * mReports.size())
        slots *= 2;
    mNameSlots.assign(slots, 0);
    uint32_t largestKey = 0;
    for (const Report& report : mReports)
        largestKey = std::max(largestKey, report.mKey);
    // The vector is kept to about four entries per report: 1000 reports with a largest key of 4000
    // get 4001 entries, while a largest key of 4001 sends them to the map.
    const bool dense = !mReports.empty() && largestKey <= 4u * mReports.size();
    if (dense)
        mInfoByKey.assign(static_cast<std::size_t>(largestKey) + 1, nullptr);
    for (std::size_t i = 0; i < mReports.size(); ++i)
    {
        const Report& report = mReports[i];
        uint32_t& named = mNameSlots[NameSlot(NameView(report.mInfo))];
        if (named != 0)
            mDuplicates.push_back(Duplicate{true, i});
        named = static_cast<uint32_t>(i) + 1;
        bool newKey = true;
        if (dense)
        {
            const ParameterInfo*& keyed = mInfoByKey[report.mKey];
            newKey = keyed == nullptr;
            keyed = &report.mInfo;
        }
        else
        {
            const auto [keyed, inserted] = mByKey.try_emplace(report.mKey, &report.mInfo);
            newKey = inserted;
            keyed->second = &report.mInfo;
        }
        // A report that repeats both a name and a key is listed twice, the name first. Only
        // distinct keys are counted.
        if (newKey)
            ++mKeyCount;
        else
            mDuplicates.push_back(Duplicate{false, i});
    }
    if (!dense)
        return;
    // Filled after the loop, so the facts come from the last report of each key. A key in a gap
    // keeps the default facts, not known.
    mFactsByKey.assign(mInfoByKey.size(), KeyFacts{});
    for (std::size_t key = 0; key < mInfoByKey.size(); ++key)
        if (const ParameterInfo* info = mInfoByKey[key])
            mFactsByKey[key] = KeyFacts{info->mValuesNb, true, info->mName[0] != '\0'};
}

std::string_view EngineParameterTable::NameView(const ParameterInfo& info) noexcept
{
    return std::string_view(info.mName, strnlen(info.mName, sizeof(info.mName)));
}

std::size_t EngineParameterTable::NameSlot(std::string_view name) const noexcept
{
    // The size is a power of two, so the mask wraps the probe. Only a match or an empty slot ends
    // the loop: a full table would spin forever on a new name.
    const std::size_t mask = mNameSlots.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(name)&mask;; slot = (slot + 1) & mask)
    {
        const uint32_t held = mNameSlots[slot];
        if (held == 0 || NameView(mReports[held - 1].mInfo) == name)
            return slot;
    }
}

namespace
{

// Never destroyed: instances may close while the module's statics go.
std::mutex& TablesLock()
{
    static std::mutex* const mutex = new std::mutex();
    return *mutex;
}

std::vector<std::weak_ptr<const EngineParameterTable>>& HeldTables()
{
    static auto* const tables = new std::vector<std::weak_ptr<const EngineParameterTable>>();
    return *tables;
}

} // namespace

std::shared_ptr<const EngineParameterTable> EngineParameterTable::Share(std::vector<Report> reports)
{
    std::lock_guard<std::mutex> lock(TablesLock());
    return ShareLocked(std::move(reports));
}

// The caller holds TablesLock, which is not recursive, so this must not take it again.
std::shared_ptr<const EngineParameterTable> EngineParameterTable::ShareLocked(std::vector<Report> reports)
{
    auto& tables = HeldTables();
    for (auto it = tables.begin(); it != tables.end();)
    {
        std::shared_ptr<const EngineParameterTable> held = it->lock();
        if (!held)
        {
            // The list does not keep tables alive; entries whose last user has gone are dropped as
            // the search passes them.
            it = tables.erase(it);
            continue;
        }
        if (held->SameReports(reports))
            return held;
        ++it;
    }
    auto made = std::make_shared<const EngineParameterTable>(std::move(reports));
    tables.push_back(made);
    return made;
}

std::shared_ptr<const EngineParameterTable>
EngineParameterTable::HeldStartingWith(const std::vector<Report>& first, std::size_t count)
{
    std::lock_guard<std::mutex> lock(TablesLock());
    // Gives the first candidate only: its remaining reports may still differ from the ones about
    // to be read.
    for (const auto& weak : HeldTables())
    {
        std::shared_ptr<const EngineParameterTable> held = weak.lock();
        if (!held || held->mReports.size() != count || first.size() > count)
            continue;
        if (std::equal(first.begin(), first.end(), held->mReports.begin(), SameReport))
            return held;
    }
    return nullptr;
}

std::shared_ptr<const EngineParameterTable>
EngineParameterTable::ShareRead(std::vector<Report> before, std::size_t count, const ReadReport& read)
{
    const std::size_t start = before.size();
    // Read without the lock: the held table stays alive through this hold.
    const std::shared_ptr<const EngineParameterTable> held = HeldStartingWith(before, start + count);
    Report report;
    std::size_t index = 0;
    if (held)
    {
        for (; index < count; ++index)
        {
            if (!read(index, report))
                return nullptr;
            if (!SameReport(report, held->mReports[start + index]))
                break;
        }
        if (index == count)
            return held;
    }
    before.reserve(start + count);
    // The reports that matched are copied from the held table, not read again. With 3 reports
    // before and a difference at index 40, entries 3 to 42 are copied, the differing report is
    // appended and reading resumes at 41.
    if (held)
    {
        const auto matched = held->mReports.begin() + static_cast<std::ptrdiff_t>(start);
        before.insert(before.end(), matched, matched + static_cast<std::ptrdiff_t>(index));
        before.push_back(report);
        ++index;
    }
    for (; index < count; ++index)
    {
        if (!read(index, report))
            return nullptr;
        before.push_back(report);
    }
    // The full list is compared again here, since a different held table may match it, or one may
    // have been added while the lock was free.
    std::lock_guard<std::mutex> lock(TablesLock());
    return ShareLocked(std::move(before));
}

bool EngineParameterTable::SameReport(const Report& a, const Report& b) noexcept
{
    return a.mKey == b.mKey && std::memcmp(&a.mInfo, &b.mInfo, sizeof(ParameterInfo)) == 0;
}

bool EngineParameterTable::SameReports(const std::vector<Report>& reports) const noexcept
{
    return reports.size() == mReports.size() &&
           std::equal(reports.begin(), reports.end(), mReports.begin(), SameReport);
}

const ParameterInfo* EngineParameterTable::Find(uint32_t key) const noexcept
{
    // With dense keys the map is empty, so a key past the vector's end ends as null; with sparse
    // keys the vector is empty and the map decides.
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
    const uint32_t held = mNameSlots[NameSlot(name)];
    // An unknown name leads to an empty slot; key is then left as the caller had it.
    if (held == 0)
        return false;
    key = mReports[held - 1].mKey;
    return true;
}

std::string EngineParameterTable::NameOf(const ParameterInfo& info)
{
    return std::string(info.mName, strnlen(info.mName, sizeof(info.mName)));
}

} // namespace Velkaro::WrapperLib
