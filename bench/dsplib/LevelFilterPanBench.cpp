// Cost per engine block (48 frames at 48 kHz) of the level meter, the
// envelope follower, the multimode filter, the stereo panner and the
// three-band splitter, stereo noise in.

#include "bench/dsplib/NoiseBlock.h"
#include "dsplib/effects/EnvFollower.h"
#include "dsplib/effects/MultiModeFilter.h"
#include "dsplib/effects/StereoPan.h"
#include "dsplib/effects/VuMeter.h"
#include "dsplib/filters/MultibandSplitter.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{

using namespace Velkaro::dsp;

// Each benchmark sets up one module and passes it to Run with its channel counts; Run sets this
// rate, builds a matching noise block and times Process alone. The channel counts differ widely,
// from a meter with no output to a splitter with six, so the shared loop makes no assumption about
// them.
constexpr float kLevelFilterPanRate = 48000.0f;

template <class M> void Run(benchmark::State& state, M& module, uint32_t inputs, uint32_t outputs)
{
    module.SetSampleRate(kLevelFilterPanRate);
    bench::NoiseBlock b(inputs, outputs, kLevelFilterPanRate);
    for (auto _ : state)
    {
        module.Process(b.block);
        // The meter has no output channel to read, so the loop uses a memory barrier for the
        // compiler instead of observing a sample. Reading channel 0 here would break the
        // zero-output case.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_VuMeterBlock(benchmark::State& state)
{
    VuMeter meter({-18.0f, -14.0f, -8.0f});
    // One input and no outputs: the module only measures.
    Run(state, meter, 1, 0);
}
BENCHMARK(BM_VuMeterBlock);

// Argument: RMS window in ms (0: peak detector).
void BM_EnvFollowerBlock(benchmark::State& state)
{
    EnvFollower follower("EnvFollower");
    follower.SetParameterPlain(EnvFollower::kRMSWindowDurationMs, static_cast<float>(state.range(0)));
    follower.SetParameter(EnvFollower::kStereoInput, 1.0f);
    Run(state, follower, 2, 1);
}
// At 48 kHz a 10 ms window spans 480 samples, against the peak detector of the 0 row.
BENCHMARK(BM_EnvFollowerBlock)->ArgName("windowMs")->Arg(0)->Arg(10);

// Arguments: mode (0 low-pass, 2 band-pass, 3 feedback comb, 4 feed-forward comb), slope.
void BM_MultiModeFilterBlock(benchmark::State& state)
{
    MultiModeFilter filter;
    filter.SetParameterPlain(MultiModeFilter::kWet, 0.8f);
    filter.SetParameterPlain(MultiModeFilter::kMode, static_cast<float>(state.range(0)));
    filter.SetParameterPlain(MultiModeFilter::kSlope, static_cast<float>(state.range(1)));
    filter.SetParameterPlain(MultiModeFilter::kFreq, 1200.0f);
    filter.SetParameterPlain(MultiModeFilter::kQ, 3.0f);
    // Set for every mode, as are frequency and Q, so that the rows differ only in mode and slope.
    filter.SetParameterPlain(MultiModeFilter::kCombFreq, 300.0f);
    Run(state, filter, MultiModeFilter::kNumInputs, 2);
}
// The two low-pass rows differ only in slope, 12 against 36.
BENCHMARK(BM_MultiModeFilterBlock)
    ->ArgNames({"mode", "slope"})
    ->Args({0, 12})
    ->Args({0, 36})
    ->Args({2, 24})
    ->Args({3, 12})
    ->Args({4, 12});

// Arguments: pan law, LoMono.
void BM_StereoPanBlock(benchmark::State& state)
{
    StereoPan pan;
    // The panner puts the LFO's parameters and its own in one numbering. Each index needs the
    // offset of the group it belongs to, or it may address a parameter of the other group.
    pan.SetParameterPlain(StereoPan::kLfoOffset + LFO::kRateUnSynced, 2.0f);
    pan.SetParameterPlain(StereoPan::kOwnOffset + StereoPan::kAmount, 0.8f);
    pan.SetParameterPlain(StereoPan::kOwnOffset + StereoPan::kPanMode, static_cast<float>(state.range(0)));
    pan.SetParameter(StereoPan::kOwnOffset + StereoPan::kLoMono, state.range(1) != 0 ? 1.0f : 0.0f);
    Run(state, pan, StereoPan::kNumInputs, 2);
}
// The first two rows compare the pan laws; the last two isolate LoMono under law 1.
BENCHMARK(BM_StereoPanBlock)->ArgNames({"law", "loMono"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

// Arguments: low crossover on, high crossover on (stereo).
void BM_MultibandSplitterBlock(benchmark::State& state)
{
    MultibandSplitter splitter("MultibandSplitter");
    splitter.SetParameterPlain(MultibandSplitter::kLowMidCrossover, 200.0f);
    splitter.SetParameterPlain(MultibandSplitter::kMidHighCrossover, 3000.0f);
    splitter.SetParameter(MultibandSplitter::kLowOnOff, state.range(0) != 0 ? 1.0f : 0.0f);
    splitter.SetParameter(MultibandSplitter::kHighOnOff, state.range(1) != 0 ? 1.0f : 0.0f);
    // Six outputs: three bands of two channels each.
    Run(state, splitter, 2, 6);
}
// The low crossover is on in both rows, so the difference between them is the cost of adding the
// high one.
BENCHMARK(BM_MultibandSplitterBlock)->ArgNames({"low", "high"})->Args({1, 0})->Args({1, 1});

} // namespace
