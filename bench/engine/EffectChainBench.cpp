// Cost of the effect slots per engine block, against the block's real-time
// budget: the global chain with its most expensive effects (reverb, delay,
// compressor) serial and parallel, one zone slot on its reverb, and both
// together as one engine block runs them. Arguments: rate in Hz, then the
// chain's routing (0 serial, 1 parallel) where it applies. The counter
// "budget_us" is the block's duration in real time.
//
// BM_InstanceEffectSlotsSetUp is what one instance's slots (the global chain
// and the eight zones' slots) cost to build and to size for a rate, every
// type of every slot included: the share of an instance's start-up that
// effect buffers take.
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/fx/FXContainer.h"
#include "engine/fx/KeyboardZoneFX.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>

namespace
{

using Velkaro::dsp::AudioBuffer;
using Velkaro::dsp::ProcessBlock;
using Velkaro::engine::FXContainer;
using Velkaro::engine::FXVariant;
using Velkaro::Processor::KeyboardZoneFX;

template <class Slot> float TypeValue(uint32_t type)
{
    return (static_cast<float>(type) + 0.5f) / static_cast<float>(Slot::kNumTypes);
}

// Noise on the audio channels, so no denormal tails distort the figures;
// modulation channels connected with a small constant.
struct EffectChainChannels
{
    EffectChainChannels(uint32_t inputs, uint32_t frames)
        : in(inputs, frames), out(2, frames), table(inputs, nullptr)
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (uint32_t ch = 0; ch < inputs; ++ch)
        {
            for (uint32_t i = 0; i < frames; ++i)
                in.GetChannel(ch)[i] = ch < 2 ? noise(random) : 0.1f;
            in.SetConnected(ch, ch >= 2);
        }
        table[0] = in.GetChannel(0);
        table[1] = in.GetChannel(1);
        block.mInputs = table.data();
        block.mOutputs = out.GetChannels();
        block.mNumInputs = inputs;
        block.mNumOutputs = 2;
        block.mNumFrames = frames;
    }

    void ConnectAll()
    {
        for (uint32_t ch = 2; ch < in.GetNumChannels(); ++ch)
            table[ch] = in.GetChannel(ch);
    }

    AudioBuffer in;
    AudioBuffer out;
    std::vector<float*> table;
    ProcessBlock block;
};

std::unique_ptr<FXContainer> WorstCaseChain(float rate, int64_t routing)
{
    auto chain = std::make_unique<FXContainer>();
    chain->SetSampleRate(rate);
    chain->SetParameter(FXContainer::OwnIndex(FXContainer::kEnable), 1.0f);
    chain->SetParameter(FXContainer::OwnIndex(FXContainer::kRouting), static_cast<float>(routing));
    const uint32_t types[3] = {FXVariant::kReverb, FXVariant::kDelay, FXVariant::kCompressor};
    for (uint32_t k = 0; k < 3; ++k)
    {
        chain->SetParameter(FXContainer::SlotIndex(k, FXVariant::OwnIndex(FXVariant::kModuleType)),
                            TypeValue<FXVariant>(types[k]));
        chain->SetParameter(FXContainer::SlotIndex(k, FXVariant::OwnIndex(FXVariant::kDryWet)), 0.5f);
    }
    // A long, fed-back echo and a busy reverb tail.
    chain->SetParameter(FXContainer::SlotIndex(0, FXVariant::TypeOffset(FXVariant::kReverb) + 3), 0.8f);
    chain->SetParameter(FXContainer::SlotIndex(1, FXVariant::TypeOffset(FXVariant::kDelay)), 0.8f);
    chain->SetParameter(FXContainer::SlotIndex(1, FXVariant::TypeOffset(FXVariant::kDelay) + 1), 0.7f);
    return chain;
}

std::unique_ptr<KeyboardZoneFX> ReverbZoneSlot(float rate)
{
    auto slot = std::make_unique<KeyboardZoneFX>("FX");
    slot->SetSampleRate(rate);
    slot->SetParameter(KeyboardZoneFX::OwnIndex(KeyboardZoneFX::kModuleType),
                       TypeValue<KeyboardZoneFX>(KeyboardZoneFX::kReverb));
    slot->SetParameter(KeyboardZoneFX::OwnIndex(KeyboardZoneFX::kDryWet), 0.5f);
    slot->SetParameter(KeyboardZoneFX::TypeOffset(KeyboardZoneFX::kReverb) + 3, 0.8f);
    return slot;
}

void Report(benchmark::State& state, float rate, uint32_t frames)
{
    state.counters["budget_us"] = 1.0e6 * static_cast<double>(frames) / static_cast<double>(rate);
    state.counters["frames"] = static_cast<double>(frames);
}

void BM_GlobalChainWorstCase(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    auto chain = WorstCaseChain(rate, state.range(1));
    EffectChainChannels channels(FXContainer::kNumInputs, frames);
    channels.ConnectAll();
    for (auto _ : state)
    {
        chain->Process(channels.block);
        benchmark::DoNotOptimize(channels.out.GetChannel(0)[0]);
    }
    Report(state, rate, frames);
}

void BM_ZoneSlotReverb(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    auto slot = ReverbZoneSlot(rate);
    EffectChainChannels channels(KeyboardZoneFX::kNumInputs, frames);
    channels.table[2] = channels.in.GetChannel(2); // the zone's modulation row; private ones absent
    for (auto _ : state)
    {
        slot->Process(channels.block);
        benchmark::DoNotOptimize(channels.out.GetChannel(0)[0]);
    }
    Report(state, rate, frames);
}

// One engine block's effects: a zone slot on its reverb feeding the
// worst-case global chain.
void BM_EngineBlockEffects(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    auto slot = ReverbZoneSlot(rate);
    auto chain = WorstCaseChain(rate, state.range(1));
    EffectChainChannels zone(KeyboardZoneFX::kNumInputs, frames);
    zone.table[2] = zone.in.GetChannel(2);
    EffectChainChannels global(FXContainer::kNumInputs, frames);
    global.ConnectAll();
    global.table[0] = zone.out.GetChannel(0);
    global.table[1] = zone.out.GetChannel(1);
    for (auto _ : state)
    {
        slot->Process(zone.block);
        chain->Process(global.block);
        benchmark::DoNotOptimize(global.out.GetChannel(0)[0]);
    }
    Report(state, rate, frames);
}

void BM_InstanceEffectSlotsSetUp(benchmark::State& state)
{
    constexpr std::size_t kZones = 8;
    const float rate = static_cast<float>(state.range(0));
    for (auto _ : state)
    {
        auto chain = std::make_unique<FXContainer>();
        std::array<std::unique_ptr<KeyboardZoneFX>, kZones> zones;
        for (auto& zone : zones)
            zone = std::make_unique<KeyboardZoneFX>("FX");
        chain->SetSampleRate(rate);
        for (auto& zone : zones)
            zone->SetSampleRate(rate);
        benchmark::DoNotOptimize(chain->GetBlockLength());
        state.PauseTiming();
        chain.reset();
        for (auto& zone : zones)
            zone.reset();
        state.ResumeTiming();
    }
}

void RatesAndRoutings(benchmark::internal::Benchmark* b)
{
    for (const int64_t rate : {44100, 96000, 192000})
        for (const int64_t routing : {0, 1})
            b->Args({rate, routing});
}

BENCHMARK(BM_GlobalChainWorstCase)->Apply(RatesAndRoutings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoneSlotReverb)->Arg(44100)->Arg(96000)->Arg(192000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineBlockEffects)->Apply(RatesAndRoutings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstanceEffectSlotsSetUp)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond);

} // namespace
