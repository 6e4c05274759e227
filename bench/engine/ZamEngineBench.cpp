// The whole engine behind its processor, driven as the plug-in drives it:
// one engine block idle and with one zone playing, parameter routing over
// the whole flat index, processor construction (time, and heap held by one
// processor), the worst-case effect load (every zone slot on its reverb,
// the global chain on reverb, delay and compressor) and a full preset load
// (every member parameter set, then the next block). Counters: "budget_us"
// is the engine block's duration in real time, "frames" its length.
#include "dsplib/framework/EngineBlockSize.h"
#include "engine/fx/FXContainer.h"
#include "engine/fx/KeyboardZoneFX.h"
#include "engine/processor/DsplibProcessor.h"
#include "engine/processor/SynthOwnParameters.h"
#include "engine/processor/Zam.h"
#include "engine/processor/ZamProcessorFactory.h"
#include "engine/voices/KeyboardZoneTables.h"
#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/TempRoot.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::Processor;
namespace Tables = Velkaro::Processor::KeyboardZoneTables;
namespace Own = Velkaro::Processor::SynthOwnParameters;
using Velkaro::engine::FXContainer;
using Velkaro::engine::FXVariant;

using ZamProcessor = DsplibProcessor<Zam>;

struct ZamEngineDeleter
{
    void operator()(IProcessor* processor) const { delete processor; }
};
using ProcessorPtr = std::unique_ptr<IProcessor, ZamEngineDeleter>;

constexpr uint32_t kFirstOwn = Zam::kMemberParameterCount;

uint32_t ZoneOwn(uint32_t zone, uint32_t own)
{
    return Tables::ZoneFlatIndex(zone, KeyboardZone::OwnIndex(own));
}

// Normalised value of step `step` of a discrete record of `count` values.
float Step(uint32_t step, uint32_t count)
{
    return static_cast<float>(step) / static_cast<float>(count - 1);
}

// A 441 Hz sine of one second, looped end to end, in the process-wide
// scratch root.
const std::string& SamplePath()
{
    static const std::string path = []
    {
        const std::filesystem::path root = Velkaro::Testing::ProgramTempRoot("tavorin-bench");
        voices_test::WavSpec spec;
        spec.rootNote = 69;
        spec.loops.push_back({0, 44099});
        for (int i = 0; i < 44100; ++i)
            spec.interleaved.push_back(
                0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 * i / 44100.0)));
        const std::string file = (root / "sine.wav").string();
        voices_test::WriteWav(file, spec);
        return file;
    }();
    return path;
}

// The processor with its host block; every call as the plug-in makes it.
class Engine
{
public:
    explicit Engine(float rate) : mProcessor(CreateZamProcessor()), mRate(rate)
    {
        mV5 = static_cast<ZamProcessor*>(mProcessor.get());
        const ProcessSetup setup{rate};
        mV5->Init(nullptr);
        mFrames = mV5->GetBlockSize(rate);
        mV5->SetUp(&setup);
        mLeft.assign(mFrames, 0.0f);
        mRight.assign(mFrames, 0.0f);
        mOutputs[0] = mLeft.data();
        mOutputs[1] = mRight.data();
        mData.mOutputs = mOutputs;
        mData.mOutputChannelCount = 2;
        mData.mFrameCount = mFrames;
        mData.mSampleRate = rate;
        mData.mTempo = 120.0f;
        mData.mPlaying = 1;
    }

    ZamProcessor& Processor() { return *mV5; }
    uint32_t Frames() const { return mFrames; }
    float Rate() const { return mRate; }

    void Block(const VelkaroMIDIPacket* packets = nullptr, uint32_t count = 0)
    {
        mV5->BeginBlock();
        mV5->EndParameterChanges();
        for (uint32_t i = 0; i < count; ++i)
            mV5->AddEvent(&packets[i]);
        mV5->Process(&mData);
    }

    // Process alone, after the caller's own parameter calls.
    void Render() { mV5->Process(&mData); }

    void Set(uint32_t index, float value)
    {
        mV5->BeginBlock();
        mV5->SetParameter(index, value);
        mV5->EndParameterChanges();
        mV5->Process(&mData);
    }

