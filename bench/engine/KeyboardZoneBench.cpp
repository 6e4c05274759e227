// Cost of keyboard zones: voices sounding a looped sample through the whole
// voice chain (player, DAC stage, filter, amplifier, envelopes, LFO and
// modulation matrix), the mix, a pass-through effect slot and the meters,
// one engine block per iteration at the common host rates.
//
// Counters: "ns_per_voice_sample" is the time per voice and output frame;
// "realtime_factor" is seconds of audio rendered per second of CPU (above 1
// is faster than real time, for the zones measured).
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/voices/KeyboardZoneImpl.h"
#include "tests/engine/voices/ZoneEffectStandIn.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

namespace Tables = Velkaro::Processor::KeyboardZoneTables;
using Zone = Velkaro::Processor::KeyboardZoneT<voices_test::ZoneEffectStandIn>;
using Velkaro::dsp::EngineEvent;
using Velkaro::dsp::EngineEventQueue;
using Velkaro::dsp::ProcessBlock;

// A zone at rate with `voices` notes sounding a looped sample, settled past
// its attack; the block it runs is sized for the rate. With `offGrid` the
// notes arrive at frames spread over the block, so every voice's output is
// shifted and carried into the next block.
struct SoundingZone
{
    SoundingZone(float rate, uint32_t voices, bool offGrid = false)
        : zone(std::make_unique<Zone>("KeyboardZone1")), frames(Velkaro::dsp::GetEngineBlockSize(rate)),
          out(2, frames)
    {
        zone->SetSampleRate(rate);
        outputs[0] = out.GetChannel(0);
        outputs[1] = out.GetChannel(1);

        const auto own = [&](uint32_t index, float plain)
        { zone->SetParameterPlain(Zone::OwnIndex(index), plain); };
        own(Tables::kHighNote, 127.0f);
        own(Tables::kHighVel, 127.0f);
        own(Tables::kRootNote, 69.0f);
        own(Tables::kDACMode, 1.0f);
        own(Tables::kPolyphony, 10.0f);
        own(Tables::kLoop, 1.0f);
        zone->SetParameter(8, 1.0f);        // "VCAEnvS"
        zone->SetParameter(0, 0.8f);        // "FilterFreq"
        zone->SetParameter(15, 0.2f);       // "Vibrato"
        zone->SetParameterPlain(101, 0.0f); // amplifier at 0 dB
        zone->SetParameter(102, 0.5f);

        // Two seconds of a 440 Hz sine, looped by the players.
        Velkaro::simd::AlignedFloatVector sine(88200);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / 44100.0));
        zone->GetPlainManager().SetData(0, std::make_shared<Velkaro::dsp::SampleData>(
                                               std::move(sine), Velkaro::dsp::SampleDescription{}, 44100.0f));

        block.mOutputs = outputs;
        block.mNumOutputs = 2;
        block.mNumFrames = frames;
        block.mEventsIn = &events;
        zone->Process(block); // takes the sample
        for (uint8_t n = 0; n < voices; ++n)
            events.Push(EngineEvent{Velkaro::dsp::kEngineEventMidi, 0, 0x90, static_cast<uint8_t>(40 + n),
                                    100, static_cast<uint8_t>(offGrid ? (1 + 7 * n) % frames : 0)});
        zone->Process(block);
        events.Clear();
        for (uint32_t i = 0; i < 200; ++i)
            zone->Process(block);
    }

    std::unique_ptr<Zone> zone;
    uint32_t frames;
    Velkaro::dsp::AudioBuffer out;
    float* outputs[2] = {};
    EngineEventQueue events;
    ProcessBlock block;
};

void ReportVoiceChain(benchmark::State& state, double voices, uint32_t frames, float rate)
{
    state.counters["ns_per_voice_sample"] = benchmark::Counter(
        voices * frames * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(frames) / rate, benchmark::Counter::kIsIterationInvariantRate);
}

// Second argument 1: the notes arrived off the block grid.
void BM_FullZoneBlock(benchmark::State& state)
{
    const auto rate = static_cast<float>(state.range(0));
    SoundingZone sounding(rate, 32, state.range(1) != 0);
    if (sounding.zone->GetSoundingCount() != 32)
        state.SkipWithError("not every voice sounds");

    for (auto _ : state)
    {
        sounding.zone->Process(sounding.block);
        benchmark::DoNotOptimize(sounding.outputs[0][0]);
    }
    ReportVoiceChain(state, 32.0, sounding.frames, rate);
}

// The whole voice chain for 1, 8, 32 or 256 sounding voices. Up to 32 voices
// sound in one zone; 256 are all eight zones of the synth with 32 each, run
// one after another in one block as the synth runs them. "realtime_factor"
// is then for all of them together.
void BM_VoiceChain(benchmark::State& state)
{
    constexpr uint32_t kVoicesPerZone = 32;
    const auto rate = static_cast<float>(state.range(0));
    const auto voices = static_cast<uint32_t>(state.range(1));
    const uint32_t zoneCount = voices > kVoicesPerZone ? voices / kVoicesPerZone : 1;
    const uint32_t perZone = voices > kVoicesPerZone ? kVoicesPerZone : voices;
    std::vector<std::unique_ptr<SoundingZone>> zones;
    for (uint32_t z = 0; z < zoneCount; ++z)
        zones.push_back(std::make_unique<SoundingZone>(rate, perZone));
    uint32_t sounding = 0;
    for (const auto& zone : zones)
        sounding += zone->zone->GetSoundingCount();
    if (sounding != voices)
        state.SkipWithError("not every voice sounds");

    for (auto _ : state)
    {
        for (const auto& zone : zones)
        {
            zone->zone->Process(zone->block);
            benchmark::DoNotOptimize(zone->outputs[0][0]);
        }
    }
    ReportVoiceChain(state, voices, zones.front()->frames, rate);
}

BENCHMARK(BM_FullZoneBlock)->ArgsProduct({{44100, 48000, 96000}, {0, 1}});
BENCHMARK(BM_VoiceChain)->ArgsProduct({{44100, 48000, 96000}, {1, 8, 32, 256}});

} // namespace
