/*
 * Turns the message thread's mapping lists into sorted, immutable tables and works out on the
 * audio thread what a moving source changes. Publish sorts a table and stores in each line the
 * positions of its target's data; UpdateTargetValue copies the current table with one value
 * altered. Both end in Install, which swaps the atomic pointer and frees replaced tables once the
 * reader count is zero. A reader raises that count before it loads the pointer and holds it until
 * it has finished with the table.
 */
#include "wrapperlib/src/macros/PublishedMappings.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace Velkaro::WrapperLib
{

namespace
{
// The target is left out of the order, so Find can search with a key whose target is a dummy 0.
bool PublishedLineBefore(const PublishedMappings::Line& a, const PublishedMappings::Line& b)
{
    return std::tie(a.source, a.line) < std::tie(b.source, b.line);
}

// Chains of mappables that drive mappables are short; a cycle must not
// recurse without end on the audio thread.
constexpr int kMaxChainDepth = 4;

// Counts the table's readers for the duration of a read.
class PublishedReadScope
{
public:
    explicit PublishedReadScope(std::atomic<int>& readers) noexcept : mReaders(readers)
    {
        // The count must go up before mCurrent is loaded. With the default sequentially consistent
        // order, a zero seen by Install after its swap then means that later readers get the new
        // table.
        mReaders.fetch_add(1);
    }
    ~PublishedReadScope() { mReaders.fetch_sub(1); }
    PublishedReadScope(const PublishedReadScope&) = delete;
    PublishedReadScope& operator=(const PublishedReadScope&) = delete;

private:
    std::atomic<int>& mReaders;
};
} // namespace

// An empty table is current from the start, so readers can dereference mCurrent before the first
// Publish.
PublishedMappings::PublishedMappings() : mOwned(std::make_unique<const Table>())
{
    mCurrent.store(mOwned.get());
}

PublishedMappings::~PublishedMappings() = default;

void PublishedMappings::Publish(Table table)
{
    std::sort(table.lines.begin(), table.lines.end(), PublishedLineBefore);
    // Stable, so the rows of one target keep the order they came in; ComputeFrom takes the first
    // row that matches its source.
    std::stable_sort(table.contributions.begin(), table.contributions.end(),
                     [](const Contribution& a, const Contribution& b) { return a.target < b.target; });
    std::sort(table.targets.begin(), table.targets.end(),
              [](const TargetInfo& a, const TargetInfo& b) { return a.target < b.target; });
    // Looked up once per line on the audio thread: by id, not by a walk.
    std::stable_sort(table.baseValues.begin(), table.baseValues.end(),
                     [](const BaseValue& a, const BaseValue& b) { return a.paramId < b.paramId; });
    // What the audio thread looks up for every moving line, found once here.
    for (Line& line : table.lines)
    {
        // Only the target of the probe is compared, the rest is filler. A target without rows
        // gives an empty range and a rowCount of 0.
        const auto rows = std::equal_range(table.contributions.begin(), table.contributions.end(),
                                           Contribution{line.target, 0, false, 0, 0, false, 0, 0},
                                           [](const Contribution& a, const Contribution& b)
                                           { return a.target < b.target; });
        // Positions are stored instead of iterators, so they still hold after UpdateTargetValue
        // copies the table.
        line.firstRow = static_cast<uint32_t>(rows.first - table.contributions.begin());
        line.rowCount = static_cast<uint32_t>(rows.second - rows.first);
        const auto info = std::lower_bound(table.targets.begin(), table.targets.end(), line.target,
                                           [](const TargetInfo& a, uint32_t id) { return a.target < id; });
        line.targetIndex = info != table.targets.end() && info->target == line.target
                               ? static_cast<uint32_t>(info - table.targets.begin())
                               : kNone;
        // The last entry of a target counts, as the message thread's list
        // holds one per target.
        const auto stored =
            std::upper_bound(table.baseValues.begin(), table.baseValues.end(), line.target,
                             [](uint32_t id, const BaseValue& entry) { return id < entry.paramId; });
        // With base value ids 5, 5, 7 and target 5, upper_bound lands on index 2 and the entry
        // before it, index 1, is taken. The begin test keeps std::prev inside the list.
        line.baseIndex = stored != table.baseValues.begin() && std::prev(stored)->paramId == line.target
                             ? static_cast<uint32_t>(std::prev(stored) - table.baseValues.begin())
                             : kNone;
    }
    Install(std::make_unique<const Table>(std::move(table)));
}

void PublishedMappings::UpdateTargetValue(uint32_t target, float value)
{
    const Table& current = *mOwned;
    const auto info = std::lower_bound(current.targets.begin(), current.targets.end(), target,
                                       [](const TargetInfo& a, uint32_t id) { return a.target < id; });
    if (info == current.targets.end() || info->target != target)
        return;
    // Readers may be inside the current table, so the change goes into a copy. No list is
    // reordered, which keeps the positions stored in the lines right.
    auto fresh = std::make_unique<Table>(current);
    const auto rows =
        std::equal_range(fresh->contributions.begin(), fresh->contributions.end(),
                         Contribution{target, 0, false, 0, 0, false, 0, 0},
                         [](const Contribution& a, const Contribution& b) { return a.target < b.target; });
    // With value 0.7 and one identity row of amount 0.5 at source value 0.4, the row adds 0.2 and
    // the base becomes 0.5. The result is not clamped and may leave 0..1.
    float base = value;
    for (auto row = rows.first; row != rows.second; ++row)
        base -= Contribute(*row, row->pointCount > 0 ? fresh->points.data() + 2 * row->firstPoint : nullptr,
                           row->sourceValue);
    fresh->targets[static_cast<std::size_t>(info - current.targets.begin())].value = base;
    Install(std::move(fresh));
}

void PublishedMappings::Install(std::unique_ptr<const Table> fresh)
{
    // Swap first, then look for readers: a reader that enters after the
    // check loads the fresh table, so with none inside every older table
    // can go.
    mCurrent.store(fresh.get());
    // A reader may have loaded the replaced table before the swap, so it is parked here. If
    // readers are inside now, it waits for a later Install that finds none.
    mRetired.push_back(std::move(mOwned));
    mOwned = std::move(fresh);
    if (mReaders.load() == 0)
        mRetired.clear();
}

bool PublishedMappings::Find(uint32_t source, uint32_t line, uint32_t& target) const noexcept
{
    PublishedReadScope scope(mReaders);
    const Table& table = *mCurrent.load();
    const Line key{source, line, 0};
    const auto at = std::lower_bound(table.lines.begin(), table.lines.end(), key, PublishedLineBefore);
    // The search may stop at the next larger line, so both keys are checked; target stays
    // untouched on a miss.
    const bool found = at != table.lines.end() && at->source == source && at->line == line;
    if (found)
        target = at->target;
    return found;
}

void PublishedMappings::CopyBaseValues(std::vector<BaseValue>& out) const noexcept
{
    PublishedReadScope scope(mReaders);
    const Table& table = *mCurrent.load();
    for (const BaseValue& entry : table.baseValues)
        if (out.size() < out.capacity())
            out.push_back(entry);
}

void PublishedMappings::ComputeMappedValues(uint32_t source, float value,
                                            std::vector<Output>& out) const noexcept
{
    // One scope covers the whole recursion, so all levels read the same table.
    PublishedReadScope scope(mReaders);
    ComputeFrom(*mCurrent.load(), source, value, out, 0);
}

float PublishedMappings::Contribute(const Contribution& row, const float* points, float position) noexcept
{
    // Tested against -1 exactly, since ids with bit 31 set are negative here too and are real
    // sources.
    if (row.proxy || row.source == -1)
        return 0.0f;
    float shaped = position;
    for (uint32_t i = 0; points != nullptr && i + 1 < row.pointCount; ++i)
    {
        const float x0 = points[2 * i];
        const float y0 = points[2 * i + 1];
        const float x1 = points[2 * i + 2];
        const float y1 = points[2 * i + 3];
        if (x0 == x1)
            continue;
        // Between (0, 0) and (0.5, 1), position 0.25 gives 0.5, or 0 for a switch target, which
        // holds the segment's start. The interval is half open, so a shared point belongs to the
        // segment it starts.
        if (x0 <= position && position < x1)
            shaped = row.switchTarget ? y0 : (position - x0) * (y1 - y0) / (x1 - x0) + y0;
        else if (position == 1.0f && x1 == 1.0f)
            // The end of the source's range takes the segment's end value.
            shaped = y1;
    }
    return shaped * row.bipolarAmount;
}

void PublishedMappings::ComputeFrom(const Table& table, uint32_t source, float value,
                                    std::vector<Output>& out, int depth) const noexcept
{
    if (depth >= kMaxChainDepth)
        return;
    const auto lines = std::equal_range(table.lines.begin(), table.lines.end(), Line{source, 0, 0},
                                        [](const Line& a, const Line& b) { return a.source < b.source; });
    for (auto line = lines.first; line != lines.second; ++line)
    {
        const uint32_t target = line->target;
        const auto first = table.contributions.begin() + line->firstRow;
        const std::pair<decltype(first), decltype(first)> rows{first, first + line->rowCount};
        const bool known = line->targetIndex != kNone;
        const TargetInfo* info = known ? &table.targets[line->targetIndex] : nullptr;
        const auto own = std::find_if(rows.first, rows.second,
                                      [source](const Contribution& row)
                                      { return row.source == static_cast<int32_t>(source); });
        // The base is the source's new value if the source is a proxy of this target, else the
        // stored base value, else the published one, else 0.
        float base = known ? info->value : 0.0f;
        if (own != rows.second && own->proxy)
            base = value;
        else if (line->baseIndex != kNone)
            base = table.baseValues[line->baseIndex].value;
        float sum = 0.0f;
        for (auto row = rows.first; row != rows.second; ++row)
        {
            // Only the moving source counts at its new position; the other rows add what they had
            // when published.
            const float position = row->source == static_cast<int32_t>(source) ? value : row->sourceValue;
            const float* points = row->pointCount > 0 ? table.points.data() + 2 * row->firstPoint : nullptr;
            sum += Contribute(*row, points, position);
        }
        const float total = std::clamp(base + sum, 0.0f, 1.0f);
        if (out.size() < out.capacity())
            out.push_back({target, total});
        // Proxies get the base without the rows' sum. The source itself is skipped, as it already
        // has its value.
        for (auto row = rows.first; row != rows.second; ++row)
            if (row->proxy && row->source != -1 && row->source != static_cast<int32_t>(source) &&
                out.size() < out.capacity())
                out.push_back({static_cast<uint32_t>(row->source), base});
        // The clamped total, not the base, is the position the target passes on as a source.
        if (known && info->mappable)
            ComputeFrom(table, target, total, out, depth + 1);
    }
}

} // namespace Velkaro::WrapperLib
