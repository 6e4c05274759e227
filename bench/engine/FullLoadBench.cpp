// The engine under full voice load, driven through its processor as the
// plug-in drives it: every loaded zone holds 32 sounding voices (looped
// sample, modelled DAC stage, filter, amplifier, envelopes, per-voice LFO),
// with or without the LFO routes, with or without the global effects
// (reverb, delay and compressor). One iteration is one engine block.
//
// Counters: "voices" sounding, "ns_voice_sample" the block's time per voice
// and output frame, "realtime_x" seconds of audio rendered per second,
// "core_pct" the share of one core the stream needs.
//
// BM_ReferenceSampleSynth renders the same kind of load (sustained notes,
// reverb and chorus off) through a plain sample-playback synthesizer from
// the system, bound at run time, so that the ratio between the two is
// measured in the same run on the same machine. It skips itself when the
// library or its sound font is missing; it is a yardstick only, never part
// of the product.
#include "dsplib/framework/EngineBlockSize.h"
#include "engine/fx/FXContainer.h"
#include "engine/processor/DsplibProcessor.h"
#include "engine/processor/ProcessorBlockInputs.h"
#include "engine/processor/SynthOwnParameters.h"
#include "engine/processor/Zam.h"
#include "engine/processor/ZamProcessorFactory.h"
#include "engine/voices/KeyboardZoneTables.h"
#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/TempRoot.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::Processor;
namespace LoadTables = Velkaro::Processor::KeyboardZoneTables;
namespace LoadOwn = Velkaro::Processor::SynthOwnParameters;
using Velkaro::engine::FXContainer;
using Velkaro::engine::FXVariant;
using FullLoadProcessor = DsplibProcessor<Zam>;

// Loads looped samples into a complete engine, holds enough keys to fill every loaded zone, and
// times blocks once the voices have settled. Parameter changes and notes are queued and reach the
// engine with the next block, so setup steps take effect only when a block runs. A failed load or
// a wrong voice count skips the run instead of reporting a misleading figure. The reference
// synthesizer goes through the same stages of setup, warm-up and timing, and both report through
// one function so that their counters compare directly.
constexpr uint32_t kFullLoadVoicesPerZone = 32;

// A one-second loop of a bright tone (eight harmonics), root A3.
const std::string& FullLoadSamplePath()
{
    // The static initializer writes the file on the first call only; later runs in the same
    // process reuse it, and the returned reference stays valid until exit.
    static const std::string path = []
    {
        const std::filesystem::path root = Velkaro::Testing::ProgramTempRoot("tavorin-fullload");
        const std::string file = (root / "bright.wav").string();
        voices_test::WriteBrightToneLoop(file, 0.2);
        return file;
    }();
    return path;
}

// Lets the unique_ptr own the processor by its interface type, while FullLoadEngine keeps a second
// pointer of the concrete type.
struct FullLoadDeleter
{
    void operator()(IProcessor* processor) const { delete processor; }
};

// One processor with its output buffers and input queues. mData holds the address of the member
// mOutputs, so an object has to stay where it was constructed.
class FullLoadEngine
{
public:
    explicit FullLoadEngine(float rate) : mProcessor(CreateZamProcessor()), mRate(rate)
    {
        // An unchecked downcast: it relies on CreateZamProcessor building a DsplibProcessor<Zam>.
        // The concrete type is needed for GetSynth.
        mEngine = static_cast<FullLoadProcessor*>(mProcessor.get());
        mEngine->Init(nullptr);
        const ProcessSetup setup{rate};
        mEngine->SetUp(&setup);
        // The block length depends on the rate, so it is asked for after SetUp and then fixes the
        // size of both output buffers.
        mFrames = mEngine->GetBlockSize(rate);
        mLeft.assign(mFrames, 0.0f);
        mRight.assign(mFrames, 0.0f);
        // These pointers stay good because the vectors are never resized after this point.
        mOutputs[0] = mLeft.data();
        mOutputs[1] = mRight.data();
        mData.mOutputs = mOutputs;
        mData.mOutputChannelCount = 2;
        mData.mFrameCount = mFrames;
        mData.mSampleRate = rate;
        mData.mTempo = 120.0f;
        mData.mPlaying = 1;
    }

    uint32_t Frames() const { return mFrames; }
    float Rate() const { return mRate; }

    // Only queues the change; nothing reaches the engine until Block runs.
    void Set(uint32_t index, float value) { mChanges.emplace_back(index, value); }
    void Note(uint8_t status, uint8_t note, uint8_t velocity)
    {
        mEvents.push_back(MakeMidiPacket(status, note, velocity));
    }

    // Hands the queued changes and notes over before rendering, so they apply to this very block.
    // The output lands in mLeft and mRight.
    void Block()
    {
        FeedBlockInputs(*mEngine, mChanges, mEvents);
        mEngine->Process(&mData);
    }

