// ctest-labels: tsan
// The engine's own processor (the synth behind the adapter), driven the way
// the plug-in drives it.
#include "ProcessorTestSupport.h"
#include "engine/processor/Zam.h"
#include "engine/processor/ZamProcessorFactory.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;

namespace
{

using ZamProcessor = DsplibProcessor<Zam>;

// The effect band starts at flat index 11855 and gives each slot 224 indices, so slot 0 maps to
// 12072 and slot 2, the last, to 12520.
constexpr uint32_t kGlobalSlotType(uint32_t slot)
{
    return 11855 + 224 * slot + 217;
}
// Zones count from 0 here and lie 1462 indices apart, starting at 39: zone 0 maps to 311 and zone
// 7 to 10545.
constexpr uint32_t kZoneSlotType(uint32_t zone)
{
    return 39 + 1462 * zone + 122 + 150;
}

// Returns null when creation fails, so callers assert on the result before they cast it.
ProcessorPtr MakeZamProcessor(float rate)
{
    ProcessorPtr processor(CreateZamProcessor());
    if (processor != nullptr)
    {
        const ProcessSetup setup{rate};
        processor->Init(nullptr);
        processor->SetUp(&setup);
    }
    return processor;
}

} // namespace

TEST(ZamProcessor, ReportsTheWholeFlatIndexWithPseudoParametersLast)
{
    ProcessorPtr owner = MakeZamProcessor(48000.0f);
    ASSERT_NE(owner, nullptr);
    auto& processor = static_cast<ZamProcessor&>(*owner);
    // 12529 member parameters, 121 host records and the two tooltip parameters make 12652, so
    // index 12652 is the first one refused below.
    EXPECT_EQ(processor.GetParameterCount(), 12652u);
    EXPECT_EQ(processor.GetBlockSize(48000.0f), 48u);

    struct Case
    {
        uint32_t index;
        const char* name;
    };
    for (const Case c : {Case{0, "GlobalParams_FilterFreq"}, Case{12534, "Panic"}, Case{12649, "Open Mode"},
                         Case{12650, "ToolTipUpdate"}, Case{12651, "ToolTipText"}})
    {
        ParameterInfo info{};
        uint32_t id = 0;
        ASSERT_TRUE(processor.GetParameterInfo(c.index, &id, &info)) << c.index;
        EXPECT_STREQ(info.mName, c.name) << c.index;
    }
    ParameterInfo info{};
    uint32_t id = 0;
    EXPECT_FALSE(processor.GetParameterInfo(12652, &id, &info));
}

// Every kind of block the host can cause (notes, parameter sets across the
// whole index, effect type switches in every slot, tooltips) runs without
// touching the heap once the processor is set up.
TEST(ZamProcessor, EngineBlocksAllocateNothingAfterWarmUp)
{
    ProcessorPtr owner = MakeZamProcessor(44100.0f);
    ASSERT_NE(owner, nullptr);
    auto& processor = static_cast<ZamProcessor&>(*owner);
    processor.SetParameter(12591, 1.0f); // arpeggiator on
    // At 44100 Hz an engine block is 44 frames, the size the final check walks too.
    HostBlock block(44);
    const VelkaroMIDIPacket packets[] = {MakeMidiPacket(0x90, 60, 100), MakeMidiPacket(0x90, 64, 90),
                                         MakeMidiPacket(0x80, 60, 0), MakeMidiPacket(0xA0, 64, 50),
                                         MakeMidiPacket(0xB0, 1, 20)};

    auto runBlock = [&](uint32_t round)
    {
        processor.BeginBlock();
        // The stride of 97 stays within the member indices 0 to 12528 and wraps: round 129 sets
        // 12513, round 130 sets 81.
        processor.SetParameter((round * 97) % 12529, static_cast<float>(round % 5) / 5.0f);
        processor.SetParameter(kGlobalSlotType(round % 3), static_cast<float>(round % 12) / 11.0f);
        // 8 and 7 share no factor, so every pairing of zone and value comes up within 56 rounds,
        // well inside the 96 of the warm-up.
        processor.SetParameter(kZoneSlotType(round % 8), static_cast<float>(round % 7) / 6.0f);
        // Walks the host records 12529 to 12649 in turn; the 304 counted rounds reach each of them
        // at least twice.
        processor.SetParameter(12529 + round % 121, 0.5f);
        processor.SetParameter(12650, static_cast<float>(round % 40));
        processor.EndParameterChanges();
        processor.AddEvent(&packets[round % 5]);
        processor.Process(&block.mData);
        ParamValueChange* values = nullptr;
        ParamDataChange* notes = nullptr;
        VelkaroMIDIPacket* events = nullptr;
        int32_t count = 0;
        processor.GetOutputParameterChanges(&values, &count);
        processor.GetOutputNotifications(&notes, &count);
        processor.GetOutputEvents(&events, &count);
    };
    // Warm-up: every effect type has run once in every slot.
    for (uint32_t round = 0; round < 96; ++round)
        runBlock(round);

    std::size_t allocations = 0;
    {
        Velkaro::Testing::ScopedThreadAllocationCount count;
        for (uint32_t round = 96; round < 400; ++round)
            runBlock(round);
        // The count is copied out while the counter still lives and compared after its scope,
        // which keeps the work of the gtest check out of the measured stretch.
        allocations = count.GetCount();
    }
    EXPECT_EQ(allocations, 0u);
    // The buffers are reused by every round, so this looks at what they hold after the last one.
    for (uint32_t i = 0; i < 44; ++i)
    {
        ASSERT_TRUE(std::isfinite(block.mLeft[i])) << i;
        ASSERT_TRUE(std::isfinite(block.mRight[i])) << i;
    }
}
