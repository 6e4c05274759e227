// Cost of the modelled voice stages per voice: one engine block of one voice
// through the DAC stage, the filter, the amplifier and the LFO, at the common
// host rates. The counter "per_sample" is the time per frame of one voice.
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/voices/BiquadLanes.h"
#include "engine/voices/ZamDACEQ.h"
#include "engine/voices/ZamLFO.h"
#include "engine/voices/ZamVCA.h"
#include "engine/voices/ZamVCF.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

using Velkaro::dsp::AudioBuffer;
using Velkaro::dsp::ProcessBlock;

// Noise on the signal channels, so no denormal tails distort the figures.
struct VoiceStagesChannels
{
    // `block` borrows the channel pointers of `in` and `out`, so it is usable only while this
    // object lives. The fixed seed gives each run the same noise.
    VoiceStagesChannels(uint32_t inputs, uint32_t outputs, uint32_t frames)
        : in(inputs, frames), out(outputs, frames)
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        // Only inputs 0 and 1 get noise. Inputs from 2 up start at zero; a benchmark that needs
        // another control value writes it after construction, as BM_Amplifier does.
        for (uint32_t ch = 0; ch < inputs; ++ch)
            for (uint32_t i = 0; i < frames; ++i)
                in.GetChannel(ch)[i] = ch < 2 ? noise(random) : 0.0f;
        block.mInputs = in.GetChannels();
        block.mOutputs = out.GetChannels();
        block.mNumInputs = inputs;
        block.mNumOutputs = outputs;
        block.mNumFrames = frames;
    }

    AudioBuffer in;
    AudioBuffer out;
    ProcessBlock block;
};

