// tavorin-enginedemo: plays a short arpeggiated chord progression through
// the engine library into a stereo WAV file, to hear the engine without a
// plug-in host.
//
//   tavorin-enginedemo <path to libzamProcessor.so> [output.wav]
//
// The library is opened the way the plug-in opens it (its one exported
// entry, a factory, a generation-5 processor) and driven block by block at
// 44.1 kHz and 120 BPM. The instrument's sample, a decaying harmonic tone,
// is generated into a scratch folder that is removed afterwards. The output
// (default "demo.wav") is written beside its target and renamed over it.
// Prints one line per channel: "channel <n> peak <linear> rms <linear>".
#include "engine/processor/ProcessorBlockInputs.h"
#include "engine/processor/ProcessorFactoryInterface.h"

#include <dlfcn.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace Velkaro::Processor;

constexpr float kRate = 44100.0f;
constexpr float kTempo = 120.0f;
constexpr uint8_t kRootNote = 57; // the sample's pitch, A3 (220 Hz)
constexpr double kSampleHz = 220.0;
constexpr double kSampleSeconds = 2.5;

// Flat indices of the engine's parameters the demo sets.
constexpr uint32_t kArpRateSynced = 23; // twelve lengths: 1 bar .. 1/64 bar
constexpr uint32_t kArpMidiSync = 21;
constexpr uint32_t kZoneFirst = 39; // zone 1, local index 0
constexpr uint32_t kFx1ModuleType = 11855 + 217;
constexpr uint32_t kFxEnable = 12528;
constexpr uint32_t kArpSeqMode = 12591;
constexpr uint32_t kArpMode = 12593; // seven patterns
constexpr uint32_t kMasterVolume = 12595;
constexpr uint32_t kMasterTune = 12596;
constexpr uint32_t kMasterTranspose = 12597;

constexpr uint32_t Zone1(uint32_t local)
{
    return kZoneFirst + local;
}
constexpr uint32_t kZoneFilterFreq = 0;
constexpr uint32_t kZoneFilterEnvS = 4;
constexpr uint32_t kZoneVcaEnvS = 8;
constexpr uint32_t kZoneVcaEnvR = 9;
constexpr uint32_t kZoneVcaAmp = 101;
constexpr uint32_t kZoneVcaPan = 102;
constexpr uint32_t kZoneSamplePath = 1421;
constexpr uint32_t kZoneHighNote = 1423;
constexpr uint32_t kZoneHighVel = 1427;
constexpr uint32_t kZoneRootNote = 1430;
constexpr uint32_t kZonePolyphony = 1436;

constexpr float Step(uint32_t step, uint32_t count)
{
    return static_cast<float>(step) / static_cast<float>(count - 1);
}

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A scratch folder under the system's temporary folder, removed at the end.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavorin-enginedemo-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw Failure("cannot create a scratch folder");
        mPath = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path File(const std::string& name) const { return mPath / name; }

private:
    std::filesystem::path mPath;
};

