// An engine that knows nothing but the interface records and their call
// order, driven by the plug-in's handler as any engine of that generation
// would be: what it receives must make sense to it without any of this
// system's own additions.
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"

#include "engine/processor/ProcessorFactoryInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::Processor;
using Velkaro::WrapperLib::PlugInHandler;

constexpr uint32_t kEngineBlock = 32;

// A generation-3 processor with two value parameters. It records every
// call and what each block call found in the process data.
class RecordsOnlyEngine final : public IProcessor_V3
{
public:
    struct Block
    {
        uint32_t frames = 0;
        int32_t offline = -1;
        uint32_t eventCount = 0;
        uint32_t valueCount = 0;
    };

    RecordsOnlyEngine() { mRecord = ProcessorInfo{2, 2, 0, 0, kEngineBlock, 3, 0, false}; }

    ProcessorInfo* GetInfo() override { return &mRecord; }
    bool ProcessLegacy(VelkaroProcessData*) override
    {
        mCalls.push_back("legacy");
        return false;
    }
    bool SetUp(const ProcessSetup* setup) override { return setup != nullptr && setup->mSampleRate > 0.0f; }
    bool Init(IProcessorHandler* handler) override
    {
        mHandler = handler;
        return true;
    }
    bool Terminate() override { return true; }
    bool GetParameter(uint32_t index, float* value) override
    {
        if (index > 1)
            return false;
        *value = mValues[index];
        return true;
    }
    bool SetParameter(uint32_t index, float value) override
    {
        mCalls.push_back("set " + std::to_string(index));
        if (index > 1)
            return false;
        mValues[index] = value;
        return true;
    }
    bool GetParameterData(uint32_t, void*, uint32_t*) override { return false; }
    bool SetParameterData(uint32_t, const void*, uint32_t*) override { return false; }
    bool GetParameterName(uint32_t, ParameterInfo*) override { return false; }
    bool GetParameterInfo(uint32_t index, uint32_t* id, ParameterInfo* info) override
    {
        if (index > 1)
            return false;
        *id = index;
        std::strcpy(info->mName, index == 0 ? "Level" : "Tone");
        return true;
    }
    uint32_t GetVersion() override { return 3; }
    uint32_t GetParameterCount() override { return 2; }
    bool AddEvent(const VelkaroMIDIPacket* packet) override
    {
        // Only the three MIDI bytes mean anything here.
        mCalls.push_back("event");
        mEvents.push_back({packet->mData[0], packet->mData[1], packet->mData[2]});
        return true;
    }
    bool OnInit() override { return true; }
    bool BeginBlock() override
    {
        mCalls.push_back("begin");
        return true;
    }
    bool EndParameterChanges() override
    {
        mCalls.push_back("end");
        return true;
    }
    bool GetOutputParameterChanges(ParamValueChange** list, int32_t* count) override
    {
        mCalls.push_back("output values");
        *list = nullptr;
        *count = 0;
        return false;
    }
    bool GetOutputNotifications(ParamDataChange** list, int32_t* count) override
    {
        mCalls.push_back("output notifications");
        *list = nullptr;
        *count = 0;
        return false;
    }
    bool GetOutputEvents(VelkaroMIDIPacket** list, int32_t* count) override
    {
        mCalls.push_back("output events");
        *list = nullptr;
        *count = 0;
        return false;
    }
    uint32_t GetBlockSize(float) override { return kEngineBlock; }
    bool ProcessV3(VelkaroProcessData* data) override
    {
        mCalls.push_back("process");
        Block seen;
        seen.frames = data->mFrameCount;
        seen.offline = data->mOffline;
        seen.eventCount = data->mEventCount;
        seen.valueCount = data->mParamChangeCount;
        mBlocks.push_back(seen);
        for (uint32_t ch = 0; ch < data->mOutputChannelCount; ++ch)
            for (uint32_t i = 0; i < data->mFrameCount; ++i)
                data->mOutputs[ch][i] = mValues[0];
        return true;
    }

    std::vector<std::string> mCalls;
    std::vector<Block> mBlocks;
    std::vector<std::vector<uint8_t>> mEvents;

private:
    ProcessorInfo mRecord;
    float mValues[2] = {0.0f, 0.0f};
};

class RecordsOnlyFactory final : public IProcessorFactory
{
public:
    uint32_t GetInterfaceVersion() override { return 3; }
    IProcessor* CreateProcessor() override
    {
        mCreated = new RecordsOnlyEngine;
        return mCreated;
    }

    RecordsOnlyEngine* mCreated = nullptr;
};