    // Zones 1..zones play the loop over the whole keyboard, 32 voices each.
    bool LoadZones(uint32_t zones, bool lfoRoutes)
    {
        // The synth's own parameters are numbered after those of all its members, hence the
        // offset.
        Set(Zam::kMemberParameterCount + LoadOwn::kMasterVolume, 0.8f);
        for (uint32_t zone = 1; zone <= zones; ++zone)
        {
            // Turns a zone record into a flat index. The bare numbers further down go to
            // ZoneFlatIndex directly, without OwnIndex.
            const auto own = [&](uint32_t record)
            { return LoadTables::ZoneFlatIndex(zone, KeyboardZone::OwnIndex(record)); };
            Set(own(LoadTables::kHighNote), 1.0f);
            Set(own(LoadTables::kHighVel), 1.0f);
            // Note 57 is A3, the root of the sample, given as a fraction of the MIDI range: 57 /
            // 127 is about 0.449.
            Set(own(LoadTables::kRootNote), 57.0f / 127.0f);
            Set(own(LoadTables::kLoop), 1.0f);
            Set(own(LoadTables::kPolyphony), 1.0f);
            Set(LoadTables::ZoneFlatIndex(zone, 0), 0.7f); // filter cutoff
            Set(LoadTables::ZoneFlatIndex(zone, 1), 0.5f); // resonance
            Set(LoadTables::ZoneFlatIndex(zone, 8), 1.0f); // amplifier sustain
            Set(LoadTables::ZoneFlatIndex(zone, 101), 0.5f);
            if (lfoRoutes)
            {
                Set(LoadTables::ZoneFlatIndex(zone, 10), 0.4f); // LFO rate
                Set(LoadTables::ZoneFlatIndex(zone, 15), 0.2f); // vibrato
                Set(LoadTables::ZoneFlatIndex(zone, 18), 0.5f); // LFO to filter
            }
            const std::string& path = FullLoadSamplePath();
            uint32_t size = static_cast<uint32_t>(path.size());
            // Unlike the parameters, the path is passed at once and not queued. The size goes by
            // pointer, so it needs a variable of its own.
            mEngine->SetParameterData(LoadTables::ZoneSamplePathDataIndex(zone), path.data(), &size);
        }
        // The sample may take a while to arrive, so the engine is polled for up to 20 seconds.
        // Blocks must keep running meanwhile, since they also deliver the changes queued above.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Block();
            // With zero zones this stays true, so the empty-engine row returns after a single
            // block.
            bool all = true;
            // GetZone counts from 0, while the flat indices above count zones from 1. No note has
            // been sent yet, so a zone that is no longer silent is taken to have its sample.
            for (uint32_t zone = 0; zone < zones; ++zone)
                all = all && !mEngine->GetSynth().GetZone(zone).IsSilent();
            if (all)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Reached only on timeout; the caller then skips the benchmark.
        return false;
    }

    // Assigns one effect type to each slot, so kNumSlots must not exceed the three entries of
    // types. Dividing by kTypeCount - 1 spreads the types over 0 to 1: with five types, for
    // example, type 2 would become 0.5. The closing Block delivers the changes.
    void GlobalEffects()
    {
        const uint32_t effects = Zam::kMemberOffsets[Zam::kEffects];
        const uint32_t types[3] = {FXVariant::kReverb, FXVariant::kDelay, FXVariant::kCompressor};
        for (uint32_t slot = 0; slot < FXContainer::kNumSlots; ++slot)
            Set(effects + FXContainer::SlotIndex(slot, FXVariant::OwnIndex(FXVariant::kModuleType)),
                static_cast<float>(types[slot]) / static_cast<float>(FXVariant::kTypeCount - 1));
        Set(effects + FXContainer::OwnIndex(FXContainer::kEnable), 1.0f);
        Block();
    }

    // Adds up all zones, not just the loaded ones, so a voice in an unexpected zone also upsets
    // the caller's check.
    uint32_t Sounding()
    {
        uint32_t count = 0;
        for (uint32_t zone = 0; zone < Zam::kZoneCount; ++zone)
            count += mEngine->GetSynth().GetZone(zone).GetSoundingCount();
        return count;
    }

private:
    // Owns the processor; mEngine points to the same object and must not be deleted.
    std::unique_ptr<IProcessor, FullLoadDeleter> mProcessor;
    FullLoadProcessor* mEngine = nullptr;
    float mRate;
    uint32_t mFrames = 0;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float* mOutputs[2] = {};
    VelkaroProcessData mData{};
    QueuedParameterChanges mChanges;
    QueuedMidiEvents mEvents;
};

