// Cost of the reverb, compressor, low-pass gate and tube per engine block
// (44 frames at 44.1 kHz, 96 at 96 kHz, 192 at 192 kHz), noise in.

#include "bench/dsplib/NoiseBlock.h"
#include "dsplib/effects/Compressor.h"
#include "dsplib/effects/LowPassGate.h"
#include "dsplib/effects/Reverb.h"
#include "dsplib/effects/Tube.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

namespace
{

using namespace Velkaro::dsp;

using Bench = bench::NoiseBlock;

// Run times only the Process call. Each benchmark first sets an effect's parameters and sample
// rate, builds a noise block for the same rate, then hands both to Run, so setup stays out of the
// measurement. The same block is fed on every iteration while the effect keeps its internal state
// from one call to the next.
void Run(benchmark::State& state, Module& effect, Bench& b)
{
    for (auto _ : state)
    {
        effect.Process(b.block);
        // Marks an output sample as used, so the compiler cannot drop the work that produced it.
        benchmark::DoNotOptimize(b.out.GetChannel(0)[0]);
    }
    // One item is one engine block, not one frame.
    state.SetItemsProcessed(state.iterations());
    // Block length changes with the rate, so times need this figure to be compared: 44 frames at
    // 44100 Hz last about 0.998 ms, 192 at 192000 Hz exactly 1 ms.
    state.counters["frames"] = b.frames;
}

float RateOf(const benchmark::State& state)
{
    // Relies on every registration in this file putting the rate first in its arguments.
    return static_cast<float>(state.range(0));
}

// Arguments: rate, early reflections on.
void BM_ReverbBlock(benchmark::State& state)
{
    Reverb reverb("Dattorro");
    reverb.SetParameterPlain(Reverb::kWet, 0.4f);
    reverb.SetParameterPlain(Reverb::kEarlyON, static_cast<float>(state.range(1)));
    reverb.SetParameterPlain(Reverb::kEarlyMix, 0.3f);
    reverb.SetParameterPlain(Reverb::kEarlySize, 100.0f);
    // This index comes from DattorroCore but goes through the reverb's own setter, so both enums
    // must share one numbering.
    reverb.SetParameterPlain(DattorroCore::kDecay, 0.7f);
    reverb.SetSampleRate(RateOf(state));
    Bench b(Reverb::kNumInputs, 2, RateOf(state));
    Run(state, reverb, b);
}
// The two 44100 rows differ only in the early reflections, so their difference is what those cost.
BENCHMARK(BM_ReverbBlock)
    ->ArgNames({"rate", "early"})
    ->Args({44100, 0})
    ->Args({44100, 1})
    ->Args({96000, 1})
    ->Args({192000, 1});

// Arguments: rate, soft knee width.
void BM_CompressorBlock(benchmark::State& state)
{
    Compressor comp("Compressor");
    comp.SetParameterPlain(Compressor::kWet, 1.0f);
    comp.SetParameterPlain(Compressor::kThreshold, -20.0f);
    comp.SetParameterPlain(Compressor::kRatio, 4.0f);
    comp.SetParameterPlain(Compressor::kAttack, 5.0f);
    comp.SetParameterPlain(Compressor::kRelease, 100.0f);
    comp.SetParameterPlain(Compressor::kKneeWidth, static_cast<float>(state.range(1)));
    comp.SetParameterPlain(Compressor::kMakeup, 1.0f);
    comp.SetSampleRate(RateOf(state));
    Bench b(Compressor::kNumInputs, 2, RateOf(state));
    Run(state, comp, b);
}
BENCHMARK(BM_CompressorBlock)
    ->ArgNames({"rate", "knee"})
    ->Args({44100, 6})
    ->Args({96000, 6})
    ->Args({192000, 6});

// Arguments: rate, mode.
void BM_LowPassGateBlock(benchmark::State& state)
{
    LowPassGate gate;
    gate.SetParameterPlain(LowPassGate::kMode, static_cast<float>(state.range(1)));
    gate.SetParameterPlain(LowPassGate::kLevelAmount, 0.8f);
    gate.SetParameterPlain(LowPassGate::kLevelOffset, 0.2f);
    gate.SetSampleRate(RateOf(state));
    Bench b(LowPassGate::kNumInputs, 2, RateOf(state));
    // Done once, after the block is built and before timing; Run itself never writes the inputs.
    b.Modulate(LowPassGate::kGateInput, 0.6f);
    Run(state, gate, b);
}
BENCHMARK(BM_LowPassGateBlock)
    ->ArgNames({"rate", "mode"})
    ->Args({44100, 0})
    ->Args({44100, 2})
    ->Args({96000, 2})
    ->Args({192000, 2});

// Argument: rate.
void BM_TubeBlock(benchmark::State& state)
{
    Tube tube;
    tube.SetParameterPlain(Tube::kThresh, -0.3f);
    tube.SetParameterPlain(Tube::kDrive, 8.0f);
    tube.SetSampleRate(RateOf(state));
    // The output count comes from the effect's own constant here, where the other benchmarks pass
    // 2.
    Bench b(Tube::kNumInputs, Tube::kNumOutputs, RateOf(state));
    Run(state, tube, b);
}
BENCHMARK(BM_TubeBlock)->ArgName("rate")->Arg(44100)->Arg(96000)->Arg(192000);

} // namespace
