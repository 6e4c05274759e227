// The built plug-in bundle hosted in this process, the way a host's audio
// thread drives it: a fresh instance sounds on a note, with and without a
// process context, reports the engine block as latency, and its block loop
// allocates nothing.

#include <gtest/gtest.h>

#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TempRoot.h"
#include "tests/support/Vst3NoteEvent.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "tests/support/WaitUntil.h"

#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;

// One loaded module with one initialised, active instance.
class HostedPlugin
{
public:
    HostedPlugin()
    {
        const std::string binary =
            std::string(TAVORIN_PRODUCT_BUNDLE_PATH) + "/Contents/x86_64-linux/Tavorin.so";
        mModule = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mModule == nullptr)
            return;
        using Entry = bool (*)(void*);
        using Factory = IPluginFactory* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(mModule, "ModuleEntry"));
        auto factoryOf = reinterpret_cast<Factory>(dlsym(mModule, "GetPluginFactory"));
        if (entry == nullptr || factoryOf == nullptr || !entry(mModule))
            return;
        mFactory = factoryOf();
        PClassInfo info{};
        if (mFactory == nullptr || mFactory->getClassInfo(0, &info) != kResultOk)
            return;
        void* object = nullptr;
        if (mFactory->createInstance(info.cid, Vst::IComponent::iid, &object) != kResultOk ||
            object == nullptr)
            return;
        mComponent = static_cast<Vst::IComponent*>(object);
        if (mComponent->initialize(nullptr) != kResultOk)
            return;
        mComponent->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor));
        if (mProcessor == nullptr)
            return;
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, kRate};
        mProcessor->setupProcessing(setup);
        mComponent->setActive(true);
        mProcessor->setProcessing(true);
        mReady = true;
    }

    ~HostedPlugin()
    {
        if (mProcessor != nullptr)
        {
            mProcessor->setProcessing(false);
            mComponent->setActive(false);
            mProcessor->release();
        }
        if (mComponent != nullptr)
        {
            mComponent->terminate();
            mComponent->release();
        }
        if (mFactory != nullptr)
            mFactory->release();
        if (mModule != nullptr)
        {
            using Exit = bool (*)();
            if (auto exit = reinterpret_cast<Exit>(dlsym(mModule, "ModuleExit")))
                exit();
            dlclose(mModule);
        }
    }

    bool IsReady() const { return mReady; }
    Vst::IAudioProcessor& Processor() { return *mProcessor; }
    // The id of the host's program-change parameter (the program list's).
    std::optional<Vst::ParamID> ProgramChangeParam()
    {
        Vst::IEditController* controller = nullptr;
        mComponent->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller));
        if (controller == nullptr)
            return std::nullopt;
        std::optional<Vst::ParamID> found;
        for (int32 i = 0; i < controller->getParameterCount() && !found; ++i)
        {
            Vst::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultTrue &&
                (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                found = info.id;
        }
        controller->release();
        return found;
    }
    // What a host does when it flushes its plug-ins (after an export, say):
    // off and on again, from its audio thread, in the middle of the stream.
    void Reactivate()
    {
        mProcessor->setProcessing(false);
        mComponent->setActive(false);
        mComponent->setActive(true);
        mProcessor->setProcessing(true);
    }

private:
    void* mModule = nullptr;
    IPluginFactory* mFactory = nullptr;
    Vst::IComponent* mComponent = nullptr;
    Vst::IAudioProcessor* mProcessor = nullptr;
    bool mReady = false;
};

// Host-side buffers and records of one block, made once and reused.
struct BlockRig
{
    BlockRig() : left(kBlock), right(kBlock), events(64), changes(8, 8)
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = pointers;
        context.sampleRate = kRate;
        context.tempo = 120.0;
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kBlock;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputEvents = &events;
        data.inputParameterChanges = &changes;
    }

    void Note(bool on, int16 pitch)
    {
        Vst::Event event = Velkaro::Testing::MakeNoteEvent(on, pitch);
        events.addEvent(event);
    }

    // Runs one block; the peak of its output.
    float Run(Vst::IAudioProcessor& processor, bool withContext)
    {
        data.processContext = withContext ? &context : nullptr;
        for (int32 i = 0; i < kBlock; ++i)
            left[i] = right[i] = 0.0f;
        processor.process(data);
        events.clear();
        changes.clear();
        context.projectTimeSamples += kBlock;
        float peak = 0.0f;
        for (int32 i = 0; i < kBlock; ++i)
        {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                return std::numeric_limits<float>::infinity();
            peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
        }
        return peak;
    }

    std::vector<float> left;
    std::vector<float> right;
    float* pointers[2] = {};
    Vst::AudioBusBuffers bus{};
    Vst::ProcessContext context{};
    Velkaro::Vst3::EventList events;
    Velkaro::Vst3::ParameterChanges changes;
    Vst::ProcessData data{};
};

