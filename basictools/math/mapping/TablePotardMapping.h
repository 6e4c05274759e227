#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

#include <vector>

namespace Velkaro::MappingTools
{

// A curve through a list of plain values t[0] < t[1] < ... < t[n-1], met at
// equal knob steps and joined linearly. Map yields plain values. Built from
// a list it takes over; an empty list or one that is not strictly increasing
// throws std::invalid_argument.
class TablePotardMapping final : public IPotardMapping
{
public:
    explicit TablePotardMapping(std::vector<float> values);

    // Knob positions outside 0..1 (and NaN, taken as 0) are clamped, so the
    // table is never read outside its entries.
    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;
    bool ReturnsPlainValues() const noexcept override;

    // The n given values followed by one more copy of the last one (n + 1
    // entries), which gives the top of the knob a neighbour to interpolate with.
    const std::vector<float>& GetTable() const noexcept { return mTable; }
    // n, the number of values given at construction.
    std::size_t GetValueCount() const noexcept { return mTable.size() - 1; }

private:
    std::vector<float> mTable;
};

} // namespace Velkaro::MappingTools