void ReportLoad(benchmark::State& state, uint32_t voices, uint32_t frames, float rate)
{
    const double audioSeconds = static_cast<double>(frames) / rate;
    using C = benchmark::Counter;
    state.counters["voices"] = voices;
    state.counters["ns_voice_sample"] =
        C(1e-9 * static_cast<double>(voices) * frames, C::kIsIterationInvariantRate | C::kInvert);
    state.counters["realtime_x"] = C(audioSeconds, C::kIsIterationInvariantRate);
    state.counters["core_pct"] = C(audioSeconds / 100.0, C::kIsIterationInvariantRate | C::kInvert);
}

// Arguments: rate, zones, global effects (0/1), LFO routes (0/1).
void BM_FullVoiceLoad(benchmark::State& state)
{
    const auto rate = static_cast<float>(state.range(0));
    const auto zones = static_cast<uint32_t>(state.range(1));
    FullLoadEngine engine(rate);
    if (!engine.LoadZones(zones, state.range(3) != 0))
    {
        state.SkipWithError("a zone never took its sample");
        return;
    }
    // Switched on before the warm-up, so the effects are already running on signal when timing
    // starts.
    if (state.range(2) != 0)
        engine.GlobalEffects();
    // Keys 40 to 71 are 32 different notes, and each zone spans the keyboard, so every key starts
    // one voice per zone: 256 with eight zones. No note-off follows, so they stay held.
    for (uint8_t v = 0; v < kFullLoadVoicesPerZone; ++v)
        engine.Note(0x90, static_cast<uint8_t>(40 + v), 100);
    // Gets envelopes past their start; at 44.1 kHz, 400 blocks of 44 frames are about 0.4 seconds.
    for (int i = 0; i < 400; ++i)
        engine.Block();
    const uint32_t voices = engine.Sounding();
    // The per-voice figure is only meaningful at the intended load, so a missing or extra voice
    // ends the run.
    if (voices != zones * kFullLoadVoicesPerZone)
    {
        state.SkipWithError("not every voice sounds");
        return;
    }
    for (auto _ : state)
        engine.Block();
    ReportLoad(state, voices, engine.Frames(), rate);
}
// The one-zone and eight-zone rows together separate the cost per voice from the fixed cost, which
// the row with no zones shows alone.
BENCHMARK(BM_FullVoiceLoad)
    ->ArgNames({"rate", "zones", "fx", "lfo"})
    ->Args({48000, 8, 0, 0})
    ->Args({48000, 8, 0, 1})
    ->Args({96000, 8, 0, 0})
    ->Args({96000, 8, 0, 1})
    ->Args({44100, 8, 0, 0})
    ->Args({48000, 1, 0, 0})
    ->Args({48000, 1, 0, 1})
    ->Args({48000, 8, 1, 0})
    ->Args({96000, 8, 1, 0})
    ->Args({48000, 1, 1, 0})
    ->Args({48000, 0, 0, 0})
    ->Unit(benchmark::kMicrosecond);

// The system's sample-playback synthesizer through its C interface.
class ReferenceSampleSynth
{
public:
    ReferenceSampleSynth()
    {
        // Opened once per process and never closed: the library's own
        // dependencies register types that a second load would register again.
        static void* const library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        // All instances share the one static handle; the member is what Bind looks symbols up in.
        mLibrary = library;
        if (mLibrary == nullptr)
            return;
        // The signatures are written by hand with void* for the library's opaque types. The
        // compiler cannot check them, so they must match the C interface exactly.
        mNewSettings = Bind<void* (*)()>("new_fluid_settings");
        mSetNum = Bind<int (*)(void*, const char*, double)>("fluid_settings_setnum");
        mSetInt = Bind<int (*)(void*, const char*, int)>("fluid_settings_setint");
        mNewSynth = Bind<void* (*)(void*)>("new_fluid_synth");
        mLoadFont = Bind<int (*)(void*, const char*, int)>("fluid_synth_sfload");
        mProgram = Bind<int (*)(void*, int, int)>("fluid_synth_program_change");
        mNoteOn = Bind<int (*)(void*, int, int, int)>("fluid_synth_noteon");
        mWrite = Bind<int (*)(void*, int, void*, int, int, void*, int, int)>("fluid_synth_write_float");
        mActive = Bind<int (*)(void*)>("fluid_synth_get_active_voice_count");
        mDeleteSynth = Bind<void (*)(void*)>("delete_fluid_synth");
        mDeleteSettings = Bind<void (*)(void*)>("delete_fluid_settings");
    }

    // The synth goes first because it still uses the settings. The null checks cover an object
    // whose Open was not called or stopped halfway.
    ~ReferenceSampleSynth()
    {
        if (mSynth != nullptr)
            mDeleteSynth(mSynth);
        if (mSettings != nullptr)
            mDeleteSettings(mSettings);
    }

