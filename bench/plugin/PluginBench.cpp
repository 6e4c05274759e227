// The plug-in as a host drives it, against the engine library alone:
// the cost of one 512-frame host block at 48 kHz with 32 voices sounding
// through the plug-in and through the engine driven directly (the engine
// demo's way), instantiation up to the first processed block, and applying
// a full preset as host state. Counters: "peak" shows that the measured
// block really sounded, "engine_blocks" how many engine blocks one host
// block takes.
#include "engine/processor/ProcessorBlockInputs.h"
#include "engine/processor/ProcessorFactoryInterface.h"
#include "tests/integration/validator/BundleHost.h"
#include "tests/support/TempRoot.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;
using namespace Velkaro::Processor;

constexpr double kBenchRate = 48000.0;
constexpr int kHostBlock = 512;
constexpr int kVoices = 32;

// 32 notes spread over four octaves from C2.
std::vector<int> VoicePitches()
{
    std::vector<int> pitches;
    for (int i = 0; i < kVoices; ++i)
        pitches.push_back(36 + (i * 47) / (kVoices - 1));
    return pitches;
}

// ---- the engine library alone ----

constexpr uint32_t kEngineZoneFirst = 39;
constexpr uint32_t kEngineMasterVolume = 12595;
constexpr uint32_t kEngineMasterTune = 12596;
constexpr uint32_t kEngineMasterTranspose = 12597;
constexpr uint32_t kEngineZoneFilterFreq = 0;
constexpr uint32_t kEngineZoneFilterEnvS = 4;
constexpr uint32_t kEngineZoneVcaEnvS = 8;
constexpr uint32_t kEngineZoneVcaAmp = 101;
constexpr uint32_t kEngineZoneSamplePath = 1421;
constexpr uint32_t kEngineZoneHighNote = 1423;
constexpr uint32_t kEngineZoneHighVel = 1427;
constexpr uint32_t kEngineZoneRootNote = 1430;
constexpr uint32_t kEngineZonePolyphony = 1436;

// A looped 220 Hz tone of one second as a 32-bit float WAV.
std::string WriteBenchTone()
{
    const std::filesystem::path path = Velkaro::Testing::ProgramTempRoot("tavorin-bench-plugin") / "tone.wav";
    const int rate = 48000;
    std::vector<float> samples(static_cast<size_t>(rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * static_cast<double>(i) / rate));
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 4);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3); // IEEE float
    u16(1);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(32);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return path.string();
}

