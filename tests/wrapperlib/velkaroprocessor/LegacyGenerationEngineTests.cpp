// Engines of the two oldest generations, which know nothing but the
// interface records, driven by the plug-in's handler: each host block
// reaches them whole through the legacy block call, with the transport in
// the legacy fields, and none of the later generations' calls.
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"

#include "engine/processor/ProcessorFactoryInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::Processor;
using Velkaro::WrapperLib::PlugInHandler;

// What every engine of these generations answers, and what it records of
// the calls it gets and of each block call.
struct LegacyRecord
{
    struct Block
    {
        uint32_t frames = 0;
        int32_t offline = -1;
        float sampleRate = 0.0f;
        float tempo = 0.0f;
        uint8_t playing = 0;
    };

    std::vector<std::string> calls;
    std::vector<Block> blocks;
};

template <typename Base> class LegacyEngine : public Base
{
public:
    explicit LegacyEngine(LegacyRecord& record, uint32_t version, uint32_t latency) : mRecord(record)
    {
        this->mInfo = ProcessorInfoV3{1, 2, 0, 0, latency, version};
    }

    ProcessorInfo* GetInfo() override { return reinterpret_cast<ProcessorInfo*>(&this->mInfo); }
    bool ProcessLegacy(VelkaroProcessData* data) override
    {
        mRecord.calls.push_back("legacy");
        LegacyRecord::Block seen;
        seen.frames = data->mFrameCount;
        seen.offline = data->mLegacyOffline;
        seen.sampleRate = data->mLegacySampleRate;
        seen.tempo = data->mLegacyTempo;
        seen.playing = data->mLegacyPlaying;
        mRecord.blocks.push_back(seen);
        for (uint32_t ch = 0; ch < data->mOutputChannelCount; ++ch)
            for (uint32_t i = 0; i < data->mFrameCount; ++i)
                data->mOutputs[ch][i] = mLevel;
        return true;
    }
    bool SetUp(const ProcessSetup* setup) override
    {
        mRecord.calls.push_back("set-up");
        return setup != nullptr && setup->mSampleRate > 0.0f;
    }
    bool Init(IProcessorHandler* handler) override
    {
        this->mHandler = handler;
        return true;
    }
    bool Terminate() override { return true; }
    bool GetParameter(uint32_t index, float* value) override
    {
        if (index != 0)
            return false;
        *value = mLevel;
        return true;
    }
    bool SetParameter(uint32_t index, float value) override
    {
        mRecord.calls.push_back("set " + std::to_string(index));
        if (index != 0)
            return false;
        mLevel = value;
        return true;
    }
    bool GetParameterData(uint32_t, void*, uint32_t*) override { return false; }
    bool SetParameterData(uint32_t, const void*, uint32_t*) override
    {
        mRecord.calls.push_back("set data");
        return false;
    }
    bool GetParameterName(uint32_t, ParameterInfo*) override { return false; }
    bool GetParameterInfo(uint32_t index, uint32_t* id, ParameterInfo* info) override
    {
        if (index != 0)
            return false;
        *id = 0;
        std::strcpy(info->mName, "Level");
        return true;
    }

protected:
    LegacyRecord& mRecord;
    float mLevel = 0.0f;
};

// Generation 1: the first table only, no block size of its own.
using GenerationOneEngine = LegacyEngine<IProcessor>;

// Generation 2: the second table as well, whose calls an engine of this
// generation has but is never driven through.
class GenerationTwoEngine final : public LegacyEngine<IProcessor_V2>
{
public:
    static constexpr uint32_t kBlockSize = 32;

    using LegacyEngine::LegacyEngine;

    uint32_t GetVersion() override { return 2; }
    uint32_t GetParameterCount() override { return 1; }
    bool AddEvent(const VelkaroMIDIPacket*) override { return Note("event"); }
    bool OnInit() override { return true; }
    bool BeginBlock() override { return Note("begin"); }
    bool EndParameterChanges() override { return Note("end"); }
    bool GetOutputParameterChanges(ParamValueChange**, int32_t*) override { return !Note("output values"); }
    bool GetOutputNotifications(ParamDataChange**, int32_t*) override
    {
        return !Note("output notifications");
    }
    bool GetOutputEvents(VelkaroMIDIPacket**, int32_t*) override { return !Note("output events"); }
    uint32_t GetBlockSize(float) override
    {
        Note("block size");
        return kBlockSize;
    }

private:
    bool Note(const char* call)
    {
        mRecord.calls.push_back(call);
        return true;
    }
};