// Writes interleaved frames; the file appears under `path` only when it is
// complete.
void WriteWav(const std::filesystem::path& path, const std::vector<float>& interleaved, int channels,
              int rate, int format)
{
    const std::filesystem::path temporary = path.string() + ".part";
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw Failure("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
    const int closed = sf_close(file);
    if (written != frames || closed != 0)
    {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw Failure("cannot write " + path.string());
    }
    std::filesystem::rename(temporary, path);
}

// Mono: the first six harmonics of 220 Hz, 1/n each, the higher ones dying
// faster, under a short attack and an exponential decay.
std::vector<float> HarmonicTone()
{
    const auto frames = static_cast<std::size_t>(kSampleSeconds * kRate);
    std::vector<float> tone(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double x = 0.0;
        for (int n = 1; n <= 6; ++n)
            x += std::sin(2.0 * std::numbers::pi * kSampleHz * n * t) / n * std::exp(-t * (1.2 + 0.8 * n));
        const double attack = std::min(1.0, t / 0.004);
        tone[i] = static_cast<float>(0.45 * attack * x);
    }
    return tone;
}

class Engine
{
public:
    explicit Engine(const std::string& library)
    {
        mHandle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            throw Failure(std::string("cannot open the engine library: ") + dlerror());
        auto entry = reinterpret_cast<ProcessorFactoryEntry>(dlsym(mHandle, kProcessorFactoryEntryName));
        if (entry == nullptr)
            throw Failure("the engine library has no entry " + std::string(kProcessorFactoryEntryName));
        mFactory = entry();
        if (mFactory == nullptr)
            throw Failure("the engine library handed out no factory");
        mOwned = mFactory->CreateProcessor();
        mProcessor = dynamic_cast<IProcessor_V5*>(mOwned);
        if (mProcessor == nullptr)
            throw Failure("the engine library made no processor of generation 5");
        const ProcessSetup setup{kRate};
        if (!mProcessor->Init(nullptr))
            throw Failure("the processor refused Init");
        mFrames = mProcessor->GetBlockSize(kRate);
        if (!mProcessor->SetUp(&setup))
            throw Failure("the processor refused SetUp");
        mLeft.assign(mFrames, 0.0f);
        mRight.assign(mFrames, 0.0f);
    }

    ~Engine()
    {
        if (mProcessor != nullptr)
            mProcessor->Terminate();
        delete mOwned;
        delete mFactory;
        if (mHandle != nullptr)
            dlclose(mHandle);
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    uint32_t Frames() const { return mFrames; }

    void Set(uint32_t index, float value) { mChanges.emplace_back(index, value); }
    void Midi(uint8_t status, uint8_t note, uint8_t velocity)
    {
        mEvents.push_back(Velkaro::Processor::MakeMidiPacket(status, note, velocity));
    }

    void SetSamplePath(const std::string& path)
    {
        uint32_t size = static_cast<uint32_t>(path.size());
        if (!mProcessor->SetParameterData(Zone1(kZoneSamplePath), path.data(), &size))
            throw Failure("the engine refused the sample path " + path);
    }

    // One engine block; its frames are appended to `out` (interleaved) when
    // given.
    void Block(std::vector<float>* out)
    {
        FeedBlockInputs(*mProcessor, mChanges, mEvents);
        float* outputs[2] = {mLeft.data(), mRight.data()};
        VelkaroProcessData data{};
        data.mOutputs = outputs;
        data.mOutputChannelCount = 2;
        data.mFrameCount = mFrames;
        data.mSampleRate = kRate;
        data.mTempo = kTempo;
        data.mPlaying = 1;
        data.mSongPosition = static_cast<float>(mQuarters);
        mProcessor->Process(&data);
        mQuarters += static_cast<double>(mFrames) / kRate * kTempo / 60.0;
        mLastPeak = 0.0f;
        for (uint32_t i = 0; i < mFrames; ++i)
        {
            mLastPeak = std::max({mLastPeak, std::fabs(mLeft[i]), std::fabs(mRight[i])});
            if (out != nullptr)
            {
                out->push_back(mLeft[i]);
                out->push_back(mRight[i]);
            }
        }
    }

    float LastPeak() const { return mLastPeak; }

private:
    void* mHandle = nullptr;
    IProcessorFactory* mFactory = nullptr;
    IProcessor* mOwned = nullptr;
    IProcessor_V5* mProcessor = nullptr;
    uint32_t mFrames = 0;
    double mQuarters = 0.0;
    float mLastPeak = 0.0f;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    QueuedParameterChanges mChanges;
    QueuedMidiEvents mEvents;
};

uint32_t BlocksFor(const Engine& engine, double seconds)
{
    return static_cast<uint32_t>(std::ceil(seconds * kRate / engine.Frames()));
}

// Zone 1 over the whole keyboard with the tone at its own pitch, in tune,
// open filter, full sustain and a short release; up to 32 voices.
void SetUpInstrument(Engine& engine)
{
    engine.Set(kMasterVolume, 1.0f);
    engine.Set(kMasterTune, 0.5f);      // 440 Hz
    engine.Set(kMasterTranspose, 0.5f); // no transposition
    engine.Set(Zone1(kZoneHighNote), 1.0f);
    engine.Set(Zone1(kZoneHighVel), 1.0f);
    engine.Set(Zone1(kZoneRootNote), Step(kRootNote, 128));
    engine.Set(Zone1(kZonePolyphony), 1.0f);
    engine.Set(Zone1(kZoneFilterFreq), 1.0f);
    engine.Set(Zone1(kZoneFilterEnvS), 1.0f);
    engine.Set(Zone1(kZoneVcaEnvS), 1.0f);
    engine.Set(Zone1(kZoneVcaEnvR), 0.3f);
    engine.Set(Zone1(kZoneVcaAmp), 0.55f);
    engine.Set(Zone1(kZoneVcaPan), 0.5f);
    engine.Block(nullptr);
}

// The sample loads on the engine's loader thread; a note struck before it
// arrived plays nothing, so a probe note is struck until one sounds (at
// most 10 s), then left to die away. None of this is recorded.
void WaitForSample(Engine& engine)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        engine.Midi(0x90, kRootNote, 100);
        for (uint32_t i = 0; i < 20; ++i)
        {
            engine.Block(nullptr);
            if (engine.LastPeak() > 1e-3f)
            {
                engine.Midi(0x80, kRootNote, 0);
                for (uint32_t b = BlocksFor(engine, 3.0); b > 0; --b)
                    engine.Block(nullptr);
                return;
            }
        }
        engine.Midi(0x80, kRootNote, 0);
        engine.Block(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw Failure("the engine did not load the demo sample within 10 s");
}

// Four chords of one bar each (2 s at 120 BPM), arpeggiated up and down in
// sixteenths through the global reverb, then the tail.
std::vector<float> PlayPhrase(Engine& engine)
{
    engine.Set(kFxEnable, 1.0f);
    engine.Set(kFx1ModuleType, Step(1, 12)); // reverb
    engine.Set(kArpSeqMode, 1.0f);
    engine.Set(kArpMidiSync, 1.0f);
    engine.Set(kArpRateSynced, Step(7, 12)); // 1/16 bar
    engine.Set(kArpMode, Step(5, 7));        // up and down
    engine.Block(nullptr);

    const std::vector<std::vector<uint8_t>> chords = {
        {57, 60, 64, 69}, // A minor
        {53, 57, 60, 65}, // F major
        {48, 55, 60, 64}, // C major
        {55, 59, 62, 67}, // G major
    };
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(12.0 * kRate) * 2);
    for (const std::vector<uint8_t>& chord : chords)
    {
        for (uint8_t note : chord)
            engine.Midi(0x90, note, 100);
        for (uint32_t b = BlocksFor(engine, 2.0); b > 0; --b)
            engine.Block(&out);
        for (uint8_t note : chord)
            engine.Midi(0x80, note, 0);
    }
    for (uint32_t b = BlocksFor(engine, 3.0); b > 0; --b)
        engine.Block(&out);
    return out;
}

int Run(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help")
    {
        std::cerr << "usage: tavorin-enginedemo <path to libzamProcessor.so> [output.wav]\n";
        return 2;
    }
    const std::filesystem::path output = argc == 3 ? argv[2] : "demo.wav";

    ScratchFolder scratch;
    const std::filesystem::path sample = scratch.File("tone.wav");
    WriteWav(sample, HarmonicTone(), 1, static_cast<int>(kRate), SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    Engine engine(argv[1]);
    SetUpInstrument(engine);
    engine.SetSamplePath(sample.string());
    WaitForSample(engine);
    std::vector<float> audio = PlayPhrase(engine);

    float peak = 0.0f;
    for (float x : audio)
    {
        if (!std::isfinite(x))
            throw Failure("the engine rendered a value that is not a number");
        peak = std::max(peak, std::fabs(x));
    }
    // Kept below full scale: 16-bit samples would clip.
    constexpr float kCeiling = 0.89f; // -1 dBFS
    if (peak > kCeiling)
        for (float& x : audio)
            x *= kCeiling / peak;
    WriteWav(output, audio, 2, static_cast<int>(kRate), SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    for (int channel = 0; channel < 2; ++channel)
    {
        double channelPeak = 0.0;
        double sum = 0.0;
        for (std::size_t i = static_cast<std::size_t>(channel); i < audio.size(); i += 2)
        {
            channelPeak = std::max(channelPeak, static_cast<double>(std::fabs(audio[i])));
            sum += static_cast<double>(audio[i]) * audio[i];
        }
        const double rms = audio.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(audio.size() / 2));
        std::printf("channel %d peak %.4f rms %.4f\n", channel, channelPeak, rms);
    }
    std::printf("wrote %s: %.2f s, stereo, %d Hz, 16 bit\n", output.c_str(),
                static_cast<double>(audio.size() / 2) / kRate, static_cast<int>(kRate));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception& error)
    {
        std::cerr << "tavorin-enginedemo: " << error.what() << '\n';
        return 1;
    }
}
