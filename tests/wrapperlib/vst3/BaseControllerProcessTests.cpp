#include <gtest/gtest.h>

#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <vector>

namespace
{

using namespace Velkaro::Testing;

class BaseControllerProcessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ProgramTempRoot("tavorin-controller-process"); }
};

// Host buffers full of old samples, and the block record pointing at them.
struct ControllerHostBlock
{
    explicit ControllerHostBlock(int frames, bool withContext) : left(frames, 0.75f), right(frames, -0.5f)
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = pointers;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        context.sampleRate = 48000.0;
        data.processContext = withContext ? &context : nullptr;
    }
    bool IsSilent() const
    {
        for (std::size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0f || right[i] != 0.0f)
                return false;
        return true;
    }

    std::vector<float> left;
    std::vector<float> right;
    float* pointers[2] = {};
    Steinberg::Vst::AudioBusBuffers bus{};
    Steinberg::Vst::ProcessContext context{};
    Steinberg::Vst::ProcessData data{};
};

// Whatever keeps a block from rendering (no engine in the slot, not
// initialised, a block too long for the engine), the host gets silence back
// rather than the samples its buffers held, with and without a context.
TEST_F(BaseControllerProcessTest, BlocksThatDoNotRenderLeaveSilence)
{
    struct Case
    {
        const char* what;
        bool initialise;
        int frames;
        bool withContext;
    };
    const Case cases[] = {
        {"initialised, no engine", true, 512, true},
        {"initialised, no context", true, 64, false},
        {"never initialised", false, 256, true},
        {"block too long", true, 4097, true},
    };
    for (const Case& c : cases)
    {
        ControllerHandle plugin(c.initialise);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 4096,
                                           48000.0};
        plugin->setupProcessing(setup);
        plugin->setActive(true);
        ControllerHostBlock block(c.frames, c.withContext);
        EXPECT_EQ(plugin->process(block.data), Steinberg::kResultOk) << c.what;
        EXPECT_TRUE(block.IsSilent()) << c.what;
        EXPECT_TRUE(plugin->IsProcessStarted()) << c.what;
        plugin->setActive(false);
    }
}

// A slot that waits for its switch counts the frames it has been given and
// settles once 50 ms of audio at the block's rate have passed; a load armed
// after a stretch of blocks in which no slot counted is counted from the
// next block on, the second as the first.
TEST_F(BaseControllerProcessTest, ASlotWaitingForItsSwitchSettlesAfterFiftyMilliseconds)
{
    ControllerHandle plugin(true);
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 4096, 48000.0};
    plugin->setupProcessing(setup);
    plugin->setActive(true);
    auto& slot = plugin->GetSlot(0);
    auto& idle = plugin->GetSlot(1);
    idle.mSwitchWaitState.store(0);
    idle.mSwitchWaitSamples.store(0);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first load" : "second load");
        slot.mSwitchWaitState.store(0);
        slot.mSwitchWaitSamples.store(0);
        for (int i = 0; i < 20; ++i)
        {
            ControllerHostBlock block(512, true);
            plugin->process(block.data);
        }
        ASSERT_EQ(slot.mSwitchWaitSamples.load(), 0) << "a slot counted before its load armed it";
        plugin->ArmSwitchSettling(slot);
        // A parameter flush carries no audio.
        ControllerHostBlock flush(512, true);
        flush.data.numOutputs = 0;
        plugin->process(flush.data);
        EXPECT_EQ(slot.mSwitchWaitSamples.load(), 0);
        // 2400 frames at 48 kHz: the fifth block of 512 reaches them.
        for (int i = 1; i <= 4; ++i)
        {
            ControllerHostBlock block(512, true);
            plugin->process(block.data);
            EXPECT_EQ(slot.mSwitchWaitState.load(), 1) << i;
            EXPECT_EQ(slot.mSwitchWaitSamples.load(), 512 * i) << i;
        }
        ControllerHostBlock last(352, true);
        plugin->process(last.data);
        EXPECT_EQ(slot.mSwitchWaitState.load(), 2);
        EXPECT_EQ(slot.mSwitchWaitSamples.load(), 0);
        EXPECT_EQ(idle.mSwitchWaitState.load(), 0) << "a slot that waits for nothing counts nothing";
        EXPECT_EQ(idle.mSwitchWaitSamples.load(), 0);
    }
    plugin->setActive(false);
}

TEST_F(BaseControllerProcessTest, ParameterFlushTouchesNoAudio)
{
    ControllerHandle plugin(true);
    ControllerHostBlock block(32, false);
    block.data.numSamples = 0;
    EXPECT_EQ(plugin->process(block.data), Steinberg::kResultOk);
    EXPECT_EQ(block.left[0], 0.75f);
    block.data.numSamples = 32;
    block.data.numOutputs = 0;
    EXPECT_EQ(plugin->process(block.data), Steinberg::kResultOk);
    EXPECT_EQ(block.left[0], 0.75f);
}

TEST_F(BaseControllerProcessTest, SampleRateAboveNinetySixKilohertzIsFlagged)
{
    ControllerHandle plugin(true);
    struct Case
    {
        double rate;
        bool supported;
    };
    for (const Case& c :
         {Case{192000.0, false}, Case{48000.0, true}, Case{96000.0, true}, Case{96001.0, false}})
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, c.rate};
        EXPECT_EQ(plugin->setupProcessing(setup), Steinberg::kResultOk);
        EXPECT_EQ(plugin->IsSampleRateSupported(), c.supported) << c.rate;
    }
    Steinberg::Vst::ProcessSetup doubles{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64, 512, 48000.0};
    EXPECT_EQ(plugin->setupProcessing(doubles), Steinberg::kResultFalse);
}

} // namespace
