// Cost of the modulated-delay effects per engine block (48 frames at 48 kHz).

#include "bench/dsplib/NoiseBlock.h"
#include "dsplib/effects/Chorus.h"
#include "dsplib/effects/Delay.h"
#include "dsplib/effects/DelaySimple.h"
#include "dsplib/effects/Flanger.h"
#include "dsplib/effects/Phaser.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{

using namespace Velkaro::dsp;

// The chorus, flanger and phaser go through one shared loop, while the two delays build their own
// noise block because some of their rows connect a modulation input first. In each case the effect
// is configured and given this rate before timing starts, and the block is built for the same
// rate. Only Process is timed, with one item per engine block.
constexpr float kModulatedDelayRate = 48000.0f;

// Full-scale noise on both inputs, every modulation input present but not
// connected, at 120 beats per minute.
constexpr float kNoisePeak = 1.0f;
constexpr float kTempo = 120.0f;

// Does not set the module's sample rate: the caller must have done so with kModulatedDelayRate,
// the rate this block is built for.
template <class M> void ModulatedDelayRunBlocks(benchmark::State& state, M& module, uint32_t inputs)
{
    bench::NoiseBlock b(inputs, 2, kModulatedDelayRate, kNoisePeak);
    // Has to follow the construction of the block and come before the first Process call.
    b.block.mTempo = kTempo;
    for (auto _ : state)
    {
        module.Process(b.block);
        benchmark::DoNotOptimize(b.out.GetChannel(0)[0]);
        // Both channels are observed, so the work for the second is kept as well as the first.
        benchmark::DoNotOptimize(b.out.GetChannel(1)[0]);
    }
    state.SetItemsProcessed(state.iterations());
}

// Arguments: voices, stereo, filters on.
void BM_ChorusBlock(benchmark::State& state)
{
    Chorus chorus("Chorus");
    chorus.SetParameterPlain(Chorus::kVoices, static_cast<float>(state.range(0)));
    chorus.SetParameter(Chorus::kStereoMode, state.range(1) != 0 ? 1.0f : 0.0f);
    // One argument drives both filter switches, so the low-pass and high-pass are only ever on
    // together.
    chorus.SetParameter(Chorus::kLPFOn, state.range(2) != 0 ? 1.0f : 0.0f);
    chorus.SetParameter(Chorus::kHPFOn, state.range(2) != 0 ? 1.0f : 0.0f);
    chorus.SetParameterPlain(Chorus::kLPFfc, 8000.0f);
    chorus.SetParameterPlain(Chorus::kHPFfc, 100.0f);
    chorus.SetParameterPlain(Chorus::kFeedback, 0.5f);
    chorus.SetSampleRate(kModulatedDelayRate);
    ModulatedDelayRunBlocks(state, chorus, Chorus::kNumInputs);
}
// The last two rows differ only in the filters. The first two change voices and stereo at once, so
// their difference cannot be put down to either alone.
BENCHMARK(BM_ChorusBlock)
    ->ArgNames({"voices", "stereo", "filters"})
    ->Args({1, 0, 0})
    ->Args({3, 1, 0})
    ->Args({3, 1, 1});

void BM_FlangerBlock(benchmark::State& state)
{
    Flanger flanger;
    flanger.SetParameterPlain(Flanger::kMinDelay, 1.0f);
    flanger.SetParameterPlain(Flanger::kDepthFlanger, 2.0f);
    // Chorus indices are used on the flanger here and for its input count, so the two effects have
    // to keep a common numbering.
    flanger.SetParameterPlain(Chorus::kLPFfc, 12000.0f);
    flanger.SetParameterPlain(Chorus::kFeedback, 0.7f);
    flanger.SetParameter(Chorus::kStereoMode, 1.0f);
    flanger.SetSampleRate(kModulatedDelayRate);
    ModulatedDelayRunBlocks(state, flanger, Chorus::kNumInputs);
}
BENCHMARK(BM_FlangerBlock);

