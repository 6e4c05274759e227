#include "wrapperlib/src/Macros/PublishedMappingTargets.h"

#include <algorithm>
#include <tuple>

namespace Velkaro::WrapperLib
{

namespace
{
bool PublishedLineBefore(const PublishedMappingTargets::Line& a, const PublishedMappingTargets::Line& b)
{
    return std::tie(a.source, a.line) < std::tie(b.source, b.line);
}
} // namespace

PublishedMappingTargets::PublishedMappingTargets()
    : mOwned(std::make_unique<const Table>())
{
    mCurrent.store(mOwned.get());
}

PublishedMappingTargets::~PublishedMappingTargets() = default;

void PublishedMappingTargets::Publish(std::vector<Line> lines)
{
    std::sort(lines.begin(), lines.end(), PublishedLineBefore);
    auto fresh = std::make_unique<const Table>(std::move(lines));
    // Swap first, then look for readers: a reader that enters after the
    // check loads the fresh table, so with none inside every older table
    // can go.
    mCurrent.store(fresh.get());
    mRetired.push_back(std::move(mOwned));
    mOwned = std::move(fresh);
    if (mReaders.load() == 0)
        mRetired.clear();
}

bool PublishedMappingTargets::Find(uint32_t source, uint32_t line, uint32_t& target) const noexcept
{
    mReaders.fetch_add(1);
    const Table* table = mCurrent.load();
    const Line key{source, line, 0};
    const auto at = std::lower_bound(table->begin(), table->end(), key, PublishedLineBefore);
    const bool found = at != table->end() && at->source == source && at->line == line;
    if (found)
        target = at->target;
    mReaders.fetch_sub(1);
    return found;
}

} // namespace Velkaro::WrapperLib