class BenchEngine
{
public:
    BenchEngine()
    {
        mHandle = dlopen(TAVORIN_ENGINE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            throw std::runtime_error(dlerror());
        auto entry = reinterpret_cast<ProcessorFactoryEntry>(dlsym(mHandle, kProcessorFactoryEntryName));
        mFactory = entry();
        mOwned = mFactory->CreateProcessor();
        mProcessor = dynamic_cast<IProcessor_V5*>(mOwned);
        const ProcessSetup setup{static_cast<float>(kBenchRate)};
        mProcessor->Init(nullptr);
        mFrames = mProcessor->GetBlockSize(static_cast<float>(kBenchRate));
        mProcessor->SetUp(&setup);
        mLeft.assign(mFrames, 0.0f);
        mRight.assign(mFrames, 0.0f);
    }
    ~BenchEngine()
    {
        mProcessor->Terminate();
        delete mOwned;
        delete mFactory;
        dlclose(mHandle);
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    uint32_t Frames() const { return mFrames; }
    void Set(uint32_t index, float value) { mChanges.emplace_back(index, value); }
    void Midi(uint8_t status, uint8_t note, uint8_t velocity) { mEvents.push_back(MakeMidiPacket(status, note, velocity)); }
    void SetSample(const std::string& path)
    {
        uint32_t size = static_cast<uint32_t>(path.size());
        mProcessor->SetParameterData(kEngineZoneFirst + kEngineZoneSamplePath, path.data(), &size);
    }

    // One engine block, as the plug-in's mixer runs it.
    float Block()
    {
        FeedBlockInputs(*mProcessor, mChanges, mEvents);
        float* outputs[2] = {mLeft.data(), mRight.data()};
        VelkaroProcessData data{};
        data.mOutputs = outputs;
        data.mOutputChannelCount = 2;
        data.mFrameCount = mFrames;
        data.mSampleRate = static_cast<float>(kBenchRate);
        data.mTempo = 120.0f;
        data.mPlaying = 1;
        mProcessor->Process(&data);
        float peak = 0.0f;
        for (uint32_t i = 0; i < mFrames; ++i)
            peak = std::max({peak, std::fabs(mLeft[i]), std::fabs(mRight[i])});
        return peak;
    }

private:
    void* mHandle = nullptr;
    IProcessorFactory* mFactory = nullptr;
    IProcessor* mOwned = nullptr;
    IProcessor_V5* mProcessor = nullptr;
    uint32_t mFrames = 0;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    QueuedParameterChanges mChanges;
    QueuedMidiEvents mEvents;
};

void BM_EngineAloneHostBlock32Voices(benchmark::State& state)
{
    BenchEngine engine;
    engine.Set(kEngineMasterVolume, 1.0f);
    engine.Set(kEngineMasterTune, 0.5f);
    engine.Set(kEngineMasterTranspose, 0.5f);
    const uint32_t z = kEngineZoneFirst;
    engine.Set(z + kEngineZoneHighNote, 1.0f);
    engine.Set(z + kEngineZoneHighVel, 1.0f);
    engine.Set(z + kEngineZoneRootNote, 57.0f / 127.0f);
    engine.Set(z + kEngineZonePolyphony, 1.0f);
    engine.Set(z + kEngineZoneFilterFreq, 1.0f);
    engine.Set(z + kEngineZoneFilterEnvS, 1.0f);
    engine.Set(z + kEngineZoneVcaEnvS, 1.0f);
    engine.Set(z + kEngineZoneVcaAmp, 0.55f);
    engine.Block();
    engine.SetSample(WriteBenchTone());
    // The sample arrives from the loader thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    float peak = 0.0f;
    while (peak < 1e-3f && std::chrono::steady_clock::now() < deadline)
    {
        engine.Midi(0x90, 57, 100);
        for (int i = 0; i < 20 && peak < 1e-3f; ++i)
            peak = engine.Block();
        engine.Midi(0x80, 57, 0);
        for (int i = 0; i < 200; ++i)
            engine.Block();
        peak = peak < 1e-3f ? 0.0f : peak;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const int pitch : VoicePitches())
        engine.Midi(0x90, static_cast<uint8_t>(pitch), 100);
    for (int i = 0; i < 20; ++i)
        engine.Block();
    // Engine blocks are shorter than the host's and do not divide it: like
    // the plug-in's re-blocking, each host block runs the engine blocks
    // that its 512 frames complete, so the average covers exactly 512.
    uint32_t pending = 0;
    uint64_t blocksRun = 0;
    float lastPeak = 0.0f;
    for (auto _ : state)
    {
        pending += kHostBlock;
        while (pending >= engine.Frames())
        {
            lastPeak = std::max(lastPeak, engine.Block());
            pending -= engine.Frames();
            ++blocksRun;
        }
        benchmark::DoNotOptimize(lastPeak);
    }
    state.counters["peak"] = lastPeak;
    state.counters["engine_blocks"] =
        state.iterations() > 0 ? static_cast<double>(blocksRun) / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_EngineAloneHostBlock32Voices)->Unit(benchmark::kMicrosecond);

// ---- through the plug-in ----

// Strikes 32 notes into a started instance and lets them settle; false when
// the instance never sounds (its engine or samples missing).
bool Strike32Voices(CVst3Instance& instance)
{
    std::vector<Vst::Event> notes;
    for (const int pitch : VoicePitches())
        notes.push_back(NoteOn(pitch, 0.8f, 0));
    // The factory samples may still be loading: give the instance up to 10 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool sounding = false;
    bool struck = false;
    while (!sounding && std::chrono::steady_clock::now() < deadline)
    {
        const SStereo out = instance.Render(kHostBlock * 8, kHostBlock, struck ? std::vector<Vst::Event>{} : notes);
        struck = true;
        sounding = Peak(out.mLeft) > 1e-4f || Peak(out.mRight) > 1e-4f;
        if (!sounding)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return sounding;
}

void BM_PluginHostBlock32Voices(benchmark::State& state)
{
    CVst3Instance instance;
    if (!instance.IsValid() || !instance.Start(kBenchRate, kHostBlock))
    {
        state.SkipWithError("the plug-in did not start");
        return;
    }
    const bool sounding = Strike32Voices(instance);
    float peak = 0.0f;
    for (auto _ : state)
    {
        const SStereo out = instance.Render(kHostBlock, kHostBlock, {});
        peak = std::max(peak, Peak(out.mLeft));
        benchmark::DoNotOptimize(out.mLeft.data());
    }
    state.counters["peak"] = peak;
    state.counters["sounding"] = sounding ? 1 : 0;
}
BENCHMARK(BM_PluginHostBlock32Voices)->Unit(benchmark::kMicrosecond);

// Create + initialize + set up + activate + the first processed block.
void BM_PluginInstantiationToFirstBlock(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto instance = std::make_unique<CVst3Instance>();
        if (!instance->IsValid() || !instance->Start(kBenchRate, kHostBlock))
        {
            state.SkipWithError("the plug-in did not start");
            return;
        }
        const SStereo out = instance->Render(kHostBlock, kHostBlock, {});
        benchmark::DoNotOptimize(out.mLeft.data());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        instance.reset();
    }
}
BENCHMARK(BM_PluginInstantiationToFirstBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A full preset as host state: every parameter saved in state moved off its
// default, the state taken, then applied to another instance.
void BM_PluginSetStateFullPreset(benchmark::State& state)
{
    CVst3Instance source;
    CVst3Instance target;
    if (!source.IsValid() || !target.IsValid() || !source.Start(kBenchRate, kHostBlock))
    {
        state.SkipWithError("the plug-in did not start");
        return;
    }
    std::vector<CVst3Instance::SParamPoint> points;
    for (const Vst::ParameterInfo& info : source.Parameters())
        if ((info.flags & Vst::ParameterInfo::kIsReadOnly) == 0 && (info.flags & Vst::ParameterInfo::kIsProgramChange) == 0)
            points.push_back({info.id, 0, std::fmod(info.defaultNormalizedValue + 0.37, 1.0)});
    source.Render(kHostBlock, kHostBlock, {}, points);
    const std::vector<char> preset = source.GetState();
    tresult result = kResultOk;
    for (auto _ : state)
    {
        result = target.SetState(preset);
        benchmark::DoNotOptimize(result);
    }
    if (result != kResultOk)
        state.SkipWithError("the plug-in refused its own state");
    state.counters["state_bytes"] = static_cast<double>(preset.size());
    state.counters["parameters"] = static_cast<double>(points.size());
}
BENCHMARK(BM_PluginSetStateFullPreset)->Unit(benchmark::kMillisecond);

} // namespace