// Arguments: stages, sweep on.
void BM_PhaserBlock(benchmark::State& state)
{
    Phaser phaser;
    // The phaser's own parameters start at kFirstOwn, while the generator's rate below is
    // addressed without an offset. Both kinds of index go through the same setter.
    phaser.SetParameterPlain(Phaser::kFirstOwn + Phaser::kNPoles, static_cast<float>(state.range(0)));
    phaser.SetParameterPlain(Phaser::kFirstOwn + Phaser::kFreq, 800.0f);
    phaser.SetParameterPlain(Phaser::kFirstOwn + Phaser::kGain, 1.0f);
    phaser.SetParameterPlain(Phaser::kFirstOwn + Phaser::kFeedback, 0.5f);
    // Turning the sweep off means an amount of zero; the LFO rate is set in both cases.
    phaser.SetParameterPlain(Phaser::kFirstOwn + Phaser::kLFOAmount, state.range(1) != 0 ? 0.4f : 0.0f);
    phaser.SetParameterPlain(IGenerator::kRateUnSynced, 1.0f);
    phaser.SetSampleRate(kModulatedDelayRate);
    ModulatedDelayRunBlocks(state, phaser, Phaser::kNumInputs);
}
// The first two rows isolate the sweep at 4 stages, the last two compare 4 stages with 12 while
// sweeping.
BENCHMARK(BM_PhaserBlock)->ArgNames({"stages", "sweep"})->Args({4, 0})->Args({4, 1})->Args({12, 1});

// Arguments: ping-pong, vibrato input connected (interpolated reads).
void BM_DelayBlock(benchmark::State& state)
{
    Delay delay("Delay");
    // 350 ms is 16800 samples at 48 kHz, many times the 48-frame block.
    delay.SetParameterPlain(Delay::kDelayTimeMs, 350.0f);
    delay.SetParameterPlain(Delay::kFeedback, 0.5f);
    delay.SetParameterPlain(Delay::kWet, 0.5f);
    delay.SetParameterPlain(Delay::kLPFreq, 8000.0f);
    delay.SetParameterPlain(Delay::kStereoWidth, 0.1f);
    delay.SetParameterPlain(Delay::kStereoMode, static_cast<float>(state.range(0)));
    delay.SetSampleRate(kModulatedDelayRate);
    bench::NoiseBlock b(Delay::kNumInputs, 2, kModulatedDelayRate, kNoisePeak);
    b.block.mTempo = kTempo;
    if (state.range(1) != 0)
    {
        // The input is marked connected and then given its value, both before timing, so every
        // iteration sees the same modulation. Only element 0 of the channel is written here.
        b.in.SetConnected(Delay::kVibratoInput, true);
        b.in.GetChannel(Delay::kVibratoInput)[0] = 0.01f;
    }
    for (auto _ : state)
    {
        delay.Process(b.block);
        benchmark::DoNotOptimize(b.out.GetChannel(0)[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DelayBlock)->ArgNames({"pingpong", "vibrato"})->Args({0, 0})->Args({1, 0})->Args({0, 1});

// Arguments: stereo, time input connected (interpolated reads).
void BM_DelaySimpleBlock(benchmark::State& state)
{
    // Stereo is chosen through the constructor here, not through a parameter as in the benchmarks
    // above.
    DelaySimple delay("Tap", state.range(0) != 0);
    // A quarter of a second is 12000 samples at 48 kHz.
    delay.SetParameterPlain(DelaySimple::kDelayTimeSec, 0.25f);
    delay.SetSampleRate(kModulatedDelayRate);
    bench::NoiseBlock b(DelaySimple::kNumInputs, 2, kModulatedDelayRate, kNoisePeak);
    b.block.mTempo = kTempo;
    if (state.range(1) != 0)
    {
        b.in.SetConnected(DelaySimple::kTimeInput, true);
        b.in.GetChannel(DelaySimple::kTimeInput)[0] = 0.01f;
    }
    for (auto _ : state)
    {
        delay.Process(b.block);
        benchmark::DoNotOptimize(b.out.GetChannel(0)[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
// The last two rows are both stereo, so they isolate the connected time input.
BENCHMARK(BM_DelaySimpleBlock)->ArgNames({"stereo", "modulated"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

} // namespace
