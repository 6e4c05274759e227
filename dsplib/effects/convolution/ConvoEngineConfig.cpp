#include "dsplib/effects/convolution/ConvoEngineConfig.h"

#include <algorithm>
#include <array>

namespace Velkaro::dsp
{
namespace
{

struct TableRow
{
    uint64_t mSize;
    uint64_t mCount;
    uint64_t mWorker;
};

// Short, frequent partitions on one worker and long, rare ones on the other,
// so a short partition never waits behind a long one.
constexpr std::array<TableRow, 4> kDefaultPartitions{{
    {1024, 4, 0},
    {4096, 8, 0},
    {32768, 8, 1},
    {65536, 8, 1},
}};

constexpr uint64_t kShortestHead = 2048;

} // namespace

ConvoEngineConfig ConvoEngineConfig::MakeDefault(uint64_t length, uint64_t blockLength)
{
    ConvoEngineConfig config;
    if (length <= kShortestHead)
    {
        config.mHeadLength = length;
        return config;
    }
    config.mHeadLength = std::max(kShortestHead, 2 * blockLength);
    uint64_t covered = config.mHeadLength;
    for (const TableRow& row : kDefaultPartitions)
    {
        for (uint64_t repeat = 0; repeat < row.mCount && covered < length; ++repeat)
        {
            if (repeat == 0)
                config.mStages.push_back({row.mSize, 1, row.mWorker});
            else
                ++config.mStages.back().mPartitionCount;
            covered += row.mSize;
        }
        if (covered >= length)
            return config;
    }
    // The largest partition repeats as often as the impulse needs.
    Stage& last = config.mStages.back();
    while (covered < length)
    {
        ++last.mPartitionCount;
        covered += last.mPartitionSize;
    }
    return config;
}

} // namespace Velkaro::dsp