// One host block of two output channels.
struct HostCall
{
    explicit HostCall(uint32_t frames) : left(frames), right(frames)
    {
        outputs[0] = left.data();
        outputs[1] = right.data();
        data.mOutputs = outputs;
        data.mOutputChannelCount = 2;
        data.mFrameCount = frames;
        data.mSampleRate = 44100.0f;
        data.mLegacySampleRate = 44100.0f;
        data.mTempo = 120.0f;
        data.mLegacyTempo = 120.0f;
    }

    std::vector<float> left, right;
    float* outputs[2]{};
    VelkaroMIDIPacket events[2]{};
    ParamValueChange values[1]{};
    VelkaroProcessData data{};
};

// The handler drives a generation-3 engine with ProcessV3 once per engine
// block, in the order begin, value sets, end of the sets, MIDI, block call,
// and asks for its output lists after the host block. The offline field of
// every block reads 1 while the host renders offline, the first block of the
// render included, and 0 in real time.
TEST(GenerationThreeEngine, ReceivesItsBlocksInTheInterfaceOrderAndItsOfflineFieldAsOneOrZero)
{
    RecordsOnlyFactory factory;
    PlugInHandler handler("records only", &factory);
    ASSERT_NE(factory.mCreated, nullptr);
    RecordsOnlyEngine& engine = *factory.mCreated;
    ASSERT_TRUE(handler.Initialize(nullptr, false));
    ProcessSetup setup{};
    setup.mSampleRate = 44100.0f;
    ASSERT_TRUE(handler.SetUpProcessing(setup));

    for (const int32_t offline : {1, 1, 0})
    {
        SCOPED_TRACE(::testing::Message() << "offline " << offline);
        engine.mCalls.clear();
        engine.mBlocks.clear();
        engine.mEvents.clear();
        // 64 frames: two engine blocks; a note-on at frame 40 (the second
        // block) and a value change at frame 0 (the first).
        HostCall call(2 * kEngineBlock);
        call.data.mOffline = offline;
        call.data.mLegacyOffline = offline;
        call.events[0] = MakeMidiPacket(0x90, 60, 100, 40);
        call.data.mEvents = call.events;
        call.data.mEventCount = 1;
        call.values[0] = ParamValueChange{0, 0, 0.5f};
        call.data.mParamChanges = call.values;
        call.data.mParamChangeCount = 1;
        ASSERT_TRUE(handler.Process(&call.data));

        ASSERT_EQ(engine.mBlocks.size(), 2u);
        for (const RecordsOnlyEngine::Block& block : engine.mBlocks)
        {
            EXPECT_EQ(block.frames, kEngineBlock);
            EXPECT_EQ(block.offline, offline);
        }
        ASSERT_EQ(engine.mEvents.size(), 1u);
        EXPECT_EQ(engine.mEvents[0], (std::vector<uint8_t>{0x90, 60, 100}));

        // Each engine block runs begin, its value sets, end of the sets, its
        // MIDI, then the block call; the output lists follow the host block.
        const auto rank = [](const std::string& c)
        {
            if (c == "begin")
                return 0;
            if (c.rfind("set ", 0) == 0)
                return 1;
            if (c == "end")
                return 2;
            if (c == "event")
                return 3;
            if (c == "process")
                return 4;
            return -1;
        };
        std::vector<std::vector<std::string>> blocks;
        std::vector<std::string> after;
        for (const std::string& c : engine.mCalls)
        {
            if (c == "begin")
                blocks.emplace_back();
            if (rank(c) >= 0 && !blocks.empty() &&
                (blocks.back().empty() || blocks.back().back() != "process"))
                blocks.back().push_back(c);
            else
                after.push_back(c);
        }
        ASSERT_EQ(blocks.size(), 2u);
        for (const std::vector<std::string>& block : blocks)
        {
            EXPECT_EQ(block.front(), "begin");
            EXPECT_EQ(block.back(), "process");
            EXPECT_EQ(std::count(block.begin(), block.end(), "end"), 1);
            EXPECT_TRUE(std::is_sorted(block.begin(), block.end(),
                                       [&](const std::string& x, const std::string& y)
                                       { return rank(x) < rank(y); }));
        }
        EXPECT_EQ(std::count(blocks[0].begin(), blocks[0].end(), "set 0"), 1) << "the change at frame 0";
        EXPECT_EQ(std::count(blocks[1].begin(), blocks[1].end(), "event"), 1) << "the note at frame 40";
        EXPECT_EQ(after,
                  (std::vector<std::string>{"output values", "output notifications", "output events"}));
    }
    EXPECT_TRUE(handler.Terminate());
}

} // namespace
