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