class PluginProcess : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Velkaro::Testing::ProgramTempRoot("tavorin-plugin-process"); }
};

TEST_F(PluginProcess, FreshInstanceSoundsOnANoteWithAndWithoutContext)
{
    for (bool withContext : {true, false})
    {
        HostedPlugin plugin;
        ASSERT_TRUE(plugin.IsReady());
        BlockRig rig;
        // The factory sample comes from the engine's loader thread, which
        // activation gives a head start; on a busy machine it may still be
        // on its way, so the note is struck again until it is heard.
        float peak = 0.0f;
        const auto deadline = std::chrono::steady_clock::now() + Velkaro::Testing::kWaitBound;
        for (int block = 0; peak <= 0.01f && std::chrono::steady_clock::now() < deadline; ++block)
        {
            if (block % 40 == 0)
            {
                rig.Note(false, 60);
                rig.Note(true, 60);
            }
            peak = std::max(peak, rig.Run(plugin.Processor(), withContext));
            if (peak <= 0.01f)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GT(peak, 0.01f) << withContext;
        EXPECT_LE(peak, 4.0f) << withContext;
        rig.Note(false, 60);
        for (int i = 0; i < 400; ++i)
            rig.Run(plugin.Processor(), withContext);
        // Released and faded: the note is not left hanging.
        EXPECT_LT(rig.Run(plugin.Processor(), withContext), 0.001f) << withContext;
    }
}

TEST_F(PluginProcess, LatencyIsOneEngineBlock)
{
    HostedPlugin plugin;
    ASSERT_TRUE(plugin.IsReady());
    const uint32 latency = plugin.Processor().getLatencySamples();
    EXPECT_GT(latency, 0u);
    EXPECT_LE(latency, 4096u);
}

TEST_F(PluginProcess, BlockLoopAllocatesNothing)
{
    HostedPlugin plugin;
    ASSERT_TRUE(plugin.IsReady());
    const std::optional<Vst::ParamID> program = plugin.ProgramChangeParam();
    ASSERT_TRUE(program) << "no program-change parameter";
    BlockRig rig;
    // Warm up: first notes, first readouts.
    rig.Note(true, 48);
    for (int i = 0; i < 50; ++i)
        rig.Run(plugin.Processor(), i % 2 == 0);
    // The audio thread (this one) only: the plug-in's message thread and the
    // engine's loader threads may allocate meanwhile.
    Velkaro::Testing::ScopedThreadAllocationCount count;
    for (int i = 0; i < 400; ++i)
    {
        if (i % 50 == 0)
            rig.Note(true, static_cast<int16>(52 + i / 50));
        if (i % 50 == 25)
            rig.Note(false, static_cast<int16>(52 + i / 50));
        // Automation of the first host parameter rides along.
        int32 index = 0;
        if (Vst::IParamValueQueue* queue = rig.changes.addParameterData(0, index))
        {
            int32 point = 0;
            queue->addPoint(0, 0.5 + 0.1 * (i % 2), point);
        }
        // So do program changes inside blocks, the automation after them
        // kept for their loads, and one block rendered offline, in two
        // parts around its change.
        rig.data.processMode = i == 250 ? Vst::kOffline : Vst::kRealtime;
        if (i % 100 == 10 || i == 250)
            if (Vst::IParamValueQueue* queue = rig.changes.addParameterData(*program, index))
            {
                int32 point = 0;
                queue->addPoint(256, (i % 3) * 0.01, point);
            }
        rig.Run(plugin.Processor(), i % 3 != 0);
    }
    EXPECT_EQ(count.GetCount(), 0u);
}

// Host blocks of every size around the engine's, then a flush in the middle
// of a sounding chord, as hosts do after an export: the instrument goes on
// playing in bounds, and (under the address sanitizer) writes only inside
// the buffers it is given, its own start-up block included.
TEST_F(PluginProcess, AFlushInMidStreamKeepsTheOutputInBoundsAndSounding)
{
    HostedPlugin plugin;
    ASSERT_TRUE(plugin.IsReady());
    BlockRig rig;
    for (int16 pitch : {48, 55, 60, 64})
        rig.Note(true, pitch);
    for (const int32 frames : {kBlock, 100, 1, 333, kBlock})
    {
        rig.data.numSamples = frames;
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(std::isfinite(rig.Run(plugin.Processor(), true))) << frames;
        plugin.Reactivate();
    }
    rig.data.numSamples = kBlock;
    float peak = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        if (i % 50 == 0)
            for (int16 pitch : {48, 55, 60, 64})
            {
                rig.Note(false, pitch);
                rig.Note(true, pitch);
            }
        peak = std::max(peak, rig.Run(plugin.Processor(), true));
    }
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_GT(peak, 0.01f) << "the chord sounds after the flushes";
    EXPECT_LE(peak, 4.0f);
}

} // namespace
