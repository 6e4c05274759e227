// Cost of the effects per engine block (48 frames at 48 kHz), stereo noise in.

#include "bench/dsplib/NoiseBlock.h"
#include "dsplib/effects/BitCrusher.h"
#include "dsplib/effects/MultiModeBiquad.h"
#include "dsplib/effects/ParamEq.h"
#include "dsplib/effects/TubeScreamer808.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{

using namespace Velkaro::dsp;

// Each benchmark builds one effect, sets its parameters from the registered arguments and passes
// it to EffectRunBlocks, which sets this rate, builds the noise block and times Process alone. The
// effect and the block must agree on the rate, so both take it from this constant. Results count
// one item per engine block.
constexpr float kEffectRate = 48000.0f;

// The caller sets parameters first and leaves the sample rate to this helper. The input count
// varies by effect, while the output is always two channels.
template <class Effect> void EffectRunBlocks(benchmark::State& state, Effect& effect, uint32_t inputs)
{
    effect.SetSampleRate(kEffectRate);
    bench::NoiseBlock b(inputs, 2, kEffectRate);
    for (auto _ : state)
    {
        effect.Process(b.block);
        benchmark::DoNotOptimize(b.out.GetChannel(0)[0]);
    }
    state.SetItemsProcessed(state.iterations());
}

// Argument: stereo.
void BM_TubeScreamer808Block(benchmark::State& state)
{
    TubeScreamer808 pedal;
    pedal.SetParameter(TubeScreamer808::kDryWet, 1.0f);
    pedal.SetParameter(TubeScreamer808::kDrive, 0.7f);
    pedal.SetParameter(TubeScreamer808::kTone, 0.5f);
    pedal.SetParameter(TubeScreamer808::kLevel, 0.5f);
    pedal.SetParameter(TubeScreamer808::kStereo, state.range(0) != 0 ? 1.0f : 0.0f);
    EffectRunBlocks(state, pedal, TubeScreamer808::kNumInputs);
}
BENCHMARK(BM_TubeScreamer808Block)->ArgName("stereo")->Arg(0)->Arg(1);

// Arguments: stereo, downsample factor.
void BM_BitCrusherBlock(benchmark::State& state)
{
    BitCrusher crusher;
    crusher.SetParameterPlain(BitCrusher::kWet, 0.8f);
    crusher.SetParameterPlain(BitCrusher::kBitdepth, 6.0f);
    crusher.SetParameterPlain(BitCrusher::kDownsample, static_cast<float>(state.range(1)));
    crusher.SetParameterPlain(BitCrusher::kStereoBC, static_cast<float>(state.range(0)));
    EffectRunBlocks(state, crusher, BitCrusher::kNumInputs);
}
// Neighbouring rows change one thing at a time: the first two compare factor 1 with 8 in stereo,
// the last two compare stereo with mono at factor 8.
BENCHMARK(BM_BitCrusherBlock)->ArgNames({"stereo", "factor"})->Args({1, 1})->Args({1, 8})->Args({0, 8});

// Argument: mode (0 one-pole, 1/3 low-pass stages, 10 band-pass x3, 14 bell).
void BM_MultiModeBiquadBlock(benchmark::State& state)
{
    MultiModeBiquad filter("MultiModeBiquad");
    filter.SetParameterPlain(MultiModeBiquad::kMode, static_cast<float>(state.range(0)));
    filter.SetParameterPlain(MultiModeBiquad::kFreq, 1200.0f);
    filter.SetParameterPlain(MultiModeBiquad::kQ, 2.0f);
    filter.SetParameterPlain(MultiModeBiquad::kGaindB, 6.0f);
    filter.SetParameterPlain(MultiModeBiquad::kStereo, 1.0f);
    EffectRunBlocks(state, filter, MultiModeBiquad::kNumInputs);
}
// Frequency, Q and gain are the same in every row, so only the mode separates the timings.
BENCHMARK(BM_MultiModeBiquadBlock)->ArgName("mode")->Arg(0)->Arg(1)->Arg(3)->Arg(10)->Arg(14)->Arg(15);

// Arguments: sections on (the construction set, or all twelve), smoothing.
void BM_ParamEqBlock(benchmark::State& state)
{
    ParamEq eq("ParamEq");
    eq.SetParameterPlain(ParamEq::kLFShelvCutoff, 250.0f);
    eq.SetParameterPlain(ParamEq::kLFShelvGain, 4.0f);
    eq.SetParameterPlain(ParamEq::kHFShelvCutoff, 2500.0f);
    eq.SetParameterPlain(ParamEq::kHFShelvGain, -3.0f);
    for (uint32_t i = 0; i < ParamEq::kPeakCount; ++i)
    {
        // With the first argument at 0 the switches are left as the constructor set them; nothing
        // is turned off here. Adding i to the first peak's index needs the peaks' switches to be
        // numbered consecutively, and the same goes for cutoff, gain and bandwidth below.
        if (state.range(0) != 0)
            eq.SetParameter(ParamEq::kPeakOn1 + i, 1.0f);
        // Cutoffs grow with the square of the peak number: i = 0, 1, 2 give 100, 400 and 900 Hz.
        eq.SetParameterPlain(ParamEq::kPeakCutoff1 + i,
                             100.0f * static_cast<float>(i + 1) * static_cast<float>(i + 1));
        // Alternates boost and cut: i = 0 gives +3, i = 1 gives -3.
        eq.SetParameterPlain(ParamEq::kPeakGain1 + i, i % 2 == 0 ? 3.0f : -3.0f);
        eq.SetParameterPlain(ParamEq::kPeakBandwidth1 + i, 1.0f);
    }
    // The low-pass and high-pass complete the full set, so they are configured only when every
    // section is wanted.
    if (state.range(0) != 0)
    {
        eq.SetParameter(ParamEq::kLPOn, 1.0f);
        eq.SetParameterPlain(ParamEq::kLPCutoff, 16000.0f);
        eq.SetParameterPlain(ParamEq::kLPQ, 0.7f);
        eq.SetParameter(ParamEq::kHPOn, 1.0f);
        eq.SetParameterPlain(ParamEq::kHPCutoff, 30.0f);
        eq.SetParameterPlain(ParamEq::kHPQ, 0.7f);
    }
    eq.SetParameterPlain(ParamEq::kSmoothOn, static_cast<float>(state.range(1)));
    eq.SetParameterPlain(ParamEq::kSmoothTimeMs, 100.0f);
    EffectRunBlocks(state, eq, ParamEq::kNumInputs);
}
// The first two rows show the cost of the extra sections, the last two the cost of smoothing with
// all of them on.
BENCHMARK(BM_ParamEqBlock)->ArgNames({"all", "smooth"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

} // namespace
