// Cost of the generators per engine block (48 frames at 48 kHz).

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/generators/LFO.h"
#include "dsplib/generators/NoiseGenerator.h"
#include "dsplib/generators/SimplePhaseGenerator.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace Velkaro::dsp;

// Each benchmark configures one generator, sets this rate on it, builds a Block with the channels
// it needs and times Process alone. Block sizes its buffers from the same constant, so generator
// and buffers agree on the rate. The generator's state runs on from one iteration to the next.
constexpr float kGeneratorRate = 48000.0f;

// The ProcessBlock borrows the channel pointers of in and out, so the three have to live together.
struct Block
{
    Block(uint32_t inputs, uint32_t outputs)
        : in(inputs, GetEngineBlockSize(kGeneratorRate)), out(outputs, GetEngineBlockSize(kGeneratorRate))
    {
        block.mInputs = in.GetChannels();
        block.mOutputs = out.GetChannels();
        block.mNumInputs = inputs;
        block.mNumOutputs = outputs;
        // Must be the length the two buffers were created with; all three take it from the same
        // call.
        block.mNumFrames = GetEngineBlockSize(kGeneratorRate);
        // At 120 beats per minute one beat lasts half a second, or 24000 frames at this rate. The
        // tempo-synced cases need a tempo to work from.
        block.mTempo = 120.0f;
    }
    AudioBuffer in;
    AudioBuffer out;
    ProcessBlock block;
};

// Arguments: waveform, stereo, synced, control rate.
void BM_LFOBlock(benchmark::State& state)
{
    LFO lfo("LFO");
    lfo.SetParameterPlain(LFO::kWaveform, static_cast<float>(state.range(0)));
    lfo.SetParameter(LFO::kStereo, state.range(1) != 0 ? 1.0f : 0.0f);
    lfo.SetParameterPlain(LFO::kStereoSpread, 90.0f);
    lfo.SetParameter(IGenerator::kMidiSync, state.range(2) != 0 ? 1.0f : 0.0f);
    // Both the synced and the free rate are set in every row, so the sync switch alone decides
    // between them.
    lfo.SetParameterPlain(IGenerator::kRateSynced, 5.0f);
    lfo.SetParameter(IGenerator::kControlRate, state.range(3) != 0 ? 1.0f : 0.0f);
    lfo.SetParameterPlain(IGenerator::kRateUnSynced, 3.0f);
    lfo.SetSampleRate(kGeneratorRate);
    Block b(2, 2);
    for (auto _ : state)
    {
        lfo.Process(b.block);
        benchmark::DoNotOptimize(b.out.GetChannel(0)[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
// The first two rows differ only in stereo; the second and third only in waveform.
BENCHMARK(BM_LFOBlock)
    ->ArgNames({"waveform", "stereo", "synced", "controlrate"})
    ->Args({0, 0, 0, 0})
    ->Args({0, 1, 0, 0})
    ->Args({5, 1, 0, 0})
    ->Args({1, 0, 1, 0})
    ->Args({0, 1, 1, 1});

// The LFO with smoothing and a fade running: the per-sample extras.
void BM_LFOSmoothedFadingBlock(benchmark::State& state)
{
    LFO lfo("LFO");
    lfo.SetParameterPlain(LFO::kWaveform, 4.0f);
    lfo.SetParameterPlain(LFO::kSmooth, 0.01f);
    lfo.SetParameterPlain(LFO::kFade, 1000.0f);
    lfo.SetParameterPlain(IGenerator::kRateUnSynced, 3.0f);
    lfo.SetSampleRate(kGeneratorRate);
    Block b(2, 1);
    for (auto _ : state)
    {
        lfo.Process(b.block);
        benchmark::DoNotOptimize(b.out.GetChannel(0)[0]);
    }
}
BENCHMARK(BM_LFOSmoothedFadingBlock);

// Argument: synced. 32 of these run per keyboard zone.
void BM_TriggerDelayBlock(benchmark::State& state)
{
    Velkaro::Processor::SimplePhaseGenerator timer("");
    timer.SetParameter(IGenerator::kMidiSync, state.range(0) != 0 ? 1.0f : 0.0f);
    timer.SetParameterPlain(Velkaro::Processor::SimplePhaseGenerator::kDelayTrigSynced, 11.0f);
    timer.SetParameterPlain(Velkaro::Processor::SimplePhaseGenerator::kDelayTrigUnSynced, 1000.0f);
    timer.SetSampleRate(kGeneratorRate);
    // The timer is run without any audio channels, so channel 0 of this block must not be read.
    Block b(0, 0);
    for (auto _ : state)
    {
        timer.Process(b.block);
        // With no output sample to keep alive, the elapsed flag stands in as the observed result.
        benchmark::DoNotOptimize(timer.IsElapsed());
    }
}
BENCHMARK(BM_TriggerDelayBlock)->ArgName("synced")->Arg(0)->Arg(1);

// Argument: noise type (5 = colour morph at 0.1, the costliest branch).
void BM_NoiseBlock(benchmark::State& state)
{
    // A fixed constructor argument gives every run the same starting generator.
    NoiseGenerator noise(1234u);
    noise.SetParameterPlain(NoiseGenerator::kNoiseType, static_cast<float>(state.range(0)));
    noise.SetParameter(NoiseGenerator::kNoiseColor, 0.1f);
    noise.SetSampleRate(kGeneratorRate);
    Block b(0, 1);
    for (auto _ : state)
    {
        noise.Process(b.block);
        benchmark::DoNotOptimize(b.out.GetChannel(0)[0]);
    }
}
// DenseRange includes both ends, so types 0 to 5 give six runs.
BENCHMARK(BM_NoiseBlock)->ArgName("type")->DenseRange(0, 5);

} // namespace
