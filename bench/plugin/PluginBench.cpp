// The plug-in as a host drives it, against the engine library alone:
// the cost of one 512-frame host block at 48 kHz with 32 voices sounding
// through the plug-in and through the engine driven directly (the engine
// demo's way), instantiation up to the first processed block, and applying
// a full preset as host state. Counters: "peak" shows that the measured
// block really sounded, "engine_blocks" how many engine blocks one host
// block takes. BM_PluginOverheadOverEngineAlone times both in one loop and
// gives the plug-in's overhead as "overhead_pct" of the medians.
#include "engine/processor/ProcessorBlockInputs.h"
#include "engine/processor/ProcessorFactoryInterface.h"
#include "tests/integration/validator/BundleHost.h"

#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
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

// The bundle's resources folder, beside its binary folder.
std::filesystem::path BundleResources()
{
    return std::filesystem::path(TAVORIN_PRODUCT_BINARY_PATH).parent_path().parent_path() / "Resources";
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

    // The engine index of every parameter name.
    std::map<std::string, uint32_t> Names()
    {
        std::map<std::string, uint32_t> names;
        const uint32_t count = mProcessor->GetParameterCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            ParameterInfo info{};
            uint32_t id = 0;
            if (mProcessor->GetParameterInfo(i, &id, &info))
                names.emplace(std::string(info.mName, strnlen(info.mName, sizeof(info.mName))), id);
        }
        return names;
    }

    // The contents' default of every engine parameter, as a new instance
    // hands them to its engine: "defaultvalnorm", or "default_item" over
    // the count of the parameter's items.
    std::size_t ApplyContentDefaults()
    {
        std::ifstream file(BundleResources() / "Tavorin.xml", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::map<std::string, uint32_t> names = Names();
        const auto attribute = [](const std::string& tag, const std::string& key) -> std::string
        {
            const std::string marker = " " + key + "=\"";
            const auto at = tag.find(marker);
            if (at == std::string::npos)
                return {};
            const auto start = at + marker.size();
            return tag.substr(start, tag.find('"', start) - start);
        };
        std::size_t applied = 0;
        for (auto at = text.find("<param "); at != std::string::npos; at = text.find("<param ", at + 1))
        {
            const auto close = text.find('>', at);
            if (close == std::string::npos)
                break;
            const std::string tag = text.substr(at, close - at);
            const auto found = names.find(attribute(tag, "name"));
            if (found == names.end())
                continue;
            float value = 0.0f;
            if (const std::string norm = attribute(tag, "defaultvalnorm"); !norm.empty())
                value = std::strtof(norm.c_str(), nullptr);
            else if (const std::string item = attribute(tag, "default_item"); !item.empty())
            {
                const auto end = tag.back() == '/' ? close : text.find("</param>", close);
                std::size_t items = 0;
                for (auto i = text.find("<item ", close); i != std::string::npos && i < end;
                     i = text.find("<item ", i + 1))
                    ++items;
                if (items < 2)
                    continue;
                value = std::strtof(item.c_str(), nullptr) / static_cast<float>(items - 1);
            }
            else
                continue;
            Set(found->second, value);
            ++applied;
        }
        return applied;
    }

    // What the plug-in hands its engine for a state: the contents' defaults
    // (a state leaves out what sits at its default), then every value the
    // state's text archive holds under an engine parameter's name (entries
    // "<length> <name> <value>", a sample path as "<length> <path>"), then
    // the preset-loading marker raised and lowered.
    std::size_t ApplyPluginState(const std::vector<char>& state)
    {
        ApplyContentDefaults();
        const std::map<std::string, uint32_t> names = Names();
        std::vector<std::string> tokens;
        std::string token;
        for (const char c : state)
        {
            if (c == ' ' || c == '\n')
            {
                tokens.push_back(token);
                token.clear();
            }
            else
                token += c;
        }
        tokens.push_back(token);
        std::size_t applied = 0;
        for (std::size_t i = 0; i + 2 < tokens.size(); ++i)
        {
            char* end = nullptr;
            const long length = std::strtol(tokens[i].c_str(), &end, 10);
            if (end == tokens[i].c_str() || *end != '\0' || length <= 0 ||
                tokens[i + 1].size() != static_cast<std::size_t>(length))
                continue;
            const auto found = names.find(tokens[i + 1]);
            if (found == names.end())
                continue;
            if (tokens[i + 1].ends_with("_SamplePath"))
            {
                if (i + 3 < tokens.size() && tokens[i + 2] != "0")
                {
                    // A saved path is relative to the bundle's resources.
                    std::string path = tokens[i + 3];
                    if (!path.empty() && path.front() != '/')
                        path = (BundleResources() / path).string();
                    uint32_t size = static_cast<uint32_t>(path.size());
                    mProcessor->SetParameterData(found->second, path.data(), &size);
                    ++applied;
                }
                continue;
            }
            const float value = std::strtof(tokens[i + 2].c_str(), &end);
            if (end == tokens[i + 2].c_str() || *end != '\0')
                continue;
            Set(found->second, value);
            ++applied;
            i += 2;
        }
        applied += ApplySampleRecords(state, names);
        if (const auto marker = names.find("PresetLoading"); marker != names.end())
        {
            Set(marker->second, 1.0f);
            Set(marker->second, 0.0f);
        }
        return applied;
    }
    // A zone's sample is kept in the state as a sample record,
    // "<length> KeyboardZone<N>_UserSample <bytes> <record>", which names
    // the file under the bundle's samples folder; the plug-in hands its
    // engine that file's full path as the zone's "SamplePath". The path is
    // the record's first run of printable characters holding a '/' after
    // the record's archive header.
    std::size_t ApplySampleRecords(const std::vector<char>& state,
                                   const std::map<std::string, uint32_t>& names)
    {
        const std::string text(state.begin(), state.end());
        const std::string marker = "_UserSample ";
        const std::string header = "serialization::archive";
        const std::filesystem::path samples = BundleResources() / "Samples";
        std::size_t applied = 0;
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
        {
            const auto nameStart = text.rfind(' ', at);
            if (nameStart == std::string::npos)
                continue;
            const auto found = names.find(text.substr(nameStart + 1, at - nameStart - 1) + "_SamplePath");
            const char* sizeText = text.c_str() + at + marker.size();
            char* end = nullptr;
            const long size = std::strtol(sizeText, &end, 10);
            if (found == names.end() || end == sizeText || *end != ' ' || size <= 0)
                continue;
            const std::string record =
                text.substr(static_cast<std::size_t>(end + 1 - text.c_str()), static_cast<std::size_t>(size));
            const auto body = record.find(header);
            if (body == std::string::npos)
                continue;
            std::string relative;
            std::string run;
            for (std::size_t i = body + header.size(); i <= record.size() && relative.empty(); ++i)
            {
                const char c = i < record.size() ? record[i] : '\0';
                if (c >= 32 && c < 127)
                    run += c;
                else if (run.find('/') != std::string::npos)
                    relative = run;
                else
                    run.clear();
            }
            const std::filesystem::path file = samples / relative;
            std::error_code error;
            if (relative.empty() || !std::filesystem::is_regular_file(file, error))
                continue;
            const std::string full = file.string();
            uint32_t length = static_cast<uint32_t>(full.size());
            if (mProcessor->SetParameterData(found->second, full.data(), &length))
                ++applied;
        }
        return applied;
    }

    void Midi(uint8_t status, uint8_t note, uint8_t velocity)
    {
        mEvents.push_back(MakeMidiPacket(status, note, velocity));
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

// A host state holds only the values that differ from their defaults, so
// the engine is first given the factory preset a new instance starts from
// (which names its sample), then the state's own values. Each is an archive
// of "<length> <name> <value>" entries.
std::vector<char> InitialPluginState()
{
    std::vector<char> text;
    std::ifstream start(BundleResources() / "Presets" / "Tavorin" / "Factory" / "Basics" / "Init",
                        std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(start), std::istreambuf_iterator<char>());
    CVst3Instance instance;
    if (!instance.IsValid())
        return {};
    const std::vector<char> state = instance.GetState();
    text.push_back('\n');
    text.insert(text.end(), state.begin(), state.end());
    return text;
}

// The same preset as the plug-in's (its initial state, applied to the
// engine as the plug-in applies it) and the same 32 notes.
void BM_EngineAloneHostBlock32Voices(benchmark::State& state)
{
    const std::vector<char> preset = InitialPluginState();
    BenchEngine engine;
    const std::size_t applied = engine.ApplyPluginState(preset);
    if (applied == 0)
    {
        state.SkipWithError("the plug-in's state names no engine parameter");
        return;
    }
    engine.Block();
    // The sample arrives from the loader thread: wait for a probe note.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    float peak = 0.0f;
    while (peak < 1e-3f && std::chrono::steady_clock::now() < deadline)
    {
        engine.Midi(0x90, 60, 102);
        for (int i = 0; i < 20 && peak < 1e-3f; ++i)
            peak = engine.Block();
        engine.Midi(0x80, 60, 0);
        for (int i = 0; i < 400; ++i)
            engine.Block();
        peak = peak < 1e-3f ? 0.0f : peak;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (peak < 1e-3f)
    {
        state.SkipWithError("the engine never sounded (no sample loaded)");
        return;
    }
    for (const int pitch : VoicePitches())
        engine.Midi(0x90, static_cast<uint8_t>(pitch), 102);
    // As long as the plug-in side lets its notes settle (8 host blocks).
    uint32_t settle = 8 * kHostBlock;
    while (settle >= engine.Frames())
    {
        engine.Block();
        settle -= engine.Frames();
    }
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
    state.counters["values"] = static_cast<double>(applied);
    state.counters["engine_blocks"] =
        state.iterations() > 0 ? static_cast<double>(blocksRun) / static_cast<double>(state.iterations())
                               : 0.0;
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
        const SStereo out =
            instance.Render(kHostBlock * 8, kHostBlock, struck ? std::vector<Vst::Event>{} : notes);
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

// ---- both in one loop ----

// One host block straight through the plug-in's process(), with buffers,
// event list and parameter changes made once: what a host's audio thread
// does, without the test host's per-call copies.
class BareHostBlock
{
public:
    explicit BareHostBlock(CVst3Instance& instance) : mProcessor(instance.Processor())
    {
        mChannels[0] = mLeft.data();
        mChannels[1] = mRight.data();
        mBus.numChannels = 2;
        mBus.channelBuffers32 = mChannels;
        mContext.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        mContext.sampleRate = kBenchRate;
        mContext.tempo = 120.0;
        mData.processMode = Vst::kRealtime;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numSamples = kHostBlock;
        mData.numOutputs = 1;
        mData.outputs = &mBus;
        mData.inputEvents = &mEvents;
        mData.inputParameterChanges = &mChanges;
        mData.processContext = &mContext;
    }

    float Run()
    {
        mProcessor->process(mData);
        mContext.projectTimeSamples += kHostBlock;
        return std::max(std::fabs(mLeft[0]), std::fabs(mRight[kHostBlock - 1]));
    }

private:
    Vst::IAudioProcessor* mProcessor;
    std::array<float, kHostBlock> mLeft{};
    std::array<float, kHostBlock> mRight{};
    float* mChannels[2]{};
    Vst::AudioBusBuffers mBus{};
    Vst::ProcessContext mContext{};
    Velkaro::Vst3::EventList mEvents;
    Velkaro::Vst3::ParameterChanges mChanges{16, 16};
    Vst::ProcessData mData{};
};

double MedianOf(std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// The plug-in's overhead over the engine library alone, measured in one
// loop: each iteration times one 512-frame host block of each, in turns
// (the order swapped every iteration), both playing the plug-in's initial
// preset with the same 32 notes. Load on the machine then falls on both
// alike, and the medians ignore the blocks a busy machine interrupted.
// The iteration time is the plug-in's block.
void BM_PluginOverheadOverEngineAlone(benchmark::State& state)
{
    const std::vector<char> preset = InitialPluginState();
    BenchEngine engine;
    if (engine.ApplyPluginState(preset) == 0)
    {
        state.SkipWithError("the plug-in's state names no engine parameter");
        return;
    }
    CVst3Instance instance;
    if (!instance.IsValid() || !instance.Start(kBenchRate, kHostBlock) || !Strike32Voices(instance))
    {
        state.SkipWithError("the plug-in did not start or did not sound");
        return;
    }
    engine.Block();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    float probe = 0.0f;
    while (probe < 1e-3f && std::chrono::steady_clock::now() < deadline)
    {
        engine.Midi(0x90, 60, 102);
        for (int i = 0; i < 20 && probe < 1e-3f; ++i)
            probe = engine.Block();
        engine.Midi(0x80, 60, 0);
        for (int i = 0; i < 400; ++i)
            engine.Block();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (probe < 1e-3f)
    {
        state.SkipWithError("the engine never sounded (no sample loaded)");
        return;
    }
    for (const int pitch : VoicePitches())
        engine.Midi(0x90, static_cast<uint8_t>(pitch), 102);
    for (uint32_t settle = 8 * kHostBlock; settle >= engine.Frames(); settle -= engine.Frames())
        engine.Block();

    BareHostBlock plugin(instance);
    uint32_t pending = 0;
    const auto engineHostBlock = [&]
    {
        float peak = 0.0f;
        pending += kHostBlock;
        while (pending >= engine.Frames())
        {
            peak = std::max(peak, engine.Block());
            pending -= engine.Frames();
        }
        return peak;
    };
    std::vector<double> engineTimes;
    std::vector<double> pluginTimes;
    engineTimes.reserve(1u << 16);
    pluginTimes.reserve(1u << 16);
    float enginePeak = 0.0f;
    float pluginPeak = 0.0f;
    bool engineFirst = true;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            const bool runEngine = (turn == 0) == engineFirst;
            const auto start = std::chrono::steady_clock::now();
            if (runEngine)
                enginePeak = std::max(enginePeak, engineHostBlock());
            else
                pluginPeak = std::max(pluginPeak, plugin.Run());
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (runEngine)
                engineTimes.push_back(seconds);
            else
            {
                pluginTimes.push_back(seconds);
                state.SetIterationTime(seconds);
            }
        }
        engineFirst = !engineFirst;
    }
    const double engineMedian = MedianOf(engineTimes);
    const double pluginMedian = MedianOf(pluginTimes);
    state.counters["engine_us"] = engineMedian * 1e6;
    state.counters["plugin_us"] = pluginMedian * 1e6;
    state.counters["overhead_pct"] = engineMedian > 0.0 ? (pluginMedian / engineMedian - 1.0) * 100.0 : 0.0;
    state.counters["engine_peak"] = enginePeak;
    state.counters["plugin_peak"] = pluginPeak;
}
BENCHMARK(BM_PluginOverheadOverEngineAlone)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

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
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        instance.reset();
    }
}
BENCHMARK(BM_PluginInstantiationToFirstBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A full preset as host state: two states with every host parameter moved
// off its default, each to another value, applied to one instance in turn,
// so that every host value changes at every application.
std::vector<char> ShiftedState(double shift, std::size_t& moved)
{
    CVst3Instance source;
    if (!source.IsValid() || !source.Start(kBenchRate, kHostBlock))
        return {};
    std::vector<CVst3Instance::SParamPoint> points;
    for (const Vst::ParameterInfo& info : source.Parameters())
        if ((info.flags & Vst::ParameterInfo::kIsReadOnly) == 0 &&
            (info.flags & Vst::ParameterInfo::kIsProgramChange) == 0)
            points.push_back({info.id, 0, std::fmod(info.defaultNormalizedValue + shift, 1.0)});
    source.Render(kHostBlock, kHostBlock, {}, points);
    moved = points.size();
    return source.GetState();
}

void BM_PluginSetStateFullPreset(benchmark::State& state)
{
    std::size_t moved = 0;
    const std::vector<char> presets[2] = {ShiftedState(0.37, moved), ShiftedState(0.71, moved)};
    CVst3Instance target;
    if (!target.IsValid() || presets[0].empty() || presets[1].empty())
    {
        state.SkipWithError("the plug-in did not start");
        return;
    }
    tresult result = kResultOk;
    std::size_t turn = 0;
    for (auto _ : state)
    {
        result = target.SetState(presets[turn]);
        turn ^= 1u;
        benchmark::DoNotOptimize(result);
        if (result != kResultOk)
            break;
    }
    if (result != kResultOk)
        state.SkipWithError("the plug-in refused its own state");
    state.counters["state_bytes"] = static_cast<double>(presets[0].size());
    state.counters["parameters"] = static_cast<double>(moved);
}
BENCHMARK(BM_PluginSetStateFullPreset)->Unit(benchmark::kMillisecond);

} // namespace
