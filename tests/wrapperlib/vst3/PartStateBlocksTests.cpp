#include <gtest/gtest.h>

#include "wrapperlib/src/vst3/collaborators/PartStateBlocks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

using Velkaro::WrapperLib::PartStateBlocks;

constexpr std::int32_t kFrames = 256;

// One host block: the count of restores is raised `before` it starts and
// `during` it (a state's start and its end each raise it once).
struct Block
{
    std::uint32_t before;
    std::uint32_t during;
    bool withheld;
};

struct Case
{
    const char* name;
    std::int32_t latency;
    std::vector<Block> blocks;
};

TEST(PartStateBlocks, WithholdsTheBlocksThatHeardPartOfAStateAndTheEngineLatencyAfterThem)
{
    const Case cases[] = {
        {"no state: every block sounds", 600, {{0, 0, false}, {0, 0, false}}},
        {"a state whole before the block", 0, {{2, 0, false}, {0, 0, false}}},
        {"a state applied within the block", 0, {{0, 2, true}, {0, 0, false}}},
        {"a state that starts within the block", 0, {{0, 1, true}, {0, 0, true}, {1, 0, false}}},
        {"a block that starts while a state is applied", 0, {{1, 0, true}, {0, 1, true}, {0, 0, false}}},
        // 600 frames of latency outlast two 256-frame blocks: the third
        // still carries 88 of them.
        {"the engine's latency after it",
         600,
         {{0, 2, true}, {0, 0, true}, {0, 0, true}, {0, 0, true}, {0, 0, false}}},
        {"a second state restarts the count",
         300,
         {{0, 2, true}, {0, 2, true}, {0, 0, true}, {0, 0, true}, {0, 0, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PartStateBlocks blocks;
        int asked = 0;
        int partBlocks = 0;
        for (std::size_t b = 0; b < c.blocks.size(); ++b)
        {
            const Block& block = c.blocks[b];
            blocks.Restores().fetch_add(block.before);
            const std::uint32_t started = blocks.BlockStarts();
            blocks.Restores().fetch_add(block.during);
            const bool part = (started & 1u) != 0 || block.during != 0;
            partBlocks += part ? 1 : 0;
            EXPECT_EQ(blocks.Withholds(started, kFrames,
                                       [&]
                                       {
                                           ++asked;
                                           return c.latency;
                                       }),
                      block.withheld)
                << "block " << b;
        }
        // The latency is asked of the blocks that took part of a state only.
        EXPECT_EQ(asked, partBlocks);
    }
}

} // namespace
