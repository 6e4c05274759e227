// Cost of the arpeggiator's engine block: three held keys stepping at a
// tempo-synced and at a free rate, one engine block per iteration at the
// common host rates. Its clock steps every frame so that each step starts
// its note at its own frame.
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/EngineEventQueue.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/voices/Arpeggiator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{

using Velkaro::dsp::EngineEvent;
using Velkaro::dsp::EngineEventQueue;
using Velkaro::engine::Arpeggiator;

void BM_ArpeggiatorBlock(benchmark::State& state)
{
    const auto rate = static_cast<float>(state.range(0));
    const bool synced = state.range(1) != 0;
    auto arp = std::make_unique<Arpeggiator>("ArpSeq");
    arp->SetSampleRate(rate);
    arp->SetParameterPlain(Arpeggiator::kOffOn, 1.0f);
    arp->SetParameterPlain(Arpeggiator::kOctaveRange, 2.0f);
    arp->SetParameterPlain(Arpeggiator::kMidiSync, synced ? 1.0f : 0.0f);
    arp->SetParameterPlain(Arpeggiator::kRateSynced, 6.0f);
    arp->SetParameterPlain(Arpeggiator::kRateUnSynced, 9.0f);

    float* inputs[1] = {nullptr};
    EngineEventQueue in;
    EngineEventQueue out;
    Velkaro::dsp::ProcessBlock block;
    block.mInputs = inputs;
    block.mNumInputs = 1;
    block.mEventsIn = &in;
    block.mEventsOut = &out;
    block.mTempo = 120.0f;
    block.mNumFrames = Velkaro::dsp::GetEngineBlockSize(rate);
    for (const uint8_t note : {60, 64, 67})
    {
        EngineEvent event{};
        event.mKind = Velkaro::dsp::kEngineEventMidi;
        event.mStatus = 0x90;
        event.mData1 = note;
        event.mData2 = 100;
        in.Push(event);
    }
    arp->Process(block);
    in.Clear();
    for (auto _ : state)
    {
        out.Clear();
        arp->Process(block);
        benchmark::DoNotOptimize(out.mCount);
    }
}

BENCHMARK(BM_ArpeggiatorBlock)
    ->ArgsProduct({{44100, 96000}, {0, 1}})
    ->ArgNames({"rate", "synced"})
    ->Unit(benchmark::kNanosecond);

} // namespace