    // A copy would delete the same synth and settings twice.
    ReferenceSampleSynth(const ReferenceSampleSynth&) = delete;
    ReferenceSampleSynth& operator=(const ReferenceSampleSynth&) = delete;

    // Call once per object, before any of the methods below. Whatever was created before a failure
    // is kept and freed by the destructor.
    bool Open(double rate, int polyphony, const std::string& font)
    {
        if (!mBound || !std::filesystem::exists(font))
            return false;
        mSettings = mNewSettings();
        // Settings have to be complete before the synth is created from them.
        mSetNum(mSettings, "synth.sample-rate", rate);
        mSetInt(mSettings, "synth.polyphony", polyphony);
        mSetInt(mSettings, "synth.reverb.active", 0);
        mSetInt(mSettings, "synth.chorus.active", 0);
        // One core keeps the rendering on the calling thread, where it is timed.
        mSetInt(mSettings, "synth.cpu-cores", 1);
        mSynth = mNewSynth(mSettings);
        // The font is loaded only if the synth exists; a negative result from the load means
        // failure.
        return mSynth != nullptr && mLoadFont(mSynth, font.c_str(), 1) >= 0;
    }

    void Program(int channel, int program) { mProgram(mSynth, channel, program); }
    void NoteOn(int channel, int key, int velocity) { mNoteOn(mSynth, channel, key, velocity); }
    // Offset 0 and step 1 for each side write two separate buffers instead of one interleaved one.
    void Write(float* left, float* right, int frames) { mWrite(mSynth, frames, left, 0, 1, right, 0, 1); }
    int ActiveVoices() { return mActive(mSynth); }

private:
    // A single missing symbol clears mBound for good, and Open then refuses to start.
    template <class F> F Bind(const char* name)
    {
        void* symbol = dlsym(mLibrary, name);
        if (symbol == nullptr)
            mBound = false;
        return reinterpret_cast<F>(symbol);
    }

    void* mLibrary = nullptr;
    bool mBound = true;
    void* mSettings = nullptr;
    void* mSynth = nullptr;
    void* (*mNewSettings)() = nullptr;
    int (*mSetNum)(void*, const char*, double) = nullptr;
    int (*mSetInt)(void*, const char*, int) = nullptr;
    void* (*mNewSynth)(void*) = nullptr;
    int (*mLoadFont)(void*, const char*, int) = nullptr;
    int (*mProgram)(void*, int, int) = nullptr;
    int (*mNoteOn)(void*, int, int, int) = nullptr;
    int (*mWrite)(void*, int, void*, int, int, void*, int, int) = nullptr;
    int (*mActive)(void*) = nullptr;
    void (*mDeleteSynth)(void*) = nullptr;
    void (*mDeleteSettings)(void*) = nullptr;
};

// Arguments: rate, notes held (spread over eight channels, a sustained
// string-ensemble program, whose notes use one or two voices each).
void BM_ReferenceSampleSynth(benchmark::State& state)
{
    const auto rate = static_cast<float>(state.range(0));
    const auto notes = static_cast<int>(state.range(1));
    ReferenceSampleSynth synth;
    // At most 256 notes of two voices each need 512, so a limit of 1024 leaves no reason to steal
    // voices.
    if (!synth.Open(rate, 1024, "/usr/share/sounds/sf2/FluidR3_GM.sf2"))
    {
        state.SkipWithError("the reference synthesizer or its sound font is not installed");
        return;
    }
    for (int channel = 0; channel < 8; ++channel)
        synth.Program(channel, 48);
    // Notes go round the eight channels, and the key rises by two after each round, so no channel
    // gets the same key twice. Note 9 is key 39 on channel 1; note 255 is key 99 on channel 7.
    for (int n = 0; n < notes; ++n)
        synth.NoteOn(n % 8, 36 + (n / 8) * 2 + (n % 8) % 2, 100);
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    // The same number of warm-up blocks as in the engine's benchmark.
    for (int i = 0; i < 400; ++i)
        synth.Write(left.data(), right.data(), static_cast<int>(frames));
    // Asked of the synth rather than derived from notes, since a note may use one voice or two.
    const int voices = synth.ActiveVoices();
    for (auto _ : state)
        synth.Write(left.data(), right.data(), static_cast<int>(frames));
    ReportLoad(state, static_cast<uint32_t>(voices), frames, rate);
}
// Voice counts differ from the engine's rows, so ns_voice_sample is the figure to compare.
BENCHMARK(BM_ReferenceSampleSynth)
    ->ArgNames({"rate", "notes"})
    ->Args({48000, 128})
    ->Args({48000, 256})
    ->Args({96000, 256})
    ->Unit(benchmark::kMicrosecond);

} // namespace