class LegacyFactory final : public IProcessorFactory
{
public:
    explicit LegacyFactory(std::function<IProcessor*()> make) : mMake(std::move(make)) {}
    uint32_t GetInterfaceVersion() override { return 2; }
    IProcessor* CreateProcessor() override { return mMake(); }

private:
    std::function<IProcessor*()> mMake;
};

// The handler sets each engine up as its generation says (a block size is
// asked of generation 2 only), reports the latency its record holds (none
// in the first generation's shorter record), and
// hands every host block over whole in one legacy block call: the host's
// frame count, offline flag, rate, tempo and transport as the host gave
// them, no value, MIDI or data call and no output list asked for.
TEST(LegacyGenerationEngine, GetsEachHostBlockWholeThroughTheLegacyCall)
{
    const struct
    {
        const char* what;
        uint32_t version;
        std::vector<std::string> setUpCalls;
        uint32_t latency;
    } cases[] = {
        // The first record ends before the latency field.
        {"generation 1", 1, {"set-up"}, 0},
        {"generation 2", 2, {"block size", "set-up"}, 44},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LegacyRecord record;
        LegacyFactory factory(
            [&]() -> IProcessor*
            {
                if (c.version == 1)
                    return new GenerationOneEngine(record, 0, 44);
                return new GenerationTwoEngine(record, 2, 44);
            });
        PlugInHandler handler(c.what, &factory);
        ASSERT_TRUE(handler.Initialize(nullptr, false));
        ProcessSetup setup{};
        setup.mSampleRate = 48000.0f;
        ASSERT_TRUE(handler.SetUpProcessing(setup));
        EXPECT_EQ(record.calls, c.setUpCalls);
        EXPECT_EQ(handler.GetLatency(), c.latency) << "read from the record";

        for (const int32_t offline : {1, 0})
        {
            SCOPED_TRACE(::testing::Message() << "offline " << offline);
            record.calls.clear();
            record.blocks.clear();
            // 100 frames: no whole number of engine blocks of any size.
            constexpr uint32_t kFrames = 100;
            std::vector<float> left(kFrames, -1.0f), right(kFrames, -1.0f);
            float* outputs[2] = {left.data(), right.data()};
            VelkaroMIDIPacket note = MakeMidiPacket(0x90, 60, 100, 40);
            ParamValueChange value{0, 0, 0.5f};
            VelkaroProcessData data{};
            data.mOutputs = outputs;
            data.mOutputChannelCount = 2;
            data.mFrameCount = kFrames;
            data.mLegacyOffline = offline;
            data.mLegacySampleRate = 48000.0f;
            data.mLegacyTempo = 96.0f;
            data.mLegacyPlaying = 1;
            data.mOffline = offline;
            data.mSampleRate = 48000.0f;
            data.mTempo = 96.0f;
            data.mPlaying = 1;
            data.mEvents = &note;
            data.mEventCount = 1;
            data.mParamChanges = &value;
            data.mParamChangeCount = 1;
            ASSERT_TRUE(handler.Process(&data));

            EXPECT_EQ(record.calls, std::vector<std::string>{"legacy"});
            ASSERT_EQ(record.blocks.size(), 1u);
            EXPECT_EQ(record.blocks[0].frames, kFrames);
            EXPECT_EQ(record.blocks[0].offline, offline);
            EXPECT_EQ(record.blocks[0].sampleRate, 48000.0f);
            EXPECT_EQ(record.blocks[0].tempo, 96.0f);
            EXPECT_EQ(record.blocks[0].playing, 1);
            EXPECT_EQ(left, std::vector<float>(kFrames, 0.0f)) << "the engine's own output, undelayed";
        }
        EXPECT_TRUE(handler.Terminate());
    }
}

} // namespace
