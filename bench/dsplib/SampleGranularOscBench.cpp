// Cost of the granular sample oscillator per engine block (44 frames at
// 44.1 kHz): sampler playback and dense grain clouds, with each effect.

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/oscillators/SampleGranularOsc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace
{

using namespace Velkaro::dsp;
using P = SampleGranularOsc;

// Builds a looping stereo sine, sets up one oscillator for plain playback or a grain cloud, runs
// it until it settles, then times single blocks. The sample, buffers and block description are
// locals that outlive the oscillator using them. Parameters come first, then the reset, then the
// warm-up, so the timed loop sees steady rendering only.
constexpr float kSampleGranularOscRate = 44100.0f;

SampleBuffer MakeSample()
{
    SampleBuffer sample;
    sample.mNumChannels = 2;
    sample.mSampleRate = kSampleGranularOscRate;
    // Two seconds of 220 Hz are exactly 440 cycles, so the jump from the loop's end back to its
    // start makes no click.
    sample.mNumFrames = 88200;
    for (auto& channel : sample.mChannels)
    {
        channel.resize(sample.mNumFrames);
        for (uint32_t i = 0; i < sample.mNumFrames; ++i)
            channel[i] = 0.5f * static_cast<float>(
                                    std::sin(2.0 * std::numbers::pi * 220.0 * i / kSampleGranularOscRate));
    }
    return sample;
}

// Arguments: granular (0/1), FX type (0 none .. 4 modulation), "MaxGrains"
// index (granular only).
void BM_SampleGranularOscBlock(benchmark::State& state)
{
    const uint32_t frames = GetEngineBlockSize(kSampleGranularOscRate);
    AudioBuffer in(32, frames);
    AudioBuffer out(3, frames);
    ProcessBlock block;
    block.mInputs = in.GetChannels();
    block.mOutputs = out.GetChannels();
    block.mNumInputs = 32;
    block.mNumOutputs = 3;
    block.mNumFrames = frames;
    block.mTempo = 120.0f;

    const SampleBuffer sample = MakeSample();
    P osc;
    osc.SetRandomSeed(12345u);
    osc.SetSampleRate(kSampleGranularOscRate);
    // Hands over the address of a local, which is declared before osc and therefore destroyed
    // after it.
    osc.SetSample(&sample, 0);
    // Maps the oscillator's own indices through P::Flat; the two direct SetParameterPlain calls
    // below pass flat indices already.
    auto own = [&](uint32_t index, float plain) { osc.SetParameterPlain(P::Flat(index), plain); };
    own(P::kSlotTrimStop, 1.0f);
    own(P::kSlotGain, 0.0f);
    own(P::kSlotPan, 0.5f);
    own(P::kSlotRootNote, 220.0f);
    own(P::kSlotTranspose, 0.0f);
    own(P::kSlotLoopOn, 1.0f);
    own(P::kSlotLoopStop, 1.0f);
    own(P::kMainVolume, 1.0f);
    own(P::kFilter, 0.0f);
    own(P::kGranularOn, static_cast<float>(state.range(0)));
    own(P::kFXOn, 1.0f);
    own(P::kFXType, static_cast<float>(state.range(1)));
    own(P::kDensityType, 1.0f);
    osc.SetParameterPlain(7 + IGenerator::kRateSynced, 9.0f);
    own(P::kGrainSizeAbsolute, 300.0f);
    own(P::kMaxGrains, static_cast<float>(state.range(2)));
    own(P::kRandomDirection, 1.0f);
    own(P::kRandomStart, 0.5f);
    own(P::kRandomPitch, 0.2f);
    osc.SetParameterPlain(Velkaro::dsp::Unison::kVoices, 4.0f);
    osc.Reset(false);
    // Fill the grain pools before measuring.
    for (int i = 0; i < 2000; ++i)
        osc.Process(block);

    for (auto _ : state)
    {
        osc.Process(block);
        benchmark::DoNotOptimize(out.GetChannel(0)[0]);
    }
    // Counts frames, not blocks, so items per second divided by 44100 gives the real-time factor.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}
// Rows {1, 0, 3} and {1, 0, 9} differ only in the grain index, the last four only in the effect.
BENCHMARK(BM_SampleGranularOscBlock)
    ->ArgNames({"granular", "fx", "maxGrains"})
    ->Args({0, 0, 0})
    ->Args({0, 2, 0})
    ->Args({0, 3, 0})
    ->Args({1, 0, 3})
    ->Args({1, 0, 9})
    ->Args({1, 1, 6})
    ->Args({1, 2, 6})
    ->Args({1, 3, 6})
    ->Args({1, 4, 6});

} // namespace
