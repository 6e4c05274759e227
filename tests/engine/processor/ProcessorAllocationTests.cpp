#include "ProcessorTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;

// Every call of an engine block, a tooltip round trip and the output lists
// included, runs without touching the heap once the processor is set up.
TEST(DsplibProcessorAllocation, EngineBlocksAllocateNothingAfterWarmUp)
{
    ProcessorPtr owner = MakeProcessor();
    ASSERT_NE(owner, nullptr);
    TestProcessor& processor = AsTest(*owner);
    ASSERT_TRUE(processor.Init(nullptr));
    const ProcessSetup setup{44100.0f};
    ASSERT_TRUE(processor.SetUp(&setup));
    processor.SetParameter(12649, 1.0f); // open mode: every voice parameter formats a text

    HostBlock block(44);
    const VelkaroMIDIPacket packets[] = {MakeMidiPacket(0x90, 60, 100), MakeMidiPacket(0x80, 60, 0)};
    auto runBlock = [&](uint32_t round)
    {
        processor.BeginBlock();
        processor.SetParameter(round % 20, static_cast<float>(round % 7) / 7.0f);
        processor.SetParameter(20 + round, 0.5f);
        processor.SetParameter(12530, static_cast<float>(round % 3) / 3.0f);
        processor.SetParameter(12650, static_cast<float>(round % 20));
        processor.EndParameterChanges();
        for (uint32_t i = 0; i < 300; ++i) // beyond one block: the carry-over works too
            processor.AddEvent(&packets[i % 2]);
        processor.Process(&block.mData);
        ParamValueChange* values = nullptr;
        ParamDataChange* notes = nullptr;
        int32_t count = 0;
        processor.GetOutputParameterChanges(&values, &count);
        processor.GetOutputNotifications(&notes, &count);
        float value = 0.0f;
        processor.GetParameter(round % 20, &value);
    };
    runBlock(0); // warm-up

    std::size_t allocations = 0;
    {
        Velkaro::Testing::ScopedThreadAllocationCount count;
        for (uint32_t round = 1; round < 64; ++round)
            runBlock(round);
        allocations = count.GetCount();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(processor.GetSynth().mProcessedBlocks, 64u);
}
