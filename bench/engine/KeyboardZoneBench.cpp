// Cost of a full keyboard zone: 32 voices sounding a looped sample through
// the whole voice chain, the mix, a pass-through effect slot and the meters,
// one engine block per iteration at the common host rates.
//
// Counters: "ns_per_voice_sample" is the time per voice and output frame;
// "realtime_factor" is seconds of audio rendered per second of CPU (above 1
// is faster than real time, for this one zone).
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/voices/KeyboardZone.h"
#include "tests/engine/voices/ZoneEffectStandIn.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace
{

namespace Tables = Velkaro::Processor::KeyboardZoneTables;
using Zone = Velkaro::Processor::KeyboardZoneT<voices_test::ZoneEffectStandIn>;
using Velkaro::dsp::EngineEvent;
using Velkaro::dsp::EngineEventQueue;
using Velkaro::dsp::ProcessBlock;

void BM_FullZoneBlock(benchmark::State& state)
{
    const auto rate = static_cast<float>(state.range(0));
    auto zone = std::make_unique<Zone>("KeyboardZone1");
    zone->SetSampleRate(rate);
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    Velkaro::dsp::AudioBuffer out(2, frames);
    float* outputs[2] = {out.GetChannel(0), out.GetChannel(1)};

    const auto own = [&](uint32_t index, float plain) { zone->SetParameterPlain(Zone::OwnIndex(index), plain); };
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
    zone->GetPlainManager().SetData(
        0, std::make_shared<Velkaro::dsp::SampleData>(std::move(sine), Velkaro::dsp::SampleDescription{}, 44100.0f));

    EngineEventQueue events;
    ProcessBlock block;
    block.mOutputs = outputs;
    block.mNumOutputs = 2;
    block.mNumFrames = frames;
    block.mEventsIn = &events;
    zone->Process(block); // takes the sample
    for (uint8_t n = 0; n < 32; ++n)
        events.Push(EngineEvent{Velkaro::dsp::kEngineEventMidi, 0, 0x90, static_cast<uint8_t>(40 + n), 100, 0});
    zone->Process(block);
    events.Clear();
    for (uint32_t i = 0; i < 200; ++i)
        zone->Process(block);
    if (zone->GetSoundingCount() != 32)
        state.SkipWithError("not every voice sounds");

    for (auto _ : state)
    {
        zone->Process(block);
        benchmark::DoNotOptimize(outputs[0][0]);
    }
    const double voiceSamples = 32.0 * frames;
    state.counters["ns_per_voice_sample"] =
        benchmark::Counter(voiceSamples * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(frames) / rate, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_FullZoneBlock)->Arg(44100)->Arg(48000)->Arg(96000);

} // namespace