    bool Loud() const
    {
        for (uint32_t i = 0; i < mFrames; ++i)
            if (std::fabs(mLeft[i]) > 1e-3f)
                return true;
        return false;
    }

    // Zone k plays the looped sine over the whole keyboard, in tune; waits
    // (at most 5 s) until a probe note sounds.
    bool LoadZone(uint32_t zone)
    {
        Set(kFirstOwn + Own::kMasterVolume, 1.0f);
        Set(kFirstOwn + Own::kMasterTune, 0.5f);
        Set(kFirstOwn + Own::kMasterTranspose, 0.5f);
        Set(ZoneOwn(zone, Tables::kHighNote), 1.0f);
        Set(ZoneOwn(zone, Tables::kHighVel), 1.0f);
        Set(ZoneOwn(zone, Tables::kRootNote), Step(69, 128));
        Set(ZoneOwn(zone, Tables::kLoop), 1.0f);
        Set(ZoneOwn(zone, Tables::kPolyphony), 1.0f);
        Set(Tables::ZoneFlatIndex(zone, 0), 1.0f);   // own filter wide open
        Set(Tables::ZoneFlatIndex(zone, 8), 1.0f);   // own amplifier sustain full
        Set(Tables::ZoneFlatIndex(zone, 101), 0.6f); // amplifier level
        Set(Tables::ZoneFlatIndex(zone, 102), 0.5f); // centred
        const std::string& path = SamplePath();
        uint32_t size = static_cast<uint32_t>(path.size());
        mV5->SetParameterData(Tables::ZoneSamplePathDataIndex(zone), path.data(), &size);
        const VelkaroMIDIPacket on = MakeMidiPacket(0x90, 69, 100);
        const VelkaroMIDIPacket off = MakeMidiPacket(0x80, 69, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const VelkaroMIDIPacket strike[2] = {off, on};
            Block(strike, 2);
            for (int i = 0; i < 40; ++i)
            {
                Block();
                if (Loud())
                {
                    Block(&off, 1);
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    ProcessorPtr mProcessor;
    ZamProcessor* mV5 = nullptr;
    float mRate;
    uint32_t mFrames = 0;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float* mOutputs[2] = {};
    VelkaroProcessData mData{};
};

void Report(benchmark::State& state, const Engine& engine)
{
    state.counters["budget_us"] = 1.0e6 * engine.Frames() / static_cast<double>(engine.Rate());
    state.counters["frames"] = engine.Frames();
}

// Blocks, with a chord held in zone 1 when `playing`.
void BM_ZamEngineBlock(benchmark::State& state)
{
    Engine engine(static_cast<float>(state.range(0)));
    const bool playing = state.range(1) != 0;
    if (playing)
    {
        if (!engine.LoadZone(1))
        {
            state.SkipWithError("the sample never sounded");
            return;
        }
        const VelkaroMIDIPacket chord[3] = {MakeMidiPacket(0x90, 60, 100), MakeMidiPacket(0x90, 64, 100),
                                            MakeMidiPacket(0x90, 67, 100)};
        engine.Block(chord, 3);
    }
    for (int i = 0; i < 100; ++i)
        engine.Block();
    for (auto _ : state)
        engine.Block();
    Report(state, engine);
}
BENCHMARK(BM_ZamEngineBlock)
    ->ArgsProduct({{44100, 96000}, {0, 1}})
    ->ArgNames({"rate", "playing"})
    ->Unit(benchmark::kMicrosecond);

// SetParameter over every synth index (members and host records), as a
// preset or automation sweep reaches the processor. Items are sets.
void BM_ZamSetParameterSweep(benchmark::State& state)
{
    Engine engine(44100.0f);
    ZamProcessor& processor = engine.Processor();
    float value = 0.25f;
    for (auto _ : state)
    {
        for (uint32_t index = 0; index < Zam::kParameterCount; ++index)
            if (index != kFirstOwn + Own::kPanic)
                processor.SetParameter(index, value);
        value = value == 0.25f ? 0.75f : 0.25f;
    }
    state.SetItemsProcessed(state.iterations() * (Zam::kParameterCount - 1));
}
BENCHMARK(BM_ZamSetParameterSweep)->Unit(benchmark::kMicrosecond);

// CreateProcessor, Init, SetUp at 44.1 kHz, release. "heap_MB" is what one
// processor holds on the heap after its set-up.
void BM_ZamConstruction(benchmark::State& state)
{
    double held = 0.0;
    for (auto _ : state)
    {
        const std::size_t before = mallinfo2().uordblks;
        ProcessorPtr processor(CreateZamProcessor());
        const ProcessSetup setup{44100.0f};
        processor->Init(nullptr);
        processor->SetUp(&setup);
        held = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        benchmark::DoNotOptimize(processor.get());
    }
    state.counters["heap_MB"] = held / (1024.0 * 1024.0);
}
BENCHMARK(BM_ZamConstruction)->Unit(benchmark::kMillisecond)->Iterations(5);

// The resident memory each further processor adds while another lives: each
// is set up at 44.1 kHz and has played a note in zone 1 (the sample is the
// process's, shared). "MB_per_processor" is the resident growth over three
// further processors, divided by three.
void BM_ZamResidentMemory(benchmark::State& state)
{
    constexpr int kExtra = 3;
    Engine first(44100.0f);
    if (!first.LoadZone(1))
    {
        state.SkipWithError("the sample never sounded");
        return;
    }
    double perProcessor = 0.0;
    for (auto _ : state)
    {
        const long before = Velkaro::Testing::ResidentBytes();
        std::vector<std::unique_ptr<Engine>> more;
        for (int i = 0; i < kExtra; ++i)
        {
            more.push_back(std::make_unique<Engine>(44100.0f));
            if (!more.back()->LoadZone(1))
            {
                state.SkipWithError("a further processor never sounded");
                return;
            }
        }
        perProcessor = static_cast<double>(Velkaro::Testing::ResidentBytes() - before) / kExtra;
    }
    state.counters["MB_per_processor"] = perProcessor / (1024.0 * 1024.0);
}
BENCHMARK(BM_ZamResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Idle engine blocks as a host plays them with no note held: the engine
// blocks of one host period of 512 frames at 44.1 kHz in a row, one period
// after another at real time on a thread of the row's own, so that the
// caches go cold between them as they do in a host. A zone has sounded and
// rung out first. Counters per period: the thread's CPU time, mean, median
// and worst, and the periods over 50 us; "empty_period_us": the mean of the
// same paced loop run after it with no engine block, the part of each
// reading that is the clock's and the loop's own.
void BM_ZamPacedIdleBlocks(benchmark::State& state)
{
    constexpr float kRate = 44100.0f;
    constexpr uint32_t kHostFrames = 512;
    constexpr int kPeriods = 600;
    Engine engine(kRate);
    if (!engine.LoadZone(1))
    {
        state.SkipWithError("the sample never sounded");
        return;
    }
    // Five seconds of silence, past every tail.
    for (int i = 0; i < 5000; ++i)
        engine.Block();
    std::vector<double> periodSeconds;
    periodSeconds.reserve(kPeriods);
    const std::chrono::duration<double> period(static_cast<double>(kHostFrames) / kRate);
    const auto periodSteps = std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    for (auto _ : state)
    {
        periodSeconds.clear();
        std::thread audio(
            [&]
            {
                uint32_t carried = 0;
                auto due = std::chrono::steady_clock::now();
                for (int n = 0; n < kPeriods; ++n)
                {
                    const double before = ThreadCpuSeconds();
                    // The engine blocks that end in this period.
                    carried += kHostFrames;
                    while (carried >= engine.Frames())
                    {
                        engine.Block();
                        carried -= engine.Frames();
                    }
                    periodSeconds.push_back(ThreadCpuSeconds() - before);
                    due += periodSteps;
                    std::this_thread::sleep_until(due);
                }
            });
        audio.join();
        double total = 0.0;
        for (const double seconds : periodSeconds)
            total += seconds;
        state.SetIterationTime(total);
    }
    double emptySeconds = 0.0;
    std::thread loop(
        [&]
        {
            auto due = std::chrono::steady_clock::now();
            for (int n = 0; n < kPeriods; ++n)
            {
                const double before = ThreadCpuSeconds();
                emptySeconds += ThreadCpuSeconds() - before;
                due += periodSteps;
                std::this_thread::sleep_until(due);
            }
        });
    loop.join();
    if (periodSeconds.empty())
        return;
    double total = 0.0;
    for (const double seconds : periodSeconds)
        total += seconds;
    std::vector<double> sorted = periodSeconds;
    std::sort(sorted.begin(), sorted.end());
    state.counters["thread_mean_us"] = total * 1e6 / static_cast<double>(periodSeconds.size());
    state.counters["thread_median_us"] = sorted[sorted.size() / 2] * 1e6;
    state.counters["thread_worst_us"] = sorted.back() * 1e6;
    state.counters["blocks_over_50us"] = static_cast<double>(
        std::count_if(sorted.begin(), sorted.end(), [](double seconds) { return seconds > 50e-6; }));
    state.counters["empty_period_us"] = emptySeconds * 1e6 / kPeriods;
    Report(state, engine);
}
BENCHMARK(BM_ZamPacedIdleBlocks)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every zone playing its reverb slot and the global chain on reverb, delay
// and compressor; arguments rate and routing (0 serial, 1 parallel).
void BM_ZamWorstCaseEffects(benchmark::State& state)
{
    Engine engine(static_cast<float>(state.range(0)));
    const auto reverb = static_cast<float>(Velkaro::Processor::KeyboardZoneFX::kReverb);
    const float zoneTypes = static_cast<float>(Velkaro::Processor::KeyboardZoneFX::kNumTypes - 1);
    const uint32_t zoneSlotType =
        KeyboardZone::MemberOffset(KeyboardZone::kEffect) + Velkaro::Processor::KeyboardZoneFX::OwnIndex(0);
    for (uint32_t zone = 1; zone <= Zam::kZoneCount; ++zone)
    {
        if (!engine.LoadZone(zone))
        {
            state.SkipWithError("the sample never sounded");
            return;
        }
        engine.Set(Tables::ZoneFlatIndex(zone, zoneSlotType), reverb / zoneTypes);
    }
    const uint32_t effects = Zam::kMemberOffsets[Zam::kEffects];
    const uint32_t types[3] = {FXVariant::kReverb, FXVariant::kDelay, FXVariant::kCompressor};
    for (uint32_t slot = 0; slot < FXContainer::kNumSlots; ++slot)
        engine.Set(effects + FXContainer::SlotIndex(slot, FXVariant::OwnIndex(FXVariant::kModuleType)),
                   static_cast<float>(types[slot]) / static_cast<float>(FXVariant::kTypeCount - 1));
    engine.Set(effects + FXContainer::OwnIndex(FXContainer::kEnable), 1.0f);
    engine.Set(effects + FXContainer::OwnIndex(FXContainer::kRouting), static_cast<float>(state.range(1)));
    const VelkaroMIDIPacket chord[3] = {MakeMidiPacket(0x90, 60, 100), MakeMidiPacket(0x90, 64, 100),
                                        MakeMidiPacket(0x90, 67, 100)};
    engine.Block(chord, 3);
    for (int i = 0; i < 200; ++i)
        engine.Block();
    for (auto _ : state)
        engine.Block();
    Report(state, engine);
}
BENCHMARK(BM_ZamWorstCaseEffects)
    ->ArgsProduct({{44100, 96000, 192000}, {0, 1}})
    ->ArgNames({"rate", "routing"})
    ->Unit(benchmark::kMicrosecond);

// A preset load as the plug-in delivers it: all 12529 member parameters set
// inside one engine block, then that block and the next rendered. The time
// is for the sets and both blocks together.
void BM_ZamPresetLoad(benchmark::State& state)
{
    Engine engine(static_cast<float>(state.range(0)));
    ZamProcessor& processor = engine.Processor();
    float value = 0.3f;
    for (auto _ : state)
    {
        processor.BeginBlock();
        for (uint32_t index = 0; index < Zam::kMemberParameterCount; ++index)
            processor.SetParameter(index, value);
        processor.EndParameterChanges();
        engine.Render();
        engine.Block();
        value = value == 0.3f ? 0.6f : 0.3f;
    }
    Report(state, engine);
}
BENCHMARK(BM_ZamPresetLoad)->Arg(44100)->Arg(96000)->ArgName("rate")->Unit(benchmark::kMicrosecond);

} // namespace