// The rate flag turns the count into frames per second over all iterations, and kInvert flips that
// into seconds per frame. For example, 64 frames in 1 us per iteration is 64 million frames per
// second, reported as about 15.6 ns.
void Report(benchmark::State& state, uint32_t frames)
{
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(frames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Relies on each registration below passing the host rate as its first argument.
float RateOf(const benchmark::State& state)
{
    return static_cast<float>(state.range(0));
}

void BM_DacStage(benchmark::State& state)
{
    const float rate = RateOf(state);
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    Velkaro::dsp::ZamDACEQ stage("DACEQ");
    stage.SetSampleRate(rate);
    // Built once outside the timed loop: each iteration processes the same input block, while the
    // stage keeps its own state from one block to the next.
    VoiceStagesChannels channels(2, 2, frames);
    for (auto _ : state)
    {
        stage.Process(channels.block);
        benchmark::DoNotOptimize(channels.out.GetChannel(0)[0]);
    }
    Report(state, frames);
}

// The DAC shelves of many voices in one call, as a zone's batch runs them:
// state.range(1) channels (two a voice), each its own section.
void BM_DacShelfLanes(benchmark::State& state)
{
    using Velkaro::dsp::BiquadLanes;
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(RateOf(state));
    const auto count = static_cast<uint32_t>(state.range(1));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<std::vector<float>> signal(count, std::vector<float>(frames));
    // Two state values per channel, at 2 * c and 2 * c + 1; channel 3 owns elements 6 and 7. The
    // jobs keep raw pointers into this vector and into `signal`, so neither may be resized once
    // the jobs are filled.
    std::vector<float> memory(2 * count, 0.0f);
    std::vector<BiquadLanes::Job> jobs(count);
    for (uint32_t c = 0; c < count; ++c)
    {
        for (float& x : signal[c])
            x = noise(random);
        // Gives neighbouring channels different coefficients, from a tilt of 0 up to 0.06 at c =
        // 6, starting again at 0 for c = 7.
        const float tilt = 0.01f * static_cast<float>(c % 7);
        // The last two fields name the same buffer, so each section runs in place.
        jobs[c] = {
            0.6f + tilt,      -0.4f,           0.1f, -0.5f + tilt, 0.2f, &memory[2 * c], &memory[2 * c + 1],
            signal[c].data(), signal[c].data()};
    }
    for (auto _ : state)
    {
        BiquadLanes::Filter(jobs.data(), count, frames);
        benchmark::DoNotOptimize(signal[0][0]);
    }
    // Divides by channels as well as frames, so a stereo voice costs twice this figure.
    state.counters["per_channel_sample"] =
        benchmark::Counter(static_cast<double>(frames) * count,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Filter(benchmark::State& state)
{
    const float rate = RateOf(state);
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    Velkaro::dsp::ZamVCF filter;
    filter.SetSampleRate(rate);
    // The cutoff is given as a plain value, the resonance through the other setter as a normalised
    // one.
    filter.SetPlainParameter(Velkaro::dsp::ZamVCF::kCutoff, 2000.0f);
    filter.SetParameter(Velkaro::dsp::ZamVCF::kResonance, 0.8f);
    VoiceStagesChannels channels(Velkaro::dsp::ZamVCF::kNumInputs, 2, frames);
    for (auto _ : state)
    {
        filter.Process(channels.block);
        benchmark::DoNotOptimize(channels.out.GetChannel(0)[0]);
    }
    Report(state, frames);
}

// The filter's step loop alone: both channels in two lanes, against the
// scalar twin run once per channel.
void BM_FilterKernel(benchmark::State& state)
{
    using Velkaro::dsp::ZamVCF;
    const float rate = RateOf(state);
    const bool vector = state.range(1) != 0;
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    const uint32_t os = ZamVCF::OversamplingFor(rate);
    // The coefficients are computed for the oversampled rate, and the same `os` goes to the
    // kernels below. The two must agree: with a factor of 2 at 44100, for instance, the filter
    // steps at 88200.
    const ZamVCF::Coefficients k = ZamVCF::ComputeCoefficients(2000.0f, 3.0f, 1.0f, 0.0f, os * rate);
    VoiceStagesChannels channels(2, 2, frames);
    // Filter memory for each channel, carried over from block to block. Both kernels get the same
    // coefficients, input and starting state, so the rows differ only in the kernel.
    ZamVCF::ChannelState left;
    ZamVCF::ChannelState right;
    const float* inL = channels.in.GetChannel(0);
    const float* inR = channels.in.GetChannel(1);
    float* outL = channels.out.GetChannel(0);
    float* outR = channels.out.GetChannel(1);
    for (auto _ : state)
    {
        // Either branch filters both channels for one iteration, so "per_sample" covers a stereo
        // frame in both rows and can be compared directly.
        if (vector)
            ZamVCF::FilterStereo(k, left, right, inL, inR, outL, outR, frames, os);
        else
        {
            ZamVCF::FilterChannelScalar(k, left, inL, outL, frames, os);
            ZamVCF::FilterChannelScalar(k, right, inR, outR, frames, os);
        }
        benchmark::DoNotOptimize(outL[0]);
        benchmark::DoNotOptimize(outR[0]);
    }
    state.SetLabel(vector ? "two lanes" : "scalar twin");
    Report(state, frames);
}

// The multi-voice step loop: state.range(1) voices in one pass, so the cost
// per voice shows how far interleaving voices hides the step chain's latency.
void BM_FilterVoices(benchmark::State& state)
{
    using Velkaro::dsp::ZamVCF;
    const float rate = RateOf(state);
    const auto voices = static_cast<uint32_t>(state.range(1));
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    const uint32_t os = ZamVCF::OversamplingFor(rate);
    std::vector<ZamVCF::Coefficients> k;
    // Two channel states per voice, left then right, indexed like the audio channels: voice 3 uses
    // states 6 and 7 and channels 6 and 7.
    std::vector<ZamVCF::ChannelState> memory(2 * voices);
    std::vector<ZamVCF::VoiceJob> jobs(voices);
    VoiceStagesChannels channels(2 * voices, 2 * voices, frames);
    // Cutoffs rise by 300 Hz per voice, from 1000 Hz to 10300 Hz for the last of 32, so that each
    // voice has coefficients of its own.
    for (uint32_t v = 0; v < voices; ++v)
        k.push_back(ZamVCF::ComputeCoefficients(1000.0f + 300.0f * v, 3.0f, 1.0f, 0.0f, os * rate));
    // A separate loop on purpose: push_back above may move the elements of `k`, so their addresses
    // can be taken only once it is complete.
    for (uint32_t v = 0; v < voices; ++v)
        jobs[v] = {&k[v],
                   &memory[2 * v],
                   &memory[2 * v + 1],
                   channels.in.GetChannel(2 * v),
                   channels.in.GetChannel(2 * v + 1),
                   channels.out.GetChannel(2 * v),
                   channels.out.GetChannel(2 * v + 1)};
    for (auto _ : state)
    {
        ZamVCF::FilterVoices(jobs.data(), voices, frames, os);
        benchmark::DoNotOptimize(channels.out.GetChannel(0)[0]);
    }
    // Normalised by voices too, so a flat figure across the rows would mean no gain from
    // interleaving. With 32 voices and 64 frames one pass counts as 2048.
    state.counters["per_voice_sample"] =
        benchmark::Counter(static_cast<double>(frames) * voices,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Amplifier(benchmark::State& state)
{
    using Velkaro::Processor::ZamVCA;
    const float rate = RateOf(state);
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    ZamVCA vca("VCA");
    vca.SetSampleRate(rate);
    vca.SetPlainParameter(ZamVCA::kAmp, 0.0f);
    vca.SetParameter(ZamVCA::kPan, 0.3f);
    vca.SetPlainParameter(ZamVCA::kVCAMinMod, -2.0f);
    vca.SetPlainParameter(ZamVCA::kVCAMaxMod, 6.0f);
    VoiceStagesChannels channels(ZamVCA::kNumInputs, 2, frames);
    // The envelope is written once for all frames and stays constant for the whole run.
    for (uint32_t i = 0; i < frames; ++i)
        channels.in.GetChannel(ZamVCA::kEnvelopeInput)[i] = 0.7f;
    // Done before the first Process call, because the loop below drives this input.
    channels.in.SetConnected(ZamVCA::kWindowInput, true);
    // Alternating window controls keep the window smoother moving, the
    // costlier path.
    float control = 1.0f;
    for (auto _ : state)
    {
        // Only frame 0 of the window channel is written, once per block, with 1 and -1 in turn.
        // This small write is inside the timed loop.
        channels.in.GetChannel(ZamVCA::kWindowInput)[0] = control;
        control = -control;
        vca.Process(channels.block);
        benchmark::DoNotOptimize(channels.out.GetChannel(0)[0]);
    }
    Report(state, frames);
}

void BM_Lfo(benchmark::State& state)
{
    using Velkaro::dsp::ZamLFO;
    const float rate = RateOf(state);
    const uint32_t frames = Velkaro::dsp::GetEngineBlockSize(rate);
    ZamLFO lfo("LFO");
    // A fixed seed, so that runs with the variation set below can be compared with each other.
    lfo.SetSeed(1);
    lfo.SetSampleRate(rate);
    lfo.SetPlainParameter(ZamLFO::kURateZAM, 5.0f);
    lfo.SetParameter(ZamLFO::kVariation, 0.5f);
    // One output channel, unlike the stereo stages above.
    VoiceStagesChannels channels(ZamLFO::kNumInputs, 1, frames);
    for (auto _ : state)
    {
        lfo.Process(channels.block);
        benchmark::DoNotOptimize(channels.out.GetChannel(0)[0]);
    }
    Report(state, frames);
}

} // namespace

BENCHMARK(BM_DacStage)->Arg(44100)->Arg(48000)->Arg(96000);
// The second argument counts channels, so 8 and 64 stand for 4 and 32 stereo voices.
BENCHMARK(BM_DacShelfLanes)->ArgsProduct({{44100, 48000}, {8, 64}});
BENCHMARK(BM_Filter)->Arg(44100)->Arg(48000)->Arg(96000);
// The second argument picks the kernel: 0 is the scalar twin, 1 the two lanes.
BENCHMARK(BM_FilterKernel)->ArgsProduct({{44100, 48000, 96000}, {0, 1}});
BENCHMARK(BM_FilterVoices)->ArgsProduct({{44100, 48000, 96000}, {1, 2, 4, 6, 8, 16, 32}});
BENCHMARK(BM_Amplifier)->Arg(44100)->Arg(48000)->Arg(96000);
BENCHMARK(BM_Lfo)->Arg(44100)->Arg(48000)->Arg(96000);
